#include "engine/record/trn_matching.h"

#include "engine/record/match_record.h"
#include "engine/core/engine_hooks.h"
#include "engine/record/existing_grid.h"
#include "engine/core/money.h"
#include "engine/rows/post_checks.h"
#include "engine/record/row_security.h"
#include "engine/record/statement_trn.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace mv {

namespace {

long g_lastMatchNo = 0;
long g_matchedPairs = 0;
// The pairs the user undid: a statement transaction's key and an existing transaction's number.
QSet<QString> g_unpaired;

QString UnpairedPairOf(const QString& key, long transNo) {
    return key + QChar(0x1D) + QString::number(transNo);
}

// The status-changed mark: the Status cell drawn in this colour.
const QColor kStatusChanged(192, 0, 0);
constexpr long kNoDay = LONG_MIN;

vb::SpreadGrid& R() {
    return ReviewGrid();
}
vb::SpreadGrid& E() {
    return ExistingGrid();
}

QString CellOf(const vb::SpreadGrid& g, int col, int row) {
    return g.CellTextOrValue(col, row);
}

void At(vb::SpreadGrid& g, int col, int row) {
    g.SetBlockMode(false);
    g.SetCol(col);
    g.SetRow(row);
}

void MakeTextCell(vb::SpreadGrid& g, int col, int row, const QString& text) {
    At(g, col, row);
    g.SetCellTypeAndLock(vb::CellTypeStaticText, true);
    g.SetCellRaw(col, row, text);
}

void MakeCheckedBox(vb::SpreadGrid& g, int col, int row) {
    At(g, col, row);
    g.SetCellType(vb::CellTypeCheckBox);
    g.SetCellRaw(col, row, QStringLiteral("1"));
}

void SetStatusMark(vb::SpreadGrid& g, int row, bool on) {
    At(g, ColStatus, row);
    g.SetForeColor(on ? kStatusChanged : QColor());
}

// A check cell's value: a whole number the grid keeps is read without its text.
bool IsCellChecked(const vb::SpreadGrid& g, int row) {
    return IsMatchCellChecked(g, row);
}

long MatchNoOf(const vb::SpreadGrid& g, int row) {
    return long(vb::Val(CellOf(g, ColMatchNo, row)));
}

int OptionNumber(const char* name, int fallback) {
    const auto& number = TrnEngineHooks().optionNumber;
    return number ? number(QString::fromLatin1(name)) : fallback;
}

bool ViewMatched() {
    const auto& checked = TrnEngineHooks().viewMatchedChecked;
    return !checked || checked();
}

double AmountNumber(const QString& text) {
    // Val skips inner blanks itself: plain texts need no copy.
    if (!text.contains(QChar(',')) && !text.isEmpty() && !text.front().isSpace() && !text.back().isSpace())
        return vb::Val(text);
    QString plain = text;
    plain.remove(QChar(','));
    return vb::Val(plain.trimmed());
}

// The Julian day of a Gregorian date of a positive year, as QDate counts it (kNoDay when there
// is no such date); a hundred thousand rows' dates are read here.
long GregorianDay(int y, int m, int d) {
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1) return kNoDay;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kMonthDays[m - 1] + (m == 2 && leap ? 1 : 0)) return kNoDay;
    const long a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// Day numbers of date texts, cached: the same few hundred texts recur over many rows.
class DayCache {
public:
    // The grids' own form, mm/dd/yyyy, read by hand as the general parser reads it: false for
    // a text of another form. Each text of this form has a day of its own (or none).
    static bool ShownFormDay(QStringView text, long& day) {
        if (text.size() != 10 || text[2] != QLatin1Char('/') || text[5] != QLatin1Char('/')) return false;
        int v[8];
        int n = 0;
        for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
            const char16_t c = text[i].unicode();
            if (c < '0' || c > '9') return false;
            v[n++] = c - '0';
        }
        const int y = v[4] * 1000 + v[5] * 100 + v[6] * 10 + v[7];
        const int m = v[0] * 10 + v[1], d = v[2] * 10 + v[3];
        day = y >= 100 ? GregorianDay(y, m, d) : kNoDay;
        return true;
    }

    long Day(const QString& text) {
        if (long day; ShownFormDay(text, day)) return day;
        auto it = m_days.constFind(text);
        if (it != m_days.constEnd()) return *it;
        const auto date = vb::ParseDate(text);
        const long day = date ? long(date->toJulianDay()) : kNoDay;
        m_days.insert(text, day);
        return day;
    }

private:
    QHash<QString, long> m_days;
};

DayCache& Days() {
    static DayCache cache;
    return cache;
}

// The days an ID's match may lie apart: the deposit and charge window, the check window, or
// -1 (same date only) for an ID that is no check number.
struct MatchWindows {
    int days = 0, checkDays = 0;
    static MatchWindows Read() {
        MatchWindows w;
        w.days = OptionNumber("NumberofMatchDays", 7);
        w.checkDays = OptionNumber("NumberofMatchDaysforChecks", w.days);
        return w;
    }
    int For(const QString& id) const {
        if (id == QStringLiteral("Dep") || id == QStringLiteral("Chg")) return days;
        if (vb::Val(id) <= 0) return -1;
        return checkDays;
    }
};

int MatchWindow(const QString& id) {
    return MatchWindows::Read().For(id);
}

bool WithinDays(const QString& existingDate, long existingDay, const QString& reviewDate, long reviewDay,
                int window) {
    if (existingDate == reviewDate) return true;
    if (existingDay == kNoDay || reviewDay == kNoDay || window < 0) return false;
    return std::labs(existingDay - reviewDay) <= window;
}

// A review row's date for pass 1: its day (the DayCache's of its text) read once, in place
// where the grid shows a date of its own form; the text made only where the days cannot tell.
class ReviewDate {
public:
    explicit ReviewDate(int row) : m_row(row) {
        // A stored date the grid keeps as a number: its day without its shown text.
        const auto& g = R();
        if (qint64 v = 0; g.CellWholeNumber(ColDate, row, v) && v >= 10000000 && v <= 99999999 &&
                          g.CellTypeAt(ColDate, row) == vb::CellTypeDate) {
            const int y = int(v / 10000), m = int(v / 100 % 100), d = int(v % 100);
            if (QDate::isValid(y, m, d)) {
                m_day = GregorianDay(y, m, d);
                return;
            }
        }
        std::array<char16_t, 16> scratch;
        QStringView view;
        if (R().CellShownView(ColDate, row, view, scratch) && DayCache::ShownFormDay(view, m_day)) return;
        m_text = GetTrnCell(ColDate, row);
        m_made = true;
        m_day = Days().Day(m_text);
    }
    long Day() const { return m_day; }
    const QString& Text() {
        if (!m_made) {
            m_text = GetTrnCell(ColDate, m_row);
            m_made = true;
        }
        return m_text;
    }

private:
    int m_row;
    long m_day = kNoDay;
    bool m_made = false;
    QString m_text;
};

// WithinDays for an existing row, its date text read only where the days cannot tell: with
// both days known and a window, equal texts would have equal days.
bool RowWithinDays(int existingRow, long existingDay, ReviewDate& review, int window) {
    if (existingDay != kNoDay && review.Day() != kNoDay && window >= 0)
        return std::labs(existingDay - review.Day()) <= window;
    return WithinDays(CellOf(E(), ColDate, existingRow), existingDay, review.Text(), review.Day(), window);
}

