/*
 * Turns a grid's sheet into printed pages. layoutPrintMarkup parses header and footer markup into
 * lines, each with left, centre and right pieces made of runs of text. A GridPrinter is built for
 * one grid, page setup and printer. Its constructor measures columns and rows in printer pixels,
 * picks a scale, cuts the columns into bands and the rows into pages; paintPage then paints or
 * only collects the texts of one page. paintJob drives a GridPrinter across a QPrinter,
 * setUpPrinter and applyPageSetup prepare the printer, Grid::print runs the job under a cancel
 * dialog, and the free functions at the end build the same printer to report layouts, texts and
 * scale.
 */
#include "grid/GridPrint.h"

#include "grid/GridImpl.h"
#include "platform/MessageBox.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace grid {

using gridsheet::Style;

// Joins the texts of all runs, dropping their bold and size.
QString PrintMarkupPiece::text() const {
    QString t;
    for (const PrintMarkupRun& r : runs) t += r.text;
    return t;
}

// Codes: "//" is a literal slash, "/pc" the page count, "/p" the page number, "/n" a new line,
// "/l" "/c" "/r" switch the piece, "/fb1" "/fb0" switch bold, and /fz"N" sets the size. Any other
// slash is kept as text. For example, "/cPágina /p de /pc" on page 2 of 5 gives one line whose
// centre piece is "Página 2 de 5". Empty markup gives no lines; any other markup gives at least
// one.
QVector<PrintMarkupLine> layoutPrintMarkup(const QString& markup, int page, int pageCount, double basePointSize) {
    if (markup.isEmpty()) return {};
    // Starts with one line so that text before the first "/n" has a line to go into.
    QVector<PrintMarkupLine> lines(1);
    bool bold = false;
    double size = basePointSize;
    int align = 0;   // 0 left, 1 centre, 2 right
    QString pending;
    // Moves pending text into the piece chosen by the current alignment on the last line. It joins
    // the last run when bold and size match, so each run keeps a single font. Every style or
    // alignment change flushes first, so text already read keeps the style it was written in.
    auto flush = [&] {
        if (pending.isEmpty()) return;
        PrintMarkupLine& line = lines.last();
        PrintMarkupPiece& piece = align == 0 ? line.left : (align == 1 ? line.center : line.right);
        if (!piece.runs.isEmpty() && piece.runs.last().bold == bold && piece.runs.last().pointSize == size)
            piece.runs.last().text += pending;
        else
            piece.runs.append({pending, bold, size});
        pending.clear();
    };
    // The line's size is its largest run. A line with no runs takes the current size, so an empty
    // line such as the one between "/n/n" still gets a height.
    auto finishLine = [&] {
        PrintMarkupLine& line = lines.last();
        double biggest = 0;
        for (const PrintMarkupPiece* p : {&line.left, &line.center, &line.right})
            for (const PrintMarkupRun& r : p->runs) biggest = std::max(biggest, r.pointSize);
        line.pointSize = biggest > 0 ? biggest : size;
    };
    const int n = int(markup.size());
    int i = 0;
    while (i < n) {
        const QChar ch = markup[i];
        if (ch != QLatin1Char('/')) {
            pending += ch;
            ++i;
            continue;
        }
        const QStringView rest = QStringView(markup).mid(i);
        if (rest.startsWith(u"//")) {
            pending += QLatin1Char('/');
            i += 2;
        } else if (rest.startsWith(u"/pc")) {
            pending += QString::number(pageCount);
            i += 3;
        } else if (rest.startsWith(u"/p")) {
            pending += QString::number(page);
            i += 2;
        } else if (rest.startsWith(u"/n")) {
            flush();
            finishLine();
            lines.append(PrintMarkupLine());
            // A new line starts at the left again; bold and size carry over from the line before.
            align = 0;
            i += 2;
        } else if (rest.startsWith(u"/l") || rest.startsWith(u"/c") || rest.startsWith(u"/r")) {
            flush();
            align = rest[1] == QLatin1Char('l') ? 0 : (rest[1] == QLatin1Char('c') ? 1 : 2);
            i += 2;
        } else if (rest.startsWith(u"/fb1") || rest.startsWith(u"/fb0")) {
            flush();
            bold = rest[3] == QLatin1Char('1');
            i += 4;
        } else if (rest.startsWith(u"/fz\"") && markup.indexOf(QLatin1Char('"'), i + 4) > 0) {
            const int close = int(markup.indexOf(QLatin1Char('"'), i + 4));
            bool ok = false;
            const double v = markup.mid(i + 4, close - i - 4).trimmed().toDouble(&ok);
            if (ok && v > 0) {
                flush();
                size = v;
                i = close + 1;
            } else {
                pending += ch;
                ++i;
            }
        } else {
            pending += ch;
            ++i;
        }
    }
    // The text after the last code and the last line are closed here.
    flush();
    finishLine();
    return lines;
}

