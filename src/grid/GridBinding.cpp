// Filling a grid from a recordset (kept apart from Grid.cpp: only callers that bind need the
// recordset's code).
#include "grid/GridImpl.h"
#include "centraldb/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace grid {

void Grid::setDataSource(centraldb::Recordset* recordset) {
    d->source = recordset;
    if (!recordset) return;   // detached: the rows stay
    if (!recordset->isOpen()) {
        setMaxRows(0);
        return;
    }
    const int fields = recordset->fieldCount();
    // Read every record, leaving the recordset on the row it was on.
    QVector<QStringList> rows;
    const int count = recordset->recordCount();
    const int position = recordset->absolutePosition();
    const bool atStart = recordset->bof() && !recordset->eof();
    if (count > 0) {
        rows.reserve(count);
        recordset->moveFirst();
        while (!recordset->eof()) {
            QStringList row;
            row.reserve(fields);
            for (int f = 0; f < fields; ++f) row << centraldb::displayText(recordset->value(f));
            rows << row;
            recordset->moveNext();
        }
        if (position > 0) {
            recordset->setAbsolutePosition(position);
        } else if (atStart) {
            recordset->moveFirst();
            recordset->movePrevious();
        }   // otherwise it was at EOF, where the loop left it
    }
    d->rebuildRows([&] {
        d->sheet_.setRows(0);
        d->sheet_.setCols(fields);
        d->sheet_.setRows(int(rows.size()));
        for (int f = 1; f <= fields; ++f) {
            auto& col = d->sheet_.col(f);
            if (col.header.isEmpty() || col.headerFromSource) {
                col.header = recordset->fieldName(f - 1);
                col.headerFromSource = true;
            }
        }
        for (int r = 0; r < rows.size(); ++r)
            for (int f = 0; f < fields; ++f)
                if (!rows[r][f].isEmpty()) d->sheet_.write(f + 1, r + 1, rows[r][f]);
    });
}

centraldb::Recordset* Grid::dataSource() const { return qobject_cast<centraldb::Recordset*>(d->source.data()); }

}  // namespace grid
