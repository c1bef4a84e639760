#pragma once
// A seeded walk of statement rows of every kind posted one by one through the posting driver,
// across every month of a year, back-dated among the months already posted, over two year ends
// where some accounts have the new year's Balances row and some have not, and into the year
// before (the program started on it) whether later rows follow or not; among the posts, a Qty,
// Cost or Tax typed in the chart, and before a sale the lots Split Sell offers for it. The walk
// keeps its own books from the rules of double entry and of a holding (never from what the
// program wrote): a holding has one history, so a change at a year's month moves that month to
// December, every month of every later year and the Accounts row, which is the latest year's
// December; money keeps each year's own balances. After every step it compares the stored books
// with them: the transaction's lines, every account's months in every year, the totals, and
// every security's position in each month of each year and in its Accounts row.
// The walk of lots also keeps each holding by day: what a lot gives a sale is the least
// it holds from the sale's day on, and a sale of more is refused whole. Each booked sale took its
// day's share of the basis: a trade or split that would make that share another (dated before the
// sale) is refused, as is a return of capital beyond its day's basis.
#include "ledger_walk_model.h"
#include "posting_test_support.h"

#include "accounts/chartwin/chart_data.h"
#include "accounts/chartwin/chart_edits.h"
#include "data/accounts/coa_index.h"
#include "engine/review/review_view.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/split_rows.h"
#include "engine/posting/stock_splits.h"
#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_number.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_sell.h"
#include "support/hands.h"
#include "support/walk_seeds.h"
#include "ui/toolkit/spread_helpers.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <vector>

namespace postingtest {
namespace {

class LedgerWalk : public LedgerWalkBooks {
protected:
    // Options of ACME: a call bought to open and a put sold to open, each its own account.
    static constexpr int kCall = 62, kPut = 63;
    bool options = false;

    void SetUpBooks() {
        // Beside the fixture's books (5 cash, 20 dividends, 30 fees, 40 ACME held 200 for
        // 2,000.00 with the year's row, 50 gains): Initech held 100 for 1,500.00 in its
        // Accounts row only (no row for the year), Umbrella not held, interest and a savings
        // account for transfers, and two more lots of ACME for Split Sell to choose among: one
        // of 2003 held 50 for 600.00 with the year's row, one not held until the walk buys it.
        std::optional<OneConnection> one(std::in_place, *this);
        AddAccount(41, "Initech Stock", 2701, 7);
        AddAccount(42, "Umbrella Stock", 2701, 7);
        AddAccount(43, "ACME Lot 2003", 2701, 7);
        AddAccount(44, "ACME Lot New", 2701, 7);
        AddAccount(kInterest, "Interest Income", 20200, 0);
        AddAccount(kSavings, "Savings", 1000, 44);
        // A sale whose cost and tax basis differ (one typed in the chart) books the difference
        // as a realised unrealised gain.
        AddAccount(kUnrealized, "Unrealized Gains", 20500, 0);
        Exec("UPDATE Accounts SET Qty = 100, Tax_Basis = 1500, Cost_Basis = 1500, Account_Desc = 'INTC', "
             "Date_Acquired = '2003-05-02 00:00:00' WHERE Account_No = 41");
        Exec("UPDATE Accounts SET Account_Desc = 'UMBR' WHERE Account_No = 42");
        Exec("UPDATE Accounts SET Qty = 50, Tax_Basis = 600, Cost_Basis = 600, Account_Desc = 'ACME', "
             "Date_Acquired = '2003-06-02 00:00:00' WHERE Account_No = 43");
        AddYearRow(43, "600, 600, 600, 50");
        Exec("UPDATE Accounts SET Account_Desc = 'ACME' WHERE Account_No = 44");
        // Walking sold records and new securities, three lot accounts that hold nothing and name
        // no security yet: a new holding's own lot.
        if (soldPaths)
            for (int no : kSpareLots)
                AddAccount(no, QString("Lot Account %1").arg(no - kSpareLots[0] + 1), 2701, 7);
        if (brokerPaths) {
            AddAccount(kMergerLot, "Lot Account M", 2701, 7);
            AddAccount(kClearing, "Transfer Clearing", 199, 44);
        }
        if (twoAccounts) {
            AddAccount(kIra, "IRA Cash", 1000, 44);
            AddAccount(kIraLot, "ACME IRA Lot", 2701, 7);
            Exec("UPDATE Accounts SET Qty = 40, Tax_Basis = 400, Cost_Basis = 400, Account_Desc = 'ACME', "
                 "Date_Acquired = '2003-08-01 00:00:00' WHERE Account_No = 49");
            AddYearRow(kIraLot, "400, 400, 400, 40");
        }
        if (options) {
            AddAccount(kCall, "ACME Call", 2701, 7);
            AddAccount(kPut, "ACME Put", 2701, 7);
            Exec(QString("UPDATE Accounts SET Account_Desc = 'ACMEC50' WHERE Account_No = %1").arg(kCall));
            Exec(QString("UPDATE Accounts SET Account_Desc = 'ACMEP40' WHERE Account_No = %1").arg(kPut));
        }
        SysSettings[41] = brokerPaths && clearing ? kClearing : 0;
        Exec("DELETE FROM AccountIdx");
        std::vector<int> order = {43,    44, 40,        kJournal, kGains, kDividends,
                                  kFees, 41, kInterest, kSavings, 42,     kUnrealized}; // by name
        if (soldPaths) order.insert(order.begin() + 9, std::begin(kSpareLots), std::end(kSpareLots));
        if (brokerPaths) {
            order.insert(std::find(order.begin(), order.end(), kSavings), kMergerLot);
            order.insert(std::find(order.begin(), order.end(), kSavings) + 1, kClearing);
        }
        if (twoAccounts) {
            order.insert(order.begin(), kIraLot);
            order.insert(std::find(order.begin(), order.end(), kInterest), kIra);
        }
        if (options) {
            order.insert(order.begin(), kCall);
            order.insert(std::find(order.begin(), order.end(), 40), kPut);
        }
        Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, 0)").arg(order.size()));
        for (size_t i = 0; i < order.size(); ++i)
            Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                     .arg(order[i])
                     .arg(i + 1));
        Exec("DELETE FROM COAIdx");
        std::vector<std::array<int, 2>> chart = {{6, 0},     {2701, 40}, {2701, 41},     {2701, 42},
                                                 {2701, 43}, {2701, 44}, {20500, kGains}};
        if (soldPaths)
            for (int no : kSpareLots)
                chart.insert(chart.end() - 1, {2701, no});
        if (brokerPaths) chart.insert(chart.end() - 1, {2701, kMergerLot});
        if (twoAccounts) chart.insert(chart.end() - 1, {2701, kIraLot});
        if (options) {
            chart.insert(chart.end() - 1, {2701, kCall});
            chart.insert(chart.end() - 1, {2701, kPut});
        }
        const int gainsRow = int(chart.size()) - 1;
        chart[0][0] = gainsRow; // the count of the chart's rows
        for (int i = 0; i < int(chart.size()); ++i)
            Exec(QString("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, "
                         "Group_No) VALUES (1, %1, %2, %3, %4, %5, %6)")
                     .arg(i)
                     .arg(chart[i][0])
                     .arg(i == gainsRow ? 15 : 0)
                     .arg(i == 0 ? 0 : 4)
                     .arg(i == 0          ? 0
                          : i == gainsRow ? 0
                                          : 3)
                     .arg(chart[i][1]));
        one.reset();
        if (lots) {
            // The gain accounts of the options, which Split Sell's rows take by the sale's term.
            SysSettings[44] = kUnrealized;
            SysSettings[63] = kGains;
            SysSettings[64] = kGains;
        }
        EngineLoaders().maxActNo = [this] { return long(Scalar("SELECT MAX(Account_No) FROM Accounts")); };
        LoadActIdx();
        auto add = [this](int no, const char* name, const char* symbol, Cents qty, Cents money,
                          QDate acquired, int journal = kJournal) {
            Security s;
            s.no = no;
            s.name = name;
            s.symbol = symbol;
            s.acquired = acquired;
            Holding& h = s.years[year];
            h.qty.fill(qty);
            h.cost.fill(money);
            h.tax.fill(money);
            s.opening = qty;
            s.journal = journal;
            securities[no] = s;
        };
        add(40, "ACME Stock", "ACME", 200, 200000, QDate(2002, 1, 10));
        add(41, "Initech Stock", "INTC", 100, 150000, QDate(2003, 5, 2));
        add(42, "Umbrella Stock", "UMBR", 0, 0, QDate());
        add(43, "ACME Lot 2003", "ACME", 50, 60000, QDate(2003, 6, 2));
        add(44, "ACME Lot New", "ACME", 0, 0, QDate());
        if (twoAccounts) add(kIraLot, "ACME IRA Lot", "ACME", 40, 40000, QDate(2003, 8, 1), kIra);
        if (options) {
            add(kCall, "ACME Call", "ACMEC50", 0, 0, QDate());
            add(kPut, "ACME Put", "ACMEP40", 0, 0, QDate());
            securities.at(kCall).option = securities.at(kPut).option = true;
        }
        codes = {{kJournal, 1000}, {kDividends, 20100}, {kInterest, 20200}, {kFees, 30100},
                 {40, 2701},       {41, 2701},          {42, 2701},         {43, 2701},
                 {44, 2701},       {kGains, 20500},     {kSavings, 1000},   {kUnrealized, 20500}};
        if (soldPaths)
            for (int no : kSpareLots)
                codes[no] = 2701;
        if (brokerPaths) {
            codes[kMergerLot] = 2701;
            codes[kClearing] = 199;
        }
        if (twoAccounts) {
            codes[kIra] = 1000;
            codes[kIraLot] = 2701;
        }
        if (options) codes[kCall] = codes[kPut] = 2701;
    }