long DayDistance(long a, long b) {
    if (a == kNoDay || b == kNoDay) return 0;
    return std::labs(a - b);
}

// Existing rows read once per run of the passes (the memo is read only for the few candidates
// of a row: the passes never change it).
struct ExistingRowInfo {
    long day = kNoDay; // the date's (its text is read again only where the day cannot tell)
    qint64 cents = 0;
    int keyKind = 0; // the row's pass-1 key: Pass1Key::kind (its text, when 2, in keyTexts)
    bool symbol = false, memo = false; // its security and memo cells hold text
    quint64 idCode = 0; // IdCode of its key's ID
};

// A short ID's characters, so that keys are told apart without reading the grid: up to seven
// Latin-1 characters after a leading 1 (0: a longer ID, or one of other characters).
quint64 IdCode(QStringView id) {
    if (id.size() > 7) return 0;
    quint64 code = 1;
    for (const QChar c : id) {
        if (c.unicode() > 0xFF) return 0;
        code = (code << 8) | c.unicode();
    }
    return code;
}

struct Pass1Key {
    QString id;
    qint64 cents = 0;
    int kind = 0; // 0 no amount, 1 cents, 2 the amount's text
    QString text;
    bool operator==(const Pass1Key&) const = default;
};

// The hash of a pass-1 key, made inline (a hundred thousand rows' keys are hashed a run): the
// table takes its place from the low bits and keeps the high ones, so all bits are mixed.
size_t KeyHash(QStringView id, qint64 cents, int kind, const QString& text) {
    constexpr quint64 kPrime = 1099511628211ULL;
    quint64 h = 14695981039346656037ULL;
    for (const QChar c : id)
        h = (h ^ c.unicode()) * kPrime;
    h = (h ^ quint64(cents)) * kPrime;
    h = (h ^ quint64(kind)) * kPrime;
    if (kind == 2)
        for (const QChar c : text)
            h = (h ^ c.unicode()) * kPrime;
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return size_t(h);
}

size_t KeyHash(const Pass1Key& k) {
    return KeyHash(k.id, k.cents, k.kind, k.text);
}

// Kept from run to run (see ReusedIndex).
struct MatchIndex {
    MatchWindows windows;              // the options, read once a run
    std::vector<ExistingRowInfo> rows; // by existing row number
    std::vector<size_t> hashes;        // of each row's pass-1 key
    std::vector<char> matched;
    // Pass 1: ID and amount text -> existing rows in grid order.
    // Each key's rows are a chain through nextSameKey (0 ends it); a matched row stays in its
    // chain and is skipped by its mark.
    // The keys' chains lie in one open-addressed table (a node a key took most of the time on
    // large books); a slot's key is the key of its chain's first row. A slot is small (its
    // place gives the hash's low bits, it keeps the high ones) so more of the table stays in
    // cache.
    struct Chain {
        uint32_t tag = 0;
        int first = 0; // 0: the slot is free
    };
    std::vector<Chain> chains;
    size_t chainMask = 0;
    QHash<int, QString> keyTexts; // rows whose amount is too large for cents (rare)
    std::vector<int> nextSameKey;
    // Pass 2: existing "Dep" rows by date text, in grid order; date texts by day number.
    // Each date's deposits, with the sums of their unmatched tails made when first asked and
    // again only after one of them is matched (asking anew for every review row made pass 2
    // grow with the deposits of the whole window).
    struct DepositGroup {
        QString date;
        std::vector<int> rows; // in grid order
        bool stale = true;
        std::vector<int> open; // the unmatched rows
        // The sums of open[i..] with their i, in order (a sum's first i first).
        std::vector<std::pair<qint64, int>> tails;
    };
    std::vector<DepositGroup> depositGroups;
    QHash<QString, int> depositGroupOfDate;
    std::vector<int> depositGroupOfRow; // -1: not a deposit
    QHash<long, std::vector<int>> depositGroupsByDay;
    std::vector<long> depositDays; // the days of depositGroupsByDay, in order
    // The amounts of `rows` stand as read for this many existing rows, until the look that
    // follows a matching takes them once.
    bool amountsFresh = false;
    int amountRows = 0;
    // What the record holds of the existing rows (null or empty: nothing recorded).
    const MatchRecord* record = nullptr;
    // The review rows' statement transactions, where the user undid a pair.
    const std::vector<StatementTrnKey>* keys = nullptr;
    bool UserUnpaired(int existingRow, int row) const {
        if (g_unpaired.isEmpty() || !keys || row < 1 || row > int(keys->size())) return false;
        return g_unpaired.contains(
            UnpairedPairOf((*keys)[size_t(row - 1)].key, GetExistingTransNo(existingRow)));
    }
    // Whether the existing row's booking is recorded for another statement transaction than
    // the review row's: no pass pairs them.
    bool RecordedForAnother(int existingRow, int row) const {
        return record && !record->Empty() && record->ForAnother(existingRow, row);
    }
    bool HeldByRecord(int row) const { return record && record->HeldByRecord(row); }
};

// The ID with the amount as whole cents: the same classes as the shown amount text
// (MatchAmountText) without formatting every row's amount; amounts too large for the text to
// tell cents apart keep the text itself.
Pass1Key MakePass1Key(const QString& id, const QString& amount, qint64 cents) {
    Pass1Key key;
    key.id = id;
    if (amount.trimmed().isEmpty()) return key;
    key.cents = cents;
    key.kind = 1;
    if (key.cents <= -1000000000000000LL || key.cents >= 1000000000000000LL) {
        key.kind = 2;
        key.cents = 0;
        key.text = MatchAmountText(amount);
    }
    return key;
}

// An existing row's ID as its key has it (read only to tell keys of one hash apart).
QString ExistingId(int row) {
    return CellOf(E(), ColID, row).trimmed();
}

// Whether an existing row's ID, as its key has it, is `id`: the stored text is looked at in
// place where the grid allows (each review row of pass 1 asks this of its key's rows).
bool ExistingIdIs(int row, const QString& id) {
    std::array<char16_t, 16> scratch;
    QStringView view;
    if (!E().CellTextView(ColID, row, view, scratch)) return ExistingId(row) == id;
    return view.trimmed() == id;
}

bool RowHasKey(const MatchIndex& ix, int row, const Pass1Key& key) {
    const ExistingRowInfo& info = ix.rows[size_t(row)];
    if (info.keyKind != key.kind) return false;
    if (key.kind == 1 && info.cents != key.cents) return false;
    if (key.kind == 2 && ix.keyTexts.value(row) != key.text) return false;
    if (info.idCode) return info.idCode == IdCode(key.id);
    return ExistingIdIs(row, key.id);
}

bool RowsShareKey(const MatchIndex& ix, int a, int b) {
    const ExistingRowInfo& x = ix.rows[size_t(a)];
    const ExistingRowInfo& y = ix.rows[size_t(b)];
    if (x.keyKind != y.keyKind) return false;
    if (x.keyKind == 1 && x.cents != y.cents) return false;
    if (x.keyKind == 2 && ix.keyTexts.value(a) != ix.keyTexts.value(b)) return false;
    if (x.idCode || y.idCode) return x.idCode == y.idCode;
    return ExistingId(a) == ExistingId(b);
}

uint32_t ChainTag(size_t hash) {
    return uint32_t(quint64(hash) >> 32) ^ uint32_t(hash);
}

