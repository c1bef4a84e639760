/*
 * Runs the three dialogues with a broker's OFX server: fetching a statement into a file, listing
 * account numbers and changing the password. Each one looks the broker up by display name, builds
 * a request, stops with a message box if the request is not valid, and hands it to SendOFXRequest,
 * whose message, error code and status decide the outcome. The statement path also asks for a
 * target file before sending and writes it only after a good answer. What was last proposed or
 * written is kept in one shared record, so a repeated download can offer the same file again.
 */
#include "download/ofx_download.h"

#include "download/ofx_exchange.h"
#include "download/ofx_request.h"
#include "download/ofx_status.h"
#include "download/signon_settings.h"
#include "engine/rows/trn_engine.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/date_texts.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace mv {

namespace {

// Shared by every retrieval in the process. An empty FileName means that the next retrieval has to
// build a new proposal.
LastOFXDownloadInfo g_last;

void Box(const QString& text, const QString& title = QString()) {
    vb::MsgBox(text, vb::vbOKOnly, title.isEmpty() ? ProgramTitle() : title);
}

// The proposed name with its last four characters made ".ofx".
QString WithOfxExtension(const QString& name) {
    // "jan.txt" becomes "jan.ofx". A name of four characters or fewer is returned unchanged, since
    // nothing would be left in front of the extension.
    return name.size() > 4 ? name.left(name.size() - 4) + ".ofx" : name;
}

// A file as this copy last looked at it. Another copy sharing the downloads folder may write
// the file chosen for a statement while the exchange runs (it can take minutes).
struct FileLook {
    // While this is false, st holds only zeros and must not be compared; SameVersion checks both
    // flags first.
    bool exists = false;
    struct stat st {};
};

FileLook LookAt(const QString& path) {
    FileLook look;
    // stat follows a symbolic link, so the look describes the file behind it. Failure for whatever
    // reason, not just a missing file, leaves exists false.
    look.exists = ::stat(QFile::encodeName(path).constData(), &look.st) == 0;
    return look;
}

bool SameVersion(const FileLook& a, const FileLook& b) {
    const auto same = [](const timespec& x, const timespec& y) { return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec; };
    // A file renamed over the old one shows up as another inode, a rewrite in place as another
    // size or time. The change time is compared too because setting a file's modification time
    // back still moves it.
    return a.exists && b.exists && a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino &&
           a.st.st_size == b.st.st_size && same(a.st.st_mtim, b.st.st_mtim) && same(a.st.st_ctim, b.st.st_ctim);
}

// The n-th name beside a file for a statement that may not take its name: "stmt_2.ofx", ...
QString NameBeside(const QString& path, int n) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // The extra 1 removes the dot: "stmt.ofx" with n = 2 splits into "stmt" and "ofx" and gives
    // "stmt_2.ofx". Only the last suffix counts, so "a.b.ofx" gives "a.b_2.ofx".
    const QString base = suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
    return info.dir().filePath(base + "_" + QString::number(n) + (suffix.isEmpty() ? QString() : "." + suffix));
}

// Writes the statement to the file the user chose while it is as the user saw it then (a file
// there is replaced, as chosen); one that another copy wrote or changed since is kept, and the
// statement takes a free name beside it. A new file is written aside first and then linked to
// its name, which fails on a name taken meanwhile: no file written at the same moment is lost.
int WriteStatementFile(const QString& chosen, const FileLook& seen, const QString& text, QString* description,
                       QString& written) {
    // Set at once so that the caller has a name on every path; it changes only when the statement
    // lands under another one.
    written = chosen;
    if (seen.exists && SameVersion(LookAt(chosen), seen)) return WriteTextFile(chosen, text, description, true);
    const QFileInfo info(chosen);
    // The process id keeps two running copies from sharing a temporary file. It lies in the
    // target's own folder because link and rename work only within one file system.
    const QString aside = info.dir().filePath("." + info.fileName() + "." +
                                              QString::number(QCoreApplication::applicationPid()) + ".part");
    const int err = WriteTextFile(aside, text, description, true);
    if (err != 0) return err;
    const QByteArray from = QFile::encodeName(aside);
    // n = 1 stands for the chosen name itself, tried only if it was free when the user picked it.
    // If "stmt.ofx" was free then but is taken now, link fails with EEXIST and n = 2 tries
    // "stmt_2.ofx". If it existed then and has changed or gone since, the search starts at
    // "stmt_2.ofx" straight away.
    for (int n = seen.exists ? 2 : 1; n < 1000; ++n) {
        const QString name = n == 1 ? chosen : NameBeside(chosen, n);
        const QByteArray to = QFile::encodeName(name);
        // The link gives the finished file a second name in one step; removing the temporary name
        // then leaves just the final one.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            written = name;
            return 0;
        }
        // Only a taken name moves straight on to the next number. Other errors, such as a file
        // system that refuses links, fall through to the rename.
        if (errno == EEXIST) continue;
        // A folder without hard links: the name is taken when it is still free.
        if (!QFileInfo::exists(name) && ::rename(from.constData(), to.constData()) == 0) {
            written = name;
            return 0;
        }
    }
    ::unlink(from.constData());
    // Reached when no number up to 999 worked. Code 75 is also what WriteTextFile returns, so the
    // caller adds the same permission hint.
    if (description) *description = vb::ErrorDescription(75) + " (no free file name)";
    return 75;
}

} // namespace

