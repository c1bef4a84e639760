/*
 * Turns one fixed table into the two structures a chart loader must fill. GalleryChart walks kRows
 * once, from top to bottom: each row takes a slot in the parallel index arrays, then rows of type
 * 1 to 3 go to the group names and rows of type 4 to the account records. Both outputs are reset
 * first, so a second load starts from the same state as the first.
 */
#pragma once
// The household chart both chart windows are shown on in the gallery: classes, groups,
// categories and accounts with their balances, handed to the chart windows as their loader.
#include "accounts/chartwin/chart_data.h"
#include "data/accounts/account_index.h"

#include <iterator>

namespace gallery {

// The type is the depth in the tree: 1 class, 2 group, 3 category, 4 account. Types 1 to 3 share
// one run of numbers and accounts have their own, so number 1 is both Assets and the checking
// account.
struct GalleryRow {
    int type, number, code;
    const char* name;
    int format;
    double start, current; // dollars in the user's sign
};

// No row names its parent: an account repeats the code of the category above it, so keep rows in
// outline order. The opening equity balances the starts: 36180.10 of assets less 150 on the Visa
// is 36030.10. The shots list accounts 1 to 12 in ActIdxList, which must grow with this table.
inline const GalleryRow kRows[] = {
    {1, 1, 1000, "Assets", 0, 0, 0},
    {2, 2, 1000, "Current Assets", 0, 0, 0},
    {3, 12, 1100, "Cash and Bank", 1, 0, 0},
    {4, 1, 1100, "Checking - First Bank", 1, 2450.10, 3120.55},
    {4, 2, 1100, "Savings/JOINT", 1, 10000, 10125.40},
    {3, 13, 1500, "Brokerage", 44, 0, 0},
    {4, 3, 1500, "Brokerage Cash", 44, 530.00, 812.35},
    {4, 4, 1500, "IBM Stock", 7, 15200, 16980.20},
    {4, 5, 1500, "Treasury Fund", 10, 8000, 8040.00},
    {1, 3, 10000, "Liabilities", 0, 0, 0},
    {2, 4, 10000, "Short Term", 0, 0, 0},
    {3, 15, 10100, "Credit Cards", 0, 0, 0},
    {4, 6, 10100, "Visa", 0, 150, 412.77},
    {1, 5, 13000, "Equity", 0, 0, 0},
    {2, 6, 13000, "Capital", 0, 0, 0},
    {3, 16, 13100, "Opening Balances", 0, 0, 0},
    {4, 7, 13100, "Opening Balance Equity", 0, 36030.10, 36030.10},
    {1, 7, 20000, "Income", 0, 0, 0},
    {2, 8, 20000, "Earned Income", 0, 0, 0},
    {3, 17, 20100, "Wages", 0, 0, 0},
    {4, 8, 20100, "Salary", 0, 0, 14250.00},
    {4, 9, 20100, "Bonus", 0, 0, 1500.00},
    {1, 9, 30000, "Expenses", 0, 0, 0},
    {2, 10, 30000, "Household", 0, 0, 0},
    {3, 18, 30100, "Food", 0, 0, 0},
    {4, 10, 30100, "Groceries", 0, 0, 1287.44},
    {3, 19, 30200, "Utilities", 0, 0, 0},
    {4, 11, 30200, "Electricity", 0, 0, 312.10},
    {4, 12, 30200, "Water", 0, 0, 96.00},
};

inline void GalleryChart(mv::COAIdxArrays& chart, mv::ChartData& data) {
    const int n = int(std::size(kRows));
    chart = mv::COAIdxArrays{};
    // One element more than there are rows, because positions count from 1.
    chart.Account_Code.assign(size_t(n) + 1, 0);
    chart.Group_Type.assign(size_t(n) + 1, 0);
    chart.Tax_Code.assign(size_t(n) + 1, 0);
    chart.Pass.assign(size_t(n) + 1, 1);
    chart.Group_No.assign(size_t(n) + 1, 0);
    // Element 0 holds the row count, so the first row's code is at 1.
    chart.Account_Code[0] = n;
    data = mv::ChartData{};
    for (int i = 0; i < n; ++i) {
        const GalleryRow& r = kRows[i];
        const size_t p = size_t(i) + 1;
        chart.Account_Code[p] = r.code;
        chart.Group_Type[p] = qint16(r.type);
        chart.Group_No[p] = r.number;
        if (r.type < 4) {
            data.SetGroup(r.number, QString::fromUtf8(r.name), qint16(r.format));
            continue;
        }
        mv::AccountInfo& a = *data.AccountAt(r.number);
        a.name = QString::fromUtf8(r.name);
        a.accountCode = r.code;
        // Accounts coded 20000 and up, the income and expenses, get format 0 whatever their row
        // says.
        a.formatType = qint16(r.code < 20000 ? r.format : 0);
        // Dollars become cents: 2450.10 is stored as 245010.
        a.startBalance = r.start * 100;
        a.currentBalance = r.current * 100;
    }
}

} // namespace gallery
