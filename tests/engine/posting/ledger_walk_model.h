#pragma once
// The broker walk's own books: a holding by month and year as the rules of double entry and of a
// holding make it, the stored books read back, and the checks of the one against the other.

#include "posting_test_support.h"

#include <QRandomGenerator>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace postingtest {
namespace {


using Cents = long long;
using Months = std::array<Cents, 13>;

// The position of a security in one year, month by month (quantity in units, money in cents).
struct Holding {
    Months qty{}, tax{};
    // The cost in cents as the program holds it: a sale whose cost and basis differ takes off
    // the cost in the basis' share, which need not be whole cents.
    std::array<double, 13> cost{};
};

// What a security account's row of Accounts holds.
struct AccountRow {
    Cents qty = 0, cost = 0, tax = 0, proceeds = 0;
    int format = 0;
};

struct Security {
    int no = 0;
    QString name, symbol;
    bool live = true;                // still traded: not sold whole, not a sold lot
    std::map<int, Holding> years;    // the model's position by year
    std::map<int, int> lastTrade;    // the last month of a year a trade of it was posted in
    std::optional<AccountRow> fixed; // a sold account's or lot's Accounts row (live ones follow month 12)
    QDate acquired;                  // its Date_Acquired: the date of the last buy posted
    // A lot sold out of a holding whose cost and basis differed: its cost rests on the rounding
    // of a share of a share, which the walk does not restate; its cost is not compared.
    bool costOpen = false;
    // The holding by day: what it held before the walk, and every change of its quantity on the
    // day it is dated (a typed Qty on the first day of its month).
    Cents opening = 0;
    std::vector<std::pair<QDate, Cents>> days;
    // Every dated change as booked (its year and month): a sale takes its ratio, cost and basis
    // from its day's holding, the month's less the month's changes dated after that day.
    struct Change {
        int y = 0, month = 0;
        QDate day;
        Cents qty = 0, tax = 0;
        double cost = 0;
        bool sale = false;  // a sale of part of it: its share of the day's basis
        bool typed = false; // a value typed in the chart: from its month's start
        Cents returned = 0; // a return of capital's cash (beyond the basis taken: a gain)
        // A split's fraction paid in cash: the shares the day held before it, and the fraction of
        // the whole (fracNum / whole) whose share of the basis it took.
        Cents splitHeld = 0, fracNum = 0, whole = 0;
        double fracShares = 0;
    };
    std::vector<Change> changes;
    bool shorted = false; // sold short: its months hold a position below zero until its cover
    QDate soldOn;         // a sold account's or lot's sale date
    int journal = 5;      // the brokerage account whose statements trade it
    // The days of its returns of capital booked: each stands on the shares its day holds.
    std::vector<QDate> returns;
    bool option = false; // an option's account: traded by the option steps alone
};

// The day a change typed in the chart for a month is dated: the month's first.
QDate FirstDay(int y, int month) {
    return QDate(y, std::max(month, 1), 1);
}

// What the holding holds at the end of a day.
Cents HeldOn(const Security& s, QDate day) {
    Cents held = s.opening;
    for (const auto& [d, qty] : s.days)
        if (d <= day) held += qty;
    return held;
}

// What the holding can give to a sale dated `day`: the least it holds from that day on (a lot
// bought after that day holds nothing on it); a sold whole account or lot record gives nothing.
Cents GivesOn(const Security& s, QDate day) {
    if (!s.live) return 0;
    Cents least = HeldOn(s, day);
    for (const auto& [d, qty] : s.days)
        if (d > day) least = std::min(least, HeldOn(s, d));
    return std::max<Cents>(least, 0);
}

// A return of capital that a change of `delta` shares from `day` on (a value typed for a month:
// from its first day on, that day's own return included) would leave standing on no shares:
// its day (invalid: none). The day of the change itself is judged whole with it.
QDate ReturnLeftWithout(const Security& s, QDate day, Cents delta, bool fromDayStart = false) {
    if (delta == 0) return QDate();
    for (const QDate& r : s.returns) {
        if (fromDayStart ? r < day : r <= day) continue;
        const Cents held = HeldOn(s, r);
        if (held != 0 && held + delta == 0) return r;
    }
    return QDate();
}

// Whether shares came into the holding after `day` (a buy, a split, a typed Qty): its stored
// Date_Acquired may then be later than the sale while older shares are still held.
bool BoughtAfter(const Security& s, QDate day) {
    for (const auto& [d, qty] : s.days)
        if (d > day && qty > 0) return true;
    return false;
}

// A position change at year y, month m: that month to December, and every month of every later
// year. (The Accounts row follows the latest year's December.)
void Move(Security& s, int y, int month, Cents qty, double cost, Cents tax, QDate day, bool sale = false,
          bool typed = false) {
    if (qty != 0) s.days.push_back({day, qty});
    if (day.isValid()) s.changes.push_back({y, month, day, qty, tax, cost, sale, typed});
    for (auto& [yy, h] : s.years) {
        if (yy < y) continue;
        for (int m = yy == y ? month : 0; m <= 12; ++m) {
            h.qty[m] += qty;
            h.cost[m] += cost;
            h.tax[m] += tax;
        }
    }
    s.lastTrade[y] = std::max(s.lastTrade.count(y) ? s.lastTrade[y] : 0, month);
}

// The holding a sale dated `day`, booked in year y's month, takes from: the month's less the
// changes booked in that month and dated after the day.
struct DayHolding {
    Cents held = 0, tax = 0;
    double cost = 0;
    bool sameAsMonth = true; // no change of the month is dated after the day
};
DayHolding HoldingOfDay(const Security& s, int y, int month, QDate day) {
    const Holding& h = s.years.at(y);
    DayHolding d{h.qty[month], h.tax[month], h.cost[month], true};
    for (const Security::Change& c : s.changes) {
        if (c.y != y || c.month != month || c.day <= day) continue;
        d.held -= c.qty;
        d.tax -= c.tax;
        d.cost -= c.cost;
        d.sameAsMonth = false;
    }
    return d;
}

// Each booked sale's share of its day's cost and tax basis as the model holds it (out of a live
// holding), by security and change, with the rounding it may be off by. A sale sharing its day
// with a buy or another change has two: with the day's other changes counted before it and
// without (the books keep whichever order the day was posted in). `booked`: one way, the day's
// other changes counted before it as they were booked (a step's own change is booked last), all
// of them where it sells more than the day held before those booked after it.
struct SaleShare {
    double slack = 0;
    std::vector<std::pair<double, double>> ways; // cost and tax basis taken, each way
    std::pair<double, double> taken;             // what the sale was booked taking
};
std::map<std::pair<int, size_t>, SaleShare> BookedSaleShares(const std::map<int, Security>& securities,
                                                             bool booked = false) {
    std::map<std::pair<int, size_t>, SaleShare> shares;
    for (const auto& [no, s] : securities) {
        if (!s.live) continue;
        for (size_t i = 0; i < s.changes.size(); ++i) {
            const Security::Change& c = s.changes[i];
            if (!c.sale || !s.years.count(c.y)) continue;
            const DayHolding d = HoldingOfDay(s, c.y, c.month, c.day);
            double held = double(d.held - c.qty), cost = d.cost - c.cost, tax = double(d.tax - c.tax);
            double otherQty = 0, otherCost = 0, otherTax = 0;
            // The day's sales booked after it come after it: not out of what it found.
            if (booked)
                for (size_t j = i + 1; j < s.changes.size(); ++j)
                    if (s.changes[j].sale && s.changes[j].day == c.day) {
                        held -= double(s.changes[j].qty);
                        cost -= s.changes[j].cost;
                        tax -= double(s.changes[j].tax);
                    }
            // (A value typed for the month counts from its start, before every trade of it.)
            for (size_t j = 0; j < s.changes.size(); ++j)
                if (j != i && s.changes[j].day == c.day && !s.changes[j].sale && !s.changes[j].typed &&
                    (!booked || j > i)) {
                    otherQty += double(s.changes[j].qty);
                    otherCost += s.changes[j].cost;
                    otherTax += double(s.changes[j].tax);
                }
            SaleShare share;
            share.taken = {std::round(-c.cost), double(-c.tax)};
            const int ways = booked ? 1 : otherQty != 0 || otherCost != 0 || otherTax != 0 ? 2 : 1;
            // (A day is judged whole: a sale of more than held before the changes booked after it
            // takes from them too.)
            if (booked && held - otherQty >= -double(c.qty)) {
                held -= otherQty;
                cost -= otherCost;
                tax -= otherTax;
            }
            for (int way = 0; way < ways; ++way) {
                if (way == 1) {
                    held -= otherQty;
                    cost -= otherCost;
                    tax -= otherTax;
                }
                if (held <= 0) continue;
                // The day without its other changes could not have sold more than it held then.
                if (way == 1 && -double(c.qty) > held) continue;
                const double ratio = std::min(1.0, -double(c.qty) / held);
                if (share.ways.empty())
                    share.slack = 1.01 + ratio * 0.5 * (1 + (std::abs(tax) >= 1 ? std::abs(cost / tax) : 1));
                share.ways.push_back({std::round(cost * ratio), std::round(tax * ratio)});
            }
            if (!share.ways.empty()) shares[{no, i}] = share;
        }
    }
    return shares;
}

// Each booked return of capital's day basis as the model holds it (of a live holding holding shares
// that day), by security and change: the tax basis before it, the day's changes booked before it
// counted. Whether it holds: one beyond the basis (it booked a gain) took all of it, one within it
// leaves it at zero or above. A split's fraction paid in cash likewise: its share of the cost and
// of the tax basis of the day as it found it (the day's returns booked before it counted), where
// the day still holds the shares it split; it holds where its lot line took that share of the
// cost and its gain that share of the tax basis (a Tax typed for a month before it moves the
// latter alone).
Cents RoundedQuotient(Cents n, Cents d);
std::map<std::pair<int, size_t>, Cents> BookedReturnBases(const std::map<int, Security>& securities) {
    std::map<std::pair<int, size_t>, Cents> bases;
    for (const auto& [no, s] : securities) {
        if (!s.live) continue;
        for (size_t i = 0; i < s.changes.size(); ++i) {
            const Security::Change& c = s.changes[i];
            if (c.whole > 0 && s.years.count(c.y)) {
                DayHolding d = HoldingOfDay(s, c.y, c.month, c.day.addDays(-1));
                for (size_t j = 0; j < i; ++j) {
                    const Security::Change& r = s.changes[j];
                    if (r.y == c.y && r.month == c.month && r.day == c.day && r.qty == 0 && !r.typed) {
                        d.cost += r.cost;
                        d.tax += r.tax;
                    }
                }
                // (Kept as whether its lines took that share of the cost and of the tax basis, 1 or 0.)
                const double cost = std::round(d.cost * double(c.fracNum) / double(c.whole));
                if (d.held == c.splitHeld)
                    bases[{no, i}] = std::abs(cost + c.cost) <= 1.01 &&
                                     std::llabs(RoundedQuotient(d.tax * c.fracNum, c.whole) + c.tax) <= 1;
                continue;
            }
            if (c.returned <= 0 || !s.years.count(c.y) || HeldOn(s, c.day) <= 0) continue;
            const DayHolding day = HoldingOfDay(s, c.y, c.month, c.day);
            Cents tax = day.tax - c.tax, held = day.held;
            for (size_t j = i + 1; j < s.changes.size(); ++j)
                if (s.changes[j].day == c.day && s.changes[j].y == c.y && s.changes[j].month == c.month) {
                    tax -= s.changes[j].tax;
                    held -= s.changes[j].qty;
                }
            // Where the day's changes booked before it leave it on no shares, it stands on the
            // day whole, as one posted on that day now would.
            if (held <= 0) tax = day.tax - c.tax;
            bases[{no, i}] = tax;
        }
    }
    return bases;
}
bool ReturnHolds(const Security::Change& c, Cents basis) {
    const Cents taken = -c.tax;
    return c.returned > taken ? std::llabs(basis - taken) <= 1 : basis - taken >= -1;
}

// Whether one of the boxes from `from` on refuses a change naming one of `sales` as a booked sale
// it would move ("<sale>, transaction ... took its share of the basis without it").
bool BoxNamesAMovedSale(const std::vector<vb::MessageBoxRequest>& boxes, size_t from, const QStringList& sales) {
    for (size_t i = from; i < boxes.size(); ++i)
        for (const QString& sale : sales)
            if (boxes[i].prompt.contains(sale + ", transaction ") &&
                boxes[i].prompt.contains("took its share of the basis without it"))
                return true;
    return false;
}

// Whether a sale's share moved every way its day may have been posted.
bool SaleShareMoved(const SaleShare& was, const SaleShare& now) {
    // A day read both ways: the way the sale was booked by counts. A way that stays as it was
    // while the sale's own moves from under it leaves the sale wrong (a sale booked after a buy of
    // its day, where the day without the buy held no basis).
    const auto takes = [&](const std::pair<double, double>& way) {
        return std::abs(way.first - was.taken.first) <= was.slack &&
               std::abs(way.second - was.taken.second) <= was.slack;
    };
    // A way gained (a change of the sale's day booked after it, or an earlier one that gives the
    // day shares without the day's buy) or lost: the sale stands where a way still gives what it
    // took or what a way gave before.
    if (was.ways.size() != now.ways.size()) {
        for (const auto& n : now.ways) {
            if (takes(n)) return false;
            for (const auto& w : was.ways)
                if (std::abs(n.first - w.first) <= was.slack && std::abs(n.second - w.second) <= was.slack)
                    return false;
        }
        return true;
    }
    if (was.ways.size() > 1 && std::any_of(was.ways.begin(), was.ways.end(), takes))
        return std::none_of(now.ways.begin(), now.ways.end(), takes);
    for (size_t w = 0; w < was.ways.size(); ++w)
        if (std::abs(now.ways[w].first - was.ways[w].first) <= was.slack &&
            std::abs(now.ways[w].second - was.ways[w].second) <= was.slack)
            return false;
    return true;
}


// The least (or most) a column holds from year y, month m on, later years included.
template <typename Column>
auto Bound(const Security& s, int y, int month, Column Holding::*column, bool most) {
    auto v = (s.years.at(y).*column)[month];
    for (const auto& [yy, h] : s.years) {
        if (yy < y) continue;
        for (int m = yy == y ? month : 0; m <= 12; ++m)
            v = most ? std::max(v, (h.*column)[m]) : std::min(v, (h.*column)[m]);
    }
    return v;
}

// What a lot gives a sale of the day, walking lots by day: what it keeps from that day on, and
// no more than a later month holds (a sale booked in a year's month 0, dated its first day,
// leaves that month short of a buy of the same day booked in month 1).
Cents LotGives(const Security& s, int y, int month, QDate date) {
    const Cents gives = GivesOn(s, date);
    if (!s.years.count(y)) return gives;
    return std::min(gives, std::max<Cents>(0, Bound(s, y, month, &Holding::qty, false)));
}

Cents ToCents(double dollars) {
    return std::llround(dollars * 100);
}

// Money as a box writes it: thousands grouped ("1,234.56"); `zero` the whole dollars' 0 of an
// amount below one ("0.50", else ".50").
QString Amount(Cents c, bool zero = true) {
    QString whole = QString::number(std::llabs(c) / 100);
    if (!zero && whole == "0") whole.clear();
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, ',');
    return (c < 0 ? "-" : "") + whole + "." + QString::number(std::llabs(c) % 100).rightJustified(2, '0');
}