// The slot of the key's chain, or the free slot where it would go; `sameKey(row)` tells
// whether a row has the key.
template <typename SameKey> MatchIndex::Chain& ChainSlotOf(MatchIndex& ix, size_t hash, SameKey&& sameKey) {
    const uint32_t tag = ChainTag(hash);
    for (size_t i = hash & ix.chainMask;; i = (i + 1) & ix.chainMask) {
        MatchIndex::Chain& slot = ix.chains[i];
        if (!slot.first || (slot.tag == tag && sameKey(slot.first))) return slot;
    }
}

MatchIndex::Chain& ChainSlot(MatchIndex& ix, const Pass1Key& key, size_t hash) {
    return ChainSlotOf(ix, hash, [&](int row) { return RowHasKey(ix, row, key); });
}

void PrefetchChainSlot(const MatchIndex& ix, size_t hash) {
    __builtin_prefetch(&ix.chains[hash & ix.chainMask]);
}

// The entries of the first row of the key's chain, its slot fetched some turns before, and
// where its grid row lies (a pair writes its cells).
void PrefetchChainRow(const MatchIndex& ix, size_t hash) {
    if (const int first = ix.chains[hash & ix.chainMask].first) {
        __builtin_prefetch(&ix.rows[size_t(first)]);
        __builtin_prefetch(&ix.nextSameKey[size_t(first)]);
        __builtin_prefetch(&ix.matched[size_t(first)]);
        E().PrefetchRowPlace(first);
    }
}

// The grid cells a pair writes of the first row of the key's chain, its place fetched some
// turns before.
void PrefetchChainRowCells(const MatchIndex& ix, size_t hash) {
    if (const int first = ix.chains[hash & ix.chainMask].first) E().PrefetchRow(first, {ColMatch, ColMatchNo});
}

// An amount cell's cents, and its text when it holds no plain number of whole cents: read from
// the number the grid keeps where that is the shown value (no text made for each of many rows),
// else from the stored text where that reads as the same number, else from the shown value.
// `present` is false for an empty cell.
qint64 AmountCellCents(const vb::SpreadGrid& g, int col, int row, QString& text, bool& present) {
    if (g.CellEmpty(col, row)) {
        text.clear();
        present = false;
        return 0;
    }
    qint64 units = 0;
    int decimals = 0;
    if (g.CellNumberUnits(col, row, units, decimals) && decimals <= 2) {
        present = true;
        text.clear();
        return decimals == 2 ? units : decimals == 1 ? units * 10 : units * 100;
    }
    if (!g.CellNumberText(col, row, text)) text = CellOf(g, col, row);
    present = !text.trimmed().isEmpty();
    return WholeCents(AmountNumber(text));
}

// The index's storage is kept between runs: a large journal's index (megabytes) is not
// allocated again for each run.
MatchIndex& ReusedIndex() {
    static MatchIndex ix;
    return ix;
}

int DepositGroupOfDate(MatchIndex& ix, const QString& date, long day) {
    auto group = ix.depositGroupOfDate.constFind(date);
    if (group == ix.depositGroupOfDate.constEnd()) {
        group = ix.depositGroupOfDate.insert(date, int(ix.depositGroups.size()));
        ix.depositGroups.emplace_back().date = date;
        if (day != kNoDay) ix.depositGroupsByDay[day].push_back(*group);
    }
    return *group;
}

void BuildIndex(MatchIndex& ix) {
    const auto& e = E();
    const int filled = e.DataRowCnt();
    ix.windows = MatchWindows::Read();
    ix.keyTexts.clear();
    ix.depositGroups.clear();
    ix.depositGroupOfDate.clear();
    ix.depositGroupsByDay.clear();
    ix.depositDays.clear();
    // Every row's entries are written below: only the table of chains is cleared first.
    const size_t entries = size_t(filled) + 1;
    ix.rows.resize(entries);
    ix.rows[0] = {};
    ix.matched.resize(entries);
    ix.matched[0] = 0;
    size_t slotCount = 16;
    while (slotCount < size_t(filled) * 2)
        slotCount *= 2;
    ix.chains.assign(slotCount, {});
    ix.chainMask = slotCount - 1;
    ix.nextSameKey.resize(entries);
    ix.nextSameKey[0] = 0;
    ix.depositGroupOfRow.resize(entries);
    ix.depositGroupOfRow[0] = -1;
    std::vector<size_t>& hashes = ix.hashes;
    hashes.resize(entries);
    // The deposits' groups of the dates read as dates (their texts made once a date).
    QHash<long, int> depositGroupOfDay;
    // The rows of the sorted grid lie scattered in memory: their cells are fetched a few rows
    // ahead of their reading. The cells read lie from ColMatch to ColMemo: fetching those two
    // fetches every line between (one fetch a line: more only wait on the memory).
    const std::initializer_list<int> cols = {ColMatch, ColMemo};
    std::array<char16_t, 16> scratch, dateScratch;
    // The rows come sorted by date: a date text the grid shares between its cells is read once
    // for the run of rows that holds it (while the grid is read nothing moves its texts).
    const QChar* lastDate = nullptr;
    qsizetype lastDateSize = -1;
    bool lastShownForm = false;
    long lastDay = kNoDay;
    const auto inDateScratch = [&](const QChar* at) {
        const auto p = reinterpret_cast<std::uintptr_t>(at);
        return p >= reinterpret_cast<std::uintptr_t>(dateScratch.data()) &&
               p < reinterpret_cast<std::uintptr_t>(dateScratch.data() + dateScratch.size());
    };
    for (int row = 1; row <= filled; ++row) {
        e.PrefetchRow(row + 16, cols);
        ExistingRowInfo& info = ix.rows[row];
        // The ID and the date are read without making their texts where the grid allows (a
        // hundred thousand texts made and dropped).
        QStringView id;
        QString idText;
        if (!e.CellTextView(ColID, row, id, scratch)) {
            idText = CellOf(e, ColID, row);
            id = idText;
        }
        id = id.trimmed();
        info.idCode = IdCode(id);
        info.symbol = !e.CellEmpty(ColSymbol, row);
        info.memo = !e.CellEmpty(ColMemo, row);
        const bool deposit = id == u"Dep";
        QStringView dateView;
        QString date;
        if (!e.CellShownView(ColDate, row, dateView, dateScratch)) {
            date = CellOf(e, ColDate, row);
            dateView = date;
        }
        // A date of the shown form is the only text of its day: its deposits' group can be
        // found by the day.
        const QChar* const dateAt = dateView.data();
        const bool shared = date.isNull() && dateAt && !inDateScratch(dateAt);
        bool shownForm;
        if (shared && dateAt == lastDate && dateView.size() == lastDateSize) {
            shownForm = lastShownForm;
            info.day = lastDay;
        } else {
            shownForm = DayCache::ShownFormDay(dateView, info.day);
            if (shared) {
                lastDate = dateAt;
                lastDateSize = dateView.size();
                lastShownForm = shownForm;
                lastDay = info.day;
            }
        }
        const bool dayOfDate = shownForm && info.day != kNoDay;
        if (!dayOfDate) {
            if (date.isNull()) date = dateView.toString();
            info.day = Days().Day(date);
        }
        // ExistingAmountText, with each amount read once.
        QString amount;
        bool present = false;
        info.cents = AmountCellCents(e, ColDeposit, row, amount, present);
        if (info.cents == 0) {
            // A deposit of 0 is the row's amount unless the row holds a charge.
            QString charge;
            bool chargePresent = false;
            const qint64 chargeCents = AmountCellCents(e, ColCharge, row, charge, chargePresent);
            if (chargePresent || !present) {
                info.cents = chargeCents;
                amount = charge;
                present = chargePresent;
            }
        }
        // The copy of a row posted in this session stays with its posted row.
        ix.matched[row] =
            (!e.CellEmpty(ColMatch, row) && IsExistingRowMatched(row)) || IsExistingRowPosted(row) ? 1 : 0;
        Pass1Key key; // all but the ID, which the hash takes from the view
        if (present && amount.isEmpty()) {
            // A number the grid keeps: whole cents, never too large for them.
            key.cents = info.cents;
            key.kind = 1;
        } else {
            key = MakePass1Key(QString(), amount, info.cents);
        }
        info.keyKind = key.kind;
        if (key.kind == 2) ix.keyTexts.insert(row, key.text);
        hashes[size_t(row)] = KeyHash(id, key.cents, key.kind, key.text);
        if (deposit) {
            int group;
            if (!dayOfDate) {
                group = DepositGroupOfDate(ix, date, info.day);
            } else if (auto known = depositGroupOfDay.constFind(info.day);
                       known != depositGroupOfDay.constEnd()) {
                group = *known;
            } else {
                group = DepositGroupOfDate(ix, dateView.toString(), info.day);
                depositGroupOfDay.insert(info.day, group);
            }
            ix.depositGroups[size_t(group)].rows.push_back(row);
            ix.depositGroupOfRow[size_t(row)] = group;
        } else {
            ix.depositGroupOfRow[size_t(row)] = -1;
        }
    }
    ix.depositDays.reserve(size_t(ix.depositGroupsByDay.size()));
    for (auto it = ix.depositGroupsByDay.cbegin(); it != ix.depositGroupsByDay.cend(); ++it)
        ix.depositDays.push_back(it.key());
    std::sort(ix.depositDays.begin(), ix.depositDays.end());
    // The chains, each in grid order: the rows go in from the last, each before its key's
    // others. The table is far larger than the cache: each row's slot is fetched some rows
    // ahead of its use.
    constexpr int kAhead = 12;
    for (int row = filled; row >= 1; --row) {
        if (row > kAhead) PrefetchChainSlot(ix, hashes[size_t(row - kAhead)]);
        MatchIndex::Chain& chain =
            ChainSlotOf(ix, hashes[size_t(row)], [&](int other) { return RowsShareKey(ix, row, other); });
        ix.nextSameKey[size_t(row)] = chain.first;
        if (!chain.first) chain.tag = ChainTag(hashes[size_t(row)]);
        chain.first = row;
    }
}

