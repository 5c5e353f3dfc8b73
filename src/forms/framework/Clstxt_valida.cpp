/*
 * Applies a text box's tag rules to what the user enters, and checks the box when the keyboard
 * moves to another control of the same window. The event filter catches a one-line box's keys,
 * drops, input-method, mouse and context-menu events and forwards them to the box with userInput_
 * raised. The private Validator then compares the new text with lastText_, finds the entered piece
 * and runs it through filtra. Changes made outside such an event only update lastText_ and clear
 * userChanged_, so loaded values pass untouched. A multi-line box gets filtra as its entry rule
 * instead.
 */
#include "forms/framework/Clstxt_valida.h"

#include "forms/framework/Controls.h"
#include "forms/framework/MultiLineBox.h"
#include "platform/MessageBox.h"
#include "platform/TypingLimit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QValidator>

namespace forms {

namespace {

// Only ASCII ranges count, so accented letters such as "ñ" or non-Latin digits fail the rules that
// use these.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// The child window a widget belongs to: its MDI sub-window, or its top-level window.
const QWidget* formOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p->isWindow() || qobject_cast<const QMdiSubWindow*>(p)) return p;
    }
    return nullptr;
}

// Raises the count for its lifetime and lowers it on any scope exit; being a count, nested user
// events keep it above zero until the outermost ends.
struct Counter {
    explicit Counter(int& c) : c_(c) { ++c_; }
    ~Counter() { --c_; }
    int& c_;
};

}  // namespace

// Applies the keystroke rules to text the user puts into the box by any way the box offers
// (typing, pasting, dropping, input methods); a text set by the program passes untouched.
class Clstxt_valida::Validator : public QValidator {
public:
    Validator(Clstxt_valida* owner, QObject* parent) : QValidator(parent), owner_(owner) {}

    // Never refuses: it rewrites input and pos in place and always answers Acceptable.
    State validate(QString& input, int& pos) const override {
        Clstxt_valida* o = owner_;
        // The owner is a guarded pointer, so after the Clstxt_valida is destroyed the box keeps
        // this validator but every text passes.
        if (!o) return Acceptable;
        const QString before = o->lastText_;
        if (input == before) return Acceptable;
        if (o->userInput_ == 0) {
            o->lastText_ = input;
            o->userChanged_ = false;
            return Acceptable;
        }
        // The entered piece ends at the cursor; what follows the cursor was there before.
        const int end0 = qBound(0, pos, int(input.size()));
        int start = 0;
        int end = end0;
        const int suffix = int(input.size()) - end0;
        // When the text after the cursor equals the old tail, the entered piece lies between the
        // common prefix and the cursor. Example: "abc" with "b" selected and "xy" pasted gives
        // "axyc", pos 3; suffix "c" matches, maxPrefix = min(3, 3-1) = 2, the prefix stops at 1,
        // so entered = "xy".
        if (suffix <= before.size() && QStringView(input).right(suffix) == QStringView(before).right(suffix)) {
            // Capping the prefix keeps it from overlapping the suffix in the old text: typing "1"
            // at the end of "11" gives maxPrefix 2 and entered "1".
            const int maxPrefix = qMin(end0, int(before.size()) - suffix);
            while (start < maxPrefix && input[start] == before[start]) ++start;
        } else {
            // Here the cursor does not mark the end of the change, so the piece is bounded by the
            // longest common prefix and, in what remains, the longest common suffix.
            const int n = qMin(input.size(), before.size());
            while (start < n && input[start] == before[start]) ++start;
            int s = 0;
            while (s < n - start && input[input.size() - 1 - s] == before[before.size() - 1 - s]) ++s;
            end = int(input.size()) - s;
        }
        const QString entered = input.mid(start, end - start);
        const QString kept = o->filtra(entered);
        // Example in a Numerico box: pasting "1a2" after "5" gives entered "1a2" and kept "12", so
        // the text becomes "512" and a cursor at 4 moves back one to 3.
        if (kept != entered) {
            input = input.left(start) + kept + input.mid(end);
            if (pos >= end)
                pos -= int(entered.size() - kept.size());
            else if (pos > start)
                pos = start + qMin(pos - start, int(kept.size()));
        }
        // The typing limit runs last, so it sees the already filtered text along with the text
        // before the change.
        if (o->txtAny_) platform::fitTypingLimit(input, pos, before, platform::typingLimit(o->txtAny_));
        o->lastText_ = input;
        // The mark stays set until the program sets the text again, so a change the user undoes by
        // hand still counts.
        o->userChanged_ = (input != before) || o->userChanged_;
        return Acceptable;
    }

private:
    QPointer<Clstxt_valida> owner_;
};