// The booked returns of capital that held their day's basis before a change and no longer do with
// it, each as the refusal names it.
QStringList MovedReturns(const std::map<int, Security>& securities,
                         const std::map<std::pair<int, size_t>, Cents>& before,
                         const std::map<std::pair<int, size_t>, Cents>& after) {
    QStringList moved;
    for (const auto& [key, basis] : before) {
        const Security::Change& c = securities.at(key.first).changes[key.second];
        const auto it = after.find(key);
        if (c.whole > 0) {
            if (it != after.end() && basis && !it->second)
                moved << QString("the split of %1 (%2 paid in cash)").arg(c.day.toString("MM/dd/yyyy")).arg(c.fracShares);
            continue;
        }
        if (it != after.end() && ReturnHolds(c, basis) && !ReturnHolds(c, it->second))
            moved << QString("the return of capital of %1 (%2)")
                         .arg(c.day.toString("MM/dd/yyyy"), Amount(c.returned, false));
    }
    return moved;
}

QString Dollars(Cents c) {
    const Cents a = std::llabs(c);
    return (c < 0 ? "-" : "") + QString::number(a / 100) + "." +
           QString::number(a % 100).rightJustified(2, '0');
}

// Cents within a hair of half a cent: where they round rests on how the value is held.
bool Halfway(double cents) {
    const double f = std::abs(cents - std::floor(cents));
    return std::abs(f - 0.5) < 1e-6;
}

