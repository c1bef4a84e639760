#include "engine/unit_check.h"

#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/format_classes.h"
#include "data/core/field_readers.h"
#include "data/transactions/transactions_table.h"
#include "engine/holding_gate.h"
#include "engine/sold_record_guard.h"
#include "platform/vb/vb_number.h"
#include "shell/globals.h"
#include "shell/numbers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace mv {
namespace {

std::vector<UnitHoldingChange>& Noted() {
    static std::vector<UnitHoldingChange> noted;
    return noted;
}

QString Money(double cents) {
    return FormatCents(cents).trimmed();
}

UnitCheckFault TransactionFault(const QString& rule, qint32 transNo, const QString& detail) {
    UnitCheckFault f;
    f.rule = rule;
    f.transNo = transNo;
    f.detail = QStringLiteral("transaction ") + QString::number(transNo) + QLatin1Char(' ') + detail;
    return f;
}

UnitCheckFault HoldingFault(const QString& rule, qint32 account, const QString& detail) {
    UnitCheckFault f;
    f.rule = rule;
    f.account = account;
    f.detail = detail;
    return f;
}

// Every transaction's lines add up to its amount (a deposit's lines to minus it), none is on
// account 0, and one without lines of money names an account.
UnitCheckFault CheckTransactions(const QList<qint32>& transNos, const std::vector<TrnWritten>* given) {
    // A read the unit made already serves where it holds every transaction.
    std::vector<TrnWritten> read;
    if (!given || int(given->size()) != int(transNos.size())) {
        read = TRNSQLReadWritten(CurYear, transNos);
        given = &read;
    }
    for (const TrnWritten& t : *given) {
        double sum = 0;
        bool money = false;
        for (const TrnWrittenLine& line : t.lines) {
            if (line.memo) continue;
            if (line.accountNo <= 0)
                return TransactionFault(QStringLiteral("no line of a transaction is on account 0"), t.transNo,
                                        QStringLiteral("has a line of ") + Money(line.cents) +
                                            QStringLiteral(" on account ") + QString::number(line.accountNo));
            sum += line.cents;
            money = true;
        }
        if (!money) {
            if (t.accountNo <= 0)
                return TransactionFault(QStringLiteral("no line of a transaction is on account 0"), t.transNo,
                                        QStringLiteral("of ") + Money(t.cents) + QStringLiteral(" is on account ") +
                                            QString::number(t.accountNo));
            continue;
        }
        const double amount = t.checkNo == -2 ? -t.cents : t.cents;
        if (std::llround(sum) != std::llround(amount))
            return TransactionFault(QStringLiteral("every transaction's lines add up to its amount"), t.transNo,
                                    QStringLiteral("has lines adding up to ") + Money(sum) +
                                        QStringLiteral(" where its amount is ") + Money(amount));
    }
    return {};
}

QString DateText(const QDate& d) {
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

// A sale's share of its day's basis, re-derived from the holding's own events: the end of the
// sale's day is its month's figure less the month's trades dated after the day, the holding before
// the sale that less the sale's own change (`unit`, given: less the unit's trades that count before
// the sale too but its sales, which take in their day's proportion: the holding as the books held
// it before the unit), and its share of the cost round(cost x sold / held). False where the day
// holds no long holding to sell from.
struct DaysShare {
    double held = 0, cost = 0, share = 0, slack = 0;
};
// A trade the unit wrote: one of its transactions (numbers of the run's year).
bool OfUnit(const HoldingChange& t, const std::set<qint32>& unit) {
    return t.year == CurYear && unit.count(t.transNo) > 0;
}
bool ShareOfItsDay(const HoldingHistory& h, const HoldingChange& sale, const std::vector<HoldingChange>& trades,
                   const std::set<qint32>* unit, DaysShare& out) {
    HoldingPosition after;
    for (const HoldingChange& t : trades) {
        if (&t == &sale) continue;
        const bool sameMonth = t.year == sale.year && t.month == sale.month;
        // The trades are in date order by month: none after the sale's month counts.
        if (std::make_pair(t.year, t.month) > std::make_pair(sale.year, sale.month)) break;
        if (sameMonth && t.day > sale.day) {
            after.qty += t.change.qty;
            after.cost += t.change.cost;
            after.tax += t.change.tax;
        } else if (unit && OfUnit(t, *unit) && (t.split || t.change.qty > -1e-9) &&
                   (std::make_pair(t.year, t.month) < std::make_pair(sale.year, sale.month) || sameMonth)) {
            after.qty += t.change.qty;
            after.cost += t.change.cost;
            after.tax += t.change.tax;
        }
    }
    const HoldingPosition month = h.At(sale.year, sale.month);
    out.held = std::round((month.qty - after.qty - sale.change.qty) * 1e9) / 1e9;
    const double sold = -sale.change.qty;
    if (out.held <= 1e-9 || sold > out.held + 1e-6) return false;
    out.cost = month.cost - after.cost - sale.change.cost;
    const double tax = month.tax - after.tax - sale.change.tax;
    const double ratio = std::min(1.0, sold / out.held);
    out.share = std::abs(sold - out.held) <= 1e-6 ? out.cost : std::round(out.cost * ratio);
    out.slack = 1.01 + ratio * 0.5 * (1 + (std::abs(tax) >= 1 ? std::abs(out.cost / tax) : 1));
    return true;
}

// Each sale of a long holding alone on its day (their order on a day of several is the books'
// own): one the unit booked took its day's share of the basis; one booked before it keeps the
// share it took, the unit's trades counted or not. A sale with no date is not judged here.
UnitCheckFault CheckSaleShares(qint32 account, const QString& name, const HoldingHistory& h,
                               const std::vector<HoldingChange>& trades, const std::set<qint32>& unit) {
    std::map<QDate, int> onDay; // trades by day
    std::set<std::pair<int, int>> undated;
    for (const HoldingChange& t : trades) {
        ++onDay[t.day];
        if (!t.day.isValid()) undated.insert({t.year, t.month});
    }
    for (const HoldingChange& sale : trades) {
        if (sale.split || !sale.day.isValid() || sale.change.qty > -1e-9) continue;
        if (onDay[sale.day] > 1 || undated.count({sale.year, sale.month})) continue;
        DaysShare now;
        if (!ShareOfItsDay(h, sale, trades, nullptr, now)) continue;
        double took = -sale.change.cost;
        if (!OfUnit(sale, unit)) {
            // Booked before the unit: the share it holds is the one its day gave without the unit.
            DaysShare before;
            if (!ShareOfItsDay(h, sale, trades, &unit, before)) continue;
            took = before.share;
        }
        if (std::abs(took - now.share) <= now.slack) continue;
        return HoldingFault(QStringLiteral("each sale takes its day's share of the basis"), account,
                            QStringLiteral("account ") + name.trimmed() + QStringLiteral(": the sale of ") +
                                DateText(sale.day) + QStringLiteral(" (") + vb::NumberText(-sale.change.qty) +
                                QStringLiteral(" sold") +
                                (sale.transNo > 0 ? QStringLiteral(", transaction ") + QString::number(sale.transNo)
                                                  : QString()) +
                                QStringLiteral(") took ") + Money(-sale.change.cost) +
                                QStringLiteral(" of the basis where its day's share is ") + Money(now.share) +
                                QStringLiteral(" (") + vb::NumberText(now.held) + QStringLiteral(" held, ") +
                                Money(now.cost) + QStringLiteral(")"));
    }
    return {};
}

// A return of capital the unit wrote leaves its day's basis at zero or above.
UnitCheckFault CheckBasisLeft(qint32 account, const QString& name, const HoldingHistory& h,
                              const UnitHoldingChange& c, const std::vector<HoldingChange>& later) {
    if (!c.basisOnly) return {};
    const HoldingPosition day = h.OnDay(c.year, c.month, &later);
    const double side = day.qty < 0 ? -1 : 1;
    if (day.tax * side > -0.5) return {};
    return HoldingFault(QStringLiteral("a return of capital takes the basis to zero at most"), account,
                        QStringLiteral("account ") + name.trimmed() + QStringLiteral(": ") + Money(day.tax) +
                            QStringLiteral(" of basis held on ") +
                            (c.day.isValid() ? DateText(c.day) : QStringLiteral("month ") + QString::number(c.month)) +
                            QStringLiteral(" after it"));
}

UnitCheckFault CheckHoldings(const std::set<qint32>& unit) {
    const std::vector<UnitHoldingChange> noted = Noted();
    if (noted.empty()) return {};
    std::vector<qint32> accounts;
    int fromYear = noted.front().year, fromMonth = noted.front().month;
    QDate after;
    bool fromMonthStart = false;
    for (const UnitHoldingChange& c : noted) {
        if (std::find(accounts.begin(), accounts.end(), c.account) == accounts.end()) accounts.push_back(c.account);
        if (std::make_pair(c.year, c.month) < std::make_pair(fromYear, fromMonth)) {
            fromYear = c.year;
            fromMonth = c.month;
        }
        if (!c.day.isValid()) fromMonthStart = true;
        else if (!after.isValid() || c.day < after) after = c.day;
    }
    if (fromMonthStart || !after.isValid()) after = QDate(1900, 1, 1);
    // The trades of every holding the unit changed, dated from its earliest change on: one read.
    // `trades` keeps those after that day, `sales` those of the day too (the sales judged).
    std::map<qint32, std::vector<HoldingChange>> trades, sales;
    for (const TrnShareChange& c :
         TRNSQLShareChangesAfter(fromYear, std::clamp(fromMonth, 0, 12), after.addDays(-1), accounts)) {
        HoldingChange h{c.year, c.month, {}, c.day};
        h.change.cost = h.change.tax = c.cents;
        h.change.qty = c.qty;
        h.split = c.split;
        h.transNo = c.transNo;
        sales[c.accountNo].push_back(h);
        if (c.year == fromYear && c.month == std::clamp(fromMonth, 0, 12) && c.day.isValid() && c.day <= after)
            continue;
        trades[c.accountNo].push_back(h);
    }
    for (const qint32 account : accounts) {
        int year = 1 << 30;
        for (const UnitHoldingChange& c : noted)
            if (c.account == account) year = std::min(year, c.year);
        const HoldingHistory h = BALSQLReadHolding(account, year);
        const RowImage row = ACTSQLReadImage(account, {3, 10, 12});
        const QString name = TextOfValue(row.Value(ACTFieldName(3)));
        const qint16 format = qint16(LongOfValue(row.Value(ACTFieldName(10))));
        const QDate sold = FullDateOfValue(row.Value(ACTFieldName(12)));
        // The unit's own complete sale of the holding, the last one noted (none: -1).
        int closing = -1;
        for (size_t i = 0; i < noted.size(); ++i)
            if (noted[i].account == account && noted[i].closes) closing = int(i);
        for (size_t i = 0; i < noted.size(); ++i) {
            const UnitHoldingChange& c = noted[i];
            if (c.account != account) continue;
            // Into the record of a complete sale: only that sale itself, and what the unit wrote
            // before it.
            if (int(i) > closing && row.found &&
                SideOfCompleteSale(format, sold, c.year, c.month, c.day) != SaleSide::None)
                return HoldingFault(
                    QStringLiteral("nothing but its own sale is written into the record of a complete sale"), account,
                    CompleteSaleText(name, sold) + QStringLiteral(", and a change of ") +
                        (c.day.isValid() ? c.day.toString(QStringLiteral("MM/dd/yyyy"))
                                         : QStringLiteral("month ") + QString::number(c.month) +
                                               QStringLiteral(" of ") + QString::number(c.year)) +
                        QStringLiteral(" was written into its record"));
            std::vector<HoldingChange> later;
            for (const HoldingChange& t : trades[account]) {
                if (std::make_pair(t.year, t.month) < std::make_pair(c.year, c.month)) continue;
                if (t.year == c.year && t.month == c.month && c.day.isValid() && t.day.isValid() && t.day <= c.day)
                    continue;
                later.push_back(t);
            }
            // What the unit's changes of the holding dated up to that day added together: the day's
            // holding less them is what the books held that day before the unit (a sale the unit
            // booked days before a split it made up for is not the day's own side).
            double unitShares = 0;
            for (const UnitHoldingChange& o : noted) {
                if (o.account != account) continue;
                const bool earlierMonth = std::make_pair(o.year, o.month) < std::make_pair(c.year, c.month);
                const bool sameMonth = o.year == c.year && o.month == c.month;
                if (earlierMonth || (sameMonth && (o.day == c.day || !o.day.isValid() ||
                                                   (c.day.isValid() && o.day <= c.day))))
                    unitShares += o.shares;
            }
            const DayChange change{c.day, c.shares, c.closes, c.basisOnly};
            if (const QString why = HoldingLeftRefusal(h, c.year, c.month, change, unitShares, later); !why.isEmpty())
                return HoldingFault(c.basisOnly ? QStringLiteral("a change of the basis alone stands on shares held "
                                                                 "on its day")
                                    : c.closes ? QStringLiteral("a complete sale has nothing held or traded after it")
                                               : QStringLiteral("a holding stays on its side of zero on every day "
                                                                "from a change on"),
                                    account, why);
            if (UnitCheckFault f = CheckBasisLeft(account, name, h, c, later); f.Any()) return f;
        }
        // A sold record keeps what its sale sold: only a live holding's sales are shares of it.
        if (!row.found || IsSoldFt(format)) continue;
        if (UnitCheckFault f = CheckSaleShares(account, name, h, sales[account], unit); f.Any()) return f;
    }
    return {};
}

} // namespace

void BeginUnitWrites() {
    Noted().clear();
}

void NoteUnitHoldingChange(const UnitHoldingChange& change) {
    Noted().push_back(change);
}

QString UnitCheckFault::Text() const {
    return QStringLiteral("the books' last check before saving found that ") + rule + QStringLiteral(" does not hold (") +
           detail + QStringLiteral("), so nothing of it was saved");
}

UnitCheckFault CheckUnitWrites(const QList<qint32>& transNos, const std::vector<TrnWritten>* written) {
    UnitCheckFault fault = CheckTransactions(transNos, written);
    if (!fault.Any()) fault = CheckHoldings(std::set<qint32>(transNos.begin(), transNos.end()));
    Noted().clear();
    return fault;
}

} // namespace mv
