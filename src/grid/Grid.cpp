/*
 * Implements the grid widget: a Sheet (sheet_) holds the cells' text, styles, spans and sizes, and
 * one GridModel and GridDelegate show it in a main GridTableView and in up to three band views
 * over frozen rows and columns. Setters change the sheet, then tell the model (refresh,
 * cellsChanged) or push sizes and spans into every view (applyColumn, applyRow, applySpans).
 * Between beginFill and endFill those view updates wait and are made once at the end. Cursor moves
 * made by the code are counted by CodeMove, so only the user's raise leaveCell. The grid counts
 * rows and columns from 1, the model from 0.
 */
#include "grid/GridImpl.h"
#include "platform/LockWait.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace grid {

using gridsheet::Style;
using gridview::GridTableView;

namespace {

// Keeps the frozen bands over the main view when it changes size.
class BandFilter : public QObject {
public:
    BandFilter(Grid::Impl* impl, QObject* parent) : QObject(parent), impl_(impl) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A resize or show of the main view or its viewport changes the room the bands cover, so
        // they are placed again; the event still goes on to its receiver.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) impl_->layoutBands();
        return QObject::eventFilter(watched, event);
    }

private:
    Grid::Impl* impl_;
};

struct CodeMove {
    // Counts nested code moves of the current cell; currentMoved ignores every change while the
    // count is above zero, and the destructor lowers it again even on an early return.
    explicit CodeMove(Grid::Impl* d) : d_(d) { ++d_->codeMove; }
    ~CodeMove() { --d_->codeMove; }
    Grid::Impl* d_;
};

// A style carrying only the given field flags in set; each setter below fills in those fields and
// hands it to setStyle.
Style styleOf(unsigned field) {
    Style s;
    s.set = field;
    return s;
}

}  // namespace

// --- Host ----------------------------------------------------------------------------------------

QFont Grid::Impl::cellFont(const Style& s) const {
    // Starts from the grid's own font and overrides only what the style has set; an empty family
    // or a size of zero or less leaves the grid's own.
    QFont f = q->font();
    if (s.has(Style::FontName) && !s.fontName.isEmpty()) f.setFamily(s.fontName);
    if (s.has(Style::FontSize) && s.fontSize > 0) f.setPointSizeF(s.fontSize);
    if (s.has(Style::Bold)) f.setBold(s.bold);
    if (s.has(Style::Underline)) f.setUnderline(s.underline);
    if (s.has(Style::Italic)) f.setItalic(s.italic);
    return f;
}

void Grid::Impl::userChanged(int col, int row) {
    // With any formula on the sheet one typed value may change other cells, so the whole sheet is
    // redrawn before the change is told.
    if (hasFormulas) refreshAll();
    Q_EMIT q->changed(col, row);
}

void Grid::Impl::userChoseCombo(int col, int row) { Q_EMIT q->comboSelected(col, row); }

void Grid::Impl::userButton(int col, int row, int state) { Q_EMIT q->buttonClicked(col, row, state); }

void Grid::Impl::userClicked(QTableView* v, int col, int row) {
    // The click is told first; the list is opened only for a combo cell that can be edited and is
    // the view's current cell.
    Q_EMIT q->clicked(col, row);
    // A click on a combo cell that accepts input opens its list.
    if (sheet_.valid(col, row) && sheet_.effective(col, row).type == GridCellType::Combo &&
        model->editable(col, row)) {
        // The model counts from 0, the sheet from 1.
        const QModelIndex idx = model->index(row - 1, col - 1);
        if (v->currentIndex() == idx) {
            v->edit(idx);
            // Its list opens from the event loop, never inside a statement's wait (a popup would
            // take the input past the wait's box).
            if (QComboBox* cb = delegate->lastCombo()) platform::postAfterWaits(cb, [cb] { cb->showPopup(); });
        }
    }
}

void Grid::Impl::userDoubleClicked(int col, int row) { Q_EMIT q->doubleClicked(col, row); }

