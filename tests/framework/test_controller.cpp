// The record-window controller against a stand-in main window: keyboard commands, toolbar and
// menu states through browse, edit, activation, deactivation and unload, locking of controls,
// the required-field check and the find command.
#include "Windows.h"

#include "forms/framework/FrmBusqueda.h"
#include "platform/System.h"
#include "support/FakeMainWindow.h"
#include "support/Scripted.h"
#include "support/Settle.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using fwtest::TestWindow;
using testsupport::FakeMainWindow;

namespace {

// Expected toolbar state in browse mode, compared with FakeMainWindow::toolbarEnabled(); it holds
// one flag per toolbar button (18 in all, the count the activation test disables one by one).
const QString kBrowseToolbar = QStringLiteral("111100111111111111");
// Expected toolbar state while editing; it has the same length and order as kBrowseToolbar.
const QString kEditToolbar = QStringLiteral("000011000000000000");
// Items 4, 7 and 11 (separators) are left alone by the controller; the stand-in starts them enabled.
const QString kBrowseItems = QStringLiteral("11111111111100");
// Expected edit-menu item states while editing; it uses the same item order as kBrowseItems.
const QString kEditItems = QStringLiteral("00001001000111");

using wintest::settle;

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scripted message boxes are shared between tests, so they are emptied first. This keeps a
        // box shown by an earlier test out of this test's assertions.
        testsupport::boxes().clear();
        main = std::make_unique<FakeMainWindow>();
        // Replaces the process exit with a recorder so F12 can be checked without ending the test
        // run; the old handler is kept for TearDown.
        previousExit = platform::setExitHandler([this](int code) { exits.append(code); });
    }
    void TearDown() override {
        // The find dialog is a separate child that can outlive its record window, so it is
        // unloaded before the main window is reset.
        closeFind();
        main.reset();
        platform::setExitHandler(previousExit);
    }
    TestWindow* open() {
        auto* w = new TestWindow;
        main->showChild(w);
        w->TxtNombre->setFocus();
        settle();
        return w;
    }
    static void closeFind() {
        // cargado() returns the loaded find dialog or null, so this does nothing when no dialog is
        // open.
        if (forms::FrmBusqueda* f = forms::FrmBusqueda::cargado()) forms::unloadWindow(f);
        settle();
    }
    // Sends the key to whichever widget has focus, as a user would, and settles so that any
    // command, close or dialog it starts has completed.
    static void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        // The ASSERT only returns from press() on failure; the calling test goes on and fails on
        // its own expectations.
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), mods);
        settle();
    }

    std::unique_ptr<FakeMainWindow> main;
    QList<int> exits;
    platform::ExitHandler previousExit;
};

