#include "shell/ini_settings.h"

#include "platform/files/shared_file.h"
#include "platform/files/writers.h"
#include "platform/ini/profile.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/cp1252.h"
#include "shell/folders.h"
#include "shell/globals.h"

#include <QAction>
#include <QDir>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace mv {

namespace {

const QString kSuiteSection = QStringLiteral("Quenmark");
const QString kPricesSection = QStringLiteral("Maravel Prices");
const QString kWinIni = QStringLiteral("WIN.INI");

// The characters before the first NUL; "" when there is none or the text starts with one.
QString NullTerm(const QString& text) {
    const qsizetype at = text.indexOf(QChar(0));
    return at <= 0 ? QString() : text.left(at);
}

QString TrimTrailing(const QString& text) {
    qsizetype to = text.size();
    while (to > 0 && text[to - 1] == u' ')
        --to;
    return text.left(to);
}

QString TrimBoth(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from);
}

// A folder and a name joined by one separator; Windows-style folders keep "\".
QString JoinPath(const QString& folder, const QString& name) {
    if (folder.endsWith(u'\\') || folder.endsWith(u'/')) return folder + name;
    const bool windowsStyle = folder.contains(u'\\') && !folder.contains(u'/');
    return folder + (windowsStyle ? u'\\' : u'/') + name;
}

// The value of the text's leading number: blanks, tabs and line feeds are skipped (also
// between the digits), then a sign, digits, a decimal point and an exponent; 0 when the text
// does not begin with a number.
double LeadingNumber(const QString& text) {
    QString digits;
    qsizetype i = 0;
    auto skip = [&]() {
        while (i < text.size() &&
               (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
            ++i;
    };
    skip();
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) digits += text[i++];
    bool point = false;
    bool any = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
        if (c >= u'0' && c <= u'9') {
            digits += c;
            any = true;
        } else if (c == u'.' && !point) {
            digits += c;
            point = true;
        } else {
            break;
        }
    }
    if (!any) return 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        QString exponent = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+')) exponent += text[j++];
        const qsizetype start = exponent.size();
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9')
            exponent += text[j++];
        if (exponent.size() > start) digits += exponent;
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? value : 0;
}

// Rounded to the nearest whole number, halves to the even one, kept within 32 bits.
long RoundToLong(double value) {
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    if (rounded >= double(std::numeric_limits<qint32>::max())) return std::numeric_limits<qint32>::max();
    if (rounded <= double(std::numeric_limits<qint32>::min())) return std::numeric_limits<qint32>::min();
    return static_cast<long>(rounded);
}

// The whole value of a key as the profile functions read it; nullopt when missing.
std::optional<QString> ReadWhole(const QString& section, const QString& key, const QString& file) {
    return ini::ReadProfileValue(section, key, IniFilePath(file));
}

// Choices of the user's that the file did not take (its lock held past the wait by another
// copy, a file this account may not write): kept for this run, read as if stored, written by the
// next write of that file that can, and told at the program's end when still not stored.
// Each keeps what the file held when this copy made the choice: written later only over that, so
// a value another copy stored since stays (and this copy's user is told once).
struct PendingChoice {
    QString path;
    QString section;
    QString key;
    std::optional<QString> value;
    QString why;
    std::optional<QString> read; // the file's value when the choice was made (nullopt: no key)
};
std::vector<PendingChoice> g_pendingChoices;

std::vector<PendingChoice>::iterator FindPending(const QString& path, const QString& section,
                                                 const QString& key) {
    return std::find_if(g_pendingChoices.begin(), g_pendingChoices.end(), [&](const PendingChoice& p) {
        return p.path == path && p.section.trimmed().compare(section.trimmed(), Qt::CaseInsensitive) == 0 &&
               p.key.trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0;
    });
}

// A pending choice over whose read another copy stored a value (`stored`, what the file holds
// now): dropped, and its user told once (below). False when it is still to be written.
bool DroppedOvertaken(std::vector<PendingChoice>::iterator pending, const std::optional<QString>& stored);

// What a buffer of size characters takes of a value: at most size - 1 of them.
QString Copied(const std::optional<QString>& whole, long size) {
    return whole ? whole->left(std::max(0L, size - 1)) : QString();
}

// A key read into a buffer of size NULs, cut at the first NUL, trailing blanks removed;
// "" when nothing is copied. The file's whole value is remembered as read.
QString ReadCut(const QString& section, const QString& key, const QString& file, long size,
                ShownSettings& memory) {
    const std::optional<QString> whole = ReadWhole(section, key, file);
    // A choice still to be stored is what this run goes on with; the file's value stays the read.
    // One another copy stored a value over since is not: the file's value is.
    auto pending = FindPending(IniFilePath(file), section, key);
    if (pending != g_pendingChoices.end() && DroppedOvertaken(pending, whole)) pending = g_pendingChoices.end();
    const std::optional<QString> taken = pending != g_pendingChoices.end() ? pending->value : whole;
    const QString copied = Copied(taken, size);
    const QString value = copied.isEmpty() ? QString() : TrimTrailing(NullTerm(copied + QChar(0)));
    memory.Remember(file, section, key, whole, value);
    return value;
}

QString ReadCut(const QString& section, const QString& key, const QString& file, long size) {
    return ReadCut(section, key, file, size, CurrentShownSettings());
}

