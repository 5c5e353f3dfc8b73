#pragma once
// What the drill-down windows of the orders report share: the label along their top that their
// opener writes into, and showing a window the opener has filled.
class QLabel;
class QWidget;

namespace forms { class ReportWindow; }

namespace reports {

// A bordered, centred, bold label above the window's grid.
QLabel* etiquetaSuperior(forms::ReportWindow* window, const char* name);
// Shows a filled window as a child of the main window (not modal).
void mostrarVentana(QWidget* window);

}  // namespace reports
