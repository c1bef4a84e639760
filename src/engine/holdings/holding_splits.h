#pragma once
// The splits the books hold on one holding, as a value typed in the chart meets them: a quantity
// typed for a month before a split would miss the split's share of it (the split's lines keep
// the shares it found), so it is refused naming the split; a price typed for such a month is of
// the old shares, and the months it is carried into past the split take it in the new shares.
#include "data/accounts/balances_table.h"
#include "data/accounts/holding_writes.h"

#include <QDate>
#include <QString>

#include <vector>

namespace mv {

// One day's split of the holding: where it is booked, its day, and the shares the holding held
// before it and after it (every split line of the day counted together).
struct HoldingSplit {
    int year = 0, month = 0;
    QDate day;
    double before = 0, after = 0;
    // Old shares for one new as the day's splits' ratios give them, each in turn (0: no ratio
    // read); a fraction paid in cash leaves the shares short of them.
    double ratioFactor = 0;
    // Old shares for one new, by which the Post scaled the prices of old shares (0 where the
    // holding held nothing before it or nothing after it).
    double Factor() const;
};

// Whether a change of a split's own day, booked before it in its month, counts before it: the
// day's earlier splits (each takes what the one before left) and its changes of the basis alone
// (a return of capital), as the books hold them; the day's trades come after it (their shares are
// new shares). A split's fraction paid in cash takes its share of the basis so counted.
bool CountsBeforeSplitOfItsDay(bool split, double shares);

// The splits of the account booked in the year's month or later (a value typed for the month
// counts from its first day: every split of the month is after it), in date order; read in the
// caller's unit.
std::vector<HoldingSplit> HoldingSplitsFrom(const HoldingHistory& h, int year, int month);
std::vector<HoldingSplit> HoldingSplitsFrom(qint32 account, int year, int month, ReadLock lock = ReadLock::Update);

// Why a change of the shares typed for the year's month may not be made: the first split booked
// from the month's start on; "" when there is none.
QString SplitAfterTypedRefusal(qint32 account, int year, int month);

// After a price typed for the month was carried into the later months, years and the Accounts row
// (each up to the first one holding a later valuation): every month carried into that lies past a
// split booked after the month and dated after the typed price's valuation (any, when it has no
// date) takes the price in the split's new shares. `price` is signed as stored. Inside the
// caller's unit; false when a write failed.
bool ScaleCarriedPriceBySplits(qint32 account, int year, int month, double price);

// Notes in a valuation edit's writes the days of the account's splits booked as it wrote them
// (from the year before `year` on), read in its unit.
void NoteSplitsSeen(HoldingWrites& writes, int year);
// The undo of such an edit as the splits booked since it make it: in every month (and the
// Accounts row) past such a split, what the edit left is found as the split scaled it (a price
// dated before the split's day, or undated), and what it found is put back as the split would
// have scaled it; a valuation date taken back across the split's day takes the month's price
// into the shares that date is of. A year's row the edit made stays once a split is booked since
// (it may have written there): only its valuation goes back to the year's opening one. Read in the caller's unit.
HoldingWrites ScaledBySplitsSince(qint32 account, const HoldingWrites& writes);

// Split Sell's allocation of a sale (the statement transaction `saleId`) over its lots rests on
// what each lot held on the sale's day: the days of each lot's splits the books held as it
// allocated are noted (read from the year before `year` on), and a Post refuses a lot's row
// when a split dated on or before the sale's day was booked since (another copy's, say): its
// shares and basis are no longer what the allocation weighed. "" when none was.
void NoteSplitAllocation(const QString& saleId, qint32 account, int year);
QString SplitSinceAllocationRefusal(const QString& saleId, qint32 account, const QDate& saleDay);

} // namespace mv
