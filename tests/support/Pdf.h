#pragma once
// Reading what a printed PDF holds: the text of one page (through poppler's pdftotext, "" when
// the tool is missing) and the number of pages.
#include <QString>

namespace testsupport {

QString pdfPageText(const QString& file, int page);
// Whether poppler's pdftotext is there to read the text (tests that read it skip without it).
bool canReadPdfText();
int pdfPageCount(const QString& file);

}  // namespace testsupport