// Halves away from zero, as money is rounded at a sale (n / d with d > 0).
Cents RoundedQuotient(Cents n, Cents d) {
    const Cents q = n / d, r = n % d;
    if (2 * std::llabs(r) >= d) return q + (n < 0 ? -1 : 1);
    return q;
}

// What a sale of part of a holding takes, from the holding of the sale's month: the basis in
// proportion, rounded half away from zero; the security's line takes the quantity's share of the
// cost; the holding's cost goes down in the basis' share of the tax basis (the same where the two
// are equal); the sold lot's cost is its basis in the share the holding left keeps of cost to
// basis (its basis where no cost is left).
struct PartShares {
    Cents basis = 0, costPart = 0;
    double costSold = 0, lotCost = 0;
};
PartShares SharesOf(Cents held, Cents tax, double cost, Cents qty) {
    PartShares p;
    p.basis = RoundedQuotient(qty * tax, held);
    p.costPart = std::llround(qty * cost / held);
    p.costSold = tax == 0 || p.basis == 0 ? cost * qty / held : cost == 0 ? p.basis - tax : cost * p.basis / tax;
    const double costLeft = cost - p.costSold;
    const Cents taxLeft = tax - p.basis;
    p.lotCost = std::abs(costLeft) < 0.5       ? double(p.basis)
                : taxLeft == 0 || p.basis == 0 ? costLeft * qty / double(held - qty)
                                               : p.basis * costLeft / double(taxLeft);
    return p;
}

