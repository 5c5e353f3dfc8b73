#pragma once
// Reading what a printed PDF holds: the text of one page (through poppler's pdftotext, "" when
// the tool is missing) and the number of pages.
#include <QImage>
#include <QMarginsF>
#include <QString>

namespace testsupport {

QString pdfPageText(const QString& file, int page);
// Whether poppler's pdftotext is there to read the text (tests that read it skip without it).
bool canReadPdfText();
int pdfPageCount(const QString& file);

// One page drawn as an image at `dpi` (through poppler's pdftoppm; a null image when the tool is
// missing or the page cannot be drawn).
QImage pdfPageImage(const QString& file, int page, int dpi = 72);
bool canDrawPdfPages();
// How far, in millimetres, the ink of a page drawn at `dpi` stays from each edge of the paper
// (left, top, right, bottom); any pixel that is not white is ink. A blank page gives the whole size.
QMarginsF inkMarginsMm(const QImage& page, int dpi);

}  // namespace testsupport
