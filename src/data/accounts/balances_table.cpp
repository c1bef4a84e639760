#include "data/accounts/balances_table.h"

#include "data/accounts/account_classes.h"
#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/core/table_module.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <QDate>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace mv {

namespace {
const QString kTable = QString::fromLatin1(kBalancesTable);
const QString kNoDate = QStringLiteral("1801-01-01");

TableModule& Module() {
    static TableModule module(kTable, BALFieldName);
    return module;
}

QString F(int index) {
    return BALFieldName(index);
}

// The key under which a valuation date outside the packed years is remembered.
QString EvalDateKey(qint32 account, int year, int month) {
    return QStringLiteral("Balances|") + QString::number(CurEntityNo) + QLatin1Char('|') +
           QString::number(account) + QLatin1Char('|') + QString::number(year) + QLatin1Char('|') +
           QString::number(month);
}

QString Col(int index, int month) {
    return BALFieldName(index) + QString::number(month);
}
QString Num(long long n) {
    return vb::Str(n);
}
QString Where(qint32 account, int year) {
    return BALKeyWhere(CurEntityNo, account, year);
}
QString Dollars(double cents) {
    return vb::NumberText(DollarsFromCents(cents));
}
// The key with "?" marks, for kept statements: entity, account, year.
QString KeptWhere() {
    return F(1) + QStringLiteral(" = ? AND ") + F(2) + QStringLiteral(" = ? AND ") + F(3) +
           QStringLiteral(" = ?");
}
// The one Balances row a kept write changes, for held writes sent in groups.
QString HeldRowKey(qint32 account, int year) {
    return QStringLiteral("Balances/%1/%2/%3").arg(CurEntityNo).arg(account).arg(year);
}
bool HasRow(RecordsetVar& rs) {
    return rs && rs->IsOpen() && rs->RecordCount() > 0 && !rs->Eof();
}
double Money(RecordsetVar& rs, const QString& column) {
    return CentsFromDollars(SQLGetValue(column, rs).toDouble());
}

bool StoresBudget(int kind) {
    return kind == 2 || kind == 4 || kind == 7 || kind == 8;
}
bool StoresPayment(int kind) {
    return kind >= 5 && kind <= 8;
}
bool StoresBalance(int kind) {
    return kind == 3 || kind == 4 || kind == 6 || kind == 8;
}

bool RefuseKind1(qint32 account, int kind) {
    if (kind != 1) return false;
    vb::MsgBox(QStringLiteral("Bal with update name only for ") + Num(account), vb::vbOKOnly);
    return true;
}

QString YearObject(qint32 account, int year) {
    return QStringLiteral("for account:") + Num(account) + kCrLf + QStringLiteral("for balances for year:") +
           Num(year);
}

// Balance rows a keyed add found (or found within the limit) in the unit of work still open.
// The connection holds their locks, so a later add of the same kind finds them again: it may
// travel with the next statement, and should it find no row after all, the unit is undone.
struct FoundRows {
    quint64 epoch = 0;
    std::set<std::tuple<qint64, qint32, int, bool>> keys; // entity, account, year, within
    bool Has(qint32 account, int year, bool within) {
        if (epoch != SQLConn().WorkEpoch() || !SQLConn().InTransaction()) return false;
        return keys.count({qint64(CurEntityNo), account, year, within}) > 0;
    }
    void Note(qint32 account, int year, bool within) {
        if (!SQLConn().InTransaction()) return;
        if (epoch != SQLConn().WorkEpoch()) {
            keys.clear();
            epoch = SQLConn().WorkEpoch();
        }
        keys.insert({qint64(CurEntityNo), account, year, within});
    }
};
FoundRows& Found() {
    static FoundRows found;
    return found;
}

// Runs one statement for writing under the operation's box; true when it ran.
bool WriteTrapped(const QString& sql, const QString& phrase, const QString& object, bool quiet = false) {
    return Module().WriteStep(
        [&] {
            long errorNumber = 0;
            return SQLQuery(sql, Module().Rs(), errorNumber, quiet);
        },
        phrase, object);
}

// The same for a keyed update of one row: `matched` tells whether the row was there.
bool UpdateTrapped(const QString& sql, const QString& phrase, const QString& object, bool& matched) {
    matched = false;
    return Module().WriteStep(
        [&] {
            long errorNumber = 0;
            RecordsetVar& rs = Module().Rs();
            const bool ran = SQLQuery(sql, rs, errorNumber, false);
            matched = ran && rs && rs->RowsAffected() != 0;
            return ran;
        },
        phrase, object);
}

QStringList KeyItems(qint32 account, int year) {
    return NumberSetItems({{F(1), CurEntityNo}, {F(2), account}, {F(3), year}});
}

// The position an account's year begins with, as the literals its Balances row stores: what the
// account held as the year began (HoldingHistory::At), read in the unit that makes the row, never
// the Accounts row as it stands after later years' trades. Income and expense accounts, the total
// rows and a number without an account hold none.
struct YearPosition {
    double cost = 0, tax = 0, qty = 0, price = 0; // dollars as stored
    QString evalDate = kNoDate;
};

YearPosition OpeningPosition(qint32 account, int year) {
    YearPosition p;
    if (account <= 0) return p;
    HoldingHistory history = BALSQLReadHolding(account, year, ReadLock::Share);
    // A row the year holds already is the one being made or written over, not what came before.
    std::erase_if(history.years, [&](const HoldingYear& y) { return y.year == year; });
    const HoldingPosition held = history.At(year, 0);
    p.cost = DollarsFromCents(held.cost);
    p.tax = DollarsFromCents(held.tax);
    p.qty = held.qty;
    p.price = held.price;
    if (held.evalDate.isValid()) p.evalDate = held.evalDate.toString(QStringLiteral("yyyy-MM-dd"));
    return p;
}

QString InsertStatement(qint32 account, int kind, int year, std::span<const double> balance,
                        std::span<const double> budget, double payment) {
    QStringList columns{F(1), F(2), F(3)};
    QStringList values{SQLQuoteInt(static_cast<qint16>(CurEntityNo)), SQLQuoteLong(account),
                       SQLQuoteInt(static_cast<qint16>(year))};
    if (StoresBudget(kind))
        for (int m = 1; m <= 12; ++m) {
            columns << Col(6, m);
            values << SQLQuoteDouble(DollarsFromCents(budget[m]));
        }
    if (StoresPayment(kind)) {
        columns << F(4);
        values << SQLQuoteDouble(DollarsFromCents(payment));
    }
    if (StoresBalance(kind))
        for (int m = 0; m <= 12; ++m) {
            columns << Col(5, m);
            values << SQLQuoteDouble(DollarsFromCents(balance[m]));
        }
    // The year begins with the position it held: every month holds it until a change applies.
    const YearPosition position = OpeningPosition(account, year);
    for (int m = 0; m <= 12; ++m) {
        for (int field = 7; field <= 10; ++field)
            columns << Col(field, m);
        values << SQLQuoteDouble(position.cost) << SQLQuoteDouble(position.tax)
               << SQLQuoteDouble(position.qty) << SQLQuoteDouble(position.price);
        columns << Col(11, m);
        values << SQLQuote(position.evalDate);
    }
    return InsertText(kTable, columns, values);
}

// The values of a kept statement that adds the amount to the balances from month to 12 of the
// row: the amount once a month, then the key. The amount goes as the text a literal would
// carry, so both engines read the same number.
// A month's balance with an amount added, kept to the cent: sums of dollars in binary
// floating point would store the noise of their last digits.
QString AddedToBalance(int month) {
    return Col(5, month) + QStringLiteral(" = ROUND(") + Col(5, month) + QStringLiteral(" + ?, 2)");
}

QVariantList AddToMonthsParams(qint32 account, int year, int month, double amount) {
    QVariantList params;
    const QString dollars = Dollars(amount);
    for (int m = month; m <= 12; ++m)
        params << dollars;
    params << QVariant::fromValue<qint64>(CurEntityNo) << account << year;
    return params;
}

// Dates in date order; no date (0) is never later than another.
bool IsLater(qint16 date, qint16 reference) {
    if (date == 0) return false;
    if (reference == 0) return true;
    return PackedDateToDate(date) > PackedDateToDate(reference);
}

// The insert, run quietly first: when it fails because the row now exists (another user
// added it after our exists test), `duplicate` is set and the caller takes the update path.
bool InsertRow(const QString& sql, qint32 account, int year, bool& duplicate) {
    duplicate = false;
    const QString phrase = QStringLiteral("SQL Add Error");
    if (WriteTrapped(sql, phrase, YearObject(account, year), true)) return true;
    if (BALSQLExist(account, year)) {
        duplicate = true;
        return false;
    }
    return WriteTrapped(sql, phrase, YearObject(account, year));
}
} // namespace