TEST_F(ControllerTest, KeyboardMapActsByKeyStateAndToolbar) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        bool editing;
        // Button indices as used by setToolButtonEnabled: 1 Nuevo, 2 Modificar, 3 Borrar, 6
        // Cancelar, 8 Buscar, 15 Siguiente and 16 Ultimo, as the case names show.
        QList<int> disabled;   // toolbar buttons disabled before the key
        bool noKeyDown;
        QString expected;      // member called, or <closed>, <end>, <find>, "" for nothing
    };
    const QList<Case> cases = {
        {"F3 browse", Qt::Key_F3, {}, false, {}, false, "<find>"},
        {"F3 edit", Qt::Key_F3, {}, true, {}, false, ""},
        {"F3 without Buscar", Qt::Key_F3, {}, false, {8}, false, ""},
        {"F5 edit", Qt::Key_F5, {}, true, {}, false, "BotonAceptar"},
        {"F5 browse", Qt::Key_F5, {}, false, {}, false, ""},
        {"F6 browse", Qt::Key_F6, {}, false, {}, false, "BotonNuevoModificar(false)"},
        {"F6 edit", Qt::Key_F6, {}, true, {}, false, ""},
        {"F6 without Modificar", Qt::Key_F6, {}, false, {2}, false, ""},
        {"Insert browse", Qt::Key_Insert, {}, false, {}, false, "BotonNuevoModificar(true)"},
        {"Insert without Nuevo", Qt::Key_Insert, {}, false, {1}, false, "BotonNuevoModificar(true)"},
        {"Insert without Nuevo and Modificar", Qt::Key_Insert, {}, false, {1, 2}, false, ""},
        {"Insert edit", Qt::Key_Insert, {}, true, {}, false, ""},
        {"Delete browse", Qt::Key_Delete, {}, false, {}, false, "BotonBorrar"},
        {"Delete with NoKeyDown", Qt::Key_Delete, {}, false, {}, true, ""},
        {"Delete without Borrar", Qt::Key_Delete, {}, false, {3}, false, ""},
        {"Delete edit", Qt::Key_Delete, {}, true, {}, false, ""},
        {"Home browse", Qt::Key_Home, {}, false, {}, false, "BotonPrimerRegistro"},
        {"Shift+Home browse", Qt::Key_Home, Qt::ShiftModifier, false, {}, false, "BotonPrimerRegistro"},
        {"Home edit", Qt::Key_Home, {}, true, {}, false, ""},
        {"End browse", Qt::Key_End, {}, false, {}, false, "BotonUltimoRegistro"},
        {"End without Ultimo", Qt::Key_End, {}, false, {16}, false, ""},
        {"PageUp browse", Qt::Key_PageUp, {}, false, {}, false, "BotonRegistroSiguiente"},
        {"Up browse", Qt::Key_Up, {}, false, {}, false, "BotonRegistroSiguiente"},
        {"Up without Siguiente", Qt::Key_Up, {}, false, {15}, false, ""},
        {"PageDown browse", Qt::Key_PageDown, {}, false, {}, false, "BotonRegistroAnterior"},
        {"Down browse", Qt::Key_Down, {}, false, {}, false, "BotonRegistroAnterior"},
        {"Ctrl+Down browse", Qt::Key_Down, Qt::ControlModifier, false, {}, false, "BotonRegistroAnterior"},
        {"Down edit", Qt::Key_Down, {}, true, {}, false, ""},
        {"Esc edit", Qt::Key_Escape, {}, true, {}, false, "BotonCancelar"},
        {"Esc edit without Cancelar", Qt::Key_Escape, {}, true, {6}, false, "BotonCancelar"},
        {"Esc browse", Qt::Key_Escape, {}, false, {}, false, "<closed>"},
        {"F12 browse", Qt::Key_F12, {}, false, {}, false, "<end>"},
        {"F12 edit", Qt::Key_F12, {}, true, {}, false, "<end>"},
        {"F1", Qt::Key_F1, {}, false, {}, false, ""},
        {"F2", Qt::Key_F2, {}, false, {}, false, ""},
        {"F4", Qt::Key_F4, {}, false, {}, false, ""},
        {"F7", Qt::Key_F7, {}, true, {}, false, ""},
    };
    // Each case opens its own window and closes everything afterwards, so disabled buttons, edit
    // mode and NoKeyDown never carry over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exits.clear();
        // A QPointer becomes null if the key closes and deletes the window, which is how
        // "<closed>" is detected.
        QPointer<TestWindow> w = open();
        if (c.editing) w->formas().ModoEdicion(true);
        for (int b : c.disabled) main->setToolButtonEnabled(b, false);
        w->formas().setNoKeyDown(c.noKeyDown);
        // Focus is set again after the edit-mode change and the button changes, so the key goes to
        // the text box and not to another widget.
        w->TxtNombre->setFocus();
        settle();
        press(c.key, c.mods);

        const bool closed = w.isNull();
        // Each special outcome is checked in both directions: Esc in browse must close the window,
        // and no other key may close it.
        EXPECT_EQ(closed, c.expected == "<closed>");
        // An exit is recorded only for F12, in both browse and edit mode.
        EXPECT_EQ(exits.size(), c.expected == "<end>" ? 1 : 0);
        EXPECT_EQ(forms::FrmBusqueda::cargado() != nullptr, c.expected == "<find>");
        if (!closed) {
            // Special outcomes call no window member, so the call list must stay empty for them as
            // well as for keys that do nothing.
            const QStringList expectedCalls =
                c.expected.isEmpty() || c.expected.startsWith('<') ? QStringList() : QStringList{c.expected};
            EXPECT_EQ(w->calls, expectedCalls);
        }
        closeFind();
        main->closeAll();
    }
}

