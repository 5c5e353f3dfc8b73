/*
 * Builds the id-list widget: a line edit restricted to digits and commas, plus a "..." button that
 * calls pick. parse turns the text into 32-bit ids, or refuses it whole. idsParaBuscar warns the
 * user about a refused text, and inList writes ids back as a comma list. An event filter on the
 * box discards Backspace while refuseBackspace is set.
 */
#include "forms/framework/IdListBox.h"

#include "forms/framework/frmBusca_Emp.h"
#include "forms/framework/frmBusca_Prod.h"
#include "platform/MessageBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QToolButton>
#include <limits>

namespace forms {

IdListBox::IdListBox(PickList pick, const QString& boxName, const QString& buttonName, QWidget* parent)
    : QWidget(parent), pick_(pick) {
    box_ = new QLineEdit(this);
    box_->setObjectName(boxName);
    box_->setMinimumWidth(140);
    // The validator limits the characters only; whether commas and digits form a valid list is
    // decided by parse.
    box_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), box_));
    box_->installEventFilter(this);
    button_ = new QToolButton(this);
    button_->setObjectName(buttonName);
    button_->setText(QStringLiteral("..."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(box_, 1);
    layout->addWidget(button_);
    // Focus given to the widget goes on to the text box.
    setFocusProxy(box_);
    connect(button_, &QToolButton::clicked, this, [this] { this->pick(); });
}

QString IdListBox::text() const { return box_->text(); }

void IdListBox::setText(const QString& text) { box_->setText(text); }

bool IdListBox::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key press before the line edit sees it.
    if (watched == box_ && backspaceRefused_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace)
        return true;
    return QWidget::eventFilter(watched, event);
}

std::optional<QList<qint32>> IdListBox::parse(const QString& text) {
    QList<qint32> ids;
    // An empty text is an empty list (no filter), not a refused one.
    if (text.isEmpty()) return ids;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // split keeps empty parts, so ",5", "5," and "5,,6" each yield an empty item that fails the
    // digits pattern and refuses the whole text.
    for (const QString& item : text.split(QLatin1Char(','))) {
        if (!digits.match(item).hasMatch()) return std::nullopt;
        bool ok = false;
        const qlonglong id = item.toLongLong(&ok);
        // A digit run can still exceed the 32-bit range: "2147483648" converts as a 64-bit value
        // but is above the qint32 maximum, so it is refused.
        if (!ok || id > std::numeric_limits<qint32>::max()) return std::nullopt;
        ids << qint32(id);
    }
    return ids;
}

std::optional<QList<qint32>> IdListBox::idsParaBuscar(const QString& title) const {
    const auto list = ids();
    if (!list) {
        const QString what = pick_ == PickList::Products ? QStringLiteral("productos") : QStringLiteral("empleados");
        platform::MsgBoxRequest r;
        r.text = QStringLiteral("La lista de %1 \"%2\" no es válida: escriba sus claves separadas por una "
                                "coma, por ejemplo 5,12.").arg(what, text());
        r.icon = platform::MsgIcon::Exclamation;
        r.title = title;
        r.field = box_;
        platform::MsgBox(std::move(r));
    }
    return list;
}

QString IdListBox::inList(const QList<qint32>& ids) {
    QStringList texts;
    for (qint32 id : ids) texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

void IdListBox::pick() {
    if (pick_ == PickList::Employees) {
        frmBusca_Emp dialog(window());
        dialog.exec();
        setText(dialog.sCadena);   // empty when the user cancelled
        return;
    }
    frmBusca_Prod dialog(window());
    dialog.exec();
    // A cancelled product pick empties the box; otherwise the picked ids replace the whole text.
    setText(dialog.bCancelado ? QString() : inList(dialog.idsSeleccionados()));
}

}  // namespace forms