QString BALFieldName(int index) {
    static const char* const names[] = {nullptr,  "Entity_No", "Account_No", "Yr",  "Payment", "Balance",
                                        "Budget", "Cost",      "Tax",        "Qty", "Price",   "Eval_Date"};
    return ColumnName(names, index, QStringLiteral(" for BALFieldName$()"));
}

QString BALKeyWhere(long entity, qint32 account, int year) {
    return KeyWhere({{F(1), entity}, {F(2), account}, {F(3), year}});
}

void BALOpenRead() {
    Module().OpenRead();
}
void BALCloseRead() {
    Module().CloseRead();
}
void BALOpenWrite() {
    Module().OpenWrite();
}
void BALCloseWrite() {
    Module().CloseWrite();
}

void BALSQLReadUnpack(RecordsetVar& rs, int kind, int fromMonth, int toMonth, std::span<double> balance,
                      std::span<double> budget, double& payment) {
    if (toMonth == 0) toMonth = 12;
    if (fromMonth == 0) fromMonth = 1;
    int month = 0;
    TrapStep(
        [&] {
            const bool row = HasRow(rs);
            if (kind == 2 || kind == 4) {
                budget[0] = 0;
                for (month = fromMonth; month <= toMonth; ++month)
                    budget[month] = row ? Money(rs, Col(6, month)) : 0;
                payment = row ? Money(rs, F(4)) : 0;
            }
            if (kind == 3 || kind == 4) {
                month = 0;
                balance[0] = row ? Money(rs, Col(5, 0)) : 0;
                for (month = fromMonth; month <= toMonth; ++month)
                    balance[month] = row ? Money(rs, Col(5, month)) : 0;
            }
        },
        QStringLiteral("SQL Unpack Error"), QStringLiteral("from BALSQLReadUnpack ") + Num(month));
}

void BALSQLReadUnpackAL(RecordsetVar& rs, std::span<double> cost, std::span<double> tax,
                        std::span<double> qty, std::span<double> price, std::span<qint16> evalDate) {
    TrapStep(
        [&] {
            const bool row = HasRow(rs);
            for (int m = 0; m <= 12; ++m) {
                cost[m] = row ? Money(rs, Col(7, m)) : 0;
                tax[m] = row ? Money(rs, Col(8, m)) : 0;
                qty[m] = row ? SQLGetValue(Col(9, m), rs).toDouble() : 0;
                price[m] = row ? SQLGetValue(Col(10, m), rs).toDouble() : 0;
                evalDate[m] = row ? SQLGetPackedDateKeeping(Col(11, m), rs,
                                                            [&] {
                                                                return EvalDateKey(SQLGetLong(F(2), rs),
                                                                                   SQLGetLong(F(3), rs), m);
                                                            })
                                  : 0;
            }
        },
        QStringLiteral("SQL Unpack Error"), QStringLiteral("from BALSQLReadUnpack"));
}

namespace {
// Only the columns a read unpacks, through a kept statement: accounts are read row after row
// while posting, and the whole row (some 80 columns) cost more than the rest of it.
const QString& ReadText() {
    static const QString sql = [] {
        QStringList columns{F(4)};
        for (int m = 0; m <= 12; ++m)
            columns << Col(5, m);
        for (int m = 1; m <= 12; ++m)
            columns << Col(6, m);
        return SelectText(columns.join(QStringLiteral(", ")), kTable, KeptWhere());
    }();
    return sql;
}
} // namespace

void BALSQLPrefetchRead(qint32 account, int year) {
    SQLConn().PrefetchRead(ReadText(), {QVariant::fromValue<qint64>(CurEntityNo), account, year});
}

void BALSQLRead(qint32 account, int kind, int year, std::span<double> balance, std::span<double> budget,
                double& payment) {
    db::Connection::CachedResult result;
    long errorNumber = 0;
    const bool ran = SQLQueryKept(ReadText(), {QVariant::fromValue<qint64>(CurEntityNo), account, year}, result,
                                  errorNumber, false);
    const std::vector<QVariant>* row = ran && !result.rows.empty() ? &result.rows.front() : nullptr;
    // Payment, Balance0 to Balance12, Budget1 to Budget12: the columns in the order selected.
    const auto money = [&](size_t column) { return row ? CentsFromDollars((*row)[column].toDouble()) : 0.0; };
    if (kind == 2 || kind == 4) {
        budget[0] = 0;
        for (int m = 1; m <= 12; ++m)
            budget[m] = money(size_t(13 + m));
        payment = money(0);
    }
    if (kind == 3 || kind == 4)
        for (int m = 0; m <= 12; ++m)
            balance[m] = money(size_t(1 + m));
}