    RowSpec Row(const QString& code, int y, int month, Cents amount, bool deposit, int account,
                const QString& name, int day = 0) {
        RowSpec s;
        s.code = code;
        s.id = deposit ? "Dep" : "Chg";
        const QString date = QString("%1/%2/%3")
                                 .arg(std::max(month, 1), 2, 10, QChar('0'))
                                 .arg(month == 0 ? 1 : day > 0 ? day : Rand(1, 28), 2, 10, QChar('0'))
                                 .arg(y);
        s.date = date;
        s.buySold = date;
        s.payee = "Broker";
        s.payNo = 3;
        (deposit ? s.deposit : s.charge) = Dollars(amount);
        s.account = name;
        s.actNo = account;
        s.capGainActNo = kGains;
        return s;
    }

    std::vector<Security*> Live() {
        std::vector<Security*> v;
        for (auto& [no, s] : securities)
            if (s.live && !s.option) v.push_back(&s);
        return v;
    }

    Step Buy(Security& s, int y, int month, Cents qty, Cents amount, const QString& code = "by", int day = 0) {
        Step st;
        st.year = y;
        st.month = month;
        st.row = Row(code, y, month, amount, false, s.no, s.name, day);
        st.row.qty = QString::number(qty);
        st.row.symbol = s.symbol;
        st.lines = {{s.journal, -amount}, {s.no, amount}};
        st.what = QString("%1 %2 %3 for %4 in month %5")
                      .arg(code, s.symbol)
                      .arg(qty)
                      .arg(Dollars(amount))
                      .arg(month);
        Security* p = &s;
        const QDate date = QDate::fromString(st.row.buySold, "MM/dd/yyyy");
        st.position = [p, y, month, qty, amount, date] {
            Move(*p, y, month, qty, amount, amount, date);
            p->acquired = date;
        };
        return st;
    }

    // A sale drawn as shares removed worthless or transferred out: the row as the statement's
    // reader gives it (a sale, its type the statement's, for 0.00).
    void Closed(Step& st) {
        if (closingNext == Closing::Sale) return;
        st.row.code = "sl";
        st.row.marker = closingNext == Closing::Worthless ? "<SELLSTOCK>" : "<TRANSFER>";
    }

    // Where the difference of a closing trade's proceeds and its basis goes: the gains (a loss for
    // 0.00), or, for shares transferred out where the books name a clearing account, that
    // account, which carries the basis to where the shares go.
    int ClosingAccount() const {
        return closingNext == Closing::TransferOut && clearing ? kClearing : kGains;
    }

    // Whether a split of the security's lots of the brokerage account is booked dated after `day`.
    bool BeforeABookedSplit(const QString& symbol, const QDate& day, int journal) const {
        const auto it = splits.find(symbol);
        if (it == splits.end() || !day.isValid()) return false;
        for (const SplitDone& sp : it->second)
            if (sp.day > day && sp.journal == journal) return true;
        return false;
    }

    // The brokerage account whose statement gives the row: its security's (a new lot's: the
    // statement's being walked).
    int JournalOfRow(const RowSpec& row) const {
        const auto it = securities.find(int(row.actNo));
        return it != securities.end() ? it->second.journal : cashJournal;
    }

    // The review's rows are of the brokerage account's statement.
    void UseJournal(int journal) {
        if (GetJournalNo() == journal) return;
        InitTrnEngine(journal, GetPostMonthNo());
        LoadActIdx();
    }

    // A trade of a security dated before one of its booked splits, in a walk that does not take
    // them: left out.
    bool LeftOutBeforeSplit(const RowSpec& row, bool counted = false) {
        if (counted ||
            !BeforeABookedSplit(row.symbol, QDate::fromString(row.date, "MM/dd/yyyy"), JournalOfRow(row)))
            return false;
        log << QString("  (%1 %2 of %3 left out: dated before a booked split)").arg(row.code, row.date, row.symbol);
        return true;
    }

    // A sale of part of the holding: the ratio, cost and basis come from the holding of the
    // sale's month; the sold part becomes a lot account of its own. `whole` sells the month's
    // whole holding where a later month or year holds more (a later buy): still a part.
    // `fixedDay` and `fixedQty` (when above 0) give the sale's day and its shares: no more than the
    // holding keeps from that day on (all of it only where a later day holds more).
    std::optional<Step> SellPart(Security& s, int y, int month, bool whole = false, int fixedDay = 0,
                                 Cents fixedQty = 0) {
        const Holding& h = s.years[y];
        Cents least = Bound(s, y, month, &Holding::qty, false);
        // Walking lots by day, the sale's day is drawn first: it sells no more than the holding
        // keeps from that day on.
        const int day = fixedDay > 0 ? fixedDay : lots && month >= 1 ? Rand(1, 28) : 0;
        if (day > 0) least = std::min(least, GivesOn(s, QDate(y, month, day)));
        // A sale booked in month 0 is dated the year's first day: by day, it too keeps to what
        // the days after it hold (a sale and a later buy inside a month included).
        if (lots && month == 0) least = std::min(least, GivesOn(s, QDate(y, 1, 1)));
        // Given its day, the day's holding is what a later month must not fall below.
        if (fixedDay > 0) least = GivesOn(s, QDate(y, month, day));
        const Cents held = h.qty[month], tax = h.tax[month];
        const double cost = h.cost[month];
        // Where the month's cost and basis differ (one typed in the chart), the cost left and
        // the lot's cost are shares of shares in fractions of a cent, rounded again at each later
        // step: the walk sells part of a holding only where they agree.
        if (std::llround(cost) != tax) return std::nullopt;
        Cents qty = 0;
        if (whole) {
            // Empties the holding for good only when nothing later holds more: that is the
            // complete sale, not this step.
            if (held < 1 || least < held || Bound(s, y, month, &Holding::qty, true) == held)
                return std::nullopt;
            qty = held;
        } else if (fixedQty > 0) {
            // All the day holds is still a part where a later day holds more (a later buy).
            const QDate on(y, std::max(month, 1), day);
            bool more = false;
            for (const auto& [d, q] : s.days)
                more = more || (d > on && HeldOn(s, d) > fixedQty);
            if (fixedQty > least || (fixedQty >= HeldOn(s, on) && !more)) return std::nullopt;
            qty = fixedQty;
        } else {
            if (least < 2 || held < 2) return std::nullopt;
            qty = Rand(1, int(least - 1));
        }
        // A basis exactly half a cent from two rounded values is left out: its rounding rests on
        // how the ratio is held, not on the rule.
        for (int tries = 0; (2 * std::llabs((qty * tax) % held) == held || Halfway(qty * cost / held));
             ++tries) {
            if (tries > 20 || whole || fixedQty > 0) return std::nullopt;
            qty = Rand(1, int(least - 1));
        }
        // The price is drawn from the month's basis; what is sold is the day's (below).
        const Cents priced = SharesOf(held, tax, cost, qty).basis;
        Cents proceeds = std::max<Cents>(1, priced + Rand(-int(priced / 4), int(priced / 3)));
        if (closingNext != Closing::Sale) proceeds = 0;
        Step st;
        st.year = y;
        st.month = month;
        st.row = Row(whole || Rand(0, 3) != 0 ? "sl" : "lo", y, month, proceeds, true, s.no, s.name, day);
        Closed(st);
        // A change of the month dated after the sale's day is no part of what it sells from.
        const DayHolding d = HoldingOfDay(s, y, month, QDate::fromString(st.row.date, "MM/dd/yyyy"));
        // Nor more than the holding keeps from its day on (a later sale of the month's days).
        if (qty > GivesOn(s, QDate::fromString(st.row.date, "MM/dd/yyyy"))) return std::nullopt;
        if (!d.sameAsMonth && (whole || qty > d.held || d.held < 1 || std::llround(d.cost) != d.tax ||
                               2 * std::llabs((qty * d.tax) % d.held) == d.held || Halfway(qty * d.cost / d.held)))
            return std::nullopt;
        // A later return of capital would stand on nothing: refused (the walk's own step for it).
        if (ReturnLeftWithout(s, QDate::fromString(st.row.date, "MM/dd/yyyy"), -qty).isValid()) return std::nullopt;
        const PartShares part = SharesOf(d.held, d.tax, d.cost, qty);
        const Cents basis = part.basis, costPart = part.costPart;
        const double costSold = part.costSold, lotCost = part.lotCost;
        st.row.qty = QString::number(qty);
        st.row.symbol = s.symbol;
        st.sale = st.row.code == "sl";
        st.lines = {{s.journal, proceeds}, {s.no, -costPart}, {ClosingAccount(), -(proceeds - basis)}};
        st.unrealized = true;
        if (costPart != basis) st.lines.push_back({kUnrealized, costPart - basis});
        if (Halfway(costSold) || Halfway(lotCost)) return std::nullopt;
        st.what = QString("%1 %2%3 of %4 %5 for %6 in month %7 (basis %8)")
                      .arg(st.row.code, whole ? "the month's whole " : "")
                      .arg(qty)
                      .arg(d.held)
                      .arg(s.symbol, Dollars(proceeds))
                      .arg(month)
                      .arg(Dollars(basis));
        st.makesLot = true;
        st.lot.name = s.name;
        st.lot.symbol = s.symbol;
        st.lot.live = false;
        Holding lot;
        for (int m = month; m <= 12; ++m) {
            lot.qty[m] = qty;
            lot.cost[m] = std::llround(lotCost);
            lot.tax[m] = basis;
        }
        st.lot.years[y] = lot;
        st.lot.fixed = AccountRow{qty, std::llround(lotCost), basis, proceeds, 48};
        st.lot.costOpen = std::llround(cost) != tax;
        Security* p = &s;
        const QDate date = QDate::fromString(st.row.date, "MM/dd/yyyy");
        st.lot.soldOn = date;
        st.position = [p, y, month, qty, basis, costSold, date] {
            Move(*p, y, month, -qty, -costSold, -basis, date, true);
        };
        return st;
    }

