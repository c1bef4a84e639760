#include "data/transactions/record_wrappers.h"

#include <algorithm>

#include "data/accounts/account_classes.h"
#include "data/accounts/account_index.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/core/field_readers.h"
#include "data/core/file_error_report.h"
#include "data/core/row_image.h"
#include "data/core/table_module.h"
#include "data/transactions/transactions_table.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/strings.h"

namespace mv {

AccountRec CurAct;

namespace {
// Income and expense accounts, and account -1, keep budgets in Budget.
bool HasBudgets(const AccountRec& a) {
    return IsIncExpCode(a.Account_Code) || a.Account_No == -1;
}

// Kinds 2 (budgets and payment), 3 (balances) and 4 (both) travel with the account's row.
bool WithBalances(int kind) {
    return kind == 2 || kind == 3 || kind == 4;
}

void ReadBalances(AccountRec& a) {
    const int kind = a.BalanceKind;
    if (!WithBalances(kind)) return;
    std::array<double, 13> balance{}, budget{};
    double payment = 0;
    BALSQLRead(a.Account_No, kind, CurYear, balance, budget, payment);
    if (kind == 3 || kind == 4) a.Balance = balance;
    if (kind == 2 || kind == 4) {
        if (HasBudgets(a)) a.Budget = budget;
        a.Payment = payment;
    }
}

// The account row just read into the record, then its balances.
void FinishRead(AccountRec& a, const QString& name, qint32 code, bool cashFlow) {
    a.Cash_Flow = cashFlow ? -1 : 0;
    a.Account_Name = name.left(255).leftJustified(255, QLatin1Char(' '));
    a.Account_Code = code;
    ReadBalances(a);
}
} // namespace

void ACTFileRead(RecordsetVar* rs, qint16 useRow) {
    QString name;
    qint32 code = 0;
    bool cashFlow = false;
    // The balances read follows the account's own: it travels with it.
    if (WithBalances(CurAct.BalanceKind) && !(rs && *rs && useRow != 0))
        BALSQLPrefetchRead(CurAct.Account_No, CurYear);
    ACTSQLRead(CurAct.Account_No, name, code, CurAct.Checks, CurAct.Dates, CurAct.Budget, CurAct.Account_Desc,
               CurAct.Format_Type, cashFlow, rs, useRow, CurAct.StoredDates);
    FinishRead(CurAct, name, code, cashFlow);
}

void ACTFileReadDates(double& activeFrom, double& activeTo, RecordsetVar*, qint16) {
    QString name;
    qint32 code = 0;
    bool cashFlow = false;
    ACTSQLReadwithDates(CurAct.Account_No, name, code, CurAct.Checks, CurAct.Dates, CurAct.Budget,
                        CurAct.Account_Desc, CurAct.Format_Type, cashFlow, activeFrom, activeTo, nullptr, 0,
                        CurAct.StoredDates);
    FinishRead(CurAct, name, code, cashFlow);
}

bool ACTFileWrite() {
    AccountRec& a = CurAct;
    bool ok = ACTSQLWrite(a.Account_No, a.Account_Name, a.Account_Code, ClassofCode(a.Account_Code), a.Checks,
                          a.Dates, a.Budget, NullsToBlanks(a.Account_Desc).trimmed(), a.Format_Type,
                          a.Cash_Flow != 0, a.StoredDates);
    const int kind = a.BalanceKind;
    std::array<double, 13> balance{}, budget{};
    double payment = 0;
    const bool budgets = HasBudgets(a);
    if (kind == 3 || kind == 4) balance = a.Balance;
    if (kind == 2 || kind == 4) {
        if (budgets) budget = a.Budget;
        payment = a.Payment;
    }
    int writeKind = 3;
    if (kind == 2) writeKind = budgets ? 7 : 5;
    // Kind 4 of an income or expense account stores everything a kind-4 read filled: the
    // payment too (kind 8), so an edited payment is not lost.
    if (kind == 4) writeKind = budgets ? 8 : 6;
    // The account was just added under a number this unit gave out: its year's row as this
    // unit reads it is none (the step adds it) or one the suite left behind for the number,
    // written over as read here, inside the unit that holds it: the balances the kind stores,
    // and a position that is the new account's own, not one left for the number.
    const QStringList columns = WithBalances(kind) ? BALSQLRowColumns(writeKind) : QStringList();
    const RowImage year =
        BALSQLReadImage(a.Account_No, CurYear, columns + BALSQLPositionColumns(), ReadLock::Update);
    if (WithBalances(kind))
        ok = BALSQLWrite(a.Account_No, writeKind, CurYear, year, balance, budget, payment).Stored() && ok;
    ok = BALSQLWriteOpeningPosition(a.Account_No, year).Stored() && ok;
    return ok;
}

namespace {
// The account-row columns posting changes, as stored (money in dollars, dates as dates).
// No date reads as an invalid date: the row may hold NULL or a date before 1900 for it.
ColumnValues PostedColumns(const AccountRec& a) {
    const auto date = [&](size_t i) {
        if (a.Dates[i] == 0) return QVariant(QDate());
        return QVariant(QDate::fromString(SQLPackedDateTextKeeping(a.Dates[i], a.StoredDates[i]),
                                          QStringLiteral("yyyy-MM-dd")));
    };
    const QString desc = NullsToBlanks(a.Account_Desc).trimmed();
    return {
        {QStringLiteral("Evaluation_Date"), date(1)},
        {QStringLiteral("Date_Acquired"), date(2)},
        {QStringLiteral("Date_Sold"), date(3)},
        {QStringLiteral("Tax_Basis"), DollarsFromCents(a.Budget[0])},
        {QStringLiteral("Proceeds"), DollarsFromCents(a.Budget[1])},
        {QStringLiteral("Price"), a.Budget[2]},
        {QStringLiteral("Qty"), a.Budget[3]},
        {QStringLiteral("Cost_Basis"), DollarsFromCents(a.Budget[5])},
        {QStringLiteral("Account_Desc"), desc.isEmpty() ? QVariant() : QVariant(desc)},
        {QStringLiteral("Format_Type"), int(a.Format_Type)},
    };
}
} // namespace

namespace {
// The account's row as the caller read the given columns.
RowImage AccountImage(qint32 account, ColumnValues values) {
    RowImage read;
    read.table = QStringLiteral("Accounts");
    read.key = {{QStringLiteral("Entity_No"), qint64(CurEntityNo)}, {QStringLiteral("Account_No"), account}};
    read.values = std::move(values);
    read.found = true;
    return read;
}
} // namespace

bool ACTFileWritePosted(const AccountRec& before) {
    return WriteChangedColumns(AccountImage(before.Account_No, PostedColumns(before)), PostedColumns(CurAct)).Stored();
}

bool ACTFileClearLotParent(qint32 account, qint32 parentAsRead) {
    return WriteChangedColumns(AccountImage(account, {{QStringLiteral("Last_Check_No"), parentAsRead}}),
                               {{QStringLiteral("Last_Check_No"), 0}})
        .Stored();
}

void ACTReverseSigns() {
    AccountRec& a = CurAct;
    const int from = std::max<int>(0, a.MonthFrom);
    const int to = std::min<int>(12, a.MonthTo);
    if (IsIncomeCode(a.Account_Code)) {
        for (int m = from; m <= to; ++m) {
            a.Budget[m] = -a.Budget[m];
            a.Balance[m] = -a.Balance[m];
        }
        a.Payment = -a.Payment;
    } else if (IsLiabEquityCode(a.Account_Code)) {
        for (int m = from; m <= to; ++m)
            a.Balance[m] = -a.Balance[m];
        a.Payment = -a.Payment;
        for (int i = 0; i <= 5; ++i)
            a.Budget[i] = -a.Budget[i];
    }
}

void ACTFileReadPeriods(qint32 accountNo) {
    CurAct.Account_No = accountNo;
    CurAct.BalanceKind = 4;
    CurAct.MonthFrom = 0;
    CurAct.MonthTo = 12;
    ACTFileRead(nullptr, 0);
    ACTReverseSigns();
}

bool ACTNoOutOfRange(qint32 accountNo) {
    return accountNo < 0 || accountNo > MaxActNoinIdx();
}

QString ACTNameOf(qint32 accountNo) {
    if (accountNo > 0) {
        QString name;
        ACTSQLReadName(accountNo, name);
        return name.trimmed();
    }
    return vb::Str(accountNo);
}

bool ACTFileAddNew(qint32& accountNo) {
    ACTSQLAddNew(accountNo, CurAct.Account_Name.trimmed());
    // The user gave up: there is no number to write the record under.
    if (accountNo == 0) return false;
    CurAct.Account_No = accountNo;
    return ACTFileWrite();
}

qint16 ACTBalanceSign(qint32 accountCode) {
    return IsCreditClassCode(accountCode) ? -1 : 1;
}

void TRNFileRead(qint32& transNo, qint32& journalNo, qint16& transDate, qint32& checkNo, qint32& payNo,
                 qint16& mth, qint16& status, QString& statusLetter, qint32& disNo, qint32& accountNo,
                 double& amount, qint32& invMemoNo, RecordsetVar* rs, qint16 useRow) {
    RetryWithFileErrorReport(
        [&] {
            TRNSQLRead(transNo, journalNo, transDate, checkNo, payNo, mth, status, statusLetter, disNo,
                       accountNo, amount, invMemoNo, rs, useRow);
        },
        0, 5, 2);
}

bool TRNFileWrite(qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo, qint32 payNo,
                  qint16 mth, qint16 status, const QString& statusLetter, qint32 disNo, qint32 accountNo,
                  double amount, qint32 invMemoNo) {
    bool written = false;
    RetryWithFileErrorReport(
        [&] {
            written = TRNSQLWrite(transNo, journalNo, transDate, checkNo, payNo, mth, status, statusLetter,
                                  disNo, accountNo, amount, invMemoNo);
        },
        0, 5, 3);
    return written;
}

qint16 TrnStatusIndex(QString& statusLetter) {
    if (statusLetter.isEmpty()) return 0;
    const int position = QString::fromLatin1(kTrnStatusLetters).indexOf(statusLetter);
    if (position < 0) {
        statusLetter = QStringLiteral("C");
        return 2;
    }
    return static_cast<qint16>(position);
}

QString PadTransNo(qint32 transNo) {
    return (QString(9, QLatin1Char(' ')) + vb::Str(transNo)).right(9);
}

void WarnActNotInIndex(qint32 accountNo, bool& shown) {
    if (shown) return;
    AlertExclaim(QStringLiteral("Account (") + vb::Str(accountNo) +
                 QStringLiteral(") not in index.\r\n\r\n") + QStringLiteral("Run Rebuild Account Index."));
    shown = true;
}

qint32 ActIdxCountChecked() {
    qint32 count = 0;
    RetryWithFileErrorReport([&] { count = ACTIDXSQLCount(); }, 52000, 2, 1);
    return count;
}

} // namespace mv