void BALSQLReadAll(qint32 account, int kind, int year, std::span<double> balance, std::span<double> budget,
                   double& payment, std::span<double> cost, std::span<double> tax, std::span<double> qty,
                   std::span<double> price, std::span<qint16> evalDate) {
    BALOpenRead();
    Module().Query(SelectText(QStringLiteral("*"), kTable, Where(account, year)));
    BALSQLReadUnpack(Module().Rs(), kind, 0, 12, balance, budget, payment);
    BALSQLReadUnpackAL(Module().Rs(), cost, tax, qty, price, evalDate);
    BALCloseRead();
}

bool BALSQLExist(qint32 account, int year) {
    return Module().Exists(SelectText(F(2), kTable, Where(account, year)),
                           QStringLiteral("SQL Record Exist Error"), YearObject(account, year));
}

bool BALSQLHasYearAfter(int year) {
    return Module().Exists(SelectText(F(2), kTable,
                                      F(1) + QStringLiteral(" = ") + Num(CurEntityNo) + QStringLiteral(" AND ") + F(3) +
                                          QStringLiteral(" > ") + Num(year)),
                           QStringLiteral("SQL Record Exist Error"), QStringLiteral("for years after") + Num(year));
}

std::vector<UncarriedBalance> BALSQLUncarriedBalances(int year) {
    db::Connection::CachedResult rows;
    long errorNumber = 0;
    const QVariant entity = QVariant::fromValue<qint64>(CurEntityNo);
    // Income and expense accounts start every year at nothing, and equity takes the year's
    // result at the year end: assets and liabilities tell whether it ran. Once the new year has
    // rows, an account with none in it yet starts it at nothing.
    const QString sql = QStringLiteral(
        "SELECT a.Account_Name, p.Balance12, COALESCE(c.Balance0, 0) FROM Balances p "
        "JOIN Accounts a ON a.Entity_No = p.Entity_No AND a.Account_No = p.Account_No "
        "LEFT JOIN Balances c ON c.Entity_No = p.Entity_No AND c.Account_No = p.Account_No AND c.Yr = ? "
        "WHERE p.Entity_No = ? AND p.Yr = ? AND p.Account_No > 0 AND a.Account_Code < 13000 "
        "AND ABS(p.Balance12 - COALESCE(c.Balance0, 0)) >= 0.005 "
        "AND EXISTS (SELECT 1 FROM Balances n WHERE n.Entity_No = p.Entity_No AND n.Yr = ?) "
        "ORDER BY p.Account_No");
    std::vector<UncarriedBalance> out;
    if (!SQLQueryKept(sql, {year, entity, year - 1, year}, rows, errorNumber, true)) return out;
    for (const std::vector<QVariant>& r : rows.rows)
        out.push_back({r[0].toString().trimmed(), DoubleOfValue(r[1]), DoubleOfValue(r[2])});
    return out;
}

void BALSQLGetAmount(qint32 account, int year, int field, double& amount, int month) {
    BALOpenRead();
    Module().Query(SelectText(QStringLiteral("*"), kTable, Where(account, year)));
    RecordsetVar& rs = Module().Rs();
    TrapStep(
        [&] {
            if (field == 4)
                amount = CentsFromDollars(SQLGetDouble(F(4), rs));
            else if (field >= 5 && field <= 8)
                amount = CentsFromDollars(SQLGetDouble(Col(field, month), rs));
            else if (field == 9 || field == 10)
                amount = SQLGetDouble(Col(field, month), rs);
            else
                vb::MsgBox(QStringLiteral("BALSQL Get Amount for invalid field") + Num(field), vb::vbOKOnly);
        },
        QStringLiteral("SQL Read Error"),
        QStringLiteral("for account:") + Num(account) + kCrLf + QStringLiteral("for getting amt for field") +
            Num(field) + QStringLiteral("  for year:") + Num(year));
    BALCloseRead();
}

bool BALSQLAdd(qint32 account, int kind, int year, std::span<const double> balance,
               std::span<const double> budget, double payment) {
    if (RefuseKind1(account, kind)) return false;
    bool duplicate = false;
    if (InsertRow(InsertStatement(account, kind, year, balance, budget, payment), account, year, duplicate))
        return true;
    // Another writer's row: its values are theirs, never written over blind.
    if (duplicate)
        vb::MsgBox(QStringLiteral("The balances of account:") + Num(account) + QStringLiteral(" for year:") +
                       Num(year) + QStringLiteral(" were added by another user meanwhile.") + kCrLf +
                       QStringLiteral("Nothing was changed."),
                   vb::vbOKOnly);
    return false;
}

namespace {
// The columns a whole-row write of the kind stores, with their values as stored.
ColumnValues RowValues(int kind, std::span<const double> balance, std::span<const double> budget,
                       double payment) {
    ColumnValues values;
    if (StoresBudget(kind))
        for (int m = 1; m <= 12; ++m)
            values << qMakePair(Col(6, m), QVariant(DollarsFromCents(budget[m])));
    if (StoresPayment(kind)) values << qMakePair(F(4), QVariant(DollarsFromCents(payment)));
    if (StoresBalance(kind))
        for (int m = 0; m <= 12; ++m)
            values << qMakePair(Col(5, m), QVariant(DollarsFromCents(balance[m])));
    return values;
}
} // namespace

QStringList BALSQLRowColumns(int kind) {
    const std::array<double, 13> none{};
    QStringList columns;
    for (const auto& [column, value] : RowValues(kind, none, none, 0))
        columns << column;
    return columns;
}

RowWrite BALSQLWrite(qint32 account, int kind, int year, const RowImage& read,
                     std::span<const double> balance, std::span<const double> budget, double payment) {
    if (RefuseKind1(account, kind)) return {RowWrite::Failed, {}, {}};
    const ColumnValues wanted = RowValues(kind, balance, budget, payment);
    if (!read.found) {
        // No row shown: the step makes it.
        RowWrite added;
        for (const auto& [column, value] : wanted)
            added.changed << column;
        added.result =
            BALSQLAdd(account, kind, year, balance, budget, payment) ? RowWrite::Written : RowWrite::Failed;
        return added;
    }
    // Each column goes over its value shown; an image without one rests on nothing for it.
    for (const auto& [column, value] : wanted)
        if (!read.Has(column)) return {RowWrite::Failed, {column}, {}};
    return WriteChangedColumns(read, wanted);
}

RowWrite BALSQLWritePayment(qint32 account, int year, const std::optional<double>& shown, double payment) {
    const RowImage read = BALSQLReadImage(account, year, {F(4)}, ReadLock::Update);
    RowWrite w;
    if (!read.found) {
        // No row for the year: the payment shown was none; the step makes the row, as posting
        // makes a new year's.
        if (shown && std::llround(*shown) != 0) {
            w.result = RowWrite::ChangedMeanwhile;
            w.changed << F(4);
            w.storedNow = read;
            return w;
        }
        if (std::llround(payment) == 0) return w;
        w.changed << F(4);
        w.result = BALSQLAdd(account, 5, year, std::array<double, 13>{}, std::array<double, 13>{}, payment)
                       ? RowWrite::Written
                       : RowWrite::Failed;
        return w;
    }
    RowImage over = read;
    if (shown) over.values = {{F(4), QVariant(DollarsFromCents(*shown))}};
    w = WriteChangedColumns(over, {{F(4), QVariant(DollarsFromCents(payment))}});
    return w;
}

