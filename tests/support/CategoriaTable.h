#pragma once
// A small table of categories in a schema of the test's own (first on the search path, so the
// program's tables stay apart) and a connection of the program's kind on it, for the recordset
// and the controls bound to its fields. Rows: 1 Bebidas 12.5 (inactive, no date), 2 Comidas
// (no price, 02/01/2026), 3 Postres 0.1 (10/12/2026).
#include "centraldb/DbConnection.h"
#include "centraldb/Recordset.h"
#include "support/DbFixture.h"

#include <memory>

namespace testsupport {

class CategoriaTableTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A recordset on the test's connection, opened on `sql`.
    centraldb::RecordsetPtr openRs(const QString& sql);
    std::unique_ptr<centraldb::DbConnection> con;
};

}  // namespace testsupport
