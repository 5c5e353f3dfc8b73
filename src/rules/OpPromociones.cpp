/*
 * Edits a promotion in Promocion on a two-tab window: general data first and, on the Detalle tab,
 * its rules in Detalle_Promocion. Each rule has a minimum, maximum, gift count, discount and
 * optional promotional and gift groups. RecordForm, set up by promocionSettings, runs the record
 * and calls the overrides here. The rules are kept by a RowStateLinkGrid built from
 * reglasSettings, which marks each row's state in a hidden column and saves rows by their row key.
 * cantidadXMesa is the single parser of the per-table quantity, used by validation, the update
 * assignments and the insert, so all three agree on what is NULL.
 */
#include "rules/OpPromociones.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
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
using grid::GridCellType;
using grid::GridRange;

namespace {

// Columns of the rule grid.
enum Col {
    // Values start at 1, so each one equals its grid column and the headings list is indexed by
    // value minus 1. cModif (11) is last and also sets the column count.
    cDetalle = 1, cPromocion, cMinimo, cMaximo, cObsequios, cDescuento, cIdGpoProm, cGpoProm, cIdGpoObseq,
    cGpoObseq, cModif
};

// The Tipo filter entry shows a CASE expression aliased Tipo that spells out the letters M, P and
// R, but it filters on the raw Tipo_Promocion column.
RecordForm::Settings promocionSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Promociones");
    s.table = QStringLiteral("Promocion");
    s.keyColumn = QStringLiteral("ID_Promocion");
    s.newKey = NewKey::Database;
    s.duplicateText = QStringLiteral("Ya existe el nombre de la promoción");
    s.keepEditingOnFailedUpdate = true;
    s.hasLinks = true;
    s.filterTable = QStringLiteral("Promocion WHERE");
    s.filterFields = {
        {QStringLiteral("Id Promocion"), QStringLiteral("ID_Promocion"), QStringLiteral("ID_Promocion")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Promocion"), QStringLiteral("Nombre_Promocion")},
        {QStringLiteral("Cant X Mesa"), QStringLiteral("CantMesa"), QStringLiteral("CantMesa")},
        {QStringLiteral("Tipo"),
         QStringLiteral("CASE Tipo_Promocion WHEN 'M' THEN 'Minimo' WHEN 'P' THEN 'Porcentaje' WHEN 'R' THEN "
                        "'Rango' END AS Tipo"),
         QStringLiteral("Tipo_Promocion")},
    };
    return s;
}

RowStateLinkGrid::Settings reglasSettings() {
    using Cell = RowStateLinkGrid::ValueCell;
    using Kind = RowStateLinkGrid::ValueKind;
    RowStateLinkGrid::Settings s;
    // %1 receives the promotion key. The LEFT JOINs keep rules without a group and leave that name
    // empty. The blank Modif column gives every loaded row an empty state mark.
    s.fillQuery = QStringLiteral(
        "SELECT ID_Detalle_Promocion,ID_Promocion,CantMinima,CantMaxima,CantObsequios,Descuento,"
        "Detalle_Promocion.ID_Grupo_Promocional,Nombre_Gpo_Promocional,ID_Grupo_Obsequios,Nombre_Gpo_Obsequio,"
        "' ' AS Modif FROM Detalle_Promocion "
        "LEFT JOIN Grupo_Promocional ON Detalle_Promocion.ID_Grupo_Promocional=Grupo_Promocional.ID_Grupo_Promocional "
        "LEFT JOIN Grupo_Obsequios ON Detalle_Promocion.ID_Grupo_Obsequios=Grupo_Obsequios.ID_Grupo_Obsequio "
        "WHERE ID_Promocion=%1 ORDER BY ID_Detalle_Promocion");
    // The state mark lives in cModif, and each row is identified by its ID_Detalle_Promocion held
    // in cDetalle.
    s.stateCol = cModif;
    s.rowKeyCol = cDetalle;
    s.rowKeyColumn = QStringLiteral("ID_Detalle_Promocion");
    s.table = QStringLiteral("Detalle_Promocion");
    s.masterColumn = QStringLiteral("ID_Promocion");
    // Builds a whole-number cell mapping, for example grid column cMinimo (3) to CantMinima.
    auto number = [](int col, const char* column) {
        return Cell{.col = col, .column = QString::fromLatin1(column), .kind = Kind::Integer};
    };
    s.cells = {number(cMinimo, "CantMinima"),
               number(cMaximo, "CantMaxima"),
               number(cObsequios, "CantObsequios"),
               Cell{.col = cDescuento, .column = QStringLiteral("Descuento"), .kind = Kind::Decimal, .decimals = 2},
               number(cIdGpoProm, "ID_Grupo_Promocional"),
               number(cIdGpoObseq, "ID_Grupo_Obsequios")};
    // Each combo lists group names in its name column and puts the chosen group's id in the hidden
    // key column before it.
    s.combos = {{.nameCol = cGpoProm, .keyCol = cIdGpoProm,
                 .query = QStringLiteral("SELECT ID_Grupo_Promocional,Nombre_Gpo_Promocional FROM Grupo_Promocional "
                                         "ORDER BY Nombre_Gpo_Promocional")},
                {.nameCol = cGpoObseq, .keyCol = cIdGpoObseq,
                 .query = QStringLiteral("SELECT ID_Grupo_Obsequio,Nombre_Gpo_Obsequio FROM Grupo_Obsequios "
                                         "ORDER BY Nombre_Gpo_Obsequio")}};
    // The same six columns can be typed into on new and on existing rows; ids and the state column
    // stay locked.
    s.insertUnlocks = {cMinimo, cMaximo, cObsequios, cDescuento, cGpoProm, cGpoObseq};
    s.editUnlocks = s.insertUnlocks;
    return s;
}

// "Cant. X Mesa": empty, or a whole number of up to four digits.
std::optional<QString> cantidadXMesa(const QString& text) {
    // Whitespace-only text counts as empty and yields the SQL literal NULL. Text that does not
    // parse, or that lies outside 0 to 9999 (such as 10000), yields nullopt, which valoresValidos
    // rejects.
    if (text.trimmed().isEmpty()) return QStringLiteral("NULL");
    const auto n = parseKey(text);
    if (!n || *n < 0 || *n > 9999) return std::nullopt;
    return QString::number(*n);
}

}  // namespace

