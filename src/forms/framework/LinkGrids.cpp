/*
 * Edits the link rows of a master record in a grid and turns the edits into SQL statements.
 * fillFrom runs a statement and stores on the grid, as dynamic properties, the statement, the rows
 * as read and the cells as shown; identificarFilas names the id and state columns they are
 * compared by. cambiosDeLista diffs the grid against that reading, cambiosAjenos compares the
 * reading with the store now, and ponerAlDia reads the grid again and lays the person's changes
 * back over it. ReplaceAllLinkGrid and RowStateLinkGrid fill their grids through leerLista, follow
 * the window's editing, and build SavePlans that runPlan or runWholePlan execute; a grid marked
 * not read yields an empty plan.
 */
#include "forms/framework/LinkGrids.h"

#include "forms/framework/Controls.h"
#include "forms/framework/GridRecordset.h"
#include "forms/framework/KeyText.h"
#include "forms/framework/Lecturas.h"
#include "forms/framework/RenglonMostrado.h"
#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"
#include "centraldb/Recordset.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace forms {

using grid::Grid;
using grid::GridCellType;
using grid::GridRange;

// Joins the fields as they stand: `columns` is the column list of an insert or the SET assignments
// of an update, and updates and deletes need `condition`.
QString LinkStatement::sql() const {
    switch (kind) {
        case Kind::Insert:
            return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns + QStringLiteral(") VALUES (") +
                   values + u')';
        case Kind::Update:
            return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + columns + QStringLiteral(" WHERE ") +
                   condition;
        case Kind::Delete:
            return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + condition;
    }
    return QString();
}

namespace {

// `rows` (given) receives the rows an update or delete touched.
bool runStatement(const LinkStatement& st, centraldb::Recordset* windowRecordset, const data::LlaveRepetida& saveKey,
                  int* rows = nullptr) {
    data::ClsAdo& ado = data::Acceso_Datos();
    // A statement's own duplicate text replaces the save's, still under the save's title.
    const data::LlaveRepetida llave =
        st.duplicateText.isEmpty() ? saveKey : data::LlaveRepetida{st.duplicateText, saveKey.titulo};
    switch (st.kind) {
        case LinkStatement::Kind::Insert: return ado.Alta(st.table, st.columns, st.values, llave);
        case LinkStatement::Kind::Update:
            // Updates and deletes pass the window's recordset and give back through `rows` how
            // many rows they touched; inserts report no count.
            return ado.Modificar(windowRecordset, st.table, st.columns, st.condition, false, rows, llave);
        case LinkStatement::Kind::Delete:
            return ado.Borrar(windowRecordset, st.table, std::nullopt, st.condition, false, rows);
    }
    return false;
}

}  // namespace

bool runWholePlan(const SavePlan& plan, centraldb::Recordset* windowRecordset, const QString& untouchedText,
                  const data::LlaveRepetida& llave) {
    for (const LinkStatement& st : plan) {
        // Starts at 1 so that an insert, which sets no count, is never taken as touching nothing.
        int rows = 1;
        if (!runStatement(st, windowRecordset, llave, &rows)) return false;
        // A row to delete that is gone already is as the person left it.
        if (rows == 0 && st.kind == LinkStatement::Kind::Update) {
            // An update whose condition matched no row ends the whole plan with untouchedText.
            platform::MsgBox(untouchedText, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
            return false;
        }
    }
    return true;
}

namespace {

// The statement a grid was filled by, its rows as read (each a QVariantList) and as shown (each
// the QStringList of its cells), and the columns that tell its rows apart and hold their state.
const char* const kConsultaLeida = "consultaLeida";
const char* const kFilasLeidas = "filasLeidas";
const char* const kFilasMostradas = "filasMostradas";
const char* const kColumnaId = "columnaId";
const char* const kColumnaEstado = "columnaEstado";

// The rows of a statement as the recordset reads them (the recordset left on its first row).
QVariantList filasDe(const QString& sql, centraldb::RecordsetPtr& rs) {
    // A statement that fails raises the connection's latest error, so callers throw instead of
    // getting an empty list.
    if (!data::Acceso_Datos().Establece_consulta(rs, sql)) raiseLastError();
    QVariantList rows;
    // With no rows the recordset is not moved.
    if (rs->recordCount() <= 0) return rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QVariantList row;
        for (int f = 0; f < rs->fieldCount(); ++f) row << rs->value(f);
        rows << QVariant(row);
    }
    rs->moveFirst();
    return rows;
}

// An unset property reads 0; grid columns count from 1, so 0 names no column.
int columnaId(const Grid* grid) { return grid->property(kColumnaId).toInt(); }
int columnaEstado(const Grid* grid) { return grid->property(kColumnaEstado).toInt(); }

// A row's cells, its state aside.
QStringList celdasDe(const Grid* grid, int row) {
    QStringList cells;
    const int state = columnaEstado(grid);
    // The state cell is blanked so that a change of state alone never counts as a change of the
    // row's cells.
    for (int c = 1; c <= grid->maxCols(); ++c) cells << (c == state ? QString() : grid->text(c, row));
    return cells;
}

bool quitada(const Grid* grid, int row) {
    const int state = columnaEstado(grid);
    // B marks a row as removed but kept, hidden, until the save.
    return state > 0 && grid->text(state, row).trimmed() == QLatin1String("B");
}

// The id of a row as read ("" when the grid names no id column).
QString idDe(const QVariantList& row, int idCol) {
    // Rows as read are lists counted from 0 while grid columns count from 1, hence idCol - 1.
    return idCol > 0 ? centraldb::displayText(row.value(idCol - 1)).trimmed() : QString();
}

// A row as read, by its id.
QHash<QString, QVariantList> porId(const QVariantList& rows, int idCol) {
    QHash<QString, QVariantList> byId;
    // When two rows share an id, the later one is kept.
    for (const QVariant& row : rows) byId.insert(idDe(row.toList(), idCol), row.toList());
    return byId;
}

// What the grid shows of a stored row: its cells in the columns shown.
QString descripcion(const Grid* grid, const QVariantList& row) {
    QStringList cells;
    for (int c = 1; c <= row.size() && c <= grid->maxCols(); ++c) {
        // Hidden columns, the state and empty cells are left out: cells "12", "Norte", "" with
        // column 1 hidden give "Norte".
        if (grid->isColHidden(c) || c == columnaEstado(grid)) continue;
        const QString text = centraldb::displayText(row[c - 1]).trimmed();
        if (!text.isEmpty()) cells << text;
    }
    return cells.join(u' ');
}

// A list as the window names it: its caption, else the heading of its names.
QString nombreDeLista(Grid* grid) {
    QString name = leyendaDe(grid->window(), grid);
    if (name.isEmpty()) name = grid->colHeaderText(2).trimmed();
    if (name.isEmpty()) name = grid->objectName();
    return name;
}

// The rows of the grid's statement now; the same rows as read (in any order).
bool mismasFilas(QVariantList read, const QVariantList& now) {
    // After equal sizes, removeOne takes one match each time, so repeated rows must match in count
    // as well: read a,a,b against now a,b,b fails.
    if (read.size() != now.size()) return false;
    for (const QVariant& row : now)
        if (!read.removeOne(row)) return false;
    return true;
}

}  // namespace

