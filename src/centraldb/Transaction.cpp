#include "centraldb/Transaction.h"

#include "centraldb/DbConnection.h"

namespace centraldb {

Transaction::Transaction(DbConnection& connection) : connection_(connection) {
    // A begin inside an open transaction would begin nothing, and this commit or rollback would end
    // the open one under its owner.
    if (connection_.inTransaction()) {
        DbError refused(dberr::CommandError,
                        QStringLiteral("Ya hay una transacción abierta en la conexión: no se abre otra dentro de ella"),
                        QStringLiteral("Conexión"));
        refused.nativeError = dberr::NativeUnlisted;
        refused.sqlState = QStringLiteral("25001");
        throw DbException(refused);
    }
    connection_.beginTransaction();
}

Transaction::~Transaction() {
    if (ended_) return;
    try {
        connection_.rollbackTransaction();
    } catch (const DbException&) {
        // A lost session's transaction is gone with it.
    }
}

void Transaction::commit() {
    ended_ = true;
    connection_.commitTransaction();
}

void Transaction::rollback() {
    ended_ = true;
    connection_.rollbackTransaction();
}

}  // namespace centraldb