// A font given in points (screen fonts may be given in pixels).
static QFont gridPrintableFont(QFont f) {
    // A pixel size becomes points at 0.75 each, so 12 px gives 9 pt. A font with neither a point
    // nor a pixel size falls back to 9 pt.
    if (f.pointSizeF() <= 0) f.setPointSizeF(f.pixelSize() > 0 ? f.pixelSize() * 0.75 : 9);
    return f;
}

// ------------------------------------------------------------------------------------------------
// The pages of a grid on one printer.

class GridPrinter {
public:
    // All lengths are in printer device pixels. area_ is the printable rectangle inside the
    // margins. sx_ and sy_ turn the widget's pixels into printer pixels by the ratio of logical
    // DPIs; a 600 dpi printer against a 96 dpi screen gives 6.25.
    GridPrinter(const Grid::Impl& d, const GridPageSetup& setup, QPrinter* printer) : d_(d), page_(setup), dev_(printer) {
        const QRectF page = printer->pageRect(QPrinter::DevicePixel);
        area_ = page.size();
        const QWidget* w = d.q;
        sx_ = double(printer->logicalDpiX()) / std::max(1, w->logicalDpiX());
        sy_ = double(printer->logicalDpiY()) / std::max(1, w->logicalDpiY());
        base_ = printableFont(w->font());
        basePt_ = base_.pointSizeF();
        // Heights are measured with page 1 of 1. Line height depends only on the fonts of the
        // runs, not on their text, so the value holds for every page.
        headerH_ = linesHeight(layoutPrintMarkup(page_.header, 1, 1, basePt_));
        footerH_ = linesHeight(layoutPrintMarkup(page_.footer, 1, 1, basePt_));
        // Half a line of the base font separates the header or footer from the sheet, but only
        // when that header or footer exists.
        const double gap = QFontMetricsF(base_, dev_).height() / 2;
        headerGap_ = headerH_ > 0 ? gap : 0;
        footerGap_ = footerH_ > 0 ? gap : 0;
        // The column headings print only when the view shows its horizontal header. They repeat on
        // every page.
        colHeadH_ = d.view && !d.view->horizontalHeader()->isHidden() ? d.headerRowPx() * sy_ : 0;

        const auto& sh = d.sheet_;
        // Both tables are indexed by 1-based column and row numbers, and index 0 is unused. Hidden
        // columns and rows (0 px) keep 0 and are left out of cols and rows.
        colW_.assign(size_t(sh.cols() + 1), 0);
        rowH_.assign(size_t(sh.rows() + 1), 0);
        QVector<int> cols, rows;
        for (int c = 1; c <= lastPrintedCol(); ++c)
            if (const int px = d.colPx(c); px > 0) {
                colW_[size_t(c)] = px * sx_;
                cols << c;
            }
        // Rows print only up to the last data row.
        for (int r = 1; r <= sh.lastDataRow(); ++r)
            if (const int px = d.rowPx(r); px > 0) {
                rowH_[size_t(r)] = px * sy_;
                rows << r;
            }
        // A sheet wider than the page is scaled down to fit it, not below kMinScale; only then
        // is it cut into bands of columns, each after the first led by the repeated columns.
        double total = 0;
        for (int c : cols) total += colW_[size_t(c)];
        // Example: an area 4000 px wide and columns totalling 5000 give a ratio of 0.8, which is
        // at least kMinScale, so the sheet is scaled to 0.8 in one band. A total of 8000 gives
        // 0.5, and the columns are cut into bands instead.
        if (total > area_.width() && total > 0) {
            if (area_.width() / total >= kMinScale) {
                scale_ = area_.width() / total;
            } else {
                // The frozen columns, or else the first one, say whose row it is.
                for (int c : cols)
                    if (c <= d.frozenCols) repeat_ << c;
                if (repeat_.isEmpty()) repeat_ << cols.first();
                // fewest is the band count at the smallest scale. The loop walks down from 1.0 in
                // steps of 0.02 and keeps the first, largest, scale that needs no more bands. If
                // none does, the scale stays at kMinScale.
                const int fewest = int(bands(cols, kMinScale).size());
                scale_ = kMinScale;
                for (double s = 1.0; s > kMinScale; s -= 0.02)
                    if (int(bands(cols, s).size()) == fewest) {
                        scale_ = s;
                        break;
                    }
            }
        }
        colBands_ = bands(cols, scale_);
        // Room for rows in sheet units: the page height less the header, footer and their gaps,
        // divided by the scale, less the column headings. For example, (6000 − 250 − 250) / 0.8 =
        // 6875 before the headings are taken off.
        const double availH = (area_.height() - headerH_ - headerGap_ - footerH_ - footerGap_) / scale_ - colHeadH_;
        rowPages_ = split(rows, rowH_, availH);
    }