    // A sale of the whole holding, in the latest year in or after the last month it was traded:
    // it empties the holding for good. The account keeps what was sold (quantity, basis,
    // proceeds) and the sold type, and its months stay as held.
    std::optional<Step> SellAll(Security& s) {
        const int from = s.lastTrade.count(year) ? s.lastTrade[year] : 0;
        const int month = Rand(from, 12);
        const Holding& h = s.years[year];
        if (h.qty[month] < 1 || Live().size() < 2) return std::nullopt;
        const Cents qty = h.qty[month], tax = h.tax[month], cost = std::llround(h.cost[month]);
        const int day = lots && month >= 1 ? Rand(1, 28) : 0;
        if (day > 0 && GivesOn(s, QDate(year, month, day)) != qty) return std::nullopt;
        Cents proceeds = std::max<Cents>(1, tax + Rand(-int(tax / 4), int(tax / 3)));
        if (closingNext != Closing::Sale) proceeds = 0;
        Step st;
        st.year = year;
        st.month = month;
        st.row = Row("sl", year, month, proceeds, true, s.no, s.name, day);
        Closed(st);
        // A change of the month after the sale's day: not what the day held; a return of capital
        // after the day would stand on nothing.
        if (!HoldingOfDay(s, year, month, QDate::fromString(st.row.date, "MM/dd/yyyy")).sameAsMonth ||
            ReturnLeftWithout(s, QDate::fromString(st.row.date, "MM/dd/yyyy"), -qty).isValid())
            return std::nullopt;
        st.row.qty = QString::number(qty);
        st.row.symbol = s.symbol;
        st.sale = true;
        st.lines = {{s.journal, proceeds}, {s.no, -cost}, {ClosingAccount(), -(proceeds - tax)}};
        st.unrealized = true;
        if (cost != tax) st.lines.push_back({kUnrealized, cost - tax});
        st.what =
            QString("sl all %1 %2 for %3 in month %4").arg(qty).arg(s.symbol, Dollars(proceeds)).arg(month);
        Security* p = &s;
        // The sold record keeps the cost held (the basis where no cost was held); the months from
        // the sale's on hold what the record holds.
        const int y = year;
        const QDate soldOn = QDate::fromString(st.row.date, "MM/dd/yyyy");
        st.position = [p, qty, cost, tax, proceeds, y, month, soldOn] {
            if (cost == 0 && tax != 0) Move(*p, y, month, 0, double(tax), 0, QDate());
            p->live = false;
            p->soldOn = soldOn;
            p->fixed = AccountRow{qty, cost == 0 ? tax : cost, tax, proceeds, 48};
        };
        return st;
    }

    // A return of capital booked in the month (dated its `day` when above 0).
    std::optional<Step> ReturnOfCapital(Security& s, int y, int month, int day = 0) {
        const Holding& h = s.years[y];
        if (h.qty[month] < 1) return std::nullopt;
        const Cents least = std::min(Bound(s, y, month, &Holding::tax, false),
                                     Cents(Bound(s, y, month, &Holding::cost, false)));
        if (least < 200) return std::nullopt;
        const Cents amount = Rand(1, int(std::min<Cents>(least / 2, 50000)));
        Step st;
        st.year = y;
        st.month = month;
        st.row = Row("rc", y, month, amount, true, s.no, s.name, day);
        st.row.symbol = s.symbol;
        st.lines = {{s.journal, amount}, {s.no, -amount}};
        st.what = QString("rc %1 %2 in month %3").arg(s.symbol, Dollars(amount)).arg(month);
        Security* p = &s;
        const QDate date = QDate::fromString(st.row.date, "MM/dd/yyyy");
        st.position = [p, y, month, amount, date] {
            Move(*p, y, month, 0, -amount, -amount, date);
            p->returns.push_back(date);
            p->changes.back().returned = amount;
        };
        return st;
    }

    // A return of capital: booked where its day holds shares; dated before the holding's first
    // share of that day (a buy later in its month), refused naming what it lacks.
    void PostReturnOfCapital(Security& s, int y, int month, int day = 0) {
        std::optional<Step> st = ReturnOfCapital(s, y, month, day);
        if (!st) return;
        const QDate date = QDate::fromString(st->row.date, "MM/dd/yyyy");
        if (HeldOn(s, date) != 0) {
            PostStep(*st);
            return;
        }
        log << QString("%1: %2, dated on %3 when nothing is held: refused [account %4]")
                   .arg(y)
                   .arg(st->what, st->row.date)
                   .arg(s.no);
        PostRefused(st->row, y, month, "nothing held on " + st->row.date);
    }

    // Money in or out of the cash account against another account (income, fee, transfer).
    Step Cash(const QString& code, int y, int month, int account, const QString& name, Cents amount,
              bool deposit) {
        Step st;
        st.year = y;
        st.month = month;
        st.row = Row(code, y, month, amount, deposit, account, name);
        const Cents c = deposit ? -amount : amount;
        st.lines = {{cashJournal, -c}, {account, c}};
        st.what = QString("%1 %2 %3 in month %4").arg(code, name, Dollars(amount)).arg(month);
        return st;
    }

    // A Qty (column 22), Cost (20) or Tax basis (21) typed in the chart, the program running on
    // year y and month m: the chart shows the holding of that month, and what is typed moves it
    // from there on as a trade would.
    struct ChartTyping {
        Security* s = nullptr;
        int year = 2004, month = 0, col = 22;
        Cents change = 0; // units for Qty, cents for the money
    };
    std::optional<ChartTyping> TypeInChart(Security& s, int y, int month, int col) {
        ChartTyping t{&s, y, month, col, 0};
        if (col == 22) {
            // Shares typed for a month before a booked split would miss it.
            if (BeforeABookedSplit(s.symbol, FirstDay(y, month), s.journal)) return std::nullopt;
            Cents least = Bound(s, y, month, &Holding::qty, false);
            // By day: a Qty typed counts from the month's first day, before a buy later in it;
            // one typed for the opening counts from before the year's first day (its trades too).
            least = std::min(least, GivesOn(s, month == 0 ? QDate(y, 1, 1).addDays(-1) : FirstDay(y, month)));
            t.change = Rand(-int(std::min<Cents>(least, 50)), 60);
            // A return of capital from the month on would stand on nothing: refused (see the
            // walk of days).
            if (ReturnLeftWithout(s, FirstDay(y, month), t.change, true).isValid()) return std::nullopt;
        } else {
            const Cents least = col == 20 ? Cents(Bound(s, y, month, &Holding::cost, false))
                                          : Bound(s, y, month, &Holding::tax, false);
            t.change = Rand(-int(std::min<Cents>(least, 200000)), 300000);
        }
        if (t.change == 0) return std::nullopt;
        return t;
    }

    using Action = std::function<void()>;

    // The steps of kind `kind` of a walk that draws more kinds than this one knows (none here).
    virtual std::vector<Action> DrawMore(int kind, int y, int month, Security& s) {
        (void)kind, (void)y, (void)month, (void)s;
        return {};
    }

