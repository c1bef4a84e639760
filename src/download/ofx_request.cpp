/*
 * Puts together the OFX texts for the statement, password-change and account-list requests, and
 * masks the passwords in a finished text. Each public builder tests its raw values first, then
 * gives CheckedRequest a lambda that makes the text, which runs once with the real passwords and
 * once with the placeholders. The text grows from nested pieces: the opening, the sign-on, then
 * the statement or account part that closes the document. The sign-on and account pieces carry no
 * line end of their own, so the code joining them adds the CR LF. Nothing is kept between calls,
 * and the clock is the only outside input.
 */
#include "download/ofx_request.h"

#include "platform/vb/cp1252.h"
#include "platform/vb/vb_clock.h"
#include "shell/strings.h"

namespace mv {

namespace {

QString AppIdOrDefault(const QString& appId) {
    return appId.isEmpty() ? QStringLiteral("QWIN") : appId;
}

// A tag line: the tag and its escaped value.
QString Line(const char* tag, const QString& value = QString()) {
    // Only the value is escaped; the tag goes out as written, so it must be a literal and never
    // user text. Without a value the bare tag results.
    return QString::fromLatin1(tag) + OFXEscape(value);
}

// The first value of the list that cannot be sent, named for the message; "" when all can.
QString RefusedValue(const std::initializer_list<std::pair<const char*, QString>>& values) {
    // Tested in list order, so with several bad values the first one listed is named. Only its
    // label is returned, which keeps a refused password out of the error text.
    for (const auto& [name, value] : values)
        if (!IsOFXSendable(value)) return QString::fromLatin1(name);
    return QString();
}

QString RefusedText(const QString& name) {
    return "The " + name + " holds a character that cannot be sent in an OFX request.";
}

QString ClientTime() {
    return OFXDateTime(vb::Now());
}

} // namespace

// Converts Text afresh on each call, so ContentLength() also pays for a full conversion.
QByteArray OFXRequest::Body() const {
    return vb::ToCp1252(Text);
}

// The length is fixed, so the log does not show how long the real password is.
QString OFXPasswordPlaceholder() {
    return QStringLiteral("XXX   ");
}
QString OFXNewPasswordPlaceholder() {
    return QStringLiteral("ZZZ   ");
}

// Works in one pass over the input, so the "&" of an entity just written is not escaped again.
// Text that is already escaped is escaped once more, so callers must pass raw values.
QString OFXEscape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar ch : value) {
        if (ch == '&')
            out += QStringLiteral("&amp;");
        else if (ch == '<')
            out += QStringLiteral("&lt;");
        else if (ch == '>')
            out += QStringLiteral("&gt;");
        else
            out += ch;
    }
    return out;
}

bool IsOFXSendable(const QString& value) {
    for (const QChar ch : value) {
        const ushort u = ch.unicode();
        // Below 0x20 lie tab, CR and LF, which would break the one-tag-per-line form; 0x7F to 0x9F
        // are DEL and the C1 controls. The rest needs a Windows-1252 code: the euro sign has one,
        // a Greek alpha has none. An empty value passes.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || vb::Cp1252Code(ch) < 0) return false;
    }
    return true;
}

QString OFXHeaderLines() {
    static const char* const lines[] = {"OFXHEADER:100",    "DATA:OFXSGML",     "VERSION:102",
                                        "SECURITY:NONE",    "ENCODING:USASCII", "CHARSET:1252",
                                        "COMPRESSION:NONE", "OLDFILEUID:NONE",  "NEWFILEUID:NONE"};
    QString out;
    for (const char* l : lines)
        out += QString::fromLatin1(l) + kCrLf;
    return out;
}

QString OFXSonRq(const QString& userId, const QString& password, const QString& clientTime,
                 const QString& fid, const QString& org, const QString& appId) {
    QStringList l;
    // The password and "<GENUSERKEY>N" must stay on one line in this order: MaskOFXPasswords takes
    // the second tag as the end of the password.
    l << "<SONRQ>" << Line("<DTCLIENT>", clientTime) << Line("<USERID>", userId)
      << Line("<USERPASS>", password) + "<GENUSERKEY>N"
      << "<LANGUAGE>ENG";
    // An org without a fid is dropped, while a fid without an org still sends an empty ORG tag.
    if (!fid.isEmpty()) l << "<FI>" << Line("<ORG>", org) << Line("<FID>", fid) << "</FI>";
    l << Line("<APPID>", AppIdOrDefault(appId)) << "<APPVER>1000"
      << "</SONRQ>";
    return l.join(kCrLf);
}

QString OFXSignonMsgs(const QString& userId, const QString& password, const QString& clientTime,
                      const QString& fid, const QString& org, const QString& appId) {
    return "<SIGNONMSGSRQV1>" + kCrLf + OFXSonRq(userId, password, clientTime, fid, org, appId) + kCrLf +
           "</SIGNONMSGSRQV1>";
}

