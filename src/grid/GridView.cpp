/*
 * Model, delegate and table view that put a 1-based sheet of typed cells on screen through the Qt
 * item-view classes. The model turns each 0-based index into sheet column and row, reads text,
 * styles and check states from the host's sheet, and writes user edits back to it. Each write is
 * then reported to the host as an event. The delegate draws check and button cells itself, lets
 * text run on into empty neighbours and drops the grid line it crosses, and validates typed input
 * before the model sees it. The view hands keys, clicks and cell moves to the host first and keeps
 * scrolled cells out from under frozen bands.
 */
#include "grid/GridView.h"
#include "platform/TypingLimit.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace grid::gridview {

using gridsheet::Style;

namespace {

}  // namespace

// An explicit alignment in the style wins; only Default falls through to an alignment chosen by
// cell type: numbers, money, percents and times right, buttons centred, the rest left.
Qt::Alignment cellAlignment(const Style& s) {
    switch (s.align) {
    case GridAlign::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case GridAlign::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case GridAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case GridAlign::Default: break;
    }
    switch (s.type) {
    case GridCellType::Number:
    case GridCellType::Currency:
    case GridCellType::Percent:
    case GridCellType::Time: return Qt::AlignRight | Qt::AlignVCenter;
    case GridCellType::Button: return Qt::AlignCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

namespace {

// Model-side name for cellAlignment, so the model and the painters align a cell alike.
Qt::Alignment alignmentOf(const Style& s) { return cellAlignment(s); }

// Types whose typed input is checked as a number against the style's decimals, min and max in
// setModelData; Time is not among them.
bool isNumeric(GridCellType t) {
    return t == GridCellType::Number || t == GridCellType::Currency || t == GridCellType::Percent;
}

}  // namespace

// --- Model -------------------------------------------------------------------------------------

GridModel::GridModel(Host* host, QObject* parent) : QAbstractTableModel(parent), host_(host) {}

// While frozen, the counts are the ones captured by setFrozen, so the view sees no size change
// during a fill that has not been announced.
int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : frozen_ ? shownRows_ : host_->sheet().rows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : frozen_ ? shownCols_ : host_->sheet().cols();
}

// Captures the sheet's size whether freezing or not; the counts only matter while frozen_ is set.
void GridModel::setFrozen(bool on) {
    frozen_ = on;
    shownRows_ = host_->sheet().rows();
    shownCols_ = host_->sheet().cols();
}

// Model indices are 0-based while the sheet's columns and rows start at 1, hence the +1 on both.
QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    const int c = index.column() + 1, r = index.row() + 1;
    const auto& sh = host_->sheet();
    switch (role) {
    case Qt::DisplayRole: {
        const Style s = sh.effective(c, r);
        // A check cell shows its caption beside the box, never its stored value, which is "1" or
        // "0" as setData writes it.
        if (s.type == GridCellType::Check) return s.caption;
        // A button without a caption shows the cell's raw text.
        if (s.type == GridCellType::Button) return s.caption.isEmpty() ? sh.rawText(c, r) : s.caption;
        return sh.text(c, r);
    }
    case Qt::EditRole: return sh.editText(c, r);
    case ComboIndexRole: return sh.comboIndex(c, r);
    case Qt::CheckStateRole:
        if (sh.effective(c, r).type != GridCellType::Check) return QVariant();
        return sh.checked(c, r) ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole: return host_->cellFont(sh.effective(c, r));
    case Qt::TextAlignmentRole: return int(alignmentOf(sh.effective(c, r)));
    case Qt::BackgroundRole: {
        const Style s = sh.effective(c, r);
        return s.has(Style::Back) && s.back.isValid() ? QVariant(QBrush(s.back)) : QVariant();
    }
    case Qt::ForegroundRole: {
        const Style s = sh.effective(c, r);
        return s.has(Style::Fore) && s.fore.isValid() ? QVariant(QBrush(s.fore)) : QVariant();
    }
    default: return QVariant();
    }
}

// Column headers use the column's own header text, else the sheet's column letters for the 1-based
// column; row headers number rows from 1.
QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= host_->sheet().cols()) return QVariant();
        const QString h = host_->sheet().col(section + 1).header;
        return h.isEmpty() ? gridsheet::columnLetters(section + 1) : h;
    }
    return section + 1;
}

