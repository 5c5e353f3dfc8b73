// The filter dialog on a real database: the statement built per table form, field type and
// comparator, with values typed to break out of it; and the printing set-up of its grid.
#include "Windows.h"

#include "forms/framework/FrmCatFiltro.h"
#include "grid/Grid.h"
#include "grid/GridPreview.h"
#include "support/ProgramDb.h"
#include "support/Rows.h"
#include "support/Scripted.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One field offered by the filter dialog: the caption shown to the user, the column expression
// selected, and the column used in the WHERE condition.
struct Field {
    QString caption;
    QString expression;
    QString filterColumn;
};

class FilterTest : public testsupport::ProgramDbTest {
protected:
    // Seeds categories whose names test letter case, quotes, % and _ signs, and the text order of
    // numbers. Products link to categories 1 and 4, and two promotions in different months give
    // date rows.
    void SetUp() override {
        ProgramDbTest::SetUp();
        testsupport::Rows(db())
            .categoria(1, QStringLiteral("BEBIDAS"), QStringLiteral("V"))
            .categoria(2, QStringLiteral("BEBIDAS CALIENTES"), QStringLiteral("S"))
            .categoria(3, QStringLiteral("O'BRIEN"), QStringLiteral("R"))
            .categoria(4, QStringLiteral("POSTRES"), QStringLiteral("V"))
            .categoria(5, QStringLiteral("100% JUGO"), QStringLiteral("N"))
            .categoria(6, QStringLiteral("1000 PANES"), QStringLiteral("V"))
            .categoria(7, QStringLiteral("CAFE_X"), QStringLiteral("S"))
            .categoria(8, QStringLiteral("CAFEXY"), QStringLiteral("S"))
            .categoria(12, QStringLiteral("TES"), QStringLiteral("R"))
            .producto(10, QStringLiteral("COCA"), 1)
            .producto(11, QStringLiteral("FLAN"), 4)
            .producto(13, QStringLiteral("PAY"), 4);
        // Stock values 2.5, 7 and 12.25 let the test compare decimal numbers and match their text
        // with LIKE.
        exec(QStringLiteral("UPDATE Producto SET Existencia = CASE ID_Producto WHEN 10 THEN 2.5 WHEN 11 THEN 7 ELSE 12.25 END"));
        exec(QStringLiteral("INSERT INTO Promocion (ID_Promocion, Nombre_Promocion, CantMesa, Fecha_Inicio_Promocion) VALUES "
                            "(1, 'ENERO', 2, '2024-01-10 00:00'), (2, 'FEBRERO', 4, '2024-02-05 00:00')"));
    }
    void TearDown() override {
        dialog.reset();
        ProgramDbTest::TearDown();
    }