    // Both split and bands return at least one part, so even a sheet with no data counts one page.
    int pageCount() const { return int(rowPages_.size() * colBands_.size()); }
    double scale() const { return scale_; }

    // Paints a page (painter may be null: texts only). Returns false when there is no such page.
    // Pages go across, then down: the bands of the same rows follow one another.
    bool paintPage(int page, QPainter* p, QVector<PrintedText>* texts) const {
        if (page < 1 || page > pageCount()) return false;
        // Pages run across the bands first. With 3 row pages and 2 bands, page 4 takes the second
        // row page ((4−1)/2 = 1) and the second band ((4−1)%2 = 1).
        const QVector<int>& rows = rowPages_[(page - 1) / colBands_.size()];
        const QVector<int>& cols = colBands_[(page - 1) % colBands_.size()];
        const int count = pageCount();

        // The header is painted before the transform below, in unscaled page pixels, so it is not
        // shrunk along with the sheet.
        paintLines(p, texts, layoutPrintMarkup(page_.header, page, count, basePt_), 0);

        // The sheet in its own frame: under the header, at its scale.
        if (p) {
            p->save();
            // Translating before scaling keeps the header offset in page pixels; everything
            // painted after this is in unscaled sheet units.
            p->translate(0, headerH_ + headerGap_);
            p->scale(scale_, scale_);
        }
        const double top = 0;
        QVector<double> xs, ys;   // left edge of each printed column, top edge of each printed row
        double x = 0;
        for (int c : cols) {
            xs << x;
            x += colW_[size_t(c)];
        }
        const double width = x;
        double y = top + colHeadH_;
        for (int r : rows) {
            ys << y;
            y += rowH_[size_t(r)];
        }
        const double bottom = y;

        // Sheet column c is model column c − 1.
        if (colHeadH_ > 0) {
            QFont f = base_;
            f.setBold(true);
            for (int i = 0; i < cols.size(); ++i) {
                const QRectF rect(xs[i], top, colW_[size_t(cols[i])], colHeadH_);
                const QString h = d_.model->headerData(cols[i] - 1, Qt::Horizontal, Qt::DisplayRole).toString();
                if (p) {
                    p->fillRect(rect, QColor(230, 230, 230));
                    p->setPen(QPen(QColor(128, 128, 128), std::max(1.0, sx_)));
                    p->drawRect(rect);
                    p->setFont(f);
                    p->setPen(Qt::black);
                    p->drawText(rect, Qt::AlignCenter, h);
                }
                // Each collected text records its width as printed and the room it was given.
                if (texts && !h.isEmpty())
                    *texts << PrintedText{h, QFontMetricsF(f, dev_).horizontalAdvance(h), rect.width()};
            }
        }

        // The cells (spans once, at their first cell on the page, over their part of the page):
        // backgrounds first, then contents, so that text running on into an empty neighbour
        // is not painted over.
        const auto& sh = d_.sheet_;
        // rect is the area to paint. col and row name the cell whose style and text fill it, which
        // for a span is the span's anchor cell.
        struct Item {
            QRectF rect;
            int col, row;
        };
        QVector<Item> items;
        for (int ri = 0; ri < rows.size(); ++ri) {
            for (int ci = 0; ci < cols.size(); ++ci) {
                const int r = rows[ri], c = cols[ci];
                Item item{QRectF(xs[ci], ys[ri], colW_[size_t(c)], rowH_[size_t(r)]), c, r};
                // A span is drawn once, at its first cell on this page: the cell whose previous
                // printed row and column it does not cover. Its rectangle then grows over the
                // following printed rows and columns it covers. A span cut by a page or band break
                // is drawn again on the next page, over its part there.
                if (const auto* span = sh.spanAt(c, r)) {
                    const bool firstRow = ri == 0 || !span->covers(c, rows[ri - 1]);
                    const bool firstCol = ci == 0 || !span->covers(cols[ci - 1], r);
                    if (!firstRow || !firstCol) continue;
                    int rj = ri, cj = ci;
                    while (rj + 1 < rows.size() && span->covers(c, rows[rj + 1])) ++rj;
                    while (cj + 1 < cols.size() && span->covers(cols[cj + 1], r)) ++cj;
                    item = {QRectF(QPointF(xs[ci], ys[ri]),
                                   QPointF(xs[cj] + colW_[size_t(cols[cj])], ys[rj] + rowH_[size_t(rows[rj])])),
                            span->col, span->row};
                }
                items << item;
            }
        }
        // Maps each column on this page to its left edge. Columns on other bands are absent, which
        // is how paintCell tells them apart.
        QHash<int, double> colX;
        for (int i = 0; i < cols.size(); ++i) colX.insert(cols[i], xs[i]);
        if (p)
            for (const Item& it : items) paintBackground(p, it.rect, it.col, it.row);
        for (const Item& it : items) paintCell(p, texts, it.rect, it.col, it.row, colX);
        // The border frames the printed columns and rows together with the column headings.
        if (p && page_.border && width > 0) {
            p->setPen(QPen(Qt::black, std::max(1.0, 1.5 * sx_)));
            p->setBrush(Qt::NoBrush);
            p->drawRect(QRectF(0, top, width, bottom - top));
        }
        if (p) p->restore();

        const auto footer = layoutPrintMarkup(page_.footer, page, count, basePt_);
        // The footer is placed so that its last line ends at the bottom of the printable area, in
        // page pixels once the restore has run.
        paintLines(p, texts, footer, area_.height() - linesHeight(footer));
        return true;
    }

private:
    static QFont printableFont(QFont f) { return gridPrintableFont(f); }