namespace {

// A bound of a number cell's range as the user types it: no trailing zeros.
QString bound(double v, int decimals) {
    // Decimals are clamped to 0..10, then trailing zeros and a bare point are cut: 2.50 with 2
    // decimals gives "2.5", 100 with 0 decimals stays "100" (no point, nothing cut), and -0.001
    // with 2 decimals gives "-0.00", then "-0", then "0".
    QString t = QString::number(v, 'f', std::clamp(decimals, 0, 10));
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// The title of the window the grid stands in (the MDI child, or the top-level window).
QString windowTitleOf(const QWidget* w) {
    while (w->parentWidget() && !w->isWindow() && !w->parentWidget()->inherits("QMdiSubWindow")) w = w->parentWidget();
    // The loop climbs until it reaches a window or a widget whose parent is an MDI sub-window, and
    // the title is that widget's.
    return w->windowTitle();
}

// The message shown when a value typed into a cell is refused: the cell (its column's heading, or
// its letters, and its row) and what the cell takes.
QString refusedValueMessage(const gridsheet::Sheet& sheet, int col, int row, const QString& text) {
    const Style s = sheet.effective(col, row);
    const QString heading = sheet.col(col).header.trimmed();
    QString what;
    switch (s.type) {
    case GridCellType::Time:
        what = QStringLiteral("una hora de 00:00:00 a 23:59:59 (hh:mm o hh:mm:ss)");
        break;
    default: {
        const QString kind = s.type == GridCellType::Currency ? QStringLiteral("un importe")
                             : s.type == GridCellType::Percent ? QStringLiteral("un porcentaje")
                                                               : QStringLiteral("un número");
        const QString places = s.decimals > 0
                                   ? QStringLiteral("con hasta %1 decimales (punto o coma decimal)").arg(s.decimals)
                                   : QStringLiteral("sin decimales");
        // Example: a Currency cell with 2 decimals and the range 0 to 999.5 asks for "un importe
        // de 0 a 999.5, con hasta 2 decimales (punto o coma decimal)".
        what = QStringLiteral("%1 de %2 a %3, %4").arg(kind, bound(s.min, s.decimals), bound(s.max, s.decimals), places);
        break;
    }
    }
    // A column with an empty heading is named by its letters from columnLetters, else by its
    // heading in quotes.
    return QStringLiteral("No se aceptó \"%1\" en la columna %2, renglón %3: escriba %4. La celda conserva su valor "
                          "anterior.")
        .arg(text, heading.isEmpty() ? gridsheet::columnLetters(col) : QStringLiteral("\"%1\"").arg(heading))
        .arg(row)
        .arg(what);
}

}  // namespace

void Grid::Impl::userRefused(int col, int row, const QString& text) {
    // refusals only rises; commitEdits compares it before and after a commit to learn whether a
    // value was refused.
    ++refusals;
    Q_EMIT q->refused(col, row, text);
    // Shown once the cell's editor has closed: a box opened while it is still open would take its
    // focus and have it commit (and be refused) again.
    const QString message = refusedValueMessage(sheet_, col, row, text);
    // Message and title are worked out now and copied into the posted call, which runs later.
    const QString title = windowTitleOf(q);
    platform::postAfterWaits(q, [message, title] {
        platform::MsgBox(message, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation, title);
    });
}

void Grid::Impl::currentMoved(QTableView* v, const QModelIndex& current, const QModelIndex& previous) {
    // Only moves in the main view made by the user and coming from a valid cell are told; moves
    // under CodeMove and moves in the bands are not.
    if (v != view || codeMove > 0 || !previous.isValid()) return;
    bool cancel = false;
    // Both new coordinates are -1 when the move leaves no current cell.
    const int nc = current.isValid() ? current.column() + 1 : -1;
    const int nr = current.isValid() ? current.row() + 1 : -1;
    Q_EMIT q->leaveCell(previous.column() + 1, previous.row() + 1, nc, nr, cancel);
    // A handler that sets cancel sends the cursor back, but only if the previous cell is still
    // inside the sheet; the guard keeps that move from raising leaveCell again.
    if (cancel && previous.row() < sheet_.rows() && previous.column() < sheet_.cols()) {
        CodeMove guard(this);
        view->setCurrentIndex(model->index(previous.row(), previous.column()));
    }
}

bool Grid::Impl::keyDown(QTableView* v, int key, Qt::KeyboardModifiers modifiers) {
    Q_EMIT q->keyDown(key, modifiers);
    // In MultiRow mode Enter toggles the selection of the current row and returns true as handled;
    // every other key is only told and returns false.
    if (selMode == GridSelectionMode::MultiRow && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        const QModelIndex cur = v->currentIndex();
        if (cur.isValid())
            v->selectionModel()->select(cur, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        return true;
    }
    return false;
}

// --- Geometry ------------------------------------------------------------------------------------

double Grid::Impl::charWidth() const {
    const QFontMetricsF fm(q->font());
    // The wider of the average character and the digit 0: the unit column widths are counted in.
    return std::max(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('0')));
}

// Nine characters plus 4 px; a character width of 7 px gives 67 px.
int Grid::Impl::defaultColPx() const { return qRound(9.0 * charWidth() + 4); }

// The font's line height plus 6 px of room.
int Grid::Impl::defaultRowPx() const { return QFontMetrics(q->font()).height() + 6; }

int Grid::Impl::colPx(int c) const {
    const auto& col = sheet_.col(c);
    if (col.hidden || col.width == 0) return 0;
    // A hidden or zero-width column takes 0 px, a negative width means the default, and 5
    // characters at 7 px each give qRound(5 * 7 + 4) = 39 px, at least 1.
    return col.width < 0 ? defaultColPx() : std::max(1, qRound(col.width * charWidth() + 4));
}

int Grid::Impl::rowPx(int r) const {
    const auto& row = sheet_.row(r);
    if (row.hidden) return 0;
    // Heights are kept in points: 15 pt at 96 dpi gives 15 * 96 / 72 = 20 px; a height of 0 still
    // gives 1 px.
    return row.height < 0 ? defaultRowPx() : std::max(1, qRound(row.height * q->logicalDpiY() / 72.0));
}

int Grid::Impl::headerRowPx() const { return defaultRowPx(); }

QList<GridTableView*> Grid::Impl::views() const {
    // The main view first, then whichever frozen bands exist; every size, span and header change
    // below goes to all of them.
    QList<GridTableView*> list{view};
    for (GridTableView* b : {bandTop, bandLeft, bandCorner})
        if (b) list << b;
    return list;
}

void Grid::Impl::applyColumn(int c) {
    if (fill > 0) return;   // the fill's end applies every column
    const auto& col = sheet_.col(c);
    // A width of zero hides the column as hidden does; a hidden column keeps in each view the
    // width it last had.
    const bool hide = col.hidden || col.width == 0;
    for (GridTableView* v : views()) {
        v->setColumnHidden(c - 1, hide);
        if (!hide) v->setColumnWidth(c - 1, colPx(c));
    }
}

// Like applyColumn, skipped during a fill, whose end runs syncAll for every row.
void Grid::Impl::applyRow(int r) {
    if (fill > 0) return;
    const auto& row = sheet_.row(r);
    for (GridTableView* v : views()) {
        v->setRowHidden(r - 1, row.hidden);
        if (!row.hidden) v->setRowHeight(r - 1, rowPx(r));
    }
}

void Grid::Impl::applySpans() {
    if (fill > 0) return;
    for (GridTableView* v : views()) {
        // Every span is cleared and set again in each view, so a span the sheet removed leaves the
        // views too.
        v->clearSpans();
        for (const auto& s : sheet_.spans()) v->setSpan(s.row - 1, s.col - 1, s.rows, s.cols);
    }
}

void Grid::Impl::syncAll() {
    if (fill > 0) return;
    // The default sizes go into the headers first, so sections that no row or column sets take
    // them.
    const int rowPxDefault = defaultRowPx();
    for (GridTableView* v : views()) {
        v->horizontalHeader()->setDefaultSectionSize(defaultColPx());
        v->verticalHeader()->setDefaultSectionSize(rowPxDefault);
    }
    for (int c = 1; c <= sheet_.cols(); ++c) applyColumn(c);
    const QList<GridTableView*> all = views();
    for (int r = 1; r <= sheet_.rows(); ++r) {
        const auto& row = sheet_.row(r);
        // Hidden rows and rows with a height of their own go through applyRow; the others are set
        // to the default only in a view whose row differs, so rows already right are not touched.
        if (row.hidden || row.height >= 0) applyRow(r);
        else
            for (GridTableView* v : all)
                if (v->isRowHidden(r - 1) || v->rowHeight(r - 1) != rowPxDefault) {
                    v->setRowHidden(r - 1, false);
                    v->setRowHeight(r - 1, rowPxDefault);
                }
    }
    // Spans and the bands' places come after every size, since the bands' extent is read from the
    // headers' section sizes.
    applySpans();
    layoutBands();
}

void Grid::Impl::refresh(const GridRange& range) {
    if (hasFormulas) {
        refreshAll();
        return;
    }
    int c1, r1, c2, r2;
    // resolve gives the range's corners within the sheet; a range it cannot resolve changes
    // nothing.
    if (sheet_.resolve(range, c1, r1, c2, r2)) model->cellsChanged(c1, r1, c2, r2);
}

void Grid::Impl::refreshAll() {
    // An empty sheet has no cells to tell the model about.
    if (sheet_.rows() > 0 && sheet_.cols() > 0) model->cellsChanged(1, 1, sheet_.cols(), sheet_.rows());
}

void Grid::Impl::setStyle(const GridRange& range, const Style& style) {
    // The sheet takes the style first, then the model is told of the same range (or of everything
    // when formulas exist).
    sheet_.apply(range, style);
    refresh(range);
}

void Grid::Impl::configureView(GridTableView* v) {
    // Every view, main or band, shares the one model and delegate, so a band draws the same cells
    // as the main view.
    v->setModel(model);
    v->setItemDelegate(delegate);
    // The grid lines are drawn with each cell (GridDelegate), leaving out those a text runs over.
    v->setShowGrid(false);
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(v, &QWidget::customContextMenuRequested, q, [this] { Q_EMIT q->rightClicked(); });
    v->horizontalHeader()->setDefaultSectionSize(defaultColPx());
    v->verticalHeader()->setDefaultSectionSize(defaultRowPx());
    // Rows cannot be resized by dragging their heading; columns can, and the constructor passes
    // such a drag on to the bands.
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->horizontalHeader()->setHighlightSections(false);
    // Text running on into neighbouring cells is repainted with the whole view.
    QObject::connect(model, &QAbstractItemModel::dataChanged, v, [v] { v->viewport()->update(); });
}

void Grid::Impl::updateBands() {
    auto makeBand = [this]() {
        // The band is created over the main view and shares its settings; its headers show or hide
        // as the main view's do.
        auto* b = new GridTableView(this, view);
        configureView(b);
        // The shared selection model makes a cell selected in a band selected in the main view,
        // and the other way round.
        b->setSelectionModel(view->selectionModel());
        b->setSelectionMode(view->selectionMode());
        b->setSelectionBehavior(view->selectionBehavior());
        // Bands take no focus and have no scroll bars of their own; they move only by following
        // the main view's scroll bar values.
        b->setFocusPolicy(Qt::NoFocus);
        b->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        b->setFrameShape(QFrame::NoFrame);
        b->setScrollLocked(true);
        b->setAutoScroll(false);
        b->horizontalHeader()->setVisible(view->horizontalHeader()->isVisible());
        b->verticalHeader()->setVisible(view->verticalHeader()->isVisible());
        b->show();
        return b;
    };
    auto drop = [](GridTableView*& b) {
        delete b;
        b = nullptr;
    };
    // A new top band follows the main view's horizontal scrolling and a new left band its vertical
    // scrolling; the corner band never scrolls. Each band is made once and deleted when its count
    // drops to 0.
    if (frozenRows > 0 && !bandTop) {
        bandTop = makeBand();
        QObject::connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, bandTop->horizontalScrollBar(),
                         &QScrollBar::setValue);
    } else if (frozenRows == 0 && bandTop) {
        drop(bandTop);
    }
    if (frozenCols > 0 && !bandLeft) {
        bandLeft = makeBand();
        QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, bandLeft->verticalScrollBar(),
                         &QScrollBar::setValue);
    } else if (frozenCols == 0 && bandLeft) {
        drop(bandLeft);
    }
    if (frozenRows > 0 && frozenCols > 0 && !bandCorner) bandCorner = makeBand();
    else if ((frozenRows == 0 || frozenCols == 0) && bandCorner) drop(bandCorner);
    // Every view learns the frozen counts; syncAll then gives the bands the sheet's sizes and
    // spans and places them.
    for (GridTableView* v : views()) v->setFrozen(frozenRows, frozenCols);
    syncAll();
}