    // What a record window's BotonFiltro does, then the dialog shown.
    void load(const QString& from, const QList<Field>& fields) {
        // A new dialog replaces any earlier one, so tests can load a second table form.
        dialog = std::make_unique<forms::FrmCatFiltro>();
        dialog->LsTabla = from;
        for (const Field& f : fields) {
            dialog->LstCampos->addItem(f.caption);
            dialog->CmbCampos->addItem(f.caption);
            dialog->LstCamposBD->addItem(f.expression);
            // Asigna_Campos gets the filter column separately from the shown expression. For Tipo
            // the condition uses a CASE expression that differs from the selected one.
            dialog->Asigna_Campos(f.filterColumn);
        }
        dialog->show();
    }
    // Three category fields: an integer key, a text name, and a CASE expression whose filter
    // column maps only 'V'.
    void categorias() {
        load(QStringLiteral("Categoria WHERE"),
             {{QStringLiteral("Clave"), QStringLiteral("ID_Categoria"), QStringLiteral("ID_Categoria")},
              {QStringLiteral("Nombre"), QStringLiteral("Nombre_Categoria"), QStringLiteral("Nombre_Categoria")},
              {QStringLiteral("Tipo"),
               QStringLiteral("CASE Tipo_Categoria WHEN 'V' THEN 'Ventas' WHEN 'S' THEN 'Sugestivo' WHEN 'R' THEN "
                              "'Retail' WHEN 'N' THEN 'Sin Ventas' END AS Tipo"),
               QStringLiteral("CASE Tipo_Categoria WHEN 'V' THEN 'Ventas' END AS Tipo")}});
    }
    // Runs the dialog as a user would: fields chosen, the condition typed, "&Ejecutar".
    void run(const QString& field, const QString& comparator, const QString& value, const QString& value2 = QString()) {
        // Fields are selected only when none are, so later runs keep the selection and any result
        // columns set up before.
        if (dialog->LstCampos_sel->count() == 0) dialog->CmdSelecciionarTodos->click();
        dialog->CmbCampos->setCurrentIndex(dialog->CmbCampos->findText(field));
        dialog->CmbCondicion->setCurrentIndex(dialog->CmbCondicion->findText(comparator));
        dialog->TxtCondicion->clear();
        dialog->TxtCondicion2->clear();
        QTest::keyClicks(dialog->TxtCondicion, value);
        QTest::keyClicks(dialog->TxtCondicion2, value2);
        // Boxes are cleared just before execution, so only the messages from this run are checked.
        testsupport::boxes().clear();
        dialog->CmdEjecutar->click();
    }
    // Returns the first result column (the ids) of every grid row; rows are counted from 1.
    QStringList column1() const {
        QStringList ids;
        for (int r = 1; r <= dialog->sprResultados->maxRows(); ++r) ids << dialog->sprResultados->text(1, r);
        return ids;
    }

    std::unique_ptr<forms::FrmCatFiltro> dialog;
};

const QString kIntegerMessage = QStringLiteral("El valor de la condición debe ser un número entero");

TEST_F(FilterTest, OneTableFormByFieldTypeAndComparator) {
    struct Case {
        const char* name;
        QString field, comparator, value, value2;
        // With the Nombre field (text) the comparison ignores letter case and * turns into %. A
        // typed % or _ still matches only that character.
        QStringList rows;       // ids shown; ignored when a message is expected
        QString message;
    };
    const QList<Case> cases = {
        {"equal text, any letter case", "Nombre", "=", "bebidas", "", {"1"}, ""},
        {"like with the user's star", "Nombre", "Parecido", "BEB*", "", {"1", "2"}, ""},
        {"a typed % matches itself", "Nombre", "Parecido", "100%*", "", {"5"}, ""},
        {"a typed _ matches itself", "Nombre", "Parecido", "CAFE_*", "", {"7"}, ""},
        {"a quote in a text value", "Nombre", "=", "O'Brien", "", {"3"}, ""},
        {"quote injection finds nothing", "Nombre", "=", "x' OR '1'='1", "", {}, ""},
        {"injection through like", "Nombre", "Parecido", "%' OR 1=1 --", "", {}, ""},
        {"between texts", "Nombre", "Entre", "C", "P", {"3", "7", "8"}, ""},
        {"integer compared as a number", "Clave", ">", "7", "", {"8", "12"}, ""},
        {"integer with blanks", "Clave", "=", " 3 ", "", {"3"}, ""},
        {"integer injection is refused", "Clave", "=", "3 OR 1=1", "", {}, kIntegerMessage},
        {"integer between", "Clave", "Entre", "2", "4", {"2", "3", "4"}, ""},
        {"integer between, second value not a number", "Clave", "Entre", "2", "4;DROP TABLE Categoria", {}, kIntegerMessage},
        {"like on an integer compares its text", "Clave", "Parecido", "1*", "", {"1", "12"}, ""},
        {"a CASE expression filters on its column", "Tipo", "=", "v", "", {"1", "4", "6"}, ""},
    };
    // All cases run on one dialog, so each case also checks that a refused or empty result does
    // not affect the next one.
    categorias();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.field, c.comparator, c.value, c.value2);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(testsupport::boxes().texts().isEmpty()) << testsupport::boxes().texts().join('|').toStdString();
            // The built statement is printed on failure to show how the condition was formed.
            EXPECT_EQ(column1(), c.rows) << dialog->consulta().toStdString();
        } else {
            EXPECT_EQ(testsupport::boxes().texts(), QStringList{c.message});
        }
    }
    // Nine rows are still there after the injection attempts, so the typed DROP never ran.
    EXPECT_EQ(count(QStringLiteral("Categoria")), 9);
}