// A WIN.INI key read into a buffer of size blanks, cut at the first NUL, trimmed.
QString ReadWinIni(const QString& section, const QString& key, long size) {
    QString buffer(size, u' ');
    GetProfileIni(section, key, buffer, size);
    return TrimBoth(NullTerm(buffer));
}

// A writer's result: 1 when the file holds what the settings should (written or kept); 0 when
// nothing was stored, a key no window showed included (its caller must show it first, or write
// the user's choice as one).
int Stored(SettingWrite w) {
    if (w == SettingWrite::NotShown)
        ini::SetLastError(QStringLiteral("The setting was not shown by this window: nothing was written"));
    return w == SettingWrite::Failed || w == SettingWrite::Unstorable || w == SettingWrite::NotShown ? 0 : 1;
}

long NumberOrDefault(const QString& text, long defaultValue) {
    return text.isEmpty() ? defaultValue : RoundToLong(LeadingNumber(text));
}

} // namespace

QString IniFilePath(const QString& file) {
    if (file.isEmpty()) return QString();
    if (IsBareFileName(file)) {
        const QString found = FindFileNoCase(WindowsDir(), file);
        return found.isEmpty() ? QDir(WindowsDir()).filePath(file) : found;
    }
    return LocalPath(file);
}

// ---- Layer 1 ----

long GetPrivateIni(const QString& section, const QString& key, QString& buffer, long size,
                   const QString& file) {
    if (buffer.size() < size) buffer = QString(size, u' ');
    return long(ini::GetPrivateProfileString(section, key, QString(), buffer, size, IniFilePath(file)));
}

int GetProfileIni(const QString& section, const QString& key, QString& buffer, long size) {
    return int(GetPrivateIni(section, key, buffer, size, kWinIni));
}

long WritePrivateIni(const QString& section, const std::optional<QString>& key,
                     const std::optional<QString>& value, const QString& file) {
    return ini::WritePrivateProfileString(section, key, value, IniFilePath(file)) ? 1 : 0;
}

long GetIniSection(const QString& section, QString& buffer, long size, const QString& file) {
    if (buffer.size() < size) buffer = QString(size, u' ');
    return long(ini::GetPrivateProfileSection(section, buffer, size, IniFilePath(file)));
}

long WriteIniSection(const QString& section, const QString& text, const QString& file) {
    return ini::WritePrivateProfileSection(section, text, IniFilePath(file)) ? 1 : 0;
}

void ClearIniSection(const QString& section, const QString& file, const QString& description,
                     bool& reported) {
    if (ini::DeletePrivateProfileSection(section, IniFilePath(file))) {
        reported = false;
        return;
    }
    if (reported) return;
    const QString crlf = QStringLiteral("\r\n");
    const QString what = TrimBoth(description);
    const QString text = QStringLiteral("Error writing to ") + (what.isEmpty() ? QString() : what + u' ') +
                         QStringLiteral("file:") + crlf + file + crlf +
                         QStringLiteral("Changes were not saved.") + crlf + crlf +
                         QStringLiteral("Verify file is not read only or") + crlf +
                         QStringLiteral("you have permission to write to this file and folder.");
    vb::MsgBox(text, vb::vbOKOnly);
    reported = true;
}

void ClearIniSection(const QString& section, const QString& file, const QString& description, int& reported) {
    bool flag = reported != 0;
    ClearIniSection(section, file, description, flag);
    reported = flag ? -1 : 0;
}

QString GetIniDefault(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& file) {
    const std::optional<QString> whole = ReadWhole(section, key, file);
    const QString copied = Copied(whole, 8192);
    const QString value = copied.isEmpty() ? defaultValue : TrimTrailing(NullTerm(copied + QChar(0)));
    CurrentShownSettings().Remember(file, section, key, whole, value);
    return value;
}

int PutIniValue(const QString& file, const QString& section, const QString& key,
                const std::optional<QString>& value) {
    return Stored(WriteSetting(file, section, key, value));
}

QString GetIniValue(const QString& file, const QString& section, const QString& key) {
    const std::optional<QString> whole = ReadWhole(section, key, file);
    const QString value = Copied(whole, 1024);
    CurrentShownSettings().Remember(file, section, key, whole, value);
    return value;
}

// ---- Layer 2 ----

QString QMWinIniName() {
    return QStringLiteral("QMWIN.INI");
}

QString QMIniPath() {
    return JoinPath(ProgramDir(), QStringLiteral("QM.INI"));
}

QString ReadQMWinIni(const QString& section, const QString& key) {
    return ReadCut(section, key, QMWinIniName(), 256);
}

int WriteQMWinIni(const QString& section, const QString& key, const QString& value) {
    return Stored(WriteSetting(QMWinIniName(), section, key, value));
}

long ReadQMWinIniNum(const QString& section, const QString& key, long defaultValue) {
    return NumberOrDefault(ReadQMWinIni(section, key), defaultValue);
}

QString ReadQMWinIniDefault(const QString& section, const QString& key, const QString& defaultValue) {
    const QString text = ReadQMWinIni(section, key);
    return text.isEmpty() ? defaultValue : text;
}

bool ReadQMWinIniBool(const QString& section, const QString& key, bool defaultValue) {
    const QString text = ReadQMWinIni(section, key);
    return text.isEmpty() ? defaultValue : BoolFromIni(text);
}

