#pragma once
// The OFX 1.02 requests the program sends to a broker's OFX server: the investment
// statement download, the password change with the account list, and the account list
// alone. SGML form: nine header lines, an empty line, then one tag per line, CR LF between
// lines and none after the closing "</OFX>".
//
// Every value placed into a request is escaped by the OFX rule ("&", "<", ">" become
// "&amp;", "&lt;", "&gt;"), so a user id, password or account id can never add or close a
// tag. A value holding a control character (or a character the Windows-1252 body cannot
// carry) is refused: the builders then return a request with an Error and no text.
//
// Each request also comes with its copy for the request log, built from the same values
// with the passwords replaced by placeholders ("XXX   " for the password, "ZZZ   " for the
// new one); the log copy is never made by searching the real request.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace mv {

struct OFXRequest {
    QString Text;    // what is posted
    QString LogText; // what goes to the request log
    QString Error;   // why the request was refused; empty when it was built
    bool IsValid() const { return Error.isEmpty() && !Text.isEmpty(); }
    // The body on the wire (Windows-1252, as the header declares) and its length in bytes.
    QByteArray Body() const;
    qsizetype ContentLength() const { return Body().size(); }
};

// Placeholders of the log copy.
QString OFXPasswordPlaceholder();    // "XXX   "
QString OFXNewPasswordPlaceholder(); // "ZZZ   "

// "&" to "&amp;", "<" to "&lt;", ">" to "&gt;".
QString OFXEscape(const QString& value);
// True when the value can be sent: no control characters, every character in Windows-1252.
bool IsOFXSendable(const QString& value);

// The nine header lines, each followed by CR LF.
QString OFXHeaderLines();
// The sign-on message set and the sign-on request, without a line end after them. The FI
// aggregate is sent only when fid is not empty; an empty appId sends "QWIN".
QString OFXSignonMsgs(const QString& userId, const QString& password, const QString& clientTime,
                      const QString& fid, const QString& org, const QString& appId);
QString OFXSonRq(const QString& userId, const QString& password, const QString& clientTime,
                 const QString& fid, const QString& org, const QString& appId);
// One statement transaction request (transactions, positions and balances; no open orders).
QString OFXInvStmtTrnRq(const QString& brokerId, const QString& acctId, const QString& trnUid,
                        const QString& startDate, const QString& endDate);

// "yyyymmdd" and "yyyymmddhhnnss" (local time, no zone); "" for an invalid date.
QString OFXDate(const QDate& date);
QString OFXDateTime(const QDateTime& dateTime);
// The date form a broker's date type asks for: 0 "yyyymmdd180000", 1 (or any other but 2)
// "yyyymmdd", 2 no date at all.
QString OFXRangeDate(const QDate& date, long ofxDateType);

// The requests. The client time is taken once per request from vb::Now(), so two requests
// built in the same second carry the same transaction ids. Account ids are positions 1 to n
// of acctIds (acctIds[0] is position 1); an empty id is skipped but keeps its position.
OFXRequest BuildOFXStmtRequest(const QString& userId, const QString& password, const QString& brokerId,
                               const QStringList& acctIds, const QString& startDate, const QString& endDate,
                               const QString& fid, const QString& org, const QString& appId);
OFXRequest BuildOFXPinChRequest(const QString& userId, const QString& password, const QString& newPassword,
                                const QString& appId);
OFXRequest BuildOFXAcctInfoRequest(const QString& userId, const QString& password, const QString& fid,
                                   const QString& org, const QString& appId);

// A copy of a request text with the password after "<USERPASS>" (up to "<GENUSERKEY>N") and
// the new one after "<NEWUSERPASS>" (up to "</PINCHRQ>") replaced by the placeholders; for
// texts that come without their log copy. Text without "<USERPASS>" comes back unchanged.
QString MaskOFXPasswords(const QString& request);

} // namespace mv
