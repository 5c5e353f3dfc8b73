// What a run keeps of the terminals' numbers, on its own: the numbers a terminal's file is read with
// (the newest first, its groups apart of its file before left out), every terminal's numbers for the
// clash rules, and what is recorded and told with a terminal's import.
#include "dayclose/NumberBook.h"

#include <gtest/gtest.h>

using dayclose::NewNumbers;
using dayclose::NumberBook;

namespace {

TEST(NumberBook, AFileIsReadWithTheNewestNumbersAndItsImportRecordsAndTellsThem) {
    NumberBook book;
    // Terminal 19's file now: 99500 took -1; its file before: 99400 took -2, and rows under 99300
    // came in apart as -3; it brought orders 10 to 12.
    book.setKept({{19, {"C\t99500\t-1\n", "C\t99400\t-2\nC\t99300\t-3\nT\t10\t12\nA\t99300\t31012026\n"}}});
    NewNumbers given;
    given.orders.insert(99500, -7);
    given.payments.insert(700, -4);
    book.give(19, given);

    const NewNumbers reading = book.reading(19);
    EXPECT_EQ(reading.orders, (QMap<qint64, qint64>{{99400, -2}, {99500, -7}}));
    EXPECT_EQ(reading.payments, (QMap<qint64, qint64>{{700, -4}}));
    EXPECT_TRUE(reading.apart.isEmpty());
    EXPECT_EQ(reading.owned, (QSet<qint64>{10, 11, 12}));

    const NewNumbers every = book.every().value(19);
    EXPECT_EQ(every.orders, (QMap<qint64, qint64>{{99300, -3}, {99400, -2}, {99500, -7}}));
    EXPECT_EQ(every.apart, (QMap<qint64, QString>{{99300, QStringLiteral("31012026")}}));

    const NumberBook::Imported imported = book.imported(19, {500, 501}, QStringLiteral("TERRAZA19"));
    EXPECT_EQ(imported.text, "C\t99500\t-7\nP\t700\t-4\nT\t500\t501\n");
    EXPECT_EQ(imported.told, QStringList({"TERRAZA19: comanda 99500, ahora -7", "TERRAZA19: pago 700, ahora -4"}));
    // Imported again with nothing new: nothing to record, nothing told; the numbers given are its file's now.
    book.dropGiven();
    const NumberBook::Imported again = book.imported(19, {500, 501}, QStringLiteral("TERRAZA19"));
    EXPECT_TRUE(again.text.isEmpty());
    EXPECT_TRUE(again.told.isEmpty());
    EXPECT_EQ(book.reading(19).orders.value(99500), -7);

    book.staged({40, 3});
    book.staged({20, 9});
    EXPECT_EQ(book.stagedHighest(), (std::pair<qint64, qint64>{40, 9}));
}

}  // namespace
