#pragma once
// A price box: takes digits and "." only, a "," typed going in as the decimal point (every
// other character, backspace included, is dropped), at most `maxTyped` characters typed; shows the currency form ("$1,234.50", up to
// four decimals) when the person leaves it (not when the keyboard leaves it only for a moment: a
// box, another window or program, a menu; the typing then stands as it is). A plain text of 16 characters or more is refused
// with "El precio es demasiado grande" and the box emptied.
#include <QLineEdit>
#include <optional>

namespace forms {

// The characters of a text that are a digit or ".", in order.
QString soloDigitosYPunto(const QString& text);
// The currency form of an exact number ("$1,234.50", "($3.00)"); other texts unchanged.
QString formatoMoneda(const QString& plain);

class PriceBox : public QLineEdit {
    Q_OBJECT
public:
    explicit PriceBox(int maxTyped, QWidget* parent = nullptr);

    // Shows a stored value (plain number text, "" for none) in the currency form.
    void mostrar(const QString& plain);
    // The price typed, as an exact SQL number with at most four decimals; nothing when the text
    // is not a number.
    std::optional<QString> valorSql() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int maxTyped_;
};

}  // namespace forms
