// The program's own services behind the doubles the other tests use: the message box a person
// answers with Enter or Esc, and the end of the program.
#include "platform/MessageBox.h"
#include "platform/System.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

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

TEST(ProgramEnd, WithoutAHandlerTheProcessEndsWithTheCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ExitHandler none = setExitHandler(nullptr);
    EXPECT_EXIT(endProgram(3), ::testing::ExitedWithCode(3), "");
    setExitHandler(none);
}

}  // namespace
