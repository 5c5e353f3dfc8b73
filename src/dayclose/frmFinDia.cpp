/*
 * Progress dialog for the end of day. The run calls setPhase, setTerminal, setRows and
 * setTerminals as it goes; each updates its control and calls refresh. refresh repaints and drains
 * pending non-input events, so the window stays drawn while the run blocks the event loop. Close
 * requests from the window system and the Escape key are swallowed, so only the run itself can
 * close it.
 */
#include "dayclose/frmFinDia.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>

namespace dayclose {

// The title hint without the other customisable hints leaves a title bar with no close button.
frmFinDia::frmFinDia(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmFinDia"));
    setWindowTitle(QStringLiteral("Fin de día"));
    setWindowModality(Qt::ApplicationModal);
    auto label = [this](const QString& objectName) {
        auto* l = new QLabel(this);
        l->setObjectName(objectName);
        l->setMinimumWidth(320);
        return l;
    };
    lblFase = label(QStringLiteral("lblFase"));
    lblTerminal = label(QStringLiteral("lblTerminal"));
    lblRegistros = label(QStringLiteral("lblRegistros"));
    barTerminales = new QProgressBar(this);
    barTerminales->setObjectName(QStringLiteral("barTerminales"));
    barTerminales->setRange(0, 1);
    barTerminales->setValue(0);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Proceso:"), lblFase);
    form->addRow(QStringLiteral("Terminal:"), lblTerminal);
    form->addRow(QStringLiteral("Registros:"), lblRegistros);
    form->addRow(QStringLiteral("Terminales:"), barTerminales);
    form->setSizeConstraint(QLayout::SetFixedSize);
    setRows(0);
}

void frmFinDia::setPhase(const QString& phase) {
    lblFase->setText(phase);
    lblTerminal->clear();
    refresh(true);
}

void frmFinDia::setTerminal(const QString& terminal) {
    lblTerminal->setText(terminal);
    refresh();
}

void frmFinDia::setRows(qint64 rows) {
    lblRegistros->setText(QLocale(QLocale::Spanish, QLocale::Mexico).toString(rows));
    refresh();
}

void frmFinDia::setTerminals(int done, int total) {
    // A total of zero still gives a range of 0 to 1, and done is capped at the maximum: 3 of 2
    // shows a full bar.
    barTerminales->setRange(0, qMax(total, 1));
    barTerminales->setValue(qMin(done, qMax(total, 1)));
    refresh();
}

void frmFinDia::refresh(bool now) {
    // While the window is hidden nothing is painted; otherwise a call within 100 ms of the last
    // paint is dropped unless now is set, as setPhase does.
    if (!isVisible() || (!now && painted_.isValid() && painted_.elapsed() < 100)) return;
    painted_.start();
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The run closes the window when it ends; the user cannot.
void frmFinDia::closeEvent(QCloseEvent* event) {
    if (event->spontaneous()) event->ignore();
    else QDialog::closeEvent(event);
}

void frmFinDia::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

}  // namespace dayclose
