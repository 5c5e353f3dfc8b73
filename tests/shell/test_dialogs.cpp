// The password dialog, the script window and the About box.
#include "ShellFixture.h"

#include "cipher/clsDES.h"
#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "shell/FrmAcerca.h"
#include "shell/FrmCatEstandariza.h"
#include "shell/MDIPrincipal.h"
#include "shell/ProveedorClaves.h"
#include "shell/frmContrasena.h"
#include "shell/frmInicio.h"
#include "support/Screenshot.h"
#include "support/Scripted.h"
#include "support/WaitBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMap>
#include <QRegularExpression>
#include <QTranslator>
#include <QTreeView>
#include "platform/FileDialog.h"
#include "shell/Startup.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include "grid/Grid.h"
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include "centraldb/DbConnection.h"
#include "platform/LockWait.h"
#include "support/DbFixture.h"
#include <future>
#include <thread>

using namespace shelltest;
using platform::MsgIcon;
using testsupport::boxes;

namespace {

// Clears the box first so that a box reused across cases, or across calls in one case, ends up
// holding only the given text. The typing itself is left to typeInto, so the dialog sees input
// arrive in the box rather than a value set from outside.
void type(QLineEdit* box, const QString& text) {
    box->clear();
    typeInto(box, text);
}

// Turns a stored password back into its text with a clsDES keyed by kKey. The change test can then
// compare the column's content with what was typed instead of with its stored form.
QString plain(const QString& storedText) {
    cipher::clsDES des;
    des.Key(kKey);
    return des.DecryptString(storedText, QString(), true);
}

}  // namespace