    // The last column holding data, or beyond it the last one a text runs on into (a title
    // wider than its column on a sheet without data to its right prints whole).
    int lastPrintedCol() const {
        // When the sheet has no data, or its last data column is already the sheet's last column,
        // there is nothing further to reach.
        const auto& sh = d_.sheet_;
        const int last = sh.lastDataCol();
        int printed = last;
        if (last < 1 || last >= sh.cols()) return last;
        for (int r = 1; r <= sh.lastDataRow(); ++r) {
            if (d_.rowPx(r) <= 0) continue;
            // Only the rightmost text of a row, with free cells after it, can run on past `last`.
            int c = last;
            while (c >= 1 && gridview::isFreeCell(sh, c, r)) --c;
            // Spans and empty cells are skipped. The need adds 3 widget pixels of padding on each
            // side, scaled to the printer; overflowOf measures with the widget's column widths
            // scaled the same way.
            if (c < 1 || sh.spanAt(c, r)) continue;
            const QString text = sh.text(c, r);
            if (text.isEmpty()) continue;
            const double need = QFontMetricsF(printableFont(d_.cellFont(sh.effective(c, r))), dev_).horizontalAdvance(text) +
                                2 * 3 * sx_;
            const auto o = gridview::overflowOf(sh, c, r, need, [&](int col) { return d_.colPx(col) * sx_; });
            printed = std::max(printed, o.last);
        }
        return printed;
    }

    // The columns of each band at a scale: whole columns; every band after the first starts with
    // the repeated columns (left out when they would take more than half the page).
    QVector<QVector<int>> bands(const QVector<int>& cols, double scale) const {
        // room is the page width in sheet units. The repeated columns lead later bands only when
        // they take at most half of it.
        const double room = area_.width() / scale;
        double repeatW = 0;
        for (int c : repeat_) repeatW += colW_[size_t(c)];
        const bool repeat = !repeat_.isEmpty() && repeatW <= room / 2;
        QVector<QVector<int>> parts(1);
        double used = 0;
        int own = 0;   // columns of the band that are not repeated
        for (int c : cols) {
            const bool repeated = repeat_.contains(c);
            const double w = colW_[size_t(c)];
            // A band closes only once it has at least one column of its own, so a column wider
            // than the page still gets a band to itself.
            if (own > 0 && used + w > room) {
                parts.append(repeat ? repeat_ : QVector<int>());
                used = repeat ? repeatW : 0;
                own = 0;
            }
            // Repeated columns appear in their own position only in the first band. Example: room
            // 1000, with column 1 repeated and widths 200, 400, 400, 400, 400, gives bands [1,2,3]
            // and [1,4,5].
            if (repeated && parts.size() > 1) continue;
            parts.last() << c;
            used += w;
            if (!repeated) ++own;
        }
        return parts;
    }

    // Packs items greedily in order. Each part takes at least one item, so a row taller than the
    // room gets a page to itself.
    static QVector<QVector<int>> split(const QVector<int>& items, const std::vector<double>& sizes, double room) {
        QVector<QVector<int>> parts(1);
        double used = 0;
        for (int i : items) {
            const double s = sizes[size_t(i)];
            if (!parts.last().isEmpty() && used + s > room) {
                parts.append(QVector<int>());
                used = 0;
            }
            parts.last() << i;
            used += s;
        }
        return parts;
    }

