#include "engine/booked_rows.h"

#include "data/transactions/transactions_table.h"
#include "engine/existing_grid.h"
#include "engine/post_checks.h"
#include "engine/statement_trn.h"
#include "engine/statement_trn_key.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "engine/trn_matching.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/numbers.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mv {

namespace {

// What matters of a transaction for telling whether it is a statement row's: live or not, its
// ID class (deposit -1, charge 0, else the check number), its amount in whole cents, its date.
struct Seen {
    bool live = false;
    qint32 idClass = 0;
    qint64 cents = 0;
    QDate date;
    bool operator==(const Seen& o) const {
        return live == o.live && idClass == o.idClass && cents == o.cents && date == o.date;
    }
};

struct Candidate {
    qint32 transNo = 0;
    qint32 checkNo = 0;
    qint64 cents = 0;
    QString date; // mm/dd/yyyy
};

struct InBooks {
    qint32 transNo = 0;
    qint32 checkNo = 0;
    qint32 payNo = 0;
    qint64 cents = 0;
    QDate date;
};

struct BookedState {
    bool active = false;
    QDate from, to; // the days a row to post may be booked on
    std::unordered_map<qint32, Seen> seen;               // the grid's picture and the run's committed posts
    std::vector<std::pair<qint32, Seen>> pending;        // posted in the open database transaction
    std::unordered_set<qint32> taken;                    // found for a row of the run
    std::map<int, qint32> found;                         // review row -> the transaction found
    std::vector<Candidate> candidates;
    std::vector<int> heads;                              // review row -> its statement transaction's row
    std::unordered_map<int, std::vector<int>> members;   // the rows of each one a split shared out
    std::map<int, std::vector<qint32>> booked;           // statement transaction -> the transactions found
    // Statement transactions the books cannot tell from this one (alike in every text but the
    // FITID, in amount and in date), each before it in the order the load-time matching takes
    // them: they are each one transaction of their own and take what the books hold first.
    std::unordered_map<int, std::vector<int>> alikeBefore;
    std::unordered_map<int, std::vector<int>> alikeOf; // every one of each such look
    // Like ones another window or user took out of the kept file (TakenOutElsewhere).
    std::unordered_set<int> takenOut;
    // Every live transaction of those days booked since the statement was loaded here, as read in
    // the posting unit (whatever the grid shows of it), and the review rows' identities.
    std::map<QDate, std::vector<InBooks>> inBooks; // by day
    std::unordered_set<qint32> inBooksNos;
    std::vector<TrnTradeShares> trades;              // the security trades among them
    std::unordered_map<qint32, InBooks> inBooksOf;    // each of them by its number
    std::unordered_map<qint32, double> pendingShares; // the shares of what the open unit posted
    std::vector<StatementTrnKey> keys;
    std::unordered_map<qint32, QString> matchedKeyOf;   // a matched row's transaction -> its key
    std::map<QDate, std::vector<int>> headsOfDay;        // statement transactions by their date
};

// What this window posted since the statement was loaded, by statement transaction (its key),
// and the highest transaction number the books held then: what came after may be part of one
// of its statement transactions, whoever booked it.
struct PostedSinceLoad {
    long since = -1;
    std::unordered_map<qint32, QString> keyOf;
};

PostedSinceLoad& Loaded() {
    static PostedSinceLoad state;
    return state;
}

BookedState& B() {
    static BookedState state;
    return state;
}

qint32 IdClassOfText(const QString& id, bool deposit) {
    if (deposit || id == QLatin1String("Dep")) return -1;
    if (id == QLatin1String("Chg")) return 0;
    const double n = vb::Val(id);
    return n >= 1 ? qint32(std::fmod(std::floor(n), 1000000000.0)) : 0;
}

qint64 WholeCentsOf(double amount) {
    return qint64(std::llround(std::abs(vb::RoundHalfEven(amount * 100))));
}

QDate CellDateOf(const QString& raw) {
    const QString t = raw.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("MM/dd/yyyy"));
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    return d;
}

double CellNumberOf(const QString& raw) {
    QString t = raw.trimmed();
    t.remove(QLatin1Char(','));
    return t.isEmpty() ? 0 : CellLeadingNumber(t);
}

