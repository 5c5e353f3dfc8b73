#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace platform {
namespace {

class QtMessageService final : public MessageService {
public:
    MsgAnswer show(const MsgBoxRequest& r) override {
        QMessageBox box(QApplication::activeWindow());
        box.setText(r.text);
        box.setWindowTitle(r.title);
        switch (r.icon) {
            case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
            case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
            case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
            case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
            case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        }
        std::vector<std::pair<QMessageBox::StandardButton, MsgAnswer>> buttons;
        switch (r.buttons) {
            case MsgButtons::Ok: buttons = {{QMessageBox::Ok, MsgAnswer::Ok}}; break;
            case MsgButtons::OkCancel:
                buttons = {{QMessageBox::Ok, MsgAnswer::Ok}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
                break;
            case MsgButtons::AbortRetryIgnore:
                buttons = {{QMessageBox::Abort, MsgAnswer::Abort},
                           {QMessageBox::Retry, MsgAnswer::Retry},
                           {QMessageBox::Ignore, MsgAnswer::Ignore}};
                break;
            case MsgButtons::YesNoCancel:
                buttons = {{QMessageBox::Yes, MsgAnswer::Yes},
                           {QMessageBox::No, MsgAnswer::No},
                           {QMessageBox::Cancel, MsgAnswer::Cancel}};
                break;
            case MsgButtons::YesNo:
                buttons = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}};
                break;
            case MsgButtons::RetryCancel:
                buttons = {{QMessageBox::Retry, MsgAnswer::Retry},
                           {QMessageBox::Cancel, MsgAnswer::Cancel}};
                break;
        }
        QMessageBox::StandardButtons set;
        for (auto& b : buttons) set |= b.first;
        box.setStandardButtons(set);
        const int def = (r.defaultButton >= 0 && r.defaultButton < int(buttons.size())) ? r.defaultButton : 0;
        box.setDefaultButton(buttons[def].first);
        const int clicked = box.exec();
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

QString& titleSlot() {
    static QString t = QStringLiteral("KAVRO");
    return t;
}

}  // namespace

MessageService& messageService() { return *slot(); }

std::unique_ptr<MessageService> setMessageService(std::unique_ptr<MessageService> service) {
    auto old = std::move(slot());
    slot() = service ? std::move(service) : std::make_unique<QtMessageService>();
    return old;
}

QString applicationTitle() { return titleSlot(); }
void setApplicationTitle(const QString& title) { titleSlot() = title; }

MsgAnswer MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                 int defaultButton) {
    MsgBoxRequest r;
    r.text = text;
    r.buttons = buttons;
    r.icon = icon;
    r.title = title.isEmpty() ? applicationTitle() : title;
    r.defaultButton = defaultButton;
    return messageService().show(r);
}

}  // namespace platform
