/*
 * Builds the "Borrar Día" window in code: a caption, a date box in dd/MM/yyyy set to today, and
 * two icon buttons in a fixed-size grid. Only the second button is connected, and it unloads the
 * window through forms::unloadWindow.
 */
#include "dayclose/frmBorrarDia.h"

#include "forms/framework/Controls.h"
#include "forms/framework/DateBox.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace dayclose {

frmBorrarDia::frmBorrarDia(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmBorrarDia"));
    setWindowTitle(QStringLiteral("Borrar Día"));
    Label1 = new QLabel(QStringLiteral("Fecha Inicio:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Fecha = new forms::DateBox(QStringLiteral("dd/MM/yyyy"), this);
    Fecha->setObjectName(QStringLiteral("Fecha"));
    Fecha->setDate(QDate::currentDate());

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    // Both buttons share the bold 9.75-point font, a 32-pixel standard icon from the current style
    // and a minimum size of 56 by 48.
    auto button = [this, &font](const QString& name, QStyle::StandardPixmap picture) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setFont(font);
        b->setIcon(style()->standardIcon(picture));
        b->setIconSize(QSize(32, 32));
        b->setMinimumSize(56, 48);
        return b;
    };
    Command1 = button(QStringLiteral("Command1"), QStyle::SP_DialogApplyButton);
    Command2 = button(QStringLiteral("Command2"), QStyle::SP_DialogCloseButton);
    connect(Command2, &QPushButton::clicked, this, &frmBorrarDia::Command2_Click);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Fecha, 0, 1, 1, 2);
    grid->addWidget(Command1, 1, 1);
    grid->addWidget(Command2, 1, 2);
    // The grid fixes the window at its layout's size, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void frmBorrarDia::Command2_Click() { forms::unloadWindow(this); }

}  // namespace dayclose
