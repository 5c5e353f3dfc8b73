/*
 * Implements the grid's sheet model: the text forms of numbers, times, dates and column letters,
 * and a Sheet holding rows of cells, column settings, merged spans and a sheet-wide style.
 * Settings cascade through Style::overlay, and effective layers the sheet, column, row and cell
 * styles in that order, so a set field in a later layer wins. A cell's text comes from its raw
 * text or its formula result through rawText, and text, value and editText then read it according
 * to the effective cell type. Deleting and inserting rows keep the row count fixed and shift or
 * drop spans, while sorting moves whole Row objects.
 */
#include "grid/GridSheet.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <iterator>
#include <cmath>

namespace grid::gridsheet {

// Copies only the fields flagged in o.set and then merges the flags, so fields o leaves unset keep
// this style's values and still count as set if they already were.
void Style::overlay(const Style& o) {
    if (o.has(Type)) type = o.type;
    if (o.has(Align)) align = o.align;
    if (o.has(Locked)) locked = o.locked;
    if (o.has(FontName)) fontName = o.fontName;
    if (o.has(FontSize)) fontSize = o.fontSize;
    if (o.has(Bold)) bold = o.bold;
    if (o.has(Underline)) underline = o.underline;
    if (o.has(Italic)) italic = o.italic;
    if (o.has(Fore)) fore = o.fore;
    if (o.has(Back)) back = o.back;
    if (o.has(Decimals)) decimals = o.decimals;
    if (o.has(Thousands)) thousands = o.thousands;
    if (o.has(Symbol)) symbol = o.symbol;
    if (o.has(Min)) min = o.min;
    if (o.has(Max)) max = o.max;
    if (o.has(Items)) items = o.items;
    if (o.has(Caption)) caption = o.caption;
    if (o.has(MaxLength)) maxLength = o.maxLength;
    set |= o.set;
}

// Static text and buttons are the only types that take no editing; every other type, Check and
// Combo included, counts as editable.
bool cellIsEditableType(GridCellType t) {
    return t != GridCellType::StaticText && t != GridCellType::Button;
}

// Accepts accounting negatives in parentheses and drops grouping commas, currency signs, percent
// signs and spaces before parsing with the C locale. For example, "(1,234.50)" gives -1234.5, and
// "12.5%" gives 12.5, not 0.125. Any other character, such as a letter other than e or E, makes it
// fail.
std::optional<double> parseNumber(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    QString digits;
    digits.reserve(t.size());
    for (QChar ch : t) {
        if (ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char('-') || ch == QLatin1Char('+') ||
            ch == QLatin1Char('e') || ch == QLatin1Char('E'))
            digits += ch;
        else if (ch == QLatin1Char(',') || ch == QLatin1Char('$') || ch == QLatin1Char('%') || ch.isSpace())
            continue;
        else
            return std::nullopt;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(digits, &ok);
    // Infinity and NaN are refused so callers never format or sum them.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

// Rounding is done here rather than left to toString, so the half-away-from-zero rule applies:
// with 0 decimals, 2.5 gives "3" and -2.5 gives "-3".
QString formatNumber(double v, int decimals, bool thousands) {
    if (decimals < 0) decimals = 0;
    // Rounds half away from zero, as people expect on amounts.
    const double scale = std::pow(10.0, decimals);
    double r = std::round(std::abs(v) * scale) / scale;
    if (v < 0) r = -r;
    // Example: -0.004 at 2 decimals rounds to -0.0, and this assignment turns it into plain 0.
    if (r == 0) r = 0;  // no "-0.00"
    // The United States English locale provides comma grouping and a dot decimal point, and the C
    // locale with grouping turned off gives the ungrouped form, so output never depends on the
    // user's locale.
    static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    static const QLocale plain = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return (thousands ? grouped : plain).toString(r, 'f', decimals);
}

// Returns seconds since midnight, or nothing when the text is not a valid clock time.
std::optional<int> parseTimeSeconds(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    static const QRegularExpression compact(QStringLiteral("^(\\d{1,2})(\\d{2})(\\d{2})$"));
    static const QRegularExpression colons(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp]\\.?[Mm]\\.?)?$"));
    int h = 0, m = 0, s = 0;
    // Six digits, or five with a one-digit hour, read as hhmmss: "93015" gives 9:30:15, which is
    // 34215 seconds.
    if (auto mm = compact.match(t); mm.hasMatch()) {
        h = mm.captured(1).toInt();
        m = mm.captured(2).toInt();
        s = mm.captured(3).toInt();
    } else if (auto mc = colons.match(t); mc.hasMatch()) {
        h = mc.captured(1).toInt();
        m = mc.captured(2).toInt();
        s = mc.captured(3).isEmpty() ? 0 : mc.captured(3).toInt();
        const QString ampm = mc.captured(4).toUpper();
        // With AM or PM the hour must lie in 1 to 12. "12:30 am" maps to hour 0, giving 1800
        // seconds, and "1:05 PM" maps to 13:05, giving 47100.
        if (!ampm.isEmpty()) {
            if (h < 1 || h > 12) return std::nullopt;
            if (ampm.startsWith(QLatin1Char('P')) && h != 12) h += 12;
            if (ampm.startsWith(QLatin1Char('A')) && h == 12) h = 0;
        }
    } else {
        return std::nullopt;
    }
    // Checked after the AM/PM conversion, so "25:00" and "10:75" both fail.
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

// Reads day first: "5/3/2024 10:00" is 5 March 2024, and the time part is matched but ignored.
// Out-of-range numbers such as 31/2 give an invalid QDate, the same as text that does not match.
QDate parseDate(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,6})?)?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return QDate();
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

// A bijective base-26 count: 28 gives rem 1 ("B"), then col becomes 1, which gives rem 0 ("A"), so
// the result is "AB". Zero or a negative number gives "".
QString columnLetters(int col) {
    QString s;
    while (col > 0) {
        const int rem = (col - 1) % 26;
        s.prepend(QChar('A' + rem));
        col = (col - 1) / 26;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------

void Sheet::setRows(int n) {
    n = std::max(0, n);
    // New rows are blank; when rows are cut, spans anchored below the new last row are dropped.
    rows_.resize(size_t(n));
    spans_.erase(std::remove_if(spans_.begin(), spans_.end(), [n](const Span& s) { return s.row > n; }),
                 spans_.end());
}

void Sheet::setCols(int n) {
    n = std::max(0, n);
    cols_.resize(size_t(n));
    for (Row& r : rows_)
        if (int(r.cells.size()) > n) r.cells.resize(size_t(n));
    spans_.erase(std::remove_if(spans_.begin(), spans_.end(), [n](const Span& s) { return s.col > n; }),
                 spans_.end());
}

const Cell* Sheet::find(int c, int r) const {
    if (!valid(c, r)) return nullptr;
    const Row& rw = rows_[size_t(r - 1)];
    // A row's cell vector may be shorter than the sheet, so a missing cell reads as nullptr, the
    // same as a cell outside the sheet.
    if (c > int(rw.cells.size())) return nullptr;
    return &rw.cells[size_t(c - 1)];
}

Cell& Sheet::at(int c, int r) {
    Row& rw = rows_[size_t(r - 1)];
    if (c > int(rw.cells.size())) {
        // A row filled left to right grows once, to the sheet's width, not cell by cell.
        if (rw.cells.capacity() < size_t(cols())) rw.cells.reserve(size_t(cols()));
        rw.cells.resize(size_t(c));
    }
    return rw.cells[size_t(c - 1)];
}

// Starts from a default Style and overlays the sheet, column, row and cell layers in turn; a field
// no layer sets keeps the Style default.
Style Sheet::effective(int c, int r) const {
    Style s;
    s.overlay(sheet_);
    if (c >= 1 && c <= cols()) s.overlay(col(c).style);
    if (r >= 1 && r <= rows()) s.overlay(row(r).style);
    if (const Cell* cell = find(c, r); cell && cell->style) s.overlay(*cell->style);
    return s;
}

// col2 or row2 of 0 repeats the start and -1 means the last one, ends given backwards are swapped,
// and the block is then clipped to the sheet. For example, col 5 with col2 2 on a 4-column sheet
// gives 2 to 4.
bool Sheet::resolve(const GridRange& g, int& c1, int& r1, int& c2, int& r2) const {
    if (g.col == -1) {
        c1 = 1;
        c2 = cols();
    } else {
        c1 = g.col;
        c2 = g.col2 == 0 ? g.col : (g.col2 == -1 ? cols() : g.col2);
    }
    if (g.row == -1) {
        r1 = 1;
        r2 = rows();
    } else {
        r1 = g.row;
        r2 = g.row2 == 0 ? g.row : (g.row2 == -1 ? rows() : g.row2);
    }
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    c1 = std::max(c1, 1);
    r1 = std::max(r1, 1);
    c2 = std::min(c2, cols());
    r2 = std::min(r2, rows());
    return c1 <= c2 && r1 <= r2;
}

void Sheet::apply(const GridRange& g, const Style& s) {
    const unsigned mask = s.set;
    // Removes the fields being set from the existing cell styles in the covered block, so the
    // broader setting shows through; cells that were never created are skipped.
    auto clearCells = [&](int c1, int r1, int c2, int r2) {
        for (int r = r1; r <= r2; ++r) {
            Row& rw = row(r);
            for (int c = c1; c <= std::min(c2, int(rw.cells.size())); ++c)
                if (auto& st = rw.cells[size_t(c - 1)].style) st->clear(mask);
        }
    };
    // Whole sheet: the fields go into the sheet style and are cleared from every column, row and
    // cell style that could override them.
    if (g.col == -1 && g.row == -1) {
        sheet_.overlay(s);
        for (Column& c : cols_) c.style.clear(mask);
        for (Row& r : rows_) r.style.clear(mask);
        clearCells(1, 1, cols(), rows());
        return;
    }
    int c1, r1, c2, r2;
    if (g.row == -1) {   // whole columns: also future rows
        c1 = g.col;
        c2 = g.col2 == 0 ? g.col : (g.col2 == -1 ? cols() : g.col2);
        if (c1 > c2) std::swap(c1, c2);
        // Column styles are kept for every row, so rows added later also pick up the setting; only
        // existing cell styles are cleared.
        for (int c = std::max(1, c1); c <= std::min(c2, cols()); ++c) col(c).style.overlay(s);
        if (rows() > 0 && c1 <= cols()) clearCells(std::max(1, c1), 1, std::min(c2, cols()), rows());
        return;
    }
    if (g.col == -1) {   // whole rows: also columns added later
        r1 = g.row;
        r2 = g.row2 == 0 ? g.row : (g.row2 == -1 ? rows() : g.row2);
        if (r1 > r2) std::swap(r1, r2);
        for (int r = std::max(1, r1); r <= std::min(r2, rows()); ++r) row(r).style.overlay(s);
        if (cols() > 0 && r1 <= rows()) clearCells(1, std::max(1, r1), cols(), std::min(r2, rows()));
        return;
    }
    // An ordinary block creates every cell in it and gives each one a cell-level style, even cells
    // that have no text yet.
    if (!resolve(g, c1, r1, c2, r2)) return;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            Cell& cell = at(c, r);
            if (!cell.style) cell.style = std::make_unique<Style>();
            cell.style->overlay(s);
        }
}

// Formats the magnitude and puts the sign in front of the symbol, so currency reads "-$1,234.50".
// The minus is dropped when the value rounds to zero at the shown decimals, so -0.001 at 2
// decimals shows "0.00".
QString shownNumber(const Style& s, double v) {
    const QString n = formatNumber(std::abs(v), s.decimals, s.thousands);
    const bool neg = v < 0 && n != formatNumber(0, s.decimals, false);
    const QString sign = neg ? QStringLiteral("-") : QString();
    if (s.type == GridCellType::Currency) return sign + s.symbol + n;
    if (s.type == GridCellType::Percent) return sign + n + QLatin1Char('%');
    return sign + n;
}

QString Sheet::rawText(int c, int r) const {
    const Cell* cell = find(c, r);
    if (!cell) return QString();
    // A formula's result replaces the raw text, written with up to 15 significant digits.
    if (!cell->formula.isEmpty()) return QString::number(formulaValue(cell->formula), 'g', 15);
    return cell->raw;
}

QString Sheet::text(int c, int r) const {
    const Style s = effective(c, r);
    const QString raw = rawText(c, r);
    // Text that does not parse as the cell's type is shown as typed rather than blanked.
    switch (s.type) {
    case GridCellType::Number:
    case GridCellType::Currency:
    case GridCellType::Percent: {
        const auto v = parseNumber(raw);
        // Uses the style's grouping, symbol and percent sign.
        return v ? shownNumber(s, *v) : raw;
    }
    case GridCellType::Time: {
        const auto secs = parseTimeSeconds(raw);
        if (!secs) return raw;
        return QTime(0, 0).addSecs(*secs).toString(QStringLiteral("HH:mm:ss"));
    }
    case GridCellType::Check:
        return checked(c, r) ? QStringLiteral("1") : QStringLiteral("0");
    case GridCellType::Date: {
        const QDate d = parseDate(raw);
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : raw;
    }
    default:
        return raw;
    }
}

// Numbers have no grouping or symbol but keep the style's decimals, times become "HHmmss", and
// dates use the same "dd/MM/yyyy" form as text.
QString Sheet::value(int c, int r) const {
    const Style s = effective(c, r);
    const QString raw = rawText(c, r);
    switch (s.type) {
    case GridCellType::Number:
    case GridCellType::Currency:
    case GridCellType::Percent: {
        const auto v = parseNumber(raw);
        if (!v) return raw;
        return formatNumber(*v, s.decimals, false);
    }
    case GridCellType::Time: {
        const auto secs = parseTimeSeconds(raw);
        if (!secs) return raw;
        return QTime(0, 0).addSecs(*secs).toString(QStringLiteral("HHmmss"));
    }
    case GridCellType::Check:
        return checked(c, r) ? QStringLiteral("1") : QStringLiteral("0");
    case GridCellType::Date:
        return text(c, r);
    default:
        return raw;
    }
}

// Numeric editors start from the ungrouped value, time and date editors start from the shown form,
// and other types start from the raw text or the formula result.
QString Sheet::editText(int c, int r) const {
    const Style s = effective(c, r);
    switch (s.type) {
    case GridCellType::Number:
    case GridCellType::Currency:
    case GridCellType::Percent:
        return value(c, r);
    case GridCellType::Time:
    case GridCellType::Date:
        return text(c, r);
    default:
        return rawText(c, r);
    }
}

// A cell counts as checked for "true" in any case or for any number that is not zero. "0.0", "",
// "yes" and "false" are all unchecked.
bool Sheet::checked(int c, int r) const {
    const QString raw = rawText(c, r).trimmed();
    if (raw.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    const auto v = parseNumber(raw);
    return v && *v != 0;
}

int Sheet::comboIndex(int c, int r) const {
    const Cell* cell = find(c, r);
    if (!cell) return -1;
    const QStringList items = effective(c, r).items;
    // The stored index is used only while its item still equals the raw text, so with duplicate
    // items the chosen one is kept. Otherwise the first item matching the text is used, and -1 is
    // returned for text matching no item.
    if (cell->comboIndex >= 0 && cell->comboIndex < items.size() && items[cell->comboIndex] == cell->raw)
        return cell->comboIndex;
    if (cell->raw.isEmpty()) return -1;
    return int(items.indexOf(cell->raw));
}

void Sheet::write(int c, int r, const QString& text) {
    if (!valid(c, r)) return;
    Cell& cell = at(c, r);
    // Clearing the formula and the stored index makes the written text the only thing that decides
    // the cell's value and combo choice.
    cell.raw = text;
    cell.formula.clear();
    cell.comboIndex = -1;
}

void Sheet::setComboIndex(int c, int r, int index) {
    if (!valid(c, r)) return;
    const QStringList items = effective(c, r).items;
    Cell& cell = at(c, r);
    cell.formula.clear();
    // An index outside the current items, -1 included, empties the cell.
    if (index < 0 || index >= items.size()) {
        cell.raw.clear();
        cell.comboIndex = -1;
        return;
    }
    cell.raw = items[index];
    cell.comboIndex = index;
}

void Sheet::setFormula(int c, int r, const QString& formula) {
    if (!valid(c, r)) return;
    Cell& cell = at(c, r);
    // The raw text is cleared so that rawText always comes from the formula while one is set.
    cell.formula = formula.trimmed();
    cell.raw.clear();
}

double Sheet::formulaValue(const QString& formula) const {
    // SUM of ranges and cell references ("SUM(C1:C12)", "SUM(A1:B3,D4)"), or one reference.
    static thread_local int depth = 0;
    if (depth > 16) return 0;
    struct Guard {
        Guard() { ++depth; }
        ~Guard() { --depth; }
    } guard;
    QString f = formula.trimmed();
    if (f.startsWith(QLatin1Char('='))) f = f.mid(1).trimmed();
    static const QRegularExpression sum(QStringLiteral("^SUM\\((.*)\\)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ref(QStringLiteral("^([A-Za-z]{1,3})(\\d+)$"));
    auto colOf = [](const QString& letters) {
        int c = 0;
        // Letters are read as a base-26 column number, so "AB" is 1 * 26 + 2 = 28.
        for (QChar ch : letters) c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
        return c;
    };
    QStringList parts;
    // Without a SUM( ) wrapper the whole text is treated as a single part, so "=B2" reads one cell
    // and "=12" gives 12.
    if (auto m = sum.match(f); m.hasMatch()) parts = m.captured(1).split(QLatin1Char(','));
    else parts << f;
    double total = 0;
    for (const QString& part : parts) {
        const QStringList ends = part.trimmed().split(QLatin1Char(':'));
        // Parts with more than one colon are ignored.
        if (ends.size() > 2) continue;
        auto a = ref.match(ends.first().trimmed());
        auto b = ref.match(ends.last().trimmed());
        if (!a.hasMatch() || !b.hasMatch()) {
            // A single part that is not a reference adds its own number, so "SUM(A1,5)" is A1 plus
            // 5. A malformed range adds nothing.
            if (ends.size() == 1) total += parseNumber(part).value_or(0);
            continue;
        }
        int c1 = colOf(a.captured(1)), r1 = a.captured(2).toInt();
        int c2 = colOf(b.captured(1)), r2 = b.captured(2).toInt();
        if (c1 > c2) std::swap(c1, c2);
        if (r1 > r2) std::swap(r1, r2);
        // Ranges are clipped to the sheet, and cells whose text does not parse as a number count
        // as 0.
        for (int r = std::max(1, r1); r <= std::min(r2, rows()); ++r)
            for (int c = std::max(1, c1); c <= std::min(c2, cols()); ++c)
                total += parseNumber(rawText(c, r)).value_or(0);
    }
    return total;
}

void Sheet::deleteRows(int row, int count) {
    if (count <= 0 || row < 1 || row > rows()) return;
    count = std::min(count, rows() - row + 1);
    const int n = rows();
    // The rows after the deleted block move up, and blank rows are appended so the count stays n.
    rows_.erase(rows_.begin() + (row - 1), rows_.begin() + (row - 1 + count));
    rows_.resize(size_t(n));
    std::vector<Span> kept;
    for (Span s : spans_) {
        // Spans anchored in the deleted rows are dropped, and spans anchored below them move up by
        // count.
        if (s.row >= row && s.row < row + count) continue;
        if (s.row >= row + count) s.row -= count;
        kept.push_back(s);
    }
    spans_ = std::move(kept);
}

void Sheet::insertRows(int row, int count) {
    if (count <= 0 || row < 1 || row > rows()) return;
    const int n = rows();
    // count is capped at the rows from row to the end. On a 10-row sheet, inserting 3 at row 9
    // inserts 2 rows, and the old rows 9 and 10 move to 11 and 12 and are then cut off by the
    // resize.
    count = std::min(count, n - row + 1);
    std::vector<Row> blanks(static_cast<size_t>(count));
    rows_.insert(rows_.begin() + (row - 1), std::make_move_iterator(blanks.begin()),
                 std::make_move_iterator(blanks.end()));
    rows_.resize(size_t(n));
    std::vector<Span> kept;
    for (Span s : spans_) {
        if (s.row >= row) s.row += count;
        // Spans pushed past the last row are dropped along with the rows.
        if (s.row <= n) kept.push_back(s);
    }
    spans_ = std::move(kept);
}

void Sheet::sortRows(int keyCol, bool ascending) {
    if (keyCol < 1 || keyCol > cols() || rows() < 2) return;
    struct Key {
        int group;   // 0 number, 1 text, 2 empty
        double number;
        QString text;
    };
    std::vector<std::pair<Key, size_t>> keys;
    keys.reserve(rows_.size());
    for (int r = 1; r <= rows(); ++r) {
        // Keys come from value(), so numeric cells compare by the number they hold rather than
        // their formatted text.
        const QString v = value(keyCol, r);
        Key k{2, 0, QString()};
        if (!v.isEmpty()) {
            if (auto n = parseNumber(v)) k = {0, *n, QString()};
            else k = {1, 0, v};
        }
        keys.emplace_back(k, size_t(r - 1));
    }
    std::stable_sort(keys.begin(), keys.end(), [ascending](const auto& x, const auto& y) {
        const Key& a = x.first;
        const Key& b = y.first;
        // Two empty keys compare as equal, so stable_sort keeps their order. Ascending order puts
        // numbers before text, descending order puts text before numbers, and empties go last in
        // both cases.
        if (a.group == 2 || b.group == 2) return a.group < b.group;   // empty keys last either way
        if (a.group != b.group) return ascending ? a.group < b.group : a.group > b.group;
        int cmp = a.group == 0 ? (a.number < b.number ? -1 : (a.number > b.number ? 1 : 0))
                               : a.text.compare(b.text, Qt::CaseInsensitive);
        return ascending ? cmp < 0 : cmp > 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    // Whole Row objects move, so row styles, heights and the hidden flag travel with their cells.
    for (auto& k : keys) sorted.push_back(std::move(rows_[k.second]));
    rows_ = std::move(sorted);
}

// Scans from the bottom and returns the first row holding raw text or a formula, or 0 when every
// row is empty.
int Sheet::lastDataRow() const {
    for (int r = rows(); r >= 1; --r)
        for (const Cell& c : rows_[size_t(r - 1)].cells)
            if (!c.empty()) return r;
    return 0;
}

int Sheet::lastDataCol() const {
    int last = 0;
    for (const Row& rw : rows_)
        for (int c = int(rw.cells.size()); c > last; --c)
            if (!rw.cells[size_t(c - 1)].empty()) {
                last = c;
                break;
            }
    // A span whose anchor cell holds data and lies within the found columns extends last to the
    // span's right edge: an anchor in column 3 spanning 4 columns raises last to 6, clipped to the
    // sheet.
    for (const Span& s : spans_)
        if (s.col <= last && !(find(s.col, s.row) == nullptr || find(s.col, s.row)->empty()))
            last = std::max(last, std::min(cols(), s.col + s.cols - 1));
    return last;
}

// Linear search that returns the first span covering the cell; addSpan keeps spans from
// overlapping.
const Span* Sheet::spanAt(int c, int r) const {
    for (const Span& s : spans_)
        if (s.covers(c, r)) return &s;
    return nullptr;
}

void Sheet::addSpan(int c, int r, int ncols, int nrows) {
    if (!valid(c, r) || ncols < 1 || nrows < 1) return;
    // The size is clipped to the sheet, measured from the anchor cell.
    ncols = std::min(ncols, cols() - c + 1);
    nrows = std::min(nrows, rows() - r + 1);
    // A new span replaces the spans it overlaps.
    const Span n{c, r, ncols, nrows};
    spans_.erase(std::remove_if(spans_.begin(), spans_.end(),
                                [&](const Span& s) {
                                    return s.col < n.col + n.cols && n.col < s.col + s.cols &&
                                           s.row < n.row + n.rows && n.row < s.row + s.rows;
                                }),
                 spans_.end());
    // A 1-by-1 request is not stored, so addSpan(c, r, 1, 1) only removes the spans overlapping
    // that cell.
    if (ncols > 1 || nrows > 1) spans_.push_back(n);
}

// Removes every span covering the cell, not only a span anchored at it.
void Sheet::removeSpan(int c, int r) {
    spans_.erase(std::remove_if(spans_.begin(), spans_.end(), [&](const Span& s) { return s.covers(c, r); }),
                 spans_.end());
}

}  // namespace grid::gridsheet
