// The terminal files: failure classes, the fetch from a share, the replace of a live file's
// content and the checked open of a fetched copy. Real SQLite files in temporary folders; the
// terminals that hold their files are sqlite3 processes of their own.
#include "terminalfiles/ContentDigest.h"
#include "terminalfiles/Sqlite.h"
#include "terminalfiles/TerminalDatabase.h"
#include "terminalfiles/TerminalFiles.h"
#include "support/TerminalFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace terminalfiles;
using testsupport::TerminalFile;
using testsupport::TerminalProcess;
using testsupport::fileBytes;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
namespace terminalfiles {
void PrintTo(FileFailure f, std::ostream* os) { *os << static_cast<int>(f); }
}  // namespace terminalfiles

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
    EXPECT_EQ(shares::liveFile("/r", "CAJA01", "KAVRO/BD").path(), "/r/CAJA01/KAVRO/BD/Kavro_Terminal.mdb");
    EXPECT_EQ(shares::liveFile("/r", "O'HIGGINS", "KAVRO").path(), "/r/O'HIGGINS/KAVRO/Kavro_Terminal.mdb");
    EXPECT_EQ(shares::fetchedFile("/d/", "CAJA01").path(), "/d/CAJA01/Kavro_Terminal.mdb");
    EXPECT_EQ(shares::workingFile("/d"), "/d/Kavro_Terminal.mdb");
    EXPECT_EQ(shares::templateFile("/d"), "/d/Plantilla.mdb");
    for (const char* machine : {"", ".", "..", "a/b", "a\\b"}) EXPECT_TRUE(shares::liveFile("/r", machine, "K").isEmpty()) << machine;
    EXPECT_TRUE(shares::liveFile("/r", "CAJA01", "../OTRA").isEmpty());
    EXPECT_TRUE(shares::liveFile("", "CAJA01", "K").isEmpty());
    EXPECT_TRUE(shares::fetchedFile("/d", "..").isEmpty());
}

