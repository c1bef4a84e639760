/*
 * Loads the broker directory, a text file of sections and keys, into one list shared by the whole
 * process, and answers lookups by broker id or name from it. The first lookup loads the file, and
 * the result is kept until LoadBrokerDirectory or ResetBrokerDirectory replaces it. Ids pass
 * through the alias table before the search, names are matched as given. Whether a broker
 * downloads by OFX or QIF does not come from the file: fixed id lists decide it, and the user is
 * asked about ids they leave open.
 */
#include "download/broker_directory.h"

#include "engine/core/engine_hooks.h"
#include "platform/msgbox/msgbox.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <array>

namespace mv {

namespace {

// `loaded` says that a load was tried, not that it succeeded. A failed load leaves it true with no
// entries, so the user is told once and not at every lookup.
struct Directory {
    bool loaded = false;
    std::vector<BrokerDirEntry> entries;
    QHash<QString, QString> aliases; // older id -> id of the entry that replaced it
};

Directory& Dir() {
    static Directory dir;
    return dir;
}

// Only "0" and "false", in any letter case, read as false; any other text reads as true, and a
// blank value gives the fallback.
bool ReadBool(const QString& value, bool fallback) {
    const QString v = value.trimmed();
    if (v.isEmpty()) return fallback;
    return v != QStringLiteral("0") && v.compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0;
}

// An empty value reads as 0; any other must be a whole number from `low` to `high`.
bool ReadWholeNumber(const QString& value, long low, long high, long& number) {
    if (value.isEmpty()) {
        number = 0;
        return true;
    }
    bool ok = false;
    number = value.toLong(&ok);
    // toLong clears ok for text that is no number or does not fit a long, so "80x" is refused
    // whatever the range.
    return ok && number >= low && number <= high;
}

// Reads line by line, with `section` deciding where a key goes. On false, `out` may already hold
// the entries read before the bad line, so the caller has to clear it.
bool ParseDirectory(const QString& text, Directory& out, QString& error) {
    enum class Section { None, Broker, Alias, Other } section = Section::None;
    QString aliasId, aliasTarget;
    // An alias needs two keys, which may come in either order, so the pair is held until its
    // section ends. An incomplete pair is dropped, and a repeated alias id takes the later target.
    auto flushAlias = [&] {
        if (section == Section::Alias && !aliasId.isEmpty() && !aliasTarget.isEmpty())
            out.aliases.insert(aliasId, aliasTarget);
        aliasId.clear();
        aliasTarget.clear();
    };
    int lineNo = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        ++lineNo;
        // Splitting at LF leaves the CR of a CR LF ending on the line; trimming takes it off.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            flushAlias();
            // In "[Broker]" the closing bracket is at index 7, so the six characters from index 1
            // are the name.
            const QString name = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed();
            if (name.compare(QStringLiteral("Broker"), Qt::CaseInsensitive) == 0) {
                section = Section::Broker;
                out.entries.emplace_back();
            } else if (name.compare(QStringLiteral("Alias"), Qt::CaseInsensitive) == 0) {
                section = Section::Alias;
            } else {
                section = Section::Other;
            }
            continue;
        }
        // The line is cut at its first "=", so a value may itself hold more of them, as a web
        // address with a query does.
        const auto eq = line.indexOf(QLatin1Char('='));
        // This comes before the section is looked at, so a line without "=" fails the load even
        // under a section that is otherwise ignored.
        if (eq < 0) {
            error = QStringLiteral("line %1 is neither a section nor a key").arg(lineNo);
            return false;
        }
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (section == Section::Alias) {
            if (key == QStringLiteral("brokerid")) aliasId = value;
            if (key == QStringLiteral("sameas")) aliasTarget = value;
            continue;
        }
        // Skips keys before the first header and in unknown sections. It also guarantees that
        // entries.back() exists below, since entering a Broker section adds its entry.
        if (section != Section::Broker) continue;
        BrokerDirEntry& e = out.entries.back();
        if (key == QStringLiteral("brokerid"))
            e.BrokerID = value;
        else if (key == QStringLiteral("brokername"))
            e.BrokerName = value;
        else if (key == QStringLiteral("listed"))
            e.Listed = ReadBool(value, true);
        else if (key == QStringLiteral("url"))
            e.URL = value;
        else if (key == QStringLiteral("ofxbrokerid"))
            e.OFXBrokerid = value;
        else if (key == QStringLiteral("ofxhostname"))
            e.OFXHostName = value;
        else if (key == QStringLiteral("remoteport")) {
            long port = 0;
            if (!ReadWholeNumber(value, 0, 65535, port)) {
                error = QStringLiteral("line %1: RemotePort %2 is no port number").arg(lineNo).arg(value);
                return false;
            }
            e.RemotePort = int(port);
        } else if (key == QStringLiteral("ofxcginame"))
            e.OFXcgiName = value;
        else if (key == QStringLiteral("ofxfid"))
            e.OFXFID = value;
        else if (key == QStringLiteral("ofxorg"))
            e.OFXOrg = value;
        else if (key == QStringLiteral("ofxappid"))
            e.OFXAPPID = value.isEmpty() ? QStringLiteral("QWIN") : value;
        else if (key == QStringLiteral("pwdchange"))
            e.PwdChangeAllowed = ReadBool(value, true);
        else if (key == QStringLiteral("ofxdatetype")) {
            long type = 0;
            if (!ReadWholeNumber(value, 0, 2, type)) {
                error = QStringLiteral("line %1: OFXDateType %2 is not 0, 1 or 2").arg(lineNo).arg(value);
                return false;
            }
            e.OFXDateType = type;
        }
    }
    // The last section has no header after it to store its alias.
    flushAlias();
    // Checked only once the whole text is read, as an entry's keys may come in any order. One
    // incomplete entry fails the whole file.
    for (const auto& e : out.entries)
        if (e.BrokerID.isEmpty() || e.BrokerName.isEmpty()) {
            error = QStringLiteral("an entry lacks its BrokerID or BrokerName");
            return false;
        }
    if (out.entries.empty()) {
        error = QStringLiteral("the file holds no broker");
        return false;
    }
    return true;
}

