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
        connection_.endTransaction();
    } catch (...) {
        // Ended all the same (the connection given up when its ROLLBACK did not go through): the
        // connection's error list says how. A wait hook's own exception met on the way goes no
        // further than the scope's end.
    }
}

void Transaction::commit() {
    // A commit that was not sent (refused while another statement waited) leaves the transaction
    // open: the scope's end rolls it back.
    connection_.commitTransaction();
    ended_ = true;
}

void Transaction::rollback() {
    connection_.endTransaction();
    ended_ = true;
}

}  // namespace centraldb
