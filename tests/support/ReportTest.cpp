#include "support/ReportTest.h"

#include "data/ClsAdo.h"
#include "forms/framework/WindowProtocol.h"
#include "platform/Grid.h"
#include "platform/GridPrint.h"
#include "support/Pdf.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDir>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace wintest {

QStringList ReportTest::sheet(platform::Grid* grid, int from) {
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
        const int steps = section == S::YearSection    ? date.year() - now.year()
                          : section == S::MonthSection ? date.month() - now.month()
                                                       : date.day() - now.day();
        for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(picker, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
    QTest::keyClick(picker, Qt::Key_Tab);
    settle();
    EXPECT_EQ(picker->date(), date) << picker->objectName().toStdString();
}

void ReportTest::click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

int ReportTest::tempTables() {
    QSqlQuery q = data::Acceso_Datos().Conexion().select(
        QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema() AND relkind = 'r'"));
    return q.next() ? q.value(0).toInt() : -1;
}

void ReportTest::expectWholeTexts(platform::Grid* grid) {
    expectColumnsFitTexts(grid);
    for (int page = 1; page <= grid->printPageCount(); ++page)
        for (const platform::PrintedText& t : platform::printPageCells(*grid, page))
            EXPECT_LE(t.width, t.room + 0.5) << "page " << page << ": " << t.text.toStdString();
}

QString ReportTest::printedFile(QWidget* window) {
    const QDir folder(logFolder() + QStringLiteral("/../pdf"));
    setSetting(QStringLiteral("Printing/PdfFolder"), folder.path());
    const QStringList before = folder.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    forms::callMember(window, "BotonImprimir");
    QStringList written = folder.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    for (const QString& f : before) written.removeAll(f);
    if (written.size() != 1) {
        ADD_FAILURE() << "the print wrote " << written.size() << " PDF files, not one";
        return QString();
    }
    return folder.filePath(written.first());
}

QString ReportTest::printedText(QWidget* window) {
    const QString file = printedFile(window);
    return file.isEmpty() ? QString() : testsupport::pdfPageText(file, 1);
}

}  // namespace wintest