// Each case gets a fresh dialog in collect mode (bCambio false) and types both boxes inside the
// modal hook. It presses Aceptar and records whether the dialog closed; the boxes shown, their
// icon and bCancelar are checked once exec has returned.
TEST(PasswordDialog, CollectModeChecksAndHandsBackThePassword) {
    TestSettings settings;
    struct Case {
        const char* what;
        QString password;
        QString confirm;
        QStringList boxes;
        bool returned;
    };
    // The two code-page cases differ only in whether every character has a Windows-1252 form: ā
    // has none, while ñ and € do. Each case runs on its own dialog and a cleared boxes() list, so
    // the order of the cases does not matter.
    const QList<Case> cases = {
        {"empty password", "", "", {"La contraseña es requerida"}, false},
        {"empty confirmation", "Nueva-1", "", {"Las contraseñas no coinciden"}, false},
        {"letter case differs", "Abc", "abc", {"Las contraseñas no coinciden"}, false},
        {"outside the code page", QStringLiteral("clave-ā"), QStringLiteral("clave-ā"),
         {shell::frmContraseña::unsupportedCharactersMessage()}, false},
        {"Windows-1252 letters are fine", QStringLiteral("Añejo-€"), QStringLiteral("Añejo-€"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so the texts compared below are only those this case's dialog showed.
        boxes().clear();
        shell::frmContraseña dlg;
        // Collect mode keeps txtActual hidden. bCancelar starts false so that a true value
        // afterwards can only have come from the dialog itself.
        dlg.bCambio = false;
        dlg.bCancelar = false;
        bool done = false;
        // The hook runs while exec below is in its modal loop, which is the only point at which
        // the widgets of a modal dialog can be driven from the test.
        onModal([&](QWidget*) {
            EXPECT_TRUE(dlg.txtActual->isHidden());
            EXPECT_EQ(dlg.focusWidget(), dlg.txtContraseña);
            type(dlg.txtContraseña, c.password);
            type(dlg.txtConfirma, c.confirm);
            // Each box shows one "*" per character.
            for (QLineEdit* box : {dlg.txtContraseña, dlg.txtConfirma})
                EXPECT_EQ(box->displayText(), QString(box->text().size(), QLatin1Char('*')));
            QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
            // True only when Aceptar accepted the input and closed the dialog; a refusal leaves it
            // on screen.
            done = !dlg.isVisible();
            if (!done) {
                // Refused: both new-password boxes are emptied (an empty one stays empty).
                EXPECT_TRUE(dlg.txtConfirma->text().isEmpty());
                EXPECT_EQ(dlg.focusWidget(), dlg.txtContraseña);
                // On a refusal the dialog is still open, so Cancel ends exec; that is why a
                // refused case expects bCancelar to be true.
                QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
            }
        });
        dlg.exec();
        EXPECT_EQ(boxes().texts(), c.boxes);
        for (const auto& b : boxes().shown()) EXPECT_EQ(b.icon, MsgIcon::Information);
        EXPECT_EQ(done, c.returned);
        // bCancelar must be the inverse of a successful return. It is false after an accepted
        // password and true after a refusal that was followed by Cancel.
        EXPECT_EQ(dlg.bCancelar, !c.returned);
        if (c.returned) {
            EXPECT_EQ(dlg.Contraseña(), c.password);
        }
    }

    // Esc presses "Aceptar": with both boxes filled and equal the password comes back.
    shell::frmContraseña dlg;
    dlg.bCambio = false;
    dlg.bCancelar = false;
    onModal([&](QWidget*) {
        type(dlg.txtContraseña, QStringLiteral("Otra-2"));
        type(dlg.txtConfirma, QStringLiteral("Otra-2"));
        // Escape goes to the confirmation box. exec returns because the dialog took it as Aceptar,
        // which the checks below prove by bCancelar being false and the typed text coming back.
        QTest::keyClick(dlg.txtConfirma, Qt::Key_Escape);
    });
    dlg.exec();
    EXPECT_FALSE(dlg.bCancelar);
    EXPECT_EQ(dlg.Contraseña(), QStringLiteral("Otra-2"));
}

// An empty subclass, so these tests get ShellDbTest's database setup under their own suite name.
class PasswordChangeTest : public ShellDbTest {};

// The change is driven through the main window's menu item, so the dialog appears as the program
// opens it: in change mode, with txtActual shown and focused.
TEST_F(PasswordChangeTest, ChangeModeStoresOnlyAfterTheUpdateSucceeded) {
    // Intentos starts at 2, so the last check can show that a successful change sets the count
    // back to 0.
    addEmployee(3, QStringLiteral("ana"), QStringLiteral("Vieja-1"), QStringLiteral("A"), 2);
    // Makes employee 3 the current one, so the dialog checks the current password against row 3
    // and writes to row 3.
    data::loginState().ID_Empleado_Actual = 3;
    shell::MDIPrincipal main;
    // The item is made visible before it is triggered, so the test does not depend on how the main
    // window shows its menu.
    main.item(QStringLiteral("mnuUtlContraseña"))->setVisible(true);

    // Registers the modal hook and then triggers the menu. The hook types all three boxes and
    // presses Aceptar, and presses Cancel if the dialog stayed open after a refusal, so every call
    // returns.
    const auto change = [&](const QString& current, const QString& fresh) {
        // The hook copies current and fresh by value and gets the dialog as the modal widget it is
        // handed.
        onModal([=](QWidget* w) {
            auto* dlg = static_cast<shell::frmContraseña*>(w);
            EXPECT_EQ(dlg->objectName(), QStringLiteral("frmContraseña"));
            EXPECT_FALSE(dlg->txtActual->isHidden());
            EXPECT_EQ(dlg->focusWidget(), dlg->txtActual);
            testsupport::snap(dlg, QStringLiteral("frmContrasena_cambio"));
            type(dlg->txtActual, current);
            type(dlg->txtContraseña, fresh);
            type(dlg->txtConfirma, fresh);
            EXPECT_EQ(dlg->txtActual->displayText(), QString(current.size(), QLatin1Char('*')));
            QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
            if (dlg->isVisible()) QTest::mouseClick(dlg->cmdCancel, Qt::LeftButton);
        });
        main.item(QStringLiteral("mnuUtlContraseña"))->trigger();
    };
    // Reads the raw column for row 3, still in its stored form, so refused changes can be compared
    // with the value saved before.
    const auto storedNow = [&] { return scalar(QStringLiteral("SELECT Contraseña FROM Empleado WHERE Id_Empleado=3")).toString(); };
    const QString before = storedNow();

    // The current password must be the stored one.
    change(QStringLiteral("otra"), QStringLiteral("Nueva-1"));
    EXPECT_EQ(boxes().texts(), QStringList{QStringLiteral("La contraseña actual no es correcta")});
    EXPECT_EQ(boxes().shown().value(0).icon, MsgIcon::Exclamation);
    EXPECT_EQ(storedNow(), before);

    // The update refused by the server: its error, and no "changed".
    exec(QStringLiteral("CREATE FUNCTION no_cambios() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$BEGIN RAISE EXCEPTION 'cambios bloqueados'; END$$"));
    exec(QStringLiteral("CREATE TRIGGER bloqueo BEFORE UPDATE ON Empleado FOR EACH ROW EXECUTE FUNCTION no_cambios()"));
    boxes().clear();
    change(QStringLiteral("Vieja-1"), QStringLiteral("Nueva-1"));
    // Only the absence of the success text is checked, leaving the exact error wording open. The
    // unchanged column shows that nothing was written.
    EXPECT_FALSE(boxes().texts().contains(QStringLiteral("Contraseña cambiada")));
    EXPECT_EQ(storedNow(), before);
    // Only the trigger is dropped, so the next change reaches the table again.
    exec(QStringLiteral("DROP TRIGGER bloqueo ON Empleado"));

    boxes().clear();
    change(QStringLiteral("Vieja-1"), QStringLiteral("Nueva-1"));
    EXPECT_EQ(boxes().texts(), QStringList{QStringLiteral("Contraseña cambiada")});
    // Deciphering the column gives the new text, which shows the password was saved in its stored
    // form and not as typed.
    EXPECT_EQ(plain(storedNow()), QStringLiteral("Nueva-1"));
    // The 2 set at the start is back to 0 after the successful change.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Intentos FROM Empleado WHERE Id_Empleado=3")).toInt(), 0);
}

// SetUp grants the pipe-delimited permission string "|OPERACION|". The permission test replaces it
// to see the script window refuse.
class ScriptWindowTest : public ShellDbTest {
protected:
    void SetUp() override {
        ShellDbTest::SetUp();
        data::loginState().Permisos_Actuales = QStringLiteral("|OPERACION|");
    }
    // Runs a one-value query on the program's own connection and returns the first column of its
    // first row, or an empty string when there is no row. It reads session settings as that
    // connection sees them.
    QString show(const QString& what) {
        QSqlQuery q = data::Acceso_Datos().Conexion().select(what);
        return q.next() ? q.value(0).toString() : QString();
    }
    // Runs `script` in the script window opened from "&Abrir Script", and hands the window to `check`.
    void runFromFile(const QByteArray& content, std::function<void(shell::FrmCatEstandariza*)> check) {
        const QString path = settings->folder() + QStringLiteral("/consulta.sql");
        QFile f(path);
        // An ASSERT inside a void helper returns only from the helper. The calling test goes on,
        // and ran stays false.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        testsupport::files().queue(path);
        shell::MDIPrincipal main;
        bool ran = false;
        onModal([&](QWidget* w) {
            auto* window = static_cast<shell::FrmCatEstandariza*>(w);
            QTest::mouseClick(window->CmdEjecutar, Qt::LeftButton);
            check(window);
            ran = true;
            QTest::mouseClick(window->CmdCerrar, Qt::LeftButton);
        });
        main.item(QStringLiteral("mnuAbrirScript"))->trigger();
        // ran is set only inside the hook, so this shows that the script window did appear as a
        // modal window.
        EXPECT_TRUE(ran);
        // Closing the script window leaves the main window open.
        EXPECT_EQ(shell::mainForm(), &main);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The first file request the program made carried the title "Abrir Script".
        EXPECT_EQ(testsupport::files().asked().value(0).title, QStringLiteral("Abrir Script"));
    }
    // A statement on the program's connection still works, outside any transaction.
    void expectConnectionClean() {
        QSqlQuery q = data::Acceso_Datos().Conexion().select(QStringLiteral("SELECT COUNT(*) FROM Parametros WHERE ID_Parametro LIKE 'PRUEBA%'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), count(QStringLiteral("Parametros"), QStringLiteral("ID_Parametro LIKE 'PRUEBA%'")));
    }
};

// The open-script dialog (Qt's own, where the system offers none) speaks Spanish: no English
// word in its labels, buttons, tips, menus or file list (a folder is a "Carpeta", a script an
// "Archivo SQL", the dates day first in digits).
TEST_F(ScriptWindowTest, TheOpenScriptDialogSpeaksSpanish) {
    // A null translator means Qt's Spanish files were not found, and the test stops with that
    // reason. The translator is removed again at the end.
    QTranslator* spanish = shell::installSpanishTranslations(*qApp);
    ASSERT_NE(spanish, nullptr) << "Qt's Spanish translations are not installed";
    // Passing nullptr makes the program show a real QFileDialog. The scripted service that comes
    // back is kept so it can be put back afterwards.
    auto scripted = platform::setFileDialogService(nullptr);   // the program's own dialog
    // One folder and one file give the listing exactly two rows: one "Carpeta" and one "Archivo
    // SQL".
    ASSERT_TRUE(QDir(settings->folder()).mkpath(QStringLiteral("guiones")));
    QFile f(settings->folder() + QStringLiteral("/consulta.sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SELECT 1\n");
    f.close();
    shell::MDIPrincipal main;
    QStringList texts;
    QMap<QString, QString> kinds;
    bool seen = false;
    onModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        seen = true;
        // Detail mode lists the folder in a QTreeView with header columns. That view holds the
        // rows and column texts read below.
        dialog->setViewMode(QFileDialog::Detail);
        dialog->setDirectory(settings->folder());
        auto* view = dialog->findChild<QTreeView*>();
        ASSERT_NE(view, nullptr);
        QAbstractItemModel* list = view->model();
        // The listing fills in after the directory is set. The loop polls in 20 ms steps, for at
        // most 5000 ms, until both rows are there.
        for (int waited = 0; list->rowCount(view->rootIndex()) < 2 && waited < 5000; waited += 20) QTest::qWait(20);
        ASSERT_EQ(list->rowCount(view->rootIndex()), 2);
        // The header texts come first. Then, for each row, every column except column 0 is taken,
        // since column 0 is the file name, which is never translated.
        for (int c = 0; c < list->columnCount(view->rootIndex()); ++c)
            texts << list->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < list->rowCount(view->rootIndex()); ++r) {
            for (int c = 1; c < list->columnCount(view->rootIndex()); ++c)
                texts << list->index(r, c, view->rootIndex()).data().toString();
            // Maps each entry's name to column 2, the type column, so the folder and the script
            // can be checked by name.
            kinds[list->index(r, 0, view->rootIndex()).data().toString()] =
                list->index(r, 2, view->rootIndex()).data().toString();
        }
        // Every child widget's label or button text, tooltip and accessible name is added. The
        // actions are added too, since they carry the texts of the dialog's menus.
        for (QWidget* child : dialog->findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(child)) texts << label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(child)) texts << button->text();
            texts << child->toolTip() << child->accessibleName();
        }
        for (QAction* a : dialog->findChildren<QAction*>()) texts << a->text();
        // Rejecting the dialog means the program gets no file and opens no script window.
        dialog->reject();
    });
    main.item(QStringLiteral("mnuAbrirScript"))->trigger();
    // The scripted service and the translator are restored before the first ASSERT that could end
    // the test, so a failure never leaves the real dialog or the Spanish texts in place for later
    // tests.
    platform::setFileDialogService(std::move(scripted));
    QCoreApplication::removeTranslator(spanish);
    ASSERT_TRUE(seen);
    EXPECT_EQ(kinds.value(QStringLiteral("guiones")), QStringLiteral("Carpeta"));
    EXPECT_EQ(kinds.value(QStringLiteral("consulta.sql")), QStringLiteral("Archivo SQL"));
    // Word boundaries keep Spanish words that merely contain these letters from matching. The
    // month abbreviations catch dates written with English month names.
    static const QRegularExpression english(QStringLiteral(
        "\\b(Folder|Files?|Directory|Look|Open|Cancel|Name|Size|Type|Date|Modified|Back|Forward|Parent|Create|"
        "New|List|Detail|View|Computer|Show|Hidden|Rename|Delete|Drive|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|"
        "Nov|Dec)\\b"));
    for (const QString& t : texts) EXPECT_FALSE(english.match(t).hasMatch()) << t.toStdString();
}

