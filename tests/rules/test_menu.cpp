// The main window's menu items open the commercial-rules windows, as the program wires them at
// start: one instance each, under the class name it registers with.
#include "rules/Register.h"
#include "shell/MDIPrincipal.h"
#include "shell/MenuTree.h"
#include "shell/WindowRegistry.h"
#include "support/ProgramDb.h"

#include <QAction>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class RulesMenuTest : public testsupport::ProgramDbTest {};

TEST_F(RulesMenuTest, EveryRulesItemOpensItsWindowOnce) {
    rules::registerWindows(shell::registerWindow);
    {
        shell::MDIPrincipal main;
        main.show();
        QStringList opened;
        for (const auto& e : shell::menutree::entries()) {
            if (e.kind != shell::menutree::Kind::Window || !shell::isWindowRegistered(QString::fromUtf8(e.target)))
                continue;
            const QString item = QString::fromUtf8(e.name), window = QString::fromUtf8(e.target);
            main.item(item)->trigger();
            QWidget* w = shell::openInstance(window);
            ASSERT_NE(w, nullptr) << item.toStdString();
            EXPECT_EQ(w->objectName(), window);
            EXPECT_EQ(main.activeChild(), w) << item.toStdString();
            main.item(item)->trigger();   // a second time: the same window comes to the front
            EXPECT_EQ(shell::openInstance(window), w);
            opened << QStringLiteral("%1 %2 %3").arg(item, window, w->windowTitle());
        }
        opened.sort();
        EXPECT_EQ(opened, (QStringList{"mnuOpCortesias OpCortesia Cortesias",
                                       "mnuOpGpoObsequios OpGpoObsequios Grupo Obsequios",
                                       "mnuOpGpoPromocional OpGpoPromocional Grupos Promocionales",
                                       "mnuOpPromociones OpPromociones Promociones",
                                       "mnuOpTipoImpuesto OpTipoImpuestos Tipo de Impuestos",
                                       "mnuOpTipoPago OpTipoPago Tipos de Pago",
                                       "mnuOpTiposAnulacion OpTiposAnulacion Tipos de Anulación",
                                       "mnuUtlMensajes UtlMensajes Mensajes"}));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::clearRegistry();
}

}  // namespace
