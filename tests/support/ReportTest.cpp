/*
 * Helpers for tests of report windows, built on the fixture's settle(), takeBoxes(), main window,
 * settings, log folder and server controls. Dates are entered by key presses as a person would,
 * and the grid is read back as rows of text. A print is caught as the new PDF in a folder beside
 * the log folder. The preview can be printed into a file there too, so both papers are compared
 * page by page through poppler. The expect… methods play whole scenarios against a ReportCase or a
 * report's controls: Esc while typing, a typed date the print must use, a search lost with the
 * server, opening, deactivation, Esc and the printed page.
 */
#include "support/ReportTest.h"

#include "data/ClsAdo.h"
#include "forms/framework/Controls.h"
#include "forms/framework/DateBox.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportWindow.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/Grid.h"
#include "grid/GridPreview.h"
#include "grid/GridPrint.h"
#include "shell/WindowRegistry.h"
#include "support/Pdf.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace wintest {

// Each row from `from` to maxRows() becomes its cells from column 1, joined by '|' with trailing
// empty cells dropped: cells "A", "", "5", "" give "A||5". An empty row stays in the list as "".
QStringList ReportTest::sheet(grid::Grid* grid, int from) {
    QStringList out;
    for (int r = from; r <= grid->maxRows(); ++r) {
        QStringList cells;
        for (int c = 1; c <= grid->maxCols(); ++c) cells << grid->text(c, r);
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        out << cells.join(u'|');
    }
    return out;
}

void ReportTest::typeDate(QDateEdit* picker, const QDate& date) {
    // Section by section with the arrow keys (year, month, day), whatever the display format.
    picker->setFocus();
    using S = QDateTimeEdit::Section;
    for (S section : {S::YearSection, S::MonthSection, S::DaySection}) {
        picker->setSelectedSection(section);
        const QDate now = picker->date();
        // Steps are counted from the picker's date after the earlier sections moved. Going from
        // 2023-11-05 to 2024-01-20 takes one Up in years (2024-11-05), ten Down in months
        // (2024-01-05) and fifteen Up in days.
        const int steps = section == S::YearSection    ? date.year() - now.year()
                          : section == S::MonthSection ? date.month() - now.month()
                                                       : date.day() - now.day();
        for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(picker, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
    // Tab leaves the field so the picker takes the date. A mismatch is reported with the picker's
    // object name.
    QTest::keyClick(picker, Qt::Key_Tab);
    settle();
    EXPECT_EQ(picker->date(), date) << picker->objectName().toStdString();
}

void ReportTest::typeInto(QDateEdit* picker, const QString& keys) {
    auto* text = picker->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    // The click in the middle of the text field gives it focus as a person's click would; the keys
    // then go to the picker.
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() / 2, text->height() / 2));
    QTest::keyClicks(picker, keys);
}

QString ReportTest::dateKeys(const QDateEdit* picker, const QDate& date) {
    const QString f = picker->displayFormat();
    // Each part is keyed by where its letter first appears in the display format, and sorting puts
    // the parts in that order. For "dd/MM/yyyy" the positions are 0, 3 and 6, so 15 March 2024
    // gives "150324". The year is typed as two digits whatever the format shows.
    QList<std::pair<qsizetype, QString>> parts = {{f.indexOf(u'd'), date.toString(QStringLiteral("dd"))},
                                                  {f.indexOf(u'M'), date.toString(QStringLiteral("MM"))},
                                                  {f.indexOf(u'y'), date.toString(QStringLiteral("yy"))}};
    std::sort(parts.begin(), parts.end());
    QString keys;
    for (const auto& p : parts) keys += p.second;
    return keys;
}

void ReportTest::click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