void Grid::Impl::layoutBands() {
    if (fill > 0) return;
    // With no band there is nothing to place.
    if (!bandTop && !bandLeft && !bandCorner) return;
    const int fw = view->frameWidth();
    const int vh = view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0;
    const int hh = view->horizontalHeader()->isVisible() ? view->horizontalHeader()->height() : 0;
    // Pixel length of the first count sections, read as the end of the last one: two frozen rows
    // of 20 px give 20 + 20 = 40. The count is cut to the header's sections, and 0 gives 0.
    auto extent = [](QHeaderView* h, int count) {
        count = std::min(count, h->count());
        return count > 0 ? h->sectionPosition(count - 1) + h->sectionSize(count - 1) : 0;
    };
    const int rowsH = extent(view->verticalHeader(), frozenRows);
    const int colsW = extent(view->horizontalHeader(), frozenCols);
    for (GridTableView* b : {bandTop, bandLeft, bandCorner}) {
        if (!b) continue;
        b->verticalHeader()->setFixedWidth(vh);
        b->horizontalHeader()->setFixedHeight(hh);
    }
    // Each band starts at the main view's frame corner: the left band covers the frozen columns
    // over the viewport's height, the top band the frozen rows over its width, the corner their
    // crossing. Raising in this order keeps the corner on top.
    if (bandLeft) {
        bandLeft->setGeometry(fw, fw, vh + colsW, hh + view->viewport()->height());
        // The scroll value is copied here too, since the connection only carries later changes.
        bandLeft->verticalScrollBar()->setValue(view->verticalScrollBar()->value());
        bandLeft->raise();
    }
    if (bandTop) {
        bandTop->setGeometry(fw, fw, vh + view->viewport()->width(), hh + rowsH);
        bandTop->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value());
        bandTop->raise();
    }
    if (bandCorner) {
        bandCorner->setGeometry(fw, fw, vh + colsW, hh + rowsH);
        bandCorner->raise();
    }
}

// --- Grid ----------------------------------------------------------------------------------------

Grid::Grid(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The model and the delegate are made before any view, which configureView hands them to.
    d->model = new gridview::GridModel(d.get(), this);
    d->delegate = new gridview::GridDelegate(d.get(), this);
    d->view = new GridTableView(d.get(), this);
    d->view->setObjectName(QStringLiteral("gridView"));
    d->configureView(d->view);
    layout->addWidget(d->view);
    // Focus given to the grid goes to the main view.
    setFocusProxy(d->view);
    setSelectionMode(GridSelectionMode::Cells);
    d->bandFilter = new BandFilter(d.get(), this);
    // The filter watches both the view and its viewport, since either one changing size moves
    // where the bands go.
    d->view->installEventFilter(d->bandFilter);
    d->view->viewport()->installEventFilter(d->bandFilter);
    auto relayout = [this] { d->layoutBands(); };
    // A header changing its geometry, such as the row headings growing wider, moves the bands'
    // inner edges.
    connect(d->view->horizontalHeader(), &QHeaderView::geometriesChanged, this, relayout);
    connect(d->view->verticalHeader(), &QHeaderView::geometriesChanged, this, relayout);
    // A column the user widens by dragging its heading widens in the frozen bands too.
    connect(d->view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int size) {
        // Each band takes the new width only where it differs, then the bands are placed again for
        // the frozen columns' new extent.
        for (GridTableView* b : {d->bandTop, d->bandLeft, d->bandCorner})
            if (b && b->columnWidth(i) != size) b->setColumnWidth(i, size);
        d->layoutBands();
    });
}

Grid::~Grid() {
    // The views go first, then the model and the delegate, all before the state they point at.
    delete d->view;
    d->view = nullptr;
    // The band pointers are cleared with the main view's; this destructor deletes none of the
    // bands itself.
    d->bandTop = d->bandLeft = d->bandCorner = nullptr;
    delete d->delegate;
    delete d->model;
}

void Grid::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && d->view) {
        d->syncAll();   // widths and heights count in characters and points of the grid's font
        d->refreshAll();
    }
}

int Grid::maxRows() const { return d->sheet_.rows(); }

void Grid::beginFill() {
    // Fills nest: only the outermost call clears the remembered active cell and freezes the model;
    // an inner one only counts.
    if (d->fill++ > 0) return;
    d->fillCol = d->fillRow = 0;
    d->model->setFrozen(true);
}