// Calling BrokerDirectory first makes sure the aliases are loaded too. Only one alias step is
// taken: with A to B and B to C, asking for A looks for B. The pointer leads into the shared list,
// so it must not be kept across a load or reset.
const BrokerDirEntry* FindById(const QString& id) {
    const auto& entries = BrokerDirectory();
    QString key = id;
    if (auto it = Dir().aliases.constFind(id); it != Dir().aliases.constEnd()) key = it.value();
    for (const auto& e : entries)
        if (e.BrokerID == key) return &e;
    return nullptr;
}

// The match is exact, letter case included, and the first of several entries with the same name
// wins.
const BrokerDirEntry* FindByName(const QString& name) {
    for (const auto& e : BrokerDirectory())
        if (e.BrokerName == name) return &e;
    return nullptr;
}

// The second button, No, is the default, and Cancel counts as No.
bool AskKind(const QString& id, const QString& kind) {
    const int answer = vb::MsgBox(QStringLiteral("Undefined Broker id:") + kCrLf + id + kCrLf +
                                      QStringLiteral("Is it ") + kind + QStringLiteral("?"),
                                  vb::vbYesNoCancel | vb::vbDefaultButton2,
                                  QStringLiteral("is ") + kind + QStringLiteral("?"));
    return answer == vb::vbYes;
}

// N is deduced from the argument, so one function serves lists of different lengths. Ids are
// compared exactly, letter case included.
template <std::size_t N>
bool InList(const QString& id, const std::array<const char*, N>& list) {
    for (const char* item : list)
        if (id == QLatin1String(item)) return true;
    return false;
}