QString BALColumnName(int index, int month) {
    return index == 4 ? F(4) : Col(index, month);
}

RowImage BALSQLReadImage(qint32 account, int year, const QStringList& columns, ReadLock lock) {
    return ReadRowImage(kTable, {{F(1), qint64(CurEntityNo)}, {F(2), qint64(account)}, {F(3), qint64(year)}}, columns,
                        lock);
}

RowWrite BALSQLWriteChanges(const RowImage& read, const ColumnValues& wanted) {
    return WriteChangedColumns(read, wanted);
}

RowWrite BALSQLDeleteReadRow(const RowImage& read) {
    QStringList columns;
    for (const auto& [column, value] : read.values)
        columns << column;
    return DeleteReadRow(read, columns);
}

namespace {
QStringList BudgetColumns() {
    QStringList columns;
    for (int m = 1; m <= 12; ++m)
        columns << Col(6, m);
    return columns;
}
} // namespace

RowWrite BALSQLClearPaymentAndBudget(qint32 account, int year, bool budgets, std::array<double, 13>& budget,
                                     bool& found) {
    budget = {};
    const QStringList columns = BudgetColumns();
    const RowImage read = BALSQLReadImage(account, year, columns + QStringList{F(4)}, ReadLock::Update);
    found = read.found;
    if (!found) return {};
    ColumnValues cleared{{F(4), 0.0}};
    if (budgets)
        for (int m = 1; m <= 12; ++m) {
            budget[size_t(m)] = CentsFromDollars(read.Value(columns[m - 1]).toDouble());
            cleared << qMakePair(columns[m - 1], QVariant(0.0));
        }
    return BALSQLWriteChanges(read, cleared);
}

RowWrite BALSQLAddToBudget(qint32 account, int year, std::span<const double> budget) {
    bool any = false;
    for (int m = 1; m <= 12; ++m)
        any = any || budget[size_t(m)] != 0;
    if (!any) return {};
    const QStringList columns = BudgetColumns();
    const RowImage read = BALSQLReadImage(account, year, columns, ReadLock::Update);
    if (!read.found) {
        const std::array<double, 13> none{};
        RowWrite added;
        added.result = BALSQLAdd(account, 2, year, none, budget, 0) ? RowWrite::Written : RowWrite::Failed;
        return added;
    }
    ColumnValues sums;
    for (int m = 1; m <= 12; ++m)
        sums << qMakePair(columns[m - 1],
                          QVariant(DollarsFromCents(CentsFromDollars(read.Value(columns[m - 1]).toDouble()) +
                                                    budget[size_t(m)])));
    return BALSQLWriteChanges(read, sums);
}

QStringList BALSQLPositionColumns() {
    QStringList columns;
    for (int m = 0; m <= 12; ++m)
        for (int field = 7; field <= 11; ++field)
            columns << Col(field, m);
    return columns;
}

RowWrite BALSQLWriteOpeningPosition(qint32 account, const RowImage& read) {
    if (!read.found) return {};
    int year = CurYear;
    for (const auto& [column, value] : read.key)
        if (column == F(3)) year = value.toInt();
    const YearPosition position = OpeningPosition(account, year);
    const QDate evalDate = QDate::fromString(position.evalDate, QStringLiteral("yyyy-MM-dd"));
    ColumnValues wanted;
    for (int m = 0; m <= 12; ++m)
        wanted << qMakePair(Col(7, m), QVariant(position.cost))
               << qMakePair(Col(8, m), QVariant(position.tax)) << qMakePair(Col(9, m), QVariant(position.qty))
               << qMakePair(Col(10, m), QVariant(position.price))
               << qMakePair(Col(11, m), QVariant(evalDate));
    for (const auto& [column, value] : wanted)
        if (!read.Has(column)) return {RowWrite::Failed, {column}, {}};
    return WriteChangedColumns(read, wanted);
}

const HoldingYear* HoldingHistory::Year(int year) const {
    for (const HoldingYear& y : years)
        if (y.year == year) return &y;
    return nullptr;
}

HoldingPosition HoldingHistory::At(int year, int month) const {
    if (!holds) return {};
    if (const HoldingYear* y = Year(year)) return y->months[size_t(std::clamp(month, 0, 12))];
    if (const HoldingYear* before = Year(year - 1)) return before->months[12];
    // The Accounts row is the latest year's month 12: less what each later year changed, it is
    // what the account held before them; the valuation is the one the first later year began with.
    // A year's change runs from the year before's month 12 where that row is kept (its month 0
    // holds its month-0 trades already); a year without the row before it has no month-0 trade
    // (ApplyPositionChange makes that row first), so it changes from its month 0. A valuation
    // dated after the year is no value the year held: the year takes none.
    HoldingPosition p = accountRow;
    bool first = true;
    for (const HoldingYear& y : years) {
        if (y.year <= year) continue;
        const HoldingYear* before = Year(y.year - 1);
        const HoldingPosition& from = before ? before->months[12] : y.months[0];
        p.cost -= y.months[12].cost - from.cost;
        p.tax -= y.months[12].tax - from.tax;
        p.qty -= y.months[12].qty - from.qty;
        if (first) {
            p.price = y.months[0].price;
            p.evalDate = y.months[0].evalDate;
            first = false;
        }
    }
    if (p.evalDate.isValid() && p.evalDate.year() > year) {
        p.price = 0;
        p.evalDate = QDate();
    }
    p.cost = std::round(p.cost);
    p.tax = std::round(p.tax);
    p.qty = std::round(p.qty * 1e9) / 1e9;
    return p;
}

HoldingPosition HoldingHistory::OnDay(int year, int month, const std::vector<HoldingChange>* later) const {
    month = std::clamp(month, 0, 12);
    HoldingPosition p = At(year, month);
    if (!later) return p;
    for (const HoldingChange& c : *later) {
        if (c.year != year || c.month != month) continue;
        p.cost -= c.change.cost;
        p.tax -= c.change.tax;
        p.qty -= c.change.qty;
    }
    p.qty = std::round(p.qty * 1e9) / 1e9;
    return p;
}

bool LastTradeOfItsDay(const std::vector<HoldingChange>& trades, size_t i) {
    if (i + 1 >= trades.size()) return true;
    const HoldingChange& c = trades[i];
    const HoldingChange& next = trades[i + 1];
    return next.year != c.year || next.month != c.month || !c.day.isValid() || next.day != c.day;
}

