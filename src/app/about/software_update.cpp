/*
 * Holds the rules of the software update apart from any window: where its settings lie, when a
 * reminder is due, how versions are written and compared, and how server requests and replies are
 * formed and read. The settings come from one INI file in the program folder, with a built-in
 * default for a blank entry. The date functions take the file's path instead, and IsUpdateDue
 * builds on UpdateDueDate, which adds the interval to the last date. A reply goes through
 * ParseUpdateReply first and is then judged by UpdateReplyUsable.
 */
#include "app/about/software_update.h"

#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "shell/files.h"
#include "shell/folders.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

namespace mv {

// Shared with the update window: RunUpdateWindow sets all five before it opens, and UpdReminderOn
// also carries the reminder setting back, 0 for off and -1 for on.
QString UpdProductCode;
QString UpdProductName;
QString UpdaterExePath;
QString UpdHelpFilePath;
short UpdReminderOn = 0;

namespace {

const QString kSection = QStringLiteral("Software Update");

QString Setting(const QString& key) {
    return ReadIni(UpdateSettingsPath(), kSection, key).trimmed();
}

// Keeps a value from breaking the field structure of a request body: "a b&c" becomes "a%20b%26c".
QString Encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString UpdateSettingsFileName() {
    return QStringLiteral("mv090.ini");
}

QString UpdateSettingsPath() {
    return QDir(ProgramDir()).filePath(UpdateSettingsFileName());
}

// Returns days as a date-time value, or 0 when the entry is blank or unreadable. With the default
// interval, 0 gives a due date of 90, long past, so a missing date makes the reminder due at once.
double LastUpdateDate(const QString& path) {
    const QString text = ReadIni(path, kSection, QStringLiteral("LastUpdate")).trimmed();
    if (text.isEmpty()) return 0;
    const std::optional<QDateTime> when = vb::ParseDateTime(text);
    if (!when || !when->isValid()) return 0;
    return vb::DateTimeToSerial(*when);
}

// Falls back to 90 days for text that is not a finite number. Zero and negative numbers are
// accepted as they stand.
float UpdateInterval(const QString& path) {
    const QString text = ReadIni(path, kSection, QStringLiteral("DaysBetween")).trimmed();
    bool ok = false;
    const double days = text.toDouble(&ok);
    if (!ok || !std::isfinite(days)) return 90.0f;
    return float(days);
}

double UpdateDueDate(const QString& path) {
    const double due = LastUpdateDate(path) + double(UpdateInterval(path));
    // The range of a date-time value: years 100 to 9999.
    if (!std::isfinite(due) || due < -657434.0 || due >= 2958466.0) return 0;
    return due;
}

bool IsUpdateDue(const QString& path) {
    const double due = UpdateDueDate(path);
    return due > 0 && vb::DateTimeToSerial(vb::Now()) >= due;
}

QString DefaultUpdateServerHost() {
    return QStringLiteral("updates.maravel.invalid");
}

QString UpdateServerHost() {
    const QString host = Setting(QStringLiteral("Host"));
    return host.isEmpty() ? DefaultUpdateServerHost() : host;
}

QString UpdaterExeName() {
    // Only a name: the updater lies in the program folder, never elsewhere.
    const QString name = QFileInfo(QString(Setting(QStringLiteral("Updater"))).replace('\\', '/')).fileName();
    return name.isEmpty() ? QStringLiteral("mvupdate") : name;
}

QString SupportMailAddress() {
    const QString address = Setting(QStringLiteral("SupportMail"));
    return address.isEmpty() ? QStringLiteral("support@maravel.invalid") : address;
}

QString ProductNameFromCode(const QString& code) {
    if (code.size() != 2) return QString();
    if (code == QLatin1String("mv")) return QStringLiteral("Maravel");
    return QString();
}

// Text that is not exactly one character long gives an empty name; a single unknown character
// gives "No Such Mode".
QString RunModeName(const QString& mode) {
    if (mode.size() != 1) return QString();
    if (mode == QLatin1String("x")) return QStringLiteral("Normal Mode");
    if (mode == QLatin1String("t")) return QStringLiteral("Test Mode");
    return QStringLiteral("No Such Mode");
}

QString RunModeCode() {
    return QStringLiteral("x");
}

namespace {
// Leaves the three outputs untouched when the program's version text is not three plain numbers;
// both text builders then return an empty string.
bool ProgramVersion(long long& major, long long& minor, long long& revision) {
    std::array<long long, 3> parts{};
    if (!VersionParts(VersionText(), parts)) return false;
    major = parts[0];
    minor = parts[1];
    revision = parts[2];
    return true;
}
} // namespace

// Pads the revision to three digits, so version 9, 0, 5 with a dot reads "9.0.005";
// UpdateVersionTextPlain gives "9.0.5". CompareVersionTexts treats the two as equal because it
// compares numbers.
QString UpdateVersionText(const QString& separator) {
    long long major = 0, minor = 0, revision = 0;
    if (!ProgramVersion(major, minor, revision)) return QString();
    return QString::number(major) + separator + QString::number(minor) + separator +
           QStringLiteral("%1").arg(revision, 3, 10, QLatin1Char('0'));
}

QString UpdateVersionTextPlain(const QString& separator) {
    long long major = 0, minor = 0, revision = 0;
    if (!ProgramVersion(major, minor, revision)) return QString();
    return QString::number(major) + separator + QString::number(minor) + separator + QString::number(revision);
}

// Accepts exactly three groups of digits, with no sign, blank or empty group. On failure parts may
// be half filled ("1.2.x" has already stored 1 and 2), so use it only after true.
bool VersionParts(const QString& text, std::array<long long, 3>& parts) {
    const QStringList split = text.split('.');
    if (split.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        const QString& p = split[i];
        // Nine digits at most keep each part far inside the range of long long, so the conversion
        // can't overflow.
        if (p.isEmpty() || p.size() > 9) return false;
        for (const QChar ch : p)
            if (ch < '0' || ch > '9') return false;
        parts[size_t(i)] = p.toLongLong();
    }
    return true;
}

// Returns -1 when current is older, 1 when it is newer and 0 when equal. A text that can't be read
// counts as older than a readable one, and two unreadable texts count as equal.
int CompareVersionTexts(const QString& current, const QString& latest) {
    std::array<long long, 3> a{};
    std::array<long long, 3> b{};
    const bool okA = VersionParts(current, a);
    const bool okB = VersionParts(latest, b);
    if (!okA || !okB) {
        if (okA == okB) return 0;
        return okA ? 1 : -1;
    }
    // The arrays compare part by part as numbers, so 9.0.12 is newer than 9.0.9, which a plain
    // text comparison would reverse.
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
}

// For "mv" this gives "mv90x.exe", or "mv90xt.exe" in test mode.
QString UpdatePackageName(const QString& code, bool testMode) {
    return code + QStringLiteral("90x") + (testMode ? QStringLiteral("t") : QString()) + QStringLiteral(".exe");
}

QString UpdateCheckScript() {
    return QStringLiteral("/web/product/updates2.pl");
}

QString UpdateReportScript() {
    return QStringLiteral("/web/product/su.pl");
}

// With "mv" and "x" the body is "ai=mv&av=90&am=x".
QString UpdateCheckBody(const QString& code, const QString& runMode) {
    return "ai=" + Encoded(code) + "&av=90" + "&am=" + Encoded(runMode);
}

QString UpdateReportBody(const QDateTime& now, const QString& currentVersion, const QString& latestVersion,
                         bool downloaded) {
    return "updatetime=" + Encoded(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) +
           "&currentver=" + Encoded(currentVersion) + "&updatever=" + Encoded(latestVersion) +
           "&testmode=False&release=Normal" + (downloaded ? "&downloaded=True" : "&downloaded=False");
}

// Skips lines starting with ";", takes the first other line as the version and joins the rest as
// the information. ";note", "9.0.12", "Fixes", "More" give latest "9.0.12" and info "Fixes" and
// "More" on two lines. A reply beginning with "error" becomes the information whole, with no
// version.
UpdateReply ParseUpdateReply(const QString& reply) {
    UpdateReply r;
    if (reply.left(5) == QLatin1String("error")) {
        r.good = false;
        r.info = reply;
        return r;
    }
    bool first = true;
    bool second = true;
    QStringList lines = reply.split('\n');
    // The line end of the last line starts no further line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QString& line : lines) {
        if (line.startsWith(';')) continue;
        // Blank lines count as well, so a blank first line becomes an empty version, which
        // UpdateReplyUsable refuses.
        r.counted = true;
        if (first) {
            r.latest = line;
            r.latest.remove('\r');
            first = false;
        } else if (second) {
            r.info = line;
            second = false;
        } else {
            r.info += kCrLf + line;
        }
    }
    return r;
}

// Tests only the length of the version without its dots: "9.0.12" leaves 4 characters and passes,
// while an empty line or a long line of other text fails.
bool UpdateReplyUsable(const UpdateReply& reply) {
    if (!reply.good) return false;
    const qsizetype n = QString(reply.latest).remove('.').size();
    return n >= 3 && n <= 7;
}

} // namespace mv
