#pragma once
// The splash window: the program's name, its pictures and its version. It closes on the first of
// three events (5 seconds, a click on it, any key) and then hands over to the login window.
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

namespace shell {

// major.minor.revision of the program ("1.0.58").
QString versionNumbers();

class frmInicio : public QWidget {
    Q_OBJECT
public:
    explicit frmInicio(QWidget* parent = nullptr);

    QLabel* lblversion = nullptr;
    QTimer* TmrInicio = nullptr;

    // Called once, after the splash is gone.
    void setOnClosed(std::function<void()> handler) { onClosed_ = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();
    std::function<void()> onClosed_;
    bool finished_ = false;
};

}  // namespace shell
