// The employees window: a new employee with a ciphered password who then logs in, changes,
// suspension and re-admission, refused saves, the delete in one transaction with the employee's
// database login, the server function that drops only employee logins, and what a user who is no
// user administrator may do.
#include "support/GridInput.h"
#include "support/WindowTest.h"

#include "admin/FrmUsuarios.h"
#include "cipher/clsDES.h"
#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"
#include "shell/MDIPrincipal.h"
#include "shell/frmContrasena.h"
#include "shell/frmLogin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <unistd.h>

using admin::FrmUsuarios;
using platform::MsgAnswer;
using testsupport::boxes;

namespace {

const QString kKey = QStringLiteral("LLAVE-EMPLEADOS");
const QString kNoDisponible = QStringLiteral("El empleado ya no existe o no tiene permiso para modificarlo");

QString descifrar(const QString& stored) {
    cipher::clsDES des;
    des.Key(kKey);
    return des.DecryptString(stored, QString(), true);
}

class FrmUsuariosTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        setSetting(QStringLiteral("Keys/LlaveCifrado"), kKey);
        data::loginState().ID_Empleado_Actual = 1;
        data::loginState().Admin_Usuarios_Actual = true;
        for (auto [id, name] : {std::pair{1, "ADMINISTRADORES"}, std::pair{2, "MESEROS"}, std::pair{3, "CAJEROS"}})
            rows().insert("Grupo_Trabajo", {{"ID_Grupo_Trabajo", id}, {"Nombre_Grupo_Trabajo", name}});
        for (auto [id, name] : {std::pair{1, "COCINA"}, std::pair{2, "SERVICIO"}, std::pair{3, "CAJA"}})
            rows().insert("Departamentos", {{"ID_Departamento", id}, {"Nombre", name}});
    }

    void TearDown() override {
        WindowTest::TearDown();
        // The roles a test made and left (a role belongs to the whole cluster).
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("test_admin")));
        q.exec(QStringLiteral("SET client_min_messages = warning"));
        for (const QString& role : roles_) q.exec(QStringLiteral("DROP ROLE IF EXISTS ") + role);
    }

    void empleado(int id, const QString& usuario, int admin = 0, const QList<int>& grupos = {},
                  const QList<std::pair<int, QString>>& costos = {}) {
        rows().insert("Empleado", {{"Id_Empleado", id},
                                   {"Usuario", usuario},
                                   {"Nombre_Empleado", usuario.toUpper()},
                                   {"Apellido_Paterno", "PATERNO"},
                                   {"Apellido_Materno", "MATERNO"},
                                   {"Admin_Usuarios", admin},
                                   {"Num_Tarjeta", "123456"}});
        for (int g : grupos) rows().insert("EmpleadosXGrupo", {{"ID_Empleado", id}, {"ID_Grupo_Trabajo", g}});
        for (const auto& [d, costo] : costos)
            rows().insert("CostosXEmpleado", {{"ID_Empleado", id}, {"ID_Departamento", d}, {"Costo_Hora", costo}});
    }

    // A database login of the cluster for this test only, member of the employee group or not.
    QString rol(bool miembro, bool superusuario = false) {
        static int n = 0;
        const QString name = QStringLiteral("t_emp_%1_%2").arg(getpid()).arg(++n);
        exec(QStringLiteral("CREATE ROLE %1 LOGIN%2%3")
                 .arg(name, superusuario ? QStringLiteral(" SUPERUSER") : QString(),
                      miembro ? QStringLiteral(" IN ROLE kavro_employees") : QString()));
        roles_ << name;
        return name;
    }
    // A login named exactly so (its capitals kept), member of the employee group or not.
    void rolExacto(const QString& name, bool miembro) {
        exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN%2")
                 .arg(name, miembro ? QStringLiteral(" IN ROLE kavro_employees") : QString()));
        roles_ << u'"' + name + u'"';
    }
    bool existe(const QString& role) const {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname='%1'").arg(role)).toInt() == 1;
    }

    // Runs `command`, answering the password dialog it opens: the password typed twice and
    // accepted, or "Cancelar" when the password is empty.
    void conContraseña(const std::function<void()>& command, const QString& password) {
        bool answered = false;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<shell::frmContraseña*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (clock.elapsed() > 5000) poll.stop();
                return;
            }
            poll.stop();
            answered = true;
            EXPECT_TRUE(dialog->txtActual->isHidden());
            if (password.isEmpty()) {
                QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
                return;
            }
            type(dialog->txtContraseña, password);
            type(dialog->txtConfirma, password);
            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        });
        poll.start();
        command();
        poll.stop();
        // The main window is active again once the dialog is gone, as on a desktop.
        main->window()->activateWindow();
        (void)QTest::qWaitForWindowActive(main->window());
        wintest::settle();
        EXPECT_TRUE(answered) << "no password dialog opened";
    }

    // Picks a row of a grid (by its name) and presses the button beside it.
    void pasar(grid::Grid* grid, const QString& name, QPushButton* button) {
        const int row = wintest::rowOf(grid, 2, name);
        ASSERT_GT(row, 0) << name.toStdString();
        clickCell(grid, 2, row);
        QTest::mouseClick(button, Qt::LeftButton);
        wintest::settle();
    }

    // F5 on a cell editor still open, arriving from a running event loop as in the program (the
    // password dialog's own loop then leaves the editor the save closed to that loop).
    static void f5(QPointer<QWidget> editor) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            if (editor) QTest::keyClick(editor, Qt::Key_F5);
            loop.quit();
        });
        loop.exec();
        wintest::settle();
    }

    QStringList vinculos(int id) const {
        return table(QStringLiteral("SELECT 'G' || ID_Grupo_Trabajo FROM EmpleadosXGrupo WHERE ID_Empleado=%1 "
                                    "UNION ALL SELECT 'D' || ID_Departamento || '=' || Costo_Hora::float8 FROM "
                                    "CostosXEmpleado WHERE ID_Empleado=%1 ORDER BY 1")
                         .arg(id));
    }

    QStringList roles_;
};

