#include "platform/TypingLimit.h"

#include <QLineEdit>
#include <QPointer>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QValidator>
#include <QVariant>
#include <limits>

namespace platform {

namespace {

constexpr char kLimitProperty[] = "typingLimit";

// Applies the limit to what the user enters: the events through which a person changes the
// text (keys, shortcuts, input methods, drops, the context menu's paste) are marked while they
// are delivered, and the validator cuts only then (it also sees the program's setText).
class TypingLimitValidator : public QValidator {
public:
    explicit TypingLimitValidator(QLineEdit* box) : QValidator(box), box_(box), last_(box->text()) {
        setObjectName(QStringLiteral("typingLimit"));
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { last_ = text; });
        box->installEventFilter(this);
    }
    State validate(QString& input, int& pos) const override {
        if (box_ && userInput_ > 0) fitTypingLimit(input, pos, last_, typingLimit(box_));
        return Acceptable;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != box_ || box_->isReadOnly()) return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            // Only keys that enter text are taken here; the others travel on as usual (Enter to
            // a dialog's default button, the windows' command keys).
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enters = key->matches(QKeySequence::Paste) ||
                                (!key->text().isEmpty() && key->text().at(0).isPrint());
            if (!enters) return false;
            deliverAsUser(event);
            return true;
        }
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::ContextMenu:
        case QEvent::MouseButtonRelease:
            deliverAsUser(event);
            return true;
        default:
            return false;
        }
    }

private:
    void deliverAsUser(QEvent* event) {
        ++userInput_;
        static_cast<QObject*>(box_.data())->event(event);
        --userInput_;
    }

    QPointer<QLineEdit> box_;
    QString last_;
    int userInput_ = 0;
};

}  // namespace

void setTypingLimit(QLineEdit* box, int limit) {
    if (!box) return;
    box->setProperty(kLimitProperty, limit > 0 ? limit : 0);
    box->setMaxLength(std::numeric_limits<int>::max());
    if (limit > 0 && !box->validator()) box->setValidator(new TypingLimitValidator(box));
}

int typingLimit(const QLineEdit* box) { return box ? box->property(kLimitProperty).toInt() : 0; }

void fitTypingLimit(QString& input, int& pos, const QString& before, int limit) {
    if (limit <= 0 || input.size() <= limit) return;
    // What the change kept of the text before: the common start and end.
    const qsizetype n = qMin(input.size(), before.size());
    qsizetype start = 0;
    while (start < n && input[start] == before[start]) ++start;
    qsizetype tail = 0;
    while (tail < n - start && input[input.size() - 1 - tail] == before[before.size() - 1 - tail]) ++tail;
    const qsizetype allowed = qMax<qsizetype>(limit, start + tail);
    const qsizetype excess = input.size() - allowed;
    if (excess <= 0) return;
    // The entered piece loses its last characters.
    const qsizetype enteredEnd = input.size() - tail;
    input.remove(enteredEnd - excess, excess);
    if (pos > enteredEnd - excess) pos = int(qMax<qsizetype>(enteredEnd - excess, pos - excess));
}

}  // namespace platform
