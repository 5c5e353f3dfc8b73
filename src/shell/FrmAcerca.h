#pragma once
// The About box: the program's name and version, and a button that starts the system-information
// tool named in the settings (Tools/SystemInformation), if there is one.
#include <QDialog>

class QLabel;
class QPushButton;

namespace shell {

class FrmAcerca : public QDialog {
    Q_OBJECT
public:
    explicit FrmAcerca(QWidget* parent = nullptr);

    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblversion = nullptr;
    QLabel* lblDescription = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

    // Starts the system-information tool, or says it is unavailable.
    void StartSysInfo();
};

}  // namespace shell
