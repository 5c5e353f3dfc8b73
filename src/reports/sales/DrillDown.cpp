/*
 * Builds the two pieces the drill-down windows share: a heading label placed at the top of a
 * report window, and a way of showing a filled window either inside the main window or on its own.
 */
#include "reports/sales/DrillDown.h"

#include "forms/framework/MainWindowPort.h"
#include "forms/framework/ReportWindow.h"

#include <QBoxLayout>
#include <QLabel>

namespace reports {

// The label is placed first in the window's layout only when that layout is a box layout;
// otherwise it stays a child of the window with no place in any layout.
QLabel* etiquetaSuperior(forms::ReportWindow* window, const char* name) {
    auto* label = new QLabel(window);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    label->setFont(font);
    if (auto* layout = qobject_cast<QBoxLayout*>(window->layout())) layout->insertWidget(0, label);
    return label;
}

// When there is no main window, the window is shown as a separate window.
void mostrarVentana(QWidget* window) {
    if (forms::MainWindowPort* main = forms::mainWindow()) main->showChild(window);
    else window->show();
}

}  // namespace reports
