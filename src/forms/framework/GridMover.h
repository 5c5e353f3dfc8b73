#pragma once
// Two grids side by side that split a list of items between "available" and "assigned" for the
// record a window shows (the permissions of a work group, the work groups and departments of an
// employee). Each row is an item's key (column 1) and name (column 2); the ">" button moves rows
// from the available grid to the end of the assigned one, the "<" button moves them back to the
// end of the available one. Nothing reaches the database before the window's save, which reads
// the assigned grid.
//
// Which rows move: every selected row, top down (grids whose rows are selected several at a
// time), or the active row. Optionally the available grid is sorted by name after ">", rows
// arriving in the assigned grid get texts in their further columns (a cost of 0), and the
// available grid answers keys: Enter moves its selected rows as ">" does, a letter makes the
// first row whose name begins with that letter or a later one the active row.
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAbstractButton;

namespace grid { class Grid; }

namespace forms {

class GridMover : public QObject {
    Q_OBJECT
public:
    struct Settings {
        bool selectedRows = false;    // true: the selected rows move; false: the active row
        bool sortAvailable = false;   // the available grid sorted by name after ">"
        QStringList assignedExtra;    // texts of columns 3, 4... of a row arriving in the assigned grid
        bool availableKeys = false;   // Enter and letters in the available grid
    };

    // The buttons may be null (a window without them calls moveRight/moveLeft itself).
    GridMover(grid::Grid* available, grid::Grid* assigned, QAbstractButton* add, QAbstractButton* remove,
              Settings settings, QObject* parent = nullptr);

    // ">" and "<". Nothing happens when the source grid has no row to move.
    void moveRight();
    void moveLeft();

    // The keys of the assigned grid's rows, top down (rows whose key is no whole number are left out).
    QList<qint32> assignedKeys() const;

private:
    void move(grid::Grid* from, grid::Grid* to, bool toAssigned);
    void keyDown(int key);

    QPointer<grid::Grid> available_;
    QPointer<grid::Grid> assigned_;
    Settings settings_;
};

}  // namespace forms
