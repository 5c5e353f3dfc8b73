#pragma once
// Data-layer tests: the program-wide objects on a scratch database, with the tables each test
// creates in a schema of its own ("prueba", first on both connections' search path) so they never
// meet the program's schema.
#include "data/ClsAdo.h"
#include "data/ClsBitacora.h"
#include "data/Routines.h"
#include "support/ProgramDb.h"
#include "support/Scripted.h"

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join("|").toStdString() << ']'; }
QT_END_NAMESPACE

namespace datatest {

class DataTest : public testsupport::ProgramDbTest {
protected:
    void SetUp() override {
        ProgramDbTest::SetUp();
        exec("CREATE SCHEMA prueba");
        exec("SET search_path = prueba, public");
        data::Acceso_Datos().Conexion().execute("SET search_path = prueba, public");
    }
    data::ClsAdo& ado() { return data::Acceso_Datos(); }
    // The items of a log line (the columns after date, program, version and the two users).
    static QStringList items(const QString& line) {
        QStringList cols = line.split(u'\t');
        EXPECT_EQ(cols.last(), QString()) << "a line ends with a tab";
        return cols.mid(5, cols.size() - 6);
    }
    QList<QStringList> logItems() const {
        QList<QStringList> out;
        for (const QString& l : logLines()) out << items(l);
        return out;
    }
};

}  // namespace datatest
