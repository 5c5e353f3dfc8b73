#pragma once
// Articles per employee: for a range of work dates, how many of each product the orders of each
// employee sold and, on request, how many of each modifier; optionally only for a list of
// product ids typed or picked. The sheet is the statement's result under four frozen title rows.
#include "forms/framework/ReportWindow.h"

#include <QList>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace forms { class IdListBox; }

namespace reports {

class RepArticulosXEmpleado : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepArticulosXEmpleado(QWidget* parent = nullptr);

    QDateEdit* dtpFechaIni = nullptr;        // first work date
    QDateEdit* dtpFechaFin = nullptr;        // last work date
    forms::IdListBox* productos = nullptr;   // txtProductos with its "..." button cmdBuscarProd
    QLineEdit* txtProductos = nullptr;
    QToolButton* cmdBuscarProd = nullptr;
    QCheckBox* chkModificadores = nullptr;   // "Incluir Modificadores"
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar). A product list that is no list of ids is told and the
    // sheet stays as it was.
    void Buscar();

private:
    void disenoHoja();
    void llenar(const QDate& desde, const QDate& hasta, const QList<qint32>& ids);
};

}  // namespace reports
