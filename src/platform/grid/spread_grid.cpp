#include "platform/grid/spread_grid.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace vb {

std::function<bool(SpreadGrid&)> SpreadGrid::defaultPrint;

namespace {

const QString kEmpty;
const SpreadCellInfo kDefaultInfo;

// A number typed or given as text: blanks and thousands commas ignored, C locale.
// Plain decimal text ("-12.5", "3e4", ".5") read without building a copy; nullopt when the
// text needs the full reading below (blanks, separators, anything unusual).
std::optional<std::optional<double>> FastNumber(QStringView v) {
    char buf[64];
    const qsizetype n = v.size();
    if (n == 0 || n >= qsizetype(sizeof buf)) return std::nullopt;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t u = v[i].unicode();
        bool plain = (u >= '0' && u <= '9') || u == '.' || u == '-' || u == '+' || u == 'e' || u == 'E';
        if (!plain) return std::nullopt;
        buf[i] = char(u);
    }
    const char* first = buf;
    const char* last = buf + n;
    if (*first == '+') {
        ++first;
        if (first == last || *first == '+' || *first == '-') return std::optional<double>();
    }
    double d = 0;
    auto [ptr, ec] = std::from_chars(first, last, d);
    if (ec != std::errc() || ptr != last || !std::isfinite(d)) return std::optional<double>();
    return std::optional<double>(d);
}

std::optional<double> ParseNumber(const QString& text) {
    if (auto fast = FastNumber(text)) return *fast;
    QString t = text.trimmed();
    t.remove(',');
    t.remove(' ');
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Two ASCII texts compared as QString::compare with Qt::CaseInsensitive compares them.
int AsciiCaseBlindCompare(const QString& a, const QString& b) {
    const char16_t* p = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* q = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = p[i], y = q[i];
        if (x >= u'A' && x <= u'Z') x += 32;
        if (y >= u'A' && y <= u'Z') y += 32;
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A limit (the lower at 0, the upper at 1) read once: bulk fills check every cell against the
// same two texts.
template <typename T, T (*Read)(const QString&)> T CachedLimit(const QString& text, int which) {
    struct Cached {
        QString text;
        T value{};
        bool set = false;
    };
    static thread_local Cached cache[2];
    Cached& c = cache[which];
    // The same limit text is mostly the very same string (a column's style): no comparison.
    const bool same = c.set && ((c.text.constData() == text.constData() && c.text.size() == text.size()) ||
                                c.text == text);
    if (!same) {
        c.text = text;
        c.value = Read(text);
        c.set = true;
    }
    return c.value;
}

std::optional<double> NumberOfLimit(const QString& text) {
    return ParseNumber(text);
}

std::optional<double> LimitNumber(const QString& text, int which) {
    return CachedLimit<std::optional<double>, NumberOfLimit>(text, which);
}

QDate DateFromMDY(const QString& mmddyyyy) {
    // Eight digits, read by hand: the general date parser is far too slow for a grid of
    // a hundred thousand dates.
    if (mmddyyyy.size() != 8) return QDate();
    int v[8];
    for (int i = 0; i < 8; ++i) {
        const QChar c = mmddyyyy[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QDate();
        v[i] = c.unicode() - '0';
    }
    return QDate(v[4] * 1000 + v[5] * 100 + v[6] * 10 + v[7], v[0] * 10 + v[1], v[2] * 10 + v[3]);
}

// A date as one number, yyyymmdd: dates of years 1 to 9999 compare as their keys do.
int DateKey(int y, int m, int d) {
    return y * 10000 + m * 100 + d;
}

// A date limit's key, -1 for a text that is no date.
int DateKeyOfLimit(const QString& mmddyyyy) {
    const QDate d = DateFromMDY(mmddyyyy);
    return d.isValid() ? DateKey(d.year(), d.month(), d.day()) : -1;
}

int LimitDateKey(const QString& text, int which) {
    return CachedLimit<int, DateKeyOfLimit>(text, which);
}

// Whether QDate takes the day, for the years a text of digits gives (0 to 9999, no year 0):
// checked by hand, as bulk loads check every date they write.
bool IsCalendarDay(int y, int m, int d) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y <= 0 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A date cell's stored form, yyyymmdd. Grids of a hundred thousand dates are shown and read
// through here: eight plain digits are read by hand and a text with a slash (a date already
// shown as mm/dd/yyyy) is no stored date; anything else takes the general parser.
QDate StoredDate(QStringView raw) {
    if (raw.size() == 8) {
        int v[8];
        bool digits = true;
        for (int i = 0; i < 8 && digits; ++i) {
            const char16_t c = raw[i].unicode();
            digits = c >= '0' && c <= '9';
            v[i] = c - '0';
        }
        if (digits) return QDate(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
    }
    // (A shown date, mm/dd/yyyy, is no stored one: looked for by hand, each matching asks it of
    // every row.)
    if (std::find(raw.begin(), raw.end(), QLatin1Char('/')) != raw.end()) return QDate();
    return QDate::fromString(raw, QStringLiteral("yyyyMMdd"));
}

// mm/dd/yyyy, written by hand for four-digit years (the common case, far cheaper).
QString ShownDate(const QDate& d) {
    const int y = d.year();
    if (y < 1000 || y > 9999) return d.toString(QStringLiteral("MM/dd/yyyy"));
    const int m = d.month(), day = d.day();
    const QChar text[10] = {QChar(u'0' + m / 10),       QChar(u'0' + m % 10),       QChar(u'/'),
                            QChar(u'0' + day / 10),     QChar(u'0' + day % 10),     QChar(u'/'),
                            QChar(u'0' + y / 1000),     QChar(u'0' + y / 100 % 10), QChar(u'0' + y / 10 % 10),
                            QChar(u'0' + y % 10)};
    return QString(text, 10);
}

// yyyymmdd, by hand for four-digit years. A statement's rows carry a few hundred dates between
// them: the cells of one date share one text (a grid of a hundred thousand rows keeps megabytes
// less).
QString StoredDateText(int y, int m, int day) {
    if (y < 1000 || y > 9999) return QDate(y, m, day).toString(QStringLiteral("yyyyMMdd"));
    struct Slot {
        int key = 0;
        QString text;
    };
    static thread_local std::array<Slot, 512> recent;
    const int key = y * 10000 + m * 100 + day;
    Slot& slot = recent[size_t(key) % recent.size()];
    if (slot.key == key) return slot.text;
    const QChar text[8] = {QChar(u'0' + y / 1000),   QChar(u'0' + y / 100 % 10), QChar(u'0' + y / 10 % 10),
                           QChar(u'0' + y % 10),     QChar(u'0' + m / 10),       QChar(u'0' + m % 10),
                           QChar(u'0' + day / 10),   QChar(u'0' + day % 10)};
    slot.key = key;
    slot.text = QString(text, 8);
    return slot.text;
}

// The parts of a date typed as mmddyy or mmddyyyy (two-digit years 30..99 are 19xx), the form
// the engine writes, read without a pattern match; false for any other text. The parts need
// not make a day of the calendar.
bool DigitDateParts(const QString& text, int& y, int& m, int& d) {
    const qsizetype n = text.size();
    if (n != 6 && n != 8) return false;
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] < u'0' || p[i] > u'9') return false;
    const auto two = [p](int i) { return (p[i] - u'0') * 10 + (p[i + 1] - u'0'); };
    y = n == 6 ? two(4) : two(4) * 100 + two(6);
    if (n == 6) y += y < 30 ? 2000 : 1900;
    m = two(0);
    d = two(2);
    return true;
}

// Date typed as m/d/yyyy, m-d-yy, mmddyy or mmddyyyy; two-digit years 30..99 are 19xx.
QDate ParseDateText(const QString& text) {
    if (int y = 0, m = 0, d = 0; DigitDateParts(text, y, m, d)) return QDate(y, m, d);
    QString t = text.trimmed();
    static const QRegularExpression sep(R"(^(\d{1,2})[/\-. ](\d{1,2})[/\-. ](\d{2}|\d{4})$)");
    int m = 0, d = 0, y = 0;
    auto match = sep.match(t);
    if (match.hasMatch()) {
        m = match.captured(1).toInt();
        d = match.captured(2).toInt();
        y = match.captured(3).toInt();
        if (match.captured(3).size() == 2) y += y < 30 ? 2000 : 1900;
    } else if (t.size() == 6 || t.size() == 8) {
        for (QChar c : t)
            if (!c.isDigit()) return {};
        m = t.left(2).toInt();
        d = t.mid(2, 2).toInt();
        y = t.mid(4).toInt();
        if (t.size() == 6) y += y < 30 ? 2000 : 1900;
    } else {
        return {};
    }
    return QDate(y, m, d);
}

QString FormatFixed(double d, int decimals, bool separators) {
    QString s = QString::number(d, 'f', std::max(0, decimals));
    if (!separators) return s;
    bool neg = s.startsWith('-');
    if (neg) s.remove(0, 1);
    int dot = s.indexOf('.');
    QString whole = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, ',');
    return (neg ? "-" : "") + whole + frac;
}

// The decimals of a plain decimal text that a number cell of `decimals` places shows by padding
// it with zeros alone, or -1 when showing it takes more (rounding, a negative zero, a form the
// general reader must read).
qsizetype PlainDecimals(const QString& raw, int decimals) {
    const qsizetype n = raw.size();
    if (n == 0 || n > 20 || decimals < 0 || decimals > 6) return -1;
    qsizetype i = raw[0] == QLatin1Char('-') ? 1 : 0;
    const qsizetype intStart = i;
    bool nonZero = false;
    for (; i < n && raw[i] >= QLatin1Char('0') && raw[i] <= QLatin1Char('9'); ++i)
        nonZero = nonZero || raw[i] != QLatin1Char('0');
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || intDigits + decimals > 15 || (intDigits > 1 && raw[intStart] == QLatin1Char('0'))) return -1;
    qsizetype fracDigits = 0;
    if (i < n) {
        if (raw[i] != QLatin1Char('.')) return -1;
        ++i;
        for (; i < n && raw[i] >= QLatin1Char('0') && raw[i] <= QLatin1Char('9'); ++i)
            nonZero = nonZero || raw[i] != QLatin1Char('0');
        fracDigits = i - (intStart + intDigits + 1);
        if (i < n || fracDigits > decimals) return -1;
    }
    if (intStart == 1 && !nonZero) return -1;
    return fracDigits;
}

