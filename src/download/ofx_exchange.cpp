/*
 * Carries one OFX request to a broker's server and brings back the answer as text with a status,
 * reporting each stage as a progress line. Around that exchange it keeps the log file, the writers
 * for text files, the time and size limits and the extra trusted certificates. These settings are
 * process-wide variables, read when a client is made and again when a request is sent, so a change
 * takes effect from the next exchange. SendOFXRequest connects, logs the request, posts it, reads
 * the whole answer, disconnects and only then examines the text.
 */
#include "download/ofx_exchange.h"

#include "download/ofx_status.h"
#include "platform/files/own_file.h"
#include "platform/files/shared_file.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace mv {

namespace {
// The one code the writers here return for every failure; only the description tells the causes
// apart.
constexpr int kPathFileAccessError = 75;

QString g_eventText;
bool g_pwdChanged = false;
QString g_progress;
QString g_logFolder;
std::function<void(const QString&)> g_progressSink;
std::chrono::milliseconds g_timeout{60000};
// 5 * 60 * 1000 is 300000 milliseconds, five minutes, against one minute for the timeout above.
std::chrono::milliseconds g_deadline{5 * 60 * 1000};
qint64 g_maxAnswer = net::kDefaultMaxAnswerBytes;

// Writes bytes whole: temporary file in the same folder, renamed over the target.
int WriteWhole(const QString& path, const QByteArray& bytes, QString* description, bool ownerOnly) {
    // Builds the description, with the detail in brackets when there is one, and returns the code,
    // so each check below can fail in a single statement.
    auto fail = [&](const QString& detail) {
        if (description) {
            *description = vb::ErrorDescription(kPathFileAccessError);
            if (!detail.isEmpty()) *description += " (" + detail + ")";
        }
        return kPathFileAccessError;
    };
    const QFileInfo info(path);
    // A path ending in "/" has an empty file name and is refused here, as is the name of an
    // existing folder.
    if (info.fileName().isEmpty() || info.isDir()) return fail(QStringLiteral("not a file name"));
    // Folders are not created here; OFXLogPath does that for the log.
    if (!QDir(info.absolutePath()).exists()) return fail(QStringLiteral("the folder does not exist"));
    // The one whole write: in a folder the household shares, the file is the group's as well.
    QString why;
    if (!files::WriteWholeFile(path, bytes, &why,
                               ownerOnly ? std::optional(QFileDevice::ReadOwner | QFileDevice::WriteOwner) : std::nullopt))
        return fail(why);
    // Success empties the description, so a text from an earlier failure cannot be taken for a new
    // one.
    if (description) description->clear();
    return 0;
}

} // namespace

QString OFXLogFileName() {
    return QStringLiteral("ofxreg.log");
}

QString OFXLogFolder() {
    // A folder given to SetOFXLogFolder wins; setting an empty one brings the default back.
    if (!g_logFolder.isEmpty()) return g_logFolder;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
    return base + "/Maravel";
}

void SetOFXLogFolder(const QString& folder) {
    g_logFolder = folder;
}

QString OFXLogPath() {
    const QString folder = OFXLogFolder();
    // Owner-only rights are set just when this call created the folder; one that already exists
    // keeps its rights. Writing the log depends on this step, because WriteWhole refuses a missing
    // folder.
    if (!QDir(folder).exists() && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder + "/" + OFXLogFileName();
}

void SetHttpEventText(const QString& text) {
    g_eventText = text;
}
QString GetHttpEventText() {
    return g_eventText;
}
void SetPwdChanged(bool changed) {
    g_pwdChanged = changed;
}
bool GetPwdChanged() {
    return g_pwdChanged;
}

// Drops the texts, the password flag and the sink. The log folder, the time limits and the answer
// size stay as set.
void ResetOFXExchangeState() {
    g_eventText.clear();
    g_pwdChanged = false;
    g_progress.clear();
    g_progressSink = nullptr;
}

// Keeps the box within maxChars by dropping from the front. With a limit of 20, 15 characters
// present and a line of 6, the addition is 8 with its line break; 23 is too many, so max(6, 3) = 6
// characters go and 9 + 8 = 17 remain.
void AppendTextBoxLine(const QString& line, QString& boxText, qsizetype maxChars) {
    const QString add = boxText.isEmpty() ? line : kCrLf + line;
    if (boxText.size() + add.size() > maxChars) {
        // Full: the oldest text goes, at least as much as the line brings.
        const qsizetype drop = std::max<qsizetype>(line.size(), boxText.size() + add.size() - maxChars);
        boxText.remove(0, std::min(drop, boxText.size()));
        // Still too long once the old text is gone: the line replaces everything, cut to its last
        // maxChars characters.
        if (boxText.size() + add.size() > maxChars) {
            boxText = line.right(maxChars);
            return;
        }
    }
    // Emptiness is tested again because the trimming may have removed all the old text, and the
    // line must then not start with a line break.
    boxText += boxText.isEmpty() ? line : kCrLf + line;
}

void AddOFXProgressLine(const QString& line) {
    AppendTextBoxLine(line, g_progress);
    // The sink gets the bare line, not the trimmed text, so a window has to do its own appending.
    if (g_progressSink) g_progressSink(line);
}

QString OFXProgressText() {
    return g_progress;
}

void ClearOFXProgress() {
    g_progress.clear();
}

void SetOFXProgressSink(std::function<void(const QString& line)> sink) {
    g_progressSink = std::move(sink);
}

// Works in two passes: "a\rb\nc" first becomes "a\r\nb\nc" and then "a\r\nb\r\nc". Pairs that are
// already complete pass through unchanged.
QString NormalizeLineEnds(const QString& text) {
    // Carriage returns: each lone CR gets its LF.
    QString a;
    a.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        a += text[i];
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] != '\n') a += '\n';
    }
    // The loop looks one character ahead and so skips a CR at the very end; it is completed here.
    if (a.endsWith('\r')) a += '\n';
    if (a.startsWith('\n')) a.prepend('\r');
    // Line feeds from the third character on: each lone LF gets its CR.
    QString b;
    b.reserve(a.size() + 16);
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (i >= 2 && a[i] == '\n' && a[i - 1] != '\r') b += '\r';
        b += a[i];
    }
    return b;
}