void fillFrom(Grid* grid, const QString& sql) {
    centraldb::RecordsetPtr rs;
    // Read first: a failing statement throws before the grid is touched.
    const QVariantList rows = filasDe(sql, rs);
    fillGrid(grid, rs.get());   // the rows stay as plain cells
    grid->setProperty(kConsultaLeida, sql);
    grid->setProperty(kFilasLeidas, rows);
    QVariantList shown;
    // Captured after fillGrid, so later comparisons see the cells as the grid shows them, not the
    // raw values.
    for (int r = 1; r <= grid->maxRows(); ++r) shown << QVariant(celdasDe(grid, r));
    grid->setProperty(kFilasMostradas, shown);
}

void identificarFilas(Grid* grid, int idCol, int stateCol) {
    grid->setProperty(kColumnaId, idCol);
    grid->setProperty(kColumnaEstado, stateCol);
}

void olvidarLectura(Grid* grid) {
    grid->setProperty(kConsultaLeida, QVariant());
    grid->setProperty(kFilasLeidas, QVariant());
    grid->setProperty(kFilasMostradas, QVariant());
}

CambiosDeLista cambiosDeLista(const Grid* grid) {
    CambiosDeLista cambios;
    const int idCol = columnaId(grid);
    const QVariantList read = grid->property(kFilasLeidas).toList();
    const QVariantList shown = grid->property(kFilasMostradas).toList();
    QHash<QString, QStringList> shownById;
    // Read and shown rows were stored in the same order, so index i pairs them.
    for (int i = 0; i < read.size() && i < shown.size(); ++i)
        shownById.insert(idDe(read[i].toList(), idCol), shown[i].toStringList());
    QSet<QString> left;
    for (int r = 1; r <= grid->maxRows(); ++r) {
        if (quitada(grid, r)) continue;
        const QString id = grid->text(idCol, r).trimmed();
        const auto was = shownById.constFind(id);
        // A row with no id, or with an id that was not read, counts as added; agregadas and
        // cambiadas hold grid row numbers, quitadas holds ids.
        if (id.isEmpty() || was == shownById.cend()) {
            cambios.agregadas << r;
        } else {
            left.insert(id);
            if (*was != celdasDe(grid, r)) cambios.cambiadas << r;
        }
    }
    for (const QVariant& row : read) {
        const QString id = idDe(row.toList(), idCol);
        // Each id that was read but that no kept row shows counts as removed, once. Example: read
        // ids 4, 5, 6; grid rows 1 (id 4, edited), 2 (id 6, B) and 3 (new, no id) give agregadas
        // 3, cambiadas 1, quitadas 5 and 6.
        if (!left.contains(id) && !cambios.quitadas.contains(id)) cambios.quitadas << id;
    }
    return cambios;
}

QStringList celdasMostradas(const Grid* grid, const QString& id) {
    const int idCol = columnaId(grid);
    const QVariantList read = grid->property(kFilasLeidas).toList();
    const QVariantList shown = grid->property(kFilasMostradas).toList();
    // The first read row with that id; an empty list for a row that was not read.
    for (int i = 0; i < read.size() && i < shown.size(); ++i)
        if (idDe(read[i].toList(), idCol) == id) return shown[i].toStringList();
    return {};
}

QStringList cambiosAjenos(Grid* grid) {
    const QString sql = grid->property(kConsultaLeida).toString();
    // There is nothing to compare for a grid never read, one whose reading was forgotten, or one
    // marked not read.
    if (sql.isEmpty() || !parteLeida(grid)) return {};
    centraldb::RecordsetPtr rs;
    // The statement runs again; a failure throws from filasDe.
    const QVariantList now = filasDe(sql, rs);
    const QVariantList read = grid->property(kFilasLeidas).toList();
    const int idCol = columnaId(grid);
    // Without an id column the whole list is compared and named once when it differs.
    if (idCol <= 0) return mismasFilas(read, now) ? QStringList() : QStringList{nombreDeLista(grid)};
    // Only the rows the person touched: another station's change of any other row stays as stored.
    const CambiosDeLista cambios = cambiosDeLista(grid);
    QStringList ids = cambios.quitadas;
    for (int r : cambios.agregadas + cambios.cambiadas) ids << grid->text(idCol, r).trimmed();
    const auto readById = porId(read, idCol), nowById = porId(now, idCol);
    QStringList said;
    for (const QString& id : ids) {
        // Skipped: rows without an id, and rows the store still holds as they were read.
        if (id.isEmpty() || readById.value(id) == nowById.value(id)) continue;
        if (cambios.quitadas.contains(id) && !nowById.contains(id)) continue;   // removed by both
        // Described by the row as stored now, or by the row as read with "(borrado)" when it is
        // gone.
        const QVariantList row = nowById.contains(id) ? nowById.value(id) : readById.value(id);
        said << nombreDeLista(grid) + QStringLiteral(": ") + descripcion(grid, row) +
                    (nowById.contains(id) ? QString() : QStringLiteral(" (borrado)"));
    }
    return said;
}