// The fixed-decimals text of a plain decimal that has no more decimals than asked and few
// enough digits to come back from a double unchanged: the text itself, padded with zeros.
// That is what QString::number gives for it, without the conversions (a number cell is read
// this way for every row of large grids). False for anything else, negative zero included.
bool PaddedDecimal(const QString& raw, int decimals, QString& out) {
    const qsizetype fracDigits = PlainDecimals(raw, decimals);
    if (fracDigits < 0) return false;
    out.reserve(raw.size() + 1 + decimals);
    out = raw;
    if (decimals == 0) {
        if (fracDigits == 0 && out.endsWith(QLatin1Char('.'))) out.chop(1);
        return fracDigits == 0;
    }
    if (!out.contains(QLatin1Char('.'))) out += QLatin1Char('.');
    for (qsizetype k = fracDigits; k < decimals; ++k)
        out += QLatin1Char('0');
    return true;
}

// A plain decimal's significant digits: up to 15 of them, between 1e-4 and 1e15, no negative
// zero (the texts CanonicalDecimal writes from their digits).
struct PlainDecimal {
    const char16_t* p = nullptr;
    bool negative = false;
    qsizetype intStart = 0, intEnd = 0, fracStart = 0, fracEnd = 0; // leading and trailing zeros left out
    qsizetype IntDigits() const { return intEnd - intStart; }
    qsizetype FracDigits() const { return fracEnd - fracStart; }
    // The digits as one whole number (below 10^15).
    uint64_t Mantissa() const {
        uint64_t m = 0;
        for (qsizetype j = intStart; j < intEnd; ++j)
            m = m * 10 + uint64_t(p[j] - u'0');
        for (qsizetype j = fracStart; j < fracEnd; ++j)
            m = m * 10 + uint64_t(p[j] - u'0');
        return m;
    }
    // The number ParseNumber reads from the text, worked out from the digits: a whole number
    // below 2^53 divided by a power of ten up to 10^18, both exact as doubles, rounds as the
    // reading does.
    double Value(uint64_t mantissa) const {
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                            1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
        const double v = double(mantissa) / kPow10[FracDigits()];
        return negative ? -v : v;
    }
    double Value() const { return Value(Mantissa()); }
};

bool ScanPlainDecimal(const QString& in, PlainDecimal& d) {
    const qsizetype n = in.size();
    if (n == 0 || n > 40) return false;
    const char16_t* p = reinterpret_cast<const char16_t*>(in.constData());
    qsizetype i = p[0] == u'-' ? 1 : 0;
    const bool negative = i == 1;
    qsizetype intStart = i;
    for (; i < n && p[i] >= u'0' && p[i] <= u'9'; ++i) {}
    qsizetype intEnd = i, fracStart = i, fracEnd = i;
    if (i < n) {
        if (p[i] != u'.') return false;
        fracStart = ++i;
        for (; i < n && p[i] >= u'0' && p[i] <= u'9'; ++i) {}
        if (i < n) return false;
        fracEnd = i;
    }
    if (intEnd == intStart && fracEnd == fracStart) return false; // no digits
    while (intStart < intEnd && p[intStart] == u'0')
        ++intStart;
    while (fracEnd > fracStart && p[fracEnd - 1] == u'0')
        --fracEnd;
    const qsizetype intDigits = intEnd - intStart, fracDigits = fracEnd - fracStart;
    if (intDigits == 0 && fracDigits == 0) {
        if (negative) return false;
    } else if (intDigits > 0) {
        if (intDigits + fracDigits > 15) return false;
    } else {
        qsizetype zeros = 0;
        while (p[fracStart + zeros] == u'0')
            ++zeros;
        if (zeros > 3 || fracDigits - zeros > 15) return false;
    }
    d.p = p;
    d.negative = negative;
    d.intStart = intStart;
    d.intEnd = intEnd;
    d.fracStart = fracStart;
    d.fracEnd = fracEnd;
    return true;
}

