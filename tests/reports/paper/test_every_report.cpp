// Every report window the program registers, opened fresh on the demo database as a manager meets
// it: the dates typed into its boxes (the last one not left) and, without the magnifier, the
// preview or the print command pressed. The paper has the period typed and the rows the magnifier
// finds for it, never a blank page. And a search that loses its connection, answered Reintentar
// once the server is back, reads the figures again.
#include "forms/framework/Controls.h"
#include "forms/framework/DateBox.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportWindow.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/Grid.h"
#include "reports/sales/Register.h"
#include "reports/staff/Register.h"
#include "support/Pdf.h"
#include "support/ReportTest.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>
#include <gtest/gtest.h>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

using reports::WindowFactory;

// The report windows as the program registers them, by name.
std::vector<std::pair<QString, WindowFactory>> reportWindows() {
    std::vector<std::pair<QString, WindowFactory>> all;
    const auto reg = [&](const QString& name, WindowFactory factory) { all.emplace_back(name, std::move(factory)); };
    reports::registerSalesWindows(reg);
    reports::registerStaffWindows(reg);
    return all;
}

// Texts compared whatever the line breaks and runs of blanks the PDF's text puts between words,
// and with their times of day as the paper's text shows them (hh:mm:ss, see paperText).
QString collapsed(QString text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
    return text.replace(blanks, QStringLiteral(" ")).replace(time, QStringLiteral("hh:mm:ss"));
}

class EveryReportTest : public wintest::ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        QFile demo(QStringLiteral(KAVRO_DEMO_SQL));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        exec(QString::fromUtf8(demo.readAll()));
    }

    // The demo's days: the twelve up to today.
    const QDate first = QDate::currentDate().addDays(-11);
    const QDate last = QDate::currentDate();

    struct Opened {
        forms::ReportWindow* window = nullptr;
        QList<forms::DateBox*> dates;   // in the order of the filters
        QAbstractButton* search = nullptr;
    };

    Opened openFresh(const WindowFactory& factory) {
        Opened o;
        QWidget* w = factory();
        o.window = qobject_cast<forms::ReportWindow*>(w);
        if (!o.window) {
            ADD_FAILURE() << "not a report window";
            delete w;
            return o;
        }
        main->showChild(w);
        main->activate(w);
        wintest::settle();
        o.dates = o.window->filterFrame() ? o.window->filterFrame()->findChildren<forms::DateBox*>() : QList<forms::DateBox*>();
        // The magnifier: the filter frame's own tool button, after its filters.
        if (o.window->filterFrame()) {
            const auto buttons = o.window->filterFrame()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
            if (!buttons.isEmpty()) o.search = buttons.last();
        }
        return o;
    }

    // Types the period into the date boxes as a person does: the first box gets the first day,
    // the second the last; the last box typed is not left.
    void typePeriod(const Opened& o) {
        for (int i = 0; i < o.dates.size(); ++i) typeInto(o.dates[i], dateKeys(o.dates[i], i == 0 ? first : last));
    }

    // What the sheet shows (its hidden rows and columns aside), each text once.
    static QSet<QString> texts(grid::Grid* grid) {
        QSet<QString> all;
        for (int r = 1; r <= grid->maxRows(); ++r) {
            if (grid->isRowHidden(r)) continue;
            for (int c = 1; c <= grid->maxCols(); ++c) {
                const QString cell = grid->text(c, r).trimmed();
                if (!cell.isEmpty() && !grid->isColHidden(c) && grid->colWidth(c) > 0) all.insert(collapsed(cell));
            }
        }
        return all;
    }

    // The day as a report writes it: short, or day/month/year.
    static bool showsDay(const QString& paper, const QDate& day) {
        return paper.contains(forms::fechaCorta(day)) || paper.contains(day.toString(QStringLiteral("dd/MM/yyyy")));
    }

    // The paper has the period of the boxes and the rows of the sheet the magnifier gives for it
    // (a few of its texts that the window did not show before any search, spread over the sheet).
    void expectPeriodAndRows(const Opened& o, const QSet<QString>& design, const QString& paper) {
        for (int i = 0; i < o.dates.size(); ++i) {
            const QDate day = i == 0 ? first : last;
            EXPECT_TRUE(showsDay(paper, day)) << "the paper lacks " << day.toString(Qt::ISODate).toStdString() << ":\n"
                                              << paper.toStdString();
        }
        click(o.search);
        ASSERT_TRUE(takeBoxes().isEmpty());
        QStringList found;
        for (const QString& t : texts(o.window->grid()))
            if (!design.contains(t) && t.size() >= 3 && !t.contains(QStringLiteral(" - "))) found << t;
        found.sort();
        ASSERT_FALSE(found.isEmpty()) << "the demo's period shows no rows";
        const QString flat = collapsed(paper);
        const int step = std::max<int>(1, found.size() / 8);
        for (int i = 0; i < found.size(); i += step)
            EXPECT_TRUE(flat.contains(found[i])) << "the paper lacks \"" << found[i].toStdString() << "\":\n"
                                                 << paper.toStdString();
    }
};

TEST_F(EveryReportTest, FreshWindowsPrintAndPreviewThePeriodTypedWithItsRows) {
    if (!testsupport::canReadPdfText()) GTEST_SKIP() << "pdftotext is missing";
    for (const auto& [name, factory] : reportWindows()) {
        for (const char* command : {"BotonImprimir", "BotonPreview"}) {
            SCOPED_TRACE(name.toStdString() + " " + command);
            const Opened o = openFresh(factory);
            ASSERT_NE(o.window, nullptr);
            ASSERT_NE(o.search, nullptr);
            const QSet<QString> design = texts(o.window->grid());
            typePeriod(o);
            const QString paper = QByteArray(command) == "BotonImprimir" ? paperText(printedFile(o.window))
                                                                          : previewedText(o.window);
            EXPECT_TRUE(takeBoxes().isEmpty());
            EXPECT_FALSE(paper.trimmed().isEmpty());
            expectPeriodAndRows(o, design, paper);
            forms::unloadWindow(o.window);
            wintest::settle();
        }
    }
}

TEST_F(EveryReportTest, ASearchRetriedAfterALostConnectionReadsTheFiguresAgain) {
    for (const auto& [name, factory] : reportWindows()) {
        SCOPED_TRACE(name.toStdString());
        const Opened o = openFresh(factory);
        ASSERT_NE(o.window, nullptr);
        ASSERT_NE(o.search, nullptr);
        typePeriod(o);
        click(o.search);
        ASSERT_TRUE(takeBoxes().isEmpty());
        const QSet<QString> figures = texts(o.window->grid());

        // The same search, its connection lost on the way; Reintentar once the server is back.
        serverGone(true);
        testsupport::boxes().queue(platform::MsgAnswer::Retry, [this] { serverBack(); });
        click(o.search);
        EXPECT_EQ(takeBoxes().size(), 1);
        EXPECT_FALSE(programEnded());
        EXPECT_FALSE(o.window->figuresMissing());
        EXPECT_FALSE(o.window->findChild<QLabel*>(QStringLiteral("lblSinCifras"))->isVisible());
        EXPECT_EQ(texts(o.window->grid()), figures);
        forms::unloadWindow(o.window);
        wintest::settle();
    }
}

}  // namespace
