/*
 * Shows every row of Funciones in one grid and lets the person edit the names, descriptions and
 * on/off states in place. leer opens the recordset ordered by Id_Funcion, and llenar copies it
 * into the grid. For each row, llenar records in mostradas_ the row as read together with the
 * update text the grid then gives. BotonAceptar compares each row's current update text with that
 * record to find the changed columns, and rereads the stored row under lock. It either writes the
 * change or, when another station altered those columns, collects them, cancels everything and
 * redraws the grid with the person's edits laid back. Most other commands only show a "not
 * available" message.
 */
#include "admin/FrmFunciones.h"
#include "forms/framework/Lecturas.h"

#include "data/ClsAdo.h"
#include "forms/framework/RenglonMostrado.h"
#include "data/Routines.h"
#include "forms/framework/MainWindowPort.h"
#include "forms/framework/RecordForm.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace admin {

using grid::GridCellType;
using grid::GridRange;

namespace {
// Grid columns are 1-based, and cEstado also serves as the column count.
enum Col { cId = 1, cNombre, cDescripcion, cEstado };
}

FrmFunciones::FrmFunciones(QWidget* parent) : RecordWindow(parent) {
    setObjectName(QStringLiteral("FrmFunciones"));
    setWindowTitle(QStringLiteral("Funciones"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* label = new QLabel(QStringLiteral("Funciones disponibles"), frame);
    label->setObjectName(QStringLiteral("Label2"));
    sprFunciones = new grid::Grid(frame);
    sprFunciones->setObjectName(QStringLiteral("sprFunciones"));
    sprFunciones->setMaxCols(cEstado);
    // Indexed with c - 1, so each heading lines up with its 1-based column.
    const char* headings[] = {"Funcion ID", "Funcion", "Descripción", "Estado"};
    for (int c = cId; c <= cEstado; ++c) sprFunciones->setColHeaderText(c, QString::fromUtf8(headings[c - 1]));
    // The id column is static text, so it is never typed into. Estado is a check cell whose value
    // is "1" or "0".
    sprFunciones->setCellType(GridRange::wholeColumn(cId), GridCellType::StaticText);
    sprFunciones->setMaxLength(GridRange::wholeColumn(cNombre), 25);
    sprFunciones->setMaxLength(GridRange::wholeColumn(cDescripcion), 90);
    sprFunciones->setCellType(GridRange::wholeColumn(cEstado), GridCellType::Check);
    sprFunciones->setCaption(GridRange::wholeColumn(cEstado), QStringLiteral("Activar Función"));
    sprFunciones->setColWidth(cId, 9);
    sprFunciones->setColWidth(cNombre, 20);
    sprFunciones->setColWidth(cDescripcion, 56);
    sprFunciones->setColWidth(cEstado, 17);
    sprFunciones->setMinimumSize(840, 200);

    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(label);
    inner->addWidget(sprFunciones, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);

}

bool FrmFunciones::leer() {
    // Not shown when the switches cannot be read: the message said why.
    if (!abrirConsulta(QStringLiteral("SELECT * FROM Funciones ORDER BY Id_Funcion"))) return false;
    llenar();
    Formas.Asigna(this);
    return true;
}

void FrmFunciones::llenar() {
    // Rows are dropped before the recordset check, so a closed recordset leaves an empty grid.
    sprFunciones->setMaxRows(0);
    // Browse: the rows can be scrolled and read, not changed.
    sprFunciones->setEnabled(true);
    sprFunciones->setLocked(GridRange::all(), true);
    sprFunciones->setProtect(true);
    if (!rsConsulta || !rsConsulta->isOpen()) return;
    // Switches that could not be read are shown as such, never as an empty list.
    mostradas_.clear();
    const bool leidas = forms::leerParte(sprFunciones, [this] {
        // Requeried on every fill, so the grid shows the values stored now. It is sized from
        // recordCount before the loop fills it.
        rsConsulta->requery();
        sprFunciones->setMaxRows(rsConsulta->recordCount());
        int row = 1;
        for (rsConsulta->moveFirst(); !rsConsulta->eof(); rsConsulta->moveNext(), ++row) {
            sprFunciones->setText(cId, row, centraldb::displayText(rsConsulta->value(QStringLiteral("Id_Funcion"))));
            sprFunciones->setText(cNombre, row, centraldb::displayText(rsConsulta->value(QStringLiteral("Nombre"))));
            sprFunciones->setText(cDescripcion, row,
                                  centraldb::displayText(rsConsulta->value(QStringLiteral("Descripcion"))));
            // Any nonzero Estado shows as checked, which matches the 1 or 0 that asignaciones
            // writes back.
            sprFunciones->setValue(cEstado, row,
                                   rsConsulta->value(QStringLiteral("Estado")).toInt() != 0 ? QStringLiteral("1")
                                                                                           : QStringLiteral("0"));
            // What the grid shows of the row: what a save compares with.
            forms::Renglon leido;
            // Field names are lowercased; the reread row is looked up the same way in
            // BotonAceptar.
            for (int f = 0; f < rsConsulta->fieldCount(); ++f)
                leido.insert(rsConsulta->fieldName(f).toLower(), rsConsulta->value(f));
            // asignaciones(row) is taken right after the cells are set, so the stored text is what
            // an unchanged row gives at save time.
            if (const auto id = forms::parseKey(sprFunciones->text(cId, row)))
                mostradas_[*id].mostrar(leido, asignaciones(row));
        }
    });
    // A failed read leaves no partial rows.
    if (!leidas) sprFunciones->setMaxRows(0);
}

// The primera flag is ignored: activation only switches the commands off and never rereads.
void FrmFunciones::Form_Activate(bool /*primera*/) { soloModificar(); }

void FrmFunciones::soloModificar() {
    forms::MainWindowPort* main = forms::mainWindow();
    if (!main) return;
    main->setToolButtonEnabled(1, false);
    main->setToolButtonEnabled(3, false);
    main->setEditItemEnabled(8, false);
    main->setEditItemEnabled(10, false);
}

void FrmFunciones::noDisponible() {
    platform::MsgBox(QStringLiteral("Función no disponible en este catálogo"), platform::MsgButtons::Ok,
                     platform::MsgIcon::Information);
    soloModificar();
}

// New is refused before the editing check, so its message shows even in the middle of an edit.
void FrmFunciones::BotonNuevoModificar(bool PbNuevo) {
    if (PbNuevo) {
        noDisponible();
        return;
    }
    if (Formas.Edicion()) return;
    // Switches not read are read first; nothing is edited against a list not read.
    if (forms::parteNoLeida(this)) llenar();
    if (forms::parteNoLeida(this)) return;
    Formas.ModoEdicion(true);
    soloModificar();
    // Only columns 2 to 4 (name, description, state) unlock; the id column stays locked.
    sprFunciones->setLocked(GridRange::wholeColumns(cNombre, cEstado), false);
    sprFunciones->setFocus();
}

// Builds the SET text for one row. Name and description go through data::sqlText, and the check
// becomes the literal 1 or 0.
QString FrmFunciones::asignaciones(int row) const {
    return QStringLiteral("Estado=") +
           (sprFunciones->value(cEstado, row) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0")) +
           QStringLiteral(",Nombre=") + data::sqlText(sprFunciones->text(cNombre, row)) +
           QStringLiteral(",Descripcion=") + data::sqlText(sprFunciones->text(cDescripcion, row));
}

namespace {
// The grid column of a column of Funciones the save writes.
int columnaDe(const QString& columna) {
    // Any column other than Estado or Nombre maps to Descripcion, since asignaciones writes only
    // these three.
    if (columna.compare(QLatin1String("Estado"), Qt::CaseInsensitive) == 0) return cEstado;
    if (columna.compare(QLatin1String("Nombre"), Qt::CaseInsensitive) == 0) return cNombre;
    return cDescripcion;
}
}  // namespace

void FrmFunciones::BotonAceptar() {
    if (!Formas.Edicion()) return;
    forms::BusyPointer busy(this);
    data::ClsAdo& ado = data::Acceso_Datos();
    // Its messages show once the transaction has ended, saying when nothing was stored.
    platform::HeldMessages mensajes;
    const int apertura = ado.Conexion().openings();
    // Cancels only when a transaction is still open, then adds the "nothing saved" detail unless
    // the connection was lost.
    const auto nadaGuardado = [&] {
        if (ado.Conexion().inTransaction()) ado.Cancela_Transaccion();
        if (!forms::guardadoPerdido(this, apertura)) mensajes.addDetail(forms::nadaGuardadoSigue());
    };
    // Only the switches the person changed are written, each held against what the grid showed;
    // they change together or not at all.
    if (!ado.Inicia_Transaccion()) {   // refused or lost (said): nothing written, the switches stay as set
        nadaGuardado();
        return;
    }
    QStringList campos;
    QHash<qint32, QHash<int, QString>> suyas;   // the person's cells, by function and grid column
    // cambiadas returns the SET text of only the changed columns (empty when none changed) and
    // names those columns in columnas.
    for (int row = 1; row <= sprFunciones->dataRowCount(); ++row) {
        const auto id = forms::parseKey(sprFunciones->text(cId, row));
        if (!id || !mostradas_.contains(*id)) continue;
        QStringList columnas;
        const QString cambios = mostradas_[*id].cambiadas(asignaciones(row), &columnas);
        if (cambios.isEmpty()) continue;
        // The person's values are kept per column so they can be laid back after a refused save:
        // Estado keeps its check value, the others their text.
        for (const QString& columna : columnas) {
            const int c = columnaDe(columna);
            suyas[*id].insert(c, c == cEstado ? sprFunciones->value(c, row) : sprFunciones->text(c, row));
        }
        const QString condicion = QStringLiteral("Id_Funcion=") + QString::number(*id);
        std::optional<forms::Renglon> ahora;
        try {
            // The row is reread under lock inside the transaction, before any write to it.
            ahora = forms::leerRenglon(QStringLiteral("Funciones"), condicion, true);
        } catch (const centraldb::DbException& e) {
            ado.Maneja_Error(e.error());
            nadaGuardado();
            return;
        }
        // The row was deleted elsewhere: the whole save is cancelled and the cursor goes to that
        // row.
        if (!ahora) {
            platform::MsgBox(QStringLiteral("La función %1 ya no existe en la base de datos").arg(*id),
                             platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
            nadaGuardado();
            sprFunciones->setActiveCell(cNombre, row);
            return;   // still editing, with what was typed
        }
        // ajenas gives the changed columns whose stored value now differs from what was shown.
        // Each becomes a line such as "Función 4, Estado: activa".
        for (const QString& columna : mostradas_[*id].ajenas(*ahora, columnas)) {
            const QVariant v = ahora->value(columna.toLower());
            const int c = columnaDe(columna);
            campos << QStringLiteral("Función %1, %2: %3")
                          .arg(QString::number(*id), sprFunciones->colHeaderText(c),
                               c == cEstado ? (v.toInt() != 0 ? QStringLiteral("activa") : QStringLiteral("inactiva"))
                                            : centraldb::displayText(v));
        }
        if (!campos.isEmpty()) continue;   // refused: the other rows are only checked
        if (!ado.Modificar(nullptr, QStringLiteral("Funciones"), cambios, condicion, false)) {
            nadaGuardado();
            sprFunciones->setActiveCell(cNombre, row);
            return;   // still editing, with what was typed
        }
    }
    // Any conflict cancels the whole transaction, including rows already written in it.
    if (!campos.isEmpty()) {
        ado.Cancela_Transaccion();
        forms::avisarCambiosAjenos(windowTitle(), campos, {});
        // The switches as stored now, the person's changes over them.
        llenar();
        // llenar locks everything again, so the editable columns are unlocked here; edit mode
        // stays on.
        sprFunciones->setLocked(GridRange::wholeColumns(cNombre, cEstado), false);
        // Rows are matched by id, not by position, because the reread can differ from what was
        // shown.
        for (int row = 1; row <= sprFunciones->dataRowCount(); ++row) {
            const auto id = forms::parseKey(sprFunciones->text(cId, row));
            if (!id) continue;
            const auto mine = suyas.value(*id);
            for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
                if (it.key() == cEstado) sprFunciones->setValue(it.key(), row, it.value());
                else sprFunciones->setText(it.key(), row, it.value());
            }
        }
        mensajes.addDetail(forms::nadaGuardadoSigue());
        return;
    }
    // A failed commit is reported like any other failure, with nothing stored.
    if (!ado.Termina_Transaccion()) {
        nadaGuardado();
        return;
    }
    // On success, edit mode ends and the grid is reread, so the snapshots match the stored values.
    Formas.ModoEdicion(false);
    soloModificar();
    llenar();
}

void FrmFunciones::BotonCancelar() {
    if (!Formas.Edicion()) return;
    Formas.ModoEdicion(false);
    soloModificar();
    llenar();   // what was typed is dropped: the grid shows the stored switches again
}

// Every command here other than modify, accept and cancel only gives the "not available" message.
void FrmFunciones::BotonBorrar() { noDisponible(); }
void FrmFunciones::BotonBuscar() { noDisponible(); }
void FrmFunciones::BotonPrimerRegistro() { noDisponible(); }
void FrmFunciones::BotonRegistroAnterior() { noDisponible(); }
void FrmFunciones::BotonRegistroSiguiente() { noDisponible(); }
void FrmFunciones::BotonUltimoRegistro() { noDisponible(); }
void FrmFunciones::BotonFiltro() { noDisponible(); }

}  // namespace admin