// What the existing grid's row shows of its transaction.
Seen SeenOfExistingRow(int row) {
    const auto& e = ExistingGrid();
    Seen s;
    const QString status = e.CellRaw(ColStatus, row).trimmed();
    s.live = !status.isEmpty() && status != QLatin1String("X");
    const QString deposit = e.CellRaw(ColDeposit, row).trimmed();
    const bool isDeposit = !deposit.isEmpty() && std::abs(CellNumberOf(deposit)) >= 0.005;
    s.idClass = IdClassOfText(e.CellRaw(ColID, row).trimmed(), isDeposit);
    s.cents = WholeCentsOf(isDeposit ? CellNumberOf(deposit) : CellNumberOf(e.CellRaw(ColCharge, row)));
    s.date = CellDateOf(e.CellRaw(ColDate, row));
    return s;
}

// The review row as the posting writes it.
Seen SeenOfReviewRow(int row) {
    double a = TrnCellNumber(ColCharge, row);
    if (std::abs(a * 100) < 0.5) a = -TrnCellNumber(ColDeposit, row);
    const double c = vb::RoundHalfEven(a * 100);
    Seen s;
    s.live = true;
    s.cents = qint64(std::llround(std::abs(c)));
    s.idClass = c < 0 ? -1 : IdClassOfText(GetTrnCell(ColID, row).trimmed(), false);
    s.date = TrnCellDate(ColDate, row);
    return s;
}

Seen SeenOfBooks(qint16 status, qint32 checkNo, double cents, qint16 packedDate) {
    Seen s;
    s.live = status >= 1;
    s.idClass = checkNo < 0 ? -1 : checkNo;
    s.cents = qint64(std::llround(std::abs(cents)));
    s.date = QDate::fromString(PackedDateTextSafe(packedDate, QStringLiteral("mm/dd/yyyy")).trimmed(),
                               QStringLiteral("MM/dd/yyyy"));
    return s;
}

// The net of the rows in cents: deposits up, charges down.
qint64 NetCentsOf(const std::vector<int>& rows) {
    qint64 net = 0;
    for (int row : rows) {
        const Seen part = SeenOfReviewRow(row);
        net += part.idClass < 0 ? part.cents : -part.cents;
    }
    return net;
}

// The ID class of a statement transaction of that net as posting writes it whole.
qint32 WholeIdClassOf(qint64 net, int head) {
    return net > 0 ? -1 : IdClassOfText(GetTrnCell(ColID, head).trimmed(), false);
}

} // namespace

namespace {

// What the books can tell of a statement transaction: its texts but the FITID (the books do
// not keep it), and the whole transaction's ID class, amount and date as posting writes it.
QString BooksLookOf(const std::vector<int>& rows, int head) {
    QStringList cols;
    cols << QString();
    for (int col = 1; col <= ColRawCheckNo; ++col)
        cols << (col == ColRawMarker ? QString() : GetTrnCell(col, head));
    const qint64 net = NetCentsOf(rows);
    const Seen s = SeenOfReviewRow(head);
    return StatementTrnTexts(cols) + QChar(0x1E) + QString::number(net) + QChar(0x1E) +
           QString::number(net > 0 ? -1 : s.idClass) + QChar(0x1E) + s.date.toString(Qt::ISODate);
}

// Look-alike statement transactions in the matching's order: their places among their like
// ones (the kept file's), then the grid's order.
void NoteAlikeStatementTrns(BookedState& b) {
    const std::vector<StatementTrnKey> keys = ReviewRowTrnKeys();
    std::vector<int> heads;
    for (int row = 1; row < int(b.heads.size()); ++row)
        if (b.heads[size_t(row)] == row) heads.push_back(row);
    QHash<QString, std::vector<int>> byLook;
    for (int head : heads) {
        std::vector<int> rows{head};
        if (const auto it = b.members.find(head); it != b.members.end()) rows = it->second;
        byLook[BooksLookOf(rows, head)].push_back(head);
    }
    for (auto it = byLook.begin(); it != byLook.end(); ++it) {
        std::vector<int>& alike = *it;
        if (alike.size() < 2) continue;
        std::stable_sort(alike.begin(), alike.end(), [&](int x, int y) {
            return keys[size_t(x - 1)].nth < keys[size_t(y - 1)].nth;
        });
        for (size_t i = 1; i < alike.size(); ++i)
            b.alikeBefore[alike[i]].assign(alike.begin(), alike.begin() + qsizetype(i));
        for (int head : alike) {
            b.alikeOf[head] = alike;
            if (TakenOutElsewhere().contains(keys[size_t(head - 1)].key)) b.takenOut.insert(head);
        }
    }
}

// The check made ready for the rows `look` picks: the days they cover, widened by the matching's
// window (no other transaction can be one of their statement transactions), the review rows'
// statement transactions, and the existing grid's picture of the books.
void BeginCheckOf(const std::function<bool(int)>& look) {
    BookedState& b = B();
    b = BookedState{};
    if (ExistingTrnReadUpTo() < 0) return;
    if (Loaded().since < 0) Loaded().since = ExistingTrnReadUpTo();
    b.active = true;
    const auto& g = ReviewGrid();
    for (int row = 1; row <= g.DataRowCnt(); ++row) {
        if (!look(row)) continue;
        const QDate d = TrnCellDate(ColDate, row);
        if (!d.isValid()) continue;
        if (!b.from.isValid() || d < b.from) b.from = d;
        if (!b.to.isValid() || d > b.to) b.to = d;
    }
    if (!b.from.isValid()) return;
    b.heads = StatementTrnHeads();
    for (int row = 1; row < int(b.heads.size()); ++row)
        if (b.heads[size_t(row)] != row) b.members[b.heads[size_t(row)]].push_back(row);
    for (auto& [head, rows] : b.members) {
        rows.push_back(head);
        std::sort(rows.begin(), rows.end());
    }
    NoteAlikeStatementTrns(b);
    b.keys = ReviewRowTrnKeys();
    for (int row = 1; row < int(b.heads.size()) && row <= int(b.keys.size()); ++row) {
        if (b.heads[size_t(row)] == row) b.headsOfDay[TrnCellDate(ColDate, row)].push_back(row);
        if (!IsRowMatched(row)) continue;
        if (const long n = GetExistingTransNo(MatchedExistingRow(row)); n > 0)
            b.matchedKeyOf[qint32(n)] = b.keys[size_t(row - 1)].key;
    }
    const int days = WidestMatchDays() + 1;
    b.from = b.from.addDays(-days);
    b.to = b.to.addDays(days);
    // What the existing grid shows of each transaction: every one it shows may have been
    // changed since, so each is kept (its date is what it showed, not what the books hold).
    const auto& e = ExistingGrid();
    for (int row = 1; row <= e.DataRowCnt(); ++row)
        if (const long n = GetExistingTransNo(row); n > 0) b.seen[qint32(n)] = SeenOfExistingRow(row);
}

} // namespace

