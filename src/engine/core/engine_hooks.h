#pragma once
// What the engine asks of the layers above it: the broker directory, the main window and
// the file-selection window, the per-account options, the account selection and payee
// windows, and the posting checks of later stages. The program sets them at start-up;
// tests set fakes. An unset hook does nothing and answers with an empty value.
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace mv {

struct ClosedPeriodChoice; // closed_period.h

struct EngineHooksSet {
    // Broker directory: the kind of a broker id (may ask the user).
    std::function<bool(const QString& brokerId)> isOFXBroker;
    std::function<bool(const QString& brokerId)> isQIFBroker;

    // Main window.
    std::function<void(const QString& text)> setStatusText;                       // first status-bar panel
    std::function<bool()> allowEditChecked;                                       // Edit > Allow Editing Data
    std::function<void(const QString& text, const QString& tag)> setPayeeCombo;   // cboPayee
    std::function<void(const QString& text, const QString& tag)> setAccountCombo; // cboAccount
    std::function<void()> refreshRememberPayCaption;                              // chkRememberPay
    // File-selection window: focus on "&Change Firm...".
    std::function<void()> focusChangeFirm;
    // Transaction Options window, shown modally.
    std::function<void()> showTrnOptionsWindow;

    // Review rows: the sale checks of a row whose account changed, and the Post? box.
    std::function<void(int row)> checkRowSale;
    std::function<void(int row)> setPostCheck;
    // Reads the journal's existing transactions into the existing-transactions grid once.
    std::function<void()> readExistingTrnOnce;

    // Options of the current brokerage account.
    std::function<QString()> optionStatus;                      // GetStatus: "C" or "O"
    std::function<bool(const QString& optionName)> optionFlag;  // MemosfromComments, ...
    std::function<QString(const QString& key)> rememberedPayee; // GetRememberedPayee

    // Start-up: the chart-of-accounts selection and the payee module.
    std::function<void()> resetCOASel;
    std::function<void(bool single)> letCOASelSingle;
    std::function<void()> payFileOpen;

    // Options of the current brokerage account (continued) and its remembered payees.
    std::function<int(const QString& optionName)> optionNumber; // NumberofMatchDays, RememberBy, ...
    std::function<QString(QString& comment, bool strip)> payeeKeyComment;
    std::function<void(const QString& key, const QString& payee)> writeRememberedPayee;
    std::function<void(const QString& key)> removeRememberedPayee;
    std::function<bool()> rememberPayChecked; // chkRememberPay
    std::function<bool()> viewMatchedChecked; // mnuViewMatched; unset counts as checked
    std::function<bool()> viewTransSummaryAfterLoad; // mnuViewTransSummaryAfterLoad
    std::function<void()> viewTransSummary;
    // Progress window: show, report (true once Cancel was pressed), close.
    std::function<void(const QString& caption, const QString& line1, const QString& line2)> showProgress;
    std::function<bool(const QString& text, int percent)> updateProgress;
    std::function<void()> closeProgress;
    // Review grid menu: "Print Existing QM Transactions..." enabled.
    std::function<void(bool enabled)> enablePrintExisting;
    // Audit and assignment: the payee list's look-up of a payee named exactly ("Name/For", any
    // case; position above 0 when found; makes it the current payee), the current payee's number, display name and automatic-entry lines, the
    // derivation of a row's review cells by code, the proposed security account name.
    std::function<int(const QString& payee)> findPayeeByName;
    std::function<long()> currentPayeeNo;
    std::function<QString()> currentPayeeDisplayName;
    std::function<std::vector<std::pair<int, long>>()> currentPayeeLines; // (action, account) 0..99
    std::function<void(int row, const QString& code, int& codeNo, double& amount)> deriveReviewColumns;
    std::function<void(int row)> proposeSecActName;
    std::function<bool(int row)> inSplitRowRange;
    // The account name of a number ("" when none).
    std::function<QString(long accountNo)> accountName;
    // Symbol store: one security of an OFX security list (symbol, CUSIP or unique id, name
    // with "&amp;" already turned into "&", type word "debt", "stock", "mf", "opt", "other").
    std::function<void(const QString& symbol, const QString& cusip, const QString& name,
                       const QString& secType)>
        addSecurity;
    // The Enter Symbol window on a symbol: true and the new symbol on OK.
    std::function<bool(QString& symbol)> enterSym;
    // The Set Closed Period window: the opener's choices in, the answer out.
    std::function<bool(ClosedPeriodChoice& choice)> editClosedPeriod;
    // Capital-gain cells: the split of the active row into an amount and a quantity (empty
    // amount: left for the user), the account reader with its month balances (unset: the
    // account table into CurAct) and the tax code of an account's chart entry (unset: the
    // chart index).
    std::function<void(const QString& amount, const QString& qty)> splitActiveRow;
    std::function<void(long accountNo)> readAccountPeriods;
    std::function<short(long accountNo)> accountTaxCode;
    // What the account can give a sale booked at the month of the program's year (quantity, as
    // stored); unset: the books.
    std::function<double(long accountNo, int month)> heldForSale;
    // Known brokerage account numbers (the options file): a number used (old number empty)
    // or replaced by the Edit command, and the whole list.
    std::function<void(const QString& oldNumber, const QString& newNumber)> recordKnownBrokerAcctNo;
    std::function<QStringList()> knownBrokerAcctNos;
    // The OFX Signon window, shown modally (ShowSignon), and what it reads from and hands
    // back to the file-selection window: the broker label's display name and the first
    // file label, which receives the path of a statement file written by a download.
    std::function<void()> showSignonWindow;
    std::function<QString()> fileWindowBroker;
    std::function<void(const QString& path)> setFileWindowFile;

    // Account selection: a typed account resolved (text and mode in and out; the answer is
    // above 0 for an account made current, minus the place of a new name, 0 for none), the
    // Select Account list with its title, symbol and select-security method, the Select
    // Class chooser (class 0 to 4, or -32767 and EscChar), and the account list told that
    // accounts changed (rebuild at its next use) or were added.
    std::function<long(QString& text, long& mode)> findAct;
    std::function<long(long& position, const QString& text, QString& symbol, short& method,
                       const QString& title)>
        selectActwithTitle;
    std::function<void(QString& answer, short& classChoice)> selectClassBox;
    std::function<void()> invalidateActList;
    std::function<void()> actListChanged;
    // The account index read again when the books hold another number of accounts (another
    // user added some), with the lists and names built from it.
    std::function<void()> refreshActIdxIfChanged;
};

EngineHooksSet& TrnEngineHooks();
void ResetTrnEngineHooks();

} // namespace mv
