// The id-list filter box: what typing and pasting let in, the lists it reads as ids and the ones
// it refuses with a message, and the "..." button filled from both pick lists.
#include "forms/framework/IdListBox.h"
#include "forms/framework/frmBusca_Emp.h"
#include "forms/framework/frmBusca_Prod.h"
#include "grid/Grid.h"
#include "support/GridInput.h"
#include "support/WindowTest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <limits>

namespace {

using forms::IdListBox;

// Three employees (3, 7, 9) and two products (5, 12) in category 1 give the pick lists something
// to show.
class IdListBoxTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        rows()
            .empleado(3, QStringLiteral("ana"))
            .empleado(7, QStringLiteral("beto"))
            .empleado(9, QStringLiteral("carla"))
            .categoria(1, QStringLiteral("BEBIDAS"))
            .producto(5, QStringLiteral("CAFE"), 1)
            .producto(12, QStringLiteral("TE"), 1);
    }
    // A box in a window of its own, shown as the report windows show it.
    std::unique_ptr<IdListBox> box(IdListBox::PickList pick) {
        // Each box gets a window of its own and is shown, so typed keys and clicks reach it.
        auto b = std::make_unique<IdListBox>(pick, QStringLiteral("txtLista"), QStringLiteral("cmdLista"));
        b->show();
        return b;
    }
    // Picks the rows holding `ids` (all rows shown) and accepts, or cancels.
    static void pickRows(forms::PickList* d, const QStringList& ids, bool accept) {
        // An empty criterion lists every row. The rows whose column 1 text is one of ids are then
        // selected before accepting or cancelling.
        d->txtCriterio->clear();
        d->cmdBuscar->click();
        for (int r = 1; r <= d->sprProductos->maxRows(); ++r)
            if (ids.contains(d->sprProductos->text(1, r))) d->sprProductos->setRowSelected(r, true);
        (accept ? d->cmdAceptar : d->cmdCancelar)->click();
    }
};

// The empty text gives an empty list, not a refusal. Duplicates are kept and leading zeros are
// read as numbers ("007,0" gives 7, 0). 2147483647 is accepted but one more is refused. An empty
// item at either end or between commas is refused, and so are spaces, other separators and signs.
TEST_F(IdListBoxTest, ParsesListsOfIdsAndRefusesEverythingElse) {
    struct Case {
        QString text;
        std::optional<QList<qint32>> ids;
    };
    const QList<Case> cases = {
        {"", QList<qint32>{}},
        {"5", QList<qint32>{5}},
        {"5,12,5", QList<qint32>{5, 12, 5}},
        {"007,0", QList<qint32>{7, 0}},
        {"2147483647", QList<qint32>{std::numeric_limits<qint32>::max()}},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {",5", std::nullopt},
        {"5,", std::nullopt},
        {"5,,12", std::nullopt},
        {",", std::nullopt},
        {"5, 12", std::nullopt},
        {"5;12", std::nullopt},
        {"-5", std::nullopt},
        {"5) OR (1=1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(IdListBox::parse(c.text), c.ids) << c.text.toStdString();
    // Ids are joined back with bare commas, keeping their order and the zero.
    EXPECT_EQ(IdListBox::inList({5, 12, 0}), "5,12,0");
}

TEST_F(IdListBoxTest, TypingAndPastingLetInDigitsAndCommasOnly) {
    auto b = box(IdListBox::PickList::Products);
    // From "5a, 1-2x" the letters, the space and '-' are dropped, leaving "5,12"; Backspace then
    // removes the last digit.
    type(b->box(), QStringLiteral("5a, 1-2x"));
    EXPECT_EQ(b->text(), "5,12");
    key(b->box(), Qt::Key_Backspace);
    EXPECT_EQ(b->text(), "5,1");

    // A paste of ids is taken; one holding anything else is refused whole.
    QGuiApplication::clipboard()->setText(QStringLiteral(",40,41"));
    QTest::keyClick(b->box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(b->text(), "5,1,40,41");
    // This paste is refused whole, even though it starts with the valid ",42".
    QGuiApplication::clipboard()->setText(QStringLiteral(",42 OR 1=1"));
    QTest::keyClick(b->box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(b->text(), "5,1,40,41");

    // A window that refuses Backspace: the key changes nothing, Delete still works.
    b->refuseBackspace();
    key(b->box(), Qt::Key_Backspace);
    EXPECT_EQ(b->text(), "5,1,40,41");
    // Delete at position 0 removes the '5' and leaves a leading comma. The box lets that list
    // stand, though parse would refuse it.
    b->box()->setCursorPosition(0);
    key(b->box(), Qt::Key_Delete);
    EXPECT_EQ(b->text(), ",1,40,41");
}

TEST_F(IdListBoxTest, AMalformedListIsToldAndGivesNoIds) {
    auto b = box(IdListBox::PickList::Employees);
    // "3,,7" holds an empty item, so idsParaBuscar gives no ids and shows one exclamation box
    // titled with the caption it was given.
    type(b->box(), QStringLiteral("3,,7"));
    EXPECT_FALSE(b->idsParaBuscar(QStringLiteral("Informe")).has_value());
    ASSERT_EQ(testsupport::boxes().shown().size(), 1);
    const platform::MsgBoxRequest shown = testsupport::boxes().shown().first();
    EXPECT_EQ(shown.text, QStringLiteral("La lista de empleados \"3,,7\" no es válida: escriba sus claves separadas "
                                         "por una coma, por ejemplo 5,12."));
    EXPECT_EQ(shown.title, "Informe");
    EXPECT_EQ(shown.icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(b->text(), "3,,7");   // what was typed stays to be mended

    // takeBoxes empties the box log here, so the check after the valid list sees only what that
    // call showed.
    takeBoxes();
    b->setText(QStringLiteral("3,7"));
    EXPECT_EQ(b->idsParaBuscar(QStringLiteral("Informe")), (QList<qint32>{3, 7}));
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(IdListBoxTest, ThePickButtonReplacesTheTextWithThePickedIds) {
    struct Case {
        const char* name;
        IdListBox::PickList pick;
        QStringList picked;
        bool accept;
        QString text;
    };
    // The picked ids come back in the grid's row order, not in the order listed: 12 then 5 gives
    // "5,12". A cancel, or an accept with nothing picked, still replaces the earlier text with an
    // empty one.
    const Case cases[] = {
        {"employees picked", IdListBox::PickList::Employees, {"3", "9"}, true, "3,9"},
        {"employee list cancelled", IdListBox::PickList::Employees, {"3"}, false, ""},
        {"products picked", IdListBox::PickList::Products, {"12", "5"}, true, "5,12"},
        {"product list cancelled", IdListBox::PickList::Products, {"5"}, false, ""},
        {"product list accepted without a pick", IdListBox::PickList::Products, {}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = box(c.pick);
        b->setText(QStringLiteral("1,2"));   // typed before: replaced whatever the pick gives
        // The button click opens the modal pick list, and the second callback works on that dialog
        // while it is open.
        if (c.pick == IdListBox::PickList::Employees)
            wintest::withDialog<forms::frmBusca_Emp>([&] { b->button()->click(); },
                                                     [&](forms::frmBusca_Emp* d) { pickRows(d, c.picked, c.accept); });
        else
            wintest::withDialog<forms::frmBusca_Prod>([&] { b->button()->click(); },
                                                      [&](forms::frmBusca_Prod* d) { pickRows(d, c.picked, c.accept); });
        EXPECT_EQ(b->text(), c.text);
        // The button keeps its "..." caption after the pick.
        EXPECT_EQ(b->button()->text(), "...");
    }
}

}  // namespace
