#pragma once
// The text-box validator: applies the rule words of a text box's tag ("NoVacio", "Numerico",
// "Mayusculas", "NoSignos", "IP", combinable in one tag) to what the user types or pastes, selects
// the text when the keyboard enters the box (Tab, a click, a shortcut, the program starting an
// edit there) but never when it comes back to it (after a message, a menu, a return from another
// window or program: the typing stands, the caret where it was), and checks the box when the
// focus leaves it.
//
// The rules act only on what the user enters: a value the program puts into the box (a record
// being loaded) is never altered or refused.
#include <QChar>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

class QContextMenuEvent;
class QKeyEvent;

namespace forms {

class MultiLineBox;

class Clstxt_valida : public QObject {
    Q_OBJECT
public:
    explicit Clstxt_valida(QObject* parent = nullptr);
    ~Clstxt_valida() override;

    // Watches the box and reads the rule words from its tag (a later change of the tag has no
    // effect). A null box ends quietly.
    void Asigna(QLineEdit* PtxtCampo);
    // The same for a multi-line box: its entry rule becomes this validator's keystroke rule.
    void Asigna(MultiLineBox* PtxtCampo);
    QLineEdit* txtAny() const { return txtAny_; }

    bool NoVacio() const { return noVacio_; }
    bool Numerico() const { return numerico_; }
    bool Mayusculas() const { return mayusculas_; }
    bool NoSignos() const { return noSignos_; }
    bool IP() const { return ip_; }

    // The keystroke rule for one entered character: the character to put in the box, or a null
    // QChar when it is discarded. A decimal sign is never dropped from a number (dropped, "16,5"
    // would be read as 165): in a number box a comma goes in as the decimal point; a box of whole
    // numbers ("Numerico" with "NoSignos") keeps the sign as typed, and the window's check on
    // saving refuses the value with its message.
    QChar filtra(QChar c) const;
    // The rule applied to an entered text, character by character.
    QString filtra(const QString& text) const;

    // An IP address: exactly four groups of one to three digits, each at most 255.
    static bool ipValida(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Validator;
    friend class Validator;

    bool hasTypingRule() const { return numerico_ || mayusculas_ || noSignos_ || ip_; }
    void readRules(const QWidget* box);
    QWidget* box() const;
    bool dispatchAsUser(QEvent* event);
    bool handleKeyPress(QKeyEvent* event);
    void showContextMenu(QContextMenuEvent* event);
    void validateOnLeave();

    QPointer<QLineEdit> txtAny_;
    QPointer<MultiLineBox> multi_;
    bool noVacio_ = false;
    bool numerico_ = false;
    bool mayusculas_ = false;
    bool noSignos_ = false;
    bool ip_ = false;

    int userInput_ = 0;          // > 0 while an event of the user's is being handled by the box
    QString lastText_;           // the box's text after the last change
    bool userChanged_ = false;   // the user changed the text since the program last set it
};

}  // namespace forms