// Command keys go to both the window and the focused control. In browse mode End runs
// BotonUltimoRegistro and the box also moves its cursor to the end (3 for "ABC"). In edit mode
// only the box reacts.
TEST_F(ControllerTest, KeysStillReachTheFocusedControl) {
    TestWindow* w = open();
    w->TxtNombre->setText(QStringLiteral("ABC"));
    w->TxtNombre->setCursorPosition(0);
    press(Qt::Key_End);   // browse: the window's command, and the box moves its cursor
    EXPECT_EQ(w->calls, QStringList{"BotonUltimoRegistro"});
    EXPECT_EQ(w->TxtNombre->cursorPosition(), 3);

    w->calls.clear();
    w->formas().ModoEdicion(true);
    press(Qt::Key_Home);  // edit: only the box acts
    EXPECT_TRUE(w->calls.isEmpty());
    EXPECT_EQ(w->TxtNombre->cursorPosition(), 0);
    press(Qt::Key_Delete);
    EXPECT_TRUE(w->calls.isEmpty());
    // At cursor 0, Delete removes the character after the cursor, so "ABC" becomes "BC" and no
    // BotonBorrar is called.
    EXPECT_EQ(w->TxtNombre->text(), QStringLiteral("BC"));
}

// BareWindow has no command members. Every mapped key, and then F5 and Esc in edit mode, must pass
// without effect and open no find dialog.
TEST_F(ControllerTest, WindowWithoutCommandsIgnoresKeys) {
    QPointer<fwtest::BareWindow> w = new fwtest::BareWindow;
    main->showChild(w);
    w->box->setFocus();
    settle();
    for (int key : {Qt::Key_F3, Qt::Key_F6, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End,
                    Qt::Key_PageUp, Qt::Key_PageDown})
        press(key);
    w->formas().ModoEdicion(true);
    press(Qt::Key_F5);
    press(Qt::Key_Escape);
    ASSERT_FALSE(w.isNull());   // Esc while editing never closes
    EXPECT_EQ(forms::FrmBusqueda::cargado(), nullptr);
}

TEST_F(ControllerTest, BrowseAndEditStatesDriveToolbarMenuAndControls) {
    TestWindow* w = open();
    // Validators are attached per text box, and a box on a tab page counts as well, giving 5.
    EXPECT_EQ(w->formas().validadores().size(), 5u);   // one per text box, also on a tab page
    EXPECT_EQ(main->toolbarEnabled(), kBrowseToolbar);
    EXPECT_EQ(main->editItemsEnabled(), kBrowseItems);
    EXPECT_TRUE(main->recordCommandsVisible());
    // Status panel 2 shows the key hints for the current mode; it changes to the accept and cancel
    // hints on entering edit mode.
    EXPECT_EQ(main->statusPanel(2), QStringLiteral("INS=Nuevo,F6=Modificar,DEL=Borrar"));
    EXPECT_TRUE(w->TxtNombre->isReadOnly());
    EXPECT_FALSE(w->CmbTipo->isEnabled());

    // ModoEdicion switches the flag and also updates the toolbar, the menu, the status hints and
    // the locks of the window's controls.
    w->formas().ModoEdicion(true);
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(main->toolbarEnabled(), kEditToolbar);
    EXPECT_EQ(main->editItemsEnabled(), kEditItems);
    EXPECT_EQ(main->statusPanel(2), QStringLiteral("F5=Aceptar ESC=Cancelar"));
    // Text boxes are locked with read-only, not disabled. txtNota stays enabled and can still be
    // scrolled or selected in browse mode.
    for (QLineEdit* b : {w->txtId, w->TxtNombre, w->txtCantidad, w->txtNota}) EXPECT_FALSE(b->isReadOnly());
    for (QWidget* c : std::initializer_list<QWidget*>{w->CmbTipo, w->chkActivo, w->cmdAgregar, w->tabDetalle})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w->txtNota->isEnabled());

    w->formas().ModoEdicion(false);
    EXPECT_EQ(main->toolbarEnabled(), kBrowseToolbar);
    EXPECT_EQ(main->editItemsEnabled(), kBrowseItems);
    for (QLineEdit* b : {w->txtId, w->TxtNombre, w->txtCantidad, w->txtNota}) EXPECT_TRUE(b->isReadOnly());
    for (QWidget* c : std::initializer_list<QWidget*>{w->CmbTipo, w->chkActivo, w->cmdAgregar, w->tabDetalle})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // Frames and labels stay enabled in both states.
    EXPECT_TRUE(w->fraDatos->isEnabled());
    // Frames and labels stay enabled, so only input controls are affected by locking.
    EXPECT_TRUE(w->lblNombre->isEnabled());

    // Writing Edicion changes the flag only.
    w->formas().setEdicion(true);
    // Because setEdicion touches nothing else, the toolbar and box locks remain in browse mode
    // while Edicion() reports true.
    EXPECT_EQ(main->toolbarEnabled(), kBrowseToolbar);
    EXPECT_TRUE(w->TxtNombre->isReadOnly());
}

