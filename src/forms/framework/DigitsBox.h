#pragma once
// A masked edit box of a fixed number of digits (a postal code "#####"): the blanks show as "_",
// and only digits can be typed or pasted into it. For the record-window controller it is no text
// box: it is enabled while editing and disabled in the browse state, as it starts.
#include <QString>

class QLineEdit;
class QWidget;

namespace forms {

QLineEdit* crearCajaDigitos(QWidget* parent, const QString& name, int digits);
// True when the box is empty or holds all its digits; otherwise warns "El campo <caption> debe
// llevar <n> dígitos" (exclamation), puts the focus into the box and returns false.
bool digitosCompletos(QLineEdit* box, const QString& caption);

}  // namespace forms