Clstxt_valida::Clstxt_valida(QObject* parent) : QObject(parent) {}

// Detaches from both boxes so neither calls into a destroyed object; a box already gone shows as
// null here.
Clstxt_valida::~Clstxt_valida() {
    if (multi_) {
        multi_->removeEventFilter(this);
        multi_->setEntryRule({});
    }
    if (txtAny_) {
        txtAny_->removeEventFilter(this);
        // Only this class's own validator is removed and deleted; one installed by other code
        // after Asigna stays.
        if (auto* v = dynamic_cast<const Validator*>(txtAny_->validator()); v) {
            txtAny_->setValidator(nullptr);
            delete v;
        }
    }
}

// Each rule is a case-sensitive substring test on the whole tag, so words combine in any order and
// with any separator, e.g. "NoVacio;Mayusculas".
void Clstxt_valida::readRules(const QWidget* box) {
    const QString tag = tagOf(box);
    noVacio_ = tag.contains(QLatin1String("NoVacio"));
    numerico_ = tag.contains(QLatin1String("Numerico"));
    mayusculas_ = tag.contains(QLatin1String("Mayusculas"));
    noSignos_ = tag.contains(QLatin1String("NoSignos"));
    ip_ = tag.contains(QLatin1String("IP"));
}

QWidget* Clstxt_valida::box() const {
    // With both kinds assigned, the one-line box is the one checked on leaving.
    if (txtAny_) return txtAny_;
    return multi_;
}

void Clstxt_valida::Asigna(MultiLineBox* PtxtCampo) {
    if (!PtxtCampo) return;
    multi_ = PtxtCampo;
    readRules(PtxtCampo);
    PtxtCampo->installEventFilter(this);
    // NoVacio alone has no keystroke rule, so the box's own entry rule is kept.
    if (hasTypingRule()) PtxtCampo->setEntryRule([this](const QString& entered) { return filtra(entered); });
}

void Clstxt_valida::Asigna(QLineEdit* PtxtCampo) {
    if (!PtxtCampo) return;
    txtAny_ = PtxtCampo;
    readRules(PtxtCampo);
    // Seeding lastText_ lets the first user change be compared against the loaded text.
    lastText_ = PtxtCampo->text();
    userChanged_ = false;
    PtxtCampo->installEventFilter(this);
    if (hasTypingRule()) {
        // This validator applies the box's typing limit too: the limit's own one goes.
        const QValidator* limit = PtxtCampo->validator();
        // The new validator is set before the old one is deleted, so the box never holds a deleted
        // validator.
        PtxtCampo->setValidator(new Validator(this, PtxtCampo));
        if (limit && limit->objectName() == QLatin1String("typingLimit")) delete limit;
    }
}

QChar Clstxt_valida::filtra(QChar c) const {
    // Backspace passes every rule.
    if (c == QChar(8)) return c;
    // The IP rule decides alone: digits and dots, with no upper-casing or comma conversion.
    if (ip_) return (isAsciiDigit(c) || c == QLatin1Char('.')) ? c : QChar();
    // Upper-casing comes first: with NoSignos, "a" becomes "A" and passes, while "ñ" becomes "Ñ"
    // and is still dropped.
    if (mayusculas_) c = c.toUpper();
    // Checked before the comma conversion, so a whole-number box keeps "," as typed.
    if (numerico_ && noSignos_ && (c == QLatin1Char('.') || c == QLatin1Char(','))) return c;
    if (numerico_ && c == QLatin1Char(',')) c = QLatin1Char('.');
    if (numerico_ && !(isAsciiDigit(c) || c == QLatin1Char('.'))) return QChar();
    if (noSignos_ && !(isAsciiLetter(c) || c == QLatin1Char(' ') || isAsciiDigit(c))) return QChar();
    return c;
}