    // The next steps: a kind drawn at random, with the holding's limits; a back-dated month as
    // often as a later one, and now and then (once a year has ended) the year before, the
    // program started on it.
    std::vector<Action> Draw() {
        const int y = year > 2004 && Rand(0, 3) == 0 ? year - 1 : year;
        const int month = Rand(0, 12);
        const auto live = Live();
        if (live.empty()) return {}; // every holding sold for good: nothing left to walk
        Security* drawn = live[Rand(0, int(live.size()) - 1)];
        // Walking two accounts, the second's lot as often as all the first's.
        if (twoAccounts && securities.at(kIraLot).live && Rand(0, 1) == 0) drawn = &securities.at(kIraLot);
        Security& s = *drawn;
        cashJournal = s.journal;
        const Cents amount = Rand(100, 500000);
        const auto post = [this](std::optional<Step> st) -> Action {
            if (!st) return nullptr;
            return [this, st]() mutable { PostStep(*st); };
        };
        std::vector<Action> steps;
        const int kind = Rand(0, soldPaths || dayPaths || brokerPaths ? 31 : everyPath ? 23 : lots ? 20 : 15);
        switch (kind) {
        case 0:
        case 1:
        {
            // Shares transferred in ("li") book no cash: the walk of the broker's trades takes them.
            const Cents qty = Rand(1, 100);
            if (Rand(0, 3) == 0 && brokerPaths) {
                steps = DrawMore(-1, y, month, s);
                break;
            }
            steps = {post(Buy(s, y, month, qty, amount))};
        }
            break;
        case 2:
        case 3:
            steps = {post(SellPart(s, y, month))};
            break;
        case 4:
            if (y == year) steps = {post(SellAll(s))};
            break;
        case 5: {
            Security* p = &s;
            if (s.years.at(y).qty[month] >= 1) steps = {[this, p, y, month] { PostReturnOfCapital(*p, y, month); }};
            break;
        }
        case 6: {
            // A reinvested dividend: the dividend in cash, then a buy of it.
            const Cents d = Rand(100, 50000);
            steps = {post(Cash("dv", y, month, kDividends, "Dividends", d, true)),
                     post(Buy(s, y, month, Rand(1, 20), d))};
            break;
        }
        case 7:
            steps = {post(Cash("in", y, month, kInterest, "Interest Income", Rand(1, 20000), true))};
            break;
        case 8:
            steps = {post(Cash("wd", y, month, kFees, "Fees", Rand(1, 5000), false))};
            break;
        case 9:
            steps = {post(Cash("dp", y, month, kSavings, "Savings", amount, true))};
            break;
        case 10:
            steps = {post(Cash("wd", y, month, kSavings, "Savings", amount, false))};
            break;
        case 11:
            // A split: more shares, no money.
            if (s.years[y].qty[12] > 0) {
                Step st = Buy(s, y, month, Rand(1, 100), 0);
                st.what = "split: " + st.what;
                steps = {post(st)};
            }
            break;
        case 12: {
            // A buy in a later month, then the month's whole holding sold before it: a part
            // sold, the account still held from the buy on.
            if (month >= 12) break;
            const int sold = Rand(0, month);
            Security* p = &s;
            steps = {post(Buy(s, y, Rand(month + 1, 12), Rand(1, 100), amount)), [this, p, y, sold] {
                         if (auto st = SellPart(*p, y, sold, true)) PostStep(*st);
                     }};
            break;
        }
        case 16:
        case 17: {
            // A sale split over the symbol's lots, by FIFO, LIFO or typed by lot.
            const int sold = std::max(month, 1), day = Rand(1, 28), method = Rand(0, 2);
            const QString symbol = s.symbol;
            steps = {[this, symbol, y, sold, day, method] { PostSplitSale(symbol, y, sold, day, method); }};
            break;
        }
        case 18: {
            // A buy into a lot later in the same month, then a sale split over the lots dated
            // before it: the lot gives nothing of what it holds only from the buy on.
            const int sold = std::max(month, 1), day = Rand(1, 27), method = Rand(0, 2);
            const QString symbol = s.symbol;
            steps = {post(Buy(s, y, sold, Rand(1, 100), amount, "by", Rand(day + 1, 28))),
                     [this, symbol, y, sold, day, method] { PostSplitSale(symbol, y, sold, day, method); }};
            break;
        }
        case 19: {
            // A sale in a later month posted first, then the earlier month's split sale.
            if (month >= 12) break;
            const int sold = std::max(month, 1), day = Rand(1, 28), method = Rand(0, 2);
            const QString symbol = s.symbol;
            Security* p = &s;
            const int later = Rand(sold + 1, 12);
            steps = {[this, p, y, later] {
                         if (auto st = SellPart(*p, y, later)) PostStep(*st);
                     },
                     [this, symbol, y, sold, day, method] { PostSplitSale(symbol, y, sold, day, method); }};
            break;
        }
        case 20: {
            Security* p = &s;
            steps = {[this, p, y, month] { PostOversale(*p, y, month); }};
            break;
        }
        case 21: {
            // An unsplit sale, its account given, of more than the holding keeps from its day on.
            Security* p = &s;
            const int day = Rand(1, 28);
            steps = {[this, p, y, month, day] { PostDayOversale(*p, y, month, day); }};
            break;
        }
        case 22: {
            // A buy in a later month, the whole holding sold before it, then a sale from a day
            // between them, which holds nothing.
            if (month >= 12) break;
            const int sold = std::max(month, 1), bought = Rand(sold + 1, 12);
            Security* p = &s;
            steps = {post(Buy(s, y, bought, Rand(1, 100), amount)),
                     [this, p, y, sold] {
                         if (auto st = SellPart(*p, y, sold, true)) PostStep(*st);
                     },
                     [this, p, y, sold, bought] { PostFromNothing(*p, y, Rand(sold, bought), Rand(1, 28)); }};
            break;
        }
        case 23:
            steps = {[this, y, month] { PostShortAndCover(y, std::max(month, 1)); }};
            break;
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
            steps = DrawMore(kind - 24, y, month, s);
            break;
        default:
            if (auto t = TypeInChart(s, y, month, 20 + Rand(0, 2))) {
                steps = {[this, t = *t] { ChartStep(t); }};
            }
            break;
        }
        if (steps.empty() || !steps[0]) steps = {post(Buy(s, y, month, Rand(1, 100), amount))};
        return steps;
    }


