#include "platform/MessageBox.h"
#include "platform/System.h"
#include "support/DbFixture.h"
#include "support/Scripted.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBoxService, RecordsShapeAndResolvesEmptyTitle) {
    auto& b = testsupport::boxes();
    b.clear();
    b.queue(MsgAnswer::No);
    EXPECT_EQ(MsgBox("¿Borrar?", MsgButtons::YesNo, MsgIcon::Question, "Categorías"), MsgAnswer::No);
    EXPECT_EQ(MsgBox("Hecho"), MsgAnswer::Ok);
    ASSERT_EQ(b.shown().size(), 2);
    EXPECT_EQ(b.shown()[0].title, "Categorías");
    EXPECT_EQ(b.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(b.shown()[1].title, applicationTitle());
}

TEST(ProgramExit, HandlerInterceptsTheEnd) {
    int seen = -1;
    auto old = setExitHandler([&](int code) { seen = code; });
    endProgram(3);
    setExitHandler(old);
    EXPECT_EQ(seen, 3);
}

class ClusterTest : public testsupport::DbTest {};

TEST_F(ClusterTest, FreshDatabaseComesFromTheTemplate) {
    EXPECT_EQ(scalar("SELECT current_database()").toString(), dbName());
    EXPECT_EQ(scalar("SELECT 1").toInt(), 1);
}
