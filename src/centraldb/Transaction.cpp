#include "centraldb/Transaction.h"

#include "centraldb/DbConnection.h"

namespace centraldb {

Transaction::Transaction(DbConnection& connection) : connection_(connection) {
    // Refused inside an open transaction (SQLSTATE 25001): this commit or rollback would end the
    // open one under its owner.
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
    // A commit that was not sent (refused while another statement waited) leaves the transaction
    // open: the scope's end rolls it back.
    connection_.commitTransaction();
    ended_ = true;
}

void Transaction::rollback() {
    ended_ = true;
    connection_.rollbackTransaction();
}

}  // namespace centraldb
