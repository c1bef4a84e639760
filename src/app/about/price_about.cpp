/*
 * Gives the price program its About box and its update launcher, both tied to the file window
 * named "frmMVPrices". The box reuses frmAbout with its own text, picture and title. The launcher
 * passes its section and a save callback to RunUpdateWindow, then brings the menu item and the
 * stored setting into line with the result.
 */
#include "app/about/price_about.h"

#include "app/about/FrmUpdateInfo.h"
#include "app/about/about.h"
#include "app/about/frmAbout.h"
#include "app/about/software_update.h"
#include "platform/msgbox/msgbox.h"
#include "shell/files.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>

namespace mv {

namespace {
const QString kTitle = QStringLiteral("Maravel Prices");

// Null when no such window exists; both callers cope, since ShowPriceAbout then shows no picture
// and ReminderItem accepts null.
QWidget* FileWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMVPrices")) return w;
    return nullptr;
}

} // namespace

QString BuildPriceAboutText(const QString& valuationDate) {
    return kTitle + kCrLf + QStringLiteral(" Version ") + VersionText() + kCrLf + kCrLf +
           QStringLiteral("Valuation Date: ") + valuationDate + kCrLf + kCrLf + QStringLiteral("Exe: ") + ExePath() +
           QLatin1Char(' ') + FileDateText(ExePath()) + kCrLf + QStringLiteral("Help: ") + HelpFilePath() +
           QLatin1Char(' ') + FileDateText(HelpFilePath()) + kCrLf;
}

void ShowPriceAbout() {
    // The file window's picture (the price chart of price mode) stands in the box.
    QPixmap picture;
    if (QWidget* window = FileWindow())
        if (auto* image = window->findChild<QLabel*>(QStringLiteral("imgMVPrices"))) picture = image->pixmap();
    frmAbout w(QApplication::activeWindow());
    if (!picture.isNull()) w.imaAbout->setPixmap(picture.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    w.SetAboutText(BuildPriceAboutText(ValuationDateArg));
    w.setWindowTitle(QStringLiteral("About ") + kTitle);
    w.exec();
}

void StartPriceSoftwareUpdate(QWidget* form) {
    if (!MayUpdateSoftware()) return;
    // The form may be destroyed while the update window is open, so it is tested again before its
    // menu item is touched.
    QPointer<QWidget> from = form;
    // Used twice: by RunUpdateWindow if Yes closes the windows, otherwise by the last line here.
    const auto save = [](bool checked) { SaveMenuChecked(kTitle, QStringLiteral("SoftwareUpdateReminder"), checked); };
    const UpdateWindowRun run = RunUpdateWindow(form, kTitle, save);
    // After Yes the setting was saved before the windows closed.
    if (!run.reminderChanged || run.updaterStarted) return;
    const bool checked = run.reminderOn;
    if (from)
        if (QAction* own = ReminderItem(from)) own->setChecked(checked);
    save(checked);
}

void SoftwareUpdateFromPrices() {
    StartPriceSoftwareUpdate(FileWindow());
}

// Does nothing without the update right, even when the reminder is due.
void CheckPriceUpdateReminder(QWidget* form) {
    if (!MayUpdateSoftware()) return;
    if (IsUpdateDue(UpdateSettingsPath())) StartPriceSoftwareUpdate(form);
}

} // namespace mv
