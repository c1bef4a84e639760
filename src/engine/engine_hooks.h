#pragma once
// What the engine asks of the layers above it: the broker directory, the main window and
// the file-selection window, the per-account options, the account selection and payee
// windows, and the posting checks of later stages. The program sets them at start-up;
// tests set fakes. An unset hook does nothing and answers with an empty value.
#include <QString>

#include <functional>

namespace mv {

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

    // Symbol store: one security of an OFX security list (symbol, CUSIP or unique id, name
    // with "&amp;" already turned into "&", type word "debt", "stock", "mf", "opt", "other").
    std::function<void(const QString& symbol, const QString& cusip, const QString& name,
                       const QString& secType)>
        addSecurity;
};

EngineHooksSet& TrnEngineHooks();
void ResetTrnEngineHooks();

} // namespace mv