    QFont runFont(const PrintMarkupRun& r) const {
        QFont f = base_;
        f.setBold(r.bold);
        if (r.pointSize > 0) f.setPointSizeF(r.pointSize);
        return f;
    }

    // Takes the tallest height and ascent over all runs. A line without runs uses the base font at
    // the line's size, so blank lines keep their space.
    double lineHeight(const PrintMarkupLine& line, double* ascent = nullptr) const {
        double h = 0, a = 0;
        bool any = false;
        for (const PrintMarkupPiece* piece : {&line.left, &line.center, &line.right})
            for (const PrintMarkupRun& r : piece->runs) {
                const QFontMetricsF fm(runFont(r), dev_);
                h = std::max(h, fm.height());
                a = std::max(a, fm.ascent());
                any = true;
            }
        if (!any) {
            QFont f = base_;
            if (line.pointSize > 0) f.setPointSizeF(line.pointSize);
            const QFontMetricsF fm(f, dev_);
            h = fm.height();
            a = fm.ascent();
        }
        if (ascent) *ascent = a;
        return h;
    }

    double linesHeight(const QVector<PrintMarkupLine>& lines) const {
        double h = 0;
        for (const auto& l : lines) h += lineHeight(l);
        return h;
    }

    double pieceWidth(const PrintMarkupPiece& piece) const {
        double w = 0;
        for (const PrintMarkupRun& r : piece.runs) w += QFontMetricsF(runFont(r), dev_).horizontalAdvance(r.text);
        return w;
    }

    // Left pieces start at 0, centre pieces are centred, right pieces end at the right edge. All
    // three share one baseline, set by the line's largest ascent below y.
    void paintLines(QPainter* p, QVector<PrintedText>* texts, const QVector<PrintMarkupLine>& lines, double y) const {
        for (const PrintMarkupLine& line : lines) {
            double ascent = 0;
            const double h = lineHeight(line, &ascent);
            const double baseline = y + ascent;
            const double W = area_.width();
            const std::pair<const PrintMarkupPiece*, double> pieces[] = {
                {&line.left, 0},
                {&line.center, (W - pieceWidth(line.center)) / 2},
                {&line.right, W - pieceWidth(line.right)},
            };
            for (const auto& [piece, startX] : pieces) {
                if (piece->isEmpty()) continue;
                if (texts) *texts << PrintedText{piece->text(), pieceWidth(*piece), W};
                if (!p) continue;
                double x = startX;
                for (const PrintMarkupRun& r : piece->runs) {
                    const QFont f = runFont(r);
                    p->setFont(f);
                    p->setPen(Qt::black);
                    p->drawText(QPointF(x, baseline), r.text);
                    x += QFontMetricsF(f, dev_).horizontalAdvance(r.text);
                }
            }
            y += h;
        }
    }

    void paintBackground(QPainter* p, const QRectF& rect, int c, int r) const {
        const Style s = d_.sheet_.effective(c, r);
        // A background is filled only when the style sets Back to a valid colour. Grid lines are
        // drawn in light grey only when the setup asks for them.
        if (s.has(Style::Back) && s.back.isValid()) p->fillRect(rect, s.back);
        if (page_.gridLines) {
            p->setPen(QPen(QColor(192, 192, 192), std::max(1.0, sx_)));
            p->setBrush(Qt::NoBrush);
            p->drawRect(rect);
        }
    }

