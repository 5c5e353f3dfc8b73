#pragma once
// Acting on the box a statement's wait shows (platform::showLockWait), as a person does once it is
// on the screen: the box is looked for from the event loop that runs while the statement waits.
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

namespace testsupport {

class OtherSession;

// Looks for the wait box every few milliseconds while it lives; `act` runs once, on the box
// found shown and active (the program's input goes to it then) and, when `ready` is given, once
// `ready` says the box is as the case needs it (its text, say), from inside the wait.
class WhenWaitBox {
public:
    explicit WhenWaitBox(std::function<void(QWidget* box)> act, std::function<bool(QWidget* box)> ready = {});
    ~WhenWaitBox();
    WhenWaitBox(const WhenWaitBox&) = delete;
    WhenWaitBox& operator=(const WhenWaitBox&) = delete;
    // Whether `act` ran, and how long ago (ms; -1: it did not).
    bool acted() const { return since_.isValid(); }
    qint64 sinceActed() const { return since_.isValid() ? since_.elapsed() : -1; }

private:
    QTimer timer_;
    QElapsedTimer since_;
};

// For WhenWaitBox's `ready`: the program's statement is seen from `holder`'s side to wait for a
// lock `holder` holds (OtherSession::holdsUpAnother), so that the case proves the wait was the lock's.
std::function<bool(QWidget* box)> heldUpBy(OtherSession& holder);

// The wait box when one is shown (nullptr otherwise).
QWidget* waitBox();
QString waitBoxText(QWidget* box);
// Clicks the box's Cancelar through the box's own window, where a person's click arrives.
void clickCancelar(QWidget* box);

}  // namespace testsupport
