/*
 * Shows the program's message boxes through a replaceable service, by default a QMessageBox.
 * MsgBox fills in the application title and hands the request to the service, except that while
 * any HeldMessages object lives, boxes with only OK are queued and shown once the last holder is
 * destroyed. The Qt service first drops input that was pending, parents the box according to
 * whether the program is active, and maps the request's buttons to Qt's standard buttons and back.
 * Afterwards it returns the keyboard to where it was. ConfirmBox makes Cancel or No the default
 * button wherever the set has one.
 */
#include "platform/MessageBox.h"

#include "platform/Activation.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

namespace platform {
namespace {

// A value outside the enum falls through the switch to Ok.
QMessageBox::StandardButton standardButton(MsgAnswer answer) {
    switch (answer) {
        case MsgAnswer::Ok: return QMessageBox::Ok;
        case MsgAnswer::Cancel: return QMessageBox::Cancel;
        case MsgAnswer::Abort: return QMessageBox::Abort;
        case MsgAnswer::Retry: return QMessageBox::Retry;
        case MsgAnswer::Ignore: return QMessageBox::Ignore;
        case MsgAnswer::Yes: return QMessageBox::Yes;
        case MsgAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// Drops the keys and clicks the person gave before a message while the program was busy (still
// waiting to be handled): the message does not take them (Return, Space or Esc would answer it
// unread), nor does the window act on them after it. What else waits runs as the box's own loop
// would run it.
class DropInput final : public QObject {
protected:
    // The watched object is ignored, so once installed on the application the filter swallows
    // these input events for every widget, while all other events pass on.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                return true;
            default:
                return false;
        }
    }
};

// The filter lives on the stack for a single processEvents pass over the events already queued,
// and is removed before returning, so input given after this point reaches the box.
void dropPendingInput() {
    DropInput drop;
    qApp->installEventFilter(&drop);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&drop);
}

class QtMessageService final : public MessageService {
public:
    MsgAnswer show(const MsgBoxRequest& r) override {
        dropPendingInput();
        // Active only when the program is: otherwise the keys the person types elsewhere (Return,
        // Space, Esc) would answer it unread.
        const bool active = programActive();
        // Read before the box exists, so that the box is never the place recorded. A given field
        // makes the keyboard go to that field afterwards.
        const KeyboardPlace place = r.field ? KeyboardPlace::of(r.field) : KeyboardPlace::now();
        QMessageBox box(boxParent(active));
        box.setText(r.text);
        if (!r.detail.isEmpty()) box.setInformativeText(r.detail);
        box.setWindowTitle(r.title);
        switch (r.icon) {
            case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
            case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
            case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
            case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
            case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        }
        // The pairs keep the order from buttonsOf, so the value exec returns can be mapped back to
        // its MsgAnswer.
        const std::vector<MsgAnswer> answers = buttonsOf(r.buttons);
        std::vector<std::pair<QMessageBox::StandardButton, MsgAnswer>> buttons;
        for (MsgAnswer a : answers) buttons.emplace_back(standardButton(a), a);
        QMessageBox::StandardButtons set;
        for (auto& b : buttons) set |= b.first;
        box.setStandardButtons(set);
        box.setDefaultButton(standardButton(defaultAnswer(r)));
        prepareBox(&box, active);
        // For standard buttons, exec returns the StandardButton value of the button clicked, and
        // that value is compared below.
        const int clicked = box.exec();
        // The next key goes where the person was working, or to the field the message is about.
        place.giveBack();
        for (auto& b : buttons)
            if (clicked == b.first) return b.second;
        // Closed without a button (Esc on a box without Cancel): the last button for Yes/No,
        // Cancel where there is one, otherwise OK.
        if (r.buttons == MsgButtons::YesNo) return MsgAnswer::No;
        if (r.buttons == MsgButtons::Ok) return MsgAnswer::Ok;
        return MsgAnswer::Cancel;
    }
};

std::unique_ptr<MessageService>& slot() {
    static std::unique_ptr<MessageService> s = std::make_unique<QtMessageService>();
    return s;
}

// The boxes held (HeldMessages) and how many holders live.
struct Held {
    // Boxes with only OK that were asked for while a holder lived, in the order they were asked
    // for.
    QList<MsgBoxRequest> requests;
    int holders = 0;
};
Held& held() {
    static Held h;
    return h;
}

// The title used when a request gives none; setApplicationTitle replaces it.
QString& titleSlot() {
    static QString t = QStringLiteral("KAVRO");
    return t;
}

}  // namespace

