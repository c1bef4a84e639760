#include "engine/rows/security_positions.h"

#include "data/accounts/account_classes.h"
#include "data/accounts/account_index.h"
#include "data/accounts/account_index_maint.h"
#include "data/accounts/account_list_state.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/coa_index.h"
#include "data/accounts/format_classes.h"
#include "data/core/field_readers.h"
#include "data/core/table_module.h"
#include "data/transactions/distributions_table.h"
#include "data/transactions/memos_table.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/transactions_table.h"
#include "engine/core/cap_gain.h"
#include "engine/rows/cap_gain_cells.h"
#include "engine/core/engine_hooks.h"
#include "engine/holdings/holding_gate.h"
#include "engine/holdings/unit_check.h"
#include "engine/core/posting_hooks.h"
#include "engine/rows/total_rows.h"
#include "engine/rows/trn_engine.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/date_texts.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <QDate>

#include <cmath>
#include <set>

namespace mv {
namespace {
// The Accounts row of the last position account loaded, as stored (before the month's Balances
// values and the sign reversal are laid over it): posting's write compares with this.
AccountRec g_positionRowAsStored;
void Check(bool ok, const QString& what) {
    if (!ok) throw PostingFailure(what);
}

int PostMonthOf() {
    return CurMonthNo;
}

bool IsMemoLine(const TrnLineSet& l, int i) {
    return l.flag[i] == -1;
}

QString MemoTextAt(const TrnLineSet& l, int i) {
    const int pos = static_cast<int>(l.amount[i]);
    if (pos < 1) return QString();
    return l.memo.mid(pos - 1, 255);
}

void GrowCache(qint32 n) {
    auto& cache = ActCodeCache();
    if (n >= 0 && static_cast<size_t>(n) >= cache.size())
        cache.resize(static_cast<size_t>(n) + 1, kUnknownActCode);
}

// The Balances asset columns of the posting month through 12 for a new lot.
void WriteLotALInfo(qint32 account) {
    std::array<double, 13> cost{}, tax{}, qty{}, price{};
    std::array<qint16, 13> eval{};
    for (int m = std::max(0, PostMonthOf()); m <= 12; ++m) {
        cost[m] = CurAct.Budget[5];
        tax[m] = CurAct.Budget[0];
        qty[m] = CurAct.Budget[3];
        price[m] = CurAct.Budget[2];
        eval[m] = CurAct.Dates[1];
    }
    Check(BALSQLUpdateALInfo(account, CurYear, cost, tax, qty, price, eval), QStringLiteral("lot balances"));
}

QString SoldAccountName(const QString& parentName, qint32& insertAt) {
    // The names and their places as the books hold them now, inside the posting unit: another
    // copy may have added, renamed or deleted accounts since this copy's list was read.
    for (int counter = 1; counter <= kSoldLotCounters; ++counter) {
        const QString name = SoldAccountCandidate(parentName, counter);
        qint32 heldBy = 0;
        const qint32 place = ACTIDXSQLPlaceOfNewName(name, heldBy);
        if (heldBy == 0) {
            insertAt = -place;
            return name;
        }
    }
    // Every name is taken: fail the posting of the row rather than add an unindexed account.
    insertAt = 0;
    throw PostingFailure(QStringLiteral("no free name for the sold lot of ") + parentName.trimmed());
}

void AddSoldLotAccount(qint32 parent, double q, const TrnLineSet& lines, int first, qint16 d,
                       const QString& symbol, qint32 idxCountBefore, const HoldingPosition* afterDay,
                       const std::optional<std::pair<double, double>>& took = std::nullopt) {
    LoadPositionAccount(parent, 7);
    const AccountRec p = CurAct;
    const bool sale = lines.flag[first] < 0;
    // What the holding of the sale's day keeps (the month's, less the trades after that day).
    const HoldingPosition none;
    const HoldingPosition& later = afterDay ? *afterDay : none;
    const double parentQty = p.Budget[3] - later.qty, parentTax = p.Budget[0] - later.tax,
                 parentCost = p.Budget[5] - later.cost;
    double v = sale ? lines.amount[first] : -RoundToWhole(q * p.Budget[1] / (parentQty == 0 ? 1 : parentQty));
    v = std::abs(v);
    double t = v;
    const qint32 gainAct = lines.account[first + 4];
    if (!(gainAct == SysSettings[44] || gainAct == 1))
        t = lines.flag[first + 4] < 0 ? v - lines.amount[first + 4] : v + lines.amount[first + 4];
    double c;
    if (IsZeroAmount(parentCost))
        c = t;
    else if (IsZeroAmount(parentTax) || IsZeroAmount(t))
        c = RoundToWhole(parentCost * q / parentQty);
    else
        c = RoundToWhole(t * parentCost / parentTax);
    // A sale's record holds what the sale took from the holding (its tax basis and cost), never
    // a basis made up again from its lines.
    if (sale && took) {
        t = took->first;
        c = took->second;
    }

    qint32 insertAt = 0;
    const QString name = SoldAccountName(p.Account_Name, insertAt);
    AccountRec lot = p;
    lot.Account_Name = name.left(255).leftJustified(255, QLatin1Char(' '));
    lot.Balance.fill(0);
    lot.Budget.fill(0);
    lot.Checks.fill(0);
    lot.Checks[0] = parent;
    const double firstAmt = std::abs(lines.amount[first]);
    if (!IsZeroAmount(firstAmt)) {
        if (q != 0) lot.Budget[2] = firstAmt / (q * 100);
        lot.Dates[1] = d;
    }
    if (sale) {
        lot.Budget[0] = t;
        lot.Budget[1] = firstAmt;
        lot.Budget[5] = c;
        lot.Dates[2] = p.Dates[2];
        lot.Dates[3] = d;
    } else {
        lot.Budget[0] = lot.Budget[5] = firstAmt;
        lot.Budget[1] = (p.Account_Code >= 0 && p.Account_Code < 10000) ? v : -v;
        lot.Dates[2] = d;
        lot.Dates[3] = p.Dates[2];
    }
    lot.Budget[3] = q;
    lot.Budget[4] = 0;
    lot.Payment = 0;
    // The sold part names the security the statement sold; a row that names none, the lot's.
    const QString named = symbol.trimmed();
    const bool namesNone = named.isEmpty() || named == QLatin1String(",");
    lot.Account_Desc = namesNone && !NullsToBlanks(p.Account_Desc).trimmed().isEmpty() ? p.Account_Desc : symbol;
    lot.Cash_Flow = 0;
    lot.Format_Type = SoldFt(p.Format_Type);
    if (IsLiabEquityCode(p.Account_Code))
        for (int i = 0; i <= 5; ++i)
            lot.Budget[i] = -lot.Budget[i];
    lot.MonthFrom = 0;
    lot.MonthTo = 12;
    lot.BalanceKind = 3;
    CurAct = lot;
    qint32 number = 0;
    FirstFreeActNo(number);
    Check(ACTFileAddNew(number), QStringLiteral("new lot account"));
    NoteUnitSoldRecord(number, parent);
    WriteLotALInfo(number);
    ActListChanged();
    if (PostingHooks().actListChanged) PostingHooks().actListChanged();

    if (insertAt == 0) {
        AlertExclaim(QStringLiteral("ISUBA=0 in W26200"));
        return;
    }
    insertAt = std::abs(insertAt);
    GrowCache(number);
    ActCodeCache()[number] = -lot.Account_Code;
    Check(ACTIDXAdd(insertAt, number) == IndexResult::Changed, QStringLiteral("account index"));
    // The list follows the books, other copies' changes included (undone with the unit).
    LoadActIdx();
    qint32 before = idxCountBefore;
    PlaceNewAccounts(before);
}

// The Accounts row takes the trade's change, never the posting month's position: a trade dated
// before later ones moves the months from its own on, and the account ends where the last month
// does. `a` is the record as posting computed it, signs as stored; `before` the row as read;
// the changes are in the signs the month was read with (`sign` turns them to stored). A
// valuation older than the one the row holds leaves the row's.
void TakeTheTradesChange(AccountRec& a, const AccountRec& before, double sign, double costChange,
                         double taxChange, double qtyChange) {
    a.Budget[5] = before.Budget[5] + sign * costChange;
    a.Budget[0] = before.Budget[0] + sign * taxChange;
    a.Budget[3] = before.Budget[3] + sign * qtyChange;
    const QDate held = PackedDateToDate(before.Dates[1]), now = PackedDateToDate(a.Dates[1]);
    if (before.Dates[1] != 0 && (a.Dates[1] == 0 || (held.isValid() && now.isValid() && held > now))) {
        a.Budget[2] = before.Budget[2];
        a.Dates[1] = before.Dates[1];
    }
}

// Under a chart category (AddSectoCOA 3) a new account goes among the accounts of its code in
// name order: the place moves up past the rows of that code whose names do not sort before
// the new account's, unless the place is the category's own heading (group type 3).
qint32 PlaceByName(const COAIdxArrays& chart, qint32 place, qint32 code, const QString& name) {
    if (chart.Account_Code[place] == code && chart.Group_Type[place] == 3) return place;
    const QString key = ActNameKey(name);
    while (place >= 1 && chart.Account_Code[place] == code && chart.Group_Type[place] > 3 &&
           !(ActNameKey(ACTNameOf(chart.Group_No[place]).trimmed()) < key))
        --place;
    return place;
}

// The index warning comes once per account while the engine runs on one journal: every line
// of a posting loads its account again.
std::set<qint32>& WarnedAccounts() {
    static std::set<qint32> warned;
    return warned;
}

void WarnNotInIndexOnce(qint32 account) {
    bool shown = WarnedAccounts().count(account) > 0;
    WarnActNotInIndex(account, shown);
    WarnedAccounts().insert(account);
}

QString& LastPositionRefusal() {
    static QString why;
    return why;
}

} // namespace

QString PositionRefusal() {
    return LastPositionRefusal();
}

bool ApplyPositionChange(qint32 account, int year, int month, const PositionChange& change,
                         HoldingPosition& accountRow, bool writeAccountRow) {
    month = std::clamp(month, 0, 12);
    LastPositionRefusal().clear();
    HoldingHistory h = BALSQLReadHolding(account, year, ReadLock::Update);
    if (!h.holds) return false;
    // What the unit's last check compares the rows with: the holding as the unit first found it.
    NoteUnitHoldingBefore(h, year);
    // Before anything is written: the change is judged by its day against the trades after it.
    DayChange judged{change.day, change.shares.value_or(change.qty), change.closes};
    // A trade of the basis alone (a return of capital) stands on the shares its day holds.
    judged.basisOnly = change.trade && !change.closes && std::abs(judged.shares) < 1e-9 &&
                       (std::abs(change.cost) >= 0.5 || std::abs(change.tax) >= 0.5);
    // A split scales the holding it finds (old shares for one new below 1: more shares): it keeps
    // that holding's side, and never opens one on a day its trades leave holding nothing.
    if (change.priceScale && std::abs(judged.shares) >= 1e-9)
        judged.side = (change.priceScale->first < 1 ? 1 : -1) * (judged.shares > 0 ? 1 : -1);
    // A trade or a split may change the share of the basis a sale booked after its day took.
    judged.cost = change.cost;
    judged.basis = change.tax;
    judged.reprices = change.trade || change.priceScale.has_value();
    if (DayChangeNeedsTrades(h, judged) && !SkipDayJudgement()) {
        std::vector<HoldingChange> read;
        if (!change.later) read = HoldingTradesAfter(account, year, month, change.day);
        LastPositionRefusal() = HoldingDayRefusal(h, year, month, judged, change.later ? *change.later : read);
        if (!LastPositionRefusal().isEmpty()) return false;
    }
    // The unit's own check, before it commits, reads what this writes.
    UnitHoldingChange noted{account, year, month, change.day, judged.shares, judged.closes, judged.basisOnly};
    noted.rows = true;
    noted.cost = change.cost;
    noted.tax = change.tax;
    noted.qty = change.qty;
    noted.event = change.trade || change.priceScale.has_value();
    NoteUnitHoldingChange(noted);
    if (month == 0 && !h.Year(year - 1)) {
        // A month-0 change is held in the year's month 0 with what came before it: the year
        // before's row keeps what was held then, so a read of an earlier year tells them apart.
        if (!BALSQLAddYearRow(account, year - 1)) return false;
        h = BALSQLReadHolding(account, year, ReadLock::Update);
        if (!h.Year(year - 1)) return false;
    }
    if (!h.Year(year)) {
        // The year's first change: its row holds what the account held as the year began.
        if (!BALSQLAddYearRow(account, year)) return false;
        h = BALSQLReadHolding(account, year, ReadLock::Update);
        if (!h.Year(year)) return false;
    }
    bool carrying = change.valuation.has_value();
    for (const HoldingYear& y : h.years) {
        if (y.year < year) continue;
        ColumnValues wanted;
        for (int m = y.year == year ? month : 0; m <= 12; ++m) {
            HoldingPosition p = y.months[size_t(m)];
            p.cost += change.cost;
            p.tax += change.tax;
            p.qty += change.qty;
            if (change.priceScale &&
                (!p.evalDate.isValid() || !change.priceScale->second.isValid() || p.evalDate < change.priceScale->second))
                p.price *= change.priceScale->first;
            if (carrying) {
                // A later valuation stays, with every month after it.
                const bool own = y.year == year && m == month;
                if (!own && p.evalDate.isValid() && change.valuation->second.isValid() &&
                    p.evalDate > change.valuation->second)
                    carrying = false;
                else {
                    p.price = change.valuation->first;
                    p.evalDate = change.valuation->second;
                }
            }
            wanted << BALSQLPositionValues(m, p);
            if (m == 12) accountRow = p;
        }
        if (!BALSQLWriteChanges(y.image, wanted).Stored()) return false;
    }
    if (!writeAccountRow) return true;
    // Qty, Cost_Basis and Tax_Basis of the Accounts row, over their values read in the unit (a
    // split's price too, where the row's valuation is older than the split).
    if (!change.priceScale) {
        const RowImage held = ACTSQLReadImage(account, {19, 20, 21});
        if (!held.found) return false;
        return ACTSQLWriteChanges(held, {{19, DollarsFromCents(std::round(accountRow.tax))},
                                         {20, DollarsFromCents(std::round(accountRow.cost))},
                                         {21, accountRow.qty}})
            .Stored();
    }
    const RowImage held = ACTSQLReadImage(account, {17, 18, 19, 20, 21});
    if (!held.found) return false;
    QList<QPair<int, QVariant>> wanted{{19, DollarsFromCents(std::round(accountRow.tax))},
                                       {20, DollarsFromCents(std::round(accountRow.cost))},
                                       {21, accountRow.qty}};
    const QDate valued = FullDateOfValue(held.Value(ACTFieldName(17)));
    const QDate day = change.priceScale->second;
    if (!valued.isValid() || !day.isValid() || valued < day)
        wanted.append({18, held.Value(ACTFieldName(18)).toDouble() * change.priceScale->first});
    return ACTSQLWriteChanges(held, wanted).Stored();
}

std::map<qint32, std::vector<HoldingChange>> TradesAfterDay(int year, int month, const QDate& day,
                                                                 const std::vector<qint32>& accounts) {
    std::map<qint32, std::vector<HoldingChange>> changes;
    for (const TrnShareChange& c : TRNSQLShareChangesAfter(year, month, day, accounts)) {
        HoldingChange h{c.year, c.month, {}, c.day};
        h.change.cost = h.change.tax = c.cents;
        h.change.qty = c.qty;
        h.split = c.split;
        h.transNo = c.transNo;
        changes[c.accountNo].push_back(h);
    }
    return changes;
}

bool SaleEmptiesHolding(qint32 account, int year, int month, double sold, const std::vector<HoldingChange>* later) {
    const HoldingHistory h = BALSQLReadHolding(account, year);
    if (!h.holds) return true;
    month = std::clamp(month, 0, 12);
    if (later && later->empty()) later = nullptr;
    // A later sale posted already keeps less: this sale is not the one that empties it.
    // Shares within a broker's rounding of the sale are the ones it sells.
    if (std::abs(h.LeastFrom(year, month, nullptr, later).qty) < std::abs(sold) - kShareTolerance) return false;
    const double limit = std::abs(sold) + kShareTolerance;
    const auto more = [&](const HoldingPosition& p) { return std::abs(p.qty) > limit; };
    if (more(h.accountRow)) return false;
    // The month's own end counts: what was bought after the sale's day in its month stays held.
    for (const HoldingYear& y : h.years) {
        if (y.year < year) continue;
        for (int m = y.year == year ? month : 0; m <= 12; ++m)
            if (more(y.months[size_t(m)])) return false;
    }
    if (later) {
        // Each month's path after the day, to the end of each day of its trades: a buy later
        // sold again held shares in between (a buy and a sale of one day did not).
        HoldingPosition p;
        int py = -1, pm = -1;
        for (size_t i = 0; i < later->size(); ++i) {
            const HoldingChange& c = (*later)[i];
            if (c.year < year || (c.year == year && c.month < month)) continue;
            if (c.year != py || c.month != pm) {
                py = c.year;
                pm = c.month;
                p = h.OnDay(c.year, c.month, later);
            }
            p.qty = std::round((p.qty + c.change.qty) * 1e9) / 1e9;
            if (LastTradeOfItsDay(*later, i) && more(p)) return false;
        }
    }
    return true;
}

HoldingPosition ChangeAfterDay(int year, int month, const std::vector<HoldingChange>& later) {
    HoldingPosition sum;
    month = std::clamp(month, 0, 12);
    for (const HoldingChange& c : later) {
        if (c.year != year || c.month != month) continue;
        sum.cost += c.change.cost;
        sum.tax += c.change.tax;
        sum.qty += c.change.qty;
    }
    sum.qty = std::round(sum.qty * 1e9) / 1e9;
    return sum;
}

void ResetPositionWarnings() {
    WarnedAccounts().clear();
}

qint32 LoadPositionAccount(qint32 account, int iSell, qint16* dateAcquired, qint16* dateSold, double* qty,
                           QString* symbol) {
    const int month = PostMonthOf();
    CurAct.Account_No = account;
    CurAct.MonthFrom = 0;
    CurAct.MonthTo = 12;
    CurAct.BalanceKind = 4;
    ACTFileRead();
    g_positionRowAsStored = CurAct;
    if (account != -1 && !IsIncExpCode(CurAct.Account_Code)) {
        // The month's position is what the account held then (zeros included: a position sold
        // out stays sold out), whichever of the year's row, the year before's or the Accounts
        // row less later years' changes keeps it.
        HoldingPosition row;
        row.cost = CurAct.Budget[5];
        row.tax = CurAct.Budget[0];
        row.qty = CurAct.Budget[3];
        row.price = CurAct.Budget[2];
        row.evalDate = PackedDateToDate(CurAct.Dates[1]);
        const HoldingPosition p =
            BALSQLReadHolding(account, CurYear, ReadLock::None, row).At(CurYear, std::clamp(month, 0, 12));
        CurAct.Budget[5] = p.cost;
        CurAct.Budget[0] = p.tax;
        CurAct.Budget[3] = p.qty;
        CurAct.Budget[2] = p.price;
        CurAct.Dates[1] = p.evalDate.isValid() ? DateToPacked(p.evalDate) : 0;
    }
    ACTReverseSigns();
    qint32 position = 0;
    for (qint32 i = 1; !ActIdxList.empty() && i <= ActIdxList[0] && i < qint32(ActIdxList.size()); ++i)
        if (ActIdxList[i] == account) {
            position = i;
            break;
        }
    CurAct.MonthFrom = static_cast<qint16>(std::max(0, month - 1));
    if (month <= 0) return position;
    if (ACTNoOutOfRange(account)) {
        WarnNotInIndexOnce(account);
        return position;
    }
    if (account > 0) {
        GrowCache(account);
        if (ActCodeCache()[account] == kUnknownActCode) ActCodeCache()[account] = CurAct.Account_Code;
    }
    if (iSell == 0 && IsPositionFt(CurAct.Format_Type)) {
        if (dateAcquired) *dateAcquired = CurAct.Dates[2];
        if (dateSold) *dateSold = CurAct.Dates[3];
        if (qty) *qty = CurAct.Budget[3];
        if (symbol && symbol->isEmpty()) *symbol = CurAct.Account_Desc;
    }
    return position;
}

// The total row of the line's kind follows the line, with the same largest-balance check.
bool AddToNetTotals(qint32 lineAccountCode, double amount) {
    if (IsZeroAmount(amount)) return true;
    return PostTotalsRow(amount, lineAccountCode, std::max(0, PostMonthOf()));
}

bool AddToAccountBalances(double amount) {
    AccountRec& a = CurAct;
    const int month = std::max(0, PostMonthOf());
    for (int m = month; m <= 12; ++m) {
        if (std::abs(a.Balance[m] + amount) > GetBalMax() && a.Account_No > 0) {
            if (SysSettings[19] > 0) BeepTwice();
            AlertInfo(QStringLiteral(" Entry Too Large "));
            AlertExclaim(QStringLiteral("Verify Balances for account:\r\n") + a.Account_Name.trimmed() +
                         QStringLiteral(" (") + QString::number(a.Account_No) + QStringLiteral(")\r\nfor ") +
                         FiscalMonthAbbr(m - 1));
            return false;
        }
    }
    for (int m = month; m <= 12; ++m)
        a.Balance[m] += amount;
    a.MonthFrom = 0;
    ACTReverseSigns();
    const double signedAmount = IsCreditClassCode(a.Account_Code) ? -amount : amount;
    Check(BALSQLAddToMonth(a.Account_No, CurYear, month, signedAmount), QStringLiteral("account balances"));
    return AddToNetTotals(a.Account_Code, signedAmount);
}

void WriteSecurityLines(int first, int& last, qint32& trnLink, TrnLineSet& lines, qint32 transNo,
                        qint32& invMemoNo, bool memoFollows, qint16* lastLineNo) {
    std::array<qint32, TrnLineSet::kSlots> link{};
    if (lastLineNo) *lastLineNo = 0;
    if (last > first) {
        // An empty amount line with an amount line after it (a sale at its basis leaves the gain
        // line empty before the unrealised gain) is taken out, so the table's end below does not
        // drop the later line's distribution while its balance is still posted.
        for (int i = last - 1; i > first; --i) {
            if (IsMemoLine(lines, i) || !IsZeroAmount(lines.amount[i])) continue;
            bool amountAfter = false;
            for (int j = i + 1; j <= last && !amountAfter; ++j)
                amountAfter = !IsMemoLine(lines, j) && !IsZeroAmount(lines.amount[j]);
            if (!amountAfter || i == first + 3) continue;
            for (int j = i; j < last; ++j) {
                lines.flag[j] = lines.flag[j + 1];
                lines.account[j] = lines.account[j + 1];
                lines.amount[j] = lines.amount[j + 1];
                lines.date[j] = lines.date[j + 1];
            }
            lines.flag[last] = 0;
            lines.account[last] = 0;
            lines.amount[last] = 0;
            lines.date[last] = 0;
            --last;
        }
        // The table ends at its first empty line (the lines after it are not written).
        int c = first + 1;
        while (c <= last) {
            const bool keep = (IsMemoLine(lines, c) && lines.amount[c] <= 0) ||
                              (IsMemoLine(lines, c) && !MemoTextAt(lines, c).trimmed().isEmpty()) ||
                              c == first + 3 ||
                              (!IsZeroAmount(lines.amount[c]) && lines.account[first] == GetJournalNo());
            if (!keep) break;
            ++c;
        }
        // Every line written or posted names an account of the books, before anything of the
        // row is written: a line on account 0 or on an account that is gone would leave the
        // books out of balance.
        for (int i = first + 1; i <= last; ++i) {
            if (IsMemoLine(lines, i) || (i >= c && IsZeroAmount(lines.amount[i]))) continue;
            if (lines.account[i] < 1 || !ACTSQLExist(lines.account[i]))
                throw PostingFailure(
                    QStringLiteral("A line of ") + FormatCents(std::abs(lines.amount[i])).trimmed() +
                    QStringLiteral(" would be posted to account ") + QString::number(lines.account[i]) +
                    QStringLiteral(", which is not in the books. Nothing of the row was posted."));
        }
        // Balances of the lines (the journal's line is the driver's).
        for (int i = first + 1; i <= last; ++i) {
            if (IsMemoLine(lines, i) || lines.account[i] < 1) continue;
            LoadPositionAccount(lines.account[i], 0);
            double amt = lines.amount[i];
            if (lines.flag[i] < 0) amt = -amt;
            if (IsIncomeCode(CurAct.Account_Code) || IsLiabEquityCode(CurAct.Account_Code)) amt = -amt;
            // A balance that would grow too large refuses the whole row: going on with the other
            // lines would leave the books out of balance.
            if (!IsZeroAmount(amt) && !AddToAccountBalances(amt))
                throw PostingFailure(QStringLiteral("The account balance would exceed its limit."));
        }
        last = c - 1;
        for (int i = first; i <= last; ++i)
            link[i] = i == last ? (memoFollows ? -1 : 0) : (IsMemoLine(lines, i + 1) ? -1 : 1);
        qint16 counter = 0;
        for (int i = first + 1; i <= last; ++i) {
            if (IsMemoLine(lines, i) && lines.amount[i] > 0) {
                if (i == first + 2 && invMemoNo > 0) continue;
                ++counter;
                Check(DISWriteMemo(-std::abs(link[i - 1]), MemoTextAt(lines, i).trimmed(), link[i], transNo,
                                   counter),
                      QStringLiteral("memo line"));
            } else if (IsMemoLine(lines, i)) {
                const bool bought = lines.flag[first] >= 0;
                const qint16 type = bought ? 7 : 14;
                const QString text = bought ? QStringLiteral("Bought Qty") : QStringLiteral("Sold Qty");
                if (invMemoNo == 0) invMemoNo = MAXMEMNo(CurYear) + 1;
                const QString next = i + 1 <= last ? MemoTextAt(lines, i + 1).trimmed() : QString();
                const QString symbol = bought ? next : QString();
                const double basis = bought ? 0 : TaxBasisFromMemo(next);
                QDate d = PackedDateToDate(lines.date[i]);
                const double serial = d.isValid() ? QDate(1899, 12, 30).daysTo(d) : 0;
                Check(MEMInvTransSQLWrite(invMemoNo, serial, link[i], type, text, basis, symbol,
                                          -lines.amount[i]),
                      QStringLiteral("lot memo"));
            } else {
                ++counter;
                const double amt = lines.flag[i] < 0 ? -lines.amount[i] : lines.amount[i];
                Check(DISFileWrite(link[i - 1], lines.account[i], QString(), amt, link[i], transNo, counter),
                      QStringLiteral("distribution line"));
            }
            if (PostingHooks().faultPoint) PostingHooks().faultPoint("line");
        }
        if (lastLineNo) *lastLineNo = counter;
    } else if (memoFollows) {
        link[first] = -1;
    }
    trnLink = invMemoNo > 0 ? link[first + 2] : link[first];
}

void PostPositionChange(int iSell, qint32 account, qint16 dateA, qint16 dateB, double qty, double amountP,
                        const QString& symbol, qint16 formatAfter, double amountB, qint32 cashFlag,
                        const QString& extent, double fraction, const TrnLineSet& lines, int first,
                        qint32 idxCountBefore, const HoldingPosition* afterDay,
                        const std::vector<HoldingChange>* later, const QDate& tradeDay) {
    if (account == 0 || iSell == 0 || (iSell == 1 && dateA == 0 && dateB == 0)) return;
    LoadPositionAccount(account, iSell);
    AccountRec& a = CurAct;
    // The Accounts row as read: the write sends only what posting changed, over it (the month's
    // Balances values laid over CurAct are not what the row holds).
    const AccountRec before = g_positionRowAsStored;
    if (iSell > 0) a.Format_Type = formatAfter;
    const double oldCost = a.Budget[5], oldTax = a.Budget[0], oldQty = a.Budget[3], oldPrice = a.Budget[2];
    const qint16 oldEval = a.Dates[1];
    const bool liabEq = IsLiabEquityCode(a.Account_Code);
    const bool received = cashFlag < 0;
    const bool partial = extent == QLatin1String("1");
    auto& h = PostingHooks();
    const bool updatePrice = h.updatePrice ? h.updatePrice() : false;
    if (iSell == 1) {
        if (received) {
            const double k = liabEq ? 1 : -1;
            a.Budget[0] += amountB * k;
            a.Budget[1] += amountB;
            a.Budget[5] += amountB * k;
            a.Budget[3] += qty * k;
        } else {
            a.Budget[0] += amountB;
            a.Budget[5] += amountB;
            a.Budget[3] += qty;
        }
        // The symbol names a security that has none; a description the account holds stays (the
        // suite's user may have changed it since the statement was read).
        if (NullsToBlanks(a.Account_Desc).trimmed().isEmpty()) a.Account_Desc = symbol;
        if (h.addNewSymbol && h.addNewSymbol() && h.addSymbol) h.addSymbol(symbol);
        a.Dates[2] = dateA;
        if (!IsZeroShares(qty) && !IsZeroAmount(amountB) && a.Dates[1] < dateA && updatePrice)
            a.Budget[2] = PriceByFt(amountB / (qty * 100), a.Format_Type);
    } else {
        if (!IsZeroShares(qty) && !IsZeroAmount(amountP) && dateB > a.Dates[1] && updatePrice) {
            a.Budget[2] = PriceByFt(amountP / (qty * 100), a.Format_Type);
            a.Dates[1] = dateB;
        }
        if (received) {
            if (!partial && IsZeroAmount(qty * 10000)) {
                a.Budget[0] -= amountP;
                a.Budget[5] -= amountP;
            } else if (!partial) {
                a.Budget[1] = amountP;
                a.Budget[3] = qty;
                a.Dates[3] = dateB;
                if (a.Budget[5] == a.Budget[0] || IsZeroAmount(a.Budget[5])) a.Budget[5] = amountB;
                a.Budget[0] = amountB;
            } else {
                a.Budget[3] -= qty;
                // The basis sold is the day's holding's share: what is left is the rest, never a
                // basis made up from the price where the month's end holds none.
                double newTax;
                if (!afterDay && !IsZeroAmount(amountB) && IsZeroAmount(oldTax))
                    newTax = qty == 0 ? 0 : amountB / qty * a.Budget[3];
                else
                    newTax = oldTax - amountB;
                // The cost sold is the day's holding's share (the month's where no trade follows
                // the day in it).
                const double dayCost = afterDay ? oldCost - afterDay->cost : oldCost;
                const double dayTax = afterDay ? oldTax - afterDay->tax : oldTax;
                if (afterDay && IsZeroAmount(dayCost))
                    a.Budget[5] = oldCost + (dayTax - amountB); // the day's cost takes its basis left
                else if (!afterDay && IsZeroAmount(oldCost))
                    a.Budget[5] = newTax;
                else if (!afterDay && (IsZeroAmount(amountB) || IsZeroAmount(oldTax)))
                    a.Budget[5] = oldCost * (1 - fraction);
                else if (!afterDay)
                    a.Budget[5] = oldCost * (1 - amountB / oldTax);
                else if (IsZeroAmount(amountB) || IsZeroAmount(dayTax))
                    a.Budget[5] = oldCost - dayCost * fraction;
                else
                    a.Budget[5] = oldCost - dayCost * amountB / dayTax;
                a.Budget[0] = newTax;
            }
        } else {
            if (IsZeroAmount(a.Budget[1])) {
                if (a.Budget[0] < 0 && (a.Account_Code >= 0 && a.Account_Code < 10000))
                    a.Budget[1] = -a.Budget[0];
                else if (a.Budget[0] > 0 && liabEq)
                    a.Budget[1] = a.Budget[0];
            }
            if (!partial) {
                a.Budget[3] = qty;
                a.Dates[3] = a.Dates[2];
                a.Dates[2] = dateB;
                a.Budget[0] = amountB;
                a.Budget[5] = amountB;
            } else {
                const double k = liabEq ? 1 : -1;
                a.Budget[1] -= RoundToWhole(a.Budget[1] * fraction);
                a.Budget[3] -= k * qty;
                a.Budget[0] -= RoundToWhole((a.Budget[0] - (afterDay ? afterDay->tax : 0)) * fraction);
                a.Budget[5] -= RoundToWhole((a.Budget[5] - (afterDay ? afterDay->cost : 0)) * fraction);
            }
        }
    }
    const int month = std::max(0, PostMonthOf());
    const double newCost = a.Budget[5], newTax = a.Budget[0], newQty = a.Budget[3], newPrice = a.Budget[2];
    const qint16 newEval = a.Dates[1];
    const qint32 number = a.Account_No;
    a.MonthFrom = 0;
    a.BalanceKind = 0;                   // the balances are the lines' business: write the account row only
    const double sign = liabEq ? -1 : 1; // the read turned a liability's or equity's amounts over
    // The trade's change, signs as stored, goes into its month and everything after it: the later
    // months and years hold the trade too, and the Accounts row ends where the latest year does.
    PositionChange change;
    change.cost = sign * (newCost - oldCost);
    change.tax = sign * (newTax - oldTax);
    change.qty = sign * (newQty - oldQty);
    const bool priceMoved = std::abs(newPrice - oldPrice) >= 0.01;
    // A partial sale values the Accounts row only; its months keep their valuation.
    if (!(iSell == 7 && partial) && (priceMoved || newEval != oldEval))
        change.valuation =
            std::make_pair(sign * (priceMoved ? newPrice : oldPrice), PackedDateToDate(newEval));
    // Judged by the trade's day: a sale of the whole holding closes what the day held, whatever
    // its record keeps (a cover's record holds the shares covered).
    change.day = tradeDay.isValid() ? tradeDay : PackedDateToDate(iSell == 1 ? dateA : dateB);
    change.later = later;
    change.trade = true;
    if (iSell == 7 && !partial && !(received && IsZeroAmount(qty * 10000))) change.closes = true;
    else if (iSell == 7 && !partial) change.shares = 0;
    InvalidateActList();
    ACTReverseSigns();
    HoldingPosition latest;
    const bool moved = change.Any();
    if (moved && !ApplyPositionChange(number, CurYear, month, change, latest, false)) {
        if (!PositionRefusal().isEmpty()) throw PositionRefused(PositionRefusal());
        Check(false, QStringLiteral("position"));
    }
    if (!moved && change.closes) {
        // A complete sale whose record keeps the month's figures writes no row: the unit's last
        // check still re-derives the lot and its record.
        UnitHoldingChange closing{number, CurYear, std::clamp(month, 0, 12), change.day, 0, true};
        closing.rows = true;
        closing.event = true;
        NoteUnitHoldingChange(closing);
    }
    TakeTheTradesChange(a, before, sign, newCost - oldCost, newTax - oldTax, newQty - oldQty);
    if (moved) {
        a.Budget[5] = latest.cost;
        a.Budget[0] = latest.tax;
        a.Budget[3] = latest.qty;
    }
    Check(ACTFileWritePosted(before), QStringLiteral("security account"));
    if (iSell == 7 && partial)
        AddSoldLotAccount(number, qty, lines, first, dateB, symbol, idxCountBefore, afterDay,
                          std::make_pair(RoundToWhole(oldTax - newTax), RoundToWhole(oldCost - newCost)));
}

void PlaceNewAccounts(qint32& idxCountBefore) {
    if (ActIdxList.empty() || ActIdxList[0] <= idxCountBefore) return;
    for (qint32 i = 1; i <= ActIdxList[0]; ++i)
        ActIdxList[i] = std::abs(ActIdxList[i]);
    COAIdxArrays chart;
    GRPIDXSQLReadAll(chart);
    for (qint32 i = 1; i <= ActIdxList[0]; ++i) {
        const qint32 a = ActIdxList[i];
        GrowCache(a);
        const long cached = ActCodeCache()[a];
        if (!(cached < 0 && cached != kUnknownActCode)) continue;
        const qint32 code = static_cast<qint32>(-cached);
        const qint32 n = chart.Account_Code.empty() ? 0 : chart.Account_Code[0];
        qint32 place = 0, parent = 0;
        qint16 groupType = 4;
        bool seen = false;
        for (qint32 r = n; r >= 1; --r) {
            if (chart.Account_Code[r] != code) continue;
            if (code > 2701) {
                place = r;
                break;
            }
            if (!seen) {
                seen = true;
                CurAct.Account_No = a;
                CurAct.BalanceKind = 0;
                ACTFileRead();
                parent = CurAct.Checks[0];
                if (parent < 1) {
                    place = r;
                    break;
                }
                CurAct.Checks[0] = 0;
                Check(ACTFileClearLotParent(a, parent), QStringLiteral("lot parent link"));
            }
            if (chart.Group_No[r] == parent && chart.Group_Type[r] >= 4) {
                place = r;
                groupType = chart.Group_Type[r];
                break;
            }
        }
        if (place == 0) {
            if (seen) ActCodeCache()[a] = code;
            continue;
        }
        ActCodeCache()[a] = code;
        // The tax code and report section come from the row found by code; the by-name move
        // only passes rows of the same code.
        qint16 tax = chart.Tax_Code[place];
        const qint16 pass = chart.Pass[place];
        if (PostingHooks().addSectoCOA && PostingHooks().addSectoCOA() == 3)
            place = PlaceByName(chart, place, code, ACTNameOf(a).trimmed());
        if (code == 2701) {
            CurAct.Account_No = a;
            CurAct.BalanceKind = 0;
            ACTFileRead();
            const qint16 ft = CurAct.Format_Type;
            tax = (ft == 11 || ft == 13 || ft == 43) ? 127 : 0;
        }
        Check(GRPIDXAdd(place + 1, code, groupType, tax, pass, a) == IndexResult::Changed,
              QStringLiteral("chart entry"));
        GRPIDXSQLReadAll(chart);
    }
    idxCountBefore = ActIdxList[0];
}

} // namespace mv