void ponerAlDia(Grid* grid) {
    const QString sql = grid->property(kConsultaLeida).toString();
    if (sql.isEmpty() || !parteLeida(grid)) return;
    const int idCol = columnaId(grid), stateCol = columnaEstado(grid);
    // Without an id column the grid is simply read again; the person's edits in it are not carried
    // over.
    if (idCol <= 0) {
        fillFrom(grid, sql);
        return;
    }
    const CambiosDeLista cambios = cambiosDeLista(grid);
    QList<QStringList> agregadas, cambiadas;
    // The changes are kept as cells before the grid is emptied and read again.
    for (int r : cambios.agregadas) agregadas << celdasDe(grid, r);
    for (int r : cambios.cambiadas) cambiadas << celdasDe(grid, r);
    grid->setMaxRows(0);
    fillFrom(grid, sql);
    // The row of an id among rows not removed; 0 when there is none.
    const auto filaDe = [&](const QString& id) {
        for (int r = 1; r <= grid->maxRows(); ++r)
            if (!quitada(grid, r) && grid->text(idCol, r).trimmed() == id) return r;
        return 0;
    };
    const auto poner = [&](int r, const QStringList& cells, const QString& state) {
        // The state is set apart so the restored row carries the state its case calls for: M for a
        // changed row, N for an added one.
        for (int c = 1; c <= cells.size() && c <= grid->maxCols(); ++c)
            if (c != stateCol) grid->setText(c, r, cells[c - 1]);
        if (stateCol > 0) grid->setText(stateCol, r, state);
    };
    for (const QString& id : cambios.quitadas) {
        const int r = filaDe(id);
        if (r == 0) continue;   // gone already
        // With a state column the removal stays as a hidden B row, so the save deletes it; without
        // one the row goes.
        if (stateCol > 0) {
            grid->setText(stateCol, r, QStringLiteral("B"));
            grid->setRowHidden(r, true);
        } else {
            grid->deleteRows(r, 1);
            grid->setMaxRows(grid->maxRows() - 1);
        }
    }
    for (const QStringList& cells : cambiadas) {
        if (const int r = filaDe(cells.value(idCol - 1).trimmed())) {
            poner(r, cells, QStringLiteral("M"));
            continue;
        }
        agregadas << cells;   // another station removed it: the person's row comes back as new
    }
    for (const QStringList& cells : agregadas) {
        // Added by another station too: a row of its own cells gets the person's over it; a link
        // alone is there already.
        if (const int r = filaDe(cells.value(idCol - 1).trimmed()); r > 0 && !cells.value(idCol - 1).trimmed().isEmpty()) {
            if (stateCol > 0) poner(r, cells, QStringLiteral("M"));
            continue;
        }
        // Appended at the end as a new row.
        const int r = grid->maxRows() + 1;
        grid->setMaxRows(r);
        poner(r, cells, QStringLiteral("N"));
    }
}

bool leerLista(Grid* grid, const QString& sql) {
    // Emptied first so that a failed read leaves no rows from the former master.
    grid->setMaxRows(0);
    const bool leida = leerParte(grid, [&] { fillFrom(grid, sql); });
    if (!leida) grid->setMaxRows(0);   // nothing half read stays
    return leida;
}

int runPlan(const SavePlan& plan, centraldb::Recordset* windowRecordset, const data::LlaveRepetida& llave) {
    const data::StopMark stop;
    int failed = 0;
    for (const LinkStatement& st : plan) {
        // Unlike runWholePlan, a failed statement is counted and the run goes on, unless the stop
        // mark says the save has stopped.
        if (runStatement(st, windowRecordset, llave)) continue;
        ++failed;
        if (stop.stopped()) break;   // the whole save ends here (its caller rolls it back)
    }
    return failed;
}

