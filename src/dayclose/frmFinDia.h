#pragma once
// The end of day's progress window: the phase under way, the terminal and the rows imported. It
// is shown while the run works and takes no input: the run repaints it between its steps and lets
// no click or key through (see refresh).
#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;

namespace dayclose {

class frmFinDia : public QDialog {
    Q_OBJECT
public:
    explicit frmFinDia(QWidget* parent = nullptr);

    void setPhase(const QString& phase);
    void setTerminal(const QString& terminal);
    void setRows(qint64 rows);
    // Terminals done of all (a bar), for the phases that walk the terminals.
    void setTerminals(int done, int total);
    // Repaints the window, at most ten times a second unless `now`; pending events run, but no
    // user input.
    void refresh(bool now = false);

    QLabel* lblFase = nullptr;
    QLabel* lblTerminal = nullptr;
    QLabel* lblRegistros = nullptr;
    QProgressBar* barTerminales = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    void keyPressEvent(class QKeyEvent* event) override;

private:
    QElapsedTimer painted_;
};

}  // namespace dayclose