TEST_F(FrmUsuariosTest, NewEmployeeIsStoredWithCipheredPasswordAndLogsIn) {
    auto* w = open<FrmUsuarios>();
    EXPECT_EQ(w->lblId->text(), "");
    key(w->txtUsuario, Qt::Key_Insert);
    EXPECT_EQ(w->cmbEstado->currentText(), "Activo");
    EXPECT_FALSE(w->cmdCambiar->isEnabled());
    // Blanks never reach the user name; the postal code takes digits only, five at most.
    type(w->txtUsuario, QStringLiteral("ana maria"));
    type(w->TxtNombre, QStringLiteral("Ana 'la' \\ 50% Peña"));
    type(w->txtPaterno, QStringLiteral("O'Neil"));
    type(w->txtMaterno, QStringLiteral("Ibáñez"));
    type(w->txtCP, QStringLiteral("76a0001"));
    EXPECT_EQ(w->txtUsuario->text(), "anamaria");
    EXPECT_EQ(w->txtCP->text(), "76000");

    // Every group and department is offered; ">" with nothing to move does nothing.
    EXPECT_EQ(column(w->sprGrupos, 2), (QStringList{"ADMINISTRADORES", "MESEROS", "CAJEROS"}));
    QTest::mouseClick(w->cmdQuitar, Qt::LeftButton);
    pasar(w->sprGrupos, "MESEROS", w->cmdAgregar);
    pasar(w->sprDepartamentos, "COCINA", w->cmdAgregarDep);
    pasar(w->sprDepartamentos, "CAJA", w->cmdAgregarDep);
    EXPECT_EQ(column(w->sprDepartamentosXUsuario, 3), (QStringList{"$0.00", "$0.00"}));
    // Back and forth: the cost typed for a department is dropped with it.
    typeCell(w->sprDepartamentosXUsuario, 3, 2, QStringLiteral("99"));
    pasar(w->sprDepartamentosXUsuario, "CAJA", w->cmdRetDep);
    pasar(w->sprDepartamentos, "CAJA", w->cmdAgregarDep);
    EXPECT_EQ(column(w->sprDepartamentosXUsuario, 2), (QStringList{"COCINA", "CAJA"}));
    EXPECT_EQ(w->sprDepartamentosXUsuario->text(3, 2), "$0.00");
    testsupport::snap(w, QStringLiteral("frmusuarios_nuevo"));

    // F5 while the cost is still being typed; the password dialog collects the password.
    QPointer<QWidget> editor = typeCellOpen(w->sprDepartamentosXUsuario, 3, 1, QStringLiteral("12.5"));
    conContraseña([&] { f5(editor); }, QStringLiteral("Clave-ñ1"));
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_FALSE(w->formas().Edicion());
    EXPECT_EQ(table("SELECT Id_Empleado, Usuario, Nombre_Empleado, Apellido_Paterno, Apellido_Materno, C_P, "
                    "Estado_Empleado, Tarjeta_magnetica, Admin_Usuarios, Intentos FROM Empleado"),
              QStringList{"0|anamaria|Ana 'la' \\ 50% Peña|O'Neil|Ibáñez|76000|A|0|0|0"});
    EXPECT_EQ(vinculos(0), (QStringList{"D1=12.5", "D3=0", "G2"}));
    const QString stored = scalar("SELECT Contraseña FROM Empleado WHERE Id_Empleado=0").toString();
    EXPECT_EQ(descifrar(stored), QStringLiteral("Clave-ñ1"));
    // The window shows the saved employee; no log line holds the stored password.
    EXPECT_EQ(w->lblId->text(), "0");
    EXPECT_EQ(column(w->sprGruposXUsuario, 2), QStringList{"MESEROS"});
    EXPECT_TRUE(w->cmdCambiar->isEnabled());
    const QStringList log = logLines();
    EXPECT_EQ(log.filter(QStringLiteral("Valor insertado en \tEmpleado\t")).size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.filter(stored).isEmpty());

    // The new employee logs in (user name in other capitals).
    main->closeAll();
    data::resetLoginState();
    shell::frmLogin login;
    login.show();
    type(login.txtUserName, QStringLiteral("AnaMaria"));
    type(login.txtPassword, QStringLiteral("Clave-ñ1"));
    QTest::mouseClick(login.cmdOK, Qt::LeftButton);
    EXPECT_EQ(takeBoxes(), QStringList{});
    ASSERT_NE(shell::mainForm(), nullptr);
    EXPECT_EQ(data::loginState().ID_Empleado_Actual, 0);
    delete shell::mainForm();
}

