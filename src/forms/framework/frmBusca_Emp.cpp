/*
 * Gives the employee pick list its search and its result: a search lists the matching employees by
 * id and full name, an accept joins the selected rows' ids into sCadena, and a cancel clears
 * sCadena before the dialog closes.
 */
#include "forms/framework/frmBusca_Emp.h"

#include "grid/Grid.h"
#include "platform/System.h"

#include <QLineEdit>
#include <QStringList>

namespace forms {

frmBusca_Emp::frmBusca_Emp(QWidget* parent)
    : PickList({QStringLiteral("Clave"), QStringLiteral("Nombre")}, parent) {
    setObjectName(QStringLiteral("frmBusca_Emp"));
}

void frmBusca_Emp::buscar() {
    // The text is searched in the first name and both surnames.
    const QString c = contiene(txtCriterio->text());
    const QString sql =
        QStringLiteral("SELECT ID_Empleado,Nombre_Empleado || ' ' || Apellido_Paterno || ' ' || Apellido_Materno "
                       "FROM Empleado WHERE Nombre_Empleado LIKE ") +
        c + QStringLiteral(" OR Apellido_Paterno LIKE ") + c + QStringLiteral(" OR Apellido_Materno LIKE ") + c;
    {
        platform::BusyCursor busy;
        cargar(sql, nullptr);
    }
    sprProductos->setFocus();
}

void frmBusca_Emp::accept() {
    QStringList ids;
    for (qint32 id : idsSeleccionados()) ids << QString::number(id);
    // Example: picked ids 4, 9 and 12 give "4,9,12"; with no picked row, sCadena is empty.
    sCadena = ids.join(QLatin1Char(','));
    QDialog::accept();
}

void frmBusca_Emp::reject() {
    sCadena.clear();
    PickList::reject();
}

}  // namespace forms