void Grid::endFill() {
    // An endFill with no fill open does nothing, and an inner one only lowers the count; only the
    // outermost goes on.
    if (d->fill == 0 || --d->fill > 0) return;
    // One reset tells the views the whole sheet; then sizes, spans and bands, and the active cell:
    // the one the program chose during the fill, else the one it was on (within the sheet).
    const QModelIndex cur = d->view->currentIndex();
    {
        // The guard keeps the reset and the cursor set back from raising leaveCell.
        CodeMove guard(d.get());
        d->model->beginReset();
        d->model->setFrozen(false);
        d->model->endReset();
        d->syncAll();
        // Example: the view was on row 30 and the fill left 10 rows, so the cursor goes to row 10
        // (index min(29, 9) = 9), with NoUpdate so the selection stays as it is.
        if (d->fillRow == 0 && cur.isValid() && maxRows() > 0 && maxCols() > 0)
            d->view->selectionModel()->setCurrentIndex(
                d->model->index(std::min(cur.row(), maxRows() - 1), std::min(cur.column(), maxCols() - 1)),
                QItemSelectionModel::NoUpdate);
    }
    // A cell chosen during the fill is set once fill is back to 0, so setActiveCell moves there
    // instead of remembering it again.
    if (d->fillRow > 0) setActiveCell(d->fillCol, d->fillRow);
}

bool Grid::filling() const { return d->fill > 0; }

bool Grid::commitEdit() { return d->delegate->finishEdit(true); }
bool Grid::cancelEdit() { return d->delegate->finishEdit(false); }

bool Grid::commitEdits(QWidget* window) {
    if (!window) return true;
    bool accepted = true;
    for (Grid* g : window->findChildren<Grid*>()) {
        // A refusal is seen as this grid's refusals count rising during its commit; every grid is
        // committed, even after one has refused.
        const int before = g->d->refusals;
        g->commitEdit();
        if (g->d->refusals != before) accepted = false;
    }
    return accepted;
}

bool Grid::cancelEdits(QWidget* window) {
    bool dropped = false;
    // True when any grid dropped an edit; cancelEdit runs before the ||, so every grid is
    // cancelled.
    if (window)
        for (Grid* g : window->findChildren<Grid*>()) dropped = g->cancelEdit() || dropped;
    return dropped;
}

void Grid::setMaxRows(int rows) {
    // A negative count becomes 0, and an unchanged count does nothing.
    rows = std::max(0, rows);
    const int old = d->sheet_.rows();
    if (rows == old) return;
    CodeMove guard(d.get());
    // The span count before the change: a span that the new size cuts away makes the views' spans
    // be set again.
    const size_t spans = d->sheet_.spans().size();
    // The model is told before and after the sheet changes size.
    d->model->rowsChanging(old, rows, false);
    d->sheet_.setRows(rows);
    d->model->rowsChanging(old, rows, true);
    // An emptied sheet holds no formulas any more.
    if (rows == 0) d->hasFormulas = false;
    if (spans != d->sheet_.spans().size()) d->applySpans();
    if (d->hasFormulas) d->refreshAll();
    d->layoutBands();
}

int Grid::maxCols() const { return d->sheet_.cols(); }

void Grid::setMaxCols(int cols) {
    cols = std::max(0, cols);
    const int old = d->sheet_.cols();
    if (cols == old) return;
    CodeMove guard(d.get());
    const size_t spans = d->sheet_.spans().size();
    d->model->colsChanging(old, cols, false);
    d->sheet_.setCols(cols);
    d->model->colsChanging(old, cols, true);
    // Only the new columns need their widths and hidden state in the views.
    for (int c = old + 1; c <= cols; ++c) d->applyColumn(c);
    if (spans != d->sheet_.spans().size()) d->applySpans();
    d->layoutBands();
}

int Grid::dataRowCount() const { return d->sheet_.lastDataRow(); }

QString Grid::text(int col, int row) const {
    // Row 0 is the heading row: reading or writing it reaches the column's heading.
    if (row == 0) return colHeaderText(col);
    return d->sheet_.text(col, row);
}

void Grid::setText(int col, int row, const QString& text) {
    if (row == 0) {
        setColHeaderText(col, text);
        return;
    }
    // A cell outside the sheet is left alone.
    if (!d->sheet_.valid(col, row)) return;
    d->sheet_.write(col, row, text);
    d->refresh(GridRange::cell(col, row));
}

QString Grid::value(int col, int row) const {
    if (row == 0) return colHeaderText(col);
    return d->sheet_.value(col, row);
}

void Grid::setValue(int col, int row, const QString& value) { setText(col, row, value); }

void Grid::setFormula(int col, int row, const QString& formula) {
    if (!d->sheet_.valid(col, row)) return;
    d->sheet_.setFormula(col, row, formula);
    // Once a formula is set, hasFormulas makes every later change redraw the whole sheet; in this
    // file only setMaxRows(0) clears it.
    d->hasFormulas = true;
    d->refreshAll();
}

void Grid::setCellType(const GridRange& range, GridCellType type) {
    Style s = styleOf(Style::Type);
    s.type = type;
    d->setStyle(range, s);
}

GridCellType Grid::cellType(int col, int row) const { return d->sheet_.effective(col, row).type; }

void Grid::setDecimals(const GridRange& range, int decimals) {
    Style s = styleOf(Style::Decimals);
    // Decimals are clamped to 0..15.
    s.decimals = std::clamp(decimals, 0, 15);
    d->setStyle(range, s);
}

void Grid::setThousandsSeparator(const GridRange& range, bool on) {
    Style s = styleOf(Style::Thousands);
    s.thousands = on;
    d->setStyle(range, s);
}

void Grid::setCurrencySymbol(const GridRange& range, const QString& symbol) {
    Style s = styleOf(Style::Symbol);
    s.symbol = symbol;
    d->setStyle(range, s);
}

void Grid::setNumberRange(const GridRange& range, double min, double max) {
    Style s = styleOf(Style::Min | Style::Max);
    // The bounds are put in order: setNumberRange(range, 10, 1) keeps 1 to 10.
    s.min = std::min(min, max);
    s.max = std::max(min, max);
    d->setStyle(range, s);
}

void Grid::setDateRange(const GridRange& range, const QDate& first, const QDate& last) {
    Style s = styleOf(Style::Min | Style::Max);
    // Dates share the Min and Max fields as Julian day numbers, the same numbers dateValue checks.
    s.min = double(std::min(first, last).toJulianDay());
    s.max = double(std::max(first, last).toJulianDay());
    d->setStyle(range, s);
}

QDate gridDate(const QString& text) { return gridsheet::parseDate(text); }

QDate Grid::dateValue(int col, int row) const {
    if (!d->sheet_.valid(col, row)) return QDate();
    const Style s = d->sheet_.effective(col, row);
    const QDate date = gridsheet::parseDate(d->sheet_.rawText(col, row));
    // A null date when the text is no date or lies outside the range that setDateRange set.
    if (!date.isValid() || date.toJulianDay() < s.min || date.toJulianDay() > s.max) return QDate();
    return date;
}

void Grid::setMaxLength(const GridRange& range, int length) {
    Style s = styleOf(Style::MaxLength);
    // A negative length becomes 0.
    s.maxLength = std::max(0, length);
    d->setStyle(range, s);
}

