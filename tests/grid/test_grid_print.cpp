// Printing the grid: the header/footer mark-up, pages, PDF jobs, the Cancel of the printing
// dialog and the preview.
#include "grid/Grid.h"
#include "grid/GridPreview.h"
#include "grid/GridPrint.h"
#include "support/Pdf.h"
#include "support/Scripted.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace platform;
using namespace grid;
using testsupport::pdfPageCount;
using testsupport::pdfPageText;

namespace {

QString describe(const PrintMarkupPiece& p) {
    QString s;
    for (const PrintMarkupRun& r : p.runs)
        s += QStringLiteral("[%1%2%3]").arg(r.bold ? "b:" : "", r.pointSize != 10 ? QString::number(r.pointSize) + ":" : "", r.text);
    return s;
}

// "left | centre | right" per line, runs as [b:18:text] (b bold, 18 a size other than 10).
QStringList describe(const QVector<PrintMarkupLine>& lines) {
    QStringList out;
    for (const PrintMarkupLine& l : lines)
        out << describe(l.left) + " | " + describe(l.center) + " | " + describe(l.right);
    return out;
}

// Jobs go to PDF files in a folder of the test's own, through the settings file.
class GridPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous = qgetenv("KAVRO_SETTINGS");
        QSettings ini(dir.filePath("settings.ini"), QSettings::IniFormat);
        ini.setValue("Printing/PdfFolder", dir.filePath("pdf"));
        ini.sync();
        qputenv("KAVRO_SETTINGS", dir.filePath("settings.ini").toUtf8());
        grid.setMaxCols(3);
    }
    void TearDown() override {
        if (previous.isEmpty()) qunsetenv("KAVRO_SETTINGS");
        else qputenv("KAVRO_SETTINGS", previous);
    }
    void fill(int rows) {
        grid.setMaxRows(rows);
        for (int r = 1; r <= rows; ++r) grid.setText(1, r, QStringLiteral("fila %1").arg(r));
    }
    // A bordered sheet of twelve wide columns, as wide as a page, with headings in its first row.
    void wideSheet(int rows) {
        grid.setMaxCols(12);
        fill(rows);
        for (int c = 1; c <= 12; ++c) {
            grid.setColWidth(c, 14);
            grid.setText(c, 1, QStringLiteral("COLUMNA %1").arg(c));
        }
        grid.setPrintBorder(true);
    }
    QStringList pdfs() const { return QDir(dir.filePath("pdf")).entryList({"*.pdf"}, QDir::Files, QDir::Name); }
    QStringList cellTexts(int page) const {
        QStringList t = printPageTexts(grid, page);
        return t.filter(QRegularExpression("^fila "));
    }

    QTemporaryDir dir;
    QByteArray previous;
    Grid grid;
};

}  // namespace

TEST(GridMarkup, LaysOutPiecesLinesTypeAndPageNumbers) {
    struct Case {
        const char* markup;
        QStringList lines;
    };
    const Case cases[] = {
        {"/c/fb1KAVRO VARAZOVA/fb0", {" | [b:KAVRO VARAZOVA] | "}},
        // A base header without alignment code, then the product line on the same line.
        {"Ana Ruiz Periodo 01/02/2007 - 05/02/2007/c/fb1KAVRO VARAZOVA/fb0",
         {"[Ana Ruiz Periodo 01/02/2007 - 05/02/2007] | [b:KAVRO VARAZOVA] | "}},
        {"/c/fb1KAVRO VARAZOVA/fb0/n/n/c/fz\"18\"/fb1LISTA DE PRECIOS/fb0/n",
         {" | [b:KAVRO VARAZOVA] | ", " |  | ", " | [b:18:LISTA DE PRECIOS] | ", " |  | "}},
        {"/r12//septiembre//2007 14:05:33 página /p de /pc", {" |  | [12/septiembre/2007 14:05:33 página 2 de 5]"}},
        {"izq/cmedio/rder", {"[izq] | [medio] | [der]"}},
        // Bold and size carry over to the next line; alignment starts again at the left.
        {"/c/fb1/fz\"12\"uno/ndos/fb0 tres", {" | [b:12:uno] | ", "[b:12:dos][12: tres] |  | "}},
        {"a/xb/fz\"\"c//", {"[a/xb/fz\"\"c/] |  | "}},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(layoutPrintMarkup(c.markup, 2, 5, 10)), c.lines) << c.markup;
    EXPECT_TRUE(layoutPrintMarkup("", 1, 1, 10).isEmpty());
    EXPECT_EQ(layoutPrintMarkup("/c/fz\"18\"T/n", 1, 1, 10).last().pointSize, 18);   // an empty line keeps the type size
}

