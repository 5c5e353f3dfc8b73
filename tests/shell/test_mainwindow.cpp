// The main window: the menu rule by permission, the hand-over of toolbar and menu commands to the
// active child window, the window registry, the arrangements, the status panels and the
// wallpaper.
#include "ShellFixture.h"

#include "admin/FrmFunciones.h"
#include "admin/Register.h"
#include "admin/cfgParametros.h"
#include "catalog/OpCategoria.h"
#include "catalog/OpProductos.h"
#include "catalog/Register.h"
#include "reports/sales/Register.h"
#include "reports/staff/Register.h"
#include "centraldb/DbConnection.h"
#include "forms/framework/ReportWindow.h"
#include "grid/Grid.h"
#include "support/GridInput.h"
#include "support/Rows.h"
#include "support/WindowTest.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "centraldb/DbError.h"
#include "shell/MDIPrincipal.h"
#include "shell/MenuTree.h"
#include "shell/WindowRegistry.h"
#include "support/Scripted.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace shelltest;
using wintest::settle;
using testsupport::boxes;

namespace {

// A record window: answers the record-window and grid pop-up members and records each call.
class RecordChild : public QWidget {
    Q_OBJECT
public:
    QStringList calls;
    bool refuseClose = false;
    Q_INVOKABLE void BotonNuevoModificar(bool nuevo) { calls << QStringLiteral("BotonNuevoModificar(%1)").arg(nuevo ? "true" : "false"); }
    Q_INVOKABLE void BotonAceptar() { calls << QStringLiteral("BotonAceptar"); }
    Q_INVOKABLE void BotonCancelar() { calls << QStringLiteral("BotonCancelar"); }
    Q_INVOKABLE void BotonBorrar() { calls << QStringLiteral("BotonBorrar"); }
    Q_INVOKABLE void BotonBuscar() { calls << QStringLiteral("BotonBuscar"); }
    Q_INVOKABLE void BotonPrimerRegistro() { calls << QStringLiteral("BotonPrimerRegistro"); }
    Q_INVOKABLE void BotonRegistroAnterior() { calls << QStringLiteral("BotonRegistroAnterior"); }
    Q_INVOKABLE void BotonRegistroSiguiente() { calls << QStringLiteral("BotonRegistroSiguiente"); }
    Q_INVOKABLE void BotonUltimoRegistro() { calls << QStringLiteral("BotonUltimoRegistro"); }
    Q_INVOKABLE void BotonFiltro() { calls << QStringLiteral("BotonFiltro"); }
    Q_INVOKABLE void SpreadNuevo() { calls << QStringLiteral("SpreadNuevo"); }
    Q_INVOKABLE void SpreadBorrar() { calls << QStringLiteral("SpreadBorrar"); }

protected:
    void closeEvent(QCloseEvent* e) override {
        calls << QStringLiteral("close");
        if (refuseClose) e->ignore();
        else e->accept();
    }
};

// A report window: answers only the report-window members.
class ReportChild : public QWidget {
    Q_OBJECT
public:
    QStringList calls;
    Q_INVOKABLE void BotonImprimir() { calls << QStringLiteral("BotonImprimir"); }
    Q_INVOKABLE void BotonPreview() { calls << QStringLiteral("BotonPreview"); }
};

QSet<QString> names(std::initializer_list<const char*> list) {
    QSet<QString> s;
    for (const char* n : list) s.insert(QString::fromUtf8(n));
    return s;
}

void clickTool(shell::MDIPrincipal& main, int index) {
    auto* button = qobject_cast<QToolButton*>(main.TlbHerramientas->widgetForAction(main.toolButton(index)));
    ASSERT_NE(button, nullptr) << index;
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

TEST(MenuRule, GrantedPermissionsToReachableItems) {
    const QSet<QString> always = names({"mnuArchivo", "mnuArSalir", "MnuVentana", "MnuVeArIconos", "mnuVehorizontal",
                                        "mnuVeVertical", "mnuVeCascada", "mnuUtilerias", "mnuVeTapiz", "mnuLimTapiz",
                                        "mnuUtlProcesos", "mnuAyuda", "mnuAyAcerca"});
    const QSet<QString> operacion = names({"mnuOperacion", "mnuOpGpoPromocional", "mnuOpModosDePreparacion", "mnuOpProductos",
                                           "mnuOpPromociones", "mnuOpTipoImpuesto", "mnuAbrirScript", "mnuEjecutar",
                                           "mnuBorrarCola", "mnuBorrarDatos", "mnuUtlProcFin"});
    const QSet<QString> reportes = names({"mnuProRep", "mnuNomina", "mnuHorasEmpleado", "mnuDetHoras", "mnuResumenHoras",
                                          "mnuCorPrincipal", "mnuProRepCortesias", "mnuGoldCard", "mnuProRepCuentas",
                                          "mnuRepDetPagos", "mnuRepCompEmpleado", "mnuRepCompCategoria"});
    const QSet<QString> admin = names({"mnuUtlAdministracion", "mnuEmpresas", "mnuDepartamentos", "mnuDesfirmar"});
    const QSet<QString> configuracion = names({"mnuUtlConfiguracion", "mnuFunciones", "mnuTerminal"});
    // Never reachable from the permissions: shown by child windows, or by nothing at all.
    const QSet<QString> neverByPermission =
        names({"mnuArImprimir", "mnuArcPreview", "mnuArCerrar", "mnuEditar", "mnuEdRegistro", "mnuUtlContraseña",
               "mnuBorrarDia"});

    struct Case {
        const char* what;
        QStringList granted;
        QSet<QString> extra;
    };
    const QList<Case> cases = {
        {"nothing granted", {}, {}},
        {"an item permission without its group", {"CATEGORIAS", "REPPAGOS", "EMPLEADOS", "IMPRESORAS"}, {}},
        {"OPERACION alone", {"OPERACION"}, operacion},
        {"OPERACION with two items", {"OPERACION", "CATEGORIAS", "PAQUETES"},
         operacion + names({"mnuOpCategorias", "mnuOpPaquete"})},
        {"REPORTES with REPPAGOS", {"REPORTES", "REPPAGOS"}, reportes + names({"mnuRepPagos", "mnuRepProp"})},
        {"REPORTES with the rest", {"REPORTES", "REPANULACION", "REPPMIX", "REPVENTAS", "REPESPECIALES", "REPARTICULOSXEMPL", "REPLISTADEPRECIOS"},
         reportes + names({"mnuRepAnulacion", "mnuRepPMIX", "mnuRepVentas", "mnuProRepEspeciales", "mnuRepCompArticulos", "mnuProRepLista"})},
        {"ADMIN alone", {"ADMIN"}, admin},
        {"ADMIN with its items", {"ADMIN", "PERMISOSXGRUPO", "GRUPOSTRABAJO", "EMPLEADOS"},
         admin + names({"mnuUtlAdFunxgrp", "mnuUtlAdGrupos", "mnuUtlAdUsr"})},
        {"CONFIGURACION with IMPRESORAS", {"CONFIGURACION", "IMPRESORAS"}, configuracion + names({"mnuUtlConfImpresoras"})},
        {"CONFIGURACION with GRUPOSIMPRESORAS", {"CONFIGURACION", "GRUPOSIMPRESORAS"}, configuracion + names({"mnuUtlConfGposImpresoras"})},
        {"MENSAJES and PARAMETROS need no group", {"MENSAJES", "PARAMETROS"}, names({"mnuUtlMensajes", "mnuParametros"})},
        {"letter case counts", {"operacion", "Reportes", "admin"}, {}},
        {"the bars delimit whole names", {"SUBOPERACION"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data::loginState().Permisos_Actuales = QStringLiteral("|") + c.granted.join(QLatin1Char('|')) + QStringLiteral("|");
        shell::MDIPrincipal main;
        main.Menus();
        EXPECT_EQ(reachableItems(main), always + c.extra);
    }

    // Everything granted: all but the items no permission shows.
    QStringList all;
    for (const auto& rule : shell::menutree::permissionRules()) {
        if (rule.permission) all << QString::fromLatin1(rule.permission);
        for (const auto& r : rule.items)
            if (r.permission) all << QString::fromLatin1(r.permission);
    }
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 28);
    data::loginState().Permisos_Actuales = QStringLiteral("|") + all.join(QLatin1Char('|')) + QStringLiteral("|");
    shell::MDIPrincipal main;
    main.Menus();
    EXPECT_EQ(reachableItems(main), allMenuItems() - neverByPermission);
    EXPECT_FALSE(main.item(QStringLiteral("mnuSprMod"))->isVisible());
    data::resetLoginState();
}

TEST(MainWindow, CommandsReachTheActiveChildByName) {
    shell::MDIPrincipal main;
    main.show();
    for (int i = 1; i <= 21; ++i) main.setToolButtonVisible(i, true);

    // Nothing open: every command does nothing and shows nothing.
    boxes().clear();
    for (int i : {1, 2, 3, 5, 6, 8, 10, 11, 13, 14, 15, 16, 18, 20, 21}) clickTool(main, i);
    for (int i = 0; i <= 13; ++i) main.mnuEdReg(i)->trigger();
    for (const char* item : {"mnuArImprimir", "mnuArcPreview", "mnuArCerrar", "mnuSprNuevo", "mnuSprBorrar"})
        main.item(QString::fromLatin1(item))->trigger();
    EXPECT_TRUE(boxes().texts().isEmpty());

    auto* report = new ReportChild;
    forms::showChild(report);
    auto* record = new RecordChild;
    forms::showChild(record);
    ASSERT_EQ(main.activeChild(), record);

    struct Step {
        std::function<void()> act;
        QString call;
    };
    const auto tool = [&](int i) { return [&main, i] { clickTool(main, i); }; };
    const auto edit = [&](int i) { return [&main, i] { main.mnuEdReg(i)->trigger(); }; };
    const auto menuItem = [&](const char* n) { return [&main, n] { main.item(QString::fromLatin1(n))->trigger(); }; };
    const QList<Step> steps = {
        {tool(1), "BotonNuevoModificar(true)"}, {tool(2), "BotonNuevoModificar(false)"}, {tool(3), "BotonBorrar"},
        {tool(5), "BotonAceptar"}, {tool(6), "BotonCancelar"}, {tool(8), "BotonBuscar"},
        {tool(13), "BotonPrimerRegistro"}, {tool(14), "BotonRegistroAnterior"}, {tool(15), "BotonRegistroSiguiente"},
        {tool(16), "BotonUltimoRegistro"}, {tool(18), "BotonFiltro"},
        {edit(0), "BotonPrimerRegistro"}, {edit(1), "BotonRegistroAnterior"}, {edit(2), "BotonRegistroSiguiente"},
        {edit(3), "BotonUltimoRegistro"}, {edit(5), "BotonBuscar"}, {edit(6), "BotonFiltro"},
        {edit(8), "BotonNuevoModificar(true)"}, {edit(9), "BotonNuevoModificar(false)"}, {edit(10), "BotonBorrar"},
        {edit(12), "BotonAceptar"}, {edit(13), "BotonCancelar"},
        {menuItem("mnuSprNuevo"), "SpreadNuevo"}, {menuItem("mnuSprBorrar"), "SpreadBorrar"},
        // Members the record window lacks: nothing happens.
        {tool(11), ""}, {tool(20), ""}, {tool(21), ""}, {menuItem("mnuArImprimir"), ""}, {menuItem("mnuArcPreview"), ""},
        {menuItem("mnuSprMod"), ""},
    };
    for (const Step& s : steps) {
        record->calls.clear();
        s.act();
        EXPECT_EQ(record->calls, s.call.isEmpty() ? QStringList() : QStringList{s.call}) << s.call.toStdString();
    }
    EXPECT_TRUE(report->calls.isEmpty());

    // The report window active: its members answer, the record members do nothing.
    forms::showChild(report);
    ASSERT_EQ(main.activeChild(), report);
    clickTool(main, 20);
    clickTool(main, 21);
    main.item(QStringLiteral("mnuArImprimir"))->trigger();
    clickTool(main, 5);
    clickTool(main, 1);
    EXPECT_EQ(report->calls, (QStringList{"BotonImprimir", "BotonPreview", "BotonImprimir"}));
    EXPECT_TRUE(record->calls.isEmpty());
    EXPECT_TRUE(boxes().texts().isEmpty());

    // "Cerrar" closes the active child window.
    QPointer<ReportChild> gone(report);
    clickTool(main, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    ASSERT_EQ(main.activeChild(), record);
    main.item(QStringLiteral("mnuArCerrar"))->trigger();
    EXPECT_TRUE(main.area()->subWindowList().isEmpty() || !main.area()->subWindowList().first()->isVisible());
}

TEST(MainWindow, PortDrivesToolbarItemsAndPanels) {
    const QDate today = QDate::currentDate();   // read before the window reads it
    shell::MDIPrincipal main;
    EXPECT_EQ(forms::mainWindow(), &main);
    // Tool tips and captions by index.
    EXPECT_EQ(main.toolButton(1)->toolTip(), QStringLiteral("Nuevo registro"));
    EXPECT_EQ(main.toolButton(16)->toolTip(), QStringLiteral("Último registro"));
    EXPECT_EQ(main.toolButton(21)->toolTip(), QStringLiteral("Vista previa"));
    EXPECT_TRUE(main.toolButton(4)->isSeparator());
    EXPECT_EQ(main.mnuEdReg(13)->text(), QStringLiteral("&Cancelar"));
    EXPECT_TRUE(main.mnuEdReg(11)->isSeparator());
    EXPECT_EQ(main.item(QStringLiteral("mnuArCerrar"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    EXPECT_EQ(main.item(QStringLiteral("mnuArSalir"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));

    main.setToolButtonVisible(5, true);
    main.setToolButtonEnabled(5, false);
    EXPECT_TRUE(main.toolButtonVisible(5));
    EXPECT_FALSE(main.toolButtonUsable(5));
    main.setEditItemEnabled(12, false);
    EXPECT_FALSE(main.editItemEnabled(12));
    EXPECT_FALSE(main.item(QStringLiteral("mnuEditar"))->isVisible());
    main.setEditMenuVisible(true);
    main.setCloseItemVisible(true);
    EXPECT_TRUE(main.item(QStringLiteral("mnuEditar"))->isVisible());
    EXPECT_TRUE(main.item(QStringLiteral("mnuArCerrar"))->isVisible());
    main.setStatusPanel(1, QStringLiteral("Registros: 7"));
    EXPECT_EQ(main.findChild<QLabel*>(QStringLiteral("Panel_Registros"))->text(), QStringLiteral("Registros: 7"));
    EXPECT_TRUE(showsDay(main.statusPanel(4), today)) << main.statusPanel(4).toStdString();
    EXPECT_EQ(main.findChild<QLabel*>(QStringLiteral("Panel_FechaSistema"))->toolTip(), QStringLiteral("Fecha del sistema"));
}

TEST(MainWindow, RegisteredWindowsOpenOnceAndOthersDoNothing) {
    shell::MDIPrincipal main;
    main.show();
    int made = 0;
    shell::registerWindow(QStringLiteral("OpCategoria"), [&made] {
        ++made;
        auto* w = new RecordChild;
        w->setWindowTitle(QStringLiteral("Categorias"));
        return w;
    });
    int ran = 0;
    shell::registerCommand(QStringLiteral("mnuBorrarCola"), [&ran] { ++ran; });

    main.item(QStringLiteral("mnuOpCategorias"))->trigger();
    forms::showChild(new ReportChild);
    main.item(QStringLiteral("mnuOpCategorias"))->trigger();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(main.area()->subWindowList().size(), 2);
    EXPECT_EQ(main.activeChild()->objectName(), QStringLiteral("OpCategoria"));

    // Closed, it opens anew.
    main.closeActiveChild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.item(QStringLiteral("mnuOpCategorias"))->trigger();
    EXPECT_EQ(made, 2);

    main.item(QStringLiteral("mnuBorrarCola"))->trigger();
    EXPECT_EQ(ran, 1);
    // Windows and commands of later work that are not there yet: nothing happens.
    boxes().clear();
    const int before = static_cast<int>(main.area()->subWindowList().size());
    for (const char* n : {"mnuOpProductos", "mnuRepVentas", "mnuUtlAdUsr", "mnuDesfirmar", "mnuUtlProcFin", "mnuBorrarDia"})
        main.item(QString::fromLatin1(n))->trigger();
    EXPECT_EQ(main.area()->subWindowList().size(), before);
    EXPECT_TRUE(boxes().texts().isEmpty());

    // A window whose load fails on the database shows the error and the program goes on.
    shell::registerWindow(QStringLiteral("OpProductos"), []() -> QWidget* {
        throw centraldb::DbException(centraldb::DbError{centraldb::dberr::NoCurrentRecord, QStringLiteral("x"), {}});
    });
    shell::registerCommand(QStringLiteral("mnuBorrarCola"), [] { throw std::runtime_error("Falla del proceso"); });
    main.item(QStringLiteral("mnuOpProductos"))->trigger();
    main.item(QStringLiteral("mnuBorrarCola"))->trigger();
    EXPECT_EQ(main.area()->subWindowList().size(), before);
    EXPECT_EQ(boxes().texts(), (QStringList{"no hay registros", "Falla del proceso"}));
    shell::clearRegistry();
    // The commands' runs read the work date: the data-access object goes before the application.
    data::resetAccesoDatos();
}

TEST(MainWindow, ArrangementsAndWindowList) {
    shell::MDIPrincipal main;
    main.resize(900, 700);
    main.show();
    QList<QWidget*> children;
    for (int i = 0; i < 3; ++i) {
        auto* w = new RecordChild;
        w->setWindowTitle(QStringLiteral("Ventana %1").arg(i + 1));
        w->resize(200, 150);
        forms::showChild(w);
        children << w;
    }
    QMdiArea* area = main.area();
    const QRect r = area->viewport()->rect();
    const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::CreationOrder);

    main.item(QStringLiteral("mnuVehorizontal"))->trigger();
    QSet<int> tops;
    for (QMdiSubWindow* s : subs) {
        EXPECT_EQ(s->geometry().left(), r.left());
        EXPECT_EQ(s->geometry().width(), r.width());
        EXPECT_NEAR(s->geometry().height(), r.height() / 3, 1);
        tops.insert(s->geometry().top());
    }
    EXPECT_EQ(tops.size(), 3);

    main.item(QStringLiteral("mnuVeVertical"))->trigger();
    QSet<int> lefts;
    for (QMdiSubWindow* s : subs) {
        EXPECT_EQ(s->geometry().top(), r.top());
        EXPECT_EQ(s->geometry().height(), r.height());
        EXPECT_NEAR(s->geometry().width(), r.width() / 3, 1);
        lefts.insert(s->geometry().left());
    }
    EXPECT_EQ(lefts.size(), 3);

    main.item(QStringLiteral("mnuVeCascada"))->trigger();
    EXPECT_LT(subs[0]->geometry().top(), subs[2]->geometry().top());

    // Icons: the minimised windows line up along the bottom, left to right.
    subs[0]->showMinimized();
    subs[2]->showMinimized();
    subs[0]->move(300, 40);
    subs[2]->move(10, 10);
    main.item(QStringLiteral("MnuVeArIconos"))->trigger();
    EXPECT_EQ(subs[0]->geometry().bottom(), r.bottom());
    EXPECT_EQ(subs[2]->geometry().bottom(), r.bottom());
    EXPECT_EQ(subs[0]->geometry().left(), r.left());
    EXPECT_EQ(subs[2]->geometry().left(), subs[0]->geometry().right() + 1);
    // Tiling leaves the icons alone and keeps above them.
    main.tileHorizontally();
    EXPECT_EQ(subs[1]->geometry().top(), r.top());
    EXPECT_LE(subs[1]->geometry().bottom(), subs[0]->geometry().top());

    // The window list names every open child; choosing one activates it.
    forms::showChild(children[0]);
    QMenu* ventana = main.menu(QStringLiteral("MnuVentana"));
    QMetaObject::invokeMethod(ventana, "aboutToShow");
    QStringList entries;
    QAction* second = nullptr;
    for (QAction* a : ventana->actions()) {
        if (a->objectName().startsWith(QLatin1String("ventana"))) {
            entries << a->text();
            if (a->text().contains(QLatin1String("Ventana 2"))) second = a;
        }
    }
    EXPECT_EQ(entries, (QStringList{"&1 Ventana 1", "&2 Ventana 2", "&3 Ventana 3"}));
    ASSERT_NE(second, nullptr);
    second->trigger();
    EXPECT_EQ(main.activeChild(), children[1]);
}

TEST(MainWindow, AChildTallerThanTheAreaIsReachedByScrolling) {
    shell::MDIPrincipal main;
    main.resize(900, 700);
    main.show();
    auto* tall = new QWidget;
    tall->setMinimumSize(400, 2000);
    forms::showChild(tall);
    QApplication::processEvents();
    QScrollBar* bar = main.area()->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    QWidget* viewport = main.area()->viewport();
    EXPECT_LE(tall->mapTo(viewport, QPoint(0, tall->height())).y(), viewport->height());   // its bottom in view
}

TEST(MainWindow, ClosingClosesEveryChildFirst) {
    auto* main = new shell::MDIPrincipal;
    main->show();
    auto* a = new RecordChild;
    auto* b = new RecordChild;
    forms::showChild(a);
    forms::showChild(b);
    b->refuseClose = true;
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(b->calls.contains(QStringLiteral("close")));
    b->refuseClose = false;
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(b->calls.contains(QStringLiteral("close")));
    delete main;
    EXPECT_EQ(forms::mainWindow(), nullptr);
}

class MainWindowDbTest : public ShellDbTest {};

TEST_F(MainWindowDbTest, StatusPanelsAfterLoad) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    for (const Case& c : {Case{"01012024", "01/01/2024"}, Case{"31122025", "31/12/2025"}, Case{"1012024", ""}}) {
        exec(QStringLiteral("UPDATE Parametros SET Valor_Cad='%1' WHERE ID_Parametro='FECHA_TRABAJO'").arg(QString::fromLatin1(c.stored)));
        const QDate today = QDate::currentDate();   // read before the window reads it
        shell::MDIPrincipal main;
        main.Form_Load();
        EXPECT_EQ(main.statusPanel(3), QString::fromLatin1(c.shown));
        EXPECT_EQ(main.findChild<QLabel*>(QStringLiteral("Panel_FechaTrabajo"))->toolTip(), QStringLiteral("Fecha de trabajo"));
        EXPECT_TRUE(showsDay(main.statusPanel(4), today)) << main.statusPanel(4).toStdString();
    }
    // A process of the end of day that moved the work date: the panel shows the new one.
    shell::registerCommand(QStringLiteral("mnuUtlProcFin"), [this] {
        exec("UPDATE Parametros SET Valor_Cad='02012024' WHERE ID_Parametro='FECHA_TRABAJO'");
    });
    shell::MDIPrincipal main;
    main.Form_Load();
    main.item(QStringLiteral("mnuUtlProcFin"))->trigger();
    EXPECT_EQ(main.statusPanel(3), "02/01/2024");
    shell::clearRegistry();
}

// Every kind of window, opened from its menu item while another session holds a table it reads
// at its load (a record window's rows or one of its lists, the section list of Paquetes, a report
// window's combo): the lock is said under the window's caption and the window is not shown (never
// empty, "Registros: 0" or a combo without its entries, as if the table had no rows); once the
// table is free the same item opens it with its list filled.
TEST_F(MainWindowDbTest, AWindowOpenedOnAHeldTableIsSaidAndNotShown) {
    testsupport::Rows(db())
        .categoria(1, "BEBIDAS")
        .menu(1, "NORMAL")
        .producto(1, "AGUA", 1)
        .insert("Producto", {{"ID_Producto", 2}, {"Nombre_Completo", "COMIDA DEL DIA"}, {"ID_Categoria", 1}, {"Paquete", 1}})
        .insert("Secciones_Paquete", {{"ID_Seccion_Paquete", 1}, {"Nombre_Seccion", "BEBIDA"}, {"ID_Producto", 2}})
        .insert("Tipo_Pago", {{"Nombre_Tipo_Pago", "VALE DE PRUEBA"}})
        .insert("Departamentos", {{"Nombre", "COCINA DE PRUEBA"}, {"Activo", 1}});
    setLockWait(QStringLiteral("0.5"));
    const QString message = centraldb::DbConnection::lockWaitMessage(500);
    catalog::registerWindows(shell::registerWindow);
    admin::registerWindows(shell::registerWindow);
    reports::registerSalesWindows(shell::registerWindow);
    reports::registerStaffWindows(shell::registerWindow);
    shell::MDIPrincipal main;
    main.Form_Load();
    main.show();
    struct Case {
        const char* item;
        const char* table;
        const char* window;
        const char* caption;
        const char* list = nullptr;   // a list or combo read at the load, and an entry it then holds
        const char* entry = nullptr;
    };
    const Case cases[] = {
        {"mnuOpCategorias", "Categoria", "OpCategoria", "Categorías"},
        {"mnuOpProductos", "Categoria", "OpProductos", "Productos"},   // the list of categories
        {"mnuOpPaquete", "Producto", "OpPaquete", "Paquetes"},
        {"mnuOpPaquete", "Secciones_Paquete", "OpPaquete", "Paquetes", "lstSecciones", "BEBIDA"},
        {"mnuUtlAdUsr", "Empleado", "FrmUsuarios", "Empleados"},
        {"mnuFunciones", "Funciones", "FrmFunciones", "Funciones"},
        {"mnuUtlAdFunxgrp", "Grupo_Trabajo", "FrmFunXGrupo", "Permisos X Grupo"},
        {"mnuRepDetPagos", "Tipo_Pago", "RepListaPagos", "Lista de pagos", "cmbTipo", "VALE DE PRUEBA"},
        // Its second combo: the menus were read, the categories not.
        {"mnuProRepLista", "Categoria", "RepListadePrecios", "Lista de precios", "cmbCategoria", "BEBIDAS"},
        {"mnuDetHoras", "Departamentos", "RepHoras", "Detalle de Horas", "cmbCategoria", "COCINA DE PRUEBA"},
    };
    const auto holds = [](QWidget* window, const char* list, const char* entry) {
        const QString text = QString::fromUtf8(entry);
        if (auto* combo = window->findChild<QComboBox*>(QString::fromLatin1(list))) return combo->findText(text) >= 0;
        if (auto* box = window->findChild<QListWidget*>(QString::fromLatin1(list)))
            return !box->findItems(text, Qt::MatchExactly).isEmpty();
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.table);
        {
            testsupport::OtherSession other(dbName());
            other.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(QString::fromLatin1(c.table)));
            boxes().clear();
            main.item(QString::fromLatin1(c.item))->trigger();
            const auto shown = boxes().shown();
            EXPECT_EQ(boxes().texts(), QStringList{message});
            EXPECT_EQ(shown.value(0).title, QString::fromUtf8(c.caption));
            EXPECT_EQ(shell::openInstance(QString::fromLatin1(c.window)), nullptr);
            EXPECT_TRUE(main.area()->subWindowList().isEmpty());
            EXPECT_EQ(main.statusPanel(1), "");
        }
        boxes().clear();
        main.item(QString::fromLatin1(c.item))->trigger();
        settle();
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join(" | ").toStdString();
        QWidget* w = shell::openInstance(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(main.activeChild(), w);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        if (c.list) {
            EXPECT_TRUE(holds(w, c.list, c.entry));
        }
        main.closeActiveChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    shell::clearRegistry();
}

TEST_F(MainWindowDbTest, WallpaperSettingRoundTrip) {
    const QString picture = settings->folder() + QStringLiteral("/tapiz.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture));
    const QString notAPicture = settings->folder() + QStringLiteral("/notas.jpg");
    {
        QFile f(notAPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no es una imagen");
    }

    {
        shell::MDIPrincipal main;
        main.Form_Load();
        EXPECT_TRUE(main.wallpaper().isNull());
        testsupport::files().queue(picture);
        main.item(QStringLiteral("mnuVeTapiz"))->trigger();
        ASSERT_EQ(testsupport::files().asked().size(), 1);
        EXPECT_EQ(testsupport::files().asked()[0].title, QStringLiteral("Cambiar tapiz"));
        EXPECT_EQ(main.wallpaper().size(), QSize(40, 30));
        EXPECT_EQ(shell::wallpaperSetting(), picture);

        // Cancel, or a file that is no picture: nothing changes, nothing is said.
        testsupport::files().queue(QString());
        main.cambiarTapiz();
        testsupport::files().queue(notAPicture);
        main.cambiarTapiz();
        EXPECT_EQ(shell::wallpaperSetting(), picture);
        EXPECT_FALSE(main.wallpaper().isNull());
        EXPECT_TRUE(boxes().texts().isEmpty());
        // The dialog starts from the last chosen file.
        EXPECT_EQ(testsupport::files().asked().last().folder, picture);
    }
    {
        shell::MDIPrincipal main;   // the next login
        main.Form_Load();
        EXPECT_EQ(main.wallpaper().size(), QSize(40, 30));
        main.item(QStringLiteral("mnuLimTapiz"))->trigger();
        EXPECT_TRUE(main.wallpaper().isNull());
        EXPECT_EQ(shell::wallpaperSetting(), QString());
    }
    {
        shell::MDIPrincipal main;
        main.Form_Load();
        EXPECT_TRUE(main.wallpaper().isNull());
    }
    // A saved picture that has since been deleted: no picture, the setting stays.
    shell::setWallpaperSetting(picture);
    QFile::remove(picture);
    shell::MDIPrincipal main;
    main.Form_Load();
    EXPECT_TRUE(main.wallpaper().isNull());
    EXPECT_EQ(shell::wallpaperSetting(), picture);
}


namespace {

using platform::MsgAnswer;

class SalirTest : public ShellDbTest {
protected:
    void SetUp() override {
        ShellDbTest::SetUp();
        testsupport::Rows(db()).categoria(1, "BEBIDAS").menu(1, "NORMAL").producto(1, "AGUA", 1).precio(1, 1, "10");
    }
    QString existencia() { return scalar("SELECT Existencia::int::text FROM Producto WHERE ID_Producto=1").toString(); }
    QString precio() { return scalar("SELECT Precio::text FROM PreciosXMenu WHERE ID_Producto=1").toString(); }
    // A main window, shown, with a window of type W opened in it.
    template <typename W>
    static W* opened(std::unique_ptr<shell::MDIPrincipal>& main) {
        main = std::make_unique<shell::MDIPrincipal>();
        main->show();
        auto* w = new W;
        forms::abrirVentana(w);
        settle();
        return w;
    }
    // The products window in a new main window, modified (F6) with "999" being typed in Existencia.
    catalog::OpProductos* typing(std::unique_ptr<shell::MDIPrincipal>& main) {
        auto* w = opened<catalog::OpProductos>(main);
        w->txtExistencia->setFocus();
        QTest::keyClick(w->txtExistencia, Qt::Key_F6);
        settle();
        EXPECT_TRUE(w->formas().Edicion());
        w->txtExistencia->setFocus();
        w->txtExistencia->selectAll();
        QTest::keyClicks(w->txtExistencia, QStringLiteral("999"));
        return w;
    }
};

// Salir by its key, its menu item, F12 in a record window or the main window's close box: a
// window holding unsaved work asks "¿Desea guardar los cambios?". Sí saves what was typed and the
// program ends; No ends it without saving; Cancelar stays with the work as it was typed.
TEST_F(SalirTest, UnsavedWorkIsAskedAboutByEveryWayOut) {
    struct Way {
        const char* name;
        std::function<void(shell::MDIPrincipal&, catalog::OpProductos*)> quit;
    };
    const Way ways[] = {
        {"Archivo > Salir", [](shell::MDIPrincipal& m, catalog::OpProductos*) { m.item("mnuArSalir")->trigger(); }},
        {"F12", [](shell::MDIPrincipal&, catalog::OpProductos* w) { QTest::keyClick(w->txtExistencia, Qt::Key_F12); }},
        {"close box", [](shell::MDIPrincipal& m, catalog::OpProductos*) { m.close(); }},
    };
    EXPECT_EQ(shell::MDIPrincipal().item("mnuArSalir")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    const QString before = existencia();
    for (const Way& way : ways) {
        for (MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::No, MsgAnswer::Yes}) {
            SCOPED_TRACE(std::string(way.name) + " " + std::to_string(int(answer)));
            exec(QStringLiteral("UPDATE Producto SET Existencia=%1 WHERE ID_Producto=1").arg(before));
            std::unique_ptr<shell::MDIPrincipal> main;
            QPointer<catalog::OpProductos> w = typing(main);
            const QString caption = w->windowTitle();
            boxes().clear();
            boxes().queue(answer);
            way.quit(*main, w);
            settle();
            ASSERT_EQ(boxes().texts(), QStringList("¿Desea guardar los cambios?"));
            const platform::MsgBoxRequest& box = boxes().shown().first();
            EXPECT_EQ(box.buttons, platform::MsgButtons::YesNoCancel);
            EXPECT_EQ(box.title, caption);   // the window asked about
            EXPECT_EQ(existencia(), answer == MsgAnswer::Yes ? "999" : before);
            EXPECT_EQ(main->isVisible(), answer == MsgAnswer::Cancel);
            if (answer == MsgAnswer::Cancel) {
                ASSERT_FALSE(w.isNull());
                EXPECT_TRUE(w->formas().Edicion());
                EXPECT_EQ(w->txtExistencia->text(), "999");
            }
            boxes().clear();
            boxes().queue(MsgAnswer::No);
            main.reset();
            settle();
            boxes().clear();
        }
    }
}

// A price still being typed in its cell is unsaved work too: Sí saves it. A save that fails (a
// required field emptied) keeps the program open with the work; nothing unsaved quits at once.
TEST_F(SalirTest, WorkInACellIsSavedAndAFailedSaveStays) {
    std::unique_ptr<shell::MDIPrincipal> main;
    auto* w = opened<catalog::OpProductos>(main);
    QTest::keyClick(w->txtExistencia, Qt::Key_F6);
    w->TabProductos->setCurrentIndex(1);
    settle();
    QWidget* editor = wintest::WindowTest::typeCellOpen(w->sprMenus, 4, wintest::rowOf(w->sprMenus, 3, "NORMAL"), "16,5");
    ASSERT_NE(editor, nullptr);
    boxes().clear();
    boxes().queue(MsgAnswer::Yes);
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    if (boxes().shown().isEmpty()) main->item("mnuArSalir")->trigger();   // where no shortcut reaches offscreen
    settle();
    EXPECT_EQ(boxes().texts(), QStringList("¿Desea guardar los cambios?"));
    EXPECT_EQ(precio(), "16.5000");
    EXPECT_FALSE(main->isVisible());

    w = opened<catalog::OpProductos>(main);
    QTest::keyClick(w->txtExistencia, Qt::Key_F6);
    w->TxtCompleto->selectAll();
    w->TxtCompleto->del();
    boxes().clear();
    boxes().queue(MsgAnswer::Yes);
    main->item("mnuArSalir")->trigger();
    settle();
    ASSERT_GE(boxes().texts().size(), 2);
    EXPECT_EQ(boxes().texts().first(), "¿Desea guardar los cambios?");
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(scalar("SELECT Nombre_Completo FROM Producto WHERE ID_Producto=1").toString(), "AGUA");

    // Cancelled: nothing unsaved is left, and the program ends without a question.
    forms::callMember(w, "BotonCancelar");
    settle();
    boxes().clear();
    main->item("mnuArSalir")->trigger();
    settle();
    EXPECT_EQ(boxes().texts(), QStringList());
    EXPECT_FALSE(main->isVisible());
}

// Closing a record window in the middle of an edit, in any way a person closes it (its close box,
// Ctrl+F4 or "Cerrar" of its window menu, Archivo > Cerrar, its Ctrl+X in a field whose text is
// selected, never cutting it; the toolbar's "Cerrar" is
// disabled during an edit),
// asks as Salir does: Cancelar keeps the window with what was typed, No closes it without saving,
// Enter (Sí) saves what was typed and closes it. The program goes on.
TEST_F(SalirTest, ClosingARecordWindowInAnyWayAsksAboutItsEdit) {
    const auto sub = [](QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); };
    struct Way {
        const char* name;
        std::function<void(shell::MDIPrincipal&, QMdiSubWindow*)> close;
    };
    const Way ways[] = {
        {"close box", [](shell::MDIPrincipal&, QMdiSubWindow* s) { s->close(); }},
        {"Ctrl+F4", [](shell::MDIPrincipal&, QMdiSubWindow* s) {
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s, Qt::Key_F4,
                             Qt::ControlModifier);
         }},
        {"window menu", [](shell::MDIPrincipal&, QMdiSubWindow* s) {
             for (QAction* a : s->systemMenu()->actions())
                 if (a->shortcut() == QKeySequence(QStringLiteral("Ctrl+F4"))) a->trigger();
         }},
        {"Archivo > Cerrar", [](shell::MDIPrincipal& m, QMdiSubWindow*) { m.item("mnuArCerrar")->trigger(); }},
        // Its shortcut in a field whose text is selected: the window closes, the text stays.
        {"Ctrl+X in a field", [](shell::MDIPrincipal& m, QMdiSubWindow* s) {
             auto* field = qobject_cast<catalog::OpProductos*>(s->widget())->txtExistencia;
             field->setFocus();
             field->selectAll();
             ASSERT_EQ(QApplication::focusWidget(), field);
             QTest::keyClick(m.windowHandle(), Qt::Key_X, Qt::ControlModifier);
         }},
    };
    EXPECT_EQ(shell::MDIPrincipal().item("mnuArCerrar")->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    const QString before = existencia();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        exec(QStringLiteral("UPDATE Producto SET Existencia=%1 WHERE ID_Producto=1").arg(before));
        std::unique_ptr<shell::MDIPrincipal> main;
        QPointer<catalog::OpProductos> w = typing(main);
        const QString caption = w->windowTitle();
        for (MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::No}) {
            boxes().clear();
            boxes().queue(answer);
            way.close(*main, sub(w));
            settle();
            ASSERT_EQ(boxes().texts(), QStringList("¿Desea guardar los cambios?"));
            EXPECT_EQ(boxes().shown().first().buttons, platform::MsgButtons::YesNoCancel);
            EXPECT_EQ(boxes().shown().first().title, caption);
            EXPECT_EQ(existencia(), before);
            EXPECT_EQ(w.isNull(), answer == MsgAnswer::No);
            if (answer == MsgAnswer::Cancel) {
                ASSERT_FALSE(w.isNull());
                EXPECT_TRUE(w->formas().Edicion());
                EXPECT_EQ(w->txtExistencia->text(), "999");
                w->txtExistencia->setFocus();
            }
        }
        EXPECT_TRUE(main->isVisible());

        w = typing(main);
        boxes().clear();
        boxes().queueEnter();
        way.close(*main, sub(w));
        settle();
        EXPECT_EQ(boxes().texts(), QStringList("¿Desea guardar los cambios?"));
        EXPECT_EQ(existencia(), "999");
        EXPECT_TRUE(w.isNull());
        EXPECT_TRUE(main->isVisible());
        boxes().clear();
    }
}

// A price still being typed in its cell when the close box is clicked is saved by Sí; a save that
// is refused keeps the window open with its edit. A window in the background is brought to the
// front for its question.
TEST_F(SalirTest, TheCloseBoxSavesACellBeingTypedAndKeepsARefusedSave) {
    std::unique_ptr<shell::MDIPrincipal> main;
    QPointer<catalog::OpProductos> w = opened<catalog::OpProductos>(main);
    QTest::keyClick(w->txtExistencia, Qt::Key_F6);
    w->TabProductos->setCurrentIndex(1);
    settle();
    QWidget* editor = wintest::WindowTest::typeCellOpen(w->sprMenus, 4, wintest::rowOf(w->sprMenus, 3, "NORMAL"), "16,5");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), editor);   // the cell is still being typed
    boxes().clear();
    boxes().queue(MsgAnswer::Yes);
    qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
    settle();
    EXPECT_EQ(boxes().texts(), QStringList("¿Desea guardar los cambios?"));
    EXPECT_EQ(precio(), "16.5000");
    EXPECT_TRUE(w.isNull());

    w = opened<catalog::OpProductos>(main);
    QTest::keyClick(w->txtExistencia, Qt::Key_F6);
    w->TxtCompleto->selectAll();
    w->TxtCompleto->del();
    forms::abrirVentana(new admin::cfgParametros);   // the products window goes to the background
    settle();
    ASSERT_NE(main->activeChild(), w);
    boxes().clear();
    boxes().queue(MsgAnswer::Yes, [&] { EXPECT_EQ(main->activeChild(), w); });
    qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
    settle();
    ASSERT_GE(boxes().texts().size(), 2);
    EXPECT_EQ(boxes().texts().first(), "¿Desea guardar los cambios?");
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(scalar("SELECT Nombre_Completo FROM Producto WHERE ID_Producto=1").toString(), "AGUA");
    boxes().clear();
    boxes().queue(MsgAnswer::No);
    main.reset();
    settle();
    boxes().clear();
}

// The parameter sheet in editing is unsaved work as well.
TEST_F(SalirTest, TheParameterSheetInEditingAsks) {
    std::unique_ptr<shell::MDIPrincipal> main;
    auto* w = opened<admin::cfgParametros>(main);
    w->BotonNuevoModificar(false);
    ASSERT_TRUE(w->editando());
    boxes().clear();
    boxes().queue(MsgAnswer::Cancel);
    main->item("mnuArSalir")->trigger();
    settle();
    EXPECT_EQ(boxes().texts(), QStringList("¿Desea guardar los cambios?"));
    EXPECT_TRUE(main->isVisible());
    boxes().clear();
    boxes().queue(MsgAnswer::No);
    main->item("mnuArSalir")->trigger();
    settle();
    EXPECT_FALSE(main->isVisible());
}

// F12 on the parameter sheet in editing asks as Salir (Ctrl+S) does: Cancelar stays with the
// edit, Sí stores it and the program ends.
TEST_F(SalirTest, F12OnTheParameterSheetAsksAsSalirDoes) {
    std::unique_ptr<shell::MDIPrincipal> main;
    auto* w = opened<admin::cfgParametros>(main);
    QTest::keyClick(w->txtSucursal, Qt::Key_F6);
    settle();
    ASSERT_TRUE(w->editando());
    w->txtSucursal->setFocus();
    w->txtSucursal->selectAll();
    QTest::keyClicks(w->txtSucursal, QStringLiteral("NORTE"));
    for (MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Yes}) {
        boxes().clear();
        boxes().queue(answer);
        QTest::keyClick(w->txtSucursal, Qt::Key_F12);
        settle();
        EXPECT_EQ(boxes().texts(), QStringList("¿Desea guardar los cambios?"));
        EXPECT_EQ(main->isVisible(), answer == MsgAnswer::Cancel);
    }
    EXPECT_EQ(scalar("SELECT Valor_Cad FROM Parametros WHERE ID_Parametro='SUCURSAL'").toString(), "NORTE");
}

// Ctrl+F4 closes the active child window as its close box does, whatever control has the
// keyboard: the switches' grid, a cell of it being typed (asked about, Sí saves what was typed),
// the window maximised; a record window's text box. A new record nothing was typed in is no
// unsaved work: it closes without a question, by Ctrl+F4, the close box or Salir; one typed in asks.
TEST_F(SalirTest, CtrlF4ClosesTheActiveWindowFromAnyControl) {
    const auto ctrlF4 = [] {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_F4, Qt::ControlModifier);
        settle();
    };
    const auto sub = [](QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); };
    std::unique_ptr<shell::MDIPrincipal> main;
    for (bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "at its own size");
        // Another window open behind it.
        QPointer<catalog::OpCategoria> behind = opened<catalog::OpCategoria>(main);
        QPointer<admin::FrmFunciones> w = new admin::FrmFunciones;
        forms::abrirVentana(w);
        settle();
        if (maximised) sub(w)->showMaximized();
        wintest::WindowTest::clickCell(w->sprFunciones, 4, 2);
        ASSERT_TRUE(w->sprFunciones->isAncestorOf(QApplication::focusWidget()));
        boxes().clear();
        ctrlF4();
        EXPECT_TRUE(boxes().texts().isEmpty());
        EXPECT_TRUE(w.isNull()) << "Ctrl+F4 on the grid left the window open";
        EXPECT_FALSE(behind.isNull()) << "Ctrl+F4 closed a window behind the active one";
        EXPECT_TRUE(main->isVisible());

        w = new admin::FrmFunciones;
        forms::abrirVentana(w);
        settle();
        if (maximised) sub(w)->showMaximized();
        wintest::WindowTest::gridKey(w->sprFunciones, Qt::Key_F6);
        ASSERT_TRUE(w->formas().Edicion());
        QWidget* editor = wintest::WindowTest::typeCellOpen(w->sprFunciones, 2, 1, QStringLiteral("TOTAL USD"));
        ASSERT_EQ(QApplication::focusWidget(), editor);
        boxes().queue(MsgAnswer::Cancel);
        ctrlF4();
        EXPECT_EQ(boxes().texts(), QStringList("¿Desea guardar los cambios?"));
        ASSERT_FALSE(w.isNull());
        boxes().clear();
        boxes().queue(MsgAnswer::Yes);
        ctrlF4();
        EXPECT_EQ(boxes().texts(), QStringList("¿Desea guardar los cambios?"));
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(scalar("SELECT Nombre FROM Funciones WHERE Id_Funcion=10").toString(), "TOTAL USD");
        exec(QStringLiteral("UPDATE Funciones SET Nombre='TOTAL EN DOLARES' WHERE Id_Funcion=10"));
        main.reset();
        settle();
    }

