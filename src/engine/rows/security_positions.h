#pragma once
// Security positions and balances at posting: the balances of a posting's lines, its
// distribution lines, memo lines and lot memo, the position kept in the security account
// (cost and tax basis, proceeds, quantity, price, dates, format type), and on a partial
// disposal the new sold-lot account with its index and chart entries.
//
// Every writer here tells its failure by throwing PostingFailure, so the posting of the row
// can be rolled back whole.
#include "data/accounts/balances_table.h"

#include <QDate>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace mv {

class PostingFailure : public std::runtime_error {
public:
    explicit PostingFailure(const QString& what, long number = 1004)
        : std::runtime_error(what.toStdString()), number_(number) {}
    long Number() const { return number_; }

private:
    long number_;
};

// The lines of one posting: slots 1..16 (slot 0 unused), parallel arrays, and the memo
// buffer of 510 characters.
struct TrnLineSet {
    static constexpr int kSlots = 17;
    std::array<qint32, kSlots> flag{}; // check id; -1 memo line; -2 capital gain
    std::array<qint32, kSlots> account{};
    std::array<double, kSlots> amount{}; // cents; memo line: text position (> 0) or -quantity
    std::array<qint16, kSlots> date{};
    QString memo = QString(510, QLatin1Char(' '));
};

// Writes lines first+1..last (last may be shortened), the lot memo, and gives the link of
// the transaction. invMemoNo: 0 until the lot memo takes a number. memoFollows: the row's own
// memo lines are written after the last line (the last line points on to them); lastLineNo
// gets the number of the last distribution line written (0 when none).
void WriteSecurityLines(int first, int& last, qint32& trnLink, TrnLineSet& lines, qint32 transNo,
                        qint32& invMemoNo, bool memoFollows = false, qint16* lastLineNo = nullptr);
// The position of the security account after an acquisition (iSell 1) or disposal (7).
// `afterDay`, given for a disposal: what the trades of its month dated after its day added to the
// month's holding (the read's signs); the part sold is then a share of the day's holding, and the
// sold lot's cost rests on what the day's holding keeps. `later`: the account's trades after the
// trade's day, read in the unit (the change is judged by day against them; null: read there
// when needed). `tradeDay`: the day the trade is judged by (invalid: date A of an acquisition,
// date B of a disposal).
void PostPositionChange(int iSell, qint32 account, qint16 dateA, qint16 dateB, double qty, double amountP,
                        const QString& symbol, qint16 formatAfter, double amountB, qint32 cashFlag,
                        const QString& extent, double fraction, const TrnLineSet& lines, int first,
                        qint32 idxCountBefore, const HoldingPosition* afterDay = nullptr,
                        const std::vector<HoldingChange>* later = nullptr, const QDate& tradeDay = QDate());
// A change of a holding: cost and tax basis in cents and quantity added, signs as stored; a
// valuation (price and date) set from the month on, up to the first month holding a later one.
// How it is judged by day (holding_gate.h): its `day` (invalid: the month's start, as a value
// typed for the month), what it does to the shares held that day (`shares`, unset: `qty`; a
// complete sale `closes` the day's holding, whatever its record keeps), and the trades after
// the day the caller read in the unit (`later`, HoldingTradesAfter's or TradesAfterDay's for
// the account; null: read by the writer where the change can take a day past zero).
struct PositionChange {
    double cost = 0, tax = 0, qty = 0;
    std::optional<std::pair<double, QDate>> valuation;
    // A split's: (factor, day): a price of a valuation dated before the day (or undated) is of
    // the old shares and is multiplied by the factor (old shares for one new), in the months and
    // in the Accounts row; a valuation dated from the day on already prices the new shares.
    std::optional<std::pair<double, QDate>> priceScale;
    QDate day;
    std::optional<double> shares;
    bool closes = false;
    const std::vector<HoldingChange>* later = nullptr;
    bool trade = false; // a trade's (a change of its basis alone needs shares held on its day)
    bool Any() const {
        return cost != 0 || tax != 0 || qty != 0 || valuation.has_value() || priceScale.has_value();
    }
};
// The one writer of a holding, inside the caller's unit. First the change is judged by day
// (HoldingDayRefusal): a change that would take a day of the holding past zero writes nothing
// and is told by PositionRefusal. Then the change goes into months `month` to
// 12 of the year's Balances row (made, when missing, from what the account held as the year
// began; a month-0 change makes the year before's row too) and months 0 to 12 of every later
// year's row, each over its values read in the unit.
// `accountRow` gets what the Accounts row must hold: the latest year's month 12. With
// `writeAccountRow` the Accounts row's Qty, Cost_Basis and Tax_Basis are written here too;
// else the caller writes them with the rest of its row. False when a write failed.
bool ApplyPositionChange(qint32 account, int year, int month, const PositionChange& change,
                         HoldingPosition& accountRow, bool writeAccountRow);
// Why the last ApplyPositionChange wrote nothing because its change would take a day of the
// holding past zero (naming the later trade it collides with); "" when it did not refuse so.
QString PositionRefusal();
// A row refused whole because it would sell what a later sale holds: told, never retried.
class PositionRefused : public PostingFailure {
public:
    explicit PositionRefused(const QString& why) : PostingFailure(why), why_(why) {}
    const QString& Why() const { return why_; }

private:
    QString why_;
};
// The changes the holdings got from trades dated after `day` booked in the year's month or later,
// by account, in the order made (HoldingHistory::LeastFrom's `later`): one read. `accounts`
// narrows it; empty reads every holding of shares.
std::map<qint32, std::vector<HoldingChange>> TradesAfterDay(int year, int month, const QDate& day,
                                                                 const std::vector<qint32>& accounts = {});
// Whether selling `sold` at the month of the year empties the holding for good: it is what the
// holding keeps from the sale on (HoldingHistory::LeastFrom) and nothing after it holds more than
// that: not the month's end, no later month of the year, no later year, not the Accounts row and,
// given the trades dated after the sale's day (`later`, TradesAfterDay's), no point of a month's
// path between them (a buy later in the sale's month keeps the account live).
bool SaleEmptiesHolding(qint32 account, int year, int month, double sold,
                        const std::vector<HoldingChange>* later = nullptr);
// What the trades of `later` (TradesAfterDay's) booked in the month of the year added to the
// holding after the sale's day, signs as stored: the month's figure less this is the day's.
HoldingPosition ChangeAfterDay(int year, int month, const std::vector<HoldingChange>& later);
// Makes the account current (CurAct) with the posting month's asset values; the index
// position (0 when absent). For iSell 0 and a position account: its dates, quantity, and
// symbol when the given one is empty.
// Forgets which accounts the "not in index" warning was shown for (the engine starts anew).
void ResetPositionWarnings();
qint32 LoadPositionAccount(qint32 account, int iSell, qint16* dateAcquired = nullptr,
                           qint16* dateSold = nullptr, double* qty = nullptr, QString* symbol = nullptr);
// Adds the amount to CurAct's months from the posting month through 12 with the largest-
// balance check, then to Balances and the net totals. False (nothing written) when too large.
bool AddToAccountBalances(double amount);
bool AddToNetTotals(qint32 lineAccountCode, double amount);
// Gives every pending account created during posting its place in the chart.
void PlaceNewAccounts(qint32& idxCountBefore);

} // namespace mv
