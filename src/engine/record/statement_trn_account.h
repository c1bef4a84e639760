#pragma once
// Each statement transaction's account of itself against the books, made in one place: the
// amount its newest statement gives (its whole), what the books hold of it as recorded, what is
// left (the rest), and whether this load is its newest statement. The matching's passes, the
// Match? and Post? boxes, the Post's cap, the offer of a corrected amount and the kept-file save
// all read it from AccountOf, so that no two of them decide these things apart.
//
// The review rows' amounts as the posting writes them, the identity the record names a
// statement transaction by, and the places like ones without an own ID take are here too.
#include "data/transactions/statement_bookings_table.h"
#include "data/transactions/transactions_table.h"
#include "engine/record/match_record.h"
#include "engine/rows/statement_trn_key.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mv {

// Like statement transactions without an own ID: the heads whose place changes, with their keys.
using PlacedKeys = std::unordered_map<int, QString>;

// What the books hold of a statement transaction: the bookings recorded for it (its brokerage
// account and FITID, else its statement file and place) that the books still hold as recorded
// (a transaction deleted, voided or changed since, or a number given again to another, no longer
// counts), or its whole amount when the matching pairs it whole with what the books hold (one
// booking of its amount, or a split group of its net). Nothing else: no numbers' order, payee
// or load time. The matching, the posting's cap and Split Sell all count it so.
struct BooksHeld {
    qint64 of = 0;               // the statement transaction's amount (as recorded, else as shown)
    qint64 cents = 0;            // deposits up, charges down
    double shares = 0;           // the shares the bookings trade
    bool whole = false;          // the matching pairs it whole
    std::vector<qint32> transNos; // the bookings counted (those paired whole, when known)
    std::vector<qint32> years;    // the books' year of each (numbers are given per year)
    // Of those, the ones the suite's user changed since, counted as they stand now, in words.
    QStringList changed;
};
// Of the review row's statement transaction, read now (outside a posting unit; inside one, the
// cap counts the same from what the unit read and posted).
BooksHeld BooksHoldOfStatementTrn(int row);
// The bookings recorded for the review row's statement transaction, where the books still hold
// its whole amount as recorded (a Post of it, matched or not, would book nothing more), named as
// the status names them ("transaction 5", "transactions 5, 6", "transaction 5 in the books of
// 2025"); "" where they do not. Read now; nothing is matched or changed.
QString HeldWholeAsRecordedText(int row);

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

qint32 IdClassOfText(const QString& id, bool deposit);
double CellNumberOf(const QString& raw);
// The review row as the posting writes it.
Seen SeenOfReviewRow(int row);
// The net of the rows in cents: deposits up, charges down.
qint64 NetCentsOf(const std::vector<int>& rows);
// The ID class of a statement transaction of that net as posting writes it whole.
qint32 WholeIdClassOf(qint64 net, int head);
// The shares a statement row trades, as the statement gives them (0 when it names no security).
double RawSharesOf(int row);
double WholeSharesOf(const std::vector<int>& rows);
// What a review row books, in cents: deposits up, charges down.
qint64 SignedCentsOfRow(int row);

// How the record names a statement transaction (its brokerage account and own ID, else its
// texts and place), with its date and its amount (deposits up).
// What the statement a review row came from says of its own date: only a statement's own date
// (its server date, else its end date) tells which of two statements is newer.
struct StatementDating {
    QDate date;           // invalid: the statement gives no date of its own
    bool earlier = false; // a kept line of an earlier version, which kept no word of its statement
    // The days the statement covers (its first start and last end date); none where it gives no
    // range, and of rows loaded from a kept file.
    QDate from, to;
};
StatementDating StatementDatingOfRow(int row);

