#include "engine/record/rows_held_at_load.h"

#include "data/transactions/statement_bookings_table.h"
#include "engine/record/booked_rows.h"
#include "engine/record/existing_grid.h"
#include "engine/record/id_given_twice.h"
#include "engine/record/in_books_notes.h"
#include "engine/record/number_given_again.h"
#include "engine/record/shares_held.h"
#include "engine/rows/post_checks.h"
#include "engine/record/statement_trn.h"
#include "engine/record/statement_trn_account.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <tuple>
#include <vector>

namespace mv {

namespace {

QString Money(qint64 cents) {
    return QLocale(QLocale::English).toString(double(std::llabs(cents)) / 100.0, 'f', 2);
}

QString Day(const QDate& d) {
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

QString BookingText(const StatementBooking& r) {
    return QStringLiteral("transaction ") + QString::number(r.transNo) + QStringLiteral(" of ") +
           Day(r.date) +
           (r.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(r.year) : QString());
}

struct LoadTrn {
    LoadTrn(int h, const std::vector<int>& r) : head(h), rows(r) {}
    int head = 0;
    const std::vector<int>& rows; // its group's
    TrnIdentity* t = nullptr;     // once made (most of a large load's never are)
    bool open = false; // neither posted nor matched
    // `t` is made: a load whose days the record holds nothing of names a row only once the
    // books are found to hold it by what it is.
    bool identified = false;
};

// The judging's lists, their storage kept from one load to the next: fresh pages for a large
// load's lists cost more than the judging itself.
struct JudgingLists {
    std::vector<std::pair<int, std::vector<int>>> groups; // each statement transaction's rows, by its head
    std::vector<LoadTrn> trns;                             // of the groups' rows
    std::vector<TrnByContent> byContent;
};

// The kept lists while one judging uses them (another, were one to start inside it, has its own).
class JudgingListsInUse {
public:
    JudgingListsInUse() : m_taken(!s_busy) { s_busy = true; }
    ~JudgingListsInUse() {
        if (m_taken) s_busy = false;
    }
    JudgingListsInUse(const JudgingListsInUse&) = delete;
    JudgingListsInUse& operator=(const JudgingListsInUse&) = delete;
    JudgingLists& Lists() {
        static JudgingLists kept;
        JudgingLists& lists = m_taken ? kept : m_own;
        lists.trns.clear(); // (before the rows they refer to)
        lists.groups.clear();
        lists.byContent.clear();
        return lists;
    }

private:
    static inline bool s_busy = false;
    bool m_taken;
    JudgingLists m_own;
};

// Kept rows loaded of a file whose lines an earlier version wrote (no statement's date, owner or
// FITID on them): two users' lines of one transaction look as two like transactions of one amount
// do, and lines of a split as transactions of their own. Lines next to each other that make up
// the amount of another line of their look are taken for one transaction split; of each look and
// amount the first transaction stands, the rows of the others are asked about.
std::set<int> EarlierVersionCopies(const std::vector<LoadTrn>& trns, const std::vector<StatementTrnKey>& keys) {
    std::set<int> copies;
    if (!LoadedFromKeptRows()) return copies;
    std::map<QString, std::vector<int>> looks;
    for (const LoadTrn& l : trns) {
        if (!l.open || l.head < 1 || l.head > int(keys.size()) ||
            !std::all_of(l.rows.begin(), l.rows.end(), [](int r) { return ReviewRowDated(r).isNull(); }))
            continue;
        std::vector<int>& rows = looks[StatementTrnLookOfKey(keys[size_t(l.head - 1)].key)];
        rows.insert(rows.end(), l.rows.begin(), l.rows.end());
    }
    for (auto& [look, rows] : looks) {
        if (rows.size() < 2) continue;
        std::sort(rows.begin(), rows.end());
        const size_t n = rows.size();
        std::vector<qint64> cents(n);
        for (size_t i = 0; i < n; ++i)
            cents[i] = SignedCentsOfRow(rows[i]);
        std::unordered_map<qint64, int> ofAmount;
        for (qint64 c : cents)
            ++ofAmount[c];
        // The lines' transactions, in order: a run of lines making up another line's amount is one
        // (a split gives a few lines).
        constexpr size_t kSplitLines = 8;
        std::vector<std::pair<size_t, size_t>> units; // first and last line
        for (size_t i = 0; i < n;) {
            size_t last = i;
            qint64 sum = cents[i];
            for (size_t j = i + 1; j < n && j < i + kSplitLines; ++j) {
                sum += cents[j];
                const auto of = ofAmount.find(sum);
                if (of == ofAmount.end()) continue;
                int inside = 0;
                for (size_t k = i; k <= j; ++k)
                    inside += cents[k] == sum ? 1 : 0;
                if (of->second > inside) last = j;
            }
            units.push_back({i, last});
            i = last + 1;
        }
        std::set<qint64> seen;
        for (const auto& [first, last] : units) {
            qint64 net = 0;
            for (size_t i = first; i <= last; ++i)
                net += cents[i];
            if (seen.insert(net).second) continue;
            for (size_t i = first; i <= last; ++i)
                copies.insert(rows[i]);
        }
    }
    return copies;
}

QString EarlierCopyText(const std::vector<int>& rows) {
    qint64 net = 0;
    for (int r : rows)
        net += SignedCentsOfRow(r);
    return QStringLiteral("kept by an earlier version beside lines of the same day, texts and amount (") +
           Money(net) +
           QStringLiteral("), it may be another user's copy of that line rather than a transaction of its own");
}

// What the books hold of a statement transaction whose held bookings make up its whole amount.
QString HeldWholeText(qint64 whole, const std::vector<StatementBooking>& counted) {
    QStringList named;
    for (const StatementBooking& r : counted)
        named << BookingText(r);
    return QStringLiteral("its statement transaction of ") + Money(whole) +
           QStringLiteral(" is in the books already as ") + named.join(QStringLiteral(", ")) +
           QStringLiteral("; nothing of it is left to book");
}

// What the books hold of a statement transaction beyond its whole.
QString HeldBeyondText(qint64 whole, qint64 held, const std::vector<StatementBooking>& counted) {
    QStringList named;
    for (const StatementBooking& r : counted)
        named << BookingText(r);
    return QStringLiteral("its statement transaction of ") + Money(whole) + QStringLiteral(" is in the books for ") +
           Money(held) + QStringLiteral(" already as ") + named.join(QStringLiteral(", ")) +
           QStringLiteral("; nothing of it is left to book");
}

// Each booking the suite's user changed since, as it was booked and as it is now.
QString ChangedBookings(const std::vector<StatementBooking>& changed) {
    QStringList now;
    for (const StatementBooking& r : changed)
        now << QStringLiteral("transaction ") + QString::number(r.transNo) +
                   (r.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(r.year)
                                      : QString()) +
                   QStringLiteral(", booked for ") + Money(r.cents) + QStringLiteral(" on ") + Day(r.date) +
                   QStringLiteral(" for this statement transaction, is now of ") + Day(r.nowDate) +
                   QStringLiteral(" for ") + Money(r.nowCents);
    return now.join(QStringLiteral(", ")) + QStringLiteral(" (changed in the books since): the books hold ");
}

// A booking of the statement transaction the suite's user changed since is in the books: the row
// is not booked beside it.
QString ChangedText(const std::vector<StatementBooking>& changed) {
    const bool one = changed.size() == 1;
    return ChangedBookings(changed) + (one ? QStringLiteral("it") : QStringLiteral("them")) +
           QStringLiteral(", so the row is not posted beside ") + (one ? QStringLiteral("it") : QStringLiteral("them")) +
           QStringLiteral("; a new booking of it needs the old one voided in the suite first (what is left of it, if "
                          "any, is posted by a split of the row)");
}

// Of a line of a split beside bookings the suite's user changed since: they are parts as they stand.
QString ChangedPartsText(const std::vector<StatementBooking>& changed) {
    const bool one = changed.size() == 1;
    return ChangedBookings(changed) +
           (one ? QStringLiteral("it as a part of it as it stands now") : QStringLiteral("them as parts of it as they stand now")) +
           QStringLiteral("; a tick asks before a line is posted beside ") + (one ? QStringLiteral("it") : QStringLiteral("them"));
}

QString VoidedText(const std::vector<StatementBooking>& voided) {
    QStringList named;
    for (const StatementBooking& r : voided)
        named << BookingText(r) + QStringLiteral(" for ") + Money(r.cents);
    return named.join(QStringLiteral(", ")) +
           (voided.size() == 1 ? QStringLiteral(", its booking, was voided")
                               : QStringLiteral(", its bookings, were voided")) +
           QStringLiteral(" in the books since: a tick asks before it is posted again");
}

QString VoidedQuestion(int head, const std::vector<StatementBooking>& voided,
                       const std::vector<StatementBooking>& likeOnes = {}) {
    QStringList named, like;
    for (const StatementBooking& r : voided)
        named << BookingText(r) + QStringLiteral(" for ") + Money(r.cents);
    for (const StatementBooking& r : likeOnes)
        like << BookingText(r) + QStringLiteral(" for ") + Money(r.nowCents);
    return HeldRowWords(head) + QStringLiteral(": ") + named.join(QStringLiteral(", ")) +
           (voided.size() == 1 ? QStringLiteral(", its booking, was voided")
                               : QStringLiteral(", its bookings, were voided")) +
           QStringLiteral(" in the books since") +
           (like.isEmpty() ? QString()
                           : QStringLiteral(" (") + like.join(QStringLiteral(", ")) +
                                 QStringLiteral(" beside it is of a like transaction of another FITID)")) +
           QStringLiteral(".\r\n\r\nTick it to be posted again?");
}

// Bookings that may be the statement transaction by what it is.
QString LikeText(const std::vector<BookedLikeIt>& like) {
    const bool one = BookedLikeItWays(like) == 1;
    return BookedLikeItTexts(like) + (one ? QStringLiteral(", may be") : QStringLiteral(", may each be")) +
           QStringLiteral(" this transaction, booked under another name or by hand: a tick asks before it is "
                          "posted beside ") +
           (like.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}


// A record of a statement transaction of the account and amount of this one, of a day that can be
// its own (the matching's days, as the pairing by content takes them).
bool SameTrnByContent(const StatementBooking& r, const TrnIdentity& t, const TrnByContent& c) {
    return r.brokerAcct == t.acct && r.trnCents == t.cents &&
           RecordDayCanBe(r.trnDate, DatedAsPosted(r), r.nowCheckNo, t.date, c.ownId, c.idClass, c.id);
}

// Whether a live booking may be the transaction of a voided one booked again: not where both
// were recorded under different FITIDs, unless one name of its texts and place (given a
// transaction alone of its look) names both (a FITID the bank re-issued).
bool MayBeBookedAgain(const StatementBooking& live, const StatementBooking& voided) {
    const QLatin1StringView fitId("F:");
    if (!live.trnId.startsWith(fitId) || !voided.trnId.startsWith(fitId) || live.trnId == voided.trnId) return true;
    return !live.textsId.isEmpty() && live.textsId == voided.textsId;
}

// The tick on a row that may be a booking's transaction corrected or a like one of its own asks
// which; Cancel, the default, books nothing. A correction offers the difference as the load offers
// one (the row split into what is held, matched, and the rest, ticked); a new transaction is
// posted whole beside the booking.
bool AskCorrectionOrNew(int row, const HeldAtLoadMark& mark) {
    const StatementBooking r = mark.maybeCorrected;
    const qint64 rowsCents = mark.rowsCents;
    const QString booking = BookingText(r) + QStringLiteral(" for ") + Money(r.cents);
    const qint64 difference = rowsCents - r.cents;
    // The booking's statement newer by the dates both give: a correction books nothing of this one.
    const QDate dated = StatementDatingOfRow(row).date;
    const bool older = r.stmtDate.isValid() && dated.isValid() && r.stmtDate > dated;
    const QString prompt =
        HeldRowWords(row) + QStringLiteral(": ") + booking +
        QStringLiteral(" is in the books under the same texts, booked from another statement. This row "
                       "may be that transaction corrected since, or a new transaction like it.\r\n\r\n") +
        QStringLiteral("Is it a correction of ") + booking + QStringLiteral("?\r\n") +
        (older ? QStringLiteral("Yes: a correction (that statement is the newer: nothing of this row is booked).\r\n")
               : QStringLiteral("Yes: a correction (the Post books the difference, ") +
                     (difference < 0 ? QStringLiteral("-") : QString()) + Money(difference) + QStringLiteral(").\r\n")) +
        QStringLiteral("No: a new transaction (the Post books it whole, ") + Money(rowsCents) +
        QStringLiteral(").\r\n") + QStringLiteral("Cancel: leave it unticked.");
    const int answer = vb::MsgBox(prompt, vb::vbYesNoCancel | vb::vbQuestion | vb::vbDefaultButton3);
    if (answer != vb::vbYes && answer != vb::vbNo) return false;
    const bool correction = answer == vb::vbYes;
    NoteCorrectionOrLikeOne(r, rowsCents, !correction);
    if (correction && older) return false;
    DecideHeldAtLoad(row, correction ? QStringLiteral("Ticked to be posted: the difference to ") + booking +
                                           QStringLiteral(", as its correction.")
                                     : QStringLiteral("Ticked to be posted: a new transaction beside ") + booking +
                                           QLatin1Char('.'));
    if (correction) OfferCorrectedDifferences(true, row);
    return true;
}

} // namespace

void ForgetRowsHeldAtLoad() {
    ForgetHeldAtLoadMarks();
}

namespace {

void JudgeRows(const std::set<int>* only) {
    if (!only) ForgetRowsHeldAtLoad();
    const int n = ReviewGrid().DataRowCnt();
    if (n <= 0) return;
    const auto keysHeld = SharedReviewRowTrnKeys();
    const std::vector<StatementTrnKey>& keys = *keysHeld;
    const std::vector<int> heads = StatementTrnHeads(keys);
    // Each statement transaction's rows, by its head in order (a flat list: a large load's
    // thousands of groups are each one row).
    JudgingListsInUse inUse;
    JudgingLists& lists = inUse.Lists();
    std::vector<std::pair<int, std::vector<int>>>& groups = lists.groups;
    std::vector<int> groupOf(size_t(n) + 1, -1); // by head
    for (int row = 1; row <= n; ++row)
        if (heads[size_t(row)] == row) {
            groupOf[size_t(row)] = int(groups.size());
            groups.emplace_back(row, std::vector<int>());
        }
    bool sorted = true;
    QDate from, to;
    for (int row = 1; row <= n; ++row) {
        const int head = heads[size_t(row)];
        int& group = groupOf[size_t(head)];
        if (group < 0) {
            sorted = false;
            group = int(groups.size());
            groups.emplace_back(head, std::vector<int>());
        }
        groups[size_t(group)].second.push_back(row);
        const QDate d = TrnCellDate(ColDate, row);
        if (!d.isValid()) continue;
        if (!from.isValid() || d < from) from = d;
        if (!to.isValid() || d > to) to = d;
    }
    if (!from.isValid()) return;
    if (!sorted) {
        std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t g = 0; g < groups.size(); ++g)
            groupOf[size_t(groups[g].first)] = int(g);
    }
    // Of kept rows: the lines an earlier version wrote (no statement's date) of a statement
    // transaction this version's lines give too are another user's copies of it: not booked.
    std::vector<std::vector<int>> besideDated;
    const std::set<int> besideDatedHeads = LoadedFromKeptRows() ? EarlierCopyHeads(heads, keys) : std::set<int>();
    for (const auto& [head, rows] : groups)
        if (besideDatedHeads.count(head)) besideDated.push_back(rows);
    const auto rowsOf = [&](int head) -> const std::vector<int>& { return groups[size_t(groupOf[size_t(head)])].second; };
    // The record of the load's days, as the matching reads it: in one query.
    const int days = WidestMatchDays();
    const std::vector<StatementBooking> records =
        BookingsTableThere()
            ? BookingsOfDays(AccountsOfRows(heads), qint32(GetJournalNo()), from.addDays(-days), to.addDays(days))
            : std::vector<StatementBooking>();
    const bool anyRecord = std::any_of(records.begin(), records.end(), [](const StatementBooking& r) {
        return r.held || r.voided || ChangedSince(r);
    });
    std::vector<int> headRows;
    for (const auto& group : groups)
        if (!besideDatedHeads.count(group.first)) headRows.push_back(group.first);
    const PlacedKeys placed = LikePlaces(
        headRows, keys, [&](int head) { return rowsOf(head); }, records);
    QHash<QString, std::vector<const StatementBooking*>> byName, byFileDigest;
    for (const StatementBooking& r : records) {
        byName[r.brokerAcct + QChar(0x1F) + r.trnId].push_back(&r);
        // A load without FITIDs names one recorded under its own ID by its texts and place.
        if (!r.textsId.isEmpty()) byName[r.brokerAcct + QChar(0x1F) + r.textsId].push_back(&r);
        if (r.trnId.startsWith(QLatin1String("P:")))
            byFileDigest[r.brokerAcct + QChar(0x1F) + r.trnId.right(40)].push_back(&r);
    }
    // The names the load's statement transactions hold: a record under one of them is the load's
    // (made when a record asks).
    std::optional<LoadNames> namesMade;
    const auto loadNames = [&]() -> const LoadNames& {
        if (!namesMade) namesMade.emplace(NamesOfLoad(heads, rowsOf, keys, placed, records));
        return *namesMade;
    };
    std::deque<TrnIdentity> identities; // the LoadTrns' (they keep their places)
    const auto identify = [&](LoadTrn& l) {
        if (l.identified) return;
        l.identified = true;
        l.t = &identities.emplace_back(IdentityOf(l.head, l.rows, PlacedKeyOf(placed, l.head, keys)));
        NameOtherYearsBooking(*l.t, l.head, records);
        // Lines of a split are of the whole they carry.
        if (l.t->part && l.t->partOf) l.t->cents = *l.t->partOf;
    };
    std::vector<LoadTrn>& trns = lists.trns;
    trns.reserve(groups.size());
    // The voided bookings told to a transaction of the load by its content.
    QSet<std::pair<qint32, qint32>> voidedTold;
    for (const auto& [head, rows] : groups) {
        if (only && std::none_of(rows.begin(), rows.end(), [&](int r) { return only->count(r) > 0; })) continue;
        if (besideDatedHeads.count(head)) continue;
        const bool open =
            std::none_of(rows.begin(), rows.end(), [](int r) { return IsRowPosted(r) || IsRowMatched(r); });
        // Rows shown in the books, none a line of a whole: nothing of them is judged.
        if (!open && ReviewRowWhole(rows.front()).isNull() && !LoadedFromKeptRows()) continue;
        LoadTrn& l = trns.emplace_back(head, rows);
        l.open = open;
        if (anyRecord || !l.open) identify(l);
    }
    const std::set<int> copies = EarlierVersionCopies(trns, keys);
    // The keys whose copy the books hold (shown matched): the transaction is in them.
    QSet<QString> copyMatched;
    for (const std::vector<int>& rows : besideDated)
        if (std::any_of(rows.begin(), rows.end(), [](int r) { return IsRowMatched(r) && !IsRowPosted(r); }))
            copyMatched.insert(keys[size_t(rows.front() - 1)].key);
    for (const std::vector<int>& rows : besideDated) {
        if (only && std::none_of(rows.begin(), rows.end(), [&](int r) { return only->count(r) > 0; })) continue;
        if (std::any_of(rows.begin(), rows.end(), [](int r) { return IsRowPosted(r) || IsRowMatched(r); })) continue;
        // Its place and texts are the line's: the same transaction, which the line stands for.
        HeldAtLoadMark j;
        j.kind = HeldAtLoad::Refused;
        j.why = QStringLiteral("kept by an earlier version beside this version's line of the same statement "
                               "transaction, it is another user's copy of that line; the line stands for the "
                               "transaction, so nothing of the copy is booked");
        j.kept = true;
        for (int r : rows)
            UncheckPostRow(r);
        NoteNotTicked(rows.front(), j.why);
        MarkRowsHeldAtLoad(rows, std::move(j));
    }
    // One transaction the statement gives twice under one ID: the first row books it, the others
    // are held (the Post would refuse them as booked from the first).
    const std::set<int> repeats = RepeatedUnderOneId(groups, besideDatedHeads, [&](int head) {
        const TrnIdentity t = IdentityOf(head, rowsOf(head), PlacedKeyOf(placed, head, keys));
        return t.acct + QChar(0x1F) + t.id;
    });
    // Those nothing held under their own names: the books are asked what they are.
    std::vector<TrnByContent>& byContent = lists.byContent;
    std::vector<LoadTrn*> trnOf(size_t(n) + 1, nullptr); // by head
    std::vector<int> heldInPart; // rows that stand for a whole the books hold a part of
    for (LoadTrn& l : trns) {
        if (l.open && repeats.count(l.head)) {
            identify(l);
            HeldAtLoadMark j = RepeatedUnderOneIdMark(l.head, l.t->acct, l.t->id);
            for (int r : l.rows)
                UncheckPostRow(r);
            NoteNotTicked(l.head, j.why);
            MarkRowsHeldAtLoad(l.rows, std::move(j));
            continue;
        }
        if (l.open && std::all_of(l.rows.begin(), l.rows.end(), [&](int r) { return copies.count(r) > 0; })) {
            HeldAtLoadMark j;
            j.kind = HeldAtLoad::UserDecides;
            j.why = EarlierCopyText(l.rows);
            j.ask = HeldQuestionOf(l.head, j.why);
            j.kept = true;
            for (int r : l.rows)
                UncheckPostRow(r);
            NoteNotTicked(l.head, j.why);
            MarkRowsHeldAtLoad(l.rows, std::move(j));
            continue;
        }
        if (l.open && copyMatched.contains(keys[size_t(l.head - 1)].key)) {
            HeldAtLoadMark j;
            j.kind = HeldAtLoad::Refused;
            j.why = QStringLiteral("its statement transaction is in the books already, another user's copy of its "
                                   "line shown matched; nothing of it is left to book");
            if (l.t) {
                j.acct = l.t->acct;
                j.id = l.t->id;
            }
            for (int r : l.rows)
                UncheckPostRow(r);
            NoteNotTicked(l.head, j.why);
            MarkRowsHeldAtLoad(l.rows, std::move(j));
            continue;
        }
        if (!l.open) {
            // Lines of a transaction whose lines shown matched hold its whole already: the others
            // (another user's copies of them) are not to post.
            if (!l.t->partOf) continue;
            qint64 paired = 0;
            std::vector<int> left;
            for (int r : l.rows) {
                if (IsRowPosted(r)) continue;
                if (IsRowMatched(r))
                    paired += SignedCentsOfRow(r);
                else
                    left.push_back(r);
            }
            if (paired == 0 || paired != *l.t->partOf || left.empty()) continue;
            HeldAtLoadMark j;
            j.kind = HeldAtLoad::Refused;
            j.why = QStringLiteral("its statement transaction of ") + Money(paired) +
                    QStringLiteral(" is in the books already, its lines shown matched; nothing of it is left to book");
            j.acct = l.t->acct;
            j.id = l.t->id;
            for (int r : left)
                UncheckPostRow(r);
            NoteNotTicked(left.front(), j.why);
            MarkRowsHeldAtLoad(left, std::move(j));
            continue;
        }
        if (!l.identified) {
            // Nothing recorded in its days: only what the books hold by what it is can be it.
            byContent.push_back(TrnByContentOf(l.head, l.rows, HasOwnId(l.head)));
            trnOf[size_t(l.head)] = &l;
            continue;
        }
        TrnIdentity& t = *l.t;
        std::vector<StatementBooking> mine;
        if (anyRecord) {
            const auto consider = [&](const QString& name,
                                      const QHash<QString, std::vector<const StatementBooking*>>& index) {
                for (const StatementBooking* r : index.value(t.acct + QChar(0x1F) + name))
                    if (RecordedForIt(t, *r) &&
                        std::none_of(mine.begin(), mine.end(), [&](const StatementBooking& m) {
                            return m.year == r->year && m.transNo == r->transNo && m.trnId == r->trnId;
                        }))
                        mine.push_back(*r);
            };
            for (const QString& id : t.AllIds()) {
                consider(id, byName);
                if (id.startsWith(QLatin1String("P:"))) consider(id.right(40), byFileDigest);
            }
        }
        HeldAtLoadMark j;
        j.acct = t.acct;
        j.id = t.id;
        bool told = false; // the matching told it already
        StatementTrnAccount account;
        if (!mine.empty()) account = AccountOf(t, mine, nullptr, &records);
        if (!mine.empty() && account.correctionOrNew) {
            // A booking under its texts and place alone, from a statement of other days: this one
            // corrected, or a like one alone in its download. The tick asks which.
            j.kind = HeldAtLoad::UserDecides;
            j.why = CorrectionOrNewText(account);
            j.asksWhich = true;
            j.maybeCorrected = account.maybeCorrected;
            j.rowsCents = t.rowsCents;
        } else if (!mine.empty() && !account.newest) {
            j.kind = HeldAtLoad::Refused;
            j.why = OlderStatementRefusal(account);
            told = true;
        } else if (!mine.empty() && CorrectedToNothing(account)) {
            j.kind = HeldAtLoad::Refused;
            j.why = CorrectedToNothingText(account);
            told = true;
        } else if (!account.counted.empty() && account.whole != 0) {
            // As the Post's cap counts it: a booking of 0.00 holds nothing of an amount given since.
            qint64 held = 0;
            for (const StatementBooking& r : account.counted)
                held += r.cents;
            if (held == account.whole) {
                j.kind = HeldAtLoad::Refused;
                j.why = HeldWholeText(account.whole, account.counted);
                // Held in another year's books: the matching left it unticked and told it so.
                told = std::any_of(account.counted.begin(), account.counted.end(),
                                   [](const StatementBooking& r) { return r.year != CurYear; });
            } else if ((account.whole > 0 ? held > account.whole : held < account.whole) &&
                       std::none_of(l.rows.begin(), l.rows.end(), [&](int r) {
                           const qint64 c = SignedCentsOfRow(r);
                           return c != 0 && (c < 0) != (account.whole < 0);
                       })) {
                // The books hold more of it already, and no line of it brings that back: nothing
                // of it is left to book (but what a split of the row that stands for it offers).
                j.kind = HeldAtLoad::Refused;
                j.why = HeldBeyondText(account.whole, held, account.counted);
                j.wholeOnly = l.rows.size() == 1 && !IsSplitAddedRow(l.head) && ReviewRowWhole(l.head).isNull();
            } else if (held != 0) {
                // The row that stands for it, or lines of a split of it, beside a part in the books.
                heldInPart.push_back(l.head);
            }
        } else if (!account.counted.empty() &&
                   HeldInParts(account.counted, account.held, account.whole, l.head, l.rows)) {
            // Shares for no cash, some of them in the books: told by its shares, as the Post does.
            heldInPart.push_back(l.head);
        }
        if (j.kind == HeldAtLoad::None && !account.changed.empty()) {
            // Changed by the suite's user, it is in the books still: not booked beside it.
            j.kind = HeldAtLoad::Refused;
            j.why = ChangedText(account.changed);
            j.changed = account.changed;
            j.wholeOnly = true;
            // Its lines: each a part beside them, counted as they stand now; a tick asks.
            auto lines = std::make_shared<HeldAtLoadMark>();
            lines->kind = HeldAtLoad::UserDecides;
            lines->why = ChangedPartsText(account.changed);
            lines->ask = HeldQuestionOf(l.head, lines->why);
            lines->acct = t.acct;
            lines->id = t.id;
            lines->changed = account.changed;
            j.lines = std::move(lines);
        }
        if (j.kind == HeldAtLoad::None && !account.inDoubt.empty()) {
            // Its booking's number holds a transaction its names cannot tell for that booking
            // changed or another: asked, No the default.
            j.kind = HeldAtLoad::UserDecides;
            j.why = NumberInDoubtText(account.inDoubt);
            j.ask = HeldQuestionOf(l.head, j.why);
            j.changed = account.inDoubt;
        }
        if (j.kind == HeldAtLoad::None && anyRecord) {
            // A booking recorded under a name this load does not hold, for a statement transaction
            // of its account and amount of a day that can be its own, changed since: as likely this
            // one's, asked about.
            std::vector<StatementBooking> changed;
            const TrnByContent byDay = TrnByContentOf(l.head, l.rows, IsOwnIdName(t.id));
            for (const StatementBooking& r : records)
                if (ChangedSince(r) && SameTrnByContent(r, t, byDay) && !loadNames().Holds(r) &&
                    std::none_of(changed.begin(), changed.end(), [&](const StatementBooking& c) {
                        return c.year == r.year && c.transNo == r.transNo;
                    }))
                    changed.push_back(r);
            if (!changed.empty()) {
                j.kind = HeldAtLoad::UserDecides;
                std::vector<BookedLikeIt> like;
                for (const StatementBooking& r : changed)
                    like.push_back({r.year, r.transNo, r.nowDate, r.nowCents, true, r.postedBy});
                j.why = ChangedText(changed);
                j.ask = LikeQuestionOf(l.head, like);
                j.changed = changed;
                j.asked = changed;
            } else if (account.counted.empty() && t.cents != 0) {
                // (A 0.00 whose booking was voided, as it asked, has nothing to post again.)
                std::vector<StatementBooking> voided, likeOnes;
                for (const StatementBooking& r : mine)
                    if (VoidedAsBooked(r, t.payee, t.account)) voided.push_back(r);
                // Under a name the load does not hold (it comes back without FITIDs, or as a QIF
                // or a CSV): a voided booking of its account, day and amount is as likely this
                // one's, one booking for one transaction, as many as the live bookings of that
                // look recorded since (one booked again) leave.
                if (voided.empty()) {
                    std::vector<const StatementBooking*> voids, lives;
                    const TrnByContent c = TrnByContentOf(l.head, l.rows, IsOwnIdName(t.id));
                    for (const StatementBooking& r : records)
                        if (SameTrnByContent(r, t, c) && !loadNames().Holds(r)) {
                            if (VoidedAsBooked(r, t.payee, t.account) && !voidedTold.contains({r.year, r.transNo}))
                                voids.push_back(&r);
                            else if (!r.voided && r.held)
                                lives.push_back(&r);
                        }
                    // Nearest day first.
                    const auto apart = [&](const StatementBooking* r) { return std::abs(r->trnDate.daysTo(t.date)); };
                    std::stable_sort(voids.begin(), voids.end(), [&](const StatementBooking* x, const StatementBooking* y) {
                        return apart(x) < apart(y);
                    });
                    // Each live booking takes the place of one voided booking it may be the
                    // transaction booked again of (not one of another FITID: a like transaction).
                    std::vector<bool> taken(lives.size());
                    for (const StatementBooking* v : voids) {
                        bool again = false;
                        for (size_t i = 0; i < lives.size() && !again; ++i)
                            if (!taken[i] && MayBeBookedAgain(*lives[i], *v)) taken[i] = again = true;
                        if (again) continue;
                        voidedTold.insert({v->year, v->transNo});
                        voided.push_back(*v);
                        // The live ones of its look are like transactions' bookings: a Yes posts
                        // it beside them.
                        for (const StatementBooking* live : lives)
                            if (!MayBeBookedAgain(*live, *v)) likeOnes.push_back(*live);
                        break;
                    }
                }
                if (!voided.empty()) {
                    j.kind = HeldAtLoad::UserDecides;
                    j.why = VoidedText(voided);
                    j.ask = VoidedQuestion(l.head, voided, likeOnes);
                    j.asked = likeOnes;
                }
            }
        }
        if (j.kind == HeldAtLoad::None) {
            if (account.counted.empty()) {
                byContent.push_back(TrnByContentOf(l.head, l.rows, IsOwnIdName(l.t->id)));
                trnOf[size_t(l.head)] = &l;
            }
            continue;
        }
        for (int r : l.rows)
            if (!j.wholeOnly || j.lines || (!IsSplitAddedRow(r) && ReviewRowWhole(r).isNull())) UncheckPostRow(r);
        if (!told) NoteNotTicked(l.head, j.why);
        MarkRowsHeldAtLoad(l.rows, std::move(j));
    }
    // Bookings that can be a statement transaction by what it is, in any year's books.
    const std::map<int, std::vector<BookedLikeIt>> like =
        PairByContent(byContent, records, byContent.empty() ? std::vector<TrnOfDays>() : [&] {
            std::vector<TrnOfDays> unrecorded = OtherYearsBookings(from.addDays(-days), to.addDays(days));
            std::unordered_set<qint64> wanted;
            for (const TrnByContent& c : byContent)
                wanted.insert(std::llabs(c.cents));
            std::vector<TrnOfDays> thisYear =
                UnpairedThisYearsBookings(from.addDays(-days), to.addDays(days), wanted);
            // Judged again after the load: what the grid shows that the books no longer hold so
            // (deleted, voided or changed since) is none of them.
            if (only && !thisYear.empty() && ExistingTrnBooksWrittenSinceRead()) {
                std::vector<std::pair<long, int>> shown;
                for (const TrnOfDays& t : thisYear)
                    shown.push_back({long(t.transNo), ExistingRowOfTransNo(t.transNo)});
                const std::vector<long> gone = ExistingTrnsNotAsShown(shown);
                std::erase_if(thisYear, [&](const TrnOfDays& t) {
                    return std::find(gone.begin(), gone.end(), long(t.transNo)) != gone.end();
                });
            }
            unrecorded.insert(unrecorded.end(), thisYear.begin(), thisYear.end());
            return unrecorded;
        }(),
                      [&](const StatementBooking& r) { return loadNames().Holds(r); });
    for (const auto& [head, bookings] : like) {
        LoadTrn& l = *trnOf.at(size_t(head));
        identify(l);
        HeldAtLoadMark j;
        j.kind = HeldAtLoad::UserDecides;
        j.acct = l.t->acct;
        j.id = l.t->id;
        j.why = LikeText(bookings);
        j.ask = LikeQuestionOf(head, bookings);
        for (const BookedLikeIt& b : bookings) {
            StatementBooking named;
            named.year = b.year;
            named.transNo = b.transNo;
            named.journalNo = qint32(GetJournalNo());
            named.date = named.nowDate = b.date;
            named.cents = named.nowCents = b.cents;
            j.asked.push_back(named);
        }
        for (int r : l.rows)
            UncheckPostRow(r);
        NoteNotTicked(head, j.why);
        MarkRowsHeldAtLoad(l.rows, std::move(j));
    }
    // A ticked row beside a booking of its day that may be a part of it (booked by hand, or
    // recorded under a name this load does not hold): where a Post would name it so, the row waits
    // for its tick's question, the Post's words in the status. A row that stands for a whole the
    // books hold a part of is refused as that Post refuses it. The books are read once for them all.
    const std::unordered_set<int> inPart(heldInPart.begin(), heldInPart.end());
    std::vector<int> beside;
    for (const LoadTrn& l : trns) {
        if (!l.open || inPart.count(l.head)) continue;
        if (const HeldAtLoadMark* m = HeldAtLoadMarkOf(l.head); m && m->kind != HeldAtLoad::None) continue;
        if (std::any_of(l.rows.begin(), l.rows.end(), [](int r) { return IsPostChecked(r); })) beside.push_back(l.head);
    }
    for (const auto& [head, why] : PossiblePartsHeldAtLoad(beside, heldInPart)) {
        // (Of a split's lines, those judged: the status names the first.)
        int told = 0;
        for (int r : rowsOf(head)) {
            const HeldAtLoadMark* m = HeldAtLoadMarkOf(r);
            if (!m || m->kind == HeldAtLoad::None) continue;
            UncheckPostRow(r);
            if (!told && m->why == why) told = r;
        }
        NoteNotTicked(told ? told : head, why);
    }
}

} // namespace

void JudgeRowsHeldAtLoad() {
    JudgeRows(nullptr);
}

void JudgeRowsHeldAtLoad(const std::set<int>& rows) {
    if (!rows.empty()) JudgeRows(&rows);
}

bool JudgeRowHeldAtLoadAgain(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt() || IsRowPosted(row)) return false;
    const HeldAtLoadMark* mark = HeldAtLoadMarkOf(row);
    if (!mark || mark->kept || !ExistingTrnBooksWrittenSinceRead()) return false;
    const HeldAtLoad kind = mark->kind;
    const QString why = mark->why, told = mark->told;
    const bool decided = mark->decided;
    const std::vector<int> heads = StatementTrnHeads();
    std::vector<int> rows;
    for (int r = 1; r < int(heads.size()); ++r)
        if (heads[size_t(r)] == heads[size_t(row)]) rows.push_back(r);
    // The tick being made stays for the window's check of it.
    const bool checked = IsPostChecked(row);
    ForgetHeldAtLoadMarksOf(rows);
    ForgetNotTicked(heads[size_t(row)], why);
    JudgeRowsHeldAtLoad(std::set<int>(rows.begin(), rows.end()));
    if (checked && !IsPostChecked(row)) CheckPostRow(row);
    const HeldAtLoadMark* now = HeldAtLoadMarkOf(row);
    const bool same = now && now->kind == kind && now->why == why;
    if (decided && same) DecideHeldAtLoad(row, told);
    return !same;
}

RowHeldAtLoad RowHeldAtLoadOf(int row) {
    if (IsRowPosted(row)) return {};
    const HeldAtLoadMark* j = HeldAtLoadMarkOf(row);
    return j ? RowHeldAtLoad{j->kind, j->why} : RowHeldAtLoad{};
}

bool HeldAtLoadAsked(int row) {
    const HeldAtLoadMark* j = HeldAtLoadMarkOf(row);
    if (!j || j->kind != HeldAtLoad::UserDecides) return true;
    if (j->decided) return true;
    if (j->asksWhich) return AskCorrectionOrNew(row, *j);
    if (j->ask.isEmpty()) {
        DecideHeldAtLoad(row);
        return true;
    }
    const int answer = vb::MsgBox(j->ask, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2);
    if (answer != vb::vbYes) return false;
    DecideHeldAtLoad(row);
    return true;
}

QString HeldAtLoadTicked(int row) {
    const HeldAtLoadMark* j = HeldAtLoadMarkOf(row);
    if (!j || j->kind != HeldAtLoad::UserDecides) return {};
    if (!j->told.isEmpty()) return j->told;
    NoteBookingsToldOfTrn(j->acct, j->id, j->changed);
    NoteBookingsToldOfTrn(j->acct, j->id, j->asked);
    return QStringLiteral("Ticked to be posted: ") + j->why + QLatin1Char('.');
}

} // namespace mv