// Checks the exact SQL built for a plain selection and for a LIKE condition, the default
// comparator, and how captions and expressions stay paired while fields are moved.
TEST_F(FilterTest, StatementShapes) {
    categorias();
    dialog->LstCampos->setCurrentRow(0);
    // Taking row 0 twice selects Clave and then Nombre, since Nombre moves up to row 0 after Clave
    // leaves.
    dialog->CmdSeleccionaruno->click();
    dialog->LstCampos->setCurrentRow(0);
    dialog->CmdSeleccionaruno->click();
    dialog->CmdEjecutar->click();
    // With no condition, the "WHERE" at the end of LsTabla is dropped and a trailing space is
    // left.
    EXPECT_EQ(dialog->consulta(), QStringLiteral("SELECT ID_Categoria,Nombre_Categoria FROM Categoria "));
    EXPECT_EQ(dialog->sprResultados->maxRows(), 9);
    // Grid column headers use the captions, not the column expressions.
    EXPECT_EQ(dialog->sprResultados->colHeaderText(2), QStringLiteral("Nombre"));

    // A field chosen with no condition text: every row.
    run(QStringLiteral("Nombre"), QStringLiteral("="), QString());
    EXPECT_EQ(dialog->sprResultados->maxRows(), 9);
    run(QStringLiteral("Nombre"), QStringLiteral("Parecido"), QStringLiteral("BEB*"));
    EXPECT_EQ(dialog->consulta(),
              QStringLiteral("SELECT ID_Categoria,Nombre_Categoria FROM Categoria WHERE Nombre_Categoria LIKE 'BEB%'"));

    // No comparator chosen: "=".
    dialog->CmbCondicion->setCurrentIndex(-1);
    dialog->TxtCondicion->setText(QStringLiteral("5"));
    dialog->CmbCampos->setCurrentIndex(0);
    dialog->CmdEjecutar->click();
    EXPECT_EQ(dialog->CmbCondicion->currentText(), QStringLiteral("="));
    EXPECT_EQ(column1(), QStringList{"5"});

    // Moving fields back and forth keeps each caption with its own expression.
    dialog->LstCampos_sel->setCurrentRow(0);
    dialog->CmdDesSeleccionaruno->click();
    // A deselected field returns to the end of both the caption list and the expression list, so
    // their indices stay in step.
    EXPECT_EQ(dialog->LstCampos->item(dialog->LstCampos->count() - 1)->text(), QStringLiteral("Clave"));
    EXPECT_EQ(dialog->LstCamposBD->item(dialog->LstCamposBD->count() - 1)->text(), QStringLiteral("ID_Categoria"));
    dialog->CmdDesSeleccionarTodos->click();
    EXPECT_EQ(dialog->LstCampos_sel->count(), 0);
    dialog->CmdSelecciionarTodos->click();
    for (int i = 0; i < dialog->LstCampos_sel->count(); ++i) {
        const QString caption = dialog->LstCampos_sel->item(i)->text();
        const QString expression = dialog->LstCampos_selBD->item(i)->text();
        EXPECT_TRUE((caption == "Clave" && expression == "ID_Categoria") ||
                    (caption == "Nombre" && expression == "Nombre_Categoria") ||
                    (caption == "Tipo" && expression.startsWith("CASE")))
            << caption.toStdString() << " " << expression.toStdString();
    }
}