struct TrnIdentity : StatementTrnIdentity {
    StatementDating dated; // of the statement its rows here came from
    qint64 rowsCents = 0; // the net of its rows here, whatever the record makes its amount
    // Its rows here are what is left of it: all lines a split added (the line that stood for it
    // is posted or matched), or lines of a split whose net is not the whole they carry.
    bool part = false;
    // The whole every row of it carries as lines of a split: what is held may change since,
    // their statement's whole does not.
    std::optional<qint64> partOf;
    // Names of the other kind that another year's booking of its account, day and direction gave
    // it (NameOtherYearsBooking): they agree by the day alone, as a like one's would.
    QStringList byDay;
    // The payee and account its row gives it, where known (0: none, or typed).
    qint32 payee = 0, account = 0;
};
TrnIdentity IdentityOf(int head, const std::vector<int>& rows, const QString& key);
// MarkSplitRows, and every line of the split (the row split too) marked with the whole its
// statement gave: what the lines left cannot tell once some are booked.
void MarkSplitLines(int firstRow, int rowCount);
bool RecordOf(const TrnIdentity& t, const StatementBooking& r);
// The name of its texts and place a record gives its statement transaction: its own name, or the
// one a record under an own ID carries beside it ("" none).
QString TextsNameOf(const StatementBooking& r);
// Whether a booking is recorded for this statement transaction, under its names or, as earlier
// books named one without an ID, by its texts and place from another copy of its statement file.
bool RecordedForIt(const TrnIdentity& t, const StatementBooking& r);
// A recorded booking the suite's user changed since (re-dated, re-amounted, to nothing too).
bool ChangedSince(const StatementBooking& r);
// Whether any record of the account and day, under another name than the record's, is of `cents`:
// held, changed or voided by the suite's user since, it was booked for a transaction of that
// amount, so the record is a like transaction's, not that one at another amount.
bool RecordedAtAmountUnderAnotherName(const StatementBooking& r, qint64 cents, const std::vector<StatementBooking>& all);
// Whether another year's record of the statement transaction's day and direction under the other
// kind of name (NameOtherYearsBooking), of another amount than its `whole`, is a like transaction's:
// beside a record of that whole under another name; or beside one of the record's amount under a
// name of the transaction's own kind not its own (a like one of its statement, which the record
// pairs with by that amount). Held, changed or voided since alike.
bool LikeOnesBookingOfDay(const TrnIdentity& t, const StatementBooking& r, qint64 whole,
                          const std::vector<StatementBooking>& all);
// The payee the review row of a statement transaction gives it, where known: 0 where it gives none
// or the user typed it (a payee typed on the row says nothing of which booking is its own).
qint32 KnownPayeeOfRow(int head);
// Whether the held bookings recorded for the record's statement transaction make up its whole.
bool BookedWholeIn(const StatementBooking& r, const std::vector<StatementBooking>& records);
// Whether the booking the record holds is the whole of another transaction than a statement
// transaction of `cents` whose row's known payee is `payee`: recorded for one of another amount,
// booked to a known payee (`bookedPayee`) not the row's, and its bookings make up that whole
// (`whole`, asked last). A fee beside a purchase: neither a part of it nor it under another name.
bool WholeOfAnotherPayee(const StatementBooking& r, qint32 bookedPayee, qint64 cents, qint32 payee,
                         const std::function<bool()>& whole);
// A statement loaded without FITIDs names a transaction by its texts, one with them by its FITID;
// another year's books may hold it booked from a download that gave it the other way, and no row
// of this year's books stands for it to pair or ask about. Where the record (`records`) holds one
// such name of another year's booking still held, of the statement transaction's account, day and
// direction, and the load holds no other transaction of that day and direction, that name is the
// transaction's too; not where that booking is the whole of another payee's transaction of
// another amount (WholeOfAnotherPayee).
void NameOtherYearsBooking(TrnIdentity& t, int head, const std::vector<StatementBooking>& records);