// The match marks and number of a pair; the review row's Post cell made a blank, unlocked
// text when `post` is set.
void SetPairCells(int row, int existingRow, bool newNumber, bool post) {
    if (newNumber) ++g_lastMatchNo;
    const QString number = QString::number(g_lastMatchNo);
    const bool show = ViewMatched();
    auto& r = R();
    // The user may clear it: a pair the matching made is not the user's last word (the box
    // and its lock set at once).
    At(r, ColMatch, row);
    r.SetCellTypeAndLock(vb::CellTypeCheckBox, false);
    r.SetCellRaw(ColMatch, row, QStringLiteral("1"));
    r.SetCellRaw(ColMatchNo, row, number);
    if (post) {
        MakeTextCell(r, ColPost, row, QStringLiteral(" "));
        At(r, ColPost, row);
        r.SetLock(false);
    }
    if (!show) r.SetRowHiddenAt(row, true);
    auto& e = E();
    MakeCheckedBox(e, ColMatch, existingRow);
    e.SetCellRaw(ColMatchNo, existingRow, number);
    if (!show) e.SetRowHiddenAt(existingRow, true);
}

// SetMatchPair then SetMatchedPostStatus, with the review row's Post cell written once, as the
// second leaves it.
void PairWith(MatchIndex& ix, int row, int existingRow, bool newNumber) {
    SetPairCells(row, existingRow, newNumber, false);
    SetMatchedPostStatus(row, existingRow);
    ix.matched[existingRow] = 1;
    if (const int group = ix.depositGroupOfRow[size_t(existingRow)]; group >= 0)
        ix.depositGroups[size_t(group)].stale = true;
}

MatchIndex::DepositGroup& OpenDeposits(MatchIndex& ix, int group) {
    MatchIndex::DepositGroup& g = ix.depositGroups[size_t(group)];
    if (g.stale) {
        g.open.clear();
        std::vector<qint64> cents;
        // Pass 2 groups no deposit the record gives to a statement transaction.
        const bool recorded = ix.record && !ix.record->Empty();
        for (int e : g.rows)
            if (!ix.matched[size_t(e)] && !(recorded && ix.record->Recorded(e))) {
                g.open.push_back(e);
                cents.push_back(ix.rows[size_t(e)].cents);
            }
        g.tails = DepositTails(cents);
        g.stale = false;
    }
    return g;
}

// The review row's memo is read only when a candidate's memo is to be compared with it.
// A review row's pass-1 key, with the amount ReviewAmountText gives (the deposit unless it is
// empty, else the charge) read as the existing rows' are, from the number the grid keeps
// where it can.
Pass1Key ReviewKey(const QString& idT, int row) {
    const auto& r = R();
    QString text;
    bool present = false;
    qint64 cents = AmountCellCents(r, ColDeposit, row, text, present);
    if (!present && text.isEmpty()) cents = AmountCellCents(r, ColCharge, row, text, present);
    if (!present || !text.isEmpty()) return MakePass1Key(idT, text, cents);
    Pass1Key key;
    key.id = idT;
    key.cents = cents;
    key.kind = 1;
    return key;
}

// The unmatched existing row pass 1 pairs the review row with: same ID and amount, within the
// days, nearest date first, else the first whose memo the row's begins with (0: none).
// `anyRecord`: bookings recorded for other statement transactions are candidates too.
int BestPass1RowOfKey(MatchIndex& ix, const QString& id, ReviewDate& date, int row, const Pass1Key& key,
                      bool anyRecord = false);
int BestPass1Row(MatchIndex& ix, const QString& id, ReviewDate& date, int row, bool anyRecord = false) {
    return BestPass1RowOfKey(ix, id, date, row, ReviewKey(id.trimmed(), row), anyRecord);
}

// The pass-1 key of a statement transaction a split shared out over `rows`: its ID and the
// parts' amounts added up, as the books hold it when it was booked whole. None when the parts
// differ in ID or one is not a plain amount.
std::optional<Pass1Key> SplitGroupKey(const std::vector<int>& rows, const QString& idT) {
    Pass1Key whole;
    whole.id = idT;
    whole.kind = 1;
    for (int row : rows) {
        if (GetTrnCell(ColID, row).trimmed() != idT) return std::nullopt;
        const Pass1Key part = ReviewKey(idT, row);
        if (part.kind != 1) return std::nullopt;
        whole.cents += part.cents;
    }
    return whole;
}