class TerminalFilesTest : public ::testing::Test {
public:
    QString live(const QString& machine = QStringLiteral("CAJA01")) const {
        return dir.filePath(machine + QStringLiteral("/KAVRO/Kavro_Terminal.mdb"));
    }
    QString copy() const { return dir.filePath(QStringLiteral("datos/CAJA01/Kavro_Terminal.mdb")); }
    QString fresh() const { return dir.filePath(QStringLiteral("datos/Kavro_Terminal.mdb")); }
    // The same files as the program names them.
    FileLocation at(const QString& machine = QStringLiteral("CAJA01")) const {
        return {dir.filePath(machine), QStringLiteral("KAVRO"), shares::kFileName};
    }
    FileLocation copyAt() const { return {dir.filePath(QStringLiteral("datos")), QStringLiteral("CAJA01"), shares::kFileName}; }
    void clean() {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
    // A terminal's day, and the new database a run gives it.
    void arrange(bool wal = false) {
        clean();
        TerminalFile(live()).comanda(1, "01022026").vendido(1000001, 1, 1, 10, "30");
        if (wal) TerminalFile::read(live()).inWal({"INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (2, '01022026')"});
        TerminalFile(fresh()).parametro("TERMINAL", 7).parametro("FOLIOPRODUCTOSX", 1000002).exec("PRAGMA user_version = 3");
    }
    static QString journalMode(const QString& file) { return TerminalFile::read(file).scalar("PRAGMA journal_mode").toString(); }
    QTemporaryDir dir;
};

TEST_F(TerminalFilesTest, FetchTellsWhatItFoundInTheShare) {
    using S = FetchResult::Status;
    struct Case {
        const char* what;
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
        {"a text file", [](TerminalFilesTest& t) { writeText(t.live(), QByteArray("Ventas\n").repeated(300)); return t.at(); },
         S::Unreadable, FileFailure::AccessError},
        {"a database", [](TerminalFilesTest& t) { TerminalFile(t.live()).comanda(1, "01022026"); return t.at(); },
         S::Fetched, FileFailure::None},
        {"a database whose rows wait in its -wal",
         [](TerminalFilesTest& t) {
             TerminalFile(t.live()).comanda(1, "01022026").inWal({"INSERT INTO Comanda (ID_Comanda) VALUES (2)"});
             return t.at();
         },
         S::Fetched, FileFailure::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        // A copy of an earlier day and its side files are there: they never survive a fetch.
        writeText(copy(), "earlier day");
        writeText(copy() + "-wal", "earlier wal");
        const FileLocation live = c.arrange(*this);
        const QString path = live.path();
        const QString liveOrders = c.status == S::Fetched ? TerminalFile::read(path).rows("SELECT ID_Comanda FROM Comanda").join(u',') : QString();
        const FetchResult r = fetchFile(live, copyAt());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.outcome.failure, c.kind);
        if (c.status != S::Unreadable) {
            EXPECT_EQ(r.outcome.description, fileFailureText(c.kind));
        }
        EXPECT_FALSE(QFile::exists(copy() + "-wal"));
        EXPECT_EQ(QFile::exists(copy()), c.status == S::Fetched);
        if (c.status != S::Fetched) continue;
        // The copy holds the live file's content, as its digest says, in a file of its own.
        EXPECT_EQ(TerminalFile::read(copy()).rows("SELECT ID_Comanda FROM Comanda").join(u','), liveOrders);
        EXPECT_EQ(r.content, contentDigest(copy()));
        EXPECT_EQ(r.content, contentDigest(path));
        EXPECT_EQ(journalMode(copy()), "delete");
        // The program's own copy is for the program's user alone.
        EXPECT_EQ(QFileInfo(copy()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    }
}

// The content's digest: the same for the same rows whatever the file's journal mode, page layout or
// the rows' order; another for any value, row, table or user version that differs.
TEST_F(TerminalFilesTest, TheContentDigestSeesRowsNotBytes) {
    const QString a = dir.filePath("a.mdb"), b = dir.filePath("b.mdb");
    TerminalFile(a).comanda(1, "01022026").comanda(2, "01022026");
    TerminalFile(b).comanda(2, "01022026").comanda(1, "01022026").exec("PRAGMA journal_mode = WAL").exec("VACUUM");
    EXPECT_FALSE(contentDigest(a).isEmpty());
    EXPECT_EQ(contentDigest(a), contentDigest(b));
    const QStringList changes = {"UPDATE Comanda SET Num_Mesa = 77 WHERE ID_Comanda = 2", "DELETE FROM Comanda WHERE ID_Comanda = 1",
                                 "UPDATE Comanda SET Fecha_Trabajo = '01022026 ' WHERE ID_Comanda = 1",
                                 "CREATE TABLE Nueva (x)", "PRAGMA user_version = 1"};
    for (const QString& change : changes) {
        SCOPED_TRACE(change.toStdString());
        QFile::remove(b);
        QFile::copy(a, b);
        TerminalFile::read(b).exec(change);
        EXPECT_NE(contentDigest(a), contentDigest(b));
    }
    EXPECT_TRUE(contentDigest(dir.filePath("ninguno.mdb")).isEmpty());
}

// A terminal killed in the middle of a write leaves a hot journal: the fetch lets SQLite roll it
// back, as the terminal would, and fetches the database as it was before that write.
TEST_F(TerminalFilesTest, AWriteInterruptedByAKillIsRolledBackBeforeTheFetch) {
    TerminalFile(live()).comanda(1, "01022026");
    const QByteArray before = contentDigest(live());
    {
        TerminalProcess writer(live());
        writer.say("PRAGMA cache_size = 1; BEGIN; WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE "
                   "i < 3000) INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) SELECT i, '01022026' FROM n;");
        writer.kill();
    }
    ASSERT_TRUE(QFile::exists(live() + "-journal"));
    const FetchResult r = fetchFile(at(), copyAt());
    ASSERT_EQ(r.status, FetchResult::Status::Fetched) << r.outcome.description.toStdString();
    EXPECT_EQ(r.content, before);
    EXPECT_EQ(TerminalFile::read(copy()).scalar("SELECT COUNT(*) FROM Comanda").toInt(), 1);
    EXPECT_EQ(TerminalFile::read(live()).scalar("PRAGMA integrity_check").toString(), "ok");
}

// A terminal that writes its database holds SQLite's write lock on it: a fetch, which reads what is
// committed, goes on; a replace waits for the lock and, still held, says the file is in use.
TEST_F(TerminalFilesTest, AFileAnotherProgramWritesIsReadAsCommittedAndNotReplacedUntilItLetsGo) {
    arrange();
    TerminalProcess writer(live());
    writer.say("BEGIN IMMEDIATE; INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (5, '01022026');");
    const FetchResult r = fetchFile(at(), copyAt(), 50);
    ASSERT_EQ(r.status, FetchResult::Status::Fetched) << r.outcome.description.toStdString();
    EXPECT_EQ(TerminalFile::read(copy()).scalar("SELECT COUNT(*) FROM Comanda").toInt(), 1);
    writer.say("PRAGMA cache_size = 1; WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
               "INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) SELECT i, '01022026' FROM n;");
    QElapsedTimer clock;
    clock.start();
    const ReplaceResult busy = replaceLiveFile(fresh(), at(), {r.content, {}, {}}, {}, 200);
    EXPECT_EQ(busy.outcome.failure, FileFailure::InUse);
    EXPECT_GE(clock.elapsed(), 150);
    writer.say("ROLLBACK;");
    EXPECT_EQ(replaceLiveFile(fresh(), at(), {r.content, {}, {}}).status, ReplaceResult::Status::Replaced);
}

// The replace of a live file's content: the new content in the same file (its inode, mode and
// journal mode kept), and a live file whose content is not the fetched one, or out of reach, left
// as it is.
TEST_F(TerminalFilesTest, ReplaceWritesTheNewContentIntoTheSameFile) {
    enum class Expect { Replaced, Changed, AlreadyNew, Unreachable, Gone };
    const QList<std::tuple<const char*, bool, Expect>> cases = {
        {"a database", false, Expect::Replaced},
        {"a database in WAL mode with rows in its -wal", true, Expect::Replaced},
        {"a database of an earlier schema (a table less, an index more)", false, Expect::Replaced},
        {"written since it was fetched", false, Expect::Changed},
        {"written since it was fetched, in WAL mode", true, Expect::Changed},
        {"already the new content", false, Expect::AlreadyNew},
        {"a share out of reach", false, Expect::Unreachable},
        {"no longer there", false, Expect::Gone},
    };
    for (const auto& [what, wal, expect] : cases) {
        SCOPED_TRACE(what);
        arrange(wal);
        QFile::setPermissions(live(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        if (QString::fromLatin1(what).contains("earlier schema"))
            TerminalFile::read(live()).exec("DROP TABLE Mensajes").exec("CREATE INDEX ix_vieja ON Comanda (Num_Mesa)");
        const FetchResult fetched = fetchFile(at(), copyAt());
        ASSERT_EQ(fetched.status, FetchResult::Status::Fetched);
        struct stat before {};
        ::stat(live().toLocal8Bit().constData(), &before);
        LiveFileState state{fetched.content, {}, {}};
        if (expect == Expect::Changed) TerminalFile::read(live()).comanda(3, "01022026");
        if (expect == Expect::AlreadyNew) state.fresh = {QByteArray("otro"), fetched.content};
        if (expect == Expect::Unreachable) QDir(dir.filePath("CAJA01")).removeRecursively();
        if (expect == Expect::Gone) QFile::remove(live());
        const QByteArray content = contentDigest(live());

        QList<ReplaceStep> steps;
        QByteArray recorded;
        ReplaceHooks hooks;
        hooks.reached = [&](ReplaceStep s) { steps << s; };
        hooks.recording = [&](const QByteArray& f) { recorded = f; };
        const ReplaceResult r = replaceLiveFile(fresh(), at(), state, hooks);

        switch (expect) {
            case Expect::Replaced: {
                ASSERT_EQ(r.status, ReplaceResult::Status::Replaced) << r.outcome.description.toStdString();
                EXPECT_EQ(contentDigest(live()), contentDigest(fresh()));
                EXPECT_EQ(recorded, contentDigest(fresh()));   // a resumed run knows the new content by it
                const TerminalFile f = TerminalFile::read(live());
                EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM Comanda").toInt(), 0);
                EXPECT_EQ(f.scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'TERMINAL'").toInt(), 7);
                EXPECT_EQ(f.scalar("PRAGMA user_version").toInt(), 3);
                EXPECT_EQ(f.scalar("PRAGMA integrity_check").toString(), "ok");
                EXPECT_EQ(f.rows("SELECT type || ' ' || name FROM sqlite_master ORDER BY 1"),
                          TerminalFile::read(fresh()).rows("SELECT type || ' ' || name FROM sqlite_master ORDER BY 1"));
                EXPECT_EQ(journalMode(live()), wal ? "wal" : "delete");
                struct stat after {};
                ::stat(live().toLocal8Bit().constData(), &after);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(steps, QList<ReplaceStep>({ReplaceStep::Locked, ReplaceStep::Written, ReplaceStep::Committed}));
                // Nothing but the live file and SQLite's own side files.
                for (const QString& n : QDir(QFileInfo(live()).path()).entryList(QDir::Files))
                    EXPECT_TRUE(QStringList({"Kavro_Terminal.mdb", "Kavro_Terminal.mdb-wal", "Kavro_Terminal.mdb-shm"})
                                    .contains(n))
                        << n.toStdString();
                break;
            }
            case Expect::Changed:
            case Expect::AlreadyNew:
            case Expect::Gone:
                EXPECT_EQ(r.status, expect == Expect::AlreadyNew ? ReplaceResult::Status::AlreadyNew
                                                                 : ReplaceResult::Status::Changed);
                EXPECT_EQ(contentDigest(live()), content);
                EXPECT_TRUE(steps.isEmpty());
                EXPECT_TRUE(recorded.isEmpty());
                EXPECT_EQ(QFile::exists(live()), expect != Expect::Gone);
                break;
            case Expect::Unreachable:
                EXPECT_EQ(r.outcome.failure, FileFailure::PathNotFound);
                EXPECT_FALSE(QDir(dir.filePath("CAJA01")).exists());
                break;
        }
    }
}

// A terminal that holds its database open from before the fetch and writes after the replace:
// its connection stays valid, its sale waits while the file is locked and lands in the new content;
// so does a sale through a new connection afterwards.
TEST_F(TerminalFilesTest, ATerminalThatKeepsItsConnectionSellsIntoTheNewContent) {
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "WAL" : "rollback journal");
        arrange(wal);
        TerminalProcess terminal(live());
        const FetchResult fetched = fetchFile(at(), copyAt());
        ASSERT_EQ(fetched.status, FetchResult::Status::Fetched);
        ReplaceHooks hooks;
        hooks.reached = [&](ReplaceStep s) {
            // The sale is sent while the file is locked: it waits for the commit.
            if (s == ReplaceStep::Locked)
                terminal.send("INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (601, '02022026');");
        };
        ASSERT_EQ(replaceLiveFile(fresh(), at(), {fetched.content, {}, {}}, hooks).status, ReplaceResult::Status::Replaced);
        EXPECT_EQ(terminal.say("SELECT COUNT(*) FROM Comanda;"), "1\n");
        terminal.say("INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (602, '02022026');");
        EXPECT_EQ(terminal.errors(), "");
        TerminalFile::read(live()).comanda(603, "02022026");
        const TerminalFile f = TerminalFile::read(live());
        EXPECT_EQ(f.rows("SELECT ID_Comanda FROM Comanda ORDER BY 1"), QStringList({"601", "602", "603"}));
        EXPECT_EQ(f.scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'TERMINAL'").toInt(), 7);
    }
}

// The replace killed at a write it makes to the live file or its journal (each of the first and
// last writes, and writes spread between): the live file is whole, the old content or the new one;
// a second replace serves it (again, or as already new) and never takes it for a file the terminal
// changed.
TEST_F(TerminalFilesTest, AKillAtAnyWriteOfTheReplaceLeavesAWholeFileThatTheNextReplaceServes) {
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "WAL" : "rollback journal");
        // The replace in a process of its own, killed at its nth write; "" when it finished.
        auto replaceKilledAt = [this](int n) {
            QProcess probe;
            probe.start(QStringLiteral(KAVRO_REPLACE_PROBE),
                        {at().top, at().inner, at().name, fresh(), QString::fromLatin1(fetchFile(at(), copyAt()).content),
                         QStringLiteral("-"), QString::number(n)});
            EXPECT_TRUE(probe.waitForFinished(20000));
            return probe.exitCode() == 9 ? QString() : QString::fromUtf8(probe.readAllStandardOutput());
        };
        arrange(wal);
        const QString whole = replaceKilledAt(1000000);
        ASSERT_TRUE(whole.startsWith(QLatin1String("0 "))) << whole.toStdString();   // Replaced, after this many writes:
        const int writes = 1000000 - whole.section(u' ', 1, 1).toInt();
        ASSERT_GT(writes, 4);
        QList<int> points;
        for (int n = 1; n <= writes; ++n)
            if (n <= 6 || n > writes - 8 || n % qMax(1, writes / 12) == 0) points << n;
        for (int n : points) {
            SCOPED_TRACE(n);
            arrange(wal);
            const QByteArray old = contentDigest(live()), fresh = contentDigest(this->fresh());
            ASSERT_EQ(replaceKilledAt(n), "");
            // Opened as a terminal opens it: an interrupted write is rolled back first.
            EXPECT_EQ(TerminalFile::read(live()).scalar("PRAGMA integrity_check").toString(), "ok");
            const QByteArray now = contentDigest(live());
            EXPECT_TRUE(now == old || now == fresh);
            const ReplaceResult again = replaceLiveFile(this->fresh(), at(), {old, {fresh}, {}});
            EXPECT_TRUE(again.status == ReplaceResult::Status::Replaced || again.status == ReplaceResult::Status::AlreadyNew)
                << int(again.status) << again.outcome.description.toStdString();
            EXPECT_EQ(contentDigest(live()), fresh);
            EXPECT_EQ(journalMode(live()), wal ? "wal" : "delete");
        }
    }
}

// Links in a share: a hard link as the live file (a second name of a file that may lie outside),
// a symbolic link at it or at a side file, are refused, named, and nothing outside is read or
// written.
TEST_F(TerminalFilesTest, LinksAtTheFileOrItsSideFilesAreRefusedAndNamed) {
    QTemporaryDir outside;
    struct Case {
        const char* what;
        const char* named;   // the file the refusal names
        std::function<void(TerminalFilesTest&, const QString& outsideFile)> link;
    };
    const Case cases[] = {
        {"a hard link as the live file", "Kavro_Terminal.mdb",
         [](TerminalFilesTest& t, const QString& o) {
             QFile::remove(t.live());
             ASSERT_EQ(::link(o.toLocal8Bit().constData(), t.live().toLocal8Bit().constData()), 0);
         }},
        {"a symbolic link as the live file", "Kavro_Terminal.mdb",
         [](TerminalFilesTest& t, const QString& o) {
             QFile::remove(t.live());
             ASSERT_TRUE(QFile::link(o, t.live()));
         }},
        {"a symbolic link as its -journal", "Kavro_Terminal.mdb-journal",
         [](TerminalFilesTest& t, const QString& o) { ASSERT_TRUE(QFile::link(o + "-journal", t.live() + "-journal")); }},
        {"a symbolic link as its -wal", "Kavro_Terminal.mdb-wal",
         [](TerminalFilesTest& t, const QString& o) { ASSERT_TRUE(QFile::link(o + "-wal", t.live() + "-wal")); }},
        {"a hard link as its -shm", "Kavro_Terminal.mdb-shm",
         [](TerminalFilesTest& t, const QString& o) {
             ASSERT_EQ(::link((o + "-shm").toLocal8Bit().constData(), (t.live() + "-shm").toLocal8Bit().constData()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        const QString o = outside.filePath("Kavro_Terminal.mdb");
        for (const char* side : {"-journal", "-wal", "-shm"}) QFile::remove(o + side);
        QFile::remove(o);
        TerminalFile(o).comanda(900, "01022026");
        for (const char* side : {"-journal", "-wal", "-shm"}) writeText(o + side, "fuera");
        QStringList outsideBefore;
        for (const QString& f : QDir(outside.path()).entryList(QDir::Files, QDir::Name))
            outsideBefore << f + u'=' + QString::fromLatin1(fileBytes(outside.filePath(f)).toHex());
        const FetchResult good = fetchFile(at(), copyAt());
        ASSERT_EQ(good.status, FetchResult::Status::Fetched);
        c.link(*this, o);

        const FetchResult f = fetchFile(at(), copyAt());
        const ReplaceResult r = replaceLiveFile(fresh(), at(), {good.content, {}, {}});
        for (const FileOutcome& outcome : {f.outcome, r.outcome}) {
            EXPECT_EQ(outcome.failure, FileFailure::AccessError);
            EXPECT_TRUE(outcome.link);
            EXPECT_TRUE(outcome.description.startsWith(QFileInfo(live()).path() + u'/' + QLatin1String(c.named) +
                                                       QStringLiteral(" es un enlace")))
                << outcome.description.toStdString();
        }
        EXPECT_EQ(f.status, FetchResult::Status::Failed);
        EXPECT_FALSE(QFile::exists(copy()));
        QStringList outsideAfter;
        for (const QString& file : QDir(outside.path()).entryList(QDir::Files, QDir::Name))
            outsideAfter << file + u'=' + QString::fromLatin1(fileBytes(outside.filePath(file)).toHex());
        EXPECT_EQ(outsideAfter, outsideBefore);
    }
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
        Sqlite db;
        const QString problem = openCheckedCopy(db, copy(), required);
        EXPECT_EQ(problem.left(QString::fromUtf8(c.problem).size()), QString::fromUtf8(c.problem));
        EXPECT_EQ(db.isOpen(), problem.isEmpty());
    }
    TerminalFile(copy()).exec("ALTER TABLE Comanda DROP COLUMN Fecha_Trabajo");
    Sqlite db;
    EXPECT_EQ(openCheckedCopy(db, copy(), required), "falta la columna Comanda.Fecha_Trabajo");
    EXPECT_EQ(openCheckedCopy(db, dir.filePath("ninguno.mdb"), required), "no hay archivo");
}

}  // namespace
