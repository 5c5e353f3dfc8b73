#include "reports/sales/CtlColaImpresion.h"

#include "platform/System.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <atomic>

namespace reports {

namespace {

// A ticket is 32 columns wide, or as wide as its longest line up to 48 columns (the type is made
// smaller to fit the roll); a longer line goes on on the next at its last blank, so that no word
// or amount is cut.
constexpr int kColumns = 32;
constexpr int kMaxColumns = 48;

// A piece of a printed line in one style.
struct Run {
    QString text;
    bool bold = false;
    bool high = false;
};
using Line = QList<Run>;

int lineLength(const Line& line) {
    int n = 0;
    for (const Run& r : line) n += int(r.text.size());
    return n;
}

QString lineText(const Line& line) {
    QString s;
    for (const Run& r : line) s += r.text;
    return s;
}

// The line's characters from `from` (to its end, or `count` of them), styles kept.
Line part(const Line& line, int from, int count = -1) {
    Line out;
    int at = 0;
    for (const Run& r : line) {
        const int size = int(r.text.size());
        const int start = std::max(from - at, 0);
        const int end = count < 0 ? size : std::min(size, from + count - at);
        if (end > start) out.append({r.text.mid(start, end - start), r.bold, r.high});
        at += size;
    }
    return out;
}

// The texts laid out in printed lines: each text begins on a line of its own, "<N>" and CR LF
// break the line, the style codes switch bold and double height; a line past 48 columns is
// broken at its last blank within them (one blank is dropped there), or cut where it has none.
QList<Line> layout(const QStringList& texts) {
    static const QRegularExpression token(QStringLiteral("<N>|<B>|</B>|<H>|</H>|\r\n"));
    QList<Line> lines{Line()};
    bool bold = false, high = false;
    const auto put = [&](const QString& text) {
        if (!text.isEmpty()) lines.last().append({text, bold, high});
    };
    for (const QString& text : texts) {
        if (!lines.last().isEmpty()) lines.append(Line());
        qsizetype at = 0;
        for (auto it = token.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            put(text.mid(at, m.capturedStart() - at));
            at = m.capturedEnd();
            const QString code = m.captured();
            if (code == QLatin1String("<B>")) bold = true;
            else if (code == QLatin1String("</B>")) bold = false;
            else if (code == QLatin1String("<H>")) high = true;
            else if (code == QLatin1String("</H>")) high = false;
            else lines.append(Line());
        }
        put(text.mid(at));
    }
    if (lines.last().isEmpty()) lines.removeLast();
    QList<Line> out;
    for (Line line : lines) {
        while (lineLength(line) > kMaxColumns) {
            const int blank = int(lineText(line).lastIndexOf(QLatin1Char(' '), kMaxColumns));
            const int cut = blank > 0 ? blank : kMaxColumns;
            out.append(part(line, 0, cut));
            line = part(line, blank > 0 ? cut + 1 : cut);
        }
        out.append(line);
    }
    return out;
}

// The columns the printed ticket is wide.
int columnsOf(const QList<Line>& lines) {
    int widest = kColumns;
    for (const Line& line : lines) widest = std::max(widest, lineLength(line));
    return std::min(widest, kMaxColumns);
}

std::atomic<qint32> lastJob{0};

}  // namespace

CtlColaImpresion::CtlColaImpresion(QObject* parent) : QObject(parent) {}

CtlColaImpresion::~CtlColaImpresion() = default;

qint32 CtlColaImpresion::Abre_Trabajo(const QString& tipo, double impresora, const QString& solicitante) {
    const qint32 number = ++lastJob;
    jobs_.insert(number, Job{tipo, impresora, solicitante, {}});
    return number;
}

void CtlColaImpresion::Agrega_Texto(qint32 trabajo, const QString& texto) {
    const auto it = jobs_.find(trabajo);
    if (it != jobs_.end()) it->texts.append(texto);
}

bool CtlColaImpresion::Cierra_Trabajo(qint32 trabajo) {
    error_.clear();
    lastFile_.clear();
    const auto it = jobs_.find(trabajo);
    if (it == jobs_.end()) {
        error_ = QStringLiteral("El trabajo de impresión %1 no está abierto").arg(trabajo);
        return false;
    }
    const Job job = *it;
    jobs_.erase(it);
    const QString spool = platform::setting(QStringLiteral("Printing/SpoolFolder")).toString();
    if (!spool.isEmpty()) return writeSpool(spool, trabajo, job);
    return print(platform::setting(QStringLiteral("Printing/PdfFolder")).toString(), trabajo, job);
}

bool CtlColaImpresion::writeSpool(const QString& folder, qint32 number, const Job& job) {
    if (!QDir().mkpath(folder)) {
        error_ = QStringLiteral("No se puede crear la carpeta de impresión ") + folder;
        return false;
    }
    // The kind names the file: only its letters and digits.
    QString kind = job.tipo;
    kind.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    const QString stem = QDir(folder).filePath(
        QStringLiteral("%1_%2_%3_%4")
            .arg(kind.isEmpty() ? QStringLiteral("X") : kind, QString::number(qint64(job.impresora)),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")), QString::number(number)));
    QString path = stem + QStringLiteral(".txt");
    for (int n = 2; QFile::exists(path); ++n) path = stem + QStringLiteral("_%1.txt").arg(n);

    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // A ticket is for the program's user alone until it is printed.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const QString& text : job.texts) file.write((text + QStringLiteral("\r\n")).toUtf8());
        if (file.commit()) {
            lastFile_ = path;
            return true;
        }
    }
    error_ = QStringLiteral("No se puede escribir el trabajo de impresión en ") + path + QStringLiteral(": ") +
             file.errorString();
    return false;
}

bool CtlColaImpresion::print(const QString& pdfFolder, qint32 number, const Job& job) {
    QPrinter printer(QPrinter::HighResolution);
    QString path;
    if (!pdfFolder.isEmpty()) {
        QDir().mkpath(pdfFolder);
        const QString stem = QDir(pdfFolder).filePath(
            QStringLiteral("ticket_%1_%2").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")),
                                               QString::number(number)));
        path = stem + QStringLiteral(".pdf");
        for (int n = 2; QFile::exists(path); ++n) path = stem + QStringLiteral("_%1.pdf").arg(n);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            // As a report without a printer: the settings that send the tickets to files are named.
            error_ = QStringLiteral("No hay impresora predeterminada. Los tickets pueden ir a archivos en una carpeta "
                                    "que el administrador indique en la configuración (Printing/SpoolFolder o "
                                    "Printing/PdfFolder)");
            return false;
        }
        printer.setPrinterName(info.printerName());
    }
    printer.setDocName(QStringLiteral("ticket %1").arg(number));