// Counts the ordinary tables in this session's temporary schema, read over the program's
// connection; -1 if the query gives no row.
int ReportTest::tempTables() {
    QSqlQuery q = data::Acceso_Datos().Conexion().select(
        QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema() AND relkind = 'r'"));
    return q.next() ? q.value(0).toInt() : -1;
}

void ReportTest::expectWholeTexts(grid::Grid* grid) {
    expectColumnsFitTexts(grid);
    // Every cell printed on every page must fit the room it was given, with half a unit of slack.
    for (int page = 1; page <= grid->printPageCount(); ++page)
        for (const grid::PrintedText& t : grid::printPageCells(*grid, page))
            EXPECT_LE(t.width, t.room + 0.5) << "page " << page << ": " << t.text.toStdString();
}

QStringList ReportTest::printedFiles(QWidget* window) {
    // The PDF folder is a sibling of the log folder inside the test's temporary directory. It is
    // written into the settings before each print.
    const QDir folder(logFolder() + QStringLiteral("/../pdf"));
    setSetting(QStringLiteral("Printing/PdfFolder"), folder.path());
    const QStringList before = folder.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    forms::callMember(window, "BotonImprimir");
    QStringList written = folder.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // New files are found by name: the names present before the print are taken out, and the rest
    // are turned into full paths.
    for (const QString& f : before) written.removeAll(f);
    for (QString& f : written) f = folder.filePath(f);
    return written;
}

QString ReportTest::printedFile(QWidget* window) {
    const QStringList written = printedFiles(window);
    // Exactly one new file is expected. Any other count is a test failure and gives an empty name.
    if (written.size() != 1) {
        ADD_FAILURE() << "the print wrote " << written.size() << " PDF files, not one";
        return QString();
    }
    return written.first();
}

QString ReportTest::printedText(QWidget* window) {
    const QString file = printedFile(window);
    // Only page 1 is read. The text is empty when the print did not write exactly one file.
    return file.isEmpty() ? QString() : testsupport::pdfPageText(file, 1);
}

namespace {

// The preview's own pages in a PDF: what its paint request draws on the preview's printer.
QString previewedFile(forms::ReportWindow* window, const QString& file) {
    QPrintPreviewWidget* view = window->preview()->previewWidget();
    QPrinter* printer = nullptr;
    // The printer the preview paints on is caught from its paintRequested signal during one
    // update. The connection is dropped at once, so the lambda's reference to the local variable
    // never outlives this function.
    const auto seen = QObject::connect(view, &QPrintPreviewWidget::paintRequested, view, [&](QPrinter* p) { printer = p; });
    view->updatePreview();
    QObject::disconnect(seen);
    if (!printer) {
        ADD_FAILURE() << "the preview draws no pages";
        return QString();
    }
    // Printing the preview sends its pages through that same printer into the file. The name is
    // cleared afterwards, so the printer is left with no output file.
    printer->setOutputFileName(file);
    view->print();
    printer->setOutputFileName(QString());
    return file;
}

// Every page's text; the time of day in the footers (the time of each command) left out.
QStringList pageTexts(const QString& file) {
    QStringList pages;
    // The pattern is static so it is built once. Each clock time on a page becomes hh:mm:ss, so
    // two runs give the same text. A file whose page count cannot be read gives no pages.
    static const QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
    for (int page = 1; page <= testsupport::pdfPageCount(file); ++page)
        pages << testsupport::pdfPageText(file, page).replace(time, QStringLiteral("hh:mm:ss"));
    return pages;
}

}  // namespace

QString ReportTest::paperText(const QString& file) { return pageTexts(file).join(u'\n'); }

QString ReportTest::previewedText(forms::ReportWindow* window) {
    // BotonPreview is called as a switch here. A preview already open is closed first so the next
    // call opens it afresh, and the call after the capture closes it again.
    if (window->previewShown()) forms::callMember(window, "BotonPreview");
    forms::callMember(window, "BotonPreview");
    settle();
    if (!window->previewShown()) return QString();
    // cleanPath resolves the "..", so the file lands beside the log folder.
    const QString file = previewedFile(window, QDir::cleanPath(logFolder() + QStringLiteral("/../shown-preview.pdf")));
    forms::callMember(window, "BotonPreview");
    settle();
    return file.isEmpty() ? QString() : paperText(file);
}

void ReportTest::search(const Report& report, const QDate& from, const QDate& to) {
    typeDate(report.from, from);
    typeDate(report.to, to);
    click(report.search);
}

void ReportTest::searchPeriod(forms::ReportWindow* window, const QDate& from, const QDate& to) {
    const QList<QDateEdit*> dates = window->filterFrame()->findChildren<QDateEdit*>();
    // The first date picker in the filter frame is taken as the start and the second as the end; a
    // frame with fewer pickers skips what is missing.
    if (!dates.isEmpty()) typeDate(dates[0], from);
    if (dates.size() > 1) typeDate(dates[1], to);
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : window->filterFrame()->findChildren<QAbstractButton*>())
        if (b->objectName() == QLatin1String("cmdBuscar") || b->objectName() == QLatin1String("cmbBuscar")) button = b;
    ASSERT_NE(button, nullptr) << "no search button";
    click(button);
}

