/*
 * Wraps the SQLite C interface for the terminal files. Sqlite owns one connection and the last
 * error on it, and every failure passes through Sqlite::fail into a SqliteError that carries a
 * kind and a Spanish text. SqliteStatement prepares against a Sqlite, binds QVariants by 1-based
 * index and steps rows, reading each value either raw (SqliteValue) or as a QVariant. open can
 * also check that the file SQLite opened is the one stat'ed beforehand, by comparing new
 * descriptors or the path's device and inode. SqliteTransaction rolls back on destruction unless
 * commit succeeded.
 */
#include "terminalfiles/Sqlite.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <QUuid>
#include <algorithm>
#include <cstdlib>

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace terminalfiles {

// Casts between SqliteValue::Type and SQLite's column type codes hold only because the two sets of
// values are equal.
static_assert(int(SqliteValue::Type::Integer) == SQLITE_INTEGER && int(SqliteValue::Type::Float) == SQLITE_FLOAT &&
              int(SqliteValue::Type::Text) == SQLITE_TEXT && int(SqliteValue::Type::Blob) == SQLITE_BLOB &&
              int(SqliteValue::Type::Null) == SQLITE_NULL);

namespace {

// SQLite's memory statistics take one lock of the whole process around every allocation of every
// connection, so that connections reading files on threads of their own wait for each other; the
// program never reads those statistics. Set before SQLite starts (it refuses it later).
const int kNoMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

// A value the QtSql driver binds as NULL: a null variant, or a null text, bytes, date or time.
bool isNullValue(const QVariant& v) {
    if (v.isNull()) return true;
    switch (v.typeId()) {
        case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
        case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
        // A date-time or time that is not valid counts as null as well, not only one that was
        // never set.
        case QMetaType::QDateTime: return !static_cast<const QDateTime*>(v.constData())->isValid();
        case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
        case QMetaType::QTime: return !static_cast<const QTime*>(v.constData())->isValid();
        case QMetaType::QUuid: return static_cast<const QUuid*>(v.constData())->isNull();
        default: return false;
    }
}

// One value of the statement's current row, into `v` (only its type and what that type holds).
inline void readValue(sqlite3_stmt* stmt, int column, SqliteValue& v) {
    // Text and blob bytes point into SQLite's own buffer, which stays valid only until the
    // statement steps, resets or is finalized.
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            v.type = SqliteValue::Type::Integer;
            v.integer = sqlite3_column_int64(stmt, column);
            return;
        case SQLITE_FLOAT:
            v.type = SqliteValue::Type::Float;
            v.real = sqlite3_column_double(stmt, column);
            return;
        case SQLITE_TEXT: {
            v.type = SqliteValue::Type::Text;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            v.bytes = QByteArrayView(text, sqlite3_column_bytes(stmt, column));
            return;
        }
        case SQLITE_BLOB: {
            v.type = SqliteValue::Type::Blob;
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt, column));
            v.bytes = QByteArrayView(blob, sqlite3_column_bytes(stmt, column));
            return;
        }
        default: v.type = SqliteValue::Type::Null;
    }
}

int bindText(sqlite3_stmt* stmt, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy; without it SQLite would keep a pointer into
    // `utf8`, which is freed when the function returns.
    return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

}  // namespace

