#pragma once
// The sign-on data a broker's Signon window remembers, kept in the entity's options file
// (mv::OptionsFilePath()): per brokerage account section the keys "UserName" (Base64 of the
// user name) and "Acctids" (the account ids joined with ","); per file, in the section with
// the empty name, "DateFrom" and "DateTo".
//
// The password of a user name at a broker is kept in the desktop's secret store
// (OFXSecretStore), never in the file. A password an older file holds (Base64, under the
// broker id in the section named by the Base64 of the user name) is moved into the store
// and removed from the file when it is loaded. Where no secret store is available the
// password is not remembered, and the user is told once.
//
// The window's boxes are represented by SignonForm, so all of this runs without a window.
#include "shell/ini_settings.h"

#include <QString>
#include <QStringList>

namespace mv {

struct SignonForm {
    QString Caption = QStringLiteral("Signon Setup"); // the window's caption, for the error boxes
    QString BrokerLabel;                              // lblBroker: the broker's display name
    QString UserName;                                 // txtOFXComm(1)
    QString Password;                                 // txtOFXComm(2)
    QString AcctNumbers;                              // txtOFXComm(3), ids one per line
    QString DateFrom;                                 // txtOFXComm(4)
    QString DateTo;                                   // txtOFXComm(5)
    bool RememberUserName = false;                    // chkOFXComm(1) "Remember User &Name"
    bool RememberPassword = false;                    // chkOFXComm(2) "Remember Pass&word"
    bool DatesEnabled = true;                         // the date boxes and their labels
};

// What the window remembers between load and save.
struct SignonMemory {
    QString UserName; // as last loaded or saved
    QString Password;
    bool UserFlagAtLoad = false;
    bool PasswordFlagAtLoad = false;
    // The keys as this window showed them: a save writes only what its user changed, and a
    // key another copy stored meanwhile keeps that copy's value.
    ShownSettings Shown;
};

// The ids of a list typed one per line (split at CR LF) or separated by commas; a single
// text is one id; an empty text none.
QStringList SplitAcctIds(const QString& text);

// The key of a password in the secret store: entity, Base64 of the user name, broker id.
QString SignonSecretKey(const QString& userName, const QString& brokerId);

// Fills the form for the broker (display name) and brokerage account number.
void LoadSignonSettings(SignonForm& form, SignonMemory& memory, const QString& brokerName,
                        const QString& brokerAcctNo);
// Writes what the user changed (OK of the setup frame); keys another copy changed since the
// load keep that copy's value and are told in one box.
void SaveSignonSettings(const SignonForm& form, SignonMemory& memory, const QString& brokerName,
                        const QString& brokerAcctNo);
void LoadSignonDates(SignonForm& form, SignonMemory& memory);
// At every close of the window: a date text the user changed (empty included) is written as
// typed; one left as shown leaves what the file holds now.
void SaveSignonDates(const SignonForm& form, SignonMemory& memory);
void EnableSignonDates(SignonForm& form, bool enabled);

// True when user name, password and account number are all filled. Otherwise blankBox
// (when given) names the first empty box (1, 2 or 3) and, with showMessages, its label
// without "&" followed by " cannot be blank." is shown.
bool ValidateSignonFields(const SignonForm& form, bool showMessages, int* blankBox = nullptr);

// The notice shown when the secret store is missing, and whether it was shown this run.
QString NoSecretStoreText();
bool NoSecretStoreNoticeShown();
void ResetSignonSettingsState();

} // namespace mv
