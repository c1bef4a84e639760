#include "download/signon_settings.h"

#include "download/acct_ids.h"

#include "download/broker_directory.h"
#include "download/secret_store.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/base64.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "shell/words.h"

#include <QFileInfo>

#include <functional>

namespace mv {

namespace {

constexpr int kPathFileAccessError = 75;
bool g_noStoreShown = false;

const QString kUserName = QStringLiteral("UserName");
const QString kAcctids = QStringLiteral("Acctids");
const QString kPassword = QStringLiteral("Password");
const QString kDateFrom = QStringLiteral("DateFrom");
const QString kDateTo = QStringLiteral("DateTo");

void TellNoStoreOnce() {
    if (g_noStoreShown) return;
    g_noStoreShown = true;
    AlertInfo(NoSecretStoreText());
}

// Runs one step that writes the options file under the settings' error trap. False when
// the user chose Abort (the remaining steps are left undone).
bool Step(const SignonForm& form, bool saving, const std::function<bool()>& write) {
    const TrapOutcome outcome = RunTrapped(
        [&] { return write() ? 0 : kPathFileAccessError; },
        [&](int number) {
            return QString(saving ? "Error while saving settings for" : "Error while loading settings for") +
                   form.Caption + "\r\nError: " + vb::Str(number) + "\r\n" + vb::ErrorDescription(number);
        });
    return outcome != TrapOutcome::Aborted;
}

// What Acctids holds for the account-number box: the ids joined with "," when there are two
// or more, else nothing.
QString AcctidsValue(const QString& box) {
    const QStringList ids = SplitAcctIds(box);
    return ids.size() >= 2 ? ids.join(',') : QString();
}

// A key this window shows: written only when the user changed it, never over another copy's.
bool Write(SignonMemory& memory, const QString& section, const QString& key, const std::optional<QString>& value) {
    return WriteSetting(OptionsFilePath(), section, key, value, &memory.Shown) != SettingWrite::Failed;
}

// A key the window never shows (an older password's place): it goes whatever the file holds.
bool Write(const QString& section, const QString& key, const std::optional<QString>& value) {
    return WriteChosenSetting(OptionsFilePath(), section, key, value) != SettingWrite::Failed;
}

QString Read(const QString& section, const QString& key) {
    return ReadIni(OptionsFilePath(), section, key);
}

// The password remembered for the user name at the broker: an older file's value is moved
// into the secret store first. *remembered tells whether the store holds it.
QString LoadPassword(const SignonForm& form, const QString& userName, const QString& brokerId,
                     bool& remembered, bool& aborted) {
    remembered = false;
    const QString section = Base64Encode(userName);
    const QString key = SignonSecretKey(userName, brokerId);
    SecretStore& store = OFXSecretStore();
    const QString legacy = Base64Decode(Read(section, brokerId));
    if (!legacy.isEmpty()) {
        const SecretStore::Result r = store.Write(key, legacy);
        if (r == SecretStore::Result::Ok)
            remembered = true;
        else
            TellNoStoreOnce();
        // Out of the file either way: the file must never hold it.
        if (!Step(form, false, [&] { return Write(section, brokerId, std::nullopt); })) aborted = true;
        return legacy;
    }
    if (!Read(section, brokerId).isEmpty()) {
        // Text that is no Base64 of anything: no usable password, but out of the file as well.
        if (!Step(form, false, [&] { return Write(section, brokerId, std::nullopt); })) aborted = true;
    }
    QString secret;
    switch (store.Read(key, secret)) {
    case SecretStore::Result::Ok:
        remembered = !secret.isEmpty();
        return secret;
    case SecretStore::Result::Unavailable:
        TellNoStoreOnce();
        return QString();
    default:
        return QString();
    }
}

} // namespace

bool ValidateSignonFields(const SignonForm& form, bool showMessages, int* blankBox) {
    const QString* values[] = {&form.UserName, &form.Password, &form.AcctNumbers};
    static const char* const labels[] = {"User Name:", "Password:", "Account Number:"};
    for (int i = 0; i < 3; ++i) {
        if (!values[i]->isEmpty()) continue;
        if (blankBox) *blankBox = i + 1;
        if (showMessages)
            vb::MsgBox(QString::fromLatin1(labels[i]) + " cannot be blank.", vb::vbOKOnly, ProgramTitle());
        return false;
    }
    if (blankBox) *blankBox = 0;
    return true;
}

QString NoSecretStoreText() {
    return QStringLiteral("The desktop's password store is not available, so the password cannot be "
                          "remembered.\r\nType the password each time you sign on.");
}

bool NoSecretStoreNoticeShown() {
    return g_noStoreShown;
}

void ResetSignonSettingsState() {
    g_noStoreShown = false;
}

QStringList SplitAcctIds(const QString& text) {
    QStringList parts;
    long count = 0;
    SplitAcctIds(text, parts, count);
    QStringList ids;
    for (long i = 1; i <= count && i < parts.size(); ++i)
        ids << parts[int(i)];
    return ids;
}

QString SignonSecretKey(const QString& userName, const QString& brokerId) {
    const QString entity = EntityName.isEmpty() ? QFileInfo(OptionsFileName).completeBaseName() : EntityName;
    return entity + "/" + Base64Encode(userName) + "/" + brokerId;
}

void EnableSignonDates(SignonForm& form, bool enabled) {
    form.DatesEnabled = enabled;
}

void LoadSignonDates(SignonForm& form, SignonMemory& memory) {
    const QString from = memory.Shown.Read(OptionsFilePath(), QString(), kDateFrom);
    const QString to = memory.Shown.Read(OptionsFilePath(), QString(), kDateTo);
    if (!from.isEmpty()) form.DateFrom = from;
    if (!to.isEmpty()) form.DateTo = to;
    // What the boxes show, stored or not: a close with them untouched writes nothing, whatever
    // the file holds by then (another copy's dates, or none).
    memory.Shown.Show(OptionsFilePath(), QString(), kDateFrom, form.DateFrom);
    memory.Shown.Show(OptionsFilePath(), QString(), kDateTo, form.DateTo);
}

void SaveSignonDates(const SignonForm& form, SignonMemory& memory) {
    const SettingsBoxScope box;
    if (!Step(form, true, [&] { return Write(memory, QString(), kDateFrom, form.DateFrom); })) return;
    Step(form, true, [&] { return Write(memory, QString(), kDateTo, form.DateTo); });
}

void LoadSignonSettings(SignonForm& form, SignonMemory& memory, const QString& brokerName,
                        const QString& brokerAcctNo) {
    form.BrokerLabel = brokerName;
    form.AcctNumbers = brokerAcctNo;

    memory.Shown.Clear();
    memory.UserName = Base64Decode(memory.Shown.Read(OptionsFilePath(), brokerAcctNo, kUserName));
    form.RememberUserName = !memory.UserName.isEmpty();
    if (form.RememberUserName) form.UserName = memory.UserName;
    memory.UserFlagAtLoad = form.RememberUserName;

    if (!Base64Decode(Read(brokerAcctNo, kPassword)).isEmpty()) {
        if (!Step(form, false, [&] { return Write(brokerAcctNo, kPassword, std::nullopt); })) return;
    }

    memory.Password.clear();
    bool remembered = false;
    if (!memory.UserName.isEmpty()) {
        const BrokerDirEntry broker = OFXBrokerByName(brokerName);
        bool aborted = false;
        memory.Password = LoadPassword(form, memory.UserName, broker.BrokerID, remembered, aborted);
        if (aborted) return;
    }
    if (!memory.Password.isEmpty()) form.Password = memory.Password;
    // Checked only when the store really holds it, so a save offers to remember it again.
    form.RememberPassword = remembered;
    if (!remembered) memory.Password.clear();
    memory.PasswordFlagAtLoad = form.RememberPassword;

    const QString acctids = memory.Shown.Read(OptionsFilePath(), brokerAcctNo, kAcctids);
    if (!acctids.isEmpty()) form.AcctNumbers = SplitAcctIds(acctids).join(QStringLiteral("\r\n"));
    // The list as an OK with the box untouched would write it.
    memory.Shown.Show(OptionsFilePath(), brokerAcctNo, kAcctids, AcctidsValue(form.AcctNumbers));

    EnableSignonDates(form, UsesOFXDateRange(brokerName));
    LoadSignonDates(form, memory);
}

void SaveSignonSettings(const SignonForm& form, SignonMemory& memory, const QString& brokerName,
                        const QString& brokerAcctNo) {
    const SettingsBoxScope box;
    // User name.
    const bool userSame = form.UserName == memory.UserName && form.RememberUserName == memory.UserFlagAtLoad;
    if (!userSame && (memory.UserFlagAtLoad || form.RememberUserName)) {
        const QString name = form.RememberUserName ? form.UserName : QString();
        bool ok = true;
        const QString encoded = Base64Encode(name, &ok);
        if (!ok) {
            AlertInfo(QStringLiteral(
                "The user name holds characters that cannot be stored; it is not remembered."));
        } else {
            memory.UserName = name;
            if (!Step(form, true, [&] { return Write(memory, brokerAcctNo, kUserName, encoded); })) return;
        }
    }

    // Password: in the secret store under the remembered user name and the broker id.
    const bool pwdSame =
        form.Password == memory.Password && form.RememberPassword == memory.PasswordFlagAtLoad;
    if (!pwdSame && (memory.PasswordFlagAtLoad || form.RememberPassword)) {
        memory.Password = form.RememberPassword ? form.Password : QString();
        if (!memory.UserName.isEmpty()) {
            const QString brokerId = OFXBrokerByName(brokerName).BrokerID;
            const QString key = SignonSecretKey(memory.UserName, brokerId);
            SecretStore& store = OFXSecretStore();
            const SecretStore::Result r =
                memory.Password.isEmpty() ? store.Remove(key) : store.Write(key, memory.Password);
            if (r == SecretStore::Result::Unavailable) {
                TellNoStoreOnce();
                memory.Password.clear();
            } else if (r == SecretStore::Result::Failed) {
                AlertInfo(
                    QStringLiteral("The password could not be stored in the desktop's password store."));
                memory.Password.clear();
            }
            // Any older copy in the file goes.
            const QString section = Base64Encode(memory.UserName);
            if (!Read(section, brokerId).isEmpty())
                if (!Step(form, true, [&] { return Write(section, brokerId, std::nullopt); })) return;
        }
    }

    // Account ids: a list left as loaded (or none left as none) writes nothing, so ids another
    // copy added meanwhile stay, and a list another copy removed is not put back.
    const QString acctids = AcctidsValue(form.AcctNumbers);
    if (!acctids.isEmpty() || !Read(brokerAcctNo, kAcctids).isEmpty())
        Step(form, true, [&] { return Write(memory, brokerAcctNo, kAcctids, acctids); });
}

} // namespace mv
