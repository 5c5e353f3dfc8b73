#pragma once
// A recordset of the central database as a grid's data source.
namespace centraldb { class Recordset; }
namespace grid { class Grid; }

namespace forms {

// Attaches the recordset to the grid as its data source and detaches it at once: the grid holds
// the recordset's rows as a working copy (one column per field, headings from the field names
// where a column has none, values through each column's cell type), and the recordset keeps its
// current row. A recordset that is not open leaves the grid with no rows; nullptr changes nothing.
void fillGrid(grid::Grid* grid, centraldb::Recordset* recordset);

}  // namespace forms