// This order is both the order of the buttons and what a request's defaultButton indexes into. The
// result is never empty.
std::vector<MsgAnswer> buttonsOf(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok: return {MsgAnswer::Ok};
        case MsgButtons::OkCancel: return {MsgAnswer::Ok, MsgAnswer::Cancel};
        case MsgButtons::AbortRetryIgnore: return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
        case MsgButtons::YesNoCancel: return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
        case MsgButtons::YesNo: return {MsgAnswer::Yes, MsgAnswer::No};
        case MsgButtons::RetryCancel: return {MsgAnswer::Retry, MsgAnswer::Cancel};
    }
    return {MsgAnswer::Ok};
}

// With YesNoCancel, a defaultButton of 2 gives Cancel, while -1 or 5 falls back to the first
// answer, Yes.
MsgAnswer defaultAnswer(const MsgBoxRequest& request) {
    const std::vector<MsgAnswer> answers = buttonsOf(request.buttons);
    const int i = request.defaultButton;
    return i >= 0 && i < int(answers.size()) ? answers[size_t(i)] : answers.front();
}

// Cancel is looked for before No. YesNoCancel gives 2 (Cancel), YesNo gives 1, and
// AbortRetryIgnore has neither, so it gives 0.
int safeButton(MsgButtons buttons) {
    const std::vector<MsgAnswer> answers = buttonsOf(buttons);
    for (MsgAnswer safe : {MsgAnswer::Cancel, MsgAnswer::No})
        for (size_t i = 0; i < answers.size(); ++i)
            if (answers[i] == safe) return int(i);
    return 0;
}

MessageService& messageService() { return *slot(); }

// A null service puts the Qt one back. The previous service is returned so that a test can restore
// it.
std::unique_ptr<MessageService> setMessageService(std::unique_ptr<MessageService> service) {
    auto old = std::move(slot());
    slot() = service ? std::move(service) : std::make_unique<QtMessageService>();
    return old;
}

QString applicationTitle() { return titleSlot(); }
void setApplicationTitle(const QString& title) { titleSlot() = title; }

MsgAnswer MsgBox(MsgBoxRequest request) {
    if (request.title.isEmpty()) request.title = applicationTitle();
    // Only boxes that ask for no choice are held, and Ok is returned for them at once. A box that
    // asks a question shows now, even while holders live.
    if (held().holders > 0 && request.buttons == MsgButtons::Ok) {
        held().requests.append(std::move(request));
        return MsgAnswer::Ok;
    }
    return messageService().show(request);
}

MsgAnswer MsgBoxAbout(QWidget* field, const QString& text, MsgIcon icon) {
    MsgBoxRequest r;
    r.text = text;
    r.icon = icon;
    r.field = field;
    return MsgBox(std::move(r));
}

// first_ is the size of the queue at construction, so that addDetail changes only the boxes held
// since this holder began.
HeldMessages::HeldMessages() : first_(held().requests.size()) { ++held().holders; }

HeldMessages::~HeldMessages() {
    // With nested holders, only the last one to be destroyed shows the queue. The queue is emptied
    // before anything is shown, so boxes asked for during the showing go straight to the service.
    if (--held().holders > 0) return;
    const QList<MsgBoxRequest> requests = std::exchange(held().requests, {});
    for (const MsgBoxRequest& request : requests) messageService().show(request);
}

void HeldMessages::addDetail(const QString& detail) {
    QList<MsgBoxRequest>& requests = held().requests;
    for (qsizetype i = first_; i < requests.size(); ++i)
        requests[i].detail = requests[i].detail.isEmpty() ? detail : requests[i].detail + u'\n' + detail;
}

MsgAnswer MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                 int defaultButton) {
    MsgBoxRequest r;
    r.text = text;
    r.buttons = buttons;
    r.icon = icon;
    r.title = title;
    r.defaultButton = defaultButton;
    return MsgBox(std::move(r));
}

// The title of the modal dialog in use comes first. Otherwise it is the active window's current
// MDI child, taken as its widget's title. Otherwise it is the top window's own title, and empty
// when there is no such window.
QString windowTitleInUse() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal->windowTitle();
    QWidget* top = QApplication::activeWindow();
    if (!top) {
        // The program is not the one in front: its main window all the same.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<QMdiArea*>()) {
                top = w;
                break;
            }
    }
    if (!top) return QString();
    if (auto* area = top->findChild<QMdiArea*>())
        if (QMdiSubWindow* sub = area->currentSubWindow())
            return sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
    return top->windowTitle();
}

// The safe button becomes the default, so that Return does not confirm by accident.
MsgAnswer ConfirmBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) {
    return MsgBox(text, buttons, icon, title, safeButton(buttons));
}

}  // namespace platform