int BestPass1RowOfKey(MatchIndex& ix, const QString& id, ReviewDate& date, int row, const Pass1Key& key,
                      bool anyRecord) {
    std::optional<QString> memoText;
    auto memoMatches = [&](int e) {
        if (!ix.rows[size_t(e)].memo) return false;
        if (!memoText) memoText = GetTrnCell(ColMemo, row);
        return MemoMatches(CellOf(E(), ColMemo, e), *memoText);
    };
    // The review row's security is read only when a candidate names one.
    std::optional<QStringList> securities;
    auto anotherSecurity = [&](int e) {
        if (!ix.rows[size_t(e)].symbol) return false;
        const QString held = CellOf(E(), ColSymbol, e);
        if (held.trimmed().isEmpty()) return false;
        if (!securities) securities = RowSecurityNames(row);
        return IsAnotherSecurity(held, *securities) && SecurityToldApart(held, *securities);
    };
    bool found = false;
    bool memoFlag = false;
    int best = 0;
    long bestDay = 0;
    const QString idT = id.trimmed();
    const long reviewDay = date.Day();
    const int window = ix.windows.For(id);
    // A statement transaction in the books by its record pairs only with its own bookings.
    const bool onlyOwn = !anyRecord && ix.HeldByRecord(row);
    const MatchIndex::Chain& chain = ChainSlot(ix, key, KeyHash(key));
    if (chain.first) {
        for (int e = chain.first; e; e = ix.nextSameKey[e]) {
            const ExistingRowInfo& info = ix.rows[e];
            if (ix.matched[e]) continue;
            if (!RowWithinDays(e, info.day, date, window)) continue;
            if (!anyRecord && (ix.RecordedForAnother(e, row) || ix.UserUnpaired(e, row))) continue;
            if (onlyOwn && !ix.record->Recorded(e)) continue;
            // A trade of one security is never taken for the booking of another's.
            if (anotherSecurity(e)) continue;
            if (!found) {
                best = e;
                bestDay = info.day;
                if (memoMatches(e)) memoFlag = true;
            } else if (DayDistance(info.day, reviewDay) < DayDistance(bestDay, reviewDay)) {
                best = e;
                bestDay = info.day;
            } else if (!memoFlag && memoMatches(e)) {
                memoFlag = true;
                best = e;
                bestDay = info.day;
            }
            found = true;
        }
    }
    return found ? best : 0;
}

bool MatchRowPass1(MatchIndex& ix, const QString& id, ReviewDate& date, int row, const Pass1Key& key) {
    const int best = BestPass1RowOfKey(ix, id, date, row, key);
    if (!best) {
        MarkNoMatch(row);
        return false;
    }
    PairWith(ix, row, best, true);
    for (int col : {ColPayee, ColPayNo, ColAccount, ColActNo})
        SetTrnCell(col, row, CellOf(E(), col, best));
    return true;
}

// A like transaction the grid no longer holds (posted, here or elsewhere, or dropped) takes the
// booking of its look that pass 1 would have given it, so that the like rows after it are not
// paired with that one booking. Nothing is shown for it.
bool TakeForMissingLike(MatchIndex& ix, const QString& id, ReviewDate& date, int row) {
    // (The like one missing may be the one a booking is recorded for.)
    const int best = BestPass1Row(ix, id, date, row, true);
    if (!best) return false;
    ix.matched[size_t(best)] = 1;
    if (const int group = ix.depositGroupOfRow[size_t(best)]; group >= 0)
        ix.depositGroups[size_t(group)].stale = true;
    return true;
}

