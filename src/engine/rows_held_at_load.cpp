/*
 * Compares a fresh load with the booking records and unticks transactions that the books already
 * hold or may hold. JudgeRowsHeldAtLoad groups the grid rows by head row, reads the records of the
 * load's days, indexes them by name and gives each open transaction at most one mark. Refused
 * stands for an older statement, a correction to nothing or an amount held in full; UserDecides
 * stands for a booking changed or voided since. RowHeldAtLoadOf and HeldAtLoadTicked read those
 * marks later, so the judging has to run first.
 */
#include "engine/rows_held_at_load.h"

#include "data/transactions/statement_bookings_table.h"
#include "engine/booked_rows.h"
#include "engine/in_books_notes.h"
#include "engine/post_checks.h"
#include "engine/statement_trn.h"
#include "engine/statement_trn_account.h"
#include "engine/statement_trn_key.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "engine/trn_matching.h"
#include "shell/globals.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

namespace mv {

namespace {

// The sign is dropped and the English format is fixed whatever the desktop's locale: -123450 cents
// gives "1,234.50".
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

// Replaces what follows the last 0x1E separator with the place number: a key ending in place 1,
// asked for place 3, keeps its front part and ends in 3.
QString KeyAtPlace(const QString& key, int nth) {
    return key.left(key.lastIndexOf(QChar(0x1E))) + QChar(0x1E) + QString::number(nth);
}

// One statement transaction of the load with the grid rows grouped under its head row. It is
// judged, unticked and marked as a whole.
struct LoadTrn {
    int head = 0;
    std::vector<int> rows;
    TrnIdentity t;
    bool open = false; // neither posted nor matched
};

// What the books hold of a statement transaction whose held bookings make up its whole amount.
QString HeldWholeText(qint64 whole, const std::vector<StatementBooking>& counted) {
    QStringList named;
    for (const StatementBooking& r : counted)
        named << BookingText(r);
    return QStringLiteral("its statement transaction of ") + Money(whole) +
           QStringLiteral(" is in the books already as ") + named.join(QStringLiteral(", ")) +
           QStringLiteral("; nothing of it is left to book");
}

QString ChangedText(const std::vector<StatementBooking>& changed) {
    QStringList now;
    for (const StatementBooking& r : changed)
        now << QStringLiteral("transaction ") + QString::number(r.transNo) +
                   (r.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(r.year)
                                      : QString()) +
                   QStringLiteral(", booked for ") + Money(r.cents) + QStringLiteral(" on ") + Day(r.date) +
                   QStringLiteral(" for this statement transaction, is now of ") + Day(r.nowDate) +
                   QStringLiteral(" for ") + Money(r.nowCents);
    return now.join(QStringLiteral(", ")) +
           QStringLiteral(
               " (changed in the books since): if it is still this transaction, the books hold it and "
               "the row stays unticked; if not, tick the row to post it");
}

QString VoidedText(const std::vector<StatementBooking>& voided) {
    QStringList named;
    for (const StatementBooking& r : voided)
        named << BookingText(r) + QStringLiteral(" for ") + Money(r.cents);
    return named.join(QStringLiteral(", ")) +
           (voided.size() == 1 ? QStringLiteral(", its booking, was voided")
                               : QStringLiteral(", its bookings, were voided")) +
           QStringLiteral(" in the books since: tick the row to post it again");
}

} // namespace

void ForgetRowsHeldAtLoad() {
    ForgetHeldAtLoadMarks();
}

void JudgeRowsHeldAtLoad() {
    // Old marks go before the early returns below, so a load without rows or records does not keep
    // the marks of the load before it.
    ForgetRowsHeldAtLoad();
    const int n = ReviewGrid().DataRowCnt();
    if (n <= 0 || !BookingsTableThere()) return;
    const std::vector<int> heads = StatementTrnHeads();
    std::map<int, std::vector<int>> groups;
    QDate from, to;
    for (int row = 1; row <= n; ++row) {
        // heads is indexed by the grid's row number, which starts at 1.
        groups[heads[size_t(row)]].push_back(row);
        const QDate d = TrnCellDate(ColDate, row);
        if (!d.isValid()) continue;
        if (!from.isValid() || d < from) from = d;
        if (!to.isValid() || d > to) to = d;
    }
    // Without one valid date there is no range of days to ask the records for.
    if (!from.isValid()) return;
    // The record of the load's days, as the matching reads it: in one query.
    const int days = WidestMatchDays();
    // The range is widened on both sides because a booking may be dated some days off its
    // statement row. With a width of 5, rows from 03/10 to 03/20 read records from 03/05 to 03/25.
    const std::vector<StatementBooking> records =
        BookingsOfDays(AccountsOfRows(heads), qint32(GetJournalNo()), from.addDays(-days), to.addDays(days));
    // The naming and indexing below are skipped when no record is held, voided or changed since.
    if (std::none_of(records.begin(), records.end(),
                     [](const StatementBooking& r) { return r.held || r.voided || ChangedSince(r); }))
        return;
    const std::vector<StatementTrnKey> keys = ReviewRowTrnKeys();
    std::vector<int> headRows;
    for (const auto& group : groups)
        headRows.push_back(group.first);
    const PlacedKeys placed = LikePlaces(
        headRows, keys, [&](int head) { return groups.at(head); }, records);
    // Both indexes point into records, which must therefore stay unchanged until the function
    // ends.
    QHash<QString, std::vector<const StatementBooking*>> byName, byFileDigest;
    std::map<std::pair<QString, QDate>, int> unnamedOfDay; // records without an own ID, by account and day
    for (const StatementBooking& r : records) {
        byName[r.brokerAcct + QChar(0x1F) + r.trnId].push_back(&r);
        // A "P:" name is indexed a second time by its last 40 characters, so a record whose name
        // differs only before them is still found.
        if (r.trnId.startsWith(QLatin1String("P:")))
            byFileDigest[r.brokerAcct + QChar(0x1F) + r.trnId.right(40)].push_back(&r);
        if (r.trnId.startsWith(QLatin1String("N:"))) ++unnamedOfDay[{r.brokerAcct, r.trnDate}];
    }
    // The load's statement transactions and every name they hold; a like one's name at any place
    // is of this statement too (posted from it, or left out), never another name of one of them.
    std::vector<LoadTrn> trns;
    QSet<QString> loadNames;
    std::vector<TrnIdentity> dated;
    for (const auto& [head, rows] : groups) {
        LoadTrn l;
        l.head = head;
        l.rows = rows;
        const QString key = PlacedKeyOf(placed, head, keys);
        l.t = IdentityOf(head, rows, key);
        NameOtherYearsBooking(l.t, head, records);
        // One posted or matched row closes the whole transaction: it is not judged, but its names
        // still count as names of this load.
        l.open =
            std::none_of(rows.begin(), rows.end(), [](int r) { return IsRowPosted(r) || IsRowMatched(r); });
        for (const QString& id : QStringList{l.t.id} + l.t.formerIds) {
            loadNames.insert(l.t.acct + QChar(0x1F) + id);
            if (id.startsWith(QLatin1String("P:"))) loadNames.insert(l.t.acct + QChar(0x1F) + id.right(40));
        }
        if (!l.t.datedIds.isEmpty()) dated.push_back(l.t);
        if (l.t.id.startsWith(QLatin1String("N:")) && !key.isEmpty())
            if (const auto it = unnamedOfDay.find({l.t.acct, l.t.date}); it != unnamedOfDay.end()) {
                // An upper bound for the places a like transaction may have been recorded at: the
                // larger of its like count and the number of transactions loaded, plus the unnamed
                // records of that account and day. With 2 likes, 3 transactions and 4 records, the
                // names of places 1 to 7 are added.
                const int places = std::max(ReviewRowLikeCount(head), int(groups.size())) + it->second;
                for (int j = 1; j <= places; ++j)
                    loadNames.insert(l.t.acct + QChar(0x1F) +
                                     StatementTrnIdentityOf(head, KeyAtPlace(key, j), l.t.date, 0).id);
            }
        trns.push_back(std::move(l));
    }
    // True when the record belongs to a transaction of this load by its full name, by the last 40
    // characters of a "P:" name or by a dated identity. The search for doubtful bookings below
    // leaves such records out.
    const auto heldByLoad = [&](const StatementBooking& r) {
        if (loadNames.contains(r.brokerAcct + QChar(0x1F) + r.trnId)) return true;
        if (r.trnId.startsWith(QLatin1String("P:")) &&
            loadNames.contains(r.brokerAcct + QChar(0x1F) + r.trnId.right(40)))
            return true;
        return std::any_of(dated.begin(), dated.end(), [&](const TrnIdentity& t) {
            return t.Names(r.brokerAcct, r.trnId, r.trnDate, r.trnCents);
        });
    };
    for (LoadTrn& l : trns) {
        if (!l.open) continue;
        TrnIdentity& t = l.t;
        std::vector<StatementBooking> mine;
        // Collects the records found under one name. Several IDs, or both indexes, can lead to the
        // same booking, so year, transaction number and name are compared first; a second copy
        // would count its cents twice.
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
        HeldAtLoadMark j;
        j.acct = t.acct;
        j.id = t.id;
        bool told = false; // the matching told it already
        StatementTrnAccount account;
        // Without records of its own the account stays empty, and the branches on counted and
        // changed below then find nothing.
        if (!mine.empty()) account = AccountOf(t, mine, nullptr);
        // The refusals are tried in this order and the first that fits wins. told is set where the
        // user has had the reason already, which suppresses the note at the end.
        if (!mine.empty() && !account.newest) {
            j = {HeldAtLoad::Refused, OlderStatementRefusal(account), t.acct, t.id, {}};
            told = true;
        } else if (!mine.empty() && CorrectedToNothing(account)) {
            j = {HeldAtLoad::Refused, CorrectedToNothingText(account), t.acct, t.id, {}};
            told = true;
        } else if (!account.counted.empty() && account.whole != 0) {
            // As the Post's cap counts it: a booking of 0.00 holds nothing of an amount given since.
            qint64 held = 0;
            // Whole cents are added, so the comparison is exact. For a whole of 10000, bookings of
            // 6000 and 4000 refuse the rows; 6000 alone does not, since 4000 is left to book.
            for (const StatementBooking& r : account.counted)
                held += r.cents;
            if (held == account.whole) {
                j = {HeldAtLoad::Refused, HeldWholeText(account.whole, account.counted), t.acct, t.id, {}};
                // Held in another year's books: the matching left it unticked and told it so.
                told = std::any_of(account.counted.begin(), account.counted.end(),
                                   [](const StatementBooking& r) { return r.year != CurYear; });
            }
        }
        if (j.kind == HeldAtLoad::None) {
            // Starts with the changed bookings known to be this transaction's; the loop adds
            // doubtful ones. Year and transaction number keep a booking from being listed twice.
            std::vector<StatementBooking> changed = account.changed;
            // A booking recorded under a name this load does not hold, for a statement transaction
            // of its account, day and amount, changed since: as likely this one's, named so too.
            for (const StatementBooking& r : records)
                if (ChangedSince(r) && r.brokerAcct == t.acct && r.trnDate == t.date &&
                    r.trnCents == t.cents && !heldByLoad(r) &&
                    std::none_of(changed.begin(), changed.end(), [&](const StatementBooking& c) {
                        return c.year == r.year && c.transNo == r.transNo;
                    }))
                    changed.push_back(r);
            if (!changed.empty()) {
                j.kind = HeldAtLoad::UserDecides;
                j.why = ChangedText(changed);
                j.changed = std::move(changed);
            } else if (account.counted.empty() && t.cents != 0) {
                // (A 0.00 whose booking was voided, as it asked, has nothing to post again.)
                std::vector<StatementBooking> voided;
                for (const StatementBooking& r : mine)
                    if (r.voided) voided.push_back(r);
                if (!voided.empty()) {
                    j.kind = HeldAtLoad::UserDecides;
                    j.why = VoidedText(voided);
                }
            }
        }
        if (j.kind == HeldAtLoad::None) continue;
        // Every row of the transaction is unticked, but the note is given once, on the head row.
        // The mark is moved away last because the note still needs its text.
        for (int r : l.rows)
            UncheckPostRow(r);
        if (!told) NoteNotTicked(l.head, j.why);
        MarkRowsHeldAtLoad(l.rows, std::move(j));
    }
}

RowHeldAtLoad RowHeldAtLoadOf(int row) {
    // A row posted since the load reports nothing, even if its mark is still there.
    if (IsRowPosted(row)) return {};
    const HeldAtLoadMark* j = HeldAtLoadMarkOf(row);
    return j ? RowHeldAtLoad{j->kind, j->why} : RowHeldAtLoad{};
}

// Called for a row the user ticks. Only a UserDecides mark gives a text; a missing or Refused mark
// gives an empty one.
QString HeldAtLoadTicked(int row) {
    const HeldAtLoadMark* j = HeldAtLoadMarkOf(row);
    if (!j || j->kind != HeldAtLoad::UserDecides) return {};
    // Notes that the user has been told of these changed bookings. For a mark set because of a
    // voided booking the list is empty.
    NoteBookingsToldOfTrn(j->acct, j->id, j->changed);
    return QStringLiteral("Ticked to be posted: ") + j->why + QLatin1Char('.');
}

} // namespace mv
