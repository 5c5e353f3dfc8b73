// A central database made by an earlier version of the program, brought to this one by
// scripts/dbupgrade: every row kept, the make-up of a database made fresh, the same sales sheet as
// a fresh database holding the same rows; run again, the same. The earlier databases are dumps
// under tests/schema/data.
#include "support/DbFixture.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

// Readable failures for texts.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString sourceDir = QStringLiteral(KAVRO_SOURCE_DIR);

struct Ran {
    int code = -1;
    QString err;
};

// psql (or a script of ours) on database `db`, with `input` on its standard input.
Ran run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) return {-1, QStringLiteral("timed out")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

Ran psql(const QString& db, const QStringList& args, const QByteArray& input = {}) {
    return run(QStringLiteral("psql"), QStringList{"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", db} + args, input);
}

Ran upgrade(const QString& db) {
    return run(QStringLiteral("bash"), {sourceDir + QStringLiteral("/scripts/dbupgrade"), db});
}

QStringList lines(const QSqlDatabase& db, const QString& sql) {
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    while (q.next()) out << q.value(0).toString();
    return out;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The database's make-up (tests/schema/data/structure.sql), one line per part.
QStringList structure(const QSqlDatabase& db) {
    return lines(db, QString::fromUtf8(readFile(sourceDir + QStringLiteral("/tests/schema/data/structure.sql"))));
}

// The owner and rights of database `name` (a copy made by CREATE DATABASE has neither).
QString databaseRights(const QSqlDatabase& db, const QString& name) {
    return lines(db, QStringLiteral("SELECT pg_get_userbyid(datdba) || ' ' || COALESCE(datacl::text, '')"
                                    " FROM pg_database WHERE datname = '%1'").arg(name)).value(0);
}

// Every row of every table the database had before, by the columns it had then (a column added
// since is left out), sorted.
using Tables = QMap<QString, QString>;   // table -> its columns as a row expression
Tables tablesOf(const QSqlDatabase& db) {
    Tables out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT c.relname, string_agg(quote_ident(a.attname), ',' ORDER BY a.attnum) FROM pg_class c"
                          " JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
                          " WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' GROUP BY 1"));
    while (q.next()) out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}
QMap<QString, QStringList> rowsOf(const QSqlDatabase& db, const Tables& tables) {
    QMap<QString, QStringList> out;
    for (auto t = tables.cbegin(); t != tables.cend(); ++t)
        out.insert(t.key(), lines(db, QStringLiteral("SELECT r FROM (SELECT ROW(%1)::text AS r FROM %2) s ORDER BY r COLLATE \"C\"")
                                          .arg(t.value(), t.key())));
    return out;
}

// The sales sheet's searches and every view, each read twice (the second search of a period reads
// the figures the first one kept).
QStringList sheet(const QSqlDatabase& db) {
    QStringList reads = {
        "Reporte_Ventas('01/03/2007', '31/03/2007')", "Reporte_Ventas('05/03/2007', '05/03/2007')",
        "Reporte_Ventas_Pagos('01/03/2007', '31/03/2007')", "Invitados_X_SeccionDia('01/03/2007', '31/03/2007')",
        "proComparacionVenta('01/03/2007', '31/03/2007')", "Rep_Especiales('05/03/2007')",
        "proReporteAnulacion('01032007', '31032007')"};
    reads += lines(db, QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = 'public'::regnamespace"
                                      " AND relkind = 'v' ORDER BY 1"));
    QStringList out;
    for (int pass = 0; pass < 2; ++pass)
        for (const QString& read : reads)
            out << read + QStringLiteral(": ") +
                       lines(db, QStringLiteral("SELECT t FROM (SELECT r::text AS t FROM %1 r) s ORDER BY t COLLATE \"C\"").arg(read))
                           .join(QStringLiteral(" | "));
    return out;
}

// The lines of `a` missing from `b`.
QStringList missing(const QStringList& a, const QStringList& b) {
    const QSet<QString> in(b.cbegin(), b.cend());
    QStringList out;
    for (const QString& line : a)
        if (!in.contains(line)) out << line;
    return out;
}

// The columns of each table of `earlier` that this version's tables (`current`) still have: a
// column this version dropped on purpose (the end of day's former file stamps) is not compared.
Tables common(const Tables& earlier, const Tables& current) {
    Tables out;
    for (auto t = earlier.cbegin(); t != earlier.cend(); ++t) {
        if (!current.contains(t.key())) {
            out.insert(t.key(), t.value());
            continue;
        }
        const QStringList now = current.value(t.key()).split(u',');
        QStringList kept;
        for (const QString& c : t.value().split(u','))
            if (now.contains(c)) kept << c;
        out.insert(t.key(), kept.join(u','));
    }
    return out;
}

