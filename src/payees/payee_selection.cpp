/*
 * Finds payees by number, by the start of a name or by exact name, steps through them and offers
 * them in a Select list. The name look-ups walk the shared payee index, whose positions run from
 * 1, and take the texts from a table of payees keyed by number, so that a probe seldom reads the
 * database. One State holds that table, the rows of the list and the key of the search.
 * SysSettings[68] tells how current the table is: 0 current, 1 to be read again, 3 payees added
 * only. The look-ups write into CurPay while they run, so its former contents do not survive them.
 */
#include "payees/payee_selection.h"

#include "data/transactions/payee_table.h"
#include "payees/frmPayList.h"
#include "payees/pay_set_range.h"
#include "payees/payee_record.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/strings.h"

#include <array>
#include <utility>
#include <cstdlib>

namespace mv {

namespace {
const QString kFive = QStringLiteral("     ");

// The in-memory table of all payees, keyed by payee number n at row n + 1.
struct ListTable {
    // Columns of a row: display name, number, type label, set number, and the for text alone. The
    // number and the set number carry a leading blank.
    std::vector<std::array<QString, 5>> text;
    // 0 also stands for a row not filled yet: the incremental update in RebuildListRows reads such
    // a payee from the database.
    std::vector<qint32> setNo;
    std::vector<qint16> kind;
    // The exact look-up's key of each row: name and for text trimmed and capitalised.
    std::vector<std::pair<QString, QString>> key;
    bool loaded = false;
    qint32 capacity = 0;
    qint32 HighestRow() const { return qint32(text.size()) - 1; }
    // The vectors must stay equally long, because bounds are checked on text alone. The argument
    // is the highest row and not a count: payee 7 stands in row 8, which takes 9 elements.
    void Size(qint32 highest, bool keep) {
        if (!keep) {
            text.clear();
            setNo.clear();
            kind.clear();
            key.clear();
        }
        text.resize(size_t(highest) + 1);
        setNo.resize(size_t(highest) + 1, 0);
        kind.resize(size_t(highest) + 1, 0);
        key.resize(size_t(highest) + 1);
    }
};

// The rows of the Select list after filtering. They run from 1 to rowCount; the vector is longer,
// so its size must not be taken for the number of rows.
struct ListView {
    std::vector<qint32> rows; // element r: n + 1 of the payee in row r
    qint32 rowCount = 0;
    // The filter the rows were chosen under. SelectPayeeList compares it with SysSettings[47],
    // SysSettings[48] and the wanted kind to decide whether to choose them again.
    qint32 firstSet = 0, lastSet = 0, kind = 0;
    qint32 startRow = 0;
};

struct SearchState {
    // Lets a name search that hit at once look on for further matches. Once set it stays set until
    // ResetPayeeSelection.
    bool interactive = false;
    // Outcome of the last name search: 0 when a probe hit, -1 when more than one payee fits,
    // -32767 when neither was settled.
    int ambiguity = -32767;
    // The one-entry cache of the last payee the search loaded.
    qint32 cacheNo = 0;
    QString cacheName, cacheFor;
    qint32 cacheKind = 0;
    bool cacheValid = false;
    // The probe's key.
    QString key;
    // Lengths of the name part and the for part within the key. "Bob/Rent" gives the key "BOBRENT"
    // with l1 = 3 and l2 = 4; the slash is not in the key.
    int l1 = 0, l2 = 0;
    QString namePart, forPart;
};

struct State {
    ListTable table;
    ListView view;
    SearchState search;
    qint32 rereadPayNo = -1; // re-read at the next incremental update
    // Each mark of the list as stale is a new generation; the table read since the last mark
    // (with the state already 1) is current and is not read again for every look-up.
    qint64 staleGeneration = 0;
    qint64 loadedGeneration = -1;
    // SysSettings[68] as it was when the table was read. A table read under a state other than 1
    // is read again once the state becomes 1, even if the generations agree.
    short slot68AtLoad = 0;
    QString listTitle;
    PayListRunner runner;
};

State& S() {
    static State s;
    return s;
}

qint32 OppositeKind(qint32 kind) {
    if (kind == 1) return 2;
    if (kind == 2) return 1;
    return 0;
}

// A wanted kind of 0 takes every payee, and a payee of kind 3 (both) fits every wish.
bool KindAccepts(qint32 wanted, qint32 kind) {
    return wanted == 0 || kind == wanted || kind == 3;
}

QString LTrimProper(const QString& text) {
    return ProperByOption(LTrim(text));
}

// What the exact look-up compares: the text trimmed and capitalised (any case is the same
// payee; a capital form may be longer, "ß" becoming "SS").
QString ExactKeyText(const QString& text) {
    return text.trimmed().toUpper();
}

// The entry loaded by the search: its number, name, for text and kind (mirrored in CurPay).
struct Probe {
    qint32 no = 0;
    QString name, forText;
    qint32 kind = 0;
};

// Takes the entry from the one-entry cache, else from the table, else from the database. CurPay
// gets only number, name, for text and kind here, so after a probe its other fields may still
// belong to another payee.
Probe LoadSearchPayee(qint32 n) {
    SearchState& ss = S().search;
    // Must come before the cache is looked at, since reading the table again makes the cache
    // invalid.
    EnsurePayeeList();
    Probe p;
    p.no = std::abs(n);
    CurPay.Pay_No = p.no;
    if (ss.cacheValid && ss.cacheNo == p.no) {
        p.name = ss.cacheName;
        p.forText = ss.cacheFor;
        p.kind = ss.cacheKind;
    } else {
        qint32 setNo = 0;
        PayeeListRow(p.no, p.name, p.forText, p.kind, setNo);
        // An empty name means the table has no row for this payee, for instance one added since it
        // was read. The read goes by CurPay.Pay_No, set above.
        if (p.name.isEmpty()) {
            PAYFileReadWithoutLines(CurPay);
            p.name = RTrim(CurPay.Pay_Name);
            p.forText = RTrim(CurPay.Pay_For);
            p.kind = CurPay.PayeePayor;
        }
        ss.cacheValid = true;
        ss.cacheNo = p.no;
        ss.cacheName = p.name;
        ss.cacheFor = p.forText;
        ss.cacheKind = p.kind;
    }
    CurPay.Pay_Name = p.name;
    CurPay.Pay_For = p.forText;
    CurPay.PayeePayor = qint16(p.kind);
    return p;
}

QString PadTo(const QString& text, int n) {
    return text.left(n).leftJustified(n, QLatin1Char(' '));
}

// Pads a short name with blanks before comparing, so the key "ANN " (typed with a trailing blank)
// matches the name "Ann".
bool NameMatches(const Probe& p) {
    const SearchState& ss = S().search;
    return PadTo(p.name.toUpper(), ss.l1) == ss.key.left(ss.l1);
}

// With no for part l2 is 0 and both sides are empty, so a search for a name alone accepts whatever
// for text the entry has.
bool ForMatches(const Probe& p) {
    const SearchState& ss = S().search;
    return PadTo(p.forText.toUpper(), ss.l2) == ss.key.mid(ss.l1, ss.l2);
}

// The scan's stricter form: cut, not padded, so a shorter text never matches.
bool ScanNameMatches(const Probe& p) {
    // For the key "ANN " the name "Ann" has 3 characters against l1 = 4 and fails here, although
    // NameMatches accepts it.
    const SearchState& ss = S().search;
    const QString n = p.name.toUpper();
    return n.size() >= ss.l1 && n.left(ss.l1) == ss.key.left(ss.l1);
}

bool ScanForMatches(const Probe& p) {
    const SearchState& ss = S().search;
    const QString f = p.forText.toUpper();
    return f.size() >= ss.l2 && f.left(ss.l2) == ss.key.mid(ss.l1, ss.l2);
}

// +1 when the key lies after the entry, -1 before.
int OrderOf(const Probe& p, bool namePartMatched) {
    const SearchState& ss = S().search;
    // The entry is cut but not padded, so a shorter entry sorts before a longer key: "BOB" > "BO"
    // gives 1. If the names matched, the for texts decide.
    if (!namePartMatched) return ss.key.left(ss.l1) > p.name.toUpper().left(ss.l1) ? 1 : -1;
    return ss.key.mid(ss.l1, ss.l2) > p.forText.toUpper().left(ss.l2) ? 1 : -1;
}

// Walks from position m upwards, then downwards, and leaves a direction at the first entry with
// another name; entries with another for text are only passed over. It relies on equal names
// standing together in the index. The entry at m is not looked at: the caller says through
// duplicate whether it already counts as a match. w = 0 lets each match move the result; another w
// lets only matches of a kind other than w do so.
void ScanSameNamePayees(qint32 m, qint32 w, qint32 wantedKind, qint32& result, bool& duplicate) {
    SearchState& ss = S().search;
    const qint32 count = PayIdxCount();
    const qint32 opposite = OppositeKind(wantedKind);
    for (int pass = 0; pass < 2; ++pass) {
        const qint32 step = pass == 0 ? 1 : -1;
        for (qint32 k = m + step; k >= 1 && k <= count; k += step) {
            const Probe p = LoadSearchPayee(PayIdx()[size_t(k)]);
            if (!ScanNameMatches(p)) break;
            if (!ScanForMatches(p)) continue;
            // The ambiguity check (w = -1) only looks; it never moves the result.
            if (w != -1 && (w == 0 || p.kind != w)) result = k;
            // An entry of the opposite kind does not make the search ambiguous: when payees are
            // wanted, a payor of the same name is no rival.
            if (opposite != 0 && p.kind == opposite) continue;
            if (duplicate) {
                ss.ambiguity = -1;
                return;
            }
            duplicate = true;
        }
    }
}

// CurPay becomes the payee at an index position, read without its lines (its lines flag kept).
void LoadCurPayeeAt(qint32 position) {
    CurPay.Pay_No = PayIdxEntry(position);
    PAYFileReadWithoutLines(CurPay);
}

} // namespace

QString PayeeTypeName(qint32 kind) {
    if (kind == 1) return QStringLiteral("Payee");
    if (kind == 2) return QStringLiteral("Payor");
    return QStringLiteral("Payee/Payor");
}

QString PayeeTypeLabel(qint32 kind) {
    if (kind == 0) return QStringLiteral("Memo:");
    return PayeeTypeName(kind);
}

QString ForFromLabel(qint32 kind) {
    return kind == 2 ? QStringLiteral("From") : QStringLiteral("For");
}

int PaySearchAmbiguity() {
    return S().search.ambiguity;
}

void SetPaySearchInteractive() {
    S().search.interactive = true;
}

// This drops the list runner too, so a caller that set one must set it again afterwards.
void ResetPayeeSelection() {
    S() = State();
    ForgetPayIdxDigest();
}

// ---- the list table ----

void MarkPayeeListStale() {
    SysSettings[68] = 1;
    ++S().staleGeneration;
}

bool PayeeListLoaded() {
    return S().table.loaded;
}

// Additions alone keep the table, and the next rebuild only fills in the missing rows. If a full
// read is already pending, it must stay pending, so the state is not lowered from 1 to 3.
void MarkPayeeListAdded() {
    if (SysSettings[68] == 0 || SysSettings[68] == 3)
        SysSettings[68] = 3;
    else
        MarkPayeeListStale();
}

void RefreshPayIdxAndList() {
    LoadPayIdx();
    MarkPayeeListStale();
}

void EnsurePayeeList() {
    State& s = S();
    // A pending rebuild reads the table again once; it stays current until the list is
    // marked stale again (reading all payees at every probe would make typing crawl).
    if (SysSettings[68] == 1 &&
        !(s.table.loaded && s.slot68AtLoad == 1 && s.loadedGeneration == s.staleGeneration))
        s.table.loaded = false;
    if (s.table.loaded) return;
    const qint32 m = MAXPAYNo();
    // Row m + 1 holds the highest payee number. With the highest row at m + 2, payee m lies within
    // the bound that PayeeListRow checks.
    s.table.Size(std::max<qint32>(m, 0) + 2, false);
    LoadPayeeListRows();
    s.table.loaded = true;
    s.table.capacity = s.table.HighestRow();
    s.loadedGeneration = s.staleGeneration;
    s.slot68AtLoad = SysSettings[68];
    s.search.cacheValid = false;
}

void LoadPayeeListRows() {
    RecordsetVar rs;
    qint16 found = 0;
    PAYSQLRangeOpen(rs, found);
    while (found) {
        qint32 payNo = 0;
        QString name, forText;
        qint16 kind = 0, md = 0, howOften = 0, howOftenNo = 0, due = 0, setNo = 0;
        PAYSQLRangeRead(rs, payNo, name, forText, kind, md, howOften, howOftenNo, due, setNo, found);
        // The read clears found at the end of the rows, and its output is then no payee, so it
        // must not be stored.
        if (!found) break;
        StorePayeeListRow(payNo, name, forText, kind, setNo);
    }
    PAYSQLRangeClose(rs);
}

// Fills the row of one payee and grows the table when the number lies beyond it, keeping the rows
// already there. A negative number is ignored.
void StorePayeeListRow(qint32 payNo, const QString& name, const QString& forText, qint32 kind, qint32 setNo) {
    if (payNo < 0) return;
    State& s = S();
    if (s.table.HighestRow() < payNo + 1) {
        s.table.Size(payNo + 1, true);
        if (qint64(s.view.rows.size()) < qint64(payNo) + 2) s.view.rows.resize(size_t(payNo) + 2, 0);
    }
    auto& row = s.table.text[size_t(payNo) + 1];
    row[0] = PayeeDisplayName(name, forText);
    row[1] = QLatin1Char(' ') + QString::number(payNo);
    row[2] = PayeeTypeLabel(kind);
    row[3] = QLatin1Char(' ') + QString::number(setNo);
    row[4] = forText.trimmed();
    s.table.setNo[size_t(payNo) + 1] = setNo;
    s.table.kind[size_t(payNo) + 1] = qint16(kind);
    s.table.key[size_t(payNo) + 1] = {ExactKeyText(name), ExactKeyText(forText)};
}

// Gives empty texts and zeros for a payee the table does not hold, which LoadSearchPayee takes as
// the sign to read the database.
void PayeeListRow(qint32 payNo, QString& name, QString& forText, qint32& kind, qint32& setNo) {
    const State& s = S();
    name.clear();
    forText.clear();
    kind = 0;
    setNo = 0;
    if (!s.table.loaded || payNo < 0 || payNo >= s.table.HighestRow()) return;
    const auto& row = s.table.text[size_t(payNo) + 1];
    forText = row[4];
    name = row[0];
    // The table keeps the name only within the display text, so the name is won back by cutting
    // off the slash and the for text: "Bank/Fees" with the for text "Fees" gives "Bank".
    const QString tail = QLatin1Char('/') + forText;
    if (!forText.isEmpty() && name.endsWith(tail)) name.chop(tail.size());
    kind = s.table.kind[size_t(payNo) + 1];
    setNo = s.table.setNo[size_t(payNo) + 1];
}

// ---- the search ----

qint32 FindPayeebyName(const QString& text, qint32& position, qint32 kind) {
    // Returns the position of a payee whose name begins with the text, or minus the position where
    // it would be inserted; 0 means the search was refused. The position argument is only read. A
    // hit is loaded into CurPay, while a miss leaves there the last entry probed.
    State& s = S();
    SearchState& ss = s.search;
    const QString upper = text.toUpper();
    const int slash = int(upper.indexOf(QLatin1Char('/')));
    if (slash >= 0) {
        ss.namePart = upper.left(slash);
        ss.forPart = upper.mid(slash + 1);
        ss.key = ss.namePart + ss.forPart;
        // With nothing before the slash the rest is searched as a name: "/RENT" gives l1 = 4 and
        // l2 = 0.
        ss.l1 = ss.namePart.isEmpty() ? int(ss.key.size()) : int(ss.namePart.size());
        ss.l2 = int(ss.key.size()) - ss.l1;
    } else {
        ss.namePart = upper;
        ss.forPart.clear();
        ss.key = upper;
        ss.l1 = int(ss.key.size());
        ss.l2 = 0;
    }
    if (kind < 0 || kind > 2) {
        AlertExclaim(QStringLiteral("Error 255 in FindPayeebyName: invalid kind") + QString::number(kind));
        return 0;
    }
    ss.ambiguity = -32767;
    const qint32 count = PayIdxCount();
    // In an empty index the place for a new payee is position 1, hence -1.
    if (count == 0) return -1;
    if (count > 4194303) return 0;

    // g becomes the smallest power of two above count, and the search starts at half of it. For 10
    // entries g is 16, the first probe is at 8, and the steps after it are 4, 2 and 1, so p cannot
    // fall below 1.
    qint32 g = 2;
    while (g <= count)
        g *= 2;
    qint32 p = g / 2, step = g / 2, m = 0;
    int d = 1;
    bool first = true;
    qint32 result = 0;
    bool found = false;
    bool duplicate = false;
    Probe probe;
    for (;;) {
        d = 1;
        if (first) {
            first = false;
            // Shortcut when CurPay already holds the payee asked for. The texts are compared again
            // after loading, because CurPay may differ from what is stored under its number. This
            // way out leaves the ambiguity at -32767.
            const QString curName = RTrim(CurPay.Pay_Name).toUpper();
            const QString curFor = RTrim(CurPay.Pay_For).toUpper();
            if (CurPay.Pay_No >= 0 && curName == ss.namePart && curFor == ss.forPart.trimmed()) {
                const Probe cur = LoadSearchPayee(CurPay.Pay_No);
                const qint32 at = PayeePosinIdx();
                if (cur.name.toUpper() == ss.namePart && cur.forText.toUpper() == ss.forPart.trimmed() &&
                    at > 0) {
                    result = position != 0 ? position : at;
                    return result;
                }
            }
        }
        probe = LoadSearchPayee(PayIdx()[size_t(p)]);
        const bool nameMatch = NameMatches(probe);
        if (nameMatch) {
            // Remembers an entry with the right name but another for text, so that its neighbours
            // can be scanned if the halving misses the payee.
            m = p;
            if (ForMatches(probe)) {
                found = true;
                break;
            }
        }
        d = OrderOf(probe, nameMatch);
        bool ended = false;
        for (;;) {
            step /= 2;
            if (step < 1) {
                ended = true;
                break;
            }
            p += d * step;
            // Beyond the end the search turns back with the next smaller step and without a probe.
            // With 10 entries and a key after entry 8, p goes to 12, then with step 2 back to 10.
            if (p > count) {
                d = -1;
                continue;
            }
            break;
        }
        if (ended) break;
    }
    if (found) {
        result = p;
        ss.ambiguity = 0;
        const qint32 opposite = OppositeKind(kind);
        const bool isOpposite = opposite != 0 && probe.kind == opposite;
        // The hit counts as the first match unless it is of the opposite kind. In that case the
        // scan looks for a better one, and the hit remains the result if there is none.
        duplicate = !isOpposite;
        if (isOpposite)
            ScanSameNamePayees(p, opposite, kind, result, duplicate);
        else if (ss.interactive)
            ScanSameNamePayees(p, -1, kind, result, duplicate);
    } else {
        // d tells on which side of p the key lies. A key before entry 9 gives -9, and a key after
        // it gives -10.
        result = d == -1 ? -p : -(p + 1);
        if (m != 0 && ss.l1 != 255) ScanSameNamePayees(m, 0, kind, result, duplicate);
    }
    // The scan may have left another payee in CurPay, so the chosen one is read again.
    if (result > 0) LoadCurPayeeAt(result);
    return result;
}

namespace {

// The exact look-up's key of the index entry at a position: from the list table, or from the
// payee's row when the table does not hold it yet (a payee added since the table was read),
// which the table then keeps.
std::pair<QString, QString> EntryKey(qint32 position) {
    const State& s = S();
    const qint32 n = PayIdxEntry(position);
    if (s.table.loaded && n >= 0 && n < s.table.HighestRow()) {
        const auto& key = s.table.key[size_t(n) + 1];
        if (!key.first.isEmpty()) return key;
    }
    PAYRec rec;
    rec.Pay_No = n;
    rec.LinesFlag = 0;
    PAYFileRead(rec);
    // The row is kept only when a name was read, so a number without a stored name does not get an
    // empty row that looks filled.
    if (s.table.loaded && !RTrim(rec.Pay_Name).isEmpty())
        StorePayeeListRow(n, RTrim(rec.Pay_Name), RTrim(rec.Pay_For), rec.PayeePayor, rec.Set_No);
    return {ExactKeyText(rec.Pay_Name), ExactKeyText(rec.Pay_For)};
}

} // namespace

// Any case and any outer blanks match, but both name and for text must agree in full. A hit is
// loaded into CurPay; a miss returns minus the place where the payee sorts, which is -1 for an
// empty index.
qint32 FindPayeeExact(const QString& name, const QString& forText) {
    EnsurePayeeList();
    const std::pair<QString, QString> wanted{ExactKeyText(name), ExactKeyText(forText)};
    const qint32 count = PayIdxCount();
    // A new payee goes where its name and for text sort. A stored index is not always in that
    // order (the prefix search that built older indexes puts "Bank/Fees" after "Bank
    // Charges"), so the place is only where the look-up starts.
    qint32 lo = 1, hi = count + 1;
    // Ends with lo at the first entry not below the wanted key, or at count + 1 when all are
    // below. The pair compares the names first and the for texts only between equal names.
    while (lo < hi) {
        const qint32 mid = lo + (hi - lo) / 2;
        if (EntryKey(mid) < wanted)
            lo = mid + 1;
        else
            hi = mid;
    }
    auto foundAt = [](qint32 position) {
        LoadCurPayeeAt(position);
        return position;
    };
    // The entries of the same name around that place, then (an index in another order) every
    // entry: a payee is found wherever it stands.
    for (qint32 p = lo; p <= count && EntryKey(p).first == wanted.first; ++p)
        if (EntryKey(p) == wanted) return foundAt(p);
    for (qint32 p = lo - 1; p >= 1 && EntryKey(p).first == wanted.first; --p)
        if (EntryKey(p) == wanted) return foundAt(p);
    for (qint32 p = 1; p <= count; ++p)
        if (EntryKey(p) == wanted) return foundAt(p);
    return -lo;
}

// Tries the text as a payee number, then opens the list if the name is empty, then searches by
// name. The name and for text of the payee found are handed back when it came by number or from
// the list. mode matters only when the name search finds nothing.
qint32 FindPayee(QString& name, QString& forText, qint32 kind, qint32& mode) {
    name = LTrimProper(name);
    forText = LTrimProper(forText);
    S().search.interactive = true;
    // One to five digits are tried as a number first. If no payee in the index has it, the same
    // digits are searched as a name.
    bool digits = name.size() >= 1 && name.size() <= 5;
    for (QChar c : name)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) digits = false;
    if (digits) {
        CurPay.Pay_No = name.toInt();
        const qint32 at = PayeePosinIdx();
        if (at > 0) {
            PAYFileRead(CurPay);
            name = RTrim(CurPay.Pay_Name);
            forText = RTrim(CurPay.Pay_For);
            return at;
        }
    }
    if (name.isEmpty()) {
        qint32 position = 1;
        SelectPayeeList(position, kind, name, forText);
        if (position > 0) {
            name = RTrim(CurPay.Pay_Name);
            forText = RTrim(CurPay.Pay_For);
        }
        return position;
    }
    const QString search = forText.isEmpty() ? name : name + QLatin1Char('/') + forText;
    qint32 position = 0;
    position = FindPayeebyName(search, position, kind);
    if (position >= 0) {
        if (S().search.ambiguity == -1) {
            SelectPayeeList(position, kind, name, forText);
            if (position == 0) {
                name.clear();
                forText.clear();
            } else if (position > 0) {
                name = RTrim(CurPay.Pay_Name);
                forText = RTrim(CurPay.Pay_For);
            }
        } else {
            CurPay.Pay_No = PayIdxEntry(position);
        }
        // The search read the payee without its lines; this read brings them when the lines flag
        // of CurPay asks for them.
        PAYFileRead(CurPay);
        return position;
    }
    // Mode -1 returns the negative place silently. Mode 1 prepares CurPay for a new payee, and any
    // other mode tells the user and blanks the texts in CurPay.
    if (mode == -1) return position;
    if (mode == 1) {
        CurPay.Pay_Name = Pad255(name);
        CurPay.Pay_For = Pad255(forText);
        // The negative place stands in for the number the new payee does not have yet: -7 means it
        // belongs at position 7 of the index.
        CurPay.Pay_No = position;
        mode = position;
        return position;
    }
    AlertInfo(PayeeTypeName(kind) + QStringLiteral(":") + kCrLf + kFive + search + kCrLf +
              QStringLiteral(" not found."));
    MarkPayeeListStale();
    CurPay.Pay_Name = kBlank255;
    CurPay.Pay_For = kBlank255;
    return position;
}