QString Clstxt_valida::filtra(const QString& text) const {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const QChar k = filtra(c);
        if (!k.isNull()) out.append(k);
    }
    return out;
}

bool Clstxt_valida::ipValida(const QString& text) {
    const QStringList groups = text.split(QLatin1Char('.'));
    if (groups.size() != 4) return false;
    for (const QString& g : groups) {
        if (g.isEmpty() || g.size() > 3) return false;
        // The digit test runs before toInt, so a group such as "+1" is refused, not parsed.
        for (QChar c : g)
            if (!isAsciiDigit(c)) return false;
        if (g.toInt() > 255) return false;
    }
    return true;
}

// Calls the box's own event handling directly, skipping event filters, with the user count raised,
// so text it changes reaches the validator as the user's. The cast reaches the protected override
// through the public base; returning true keeps the box from getting the event twice.
bool Clstxt_valida::dispatchAsUser(QEvent* event) {
    QPointer<QLineEdit> box = txtAny_;
    Counter user(userInput_);
    static_cast<QObject*>(box.data())->event(event);
    return true;
}

bool Clstxt_valida::handleKeyPress(QKeyEvent* event) {
    const QString text = event->text();
    // Shortcuts (Ctrl+V and the like) are no characters; what they paste passes the validator.
    const auto mods = event->modifiers();
    // Ctrl or Meta without Alt is a shortcut and passes unfiltered; with Alt also down the key
    // counts as typing.
    const bool shortcut = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    // Only one printable character is filtered here; Enter, arrows, Backspace and multi-character
    // text go on to the box.
    if (!shortcut && text.size() == 1 && text[0].isPrint()) {
        const QChar k = filtra(text[0]);
        // A dropped character is accepted and swallowed: the box never sees it and it does not
        // reach the parent.
        if (k.isNull()) {
            event->accept();
            return true;
        }
        // A changed character, e.g. "a" in a Mayusculas box, goes to the box as a copy of the key
        // with "A" as text.
        if (k != text[0]) {
            QKeyEvent replaced(QEvent::KeyPress, event->key(), event->modifiers(), QString(k),
                               event->isAutoRepeat(), ushort(event->count()));
            dispatchAsUser(&replaced);
            event->setAccepted(replaced.isAccepted());
            return true;
        }
    }
    return dispatchAsUser(event);
}

bool Clstxt_valida::eventFilter(QObject* watched, QEvent* event) {
    if (multi_ && watched == multi_) {
        // The box applies the keystroke rule itself; here: select on entering (not when the
        // keyboard comes back), check on leaving.
        if (event->type() == QEvent::FocusIn) {
            QPointer<MultiLineBox> guard = multi_;
            // The box handles focus first; the guard covers its destruction meanwhile, and
            // returning true stops a second delivery.
            static_cast<QObject*>(guard.data())->event(event);
            if (guard && !focusForAMoment(event) && !guard->text().trimmed().isEmpty()) guard->selectAll();
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            QPointer<MultiLineBox> guard = multi_;
            static_cast<QObject*>(guard.data())->event(event);
            if (guard && !focusForAMoment(event)) validateOnLeave();
            return true;
        }
        return false;
    }
    if (watched != txtAny_ || !txtAny_) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!hasTypingRule()) return false;
        return handleKeyPress(static_cast<QKeyEvent*>(event));
    // Without a typing rule no validator was installed, so these go unchanged; otherwise input
    // methods, drops and mouse buttons (a middle click may paste) are routed as the user's.
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (!hasTypingRule()) return false;
        return dispatchAsUser(event);
    case QEvent::ContextMenu:
        if (!hasTypingRule()) return false;
        showContextMenu(static_cast<QContextMenuEvent*>(event));
        return true;
    case QEvent::FocusIn: {
        QPointer<QLineEdit> box = txtAny_;
        static_cast<QObject*>(box.data())->event(event);
        if (box && !focusForAMoment(event) && !box->text().trimmed().isEmpty()) box->selectAll();
        return true;
    }
    case QEvent::FocusOut: {
        QPointer<QLineEdit> box = txtAny_;
        static_cast<QObject*>(box.data())->event(event);
        // The keyboard leaving for a moment (another window, a box, a menu) checks nothing.
        if (box && !focusForAMoment(event)) validateOnLeave();
        return true;
    }
    default:
        return false;
    }
}