namespace {
// The first day of the year's fiscal month (1 to 12); invalid for the opening (month 0).
QDate FirstDayOfMonth(int year, int month) {
    if (month < 1 || month > 12) return QDate();
    const int calendar = CalendarMonth(month);
    return QDate(calendar >= CalendarMonth(1) ? year : year + 1, calendar, 1);
}
} // namespace

HoldingPosition HoldingHistory::LeastFrom(int year, int month, std::pair<int, int>* where,
                                          const std::vector<HoldingChange>* later, bool dayUnits) const {
    month = std::clamp(month, 0, 12);
    HoldingPosition least = OnDay(year, month, later);
    if (where) *where = {year, month};
    // A long position is held above zero and a short one below: the month's holding tells which.
    const double side = least.qty > 0 ? 1 : least.qty < 0 ? -1 : 0;
    bool gone = side == 0;
    // In the day's units: the splits met on the path (year, month, ratio), and their product so far.
    std::vector<std::tuple<int, int, double>> splits;
    double pathScale = 1, splitBase = 0;
    QDate splitDay;
    const auto scaleAt = [&](int y, int m) {
        double f = 1;
        for (const auto& [sy, sm, r] : splits)
            if (sy < y || (sy == y && sm <= m)) f *= r;
        return f;
    };
    double scale = 1; // the divisor of the point taken next
    const auto take = [&](HoldingPosition p, int y, int m) {
        if (gone) return;
        if (scale != 1) p.qty = std::round(p.qty / scale * 1e9) / 1e9;
        const double held = p.qty * side; // on the position's side of zero
        if (held > 1e-9 && held >= std::abs(least.qty) - 1e-9) return; // ties keep the earlier point
        least = p;
        if (where) *where = {y, m};
        gone = held <= 1e-9;
    };
    if (later) {
        // Each month's path, from where the month began (the sale's own month: from the end of
        // the sale's day) to the end of each day of its trades. Months without trades hold their
        // figure throughout.
        HoldingPosition p;
        int py = -1, pm = -1;
        for (size_t i = 0; i < later->size(); ++i) {
            const HoldingChange& c = (*later)[i];
            if (c.year < year || (c.year == year && c.month < month)) continue;
            scale = pathScale;
            if (c.year != py || c.month != pm) {
                py = c.year;
                pm = c.month;
                // The month's figure less its trades: a change without a day (a typed Qty) counts
                // from the month's start. That start is a point of the path too: a Qty typed
                // lower in a later month holds its figure until the month's first trade, unless
                // that trade is dated on the month's first day (the day's end holds it).
                p = OnDay(c.year, c.month, later);
                const QDate first = FirstDayOfMonth(c.year, c.month);
                const bool own = c.year == year && c.month == month;
                if (own || !(first.isValid() && c.day.isValid() && c.day <= first))
                    take(p, c.year, own ? -1 : c.month);
            }
            if (dayUnits && c.split) {
                // The split changes of one day are one split (a trade's own share of it is booked
                // beside the lots'): its ratio is the day's holding after them over before them.
                const bool sameSplit = splitDay.isValid() && c.day == splitDay && !splits.empty();
                if (!sameSplit) {
                    splitDay = c.day;
                    splitBase = p.qty;
                } else {
                    pathScale /= std::get<2>(splits.back());
                    splits.pop_back();
                }
                const double after = p.qty + c.change.qty;
                if (std::abs(splitBase) > 1e-9 && std::abs(after) > 1e-9) {
                    const double ratio = after / splitBase;
                    splits.emplace_back(c.year, c.month, ratio);
                    pathScale *= ratio;
                } else {
                    splits.emplace_back(c.year, c.month, 1.0);
                }
            }
            p.cost += c.change.cost;
            p.tax += c.change.tax;
            p.qty = std::round((p.qty + c.change.qty) * 1e9) / 1e9;
            scale = pathScale;
            if (LastTradeOfItsDay(*later, i)) take(p, c.year, c.year == year && c.month == month ? -1 : c.month);
        }
    }
    if (const HoldingYear* own = Year(year))
        for (int m = month + 1; m <= 12; ++m) {
            scale = scaleAt(year, m);
            take(own->months[size_t(m)], year, m);
        }
    for (const HoldingYear& y : years)
        if (y.year > year)
            for (int m = 0; m <= 12; ++m) {
                scale = scaleAt(y.year, m);
                take(y.months[size_t(m)], y.year, m);
            }
    scale = scaleAt(INT_MAX, 13);
    take(accountRow, years.empty() ? year : std::max(year, years.back().year), 13);
    if (gone) least.qty = least.cost = least.tax = 0;
    return least;
}

bool HoldingHistory::BoughtAfter(int year, int month, const QDate& day, const QDate& acquired,
                                 const std::vector<HoldingChange>* later) const {
    if (!day.isValid() || !acquired.isValid() || acquired <= day) return false;
    month = std::clamp(month, 0, 12);
    if (std::abs(OnDay(year, month, later).qty) < 1e-9) return true;
    // Trades of the month after the day tell what was held on it; without them, a lot acquired in
    // the sale's calendar month that held nothing the month before was bought after it.
    if (later)
        for (const HoldingChange& c : *later)
            if (c.year == year && c.month == month) return false;
    if (acquired.year() != day.year() || acquired.month() != day.month()) return false;
    const HoldingPosition before = month > 0 ? At(year, month - 1) : At(year - 1, 12);
    return std::abs(before.qty) < 1e-9;
}

namespace {
QDate EvalDateOfValue(const QVariant& v) {
    const QDate date = FullDateOfValue(v);
    return date.isValid() && date.year() >= 1900 ? date : QDate();
}
// One year's position columns from a row read with them after `first` other columns.
void UnpackHoldingMonths(const std::vector<QVariant>& row, size_t first, HoldingYear& y) {
    for (int m = 0; m <= 12; ++m) {
        HoldingPosition& p = y.months[size_t(m)];
        const size_t at = first + size_t(m * 5); // Cost, Tax, Qty, Price, Eval_Date of the month
        p.cost = CentsFromDollars(DoubleOfValue(row[at]));
        p.tax = CentsFromDollars(DoubleOfValue(row[at + 1]));
        p.qty = DoubleOfValue(row[at + 2]);
        p.price = DoubleOfValue(row[at + 3]);
        p.evalDate = EvalDateOfValue(row[at + 4]);
    }
}
} // namespace