// Hands out the record itself, not a copy: RetrieveOFXStatement changes it in place through this
// reference.
LastOFXDownloadInfo& LastOFXDownload() {
    return g_last;
}

void ResetLastOFXDownload() {
    g_last = LastOFXDownloadInfo();
}

// Slashes and backslashes are dropped, so an id cannot lead into another folder, and so are
// letters outside ASCII: "12/3é-4" becomes "123-4". The result can be empty.
QString OFXFileNamePart(const QString& acctId) {
    QString out;
    for (const QChar ch : acctId)
        if ((ch.isLetterOrNumber() && ch.unicode() < 0x80) || ch == '.' || ch == '_' || ch == '-') out += ch;
    // Dots alone could name a folder.
    if (!out.isEmpty() && out.count('.') == out.size()) out.replace('.', '_');
    return out;
}

QString DefaultOFXFileName(const QString& brokerId, const QString& acctId, const QString& startDate,
                           const QString& endDate, const QString& folder) {
    // The last four characters are taken before the filter runs, so the part may be shorter:
    // "12/34" gives "2/34" and then "234". Dates are cut to their first eight characters, which
    // drops a time such as "180000".
    QString name = OFXFileNamePart(brokerId) + "_" + OFXFileNamePart(acctId.right(4));
    if (!startDate.isEmpty()) name += "_" + OFXFileNamePart(startDate.left(8));
    if (!endDate.isEmpty()) name += "_" + OFXFileNamePart(endDate.left(8));
    name += ".ofx";
    // No download folder: the user's home folder stands for the root of the drive.
    QString dir = folder.isEmpty() ? QDir::homePath() : LocalPath(folder);
    if (!dir.endsWith('/')) dir += '/';
    return dir + name;
}

QString PathfromFileName(const QString& path) {
    const qsizetype a = path.lastIndexOf('\\');
    const qsizetype b = path.lastIndexOf('/');
    // Both kinds of separator may occur in one path, and the later one wins. For "C:\data/x.ofx"
    // the positions are 2 and 7, so the first eight characters, "C:\data/", are returned.
    const qsizetype at = std::max(a, b);
    return at < 0 ? QString() : path.left(at + 1);
}

bool OFXRangeDateFromText(const QString& boxText, long ofxDateType, QString& sent) {
    // Cleared first so that a refused text never leaves an earlier date behind.
    sent.clear();
    // With type 2 the box is not read at all, so even a text that is no date is accepted and
    // nothing is sent.
    if (ofxDateType == 2) return true;
    const QString text = boxText.trimmed();
    if (text.isEmpty()) return true;
    const std::optional<QDate> date = SystemParseDate(text);
    if (!date || !date->isValid()) return false;
    sent = OFXRangeDate(*date, ofxDateType == 0 ? 0 : 1);
    return true;
}

