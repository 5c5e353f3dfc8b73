// The data-access object on real PostgreSQL tables.
#include "DataTest.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

using namespace platform;
using namespace centraldb;

namespace {

class ClsAdoTest : public datatest::DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        exec("CREATE TABLE Categoria (ID_Categoria int PRIMARY KEY, Nombre citext NOT NULL UNIQUE)");
        exec("CREATE TABLE Producto (ID_Producto int PRIMARY KEY, Nombre citext, "
             "ID_Categoria int REFERENCES Categoria)");
        exec("INSERT INTO Categoria VALUES (1, 'Bebidas'), (2, 'Comidas')");
        exec("INSERT INTO Producto VALUES (10, 'Agua', 1)");
        ado().CpsTitulo = "Categorias";
    }
    const data::LlaveRepetida llave{"Ya existe la categoria", {}};
    QStringList texts() const { return testsupport::boxes().texts(); }
};

TEST_F(ClsAdoTest, DuplicateInsideATransactionLeavesTheOtherStatements) {
    ASSERT_TRUE(ado().Inicia_Transaccion());
    EXPECT_TRUE(ado().Alta("Categoria", "ID_Categoria, Nombre", "3, 'Postres'"));
    EXPECT_FALSE(ado().Alta("Categoria", "ID_Categoria, Nombre", "4, 'BEBIDAS'", llave));   // unique name, any case
    EXPECT_FALSE(ado().Alta("Categoria", "ID_Categoria, Nombre", "1, 'Otra'", llave));      // primary key
    EXPECT_TRUE(ado().Modificar(nullptr, "Categoria", "Nombre = 'Comida corrida'", "ID_Categoria = 2"));
    EXPECT_TRUE(ado().Alta("Categoria", "ID_Categoria, Nombre", "5, " + data::sqlText("Jugos 100% O'Neil; \\")));
    ado().Termina_Transaccion();

    EXPECT_EQ(count("Categoria"), 4);
    EXPECT_EQ(scalar("SELECT Nombre FROM Categoria WHERE ID_Categoria = 5").toString(), "Jugos 100% O'Neil; \\");
    EXPECT_EQ(scalar("SELECT Nombre FROM Categoria WHERE ID_Categoria = 2").toString(), "Comida corrida");
    EXPECT_EQ(texts(), (QStringList{"Ya existe la categoria", "Ya existe la categoria"}));
    const auto log = logItems();
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log[0], (QStringList{"Valor insertado en ", "Categoria", " campos: ", "ID_Categoria, Nombre",
                                   " valores: ", "3, 'Postres'"}));
    EXPECT_EQ(log[1][0], "Ya existe la categoria");              // 2601: the message and the server's text
    EXPECT_TRUE(log[2][0].contains("categoria_nombre_key"));
    EXPECT_EQ(log[3], (QStringList{"Ya existe la categoria", "ClsRdo_Error"}));   // 2627: one line
    EXPECT_EQ(log[4], (QStringList{"Modificacion en ", "Categoria", " Valor: ", "Nombre = 'Comida corrida'"}));
}

// A transaction begun inside an open one is refused and said (the failed begin is never
// swallowed): the inner caller's commit does not end the outer transaction, whose owner still
// decides; rolled back, nothing of either is kept.
TEST_F(ClsAdoTest, ATransactionInsideAnOpenOneIsRefused) {
    ASSERT_TRUE(ado().Inicia_Transaccion());
    EXPECT_TRUE(ado().Alta("Categoria", "ID_Categoria, Nombre", "3, 'Postres'"));
    EXPECT_FALSE(ado().Inicia_Transaccion());
    EXPECT_TRUE(ado().Conexion().inTransaction());
    // Said once the open transaction has ended.
    EXPECT_TRUE(texts().isEmpty());
    ado().Cancela_Transaccion();
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].contains(QStringLiteral("transacción abierta"))) << texts()[0].toStdString();
    EXPECT_EQ(count("Categoria"), 2);
    EXPECT_TRUE(ado().Inicia_Transaccion());
    ado().Cancela_Transaccion();
}