HoldingHistory BALSQLReadHolding(qint32 account, int year, ReadLock lock,
                                 const std::optional<HoldingPosition>& accountRow) {
    HoldingHistory h;
    h.account = account;
    if (account <= 0) return h;
    if (accountRow) {
        h.holds = true;
        h.accountRow = *accountRow;
    } else {
        const QString code = QStringLiteral("Account_Code"), cost = QStringLiteral("Cost_Basis"),
                      tax = QStringLiteral("Tax_Basis"), qty = QStringLiteral("Qty"),
                      price = QStringLiteral("Price"), eval = QStringLiteral("Evaluation_Date");
        const RowImage row = ReadRowImage(QStringLiteral("Accounts"),
                                          {{QStringLiteral("Entity_No"), qint64(CurEntityNo)},
                                           {QStringLiteral("Account_No"), qint64(account)}},
                                          {code, cost, tax, qty, price, eval},
                                          lock == ReadLock::None ? ReadLock::None : ReadLock::Share);
        if (!row.found || IsIncExpCode(LongOfValue(row.Value(code)))) return h;
        h.holds = true;
        h.accountRow.cost = CentsFromDollars(DoubleOfValue(row.Value(cost)));
        h.accountRow.tax = CentsFromDollars(DoubleOfValue(row.Value(tax)));
        h.accountRow.qty = DoubleOfValue(row.Value(qty));
        h.accountRow.price = DoubleOfValue(row.Value(price));
        h.accountRow.evalDate = EvalDateOfValue(row.Value(eval));
    }
    // Every year from the year before on, in one read.
    const QStringList columns = BALSQLPositionColumns();
    const QString sql =
        LockingRead(SelectText(F(3) + QStringLiteral(", ") + columns.join(QStringLiteral(", ")), kTable,
                               F(1) + QStringLiteral(" = ? AND ") + F(2) + QStringLiteral(" = ? AND ") +
                                   F(3) + QStringLiteral(" >= ?")) +
                        QStringLiteral(" ORDER BY ") + F(3),
                    lock);
    db::Connection::CachedResult result;
    long errorNumber = 0;
    if (!SQLQueryKept(sql, {QVariant::fromValue<qint64>(CurEntityNo), account, year - 1}, result, errorNumber,
                      false))
        return h;
    for (const std::vector<QVariant>& row : result.rows) {
        HoldingYear y;
        y.year = row[0].toInt();
        y.image.table = kTable;
        y.image.key = {{F(1), qint64(CurEntityNo)}, {F(2), qint64(account)}, {F(3), qint64(y.year)}};
        y.image.found = true;
        for (int i = 0; i < columns.size() && size_t(i + 1) < row.size(); ++i)
            y.image.values << qMakePair(columns[i], row[size_t(i + 1)]);
        UnpackHoldingMonths(row, 1, y);
        h.years.push_back(std::move(y));
    }
    return h;
}

HoldingPosition BALSQLPositionAt(qint32 account, int year, int month, ReadLock lock) {
    return BALSQLReadHolding(account, year, lock).At(year, month);
}

void ForEachHoldingAt(int year, int month,
                      const std::function<void(qint32 account, const HoldingPosition&)>& visit) {
    ForEachHolding(year, [&](const HoldingHistory& h) { visit(h.account, h.At(year, month)); });
}

void ForEachHolding(int year, const std::function<void(const HoldingHistory&)>& visit) {
    db::Connection::CachedResult accounts, rows;
    long errorNumber = 0;
    const QVariant entity = QVariant::fromValue<qint64>(CurEntityNo);
    if (!SQLQueryKept(QStringLiteral("SELECT Account_No, Account_Code, Cost_Basis, Tax_Basis, Qty, Price, "
                                     "Evaluation_Date FROM Accounts WHERE Entity_No = ? AND Account_No > 0"),
                      {entity}, accounts, errorNumber, false))
        return;
    std::map<qint32, HoldingPosition> held;
    for (const std::vector<QVariant>& r : accounts.rows) {
        if (IsIncExpCode(LongOfValue(r[1]))) continue;
        HoldingPosition& p = held[LongOfValue(r[0])];
        p.cost = CentsFromDollars(DoubleOfValue(r[2]));
        p.tax = CentsFromDollars(DoubleOfValue(r[3]));
        p.qty = DoubleOfValue(r[4]);
        p.price = DoubleOfValue(r[5]);
        p.evalDate = EvalDateOfValue(r[6]);
    }
    const QString sql = SelectText(F(2) + QStringLiteral(", ") + F(3) + QStringLiteral(", ") +
                                       BALSQLPositionColumns().join(QStringLiteral(", ")),
                                   kTable,
                                   F(1) + QStringLiteral(" = ? AND ") + F(2) + QStringLiteral(" > 0 AND ") +
                                       F(3) + QStringLiteral(" >= ?")) +
                        QStringLiteral(" ORDER BY ") + F(2) + QStringLiteral(", ") + F(3);
    if (!SQLQueryKept(sql, {entity, year - 1}, rows, errorNumber, false)) return;
    HoldingHistory h;
    const auto flush = [&] {
        if (h.holds) visit(h);
    };
    for (const std::vector<QVariant>& r : rows.rows) {
        const qint32 account = LongOfValue(r[0]);
        if (account != h.account) {
            flush();
            h = HoldingHistory();
            h.account = account;
            const auto it = held.find(account);
            h.holds = it != held.end();
            if (h.holds) h.accountRow = it->second;
        }
        HoldingYear y;
        y.year = r[1].toInt();
        UnpackHoldingMonths(r, 2, y);
        h.years.push_back(std::move(y));
    }
    flush();
}

ColumnValues BALSQLPositionValues(int month, const HoldingPosition& p) {
    return {{Col(7, month), QVariant(DollarsFromCents(std::round(p.cost)))},
            {Col(8, month), QVariant(DollarsFromCents(std::round(p.tax)))},
            {Col(9, month), QVariant(p.qty)},
            {Col(10, month), QVariant(p.price)},
            {Col(11, month), QVariant(p.evalDate)}};
}

bool BALSQLUpdateALInfo(qint32 account, int year, std::span<const double> cost, std::span<const double> tax,
                        std::span<const double> qty, std::span<const double> price,
                        std::span<const qint16> evalDate) {
    QStringList items = KeyItems(account, year);
    for (int m = 0; m <= 12; ++m)
        items << SQLSetText(Col(7, m), Dollars(cost[m])) << SQLSetText(Col(8, m), Dollars(tax[m]))
              << SQLSetText(Col(9, m), vb::NumberText(qty[m]))
              << SQLSetText(Col(10, m), vb::NumberText(price[m]))
              << SQLSetText(Col(11, m), SQLPackedDateTextFor(EvalDateKey(account, year, m), evalDate[m]));
    // By key alone: the row of a lot account this posting unit has just added.
    return WriteTrapped(UpdateText(kTable, items, Where(account, year)), QStringLiteral("SQL Update Error"),
                        QStringLiteral("for A/L Info amounts for account:") + Num(account));
}