TEST_F(GridPrintTest, EachJobWritesOnePdfWithTheSheetsPages) {
    fill(160);
    grid.setPrintHeader("/c/fb1KAVRO VARAZOVA/fb0");
    grid.setPrintFooter("/rpágina /p de /pc");
    const int pages = grid.printPageCount();
    ASSERT_GT(pages, 1);
    int progress = 0;
    auto watch = QObject::connect(&grid, &Grid::printPageDone, &grid, [&](int page, int count) {
        EXPECT_EQ(page, ++progress);
        EXPECT_EQ(count, pages);
    });

    ASSERT_TRUE(grid.print());
    QObject::disconnect(watch);
    EXPECT_EQ(progress, pages);
    ASSERT_EQ(pdfs().size(), 1);
    EXPECT_EQ(grid.lastPrintFile(), QDir(dir.filePath("pdf")).filePath(pdfs().first()));
    EXPECT_EQ(pdfPageCount(grid.lastPrintFile()), pages);
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        const QString first = pdfPageText(grid.lastPrintFile(), 1);
        const QString last = pdfPageText(grid.lastPrintFile(), pages);
        EXPECT_TRUE(first.contains(QStringLiteral("KAVRO VARAZOVA"))) << first.toStdString();
        EXPECT_TRUE(first.contains(QStringLiteral("página 1 de %1").arg(pages))) << first.toStdString();
        EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("\\bfila 1\\b"))));
        EXPECT_TRUE(last.contains(QStringLiteral("página %1 de %1").arg(pages)));
        EXPECT_TRUE(last.contains(QStringLiteral("fila 160")));
    }

    grid.setMaxRows(3);
    ASSERT_TRUE(grid.print());
    ASSERT_EQ(pdfs().size(), 2);
    EXPECT_EQ(pdfPageCount(grid.lastPrintFile()), 1);
}

TEST_F(GridPrintTest, RowsRunOverPagesEachPrintedOnce) {
    fill(150);
    for (int r = 10; r <= 19; ++r) grid.setRowHidden(r, true);   // hidden rows do not print
    grid.setText(3, 150, "último");
    grid.setColHeaderText(1, "Nombre");
    grid.setPrintHeader("/c/fb1KAVRO VARAZOVA/fb0");
    grid.setPrintFooter("/rpágina /p de /pc");
    const int pages = grid.printPageCount();
    ASSERT_GT(pages, 1);

    QStringList printed;
    for (int p = 1; p <= pages; ++p) {
        const QStringList texts = printPageTexts(grid, p);
        EXPECT_EQ(texts.first(), "KAVRO VARAZOVA") << p;
        EXPECT_EQ(texts.last(), QStringLiteral("página %1 de %2").arg(p).arg(pages));
        EXPECT_TRUE(texts.contains("Nombre")) << "headings on every page";
        EXPECT_FALSE(cellTexts(p).isEmpty()) << p;
        printed += cellTexts(p);
    }
    QStringList expected;
    for (int r = 1; r <= 150; ++r)
        if (r < 10 || r > 19) expected << QStringLiteral("fila %1").arg(r);
    EXPECT_EQ(printed, expected);
    EXPECT_TRUE(printPageTexts(grid, pages).contains("último"));
    EXPECT_TRUE(printPageTexts(grid, pages + 1).isEmpty());

    grid.setColHeadersVisible(false);
    EXPECT_FALSE(printPageTexts(grid, 1).contains("Nombre"));
}

