#pragma once
// The find dialog: a modeless child window that finds a record of the active record window by
// the value of one column (the one bound to the control that had the focus). It moves the
// record window's own recordset, so the window shows each record found at once. The criterion
// is evaluated on the recordset in memory (Recordset::find); it never reaches the database.
#include "centraldb/Recordset.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace forms {

class FrmBusqueda : public QWidget {
    Q_OBJECT
public:
    // The loaded dialog, loaded now when there is none (*loaded tells which).
    static FrmBusqueda* cargar(bool* loaded = nullptr);
    // The loaded dialog or nullptr.
    static FrmBusqueda* cargado();

    QString psCampo;                 // column searched (the focused control's data field)
    QLabel* lblCampo = nullptr;      // the column's caption
    QComboBox* CmbCondicion = nullptr;
    QLineEdit* TxtCondicion = nullptr;
    QPushButton* CmdBuscarAnterior = nullptr;
    QPushButton* CmdBuscarSiguiente = nullptr;
    QPushButton* CmdBuscarPrimero = nullptr;
    QPushButton* cmdCerrar = nullptr;

    // The recordset to search and the record window it belongs to; a later call replaces both.
    void Buscar_en(centraldb::Recordset* PrdrConsulta, QWidget* PfrmForma);
    centraldb::Recordset* recordset() const { return rs_; }
    QWidget* forma() const { return forma_; }

    // Shows the dialog as a child of the main window (`nuevo`: it was loaded just now), or brings
    // it forward.
    void mostrar(bool nuevo);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit FrmBusqueda(QWidget* parent = nullptr);
    enum class Boton { Primero, Siguiente, Anterior };
    void buscar(Boton boton);

    QPointer<centraldb::Recordset> rs_;
    QPointer<QWidget> forma_;
};

}  // namespace forms
