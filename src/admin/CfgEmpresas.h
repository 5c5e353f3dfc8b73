#pragma once
// The companies window: maintains Empresas, the companies in whose name the bill tickets are
// issued (short name, legal name, address, telephone, tax id, activation date).
#include "forms/framework/RecordForm.h"

class QCheckBox;
class QDateEdit;

namespace admin {

class CfgEmpresas : public forms::RecordForm {
    Q_OBJECT
public:
    explicit CfgEmpresas(QWidget* parent = nullptr);

    QLineEdit* TxtNombre = nullptr;
    QLineEdit* txtDir1 = nullptr;   // legal name
    QLineEdit* txtDir2 = nullptr;   // street and number
    QLineEdit* txtDir3 = nullptr;   // neighbourhood
    QLineEdit* txtDir4 = nullptr;   // borough or municipality
    QLineEdit* txtEdo = nullptr;
    QLineEdit* txtCP = nullptr;     // five digits
    QLineEdit* txtTels = nullptr;   // five digits
    QLineEdit* TxtRFCEmp = nullptr;
    QDateEdit* Fecha = nullptr;     // activation date; blank for none
    QCheckBox* chkProgramar = nullptr;

protected:
    bool camposCompletos() override;
    bool valoresValidos() override;
    QString asignaciones() override;

private:
    // A five-digit box as an SQL text: what the user typed, or the stored value when the box was
    // not touched (a stored value the mask cannot show whole is written back as it was).
    QString digitos(const QLineEdit* box, const QString& column) const;
};

}  // namespace admin