// The walk's books beside the stored ones, and the checks that compare them.
class LedgerWalkBooks : public Posting {
protected:
    // A split row as a reader gives it: its type, or the broker's words for it.
    static bool IsSplitSpec(const RowSpec& row) {
        return row.marker.startsWith("<SPLIT>") || row.rawComment.endsWith("SPLIT");
    }

    // What a box refusing a trade of the holding `name` says: the holding and one of `what` (texts).
    static QString Names(const QString& name, const QStringList& what) {
        QStringList alt;
        for (const QString& w : what)
            alt << QRegularExpression::escape(w) + "(?![0-9])";
        return "(?s)(?=.*" + QRegularExpression::escape(name) + ")(?=.*(" + alt.join('|') + "))";
    }

    static constexpr int kJournal = 5, kDividends = 20, kInterest = 21, kFees = 30, kGains = 50,
                         kUnrealized = 51, kSavings = 60;
    static constexpr int kSpareLots[] = {45, 46, 47};
    // Walking the broker's trades: the transfer clearing account, and a lot that names no
    // security until a merger's new security is transferred into it.
    static constexpr int kClearing = 61, kMergerLot = 48;
    // Two brokerage accounts of one household: the second's cash, and its own lot of ACME.
    static constexpr int kIra = 6, kIraLot = 49;