OpPromociones::OpPromociones(QWidget* parent) : RecordForm(promocionSettings(), parent) {
    setObjectName(QStringLiteral("OpPromociones"));
    sstFolder = new QTabWidget(this);
    sstFolder->setObjectName(QStringLiteral("sstFolder"));
    auto* generales = new QWidget;
    generales->setObjectName(QStringLiteral("DatosGenerales"));
    auto* detalle = new QWidget;
    detalle->setObjectName(QStringLiteral("Detalle"));
    sstFolder->addTab(generales, QStringLiteral("Datos Generales"));
    sstFolder->addTab(detalle, QStringLiteral("Detalle"));

    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Promocion:"), QStringLiteral("txtId"));
    crearTxtId(QStringLiteral("Identificador de la promoción"));
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("txtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25,
                           QStringLiteral("Nombre de la promoción"));
    auto* label3 = crearEtiqueta(QStringLiteral("Label3"), QStringLiteral("Tipo:"), QString());
    // The combo shows Minimo, Porcentaje or Rango, while TxtTipo holds M, P or R, the value bound
    // to Tipo_Promocion.
    const auto tipo = crearListaCodigos(QStringLiteral("cmbTipo"), QStringLiteral("TxtTipo"),
                                        {{QStringLiteral("M"), QStringLiteral("Minimo")},
                                         {QStringLiteral("P"), QStringLiteral("Porcentaje")},
                                         {QStringLiteral("R"), QStringLiteral("Rango")}},
                                        QStringLiteral("Tipo de promoción"));
    cmbTipo = tipo.lista;
    TxtTipo = tipo.codigo;
    auto* label4 = crearEtiqueta(QStringLiteral("Label4"), QStringLiteral("Cant. X Mesa:"),
                                 QStringLiteral("txtCantidadXMesa"));
    txtCantidadXMesa = crearTexto(QStringLiteral("txtCantidadXMesa"), QStringLiteral("NumericoNoSignos"), 4, QString());
    auto* label5 = crearEtiqueta(QStringLiteral("Label5"), QStringLiteral("Inicio:"), QString());
    dtpInicio = crearFecha(QStringLiteral("dtpInicio"));
    auto* label6 = crearEtiqueta(QStringLiteral("Label6"), QStringLiteral("Final:"), QString());
    dtpFinal = crearFecha(QStringLiteral("dtpFinal"));
    chkActivo = crearCasilla(QStringLiteral("chkActivo"), QStringLiteral("Activo"), QString());

    auto* g = new QGridLayout(generales);
    g->addWidget(label1, 0, 0);
    g->addWidget(txtId, 0, 1);
    g->addWidget(label2, 1, 0);
    g->addWidget(TxtNombre, 1, 1, 1, 3);
    g->addWidget(label3, 2, 0);
    g->addWidget(cmbTipo, 2, 1);
    g->addWidget(label4, 2, 2);
    g->addWidget(txtCantidadXMesa, 2, 3);
    g->addWidget(label5, 3, 0);
    g->addWidget(dtpInicio, 3, 1);
    g->addWidget(label6, 3, 2);
    g->addWidget(dtpFinal, 3, 3);
    g->addWidget(chkActivo, 4, 0, 1, 2, Qt::AlignLeft);
    g->setRowStretch(5, 1);
    // Column 4 takes the spare width, so the field columns keep their size.
    g->setColumnStretch(4, 1);
    txtId->setMaximumWidth(90);
    TxtNombre->setMinimumWidth(240);
    txtCantidadXMesa->setMaximumWidth(60);

    sprDetalle = new grid::Grid(detalle);
    sprDetalle->setObjectName(QStringLiteral("sprDetalle"));
    sprDetalle->setMaxCols(cModif);
    const QStringList headings = {QStringLiteral("ID_Detalle"), QStringLiteral("ID_Promocion"),
                                  QStringLiteral("Minimo"), QStringLiteral("Máximo"),
                                  QStringLiteral("Obsequios"), QStringLiteral("Descuento"),
                                  QStringLiteral("ID_Gpo_Prom"), QStringLiteral("Gpo Prom"),
                                  QStringLiteral("ID_Gpo_Obsequios"), QStringLiteral("Gpo Obseq"),
                                  QStringLiteral("Modif")};
    for (int c = 1; c <= cModif; ++c) sprDetalle->setColHeaderText(c, headings[c - 1]);
    // Quantities are whole numbers from 0 to 99999999; the discount below allows two decimals, up
    // to 9999.99.
    for (int c : {cMinimo, cMaximo, cObsequios}) {
        sprDetalle->setCellType(GridRange::wholeColumn(c), GridCellType::Number);
        sprDetalle->setDecimals(GridRange::wholeColumn(c), 0);
        sprDetalle->setNumberRange(GridRange::wholeColumn(c), 0, 99999999);
    }
    sprDetalle->setCellType(GridRange::wholeColumn(cDescuento), GridCellType::Number);
    sprDetalle->setDecimals(GridRange::wholeColumn(cDescuento), 2);
    sprDetalle->setNumberRange(GridRange::wholeColumn(cDescuento), 0, 9999.99);
    // Keys, group ids and the state mark stay hidden, so the user works only with quantities, the
    // discount and group names.
    for (int c : {cDetalle, cPromocion, cIdGpoProm, cIdGpoObseq, cModif}) sprDetalle->setColHidden(c, true);
    sprDetalle->setColWidth(cMinimo, 5);
    sprDetalle->setColWidth(cMaximo, 5.5);
    sprDetalle->setColWidth(cObsequios, 7.75);
    sprDetalle->setColWidth(cGpoProm, 18);
    sprDetalle->setColWidth(cGpoObseq, 17);
    // Besides the edit-state lambda, the grid gets one that reports nuevoRegistro(), so it can ask
    // whether the record is new whenever it needs to.
    reglas_ = new RowStateLinkGrid(sprDetalle, reglasSettings(), [this] { return Formas.Edicion(); },
                                   [this] { return nuevoRegistro(); }, this);
    auto* d = new QVBoxLayout(detalle);
    d->addWidget(sprDetalle);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sstFolder);
    setMinimumSize(640, 300);

    bindField(txtId, QStringLiteral("ID_Promocion"));
    bindField(TxtNombre, QStringLiteral("Nombre_Promocion"));
    bindField(TxtTipo, QStringLiteral("Tipo_Promocion"));
    bindField(txtCantidadXMesa, QStringLiteral("CantMesa"));
    bindField(dtpInicio, QStringLiteral("Fecha_Inicio_Promocion"));
    bindField(dtpFinal, QStringLiteral("Fecha_Fin_Promocion"));
    bindField(chkActivo, QStringLiteral("Activo"));
}

