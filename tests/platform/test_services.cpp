// The program's own services behind the doubles the other tests use: the message box a person
// answers with Enter or Esc, the box of a statement's wait, and the end of the program.
#include "platform/LockWait.h"
#include "platform/MessageBox.h"
#include "platform/System.h"
#include "support/MessageAway.h"
#include "support/Scripted.h"
#include "support/Settle.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// The QMessageBox service in place of the scripted one for the test's life.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { scripted_ = setMessageService(nullptr); }
    void TearDown() override { setMessageService(std::move(scripted_)); }

    // What the box showed, and the key a person pressed on it.
    struct Seen {
        QString text, title, detail, defaultButton;
        QStringList buttons;
    };
    // Presses the key on the next message box, once it shows, noting what it showed.
    static void pressOnBox(int key, Seen& seen) {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, key, &seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            seen.text = box->text();
            seen.title = box->windowTitle();
            seen.detail = box->informativeText();
            seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
            QTest::keyClick(box, Qt::Key(key));
        });
        timer->start();
    }

private:
    std::unique_ptr<MessageService> scripted_;
};

TEST_F(MessageBoxTest, EnterGivesTheDefaultButtonAndEscTheSafeAnswer) {
    setApplicationTitle(QStringLiteral("KAVRO"));
    const struct {
        MsgButtons buttons;
        int defaultButton;
        int key;
        MsgAnswer answer;
        int buttonCount;
    } cases[] = {
        {MsgButtons::YesNo, 0, Qt::Key_Return, MsgAnswer::Yes, 2},
        {MsgButtons::YesNo, 1, Qt::Key_Return, MsgAnswer::No, 2},
        {MsgButtons::YesNoCancel, 2, Qt::Key_Enter, MsgAnswer::Cancel, 3},
        {MsgButtons::RetryCancel, 0, Qt::Key_Return, MsgAnswer::Retry, 2},
        {MsgButtons::YesNo, 0, Qt::Key_Escape, MsgAnswer::No, 2},
        {MsgButtons::OkCancel, 0, Qt::Key_Escape, MsgAnswer::Cancel, 2},
        {MsgButtons::Ok, 0, Qt::Key_Escape, MsgAnswer::Ok, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "buttons " << int(c.buttons) << ", default " << c.defaultButton
                                          << ", key " << c.key);
        Seen seen;
        pressOnBox(c.key, seen);
        EXPECT_EQ(MsgBox(QStringLiteral("¿Borrar la categoría?"), c.buttons, MsgIcon::Question, QString(),
                         c.defaultButton),
                  c.answer);
        EXPECT_EQ(seen.text, QStringLiteral("¿Borrar la categoría?"));
        EXPECT_EQ(seen.title, QStringLiteral("KAVRO"));   // no title given: the application's
        EXPECT_EQ(seen.buttons.size(), c.buttonCount);
    }
}

TEST_F(MessageBoxTest, AConfirmationAnswersNoToEnterAndShowsItsDetail) {
    Seen seen;
    pressOnBox(Qt::Key_Return, seen);
    MsgBoxRequest request;
    request.text = QStringLiteral("¿Desea guardar los cambios?");
    request.detail = QStringLiteral("No: los cambios se pierden.");
    request.buttons = MsgButtons::YesNoCancel;
    request.title = QStringLiteral("Categorías");
    request.defaultButton = 1;
    EXPECT_EQ(MsgBox(request), MsgAnswer::No);
    EXPECT_EQ(seen.title, QStringLiteral("Categorías"));
    EXPECT_EQ(seen.detail, QStringLiteral("No: los cambios se pierden."));

    // Something destructive: Enter never does it.
    pressOnBox(Qt::Key_Return, seen);
    EXPECT_EQ(ConfirmBox(QStringLiteral("¿Borrar todos los datos?")), MsgAnswer::No);
    pressOnBox(Qt::Key_Return, seen);
    EXPECT_EQ(ConfirmBox(QStringLiteral("Se borrarán las ventas"), MsgButtons::OkCancel), MsgAnswer::Cancel);
}

