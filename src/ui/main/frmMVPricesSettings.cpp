// The file window's settings: what its load shows of them and what its close writes.
#include "ui/main/frmMVPrices.h"

#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "options/trn_options.h"
#include "shell/date_texts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "ui/main/file_names.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace mv {

namespace {
const QString kSection = QStringLiteral("Maravel Prices");
constexpr int kPriceTransactionSW = kTransactionProgramCode; // the main program works on transaction files
} // namespace

void frmMVPrices::LoadWindowSettings() {
    if (LoadStatusBarSetting(kSection, QStringLiteral("1")) != mnuShowStatusBar->isChecked()) {
        mnuShowStatusBar->setChecked(!mnuShowStatusBar->isChecked());
        sbrStatusBar->setVisible(mnuShowStatusBar->isChecked());
    }
    const bool multi = ReadQMWinIniNum(kSection, QStringLiteral("MultiSelect"), 0) > 0;
    if (multi != mnuMultiSelect->isChecked()) mnuMultiSelect->setChecked(multi);
    FirmFolder = GetFirmPath(SelectedBrokerId());
}

void frmMVPrices::ShowWindowSettings() {
    m_shown.Show(QMWinIniName(), kSection, QStringLiteral("StatusBar"),
                 IniFromBool(mnuShowStatusBar->isChecked()));
    m_shown.Show(QMWinIniName(), kSection, QStringLiteral("MultiSelect"),
                 IniFromBool(mnuMultiSelect->isChecked()));
    const QString id = SelectedBrokerId();
    // The firm's folder as the window now shows it: the load's later steps read its keys again
    // (each read remembers the file's value as shown), so what its close compares with is set
    // only here, after the last of them.
    ShowFirmSettings(id);
    if (IsPriceMode()) {
        m_shown.Show(QMWinIniName(), kSection, QStringLiteral("Broker"), id);
        return;
    }
    m_shownAcct = GetBrokerAcctNo();
    if (m_shownAcct.trimmed().isEmpty()) return;
    ShowOptionKey(m_shownAcct, QStringLiteral("Datemmddyy"), DateToKeep());
    if (m_firmChosenAtLoad)
        ChooseOptionKey(m_shownAcct, QStringLiteral("Broker"));
    else
        ShowOptionKey(m_shownAcct, QStringLiteral("Broker"), id);
    ShowOptionKey(m_shownAcct, QStringLiteral("ToDate"), DateToMMDDYY(txtMVPrices[1]->text()).trimmed());
}

void frmMVPrices::ShowFirmSettings(const QString& brokerId) {
    if (brokerId.isEmpty()) return;
    const QString key = QStringLiteral("Path") + brokerId;
    if (!EntityName.isEmpty()) m_shown.Show(QMWinIniName(), EntityName, key, FirmFolder);
    m_shown.Show(QMWinIniName(), kSection, key, FirmFolder);
    const int code = IsPriceMode() ? kPriceProgramCode : kPriceTransactionSW;
    if (brokerId == QLatin1String("CS"))
        m_shown.Show(QMWinIniName(), kSection, FirmExtKey(brokerId, code), FileExt);
}

QString frmMVPrices::DateToKeep() const {
    // Closed without a load the engine has no date: the date the user chose here is kept for
    // the next start instead of wiping the stored one.
    const QString from = GetTrnDateFrom();
    return from.trimmed().isEmpty() ? DateToMMDDYY(txtMVPrices[0]->text()).trimmed() : from;
}

void frmMVPrices::SaveWindowSettings() {
    const ShownScope scope(m_shown);
    const SettingsBoxScope box;
    // Menu checks are the user's clicks: written over what the file holds, or told.
    SaveChoice(QMWinIniName(), kSection, QStringLiteral("StatusBar"), IniFromBool(mnuShowStatusBar->isChecked()));
    SaveChoice(QMWinIniName(), kSection, QStringLiteral("MultiSelect"), IniFromBool(mnuMultiSelect->isChecked()));
    const QString id = SelectedBrokerId();
    SetBrokerId(id);
    // The statement's firm is the account's option; the section's "Broker" is the price
    // program's firm, which a statement load must not replace.
    SaveFirmFolder(id);
    if (id.isEmpty() || FirmFolder.isEmpty()) return;
    SaveFirmExt(id, kPriceTransactionSW, ShownFileExt());
    const QString acct = GetBrokerAcctNo();
    if (acct.trimmed().isEmpty()) return;
    // An account set while the window was open: its dates and firm are the ones the user chose
    // here for it, whatever its keys held.
    if (acct != m_shownAcct)
        for (const char* key : {"Datemmddyy", "Broker", "ToDate"})
            ChooseOptionKey(acct, QString::fromLatin1(key));
    // The date chosen here is kept for the next start, and so is the firm chosen.
    const QString from = DateToKeep();
    if (!from.trimmed().isEmpty()) SaveDatemmddyy(acct, from, m_statementLoaded);
    SaveBroker(acct, id, false, m_statementLoaded);
    // A To date that reads as no date (a close no take step came before) keeps the stored one; an
    // emptied box is the user's choice of no last date.
    const QString to = DateToMMDDYY(txtMVPrices[1]->text()).trimmed();
    if (!to.isEmpty() || txtMVPrices[1]->text().trimmed().isEmpty()) SaveToDate(acct, to, m_statementLoaded);
}

void frmMVPrices::SavePriceWindowSettings() {
    const ShownScope scope(m_shown);
    const SettingsBoxScope box;
    SaveChoice(QMWinIniName(), kSection, QStringLiteral("StatusBar"), IniFromBool(mnuShowStatusBar->isChecked()));
    SaveChoice(QMWinIniName(), kSection, QStringLiteral("MultiSelect"), IniFromBool(mnuMultiSelect->isChecked()));
    // The firm is the user's choice, as in the main program's window: changed here it is written
    // over what the file holds, else another copy's firm stays; one the file does not take is told.
    const QString id = SelectedBrokerId();
    SaveChoice(QMWinIniName(), kSection, QStringLiteral("Broker"), id);
    SaveFirmFolder(id);
    if (id.isEmpty() || FirmFolder.isEmpty()) return;
    SaveFirmExt(id, kPriceProgramCode, ShownFileExt());
}

void frmMVPrices::TakeFolderPick() {
    const QString id = SelectedBrokerId();
    if (id.isEmpty()) return;
    m_folderPicks[id] = FolderPick{FirmFolder};
}

void frmMVPrices::SaveFirmFolder(const QString& id) {
    // A folder the user picked a file in is a choice made here for the firm it was picked for:
    // written as picked, whatever another copy stored since this window read the firm's keys.
    // The folder a firm showed and its user left is written nowhere (a choice of this run still
    // pending is). The price program has no user section.
    for (const auto& [firm, pick] : m_folderPicks) {
        const QString key = QStringLiteral("Path") + firm;
        if (!EntityName.isEmpty()) SaveChoice(QMWinIniName(), EntityName, key, pick.folder, true);
        SaveChoice(QMWinIniName(), kSection, key, pick.folder, true);
    }
    if (id.isEmpty() || FirmFolder.isEmpty() || m_folderPicks.count(id)) return;
    const QString key = QStringLiteral("Path") + id;
    if (!EntityName.isEmpty()) SaveChoice(QMWinIniName(), EntityName, key, FirmFolder);
    SaveChoice(QMWinIniName(), kSection, key, FirmFolder);
}

} // namespace mv
