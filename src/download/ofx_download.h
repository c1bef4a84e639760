#pragma once
// What the Signon and Change Password windows do, without the windows: the statement
// download (Retrieve), the account list and the password change. The window supplies its
// boxes' texts and, through hooks, the Save dialog; everything it shows goes through the
// message boxes and the progress lines of the exchange.
#include "download/broker_directory.h"
#include "platform/http/http_client.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace mv {

// The output file of the last Retrieve and what its proposed name was made from; it lives
// for the program run.
struct LastOFXDownloadInfo {
    QString FileName;
    QString BrokerId;
    QString AcctId;
    QString DateFrom;
    QString DateTo;
};
LastOFXDownloadInfo& LastOFXDownload();
void ResetLastOFXDownload();

// The account id as it may stand in a file name: letters, digits, ".", "_" and "-" only.
QString OFXFileNamePart(const QString& acctId);
// broker id "_" last four characters of the account id ["_" start yyyymmdd] ["_" end
// yyyymmdd] ".ofx" in the folder (the broker's download folder; "" gives the root).
QString DefaultOFXFileName(const QString& brokerId, const QString& acctId, const QString& startDate,
                           const QString& endDate, const QString& folder);
// The folder part of a path up to and including its last "\" or "/"; "" without one.
QString PathfromFileName(const QString& path);

// A date box's text as the broker wants it sent: "" for a blank box; the OFX date, with
// "180000" for date type 0; false (nothing sent) for a text that is no date.
bool OFXRangeDateFromText(const QString& boxText, long ofxDateType, QString& sent);

// Asks for the file that receives the answer, given the proposed name; "" = cancelled.
using OFXSaveFileChooser = std::function<QString(const QString& proposed)>;

struct OFXRetrieveInput {
    QString BrokerName; // lblBroker
    QString BrokerId;   // the file-selection window's broker id
    QString UserName;   // the boxes of the window
    QString Password;
    QString AcctNumbers;
    QString DateFrom;
    QString DateTo;
    bool PwdChangeEnabled = false; // "Chan&ge Password..." is enabled
    QString Caption = QStringLiteral("Signon Data");
};

struct OFXRetrieveResult {
    bool Sent = false; // a request went out
    bool Good = false; // the statement was downloaded and saved
    long ErrorCode = 0;
    QString Message;
    QString StatusCode;
    QString FileName;            // the saved statement file ("" when none was written)
    bool ChangePassword = false; // the user answered Yes to "Change Password?"
    QString InvalidField;        // "Date From" or "Date To" when a date was refused
    int BlankBox = 0;            // 1 user name, 2 password, 3 account number: empty, nothing sent
};

// Retrieve: builds the statement request for every account id, asks where to save (through
// choose), runs the exchange and saves the answer. The statement file is written only for
// a good download (to a temporary file, renamed over the target), so a failure never
// replaces an earlier statement. A good download whose first account id is not the current
// brokerage account makes it the current one.
OFXRetrieveResult RetrieveOFXStatement(net::HttpSession& http, const OFXRetrieveInput& in,
                                       const OFXSaveFileChooser& choose);

struct OFXAcctListResult {
    bool Ok = false;
    QString Message;
    std::vector<QString> Ids; // elements 1 to n (0 unused)
    QString EmptyField;       // "User Name" or "Password" when that box was blank
};
// List Account Numbers: the account-information request; its answer is added to the log.
OFXAcctListResult ListOFXAcctNumbers(net::HttpSession& http, const QString& brokerName,
                                     const QString& userName, const QString& password,
                                     const QString& caption = QStringLiteral("Signon Setup"));

// The Change Password window's OK. focusBox: the box that gets the focus when OK stops
// (0 existing, 1 new, 2 re-entered; -1 none).
struct OFXPinChangeResult {
    bool Changed = false;
    bool Sent = false;
    int FocusBox = -1;
    QString Message;
};
OFXPinChangeResult ConfirmPasswordChange(net::HttpSession& http, const QString& brokerName,
                                         const QString& userName, const QString& existing,
                                         const QString& newPassword, const QString& reentered);
// Sends the password change and reports it (the window's SendPinChange).
OFXPinChangeResult SendPinChange(net::HttpSession& http, const QString& brokerName, const QString& userName,
                                 const QString& existing, const QString& newPassword);

} // namespace mv
