// The day utilities and the "Borrar Día" window, from the main window's menu as the program wires
// them at start, with scripted answers to their questions.
#include "data/Routines.h"
#include "dayclose/Register.h"
#include "dayclose/frmBorrarDia.h"
#include "shell/MDIPrincipal.h"
#include "shell/WindowRegistry.h"
#include "support/ProgramDb.h"
#include "support/Rows.h"
#include "support/Scripted.h"
#include "support/Screenshot.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using platform::MsgAnswer;
using platform::MsgButtons;
using testsupport::boxes;

namespace {

class DayUtilitiesTest : public testsupport::ProgramDbTest {
protected:
    void SetUp() override {
        ProgramDbTest::SetUp();
        testsupport::Rows(db()).categoria(1, "BEBIDAS").producto(10, "LIMONADA", 1).empleado(1, "mesero")
            .empleado(2, "cajera").comanda(7, "01022026", 1).vendido(125, 7, 10, "25.5");
        // A nonzero Id_Terminal marks employee 1 as signed in; `state()` counts exactly these
        // rows.
        exec("UPDATE Empleado SET Id_Terminal = 3 WHERE Id_Empleado = 1");
        exec("INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Total) VALUES (7, 1, 25.5)");
        exec("INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago) VALUES (1, 7, 1, 1, 25.5)");
        exec("INSERT INTO ImpuestosXCuenta VALUES (125, 1, 3.52)");
        exec("INSERT INTO Modificador (ID_ProductosXCuenta, ID_Tipo_Modificador) VALUES (125, 1)");
        exec("INSERT INTO Cortesia VALUES (125, 1, 5)");
        exec("INSERT INTO Control_Paquetes VALUES (125, 1, 1)");
        exec("INSERT INTO ColaImpresion (ID_ColaImpresion, ID_Comanda) VALUES (1, 7), (2, 7)");
        exec("INSERT INTO Detallecolaimpresion VALUES (1, 1, '1 LIMONADA'), (2, 1, '1 LIMONADA')");
        dayclose::registerWindows(shell::registerWindow, shell::registerCommand);
        main = std::make_unique<shell::MDIPrincipal>();
        main->show();
        // With both OPERACION and ADMIN every utility item is shown and allowed.
        grant("|OPERACION|ADMIN|");
    }
    void TearDown() override {
        // The window goes first; `settle` then lets pending events and deferred deletions run
        // before the registry is cleared.
        main.reset();
        wintest::settle();
        shell::clearRegistry();
        // Every queued answer must be used up; one left over means an expected box never appeared.
        EXPECT_FALSE(boxes().pending()) << "answers queued for boxes that never came";
        ProgramDbTest::TearDown();
    }
    void grant(const QString& permissions) {
        data::loginState().Permisos_Actuales = permissions;
        // `Menus()` is called again after each change so the menu follows the new permissions.
        main->Menus();
    }
    // Chooses the menu item as a person would: it must be there to be chosen.
    void choose(const char* item, const QList<MsgAnswer>& answers) {
        boxes().clear();
        for (MsgAnswer a : answers) boxes().queue(a);
        QAction* action = main->item(QString::fromLatin1(item));
        // An ASSERT in a void helper only returns from `choose`; the calling test carries on with
        // the failure recorded.
        ASSERT_NE(action, nullptr);
        action->trigger();
        // Lets the triggered work and its boxes finish before the caller checks anything.
        wintest::settle();
    }
    // The sales, the kitchen print queue and the signed-in employees, as counts.
    QString state() {
        // Twelve counts: the eight sales tables, the queue and its detail, signed-in employees,
        // then products plus employees.
        QStringList parts;
        for (const char* t : {"Comanda", "Cuenta", "ProductosXCuenta", "Cortesia", "ImpuestosXCuenta", "Modificador",
                              "Pago", "Control_Paquetes", "ColaImpresion", "Detallecolaimpresion"})
            parts << QString::number(count(QString::fromLatin1(t)));
        parts << QString::number(count("Empleado", "Id_Terminal <> 0"));
        // Products and employees together are 1 + 2 = 3; no utility may delete either.
        parts << QString::number(count("Producto") + count("Empleado"));
        return parts.join(u' ');
    }
    std::unique_ptr<shell::MDIPrincipal> main;
};

// One row in each sales table, 2 queue rows, 2 details, 1 signed-in employee, 3 products and
// employees.
const QString kUntouched = "1 1 1 1 1 1 1 1 2 2 1 3";

TEST_F(DayUtilitiesTest, EachUtilityAsksThenDoesAllItsWorkOrNothing) {
    const QString colaQ = "En verdad desea eliminar los datos de la cola de impresión?";
    const QString colaW = "Esta operacion eliminara todas las impresiones de cocina!";
    const QString datosQ = "En verdad desea eliminar los datos?";
    const QString datosW = "Esta operacion eliminara todas las ventas!";
    const QString desfirmarQ = "En verdad desea desfirmar a todos los empleados del sistema?";
    const QString failed = "La operación no se completó; no se modificó ningún dato.";
    // A trigger function that raises "En uso", so a table carrying the trigger refuses every
    // delete; its message reaches a box.
    exec("CREATE FUNCTION en_uso() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'En uso'; END $$");
    struct Case {
        const char* item;
        QList<MsgAnswer> answers;
        const char* refused;     // a table whose rows the database refuses to delete ("" none)
        QStringList shown;       // texts of the boxes, in order
        QString after;
    };
    // Example: the third case answers Yes then Ok to mnuBorrarCola, leaving both queue counts at 0
    // and the rest as before.
    const QList<Case> cases = {
        {"mnuBorrarCola", {MsgAnswer::No}, "", {colaQ}, kUntouched},
        {"mnuBorrarCola", {MsgAnswer::Yes, MsgAnswer::Cancel}, "", {colaQ, colaW}, kUntouched},
        {"mnuBorrarCola", {MsgAnswer::Yes, MsgAnswer::Ok}, "", {colaQ, colaW}, "1 1 1 1 1 1 1 1 0 0 1 3"},
        {"mnuDesfirmar", {MsgAnswer::No}, "", {desfirmarQ}, kUntouched},
        {"mnuDesfirmar", {MsgAnswer::Yes}, "", {desfirmarQ}, "1 1 1 1 1 1 1 1 2 2 0 3"},
        {"mnuBorrarDatos", {MsgAnswer::No}, "", {datosQ}, kUntouched},
        {"mnuBorrarDatos", {MsgAnswer::Yes, MsgAnswer::Cancel}, "", {datosQ, datosW}, kUntouched},
        {"mnuBorrarDatos", {MsgAnswer::Yes, MsgAnswer::Ok}, "", {datosQ, datosW}, "0 0 0 0 0 0 0 0 2 2 1 3"},
        // The queue's detail goes first; when the queue itself cannot go, the detail comes back.
        {"mnuBorrarCola", {MsgAnswer::Yes, MsgAnswer::Ok}, "ColaImpresion", {colaQ, colaW, "En uso", failed}, kUntouched},
        // Orders are deleted last: a refusal there leaves every sale in place.
        {"mnuBorrarDatos", {MsgAnswer::Yes, MsgAnswer::Ok}, "Comanda", {datosQ, datosW, "En uso", failed}, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item + (" " + c.shown.join(" / ")).toStdString());
        // Each case must begin from the fixture's data; the reseeding at the end of the loop keeps
        // this true.
        ASSERT_EQ(state(), kUntouched);
        // A nonempty `refused` names the table that gets the refusing trigger for this case only.
        if (*c.refused)
            exec(QStringLiteral("CREATE TRIGGER no_borrar BEFORE DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION en_uso()")
                     .arg(c.refused));
        choose(c.item, c.answers);
        EXPECT_EQ(boxes().texts(), c.shown);
        EXPECT_EQ(state(), c.after);
        // The questions have no icon and no title of their own; the warning is OK / Cancel.
        EXPECT_EQ(boxes().shown().first().buttons, MsgButtons::YesNo);
        EXPECT_EQ(boxes().shown().first().icon, platform::MsgIcon::None);
        // Only a second box ending in '!' is the warning; in the refusal cases later boxes are the
        // error and the failure text.
        if (c.shown.size() > 1 && c.shown[1].endsWith('!')) {
            EXPECT_EQ(boxes().shown()[1].buttons, MsgButtons::OkCancel);
        }
        // Back to the day's data for the next case.
        if (*c.refused) exec(QStringLiteral("DROP TRIGGER no_borrar ON %1").arg(c.refused));
        // Cases that leave `kUntouched` changed no rows and need no reseeding.
        if (c.after != kUntouched) {
            // Details are deleted before their queue rows, then the sale is rebuilt exactly as in
            // SetUp, employee 1's terminal included.
            exec("DELETE FROM Comanda; DELETE FROM Cuenta; DELETE FROM ProductosXCuenta; DELETE FROM Cortesia;"
                 "DELETE FROM ImpuestosXCuenta; DELETE FROM Modificador; DELETE FROM Pago; DELETE FROM Control_Paquetes;"
                 "DELETE FROM Detallecolaimpresion; DELETE FROM ColaImpresion");
            testsupport::Rows(db()).comanda(7, "01022026", 1).vendido(125, 7, 10, "25.5");
            exec("UPDATE Empleado SET Id_Terminal = 3 WHERE Id_Empleado = 1;"
                 "INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Total) VALUES (7, 1, 25.5);"
                 "INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago) VALUES (1, 7, 1, 1, 25.5);"
                 "INSERT INTO ImpuestosXCuenta VALUES (125, 1, 3.52);"
                 "INSERT INTO Modificador (ID_ProductosXCuenta, ID_Tipo_Modificador) VALUES (125, 1);"
                 "INSERT INTO Cortesia VALUES (125, 1, 5); INSERT INTO Control_Paquetes VALUES (125, 1, 1);"
                 "INSERT INTO ColaImpresion (ID_ColaImpresion, ID_Comanda) VALUES (1, 7), (2, 7);"
                 "INSERT INTO Detallecolaimpresion VALUES (1, 1, '1 LIMONADA'), (2, 1, '1 LIMONADA')");
        }
    }
}

TEST_F(DayUtilitiesTest, EnterOnEveryQuestionChangesNothing) {
    // Each question and warning has No or Cancel as its default button: a person pressing Enter
    // through them deletes nothing.
    for (const char* item : {"mnuBorrarCola", "mnuDesfirmar", "mnuBorrarDatos"}) {
        SCOPED_TRACE(item);
        boxes().clear();
        // The first Enter answers the question; the second would answer a warning, but No on the
        // question means only one box shows.
        boxes().queueEnter();
        boxes().queueEnter();
        main->item(QString::fromLatin1(item))->trigger();
        wintest::settle();
        ASSERT_EQ(boxes().shown().size(), 1);
        EXPECT_EQ(platform::defaultAnswer(boxes().shown().first()), MsgAnswer::No);
        EXPECT_EQ(state(), kUntouched);
        // Past the question with Sí, Enter on the warning is Cancel.
        boxes().clear();
        boxes().queue(MsgAnswer::Yes);
        boxes().queueEnter();
        main->item(QString::fromLatin1(item))->trigger();
        wintest::settle();
        // mnuDesfirmar has only its question, so Yes runs it and no warning follows.
        if (boxes().shown().size() > 1) {
            EXPECT_EQ(platform::defaultAnswer(boxes().shown()[1]), MsgAnswer::Cancel);
            EXPECT_EQ(state(), kUntouched);
        } else {
            // The box list is cleared and the signed-in employee put back for the next item.
            boxes().clear();   // the one-question utility ran; put its employees back
            exec("UPDATE Empleado SET Id_Terminal = 3 WHERE Id_Empleado = 1");
        }
    }

    // The real message box: Enter, Enter on "Borrar Todos Los Datos" keeps every sale.
    auto scripted = platform::setMessageService(nullptr);
    QStringList seen;
    QTimer enter;
    // Every 50 ms, while the trigger waits inside the modal box, the timer records the box's label
    // text and presses Return on the focused widget inside the box, or on the box itself.
    enter.setInterval(50);
    QObject::connect(&enter, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // Between boxes no modal widget is active and the tick does nothing.
        if (!box) return;
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) seen << label->text();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, Qt::Key_Return);
    });
    enter.start();
    main->item(QStringLiteral("mnuBorrarDatos"))->trigger();
    wintest::settle();
    enter.stop();
    platform::setMessageService(std::move(scripted));
    // Only the question was seen: Enter chose No, so the warning never came and nothing was
    // deleted.
    EXPECT_EQ(seen, QStringList("En verdad desea eliminar los datos?"));
    EXPECT_EQ(state(), kUntouched);
}