TEST_F(FrmUsuariosTest, ModifySuspendAndReadmit) {
    empleado(4, "beto", 0, {2}, {{1, "55.1234"}});
    // Stored values longer than the boxes take, and a state letter in lower case.
    exec("UPDATE Empleado SET RFC='ABCDEFGHIJKLMNOPQRSTUVWXY', Estado_Empleado='a', Tarjeta_magnetica=1, Intentos=3 "
         "WHERE Id_Empleado=4");
    auto* w = open<FrmUsuarios>();
    EXPECT_EQ(w->cmbEstado->currentIndex(), -1);
    EXPECT_EQ(column(w->sprDepartamentosXUsuario, 3), QStringList{"$55.12"});
    key(w->TxtNombre, Qt::Key_F6);
    EXPECT_TRUE(w->txtUsuario->isReadOnly());
    retype(w->TxtNombre, QStringLiteral("Roberto"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    // Unchanged: the stored letter, the card flag, the long tax id and every decimal of the cost.
    EXPECT_EQ(table("SELECT Nombre_Empleado, Estado_Empleado, Tarjeta_magnetica, RFC, Intentos FROM Empleado"),
              QStringList{"Roberto|a|1|ABCDEFGHIJKLMNOPQRSTUVWXY|0"});
    EXPECT_EQ(vinculos(4), (QStringList{"D1=55.1234", "G2"}));

    key(w->TxtNombre, Qt::Key_F6);
    choose(w->cmbEstado, QStringLiteral("Suspendido"));
    typeCell(w->sprDepartamentosXUsuario, 3, 1, QStringLiteral("60"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(scalar("SELECT Estado_Empleado FROM Empleado").toString(), "S");
    EXPECT_EQ(vinculos(4), (QStringList{"D1=60", "G2"}));

    // Wrong passwords counted meanwhile; re-admitted, the count starts again.
    exec("UPDATE Empleado SET Intentos=5");
    key(w->TxtNombre, Qt::Key_F6);
    choose(w->cmbEstado, QStringLiteral("Activo"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(table("SELECT Estado_Empleado, Intentos FROM Empleado"), QStringList{"A|0"});
}

TEST_F(FrmUsuariosTest, RefusedSavesWriteNothingAndKeepEditing) {
    empleado(7, "ana", 0, {2});
    auto* w = open<FrmUsuarios>();
    struct Case {
        const char* what;
        const char* usuario;
        bool grupo;
        const char* costo;   // typed into the cost of COCINA (nullptr: no department)
        QString password;    // empty: the dialog is cancelled; null: no dialog opens
        QStringList boxes;
    };
    const QList<Case> cases = {
        {"no user name", "", true, nullptr, QString(), {"Falta el campo de Usuario"}},
        {"no group", "luis", false, nullptr, QString(), {"El usuario debe de tener al menos un grupo asociado."}},
        {"password dialog cancelled", "luis", true, nullptr, QStringLiteral(""), {}},
        {"user name taken, other capitals", "ANA", true, "15", QStringLiteral("Clave-1"), {"Ya existe el usuario"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        key(w->TxtNombre, Qt::Key_Insert);
        type(w->txtUsuario, QString::fromUtf8(c.usuario));
        type(w->TxtNombre, QStringLiteral("Luis"));
        type(w->txtPaterno, QStringLiteral("Soto"));
        type(w->txtMaterno, QStringLiteral("Ruiz"));
        if (c.grupo) pasar(w->sprGrupos, "CAJEROS", w->cmdAgregar);
        if (c.costo) {
            pasar(w->sprDepartamentos, "COCINA", w->cmdAgregarDep);
            typeCell(w->sprDepartamentosXUsuario, 3, 1, QString::fromUtf8(c.costo));
        }
        takeBoxes();   // what the boxes said when left empty
        const auto save = [&] { key(w->TxtNombre, Qt::Key_F5); };
        if (c.password.isNull()) save();
        else conContraseña(save, c.password);
        EXPECT_EQ(takeBoxes(), c.boxes);
        EXPECT_TRUE(w->formas().Edicion());
        EXPECT_EQ(count("Empleado"), 1);
        EXPECT_EQ(count("EmpleadosXGrupo"), 1);
        EXPECT_EQ(count("CostosXEmpleado"), 0);
        EXPECT_EQ(w->txtUsuario->text(), QString::fromUtf8(c.usuario));
        key(w->TxtNombre, Qt::Key_Escape);
        EXPECT_EQ(w->txtUsuario->text(), "ana");
    }

    // A cost cell takes no letters: left empty, the cost is 0.
    key(w->TxtNombre, Qt::Key_F6);
    pasar(w->sprDepartamentos, "SERVICIO", w->cmdAgregarDep);
    f5(typeCellOpen(w->sprDepartamentosXUsuario, 3, 1, QStringLiteral("abc")));
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_EQ(vinculos(7), (QStringList{"D2=0", "G2"}));
}

TEST_F(FrmUsuariosTest, DeleteWaitsForTheSessionAndTakesTheLoginAlong) {
    const QString login = rol(true), enUso = rol(true);
    empleado(3, login.toUpper(), 0, {2, 3}, {{1, "40"}});
    empleado(5, "despues", 0, {3});
    empleado(6, enUso, 0, {2}, {{2, "10"}});
    rows().insert("HorasXEmpleado", {{"Id_Empleado", 6}, {"Fecha_Trabajo", "01012024"}});
    auto* w = open<FrmUsuarios>();
    ASSERT_EQ(w->lblId->text(), "3");
    // The boxes of the data-access object speak for the window in use: the delete leaves the title
    // they take when no window is in use as it was.
    const QString titleWithoutWindow = data::Acceso_Datos().CpsTitulo;

    QString connection = QStringLiteral("sesion_") + login;
    {
        QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        s.setHostName(testsupport::pgHost());
        s.setPort(testsupport::pgPort());
        s.setUserName(login);
        s.setDatabaseName(dbName());
        ASSERT_TRUE(s.open()) << s.lastError().text().toStdString();
    }
    boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    EXPECT_EQ(takeBoxes(), (QStringList{"¿Esta seguro de borrar al usuario?",
                                        "No es posible eliminar al usuario por estar en sesión"}));
    EXPECT_EQ(vinculos(3), (QStringList{"D1=40", "G2", "G3"}));
    EXPECT_TRUE(existe(login));

    // Signed out: the rows go together, then the login; the next employee shows.
    QSqlDatabase::database(connection).close();
    QSqlDatabase::removeDatabase(connection);
    QElapsedTimer clock;
    clock.start();
    while (scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename='%1'").arg(login)).toInt() > 0 &&
           clock.elapsed() < 5000)
        QTest::qWait(20);
    boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    EXPECT_EQ(takeBoxes(), QStringList{"¿Esta seguro de borrar al usuario?"});
    EXPECT_EQ(count("Empleado", "Id_Empleado=3"), 0);
    EXPECT_EQ(vinculos(3), QStringList{});
    EXPECT_FALSE(existe(login));
    EXPECT_EQ(w->lblId->text(), "5");
    EXPECT_EQ(column(w->sprGruposXUsuario, 2), QStringList{"CAJEROS"});

    // A user name that is no database login: the employee goes all the same.
    boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    EXPECT_EQ(takeBoxes(), QStringList{"¿Esta seguro de borrar al usuario?"});
    EXPECT_EQ(count("Empleado", "Id_Empleado=5"), 0);
    ASSERT_EQ(w->lblId->text(), "6");

    // A row still in use stays with all its links, and so does its login; No deletes nothing.
    boxes().queue(MsgAnswer::No);
    key(w->TxtNombre, Qt::Key_Delete);
    boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    EXPECT_EQ(takeBoxes(), (QStringList{"¿Esta seguro de borrar al usuario?", "¿Esta seguro de borrar al usuario?",
                                        "No se puede borrar este registro por estar en uso en la tabla HorasXEmpleado"}));
    EXPECT_EQ(vinculos(6), (QStringList{"D2=10", "G2"}));
    EXPECT_TRUE(existe(enUso));
    EXPECT_EQ(data::Acceso_Datos().CpsTitulo, titleWithoutWindow);
}

TEST_F(FrmUsuariosTest, TheDropFunctionDropsOnlyEmployeeLogins) {
    const QString miembro = rol(true), ajeno = rol(false), superusuario = rol(true, true);
    // Called as the program's login, the only role besides its owner that may run it.
    exec("SET ROLE kavro_db");
    const auto drop = [&](const QString& name) {
        QSqlQuery q(db());
        const bool ok = q.exec(QStringLiteral("SELECT Borrar_Login_Empleado('%1')").arg(name)) && q.next();
        return ok ? q.value(0).toString() : QStringLiteral("refused");
    };
    EXPECT_EQ(drop(ajeno), "refused");
    EXPECT_EQ(drop(superusuario), "refused");
    EXPECT_EQ(drop(QStringLiteral("kavro_db")), "refused");
    EXPECT_EQ(drop(QStringLiteral("nadie_%1").arg(getpid())), "0");
    EXPECT_EQ(drop(miembro.toUpper()), "1");
    exec("RESET ROLE");
    EXPECT_FALSE(existe(miembro));
    EXPECT_TRUE(existe(ajeno));
    EXPECT_TRUE(existe(superusuario));
    EXPECT_EQ(table(QStringLiteral("SELECT has_function_privilege('%1', 'borrar_login_empleado(text)', 'EXECUTE'), "
                                   "has_function_privilege('kavro_db', 'borrar_login_empleado(text)', 'EXECUTE')")
                        .arg(ajeno)),
              QStringList{"false|true"});
}

TEST_F(FrmUsuariosTest, TheDropFunctionTakesTheExactNameFirst) {
    const QString low = QStringLiteral("t_cap_%1").arg(getpid()), up = low.toUpper();
    rolExacto(low + "_a", true);   // two employee logins in other capitals
    rolExacto(up + "_A", true);
    rolExacto(low + "_b", false);  // the program's own login, and an employee login in capitals
    rolExacto(up + "_B", true);
    rolExacto(up + "_C", true);    // only in other capitals
    rolExacto(up + "_D", true);    // twice in other capitals
    rolExacto(low + "_D", true);
    exec("SET ROLE kavro_db");
    const auto drop = [&](const QString& name) {
        QSqlQuery q(db());
        const bool ok = q.exec(QStringLiteral("SELECT Borrar_Login_Empleado('%1')").arg(name)) && q.next();
        return ok ? q.value(0).toString() : QStringLiteral("refused");
    };
    EXPECT_EQ(drop(low + "_a"), "1");
    EXPECT_EQ(drop(low + "_b"), "refused");
    EXPECT_EQ(drop(low + "_c"), "1");
    EXPECT_EQ(drop(low + "_d"), "refused");
    exec("RESET ROLE");
    struct Left {
        QString role;
        bool exists;
    };
    for (const Left& l : {Left{low + "_a", false}, Left{up + "_A", true}, Left{low + "_b", true}, Left{up + "_B", true},
                          Left{up + "_C", false}, Left{up + "_D", true}, Left{low + "_D", true}})
        EXPECT_EQ(existe(l.role), l.exists) << l.role.toStdString();
}

TEST_F(FrmUsuariosTest, ALoginTheServerWillNotDropStaysAndTheWindowSaysSo) {
    const QString login = rol(true);
    exec(QStringLiteral("CREATE TABLE t_propia (x int); ALTER TABLE t_propia OWNER TO %1").arg(login));
    empleado(3, login, 0, {2});
    auto* w = open<FrmUsuarios>();
    boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    const QStringList shown = takeBoxes();
    ASSERT_EQ(shown.size(), 2) << shown.join(" | ").toStdString();
    EXPECT_EQ(shown[0], "¿Esta seguro de borrar al usuario?");
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Se borró al empleado, pero su usuario de la base de datos \"%1\" "
                                                   "no se pudo eliminar y sigue existiendo: ")
                                        .arg(login)))
        << shown[1].toStdString();
    EXPECT_EQ(count("Empleado", "Id_Empleado=3"), 0);
    EXPECT_TRUE(existe(login));
}

TEST_F(FrmUsuariosTest, PasswordChangeAndCardReset) {
    empleado(2, "ana", 0, {2});
    exec("UPDATE Empleado SET Intentos=4");
    auto* w = open<FrmUsuarios>();
    conContraseña([&] { QTest::mouseClick(w->cmdCambiar, Qt::LeftButton); }, QStringLiteral("Nueva-2"));
    EXPECT_EQ(takeBoxes(), QStringList{"Contraseña cambiada"});
    EXPECT_EQ(descifrar(scalar("SELECT Contraseña FROM Empleado").toString()), "Nueva-2");
    EXPECT_EQ(scalar("SELECT Intentos FROM Empleado").toInt(), 0);
    // Cancelled: nothing changes and nothing is said.
    conContraseña([&] { QTest::mouseClick(w->cmdCambiar, Qt::LeftButton); }, QString());
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_EQ(descifrar(scalar("SELECT Contraseña FROM Empleado").toString()), "Nueva-2");

    QTest::mouseClick(w->cmdBorrarTarjeta, Qt::LeftButton);
    EXPECT_EQ(takeBoxes(), QStringList{"Se ha borrado con exito!"});
    EXPECT_EQ(scalar("SELECT Num_Tarjeta FROM Empleado").toString(), "");
    // While a new employee is typed there is no card to reset.
    key(w->TxtNombre, Qt::Key_Insert);
    takeBoxes();
    QTest::mouseClick(w->cmdBorrarTarjeta, Qt::LeftButton);
    EXPECT_EQ(takeBoxes(), (QStringList{"Este campo no puede estar vacío", "Imposible borrar tarjeta!"}));
}

TEST_F(FrmUsuariosTest, AUserWhoIsNoUserAdministrator) {
    data::loginState().Admin_Usuarios_Actual = false;
    empleado(1, "jefa", 1, {1});
    empleado(2, "beto", 0, {1, 2});
    auto* w = open<FrmUsuarios>();
    // Neither the user administrators nor the ADMIN groups show.
    EXPECT_EQ(w->Recordset_de_Busqueda()->recordCount(), 1);
    EXPECT_EQ(column(w->sprGruposXUsuario, 2), QStringList{"MESEROS"});
    EXPECT_EQ(column(w->sprGrupos, 2), QStringList{"CAJEROS"});
    key(w->TxtNombre, Qt::Key_F6);
    EXPECT_FALSE(w->chkUsuarios->isEnabled());
    // A group renamed to ADMIN by another station after the window read it is refused on save.
    exec("UPDATE Grupo_Trabajo SET Nombre_Grupo_Trabajo='ADMIN CAJA' WHERE ID_Grupo_Trabajo=3");
    pasar(w->sprGrupos, "CAJEROS", w->cmdAgregar);
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Solo un administrador de usuarios puede asignar el grupo ADMIN CAJA"});
    EXPECT_EQ(vinculos(2), (QStringList{"G1", "G2"}));
    // Without it the save keeps the ADMIN group the user cannot see.
    pasar(w->sprGruposXUsuario, "CAJEROS", w->cmdQuitar);
    pasar(w->sprGruposXUsuario, "MESEROS", w->cmdQuitar);
    pasar(w->sprGrupos, "MESEROS", w->cmdAgregar);
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_EQ(vinculos(2), (QStringList{"G1", "G2"}));

    // Made a user administrator by another station meanwhile: neither saved nor given a password.
    exec("UPDATE Empleado SET Admin_Usuarios=1, Nombre_Empleado='BETO' WHERE Id_Empleado=2");
    key(w->TxtNombre, Qt::Key_F6);
    QTest::mouseClick(w->cmdBorrarTarjeta, Qt::LeftButton);   // nor is the card wiped
    EXPECT_EQ(takeBoxes(), QStringList{"Imposible borrar tarjeta!"});
    EXPECT_EQ(scalar("SELECT Num_Tarjeta FROM Empleado WHERE Id_Empleado=2").toString(), "123456");
    retype(w->TxtNombre, QStringLiteral("Otro"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{kNoDisponible});
    key(w->TxtNombre, Qt::Key_Escape);
    conContraseña([&] { QTest::mouseClick(w->cmdCambiar, Qt::LeftButton); }, QStringLiteral("Tomada-1"));
    EXPECT_EQ(takeBoxes(), QStringList{kNoDisponible});
    EXPECT_EQ(table("SELECT Nombre_Empleado, Admin_Usuarios, COALESCE(Contraseña, '-') FROM Empleado WHERE Id_Empleado=2"),
              QStringList{"BETO|1|-"});

    // A new employee is offered every group, but not given an ADMIN one.
    key(w->TxtNombre, Qt::Key_Insert);
    EXPECT_EQ(column(w->sprGrupos, 2), (QStringList{"ADMINISTRADORES", "MESEROS", "ADMIN CAJA"}));
    type(w->txtUsuario, QStringLiteral("nuevo"));
    for (QLineEdit* box : {w->TxtNombre, w->txtPaterno, w->txtMaterno}) type(box, QStringLiteral("X"));
    pasar(w->sprGrupos, "ADMINISTRADORES", w->cmdAgregar);
    takeBoxes();   // the boxes left empty on the way
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Solo un administrador de usuarios puede asignar el grupo ADMINISTRADORES"});
    EXPECT_EQ(count("Empleado"), 2);
    key(w->TxtNombre, Qt::Key_Escape);
}

}  // namespace

namespace {

const QString kCambiado = QStringLiteral("Otra estación modificó este registro mientras usted lo editaba.");

// Two stations on one employee: the save writes only the fields, groups and costs the person
// changed; another station's address, group and cost meanwhile stay as stored. The same field
// changed by both is refused, the window then shows the employee as stored now with the person's
// typing over it, and a second F5 stores only the typing.
TEST_F(FrmUsuariosTest, TheSaveWritesOnlyWhatThePersonChanged) {
    empleado(4, "beto", 0, {2}, {{1, "55"}});
    exec("UPDATE Empleado SET Calle_Numero='REFORMA 1', Colonia='ROMA' WHERE Id_Empleado=4");
    auto* w = open<FrmUsuarios>();
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("Roberto"));
    pasar(w->sprGrupos, "CAJEROS", w->cmdAgregar);
    exec("UPDATE Empleado SET Calle_Numero='INSURGENTES 2' WHERE Id_Empleado=4");
    exec("INSERT INTO EmpleadosXGrupo (ID_Empleado, ID_Grupo_Trabajo) VALUES (4, 1)");
    exec("INSERT INTO CostosXEmpleado (ID_Empleado, ID_Departamento, Costo_Hora) VALUES (4, 2, 40)");
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_FALSE(w->formas().Edicion());
    EXPECT_EQ(table("SELECT Nombre_Empleado || '|' || Calle_Numero FROM Empleado"), QStringList{"Roberto|INSURGENTES 2"});
    EXPECT_EQ(vinculos(4), (QStringList{"D1=55", "D2=40", "G1", "G2", "G3"}));

    key(w->TxtNombre, Qt::Key_F6);
    retype(w->txtDomicilio, QStringLiteral("Juarez 3"));
    exec("UPDATE Empleado SET Calle_Numero='MADERO 4', Colonia='CENTRO' WHERE Id_Empleado=4");
    key(w->TxtNombre, Qt::Key_F5);
    const auto shown = boxes().shown();
    EXPECT_EQ(takeBoxes(), QStringList{kCambiado + QStringLiteral("\nAhora está así: Domicilio: MADERO 4")});
    EXPECT_TRUE(shown.value(0).detail.endsWith(QStringLiteral("No se guardó nada; lo que escribió sigue en la ventana.")));
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(w->txtDomicilio->text(), "Juarez 3");
    EXPECT_EQ(w->txtColonia->text(), "CENTRO");
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_EQ(table("SELECT Nombre_Empleado || '|' || Calle_Numero || '|' || Colonia FROM Empleado"),
              QStringList{"Roberto|Juarez 3|CENTRO"});
}

}  // namespace