QString OFXInvStmtTrnRq(const QString& brokerId, const QString& acctId, const QString& trnUid,
                        const QString& startDate, const QString& endDate) {
    QStringList l;
    l << "<INVSTMTTRNRQ>" << Line("<TRNUID>", trnUid) << "<INVSTMTRQ>"
      << "<INVACCTFROM>" << Line("<BROKERID>", brokerId) << Line("<ACCTID>", acctId) << "</INVACCTFROM>"
      << "<INCTRAN>";
    // Each date is left out on its own when empty, so a request may carry a start without an end.
    // OFXRangeDate returns such an empty text for date type 2.
    if (!startDate.isEmpty()) l << Line("<DTSTART>", startDate);
    if (!endDate.isEmpty()) l << Line("<DTEND>", endDate);
    l << "<INCLUDE>Y"
      << "</INCTRAN>"
      << "<INCOO>N"
      << "<INCPOS>"
      << "<INCLUDE>Y"
      << "</INCPOS>"
      << "<INCBAL>Y"
      << "</INVSTMTRQ>"
      << "</INVSTMTTRNRQ>";
    return l.join(kCrLf);
}

QString OFXDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString OFXDateTime(const QDateTime& dateTime) {
    return dateTime.isValid() && dateTime.date().isValid()
               ? dateTime.toString(QStringLiteral("yyyyMMddHHmmss"))
               : QString();
}

QString OFXRangeDate(const QDate& date, long ofxDateType) {
    // For 5 March 2024, type 0 gives "20240305180000", type 1 gives "20240305" and type 2 gives
    // "". An invalid date gives "" for every type, not a lone "180000".
    if (ofxDateType == 2 || !date.isValid()) return QString();
    return OFXDate(date) + (ofxDateType == 0 ? QStringLiteral("180000") : QString());
}

namespace {

// Closes the whole document with "</OFX>", so it has to be the last piece of a request.
QString AcctInfoPart(const QString& userId, const QString& clientTime) {
    QStringList l;
    l << "<SIGNUPMSGSRQV1>"
      << "<ACCTINFOTRNRQ>" << Line("<TRNUID>", userId + "-ACCTINFORQ-" + clientTime) << "<ACCTINFORQ>"
      << "<DTACCTUP>19900101"
      << "</ACCTINFORQ>"
      << "</ACCTINFOTRNRQ>"
      << "</SIGNUPMSGSRQV1>"
      << "</OFX>";
    return l.join(kCrLf);
}

QString Opening() {
    // The header lines already end in CR LF; the second one here makes the empty line that
    // separates the header from the body.
    return OFXHeaderLines() + kCrLf + "<OFX>" + kCrLf;
}

QString StmtText(const QString& userId, const QString& password, const QString& brokerId,
                 const QStringList& acctIds, const QString& startDate, const QString& endDate,
                 const QString& fid, const QString& org, const QString& appId, const QString& clientTime) {
    QString out = Opening() + OFXSignonMsgs(userId, password, clientTime, fid, org, appId) + kCrLf +
                  "<INVSTMTMSGSRQV1>" + kCrLf;
    // n counts from 1 and goes into the transaction id, which keeps the ids apart even when an
    // account is listed twice. With accounts A1, "" and B2 at 20240305093000 the ids are
    // "A1-1-20240305093000" and "B2-3-20240305093000".
    for (int n = 1; n <= acctIds.size(); ++n) {
        const QString& id = acctIds[n - 1];
        if (id.isEmpty()) continue;
        out += OFXInvStmtTrnRq(brokerId, id, id + "-" + QString::number(n) + "-" + clientTime, startDate,
                               endDate) +
               kCrLf;
    }
    return out + "</INVSTMTMSGSRQV1>" + kCrLf + "</OFX>";
}

// The sign-on uses the current password and sends no FI aggregate. The password change belongs
// inside the sign-on message set, so this calls OFXSonRq directly: OFXSignonMsgs would close the
// set too early. The account request follows in the same document.
QString PinChText(const QString& userId, const QString& password, const QString& newPassword,
                  const QString& appId, const QString& clientTime) {
    QStringList l;
    l << "<SIGNONMSGSRQV1>" << OFXSonRq(userId, password, clientTime, QString(), QString(), appId)
      << "<PINCHTRNRQ>" << Line("<TRNUID>", userId + "-PINCHRQ-" + clientTime) << "<PINCHRQ>"
      << Line("<USERID>", userId) << Line("<NEWUSERPASS>", newPassword) + "</PINCHRQ>"
      << "</PINCHTRNRQ>"
      << "</SIGNONMSGSRQV1>";
    return Opening() + l.join(kCrLf) + kCrLf + AcctInfoPart(userId, clientTime);
}

QString AcctInfoText(const QString& userId, const QString& password, const QString& fid, const QString& org,
                     const QString& appId, const QString& clientTime) {
    return Opening() + OFXSignonMsgs(userId, password, clientTime, fid, org, appId) + kCrLf +
           AcctInfoPart(userId, clientTime);
}

// A request whose values all passed the check: its text, and the text for the log with the
// passwords masked, both made at one client time. A value refused leaves only the Error.
template <typename MakeText>
OFXRequest CheckedRequest(const QString& refused, const QString& password, const QString& newPassword,
                          MakeText text) {
    OFXRequest r;
    if (!refused.isEmpty()) {
        r.Error = RefusedText(refused);
        return r;
    }
    // Read once and passed to both calls; a second reading could fall in the next second and give
    // the log other transaction ids than the posted text.
    const QString clientTime = ClientTime();
    r.Text = text(password, newPassword, clientTime);
    // The masking works only if the lambda takes passwords from its parameters. One that used a
    // captured password would write it to the log.
    r.LogText = text(OFXPasswordPlaceholder(), OFXNewPasswordPlaceholder(), clientTime);
    return r;
}

} // namespace