// The account of one statement transaction.
struct StatementTrnAccount {
    qint64 whole = 0; // the amount its newest statement gives (deposits up)
    qint64 held = 0;  // what the books hold of it as recorded
    qint64 Rest() const { return whole - held; }
    // This load is its newest statement (or no statement is newer). When not, `newer` is the
    // record of the newer statement's amount and date, and this load books nothing of it.
    bool newest = true;
    // A statement of the same date, or where either gives no date of its own, gave another amount:
    // which is newer is the user's to say before anything is ticked (`against` is that statement's
    // record, `given` this load's amount). Until then this load is taken as its newest.
    bool undecided = false;
    StatementBooking against;
    qint64 given = 0;
    qint64 newerCents = 0;
    QDate newerStatement; // invalid when the newer statement gives no date
    std::vector<StatementBooking> counted;   // held as recorded: what the books hold of it
    std::vector<StatementBooking> corrected; // of those, booked while a statement gave another amount
    std::vector<StatementBooking> differ;    // held as recorded, but the statement now gives another day
    std::vector<StatementBooking> changed;   // its number a live transaction of the journal, changed since
    // Of records that kept no payee or account: a transaction under the number the row's names
    // cannot tell for the booking changed or another given the number (the user is asked).
    std::vector<StatementBooking> inDoubt;
    // A booking under its texts and place alone at another amount, from a statement of other days,
    // may be this transaction corrected or a like one alone in its download: until the user says
    // which (`maybeCorrected`), nothing of it is counted and the Post books nothing of this one.
    bool correctionOrNew = false;
    StatementBooking maybeCorrected;
};
// The account of the statement transaction `t` (its rows' net in t.rowsCents) from the record
// read (`records`, and what the open posting unit recorded, `pending`): t.cents becomes its whole.
// `all`: the record of the load's days `records` were taken from (else `records` themselves).
StatementTrnAccount AccountOf(TrnIdentity& t, const std::vector<StatementBooking>& records,
                              const std::vector<StatementBooking>* pending,
                              const std::vector<StatementBooking>* all = nullptr);

// ---- What a statement transaction is, beside its names (statement_trn_content.cpp).
// A live booking of the journal that can be a statement transaction by what it is: of its
// direction, amount and check number (where both give one), on its day (the day its record was
// booked for; a booking nobody recorded, within the matching's days), in any year's books, and
// recorded under no name of the load. A statement transaction with such a booking may be in the
// books already under another name (a FITID the bank re-issued, the statement loaded with or
// without FITIDs, as another format) or booked by hand: it is never booked beside it in silence.
struct BookedLikeIt {
    qint32 year = 0;
    qint32 transNo = 0;
    QDate date;
    qint64 cents = 0;      // deposits up
    bool recorded = false; // recorded for a statement transaction under a name the load does not hold
    QString postedBy;      // who posted it, as the record names them
    // Bookings of one way are one transaction together (its parts); each way may be it.
    int way = 0;
    bool operator==(const BookedLikeIt& o) const { return year == o.year && transNo == o.transNo; }
};
// "transaction 5 of 12/30/2026 for 12.00 in the books of 2026, posted by anna".
QString BookedLikeItText(const BookedLikeIt& b);
// Each way's bookings (with their sum where they are several), the ways joined by "or".
QString BookedLikeItTexts(const std::vector<BookedLikeIt>& bookings);
// How many ways the bookings are.
int BookedLikeItWays(const std::vector<BookedLikeIt>& bookings);
// The question a tick asks of the statement transaction (its first row `head`) that the
// bookings may be by what it is.
QString LikeQuestionOf(int head, const std::vector<BookedLikeIt>& like);
// A statement transaction of the load as the pairing takes it.
struct TrnByContent {
    int head = 0;
    QDate date;
    qint64 cents = 0;   // its whole, deposits up
    qint32 idClass = 0; // deposit -1, charge 0, else its check number
    QString id;         // its ID cell ("Dep", "Chg" or the check number): the matching's days for it
    bool ownId = false; // dated as the bank posted it: named by an own ID, or from an OFX
};
// Whether a name is the statement's own ID of a transaction ("F:", "D:"), not its texts and place.
bool IsOwnIdName(const QString& name);
// Whether the record's statement dated its transaction the day the bank posted it: recorded under
// the statement's own ID, or from an OFX without FITIDs (its statement gave the days it covers). A
// record of a QIF or a CSV, or of an earlier version without its statement's range, is dated so
// only under an own ID.
bool DatedAsPosted(const StatementBooking& r);
// Whether a booking recorded for a statement transaction of `recordDay` under another name can be
// one of `day` by its date: of its very day; or, within the matching's days for `id`, where the
// statements date it two ways (an OFX, with FITIDs or without, the day the bank posted it; a QIF
// or CSV the day it was made) or a check's number agrees (written and cleared days apart). Two
// dates of one way are two transactions. `recordOwnId` and `ownId`: dated as posted.
bool RecordDayCanBe(const QDate& recordDay, bool recordOwnId, qint32 recordCheckNo, const QDate& day, bool ownId,
                    qint32 idClass, const QString& id);
