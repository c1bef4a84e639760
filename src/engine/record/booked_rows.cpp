#include "engine/record/booked_rows.h"

#include "engine/record/booked_state.h"

#include "data/transactions/statement_bookings_table.h"
#include "data/transactions/transactions_table.h"
#include "engine/record/earlier_line_parts.h"
#include "engine/record/existing_grid.h"
#include "engine/record/held_at_load_marks.h"
#include "engine/record/in_books_notes.h"
#include "engine/record/shares_held.h"
#include "engine/rows/post_checks.h"
#include "engine/core/rows_owner.h"
#include "engine/record/statement_trn.h"
#include "engine/record/statement_trn_account.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "platform/files/writers.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/numbers.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mv {

using namespace booked;

namespace booked {

WindowBooked& Window() {
    static WindowBooked state;
    return state;
}

BookedState& B() {
    static BookedState state;
    return state;
}

std::vector<int> StatementTrnRowsOf(int head) {
    const BookedState& b = B();
    if (const auto it = b.members.find(head); it != b.members.end()) return it->second;
    return {head};
}

} // namespace booked

namespace {


qint64 WholeCentsOf(double amount) {
    return qint64(std::llround(std::abs(vb::RoundHalfEven(amount * 100))));
}

QDate CellDateOf(const QString& raw) {
    const QString t = raw.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("MM/dd/yyyy"));
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    return d;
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

Seen SeenOfBooks(qint16 status, qint32 checkNo, double cents, qint16 packedDate) {
    Seen s;
    s.live = status >= 1;
    s.idClass = checkNo < 0 ? -1 : checkNo;
    s.cents = qint64(std::llround(std::abs(cents)));
    s.date = QDate::fromString(PackedDateTextSafe(packedDate, QStringLiteral("mm/dd/yyyy")).trimmed(),
                               QStringLiteral("MM/dd/yyyy"));
    return s;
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
    // Another user's copies an earlier version kept are no like ones.
    const std::set<int> copies = EarlierCopyHeads(b.heads, keys);
    QHash<QString, std::vector<int>> byLook;
    for (int head : heads) {
        if (copies.count(head)) continue;
        std::vector<int> rows{head};
        if (const auto it = b.members.find(head); it != b.members.end()) rows = it->second;
        byLook[BooksLookOf(rows, head)].push_back(head);
    }
    for (auto it = byLook.begin(); it != byLook.end(); ++it) {
        std::vector<int>& alike = *it;
        if (alike.size() < 2) continue;
        std::stable_sort(alike.begin(), alike.end(),
                         [&](int x, int y) { return keys[size_t(x - 1)].nth < keys[size_t(y - 1)].nth; });
        for (size_t i = 1; i < alike.size(); ++i)
            b.alikeBefore[alike[i]].assign(alike.begin(), alike.begin() + qsizetype(i));
        for (int head : alike) {
            b.alikeOf[head] = alike;
            if (TakenOutElsewhere().contains(keys[size_t(head - 1)].key)) b.takenOut.insert(head);
        }
    }
}

// Inside the posting unit: the record of the rows' accounts and days, and of the journal's
// bookings in them.
void ReadRecords(BookedState& b) {
    b.records = BookingsOfDays(AccountsOfRows(b.heads), qint32(GetJournalNo()), b.from, b.to);
    b.recordsRead = true;
    // The books read beside the record are the current year's, numbered per year: a record of
    // another year's transaction says nothing of this year's transaction of that number.
    for (size_t i = 0; i < b.records.size(); ++i) {
        const StatementBooking& r = b.records[i];
        if (r.year != CurYear) continue;
        if (r.held || ChangedSince(r)) b.recordedNos.insert(r.transNo);
        if (r.held) b.heldRecordOf[r.transNo] = i;
    }
    std::vector<int> heads;
    for (int row = 1; row < int(b.heads.size()); ++row)
        if (b.heads[size_t(row)] == row) heads.push_back(row);
    b.placed = LikePlaces(heads, b.keys, StatementTrnRowsOf, b.records);
}

// The check made ready for the rows `look` picks: the days they cover, widened by the matching's
// window (no other transaction can be one of their statement transactions), the review rows'
// statement transactions, and the existing grid's picture of the books.
void BeginCheckOf(const std::function<bool(int)>& look) {
    BookedState& b = B();
    b = BookedState{};
    if (ExistingTrnReadUpTo() < 0) return;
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
    }
    for (int row = 1; row <= ExistingGrid().DataRowCnt(); ++row)
        if (IsExistingRowMatched(row))
            if (const long n = GetExistingTransNo(row); n > 0) b.matchedNos.insert(qint32(n));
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
    Window() = WindowBooked{};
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
    b.otherYearsRead = false;
    b.otherYears.clear();
    b.otherYearsInBooks.clear();
    b.records.clear();
    b.recordedNos.clear();
    b.heldRecordOf.clear();
    b.placed.clear();
    b.names.reset();
    b.changedNos.clear();
    b.recordsRead = false;
    b.likeMade = false;
    b.like.clear();
    if (!b.active || !b.from.isValid()) return;
    ReadRecords(b);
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
        TRNSQLRangeNext(rs, transNo, journalNo, transDate, checkNo, payNo, mth, status, letter, disNo,
                        accountNo, cents, invMemoNo, found);
        if (!found) break;
        if (status >= 1) {
            const QDate day =
                QDate::fromString(PackedDateTextSafe(transDate, QStringLiteral("mm/dd/yyyy")).trimmed(),
                                  QStringLiteral("MM/dd/yyyy"));
            b.inBooks[day].push_back({transNo, checkNo, payNo, qint64(std::llround(std::abs(cents))), day});
            b.inBooksNos.insert(transNo);
            b.inBooksOf[transNo] = b.inBooks[day].back();
        }
        if (status < 1 || b.taken.count(transNo) || own.count(transNo)) continue;
        const auto shown = b.seen.find(transNo);
        if (shown != b.seen.end() && shown->second == SeenOfBooks(status, checkNo, cents, transDate))
            continue;
        b.changedNos.insert(transNo);
        b.candidates.push_back({transNo, checkNo, qint64(std::llround(std::abs(cents))),
                                PackedDateTextSafe(transDate, QStringLiteral("mm/dd/yyyy")).trimmed()});
    }
    TRNSQLRangeClose(rs);
    b.trades = TRNSQLJournalTradesSince(qint32(GetJournalNo()), b.from, b.to, 0);
}