    // The stored books of one year: every Balances row's months, and every transaction.
    struct Stored {
        std::map<int, std::array<Cents, 13>> balance;
        std::map<int, Holding> holding;
        std::set<int> rows; // accounts with a Balances row
        std::set<int> trans;
        std::set<int> accounts;
        std::map<int, std::map<QString, QString>> accountRows; // every column of every Accounts row
    };

    QRandomGenerator rng;
    std::map<int, Security> securities;
    std::map<int, long> codes; // account number -> code, for the totals
    int year = 2004;           // the latest year of the books
    QStringList log;
    // Lots walked by day: sales split over lots by every method, and back-dated sales of more
    // than later months keep, which the Post refuses.
    bool lots = false;
    // Every path judged by day too: unsplit back-dated sales of more than a day keeps, sales from
    // a day that holds nothing before a later buy, and a short of its own account with its cover.
    bool everyPath = false;
    // Every path into and out of sold records and new securities (steps of a walk of its own).
    bool soldPaths = false;
    // The days of a holding judged whole: returns of capital, trades of one day, undone chart
    // edits (steps of a walk of its own).
    bool dayPaths = false;
    // The broker's own trades: sales and transfers out for 0.00, splits, transfers in and mergers
    // (steps of a walk of its own).
    bool brokerPaths = false;
    // The books name a transfer clearing account: shares moved in or out with no money book
    // against it, never against cash.
    bool clearing = false;
    // Trades dated before a split already booked of their security, their shares counting the
    // split from its day on; a walk without them leaves such trades out.
    bool beforeSplits = false;
    // A second brokerage account of the household holds ACME in a lot of its own: each statement's
    // events change its own account's lots alone.
    bool twoAccounts = false;
    // Walking two accounts, a reverse split may pay the whole holding in cash (1 for 1000: no
    // whole share left).
    bool wholeCash = false;
    // The brokerage account whose statement the next rows are (the security drawn's).
    int cashJournal = kJournal;
    // The splits booked, by symbol: shares from `day` on are `num` for each `den` held before.
    struct SplitDone {
        int y = 0, month = 0;
        QDate day;
        Cents num = 1, den = 1;
        int journal = 5; // the brokerage account whose lots it split
    };
    std::map<QString, std::vector<SplitDone>> splits;
    // The shares each lot's splits of a day added (lot, day).
    std::map<std::pair<int, QDate>, Cents> splitOfDay;
    // What the next sale drawn is: a sale, shares removed worthless (0.00), or shares transferred
    // out (0.00; against the clearing account where the books name one, else a loss).
    enum class Closing { Sale, Worthless, TransferOut };
    Closing closingNext = Closing::Sale;
    testsupport::ScopedPrompter* prompter = nullptr;

    int Rand(int lo, int hi) { return hi <= lo ? lo : lo + int(rng.bounded(quint32(hi - lo + 1))); }