OFXRetrieveResult RetrieveOFXStatement(net::HttpSession& http, const OFXRetrieveInput& in,
                                       const OFXSaveFileChooser& choose) {
    OFXRetrieveResult res;
    const BrokerDirEntry broker = OFXBrokerByName(in.BrokerName);
    SignonForm fields;
    fields.UserName = in.UserName;
    fields.Password = in.Password;
    fields.AcctNumbers = in.AcctNumbers;
    // BlankBox tells the window which box stopped the retrieval; nothing has been sent or asked
    // yet.
    if (!ValidateSignonFields(fields, true, &res.BlankBox)) return res;
    const QStringList ids = SplitAcctIds(in.AcctNumbers);
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    const QString firstId = ids.value(0);

    QString start;
    QString end;
    // Both dates are checked, and the request built, before the file is asked for, so the user
    // does not choose a file for a download that cannot start.
    if (!OFXRangeDateFromText(in.DateFrom, broker.OFXDateType, start)) {
        res.InvalidField = QStringLiteral("Date From");
        Box("Invalid Date From:" + kCrLf + in.DateFrom.trimmed());
        return res;
    }
    if (!OFXRangeDateFromText(in.DateTo, broker.OFXDateType, end)) {
        res.InvalidField = QStringLiteral("Date To");
        Box("Invalid Date To:" + kCrLf + in.DateTo.trimmed());
        return res;
    }

    const OFXRequest request = BuildOFXStmtRequest(in.UserName, in.Password, broker.OFXBrokerid, ids, start,
                                                   end, broker.OFXFID, broker.OFXOrg, broker.OFXAPPID);
    if (!request.IsValid()) {
        res.Message = request.Error;
        Box(request.Error);
        return res;
    }

    LastOFXDownloadInfo& last = LastOFXDownload();
    // The remembered name is offered again only while broker, first account id and both sent dates
    // are the same; a change in further account ids alone does not renew it. The dates compared
    // are the converted ones, not the texts of the boxes.
    if (last.BrokerId != in.BrokerId || last.AcctId != firstId || last.DateFrom != start ||
        last.DateTo != end || last.FileName.isEmpty()) {
        last.BrokerId = in.BrokerId;
        last.AcctId = firstId;
        last.DateFrom = start;
        last.DateTo = end;
        last.FileName = DefaultOFXFileName(in.BrokerId, firstId, start, end, GetFirmPath(in.BrokerId));
    }
    last.FileName = WithOfxExtension(last.FileName);
    const QString file = choose ? choose(last.FileName) : QString();
    if (file.isEmpty()) {
        // Forgetting the name on cancel makes the next retrieval start from the default name
        // again.
        last.FileName.clear();
        return res;
    }
    last.FileName = file;
    // Must be taken before the exchange: it is the state the user agreed to replace, and
    // WriteStatementFile compares against it afterwards.
    const FileLook seen = LookAt(file);

    res.Sent = true;
    QString response;
    SendOFXRequest(http, broker.OFXHostName, broker.OFXcgiName, broker.RemotePort, in.UserName, in.Password,
                   request, response, res.ErrorCode, res.Message, res.StatusCode);

    // An empty message means success. With text present, only status "0" still counts as good, and
    // the text is kept in front of the result. An empty answer fails here, because SendOFXRequest
    // then sets a message but no status.
    bool good = res.Message.isEmpty();
    if (!good) {
        good = res.StatusCode == QLatin1String("0");
        res.Message += kCrLf;
    }
    // Transport failures leave the error code set even when the message was cleared.
    if (res.ErrorCode != 0) good = false;

    if (!response.isEmpty() && good) {
        QString description;
        QString written;
        const int err = WriteStatementFile(file, seen, response, &description, written);
        if (err == 0) {
            if (written != file)
                res.Message += "Another copy wrote this file meanwhile; it is kept:" + kCrLf + file + kCrLf;
            res.Message += "OFX downloaded to file:" + kCrLf + written;
            res.FileName = written;
            // The next proposal starts from the name really used, for example "stmt_2.ofx" instead
            // of "stmt.ofx".
            last.FileName = written;
        } else {
            good = false;
            res.Message +=
                "Error: " + vb::Str(err) + kCrLf + description + kCrLf + "Writing File:" + kCrLf + file;
            if (err == 75)
                res.Message += kCrLf + kCrLf +
                               "User may not have permission to write to this folder or file." + kCrLf +
                               "Try a different folder or file.";
        }
    }
    AddOFXProgressLine(res.Message);

    // Comes before the general failure box so that this status leads to one question instead of
    // two messages. No and Cancel have the same effect: ChangePassword stays false.
    if (res.StatusCode == QLatin1String("15000") && in.PwdChangeEnabled) {
        const int answer = vb::MsgBox(res.Message + kCrLf + kCrLf + "Change Password?",
                                      vb::vbYesNoCancel | vb::vbQuestion, in.Caption);
        res.ChangePassword = answer == vb::vbYes;
        res.Good = false;
        return res;
    }
    if (!good) {
        Box(res.Message);
        return res;
    }
    res.Good = true;
    // Runs only after the statement is saved, so a failed download leaves the current account as
    // it was. Only the first of several ids is used.
    if (!firstId.isEmpty() && firstId != GetBrokerAcctNo()) SetBrokerAcctNo(firstId);
    return res;
}

