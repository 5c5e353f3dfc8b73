#pragma once
// What the benchmarks share: the cluster named by the environment (PGHOST/PGPORT/PGUSER), a
// scratch database cloned from the template and dropped at the end, message boxes printed
// instead of shown, and a restaurant's year of sales.
#include "platform/MessageBox.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace centraldb { class DbConnection; }

namespace bench {

QString host();
QString user();

// A message box the code under test shows is printed to stderr and counted.
class Printed : public platform::MessageService {
public:
    platform::MsgAnswer show(const platform::MsgBoxRequest& r) override;
    int shown = 0;
};
// Installs a Printed service and returns it (the service stays installed).
Printed* printBoxes();

// "CREATE DATABASE <prefix>_<pid> TEMPLATE <KAVRO_TEMPLATE or kavro_template>"; dropped when the
// object goes (kept, and its name printed, when KAVRO_BENCH_KEEP is set). ok() is false (and the reason printed) when it could not be made.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& prefix);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    bool ok() const { return ok_; }
    const QString& name() const { return name_; }

private:
    std::unique_ptr<centraldb::DbConnection> admin_;
    QString name_;
    bool ok_ = false;
};

// A year of sales from kFirstDay: kOrdersPerDay orders a day (100,010 orders) with
// kLinesPerOrder sold lines each (1,000,100 lines), their taxes, modifiers, courtesies, bills and
// payments (a tip on three payments in four), 12 categories and 300 products. Order o opens on
// day (o - 1) / kOrdersPerDay (some past midnight), waiter 1 + o % 20; line l belongs to order
// (l - 1) / kLinesPerOrder + 1, and every 50th line is voided. Raises centraldb::DbException.
constexpr int kDays = 365;
constexpr int kOrdersPerDay = 274;
constexpr int kLinesPerOrder = 10;
inline const QDate kFirstDay{2023, 1, 1};
void fillYearOfSales(centraldb::DbConnection& con);
// "VACUUM ANALYZE", as the server's autovacuum leaves the day tables between ends of day.
void analyze(centraldb::DbConnection& con);

// The median of a set of timings (the upper middle one for an even count).
double median(std::vector<double> values);

}  // namespace bench
