/*
 * Builds the About text, carries out the support commands and launches the update window for the
 * main program and the price program. Each launcher tests the update right first, then calls
 * RunUpdateWindow, which fills the shared updater globals, shows the window modally and returns an
 * UpdateWindowRun. The reminder setting travels through UpdReminderOn: it is loaded from the
 * caller's menu item or QMWIN.INI before the window opens and compared with that starting value
 * afterwards. A changed setting is saved either by the callback, while Yes is closing the windows,
 * or by the launcher after an ordinary close.
 */
#include "app/about/about.h"

#include "app/about/FrmUpdateInfo.h"
#include "app/about/software_update.h"
#include "engine/review/review_view.h"
#include "platform/msgbox/msgbox.h"
#include "shell/alerts.h"
#include "shell/files.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "users/user_profiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPointer>

namespace mv {

namespace {
const QString kAskAdmin = QStringLiteral("Request user profile for this user to be changed by Administrator.");
const QString kPriceTitle = QStringLiteral("Maravel Prices");

} // namespace

// Gives the first match; a hidden window counts too, since visibility is not tested. Callers must
// be ready for null.
QWidget* ProgramWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name)) return w;
    return nullptr;
}

QString BuildAboutText(const QString& valuationDate) {
    if (CurrentProgramKind() == ProgramKind::Prices) return BuildPriceAboutText(valuationDate);
    QString text = ProgramTitle() + kCrLf + " Version " + VersionText() + kCrLf + kCrLf;
    if (CurrentProgramKind() == ProgramKind::Prices)
        text += "Valuation Date: " + valuationDate + kCrLf + kCrLf;
    text += "Exe: " + ExePath() + " " + FileDateText(ExePath()) + kCrLf;
    text += "Help: " + HelpFilePath() + " " + FileDateText(HelpFilePath()) + kCrLf;
    return text;
}

bool MayUpdateSoftware() {
    return !NoPermission(CurUserChangeCol(), 801);
}

bool MayEmailSupport() {
    return !NoPermission(CurUserViewCol(), 802);
}

// The right is tested here as well as in the About window, which merely greys its button, so a
// caller without the right gets a message and no mail is started.
void EmailSupport() {
    if (!MayEmailSupport()) {
        vb::MsgBox("User does not have permission to send e-mail to support." + kCrLf + kCrLf + kAskAdmin,
                   vb::vbOKOnly, ProgramTitle());
        return;
    }
    EmailTo(SupportMailAddress(), "Support for " + ProgramTitle() + " Version " + VersionText());
}

// Takes its host from UpdateServerHost, so a Host entry in the update settings moves the help desk
// along with the update server.
QString HelpDeskUrl() {
    return "https://" + UpdateServerHost() + "/support/helpdesk.html";
}

void HelpDeskOnWeb() {
    ConnectToURL(QStringLiteral("the QM Help Desk on the World Wide Web"), HelpDeskUrl(),
                 QStringLiteral("QMI on the Web"));
}

void SetTestMode() {
    // A slot value above 8 counts as test mode already set, so a second call shows no second
    // message.
    if (SysSettings[16] > 8) return;
    AlertInfoUntitled(QStringLiteral("Set to test mode."));
    SysSettings[16] = 9;
}

void StartSoftwareUpdate(QWidget* caller) {
    if (!MayUpdateSoftware()) {
        vb::MsgBox("User does not have permission for Software Update." + kCrLf + kCrLf + kAskAdmin, vb::vbOKOnly,
                   ProgramTitle());
        return;
    }
    // The update window runs its own event loop and Yes closes the program's windows, so the
    // caller may be gone afterwards; the QPointer then reads null instead of dangling.
    QPointer<QWidget> from = caller;
    // The main window shows and saves the setting; without it the setting is saved here.
    const auto save = [](bool checked) {
        if (ReviewViewHooks().setUpdateReminderCheck)
            SetUpdateReminderMenu(checked);
        else
            SaveMenuChecked(QStringLiteral("Maravel"), QStringLiteral("SoftwareUpdateReminder"), checked);
    };
    const UpdateWindowRun run = RunUpdateWindow(caller, QStringLiteral("Maravel"), save);
    // After Yes the setting was saved before the windows closed.
    if (!run.reminderChanged || run.updaterStarted) return;
    const bool checked = run.reminderOn;
    // Only a caller titled "Select Maravel File" has its own item ticked here; for another caller,
    // save alone carries the setting.
    if (from && from->windowTitle() == "Select " + QStringLiteral("Maravel") + " File") {
        if (QAction* own = ReminderItem(from)) own->setChecked(checked);
    }
    save(checked);
}

