/*
 * Edits one courtesy type record of Tipo_Cortesia on a two-tab window and, on the second tab, the
 * products linked to it in ProductoXTipo_Cortesia. RecordForm, configured by cortesiaSettings,
 * drives the record and calls the overrides here: camposCompletos and valoresValidos vet the
 * inputs, asignaciones builds the SQL assignment list and antesDeInsertar fills the bound row for
 * an insert. The product list is held by a ReplaceAllLinkGrid built from productosSettings. The
 * link overrides hand fill, save and edit state to that grid, and borrarVinculos deletes the link
 * rows by the courtesy id. Widgets are tied to their columns with bindField at the end of the
 * constructor.
 */
#include "rules/OpCortesia.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/CodeCombo.h"
#include "forms/framework/LinkGrids.h"
#include "grid/Grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rules {
using namespace forms;

namespace {
// Record settings for Tipo_Cortesia. filterTable ends in WHERE, so the filter's conditions follow
// it. Each filterFields entry pairs a label with a select expression and the column it filters on.
// New keys use NewKey::MaxPlusOne, where the group and promotion windows use NewKey::Database.
RecordForm::Settings cortesiaSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Cortesias");
    s.table = QStringLiteral("Tipo_Cortesia");
    s.keyColumn = QStringLiteral("ID_Tipo_Cortesia");
    s.newKey = NewKey::MaxPlusOne;
    s.duplicateText = QStringLiteral("Ya existe el nombre de la cortesía");
    s.keepEditingOnFailedUpdate = true;
    s.hasLinks = true;
    s.filterTable = QStringLiteral("Tipo_Cortesia WHERE");
    s.filterFields = {
        {QStringLiteral("Id Cortesia"), QStringLiteral("ID_Tipo_Cortesia"), QStringLiteral("ID_Tipo_Cortesia")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Tipo_Cortesia"), QStringLiteral("Nombre_Tipo_Cortesia")},
    };
    return s;
}

// fillQuery ends in ID_Tipo_Cortesia=, so the courtesy key is appended to it. It yields the
// product id, its Nombre_Completo and a blank third column, matching grid columns 1 to 3.
// insertColumns lists the master key first, as masterFirst states. Typed product ids are looked up
// in Producto by ID_Producto, with notFound as the message for an unknown key.
ReplaceAllLinkGrid::Settings productosSettings() {
    ReplaceAllLinkGrid::Settings s;
    s.fillQuery = QStringLiteral(
        "SELECT ProductoXTipo_Cortesia.ID_Producto,Nombre_Completo,' ' FROM ProductoXTipo_Cortesia,Producto WHERE "
        "ProductoXTipo_Cortesia.ID_Producto=Producto.ID_Producto AND ID_Tipo_Cortesia=");
    s.insertTable = QStringLiteral("ProductoXTipo_Cortesia");
    s.insertColumns = QStringLiteral("ID_Tipo_Cortesia,ID_Producto");
    s.masterFirst = true;
    s.deleteTable = QStringLiteral("ProductoXTipo_Cortesia");
    s.masterColumn = QStringLiteral("ID_Tipo_cortesia");
    s.lookupTable = QStringLiteral("Producto");
    s.lookupName = QStringLiteral("Nombre_Completo");
    s.lookupKey = QStringLiteral("ID_Producto");
    s.notFound = QStringLiteral("La clave del producto no existe");
    s.pickMode = PickMode::Products;
    s.duplicateText = QStringLiteral("Se registro 2 veces el mismo producto, solo se dara de alga una vez");
    return s;
}
}  // namespace

