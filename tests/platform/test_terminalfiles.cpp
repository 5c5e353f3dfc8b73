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

// Gives googletest a printer for QString inside Qt's namespace, where argument-dependent lookup
// finds it, so a failed comparison shows the text in quotes instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
namespace platform {
// Prints a FileFailure as its underlying number, so a failed EXPECT_EQ on two kinds shows which
// kinds they were.
void PrintTo(FileFailure f, std::ostream* os) { *os << static_cast<int>(f); }
}  // namespace platform

namespace {

// Creates the parent folders first, so a path under a folder that does not exist yet can still be
// written. An ASSERT here only leaves this helper; the failure is recorded and the calling test
// goes on.
void writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // Truncate, so writing over a longer existing file leaves none of its old bytes behind.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Each error number maps to one of four kinds, and 0 maps to None.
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
    // Each number is tried as both a generic and a system error_code, and the two must classify
    // alike.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(classifyFileError(std::error_code(c.error, std::generic_category())), c.kind);
        EXPECT_EQ(classifyFileError(std::error_code(c.error, std::system_category())), c.kind);
    }
    // The texts are the descriptions shown to the user. FileOutcome::failed takes its description
    // from the kind's text.
    EXPECT_EQ(fileFailureText(FileFailure::InUse), "Permiso denegado");
    EXPECT_EQ(fileFailureText(FileFailure::PathNotFound), "No se encontró la ruta de acceso");
    EXPECT_EQ(FileOutcome::failed(FileFailure::BadName).description, "Nombre o número de archivo incorrecto");
}

// A path is built as root, machine, folder, file. A trailing slash on the root is not doubled, and
// an apostrophe in a machine name is kept. Any part that is empty, or that would step outside its
// folder, gives an empty path.
TEST(TerminalShares, PathsStayInsideTheirFolder) {
    EXPECT_EQ(shares::liveFile("/r", "CAJA01", "KAVRO/BD").path(), "/r/CAJA01/KAVRO/BD/Kavro_Terminal.mdb");
    EXPECT_EQ(shares::liveFile("/r", "O'HIGGINS", "KAVRO").path(), "/r/O'HIGGINS/KAVRO/Kavro_Terminal.mdb");
    EXPECT_EQ(shares::fetchedFile("/d/", "CAJA01").path(), "/d/CAJA01/Kavro_Terminal.mdb");
    EXPECT_EQ(shares::workingFile("/d"), "/d/Kavro_Terminal.mdb");
    EXPECT_EQ(shares::templateFile("/d"), "/d/Plantilla.mdb");
    // Each of these machine names is empty, names the folder itself or its parent, or holds a
    // separator, so each gives an empty path.
    for (const char* machine : {"", ".", "..", "a/b", "a\\b"}) EXPECT_TRUE(shares::liveFile("/r", machine, "K").isEmpty()) << machine;
    EXPECT_TRUE(shares::liveFile("/r", "CAJA01", "../OTRA").isEmpty());
    EXPECT_TRUE(shares::liveFile("", "CAJA01", "K").isEmpty());
    EXPECT_TRUE(shares::fetchedFile("/d", "..").isEmpty());
}

// live() and copy() are plain paths into the temporary folder. at() and copyAt() name the same two
// files as the program names them. The folder and everything in it go away with the fixture.
class TerminalFilesTest : public ::testing::Test {
public:
    QString live(const QString& machine = QStringLiteral("CAJA01")) const {
        return dir.filePath(machine + QStringLiteral("/KAVRO/Kavro_Terminal.mdb"));
    }
    QString copy() const { return dir.filePath(QStringLiteral("datos/CAJA01/Kavro_Terminal.mdb")); }
    // The same files as the program names them.
    FileLocation at(const QString& machine = QStringLiteral("CAJA01")) const {
        // The root is the machine's folder and the folder is KAVRO, so path() equals
        // live(machine), as the path rules above show.
        return {dir.filePath(machine), QStringLiteral("KAVRO"), shares::kFileName};
    }
    // The fetched copy's root is "datos" and the machine is the folder, so path() equals copy().
    FileLocation copyAt() const { return {dir.filePath(QStringLiteral("datos")), QStringLiteral("CAJA01"), shares::kFileName}; }
    QTemporaryDir dir;
};

