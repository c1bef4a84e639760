#include "options/trn_options.h"

#include "data/accounts/accounts_table.h"
#include "data/accounts/coa_table.h"
#include "data/core/entity_table.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "platform/files/folder_share.h"
#include "platform/files/shared_file.h"
#include "platform/ini/profile.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace mv {

namespace {

TrnOptions g_opt;
// The options of the section as they were read: a save writes only what changed since, so
// an option another copy of the program saved meanwhile is not set back.
QString g_readSection;
std::map<QString, QString> g_readValues;
// The options' keys as the file held them at that load: a key the user changed that another
// copy changed too keeps the other copy's value.
ShownSettings g_shownOptions;
// The Remember Payee menu item's flag as the last statement load showed it.
ShownSettings g_shownRememberPayee;

// Remembered payees (and their removals) the options file did not take: a file this account may
// not write. They stay remembered in this run, read as if stored, and each later write of a
// remembered payee writes them first, so nothing typed is lost to the file's owner fixing it.
struct PendingPayee {
    QString file;
    QString section;
    QString key;
    std::optional<QString> payee; // nullopt: the key is to go
};
std::vector<PendingPayee> g_pendingPayees;

PendingPayee* FindPendingPayee(const QString& file, const QString& section, const QString& key) {
    for (PendingPayee& p : g_pendingPayees)
        if (p.file == file && p.section.compare(section, Qt::CaseInsensitive) == 0 &&
            p.key.compare(key, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Dates the user chose for an account that the options file did not take (a failed write the
// user went past): this run shows them as the account's date and writes them at the next save.
std::map<QString, QString> g_pendingDates;

bool g_deletedGainTold = false;
int g_sectionReported = 0;

QString NumberText(long value) {
    return value < 0 ? QString::number(value) : QStringLiteral(" ") + QString::number(value);
}
QString FlagText(bool value) {
    return NumberText(value ? 1 : 0);
}

QString ReadKey(const QString& section, const QString& key) {
    return ReadIni(OptionsFilePath(), OptionsSectionText(section), OptionsKeyText(key));
}
long ReadNum(const QString& section, const QString& key, long defaultValue) {
    return ReadIniNum(OptionsFilePath(), OptionsSectionText(section), OptionsKeyText(key), defaultValue);
}
bool ReadFlag(const QString& section, const QString& key, bool defaultValue) {
    return ReadNum(section, key, defaultValue ? 1 : 0) > 0;
}

// One write as a change (see WriteSetting): a value the file already holds is left alone, so
// an unchanged file stays as it was. `shown` is what the window showed of the key (the
// program's last read when null). Returns 0 when done, else the error number of a refused
// file access.
// A value the file cannot hold is told in the settings box (not as an error to retry) and sets
// *unstorable.
int WriteKeyStep(const QString& section, const QString& key, const std::optional<QString>& value,
                 ShownSettings* shown = nullptr, bool* unstorable = nullptr,
                 SettingWrite* outcome = nullptr) {
    const std::optional<QString> v = value ? std::optional<QString>(OptionsValueText(*value)) : std::nullopt;
    const SettingWrite w = WriteSetting(OptionsFilePath(), OptionsSectionText(section), OptionsKeyText(key), v, shown);
    if (w == SettingWrite::Unstorable && unstorable) *unstorable = true;
    if (outcome) *outcome = w;
    return w == SettingWrite::Failed ? vb::errPathFileAccess : 0;
}

// A write whose value was made from the stored one under the file's lock, or that the user
// chose just now (a payee remembered, the firm of a statement loaded): compared with nothing
// older (WriteChosenSetting).
int WriteKeyNow(const QString& section, const QString& key, const std::optional<QString>& value,
                bool* unstorable = nullptr) {
    const std::optional<QString> v = value ? std::optional<QString>(OptionsValueText(*value)) : std::nullopt;
    const SettingWrite w =
        WriteChosenSetting(OptionsFilePath(), OptionsSectionText(section), OptionsKeyText(key), v);
    if (w == SettingWrite::Unstorable && unstorable) *unstorable = true;
    return w == SettingWrite::Failed ? vb::errPathFileAccess : 0;
}

// A value the user chose in the window there and then (the date of a load): written over
// whatever the file holds unless the window still shows it as it read it (WriteChoiceSetting).
int WriteKeyChoice(const QString& section, const QString& key, const QString& value, bool chosenNow) {
    const SettingWrite w = WriteChoiceSetting(OptionsFilePath(), OptionsSectionText(section),
                                              OptionsKeyText(key), OptionsValueText(value), chosenNow);
    return w == SettingWrite::Failed ? vb::errPathFileAccess : 0;
}

QString ErrorLines(int number) {
    QString text = ini::LastError();
    if (text.isEmpty()) text = vb::ErrorDescription(number);
    return QStringLiteral("Error: ") + NumberText(number) + kCrLf + text;
}

// A write inside the trap box: Retry repeats it, Ignore goes on, Abort leaves. True when
// the value was stored.
bool TrappedStep(const QString& firstLine, const std::function<int()>& write, bool* aborted = nullptr) {
    const TrapOutcome outcome =
        RunTrapped(write, [&](int number) { return firstLine + kCrLf + ErrorLines(number); });
    if (aborted) *aborted = outcome == TrapOutcome::Aborted;
    return outcome == TrapOutcome::Done;
}

bool TrappedWrite(const QString& firstLine, const QString& section, const QString& key,
                  const std::optional<QString>& value, bool* aborted = nullptr, bool chosen = false) {
    return TrappedStep(
        firstLine,
        [&] { return chosen ? WriteKeyNow(section, key, value) : WriteKeyStep(section, key, value); },
        aborted);
}

QString StripDigitsOf(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c < QChar('0') || c > QChar('9')) out += c;
    return out;
}

// Looked up by name among the table's own columns only: asking past the last column (or
// at a gap) would raise an invalid-index box for each.
int EntityColumnIndex(const char* name) {
    return USRFieldIndex(QLatin1String(name));
}

bool DefaultAccountUsable(long accountNo) {
    if (!ACTSQLExist(qint32(accountNo))) return false;
    QString name;
    ACTSQLReadName(qint32(accountNo), name);
    return !name.startsWith(QStringLiteral("~Del~"));
}

} // namespace

TrnOptionsHooksSet& TrnOptionsHooks() {
    static TrnOptionsHooksSet hooks;
    return hooks;
}

void ResetTrnOptions() {
    g_opt = TrnOptions();
    g_readSection.clear();
    g_readValues.clear();
    g_shownOptions.Clear();
    g_pendingPayees.clear();
    g_pendingDates.clear();
    g_deletedGainTold = false;
    g_sectionReported = 0;
    TrnOptionsHooks() = TrnOptionsHooksSet();
}

QString OptionsValueText(const QString& value) {
    QString out = value;
    for (QChar& c : out)
        if (c == QChar('\r') || c == QChar('\n') || c == QChar(0)) c = QChar(' ');
    return out;
}

QString OptionsKeyText(const QString& key) {
    QString out = OptionsValueText(key);
    out.replace(QChar('='), QChar('-'));
    const QString lead = out.trimmed();
    if (lead.startsWith(QChar('[')) || lead.startsWith(QChar(';'))) out = QStringLiteral("_") + lead;
    return out;
}

QString OptionsSectionText(const QString& section) {
    QString out = OptionsValueText(section);
    out.replace(QChar(']'), QChar(')'));
    return out;
}

const TrnOptions& TrnOptionVars() {
    return g_opt;
}

#define MV_TRN_OPTION_DEFINE(type, name)                                                                     \
    type Get##name() {                                                                                       \
        return g_opt.name;                                                                                   \
    }                                                                                                        \
    void Let##name(type value) {                                                                             \
        g_opt.name = value;                                                                                  \
    }
MV_TRN_OPTIONS(MV_TRN_OPTION_DEFINE)
#undef MV_TRN_OPTION_DEFINE

namespace {

// The options' keys and the values the options now hold, as a save writes them.
std::vector<std::pair<QString, QString>> OptionKeyValues() {
    return {
        {QStringLiteral("Setup"), QStringLiteral("1")},
        {QStringLiteral("Status"), g_opt.Status},
        {QStringLiteral("SelectAccount"), NumberText(g_opt.SelectAccount)},
        {QStringLiteral("PostMonth"), NumberText(g_opt.PostMonth)},
        {QStringLiteral("MemosfromComments"), FlagText(g_opt.MemosfromComments)},
        {QStringLiteral("MemosfromName"), FlagText(g_opt.MemosfromName)},
        {QStringLiteral("MemosfromSymbols"), FlagText(g_opt.MemosfromSymbols)},
        {QStringLiteral("NumberofMemos"), NumberText(g_opt.NumberofMemos)},
        {QStringLiteral("NumberofMatchDays"), NumberText(g_opt.NumberofMatchDays)},
        {QStringLiteral("NumberofMatchDaysforChecks"), NumberText(g_opt.NumberofMatchDaysforChecks)},
        {QStringLiteral("RenameFile"), FlagText(g_opt.RenameFile)},
        {QStringLiteral("AddNewSymbol"), FlagText(g_opt.AddNewSymbol)},
        {QStringLiteral("UpdatePrice"), FlagText(g_opt.UpdatePrice)},
        {QStringLiteral("AutoPostInvTrans"), FlagText(g_opt.AutoPostInvTrans)},
        {QStringLiteral("CreateSecNameOnly"), FlagText(g_opt.CreateSecNameOnly)},
        {QStringLiteral("CreateSecNameSymbol"), FlagText(g_opt.CreateSecNameSymbol)},
        {QStringLiteral("CreateSecNameQty"), FlagText(g_opt.CreateSecNameQty)},
        {QStringLiteral("CreateSecNameDate"), FlagText(g_opt.CreateSecNameDate)},
        {QStringLiteral("CreateSecNameQual"), FlagText(g_opt.CreateSecNameQual)},
        {QStringLiteral("SecNameQual"), g_opt.SecNameQual},
        {QStringLiteral("AutoFillSecName"), FlagText(g_opt.AutoFillSecName)},
        {QStringLiteral("AddSectoCOA"), NumberText(g_opt.AddSectoCOA)},
        {QStringLiteral("AddSectoCOAActCode"), NumberText(g_opt.AddSectoCOAActCode)},
        {QStringLiteral("StripDigits"), FlagText(g_opt.StripDigits)},
        {QStringLiteral("RememberBy"), NumberText(g_opt.RememberBy)},
        {QStringLiteral("Unrealized Gain"), NumberText(SysSettings[44])},
        {QStringLiteral("Long Term Cap Gain"), NumberText(SysSettings[64])},
        {QStringLiteral("Short Term Cap Gain"), NumberText(SysSettings[63])},
    };
}

} // namespace

void LoadTrnOptions(const QString& section) {
    const QString status = ReadKey(section, QStringLiteral("Status"));
    g_opt.Status = status == QStringLiteral("O") ? QStringLiteral("O") : QStringLiteral("C");
    g_opt.SelectAccount = short(ReadNum(section, QStringLiteral("SelectAccount"), 1));
    g_opt.PostMonth = short(ReadNum(section, QStringLiteral("PostMonth"), 1));
    g_opt.MemosfromComments = ReadFlag(section, QStringLiteral("MemosfromComments"), true);
    g_opt.MemosfromSymbols = ReadFlag(section, QStringLiteral("MemosfromSymbols"), true);
    g_opt.MemosfromName = ReadFlag(section, QStringLiteral("MemosfromName"), g_opt.MemosfromSymbols);
    g_opt.NumberofMemos = short(ReadNum(section, QStringLiteral("NumberofMemos"), 0));
    g_opt.NumberofMatchDays = short(ReadNum(section, QStringLiteral("NumberofMatchDays"), 7));
    g_opt.NumberofMatchDaysforChecks =
        short(ReadNum(section, QStringLiteral("NumberofMatchDaysforChecks"), g_opt.NumberofMatchDays));
    const auto& isOFX = TrnEngineHooks().isOFXBroker;
    const bool renameDefault = isOFX ? isOFX(GetBrokerId()) : false;
    g_opt.RenameFile = ReadFlag(section, QStringLiteral("RenameFile"), renameDefault);
    g_opt.AddNewSymbol = ReadFlag(section, QStringLiteral("AddNewSymbol"), false);
    g_opt.UpdatePrice = ReadFlag(section, QStringLiteral("UpdatePrice"), false);
    const long createSecName = ReadNum(section, QStringLiteral("CreateSecName"), 0);
    g_opt.CreateSecNameOnly = ReadFlag(section, QStringLiteral("CreateSecNameOnly"), false);
    auto legacy = [&](const char* key) {
        return ReadNum(section, QString::fromLatin1(key), createSecName) > 0;
    };
    g_opt.CreateSecNameSymbol = legacy("CreateSecNameSymbol");
    g_opt.CreateSecNameQty = legacy("CreateSecNameQty");
    g_opt.CreateSecNameDate = legacy("CreateSecNameDate");
    g_opt.CreateSecNameQual = legacy("CreateSecNameQual");
    g_opt.SecNameQual = ReadKey(section, QStringLiteral("SecNameQual"));
    g_opt.AddSectoCOA = short(ReadNum(section, QStringLiteral("AddSectoCOA"), 1));
    g_opt.AddSectoCOAActCode = ReadNum(section, QStringLiteral("AddSectoCOAActCode"), 0);
    LookupAddSectoCOACat();
    g_opt.AutoFillSecName = ReadFlag(section, QStringLiteral("AutoFillSecName"), false);
    g_opt.AutoPostInvTrans = ReadFlag(section, QStringLiteral("AutoPostInvTrans"), false);
    g_opt.StripDigits = ReadFlag(section, QStringLiteral("StripDigits"), true);
    g_opt.RememberBy = short(ReadNum(section, QStringLiteral("RememberBy"), 1));

    // The gain accounts: a stored account that can no longer take postings (deleted since
    // the options were saved) is not used; the user hears of it once per run.
    struct Gain {
        const char* key;
        int slot;
        long defaultValue;
    };
    const Gain gains[] = {
        {"Unrealized Gain", 44, 1}, {"Long Term Cap Gain", 64, 0}, {"Short Term Cap Gain", 63, 0}};
    QStringList dropped;
    for (const Gain& gain : gains) {
        const QString key = QString::fromLatin1(gain.key);
        long value = ReadNum(section, key, gain.defaultValue);
        const bool stored = !ReadKey(section, key).isEmpty();
        if (stored && value > 0) {
            const auto& usable = TrnOptionsHooks().accountUsable;
            if (!(usable ? usable(value) : DefaultAccountUsable(value))) {
                dropped << key + QStringLiteral(" account") + NumberText(value);
                value = 0;
            }
        }
        SysSettings[gain.slot] = short(value);
    }
    if (!dropped.isEmpty() && !g_deletedGainTold) {
        g_deletedGainTold = true;
        AlertInfo(QStringLiteral("The options of brokerage account ") + section +
                  QStringLiteral(" name accounts that no longer exist:") + kCrLf + dropped.join(kCrLf) +
                  kCrLf + kCrLf +
                  QStringLiteral("They are not used. Choose other accounts in Transaction Options."));
    }
    g_readSection = section;
    g_readValues.clear();
    g_shownOptions.Clear();
    for (const auto& [key, value] : OptionKeyValues()) {
        g_readValues[key] = value;
        g_shownOptions.Read(OptionsFilePath(), OptionsSectionText(section), OptionsKeyText(key));
        // Shown as a save writes it; "Setup" marks a section the options were saved to, and is
        // what the file holds.
        if (key != QLatin1String("Setup"))
            g_shownOptions.Show(OptionsFilePath(), OptionsSectionText(section), OptionsKeyText(key), OptionsValueText(value));
    }
}

namespace {

// Copies one option, by its key, from one set to the current one (a gain account from its slot).
void CopyOption(const QString& key, const TrnOptions& from, const std::map<int, short>& fromSlots) {
    static const std::map<QString, std::function<void(const TrnOptions&, TrnOptions&)>> copy = {
#define MV_COPY_OPTION(key, member)                                                                          \
    {                                                                                                        \
        QStringLiteral(key), [](const TrnOptions& f, TrnOptions& t) { t.member = f.member; }                 \
    }
        MV_COPY_OPTION("Status", Status),
        MV_COPY_OPTION("SelectAccount", SelectAccount),
        MV_COPY_OPTION("PostMonth", PostMonth),
        MV_COPY_OPTION("MemosfromComments", MemosfromComments),
        MV_COPY_OPTION("MemosfromName", MemosfromName),
        MV_COPY_OPTION("MemosfromSymbols", MemosfromSymbols),
        MV_COPY_OPTION("NumberofMemos", NumberofMemos),
        MV_COPY_OPTION("NumberofMatchDays", NumberofMatchDays),
        MV_COPY_OPTION("NumberofMatchDaysforChecks", NumberofMatchDaysforChecks),
        MV_COPY_OPTION("RenameFile", RenameFile),
        MV_COPY_OPTION("AddNewSymbol", AddNewSymbol),
        MV_COPY_OPTION("UpdatePrice", UpdatePrice),
        MV_COPY_OPTION("AutoPostInvTrans", AutoPostInvTrans),
        MV_COPY_OPTION("CreateSecNameOnly", CreateSecNameOnly),
        MV_COPY_OPTION("CreateSecNameSymbol", CreateSecNameSymbol),
        MV_COPY_OPTION("CreateSecNameQty", CreateSecNameQty),
        MV_COPY_OPTION("CreateSecNameDate", CreateSecNameDate),
        MV_COPY_OPTION("CreateSecNameQual", CreateSecNameQual),
        MV_COPY_OPTION("SecNameQual", SecNameQual),
        MV_COPY_OPTION("AutoFillSecName", AutoFillSecName),
        MV_COPY_OPTION("AddSectoCOA", AddSectoCOA),
        {QStringLiteral("AddSectoCOAActCode"),
         [](const TrnOptions& f, TrnOptions& t) {
             t.AddSectoCOAActCode = f.AddSectoCOAActCode;
             t.AddSectoCOACatName = f.AddSectoCOACatName;
             t.AddSectoCOAFormat = f.AddSectoCOAFormat;
         }},
        MV_COPY_OPTION("StripDigits", StripDigits),
        MV_COPY_OPTION("RememberBy", RememberBy),
#undef MV_COPY_OPTION
    };
    static const std::map<QString, int> gainSlots = {{QStringLiteral("Unrealized Gain"), 44},
                                                     {QStringLiteral("Long Term Cap Gain"), 64},
                                                     {QStringLiteral("Short Term Cap Gain"), 63}};
    if (const auto c = copy.find(key); c != copy.end()) c->second(from, g_opt);
    if (const auto slot = gainSlots.find(key); slot != gainSlots.end())
        SysSettings[slot->second] = fromSlots.at(slot->second);
}

// After a save where another copy's values stayed in the file: the program goes on with the
// options as the file holds them, all but the ones this copy could not store, whose values its
// user still has to save.
void TakeStoredOptions(const QString& section, const std::set<QString>& notStored) {
    const TrnOptions mine = g_opt;
    const std::map<int, short> mySlots = {
        {44, SysSettings[44]}, {64, SysSettings[64]}, {63, SysSettings[63]}};
    LoadTrnOptions(section);
    for (const QString& key : notStored)
        CopyOption(key, mine, mySlots);
}

} // namespace

bool SaveTrnOptions(const std::vector<std::pair<QString, QString>>& nodePayees, ShownSettings* payeesShown,
                    TrnOptionsSaved* saved) {
    const SettingsBoxScope box; // told after the lock is let go
    const QString section = GetBrokerAcctNo();
    const QString first = QStringLiteral("Error while saving Maravel Transaction Options");
    const bool read = section == g_readSection;
    std::vector<std::pair<QString, QString>> keys, writes;
    bool chosen = false, all = true, unstorable = false;
    // The options another copy saved meanwhile (its value stays in the file), and the ones
    // this copy could not store (its user's value stays to be saved again).
    bool kept = false;
    std::set<QString> notStored;
    size_t next = 0;
    for (;;) {
        int error = 0;
        {
            // Checked and written under the options file's lock, as one change. A failed write's
            // box waits until the lock is let go: another copy saving meanwhile is not held up
            // by a question on this screen, and Retry goes on from the key that failed.
            const files::SharedFileLock lock(OptionsFilePath());
            if (!chosen) {
                for (auto& [key, value] : OptionKeyValues()) {
                    const auto was = g_readValues.find(key);
                    // An option this copy left as it read it keeps what the file holds now, key or
                    // no key: a section another copy removed meanwhile stays removed.
                    if (read && was != g_readValues.end() && was->second == value && key != QLatin1String("Setup"))
                        continue;
                    keys.emplace_back(key, value);
                }
                // "Setup" goes with a change only: an OK that changed nothing writes nothing.
                if (keys.size() == 1 && keys.front().first == QLatin1String("Setup")) keys.clear();
                writes = keys;
                for (const auto& [key, payee] : nodePayees)
                    if (!payee.isEmpty()) writes.emplace_back(key, payee);
                chosen = true;
            }
            // The options as this window loaded them, the payees as its tree showed them. The
            // options of an account the window did not load are the user's choice for it now.
            for (; next < writes.size(); ++next) {
                const auto& [key, value] = writes[next];
                ShownSettings* shown = next < keys.size() ? &g_shownOptions : payeesShown;
                SettingWrite outcome = SettingWrite::Written;
                bool refused = false;
                error = read && shown ? WriteKeyStep(section, key, value, shown, &refused, &outcome)
                                      : WriteKeyNow(section, key, value, &refused);
                if (next < keys.size()) {
                    kept = kept || outcome == SettingWrite::KeptTheirs;
                    if (refused || error != 0) notStored.insert(key);
                }
                unstorable = unstorable || refused;
                if (error != 0) break;
            }
        }
        if (next >= writes.size()) break;
        const int answer = AlertAbortRetryIgnore(first + kCrLf + ErrorLines(error));
        if (answer == vb::vbRetry) {
            if (next < keys.size()) notStored.erase(keys[next].first);
            continue;
        }
        if (answer != vb::vbIgnore) {
            if (saved) *saved = TrnOptionsSaved{kept, true};
            return false;
        }
        all = false;
        ++next;
    }
    // A value the file cannot hold was told in the settings box; the window keeps it as changed.
    if (unstorable) all = false;
    if (all && !kept) {
        g_readSection = section;
        for (const auto& [key, value] : keys) g_readValues[key] = value;
    }
    if (kept) TakeStoredOptions(section, notStored);
    if (saved) *saved = TrnOptionsSaved{kept, !all};
    return all && !kept;
}

void SaveTrnOptions(const std::vector<std::pair<QString, QString>>& nodePayees, bool& changed) {
    TrnOptionsSaved saved;
    // Options another copy saved meanwhile are what the program now works with: nothing of this
    // copy's is left to save for them.
    SaveTrnOptions(nodePayees, nullptr, &saved);
    if (!saved.failed) changed = false;
}

void LookupAddSectoCOACat() {
    if (g_opt.AddSectoCOAActCode <= 0) return;
    QString name;
    short format = 0;
    const auto& read = TrnOptionsHooks().readCategory;
    if (read) {
        if (!read(g_opt.AddSectoCOAActCode, name, format)) return;
    } else {
        qint32 code = qint32(g_opt.AddSectoCOAActCode);
        GroupRec rec;
        GRPSQLReadByCode(code, rec);
        name = rec.Group_Name;
        format = rec.Format_Type;
    }
    g_opt.AddSectoCOACatName = name;
    g_opt.AddSectoCOAFormat = format;
}

void SetRememberPayCaption() {
    const auto& set = TrnOptionsHooks().setRememberPayCaption;
    if (!set) return;
    set(g_opt.RememberBy == 2 ? QStringLiteral("&Remember Payee by Ticker and Comment")
                              : QStringLiteral("&Remember Payee by Ticker"));
}

void LoadRememberPayee(const QString& section) {
    SetRememberPayCaption();
    // The menu item shows the account's flag, a default for none: its save compares with that.
    const ShownScope scope(g_shownRememberPayee);
    g_shownRememberPayee.Clear();
    const bool on = ReadNum(section, QStringLiteral("RememberPayee"), 1) > 0;
    ShowOptionKey(section, QStringLiteral("RememberPayee"), FlagText(on));
    if (const auto& set = TrnOptionsHooks().setRememberPayChecked) set(on);
}

bool SaveRememberPayee() {
    const auto& checked = TrnOptionsHooks().rememberPayChecked;
    const bool on = checked && checked();
    const ShownScope scope(g_shownRememberPayee);
    const SettingsBoxScope box;
    return TrappedWrite(QStringLiteral("Error while saving Remember Payee setting"), GetBrokerAcctNo(),
                        QStringLiteral("RememberPayee"), FlagText(on));
}

QString LoadBroker(const QString& section) {
    return ReadKey(section, QStringLiteral("Broker"));
}
QString LoadPostedDate(const QString& section) {
    return ReadKey(section, QStringLiteral("PostedDate"));
}
// Whether the date the file did not take is still to be written: not once another member or
// copy stored a date over what the file held then (theirs stays, and the user is told once).
bool DatePending(const QString& section) {
    if (!g_pendingDates.count(section)) return false;
    if (ChoicePending(OptionsFilePath(), OptionsSectionText(section), OptionsKeyText(QStringLiteral("Datemmddyy"))))
        return true;
    g_pendingDates.erase(section);
    return false;
}
QString LoadDatemmddyy(const QString& section) {
    const QString stored = ReadKey(section, QStringLiteral("Datemmddyy"));
    return DatePending(section) ? g_pendingDates[section] : stored;
}
QString LoadToDate(const QString& section) {
    return ReadKey(section, QStringLiteral("ToDate"));
}

bool SaveBroker(const QString& section, const QString& brokerId, bool chosen, bool loaded) {
    const QString before = LoadBroker(section).trimmed();
    const bool written =
        chosen ? TrappedWrite(QStringLiteral("Error while saving Maravel Broker Id"), section,
                              QStringLiteral("Broker"), brokerId, nullptr, true)
               // The firm picked in the file window is the user's choice, as its dates are.
               : TrappedStep(QStringLiteral("Error while saving Maravel Broker Id"), [&] {
                     return WriteKeyChoice(section, QStringLiteral("Broker"), brokerId, loaded);
                 });
    // The options of a household folder are every member's: a firm changed here is the one
    // their next start opens the account with, which they are not asked about.
    if (written && !before.isEmpty() && before.compare(brokerId.trimmed(), Qt::CaseInsensitive) != 0 &&
        LoadBroker(section).trimmed() == brokerId.trimmed() &&
        files::ShareOfFolder(QFileInfo(OptionsFilePath()).absolutePath()).household)
        AlertInfo(QStringLiteral("The firm of brokerage account ") + section + QStringLiteral(" is now ") +
                  brokerId.trimmed() + QStringLiteral(", in place of ") + before + QStringLiteral(".") + kCrLf +
                  QStringLiteral("The household's options are shared: the next start of every member of the "
                                 "household opens this account with it. Another firm is chosen with Change "
                                 "Broker... in the file window."));
    return written;
}
bool SavePostedDate(const QString& section, const QString& dateText) {
    // The last posted date only moves on: another copy that posted a later row since this
    // window loaded keeps its date.
    const auto isLater = [](const QString& a, const QString& b) {
        const QDate da = QDate::fromString(a.trimmed(), QStringLiteral("MM/dd/yyyy"));
        const QDate db = QDate::fromString(b.trimmed(), QStringLiteral("MM/dd/yyyy"));
        return da.isValid() && (!db.isValid() || da > db);
    };
    const TrapOutcome outcome = RunTrapped(
        [&] {
            const SettingWrite w = WriteLaterSetting(OptionsFilePath(), OptionsSectionText(section),
                                                     QStringLiteral("PostedDate"), OptionsValueText(dateText), isLater);
            return w == SettingWrite::Failed ? vb::errPathFileAccess : 0;
        },
        [&](int number) { return QStringLiteral("Error while saving Posted Date") + kCrLf + ErrorLines(number); });
    return outcome == TrapOutcome::Done;
}
bool SaveDatemmddyy(const QString& section, const QString& dateText, bool loaded) {
    // The date is the user's choice: typed, or the one a statement was loaded with, written as
    // made. One the file did not take is still to be written while the window carries it
    // unchanged: the settings layer writes it over what the file held when it was chosen only,
    // and tells when another member's stored since stays. A date typed since takes its place.
    const bool stored = TrappedStep(QStringLiteral("Error while saving Maravel Date"), [&] {
        return WriteKeyChoice(section, QStringLiteral("Datemmddyy"), dateText, loaded);
    });
    if (stored)
        g_pendingDates.erase(section);
    else
        g_pendingDates[section] = dateText;
    return stored;
}
bool SaveToDate(const QString& section, const QString& dateText, bool loaded) {
    // The last date of a range is the user's choice, as the first is (a load without one leaves
    // the file's as it is).
    return TrappedStep(QStringLiteral("Error while saving Maravel To Date"), [&] {
        return WriteKeyChoice(section, QStringLiteral("ToDate"), dateText.trimmed(),
                              loaded && !dateText.trimmed().isEmpty());
    });
}

void ShowOptionKey(const QString& section, const QString& key, const QString& value) {
    CurrentShownSettings().Show(OptionsFilePath(), OptionsSectionText(section), OptionsKeyText(key),
                                OptionsValueText(value));
}

void ChooseOptionKey(const QString& section, const QString& key) {
    CurrentShownSettings().Choose(OptionsFilePath(), OptionsSectionText(section), OptionsKeyText(key));
}

void ViewOptionsFile() {
    const QString path = OptionsFilePath();
    const QFileInfo info(path);
    if (info.exists() && info.size() > 0) {
        if (const auto& view = TrnOptionsHooks().viewInNotepad)
            view(path, QStringLiteral("Maravel Transactions Options File"));
        return;
    }
    AlertInfo(path + kCrLf + QStringLiteral("Maravel Transactions Options File does not exist."));
}

void DeleteOptionsSection(const QString& section) {
    ClearIniSection(OptionsSectionText(section), OptionsFilePath(),
                    QStringLiteral("Maravel Transactions Options File"), g_sectionReported);
}

// ---- Known brokerage account numbers: their own section of the options file, keys "1" to
// "N" in the order the numbers were first used (a section name no account number can give
// is not available: any text is a valid section, so a plain descriptive one is used).
namespace {
const QString kKnownSection = QStringLiteral("Known Brokerage Account Numbers");

// The known-accounts list changed as one edit under the options file's lock: read, changed by
// `edit` (false: nothing to write), written back. A failed write's box waits until the lock is
// let go (another copy is not held up by it); Retry reads the list again and makes the edit
// anew, so a number another copy added meanwhile stays.
void EditKnownList(const std::function<bool(QStringList& list)>& edit) {
    for (;;) {
        int error = 0;
        {
            const files::SharedFileLock lock(OptionsFilePath());
            QStringList list = KnownBrokerAcctNoList();
            if (!edit(list)) return;
            for (int i = 0; i < list.size() && error == 0; ++i)
                error = WriteKeyNow(kKnownSection, QString::number(i + 1), list[i]);
            // Every numbered key past the new list goes, however many the section held: a list
            // with a number twice (a rewrite that stopped half-way) is longer than it reads, and
            // a key left behind would bring a removed number back.
            const QStringList entries = ini::ProfileSectionEntries(OptionsSectionText(kKnownSection), OptionsFilePath());
            for (const QString& entry : entries) {
                bool numeric = false;
                const int at = entry.left(entry.indexOf(QLatin1Char('='))).trimmed().toInt(&numeric);
                if (error == 0 && numeric && at > list.size())
                    error = WriteKeyNow(kKnownSection, QString::number(at), std::nullopt);
            }
            if (error == 0) return;
        }
        if (AlertAbortRetryIgnore(QStringLiteral("Error while saving Brokerage Account Number") + kCrLf +
                                  ErrorLines(error)) != vb::vbRetry)
            return;
    }
}
} // namespace

QStringList KnownBrokerAcctNoList() {
    QStringList out;
    for (int i = 1;; ++i) {
        const QString number = ReadKey(kKnownSection, QString::number(i)).trimmed();
        if (number.isEmpty()) break;
        if (!out.contains(number)) out << number;
    }
    return out;
}

bool IsKnownBrokerAcctNo(const QString& number) {
    return KnownBrokerAcctNoList().contains(OptionsValueText(number).trimmed());
}

void AddKnownBrokerAcctNo(const QString& number) {
    const QString n = OptionsValueText(number).trimmed();
    EditKnownList([&](QStringList& list) {
        if (n.isEmpty() || list.contains(n)) return false;
        list << n;
        return true;
    });
}

void RemoveKnownBrokerAcctNo(const QString& number) {
    const QString n = OptionsValueText(number).trimmed();
    EditKnownList([&](QStringList& list) { return list.removeAll(n) > 0; });
}

void ReplaceKnownBrokerAcctNo(const QString& oldNumber, const QString& newNumber) {
    const QString o = OptionsValueText(oldNumber).trimmed(), n = OptionsValueText(newNumber).trimmed();
    EditKnownList([&](QStringList& list) {
        const auto at = list.indexOf(o);
        if (o.isEmpty() || at < 0) {
            // Not listed (any more): the new number is added.
            if (n.isEmpty() || list.contains(n)) return false;
            list << n;
        } else if (n.isEmpty() || list.contains(n)) {
            list.removeAt(at);
        } else {
            list[at] = n;
        }
        return true;
    });
}

void ClearDeletedActSettings(long accountNo) {
    struct Slot {
        int slot;
        const char* column;
    };
    const Slot gainSlots[] = {{41, "Transfer_Clr_ActNo"},
                              {63, "Cap_Gain_Short_ActNo"},
                              {93, "Cap_Gain_Mid_ActNo"},
                              {64, "Cap_Gain_Long_ActNo"},
                              {44, "Unreal_Gain_ActNo"}};
    // The Entity row decides, not this copy's memory: another copy may have named the account
    // (or moved a setting off it) since the settings were read.
    QStringList columns;
    for (const Slot& s : gainSlots)
        if (EntityColumnIndex(s.column) > 0) columns << QString::fromLatin1(s.column);
    QList<long> stored;
    if (columns.isEmpty() || !USRSQLClearAccountColumns(CurEntityNo, columns, accountNo, stored)) {
        for (const Slot& s : gainSlots)
            if (SysSettings[s.slot] == accountNo) SysSettings[s.slot] = 0;
        return;
    }
    for (const Slot& s : gainSlots) {
        const qsizetype at = columns.indexOf(QString::fromLatin1(s.column));
        if (at >= 0 && at < stored.size()) SysSettings[s.slot] = short(stored[at]);
        else if (SysSettings[s.slot] == accountNo) SysSettings[s.slot] = 0;
    }
}

// ---- Remembered payees
QString GetRememberedPayee(const QString& key) {
    if (const PendingPayee* p = FindPendingPayee(OptionsFilePath(), GetBrokerAcctNo(), key))
        return p->payee.value_or(QString());
    QString value;
    RunTrapped(
        [&] {
            value = ReadKey(GetBrokerAcctNo(), key);
            return 0;
        },
        [&](int number) {
            return QStringLiteral("Error while getting Maravel Payee for ") + key + kCrLf +
                   ErrorLines(number);
        });
    return value;
}

namespace {

// Writes the remembered payee (nullopt: removes it); all: after the ones the file did not take
// before, in the order they were made. One that fails stays waiting with the rest; the box
// says what the file needs, and that the payee is kept.
bool WritePayeeKey(const QString& key, const std::optional<QString>& payee, const QString& firstLines, bool all) {
    const QString file = OptionsFilePath();
    const QString section = GetBrokerAcctNo();
    if (PendingPayee* p = FindPendingPayee(file, section, key))
        p->payee = payee;
    else
        g_pendingPayees.push_back({file, section, key, payee});
    const TrapOutcome outcome = RunTrapped(
        [&] {
            for (auto p = g_pendingPayees.begin(); p != g_pendingPayees.end();) {
                const bool thisKey = p->section.compare(section, Qt::CaseInsensitive) == 0 &&
                                     p->key.compare(key, Qt::CaseInsensitive) == 0;
                if (p->file != file || !(all || thisKey)) {
                    ++p;
                    continue;
                }
                if (const int failed = WriteKeyNow(p->section, p->key, p->payee)) return failed;
                p = g_pendingPayees.erase(p);
            }
            return 0;
        },
        [&](int number) {
            return firstLines + kCrLf + ErrorLines(number) + kCrLf + kCrLf +
                   QStringLiteral("The program keeps it in this window and writes it with the next payee "
                                  "remembered once the file can be written.");
        });
    return outcome == TrapOutcome::Done;
}

} // namespace

bool WriteRememberedPayee(const QString& key, const QString& payee) {
    if (payee.isEmpty()) return true;
    return WritePayeeKey(key, payee,
                         QStringLiteral("Error while writing Maravel Payee") + kCrLf + payee + kCrLf +
                             QStringLiteral("for ") + key,
                         true);
}

bool RemoveRememberedPayee(const QString& key) {
    return WritePayeeKey(key, std::nullopt,
                         QStringLiteral("Error while removing Maravel") + kCrLf + QStringLiteral("for ") + key, false);
}

namespace {

// A key of a remembered payee or payee assignment: a transaction code alone or followed by
// "-" and more (the options' own keys never start so).
bool IsPayeeKey(const QString& key) {
    if (TrnCodeCount == 0) LoadTrnCodes();
    const QString k = key.trimmed().toLower();
    const qsizetype dash = k.indexOf(QLatin1Char('-'));
    return IsKnownTrnCode(dash < 0 ? k : k.left(dash));
}

} // namespace

namespace {

// Writes `value` (nullopt: removes the key) over every remembered payee key naming `payee`,
// in every section of the options file; returns how many keys were written.
int RewriteRememberedPayee(const QString& payee, const std::optional<QString>& value) {
    const QString file = OptionsFilePath();
    const files::SharedFileLock lock(file); // one pass: no key written meanwhile is missed
    int written = 0;
    for (const QString& section : ini::ProfileSectionNames(file)) {
        for (const QString& entry : ini::ProfileSectionEntries(section, file)) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            if (eq <= 0) continue;
            const QString key = entry.left(eq).trimmed();
            if (!IsPayeeKey(key)) continue;
            // The value as the readers see it (quotes dropped, blanks trimmed).
            const QString stored = ini::ReadProfileValue(section, key, file).value_or(QString()).trimmed();
            if (stored.compare(payee, Qt::CaseInsensitive) != 0) continue;
            // The value was read just now, under the lock.
            if (WriteChosenSetting(file, section, key, value) != SettingWrite::Failed) ++written;
        }
    }
    return written;
}

} // namespace