QString ReadSuiteKey(const QString& key, const QString& defaultValue) {
    const QString text = ReadQMWinIni(kSuiteSection, key);
    return text.isEmpty() ? defaultValue : text;
}

int WriteSuiteKey(const QString& key, const QString& value) {
    return WriteQMWinIni(kSuiteSection, key, value);
}

QString ReadIni(const QString& file, const QString& section, const QString& key) {
    return ReadCut(section, key, file, 256);
}

long ReadIniNum(const QString& file, const QString& section, const QString& key, long defaultValue) {
    return NumberOrDefault(ReadIni(file, section, key), defaultValue);
}

int WriteIni(const QString& file, const QString& section, const QString& key,
             const std::optional<QString>& value) {
    return Stored(WriteSetting(file, section, key, value));
}

QString IniFromBool(long value) {
    return value != 0 ? QStringLiteral("1") : QStringLiteral("0");
}

bool BoolFromIni(const QString& text) {
    return LeadingNumber(text) > 0;
}

int SaveMenuChecked(const QString& section, const QString& key, const QAction* menuItem) {
    return SaveMenuChecked(section, key, menuItem && menuItem->isChecked());
}

int SaveMenuChecked(const QString& section, const QString& key, bool checked) {
    return Stored(WriteChosenSetting(QMWinIniName(), section, key,
                                     checked ? QStringLiteral(" 1") : QStringLiteral(" 0")));
}

QString ThousandSeparator() {
    return ReadWinIni(QStringLiteral("Intl"), QStringLiteral("sThousand"), 81);
}

QString CurrencySymbol() {
    return ReadWinIni(QStringLiteral("Intl"), QStringLiteral("sCurrency"), 81);
}

QString MsInfoPath() {
    return ReadWinIni(QStringLiteral("Microsoft System Info"), QStringLiteral("MSINFO"), 255);
}

QString CalculatorProgram() {
    const QString value = ReadSuiteKey(QStringLiteral("Calc.Exe"));
    return TrimBoth(value).isEmpty() ? QStringLiteral("Calc.Exe") : value;
}

QString CalculatorCaption() {
    const QString value = ReadSuiteKey(QStringLiteral("Calculator"));
    return TrimBoth(value).isEmpty() ? QStringLiteral("Calculator") : value;
}

// ---- Layer 3 ----

int SetEvaluationDate(const QString& value) {
    return Stored(
        WriteChosenSetting(QMWinIniName(), kPricesSection, QStringLiteral("EvaluationMMDDYY"), value));
}

QString GetEvaluationDate() {
    return ReadQMWinIni(kPricesSection, QStringLiteral("EvaluationMMDDYY"));
}

QString GetFirmPath(const QString& brokerId) {
    if (brokerId.isEmpty()) return QString();
    const QString key = QStringLiteral("Path") + brokerId;
    // The price program reads no entity: its folders come from "Maravel Prices" alone. On
    // shared books the entity's folder may be another member's own: a copy that cannot read
    // it starts in the common one.
    QStringList stored;
    if (!EntityName.isEmpty()) stored << ReadQMWinIniDefault(EntityName, key, QString());
    stored << ReadQMWinIniDefault(kPricesSection, key, QString());
    return FirstReadableFolder(stored);
}

// ---- Settings written as changes ----

