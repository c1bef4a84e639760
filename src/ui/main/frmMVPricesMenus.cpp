// The file window's menu commands.
#include "ui/main/frmMVPrices.h"

#include "data/core/data_files.h"
#include "download/broker_directory.h"
#include "engine/core/engine_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/review_view.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "options/trn_options.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/commit_point.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_runtime.h"
#include "prices/price_update.h"
#include "shell/alerts.h"
#include "shell/date_texts.h"
#include "shell/files.h"
#include "shell/folders.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/program_end.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "shell/words.h"
#include "ui/main/file_names.h"
#include "ui/main/file_window_parts.h"
#include "ui/main/frmMVTrn.h"
#include "ui/main/menu_items.h"
#include "ui/toolkit/calendar_picker.h"
#include "ui/toolkit/list_box.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QVBoxLayout>

namespace mv {

// ---- Menus

void frmMVPrices::ApplyMenuRights(long column) {
    // Each row ties a menu item to its function number. The flag picks the column of rights to
    // ask: false uses the column passed in, true uses ChangeCol() whatever was passed. So
    // mnuHelpUpdateSoftware (801, true) ignores the argument, while mnuHelpAbout (809, false)
    // follows it.
    const struct {
        QAction* item;
        long function;
        bool change;
    } items[] = {
        {mnuShowToolBar, 701, false},        {mnuToolBarCustomize, 706, false}, {mnuToolBarReset, 707, false},
        {mnuSoftwareUpdateReminder, 725, false}, {mnuHelpUpdateSoftware, 801, true}, {mnuHelpSendEmail, 802, false},
        {mnuHelpAbout, 809, false},
    };
    // Items are set both ways, so a later call with another column can enable again what an
    // earlier one greyed.
    for (const auto& i : items)
        i.item->setEnabled(!Denied(i.change ? ChangeCol() : column, i.function));
    // The button is only ever disabled here: unlike the items above, a later call that finds the
    // right granted does not enable it again.
    if (Denied(ChangeCol(), RightId(this))) {
        cmdMVPrices[5]->setEnabled(false);
        // The greyed button says why, in the words a refused command gets.
        cmdMVPrices[5]->setToolTip(QStringLiteral("Permission is not allowed."));
    }
}

void frmMVPrices::SetTestModeMenus(bool visible) {
    mnuViewline1->setVisible(visible);
    mnuViewBrokerFile->setVisible(visible);
    // The price program keeps no options file to show.
    mnuViewOptionsFile->setVisible(visible && !IsPriceMode());
}

// The mode is read at the moment of the call, so this has to run again after the mode changes for
// the menus to follow it.
void frmMVPrices::ApplyTestModeMenus() {
    SetTestModeMenus(IsTestMode());
}

void frmMVPrices::ClearButtonBold() {
    // The loop starts at 1: the button at index 0 keeps its caption as it is.
    for (int i = 1; i <= 6; ++i)
        SetCaptionBold(cmdMVPrices[size_t(i)], false);
}

void frmMVPrices::mnuFileOpen_Click() {
    // Set afresh from the selected firm before browsing, so that the ".unp" left by
    // mnuFileOpenUnposted_Click does not carry over to an ordinary open.
    FileExt = MVFileExt(SelectedBrokerId());
    bool cancelled = false;
    BrowseForFile(FileDialogHelpId(), cancelled);
    if (!cancelled) LoadShownFile();
}

void frmMVPrices::mnuFileOpenUnposted_Click() {
    FileExt = QStringLiteral(".unp");
    bool cancelled = false;
    BrowseForFile(104, cancelled);
    if (!cancelled) LoadShownFile();
}

void frmMVPrices::mnuFileSignon_Click() {
    const QString name = lblBroker->text();
    // This test comes before the label is emptied, so a refused firm leaves the file name shown as
    // it was.
    if (!HasOFXHost(name)) {
        vb::MsgBox(QStringLiteral("Broker ") + name + QStringLiteral(" is not allowed for direct OFX access."),
                   vb::vbOKOnly);
        return;
    }
    // The label doubles as the sign-on's result. It is emptied first so that the name still
    // showing from before cannot pass for a new file and be loaded again below.
    lblFileName[0]->setText(QString());
    // The window's own service goes first and the engine's hook is the fallback. With neither set,
    // the label stays empty and nothing is loaded.
    if (Services().showSignon)
        Services().showSignon();
    else if (const auto& signon = TrnEngineHooks().showSignonWindow)
        signon();
    if (!lblFileName[0]->text().isEmpty()) LoadShownFile();
}

void frmMVPrices::mnuFileClose_Click() {
    // Alt+C comes here straight: a date typed is taken first, and a refused one keeps the window.
    if (!desk::TakeEditors(this)) return;
    reject();
}

void frmMVPrices::mnuViewBrokerFile_Click() {
    const QString path = lblFileName[0]->text();
    if (path.isEmpty()) {
        vb::MsgBox(PriceWord + QStringLiteral(" file name not set."), vb::vbOKOnly);
        return;
    }
    ViewInNotepad(path, PriceWord + QStringLiteral(" File"), false);
}

void frmMVPrices::mnuViewPriceFile_Click() {
    // The path comes from FSpec[49], not from the window's label as in mnuViewBrokerFile_Click, so
    // the two commands can show different files.
    ViewInNotepad(FSpec[49], PriceWord + QStringLiteral(" file"), false);
}

void frmMVPrices::mnuViewOptionsFile_Click() {
    if (IsPriceMode()) return; // the price program keeps no options file
    // The options file may still hold an OFX password of an older version: the viewer is
    // given a copy with every password masked.
    const QString path = OptionsFilePath();
    const QFileInfo info(path);
    // A missing or empty file holds no password to mask, so it goes straight to ViewOptionsFile.
    if (!info.exists() || info.size() == 0) {
        ViewOptionsFile();
        return;
    }
    const QString shown = OptionsFileForViewer(path);
    // An empty result ends the command with a message. It must not fall through to the original,
    // which could show a password unmasked.
    if (shown.isEmpty()) {
        AlertExclaim(QStringLiteral("The options file cannot be shown."));
        return;
    }
    // The same path back means no separate copy is to be shown, so the ordinary viewer call
    // serves. Any other path is the copy and is opened by its own name.
    if (shown == path) {
        ViewOptionsFile();
        return;
    }
    ViewInNotepad(shown, QStringLiteral("Maravel Transactions Options File"), false);
}

void frmMVPrices::mnuMVTrnOptions_Click() {
    if (IsPriceMode()) return; // the price program has no transaction options
    // Without a broker id the options are not opened; the user is sent to choose a firm instead.
    if (!GetBrokerId().isEmpty()) {
        if (Services().showTrnOptions)
            Services().showTrnOptions();
        else
            ShowTrnOptions();
        ShowBrokerageAcctCaption();
    } else {
        ChangeFirm();
    }
}

void frmMVPrices::mnuSoftwareUpdateReminder_Click() {
    // The item toggled its check on the click.
    if (IsPriceMode()) {
        SavemnuSoftwareUpdateReminder();
        return;
    }
    SetUpdateReminderMenu(mnuSoftwareUpdateReminder->isChecked());
}

void frmMVPrices::mnuHelpUpdateSoftware_Click() {
    // The price program's window is its main window: it stays open for the update.
    if (IsPriceMode()) {
        if (Services().softwareUpdateFromPrices) Services().softwareUpdateFromPrices();
        return;
    }
    // The window closes before the update starts. What follows runs after that close, so it uses
    // only the service callbacks and none of this window's controls.
    reject();
    if (Services().softwareUpdateFromMain) {
        Services().softwareUpdateFromMain();
    } else if (frmMVTrn::Services().startSoftwareUpdate) {
        // Stays null when no top-level widget carries that object name, and the service is then
        // called with null.
        QWidget* main = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMVTrn")) main = w;
        frmMVTrn::Services().startSoftwareUpdate(main);
    }
}

void frmMVPrices::mnuHelpAbout_Click() {
    // A click on the window's picture comes here straight from eventFilter, past the menu, so the
    // item's disabled state has to be tested by hand to keep the right set in ApplyMenuRights.
    if (!mnuHelpAbout->isEnabled()) return;
    RunService(Services().showAbout, frmMVTrn::Services().showAbout);
}

// Tests each callback before calling it, since calling an empty std::function throws. When both
// are empty the command does nothing.
void frmMVPrices::RunService(const std::function<void()>& own, const std::function<void()>& main) {
    if (own)
        own();
    else if (main)
        main();
}

void frmMVPrices::tbrToolbar_ButtonClick(const QString& key) {
    const struct {
        const char* key;
        QAction* command;
    } table[] = {
        {"Open", mnuFileOpen},         {"Lo&ad", mnuFileLoad},        {"Ca&lendar", mnuViewCalendar},
        {"Help", mnuHelp[1]},          {"Close", mnuFileClose},       {"View Price", mnuViewPriceFile},
        {"Web", mnuHelpQMIontheWeb},   {"Update", mnuHelpUpdateSoftware}, {"E-mail", mnuHelpSendEmail},
    };
    // Keys are compared exactly, ampersand and case included: "Lo&ad" finds mnuFileLoad, "Load"
    // finds nothing. trigger() does nothing on a disabled action, so a right denied in
    // ApplyMenuRights also stops the toolbar button.
    for (const auto& row : table) {
        if (key != QLatin1String(row.key)) continue;
        if (row.command == mnuViewPriceFile)
            mnuViewPriceFile_Click(); // the menu item is hidden here, the button is not
        else
            row.command->trigger();
        return;
    }
    // Reached only when no row matched, since a match returns from the loop. A new toolbar button
    // needs its row in the table or its click ends here.
    vb::MsgBox(QStringLiteral("No Tool bar click for button:") + kCrLf + key, vb::vbOKOnly);
}

} // namespace mv