OFXRequest BuildOFXStmtRequest(const QString& userId, const QString& password, const QString& brokerId,
                               const QStringList& acctIds, const QString& startDate, const QString& endDate,
                               const QString& fid, const QString& org, const QString& appId) {
    QString refused = RefusedValue({{"user name", userId},
                                    {"password", password},
                                    {"broker id", brokerId},
                                    {"start date", startDate},
                                    {"end date", endDate},
                                    {"FID", fid},
                                    {"ORG", org},
                                    {"application id", appId}});
    // Account numbers come last and share one label; the isEmpty test keeps a refusal found
    // earlier from being replaced.
    for (const QString& id : acctIds)
        if (refused.isEmpty() && !IsOFXSendable(id)) refused = QStringLiteral("account number");
    // The unnamed parameter is the new password, which this request does not have. Capturing by
    // reference is sound because CheckedRequest runs the lambda before it returns.
    return CheckedRequest(refused, password, QString(),
                          [&](const QString& pass, const QString&, const QString& clientTime) {
                              return StmtText(userId, pass, brokerId, acctIds, startDate, endDate, fid, org,
                                              appId, clientTime);
                          });
}

OFXRequest BuildOFXPinChRequest(const QString& userId, const QString& password, const QString& newPassword,
                                const QString& appId) {
    const QString refused = RefusedValue({{"user name", userId},
                                          {"password", password},
                                          {"new password", newPassword},
                                          {"application id", appId}});
    // Both password parameters are used here, so the log copy shows both placeholders.
    return CheckedRequest(refused, password, newPassword,
                          [&](const QString& pass, const QString& newPass, const QString& clientTime) {
                              return PinChText(userId, pass, newPass, appId, clientTime);
                          });
}

OFXRequest BuildOFXAcctInfoRequest(const QString& userId, const QString& password, const QString& fid,
                                   const QString& org, const QString& appId) {
    const QString refused = RefusedValue({{"user name", userId},
                                          {"password", password},
                                          {"FID", fid},
                                          {"ORG", org},
                                          {"application id", appId}});
    return CheckedRequest(refused, password, QString(),
                          [&](const QString& pass, const QString&, const QString& clientTime) {
                              return AcctInfoText(userId, pass, fid, org, appId, clientTime);
                          });
}

QString MaskOFXPasswords(const QString& request) {
    static const QString userPass = QStringLiteral("<USERPASS>");
    static const QString genKey = QStringLiteral("<GENUSERKEY>N");
    static const QString newPass = QStringLiteral("<NEWUSERPASS>");
    static const QString pinEnd = QStringLiteral("</PINCHRQ>");
    const qsizetype a = request.indexOf(userPass);
    if (a < 0) return request;
    const qsizetype from = a + userPass.size();
    const qsizetype b = request.indexOf(genKey, from);
    if (b < 0) return request;
    // The tail starts at "<GENUSERKEY>N", so that tag is kept: "<USERPASS>abc<GENUSERKEY>N"
    // becomes "<USERPASS>XXX   <GENUSERKEY>N".
    QString out = request.left(from) + OFXPasswordPlaceholder() + request.mid(b);
    // Searched in out and not in request, since the placeholder may have shifted every later
    // position. A request without a password change has no such tag and returns with the first
    // mask alone.
    const qsizetype c = out.indexOf(newPass);
    const qsizetype d = out.indexOf(pinEnd);
    if (c < 0 || d < 0) return out;
    const qsizetype from2 = c + newPass.size();
    if (d < from2) return out;
    return out.left(from2) + OFXNewPasswordPlaceholder() + out.mid(d);
}

} // namespace mv