int RenameRememberedPayees(const QString& oldPayee, const QString& newPayee) {
    const QString from = oldPayee.trimmed();
    const QString to = newPayee.trimmed();
    if (from.isEmpty() || to.isEmpty() || from == to) return 0;
    return RewriteRememberedPayee(from, OptionsValueText(to));
}

int ForgetRememberedPayees(const QString& payee) {
    const QString name = payee.trimmed();
    if (name.isEmpty()) return 0;
    return RewriteRememberedPayee(name, std::nullopt);
}

QString PayeeKeyComment(QString& comment, bool strip) {
    if (g_opt.RememberBy != 2 || comment.isEmpty()) return QString();
    if (strip) comment = StripDigitsOf(comment);
    return QStringLiteral("+") + comment;
}

QStringList ReadOptionsSectionEntries() {
    return ini::ProfileSectionEntries(OptionsSectionText(GetBrokerAcctNo()), OptionsFilePath());
}

QString ReadOptionsSection() {
    QString text;
    for (const QString& entry : ReadOptionsSectionEntries())
        text += entry + QChar(0);
    return text + QChar(0);
}

void InstallTrnOptionHooks() {
    auto& h = TrnEngineHooks();
    h.optionStatus = [] { return GetStatus(); };
    h.optionFlag = [](const QString& name) {
        if (name == QLatin1String("MemosfromComments")) return GetMemosfromComments();
        if (name == QLatin1String("MemosfromSymbols")) return GetMemosfromSymbols();
        if (name == QLatin1String("MemosfromName")) return GetMemosfromName();
        if (name == QLatin1String("StripDigits")) return GetStripDigits();
        if (name == QLatin1String("RenameFile")) return GetRenameFile();
        if (name == QLatin1String("AddNewSymbol")) return GetAddNewSymbol();
        if (name == QLatin1String("UpdatePrice")) return GetUpdatePrice();
        if (name == QLatin1String("CreateSecNameOnly")) return GetCreateSecNameOnly();
        if (name == QLatin1String("CreateSecNameSymbol")) return GetCreateSecNameSymbol();
        if (name == QLatin1String("CreateSecNameQty")) return GetCreateSecNameQty();
        if (name == QLatin1String("CreateSecNameDate")) return GetCreateSecNameDate();
        if (name == QLatin1String("CreateSecNameQual")) return GetCreateSecNameQual();
        if (name == QLatin1String("AutoFillSecName")) return GetAutoFillSecName();
        if (name == QLatin1String("AutoPostInvTrans")) return GetAutoPostInvTrans();
        return false;
    };
    h.optionNumber = [](const QString& name) -> int {
        if (name == QLatin1String("NumberofMatchDays")) return GetNumberofMatchDays();
        if (name == QLatin1String("NumberofMatchDaysforChecks")) return GetNumberofMatchDaysforChecks();
        if (name == QLatin1String("RememberBy")) return GetRememberBy();
        if (name == QLatin1String("SelectAccount")) return GetSelectAccount();
        if (name == QLatin1String("PostMonth")) return GetPostMonth();
        if (name == QLatin1String("NumberofMemos")) return GetNumberofMemos();
        if (name == QLatin1String("AddSectoCOA")) return GetAddSectoCOA();
        if (name == QLatin1String("AddSectoCOAFormat")) return GetAddSectoCOAFormat();
        if (name == QLatin1String("AddSectoCOAActCode")) return int(GetAddSectoCOAActCode());
        return 0;
    };
    h.rememberedPayee = [](const QString& key) { return GetRememberedPayee(key); };
    h.writeRememberedPayee = [](const QString& key, const QString& payee) {
        WriteRememberedPayee(key, payee);
    };
    h.removeRememberedPayee = [](const QString& key) { RemoveRememberedPayee(key); };
    h.payeeKeyComment = [](QString& comment, bool strip) { return PayeeKeyComment(comment, strip); };
    h.rememberPayChecked = [] {
        const auto& checked = TrnOptionsHooks().rememberPayChecked;
        return checked && checked();
    };
}

} // namespace mv
