#include "platform/ini/profile.h"

#include "platform/files/own_file.h"
#include "platform/files/shared_file.h"
#include "platform/vb/cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace ini {

namespace {

thread_local QString t_lastError;

enum class Kind { Blank, Comment, Section, Entry, Bare, Other };

struct Line {
    Kind kind = Kind::Blank;
    QString raw;   // as read, without its line end
    QString name;  // section name or key, trimmed
    QString value; // the value of an entry, trimmed
};

struct Document {
    std::vector<Line> lines;
    QByteArray original; // the bytes read; a write that changes nothing leaves the file alone
    bool exists = false;
    bool readable = true; // false when the path exists but cannot be read as a file
    QString readError;
};

bool IsBlankChar(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

QString TrimBlanks(QStringView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && IsBlankChar(text[from]))
        ++from;
    while (to > from && IsBlankChar(text[to - 1]))
        --to;
    return text.mid(from, to - from).toString();
}

QString TrimTrailingBlanks(const QString& text) {
    qsizetype to = text.size();
    while (to > 0 && IsBlankChar(text[to - 1]))
        --to;
    return text.left(to);
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Line ParseLine(const QString& raw, bool inSection) {
    Line line;
    line.raw = raw;
    const QString text = TrimBlanks(raw);
    if (text.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (text.startsWith(u';')) {
        line.kind = Kind::Comment;
    } else if (text.startsWith(u'[')) {
        line.kind = Kind::Section;
        qsizetype close = text.indexOf(u']');
        if (close < 0) close = text.size();
        line.name = TrimBlanks(QStringView(text).mid(1, close - 1));
    } else if (!inSection) {
        line.kind = Kind::Other; // before the first section: belongs to no section
    } else {
        const qsizetype eq = text.indexOf(u'=');
        if (eq < 0) {
            line.kind = Kind::Bare;
            line.name = text;
        } else {
            line.kind = Kind::Entry;
            line.name = TrimBlanks(QStringView(text).left(eq));
            line.value = TrimBlanks(QStringView(text).mid(eq + 1));
        }
    }
    return line;
}

Document Load(const QString& path) {
    Document doc;
    if (path.isEmpty()) return doc;
    // Never through a link or another thing planted in a folder others may write.
    files::OwnFileRead read = files::ReadOwnFile(path);
    if (!read.exists) return doc;
    doc.exists = true;
    if (!read.ok) {
        doc.readable = false;
        doc.readError = read.error;
        return doc;
    }
    // The lines are what the bytes say, whichever file held them: bytes read again unchanged
    // are not parsed again. Only the bytes decide, never a file time, so another copy's
    // write is always seen.
    static std::mutex parsedMutex;
    static std::vector<std::shared_ptr<const Document>> parsed; // the last few, newest last
    {
        const std::lock_guard<std::mutex> hold(parsedMutex);
        for (const auto& known : parsed) {
            if (known->original == read.content) return *known;
        }
    }
    doc.original = std::move(read.content);
    const QString text = vb::FromCp1252(doc.original);
    const QStringList pieces = text.split(u'\n');
    bool inSection = false;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QString raw = pieces[i];
        if (i == pieces.size() - 1 && raw.isEmpty()) break; // the file ended with a line end
        if (raw.endsWith(u'\r')) raw.chop(1);
        Line line = ParseLine(raw, inSection);
        if (line.kind == Kind::Section) inSection = true;
        doc.lines.push_back(std::move(line));
    }
    const std::lock_guard<std::mutex> hold(parsedMutex);
    if (parsed.size() >= 4) parsed.erase(parsed.begin());
    parsed.push_back(std::make_shared<const Document>(doc));
    return doc;
}

qsizetype FindSection(const Document& doc, const QString& name, qsizetype from = 0) {
    for (qsizetype i = from; i < qsizetype(doc.lines.size()); ++i) {
        if (doc.lines[i].kind == Kind::Section && SameName(doc.lines[i].name, name)) return i;
    }
    return -1;
}

// One past the last line of the section whose header is at header.
qsizetype SectionEnd(const Document& doc, qsizetype header) {
    qsizetype i = header + 1;
    while (i < qsizetype(doc.lines.size()) && doc.lines[i].kind != Kind::Section)
        ++i;
    return i;
}

bool IsKeyLine(const Line& line) {
    return line.kind == Kind::Entry || line.kind == Kind::Bare;
}

qsizetype FindKey(const Document& doc, qsizetype header, const QString& key) {
    const qsizetype end = SectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (IsKeyLine(doc.lines[i]) && SameName(doc.lines[i].name, key)) return i;
    }
    return -1;
}

// The value as the reader returns it: a pair of the same quotes around it is dropped.
QString Unquote(const QString& value) {
    if (value.size() > 1 && (value.front() == u'\'' || value.front() == u'"') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

std::optional<QString> FindValue(const QString& section, const QString& key, const QString& file) {
    const Document doc = Load(file);
    const qsizetype header = FindSection(doc, TrimBlanks(section));
    if (header < 0) return std::nullopt;
    const qsizetype at = FindKey(doc, header, TrimBlanks(key));
    if (at < 0) return std::nullopt;
    return Unquote(doc.lines[at].value);
}

// Copies text into the buffer, at most size - 1 characters and a NUL. Returns the count.
qsizetype CopyOut(const QString& text, QString& buffer, qsizetype size) {
    if (size <= 0) return 0;
    if (buffer.size() < size) buffer.resize(size, QChar(0));
    const qsizetype n = std::min(text.size(), size - 1);
    for (qsizetype i = 0; i < n; ++i)
        buffer[i] = text[i];
    buffer[n] = QChar(0);
    return n;
}

// Copies a list as NUL-ended items and a final NUL; a list that does not fit is cut and
// ends in two NULs, and the result is size - 2.
qsizetype CopyList(const QStringList& items, QString& buffer, qsizetype size) {
    if (size <= 0) return 0;
    if (buffer.size() < size) buffer.resize(size, QChar(0));
    if (items.isEmpty()) {
        buffer[0] = QChar(0);
        if (size > 1) buffer[1] = QChar(0);
        return 0;
    }
    QString block;
    for (const QString& item : items) {
        block += item;
        block += QChar(0);
    }
    block += QChar(0);
    if (block.size() <= size) {
        for (qsizetype i = 0; i < block.size(); ++i)
            buffer[i] = block[i];
        return block.size() - 1;
    }
    if (size < 2) {
        buffer[0] = QChar(0);
        return 0;
    }
    for (qsizetype i = 0; i < size - 2; ++i)
        buffer[i] = block[i];
    buffer[size - 2] = QChar(0);
    buffer[size - 1] = QChar(0);
    return size - 2;
}

QStringList SectionNamesOf(const Document& doc) {
    QStringList names;
    for (const Line& line : doc.lines) {
        if (line.kind == Kind::Section) names << line.name;
    }
    return names;
}

// Runs visit on each line of a section below its header (none where there is no such section).
template <typename Visit>
void ForEachLineOf(const Document& doc, const QString& section, Visit visit) {
    const qsizetype header = FindSection(doc, TrimBlanks(section));
    if (header < 0) return;
    const qsizetype end = SectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i)
        visit(doc.lines[i]);
}

QStringList KeyNamesOf(const Document& doc, const QString& section) {
    QStringList names;
    ForEachLineOf(doc, section, [&](const Line& line) {
        if (IsKeyLine(line)) names << line.name;
    });
    return names;
}

QStringList EntriesOf(const Document& doc, const QString& section) {
    QStringList entries;
    ForEachLineOf(doc, section, [&](const Line& line) {
        if (line.kind == Kind::Entry)
            entries << line.name + u'=' + line.value;
        else if (line.kind == Kind::Bare)
            entries << line.name;
    });
    return entries;
}

bool Fail(const QString& why) {
    t_lastError = why;
    return false;
}

bool HasBreak(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// The file is Windows-1252 text: a character outside it would be written as another one.
bool OutsideCodePage(const QString& text) {
    for (const QChar c : text)
        if (vb::Cp1252Code(c) < 0) return true;
    return false;
}

bool CheckSectionName(const QString& section) {
    if (HasBreak(section) || section.contains(u']'))
        return Fail(
            QStringLiteral("The section name \"%1\" cannot be stored in a profile file").arg(section));
    if (OutsideCodePage(section))
        return Fail(QStringLiteral("The section name \"%1\" holds characters that a Windows-1252 file cannot hold")
                        .arg(section));
    return true;
}

bool CheckKeyName(const QString& key) {
    if (HasBreak(key) || key.contains(u'=') || key.startsWith(u'[') || key.startsWith(u';'))
        return Fail(QStringLiteral("The key name \"%1\" cannot be stored in a profile file").arg(key));
    if (OutsideCodePage(key))
        return Fail(
            QStringLiteral("The key name \"%1\" holds characters that a Windows-1252 file cannot hold").arg(key));
    return true;
}

bool CheckValue(const QString& value) {
    if (HasBreak(value))
        return Fail(QStringLiteral("A value holding a line break cannot be stored in a profile file"));
    if (OutsideCodePage(value))
        return Fail(QStringLiteral("The value \"%1\" holds characters that a Windows-1252 file cannot hold").arg(value));
    return true;
}

Line MakeLine(const QString& raw, bool inSection) {
    return ParseLine(raw, inSection);
}

bool SameLines(const std::vector<Line>& a, const std::vector<Line>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Line& x, const Line& y) { return x.raw == y.raw; });
}

// A settings file that holds a password (a password key, or a connect string with one) is
// readable by its owner only when this code creates it.
bool HoldsSecret(const Document& doc) {
    static const QRegularExpression passwordInValue(QStringLiteral(R"((\bPWD|\bPassword)\s*=\s*[^;\s])"),
                                                    QRegularExpression::CaseInsensitiveOption);
    for (const Line& line : doc.lines) {
        if (line.kind != Kind::Entry) continue;
        const QString key = line.name.toUpper();
        if ((key.endsWith(QLatin1String("PASSWORD")) || key == QLatin1String("PWD")) && !line.value.isEmpty())
            return true;
        if (passwordInValue.match(line.value).hasMatch()) return true;
    }
    return false;
}

// Writes the document whole: temporary file in the same folder, renamed over the target.
// A write that changes no line leaves the file (or its absence) as it is.
bool Save(const QString& path, const Document& doc, const std::vector<Line>& before) {
    if (SameLines(doc.lines, before)) return true;
    QByteArray bytes;
    for (const Line& line : doc.lines) {
        bytes += vb::ToCp1252(line.raw);
        bytes += "\r\n";
    }
    // An existing file keeps its mode; a new one with a password is for its owner only.
    std::optional<QFileDevice::Permissions> mode;
    if (HoldsSecret(doc)) mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QString why;
    if (!files::WriteWholeFile(path, bytes, &why, mode)) return Fail(why);
    return true;
}

// Another copy of the program may write the same file between this write's read and its
// rename: the read, the change and the write run under the file's lock, so neither copy's
// key is lost. A folder where no lock file can be made takes no new file either; a write
// there that changes nothing still succeeds.
bool LockForWrite(const QString& path, const files::SharedFileLock& lock) {
    if (lock.locked() || path.isEmpty()) return true;
    if (!QFileInfo(QFileInfo(path).absolutePath()).isWritable()) return true;
    return Fail(lock.error());
}

bool LoadForWrite(const QString& path, Document& doc) {
    if (path.isEmpty()) return Fail(QStringLiteral("No file name was given"));
    doc = Load(path);
    if (!doc.readable) return Fail(QStringLiteral("Cannot read %1: %2").arg(path, doc.readError));
    return true;
}

// Where a new key of the section goes: after its last key line, else after its header.
qsizetype NewKeyPosition(const Document& doc, qsizetype header) {
    const qsizetype end = SectionEnd(doc, header);
    qsizetype at = header + 1;
    for (qsizetype i = header + 1; i < end; ++i) {
        if (IsKeyLine(doc.lines[i])) at = i + 1;
    }
    return at;
}

void AppendSection(Document& doc, const QString& section) {
    doc.lines.push_back(MakeLine(u'[' + section + u']', true));
}

} // namespace