    void paintCell(QPainter* p, QVector<PrintedText>* texts, const QRectF& rect, int c, int r,
                   const QHash<int, double>& colX) const {
        const auto& sh = d_.sheet_;
        const Style s = sh.effective(c, r);
        QFont font = printableFont(d_.cellFont(s));
        const QColor fore = s.has(Style::Fore) && s.fore.isValid() ? s.fore : QColor(Qt::black);
        QString shown;
        // A check box shows its caption. A button shows its caption, or the cell's raw text when
        // the caption is empty. Any other cell shows its text.
        if (s.type == GridCellType::Check) shown = s.caption;
        else if (s.type == GridCellType::Button) shown = s.caption.isEmpty() ? sh.rawText(c, r) : s.caption;
        else shown = sh.text(c, r);
        const bool plain = s.type != GridCellType::Check && s.type != GridCellType::Button;
        // With no painter and no list there is nothing to do.
        if (!p && !texts) return;
        if (!plain) {
            // Check boxes and buttons record no text width (0).
            if (texts && !shown.isEmpty()) *texts << PrintedText{shown, 0, rect.width()};
            if (!p) return;
            if (s.type == GridCellType::Check) gridview::paintCheck(p, rect, sh.checked(c, r), shown, font, fore, sx_, gridview::onWhite(fore));
            else gridview::paintButton(p, rect, shown, font, sx_);
        } else if (!shown.isEmpty()) {
            const double pad = 3 * sx_;
            QRectF textRect = rect;
            const double advance = QFontMetricsF(font, dev_).horizontalAdvance(shown);
            const double need = advance + 2 * pad;
            // Text wider than its cell runs on into neighbours through overflowOf. Columns on this
            // page give their width, hidden ones give 0, and those on another band give −1. The
            // text rectangle spans the reached columns on this page; a column not on it falls back
            // to the cell's left edge and adds no width.
            if (need > rect.width()) {
                const auto o = gridview::overflowOf(sh, c, r, need, [&](int col) {
                    return colX.contains(col) ? colW_[size_t(col)] : (d_.colPx(col) == 0 ? 0.0 : -1.0);
                });
                const auto x = [&](int col) { return colX.value(col, rect.left()); };
                textRect = QRectF(QPointF(x(o.first), rect.top()),
                                  QPointF(x(o.last) + (colX.contains(o.last) ? colW_[size_t(o.last)] : 0), rect.bottom()));
            }
            if (texts) *texts << PrintedText{shown, advance, textRect.width() - 2 * pad};
            if (!p) return;
            p->save();
            // Clipping keeps overflowing text inside the columns it may use on this page.
            p->setClipRect(textRect);
            p->setFont(font);
            p->setPen(fore);
            p->drawText(textRect.adjusted(pad, 0, -pad, 0), int(gridview::cellAlignment(s)), shown);
            p->restore();
        }
        // Borders are painted last, over the text.
        if (p) gridview::paintBorders(p, rect, sh.find(c, r), std::max(1.0, sx_));
    }

    // A reference, so a GridPrinter must not outlive the grid it measures.
    const Grid::Impl& d_;
    const GridPageSetup page_;
    QPaintDevice* dev_;
    QSizeF area_;
    static constexpr double kMinScale = 0.6;   // smaller type is hard to read
    double sx_ = 1, sy_ = 1, scale_ = 1;
    QFont base_;
    double basePt_ = 9;
    double headerH_ = 0, footerH_ = 0, headerGap_ = 0, footerGap_ = 0, colHeadH_ = 0;
    std::vector<double> colW_, rowH_;
    QVector<QVector<int>> rowPages_, colBands_;
    QVector<int> repeat_;   // the columns that lead every band after the first
};

