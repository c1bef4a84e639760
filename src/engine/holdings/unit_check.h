#pragma once
// The last line of every unit that writes the books (a Post, the lines of a split sale, a chart
// edit and its undo). Before the unit commits, what it wrote is checked as the books now hold
// it: every transaction it wrote has lines that add up to its amount and none on account 0;
// every holding it changed stays on its side of zero at the end of every day from the change on
// (every later month and year, and the Accounts row), a trade of the basis alone stands on a day
// that holds shares, and nothing but its own sale goes into the record of a complete sale (a
// sale booked whole has nothing traded or held after it). Each holding it changed holds what the
// holding as the unit found it and the unit's changes make it, from each change's month on: every
// month, every later year's row and the Accounts row; its rows moved by the shares the unit's
// transactions move; a sold record the unit made holds what its sale took; a split's lots are
// its own account's. Each holding it changed is re-derived from its own events in date order: a
// sale the unit booked took its day's share of the cost and tax basis and booked its gain as the
// proceeds less that basis, a split's fraction paid in cash took its share of the basis, and a sale
// booked before the unit still holds its day's share (else the unit is refused naming that sale, in
// the Post's own words, not as a fault), as a return of capital booked before it still holds its
// day's basis (all of it where it booked a gain). A lot the unit sold whole is re-derived as holding
// none after the sale, and each sold record the unit touched (a part's, or the lot sold whole)
// holds its sale's shares, cost, tax basis and proceeds as derived. The checks of each path come
// first and refuse with their own words: a fault found here lies below them, and the unit is
// rolled back whole and told, naming the rule and what broke it.
//
// Reads only what the unit wrote: its transactions and lines in one statement; for each holding
// it changed, that holding's rows (the rows as the unit found them are the writer's own first
// read) and, for all of them together, the trades of the earliest change's month and later (one
// statement); the Accounts row of each sold record it made; for a unit with a split, the
// journals of the split's lots (one statement).
#include "data/accounts/balances_table.h"

#include <QDate>
#include <QList>
#include <QString>

#include <vector>

namespace mv {

struct TrnWritten;

// A change of a holding the running unit wrote (ApplyPositionChange notes each one; an undo of a
// chart edit notes what it took back).
struct UnitHoldingChange {
    qint32 account = 0;
    int year = 0, month = 0;
    QDate day;              // invalid: the month's start (a value typed for the month)
    double shares = 0;      // shares added, signs as stored
    bool closes = false;    // a complete sale of the day's holding
    bool basisOnly = false; // a trade of the basis alone (a return of capital)
    // What the rows took from the month on (every later month and year, and the Accounts row):
    // cost and tax basis in cents and quantity added, signs as stored. `rows` false: not told.
    bool rows = false;
    double cost = 0, tax = 0, qty = 0;
    bool event = false; // moved by a transaction of the unit (a trade or a split), not typed
};

// Starts the record of a unit's writes: called where the unit begins (every try of it).
void BeginUnitWrites();
void NoteUnitHoldingChange(const UnitHoldingChange& change);
// The holding as the unit found it, read in the unit before its first write of it (only the
// first read of an account is kept): what the rows must hold after is this and the changes.
void NoteUnitHoldingBefore(const HoldingHistory& before, int fromYear);
// A sold record the unit made for the part of the holding `parent` its last noted sale sold.
void NoteUnitSoldRecord(qint32 record, qint32 parent);

struct UnitCheckFault {
    QString rule;       // the rule broken
    QString detail;     // where: the transaction or holding and how
    qint32 transNo = 0; // the transaction it was found in (0: a holding)
    qint32 account = 0; // the holding it was found in (0: a transaction)
    // Not a fault of the unit's writes but a refusal of what it would do (a change before the day
    // of a sale booked without it): Text() is the detail alone.
    bool refusal = false;
    bool Any() const { return !rule.isEmpty(); }
    // "The books' last check ... : <rule> (<detail>)".
    QString Text() const;
};

// Checks what the unit wrote: the transactions `transNos` of the current year and the holding
// changes noted since BeginUnitWrites. `written`: those transactions as a read of the unit
// already gave them (TRNSQLUnitText's), else they are read here. No fault: Any() is false.
UnitCheckFault CheckUnitWrites(const QList<qint32>& transNos, const std::vector<TrnWritten>* written = nullptr);

// A Post of statement rows: while it runs, the transactions its units booked are one statement's,
// kept in its order within a day by the check of its later units.
class PostRunScope {
public:
    PostRunScope();
    ~PostRunScope();
    PostRunScope(const PostRunScope&) = delete;
    PostRunScope& operator=(const PostRunScope&) = delete;
};

// Thrown by a posting unit whose check found a fault: the unit is rolled back and its rows told
// as refused.
class UnitCheckFailed : public std::exception {
public:
    explicit UnitCheckFailed(UnitCheckFault fault) : fault_(std::move(fault)), what_(fault_.Text().toStdString()) {}
    const UnitCheckFault& Fault() const { return fault_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    UnitCheckFault fault_;
    std::string what_;
};

} // namespace mv