// Commas and double quotes appear both in the values and in a column name. They must reach the
// grid verbatim, and the window must show the file exactly as written.
TEST_F(ScriptWindowTest, AFileRunsAsWrittenAndShowsItsRows) {
    const QByteArray script =
        "-- dos filas, con comas y comillas\n"
        "SELECT 'uno, dos' AS \"Texto, con coma\", 1 AS n\n"
        "UNION ALL SELECT 'tres \"cuatro\"', 2\n"
        "ORDER BY n;\n";
    runFromFile(script, [&](shell::FrmCatEstandariza* w) {
        // The whole file, its comment line included, is in txtScript unchanged.
        EXPECT_EQ(w->txtScript->text(), QString::fromUtf8(script));
        EXPECT_EQ(w->txtResult->text(), QStringLiteral("El script se corrio con exito!"));
        // Two data rows and two columns, with the header not counted among the rows.
        ASSERT_EQ(w->sprResultados->maxRows(), 2);
        ASSERT_EQ(w->sprResultados->maxCols(), 2);
        // The grid is indexed from 1 as (column, row). The SQL's second row, first column, is
        // therefore text(1, 2) = "tres \"cuatro\"", and its second row, second column, is text(2,
        // 2) = "2".
        EXPECT_EQ(w->sprResultados->colHeaderText(1), QStringLiteral("Texto, con coma"));
        EXPECT_EQ(w->sprResultados->text(1, 1), QStringLiteral("uno, dos"));
        EXPECT_EQ(w->sprResultados->text(1, 2), QStringLiteral("tres \"cuatro\""));
        EXPECT_EQ(w->sprResultados->text(2, 2), QStringLiteral("2"));
        testsupport::snap(w, QStringLiteral("FrmCatEstandariza"));
    });
}