// A refused run shows a message and keeps the rows of the last successful run in the grid.
TEST_F(FilterTest, RefusalsKeepThePreviousResult) {
    categorias();
    dialog->CmdEjecutar->click();
    // Running with no selected fields is refused before any statement is built.
    EXPECT_EQ(testsupport::boxes().texts(), QStringList{QStringLiteral("No se seleccionaron campos")});

    run(QStringLiteral("Clave"), QStringLiteral("="), QStringLiteral("3"));
    ASSERT_EQ(column1(), QStringList{"3"});
    testsupport::boxes().clear();
    dialog->CmbCampos->setCurrentIndex(-1);
    dialog->TxtCondicion->setText(QStringLiteral("4"));
    dialog->CmdEjecutar->click();
    ASSERT_EQ(testsupport::boxes().texts(), QStringList{QStringLiteral("Seleccione el campo donde se aplicará el filtro")});
    EXPECT_EQ(testsupport::boxes().shown()[0].icon, platform::MsgIcon::Information);
    // The grid still shows id 3 from the earlier run.
    EXPECT_EQ(column1(), QStringList{"3"});

    run(QStringLiteral("Clave"), QStringLiteral("="), QStringLiteral("tres"));
    EXPECT_EQ(testsupport::boxes().texts(), QStringList{kIntegerMessage});
    EXPECT_EQ(column1(), QStringList{"3"});
}

// Covers a date column compared as typed text, a small-integer column that gets the integer check,
// and a two-table form whose join condition stays ahead of the user's condition.
TEST_F(FilterTest, DatesSmallIntegersAndJoins) {
    load(QStringLiteral("Promocion WHERE"),
         {{QStringLiteral("Clave"), QStringLiteral("ID_Promocion"), QStringLiteral("ID_Promocion")},
          {QStringLiteral("Mesas"), QStringLiteral("CantMesa"), QStringLiteral("CantMesa")},
          {QStringLiteral("Inicio"), QStringLiteral("Fecha_Inicio_Promocion"), QStringLiteral("Fecha_Inicio_Promocion")}});
    // The dd/mm/yyyy values are placed in quotes unchanged, as the end of the statement shows.
    run(QStringLiteral("Inicio"), QStringLiteral("Entre"), QStringLiteral("01/01/2024"), QStringLiteral("31/01/2024"));
    EXPECT_EQ(column1(), QStringList{"1"});
    EXPECT_TRUE(dialog->consulta().endsWith(
        QStringLiteral("Fecha_Inicio_Promocion BETWEEN '01/01/2024' AND '31/01/2024'")));
    // LIKE on a date matches its stored text, so "*-02-*" finds the February promotion.
    run(QStringLiteral("Inicio"), QStringLiteral("Parecido"), QStringLiteral("*-02-*"));
    EXPECT_EQ(column1(), QStringList{"2"});
    run(QStringLiteral("Mesas"), QStringLiteral("<="), QStringLiteral("2"));
    EXPECT_EQ(column1(), QStringList{"1"});
    // A quote after a number in a small-integer field gets the same integer message as a plain
    // integer field.
    run(QStringLiteral("Mesas"), QStringLiteral("="), QStringLiteral("2'"));
    EXPECT_EQ(testsupport::boxes().texts(), QStringList{kIntegerMessage});

    // LsTabla already holds the join, so the user's condition is joined with AND instead of
    // starting the WHERE clause.
    load(QStringLiteral("Producto,Categoria WHERE Producto.ID_Categoria=Categoria.ID_Categoria "),
         {{QStringLiteral("Clave"), QStringLiteral("ID_Producto"), QStringLiteral("ID_Producto")},
          {QStringLiteral("Producto"), QStringLiteral("Nombre_Completo"), QStringLiteral("Nombre_Completo")},
          {QStringLiteral("Categoría"), QStringLiteral("Nombre_Categoria"), QStringLiteral("Nombre_Categoria")},
          {QStringLiteral("Existencia"), QStringLiteral("Existencia"), QStringLiteral("Existencia")}});
    run(QStringLiteral("Clave"), QStringLiteral("="), QStringLiteral("11"));
    EXPECT_EQ(column1(), QStringList{"11"});
    EXPECT_TRUE(dialog->consulta().endsWith(QStringLiteral("Categoria.ID_Categoria   AND ID_Producto=11")))
        << dialog->consulta().toStdString();
    // Existencia is compared as a number: 7 and 12.25 are greater than 5, and 2.5 is not.
    run(QStringLiteral("Existencia"), QStringLiteral(">"), QStringLiteral("5"));
    EXPECT_EQ(column1(), (QStringList{"11", "13"}));
    run(QStringLiteral("Existencia"), QStringLiteral("Parecido"), QStringLiteral("12.25*"));
    EXPECT_EQ(column1(), QStringList{"13"});
    // The caption contains an accent and is looked up by its text. LIKE on the category name
    // ignores letter case and finds both products of POSTRES.
    run(QStringLiteral("Categoría"), QStringLiteral("Parecido"), QStringLiteral("post*"));
    EXPECT_EQ(column1(), (QStringList{"11", "13"}));
}

