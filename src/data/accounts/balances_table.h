#pragma once
// The Balances table module: one row per entity, account and year with the figures of the
// year by month (columns Balance0..12, Budget1..12, Payment, and Cost, Tax, Qty, Price,
// Eval_Date 0..12). Callers hold a row as separate arrays of 13 elements (months 0 to 12):
// money in whole cents, Qty and Price unscaled, valuation dates packed (0 = no date).
//
// The balance kind chooses the groups of the balance part a read fills or a whole-row write
// stores: 2 budgets and payment (read) / budgets (write), 3 balances, 4 both; the write kinds
// 5 to 8 add the payment (5 payment, 6 payment and balances, 7 budgets and payment, 8 all).
// Kind 1 is refused by the writers with a message; other kinds store only the key.
#include "data/core/row_image.h"
#include "data/core/sql_exec.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace mv {

inline constexpr const char* kBalancesTable = "Balances";

// 1 Entity_No, 2 Account_No, 3 Yr, 4 Payment, then the stems 5 Balance, 6 Budget, 7 Cost,
// 8 Tax, 9 Qty, 10 Price, 11 Eval_Date (followed by the month in plain digits).
QString BALFieldName(int index);
QString BALKeyWhere(long entity, qint32 account, int year);
void BALOpenRead();
void BALCloseRead();
void BALOpenWrite();
void BALCloseWrite();

// From the current row of rs ("no row" when it has none): the balance part as the kind asks,
// months fromMonth to toMonth (toMonth 0 means 12; balance month 0 is always filled).
void BALSQLReadUnpack(RecordsetVar& rs, int kind, int fromMonth, int toMonth, std::span<double> balance,
                      std::span<double> budget, double& payment);
void BALSQLReadUnpackAL(RecordsetVar& rs, std::span<double> cost, std::span<double> tax,
                        std::span<double> qty, std::span<double> price, std::span<qint16> evalDate);

// The read of BALSQLRead for the account and year, sent ahead with the next read (MariaDB).
void BALSQLPrefetchRead(qint32 account, int year);
void BALSQLRead(qint32 account, int kind, int year, std::span<double> balance, std::span<double> budget,
                double& payment);
void BALSQLReadAll(qint32 account, int kind, int year, std::span<double> balance, std::span<double> budget,
                   double& payment, std::span<double> cost, std::span<double> tax, std::span<double> qty,
                   std::span<double> price, std::span<qint16> evalDate);
bool BALSQLExist(qint32 account, int year);
// Whether the entity's books hold a year after `year` (a Balances row of any account).
bool BALSQLHasYearAfter(int year);
// An asset or liability account whose year does not start where the year before ended: the
// suite's year end has not carried the balances over yet.
struct UncarriedBalance {
    QString account;
    double ended = 0;  // the year before's last balance, in dollars
    double starts = 0; // this year's opening balance, in dollars
};
// The accounts of the entity whose rows of `year` do not open on what `year` - 1 closed with,
// by account number; none when the books hold no year before.
std::vector<UncarriedBalance> BALSQLUncarriedBalances(int year);
// field 4 Payment (month unused), 5 to 8 money of the month in cents, 9 and 10 as stored.
void BALSQLGetAmount(qint32 account, int year, int field, double& amount, int month);

// Whole-row writes. A new row begins with the account's position in every month: the cost,
// tax, quantity, price and valuation date its Accounts row holds (read inside the unit that
// makes the row); none for an income or expense account or a total row.
// Insert; true when added. A row another user added meanwhile is theirs: a box says so, and
// nothing is written (false).
bool BALSQLAdd(qint32 account, int kind, int year, std::span<const double> balance,
               std::span<const double> budget, double payment);