// Each case arranges the share in its own way, then checks the status, the failure kind, its text
// and what is left where the copy goes.
TEST_F(TerminalFilesTest, FetchTellsWhatItFoundInTheShare) {
    using S = FetchResult::Status;
    struct Case {
        const char* what;
        // Builds the share's state on disk and returns where the live file should be.
        std::function<FileLocation(TerminalFilesTest&)> arrange;   // the live file to fetch
        S status;
        FileFailure kind;
    };
    const Case cases[] = {
        {"machine or share unreachable", [](TerminalFilesTest& t) { return t.at(); }, S::Failed, FileFailure::PathNotFound},
        {"terminal folder missing in the share",
         [](TerminalFilesTest& t) { QDir().mkpath(t.dir.filePath("CAJA01")); return t.at(); }, S::Failed,
         FileFailure::PathNotFound},
        {"share without a database",
         [](TerminalFilesTest& t) { QDir().mkpath(QFileInfo(t.live()).path()); return t.at(); }, S::NoFile,
         FileFailure::None},
        {"a folder where the file belongs",
         [](TerminalFilesTest& t) { QDir().mkpath(t.live()); return t.at(); }, S::Failed, FileFailure::AccessError},
        {"a name longer than the system takes",
         [](TerminalFilesTest& t) { return t.at(QString(300, u'A')); }, S::Failed, FileFailure::BadName},
        {"an unfinished write beside it",
         [](TerminalFilesTest& t) {
             // Creates a real SQLite database holding one Comanda row.
             TerminalFile(t.live()).comanda(1, "01022026");
             // Puts a 512-byte "-journal" side file (8 bytes plus 504 zeros) next to the database.
             // The fetch must report InUse instead of copying a file that is halfway through a
             // write.
             writeText(t.live() + "-journal", QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, '\0'));
             return t.at();
         },
         S::Failed, FileFailure::InUse},
        {"a database", [](TerminalFilesTest& t) { TerminalFile(t.live()).comanda(1, "01022026"); return t.at(); },
         S::Fetched, FileFailure::None},
    };
    // Each case starts from an empty temporary folder, so nothing from an earlier case is left
    // over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        // A copy of an earlier day and its side files are there: they never survive a fetch.
        writeText(copy(), "earlier day");
        writeText(copy() + "-wal", "earlier wal");
        const FileLocation live = c.arrange(*this);
        const QString path = live.path();
        const FetchResult r = fetchFile(live, copyAt());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.outcome.failure, c.kind);
        // The description always matches the kind's text, None included.
        EXPECT_EQ(r.outcome.description, fileFailureText(c.kind));
        EXPECT_FALSE(QFile::exists(copy() + "-wal"));
        // The copy exists only after a fetch that succeeded. A failed fetch or a NoFile fetch also
        // removes the earlier day's copy.
        EXPECT_EQ(QFile::exists(copy()), c.status == S::Fetched);
        if (c.status == S::Fetched) {
            EXPECT_EQ(fileBytes(copy()), fileBytes(path));
            // The returned stamp is the live file's stamp, so a later replace can tell whether the
            // live file changed since it was fetched.
            EXPECT_EQ(r.stamp, stampOf(live));
            // The program's own copy is for the program's user alone.
            EXPECT_EQ(QFileInfo(copy()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
        }
    }
}