// The fixture's rows (its COPY blocks and sequence values), loaded into a database of this
// version in place of the rows it came with; the values of columns the tables no longer have
// (`current`) are left out.
QByteArray rowsScript(const QByteArray& dump, const Tables& current) {
    QByteArray copies, tables;
    bool inCopy = false;
    QList<bool> keep;   // per column of the COPY block under way
    for (const QByteArray& line : dump.split('\n')) {
        QByteArray out = line;
        if (line.startsWith("COPY ")) {
            inCopy = true;
            const QByteArray table = line.mid(5, line.indexOf(' ', 5) - 5);
            tables += (tables.isEmpty() ? "" : ", ") + table;
            const QStringList now = current.value(QString::fromUtf8(table.mid(table.indexOf('.') + 1))).split(u',');
            const qsizetype open = line.indexOf('('), close = line.indexOf(')');
            keep.clear();
            QByteArrayList kept;
            for (const QByteArray& c : line.mid(open + 1, close - open - 1).split(',')) {
                keep << now.contains(QString::fromUtf8(c.trimmed()));
                if (keep.last()) kept << c.trimmed();
            }
            out = line.left(open + 1) + kept.join(", ") + line.mid(close);
        } else if (inCopy && line != "\\.") {
            const QByteArrayList fields = line.split('\t');
            QByteArrayList kept;
            for (qsizetype i = 0; i < fields.size(); ++i)
                if (i >= keep.size() || keep[i]) kept << fields[i];
            out = kept.join('\t');
        }
        if (inCopy || line.startsWith("SELECT pg_catalog.setval(")) copies += out + '\n';
        if (line == "\\.") inCopy = false;
    }
    return "SET session_replication_role = replica;\nTRUNCATE " + tables + " CASCADE;\n" + copies;
}

}  // namespace

TEST(Upgrade, AnEarlierDatabaseKeepsEveryRowAndGetsTheMakeUpAndSalesSheetOfAFreshOne) {
    for (const char* fixture : {"schema-first.sql", "before-kept-figures.sql"}) {
        SCOPED_TRACE(fixture);
        const QString dump = sourceDir + QStringLiteral("/tests/schema/data/") + QString::fromUtf8(fixture);
        testsupport::ScratchDatabase earlier(QStringLiteral("template0"));
        testsupport::ScratchDatabase fresh;
        Ran loaded = psql(earlier.name(), {"-f", dump});
        ASSERT_EQ(loaded.code, 0) << loaded.err.toStdString();
        const QStringList before = structure(earlier.db());
        const Tables current = tablesOf(fresh.db());
        const Tables tables = common(tablesOf(earlier.db()), current);
        const QMap<QString, QStringList> rows = rowsOf(earlier.db(), tables);
        ASSERT_GT(rows.value(QStringLiteral("productosxcuenta")).size(), 10);

        // A step that fails (two companies of one short name, which this version refuses) leaves
        // the database as it was.
        if (lines(earlier.db(), "SELECT to_regclass('ux_empresas_nombre') IS NULL").value(0) == "true") {
            QSqlQuery add(earlier.db());
            ASSERT_TRUE(add.exec("INSERT INTO Empresas (CveEmpresa, NombreCorto) VALUES (8, 'DOBLE'), (9, 'doble')"))
                << add.lastError().text().toStdString();
            EXPECT_NE(upgrade(earlier.name()).code, 0);
            EXPECT_EQ(structure(earlier.db()), before);
            QSqlQuery(earlier.db()).exec("DELETE FROM Empresas WHERE CveEmpresa IN (8, 9)");
        }

        Ran loadedFresh = psql(fresh.name(), {}, rowsScript(readFile(dump), current));
        ASSERT_EQ(loadedFresh.code, 0) << loadedFresh.err.toStdString();
        const QStringList made = structure(fresh.db());
        const QStringList sheetFresh = sheet(fresh.db());
        for (int round = 1; round <= 2; ++round) {   // run again on the upgraded database: the same
            SCOPED_TRACE(round);
            const Ran upgraded = upgrade(earlier.name());
            ASSERT_EQ(upgraded.code, 0) << upgraded.err.toStdString();
            const QStringList after = structure(earlier.db());
            EXPECT_EQ(missing(made, after), QStringList());
            EXPECT_EQ(missing(after, made), QStringList());
            EXPECT_EQ(databaseRights(earlier.db(), earlier.name()),
                      databaseRights(earlier.db(), qEnvironmentVariable("KAVRO_TEMPLATE", "kavro_template")));
            EXPECT_EQ(rowsOf(earlier.db(), tables), rows);
            EXPECT_EQ(sheet(earlier.db()), sheetFresh);
        }
    }
}