// A message shown while another program is active (its window took the keyboard just before, the
// program not having handled that yet) shows without taking the keyboard: Return typed there does
// not answer it. The person coming back to the program finds it active; once answered, the field
// that had the keyboard has it again and the first key goes there. Offscreen there is no other
// process's window: the other program's window is a window of the window system that is none of
// the program's widget windows.
TEST_F(MessageBoxTest, AMessageNeverTakesAnotherProgramsKeyboard) {
    QMainWindow main;
    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    QPointer<QLineEdit> first = new QLineEdit, second = new QLineEdit;
    column->addWidget(first);
    column->addWidget(second);
    main.setCentralWidget(fields);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }));
    second->setFocus();
    QWindow elsewhere;
    elsewhere.resize(300, 200);
    elsewhere.show();
    elsewhere.requestActivate();   // taken by the program only when it next handles events

    {
        testsupport::MessageAway away(&main);
        EXPECT_EQ(MsgBox(QStringLiteral("No se guardó nada")), MsgAnswer::Ok);
        EXPECT_FALSE(away.activeWhenShown);
        EXPECT_EQ(away.keyboardWhenShown, &elsewhere);
        EXPECT_TRUE(away.upAfterReturn);
        EXPECT_TRUE(away.answered);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }));
    EXPECT_EQ(QApplication::focusWidget(), second.data());
    QTest::keyClick(main.windowHandle(), Qt::Key_X);
    EXPECT_EQ(second->text(), "x");
}

// Keys pressed before a message, still waiting to be handled as it shows, are neither taken by it
// nor acted on after it: the box waits for a key pressed while it is up.
TEST_F(MessageBoxTest, KeysPressedBeforeAMessageAreNotActedOn) {
    QLineEdit field;
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &field; }));
    for (const int key : {Qt::Key_A, Qt::Key_Return})
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(&field, new QKeyEvent(type, key, Qt::NoModifier,
                                                              key == Qt::Key_A ? QStringLiteral("a") : QString()));
    Seen seen;
    pressOnBox(Qt::Key_Escape, seen);
    EXPECT_EQ(MsgBox(QStringLiteral("Falta el campo de Nombre"), MsgButtons::OkCancel), MsgAnswer::Cancel);
    wintest::settle();
    EXPECT_EQ(field.text(), QString());
}

// Boxes that only tell wait while a holder lives and show in order when the outermost one ends,
// with what the holder adds under them; a question shows at once.
TEST(HeldMessagesTest, TellingBoxesWaitForTheOutermostHolder) {
    testsupport::boxes().clear();
    {
        HeldMessages outer;
        MsgBox(QStringLiteral("uno"));
        {
            HeldMessages inner;
            MsgBox(QStringLiteral("dos"));
            testsupport::boxes().queue(MsgAnswer::Yes);
            EXPECT_EQ(MsgBox(QStringLiteral("¿tres?"), MsgButtons::YesNo), MsgAnswer::Yes);
            inner.addDetail(QStringLiteral("nada se guardó"));
        }
        EXPECT_EQ(testsupport::boxes().texts(), QStringList{"¿tres?"});
    }
    EXPECT_EQ(testsupport::boxes().texts(), (QStringList{"¿tres?", "uno", "dos"}));
    EXPECT_EQ(testsupport::boxes().shown().value(1).detail, QString());
    EXPECT_EQ(testsupport::boxes().shown().value(2).detail, QStringLiteral("nada se guardó"));
}