// The review rows in the order pass 1 takes them: the grid's, but like transactions (alike in
// every text the books can tell) by their places, so the first of them takes the first booking of their look.
// `missingBefore[row]`: the like transactions of the row's statement that no row of the grid
// holds (a kept file's rows: the others were posted, here or elsewhere, or dropped); each takes
// a booking of their look before the like rows held, so that one booking is never shown as
// two transactions' (the second like one is matched only when the books hold two). Only rows
// loaded from a kept file carry places: without them, the grid's order is the places' and
// every like transaction is held.
void PassOneOrder(int n, const std::vector<StatementTrnKey>& keys, std::vector<int>& order,
                  std::vector<int>& missingBefore) {
    order.resize(size_t(n));
    for (int row = 1; row <= n; ++row)
        order[size_t(row - 1)] = row;
    missingBefore.assign(size_t(n) + 1, 0);
    bool placed = !TakenOutElsewhere().isEmpty();
    for (int row = 1; row <= n && !placed; ++row)
        placed = ReviewRowTrnPlace(row) > 0;
    if (!placed || int(keys.size()) < n) return;
    // A like transaction another window took out of the kept file (it posted it) comes first
    // among its like ones: the booking of their look is its.
    const bool anyTaken = !TakenOutElsewhere().isEmpty();
    const auto placeOf = [&](int row) {
        return anyTaken && TakenOutElsewhere().contains(keys[size_t(row - 1)].key)
                   ? 0
                   : keys[size_t(row - 1)].nth;
    };
    // Like rows share their look's number; each look's rows are kept in one flat list, in grid
    // order, then by place.
    std::vector<int> lookIds = StatementTrnLookIds(keys);
    lookIds.resize(size_t(n));
    const int looks = lookIds.empty() ? 0 : *std::max_element(lookIds.begin(), lookIds.end()) + 1;
    struct Like {
        size_t begin = 0, end = 0; // its (place, row) entries in `places`
        int statementHolds = 0;    // like transactions of the statement
        size_t next = 0;
    };
    std::vector<Like> likes(static_cast<size_t>(looks));
    for (int row = 1; row <= n; ++row)
        if (!IsSplitAddedRow(row)) ++likes[size_t(lookIds[size_t(row - 1)])].end;
    size_t filled = 0;
    for (Like& like : likes) {
        const size_t count = like.end;
        like.begin = like.end = like.next = filled;
        filled += count;
    }
    std::vector<std::pair<int, int>> places(filled); // (place, row)
    for (int row = 1; row <= n; ++row) {
        if (IsSplitAddedRow(row)) continue;
        Like& like = likes[size_t(lookIds[size_t(row - 1)])];
        places[like.end++] = {placeOf(row), row};
        like.statementHolds = std::max({like.statementHolds, int(like.end - like.begin),
                                        keys[size_t(row - 1)].nth, ReviewRowLikeCount(row)});
    }
    for (const Like& like : likes)
        if (like.end - like.begin > 1)
            std::stable_sort(places.begin() + std::ptrdiff_t(like.begin),
                             places.begin() + std::ptrdiff_t(like.end),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<char> taken(size_t(n) + 1, 0);
    order.clear();
    for (int row = 1; row <= n; ++row) {
        if (taken[size_t(row)]) continue;
        if (IsSplitAddedRow(row)) {
            taken[size_t(row)] = 1;
            order.push_back(row);
            continue;
        }
        Like& like = likes[size_t(lookIds[size_t(row - 1)])];
        if (like.next == like.begin && like.end > like.begin)
            missingBefore[size_t(places[like.begin].second)] =
                like.statementHolds - int(like.end - like.begin);
        const int place = placeOf(row);
        while (like.next < like.end && (places[like.next].first <= place || !taken[size_t(row)])) {
            const int r = places[like.next++].second;
            taken[size_t(r)] = 1;
            order.push_back(r);
        }
    }
}

// Whether the existing row books another security than the review row's (a sale of one is a
// deposit like any other to the passes).
bool OfAnotherSecurity(int existingRow, int row) {
    const QString held = CellOf(E(), ColSymbol, existingRow);
    if (held.trimmed().isEmpty()) return false;
    const QStringList names = RowSecurityNames(row);
    return IsAnotherSecurity(held, names) && SecurityToldApart(held, names);
}

// The deposits pass 2 pairs a deposit of `target` cents dated `date` with: every unmatched
// deposit of one date from one of them on adding up to it, the first such row nearest before
// the others' (empty: none).
std::vector<int> BestDepositGroup(MatchIndex& ix, const QString& date, qint64 target) {
    int bestStart = 0;
    std::vector<int> bestGroup;
    const QString idT = QStringLiteral("Dep");
    const long reviewDay = Days().Day(date);
    const int window = ix.windows.For(idT);
    // The group of a row is every unmatched deposit of its date from it onwards: the first
    // row whose tail adds up to the amount, taken when it comes before the best of the
    // other dates'.
    auto consider = [&](int group) {
        const MatchIndex::DepositGroup& g = OpenDeposits(ix, group);
        const int first = FirstDepositTailOf(g.tails, target);
        if (first < 0) return;
        const size_t i = size_t(first);
        if (bestStart && g.open[i] >= bestStart) return;
        bestStart = g.open[i];
        bestGroup.assign(g.open.begin() + qsizetype(i), g.open.end());
    };
    if (const auto own = ix.depositGroupOfDate.constFind(date); own != ix.depositGroupOfDate.constEnd())
        consider(*own);
    // Only the days of the window that hold deposits are looked at: a window of many
    // thousand days costs no more than the journal's deposit days.
    if (reviewDay != kNoDay && window >= 0)
        for (auto d = std::lower_bound(ix.depositDays.begin(), ix.depositDays.end(), reviewDay - window);
             d != ix.depositDays.end() && *d <= reviewDay + window; ++d)
            for (const int group : *ix.depositGroupsByDay.constFind(*d))
                if (ix.depositGroups[size_t(group)].date != date) consider(group);
    return bestGroup;
}

// Pairs each of the review rows with each of the existing rows (one match number).
void PairAll(MatchIndex& ix, const std::vector<int>& rows, const std::vector<int>& existing) {
    bool first = true;
    for (int row : rows)
        for (auto it = existing.rbegin(); it != existing.rend(); ++it) {
            PairWith(ix, row, *it, first);
            first = false;
        }
}

bool MatchRowPass2(MatchIndex& ix, const QString& id, const QString& date, const QString& amount, int row) {
    const std::vector<int> group = id.trimmed() == QStringLiteral("Dep")
                                       ? BestDepositGroup(ix, date, WholeCents(AmountNumber(amount)))
                                       : std::vector<int>();
    if (group.empty() || std::any_of(group.begin(), group.end(), [&](int e) {
            return ix.UserUnpaired(e, row) || OfAnotherSecurity(e, row);
        })) {
        MarkNoMatch(row);
        return false;
    }
    PairAll(ix, {row}, group);
    return true;
}

// `posted` tells the rows the posting run wrote into the books: they stay as it left them,
// hidden and out of matching.
void ResetGrid(vb::SpreadGrid& g, bool (*posted)(int)) {
    const int filled = g.DataRowCnt();
    g.SetReDraw(false);
    if (filled > 0) {
        // The styles are set on the whole column blocks at once (cell by cell costs more than
        // all the rest of matching on large journals); Col and Row end where the row-by-row
        // reset left them. The two columns are set a run of rows at a time, the second while the
        // rows' styles the first fetched are still in the cache.
        const int row2 = g.Row2(), col2 = g.Col2();
        constexpr int kRun = 2048;
        g.SetBlockMode(true);
        for (int first = 1; first <= filled; first += kRun) {
            g.SetRow(first);
            g.SetRow2(std::min(filled, first + kRun - 1));
            g.SetCol(ColMatch);
            g.SetCol2(ColMatch);
            g.SetCellTypeAndLock(vb::CellTypeStaticText, true);
            g.SetCol(ColStatus);
            g.SetCol2(ColStatus);
            g.SetForeColor(QColor());
        }
        At(g, ColStatus, filled);
        g.SetRow2(row2);
        g.SetCol2(col2);
    }
    // Most rows hold no match and are shown: only the rows that do are written (none of a grid
    // read afresh).
    const std::initializer_list<int> cols = {ColMatch, ColMatchNo};
    for (int row = 1, last = g.ClearSinceReset(cols) ? 0 : filled; row <= last; ++row) {
        g.PrefetchRow(row + 16, cols);
        const bool hidden = g.RowHiddenAt(row);
        const bool match = !g.CellEmpty(ColMatch, row), number = !g.CellEmpty(ColMatchNo, row);
        if (!(hidden || match || number) || posted(row)) continue;
        if (match) g.SetCellRaw(ColMatch, row, QString());
        if (number) g.SetCellRaw(ColMatchNo, row, QString());
        if (hidden) g.SetRowHiddenAt(row, false);
    }
    g.SetReDraw(true);
}

} // namespace

std::vector<std::pair<qint64, int>> DepositTails(const std::vector<qint64>& cents) {
    std::vector<std::pair<qint64, int>> tails;
    tails.reserve(cents.size());
    qint64 tail = 0;
    for (size_t i = cents.size(); i-- > 0;)
        tails.emplace_back(tail += cents[i], int(i));
    std::sort(tails.begin(), tails.end());
    return tails;
}

int FirstDepositTailOf(const std::vector<std::pair<qint64, int>>& tails, qint64 target) {
    const auto first = std::lower_bound(tails.begin(), tails.end(), std::pair<qint64, int>(target, INT_MIN));
    return first == tails.end() || first->first != target ? -1 : first->second;
}

QString MatchAmountText(const QString& text) {
    if (text.trimmed().isEmpty()) return QString();
    return vb::Format(double(WholeCents(AmountNumber(text))) / 100.0, QStringLiteral("#,##0.00"));
}

QString ReviewAmountText(int row) {
    const QString deposit = GetTrnCell(ColDeposit, row);
    return deposit.isEmpty() ? GetTrnCell(ColCharge, row) : deposit;
}

QString ExistingAmountText(int existingRow) {
    const QString deposit = CellOf(E(), ColDeposit, existingRow);
    if (deposit.trimmed().isEmpty()) return CellOf(E(), ColCharge, existingRow);
    if (WholeCents(AmountNumber(deposit)) == 0) {
        // A deposit of 0 is the amount of a row that holds no charge.
        const QString charge = CellOf(E(), ColCharge, existingRow);
        if (!charge.trimmed().isEmpty()) return charge;
    }
    return deposit;
}

bool IsWithinMatchDays(const QString& existingDate, const QString& reviewDate, const QString& id) {
    return WithinDays(existingDate, Days().Day(existingDate), reviewDate, Days().Day(reviewDate),
                      MatchWindow(id));
}

