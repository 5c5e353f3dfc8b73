#include "forms/framework/DigitsBox.h"

#include "platform/MessageBox.h"

#include <QEvent>
#include <QLineEdit>

namespace forms {

namespace {
constexpr char kDigits[] = "digits";

// Typing goes on after the digits already there: the cursor never stands among the blanks past
// them (a click into the blanks or the focus coming back), so no gap is left inside the value.
class AfterTheDigits : public QObject {
public:
    explicit AfterTheDigits(QLineEdit* box) : QObject(box), box_(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)) {
            const int end = int(box_->text().size());
            if (!box_->hasSelectedText() && box_->cursorPosition() > end) box_->setCursorPosition(end);
        }
        return false;
    }

private:
    QLineEdit* box_;
};
}  // namespace

QLineEdit* crearCajaDigitos(QWidget* parent, const QString& name, int digits) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setInputMask(QString(digits, u'0') + QStringLiteral(";_"));
    box->setProperty(kDigits, digits);
    box->setEnabled(false);
    new AfterTheDigits(box);
    return box;
}

bool digitosCompletos(QLineEdit* box, const QString& caption) {
    const int digits = box->property(kDigits).toInt();
    const QString text = box->text();
    if (text.isEmpty() || text.size() == digits) return true;
    platform::MsgBoxAbout(box, QStringLiteral("El campo %1 debe llevar %2 dígitos").arg(caption).arg(digits));
    return false;
}

}  // namespace forms