// Protection only blocks cells whose style is locked, and only while the host has protection on.
bool GridModel::editable(int col, int row) const {
    const Style s = host_->sheet().effective(col, row);
    if (!gridsheet::cellIsEditableType(s.type)) return false;
    return !(host_->protectOn() && s.locked);
}

// An editable check cell becomes user-checkable rather than editable, so it is toggled and never
// opens a text editor.
Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = index.column() + 1, r = index.row() + 1;
    if (editable(c, r)) {
        if (host_->sheet().effective(c, r).type == GridCellType::Check) f |= Qt::ItemIsUserCheckable;
        else f |= Qt::ItemIsEditable;
    }
    return f;
}

// Every path refuses cells that are not editable; the branches then write to the sheet, tell the
// view through cellsChanged, and only after that tell the host.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    const int c = index.column() + 1, r = index.row() + 1;
    auto& sh = host_->sheet();
    if (!editable(c, r)) return false;
    if (role == ComboIndexRole) {
        const int i = value.toInt();
        // Choosing the entry already held counts as success but writes nothing and raises no host
        // event.
        if (i == sh.comboIndex(c, r)) return true;
        sh.setComboIndex(c, r, i);
        cellsChanged(c, r, c, r);
        host_->userChoseCombo(c, r);
        host_->userChanged(c, r);
        return true;
    }
    // A check toggle is stored as "1" or "0" and reported to the host as a button state of 1 or 0.
    if (role == Qt::CheckStateRole) {
        const bool on = value.toInt() == Qt::Checked;
        sh.write(c, r, on ? QStringLiteral("1") : QStringLiteral("0"));
        cellsChanged(c, r, c, r);
        host_->userButton(c, r, on ? 1 : 0);
        host_->userChanged(c, r);
        return true;
    }
    if (role == Qt::EditRole) {
        // The displayed text is kept before the write so the host hears of a change only when what
        // the cell shows differs; an identical raw text skips the write altogether.
        const QString before = sh.text(c, r);
        const QString raw = value.toString();
        if (raw == sh.rawText(c, r)) return true;
        sh.write(c, r, raw);
        cellsChanged(c, r, c, r);
        if (sh.text(c, r) != before) host_->userChanged(c, r);
        return true;
    }
    return false;
}

// Called twice per resize, first with done false, then with done true and the same counts, so each
// begin call gets its matching end call. Example: 5 rows growing to 8 inserts 0-based rows 5 to 7;
// shrinking back removes the same range.
void GridModel::rowsChanging(int oldCount, int newCount, bool done) {
    if (newCount == oldCount || frozen_) return;
    if (!done) {
        if (newCount > oldCount) beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        else beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
    } else {
        if (newCount > oldCount) endInsertRows();
        else endRemoveRows();
    }
}

void GridModel::colsChanging(int oldCount, int newCount, bool done) {
    if (newCount == oldCount || frozen_) return;
    if (!done) {
        if (newCount > oldCount) beginInsertColumns(QModelIndex(), oldCount, newCount - 1);
        else beginRemoveColumns(QModelIndex(), newCount, oldCount - 1);
    } else {
        if (newCount > oldCount) endInsertColumns();
        else endRemoveColumns();
    }
}

// Takes a 1-based inclusive range and turns it into 0-based model indices; an inverted range, or
// one ending before column or row 1, sends nothing.
void GridModel::cellsChanged(int c1, int r1, int c2, int r2) {
    if (frozen_ || c1 > c2 || r1 > r2 || c2 < 1 || r2 < 1) return;
    Q_EMIT dataChanged(index(r1 - 1, c1 - 1), index(r2 - 1, c2 - 1));
}