// Moves on from position, round the ends of the index, to the next payee that fits the kind and
// the set range, and reads it into CurPay. A step of 0 tries the present position first and then
// goes on by defaultStep, which must not be 0 or the loop could stay on an entry that does not
// fit. step and position are changed for the caller as well.
void StepPayee(qint32& step, qint32 defaultStep, qint32& position, qint32 kind) {
    const qint32 count = PayIdxCount();
    if (count < 1) {
        NoPayeesFoundMsg(kind);
        return;
    }
    HourglassOn();
    if (position <= 0) position = PayeePosinIdx();
    int wraps = 0;
    for (;;) {
        position += step;
        if (position < 1) {
            position = count;
            if (step != 0) ++wraps;
        } else if (position > count) {
            position = 1;
            if (step != 0) ++wraps;
        }
        CurPay.Pay_No = PayIdxEntry(position);
        PAYFileRead(CurPay);
        if (step == 0) step = defaultStep;
        if (KindAccepts(kind, CurPay.PayeePayor) && SetNoInRange(CurPay.Set_No)) break;
        // After the second passing of an end every entry has been tried. From position 2 of 3 with
        // step 1 the order is 3, 1, 2, 3, 1, and there it stops. CurPay and position are then left
        // at the last payee tried.
        if (wraps >= 2) {
            HourglassOff();
            NoPayeesFoundMsg(kind);
            return;
        }
    }
    HourglassOff();
}