// The canonical text of a plain decimal ("-0012.50" gives "-12.5"), written from its digits:
// for up to 15 significant digits between 1e-4 and 1e15 that is what Canonical gives for its
// value. The text as ScanPlainDecimal read it.
bool CanonicalDecimal(const QString& in, QString& out, const PlainDecimal& d) {
    const qsizetype n = in.size();
    if (d.IntDigits() == 0 && d.FracDigits() == 0) {
        out = QStringLiteral("0");
        return true;
    }
    // Written here first: most texts are canonical already, and then share the given text
    // instead of taking storage of their own (unless the given text only refers to characters
    // kept elsewhere, which may change).
    const char16_t* p = d.p;
    char16_t buffer[48];
    qsizetype k = 0;
    if (d.negative) buffer[k++] = u'-';
    if (d.IntDigits() == 0)
        buffer[k++] = u'0';
    else
        k = std::copy(p + d.intStart, p + d.intEnd, buffer + k) - buffer;
    if (d.FracDigits() > 0) {
        buffer[k++] = u'.';
        k = std::copy(p + d.fracStart, p + d.fracEnd, buffer + k) - buffer;
    }
    if (k == n && in.capacity() != 0 && std::equal(buffer, buffer + k, p))
        out = in;
    else
        out = QString(reinterpret_cast<const QChar*>(buffer), k);
    return true;
}

// The same for any text: false where it is no such decimal (negative zero included).
bool CanonicalDecimal(const QString& in, QString& out) {
    PlainDecimal d;
    return ScanPlainDecimal(in, d) && CanonicalDecimal(in, out, d);
}

QString Canonical(double d) {
    return QString::number(d, 'g', 15);
}

class FormulaParser {
public:
    explicit FormulaParser(const QString& s) : m_s(s) {}
    std::optional<double> Run() {
        auto v = Expr();
        Skip();
        if (!v || m_i != m_s.size()) return std::nullopt;
        return v;
    }

private:
    void Skip() {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }
    std::optional<double> Expr() {
        auto v = Term();
        while (v) {
            Skip();
            if (m_i >= m_s.size() || (m_s[m_i] != '+' && m_s[m_i] != '-')) break;
            QChar op = m_s[m_i++];
            auto r = Term();
            if (!r) return std::nullopt;
            v = op == '+' ? *v + *r : *v - *r;
        }
        return v;
    }
    std::optional<double> Term() {
        auto v = Factor();
        while (v) {
            Skip();
            if (m_i >= m_s.size() || (m_s[m_i] != '*' && m_s[m_i] != '/')) break;
            QChar op = m_s[m_i++];
            auto r = Factor();
            if (!r) return std::nullopt;
            if (op == '/' && *r == 0) return std::nullopt;
            v = op == '*' ? *v * *r : *v / *r;
        }
        return v;
    }
    std::optional<double> Factor() {
        Skip();
        if (m_i >= m_s.size()) return std::nullopt;
        QChar c = m_s[m_i];
        if (c == '-' || c == '+') {
            ++m_i;
            auto v = Factor();
            if (!v) return std::nullopt;
            return c == '-' ? -*v : *v;
        }
        if (c == '(') {
            ++m_i;
            auto v = Expr();
            Skip();
            if (!v || m_i >= m_s.size() || m_s[m_i] != ')') return std::nullopt;
            ++m_i;
            return v;
        }
        qsizetype start = m_i;
        while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == '.'))
            ++m_i;
        if (start == m_i) return std::nullopt;
        bool ok = false;
        double d = m_s.mid(start, m_i - start).toDouble(&ok);
        if (!ok) return std::nullopt;
        return d;
    }
    QString m_s;
    qsizetype m_i = 0;
};

} // namespace

std::optional<double> EvaluateFormula(const QString& formula) {
    QString f = formula.trimmed();
    if (!f.startsWith('=')) return std::nullopt;
    return FormulaParser(f.mid(1)).Run();
}

SpreadGrid::SpreadGrid(QObject* parent) : QObject(parent) {
    static std::atomic<quint64> sheets{0};
    m_serial = ++sheets;
    m_styles.emplace_back();
    m_rows.resize(m_maxRows + 1);
    m_cols.resize(m_maxCols + 1);
    m_colStamps.resize(m_maxCols + 1);
    m_colStampsAtReset.resize(m_maxCols + 1);
    m_colHeaderWrites.resize(m_maxCols + 1);
    m_sortKeyOrder = {0, SortOrderAscending, SortOrderAscending, SortOrderAscending};
}

SpreadGrid::~SpreadGrid() = default;

void SpreadGrid::SetMaxRows(int rows) {
    rows = std::max(0, rows);
    for (size_t r = size_t(rows) + 1; r < m_rows.size(); ++r)
        DropRow(m_rows[r]);
    m_maxRows = rows;
    m_rows.resize(size_t(rows) + 1);
    ReleaseStorageIfEmpty();
    ++m_layoutStamp;
    ++m_rowsStamp;
    Relayout();
}

void SpreadGrid::SetMaxCols(int cols) {
    cols = std::max(0, cols);
    m_maxCols = cols;
    m_cols.resize(size_t(cols) + 1);
    // Stamps only grow: a column dropped and made again must not come back to a stamp a
    // caller kept (a lookup kept over its old cells).
    if (m_colStamps.size() < size_t(cols) + 1) m_colStamps.resize(size_t(cols) + 1);
    if (m_colStampsAtReset.size() < size_t(cols) + 1) {
        m_colStampsAtReset.resize(size_t(cols) + 1);
        m_colHeaderWrites.resize(size_t(cols) + 1);
    }
    ++m_layoutStamp;
    ++m_rowsStamp;
    // Cells beyond the last column are dropped; a wider sheet widens the rows when written.
    const size_t keep = size_t(cols) + 1;
    for (auto& r : m_rows) {
        if (r.cells != kNoSlot)
            for (size_t c = keep; c < m_cellBlocks.Stride(); ++c) {
                uint32_t& code = m_cellBlocks.At(r.cells)[c];
                m_texts.Release(code);
                code = 0;
            }
        if (r.styles != kNoSlot)
            for (size_t c = keep; c < m_styleBlocks.Stride(); ++c)
                m_styleBlocks.At(r.styles)[c] = 0;
    }
    Relayout();
}

bool SpreadGrid::RowHasText(const RowRec& r) const {
    if (r.cells == kNoSlot) return false;
    const uint32_t* cells = m_cellBlocks.At(r.cells);
    const size_t end = std::min(m_cellBlocks.Stride(), size_t(m_maxCols) + 1);
    for (size_t c = 1; c < end; ++c)
        if (cells[c] != 0) return true;
    return false;
}

int SpreadGrid::DataRowCnt() const {
    for (int r = std::min(m_dataRowBound, m_maxRows); r >= 1; --r)
        if (RowHasText(m_rows[size_t(r)])) return m_dataRowBound = r;
    return m_dataRowBound = 0;
}

// A sheet without rows gives its cell storage back; rows emptied otherwise (deleted, reset)
// keep it for the next filling.
void SpreadGrid::ReleaseStorageIfEmpty() {
    if (m_maxRows != 0) return;
    m_cellBlocks.ReleaseIfUnused();
    m_styleBlocks.ReleaseIfUnused();
    m_texts.ReleaseIfUnused();
}

void SpreadGrid::DropRow(RowRec& r) {
    if (r.cells != kNoSlot) {
        const uint32_t* cells = m_cellBlocks.At(r.cells);
        for (size_t c = 0; c < m_cellBlocks.Stride(); ++c)
            m_texts.Release(cells[c]);
        m_cellBlocks.Free(r.cells);
    }
    if (r.styles != kNoSlot) m_styleBlocks.Free(r.styles);
    if (r.data != 0) {
        m_rowData[r.data - 1] = QVariant();
        m_freeRowData.push_back(r.data - 1);
    }
    r = RowRec();
}