void booked::ReadOtherYears(BookedState& b) {
    if (b.otherYearsRead || !b.active || !b.from.isValid()) return;
    b.otherYearsRead = true;
    // The days may reach into another year's books: one read of them all.
    b.otherYears = OtherYearsBookings(b.from, b.to);
    for (const TrnOfDays& t : b.otherYears)
        b.otherYearsInBooks[t.date].push_back(
            {t.transNo, t.checkNo, t.payNo, std::llabs(t.cents), t.date, false, t.year});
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
        if (k.cents != r.cents || b.RecordedForOther(k.transNo)) continue;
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
    return BestCandidate(SeenOfReviewRow(row), GetTrnCell(ColID, row).trimmed(),
                         GetTrnCell(ColDate, row).trimmed());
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
        if (k.checkNo < 0 && !b.RecordedForOther(k.transNo) && IsWithinMatchDays(k.date, date, id))
            byDay[k.date].push_back(i);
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
    if (b.booked.count(head)) return;
    // Recorded bookings the books still hold that make up its whole amount are its booking: the
    // record says whose they are, a like one's too (like ones take the bookings nobody recorded
    // of their look in their order, below).
    TrnIdentity t = IdentityOf(head, StatementTrnRowsOf(head), PlacedKeyOf(b.placed, head, b.keys));
    if (b.recordsRead) NameOtherYearsBooking(t, head, b.records);
    if (b.recordsRead) {
        qint64 net = 0;
        double shares = 0;
        std::vector<qint32> transNos;
        const std::vector<StatementBooking> counted = AccountOf(t, b.records, nullptr).counted;
        for (const StatementBooking& r : counted) {
            net += r.cents;
            shares += std::abs(r.shares);
            transNos.push_back(r.transNo);
        }
        // (Of one of 0.00 that trades shares, they hold every share of it.)
        if (!transNos.empty() && net == t.cents && HoldsItsShares(head, StatementTrnRowsOf(head), net, shares)) {
            b.booked[head] = transNos;
            b.bookedRecorded[head] = counted;
            return;
        }
    }
    if (b.candidates.empty()) return;
    // A booking recorded for another statement transaction is that one's alone, a like one's
    // too: of like ones, one may take a booking recorded under a name of this load only while
    // it is none of theirs. One recorded under a name this load does not hold is no like one's
    // to take in silence: it may be a part of any of them, and is asked about at the Post.
    const auto alike = b.alikeOf.find(head);
    // (The other like ones' names are made only once a record this load holds asks for them.)
    std::optional<std::vector<TrnIdentity>> likeOnes;
    const auto anotherLikeOnes = [&](const StatementBooking& r) {
        if (!likeOnes) {
            likeOnes.emplace();
            for (int other : alike->second)
                if (other != head)
                    likeOnes->push_back(IdentityOf(other, StatementTrnRowsOf(other), PlacedKeyOf(b.placed, other, b.keys)));
        }
        return std::any_of(likeOnes->begin(), likeOnes->end(), [&](const TrnIdentity& o) { return RecordedForIt(o, r); });
    };
    // One recorded under a name this load does not hold for a statement transaction of its
    // account, direction and amount, of a day that can be its own, is as much its booking: the
    // matching pairs it so at the load.
    const std::vector<int> rows = StatementTrnRowsOf(head);
    const qint64 net = NetCentsOf(rows);
    const qint32 idClass = WholeIdClassOf(net, head);
    const QString id = net > 0 ? QStringLiteral("Dep") : GetTrnCell(ColID, head).trimmed();
    const auto underAnotherName = [&](const StatementBooking& r) {
        return r.brokerAcct == t.acct && r.trnCents == net && net != 0 && !HeldByThisLoad(b, r) &&
               RecordDayCanBe(r.trnDate, DatedAsPosted(r), r.nowCheckNo, t.date,
                              IsOwnIdName(t.id) || t.dated.from.isValid(), idClass, id);
    };
    b.claiming = true;
    b.claimOwn.clear();
    for (const StatementBooking& r : b.records)
        if (r.year == CurYear && (RecordedForIt(t, r) || (alike != b.alikeOf.end() && HeldByThisLoad(b, r) &&
                                                         !anotherLikeOnes(r)) ||
                                  (r.held && underAnotherName(r))))
            b.claimOwn.insert(r.transNo);
    std::vector<int> picked = CandidatesBookingRows(rows, head);
    b.claiming = false;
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
        // Booked by another copy since this load (one the load's matching found is no news).
        if (!IsRowPosted(row) && !IsRowMatched(row)) {
            const auto keys = ReviewRowTrnKeys();
            if (row <= int(keys.size())) TrnCodeStats().bookedElsewhere.insert(keys[size_t(row - 1)].key);
        }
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
        // The existing grid shows the current year's books: a recorded booking of another year is
        // none of its rows, whatever this year's transaction of its number is.
        std::vector<qint32> years(transNos.size(), qint32(CurYear));
        if (const auto recorded = b.bookedRecorded.find(head);
            recorded != b.bookedRecorded.end() && recorded->second.size() == transNos.size())
            for (size_t i = 0; i < years.size(); ++i)
                years[i] = recorded->second[i].year;
        std::vector<int> existing;
        for (size_t i = 0; i < transNos.size(); ++i)
            if (const auto it = existingRowOf.find(transNos[i]); it != existingRowOf.end() && years[i] == CurYear)
                existing.push_back(it->second);
        // A transaction the matching gave to another statement transaction is that one's alone.
        const bool free = std::none_of(existing.begin(), existing.end(), IsExistingRowMatched);
        if (free && existing.size() == transNos.size()) MatchRowsWithExisting(rows, existing);
    }
}

namespace {

QString CentsText(qint64 cents) {
    return QLocale(QLocale::English).toString(double(std::llabs(cents)) / 100.0, 'f', 2);
}

QString SharesText(double shares) {
    return QLocale(QLocale::English).toString(shares, 'f', QLocale::FloatingPointShortest);
}

} // namespace

namespace booked {

// The statement transactions dated within the matching's days of `day`, other than `head`, that
// are neither posted nor matched here, as whole amounts of the ID class: a booking of one of them
// pairs whole with it, and is no part of another.
std::vector<qint64> OtherWholesNear(const QDate& day, int head, qint32 idClass) {
    const BookedState& b = B();
    std::vector<qint64> wholes;
    const int days = WidestMatchDays();
    for (auto it = b.headsOfDay.lower_bound(day.addDays(-days));
         it != b.headsOfDay.end() && it->first <= day.addDays(days); ++it) {
        for (int other : it->second) {
            if (other == head) continue;
            const std::vector<int> rows = StatementTrnRowsOf(other);
            if (std::any_of(rows.begin(), rows.end(),
                            [](int r) { return IsRowPosted(r) || IsRowMatched(r); }))
                continue;
            const qint64 net = NetCentsOf(rows);
            const qint32 cls = WholeIdClassOf(net, other);
            if (cls == idClass) wholes.push_back(std::llabs(net));
        }
    }
    return wholes;
}

// The investment memo's type of a trade of these rows: 14 sold (money in), 7 bought.
qint16 SoldOrBought(const std::vector<int>& rows) {
    return NetCentsOf(rows) > 0 ? 14 : 7;
}

} // namespace booked