// A terminal that still writes its database holds SQLite's write lock on it: the file is in use.
TEST_F(TerminalFilesTest, AFileAnotherProgramWritesIsInUseUntilItLetsGo) {
    // The sqlite3 shell must be on the PATH. It stands in for a terminal that keeps writing.
    TerminalFile(live()).comanda(1, "01022026");
    QProcess writer;
    writer.start(QStringLiteral("sqlite3"), {live()});
    ASSERT_TRUE(writer.waitForStarted());
    writer.write("BEGIN EXCLUSIVE;\n");
    ASSERT_TRUE(writer.waitForBytesWritten());
    QElapsedTimer clock;
    clock.start();
    while (!fileInUse(at()) && clock.elapsed() < 5000) QThread::msleep(20);
    EXPECT_TRUE(fileInUse(at()));
    EXPECT_EQ(fetchFile(at(), copyAt()).outcome.failure, FileFailure::InUse);
    // Nor is it replaced while the terminal writes it.
    const QString fresh = dir.filePath("datos/Kavro_Terminal.mdb");
    TerminalFile(fresh).parametro("TERMINAL", 7);
    // The accepted stamp is the file's current stamp and there is no fresh stamp, so only the lock
    // can stop the replace.
    const ReplaceResult busy = replaceLiveFile(fresh, at(), {{stampOf(at())}, std::nullopt, QString()});
    EXPECT_EQ(busy.outcome.failure, FileFailure::InUse);
    // After the refusal, nothing is left next to the live file: no kept copy and no temporary
    // file.
    EXPECT_EQ(QDir(QFileInfo(live()).path()).entryList(QDir::Files), QStringList("Kavro_Terminal.mdb"));

    // COMMIT releases the lock. Closing the write channel gives the shell end of input, so it
    // exits.
    writer.write("COMMIT;\n.quit\n");
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished());
    EXPECT_FALSE(fileInUse(at()));
    EXPECT_EQ(fetchFile(at(), copyAt()).status, FetchResult::Status::Fetched);
}

// Rows a terminal left in its "-wal" side file come with the fetch and are read from the copy.
TEST_F(TerminalFilesTest, TheWalSideFileComesWithTheFetchAndIsReadFromTheCopy) {
    // inWal leaves the second row in the "-wal" side file, not yet in the main file.
    TerminalFile(live()).comanda(1, "01022026").inWal({"INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (2, '01022026')"});
    ASSERT_TRUE(QFile::exists(live() + "-wal"));
    const FetchResult r = fetchFile(at(), copyAt());
    ASSERT_EQ(r.status, FetchResult::Status::Fetched);
    EXPECT_TRUE(r.stamp.walExists);
    EXPECT_EQ(fileBytes(copy() + "-wal"), fileBytes(live() + "-wal"));

    DbConnection db(QStringLiteral("checked"));
    // The required column is written in a different case from the one it was created with, and the
    // open still returns no reason, so the column match ignores case.
    ASSERT_EQ(openCheckedCopy(db, copy(), {{"Comanda", {"ID_Comanda", "fecha_trabajo"}}}), "");
    QSqlQuery q = db.select(QStringLiteral("SELECT COUNT(*) FROM Comanda"));
    ASSERT_TRUE(q.next());
    // Two rows: one from the main file and one read from the copied "-wal".
    EXPECT_EQ(q.value(0).toInt(), 2);
    // Read-only: the program never writes what it reads.
    EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM Comanda")), DbException);
    db.close();
    // After close, no "-wal" file is left next to the copy.
    EXPECT_FALSE(QFile::exists(copy() + "-wal"));
    // The live file and its side file are as the terminal left them.
    EXPECT_EQ(stampOf(at()), r.stamp);
}

// Each case writes different bytes where the copy goes and checks the reason the checked open
// gives.
TEST_F(TerminalFilesTest, TheCheckedOpenRefusesWhatIsNoTerminalDatabase) {
    const QList<RequiredTable> required = {{"Comanda", {"ID_Comanda", "Fecha_Trabajo"}}, {"Pago", {"ID_Pago"}}};
    // A 200-row database built in its own folder, so cutting it in half cuts through real pages.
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
    // SQLite opens an empty file as an empty database, so that case gets a missing-table reason,
    // not an unreadable-file reason.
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
        // Only the start of the reason is compared. The connection must be open exactly when no
        // reason was given.
        EXPECT_EQ(problem.left(QString::fromUtf8(c.problem).size()), QString::fromUtf8(c.problem));
        EXPECT_EQ(db.isOpen(), problem.isEmpty());
    }
    // Drops a required column, so the reason names the table and the column together.
    TerminalFile(copy()).exec("ALTER TABLE Comanda DROP COLUMN Fecha_Trabajo");
    DbConnection db(QStringLiteral("checked"));
    EXPECT_EQ(openCheckedCopy(db, copy(), required), "falta la columna Comanda.Fecha_Trabajo");
    // A path where no file exists gets its own reason.
    EXPECT_EQ(openCheckedCopy(db, dir.filePath("ninguno.mdb"), required), "no hay archivo");
}