quint64 SpreadGrid::ColumnStamp(int col) const {
    // Each part only grows, and each change that may alter the column's shown text grows one.
    return m_rowsStamp + m_stylesStamp +
           (col >= 0 && size_t(col) < m_colStamps.size() ? m_colStamps[size_t(col)] : 0) +
           (col >= 0 && size_t(col) < m_colStyleStamps.size() ? m_colStyleStamps[size_t(col)] : 0);
}

bool SpreadGrid::ClearSinceReset(std::initializer_list<int> cols) const {
    if (m_rowHiddenSinceReset || m_clearUnknown) return false;
    return std::all_of(cols.begin(), cols.end(), [&](int col) {
        const size_t c = size_t(col);
        return col >= 0 && c < m_colStamps.size() &&
               m_colStamps[c] - m_colStampsAtReset[c] == m_colHeaderWrites[c];
    });
}

quint64 SpreadGrid::ColumnCellsStamp(int col) const {
    return m_rowsStamp + (col >= 0 && size_t(col) < m_colStamps.size() ? m_colStamps[size_t(col)] : 0);
}

int SpreadGrid::DataColCnt() const {
    int last = 0;
    const int end = std::min(int(m_cellBlocks.Stride()), m_maxCols + 1);
    for (int r = 1; r <= m_maxRows; ++r) {
        const uint32_t slot = m_rows[size_t(r)].cells;
        if (slot == kNoSlot) continue;
        const uint32_t* cells = m_cellBlocks.At(slot);
        for (int c = end - 1; c > last; --c)
            if (cells[c] != 0) {
                last = c;
                break;
            }
    }
    return last;
}

QString SpreadGrid::CellRaw(int col, int row) const {
    return m_texts.Text(CellCode(col, row));
}

void SpreadGrid::PrefetchRow(int row, std::initializer_list<int> cols) const {
    if (row < 0 || row > m_maxRows) return;
    const RowRec& r = m_rows[size_t(row)];
    if (r.cells == kNoSlot) return;
    const uint32_t* cells = m_cellBlocks.At(r.cells);
    const uint16_t* styles = r.styles != kNoSlot ? m_styleBlocks.At(r.styles) : nullptr;
    for (int col : cols) {
        if (col < 0) continue;
        if (size_t(col) < m_cellBlocks.Stride()) __builtin_prefetch(&cells[col]);
        if (styles && size_t(col) < m_styleBlocks.Stride()) __builtin_prefetch(&styles[col]);
    }
}

void SpreadGrid::SetCellRaw(int col, int row, const QString& value) {
    if (row < 0 || row > m_maxRows || col < 0 || col > m_maxCols) return;
    SetOne(col, row, value);
    Touch(col, row, col, row);
}

void SpreadGrid::SetOne(int col, int row, const QString& stored) {
    // The new text is coded before the old one is given back: it may be that very text.
    PlaceCode(col, row, m_texts.Encode(stored));
}

void SpreadGrid::PlaceCode(int col, int row, uint32_t code) {
    RowRec& r = m_rows[size_t(row)];
    if (r.cells == kNoSlot || size_t(col) >= m_cellBlocks.Stride()) {
        if (code == 0) return;
        if (r.cells == kNoSlot)
            r.cells = m_cellBlocks.Alloc(size_t(m_maxCols) + 1);
        else
            m_cellBlocks.Restride(size_t(m_maxCols) + 1);
    }
    uint32_t& cell = m_cellBlocks.At(r.cells)[col];
    m_texts.Release(cell);
    cell = code;
    if (size_t(col) < m_colStamps.size()) { // (all three grow with the columns)
        ++m_colStamps[size_t(col)];
        if (row == 0) ++m_colHeaderWrites[size_t(col)];
    }
    if (row > m_dataRowBound && code != 0) m_dataRowBound = row;
}

bool SpreadGrid::RowWriter::Put(int col, const QString& text, bool rawIfRefused) {
    SpreadGrid& g = m_grid;
    const int row = m_row;
    g.m_blockMode = false;
    g.m_col = col;
    g.m_row = row;
    if (col < 0 || row < 0) {
        const bool accepted = g.SetText(text);
        if (!accepted && rawIfRefused) g.SetCellRaw(col, row, text);
        return accepted;
    }
    if (col > g.m_maxCols || row > g.m_maxRows) return true;
    // A cell without a style of its own has its column's type, kept from row to row.
    const ColumnLimits* column = nullptr;
    int type = CellTypeEdit;
    if (!text.isEmpty() && row != 0 && col != 0) {
        if (g.StyleIndex(col, row) == 0) {
            column = &g.LimitsOfColumn(col);
            type = column->type;
        } else {
            type = g.CellTypeAt(col, row);
        }
    }
    uint32_t code = 0;
    bool accepted = true;
    if (!IsCheckedType(type)) {
        code = g.m_texts.Encode(text);
    } else if (const int coded = g.AcceptedCode(col, row, type, text, code, column); coded >= 0) {
        accepted = coded == 1;
    } else {
        QString stored;
        accepted = g.AcceptTyped(col, row, type, text, stored);
        if (accepted) code = g.m_texts.Encode(stored);
    }
    if (!accepted) {
        g.Touch(col, row, col, row);
        if (!rawIfRefused) return false;
        code = g.m_texts.Encode(text);
    }
    Place(col, code);
    g.Touch(col, row, col, row);
    return accepted;
}

// PlaceCode, with the row's codes kept from one cell to the next.
void SpreadGrid::RowWriter::Place(int col, uint32_t code) {
    SpreadGrid& g = m_grid;
    if (!m_cells || size_t(col) >= g.m_cellBlocks.Stride()) {
        RowRec& r = g.m_rows[size_t(m_row)];
        if (r.cells == kNoSlot || size_t(col) >= g.m_cellBlocks.Stride()) {
            if (code == 0) return;
            if (r.cells == kNoSlot)
                r.cells = g.m_cellBlocks.Alloc(size_t(g.m_maxCols) + 1);
            else
                g.m_cellBlocks.Restride(size_t(g.m_maxCols) + 1); // every row's codes move
        }
        m_cells = g.m_cellBlocks.At(r.cells);
    }
    uint32_t& cell = m_cells[col];
    g.m_texts.Release(cell);
    cell = code;
    if (size_t(col) < g.m_colStamps.size()) ++g.m_colStamps[size_t(col)];
    if (m_row > g.m_dataRowBound && code != 0) g.m_dataRowBound = m_row;
}

void SpreadGrid::SetTextInRows(int col, const std::vector<int>& rows, const QString& text) {
    if (rows.empty()) return;
    m_blockMode = false;
    m_col = col;
    m_row = rows.back();
    if (col < 0 || col > m_maxCols) return;
    // The text's code, made at the first cell that keeps the text as it is.
    bool coded = false;
    uint32_t code = 0;
    for (const int row : rows) {
        if (row < 0 || row > m_maxRows) continue;
        const int type = text.isEmpty() || row == 0 || col == 0 ? CellTypeEdit : CellTypeAt(col, row);
        if (IsCheckedType(type)) {
            QString stored;
            const bool accepted = AcceptTyped(col, row, type, text, stored);
            SetOne(col, row, accepted ? stored : text);
            // A refused text is written again as it is, and touches the cell a second time.
            if (!accepted) Touch(col, row, col, row);
        } else if (!coded) {
            code = m_texts.Encode(text);
            coded = true;
            PlaceCode(col, row, code);
        } else {
            m_texts.AddRef(code);
            PlaceCode(col, row, code);
        }
        Touch(col, row, col, row);
    }
}