// The columns a whole-row write of the kind stores (budgets, payment, balances as the kind says).
QStringList BALSQLRowColumns(int kind);
// The year's row written whole over `read`, the caller's image of it (BALSQLReadImage with
// BALSQLRowColumns: what its window showed, or what it read inside the unit that writes):
// each column that differs goes over its value there (ChangedMeanwhile when another user
// changed one since). An image of no row: the step adds it (BALSQLAdd).
RowWrite BALSQLWrite(qint32 account, int kind, int year, const RowImage& read,
                     std::span<const double> balance, std::span<const double> budget, double payment);
// Stores the payment (cents, signs as stored) over `shown`, the payment the caller's window
// showed (signs as stored; none: over the value read here, for a window that showed none):
// ChangedMeanwhile when the row holds another, with the row as stored now. A year without a
// row (shown none or zero) gets its row, as posting makes a new year's.
RowWrite BALSQLWritePayment(qint32 account, int year, const std::optional<double>& shown, double payment);
// A column of the balance part by its stem (4 Payment, 5 to 11 with the month).
QString BALColumnName(int index, int month = 0);
// The named columns of the account's row of the year as stored now, as stored (money in
// dollars); found false when the year has no row. A unit that writes from it reads it with
// a lock.
RowImage BALSQLReadImage(qint32 account, int year, const QStringList& columns, ReadLock lock = ReadLock::None);
// The values of `wanted` (column, value as stored) that differ from `read`, each over its value
// as read.
RowWrite BALSQLWriteChanges(const RowImage& read, const ColumnValues& wanted);
// Removes the row read, while every column read still holds its value as read.
RowWrite BALSQLDeleteReadRow(const RowImage& read);
// The account's row of the year loses its payment and, with `budgets`, its budgets (given back
// in cents), over the row as read here with a lock. `found` false: the year has no row.
RowWrite BALSQLClearPaymentAndBudget(qint32 account, int year, bool budgets, std::array<double, 13>& budget,
                                     bool& found);
