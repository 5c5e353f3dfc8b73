/*
 * Gives the item pick list its search over one of three tables: Producto by default, or
 * Tipo_Modificador or Impresora once the matching mode method has run. Products can be searched by
 * id text, name or category, the other tables by id text or name. After the dialog the caller
 * walks the selected rows with Dar_Siguiente, whose row pointer each search and
 * Reiniciar_Seleccionados set back to the first row, and Dar_Nombre reads the name of the row it
 * returned last.
 */
#include "forms/framework/frmBusca_Prod.h"

#include "data/Routines.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"
#include "platform/System.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

namespace forms {

frmBusca_Prod::frmBusca_Prod(QWidget* parent)
    : PickList({QStringLiteral("Clave"), QStringLiteral("Nombre"), QStringLiteral("Categoría")}, parent) {
    setObjectName(QStringLiteral("frmBusca_Prod"));
    cmbCategoria = new QComboBox(this);
    cmbCategoria->setObjectName(QStringLiteral("cmbCategoria"));
    // The category box takes the criterion layout's cell (1, 1) and starts hidden; the handler
    // below shows it instead of the text box only while the search is by Categoría.
    criterionLayout()->addWidget(cmbCategoria, 1, 1);
    cmbCategoria->hide();
    data::Llena_Combo(cmbCategoria, QStringLiteral("SELECT Nombre_Categoria,ID_Categoria FROM Categoria ORDER BY Nombre_Categoria"));
    // No category is chosen at first, so a category search with nothing picked adds no WHERE and
    // lists every product.
    cmbCategoria->setCurrentIndex(-1);
    connect(cmbBuscarpor, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        const bool categoria = text == QStringLiteral("Categoría");
        cmbCategoria->setVisible(categoria);
        txtCriterio->setVisible(!categoria);
    });
}

void frmBusca_Prod::Tipos_Modificadores() {
    // Drops the third search choice (index 2), which the other tables lack; the count check lets
    // both mode methods run, or run twice, without removing more.
    if (cmbBuscarpor->count() > 2) cmbBuscarpor->removeItem(2);
    modo_ = QStringLiteral("Tipo_Modificador");
    setWindowTitle(QStringLiteral("Buscar Modificadores"));
}

void frmBusca_Prod::Impresoras() {
    if (cmbBuscarpor->count() > 2) cmbBuscarpor->removeItem(2);
    modo_ = QStringLiteral("Impresora");
    setWindowTitle(QStringLiteral("Buscar Impresoras"));
}

void frmBusca_Prod::buscar() {
    QString table = QStringLiteral("Producto");
    QString id = QStringLiteral("ID_Producto");
    QString name = QStringLiteral("Nombre_Completo");
    if (modo_ == QLatin1String("Tipo_Modificador")) {
        table = QStringLiteral("Tipo_Modificador");
        id = QStringLiteral("ID_Tipo_Modificador");
        name = QStringLiteral("Nombre_Tipo_Modificador");
    } else if (modo_ == QLatin1String("Impresora")) {
        table = QStringLiteral("Impresora");
        id = QStringLiteral("ID_Impresora");
        name = QStringLiteral("Nombre_Impresora");
    }
    // The WHERE clauses below follow the table name; when no search choice matches, every row of
    // the table is listed.
    QString sql = QStringLiteral("SELECT ") + id + QLatin1Char(',') + name + QStringLiteral(" FROM ") + table + QLatin1Char(' ');
    const QString by = cmbBuscarpor->currentText();
    const QString c = txtCriterio->text();
    if (by == QLatin1String("Clave")) {
        // The id is matched anywhere as text: 12 finds 12, 112 and 120.
        sql += QStringLiteral(" WHERE CAST(") + id + QStringLiteral(" AS TEXT) LIKE ") + contiene(c);
    } else if (by == QLatin1String("Nombre")) {
        sql += QStringLiteral("WHERE ") + name + QStringLiteral(" LIKE ") + contiene(c);
    } else if (by == QStringLiteral("Categoría") && cmbCategoria->currentIndex() >= 0) {
        sql += QStringLiteral("WHERE ID_Categoria=") + QString::number(cmbCategoria->currentData().toInt());
    }
    int rows = 0;
    bool ok = false;
    {
        platform::BusyCursor busy;
        ok = cargar(sql, &rows);
    }
    if (ok && rows == 0)
        platform::MsgBox(QStringLiteral("   No hay Información     "), platform::MsgButtons::Ok,
                         platform::MsgIcon::Information);
    // Each search sets the row pointer back to the first row, so Dar_Siguiente walks the new
    // results from the top.
    fila_ = 1;
    sprProductos->setFocus();
}

qint32 frmBusca_Prod::Dar_Siguiente() {
    const int last = sprProductos->maxRows();
    for (; fila_ <= last; ++fila_) {
        qint32 id = 0;
        // Example: with rows 2 and 5 selected and the pointer at 1, the first call returns row 2's
        // id and leaves the pointer at 3, the next returns row 5's and leaves 6, and the third
        // returns -1. A selected row whose id idDe cannot give is passed over.
        if (sprProductos->isRowSelected(fila_) && idDe(fila_, id)) {
            ++fila_;
            return id;
        }
    }
    fila_ = last + 1;
    return -1;
}

void frmBusca_Prod::Reiniciar_Seleccionados() { fila_ = 1; }

// The pointer already stands one past the row Dar_Siguiente returned, hence fila_ - 1; the text is
// read from column 2 of that row.
QString frmBusca_Prod::Dar_Nombre() const { return sprProductos->text(2, fila_ - 1); }

}  // namespace forms