void SpreadGrid::Relayout() {
    if (m_redraw)
        emit LayoutChanged();
    else
        m_pendingRedraw = true;
}

void SpreadGrid::Touch(int col, int row, int col2, int row2) {
    if (m_redraw)
        emit CellsChanged(col, row, col2, row2);
    else
        m_pendingRedraw = true;
}

template <typename T>
T SpreadGrid::Resolved(int col, int row, std::optional<T> SpreadCellStyle::*field, T fallback) const {
    return ResolvedRef(col, row, field, fallback);
}

template <typename T>
const T& SpreadGrid::ResolvedRef(int col, int row, std::optional<T> SpreadCellStyle::*field, const T& fallback) const {
    if (col >= 0 && col <= m_maxCols) {
        if (row >= 0 && row <= m_maxRows) {
            const auto& v = CellStyle(col, row).*field;
            if (v) return *v;
        }
        const auto& v = m_cols[size_t(col)].style.*field;
        if (v) return *v;
    }
    const auto& v = m_sheetStyle.*field;
    return v ? *v : fallback;
}

QString SpreadGrid::FormatText(int col, int row, const QString& raw) const {
    if (raw.isEmpty() || row == 0 || col == 0) return raw;
    int type = CellTypeAt(col, row);
    if (type != CellTypeFloat && type != CellTypeDate) return raw;
    switch (type) {
    case CellTypeFloat: {
        if (raw.startsWith('=')) return raw;
        auto d = ParseNumber(raw);
        return d ? FormatFixed(*d, Resolved(col, row, &SpreadCellStyle::floatDecimals, kDefaultInfo.floatDecimals),
                               Resolved(col, row, &SpreadCellStyle::floatSeparator, kDefaultInfo.floatSeparator))
                 : raw;
    }
    case CellTypeDate: {
        // A grid's dates are a few hundred over many rows: their shown forms are kept by the
        // stored text and handed out again.
        size_t h = size_t(raw.size());
        for (const QChar c : raw)
            h = h * 31 + c.unicode();
        ShownDateSlot& slot = m_shownDates[h % m_shownDates.size()];
        if (slot.stored.size() == raw.size() && !slot.stored.isNull() &&
            std::equal(raw.begin(), raw.end(), slot.stored.begin()))
            return slot.shown;
        const QDate d = StoredDate(raw);
        slot.shown = d.isValid() ? ShownDate(d) : raw;
        slot.stored = raw;
        return slot.shown;
    }
    default:
        return raw;
    }
}

bool SpreadGrid::CellNumberText(int col, int row, QString& text) const {
    text = CellRaw(col, row);
    if (text.isEmpty()) return true;
    const int type = CellTypeAt(col, row);
    if (type == CellTypeDate) return false;
    if (type != CellTypeFloat) return true;
    const int decimals = Resolved(col, row, &SpreadCellStyle::floatDecimals, kDefaultInfo.floatDecimals);
    return PlainDecimals(text, decimals) >= 0;
}

bool SpreadGrid::CellNumberUnits(int col, int row, qint64& units, int& decimals) const {
    if (!detail::CellTexts::NumberUnits(CellCode(col, row), units, decimals)) return false;
    if (units == 0) return false; // a negative zero is shown otherwise; the text path reads it
    // The type and the decimals as CellTypeAt and Resolved give them, the cell's style read once
    // (a cell holding a code lies within the sheet).
    const SpreadCellStyle& own = CellStyle(col, row);
    const SpreadCellStyle& column = m_cols[size_t(col)].style;
    const int type = own.cellType      ? *own.cellType
                     : column.cellType ? *column.cellType
                                       : m_sheetStyle.cellType.value_or(CellTypeEdit);
    if (type == CellTypeDate) return false;
    if (type != CellTypeFloat) return true;
    const int places = own.floatDecimals      ? *own.floatDecimals
                       : column.floatDecimals ? *column.floatDecimals
                                              : m_sheetStyle.floatDecimals.value_or(kDefaultInfo.floatDecimals);
    return decimals <= places;
}

bool SpreadGrid::CellWholeNumber(int col, int row, qint64& value) const {
    int decimals = 0;
    return detail::CellTexts::NumberUnits(CellCode(col, row), value, decimals) && decimals == 0;
}

bool SpreadGrid::StoredView(int col, int row, QStringView& view, std::array<char16_t, 16>& scratch) const {
    const uint32_t code = CellCode(col, row);
    if (code == 0) {
        view = QStringView();
        return false;
    }
    if (detail::CellTexts::IsNumber(code)) {
        const int n = detail::CellTexts::NumberChars(code, scratch.data() + scratch.size());
        view = QStringView(scratch.data() + scratch.size() - n, n);
    } else {
        view = m_texts.SharedText(code);
    }
    return true;
}

bool SpreadGrid::CellTextView(int col, int row, QStringView& view, std::array<char16_t, 16>& scratch) const {
    if (!StoredView(col, row, view, scratch)) return true;
    const int type = CellTypeAt(col, row);
    if (type == CellTypeFloat) return false;
    // A date cell shows a stored date in its own form, and any other text as it stands.
    return type != CellTypeDate || row == 0 || col == 0 || !StoredDate(view).isValid();
}

bool SpreadGrid::CellShownView(int col, int row, QStringView& view, std::array<char16_t, 16>& scratch) const {
    // CellTextView's reading, with the cell's type and stored date looked up once.
    if (!StoredView(col, row, view, scratch)) return true;
    const int type = CellTypeAt(col, row);
    if (type == CellTypeFloat) return false;
    if (type != CellTypeDate || row == 0 || col == 0) return true;
    const QDate date = StoredDate(view);
    if (!date.isValid()) return true;
    // A stored date: ShownDate's form, by hand.
    int y = 0, m = 0, day = 0;
    date.getDate(&y, &m, &day);
    if (y < 1000 || y > 9999) return false;
    const char16_t text[10] = {char16_t(u'0' + m / 10),   char16_t(u'0' + m % 10),       u'/',
                               char16_t(u'0' + day / 10), char16_t(u'0' + day % 10),     u'/',
                               char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10)};
    std::copy(std::begin(text), std::end(text), scratch.begin());
    view = QStringView(scratch.data(), 10);
    return true;
}

QHash<QString, std::vector<int>> SpreadGrid::RowsOfTexts(int col) const {
    QHash<QString, std::vector<int>> byText;
    // Equal codes are equal texts; one text may have been given more than one code, and those
    // rows are merged and put in order again below.
    std::unordered_map<uint32_t, std::vector<int>> byCode;
    const int last = DataRowCnt();
    for (int row = 1; row <= last; ++row) {
        const uint32_t code = CellCode(col, row);
        if (code == 0) continue;
        const int type = CellTypeAt(col, row);
        if (type != CellTypeFloat && type != CellTypeDate) {
            byCode[code].push_back(row);
            continue;
        }
        // A number or date cell may show another form of what it stores.
        const QString text = CellText(col, row);
        if (!text.isEmpty()) byText[text].push_back(row);
    }
    for (auto& [code, rows] : byCode) {
        const QString text = m_texts.Text(code);
        const auto it = byText.find(text);
        if (it == byText.end()) {
            byText.emplace(text, std::move(rows));
            continue;
        }
        it->insert(it->end(), rows.begin(), rows.end());
        std::sort(it->begin(), it->end());
    }
    return byText;
}