// What the books hold of the statement transaction of these rows: the recorded bookings the books
// still hold as recorded (of `records`, and of what the open unit posted for it), or its whole
// amount where the matching pairs it whole with what the books hold.
BooksHeld HeldOf(int head, const std::vector<int>& rows, const TrnIdentity& t,
                 const std::vector<StatementBooking>& records, const std::vector<StatementBooking>* pending) {
    BooksHeld h;
    h.of = t.cents;
    const BookedState& b = B();
    TrnIdentity named = t;
    const StatementTrnAccount recorded = AccountOf(named, records, pending);
    // A line the matching paired leaves the rest to the cap, but not where the statement corrected
    // its amount since a booking: what is recorded for it is counted, whatever is matched (the
    // line of what is held matched with those very bookings).
    const bool matched = recorded.corrected.empty() && std::any_of(rows.begin(), rows.end(), [](int r) {
                             return !IsRowPosted(r) && IsRowMatched(r);
                         });
    const auto found = b.booked.find(head);
    if (matched || (pending && found != b.booked.end())) {
        h.whole = true;
        h.cents = t.cents;
        h.shares = WholeSharesOf(rows);
        if (pending && found != b.booked.end()) {
            h.transNos = found->second;
            h.years.assign(h.transNos.size(), qint32(CurYear));
            if (const auto recorded = b.bookedRecorded.find(head);
                recorded != b.bookedRecorded.end() && recorded->second.size() == h.transNos.size())
                for (size_t i = 0; i < h.years.size(); ++i)
                    h.years[i] = recorded->second[i].year;
        }
        return h;
    }
    // A booking of it the suite's user changed since (re-dated, re-amounted) holds what it holds
    // now: a part of it still.
    for (const StatementBooking& r : recorded.changed) {
        h.cents += r.nowCents;
        h.transNos.push_back(r.transNo);
        h.years.push_back(r.year);
        h.changed << QStringLiteral("transaction ") + QString::number(r.transNo) +
                         (r.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(r.year) : QString()) +
                         QStringLiteral(" is now of ") + r.nowDate.toString(QStringLiteral("MM/dd/yyyy")) +
                         QStringLiteral(" for ") + CentsText(r.nowCents) +
                         QStringLiteral(" (changed in the books since)");
    }
    for (const StatementBooking& r : recorded.counted) {
        // A booking of 0.00 (its row posted while a statement gave that) holds nothing of an amount
        // given since: a row of that amount still stands for the whole. Of a 0.00 it is the whole.
        if (recorded.whole != 0 && r.cents == 0 && std::abs(r.shares) < 1e-9) continue;
        h.cents += r.cents;
        h.shares += std::abs(r.shares);
        h.transNos.push_back(r.transNo);
        h.years.push_back(r.year);
    }
    return h;
}

