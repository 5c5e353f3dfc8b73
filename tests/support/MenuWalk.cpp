/*
 * Holds a table of menu items, each with the window class it opens, its caption and optional
 * expectations about maximising and the print button, and walks that table on a real MDIPrincipal.
 * Each row whose window is registered is triggered and checked through the instance
 * shell::openInstance returns, then triggered again to confirm the same instance comes back. The
 * walked items must equal the menu tree's window entries with a registered target. The main window
 * lives in an inner block, so it is destroyed before deferred deletions run and the registry is
 * cleared.
 */
#include "support/MenuWalk.h"

#include "shell/MDIPrincipal.h"
#include "shell/MenuTree.h"
#include "shell/WindowRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

const QList<MenuItemCase>& menuItemCases() {
    // Built once on the first call and returned by reference. The fourth field is maximised (true,
    // false or {} for unset) and the fifth is printButton; for example, {"mnuRepPMIX", ..., {},
    // true} expects the print button and accepts either size.
    static const QList<MenuItemCase> cases = {
        // Site configuration.
        {"mnuParametros", "cfgParametros", "Parametros"},
        {"mnuTerminal", "CfgTerminal", "Terminales"},
        {"mnuUtlConfImpresoras", "CfgImpresora", "Impresora"},
        {"mnuFunciones", "FrmFunciones", "Funciones"},
        {"mnuEmpresas", "CfgEmpresas", "Empresas"},
        {"mnuUtlAdGrupos", "FrmGrupos", "Grupos de trabajo"},
        {"mnuDepartamentos", "FrmDepartamentos", "Departamentos"},
        {"mnuUtlAdFunxgrp", "FrmFunXGrupo", "Permisos X Grupo"},
        {"mnuUtlAdUsr", "FrmUsuarios", "Empleados"},
        // Catalog.
        {"mnuOpCategorias", "OpCategoria", "Categorías"},
        {"mnuUtlConfGposImpresoras", "OpGpoImpresoras", "Grupos de Impresoras"},
        {"mnuOpGpoModificadores", "OpGpoModificadores", "Grupos de Modificadores"},
        {"mnuOpMenu", "OpMenu", "Menus"},
        {"mnuOpModosDePreparacion", "OpModoPreparacion", "Modos de Preparación"},
        {"mnuOpPaquete", "OpPaquete", "Paquetes"},
        {"mnuOpProductos", "OpProductos", "Productos"},
        {"mnuOPSubMenu", "OpSubmenu", "SubMenus"},
        {"mnuOpModificadores", "OpTipoModificador", "Modificadores"},
        // Commercial rules.
        {"mnuOpCortesias", "OpCortesia", "Cortesias"},
        {"mnuOpGpoObsequios", "OpGpoObsequios", "Grupo Obsequios"},
        {"mnuOpGpoPromocional", "OpGpoPromocional", "Grupos Promocionales"},
        {"mnuOpPromociones", "OpPromociones", "Promociones"},
        {"mnuOpTipoImpuesto", "OpTipoImpuestos", "Tipo de Impuestos"},
        {"mnuOpTipoPago", "OpTipoPago", "Tipos de Pago"},
        {"mnuOpTiposAnulacion", "OpTiposAnulacion", "Tipos de Anulación"},
        {"mnuUtlMensajes", "UtlMensajes", "Mensajes"},
        // Sales reports.
        {"mnuRepVentas", "RepVentas", "Reporte de ventas", true, true},
        {"mnuRepPMIX", "RepPMIX", "Informe PMIX - Todos Terminales", {}, true},
        {"mnuProRepLista", "RepListadePrecios", "Lista de precios", {}, true},
        {"mnuProRepEspeciales", "RepEspeciales", "Reporte de especiales", {}, true},
        {"mnuProRepCuentas", "RepCuentas", "Reporte de Cuentas por Comanda", {}, true},
        {"mnuRepDetPagos", "RepListaPagos", "Lista de pagos", {}, true},
        {"mnuRepPagos", "RepPagos", "Informe de Detalles de Pago(Pago)", true, true},
        // Control reports.
        {"mnuProRepCortesias", "RepCortesias", "Cortesias", false},
        {"mnuGoldCard", "RepDetGoldCard", "Gold Card", true},
        {"mnuRepAnulacion", "RepInfoAnulacion", "Informe de Anulaciones Diarias", true},
        {"mnuRepProp", "RepPropinas", "Informe DetallADO de Propinas", true},
        // Labour and sales-comparison reports.
        {"mnuDetHoras", "RepHoras", "Detalle de Horas", {}, true},
        {"mnuResumenHoras", "RepResumenHoras", "Resumen de Horas", {}, true},
        {"mnuHorasEmpleado", "RepOficialHoras", "Horas X Empleado", {}, true},
        {"mnuRepCompEmpleado", "RepCompEmpleado", "Comparación de Ventas por Empleado", {}, true},
        {"mnuRepCompCategoria", "RepCompCategoria", "Comparción de Ventas por Categoria", {}, true},
        {"mnuRepCompArticulos", "RepArticulosXEmpleado", "Comparación de artículos X empleado", {}, true},
    };
    return cases;
}

void expectMenuItemsOpenTheirWindowsOnce(const std::function<void(shell::MDIPrincipal&)>& then) {
    {
        shell::MDIPrincipal main;
        main.resize(1366, 900);
        main.show();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

        QSet<QString> inMenu, inTable;
        // Collects the names of Window-kind entries whose target is registered, to compare with
        // the rows actually walked.
        for (const auto& e : shell::menutree::entries())
            if (e.kind == shell::menutree::Kind::Window && shell::isWindowRegistered(QString::fromUtf8(e.target)))
                inMenu << QString::fromUtf8(e.name);
        for (const MenuItemCase& c : menuItemCases()) {
            const QString item = QString::fromUtf8(c.item), window = QString::fromUtf8(c.window);
            // Rows for unregistered windows are skipped, so each test program checks only the
            // windows its module registered.
            if (!shell::isWindowRegistered(window)) continue;
            inTable << item;
            // Labels every failure inside this iteration with the menu item's name.
            SCOPED_TRACE(c.item);
            main.item(item)->trigger();
            QWidget* w = shell::openInstance(window);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->objectName(), window);
            EXPECT_EQ(main.activeChild(), w);
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
            if (c.printButton) {
                // The print button is checked only when a row expects it; its absence is never
                // asserted.
                EXPECT_TRUE(main.toolButton(20)->isVisible());
            }
            if (c.maximised) {
                auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
                ASSERT_NE(sub, nullptr);
                // Runs only for rows with maximised set, whose value gives the expected state.
                EXPECT_EQ(sub->isMaximized(), *c.maximised);
            }
            main.item(item)->trigger();   // a second time: the same window comes to the front
            EXPECT_EQ(shell::openInstance(window), w);
        }
        // Keeps a walk that checked nothing, for example with no window registered, from passing.
        EXPECT_FALSE(inTable.isEmpty());
        // The sets must be equal, so a registered menu item missing from the table fails, and so
        // does a table row missing from the menu.
        EXPECT_EQ(inMenu, inTable);
        if (then) then(main);
    }
    // Runs any pending deferred deletions after the main window is gone and before the registry is
    // cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::clearRegistry();
}

}  // namespace testsupport