QString SpreadGrid::CellTextOrValue(int col, int row) const {
    const QString& raw = CellRaw(col, row);
    if (raw.isEmpty()) return QString();
    const int type = CellTypeAt(col, row);
    if (type == CellTypeFloat) return CellValue(col, row);
    if (type == CellTypeDate) return FormatText(col, row, raw);
    return raw;
}

QString SpreadGrid::CellText(int col, int row) const {
    return FormatText(col, row, CellRaw(col, row));
}

QString SpreadGrid::CellValue(int col, int row) const {
    const QString& raw = CellRaw(col, row);
    if (raw.isEmpty() || row == 0 || col == 0) return raw;
    switch (CellTypeAt(col, row)) {
    case CellTypeFloat: {
        if (raw.startsWith('=')) {
            auto v = EvaluateFormula(raw);
            return v ? Canonical(*v) : QString();
        }
        const int decimals = Resolved(col, row, &SpreadCellStyle::floatDecimals, kDefaultInfo.floatDecimals);
        if (QString fixed; PaddedDecimal(raw, decimals, fixed)) return fixed;
        auto d = ParseNumber(raw);
        return d ? QString::number(*d, 'f', std::max(0, decimals)) : raw;
    }
    case CellTypeComboBox: {
        int idx = int(Info(col, row).comboList.indexOf(raw));
        return idx >= 0 ? QString::number(idx) : raw;
    }
    default:
        return raw;
    }
}

bool SpreadGrid::IsFormulaValid(const QString& formula) const {
    return EvaluateFormula(formula).has_value();
}

QString SpreadGrid::Formula() const {
    const QString& raw = CellRaw(m_col, m_row);
    return raw.startsWith('=') ? raw : QString();
}

// Checks a text against the cell's type and limits and gives the form kept in the cell.
bool SpreadGrid::AcceptValue(int col, int row, const QString& in, QString& stored) const {
    if (in.isEmpty() || row == 0 || col == 0) {
        stored = in;
        return true;
    }
    const int type = CellTypeAt(col, row);
    if (!IsCheckedType(type)) {
        stored = in;
        return true;
    }
    return AcceptTyped(col, row, type, in, stored);
}

const SpreadGrid::ColumnLimits& SpreadGrid::LimitsOfColumn(int col) const {
    if (m_columnLimits.size() <= size_t(col)) m_columnLimits.resize(size_t(col) + 1);
    ColumnLimits& l = m_columnLimits[size_t(col)];
    if (l.set && l.stamp == m_layoutStamp) return l;
    const SpreadCellStyle& own = m_cols[size_t(col)].style;
    const auto text = [&](const std::optional<QString> SpreadCellStyle::*field, const QString& fallback) {
        const auto& v = own.*field;
        if (v) return *v;
        const auto& s = m_sheetStyle.*field;
        return s ? *s : fallback;
    };
    l.type = own.cellType ? *own.cellType : m_sheetStyle.cellType.value_or(CellTypeEdit);
    l.floatLo = NumberOfLimit(text(&SpreadCellStyle::floatMin, kDefaultInfo.floatMin));
    l.floatHi = NumberOfLimit(text(&SpreadCellStyle::floatMax, kDefaultInfo.floatMax));
    l.dateLo = DateKeyOfLimit(text(&SpreadCellStyle::dateMin, kDefaultInfo.dateMin));
    l.dateHi = DateKeyOfLimit(text(&SpreadCellStyle::dateMax, kDefaultInfo.dateMax));
    l.stamp = m_layoutStamp;
    l.set = true;
    return l;
}

int SpreadGrid::AcceptedCode(int col, int row, int type, const QString& in, uint32_t& code,
                              const ColumnLimits* column) const {
    // A cell without a style of its own (as every cell a load writes) has its column's limits.
    if (!column && StyleIndex(col, row) == 0) column = &LimitsOfColumn(col);
    if (type == CellTypeFloat) {
        PlainDecimal d;
        if (!ScanPlainDecimal(in, d)) return -1;
        const uint64_t mantissa = d.Mantissa();
        const double value = d.Value(mantissa);
        const auto lo = column ? column->floatLo
                               : LimitNumber(ResolvedRef(col, row, &SpreadCellStyle::floatMin, kDefaultInfo.floatMin), 0);
        const auto hi = column ? column->floatHi
                               : LimitNumber(ResolvedRef(col, row, &SpreadCellStyle::floatMax, kDefaultInfo.floatMax), 1);
        if ((lo && value < *lo) || (hi && value > *hi)) return 0;
        return detail::CellTexts::DecimalCode(d.negative, mantissa, int(d.FracDigits()), code) ? 1 : -1;
    }
    if (type == CellTypeDate) {
        int y = 0, m = 0, day = 0;
        if (!DigitDateParts(in, y, m, day)) return -1;
        if (!IsCalendarDay(y, m, day)) return 0;
        const int key = DateKey(y, m, day);
        const int lo = column ? column->dateLo
                              : LimitDateKey(ResolvedRef(col, row, &SpreadCellStyle::dateMin, kDefaultInfo.dateMin), 0);
        const int hi = column ? column->dateHi
                              : LimitDateKey(ResolvedRef(col, row, &SpreadCellStyle::dateMax, kDefaultInfo.dateMax), 1);
        if ((lo >= 0 && key < lo) || (hi >= 0 && key > hi)) return 0;
        // Stored as yyyymmdd: with a year of four digits, that text's number.
        return y >= 1000 && y <= 9999 && detail::CellTexts::DecimalCode(false, uint64_t(key), 0, code) ? 1 : -1;
    }
    return -1;
}