void ForgetBookedCheck() {
    B() = BookedState{};
    Loaded() = PostedSinceLoad{};
}

void NoteBooksReadForLoad() {
    if (Loaded().since < 0) Loaded().since = ExistingTrnReadUpTo();
}

void BeginBookedCheck() {
    BeginCheckOf(IsRowToPost);
}

void ReadBookedSinceGridRead() {
    BookedState& b = B();
    b.candidates.clear();
    b.inBooks.clear();
    b.inBooksNos.clear();
    b.trades.clear();
    b.inBooksOf.clear();
    if (!b.active || !b.from.isValid()) return;
    std::unordered_set<qint32> own;
    for (const auto& p : b.pending)
        own.insert(p.first);
    RecordsetVar rs;
    bool found = false;
    TRNSQLJournalDatedOpen(qint32(GetJournalNo()), b.from, b.to, rs, found);
    while (found) {
        qint32 transNo = 0, journalNo = 0, checkNo = 0, payNo = 0, disNo = 0, accountNo = 0, invMemoNo = 0;
        qint16 transDate = 0, mth = 0, status = 0;
        QString letter;
        double cents = 0;
        TRNSQLRangeNext(rs, transNo, journalNo, transDate, checkNo, payNo, mth, status, letter, disNo, accountNo,
                        cents, invMemoNo, found);
        if (!found) break;
        if (status >= 1 && transNo > Loaded().since) {
            const QDate day = QDate::fromString(
                PackedDateTextSafe(transDate, QStringLiteral("mm/dd/yyyy")).trimmed(), QStringLiteral("MM/dd/yyyy"));
            b.inBooks[day].push_back({transNo, checkNo, payNo, qint64(std::llround(std::abs(cents))), day});
            b.inBooksNos.insert(transNo);
            b.inBooksOf[transNo] = b.inBooks[day].back();
        }
        if (status < 1 || b.taken.count(transNo) || own.count(transNo)) continue;
        const auto shown = b.seen.find(transNo);
        if (shown != b.seen.end() && shown->second == SeenOfBooks(status, checkNo, cents, transDate)) continue;
        b.candidates.push_back({transNo, checkNo, qint64(std::llround(std::abs(cents))),
                                PackedDateTextSafe(transDate, QStringLiteral("mm/dd/yyyy")).trimmed()});
    }
    TRNSQLRangeClose(rs);
    b.trades = TRNSQLJournalTradesSince(qint32(GetJournalNo()), b.from, b.to, qint32(Loaded().since));
}