// A sheet wider than the page: scaled down to its width while that leaves it readable; beyond
// that, bands of columns across, then down, the first column at the left of each band.
TEST_F(GridPrintTest, AWideSheetIsScaledToFitThenCutIntoBandsAcrossThenDown) {
    const auto wide = [this](int cols, int rows) {
        fill(rows);
        grid.setMaxCols(cols);
        for (int c = 2; c <= cols; ++c) {
            grid.setColWidth(c, 30);
            grid.setText(c, 1, QStringLiteral("col %1").arg(c));
            grid.setText(c, rows, QStringLiteral("fin %1").arg(c));
        }
    };

    // A bit wider than the page: every column on the one page, scaled, no text clipped.
    wide(4, 5);
    EXPECT_EQ(grid.printPageCount(), 1);
    EXPECT_LT(printScale(grid), 1.0);
    EXPECT_GE(printScale(grid), 0.6);
    EXPECT_EQ(printPageTexts(grid, 1).filter("col ").size(), 3);
    for (const PrintedText& t : printPageCells(grid, 1)) EXPECT_LE(t.width, t.room + 0.5) << t.text.toStdString();
    grid.setMaxRows(0);
    EXPECT_EQ(grid.printPageCount(), 1) << "an empty sheet prints one page";

    // Far wider: bands. Pages 1..n hold the first rows in each band, left to right; the rows'
    // first column begins every band.
    grid.setMaxCols(3);
    wide(12, 150);
    const int pages = grid.printPageCount();
    int bands = 0;   // the first pages, those of the first rows
    for (int p = 1; p <= pages && printPageTexts(grid, p).contains("fila 1"); ++p) bands = p;
    ASSERT_GT(bands, 1);
    ASSERT_EQ(pages % bands, 0);
    ASSERT_GT(pages / bands, 1) << "the rows run over more than one page";
    QStringList seen;
    for (int p = 1; p <= bands; ++p) {
        EXPECT_EQ(cellTexts(p).size(), cellTexts(1).size()) << "the same rows on page " << p;
        seen += printPageTexts(grid, p).filter(QRegularExpression("^col "));
    }
    QStringList all;
    for (int c = 2; c <= 12; ++c) all << QStringLiteral("col %1").arg(c);
    EXPECT_EQ(seen, all);   // every column once, left to right, across the first pages
    EXPECT_TRUE(printPageTexts(grid, pages).contains("fila 150"));
    EXPECT_TRUE(printPageTexts(grid, pages).contains("fin 12"));
    EXPECT_FALSE(printPageTexts(grid, pages - bands + 1).contains("fin 12"));
}

TEST_F(GridPrintTest, AJobThatCannotBeDoneSaysWhy) {
    fill(3);
    QFile plain(dir.filePath("archivo"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString folder = dir.filePath("archivo/pdf");   // under a file: no folder can be made there
    QSettings(dir.filePath("settings.ini"), QSettings::IniFormat).setValue("Printing/PdfFolder", folder);
    testsupport::boxes().clear();
    EXPECT_FALSE(grid.print());
    ASSERT_EQ(testsupport::boxes().shown().size(), 1);
    EXPECT_EQ(testsupport::boxes().shown().first().text,
              QStringLiteral("No se pudo imprimir: no se pudo crear la carpeta \"%1\".").arg(folder));
    EXPECT_EQ(testsupport::boxes().shown().first().icon, MsgIcon::Critical);

    // No folder and no printer.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        QSettings(dir.filePath("settings.ini"), QSettings::IniFormat).setValue("Printing/PdfFolder", QString());
        testsupport::boxes().clear();
        EXPECT_FALSE(grid.print());
        EXPECT_EQ(testsupport::boxes().texts(),
                  QStringList{"No se pudo imprimir: no hay ninguna impresora instalada. Los reportes pueden imprimirse "
                              "en archivos PDF en una carpeta que el administrador indique en la configuración "
                              "(Printing/PdfFolder)."});
    }
}

TEST_F(GridPrintTest, OrientationAndMarginsShapeThePages) {
    fill(300);
    grid.setPrintMarginTop(100);
    grid.setPrintMarginBottom(100);
    grid.setPrintOrientation(GridOrientation::Portrait);
    const int portrait = grid.printPageCount();
    grid.setPrintOrientation(GridOrientation::Landscape);
    const int landscape = grid.printPageCount();
    EXPECT_GT(landscape, portrait);                       // a shorter page holds fewer rows
    grid.setPrintOrientation(GridOrientation::Portrait);
    grid.setPrintMarginTop(1440 * 4);                     // four inches off the top
    EXPECT_GT(grid.printPageCount(), portrait);
    grid.setPrintMarginTop(100);
    grid.setPrintHeader("/c/fz\"40\"T/nT/nT/nT/nT");      // a tall header leaves less room
    EXPECT_GT(grid.printPageCount(), portrait);
}

TEST_F(GridPrintTest, CancelInThePrintingDialogStopsTheJob) {
    fill(200);
    grid.setPrintAbortMessage("Imprimiendo - Presionar Cancel para salir");
    QString shown;
    int lastPage = 0;
    QObject::connect(&grid, &Grid::printPageDone, &grid, [&](int page, int) {
        lastPage = page;
        auto* dialog = grid.findChild<QDialog*>("dlgImprimiendo");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        shown = dialog->findChild<QLabel*>()->text();
        if (page == 1) dialog->findChild<QPushButton*>()->click();
    });
    EXPECT_FALSE(grid.print());
    EXPECT_EQ(shown, "Imprimiendo - Presionar Cancel para salir");
    EXPECT_EQ(lastPage, 1);
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_TRUE(grid.lastPrintFile().isEmpty());
}

TEST_F(GridPrintTest, PreviewShowsTheBoundGridsPages) {
    GridPreview preview;
    preview.resize(500, 600);
    preview.show();
    EXPECT_FALSE(preview.isBound());
    EXPECT_EQ(preview.pageCount(), 0);

    fill(120);
    grid.setPrintOrientation(GridOrientation::Landscape);
    preview.bind(&grid);
    EXPECT_EQ(preview.pageCount(), grid.printPageCount());
    EXPECT_GT(preview.pageCount(), 1);

    grid.setMaxRows(2);                // a new search, then the preview shown again
    preview.hide();
    preview.show();
    EXPECT_EQ(preview.pageCount(), 1);
}

TEST_F(GridPrintTest, ThePreviewBarPagesAndZooms) {
    GridPreview preview;
    preview.resize(600, 700);
    preview.show();
    fill(400);
    preview.bind(&grid);
    const int pages = preview.pageCount();
    ASSERT_GT(pages, 3);
    const auto button = [&](const char* name) {
        auto* b = preview.findChild<QToolButton*>(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    };
    const auto label = [&] { return preview.findChild<QLabel*>("lblPagina")->text(); };
    const auto click = [&](const char* name) {
        button(name)->click();
        QApplication::processEvents();
    };
    EXPECT_EQ(label(), QStringLiteral("Página 1 de %1").arg(pages));
    EXPECT_FALSE(button("cmdPrimera")->isEnabled());
    EXPECT_FALSE(button("cmdAnterior")->isEnabled());
    click("cmdSiguiente");
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(label(), QStringLiteral("Página 2 de %1").arg(pages));
    click("cmdUltima");
    EXPECT_EQ(preview.currentPage(), pages);
    EXPECT_FALSE(button("cmdSiguiente")->isEnabled());
    EXPECT_FALSE(button("cmdUltima")->isEnabled());
    click("cmdAnterior");
    EXPECT_EQ(preview.currentPage(), pages - 1);
    click("cmdPrimera");
    EXPECT_EQ(label(), QStringLiteral("Página 1 de %1").arg(pages));

    QPrintPreviewWidget* view = preview.previewWidget();
    EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::FitToWidth);
    EXPECT_TRUE(button("cmdAjustarAncho")->isChecked());
    click("cmdPaginaCompleta");
    EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::FitInView);
    click("cmdTamanoReal");
    EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::CustomZoom);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    click("cmdAjustarAncho");
    EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::FitToWidth);
}

