/*
 * Fills a ChartData from the database tables and marks which chart rows the account qualifier lets
 * through. A load empties the old entries, reads the chart index, then adds group names, account
 * facts and the current year's figures in separate scans. The account scan must come before the
 * balance scan, which takes the sign of its amounts from the account code already stored in the
 * entry. Marking rows is a separate step that needs both the loaded index and the account names.
 * The qualifier and the loader are process-wide hooks that fall back to plain behaviour when
 * unset.
 */
#include "accounts/chartwin/chart_data.h"

#include "accounts/chartwin/chart_keys.h"
#include "data/accounts/account_classes.h"
#include "data/accounts/account_index.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/coa_table.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"

#include <array>
#include <cmath>
#include <set>

namespace mv {

QString ChartData::GroupName(qint32 groupNo) const {
    return groupNo >= 0 && size_t(groupNo) < GroupNames.size() ? GroupNames[size_t(groupNo)] : QString();
}
qint16 ChartData::GroupFormat(qint32 groupNo) const {
    return groupNo >= 0 && size_t(groupNo) < GroupFormats.size() ? GroupFormats[size_t(groupNo)] : qint16(0);
}
void ChartData::SetGroup(qint32 groupNo, const QString& name, qint16 format) {
    if (groupNo < 0) return;
    // Both vectors are resized on the size of GroupNames alone, so they must be kept at equal
    // length.
    if (size_t(groupNo) >= GroupNames.size()) {
        GroupNames.resize(size_t(groupNo) + 1);
        GroupFormats.resize(size_t(groupNo) + 1);
    }
    GroupNames[size_t(groupNo)] = name;
    GroupFormats[size_t(groupNo)] = format;
}
// Never grows the store: a number without an entry yields one shared empty object, so reading is
// free of side effects.
const AccountInfo& ChartData::Account(qint32 accountNo) const {
    static const AccountInfo empty;
    if (accountNo >= 0 && accountNo <= kMaxChartAccountNo)
        return size_t(accountNo) < Accounts.size() ? Accounts[size_t(accountNo)] : empty;
    const auto it = HighAccounts.find(accountNo);
    return it == HighAccounts.end() ? empty : it->second;
}
// Grows the deque up to the number asked for, so account 120 in an empty store makes 121 entries.
// Above 30000 it only finds what AccountSlot has already made, and callers must handle null.
AccountInfo* ChartData::AccountAt(qint32 accountNo) {
    if (accountNo >= 0 && accountNo <= kMaxChartAccountNo) {
        if (size_t(accountNo) >= Accounts.size()) Accounts.resize(size_t(accountNo) + 1);
        return &Accounts[size_t(accountNo)];
    }
    const auto it = HighAccounts.find(accountNo);
    return it == HighAccounts.end() ? nullptr : &it->second;
}
AccountInfo* ChartData::AccountSlot(qint32 accountNo) {
    if (accountNo < 0) return nullptr;
    if (accountNo <= kMaxChartAccountNo) return AccountAt(accountNo);
    // Inserts an empty entry on first use; pointers to map elements stay valid when later inserts
    // rehash it.
    return &HighAccounts[accountNo];
}

// ---- the qualifier

ChartQualifierHooks& ChartQualifier() {
    static ChartQualifierHooks hooks;
    return hooks;
}
void ResetChartQualifier() {
    ChartQualifier() = ChartQualifierHooks{};
}
QString AcctQualifierText() {
    return ChartQualifier().pattern ? ChartQualifier().pattern() : QString();
}
QString AcctQualCaptionText() {
    return ChartQualifier().caption ? ChartQualifier().caption() : QString();
}
bool AccountPassesQualifier(const QString& accountName) {
    // Filtering needs both a pattern text and a test function; with either absent every account
    // passes.
    if (AcctQualifierText().isEmpty() || !ChartQualifier().passes) return true;
    return ChartQualifier().passes(accountName);
}
QString QualifierOfActName(const QString& accountName) {
    if (ChartQualifier().qualifierOfName) return ChartQualifier().qualifierOfName(accountName);
    // Only the first slash splits, so "A/B/C" gives "B/C".
    const int slash = accountName.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : accountName.mid(slash + 1).trimmed();
}

// ---- loaders

qint32 ChartCount(const COAIdxArrays& chart) {
    return chart.Account_Code.empty() ? 0 : chart.Account_Code[0];
}

void LoadGroupNames(ChartData& data) {
    ForEachGroupRow([&data](GroupRec& rec) {
        QString name = rec.Group_Name;
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        data.SetGroup(rec.Group_No, name, rec.Format_Type);
    });
}

namespace {

// Leaves both balances and the payment alone, since those come from the year's balance row.
// Amounts are multiplied by the sign of the account code, so a stored -5000 under sign -1 is held
// as 5000.
void FillAccountInfo(AccountInfo& a, const AccountRow& r) {
    const int s = BalanceSignOfCode(r.code);
    a.name = r.name;
    a.accountCode = r.code;
    a.formatType = r.formatType;
    a.activeFrom = ACTStartYearText(r.activeFrom);
    a.activeTo = ACTDeleteYearText(r.activeTo);
    a.lastCheckNo = r.checks[0];
    a.evalDate = r.dates[1];
    a.dateAcquired = r.dates[2];
    a.dateSold = r.dates[3];
    a.description = r.desc;
    a.taxBasis = s * r.amounts[0];
    a.proceeds = s * r.amounts[1];
    a.price = s * r.amounts[2];
    a.qty = s * r.amounts[3];
    a.costBasis = s * r.amounts[5];
}

// Requires accountCode to be set already, because the sign comes from the entry and not from the
// balance row. Slot 0 holds the start balance and the clamp keeps the month a valid index: month 0
// makes the current balance equal the start balance. The values replace those FillAccountInfo took
// from the account row.
void FillAccountBalances(AccountInfo& a, const BalanceScanRow& r) {
    const int m = std::clamp(CurMonthNo, 0, 12);
    const int s = BalanceSignOfCode(a.accountCode);
    a.currentBalance = s * r.balance[size_t(m)];
    a.startBalance = s * r.balance[0];
    a.payment = s * r.payment;
    a.price = s * r.price[size_t(m)];
    a.costBasis = s * r.cost[size_t(m)];
    a.taxBasis = s * r.tax[size_t(m)];
    a.qty = s * r.qty[size_t(m)];
    a.evalDate = r.evalDate[size_t(m)];
}

// Takes unsigned-adjusted figures and applies the sign itself. Balances are not touched, and an
// invalid date becomes 0.
void FillAccountPosition(AccountInfo& a, const HoldingPosition& p) {
    const int s = BalanceSignOfCode(a.accountCode);
    a.price = s * p.price;
    a.costBasis = s * p.cost;
    a.taxBasis = s * p.tax;
    a.qty = s * p.qty;
    a.evalDate = p.evalDate.isValid() ? DateToPacked(p.evalDate) : 0;
}

} // namespace

void LoadAccountInfo(ChartData& data) {
    ForEachAccountRow([&data](const AccountRow& r) {
        if (AccountInfo* a = data.AccountSlot(r.account)) FillAccountInfo(*a, r);
    });
}

void LoadAccountBalances(ChartData& data) {
    // Remembers accounts that have a balance row, so the holdings pass below cannot overwrite
    // their figures.
    std::set<qint32> withRow;
    ForEachBalanceRow(CurYear, [&](const BalanceScanRow& r) {
        withRow.insert(r.account);
        if (AccountInfo* a = data.AccountAt(r.account)) FillAccountBalances(*a, r);
    });
    // An account without the year's row shows what it held then, not its Accounts row after
    // later years' trades.
    const int m = std::clamp(CurMonthNo, 0, 12);
    ForEachHoldingAt(CurYear, m, [&](qint32 account, const HoldingPosition& p) {
        if (withRow.count(account)) return;
        if (AccountInfo* a = data.AccountAt(account)) FillAccountPosition(*a, p);
    });
}

AccountInfo ReadStoredAccountInfo(qint32 account, bool& live) {
    AccountInfo a;
    const AccountRow r = ReadAccountRow(account);
    const QString name = r.name.trimmed();
    live = !name.isEmpty() && r.code != 0 && !name.startsWith(QStringLiteral("~Del"));
    FillAccountInfo(a, r);
    if (!BALSQLExist(account, CurYear)) {
        // No row of the year: what the account held then, from the year before or the Accounts
        // row less what later years changed.
        if (IsIncExpCode(r.code)) return a;
        // Built from the raw row amounts, not from the fields of the entry, which already carry
        // the sign; FillAccountPosition would otherwise apply it twice.
        HoldingPosition row;
        row.tax = r.amounts[0];
        row.price = r.amounts[2];
        row.qty = r.amounts[3];
        row.cost = r.amounts[5];
        row.evalDate = PackedDateToDate(r.dates[1]);
        FillAccountPosition(a,
                            BALSQLReadHolding(account, CurYear, ReadLock::None, row).At(CurYear, CurMonthNo));
        return a;
    }
    BalanceScanRow b;
    b.account = account;
    BALSQLReadAll(account, 4, CurYear, b.balance, b.budget, b.payment, b.cost, b.tax, b.qty, b.price, b.evalDate);
    FillAccountBalances(a, b);
    return a;
}

// Walks from the last row up, because a heading stands above its members and must know whether any
// was shown. With rows of types 1, 2, 3, 4 and a passing account at 4, row 4 sets accountShown,
// row 3 uses it and sets categoryShown, and row 2 uses that. Each heading clears the flag it uses
// so the next one above starts fresh. Headings with nothing shown beneath stay unmarked even
// without a filter.
void MarkQualifiedRows(ChartData& data, const COAIdxArrays& chart) {
    const qint32 count = ChartCount(chart);
    // Positions count from 1, so one extra element is needed; element 0 stays false.
    data.QualifiedRows.assign(size_t(std::max<qint32>(count, 0)) + 1, false);
    const bool filtered = !AcctQualifierText().isEmpty();
    bool accountShown = false, categoryShown = false;
    for (qint32 p = count; p >= 1; --p) {
        switch (chart.Group_Type[size_t(p)]) {
        case 1:
            data.QualifiedRows[size_t(p)] = true;
            break;
        case 4:
            if (!filtered || AccountPassesQualifier(data.Account(chart.Group_No[size_t(p)]).name)) {
                data.QualifiedRows[size_t(p)] = true;
                accountShown = true;
            }
            break;
        case 3:
            if (accountShown) {
                accountShown = false;
                data.QualifiedRows[size_t(p)] = true;
                categoryShown = true;
            }
            break;
        case 2:
            if (categoryShown) {
                categoryShown = false;
                data.QualifiedRows[size_t(p)] = true;
            }
            break;
        default:
            break;
        }
    }
}

namespace {
ChartLoader& Loader() {
    static ChartLoader loader;
    return loader;
}
} // namespace

// Setting an empty loader brings back the load from the tables.
void SetChartLoader(ChartLoader loader) {
    Loader() = std::move(loader);
}

void LoadChartDataFromTables(COAIdxArrays& chart, ChartData& data) {
    chart = COAIdxArrays{};
    // Two zeroed elements give a row count of 0 and a blank first row before the index is read.
    chart.Account_Code.assign(2, 0);
    chart.Group_Type.assign(2, 0);
    chart.Tax_Code.assign(2, 0);
    chart.Pass.assign(2, 0);
    chart.Group_No.assign(2, 0);
    data.GroupNames.assign(2049, QString());
    data.GroupFormats.assign(2049, 0);
    // Every entry starts empty, so an account gone since the last load keeps no old figures.
    data.Accounts.clear();
    data.HighAccounts.clear();
    HourglassOn();
    LoadActIdx();
    GRPIDXSQLReadAll(chart);
    HourglassOff();
    LoadGroupNames(data);
    // Must run before the balances: it makes the entries above 30000, which the next scan can only
    // look up, and stores the codes that decide the sign.
    LoadAccountInfo(data);
    LoadAccountBalances(data);
}

// QualifiedRows is not rebuilt by the table load, so MarkQualifiedRows has to run again
// afterwards.
void LoadChartData(COAIdxArrays& chart, ChartData& data) {
    if (Loader())
        Loader()(chart, data);
    else
        LoadChartDataFromTables(chart, data);
}

} // namespace mv