namespace {

// The index among the candidates of the one transaction that books what `r` says (the
// load-time matching's first pass: same ID class and amount within the window, nearest date),
// -1 when none.
int BestCandidate(const Seen& r, const QString& id, const QString& date) {
    BookedState& b = B();
    int best = -1;
    qint64 bestDistance = 0;
    for (int i = 0; i < int(b.candidates.size()); ++i) {
        const Candidate& k = b.candidates[size_t(i)];
        if (k.cents != r.cents) continue;
        if (r.idClass < 0 ? k.checkNo >= 0 : k.checkNo != r.idClass) continue;
        if (!IsWithinMatchDays(k.date, date, id)) continue;
        const QDate kDay = QDate::fromString(k.date, QStringLiteral("MM/dd/yyyy"));
        const qint64 distance = r.date.isValid() && kDay.isValid() ? std::llabs(kDay.daysTo(r.date)) : 0;
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int BestCandidateOfRow(int row) {
    return BestCandidate(SeenOfReviewRow(row), GetTrnCell(ColID, row).trimmed(), GetTrnCell(ColDate, row).trimmed());
}

// The review rows of the row's statement transaction.
std::vector<int> StatementTrnRowsOf(int head) {
    const BookedState& b = B();
    if (const auto it = b.members.find(head); it != b.members.end()) return it->second;
    return {head};
}

int HeadOf(int row) {
    const BookedState& b = B();
    return row > 0 && row < int(b.heads.size()) ? b.heads[size_t(row)] : row;
}

// The candidates that book the statement transaction of these review rows, as the load-time
// matching finds them: one transaction of its amount (the rows' sum), or a deposit booked in
// parts, every new deposit of one day from one of them on adding up to it. Empty when none.
std::vector<int> CandidatesBookingRows(const std::vector<int>& rows, int head) {
    BookedState& b = B();
    const qint64 net = NetCentsOf(rows);
    const QString id = GetTrnCell(ColID, head).trimmed();
    const QString date = GetTrnCell(ColDate, head).trimmed();
    Seen whole = SeenOfReviewRow(head);
    whole.cents = net < 0 ? -net : net;
    whole.idClass = WholeIdClassOf(net, head);
    if (const int one = BestCandidate(whole, id, date); one >= 0) return {one};
    if (id != QLatin1String("Dep") || net <= 0) return {};
    // The deposits of each day within the window, in the order they were booked.
    std::map<QString, std::vector<int>> byDay;
    for (int i = 0; i < int(b.candidates.size()); ++i) {
        const Candidate& k = b.candidates[size_t(i)];
        if (k.checkNo < 0 && IsWithinMatchDays(k.date, date, id)) byDay[k.date].push_back(i);
    }
    const QDate day = whole.date;
    std::vector<int> best;
    qint64 bestDistance = 0;
    for (const auto& [kDate, indexes] : byDay) {
        std::vector<qint64> cents;
        for (int i : indexes)
            cents.push_back(b.candidates[size_t(i)].cents);
        const int first = FirstDepositTailOf(DepositTails(cents), net);
        if (first < 0) continue;
        const QDate kDay = QDate::fromString(kDate, QStringLiteral("MM/dd/yyyy"));
        const qint64 distance = day.isValid() && kDay.isValid() ? std::llabs(kDay.daysTo(day)) : 0;
        if (best.empty() || distance < bestDistance) {
            best.assign(indexes.begin() + first, indexes.end());
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

namespace {

// The transactions that book the statement transaction, taken from the candidates so that no
// other takes them (once found, it stays found).
void ClaimBooked(int head) {
    BookedState& b = B();
    if (b.booked.count(head) || b.candidates.empty()) return;
    std::vector<int> picked = CandidatesBookingRows(StatementTrnRowsOf(head), head);
    if (picked.empty()) return;
    std::vector<qint32> transNos;
    for (int i : picked)
        transNos.push_back(b.candidates[size_t(i)].transNo);
    std::sort(picked.rbegin(), picked.rend());
    for (int i : picked)
        b.candidates.erase(b.candidates.begin() + i);
    for (qint32 n : transNos)
        b.taken.insert(n);
    b.booked[head] = transNos;
}

} // namespace

qint32 TakeBookedTrnOfRow(int row) {
    BookedState& b = B();
    if (const auto was = b.found.find(row); was != b.found.end()) return was->second;
    if (!b.active) return 0;
    const int head = HeadOf(row);
    // A look-alike transaction another window took out of the kept file is the one it posted.
    if (const auto alike = b.alikeOf.find(head); alike != b.alikeOf.end() && !b.takenOut.empty())
        for (int other : alike->second)
            if (b.takenOut.count(other) && !IsRowPosted(other) && !IsRowMatched(other)) ClaimBooked(other);
    // A look-alike transaction before this one that is neither matched nor posted here takes
    // a booking of their look first, as the load-time matching gives it: one booking is one
    // statement transaction's, and the second like one is booked only when the books hold two.
    if (const auto before = b.alikeBefore.find(head); before != b.alikeBefore.end())
        for (int other : before->second)
            if (!IsRowPosted(other) && !IsRowMatched(other)) ClaimBooked(other);
    ClaimBooked(head);
    // Every row of a statement transaction found booked stays out with it.
    if (const auto whole = b.booked.find(head); whole != b.booked.end()) {
        b.found[row] = whole->second.front();
        return whole->second.front();
    }
    return 0;
}

void MatchBookedStatementTrns() {
    BookedState& b = B();
    if (b.booked.empty()) return;
    std::unordered_map<qint32, int> existingRowOf;
    const auto& e = ExistingGrid();
    for (int row = 1; row <= e.DataRowCnt(); ++row)
        if (const long n = GetExistingTransNo(row); n > 0) existingRowOf[qint32(n)] = row;
    for (const auto& [head, transNos] : b.booked) {
        std::vector<int> rows;
        bool allMatched = true;
        for (int row : StatementTrnRowsOf(head))
            if (!IsRowPosted(row)) {
                rows.push_back(row);
                allMatched = allMatched && IsRowMatched(row);
            }
        if (allMatched) continue;
        std::vector<int> existing;
        for (qint32 n : transNos)
            if (const auto it = existingRowOf.find(n); it != existingRowOf.end()) existing.push_back(it->second);
        // A transaction the matching gave to another statement transaction is that one's alone.
        const bool free = std::none_of(existing.begin(), existing.end(), IsExistingRowMatched);
        if (free && existing.size() == transNos.size()) MatchRowsWithExisting(rows, existing);
    }
}

namespace {

QString CentsText(qint64 cents) {
    return QLocale(QLocale::English).toString(double(cents) / 100.0, 'f', 2);
}

// The statement transactions dated within the matching's days of `day`, other than `head`, that
// are neither posted nor matched here, as whole amounts of the ID class: a booking of one of them
// is theirs, not a part.
std::vector<qint64> OtherWholesNear(const QDate& day, int head, qint32 idClass) {
    const BookedState& b = B();
    std::vector<qint64> wholes;
    const int days = WidestMatchDays();
    for (auto it = b.headsOfDay.lower_bound(day.addDays(-days));
         it != b.headsOfDay.end() && it->first <= day.addDays(days); ++it) {
        for (int other : it->second) {
            if (other == head) continue;
            const std::vector<int> rows = StatementTrnRowsOf(other);
            if (std::any_of(rows.begin(), rows.end(), [](int r) { return IsRowPosted(r) || IsRowMatched(r); }))
                continue;
            const qint64 net = NetCentsOf(rows);
            const qint32 cls = WholeIdClassOf(net, other);
            if (cls == idClass) wholes.push_back(std::llabs(net));
        }
    }
    return wholes;
}

// How many statement transactions of the day the grid holds that are like the one of the key.
int LikeHeadsOfDay(const QDate& day, const QString& key) {
    const BookedState& b = B();
    const auto it = b.headsOfDay.find(day);
    if (it == b.headsOfDay.end()) return 0;
    const QString look = StatementTrnLookOfKey(key);
    return int(std::count_if(it->second.begin(), it->second.end(), [&](int head) {
        return head <= int(b.keys.size()) && StatementTrnLookOfKey(b.keys[size_t(head - 1)].key) == look;
    }));
}

} // namespace

namespace {

// What the books hold of a statement transaction, as the checks of posting count it: its whole
// amount or shares, and what is booked of it by this window's rows and by others.
struct HeldOfTrn {
    bool known = false;
    qint64 whole = 0, byOwn = 0, byOthers = 0;
};
struct HeldSharesOfTrn {
    bool known = false;
    double whole = 0, byOwn = 0, byOthers = 0;
};

HeldOfTrn AmountHeldOfRow(int row, qint32 payNo) {
    BookedState& b = B();
    if (!b.active || !b.from.isValid() || row < 1 || row > int(b.keys.size())) return {};
    const int head = HeadOf(row);
    const QString& key = b.keys[size_t(row - 1)].key;
    const qint64 net = NetCentsOf(StatementTrnRowsOf(head));
    const qint64 whole = std::llabs(net);
    const qint32 idClass = WholeIdClassOf(net, head);
    const Seen mine = SeenOfReviewRow(row);
    const auto& ownKeys = Loaded().keyOf;
    const auto keyOfTrn = [&](qint32 n) -> const QString* {
        if (const auto it = ownKeys.find(n); it != ownKeys.end()) return &it->second;
        if (const auto it = b.matchedKeyOf.find(n); it != b.matchedKeyOf.end()) return &it->second;
        return nullptr;
    };
    std::vector<qint64> others;
    bool othersRead = false;
    std::vector<qint64> parts; // booked by others: parts of it, or like transactions of its look
    qint64 byOwn = 0;
    // Its parts are its day's bookings, and those of other days within the matching's days that
    // carry its payee (a part booked by hand on another day); an unrelated booking of another
    // day is not taken for one.
    const QString id = GetTrnCell(ColID, head).trimmed();
    const QString date = GetTrnCell(ColDate, head).trimmed();
    std::vector<InBooks> near;
    for (const auto& [day, ofDay] : b.inBooks) {
        if (day == mine.date) {
            near.insert(near.end(), ofDay.begin(), ofDay.end());
        } else if (payNo > 0 && IsWithinMatchDays(day.toString(QStringLiteral("MM/dd/yyyy")), date, id)) {
            for (const InBooks& k : ofDay)
                if (k.payNo == payNo) near.push_back(k);
        }
    }
    for (const InBooks& k : near) {
        if (k.cents > whole) continue;
        if (idClass < 0 ? k.checkNo >= 0 : k.checkNo != idClass) continue;
        if (const QString* of = keyOfTrn(k.transNo)) {
            if (*of == key) byOwn += k.cents;
            continue;
        }
        if (payNo > 0 && k.payNo > 0 && k.payNo != payNo) continue;
        // A booking of its whole amount is no part: the check of bookings whole took it for this
        // transaction or left it to a like one. A booking the whole of another like statement
        // transaction of the grid is that one's.
        if (k.cents == whole) continue;
        if (!othersRead) {
            others = OtherWholesNear(mine.date, head, idClass);
            othersRead = true;
        }
        if (const auto it = std::find(others.begin(), others.end(), k.cents); it != others.end()) {
            others.erase(it);
            continue;
        }
        parts.push_back(k.cents);
    }
    // Like transactions of the statement that the grid does not hold (posted or dropped from a kept
    // file) may be what the books hold of its look: the largest bookings are left to them.
    std::sort(parts.rbegin(), parts.rend());
    const size_t missing = size_t(std::max(0, ReviewRowLikeCount(head) - LikeHeadsOfDay(mine.date, key)));
    const qint64 byOthers =
        std::accumulate(parts.begin() + qsizetype(std::min(missing, parts.size())), parts.end(), qint64(0));
    // What this run wrote in the open unit, after the books were read.
    for (const auto& [transNo, seen] : b.pending)
        if (!b.inBooksNos.count(transNo))
            if (const auto it = ownKeys.find(transNo); it != ownKeys.end() && it->second == key) byOwn += seen.cents;
    return {true, whole, byOwn, byOthers};
}

} // namespace

QString BookedBeyondItsAmount(int row, qint32 payNo) {
    const HeldOfTrn held = AmountHeldOfRow(row, payNo);
    if (!held.known) return QString();
    const qint64 whole = held.whole, byOwn = held.byOwn, byOthers = held.byOthers;
    if (byOwn + byOthers + SeenOfReviewRow(row).cents <= whole) return QString();
    const QString by = byOthers == 0 ? QStringLiteral("by another row of this window")
                       : byOwn == 0  ? QStringLiteral("by another user or program")
                                     : QStringLiteral("by another row of this window and by another user or program");
    return QStringLiteral("its statement transaction of ") + CentsText(whole) + QStringLiteral(" is in the books for ") +
           CentsText(byOwn + byOthers) + QStringLiteral(" already (booked ") + by +
           QStringLiteral("); the rest needs a new split");
}

namespace {

QString SharesText(double shares) {
    return QLocale(QLocale::English).toString(shares, 'f', QLocale::FloatingPointShortest);
}

// The investment memo's type of a trade of these rows: 14 sold (money in), 7 bought.
qint16 SoldOrBought(const std::vector<int>& rows) {
    return NetCentsOf(rows) > 0 ? 14 : 7;
}

// The shares a statement row trades, as the statement gives them (0 when it names no security).
double RawSharesOf(int row) {
    if (GetTrnCell(ColRawSymbol, row).trimmed().isEmpty()) return 0;
    return CellNumberOf(GetTrnCell(ColRawQty, row));
}

} // namespace

namespace {

HeldSharesOfTrn SharesHeldOfRow(int row) {
    BookedState& b = B();
    if (!b.active || !b.from.isValid() || row < 1 || row > int(b.keys.size())) return {};
    const int head = HeadOf(row);
    const std::vector<int> rows = StatementTrnRowsOf(head);
    const QString symbol = GetTrnCell(ColRawSymbol, head).trimmed();
    double whole = 0;
    for (int r : rows)
        whole += RawSharesOf(r);
    if (symbol.isEmpty() || std::abs(whole) < 1e-9) return {};
    // A trade that brings money in sells; one that takes it out buys.
    const qint16 memoType = SoldOrBought(rows);
    whole = std::abs(whole);
    const QString& key = b.keys[size_t(row - 1)].key;
    // Bookings the whole of another statement transaction of the grid that trades the same
    // shares the same way, neither posted nor matched here, are that one's.
    std::vector<double> others;
    for (int other = 1; other < int(b.heads.size()); ++other) {
        if (b.heads[size_t(other)] != other || other == head) continue;
        if (GetTrnCell(ColRawSymbol, other).trimmed().compare(symbol, Qt::CaseInsensitive) != 0) continue;
        const std::vector<int> its = StatementTrnRowsOf(other);
        if (std::any_of(its.begin(), its.end(), [](int r) { return IsRowPosted(r) || IsRowMatched(r); })) continue;
        double shares = 0;
        for (int r : its)
            shares += RawSharesOf(r);
        if (SoldOrBought(its) == memoType && std::abs(shares) > 1e-9) others.push_back(std::abs(shares));
    }
    const auto bookedFor = b.booked.find(head);
    double byOwn = 0, byOthers = 0;
    for (const TrnTradeShares& t : b.trades) {
        const double shares = std::abs(t.shares);
        // This window's own bookings, and those its rows are matched with, are known by their key.
        if (const auto own = Loaded().keyOf.find(t.transNo); own != Loaded().keyOf.end()) {
            if (own->second == key) byOwn += shares;
            continue;
        }
        if (const auto matched = b.matchedKeyOf.find(t.transNo); matched != b.matchedKeyOf.end()) {
            if (matched->second == key) byOwn += shares;
            continue;
        }
        if (t.memoType != memoType || t.symbol.compare(symbol, Qt::CaseInsensitive) != 0) continue;
        // Another day's sale or buy of the security is another trade (a part of this one booked
        // on another day is found by its amount).
        const auto in = b.inBooksOf.find(t.transNo);
        if (in == b.inBooksOf.end() || in->second.date != TrnCellDate(ColDate, head)) continue;
        // Taken for another statement transaction by the check of bookings whole.
        if (b.taken.count(t.transNo) &&
            (bookedFor == b.booked.end() ||
             std::find(bookedFor->second.begin(), bookedFor->second.end(), t.transNo) == bookedFor->second.end()))
            continue;
        if (const auto it = std::find_if(others.begin(), others.end(),
                                         [&](double o) { return std::abs(o - shares) < 1e-9; });
            it != others.end()) {
            others.erase(it);
            continue;
        }
        byOthers += shares;
    }
    // What this run wrote in the open unit, after the books were read.
    for (const auto& [transNo, shares] : b.pendingShares)
        if (!b.inBooksNos.count(transNo))
            if (const auto it = Loaded().keyOf.find(transNo); it != Loaded().keyOf.end() && it->second == key)
                byOwn += shares;
    return {true, whole, byOwn, byOthers};
}

} // namespace

QString BookedBeyondItsShares(int row) {
    const HeldSharesOfTrn held = SharesHeldOfRow(row);
    const double mine = std::abs(CellNumberOf(GetTrnCell(ColQty, row)));
    if (!held.known || mine < 1e-9) return QString();
    const double whole = held.whole, byOwn = held.byOwn, byOthers = held.byOthers;
    if (byOwn + byOthers + mine <= whole + 1e-9) return QString();
    const QString by = byOthers == 0 ? QStringLiteral("by another row of this window")
                       : byOwn == 0  ? QStringLiteral("by another user or program")
                                     : QStringLiteral("by another row of this window and by another user or program");
    return QStringLiteral("its statement transaction of ") + SharesText(whole) +
           QStringLiteral(" shares is in the books for ") + SharesText(byOwn + byOthers) +
           QStringLiteral(" shares already (booked ") + by + QStringLiteral("); the rest needs a new split");
}

bool StatementTrnBookedSinceRead(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt() || IsRowPosted(row) || IsRowMatched(row)) return false;
    const int head = StatementTrnHeads()[size_t(row)];
    BeginCheckOf([head](int r) { return r == head; });
    ReadBookedSinceGridRead();
    const bool booked = TakeBookedTrnOfRow(row) != 0;
    if (booked) {
        MatchTransactions(0);
        MatchBookedStatementTrns();
    }
    B() = BookedState{};
    return booked;
}

BookedOfTrn BookedOfStatementTrn(int row) {
    BookedOfTrn out;
    if (row < 1 || row > ReviewGrid().DataRowCnt() || IsRowPosted(row) || IsRowMatched(row)) return out;
    BookedState run = std::move(B());
    const int head = StatementTrnHeads()[size_t(row)];
    BeginCheckOf([head](int r) { return r == head; });
    if (B().active && B().from.isValid()) {
        ReadBookedSinceGridRead();
        const HeldOfTrn amount = AmountHeldOfRow(row, qint32(GetRowPayNo(row)));
        out.cents = amount.byOwn + amount.byOthers;
        out.wholeCents = amount.whole;
        const HeldSharesOfTrn shares = SharesHeldOfRow(row);
        out.shares = shares.byOwn + shares.byOthers;
        out.wholeShares = shares.whole;
    }
    B() = std::move(run);
    return out;
}

std::vector<int> RowsBookedSinceRead(const std::function<bool(int)>& look) {
    BookedState run = std::move(B());
    std::vector<int> rows;
    BeginCheckOf(look);
    if (B().active && B().from.isValid()) {
        // What this window's posting runs wrote or found is no news.
        for (const auto& [transNo, seen] : run.seen)
            B().seen.emplace(transNo, seen);
        B().taken.insert(run.taken.begin(), run.taken.end());
        ReadBookedSinceGridRead();
        for (int row = 1; row <= ReviewGrid().DataRowCnt(); ++row)
            if (look(row) && TakeBookedTrnOfRow(row) != 0) rows.push_back(row);
    }
    B() = std::move(run);
    return rows;
}

bool RowBookedElsewhere(int row) {
    BookedState& b = B();
    if (!b.active) return false;
    ReadBookedSinceGridRead();
    return BestCandidateOfRow(row) >= 0;
}

void NoteRunPosted(qint32 transNo, int row) {
    BookedState& b = B();
    if (transNo <= 0 || !b.active) return;
    b.pending.push_back({transNo, SeenOfReviewRow(row)});
    b.pendingShares[transNo] = std::abs(CellNumberOf(GetTrnCell(ColQty, row)));
    if (row >= 1 && row <= int(b.keys.size())) Loaded().keyOf[transNo] = b.keys[size_t(row - 1)].key;
}

void BookedUnitCommitted() {
    BookedState& b = B();
    for (const auto& [transNo, seen] : b.pending)
        b.seen[transNo] = seen;
    b.pending.clear();
    b.pendingShares.clear();
}

void BookedUnitUndone() {
    for (const auto& p : B().pending)
        Loaded().keyOf.erase(p.first);
    B().pending.clear();
    B().pendingShares.clear();
}

int BookedRowCount() {
    return int(B().found.size());
}

bool BookedUnaskedByRun(int row) {
    const BookedState& b = B();
    const int head = HeadOf(row);
    if (!b.booked.count(head)) return false;
    for (int r : StatementTrnRowsOf(head))
        if (b.found.count(r)) return false;
    return true;
}

bool AnyStatementTrnBooked() {
    return !B().booked.empty();
}

QString BookedRowReason() {
    return QStringLiteral("its statement transaction is already in the books (posted meanwhile by another user or "
                          "another copy of the program); it is shown as matched");
}

QString ExistingTrnChangedMeanwhile(int existingRow) {
    const long n = GetExistingTransNo(existingRow);
    const QString which = QStringLiteral("transaction ") + QString::number(n);
    TrnHeld held;
    if (n <= 0 || !TRNSQLReadHeld(qint32(n), held))
        return which + QStringLiteral(" was deleted meanwhile (by another user or program)");
    const Seen shown = SeenOfExistingRow(existingRow);
    const bool sameStatus =
        ExistingStatusLetter(held.status) == ExistingGrid().CellRaw(ColStatus, existingRow).trimmed();
    if (held.status < 1 && !sameStatus)
        return which + QStringLiteral(" was voided meanwhile (by another user or program)");
    // A grid filled from another source than the books is no picture of them to compare with.
    if (ExistingTrnReadUpTo() < 0) return QString();
    if (held.journalNo != GetJournalNo() || !sameStatus ||
        !(SeenOfBooks(held.status, held.checkNo, held.amount, held.transDate) == shown))
        return which + QStringLiteral(" was changed meanwhile (by another user or program)");
    return QString();
}

} // namespace mv