// Each save gives its own duplicate-key text: a later save that gives none (or only a title) never
// shows an earlier save's text.
TEST_F(ClsAdoTest, DuplicateKeyTextIsTheSavesOwn) {
    struct Step { data::LlaveRepetida llave; QString text; QString title; };
    const Step steps[] = {
        {{"Ya existe el producto", "Productos"}, "Ya existe el producto", "Productos"},
        {{{}, "Alta Sección"}, data::kLlaveRepetidaPredeterminada, "Alta Sección"},
        {{}, data::kLlaveRepetidaPredeterminada, "Categorias"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.title.toStdString());
        testsupport::boxes().clear();
        EXPECT_FALSE(ado().Alta("Categoria", "ID_Categoria, Nombre", "1, 'Otra'", s.llave));
        ASSERT_EQ(testsupport::boxes().shown().size(), 1);
        EXPECT_EQ(testsupport::boxes().shown()[0].text, s.text);
        EXPECT_EQ(testsupport::boxes().shown()[0].title, s.title);
        EXPECT_EQ(logItems().last(), (QStringList{s.text, "ClsRdo_Error"}));
    }
}

TEST_F(ClsAdoTest, ForeignKeyRefusalNamesTheReferencingTable) {
    testsupport::boxes().queue(MsgAnswer::No);
    EXPECT_FALSE(ado().Borrar(nullptr, "Categoria", QString("la categoria Bebidas?"), "ID_Categoria = 1"));
    EXPECT_EQ(count("Categoria"), 2);

    RecordsetPtr rs;
    ASSERT_TRUE(ado().Establece_consulta(rs, "SELECT * FROM Categoria"));
    testsupport::boxes().queue(MsgAnswer::Yes);
    EXPECT_FALSE(ado().Borrar(rs.get(), "Categoria", QString("la categoria Bebidas?"), "ID_Categoria = 1"));
    const auto& shown = testsupport::boxes().shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[1].text, "¿Esta seguro de borrar la categoria Bebidas?");
    EXPECT_EQ(shown[1].title, "Categorias");
    EXPECT_EQ(shown[1].icon, MsgIcon::Question);
    EXPECT_EQ(shown[2].text, "No se puede borrar este registro por estar en uso en la tabla Producto");
    EXPECT_EQ(shown[2].icon, MsgIcon::Critical);
    EXPECT_EQ(ado().CsError, "Producto");

    // Quiet mode: no box, the name still kept; without a question and a condition every row goes.
    ado().CbNoMensaje = true;
    testsupport::boxes().clear();
    EXPECT_FALSE(ado().Borrar(rs.get(), "Categoria", std::nullopt, "ID_Categoria = 1"));
    EXPECT_TRUE(testsupport::boxes().shown().isEmpty());
    EXPECT_TRUE(ado().Borrar(rs.get(), "Producto"));
    EXPECT_TRUE(ado().Borrar(rs.get(), "Categoria", std::nullopt, "ID_Categoria = 1"));
    EXPECT_EQ(rs->recordCount(), 1);     // requeried
    EXPECT_EQ(logItems().last(), (QStringList{"Valor borrado en ", "Categoria", " condicion: ", "ID_Categoria = 1"}));
}

// A save whose parent row is missing (another station deleted it) is told so, never as a row in use.
TEST_F(ClsAdoTest, AMissingParentRowIsToldAsSuch) {
    EXPECT_FALSE(ado().Alta("Producto", "ID_Producto, Nombre, ID_Categoria", "11, 'Pan', 9"));
    EXPECT_FALSE(ado().Modificar(nullptr, "Producto", "ID_Categoria = 9", "ID_Producto = 10"));
    const QString missing = "No se pudo guardar: el registro de la tabla Categoria al que se refiere ya no existe "
                            "(otra estación pudo haberlo borrado). No se guardó este cambio.";
    EXPECT_EQ(texts(), (QStringList{missing, missing}));
    EXPECT_EQ(scalar("SELECT ID_Categoria FROM Producto WHERE ID_Producto = 10").toInt(), 1);
}

