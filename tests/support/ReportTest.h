#pragma once
// Window tests of report windows: the sheet a search built, typing a date into a picker as a
// person does, clicking, the temporary tables left on the program's connection, and the text of
// a printed page.
#include "support/WindowTest.h"

#include <QDate>

class QAbstractButton;
class QDateEdit;

namespace wintest {

class ReportTest : public WindowTest {
protected:
    // The sheet's rows from `from` on: the texts of each row's cells, joined by "|", without
    // the empty cells at its end.
    static QStringList sheet(platform::Grid* grid, int from = 1);
    // Types the date into the picker as its display format shows it.
    static void typeDate(QDateEdit* picker, const QDate& date);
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
    // Every text of the sheet shows whole: on screen each shown column is as wide as its heading
    // and its values; on every printed page no text is clipped (clipped letters would still be
    // in the PDF's text, where a text check cannot see them).
    static void expectWholeTexts(platform::Grid* grid);
};

}  // namespace wintest