// Announces every column header, since any column's header text may have changed.
void GridModel::headersChanged() {
    if (!frozen_ && columnCount() > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// --- Painting helpers (screen and printer) ------------------------------------------------------

namespace {
// Only plain and static text cells may spread over neighbours or be crossed by a neighbour's text.
bool spreads(GridCellType t) { return t == GridCellType::Text || t == GridCellType::StaticText; }
}  // namespace

// A free cell lies on the sheet, is not part of a span, holds no cell content, and has a spreading
// type.
bool isFreeCell(const gridsheet::Sheet& sh, int c, int r) {
    if (!sh.valid(c, r) || sh.spanAt(c, r)) return false;
    const gridsheet::Cell* cell = sh.find(c, r);
    if (cell && !cell->empty()) return false;
    return spreads(sh.effective(c, r).type);
}

// Grows the covered range one column at a time until the summed widths reach textWidth or neither
// side can take more. Example: left-aligned text needing 150 in a 60-wide cell with two free
// 50-wide columns to its right covers c to c+2 (60, 110, 160). A hidden free column adds width 0
// and the search goes on past it.
Overflow overflowOf(const gridsheet::Sheet& sh, int c, int r, double textWidth,
                    const std::function<double(int)>& widthOf) {
    Overflow o{c, c};
    const Style s = sh.effective(c, r);
    if (!spreads(s.type) || sh.spanAt(c, r)) return o;
    double used = std::max(0.0, widthOf(c));
    const Qt::Alignment a = cellAlignment(s);
    const bool right = a & Qt::AlignRight, centre = a & Qt::AlignHCenter;
    double addedLeft = 0, addedRight = 0;
    // Left-aligned text spreads only right, right-aligned text only left, centred text both ways.
    bool canLeft = right || centre, canRight = !right;
    while (used < textWidth && (canLeft || canRight)) {
        // A centred text spreads to the side that has taken less so far.
        const bool goRight = canRight && (!canLeft || addedRight <= addedLeft);
        const int next = goRight ? o.last + 1 : o.first - 1;
        // Columns outside 1 to cols() count as width -1, which ends spreading on that side the
        // same way a cell that is not free does.
        const double w = next >= 1 && next <= sh.cols() ? widthOf(next) : -1;
        if (w < 0 || !isFreeCell(sh, next, r)) {
            (goRight ? canRight : canLeft) = false;
            continue;
        }
        (goRight ? o.last : o.first) = next;
        (goRight ? addedRight : addedLeft) += w;
        used += w;
    }
    return o;
}

// The cell's four edges are taken in the order left, right, top, bottom to match the lines below.
// Style 0 and any value above 5 draw nothing; 1 to 5 index the pen styles.
void paintBorders(QPainter* p, const QRectF& rect, const gridsheet::Cell* cell, double penWidth) {
    if (!cell || !cell->edges) return;
    static const Qt::PenStyle styles[] = {Qt::NoPen, Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                          Qt::DashDotLine, Qt::DashDotDotLine};
    // Each line is moved in by half the pen width so the whole stroke stays inside rect.
    const double h = penWidth / 2;
    const QLineF lines[4] = {
        {rect.left() + h, rect.top(), rect.left() + h, rect.bottom()},       // left
        {rect.right() - h, rect.top(), rect.right() - h, rect.bottom()},     // right
        {rect.left(), rect.top() + h, rect.right(), rect.top() + h},         // top
        {rect.left(), rect.bottom() - h, rect.right(), rect.bottom() - h},   // bottom
    };
    for (int i = 0; i < 4; ++i) {
        const gridsheet::Edge& e = (*cell->edges)[size_t(i)];
        if (e.style <= 0 || e.style > 5) continue;
        QPen pen(e.color.isValid() ? e.color : QColor(Qt::black), penWidth, styles[e.style]);
        pen.setCapStyle(Qt::FlatCap);
        p->save();
        p->setPen(pen);
        p->drawLine(lines[i]);
        p->restore();
    }
}

void paintCheck(QPainter* p, const QRectF& rect, bool checked, const QString& caption, const QFont& font,
                const QColor& textColor, double unit, const QColor& markColor) {
    // All sizes are in units so the same drawing serves the screen (unit 1) and a printer. The
    // 11-unit box sits 3 units from the left edge, centred in height.
    const double box = 11 * unit;
    const QRectF b(rect.left() + 3 * unit, rect.center().y() - box / 2, box, box);
    // The box is white whatever the cell's colours: its frame and tick are drawn dark on it.
    const QColor mark = markColor.isValid() ? markColor : textColor;
    p->save();
    p->setPen(QPen(mark, std::max(1.0, unit)));
    p->setBrush(Qt::white);
    p->drawRect(b);
    if (checked) {
        p->setPen(QPen(mark, std::max(1.5, 1.5 * unit)));
        // The tick is two strokes meeting at a low point 4.5 units in from the box's left side.
        p->drawLine(QPointF(b.left() + 2 * unit, b.center().y()), QPointF(b.left() + 4.5 * unit, b.bottom() - 2.5 * unit));
        p->drawLine(QPointF(b.left() + 4.5 * unit, b.bottom() - 2.5 * unit), QPointF(b.right() - 2 * unit, b.top() + 2 * unit));
    }
    if (!caption.isEmpty()) {
        p->setFont(font);
        p->setPen(textColor);
        // The caption takes the rest of the cell, starting 4 units right of the box.
        const QRectF t(b.right() + 4 * unit, rect.top(), rect.right() - b.right() - 4 * unit, rect.height());
        p->drawText(t, Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
    p->restore();
}

// Example: a pale yellow with lightness above 0.6 is drawn black; an invalid colour also gives
// black.
QColor onWhite(const QColor& color) {
    // A colour too light to stand out on white gives way to black.
    return color.isValid() && color.lightnessF() < 0.6 ? color : QColor(Qt::black);
}

// The face is inset by one unit on every side; an empty caption is drawn as "...".
void paintButton(QPainter* p, const QRectF& rect, const QString& caption, const QFont& font, double unit) {
    const QRectF b = rect.adjusted(unit, unit, -unit, -unit);
    p->save();
    p->setPen(QPen(QColor(120, 120, 120), std::max(1.0, unit)));
    p->setBrush(QColor(225, 225, 225));
    p->drawRect(b);
    p->setFont(font);
    p->setPen(Qt::black);
    p->drawText(b, Qt::AlignCenter, caption.isEmpty() ? QStringLiteral("...") : caption);
    p->restore();
}

// --- Delegate ----------------------------------------------------------------------------------

GridDelegate::GridDelegate(Host* host, QObject* parent) : QStyledItemDelegate(parent), host_(host) {}

// Check and button cells are painted wholly here. Other cells let the style draw background,
// selection and focus with the text removed, then draw the text here so it can spread. Grid lines
// and borders come last, on top of either.
void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int c = index.column() + 1, r = index.row() + 1;
    const auto& sh = host_->sheet();
    const Style s = sh.effective(c, r);
    if (s.type == GridCellType::Check || s.type == GridCellType::Button) {
        const bool selected = option.state & QStyle::State_Selected;
        // The selection colour replaces the cell's own background; the caption then takes the
        // selection's text colour.
        if (selected) painter->fillRect(option.rect, option.palette.highlight());
        else if (s.has(Style::Back) && s.back.isValid()) painter->fillRect(option.rect, s.back);
        const QColor own = s.has(Style::Fore) && s.fore.isValid() ? s.fore : option.palette.text().color();
        const QColor text = selected ? option.palette.highlightedText().color() : own;
        // A selected box keeps its own dark frame and tick on its white face (in the selection's
        // text colour they would vanish into it).
        if (s.type == GridCellType::Check)
            paintCheck(painter, option.rect, sh.checked(c, r), s.caption, host_->cellFont(s), text, 1.0,
                       onWhite(own));
        else
            paintButton(painter, option.rect, s.caption.isEmpty() ? sh.rawText(c, r) : s.caption, host_->cellFont(s), 1.0);
    } else {
        // Background, selection and focus as the style draws them; the text drawn here so that
        // it can run on into empty cells beside it.
        QStyleOptionViewItem opt = option;
        // initStyleOption fills opt.text from the model; it is taken out before drawControl so the
        // style does not draw it clipped to the cell.
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const auto* view = qobject_cast<const QTableView*>(w);
        const bool selected = option.state & QStyle::State_Selected;
        if (!text.isEmpty()) {
            paintText(painter, option.rect, view, c, r, text, selected ? option.palette.highlightedText().color() : QColor());
        } else if (view && isFreeCell(sh, c, r)) {
            // Text of a neighbour that runs on into this cell.
            for (int dir : {-1, 1})
                for (int n = c + dir; n >= 1 && n <= sh.cols() && std::abs(n - c) <= 64; n += dir) {
                    if (isFreeCell(sh, n, r)) continue;
                    if (!sh.spanAt(n, r)) {
                        const QString t = sh.text(n, r);
                        if (!t.isEmpty()) paintText(painter, option.rect, view, n, r, t, QColor(), c);
                    }
                    break;
                }
        }
    }
    if (const auto* view = qobject_cast<const QTableView*>(option.widget)) paintGridLines(painter, option, view, c, r);
    paintBorders(painter, option.rect, sh.find(c, r), 1.0);
}

// The width needed is the text's advance plus 3 padding on each side, the same sum paintText uses,
// so grid lines and drawn text agree on the covered columns.
Overflow GridDelegate::spreadOf(const QTableView* view, int c, int r) const {
    const auto& sh = host_->sheet();
    const QString text = sh.text(c, r);
    if (text.isEmpty()) return {c, c};
    const double need = QFontMetricsF(host_->cellFont(sh.effective(c, r))).horizontalAdvance(text) + 2 * 3;
    return overflowOf(sh, c, r, need, [view](int col) {
        return view->isColumnHidden(col - 1) ? 0.0 : double(view->columnWidth(col - 1));
    });
}

// The bottom line is always drawn; the right line is left out when a text crosses into the next
// shown column.
void GridDelegate::paintGridLines(QPainter* p, const QStyleOptionViewItem& option, const QTableView* view, int c,
                                  int r) const {
    const auto& sh = host_->sheet();
    // Does a text run on over the line between this cell and the next shown column?
    int next = c + 1;
    while (next <= sh.cols() && view->isColumnHidden(next - 1)) ++next;
    bool runsOn = false;
    // A spanned cell, or the last shown column, always keeps its right line.
    if (next <= sh.cols() && !sh.spanAt(c, r)) {
        if (!isFreeCell(sh, c, r)) {
            runsOn = spreadOf(view, c, r).last >= next;
        } else {
            // The nearest cells with a text on either side, whose text may cross this one.
            for (int n = c - 1; n >= 1 && c - n <= 64 && !runsOn; --n) {
                if (isFreeCell(sh, n, r)) continue;
                runsOn = !sh.spanAt(n, r) && spreadOf(view, n, r).last >= next;
                break;
            }
            for (int n = next; n <= sh.cols() && n - c <= 64 && !runsOn; ++n) {
                if (isFreeCell(sh, n, r)) continue;
                runsOn = !sh.spanAt(n, r) && spreadOf(view, n, r).first <= c;
                break;
            }
        }
    }
    const QWidget* w = option.widget;
    // The line colour comes from the style's table grid-line hint; pen width 0 draws a one-pixel
    // cosmetic line.
    const QColor color = QColor::fromRgba(
        QRgb(unsigned((w ? w->style() : QApplication::style())->styleHint(QStyle::SH_Table_GridLineColor, &option, w))));
    p->save();
    p->setPen(QPen(color, 0));
    const QRect& rc = option.rect;
    p->drawLine(rc.bottomLeft(), rc.bottomRight());
    if (!runsOn) p->drawLine(rc.topRight(), rc.bottomRight());
    p->restore();
}

// The text rectangle covers every column the text spreads over, but drawing is clipped to this
// cell, so each covered cell draws its own slice and together they show the whole text. onlyIn is
// a 1-based column; 0 means the cell's own text.
void GridDelegate::paintText(QPainter* p, const QRect& cellRect, const QTableView* view, int c, int r,
                             const QString& text, const QColor& selectedColor, int onlyIn) const {
    const auto& sh = host_->sheet();
    const Style s = sh.effective(c, r);
    const QFont font = host_->cellFont(s);
    const int pad = 3;
    QRect textRect = cellRect;
    if (view) {
        const double need = QFontMetricsF(font).horizontalAdvance(text) + 2 * pad;
        const Overflow o = overflowOf(sh, c, r, need, [view](int col) {
            return view->isColumnHidden(col - 1) ? 0.0 : double(view->columnWidth(col - 1));
        });
        // A neighbour's text that does not reach the cell being painted draws nothing there.
        if (onlyIn && (onlyIn < o.first || onlyIn > o.last)) return;
        if (o.first != o.last || onlyIn) {
            // Column positions are in viewport coordinates, the same space as cellRect, so the
            // spread rectangle lines up with the cell.
            const int left = view->columnViewportPosition(o.first - 1);
            const int right = view->columnViewportPosition(o.last - 1) + view->columnWidth(o.last - 1);
            textRect = QRect(left, cellRect.top(), right - left, cellRect.height());
        }
    }
    QColor color = selectedColor;
    // Without a selection colour, the style's fore colour is used if set, else black.
    if (!color.isValid()) color = s.has(Style::Fore) && s.fore.isValid() ? s.fore : QColor(Qt::black);
    p->save();
    p->setClipRect(cellRect);
    p->setFont(font);
    p->setPen(color);
    p->drawText(textRect.adjusted(pad, 0, -pad, 0), int(cellAlignment(s)), text);
    p->restore();
}

// openEditor_ is cleared first so a later call finds nothing open. An editor already hidden or
// deleted counts as no editor.
bool GridDelegate::finishEdit(bool commit) {
    QPointer<QWidget> editor = openEditor_;
    openEditor_ = nullptr;
    if (!editor || !editor->isVisible()) return false;
    if (commit) Q_EMIT commitData(editor);
    // Checked again because committing can lead to the editor being deleted, which clears the
    // QPointer.
    if (editor) Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// Records the editor so finishEdit can end it; the field is mutable because this override is
// const.
QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QWidget* editor = makeEditor(parent, option, index);
    openEditor_ = editor;
    return editor;
}

// Only combo, text, number-like, time and date cells get an editor; every other type gets nullptr,
// so no editor opens.
QWidget* GridDelegate::makeEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    const Style s = host_->sheet().effective(index.column() + 1, index.row() + 1);
    switch (s.type) {
    case GridCellType::Combo: {
        auto* cb = new QComboBox(parent);
        cb->addItems(s.items);
        lastCombo_ = cb;
        auto* self = const_cast<GridDelegate*>(this);
        // Picking an entry commits and closes at once, with no Enter needed.
        connect(cb, &QComboBox::activated, self, [self, cb] {
            Q_EMIT self->commitData(cb);
            Q_EMIT self->closeEditor(cb);
        });
        return cb;
    }
    case GridCellType::Text: {
        auto* le = new QLineEdit(parent);
        le->setFrame(false);
        platform::setTypingLimit(le, s.maxLength);
        return le;
    }
    case GridCellType::Number:
    case GridCellType::Currency:
    case GridCellType::Percent: {
        auto* le = new QLineEdit(parent);
        le->setFrame(false);
        le->setAlignment(Qt::AlignRight);
        // Digits, a minus sign and one decimal sign ("." or ","); what the cell cannot hold (a minus
        // below its range, more decimals than it keeps) is refused with the reason on commit,
        // never dropped while typing.
        le->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?\\d*([.,]\\d*)?$")), le));
        return le;
    }
    case GridCellType::Time: {
        auto* le = new QLineEdit(parent);
        le->setFrame(false);
        // The validator only limits the characters typed; whether the time is real is decided in
        // setModelData through parseTimeSeconds.
        le->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("^[0-9:]{0,8}\\s?([AaPp][Mm]?)?$")), le));
        return le;
    }
    case GridCellType::Date: {
        auto* le = new QLineEdit(parent);
        le->setFrame(false);
        le->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9/]{0,10}$")), le));
        return le;
    }
    default: return nullptr;
    }
}