void OpPromociones::Llenar_Spread() { refrescarVinculos(); }

bool OpPromociones::camposCompletos() {
    // Here the date order is part of completeness. A combo with no selection (index -1) counts as
    // a missing type.
    sstFolder->setCurrentIndex(0);
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    if (cmbTipo->currentIndex() < 0) return falta(cmbTipo, QStringLiteral("Tipo"));
    return fechasEnOrden(dtpInicio, dtpFinal);
}

bool OpPromociones::valoresValidos() {
    // The per-table quantity is checked first. If the rule grid rejects its values, the Detalle
    // tab is brought forward so the rules are in view.
    if (!cantidadXMesa(txtCantidadXMesa->text()))
        return advertir(txtCantidadXMesa, QStringLiteral("La cantidad por mesa no es un número válido"));
    if (reglas_->checkValues()) return true;
    sstFolder->setCurrentIndex(1);
    return false;
}

QString OpPromociones::asignaciones() {
    // A quantity that yields nothing falls back to NULL here; empty text, for example, gives
    // CantMesa=NULL.
    return QStringLiteral("Nombre_Promocion=") + data::sqlText(TxtNombre->text()) + QStringLiteral(",Tipo_Promocion=") +
           data::sqlText(TxtTipo->text()) + QStringLiteral(",CantMesa=") +
           cantidadXMesa(txtCantidadXMesa->text()).value_or(QStringLiteral("NULL")) +
           QStringLiteral(",Fecha_Inicio_Promocion=") + fechaSql(dtpInicio) + QStringLiteral(",Fecha_Fin_Promocion=") +
           fechaSql(dtpFinal) + QStringLiteral(",Activo=") + banderaSql(chkActivo);
}

