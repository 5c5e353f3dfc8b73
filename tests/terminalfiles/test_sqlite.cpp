// The SQLite wrapper, checked against QtSql's SQLite driver as an independent way into the same
// files: the values it reads and binds are the driver's, and its failures are told apart by
// SQLite's result code.
#include "terminalfiles/Sqlite.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTime>
#include <functional>
#include <sys/stat.h>
#include <gtest/gtest.h>

using terminalfiles::Sqlite;
using terminalfiles::SqliteError;
using terminalfiles::SqliteStatement;
using terminalfiles::SqliteValue;

// Declared in Qt's namespace so GoogleTest finds these by argument lookup when printing QString
// values in failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(" | ").toStdString(); }
QT_END_NAMESPACE

namespace {

// A connection of QtSql's SQLite driver to `file` (made when missing), closed when it goes.
class Driver {
public:
    // Every Driver uses the same connection name, so only one may live at a time. The tests'
    // scopes close each Driver before the next is made.
    explicit Driver(const QString& file) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~Driver() {
        // database(name, false) fetches the connection without opening it, so it can be closed
        // before the name is removed.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlQuery query() const { return QSqlQuery(QSqlDatabase::database(name_, false)); }
    void exec(const QString& sql) const {
        QSqlQuery q = query();
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Each row's columns as "typeof:quote" texts.
    QStringList rows(const QString& sql) const {
        QStringList out;
        QSqlQuery q = query();
        EXPECT_TRUE(q.exec(sql));
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.record().count(); ++c) row << q.value(c).toString();
            out << row.join(u',');
        }
        return out;
    }

private:
    QString name_ = QStringLiteral("sqlite_test_driver");
};

TEST(Sqlite, ReadsEveryValueAsTheQtDriverGivesIt) {
    QTemporaryDir dir;
    const QString file = dir.filePath("valores.mdb");
    // The values cover NULL, the lowest 64-bit integer, small and huge floats, empty and non-ASCII
    // text, text that is not valid UTF-8, an embedded NUL, and filled and empty blobs.
    const char* values[] = {"NULL", "42", "-9223372036854775808", "2.5", "1e300", "''", "'texto'", "'ñandú €'",
                            "CAST(X'C341' AS TEXT)",   // no valid UTF-8
                            "CAST(X'80' AS TEXT)", "'a' || char(0) || 'b'", "X'00FF'", "X''"};
    Driver driver(file);
    driver.exec("CREATE TABLE v (n INTEGER PRIMARY KEY, x)");
    for (const char* v : values) driver.exec(QStringLiteral("INSERT INTO v (x) VALUES (%1)").arg(QLatin1String(v)));

    QSqlQuery q = driver.query();
    q.setForwardOnly(true);
    // Forward-only with low-precision doubles, so the driver hands back floats as double, the type
    // the wrapper's value is compared against.
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    ASSERT_TRUE(q.exec("SELECT x FROM v ORDER BY n"));
    Sqlite db;
    ASSERT_TRUE(db.open(file, Sqlite::ReadOnly, 0));
    SqliteStatement s(db, "SELECT x FROM v ORDER BY n");
    int row = 0;
    // Both results are walked in step. Each row's type, nullness and value must match the
    // driver's.
    while (s.next()) {
        ASSERT_TRUE(q.next());
        SCOPED_TRACE(values[row++]);
        const QVariant expected = q.value(0);
        const QVariant read = s.value(0);
        EXPECT_EQ(read.typeId(), expected.typeId());
        EXPECT_EQ(read.isNull(), expected.isNull());
        EXPECT_EQ(read, expected);
        EXPECT_EQ(s.isNull(0), expected.isNull());
    }
    EXPECT_TRUE(s.ok());
    // When the wrapper has no more rows, the driver must have none either, and every inserted
    // value must have been read.
    EXPECT_FALSE(q.next());
    EXPECT_EQ(row, int(std::size(values)));

    // The raw value: SQLite's own type and bytes.
    SqliteStatement raw(db, "SELECT 7, 0.5, 'añ', X'0001', NULL");
    ASSERT_TRUE(raw.next());
    EXPECT_EQ(raw.at(0).type, SqliteValue::Type::Integer);
    EXPECT_EQ(raw.at(0).integer, 7);
    EXPECT_EQ(raw.at(1).type, SqliteValue::Type::Float);
    EXPECT_EQ(raw.at(1).real, 0.5);
    EXPECT_EQ(raw.at(2).type, SqliteValue::Type::Text);
    // 'añ' is stored as its UTF-8 bytes, where ñ takes two.
    EXPECT_EQ(raw.at(2).bytes, QByteArrayView("a\xc3\xb1"));
    EXPECT_EQ(raw.at(3).type, SqliteValue::Type::Blob);
    EXPECT_EQ(raw.at(3).bytes, QByteArrayView("\0\1", 2));
    EXPECT_EQ(raw.at(4).type, SqliteValue::Type::Null);
    EXPECT_EQ(raw.text(2), QStringLiteral("añ"));
    EXPECT_EQ(raw.integer(0), 7);
}

TEST(Sqlite, BindsEveryValueAsTheQtDriverBindsIt) {
    QTemporaryDir dir;
    const QString file = dir.filePath("valores.mdb");
    // The values include typed null QVariants, an empty string, booleans, an integer above 32
    // bits, an unsigned value beyond int's range, byte arrays, and valid and null dates and times.
    const QVariantList values = {
        QVariant(), QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<int>()), QString(""),
        QString("12.5000"), QString("ñandú"), true, false, 7, qint64(1) << 40, uint(4000000000u),
        QVariant::fromValue(quint64(5)), 2.5, QByteArray("\0\1", 2), QByteArray(), QDate(2026, 2, 1), QDate(),
        QDateTime(QDate(2026, 2, 1), QTime(10, 0, 5, 123)), QDateTime(), QTime(10, 0, 5), QTime()};
    {
        // The driver's connection is closed at the end of this block, before the wrapper opens the
        // file.
        Driver driver(file);
        driver.exec("CREATE TABLE driver (n INTEGER PRIMARY KEY, v)");
        driver.exec("CREATE TABLE wrapper (n INTEGER PRIMARY KEY, v)");
        QSqlQuery q = driver.query();
        ASSERT_TRUE(q.prepare("INSERT INTO driver (v) VALUES (?)"));
        for (const QVariant& v : values) {
            q.addBindValue(v);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    }
    {
        Sqlite db;
        ASSERT_TRUE(db.open(file, Sqlite::ReadWrite, 0));
        SqliteStatement insert(db, "INSERT INTO wrapper (v) VALUES (?)");
        for (const QVariant& v : values) {
            insert.bind(1, v);
            ASSERT_TRUE(insert.run()) << db.error().message.toStdString();
        }
    }
    Driver driver(file);
    // typeof and quote together show both the storage class and the exact stored literal. For
    // example, "12.5000" stored as text differs from 12.5 stored as real.
    const QString stored = QStringLiteral("SELECT typeof(v) || ':' || quote(v) FROM %1 ORDER BY n");
    const QStringList expected = driver.rows(stored.arg("driver"));
    EXPECT_EQ(expected.size(), values.size());
    // The wrapper's rows must equal the driver's row for row.
    EXPECT_EQ(driver.rows(stored.arg("wrapper")), expected);
}

// Each failure as the program meets it, and its kind, told by SQLite's result code.
TEST(Sqlite, FailuresAreToldApartByTheirResultCode) {
    QTemporaryDir dir;
    const QString file = dir.filePath("t.mdb");
    {
        Driver driver(file);
        driver.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, nombre TEXT NOT NULL UNIQUE)");
        driver.exec("INSERT INTO t VALUES (1, 'uno')");
    }
    QFile text(dir.filePath("texto.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // 300 lines of 16 bytes make 4800 bytes, well past the header. The open succeeds, and the
    // first read rejects the file.
    text.write(QByteArray("Ventas del día\n").repeated(300));
    text.close();
    // One link points at the database file, and another points at a folder holding a copy of it.
    ASSERT_TRUE(QFile::link(file, dir.filePath("enlace.mdb")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("carpeta"));
    ASSERT_TRUE(QFile::link(dir.path() + "/carpeta", dir.filePath("carpeta_enlace")));
    ASSERT_TRUE(QFile::copy(file, dir.filePath("carpeta/t.mdb")));

    using K = SqliteError::Kind;
    struct Case {
        const char* what;
        std::function<SqliteError()> failure;
        K kind;
        const char* said;   // what the failure says, in Spanish ("" for none)
    };
    // The open's result is not checked here: the error it leaves is what the case looks at.
    const auto opening = [](const QString& path, int flags = Sqlite::ReadWrite) {
        Sqlite db;
        db.open(path, flags, 0);
        return db.error();
    };
    // The open must succeed, so the error comes from the statement.
    const auto running = [file](const QString& sql) {
        Sqlite db;
        EXPECT_TRUE(db.open(file, Sqlite::ReadWrite, 0));
        db.exec(sql);
        return db.error();
    };
    const Case cases[] = {
        {"an open file", [&] { return opening(file); }, K::None, ""},
        {"a folder that is not there", [&] { return opening(dir.filePath("nada/t.mdb")); }, K::CantOpen,
         "no se puede abrir el archivo"},
        {"a file that is not there", [&] { return opening(dir.filePath("nada.mdb")); }, K::CantOpen, "no se puede abrir el archivo"},
        {"the file is a symbolic link", [&] { return opening(dir.filePath("enlace.mdb")); }, K::Link,
         "la ruta del archivo pasa por un enlace simbólico"},
        {"a folder of its path is a symbolic link", [&] { return opening(dir.filePath("carpeta_enlace/t.mdb")); }, K::Link,
         "la ruta del archivo pasa por un enlace simbólico"},
        {"a symbolic link followed when asked",
         [&] { return opening(dir.filePath("enlace.mdb"), Sqlite::ReadOnly | Sqlite::FollowLinks); }, K::None, ""},
        {"a file swapped for another after its check",
         [&] {
             // The other file's identity is handed to the open. The file opened is not that one,
             // so the open's check fails with NotChecked, and its text is not compared.
             struct stat other {};
             ::stat(QFile::encodeName(dir.filePath("carpeta/t.mdb")).constData(), &other);
             Sqlite db;
             db.open(file, Sqlite::ReadOnly, 0, &other);
             return db.error();
         },
         K::NotChecked, nullptr},
        {"a text file", [&] {
             Sqlite db;
             EXPECT_TRUE(db.open(dir.filePath("texto.mdb"), Sqlite::ReadOnly, 0));
             db.exec("SELECT 1 FROM sqlite_master");
             return db.error();
         },
         K::NotDatabase, "el archivo no es una base de datos"},
        {"a lock held by another connection",
         [&] {
             // The holder keeps its exclusive lock until the lambda returns, so the reader's
             // SELECT meets a lock held by another connection.
             Sqlite holder;
             EXPECT_TRUE(holder.open(file, Sqlite::ReadWrite, 0));
             EXPECT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
             Sqlite db;
             EXPECT_TRUE(db.open(file, Sqlite::ReadOnly, 0));
             db.exec("SELECT COUNT(*) FROM t");
             return db.error();
         },
         K::Busy, "el archivo está en uso: otra conexión lo tiene bloqueado"},
        {"a write to a file opened read-only",
         [&] {
             Sqlite db;
             EXPECT_TRUE(db.open(file, Sqlite::ReadOnly, 0));
             db.exec("INSERT INTO t VALUES (5, 'cinco')");
             return db.error();
         },
         K::Other, "el archivo es de solo lectura"},
        {"a repeated primary key", [&] { return running("INSERT INTO t VALUES (1, 'otro')"); }, K::Duplicate,
         "ya hay un registro con la misma clave"},
        {"a repeated unique value", [&] { return running("INSERT INTO t VALUES (2, 'uno')"); }, K::Duplicate,
         "ya hay un registro con la misma clave"},
        {"a NULL where none is allowed", [&] { return running("INSERT INTO t VALUES (3, NULL)"); }, K::Other,
         "falta un valor obligatorio"},
        {"a table that is not there", [&] { return running("SELECT * FROM nada"); }, K::Other,
         "la instrucción no corresponde al archivo (le falta una tabla o una columna, o no es válida)"},
        {"a full database",
         [&] {
             Sqlite db;
             EXPECT_TRUE(db.open(file, Sqlite::ReadWrite, 0));
             // Capping the page count at its current value leaves no room for new pages. The two
             // rows of 4000 hex characters then cannot fit, and the insert fails with Full.
             const qint64 pages = db.integer("PRAGMA page_count").value_or(0);
             EXPECT_TRUE(db.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
             db.exec("INSERT INTO t (nombre) SELECT hex(randomblob(2000)) FROM (SELECT 1 UNION SELECT 2)");
             return db.error();
         },
         K::Full, "no queda espacio en el disco"},
    };
    // In each case, the error kind must match. ok() and an empty message must hold exactly when
    // the kind is None.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SqliteError e = c.failure();
        EXPECT_EQ(e.kind, c.kind) << e.code << " " << e.message.toStdString();
        EXPECT_EQ(e.ok(), c.kind == K::None);
        EXPECT_EQ(e.message.isEmpty(), c.kind == K::None);
        // A nullptr text skips the comparison of the message.
        if (c.said) {
            EXPECT_EQ(e.message, QString::fromUtf8(c.said));
        }
    }
}

}  // namespace