// The process's open file descriptors.
std::vector<int> openDescriptors() {
    // An empty list when /proc cannot be read; the list is sorted so that opened() can
    // binary-search it.
    std::vector<int> out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return out;
    const int own = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        // "." and ".." hold no digits, so strtol leaves `end` at the name's start and they are
        // skipped; the listing's own descriptor is left out as well.
        if (end != e->d_name && *end == '\0' && fd != own) out.push_back(int(fd));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

// Embedded quotes are doubled: a"b becomes "a""b".
QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// Extended codes that have a text of their own are tried first, then the primary code in the low
// byte, so SQLITE_IOERR_WRITE, for example, gets the IOERR text.
QString sqliteFailureText(int code) {
    switch (code) {
        case SQLITE_CANTOPEN_SYMLINK: return QStringLiteral("la ruta del archivo pasa por un enlace simbólico");
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_ROWID: return QStringLiteral("ya hay un registro con la misma clave");
        case SQLITE_CONSTRAINT_NOTNULL: return QStringLiteral("falta un valor obligatorio");
        case SQLITE_READONLY_DIRECTORY:
            return QStringLiteral("la carpeta del archivo es de solo lectura (no se puede escribir su diario)");
        default: break;
    }
    switch (code & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE: return QString();
        case SQLITE_ERROR:
            return QStringLiteral("la instrucción no corresponde al archivo (le falta una tabla o una columna, o no es "
                                  "válida)");
        case SQLITE_PERM: return QStringLiteral("no hay permiso para ese acceso al archivo");
        case SQLITE_ABORT: return QStringLiteral("la operación se canceló");
        case SQLITE_BUSY: return QStringLiteral("el archivo está en uso: otra conexión lo tiene bloqueado");
        case SQLITE_LOCKED: return QStringLiteral("una tabla del archivo está bloqueada");
        case SQLITE_NOMEM: return QStringLiteral("no hay memoria suficiente");
        case SQLITE_READONLY: return QStringLiteral("el archivo es de solo lectura");
        case SQLITE_INTERRUPT: return QStringLiteral("la operación se interrumpió");
        case SQLITE_IOERR: return QStringLiteral("falló la lectura o la escritura del archivo en el disco");
        case SQLITE_CORRUPT: return QStringLiteral("el archivo está dañado");
        case SQLITE_FULL: return QStringLiteral("no queda espacio en el disco");
        case SQLITE_CANTOPEN: return QStringLiteral("no se puede abrir el archivo");
        case SQLITE_PROTOCOL: return QStringLiteral("falló el bloqueo del archivo");
        case SQLITE_SCHEMA: return QStringLiteral("la estructura del archivo cambió mientras se usaba");
        case SQLITE_TOOBIG: return QStringLiteral("un valor es demasiado grande");
        case SQLITE_CONSTRAINT: return QStringLiteral("un registro no cumple una regla de su tabla");
        case SQLITE_MISMATCH: return QStringLiteral("un valor no es del tipo de su columna");
        case SQLITE_MISUSE: return QStringLiteral("el archivo no está abierto o no se usó como se debe");
        case SQLITE_NOLFS: return QStringLiteral("el archivo es demasiado grande para este sistema");
        case SQLITE_AUTH: return QStringLiteral("no se autorizó el acceso al archivo");
        case SQLITE_RANGE: return QStringLiteral("un valor de la instrucción está fuera de lugar");
        case SQLITE_NOTADB: return QStringLiteral("el archivo no es una base de datos");
        default: return QStringLiteral("falló el acceso al archivo (código %1)").arg(code);
    }
}

// The kind comes from the primary code; constraint failures other than a duplicate key stay Other,
// and the success codes give code 0 and an empty text.
SqliteError SqliteError::of(int code) {
    Kind kind = Kind::Other;
    switch (code & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE: kind = Kind::None; break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: kind = Kind::Busy; break;
        // Of all the open failures, only the extended symlink code is reported as Link.
        case SQLITE_CANTOPEN: kind = code == SQLITE_CANTOPEN_SYMLINK ? Kind::Link : Kind::CantOpen; break;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: kind = Kind::NotDatabase; break;
        case SQLITE_FULL: kind = Kind::Full; break;
        case SQLITE_IOERR: kind = Kind::IoError; break;
        case SQLITE_CONSTRAINT:
            if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_ROWID)
                kind = Kind::Duplicate;
            break;
        default: break;
    }
    return {kind, kind == Kind::None ? 0 : code, kind == Kind::None ? QString() : sqliteFailureText(code)};
}

// --- statements

