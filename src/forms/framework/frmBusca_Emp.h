#pragma once
// The employee pick list. After the modal showing the caller reads sCadena: the ids of every
// picked employee joined by "," (each a whole number the program formatted itself, so the text
// can stand in an SQL IN list), empty when nothing was picked or the user cancelled.
#include "forms/framework/PickList.h"

#include <QString>

namespace forms {

class frmBusca_Emp : public PickList {
    Q_OBJECT
public:
    explicit frmBusca_Emp(QWidget* parent = nullptr);

    QString sCadena;

    void accept() override;
    void reject() override;

protected:
    void buscar() override;
};

}  // namespace forms