// The box of a statement's wait, told as DbConnection tells it (at each look, `waitedMs` since the
// statement was sent): nothing before a second; then a modal box, active over the program's
// window, that says the program waits for the server, takes Esc and keeps the window's shortcut
// and menu letter from it. What the program posts meanwhile runs after the wait, in the order of
// posting (also before what is posted later), and the field that had the keyboard has it again;
// one deleted meanwhile is skipped.
TEST(LockWait, TheBoxIsModalAndHoldsWhatTheProgramPosts) {
    QMainWindow main;
    QMenu* menu = main.menuBar()->addMenu(QStringLiteral("&Archivo"));
    QAction* cerrar = menu->addAction(QStringLiteral("&Cerrar"));
    cerrar->setShortcut(QKeySequence(QStringLiteral("Ctrl+F4")));
    int triggered = 0;
    QObject::connect(cerrar, &QAction::triggered, [&] { ++triggered; });
    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    QPointer<QLineEdit> first = new QLineEdit, second = new QLineEdit;
    column->addWidget(first);
    column->addWidget(second);
    main.setCentralWidget(fields);
    main.show();
    main.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }));
    second->setFocus();
    const auto box = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmEspera") && top->isVisible()) return top;
        return static_cast<QWidget*>(nullptr);
    };
    QStringList ran;
    const auto post = [&](const char* call) { postAfterWaits(&main, [&ran, call] { ran << call; }); };

    EXPECT_FALSE(showLockWait(true, 200));
    EXPECT_TRUE(insideLockWait());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(box(), nullptr);
    post("A");
    EXPECT_FALSE(showLockWait(true, kWaitBoxMs));
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->parentWidget(), &main);
    // A title and a close button (which asks to stop), no minimize or maximize.
    EXPECT_EQ(box()->windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint), Qt::WindowCloseButtonHint);
    EXPECT_EQ(box()->findChild<QLabel*>(QStringLiteral("lblEspera"))->text(),
              QStringLiteral("Esperando la respuesta del servidor..."));
    for (int ms = kWaitBoxMs + 200; QApplication::activeWindow() != box() && ms < 5000; ms += 200) showLockWait(true, ms);
    EXPECT_EQ(QApplication::activeWindow(), box());
    QTest::keyClick(main.windowHandle(), Qt::Key_F4, Qt::ControlModifier);
    QTest::keyClick(main.windowHandle(), Qt::Key_A, Qt::AltModifier);
    EXPECT_FALSE(showLockWait(true, 2200));
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(ran.isEmpty());
    QTest::keyClick(box()->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(showLockWait(true, 2400));
    EXPECT_NE(box(), nullptr);   // until the statement is over
    post("B");                   // not yet due when the wait ends
    EXPECT_FALSE(showLockWait(false, 2600));
    post("C");
    EXPECT_FALSE(insideLockWait());
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }));
    EXPECT_EQ(QApplication::focusWidget(), second.data());
    QTest::keyClick(main.windowHandle(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(triggered, 1);

    // The field with the keyboard deleted during the wait: the window has the keyboard again.
    for (int ms = 0; ms <= kWaitBoxMs + 200; ms += 200) showLockWait(true, ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { showLockWait(true, 2000); return QApplication::activeWindow() == box(); }));
    delete second.data();
    EXPECT_FALSE(showLockWait(false, 2200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }));
    EXPECT_TRUE(main.isAncestorOf(QApplication::focusWidget()));
}

// A posted call whose context is deleted before it ran is dropped then, with what it captured
// (not kept until a later post runs).
TEST(LockWait, ACallWhoseContextIsDeletedIsDroppedWithWhatItHolds) {
    auto held = std::make_shared<int>(1);
    const std::weak_ptr<int> watch = held;
    auto* context = new QObject;
    bool ran = false;
    postAfterWaits(context, [held, &ran] { ran = true; });
    held.reset();
    EXPECT_FALSE(watch.expired());
    delete context;
    EXPECT_TRUE(watch.expired());
    QObject later;
    bool laterRan = false;
    postAfterWaits(&later, [&laterRan] { laterRan = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return laterRan; }));
    EXPECT_FALSE(ran);
}

TEST(ProgramEnd, WithoutAHandlerTheProcessEndsWithTheCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ExitHandler none = setExitHandler(nullptr);
    EXPECT_EXIT(endProgram(3), ::testing::ExitedWithCode(3), "");
    setExitHandler(none);
}

}  // namespace