void OpPromociones::prepararNuevo() {
    // Both dates default to today, so a new promotion spans a single day until it is edited.
    dtpInicio->setDate(QDate::currentDate());
    dtpFinal->setDate(QDate::currentDate());
}

void OpPromociones::prepararEdicion(bool nuevo) {
    // The general tab is brought forward before the rule grid enters edit mode.
    sstFolder->setCurrentIndex(0);
    reglas_->startEdit(nuevo);
}

// The new row gets what the window shows: the pickers' days, the parsed quantity, the flag as
// ticked (left alone it would take the column's default).
void OpPromociones::antesDeInsertar() {
    centraldb::Recordset* row = rs();
    row->setValue(QStringLiteral("Fecha_Inicio_Promocion"), fechaValor(dtpInicio));
    row->setValue(QStringLiteral("Fecha_Fin_Promocion"), fechaValor(dtpFinal));
    const QString mesa = cantidadXMesa(txtCantidadXMesa->text()).value_or(QStringLiteral("NULL"));
    // The NULL text from cantidadXMesa becomes a null QVariant; otherwise the digits go in as an
    // int, for example 12.
    row->setValue(QStringLiteral("CantMesa"), mesa == QLatin1String("NULL") ? QVariant() : QVariant(mesa.toInt()));
    row->setValue(QStringLiteral("Activo"), banderaSql(chkActivo).toInt());
}

void OpPromociones::llenarVinculos(std::optional<qint32> clave) { reglas_->fill(clave); }

// Each rule is written by its own key; a refused one is reported and the others are written.
void OpPromociones::guardarVinculos(qint32 clave, bool nuevo) { runPlan(reglas_->savePlan(clave, nuevo), rs(), llaveRepetida()); }

// The rules go with their promotion (in the delete's transaction).
void OpPromociones::borrarVinculos(qint32 clave) {
    // For example, clave 15 gives the condition ID_Promocion=15.
    data::Acceso_Datos().Borrar(rs(), QStringLiteral("Detalle_Promocion"), std::nullopt,
                                QStringLiteral("ID_Promocion=") + QString::number(clave), false);
}

void OpPromociones::terminarEdicion() {
    // Re-enables the tab widget and ends the rule grid's edit mode.
    sstFolder->setEnabled(true);
    reglas_->endEdit();
}

}  // namespace rules
