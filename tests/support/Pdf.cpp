/*
 * Reads printed PDFs for tests in two ways: poppler's pdftotext and pdftoppm, found on PATH and
 * each limited to one page, and a scan of the file's bytes for the page tree's count. pdfPageImage
 * hands back 32-bit RGB pixels. inkMarginsMm reads that format row by row to find the bounding box
 * of the ink and turns its distances from the edges into millimetres.
 */
#include "support/Pdf.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

namespace testsupport {

bool canReadPdfText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

QString pdfPageText(const QString& file, int page) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return QString();
    QProcess p;
    // -f and -l with the same number limit the run to that one page, -layout keeps the columns
    // where they stand on paper, and "-" sends the text to standard output. The output is read
    // once the tool ends or 30 s have passed.
    p.start(tool, {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                   QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    // The PDF's fonts join "fi" into one ligature glyph.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB01), QStringLiteral("fi"));
}

bool canDrawPdfPages() { return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(); }

QImage pdfPageImage(const QString& file, int page, int dpi) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    QTemporaryDir dir;
    if (tool.isEmpty() || !dir.isValid()) return QImage();
    const QString stem = dir.filePath(QStringLiteral("page"));
    QProcess p;
    // -singlefile names the output stem.png with no page number. That file is loaded below before
    // the temporary folder is removed; if it was never written, the image is null.
    p.start(tool, {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                   QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                   file, stem});
    p.waitForFinished(30000);
    // RGB32 makes every pixel a 32-bit QRgb, which inkMarginsMm reads straight from each scan
    // line.
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QMarginsF inkMarginsMm(const QImage& page, int dpi) {
    // The box starts inverted (left and top at the far edges, right and bottom at -1) so the first
    // ink pixel sets all four; a right still at -1 afterwards means no ink.
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            // Alpha is masked off, so only pure white counts as paper.
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const double mm = 25.4 / dpi;
    if (right < 0) return QMarginsF(page.width() * mm, page.height() * mm, page.width() * mm, page.height() * mm);
    // Right and bottom count the pixels past the last ink pixel. At 72 dpi one pixel is 25.4/72 ≈
    // 0.353 mm, so ink starting at x = 72 gives a left margin of 25.4 mm.
    return QMarginsF(left * mm, top * mm, (page.width() - 1 - right) * mm, (page.height() - 1 - bottom) * mm);
}

int pdfPageCount(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = f.readAll();
    // Latin-1 turns each byte into one character so the binary file can be searched. [^>]*? keeps
    // the match inside one dictionary, and the first /Pages entry with a /Count gives the result.
    // The result is -1 when none is found or the file cannot be opened.
    const auto m = QRegularExpression(QStringLiteral("/Type\\s*/Pages\\b[^>]*?/Count\\s+(\\d+)"),
                                      QRegularExpression::DotMatchesEverythingOption)
                       .match(QString::fromLatin1(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace testsupport
