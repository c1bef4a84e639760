#pragma once
// The exchange with a broker's OFX server: one request posted over HTTPS (certificate and
// host name verified, never plain HTTP), the answer read in chunks, its line ends made CR LF
// and its status read. Each step is reported as a progress line; every request is written,
// with its passwords replaced by placeholders, to the request log "ofxreg.log" in the
// user's data folder (readable by the owner only).
//
// The OFX user name and password travel in the request body only: the exchange never hands
// them to the HTTP layer, so no HTTP authentication header can carry them.
#include "download/ofx_request.h"
#include "platform/http/http_client.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace mv {

// ---- The request log ----
QString OFXLogFileName(); // "ofxreg.log"
// The folder of the log: the per-user data folder of the program unless set (tests set it).
QString OFXLogFolder();
void SetOFXLogFolder(const QString& folder); // "" restores the default
QString OFXLogPath();

// ---- Module state ----
void SetHttpEventText(const QString& text);
QString GetHttpEventText();
void SetPwdChanged(bool changed);
bool GetPwdChanged();
// Forgets the event text, the password-changed flag and the progress text (tests).
void ResetOFXExchangeState();

// ---- Progress lines ----
// Appends a line to the text of a multi-line box: CR LF before it when the box holds text.
// A box that would exceed maxChars drops its oldest characters first, so the newest line
// always shows.
void AppendTextBoxLine(const QString& line, QString& boxText, qsizetype maxChars = 65535);
// Appends a line to the progress text and hands it to the progress sink (the window's box).
void AddOFXProgressLine(const QString& line);
QString OFXProgressText();
void ClearOFXProgress();
void SetOFXProgressSink(std::function<void(const QString& line)> sink);

// ---- Texts and files ----
// Every lone CR and lone LF becomes CR LF; CR LF pairs stay single. (A lone LF that is the
// text's second character stays as it is.)
QString NormalizeLineEnds(const QString& text);
// Writes the text and CR LF in Windows-1252: to a temporary file in the same folder, then
// renamed over the target, so a failure leaves the old file whole. ownerOnly creates the
// file readable and writable by its owner only. 0 on success, else the error number (75,
// path or file access error) with its description in *description.
int WriteTextFile(const QString& path, const QString& text, QString* description = nullptr,
                  bool ownerOnly = false);
// Adds the text and CR LF at the end (creating the file when missing), written whole the
// same way; an existing file keeps its permissions.
int AppendTextFile(const QString& path, const QString& text, QString* description = nullptr,
                   bool ownerOnly = false);

// ---- The exchange ----
// Time-out of each step of the exchange (default 60 seconds).
void SetOFXTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds OFXTimeout();
// Time the request may take in all, however slowly its answer keeps coming (default 5 minutes).
void SetOFXDeadline(std::chrono::milliseconds deadline);
std::chrono::milliseconds OFXDeadline();
// The largest answer accepted (default 64 MB; a statement is a few megabytes).
void SetOFXMaxAnswerBytes(qint64 bytes);
qint64 OFXMaxAnswerBytes();

// Certificate authorities trusted for OFX servers besides the system's: the PEM file named
// by the key "TrustedCA" of the section "OFX" in QMWIN.INI (for a private or test server).
// Returns the number of certificates added.
int LoadOFXTrustedCas();
// A client for OFX exchanges: the "TrustedCA" setting is read (once per run) before it is
// made, so the client trusts what the setting names.
std::unique_ptr<net::HttpClient> NewOFXHttpClient();

// Posts the request to https://host[:port]/path and reads the answer. Outputs: the answer
// with normalised line ends ("" when nothing was read); the error code (0 = success, else
// the failed connect or post step's code, or the HTTP status when it is not 200); the
// message (empty when all went well: connect and submit failures, the server's OFX errors,
// an answer that is not OFX or has no sign-on status, or "Nothing received from
// request."); the status code (the last "<CODE>" of the answer; left as passed when nothing
// was received, emptied when the answer is not a valid OFX answer).
void SendOFXRequest(net::HttpSession& http, const QString& hostName, const QString& path, int port,
                    const QString& userName, const QString& password, const OFXRequest& request,
                    QString& response, long& errorCode, QString& message, QString& statusCode);

} // namespace mv
