/*
 * Removes the scripted message service for its lifetime so that a real QMessageBox appears, and
 * checks for that box every 20 ms. Each tick records the box's new text and advances one phase. It
 * first notes activation, keyboard focus and transient parent, and presses Return in whatever
 * window has focus. It then notes whether the box is still up and reactivates back_. Once the box
 * is active again, it presses Return on it. The destructor puts the saved service back.
 */
#include "support/MessageAway.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testsupport {

// The service that setMessageService returns is kept in scripted_ so the destructor can restore
// it.
MessageAway::MessageAway(QWidget* back) : back_(back), scripted_(platform::setMessageService(nullptr)) {
    look_.setInterval(20);
    QObject::connect(&look_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        // Text is appended only when it differs from the last entry, so a box seen over several
        // ticks is recorded once.
        if (texts.isEmpty() || texts.last() != box->text()) texts << box->text();
        switch (phase_) {
        case Phase::shown:
            activeWhenShown = box->isActiveWindow();
            keyboardWhenShown = QGuiApplication::focusWindow();
            standsOver = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
            phase_ = Phase::typedElsewhere;
            break;
        case Phase::typedElsewhere:
            upAfterReturn = box->isVisible();
            if (back_) back_->activateWindow();   // the person comes back, clicking the program's window
            phase_ = Phase::back;
            break;
        case Phase::back:
            // Waits through as many ticks as needed until the box is active again.
            if (!box->isActiveWindow()) break;
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            answered = true;
            phase_ = Phase::answered;
            break;
        case Phase::answered:
            break;
        }
    });
    look_.start();
}

MessageAway::~MessageAway() {
    look_.stop();
    platform::setMessageService(std::move(scripted_));
}

}  // namespace testsupport
