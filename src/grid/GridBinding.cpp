// Filling a grid from a data source (kept apart from Grid.cpp).
#include "grid/GridImpl.h"
#include "grid/GridSource.h"

namespace grid {

// Replaces the sheet's columns with one per source field and its rows with one per source row, all
// inside rebuildRows; outside a fill the model is reset once and the old active cell is clamped
// into the new bounds.
void Grid::setDataSource(DataSource* source) {
    if (!source) return;   // detached: the rows stay
    if (!source->isOpen()) {
        setMaxRows(0);
        return;
    }
    const int fields = source->fieldCount();
    const QVector<QStringList> rows = source->rows();
    d->rebuildRows([&] {
        d->sheet_.setRows(0);
        d->sheet_.setCols(fields);
        d->sheet_.setRows(int(rows.size()));
        for (int f = 1; f <= fields; ++f) {
            auto& col = d->sheet_.col(f);
            // A heading the program set is kept, while one taken from an earlier source is
            // replaced by this source's field name.
            if (col.header.isEmpty() || col.headerFromSource) {
                col.header = source->fieldName(f - 1);
                col.headerFromSource = true;
            }
        }
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList& row = rows[r];
            // A short row leaves its last cells empty, values past the field count are dropped,
            // and empty values are never written.
            for (int f = 0; f < fields && f < row.size(); ++f)
                if (!row[f].isEmpty()) d->sheet_.write(f + 1, r + 1, row[f]);
        }
    });
}

}  // namespace grid