// Adds the budgets (cents, months 1 to 12) to the account's row of the year, over the row as
// read here with a lock; a year without a row gets one. All zero: nothing is done.
RowWrite BALSQLAddToBudget(qint32 account, int year, std::span<const double> budget);
// The cost, tax, quantity, price and valuation-date columns of months 0 to 12.
QStringList BALSQLPositionColumns();
// The position columns of the year's row in `read` (an image holding BALSQLPositionColumns)
// set to the position the account begins a year with (its Accounts row as stored now) in every
// month, each over its value there. No row in the image: nothing.
RowWrite BALSQLWriteOpeningPosition(qint32 account, const RowImage& read);
// A holding at one point of its history: cost and tax basis in cents, quantity and price as
// stored, signs as stored; the valuation date (invalid: none).
struct HoldingPosition {
    double cost = 0, tax = 0, qty = 0, price = 0;
    QDate evalDate;
};
// A trade's change of a holding (cost, tax and quantity added, signs as stored), booked in the
// month of the year, dated `day` (invalid where not known).
struct HoldingChange {
    int year = 0, month = 0;
    HoldingPosition change;
    QDate day;
    bool split = false; // a split's change of the holding
    qint32 transNo = 0; // the transaction that made it (0: not known)
    double ratio = 0;   // a split's new shares for one old (0: a trade's share of it, or not known)
};
// One year's Balances row of a holding: its position columns as read (for the writes that rest
// on them) and the months they hold.
struct HoldingYear {
    int year = 0;
    RowImage image;
    std::array<HoldingPosition, 13> months;
};
// A holding as the books keep it from a year on: the Accounts row and the Balances rows of the
// year before and every later year, in year order.
struct HoldingHistory {
    qint32 account = 0;
    bool holds = false; // an account of the books that holds a position (not income or expense)
    HoldingPosition accountRow;
    std::vector<HoldingYear> years;
    const HoldingYear* Year(int year) const;
    // The holding at the month of the year (read from the year on): the year's row; else the
    // year before's month 12; else the Accounts row less the changes later years' rows hold
    // (their months 12 less the year before's month 12, or their months 0 where the year before
    // has no row); zero where nothing is held.
    HoldingPosition At(int year, int month) const;
    // What the holding keeps for good from the month of the year on, as the writes of the books
    // hold it (the month after the sales of it already posted): the point nearest zero among that
    // month, every later month of the year, every month of each later year's row and the Accounts
    // row. A point at zero or on the other side of zero from the month's holding keeps nothing
    // (the position zero, taken at that point). `where` gets that point's year and month (month
    // 13: the Accounts row).
    // `later`, given: the trades dated after the sale's day, booked in the month or later, in the
    // order they were made. The holding of that day is then the month's less the month's trades
    // among them, and each month's path, from its figure less its trades (where it begins: a Qty
    // typed in it counts from there, unless the month's first trade is dated on its first day)
    // to the end of each day of its trades, counts too (a dip between a sale and a later buy of
    // one month; the trades of one day are counted together, in whatever order they were
    // booked); `where` gets month -1 for a point of the sale's own month after its day.
    // With `dayUnits`, a point after a split among `later` counts its shares in the units of the
    // sale's day (divided by the ratios of the splits from the day to it), as the sale takes them.
    HoldingPosition LeastFrom(int year, int month, std::pair<int, int>* where = nullptr,
                              const std::vector<HoldingChange>* later = nullptr, bool dayUnits = false) const;
    // The holding on the sale's day: the month's less the month's trades in `later` (none given:
    // the month's). Of a later month: what it held before its trades.
    HoldingPosition OnDay(int year, int month, const std::vector<HoldingChange>* later) const;
    // Whether the holding, acquired on `acquired`, was bought after `day`, the day of a sale booked
    // in the month of the year: it gives that sale nothing. Acquired after the day and holding
    // nothing before (nothing in the month, or, acquired in the sale's own calendar month, nothing
    // in the month before); an account a later buy added to keeps what it held before.
    // Given the trades dated after the day (`later`, as LeastFrom takes them), it is bought after
    // the day when, acquired after it, it held nothing on that day (the month's trades after the
    // day taken off).
    bool BoughtAfter(int year, int month, const QDate& day, const QDate& acquired,
                     const std::vector<HoldingChange>* later = nullptr) const;
};
// Whether trades[i] is the last of its day among the trades of its month that follow it in the
// list (a list of trades in the order of year, month, date): the books keep no time of day, so a
// day is judged whole, at its end, every trade of it counted whatever order they were booked in.
// A trade without a date is a day of its own.
bool LastTradeOfItsDay(const std::vector<HoldingChange>& trades, size_t i);
// The account's holding from the year before `year` on, read with the lock asked for. Given
// `accountRow` (the Accounts row the caller read in the unit, signs as stored), the Accounts row
// is not read again.
HoldingHistory BALSQLReadHolding(qint32 account, int year, ReadLock lock = ReadLock::None,
                                 const std::optional<HoldingPosition>& accountRow = std::nullopt);
// The holding of the account at the month of the year (HoldingHistory::At).
HoldingPosition BALSQLPositionAt(qint32 account, int year, int month, ReadLock lock = ReadLock::None);
// The holding at the month of the year (HoldingHistory::At) of every account above 0 that holds a
// position and has a Balances row of the year before or a later year, in account order: two reads
// for the whole entity. Any other account holds what its Accounts row says.
void ForEachHoldingAt(int year, int month,
                      const std::function<void(qint32 account, const HoldingPosition&)>& visit);
// The same from every account's whole history: `visit` gets each holding read from the year
// before `year` on (ForEachHoldingAt's two reads).
void ForEachHolding(int year, const std::function<void(const HoldingHistory&)>& visit);
// The position columns of the month with the values as stored.
ColumnValues BALSQLPositionValues(int month, const HoldingPosition& position);
// Adds the account's row of the year (zero balances), holding in every month what the account
// held as the year began; true when it is there now (another user's added meanwhile counts).
bool BALSQLAddYearRow(qint32 account, int year);