void Grid::setComboItems(const GridRange& range, const QString& itemsJoinedByTab) {
    Style s = styleOf(Style::Items);
    // An empty text leaves the list empty; splitting it would give one empty item.
    if (!itemsJoinedByTab.isEmpty()) s.items = itemsJoinedByTab.split(QLatin1Char('\t'));
    d->setStyle(range, s);
}

QStringList Grid::comboItems(int col, int row) const { return d->sheet_.effective(col, row).items; }

int Grid::comboIndex(int col, int row) const { return d->sheet_.comboIndex(col, row); }

void Grid::setComboIndex(int col, int row, int index) {
    if (!d->sheet_.valid(col, row)) return;
    // A cell outside the sheet is left alone; only that cell is redrawn.
    d->sheet_.setComboIndex(col, row, index);
    d->refresh(GridRange::cell(col, row));
}

void Grid::setCaption(const GridRange& range, const QString& caption) {
    Style s = styleOf(Style::Caption);
    s.caption = caption;
    d->setStyle(range, s);
}

void Grid::setAlignment(const GridRange& range, GridAlign align) {
    Style s = styleOf(Style::Align);
    s.align = align;
    d->setStyle(range, s);
}

void Grid::setFontName(const GridRange& range, const QString& family) {
    Style s = styleOf(Style::FontName);
    s.fontName = family;
    d->setStyle(range, s);
}

void Grid::setFontSize(const GridRange& range, double points) {
    Style s = styleOf(Style::FontSize);
    s.fontSize = points;
    d->setStyle(range, s);
}

void Grid::setBold(const GridRange& range, bool on) {
    Style s = styleOf(Style::Bold);
    s.bold = on;
    d->setStyle(range, s);
}

void Grid::setUnderline(const GridRange& range, bool on) {
    Style s = styleOf(Style::Underline);
    s.underline = on;
    d->setStyle(range, s);
}

bool Grid::isBold(int col, int row) const { return d->sheet_.effective(col, row).bold; }

void Grid::setBackColor(const GridRange& range, const QColor& color) {
    Style s = styleOf(Style::Back);
    s.back = color;
    d->setStyle(range, s);
}

void Grid::setForeColor(const GridRange& range, const QColor& color) {
    Style s = styleOf(Style::Fore);
    s.fore = color;
    d->setStyle(range, s);
}

QColor Grid::backColor(int col, int row) const {
    const Style s = d->sheet_.effective(col, row);
    // A cell with no back colour of its own gives an invalid QColor.
    return s.has(Style::Back) ? s.back : QColor();
}

void Grid::setBorder(const GridRange& range, int edges, GridBorderStyle style, const QColor& color) {
    int c1, r1, c2, r2;
    if (!d->sheet_.resolve(range, c1, r1, c2, r2)) return;
    const gridsheet::Edge edge{int(style), color};
    enum { L, R, T, B };
    // Each cell of the resolved block gets the edges named in edges; a range that does not resolve
    // changes nothing.
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            // A cell's four edges are allocated on first need; sides not named keep what they had.
            auto& own = d->sheet_.at(c, r).edges;
            if (!own) own = std::make_unique<std::array<gridsheet::Edge, 4>>();
            auto& e = *own;
            if (edges & BorderLeft) e[L] = edge;
            if (edges & BorderRight) e[R] = edge;
            if (edges & BorderTop) e[T] = edge;
            if (edges & BorderBottom) e[B] = edge;
            // Outline sets only the block's outer sides: left on column c1, right on c2, top on
            // row r1, bottom on r2.
            if (edges & BorderOutline) {
                if (c == c1) e[L] = edge;
                if (c == c2) e[R] = edge;
                if (r == r1) e[T] = edge;
                if (r == r2) e[B] = edge;
            }
        }
    d->model->cellsChanged(c1, r1, c2, r2);
}

GridBorderStyle Grid::borderStyle(int col, int row, GridBorderEdge edge) const {
    const gridsheet::Cell* cell = d->sheet_.find(col, row);
    if (!cell) return GridBorderStyle::None;
    // Only a single edge flag maps to an index; any other value, or a cell with no edges, gives
    // None.
    const int i = edge == BorderLeft ? 0 : edge == BorderRight ? 1 : edge == BorderTop ? 2 : edge == BorderBottom ? 3 : -1;
    return i < 0 || !cell->edges ? GridBorderStyle::None : GridBorderStyle((*cell->edges)[size_t(i)].style);
}

void Grid::addSpan(int col, int row, int numCols, int numRows) {
    d->sheet_.addSpan(col, row, numCols, numRows);
    d->applySpans();
}

void Grid::removeSpan(int col, int row) {
    d->sheet_.removeSpan(col, row);
    d->applySpans();
}

GridRange Grid::spanAt(int col, int row) const {
    // A cell in no span is a one-cell range of its own.
    if (const auto* s = d->sheet_.spanAt(col, row)) return {s->col, s->row, s->col + s->cols - 1, s->row + s->rows - 1};
    return GridRange::cell(col, row);
}

void Grid::setColWidth(int col, double characters) {
    if (col < 1 || col > maxCols()) return;
    // Widths are in characters; a negative width becomes 0, which hides the column.
    d->sheet_.col(col).width = std::max(0.0, characters);
    d->applyColumn(col);
    d->layoutBands();
}

double Grid::colWidth(int col) const {
    if (col < 1 || col > maxCols()) return 0;
    const double w = d->sheet_.col(col).width;
    // A column on the default width reports 9 characters, the count defaultColPx uses.
    return w < 0 ? 9.0 : w;
}

namespace {

// Widths of texts in the fonts of one column: a quick estimate from each letter's width (kept per
// font), and the exact width measured only for the texts that may be the widest.
class ColumnTextWidths {
public:
    explicit ColumnTextWidths(const Grid::Impl& d) : d_(d) {}

    // Fonts are told apart by the style's font fields and by which of them are set; a style not
    // yet seen adds a font with empty caches.
    int fontOf(const gridsheet::Style& s) {
        for (int i = 0; i < int(fonts_.size()); ++i) {
            const Font& f = fonts_[size_t(i)];
            if (f.name == s.fontName && f.size == s.fontSize && f.bold == s.bold && f.italic == s.italic &&
                f.underline == s.underline && f.flags == (s.set & kFontFlags))
                return i;
        }
        fonts_.push_back({s.fontName, s.fontSize, s.bold, s.italic, s.underline, s.set & kFontFlags,
                          QFontMetricsF(d_.cellFont(s)), {}, {}});
        return int(fonts_.size()) - 1;
    }
    double estimate(int font, const QString& text) {
        Font& f = fonts_[size_t(font)];
        double w = 0;
        for (const QChar ch : text) {
            auto it = f.letters.constFind(ch.unicode());
            // Each letter is measured once per font and the advances are summed; the sum leaves
            // kerning out.
            if (it == f.letters.cend()) it = f.letters.insert(ch.unicode(), f.fm.horizontalAdvance(ch));
            w += *it;
        }
        return w;
    }
    double exact(int font, const QString& text) {
        Font& f = fonts_[size_t(font)];
        auto it = f.exact.constFind(text);
        // A whole text is measured once per font and kept.
        if (it == f.exact.cend()) it = f.exact.insert(text, f.fm.horizontalAdvance(text));
        return *it;
    }

private:
    static constexpr unsigned kFontFlags =
        gridsheet::Style::FontName | gridsheet::Style::FontSize | gridsheet::Style::Bold | gridsheet::Style::Italic |
        gridsheet::Style::Underline;
    struct Font {
        QString name;
        double size;
        bool bold, italic, underline;
        unsigned flags;
        QFontMetricsF fm;
        QHash<char16_t, double> letters;
        QHash<QString, double> exact;
    };
    const Grid::Impl& d_;
    std::vector<Font> fonts_;
};

}  // namespace

