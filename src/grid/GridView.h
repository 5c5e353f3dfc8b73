#pragma once
// The grid's screen side: the item model over the sheet, the delegate that draws and edits the
// cell types, and the table view. Internal to grid::Grid.
#include "grid/GridSheet.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

namespace grid::gridview {

// What the model, delegate and views need from the grid.
class Host {
public:
    virtual ~Host() = default;
    virtual gridsheet::Sheet& sheet() = 0;
    virtual bool protectOn() const = 0;
    virtual QFont cellFont(const gridsheet::Style& style) const = 0;
    // User actions, reported as events.
    virtual void userChanged(int col, int row) = 0;
    virtual void userChoseCombo(int col, int row) = 0;
    virtual void userButton(int col, int row, int state) = 0;
    virtual void userClicked(QTableView* view, int col, int row) = 0;
    virtual void userDoubleClicked(int col, int row) = 0;
    virtual void userRefused(int col, int row, const QString& text) = 0;
    virtual void currentMoved(QTableView* view, const QModelIndex& current, const QModelIndex& previous) = 0;
    virtual bool keyDown(QTableView* view, int key, Qt::KeyboardModifiers modifiers) = 0;  // true: consumed
};

enum Role { ComboIndexRole = Qt::UserRole + 1 };

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(Host* host, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The user's edits (editors, check toggles, combo choices).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    bool editable(int col, int row) const;
    // Structural news from the grid.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void rowsChanging(int oldCount, int newCount, bool done);
    void colsChanging(int oldCount, int newCount, bool done);
    void cellsChanged(int c1, int r1, int c2, int r2);
    void headersChanged();
    // While frozen (a fill of the grid) the model keeps the size it last announced and sends no
    // news; it is unfrozen inside a reset, which announces the sheet anew.
    void setFrozen(bool on);

private:
    Host* host_;
    bool frozen_ = false;
    int shownRows_ = 0, shownCols_ = 0;
};

// The columns a cell's text covers, first to last.
struct Overflow {
    int first, last;
};

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(Host* host, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The combo-box editor opened last, while it is open.
    QComboBox* lastCombo() const { return lastCombo_; }
    // Ends the cell editor that is open, if any: its text is written to the cell first (as Enter
    // would) when `commit`, else dropped (as Esc would). True when an editor was open.
    bool finishEdit(bool commit);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QWidget* makeEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Draws a cell's text (clipped to cellRect), spread over the empty cells it runs into;
    // onlyIn: draw only when the text reaches that column (a neighbour's share).
    void paintText(QPainter* p, const QRect& cellRect, const QTableView* view, int col, int row, const QString& text,
                   const QColor& selectedColor, int onlyIn = 0) const;
    // The cell's grid lines, at its bottom and right edges; no line where a text runs on from
    // this cell into the next (the view's own lines would cross it).
    void paintGridLines(QPainter* p, const QStyleOptionViewItem& option, const QTableView* view, int col, int row) const;
    // The columns the text of a cell spreads over on screen (the cell alone when it has none).
    Overflow spreadOf(const QTableView* view, int col, int row) const;

    Host* host_;
    mutable QPointer<QComboBox> lastCombo_;
    mutable QPointer<QWidget> openEditor_;
};

// Text wider than its cell runs on into the empty cells beside it (to the right when aligned left,
// to the left when aligned right, both ways when centred). widthOf(col) gives a column's width
// on the surface: 0 for a hidden column, < 0 past the surface's edge. Returns the columns the
// text covers; the cell alone when it fits or cannot spread.
Overflow overflowOf(const gridsheet::Sheet& sheet, int col, int row, double textWidth,
                    const std::function<double(int)>& widthOf);
// An empty text cell outside any span: overflowing text may cross it.
bool isFreeCell(const gridsheet::Sheet& sheet, int col, int row);
// Text alignment of a cell's content.
Qt::Alignment cellAlignment(const gridsheet::Style& style);

// Draws a cell's borders inside `rect` (shared by the screen and the printer).
void paintBorders(QPainter* painter, const QRectF& rect, const gridsheet::Cell* cell, double penWidth);
// Draws a check box mark and a button face (screen and printer). The box is white; its frame and
// tick are drawn in `markColor` (invalid: `textColor`, which the caption is drawn in).
void paintCheck(QPainter* painter, const QRectF& rect, bool checked, const QString& caption, const QFont& font,
                const QColor& textColor, double unit, const QColor& markColor = QColor());
// The colour itself when it stands out on a white face, else black.
QColor onWhite(const QColor& color);
void paintButton(QPainter* painter, const QRectF& rect, const QString& caption, const QFont& font, double unit);

class GridTableView : public QTableView {
    Q_OBJECT
public:
    GridTableView(Host* host, QWidget* parent = nullptr);
    // Rows/columns that a frozen band keeps on top (the main view scrolls them under the band).
    void setFrozen(int rows, int cols) { frozenRows_ = rows; frozenCols_ = cols; }
    // A frozen band's own view does not scroll by itself; the main view drives it.
    void setScrollLocked(bool on) { scrollLocked_ = on; }
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // No type-ahead search: a letter typed on a cell that takes no input moves nothing (windows
    // that jump by letter do so through the grid's keyDown event).
    void keyboardSearch(const QString&) override {}

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Host* host_;
    QPersistentModelIndex pressed_;
    int frozenRows_ = 0, frozenCols_ = 0;
    bool scrollLocked_ = false;
};

}  // namespace grid::gridview
