/*
 * Runs each of DayRecord's statements on the central connection through select and execute, with
 * values bound by position. Fin_Dia keeps a single row (ID_Fin_Dia=1) whose phase is set to
 * IMPORTADO by recordImport and to TERMINADO by recordFinished, so unfinishedDay finds a run that
 * stopped between the two. Fin_Dia_Importado rows are keyed by terminal and Tabla, where Tabla
 * holds a day table's name, one of the two number markers, or a name prefixed "Anterior:";
 * servedNewFile moves what is kept of a terminal's file now over to its file before. Notices and
 * terminals left stopped have their own tables, read back ordered by their ids.
 */
#include "dayclose/DayRecord.h"

#include "centraldb/DbConnection.h"

#include <QSqlQuery>

namespace dayclose {

namespace {

// The values of Fin_Dia.Fase; unfinishedDay compares the phase with kImported without regard to
// case.
const QString kImported = QStringLiteral("IMPORTADO");
const QString kFinished = QStringLiteral("TERMINADO");
// The kinds of notice.
const QString kOverwritten = QStringLiteral("SOBRESCRITO");
// The values of Fin_Dia_Aviso.Clase; notices() sorts rows by them, and a kind matching none of the
// others lands in notImported.
const QString kNotImported = QStringLiteral("NO_IMPORTADO");
const QString kRenumbered = QStringLiteral("RENUMERADO");
const QString kKept = QStringLiteral("CONSERVADO");
// The rows of Fin_Dia_Importado that keep what is known of a terminal's numbers (no day table is
// named so): of its file now, and of the file it had before.
const QString kNewNumbers = QStringLiteral("Numeros_Nuevos");
// importedBefore leaves these two rows out when it asks about day tables, and newNumbers and
// highestKept read only these.
const QString kEarlierNumbers = QStringLiteral("Numeros_Anteriores");
// The rows of a day table imported of the file a terminal had before: the table's name after this.
const QString kEarlierFile = QStringLiteral("Anterior:");

}  // namespace

// A missing row, or any phase other than IMPORTADO (such as TERMINADO), gives nullopt; the day is
// returned trimmed of surrounding spaces.
std::optional<QString> DayRecord::unfinishedDay() {
    QSqlQuery state = central_.select(QStringLiteral("SELECT Dia_Cerrado,Fase FROM Fin_Dia WHERE ID_Fin_Dia=1"));
    if (state.next() && state.value(1).toString().compare(kImported, Qt::CaseInsensitive) == 0)
        return state.value(0).toString().trimmed();
    return std::nullopt;
}

void DayRecord::recordImport(const QString& closed, const QString& next, const QList<Collected>& terminals) {
    // Upserts the single row: phase IMPORTADO, Inicio restarted at the current time and Fin
    // cleared, so runMark differs for each import even when the same day is imported again.
    central_.execute(QStringLiteral("INSERT INTO Fin_Dia (ID_Fin_Dia,Dia_Cerrado,Fecha_Trabajo,Fase,Inicio,Fin) "
                                    "VALUES (1,?,?,?,LOCALTIMESTAMP,NULL) ON CONFLICT (ID_Fin_Dia) DO UPDATE SET "
                                    "Dia_Cerrado=EXCLUDED.Dia_Cerrado,Fecha_Trabajo=EXCLUDED.Fecha_Trabajo,"
                                    "Fase=EXCLUDED.Fase,Inicio=EXCLUDED.Inicio,Fin=NULL"),
                     {closed, next, kImported});
    // The terminals of any earlier run go first; each one inserted starts with Servida 0 and
    // Contenido_Nuevo null. Contenido is stored through fromLatin1, one character per byte, so
    // toServe's toLatin1 gives the same bytes back.
    central_.execute(QStringLiteral("DELETE FROM Fin_Dia_Terminal"));
    for (const Collected& t : terminals) {
        central_.execute(QStringLiteral("INSERT INTO Fin_Dia_Terminal (ID_Terminal,Nombre_Terminal,Importada,Servida,"
                                        "Contenido,Siguiente_Renglon) VALUES (?,?,?,0,?,?)"),
                         {t.id, t.name, t.imported ? 1 : 0, QString::fromLatin1(t.content), t.folio});
    }
}

// The day closed, a space, then Inicio to the microsecond; an empty QString when there is no row.
QString DayRecord::runMark() {
    QSqlQuery thisRun = central_.select(
        QStringLiteral("SELECT Dia_Cerrado || ' ' || to_char(Inicio, 'YYYY-MM-DD HH24:MI:SS.US') FROM Fin_Dia "
                       "WHERE ID_Fin_Dia=1"));
    return thisRun.next() ? thisRun.value(0).toString() : QString();
}

void DayRecord::recordFinished() {
    central_.execute(QStringLiteral("UPDATE Fin_Dia SET Fase=?,Fin=LOCALTIMESTAMP WHERE ID_Fin_Dia=1"), {kFinished});
}

// Contenido_Nuevo is cleared: the content now recorded is the one in place, with nothing pending.
void DayRecord::recordCollectedAgain(int id, const QByteArray& content, qint64 folio) {
    central_.execute(QStringLiteral("UPDATE Fin_Dia_Terminal SET Contenido=?,Contenido_Nuevo=NULL,"
                                    "Siguiente_Renglon=? WHERE ID_Terminal=?"),
                     {QString::fromLatin1(content), folio, id});
}

// Recorded before the content goes in, so toServe hands it back as `fresh` for as long as the
// terminal's Servida stays 0.
void DayRecord::recordFresh(int id, const QByteArray& fresh) {
    central_.execute(QStringLiteral("UPDATE Fin_Dia_Terminal SET Contenido_Nuevo=? WHERE ID_Terminal=?"),
                     {QString::fromLatin1(fresh), id});
}

void DayRecord::recordServed(int id) {
    central_.execute(QStringLiteral("UPDATE Fin_Dia_Terminal SET Servida=1 WHERE ID_Terminal=?"), {id});
}

QMap<int, QString> DayRecord::served() {
    QMap<int, QString> out;
    QSqlQuery rows = central_.select(QStringLiteral("SELECT ID_Terminal,Nombre_Terminal FROM Fin_Dia_Terminal WHERE Servida=1"));
    while (rows.next()) out.insert(rows.value(0).toInt(), rows.value(1).toString());
    return out;
}

// Only terminals with Importada=1 and Servida=0; a null Contenido_Nuevo leaves `fresh` unset
// rather than empty.
QList<DayRecord::ToServe> DayRecord::toServe() {
    QList<ToServe> out;
    QSqlQuery rows = central_.select(QStringLiteral(
        "SELECT ID_Terminal,Nombre_Terminal,Contenido,Contenido_Nuevo,Siguiente_Renglon FROM Fin_Dia_Terminal WHERE "
        "Importada=1 AND Servida=0 ORDER BY ID_Terminal"));
    while (rows.next()) {
        ToServe t;
        t.id = rows.value(0).toInt();
        t.name = rows.value(1).toString();
        t.content = rows.value(2).toString().toLatin1();
        if (!rows.value(3).isNull()) t.fresh = rows.value(3).toString().toLatin1();
        t.folio = rows.value(4).toLongLong();
        out << t;
    }
    return out;
}

QMap<int, QString> DayRecord::recordedNames() {
    QMap<int, QString> out;
    QSqlQuery kept = central_.select(QStringLiteral("SELECT ID_Terminal,Nombre_Terminal FROM Fin_Dia_Terminal"));
    while (kept.next()) out.insert(kept.value(0).toInt(), kept.value(1).toString());
    return out;
}

// `terminals` is cast to integer[], e.g. "{3,7}". With earlierFile any row whose Tabla starts with
// "Anterior:" counts; without it only rows naming a day table, so neither number marker nor a
// prefixed row makes a terminal count as imported.
bool DayRecord::importedBefore(const QString& terminals, bool earlierFile) {
    QSqlQuery before = central_.select(
        earlierFile ? QStringLiteral("SELECT EXISTS (SELECT 1 FROM Fin_Dia_Importado WHERE ID_Terminal=ANY(?::integer[]) AND "
                                     "starts_with(Tabla,?))")
                    : QStringLiteral("SELECT EXISTS (SELECT 1 FROM Fin_Dia_Importado WHERE ID_Terminal=ANY(?::integer[]) AND "
                                     "Tabla NOT IN (?,?) AND NOT starts_with(Tabla,?))"),
        earlierFile ? QVariantList{terminals, kEarlierFile} : QVariantList{terminals, kNewNumbers, kEarlierNumbers, kEarlierFile});
    return before.next() && before.value(0).toBool();
}

// One QByteArray per matching row, its Filas as UTF-8; for earlierFile the Tabla looked up is
// "Anterior:" followed by `table`.
QList<QByteArray> DayRecord::imported(const QString& terminals, const QString& table, bool earlierFile) {
    QList<QByteArray> out;
    QSqlQuery rows = central_.select(
        QStringLiteral("SELECT Filas FROM Fin_Dia_Importado WHERE ID_Terminal=ANY(?::integer[]) AND Tabla=?"),
        {terminals, earlierFile ? kEarlierFile + table : table});
    while (rows.next()) out << rows.value(0).toString().toUtf8();
    return out;
}

// `read` is put into the SQL text as a table name, not bound. With `again` the rows already
// recorded for these terminals and table are deleted first, so the copy replaces them instead of
// meeting them.
void DayRecord::recordImported(const QString& terminals, const QString& table, const QString& read, bool again) {
    if (again)
        central_.execute(QStringLiteral("DELETE FROM Fin_Dia_Importado WHERE ID_Terminal=ANY(?::integer[]) AND Tabla=?"),
                         {terminals, table});
    central_.execute(QStringLiteral("INSERT INTO Fin_Dia_Importado (ID_Terminal,Tabla,Filas) SELECT ID_Terminal,Tabla,"
                                    "Filas FROM %1 WHERE ID_Terminal=ANY(?::integer[]) AND Tabla=?").arg(read),
                     {terminals, table});
}

// The order is needed: if the prefixing ran before the delete, the rows just prefixed would match
// starts_with and be deleted too.
void DayRecord::servedNewFile(int id) {
    // What was kept of the file before goes; what was kept of the file replaced becomes that of the
    // file before.
    central_.execute(QStringLiteral("DELETE FROM Fin_Dia_Importado WHERE ID_Terminal=? AND (Tabla=? OR starts_with(Tabla,?))"),
                     {id, kEarlierNumbers, kEarlierFile});
    // After the delete only day tables and Numeros_Nuevos remain for this terminal; every day
    // table becomes "Anterior:" plus its name.
    central_.execute(QStringLiteral("UPDATE Fin_Dia_Importado SET Tabla=?||Tabla WHERE ID_Terminal=? AND Tabla<>?"),
                     {kEarlierFile, id, kNewNumbers});
    // Numeros_Anteriores was deleted above, so this rename cannot meet an existing row with that
    // name.
    central_.execute(QStringLiteral("UPDATE Fin_Dia_Importado SET Tabla=? WHERE ID_Terminal=? AND Tabla=?"),
                     {kEarlierNumbers, id, kNewNumbers});
}

// Each row fills one half of its terminal's entry; operator[] creates the entry, so a terminal
// with only earlier numbers gets an empty `now`.
QMap<int, DayRecord::KeptNumbers> DayRecord::newNumbers() {
    QMap<int, KeptNumbers> out;
    QSqlQuery rows = central_.select(QStringLiteral("SELECT ID_Terminal,Tabla,Filas FROM Fin_Dia_Importado WHERE Tabla "
                                                    "IN (?,?)"),
                                     {kNewNumbers, kEarlierNumbers});
    while (rows.next()) {
        KeptNumbers& kept = out[rows.value(0).toInt()];
        (rows.value(1).toString().compare(kNewNumbers, Qt::CaseInsensitive) == 0 ? kept.now : kept.before) =
            rows.value(2).toString().toUtf8();
    }
    return out;
}

// One row per terminal and marker: a second call for the same file replaces Filas instead of
// adding to it.
void DayRecord::recordNewNumbers(int id, const QByteArray& numbers, bool earlierFile) {
    central_.execute(QStringLiteral("INSERT INTO Fin_Dia_Importado (ID_Terminal,Tabla,Filas) VALUES (?,?,?) ON CONFLICT "
                                    "(ID_Terminal,Tabla) DO UPDATE SET Filas=EXCLUDED.Filas"),
                     {id, earlierFile ? kEarlierNumbers : kNewNumbers, QString::fromUtf8(numbers)});
}

// Appends to any Filas already recorded; as each row ends in a line feed, the lines of the text
// stay apart.
void DayRecord::addImported(int id, const QString& table, const QByteArray& row) {
    central_.execute(QStringLiteral("INSERT INTO Fin_Dia_Importado (ID_Terminal,Tabla,Filas) VALUES (?,?,?) ON CONFLICT "
                                    "(ID_Terminal,Tabla) DO UPDATE SET Filas=Fin_Dia_Importado.Filas||EXCLUDED.Filas"),
                     {id, table, QString::fromUtf8(row)});
}

// Only lines of a letter C, P or T and two integers of up to 18 digits, split by tabs, are read,
// so the bigint casts cannot overflow. For example "C\t12\t40" gives order 12, "T\t10\t25" gives
// order 25 and "P\t5\t9" gives payment 5: the result is (25,5).
std::pair<qint64, qint64> DayRecord::highestKept() {
    // C and P lines: the number in the file; T lines: the highest order of the range.
    QSqlQuery q = central_.select(QStringLiteral(
        "SELECT COALESCE(MAX(split_part(l,E'\\t',CASE WHEN l LIKE 'T%' THEN 3 ELSE 2 END)::bigint) FILTER (WHERE l LIKE "
        "'C%' OR l LIKE 'T%'),0),COALESCE(MAX(split_part(l,E'\\t',2)::bigint) FILTER (WHERE l LIKE 'P%'),0) FROM "
        "Fin_Dia_Importado f CROSS JOIN LATERAL regexp_split_to_table(f.Filas,E'\\n') l WHERE f.Tabla IN (?,?) AND "
        "l ~ E'^[CPT]\\t-?[0-9]{1,18}\\t-?[0-9]{1,18}$'"),
        {kNewNumbers, kEarlierNumbers});
    // With no row the pair is zero; COALESCE already turns no matching lines into 0.
    if (!q.next()) return {0, 0};
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

void DayRecord::addOverwritten(const QString& text) {
    central_.execute(QStringLiteral("INSERT INTO Fin_Dia_Aviso (Clase,Texto) VALUES (?,?)"), {kOverwritten, text});
}

void DayRecord::addNotImported(const QString& text) {
    central_.execute(QStringLiteral("INSERT INTO Fin_Dia_Aviso (Clase,Texto) VALUES (?,?)"), {kNotImported, text});
}

// Told once: a group apart, or a sale changed centrally, is told again by each import of its file,
// which may come twice in a run.
void DayRecord::addOnce(const QString& kind, const QString& text) {
    // Inserted only when no notice of the same kind and text exists, so a second import of the
    // same file in a run adds nothing.
    central_.execute(QStringLiteral("INSERT INTO Fin_Dia_Aviso (Clase,Texto) SELECT ?,? WHERE NOT EXISTS (SELECT 1 FROM "
                                    "Fin_Dia_Aviso WHERE Clase=? AND Texto=?)"),
                     {kind, text, kind, text});
}

void DayRecord::addRenumbered(const QString& text) { addOnce(kRenumbered, text); }

void DayRecord::addKept(const QString& text) { addOnce(kKept, text); }

// Read in ID_Aviso order, so each list keeps the order its notices were added in.
DayRecord::Notices DayRecord::notices() {
    Notices out;
    QSqlQuery q = central_.select(QStringLiteral("SELECT Clase,Texto FROM Fin_Dia_Aviso ORDER BY ID_Aviso"));
    while (q.next()) {
        const QString kind = q.value(0).toString();
        (kind.compare(kOverwritten, Qt::CaseInsensitive) == 0   ? out.overwritten
         : kind.compare(kRenumbered, Qt::CaseInsensitive) == 0 ? out.renumbered
         : kind.compare(kKept, Qt::CaseInsensitive) == 0       ? out.kept
                                                                : out.notImported)
            << q.value(1).toString();
    }
    return out;
}

void DayRecord::clearNotices() { central_.execute(QStringLiteral("DELETE FROM Fin_Dia_Aviso")); }

// On conflict Dia_Cerrado is not updated: a terminal left stopped before keeps the day first
// recorded, while its name and reason are replaced.
void DayRecord::recordLeft(int id, const QString& name, const QString& day, const QString& why) {
    central_.execute(QStringLiteral("INSERT INTO Fin_Dia_Pendiente (ID_Terminal,Nombre_Terminal,Dia_Cerrado,Motivo) "
                                    "VALUES (?,?,?,?) ON CONFLICT (ID_Terminal) DO UPDATE SET "
                                    "Nombre_Terminal=EXCLUDED.Nombre_Terminal,Motivo=EXCLUDED.Motivo"),
                     {id, name, day, why});
}

void DayRecord::setLeftWhy(int id, const QString& why) {
    central_.execute(QStringLiteral("UPDATE Fin_Dia_Pendiente SET Motivo=? WHERE ID_Terminal=?"), {why, id});
}

void DayRecord::release(int id) {
    central_.execute(QStringLiteral("DELETE FROM Fin_Dia_Pendiente WHERE ID_Terminal=?"), {id});
}

// Removes every row whose terminal is missing from Terminal or has a state other than 'A'.
void DayRecord::releaseInactive() {
    central_.execute(QStringLiteral("DELETE FROM Fin_Dia_Pendiente WHERE ID_Terminal NOT IN (SELECT ID_Terminal "
                                    "FROM Terminal WHERE Estado_Terminal='A')"));
}

// An empty notOf is bound as "-" instead, so every held day other than "-" is returned; the join
// keeps only active terminals.
QMap<int, std::pair<QString, QString>> DayRecord::held(const QString& notOf) {
    QMap<int, std::pair<QString, QString>> out;
    QSqlQuery held = central_.select(
        QStringLiteral("SELECT p.ID_Terminal,p.Nombre_Terminal,p.Dia_Cerrado FROM Fin_Dia_Pendiente p JOIN Terminal t "
                       "USING (ID_Terminal) WHERE t.Estado_Terminal='A' AND p.Dia_Cerrado<>? ORDER BY p.ID_Terminal"),
        {notOf.isEmpty() ? QStringLiteral("-") : notOf});
    while (held.next())
        out.insert(held.value(0).toInt(), {held.value(1).toString(), held.value(2).toString().trimmed()});
    return out;
}

// Active terminals only, through the join with Terminal, ordered by terminal id.
QStringList DayRecord::heldNames() {
    QStringList out;
    QSqlQuery pending = central_.select(QStringLiteral(
        "SELECT p.Nombre_Terminal FROM Fin_Dia_Pendiente p JOIN Terminal t USING (ID_Terminal) WHERE "
        "t.Estado_Terminal='A' ORDER BY p.ID_Terminal"));
    while (pending.next()) out << pending.value(0).toString();
    return out;
}

// No join with Terminal here: inactive terminals still recorded are listed too.
QList<DayRecord::Left> DayRecord::left() {
    QList<Left> out;
    QSqlQuery q = central_.select(QStringLiteral("SELECT p.Nombre_Terminal,p.Dia_Cerrado,p.Motivo FROM Fin_Dia_Pendiente p "
                                                 "ORDER BY p.ID_Terminal"));
    while (q.next()) out << Left{q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString()};
    return out;
}

}  // namespace dayclose