namespace {

RunTrn RunTrnOf(int row) {
    const BookedState& b = B();
    RunTrn r;
    r.head = HeadOf(row);
    r.rows = StatementTrnRowsOf(r.head);
    r.t = IdentityOf(r.head, r.rows, PlacedKeyOf(b.placed, r.head, b.keys));
    if (b.recordsRead) {
        NameOtherYearsBooking(r.t, r.head, b.records);
        r.account = AccountOf(r.t, b.records, &b.pendingRecords);
    }
    return r;
}

// Who booked what the books hold, as the box says it.
QString BookedByText(const std::vector<qint32>& transNos, const std::vector<qint32>& years) {
    // The record keeps no name of who booked: what this window did not book since its load is
    // named by its numbers in the books. This window posts into the current year's books only,
    // and each year numbers its own: another year's number is named with its year.
    const auto& own = Window().own;
    QStringList others;
    for (size_t i = 0; i < transNos.size(); ++i) {
        const qint32 n = transNos[i];
        const qint32 year = i < years.size() ? years[i] : qint32(CurYear);
        if (year != CurYear)
            others << QString::number(n) + QStringLiteral(" in the books of ") + QString::number(year);
        else if (!own.count(n))
            others << QString::number(n);
    }
    const QString numbers = others.isEmpty() ? QString()
                                             : (others.size() == 1 ? QStringLiteral("as transaction ")
                                                                   : QStringLiteral("as transactions ")) +
                                                   others.join(QStringLiteral(", "));
    if (others.size() == qsizetype(transNos.size())) return numbers;
    return others.isEmpty() ? QStringLiteral("by another row of this window")
                            : QStringLiteral("by another row of this window and ") + numbers;
}

// A booking as a box names it for the statement transaction.
Asked AskedOf(const RunTrn& trn, qint32 year, qint32 transNo, qint32 journalNo, const QDate& date,
              qint64 cents) {
    return {trn.t.acct + QChar(0x1F) + trn.t.id, year, transNo, journalNo, date, cents};
}

// A booking read beside the record, in its year's books.
Asked AskedOf(const RunTrn& trn, const InBooks& k) {
    return AskedOf(trn, k.year ? k.year : qint32(CurYear), k.transNo, qint32(GetJournalNo()), k.date, k.cents);
}

// A recorded booking as a box names it: another year's number with its year.
QString TransactionText(const StatementBooking& r) {
    return QStringLiteral("transaction ") + QString::number(r.transNo) +
           (r.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(r.year) : QString());
}

// The bookings a sale was split around, still live in the books as read (as they were when the
// sale was split), counted as held.
void AddToldParts(const RunTrn& trn, BooksHeld& held) {
    const BookedState& b = B();
    for (const auto& [transNo, k] : b.inBooksOf) {
        if (!Window().told.count(AskedOf(trn, k))) continue;
        held.cents += trn.t.cents > 0 ? k.cents : -k.cents;
        for (const TrnTradeShares& trade : b.trades)
            if (trade.transNo == transNo) {
                held.shares += std::abs(trade.shares);
                break;
            }
        held.transNos.push_back(transNo);
        held.years.push_back(qint32(CurYear));
    }
}

// Inside the unit, once: of the statement transactions a Post may book, the bookings that can be
// each by what it is (in any year's books, under a name the load does not hold, or nobody's).
void MakeLike(BookedState& b) {
    if (b.likeMade) return;
    b.likeMade = true;
    std::vector<TrnByContent> trns;
    for (int head = 1; head < int(b.heads.size()) && head <= int(b.keys.size()); ++head) {
        if (b.heads[size_t(head)] != head) continue;
        const std::vector<int> rows = StatementTrnRowsOf(head);
        if (std::any_of(rows.begin(), rows.end(), [&](int r) {
                return IsRowPosted(r) || IsRowMatched(r) || b.pendingRows.count(r);
            }))
            continue;
        trns.push_back(TrnByContentOf(head, rows, HasOwnId(head)));
    }
    if (trns.empty()) return;
    // This year's bookings nobody recorded that no row is paired with, as read in the unit.
    ReadOtherYears(b);
    std::vector<TrnOfDays> unrecorded = b.otherYears;
    std::unordered_set<qint32> ownPending;
    for (const auto& p : b.pending)
        ownPending.insert(p.first);
    for (const auto& [transNo, k] : b.inBooksOf) {
        if ((b.matchedNos.count(transNo) && !b.changedNos.count(transNo)) || b.taken.count(transNo) ||
            ownPending.count(transNo) || Window().own.count(transNo))
            continue;
        TrnOfDays t;
        t.year = qint32(CurYear);
        t.transNo = transNo;
        t.checkNo = k.checkNo;
        t.payNo = k.payNo;
        t.date = k.date;
        t.cents = k.checkNo < 0 ? k.cents : -k.cents;
        unrecorded.push_back(t);
    }
    b.like = PairByContent(trns, b.records, unrecorded,
                           [&](const StatementBooking& r) { return HeldByThisLoad(b, r); });
}

// Bookings that can be the statement transaction by what it is, that the user did not say at a tick
// are other transactions: the row is not posted beside them, and a tick on it asks.
QString LikeBookingsRefusal(const RunTrn& trn) {
    BookedState& b = B();
    if (!b.recordsRead || !trn.account.counted.empty() || !trn.account.changed.empty()) return QString();
    MakeLike(b);
    const auto it = b.like.find(trn.head);
    if (it == b.like.end()) return QString();
    std::vector<BookedLikeIt> open;
    std::vector<StatementBooking> asked;
    for (const BookedLikeIt& k : it->second) {
        if (Window().named.count(AskedOf(trn, k.year, k.transNo, qint32(GetJournalNo()), k.date, k.cents)))
            continue;
        open.push_back(k);
        StatementBooking named;
        named.year = k.year;
        named.transNo = k.transNo;
        named.journalNo = qint32(GetJournalNo());
        named.date = named.nowDate = k.date;
        named.cents = named.nowCents = k.cents;
        asked.push_back(named);
    }
    if (open.empty()) return QString();
    const bool one = open.size() == 1;
    const QString why = BookedLikeItTexts(open) +
                        (BookedLikeItWays(open) == 1 ? QStringLiteral(", may be") : QStringLiteral(", may each be")) +
                        QStringLiteral(" this transaction, booked under another name or by hand: it is not posted "
                                       "beside ") +
                        (one ? QStringLiteral("it") : QStringLiteral("them")) +
                        QStringLiteral("; a tick on the row asks first");
    AskOnNextTick(trn.rows, trn.t.acct, trn.t.id, why, LikeQuestionOf(trn.head, open), std::move(asked));
    return why;
}

// Whether what the books hold of a statement transaction (signed cents), with the row and some
// of the other rows of its split still to post, can end at its amount: every part counted by
// its sign, so that a part may go beyond the amount or against it while the rest brings it back.
bool PartsCanEndAtAmount(qint64 held, qint64 mine, const std::vector<qint64>& others, qint64 whole) {
    const qint64 want = whole - held - mine;
    std::set<qint64> sums{0};
    for (qint64 c : others) {
        if (sums.size() > 4096) break; // a split of that many ways: the rows all together decide
        std::set<qint64> more = sums;
        for (qint64 s : sums)
            more.insert(s + c);
        sums.swap(more);
    }
    if (sums.count(want)) return true;
    const qint64 all = std::accumulate(others.begin(), others.end(), qint64(0));
    return all == want;
}

// Why the row may not be posted for what the books hold of its statement transaction already, ""
// when it may: a row that stands for the whole of a transaction with any part held is refused
// (the rest needs a new split), and a part only where the parts can end at the amount.
QString HeldRefusal(const RunTrn& trn, int row, const BooksHeld& held,
                    const std::function<bool(int)>& toPost) {
    if (held.whole) {
        // Lines of a transaction some of which the matching paired with its bookings: the others
        // are judged by the whole they carry beside the lines paired (a line another user's copy
        // of it holds is no more to book once the books hold its whole).
        if (!(trn.t.part && trn.t.partOf) || IsRowMatched(row)) return QString();
        qint64 paired = 0;
        for (int r : trn.rows)
            if (IsRowMatched(r) && !IsRowPosted(r)) paired += SignedCentsOfRow(r);
        const qint64 mine = SignedCentsOfRow(row);
        std::vector<qint64> others;
        for (int r : trn.rows)
            if (r != row && toPost(r) && !IsRowMatched(r)) others.push_back(SignedCentsOfRow(r));
        if (paired == 0 || PartsCanEndAtAmount(paired, mine, others, *trn.t.partOf)) return QString();
        const qint64 whole = *trn.t.partOf, left = whole - paired;
        return QStringLiteral("its statement transaction of ") + CentsText(whole) +
               QStringLiteral(" is in the books for ") + CentsText(paired) +
               QStringLiteral(" already (its lines shown matched), and this row's ") + CentsText(mine) +
               QStringLiteral(" would make it ") + CentsText(paired + mine) +
               (left != 0 ? QStringLiteral("; the rest needs a new split: ") + CentsText(left) +
                                QStringLiteral(" is left to book")
                          : QStringLiteral("; nothing of it is left to book"));
    }
    // Nothing held: only lines left of a split are judged, by the whole they are of.
    const bool nothingHeld = held.transNos.empty();
    if (nothingHeld && !(trn.t.part && trn.t.partOf)) return QString();
    const qint64 mine = SignedCentsOfRow(row);
    // A matched line is never posted: it brings nothing back.
    std::vector<qint64> others;
    for (int r : trn.rows)
        if (r != row && toPost(r) && !IsRowMatched(r)) others.push_back(SignedCentsOfRow(r));
    if (nothingHeld) {
        // Short of the whole, it is a part; past it (or against it), only lines still to post
        // can bring it back.
        const qint64 whole = trn.t.cents;
        const bool past = whole >= 0 ? (mine > whole || mine < 0) : (mine < whole || mine > 0);
        if (!past || PartsCanEndAtAmount(0, mine, others, whole)) return QString();
        return QStringLiteral("its statement transaction of ") + CentsText(whole) +
               QStringLiteral(" is not in the books, and this row's ") +
               (mine != 0 && (mine < 0) != (whole < 0) ? QStringLiteral("-") : QString()) + CentsText(mine) +
               QStringLiteral(" would book more than that; the rest needs a new split: ") + CentsText(whole) +
               QStringLiteral(" is left to book");
    }
    const bool wholeRow = trn.rows.size() == 1 && mine == trn.t.cents;
    if (!wholeRow && PartsCanEndAtAmount(held.cents, mine, others, trn.t.cents)) return QString();
    // An amount against the transaction's direction is told with its sign; a trade's shares beside.
    const auto signedText = [&](qint64 cents) {
        const bool against = cents != 0 && (cents < 0) != (trn.t.cents < 0);
        return (against ? QStringLiteral("-") : QString()) + CentsText(cents);
    };
    const double shares = WholeSharesOf(trn.rows);
    const auto sharesText = [&](double n) {
        return shares > 1e-9 && n > 1e-9 ? QStringLiteral(" (") + SharesText(n) + QStringLiteral(" shares)")
                                         : QString();
    };
    // Of 0.00, its shares tell what is held, as the Post's check of them does.
    if (trn.t.cents == 0 && shares > 1e-9 && B().active) return BookedBeyondItsShares(row);
    // In numbers: what the row would make of it, and what is left to book.
    const qint64 left = trn.t.cents - held.cents;
    return QStringLiteral("its statement transaction of ") + CentsText(trn.t.cents) + sharesText(shares) +
           QStringLiteral(" is in the books for ") + signedText(held.cents) +
           sharesText(std::abs(held.shares)) + QStringLiteral(" already (booked ") +
           BookedByText(held.transNos, held.years) +
           (held.changed.isEmpty() ? QString() : QStringLiteral("; ") + held.changed.join(QStringLiteral(", "))) +
           QStringLiteral("), and this row's ") + signedText(mine) +
           QStringLiteral(" would make it ") + signedText(held.cents + mine) +
           RestLeftToBookText(left != 0 ? signedText(left) : QString(), held.transNos.size(),
                              shares > 1e-9 && std::abs(held.shares) >= shares - 1e-9);
}

// A booking recorded whole for another statement transaction of a smaller amount may be a part of
// this one (or it at an amount corrected since) only where no booking of this one's whole amount
// can be it: beside such a booking, in any year's books, it is that other transaction's own.
bool PartItCanBe(const RunTrn& trn, const InBooks& k) {
    BookedState& b = B();
    if (!k.recordedElsewhere || !b.recordsRead) return true;
    const qint32 year = k.year ? k.year : qint32(CurYear);
    const auto r = std::find_if(b.records.begin(), b.records.end(), [&](const StatementBooking& x) {
        return x.held && x.year == year && x.transNo == k.transNo;
    });
    if (r == b.records.end() || r->cents != r->trnCents || std::llabs(r->trnCents) >= std::llabs(trn.t.cents))
        return true;
    if (WholeOfAnotherFitIdBesideEarlierLine(trn.t, trn.rows.size(), *r)) return false;
    MakeLike(b);
    const auto like = b.like.find(trn.head);
    return like == b.like.end() || like->second.empty();
}

// What the box says of the bookings of the statement transaction the user is to decide on: those
// recorded for it while the statement said otherwise, those of it the suite's user changed since,
// and those nobody recorded for it that may be parts of it. Each is named once as it stands. A
// booking changed since is in the books: the row is not posted beside it (the old one is voided
// in the suite first). Of the others the user decides: a tick on the row asks first, naming them.
QString AskedAbout(const RunTrn& trn, const std::vector<StatementBooking>& differ,
                   const std::vector<StatementBooking>& changed, bool changedRefuses,
                   const std::vector<StatementBooking>& changedElsewhere, const std::vector<InBooks>& parts,
                   std::set<Asked>& naming) {
    const auto day = [](const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); };
    QStringList said;
    QStringList facts; // as the tick's question names them
    QStringList recorded;
    std::vector<StatementBooking> asked; // named for the user to decide at a tick
    const auto toAsk = [&](qint32 year, qint32 transNo, qint32 journalNo, const QDate& date, qint64 cents) {
        StatementBooking named;
        named.year = year;
        named.transNo = transNo;
        named.journalNo = journalNo;
        named.date = named.nowDate = date;
        named.cents = named.nowCents = cents;
        asked.push_back(named);
    };
    bool otherDay = false;
    for (const StatementBooking& r : differ) {
        const Asked a = AskedOf(trn, r.year, r.transNo, r.journalNo, r.nowDate, r.nowCents);
        if (Window().named.count(a)) continue;
        naming.insert(a);
        toAsk(r.year, r.transNo, r.journalNo, r.nowDate, r.nowCents);
        recorded << CentsText(r.cents) + QStringLiteral(" on ") + day(r.date) +
                        QStringLiteral(" (") + TransactionText(r) + QLatin1Char(')');
        otherDay = otherDay || r.trnDate != trn.t.date;
    }
    if (!recorded.isEmpty()) {
        const QString fact = QStringLiteral("its statement transaction is recorded as booked for ") +
                             recorded.join(QStringLiteral(" and for ")) + QStringLiteral("; the statement now says ") +
                             CentsText(trn.t.cents) + (otherDay ? QStringLiteral(" on ") + day(trn.t.date) : QString());
        said << fact + QStringLiteral(
                           ": if that booking is this row's transaction, the books hold it and the row stays "
                           "unposted; if the row is another transaction, a tick on it asks first");
        facts << fact;
    }
    // Changed since: of the row that stands for the whole (`changedRefuses`), in the books, and the
    // row is not posted beside it; of a line, a part still, counted as it stands now and named for
    // the user to decide.
    QStringList now;
    for (const StatementBooking& r : changed) {
        if (!changedRefuses) {
            const Asked a = AskedOf(trn, r.year, r.transNo, r.journalNo, r.nowDate, r.nowCents);
            if (Window().named.count(a)) continue;
            naming.insert(a);
            toAsk(r.year, r.transNo, r.journalNo, r.nowDate, r.nowCents);
        }
        now << TransactionText(r) + QStringLiteral(", booked for ") +
                   CentsText(r.cents) + QStringLiteral(" on ") + day(r.date) +
                   QStringLiteral(" for this statement transaction, is now of ") + day(r.nowDate) +
                   QStringLiteral(" for ") + CentsText(r.nowCents);
    }
    if (!now.isEmpty() && !changedRefuses)
        facts << now.join(QStringLiteral(", ")) + QStringLiteral(" (changed in the books since), counted as ") +
                     (now.size() == 1 ? QStringLiteral("a part of it as it stands now")
                                      : QStringLiteral("parts of it as they stand now"));
    if (!now.isEmpty())
        said << now.join(QStringLiteral(", ")) + QStringLiteral(" (changed in the books since): the books hold ") +
                    (now.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
                    (changedRefuses
                         ? QStringLiteral(", so the row is not posted beside ") +
                               (now.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
                               QStringLiteral("; a new booking of it needs the old one voided in the suite first, "
                                              "and what is left of it, if any, a split of the row")
                         : QStringLiteral(" as ") + (now.size() == 1 ? QStringLiteral("a part") : QStringLiteral("parts")) +
                               QStringLiteral(" of it as ") + (now.size() == 1 ? QStringLiteral("it stands") : QStringLiteral("they stand")) +
                               QStringLiteral(" now; a tick on the row asks first"));
    // Changed since under a name this load does not hold, for a statement transaction of its
    // account, day and amount: it may be this one.
    QStringList changedOther;
    for (const StatementBooking& r : changedElsewhere) {
        const Asked a = AskedOf(trn, r.year, r.transNo, r.journalNo, r.nowDate, r.nowCents);
        if (Window().named.count(a)) continue;
        naming.insert(a);
        toAsk(r.year, r.transNo, r.journalNo, r.nowDate, r.nowCents);
        changedOther << TransactionText(r) + QStringLiteral(", booked for ") + CentsText(r.cents) +
                            QStringLiteral(" on ") + day(r.date) + QStringLiteral(", now of ") + day(r.nowDate) +
                            QStringLiteral(" for ") + CentsText(r.nowCents);
    }
    if (!changedOther.isEmpty()) {
        const QString fact =
            changedOther.join(QStringLiteral(", ")) +
            QStringLiteral(" (changed in the books since), recorded for a statement transaction of this account, day "
                           "and amount that this statement does not give (under another ID, or loaded with or "
                           "without IDs), may be this one");
        said << fact + QStringLiteral(": if so, the books hold it and the row stays unposted; if not, a tick on the "
                                      "row asks first");
        facts << fact;
    }
    QStringList nobody, elsewhere, wholeNobody, wholeElsewhere;
    double partShares = 0; // the shares the parts named trade
    for (const InBooks& k : parts) {
        const Asked a = AskedOf(trn, k);
        if (Window().named.count(a) || !PartItCanBe(trn, k)) continue;
        naming.insert(a);
        for (const TrnTradeShares& trade : B().trades)
            if (!k.whole && trade.transNo == k.transNo) partShares += std::abs(trade.shares);
        toAsk(a.year, a.transNo, a.journalNo, a.date, a.cents);
        (k.whole ? (k.recordedElsewhere ? wholeElsewhere : wholeNobody) : (k.recordedElsewhere ? elsewhere : nobody))
            << QStringLiteral("transaction ") + QString::number(k.transNo) + QStringLiteral(" of ") +
                   day(k.date) + QStringLiteral(" for ") + CentsText(k.cents) +
                   (k.year && k.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(k.year)
                                                : QString());
    }
    const auto partsOf = [&](const QStringList& named, const QString& who) {
        const QString fact = named.join(QStringLiteral(", ")) + who + QStringLiteral(", may be ") +
                             (named.size() == 1 ? QStringLiteral("a part") : QStringLiteral("parts")) +
                             QStringLiteral(" of its statement transaction of ") + CentsText(trn.t.cents);
        // Parts holding every share of a trade leave an amount no lot can take.
        const double shares = WholeSharesOf(trn.rows);
        said << fact + (shares > 1e-9 && partShares > shares - 1e-9
                            ? QStringLiteral(": if so, ") + EveryShareBookedText(shares, partShares, named.size() > 1)
                            : QStringLiteral(": if so, the rest needs a new split")) +
                QStringLiteral("; if not, a tick on the row asks first");
        facts << fact;
    };
    // A booking of its whole (or beyond) is no part of it: it may be the transaction itself.
    const auto itself = [&](const QStringList& named, const QString& who) {
        const QString fact = named.join(QStringLiteral(", ")) + who +
                             (named.size() == 1 ? QStringLiteral(", may be") : QStringLiteral(", may each be")) +
                             QStringLiteral(" this transaction");
        said << fact + QStringLiteral(": if so, the books hold it and the row stays unposted; if not, a tick on the "
                                      "row asks first");
        facts << fact;
    };
    const QString byNobody = QStringLiteral(", booked by another user or program and recorded for no statement transaction");
    const QString byAnother = QStringLiteral(", recorded for a statement transaction of this account that this "
                                             "statement does not give (under another ID, or loaded with or without IDs)");
    if (!wholeNobody.isEmpty()) itself(wholeNobody, byNobody);
    if (!wholeElsewhere.isEmpty()) itself(wholeElsewhere, byAnother);
    if (!nobody.isEmpty()) partsOf(nobody, byNobody);
    if (!elsewhere.isEmpty()) partsOf(elsewhere, byAnother);
    const QString why = said.join(QStringLiteral("; "));
    if (!now.isEmpty() && changedRefuses) {
        // Changed since, it stays in the books: no tick posts the row beside it.
        HeldAtLoadMark j;
        j.kind = HeldAtLoad::Refused;
        j.why = why;
        j.acct = trn.t.acct;
        j.id = trn.t.id;
        MarkRowsHeldAtLoad(trn.rows, std::move(j));
    } else if (!asked.empty()) {
        AskOnNextTick(trn.rows, trn.t.acct, trn.t.id, why,
                      HeldQuestionOf(trn.head, facts.join(QStringLiteral("; "))), std::move(asked));
    }
    return why;
}

} // namespace

QString BookedBeyondItsAmount(int row, qint32 payNo) {
    Q_UNUSED(payNo);
    BookedState& b = B();
    if (!b.active || !b.from.isValid() || row < 1 || row > int(b.keys.size())) return QString();
    const RunTrn trn = RunTrnOf(row);
    // A statement older than the newest one seen books nothing of it: the books keep the newer amount.
    if (!trn.account.newest) return OlderStatementRefusal(trn.account);
    // Nor one that may be a booking's transaction corrected or a like one, before the user said which.
    if (trn.account.correctionOrNew) return CorrectionOrNewText(trn.account);
    // Nor does a correction to nothing: the booking is the suite's user's to void.
    if (CorrectedToNothing(trn.account)) return CorrectedToNothingText(trn.account);
    // Nor beside a booking that can be it by what it is, unless the user said so at a tick.
    if (const QString like = LikeBookingsRefusal(trn); !like.isEmpty()) return like;
    if (trn.t.cents == 0) {
        // Nor of one that may be booked under another name: those bookings are named to void.
        if (!trn.account.counted.empty()) return QString();
        const std::vector<StatementBooking> others = ZeroHeldUnderAnotherName(trn.head, b.heads, b.keys, b.records);
        if (!others.empty()) return ZeroHeldUnderAnotherNameText(others);
        // A booking of its own the suite's user changed since is the user's to decide, named
        // before the 0.00 is booked beside it.
        return AskedAbout(trn, {}, trn.account.changed, true, {}, {}, b.namedNow);
    }
    BooksHeld held = HeldOf(trn.head, trn.rows, trn.t, b.records, &b.pendingRecords);
    if (held.whole) {
        // A line of the group the matching paired leaves the rest to the cap; a recorded booking
        // of it the suite's user changed since is still named, never passed over in silence. Nor
        // are bookings nobody recorded that may be parts of it: a line left beside the lines
        // paired asks about them as it would beside none.
        TrnIdentity t = trn.t;
        const StatementTrnAccount recorded = AccountOf(t, b.records, &b.pendingRecords);
        const bool besidePaired = !IsRowMatched(row) && std::any_of(trn.rows.begin(), trn.rows.end(), [](int r) {
                                      return IsRowMatched(r) && !IsRowPosted(r);
                                  });
        return AskedAbout(trn, {}, recorded.changed, true, {},
                          besidePaired ? PossiblePartsOf(trn) : std::vector<InBooks>{}, b.namedNow);
    }
    AddToldParts(trn, held);
    // A booking of it the suite's user changed since is in the books as it stands now: the row that
    // stands for the whole is not posted beside it (the old one is voided first), and a line only
    // where the lines can end at the whole with it.
    TrnIdentity t = trn.t;
    StatementTrnAccount recorded = AccountOf(t, b.records, &b.pendingRecords);
    if (!recorded.changed.empty() && trn.rows.size() == 1 && SignedCentsOfRow(row) == trn.t.cents) {
        const QString why = AskedAbout(trn, {}, recorded.changed, true, {}, {}, b.namedNow);
        if (!why.isEmpty()) return why;
    }
    const QString refused =
        HeldRefusal(trn, row, held, [&](int r) { return !IsRowPosted(r) && !b.pendingRows.count(r); });
    if (!refused.isEmpty()) return refused;
    std::vector<StatementBooking> elsewhere;
    for (const StatementBooking& r : ChangedUnderAnotherName(trn))
        if (std::none_of(recorded.changed.begin(), recorded.changed.end(), [&](const StatementBooking& c) {
                return c.year == r.year && c.transNo == r.transNo;
            }))
            elsewhere.push_back(r);
    return AskedAbout(trn, recorded.differ, recorded.changed, false, elsewhere, PossiblePartsOf(trn), b.namedNow);
}

QString BookedBeyondItsShares(int row) {
    BookedState& b = B();
    if (!b.active || !b.from.isValid() || row < 1 || row > int(b.keys.size())) return QString();
    const RunTrn trn = RunTrnOf(row);
    const QString symbol = GetTrnCell(ColRawSymbol, trn.head).trimmed();
    // The statement's units in the shares a row books (an option's contracts of 100 shares, a
    // bond's face in thousands), as the row's quantity and the bookings' shares are.
    const double whole = std::abs(CellLeadingNumber(ScaleQtyBySecType(
        vb::NumberText(WholeSharesOf(trn.rows)), GetTrnCell(ColRawSecType, trn.head).trimmed())));
    const double mine = std::abs(CellNumberOf(GetTrnCell(ColQty, row)));
    if (symbol.isEmpty() || whole < 1e-9 || mine < 1e-9) return QString();
    BooksHeld held = HeldOf(trn.head, trn.rows, trn.t, b.records, &b.pendingRecords);
    if (!held.whole) AddToldParts(trn, held);
    if (held.whole || held.shares + mine < whole + kShareTolerance) return QString();
    return QStringLiteral("its statement transaction of ") + SharesText(whole) +
           QStringLiteral(" shares is in the books for ") + SharesText(held.shares) +
           QStringLiteral(" shares already (booked ") + BookedByText(held.transNos, held.years) + QLatin1Char(')') +
           SharesHeldRestText(whole, held.shares, held.transNos.size() > 1);
}

bool StatementTrnBookedSinceRead(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt() || IsRowPosted(row) || IsRowMatched(row)) return false;
    const int head = StatementTrnHeads()[size_t(row)];
    BeginCheckOf([head](int r) { return r == head; });
    ReadBookedSinceGridRead();
    const bool booked = TakeBookedTrnOfRow(row) != 0;
    if (booked) {
        NoteBookedSinceReadReason(BookedRowReason(row));
        MatchTransactions(0);
        MatchBookedStatementTrns();
    }
    B() = BookedState{};
    return booked;
}

