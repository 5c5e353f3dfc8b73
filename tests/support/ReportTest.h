#pragma once
// Window tests of report windows: the sheet a search built, typing a date into a picker as a
// person does, clicking, the temporary tables left on the program's connection, the text of a
// printed page, and the checks every report window passes as a person drives it (Esc in a date
// being typed, print and preview after a date typed, the preview against the printout, a search
// that loses its connection).
#include "support/WindowTest.h"

#include <QDate>
#include <optional>

class QAbstractButton;
class QDateEdit;

namespace forms { class ReportWindow; }

namespace wintest {

// One report window in a table of cases: what it does as a report window. A check that a table
// does not make is left unset (every member has a default, so that a row names only what it sets).
struct ReportCase {
    // Its name in the window registry (its class): its menu item opens it by this name, and its
    // PDF files are named after it.
    const char* window = "";
    // It opens maximised.
    std::optional<bool> maximised = {};
    // The toolbar's report buttons (of "10 21 20") still shown after another child's activation.
    QString deactivationLeaves = {};
    // File > "&Cerrar" is shown with the buttons.
    bool closeItem = false;
    // File > "&Imprimir" and "&Vista Previa" are shown with the buttons.
    bool printItems = false;
    // Esc, the focus in its first date box (in its sheet when it has none), closes it.
    bool escCloses = true;
    // The preview hides the sheet (else it lies over it).
    std::optional<bool> previewHidesSheet = {};
    // An activation after another child's brings back the sheet (else the preview stays).
    std::optional<bool> sheetOnActivation = {};
    // Texts of its printed first page of the fixture's period (none: the table does not print it).
    QStringList printed = {};
    // Texts that stand together on one line of that page.
    QList<QStringList> lines = {};
    // That page has the footer "página 1 de n".
    bool footer = true;
};

class ReportTest : public WindowTest {
protected:
    void TearDown() override;

    // The sheet's rows from `from` on: the texts of each row's cells, joined by "|", without
    // the empty cells at its end.
    static QStringList sheet(grid::Grid* grid, int from = 1);
    // Types the date into the picker as its display format shows it.
    static void typeDate(QDateEdit* picker, const QDate& date);
    // Clicks into the picker's text and types the keys there, as a person does, without leaving it.
    static void typeInto(QDateEdit* picker, const QString& keys);
    // The keys a person types for the date: day, month and a two-digit year, in the order the
    // picker shows them (the picker takes the date when the typing ends).
    static QString dateKeys(const QDateEdit* picker, const QDate& date);
    // Clicks a button.
    static void click(QAbstractButton* button);
    // Temporary tables of the program's connection.
    static int tempTables();
    // Prints the report to a PDF in a folder of the test; the text of its first page. A print
    // that writes no file fails the test; the text is empty when pdftotext is missing (check
    // testsupport::canReadPdfText() before reading it).
    QString printedText(QWidget* window);
    // The same, the file printed ("" and a failure when none was written).
    QString printedFile(QWidget* window);
    // The PDF files the window's print command wrote (none, one...).
    QStringList printedFiles(QWidget* window);

    // The text of every page of a PDF, the time of day in the footers left out.
    static QString paperText(const QString& file);
    // The preview command pressed (the preview shown), its pages written into a PDF, and the
    // preview hidden again: the text of every page ("" when the preview did not show).
    QString previewedText(forms::ReportWindow* window);

    // A report window as the checks below drive it: its date boxes, first and last day, and its
    // search button.
    struct Report {
        forms::ReportWindow* window = nullptr;
        QDateEdit* from = nullptr;
        QDateEdit* to = nullptr;
        QAbstractButton* search = nullptr;
    };
    // Searches the period through the boxes and the search button, as a person does.
    static void search(const Report& report, const QDate& from, const QDate& to);
    // The same on the window's own filters: `from` typed into its first date box, `to` into its
    // second (a window of one date takes `from` alone, one of none nothing), then a click of its search button
    // (cmdBuscar or cmbBuscar). The template opens the window first when `window` is null.
    static void searchPeriod(forms::ReportWindow* window, const QDate& from, const QDate& to = {});
    template <class W>
    W* searchPeriod(W*& window, const QDate& from, const QDate& to = {}) {
        if (!window) window = open<W>();
        searchPeriod(static_cast<forms::ReportWindow*>(window), from, to);
        return window;
    }
    // Esc while a date is being typed drops the typing (the box shows its date again, nothing is
    // said) and the window stays; the next Esc, with nothing being typed, closes it.
    void expectEscDropsTypedDate(const Report& report);
    // The print command and the preview command, each pressed right after a date was typed into
    // the last box (the box not left): the report is searched again first, and the printed and
    // previewed pages show the period the boxes show, with its figures (`figure`, a text of the
    // sheet searched only then).
    void expectPaperFollowsTypedDate(const Report& report, const QDate& from, const QDate& typed, const QString& figure);
    // The preview's pages are the printed pages: their number and the text on each (the time in
    // the footers aside). The preview's own pages, as its paint request draws them on its
    // printer, go into a PDF to be read like the printed one.
    void expectPreviewIsPrintout(forms::ReportWindow* window);
    // A search that loses its connection (the server goes, and is back when the person answers
    // Reintentar): the search runs again and the sheet has `figure`. A search while the server
    // stays away (Reintentar cannot connect, then Cancelar): the sheet says its figures could not
    // be read and `figure` is not on it, and the print command, searching again first, prints
    // nothing; once the server is back, it searches again (Reintentar) and prints the figures.
    void expectLostSearchSaysSo(const Report& report, const QDate& from, const QDate& to, const QString& figure);
    // Every text of the sheet shows whole: on screen each shown column is as wide as its heading
    // and its values; on every printed page no text is clipped (clipped letters would still be
    // in the PDF's text, where a text check cannot see them).
    static void expectWholeTexts(grid::Grid* grid);

    // The report window of a case, opened by its name as its menu item opens it (the test has
    // registered the windows) and activated.
    forms::ReportWindow* openReport(const ReportCase& report);
    // The toolbar's report buttons shown, of "10 21 20" (closing, preview, print).
    QString reportButtons() const;
    // Another child window becomes the active one; the test unloads it.
    QWidget* activateOtherChild();
    // Just opened: the buttons "10 21 20" shown, the File menu's items as the case says, and
    // maximised or not when the case says.
    void expectOpened(const ReportCase& report, forms::ReportWindow* window);
    // Another child's activation leaves the buttons the case says and hides the File menu's
    // items; the other child, still open and active, is returned.
    QWidget* expectDeactivation(const ReportCase& report);
    // The preview command shows the preview of the sheet, over it or instead of it.
    void expectPreviewShown(const ReportCase& report, forms::ReportWindow* window);
    // Esc, the focus in the first date box (in the sheet when there is none), closes the window
    // or leaves it as the case says; a window left open is unloaded.
    void expectEsc(const ReportCase& report, forms::ReportWindow* window);
    // The window, searched already, prints one PDF named after it, every text whole, its first
    // page with the case's texts (each line of `lines` on one line), and the footer as the case
    // says; the page's text. Reading the page needs pdftotext: without it, "" (the caller skips).
    QString expectPrintedPage(const ReportCase& report, forms::ReportWindow* window);
};

}  // namespace wintest
