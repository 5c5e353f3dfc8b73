// The pick lists on a real database: searches by id, name and category in each mode (with
// criteria that try to break the statement), and every selected row handed to the caller.
#include "Windows.h"

#include "centraldb/DbConnection.h"
#include "data/Routines.h"
#include "forms/framework/Lecturas.h"
#include "forms/framework/frmBusca_Emp.h"
#include "forms/framework/frmBusca_Prod.h"
#include "grid/Grid.h"
#include "support/FakeMainWindow.h"
#include "support/ProgramDb.h"
#include "support/Rows.h"
#include "support/Scripted.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The status-bar hint in panel 2: the tests expect a pick list to set it when constructed and to
// clear it when destroyed.
const QString kHint = QStringLiteral("Para seleccionar dar click o enter sobre el renglón");

// The products are chosen to test matching. 12, 112 and 120 all contain "12" as text. "AGUA 100%"
// and "AGUA 1000" show whether % and _ are taken literally. O'BRIEN TE carries a quote, and PASTEL
// is the only product in POSTRES.
class PickListTest : public testsupport::ProgramDbTest {
protected:
    void SetUp() override {
        ProgramDbTest::SetUp();
        main = std::make_unique<testsupport::FakeMainWindow>();
        testsupport::Rows(db())
            .categoria(1, QStringLiteral("BEBIDAS"))
            .categoria(2, QStringLiteral("POSTRES"))
            .producto(5, QStringLiteral("CAFE"), 1)
            .producto(7, QStringLiteral("O'BRIEN TE"), 1)
            .producto(12, QStringLiteral("COCA"), 1)
            .producto(112, QStringLiteral("AGUA 100%"), 1)
            .producto(120, QStringLiteral("PASTEL"), 2)
            .producto(130, QStringLiteral("AGUA 1000"), 1);
    }
    void TearDown() override {
        main.reset();
        ProgramDbTest::TearDown();
    }
    template <class Dialog>
    void search(Dialog& d, const QString& by, const QString& criterion) {
        // The mode is chosen by its visible text, and the box log is cleared only after typing, so
        // it holds just this search's messages.
        d.cmbBuscarpor->setCurrentIndex(d.cmbBuscarpor->findText(by));
        d.txtCriterio->clear();
        QTest::keyClicks(d.txtCriterio, criterion);
        testsupport::boxes().clear();
        d.cmdBuscar->click();
    }
    static QStringList ids(const forms::PickList& d) {
        QStringList out;
        // Column 1 of each grid row holds the id.
        for (int r = 1; r <= d.sprProductos->maxRows(); ++r) out << d.sprProductos->text(1, r);
        return out;
    }

    std::unique_ptr<testsupport::FakeMainWindow> main;
};