bool SpreadGrid::AcceptTyped(int col, int row, int type, const QString& in, QString& stored) const {
    const auto inLimits = [&](double d) {
        const auto lo = LimitNumber(ResolvedRef(col, row, &SpreadCellStyle::floatMin, kDefaultInfo.floatMin), 0);
        const auto hi = LimitNumber(ResolvedRef(col, row, &SpreadCellStyle::floatMax, kDefaultInfo.floatMax), 1);
        return !((lo && d < *lo) || (hi && d > *hi));
    };
    // Numbers and dates are what bulk loads write: their attributes are looked up one by one.
    if (type == CellTypeFloat) {
        // A plain decimal (as a loader writes numbers): its value and stored form from its digits.
        if (PlainDecimal d; ScanPlainDecimal(in, d)) {
            if (!inLimits(d.Value())) return false;
            return CanonicalDecimal(in, stored, d);
        }
        const QStringView trimmed = QStringView(in).trimmed();
        if (trimmed.startsWith(u'=')) {
            if (!Resolved(col, row, &SpreadCellStyle::allowFormulas, kDefaultInfo.allowFormulas)) return false;
            stored = in.trimmed();
            return true;
        }
        auto d = ParseNumber(in);
        if (!d) return false;
        if (!inLimits(*d)) return false;
        if (!CanonicalDecimal(in, stored)) stored = Canonical(*d);
        return true;
    }
    if (type == CellTypeDate) {
        int y = 0, m = 0, day = 0;
        if (DigitDateParts(in, y, m, day)) {
            if (!IsCalendarDay(y, m, day)) return false;
        } else {
            const QDate d = ParseDateText(in);
            if (!d.isValid()) return false;
            d.getDate(&y, &m, &day);
        }
        const int key = DateKey(y, m, day);
        const int lo = LimitDateKey(ResolvedRef(col, row, &SpreadCellStyle::dateMin, kDefaultInfo.dateMin), 0);
        const int hi = LimitDateKey(ResolvedRef(col, row, &SpreadCellStyle::dateMax, kDefaultInfo.dateMax), 1);
        if ((lo >= 0 && key < lo) || (hi >= 0 && key > hi)) return false;
        stored = StoredDateText(y, m, day);
        return true;
    }
    SpreadCellInfo i = Info(col, row);
    switch (i.cellType) {
    case CellTypeInteger: {
        bool ok = false;
        long long v = in.trimmed().toLongLong(&ok);
        if (!ok) {
            auto d = ParseNumber(in);
            if (!d || std::floor(*d) != *d) return false;
            v = static_cast<long long>(*d);
        }
        if (v < i.intMin || v > i.intMax) return false;
        stored = QString::number(v);
        return true;
    }
    case CellTypeCheckBox: {
        QString t = in.trimmed();
        if (t == "1" || t == "-1" || t.compare("True", Qt::CaseInsensitive) == 0)
            stored = "1";
        else if (t == "0" || t.compare("False", Qt::CaseInsensitive) == 0)
            stored = "0";
        else
            return false;
        return true;
    }
    default:
        stored = in;
        return true;
    }
}

void SpreadGrid::ResolveBlock(int& c1, int& r1, int& c2, int& r2) const {
    if (m_blockMode) {
        c1 = m_col, c2 = m_col2, r1 = m_row, r2 = m_row2;
    } else {
        c1 = c2 = m_col;
        r1 = r2 = m_row;
    }
    if (c1 == -1 || c2 == -1) c1 = 1, c2 = m_maxCols;
    if (r1 == -1 || r2 == -1) r1 = 1, r2 = m_maxRows;
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    c1 = std::max(c1, 0), r1 = std::max(r1, 0);
    c2 = std::min(c2, m_maxCols), r2 = std::min(r2, m_maxRows);
}

bool SpreadGrid::SetText(const QString& text) {
    if (!m_blockMode && m_col >= 0 && m_row >= 0) {
        // One cell, as every cell a bulk load writes: no block to resolve. (A cell past the
        // sheet's end is none: nothing is written, and nothing refused.)
        const int col = m_col, row = m_row;
        if (col > m_maxCols || row > m_maxRows) return true;
        bool accepted = true;
        const int type = text.isEmpty() || row == 0 || col == 0 ? CellTypeEdit : CellTypeAt(col, row);
        // A text its type keeps as it is goes in without a copy.
        uint32_t code = 0;
        int coded = -1;
        if (!IsCheckedType(type)) {
            SetOne(col, row, text);
        } else if ((coded = AcceptedCode(col, row, type, text, code)) >= 0) {
            // A number or date stored as its code, without its text made.
            accepted = coded == 1;
            if (accepted) PlaceCode(col, row, code);
        } else {
            QString stored;
            accepted = AcceptTyped(col, row, type, text, stored);
            if (accepted) SetOne(col, row, stored);
        }
        Touch(col, row, col, row);
        return accepted;
    }
    int c1, r1, c2, r2;
    ResolveBlock(c1, r1, c2, r2);
    bool all = true;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            QString stored;
            if (AcceptValue(c, r, text, stored))
                SetOne(c, r, stored);
            else
                all = false;
        }
    if (c1 <= c2 && r1 <= r2) Touch(c1, r1, c2, r2);
    return all;
}

bool SpreadGrid::SetValue(const QString& value) {
    int c1, r1, c2, r2;
    ResolveBlock(c1, r1, c2, r2);
    bool all = true;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            QString in = value;
            // A date's value is yyyymmdd.
            if (r > 0 && c > 0 && CellTypeAt(c, r) == CellTypeDate && value.size() == 8) {
                QDate d = StoredDate(value);
                if (d.isValid()) in = d.toString("MMddyyyy");
            }
            QString stored;
            if (AcceptValue(c, r, in, stored))
                SetOne(c, r, stored);
            else
                all = false;
        }
    if (c1 <= c2 && r1 <= r2) Touch(c1, r1, c2, r2);
    return all;
}

bool SpreadGrid::GetText(int col, int row, QVariant& value) const {
    if (row < 0 || row > m_maxRows || col < 0 || col > m_maxCols) {
        value = QString();
        return false;
    }
    value = CellText(col, row);
    return true;
}

bool SpreadGrid::SetText(int col, int row, const QVariant& value) {
    if (row < 0 || row > m_maxRows || col < 0 || col > m_maxCols) return false;
    QString text = value.typeId() == QMetaType::Double ? Canonical(value.toDouble()) : value.toString();
    QString stored;
    if (!AcceptValue(col, row, text, stored)) return false;
    SetOne(col, row, stored);
    Touch(col, row, col, row);
    return true;
}

// ---- sorting

int SpreadGrid::SortKey(int i) const {
    return i >= 1 && i <= 3 ? m_sortKey[size_t(i)] : 0;
}
void SpreadGrid::SetSortKey(int i, int col) {
    if (i >= 1 && i <= 3) m_sortKey[size_t(i)] = col;
}
int SpreadGrid::SortKeyOrder(int i) const {
    return i >= 1 && i <= 3 ? m_sortKeyOrder[size_t(i)] : 0;
}
void SpreadGrid::SetSortKeyOrder(int i, int order) {
    if (i >= 1 && i <= 3) m_sortKeyOrder[size_t(i)] = order;
}

