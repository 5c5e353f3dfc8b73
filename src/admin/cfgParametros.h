#pragma once
// The parameter sheet: 18 of the site parameters (Parametros) on one window, changed together
// and stored in one step. Only the keys whose text changed are written (the company on every
// save). It is no record window: it has no navigation, new, delete, find or filter, and keeps
// the toolbar ("Modificar registro", "Aceptar", "Cancelar", "Cerrar") and its keys (F6, F5,
// Esc) itself.
#include "forms/framework/Lecturas.h"
#include "forms/framework/WindowEvents.h"
#include "forms/framework/WindowProtocol.h"

#include "forms/framework/RenglonMostrado.h"

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QKeyEvent;
class QLineEdit;

namespace admin {

class cfgParametros : public QWidget, public forms::UnsavedWork, public forms::LecturaAlAbrir {
    Q_OBJECT
public:
    explicit cfgParametros(QWidget* parent = nullptr);

    // Enters editing (the argument makes no difference).
    Q_INVOKABLE void BotonNuevoModificar(bool PbNuevo);
    // Checks and stores the changed keys and the company, then leaves editing.
    Q_INVOKABLE void BotonAceptar();
    // Shows the loaded values again and leaves editing.
    Q_INVOKABLE void BotonCancelar();

    bool editando() const { return editando_; }

    // Unsaved work: the sheet in editing; saved as F5 saves it.
    bool hasUnsavedWork() const override { return editando_; }
    bool saveUnsavedWork() override;
    // Reads the sheet (the second step of its opening); false when it could not be read.
    bool leer() override;

    QLineEdit* txtFecha = nullptr;
    QLineEdit* txtBDTerm = nullptr;
    QLineEdit* txtTerminal = nullptr;
    QComboBox* cmbEmpresa = nullptr;
    QLineEdit* txtImp = nullptr;
    QLineEdit* txtTiempos = nullptr;
    QLineEdit* txtFolio = nullptr;
    QLineEdit* txtProp = nullptr;
    QComboBox* cmbFont = nullptr;   // shown only
    QLineEdit* txtSucursal = nullptr;
    QLineEdit* txtCalle = nullptr;
    QLineEdit* txtCalle2 = nullptr;
    QLineEdit* txtColonia = nullptr;
    QLineEdit* mskCP = nullptr;
    QLineEdit* txtDelegacion = nullptr;
    QLineEdit* txtCiudad = nullptr;
    QLineEdit* txtRFC = nullptr;
    QLineEdit* txtSerie = nullptr;

private:
    enum class Forma { Texto, Numero, Fecha, Carpeta, Digitos };
    struct Clave {
        QString key;
        QLineEdit* box = nullptr;
        Forma forma = Forma::Texto;
        QString caption;   // for the messages
        QString cargado;   // the text as last loaded or saved
        forms::RenglonMostrado mostrado;   // its row as the sheet showed it
    };
    // A key's update as its box gives it.
    static QString asignacion(const Clave& clave);
    // The company's key row and update (CVEEMPRESA), as the list gives it.
    QString asignacionEmpresa() const;

    void cargar();
    // False after a clear message (focus on the box) when a changed value cannot be stored.
    bool valorValido(const Clave& clave) const;
    // Writes the changed keys and the company inside one transaction; false when one could not
    // be written (the transaction is undone and the sheet stays in editing).
    bool guardar();
    void terminarEdicion();
    // The focus into the window (the window itself when no enabled box has it), so that its keys
    // reach it.
    void tomarFoco();
    void habilitar(bool editando);

    void activar();
    void desactivar();
    void mostrarEstado();
    void ocultarComandos();
    void tecla(QKeyEvent* event);

    QList<Clave> claves_;   // in the order the save writes them
    forms::RenglonMostrado empresa_;   // the company's row as the sheet showed it
    QList<QWidget*> hojas_; // the frames of the values: marked as not read while they are not
    forms::WindowEvents eventos_;
    bool editando_ = false;
    bool leido_ = false;    // the parameters and the companies could be read
    int apertura_ = 0;      // the connection's opening they were read on
};

}  // namespace admin