namespace {

// Paints every page; `afterPage` (page, count) returning false stops the job. Returns the page
// count, or -1 when stopped or when the printer cannot be opened.
int paintJob(const Grid::Impl& d, const GridPageSetup& setup, QPrinter* printer,
             const std::function<bool(int, int)>& afterPage) {
    // The pages are laid out with the printer before the painter opens it.
    const GridPrinter pages(d, setup, printer);
    QPainter painter;
    if (!painter.begin(printer)) return -1;
    const int count = pages.pageCount();
    for (int page = 1; page <= count; ++page) {
        // A new page goes between pages, never before the first.
        if (page > 1) printer->newPage();
        pages.paintPage(page, &painter, nullptr);
        // afterPage runs after each page is painted, seeing pages 1 to count. On false, the job is
        // aborted, the painter closed and −1 returned.
        if (afterPage && !afterPage(page, count)) {
            printer->abort();
            painter.end();
            return -1;
        }
    }
    painter.end();
    return count;
}

QString safeName(QString name) {
    // Each character other than an ASCII letter, digit, underscore or hyphen becomes "_", so
    // "Ventas por mes" becomes "Ventas_por_mes". A name that is empty gives "grid".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("grid") : name;
}

// A non-empty folder means jobs are written there as PDF files instead of going to a printer.
QString pdfFolder() { return platform::setting(QStringLiteral("Printing/PdfFolder")).toString(); }

// Page geometry of the settings applied to a printer (margins, orientation).
void applyPageSetup(QPrinter* printer, const GridPageSetup& setup) {
    const QPageLayout::Orientation orientation =
        setup.orientation == GridOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer->setPageOrientation(orientation);
    // The setup's margins are divided by 20 to give points, so 1440 becomes 72 pt, one inch.
    QMarginsF m(setup.marginLeft / 20.0, setup.marginTop / 20.0, setup.marginRight / 20.0, setup.marginBottom / 20.0);
    // Where the job goes decides what stays clear of the paper's edges, and the preview, on a
    // printer of its own, shows the page so too. A printer keeps its own unprintable border: the
    // report's margins, or that border where they are narrower. A page printed to a file has none,
    // so it keeps at least 6 mm clear of every edge beyond the report's margins (6.5 mm: the sheet's
    // border lines lie half outside the printed area); so does the preview when there is neither a
    // folder for files nor a printer.
    QMarginsF least;
    // The default printer is only consulted when there is no PDF folder. With a folder, or without
    // any printer, the null info adds the fixed file border (6.5 mm, about 18.4 pt) on every edge.
    const QPrinterInfo device = pdfFolder().isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo();
    if (device.isNull()) {
        constexpr double kFileBorder = 6.5 / 25.4 * 72;   // points
        m += QMarginsF(kFileBorder, kFileBorder, kFileBorder, kFileBorder);
    } else {
        // A probe of the default printer in the same orientation supplies that device's minimum
        // margins, and each edge is raised to at least that.
        QPrinter probe(device, QPrinter::HighResolution);
        probe.setPageOrientation(orientation);
        QPageLayout layout = probe.pageLayout();
        layout.setUnits(QPageLayout::Point);
        least = layout.minimumMargins();
    }
    m = QMarginsF(std::max(m.left(), least.left()), std::max(m.top(), least.top()), std::max(m.right(), least.right()),
                  std::max(m.bottom(), least.bottom()));
    // setPageMargins fails when a margin is narrower than this printer allows. Each edge is then
    // raised to the printer's own minimum and set again.
    if (!printer->setPageMargins(m, QPageLayout::Point)) {
        // Narrower than this printer can print: its own minimum there instead.
        QPageLayout layout = printer->pageLayout();
        layout.setUnits(QPageLayout::Point);
        const QMarginsF min = layout.minimumMargins();
        m = QMarginsF(std::max(m.left(), min.left()), std::max(m.top(), min.top()), std::max(m.right(), min.right()),
                      std::max(m.bottom(), min.bottom()));
        printer->setPageMargins(m, QPageLayout::Point);
    }
}

// A printer set up the way print() uses it (no output file yet).
void setUpPrinter(const Grid& grid, const GridPageSetup& setup, QPrinter& printer, bool toPdf) {
    // No output file is set here. Without PDF output and without a default printer, the printer
    // keeps whatever device it had.
    if (toPdf) printer.setOutputFormat(QPrinter::PdfFormat);
    else if (const QPrinterInfo info = QPrinterInfo::defaultPrinter(); !info.isNull()) printer.setPrinterName(info.printerName());
    printer.setDocName(safeName(grid.printName()));
    applyPageSetup(&printer, setup);
}

}  // namespace

void Grid::preparePrinter(QPrinter* printer, const GridPageSetup& setup) const {
    // PDF output is chosen exactly when a PDF folder is configured, as print() chooses.
    setUpPrinter(*this, setup, *printer, !pdfFolder().isEmpty());
}

// All pages with no progress callback; returns the page count, or −1 when the printer cannot be
// opened.
int Grid::renderPages(QPrinter* printer, const GridPageSetup& setup) const { return paintJob(*d, setup, printer, {}); }

// Counts with a throwaway printer set up as print() would set it up. The count can change with the
// PDF folder setting, because the margins do.
int Grid::printPageCount() const {
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(*this, d->page, printer, !pdfFolder().isEmpty());
    return GridPrinter(*d, d->page, &printer).pageCount();
}