bool BALSQLAddToMonth(qint32 account, int year, int month, double amount) {
    if (month < 0 || month > 12) {
        vb::MsgBox(QStringLiteral("Invalid month") + Num(month) +
                       QStringLiteral(" for Add to Balance for Account#") + Num(account) +
                       QStringLiteral(" Entity#") + Num(CurEntityNo) + QStringLiteral(" for Year") +
                       Num(year) + QStringLiteral(" for amount ") + Dollars(amount),
                   vb::vbOKOnly);
        return false;
    }
    const QString object = QStringLiteral("for balances for account:") + Num(account);
    // One kept statement per first month: posting adds to the same few rows row after row.
    // `found` tells whether the row was there to add to.
    auto addInPlace = [&](bool& found) {
        static std::vector<QString> texts(13); // by first month: the text never changes
        QString& sql = texts[size_t(month)];
        if (sql.isEmpty()) {
            QStringList items;
            for (int m = month; m <= 12; ++m)
                items << AddedToBalance(m);
            // By key alone: an amount added to what is stored, resting on nothing read.
            sql = UpdateText(kTable, items, KeptWhere());
        }
        const QVariantList params = AddToMonthsParams(account, year, month, amount);
        bool ran = false;
        db::Connection::CachedResult result;
        std::optional<db::Connection::DeferrableWrites> deferrable;
        if (Found().Has(account, year, false)) deferrable.emplace(SQLConn(), HeldRowKey(account, year));
        const StepOutcome outcome = TrapStep(
            [&] {
                long errorNumber = 0;
                ran = SQLQueryKept(sql, params, result, errorNumber, false);
            },
            QStringLiteral("SQL Add to Balance Error"), object);
        found = result.rowsAffected != 0;
        if (ran && outcome == StepOutcome::Done && result.rowsAffected == 1) Found().Note(account, year, false);
        return ran && outcome == StepOutcome::Done;
    };
    // The row is added to where it stands; only a year's first change creates it.
    bool found = false;
    if (!addInPlace(found)) return false;
    if (found) return true;

    double balance[13] = {};
    double budget[13] = {};
    for (int m = month; m <= 12; ++m)
        balance[m] = amount;
    bool duplicate = false;
    if (InsertRow(InsertStatement(account, 3, year, balance, budget, 0), account, year, duplicate))
        return true;
    // Someone else created the row since the test: add to it as they left it.
    return duplicate && addInPlace(found) && found;
}

bool BALSQLAddToMonthWithin(qint32 account, int year, int month, double amount, double reference, double limit) {
    // The trace of statements shows the long way as it always did.
    if (month < 0 || month > 12 || SQLLogOn()) return false;
    static std::vector<QString> texts(13);
    QString& sql = texts[size_t(month)];
    if (sql.isEmpty()) {
        QStringList items, within;
        for (int m = month; m <= 12; ++m) {
            items << AddedToBalance(m);
            within << QStringLiteral("ABS(") + Col(5, m) + QStringLiteral(" * 100 - ?) <= ?");
        }
        // An amount added to what is stored, within the limit as stored: nothing read to rest on.
        sql = UpdateText(kTable, items, KeptWhere() + QStringLiteral(" AND ") + within.join(QStringLiteral(" AND ")));
    }
    QVariantList params = AddToMonthsParams(account, year, month, amount);
    // Two cents inside the limit: the long way's test of the rounded cents passes for sure.
    for (int m = month; m <= 12; ++m)
        params << reference << limit - 2;
    try {
        CheckConnection();
        std::optional<db::Connection::DeferrableWrites> deferrable;
        if (Found().Has(account, year, true)) deferrable.emplace(SQLConn(), HeldRowKey(account, year));
        const bool within = SQLConn().RunCached(sql, params).rowsAffected == 1;
        if (within) Found().Note(account, year, true);
        return within;
    } catch (const db::DbError&) {
        if (SQLConn().UnitLost()) throw;
        return false;
    }
}

void BALSQLReadBalanceRow(qint32 account, int year, std::span<double> balance) {
    QStringList columns;
    for (int m = 0; m <= 12; ++m)
        columns << Col(5, m);
    const QString sql = SelectText(columns.join(QStringLiteral(", ")), kTable, KeptWhere());
    db::Connection::CachedResult result;
    long errorNumber = 0;
    const bool ran = SQLQueryKept(sql, {QVariant::fromValue<qint64>(CurEntityNo), account, year}, result,
                                  errorNumber, false);
    const bool row = ran && !result.rows.empty();
    for (int m = 0; m <= 12; ++m)
        balance[m] = row ? CentsFromDollars(result.rows.front()[size_t(m)].toDouble()) : 0;
}

int BALSQLEvalCarryEnd(qint32 account, int year, int month, qint16 referenceDate) {
    if (month >= 12) return 12;
    BALOpenRead();
    Module().Query(SelectText(QStringLiteral("*"), kTable, Where(account, year)));
    double cost[13], tax[13], qty[13], price[13];
    qint16 dates[13] = {};
    BALSQLReadUnpackAL(Module().Rs(), cost, tax, qty, price, dates);
    const qint16 reference = referenceDate != 0 ? referenceDate : dates[month < 0 ? 0 : month];
    int last = 12;
    for (int m = month + 1; m <= 12; ++m)
        if (IsLater(dates[m], reference)) {
            last = m - 1;
            break;
        }
    BALCloseRead();
    return last;
}

namespace {
// Adds the year's row of an account that has none yet, as posting makes it (zeros, no dates);
// true when it is there now (another user's added meanwhile counts).
bool AddYearRow(qint32 account, int year) {
    const std::array<double, 13> none{};
    bool duplicate = false;
    return InsertRow(InsertStatement(account, 3, year, none, none, 0), account, year, duplicate) || duplicate;
}

// Runs a keyed update of the A/L columns; a year without a row gets its row first and then
// `fresh` (the values as a new row takes them). Never done when no row took the values.
bool UpdateALColumns(qint32 account, int year, const QStringList& items, const QStringList& fresh,
                     const QString& object) {
    const QString phrase = QStringLiteral("SQL Update Error");
    bool matched = false;
    if (!UpdateTrapped(UpdateText(kTable, items, Where(account, year)), phrase, object, matched))
        return false;
    if (matched) return true;
    if (!AddYearRow(account, year)) return false;
    if (!UpdateTrapped(UpdateText(kTable, fresh, Where(account, year)), phrase, object, matched))
        return false;
    if (!matched)
        vb::MsgBox(QStringLiteral("The balances of account:") + Num(account) + QStringLiteral(" for year:") +
                       Num(year) + QStringLiteral(" could not be added."),
                   vb::vbOKOnly);
    return matched;
}
} // namespace

bool BALSQLAddYearRow(qint32 account, int year) {
    return AddYearRow(account, year);
}

