#pragma once
// The transaction options of the current brokerage account: the option set held in memory,
// the per-entity options file "<entity>.mvo" that stores one section per brokerage account,
// the single keys the engine and the windows read and write, and the clean-up operations.
//
// Everything written to the file goes through OptionsKeyText / OptionsValueText, so text
// that came from a statement (a payee, a name, an account number) can never start a new
// line, section or key of the file.
#include "shell/globals.h" // OptionsFilePath

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace mv {

class ShownSettings;

// What the options need of the layers around them. Unset hooks do nothing; the defaults
// noted here are used when a hook is unset.
struct TrnOptionsHooksSet {
    // The gain-account check at load: true when the account can take postings (exists and
    // is not deleted). Default: the Accounts table.
    std::function<bool(long accountNo)> accountUsable;
    // Chart category of AddSectoCOAActCode: name and format type; false when not found.
    // Default: the COA table.
    std::function<bool(long accountCode, QString& name, short& formatType)> readCategory;
    // Main window: chkRememberPay.
    std::function<bool()> rememberPayChecked;
    std::function<void(bool checked)> setRememberPayChecked;
    std::function<void(const QString& caption)> setRememberPayCaption;
    // Shell: the text viewer.
    std::function<void(const QString& path, const QString& description)> viewInNotepad;
};
TrnOptionsHooksSet& TrnOptionsHooks();
void ResetTrnOptions(); // option set, hooks and the run's once-only notices (tests)

// Text made safe for the options file: CR, LF and NUL become blanks; in a key "=" becomes
// "-" and a leading "[" or ";" gets a "_" in front; in a section name "]" becomes ")".
QString OptionsKeyText(const QString& key);
QString OptionsSectionText(const QString& section);
QString OptionsValueText(const QString& value);

// ---- The option set
struct TrnOptions {
    QString Status;
    short SelectAccount = 0;
    short PostMonth = 0;
    bool MemosfromComments = false;
    bool MemosfromSymbols = false;
    bool MemosfromName = false;
    short NumberofMemos = 0;
    short NumberofMatchDays = 0;
    short NumberofMatchDaysforChecks = 0;
    bool RenameFile = false;
    bool AddNewSymbol = false;
    bool UpdatePrice = false;
    bool CreateSecNameOnly = false;
    bool CreateSecNameSymbol = false;
    bool CreateSecNameQty = false;
    bool CreateSecNameDate = false;
    bool CreateSecNameQual = false;
    QString SecNameQual;
    short AddSectoCOA = 0;
    long AddSectoCOAActCode = 0;
    bool AutoFillSecName = false;
    bool AutoPostInvTrans = false;
    bool StripDigits = false;
    short RememberBy = 0;
    // Derived from the chart row of AddSectoCOAActCode.
    QString AddSectoCOACatName;
    short AddSectoCOAFormat = 0;
};
// The whole set (the options window copies it).
const TrnOptions& TrnOptionVars();

void LoadTrnOptions(const QString& section);
// Writes the option set into the section of GetBrokerAcctNo, then each (NodeKey, payee) of
// the options window's tree in node order, skipping empty payees. A key whose stored value
// is already the same is not rewritten, so an unchanged file stays byte for byte the same.
// Returns true when everything was stored; a failed write shows the error box and returns
// false (the window then keeps its changed flag).
// `payeesShown`: the payees as the window's tree showed them (else each edited payee is written
// as the user's choice of now).
// An option another copy saved since the load keeps that copy's value (told in the settings box):
// the save then answers false with keptTheirs set, and the option set in memory is the file's
// (but for an option whose write failed, which keeps this copy's value to save again).
struct TrnOptionsSaved {
    bool keptTheirs = false; // another copy's value stayed for an option: the program now uses it
    bool failed = false;     // a value of this copy's was not stored (a failed write ignored, or one
                             // the file cannot hold): it is still to be saved
};
bool SaveTrnOptions(const std::vector<std::pair<QString, QString>>& nodePayees,
                    ShownSettings* payeesShown = nullptr, TrnOptionsSaved* saved = nullptr);
// The same, clearing the caller's changed flag only after a save that stored everything.
void SaveTrnOptions(const std::vector<std::pair<QString, QString>>& nodePayees, bool& changed);

// Every option, as (type, name): Get<name> reads it and Let<name> sets it.
#define MV_TRN_OPTIONS(X)                                                                                    \
    X(QString, Status)                                                                                       \
    X(short, SelectAccount)                                                                                  \
    X(short, PostMonth)                                                                                      \
    X(bool, MemosfromComments)                                                                               \
    X(bool, MemosfromSymbols)                                                                                \
    X(bool, MemosfromName)                                                                                   \
    X(short, NumberofMemos)                                                                                  \
    X(short, NumberofMatchDays)                                                                              \
    X(short, NumberofMatchDaysforChecks)                                                                     \
    X(bool, RenameFile)                                                                                      \
    X(bool, AddNewSymbol)                                                                                    \
    X(bool, UpdatePrice)                                                                                     \
    X(bool, CreateSecNameOnly)                                                                               \
    X(bool, CreateSecNameSymbol)                                                                             \
    X(bool, CreateSecNameQty)                                                                                \
    X(bool, CreateSecNameDate)                                                                               \
    X(bool, CreateSecNameQual)                                                                               \
    X(QString, SecNameQual)                                                                                  \
    X(short, AddSectoCOA)                                                                                    \
    X(long, AddSectoCOAActCode)                                                                              \
    X(bool, AutoFillSecName)                                                                                 \
    X(bool, AutoPostInvTrans)                                                                                \
    X(bool, StripDigits)                                                                                     \
    X(short, RememberBy)                                                                                     \
    X(QString, AddSectoCOACatName)                                                                           \
    X(short, AddSectoCOAFormat)

#define MV_TRN_OPTION_DECLARE(type, name)                                                                    \
    type Get##name();                                                                                        \
    void Let##name(type value);
MV_TRN_OPTIONS(MV_TRN_OPTION_DECLARE)
#undef MV_TRN_OPTION_DECLARE

void LookupAddSectoCOACat();

// ---- Single keys
void SetRememberPayCaption();
void LoadRememberPayee(const QString& section);
bool SaveRememberPayee();
QString LoadBroker(const QString& section);
QString LoadPostedDate(const QString& section);
// The account's date: one this run could not store (see SaveDatemmddyy) before the file's.
QString LoadDatemmddyy(const QString& section);
QString LoadToDate(const QString& section);
// `chosen`: the firm of a statement the user loaded now, written over whatever the file holds;
// else the firm picked in the file window, written as its dates are (SaveDatemmddyy).
bool SaveBroker(const QString& section, const QString& brokerId, bool chosen = false, bool loaded = false);
bool SavePostedDate(const QString& section, const QString& dateText);
// The date the user chose for the account's statements: typed in the file window, or
// (`loaded`) the one a statement was loaded with just now. Written over whatever the file holds,
// with no box; a window that shows it as it read it, with no load, writes nothing. A date the
// file does not take (the user went past the error box) stays this run's date for the account,
// shown by the next window and written at its close.
bool SaveDatemmddyy(const QString& section, const QString& dateText, bool loaded = false);
bool SaveToDate(const QString& section, const QString& dateText, bool loaded = false);
// A window shows a key of the account's section as `value` (as its save writes it), or its
// user chooses its value now (ShownSettings::Show, Choose), in the current memory.
void ShowOptionKey(const QString& section, const QString& key, const QString& value);
void ChooseOptionKey(const QString& section, const QString& key);

void ViewOptionsFile();
void DeleteOptionsSection(const QString& section);

// ---- Known brokerage account numbers, kept in the options file (no duplicates, in the order
// first used): list all, is-known, add, remove, and the Edit command's replacement (an
// unknown old number: the new one is added).
QStringList KnownBrokerAcctNoList();
bool IsKnownBrokerAcctNo(const QString& number);
void AddKnownBrokerAcctNo(const QString& number);
void RemoveKnownBrokerAcctNo(const QString& number);
void ReplaceKnownBrokerAcctNo(const QString& oldNumber, const QString& newNumber);
void ClearDeletedActSettings(long accountNo);

// ---- Remembered payees (section of the current brokerage account)
QString GetRememberedPayee(const QString& key);
bool WriteRememberedPayee(const QString& key, const QString& payee);
bool RemoveRememberedPayee(const QString& key);
// A payee renamed or merged into another: every remembered payee and payee assignment of
// every brokerage account that names the old display text (letter case aside) names the new
// one, so the next load finds it. Returns how many were changed.
int RenameRememberedPayees(const QString& oldPayee, const QString& newPayee);
// A payee deleted: the remembered payees and payee assignments naming it (any case) go, in
// every brokerage account's section. Returns how many went.
int ForgetRememberedPayees(const QString& payee);
// "" unless RememberBy is 2 and the comment is not empty; else "+" and the comment, its
// digits first removed from the caller's text when strip is set.
QString PayeeKeyComment(QString& comment, bool strip);
// The section as the profile function gives it: "key=value" entries each ended by a NUL and
// a second NUL after the last. The whole section comes back however long it is.
QString ReadOptionsSection();
// The same entries as a list.
QStringList ReadOptionsSectionEntries();

// Sets the engine's option hooks (status, flags, numbers, remembered payees, the payee key
// comment and the Remember Payee check box) to this module. Called at start-up.
void InstallTrnOptionHooks();

} // namespace mv
