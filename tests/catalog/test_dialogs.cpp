// The shared dialogs as the catalog windows open them: the filter dialog behind "Generar
// consulta" and the printer pick list behind a grid's button cell.
#include "support/WindowTest.h"

#include "catalog/OpCategoria.h"
#include "catalog/OpGpoImpresoras.h"
#include "forms/framework/FrmCatFiltro.h"
#include "forms/framework/WindowProtocol.h"
#include "forms/framework/frmBusca_Prod.h"
#include "grid/Grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the modal dialog of type D once it shows.
template <class D>
void whenShown(std::function<void(D*)> act) {
    // Queued with a zero timeout, the action runs from the event loop that the opening call
    // starts, so it must be queued before that call; the lambda copies act because it outlives
    // this function.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        // Without a modal dialog of type D, the failure is recorded and any modal widget that is
        // up is closed, so the waiting call returns instead of hanging the test.
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog";
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        act(dialog);
    });
}

class DialogsTest : public wintest::WindowTest {};

TEST_F(DialogsTest, CategoryFilterComparesTheStoredLetterAndShowsTheText) {
    // Category 1 has type V while 2 and 3 have type R, so filtering Tipo = R must return rows 2
    // and 3 shown as Retail; the long name of row 2 tests the column widths.
    rows().categoria(1, "BEBIDAS", "V").categoria(2, "PANES Y PASTELES DE LA CASA", "R").categoria(3, "VINOS", "R");
    auto* w = open<catalog::OpCategoria>();
    QStringList offered, results, cut;
    whenShown<forms::FrmCatFiltro>([&](forms::FrmCatFiltro* d) {
        for (int i = 0; i < d->LstCampos->count(); ++i) offered << d->LstCampos->item(i)->text();
        QTest::mouseClick(d->CmdSelecciionarTodos, Qt::LeftButton);
        d->CmbCampos->setCurrentIndex(d->CmbCampos->findText(QStringLiteral("Tipo")));
        d->CmbCondicion->setCurrentIndex(d->CmbCondicion->findText(QStringLiteral("=")));
        QTest::keyClicks(d->TxtCondicion, QStringLiteral("R"));
        QTest::mouseClick(d->CmdEjecutar, Qt::LeftButton);
        // Result rows count from 1; columns 2 and 3 hold the name and the type, joined with a bar
        // to match the expectation below.
        for (int r = 1; r <= d->sprResultados->maxRows(); ++r)
            results << d->sprResultados->text(2, r) + u'|' + d->sprResultados->text(3, r);
        // Headings and names are shown whole.
        auto* view = d->sprResultados->findChild<QTableView*>();
        // Grid column c is view column c - 1 and row 0 holds the headings, so each heading and
        // each value of the first three columns is measured against its column's width.
        const QFontMetrics fm(view->font());
        for (int c = 1; c <= 3; ++c)
            for (int r = 0; r <= d->sprResultados->maxRows(); ++r)
                if (fm.horizontalAdvance(d->sprResultados->text(c, r)) > view->columnWidth(c - 1))
                    cut << d->sprResultados->text(c, r);
        testsupport::snap(d, QStringLiteral("filtro_categorias"));
        QTest::mouseClick(d->CmdCerrar, Qt::LeftButton);
    });
    // BotonFiltro opens the dialog; the queued action fills the three lists and closes it with
    // CmdCerrar, so the checks below run after it is gone.
    ASSERT_TRUE(forms::callMember(w, "BotonFiltro"));
    EXPECT_EQ(offered, (QStringList{"Id Categoria", "Nombre", "Tipo"}));
    EXPECT_EQ(results, (QStringList{"PANES Y PASTELES DE LA CASA|Retail", "VINOS|Retail"}));
    EXPECT_EQ(cut, QStringList());
}

TEST_F(DialogsTest, PickedPrintersReplaceTheClickedRow) {
    rows().menu(1, "COMIDA").insert("Terminal", {{"ID_Terminal", 1}, {"Nombre_Terminal", "CAJA1"}, {"ID_Menu", 1}});
    for (auto [id, name] : {std::pair{3, "COCINA"}, std::pair{8, "BARRA"}, std::pair{9, "POSTRES"}})
        rows().insert("Impresora", {{"ID_Impresora", id}, {"Nombre_Impresora", name}, {"Modo", "E"}, {"ID_Terminal", 1}});
    rows().insert("Grupo_Impresoras", {{"ID_Grupo_Impresoras", 1}, {"Nombre_Grupo_Impresoras", "BEBIDAS"}})
        .insert("ImpresorasXGrupo", {{"ID_Impresora", 3}, {"ID_Grupo_Impresoras", 1}});
    auto* w = open<catalog::OpGpoImpresoras>();
    key(w->TxtNombre, Qt::Key_F6);
    gridKey(w->sprImpresoras, Qt::Key_Insert);   // rows: 3, empty

    // Cancelled: the grid stays as it was.
    whenShown<forms::frmBusca_Prod>([](forms::frmBusca_Prod* d) { QTest::mouseClick(d->cmdCancelar, Qt::LeftButton); });
    // Column 3 is the button cell that opens the pick list; Cancelar there must leave both rows,
    // the empty one too.
    clickCell(w->sprImpresoras, 3, 2);
    EXPECT_EQ(column(w->sprImpresoras, 1), (QStringList{"3", ""}));

    QString caption;
    whenShown<forms::frmBusca_Prod>([&](forms::frmBusca_Prod* d) {
        caption = d->windowTitle();
        QTest::mouseClick(d->cmdBuscar, Qt::LeftButton);
        for (int r = 1; r <= d->sprProductos->maxRows(); ++r) {
            const QString id = d->sprProductos->text(1, r);
            // Only printers 8 and 9 end up selected; every other row is deselected, whatever the
            // search left selected.
            d->sprProductos->setRowSelected(r, id == QLatin1String("8") || id == QLatin1String("9"));
        }
        QTest::mouseClick(d->cmdAceptar, Qt::LeftButton);
    });
    // Two picks for one empty row: the first fills the clicked row and the second adds a row,
    // giving 3, 8 and 9.
    clickCell(w->sprImpresoras, 3, 2);
    EXPECT_EQ(caption, "Buscar Impresoras");
    EXPECT_EQ(column(w->sprImpresoras, 1), (QStringList{"3", "8", "9"}));
    EXPECT_EQ(column(w->sprImpresoras, 2), (QStringList{"COCINA", "BARRA", "POSTRES"}));
    // F5 saves, and the link table then holds all three printers.
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(table("SELECT ID_Impresora FROM ImpresorasXGrupo ORDER BY 1"), (QStringList{"3", "8", "9"}));
}

}  // namespace
