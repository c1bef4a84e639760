#include "engine/posting/stock_splits.h"

#include "data/accounts/account_list_state.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/format_classes.h"
#include "data/core/sql_connection.h"
#include "data/transactions/distributions_table.h"
#include "data/transactions/memos_table.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/transactions_table.h"
#include "data/accounts/coa_index.h"
#include "engine/core/cap_gain.h"
#include "engine/core/engine_hooks.h"
#include "engine/record/post_tick.h"
#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/holdings/holding_splits.h"
#include "engine/record/row_security.h"
#include "engine/rows/security_positions.h"
#include "engine/rows/split_rows.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "platform/vb/vb_number.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace mv {
namespace {

constexpr double kEps = 1e-9;

double Shares(double q) {
    return std::round(q * 1e9) / 1e9;
}

// The day the books judge a trade by: its transaction's date.
QDate SplitDay(int row) {
    const QDate d = TrnCellDate(ColDate, row);
    return d.isValid() ? d : TrnCellDate(ColBuySoldDate, row);
}

QString DateText(const QDate& d) {
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

bool SameSecurity(const QStringList& names, const QStringList& other) {
    for (const QString& n : other)
        if (names.contains(n, Qt::CaseInsensitive)) return true;
    return false;
}

// A trade dated before a split of another year's books: refused, naming the split.
PositionRefused PostingFailureOfSplit(const BookedSplit& s, const QDate& day) {
    return PositionRefused(
        QStringLiteral("a split of ") + s.symbol + QStringLiteral(" of ") + DateText(s.day) +
        QStringLiteral(" is booked in the books of ") + QString::number(s.year) +
        QStringLiteral(", after this trade's day (") + DateText(day) +
        QStringLiteral("), and its shares would miss it: start Maravel on ") + QString::number(s.year) +
        QStringLiteral(" to post this row in its own year"));
}

// The fiscal month a row is posted into.
int PostingMonthOf(int row) {
    const auto& h = PostingHooks();
    if (!(h.postMonth && h.postMonth() == 2)) return GetPostMonthNo();
    const QDate d = TrnCellDate(ColDate, row);
    for (int m = 1; m <= 12; ++m)
        if (d.isValid() && CalendarMonth(m) == d.month()) return m;
    return GetPostMonthNo();
}

// The live splits of the books, read once in a database transaction (the posting's).
struct KeptSplits {
    quint64 epoch = 0;
    bool valid = false;
    std::vector<BookedSplit> splits;
};
KeptSplits gSplits;

const std::vector<BookedSplit>& LiveSplits() {
    const db::Connection& c = SQLConn();
    if (!(gSplits.valid && c.InTransaction() && gSplits.epoch == c.WorkEpoch())) {
        gSplits.splits = TRNSQLLiveSplits();
        gSplits.valid = c.InTransaction();
        gSplits.epoch = c.WorkEpoch();
    }
    return gSplits.splits;
}

} // namespace

std::vector<qint32> LotsOfJournal(const std::vector<qint32>& lots, qint32 journal) {
    if (lots.empty() || journal <= 0) return lots;
    const std::map<qint32, std::set<qint32>> journals = TRNSQLJournalsOfAccounts(lots);
    std::vector<qint32> own;
    for (const qint32 lot : lots) {
        const auto it = journals.find(lot);
        if (it == journals.end() || it->second.count(journal)) own.push_back(lot);
    }
    return own;
}

bool& SplitEveryAccountsLots() {
    static bool every = false;
    return every;
}

void ForgetLiveSplits() {
    gSplits.valid = false;
    gSplits.splits.clear();
}

std::vector<BookedSplit> SplitsAfterDay(const QStringList& names, const QDate& day, qint32 journal) {
    std::vector<BookedSplit> found;
    if (!day.isValid() || names.isEmpty()) return found;
    for (const BookedSplit& s : LiveSplits())
        if (s.day > day && names.contains(s.symbol, Qt::CaseInsensitive) && (journal <= 0 || s.journal == journal))
            found.push_back(s);
    std::stable_sort(found.begin(), found.end(),
                     [](const BookedSplit& a, const BookedSplit& b) { return a.day < b.day; });
    return found;
}

void PostTradeShareOfSplits(qint32 account, const QStringList& names, const QDate& day, double shares,
                            const RowBooking& booking) {
    if (account <= 0 || std::abs(shares) < kEps) return;
    const std::vector<BookedSplit> splits = SplitsAfterDay(names, day, booking.journal);
    // Each split's share in date order; written those that add first: a later split's shares
    // added are never judged before an earlier one's taken, which they hold up.
    struct Step {
        const BookedSplit* split;
        double held, after;
    };
    std::vector<Step> steps;
    double shareSoFar = Shares(shares);
    for (const BookedSplit& s : splits) {
        // A split of a later year's books takes its share there, in that year's numbers; one of
        // an earlier year's books than the run's (the trade booked into the year after its day)
        // cannot be told apart from the trade's own shares there and is refused.
        if (s.year < CurYear) throw PostingFailureOfSplit(s, day);
        const double after = Shares(shareSoFar * s.ratio);
        steps.push_back({&s, shareSoFar, after});
        shareSoFar = after;
    }
    std::stable_partition(steps.begin(), steps.end(), [](const Step& st) { return st.after >= st.held; });
    for (const Step& step : steps) {
        const BookedSplit& s = *step.split;
        const double held = step.held, after = step.after;
        const qint32 year = s.year;
        PositionChange change;
        change.qty = Shares(after - held);
        change.shares = change.qty;
        change.day = s.day;
        HoldingPosition latest;
        if (std::abs(change.qty) >= kEps &&
            !ApplyPositionChange(account, year, s.month, change, latest, true)) {
            if (!PositionRefusal().isEmpty()) throw PositionRefused(PositionRefusal());
            throw PostingFailure(QStringLiteral("position of the split"));
        }
        if (PostingHooks().faultPoint) PostingHooks().faultPoint("position");
        const qint32 n = ReserveNextTransNoOfYear(year);
        if (n <= 0) throw PostingFailure(QStringLiteral("No transaction number was reserved."));
        const QString note = QStringLiteral("The split of ") + DateText(s.day) +
                             QStringLiteral(" on the shares of ") + DateText(day);
        if (!DISSQLWritewithYear(year, 1, account, QString(), 0.0, -1, n, 1))
            throw PostingFailure(QStringLiteral("distribution line"));
        if (!DISWriteMemowithYear(year, 0, SplitLineMemo(s.ratioText, held, after), -1, n, 2) ||
            !DISWriteMemowithYear(year, 0, note, 0, n, 3))
            throw PostingFailure(QStringLiteral("memo line"));
        const qint32 invMemoNo = MAXMEMNo(year) + 1;
        const double serial = QDate(1899, 12, 30).daysTo(s.day);
        if (!MEMInvTransSQLWritewithYear(year, invMemoNo, serial, 1, 7, QStringLiteral("Split Qty"), 0, s.symbol,
                                         change.qty))
            throw PostingFailure(QStringLiteral("lot memo"));
        // A memo payee is a number of the run's year: another year's transaction names none.
        const qint32 payee = year == CurYear || booking.payee > 0 ? booking.payee : 0;
        const bool written =
            year == CurYear
                ? TRNFileWrite(n, booking.journal, DateToPacked(s.day), 0, payee, qint16(s.month), booking.status,
                               booking.statusLetter, 1, booking.journal, 0.0, invMemoNo)
                : TRNSQLWritewithYear(year, n, booking.journal, DateToPacked(s.day), 0, payee, qint16(s.month),
                                      booking.status, booking.statusLetter, 1, booking.journal, 0.0, invMemoNo);
        if (!written)
            throw PostingFailure(QStringLiteral("transaction"));
    }
    if (!splits.empty()) InvalidateActList();
}

QString SplitRatioText(double ratio) {
    if (ratio <= 0) return QStringLiteral("0 for 1");
    for (int q = 1; q <= 1000; ++q) {
        const double p = ratio * q;
        if (std::abs(p - std::round(p)) < 1e-7 * std::max(1.0, p) && std::round(p) >= 1)
            return vb::NumberText(std::round(p)) + QStringLiteral(" for ") + QString::number(q);
    }
    return vb::NumberText(Shares(ratio)) + QStringLiteral(" for 1");
}

double SplitPlan::After() const {
    return Shares(held * ratio - fraction);
}

QString SplitPlan::Text() const {
    QString text = SplitRatioText(ratio) + QStringLiteral(": ") + vb::NumberText(Shares(held)) +
                   QStringLiteral(" -> ") + vb::NumberText(After()) + QStringLiteral(" shares over ") +
                   QString::number(lotCount) + (lotCount == 1 ? QStringLiteral(" lot") : QStringLiteral(" lots"));
    if (fraction > 0)
        text += QStringLiteral(", ") + vb::NumberText(Shares(fraction)) + QStringLiteral(" paid in cash ") +
                vb::Format(cash, QStringLiteral("#,##0.00"));
    if (!stated && brokerNew > 0 &&
        (std::abs(brokerOld - std::abs(held)) > kEps || std::abs(brokerNew - std::abs(After())) > kEps))
        text += QStringLiteral(" (the statement: ") + vb::NumberText(Shares(brokerOld)) + QStringLiteral(" -> ") +
                vb::NumberText(Shares(brokerNew)) + QLatin1Char(')');
    return text;
}

SplitPlan PlanStockSplit(int row, int year, int month, bool statementRows, bool forUpdate) {
    SplitPlan plan;
    const QStringList names = RowSecurityNames(row);
    plan.symbol = names.isEmpty() ? QString() : names.first();
    plan.day = SplitDay(row);
    const double marked = MarkedRatio(row), given = GivenShares(row);
    if (plan.symbol.isEmpty()) {
        plan.why = QStringLiteral("the statement names no security");
        return plan;
    }
    if (!plan.day.isValid()) {
        plan.why = QStringLiteral("it has no date");
        return plan;
    }
    if (marked <= 0 && std::abs(given) < kEps) {
        plan.why = QStringLiteral("the statement gives neither the ratio nor the shares of the split of ") + plan.symbol;
        return plan;
    }
    if (StatedUnits(row, plan.brokerOld, plan.brokerNew)) {
        plan.stated = true;
    } else if (marked > 0 && std::abs(marked - 1) > kEps && std::abs(given) > kEps) {
        plan.brokerOld = std::abs(given / (marked - 1));
        plan.brokerNew = plan.brokerOld * marked;
    }
    // The live lots of the security: accounts of a holding that name it, not sold records.
    std::vector<qint32> accounts;
    std::map<qint32, qint16> acquired;
    ForEachAccountRow([&](const AccountRow& a) {
        if (a.account <= 0 || IsSoldFt(a.formatType) || !(IsPositionFt(a.formatType) || a.code == 2701)) return;
        if (NullsToBlanks(a.name).trimmed().startsWith(QLatin1String("~Del"))) return;
        const QString desc = NullsToBlanks(a.desc).trimmed();
        if (!desc.isEmpty() && names.contains(desc, Qt::CaseInsensitive)) {
            accounts.push_back(a.account);
            acquired[a.account] = a.dates[2];
        }
    });
    if (!SplitEveryAccountsLots()) accounts = LotsOfJournal(accounts, static_cast<qint32>(GetJournalNo()));
    month = std::clamp(month, 0, 12);
    if (!accounts.empty()) {
        // What each held as the day began: its month's figure less its trades of the month dated
        // from the day on.
        std::map<qint32, std::vector<HoldingChange>> later =
            TradesAfterDay(year, month, plan.day.addDays(-1), accounts);
        // A split or a return of capital of the same day booked already came first: this one
        // takes what it left.
        for (auto& [account, changes] : later)
            changes.erase(std::remove_if(changes.begin(), changes.end(),
                                         [&](const HoldingChange& c) {
                                             return c.day == plan.day &&
                                                    CountsBeforeSplitOfItsDay(c.split, c.change.qty);
                                         }),
                          changes.end());
        for (const qint32 account : accounts) {
            const HoldingHistory h =
                BALSQLReadHolding(account, year, forUpdate ? ReadLock::Update : ReadLock::None);
            if (!h.holds) continue;
            const std::vector<HoldingChange> none;
            const auto it = later.find(account);
            const HoldingPosition day = h.OnDay(year, month, it == later.end() ? &none : &it->second);
            const double held = Shares(day.qty);
            if (std::abs(held) < kEps) continue;
            plan.lots.push_back({account, held, day.cost, day.tax, acquired[account], held});
            plan.held += held;
        }
    }
    plan.lotCount = int(plan.lots.size());
    if (statementRows) {
        // The statement's own trades before the day, not in the books yet, are held then too (a
        // security bought in the same statement).
        std::set<qint32> counted;
        for (const SplitLot& l : plan.lots)
            counted.insert(l.account);
        auto& g = ReviewGrid();
        for (int r = 1; r <= g.DataRowCnt(); ++r) {
            if (r == row || IsRowPosted(r) || IsRowMatched(r) || IsStockSplitRow(r)) continue;
            const QString code = GetTrnCell(ColRawCode, r).trimmed();
            double sign = 0;
            if (code == QLatin1String("by") || code == QLatin1String("li") || code == QLatin1String("cs")) sign = 1;
            else if (code == QLatin1String("sl") || code == QLatin1String("lo") || code == QLatin1String("ss")) sign = -1;
            if (sign == 0 || !SameSecurity(names, RowSecurityNames(r))) continue;
            const QDate d = SplitDay(r);
            if (!d.isValid() || d >= plan.day) continue;
            plan.held += sign * std::abs(TrnCellNumber(ColQty, r));
            if (code == QLatin1String("by") || code == QLatin1String("li")) {
                const qint32 account = static_cast<qint32>(vb::RoundHalfEven(TrnCellNumber(ColActNo, r)));
                if (account <= 0 || counted.insert(account).second) ++plan.lotCount;
            }
        }
        plan.held = Shares(plan.held);
    }
    if (std::abs(plan.held) < kEps) {
        plan.why = QStringLiteral("nothing of ") + plan.symbol + QStringLiteral(" is held on ") + DateText(plan.day) +
                   QStringLiteral(" for the split to change");
        return plan;
    }
    plan.ratio = marked > 0 ? marked : (plan.held + given) / plan.held;
    if (!(plan.ratio > kEps)) {
        plan.why = QStringLiteral("the split would leave no shares of ") + plan.symbol + QStringLiteral(" (") +
                   vb::NumberText(Shares(plan.held)) + QStringLiteral(" held on ") + DateText(plan.day) +
                   QStringLiteral(", ") + vb::NumberText(given) + QStringLiteral(" given)");
        return plan;
    }
    // The statement's holding (as it gives it, or as its ratio and shares give it) is the
    // account's: the broker's shares after it are the books'.
    if (plan.brokerOld > 0 && !IsZeroShares(plan.held - plan.brokerOld)) {
        plan.why = QStringLiteral("the account's lots hold ") + vb::NumberText(Shares(plan.held)) +
                   QStringLiteral(" shares of ") + plan.symbol + QStringLiteral(" on ") + DateText(plan.day) +
                   QStringLiteral(" where the statement's split holds ") + vb::NumberText(Shares(plan.brokerOld)) +
                   QStringLiteral(" (-> ") + vb::NumberText(Shares(plan.brokerNew)) + QLatin1Char(')');
        return plan;
    }
    plan.cash = std::max(0.0, TrnCellNumber(ColDeposit, row) - TrnCellNumber(ColCharge, row));
    const double whole = Shares(plan.held * plan.ratio);
    if (plan.stated) plan.fraction = Shares(whole - plan.brokerNew);
    if (IsZeroShares(plan.fraction)) plan.fraction = 0;
    if (plan.fraction < 0 || plan.fraction >= 1 || (plan.cash > 0 && plan.fraction == 0)) {
        plan.why = QStringLiteral("the statement's split of ") + plan.symbol + QStringLiteral(" gives ") +
                   vb::NumberText(Shares(plan.brokerNew)) + QStringLiteral(" shares for ") +
                   vb::NumberText(Shares(plan.held)) + QStringLiteral(" held") +
                   (plan.cash > 0 ? QStringLiteral(" and ") + FormatCents(std::round(plan.cash * 100)).trimmed() +
                                        QStringLiteral(" in cash")
                                  : QString()) +
                   QStringLiteral(", not what ") + SplitRatioText(plan.ratio) + QStringLiteral(" gives (") +
                   vb::NumberText(whole) + QLatin1Char(')');
        plan.fraction = 0;
        return plan;
    }
    if (plan.fraction > 0 && std::abs(plan.held) > kEps && plan.held < 0) {
        plan.why = QStringLiteral("a fraction paid in cash of a short holding of ") + plan.symbol +
                   QStringLiteral(" is not booked by a split");
        plan.fraction = 0;
        return plan;
    }
    // Each lot's shares after it; the fraction paid in cash comes out of the lots' own fractions
    // first (the last lot's first), the rest out of the last lot.
    for (SplitLot& l : plan.lots)
        l.after = Shares(l.held * plan.ratio);
    double left = plan.fraction;
    for (auto it = plan.lots.rbegin(); it != plan.lots.rend() && left > kEps; ++it) {
        const double own = Shares(it->after - std::floor(it->after + kEps));
        const double take = std::min(own, left);
        it->after = Shares(it->after - take);
        left = Shares(left - take);
    }
    if (left > kEps && !plan.lots.empty()) plan.lots.back().after = Shares(plan.lots.back().after - left);
    return plan;
}

void ShowSplitRowPlans() {
    auto& g = ReviewGrid();
    for (int row = 1; row <= g.DataRowCnt(); ++row) {
        if (!IsStockSplitRow(row) || IsRowPosted(row) || IsRowMatched(row)) continue;
        const SplitPlan plan = PlanStockSplit(row, CurYear, PostingMonthOf(row), true, false);
        if (plan.why.isEmpty()) {
            // The shares it adds or takes (the memo says which).
            SetTrnCell(ColQty, row, vb::NumberText(std::abs(Shares(plan.Given()))));
            SetTrnCell(ColMemo, row, plan.Text());
        } else {
            SetTrnCell(ColQty, row, QStringLiteral("0"));
            SetTrnCell(ColMemo, row, SplitNotWorkedOutPrefix() + plan.why);
        }
        if (const auto& set = TrnEngineHooks().setPostCheck)
            set(row);
        else
            SetPostCheck(row);
    }
}

void PostStockSplit(int row, qint32 transNo, int month, qint32& disNo, qint32& invMemoNo, QString& memo,
                    qint16& memoLine, const RowBooking& booking,
                    const std::function<void(double cents, qint32 account, int month)>& postAmount) {
    const SplitPlan plan = PlanStockSplit(row, CurYear, month, false, true);
    if (!plan.why.isEmpty())
        throw PositionRefused(QStringLiteral("the split of ") + (plan.symbol.isEmpty() ? QStringLiteral("the row") : plan.symbol) +
                              QStringLiteral(" cannot be booked: ") + plan.why);
    const QString ratio = SplitRatioText(plan.ratio);
    // Each lot's shares from the day on, through the one writer (judged by day: a reverse split
    // may not take a later day past zero); its prices of old shares become prices of new ones.
    struct Done {
        qint32 account;
        double before, after;
        double cost = 0, tax = 0, cash = 0; // of its fraction paid in cash (cents)
        qint32 gainAccount = 0;
    };
    std::vector<Done> done;
    const QStringList names = RowSecurityNames(row);
    // A fraction paid in cash is a sale of it out of its lot: its share of the lot's cost and
    // basis out, the cash in, the difference a gain or loss of the lot's term.
    std::vector<Done> fractions;
    {
        const double cents = std::round(plan.cash * 100);
        double cashLeft = cents;
        for (const SplitLot& lot : plan.lots) {
            const double whole = lot.held * plan.ratio;
            const double f = Shares(whole - lot.after);
            if (f <= kEps) continue;
            Done d{lot.account, lot.held, lot.after};
            d.cost = std::round(lot.cost * f / whole);
            d.tax = std::round(lot.tax * f / whole);
            d.cash = std::round(cents * f / plan.fraction);
            cashLeft -= d.cash;
            d.gainAccount = static_cast<qint32>(TrnCellNumber(ColCapGainActNo, row));
            if (d.gainAccount <= 0) {
                const short term = CapGainTermOf(lot.acquired, DateToPacked(plan.day), GRPIDXSQLReadTaxCode(lot.account));
                d.gainAccount = term == TermShort ? SysSettings[63] : term == TermLong ? SysSettings[64] : 0;
            }
            if (d.gainAccount <= 0 && std::abs(d.cash - d.tax) >= 0.5)
                throw PositionRefused(QStringLiteral("the split of ") + plan.symbol +
                                      QStringLiteral(" pays a fraction in cash, and no capital gain account is set "
                                                     "for its gain or loss"));
            if (std::abs(d.cost - d.tax) >= 0.5 && TrnCellNumber(ColUnrealActNo, row) < 1)
                throw PositionRefused(QStringLiteral("the split of ") + plan.symbol +
                                      QStringLiteral(" pays a fraction in cash out of a lot whose cost and tax basis "
                                                     "differ, and the row names no unrealised gain account"));
            fractions.push_back(d);
        }
        if (!fractions.empty()) fractions.back().cash += cashLeft;
    }
    for (const SplitLot& lot : plan.lots) {
        const double after = lot.after;
        // The shares a reverse split takes count the later splits the books hold first, as a
        // sale's do: taken alone they would leave a later split's day below zero.
        const bool takes = after < lot.held;
        if (takes) PostTradeShareOfSplits(lot.account, names, plan.day, after - lot.held, booking);
        PositionChange change;
        change.qty = Shares(after - lot.held);
        change.shares = change.qty;
        change.day = plan.day;
        change.priceScale = std::make_pair(1 / plan.ratio, plan.day);
        Done d{lot.account, lot.held, after};
        for (const Done& f : fractions)
            if (f.account == lot.account) d = f;
        change.cost = -d.cost;
        change.tax = -d.tax;
        HoldingPosition latest;
        if (!ApplyPositionChange(lot.account, CurYear, month, change, latest, true)) {
            if (!PositionRefusal().isEmpty()) throw PositionRefused(PositionRefusal());
            throw PostingFailure(QStringLiteral("position of the split"));
        }
        done.push_back(d);
        if (PostingHooks().faultPoint) PostingHooks().faultPoint("position");
    }
    // Its shares count the splits the books hold after its day too (a reverse split's did
    // already). Its own transaction is written after these (its number reserved before them).
    for (const Done& d : done)
        if (d.after > d.before) PostTradeShareOfSplits(d.account, names, plan.day, d.after - d.before, booking);
    ForgetLiveSplits();
    InvalidateActList();
    // The row's memo is the plan's as it is booked, unless the user wrote one of their own.
    memo = GetTrnCell(ColMemo, row).trimmed();
    if (memo.isEmpty() || memo.startsWith(SplitNotWorkedOutPrefix()) || memo.contains(QStringLiteral(" shares over ")))
        memo = plan.Text();
    // A line of 0.00 on each lot, followed by a memo line with the lot's shares before and after
    // (what the reads of later changes take); the investment memo holds the whole.
    // The fraction's money lines follow the lots': its gain or loss, and where the lot's cost and
    // basis differ, the unrealised gain between them. Their balances go with them.
    struct MoneyLine {
        qint32 account;
        double cents;
    };
    std::vector<MoneyLine> money;
    const qint32 unrealised = static_cast<qint32>(TrnCellNumber(ColUnrealActNo, row));
    for (const Done& f : fractions) {
        if (std::abs(f.cash - f.tax) >= 0.5) money.push_back({f.gainAccount, -(f.cash - f.tax)});
        if (std::abs(f.cost - f.tax) >= 0.5) money.push_back({unrealised, f.cost - f.tax});
    }
    qint16 line = 0;
    for (size_t i = 0; i < done.size(); ++i) {
        // Each line's link tells what follows it: an account line (1), a memo line (-1), nothing (0).
        if (!DISFileWrite(1, done[i].account, QString(), -done[i].cost, -1, transNo, ++line))
            throw PostingFailure(QStringLiteral("distribution line"));
        if (std::abs(done[i].cost) >= 0.5) postAmount(-done[i].cost, done[i].account, month);
        const qint32 next = i + 1 < done.size() || !money.empty() ? 1 : (memo.isEmpty() ? 0 : -1);
        if (!DISWriteMemo(0, SplitLineMemo(ratio, done[i].before, done[i].after), next, transNo, ++line))
            throw PostingFailure(QStringLiteral("memo line"));
        if (PostingHooks().faultPoint) PostingHooks().faultPoint("line");
    }
    for (size_t i = 0; i < money.size(); ++i) {
        const qint32 next = i + 1 < money.size() ? 1 : (memo.isEmpty() ? 0 : -1);
        if (!DISFileWrite(1, money[i].account, QString(), money[i].cents, next, transNo, ++line))
            throw PostingFailure(QStringLiteral("distribution line"));
        postAmount(money[i].cents, money[i].account, month);
    }
    invMemoNo = MAXMEMNo(CurYear) + 1;
    const double serial = QDate(1899, 12, 30).daysTo(plan.day);
    if (!MEMInvTransSQLWrite(invMemoNo, serial, 1, 7, QStringLiteral("Split Qty"), 0, plan.symbol, plan.Given()))
        throw PostingFailure(QStringLiteral("lot memo"));
    memoLine = qint16(line + 1);
    disNo = done.empty() ? (memo.isEmpty() ? 0 : -1) : 1;
}

} // namespace mv