std::optional<QString> decimalSql(const QString& text, int decimals) {
    // Optional minus, digits, then an optional point and digits: no plus sign, exponent or group
    // separators.
    static const QRegularExpression re(QStringLiteral("^(-?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    QString whole = m.captured(2);
    QString frac = m.captured(3);
    // A bare "." or "-" is not a number.
    if (whole.isEmpty() && frac.isEmpty()) return std::nullopt;
    while (frac.endsWith(u'0')) frac.chop(1);
    // Trailing zeros go first, so "1.2500" with 2 decimals passes as 1.25, while "1.255" is
    // refused, not rounded.
    if (frac.size() > decimals) return std::nullopt;
    while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    // At most 15 whole digits, counted after leading zeros are dropped.
    if (whole.size() > 15) return std::nullopt;
    QString out = whole;
    if (!frac.isEmpty()) out += u'.' + frac;
    // Zero keeps no sign: "-0.00" gives "0".
    if (m.captured(1) == QLatin1String("-") && out != QLatin1String("0")) out.prepend(u'-');
    return out;
}

// Moves the point `places` digits to the left, dividing by a power of ten: "1.5" with 2 pads the
// whole part to "001", makes frac "015" and whole "0", giving "0.015"; "12" with 1 gives "1.2".
QString shiftDecimal(const QString& decimal, int places) {
    if (places <= 0) return decimal;
    const bool negative = decimal.startsWith(u'-');
    QString digits = negative ? decimal.mid(1) : decimal;
    QString whole = digits.section(u'.', 0, 0);
    QString frac = digits.section(u'.', 1);
    while (whole.size() <= places) whole.prepend(u'0');
    // The padding above leaves the whole part at least one digit after the chop.
    frac.prepend(whole.right(places));
    whole.chop(places);
    while (frac.endsWith(u'0')) frac.chop(1);
    QString out = whole + (frac.isEmpty() ? QString() : u'.' + frac);
    if (negative && out != QLatin1String("0")) out.prepend(u'-');
    return out;
}

namespace {

// The name of a linked record by its key, "" when the key names none (or is not a number).
QString lookUp(const QString& table, const QString& nameColumn, const QString& keyColumn, const QString& keyText) {
    // Text that is not a whole number never reaches the query; only the parsed number goes into
    // the condition.
    const auto key = parseKey(keyText);
    if (!key) return QString();
    try {
        return data::Busca_Valor(table, nameColumn, keyColumn + u'=' + QString::number(*key));
    } catch (const centraldb::DbException& e) {
        // A database error is handled here and treated as no name, so the caller clears the key
        // and says it was not found.
        data::Acceso_Datos().Maneja_Error(e.error());
        return QString();
    }
}

// The fill query of a master: "%1" replaced by its key, or the key appended.
QString fillSql(const QString& query, qint32 master) {
    // Example: with master 7, a query holding "%1" gets 7 in its place, and one without it gets
    // "7" appended at its end.
    return query.contains(QLatin1String("%1")) ? query.arg(master) : query + QString::number(master);
}

void warn(const QString& text) {
    platform::MsgBox(text, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
}

// A row refused: its cell is made active and the grid has the keyboard after the message.
void warnAt(grid::Grid* grid, int col, int row, const QString& text) {
    grid->setActiveCell(col, row);
    platform::MsgBoxAbout(grid, text);
}

}  // namespace

// --- Replace-all --------------------------------------------------------------------------------

ReplaceAllLinkGrid::ReplaceAllLinkGrid(Grid* grid, Settings settings, std::function<bool()> editing, QObject* parent)
    : QObject(parent), grid_(grid), settings_(std::move(settings)), editing_(std::move(editing)) {
    // Three columns: the key, its name and a "..." button; the grid stays protected until
    // startEdit.
    grid_->setMaxCols(3);
    grid_->setMaxRows(0);
    grid_->setCellType(GridRange::wholeColumn(1), GridCellType::Text);
    grid_->setCellType(GridRange::wholeColumn(2), GridCellType::Text);
    grid_->setCellType(GridRange::wholeColumn(3), GridCellType::Button);
    grid_->setCaption(GridRange::wholeColumn(3), QStringLiteral("..."));
    grid_->setProtect(true);
    // Column 1, the key, tells the rows apart; only the id column is passed.
    identificarFilas(grid_, 1);
    connect(grid_, &Grid::keyDown, this, [this](int key, Qt::KeyboardModifiers) { keyDown(key); });
    connect(grid_, &Grid::leaveCell, this, [this](int, int row, int, int, bool&) { leaveCell(row); });
    connect(grid_, &Grid::buttonClicked, this, [this](int col, int row, int) {
        if (col == 3) buttonClicked(row);
    });
}

bool ReplaceAllLinkGrid::fill(std::optional<qint32> master) {
    grid_->setMaxRows(0);
    if (!master) {
        olvidarLectura(grid_);
        marcarNoLeida(grid_, false);   // no master: nothing stored to read
        return true;
    }
    // The master's key is appended to fillQuery as it stands; the "%1" form is not used here.
    return leerLista(grid_, settings_.fillQuery + QString::number(*master));
}

SavePlan ReplaceAllLinkGrid::savePlan(qint32 master, bool deleteOld) const {
    SavePlan plan;
    if (!parteLeida(grid_)) return plan;   // what was not read is never written back
    const QString masterText = QString::number(master);
    const QStringList columns = settings_.insertColumns.split(u',');
    // The linked column is the one of insertColumns not holding the master: the second when
    // masterFirst, otherwise the first.
    const QString linkedColumn = columns.value(settings_.masterFirst ? 1 : 0).trimmed();
    QList<int> rows;
    if (deleteOld) {
        // Only what the person changed: another station's rows stay as stored.
        const CambiosDeLista cambios = cambiosDeLista(grid_);
        // Ids that are not whole numbers are skipped.
        for (const QString& id : cambios.quitadas) {
            const auto key = parseKey(id);
            if (!key) continue;
            plan.append({LinkStatement::Kind::Delete, settings_.deleteTable, {}, {},
                         settings_.masterColumn + u'=' + masterText + QStringLiteral(" AND ") + linkedColumn + u'=' +
                             QString::number(*key),
                         {}});
        }
        // Only added rows are inserted: with the key as the id, editing a row's key makes its old
        // id removed and the row added, while a changed row that keeps its key has nothing to
        // store.
        rows = cambios.agregadas;
    } else {
        // Without deleteOld, every row that has a key is inserted.
        for (int r = 1; r <= grid_->maxRows(); ++r) rows << r;
    }
    for (int r : rows) {
        // Rows without a numeric key, such as a fresh empty row, are skipped.
        const auto key = parseKey(grid_->text(1, r));
        if (!key) continue;
        const QString keyText = QString::number(*key);
        LinkStatement st{LinkStatement::Kind::Insert, settings_.insertTable, settings_.insertColumns,
                         settings_.masterFirst ? masterText + u',' + keyText : keyText + u',' + masterText, {},
                         settings_.duplicateText};
        plan.append(st);
    }
    return plan;
}

void ReplaceAllLinkGrid::startEdit(bool newMaster) {
    if (newMaster) {
        // A new master starts empty, with its reading forgotten and any mark lifted, so its save
        // plan is built only from what the person adds.
        grid_->setMaxRows(0);
        olvidarLectura(grid_);
        marcarNoLeida(grid_, false);   // a new master has no stored rows to read
    }
    grid_->setProtect(false);
}

void ReplaceAllLinkGrid::ponerAlDia() {
    forms::ponerAlDia(grid_);
    grid_->setProtect(false);
}

void ReplaceAllLinkGrid::endEdit() {
    grid_->setEnabled(true);
    grid_->setProtect(true);
}

void ReplaceAllLinkGrid::keyDown(int key) {
    // Keys act only while the window is editing; an empty editing_ means never.
    if (!editing_ || !editing_()) return;
    if (key == Qt::Key_Insert) {
        grid_->setMaxRows(grid_->maxRows() + 1);
    } else if (key == Qt::Key_Delete) {
        const int row = grid_->activeRow();
        if (grid_->maxRows() == 0 || row < 1) return;
        // The row is removed outright; the save sees its id as read but gone.
        grid_->deleteRows(row, 1);
        grid_->setMaxRows(grid_->maxRows() - 1);
    }
}

void ReplaceAllLinkGrid::leaveCell(int row) {
    if (row < 1 || row > grid_->maxRows()) return;
    const QString keyText = grid_->text(1, row);
    if (keyText.isEmpty()) return;
    const QString name = lookUp(settings_.lookupTable, settings_.lookupName, settings_.lookupKey, keyText);
    if (name.isEmpty()) {
        // The unknown key is cleared before the warning, and the name after it.
        grid_->setText(1, row, QString());
        warn(settings_.notFound);
        grid_->setText(2, row, QString());
    } else {
        grid_->setText(2, row, name);
    }
}

void ReplaceAllLinkGrid::buttonClicked(int row) {
    // A cancelled pick changes nothing; otherwise the clicked row is replaced by the picked items,
    // appended at the end.
    const auto picked = pickItems(grid_->window(), settings_.pickMode);
    if (!picked) return;
    if (row >= 1 && row <= grid_->maxRows()) {
        grid_->deleteRows(row, 1);
        grid_->setMaxRows(grid_->maxRows() - 1);
    }
    for (const PickedItem& item : *picked) appendRow(item.id, item.name);
}

void ReplaceAllLinkGrid::appendRow(qint32 key, const QString& name) {
    const int row = grid_->maxRows() + 1;
    grid_->setMaxRows(row);
    grid_->setText(1, row, QString::number(key));
    grid_->setText(2, row, name);
}

// --- Row state ----------------------------------------------------------------------------------

RowStateLinkGrid::RowStateLinkGrid(Grid* grid, Settings settings, std::function<bool()> editing,
                                   std::function<bool()> newMaster, QObject* parent)
    : QObject(parent),
      grid_(grid),
      settings_(std::move(settings)),
      editing_(std::move(editing)),
      newMaster_(std::move(newMaster)) {
    // The grid is widened to the largest column any setting names, and is never narrowed.
    int cols = std::max({settings_.keyCol, settings_.nameCol, settings_.stateCol, settings_.valueCol,
                         settings_.buttonCol, settings_.rowKeyCol});
    // comboQuery alone makes the first combo, on nameCol with its keys in keyCol; comboNames and
    // comboIds read the first combo.
    if (!settings_.comboQuery.isEmpty())
        combos_.append(Combo{{settings_.nameCol, settings_.keyCol, settings_.comboQuery}, {}, {}});
    for (const ComboCell& c : settings_.combos) combos_.append(Combo{c, {}, {}});
    for (const ValueCell& c : settings_.cells) cols = std::max(cols, c.col);
    for (const Combo& c : combos_) cols = std::max(cols, c.nameCol);
    if (grid_->maxCols() < cols) grid_->setMaxCols(cols);
    grid_->setMaxRows(0);
    grid_->setProtect(true);
    for (const Combo& c : combos_) grid_->setCellType(GridRange::wholeColumn(c.nameCol), GridCellType::Combo);
    if (settings_.buttonCol > 0) {
        grid_->setCellType(GridRange::wholeColumn(settings_.buttonCol), GridCellType::Button);
        grid_->setCaption(GridRange::wholeColumn(settings_.buttonCol), QStringLiteral("..."));
    }
    // rowKeyCol, when given, tells the rows apart; otherwise the linked key does.
    identificarFilas(grid_, settings_.rowKeyCol > 0 ? settings_.rowKeyCol : settings_.keyCol, settings_.stateCol);
    connect(grid_, &Grid::keyDown, this, [this](int key, Qt::KeyboardModifiers) { keyDown(key); });
    connect(grid_, &Grid::changed, this, [this](int col, int row) { cellChanged(col, row); });
    connect(grid_, &Grid::comboSelected, this, [this](int col, int row) { comboChosen(col, row); });
    connect(grid_, &Grid::leaveCell, this, [this](int, int row, int, int, bool&) { leaveCell(row); });
    connect(grid_, &Grid::buttonClicked, this, [this](int col, int row, int) {
        if (col == settings_.buttonCol) buttonClicked(row);
    });
}

// Each combo is read again; a row whose first column is not a whole number is left out of both
// lists, so names and ids stay paired by index. A failed read leaves that column's list empty and
// makes the result false.
bool RowStateLinkGrid::loadCombo() {
    bool all = true;
    for (Combo& combo : combos_) {
        combo.names.clear();
        combo.ids.clear();
        centraldb::RecordsetPtr rs;
        const bool read = data::Acceso_Datos().Establece_consulta(rs, combo.query) && rs->isOpen();
        all = all && read;
        if (read) {
            // moveFirst is called only when there are rows.
            for (rs->recordCount() > 0 ? rs->moveFirst() : void(); !rs->eof(); rs->moveNext()) {
                const auto id = parseKey(centraldb::displayText(rs->value(0)));
                if (!id) continue;
                combo.ids.append(*id);
                combo.names.append(centraldb::displayText(rs->value(1)));
            }
        }
        grid_->setComboItems(GridRange::wholeColumn(combo.nameCol), combo.names.join(u'\t'));
    }
    return all;
}

const QStringList& RowStateLinkGrid::comboNames() const {
    // Static empty lists let a reference be returned when there is no combo.
    static const QStringList none;
    return combos_.isEmpty() ? none : combos_.first().names;
}

const QVector<qint32>& RowStateLinkGrid::comboIds() const {
    static const QVector<qint32> none;
    return combos_.isEmpty() ? none : combos_.first().ids;
}

QString RowStateLinkGrid::state(int row) const { return grid_->text(settings_.stateCol, row).trimmed(); }

bool RowStateLinkGrid::fill(std::optional<qint32> master) {
    grid_->setMaxRows(0);
    if (!master) {
        olvidarLectura(grid_);
        marcarNoLeida(grid_, false);   // no master: nothing stored to read
        return true;
    }
    return leerLista(grid_, fillSql(settings_.fillQuery, *master));
}

// The value column's text as SQL, or nothing when it cannot be one.
std::optional<QString> RowStateLinkGrid::valueSql(const QString& cell) const {
    const QString t = cell.trimmed();
    switch (settings_.valueKind) {
        case ValueKind::Integer: {
            // An empty integer is stored as 0.
            if (t.isEmpty()) return QStringLiteral("0");
            const auto n = parseKey(t);
            if (!n) return std::nullopt;
            return QString::number(*n);
        }
        case ValueKind::Flag: {
            if (t.isEmpty()) return QStringLiteral("0");
            // Example: "True" gives 1, "5" gives 1, "0" gives 0, and "x" gives nothing.
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return QStringLiteral("1");
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return QStringLiteral("0");
            const auto n = parseKey(t);
            if (!n) return std::nullopt;
            return *n != 0 ? QStringLiteral("1") : QStringLiteral("0");
        }
        case ValueKind::Money:
            // An emptied amount is no amount: the database decides whether it may be missing.
            if (t.isEmpty()) return QStringLiteral("NULL");
            // Up to 4 decimals: "12.50" gives 12.5, while "1.23456" gives nothing.
            return decimalSql(t, 4);
        case ValueKind::Decimal:
        case ValueKind::Date:
            break;   // cells of rows with a key of their own (cellSql)
    }
    return std::nullopt;
}

bool RowStateLinkGrid::checkValues() {
    if (settings_.rowKeyCol > 0) {
        // Under a new master every row is inserted, so every row is checked.
        const bool fresh = newMaster_ && newMaster_();
        for (int r = 1; r <= grid_->maxRows(); ++r) {
            if (!fresh && state(r) != QLatin1String("N") && state(r) != QLatin1String("M")) continue;
            for (const ValueCell& cell : settings_.cells) {
                // A moved key writes the whole row again: every cell of it is checked.
                if ((!fresh && !keyMoved(r) && !celdaCambiada(cell.col, r)) || cellSql(cell, r)) continue;
                warnAt(grid_, cell.col, r,
                       cell.kind == ValueKind::Date ? QStringLiteral("La fecha del renglón %1 no es válida").arg(r)
                                                    : QStringLiteral("El valor del renglón %1 no es un número válido").arg(r));
                return false;
            }
        }
        return true;
    }
    if (settings_.valueCol <= 0) return true;
    const bool fresh = newMaster_ && newMaster_();
    for (int r = 1; r <= grid_->maxRows(); ++r) {
        // A row without a key is checked only for a value typed into it.
        if (!parseKey(grid_->text(settings_.keyCol, r))) {
            // A row the save could not write: the user typed a value but chose no item.
            const QString typed = grid_->value(settings_.valueCol, r).trimmed();
            // A value equal to the default counts as untouched, since prepareNewRow puts the
            // default in: with default "1", a typed "1.00" is not refused.
            if (state(r) == QLatin1String("B") || typed.isEmpty() ||
                decimalSql(typed, 4) == decimalSql(settings_.valueDefault, 4))
                continue;
            warnAt(grid_, settings_.nameCol, r, settings_.missingKeyText.arg(r));
            return false;
        }
        const QString st = state(r);
        // Stored rows left as read are not checked.
        if (!fresh && st != QLatin1String("N") && st != QLatin1String("M")) continue;
        if (valueSql(grid_->value(settings_.valueCol, r))) continue;
        warnAt(grid_, settings_.valueCol, r, QStringLiteral("El valor del renglón %1 no es un número válido").arg(r));
        return false;
    }
    return true;
}

LinkStatement RowStateLinkGrid::insertOf(int row, qint32 master, qint32 key) const {
    // Values go in the order key, master, value, so insertColumns must list its columns in that
    // order.
    QString values = QString::number(key) + u',' + QString::number(master);
    if (settings_.valueCol > 0) {
        const auto v = valueSql(grid_->value(settings_.valueCol, row));
        // A value valueSql refuses is written as 0; checkValues refuses such rows first.
        values += u',' + v.value_or(QStringLiteral("0"));
    }
    return {LinkStatement::Kind::Insert, settings_.table, settings_.insertColumns, values, {}, settings_.duplicateText};
}

std::optional<QString> RowStateLinkGrid::cellSql(const ValueCell& cell, int row) const {
    const QString text = grid_->value(cell.col, row).trimmed();
    // An empty cell is NULL for every kind, unlike in valueSql, where an empty integer is 0.
    if (text.isEmpty()) return QStringLiteral("NULL");
    switch (cell.kind) {
        case ValueKind::Integer: {
            const auto n = parseKey(text);
            if (!n) return std::nullopt;
            return QString::number(*n);
        }
        case ValueKind::Decimal: {
            const auto d = decimalSql(text, cell.decimals);
            if (!d) return std::nullopt;
            // Example: decimals 2 and shift 2 turn "12.5" into "0.125".
            return shiftDecimal(*d, cell.shift);
        }
        case ValueKind::Date: {
            const QDate date = grid_->dateValue(cell.col, row);
            if (!date.isValid()) return std::nullopt;
            // Quoted day first, as dd/MM/yyyy; an invalid date is refused.
            return u'\'' + date.toString(QStringLiteral("dd/MM/yyyy")) + u'\'';
        }
        case ValueKind::Flag:
        case ValueKind::Money:
            return valueSql(text);
    }
    return std::nullopt;
}

std::optional<QString> RowStateLinkGrid::loadedKeySql(int row) const {
    const QString text = grid_->text(settings_.rowKeyCol, row).trimmed();
    if (settings_.rowKeyKind == RowKey::Integer) {
        const auto n = parseKey(text);
        if (!n) return std::nullopt;
        return QString::number(*n);
    }
    // A timestamp key must match this pattern down to the microsecond and give a valid date; it
    // goes quoted, as read.
    static const QRegularExpression stamp(QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}\\.\\d{6}$"));
    if (!stamp.match(text).hasMatch() || !grid::gridDate(text).isValid()) return std::nullopt;
    return u'\'' + text + u'\'';
}

bool RowStateLinkGrid::keyMoved(int row) const {
    if (settings_.movedKeyCol <= 0) return false;
    // A key cell the person left as shown has not moved, whatever it holds.
    if (state(row) != QLatin1String("N") && !celdaCambiada(settings_.movedKeyCol, row)) return false;
    // The key has moved when the date in movedKeyCol differs from the date of the row key; a new
    // row is always compared.
    return grid_->dateValue(settings_.movedKeyCol, row) != grid::gridDate(grid_->text(settings_.rowKeyCol, row));
}

LinkStatement RowStateLinkGrid::rowInsert(int row, const QString& master) const {
    QString columns = settings_.masterColumn;
    QString values = master;
    for (const ValueCell& cell : settings_.cells) {
        columns += u',' + cell.column;
        // A cell that gives no SQL is written as NULL; checkValues refuses those rows first.
        values += u',' + cellSql(cell, row).value_or(QStringLiteral("NULL"));
    }
    return {LinkStatement::Kind::Insert, settings_.table, columns, values, {}, settings_.duplicateText};
}

SavePlan RowStateLinkGrid::rowKeyPlan(qint32 master, bool newMaster) const {
    SavePlan deletes, updates, inserts;
    const QString masterText = QString::number(master);
    for (int r = 1; r <= grid_->maxRows(); ++r) {
        const QString st = state(r);
        // Under a new master, or for a new row, the row is inserted whole unless it is marked B.
        if (newMaster || st == QLatin1String("N")) {
            if (st != QLatin1String("B")) inserts.append(rowInsert(r, masterText));
            continue;
        }
        // Rows neither changed nor removed need nothing.
        if (st != QLatin1String("M") && st != QLatin1String("B")) continue;
        const auto key = loadedKeySql(r);
        if (!key) continue;   // a loaded row always has its key
        const QString condition =
            settings_.masterColumn + u'=' + masterText + QStringLiteral(" AND ") + settings_.rowKeyColumn + u'=' + *key;
        const LinkStatement remove{LinkStatement::Kind::Delete, settings_.table, {}, {}, condition, {}};
        if (st == QLatin1String("B")) {
            deletes.append(remove);
        } else if (keyMoved(r)) {
            deletes.append(remove);
            inserts.append(rowInsert(r, masterText));
        } else {
            QStringList assignments;
            // Only cells the person changed are assigned, and never the moved-key column.
            for (const ValueCell& cell : settings_.cells)
                if (cell.col != settings_.movedKeyCol && celdaCambiada(cell.col, r))
                    assignments << cell.column + u'=' + cellSql(cell, r).value_or(QStringLiteral("NULL"));
            if (assignments.isEmpty()) continue;   // nothing the person changed
            updates.append({LinkStatement::Kind::Update, settings_.table, assignments.join(u','), {}, condition, {}});
        }
    }
    // All deletes come first, then updates, then inserts, whatever the row order, so an insert
    // reusing a key freed by a delete or a move runs after it.
    return deletes + updates + inserts;
}

SavePlan RowStateLinkGrid::savePlan(qint32 master, bool newMaster) const {
    if (!parteLeida(grid_)) return {};   // what was not read is never written back
    // Grids whose rows carry a key of their own are planned by rowKeyPlan.
    if (settings_.rowKeyCol > 0) return rowKeyPlan(master, newMaster);
    SavePlan plan;
    const int rows = grid_->maxRows();
    QList<int> order;
    for (int r = 1; r <= rows; ++r) order << r;
    if (!newMaster && settings_.deletesFirst) {
        auto rank = [this](int r) {
            const QString st = state(r);
            // Example: states N, none, B, M in rows 1 to 4 sort to rows 2, 3, 4, 1; stable_sort
            // keeps grid order within a state.
            return st == QLatin1String("B") ? 1 : st == QLatin1String("M") ? 2 : st == QLatin1String("N") ? 3 : 0;
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
    }
    for (int r : order) {
        const auto key = parseKey(grid_->text(settings_.keyCol, r));
        // Rows without a numeric key are never written.
        if (!key) continue;
        if (newMaster) {
            plan.append(insertOf(r, master, *key));
            continue;
        }
        const QString st = state(r);
        const QString condition = settings_.masterColumn + u'=' + QString::number(master) + QStringLiteral(" AND ") +
                                  settings_.linkedColumn + u'=' + QString::number(*key);
        if (st == QLatin1String("N")) {
            plan.append(insertOf(r, master, *key));
        } else if (st == QLatin1String("M")) {
            // A changed row is updated only when a value column is set and its value is valid;
            // otherwise it writes nothing.
            if (settings_.valueColumn.isEmpty() || settings_.valueCol <= 0) continue;
            const auto v = valueSql(grid_->value(settings_.valueCol, r));
            if (!v) continue;
            plan.append({LinkStatement::Kind::Update, settings_.table, settings_.valueColumn + u'=' + *v, {}, condition, {}});
        } else if (st == QLatin1String("B")) {
            plan.append({LinkStatement::Kind::Delete, settings_.table, {}, {}, condition, {}});
        }
    }
    return plan;
}

bool RowStateLinkGrid::celdaCambiada(int col, int row) const {
    if (state(row) == QLatin1String("N")) return true;
    // Compared with the cells shown at the last read, found by the row's id; a row with no stored
    // cells counts as changed.
    const QStringList shown = celdasMostradas(grid_, grid_->text(columnaId(grid_), row).trimmed());
    return shown.isEmpty() || shown.value(col - 1) != grid_->text(col, row);
}

void RowStateLinkGrid::ponerAlDia() {
    forms::ponerAlDia(grid_);
    // startEdit(false) protects the grid again and unlocks editUnlocks on every row; new rows then
    // also get insertUnlocks.
    startEdit(false);
    for (int r = 1; r <= grid_->maxRows(); ++r)
        if (state(r) == QLatin1String("N"))
            for (int c : settings_.insertUnlocks) grid_->setLocked(GridRange::cell(c, r), false);
}

void RowStateLinkGrid::startEdit(bool newMaster) {
    if (newMaster) {
        grid_->setMaxRows(0);
        olvidarLectura(grid_);
        marcarNoLeida(grid_, false);   // a new master has no stored rows to read
        grid_->setProtect(false);
        return;
    }
    grid_->setProtect(true);
    const int rows = grid_->maxRows();
    if (rows > 0)
        for (int c : settings_.editUnlocks) grid_->setLocked(GridRange::block(c, 1, c, rows), false);
}

void RowStateLinkGrid::endEdit() {
    grid_->setEnabled(true);
    grid_->setProtect(true);
    // Every cell is locked again until the next startEdit.
    grid_->setLocked(GridRange::all(), true);
}

void RowStateLinkGrid::prepareNewRow(int row) {
    // N is set first so that any cell change after it keeps the row new: cellChanged writes M only
    // to rows that are not N.
    grid_->setText(settings_.stateCol, row, QStringLiteral("N"));
    if (settings_.newRowCol > 0) grid_->setActiveCell(settings_.newRowCol, row);
    if (settings_.valueCol > 0 && !settings_.valueDefault.isEmpty())
        grid_->setText(settings_.valueCol, row, settings_.valueDefault);
    for (int c : settings_.insertUnlocks) grid_->setLocked(GridRange::cell(c, row), false);
}

void RowStateLinkGrid::removeRow(int row) {
    if (row < 1 || row > grid_->maxRows()) return;
    // Rows never stored, under a new master or marked N, are removed outright; a stored row is
    // marked B and hidden, to be deleted at the save.
    if ((newMaster_ && newMaster_()) || state(row) == QLatin1String("N")) {
        grid_->deleteRows(row, 1);
        grid_->setMaxRows(grid_->maxRows() - 1);
    } else {
        grid_->setText(settings_.stateCol, row, QStringLiteral("B"));
        grid_->setRowHidden(row, true);
    }
}

void RowStateLinkGrid::keyDown(int key) {
    if (!editing_ || !editing_()) return;
    if (key == Qt::Key_Insert) {
        const int row = grid_->maxRows() + 1;
        grid_->setMaxRows(row);
        prepareNewRow(row);
    } else if (key == Qt::Key_Delete) {
        if (grid_->maxRows() == 0) return;
        // removeRow ignores an active row that is out of range.
        removeRow(grid_->activeRow());
    }
}

void RowStateLinkGrid::cellChanged(int col, int row) {
    // Changes to the state column itself are ignored, so writing M, N or B there never marks the
    // row.
    if (row < 1 || row > grid_->maxRows() || col == settings_.stateCol) return;
    if (state(row) != QLatin1String("N")) grid_->setText(settings_.stateCol, row, QStringLiteral("M"));
}

void RowStateLinkGrid::comboChosen(int col, int row) {
    if (row < 1 || row > grid_->maxRows()) return;
    for (const Combo& combo : combos_) {
        if (combo.nameCol != col) continue;
        const int i = grid_->comboIndex(col, row);
        // An index beyond the ids leaves the key cell as it was.
        if (i >= 0 && i < combo.ids.size()) grid_->setText(combo.keyCol, row, QString::number(combo.ids[i]));
        cellChanged(col, row);
        return;
    }
}

void RowStateLinkGrid::leaveCell(int row) {
    if (settings_.lookupTable.isEmpty() || row < 1 || row > grid_->maxRows()) return;
    const QString keyText = grid_->text(settings_.keyCol, row);
    if (keyText.isEmpty()) return;
    const QString name = lookUp(settings_.lookupTable, settings_.lookupName, settings_.lookupKey, keyText);
    if (name.isEmpty()) {
        grid_->setText(settings_.keyCol, row, QString());
        warn(settings_.notFound);
        grid_->setText(settings_.nameCol, row, QString());
    } else {
        grid_->setText(settings_.nameCol, row, name);
    }
}

void RowStateLinkGrid::buttonClicked(int row) {
    if (!editing_ || !editing_()) return;
    const auto picked = pickItems(grid_->window(), settings_.pickMode);
    if (!picked) return;
    // The clicked row goes as removeRow decides, and each picked item comes in as a new N row at
    // the end.
    removeRow(row);
    for (const PickedItem& item : *picked) {
        const int r = grid_->maxRows() + 1;
        grid_->setMaxRows(r);
        grid_->setText(settings_.keyCol, r, QString::number(item.id));
        grid_->setText(settings_.nameCol, r, item.name);
        prepareNewRow(r);
    }
}

}  // namespace forms
