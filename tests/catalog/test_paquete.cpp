// The packages window and its section dialog: browsing packages with their sections and
// products, adding, changing and deleting sections through the dialog, and a refused section
// that must not leave its products under another section.
#include "support/GridInput.h"

#include "catalog/OpCategoria.h"
#include "catalog/OpModifPaq.h"
#include "forms/framework/Lecturas.h"
#include "centraldb/DbConnection.h"
#include "data/LlaveRepetida.h"
#include "catalog/OpPaquete.h"
#include "data/ClsAdo.h"
#include "forms/framework/FrmCatFiltro.h"
#include "forms/framework/WindowProtocol.h"
#include "platform/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using wintest::withDialog;
using catalog::OpModifPaq;
using catalog::OpPaquete;
using platform::MsgAnswer;

namespace {

// Fixture for the packages window tests; its helpers seed one fixed data set and read back both
// the widgets and the stored rows, so each test can compare what is shown with what the database
// holds.
class PaqueteTest : public wintest::WindowTest {
protected:
    // Seeds category 1 with products 10 to 12 and two package products, 230 and 231. Package 230
    // gets section 5 BEBIDA (Numero 1) holding product 10 and section 6 GUARNICION (Numero 2)
    // holding product 11. Package 231 has no sections and product 12 belongs to no section. Later
    // expectations rely on these ids, for example the next new section being 7.
    void paquetes() {
        rows().categoria(1, "COMBOS")
            .producto(10, "COCA", 1).producto(11, "PAPAS", 1).producto(12, "HAMBURGUESA", 1)
            .insert("Producto", {{"ID_Producto", 230}, {"Nombre_Completo", "COMBO UNO"}, {"Nombre_Cuenta", "COMBO UNO"},
                                 {"ID_Categoria", 1}, {"Paquete", 1}})
            .insert("Producto", {{"ID_Producto", 231}, {"Nombre_Completo", "COMBO DOS"}, {"Nombre_Cuenta", "COMBO DOS"},
                                 {"ID_Categoria", 1}, {"Paquete", 1}})
            .insert("Secciones_Paquete", {{"Id_Seccion_Paquete", 5}, {"Nombre_Seccion", "BEBIDA"}, {"ID_Producto", 230},
                                          {"Numero", 1}})
            .insert("Secciones_Paquete", {{"Id_Seccion_Paquete", 6}, {"Nombre_Seccion", "GUARNICION"},
                                          {"ID_Producto", 230}, {"Numero", 2}})
            .insert("ProductosXSeccion", {{"ID_Seccion_Paquete", 5}, {"ID_Producto", 10}})
            .insert("ProductosXSeccion", {{"ID_Seccion_Paquete", 6}, {"ID_Producto", 11}});
    }
    // Returns the section names in list order, so a test can check both which sections are shown
    // and their order.
    static QStringList secciones(OpPaquete* w) {
        QStringList out;
        for (int i = 0; i < w->lstSecciones->count(); ++i) out << w->lstSecciones->item(i)->text();
        return out;
    }
    // Each stored section comes back as one "id|name|package|count" string ordered by id, for
    // example "5|BEBIDA|230|1", so a single comparison covers every column.
    QStringList stored() const {
        return table("SELECT Id_Seccion_Paquete, Nombre_Seccion, ID_Producto, Numero FROM Secciones_Paquete ORDER BY 1");
    }
    // Returns the product ids linked to one section in ascending order; a section without products
    // gives an empty list.
    QStringList productosDe(int seccion) const {
        return table(QStringLiteral("SELECT ID_Producto FROM ProductosXSeccion WHERE ID_Seccion_Paquete=%1 ORDER BY 1")
                         .arg(seccion));
    }
    // The settle after the click lets the work queued by the click finish before the test checks
    // widgets or tables.
    static void click(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        wintest::settle();
    }
};

// The window opens on package 230, the lower id, with its first section selected and that
// section's products in column 2 of the grid.
TEST_F(PaqueteTest, BrowsesPackagesWithTheirSectionsAndProducts) {
    paquetes();
    auto* w = open<OpPaquete>();
    EXPECT_EQ(w->lblid->text(), "230");
    EXPECT_EQ(w->lblproducto->text(), "COMBO UNO");
    EXPECT_EQ(secciones(w), (QStringList{"BEBIDA", "GUARNICION"}));
    EXPECT_EQ(w->lstSecciones->currentRow(), 0);
    EXPECT_EQ(column(w->sprProductos, 2), QStringList{"COCA"});
    // Two records because only products 230 and 231 are marked as packages.
    EXPECT_EQ(panel1(), "Registros: 2");
    // Selecting another section refills the product grid with that section's products only.
    w->lstSecciones->setCurrentRow(1);
    wintest::settle();
    EXPECT_EQ(column(w->sprProductos, 2), QStringList{"PAPAS"});
    testsupport::snap(w, "paquetes");

    key(w->lblproducto, Qt::Key_PageUp);   // the next package: no sections
    EXPECT_EQ(w->lblid->text(), "231");
    EXPECT_EQ(secciones(w), QStringList());
    EXPECT_EQ(w->sprProductos->maxRows(), 0);
    key(w->lblproducto, Qt::Key_F6);       // nothing to modify: no dialog
    // The Yes answer is queued before Delete because the question box is modal.
    testsupport::boxes().queue(MsgAnswer::Yes);
    key(w->lblproducto, Qt::Key_Delete);   // asks, deletes nothing
    EXPECT_EQ(takeBoxes(), QStringList{"¿Esta seguro de borrar el registro?"});
    // Package 231 has no section selected, so even a Yes leaves both stored sections in place.
    EXPECT_EQ(stored().size(), 2);
    // The window never edits: accept and cancel are not its commands.
    EXPECT_EQ(w->metaObject()->indexOfMethod("BotonAceptar()"), -1);
    EXPECT_EQ(w->metaObject()->indexOfMethod("BotonCancelar()"), -1);
}

TEST_F(PaqueteTest, NewSectionIsSavedWithItsProducts) {
    paquetes();
    auto* w = open<OpPaquete>();
    // End moves to the last package, 231, so the new section belongs to a package that has none
    // yet.
    key(w->lblproducto, Qt::Key_End);
    ASSERT_EQ(w->lblid->text(), "231");
    withDialog<OpModifPaq>([&] { key(w->lblproducto, Qt::Key_Insert); }, [&](OpModifPaq* d) {
        EXPECT_EQ(d->windowTitle(), "Alta Sección");
        // An empty id marks the dialog as adding a new section.
        EXPECT_EQ(d->lblId->text(), "");
        type(d->txtNombre, "bebida 'xl'");
        // The name is upper-cased as it is typed and the quotes are kept.
        EXPECT_EQ(d->txtNombre->text(), "BEBIDA 'XL'");
        type(d->txtOrdenados, "2a");
        // The count box drops the letter and keeps only the digit.
        EXPECT_EQ(d->txtOrdenados->text(), "2");
        gridKey(d->sprProductos, Qt::Key_Insert);
        typeCell(d->sprProductos, 1, 1, "10");
        gridKey(d->sprProductos, Qt::Key_Insert);
        typeCell(d->sprProductos, 1, 2, "11");
        // Typing a product id in column 1 fills its name in column 2.
        EXPECT_EQ(d->sprProductos->text(2, 1), "COCA");
        gridKey(d->sprProductos, Qt::Key_Insert);
        typeCell(d->sprProductos, 1, 3, "10");   // listed twice: stored once
        testsupport::snap(d, "paquete_seccion");
        click(d->CmdAceptar);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(takeBoxes(), QStringList());
    // The new section takes id 7, one past the highest seeded id, under package 231 with count 2.
    EXPECT_EQ(stored().last(), "7|BEBIDA 'XL'|231|2");
    // Product 10 was entered twice but is linked only once.
    EXPECT_EQ(productosDe(7), (QStringList{"10", "11"}));
    EXPECT_EQ(secciones(w), QStringList{"BEBIDA 'XL'"});
    EXPECT_EQ(w->lstSecciones->currentRow(), 0);
    // After the save the list is read again and its only section selected, so the grid shows the
    // two products.
    EXPECT_EQ(column(w->sprProductos, 2), (QStringList{"COCA", "PAPAS"}));
}

TEST_F(PaqueteTest, ChangedSectionReplacesItsProducts) {
    paquetes();
    auto* w = open<OpPaquete>();
    // Row 1 is selected so that F6 opens section 6 rather than the first one.
    w->lstSecciones->setCurrentRow(1);
    withDialog<OpModifPaq>([&] { key(w->lblproducto, Qt::Key_F6); }, [&](OpModifPaq* d) {
        EXPECT_EQ(d->lblId->text(), "6");
        EXPECT_EQ(d->txtNombre->text(), "GUARNICION");
        EXPECT_EQ(d->txtOrdenados->text(), "2");
        EXPECT_EQ(column(d->sprProductos, 2), QStringList{"PAPAS"});
        retype(d->txtNombre, "don't");
        retype(d->txtOrdenados, "3");
        clickCell(d->sprProductos, 2, 1);
        gridKey(d->sprProductos, Qt::Key_Delete);
        EXPECT_EQ(d->sprProductos->maxRows(), 0);
        click(d->CmdAceptar);
    });
    // Section 5 is untouched; section 6 keeps its package and takes the new name and count.
    EXPECT_EQ(stored(), (QStringList{"5|BEBIDA|230|1", "6|DON'T|230|3"}));
    // Removing the only grid row removes every product link of section 6.
    EXPECT_EQ(productosDe(6), QStringList());
    EXPECT_EQ(productosDe(5), QStringList{"10"});
    // The list is read again and its first section selected.
    EXPECT_EQ(w->lstSecciones->currentRow(), 0);
    EXPECT_EQ(column(w->sprProductos, 2), QStringList{"COCA"});

    // Enter on the question deletes nothing; Sí deletes the section with its products.
    testsupport::boxes().queueEnter();
    key(w->lblproducto, Qt::Key_Delete);
    ASSERT_EQ(testsupport::boxes().shown().size(), 1);
    EXPECT_EQ(platform::defaultAnswer(testsupport::boxes().shown().first()), MsgAnswer::No);
    takeBoxes();
    EXPECT_EQ(secciones(w), (QStringList{"BEBIDA", "DON'T"}));
    // After the earlier reload the current section is BEBIDA (id 5), so this Yes deletes it
    // together with its product link.
    testsupport::boxes().queue(MsgAnswer::Yes);
    key(w->lblproducto, Qt::Key_Delete);
    takeBoxes();
    EXPECT_EQ(secciones(w), QStringList{"DON'T"});
    EXPECT_EQ(productosDe(5), QStringList());
}

TEST_F(PaqueteTest, RefusedSectionWritesNothingAndKeepsTheDialogOpen) {
    paquetes();
    // The trigger makes every insert or update of Secciones_Paquete fail, and its message text is
    // what the dialog must show.
    exec("CREATE FUNCTION no_sections() RETURNS trigger LANGUAGE plpgsql AS "
         "$$ BEGIN RAISE EXCEPTION 'Secciones cerradas'; END $$");
    exec("CREATE TRIGGER no_sections BEFORE INSERT OR UPDATE ON Secciones_Paquete FOR EACH ROW "
         "EXECUTE FUNCTION no_sections()");
    auto* w = open<OpPaquete>();
    withDialog<OpModifPaq>([&] { key(w->lblproducto, Qt::Key_Insert); }, [&](OpModifPaq* d) {
        type(d->txtNombre, "postre");
        gridKey(d->sprProductos, Qt::Key_Insert);
        typeCell(d->sprProductos, 1, 1, "12");
        click(d->CmdAceptar);                     // no count yet
        // The missing count is caught before anything reaches the database.
        EXPECT_EQ(takeBoxes(), QStringList{"Falta el número de artículos de esta sección"});
        type(d->txtOrdenados, "1");
        click(d->CmdAceptar);
        EXPECT_EQ(takeBoxes(), QStringList{"Secciones cerradas"});
        EXPECT_TRUE(d->isVisible());
        // A refused new section keeps the dialog open with the id still empty and the typed name
        // and product row still there.
        EXPECT_EQ(d->lblId->text(), "");
        EXPECT_EQ(d->txtNombre->text(), "POSTRE");
        EXPECT_EQ(d->sprProductos->text(1, 1), "12");
        click(d->CmdCancelar);
    });
    EXPECT_EQ(stored().size(), 2);
    // No product link was written for the refused section either.
    EXPECT_EQ(table("SELECT ID_Seccion_Paquete, ID_Producto FROM ProductosXSeccion ORDER BY 1"),
              (QStringList{"5|10", "6|11"}));
    EXPECT_EQ(secciones(w), (QStringList{"BEBIDA", "GUARNICION"}));

    // The same for a section that exists: its refused update keeps its products as they were.
    w->lstSecciones->setCurrentRow(1);
    withDialog<OpModifPaq>([&] { key(w->lblproducto, Qt::Key_F6); }, [&](OpModifPaq* d) {
        retype(d->txtNombre, "papas");
        gridKey(d->sprProductos, Qt::Key_Insert);
        // A second product row is added to section 6 so the test can check that the refused update
        // writes none of it.
        typeCell(d->sprProductos, 1, 2, "12");
        click(d->CmdAceptar);
        EXPECT_EQ(takeBoxes(), QStringList{"Secciones cerradas"});
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->lblId->text(), "6");
        click(d->CmdCancelar);
    });
    EXPECT_EQ(stored(), (QStringList{"5|BEBIDA|230|1", "6|GUARNICION|230|2"}));
    // The product links of section 6 stay as seeded.
    EXPECT_EQ(table("SELECT ID_Seccion_Paquete, ID_Producto FROM ProductosXSeccion ORDER BY 1"),
              (QStringList{"5|10", "6|11"}));
}

// A duplicate in the section dialog shows the dialog's own box, never the text the categories
// window used for its duplicate a moment before.
TEST_F(PaqueteTest, DuplicateSectionNeverShowsAnotherWindowsText) {
    paquetes();
    // The unique index makes a second "BEBIDA" under package 230 a duplicate key, because the
    // window opens on package 230.
    exec("CREATE UNIQUE INDEX ux_seccion_nombre ON Secciones_Paquete (ID_Producto, Nombre_Seccion)");   // a site's own
    auto* categorias = open<catalog::OpCategoria>();
    // The categories window first reports its own duplicate, since COMBOS already exists, so that
    // text was shown just before.
    key(categorias->TxtNombre, Qt::Key_Insert);
    type(categorias->TxtNombre, "combos");
    choose(categorias->cmbTipo, "Ventas");
    key(categorias->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Ya existe el nombre de la categoría"});

    auto* w = open<OpPaquete>();
    withDialog<OpModifPaq>([&] { key(w->lblproducto, Qt::Key_Insert); }, [&](OpModifPaq* d) {
        type(d->txtNombre, "bebida");
        type(d->txtOrdenados, "1");
        click(d->CmdAceptar);
        const auto shown = testsupport::boxes().shown();
        ASSERT_EQ(shown.size(), 1);
        // The dialog shows the default duplicate text titled with its own caption, not the
        // categories window's message.
        EXPECT_EQ(shown[0].text, data::kLlaveRepetidaPredeterminada);
        EXPECT_EQ(shown[0].title, "Alta Sección");
        takeBoxes();
        EXPECT_TRUE(d->isVisible());
        click(d->CmdCancelar);
    });
    EXPECT_EQ(stored().size(), 2);
}

TEST_F(PaqueteTest, FilterListsPackagesSectionsAndProducts) {
    paquetes();
    // Adds section 7 with no products and a second product, 12, to section 5, so the filter must
    // cover every combination.
    rows().insert("Secciones_Paquete", {{"Id_Seccion_Paquete", 7}, {"Nombre_Seccion", "POSTRE"}, {"ID_Producto", 230},
                                        {"Numero", 1}})
        .insert("ProductosXSeccion", {{"ID_Seccion_Paquete", 5}, {"ID_Producto", 12}});
    auto* w = open<OpPaquete>();
    QStringList shown;
    // callMember invokes the window's filter command by its name.
    withDialog<forms::FrmCatFiltro>([&] { forms::callMember(w, "BotonFiltro"); }, [&](forms::FrmCatFiltro* d) {
        QTest::mouseClick(d->CmdSelecciionarTodos, Qt::LeftButton);
        QTest::mouseClick(d->CmdEjecutar, Qt::LeftButton);
        wintest::settle();
        // The result grid is 1-based; its six columns are the package id and name, the section id
        // and name, and the product id and name.
        for (int r = 1; r <= d->sprResultados->maxRows(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 6; ++c) cells << d->sprResultados->text(c, r);
            shown << cells.join(u'|');
        }
        QTest::mouseClick(d->CmdCerrar, Qt::LeftButton);
    });
    // Rows are sorted so the check does not depend on the order the query returns them.
    shown.sort();
    // A package without sections once, a section without products once.
    EXPECT_EQ(shown, (QStringList{"230|COMBO UNO|5|BEBIDA|10|COCA", "230|COMBO UNO|5|BEBIDA|12|HAMBURGUESA",
                                  "230|COMBO UNO|6|GUARNICION|11|PAPAS", "230|COMBO UNO|7|POSTRE||",
                                  "231|COMBO DOS||||"}));
    EXPECT_EQ(takeBoxes(), QStringList());
    // The work table is gone with the dialog.
    QSqlQuery gone = data::Acceso_Datos().Conexion().select("SELECT to_regclass('pg_temp.tmp_paquetes') IS NULL");
    ASSERT_TRUE(gone.next());
    EXPECT_TRUE(gone.value(0).toBool());
}

// The products of the sections held by another session: the window opened then is not shown; an
// open one says so under its caption and shows them as not read, and offers no section to edit
// (F6) until they are read; then the section saved leaves its products as they were.
TEST_F(PaqueteTest, SectionProductsHeldByAnotherSessionAreNeverShownEmptyNorSaved) {
    paquetes();
    // Section 8 under package 231 holds product 12, so the second half can move to a package whose
    // products cannot be read.
    rows().insert("Secciones_Paquete", {{"Id_Seccion_Paquete", 8}, {"Nombre_Seccion", "POSTRE"}, {"ID_Producto", 231},
                                        {"Numero", 1}})
        .insert("ProductosXSeccion", {{"ID_Seccion_Paquete", 8}, {"ID_Producto", 12}});
    setLockWait(QStringLiteral("1"));
    const QString espera = centraldb::DbConnection::lockWaitMessage(1000);
    // The links are joined as "section-product" strings so the whole table can be compared before
    // and after.
    const QString productos = QStringLiteral("SELECT ID_Seccion_Paquete || '-' || ID_Producto FROM ProductosXSeccion ORDER BY 1");
    const QStringList antes = table(productos);
    {
        testsupport::OtherSession other(dbName());
        // While the other session holds this lock, no read of ProductosXSeccion can finish within
        // the lock wait set above.
        other.exec(QStringLiteral("LOCK TABLE ProductosXSeccion IN ACCESS EXCLUSIVE MODE"));
        // The QPointer becomes null when the window is deleted, which shows that the window was
        // dropped rather than shown.
        QPointer<OpPaquete> cerrada = new OpPaquete;
        main->showChild(cerrada);
        const auto shown = testsupport::boxes().shown();
        EXPECT_EQ(takeBoxes(), QStringList{espera});
        EXPECT_EQ(shown.value(0).title, "Paquetes");
        EXPECT_TRUE(cerrada.isNull());
    }
    auto* w = open<OpPaquete>();
    EXPECT_EQ(column(w->sprProductos, 2), QStringList{"COCA"});
    {
        testsupport::OtherSession other(dbName());
        other.exec(QStringLiteral("LOCK TABLE ProductosXSeccion IN ACCESS EXCLUSIVE MODE"));
        // The sections of COMBO DOS can still be read; only their products are blocked.
        key(w->lblproducto, Qt::Key_PageUp);   // COMBO DOS
        EXPECT_EQ(takeBoxes(), QStringList{espera});
        EXPECT_EQ(secciones(w), QStringList{"POSTRE"});
        EXPECT_FALSE(forms::parteLeida(w->sprProductos));
        EXPECT_FALSE(w->sprProductos->isEnabled());
        EXPECT_EQ(w->sprProductos->maxRows(), 0);
        // F6 tries the product read again, which fails once more, so no dialog opens.
        key(w->lblproducto, Qt::Key_F6);   // read again, still held: no section to edit
        EXPECT_EQ(takeBoxes(), QStringList{espera});
        EXPECT_FALSE(forms::parteLeida(w->sprProductos));
    }
    // Neither failed read changed any link.
    EXPECT_EQ(table(productos), antes);
    // With the lock released, F6 reads the products and opens section 8 with them.
    withDialog<OpModifPaq>([&] { key(w->lblproducto, Qt::Key_F6); }, [&](OpModifPaq* d) {
        EXPECT_EQ(d->lblId->text(), "8");
        EXPECT_EQ(column(d->sprProductos, 2), QStringList{"HAMBURGUESA"});
        click(d->CmdAceptar);
    });
    EXPECT_TRUE(takeBoxes().isEmpty());
    // Accepting without changes leaves the links as they were.
    EXPECT_EQ(table(productos), antes);
    EXPECT_TRUE(forms::parteLeida(w->sprProductos));
    EXPECT_EQ(column(w->sprProductos, 2), QStringList{"HAMBURGUESA"});
}

}  // namespace

namespace {

// Two stations on one section: the dialog shows the section as stored now and its save writes
// only what the person changed (another station's count and product stay); the name changed by
// both is refused, the dialog then shows the section as stored now with the person's typing over
// it, and a second Aceptar stores only the typing.
TEST_F(PaqueteTest, TheSectionSaveWritesOnlyWhatThePersonChanged) {
    paquetes();
    auto* w = open<OpPaquete>();
    w->lstSecciones->setCurrentRow(1);
    // Another station renames section 6 after the window has loaded, and the dialog must show the
    // stored name, not the one in the list.
    exec("UPDATE Secciones_Paquete SET Nombre_Seccion='ACOMPAÑANTE' WHERE Id_Seccion_Paquete=6");
    withDialog<OpModifPaq>([&] { key(w->lblproducto, Qt::Key_F6); }, [&](OpModifPaq* d) {
        EXPECT_EQ(d->txtNombre->text(), "ACOMPAÑANTE");
        retype(d->txtNombre, "papas");
        gridKey(d->sprProductos, Qt::Key_Insert);
        typeCell(d->sprProductos, 1, 2, QStringLiteral("12"));
        // While the dialog is open, another station changes the count and adds product 10; the
        // person changes neither.
        exec("UPDATE Secciones_Paquete SET Numero=4 WHERE Id_Seccion_Paquete=6");
        exec("INSERT INTO ProductosXSeccion (ID_Seccion_Paquete, ID_Producto) VALUES (6, 10)");
        click(d->CmdAceptar);
    });
    EXPECT_EQ(takeBoxes(), QStringList{});
    // The name comes from the typing and the count 4 from the other station.
    EXPECT_EQ(stored(), (QStringList{"5|BEBIDA|230|1", "6|PAPAS|230|4"}));
    // Product 10 from the other station, 11 as before, and 12 typed in the dialog.
    EXPECT_EQ(productosDe(6), (QStringList{"10", "11", "12"}));

    w->lstSecciones->setCurrentRow(1);
    withDialog<OpModifPaq>([&] { key(w->lblproducto, Qt::Key_F6); }, [&](OpModifPaq* d) {
        EXPECT_EQ(d->windowTitle(), "Alta Sección");   // the caption for an existing section too
        retype(d->txtNombre, "fritas");
        // Both the other station and the person now change the name, so the save is refused as a
        // conflict.
        exec("UPDATE Secciones_Paquete SET Nombre_Seccion='CAMOTES', Numero=5 WHERE Id_Seccion_Paquete=6");
        click(d->CmdAceptar);
        const auto shown = testsupport::boxes().shown();
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Otra estación modificó este registro mientras usted lo "
                                                          "editaba.\nAhora está así: Nombre: CAMOTES")});
        EXPECT_TRUE(shown.value(0).detail.endsWith(QStringLiteral("No se guardó nada; lo que escribió sigue en la ventana.")));
        EXPECT_TRUE(d->isVisible());
        // The typed name stays over the refreshed section, while the count shows the other
        // station's 5.
        EXPECT_EQ(d->txtNombre->text(), "FRITAS");
        EXPECT_EQ(d->txtOrdenados->text(), "5");
        // The second Aceptar stores the typed name over the stored row.
        click(d->CmdAceptar);
    });
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_EQ(stored(), (QStringList{"5|BEBIDA|230|1", "6|FRITAS|230|5"}));
}

}  // namespace