OFXAcctListResult ListOFXAcctNumbers(net::HttpSession& http, const QString& brokerName,
                                     const QString& userName, const QString& password,
                                     const QString& caption) {
    OFXAcctListResult res;
    const BrokerDirEntry broker = OFXBrokerByName(brokerName);
    // When both are blank, the user name is the one reported.
    if (userName.isEmpty() || password.isEmpty()) {
        res.EmptyField = userName.isEmpty() ? QStringLiteral("User Name") : QStringLiteral("Password");
        Box(res.EmptyField + ":" + " cannot be blank");
        return res;
    }
    const OFXRequest request =
        BuildOFXAcctInfoRequest(userName, password, broker.OFXFID, broker.OFXOrg, broker.OFXAPPID);
    if (!request.IsValid()) {
        res.Message = request.Error;
        Box(request.Error);
        return res;
    }
    QString response;
    long errorCode = 0;
    QString status;
    SendOFXRequest(http, broker.OFXHostName, broker.OFXcgiName, broker.RemotePort, userName, password,
                   request, response, errorCode, res.Message, status);
    // SendOFXRequest has replaced the log with the request text just before posting, so the answer
    // follows it there. The result is ignored: a log that cannot be written does not stop the
    // listing.
    AppendTextFile(OFXLogPath(), response, nullptr, true);
    // Text that comes with status "0" is tolerated, a transport error code never is.
    if ((status != QLatin1String("0") && !res.Message.isEmpty()) || errorCode != 0) {
        vb::MsgBox(res.Message, vb::vbOKOnly, caption);
        return res;
    }
    ParseOFXAcctInfo(response, res.Ids);
    // Element 0 is unused, so a size of 1 still means no accounts; two accounts give a size of 3.
    if (res.Ids.size() < 2) {
        Box(QStringLiteral("No account numbers returned from request."));
        return res;
    }
    res.Ok = true;
    return res;
}

// Checks the boxes from top to bottom and stops at the first problem, so one message appears at a
// time. SendPinChange is reached only after an explicit Yes.
OFXPinChangeResult ConfirmPasswordChange(net::HttpSession& http, const QString& brokerName,
                                         const QString& userName, const QString& existing,
                                         const QString& newPassword, const QString& reentered) {
    static const QString caption = QStringLiteral("Change Password");
    OFXPinChangeResult res;
    const QString labels[] = {QStringLiteral("Existing Password:"), QStringLiteral("New Password:"),
                              QStringLiteral("Re-enter New Password:")};
    const QString values[] = {existing, newPassword, reentered};
    for (int i = 0; i < 3; ++i) {
        if (values[i].isEmpty()) {
            vb::MsgBox(labels[i] + " must be entered.", vb::vbOKOnly, caption);
            // The index doubles as the box number the window uses: 0 existing, 1 new, 2
            // re-entered.
            res.FocusBox = i;
            return res;
        }
    }
    if (reentered != newPassword) {
        vb::MsgBox("New passwords are not the same." + kCrLf + kCrLf + "Re-enter new passwords.",
                   vb::vbOKOnly, caption);
        // Back to the first of the two new boxes, since either of them may hold the typing error.
        res.FocusBox = 1;
        return res;
    }
    // No or Cancel returns the untouched result: nothing sent, nothing changed, FocusBox -1.
    if (vb::MsgBox(QStringLiteral("Do you want to change password?"), vb::vbYesNoCancel | vb::vbQuestion,
                   caption) != vb::vbYes)
        return res;
    return SendPinChange(http, brokerName, userName, existing, newPassword);
}

OFXPinChangeResult SendPinChange(net::HttpSession& http, const QString& brokerName, const QString& userName,
                                 const QString& existing, const QString& newPassword) {
    static const QString caption = QStringLiteral("Change Password");
    OFXPinChangeResult res;
    const BrokerDirEntry broker = OFXBrokerByName(brokerName);
    // The request carries both passwords; the existing one is what the exchange is called with, as
    // the new one does not hold yet.
    const OFXRequest request = BuildOFXPinChRequest(userName, existing, newPassword, broker.OFXAPPID);
    if (!request.IsValid()) {
        res.Message = request.Error;
        vb::MsgBox(request.Error, vb::vbOKOnly, caption);
        return res;
    }
    QString response;
    long errorCode = 0;
    QString status;
    res.Sent = true;
    SendOFXRequest(http, broker.OFXHostName, broker.OFXcgiName, broker.RemotePort, userName, existing,
                   request, response, errorCode, res.Message, status);
    AppendTextFile(OFXLogPath(), response, nullptr, true);
    // Stricter than the other two operations: any message counts as failure here, even beside
    // status "0".
    if (!res.Message.isEmpty() || errorCode != 0) {
        vb::MsgBox(res.Message, vb::vbOKOnly, caption);
        return res;
    }
    vb::MsgBox("Password was successfully changed." + kCrLf + "Use new password.", vb::vbOKOnly, caption);
    // The flag outlives this call and is read through GetPwdChanged until it is set again or
    // ResetOFXExchangeState clears it.
    SetPwdChanged(true);
    res.Changed = true;
    return res;
}

} // namespace mv
