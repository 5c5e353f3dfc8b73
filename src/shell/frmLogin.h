#pragma once
// The login window "Ingreso": its load starts the log writer and opens the shared connection
// with the server and database words of the command line; its OK button checks the user name
// and password against the employees, counts wrong passwords (suspending the employee after too
// many) and opens the main window.
#include "platform/MessageBox.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

// The message of a central database of an earlier version than the program's (the load refuses it).
QString outdatedDatabaseMessage();

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    // Load: command-line words, log writer, settings, connection. False (after the message, with
    // the program ended) when the settings file is missing, cannot be read, can be read by others
    // or lacks the database login (each with its own message, naming the file or the setting), when
    // the connection is refused, or the database is of an earlier version than the program
    // (outdatedDatabaseMessage(): it is brought up to date by scripts/dbupgrade).
    bool Form_Load(const QStringList& words);

    QLabel* lblLabels[2] = {};
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* PicRojo = nullptr;
    QLabel* PicVerde = nullptr;
    QLabel* PicAmarillo = nullptr;

    // The user check of the OK button.
    void cmdOK_Click();
    // Ends the program at once.
    void cmdCancel_Click();

protected:
    void reject() override;

private:
    // A refused user: the message, both boxes emptied, the focus on the user name.
    void refuse(const QString& text, platform::MsgIcon icon, const QString& title);
    // A wrong password (already counted): the light, the messages, the password box selected.
    void wrongPassword(bool suspended);
    void setLight(QLabel* light);
};

}  // namespace shell