// `ownId`: named by the statement's own ID (a row from an OFX is dated as posted anyway).
TrnByContent TrnByContentOf(int head, const std::vector<int>& rows, bool ownId);
// The names the load's statement transactions hold (posted, matched or open): each one's own,
// every name its record may give it (texts and place, a FITID, an earlier book's), and a like
// one's at every place its look may take in its statement. A record under one of them is the
// load's to account for.
// A texts-and-place name recorded for two amounts, each booked whole, named two like transactions
// (each alone of its look in a download of its own), not one corrected: a transaction of the load
// under that name holds only the records of its own amount, and the other's booking is paired by
// what it is.
class SharedTextsNames {
public:
    explicit SharedTextsNames(const std::vector<StatementBooking>& records);
    // A transaction of the load named so, of its whole amount.
    void Own(const QString& acct, const QString& id, qint64 cents);
    // Whether the record's name is such a name the load gives a transaction of another amount.
    bool OfAnother(const StatementBooking& r) const;

private:
    QSet<QString> m_two;                  // account and name
    QHash<QString, QSet<qint64>> m_ownCents; // account and name: the load's amounts under it
};
class LoadNames {
public:
    LoadNames(const std::map<int, std::vector<int>>& groups, const std::vector<StatementTrnKey>& keys,
              const PlacedKeys& placed, const std::vector<StatementBooking>& records);
    bool Holds(const StatementBooking& r) const;

private:
    SharedTextsNames m_shared;
    QSet<QString> m_names;     // account and name
    QSet<QString> m_textNames; // of those alone of their look without an own ID
    std::vector<TrnIdentity> m_dated;
};
// The names the load's statement transactions hold, as the load, the tick, the Post's unit and
// the save all read them: every statement transaction (`heads`: review row -> its first row) but
// another user's copies an earlier version kept (they hold no names of their own), like ones by
// the places the record gives them (`placed`).
LoadNames NamesOfLoad(const std::vector<int>& heads, const std::function<std::vector<int>(int)>& rowsOf,
                      const std::vector<StatementTrnKey>& keys, const PlacedKeys& placed,
                      const std::vector<StatementBooking>& records);
// The years whose books are read beside the current one's for the days: those they touch, and
// the year either side (a late statement is booked in the next year's run, an early one in the
// last year's).
std::vector<qint32> OtherYearsOfDays(const QDate& from, const QDate& to);
// This year's live bookings of the journal the existing grid shows, of the days, that no row is
// paired with.
// Only those of the amounts `wanted` (whole cents, either direction) are read.
std::vector<TrnOfDays> UnpairedThisYearsBookings(const QDate& from, const QDate& to,
                                                 const std::unordered_set<qint64>& wanted);
// The live bookings of the journal in the other years' books of the days: one read.
std::vector<TrnOfDays> OtherYearsBookings(const QDate& from, const QDate& to);
// Of each statement transaction of `trns` (those a Post may book: neither posted, matched nor held
// under their own names), the bookings that can be it by what it is: recorded ones of the record
// (`records`, in any year's books) whose record is of its day and amount, and held whole, under a
// name `accounted` does not take for the load's; and those nobody recorded (`unrecorded`: another
// year's, and this year's that no row is paired with) within the matching's days. Like ones of
// one amount are paired amount by amount, nearest day first; one the bookings cannot tell from
// its like ones names every booking it may be.
std::map<int, std::vector<BookedLikeIt>> PairByContent(const std::vector<TrnByContent>& trns,
                                                       const std::vector<StatementBooking>& records,
                                                       const std::vector<TrnOfDays>& unrecorded,
                                                       const std::function<bool(const StatementBooking&)>& accounted);

