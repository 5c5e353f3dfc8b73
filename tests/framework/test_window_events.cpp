// The keys a child window's commands see (WindowEvents): each key press once.
#include "forms/framework/WindowEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A command that opens a window installs that window's application filter while Qt is still
// handing the key to the application's filters: the key's command runs once all the same (run
// twice, a save said failed would be made again and stored).
TEST(WindowEventsKeys, AKeyRunsItsCommandOnceWhenTheCommandInstallsAFilter) {
    QWidget window;
    auto* box = new QLineEdit(&window);
    window.show();
    box->setFocus();
    forms::WindowEvents events;
    events.attach(&window);
    int presses = 0;
    std::vector<std::unique_ptr<QObject>> filters;
    QObject::connect(&events, &forms::WindowEvents::keyPressed, [&](QKeyEvent*) {
        ++presses;
        filters.push_back(std::make_unique<QObject>());
        qApp->installEventFilter(filters.back().get());
    });
    QTest::keyClick(box, Qt::Key_F5);
    EXPECT_EQ(presses, 1);
    QTest::keyClick(box, Qt::Key_F5);
    EXPECT_EQ(presses, 2);
    for (const auto& f : filters) qApp->removeEventFilter(f.get());
}

}  // namespace
