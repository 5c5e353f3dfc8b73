#pragma once
// Grid and modal-dialog steps of the window tests (cells, combo cells, right clicks, modal dialogs).
#include "support/WindowTest.h"

#include "grid/Grid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace wintest {

// Opens the list of a combo cell with a click and clicks the item.
inline void chooseCell(grid::Grid* grid, int col, int row, const QString& text) {
    wintest::WindowTest::clickCell(grid, col, row);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the combo cell did not open";
    auto* view = popup->findChild<QAbstractItemView*>();
    ASSERT_NE(view, nullptr);
    QModelIndex found;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        if (view->model()->index(i, 0).data().toString() == text) found = view->model()->index(i, 0);
    ASSERT_TRUE(found.isValid()) << "no item " << text.toStdString();
    view->scrollTo(found);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(found).center());
    wintest::settle();
}

// A right click on a cell (the grid's context-menu request).
inline void rightClickCell(grid::Grid* grid, int col, int row) {
    QTableView* view = nullptr;
    for (QTableView* v : grid->findChildren<QTableView*>())
        if (v->isVisible()) view = v;
    ASSERT_NE(view, nullptr);
    const QPoint at = view->visualRect(view->model()->index(row - 1, col - 1)).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &menu);
    wintest::settle();
}

// The row whose column `col` shows the text (0: none).
inline int rowOf(grid::Grid* grid, int col, const QString& text) {
    for (int r = 1; r <= grid->maxRows(); ++r)
        if (grid->text(col, r) == text) return r;
    return 0;
}

// Runs `inside` on the modal dialog of type D that `open` shows, as a person working in it;
// a dialog still open afterwards is cancelled so the test goes on.
template <class D>
void withDialog(const std::function<void()>& open, const std::function<void(D*)>& inside) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        ran = true;
        ASSERT_NE(dialog, nullptr) << "no dialog opened";
        inside(dialog);
        if (auto* still = qobject_cast<D*>(QApplication::activeModalWidget())) still->reject();
    });
    open();
    wintest::settle();
    EXPECT_TRUE(ran);
}

}  // namespace wintest
