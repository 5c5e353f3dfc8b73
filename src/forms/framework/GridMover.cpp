/*
 * Splits items between an available grid and an assigned grid. The constructor connects the
 * optional buttons to moveRight and moveLeft and, when enabled, routes the available grid's key
 * presses to keyDown. Both directions go through move, which collects the rows, copies their key
 * and name, deletes them from the source bottom up, then appends them to the target. assignedKeys
 * reads column 1 of the assigned grid back as integers.
 */
#include "forms/framework/GridMover.h"

#include "forms/framework/KeyText.h"
#include "grid/Grid.h"

#include <QAbstractButton>
#include <algorithm>

namespace forms {

using grid::Grid;

GridMover::GridMover(Grid* available, Grid* assigned, QAbstractButton* add, QAbstractButton* remove,
                     Settings settings, QObject* parent)
    : QObject(parent), available_(available), assigned_(assigned), settings_(std::move(settings)) {
    if (add) connect(add, &QAbstractButton::clicked, this, [this] { moveRight(); });
    if (remove) connect(remove, &QAbstractButton::clicked, this, [this] { moveLeft(); });
    if (settings_.availableKeys)
        connect(available_, &Grid::keyDown, this, [this](int key, Qt::KeyboardModifiers mods) {
            // A key pressed with Ctrl, Alt or Meta held is ignored; Shift alone still reaches
            // keyDown.
            if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) keyDown(key);
        });
}

void GridMover::moveRight() { move(available_, assigned_, true); }

void GridMover::moveLeft() { move(assigned_, available_, false); }

void GridMover::move(Grid* from, Grid* to, bool toAssigned) {
    if (!from || !to || from->maxRows() == 0) return;
    QList<int> rows;
    if (settings_.selectedRows) {
        for (int r = 1; r <= from->maxRows(); ++r)
            if (from->isRowSelected(r)) rows << r;
    } else if (from->activeRow() >= 1) {
        rows << from->activeRow();
    }
    if (rows.isEmpty()) return;

    struct Item {
        QString key, name;
    };
    QList<Item> items;
    // Texts are copied before any deletion, because deleting shifts the row numbers behind the
    // deleted row.
    for (int r : rows) items.append({from->text(1, r), from->text(2, r)});
    // Deleting from the bottom up keeps the remaining numbers in rows valid: with rows 3 and 5,
    // deleting 3 first would turn old row 5 into row 4.
    for (auto r = rows.crbegin(); r != rows.crend(); ++r) {
        from->deleteRows(*r, 1);
        from->setMaxRows(from->maxRows() - 1);
    }
    from->clearSelection();
    for (const Item& item : items) {
        // A row with an empty key or name is not appended to the target grid.
        if (item.key.isEmpty() || item.name.isEmpty()) continue;
        const int row = to->maxRows() + 1;
        to->setMaxRows(row);
        to->setText(1, row, item.key);
        to->setText(2, row, item.name);
        if (toAssigned)
            for (int i = 0; i < settings_.assignedExtra.size(); ++i) to->setText(3 + i, row, settings_.assignedExtra[i]);
    }
    // Column 2 is the name, so the available grid ends up ordered by name.
    if (toAssigned && settings_.sortAvailable) from->sortRows(2);

    // The active cell: after several rows, on the row above the last one moved (">" only); after
    // one row, on the row that took its place.
    if (settings_.selectedRows) {
        if (!toAssigned) return;
        // Example: rows 3, 5 and 7 of 8 move right; 7 - 3 = 4, and old row 6, the row above 7, is
        // row 4 once three rows are gone. The min keeps r within the rows left.
        const int r = std::min<int>(rows.last() - int(rows.size()), from->maxRows());
        if (r > 0) from->setActiveCell(2, r);
    } else if (from->maxRows() >= rows.first()) {
        from->setActiveCell(2, rows.first());
    }
}

void GridMover::keyDown(int key) {
    Grid* grid = available_;
    if (!grid) return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The active row is taken before the move and clamped afterwards, so the cursor stays at
        // the same height even if that row was the last one.
        int row = grid->activeRow();
        moveRight();
        grid->setFocus();
        row = std::min(row, grid->maxRows());
        if (row > 0) {
            grid->setActiveCell(2, row);
            grid->update();
        }
    } else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Key_A to Key_Z equal the character codes of 'A' to 'Z', so the key gives the uppercase
        // letter directly.
        const QChar letter(key);
        for (int r = 1; r <= grid->maxRows(); ++r) {
            const QString name = grid->text(2, r);
            if (!name.isEmpty() && name.at(0).toUpper() >= letter) {
                grid->setActiveCell(2, r);
                return;
            }
        }
    }
}

QList<qint32> GridMover::assignedKeys() const {
    QList<qint32> keys;
    if (!assigned_) return keys;
    for (int r = 1; r <= assigned_->maxRows(); ++r)
        if (const auto key = parseKey(assigned_->text(1, r))) keys << *key;
    return keys;
}

}  // namespace forms