bool TakeExistingRowsOfCents(const std::unordered_set<qint64>& wanted, std::vector<int>& rows) {
    MatchIndex& ix = ReusedIndex();
    const bool fresh =
        ix.amountsFresh && ix.amountRows == E().DataRowCnt() && ix.rows.size() == size_t(ix.amountRows) + 1;
    ix.amountsFresh = false;
    if (!fresh) return false;
    rows.clear();
    // Most rows are of no amount wanted: a bit of each wanted amount's hash tells them without
    // a look into the set.
    constexpr int kBits = 20;
    const auto bit = [](qint64 cents) { return size_t((quint64(cents) * 0x9E3779B97F4A7C15ULL) >> (64 - kBits)); };
    // (Its storage kept from run to run: fresh pages cost more than the look.)
    static std::vector<quint64> filter;
    filter.assign(size_t(1) << (kBits - 6), 0);
    for (const qint64 c : wanted)
        filter[bit(c) >> 6] |= quint64(1) << (bit(c) & 63);
    for (int row = 1; row <= ix.amountRows; ++row) {
        const ExistingRowInfo& info = ix.rows[size_t(row)];
        // (An amount too large for cents is read again by the caller.)
        const qint64 cents = info.cents < 0 ? -info.cents : info.cents;
        if (info.keyKind == 2 ||
            ((filter[bit(cents) >> 6] >> (bit(cents) & 63) & 1) && wanted.count(cents)))
            rows.push_back(row);
    }
    return true;
}

int WidestMatchDays() {
    const MatchWindows w = MatchWindows::Read();
    return std::max(0, std::max(w.days, w.checkDays));
}

bool MemoMatches(const QString& existingMemo, const QString& reviewMemo) {
    const QString memo = existingMemo.trimmed();
    return !memo.isEmpty() && reviewMemo.startsWith(memo);
}

long GetLastMatchNo() {
    return g_lastMatchNo;
}

bool IsRowMatched(int row) {
    return IsCellChecked(R(), row);
}

bool IsExistingRowMatched(int row) {
    return IsCellChecked(E(), row);
}

void SetMatchPair(int row, int existingRow, bool newNumber) {
    SetPairCells(row, existingRow, newNumber, true);
}

void SetMatchedPostStatus(int row, int existingRow) {
    const QString review = GetTrnCell(ColStatus, row);
    const QString existing = CellOf(E(), ColStatus, existingRow);
    QString post = QStringLiteral(" ");
    if (review != existing) {
        SetStatusMark(R(), row, true);
        SetStatusMark(E(), existingRow, true);
        if (review == QStringLiteral("C"))
            post = QStringLiteral("Clr");
        else if (review == QStringLiteral("O"))
            post = QStringLiteral("Out");
    }
    MakeTextCell(R(), ColPost, row, post);
}

bool IsStatusChanged(int row) {
    return R().Info(ColStatus, row).foreColor == kStatusChanged;
}

bool IsExistingStatusChanged(int existingRow) {
    return E().Info(ColStatus, existingRow).foreColor == kStatusChanged;
}

int MatchedExistingRow(int row) {
    const long number = MatchNoOf(R(), row);
    if (number <= 0) return 0;
    const auto& e = E();
    for (int x = e.DataRowCnt(); x >= 1; --x)
        if (MatchNoOf(e, x) == number) return x;
    return 0;
}

int NextMatchedExistingRow(int row, int firstExistingRow) {
    const long number = MatchNoOf(R(), row);
    if (number <= 0) return 0;
    const auto& e = E();
    const int filled = e.DataRowCnt();
    for (int x = std::max(1, firstExistingRow); x <= filled; ++x)
        if (MatchNoOf(e, x) == number) return x;
    return 0;
}

int MatchedReviewRow(int existingRow) {
    const long number = MatchNoOf(E(), existingRow);
    if (number <= 0) return 0;
    const auto& r = R();
    for (int row = r.DataRowCnt(); row >= 1; --row)
        if (!r.CellRaw(ColMatchNo, row).isEmpty() && MatchNoOf(r, row) == number) return row;
    return 0;
}

void SetExistingStatus(int existingRow, const QString& status) {
    auto& e = E();
    SetStatusMark(e, existingRow, false);
    e.SetCellRaw(ColStatus, existingRow, status);
}

void HideReviewRow(int row) {
    R().SetRowHiddenAt(row, true);
}

void MarkPairMatched(int row, int existingRow, bool counted) {
    if (counted) ++g_matchedPairs;
    auto& g = R();
    // A row already marked "Posted" keeps that mark.
    if (CellOf(g, ColPost, row) != QLatin1String("Posted"))
        MakeTextCell(g, ColPost, row, QStringLiteral(" "));
    if (!ViewMatched()) {
        g.SetRowHiddenAt(row, true);
        E().SetRowHiddenAt(existingRow, true);
    }
}

void MatchRowsWithExisting(const std::vector<int>& rows, const std::vector<int>& existingRows,
                           bool asLoaded) {
    if (rows.empty() || existingRows.empty()) return;
    for (int row : rows)
        if (!IsRowMatched(row)) AddToMatchedTotal(GetRowSignedAmount(row));
    bool first = true;
    for (int row : rows)
        for (auto it = existingRows.rbegin(); it != existingRows.rend(); ++it) {
            SetPairCells(row, *it, first, !asLoaded);
            if (asLoaded) SetMatchedPostStatus(row, *it);
            first = false;
        }
    ++g_matchedPairs;
}

void NoteUserUnpaired(int row, bool unpaired) {
    const std::vector<StatementTrnKey> keys = ReviewRowTrnKeys();
    if (row < 1 || row > int(keys.size())) return;
    for (int e = NextMatchedExistingRow(row, 1); e > 0; e = NextMatchedExistingRow(row, e + 1)) {
        const QString pair = UnpairedPairOf(keys[size_t(row - 1)].key, GetExistingTransNo(e));
        if (unpaired)
            g_unpaired.insert(pair);
        else
            g_unpaired.remove(pair);
    }
}

void ForgetUserUnpaired() {
    g_unpaired.clear();
}

std::vector<int> UnpairMatch(const QString& matchNo) {
    std::vector<int> rows;
    if (matchNo.isEmpty()) return rows;
    auto& r = R();
    for (int row = 1; row <= r.DataRowCnt(); ++row) {
        if (IsRowPosted(row) || !IsRowMatched(row) || CellOf(r, ColMatchNo, row).trimmed() != matchNo) continue;
        AddToMatchedTotal(-GetRowSignedAmount(row));
        MakeTextCell(r, ColMatch, row, QString());
        r.SetCellRaw(ColMatchNo, row, QString());
        SetStatusMark(r, row, false);
        r.SetRowHiddenAt(row, false);
        rows.push_back(row);
    }
    if (rows.empty()) return rows;
    auto& e = E();
    for (int row = 1; row <= e.DataRowCnt(); ++row) {
        if (IsExistingRowPosted(row) || CellOf(e, ColMatchNo, row).trimmed() != matchNo) continue;
        MakeTextCell(e, ColMatch, row, QString());
        e.SetCellRaw(ColMatchNo, row, QString());
        SetStatusMark(e, row, false);
        e.SetRowHiddenAt(row, false);
    }
    if (g_matchedPairs > 0) --g_matchedPairs;
    return rows;
}

long MatchedPairCount() {
    return g_matchedPairs;
}

void ResetMatchedPairCount() {
    g_matchedPairs = 0;
}

void MarkNoMatch(int row) {
    MakeTextCell(R(), ColMatch, row, QString());
}

void ResetMatches() {
    g_lastMatchNo = 0;
    ResetGrid(R(), IsRowPosted);
    ResetGrid(E(), IsExistingRowPosted);
}