void SpreadGrid::SortRows(int row1, int row2) {
    if (row1 == -1 || row2 == -1) row1 = 1, row2 = DataRowCnt();
    if (row1 > row2) std::swap(row1, row2);
    row1 = std::max(row1, 1);
    row2 = std::min(row2, m_maxRows);
    if (row2 - row1 < 1) return;
    struct Key {
        int col;
        int order;
        bool numeric;
    };
    std::vector<Key> keys;
    for (int k = 1; k <= 3; ++k) {
        int col = m_sortKey[size_t(k)];
        int order = m_sortKeyOrder[size_t(k)];
        if (col < 1 || col > m_maxCols || order == SortOrderNone) continue;
        int type = CellTypeAt(col, row1);
        keys.push_back({col, order, type == CellTypeFloat || type == CellTypeInteger});
    }
    if (keys.empty()) return;
    const size_t n = size_t(row2 - row1 + 1);
    // Every key is turned into a rank per row (equal cells, equal ranks), so that the rows are
    // sorted on integers; the ranks of the keys are packed into one number per row when they
    // fit, and the rows sorted on that number and their position (which keeps equal rows in
    // their order).
    const auto compareTexts = [](const QString& a, bool plainA, const QString& b, bool plainB) {
        return plainA && plainB ? AsciiCaseBlindCompare(a, b) : a.compare(b, Qt::CaseInsensitive);
    };
    std::vector<std::vector<double>> nums(keys.size());
    std::vector<std::vector<uint32_t>> ranks(keys.size());
    std::vector<uint32_t> rankCount(keys.size(), 0);
    for (size_t k = 0; k < keys.size(); ++k) {
        if (keys[k].numeric) {
            nums[k].resize(n);
            bool nan = false;
            for (size_t i = 0; i < n; ++i) {
                const QString raw = CellRaw(keys[k].col, row1 + int(i));
                std::optional<double> d;
                if (raw.startsWith('='))
                    d = EvaluateFormula(raw);
                else if (!raw.isEmpty())
                    d = ParseNumber(raw);
                nums[k][i] = d ? *d : -HUGE_VAL;
                nan = nan || std::isnan(nums[k][i]);
            }
            if (nan) continue; // compared as numbers below
            std::vector<double> distinct = nums[k];
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            ranks[k].resize(n);
            for (size_t i = 0; i < n; ++i)
                ranks[k][i] =
                    uint32_t(std::lower_bound(distinct.begin(), distinct.end(), nums[k][i]) - distinct.begin());
            rankCount[k] = uint32_t(distinct.size());
            continue;
        }
        // ASCII texts are compared with ASCII case folding: the same order as the general
        // case-blind comparison, without its Unicode folding of every character. The distinct
        // texts of the column (few: dates, words) are put in order once.
        std::unordered_map<uint32_t, uint32_t> indexOf;
        std::vector<QString> distinct;
        std::vector<char> plain;
        ranks[k].resize(n);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t code = CellCode(keys[k].col, row1 + int(i));
            const auto [it, added] = indexOf.try_emplace(code, uint32_t(distinct.size()));
            if (added) {
                distinct.push_back(m_texts.Text(code));
                const QString& raw = distinct.back();
                plain.push_back(std::all_of(raw.begin(), raw.end(), [](QChar c) { return c.unicode() < 0x80; }));
            }
            ranks[k][i] = it->second;
        }
        std::vector<uint32_t> order(distinct.size());
        std::iota(order.begin(), order.end(), 0u);
        const auto cmp = [&](uint32_t a, uint32_t b) {
            return compareTexts(distinct[a], plain[a], distinct[b], plain[b]);
        };
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return cmp(a, b) < 0; });
        std::vector<uint32_t> rankOf(distinct.size());
        uint32_t rank = 0;
        for (size_t j = 0; j < order.size(); ++j) {
            if (j > 0 && cmp(order[j - 1], order[j]) != 0) ++rank;
            rankOf[order[j]] = rank;
        }
        for (uint32_t& r : ranks[k])
            r = rankOf[r];
        rankCount[k] = distinct.empty() ? 0 : rank + 1;
    }
    // Descending keys rank from the other end.
    for (size_t k = 0; k < keys.size(); ++k)
        if (!ranks[k].empty() && keys[k].order == SortOrderDescending)
            for (uint32_t& r : ranks[k])
                r = rankCount[k] - 1 - r;
    int bits = 0;
    bool packable = true;
    std::vector<int> keyBits(keys.size(), 0);
    for (size_t k = 0; k < keys.size(); ++k) {
        if (ranks[k].empty()) {
            packable = false;
            break;
        }
        while ((uint64_t(1) << keyBits[k]) < uint64_t(rankCount[k]))
            ++keyBits[k];
        bits += keyBits[k];
    }
    std::vector<int> idx(n);
    if (packable && bits <= 64) {
        std::vector<std::pair<uint64_t, uint32_t>> packed(n);
        for (size_t i = 0; i < n; ++i) {
            uint64_t v = 0;
            for (size_t k = 0; k < keys.size(); ++k)
                v = keyBits[k] == 0 ? v : (keyBits[k] == 64 ? 0 : v << keyBits[k]) | ranks[k][i];
            packed[i] = {v, uint32_t(i)};
        }
        std::sort(packed.begin(), packed.end());
        for (size_t i = 0; i < n; ++i)
            idx[i] = int(packed[i].second);
    } else {
        std::iota(idx.begin(), idx.end(), 0);
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                int cmp;
                if (ranks[k].empty()) {
                    double x = nums[k][size_t(a)], y = nums[k][size_t(b)];
                    cmp = x < y ? -1 : (x > y ? 1 : 0);
                    if (keys[k].order == SortOrderDescending) cmp = -cmp;
                } else {
                    const uint32_t x = ranks[k][size_t(a)], y = ranks[k][size_t(b)];
                    cmp = x < y ? -1 : (x > y ? 1 : 0);
                }
                if (cmp != 0) return cmp < 0;
            }
            return false;
        });
    }
    std::vector<RowRec> moved;
    moved.reserve(n);
    for (int i : idx)
        moved.push_back(m_rows[size_t(row1 + i)]);
    for (size_t i = 0; i < n; ++i)
        m_rows[size_t(row1) + i] = moved[i];
    if (m_dataRowBound >= row1) m_dataRowBound = std::max(m_dataRowBound, row1 + int(n) - 1);
    ++m_layoutStamp;
    ++m_rowsStamp;
    Relayout();
}

int SpreadGrid::CompareRowsByKeys(int a, int b) const {
    const auto number = [&](int col, int row) {
        const QString& raw = CellRaw(col, row);
        std::optional<double> d;
        if (raw.startsWith('='))
            d = EvaluateFormula(raw);
        else if (!raw.isEmpty())
            d = ParseNumber(raw);
        return d ? *d : -HUGE_VAL;
    };
    const auto plain = [](const QString& t) {
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    for (int k = 1; k <= 3; ++k) {
        const int col = m_sortKey[size_t(k)];
        const int order = m_sortKeyOrder[size_t(k)];
        if (col < 1 || col > m_maxCols || order == SortOrderNone) continue;
        const int type = CellTypeAt(col, 1);
        int cmp;
        if (type == CellTypeFloat || type == CellTypeInteger) {
            const double x = number(col, a), y = number(col, b);
            cmp = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            const QString& x = CellRaw(col, a);
            const QString& y = CellRaw(col, b);
            cmp = plain(x) && plain(y) ? AsciiCaseBlindCompare(x, y) : x.compare(y, Qt::CaseInsensitive);
            cmp = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
        }
        if (order == SortOrderDescending) cmp = -cmp;
        if (cmp != 0) return cmp;
    }
    return 0;
}

void SpreadGrid::RearrangeRows(const std::vector<int>& order) {
    const int filled = DataRowCnt();
    std::vector<char> named(size_t(m_maxRows) + 1, 0);
    std::vector<RowRec> moved;
    moved.reserve(order.size());
    for (int r : order) {
        if (r < 1 || r > m_maxRows || named[size_t(r)]) continue;
        named[size_t(r)] = 1;
        moved.push_back(m_rows[size_t(r)]);
    }
    for (int r = 1; r <= std::max(filled, int(moved.size())) && r <= m_maxRows; ++r)
        if (!named[size_t(r)]) DropRow(m_rows[size_t(r)]);
    for (size_t i = 0; i < moved.size(); ++i)
        m_rows[i + 1] = moved[i];
    for (size_t r = moved.size() + 1; r <= size_t(std::max(filled, int(moved.size()))) && r <= size_t(m_maxRows); ++r)
        m_rows[r] = RowRec();
    m_dataRowBound = int(moved.size());
    ++m_layoutStamp;
    ++m_rowsStamp;
    Relayout();
}

} // namespace vb
