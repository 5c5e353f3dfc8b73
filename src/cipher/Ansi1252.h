#pragma once
// Texts to bytes and back through the Windows ANSI code page of Western Europe (Windows-1252),
// with a table of our own. Every byte has a character: the five bytes that the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for U+0081, U+008D, U+008F, U+0090 and U+009D,
// as Windows maps them, so any byte array survives the trip to text and back.
#include <QByteArray>
#include <QString>

namespace cipher {

// One byte per UTF-16 unit; a unit the code page cannot hold (a surrogate included) becomes '?'.
QByteArray toAnsi(const QString& text);

// One character per byte.
QString fromAnsi(const QByteArray& bytes);

// True when every character of the text has a byte in the code page, so that toAnsi loses
// nothing. A password that fails this cannot be stored and then typed back.
bool isAnsiRepresentable(const QString& text);

}  // namespace cipher