bool Grid::print() {
    // A job that cannot run says why; a Cancel says nothing.
    const auto failed = [this](const QString& reason) {
        platform::MsgBox(QStringLiteral("No se pudo imprimir: ") + reason, platform::MsgButtons::Ok, platform::MsgIcon::Critical,
               platform::applicationTitle());
        return false;
    };
    // Fails before anything else when there is neither a PDF folder nor a default printer.
    const QString folder = pdfFolder();
    const bool toPdf = !folder.isEmpty();
    const QPrinterInfo device = QPrinterInfo::defaultPrinter();
    // No printer: the way out is a folder for PDF files, which the administrator names.
    if (!toPdf && device.isNull())
        return failed(QStringLiteral("no hay ninguna impresora instalada. Los reportes pueden imprimirse en archivos "
                                     "PDF en una carpeta que el administrador indique en la configuración "
                                     "(Printing/PdfFolder)."));

    QString file;
    if (toPdf) {
        // The folder is created when missing and must turn out to be a directory.
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
            return failed(QStringLiteral("no se pudo crear la carpeta \"%1\".").arg(QDir::toNativeSeparators(folder)));
        // The file is named after the grid and the current time to the millisecond. A name already
        // taken gets "_2", then "_3", and so on.
        const QString stem = QDir(folder).filePath(safeName(printName()) + QLatin1Char('_') +
                                                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")));
        file = stem + QStringLiteral(".pdf");
        for (int n = 2; QFile::exists(file); ++n) file = stem + QStringLiteral("_%1.pdf").arg(n);
    }
    // The temporary folder is only needed when printing to a device, and goes away when print
    // returns.
    QTemporaryDir spoolDir;
    if (!toPdf && !spoolDir.isValid())
        return failed(QStringLiteral("no se pudo preparar el trabajo en la carpeta temporal (%1).").arg(spoolDir.errorString()));

    // The printing dialog: the abort message and a Cancel that stops the job.
    QDialog dialog(this);
    // The dialog is application-modal. Cancel, or rejecting the dialog, only sets cancelled; the
    // job notices it after the page in progress.
    dialog.setObjectName(QStringLiteral("dlgImprimiendo"));
    dialog.setWindowTitle(platform::applicationTitle());
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(d->abortMessage, &dialog);
    label->setObjectName(QStringLiteral("lblMensaje"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(label);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    bool cancelled = false;
    connect(cancel, &QPushButton::clicked, &dialog, [&cancelled] { cancelled = true; });
    connect(&dialog, &QDialog::rejected, &dialog, [&cancelled] { cancelled = true; });
    dialog.show();
    // Processing events once lets the dialog appear before the first page is painted.
    QCoreApplication::processEvents();

    // Emits progress after each page and processes events so that a Cancel click is seen.
    // Returning false stops paintJob.
    auto progress = [&](int page, int count) {
        Q_EMIT printPageDone(page, count);
        QCoreApplication::processEvents();
        return !cancelled;
    };

    // The job is spooled page by page into a PDF (the file asked for, or a temporary one that
    // then goes to the printer), so that a Cancel leaves nothing printed.
    QPrinter spool(QPrinter::HighResolution);
    setUpPrinter(*this, d->page, spool, true);
    spool.setOutputFileName(toPdf ? file : spoolDir.filePath(QStringLiteral("job.pdf")));
    // The spool pass always writes a PDF: the requested file, or job.pdf in the temporary folder.
    const int pages = paintJob(*d, d->page, &spool, progress);
    bool ok = pages > 0 && !cancelled;
    QString reason;
    // A reason is given only when the file could not be opened. A Cancel leaves it empty, so
    // nothing is shown.
    if (pages < 0 && !cancelled)
        reason = QStringLiteral("no se pudo escribir el archivo \"%1\".").arg(QDir::toNativeSeparators(spool.outputFileName()));
    // When printing to a device, and the spool finished, the pages are painted again on a printer
    // set to the default device. This pass has no progress callback, so it cannot be cancelled,
    // and a failure names the printer found at the start.
    if (ok && !toPdf) {
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(*this, d->page, printer, false);
        ok = paintJob(*d, d->page, &printer, {}) > 0;
        if (!ok) reason = QStringLiteral("la impresora \"%1\" no aceptó el trabajo.").arg(device.printerName());
    }
    dialog.hide();
    if (!ok) {
        // A failed or cancelled PDF is deleted. Without a reason, false returns silently.
        if (toPdf) QFile::remove(file);
        return reason.isEmpty() ? false : failed(reason);
    }
    // Records the PDF written, or an empty path when the job went to a printer.
    d->lastPrintFile = file;
    return true;
}

QVector<PrintMarkupLine> printHeaderLayout(const Grid& grid, int page) {
    // Uses the same base size as GridPrinter, the grid's font in points. Each call builds a
    // printer to count the pages.
    return layoutPrintMarkup(grid.printHeader(), page, grid.printPageCount(), gridPrintableFont(grid.font()).pointSizeF());
}

QVector<PrintMarkupLine> printFooterLayout(const Grid& grid, int page) {
    return layoutPrintMarkup(grid.printFooter(), page, grid.printPageCount(), gridPrintableFont(grid.font()).pointSizeF());
}

QVector<PrintedText> printPageCells(const Grid& grid, int page) {
    // A null painter makes paintPage only collect. A page out of range returns before collecting,
    // so the list stays empty.
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(grid, grid.d->page, printer, !pdfFolder().isEmpty());
    QVector<PrintedText> texts;
    GridPrinter(*grid.d, grid.d->page, &printer).paintPage(page, nullptr, &texts);
    return texts;
}

QStringList printPageTexts(const Grid& grid, int page) {
    QStringList texts;
    for (const PrintedText& t : printPageCells(grid, page)) texts << t.text;
    return texts;
}

// 1 when the printed columns fit the page width; otherwise the scale chosen, never below
// kMinScale.
double printScale(const Grid& grid) {
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(grid, grid.d->page, printer, !pdfFolder().isEmpty());
    return GridPrinter(*grid.d, grid.d->page, &printer).scale();
}

}  // namespace grid