QAction* ReminderItem(QWidget* window) {
    return window ? window->findChild<QAction*>(QStringLiteral("mnuSoftwareUpdateReminder")) : nullptr;
}

UpdateWindowRun RunUpdateWindow(QWidget* caller, const QString& section,
                                const std::function<void(bool on)>& saveReminder) {
    UpdProductCode = QStringLiteral("mv");
    UpdProductName = ProductNameFromCode(UpdProductCode);
    UpdaterExePath = QDir(ProgramDir()).filePath(UpdaterExeName());
    UpdHelpFilePath = HelpFilePath();
    QAction* item = ReminderItem(caller);
    // The caller's item wins over the file, and a setting that was never written counts as on.
    const bool on = item ? item->isChecked() : ReadQMWinIniBool(section, QStringLiteral("SoftwareUpdateReminder"), true);
    UpdReminderOn = on ? -1 : 0;
    // Only the end values are compared: a reminder switched off and on again in the window counts
    // as unchanged and is not saved.
    const short before = UpdReminderOn;
    const QString mode = IsTestMode() ? QStringLiteral("t") : QStringLiteral("x");
    const QString version = UpdateVersionText(QStringLiteral("."));
    UpdateWindowRun run;
    {
        FrmUpdateInfo window(caller);
        // Capturing by reference is sound because the window lives only inside this block. The
        // step runs while Yes is ending the program, when a save after the return could come too
        // late.
        window.SetBeforeClosingAll([&] {
            if (UpdReminderOn != before && saveReminder) saveReminder(UpdReminderOn != 0);
        });
        window.ShowUpdateInfo(caller, UpdProductCode, version, mode, QString());
        run.updaterStarted = window.UpdaterStarted();
    }
    run.reminderChanged = UpdReminderOn != before;
    run.reminderOn = UpdReminderOn != 0;
    return run;
}

void SoftwareUpdateFromMain() {
    StartSoftwareUpdate(ProgramWindow("frmMVTrn"));
}

void CheckUpdateReminder(QWidget* form) {
    // A user without the update right is not reminded of what he may not run.
    if (!MayUpdateSoftware()) return;
    // Without the test above, StartSoftwareUpdate would answer a due reminder with its
    // no-permission message.
    if (IsUpdateDue(UpdateSettingsPath())) StartSoftwareUpdate(form);
}

// ---- The price program ----

QString BuildPriceAboutText(const QString& valuationDate) {
    return kPriceTitle + kCrLf + QStringLiteral(" Version ") + VersionText() + kCrLf + kCrLf +
           QStringLiteral("Valuation Date: ") + valuationDate + kCrLf + kCrLf + QStringLiteral("Exe: ") + ExePath() +
           QLatin1Char(' ') + FileDateText(ExePath()) + kCrLf + QStringLiteral("Help: ") + HelpFilePath() +
           QLatin1Char(' ') + FileDateText(HelpFilePath()) + kCrLf;
}

// Returns silently without the right, where StartSoftwareUpdate shows a message. The flow is
// otherwise the same, with the setting kept in the price program's own section.
void StartPriceSoftwareUpdate(QWidget* form) {
    if (!MayUpdateSoftware()) return;
    QPointer<QWidget> from = form;
    const auto save = [](bool checked) { SaveMenuChecked(kPriceTitle, QStringLiteral("SoftwareUpdateReminder"), checked); };
    const UpdateWindowRun run = RunUpdateWindow(form, kPriceTitle, save);
    // After Yes the setting was saved before the windows closed.
    if (!run.reminderChanged || run.updaterStarted) return;
    const bool checked = run.reminderOn;
    if (from)
        if (QAction* own = ReminderItem(from)) own->setChecked(checked);
    // Saved even when the form has gone or has no reminder item, since the stored setting does not
    // depend on either.
    save(checked);
}

void SoftwareUpdateFromPrices() {
    StartPriceSoftwareUpdate(ProgramWindow("frmMVPrices"));
}

void CheckPriceUpdateReminder(QWidget* form) {
    if (!MayUpdateSoftware()) return;
    if (IsUpdateDue(UpdateSettingsPath())) StartPriceSoftwareUpdate(form);
}

} // namespace mv
