#pragma once
// Account classes by account code (the five-digit chart number users see). The code alone
// decides the class and the sign its amounts carry; the table modules, the account lists and
// the chart all ask these tests.
#include <QString>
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
// 0 to 19999: asset, liability or equity.
bool IsBalSheetCode(qint32 code);
// 0 to 9999.
bool IsAssetCode(qint32 code);
// 30000 and above.
bool IsExpenseCode(qint32 code);
// Exactly 10000, or 13000 to 13999: the codes offered for the unrealized gain account.
bool IsUnrealGainCode(qint32 code);
// code \ 10000: 0 assets, 1 liabilities and equity, 2 income, 3 expenses.
qint16 MajorClassofCode(qint32 code);
// "Asset", "Liability", "Equity", "Income", "Expense"; "Invalid Class" and the number in
// sign-column form for any other class number ("Invalid Class 5", "Invalid Class-1").
QString ClassNamebyNo(qint16 classNo);

// The special journal account codes, each list a test of its own (bounds inclusive).
bool IsCheckJnl(qint32 code);        // 102-105, 2504
bool IsBankIDJnl(qint32 code);       // 120-130, 2506-2510
bool IsCreditCardJnl(qint32 code);   // 10101-10105, 10140, 12501
bool IsJnlCode101(qint32 code);      // 101, 2502
bool IsJEJnl(qint32 code);           // 195-197, 2595-2597
bool IsInvNoJnl(qint32 code);        // 180, 2515
bool IsRefNoJnl(qint32 code);        // 10110, 12502, 12510
bool IsJnlCode170(qint32 code);      // 170
bool IsJnlCode400(qint32 code);      // 400-406, 410, 412, 414, 416-424, 490-495
bool IsBankStyleJnl(qint32 code);    // 102-130, 2504-2510
bool IsTransferClrCode(qint32 code); // 190, 199, 2590, 2599

} // namespace mv