int WriteTextFile(const QString& path, const QString& text, QString* description, bool ownerOnly) {
    // The line end is added even to an empty text, so "abc" gives five bytes and "" gives two.
    return WriteWhole(path, vb::ToCp1252(text + kCrLf), description, ownerOnly);
}

int AppendTextFile(const QString& path, const QString& text, QString* description, bool ownerOnly) {
    // Never through a link another account put in the folder.
    const files::OwnFileRead old = files::ReadOwnFile(path);
    // Stopping here matters: writing on without the old content would replace the file with the
    // new text alone.
    if (!old.ok) {
        if (description) *description = vb::ErrorDescription(kPathFileAccessError) + " (" + old.error + ")";
        return kPathFileAccessError;
    }
    QByteArray bytes = old.content;
    bytes += vb::ToCp1252(text + kCrLf);
    // Appending rewrites the whole file, old content first, so its cost grows with the file.
    return WriteWhole(path, bytes, description, ownerOnly);
}

void SetOFXTimeout(std::chrono::milliseconds timeout) {
    g_timeout = timeout;
}
std::chrono::milliseconds OFXTimeout() {
    return g_timeout;
}
void SetOFXDeadline(std::chrono::milliseconds deadline) {
    g_deadline = deadline;
}
std::chrono::milliseconds OFXDeadline() {
    return g_deadline;
}
void SetOFXMaxAnswerBytes(qint64 bytes) {
    // Zero or a negative number restores the default, so the limit cannot be switched off this
    // way.
    g_maxAnswer = bytes > 0 ? bytes : net::kDefaultMaxAnswerBytes;
}
qint64 OFXMaxAnswerBytes() {
    return g_maxAnswer;
}

namespace {
// The certificates the setting ([OFX] TrustedCA of QMWIN.INI) names, as stored now.
QList<QSslCertificate> OFXTrustedCas() {
    const QString file = ReadQMWinIni(QStringLiteral("OFX"), QStringLiteral("TrustedCA"));
    // An empty setting gives an empty list without a file being looked for. The caller then simply
    // adds no certificate.
    return file.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(file, QSsl::Pem);
}
} // namespace

int LoadOFXTrustedCas() {
    const QList<QSslCertificate> cas = OFXTrustedCas();
    for (const QSslCertificate& cert : cas)
        net::AddTrustedCa(cert);
    return int(cas.size());
}

std::unique_ptr<net::HttpClient> NewOFXHttpClient() {
    auto client = std::make_unique<net::HttpClient>();
    // Read at every client, not once a process: a changed setting holds from the next download,
    // and no other client's trust depends on whether a download came first.
    for (const QSslCertificate& cert : OFXTrustedCas())
        client->AddTrustedCa(cert);
    client->SetSecure(true);
    client->SetTimeout(OFXTimeout());
    client->SetDeadline(OFXDeadline());
    client->SetMaxAnswerBytes(OFXMaxAnswerBytes());
    return client;
}

namespace {

void Fail(const QString& message) {
    AddOFXProgressLine(message);
    vb::MsgBox(message, vb::vbExclamation, ProgramTitle());
}

// Replaces the log, so it holds the latest request only; callers may append the answer afterwards.
// What is stored is LogText, not the body that is posted. A failure is shown to the user but does
// not stop the request.
void WriteRequestLog(const OFXRequest& request) {
    QString description;
    const int err = WriteTextFile(OFXLogPath(), request.LogText, &description, true);
    if (err == 0) return;
    QString text = "Error: " + vb::Str(err) + kCrLf + description + kCrLf + "Writing File:" + kCrLf +
                   OFXLogPath() + kCrLf + "OFX request not written to log file.";
    if (err == kPathFileAccessError)
        text += kCrLf + kCrLf + "User may not have permission to write to this folder or file." + kCrLf +
                "Change permssion for user to write to this folder or file.";
    vb::MsgBox(text, vb::vbOKOnly, ProgramTitle());
}

} // namespace