namespace {

// A key as the profile functions find it: the file's path, section and key whatever their case.
QString ShownKey(const QString& file, const QString& section, const QString& key) {
    return IniFilePath(file) + QChar(0x1f) + section.trimmed().toLower() + QChar(0x1f) +
           key.trimmed().toLower();
}

// A key whose value is a folder: a firm's download folder ("Path" and the firm id).
bool FolderKey(const QString& key) {
    return key.trimmed().startsWith(QStringLiteral("Path"), Qt::CaseInsensitive);
}

// A folder as a folder: "\\" and "/" alike, no trailing separator (the root keeps its own).
// Letters keep their case: two folders that differ in case are two folders here.
QString FolderText(const QString& folder) {
    QString text = folder.trimmed();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (text.size() > 1 && text.endsWith(QLatin1Char('/')) &&
           !(text.size() == 3 && text[1] == QLatin1Char(':')))
        text.chop(1);
    return text;
}

// Two values of a key as the file holds them, whole: blanks around them are the file's layout;
// no key differs from every text, the empty one too. A folder key's values are compared as
// folders: a pick ends with its separator, a folder typed or set up may not.
bool Same(const QString& key, const std::optional<QString>& a, const std::optional<QString>& b) {
    if (!a || !b) return !a && !b;
    if (FolderKey(key)) return FolderText(*a) == FolderText(*b);
    return a->trimmed() == b->trimmed();
}

struct ToldSetting {
    QString name; // the key, its section and file, as the box names it
    QString first;
    QString second;
    QString writer; // who stored the value kept ("": nobody can tell)
};
int g_boxDepth = 0;
std::vector<ToldSetting> g_kept;
std::vector<ToldSetting> g_unstorable;
std::vector<ToldSetting> g_failed;
std::vector<ToldSetting> g_overtaken;
// Files whose lock another copy held past the wait in this OK or close: the close's other writes
// of them do not wait again (one wait, one box).
QStringList g_lockMissed;
thread_local ShownSettings* t_current = nullptr;

QString StoredText(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("(no such key)");
}

void TellSettings() {
    QStringList kept, unstorable, failed;
    for (const ToldSetting& k : g_kept)
        kept << k.name << k.first << k.second << k.writer;
    for (const ToldSetting& k : g_unstorable)
        unstorable << k.name << k.first;
    for (const ToldSetting& k : g_failed)
        failed << k.name << k.first << k.second;
    QStringList overtaken;
    for (const ToldSetting& k : g_overtaken)
        overtaken << k.name << k.first << k.second << k.writer;
    g_kept.clear();
    g_unstorable.clear();
    g_failed.clear();
    g_overtaken.clear();
    g_lockMissed.clear();
    if (!failed.isEmpty())
        vb::MsgBox(SettingsFailedText(failed), vb::vbOKOnly | vb::vbExclamation, ProgramTitle());
    if (!unstorable.isEmpty())
        vb::MsgBox(SettingsUnstorableText(unstorable), vb::vbOKOnly | vb::vbExclamation, ProgramTitle());
    if (!kept.isEmpty()) vb::MsgBox(SettingsKeptText(kept), vb::vbOKOnly | vb::vbExclamation, ProgramTitle());
    if (!overtaken.isEmpty())
        vb::MsgBox(ChoicesOvertakenText(overtaken), vb::vbOKOnly | vb::vbExclamation, ProgramTitle());
}

QString NameOf(const QString& path, const QString& section, const QString& key) {
    const QString file = QFileInfo(path).fileName();
    const QString where =
        section.trimmed().isEmpty() ? file : QStringLiteral("[") + section + QStringLiteral("] of ") + file;
    return key + QStringLiteral(" (") + where + QStringLiteral(")");
}

// Who stored the key's value since this copy read it at `since` (0: any time), as the file's
// lock file records the key's writer: not the newest writer of the whole file, which may have
// written another key ("": nobody can tell).
QString KeyWriterSince(const QString& path, const QString& section, const QString& key, qint64 since) {
    return files::OtherPartWriterSince(path, ini::KeyPartName(section, key), since).value_or(QString());
}

void Keep(const QString& path, const QString& section, const QString& key, const std::optional<QString>& stored,
          const std::optional<QString>& dropped, qint64 since = 0) {
    g_kept.push_back({NameOf(path, section, key), StoredText(stored), dropped.value_or(QStringLiteral("(removed)")).trimmed(),
                      KeyWriterSince(path, section, key, since)});
    if (g_boxDepth == 0) TellSettings();
}

// A name or value the file cannot hold (a character outside its code page, or a line break,
// which would end the line): told, never written as something else.
bool Storable(const QString& path, const QString& section, const QString& key,
              const std::optional<QString>& value) {
    const auto fits = [](const QString& text) {
        for (const QChar c : text)
            if (vb::Cp1252Code(c) < 0 || c == u'\r' || c == u'\n' || c == QChar(0)) return false;
        return true;
    };
    if (fits(section) && fits(key) && (!value || fits(*value))) return true;
    g_unstorable.push_back({NameOf(path, section, key), value.value_or(QString()), QString()});
    if (g_boxDepth == 0) TellSettings();
    return false;
}

// A write of the settings holds the file's lock: without it another copy could write between
// the compare and the write. A folder where no lock file can be made takes no write either: the
// write fails there by itself.
bool LockHeld(const files::SharedFileLock& lock, const QString& path) {
    if (lock.locked() || !QFileInfo(QFileInfo(path).absolutePath()).isWritable()) return true;
    ini::SetLastError(lock.error());
    if (g_boxDepth > 0 && !g_lockMissed.contains(path)) g_lockMissed << path;
    return false;
}

// The wait for a file's lock: none for a file whose lock this OK or close already waited for in vain.
int LockWait(const QString& path) {
    return g_lockMissed.contains(path) ? 0 : files::SharedFileLock::kDefaultWaitMs;
}

// A key of a window's set that was not stored: told when the window's close ends.
void TellFailed(const QString& path, const QString& section, const QString& key, const QString& value,
                const QString& after = QString()) {
    g_failed.push_back({NameOf(path, section, key), value, ini::LastError() + after});
    if (g_boxDepth == 0) TellSettings();
}

bool DroppedOvertaken(std::vector<PendingChoice>::iterator pending, const std::optional<QString>& stored) {
    if (Same(pending->key, stored, pending->read) || Same(pending->key, stored, pending->value)) return false;
    g_overtaken.push_back({NameOf(pending->path, pending->section, pending->key), StoredText(stored),
                           pending->value.value_or(QStringLiteral("(removed)")),
                           KeyWriterSince(pending->path, pending->section, pending->key, 0)});
    g_pendingChoices.erase(pending);
    if (g_boxDepth == 0) TellSettings();
    return true;
}

// With the file's lock held: the choices this run could not store there before go in first,
// each only over what the file held when it was made.
void WritePendingChoices(const QString& path) {
    for (auto it = g_pendingChoices.begin(); it != g_pendingChoices.end();) {
        if (it->path != path) {
            ++it;
            continue;
        }
        const std::optional<QString> stored = ini::ReadProfileValue(it->section, it->key, path);
        if (!Same(it->key, stored, it->read) && !Same(it->key, stored, it->value)) {
            const size_t at = size_t(it - g_pendingChoices.begin());
            DroppedOvertaken(it, stored);
            it = g_pendingChoices.begin() + std::ptrdiff_t(at);
            continue;
        }
        if (!ini::WritePrivateProfileString(it->section, it->key, it->value, path)) {
            it->why = ini::LastError();
            return; // the file takes nothing now: the rest wait too
        }
        ProgramShownSettings().Remember(path, it->section, it->key, it->value, it->value);
        it = g_pendingChoices.erase(it);
    }
}

// A lock had for a write: the file takes this run's pending choices first.
bool LockHeldAndPendingWritten(const files::SharedFileLock& lock, const QString& path) {
    if (!LockHeld(lock, path)) return false;
    WritePendingChoices(path);
    return true;
}

void KeepPending(const QString& path, const QString& section, const QString& key,
                 const std::optional<QString>& value, const std::optional<QString>& read) {
    const auto it = FindPending(path, section, key);
    if (it != g_pendingChoices.end()) g_pendingChoices.erase(it);
    g_pendingChoices.push_back({path, section, key, value, ini::LastError(), read});
}

} // namespace

