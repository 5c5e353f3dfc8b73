// The terminal files as files: failure classes, the fetch from a share, the replace of a live file
// and the checked open of a fetched copy. Real SQLite files in temporary folders.
#include "platform/DbConnection.h"
#include "platform/TerminalDatabase.h"
#include "platform/TerminalFiles.h"
#include "support/TerminalFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <gtest/gtest.h>

using namespace platform;
using testsupport::TerminalFile;
using testsupport::fileBytes;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
namespace platform {
void PrintTo(FileFailure f, std::ostream* os) { *os << static_cast<int>(f); }
}  // namespace platform

namespace {

void writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(FileFailures, OperatingSystemErrorsFallIntoTheFourKinds) {
    struct Case {
        int error;
        FileFailure kind;
    };
    const Case cases[] = {
        {0, FileFailure::None},
        {ENOENT, FileFailure::PathNotFound},      {ENOTDIR, FileFailure::PathNotFound},
        {EHOSTUNREACH, FileFailure::PathNotFound}, {ENETUNREACH, FileFailure::PathNotFound},
        {ETIMEDOUT, FileFailure::PathNotFound},   {ESTALE, FileFailure::PathNotFound},
        {EHOSTDOWN, FileFailure::PathNotFound},   {ENODEV, FileFailure::PathNotFound},
        {EACCES, FileFailure::InUse},             {EPERM, FileFailure::InUse},
        {EBUSY, FileFailure::InUse},              {ETXTBSY, FileFailure::InUse},
        {EAGAIN, FileFailure::InUse},
        {ENAMETOOLONG, FileFailure::BadName},     {EINVAL, FileFailure::BadName},
        {EILSEQ, FileFailure::BadName},
        {EIO, FileFailure::AccessError},          {EROFS, FileFailure::AccessError},
        {ENOSPC, FileFailure::AccessError},       {EISDIR, FileFailure::AccessError},
        {EEXIST, FileFailure::AccessError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(classifyFileError(std::error_code(c.error, std::generic_category())), c.kind);
        EXPECT_EQ(classifyFileError(std::error_code(c.error, std::system_category())), c.kind);
    }
    EXPECT_EQ(fileFailureText(FileFailure::InUse), "Permiso denegado");
    EXPECT_EQ(fileFailureText(FileFailure::PathNotFound), "No se encontró la ruta de acceso");
    EXPECT_EQ(FileOutcome::failed(FileFailure::BadName).description, "Nombre o número de archivo incorrecto");
}

TEST(TerminalShares, PathsStayInsideTheirFolder) {
    EXPECT_EQ(shares::liveFile("/r", "CAJA01", "KAVRO/BD"), "/r/CAJA01/KAVRO/BD/Kavro_Terminal.mdb");
    EXPECT_EQ(shares::fetchedFile("/d/", "CAJA01"), "/d/CAJA01/Kavro_Terminal.mdb");
    EXPECT_EQ(shares::workingFile("/d"), "/d/Kavro_Terminal.mdb");
    EXPECT_EQ(shares::templateFile("/d"), "/d/Plantilla.mdb");
    for (const char* machine : {"", ".", "..", "a/b", "a\\b"}) EXPECT_EQ(shares::liveFile("/r", machine, "K"), "") << machine;
    EXPECT_EQ(shares::liveFile("/r", "CAJA01", "../OTRA"), "");
    EXPECT_EQ(shares::liveFile("", "CAJA01", "K"), "");
    EXPECT_EQ(shares::fetchedFile("/d", ".."), "");
}

class TerminalFilesTest : public ::testing::Test {
public:
    QString live(const QString& machine = QStringLiteral("CAJA01")) const {
        return dir.filePath(machine + QStringLiteral("/KAVRO/Kavro_Terminal.mdb"));
    }
    QString copy() const { return dir.filePath(QStringLiteral("datos/CAJA01/Kavro_Terminal.mdb")); }
    QTemporaryDir dir;
};

TEST_F(TerminalFilesTest, FetchTellsWhatItFoundInTheShare) {
    using S = FetchResult::Status;
    struct Case {
        const char* what;
        std::function<QString(TerminalFilesTest&)> arrange;   // the live path to fetch
        S status;
        FileFailure kind;
    };
    const Case cases[] = {
        {"machine or share unreachable", [](TerminalFilesTest& t) { return t.live(); }, S::Failed, FileFailure::PathNotFound},
        {"terminal folder missing in the share",
         [](TerminalFilesTest& t) { QDir().mkpath(t.dir.filePath("CAJA01")); return t.live(); }, S::Failed,
         FileFailure::PathNotFound},
        {"share without a database",
         [](TerminalFilesTest& t) { QDir().mkpath(QFileInfo(t.live()).path()); return t.live(); }, S::NoFile,
         FileFailure::None},
        {"a folder where the file belongs",
         [](TerminalFilesTest& t) { QDir().mkpath(t.live()); return t.live(); }, S::Failed, FileFailure::AccessError},
        {"a name longer than the system takes",
         [](TerminalFilesTest& t) { return t.live(QString(300, u'A')); }, S::Failed, FileFailure::BadName},
        {"an unfinished write beside it",
         [](TerminalFilesTest& t) {
             TerminalFile(t.live()).comanda(1, "01022026");
             writeText(t.live() + "-journal", QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, '\0'));
             return t.live();
         },
         S::Failed, FileFailure::InUse},
        {"a database", [](TerminalFilesTest& t) { TerminalFile(t.live()).comanda(1, "01022026"); return t.live(); },
         S::Fetched, FileFailure::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        // A copy of an earlier day and its side files are there: they never survive a fetch.
        writeText(copy(), "earlier day");
        writeText(copy() + "-wal", "earlier wal");
        const QString path = c.arrange(*this);
        const FetchResult r = fetchFile(path, copy());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.outcome.failure, c.kind);
        EXPECT_EQ(r.outcome.description, fileFailureText(c.kind));
        EXPECT_FALSE(QFile::exists(copy() + "-wal"));
        EXPECT_EQ(QFile::exists(copy()), c.status == S::Fetched);
        if (c.status == S::Fetched) {
            EXPECT_EQ(fileBytes(copy()), fileBytes(path));
            EXPECT_EQ(r.stamp, stampOf(path));
        }
    }
}

// A terminal that still writes its database holds SQLite's write lock on it: the file is in use.
TEST_F(TerminalFilesTest, AFileAnotherProgramWritesIsInUseUntilItLetsGo) {
    TerminalFile(live()).comanda(1, "01022026");
    QProcess writer;
    writer.start(QStringLiteral("sqlite3"), {live()});
    ASSERT_TRUE(writer.waitForStarted());
    writer.write("BEGIN EXCLUSIVE;\n");
    ASSERT_TRUE(writer.waitForBytesWritten());
    QElapsedTimer clock;
    clock.start();
    while (!fileInUse(live()) && clock.elapsed() < 5000) QThread::msleep(20);
    EXPECT_TRUE(fileInUse(live()));
    EXPECT_EQ(fetchFile(live(), copy()).outcome.failure, FileFailure::InUse);

    writer.write("COMMIT;\n.quit\n");
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished());
    EXPECT_FALSE(fileInUse(live()));
    EXPECT_EQ(fetchFile(live(), copy()).status, FetchResult::Status::Fetched);
}