bool BALSQLUpdateALInfo(qint32 account, int year, std::span<const double> cost, std::span<const double> tax,
                        std::span<const double> qty, std::span<const double> price,
                        std::span<const qint16> evalDate);

// Adds the amount (cents) to the balance of the month and of every later month; a year
// without a row gets one. False for a month outside 0 to 12 (after its box) or a failure.
// The 13 balances of one row (kind 3 of BALSQLRead: Balance0 to Balance12, in cents, 0 when
// there is no row), read through a kept statement for code that reads them row after row.
void BALSQLReadBalanceRow(qint32 account, int year, std::span<double> balance);
bool BALSQLAddToMonth(qint32 account, int year, int month, double amount);
// The same in one statement, only for a row that is there and whose balances from the month
// on all lie within `limit` less a cent or two of `reference` (cents): true when it added.
// False changes nothing: the caller reads the row and takes the long way (which reports).
bool BALSQLAddToMonthWithin(qint32 account, int year, int month, double amount, double reference, double limit);
// How BALSQLUpdateAmount treats the month's own value: set to the value (typed, compared with
// the value shown inside the caller's unit), or given an amount added to what it holds now
// (posting: a change another writer made meanwhile stays; a price is always set).
enum class AmountWrite { SetValue, AddChange };
// Sets Cost (7), Tax (8), Qty (9) or Price (10) of the month; the change carries into the
// later months (a price up to the first month holding a later valuation date). A year without a
// Balances row gets its row (holding the account's position, as every new row does), and the
// value from the month on. False when it failed or no row took the values. Added, the month takes `value` less
// `monthAsRead` (its value as the caller's unit read it; none: the change).
bool BALSQLUpdateAmount(qint32 account, int year, int field, double value, double change, int month,
                        AmountWrite how = AmountWrite::SetValue,
                        std::optional<double> monthAsRead = std::nullopt);
// Sets Eval_Date (field 11) of the month, carried like a price; a year without a row gets it.
bool BALSQLUpdateDate(qint32 account, int year, int field, qint16 date, int month);
// The last month (month to 12) that takes a valuation carried from the month; reference 0
// means the month's stored date.
int BALSQLEvalCarryEnd(qint32 account, int year, int month, qint16 referenceDate);

// Scans of the rows of all accounts above 0 in account order, on a recordset the caller owns.
void BALSQLRangeQuery(RecordsetVar& rs, int fromYear, int toYear, bool& found);
void BALSQLRangeOpen(RecordsetVar& rs, int year, bool& found);
// Kind 3 fills the balances, kind 4 also budgets, payment and the asset and liability part;
// other kinds only the year and account. found is false at the end (nothing else changes).
void BALSQLRangeRead(RecordsetVar& rs, int& year, qint32& account, int kind, int fromMonth, int toMonth,
                     std::span<double> balance, std::span<double> budget, double& payment,
                     std::span<double> cost, std::span<double> tax, std::span<double> qty,
                     std::span<double> price, std::span<qint16> evalDate, bool& found);
void BALSQLRangeNext(RecordsetVar& rs, qint32& account, int kind, int fromMonth, int toMonth,
                     std::span<double> balance, std::span<double> budget, double& payment,
                     std::span<double> cost, std::span<double> tax, std::span<double> qty,
                     std::span<double> price, std::span<qint16> evalDate, bool& found);
void BALSQLRangeClose(RecordsetVar& rs);

// One row of a year's scan with everything kind 4 reads (months 0 to 12).
struct BalanceScanRow {
    qint32 account = 0;
    double payment = 0;
    std::array<double, 13> balance{}, budget{}, cost{}, tax{}, qty{}, price{};
    std::array<qint16, 13> evalDate{};
};
// Reads the year's rows of all accounts above 0 in account order, each handed to visit.
void ForEachBalanceRow(int year, const std::function<void(const BalanceScanRow&)>& visit);

// True when no year of the account has a balance other than zero (budgets, payment and the
// asset and liability columns do not count).
bool BALSQLAllZero(qint32 account);

} // namespace mv
