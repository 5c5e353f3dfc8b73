/*
 * Maintains tax types and their rate periods: a header frame bound to Tipos_Impuesto sits above a
 * six-column grid of PorcentajeXTipo_Impuesto rows, and a RowStateLinkGrid tracks each row's
 * state. The class supplies RecordForm's hooks. camposCompletos and valoresValidos check input,
 * asignaciones builds the header's assignments, and the link hooks fill, start, save, delete and
 * end the period grid alongside the header record. The grid learns whether the form is editing and
 * whether the record is new through two callbacks given at construction, so it reads those values
 * when it needs them instead of holding copies.
 */
#include "rules/OpTipoImpuestos.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/LinkGrids.h"
#include "forms/framework/MainWindowPort.h"
#include "grid/Grid.h"

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace rules {
using namespace forms;
using grid::GridCellType;
using grid::GridRange;

namespace {

// Columns of the period grid.
enum Col { cId = 1, cInicio, cFinal, cPorcentaje, cModificacion, cInicioCve };

// New keys use NewKey::MaxPlusOne, where the sibling windows use NewKey::Database. hasLinks is set
// so the period hooks further down take part.
RecordForm::Settings impuestoSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Tipo de Impuestos");
    s.table = QStringLiteral("Tipos_Impuesto");
    s.keyColumn = QStringLiteral("ID_Tipo_Impuesto");
    s.newKey = NewKey::MaxPlusOne;
    s.duplicateText = QStringLiteral("Ya existe el tipo de impuesto");
    s.keepEditingOnFailedUpdate = true;
    s.hasLinks = true;
    // The filter source joins each type to its periods, so the join yields one row per period, and
    // a type with no periods yields none. Tipos_Impuesto.ID_Tipo_Impuesto is qualified in the
    // fields because both tables have that column.
    s.filterTable = QStringLiteral(
        "Tipos_Impuesto,PorcentajeXTipo_Impuesto WHERE "
        "Tipos_Impuesto.ID_Tipo_Impuesto=PorcentajeXTipo_Impuesto.ID_Tipo_Impuesto ");
    s.filterFields = {
        {QStringLiteral("Id Tipo"), QStringLiteral("Tipos_Impuesto.ID_Tipo_Impuesto"),
         QStringLiteral("Tipos_Impuesto.ID_Tipo_Impuesto")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Tipo_Impuesto"), QStringLiteral("Nombre_Tipo_Impuesto")},
        {QStringLiteral("Activo"), QStringLiteral("Tipo_Imp_Activo"), QStringLiteral("Tipo_Imp_Activo")},
        {QStringLiteral("Fecha Inicio"), QStringLiteral("Fecha_Inicio_Impuesto"), QStringLiteral("Fecha_Inicio_Impuesto")},
        {QStringLiteral("Fecha Fin"), QStringLiteral("Fecha_Fin_Impuesto"), QStringLiteral("Fecha_Fin_Impuesto")},
    };
    return s;
}

// The rate is shown and typed as a percentage (16 for 16 %); the database keeps the fraction.
// A period is found by its start date as loaded, to the microsecond.
RowStateLinkGrid::Settings periodosSettings() {
    using Cell = RowStateLinkGrid::ValueCell;
    using Kind = RowStateLinkGrid::ValueKind;
    RowStateLinkGrid::Settings s;
    // The six selected columns match Col one to one: ID, start, end, the rate times 100 (0.16
    // loads as 16), a blank cell for the Modificación state, and the start date as text to the
    // microsecond for Iniciocve.
    s.fillQuery = QStringLiteral(
        "SELECT ID_Tipo_Impuesto,Fecha_Inicio_Impuesto,Fecha_Fin_Impuesto,Porcentaje*100 AS Porcentaje,"
        "' ' AS Modificar,to_char(Fecha_Inicio_Impuesto,'DD/MM/YYYY HH24:MI:SS.US') AS Iniciocve "
        "FROM PorcentajeXTipo_Impuesto WHERE ID_Tipo_Impuesto=%1 ORDER BY Fecha_Inicio_Impuesto");
    s.stateCol = cModificacion;
    // The visible start date may be edited, hence movedKeyCol. Rows are therefore matched by the
    // hidden Iniciocve copy, which keeps the value the row was loaded with.
    s.rowKeyCol = cInicioCve;
    s.rowKeyColumn = QStringLiteral("Fecha_Inicio_Impuesto");
    s.rowKeyKind = RowStateLinkGrid::RowKey::Timestamp;
    s.movedKeyCol = cInicio;
    s.table = QStringLiteral("PorcentajeXTipo_Impuesto");
    s.masterColumn = QStringLiteral("ID_Tipo_Impuesto");
    // With shift 2 on the rate cell, a typed 16.5 is written as 0.165. decimals = 4 matches the
    // grid's four-decimal rate column.
    s.cells = {Cell{.col = cInicio, .column = QStringLiteral("Fecha_Inicio_Impuesto"), .kind = Kind::Date},
               Cell{.col = cFinal, .column = QStringLiteral("Fecha_Fin_Impuesto"), .kind = Kind::Date},
               Cell{.col = cPorcentaje, .column = QStringLiteral("Porcentaje"), .kind = Kind::Decimal, .decimals = 4,
                    .shift = 2}};
    // The same three columns are unlocked for inserted rows and for edited rows. The hidden ID,
    // state and key columns are in neither list.
    s.insertUnlocks = {cInicio, cFinal, cPorcentaje};
    s.editUnlocks = s.insertUnlocks;
    s.newRowCol = cInicio;
    s.duplicateText = QStringLiteral("Ya existe un periodo con esa fecha de inicio");
    return s;
}

// kFechaNoValida takes the row number through arg(r), and its 1990–2100 range matches the date
// cells' setDateRange. kCambiado is the message handed to runWholePlan when saving.
const QString kIncompletos = QStringLiteral("Datos de porcentajes incompletos");
const QString kFechaNoValida = QStringLiteral("La fecha del renglón %1 no es válida: dd/mm/aaaa entre 1990 y 2100");
const QString kFinalAnterior = QStringLiteral("La fecha final no puede ser anterior a la fecha inicial");
const QString kCambiado =
    QStringLiteral("Un periodo de este impuesto cambió en la base de datos mientras se editaba; no se guardó ningún "
                   "cambio");

}  // namespace

OpTipoImpuestos::OpTipoImpuestos(QWidget* parent) : RecordForm(impuestoSettings(), parent) {
    setObjectName(QStringLiteral("OpTipoImpuestos"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Tipo:"), QStringLiteral("txtId"));
    crearTxtId(QStringLiteral("Identificador del impuesto"));
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("TxtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25, QString());
    chkActivo = crearCasilla(QStringLiteral("chkActivo"), QStringLiteral("Activo:"), QString());
    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1, Qt::AlignLeft);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(TxtNombre, 1, 1);
    grid->addWidget(chkActivo, 2, 0, 1, 2, Qt::AlignLeft);
    txtId->setMaximumWidth(90);
    TxtNombre->setMinimumWidth(220);

    sprPorcentajes = new grid::Grid(this);
    sprPorcentajes->setObjectName(QStringLiteral("sprPorcentajes"));
    // setMaxCols(cInicioCve) gives six columns, one per Col value. headings is indexed c - 1
    // because grid columns start at 1.
    sprPorcentajes->setMaxCols(cInicioCve);
    const QStringList headings = {QStringLiteral("ID"),         QStringLiteral("Inicio"),
                                  QStringLiteral("Final"),      QStringLiteral("Porcentaje"),
                                  QStringLiteral("Modificación"), QStringLiteral("Iniciocve")};
    for (int c = 1; c <= cInicioCve; ++c) sprPorcentajes->setColHeaderText(c, headings[c - 1]);
    for (int c : {cInicio, cFinal}) {
        sprPorcentajes->setCellType(GridRange::wholeColumn(c), GridCellType::Date);
        sprPorcentajes->setDateRange(GridRange::wholeColumn(c), QDate(1990, 1, 1), QDate(2100, 12, 31));
        sprPorcentajes->setColWidth(c, 12);
    }
    sprPorcentajes->setCellType(GridRange::wholeColumn(cPorcentaje), GridCellType::Percent);
    sprPorcentajes->setDecimals(GridRange::wholeColumn(cPorcentaje), 4);
    // Rates from 0 to 999.9999 percent are accepted, which is at most 9.999999 as the stored
    // fraction.
    sprPorcentajes->setNumberRange(GridRange::wholeColumn(cPorcentaje), 0, 999.9999);
    sprPorcentajes->setColWidth(cPorcentaje, 12);
    // The ID, state and key columns stay hidden; they carry data for the row-state grid, not for
    // the person.
    for (int c : {cId, cModificacion, cInicioCve}) sprPorcentajes->setColHidden(c, true);
    sprPorcentajes->setMinimumSize(380, 200);
    periodos_ = new RowStateLinkGrid(sprPorcentajes, periodosSettings(), [this] { return Formas.Edicion(); },
                                     [this] { return nuevoRegistro(); }, this);
    // The pop-up opens only while editing, and only if a main window is found. Its actions are
    // served by SpreadNuevo and SpreadBorrar.
    connect(sprPorcentajes, &grid::Grid::rightClicked, this, [this] {
        if (!Formas.Edicion()) return;
        if (MainWindowPort* main = mainWindow()) main->popupSpread(QCursor::pos());
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    // Stretch factor 1 gives the grid the extra height when the window grows, while the frame
    // keeps its own height.
    layout->addWidget(sprPorcentajes, 1);

    bindField(txtId, QStringLiteral("ID_Tipo_Impuesto"));
    bindField(TxtNombre, QStringLiteral("Nombre_Tipo_Impuesto"));
    bindField(chkActivo, QStringLiteral("Tipo_Imp_Activo"));
}

// Being Q_INVOKABLE, it can be called by name; it only reloads the link grid through
// refrescarVinculos.
void OpTipoImpuestos::Llenar_Spread() { refrescarVinculos(); }

// The menu actions reuse the grid's keyboard path: Nuevo acts as pressing Insert and Borrar as
// pressing Delete, so both obey the same rules as the keys.
void OpTipoImpuestos::SpreadNuevo() { periodos_->keyDown(Qt::Key_Insert); }

void OpTipoImpuestos::SpreadBorrar() { periodos_->keyDown(Qt::Key_Delete); }

bool OpTipoImpuestos::camposCompletos() {
    // Only the name is required here; the periods are checked in valoresValidos.
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    return true;
}

// Each period that the save writes: start and rate given, both dates valid, the end not before
// the start. Only the rows the person added or changed are checked, and of a changed row only what
// the person changed: a period nobody touched is never refused, whatever it holds (an end the
// date cells cannot show, as infinity, stays as stored). Rows marked deleted are only removed.
bool OpTipoImpuestos::valoresValidos() {
    // Moves the active cell to the offending cell before warning, so the person lands where the
    // correction is needed. The loop returns advertir's result straight out.
    auto advertirEn = [this](const QString& text, int col, int row) {
        sprPorcentajes->setActiveCell(col, row);
        return advertir(sprPorcentajes, text);
    };
    for (int r = 1; r <= sprPorcentajes->maxRows(); ++r) {
        const QString estado = periodos_->state(r);
        // When the whole type is new, every row is checked. Otherwise only rows marked N or M are
        // checked, so untouched and deleted rows skip every test.
        if (!nuevoRegistro() && estado != QLatin1String("N") && estado != QLatin1String("M")) continue;
        // On a new type every cell counts as changed, so each rule applies in full.
        const auto cambiada = [&](int col) { return nuevoRegistro() || periodos_->celdaCambiada(col, r); };
        if (cambiada(cInicio) && sprPorcentajes->text(cInicio, r).trimmed().isEmpty())
            return advertirEn(kIncompletos, cInicio, r);
        if (cambiada(cPorcentaje) && sprPorcentajes->text(cPorcentaje, r).trimmed().isEmpty())
            return advertirEn(kIncompletos, cPorcentaje, r);
        const QDate inicio = sprPorcentajes->dateValue(cInicio, r);
        if (cambiada(cInicio) && !inicio.isValid()) return advertirEn(kFechaNoValida.arg(r), cInicio, r);
        // An empty end is allowed and ends the checks for that row, so the end-before-start test
        // only runs when both dates are present.
        if (sprPorcentajes->text(cFinal, r).trimmed().isEmpty()) continue;
        const QDate final = sprPorcentajes->dateValue(cFinal, r);
        if (cambiada(cFinal) && !final.isValid()) return advertirEn(kFechaNoValida.arg(r), cFinal, r);
        // Example: with a start of 15/03/2020 and only the end changed to 01/03/2020, the row is
        // refused with the cursor on the end cell. If only the rate had changed, the same stored
        // dates would pass, because neither date counts as changed.
        if ((cambiada(cInicio) || cambiada(cFinal)) && inicio.isValid() && final.isValid() && final < inicio)
            return advertirEn(kFinalAnterior, cFinal, r);
    }
    // Reached only when every row passed, so the row-state grid's own checkValues decides the
    // result.
    return periodos_->checkValues();
}

// Builds only the header's assignments, with the name quoted by sqlText and the flag from
// banderaSql; the key column is not part of it. Example: "Nombre_Tipo_Impuesto=" + sqlText("IVA")
// + ",Tipo_Imp_Activo=" + the flag.
QString OpTipoImpuestos::asignaciones() {
    return QStringLiteral("Nombre_Tipo_Impuesto=") + data::sqlText(TxtNombre->text()) +
           QStringLiteral(",Tipo_Imp_Activo=") + banderaSql(chkActivo);
}

// A new type starts active.
void OpTipoImpuestos::prepararNuevo() { chkActivo->setChecked(true); }

// The grid is told at the start of each edit whether the record is new; terminarEdicion closes
// that edit on the grid.
void OpTipoImpuestos::prepararEdicion(bool nuevo) { periodos_->startEdit(nuevo); }

void OpTipoImpuestos::llenarVinculos(std::optional<qint32> clave) { periodos_->fill(clave); }

// The periods are written all or nothing: deletes, then updates, then inserts; a refused write,
// or one that finds its period gone, undoes the whole save.
void OpTipoImpuestos::guardarVinculos(qint32 clave, bool nuevo) {
    // kCambiado is the message passed for a period found changed or gone, and llaveRepetida() is
    // passed alongside it for repeated keys.
    if (!runWholePlan(periodos_->savePlan(clave, nuevo), rs(), kCambiado, llaveRepetida())) deshacerGuardado();
}

void OpTipoImpuestos::borrarVinculos(qint32 clave) {
    // Removes every period of the type with one condition on ID_Tipo_Impuesto; for example, clave
    // 7 gives ID_Tipo_Impuesto=7.
    data::Acceso_Datos().Borrar(rs(), QStringLiteral("PorcentajeXTipo_Impuesto"), std::nullopt,
                                QStringLiteral("ID_Tipo_Impuesto=") + QString::number(clave), false);
}

// Ends the grid's edit, pairing with startEdit in prepararEdicion.
void OpTipoImpuestos::terminarEdicion() { periodos_->endEdit(); }

}  // namespace rules
