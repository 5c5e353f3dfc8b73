#pragma once
// What the two pick lists (items and employees) share: a modal dialog to search a table and
// pick several of its rows, with its layout, the selection buttons, the accept and cancel
// buttons and the key hint in the main window's status bar while it lives.
#include <QDialog>
#include <QList>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace grid { class Grid; }

namespace forms {

class PickList : public QDialog {
    Q_OBJECT
public:
    ~PickList() override;

    bool bCancelado = false;   // the user cancelled

    QComboBox* cmbBuscarpor = nullptr;
    QLineEdit* txtCriterio = nullptr;
    QPushButton* cmdBuscar = nullptr;
    grid::Grid* sprProductos = nullptr;   // column 1 the id, column 2 the name
    QPushButton* CmdSeleccionar = nullptr;
    QPushButton* CmdDeseleccionar = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;

    // "Cancelar", Esc and the close box: bCancelado becomes true and the dialog hides.
    void reject() override;

    // The ids (column 1) of every selected row, top to bottom.
    QList<qint32> idsSeleccionados() const;

protected:
    explicit PickList(const QStringList& searchBy, QWidget* parent);
    // The place of the criterion box in the layout (the item list puts its category list there).
    QGridLayout* criterionLayout() const { return criterion_; }
    // Runs a search statement into the grid (leerParte: a failure is said under the list's caption and
    // the grid marked as not read); false when it failed. Sets the grid's row count.
    bool cargar(const QString& sql, int* rows);
    // The id in column 1 of a grid row (false when it is not a 32-bit integer).
    bool idDe(int row, qint32& id) const;
    // A LIKE pattern that finds the user's text anywhere ('%text%', the text matched literally).
    static QString contiene(const QString& text);

    virtual void buscar() = 0;
    bool event(QEvent* e) override;

private:
    QGridLayout* criterion_ = nullptr;
};

}  // namespace forms