QString ShownSettings::Read(const QString& file, const QString& section, const QString& key) {
    return ReadCut(section, key, file, 256, *this);
}

void ShownSettings::Remember(const QString& file, const QString& section, const QString& key,
                             const std::optional<QString>& stored, const std::optional<QString>& shown) {
    shown_[ShownKey(file, section, key)] = Entry{stored, shown, QDateTime::currentMSecsSinceEpoch()};
}

void ShownSettings::Show(const QString& file, const QString& section, const QString& key,
                         const QString& shown) {
    const QString at = ShownKey(file, section, key);
    const auto it = shown_.find(at);
    if (it != shown_.end())
        it->second.shown = shown;
    else
        shown_[at] = Entry{ReadWhole(section, key, file), shown, QDateTime::currentMSecsSinceEpoch()};
}

void ShownSettings::Choose(const QString& file, const QString& section, const QString& key) {
    shown_[ShownKey(file, section, key)] =
        Entry{ReadWhole(section, key, file), std::nullopt, QDateTime::currentMSecsSinceEpoch()};
}

std::optional<ShownSettings::Entry> ShownSettings::Find(const QString& file, const QString& section,
                                                        const QString& key) const {
    const auto it = shown_.find(ShownKey(file, section, key));
    return it == shown_.end() ? std::nullopt : std::optional<Entry>(it->second);
}

ShownSettings& ProgramShownSettings() {
    static ShownSettings shown;
    return shown;
}

ShownSettings& CurrentShownSettings() {
    return t_current ? *t_current : ProgramShownSettings();
}

ShownScope::ShownScope(ShownSettings& memory) : previous_(t_current) {
    t_current = &memory;
}

ShownScope::~ShownScope() {
    t_current = previous_;
}

namespace {

// Under the file's lock, with the stored value read: `value` written when it differs, and what
// the file holds then remembered as read and shown (by `memory`, and by the program's memory).
SettingWrite WriteWhereItDiffers(ShownSettings& memory, const QString& file, const QString& path,
                                 const QString& section, const QString& key,
                                 const std::optional<QString>& stored, const std::optional<QString>& value) {
    const auto remember = [&](const std::optional<QString>& v) {
        memory.Remember(file, section, key, v, v);
        if (&memory != &ProgramShownSettings()) ProgramShownSettings().Remember(file, section, key, v, v);
    };
    if (Same(key, stored, value)) {
        remember(stored);
        return SettingWrite::Unchanged;
    }
    if (!Storable(path, section, key, value)) return SettingWrite::Unstorable;
    if (!ini::WritePrivateProfileString(section, key, value, path)) return SettingWrite::Failed;
    remember(value);
    return SettingWrite::Written;
}

} // namespace

SettingWrite WriteSetting(const QString& file, const QString& section, const QString& key,
                          const std::optional<QString>& value, ShownSettings* shown) {
    // What is told of this write is told once the file's lock is let go.
    const SettingsBoxScope box;
    ShownSettings& memory = shown ? *shown : CurrentShownSettings();
    const QString path = IniFilePath(file);
    const std::optional<ShownSettings::Entry> seen = memory.Find(file, section, key);
    // Nothing the window showed: its user changed nothing of it.
    if (!seen) return SettingWrite::NotShown;
    // Left as the window showed it: the file keeps what it holds now, key or no key. A blank
    // written where the file had no key is a key given on purpose (a payee cleared), not the
    // empty text the window showed for none.
    const bool blankForNone = !seen->stored && value && !value->isEmpty() && value->trimmed().isEmpty();
    if (seen->shown && value && Same(key, seen->shown, value) && !blankForNone) return SettingWrite::Unchanged;
    // The comparison and the write are one step: no other copy writes between them.
    const files::SharedFileLock lock(path, LockWait(path));
    if (!LockHeldAndPendingWritten(lock, path)) return SettingWrite::Failed;
    const std::optional<QString> stored = ini::ReadProfileValue(section, key, path);
    const auto remember = [&](const std::optional<QString>& v) {
        memory.Remember(file, section, key, v, v);
        if (&memory != &ProgramShownSettings()) ProgramShownSettings().Remember(file, section, key, v, v);
    };
    if (stored && !Same(key, stored, seen->stored) && !Same(key, stored, value) && !Same(key, stored, seen->shown)) {
        // Another copy changed it since this window read it: its value stays. A key removed
        // meanwhile holds nothing of another copy's to keep: the user's change is written. A
        // value equal to what this window showed is no change of another copy's to keep (the
        // other copy stored the same default, or the rest of a set it wrote whole).
        // The box repeats the value this window is dropping, not the one it showed at its open.
        Keep(path, section, key, stored, value, seen->readAt);
        remember(stored);
        return SettingWrite::KeptTheirs;
    }
    return WriteWhereItDiffers(memory, file, path, section, key, stored, value);
}