// Signals are blocked while the combo is loaded, so setting the stored index raises nothing of its
// own.
void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        QSignalBlocker block(cb);
        cb->setCurrentIndex(index.data(ComboIndexRole).toInt());
    } else if (auto* le = qobject_cast<QLineEdit*>(editor)) {
        le->setText(index.data(Qt::EditRole).toString());
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        // Index -1 means no entry is chosen, and the cell is left as it was.
        if (cb->currentIndex() >= 0) model->setData(index, cb->currentIndex(), ComboIndexRole);
        return;
    }
    auto* le = qobject_cast<QLineEdit*>(editor);
    if (!le) return;
    const Style s = host_->sheet().effective(index.column() + 1, index.row() + 1);
    const QString t = le->text().trimmed();
    if (isNumeric(s.type)) {
        // An emptied numeric cell is cleared, not refused.
        if (t.isEmpty()) {
            model->setData(index, QString(), Qt::EditRole);
            return;
        }
        // A comma is the decimal sign as a Spanish keyboard types it.
        const QString typed = QString(t).replace(QLatin1Char(','), QLatin1Char('.'));
        const auto v = gridsheet::parseNumber(typed);
        // Decimals are counted after the first dot. Example: "12.345" has its dot at 2 in 6
        // characters, so 3 places, refused when the style keeps 2.
        const qsizetype dot = typed.indexOf(QLatin1Char('.'));
        const qsizetype places = dot < 0 ? 0 : typed.size() - dot - 1;
        if (!v || places > s.decimals || *v < s.min || *v > s.max) {   // refused: the cell keeps its value
            // Refused input goes to the host as the trimmed text the user typed, before any comma
            // was turned into a dot.
            host_->userRefused(index.column() + 1, index.row() + 1, t);
            return;
        }
        model->setData(index, typed, Qt::EditRole);
    } else if (s.type == GridCellType::Time) {
        if (t.isEmpty()) {
            model->setData(index, QString(), Qt::EditRole);
            return;
        }
        const auto secs = gridsheet::parseTimeSeconds(t);
        if (!secs) {   // refused: the cell keeps its value
            host_->userRefused(index.column() + 1, index.row() + 1, t);
            return;
        }
        // The time is stored as six digits with no separators. Example: 3725 seconds gives
        // "010205".
        model->setData(index, QStringLiteral("%1%2%3")
                                  .arg(*secs / 3600, 2, 10, QLatin1Char('0'))
                                  .arg(*secs / 60 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(*secs % 60, 2, 10, QLatin1Char('0')),
                       Qt::EditRole);
    } else if (s.type == GridCellType::Date) {
        model->setData(index, t, Qt::EditRole);   // a text that is no date stays as typed
    } else {
        // Other text is written untrimmed, so leading and trailing spaces stay.
        model->setData(index, le->text(), Qt::EditRole);
    }
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

// Only check and button cells are handled here; returning false hands every other cell and event
// back to the default handling.
bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    const int c = index.column() + 1, r = index.row() + 1;
    const Style s = host_->sheet().effective(c, r);
    if (s.type != GridCellType::Check && s.type != GridCellType::Button) return false;
    bool act = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A click counts only when the left button is released inside the cell.
        act = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
        act = true;
        break;
    }
    // A double click is swallowed so it is not handled further as a double click on the cell; the
    // releases around it still act.
    case QEvent::MouseButtonDblClick: return true;
    default: return false;
    }
    if (!act) return false;
    if (s.type == GridCellType::Button) {
        host_->userButton(c, r, 1);
    } else if (model->flags(index) & Qt::ItemIsUserCheckable) {
        const bool on = host_->sheet().checked(c, r);
        model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    return true;
}