TEST_F(ScriptWindowTest, ALongFileRunsWhole) {
    // Longer than a text box holds by default: nothing of it may be cut off.
    const QByteArray script = "SELECT 1 AS n;\n-- " + QByteArray(40000, 'x') + "\nSELECT 2 AS n;\n";
    runFromFile(script, [&](shell::FrmCatEstandariza* w) {
        // The size matches the byte count because every character here is ASCII.
        EXPECT_EQ(w->txtScript->text().size(), script.size());
        EXPECT_EQ(w->txtResult->text(), QStringLiteral("El script se corrio con exito!"));
        // One row holding "2" means the text was read to its end and its last statement ran.
        ASSERT_EQ(w->sprResultados->maxRows(), 1);
        EXPECT_EQ(w->sprResultados->text(1, 1), QStringLiteral("2"));
    });
}

TEST_F(ScriptWindowTest, TypedStatementsErrorsAndLeftoverTransactions) {
    shell::FrmCatEstandariza w;
    w.show();
    // Clears the box, types the statement, and runs it with Enter rather than with the button.
    const auto run = [&](const QString& sql) {
        w.txtScript->clear();
        typeInto(w.txtScript, sql);
        QTest::keyClick(w.txtScript, Qt::Key_Return);   // Enter runs it
    };

    // An UPDATE that changes nothing succeeds and leaves the grid empty.
    run(QStringLiteral("UPDATE Parametros SET Valor_Cad = Valor_Cad WHERE ID_Parametro = 'FECHA_TRABAJO'"));
    EXPECT_EQ(w.txtResult->text(), QStringLiteral("El script se corrio con exito!"));
    EXPECT_EQ(w.sprResultados->maxRows(), 0);

    // A syntax error is reported in txtResult and not in a message box. The text starts with "\r"
    // and names the offending word.
    run(QStringLiteral("SELEC 1"));
    EXPECT_TRUE(w.txtResult->text().startsWith(QLatin1Char('\r')));
    // The cursor sits at 0, so the start of a long message is in view.
    EXPECT_EQ(w.txtResult->cursorPosition(), 0);   // a long message shows from its start
    EXPECT_TRUE(w.txtResult->text().contains(QLatin1String("SELEC")));
    EXPECT_EQ(w.sprResultados->maxRows(), 0);
    EXPECT_TRUE(boxes().texts().isEmpty());
    expectConnectionClean();

    // A transaction the script opens and leaves open is rolled back.
    run(QStringLiteral("BEGIN; INSERT INTO Parametros (ID_Parametro, Valor_Cad) VALUES ('PRUEBA1', 'x')"));
    EXPECT_EQ(w.txtResult->text(), QStringLiteral("El script se corrio con exito!"));
    expectConnectionClean();
    EXPECT_EQ(count(QStringLiteral("Parametros"), QStringLiteral("ID_Parametro = 'PRUEBA1'")), 0);

    // One the script aborts is rolled back too, and the connection goes on.
    run(QStringLiteral("BEGIN; INSERT INTO Parametros (ID_Parametro, Valor_Cad) VALUES ('PRUEBA2', 'x'); SELECT 1/0"));
    EXPECT_TRUE(w.txtResult->text().startsWith(QLatin1Char('\r'))) << "[" << w.txtResult->text().toStdString() << "]";
    expectConnectionClean();

    // The session comes back as the program opened it: settings its quoting relies on, its
    // login and role, the search path.
    const QString searchPath = show(QStringLiteral("SHOW search_path"));
    run(QStringLiteral("SET standard_conforming_strings = off; SET search_path = pg_catalog; "
                       "SET SESSION AUTHORIZATION pg_monitor; SET ROLE pg_read_all_stats"));
    EXPECT_EQ(w.txtResult->text(), QStringLiteral("El script se corrio con exito!"));
    EXPECT_EQ(show(QStringLiteral("SHOW standard_conforming_strings")), QStringLiteral("on"));
    EXPECT_EQ(show(QStringLiteral("SHOW search_path")), searchPath);
    EXPECT_EQ(show(QStringLiteral("SELECT session_user || ' ' || current_user")),
              testsupport::pgUser() + u' ' + testsupport::pgUser());

    // A committed script stays.
    run(QStringLiteral("BEGIN; INSERT INTO Parametros (ID_Parametro, Valor_Cad) VALUES ('PRUEBA3', 'x'); COMMIT"));
    EXPECT_EQ(count(QStringLiteral("Parametros"), QStringLiteral("ID_Parametro = 'PRUEBA3'")), 1);
    expectConnectionClean();
}