namespace {

// What the books hold of the row's statement transaction; `told` takes the bookings nobody
// recorded that it counts as the user's decided parts of it.
BookedOfTrn BookedOf(int row, bool possibleParts, bool told) {
    BookedOfTrn out;
    if (row < 1 || row > ReviewGrid().DataRowCnt() || IsRowPosted(row) || IsRowMatched(row)) return out;
    const int head = StatementTrnHeads()[size_t(row)];
    // The books read as a posting's check reads them, in a state of its own: a run's is kept.
    BookedState run = std::move(B());
    BeginCheckOf([head](int r) { return r == head; });
    BookedState& b = B();
    if (b.active && b.from.isValid()) {
        ReadBookedSinceGridRead();
        const RunTrn trn = RunTrnOf(row);
        BooksHeld held = HeldOf(trn.head, trn.rows, trn.t, b.records, nullptr);
        out.wholeCents = std::llabs(trn.t.cents);
        out.wholeShares = WholeSharesOf(trn.rows);
        if (!trn.account.newest || CorrectedToNothing(trn.account)) {
            out.cents = std::llabs(held.cents);
            out.refusal =
                trn.account.newest ? CorrectedToNothingText(trn.account) : OlderStatementRefusal(trn.account);
        } else if (const std::vector<StatementBooking> others =
                       trn.t.cents == 0 && trn.account.counted.empty()
                           ? ZeroHeldUnderAnotherName(trn.head, b.heads, b.keys, b.records)
                           : std::vector<StatementBooking>{};
                   !others.empty()) {
            // Nor of one the statement gives as 0.00 that may be booked under another name.
            qint64 cents = 0;
            for (const StatementBooking& r : others)
                cents += r.cents;
            out.cents = std::llabs(cents);
            out.refusal = ZeroHeldUnderAnotherNameText(others);
        } else if (held.whole) {
            out.cents = out.wholeCents;
            out.shares = out.wholeShares;
        } else {
            AddToldParts(trn, held);
            out.refusal = HeldRefusal(trn, row, held, [](int r) { return !IsRowPosted(r); });
            // In the transaction's own direction: a part booked against it (a split's line of
            // the other sign) counts down.
            out.cents = trn.t.cents < 0 ? -held.cents : held.cents;
            out.shares = std::abs(held.shares);
            std::vector<qint32> nos = held.transNos, years = held.years;
            years.resize(nos.size(), qint32(CurYear));
            // Bookings nobody recorded (or recorded from another copy of its statement) that a
            // Post would ask about as parts of it count too, but those the user said were not.
            for (const InBooks& k : PossiblePartsOf(trn)) {
                if (k.whole) continue;
                const Asked asked = AskedOf(trn, k);
                if (Window().told.count(asked) || !PartItCanBe(trn, k)) continue;
                if (!told && (!possibleParts || Window().named.count(asked))) continue;
                double shares = 0;
                for (const TrnTradeShares& trade : b.trades)
                    if (trade.transNo == k.transNo) {
                        shares = std::abs(trade.shares);
                        break;
                    }
                // A trade is split around a part only where the part sold or bought shares of it:
                // around cash alone the rest would carry every share (a Post asks about it).
                if (out.wholeShares > 1e-9 && shares <= 1e-9) continue;
                if (told) {
                    Window().named.insert(asked);
                    Window().told.insert(asked);
                }
                out.cents += k.cents;
                out.shares += shares;
                nos.push_back(k.transNo);
                years.push_back(k.year ? k.year : qint32(CurYear));
            }
            out.by = BookedByText(nos, years);
        }
    } else {
        RunTrn trn;
        trn.head = head;
        trn.rows = GroupRowsOf(head, StatementTrnHeads());
        const BooksHeld held = BooksHoldOfStatementTrn(row);
        trn.t.cents = held.of;
        out.wholeCents = std::llabs(held.of);
        out.wholeShares = WholeSharesOf(trn.rows);
        out.cents = held.whole ? out.wholeCents : held.of < 0 ? -held.cents : held.cents;
        out.shares = held.whole ? out.wholeShares : std::abs(held.shares);
        out.refusal = HeldRefusal(trn, row, held, [](int r) { return !IsRowPosted(r); });
        out.by = BookedByText(held.transNos, held.years);
    }
    B() = std::move(run);
    return out;
}

} // namespace