// LimpiarControles empties text boxes and unchecks check boxes. Combo boxes keep their selection
// (index 1 here).
TEST_F(ControllerTest, ClearingControlsEmptiesBoxesAndChecks) {
    TestWindow* w = open();
    w->TxtNombre->setText(QStringLiteral("ABC"));
    w->txtNota->setText(QStringLiteral("X"));
    w->chkActivo->setChecked(true);
    w->CmbTipo->setCurrentIndex(1);
    w->formas().LimpiarControles();
    EXPECT_TRUE(w->TxtNombre->text().isEmpty());
    EXPECT_TRUE(w->txtNota->text().isEmpty());
    EXPECT_FALSE(w->chkActivo->isChecked());
    EXPECT_EQ(w->CmbTipo->currentIndex(), 1);   // lists are left alone
}

// Covers the activation path: the window is activated once on opening, hides its commands when
// another child takes over, restores its mode on return, and cleans up when unloaded while
// editing.
TEST_F(ControllerTest, ActivationDeactivationAndUnload) {
    QPointer<TestWindow> w = open();
    EXPECT_EQ(w->activations, 1);
    w->formas().ModoEdicion(true);

    // Another child (a report) becomes active: the record commands are hidden, the enabled
    // states are left as they are for that window to set.
    auto* report = new QWidget;
    // The report child is deleted when closeAll closes it, so it needs no other cleanup.
    report->setAttribute(Qt::WA_DeleteOnClose);
    main->showChild(report);
    // Only visibility changes when a non-record child becomes active. The toolbar still shows the
    // edit state that the record window left.
    EXPECT_TRUE(main->recordCommandsHidden());
    EXPECT_EQ(main->toolbarEnabled(), kEditToolbar);
    // Messing up every button and panel 2 proves that the re-activation below rebuilds the state
    // instead of relying on what was left.
    for (int i = 1; i <= 18; ++i) main->setToolButtonEnabled(i, false);
    main->setStatusPanel(2, QStringLiteral("otra"));

    // Back to the record window in the middle of its edit: its edit state comes back.
    main->activate(w);
    EXPECT_TRUE(main->recordCommandsVisible());
    EXPECT_EQ(main->toolbarEnabled(), kEditToolbar);
    EXPECT_EQ(main->editItemsEnabled(), kEditItems);
    EXPECT_EQ(main->statusPanel(2), QStringLiteral("F5=Aceptar ESC=Cancelar"));
    // firstFlags holds true then false across the opening and this return, so only the opening is
    // seen as a first activation.
    EXPECT_EQ(w->firstFlags, (QList<bool>{true, false}));

    // Unloading while editing leaves the browse state, hidden commands and empty panels.
    main->setStatusPanel(1, QStringLiteral("Registros: 3"));
    forms::unloadWindow(w);
    settle();
    // unloadWindow deletes the window after settle, so the QPointer becomes null.
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(main->recordCommandsHidden());
    // Unloading in edit mode still leaves the toolbar and menu in the browse state, ready for the
    // next record window.
    EXPECT_EQ(main->toolbarEnabled(), kBrowseToolbar);
    EXPECT_EQ(main->editItemsEnabled(), kBrowseItems);
    EXPECT_TRUE(main->statusPanel(1).isEmpty());
    EXPECT_TRUE(main->statusPanel(2).isEmpty());
}

// Going from one record window to another: the old one's deactivation comes before the new one's
// activation, so the record commands stay shown.
TEST_F(ControllerTest, SwitchingBetweenRecordWindowsKeepsTheirCommands) {
    // The second window becomes active on opening, so the first is deactivated before the second
    // is activated.
    QPointer<TestWindow> first = open();
    QPointer<TestWindow> second = open();
    EXPECT_TRUE(main->recordCommandsVisible());
    main->activate(first);
    EXPECT_TRUE(main->recordCommandsVisible());
    // Two activations: one on opening and one on this return from the second window.
    EXPECT_EQ(first->activations, 2);
    forms::unloadWindow(first);
    settle();
    // After the first window is unloaded, activating the second must leave the commands shown.
    // Only unloading the last record window hides them.
    main->activate(second);
    EXPECT_TRUE(main->recordCommandsVisible());
    forms::unloadWindow(second);
    settle();
    // With no record window left, the commands are hidden.
    EXPECT_TRUE(main->recordCommandsHidden());
}

