// The text-box validator: the rule words applied to typed and pasted characters (never to what
// the program puts into the box), the selection on entering, and the checks on leaving.
#include "forms/framework/Clstxt_valida.h"
#include "forms/framework/Controls.h"
#include "support/Scripted.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Types text key by key, as a keyboard would (also letters outside ASCII).
void type(QWidget* w, const QString& text) {
    // Each character goes as a press and a release whose text is the character itself, so the
    // validator judges the text, not the key code; the key is the upper-case code point when below
    // 0x100 ('a' gives 0x41, Qt::Key_A), otherwise Key_unknown.
    for (QChar c : text) {
        const ushort u = c.toUpper().unicode();
        const Qt::Key key = u < 0x100 ? Qt::Key(u) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, key, QString(c), Qt::NoModifier);
    }
}

// A dialog of the program's own with two boxes, validators attached directly.
class ValidatorTest : public ::testing::Test {
protected:
    // The recorded message boxes are emptied so each test sees only the boxes its own steps
    // raised.
    void SetUp() override { testsupport::boxes().clear(); }

    // Each call builds a fresh window, pair of boxes and pair of validators, so a loop over cases
    // never carries text, focus or rules from the case before.
    void make(const QString& tag) {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        box = new QLineEdit(window.get());
        box->setObjectName(QStringLiteral("txtCampo"));
        forms::setTag(box, tag);
        // The second box is created after the first, so Tab from the first box lands here; the
        // leaving tests rely on that order.
        next = new QLineEdit(window.get());
        next->setObjectName(QStringLiteral("txtOtro"));
        layout->addWidget(box);
        layout->addWidget(next);
        valida = std::make_unique<forms::Clstxt_valida>();
        valida->Asigna(box);
        otro = std::make_unique<forms::Clstxt_valida>();
        otro->Asigna(next);
        window->show();
        window->activateWindow();
        // An ASSERT here ends only this helper, not the calling test; the window must be active
        // for key events and focus changes to reach the boxes.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        box->setFocus();
        QApplication::processEvents();
    }
    // The validators are released before the window and the boxes they were attached to.
    void TearDown() override {
        valida.reset();
        otro.reset();
        window.reset();
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* box = nullptr;
    QLineEdit* next = nullptr;
    std::unique_ptr<forms::Clstxt_valida> valida;
    std::unique_ptr<forms::Clstxt_valida> otro;
};

// tag is the rule words set on the box, entered is what is typed or pasted, expected is the text
// left in the box.
struct RuleCase {
    const char* tag;
    QString entered;
    QString expected;
};

// Built once and shared by the typing and pasting tests; for "Numerico", "12a-,5 3" loses the
// letter, minus and space and the comma becomes a point, giving "12.53".
const QList<RuleCase>& ruleCases() {
    static const QList<RuleCase> cases = {
        {"", QStringLiteral("a-ñ.Z 9"), QStringLiteral("a-ñ.Z 9")},
        {"Mayusculas", QStringLiteral("abc ñáü-1"), QStringLiteral("ABC ÑÁÜ-1")},
        {"NoVacioMayusculas", QStringLiteral("abc"), QStringLiteral("ABC")},
        {"Numerico", QStringLiteral("12a-,5 3"), QStringLiteral("12.53")},   // a comma is the decimal point
        {"NoSignos", QStringLiteral("Año 2-b.c_d"), QStringLiteral("Ao 2bcd")},
        {"NumericoNoSignos", QStringLiteral("12-a5"), QStringLiteral("125")},
        // A decimal sign is never dropped from a number ("16,5" is not 165): a number box takes the
        // comma as its decimal point; a box of whole numbers keeps it for the window to refuse.
        {"NumericoNoVacio", QStringLiteral("16,5"), QStringLiteral("16.5")},
        {"NumericoNoSignos", QStringLiteral("16,5"), QStringLiteral("16,5")},
        {"NumericoNoSignosNoVacio", QStringLiteral("1.2"), QStringLiteral("1.2")},
        {"NumericoNoSignosNoVacio", QStringLiteral("a1 2"), QStringLiteral("12")},
        {"MayusculasNoSignos", QStringLiteral("ab-ñé c"), QStringLiteral("AB C")},
        {"IP", QStringLiteral("192.168.0.1a -"), QStringLiteral("192.168.0.1")},
        {"IPMayusculas", QStringLiteral("10.a.0"), QStringLiteral("10..0")},
        // The words are matched with their letter case.
        {"numerico mayusculas", QStringLiteral("ab-1"), QStringLiteral("ab-1")},
    };
    return cases;
}

TEST_F(ValidatorTest, TypingFollowsTheRuleWords) {
    for (const RuleCase& c : ruleCases()) {
        SCOPED_TRACE(c.tag);
        make(QLatin1String(c.tag));
        type(box, c.entered);
        EXPECT_EQ(box->text(), c.expected);
        // The expected text loses exactly its last character: for the empty tag, "a-ñ.Z 9" becomes
        // "a-ñ.Z ".
        QTest::keyClick(box, Qt::Key_Backspace);   // backspace always passes
        EXPECT_EQ(box->text(), c.expected.left(c.expected.size() - 1));
    }
}

TEST_F(ValidatorTest, PastingFollowsTheRuleWords) {
    for (const RuleCase& c : ruleCases()) {
        SCOPED_TRACE(c.tag);
        make(QLatin1String(c.tag));
        QApplication::clipboard()->setText(c.entered);
        // A "1" is typed first so the paste lands after text already there; the cursor must then
        // end after the pasted piece.
        type(box, QStringLiteral("1"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), QStringLiteral("1") + c.expected);
        EXPECT_EQ(box->cursorPosition(), box->text().size());
    }
}

// The paste comes from the line edit's own context menu, found by the name of its paste action,
// rather than from Ctrl+V.
TEST_F(ValidatorTest, PastingFromTheContextMenuFollowsTheRules) {
    make(QStringLiteral("NumericoNoSignos"));
    QApplication::clipboard()->setText(QStringLiteral("1a.2-3"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste")) paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    // Letters and the minus are dropped while the point stays as the number's decimal sign.
    EXPECT_EQ(box->text(), QStringLiteral("1.23"));
}

TEST_F(ValidatorTest, ProgramValuesAreNeverChanged) {
    make(QStringLiteral("MayusculasNoSignos"));
    // Text set by the program skips the rules, so the lower-case letters, the ñ and the minus
    // stay.
    box->setText(QStringLiteral("año-b"));   // a record being loaded
    EXPECT_EQ(box->text(), QStringLiteral("año-b"));
    box->setCursorPosition(box->text().size());
    // Typed after it, "c" becomes "C" and "-" is dropped, while the stored part stays untouched.
    type(box, QStringLiteral("c-"));
    EXPECT_EQ(box->text(), QStringLiteral("año-bC"));
    // Replacing a selection keeps the rules on the new piece only.
    box->setSelection(1, 2);
    // The selection covers "ño"; of the typed "x." only "X" survives, giving "aX-bC".
    type(box, QStringLiteral("x."));
    EXPECT_EQ(box->text(), QStringLiteral("aX-bC"));
}

// Entering a box selects its text only when that text is not blank; three spaces leave nothing
// selected.
TEST_F(ValidatorTest, EnteringSelectsNonBlankText) {
    make(QString());
    next->setText(QStringLiteral("abc"));
    next->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(next->selectedText(), QStringLiteral("abc"));
    box->setText(QStringLiteral("   "));
    box->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(box->hasSelectedText());
}

// An empty required box raises an exclamation message but still lets the focus move on; once it
// holds a character, leaving raises nothing.
TEST_F(ValidatorTest, LeavingAnEmptyRequiredBoxWarnsAndMovesOn) {
    make(QStringLiteral("NoVacioMayusculas"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(testsupport::boxes().texts(), QStringList{QStringLiteral("Este campo no puede estar vacío")});
    EXPECT_EQ(testsupport::boxes().shown()[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(QApplication::focusWidget(), next);

    testsupport::boxes().clear();
    box->setFocus();
    type(box, QStringLiteral("x"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(testsupport::boxes().texts().isEmpty());
}

// An address needs four parts of one to three digits, each from 0 to 255; an empty box passes, and
// so do leading zeros within three digits.
TEST_F(ValidatorTest, AddressCheckOnLeaving) {
    struct Case {
        QString typed;
        bool valid;
    };
    const QList<Case> cases = {
        {QStringLiteral("192.168.0.1"), true},
        {QStringLiteral("255.255.255.255"), true},
        {QStringLiteral("0.0.0.0"), true},
        {QString(), true},
        {QStringLiteral("192.168.0"), false},
        {QStringLiteral("300.1.1.1"), false},
        {QStringLiteral("1.2.3.256"), false},
        {QStringLiteral("1.2.3."), false},
        {QStringLiteral("1.2.3.4.5"), false},
        {QStringLiteral("1..2.3"), false},
        {QStringLiteral("0001.2.3.4"), false},
        {QStringLiteral(".1.2.3"), false},
        {QStringLiteral("1.2.3.4") + QString(300, QLatin1Char('0')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        make(QStringLiteral("IP"));
        type(box, c.typed);
        // The boxes are emptied after typing so only the check made on leaving is counted.
        testsupport::boxes().clear();
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        // A valid address lets the focus move to the next box; a refused one keeps the focus in
        // the box.
        if (c.valid) {
            EXPECT_TRUE(testsupport::boxes().texts().isEmpty());
            EXPECT_EQ(QApplication::focusWidget(), next);
        } else {
            EXPECT_EQ(testsupport::boxes().texts(), QStringList{QStringLiteral("La direcciòn IP no es válida")});
            EXPECT_EQ(QApplication::focusWidget(), box);
        }
    }
}

// A value the program put in and nobody edited is not checked on leaving, even though "10.0.0" has
// only three parts.
TEST_F(ValidatorTest, StoredAddressIsNeverRefused) {
    make(QStringLiteral("IP"));
    next->setFocus();
    box->setText(QStringLiteral("10.0.0"));   // as stored
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(testsupport::boxes().texts().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), next);
}

}  // namespace