double Grid::maxTextColWidth(int col) const {
    if (col < 1 || col > maxCols()) return 0;
    const auto& sh = d->sheet_;
    QFont bold = font();
    bold.setBold(true);   // headings may be drawn bold
    // The heading, measured in bold, is the least the column needs.
    double px = QFontMetricsF(bold).horizontalAdvance(text(col, 0));

    // The candidates: the texts longest as stored (a few hundred), and every text in a font of
    // its own (a heading or a title in the sheet). A text in joined cells takes no room of the
    // column's own.
    constexpr size_t kLongest = 256;
    constexpr unsigned kFontFields = gridsheet::Style::FontName | gridsheet::Style::FontSize | gridsheet::Style::Bold |
                                     gridsheet::Style::Italic;
    // joined marks the rows where this column lies inside a span; index 0 is unused.
    std::vector<char> joined(size_t(sh.rows() + 1), 0);
    for (const gridsheet::Span& span : sh.spans())
        if (span.col <= col && col < span.col + span.cols)
            for (int r = span.row; r < span.row + span.rows && r <= sh.rows(); ++r) joined[size_t(r)] = 1;
    std::vector<std::pair<qsizetype, int>> longest;   // (stored length, row)
    std::vector<int> rows;
    for (int r = 1; r <= sh.rows(); ++r) {
        const gridsheet::Cell* cell = sh.find(col, r);
        if (!cell || cell->empty() || joined[size_t(r)]) continue;
        // A cell or row with font fields of its own is always measured; the others compete by
        // stored length, and a formula counts as 24 characters, since its raw length says nothing
        // of its result.
        if ((cell->style && (cell->style->set & kFontFields)) || (sh.row(r).style.set & kFontFields))
            rows.push_back(r);
        else
            longest.emplace_back(cell->formula.isEmpty() ? cell->raw.size() : 24, r);
    }
    // With more than 256 plain candidates, nth_element keeps the 256 longest, in no order.
    if (longest.size() > kLongest) {
        std::nth_element(longest.begin(), longest.begin() + kLongest, longest.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        longest.resize(kLongest);
    }
    for (const auto& [length, r] : longest) rows.push_back(r);

    // The candidates by their estimate, widest first; the exact widths are measured until no
    // estimate left can beat the widest so far (kerning makes a text a little narrower than its
    // letters, never much wider). A text that runs on into empty neighbours and shows whole
    // there takes no room of the column's own.
    ColumnTextWidths widths(*d);
    struct Entry {
        double estimate;
        int row, font;
    };
    std::vector<Entry> entries;
    for (int r : rows) {
        // Each candidate is estimated in the font its effective style draws it with.
        const int f = widths.fontOf(sh.effective(col, r));
        entries.push_back({widths.estimate(f, sh.text(col, r)), r, f});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.estimate > b.estimate; });
    constexpr int pad = 3;   // each side of a cell's text
    const auto widthOf = [this](int c) { return double(d->colPx(c)); };
    for (const Entry& e : entries) {
        // Sorted widest estimate first: once an estimate is no wider than the widest so far plus
        // half a pixel, none after it can be.
        if (e.estimate <= px + 0.5) break;
        const double w = widths.exact(e.font, sh.text(col, e.row));
        if (w <= px) continue;
        // A text that, with 3 px of padding on each side, is wider than its column may run over
        // its neighbours. Example: a 100 px text in a 60 px column with a 50 px neighbour that
        // overflowOf gives it: room 110 is at least 106, so it is passed over.
        if (w + 2 * pad > d->colPx(col)) {
            const auto o = gridview::overflowOf(sh, col, e.row, w + 2 * pad, widthOf);
            // first equal to last means the text runs into no neighbour and counts against this
            // column.
            if (o.first != o.last) {
                double room = 0;
                for (int c = o.first; c <= o.last; ++c) room += widthOf(c);
                if (room >= w + 2 * pad) continue;
            }
        }
        px = w;
    }
    // Eight pixels of margin, turned into characters rounded up: 120 px at 7 px per character
    // gives ceil(128 / 7) = 19.
    return std::ceil((px + 8) / d->charWidth());
}

void Grid::fitColWidthsToText() {
    for (int c = 1; c <= maxCols(); ++c) {
        // Hidden and zero-width columns are left as they are, and no column is narrowed.
        if (isColHidden(c) || colWidth(c) <= 0) continue;
        const double need = maxTextColWidth(c);
        if (need > colWidth(c)) setColWidth(c, need);
    }
    // Joined cells: the last shown column of the join takes what its text lacks.
    const auto& sh = d->sheet_;
    for (const gridsheet::Span& span : std::vector<gridsheet::Span>(sh.spans())) {
        const gridsheet::Cell* cell = sh.find(span.col, span.row);
        if (!cell || cell->empty()) continue;
        const QString shown = sh.text(span.col, span.row);
        const double need = QFontMetricsF(d->cellFont(sh.effective(span.col, span.row))).horizontalAdvance(shown) + 8;
        double have = 0;
        int last = 0;
        // Only the shown columns of the span add room, and the last shown one is widened; a span
        // with no shown column is left alone.
        for (int c = span.col; c < span.col + span.cols && c <= maxCols(); ++c)
            if (const int px = d->colPx(c); px > 0) {
                have += px;
                last = c;
            }
        // Example: a joined text needs 200 px over shown columns of 80 and 90 px; the last takes
        // ceil(30 / 7) = 5 more characters at 7 px each.
        if (last > 0 && need > have) setColWidth(last, colWidth(last) + std::ceil((need - have) / d->charWidth()));
    }
}

double Grid::acceptedColWidth(int col) const {
    if (col < 1 || col > maxCols()) return 0;
    // The width the column's own style asks for: the shown range bounds of a number column, or its
    // longest combo item; other types, or no text, give 0.
    const gridsheet::Style& s = d->sheet_.col(col).style;
    QStringList texts;
    switch (s.type) {
    case GridCellType::Number:
    case GridCellType::Currency:
    case GridCellType::Percent:
        if (s.has(gridsheet::Style::Min)) texts << gridsheet::shownNumber(s, s.min);
        if (s.has(gridsheet::Style::Max)) texts << gridsheet::shownNumber(s, s.max);
        break;
    case GridCellType::Combo:
        texts = s.items;
        break;
    default:
        break;
    }
    const QFontMetricsF fm(d->cellFont(s));
    double px = 0;
    for (const QString& t : texts) px = std::max(px, fm.horizontalAdvance(t));
    return px > 0 ? std::ceil((px + 8) / d->charWidth()) : 0;
}

