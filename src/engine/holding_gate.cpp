#include "engine/holding_gate.h"

#include "data/accounts/accounts_table.h"
#include "data/accounts/format_classes.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/transactions_table.h"
#include "platform/vb/vb_number.h"
#include "shell/date_texts.h"
#include "shell/strings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace mv {
namespace {

constexpr double kEps = 1e-9;

double Shares(double q) {
    return std::round(q * 1e9) / 1e9;
}

// One point of a holding's days from a change's day on, as held before the change.
struct DayPoint {
    int year = 0, month = 0;
    double qty = 0;
    const HoldingChange* trade = nullptr; // the trade that left it (none: a month's start or end)
    bool accountRow = false;
};

// Visits the change's day, each later trade of its month, then every later month (its start,
// then its trades one by one) of the year and of every later year, and last the Accounts row.
template <typename Visit>
void EachPointFromDay(const HoldingHistory& h, int year, int month, const std::vector<HoldingChange>& later,
                      Visit visit) {
    std::set<std::pair<int, int>> months;
    for (int m = month; m <= 12; ++m)
        months.insert({year, m});
    for (const HoldingYear& y : h.years)
        if (y.year > year)
            for (int m = 0; m <= 12; ++m)
                months.insert({y.year, m});
    for (const HoldingChange& c : later)
        if (c.year > year || (c.year == year && c.month >= month)) months.insert({c.year, c.month});
    for (const auto& [y, m] : months) {
        // The month's figure less its trades after the day: where the day (or the month) begins,
        // a Qty typed for the month counted from there.
        double q = h.OnDay(y, m, &later).qty;
        visit(DayPoint{y, m, q, nullptr, false});
        for (const HoldingChange& c : later) {
            if (c.year != y || c.month != m) continue;
            q = Shares(q + c.change.qty);
            visit(DayPoint{y, m, q, &c, false});
        }
    }
    visit(DayPoint{year, 13, h.accountRow.qty, nullptr, true});
}

QString DateText(const QDate& d) {
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

QString MonthText(int year, int month) {
    if (month <= 0) return QStringLiteral("the opening of ") + QString::number(year);
    return FiscalMonthAbbr(month - 1).trimmed() + QLatin1Char(' ') + QString::number(year);
}

// "account NAME" for a holding of its own, "lot NAME" where another held account has its symbol.
QString HoldingName(qint32 account) {
    const AccountRow own = ReadAccountRow(account);
    const QString symbol = NullsToBlanks(own.desc).trimmed();
    bool lot = false;
    if (!symbol.isEmpty())
        ForEachAccountRow([&](const AccountRow& a) {
            if (!lot && a.account != account && !IsSoldFt(a.formatType) &&
                NullsToBlanks(a.desc).trimmed().compare(symbol, Qt::CaseInsensitive) == 0)
                lot = true;
        });
    return (lot ? QStringLiteral("lot ") : QStringLiteral("account ")) + NullsToBlanks(own.name).trimmed();
}

// Where the point is: after the trade that left it (its date and shares), in its month, or in
// the Accounts row.
QString WhereText(const DayPoint& p, double side) {
    if (p.accountRow) return QStringLiteral("in its Accounts row");
    if (!p.trade) return QStringLiteral("in ") + MonthText(p.year, p.month);
    const double q = p.trade->change.qty;
    const bool towards = q * side > 0;
    const QString what = side < 0 ? (towards ? QStringLiteral("short sale") : QStringLiteral("cover"))
                                  : (towards ? QStringLiteral("buy") : QStringLiteral("sale"));
    const QString done = side < 0 ? (towards ? QStringLiteral("sold short") : QStringLiteral("covered"))
                                  : (towards ? QStringLiteral("bought") : QStringLiteral("sold"));
    const QString on = p.trade->day.isValid() ? DateText(p.trade->day) : MonthText(p.year, p.month);
    return QStringLiteral("after the ") + what + QStringLiteral(" of ") + on + QStringLiteral(" (") +
           vb::NumberText(std::abs(q)) + QLatin1Char(' ') + done + QLatin1Char(')');
}

QString DayText(int year, int month, const QDate& day) {
    return day.isValid() ? QStringLiteral("on ") + DateText(day)
                         : QStringLiteral("at the start of ") + MonthText(year, month);
}

} // namespace

std::vector<HoldingChange> HoldingTradesAfter(qint32 account, int year, int month, const QDate& day) {
    std::vector<HoldingChange> later;
    // A value typed for a month counts from its start: every trade of the month is after it.
    const QDate after = day.isValid() ? day : QDate(1900, 1, 1);
    for (const TrnShareChange& c :
         TRNSQLShareChangesAfter(year, std::clamp(month, 0, 12), after, {account})) {
        if (c.accountNo != account) continue;
        HoldingChange h{c.year, c.month, {}, c.day};
        h.change.cost = h.change.tax = c.cents;
        h.change.qty = c.qty;
        h.split = c.split;
        later.push_back(h);
    }
    return later;
}

bool DayChangeNeedsTrades(const HoldingHistory& h, int year, int month, double shares) {
    if (!h.holds || shares == 0) return false;
    if (shares < 0) return true;
    month = std::clamp(month, 0, 12);
    const auto shortAt = [](const HoldingPosition& p) { return p.qty < -kEps; };
    if (shortAt(month > 0 ? h.At(year, month - 1) : h.At(year - 1, 12)) || shortAt(h.accountRow)) return true;
    for (int m = month; m <= 12; ++m)
        if (shortAt(h.At(year, m))) return true;
    for (const HoldingYear& y : h.years)
        if (y.year > year)
            for (const HoldingPosition& p : y.months)
                if (shortAt(p)) return true;
    return false;
}

QString HoldingDayRefusal(const HoldingHistory& h, int year, int month, const DayChange& change,
                          const std::vector<HoldingChange>& later) {
    if (!h.holds) return QString();
    month = std::clamp(month, 0, 12);
    const double onDay = h.OnDay(year, month, &later).qty;
    const double dq = change.closes ? -onDay : change.shares;
    if (std::abs(dq) < kEps) return QString();
    // The side is the day's holding's; a day holding nothing takes the change's own side, and
    // every later point must then be on it.
    const bool opens = std::abs(onDay) < kEps;
    const double side = opens ? (dq > 0 ? 1 : -1) : (onDay > 0 ? 1 : -1);
    if (!opens && dq * side > 0) return QString(); // towards the position's side: nothing is taken
    std::optional<DayPoint> worst;
    EachPointFromDay(h, year, month, later, [&](const DayPoint& p) {
        const double after = (p.qty + dq) * side;
        if (after >= -kEps) return;
        if (!worst || after < (worst->qty + dq) * side - kEps) worst = p;
    });
    if (!worst) return QString();
    const QString name = HoldingName(h.account);
    const QString amount = vb::NumberText(std::abs(dq));
    if (opens)
        return name + QStringLiteral(": nothing held ") + DayText(year, month, change.day) +
               QStringLiteral(", and ") + vb::NumberText(std::abs(worst->qty)) + QStringLiteral(" held ") +
               WhereText(*worst, -side) + QStringLiteral(": the ") + amount +
               (dq > 0 ? QStringLiteral(" added") : QStringLiteral(" taken")) +
               QStringLiteral(" here would cross it");
    return name + QStringLiteral(": ") + vb::NumberText(Shares(worst->qty * side)) +
           QStringLiteral(" left ") + WhereText(*worst, side) + QStringLiteral(", less than the ") + amount +
           QStringLiteral(" taken here");
}

QString HoldingDayRefusal(qint32 account, int year, int month, const DayChange& change) {
    const HoldingHistory h = BALSQLReadHolding(account, year, ReadLock::Update);
    if (!h.holds) return QString();
    if (!change.closes && !DayChangeNeedsTrades(h, year, month, change.shares)) return QString();
    return HoldingDayRefusal(h, year, month, change, HoldingTradesAfter(account, year, month, change.day));
}

QString HeldAfterDayRefusal(const HoldingHistory& h, int year, int month, const QDate& day,
                            const std::vector<HoldingChange>& later) {
    if (!h.holds) return QString();
    month = std::clamp(month, 0, 12);
    const double onDay = h.OnDay(year, month, &later).qty;
    std::optional<DayPoint> held;
    EachPointFromDay(h, year, month, later, [&](const DayPoint& p) {
        if (!held && std::abs(p.qty - onDay) > kEps) held = p;
    });
    if (!held) return QString();
    const double side = held->qty - onDay > 0 ? 1 : -1;
    return HoldingName(h.account) + QStringLiteral(": ") + vb::NumberText(std::abs(held->qty - onDay)) +
           QStringLiteral(" held ") + WhereText(*held, side) + QStringLiteral(", after this sale ") +
           DayText(year, month, day);
}

} // namespace mv