qsizetype GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                  QString& buffer, qsizetype size, const QString& file) {
    const std::optional<QString> value = FindValue(section, key, file);
    return CopyOut(value ? *value : TrimTrailingBlanks(defaultValue), buffer, size);
}

qsizetype GetPrivateProfileKeyNames(const QString& section, QString& buffer, qsizetype size,
                                    const QString& file) {
    return CopyList(KeyNamesOf(Load(file), section), buffer, size);
}

qsizetype GetPrivateProfileSectionNames(QString& buffer, qsizetype size, const QString& file) {
    return CopyList(SectionNamesOf(Load(file)), buffer, size);
}

qsizetype GetPrivateProfileSection(const QString& section, QString& buffer, qsizetype size,
                                   const QString& file) {
    return CopyList(EntriesOf(Load(file), section), buffer, size);
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue, const QString& file) {
    const std::optional<QString> value = FindValue(section, key, file);
    if (!value || value->isEmpty()) return defaultValue;
    const QString& text = *value;
    qsizetype i = 0;
    while (i < text.size() && IsBlankChar(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    int base = 10;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    quint32 result = 0; // the API's unsigned arithmetic: wraps like it
    for (; i < text.size(); ++i) {
        const int digit = text[i].isDigit() ? text[i].digitValue()
                          : (base == 16 && QStringLiteral("abcdef").contains(text[i].toLower()))
                              ? 10 + text[i].toLower().unicode() - u'a'
                              : -1;
        if (digit < 0 || digit >= base) break;
        result = result * quint32(base) + quint32(digit);
    }
    if (negative) result = 0u - result;
    return static_cast<int>(result);
}

QString KeyPartName(const QString& section, const QString& key) {
    return TrimBlanks(section).toUpper() + u'\t' + TrimBlanks(key).toUpper();
}

bool WritePrivateProfileString(const QString& section, const std::optional<QString>& key,
                               const std::optional<QString>& value, const QString& file) {
    t_lastError.clear();
    const QString sectionName = TrimBlanks(section);
    if (!CheckSectionName(sectionName)) return false;
    const QString keyName = key ? TrimBlanks(*key) : QString();
    if (key && !CheckKeyName(keyName)) return false;
    if (key && value && !CheckValue(*value)) return false;

    const files::SharedFileLock lock(file);
    if (!LockForWrite(file, lock)) return false;
    Document doc;
    if (!LoadForWrite(file, doc)) return false;
    const std::vector<Line> before = doc.lines;
    qsizetype header = FindSection(doc, sectionName);

    if (!key) { // remove the section, every copy of it
        while (header >= 0) {
            doc.lines.erase(doc.lines.begin() + header, doc.lines.begin() + SectionEnd(doc, header));
            header = FindSection(doc, sectionName, header);
        }
        return Save(file, doc, before);
    }
    // A key changed is recorded with its writer, for a copy that finds it changed since it read it.
    const auto saveKey = [&] {
        const bool changed = !SameLines(doc.lines, before);
        if (!Save(file, doc, before)) return false;
        if (changed) files::NotePartWrittenUnderLock(file, KeyPartName(sectionName, keyName));
        return true;
    };
    if (!value) { // remove the key
        if (header < 0) return true;
        const qsizetype at = FindKey(doc, header, keyName);
        if (at < 0) return true;
        doc.lines.erase(doc.lines.begin() + at);
        return saveKey();
    }
    if (header < 0) {
        AppendSection(doc, sectionName);
        doc.lines.push_back(MakeLine(keyName + u'=' + *value, true));
        return saveKey();
    }
    const qsizetype at = FindKey(doc, header, keyName);
    if (at >= 0) {
        // Keep the key as the file spells it.
        doc.lines[at] = MakeLine(doc.lines[at].name + u'=' + *value, true);
    } else {
        doc.lines.insert(doc.lines.begin() + NewKeyPosition(doc, header),
                         MakeLine(keyName + u'=' + *value, true));
    }
    return saveKey();
}

bool WritePrivateProfileSection(const QString& section, const QString& block, const QString& file) {
    t_lastError.clear();
    const QString sectionName = TrimBlanks(section);
    if (!CheckSectionName(sectionName)) return false;
    std::vector<Line> entries;
    for (const QString& entry : block.split(QChar(0))) {
        if (entry.isEmpty()) break;
        if (entry.contains(u'\r') || entry.contains(u'\n') || TrimBlanks(entry).startsWith(u'['))
            return Fail(QStringLiteral("The entry \"%1\" cannot be stored in a profile file").arg(entry));
        if (OutsideCodePage(entry))
            return Fail(
                QStringLiteral("The entry \"%1\" holds characters that a Windows-1252 file cannot hold").arg(entry));
        entries.push_back(MakeLine(entry, true));
    }

    const files::SharedFileLock lock(file);
    if (!LockForWrite(file, lock)) return false;
    Document doc;
    if (!LoadForWrite(file, doc)) return false;
    const std::vector<Line> before = doc.lines;
    const qsizetype header = FindSection(doc, sectionName);
    // Every key the section held or holds now is recorded with its writer.
    QStringList keys;
    for (const Line& line : entries)
        if (IsKeyLine(line)) keys << line.name;
    if (header >= 0)
        for (qsizetype i = header + 1; i < SectionEnd(doc, header); ++i)
            if (IsKeyLine(doc.lines[i])) keys << doc.lines[i].name;
    const auto saveSection = [&] {
        const bool changed = !SameLines(doc.lines, before);
        if (!Save(file, doc, before)) return false;
        if (changed)
            for (const QString& key : keys)
                files::NotePartWrittenUnderLock(file, KeyPartName(sectionName, key));
        return true;
    };
    if (header < 0) {
        AppendSection(doc, sectionName);
        doc.lines.insert(doc.lines.end(), entries.begin(), entries.end());
        return saveSection();
    }
    // Drop the old entries; the new ones take the place of the first, or follow the
    // section's last non-blank line. Comments and blank lines stay where they are.
    const qsizetype end = SectionEnd(doc, header);
    qsizetype at = -1;
    qsizetype lastText = header;
    std::vector<Line> kept;
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = doc.lines[i];
        if (IsKeyLine(line)) {
            if (at < 0) at = header + 1 + qsizetype(kept.size());
            continue;
        }
        kept.push_back(line);
        if (line.kind != Kind::Blank) lastText = header + qsizetype(kept.size());
    }
    if (at < 0) at = lastText + 1;
    doc.lines.erase(doc.lines.begin() + header + 1, doc.lines.begin() + end);
    doc.lines.insert(doc.lines.begin() + header + 1, kept.begin(), kept.end());
    doc.lines.insert(doc.lines.begin() + at, entries.begin(), entries.end());
    return saveSection();
}

bool DeletePrivateProfileSection(const QString& section, const QString& file) {
    return WritePrivateProfileString(section, std::nullopt, std::nullopt, file);
}

QString LastError() {
    return t_lastError;
}

void SetLastError(const QString& why) {
    t_lastError = why;
}

std::optional<QString> ReadProfileValue(const QString& section, const QString& key, const QString& file) {
    return FindValue(section, key, file);
}

QStringList ProfileSectionNames(const QString& file) {
    return SectionNamesOf(Load(file));
}

QStringList ProfileKeyNames(const QString& section, const QString& file) {
    return KeyNamesOf(Load(file), section);
}

QStringList ProfileSectionEntries(const QString& section, const QString& file) {
    return EntriesOf(Load(file), section);
}

} // namespace ini