void Grid::setKeepTextsWhole(bool on) {
    if (d->keepWhole == on) return;
    d->keepWhole = on;
    // Turning it off only stops the fits, since scheduleFit checks keepWhole; the connections and
    // the width already set stay.
    if (!on) return;
    // Any news of the model is a change of the sheet (a fill ends with one).
    const auto schedule = [this] { d->scheduleFit(); };
    // Any change the model announces schedules a fit, whatever cells it touched.
    connect(d->model, &QAbstractItemModel::modelReset, this, schedule);
    connect(d->model, &QAbstractItemModel::dataChanged, this, schedule);
    connect(d->model, &QAbstractItemModel::rowsInserted, this, schedule);
    connect(d->model, &QAbstractItemModel::columnsInserted, this, schedule);
    connect(d->model, &QAbstractItemModel::headerDataChanged, this, schedule);
    // A fit is scheduled at once for what the sheet already holds.
    d->scheduleFit();
}

bool Grid::keepsTextsWhole() const { return d->keepWhole; }

int Grid::wholeWidth() const {
    QTableView* view = d->view;
    // Both sides of the frame and room for a vertical scroll bar, then the row headings at their
    // wider of width and size hint, then every column.
    int width = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    if (!view->verticalHeader()->isHidden())
        width += std::max(view->verticalHeader()->width(), view->verticalHeader()->sizeHint().width());
    for (int c = 1; c <= d->sheet_.cols(); ++c) width += d->colPx(c);
    return width;
}

void Grid::Impl::scheduleFit() {
    // wholePending gathers all the changes in one pass of the event loop into a single fit.
    if (!keepWhole || wholePending) return;
    wholePending = true;
    QTimer::singleShot(0, q, [this] { fitWhole(); });
}

void Grid::Impl::fitWhole() {
    wholePending = false;
    // A fit that falls during a fill is dropped; the fill's end resets the model, which schedules
    // another.
    if (!keepWhole || fill > 0) return;
    q->fitColWidthsToText();
    for (int c = 1; c <= q->maxCols(); ++c) {
        if (q->isColHidden(c) || q->colWidth(c) <= 0) continue;
        if (const double need = q->acceptedColWidth(c); need > q->colWidth(c)) q->setColWidth(c, need);
    }
    const int width = q->wholeWidth();
    // fitWhole only ever raises the minimum width, so the grid does not shrink back once a wide
    // text has been shown.
    if (width > q->minimumWidth()) q->setMinimumWidth(width);
    // Told only on screen, where the window's layout knows where the grid stands (a grid on a
    // hidden page tells it when it is shown).
    if (q->isVisible()) Q_EMIT q->needsWidth(q->minimumWidth());
}

void Grid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A grid that was hidden fits on showing, and so tells needsWidth once it is on screen.
    d->scheduleFit();
}

void Grid::setRowHeight(int row, double points) {
    if (row < 1 || row > maxRows()) return;
    // Heights are in points; a negative one becomes 0, which rowPx still draws as 1 px.
    d->sheet_.row(row).height = std::max(0.0, points);
    d->applyRow(row);
    d->layoutBands();
}

double Grid::rowHeight(int row) const {
    if (row < 1 || row > maxRows()) return 0;
    const double h = d->sheet_.row(row).height;
    // A default row reports its pixel height in points: 20 px at 96 dpi is 15 pt.
    return h < 0 ? d->defaultRowPx() * 72.0 / logicalDpiY() : h;
}

void Grid::setColHidden(int col, bool hidden) {
    if (col < 1 || col > maxCols()) return;
    d->sheet_.col(col).hidden = hidden;
    d->applyColumn(col);
    d->layoutBands();
}

bool Grid::isColHidden(int col) const {
    if (col < 1 || col > maxCols()) return false;
    // A zero-width column counts as hidden too.
    return d->sheet_.col(col).hidden || d->sheet_.col(col).width == 0;
}

void Grid::setRowHidden(int row, bool hidden) {
    if (row < 1 || row > maxRows()) return;
    d->sheet_.row(row).hidden = hidden;
    d->applyRow(row);
    d->layoutBands();
}

bool Grid::isRowHidden(int row) const {
    if (row < 1 || row > maxRows()) return false;
    return d->sheet_.row(row).hidden;
}

void Grid::setColHeaderText(int col, const QString& text) {
    if (col < 1 || col > maxCols()) return;
    d->sheet_.col(col).header = text;
    // A heading set here is marked as not coming from the source any more.
    d->sheet_.col(col).headerFromSource = false;
    d->model->headersChanged();
}

QString Grid::colHeaderText(int col) const {
    if (col < 1 || col > maxCols()) return QString();
    return d->sheet_.col(col).header;
}

void Grid::setColHeadersVisible(bool visible) {
    // Bands' headers follow the main view's, and the bands are placed again since the heading
    // height moves them.
    for (GridTableView* v : d->views()) v->horizontalHeader()->setVisible(visible);
    d->layoutBands();
}

bool Grid::colHeadersVisible() const { return !d->view->horizontalHeader()->isHidden(); }

void Grid::setRowHeadersVisible(bool visible) {
    for (GridTableView* v : d->views()) v->verticalHeader()->setVisible(visible);
    d->layoutBands();
}

bool Grid::rowHeadersVisible() const { return !d->view->verticalHeader()->isHidden(); }

void Grid::setFrozenRows(int rows) {
    // A negative count becomes 0; updateBands makes, drops or keeps the bands to match.
    d->frozenRows = std::max(0, rows);
    d->updateBands();
}

int Grid::frozenRows() const { return d->frozenRows; }

void Grid::setFrozenCols(int cols) {
    d->frozenCols = std::max(0, cols);
    d->updateBands();
}

int Grid::frozenCols() const { return d->frozenCols; }

void Grid::setShowBorder(bool on) {
    // The frame's width sets where the bands start, so they are placed again.
    d->view->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
    d->layoutBands();
}

bool Grid::showBorder() const { return d->view->frameShape() != QFrame::NoFrame; }

void Grid::setLocked(const GridRange& range, bool locked) {
    Style s = styleOf(Style::Locked);
    s.locked = locked;
    d->setStyle(range, s);
}

bool Grid::isLocked(int col, int row) const { return d->sheet_.effective(col, row).locked; }

void Grid::setProtect(bool on) {
    if (d->protect == on) return;
    d->protect = on;
    d->refreshAll();
}

bool Grid::protect() const { return d->protect; }

bool Grid::isCellEditable(int col, int row) const { return d->sheet_.valid(col, row) && d->model->editable(col, row); }

int Grid::activeCol() const {
    // During a fill, a cell chosen with setActiveCell is reported though the view has not moved
    // there yet.
    if (d->fillRow > 0 && d->fill > 0) return d->fillCol;
    const QModelIndex cur = d->view->currentIndex();
    if (cur.isValid()) return cur.column() + 1;
    // With no current cell, a non-empty sheet reports its first cell and an empty one 0.
    return maxRows() > 0 && maxCols() > 0 ? 1 : 0;
}

int Grid::activeRow() const {
    if (d->fillRow > 0 && d->fill > 0) return d->fillRow;
    const QModelIndex cur = d->view->currentIndex();
    if (cur.isValid()) return cur.row() + 1;
    return maxRows() > 0 && maxCols() > 0 ? 1 : 0;
}

