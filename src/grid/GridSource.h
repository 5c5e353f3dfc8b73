#pragma once
// What a grid is filled from (Grid::setDataSource): a result of named fields and rows of display
// texts. The grid reads it once and keeps the rows as a working copy of its own. The layers above
// the grid adapt their results to it (a recordset of the central database: forms::fillGrid).
#include <QString>
#include <QStringList>
#include <QVector>

namespace grid {

class DataSource {
public:
    virtual ~DataSource() = default;
    // False when there is no result to read (a closed recordset): the grid is left with no rows.
    virtual bool isOpen() const = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;   // field 0 to fieldCount() - 1
    // Every row in order, each with one display text per field ("" for an empty value).
    virtual QVector<QStringList> rows() = 0;
};

}  // namespace grid
