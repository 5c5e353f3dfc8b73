#pragma once
// The program's own message boxes (not the scripted doubles) for the object's life, met as a
// person working in another program meets one: what the box did as it showed is noted, Return is
// typed where the keyboard is (the other program, if the box took nothing), the person comes back
// by activating `back` (a window of the program) and answers the box with Return once it is active.
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

class QWidget;
class QWindow;

namespace platform { class MessageService; }

namespace testsupport {

class MessageAway {
public:
    explicit MessageAway(QWidget* back);
    ~MessageAway();
    MessageAway(const MessageAway&) = delete;
    MessageAway& operator=(const MessageAway&) = delete;

    // The texts of the boxes met, in order.
    QStringList texts;
    // As the first box showed: whether it was active, and the window that had the keyboard.
    bool activeWhenShown = true;
    QWindow* keyboardWhenShown = nullptr;
    // The window the first box stood over (its transient parent), which a window manager brings in
    // front with the box: none while another program is active.
    QWindow* standsOver = nullptr;
    // The box was still up after the Return typed in the other program.
    bool upAfterReturn = false;
    // The person came back and answered it.
    bool answered = false;

private:
    enum class Phase { shown, typedElsewhere, back, answered } phase_ = Phase::shown;
    QPointer<QWidget> back_;
    std::unique_ptr<platform::MessageService> scripted_;
    QTimer look_;
};

}  // namespace testsupport
