// Every catalog window is offered to the main window's registry under its class name.
#include "support/WindowTest.h"

#include "catalog/Register.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

class RegisterTest : public wintest::WindowTest {};

TEST_F(RegisterTest, EachNameBuildsItsWindow) {
    QStringList names;
    // The callback runs once per registered name; each factory is called here, so any window that
    // cannot be built fails the test.
    catalog::registerWindows([&](const QString& name, const catalog::WindowFactory& factory) {
        names << name;
        QWidget* w = factory();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), name);
        // The registered name must match the class's own name, so "OpMenu" must build a
        // catalog::OpMenu.
        EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), QStringLiteral("catalog::") + name);
        delete w;
    });
    // These six must each be registered; other names may be too.
    for (const char* name : {"OpCategoria", "OpModoPreparacion", "OpMenu", "OpTipoModificador", "OpGpoModificadores",
                             "OpGpoImpresoras"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
}

}  // namespace