namespace {

// A choice written under the file's lock: over whatever the file holds (no `read`), or only over
// what it held when the choice was made (`read`: another copy's value stored since stays, told
// as `overtaken` tells it). Without the lock, or when the file takes nothing, it is kept for this
// run with what the file held.
SettingWrite WriteChoiceOver(const QString& file, const QString& section, const QString& key,
                             const std::optional<QString>& value,
                             const std::optional<std::optional<QString>>& read, bool overtaken) {
    const SettingsBoxScope box; // told once the file's lock is let go
    const QString path = IniFilePath(file);
    const std::optional<QString> base = read ? *read : ini::ReadProfileValue(section, key, path);
    // This choice replaces one of the same key still to be stored.
    const auto earlier = FindPending(path, section, key);
    if (earlier != g_pendingChoices.end()) g_pendingChoices.erase(earlier);
    const files::SharedFileLock lock(path, LockWait(path));
    if (!LockHeldAndPendingWritten(lock, path)) {
        KeepPending(path, section, key, value, base);
        return SettingWrite::Failed;
    }
    const std::optional<QString> stored = ini::ReadProfileValue(section, key, path);
    if (read && !Same(key, stored, *read) && !Same(key, stored, value)) {
        if (overtaken) {
            g_overtaken.push_back({NameOf(path, section, key), StoredText(stored),
                                   value.value_or(QStringLiteral("(removed)")), KeyWriterSince(path, section, key, 0)});
            if (g_boxDepth == 0) TellSettings();
        } else {
            Keep(path, section, key, stored, value);
        }
        CurrentShownSettings().Remember(file, section, key, stored, stored);
        return SettingWrite::KeptTheirs;
    }
    const SettingWrite w =
        WriteWhereItDiffers(CurrentShownSettings(), file, path, section, key, stored, value);
    if (w == SettingWrite::Failed) KeepPending(path, section, key, value, base);
    return w;
}

} // namespace

SettingWrite WriteChosenSetting(const QString& file, const QString& section, const QString& key,
                                const std::optional<QString>& value) {
    return WriteChoiceOver(file, section, key, value, std::nullopt, false);
}

SettingWrite WriteChoiceSetting(const QString& file, const QString& section, const QString& key,
                                const std::optional<QString>& value, bool chosenNow, ShownSettings* shown) {
    ShownSettings& memory = shown ? *shown : CurrentShownSettings();
    const std::optional<ShownSettings::Entry> seen = memory.Find(file, section, key);
    // A value changed here is a choice made now: written as made, whatever another copy stored
    // since (WriteChosenSetting; an earlier choice of this run still pending gives way to it).
    const bool changedHere = chosenNow || (seen && seen->shown && value && !Same(key, seen->shown, value));
    // A choice the file did not take yet, which the window carries unchanged, is still to be
    // written, but only over what the file held when it was made.
    const auto pending = FindPending(IniFilePath(file), section, key);
    if (!changedHere && pending != g_pendingChoices.end()) {
        const std::optional<QString> read = pending->read;
        const ShownScope scope(memory);
        return WriteChoiceOver(file, section, key, value, read, true);
    }
    if (!chosenNow && seen && seen->shown && value && Same(key, seen->shown, value)) return SettingWrite::Unchanged;
    const ShownScope scope(memory);
    return WriteChosenSetting(file, section, key, value);
}

std::optional<QString> StoredSetting(const QString& file, const QString& section, const QString& key) {
    return ReadWhole(section, key, file);
}

void ShowSettings(ShownSettings& memory, const QString& file, const SettingsImage& image) {
    for (const SettingValue& v : image)
        memory.Show(file, v.section, v.key, v.value);
}