OpCortesia::OpCortesia(QWidget* parent) : RecordForm(cortesiaSettings(), parent) {
    setObjectName(QStringLiteral("OpCortesia"));
    sstFolder = new QTabWidget(this);
    sstFolder->setObjectName(QStringLiteral("sstFolder"));
    auto* generales = new QWidget;
    generales->setObjectName(QStringLiteral("DatosGenerales"));
    auto* productos = new QWidget;
    productos->setObjectName(QStringLiteral("Productos"));
    sstFolder->addTab(generales, QStringLiteral("Datos Generales"));
    sstFolder->addTab(productos, QStringLiteral("Productos"));

    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Cortesía:"), QStringLiteral("txtId"));
    // crearTxtId sets the inherited txtId member, which is laid out and bound below; this window
    // gives it no tooltip.
    crearTxtId(QString());
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("txtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25, QString());
    auto* label3 = crearEtiqueta(QStringLiteral("Label3"), QStringLiteral("Tipo:"), QString());
    // The combo shows the labels, while the hidden TxtTipo holds the matching letter P, F or A.
    // That letter is what is bound to Tipo_Cortesia and written by asignaciones.
    const auto tipo = crearListaCodigos(QStringLiteral("CmbTipo"), QStringLiteral("TxtTipo"),
                                        {{QStringLiteral("P"), QStringLiteral("Porcentaje")},
                                         {QStringLiteral("F"), QStringLiteral("Fijo")},
                                         {QStringLiteral("A"), QStringLiteral("Abierto")}},
                                        QString());
    CmbTipo = tipo.lista;
    TxtTipo = tipo.codigo;
    auto* label4 = crearEtiqueta(QStringLiteral("Label4"), QStringLiteral("Cantidad:"), QStringLiteral("txtCantidad"));
    txtCantidad = crearTexto(QStringLiteral("txtCantidad"), QStringLiteral("NumericoNoVacio"), 20, QString());
    auto* label5 = crearEtiqueta(QStringLiteral("Label5"), QStringLiteral("Cantidad Max.:"), QStringLiteral("txtMaximo"));
    txtMaximo = crearTexto(QStringLiteral("txtMaximo"), QStringLiteral("Numerico"), 20, QString());
    auto* label6 = crearEtiqueta(QStringLiteral("Label6"), QStringLiteral("Inicio:"), QString());
    DTPInicio = crearFecha(QStringLiteral("DTPInicio"));
    auto* label7 = crearEtiqueta(QStringLiteral("Label7"), QStringLiteral("Final:"), QString());
    DTPFinal = crearFecha(QStringLiteral("DTPFinal"));
    chkSeleccionar = crearCasilla(QStringLiteral("chkSeleccionar"), QStringLiteral("Sel. artículo:"), QString());
    chkActivo = crearCasilla(QStringLiteral("chkActivo"), QStringLiteral("Activo:"), QString());

    auto* g = new QGridLayout(generales);
    g->addWidget(label1, 0, 0);
    g->addWidget(txtId, 0, 1);
    g->addWidget(label2, 1, 0);
    g->addWidget(TxtNombre, 1, 1, 1, 3);
    g->addWidget(label3, 2, 0);
    g->addWidget(CmbTipo, 2, 1);
    g->addWidget(label4, 3, 0);
    g->addWidget(txtCantidad, 3, 1);
    g->addWidget(label5, 3, 2);
    g->addWidget(txtMaximo, 3, 3);
    g->addWidget(label6, 4, 0);
    g->addWidget(DTPInicio, 4, 1);
    g->addWidget(label7, 4, 2);
    g->addWidget(DTPFinal, 4, 3);
    g->addWidget(chkSeleccionar, 5, 0, 1, 2, Qt::AlignLeft);
    g->addWidget(chkActivo, 5, 2, 1, 2, Qt::AlignLeft);
    // Row 6 takes the spare height, so the fields stay packed at the top of the tab.
    g->setRowStretch(6, 1);
    txtId->setMaximumWidth(90);
    TxtNombre->setMinimumWidth(240);

    sprProductos = new grid::Grid(productos);
    sprProductos->setObjectName(QStringLiteral("sprProductos"));
    sprProductos->setToolTip(QStringLiteral("Ins=Insertar registro Del=Borrar registro"));
    // The grid gets a lambda rather than a value, so it can query the form's edit state whenever
    // it needs it.
    productos_ = new ReplaceAllLinkGrid(sprProductos, productosSettings(), [this] { return Formas.Edicion(); }, this);
    sprProductos->setColHeaderText(1, QStringLiteral("ID"));
    sprProductos->setColHeaderText(2, QStringLiteral("Producto"));
    sprProductos->setColHeaderText(3, QStringLiteral(" "));
    // Column 1 holds product ids, so it is numeric with no decimals.
    sprProductos->setCellType(grid::GridRange::wholeColumn(1), grid::GridCellType::Number);
    sprProductos->setDecimals(grid::GridRange::wholeColumn(1), 0);
    sprProductos->setColWidth(1, 8);
    sprProductos->setColWidth(2, 30);
    sprProductos->setColWidth(3, 3);
    auto* p = new QVBoxLayout(productos);
    p->addWidget(sprProductos);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sstFolder);
    setMinimumSize(560, 300);

    // TxtTipo, not the combo, carries the kind letter to its column.
    bindField(txtId, QStringLiteral("ID_Tipo_Cortesia"));
    bindField(TxtNombre, QStringLiteral("Nombre_Tipo_Cortesia"));
    bindField(TxtTipo, QStringLiteral("Tipo_Cortesia"));
    bindField(txtCantidad, QStringLiteral("Cantidad_Cortesia"));
    bindField(txtMaximo, QStringLiteral("Cantidad_Maxima"));
    bindField(chkActivo, QStringLiteral("Cortesia_Activa"));
    bindField(chkSeleccionar, QStringLiteral("Sel_articulo"));
    bindField(DTPInicio, QStringLiteral("Fecha_Inicio_Cortesia"));
    bindField(DTPFinal, QStringLiteral("Fecha_Fin_Cortesia"));
}

// Reloads the link grid through the base refrescarVinculos; Q_INVOKABLE makes it callable by name
// through Qt's meta-object system.
void OpCortesia::Llenar_Spread() { refrescarVinculos(); }

