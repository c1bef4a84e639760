#pragma once
// Settings in INI files: the only code that calls the profile-file functions.
//
// File names: a bare name ("QMWIN.INI", "WIN.INI") lies in the Windows folder, as the
// profile functions resolve it; a name with a folder part may be stored Windows style
// ("\" separators, a drive letter) and is found regardless of letter case.
//
// Three layers: thin wrappers of the profile functions with the API's buffer rules; readers
// and writers of QMWIN.INI, WIN.INI and named files with fixed buffer sizes, NUL cutting,
// trimming and typed conversions; and the few keys this module owns itself. Writers return
// non-zero on success, 0 on failure, and report nothing (callers decide), except
// ClearIniSection, which tells the user.
//
// Settings are written as changes (WriteSetting, below): the layer-2 writers (WriteQMWinIni,
// WriteSuiteKey, WriteIni, PutIniValue, SaveMenuChecked, SetEvaluationDate) write a key only
// when its value differs from what the window showed of it, and never over a value another
// copy of the program stored since. They return 0 for a value the file cannot hold, for a file
// whose lock or write failed, and for a key no window showed (nothing is written: the caller
// shows the key first, or writes its user's choice as one); ini::LastError tells which.
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;

namespace mv {

// The path the profile functions use for a file name as callers give it (see above).
QString IniFilePath(const QString& file);

// ---- Layer 1: the profile functions ----
// Reads one key into buffer with an empty default; a buffer shorter than size is first
// replaced by size blanks. Returns the characters copied (at most size - 1), 0 for a
// missing or empty key.
long GetPrivateIni(const QString& section, const QString& key, QString& buffer, long size,
                   const QString& file);
// The same on WIN.INI.
int GetProfileIni(const QString& section, const QString& key, QString& buffer, long size);
// Writes one key, creating file, section and key as needed; no value (std::nullopt, not an
// empty text) deletes the key's line, no key deletes the whole section. Non-zero on success.
long WritePrivateIni(const QString& section, const std::optional<QString>& key,
                     const std::optional<QString>& value, const QString& file);
// Reads a whole section into buffer (grown to size blanks first): each entry "key=value"
// ended by a NUL, a second NUL after the last. Returns the characters copied.
long GetIniSection(const QString& section, QString& buffer, long size, const QString& file);
// Replaces a whole section by the NUL-separated entries of text. Non-zero on success.
long WriteIniSection(const QString& section, const QString& text, const QString& file);
// Removes a whole section, header and keys. A failure shows the write-error box, once
// while the caller's reported flag stays set; a success clears the flag.
void ClearIniSection(const QString& section, const QString& file, const QString& description, bool& reported);
void ClearIniSection(const QString& section, const QString& file, const QString& description, int& reported);
// Reads a key with an 8192-character buffer (cut at the first NUL, trailing blanks removed);
// the default when nothing is copied.
QString GetIniDefault(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& file);
// Writes one key (file first); the profile function's result. No value deletes the key.
int PutIniValue(const QString& file, const QString& section, const QString& key,
                const std::optional<QString>& value);
// Reads one key within 1024 characters (at most 1023 come back), untrimmed; "" when missing.
QString GetIniValue(const QString& file, const QString& section, const QString& key);

// ---- Layer 2: QMWIN.INI, named files, WIN.INI ----
QString QMWinIniName(); // "QMWIN.INI"
QString QMIniPath();    // "QM.INI" in the program folder
// A key of QMWIN.INI: at most 255 characters, cut at the first NUL, trailing blanks removed.
QString ReadQMWinIni(const QString& section, const QString& key);
int WriteQMWinIni(const QString& section, const QString& key, const QString& value);
// Empty text gives the default; other text its leading number, rounded half to even.
long ReadQMWinIniNum(const QString& section, const QString& key, long defaultValue);
QString ReadQMWinIniDefault(const QString& section, const QString& key, const QString& defaultValue);
// Empty text gives the default; other text is true when its number is above 0.
bool ReadQMWinIniBool(const QString& section, const QString& key, bool defaultValue);
// A key of the suite section "Quenmark" of QMWIN.INI (the default when it reads empty).
QString ReadSuiteKey(const QString& key, const QString& defaultValue = QString());
int WriteSuiteKey(const QString& key, const QString& value);
// The same rules on any named file.
QString ReadIni(const QString& file, const QString& section, const QString& key);
long ReadIniNum(const QString& file, const QString& section, const QString& key, long defaultValue);
// No value (std::nullopt, not an empty text) deletes the key's line.
int WriteIni(const QString& file, const QString& section, const QString& key,
             const std::optional<QString>& value);
// The flag format of all INI files: "1" for any non-zero value, "0" for zero; read back as
// true when the text's leading number is above 0.
QString IniFromBool(long value);
bool BoolFromIni(const QString& text);
// Stores a menu item's checked state in QMWIN.INI as " 1" or " 0": the user's click of now
// (WriteChosenSetting).
int SaveMenuChecked(const QString& section, const QString& key, const QAction* menuItem);
int SaveMenuChecked(const QString& section, const QString& key, bool checked);
// WIN.INI: [Intl] sThousand and sCurrency, [Microsoft System Info] MSINFO; blanks removed
// on both sides, "" when missing.
QString ThousandSeparator();
QString CurrencySymbol();
QString MsInfoPath();
// The calculator's program file and window caption from the suite section, with the
// defaults "Calc.Exe" and "Calculator" for a missing or blank value.
QString CalculatorProgram();
QString CalculatorCaption();

// ---- Layer 3: the keys of this module ----
// The price program's valuation date: "Maravel Prices", "EvaluationMMDDYY"; the date the user
// confirmed (WriteChosenSetting).
int SetEvaluationDate(const QString& value);
QString GetEvaluationDate();
// A broker's download folder: key "Path" + broker id in the entity's section, else in
// "Maravel Prices"; "" for an empty broker id.
QString GetFirmPath(const QString& brokerId);

// ---- Settings written as changes ----
// What a window showed of the keys it read: its OK or close then writes only what its user
// changed. For each key it keeps what the file held when the window read it (the whole value,
// or no key at all) and what the window showed, as its save writes it. The layer-2 readers
// remember every key they read in the current memory: a window's own (ShownScope) while one is
// open, else ProgramShownSettings(). A window that must not take a later read of the same key
// in this program as its own keeps its own memory (the Signon window, the options, the
// toolbars).
class ShownSettings {
public:
    struct Entry {
        std::optional<QString> stored; // the file's whole value at the read; nullopt: no such key
        std::optional<QString> shown;  // what the window showed, as its save writes it
        qint64 readAt = 0;             // when the file's value was read (ms since the epoch)
    };
    // Reads a key as ReadIni does and remembers the file's value and the text shown.
    QString Read(const QString& file, const QString& section, const QString& key);
    void Remember(const QString& file, const QString& section, const QString& key,
                  const std::optional<QString>& stored, const std::optional<QString>& shown);
    // The window shows the key as `shown` (the text its save writes when the user leaves it): a
    // default for a key the file lacks, a list in the window's own form. A key this memory has
    // not read yet is read now: the file's value is what the window showed over.
    void Show(const QString& file, const QString& section, const QString& key, const QString& shown);
    // The user chooses the key's value now, over what the file holds now, shown by this window
    // or not (an account set here whose dates the window keeps): its save writes it when it
    // differs from the file, unless another copy stores a value meanwhile.
    void Choose(const QString& file, const QString& section, const QString& key);
    std::optional<Entry> Find(const QString& file, const QString& section, const QString& key) const;
    void Clear() { shown_.clear(); }

private:
    std::map<QString, Entry> shown_;
};
ShownSettings& ProgramShownSettings();
// The memory the readers and writers use now: the innermost ShownScope's, else the program's.
ShownSettings& CurrentShownSettings();
// While it lives, the readers and writers use `memory` (a window's load and its close).
class ShownScope {
public:
    explicit ShownScope(ShownSettings& memory);
    ~ShownScope();
    ShownScope(const ShownScope&) = delete;
    ShownScope& operator=(const ShownScope&) = delete;

private:
    ShownSettings* previous_;
};

enum class SettingWrite {
    Unchanged, // left as shown, or what the file holds already: nothing written
    NotShown,  // a key the window never showed: not its user's to change, nothing written (the
               // int writers answer 0)
    Written,
    KeptTheirs, // another copy stored a value since it was shown: that value stays
    Unstorable, // a character the file cannot hold (a line break too): nothing written, the user is told
    Failed      // the file's lock could not be had in time, or the file could not be written:
                // nothing written (ini::LastError tells why)
};
// Writes one key as a change, under the file's lock; whole values are compared (blanks around
// them aside), whatever a reader cuts. A value the window showed and its user left keeps what
// the file holds now, whether or not the file holds the key. A changed value over a key the
// file holds otherwise than at the window's read (another copy changed it since) is not
// written: the other copy's stays, told in the settings box (SettingsBoxScope); a changed key
// removed meanwhile holds nothing of another copy's to keep and is written, and so is one that
// now holds what this window showed (another copy stored the same). Without the file's lock
// (another copy holds it past the wait) nothing is written: Failed. A key the
// window never read nor showed is not written (NotShown): its user did not see it, so did not
// change it; a value the user chooses there and then goes by WriteChosenSetting. No value
// (nullopt) deletes the key. A section,
// key or value the file's code page cannot hold is never written as something else: it is
// named in the settings box. `shown` defaults to CurrentShownSettings().
SettingWrite WriteSetting(const QString& file, const QString& section, const QString& key,
                          const std::optional<QString>& value, ShownSettings* shown = nullptr);
// A value the user chose just now, shown by no window before (a folder picked in a dialog, a
// menu item clicked, a date confirmed), or one the program must put whatever the file holds (a
// password moved out of it): written when the file holds another value, with no compare with
// an earlier read and no box (an unstorable value is still told).
SettingWrite WriteChosenSetting(const QString& file, const QString& section, const QString& key,
                                const std::optional<QString>& value);
// A value its user chooses in a window there and then (a date typed or loaded with, a folder
// picked): left as the window showed it (`chosenNow` false), nothing is written, so an untouched
// window puts back nothing over another copy's; otherwise it goes as WriteChosenSetting writes it,
// with no compare with the window's read and no box. A key whose value is a folder ("Path" and a
// firm id) is compared as a folder (separators "\\" and "/" alike, a trailing one aside) by every
// writer here. `shown` defaults to CurrentShownSettings().
SettingWrite WriteChoiceSetting(const QString& file, const QString& section, const QString& key,
                                const std::optional<QString>& value, bool chosenNow = false,
                                ShownSettings* shown = nullptr);
// A choice the file does not take (another copy holds its lock past the wait, a file this account
// may not write) is kept for this run with what the file held then: the readers give it as if
// stored, WriteChoiceSetting writes it while the window carries it unchanged (a value changed
// there since is a choice made now, which takes its place), and every later write of that
// file that has its lock writes it first, each only while the file still holds what it held when
// the choice was made (another copy's later value stays, told once). The writes of one OK or close
// wait once for a lock another copy holds: its later writes of that file do not wait again. The same as WriteChoiceSetting, a failed write told in the window's box
// (SettingsBoxScope) as kept for this run.
SettingWrite SaveChoice(const QString& file, const QString& section, const QString& key, const QString& value,
                        bool chosenNow = false, ShownSettings* shown = nullptr);
// The whole value the file holds now (nullopt: no such key); nothing is remembered as shown.
std::optional<QString> StoredSetting(const QString& file, const QString& section, const QString& key);
// Whether a choice is still to be stored. A pending choice is written only over what the file held
// when it was made: one over which another copy stored a value since is dropped, and its user told
// once (ChoicesOvertakenText) — here, at a read of the key, or at the write that finds it.
bool ChoicePending(const QString& file, const QString& section, const QString& key);
// At the program's end: the choices still to be stored are written; the ones the files still do
// not take are named in one box (ChoicesNotStoredText), or, inside a SettingsBoxScope, in that
// scope's box with the other settings not stored.
void StorePendingChoices();
QString ChoicesNotStoredText(const QStringList& keys);
// The box for choices kept for this run over which another copy stored a value since
// ("<key> (...)", stored now, chosen here, who stored it: files::WhoWrote).
QString ChoicesOvertakenText(const QStringList& keys);
// A window's keys as its save writes them: shown after its load (ShowSettings), written as
// changes over that at its OK or close (WriteShownSettings, one box for the keys kept, one for
// the keys it could not store).
struct SettingValue {
    QString section;
    QString key;
    QString value;
};
using SettingsImage = std::vector<SettingValue>;
void ShowSettings(ShownSettings& memory, const QString& file, const SettingsImage& image);
// `whole`: keys its readers take together or not at all (a list's column widths, where one
// stored width makes every missing one 0): once one of them is written, the ones the file lacks
// are written as shown, so that the set stays whole; the others are left as the file holds them.
void WriteShownSettings(ShownSettings& memory, const QString& file, const SettingsImage& image,
                        bool whole = false);
// A set the user chooses in the window (a toolbar customized): left as shown, nothing is written;
// otherwise, under one hold of the file's lock, the keys the user changed are written over what the
// file holds, with no compare and no box, and the keys the file lacks as shown, so that the set
// stays whole. Without the lock every key of the set the file does not hold is told.
void WriteChosenSet(ShownSettings& memory, const QString& file, const SettingsImage& image);
// A key that is the window's own, such as its place and size: the last window to close wins,
// with no compare and no box (an unstorable value is still told).
SettingWrite WriteOwnSetting(const QString& file, const QString& section, const QString& key, const QString& value);
// A key that only grows, such as the last posted date: under the file's lock the later of
// the stored value and `value` (isLater(a, b): a is later than b) is kept; a stored value
// that does not read as one (isLater false both ways with an unreadable text) is replaced.
SettingWrite WriteLaterSetting(const QString& file, const QString& section, const QString& key,
                               const QString& value,
                               const std::function<bool(const QString& a, const QString& b)>& isLater);
// One OK or close of a window: the keys another copy changed meanwhile are told in one box
// when the outermost scope ends. A write outside any scope tells its key at once.
class SettingsBoxScope {
public:
    SettingsBoxScope();
    ~SettingsBoxScope();
    SettingsBoxScope(const SettingsBoxScope&) = delete;
    SettingsBoxScope& operator=(const SettingsBoxScope&) = delete;
};
// The text of the settings box for the keys kept ("<key> (...)", stored now, the value this
// window set and does not save, who stored it: files::WhoWrote).
QString SettingsKeptText(const QStringList& keys);
// The text of the settings box for the values the file cannot hold ("<key> (...)", value).
QString SettingsUnstorableText(const QStringList& keys);
// The text of the box for a window's keys whose write failed ("<key> (...)", value, why).
QString SettingsFailedText(const QStringList& keys);
// Forgets every key shown, and any box not yet told (tests).
void ResetShownSettings();

} // namespace mv