void WriteShownSettings(ShownSettings& memory, const QString& file, const SettingsImage& image, bool whole) {
    const SettingsBoxScope box;
    const QString path = IniFilePath(file);
    // A set that goes whole is written under one hold of the file's lock: had between its keys
    // by another copy, the set would be left half written. Without the lock, every key of the
    // set the file does not hold as shown is told.
    std::optional<files::SharedFileLock> setLock;
    if (whole) {
        const auto changed = [&](const SettingValue& v) {
            const std::optional<ShownSettings::Entry> seen = memory.Find(file, v.section, v.key);
            const bool left = seen && seen->shown && Same(v.key, seen->shown, v.value);
            return !left;
        };
        if (std::any_of(image.begin(), image.end(), changed)) {
            setLock.emplace(path, LockWait(path));
            if (!LockHeldAndPendingWritten(*setLock, path)) {
                for (const SettingValue& v : image)
                    if (!Same(v.key, ini::ReadProfileValue(v.section, v.key, path), v.value))
                        TellFailed(path, v.section, v.key, v.value);
                return;
            }
        }
    }
    bool written = false;
    for (const SettingValue& v : image) {
        const SettingWrite w = WriteSetting(file, v.section, v.key, v.value, &memory);
        if (w == SettingWrite::Failed) TellFailed(path, v.section, v.key, v.value);
        written = w == SettingWrite::Written || written;
    }
    if (!whole || !written) return;
    const files::SharedFileLock lock(path); // held already (setLock): this hold is at once
    if (!LockHeld(lock, path)) return;
    for (const SettingValue& v : image) {
        if (ini::ReadProfileValue(v.section, v.key, path)) continue;
        const std::optional<ShownSettings::Entry> seen = memory.Find(file, v.section, v.key);
        const QString shown = seen && seen->shown ? *seen->shown : v.value;
        if (!Storable(path, v.section, v.key, shown)) continue;
        if (ini::WritePrivateProfileString(v.section, v.key, shown, path))
            memory.Remember(file, v.section, v.key, shown, shown);
        else
            TellFailed(path, v.section, v.key, shown);
    }
}

void WriteChosenSet(ShownSettings& memory, const QString& file, const SettingsImage& image) {
    const SettingsBoxScope box;
    const QString path = IniFilePath(file);
    const auto changed = [&](const SettingValue& v) {
        const std::optional<ShownSettings::Entry> seen = memory.Find(file, v.section, v.key);
        return !(seen && seen->shown && Same(v.key, seen->shown, v.value));
    };
    if (std::none_of(image.begin(), image.end(), changed)) return;
    const files::SharedFileLock lock(path, LockWait(path));
    if (!LockHeldAndPendingWritten(lock, path)) {
        for (const SettingValue& v : image)
            if (!Same(v.key, ini::ReadProfileValue(v.section, v.key, path), v.value))
                TellFailed(path, v.section, v.key, v.value);
        return;
    }
    // The keys the user changed go over whatever the file holds; the others only where the file
    // lacks them, so that the set stays whole.
    for (const SettingValue& v : image) {
        const std::optional<QString> stored = ini::ReadProfileValue(v.section, v.key, path);
        if (!changed(v) && stored) continue;
        if (WriteWhereItDiffers(memory, file, path, v.section, v.key, stored, v.value) ==
            SettingWrite::Failed)
            TellFailed(path, v.section, v.key, v.value);
    }
}

SettingWrite WriteOwnSetting(const QString& file, const QString& section, const QString& key,
                             const QString& value) {
    const SettingsBoxScope box; // told once the file's lock is let go
    const QString path = IniFilePath(file);
    const files::SharedFileLock lock(path, LockWait(path));
    if (!LockHeldAndPendingWritten(lock, path)) return SettingWrite::Failed;
    const std::optional<QString> stored = ini::ReadProfileValue(section, key, path);
    if (!Same(key, stored, value)) {
        if (!Storable(path, section, key, value)) return SettingWrite::Unstorable;
        if (!ini::WritePrivateProfileString(section, key, value, path)) return SettingWrite::Failed;
    }
    CurrentShownSettings().Remember(file, section, key, value, value);
    return stored && Same(key, stored, value) ? SettingWrite::Unchanged : SettingWrite::Written;
}

SettingWrite WriteLaterSetting(const QString& file, const QString& section, const QString& key,
                               const QString& value,
                               const std::function<bool(const QString& a, const QString& b)>& isLater) {
    const SettingsBoxScope box; // told once the file's lock is let go
    const QString path = IniFilePath(file);
    const files::SharedFileLock lock(path, LockWait(path));
    if (!LockHeldAndPendingWritten(lock, path)) return SettingWrite::Failed;
    const std::optional<QString> stored = ini::ReadProfileValue(section, key, path);
    if (stored && (Same(key, stored, value) || isLater(*stored, value))) {
        ProgramShownSettings().Remember(file, section, key, stored, stored);
        return SettingWrite::Unchanged;
    }
    if (!Storable(path, section, key, value)) return SettingWrite::Unstorable;
    if (!ini::WritePrivateProfileString(section, key, value, path)) return SettingWrite::Failed;
    ProgramShownSettings().Remember(file, section, key, value, value);
    return SettingWrite::Written;
}

SettingsBoxScope::SettingsBoxScope() {
    ++g_boxDepth;
}

SettingsBoxScope::~SettingsBoxScope() {
    if (--g_boxDepth == 0) TellSettings();
}

namespace {
// Who saved the settings of a box's quadruples (key, stored, other, writer): one writer named
// in the box's first words; several, each key's beside it.
QString SavedBy(const QStringList& keys, bool& each) {
    QStringList writers;
    for (qsizetype i = 3; i < keys.size(); i += 4)
        if (!writers.contains(keys[i])) writers << keys[i];
    each = writers.size() > 1;
    return each ? QStringLiteral("Others") : files::WhoWroteAtStart(writers.value(0));
}
} // namespace

QString SettingsKeptText(const QStringList& keys) {
    bool each = false;
    QString text =
        SavedBy(keys, each) +
        QStringLiteral(" saved these settings after this window showed them. What was saved stays:");
    for (qsizetype i = 0; i + 3 < keys.size(); i += 4)
        text += QStringLiteral("\r\n\r\n") + keys[i] + QStringLiteral("\r\n    stored now: ") + keys[i + 1] +
                (each ? QStringLiteral(", saved ") + files::ByWhom(keys[i + 3]) : QString()) +
                QStringLiteral("\r\n    set here, not saved: ") + keys[i + 2];
    return text;
}