    // A roll of paper 80 mm wide, as long as the ticket.
    const QList<Line> lines = layout(job.texts);
    int rows = 0;
    for (const Line& line : lines) {
        bool high = false;
        for (const Run& r : line) high = high || r.high;
        rows += high ? 2 : 1;
    }
    constexpr double kWidthMm = 80, kMarginMm = 4, kRowMm = 4.2;
    printer.setPageSize(QPageSize(QSizeF(kWidthMm, 2 * kMarginMm + std::max(rows, 1) * kRowMm), QPageSize::Millimeter,
                                  QStringLiteral("Ticket"), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);

    QPainter painter;
    if (!painter.begin(&printer)) {
        error_ = QStringLiteral("No se puede imprimir el ticket");
        return false;
    }
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(100);
    // The ticket's columns across the printable width.
    const int columns = columnsOf(lines);
    font.setPixelSize(std::max(1, int(100 * page.width() / QFontMetricsF(font, &printer).horizontalAdvance(QString(columns, u'M')))));
    const double row = page.height() / std::max(rows, 1);
    double y = 0;
    for (const Line& line : lines) {
        bool high = false;
        for (const Run& r : line) high = high || r.high;
        const double height = high ? 2 * row : row;
        double x = 0;
        for (const Run& r : line) {
            QFont f = font;
            f.setBold(r.bold);
            painter.setFont(f);
            const QFontMetricsF fm(f, &printer);
            painter.save();
            painter.translate(x, y + height - fm.descent() * (r.high ? 2 : 1));
            if (r.high) painter.scale(1, 2);
            painter.drawText(QPointF(0, 0), r.text);
            painter.restore();
            x += QFontMetricsF(font, &printer).horizontalAdvance(r.text);
        }
        y += height;
    }
    if (!painter.end()) {
        error_ = QStringLiteral("No se puede imprimir el ticket");
        if (!path.isEmpty()) QFile::remove(path);
        return false;
    }
    lastFile_ = path;
    return true;
}

QStringList CtlColaImpresion::plainLines(const QStringList& texts) {
    QStringList out;
    for (const Line& line : layout(texts)) out << lineText(line);
    return out;
}

}  // namespace reports
