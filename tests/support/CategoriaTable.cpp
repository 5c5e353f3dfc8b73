/*
 * Builds a Categoria table in its own schema prueba of the scratch database, then opens the
 * program's kind of connection on that database, and openRs hands out recordsets on it. TearDown
 * releases that connection before the base fixture drops the database.
 */
#include "support/CategoriaTable.h"

namespace testsupport {

void CategoriaTableTest::SetUp() {
    DbTest::SetUp();
    exec("CREATE SCHEMA prueba");
    exec("SET search_path = prueba, public");
    exec("CREATE TABLE Categoria (ID_Categoria int PRIMARY KEY, Nombre citext NOT NULL UNIQUE, "
         "Precio numeric(19,4), Activo smallint DEFAULT 1, Alta date)");
    exec("INSERT INTO Categoria VALUES (3,'Postres',0.1,1,'2026-12-10'), (1,'Bebidas',12.5,0,NULL), "
         "(2,'Comidas',NULL,1,'2026-01-02')");
    con = std::make_unique<centraldb::DbConnection>(QStringLiteral("categoria_test"));
    con->open(pgHost(), dbName(), pgUser(), QString());
    // The search path is set again here because this is a separate session: the SET run through
    // exec held only for the test's own connection.
    con->execute("SET search_path = prueba, public");
}

void CategoriaTableTest::TearDown() {
    con.reset();
    DbTest::TearDown();
}

centraldb::RecordsetPtr CategoriaTableTest::openRs(const QString& sql) {
    auto rs = std::make_shared<centraldb::Recordset>(con.get());
    rs->open(sql);
    return rs;
}

}  // namespace testsupport
