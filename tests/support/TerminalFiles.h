#pragma once
// Terminal files for tests: the terminals' shares and the program's data folder in a temporary
// folder named by the program's settings, and terminal database files made from the template with
// the rows a test states in a few lines.
//
//   testsupport::TerminalShares shares;   // after the program's settings file is in place
//   testsupport::TerminalFile(shares.live("CAJA01"))
//       .comanda(1, "01022026").cuenta(1, 1, "250").vendido(125, 1, 1, 10, "250").pago(1, 1, 1, 1, "250");
//   EXPECT_EQ(testsupport::TerminalFile::read(shares.live("CAJA01")).scalar("SELECT COUNT(*) FROM Comanda"), 1);
#include "terminalfiles/TerminalFiles.h"
#include "support/Rows.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace testsupport {

// The template file the build makes from db/terminal/schema.sql.
QString terminalTemplate();
// The bytes of a file ("" when it cannot be read): to tell whether a file was left as it was.
QByteArray fileBytes(const QString& path);

// <tmp>/shares (setting Paths/TerminalsRoot) and <tmp>/data (setting Paths/DataFolder, holding
// Plantilla.mdb), written into the program's settings file (KAVRO_SETTINGS).
class TerminalShares {
public:
    explicit TerminalShares(const QString& folder = QStringLiteral("KAVRO"));

    QString root() const;
    QString data() const;
    QString folder() const { return folder_; }
    // <root>/<terminal>/<folder>/Kavro_Terminal.mdb
    QString live(const QString& terminal) const;
    // <data>/<terminal>/Kavro_Terminal.mdb and <data>/Kavro_Terminal.mdb
    QString fetched(const QString& terminal) const;
    QString working() const;
    // The same files as the program names them.
    terminalfiles::FileLocation liveAt(const QString& terminal) const;
    terminalfiles::FileLocation fetchedAt(const QString& terminal) const;
    // Makes the terminal's share and its terminal folder, without a file.
    void share(const QString& terminal) const;

private:
    QTemporaryDir dir_;
    QString folder_;
};

class TerminalFile {
public:
    // A copy of the template at `path` (its folders made; a file there is replaced).
    explicit TerminalFile(const QString& path);
    // An existing file, to read it or add rows.
    static TerminalFile read(const QString& path);

    QString path() const { return path_; }

    TerminalFile& exec(const QString& sql);
    // A row of a table, values bound (names in any letter case).
    TerminalFile& insert(const QString& table, const QList<Column>& values);
    TerminalFile& comanda(int id, const QString& fechaTrabajo, int idEmpleado = 1);
    TerminalFile& cuenta(int idComanda, int numCuenta, const QString& total);
    TerminalFile& vendido(qint64 id, int idComanda, int numCuenta, int idProducto, const QString& precio);
    TerminalFile& pago(int id, int idComanda, int numCuenta, int idTipoPago, const QString& monto);
    // Sets (or adds) a parameter row.
    TerminalFile& parametro(const QString& key, const QVariant& valorNum, const QVariant& valorCad = QVariant());
    // Runs the statements so that their rows stay in the file's "-wal" side file only, as a
    // terminal in WAL mode that stopped before a checkpoint leaves them.
    TerminalFile& inWal(const QStringList& statements);

    // The rows of a query as "a|b|c" lines; the first value of its first row.
    QStringList rows(const QString& sql) const;
    QVariant scalar(const QString& sql) const;

private:
    struct Existing {};
    TerminalFile(const QString& path, Existing) : path_(path) {}
    QString path_;
};

// A file (or folder) that cannot be written for as long as this lives: its write permissions taken
// away and, where the process may write anyway (run as root), also marked immutable, as a file (or
// folder) on a read-only share is to the program. ok() is false when that could not be done.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool ok() const { return ok_; }

private:
    QString path_;
    int permissions_ = 0;
    bool immutable_ = false;
    bool ok_ = false;
};

// A terminal program that holds its database open: a sqlite3 process of its own, with a busy
// timeout of ten seconds, that keeps its connection until it goes.
class TerminalProcess {
public:
    explicit TerminalProcess(const QString& file);
    ~TerminalProcess();
    TerminalProcess(const TerminalProcess&) = delete;
    TerminalProcess& operator=(const TerminalProcess&) = delete;

    // Runs the statements and waits until they are done; what they printed.
    QString say(const QString& statements);
    // Sends the statements without waiting (they may wait for a lock).
    void send(const QString& statements);
    // What it has said on its error output so far.
    QString errors();
    // Ends it at once, as a terminal switched off in the middle of a write.
    void kill();

private:
    QProcess process_;
    QString errors_;
};

}  // namespace testsupport
