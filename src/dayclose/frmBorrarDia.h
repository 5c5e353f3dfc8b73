#pragma once
// The window "Borrar Día": a start date and two picture buttons. It deletes nothing: the first
// button does nothing, the second closes the window.
#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;

namespace dayclose {

class frmBorrarDia : public QWidget {
    Q_OBJECT
public:
    explicit frmBorrarDia(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QDateEdit* Fecha = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

private:
    void Command2_Click();
};

}  // namespace dayclose
