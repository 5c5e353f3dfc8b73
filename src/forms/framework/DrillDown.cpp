/*
 * Builds the heading label that drill-down report windows place above their grid, and hands a
 * filled window to abrirVentana.
 */
#include "forms/framework/DrillDown.h"

#include "forms/framework/WindowEvents.h"
#include "forms/framework/ReportWindow.h"

#include <QBoxLayout>
#include <QLabel>

namespace forms {

QLabel* etiquetaSuperior(ReportWindow* window, const char* name, double points) {
    auto* label = new QLabel(window);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(true);
    label->setFont(font);
    // Only a box layout receives the label, at index 0 so it sits first; with any other layout the
    // label is left unplaced.
    if (auto* layout = qobject_cast<QBoxLayout*>(window->layout())) layout->insertWidget(0, label);
    return label;
}

void mostrarVentana(QWidget* window) { abrirVentana(window); }

}  // namespace forms