// On return an empty message with errorCode 0 means success. The response and statusCode are
// assigned only once an answer has been read, so callers should pass them in empty: after a failed
// connection or post they still hold what they held before.
void SendOFXRequest(net::HttpSession& http, const QString& hostName, const QString& path, int port,
                    [[maybe_unused]] const QString& userName, [[maybe_unused]] const QString& password,
                    const OFXRequest& request, QString& response, long& errorCode, QString& message,
                    QString& statusCode) {
    errorCode = 0;
    if (!request.IsValid()) {
        // The error code stays 0 on this path, so the message is the only sign of failure.
        message = (request.Error.isEmpty() ? QStringLiteral("The request is empty.") : request.Error) + kCrLf;
        AddOFXProgressLine(message);
        return;
    }
    http.SetSecure(true);
    http.SetHost(hostName);
    http.SetRemotePort(port > 0 ? port : 0);
    // Set again here so that a session not made by NewOFXHttpClient follows the current limits
    // too.
    http.SetTimeout(OFXTimeout());
    http.SetDeadline(OFXDeadline());
    http.SetMaxAnswerBytes(OFXMaxAnswerBytes());
    // The OFX credentials are in the request body; the HTTP layer gets none to offer.
    http.SetCredentials(QString(), QString());

    AddOFXProgressLine(QStringLiteral("Connecting to server..."));
    HourglassOn();
    int rc = http.Connect();
    HourglassOff();
    errorCode = rc;
    if (rc != 0) {
        if (!http.LastEventText().isEmpty()) SetHttpEventText(http.LastEventText());
        message = "Unable to connect to server:" + http.Host() + kCrLf + "Error:" + vb::Str(rc) + kCrLf +
                  GetHttpEventText();
        Fail(message);
        return;
    }
    message = "Connected to " + http.Host();
    AddOFXProgressLine(message);

    // Built once, so that Content-Length counts exactly the bytes that are posted.
    const QByteArray body = request.Body();
    http.AddRequestHeader(QStringLiteral("User-Agent"), QStringLiteral("QWIN"));
    http.AddRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("application/x-ofx"));
    http.AddRequestHeader(QStringLiteral("Content-Length"), vb::Str(static_cast<long long>(body.size())));

    // Written after connecting but before posting: a refused post still leaves its request in the
    // log, while a failed connection leaves the earlier log in place.
    WriteRequestLog(request);

    message = QStringLiteral("Submit request");
    AddOFXProgressLine(message);
    HourglassOn();
    // A return of 0 is not enough, the HTTP status must be 200 as well. A 503 answer makes
    // errorCode 503; without a positive status it becomes HttpErrClosed.
    rc = http.Post(path, body);
    if (rc != 0) {
        if (!http.LastEventText().isEmpty()) SetHttpEventText(http.LastEventText());
    } else if (http.LastStatus() != 200) {
        // Only a 200 answer carries a statement; anything else is the server refusing.
        rc = http.LastStatus() > 0 ? http.LastStatus() : int(net::HttpErrClosed);
        SetHttpEventText("The server answered with HTTP status " + QString::number(http.LastStatus()) + ".");
    }
    errorCode = rc;
    if (rc != 0) {
        // Switched off before Fail opens its box, so the user does not answer it under a busy
        // pointer. Each HourglassOn needs its HourglassOff on every way out.
        HourglassOff();
        message = "Unable to submit query to server:" + http.Host() + kCrLf + "Error:" + vb::Str(rc) + kCrLf +
                  GetHttpEventText();
        Fail(message);
        http.Disconnect();
        return;
    }
    message = "Sucessful query to server:" + http.Host();
    AddOFXProgressLine(message);

    QByteArray raw;
    QByteArray buffer;
    while (http.Read(buffer, 1024) >= 1)
        raw += buffer;

    HourglassOff();
    http.Disconnect();
    AddOFXProgressLine(QStringLiteral("Disconnected"));

    // Converted only when complete: a CR ending one block and the LF starting the next would each
    // be completed on their own and make two line ends.
    response = NormalizeLineEnds(vb::FromCp1252(raw));
    // The progress wording must go, because callers take any remaining text as a problem.
    message.clear();
    if (!response.isEmpty()) {
        ParseOFXStmtStatus(response, message, statusCode);
        // Clearing the status matters: RetrieveOFXStatement accepts a message beside status "0",
        // so a "0" found in something that is not an OFX answer would let it be saved as a
        // statement.
        if (!HasOFXHeader(response)) {
            message += "The server's answer is not an OFX response." + kCrLf;
            statusCode.clear();
        } else if (!HasSignonCode(response)) {
            message += "The server's answer holds no sign-on status." + kCrLf;
            statusCode.clear();
        }
    }
    if (response.isEmpty()) message += "Nothing received from request." + kCrLf;
}

} // namespace mv
