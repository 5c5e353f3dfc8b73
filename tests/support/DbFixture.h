#pragma once
// A fresh central database for each test: cloned from the template database kavro_template
// (schema, routines and seed rows) on the private cluster named by PGHOST/PGPORT, dropped after
// the test. The test reaches it through a plain QSqlDatabase (check what the program wrote) and
// through the program-wide objects (see DbTest::connectProgram, added by the data layer).
#include "centraldb/DbError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

// The database error `f` raised (an empty one when it raised none).
inline centraldb::DbError failureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const centraldb::DbException& e) {
        return e.error();
    }
    return {};
}

// Connection words of the private cluster.
QString pgHost();
int pgPort();
QString pgUser();

// Runs a statement as the cluster's administrator, connected to its database postgres (for
// what is done to a database from outside it); fails the test on error.
void adminExec(const QString& sql);

// Creates database `name` from the template (or from the cluster's database `templateName`:
// "template0" gives an empty database); drops it on destruction.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& templateName = QString());
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    const QString& name() const { return name_; }
    // A QSqlDatabase of the test's own on this database (not the program's connection).
    QSqlDatabase db() const;

private:
    QString name_;
    QString connName_;
};

// Another session on a database (a connection of its own, as another station or a script window
// left open would have): it runs statements inside one transaction and holds what they lock until
// end() or its destruction.
class OtherSession {
public:
    explicit OtherSession(const QString& database);
    ~OtherSession();
    OtherSession(const OtherSession&) = delete;
    OtherSession& operator=(const OtherSession&) = delete;
    // Runs a statement inside the session's transaction (begun by the first); fails the test on error.
    void exec(const QString& sql);
    // First column of the first row of a query run in the session.
    QVariant scalar(const QString& sql);
    // Whether a statement of another session waits for a lock this session holds (the server's
    // lock table, read now).
    bool holdsUpAnother();
    // Ends the transaction (committed): what it held is free.
    void end();

private:
    QString name_;
    bool open_ = false;
};

class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const QString& dbName() const { return scratch_->name(); }
    QSqlDatabase db() const { return scratch_->db(); }
    // Runs statements on the test's own connection; fails the test on error.
    void exec(const QString& sql) const;
    // First column of the first row (invalid QVariant when there is no row).
    QVariant scalar(const QString& sql) const;
    int count(const QString& table, const QString& where = QString()) const;

private:
    std::unique_ptr<ScratchDatabase> scratch_;
};

}  // namespace testsupport