// The data layer's cancel run during a wait of one of the transaction's statements (its ROLLBACK
// cannot go then) gives the connection up once that statement is over, and says so; what the save
// still writes fails and its commit fails, nothing stored; the next statement reconnects (Retry).
TEST_F(ClsAdoTest, ACancelDuringAWaitGivesTheConnectionUpAndSaysSo) {
    ASSERT_TRUE(ado().Inicia_Transaccion());
    ASSERT_TRUE(ado().Alta("Categoria", "ID_Categoria, Nombre", "3, 'Postres'"));
    bool cancelled = false;
    ado().Conexion().setLockWaitHook([&](bool waiting, int waitedMs) {
        if (waiting && waitedMs >= 200 && !cancelled) {
            cancelled = true;
            ado().Cancela_Transaccion();
        }
        return false;
    });
    ado().Conexion().execute("SELECT pg_sleep(0.6)");
    ado().restoreWaitHook();
    ASSERT_TRUE(cancelled);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].contains("se cerrará la conexión")) << texts()[0].toStdString();
    EXPECT_FALSE(ado().Alta("Categoria", "ID_Categoria, Nombre", "4, 'Panes'"));
    EXPECT_FALSE(ado().Termina_Transaccion());
    EXPECT_EQ(count("Categoria", "ID_Categoria IN (3, 4)"), 0);
    testsupport::boxes().queue(MsgAnswer::Retry);
    EXPECT_FALSE(ado().Alta("prueba.Categoria", "ID_Categoria, Nombre", "5, 'Cafes'"));   // the lost connection, said
    EXPECT_EQ(texts().last(), "Se perdio la conexión con el servidor");
    EXPECT_TRUE(ado().Alta("prueba.Categoria", "ID_Categoria, Nombre", "5, 'Cafes'"));
    EXPECT_EQ(count("Categoria", "ID_Categoria IN (3, 4, 5)"), 1);
}

TEST_F(ClsAdoTest, DesplazarAtBothEndsAndWithAnUnknownWord) {
    RecordsetPtr rs;
    ASSERT_TRUE(ado().Establece_consulta(rs, "SELECT * FROM Categoria"));
    int pos = 1;
    EXPECT_TRUE(ado().Desplazar(rs.get(), "siguiente", &pos));
    EXPECT_EQ(rs->value("ID_Categoria").toInt(), 2);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_TRUE(ado().Desplazar(rs.get(), "SIGUIENTE", &pos));
    EXPECT_EQ(rs->value("ID_Categoria").toInt(), 2);             // stays on the last row
    EXPECT_EQ(texts(), QStringList{"No hay mas registros"});
    EXPECT_EQ(testsupport::boxes().shown()[0].icon, MsgIcon::Information);
    EXPECT_TRUE(ado().Desplazar(rs.get(), "Primero", &pos));
    EXPECT_EQ(pos, 1);
    EXPECT_TRUE(ado().Desplazar(rs.get(), "ANTERIOR", &pos));
    EXPECT_EQ(rs->value("ID_Categoria").toInt(), 1);
    EXPECT_EQ(texts().size(), 2);
    EXPECT_TRUE(ado().Desplazar(rs.get(), "ultimo", &pos));
    EXPECT_EQ(pos, 2);

    testsupport::boxes().clear();
    EXPECT_FALSE(ado().Desplazar(rs.get(), "LADO", &pos));
    ASSERT_EQ(texts(), QStringList{"No existe ese desplazamiento"});
    EXPECT_EQ(testsupport::boxes().shown()[0].icon, MsgIcon::None);

    RecordsetPtr empty;
    ASSERT_TRUE(ado().Establece_consulta(empty, "SELECT * FROM Categoria WHERE ID_Categoria < 0"));
    testsupport::boxes().clear();
    EXPECT_FALSE(ado().Desplazar(empty.get(), "PRIMERO"));
    EXPECT_EQ(texts(), QStringList{"no hay registros"});
}