// A script's own BEGIN ... COMMIT behind a row another session holds: its statement waits for
// the row like any statement (past the server's deadlock_timeout) and the script commits, the
// busy pointer over the program meanwhile. Behind a session that never lets go, the script stops
// at the statement with the lock's own words (never as an aborted transaction) and its block is
// rolled back; and a deadlock between the script and another session is told as such.
TEST_F(ScriptWindowTest, AScriptsOwnTransactionWaitsForAHeldRow) {
    // The lock-wait setting is given as text.
    setLockWait(QStringLiteral("4"));
    exec(QStringLiteral("INSERT INTO Parametros (ID_Parametro, Valor_Cad) VALUES ('PRUEBA1', 'antes'), "
                        "('PRUEBA2', 'antes')"));
    shell::FrmCatEstandariza w;
    w.show();
    const auto run = [&](const QString& sql) {
        w.txtScript->setText(sql);
        QTest::keyClick(w.txtScript, Qt::Key_Return);
    };
    const auto valor = [&](const char* id) {
        return scalar(QStringLiteral("SELECT Valor_Cad FROM Parametros WHERE ID_Parametro = '%1'").arg(QLatin1String(id)))
            .toString();
    };
    // The program's own connection, whose lock-wait hook the cases below replace.
    centraldb::DbConnection& program = data::Acceso_Datos().Conexion();
    {
        // The other session holds PRUEBA1 with FOR UPDATE until it ends, either when the hook
        // calls end() or when this scope closes.
        testsupport::OtherSession other(dbName());
        other.exec(QStringLiteral("SELECT 1 FROM Parametros WHERE ID_Parametro = 'PRUEBA1' FOR UPDATE"));
        bool busy = false;
        // The hook notes whether an override cursor was up during the wait. After 2000 ms of
        // waiting it ends the other session, so the held row is released and the script can go on,
        // and it always passes the call on to showLockWait.
        program.setLockWaitHook([&](bool waiting, int waitedMs) {
            busy = busy || QApplication::overrideCursor() != nullptr;
            if (waiting && waitedMs >= 2000) other.end();
            return platform::showLockWait(waiting, waitedMs);
        });
        run(QStringLiteral("BEGIN; UPDATE Parametros SET Valor_Cad = 'despues' WHERE ID_Parametro = 'PRUEBA1'; "
                           "UPDATE Parametros SET Valor_Cad = 'despues' WHERE ID_Parametro = 'PRUEBA2'; COMMIT"));
        // The program's hook is put back before this scope closes, because the replacement
        // captures other and busy, which are destroyed there.
        data::Acceso_Datos().restoreWaitHook();
        EXPECT_EQ(w.txtResult->text(), QStringLiteral("El script se corrio con exito!"));
        EXPECT_TRUE(busy);
        // The busy cursor is gone once the run is over.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(valor("PRUEBA1"), "despues");
    EXPECT_EQ(valor("PRUEBA2"), "despues");
    expectConnectionClean();

    // Here the other session holds PRUEBA2 and never lets go. The script updates PRUEBA1 and then
    // waits on PRUEBA2 until the limit, and the message built from 1000 must match the "1" set
    // here.
    setLockWait(QStringLiteral("1"));
    {
        testsupport::OtherSession other(dbName());
        other.exec(QStringLiteral("SELECT 1 FROM Parametros WHERE ID_Parametro = 'PRUEBA2' FOR UPDATE"));
        run(QStringLiteral("BEGIN; UPDATE Parametros SET Valor_Cad = 'otra' WHERE ID_Parametro = 'PRUEBA1'; "
                           "UPDATE Parametros SET Valor_Cad = 'otra' WHERE ID_Parametro = 'PRUEBA2'; COMMIT"));
        EXPECT_EQ(w.txtResult->text(), u'\r' + centraldb::DbConnection::lockWaitMessage(1000));
    }
    // PRUEBA1 still reads "despues", so the script's first update was rolled back with its block.
    EXPECT_EQ(valor("PRUEBA1"), "despues");
    expectConnectionClean();

    // The deadlock: another station takes PRUEBA2 and, once the script (holding PRUEBA1) waits for
    // PRUEBA2, asks for PRUEBA1. The script, which waited first, is the one the server stops.
    setLockWait(QStringLiteral("10"));
    std::promise<void> took, go;
    std::future<void> taken = took.get_future();
    std::shared_future<void> asked = go.get_future().share();
    bool committed = false;
    std::thread station([&] {
        // The station uses its own named connection, so the server sees it as a separate session.
        centraldb::DbConnection c(QStringLiteral("other_station"));
        c.open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
        c.beginTransaction();
        c.execute(QStringLiteral("UPDATE Parametros SET Valor_Cad = 'suya' WHERE ID_Parametro = 'PRUEBA2'"));
        took.set_value();
        asked.wait();
        // The rollback lets the thread end even if the station is the session the server stops.
        // committed then stays false and the test fails.
        try {
            c.execute(QStringLiteral("UPDATE Parametros SET Valor_Cad = 'suya' WHERE ID_Parametro = 'PRUEBA1'"));
            c.commitTransaction();
            committed = true;
        } catch (const centraldb::DbException&) {
            c.rollbackTransaction();
        }
    });
    // The test waits until the station holds PRUEBA2, since otherwise the script could take both
    // rows before the station started.
    taken.wait();
    bool told = false;
    // told makes the hook release go only once, since a second set_value on a std::promise throws
    // std::future_error.
    program.setLockWaitHook([&](bool waiting, int waitedMs) {
        if (waiting && !told) {
            told = true;
            go.set_value();
        }
        return platform::showLockWait(waiting, waitedMs);
    });
    run(QStringLiteral("BEGIN; UPDATE Parametros SET Valor_Cad = 'mia' WHERE ID_Parametro = 'PRUEBA1'; "
                       "UPDATE Parametros SET Valor_Cad = 'mia' WHERE ID_Parametro = 'PRUEBA2'; COMMIT"));
    data::Acceso_Datos().restoreWaitHook();
    // If the script never waited, the station is released here so that join cannot hang.
    if (!told) go.set_value();
    station.join();
    // The script was stopped with the deadlock message, while the station's block committed and
    // wrote both rows.
    EXPECT_EQ(w.txtResult->text(), u'\r' + centraldb::DbConnection::deadlockMessage());
    EXPECT_TRUE(committed);
    EXPECT_EQ(valor("PRUEBA1"), "suya");
    EXPECT_EQ(valor("PRUEBA2"), "suya");
    expectConnectionClean();
}

// A wait stopped by the person: after about a second a small box offers "Cancelar" (Esc does the
// same); the statement is cancelled on the server within a second and the window says so.
TEST_F(ScriptWindowTest, AWaitIsStoppedWithCancelarOrEsc) {
    // PRUEBA1 is written as "antes", and both cases must leave it unchanged.
    exec(QStringLiteral("INSERT INTO Parametros (ID_Parametro, Valor_Cad) VALUES ('PRUEBA1', 'antes')"));
    shell::FrmCatEstandariza w;
    w.show();
    struct Case {
        const char* what;
        std::function<void(QWidget* box)> stop;
    };
    const Case cases[] = {
        {"Cancelar", [](QWidget* box) {
             QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("CmdCancelar")), Qt::LeftButton);
         }},
        {"Esc", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new session per case holds the row. It ends with the iteration, so the next case
        // starts unheld.
        testsupport::OtherSession other(dbName());
        other.exec(QStringLiteral("SELECT 1 FROM Parametros WHERE ID_Parametro = 'PRUEBA1' FOR UPDATE"));
        QElapsedTimer sinceStop;
        // The box is looked for as a person would see it: a window of its own over the program.
        QTimer finder;
        // Every 20 ms the timer scans the top-level windows for a visible frmEspera. It stops only
        // once, as sinceStop guards, and only after holdsUpAnother shows that the statement really
        // is blocked on the server.
        QObject::connect(&finder, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() != QLatin1String("frmEspera") || !top->isVisible() || sinceStop.isValid() ||
                    !other.holdsUpAnother())
                    continue;
                sinceStop.start();
                c.stop(top);
            }
        });
        finder.start(20);
        w.txtScript->setText(QStringLiteral("UPDATE Parametros SET Valor_Cad = 'despues' WHERE ID_Parametro = 'PRUEBA1'"));
        QElapsedTimer clock;
        clock.start();
        // keyClick returns when the run ends. The finder fires during it, so the stop happens
        // inside this call.
        QTest::keyClick(w.txtScript, Qt::Key_Return);
        // This is the time from the stop to the end of the run, or -1 if the box was never found.
        const qint64 stopped = sinceStop.isValid() ? sinceStop.elapsed() : -1;
        finder.stop();
        EXPECT_GE(stopped, 0);
        EXPECT_LT(stopped, 1000);
        EXPECT_LT(clock.elapsed(), 8000);   // well before the bound of 10 s
        EXPECT_EQ(w.txtResult->text(), u'\r' + centraldb::DbConnection::canceledMessage());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // No wait box is left behind after either way of stopping.
        for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_NE(top->objectName(), "frmEspera");
    }
    // Neither stopped update wrote its row.
    EXPECT_EQ(count(QStringLiteral("Parametros"), QStringLiteral("ID_Parametro = 'PRUEBA1' AND Valor_Cad = 'antes'")), 1);
    expectConnectionClean();
}