void Grid::setActiveCell(int col, int row) {
    if (!d->sheet_.valid(col, row)) return;
    if (d->fill > 0) {   // the fill's end moves there
        d->fillCol = col;
        d->fillRow = row;
        return;
    }
    CodeMove guard(d.get());
    const QModelIndex idx = d->model->index(row - 1, col - 1);
    // In MultiRow mode the cursor moves without changing which rows are selected; in the other
    // modes the move selects as a click would.
    if (d->selMode == GridSelectionMode::MultiRow)
        d->view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    else
        d->view->setCurrentIndex(idx);
    d->view->scrollTo(idx);
}

void Grid::setSelectionMode(GridSelectionMode mode) {
    d->selMode = mode;
    // Cells selects single cells in extended ranges; the row modes select whole rows, one at a
    // time (SingleRow), toggled one click at a time (MultiRow) or in extended ranges
    // (ExtendedRow).
    QAbstractItemView::SelectionMode m = QAbstractItemView::ExtendedSelection;
    QAbstractItemView::SelectionBehavior b = QAbstractItemView::SelectRows;
    switch (mode) {
    case GridSelectionMode::Cells: b = QAbstractItemView::SelectItems; break;
    case GridSelectionMode::SingleRow: m = QAbstractItemView::SingleSelection; break;
    case GridSelectionMode::MultiRow: m = QAbstractItemView::MultiSelection; break;
    case GridSelectionMode::ExtendedRow: break;
    }
    for (GridTableView* v : d->views()) {
        v->setSelectionMode(m);
        v->setSelectionBehavior(b);
    }
}

GridSelectionMode Grid::selectionMode() const { return d->selMode; }

bool Grid::isRowSelected(int row) const {
    // False outside the sheet and on a sheet with no columns, which can hold no selected row.
    if (row < 1 || row > maxRows() || maxCols() == 0) return false;
    return d->view->selectionModel()->isRowSelected(row - 1, QModelIndex());
}

void Grid::setRowSelected(int row, bool selected) {
    if (row < 1 || row > maxRows() || maxCols() == 0) return;
    // The whole row, from its first column to its last, is selected or deselected.
    const QItemSelection sel(d->model->index(row - 1, 0), d->model->index(row - 1, maxCols() - 1));
    d->view->selectionModel()->select(sel, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void Grid::selectBlock(const GridRange& range) {
    int c1, r1, c2, r2;
    if (!d->sheet_.resolve(range, c1, r1, c2, r2)) return;
    d->view->selectionModel()->select(QItemSelection(d->model->index(r1 - 1, c1 - 1), d->model->index(r2 - 1, c2 - 1)),
                                      QItemSelectionModel::Select);
}

void Grid::clearSelection() { d->view->selectionModel()->clearSelection(); }

namespace {

// Turns a selection into 0-based rectangles sorted by top, then left, and merges those spanning
// the same columns that overlap or touch vertically: rows 2 to 3 and rows 4 to 6, both over
// columns 0 to 4, become one block over rows 2 to 6.
QList<QRect> blocksOf(const QItemSelection& selection) {
    QList<QRect> rects;
    for (const QItemSelectionRange& r : selection)
        if (r.isValid()) rects << QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.bottom()));
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    QList<QRect> merged;
    for (const QRect& r : rects) {
        bool joined = false;
        for (QRect& m : merged)
            if (m.left() == r.left() && m.right() == r.right() && r.top() <= m.bottom() + 1 && r.bottom() >= m.top() - 1) {
                m = m.united(r);
                joined = true;
                break;
            }
        if (!joined) merged << r;
    }
    return merged;
}

}  // namespace

int Grid::selectionBlockCount() const { return int(blocksOf(d->view->selectionModel()->selection()).size()); }

GridRange Grid::selectionBlock(int index) const {
    const QList<QRect> blocks = blocksOf(d->view->selectionModel()->selection());
    // An index outside the blocks gives an all-zero range.
    if (index < 0 || index >= blocks.size()) return {0, 0, 0, 0};
    const QRect& r = blocks[index];
    // Back to the grid's 1-based columns and rows.
    return {r.left() + 1, r.top() + 1, r.right() + 1, r.bottom() + 1};
}

void Grid::deleteRows(int row, int count) {
    // A start outside the sheet or a count of zero or less does nothing.
    if (row < 1 || row > maxRows() || count <= 0) return;
    d->rebuildRows([&] { d->sheet_.deleteRows(row, count); });
}

void Grid::insertRows(int row, int count) {
    if (row < 1 || row > maxRows() || count <= 0) return;
    d->rebuildRows([&] { d->sheet_.insertRows(row, count); });
}

void Grid::sortRows(int keyCol, bool ascending) {
    if (keyCol < 1 || keyCol > maxCols()) return;
    d->rebuildRows([&] { d->sheet_.sortRows(keyCol, ascending); });
}

// Print settings (the printing itself is in GridPrint.cpp).
void Grid::setPrintAbortMessage(const QString& text) { d->abortMessage = text; }
QString Grid::printAbortMessage() const { return d->abortMessage; }
void Grid::setPrintHeader(const QString& markup) { d->page.header = markup; }
QString Grid::printHeader() const { return d->page.header; }
void Grid::setPrintFooter(const QString& markup) { d->page.footer = markup; }
QString Grid::printFooter() const { return d->page.footer; }
// Margins are in twips, and a negative one becomes 0.
void Grid::setPrintMarginTop(int twips) { d->page.marginTop = std::max(0, twips); }
void Grid::setPrintMarginBottom(int twips) { d->page.marginBottom = std::max(0, twips); }
void Grid::setPrintMarginLeft(int twips) { d->page.marginLeft = std::max(0, twips); }
void Grid::setPrintMarginRight(int twips) { d->page.marginRight = std::max(0, twips); }
int Grid::printMarginTop() const { return d->page.marginTop; }
int Grid::printMarginBottom() const { return d->page.marginBottom; }
int Grid::printMarginLeft() const { return d->page.marginLeft; }
int Grid::printMarginRight() const { return d->page.marginRight; }
void Grid::setPrintOrientation(GridOrientation orientation) { d->page.orientation = orientation; }
GridOrientation Grid::printOrientation() const { return d->page.orientation; }
void Grid::setPrintBorder(bool on) { d->page.border = on; }
bool Grid::printBorder() const { return d->page.border; }
void Grid::setPrintGridLines(bool on) { d->page.gridLines = on; }
bool Grid::printGridLines() const { return d->page.gridLines; }
GridPageSetup Grid::pageSetup() const { return d->page; }
void Grid::setPageSetup(const GridPageSetup& setup) {
    d->page = setup;
    // Margins given in a whole setup are kept at zero or more as well.
    for (int* m : {&d->page.marginTop, &d->page.marginBottom, &d->page.marginLeft, &d->page.marginRight}) *m = std::max(0, *m);
}
QString Grid::lastPrintFile() const { return d->lastPrintFile; }
void Grid::setPrintName(const QString& name) { d->printName = name; }
// With no print name set, the grid's object name stands in its place.
QString Grid::printName() const { return d->printName.isEmpty() ? objectName() : d->printName; }

}  // namespace grid