// Each step's fill adds to the previous ones, since nothing is reset between steps. The
// required-field check goes through controls in order and stops at the first empty one with a
// label. It reports that one in a single box and moves focus to it.
TEST_F(ControllerTest, RequiredFieldWalk) {
    TestWindow* w = open();
    w->formas().ModoEdicion(true);   // windows check before they save, in the edit state
    auto& boxes = testsupport::boxes();
    struct Step {
        const char* name;
        std::function<void()> fill;
        bool result;
        QString message;
        QWidget* focus;
    };
    const QList<Step> steps = {
        {"all empty", [] {}, false, QStringLiteral("Falta el campo  de Nombre"), w->TxtNombre},
        // txtCantidad's label differs in letter case and txtSinEtiqueta has none: both passed over.
        {"name given", [w] { w->TxtNombre->setText(QStringLiteral("X")); }, false,
         QStringLiteral("Falta el campo  de Tipo"), w->CmbTipo},
        {"a blank counts as filled", [w] { w->TxtNombre->setText(QStringLiteral(" ")); }, false,
         QStringLiteral("Falta el campo  de Tipo"), w->CmbTipo},
        {"list chosen", [w] { w->CmbTipo->setCurrentIndex(0); }, true, QString(), nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Focus is moved to txtId before each check, so the focus assertion shows the check's own
        // move and not focus left by the previous step.
        w->txtId->setFocus();
        settle();
        // The box list is cleared per step so that exactly one box can be asserted for a failed
        // check.
        boxes.clear();
        s.fill();
        // The names in the messages come from the caption labels, e.g. Nombre for TxtNombre and
        // Tipo for CmbTipo.
        EXPECT_EQ(w->formas().Revisar_Campos_Obligatorios(), s.result);
        // A passing check shows no box and leaves focus where it was, so the focus check is
        // skipped.
        if (s.result) {
            EXPECT_TRUE(boxes.shown().isEmpty());
            continue;
        }
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, s.message);
        EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Exclamation);
        EXPECT_EQ(boxes.shown()[0].title, platform::applicationTitle());
        // Focus goes to the first missing control: TxtNombre while it is empty, then CmbTipo once
        // the name holds any text, a single blank included.
        EXPECT_EQ(QApplication::focusWidget(), s.focus);
    }
}

// F3 opens the find dialog for the field of the focused control, named by that control's caption
// label. A second Buscar reuses the open dialog, and a control without a label opens nothing.
TEST_F(ControllerTest, FindCommandOpensTheFindDialogOnTheFocusedColumn) {
    QPointer<TestWindow> w = open();
    press(Qt::Key_F3);
    forms::FrmBusqueda* find = forms::FrmBusqueda::cargado();
    ASSERT_NE(find, nullptr);
    // The focused TxtNombre gives the field name Nombre, both in psCampo and in the dialog's
    // label.
    EXPECT_EQ(find->psCampo, QStringLiteral("Nombre"));
    EXPECT_EQ(find->lblCampo->text(), QStringLiteral("Nombre"));
    // The dialog keeps the record window that opened it, so searches act on that window.
    EXPECT_EQ(find->forma(), w.data());
    EXPECT_EQ(main->shown.last(), find);
    EXPECT_EQ(main->activeChild(), find);
    EXPECT_TRUE(main->recordCommandsHidden());   // the record window is no longer the active one

    // Back in the record window, the toolbar's Buscar on another field reuses the dialog. The
    // label's tag matches txtId without regard to letter case.
    main->activate(w);
    EXPECT_TRUE(main->recordCommandsVisible());
    w->txtId->setFocus();
    // Calling BotonBuscar through the meta-object system is the same entry point as the toolbar
    // button, without going through the key map.
    QMetaObject::invokeMethod(w, "BotonBuscar");
    settle();
    // The same dialog object is reused and only its field is switched to Id.
    EXPECT_EQ(forms::FrmBusqueda::cargado(), find);
    EXPECT_EQ(find->psCampo, QStringLiteral("Id"));
    EXPECT_EQ(find->lblCampo->text(), QStringLiteral("Id"));
    EXPECT_EQ(main->activeChild(), find);
    // There are only two subwindows, the record window and the single find dialog, so reuse adds
    // no new one.
    EXPECT_EQ(main->area()->subWindowList().size(), 2);

    // A control without a caption label opens nothing.
    closeFind();
    main->activate(w);
    w->txtSinEtiqueta->setFocus();
    press(Qt::Key_F3);
    EXPECT_EQ(forms::FrmBusqueda::cargado(), nullptr);
}

}  // namespace