void ReportTest::expectEscDropsTypedDate(const Report& report) {
    QPointer<forms::ReportWindow> window = report.window;
    const QDate before = report.from->date();
    // The keys go into the start date without leaving it, so the picker is still in the middle of
    // typing.
    typeInto(report.from, QStringLiteral("0412"));
    ASSERT_TRUE(static_cast<forms::DateBox*>(report.from)->typing());
    QTest::keyClick(report.from, Qt::Key_Escape);
    settle();
    ASSERT_FALSE(window.isNull()) << "Esc in the date being typed closed the window";
    // The first Esc only drops what was typed: the date and the shown text return to what they
    // were, with no box.
    EXPECT_EQ(report.from->date(), before);
    EXPECT_EQ(report.from->findChild<QLineEdit*>()->text(), QLocale().toString(before, report.from->displayFormat()));
    EXPECT_TRUE(takeBoxes().isEmpty());
    // The second Esc, with nothing typed, must close the window; the QPointer turns null when the
    // window is deleted.
    QTest::keyClick(report.from, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(window.isNull()) << "Esc with nothing typed left the window open";
    EXPECT_TRUE(takeBoxes().isEmpty());
}

void ReportTest::expectPaperFollowsTypedDate(const Report& report, const QDate& from, const QDate& typed,
                                             const QString& figure) {
    forms::ReportWindow* w = report.window;
    // The period text that both the sheet and the paper must show, from the search start to the
    // typed end.
    const QString period = forms::textoPeriodo(from, typed);
    for (const char* command : {"BotonImprimir", "BotonPreview"}) {
        SCOPED_TRACE(command);
        // Each round first searches a single day, where the figure must not appear, so finding it
        // later shows the typed end date was used.
        search(report, from, from);
        ASSERT_FALSE(sheet(w->grid()).join(u'\n').contains(figure));
        // The end date is typed but not left, so the command itself must take the typed date
        // before it searches.
        typeInto(report.to, dateKeys(report.to, typed));
        ASSERT_TRUE(static_cast<forms::DateBox*>(report.to)->typing());
        QString file;
        // The print goes through the print command. The preview is opened, printed into its own
        // file and then closed again.
        if (QByteArray(command) == "BotonImprimir") {
            file = printedFile(w);
        } else {
            forms::callMember(w, command);
            settle();
            ASSERT_TRUE(w->previewShown());
            file = previewedFile(w, QDir::cleanPath(logFolder() + QStringLiteral("/../typed-preview.pdf")));
            forms::callMember(w, command);
        }
        EXPECT_EQ(report.to->date(), typed);
        EXPECT_TRUE(takeBoxes().isEmpty());
        const QString shown = sheet(w->grid()).join(u'\n');
        EXPECT_TRUE(shown.contains(period)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(figure)) << shown.toStdString();
        // Paper is checked only when pdftotext is there and a file was written.
        if (!testsupport::canReadPdfText() || file.isEmpty()) continue;
        const QString paper = pageTexts(file).join(u'\n');
        EXPECT_TRUE(paper.contains(period)) << paper.toStdString();
        EXPECT_TRUE(paper.contains(figure)) << paper.toStdString();
    }
}

void ReportTest::expectPreviewIsPrintout(forms::ReportWindow* window) {
    // The preview first: a print before it would leave its settings on the grid. Both for the
    // PDF folder the print writes into.
    setSetting(QStringLiteral("Printing/PdfFolder"), logFolder() + QStringLiteral("/../pdf"));
    ASSERT_FALSE(window->previewShown());
    forms::callMember(window, "BotonPreview");
    settle();
    ASSERT_TRUE(window->previewShown());
    // The page count the preview shows, compared below with the counts of both PDFs.
    const int shownPages = window->preview()->pageCount();
    const QString previewed = previewedFile(window, QDir::cleanPath(logFolder() + QStringLiteral("/../preview.pdf")));
    // Closes the preview before the print.
    forms::callMember(window, "BotonPreview");
    const QString printed = printedFile(window);
    ASSERT_FALSE(printed.isEmpty());
    ASSERT_FALSE(previewed.isEmpty());
    EXPECT_EQ(shownPages, testsupport::pdfPageCount(printed));
    EXPECT_EQ(testsupport::pdfPageCount(previewed), testsupport::pdfPageCount(printed));
    if (!testsupport::canReadPdfText()) return;
    const QStringList onPaper = pageTexts(printed), inPreview = pageTexts(previewed);
    EXPECT_FALSE(onPaper.isEmpty());
    // Pages are compared up to the shorter list; a difference in count is already reported above.
    for (int page = 0; page < std::min(onPaper.size(), inPreview.size()); ++page)
        EXPECT_EQ(inPreview[page], onPaper[page]) << "page " << page + 1;
}

void ReportTest::expectLostSearchSaysSo(const Report& report, const QDate& from, const QDate& to,
                                        const QString& figure) {
    forms::ReportWindow* w = report.window;
    auto* notice = w->findChild<QLabel*>(QStringLiteral("lblSinCifras"));
    ASSERT_NE(notice, nullptr);
    const auto sheetText = [&] { return sheet(w->grid()).join(u'\n'); };
    const qsizetype ends = exitCodes().size();   // the program's ends asked for before
    // The server goes during the search; the person answers Reintentar once it is back: the
    // search runs again and the sheet has its figures.
    typeDate(report.from, from);
    typeDate(report.to, to);
    serverGone(true);
    // The answer carries an action: the server comes back as the Reintentar box is answered, so
    // the repeated search connects.
    testsupport::boxes().queue(platform::MsgAnswer::Retry, [this] { serverBack(); });
    click(report.search);
    EXPECT_EQ(takeBoxes().size(), 1);
    // No end was asked for, since the retry succeeded.
    EXPECT_EQ(exitCodes().size(), ends);
    EXPECT_FALSE(w->figuresMissing());
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(sheetText().contains(figure)) << sheetText().toStdString();

    // The server goes again and stays away: Reintentar cannot connect, and the person gives up
    // (Cancelar ends the program). The sheet says that its figures could not be read.
    serverGone(true);
    testsupport::boxes().queue(platform::MsgAnswer::Retry);
    // Two boxes are answered this time. The retry fails while the server stays away, then Cancelar
    // asks the program to end, which the fixture only records.
    testsupport::boxes().queue(platform::MsgAnswer::Cancel);
    click(report.search);
    EXPECT_EQ(takeBoxes().size(), 2);
    EXPECT_EQ(exitCodes().size(), ends + 1);
    EXPECT_TRUE(w->figuresMissing());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(sheetText().contains(figure)) << sheetText().toStdString();

    // The print command searches again first; while the server is away, it prints nothing.
    testsupport::boxes().queue(platform::MsgAnswer::Cancel);
    // Only the Cancelar box appears, and no PDF is written.
    EXPECT_TRUE(printedFiles(w).isEmpty());
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_TRUE(notice->isVisible());

    // Once the server is back, the print command's search connects again (Reintentar), searches
    // once more and prints the figures; the sheet no longer says they are missing.
    serverBack();
    testsupport::boxes().queue(platform::MsgAnswer::Retry);
    // A single box, answered Reintentar, comes before the one PDF.
    const QString file = printedFile(w);
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_FALSE(w->figuresMissing());
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(sheetText().contains(figure)) << sheetText().toStdString();
    if (!testsupport::canReadPdfText() || file.isEmpty()) return;
    const QString paper = pageTexts(file).join(u'\n');
    EXPECT_TRUE(paper.contains(figure)) << paper.toStdString();
}

void ReportTest::TearDown() {
    WindowTest::TearDown();
    // The window registry is cleared after the base fixture's teardown.
    shell::clearRegistry();
}

forms::ReportWindow* ReportTest::openReport(const ReportCase& report) {
    // The window is opened by its name through the shell's registry. Anything that is not a report
    // window is a test failure and gives null.
    auto* window = qobject_cast<forms::ReportWindow*>(shell::openWindow(QString::fromLatin1(report.window)));
    if (!window) {
        ADD_FAILURE() << report.window << " opens no report window";
        return nullptr;
    }
    // Activated in the main window and settled, so the checks that follow see it as the active
    // child.
    main->activate(window);
    settle();
    return window;
}

QString ReportTest::reportButtons() const {
    QStringList shown;
    // Lists which of these three tool buttons are visible, in this order, as one string: all three
    // visible give "10 21 20".
    for (int button : {10, 21, 20})
        if (main->toolButtonVisible(button)) shown << QString::number(button);
    return shown.join(u' ');
}

QWidget* ReportTest::activateOtherChild() {
    // A plain child that is deleted when closed, made active to take the activation away from the
    // report.
    auto* other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    main->showChild(other);
    main->activate(other);
    settle();
    return other;
}

void ReportTest::expectOpened(const ReportCase& report, forms::ReportWindow* window) {
    EXPECT_EQ(reportButtons(), "10 21 20");
    EXPECT_EQ(main->closeItemVisible(), report.closeItem);
    EXPECT_EQ(main->printItemsVisible(), report.printItems);
    // The maximised state is checked only when the case gives one, and the window's parent must
    // then be its MDI subwindow.
    if (report.maximised) {
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->isMaximized(), *report.maximised);
    }
}