int NoPayeesFoundMsg(qint32 kind) {
    QString text = QStringLiteral("No ") + PayeeTypeName(kind) + QStringLiteral(" found");
    if (SysSettings[47] > 0) text += QStringLiteral(" in ") + SetRangeCaption();
    return AlertInfo(text);
}

// ---- the Select list ----

namespace {

// Brings the table up to date and lists every index entry without a filter. In state 3 only rows
// that look unfilled are read; otherwise the whole table is read anew.
void RebuildListRows() {
    State& s = S();
    const qint32 count = PayIdxCount();
    const qint32 m = MaxPayeeNoinIdx();
    s.view.rows.assign(size_t(count) + 3, 0);
    HourglassOn();
    if (SysSettings[68] == 3 && s.table.loaded) {
        if (s.table.HighestRow() < m + 1) s.table.Size(m + 2, true);
        for (qint32 i = 1; i <= count; ++i) {
            const qint32 n = PayIdxEntry(i);
            if (n + 1 > s.table.HighestRow()) s.table.Size(n + 2, true);
            // A payee stored with set number 0 looks unfilled too, so it is read again at each
            // incremental update.
            if (s.table.setNo[size_t(n) + 1] == 0 || n == s.rereadPayNo) {
                // Read into a record of its own so the current payee stays whole.
                PAYRec rec;
                rec.Pay_No = n;
                rec.LinesFlag = 0;
                PAYFileRead(rec);
                StorePayeeListRow(n, rec.Pay_Name, rec.Pay_For, rec.PayeePayor, rec.Set_No);
            }
        }
    } else {
        s.table.Size(m + 2, false);
        s.table.loaded = false;
        LoadPayeeListRows();
    }
    // StorePayeeListRow may have lengthened the rows while the table grew, so they are set to
    // their proper size again.
    s.view.rows.assign(size_t(count) + 3, 0);
    for (qint32 r = 1; r <= count; ++r)
        s.view.rows[size_t(r)] = PayIdxEntry(r) + 1;
    s.view.rowCount = count;
    s.table.capacity = s.table.HighestRow();
    s.table.loaded = true;
    SysSettings[68] = 0;
    s.rereadPayNo = -1;
    // Zeros describe the unfiltered rows. Any set range or kind then differs from them and makes
    // SelectPayeeList filter.
    s.view.firstSet = 0;
    s.view.lastSet = 0;
    s.view.kind = 0;
    s.search.cacheValid = false;
    HourglassOff();
}

void FilterListRows(qint32 kind) {
    State& s = S();
    HourglassOn();
    const qint32 count = PayIdxCount();
    s.view.rows.assign(size_t(count) + 3, 0);
    qint32 r = 0;
    for (qint32 i = 1; i <= count; ++i) {
        const qint32 n = PayIdxEntry(i);
        // A payee beyond the table counts as kind 0 and set 0, so it can appear only when no kind
        // is asked for and the set range admits 0.
        const bool known = n + 1 <= s.table.HighestRow();
        const qint32 k = known ? s.table.kind[size_t(n) + 1] : 0;
        const qint32 setNo = known ? s.table.setNo[size_t(n) + 1] : 0;
        if ((kind == 0 || k == kind || k == 3) && SetNoInRange(setNo)) s.view.rows[size_t(++r)] = n + 1;
    }
    s.view.rowCount = r;
    s.view.firstSet = SysSettings[47];
    s.view.lastSet = SysSettings[48];
    s.view.kind = kind;
    HourglassOff();
}

// Picks the row to open the list at: the payee sought if the filter left it in, else the first row
// whose display text sorts after the name, else row 1. A negative position stands for the payee in
// CurPay, which after a failed search is the last entry probed.
qint32 StartRowFor(qint32 position, const QString& name) {
    const State& s = S();
    qint32 sought = -1;
    if (position < 0)
        sought = CurPay.Pay_No;
    else if (position > 0)
        sought = PayIdxEntry(position);
    if (sought >= 0)
        for (qint32 r = 1; r <= s.view.rowCount; ++r)
            if (s.view.rows[size_t(r)] == sought + 1) return r;
    const QString after = ProperByOption(name);
    for (qint32 r = 1; r <= s.view.rowCount; ++r)
        if (s.table.text[size_t(s.view.rows[size_t(r)])][0] > after) return r;
    return 1;
}

PayListRequest BuildRequest(const QString& title) {
    const State& s = S();
    PayListRequest request;
    request.title = title;
    request.startRow = s.view.startRow;
    request.rows.reserve(size_t(s.view.rowCount));
    for (qint32 r = 1; r <= s.view.rowCount; ++r) {
        const qint32 row = s.view.rows[size_t(r)];
        const auto& t = s.table.text[size_t(row)];
        // The view stores payee number + 1, so 1 is taken off again. View row r becomes element r
        // - 1 of the request.
        request.rows.push_back({t[0], QString::number(row - 1), t[2], t[3]});
    }
    return request;
}

} // namespace