QString SettingsUnstorableText(const QStringList& keys) {
    QString text =
        QStringLiteral("These settings hold characters that the settings file cannot hold (it is "
                       "Windows-1252 text, as the accounting suite reads it). They were not saved:");
    for (qsizetype i = 0; i + 1 < keys.size(); i += 2)
        text += QStringLiteral("\r\n\r\n") + keys[i] + QStringLiteral("\r\n    value: ") + keys[i + 1];
    return text;
}

QString SettingsFailedText(const QStringList& keys) {
    QString text = QStringLiteral("These settings could not be saved:");
    for (qsizetype i = 0; i + 2 < keys.size(); i += 3)
        text += QStringLiteral("\r\n\r\n") + keys[i] + QStringLiteral("\r\n    value: ") + keys[i + 1] +
                QStringLiteral("\r\n    ") + keys[i + 2];
    return text;
}

SettingWrite SaveChoice(const QString& file, const QString& section, const QString& key, const QString& value,
                        bool chosenNow, ShownSettings* shown) {
    const SettingWrite w = WriteChoiceSetting(file, section, key, value, chosenNow, shown);
    if (w == SettingWrite::Failed)
        TellFailed(IniFilePath(file), section, key, value,
                   QStringLiteral(
                       "\r\n    Kept for this run: it is saved with the next setting written to the file, "
                       "or named when the program ends."));
    return w;
}

bool ChoicePending(const QString& file, const QString& section, const QString& key) {
    const auto pending = FindPending(IniFilePath(file), section, key);
    return pending != g_pendingChoices.end() && !DroppedOvertaken(pending, ReadWhole(section, key, file));
}

void StorePendingChoices() {
    QStringList paths;
    for (const PendingChoice& p : g_pendingChoices)
        if (!paths.contains(p.path)) paths << p.path;
    {
        // A choice another copy stored over since is told once the files' locks are let go.
        const SettingsBoxScope box;
        for (const QString& path : paths) {
            const files::SharedFileLock lock(path, LockWait(path));
            if (LockHeld(lock, path))
                WritePendingChoices(path);
            else
                for (PendingChoice& p : g_pendingChoices)
                    if (p.path == path) p.why = lock.error();
        }
    }
    if (g_pendingChoices.empty()) return;
    if (g_boxDepth > 0) {
        // A close that tells its settings in one box (SettingsBoxScope) names these there, once
        // each: a key that box names already as kept for this run is named as lost instead.
        for (const PendingChoice& p : g_pendingChoices) {
            ToldSetting told{NameOf(p.path, p.section, p.key), p.value.value_or(QStringLiteral("(removed)")),
                             p.why + QStringLiteral("\r\n    Not kept after the program ends.")};
            const auto named = std::find_if(g_failed.begin(), g_failed.end(),
                                            [&](const ToldSetting& t) { return t.name == told.name; });
            if (named != g_failed.end())
                *named = told;
            else
                g_failed.push_back(told);
        }
        g_pendingChoices.clear();
        return;
    }
    QStringList keys;
    for (const PendingChoice& p : g_pendingChoices)
        keys << NameOf(p.path, p.section, p.key) << p.value.value_or(QStringLiteral("(removed)")) << p.why;
    g_pendingChoices.clear();
    vb::MsgBox(ChoicesNotStoredText(keys), vb::vbOKOnly | vb::vbExclamation, ProgramTitle());
}

QString ChoicesOvertakenText(const QStringList& keys) {
    bool each = false;
    SavedBy(keys, each);
    QString text =
        QStringLiteral("These settings you chose could not be saved when you chose them, and ") +
        (each ? QStringLiteral("others have") : files::WhoWrote(keys.value(3)) + QStringLiteral(" has")) +
        QStringLiteral(" saved them since. What was saved stays; yours were not saved:");
    for (qsizetype i = 0; i + 3 < keys.size(); i += 4)
        text += QStringLiteral("\r\n\r\n") + keys[i] + QStringLiteral("\r\n    stored now: ") + keys[i + 1] +
                (each ? QStringLiteral(", saved ") + files::ByWhom(keys[i + 3]) : QString()) +
                QStringLiteral("\r\n    chosen here: ") + keys[i + 2];
    return text;
}

QString ChoicesNotStoredText(const QStringList& keys) {
    QString text = QStringLiteral("These settings you chose in this run could not be saved, and are not kept "
                                  "after the program ends:");
    for (qsizetype i = 0; i + 2 < keys.size(); i += 3)
        text += QStringLiteral("\r\n\r\n") + keys[i] + QStringLiteral("\r\n    value: ") + keys[i + 1] +
                QStringLiteral("\r\n    ") + keys[i + 2];
    return text;
}

void ResetShownSettings() {
    g_pendingChoices.clear();
    ProgramShownSettings().Clear();
    g_kept.clear();
    g_unstorable.clear();
    g_failed.clear();
    g_overtaken.clear();
    g_lockMissed.clear();
    g_boxDepth = 0;
    t_current = nullptr;
}

} // namespace mv
