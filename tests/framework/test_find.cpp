// The find dialog on a real recordset: each button and condition finds the right record (the
// record window shows it) or reports "No se encontro el registro" and leaves the window where
// it was.
#include "Windows.h"

#include "forms/framework/FieldBinding.h"
#include "forms/framework/FrmBusqueda.h"
#include "centraldb/DbConnection.h"
#include "support/DbFixture.h"
#include "support/FakeMainWindow.h"
#include "support/Rows.h"
#include "support/Scripted.h"
#include "support/Settle.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using wintest::settle;

// Each test gets six categories, a recordset over Categoria, and a record window bound to that
// recordset, shown as a child of a fake main window.
class FindTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // AGUA (1) and AGUA MINERAL (3) share a prefix, so "first" and "next" searches can be told
        // apart. O'BRIEN (5) puts a quote into the criterion. The three type V rows (1, 3 and 6)
        // give type matches at the start, middle and end.
        testsupport::Rows(db())
            .categoria(1, QStringLiteral("AGUA"), QStringLiteral("V"))
            .categoria(2, QStringLiteral("CAFE"), QStringLiteral("S"))
            .categoria(3, QStringLiteral("AGUA MINERAL"), QStringLiteral("V"))
            .categoria(4, QStringLiteral("TE"), QStringLiteral("R"))
            .categoria(5, QStringLiteral("O'BRIEN"), QStringLiteral("S"))
            .categoria(6, QStringLiteral("JUGO"), QStringLiteral("V"));
        // The recordset is built on this connection, so the connection must outlive it; TearDown
        // resets them in the reverse order.
        connection = std::make_unique<centraldb::DbConnection>(QStringLiteral("find_test"));
        connection->open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
        rs = std::make_shared<centraldb::Recordset>(connection.get());
        rs->open(QStringLiteral("SELECT ID_Categoria, Nombre_Categoria, Tipo_Categoria FROM Categoria"));
        main = std::make_unique<testsupport::FakeMainWindow>();
        window = new fwtest::TestWindow;
        window->setRecordset(rs);
        // Binding two controls to different columns gives F3 two search fields. The cases check,
        // through psCampo, that TxtNombre searches Nombre_Categoria and txtId searches
        // Tipo_Categoria.
        forms::bindField(*rs, window->TxtNombre, QStringLiteral("Nombre_Categoria"));
        forms::bindField(*rs, window->txtId, QStringLiteral("Tipo_Categoria"));
        main->showChild(window);
    }
    void TearDown() override {
        // A find dialog still loaded is unloaded before the main window, the recordset and the
        // connection go, so it never outlives what it searches.
        if (auto* f = forms::FrmBusqueda::cargado()) forms::unloadWindow(f);
        // The main window goes first, taking the record window it shows; then the recordset goes,
        // then the connection it reads through.
        main.reset();
        rs.reset();
        connection.reset();
        DbTest::TearDown();
    }
    // F3 in the given control of the record window.
    forms::FrmBusqueda* openFind(QWidget* control) {
        // The record window must be active and the control focused before F3, because the dialog
        // takes its search field from that control. settle() lets the focus change and the key
        // event be processed.
        main->activate(window);
        control->setFocus();
        settle();
        QTest::keyClick(control, Qt::Key_F3);
        settle();
        // Null when F3 opened no dialog; callers assert on that.
        return forms::FrmBusqueda::cargado();
    }
    // The position is read from the recordset itself, so a search that moved the cursor but not
    // the window would still be caught by the separate text check.
    int current() const { return rs->value(QStringLiteral("ID_Categoria")).toInt(); }

    std::unique_ptr<centraldb::DbConnection> connection;
    centraldb::RecordsetPtr rs;
    std::unique_ptr<testsupport::FakeMainWindow> main;
    // Held through QPointer so a test can see the window become null once it is unloaded.
    QPointer<fwtest::TestWindow> window;
};