void SetPayListRunner(PayListRunner runner) {
    S().runner = std::move(runner);
}

qint32 RunPayList(const PayListRequest& request) {
    if (S().runner) return S().runner(request);
    return RunPayListWindow(request);
}

// Shows the list until a payee is chosen or the list is left. The outer loop brings the table up
// to date, and the inner one chooses rows, shows them and asks for another set range. A position
// of 0 asks for a start by name and for text.
qint32 SelectPayeeList(qint32& position, qint32 kind, const QString& name, const QString& forText) {
    State& s = S();
    for (;;) { // step 1: the table and the rows
        // A view without rows is rebuilt as well, so a filter that let nothing through last time
        // costs a new look at the table here.
        if (!(s.view.rowCount != 0 && SysSettings[68] == 0 && s.table.loaded)) {
            const qint16 lines = CurPay.LinesFlag;
            const qint32 number = CurPay.Pay_No;
            CurPay.LinesFlag = 0;
            RebuildListRows();
            CurPay.LinesFlag = lines;
            CurPay.Pay_No = number;
        }
        bool restart = false;
        bool positionRows = true; // steps 2 to 6 before the list is shown
        while (!restart) {
            QString title;
            if (positionRows) {
                title = QStringLiteral("Select ") + PayeeTypeName(kind);
                if (SysSettings[47] > 0) title += QStringLiteral(" - ") + SetRangeCaption();
                if (position == 0) {
                    QString text = LTrimProper(name);
                    QString forPart;
                    const int slash = int(text.indexOf(QLatin1Char('/')));
                    if (slash == 0) {
                        AlertExclaim(text + kCrLf + QStringLiteral("Name cannot start with a slash(/)!"));
                    } else if (slash > 0) {
                        forPart = text.mid(slash + 1);
                        text = text.left(slash);
                    } else {
                        forPart = LTrimProper(forText);
                    }
                    if (!forPart.isEmpty()) text += QLatin1Char('/') + forPart;
                    if (text.isEmpty()) {
                        position = PayeePosinIdx();
                    } else {
                        // With 0 passed in, the search answers with the true index position even
                        // when its shortcut for the current payee applies.
                        qint32 in = 0;
                        position = FindPayeebyName(text, in, kind);
                    }
                }
                if (SysSettings[47] != s.view.firstSet || SysSettings[48] != s.view.lastSet ||
                    kind != s.view.kind)
                    FilterListRows(kind);
                s.view.startRow = s.view.rowCount > 0 ? StartRowFor(position, name) : 0;
                s.listTitle = title;
            }
            qint32 r = 0;
            bool askRange = false;
            if (positionRows && s.view.rowCount == 0) {
                NoPayeesFoundMsg(kind);
                position = 0;
                askRange = true;
            } else {
                r = RunPayList(BuildRequest(s.listTitle));
                // -3 asks for the index and table to be read again and -1 for another set range.
                // Both leave position negative, so the list opens next at the payee in CurPay.
                position = r;
                if (r == -3) {
                    RefreshPayIdxAndList();
                    restart = true;
                    continue;
                }
                if (r == -1) {
                    askRange = true;
                } else if (r > 0) {
                    // A positive answer is a payee number and not an index position, so it goes
                    // straight into Pay_No.
                    CurPay.Pay_No = r;
                    PAYFileRead(CurPay);
                    return r;
                } else {
                    position = 0;
                    return 0;
                }
            }
            if (askRange) {
                short first = SysSettings[47], last = SysSettings[48];
                AskSetNumberRange(first, last);
                SysSettings[47] = first;
                SysSettings[48] = last;
                // With the range unchanged the same rows, title and start row are shown again. If
                // there were no rows, the next turn shows the empty list instead of repeating the
                // message.
                positionRows = SysSettings[47] != s.view.firstSet || SysSettings[48] != s.view.lastSet ||
                               kind != s.view.kind;
            }
        }
    }
}

} // namespace mv
