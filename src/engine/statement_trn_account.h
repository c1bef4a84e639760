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
#include "engine/booked_rows.h"
#include "engine/statement_trn_key.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <unordered_map>
#include <vector>

namespace mv {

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
struct TrnIdentity : StatementTrnIdentity {
    qint64 rowsCents = 0; // the net of its rows here, whatever the record makes its amount
    // Its rows here are all lines a split added: the line that stood for it is posted or
    // matched, so they are what is left of it.
    bool part = false;
};
TrnIdentity IdentityOf(int head, const std::vector<int>& rows, const QString& key);
bool RecordOf(const TrnIdentity& t, const StatementBooking& r);
// Whether a booking is recorded for this statement transaction, under its names or, as earlier
// books named one without an ID, by its texts and place from another copy of its statement file.
bool RecordedForIt(const TrnIdentity& t, const StatementBooking& r);
// A recorded booking the suite's user changed since (re-dated, re-amounted, to nothing too).
bool ChangedSince(const StatementBooking& r);

// The account of one statement transaction.
struct StatementTrnAccount {
    qint64 whole = 0; // the amount its newest statement gives (deposits up)
    qint64 held = 0;  // what the books hold of it as recorded
    qint64 Rest() const { return whole - held; }
    // This load is its newest statement (or no statement is newer). When not, `newer` is the
    // record of the newer statement's amount and date, and this load books nothing of it.
    bool newest = true;
    // A statement of the same date, or with no date to tell, gave another amount: which is newer
    // is the user's to say before anything is ticked.
    bool undecided = false;
    qint64 newerCents = 0;
    QDate newerStatement;
    std::vector<StatementBooking> counted;   // held as recorded: what the books hold of it
    std::vector<StatementBooking> corrected; // of those, booked while a statement gave another amount
    std::vector<StatementBooking> differ;    // held as recorded, but the statement now gives another day
    std::vector<StatementBooking> changed;   // its number a live transaction of the journal, changed since
};
// The account of the statement transaction `t` (its rows' net in t.rowsCents) from the record
// read (`records`, and what the open posting unit recorded, `pending`): t.cents becomes its whole.
StatementTrnAccount AccountOf(TrnIdentity& t, const std::vector<StatementBooking>& records,
                              const std::vector<StatementBooking>* pending);

// Why a row of a statement older than the newest one seen is not booked, naming the newer amount
// and its statement.
QString OlderStatementRefusal(const StatementTrnAccount& account);

// The statement being loaded: a line of its file (its server and end dates are noted), the next
// load, and its date (its server date, else its end date, else its latest transaction's date).
void NoteStatementLine(const QString& line);
void NoteKeptStatementDate(const QDate& date);
void ForgetStatementDates();
QDate LoadStatementDate();

// The review rows of a statement transaction, outside a posting run's check too.
std::vector<int> GroupRowsOf(int head, const std::vector<int>& heads);
// Like statement transactions without an own ID take the places the record gives them: the
// heads whose place changes, with their keys.
using PlacedKeys = std::unordered_map<int, QString>;
PlacedKeys LikePlaces(const std::vector<int>& headRows, const std::vector<StatementTrnKey>& keys,
                      const std::function<std::vector<int>(int)>& rowsOf,
                      const std::vector<StatementBooking>& records);
// The key a statement transaction is named by: its own, or the place it takes among like ones.
QString PlacedKeyOf(const PlacedKeys& placed, int head, const std::vector<StatementTrnKey>& keys);
// The statement transactions' accounts (the brokerage account's, when a row names none).
QStringList AccountsOfRows(const std::vector<int>& heads);
// Whether the rows were loaded from a kept file (the statement's rows left unposted).
bool LoadedFromKeptRows();

// What the books hold of the statement transaction of these rows, as the posting's check counts
// it (booked_rows.cpp).
BooksHeld HeldOf(int head, const std::vector<int>& rows, const TrnIdentity& t,
                 const std::vector<StatementBooking>& records, const std::vector<StatementBooking>* pending);

} // namespace mv