// Printing writes a PDF to a test folder set in the settings. The test checks the grid's print
// setup after two prints and after switching to preview, with a different orientation each time.
TEST_F(FilterTest, PrintingAndPreview) {
    const QString pdfs = logFolder() + QStringLiteral("/pdf");
    QDir().mkpath(pdfs);
    // The PDF folder is set through the settings, so the printed file lands under the test's log
    // folder.
    setSetting(QStringLiteral("Printing/PdfFolder"), pdfs);
    categorias();
    run(QStringLiteral("Nombre"), QStringLiteral("Parecido"), QStringLiteral("BEB*"));
    grid::Grid* grid = dialog->sprResultados;
    const QString header = grid->printHeader();

    dialog->cmbOrientacion->setCurrentIndex(dialog->cmbOrientacion->findText(QStringLiteral("Horizontal")));
    dialog->CmdImprimir->click();
    // Two prints in a row add the title to the header only once, as the expected header shows.
    dialog->CmdImprimir->click();
    EXPECT_EQ(grid->printHeader(), header + QStringLiteral("/c/fb1KAVRO VARAZOVA/fb0"));
    EXPECT_EQ(grid->printOrientation(), grid::GridOrientation::Landscape);
    EXPECT_EQ(grid->printAbortMessage(), QStringLiteral("Imprimiendo - Presionar Cancel para salir"));
    EXPECT_TRUE(grid->printFooter().startsWith(QStringLiteral("/r")));
    EXPECT_TRUE(grid->printFooter().endsWith(QStringLiteral(" página /p de /pc")));
    EXPECT_EQ(grid->printMarginLeft(), 100);
    EXPECT_EQ(grid->printMarginTop(), 100);
    // Printed in landscape: the PDF's pages are wider than high.
    QFile pdf(grid->lastPrintFile());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const auto box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                         .match(QString::fromLatin1(pdf.readAll()));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble());

    dialog->cmbOrientacion->setCurrentIndex(dialog->cmbOrientacion->findText(QStringLiteral("Vertical")));
    dialog->cmdPreview->click();
    // The preview button toggles the preview. It shows the same grid with its print setup renewed
    // for the new orientation.
    EXPECT_FALSE(dialog->Preview->isHidden());
    EXPECT_EQ(dialog->Preview->grid(), grid);
    EXPECT_EQ(grid->printOrientation(), grid::GridOrientation::Portrait);
    EXPECT_EQ(grid->printHeader(), header + QStringLiteral("/c/fb1KAVRO VARAZOVA/fb0"));
    dialog->cmdPreview->click();
    EXPECT_TRUE(dialog->Preview->isHidden());
    dialog->cmdPreview->click();
    // A new run closes a preview that is open.
    dialog->CmdEjecutar->click();
    EXPECT_TRUE(dialog->Preview->isHidden());
}

}  // namespace