// The firms whose download kind is known without asking: OFX and never QIF; OFX, with QIF asked;
// neither; QIF.
constexpr std::array kOFXNotQIF = {
    "AE", "Bankone", "MC", "VISA", "BofA", "CitiBank", "WaMu", "OFX", "Discovercard", "Chase",
    "CapitalOne", "Comerica", "UnionBankofCalifornia", "Wachovia", "WellsFargo", "BankofNY",
    "BankMidwest", "HarrisBank", "MIBank", "SummitBank", "SunTrust", "SovereignBank",
    "BofAOnlineInvest", "BofAPrivateBank", "Lehman", "ML", "NETX", "CapitalGuardian", "CSPB", "PRU",
    "VG",
};
constexpr std::array kOFXQIFAsked = {
    "ING", "Accutrade", "AGEdwards", "Ameritrade", "CharlesSchwab", "DeutscheBank", "Harrisdirect",
    "ETRADE", "Fidelity", "GoldmanSachs", "JPMorgan", "JPMorganClearing", "MSDW", "NorthernTrust",
    "PW", "SmithBarney", "TDWaterhouseCanada", "TRowePrice",
};
constexpr std::array kNeitherOFXNorQIF = {
    "BofNYMellon", "BS", "CS", "CSFB", "MSPB", "MSPW", "SB", "TA", "USB", "BAA",
};
constexpr std::array kQIF = {"QIF", "PAYTRUST"};

} // namespace

QString BrokerDirectoryFileName() {
    return QStringLiteral("brokers.ini");
}

// When no file is found the plain path is still returned, so that the load fails on it and the
// message can name it.
QString BrokerDirectoryPath() {
    const QString dir = ProgramDir();
    const QString found = FindFileNoCase(dir, BrokerDirectoryFileName());
    return found.isEmpty() ? QDir(dir).filePath(BrokerDirectoryFileName()) : found;
}

// Parses into a fresh directory and moves it in at the end, whatever the outcome: a failed load
// replaces the earlier list with an empty one. An empty `why` means success, and `error`, when
// given, is then emptied too.
bool LoadBrokerDirectory(const QString& path, QString* error) {
    Directory fresh;
    fresh.loaded = true;
    QString why;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else if (!ParseDirectory(QString::fromUtf8(file.readAll()), fresh, why)) {
        // Drops what was read before the error, so lookups never work from half a file.
        fresh.entries.clear();
        fresh.aliases.clear();
    }
    Dir() = std::move(fresh);
    if (error) *error = why;
    return why.isEmpty();
}

// The load marks the directory as loaded before the message is shown, so a lookup made while the
// box is open does not load again.
const std::vector<BrokerDirEntry>& BrokerDirectory() {
    if (!Dir().loaded) {
        QString why;
        const QString path = BrokerDirectoryPath();
        if (!LoadBrokerDirectory(path, &why))
            vb::MsgBox(QStringLiteral("Broker directory file ") + QDir::toNativeSeparators(path) +
                           QStringLiteral(" could not be read: ") + why,
                       vb::vbOKOnly | vb::vbExclamation, ProgramTitle());
    }
    return Dir().entries;
}

// Puts back the unloaded state, so the next lookup reads the file again.
void ResetBrokerDirectory() {
    Dir() = Directory();
}

// An older id gives the name of the entry that replaced it. An unknown id shows a message and
// gives an empty text.
QString GetBrokerBankNameFromId(const QString& brokerId) {
    if (const auto* e = FindById(brokerId)) return e->BrokerName;
    vb::MsgBox(QStringLiteral("Invalid Broker Id") + brokerId, vb::vbOKOnly, ProgramTitle());
    return QString();
}

QString GetBrokerBankIdFromName(const QString& name) {
    if (const auto* e = FindByName(name)) return e->BrokerID;
    vb::MsgBox(QStringLiteral("Invalid Broker Name ") + name, vb::vbOKOnly, ProgramTitle());
    return QString();
}

