#pragma once
// Adding accounts from the review grid: the offer made when a typed account is not known (a
// new account by the options or by the user's choice of class, or through the Chart of
// Accounts window), the account's creation and its place in the account index and the
// chart, and the row tests they use. (The payee offer lives with the payee module.) The
// account windows are reached through RowAdditionHooks; the program sets them.
#include <QString>

#include <functional>

namespace mv {

struct RowAdditionHooksSet {
    // The class chooser (1 Asset .. 5 Expense) on a default choice; 0 when cancelled.
    std::function<int(int defaultChoice)> selectClassBox;
    // The Chart of Accounts window, modal, asked to add the account NewActName.
    std::function<void()> showChartOfAccounts;
    // The account position of an account number in the account index (0 when absent).
    std::function<int(long accountNo)> actPosInIdx;
    // The brokerage account's options AddSectoCOAActCode and AddSectoCOAFormat.
    std::function<long()> addSectoCOAActCode;
    std::function<int()> addSectoCOAFormat;
    // The rights of the current user (unset: held).
    std::function<bool()> canAddAccounts;
};
RowAdditionHooksSet& RowAdditionHooks();

// The Chart of Accounts handshake: the name to add, the state (1 requested, 2 added) and
// the number of the added account.
QString& NewActName();
int& NewActState();
long& NewActNo();

// True for the codes "by", "ss" and "li".
bool IsAcquisitionRow(int row);
// The class chooser's default choice for the row's code (1 Asset, 4 Income, 5 Expense).
int DefaultClassOfRow(int row);
// The account code a new account of a class gets (class -1: the code given).
long NewAccountCode(int accountClass, long givenCode);

// Offers to add an account that is not known and puts it into the row; true when an
// account was put into the row.
bool PromptAddAccount(const QString& name, int position, int row);
bool AddNewAccount(const QString& name, int position, int row);
// Creates the account with the class and places it at the index position (negative:
// made positive). The position becomes 1 when the database gave no number. True when the
// account got a number.
bool AddAccountAtPosition(const QString& name, int& accountClass, int& position, long code, int formatType);

// The lot accounts a Post run makes for review rows with no question (by the options; not those
// another copy had added meanwhile, nor any the user asked for) are noted from ForgetMadeAccounts,
// at the run's start. At its end those of rows that were not booked are taken out again while
// still unused, the rows naming them as accounts to make.
void ForgetMadeAccounts();
void RemoveAccountsOfRowsNotBooked();

// Resets the module state (tests).
void ResetRowAdditions();

} // namespace mv