TEST_F(ScriptWindowTest, WithoutThePermissionNothingRuns) {
    // "|REPORTES|" lacks OPERACION, so both menu items must refuse.
    data::loginState().Permisos_Actuales = QStringLiteral("|REPORTES|");
    const QString refused = QStringLiteral("No tiene permiso para ejecutar scripts");
    shell::MDIPrincipal main;
    for (const char* item : {"mnuEjecutar", "mnuAbrirScript"}) {
        SCOPED_TRACE(item);
        boxes().clear();
        // Each item shows the refusal text and no modal window, and neither asks for a file.
        main.item(QString::fromLatin1(item))->trigger();
        EXPECT_EQ(boxes().texts(), QStringList{refused});
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(testsupport::files().asked().isEmpty());

    // A window that is open all the same runs nothing.
    boxes().clear();
    // A window made directly skips the menu's check. Its Enter must still refuse, leave txtResult
    // empty and insert nothing.
    shell::FrmCatEstandariza w;
    w.show();
    typeInto(w.txtScript, QStringLiteral("INSERT INTO Parametros (ID_Parametro, Valor_Cad) VALUES ('PRUEBA9', 'x')"));
    QTest::keyClick(w.txtScript, Qt::Key_Return);
    EXPECT_EQ(boxes().texts(), QStringList{refused});
    EXPECT_TRUE(w.txtResult->text().isEmpty());
    EXPECT_EQ(count(QStringLiteral("Parametros"), QStringLiteral("ID_Parametro = 'PRUEBA9'")), 0);
}

TEST_F(ScriptWindowTest, TheProgramsLoginReachesRowsAndNothingBeyondTheDatabase) {
    // The program connected with the demo installation's database login.
    const QString login =
        QSettings(QStringLiteral(KAVRO_SOURCE_DIR "/scripts/demo-settings.ini"), QSettings::IniFormat)
            .value(QStringLiteral("Database/User"))
            .toString();
    // The program's connection is reopened below with this login, so it must be non-empty.
    ASSERT_FALSE(login.isEmpty());
    data::Acceso_Datos().Conexion().open(testsupport::pgHost(), dbName(), login, QString());
    // The double quotes make the login a quoted identifier in GRANT and ALTER ROLE, keeping its
    // case.
    const QString role = u'"' + login + u'"';
    struct Case {
        QString script;
        bool runs;
    };
    // Running server programs, reading server files, changing roles and changing permanent tables
    // must all fail. Reading and writing rows and using temporary tables must succeed.
    const QList<Case> cases = {
        {"CREATE TEMP TABLE salida (t text); COPY salida FROM PROGRAM 'echo hola'", false},
        {"COPY (SELECT 1) TO PROGRAM 'cat'", false},
        {"SELECT pg_read_file('/etc/hostname')", false},
        {"GRANT pg_execute_server_program TO " + role, false},
        {"ALTER ROLE " + role + " CREATEROLE", false},
        {"CREATE TABLE propia (x int)", false},
        {"ALTER TABLE Parametros ADD COLUMN otra int", false},
        {"SELECT COUNT(*) FROM Empleado", true},
        {"INSERT INTO Parametros (ID_Parametro, Valor_Cad) VALUES ('PRUEBA', 'x'); "
         "UPDATE Parametros SET Valor_Cad = 'y' WHERE ID_Parametro = 'PRUEBA'; "
         "DELETE FROM Parametros WHERE ID_Parametro = 'PRUEBA'", true},
        // A generated key, and a delete that runs the in-use check.
        {"INSERT INTO Modo_Preparacion (Nombre_Modo_Preparacion, Indicador) VALUES ('PRUEBA', 'P'); "
         "DELETE FROM Modo_Preparacion WHERE Nombre_Modo_Preparacion = 'PRUEBA'", true},
        {"CREATE TEMP TABLE temporal (x int); INSERT INTO temporal VALUES (1)", true},
    };
    shell::FrmCatEstandariza w;
    w.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        w.txtScript->setText(c.script);
        QTest::mouseClick(w.CmdEjecutar, Qt::LeftButton);
        // The success text is the measure of whether a script ran. Any other result text is
        // printed when a case goes the wrong way.
        EXPECT_EQ(w.txtResult->text() == QStringLiteral("El script se corrio con exito!"), c.runs)
            << w.txtResult->text().toStdString();
    }
    // No case changed the user the connection runs as.
    EXPECT_EQ(show(QStringLiteral("SELECT current_user")), login);
}