SqliteStatement::SqliteStatement(Sqlite& db, const QString& sql) : db_(&db) {
    // Without a connection stmt_ stays null, so columns() gives 0 and bind does nothing.
    if (!db.db_) {
        db.fail(SQLITE_MISUSE);
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.db_, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK) {
        // fail prefers the connection's own extended code, so the error recorded here is usually
        // prepare's real one, not a bare SQLITE_ERROR.
        db.fail(SQLITE_ERROR);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

int SqliteStatement::columns() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

// The null test comes first, so that a null QString binds NULL rather than empty text.
void SqliteStatement::bind(int index, const QVariant& value) {
    if (!stmt_) return;
    int rc = SQLITE_OK;
    if (isNullValue(value)) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (value.typeId()) {
            case QMetaType::QByteArray: {
                const QByteArray* bytes = static_cast<const QByteArray*>(value.constData());
                rc = sqlite3_bind_blob(stmt_, index, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Int:
            case QMetaType::Bool: rc = sqlite3_bind_int(stmt_, index, value.toInt()); break;
            case QMetaType::Double: rc = sqlite3_bind_double(stmt_, index, value.toDouble()); break;
            case QMetaType::UInt:
            // UInt is bound as a 64-bit integer, so values above INT_MAX keep their sign; a Bool
            // binds 0 or 1.
            case QMetaType::LongLong: rc = sqlite3_bind_int64(stmt_, index, value.toLongLong()); break;
            // Date-times become ISO text with milliseconds, and times become text such as
            // 08:05:03.007.
            case QMetaType::QDateTime: rc = bindText(stmt_, index, value.toDateTime().toString(Qt::ISODateWithMs)); break;
            case QMetaType::QTime: rc = bindText(stmt_, index, value.toTime().toString(u"hh:mm:ss.zzz")); break;
            default: rc = bindText(stmt_, index, value.toString()); break;
        }
    }
    if (rc != SQLITE_OK) {
        db_->fail(rc);
        // failed_ stops the statement: next() then returns false at once.
        failed_ = true;
    }
}

// True for each row; the end of the rows returns false without recording an error, while any other
// code is recorded.
bool SqliteStatement::next() {
    if (!ok()) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        db_->fail(rc);
        failed_ = true;
    }
    return false;
}

// Steps to the end, discarding rows, then resets so the statement can run again. run does not set
// failed_.
bool SqliteStatement::run() {
    if (!ok()) return false;
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) db_->fail(rc);
    sqlite3_reset(stmt_);
    return rc == SQLITE_DONE;
}

SqliteValue SqliteStatement::at(int column) const {
    SqliteValue v;
    readValue(stmt_, column, v);
    return v;
}

void SqliteStatement::row(SqliteValue* values) const {
    const int n = columns();
    for (int c = 0; c < n; ++c) readValue(stmt_, c, values[c]);
}

QVariant SqliteStatement::value(int column) const { return value(column, at(column)); }

QVariant SqliteStatement::value(int column, const SqliteValue& v) const {
    switch (v.type) {
        case SqliteValue::Type::Integer: return QVariant(v.integer);
        case SqliteValue::Type::Float: return QVariant(v.real);
        case SqliteValue::Type::Blob: return QByteArray(v.bytes.data(), v.bytes.size());
        case SqliteValue::Type::Text:
            // Read as UTF-16, as the driver reads it (a text that is no valid UTF-8 reads the same).
            return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt_, column)),
                                      sqlite3_column_bytes16(stmt_, column) / qsizetype(sizeof(char16_t)));
        case SqliteValue::Type::Null: break;
    }
    // NULL becomes a null QVariant of type QString.
    return QVariant(QMetaType::fromType<QString>());
}

// --- connections

