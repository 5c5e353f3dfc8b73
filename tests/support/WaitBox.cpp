/*
 * Finds the wait box among the top-level widgets by its object name and visibility, reads its
 * label and clicks its Cancelar as a mouse would. WhenWaitBox polls from a 20 ms timer, so its
 * check runs inside whatever event loop spins while the program's statement waits, and it acts at
 * most once.
 */
#include "support/WaitBox.h"

#include "support/DbFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testsupport {

QWidget* waitBox() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmEspera") && top->isVisible()) return top;
    return nullptr;
}

QString waitBoxText(QWidget* box) {
    auto* label = box ? box->findChild<QLabel*>(QStringLiteral("lblEspera")) : nullptr;
    return label ? label->text() : QString();
}

void clickCancelar(QWidget* box) {
    auto* button = box->findChild<QPushButton*>(QStringLiteral("CmdCancelar"));
    // A box without a native window has nowhere for the click to arrive, so nothing is clicked.
    if (!button || !box->windowHandle()) return;
    const QPoint at = button->mapTo(box, button->rect().center());
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

std::function<bool(QWidget*)> heldUpBy(OtherSession& holder) {
    return [&holder](QWidget*) { return holder.holdsUpAnother(); };
}

WhenWaitBox::WhenWaitBox(std::function<void(QWidget* box)> act, std::function<bool(QWidget* box)> ready) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this, act = std::move(act), ready = std::move(ready)] {
        QWidget* box = waitBox();
        // A valid `since_` means `act` already ran; the timer keeps firing, but this check keeps
        // it to one run.
        if (since_.isValid() || !box || QApplication::activeWindow() != box || (ready && !ready(box))) return;
        since_.start();
        act(box);
    });
    timer_.start();
}

WhenWaitBox::~WhenWaitBox() { timer_.stop(); }

}  // namespace testsupport