TEST_F(GridPrintTest, PagesToAFileKeepTheirInkOffTheEdges) {
    // A printer adds its own unprintable border; a PDF file does not: its pages keep 6 mm clear
    // of every edge beyond the report's own margins. A bordered sheet scaled to the page's width,
    // a header at the top and the page footer at the right, drawn and measured.
    if (!testsupport::canDrawPdfPages()) GTEST_SKIP() << "pdftoppm is missing";
    struct Case {
        const char* name;
        int left, top, right, bottom;   // the report's margins, in twips
    };
    const Case cases[] = {{"no margins of its own", 0, 0, 0, 0}, {"margins of its own", 350, 100, 720, 100}};
    wideSheet(200);
    grid.setPrintHeader("/lKAVRO VARAZOVA/c/fb1VENTAS/fb0/rTOTAL");
    grid.setPrintFooter("/rpágina /p de /pc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.setPrintMarginLeft(c.left);
        grid.setPrintMarginTop(c.top);
        grid.setPrintMarginRight(c.right);
        grid.setPrintMarginBottom(c.bottom);
        ASSERT_TRUE(grid.print());
        constexpr double mmPerTwip = 25.4 / 1440, kPixel = 25.4 / 150;   // a pixel of smoothing
        for (int page : {1, pdfPageCount(grid.lastPrintFile())}) {
            const QImage image = testsupport::pdfPageImage(grid.lastPrintFile(), page, 150);
            ASSERT_FALSE(image.isNull());
            const QMarginsF ink = testsupport::inkMarginsMm(image, 150);
            EXPECT_GE(ink.left(), 6 + c.left * mmPerTwip - kPixel) << "page " << page;
            EXPECT_GE(ink.top(), 6 + c.top * mmPerTwip - kPixel) << "page " << page;
            EXPECT_GE(ink.right(), 6 + c.right * mmPerTwip - kPixel) << "page " << page;
            EXPECT_GE(ink.bottom(), 6 + c.bottom * mmPerTwip - kPixel) << "page " << page;
            // The sheet still fills the page's width between the margins.
            EXPECT_LT(ink.left() + ink.right(), 12 + (c.left + c.right) * mmPerTwip + 3) << "page " << page;
        }
    }
}

