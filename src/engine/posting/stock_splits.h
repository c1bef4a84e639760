#pragma once
// A stock split a statement reports, booked as a split: the shares of every live lot of its
// security change on its day in its ratio, their cost and acquisition dates unchanged, in one
// transaction of 0.00 whose shares go through the one writer of holdings (judged by day like
// any change of a holding). Never a buy of 0 shares into a new lot.
//
// What a row says of its split is read by split_rows.
//
// A split applies to what each lot held as its day began: a trade of that day counts after it,
// in whatever order the two were booked.
#include "data/transactions/transactions_table.h"
#include "engine/rows/split_rows.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace mv {

// One lot a split changes: the shares it held as the split's day began (signs as stored).
struct SplitLot {
    qint32 account = 0;
    double held = 0;
    double cost = 0, tax = 0; // its cost and basis as the day began (cents, signs as stored)
    qint16 acquired = 0;      // its acquisition date (packed)
    double after = 0;         // its shares after the split, less its part of a fraction paid in cash
};

// What the split of a row does to the holdings of its security.
struct SplitPlan {
    QString why;          // why it cannot be worked out ("" when it can)
    QString symbol;       // the security as the row names it
    QDate day;            // the split's day
    double ratio = 0;     // new shares for one old
    double held = 0;      // the security's shares as the day began, over all its live lots
    int lotCount = 0;     // live lots (a lot the statement's own earlier buy makes counted)
    std::vector<SplitLot> lots;
    double brokerOld = 0, brokerNew = 0; // the shares the statement says (0: not given)
    bool stated = false;                 // the statement gives both (OLDUNITS, NEWUNITS)
    double fraction = 0;                 // the shares of the split paid in cash, not held
    double cash = 0;                     // what the statement pays for them
    double After() const;
    double Given() const { return After() - held; }
    // "2 for 1: 70 -> 140 shares over 2 lots"; a fraction paid in cash: "3 for 2: 71 -> 106 shares
    // over 1 lot, 0.5 paid in cash 30.00"
    QString Text() const;
};

// "2 for 1", "3 for 2", "1 for 10": the ratio in whole shares (as decimals where none is near).
QString SplitRatioText(double ratio);

// What the row's split does to the books as they stand, booked in the year's month. With
// `statementRows`, the review grid's rows not yet posted of the same security dated on or
// before the day count as held (what the load shows); without, only the books (posting).
// `forUpdate`: the holdings are read for the unit that writes them.
SplitPlan PlanStockSplit(int row, int year, int month, bool statementRows, bool forUpdate);

// After the load: each split row shows what it will do (its quantity, the shares it adds or
// takes; its memo, the plan's text) or, where it cannot be worked out, why (its quantity 0).
void ShowSplitRowPlans();


// How a transaction of the posting row is booked: its journal, payee and status.
struct RowBooking {
    qint32 journal = 0, payee = 0;
    qint16 status = 0;
    QString statusLetter;
};

// A trade (or a split) dated before splits of its security the books hold already changes
// shares those splits never saw: `shares` (signs as stored) added to the lot on `day`. Each such
// split multiplies them too from its day on, as it did the shares its lots held: for each, in
// date order, the change (the shares so far times the ratio less one, cost unchanged) goes into
// the lot on the split's day through the one writer, as a transaction of 0.00 of the split's
// month with a line of 0.00 on the lot and a memo line with its shares before and after (what
// the reads of later changes take). A split in another year's books refuses the row. The splits
// are read once in the posting's database transaction for every security.
void PostTradeShareOfSplits(qint32 account, const QStringList& names, const QDate& day, double shares,
                            const RowBooking& booking);
// The splits of the security named by `names` dated after `day`, as the books hold them in the
// posting's database transaction.
// Of a journal's splits only (0: every journal's): another brokerage account's split never
// changes this one's shares.
std::vector<BookedSplit> SplitsAfterDay(const QStringList& names, const QDate& day, qint32 journal = 0);
// The lots of a brokerage account among `lots`: those its journal's trades made or changed, and
// those no journal's trade names (kept by hand: whose they are cannot be told). A lot only another
// account's trades name is that account's.
std::vector<qint32> LotsOfJournal(const std::vector<qint32>& lots, qint32 journal);
// For tests of the units' last check: while true, a split takes every live lot of its security,
// whatever account holds it (a fault below the ordinary checks).
bool& SplitEveryAccountsLots();
// Splits read are read again (a split was booked, another set of books opened).
void ForgetLiveSplits();

// Books the split of the row inside the posting unit: every live lot's shares from the split's
// day on (its month to December, every later year, the Accounts row), their prices before the
// day scaled to the new shares; a line of 0.00 on each lot followed by a memo line with its
// shares before and after, and the investment memo. Throws PositionRefused when the split cannot
// be worked out now or would take a later day of a lot past zero. `disNo` and `invMemoNo` get
// what the transaction's row carries; `memo` the row's memo, which the caller writes from line
// `memoLine` on. `postAmount` adds cents to an account's balances from the month on (and its
// total row): the posting's own step, for the cash and gain of a fraction paid in cash.
void PostStockSplit(int row, qint32 transNo, int month, qint32& disNo, qint32& invMemoNo, QString& memo,
                    qint16& memoLine, const RowBooking& booking,
                    const std::function<void(double cents, qint32 account, int month)>& postAmount);

} // namespace mv
