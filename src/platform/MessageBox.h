#pragma once
// Message boxes with the shape the program uses everywhere: text, buttons, icon, title, answer.
// The program shows them through QMessageBox; tests install a scripted double.
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QWidget;

namespace platform {

enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
// Exclamation is the warning icon.
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MsgBoxRequest {
    QString text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    QString title;          // already resolved: empty titles become the application's title
    int defaultButton = 0;  // 0 = first button, 1 = second, 2 = third
    QString detail;         // a second paragraph under the text (what the buttons do); may be empty
    // The field the message is about (a value missing or refused): it has the keyboard when the box
    // closes, its text as it stands. Without one, the field the person was in has it again.
    QPointer<QWidget> field;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MsgAnswer show(const MsgBoxRequest& request) = 0;
};

// The program-wide service (QMessageBox unless replaced).
MessageService& messageService();
// Replaces the service; returns the previous one. Passing nullptr restores the QMessageBox service.
std::unique_ptr<MessageService> setMessageService(std::unique_ptr<MessageService> service);

// The application's title: shown on boxes that are given no title.
QString applicationTitle();
void setApplicationTitle(const QString& title);

// The buttons of a set, in the order they are shown (a request's default button indexes it).
std::vector<MsgAnswer> buttonsOf(MsgButtons buttons);
// The answer Enter gives on the box: its default button (the first when the index is out of range).
MsgAnswer defaultAnswer(const MsgBoxRequest& request);
// The index of the set's safe button: Cancel where there is one, else No, else the first.
int safeButton(MsgButtons buttons);

// Shows a box; an empty title shows the application's title.
MsgAnswer MsgBox(const QString& text, MsgButtons buttons = MsgButtons::Ok,
                 MsgIcon icon = MsgIcon::None, const QString& title = QString(),
                 int defaultButton = 0);

// Shows a box as the request describes it; an empty title shows the application's title.
MsgAnswer MsgBox(MsgBoxRequest request);

// A message about a field (an OK button alone): when it closes, that field has the keyboard.
MsgAnswer MsgBoxAbout(QWidget* field, const QString& text, MsgIcon icon = MsgIcon::Exclamation);

// The title of the window the user is working in, for boxes that speak for it: the open modal
// dialog, else the main window's current child window, else the active window; empty when none.
QString windowTitleInUse();

// While one lives, the boxes that only tell (an OK button alone) are held, and shown in order when
// the outermost one ends: a box never speaks while work is half done (a transaction open, its rows
// held from other stations). A question shows at once.
class HeldMessages {
public:
    HeldMessages();
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;
    // A paragraph added under the boxes held since this one began (what became of the work).
    void addDetail(const QString& detail);

private:
    qsizetype first_;
};

// Asks before something that deletes data or drops work: the safe button (No, Cancel) is the
// default, so Enter never does the destructive thing.
MsgAnswer ConfirmBox(const QString& text, MsgButtons buttons = MsgButtons::YesNo,
                     MsgIcon icon = MsgIcon::None, const QString& title = QString());

}  // namespace platform
