#pragma once
// The software update without its windows: the reminder's due date from the update
// settings file, the version texts and their comparison, the product and run-mode names,
// the bodies of the two requests to the update server and the reading of its reply.
//
// The update settings file "mv090.ini" in the program folder is only read here. Besides the
// reminder keys ("LastUpdate", "DaysBetween") its section "Software Update" names the update
// server ("Host", host or host:port, reached over HTTPS only; a placeholder under ".invalid"
// until a deployment sets it) and the locally installed updater program ("Updater", a file
// name in the program folder). Nothing downloaded is ever run: the update window only starts
// that updater.
#include <QDateTime>
#include <QString>

#include <array>

namespace mv {

// ---- Program-wide update values (set by StartSoftwareUpdate) ----
extern QString UpdProductCode;
extern QString UpdProductName;
extern QString UpdaterExePath;
extern QString UpdHelpFilePath;
extern short UpdReminderOn; // -1 checked, 0 unchecked

// ---- The update settings file and the reminder ----
QString UpdateSettingsFileName(); // "mv090.ini"
QString UpdateSettingsPath();     // in the program folder
// Date-time values are day counts since 30 December 1899 (vb serials).
double LastUpdateDate(const QString& path);  // 0 when missing or no date
float UpdateInterval(const QString& path);   // 90 when missing or no number
double UpdateDueDate(const QString& path);   // the sum; 0 when it is no valid date-time
bool IsUpdateDue(const QString& path);       // due date above 0 and now not earlier

// The update server's host ("host" or "host:port") and the updater's file name.
QString UpdateServerHost();
QString DefaultUpdateServerHost(); // "updates.maravel.invalid"
QString UpdaterExeName();          // "mvupdate" unless the settings name another
QString SupportMailAddress();

// ---- Names and versions ----
QString ProductNameFromCode(const QString& code);
QString RunModeName(const QString& mode);
QString RunModeCode(); // "x"
// major sep minor sep revision (at least three digits): 9.0.012.
QString UpdateVersionText(const QString& separator);
// The same without leading zeros: 9.0.12.
QString UpdateVersionTextPlain(const QString& separator);
// The three numbers of a version text; false when it does not have exactly three parts of
// digits only.
bool VersionParts(const QString& text, std::array<long long, 3>& parts);
// The versions compared part by part as numbers (9.10.001 is older than 10.0.001); a text
// that is no version counts as older than any version. -1 current older, 0 same, 1 newer.
int CompareVersionTexts(const QString& current, const QString& latest);
// The updater's only argument: code "90" "x" ["t"] ".exe".
QString UpdatePackageName(const QString& code, bool testMode);

// ---- The exchange's texts ----
QString UpdateCheckScript();  // "/web/product/updates2.pl"
QString UpdateReportScript(); // "/web/product/su.pl"
// Form-encoded bodies (each value percent-encoded).
QString UpdateCheckBody(const QString& code, const QString& runMode);
QString UpdateReportBody(const QDateTime& now, const QString& currentVersion, const QString& latestVersion,
                         bool downloaded);
// Reads a check reply: "error..." gives good = false and the whole reply as the
// information; otherwise comment lines (";") are skipped, the first other line is the latest
// version (CR and LF removed), the following lines the information joined with CR LF.
// counted is false when the reply had no line to count.
struct UpdateReply {
    bool good = true;
    bool counted = false;
    QString latest;
    QString info;
};
UpdateReply ParseUpdateReply(const QString& reply);
// Good and a latest version of 3 to 7 characters once its dots are removed.
bool UpdateReplyUsable(const UpdateReply& reply);

} // namespace mv
