/*
 * The packages window. leer opens a query over the products with Paquete=1 and binds their key and
 * name to two read-only boxes. When the key box changes, cargarSecciones refills the section list;
 * when the selected section changes, mostrarProductos refills the products grid. New, modify and
 * delete act on the current package's sections, either through the OpModifPaq dialog or through a
 * delete, and then reload the list. BotonFiltro builds a temporary table that joins packages,
 * sections and products, and drops it once the filter closes.
 */
#include "catalog/OpPaquete.h"

#include "forms/framework/FieldBinding.h"
#include "forms/framework/Dialogs.h"
#include "catalog/OpModifPaq.h"
#include "forms/framework/GridRecordset.h"
#include "forms/framework/RecordForm.h"
#include "forms/framework/ReportData.h"
#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/Controls.h"
#include "forms/framework/MainWindowPort.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace catalog {
using namespace forms;

using platform::MsgAnswer;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// A read-only, bold, blue box, used to show the bound key and name.
QLineEdit* shownBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    box->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); color: blue; }"));
    return box;
}

// The temporary table of the filter, on the shared connection, named with its schema (the
// session's search path finds the schema public first).
const QString kTmp = QStringLiteral("pg_temp.Tmp_Paquetes");

}  // namespace

OpPaquete::OpPaquete(QWidget* parent) : forms::RecordWindow(parent) {
    setObjectName(QStringLiteral("OpPaquete"));
    setWindowTitle(QStringLiteral("Paquetes"));

    auto* top = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("ID Paquete:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    forms::setTag(Label1, QStringLiteral("lblid"));
    lblid = shownBox(this, QStringLiteral("lblid"));
    lblid->setMaximumWidth(90);
    Label2 = new QLabel(QStringLiteral("Nombre:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    forms::setTag(Label2, QStringLiteral("lblproducto"));
    Label2->hide();
    lblproducto = shownBox(this, QStringLiteral("lblproducto"));
    top->addWidget(Label1, 0, 0);
    top->addWidget(lblid, 0, 1);
    top->addWidget(Label2, 0, 2);
    top->addWidget(lblproducto, 0, 3);
    top->setColumnStretch(3, 1);

    lstSecciones = new QListWidget(this);
    lstSecciones->setObjectName(QStringLiteral("lstSecciones"));
    sprProductos = new grid::Grid(this);
    sprProductos->setObjectName(QStringLiteral("sprProductos"));
    sprProductos->setMaxCols(2);
    // The products grid starts empty and protected, so it only displays rows.
    sprProductos->setMaxRows(0);
    sprProductos->setColHeaderText(1, QStringLiteral("Clave"));
    sprProductos->setColHeaderText(2, QStringLiteral("Producto"));
    sprProductos->setColWidth(1, 8);
    sprProductos->setColWidth(2, 30);
    sprProductos->setProtect(true);

    auto* body = new QHBoxLayout;
    body->addWidget(lstSecciones, 1);
    body->addWidget(sprProductos, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    resize(560, 320);

}

// cargarSecciones runs once directly before the signals are connected. If that first load fails,
// leer returns false and the connections are never made.
bool OpPaquete::leer() {
    // The packages, their key and name bound; the first package's sections and its products. A
    // reading stopped on the way: the window is not shown (the message said why).
    if (!abrirConsulta(QStringLiteral("SELECT ID_Producto,Nombre_Completo FROM Producto WHERE Paquete=1")))
        return false;
    forms::bindField(*rsConsulta, lblid, QStringLiteral("ID_Producto"));
    forms::bindField(*rsConsulta, lblproducto, QStringLiteral("Nombre_Completo"));
    if (!cargarSecciones()) return false;
    connect(lblid, &QLineEdit::textChanged, this, [this] { cargarSecciones(); });
    connect(lstSecciones, &QListWidget::currentRowChanged, this, [this] { mostrarProductos(); });
    Formas.Asigna(this);
    return true;
}

OpPaquete::~OpPaquete() = default;

// An empty key box, as when there are no packages, gives nothing.
std::optional<qint32> OpPaquete::paquete() const { return parseKey(lblid->text()); }

void OpPaquete::escribirCuenta() {
    if (auto* main = forms::mainWindow())
        main->setStatusPanel(1, QStringLiteral("Registros: ") + QString::number(std::max(0, rsConsulta->recordCount())));
}

// Each activation refreshes the status count and reads the selected section's products again.
void OpPaquete::Form_Activate(bool /*primera*/) {
    escribirCuenta();
    mostrarProductos();
}

bool OpPaquete::cargarSecciones() {
    // Blocks currentRowChanged while the list is cleared and filled, so mostrarProductos runs
    // once, explicitly, at the end.
    const QSignalBlocker block(lstSecciones);
    const auto id = paquete();
    // Sections or products not read are shown as such (never as an empty list).
    const bool leida = forms::leerParte(
        lstSecciones, [&] {
            lstSecciones->clear();
            sprProductos->setMaxRows(0);
            if (!id) return;
            const centraldb::RecordsetPtr rs = forms::abrirConsulta(
                QStringLiteral("SELECT ID_Seccion_Paquete,Nombre_Seccion FROM Secciones_Paquete WHERE ID_Producto=") +
                QString::number(*id) + QStringLiteral(" ORDER BY ID_Seccion_Paquete"));
            for (; !rs->eof(); rs->moveNext()) {
                auto* item = new QListWidgetItem(centraldb::displayText(rs->value(1)), lstSecciones);
                // The item's text is the section name, and its UserRole data holds the section
                // key.
                item->setData(Qt::UserRole, rs->value(0).toInt());
            }
        });
    // When the read fails, the list and the grid are emptied and the grid is marked as not read.
    if (!leida) {
        lstSecciones->clear();
        sprProductos->setMaxRows(0);
        forms::marcarNoLeida(sprProductos);
        return false;
    }
    // A package with no sections counts as a successful read, and its empty grid is marked with
    // false.
    if (lstSecciones->count() == 0) {
        forms::marcarNoLeida(sprProductos, false);
        return true;
    }
    lstSecciones->setCurrentRow(0);
    return mostrarProductos();
}

bool OpPaquete::mostrarProductos() {
    // The grid is emptied first, so a failed read never leaves the previous section's products on
    // screen.
    sprProductos->setMaxRows(0);
    if (!forms::parteLeida(lstSecciones)) return false;   // no sections read: no products either
    QListWidgetItem* item = lstSecciones->currentItem();
    if (!item) {
        forms::marcarNoLeida(sprProductos, false);
        return true;
    }
    const int seccion = item->data(Qt::UserRole).toInt();
    const bool leidos = forms::leerParte(
        sprProductos, [&] {
            const centraldb::RecordsetPtr rs = forms::abrirConsulta(
                QStringLiteral("SELECT ProductosXseccion.ID_Producto,Nombre_Completo FROM Producto,ProductosXseccion "
                               "WHERE Producto.ID_Producto=ProductosXseccion.ID_Producto AND ID_Seccion_Paquete=") +
                QString::number(seccion) + QStringLiteral(" ORDER BY ProductosXseccion.ID_Producto"));
            forms::fillGrid(sprProductos, rs.get());
        });
    if (!leidos) sprProductos->setMaxRows(0);
    return leidos;
}

void OpPaquete::BotonNuevoModificar(bool PbNuevo) {
    const auto id = paquete();
    if (!id) return;
    // Sections not read are read first; nothing is edited against a list not read.
    if (forms::parteNoLeida(this)) cargarSecciones();
    if (forms::parteNoLeida(this)) return;
    // When a new section is added, the dialog stays empty. When one is modified, it is loaded with
    // the current item's key and its listed name.
    OpModifPaq dialog(this, *id);
    if (!PbNuevo) {
        QListWidgetItem* item = lstSecciones->currentItem();
        if (!item) return;
        // A section that could not be read is not offered for editing.
        if (!dialog.cargarSeccion(item->data(Qt::UserRole).toInt(), item->text())) return;
    }
    dialog.exec();
    // The sections are reloaded after the dialog closes, whether it was accepted or cancelled.
    cargarSecciones();
}

void OpPaquete::BotonBorrar() {
    if (!paquete()) return;
    BusyPointer busy(this);
    if (platform::ConfirmBox(QStringLiteral("¿Esta seguro de borrar el registro?"), MsgButtons::YesNo, MsgIcon::Question) ==
            MsgAnswer::Yes) {
        // Only the selected section's row in Secciones_Paquete is deleted, and with no section
        // selected nothing is. The count is written again either way.
        if (QListWidgetItem* item = lstSecciones->currentItem()) {
            data::Acceso_Datos().Borrar(rsConsulta.get(), QStringLiteral("Secciones_Paquete"), std::nullopt,
                                        QStringLiteral("ID_Seccion_Paquete=") +
                                            QString::number(item->data(Qt::UserRole).toInt()),
                                        false);
            cargarSecciones();
        }
    }
    escribirCuenta();
}

void OpPaquete::BotonBuscar() { Formas.Busqueda(rsConsulta.get(), false); }

// The direction is one of PRIMERO, ANTERIOR, SIGUIENTE or ULTIMO, as the buttons below pass it.
void OpPaquete::mover(const QString& direction) { data::Acceso_Datos().Desplazar(rsConsulta.get(), direction); }

void OpPaquete::BotonPrimerRegistro() { mover(QStringLiteral("PRIMERO")); }
void OpPaquete::BotonRegistroAnterior() { mover(QStringLiteral("ANTERIOR")); }
void OpPaquete::BotonRegistroSiguiente() { mover(QStringLiteral("SIGUIENTE")); }
void OpPaquete::BotonUltimoRegistro() { mover(QStringLiteral("ULTIMO")); }

void OpPaquete::BotonFiltro() {
    // Every package with its sections and their products, one row each; a package without
    // sections and a section without products give one row with empty columns.
    auto& con = data::Acceso_Datos().Conexion();
    const QString drop = QStringLiteral("DROP TABLE IF EXISTS ") + kTmp;
    try {
        con.execute(drop);   // left over by a failure: the statements below start afresh
        con.execute(QStringLiteral("CREATE TEMP TABLE ") + kTmp +
                    QStringLiteral("(ID_Paquete Integer,Nombre_Paquete citext,ID_Seccion_Paquete Integer,"
                                   "Nombre_seccion citext,ID_Producto Integer)"));
        // An inner join to the sections keeps only packages that have sections. The left join to
        // ProductosXseccion gives a section without products one row with a null ID_Producto.
        con.execute(QStringLiteral("INSERT INTO ") + kTmp +
                    QStringLiteral(" SELECT Producto.ID_Producto AS ID_Paquete,Nombre_Completo AS Nombre_Paquete,"
                                   "Secciones_Paquete.ID_Seccion_Paquete,Nombre_Seccion,ProductosXseccion.ID_Producto "
                                   "FROM Producto JOIN Secciones_Paquete ON Producto.ID_Producto=Secciones_Paquete.ID_Producto "
                                   "LEFT JOIN ProductosXseccion ON "
                                   "Secciones_Paquete.ID_Seccion_Paquete=ProductosXseccion.ID_Seccion_Paquete "
                                   "WHERE Producto.Paquete=1"));
        // Adds the packages that have no section, one row each, with null section and product
        // columns.
        con.execute(QStringLiteral("INSERT INTO ") + kTmp +
                    QStringLiteral(" SELECT Producto.ID_Producto,Nombre_Completo,NULL,NULL,NULL FROM Producto "
                                   "WHERE ID_Producto NOT IN (SELECT ID_Producto FROM Secciones_Paquete) AND Paquete=1"));
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
        // Tries to drop the table; any error from the drop is swallowed, so only the first error
        // is reported.
        try {
            con.execute(drop);
        } catch (const centraldb::DbException&) {
        }
        return;
    }
    // The table is joined to Producto to get each product's name. Its ID_Producto column is
    // qualified with kTmp because both tables have a column of that name.
    showFilter(this, kTmp + QStringLiteral(" LEFT JOIN Producto ON ") + kTmp +
                         QStringLiteral(".ID_Producto=Producto.ID_Producto WHERE"),
               {{QStringLiteral("Id Paquete"), QStringLiteral("ID_Paquete"), QStringLiteral("ID_Paquete")},
                {QStringLiteral("Nombre"), QStringLiteral("Nombre_Paquete"), QStringLiteral("Nombre_Paquete")},
                {QStringLiteral("ID Seccion"), QStringLiteral("ID_Seccion_Paquete"), QStringLiteral("ID_Seccion_Paquete")},
                {QStringLiteral("Nombre seccion"), QStringLiteral("Nombre_Seccion"), QStringLiteral("Nombre_Seccion")},
                {QStringLiteral("ID Producto"), kTmp + QStringLiteral(".ID_Producto"), kTmp + QStringLiteral(".ID_Producto")},
                {QStringLiteral("Producto"), QStringLiteral("Nombre_Completo"), QStringLiteral("Nombre_Completo")}});
    try {
        // Dropped once showFilter returns, so the next filter starts from a fresh table.
        con.execute(drop);
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
    }
}

}  // namespace catalog