bool Sqlite::open(const QString& path, int flags, int waitMs, const struct stat* checked) {
    // Descriptors are listed before the open only when there is a checked file to compare against.
    close();
    error_ = {};
    const std::vector<int> before = checked ? openDescriptors() : std::vector<int>();
    // NOMUTEX leaves SQLite's locking off for this connection, so only one thread at a time may
    // use it.
    int mode = ((flags & ReadWrite) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    if (!(flags & FollowLinks)) mode |= SQLITE_OPEN_NOFOLLOW;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, mode, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        // The open can leave a handle even when it fails, so it is closed before db_ is cleared.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    // A negative wait is treated as no wait.
    sqlite3_busy_timeout(db_, qMax(0, waitMs));
    // Extended codes are needed for the specific kinds and texts, such as a symlink or a duplicate
    // key.
    sqlite3_extended_result_codes(db_, 1);
    if (checked && !opened(path, before, *checked)) {
        close();
        error_ = {SqliteError::Kind::NotChecked, SQLITE_CANTOPEN,
                  QStringLiteral("%1 cambió mientras se abría; no se usa").arg(path)};
        return false;
    }
    return true;
}

void Sqlite::close() {
    if (!db_) return;
    // An unfinished transaction is rolled back before the connection closes.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

QString Sqlite::fileName() const {
    const char* file = db_ ? sqlite3_db_filename(db_, "main") : nullptr;
    return file ? QFile::decodeName(file) : QString();
}

void Sqlite::fail(int code) {
    // The connection's extended code wins over the one given; `code` serves when there is no
    // connection or the connection records none.
    const int own = db_ ? sqlite3_extended_errcode(db_) : SQLITE_OK;
    error_ = SqliteError::of(own != SQLITE_OK ? own : code);
}

bool Sqlite::exec(const QString& sql, const QVariantList& values) { return each(sql, values, {}); }

// Binds values to positions 1, 2 and so on. A row callback that returns false ends the loop early
// with true; otherwise the result is whether the statement met no error.
bool Sqlite::each(const QString& sql, const QVariantList& values,
                  const std::function<bool(const SqliteStatement&)>& row) {
    SqliteStatement statement(*this, sql);
    for (int i = 0; i < values.size(); ++i) statement.bind(i + 1, values[i]);
    while (statement.next())
        if (row && !row(statement)) return true;
    return statement.ok();
}

// An empty list when no row comes back, nullopt when the statement fails.
std::optional<QStringList> Sqlite::texts(const QString& sql) {
    QStringList out;
    if (!each(sql, {}, [&out](const SqliteStatement& s) {
            out << s.text(0);
            return true;
        }))
        return std::nullopt;
    return out;
}

// Takes the first row's first column and stops there; it returns an empty optional both when the
// statement fails and when it yields no row.
std::optional<qint64> Sqlite::integer(const QString& sql, const QVariantList& values) {
    std::optional<qint64> value;
    if (!each(sql, values, [&value](const SqliteStatement& s) {
            value = s.integer(0);
            return false;
        }))
        return std::nullopt;
    return value;
}

void Sqlite::scanning() {
    // A positive cache_size counts pages, so a scan keeps only 64 pages in memory.
    if (db_) sqlite3_exec(db_, "PRAGMA cache_size = 64", nullptr, nullptr, nullptr);
}

bool Sqlite::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

bool Sqlite::copyFrom(Sqlite& source) {
    if (!db_ || !source.db_) {
        fail(SQLITE_MISUSE);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(db_, "main", source.db_, "main");
    if (!backup) {
        fail(SQLITE_ERROR);
        return false;
    }
    // A step of -1 copies every page of the source's main database into this connection's main in
    // one pass.
    const int stepped = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (stepped == SQLITE_DONE) return true;
    // The step's own code: the failure may be the source's (a lock, a file that is no database).
    error_ = SqliteError::of(stepped);
    return false;
}

// The file SQLite has just opened is the checked one: a descriptor that came with the open has
// its device and inode, or (when no new descriptor shows) the path still names it and SQLite
// sees no move.
bool Sqlite::opened(const QString& path, const std::vector<int>& before, const struct stat& checked) const {
    for (int fd : openDescriptors()) {
        if (std::binary_search(before.begin(), before.end(), fd)) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == checked.st_dev && st.st_ino == checked.st_ino)
            return true;
    }
    // moved starts at 1, so a file control that fails counts as moved and the check fails.
    int moved = 1;
    struct stat st {};
    // lstat does not follow a link, so a link left at the path never matches the checked inode.
    return sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && !moved &&
           ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == checked.st_dev &&
           st.st_ino == checked.st_ino;
}

// --- transactions

SqliteTransaction::~SqliteTransaction() {
    // Rolls back only when commit has not succeeded and the connection is still inside a
    // transaction.
    if (open_ && db_.inTransaction()) db_.exec(QStringLiteral("ROLLBACK"));
}

bool SqliteTransaction::commit() {
    // If COMMIT fails, open_ stays true, so the destructor rolls the transaction back.
    open_ = !db_.exec(QStringLiteral("COMMIT"));
    return !open_;
}

}  // namespace terminalfiles