TEST_F(GridPrintTest, ATitleRunningOnPastTheLastColumnWithDataPrintsWhole) {
    // A report's title in a narrow column, before any search fills the columns to its right: the
    // page takes in the empty columns the title runs on into, so that it is not cut.
    grid.setMaxCols(8);
    grid.setMaxRows(3);
    for (int c = 1; c <= 8; ++c) grid.setColWidth(c, 6);
    grid.setText(2, 1, QStringLiteral("INFORME DE VENTAS DEL PERIODO"));
    grid.setText(1, 3, QStringLiteral("1"));
    bool found = false;
    for (const PrintedText& t : printPageCells(grid, 1))
        if (t.text.startsWith(QStringLiteral("INFORME"))) {
            found = true;
            EXPECT_LE(t.width, t.room + 0.5) << "the title is cut";
        }
    EXPECT_TRUE(found);
}

TEST_F(GridPrintTest, ThePreviewShowsTheMarginsThePagePrintsWith) {
    // A bordered sheet as wide as the page and a footer at its right, the report's own right
    // margin 0 (as the sales sheet's preview sets it). The preview's page keeps the room at its
    // edges that the printed file keeps, also when no folder for files is set and there is no
    // printer to ask. Measured on the PDF's page and on the preview's page as shown.
    if (!testsupport::canDrawPdfPages()) GTEST_SKIP() << "pdftoppm is missing";
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a printer is installed";
    wideSheet(40);
    grid.setPrintFooter("/rpágina /p de /pc");
    grid.setPrintMarginLeft(350);
    grid.setPrintMarginRight(0);
    ASSERT_TRUE(grid.print());
    const QImage printed = testsupport::pdfPageImage(grid.lastPrintFile(), 1, 150);
    ASSERT_FALSE(printed.isNull());
    const QMarginsF ink = testsupport::inkMarginsMm(printed, 150);
    const double paperMm = printed.width() / 150.0 * 25.4;

    {
        QSettings ini(dir.filePath("settings.ini"), QSettings::IniFormat);
        ini.remove("Printing/PdfFolder");
    }
    GridPreview preview;
    preview.resize(700, 900);
    preview.bind(&grid);
    preview.show();
    QApplication::processEvents();
    preview.previewWidget()->setZoomMode(QPrintPreviewWidget::FitInView);
    QApplication::processEvents();
    const QImage shown = preview.previewWidget()->grab().toImage();
    // The paper: the box of the white pixels; its ink: what is not white inside it.
    const auto white = [&](int x, int y) { return shown.pixelColor(x, y) == QColor(Qt::white); };
    QRect paper, inked;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (white(x, y)) paper |= QRect(x, y, 1, 1);
    ASSERT_GT(paper.width(), 100);
    for (int y = paper.top() + 1; y < paper.bottom(); ++y)
        for (int x = paper.left() + 1; x < paper.right(); ++x)
            if (qGray(shown.pixel(x, y)) < 200) inked |= QRect(x, y, 1, 1);
    ASSERT_TRUE(inked.isValid());
    const double mmPerPixel = paperMm / paper.width();
    EXPECT_NEAR((paper.right() - inked.right()) * mmPerPixel, ink.right(), 2.0);
    EXPECT_NEAR((inked.left() - paper.left()) * mmPerPixel, ink.left(), 2.0);
    EXPECT_GE((paper.right() - inked.right()) * mmPerPixel, 5.0);
}

TEST_F(GridPrintTest, ThePreviewBarHidesWhatLiesBehindIt) {
    // A report window leaves its grid visible behind the preview: the bar has its own
    // background, and the sheet's rows do not show through its page number and buttons.
    QWidget sheet;
    sheet.resize(700, 500);
    fill(60);
    for (int r = 1; r <= 60; ++r) grid.setText(2, r, QStringLiteral("PLATOS FUERTES %1 XXXXXXXXXX").arg(r));
    grid.setParent(&sheet);
    struct GiveBack {   // the fixture's grid is not the sheet's to delete
        Grid& g;
        ~GiveBack() { g.setParent(nullptr); }
    } giveBack{grid};
    grid.setGeometry(sheet.rect());
    GridPreview preview(&sheet);
    preview.setGeometry(sheet.rect());
    sheet.show();
    preview.bind(&grid);
    QApplication::processEvents();
    ASSERT_NE(preview.findChild<QWidget*>("barVista"), nullptr);
    const QImage withGrid = sheet.grab().toImage();
    grid.hide();
    const QImage alone = sheet.grab().toImage();
    EXPECT_TRUE(withGrid == alone) << "the grid shows through the preview";
}
