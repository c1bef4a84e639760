#include "accounts/chartwin/chart_data.h"

#include "accounts/chartwin/chart_keys.h"
#include "data/accounts/account_index.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/coa_table.h"
#include "shell/globals.h"
#include "shell/hourglass.h"

#include <array>
#include <cmath>

namespace mv {

QString ChartData::GroupName(qint32 groupNo) const {
    return groupNo >= 0 && size_t(groupNo) < GroupNames.size() ? GroupNames[size_t(groupNo)] : QString();
}
qint16 ChartData::GroupFormat(qint32 groupNo) const {
    return groupNo >= 0 && size_t(groupNo) < GroupFormats.size() ? GroupFormats[size_t(groupNo)] : qint16(0);
}
void ChartData::SetGroup(qint32 groupNo, const QString& name, qint16 format) {
    if (groupNo < 0) return;
    if (size_t(groupNo) >= GroupNames.size()) {
        GroupNames.resize(size_t(groupNo) + 1);
        GroupFormats.resize(size_t(groupNo) + 1);
    }
    GroupNames[size_t(groupNo)] = name;
    GroupFormats[size_t(groupNo)] = format;
}
const AccountInfo& ChartData::Account(qint32 accountNo) const {
    static const AccountInfo empty;
    if (accountNo >= 0 && accountNo <= kMaxChartAccountNo) return Accounts[size_t(accountNo)];
    const auto it = HighAccounts.find(accountNo);
    return it == HighAccounts.end() ? empty : it->second;
}
AccountInfo* ChartData::AccountAt(qint32 accountNo) {
    if (accountNo >= 0 && accountNo <= kMaxChartAccountNo) return &Accounts[size_t(accountNo)];
    const auto it = HighAccounts.find(accountNo);
    return it == HighAccounts.end() ? nullptr : &it->second;
}
AccountInfo* ChartData::AccountSlot(qint32 accountNo) {
    if (accountNo < 0) return nullptr;
    if (accountNo <= kMaxChartAccountNo) return &Accounts[size_t(accountNo)];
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
    if (AcctQualifierText().isEmpty() || !ChartQualifier().passes) return true;
    return ChartQualifier().passes(accountName);
}
QString QualifierOfActName(const QString& accountName) {
    if (ChartQualifier().qualifierOfName) return ChartQualifier().qualifierOfName(accountName);
    const int slash = accountName.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : accountName.mid(slash + 1).trimmed();
}

// ---- loaders

qint32 ChartCount(const COAIdxArrays& chart) {
    return chart.Account_Code.empty() ? 0 : chart.Account_Code[0];
}

void LoadGroupNames(ChartData& data) {
    RecordsetVar rs;
    short found = 0;
    GRPSQLRangeOpen(rs, found);
    while (found) {
        GroupRec rec;
        GRPSQLRangeRead(rs, rec, found);
        if (!found) break;
        QString name = rec.Group_Name;
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        data.SetGroup(rec.Group_No, name, rec.Format_Type);
    }
    GRPSQLRangeClose(rs);
}

void LoadAccountInfo(ChartData& data) {
    RecordsetVar rs;
    short found = 0;
    ACTSQLRangeOpen(rs, found, 0, 0);
    std::array<qint32, 4> checks{};
    std::array<qint16, 4> dates{};
    std::array<double, 13> amounts{};
    while (found) {
        qint32 account = 0, code = 0;
        QString name, desc, from, to;
        qint16 format = 0;
        bool cashFlow = false;
        ACTSQLRangeNextYears(rs, account, name, code, checks, dates, amounts, desc, format, cashFlow, from,
                             to, found);
        if (!found) break;
        AccountInfo* a = data.AccountSlot(account);
        if (!a) continue;
        const int s = BalanceSignOfCode(code);
        a->name = name;
        a->accountCode = code;
        a->formatType = format;
        a->activeFrom = from;
        a->activeTo = to;
        a->lastCheckNo = checks[0];
        a->evalDate = dates[1];
        a->dateAcquired = dates[2];
        a->dateSold = dates[3];
        a->description = desc;
        a->taxBasis = s * amounts[0];
        a->proceeds = s * amounts[1];
        a->price = s * amounts[2];
        a->qty = s * amounts[3];
        a->costBasis = s * amounts[5];
    }
    ACTSQLRangeClose(rs);
}

void LoadAccountBalances(ChartData& data) {
    RecordsetVar rs;
    bool found = false;
    BALSQLRangeOpen(rs, CurYear, found);
    std::array<double, 13> balance{}, budget{}, cost{}, tax{}, qty{}, price{};
    std::array<qint16, 13> evalDate{};
    const int m = std::clamp(CurMonthNo, 0, 12);
    while (found) {
        qint32 account = 0;
        double payment = 0;
        BALSQLRangeNext(rs, account, 4, 0, 12, balance, budget, payment, cost, tax, qty, price, evalDate,
                        found);
        if (!found) break;
        AccountInfo* a = data.AccountAt(account);
        if (!a) continue;
        const int s = BalanceSignOfCode(a->accountCode);
        a->currentBalance = s * balance[size_t(m)];
        a->startBalance = s * balance[0];
        a->payment = s * payment;
        a->price = s * price[size_t(m)];
        a->costBasis = s * cost[size_t(m)];
        a->taxBasis = s * tax[size_t(m)];
        a->qty = s * qty[size_t(m)];
        a->evalDate = evalDate[size_t(m)];
    }
    BALSQLRangeClose(rs);
}

void MarkQualifiedRows(ChartData& data, const COAIdxArrays& chart) {
    const qint32 count = ChartCount(chart);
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

void SetChartLoader(ChartLoader loader) {
    Loader() = std::move(loader);
}

void LoadChartDataFromTables(COAIdxArrays& chart, ChartData& data) {
    chart = COAIdxArrays{};
    chart.Account_Code.assign(2, 0);
    chart.Group_Type.assign(2, 0);
    chart.Tax_Code.assign(2, 0);
    chart.Pass.assign(2, 0);
    chart.Group_No.assign(2, 0);
    data.GroupNames.assign(2049, QString());
    data.GroupFormats.assign(2049, 0);
    // Every entry starts empty, so an account gone since the last load keeps no old figures.
    data.Accounts.assign(size_t(kMaxChartAccountNo) + 1, AccountInfo{});
    data.HighAccounts.clear();
    HourglassOn();
    LoadActIdx();
    GRPIDXSQLReadAll(chart);
    HourglassOff();
    LoadGroupNames(data);
    LoadAccountInfo(data);
    LoadAccountBalances(data);
}

void LoadChartData(COAIdxArrays& chart, ChartData& data) {
    if (Loader())
        Loader()(chart, data);
    else
        LoadChartDataFromTables(chart, data);
}

} // namespace mv
