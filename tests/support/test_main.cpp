// The main of every test program: a QApplication (offscreen unless a platform is set), the
// scripted message boxes and file dialogs installed, then GoogleTest.
#include "support/Scripted.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    testsupport::installScriptedServices();
    return RUN_ALL_TESTS();
}