// --- View --------------------------------------------------------------------------------------

GridTableView::GridTableView(Host* host, QWidget* parent) : QTableView(parent), host_(host) {
    // Typing any key on a cell starts editing it, as well as double click and the edit key.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // No wrapping or eliding: overflowing text is handled by the delegate's run-on painting.
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
}

// A locked view ignores scroll requests, since the main view drives it. A cell inside a frozen
// band has its scroll position put back, so selecting it does not move the view.
void GridTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || scrollLocked_) return;
    const bool inRows = index.row() < frozenRows_, inCols = index.column() < frozenCols_;
    const int v = verticalScrollBar()->value(), h = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (inRows) verticalScrollBar()->setValue(v);
    if (inCols) horizontalScrollBar()->setValue(h);
    // A cell scrolled in under a frozen band moves out from under it.
    if (!inRows && frozenRows_ > 0) {
        const int band = verticalHeader()->sectionPosition(frozenRows_ - 1) + verticalHeader()->sectionSize(frozenRows_ - 1);
        const int top = verticalHeader()->sectionPosition(index.row());
        if (top - verticalScrollBar()->value() < band) verticalScrollBar()->setValue(top - band);
    }
    if (!inCols && frozenCols_ > 0) {
        const int band = horizontalHeader()->sectionPosition(frozenCols_ - 1) + horizontalHeader()->sectionSize(frozenCols_ - 1);
        const int left = horizontalHeader()->sectionPosition(index.column());
        if (left - horizontalScrollBar()->value() < band) horizontalScrollBar()->setValue(left - band);
    }
}

void GridTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The base class updates first, so the host sees the view after the move.
    QTableView::currentChanged(current, previous);
    host_->currentMoved(this, current, previous);
}

void GridTableView::keyPressEvent(QKeyEvent* event) {
    // The host sees each key first; a key it consumes never reaches the table's own handling.
    if (host_->keyDown(this, event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridTableView::mousePressEvent(QMouseEvent* event) {
    // Only a left press is remembered; any other button clears it, so the release that follows is
    // no click.
    pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    QTableView::mousePressEvent(event);
}

void GridTableView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // A click means the left button went down and came up on the same valid cell; dragging to
    // another cell is no click.
    const bool click = event->button() == Qt::LeftButton && at.isValid() && at == pressed_;
    pressed_ = QModelIndex();
    QTableView::mouseReleaseEvent(event);
    // The host hears of the click after the base class has handled the release, with 1-based
    // column and row.
    if (click) host_->userClicked(this, at.column() + 1, at.row() + 1);
}

void GridTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && at.isValid()) host_->userDoubleClicked(at.column() + 1, at.row() + 1);
}

}  // namespace grid::gridview