TEST_F(FindTest, ButtonsAndConditions) {
    enum Button { Primero, Siguiente, Anterior };
    struct Case {
        const char* name;
        bool byType;      // search the type column (txtId) instead of the name (TxtNombre)
        Button button;
        bool like;        // "Parecido a:" instead of "Igual a:"
        QString text;
        int start;
        int found;        // 0: not found, the window stays on `start`
    };
    // Worked cases: "first like" starts on 3 (AGUA MINERAL) yet finds 1, so Primero searches from
    // the top. "Next like" from 1 skips the current match and finds 3. "Next equal" on type V from
    // 6 has no later row, so the window stays on 6. Equal on the name keeps the blanks ("  agua "
    // finds nothing), while equal on the type trims " v ".
    const QList<Case> cases = {
        {"first equal, upper-cased", false, Primero, false, "agua", 4, 1},
        {"first equal keeps the blanks", false, Primero, false, "  agua ", 4, 0},
        {"first like finds the first from the top", false, Primero, true, "agua", 3, 1},
        {"first like, star as any text", false, Primero, true, "a*min", 6, 3},
        {"first equal with a quote", false, Primero, false, "o'brien", 1, 5},
        {"next like never finds the current one", false, Siguiente, true, "agua", 1, 3},
        {"next like with a quote", false, Siguiente, true, "o'b", 1, 5},
        {"previous like without a match", false, Anterior, true, "zzz", 4, 0},
        {"next equal is trimmed and upper-cased", true, Siguiente, false, " v ", 1, 3},
        {"next equal on the last record", true, Siguiente, false, "v", 6, 0},
        {"previous equal", true, Anterior, false, "v", 6, 3},
        {"previous equal on the first record", true, Anterior, false, "v", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same dialog may stay loaded across cases, so its text and condition are reset below
        // rather than assumed.
        forms::FrmBusqueda* find = openFind(c.byType ? static_cast<QWidget*>(window->txtId) : window->TxtNombre);
        ASSERT_NE(find, nullptr);
        EXPECT_EQ(find->psCampo.toLower(), c.byType ? QStringLiteral("tipo_categoria") : QStringLiteral("nombre_categoria"));
        // The start is set after the dialog opens, so opening it cannot move the cursor away from
        // c.start.
        rs->setAbsolutePosition(c.start);
        find->CmbCondicion->setCurrentIndex(c.like ? 1 : 0);
        // Clears any text left from the previous case before typing this one.
        find->TxtCondicion->clear();
        QTest::keyClicks(find->TxtCondicion, c.text);
        // The box log is cleared just before the click, so only this search's message is counted.
        testsupport::boxes().clear();
        QPushButton* button = c.button == Primero     ? find->CmdBuscarPrimero
                              : c.button == Siguiente ? find->CmdBuscarSiguiente
                                                      : find->CmdBuscarAnterior;
        button->click();
        // Zero means not found, so the cursor must still be on the start. For example, "previous
        // equal on the first record" expects 1.
        const int expected = c.found ? c.found : c.start;
        EXPECT_EQ(current(), expected);
        // The bound text box must follow the recordset after every search, whether a row was found
        // or not.
        EXPECT_EQ(window->TxtNombre->text(), rs->value(QStringLiteral("Nombre_Categoria")).toString());
        if (c.found) {
            EXPECT_TRUE(testsupport::boxes().texts().isEmpty());
        } else {
            ASSERT_EQ(testsupport::boxes().texts(), QStringList{QStringLiteral("No se encontro el registro")});
            EXPECT_EQ(testsupport::boxes().shown()[0].icon, platform::MsgIcon::Information);
        }
    }
}

// An empty condition is refused with "Faltan datos" and the cursor does not move. Return then
// searches from the top: from 4 it lands on CAFE (2), a row before the start. Escape closes only
// the dialog.
TEST_F(FindTest, EnterSearchesFromTheTopAndMissingTextIsRefused) {
    forms::FrmBusqueda* find = openFind(window->TxtNombre);
    ASSERT_NE(find, nullptr);
    rs->setAbsolutePosition(4);
    find->CmdBuscarSiguiente->click();
    EXPECT_EQ(testsupport::boxes().texts(), QStringList{QStringLiteral("Faltan datos")});
    EXPECT_EQ(current(), 4);

    testsupport::boxes().clear();
    find->TxtCondicion->setFocus();
    QTest::keyClicks(find->TxtCondicion, QStringLiteral("cafe"));
    QTest::keyClick(find->TxtCondicion, Qt::Key_Return);
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(window->TxtNombre->text(), QStringLiteral("CAFE"));

    // A guard is taken so the test can see the dialog's deletion after Escape.
    QPointer<forms::FrmBusqueda> guard = find;
    QTest::keyClick(find->TxtCondicion, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(window.isNull());   // the record window and its recordset stay
    EXPECT_EQ(current(), 2);
}

// With the record window unloaded and the last shared reference to its recordset dropped, the
// still-open dialog has nothing to search and reports the record as not found.
TEST_F(FindTest, ClosedRecordWindowLeavesNothingToSearch) {
    forms::FrmBusqueda* find = openFind(window->TxtNombre);
    ASSERT_NE(find, nullptr);
    forms::unloadWindow(window);
    rs.reset();   // the window's recordset goes with it
    settle();
    QTest::keyClicks(find->TxtCondicion, QStringLiteral("agua"));
    find->CmdBuscarPrimero->click();
    EXPECT_EQ(testsupport::boxes().texts(), QStringList{QStringLiteral("No se encontro el registro")});
}

}  // namespace