// Rows a terminal left in its "-wal" side file come with the fetch and are read from the copy.
TEST_F(TerminalFilesTest, TheWalSideFileComesWithTheFetchAndIsReadFromTheCopy) {
    TerminalFile(live()).comanda(1, "01022026").inWal({"INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (2, '01022026')"});
    ASSERT_TRUE(QFile::exists(live() + "-wal"));
    const FetchResult r = fetchFile(live(), copy());
    ASSERT_EQ(r.status, FetchResult::Status::Fetched);
    EXPECT_TRUE(r.stamp.walExists);
    EXPECT_EQ(fileBytes(copy() + "-wal"), fileBytes(live() + "-wal"));

    DbConnection db(QStringLiteral("checked"));
    ASSERT_EQ(openCheckedCopy(db, copy(), {{"Comanda", {"ID_Comanda", "fecha_trabajo"}}}), "");
    QSqlQuery q = db.select(QStringLiteral("SELECT COUNT(*) FROM Comanda"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    // Read-only: the program never writes what it reads.
    EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM Comanda")), DbException);
    db.close();
    EXPECT_FALSE(QFile::exists(copy() + "-wal"));
    // The live file and its side file are as the terminal left them.
    EXPECT_EQ(stampOf(live()), r.stamp);
}

TEST_F(TerminalFilesTest, TheCheckedOpenRefusesWhatIsNoTerminalDatabase) {
    const QList<RequiredTable> required = {{"Comanda", {"ID_Comanda", "Fecha_Trabajo"}}, {"Pago", {"ID_Pago"}}};
    const QByteArray whole = [] {
        QTemporaryDir d;
        TerminalFile f(d.filePath("t.mdb"));
        for (int i = 1; i <= 200; ++i) f.comanda(i, "01022026");
        return fileBytes(f.path());
    }();
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* problem;   // the start of the reason; "" = opened
    };
    const Case cases[] = {
        {"a terminal database", whole, ""},
        {"a text file", QByteArray("Ventas del día\n").repeated(300), "no es una base de datos legible"},
        {"a truncated database", whole.left(whole.size() / 2), "no es una base de datos legible"},
        {"an empty file", QByteArray(), "falta la tabla Comanda"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(copy(), c.bytes);
        DbConnection db(QStringLiteral("checked"));
        const QString problem = openCheckedCopy(db, copy(), required);
        EXPECT_EQ(problem.left(QString::fromUtf8(c.problem).size()), QString::fromUtf8(c.problem));
        EXPECT_EQ(db.isOpen(), problem.isEmpty());
    }
    TerminalFile(copy()).exec("ALTER TABLE Comanda DROP COLUMN Fecha_Trabajo");
    DbConnection db(QStringLiteral("checked"));
    EXPECT_EQ(openCheckedCopy(db, copy(), required), "falta la columna Comanda.Fecha_Trabajo");
    EXPECT_EQ(openCheckedCopy(db, dir.filePath("ninguno.mdb"), required), "no hay archivo");
}

TEST_F(TerminalFilesTest, ReplaceSwapsTheWholeFileAndDropsTheOldSideFiles) {
    TerminalFile(live()).comanda(1, "01022026").inWal({"INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (2, '01022026')"});
    writeText(live() + "-shm", "old shared memory");
    const QString fresh = dir.filePath("datos/Kavro_Terminal.mdb");
    TerminalFile(fresh).parametro("TERMINAL", 7);

    ASSERT_TRUE(replaceFile(fresh, live()).ok());
    EXPECT_EQ(fileBytes(live()), fileBytes(fresh));
    for (const char* side : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(QFile::exists(live() + side)) << side;
    EXPECT_EQ(QDir(QFileInfo(live()).path()).entryList(QDir::Files), QStringList("Kavro_Terminal.mdb"));
    EXPECT_EQ(TerminalFile::read(live()).scalar("SELECT COUNT(*) FROM Comanda").toInt(), 0);
    EXPECT_EQ(TerminalFile::read(live()).scalar("SELECT Valor_Num FROM Parametros").toInt(), 7);

    // A target that cannot be reached: nothing is left behind, and the source is untouched.
    const FileOutcome o = replaceFile(fresh, live("CAJA02"));
    EXPECT_EQ(o.failure, FileFailure::PathNotFound);
    EXPECT_FALSE(QDir(dir.filePath("CAJA02")).exists());
    EXPECT_TRUE(QFile::exists(fresh));
}

}  // namespace