bool OpCortesia::camposCompletos() {
    // Brings the first tab forward before checking, so a field reported by falta is on the visible
    // tab. Only the name and the amount are required.
    sstFolder->setCurrentIndex(0);
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    if (txtCantidad->text().isEmpty()) return falta(txtCantidad, QStringLiteral("Cantidad"));
    return true;
}

bool OpCortesia::valoresValidos() {
    // Amounts must pass decimalSql with 4 decimals, and an empty maximum is allowed. The date
    // order is checked last, so a bad amount is reported before a date problem.
    if (!decimalSql(txtCantidad->text(), 4))
        return advertir(txtCantidad, QStringLiteral("La cantidad no es un número válido"));
    if (!txtMaximo->text().isEmpty() && !decimalSql(txtMaximo->text(), 4))
        return advertir(txtMaximo, QStringLiteral("La cantidad máxima no es un número válido"));
    return fechasEnOrden(DTPInicio, DTPFinal);
}

QString OpCortesia::asignaciones() {
    // Both results are SQL literals. When decimalSql yields nothing, the amount falls back to 0
    // and the maximum to NULL.
    const QString cantidad = decimalSql(txtCantidad->text(), 4).value_or(QStringLiteral("0"));
    const QString maximo = decimalSql(txtMaximo->text(), 4).value_or(QStringLiteral("NULL"));
    return QStringLiteral("Nombre_Tipo_Cortesia=") + data::sqlText(TxtNombre->text()) +
           QStringLiteral(",Tipo_Cortesia=") + data::sqlText(TxtTipo->text()) + QStringLiteral(",Cantidad_Cortesia=") +
           cantidad + QStringLiteral(",Cantidad_Maxima=") + maximo + QStringLiteral(",Sel_articulo=") +
           banderaSql(chkSeleccionar) + QStringLiteral(",Fecha_Inicio_Cortesia=") + fechaSql(DTPInicio) +
           QStringLiteral(",Fecha_Fin_Cortesia=") + fechaSql(DTPFinal) + QStringLiteral(",Cortesia_Activa=") +
           banderaSql(chkActivo);
}

// Defaults for a new courtesy: active, article selection on, valid from today to the same day one
// year later, with the general tab in front.
void OpCortesia::prepararNuevo() {
    chkActivo->setChecked(true);
    chkSeleccionar->setChecked(true);
    DTPInicio->setDate(QDate::currentDate());
    DTPFinal->setDate(QDate::currentDate().addYears(1));
    sstFolder->setCurrentIndex(0);
}

// Puts the product grid into edit mode and forwards nuevo, so the grid can tell a new courtesy
// from an existing one.
void OpCortesia::prepararEdicion(bool nuevo) { productos_->startEdit(nuevo); }

// The bound row gets the values exactly as checked: amounts as exact numbers, the pickers' days.
void OpCortesia::antesDeInsertar() {
    // txtCantidad must parse as a 4-decimal amount by this point, since its optional is
    // dereferenced. A maximum that yields nothing is stored as a null QVariant.
    centraldb::Recordset* row = rs();
    row->setValue(QStringLiteral("Cantidad_Cortesia"), *decimalSql(txtCantidad->text(), 4));
    const auto maximo = decimalSql(txtMaximo->text(), 4);
    row->setValue(QStringLiteral("Cantidad_Maxima"), maximo ? QVariant(*maximo) : QVariant());
    row->setValue(QStringLiteral("Fecha_Inicio_Cortesia"), fechaValor(DTPInicio));
    row->setValue(QStringLiteral("Fecha_Fin_Cortesia"), fechaValor(DTPFinal));
    row->setValue(QStringLiteral("Sel_articulo"), banderaSql(chkSeleccionar).toInt());
    row->setValue(QStringLiteral("Cortesia_Activa"), banderaSql(chkActivo).toInt());
}

void OpCortesia::llenarVinculos(std::optional<qint32> clave) { productos_->fill(clave); }

// savePlan's second argument is true when the courtesy already existed (nuevo false). runPlan
// executes that plan with the form's recordset and llaveRepetida.
void OpCortesia::guardarVinculos(qint32 clave, bool nuevo) { runPlan(productos_->savePlan(clave, !nuevo), rs(), llaveRepetida()); }

void OpCortesia::borrarVinculos(qint32 clave) {
    // Removes every product link of the courtesy; for example, clave 7 gives the condition
    // ID_Tipo_Cortesia=7.
    data::Acceso_Datos().Borrar(rs(), QStringLiteral("ProductoXTipo_Cortesia"), std::nullopt,
                                QStringLiteral("ID_Tipo_Cortesia=") + QString::number(clave), false);
}

void OpCortesia::terminarEdicion() {
    // Re-enables the tab widget and takes the product grid out of edit mode.
    sstFolder->setEnabled(true);
    productos_->endEdit();
}

}  // namespace rules
