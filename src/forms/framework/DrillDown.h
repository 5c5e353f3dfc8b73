#pragma once
// What drill-down report windows share: the label along their top that their opener writes into,
// and showing a window the opener has filled.
class QLabel;
class QWidget;

namespace forms {

class ReportWindow;

// A bordered, centred, bold label (of `points` size) above the window's grid.
QLabel* etiquetaSuperior(ReportWindow* window, const char* name, double points = 8.25);
// Opens a filled window as a child of the main window (not modal), through abrirVentana.
void mostrarVentana(QWidget* window);

}  // namespace forms
