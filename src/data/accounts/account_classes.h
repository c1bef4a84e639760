#pragma once
// Account classes by account code (the five-digit chart number users see). The code alone
// decides the class and the sign its amounts carry; the table modules, the account lists and
// the chart all ask these tests.
#include <QtGlobal>

namespace mv {

// The classes, with the codes of each.
enum ActClassCodes : qint16 {
    ActClassAsset = 0,     // 0 to 9999
    ActClassLiability = 1, // 10000 to 12999
    ActClassEquity = 2,    // 13000 to 19999
    ActClassIncome = 3,    // 20000 to 29999
    ActClassExpense = 4,   // 30000 and up
};

// Bounds of the class ranges (inclusive lower bounds).
inline constexpr qint32 kFirstLiabilityCode = 10000;
inline constexpr qint32 kFirstEquityCode = 13000;
inline constexpr qint32 kFirstIncomeCode = 20000;
inline constexpr qint32 kFirstExpenseCode = 30000;

// code \ 10000, plus 1 above 12999: 0 asset ... 4 expense; 40000 and up give 5 and more,
// negative codes above -10000 give 0.
qint16 ClassofCode(qint32 code);
// 20000 to 29999.
bool IsIncomeCode(qint32 code);
// 20000 and above: an income-statement account (no detail columns, budgets instead).
bool IsIncExpCode(qint32 code);
// 10000 to 19999.
bool IsLiabEquityCode(qint32 code);
// 10000 to 29999: amounts held with the opposite sign.
bool IsCreditClassCode(qint32 code);

} // namespace mv