TEST_F(PickListTest, ItemSearches) {
    auto d = std::make_unique<forms::frmBusca_Prod>();
    // The hint is already set by the constructor, before the dialog is shown.
    EXPECT_EQ(main->statusPanel(2), kHint);
    d->show();
    EXPECT_EQ(d->cmbBuscarpor->currentText(), QStringLiteral("Nombre"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Buscar Productos"));

    struct Case {
        const char* name;
        QString by, criterion;
        QStringList found;
    };
    // With Clave, "12" matches 12, 112 and 120 but not 130, so the id is matched as text anywhere
    // in it. "100%" finds only 112: if % were a wildcard, "AGUA 1000" would match too. "AGUA_"
    // finds nothing, whereas a wildcard _ would match the space in both AGUA names. The
    // injection-like id criterion finds no row.
    const QList<Case> cases = {
        {"id matched anywhere as text", "Clave", "12", {"12", "112", "120"}},
        {"empty criterion matches every row", "Nombre", "", {"5", "7", "12", "112", "120", "130"}},
        {"name in any letter case", "Nombre", "agua", {"112", "130"}},
        {"a quote in the criterion", "Nombre", "o'b", {"7"}},
        {"a typed % matches itself", "Nombre", "100%", {"112"}},
        {"a typed _ matches itself", "Nombre", "AGUA_", {}},
        {"an id criterion that is no number", "Clave", "1' OR '1'='1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        search(*d, c.by, c.criterion);
        EXPECT_EQ(ids(*d), c.found);
        // An empty result shows one information box with this padded text; any other result shows
        // none.
        if (c.found.isEmpty()) {
            ASSERT_EQ(testsupport::boxes().texts(), QStringList{QStringLiteral("   No hay Información     ")});
            EXPECT_EQ(testsupport::boxes().shown()[0].icon, platform::MsgIcon::Information);
        } else {
            EXPECT_TRUE(testsupport::boxes().texts().isEmpty());
        }
    }

    // By category: the list shows only while "Categoría" is chosen.
    d->cmbBuscarpor->setCurrentIndex(d->cmbBuscarpor->findText(QStringLiteral("Categoría")));
    EXPECT_TRUE(d->cmbCategoria->isVisible());
    // With no category chosen (index -1) the search lists all six products.
    d->cmbCategoria->setCurrentIndex(-1);
    d->cmdBuscar->click();
    EXPECT_EQ(ids(*d).size(), 6);
    d->cmbCategoria->setCurrentIndex(d->cmbCategoria->findText(QStringLiteral("POSTRES")));
    d->cmdBuscar->click();
    EXPECT_EQ(ids(*d), QStringList{"120"});
    // A category without products: the box closes and the window is active again with the
    // user's choice kept (as after coming back from another program).
    testsupport::Rows(db()).categoria(3, QStringLiteral("VACIA"));
    d->cmbCategoria->clear();
    data::Llena_Combo(d->cmbCategoria, QStringLiteral("SELECT Nombre_Categoria,ID_Categoria FROM Categoria"));
    d->cmbCategoria->setCurrentIndex(d->cmbCategoria->findText(QStringLiteral("VACIA")));
    testsupport::boxes().clear();
    d->cmdBuscar->click();
    EXPECT_EQ(testsupport::boxes().texts(), QStringList{QStringLiteral("   No hay Información     ")});
    // A deactivate then an activate stand in for leaving the window and coming back. The chosen
    // mode, the visible category list and the chosen category must all survive.
    for (QEvent::Type t : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
        QEvent ev(t);
        QApplication::sendEvent(d.get(), &ev);
    }
    EXPECT_EQ(d->cmbBuscarpor->currentText(), QStringLiteral("Categoría"));
    EXPECT_TRUE(d->cmbCategoria->isVisible());
    EXPECT_EQ(d->cmbCategoria->currentText(), QStringLiteral("VACIA"));

    // Index 0 is a mode other than Categoría, so the category list hides.
    d->cmbBuscarpor->setCurrentIndex(0);
    EXPECT_FALSE(d->cmbCategoria->isVisible());

    d.reset();
    // Destroying the dialog clears the hint it set.
    EXPECT_TRUE(main->statusPanel(2).isEmpty());
}

TEST_F(PickListTest, ModifierAndPrinterModes) {
    exec(QStringLiteral("INSERT INTO Tipo_Modificador (ID_Tipo_Modificador, Nombre_Tipo_Modificador) VALUES "
                        "(3, 'SIN HIELO'), (31, 'EXTRA QUESO')"));
    auto d = std::make_unique<forms::frmBusca_Prod>();
    // Tipos_Modificadores switches the dialog to modifier types before it is shown, offering two
    // search modes; "3" by Clave matches 3 and 31 as text.
    d->Tipos_Modificadores();
    d->show();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Buscar Modificadores"));
    EXPECT_EQ(d->cmbBuscarpor->count(), 2);
    search(*d, QStringLiteral("Clave"), QStringLiteral("3"));
    EXPECT_EQ(ids(*d), (QStringList{"3", "31"}));
    search(*d, QStringLiteral("Nombre"), QStringLiteral("queso"));
    EXPECT_EQ(ids(*d), QStringList{"31"});

    auto p = std::make_unique<forms::frmBusca_Prod>();
    p->Impresoras();
    p->show();
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Buscar Impresoras"));
    EXPECT_EQ(p->cmbBuscarpor->count(), 2);
    EXPECT_EQ(p->cmbBuscarpor->itemText(1), QStringLiteral("Nombre"));
    search(*p, QStringLiteral("Nombre"), QString());
    // An empty name criterion lists every printer, so the row count must equal the Impresora
    // table's count.
    EXPECT_EQ(p->sprProductos->maxRows(), count(QStringLiteral("Impresora")));
}

TEST_F(PickListTest, ItemListHandsBackEverySelectedRow) {
    auto d = std::make_unique<forms::frmBusca_Prod>();
    d->show();
    search(*d, QStringLiteral("Nombre"), QString());
    // With an empty criterion the rows read 5, 7, 12, 112, 120, 130, so selecting rows 2 and 5
    // picks ids 7 and 120.
    ASSERT_EQ(d->sprProductos->maxRows(), 6);
    d->sprProductos->setRowSelected(2, true);
    d->sprProductos->setRowSelected(5, true);
    d->cmdAceptar->click();
    EXPECT_TRUE(d->isHidden());
    EXPECT_FALSE(d->bCancelado);

    // Dar_Siguiente walks the selected rows in order and Dar_Nombre gives the name of the row it
    // last returned. Once the walk is done it keeps returning -1 until Reiniciar_Seleccionados
    // restarts it.
    EXPECT_EQ(d->Dar_Siguiente(), 7);
    EXPECT_EQ(d->Dar_Nombre(), QStringLiteral("O'BRIEN TE"));
    EXPECT_EQ(d->Dar_Siguiente(), 120);
    EXPECT_EQ(d->Dar_Nombre(), QStringLiteral("PASTEL"));
    EXPECT_EQ(d->Dar_Siguiente(), -1);
    EXPECT_EQ(d->Dar_Siguiente(), -1);
    d->Reiniciar_Seleccionados();
    EXPECT_EQ(d->Dar_Siguiente(), 7);
    EXPECT_EQ(d->idsSeleccionados(), (QList<qint32>{7, 120}));

    // CmdSeleccionar selects all six rows. After CmdDeseleccionar and a restart the walk finds
    // none.
    d->CmdSeleccionar->click();
    EXPECT_EQ(d->idsSeleccionados().size(), 6);
    d->CmdDeseleccionar->click();
    d->Reiniciar_Seleccionados();
    EXPECT_EQ(d->Dar_Siguiente(), -1);
}

TEST_F(PickListTest, ItemListCancelAndCloseBox) {
    auto d = std::make_unique<forms::frmBusca_Prod>();
    d->show();
    // Escape cancels and hides the dialog; closing the window counts as a cancel too.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_TRUE(d->bCancelado);
    EXPECT_TRUE(d->isHidden());

    auto e = std::make_unique<forms::frmBusca_Prod>();
    e->show();
    e->close();
    EXPECT_TRUE(e->bCancelado);
}

TEST_F(PickListTest, EmployeeListHandsBackEverySelectedId) {
    testsupport::Rows(db()).empleado(1, QStringLiteral("ana")).empleado(2, QStringLiteral("beto"))
        .empleado(3, QStringLiteral("carla")).empleado(4, QStringLiteral("dan"));
    exec(QStringLiteral("UPDATE Empleado SET Nombre_Empleado = 'ANA', Apellido_Paterno = 'PEREZ', Apellido_Materno = 'LOPEZ' WHERE Id_Empleado = 1"));
    exec(QStringLiteral("UPDATE Empleado SET Nombre_Empleado = 'BETO', Apellido_Paterno = 'GOMEZ', Apellido_Materno = 'PEREZ' WHERE Id_Empleado = 2"));
    exec(QStringLiteral("UPDATE Empleado SET Nombre_Empleado = 'CARLA', Apellido_Paterno = 'RUIZ', Apellido_Materno = 'DIAZ' WHERE Id_Empleado = 3"));
    // The doubled quote stores the surname O'HARA.
    exec(QStringLiteral("UPDATE Empleado SET Nombre_Empleado = 'DAN', Apellido_Paterno = 'O''HARA', Apellido_Materno = 'PEREZ' WHERE Id_Empleado = 4"));

    auto d = std::make_unique<forms::frmBusca_Emp>();
    EXPECT_EQ(main->statusPanel(2), kHint);
    d->show();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Buscar Productos"));
    // PEREZ is the first surname of ANA and the second of BETO and DAN, giving 1, 2 and 4.
    search(*d, QStringLiteral("Nombre"), QStringLiteral("perez"));   // first name or either surname
    EXPECT_EQ(ids(*d), (QStringList{"1", "2", "4"}));
    // The name column joins the first name and both surnames with spaces.
    EXPECT_EQ(d->sprProductos->text(2, 1), QStringLiteral("ANA PEREZ LOPEZ"));
    search(*d, QStringLiteral("Nombre"), QStringLiteral("o'h"));
    EXPECT_EQ(ids(*d), QStringList{"4"});
    search(*d, QStringLiteral("Nombre"), QStringLiteral("zzz"));
    EXPECT_TRUE(ids(*d).isEmpty());
    // Unlike the product list, an employee search with no match shows no box.
    EXPECT_TRUE(testsupport::boxes().texts().isEmpty());

    // One block of three rows and one single row: every id comes back.
    search(*d, QStringLiteral("Nombre"), QString());
    d->sprProductos->selectBlock(grid::GridRange::block(1, 1, 2, 3));
    // Row 4 is left unselected, so sCadena holds only the three ids of the block, joined by
    // commas.
    d->sprProductos->setRowSelected(4, false);
    d->cmdAceptar->click();
    EXPECT_FALSE(d->bCancelado);
    EXPECT_EQ(d->sCadena, QStringLiteral("1,2,3"));

    auto none = std::make_unique<forms::frmBusca_Emp>();
    none->show();
    // Accepting with nothing searched or selected leaves sCadena empty and does not count as a
    // cancel.
    none->cmdAceptar->click();
    EXPECT_TRUE(none->sCadena.isEmpty());
    EXPECT_FALSE(none->bCancelado);

    auto cancelled = std::make_unique<forms::frmBusca_Emp>();
    cancelled->show();
    search(*cancelled, QStringLiteral("Nombre"), QString());
    cancelled->CmdSeleccionar->click();
    // Cancelling drops a selection of every row, so sCadena stays empty.
    cancelled->cmdCancelar->click();
    EXPECT_TRUE(cancelled->bCancelado);
    EXPECT_TRUE(cancelled->sCadena.isEmpty());

    d.reset();
    none.reset();
    cancelled.reset();
    // The hint is checked only after all three lists are destroyed.
    EXPECT_TRUE(main->statusPanel(2).isEmpty());
}

// A search whose table another session holds is said under the list's caption, and the list shows
// that it was not read (never "No hay Información", never an empty list); the next search reads it.
TEST_F(PickListTest, ASearchThatCouldNotBeReadIsSaidNotShownEmpty) {
    // The lock wait is set before the dialog opens, so the search gives up while the other session
    // holds the table.
    setLockWait(QStringLiteral("1"));
    auto d = std::make_unique<forms::frmBusca_Prod>();
    d->show();
    {
        // The other session's lock lasts until this block ends; the search after the block finds
        // the table free.
        testsupport::OtherSession other(dbName());
        other.exec(QStringLiteral("LOCK TABLE Producto IN ACCESS EXCLUSIVE MODE"));
        search(*d, QStringLiteral("Nombre"), QStringLiteral("agua"));
        const auto shown = testsupport::boxes().shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, centraldb::DbConnection::lockWaitMessage(1000));
        EXPECT_EQ(shown[0].title, QStringLiteral("Buscar Productos"));
        // A search that could not be read leaves the grid marked as not read, disabled and empty,
        // so it cannot be mistaken for "no rows".
        EXPECT_FALSE(forms::parteLeida(d->sprProductos));
        EXPECT_FALSE(d->sprProductos->isEnabled());
        EXPECT_EQ(d->sprProductos->maxRows(), 0);
    }
    search(*d, QStringLiteral("Nombre"), QStringLiteral("agua"));
    EXPECT_TRUE(testsupport::boxes().shown().isEmpty());
    EXPECT_TRUE(forms::parteLeida(d->sprProductos));
    EXPECT_EQ(ids(*d), (QStringList{"112", "130"}));
}

}  // namespace
