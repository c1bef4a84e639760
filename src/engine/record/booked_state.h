#pragma once
// What the check of rows found booked keeps while a posting run, a save or a tick asks it: the
// grid's picture of the books, what the unit read of them and of the record, and what this window
// posted or was told since the load. Shared by the files of the check: booked_rows.cpp (the run's
// questions and what it takes), booked_under_other_names.cpp (bookings recorded under names this
// load does not hold, and the possible parts a Post asks about), other_transaction_whole.cpp.
// Nothing else includes it.
#include "data/transactions/statement_bookings_table.h"
#include "data/transactions/transactions_table.h"
#include "engine/record/statement_trn_account.h"
#include "engine/rows/statement_trn_key.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mv::booked {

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
    bool recordedElsewhere = false; // recorded from another statement of its account, day and amount
    qint32 year = 0;                // its books' year (0: the run's)
    bool whole = false;             // of the transaction's whole or beyond: what it may be, never a part
};

// A booking a box named for a statement transaction, as it stood then: its number, journal, date
// and amount. Any of them changed, it is another booking, and is asked about again.
struct Asked {
    QString trn; // the statement transaction's account and ID
    qint32 year = 0; // the books' year: each year numbers its own transactions
    qint32 transNo = 0;
    qint32 journalNo = 0;
    QDate date;
    qint64 cents = 0;
    bool operator<(const Asked& o) const {
        return std::tie(trn, year, transNo, journalNo, date, cents) <
               std::tie(o.trn, o.year, o.transNo, o.journalNo, o.date, o.cents);
    }
};

struct BookedState {
    bool active = false;
    QDate from, to;                               // the days a row to post may be booked on
    std::unordered_map<qint32, Seen> seen;        // the grid's picture and the run's committed posts
    std::vector<std::pair<qint32, Seen>> pending; // posted in the open database transaction
    std::unordered_set<qint32> runPosted;         // posted by this run, committed or pending
    std::unordered_set<qint32> taken;             // found for a row of the run
    std::map<int, qint32> found;                  // review row -> the transaction found
    std::vector<Candidate> candidates;
    std::vector<int> heads;                            // review row -> its statement transaction's row
    std::unordered_map<int, std::vector<int>> members; // the rows of each one a split shared out
    std::map<int, std::vector<qint32>> booked;         // statement transaction -> the transactions found
    std::map<int, std::vector<StatementBooking>> bookedRecorded; // those found by the record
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
    std::vector<TrnTradeShares> trades;               // the security trades among them
    std::unordered_map<qint32, InBooks> inBooksOf;    // each of them by its number
    // The journal's live bookings of those days in the other years' books (read in the unit when
    // first asked, in one statement).
    bool otherYearsRead = false;
    std::vector<TrnOfDays> otherYears;
    std::map<QDate, std::vector<InBooks>> otherYearsInBooks; // by day
    std::unordered_map<qint32, double> pendingShares; // the shares of what the open unit posted
    std::vector<StatementTrnKey> keys;
    std::map<QDate, std::vector<int>> headsOfDay; // statement transactions by their date
    // The record of what was booked for statement transactions, as read in the posting unit:
    // of the review rows' accounts and days, and of the bookings of the journal in those days.
    bool recordsRead = false;
    std::vector<StatementBooking> records;
    std::unordered_set<qint32> recordedNos; // those the books still hold as recorded
    std::unordered_map<qint32, size_t> heldRecordOf; // each booking held as recorded: its record
    // Of rows loaded from a kept file: how many like transactions of each look their statement
    // held that the kept rows lack (posted or left out), as the kept lines carry it (made when
    // first asked).
    bool keptLookLacksMade = false;
    QHash<QString, int> keptLookLacks;
    // The recorded bookings the suite's user changed since, by their statement transactions' days
    // (made when first asked).
    bool changedByDayMade = false;
    std::map<QDate, std::vector<size_t>> changedByDay;
    // Every record by its statement transaction's day (made when first asked).
    bool recordsByDayMade = false;
    std::map<QDate, std::vector<size_t>> recordsByDay;
    // Like statement transactions without an own ID named by the places the record gives them.
    std::unordered_map<int, QString> placed;
    // While one statement transaction's booking is looked for: those recorded for it (the
    // others of recordedNos are other statement transactions' alone).
    bool claiming = false;
    std::unordered_set<qint32> claimOwn;
    bool RecordedForOther(qint32 n) const { return claiming && recordedNos.count(n) && !claimOwn.count(n); }
    // Recorded by the open unit, written just before its commit.
    std::vector<StatementBooking> pendingRecords;
    std::unordered_set<int> pendingRows;
    std::unordered_set<qint32> matchedNos;         // the existing grid's transactions paired here
    std::unordered_set<qint32> changedNos;         // read in the unit unlike the grid shows them
    std::set<Asked> namedNow;                      // bookings this run's box names
    // Bookings that can be a statement transaction by what it is, read in the unit (made when
    // first asked), and the names the load holds, as the unit read the record (made when first
    // asked).
    bool likeMade = false;
    std::map<int, std::vector<BookedLikeIt>> like;
    std::optional<LoadNames> names;
};

// What this window posted since the statement was loaded (the box's words only), and the
// bookings nobody recorded that a box named as possible parts of a statement transaction: the
// user decided on them, and they are not named again until the next load.
struct WindowBooked {
    std::unordered_set<qint32> own;
    std::set<Asked> named;
    // Those a sale was split around: the user took them as parts of it, and they count as held.
    std::set<Asked> told;
};

WindowBooked& Window();
BookedState& B();

// The row's statement transaction, as the posting run's check knows it.
struct RunTrn {
    int head = 0;
    std::vector<int> rows;
    TrnIdentity t;
    StatementTrnAccount account;
};

// Reads the other years' bookings of the days, once a unit.
void ReadOtherYears(BookedState& b);
// The review rows of the statement transaction whose first row is `head`.
std::vector<int> StatementTrnRowsOf(int head);
// The statement transactions dated within the matching's days of `day`, other than `head`, that
// are neither posted nor matched here, as whole amounts of the ID class: a booking of one of them
// pairs whole with it, and is no part of another.
std::vector<qint64> OtherWholesNear(const QDate& day, int head, qint32 idClass);
// The investment memo's type of a trade of these rows: 14 sold (money in), 7 bought.
qint16 SoldOrBought(const std::vector<int>& rows);

// ---- Bookings recorded under names this load does not hold (booked_under_other_names.cpp).
// The names the load's statement transactions hold, read as the load reads them (NamesOfLoad).
const LoadNames& NamesOfThisLoad(BookedState& b);
// Whether the record names a statement transaction this load holds (posted here or not).
bool HeldByThisLoad(BookedState& b, const StatementBooking& r);
// Whether the statement of kept rows held a like transaction of the statement transaction's look
// that the kept rows lack (posted from it, or left out): a booking recorded under a name the kept
// rows do not hold is then as likely that one's.
bool KeptRowsLackALikeOne(BookedState& b, const StatementTrnIdentity& t, int head);
// Recorded bookings the suite's user changed since, recorded under a name this load does not hold
// for a statement transaction of this account, day and amount: named as its own changed ones.
std::vector<StatementBooking> ChangedUnderAnotherName(const RunTrn& trn);
// Bookings nobody recorded (or recorded under another name), on the statement transaction's day in
// its journal, in any year's books, that may be parts of it: the Post asks about them.
std::vector<InBooks> PossiblePartsOf(const RunTrn& trn);

} // namespace mv::booked
