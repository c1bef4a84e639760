#pragma once
// What a chart window holds of the chart while it is open: the headings' names and format
// types by group number, one entry of account facts per account number (0 to 30000; made up to
// the highest number written, so a small chart costs little to open), and the rows the account
// qualifier lets through. Loaded once per load or refresh, each table read in
// one scan; building the tree and filling the grid read only this and the chart index.
// Account numbers above 30000 (the account list shows them too) are kept aside by number.
#include "data/accounts/coa_index.h"

#include <QString>

#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

namespace mv {

inline constexpr qint32 kMaxChartAccountNo = 30000;

// The facts of one account; amounts in the user's sign (credit classes turned), money in cents.
struct AccountInfo {
    QString name;
    qint32 accountCode = 0;
    qint16 formatType = 0;
    QString activeFrom = QStringLiteral(" ");
    QString activeTo = QStringLiteral(" ");
    double startBalance = 0;
    double currentBalance = 0;
    double payment = 0;
    double price = 0;
    qint16 evalDate = 0;
    qint32 lastCheckNo = 0;
    qint16 dateAcquired = 0;
    double costBasis = 0;
    double taxBasis = 0;
    double qty = 0;
    qint16 dateSold = 0;
    double proceeds = 0;
    QString description;
};

struct ChartData {
    std::vector<QString> GroupNames = std::vector<QString>(2049);
    std::vector<qint16> GroupFormats = std::vector<qint16>(2049);
    // Grown at the end only: an entry once handed out stays where it is.
    std::deque<AccountInfo> Accounts;
    std::unordered_map<qint32, AccountInfo> HighAccounts;
    // Per chart position: true when the row passes the account qualifier.
    std::vector<bool> QualifiedRows;

    // The group name and format of a number, "" and 0 outside the tables.
    QString GroupName(qint32 groupNo) const;
    qint16 GroupFormat(qint32 groupNo) const;
    void SetGroup(qint32 groupNo, const QString& name, qint16 format);
    // The entry of an account number; an empty entry for a number that has none.
    const AccountInfo& Account(qint32 accountNo) const;
    AccountInfo* AccountAt(qint32 accountNo);
    // The entry, made when a number above 30000 has none yet (null for negative numbers).
    AccountInfo* AccountSlot(qint32 accountNo);
};

// The account qualifier as the chart windows use it. Unset members: no qualifier is set
// (every account passes, the caption is empty) and there is no dialog.
struct ChartQualifierHooks {
    std::function<QString()> pattern;                                   // AcctQualifier
    std::function<QString()> caption;                                   // AcctQualCaption
    std::function<bool(const QString& accountName)> passes;             // AcctPassesQualifier on the name
    std::function<void()> showDialog;                                   // ShowAcctQualDialog
    std::function<short()> exclude;                                     // settings slot 45
    std::function<QString(const QString& accountName)> qualifierOfName; // QualifierFromActName
};
ChartQualifierHooks& ChartQualifier();
void ResetChartQualifier();
QString AcctQualifierText();
QString AcctQualCaptionText();
bool AccountPassesQualifier(const QString& accountName);
// The trimmed text after the name's first "/", "" when there is none.
QString QualifierOfActName(const QString& accountName);

// The loaders of a chart window (each one scan of its table).
void LoadGroupNames(ChartData& data);
void LoadAccountInfo(ChartData& data);
void LoadAccountBalances(ChartData& data);
// One account's facts as stored now, in the form the loaders give them; `live` false when the
// account is gone or deleted.
AccountInfo ReadStoredAccountInfo(qint32 account, bool& live);
// Marks the rows shown under the current qualifier: every class; an account that passes; a
// category with a shown account; a group with a shown category.
void MarkQualifiedRows(ChartData& data, const COAIdxArrays& chart);

// The whole load: the chart index (into `chart`) and ActIdxList again, then the three scans.
// Replaceable so the gallery and tests can show a chart of their own.
using ChartLoader = std::function<void(COAIdxArrays& chart, ChartData& data)>;
void SetChartLoader(ChartLoader loader);
void LoadChartData(COAIdxArrays& chart, ChartData& data);
void LoadChartDataFromTables(COAIdxArrays& chart, ChartData& data);

// The number of chart rows (element 0 of Account_Code), 0 when not loaded.
qint32 ChartCount(const COAIdxArrays& chart);

} // namespace mv
