/*
 * Turns the text of a cell into a four-byte code and back. Encode first tries to pack the text as
 * a short decimal inside the code; another text goes into a counted entry, and its code is the
 * entry's index plus one, so 0 stays free for the empty text. A small hash table of recent texts
 * lets the same text find its entry again. That table is a cache: a text pushed out of it lives on
 * in its entry until the last reference is released.
 */
#include "platform/grid/grid_cells.h"

#include <algorithm>

namespace vb::detail {

namespace {
// A number code: the number bit, the sign, the count of decimals (0 to 3) and the digits as one
// whole number below 2^28.
constexpr uint32_t kSignBit = 0x40000000u;
constexpr int kDecimalsShift = 28;
// The decimals sit in bits 28 and 29, right above the digits, so 2^28 is the first whole number
// that would spill into them. "-12.5" packs as 0x80000000 | 0x40000000 | 1 << 28 | 125 =
// 0xD000007D.
constexpr uint32_t kMantissaLimit = 1u << 28;
constexpr uint32_t kWays = 4;
constexpr uint32_t kPow10[] = {1, 10, 100, 1000};
} // namespace

// Only the text a number code writes back exactly is coded: an optional minus, whole digits
// without leading zeros ("0" alone), and one to three decimals after a point.
bool CellTexts::NumberCode(const QString& text, uint32_t& code) {
    const qsizetype n = text.size();
    // At most twelve digits reach the loops below, so the 64-bit value cannot overflow before it
    // is tested against the limit.
    if (n == 0 || n > 12) return false;
    const QChar* p = text.constData();
    qsizetype i = 0;
    const bool negative = p[0] == QLatin1Char('-');
    if (negative) ++i;
    const qsizetype wholeStart = i;
    uint64_t value = 0;
    while (i < n && p[i] >= QLatin1Char('0') && p[i] <= QLatin1Char('9')) {
        value = value * 10 + uint64_t(p[i].unicode() - '0');
        ++i;
    }
    const qsizetype wholeDigits = i - wholeStart;
    if (wholeDigits == 0) return false;
    // "007" stays a text, since its code would write back "7".
    if (wholeDigits > 1 && p[wholeStart] == QLatin1Char('0')) return false;
    int decimals = 0;
    if (i < n) {
        if (p[i] != QLatin1Char('.')) return false;
        ++i;
        while (i < n && p[i] >= QLatin1Char('0') && p[i] <= QLatin1Char('9')) {
            value = value * 10 + uint64_t(p[i].unicode() - '0');
            ++i;
            ++decimals;
        }
        if (i != n || decimals == 0 || decimals > 3) return false;
    }
    if (value >= kMantissaLimit) return false;
    code = kNumberBit | (negative ? kSignBit : 0u) | (uint32_t(decimals) << kDecimalsShift) | uint32_t(value);
    return true;
}

bool CellTexts::DecimalCode(bool negative, uint64_t digits, int decimals, uint32_t& code) {
    // Such a text below 2^28 with up to three decimals is at most 12 characters long.
    if (decimals < 0 || decimals > 3 || digits >= kMantissaLimit || (negative && digits == 0)) return false;
    code = kNumberBit | (negative ? kSignBit : 0u) | (uint32_t(decimals) << kDecimalsShift) | uint32_t(digits);
    return true;
}

bool CellTexts::NumberUnits(uint32_t code, qint64& units, int& decimals) {
    if (!IsNumber(code)) return false;
    decimals = int((code >> kDecimalsShift) & 3u);
    units = qint64(code & (kMantissaLimit - 1));
    if (code & kSignBit) units = -units;
    return true;
}

QString CellTexts::NumberText(uint32_t code) {
    char16_t buffer[16];
    const int n = NumberChars(code, buffer + 16);
    return QString(reinterpret_cast<const QChar*>(buffer + 16 - n), n);
}

// For 0xD000007D, 125 splits by 10 into 12 and 5; "5", ".", "2", "1" and "-" are written from the
// end and the result is 5. The longest text has 11 characters ("-268435.455"), within the 16
// allowed.
int CellTexts::NumberChars(uint32_t code, char16_t* end) {
    const int decimals = int((code >> kDecimalsShift) & 3u);
    uint32_t value = code & (kMantissaLimit - 1);
    char16_t* buffer = end - 16;
    int pos = 16;
    const uint32_t scale = kPow10[decimals];
    uint32_t fraction = value % scale, whole = value / scale;
    for (int d = 0; d < decimals; ++d) {
        buffer[--pos] = char16_t(u'0' + fraction % 10);
        fraction /= 10;
    }
    if (decimals > 0) buffer[--pos] = u'.';
    do {
        buffer[--pos] = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (code & kSignBit) buffer[--pos] = u'-';
    return 16 - pos;
}

uint32_t CellTexts::Hash(const QString& text) {
    uint32_t h = 2166136261u;
    for (QChar c : text)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

// Starts with 64 buckets, then doubles them. The count must stay a power of two, since the hash is
// masked with buckets - 1. An entry whose bucket is already full is left out, which costs sharing
// but loses no text.
void CellTexts::GrowRecent() {
    const size_t buckets = m_recent.empty() ? 64 : m_recent.size() / kWays * 2;
    m_recent.assign(buckets * kWays, 0);
    // The live texts go back in, as far as they fit.
    for (uint32_t i = 0; i < m_count; ++i) {
        const Entry& e = EntryAt(i);
        if (e.refs == 0) continue;
        uint32_t* bucket = &m_recent[(e.hash & (buckets - 1)) * kWays];
        for (uint32_t w = 0; w < kWays; ++w)
            if (bucket[w] == 0) {
                bucket[w] = i + 1;
                break;
            }
    }
}

// Equal codes mean equal texts, but not the reverse: a text pushed out of its bucket gets a second
// entry when it is written again.
uint32_t CellTexts::Encode(const QString& text) {
    if (text.isEmpty()) return 0;
    if (uint32_t code; NumberCode(text, code)) return code;
    const uint32_t h = Hash(text);
    // Up to 4096 buckets of four: enough for the distinct texts of a column of names or dates.
    if (m_recent.empty() || (m_live > m_recent.size() && m_recent.size() < 4096 * kWays)) GrowRecent();
    const size_t buckets = m_recent.size() / kWays;
    uint32_t* bucket = &m_recent[(h & (buckets - 1)) * kWays];
    for (uint32_t w = 0; w < kWays; ++w) {
        const uint32_t at = bucket[w];
        if (at == 0) continue;
        Entry& e = EntryAt(at - 1);
        if (e.hash == h && e.text == text) {
            ++e.refs;
            return at;
        }
    }
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = m_count++;
        if (index / kChunk >= m_chunks.size()) m_chunks.push_back(std::make_unique<Entry[]>(kChunk));
    }
    Entry& e = EntryAt(index);
    e.text = text;
    e.refs = 1;
    e.hash = h;
    ++m_live;
    uint32_t way = kWays;
    for (uint32_t w = 0; w < kWays; ++w)
        if (bucket[w] == 0) {
            way = w;
            break;
        }
    // A full bucket gives up one of its four places in turn. The entry pushed out stays valid for
    // the cells that hold its code.
    if (way == kWays) way = m_nextWay++ % kWays;
    bucket[way] = index + 1;
    return index + 1;
}

void CellTexts::Drop(uint32_t index) {
    Entry& e = EntryAt(index);
    // The place is emptied for another text. If the entry was pushed out of its bucket earlier, no
    // place matches and nothing is cleared.
    if (!m_recent.empty()) {
        const size_t buckets = m_recent.size() / kWays;
        uint32_t* bucket = &m_recent[(e.hash & (buckets - 1)) * kWays];
        for (uint32_t w = 0; w < kWays; ++w)
            if (bucket[w] == index + 1) bucket[w] = 0;
    }
    e.text = QString();
    --m_live;
    if (m_live == 0) {
        // Nothing is held: entries are made in order again.
        m_free.clear();
        m_count = 0;
        std::fill(m_recent.begin(), m_recent.end(), 0u);
    } else {
        m_free.push_back(index);
    }
}

} // namespace vb::detail
