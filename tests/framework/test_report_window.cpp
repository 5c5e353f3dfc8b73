// The report-window pattern on a window of its own: the File menu's print items, a base header
// before the product line, fixed size, binding the preview at every command.
#include "forms/framework/Controls.h"
#include "forms/framework/DrillDown.h"
#include "forms/framework/RecordWindow.h"
#include "forms/framework/ReportWindow.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/Grid.h"
#include "grid/GridPreview.h"
#include "support/FakeMainWindow.h"
#include "support/ScopedEnv.h"
#include "support/Settle.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

forms::ReportSettings detalle() {
    forms::ReportSettings s;
    s.caption = QStringLiteral("Detalle");
    s.gridName = QStringLiteral("fpsDetalle");
    s.frameName.clear();
    s.marginTop = 300;
    s.printBorder = true;
    s.previewKind = forms::PreviewKind::Swap;
    s.bindEveryTime = true;
    s.previewMarginLeft = 0;
    s.showsCloseItem = true;
    s.showsPrintItems = true;
    s.size = forms::ReportSettings::Size::Fixed;
    return s;
}

using wintest::settle;

TEST(ReportWindowPattern, PrintItemsBaseHeaderFixedSizeAndBindingAtEveryCommand) {
    // Jobs go to PDF files in a folder of the test's own.
    QTemporaryDir dir;
    QSettings(dir.filePath("kavro.ini"), QSettings::IniFormat).setValue("Printing/PdfFolder", dir.filePath("pdf"));
    const testsupport::ScopedEnv settings("KAVRO_SETTINGS", dir.filePath("kavro.ini").toUtf8());

    testsupport::FakeMainWindow main;
    auto* w = new forms::ReportWindow(detalle());
    main.showChild(w);
    settle();
    EXPECT_EQ(w->filterFrame(), nullptr);
    EXPECT_EQ(w->grid()->objectName(), "fpsDetalle");
    EXPECT_TRUE(main.printItemsVisible());
    EXPECT_TRUE(main.closeItemVisible());
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    // The opener's header prints before the product line, once however often it is set again.
    w->setBaseHeader(QStringLiteral("Ana Ruiz Periodo 01/02/2007 - 05/02/2007"));
    w->grid()->setMaxRows(1);
    forms::callMember(w, "BotonPreview");   // not "as print": only its own settings
    EXPECT_TRUE(w->grid()->printHeader().isEmpty());
    EXPECT_EQ(w->grid()->printMarginLeft(), 0);
    EXPECT_TRUE(w->grid()->isHidden());
    w->preview()->bind(nullptr);
    forms::callMember(w, "BotonPreview");   // hiding it binds it again too
    EXPECT_EQ(w->preview()->grid(), w->grid());
    EXPECT_FALSE(w->previewShown());

    w->setBaseHeader(QStringLiteral("Luis Soto Periodo 01/03/2007 - 05/03/2007"));
    forms::callMember(w, "BotonImprimir");
    EXPECT_FALSE(w->grid()->lastPrintFile().isEmpty());
    EXPECT_EQ(w->grid()->printHeader(), "Luis Soto Periodo 01/03/2007 - 05/03/2007/c/fb1KAVRO VARAZOVA/fb0");
    EXPECT_TRUE(w->grid()->printBorder());
    EXPECT_EQ(w->grid()->printMarginTop(), 300);

    forms::unloadWindow(w);
    settle();
    EXPECT_FALSE(main.printItemsVisible());
    EXPECT_FALSE(main.closeItemVisible());
    EXPECT_FALSE(main.toolButtonVisible(20));
}

// The status panels the record window active before it wrote (its count, its keys) go when a
// report window becomes active: a report has neither.
TEST(ReportWindowPattern, TheRecordWindowsStatusPanelsGo) {
    testsupport::FakeMainWindow main;
    main.setStatusPanel(1, QStringLiteral("Registros: 4"));
    main.setStatusPanel(2, QStringLiteral("INS=Nuevo,F6=Modificar,DEL=Borrar"));
    auto* w = new forms::ReportWindow(detalle());
    main.showChild(w);
    settle();
    EXPECT_EQ(main.statusPanel(1), QString());
    EXPECT_EQ(main.statusPanel(2), QString());
    forms::unloadWindow(w);
    settle();
}

TEST(ReportWindowPattern, EveryChildOpensMaximisedAmongMaximisedNeighbours) {
    // Alone, a report opens at its own size. Whatever opens it (a menu, or another window showing
    // a window it filled) and whatever its size: among maximised neighbours a child window fills
    // the area like them; closed again, the neighbour fills it as before. A fixed-size window takes
    // its own size again once the neighbours are restored.
    {
        testsupport::FakeMainWindow main;
        main.window()->resize(1200, 900);
        auto* alone = new forms::ReportWindow(forms::ReportSettings{});
        main.showChild(alone);
        settle();
        auto* aloneSub = qobject_cast<QMdiSubWindow*>(alone->parentWidget());
        ASSERT_NE(aloneSub, nullptr);
        EXPECT_FALSE(aloneSub->isMaximized());
        EXPECT_GE(aloneSub->width(), 900);
    }
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        std::function<void(testsupport::FakeMainWindow&, QWidget*)> open;
        QSize ownSize;   // empty: no fixed size
    };
    const auto fromMenu = [](testsupport::FakeMainWindow& m, QWidget* w) { m.showChild(w); };
    const auto fromWindow = [](testsupport::FakeMainWindow&, QWidget* w) { forms::mostrarVentana(w); };
    const Case cases[] = {
        {"free report from the menu", [] { return new forms::ReportWindow(forms::ReportSettings{}); }, fromMenu, {}},
        {"fixed report from another window", [] { return new forms::ReportWindow(detalle()); }, fromWindow,
         QSize(760, 520)},
        {"fixed report from the menu", [] { return new forms::ReportWindow(detalle()); }, fromMenu, QSize(760, 520)},
        {"fixed-border window", [] {
             auto* w = new QWidget;
             w->setFixedSize(420, 300);
             forms::setFixedBorder(w);
             return w;
         }, fromMenu, QSize(420, 300)},
        {"record window", [] { return new forms::RecordWindow; }, fromMenu, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeMainWindow main;
        main.window()->resize(1200, 900);
        main.window()->show();
        auto* neighbour = new QWidget;
        neighbour->setWindowTitle(QStringLiteral("Cuentas"));
        main.showChild(neighbour);
        auto* neighbourSub = qobject_cast<QMdiSubWindow*>(neighbour->parentWidget());
        neighbourSub->showMaximized();
        settle();
        const QRect area = main.area()->viewport()->rect();
        ASSERT_EQ(neighbourSub->geometry(), area);

        QWidget* w = c.make();
        c.open(main, w);
        settle();
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->isMaximized());
        EXPECT_EQ(sub->geometry(), area);
        EXPECT_EQ(main.area()->activeSubWindow(), sub);
        if (!c.ownSize.isEmpty()) {
            sub->showNormal();
            settle();
            EXPECT_EQ(w->size(), c.ownSize);
            EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        } else {
            forms::unloadWindow(w);
            settle();
            EXPECT_EQ(neighbourSub->geometry(), area);
        }
        main.closeAll();
    }
}

}  // namespace