bool BALSQLUpdateAmount(qint32 account, int year, int field, double value, double change, int month,
                        AmountWrite how, std::optional<double> monthAsRead) {
    if (field < 7 || field > 10) {
        vb::MsgBox(QStringLiteral("BALSQL Update Amount for invalid field") + Num(field), vb::vbOKOnly);
        return false;
    }
    if (month < 0 || month > 12) month = std::clamp(month, 0, 12);
    const double scale = (field == 7 || field == 8) ? 100 : 1;
    const bool add = how == AmountWrite::AddChange && field != 10;
    // What takes the month from its value as the unit read it to the value given.
    const double monthChange = monthAsRead ? value - *monthAsRead : change;
    if (add && change == 0 && monthChange == 0) return true;
    const int last = field == 10 ? BALSQLEvalCarryEnd(account, year, month, 0) : (change != 0 ? 12 : month);
    const auto added = [&](int m, double amount) {
        return Col(field, m) + QStringLiteral(" = ") + Col(field, m) + QStringLiteral(" + ") +
               vb::NumberText(amount / scale);
    };
    // Posting adds to the month as stored now: a value another writer added since the unit
    // read it stays. A typed value sets the month (compared in its unit).
    QStringList items{add ? added(month, monthChange)
                          : SQLSetText(Col(field, month), vb::NumberText(value / scale))};
    for (int m = month + 1; m <= last; ++m)
        items << (field == 10 ? SQLSetText(Col(10, m), vb::NumberText(value)) : added(m, change));
    // A new row holds the value from the month on.
    QStringList fresh;
    for (int m = month; m <= 12; ++m)
        fresh << SQLSetText(Col(field, m), vb::NumberText(value / scale));
    return UpdateALColumns(account, year, items, fresh,
                           QStringLiteral("for A/L Info Amount") + Num(field) +
                               QStringLiteral(" for account:") + Num(account));
}

bool BALSQLUpdateDate(qint32 account, int year, int field, qint16 date, int month) {
    if (field != 11) {
        vb::MsgBox(QStringLiteral("BALSQL Update Date for invalid field") + Num(field), vb::vbOKOnly);
        return false;
    }
    month = std::clamp(month, 0, 12);
    const QString text = SQLPackedDateText(date);
    QStringList items{SQLSetText(Col(11, month), text)};
    if (month < 12) {
        const int last = BALSQLEvalCarryEnd(account, year, month, date);
        for (int m = month + 1; m <= last; ++m)
            items << SQLSetText(Col(11, m), text);
    }
    QStringList fresh;
    for (int m = month; m <= 12; ++m)
        fresh << SQLSetText(Col(11, m), text);
    // Carried like a price, in the unit that holds the account and compared the date shown.
    return UpdateALColumns(account, year, items, fresh,
                           QStringLiteral("for A/L Info Date") + Num(field) +
                               QStringLiteral(" for account:") + Num(account));
}

void BALSQLRangeQuery(RecordsetVar& rs, int fromYear, int toYear, bool& found) {
    QString sql =
        SelectText(QStringLiteral("*"), kTable,
                   KeyWhere({{F(1), CurEntityNo}}) + QStringLiteral(" AND ") + F(2) + QStringLiteral(" > 0"));
    if (fromYear == toYear)
        sql += QStringLiteral(" AND ") + F(3) + QStringLiteral(" = ") + QString::number(fromYear);
    else
        sql += QStringLiteral(" AND ") + F(3) + QStringLiteral(" >= ") + QString::number(fromYear) +
               QStringLiteral(" AND ") + F(3) + QStringLiteral(" <= ") + QString::number(toYear);
    sql += QStringLiteral(" ORDER BY ") + F(2);
    if (fromYear != toYear) sql += QStringLiteral(", ") + F(3);
    Module().RangeOpen(rs, sql, found, QStringLiteral("SQL Account Range Exist Error"));
}

void BALSQLRangeOpen(RecordsetVar& rs, int year, bool& found) {
    BALSQLRangeQuery(rs, year, year, found);
}

void BALSQLRangeRead(RecordsetVar& rs, int& year, qint32& account, int kind, int fromMonth, int toMonth,
                     std::span<double> balance, std::span<double> budget, double& payment,
                     std::span<double> cost, std::span<double> tax, std::span<double> qty,
                     std::span<double> price, std::span<qint16> evalDate, bool& found) {
    short flag = 0;
    found = Module().RangeAtRow(rs, flag);
    if (!found) return;
    year = SQLGetValue(F(3), rs).toInt();
    account = SQLGetValue(F(2), rs).toInt();
    if (kind == 3 || kind == 4) BALSQLReadUnpack(rs, kind, fromMonth, toMonth, balance, budget, payment);
    if (kind == 4) BALSQLReadUnpackAL(rs, cost, tax, qty, price, evalDate);
    Module().RangeAdvance(rs);
}

void BALSQLRangeNext(RecordsetVar& rs, qint32& account, int kind, int fromMonth, int toMonth,
                     std::span<double> balance, std::span<double> budget, double& payment,
                     std::span<double> cost, std::span<double> tax, std::span<double> qty,
                     std::span<double> price, std::span<qint16> evalDate, bool& found) {
    int year = 0;
    BALSQLRangeRead(rs, year, account, kind, fromMonth, toMonth, balance, budget, payment, cost, tax, qty,
                    price, evalDate, found);
}

void BALSQLRangeClose(RecordsetVar& rs) {
    Module().RangeClose(rs);
}

void ForEachBalanceRow(int year, const std::function<void(const BalanceScanRow&)>& visit) {
    RecordsetVar rs;
    bool found = false;
    BALSQLRangeOpen(rs, year, found);
    BalanceScanRow row;
    while (found) {
        row.account = 0;
        row.payment = 0;
        BALSQLRangeNext(rs, row.account, 4, 0, 12, row.balance, row.budget, row.payment, row.cost, row.tax, row.qty,
                        row.price, row.evalDate, found);
        // Past the last row nothing was read.
        if (!found) break;
        visit(row);
    }
    BALSQLRangeClose(rs);
}

bool BALSQLAllZero(qint32 account) {
    bool allZero = true;
    RecordsetVar rs;
    OpenTableReadOnly(kTable, rs);
    long errorNumber = 0;
    // A unit that deletes the account rests on this: its rows as committed, held until it ends.
    SQLQuery(LockingRead(SelectText(QStringLiteral("*"), kTable, KeyWhere({{F(1), CurEntityNo}, {F(2), account}})),
                         ReadLock::Share),
             rs, errorNumber, false);
    TrapStep(
        [&] {
            if (!HasRow(rs)) return;
            double balance[13] = {}, budget[13] = {};
            double payment = 0;
            for (rs->MoveFirst(); !rs->Eof() && allZero; rs->MoveNext()) {
                BALSQLReadUnpack(rs, 3, 0, 12, balance, budget, payment);
                for (double b : balance)
                    if (b != 0) {
                        allZero = false;
                        break;
                    }
            }
        },
        QStringLiteral("SQL Balance All Bal Zero Error"), QStringLiteral("for account:") + Num(account));
    CloseTableRS(kTable, rs);
    return allZero;
}

} // namespace mv