TEST_F(DayUtilitiesTest, AUtilityNeedsThePermissionThatShowsIt) {
    grant("|OPERACION|");
    // OPERACION alone shows the refusal for mnuDesfirmar without any question.
    choose("mnuDesfirmar", {});
    EXPECT_EQ(boxes().texts(), QStringList("No tiene permiso para esta operación"));
    grant("|ADMIN|");
    choose("mnuBorrarDatos", {});
    choose("mnuBorrarCola", {});
    choose("mnuUtlProcFin", {});   // the end of day, too, whatever shows its item
    // Each `choose` clears the boxes, so only the end of day's refusal is left to compare here.
    EXPECT_EQ(boxes().texts(), QStringList("No tiene permiso para esta operación"));
    EXPECT_EQ(state(), kUntouched);
}

TEST_F(DayUtilitiesTest, BorrarDiaOpensOneWindowThatDeletesNothing) {
    choose("mnuBorrarDia", {});
    auto* w = qobject_cast<dayclose::frmBorrarDia*>(shell::openInstance("frmBorrarDia"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Borrar Día");
    EXPECT_EQ(w->Label1->text(), "Fecha Inicio:");
    EXPECT_TRUE(w->Fecha->isVisible());
    EXPECT_TRUE(w->Command1->font().bold());
    testsupport::snap(main.get(), "frmBorrarDia");
    choose("mnuBorrarDia", {});
    // Choosing the item again brings back the same window rather than a second one.
    EXPECT_EQ(shell::openInstance("frmBorrarDia"), w);
    EXPECT_EQ(main->area()->subWindowList().size(), 1);

    // Command1 leaves the window open and the data unchanged.
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    wintest::settle();
    EXPECT_EQ(shell::openInstance("frmBorrarDia"), w);
    EXPECT_EQ(state(), kUntouched);
    // Command2 closes the window and removes its subwindow from the area, with no box shown.
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    wintest::settle();
    EXPECT_EQ(shell::openInstance("frmBorrarDia"), nullptr);
    EXPECT_TRUE(main->area()->subWindowList().isEmpty());
    EXPECT_TRUE(boxes().texts().isEmpty());
}

}  // namespace