// The caption, the version label built from the three version macros, and the fixed label are
// checked before the system-information button is tried.
TEST(AboutBox, CaptionVersionAndSystemInformation) {
    TestSettings settings;
    shell::FrmAcerca about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Acerca de ") + platform::applicationTitle());
    EXPECT_EQ(about.lblversion->text(), QStringLiteral("Version %1.%2.%3").arg(KAVRO_VERSION_MAJOR).arg(KAVRO_VERSION_MINOR).arg(KAVRO_VERSION_PATCH));
    EXPECT_EQ(about.Label6->text(), QStringLiteral("K A V R O"));
    about.show();
    testsupport::snap(&about, QStringLiteral("FrmAcerca"));

    const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");
    struct Case {
        const char* what;
        QString tool;
        QStringList boxes;
    };
    const QList<Case> cases = {
        {"no tool named", QString(), {unavailable}},
        {"named tool missing", settings.folder() + QStringLiteral("/no-existe"), {unavailable}},
        {"tool present", QStringLiteral("/bin/true"), {}},
        {"settings others can read", QStringLiteral("/bin/true"), {shell::openSettingsMessage()}},
    };
    // Each case sets the tool in the settings and presses the button. The about box must stay open
    // throughout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.set(QStringLiteral("Tools/SystemInformation"), c.tool);
        // Only the last case opens the settings file to others. There the key-settings message
        // comes instead of running the tool, and since it is last, no later case runs with the
        // opened file.
        if (c.boxes.value(0) == shell::openSettingsMessage()) settings.makeReadableByOthers();
        boxes().clear();
        QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
        EXPECT_EQ(boxes().texts(), c.boxes);
        if (c.boxes.value(0) == unavailable) {
            // The "unavailable" box is shown without an icon.
            EXPECT_EQ(boxes().shown()[0].icon, MsgIcon::None);
        }
        EXPECT_TRUE(about.isVisible());
    }
    // Return closes the about box.
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
}

TEST(Splash, ShowsTheVersionAndHandsOverOnClickKeyOrTimer) {
    // The ways are 0 for a mouse click, 1 for the space key and 2 for the timer. Each must hand
    // over exactly once and hide the splash.
    for (int how = 0; how < 3; ++how) {
        // The splash is made on the heap and deleted by the test after each way.
        auto* splash = new shell::frmInicio;
        int handed = 0;
        splash->setOnClosed([&handed] { ++handed; });
        splash->show();
        EXPECT_EQ(splash->lblversion->text(), QStringLiteral("Versión ") + shell::versionNumbers());
        EXPECT_EQ(splash->TmrInicio->interval(), 5000);
        if (how == 0) QTest::mouseClick(splash, Qt::LeftButton);
        if (how == 1) QTest::keyClick(splash, Qt::Key_Space);
        if (how == 2) {
            // The timer is restarted at 1 ms instead of its 5000 ms, and qWaitFor allows up to
            // 2000 ms for the handover.
            splash->TmrInicio->start(1);
            EXPECT_TRUE(QTest::qWaitFor([&handed] { return handed > 0; }, 2000));
        }
        EXPECT_EQ(handed, 1);
        EXPECT_TRUE(splash->isHidden());
        delete splash;
    }
}
