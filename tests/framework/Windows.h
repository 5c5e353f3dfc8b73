#pragma once
// Small record windows for the framework's tests: controls laid out as the program's windows
// lay them out (labels tagged with the name of their control), commands that write what was
// called into `calls`.
#include "forms/framework/Controls.h"
#include "forms/framework/RecordWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }

namespace fwtest {

// A record window with every command.
class TestWindow : public forms::RecordWindow {
    Q_OBJECT
public:
    explicit TestWindow(QWidget* parent = nullptr);

    QLabel* lblId = nullptr;
    QLineEdit* txtId = nullptr;
    QLabel* lblNombre = nullptr;
    QLineEdit* TxtNombre = nullptr;
    QLabel* lblCantidad = nullptr;
    QLineEdit* txtCantidad = nullptr;
    QLineEdit* txtSinEtiqueta = nullptr;
    QLabel* lblTipo = nullptr;
    QComboBox* CmbTipo = nullptr;
    QCheckBox* chkActivo = nullptr;
    QGroupBox* fraDatos = nullptr;
    QTabWidget* tabDetalle = nullptr;
    QLineEdit* txtNota = nullptr;      // on the first page of the tab control
    QPushButton* cmdAgregar = nullptr;

    QStringList calls;
    int activations = 0;
    QList<bool> firstFlags;

    void setRecordset(centraldb::RecordsetPtr rs) { rsConsulta = std::move(rs); }

    Q_INVOKABLE void BotonNuevoModificar(bool PbNuevo) { calls << QStringLiteral("BotonNuevoModificar(%1)").arg(PbNuevo ? "true" : "false"); }
    Q_INVOKABLE void BotonAceptar() { calls << QStringLiteral("BotonAceptar"); }
    Q_INVOKABLE void BotonCancelar() { calls << QStringLiteral("BotonCancelar"); }
    Q_INVOKABLE void BotonBorrar() { calls << QStringLiteral("BotonBorrar"); }
    Q_INVOKABLE void BotonBuscar() { calls << QStringLiteral("BotonBuscar"); Formas.Busqueda(rsConsulta.get(), false); }
    Q_INVOKABLE void BotonPrimerRegistro() { calls << QStringLiteral("BotonPrimerRegistro"); }
    Q_INVOKABLE void BotonRegistroAnterior() { calls << QStringLiteral("BotonRegistroAnterior"); }
    Q_INVOKABLE void BotonRegistroSiguiente() { calls << QStringLiteral("BotonRegistroSiguiente"); }
    Q_INVOKABLE void BotonUltimoRegistro() { calls << QStringLiteral("BotonUltimoRegistro"); }
    Q_INVOKABLE void BotonFiltro() { calls << QStringLiteral("BotonFiltro"); }

protected:
    void Form_Activate(bool primera) override {
        ++activations;
        firstFlags << primera;
    }
};

// A record window without any command.
class BareWindow : public forms::RecordWindow {
    Q_OBJECT
public:
    explicit BareWindow(QWidget* parent = nullptr) : forms::RecordWindow(parent) {
        auto* layout = new QVBoxLayout(this);
        box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtNombre"));
        layout->addWidget(box);
        Formas.Asigna(this);
    }
    QLineEdit* box = nullptr;
};

}  // namespace fwtest