void MatchTransactions(short showProgress) {
    // What other users posted since the grid was read is matched too.
    RefreshExistingTrn();
    ResetMatches();
    if (E().DataRowCnt() == 0) {
        // Another year's books may hold statement transactions though this year's hold none.
        MatchRecordedStatementTrns();
        OfferCorrectedDifferences(false);
        return;
    }
    SetMatchedTotal(0);
    const auto& hooks = TrnEngineHooks();
    const int n = R().DataRowCnt();
    const bool progress = showProgress != 0;
    if (n > 0) {
        if (progress && hooks.showProgress)
            hooks.showProgress(QStringLiteral("Matching transactions"),
                               QStringLiteral("Matching transactions"), QString());
        R().SetReDraw(false);
        // A statement transaction whose recorded bookings the books hold whole takes them first:
        // the record says whose they are, so no like one takes them by its place.
        const MatchRecord record = MatchRecordedStatementTrns();
        MatchIndex& ix = ReusedIndex();
        BuildIndex(ix);
        ix.amountsFresh = true;
        ix.amountRows = E().DataRowCnt();
        ix.record = &record;
        bool cancelled = false;
        auto report = [&](const char* pass, int row) {
            if (!progress || !hooks.updateProgress) return;
            const int percent = vb::CInt(double(row) * 100.0 / n);
            if (hooks.updateProgress(QString::fromLatin1(pass), percent)) cancelled = true;
        };
        // Pass 2 takes the unmatched deposits; a row's match changes only when its own turn
        // comes, so pass 1 tells them.
        std::vector<char> pass2Rows(size_t(n) + 1, 0);
        std::vector<int> order, missingBefore;
        // The rows' statement transactions, read once for the order and the split groups.
        const auto keysHeld = SharedReviewRowTrnKeys();
        const std::vector<StatementTrnKey>& keys = *keysHeld;
        ix.keys = &keys;
        PassOneOrder(n, keys, order, missingBefore);
        // The rows of each statement transaction a split shared out: booked whole (by another
        // copy, or by hand), its parts are matched with that one transaction, as the posting's
        // check finds it.
        const std::vector<int> heads = StatementTrnHeads(keys);
        std::unordered_map<int, std::vector<int>> groups;
        for (int row = 1; row <= n; ++row)
            if (heads[size_t(row)] != row || IsSplitAddedRow(row)) groups[heads[size_t(row)]].push_back(row);
        std::vector<char> groupMatched(size_t(n) + 1, 0);
        struct DepositSplit {
            int head;
            Pass1Key whole;
            std::vector<int> rows;
        };
        std::vector<DepositSplit> depositGroups;
        for (auto& [head, rows] : groups) {
            if (std::find(rows.begin(), rows.end(), head) == rows.end()) rows.push_back(head);
            if (rows.size() < 2) rows.clear();
        }
        // Each row's key is looked up in tables far larger than the cache: the keys of the rows
        // some turns ahead are made first and their places fetched (a row's ID and amount cells
        // stay as they are while the passes run).
        struct Ahead {
            QString id;
            Pass1Key key;
            size_t hash = 0;
        };
        constexpr int kKeysAhead = 8, kRowsAhead = 4, kCellsAhead = 2, kRing = 16;
        std::array<Ahead, kRing> ahead;
        const int ordered = std::min(n, int(order.size()));
        const auto makeAhead = [&](int i) {
            Ahead& a = ahead[size_t(i % kRing)];
            const int row = order[size_t(i)];
            a.id = GetTrnCell(ColID, row);
            a.key = ReviewKey(a.id.trimmed(), row);
            a.hash = KeyHash(a.key);
            PrefetchChainSlot(ix, a.hash);
        };
        for (int i = 0; i < std::min(ordered, kKeysAhead); ++i)
            makeAhead(i);
        for (int i = 1; i <= n; ++i) {
            if (i - 1 + kKeysAhead < ordered) makeAhead(i - 1 + kKeysAhead);
            if (i - 1 + kRowsAhead < ordered) PrefetchChainRow(ix, ahead[size_t((i - 1 + kRowsAhead) % kRing)].hash);
            if (i - 1 + kCellsAhead < ordered)
                PrefetchChainRowCells(ix, ahead[size_t((i - 1 + kCellsAhead) % kRing)].hash);
            const int row = order[size_t(i - 1)];
            const Ahead& mine = ahead[size_t((i - 1) % kRing)];
            const QString& id = mine.id;
            // Each missing like one takes a booking while the books hold one more: never more
            // turns than bookings, whatever count a kept line claimed.
            for (int k = 0; k < missingBefore[size_t(row)]; ++k)
                if (ReviewDate date(row); !TakeForMissingLike(ix, id, date, row)) break;
            if (groupMatched[size_t(row)] || IsRowMatched(row)) {
                report("Pass 1 of 2", i);
                continue;
            }
            if (const auto group = groups.find(heads[size_t(row)]);
                group != groups.end() && !group->second.empty()) {
                std::vector<int> rows;
                rows.swap(group->second); // tried once, at its first row
                const int head = group->first;
                const bool anyPosted = std::any_of(rows.begin(), rows.end(), IsRowPosted);
                const auto key =
                    anyPosted ? std::nullopt : SplitGroupKey(rows, GetTrnCell(ColID, head).trimmed());
                ReviewDate headDate(head);
                if (const int best =
                        key ? BestPass1RowOfKey(ix, GetTrnCell(ColID, head), headDate, head, *key) : 0) {
                    PairAll(ix, rows, {best});
                    for (int r : rows) {
                        AddToMatchedTotal(GetRowSignedAmount(r));
                        groupMatched[size_t(r)] = 1;
                    }
                    report("Pass 1 of 2", i);
                    continue;
                }
                // A deposit booked whole in other parts: pass 2, when none of its rows is matched.
                if (key && key->id == QStringLiteral("Dep")) depositGroups.push_back({head, *key, rows});
            }
            // A posted row is in the books already: it keeps its "Posted" mark and stays hidden.
            if (!IsRowPosted(row)) {
                if (ReviewDate date(row); MatchRowPass1(ix, id, date, row, mine.key))
                    AddToMatchedTotal(GetRowSignedAmount(row));
                else if (id == QStringLiteral("Dep") && !ix.HeldByRecord(row))
                    pass2Rows[size_t(row)] = 1;
            }
            report("Pass 1 of 2", i);
            if (cancelled) break;
        }
        for (const DepositSplit& split : depositGroups) {
            if (std::any_of(split.rows.begin(), split.rows.end(), IsRowMatched)) continue;
            const std::vector<int> group =
                BestDepositGroup(ix, GetTrnCell(ColDate, split.head), split.whole.cents);
            if (group.empty() ||
                std::any_of(group.begin(), group.end(), [&](int e) { return OfAnotherSecurity(e, split.head); }))
                continue;
            PairAll(ix, split.rows, group);
            for (int r : split.rows) {
                AddToMatchedTotal(GetRowSignedAmount(r));
                pass2Rows[size_t(r)] = 0;
            }
        }
        for (int row = 1; row <= n; ++row) {
            if (pass2Rows[size_t(row)]) {
                if (MatchRowPass2(ix, GetTrnCell(ColID, row), GetTrnCell(ColDate, row), ReviewAmountText(row),
                                  row))
                    AddToMatchedTotal(GetRowSignedAmount(row));
            }
            report("Pass 2 of 2", row);
            if (cancelled) break;
        }
        ix.record = nullptr;
        ix.keys = nullptr;
        // The line of what is held of a corrected statement transaction is paired with what is held.
        OfferCorrectedDifferences(false);
        R().SetReDraw(true);
        if (progress && hooks.closeProgress) hooks.closeProgress();
    }
    ClearStatusText();
}

} // namespace mv
