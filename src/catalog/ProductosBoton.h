#pragma once
// The two forms of a product's button caption: the stored one (line 1 alone, or line 1, a
// backslash, the letter n and line 2) and the two lines the products window edits.
#include <QString>

namespace catalog {

struct LineasBoton {
    QString linea1;
    QString linea2;
};

// Split at the first marker (a backslash and the letter n in either case); without a marker the
// whole text is line 1 and line 2 is empty.
LineasBoton separaBoton(const QString& guardado);
// Line 1 alone when line 2 is empty; else line 1, the marker "\n" and line 2.
QString unirBoton(const QString& linea1, const QString& linea2);
// What the terminal's button shows: the lines one under the other.
QString vistaBoton(const QString& linea1, const QString& linea2);

}  // namespace catalog