    // Opens Split Sell for the review row and reads the lots it lists (account, Qty Available);
    // `act` works the window, which is else left with Cancel.
    using LotRows = std::map<int, int>; // account -> row of the lot grid
    std::map<int, Cents> SplitSellLots(
        int row, const RowSpec& spec,
        const std::function<void(frmMVSplitSecActList&, const std::map<int, Cents>&, const LotRows&)>& act = {}) {
        SetSpreadActiveCell(ReviewGrid(), ColDate, row);
        CurAct.Account_No = spec.actNo;
        std::map<int, Cents> shown;
        bool opened = false;
        hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
            opened = true;
            auto* lots = static_cast<frmMVSplitSecActList*>(window);
            const vb::FlexGrid& g = *lots->flexActList;
            LotRows rows;
            for (int r = g.FixedRows(); r < g.Rows(); ++r)
                if (!g.RowHidden(r)) {
                    const int no = g.TextMatrix(r, LotNo).trimmed().toInt();
                    shown[no] = std::llround(vb::Val(QString(g.TextMatrix(r, LotQtyAvailable)).remove(',')));
                    rows[no] = r;
                }
            if (act)
                act(*lots, shown, rows);
            else
                EXPECT_TRUE(hands::ClickButton(lots, "Cancel"));
        });
        qint32 position = 0;
        short method = 1;
        SplitSellSecurity(position, spec.account, spec.symbol, method);
        EXPECT_TRUE(opened) << "Split Sell showed its lots";
        return shown;
    }

    // Split Sell lists the lots of the row's symbol as held on the sale's date: each lot shown
    // holds what the model held in the sale's month, and every lot bought on or before that date
    // and holding shares then is shown. Walking lots by day, each lot shown offers what it gives
    // from the sale's day on (shares that came in after that day, when its stored date of
    // acquisition may be the later one, give nothing), and every lot that gives shares is shown.
    void ExpectListed(const std::map<int, Cents>& shown, int y, int month, const RowSpec& spec) {
        const QDate date = QDate::fromString(spec.date, "MM/dd/yyyy");
        QStringList listed;
        for (const auto& [no, qty] : shown)
            listed << QString("%1: %2").arg(no).arg(qty);
        const std::string list = listed.join(", ").toStdString();
        for (const auto& [no, qty] : shown) {
            const auto s = securities.find(no);
            ASSERT_TRUE(s != securities.end() && s->second.symbol == spec.symbol)
                << "account " << no << " is no lot of " << spec.symbol.toStdString() << ": " << list;
            // Another brokerage account's lot is shown, and gives this sale nothing (see the sale).
            if (s->second.journal != GetJournalNo()) continue;
            if (!lots) {
                // A lot sold whole, and the record of a part sold, hold nothing to sell; a lot gives
                // the least it holds from the sale's month on (later sales posted already keep theirs),
                // and no more than it keeps from the sale's day on.
                const Cents held =
                    s->second.live ? std::max<Cents>(0, std::min(Bound(s->second, y, month, &Holding::qty, false),
                                                                 GivesOn(s->second, date)))
                                   : 0;
                EXPECT_EQ(qty, held) << "lot " << no << " held on " << spec.date.toStdString() << ": " << list;
            } else if (BoughtAfter(s->second, date) && HeldOn(s->second, date) <= 0) {
                EXPECT_EQ(qty, 0) << "lot " << no << ", bought after " << spec.date.toStdString()
                                  << ", offers nothing on it: " << list;
            } else {
                EXPECT_EQ(qty, LotGives(s->second, y, month, date))
                    << "lot " << no << " offers what it keeps from " << spec.date.toStdString() << " on: " << list;
            }
        }
        for (const auto& [no, s] : securities) {
            if (!s.live || s.symbol != spec.symbol || s.journal != GetJournalNo()) continue;
            const bool offered = lots ? LotGives(s, y, month, date) > 0 && !BoughtAfter(s, date)
                                      : s.years.at(y).qty[month] > 0 && s.acquired.isValid() && s.acquired <= date;
            if (offered)
                EXPECT_TRUE(shown.count(no))
                    << "lot " << no << " held on " << spec.date.toStdString() << " is listed: " << list;
        }
    }

    // Runs a step with the program started on year y (the suite's fourth command-line word).
    void OnYear(int y) {
        CurYear = y;
        if (y != year) log.back() += QString(" (the program started on %1)").arg(y);
    }

    // The month as the user picks it from the Month menu (month 0 only from the command line),
    // or now and then each row into the month of its own date, whatever the month picked.
    void PickMonth(int month) {
        if (month >= 1 && Rand(0, 2) == 0) {
            PostingHooks().postMonth = [] { return 2; };
            log.back() += QString(" (by its date, month %1 picked)").arg(CurMonthNo);
        } else {
            PostingHooks().postMonth = [] { return 1; };
            if (month == 0) {
                CurMonthNo = 0;
                SetPostMonthNo(0);
            } else {
                SelectMonth(month);
            }
        }
    }

    // The booked sales dated after the step whose share of the basis it would change (each as the
    // refusal names it: "the sale of <day> (<shares> sold)"): the Post refuses it, naming one
    // (its share stays as booked). The step's change is tried on the model and taken back.
    QStringList ChangedBookedSales(const Step& st) {
        // A sale takes in its day's proportion, yet with a buy between it a later sale's share of what
        // is left is another.
        // A sale's day order is the books' own (the one posted here comes last).
        if (!st.position) return {};
        return SalesMovedBy(st.position, st.row.code == "sl" || st.row.code == "lo" || st.row.code == "cs");
    }
    // The booked sales whose share of the cost or the tax basis `change` (tried on the model and
    // taken back) would move, each as the refusal names it; `booked`: each day in the order booked.
    QStringList SalesMovedBy(const std::function<void()>& change, bool booked = false) {
        const auto before = BookedSaleShares(securities, booked);
        const auto returnsBefore = BookedReturnBases(securities);
        if (before.empty() && returnsBefore.empty()) return {};
        const std::map<int, Security> kept = securities;
        const auto keptSplits = splits;
        const auto keptSplitOfDay = splitOfDay;
        change();
        const auto after = BookedSaleShares(securities, booked);
        const auto returnsAfter = BookedReturnBases(securities);
        for (const auto& [no, s] : kept)
            securities.at(no) = s;
        splits = keptSplits;
        splitOfDay = keptSplitOfDay;
        QStringList changed;
        for (const auto& [key, share] : before)
            if (const auto it = after.find(key); it != after.end() && SaleShareMoved(share, it->second)) {
                const Security::Change& c = securities.at(key.first).changes[key.second];
                changed << QString("the sale of %1 (%2 sold)").arg(c.day.toString("MM/dd/yyyy")).arg(-c.qty);
            }
        return changed + MovedReturns(securities, returnsBefore, returnsAfter);
    }

    // The step refused as dated before a booked sale whose share of the basis it would change: it
    // books nothing, and the model keeps its holdings.
    void PostRefusedBeforeASale(const Step& st, const QStringList& sales) {
        log << "  (refused: a booked sale after it took its share of the basis without it)";
        OnYear(st.year);
        UseJournal(JournalOfRow(st.row));
        const auto before = ReadAll();
        PickMonth(st.month);
        const int row = AddRow(st.row);
        if (st.unrealized) SetTrnCell(ColUnrealActNo, row, QString::number(kUnrealized));
        if (IsSplitSpec(st.row)) ShowSplitRowPlans();
        if (st.beforePost) {
            st.beforePost(row);
            if (HasFailure()) return;
        }
        // After the answers the step's own questions take (a trade into another security's lot).
        prompter->Answer(vb::vbOK);
        PostTransactions(row, row);
        CurYear = year;
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted") << "the row is refused";
        // One box names a sale whose share the step would change, and says why.
        bool told = false;
        QStringList boxes;
        for (const auto& b : prompter->Boxes()) {
            boxes << b.prompt;
            if (!b.prompt.contains("took its share of the basis without it")) continue;
            for (const QString& sale : sales)
                told = told || b.prompt.contains(sale + ", transaction ");
        }
        EXPECT_TRUE(told) << "a box names one of " << sales.join("; ").toStdString() << ": "
                          << boxes.join(" | ").toStdString();
        const auto after = ReadAll();
        for (const auto& [yy, books] : after) {
            EXPECT_EQ(books.trans, before.at(yy).trans) << "nothing of the row is booked in " << yy;
            ExpectBalancesMoved(yy, before.at(yy), books, 13, {});
        }
        ReviewGrid().SetMaxRows(row - 1);
        ExpectPositions();
    }

    // Whether the last PostStep booked its step (not left out, not refused).
    bool stepBooked = false;

    void PostStep(Step& st) {
        stepBooked = false;
        log << QString("%1: %2 [account %3, %4]").arg(st.year).arg(st.what).arg(st.row.actNo).arg(st.row.date);
        if (LeftOutBeforeSplit(st.row, st.countsSplits)) return;
        // A return of capital beyond the basis its day holds: the rest a capital gain where the row
        // names a gain account, else refused naming the part beyond it.
        if (st.row.code == "rc" && securities.count(int(st.row.actNo))) {
            const DayHolding d = HoldingOfDay(securities.at(int(st.row.actNo)), st.year, st.month,
                                              QDate::fromString(st.row.date, "MM/dd/yyyy"));
            Cents amount = 0;
            for (const auto& [a, v] : st.lines)
                if (a == int(st.row.actNo)) amount = -v;
            if (amount > d.tax && st.row.capGainActNo > 0 && d.held > 0 && d.tax >= 0) {
                BookBeyondTheBasis(st, securities.at(int(st.row.actNo)), amount, d.tax);
                log << QString("  (its basis of %1 to 0.00, %2 a capital gain)").arg(Dollars(d.tax), Dollars(amount - d.tax));
            } else if (amount > d.tax) {
                log << "  (refused: beyond the basis of its day)";
                PostRefused(st.row, st.year, st.month,
                            QRegularExpression::escape(QString("the return of capital of %1 is more than the basis of %2 "
                                                               "held on %3: the %4 beyond it is a capital gain")
                                                           .arg(Amount(amount, false), Amount(std::max<Cents>(d.tax, 0), false),
                                                                st.row.date, Amount(amount - d.tax, false))));
                return;
            }
        }
        if (const QStringList sales = ChangedBookedSales(st); !sales.isEmpty()) {
            PostRefusedBeforeASale(st, sales);
            return;
        }
        OnYear(st.year);
        UseJournal(JournalOfRow(st.row));
        const auto before = ReadAll();
        PickMonth(st.month);
        const int row = AddRow(st.row);
        if (st.unrealized) SetTrnCell(ColUnrealActNo, row, QString::number(kUnrealized));
        if (IsSplitSpec(st.row)) {
            // The row says what the split will do, and comes up ticked.
            ShowSplitRowPlans();
            EXPECT_EQ(GetTrnCell(ColMemo, row).toStdString(), st.says.toStdString()) << "the split row's memo";
            EXPECT_TRUE(IsRowToPost(row)) << "the split row is ticked: " << PostRefusalReason(row, true).toStdString();
            if (HasFailure()) return;
        }
        if (st.beforePost) {
            st.beforePost(row);
            if (HasFailure()) return;
        }
        if (st.sale && st.month >= 1) {
            ExpectListed(SplitSellLots(row, st.row), st.year, st.month, st.row);
            if (HasFailure()) return;
        }
        PostTransactions(row, row);
        CurYear = year;
        ASSERT_EQ(GetTrnCell(ColPost, row), "Posted") << "the row is posted";
        const auto after = ReadAll();
        ExpectBooked(st, before, after);
        std::vector<int> made;
        for (int a : after.at(year).accounts)
            if (!before.at(year).accounts.count(a)) made.push_back(a);
        ASSERT_EQ(made.size(), st.makesLot ? 1u : 0u) << "accounts made";
        std::set<int> traded = st.moved;
        traded.insert(int(st.row.actNo));
        ExpectAccountRowsKept(traded, before.at(year), after.at(year));
        if (st.position) st.position();
        if (st.makesLot) {
            st.lot.no = made[0];
            codes[made[0]] = 2701;
            securities[made[0]] = st.lot;
        }
        stepBooked = true;
        ExpectPositions();
    }

    // A Qty, Cost or Tax typed in the chart's Account Properties grid (the chart's own edit, as
    // the window makes it): the chart first shows the model's holding of that month.
    void ChartStep(const ChartTyping& t) {
        Security& s = *t.s;
        static const char* names[] = {"Cost", "Tax", "Qty"};
        log << QString("%1: chart %2 of %3 %4 by %5 in month %6")
                   .arg(t.year)
                   .arg(names[t.col - 20], s.symbol)
                   .arg(s.no)
                   .arg(t.col == 22 ? QString::number(t.change) : Dollars(t.change))
                   .arg(t.month);
        OnYear(t.year);
        CurMonthNo = t.month;
        const auto before = ReadAll();
        ChartData data;
        LoadAccountInfo(data);
        LoadAccountBalances(data);
        const AccountInfo shown = data.Account(s.no);
        const Holding& h = s.years.at(t.year);
        EXPECT_EQ(std::llround(shown.qty), h.qty[t.month]) << "the chart's Qty";
        // The grid holds money in cents.
        EXPECT_EQ(std::llround(shown.costBasis), std::llround(h.cost[t.month])) << "the chart's Cost";
        EXPECT_EQ(std::llround(shown.taxBasis), h.tax[t.month]) << "the chart's Tax";
        if (HasFailure()) return;
        AccountInfo typed = shown;
        if (t.col == 22) typed.qty = double(h.qty[t.month] + t.change);
        if (t.col == 20) typed.costBasis = std::llround(h.cost[t.month]) + t.change;
        if (t.col == 21) typed.taxBasis = double(h.tax[t.month] + t.change);
        COAIdxArrays chart;
        GRPIDXSQLReadAll(chart);
        qint32 p = 0;
        for (qint32 i = 1; i < qint32(chart.Group_No.size()) && i <= ChartCount(chart); ++i)
            if (chart.Group_Type[size_t(i)] >= 4 && chart.Group_No[size_t(i)] == s.no) p = i;
        ASSERT_GT(p, 0) << "the account's chart row";
        AccountInfo stored;
        // A value typed for a month before a booked sale whose share of the basis it would move is
        // refused naming one, and nothing is written.
        const QStringList moved = SalesMovedBy([&] {
            Move(s, t.year, t.month, t.col == 22 ? t.change : 0, t.col == 20 ? t.change : 0,
                 t.col == 21 ? t.change : 0, FirstDay(t.year, t.month), false, true);
        });
        if (!moved.isEmpty()) {
            log << "  (refused: a booked sale after it took its share of the basis without it)";
            prompter->Answer(vb::vbOK);
            const size_t shown0 = prompter->Boxes().size();
            EXPECT_EQ(int(ChartWriteAccountValue(chart, p, t.col, shown, typed, stored)),
                      int(ChartEditResult::Refused))
                << "the typed value is refused";
            CurYear = year;
            EXPECT_TRUE(BoxNamesAMovedSale(prompter->Boxes(), shown0, moved))
                << "a box names one of " << moved.join("; ").toStdString();
            const auto after = ReadAll();
            for (const auto& [y, books] : after) {
                EXPECT_EQ(books.trans, before.at(y).trans) << "no transaction";
                ExpectBalancesMoved(y, before.at(y), books, 13, {});
            }
            ExpectPositions();
            return;
        }
        const ChartEditResult result = ChartWriteAccountValue(chart, p, t.col, shown, typed, stored);
        ASSERT_EQ(int(result), int(ChartEditResult::Done)) << "the typed value is written";
        CurYear = year;
        const auto after = ReadAll();
        for (const auto& [y, books] : after) {
            EXPECT_EQ(books.trans, before.at(y).trans) << "no transaction";
            ExpectBalancesMoved(y, before.at(y), books, 13, {});
        }
        ExpectAccountRowsKept(s.no, before.at(year), after.at(year));
        Move(s, t.year, t.month, t.col == 22 ? t.change : 0, t.col == 20 ? t.change : 0,
             t.col == 21 ? t.change : 0, FirstDay(t.year, t.month), false, true);
        ExpectPositions();
    }

    // One lot's row of a split sale as the model books it: the lot's holding of the sale's month
    // gives the ratio, the cost and the basis, as for a sale of part of it; its whole holding,
    // with no later month holding more, is sold for good (the lot becomes its sold record).
    struct LotSale {
        std::vector<std::pair<int, Cents>> lines;
        std::function<void()> position;
        std::optional<Security> record; // the sold part's own lot, made by the posting
        Cents qty = 0, proceeds = 0;
    };
    std::optional<LotSale> SaleOfLot(Security& s, int y, int month, QDate day, Cents qty, Cents proceeds) {
        // What the lot held on the sale's day (a change of the month dated after it is not sold).
        const DayHolding d = HoldingOfDay(s, y, month, day);
        const Cents held = d.held, tax = d.tax;
        const double cost = d.cost;
        if (qty < 1 || qty > held || std::llround(cost) != tax) return std::nullopt;
        // A later return of capital of the lot would stand on nothing: the Post refuses the sale.
        if (ReturnLeftWithout(s, day, -qty).isValid()) return std::nullopt;
        LotSale sale;
        sale.qty = qty;
        sale.proceeds = proceeds;
        Security* p = &s;
        if (qty == held && d.sameAsMonth && Bound(s, y, month, &Holding::qty, true) == held) {
            // Sold for good: which money a later month's Cost or Tax typed after the sale leaves
            // to the sold record is not the walk's to say.
            if (Bound(s, y, month, &Holding::tax, false) != Bound(s, y, month, &Holding::tax, true) ||
                std::llround(Bound(s, y, month, &Holding::cost, false)) !=
                    std::llround(Bound(s, y, month, &Holding::cost, true)))
                return std::nullopt;
            const Cents c = std::llround(cost);
            sale.lines = {{s.journal, proceeds}, {s.no, -c}, {kGains, -(proceeds - tax)}};
            if (c != tax) sale.lines.push_back({kUnrealized, c - tax});
            sale.position = [p, qty, c, tax, proceeds, y, month, day] {
                if (c == 0 && tax != 0) Move(*p, y, month, 0, double(tax), 0, QDate());
                p->live = false;
                p->soldOn = day;
                p->fixed = AccountRow{qty, c == 0 ? tax : c, tax, proceeds, 48};
            };
            return sale;
        }
        if (2 * std::llabs((qty * tax) % held) == held || Halfway(qty * cost / held)) return std::nullopt;
        const PartShares part = SharesOf(held, tax, cost, qty);
        if (Halfway(part.costSold) || Halfway(part.lotCost)) return std::nullopt;
        sale.lines = {{s.journal, proceeds}, {s.no, -part.costPart}, {kGains, -(proceeds - part.basis)}};
        if (part.costPart != part.basis) sale.lines.push_back({kUnrealized, part.costPart - part.basis});
        Security lot;
        lot.name = s.name;
        lot.symbol = s.symbol;
        lot.live = false;
        Holding months;
        for (int m = month; m <= 12; ++m) {
            months.qty[m] = qty;
            months.cost[m] = std::llround(part.lotCost);
            months.tax[m] = part.basis;
        }
        lot.years[y] = months;
        lot.fixed = AccountRow{qty, std::llround(part.lotCost), part.basis, proceeds, 48};
        lot.soldOn = day;
        sale.record = lot;
        sale.position = [p, y, month, qty, part, day] {
            Move(*p, y, month, -qty, -part.costSold, -part.basis, day, true);
        };
        return sale;
    }

    // A sale of a symbol split over its lots in Split Sell, by FIFO, LIFO or typed by lot, its
    // rows posted together: the window offers each lot what it keeps from the sale's day on, the
    // allocation takes no lot past that, and each lot is booked as the model books its part.
    void PostSplitSale(const QString& symbol, int y, int month, int day, int method) {
        const QDate date(y, month, day);
        if (BeforeABookedSplit(symbol, date, cashJournal)) return;
        std::map<int, Cents> gives;
        Cents total = 0;
        int account = 0;
        for (auto& [no, s] : securities) {
            // The sale is its own brokerage account's: the other's lots give nothing.
            if (!s.live || s.symbol != symbol || s.journal != cashJournal) continue;
            // A month whose cost and basis differ sells shares of shares (see SellPart).
            const Holding& h = s.years.at(y);
            if (std::llround(h.cost[month]) != h.tax[month]) return;
            gives[no] = LotGives(s, y, month, date);
            total += gives[no];
            if (account == 0 || gives[no] > gives[account]) account = no;
        }
        if (total < 1) return;
        const Cents qty = Rand(1, int(std::min<Cents>(total, 100000)));
        const Cents proceeds = Rand(int(qty * 100), int(std::min<Cents>(qty * 4000, 2000000000)));
        static const char* const methods[] = {"FIFO", "LIFO", "by lot"};
        QStringList offers;
        for (const auto& [no, g] : gives)
            offers << QString("%1: %2").arg(no).arg(g);
        log << QString("%1: sl %2 %3 for %4 on %5 split by %6 (the lots keep %7)")
                   .arg(y)
                   .arg(qty)
                   .arg(symbol, Dollars(proceeds), date.toString("MM/dd/yyyy"), methods[method], offers.join(", "));
        OnYear(y);
        UseJournal(cashJournal);
        PickMonth(month);
        const auto before = ReadAll();
        RowSpec spec = Row("sl", y, month, proceeds, true, account, securities.at(account).name, day);
        spec.qty = QString::number(qty);
        spec.symbol = symbol;
        const int row = AddRow(spec);
        int written = 0;
        SplitSellLots(row, spec, [&](frmMVSplitSecActList& w, const std::map<int, Cents>& shown, const LotRows& rows) {
            ExpectListed(shown, y, month, spec);
            if (HasFailure()) {
                EXPECT_TRUE(hands::ClickButton(&w, "Cancel"));
                return;
            }
            if (method < 2) {
                EXPECT_TRUE(hands::ClickButton(&w, methods[method]));
            } else {
                // Typed lot by lot, in random order, each no more than it gives.
                EXPECT_TRUE(hands::ClickButton(&w, "Reset"));
                std::vector<int> order;
                for (const auto& [no, r] : rows)
                    if (gives.count(no) && gives.at(no) > 0) order.push_back(no);
                for (size_t i = order.size(); i > 1; --i)
                    std::swap(order[i - 1], order[size_t(Rand(0, int(i) - 1))]);
                Cents left = qty, room = 0;
                for (int no : order)
                    room += gives.at(no);
                for (int no : order) {
                    room -= gives.at(no);
                    const Cents take = Rand(int(std::max<Cents>(0, left - room)), int(std::min(left, gives.at(no))));
                    if (take > 0) hands::TypeIntoCell(w.flexActListView, rows.at(no) - 1, LotQtyToSell, QString::number(take));
                    left -= take;
                }
            }
            // A method's button sorts the lots: each is found again by its number.
            const vb::FlexGrid& g = *w.flexActList;
            for (int r = g.FixedRows(); r < g.Rows(); ++r) {
                if (g.RowHidden(r)) continue;
                const int no = g.TextMatrix(r, LotNo).trimmed().toInt();
                const Cents taken = std::llround(vb::Val(QString(g.TextMatrix(r, LotQtyToSell)).remove(',')));
                if (taken == 0) continue;
                ++written;
                EXPECT_LE(taken, gives.count(no) ? gives.at(no) : 0)
                    << "lot " << no << " is taken for no more than it keeps from " << spec.date.toStdString();
            }
            EXPECT_EQ(w.flexTotal->TextMatrix(1, LotQtyToSell), "0") << "the whole sale is taken from the lots";
            if (HasFailure())
                EXPECT_TRUE(hands::ClickButton(&w, "Cancel"));
            else
                w.cmdListBox[1]->click();
        });
        if (HasFailure()) return;
        ASSERT_EQ(ReviewGrid().MaxRows(), row + written - 1) << "one review row per lot sold from";
        // Each lot's row, as the model books it.
        std::vector<std::pair<int, LotSale>> sales;
        Step st;
        st.year = y;
        st.month = month;
        std::set<int> traded;
        for (int r = row; r < row + written; ++r) {
            SetTrnCell(ColCapGainActNo, r, QString::number(kGains));
            SetTrnCell(ColUnrealActNo, r, QString::number(kUnrealized));
            const int no = int(vb::Val(GetTrnCell(ColActNo, r)));
            ASSERT_TRUE(securities.count(no)) << "the row's lot " << no;
            const Cents q = std::llround(vb::Val(GetTrnCell(ColQty, r).remove(',')));
            const Cents amount = ToCents(vb::Val(GetTrnCell(ColDeposit, r).remove(',')));
            auto sale = SaleOfLot(securities.at(no), y, month, date, q, amount);
            if (!sale) {
                // A basis half a cent from two rounded values (see SellPart), or a lot sold for
                // good whose later months hold other money: left unposted.
                log.back() += " (not posted: the model leaves this lot's money open)";
                ReviewGrid().SetMaxRows(row - 1);
                return;
            }
            log << QString("  lot %1 sells %2 for %3").arg(no).arg(q).arg(Dollars(amount));
            st.lines.insert(st.lines.end(), sale->lines.begin(), sale->lines.end());
            traded.insert(no);
            sales.push_back({no, *sale});
        }
        // A lot's sale that moves a booked later sale's share (a buy between) is refused: left unposted.
        for (const auto& [no, sale] : sales)
            if (const QStringList moved = SalesMovedBy(sale.position, true); !moved.isEmpty()) {
                log.back() += " (not posted: a lot's sale moves " + moved.join("; ") + ")";
                ReviewGrid().SetMaxRows(row - 1);
                return;
            }
        PostTransactions(row, row + written - 1);
        CurYear = year;
        for (int r = row; r < row + written; ++r)
            ASSERT_EQ(GetTrnCell(ColPost, r), "Posted") << "the lot's row " << r << " is posted";
        const auto after = ReadAll();
        ExpectBooked(st, before, after, size_t(written));
        // The sold parts' lots, each found by what it holds and what it was sold for.
        std::set<int> made;
        for (int a : after.at(year).accounts)
            if (!before.at(year).accounts.count(a)) made.insert(a);
        size_t records = 0;
        for (auto& [no, sale] : sales)
            if (sale.record) {
                ++records;
                for (int a : made) {
                    const AccountRow r = StoredAccountRow(a);
                    if (securities.count(a) || r.qty != sale.qty || r.proceeds != sale.proceeds) continue;
                    sale.record->no = a;
                    codes[a] = 2701;
                    securities[a] = *sale.record;
                    break;
                }
                EXPECT_NE(sale.record->no, 0) << "the part sold of lot " << no << " is a lot of its own";
            }
        ASSERT_EQ(made.size(), records) << "accounts made";
        ExpectAccountRowsKept(traded, before.at(year), after.at(year));
        for (auto& [no, sale] : sales)
            sale.position();
        ExpectPositions();
    }

    // A back-dated sale of more than later months keep of the holding (a later sale already sold
    // those shares): the Post refuses the row whole with a box, and books nothing of it.
    void PostOversale(Security& s, int y, int month) {
        if (month < 1 || !s.live) return;
        const Cents held = s.years.at(y).qty[month], least = Bound(s, y, month, &Holding::qty, false);
        if (held <= std::max<Cents>(least, 0)) return;
        const Cents qty = Rand(int(std::max<Cents>(least, 0) + 1), int(held));
        const Cents proceeds = Rand(int(qty * 100), int(qty * 4000));
        RowSpec spec = Row("sl", y, month, proceeds, true, s.no, s.name);
        spec.qty = QString::number(qty);
        spec.symbol = s.symbol;
        log << QString("%1: sl %2 of %3 %4 on %5, later months keep %6: refused [account %7]")
                   .arg(y)
                   .arg(qty)
                   .arg(held)
                   .arg(s.symbol, spec.date)
                   .arg(least)
                   .arg(s.no);
        PostRefused(spec, y, month, Names(s.name, {QString("Sold: %1").arg(qty), QString("the %1 taken here").arg(qty)}));
    }

    // A back-dated sale, unsplit with its account given, of more than the holding keeps from its
    // day on (a later sale of its month, or a dip inside a later month, though every month's end
    // may allow it): refused whole.
    void PostDayOversale(Security& s, int y, int month, int day) {
        if (month < 1 || !s.live) return;
        const QDate date(y, month, day);
        const Cents held = HeldOn(s, date), gives = std::max<Cents>(GivesOn(s, date), 0);
        if (held <= gives) return;
        const Cents qty = Rand(int(gives + 1), int(held));
        const Cents proceeds = Rand(int(qty * 100), int(qty * 4000));
        RowSpec spec = Row("sl", y, month, proceeds, true, s.no, s.name, day);
        spec.qty = QString::number(qty);
        spec.symbol = s.symbol;
        log << QString("%1: sl %2 of the %3 %4 held on %5, which keeps %6 from then on: refused [account %7]")
                   .arg(y)
                   .arg(qty)
                   .arg(held)
                   .arg(s.symbol, spec.date)
                   .arg(gives)
                   .arg(s.no);
        PostRefused(spec, y, month, Names(s.name, {QString("Sold: %1").arg(qty), QString("the %1 taken here").arg(qty)}));
    }

    // A sale, unsplit, from a day that holds nothing while shares come in after it: no complete
    // sale (it would swallow what later trades hold), refused whole.
    void PostFromNothing(Security& s, int y, int month, int day) {
        if (month < 1 || !s.live) return;
        const QDate date(y, month, day);
        if (HeldOn(s, date) != 0) return;
        bool later = false;
        for (const auto& [d, qty] : s.days)
            later = later || (d > date && qty != 0);
        if (!later) return;
        const Cents qty = Rand(1, 5);
        RowSpec spec = Row("sl", y, month, qty * 1000, true, s.no, s.name, day);
        spec.qty = QString::number(qty);
        spec.symbol = s.symbol;
        log << QString("%1: sl %2 %3 on %4, which holds nothing before a later trade: refused [account %5]")
                   .arg(y)
                   .arg(qty)
                   .arg(s.symbol, spec.date)
                   .arg(s.no);
        PostRefused(spec, y, month, Names(s.name, {QString("Sold: %1").arg(qty), "nothing held on " + spec.date}));
    }

    // Umbrella (an asset-coded account that never held anything) sold short and covered whole
    // later in the month: both booked; the cover's record keeps the shares covered, what they
    // cost and what the short sale brought.
    // An option's (`secType` given) in contracts of 100 shares: a put sold to open and its closure.
    void PostShortAndCover(int y, int month, int no = 42, const QString& secType = QString()) {
        Security& s = securities.at(no);
        if (!s.live || !s.days.empty()) return;
        for (const auto& [yy, h] : s.years)
            for (int m = 0; m <= 12; ++m)
                if (h.qty[m] != 0 || h.tax[m] != 0 || std::llround(h.cost[m]) != 0) return;
        const int d1 = Rand(1, 20), d2 = Rand(d1 + 1, 28);
        const Cents q = secType.isEmpty() ? Rand(1, 50) : 100 * Rand(1, 5), sold = Rand(int(q * 100), int(q * 4000)),
                    cover = Rand(int(q * 100), int(q * 4000));
        Step st;
        st.year = y;
        st.month = month;
        st.row = Row("ss", y, month, sold, true, s.no, s.name, d1);
        st.row.qty = QString::number(q);
        st.row.symbol = s.symbol;
        st.row.secType = secType;
        if (!secType.isEmpty()) st.row.rawQty = QString::number(-q / 100);
        st.lines = {{s.journal, sold}, {s.no, -sold}};
        st.what = QString("ss %1 %2 for %3 in month %4").arg(q).arg(s.symbol, Dollars(sold)).arg(month);
        Security* p = &s;
        const QDate shortDay(y, month, d1), coverDay(y, month, d2);
        st.position = [p, y, month, q, sold, shortDay] {
            p->shorted = true;
            Move(*p, y, month, -q, -double(sold), -sold, shortDay);
        };
        PostStep(st);
        if (HasFailure()) return;
        Step cs;
        cs.year = y;
        cs.month = month;
        cs.row = Row("cs", y, month, cover, false, s.no, s.name, d2);
        cs.row.qty = QString::number(q);
        cs.row.symbol = s.symbol;
        cs.row.secType = secType;
        if (!secType.isEmpty()) cs.row.rawQty = QString::number(q / 100);
        cs.lines = {{s.journal, -cover}, {s.no, sold}, {kGains, cover - sold}};
        cs.what = QString("cs %1 %2 for %3 in month %4").arg(q).arg(s.symbol, Dollars(cover)).arg(month);
        cs.position = [p, y, month, q, sold, cover, coverDay] {
            Move(*p, y, month, 2 * q, double(cover + sold), cover + sold, coverDay);
            p->live = false;
            p->soldOn = coverDay;
            p->fixed = AccountRow{q, cover, cover, sold, 48};
        };
        PostStep(cs);
    }

    // The row is refused with a box whose text matches `says` (a pattern; the box answered
    // `answer`), and nothing of it is booked.
    void PostRefused(const RowSpec& spec, int y, int month, const QString& says, int answer = vb::vbOK) {
        if (LeftOutBeforeSplit(spec)) return;
        OnYear(y);
        UseJournal(JournalOfRow(spec));
        PickMonth(month);
        const auto before = ReadAll();
        const int row = AddRow(spec);
        if (IsSplitSpec(spec)) ShowSplitRowPlans();
        SetTrnCell(ColUnrealActNo, row, QString::number(kUnrealized));
        prompter->Clear();
        prompter->Answer(answer);
        PostTransactions(row, row);
        CurYear = year;
        // Not any box: one that says what the walk knows is wrong with the row.
        EXPECT_FALSE(says.isEmpty()) << "the walk says what the refusal names";
        const QRegularExpression pattern(says);
        QStringList boxes;
        bool told = false;
        for (const auto& b : prompter->Boxes()) {
            boxes << b.prompt;
            told = told || pattern.match(b.prompt).hasMatch();
        }
        EXPECT_TRUE(told) << "a box says \"" << says.toStdString() << "\": " << boxes.join(" | ").toStdString();
        prompter->Clear();
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted") << "the row is refused";
        const auto after = ReadAll();
        for (const auto& [yy, books] : after) {
            EXPECT_EQ(books.trans, before.at(yy).trans) << "nothing of the row is booked in " << yy;
            ExpectBalancesMoved(yy, before.at(yy), books, 13, {});
        }
        EXPECT_EQ(after.at(year).accounts, before.at(year).accounts) << "no account made";
        ExpectAccountRowsKept(std::set<int>{}, before.at(year), after.at(year));
        ReviewGrid().SetMaxRows(row - 1);
        ExpectPositions();
    }

    // The year end: the suite closes the year for some accounts (their new row opens with the
    // year's closing balance and holding) and not for others; the holding carries either way.
    void CloseYear() {
        const Stored last = Read(year);
        year += 1;
        log << QString("year end into %1").arg(year);
        for (auto& [no, s] : securities) {
            const Holding end = s.years.rbegin()->second;
            Holding next;
            next.qty.fill(end.qty[12]);
            next.cost.fill(end.cost[12]);
            next.tax.fill(end.tax[12]);
            s.years[year] = next;
        }
        for (int a : last.rows) {
            if (Rand(0, 1) == 0) continue;
            QString cols = "INSERT INTO Balances (Entity_No, Account_No, Yr",
                    vals = QString("VALUES (1, %1, %2").arg(a).arg(year);
            const auto sec = securities.find(a);
            for (int m = 0; m <= 12; ++m) {
                cols += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m);
                const Holding* h = sec == securities.end() ? nullptr : &sec->second.years[year];
                vals += QString(", %1, %2, %3, %4")
                            .arg(Dollars(last.balance.at(a)[12]))
                            .arg(h ? h->cost[m] / 100 : 0.0, 0, 'f', 6)
                            .arg(Dollars(h ? h->tax[m] : 0))
                            .arg(h ? h->qty[m] : 0);
            }
            Exec(cols + ") " + vals + ")");
            log << QString("  %1 has the new year's row").arg(a);
        }
        CurYear = year;
    }

    // Each lot of ACME is its own brokerage account's from the first: one share bought into it on
    // the year's first day through that account's statement (a lot no statement names counts as
    // any statement's).
    void OwnLots() {
        for (const int no : {40, 43, 44, int(kIraLot)}) {
            Security& s = securities.at(no);
            cashJournal = s.journal;
            Step st = Buy(s, year, 0, 1, 1000);
            PostStep(st);
            if (HasFailure()) return;
        }
    }

    // An option step: calls bought to open (contracts of 100 shares each); a closure of calls
    // held long, refused as booking the shares the wrong way round (what closes them is their
    // sale); the put sold to open and closed by its cover.
    void PostOption(int y, int month) {
        Security& call = securities.at(kCall);
        switch (Rand(0, 2)) {
        case 0: {
            const Cents contracts = Rand(1, 5);
            Step st = Buy(call, y, month, 100 * contracts, Rand(int(contracts * 50), int(contracts * 2000)));
            st.row.secType = "cl";
            st.row.rawQty = QString::number(contracts);
            PostStep(st);
            break;
        }
        case 1: {
            // Only in the books' latest year, on a day the calls are held long from on.
            if (y != year) return;
            const int day = Rand(1, 28);
            const QDate date(y, month, day);
            Cents least = HeldOn(call, date);
            for (const auto& [d, qty] : call.days)
                if (d > date) least = std::min(least, HeldOn(call, d));
            if (least < 100) return;
            const Cents contracts = Rand(1, int(least / 100));
            RowSpec spec = Row("cs", y, month, 0, false, call.no, call.name, day);
            spec.qty = QString::number(100 * contracts);
            spec.symbol = call.symbol;
            spec.secType = "cl";
            spec.rawQty = QString::number(contracts);
            log << QString("%1: cs %2 contracts of %3 on %4, held long: refused").arg(y).arg(contracts).arg(call.symbol, spec.date);
            PostRefused(spec, y, month, "a cover closes a short holding");
            break;
        }
        default:
            PostShortAndCover(y, month, kPut, "pt");
        }
    }

    void Walk(quint32 seed, int steps) {
        rng.seed(seed);
        SetUpBooks();
        if (twoAccounts) OwnLots();
        for (int i = 0; i < steps && !HasFailure(); ++i) {
            if (i == steps / 3 || i == 2 * steps / 3) CloseYear();
            for (Action& step : Draw()) {
                step();
                if (HasFailure()) break;
            }
        }
        CurYear = year;
        if (!HasFailure() && qEnvironmentVariableIsSet("MARAVEL_WALK_LOG"))
            std::cout << "seed " << seed << ", steps:\n" << log.join("\n").toStdString() << std::endl;
        if (HasFailure())
            ADD_FAILURE() << "seed " << seed << " (MARAVEL_WALK_SEED=" << seed << "), steps:\n"
                          << log.join("\n").toStdString();
    }
};

} // namespace
} // namespace postingtest