QWidget* ReportTest::expectDeactivation(const ReportCase& report) {
    QWidget* other = activateOtherChild();
    // With the report no longer active, the case says which tool buttons stay; the close and print
    // items must go.
    EXPECT_EQ(reportButtons(), report.deactivationLeaves);
    EXPECT_FALSE(main->closeItemVisible());
    EXPECT_FALSE(main->printItemsVisible());
    return other;
}

void ReportTest::expectPreviewShown(const ReportCase& report, forms::ReportWindow* window) {
    EXPECT_FALSE(window->previewShown());
    forms::callMember(window, "BotonPreview");
    EXPECT_TRUE(window->previewShown());
    // The preview must show the window's own grid. Whether the sheet is hidden is checked only
    // when the case says.
    EXPECT_EQ(window->preview()->grid(), window->grid());
    if (report.previewHidesSheet) {
        EXPECT_EQ(window->grid()->isHidden(), *report.previewHidesSheet);
    }
}

void ReportTest::expectEsc(const ReportCase& report, forms::ReportWindow* opened) {
    QPointer<forms::ReportWindow> window = opened;
    // Esc goes to a date picker when the window has one, otherwise to the grid. A window still
    // open afterwards is unloaded so it does not outlive the test.
    QWidget* focus = window->findChild<QDateEdit*>();
    if (!focus) focus = window->grid();
    key(focus, Qt::Key_Escape);
    EXPECT_EQ(window.isNull(), report.escCloses);
    if (window) forms::unloadWindow(window);
    settle();
}