    // A new record: untouched it closes without a question, in every way; typed in, it asks.
    const struct {
        const char* name;
        std::function<void(shell::MDIPrincipal&, QWidget*)> close;
    } ways[] = {
        {"Ctrl+F4", [&](shell::MDIPrincipal&, QWidget*) { ctrlF4(); }},
        {"close box", [&](shell::MDIPrincipal&, QWidget* w) { sub(w)->close(); }},
        {"Salir", [](shell::MDIPrincipal& m, QWidget*) { m.item("mnuArSalir")->trigger(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QPointer<catalog::OpCategoria> w = opened<catalog::OpCategoria>(main);
        QTest::keyClick(w->TxtNombre, Qt::Key_Insert);
        settle();
        ASSERT_TRUE(w->formas().Edicion());
        boxes().clear();
        way.close(*main, w);
        settle();
        EXPECT_TRUE(boxes().texts().isEmpty()) << "asked about a new record nobody typed in";
        EXPECT_TRUE(w.isNull());

        w = opened<catalog::OpCategoria>(main);
        QTest::keyClick(w->TxtNombre, Qt::Key_Insert);
        settle();
        w->TxtNombre->setFocus();
        QTest::keyClicks(w->TxtNombre, QStringLiteral("CAFES"));
        boxes().clear();
        boxes().queue(MsgAnswer::Cancel);
        way.close(*main, w);
        settle();
        EXPECT_EQ(boxes().texts(), QStringList("¿Desea guardar los cambios?"));
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(w->TxtNombre->text(), "CAFES");
        boxes().clear();
        boxes().queue(MsgAnswer::No);
        main.reset();
        settle();
        boxes().clear();
    }
    EXPECT_EQ(count("Categoria"), 1);
}

}  // namespace

#include "test_mainwindow.moc"
