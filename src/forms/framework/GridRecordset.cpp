/*
 * Wraps a Recordset as a grid::DataSource just long enough for fillGrid. RecordsetRows reads every
 * record into string rows through displayText and afterwards puts the recordset's cursor back
 * where it was. fillGrid attaches a stack wrapper to the grid and detaches it before the wrapper
 * is destroyed.
 */
#include "forms/framework/GridRecordset.h"

#include "centraldb/FieldValues.h"
#include "centraldb/Recordset.h"
#include "grid/Grid.h"
#include "grid/GridSource.h"

namespace forms {

namespace {

class RecordsetRows final : public grid::DataSource {
public:
    explicit RecordsetRows(centraldb::Recordset& recordset) : rs_(recordset) {}

    bool isOpen() const override { return rs_.isOpen(); }
    int fieldCount() const override { return rs_.fieldCount(); }
    QString fieldName(int field) const override { return rs_.fieldName(field); }

    // Every record, leaving the recordset on the row it was on.
    QVector<QStringList> rows() override {
        QVector<QStringList> rows;
        const int fields = rs_.fieldCount();
        const int count = rs_.recordCount();
        // An empty recordset returns no rows and leaves the cursor untouched.
        if (count <= 0) return rows;
        const int position = rs_.absolutePosition();
        // Tells apart a cursor before the first record from one at EOF: both have no positive
        // absolute position.
        const bool atStart = rs_.bof() && !rs_.eof();
        rows.reserve(count);
        rs_.moveFirst();
        while (!rs_.eof()) {
            QStringList row;
            row.reserve(fields);
            for (int f = 0; f < fields; ++f) row << centraldb::displayText(rs_.value(f));
            rows << row;
            rs_.moveNext();
        }
        if (position > 0) {
            rs_.setAbsolutePosition(position);
        } else if (atStart) {
            rs_.moveFirst();
            rs_.movePrevious();
        }   // otherwise it was at EOF, where the loop left it
        return rows;
    }

private:
    centraldb::Recordset& rs_;
};

}  // namespace

void fillGrid(grid::Grid* grid, centraldb::Recordset* recordset) {
    if (!grid || !recordset) return;
    RecordsetRows rows(*recordset);
    grid->setDataSource(&rows);
    // Detaching before return leaves the grid no pointer to rows, which dies at the end of this
    // function.
    grid->setDataSource(nullptr);
}

}  // namespace forms
