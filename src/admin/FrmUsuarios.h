#pragma once
// The employees window "Empleados": maintains Empleado (user name, names, address, state, the
// user-administration flag) with the password ciphered in its stored form, and, in two pairs of
// grids, the employee's work groups (EmpleadosXGrupo) and hourly cost per department
// (CostosXEmpleado). Its save writes what the person changed of the employee row and its link rows
// in one transaction, held against what the window showed (the save rule of RenglonMostrado); a new
// employee gets a password through the password dialog. A user who is no user administrator
// neither sees nor grants user administration or the groups whose name holds ADMIN. Deleting an
// employee also drops the database login of the same name (through a server function that drops
// only employee logins); an employee who is signed in to the database is not deleted.
#include "data/LlaveRepetida.h"
#include "forms/framework/RecordWindow.h"
#include "forms/framework/RenglonMostrado.h"

#include <QHash>
#include <QList>
#include <QVariant>
#include <utility>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace grid { class Grid; }
namespace forms { class GridMover; }

namespace admin {

class FrmUsuarios : public forms::RecordWindow {
    Q_OBJECT
public:
    explicit FrmUsuarios(QWidget* parent = nullptr);
    ~FrmUsuarios() override;

    // The employees read (the second step of the window's opening).
    bool leer() override;

    // Record-window protocol (no filter command).
    Q_INVOKABLE void BotonNuevoModificar(bool PbNuevo);
    Q_INVOKABLE void BotonAceptar();
    Q_INVOKABLE void BotonCancelar();
    Q_INVOKABLE void BotonBorrar();
    Q_INVOKABLE void BotonBuscar();
    Q_INVOKABLE void BotonPrimerRegistro();
    Q_INVOKABLE void BotonRegistroAnterior();
    Q_INVOKABLE void BotonRegistroSiguiente();
    Q_INVOKABLE void BotonUltimoRegistro();

    // "Cambiar contraseña" and "Borrar Tarjeta".
    void cmdCambiar_Click();
    void cmdBorrarTarjeta_Click();

    // The employee shown (nothing for none, or while a new one is typed).
    std::optional<qint32> empleado() const;

    QLineEdit* txtUsuario = nullptr;
    QLineEdit* TxtNombre = nullptr;
    QLineEdit* txtPaterno = nullptr;
    QLineEdit* txtMaterno = nullptr;
    QLineEdit* txtDomicilio = nullptr;
    QLineEdit* txtColonia = nullptr;
    QLineEdit* txtCiudad = nullptr;
    QLineEdit* txtEstado = nullptr;
    QLineEdit* txtCP = nullptr;
    QLineEdit* txtRFC = nullptr;
    QLineEdit* txtSeguro = nullptr;
    QLineEdit* txtStatus = nullptr;
    QComboBox* cmbEstado = nullptr;
    QCheckBox* chkUsuarios = nullptr;
    QCheckBox* chkTarjeta = nullptr;
    QLabel* lblId = nullptr;
    QPushButton* cmdCambiar = nullptr;
    QPushButton* cmdBorrarTarjeta = nullptr;

    grid::Grid* sprGrupos = nullptr;
    grid::Grid* sprGruposXUsuario = nullptr;
    grid::Grid* sprDepartamentos = nullptr;
    grid::Grid* sprDepartamentosXUsuario = nullptr;
    QPushButton* cmdAgregar = nullptr;
    QPushButton* cmdQuitar = nullptr;
    QPushButton* cmdAgregarDep = nullptr;
    QPushButton* cmdRetDep = nullptr;

protected:
    void Form_Activate(bool primera) override;

private:
    void Ligar_Campos_Empleado(bool PbLigar);
    // The grids of the employee shown, when the key shown is not the one they hold.
    void lblId_Change();
    void cargarVinculos();
    void prepararNuevo();
    // Back to the browse state after a completed save or a cancel.
    void terminarEdicion();
    void mover(const QString& direction);

    // Steps of the save; each shows why it refuses.
    bool camposCompletos();
    bool reglasDeAdministracion();
    bool costosValidos();
    // The key of the new employee once saved (nothing after a refusal, with the transaction undone).
    // What a duplicate key shows in this window's save.
    data::LlaveRepetida llaveRepetida() const;
    std::optional<qint32> guardarNuevo();
    bool guardarExistente(qint32 clave);
    bool guardarVinculos(qint32 clave, bool nuevo);
    QString asignaciones() const;
    QString valores(qint32 clave, const QString& contraseña) const;
    // The employee's own row, refused for a user who is no user administrator when the row is one
    // of a user administrator.
    QString condicion(qint32 clave) const;
    // The ciphered form of a password typed twice in the password dialog (nothing when cancelled
    // or when it cannot be ciphered, after the message).
    std::optional<QString> pedirContraseña();
    // After a save: the recordset read again, on the row of `clave`.
    void mostrar(qint32 clave);
    // The bound controls and their columns.
    QList<std::pair<QWidget*, const char*>> campos() const;
    // What the window shows as the edit starts becomes what its save compares with.
    void mostrarEdicion();
    // After a refused save: the employee as stored now (`ahora`) and its lists, the person's
    // changes laid over them.
    void ponerAlDia(const forms::Renglon& ahora);

    forms::GridMover* grupos_ = nullptr;
    bool nuevo_ = false;
    forms::RenglonMostrado mostrado_;      // the employee as the edit showed it
    QHash<QWidget*, QVariant> estados_;    // each field's state as shown
    std::optional<QString> llenadoPara_;   // the key the grids were filled for (none before the first activation)
};

}  // namespace admin
