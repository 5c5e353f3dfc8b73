#pragma once
// A transaction of the central connection held by a scope: begun when it is made, committed only by
// commit(), rolled back when the scope ends without it (a return, an exception). A failed begin,
// commit or rollback raises DbException with the server's error (its SQLSTATE in sqlState), as every
// statement of the connection does; the rollback of a scope left without commit() raises nothing.
// The scope is ended only once its end went through; its rollback never leaves the server's block
// open without an owner (DbConnection::endTransaction: a ROLLBACK that does not go through gives
// the connection up, and the server rolls the transaction back).
// Transactions do not nest: made while the connection is inside a transaction already, it raises
// DbException (SQLSTATE 25001, as the server tells a BEGIN inside a transaction) and leaves the open
// transaction as it was, to be ended by whoever began it.
namespace centraldb {

class DbConnection;

class Transaction {
public:
    explicit Transaction(DbConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    // Ends the transaction now, undoing it (also a transaction lost with the connection); raises
    // when the connection had to be given up for it (DbConnection::endTransaction).
    void rollback();

private:
    DbConnection& connection_;
    bool ended_ = false;
};

}  // namespace centraldb