    // The Accounts rows are the same for every year: ReadAll reads them once and hands them on.
    Stored Read(int y, const Stored* accountsOf = nullptr) {
        Stored s;
        QString sql = "SELECT Account_No";
        for (int m = 0; m <= 12; ++m)
            sql += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m);
        db::Recordset rs(SQLConn());
        rs.Open(sql + QString(" FROM Balances WHERE Entity_No = 1 AND Yr = %1").arg(y));
        for (; !rs.Eof(); rs.MoveNext()) {
            const int a = rs.Value(0).toInt();
            s.rows.insert(a);
            for (int m = 0; m <= 12; ++m) {
                s.balance[a][m] = ToCents(rs.Value(1 + 4 * m).toDouble());
                s.holding[a].cost[m] = rs.Value(2 + 4 * m).toDouble() * 100;
                s.holding[a].tax[m] = ToCents(rs.Value(3 + 4 * m).toDouble());
                s.holding[a].qty[m] = std::llround(rs.Value(4 + 4 * m).toDouble());
            }
        }
        db::Recordset t(SQLConn());
        t.Open(QString("SELECT Trans_No FROM Transactions WHERE Entity_No = 1 AND Yr = %1").arg(y));
        for (; !t.Eof(); t.MoveNext())
            s.trans.insert(t.Value(0).toInt());
        if (accountsOf) {
            s.accounts = accountsOf->accounts;
            s.accountRows = accountsOf->accountRows;
            return s;
        }
        db::Recordset a(SQLConn());
        a.Open("SELECT * FROM Accounts WHERE Entity_No = 1");
        for (; !a.Eof(); a.MoveNext()) {
            const int no = a.Value("Account_No").toInt();
            s.accounts.insert(no);
            for (int i = 0; i < a.FieldCount(); ++i)
                s.accountRows[no][a.FieldName(i)] = a.Value(i).toString();
        }
        return s;
    }

    // The stored books of every year of the walk.
    std::map<int, Stored> ReadAll() {
        std::map<int, Stored> books;
        for (int y = 2004; y <= year; ++y)
            books[y] = Read(y, y > 2004 ? &books.at(2004) : nullptr);
        return books;
    }

    AccountRow StoredAccountRow(int no) {
        db::Recordset rs(SQLConn());
        rs.Open(QString("SELECT Qty, Cost_Basis, Tax_Basis, Proceeds, Format_Type FROM Accounts "
                        "WHERE Entity_No = 1 AND Account_No = %1")
                    .arg(no));
        AccountRow r;
        if (rs.Eof()) return r;
        r.qty = std::llround(rs.Value(0).toDouble());
        r.cost = ToCents(rs.Value(1).toDouble());
        r.tax = ToCents(rs.Value(2).toDouble());
        r.proceeds = ToCents(rs.Value(3).toDouble());
        r.format = rs.Value(4).toInt();
        return r;
    }

    // One statement row as the walk posts it: what it is, and what the model says it books.
    struct Step {
        RowSpec row;
        int year = 2004; // the year the program runs on for it (the row is dated in it)
        int month = 0;
        std::vector<std::pair<int, Cents>> lines; // account, signed change of its balance
        std::function<void()> position;           // the model's position change
        bool makesLot = false;
        bool sale = false;       // a sale Split Sell offers lots for
        bool unrealized = false; // a sale: its unrealised gain account is set
        Security lot;            // the sold lot's expected holding (partial sales)
        QString what;
        std::set<int> moved;                 // more lots whose position it changes (a split's)
        QString says;                        // what the row's memo says before the Post (a split's)
        std::function<void(int)> beforePost; // what the user does on the row before the Post
        bool countsSplits = false;           // dated before a booked split, it counts that split
        std::vector<int> splitMonths;        // the months of the splits it counts (of its year's books)
        std::multiset<std::pair<int, int>> laterYearSplits; // those of a later year's books: year, month
    };

    // A return of capital beyond its day's basis, the row naming a gain account: the basis goes
    // to 0.00 and the rest is a capital gain.
    static void BookBeyondTheBasis(Step& st, Security& s, Cents amount, Cents basis) {
        Security* p = &s;
        const int y = st.year, month = st.month;
        const QDate date = QDate::fromString(st.row.date, "MM/dd/yyyy");
        st.lines = {{st.lines.front().first, amount}, {s.no, -basis}, {int(st.row.capGainActNo), -(amount - basis)}};
        st.position = [p, y, month, basis, amount, date] {
            Move(*p, y, month, 0, -double(basis), -basis, date);
            p->returns.push_back(date);
            p->changes.back().returned = amount;
        };
    }

    template <typename Values> static std::string Text(const Values& months, bool money) {
        QStringList out;
        for (auto v : months)
            out << (money ? Dollars(std::llround(v)) : QString::number(std::llround(v)));
        return out.join(' ').toStdString();
    }
    void ExpectHolding(const QString& who, const Holding& want, const Holding& got, bool cost = true) {
        EXPECT_EQ(Text(got.qty, false), Text(want.qty, false)) << who.toStdString() << " Qty0-12";
        if (cost) EXPECT_EQ(Text(got.cost, true), Text(want.cost, true)) << who.toStdString() << " Cost0-12";
        EXPECT_EQ(Text(got.tax, true), Text(want.tax, true)) << who.toStdString() << " Tax0-12";
    }

    // Every security's months (its Accounts row's position where the latest year has no row)
    // and its Accounts row equal the model's, in every year the walk has books of.
    void ExpectPositions() {
        const std::map<int, Stored> stored = ReadAll();
        for (auto& [no, s] : securities) {
            const AccountRow row = StoredAccountRow(no);
            const QString who = QString("%1 (%2)").arg(s.name).arg(no);
            for (const auto& [y, want] : s.years) {
                const Stored& st = stored.at(y);
                Holding got;
                if (st.rows.count(no)) {
                    got = st.holding.at(no);
                } else if (s.fixed || y != year) {
                    // A sold lot's Accounts row holds the lot, not its months; a year gone by
                    // without a row has no months to compare.
                    continue;
                } else {
                    got.qty.fill(row.qty);
                    got.cost.fill(row.cost);
                    got.tax.fill(row.tax);
                }
                if (lots && !s.shorted)
                    for (int m = 0; m <= 12; ++m)
                        EXPECT_GE(got.qty[m], 0) << who.toStdString() << " " << y << " Qty" << m << " is below zero";
                ExpectHolding(who + QString(" %1").arg(y), want, got, !s.costOpen);
            }
            if (s.fixed) {
                EXPECT_EQ(row.qty, s.fixed->qty) << who.toStdString() << " Accounts Qty";
                if (!s.costOpen)
                    EXPECT_EQ(row.cost, s.fixed->cost) << who.toStdString() << " Accounts Cost_Basis";
                EXPECT_EQ(row.tax, s.fixed->tax) << who.toStdString() << " Accounts Tax_Basis";
                EXPECT_EQ(row.proceeds, s.fixed->proceeds) << who.toStdString() << " Accounts Proceeds";
                EXPECT_EQ(row.format, s.fixed->format) << who.toStdString() << " Accounts Format_Type";
            } else {
                const Holding& h = s.years.rbegin()->second;
                if (lots && !s.shorted) EXPECT_GE(row.qty, 0) << who.toStdString() << " Accounts Qty is below zero";
                EXPECT_EQ(row.qty, h.qty[12]) << who.toStdString() << " Accounts Qty";
                EXPECT_EQ(row.cost, std::llround(h.cost[12])) << who.toStdString() << " Accounts Cost_Basis";
                EXPECT_EQ(row.tax, h.tax[12]) << who.toStdString() << " Accounts Tax_Basis";
                EXPECT_NE(row.format, 48) << who.toStdString() << " is still held: not a sold account";
            }
        }
    }

    // Every account's months of year y moved by exactly `change` from `from` on (the totals
    // against them: account 0 the balance sheet's, account -1 income and expense).
    void ExpectBalancesMoved(int y, const Stored& before, const Stored& after, int from,
                             const std::vector<std::pair<int, Cents>>& lines) {
        std::map<int, Cents> change;
        for (const auto& [a, v] : lines) {
            change[a] += v;
            change[codes.at(a) >= 20000 ? -1 : 0] -= v;
        }
        std::set<int> accounts;
        for (const auto& [a, v] : after.balance)
            accounts.insert(a);
        for (const auto& [a, v] : before.balance)
            accounts.insert(a);
        for (int a : accounts) {
            const auto b = before.balance.find(a), f = after.balance.find(a);
            Months moved{}, want{};
            for (int m = 0; m <= 12; ++m) {
                moved[m] = (f == after.balance.end() ? 0 : f->second[m]) -
                           (b == before.balance.end() ? 0 : b->second[m]);
                want[m] = m >= from && change.count(a) ? change[a] : 0;
            }
            EXPECT_EQ(Text(moved, true), Text(want, true))
                << "account " << a << " Balance0-12 of " << y << " moved by";
        }
    }

    // The transaction booked in its year: its lines sum to zero, none on account 0 or an account
    // that does not exist, and every account's months (the totals' too) of that year moved by
    // exactly the model's lines; every other year's money stays as it was (each year keeps its
    // own balances).
    void ExpectBooked(const Step& st, const std::map<int, Stored>& beforeAll,
                      const std::map<int, Stored>& afterAll, size_t rows = 1) {
        const Stored &before = beforeAll.at(st.year), &after = afterAll.at(st.year);
        for (const auto& [y, books] : afterAll)
            if (y != st.year) {
                // Only the trade's share of a split of that year's books, a transaction of 0.00 in
                // the split's month.
                std::multiset<int> want, got;
                for (const auto& [sy, sm] : st.laterYearSplits)
                    if (sy == y) want.insert(sm);
                for (int n : books.trans)
                    if (!beforeAll.at(y).trans.count(n))
                        got.insert(int(Scalar(QString("SELECT Mth FROM Transactions WHERE Entity_No = 1 AND Yr = %1 "
                                                      "AND Trans_No = %2 AND Amount = 0")
                                                  .arg(y)
                                                  .arg(n))));
                EXPECT_EQ(std::vector<int>(got.begin(), got.end()), std::vector<int>(want.begin(), want.end()))
                    << "the new transactions of " << y << " are the split shares' (their months)";
                for (int n : beforeAll.at(y).trans)
                    EXPECT_TRUE(books.trans.count(n)) << "transaction " << n << " of " << y << " is kept";
                ExpectBalancesMoved(y, beforeAll.at(y), books, 13, {});
            }
        std::vector<int> fresh;
        for (int n : after.trans)
            if (!before.trans.count(n)) fresh.push_back(n);
        // Beside one transaction per posted row, a trade dated before splits the books hold books
        // its share of each as a transaction of 0.00 in that split's month.
        std::multiset<int> months(st.splitMonths.begin(), st.splitMonths.end()), booked;
        for (size_t i = 0; i < rows; ++i)
            months.insert(st.month);
        ASSERT_EQ(fresh.size(), months.size()) << "one transaction per posted row, and per split counted";
        for (const int n : fresh) {
            db::Recordset t(SQLConn());
            t.Open(
                QString("SELECT Check_No, Amount, Account_No, Mth FROM Transactions WHERE Entity_No = 1 AND Yr = "
                        "%1 AND Trans_No = %2")
                    .arg(st.year)
                    .arg(n));
            ASSERT_FALSE(t.Eof());
            const Cents amount = ToCents(t.Value(1).toDouble());
            const Cents c = t.Value(0).toInt() == -2 ? -amount : amount;
            const int account = t.Value(2).toInt();
            booked.insert(t.Value(3).toInt());
            EXPECT_TRUE(after.accounts.count(account)) << "the transaction's account " << account << " exists";
            Cents lines = 0;
            int moneyLines = 0;
            db::Recordset d(SQLConn());
            d.Open(
                QString("SELECT Account_No, Amount, Memos FROM Distributions WHERE Entity_No = 1 AND Yr = %1 AND "
                        "Trans_No = %2")
                    .arg(st.year)
                    .arg(n));
            for (; !d.Eof(); d.MoveNext()) {
                const int a = d.Value(0).toInt();
                const Cents v = ToCents(d.Value(1).toDouble());
                const bool memo = a == 0 && v == 0 && !d.Value(2).toString().trimmed().isEmpty();
                if (memo) continue;
                ++moneyLines;
                EXPECT_TRUE(a >= 1 && after.accounts.count(a))
                    << "a line of " << Dollars(v).toStdString() << " on account " << a;
                lines += v;
            }
            // A cash posting has no money lines; any transaction's lines balance its amount.
            if (account == GetJournalNo() || moneyLines > 0) EXPECT_EQ(lines, c) << "the lines balance the transaction's amount";
        }
        EXPECT_EQ(std::vector<int>(booked.begin(), booked.end()), std::vector<int>(months.begin(), months.end()))
            << "the posting months";
        ExpectBalancesMoved(st.year, before, after, st.month, st.lines);
    }

    // A step changes only the traded securities' position columns of Accounts (the position,
    // its dates, type, symbol and price): every other column of them, and every other account's
    // row, stays as it was.
    void ExpectAccountRowsKept(int traded, const Stored& before, const Stored& after) {
        ExpectAccountRowsKept(std::set<int>{traded}, before, after);
    }
    void ExpectAccountRowsKept(const std::set<int>& traded, const Stored& before, const Stored& after) {
        static const QSet<QString> position = {"Qty",       "Tax_Basis",     "Cost_Basis",      "Proceeds",
                                               "Date_Sold", "Date_Acquired", "Evaluation_Date", "Format_Type",
                                               "Price",     "Account_Desc"};
        const auto trade = [&](int no) { return traded.count(no) > 0 && securities.count(no) > 0; };
        for (const auto& [no, columns] : before.accountRows) {
            const auto now = after.accountRows.find(no);
            ASSERT_NE(now, after.accountRows.end()) << "account " << no << " is gone";
            for (const auto& [column, value] : columns) {
                if (trade(no) && position.contains(column)) continue;
                EXPECT_EQ(now->second.at(column).toStdString(), value.toStdString())
                    << "account " << no << " " << column.toStdString();
            }
        }
        for (int no : traded)
            if (trade(no))
                EXPECT_EQ(after.accountRows.at(no).at("Account_Desc").trimmed(), securities.at(no).symbol)
                    << "the symbol";
    }
};

} // namespace
} // namespace postingtest
