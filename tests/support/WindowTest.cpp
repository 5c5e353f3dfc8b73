/*
 * Drives widgets through QTest key and mouse events, each followed by settle() so queued events
 * and deferred deletions are processed before the test reads anything. Grid helpers take 1-based
 * column and row numbers and turn them into 0-based model indexes on the grid's visible
 * QTableView. SetUp builds the database fixture, clears the scripted boxes and makes the main
 * window; TearDown undoes this in reverse and fails the test if answers were queued for boxes that
 * never appeared.
 */
#include "support/WindowTest.h"

#include "forms/framework/Controls.h"
#include "forms/framework/FrmBusqueda.h"
#include "grid/Grid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

namespace wintest {

void settle() {
    // A closing window may post the deletion of further objects (its sub-window, a dialog): a few
    // rounds see those through.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A last round processes whatever the final deletions posted.
    QApplication::processEvents();
}

void WindowTest::SetUp() {
    ProgramDbTest::SetUp();
    testsupport::boxes().clear();
    main = std::make_unique<testsupport::FakeMainWindow>();
}

void WindowTest::TearDown() {
    // A loaded FrmBusqueda is unloaded, then the main window destroyed. settle() runs their
    // deferred deletions, so pending box answers are judged only after every window is gone.
    if (auto* f = forms::FrmBusqueda::cargado()) forms::unloadWindow(f);
    main.reset();
    settle();
    EXPECT_FALSE(testsupport::boxes().pending()) << "answers queued for boxes that never came";
    testsupport::boxes().clear();
    ProgramDbTest::TearDown();
}

void WindowTest::key(QWidget* control, int k) {
    control->setFocus();
    QTest::keyClick(control, Qt::Key(k));
    settle();
}

// Key by key, as a keyboard sends them: a character beyond ASCII (ñ, á) comes as a key without a
// key code of its own, carrying the character.
static void keyClicks(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        // ASCII characters go as their own key codes. Anything else, such as ñ, goes as
        // Qt::Key_unknown carrying the character as its text.
        if (c.unicode() < 128) QTest::keyClick(box, c.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void WindowTest::type(QWidget* box, const QString& text) {
    box->setFocus();
    keyClicks(box, text);
    settle();
}

void WindowTest::retype(QWidget* box, const QString& text) {
    box->setFocus();
    // Only a QLineEdit is selected first. Any other widget gets the Backspace without a selection
    // being made.
    if (auto* le = qobject_cast<QLineEdit*>(box)) le->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    keyClicks(box, text);
    settle();
}

void WindowTest::choose(QComboBox* combo, const QString& text) {
    combo->setFocus();
    // The popup is shown and settled first, so the view's visualRect is a real on-screen position
    // to click.
    combo->showPopup();
    settle();
    QAbstractItemView* view = combo->view();
    const int index = combo->findText(text);
    // A failed ASSERT returns from this helper only, and the calling test goes on.
    ASSERT_GE(index, 0) << "no item " << text.toStdString();
    const QModelIndex mi = view->model()->index(index, 0);
    view->scrollTo(mi);
    const QRect rect = view->visualRect(mi);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    settle();
}

// Returns the first visible view with a width, else the first view found, else nullptr when the
// grid has none.
static QTableView* viewOf(grid::Grid* grid) {
    const auto views = grid->findChildren<QTableView*>();
    for (QTableView* v : views)
        if (v->isVisible() && v->width() > 0) return v;
    return views.isEmpty() ? nullptr : views.first();
}

void WindowTest::clickCell(grid::Grid* grid, int col, int row) {
    QTableView* v = viewOf(grid);
    ASSERT_NE(v, nullptr);
    // Column and row are 1-based. For example, clickCell(grid, 2, 1) clicks model index row 0,
    // column 1.
    const QModelIndex mi = v->model()->index(row - 1, col - 1);
    v->scrollTo(mi);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(mi).center());
    settle();
}

void WindowTest::doubleClickCell(grid::Grid* grid, int col, int row) {
    QTableView* v = viewOf(grid);
    ASSERT_NE(v, nullptr);
    const QModelIndex mi = v->model()->index(row - 1, col - 1);
    v->scrollTo(mi);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(mi).center());
    settle();
}

QImage WindowTest::cellImage(grid::Grid* grid, int col, int row) {
    settle();
    QTableView* v = viewOf(grid);
    if (!v) return {};
    const QModelIndex mi = v->model()->index(row - 1, col - 1);
    v->scrollTo(mi);
    settle();
    // The viewport is grabbed after scrolling and settling, so the picture is what was painted at
    // that spot.
    return v->viewport()->grab(v->visualRect(mi)).toImage();
}

int WindowTest::differingPixels(const QImage& a, const QImage& b) {
    // Returns -1 for a null image or differing sizes; otherwise returns the count of pixels whose
    // values differ.
    if (a.isNull() || a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

QWidget* WindowTest::typeCellOpen(grid::Grid* grid, int col, int row, const QString& text) {
    clickCell(grid, col, row);
    // Key by key: the first key opens the cell's editor, the others go to it.
    for (QChar ch : text) {
        // The focus widget is read again for every key because the first key opens the cell's
        // editor and moves the focus to it.
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        settle();
    }
    return QApplication::focusWidget();
}

void WindowTest::typeCell(grid::Grid* grid, int col, int row, const QString& text) {
    // The Return goes to the editor that typeCellOpen returned, which commits the cell.
    QTest::keyClick(typeCellOpen(grid, col, row, text), Qt::Key_Return);
    settle();
}

void WindowTest::gridKey(grid::Grid* grid, int k) {
    QTableView* v = viewOf(grid);
    v->setFocus();
    QTest::keyClick(v, Qt::Key(k));
    settle();
}

void WindowTest::expectColumnsFitTexts(grid::Grid* grid) {
    for (int col = 1; col <= grid->maxCols(); ++col) {
        // Hidden and zero-width columns are skipped. Row 0's text names the column in the failure
        // message as its heading.
        if (grid->isColHidden(col) || grid->colWidth(col) <= 0) continue;
        EXPECT_GE(grid->colWidth(col), grid->maxTextColWidth(col))
            << grid->objectName().toStdString() << " column " << col << " \"" << grid->text(col, 0).toStdString() << '"';
    }
}

void WindowTest::expectWholeOnScreen(grid::Grid* grid) {
    expectColumnsFitTexts(grid);
    QTableView* v = viewOf(grid);
    ASSERT_NE(v, nullptr);
    // The header's total length must fit in the viewport's width, or the columns need a horizontal
    // scroll.
    EXPECT_LE(v->horizontalHeader()->length(), v->viewport()->width())
        << grid->objectName().toStdString() << ": the columns need scrolling";
    // Nothing around the view cuts it: it lies inside each of its parents up to the window.
    const QRect shown(QPoint(0, 0), v->viewport()->size());
    // Walks up from the viewport's parent until a window is reached, stopping after the first
    // QMdiSubWindow, which is checked too.
    for (QWidget* p = v->viewport()->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        EXPECT_TRUE(p->rect().contains(QRect(v->viewport()->mapTo(p, QPoint(0, 0)), shown.size())))
            << grid->objectName().toStdString() << " is cut by " << p->metaObject()->className() << ' '
            << p->objectName().toStdString();
        if (p->inherits("QMdiSubWindow")) break;
    }
}

QStringList WindowTest::column(grid::Grid* grid, int col) {
    QStringList out;
    // Rows run from 1 to maxRows, so row 0 is never read.
    for (int r = 1; r <= grid->maxRows(); ++r)
        if (!grid->isRowHidden(r)) out << grid->text(col, r);
    return out;
}

QStringList WindowTest::takeBoxes() {
    // The texts are taken and then cleared, so each box is reported by one call only.
    QStringList t = testsupport::boxes().texts();
    testsupport::boxes().clear();
    return t;
}

QStringList WindowTest::table(const QString& sql) const {
    QSqlQuery q(db());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        // Each row's values are joined with '|'. A NULL shows as an empty cell.
        for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
        out << cells.join(u'|');
    }
    return out;
}

}  // namespace wintest