// At a load: the statement transactions that a statement gave at another amount, where the two
// statements' own dates cannot tell which is newer (of one date, or either without a date of its
// own), are asked about in one box, before anything is ticked, No the default; the answer holds
// for this load (its matching, its Post and its kept rows' save).
void AskWhichStatementIsNewer();

// The user's word on a row of `rowsCents` that may be the booking `r` corrected (false) or a like
// transaction of its own (true); it holds for this load.
void NoteCorrectionOrLikeOne(const StatementBooking& r, qint64 rowsCents, bool likeOne);
// The name a Post records the statement transaction under: its own, or, told a like one's new
// neighbour beside a booking recorded under that very name, LikeOneName of it.
QString RecordNameOf(const StatementTrnIdentity& t);
// Why such a row is not ticked (or not booked) before the user said which.
QString CorrectionOrNewText(const StatementTrnAccount& account);

// Why a row of a statement older than the newest one seen is not booked, naming the newer amount
// and its statement.
QString OlderStatementRefusal(const StatementTrnAccount& account);
// The newest statement gives 0.00 for a transaction the books hold as booked from an earlier
// amount: nothing of it is ticked or booked, and the bookings the suite's user must void to
// follow it are named (the program voids nothing).
bool CorrectedToNothing(const StatementTrnAccount& account);
QString CorrectedToNothingText(const StatementTrnAccount& account);
// Of a statement transaction the statement gives as 0.00 (its head's rows, none of another amount)
// with nothing recorded under its own names: the bookings the books hold, recorded on its day for
// its account under a name no statement transaction of this load holds and at an amount no other
// one of that day gives. It may be this one booked under another name (its FITID re-issued since,
// or loaded with or without IDs): nothing of it is ticked or booked, and they are named for the
// suite's user to void (the program voids nothing).
std::vector<StatementBooking> ZeroHeldUnderAnotherName(int head, const std::vector<int>& heads,
                                                       const std::vector<StatementTrnKey>& keys,
                                                       const std::vector<StatementBooking>& records);
QString ZeroHeldUnderAnotherNameText(const std::vector<StatementBooking>& bookings);
// Of the review row's statement transaction, read now: the bookings the suite's user is to void to
// follow its statement's 0.00, named ("" when there are none).
QString BookingsToVoidText(int row);

// The statement being loaded: a line of its file (its server and end dates are noted), the next
// load, and its own date (its server date, else its end date; none where it gives neither: a
// date taken from its transactions tells nothing of when it was made).
void NoteStatementLine(const QString& line);
void ForgetStatementDates();
QDate LoadStatementDate();

// The review rows of a statement transaction, outside a posting run's check too.
std::vector<int> GroupRowsOf(int head, const std::vector<int>& heads);
// Like statement transactions without an own ID take the places the record gives them: the
// heads whose place changes, with their keys.
PlacedKeys LikePlaces(const std::vector<int>& headRows, const std::vector<StatementTrnKey>& keys,
                      const std::function<std::vector<int>(int)>& rowsOf,
                      const std::vector<StatementBooking>& records);
// Whether the review row is a kept line of an earlier version (no statement's date kept on it): its
// first place among like ones is only the place a line without one takes, no word of its own.
bool KeptWithoutItsPlace(int row);
// The key a statement transaction is named by: its own, or the place it takes among like ones.
QString PlacedKeyOf(const PlacedKeys& placed, int head, const std::vector<StatementTrnKey>& keys);
// The whole every one of the rows carries as lines of a split (none: they carry none, or not one).
std::optional<qint64> CarriedWholeOf(const std::vector<int>& rows);
// The key of a statement transaction at another place among its like ones.
QString KeyAtPlace(const QString& key, int nth);
// The statement transactions' accounts (the brokerage account's, when a row names none).
QStringList AccountsOfRows(const std::vector<int>& heads);
// Whether the rows were loaded from a kept file (the statement's rows left unposted).
bool LoadedFromKeptRows();

// What the books hold of the statement transaction of these rows, as the posting's check counts
// it (booked_rows.cpp).
BooksHeld HeldOf(int head, const std::vector<int>& rows, const TrnIdentity& t,
                 const std::vector<StatementBooking>& records, const std::vector<StatementBooking>* pending);

} // namespace mv