BookedOfTrn BookedOfStatementTrn(int row, bool possibleParts) {
    return BookedOf(row, possibleParts, false);
}

void BookedPartsTold(int row) {
    BookedOf(row, true, true);
}

std::map<int, QString> PossiblePartsHeldAtLoad(const std::vector<int>& heads, const std::vector<int>& heldInPart) {
    std::map<int, QString> held;
    if (heads.empty() && heldInPart.empty()) return held;
    std::unordered_set<int> wanted(heads.begin(), heads.end());
    const std::unordered_set<int> inPart(heldInPart.begin(), heldInPart.end());
    wanted.insert(heldInPart.begin(), heldInPart.end());
    BookedState run = std::move(B());
    BeginCheckOf([&](int r) { return wanted.count(r) > 0; });
    if (B().active && B().from.isValid()) {
        ReadBookedSinceGridRead();
        std::vector<int> all = heads;
        all.insert(all.end(), heldInPart.begin(), heldInPart.end());
        // A day whose books hold nothing but what this load pairs with its rows gives no part: its
        // rows are not judged one by one.
        const BookedState& b = B();
        const auto mayHoldAPart = [&](const QDate& day) {
            if (const auto it = b.inBooks.find(day); it != b.inBooks.end())
                for (const InBooks& k : it->second)
                    if (k.cents != 0 && (!b.matchedNos.count(k.transNo) || b.changedNos.count(k.transNo))) return true;
            if (b.from.year() == b.to.year() && b.from.year() == CurYear) return false;
            ReadOtherYears(B());
            return b.otherYearsInBooks.count(day) > 0;
        };
        for (int head : all) {
            if (head < 1 || head > int(B().keys.size()) || IsRowPosted(head) || IsRowMatched(head)) continue;
            if (!inPart.count(head) && !mayHoldAPart(TrnCellDate(ColDate, head))) continue;
            const RunTrn trn = RunTrnOf(head);
            const bool part = inPart.count(head) > 0;
            // (Of 0.00, only one the books hold shares of in part: told by its shares.)
            if ((trn.t.cents == 0 && !part) || !trn.account.newest || trn.account.correctionOrNew) continue;
            if (part && (trn.rows.size() > 1 || IsSplitAddedRow(head) || !ReviewRowWhole(head).isNull())) {
                // Lines of a split of it: each ticked one as the Post judges it (the first refused
                // is told by the statement transaction, the others by their own rows).
                QString first;
                for (int r : trn.rows) {
                    if (IsRowPosted(r) || IsRowMatched(r) || !IsPostChecked(r)) continue;
                    const QString why = BookedBeyondItsAmount(r, 0);
                    if (why.isEmpty()) continue;
                    const HeldAtLoadMark* j = HeldAtLoadMarkOf(r);
                    if (!j || j->kind == HeldAtLoad::None) {
                        HeldAtLoadMark refused;
                        refused.kind = HeldAtLoad::Refused;
                        refused.why = why;
                        refused.acct = trn.t.acct;
                        refused.id = trn.t.id;
                        MarkRowsHeldAtLoad({r}, std::move(refused));
                    } else if (j->why != why) {
                        continue;
                    }
                    if (first.isEmpty())
                        first = why;
                    else if (why != first)
                        NoteNotTicked(r, why);
                }
                if (!first.isEmpty()) held[head] = first;
                continue;
            }
            const std::vector<InBooks> parts = part ? std::vector<InBooks>{} : PossiblePartsOf(trn);
            if (!part && std::none_of(parts.begin(), parts.end(),
                                      [&](const InBooks& k) {
                                          return !Window().named.count(AskedOf(trn, k)) && PartItCanBe(trn, k);
                                      }))
                continue;
            const QString why = trn.t.cents != 0 ? BookedBeyondItsAmount(head, 0) : BookedBeyondItsShares(head);
            // Only where the Post's words are the tick's question, or (of a whole the books hold a
            // part of) its refusal: a tick then says it, as after that Post.
            const HeldAtLoadMark* j = HeldAtLoadMarkOf(head);
            if (!why.isEmpty() && j && j->why == why &&
                (j->kind == HeldAtLoad::UserDecides || (part && j->kind == HeldAtLoad::Refused))) {
                held[head] = why;
            } else if (!why.isEmpty() && part && !j) {
                HeldAtLoadMark refused;
                refused.kind = HeldAtLoad::Refused;
                refused.why = why;
                refused.acct = trn.t.acct;
                refused.id = trn.t.id;
                // A split of it offers the rest: its lines are the Post's cap's to judge.
                refused.wholeOnly = true;
                MarkRowsHeldAtLoad(trn.rows, std::move(refused));
                held[head] = why;
            } else {
                MarkRowsHeldAtLoad(trn.rows, HeldAtLoadMark{});
            }
        }
    }
    B() = std::move(run);
    return held;
}

