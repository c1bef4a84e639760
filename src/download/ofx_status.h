#pragma once
// Readers of an OFX server's answer: its status (the error codes and messages the server
// sent, and the last "<CODE>" value) and the account ids of an account-information answer.
#include <QString>

#include <vector>

namespace mv {

// message: one line (ended by CR LF) for each reported non-zero code ("Error: " and the
// code) and for each message other than "SUCCESS", in answer order; a code or message equal
// to the one reported just before is not repeated. statusCode: the value of the last
// "<CODE>" tag, whatever it holds; "" when the answer has none.
void ParseOFXStmtStatus(const QString& response, QString& message, QString& statusCode);

// Each "<ACCTID>" value in answer order at elements 1 to n of ids (element 0 unused);
// afterwards ids has bounds 0 to n (0 to 0 when the answer holds none).
void ParseOFXAcctInfo(const QString& response, std::vector<QString>& ids);

// True when the answer opens with an OFX header (the SGML "OFXHEADER:" lines or the XML
// processing instruction with "OFXHEADER=") and holds an "<OFX>" element.
bool HasOFXHeader(const QString& response);
// True when the answer holds a sign-on response with a status code.
bool HasSignonCode(const QString& response);

} // namespace mv