QString BrokerIdToWebSite(const QString& brokerId) {
    if (const auto* e = FindById(brokerId)) return e->URL;
    vb::MsgBox(QStringLiteral("Invalid Broker Id") + brokerId, vb::vbOKOnly, ProgramTitle());
    return QString();
}

QString BrokerNameFromId(const QString& brokerId) {
    return GetBrokerBankNameFromId(brokerId);
}

QString BrokerIdFromName(const QString& name) {
    return GetBrokerBankIdFromName(name);
}

QString BrokerWebSite(const QString& brokerId) {
    return BrokerIdToWebSite(brokerId);
}

// Returns a copy, so the caller may keep it across a reload. An unknown name gives a default entry
// without a message, and an entry that names no OFXAPPID gets the default one.
BrokerDirEntry OFXBrokerByName(const QString& name) {
    BrokerDirEntry defaults;
    const auto* e = FindByName(name);
    if (!e) return defaults;
    BrokerDirEntry out = *e;
    if (out.OFXAPPID.isEmpty()) out.OFXAPPID = defaults.OFXAPPID;
    return out;
}

void GetOFXBroker(const QString& name, QString& ofxBrokerid, QString& ofxHostName, int& remotePort,
                  QString& ofxCgiName, QString& ofxFid, QString& ofxOrg, QString& ofxAppId,
                  bool& pwdChangeAllowed, long& ofxDateType) {
    const BrokerDirEntry e = OFXBrokerByName(name);
    ofxBrokerid = e.OFXBrokerid;
    ofxHostName = e.OFXHostName;
    remotePort = e.RemotePort;
    ofxCgiName = e.OFXcgiName;
    ofxFid = e.OFXFID;
    ofxOrg = e.OFXOrg;
    ofxAppId = e.OFXAPPID;
    pwdChangeAllowed = e.PwdChangeAllowed;
    ofxDateType = e.OFXDateType;
}

bool HasOFXHost(const QString& name) {
    return !OFXBrokerByName(name).OFXHostName.isEmpty();
}

bool AllowsOFXPwdChange(const QString& name) {
    return OFXBrokerByName(name).PwdChangeAllowed;
}

// Date types 0 and 1 use a range; only 2 does without.
bool UsesOFXDateRange(const QString& name) {
    return OFXBrokerByName(name).OFXDateType != 2;
}

// The lists are tried first and the user is asked last. The answer is not kept, so each call for
// an unlisted id asks again.
bool IsOFXBroker(const QString& id) {
    if (InList(id, kOFXNotQIF) || InList(id, kOFXQIFAsked)) return true;
    if (InList(id, kNeitherOFXNorQIF) || InList(id, kQIF)) return false;
    return AskKind(id, QStringLiteral("OFX"));
}

// Ids in kOFXQIFAsked are in none of the lists tested here, so they reach the question just as
// unknown ids do.
bool IsQIFBroker(const QString& id) {
    if (InList(id, kQIF)) return true;
    if (InList(id, kOFXNotQIF) || InList(id, kNeitherOFXNorQIF)) return false;
    return AskKind(id, QStringLiteral("QIF"));
}

// Earlier contents are dropped and element 0 is left blank, so the names start at 1. Entries with
// Listed off are left out here, but lookups by id or name still find them.
void LoadlstBrokerBank(std::vector<QString>& names) {
    names.assign(1, QString());
    for (const auto& e : BrokerDirectory())
        if (e.Listed) AddToStrArray(names, e.BrokerName);
}

void AddToStrArray(std::vector<QString>& list, const QString& text) {
    list.push_back(text);
}

// Lets the engine ask for a broker's kind through its hooks. Such a call can open the question box
// when the lists do not settle the id.
void InstallBrokerDirectoryHooks() {
    TrnEngineHooks().isOFXBroker = IsOFXBroker;
    TrnEngineHooks().isQIFBroker = IsQIFBroker;
}

} // namespace mv
