#pragma once
// What a save shows when the server refuses a duplicate key. It is given with the save (ClsAdo's
// Alta, Modificar, ActualizaADO and the link grids' plans), so one window's text never shows in
// another's box.
#include <QString>

namespace data {

struct LlaveRepetida {
    QString texto;    // the box's text; empty: kLlaveRepetidaPredeterminada
    QString titulo;   // the box's title when no window is in use; empty: ClsAdo::CpsTitulo
};

// The text of a duplicate key for a save that gives none.
extern const QString kLlaveRepetidaPredeterminada;

}  // namespace data