TEST_F(ClsAdoTest, StoredCallsAreDetectedAndRewritten) {
    struct Case { const char* text; bool call; const char* sql; QVariantList args; };
    const Case cases[] = {
        {"EXEC Reporte_Ventas '01/01/26','31/01/26'", true, "SELECT * FROM Reporte_Ventas(?, ?)", {"01/01/26", "31/01/26"}},
        {"   exec   Borrar_Comanda '010106',1 ;", true, "SELECT * FROM Borrar_Comanda(?, ?)", {"010106", 1LL}},
        {"Execute dbo.Rep_Especiales", true, "SELECT * FROM Rep_Especiales()", {}},
        {"EXEC Registra 'O''Brien', -2.50", true, "SELECT * FROM Registra(?, ?)", {"O'Brien", "-2.50"}},
        {"EXECfoo", true, "", {}},
        {"SELECT 1", false, "", {}},
        {" UPDATE t SET EXEC = 1", false, "", {}},
        // Anything but quoted texts and numbers after the name never reaches the server.
        {"EXEC Registra 'a', 1; DROP TABLE Llamadas", true, "", {}},
        {"EXEC Registra 'a'); DROP TABLE Llamadas; --", true, "", {}},
        {"EXEC Registra (SELECT 1)", true, "", {}},
        {"EXEC Registra 'a' 'b'", true, "", {}},
        {"EXEC Registra 'a',", true, "", {}},
        {"EXEC Registra 5abc", true, "", {}},
        {"EXEC public.Registra 'a'", true, "", {}},
        {"EXEC Registra('a')", true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(data::isStoredCall(c.text), c.call);
        const auto parsed = data::parseStoredCall(c.text);
        EXPECT_EQ(parsed.has_value(), *c.sql != 0);
        if (parsed) {
            EXPECT_EQ(parsed->sql, QString(c.sql));
            EXPECT_EQ(parsed->args, c.args);
        }
    }

    exec("CREATE TABLE Llamadas (Texto text, Numero int)");
    exec("CREATE FUNCTION Registra(t text, n int) RETURNS void LANGUAGE sql AS $$INSERT INTO Llamadas VALUES (t, n)$$");
    exec("CREATE FUNCTION Cuenta_Llamadas() RETURNS bigint LANGUAGE sql AS $$SELECT count(*) FROM Llamadas$$");
    exec("CREATE FUNCTION Lista() RETURNS SETOF Llamadas LANGUAGE sql AS $$SELECT * FROM Llamadas ORDER BY Numero$$");
    exec("CREATE FUNCTION Falla() RETURNS void LANGUAGE plpgsql AS "
         "$$BEGIN RAISE EXCEPTION 'No se pudo cerrar el dia 10/12/2026, hay comandas abiertas'; END$$");

    EXPECT_EQ(ado().dbExecStored("SELECT 1").toInt(), 1);             // not a call: nothing runs or is logged
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_EQ(ado().dbExecStored("  EXEC Registra 'O''Brien; DROP TABLE Llamadas', 5").toInt(), 1);
    EXPECT_EQ(ado().dbExecStored("exec Registra 'b', 6").toInt(), 1);
    EXPECT_EQ(scalar("SELECT string_agg(Texto, '|' ORDER BY Numero) FROM Llamadas").toString(),
              "O'Brien; DROP TABLE Llamadas|b");
    EXPECT_EQ(logItems().first(), QStringList{"  EXEC Registra 'O''Brien; DROP TABLE Llamadas', 5"});
    EXPECT_EQ(ado().dbExecStored("EXEC Cuenta_Llamadas", true).toInt(), 2);
    RecordsetPtr rows;
    EXPECT_FALSE(ado().dbExecStored("EXEC Lista", true, &rows, true).isValid());
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->recordCount(), 2);

    // A raised error: its text whole, warning icon; the call reports -1 and the caller goes on.
    ASSERT_TRUE(ado().Inicia_Transaccion());
    EXPECT_EQ(ado().dbExecStored("EXEC Falla").toInt(), -1);
    EXPECT_EQ(ado().dbExecStored("EXEC Registra 'c', 7").toInt(), 1);
    ado().Termina_Transaccion();
    ASSERT_EQ(testsupport::boxes().shown().size(), 1);
    EXPECT_EQ(testsupport::boxes().shown()[0].text, "No se pudo cerrar el dia 10/12/2026, hay comandas abiertas");
    EXPECT_EQ(testsupport::boxes().shown()[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(ado().Conexion().errors().isEmpty());
    EXPECT_EQ(count("Llamadas"), 3);

    // A text that is no call, after a failed query left its error readable: the box tells about
    // the call, not the earlier failure.
    RecordsetPtr failed;
    EXPECT_FALSE(ado().Establece_consulta(failed, "SELECT * FROM No_Existe"));
    ASSERT_FALSE(ado().Conexion().errors().isEmpty());
    testsupport::boxes().clear();
    EXPECT_EQ(ado().dbExecStored("EXEC 1Lista").toInt(), -1);
    ASSERT_EQ(testsupport::boxes().texts(), QStringList{"No es una llamada a un procedimiento: EXEC 1Lista"});

    // Stacked statements in the arguments are refused before they reach the server.
    testsupport::boxes().clear();
    EXPECT_EQ(ado().dbExecStored("EXEC Registra 'd', 8; DROP TABLE Llamadas").toInt(), -1);
    EXPECT_EQ(testsupport::boxes().texts(),
              QStringList{"No es una llamada a un procedimiento: EXEC Registra 'd', 8; DROP TABLE Llamadas"});
    EXPECT_EQ(count("Llamadas"), 3);
}

TEST_F(ClsAdoTest, ActualizaADOCommitsNewEditedAndDeletedRows) {
    RecordsetPtr rs;
    ASSERT_TRUE(ado().Establece_consulta(rs, "SELECT * FROM Categoria"));
    rs->addNew();
    rs->setValue("ID_Categoria", 3);
    rs->setValue("Nombre", "Postres");
    EXPECT_TRUE(ado().ActualizaADO(rs.get(), true));
    EXPECT_EQ(count("Categoria"), 3);

    rs->addNew();
    rs->setValue("ID_Categoria", 4);
    rs->setValue("Nombre", "postres");
    EXPECT_FALSE(ado().ActualizaADO(rs.get(), true, false, llave));    // duplicate name
    EXPECT_EQ(testsupport::boxes().texts(), QStringList{"Ya existe la categoria"});
    EXPECT_EQ(rs->editMode(), Recordset::EditMode::Add);               // the typed row is kept
    rs->cancelUpdate();

    rs->moveFirst();
    rs->setValue("Nombre", "Bebidas frias");
    EXPECT_TRUE(ado().ActualizaADO(rs.get(), false));
    EXPECT_EQ(rs->value("ID_Categoria").toInt(), 1);
    EXPECT_EQ(scalar("SELECT Nombre FROM Categoria WHERE ID_Categoria = 1").toString(), "Bebidas frias");

    testsupport::boxes().clear();
    EXPECT_FALSE(ado().ActualizaADO(rs.get(), false, true));           // in use by a product
    EXPECT_EQ(testsupport::boxes().texts(),
              QStringList{"No se puede borrar este registro por estar en uso en la tabla Producto"});
    rs->moveLast();
    EXPECT_TRUE(ado().ActualizaADO(rs.get(), false, true));
    EXPECT_EQ(rs->value("ID_Categoria").toInt(), 2);
    EXPECT_EQ(count("Categoria"), 2);

    // The first row of an empty window recordset: a refused save is reported as refused.
    exec("DELETE FROM Producto; DELETE FROM Categoria");
    RecordsetPtr empty;
    ASSERT_TRUE(ado().Establece_consulta(empty, "SELECT * FROM Categoria"));
    testsupport::boxes().clear();
    EXPECT_FALSE(ado().ActualizaADO(empty.get(), false));                // nothing to save
    EXPECT_EQ(testsupport::boxes().texts(), QStringList{"no hay registros"});
    empty->addNew();
    empty->setValue("ID_Categoria", 1);
    EXPECT_FALSE(ado().ActualizaADO(empty.get(), true));                 // Nombre is required
    EXPECT_EQ(count("Categoria"), 0);
    empty->setValue("Nombre", "Bebidas");
    EXPECT_TRUE(ado().ActualizaADO(empty.get(), true));
    EXPECT_EQ(count("Categoria"), 1);

    // Deleting the only row leaves an empty recordset and reports success.
    testsupport::boxes().clear();
    EXPECT_TRUE(ado().ActualizaADO(empty.get(), false, true));
    EXPECT_TRUE(testsupport::boxes().shown().isEmpty());
    EXPECT_EQ(empty->recordCount(), 0);
    EXPECT_EQ(count("Categoria"), 0);
}

TEST_F(ClsAdoTest, EstableceConsultaFailsQuietly) {
    RecordsetPtr rs;
    EXPECT_FALSE(ado().Establece_consulta(rs, "SELECT * FROM NoExiste"));
    ASSERT_TRUE(rs);
    EXPECT_FALSE(rs->isOpen());
    EXPECT_TRUE(testsupport::boxes().shown().isEmpty());
    EXPECT_TRUE(logLines().isEmpty());
    ASSERT_EQ(ado().Conexion().errors().size(), 1);
}

TEST_F(ClsAdoTest, ALostConnectionIsShownAndTheUserRetriesOrEnds) {
    const QString lost = "Se perdio la conexión con el servidor";
    const auto cut = [&] {
        QSqlQuery pid = ado().Conexion().select("SELECT pg_backend_pid()");
        ASSERT_TRUE(pid.next());
        exec(QString("SELECT pg_terminate_backend(%1)").arg(pid.value(0).toInt()));
    };
    const auto insert = [&](int id) {
        return ado().Alta("prueba.Categoria", "ID_Categoria, Nombre", QString("%1, 'C%1'").arg(id));
    };

    // Retry reconnects with the same login; the failed insert stays failed, the next one works.
    cut();
    testsupport::boxes().queue(MsgAnswer::Retry);
    EXPECT_FALSE(insert(9));
    ASSERT_EQ(testsupport::boxes().shown().size(), 1);
    EXPECT_EQ(testsupport::boxes().shown()[0].text, lost);
    EXPECT_EQ(testsupport::boxes().shown()[0].buttons, MsgButtons::RetryCancel);
    EXPECT_EQ(testsupport::boxes().shown()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(logItems().value(0).mid(0, 3), (QStringList{lost, "Fatal", "ClsRdo_Error"}));
    EXPECT_FALSE(programEnded());
    EXPECT_TRUE(insert(10));
    EXPECT_EQ(count("Categoria", "ID_Categoria IN (9, 10)"), 1);
    EXPECT_EQ(ado().Conexion().select("SHOW DateStyle").next(), true);

    // Lost inside a transaction: what the transaction still writes after the reconnect is not
    // written on its own; afterwards the connection works again.
    ASSERT_TRUE(ado().Inicia_Transaccion());
    EXPECT_TRUE(insert(11));
    cut();
    testsupport::boxes().clear();
    testsupport::boxes().queue(MsgAnswer::Retry);
    EXPECT_FALSE(insert(12));
    EXPECT_FALSE(insert(13));
    ado().Termina_Transaccion();
    EXPECT_EQ(testsupport::boxes().texts(), QStringList{lost});
    EXPECT_EQ(count("Categoria", "ID_Categoria IN (11, 12, 13)"), 0);
    EXPECT_TRUE(insert(14));

    // Cancel ends the program.
    cut();
    testsupport::boxes().clear();
    testsupport::boxes().queue(MsgAnswer::Cancel);
    EXPECT_FALSE(insert(15));
    EXPECT_EQ(testsupport::boxes().texts(), QStringList{lost});
    EXPECT_EQ(exitCodes(), QList<int>{1});
}

// A recordset left closed by a lost connection is the lost connection to the user, never
// "Error no controlado en BD 3704"; one the program closed itself is still that error.
TEST_F(ClsAdoTest, AClosedRecordsetAfterALostConnectionIsSaidAsTheLostConnection) {
    const DbError closed{dberr::ObjectClosed, "La operación no está permitida si el objeto está cerrado", "ADODB"};
    testsupport::boxes().queue(MsgAnswer::Cancel);
    ado().Conexion().setErrors({{dberr::ConnectionClosed, 0, "sin conexión", "PostgreSQL", "08006"}});
    ado().Maneja_Error(closed);
    EXPECT_EQ(testsupport::boxes().texts(), QStringList{"Se perdio la conexión con el servidor"});
    EXPECT_EQ(exitCodes(), QList<int>{1});

    testsupport::boxes().clear();
    ado().Conexion().clearErrors();
    ado().Maneja_Error(closed);
    EXPECT_EQ(testsupport::boxes().texts(),
              QStringList{"Error no controlado en BD 3704    La operación no está permitida si el objeto está cerrado"});
}

TEST_F(ClsAdoTest, ConectarRefusedUnreachableAndFallback) {
    data::resetAccesoDatos();
    auto& a = data::Acceso_Datos();
    QString uid = "nadie", pwd = "x";
    EXPECT_FALSE(a.Conectar(testsupport::pgHost(), dbName(), uid, pwd));     // refused login: silent
    EXPECT_EQ(uid, "nadie");
    EXPECT_FALSE(a.Conectar("/no/such/folder", dbName(), uid, pwd));        // unreachable, no fallback set
    EXPECT_EQ(uid, "nadie");
    setSetting("Database/FallbackUser", "respaldo");
    setSetting("Database/FallbackPassword", "clave-de-respaldo");
    // A settings file that others can read or change gives no fallback login.
    const QString file = qEnvironmentVariable("KAVRO_SETTINGS");
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteOther);
    EXPECT_FALSE(a.Conectar("/no/such/folder", dbName(), uid, pwd));
    EXPECT_EQ(uid, "nadie");
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(a.Conectar("/no/such/folder", dbName(), uid, pwd));        // two attempts, both fail
    EXPECT_EQ(uid, "respaldo");
    EXPECT_EQ(pwd, "clave-de-respaldo");
    EXPECT_TRUE(testsupport::boxes().shown().isEmpty());
    EXPECT_FALSE(programEnded());

    // A refused password never starts the fallback login, also when one is set.
    exec("DO $$BEGIN CREATE ROLE kavro_prueba_clave LOGIN PASSWORD 'correcta'; "
         "EXCEPTION WHEN duplicate_object THEN NULL; END$$");
    uid = "kavro_prueba_clave";
    pwd = "equivocada";
    EXPECT_FALSE(a.Conectar(testsupport::pgHost(), dbName(), uid, pwd));
    EXPECT_EQ(uid, "kavro_prueba_clave");
    EXPECT_EQ(pwd, "equivocada");
    EXPECT_TRUE(testsupport::boxes().shown().isEmpty());
    EXPECT_FALSE(programEnded());

    // Every failed attempt is in the daily log: server, port, database, user and the server's
    // answer, never a password.
    QFile daily(QDir(logFolder()).filePath("KavroComTra" + QDate::currentDate().toString("ddMMyyyy") + ".log"));
    ASSERT_TRUE(daily.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(daily.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    const QString port = QString::number(centraldb::DbConnection::centralPort());
    EXPECT_TRUE(lines[0].contains("\"nadie\"") && lines[0].contains(dbName()) && lines[0].contains(port));
    EXPECT_TRUE(lines[1].contains("\"/no/such/folder\"") && lines[1].contains("puerto " + port));
    EXPECT_TRUE(lines[4].contains("\"respaldo\""));
    EXPECT_TRUE(lines[5].contains("\"kavro_prueba_clave\"") && lines[5].contains(testsupport::pgHost()));
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains("clave-de-respaldo") || line.contains("equivocada")) << line.toStdString();
        EXPECT_TRUE(line.contains(": ") && !line.trimmed().endsWith(':')) << line.toStdString();
    }

    uid = testsupport::pgUser();
    pwd.clear();
    EXPECT_TRUE(a.Conectar(testsupport::pgHost(), dbName(), uid, pwd));
    EXPECT_EQ(a.Conexion().select("SELECT current_setting('DateStyle')").next(), true);
}

}  // namespace
