#pragma once
// The StatementBookings table: the program's own record of what it booked for each statement
// transaction, written in the same database transaction as the booking, so that neither is
// kept without the other. A statement transaction is named by the brokerage account and its
// FITID ("F:" and the FITID, or "D:" and a digest of a long one), so a later statement
// repeating it finds it; one without a FITID by a digest of its texts and place ("N:"). Books
// recorded by earlier versions name some by their statement file ("P:") and are read so too.
// Books made without the table get it the first time a post is made on a connection that may
// create tables (BookingsTableMake); elsewhere the administrator adds it
// (schema/statement_bookings_*.sql), and until then nothing is recorded.
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace mv {

struct StatementBooking {
    QString brokerAcct;  // the statement transaction's brokerage account
    QString trnId;       // "F:<FITID>", "D:<digest>" or "N:<digest>" (earlier: "P:<file>:<digest>")
    // Of one named by its own ID: the name of its texts and place ("N:<digest>"), as a download
    // of the statement without FITIDs names it; "" in records of earlier versions and of those
    // named so already.
    QString textsId;
    QDate trnDate;       // the statement transaction's date
    qint64 trnCents = 0; // its amount: deposits up, charges down
    qint32 year = 0;     // the booked transaction
    qint32 transNo = 0;
    qint32 journalNo = 0;
    QDate date;
    qint64 cents = 0;    // its amount as booked for it: deposits up, charges down
    double shares = 0;   // the shares it trades (0: none)
    // The date the statement that gave the amount gives of itself (its server date, else its end
    // date); none where it gives neither, and in records of earlier versions.
    QDate stmtDate;
    // The days that statement covers (its start and end dates); none where it gives no range, and
    // in records of earlier versions. Under its texts and place alone, another amount is a
    // correction of it only from a statement of the same range.
    QDate stmtFrom, stmtTo;
    // Read back: whether the books still hold the transaction as recorded (live, in the same
    // journal, on the same day, of the same amount, direction and shares).
    bool held = false;
    // What the books hold under its number now, when that is a live transaction in the same
    // journal (a booking the suite's user changed since is asked about, never dropped).
    bool inJournal = false;
    QDate nowDate;
    qint64 nowCents = 0; // deposits up, charges down
    qint32 nowCheckNo = 0; // its check number now, or as voided (below 0 a deposit)
    qint32 nowPayNo = 0;   // the payee it is booked to now (0: none)
    qint32 nowAccountNo = 0; // the account it is booked to now, or as voided (0: none)
    // The record keeps the payee and account the booking was posted to (records written before it
    // kept them do not: a number given again is told apart by the row's own names).
    bool lookKept = false;
    // Who posted it: the user signed on, else the account the program ran as ("" in records of
    // earlier versions, or in books whose table lacks the column).
    QString postedBy;
    // The transaction under its number is voided in the same journal (the suite's user took the
    // booking out; deleted, its number holds nothing).
    bool voided = false;
};

// Whether the books have the table (asked once a session). A table of that name without the
// record's columns is taken for none.
bool BookingsTableThere();
// Once a session: why a table of that name is not the record, as the user is told; "" when it
// is, when there is none, or when told already.
QString BookingsTableUnfitToTell();
// The recorded bookings of the current entity for statement transactions of these brokerage
// accounts dated within the days, and those booked in the journal within the days, each with
// whether the books still hold it as recorded. Empty without the table.
std::vector<StatementBooking> BookingsOfDays(const QStringList& brokerAccts, qint32 journalNo, const QDate& from,
                                             const QDate& to);
// The same for one statement transaction, whatever its date and year: those recorded under any of
// its names (as their own ID or as their texts and place), compared exactly as written.
std::vector<StatementBooking> BookingsOfTrn(const QString& brokerAcct, const QString& trnId);
std::vector<StatementBooking> BookingsOfTrn(const QString& brokerAcct, const QStringList& trnIds);
// Who posted the booked transaction of the year, as its record names them: "" when none does.
QString BookingPostedBy(qint32 year, qint32 transNo);
// Inside the posting unit: records the bookings (a record of a number given again replaces the
// one it had). False without the table; a failure throws, undoing the unit.
bool BookingsAdd(const std::vector<StatementBooking>& bookings);
// Outside any unit (a table made on MariaDB ends the open transaction): adds the table to books
// without it when the connection may create tables, and to a table made by an earlier version the
// statement's date where the connection may alter it. True only when the table was made now.
bool BookingsTableMake();
// Tests: the next question about the table is asked again.
void ForgetBookingsTable();

} // namespace mv