std::vector<int> RowsBookedSinceRead(const std::function<bool(int)>& look, bool again) {
    BookedState run = std::move(B());
    std::vector<int> rows;
    BeginCheckOf(look);
    if (B().active && B().from.isValid()) {
        // What this window's posting runs wrote or found is no news.
        for (const auto& [transNo, seen] : run.seen)
            B().seen.emplace(transNo, seen);
        if (!again) B().taken.insert(run.taken.begin(), run.taken.end());
        // A booking a sale was split around is a part of it the user took, no booking of a whole:
        // its rows are not in the books by it, however the row left of it amounts.
        for (const Asked& part : Window().told)
            if (part.year == CurYear && part.journalNo == qint32(GetJournalNo())) B().taken.insert(part.transNo);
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
    b.runPosted.insert(transNo);
    b.pendingShares[transNo] = std::abs(CellNumberOf(GetTrnCell(ColQty, row)));
    Window().own.insert(transNo);
    if (row < 1 || row > int(b.keys.size()) || b.heads.empty()) return;
    const RunTrn trn = RunTrnOf(row);
    StatementBooking r;
    r.brokerAcct = trn.t.acct;
    r.trnId = RecordNameOf(trn.t);
    // Every name it has in this load: a later load without FITIDs finds it by its texts.
    r.textsId = trn.t.textsId;
    r.trnDate = trn.t.date;
    r.trnCents = trn.t.cents;
    r.year = qint32(CurYear);
    r.transNo = transNo;
    r.journalNo = qint32(GetJournalNo());
    r.date = TrnCellDate(ColDate, row);
    r.cents = SignedCentsOfRow(row);
    r.shares = b.pendingShares[transNo];
    // Its own statement's date, as the row carries it (none where that statement gave none).
    r.stmtDate = trn.t.dated.date;
    r.stmtFrom = trn.t.dated.from;
    r.stmtTo = trn.t.dated.to;
    r.postedBy = KeptRowsOwner();
    r.held = true;
    b.pendingRecords.push_back(r);
    b.pendingRows.insert(row);
}

void WriteBookedRecords() {
    BookedState& b = B();
    if (!b.pendingRecords.empty()) BookingsAdd(b.pendingRecords);
}

void BookedUnitCommitted() {
    BookedState& b = B();
    for (const auto& [transNo, seen] : b.pending)
        b.seen[transNo] = seen;
    b.pending.clear();
    b.pendingShares.clear();
    b.pendingRecords.clear();
    b.pendingRows.clear();
}

void BookedUnitUndone() {
    BookedState& b = B();
    for (const auto& p : b.pending) {
        Window().own.erase(p.first);
        b.runPosted.erase(p.first);
    }
    b.pending.clear();
    b.pendingShares.clear();
    b.pendingRecords.clear();
    b.pendingRows.clear();
}

void NoteBookedRunTold() {
    BookedState& b = B();
    Window().named.insert(b.namedNow.begin(), b.namedNow.end());
    b.namedNow.clear();
}

void NoteBookingsToldOfTrn(const QString& acct, const QString& id, const std::vector<StatementBooking>& bookings) {
    // (The books read beside the record name a booking by its amount alone, the record by its sign.)
    for (const StatementBooking& r : bookings)
        for (const qint64 cents : {r.nowCents, std::llabs(r.nowCents)})
            Window().named.insert({acct + QChar(0x1F) + id, r.year, r.transNo, r.journalNo, r.nowDate, cents});
}

int BookedRowCount() {
    return int(B().found.size());
}

std::vector<int> RowsFoundBookedByRun() {
    std::vector<int> rows;
    for (const auto& f : B().found)
        rows.push_back(f.first);
    return rows;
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

QString BookedRowReason(int row) {
    const BookedState& b = B();
    const auto recorded = row > 0 ? b.bookedRecorded.find(HeadOf(row)) : b.bookedRecorded.end();
    if (recorded == b.bookedRecorded.end() || recorded->second.empty())
        return QStringLiteral("its statement transaction is already in the books (posted meanwhile ") +
               files::ByWhom(QString(), files::Unknown::UserOrProgram) +
               QStringLiteral("); it is shown as matched");
    // The record says this program booked it, and when: a booking this window's picture of the
    // books held already (or one of another year's books) was made before the statement was
    // loaded, by whoever; only one booked since is another copy's meanwhile.
    // Each year numbers its own: a booking of another year's books is named with its year.
    QStringList named, namedByYear;
    bool meanwhile = false;
    // Who posted it meanwhile: users named by the record (this user's own name is this user's
    // other window); a record of an earlier version names nobody.
    QStringList postedBy;
    bool byThisRun = true;
    for (const StatementBooking& r : recorded->second) {
        byThisRun = byThisRun && r.year == CurYear && b.runPosted.count(r.transNo) > 0;
        named << QStringLiteral("transaction ") + QString::number(r.transNo) + QStringLiteral(" of ") +
                     r.date.toString(QStringLiteral("MM/dd/yyyy"));
        namedByYear << named.last() +
                           (r.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(r.year)
                                              : QString());
        if (r.year == CurYear && !b.seen.count(r.transNo) && b.changedNos.count(r.transNo)) {
            meanwhile = true;
            postedBy << r.postedBy;
        }
    }
    // This very Post booked it from another row of that statement transaction (another user's
    // copy of a kept line, say).
    if (byThisRun)
        return QStringLiteral("its statement transaction is already in the books (") + named.join(QStringLiteral(", ")) +
               QStringLiteral(", booked by this Post from another line of the same statement transaction); it is not "
                              "posted again");
    if (meanwhile) {
        return QStringLiteral("its statement transaction is already in the books (") +
               named.join(QStringLiteral(", ")) + QStringLiteral(", posted meanwhile ") +
               files::ByWhom(postedBy, files::Unknown::UserOrProgram) +
               QStringLiteral("); it is shown as matched");
    }
    return QStringLiteral("its statement transaction is already in the books (") +
           namedByYear.join(QStringLiteral(", ")) +
           QStringLiteral(", booked from a statement before this one was loaded); it is not posted again");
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
