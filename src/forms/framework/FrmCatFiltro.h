#pragma once
// The filter dialog behind "Generar consulta" of every record window: the caller offers fields
// (caption, SELECT expression, filter column) and the FROM part; the user picks the columns to
// show and optionally one condition on one field, runs the query into a result grid, and prints
// or previews it.
//
// Values typed by the user reach the statement only in safe forms: an integer column's value is
// parsed as an integer (anything else is refused with a message), other values go quoted and
// escaped, LIKE patterns escape the user's own wildcards ("*" stands for any text), and
// "Parecido" on a non-text column compares the column's text form.
#include "centraldb/Recordset.h"

#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace grid {
class Grid;
class GridPreview;
}

namespace forms {

class FrmCatFiltro : public QDialog {
    Q_OBJECT
public:
    explicit FrmCatFiltro(QWidget* parent = nullptr);
    ~FrmCatFiltro() override;

    // The FROM part: "Tabla WHERE" or "Tabla1,Tabla2 WHERE join conditions".
    QString LsTabla;

    // Offered fields, in parallel: captions, SELECT expressions (hidden) and, in CmbCampos, the
    // captions again for the filter field; Asigna_Campos adds each field's filter column.
    QListWidget* LstCampos = nullptr;
    QListWidget* LstCamposBD = nullptr;
    QComboBox* CmbCampos = nullptr;
    void Asigna_Campos(const QString& psCampo);
    const QStringList& camposFiltro() const { return filterColumns_; }

    // Chosen fields: captions and (hidden) expressions.
    QListWidget* LstCampos_sel = nullptr;
    QListWidget* LstCampos_selBD = nullptr;

    QComboBox* CmbCondicion = nullptr;   // "=", "<", "<=", ">=", ">", "<>", "Parecido", "Entre"
    QLineEdit* TxtCondicion = nullptr;
    QLineEdit* TxtCondicion2 = nullptr;
    QLabel* lblY = nullptr;
    QComboBox* cmbOrientacion = nullptr; // "Horizontal", "Vertical"
    grid::Grid* sprResultados = nullptr;
    grid::GridPreview* Preview = nullptr;

    QPushButton* CmdSeleccionaruno = nullptr;
    QPushButton* CmdSelecciionarTodos = nullptr;
    QPushButton* CmdDesSeleccionaruno = nullptr;
    QPushButton* CmdDesSeleccionarTodos = nullptr;
    QPushButton* CmdEjecutar = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* CmdImprimir = nullptr;
    QPushButton* CmdCerrar = nullptr;

    // The statement of the last query run ("" before the first).
    QString consulta() const { return consulta_; }

    // The print title put into the grid's print header.
    static QString tituloImpresion();

private:
    enum class ColumnKind { Integer, Text, Other, Unknown };

    void mover(QListWidget* from, QListWidget* fromBD, QListWidget* to, QListWidget* toBD, bool all);
    void ejecutar();
    // The condition for the chosen field, comparator and values; false when the query must not run.
    bool condicion(QString& condition);
    ColumnKind tipoColumna(const QString& column) const;
    void prepararImpresion();
    void imprimir();
    void vistaPrevia();

    QStringList filterColumns_;
    centraldb::RecordsetPtr result_;
    QString consulta_;
    std::optional<QString> headerBase_;
};

}  // namespace forms