// The box's editing menu; its "Pegar" pastes as the user does (through the rules). The menu
// acts after the event that opened it is over, so it is built here rather than taken from the box.
void Clstxt_valida::showContextMenu(QContextMenuEvent* event) {
    QLineEdit* box = txtAny_;
    auto* menu = new QMenu(box);
    // The menu deletes itself when closed; as the box's child it also goes with the box.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !box->isReadOnly();
    const bool selected = box->hasSelectedText();
    // Cut and copy stay disabled for password-style echo modes, keeping hidden text off the
    // clipboard.
    const bool plain = box->echoMode() == QLineEdit::Normal;
    // Connected with this as context, an action is cut off if the validator is destroyed while the
    // menu is open; each slot also rechecks txtAny_.
    auto add = [&](const char* name, const QString& caption, bool enabled, auto slot) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, slot);
    };
    add("edit-undo", QStringLiteral("&Deshacer"), editable && box->isUndoAvailable(),
        [this] { if (txtAny_) txtAny_->undo(); });
    add("edit-redo", QStringLiteral("&Rehacer"), editable && box->isRedoAvailable(),
        [this] { if (txtAny_) txtAny_->redo(); });
    menu->addSeparator();
    add("edit-cut", QStringLiteral("Cor&tar"), editable && selected && plain,
        [this] { if (txtAny_) txtAny_->cut(); });
    add("edit-copy", QStringLiteral("&Copiar"), selected && plain, [this] { if (txtAny_) txtAny_->copy(); });
    // Runs inside the user count, so pasted text passes the rules like typing.
    add("edit-paste", QStringLiteral("&Pegar"), editable && !QApplication::clipboard()->text().isEmpty(), [this] {
        if (!txtAny_) return;
        Counter user(userInput_);
        txtAny_->paste();
    });
    add("edit-delete", QStringLiteral("&Eliminar"), editable && selected, [this] { if (txtAny_) txtAny_->del(); });
    menu->addSeparator();
    add("select-all", QStringLiteral("&Seleccionar todo"), !box->text().isEmpty(),
        [this] { if (txtAny_) txtAny_->selectAll(); });
    menu->popup(event->globalPos());
    event->accept();
}

void Clstxt_valida::validateOnLeave() {
    QWidget* box = this->box();
    // Only a move to another control of the same window validates (not a switch of windows,
    // not a window that is closing).
    QWidget* next = QApplication::focusWidget();
    // Read after the box handled its FocusOut, focusWidget names the control receiving the
    // keyboard.
    if (!box || !box->isVisible() || !next || next == box || formOf(next) != formOf(box)) return;
    const QString text = textBoxText(box);
    // Only a truly empty text counts (spaces are content), and it ends the check: an empty IP box
    // is never checked as an address.
    if (text.isEmpty()) {
        if (noVacio_)
            platform::MsgBox(QStringLiteral("Este campo no puede estar vacío"), platform::MsgButtons::Ok,
                             platform::MsgIcon::Exclamation);
        return;
    }
    // A value the program loaded is never refused: only what the user changed is checked.
    // Refused: the box has the keyboard again after the message, the address as typed.
    if (ip_ && userChanged_ && !ipValida(text)) platform::MsgBoxAbout(box, QStringLiteral("La direcciòn IP no es válida"));
}

}  // namespace forms