// The replace of a live file: the new file in place with the old file's mode, the old one kept
// beside it whole (its "-wal" folded into it), and a live file that is not as it was fetched, or
// out of reach, left as it is.
TEST_F(TerminalFilesTest, ReplaceKeepsTheOldFileWholeBesideTheNewOne) {
    // Two kinds expect a replace. Changed and AlreadyNew expect a refusal that leaves the file
    // alone. Unreachable expects PathNotFound.
    enum class Expect { Replaced, WalFolded, Changed, AlreadyNew, Unreachable };
    const QList<std::pair<const char*, Expect>> cases = {
        {"a database", Expect::Replaced},         {"rows left in its -wal", Expect::WalFolded},
        {"written since it was fetched", Expect::Changed}, {"already the new file", Expect::AlreadyNew},
        {"a share out of reach", Expect::Unreachable},
    };
    // Each case rebuilds a fresh file and a live file from an empty folder.
    for (const auto& [what, expect] : cases) {
        SCOPED_TRACE(what);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        const QString fresh = dir.filePath("datos/Kavro_Terminal.mdb");
        TerminalFile(fresh).parametro("TERMINAL", 7);
        TerminalFile(live()).comanda(1, "01022026");
        if (expect == Expect::WalFolded)
            TerminalFile::read(live()).inWal({"INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (2, '01022026')"});
        QFile::setPermissions(live(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        writeText(live() + "-shm", "old shared memory");
        // The fetched stamp is taken after the side files are in place and before any later
        // change.
        const FileStamp fetched = stampOf(at());
        // A write after the stamp makes the live file differ from the one that was accepted.
        if (expect == Expect::Changed) TerminalFile::read(live()).comanda(3, "01022026");
        // Removing the machine's folder puts the share out of reach.
        if (expect == Expect::Unreachable) QDir(dir.filePath("CAJA01")).removeRecursively();
        const QByteArray before = fileBytes(live());

        QStringList steps;
        FileStamp recordedNew, recordedOld;
        ReplaceHooks hooks;
        // reached collects the number of each step in order. recording receives the new file's
        // stamp, the kept old file's stamp and the kept name.
        hooks.reached = [&](ReplaceStep s) { steps << QString::number(int(s)); };
        hooks.recording = [&](const FileStamp& n, const FileStamp& o, const QString& kept) {
            recordedNew = n;
            recordedOld = o;
            EXPECT_EQ(kept, "Kavro_Terminal.mdb.anterior");
        };
        LiveFileState state;
        state.accepted = {fetched};
        // The fresh stamp equals the live file's stamp, so the live file already counts as the new
        // one.
        if (expect == Expect::AlreadyNew) state.fresh = fetched;
        const ReplaceResult r = replaceLiveFile(fresh, at(), state, hooks);

        const QString kept = live() + ".anterior";
        switch (expect) {
            case Expect::Replaced:
            case Expect::WalFolded: {
                ASSERT_EQ(r.status, ReplaceResult::Status::Replaced) << r.outcome.description.toStdString();
                EXPECT_EQ(fileBytes(live()), fileBytes(fresh));
                EXPECT_EQ(stampOf(at()), recordedNew);   // a resumed run knows the new file by it
                EXPECT_EQ(stampOf(at().sibling("Kavro_Terminal.mdb.anterior")), recordedOld);
                EXPECT_EQ(r.keptName, "Kavro_Terminal.mdb.anterior");
                EXPECT_FALSE(r.lateWrite);
                EXPECT_EQ(QFileInfo(live()).permissions(), QFileInfo(kept).permissions());
                EXPECT_EQ(QDir(QFileInfo(live()).path()).entryList(QDir::Files),
                          QStringList({"Kavro_Terminal.mdb", "Kavro_Terminal.mdb.anterior"}));
                // The kept file has two rows when there was a "-wal", with no "-wal" next to it,
                // so its rows were folded in.
                EXPECT_EQ(TerminalFile::read(kept).scalar("SELECT COUNT(*) FROM Comanda").toInt(),
                          expect == Expect::WalFolded ? 2 : 1);
                // The Folded step is reported only when there was a "-wal" to fold.
                EXPECT_EQ(steps.contains(QString::number(int(ReplaceStep::Folded))), expect == Expect::WalFolded);
                break;
            }
            case Expect::Changed:
            case Expect::AlreadyNew:
                EXPECT_EQ(r.status, expect == Expect::Changed ? ReplaceResult::Status::Changed
                                                              : ReplaceResult::Status::AlreadyNew);
                EXPECT_EQ(fileBytes(live()), before);
                // A refusal comes before any step is reached.
                EXPECT_TRUE(steps.isEmpty());
                EXPECT_EQ(QDir(QFileInfo(live()).path()).entryList(QDir::Files),
                          QStringList({"Kavro_Terminal.mdb", "Kavro_Terminal.mdb-shm"}));
                break;
            case Expect::Unreachable:
                EXPECT_EQ(r.outcome.failure, FileFailure::PathNotFound);
                EXPECT_FALSE(QDir(dir.filePath("CAJA01")).exists());
                break;
        }
        // In every case the fresh file is still there afterwards.
        EXPECT_TRUE(QFile::exists(fresh));
    }
}

// A terminal that held its file open, idle, while it was replaced: its next write is refused to it
// (SQLite sees that its file moved), never written where nobody reads. A terminal that writes into
// its old file all the same (a program that does not look) has the replace say so, and the old
// file keeps the sale under its second name.
TEST_F(TerminalFilesTest, ASaleWrittenIntoTheOldFileAfterTheReplaceIsKept) {
    // The shell stands in for a terminal. It opens the live file and waits up to 10 s for a lock.
    // Waiting for the count's output makes sure the file is open before the replace starts.
    TerminalFile(live()).comanda(1, "01022026");
    const QString fresh = dir.filePath("datos/Kavro_Terminal.mdb");
    TerminalFile(fresh).parametro("TERMINAL", 7);
    QProcess terminal;
    terminal.start(QStringLiteral("sqlite3"), {live()});
    ASSERT_TRUE(terminal.waitForStarted());
    terminal.write(".timeout 10000\nSELECT COUNT(*) FROM Comanda;\n");
    ASSERT_TRUE(terminal.waitForReadyRead(5000));
    terminal.readAll();

    ReplaceHooks hooks;
    // At Renamed the shell is sent its sale, which waits on the lock. At Released the shell must
    // have ended with a "readonly" refusal. Then a write straight into the kept file plays a
    // program that does not check, which the replace reports as a late write.
    hooks.reached = [&](ReplaceStep s) {
        // The old file is still locked: the sale waits, and is written as soon as it is let go.
        if (s == ReplaceStep::Renamed)
            terminal.write("INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (2, '01022026');\n.quit\n");
        if (s != ReplaceStep::Released) return;
        EXPECT_TRUE(terminal.waitForFinished(5000));
        EXPECT_TRUE(terminal.readAllStandardError().contains("readonly"));
        TerminalFile::read(live() + ".anterior").comanda(2, "01022026");
    };
    const ReplaceResult r = replaceLiveFile(fresh, at(), {{stampOf(at())}, std::nullopt, QString()}, hooks);
    ASSERT_EQ(r.status, ReplaceResult::Status::Replaced);
    EXPECT_TRUE(r.lateWrite);
    EXPECT_EQ(TerminalFile::read(live() + ".anterior").rows("SELECT ID_Comanda FROM Comanda ORDER BY 1"),
              QStringList({"1", "2"}));
    // The new file has no Comanda rows; it was created holding only a parametro row.
    EXPECT_EQ(TerminalFile::read(live()).scalar("SELECT COUNT(*) FROM Comanda").toInt(), 0);

    // A kept file is removed only while it is as it was when its rows were read.
    const FileLocation kept = at().sibling(r.keptName);
    bool changed = false;
    EXPECT_TRUE(removeKeptFile(kept, r.keptStamp, &changed).ok());
    EXPECT_TRUE(changed);
    EXPECT_EQ(keptFiles(at()), QStringList("Kavro_Terminal.mdb.anterior"));
    // With the stamp the kept file has now, it is removed and changed comes back false.
    EXPECT_TRUE(removeKeptFile(kept, stampOf(kept), &changed).ok());
    EXPECT_FALSE(changed);
    EXPECT_TRUE(keptFiles(at()).isEmpty());
}

}  // namespace
