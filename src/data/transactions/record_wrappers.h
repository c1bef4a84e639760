#pragma once
// The record-style interface the older procedures use: the current account CurAct read and
// written by number through the Accounts and Balances tables, transactions read and written
// with the standard data-access error report, and two account-index helpers.
#include "data/core/sql_exec.h"

#include <QDate>
#include <QString>

#include <array>

namespace mv {

// The current-account record. Money in whole cents.
struct AccountRec {
    QString Account_Name = QString(255, QLatin1Char(' ')); // exactly 255 characters, blank-padded
    std::array<qint32, 4> Checks{};                        // 0: last check number
    std::array<qint16, 4> Dates{};                         // 1 valuation, 2 acquired, 3 sold
    // The stored dates behind Dates as last read: a packed date covers fewer years than the
    // table, so an unchanged packed date is written back as the stored date.
    std::array<QDate, 4> StoredDates{};
    qint32 Account_Code = 0;
    qint16 Format_Type = 0;
    qint32 Account_No = 0;
    qint16 MonthFrom = 0; // month range of the sign reversal (0 to 12)
    qint16 MonthTo = 0;
    qint16 BalanceKind = 0; // 2 budget and payment, 3 balances, 4 both, other: account row only
    double Payment = 0;
    std::array<double, 13> Balance{};
    // Income and expense accounts (and number -1): budgets by month. Others: elements 0 to 5
    // are tax basis, proceeds, price, quantity, form number and cost basis.
    std::array<double, 13> Budget{};
    QString Account_Desc;
    qint16 Cash_Flow = 0; // -1 true, 0 false
};
extern AccountRec CurAct;

// Account wrappers.
void ACTFileRead(RecordsetVar* rs = nullptr, qint16 useRow = 0);
void ACTFileReadDates(double& activeFrom, double& activeTo, RecordsetVar* rs = nullptr, qint16 useRow = 0);
// Stores a new account's row from CurAct (ACTFileAddNew) and, by kind, its Balances row for
// the year (added, or written over the row the suite left for the number as read inside the
// unit); true when both were stored.
bool ACTFileWrite();
void ACTReverseSigns();
// After a buy or sale: stores the columns of CurAct's account row that posting changes (dates,
// tax basis, proceeds, price, quantity, cost basis, description, format) and that differ from
// `before` (CurAct as read, both with signs as stored), each over its value as read; a rename
// or any other change another user made to the row meanwhile stays. False when one of those
// columns was changed meanwhile (nothing written) or the write failed.
bool ACTFileWritePosted(const AccountRec& before);
// A sold lot placed in the chart drops its parent link (Last_Check_No), written over the link as
// read and nothing else of the row. False when the link was changed meanwhile or the write failed.
bool ACTFileClearLotParent(qint32 account, qint32 parentAsRead);
void ACTFileReadPeriods(qint32 accountNo);
bool ACTNoOutOfRange(qint32 accountNo);
QString ACTNameOf(qint32 accountNo);
// Adds a new account from CurAct under the proposed number (or the one given instead); the
// number 0 (the user gave up) writes nothing and answers false.
bool ACTFileAddNew(qint32& accountNo);
qint16 ACTBalanceSign(qint32 accountCode);

// Transaction wrappers: any failure that escapes the table goes to the data-access error
// report, and the call runs again when the user chooses Retry there.
void TRNFileRead(qint32& transNo, qint32& journalNo, qint16& transDate, qint32& checkNo, qint32& payNo,
                 qint16& mth, qint16& status, QString& statusLetter, qint32& disNo, qint32& accountNo,
                 double& amount, qint32& invMemoNo, RecordsetVar* rs = nullptr, qint16 useRow = 0);
bool TRNFileWrite(qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo, qint32 payNo,
                  qint16 mth, qint16 status, const QString& statusLetter, qint32 disNo, qint32 accountNo,
                  double amount, qint32 invMemoNo);
// The status number of a letter; a letter not in "XVC*O*T*R*E*P*F*" becomes "C" (2).
qint16 TrnStatusIndex(QString& statusLetter);
// The number right-aligned in 9 characters.
QString PadTransNo(qint32 transNo);

// Account-index helpers.
void WarnActNotInIndex(qint32 accountNo, bool& shown);
qint32 ActIdxCountChecked();

} // namespace mv