QString ReportTest::expectPrintedPage(const ReportCase& report, forms::ReportWindow* window) {
    const QString text = printedText(window);
    expectWholeTexts(window->grid());
    const QString file = window->grid()->lastPrintFile();
    // The print file's name must start with the window's name and an underscore.
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QString::fromLatin1(report.window) + u'_')) << file.toStdString();
    if (!testsupport::canReadPdfText()) return QString();
    // The page must carry this fixed text plus every text the case lists. Failures print the whole
    // page for comparison.
    for (const QString& t : QStringList{QStringLiteral("KAVRO VARAZOVA")} + report.printed)
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    const QStringList pageLines = text.split(u'\n');
    // Each group of texts must appear together on a single line of the page, not merely somewhere
    // on it.
    for (const QStringList& together : report.lines) {
        const auto line = std::find_if(pageLines.begin(), pageLines.end(), [&](const QString& l) {
            return std::all_of(together.begin(), together.end(), [&](const QString& t) { return l.contains(t); });
        });
        EXPECT_NE(line, pageLines.end()) << together.join(u' ').toStdString() << "\n" << text.toStdString();
    }
    // Whether a "página 1 de N" footer appears must match the case. The page text is returned for
    // further checks, or an empty string without pdftotext.
    static const QRegularExpression footer(QStringLiteral("página 1 de \\d"));
    EXPECT_EQ(text.contains(footer), report.footer) << text.toStdString();
    return text;
}

}  // namespace wintest
