#include "engine/holdings/holding_gate.h"

#include "data/accounts/accounts_table.h"
#include "data/accounts/format_classes.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/transactions_table.h"
#include "engine/holdings/return_gate.h"
#include "platform/vb/vb_number.h"
#include "shell/calendar.h"
#include "shell/date_texts.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace mv {
namespace {

constexpr double kEps = 1e-9;

double Shares(double q) {
    return std::round(q * 1e9) / 1e9;
}

// The first day of the year's month (fiscal months 1 to 12); invalid for the opening (month 0).
QDate FirstDayOf(int year, int month) {
    if (month < 1 || month > 12) return QDate();
    const int calendar = CalendarMonth(month);
    return QDate(calendar >= CalendarMonth(1) ? year : year + 1, calendar, 1);
}

// A trade that changes the basis alone (a return of capital): no shares, some money.
bool BasisOnly(const HoldingChange& c) {
    return std::abs(c.change.qty) < kEps && (std::abs(c.change.tax) >= 0.5 || std::abs(c.change.cost) >= 0.5);
}

// One point of a holding's days from a change's day on, as held before the change: the end of a
// day (its trades, every one of them, in `trades`), a month's start or end, or the Accounts row.
struct DayPoint {
    int year = 0, month = 0;
    double qty = 0;
    std::vector<const HoldingChange*> trades; // the day's trades that left it (none: a month's start or end)
    bool accountRow = false;
    const HoldingChange* BasisTrade() const {
        for (const HoldingChange* c : trades)
            if (BasisOnly(*c)) return c;
        return nullptr;
    }
};

// Visits the end of the change's day, the end of each later day of its month that holds a trade,
// then every later month (its start, then the end of each day of its trades) of the year and of
// every later year, and last the Accounts row. The trades of one day are counted together,
// whatever order they were booked in. A month's start is no point of its own where the month's
// first trade is dated on its first day (a value typed for the month counts from that day, whose
// end holds the trade); the change's own day is always the first point.
template <typename Visit>
void EachPointFromDay(const HoldingHistory& h, int year, int month, const QDate& day,
                      const std::vector<HoldingChange>& later, Visit visit) {
    std::set<std::pair<int, int>> months;
    for (int m = month; m <= 12; ++m)
        months.insert({year, m});
    for (const HoldingYear& y : h.years)
        if (y.year > year)
            for (int m = 0; m <= 12; ++m)
                months.insert({y.year, m});
    for (const HoldingChange& c : later)
        if (c.year > year || (c.year == year && c.month >= month)) months.insert({c.year, c.month});
    bool first = true;
    for (const auto& [y, m] : months) {
        std::vector<const HoldingChange*> trades;
        for (const HoldingChange& c : later)
            if (c.year == y && c.month == m) trades.push_back(&c);
        // The month's figure less its trades after the day: where the day (or the month) begins,
        // a Qty typed for the month counted from there.
        double q = h.OnDay(y, m, &later).qty;
        const QDate firstDay = FirstDayOf(y, m);
        const bool ownDay = first && day.isValid();
        const bool startIsADaysEnd = !ownDay && !trades.empty() && firstDay.isValid() &&
                                     trades.front()->day.isValid() && trades.front()->day <= firstDay;
        if (ownDay || !startIsADaysEnd) visit(DayPoint{y, m, q, {}, false});
        first = false;
        for (size_t i = 0; i < trades.size();) {
            DayPoint p{y, m, q, {}, false};
            size_t j = i;
            do {
                p.trades.push_back(trades[j]);
                q = Shares(q + trades[j]->change.qty);
                ++j;
            } while (j < trades.size() && trades[i]->day.isValid() && trades[j]->day == trades[i]->day);
            p.qty = q;
            visit(p);
            i = j;
        }
    }
    visit(DayPoint{year, 13, h.accountRow.qty, {}, true});
}

std::vector<DayPoint> PointsFromDay(const HoldingHistory& h, int year, int month, const QDate& day,
                                    const std::vector<HoldingChange>& later) {
    std::vector<DayPoint> points;
    EachPointFromDay(h, year, month, day, later, [&](const DayPoint& p) { points.push_back(p); });
    return points;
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

// A trade's kind on a holding of the side: "sale", "buy", "short sale", "cover", or for one of the
// basis alone "return of capital" (the basis taken down) or "change of basis".
QString TradeKind(const HoldingChange& c, double side) {
    if (c.split) return QStringLiteral("split");
    if (BasisOnly(c))
        return c.change.tax * side < 0 || (c.change.tax == 0 && c.change.cost * side < 0)
                   ? QStringLiteral("return of capital")
                   : QStringLiteral("change of basis");
    const bool towards = c.change.qty * side > 0;
    return side < 0 ? (towards ? QStringLiteral("short sale") : QStringLiteral("cover"))
                    : (towards ? QStringLiteral("buy") : QStringLiteral("sale"));
}

// What the trade did: "100 sold", "50 bought", "20.00 of basis".
QString TradeDone(const HoldingChange& c, double side) {
    if (BasisOnly(c)) {
        const double cents = std::abs(c.change.tax) >= 0.5 ? c.change.tax : c.change.cost;
        return FormatCents(std::abs(cents)).trimmed();
    }
    const double q = c.change.qty;
    const bool towards = q * side > 0;
    if (c.split) return vb::NumberText(std::abs(q)) + (towards ? QStringLiteral(" shares added") : QStringLiteral(" shares taken"));
    const QString done = side < 0 ? (towards ? QStringLiteral("sold short") : QStringLiteral("covered"))
                                  : (towards ? QStringLiteral("bought") : QStringLiteral("sold"));
    return vb::NumberText(std::abs(q)) + QLatin1Char(' ') + done;
}

QString TradeText(const HoldingChange& c, double side, int year, int month) {
    const QString on = c.day.isValid() ? DateText(c.day) : MonthText(year, month);
    return QStringLiteral("the ") + TradeKind(c, side) + QStringLiteral(" of ") + on + QStringLiteral(" (") +
           TradeDone(c, side) + QLatin1Char(')');
}

// Where the point is: after the trade that left it (its date and shares), at the end of a day of
// several trades (each told), in its month, or in the Accounts row.
QString WhereText(const DayPoint& p, double side) {
    if (p.accountRow) return QStringLiteral("in its Accounts row");
    if (p.trades.empty()) return QStringLiteral("in ") + MonthText(p.year, p.month);
    if (p.trades.size() == 1) return QStringLiteral("after ") + TradeText(*p.trades.front(), side, p.year, p.month);
    QStringList done;
    for (const HoldingChange* c : p.trades)
        done << TradeDone(*c, side);
    const QDate d = p.trades.front()->day;
    return QStringLiteral("after the trades of ") + (d.isValid() ? DateText(d) : MonthText(p.year, p.month)) +
           QStringLiteral(" (") + done.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString DayText(int year, int month, const QDate& day) {
    return day.isValid() ? QStringLiteral("on ") + DateText(day)
                         : QStringLiteral("at the start of ") + MonthText(year, month);
}

// A return of capital takes the basis its day holds down to zero at most; a trade or a split leaves
// no later sale (one alone on its day) holding a share of the basis other than its day's with it.
QString RepricedSaleRefusal(const HoldingHistory& h, int year, int month, const DayChange& change,
                            const std::vector<HoldingChange>& later, double onDay) {
    const double shares = change.closes ? 0 : change.shares;
    const double side = std::abs(onDay) >= kEps ? (onDay > 0 ? 1 : -1)
                        : change.side != 0     ? change.side
                                               : (shares >= 0 ? 1 : -1);
    if (change.basisOnly && change.basis * side < 0) {
        const double basis = h.OnDay(year, month, &later).tax;
        const double beyond = -(basis + change.basis) * side;
        const QString held = FormatCents(std::max(0.0, basis * side)).trimmed();
        if (beyond >= 0.5)
            return HoldingName(h.account) + QStringLiteral(": the return of capital of ") +
                   FormatCents(std::abs(change.basis)).trimmed() + QStringLiteral(" is more than the basis of ") +
                   held + QStringLiteral(" held ") + DayText(year, month, change.day) + QStringLiteral(": the ") +
                   FormatCents(beyond).trimmed() +
                   QStringLiteral(" beyond it is a capital gain, and a basis is never below zero. Post the return "
                                  "of capital as ") +
                   held + QStringLiteral(" and book the rest as a capital gain");
    }
    // A sale takes from the holding in its day's proportion: it leaves the basis per share as it was,
    // yet a later sale with a buy between takes another share of what is left. Its shares of a later
    // split (booked before its own change) are not the day's: a later sale past a split is left to
    // the unit's last check, which re-derives it.
    const bool sale = change.side == 0 && !change.basisOnly && shares * side < 0;
    if (!change.reprices || change.closes || !change.day.isValid()) return QString();
    // Each later sale's share as the books hold it now, and with the change: one booked in its month
    // or earlier and dated before it counts in that sale's day.
    std::map<QDate, int> ofDay; // trades by day
    std::map<std::pair<int, int>, std::vector<const HoldingChange*>> ofMonth;
    for (const HoldingChange& o : later) {
        ++ofDay[o.day];
        ofMonth[{o.year, o.month}].push_back(&o);
    }
    for (const HoldingChange& t : later) {
        if (t.split || !t.day.isValid() || t.day <= change.day || t.change.qty * side > -kEps) continue;
        if (std::make_pair(year, month) > std::make_pair(t.year, t.month)) continue;
        if (ofDay[t.day] > 1) continue; // the order of a day's trades is the books' own
        if (sale && std::any_of(later.begin(), later.end(), [&](const HoldingChange& o) {
                return o.split && (!o.day.isValid() || o.day <= t.day);
            }))
            continue;
        HoldingPosition after;
        bool alone = true;
        for (const HoldingChange* o : ofMonth[{t.year, t.month}]) {
            if (!o->day.isValid()) alone = false;
            else if (o->day > t.day) {
                after.qty += o->change.qty;
                after.cost += o->change.cost;
                after.tax += o->change.tax;
            }
        }
        if (!alone) continue;
        const HoldingPosition end = h.At(t.year, t.month);
        const double held = Shares(end.qty - after.qty - t.change.qty);
        const double cost = end.cost - after.cost - t.change.cost, tax = end.tax - after.tax - t.change.tax;
        const double heldWith = Shares(held + shares);
        if (held * side < kEps || heldWith * side < kEps) continue;
        const double ratio = std::min(1.0, -t.change.qty / held), ratioWith = std::min(1.0, -t.change.qty / heldWith);
        const double share = std::round(cost * ratio), shareWith = std::round((cost + change.cost) * ratioWith);
        const double slack = 1.01 + ratio * 0.5 * (1 + (std::abs(tax) >= 1 ? std::abs(cost / tax) : 1));
        if (std::abs(shareWith - share) <= slack) continue;
        const QString trade = TradeText(t, side, t.year, t.month);
        return HoldingName(h.account) + QStringLiteral(": ") + trade +
               (t.transNo > 0 ? QStringLiteral(", transaction ") + QString::number(t.transNo) : QString()) +
               QStringLiteral(", is booked after this change's day (") + DateText(change.day) +
               QStringLiteral(") and took its share of the basis without it. To post this row, void that ") +
               TradeKind(t, side) + QStringLiteral(" in the books, post this row, then post the ") +
               TradeKind(t, side) + QStringLiteral(" again");
    }
    return QString();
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
        h.transNo = c.transNo;
        h.ratio = c.ratio;
        later.push_back(h);
    }
    return later;
}

bool DayChangeNeedsTrades(const HoldingHistory& h, const DayChange& change) {
    // A split that keeps the shares may still take a fraction's basis out (a later sale's share).
    const bool repricesBasis = change.reprices && (std::abs(change.cost) >= 0.5 || std::abs(change.basis) >= 0.5);
    return h.holds && (change.closes || change.basisOnly || std::abs(change.shares) >= kEps || repricesBasis);
}

namespace {

QString SharesDayRefusal(const HoldingHistory& h, int year, int month, const DayChange& change,
                         const std::vector<DayPoint>& points) {
    // The end of the change's day (of its month's first day for a value typed for the month).
    const double onDay = points.front().qty;
    if (change.basisOnly && !change.closes && std::abs(change.shares) < kEps) {
        // A change of the basis alone stands on the shares its day holds.
        if (std::abs(onDay) >= kEps) return QString();
        const DayPoint* held = nullptr;
        for (const DayPoint& p : points)
            if (!held && !p.accountRow && std::abs(p.qty) >= kEps) held = &p;
        return HoldingName(h.account) + QStringLiteral(": nothing held ") + DayText(year, month, change.day) +
               (held ? QStringLiteral(", and ") + vb::NumberText(std::abs(held->qty)) + QStringLiteral(" held ") +
                           WhereText(*held, held->qty > 0 ? 1 : -1)
                     : QString()) +
               QStringLiteral(": a change of the basis alone (a return of capital) is booked only on a day that "
                              "holds shares");
    }
    const double dq = change.closes ? -onDay : change.shares;
    if (std::abs(dq) < kEps) return QString();
    // The side is the day's holding's; a day holding nothing takes the change's own side, and
    // every later point must then be on it.
    const bool opens = std::abs(onDay) < kEps && change.side == 0;
    const double side = change.side != 0 ? change.side : opens ? (dq > 0 ? 1 : -1) : (onDay > 0 ? 1 : -1);
    const QString amount = vb::NumberText(std::abs(dq));
    if (opens || dq * side < 0) {
        // Towards the position's side nothing is taken; else no point may pass zero.
        const DayPoint* worst = nullptr;
        for (const DayPoint& p : points) {
            const double after = (p.qty + dq) * side;
            if (after >= -kEps) continue;
            if (!worst || after < (worst->qty + dq) * side - kEps) worst = &p;
        }
        if (worst && opens) {
            QString why = HoldingName(h.account) + QStringLiteral(": nothing held ") +
                          DayText(year, month, change.day) + QStringLiteral(", and ") +
                          vb::NumberText(std::abs(worst->qty)) + QStringLiteral(" held ") + WhereText(*worst, -side) +
                          QStringLiteral(": the ") + amount +
                          (dq > 0 ? QStringLiteral(" added") : QStringLiteral(" taken")) +
                          QStringLiteral(" here would cross it");
            // A value typed for a month counts from its first day: what the user can do instead.
            if (!change.day.isValid() && !worst->trades.empty())
                why += QStringLiteral(". A value typed here counts from the first day of ") + MonthText(year, month) +
                       QStringLiteral(", before ") + TradeText(*worst->trades.front(), -side, worst->year, worst->month) +
                       QStringLiteral(": to change what that trade left, pick a month after it in the Month menu "
                                      "and type the value there, or correct the trade itself");
            return why;
        }
        if (worst)
            return HoldingName(h.account) + QStringLiteral(": ") + vb::NumberText(Shares(worst->qty * side)) +
                   QStringLiteral(" left ") + WhereText(*worst, side) + QStringLiteral(", less than the ") + amount +
                   QStringLiteral(" taken here");
    }
    // A later change of the basis alone keeps shares under it.
    for (const DayPoint& p : points) {
        const HoldingChange* basis = p.BasisTrade();
        if (!basis || std::abs(p.qty) < kEps || std::abs(p.qty + dq) >= kEps) continue;
        return HoldingName(h.account) + QStringLiteral(": ") + TradeText(*basis, side, p.year, p.month) +
               QStringLiteral(" stands on the ") + vb::NumberText(std::abs(p.qty)) +
               QStringLiteral(" held that day, which the ") + amount +
               (dq > 0 ? QStringLiteral(" added") : QStringLiteral(" taken")) + QStringLiteral(" here ") +
               DayText(year, month, change.day) + QStringLiteral(" would leave at nothing");
    }
    return QString();
}

} // namespace

QString HoldingDayRefusal(const HoldingHistory& h, int year, int month, const DayChange& change,
                          const std::vector<HoldingChange>& later) {
    if (!h.holds) return QString();
    month = std::clamp(month, 0, 12);
    const std::vector<DayPoint> points = PointsFromDay(h, year, month, change.day, later);
    if (QString why = SharesDayRefusal(h, year, month, change, points); !why.isEmpty()) return why;
    // A sale leaves a later return of capital standing on its day's basis.
    const double onDay = points.front().qty, sold = change.closes ? onDay : -change.shares;
    if (change.side == 0 && !change.basisOnly)
        if (QString why = ReturnStandsOnLessRefusal(h, year, month, change.day, sold, onDay, later); !why.isEmpty())
            return why;
    return RepricedSaleRefusal(h, year, month, change, later, onDay);
}

QString HoldingDayRefusal(qint32 account, int year, int month, const DayChange& change) {
    const HoldingHistory h = BALSQLReadHolding(account, year, ReadLock::Update);
    if (!DayChangeNeedsTrades(h, change)) return QString();
    return HoldingDayRefusal(h, year, month, change, HoldingTradesAfter(account, year, month, change.day));
}

QString HeldAfterDayRefusal(const HoldingHistory& h, int year, int month, const QDate& day,
                            const std::vector<HoldingChange>& later) {
    if (!h.holds) return QString();
    month = std::clamp(month, 0, 12);
    const std::vector<DayPoint> points = PointsFromDay(h, year, month, day, later);
    const double onDay = points.front().qty;
    for (const DayPoint& p : points) {
        if (std::abs(p.qty - onDay) > kEps) {
            const double side = p.qty - onDay > 0 ? 1 : -1;
            return HoldingName(h.account) + QStringLiteral(": ") + vb::NumberText(std::abs(p.qty - onDay)) +
                   QStringLiteral(" held ") + WhereText(p, side) + QStringLiteral(", after this sale ") +
                   DayText(year, month, day);
        }
        // A change of the basis alone after the day is a trade of what the sale would sell.
        if (const HoldingChange* basis = p.BasisTrade())
            return HoldingName(h.account) + QStringLiteral(": ") +
                   TradeText(*basis, onDay < 0 ? -1 : 1, p.year, p.month) + QStringLiteral(" comes after this sale ") +
                   DayText(year, month, day);
    }
    return QString();
}

QString HoldingLeftRefusal(const HoldingHistory& after, int year, int month, const DayChange& change,
                           double unitShares, const std::vector<HoldingChange>& later) {
    if (!after.holds) return QString();
    month = std::clamp(month, 0, 12);
    const std::vector<DayPoint> points = PointsFromDay(after, year, month, change.day, later);
    const double dayEnd = points.front().qty;
    const QString when = DayText(year, month, change.day);
    if (change.closes) {
        // The record keeps what the sale sold: nothing after it holds other shares or trades.
        for (const DayPoint& p : points) {
            const double side = dayEnd < 0 ? -1 : 1;
            if (std::abs(p.qty - dayEnd) > kEps)
                return HoldingName(after.account) + QStringLiteral(": ") + vb::NumberText(p.qty) +
                       QStringLiteral(" held ") + WhereText(p, side) + QStringLiteral(", after its complete sale ") +
                       when;
            if (!p.trades.empty())
                return HoldingName(after.account) + QStringLiteral(": ") +
                       TradeText(*p.trades.front(), side, p.year, p.month) +
                       QStringLiteral(" comes after its complete sale ") + when;
        }
        return QString();
    }
    if (change.basisOnly && std::abs(change.shares) < kEps) {
        if (std::abs(dayEnd) >= kEps) return QString();
        return HoldingName(after.account) + QStringLiteral(": nothing held ") + when +
               QStringLiteral(", where a change of its basis alone was written");
    }
    const double before = dayEnd - unitShares;
    const bool opens = std::abs(before) < kEps;
    if (opens && std::abs(unitShares) < kEps) return QString();
    const double side = opens ? (unitShares > 0 ? 1 : -1) : (before > 0 ? 1 : -1);
    if (opens || unitShares * side < 0) {
        for (const DayPoint& p : points)
            if (p.qty * side < -kEps)
                return HoldingName(after.account) + QStringLiteral(": ") + vb::NumberText(p.qty) +
                       QStringLiteral(" held ") + WhereText(p, side) + QStringLiteral(", past zero from the ") +
                       (side > 0 ? QStringLiteral("long") : QStringLiteral("short")) +
                       QStringLiteral(" side it held ") + when;
    }
    if (std::abs(unitShares) >= kEps)
        for (const DayPoint& p : points)
            if (const HoldingChange* basis = p.BasisTrade(); basis && std::abs(p.qty) < kEps)
                return HoldingName(after.account) + QStringLiteral(": nothing held after ") +
                       TradeText(*basis, side, p.year, p.month) +
                       QStringLiteral(", a change of the basis alone, once the shares of ") + when +
                       QStringLiteral(" were written");
    return QString();
}

bool& SkipDayJudgement() {
    static bool skip = false;
    return skip;
}

} // namespace mv
