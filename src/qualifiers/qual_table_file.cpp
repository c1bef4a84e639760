/*
 * Turns the qualifier tables of an entity into text and back, and saves them when other copies of
 * the program may have written the file meanwhile. File bytes pass through DecodeQualFile and
 * ParseQualTableText into sorted rows of equal width; QualTableText makes the text again. The Load
 * and Save functions run the plain read and write under RunTrapped, which shows an error number as
 * a box. SaveQualTableEdits compares three states by table name: the rows first read, the rows as
 * edited, and the file now. Its caller must therefore keep the rows and the stamp of the read
 * until the save.
 */
#include "qualifiers/qual_table_file.h"

#include "platform/files/own_file.h"
#include "platform/files/shared_file.h"
#include "platform/files/writers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/folders.h"
#include "shell/globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace mv {

QString QualTableFileName(const QString& entityName) {
    QString name = SafeFileName(entityName);
    // Control characters below 32, NUL among them, are replaced here in whatever SafeFileName
    // returns.
    for (QChar& c : name)
        if (c == QChar(0) || c < QChar(32)) c = u'_';
    // An empty name leaves dotsOnly true, and filling an empty string would leave it empty, so the
    // empty case is tested first. A name of ".." becomes "__.aqt".
    bool dotsOnly = true;
    for (QChar c : name)
        if (c != u'.') dotsOnly = false;
    if (name.isEmpty())
        name = QStringLiteral("_");
    else if (dotsOnly)
        name.fill(u'_');
    return name + QStringLiteral(".aqt");
}

void GetQualTablePath(QString& path, QString& ownerName) {
    ownerName = EntityName;
    path = QDir(ProgramDir()).filePath(QualTableFileName(ownerName));
}

// The file format has no escape for its separators. A cell holding ";" would come back as two
// cells, and one holding a line break as two rows, so text must pass this test before it goes into
// a row.
bool QualCellTextIsStorable(const QString& text) {
    for (QChar c : text)
        if (c == u';' || c == u'\r' || c == u'\n' || c == QChar(0)) return false;
    return true;
}

QString QualCellRefusedText(const QString& what, const QString& text) {
    QString shown = text;
    // Line breaks in the refused text become spaces, so the message keeps its own layout.
    shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return what + QStringLiteral(":\r\n\t") + shown +
           QStringLiteral("\r\ncannot hold \";\" or a line break.");
}

// Example: "b;1;2\rA;3\r;9\r" gives the rows A;3;(empty) and b;1;2. The row ";9" has no name and
// is dropped, the empty piece after the last CR is skipped, and A is padded to the three cells of
// b.
QualTableRows ParseQualTableText(const QString& text) {
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    body.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    QualTableRows rows;
    int width = 0;
    for (const QString& line : body.split(QLatin1Char('\r'))) {
        if (line.isEmpty()) continue;
        QStringList cells = line.split(QLatin1Char(';'));
        if (cells.front().isEmpty()) continue;
        // Measured only for rows that are kept, and before the cells are moved away on the next
        // line.
        width = std::max(width, int(cells.size()));
        rows.push_back(std::move(cells));
    }
    for (QStringList& row : rows)
        while (row.size() < width)
            row.append(QString());
    // Names equal but for case are ordered by exact comparison, so "TAB" comes before "tab". Rows
    // with the very same name keep their order in the file.
    std::stable_sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
        const int c = a.front().compare(b.front(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.front() < b.front();
    });
    return rows;
}

// Padding cells are written too: a row A;3;(empty) becomes "A;3;". Nothing is escaped, so the text
// parses back to the same cells only if each cell passes QualCellTextIsStorable.
QString QualTableText(const QualTableRows& rows) {
    QString text;
    for (const QStringList& row : rows) {
        text += row.join(QLatin1Char(';'));
        text += QLatin1Char('\r');
    }
    return text;
}

namespace {

// UTF-8 when the bytes are valid UTF-8, otherwise the Windows code page of older files.
QString DecodeQualFile(const QByteArray& bytes) {
    // Stateless makes a multi-byte sequence cut off at the end of the data count as an error,
    // instead of being held back for a next call. Such a file then takes the code page path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid()) return cp1252.decode(bytes);
    // Qt may be built without the code page. Latin-1 gives a character for every byte, so this
    // last step cannot fail.
    return QString::fromLatin1(bytes);
}

QString FileErrorBox(const QString& first, const QString& path, int number, const QString& description) {
    return first + QStringLiteral("\r\n") + path + QStringLiteral("\r\nError:") + vb::Str(number) +
           QStringLiteral("\r\n") + (description.isEmpty() ? vb::ErrorDescription(number) : description);
}

} // namespace

int ReadQualTableFile(const QString& path, QualTableRows& rows, QString* description, files::FileStamp* stamp) {
    // Cleared before the read, so after any error the caller holds no tables rather than old ones.
    rows.clear();
    const files::FileRead read = files::ReadSharedFile(path);
    // Set on failure too, before any of the returns below.
    if (stamp) *stamp = read.stamp;
    if (read.ok && !read.exists) return vb::errFileNotFound;
    if (!read.ok) {
        if (description) *description = read.error;
        // The cause is worked out after the failure: a device error only if the path is readable
        // and was not refused as planted, otherwise permission denied.
        return QFileInfo(path).isReadable() && files::PlantedFileRefusal(path).isEmpty() ? vb::errDeviceIO
                                                                                        : vb::errPermissionDenied;
    }
    rows = ParseQualTableText(DecodeQualFile(read.content));
    return 0;
}

int WriteQualTableFile(const QString& path, const QualTableRows& rows, QString* description) {
    // Whole, through a temporary file; never through a link planted where others may write.
    QString why;
    // The text is written as UTF-8 whatever the file held before, so a file read through the code
    // page fallback changes its encoding at its first save.
    if (!files::WriteWholeFile(path, QualTableText(rows).toUtf8(), &why)) {
        if (description) *description = why;
        const QFileInfo info(path);
        // Permission denied covers a refused path, a folder that cannot be written and an existing
        // file that cannot be written; any other failure counts as a device error.
        return !files::PlantedFileRefusal(path).isEmpty() || !QFileInfo(info.absolutePath()).isWritable() ||
                       (info.exists() && !info.isWritable())
                   ? vb::errPermissionDenied
                   : vb::errDeviceIO;
    }
    return 0;
}

bool LoadQualTableRows(const QString& path, QualTableRows& rows, files::FileStamp* stamp) {
    QString description;
    const TrapOutcome outcome = RunTrapped(
        [&] {
            // The body may run again after Retry, so text from the failed attempt must not reach
            // the next box.
            description.clear();
            const int number = ReadQualTableFile(path, rows, &description, stamp);
            // A missing file is the normal state before the first save, so it becomes success,
            // with rows left empty by the read.
            return number == vb::errFileNotFound ? 0 : number;
        },
        [&](int number) {
            return FileErrorBox(QStringLiteral("Error Loading Data from Qualifier Table file:"), path, number,
                                description);
        });
    return outcome != TrapOutcome::Aborted;
}

bool SaveQualTableRows(const QString& path, const QualTableRows& rows, bool* written) {
    QString description;
    bool done = false;
    const TrapOutcome outcome = RunTrapped(
        [&] {
            description.clear();
            const int number = WriteQualTableFile(path, rows, &description);
            // Kept apart from the return value: after Ignore the function returns true although
            // nothing was written, and only *written tells the two apart.
            done = number == 0;
            return number;
        },
        [&](int number) {
            return FileErrorBox(QStringLiteral("Error Saving Data from Qualifier Table file:"), path, number,
                                description);
        });
    if (written) *written = done;
    return outcome != TrapOutcome::Aborted;
}

namespace {

// A table's qualifiers without the empty cells that pad it to the file's widest row.
QStringList TableQualifiers(const QStringList& row) {
    // Only empty cells at the end go: A;1;;2;; gives 1, (empty), 2. Without this, a table would
    // seem edited merely because another table became wider and changed the padding.
    QStringList cells = row.mid(1);
    while (!cells.isEmpty() && cells.back().isEmpty())
        cells.removeLast();
    return cells;
}

// The tables by their name as written: a file may hold names that differ only in letter case
// (an older version or a hand wrote them), and each is a table of its own here.
using NamedTable = std::pair<QString, QStringList>;
std::map<QString, NamedTable> TablesByName(const QualTableRows& rows) {
    std::map<QString, NamedTable> tables;
    // emplace keeps the first row of a name and passes over later rows with exactly the same name.
    for (const QStringList& row : rows)
        if (!row.isEmpty()) tables.emplace(row.front(), NamedTable{row.front(), TableQualifiers(row)});
    return tables;
}

} // namespace

// Works table by table. Say A held 1 when read and holds 1;2 here: if the file still has 1, the
// edit is applied; if it has 1;2 already, both agree; if it has 3, A is a conflict. A single
// conflict or case clash stops the whole merge.
QualTableRows MergeQualTableEdits(const QualTableRows& read, const QualTableRows& mine, const QualTableRows& now,
                                  QStringList* conflicts, QStringList* caseClashes) {
    const auto before = TablesByName(read);
    const auto edited = TablesByName(mine);
    const auto stored = TablesByName(now);
    std::set<QString> names;
    // Names found only in the file now are not visited: this editor never had them, so their rows
    // are copied below.
    for (const auto* tables : {&before, &edited})
        for (const auto& [name, table] : *tables) names.insert(name);
    QStringList clashes, cased;
    std::map<QString, std::optional<NamedTable>> edits; // this editor's tables: new content, or deleted
    for (const QString& name : names) {
        // An absent table is nullopt, so adding and deleting compare like any other change: a
        // table deleted here and deleted there is equal, not a conflict.
        const auto find = [&](const std::map<QString, NamedTable>& tables) -> std::optional<NamedTable> {
            const auto it = tables.find(name);
            return it == tables.end() ? std::nullopt : std::optional<NamedTable>(it->second);
        };
        const auto wasRead = find(before), ours = find(edited), theirs = find(stored);
        if (ours == wasRead) continue; // not edited here: the file's table stays as it is
        if (theirs != wasRead && theirs != ours) {
            clashes << name;
            continue;
        }
        // An empty optional records a deletion. It takes the old row out of the copy below and
        // puts nothing in its place.
        edits[name] = ours;
        // Only tables added here go on to the case check. Names that this editor read are passed
        // over in the loop, so renaming "tab" to "TAB" here does not clash with the "tab" still in
        // the file.
        if (!ours || wasRead) continue;
        // A table added here whose name another copy stored in another letter case: one name
        // to the user, two to the file.
        for (const auto& [other, table] : stored)
            if (other != name && other.compare(name, Qt::CaseInsensitive) == 0 && !before.count(other))
                cased << name + QStringLiteral(" (the file holds ") + other + QStringLiteral(")");
    }
    if (conflicts) *conflicts = clashes;
    if (caseClashes) *caseClashes = cased;
    if (!clashes.isEmpty() || !cased.isEmpty()) return now;
    // Every row of the file that this editor did not change stays, as the file holds it.
    QualTableRows rows;
    // Rows whose name was edited are left out, all of them if the name occurs twice; the edited
    // version is added once afterwards.
    for (const QStringList& row : now)
        if (!row.isEmpty() && !edits.count(row.front())) rows.push_back(QStringList{row.front()} + TableQualifiers(row));
    for (const auto& [name, table] : edits)
        if (table) rows.push_back(QStringList{table->first} + table->second);
    // Sorted and padded as a read gives them.
    return ParseQualTableText(QualTableText(rows));
}

namespace {

// A table as the file's lock file records its last writer.
QString TablePart(const QString& name) {
    // The same text must serve for recording a change and for looking up its writer, so both go
    // through this function.
    return QStringLiteral("Table\t") + name;
}

// The tables (by name as written) whose qualifiers differ between two versions of the file.
QStringList TablesChanged(const QualTableRows& before, const QualTableRows& after) {
    const auto a = TablesByName(before), b = TablesByName(after);
    std::set<QString> names;
    for (const auto* tables : {&a, &b})
        for (const auto& [name, table] : *tables) names.insert(name);
    QStringList changed;
    for (const QString& name : names) {
        const auto x = a.find(name), y = b.find(name);
        // The first test finds a table present on one side only. Once it fails, x being found
        // means y is found as well, so both may be dereferenced.
        if ((x == a.end()) != (y == b.end()) || (x != a.end() && x->second != y->second)) changed << name;
    }
    return changed;
}

QStringList TableParts(const QStringList& names) {
    QStringList parts;
    for (const QString& name : names) parts << TablePart(name);
    return parts;
}

} // namespace

// The edit callback gets the file's present content and either returns the text to write or
// refuses. Boxes about conflicts wait until the trapped call is over. rows, read and readStamp
// change only when the file was written, so after a conflict or an error the editor still has its
// edits and their base.
bool SaveQualTableEdits(const QString& path, QualTableRows& rows, QualTableRows& read, files::FileStamp& readStamp,
                        bool* written) {
    QString description;
    bool done = false;
    QStringList conflicts, cased, clashLines;
    QString writer; // who saved the tables met since this window read them
    QualTableRows result;
    const TrapOutcome outcome = RunTrapped(
        [&]() -> int {
            // Each attempt merges afresh, so findings of an earlier attempt must not add up or
            // block a retry.
            description.clear();
            conflicts.clear();
            cased.clear();
            clashLines.clear();
            const files::SharedWriteResult write =
                files::UpdateSharedFile(path, readStamp, [&](const files::FileRead& now, bool sameAsRead) {
                    // A file deleted since the read counts as one without tables: tables edited
                    // here then conflict, and tables left alone stay deleted.
                    const QualTableRows fresh =
                        now.exists ? ParseQualTableText(DecodeQualFile(now.content)) : QualTableRows();
                    result = rows;
                    if (!sameAsRead) {
                        result = MergeQualTableEdits(read, rows, fresh, &conflicts, &cased);
                        // The writer of the very tables met, since this window read them; each
                        // table both changed shows the qualifiers kept and the ones dropped.
                        QStringList met = conflicts;
                        for (const auto& [name, table] : TablesByName(fresh))
                            for (const QString& clash : cased)
                                if (clash.endsWith(QStringLiteral(" (the file holds ") + name + QLatin1Char(')')))
                                    met << name;
                        writer = files::OtherPartsWriterSince(path, TableParts(met), readStamp.at);
                        const auto stored = TablesByName(fresh), mine = TablesByName(rows);
                        // A table missing on one side shows as "deleted", as in "A: stored now 1;3
                        // ..., yours deleted (not saved)".
                        const auto text = [](const std::map<QString, NamedTable>& tables, const QString& name) {
                            const auto it = tables.find(name);
                            return it == tables.end() ? QStringLiteral("deleted")
                                                      : it->second.second.join(QLatin1Char(';'));
                        };
                        for (const QString& name : conflicts)
                            clashLines << name + QStringLiteral(": stored now ") + text(stored, name) + QLatin1Char(' ') +
                                              files::ByWhom(files::OtherPartWriterSince(path, TablePart(name),
                                                                                        readStamp.at)
                                                                .value_or(QString())) +
                                              QStringLiteral(", yours ") + text(mine, name) +
                                              QStringLiteral(" (not saved)");
                        // The refusal carries no text, since the boxes below explain it.
                        if (!conflicts.isEmpty() || !cased.isEmpty()) return files::SharedEdit::Refuse(QString());
                    }
                    files::SharedEdit change = files::SharedEdit::Write(QualTableText(result).toUtf8());
                    // Compared with the file as just found, not as first read, so this save is
                    // recorded only for tables it really changes and another copy's earlier
                    // changes stay credited to that copy.
                    change.parts = TableParts(TablesChanged(fresh, result));
                    return change;
                });
            // Must come before the test of write.ok(): a refused merge is no file error, and
            // returning 0 keeps the error box away while done stays false.
            if (!conflicts.isEmpty() || !cased.isEmpty()) return 0;
            if (!write.ok()) {
                description = write.message;
                return QFileInfo(QFileInfo(path).absolutePath()).isWritable() ? vb::errDeviceIO
                                                                               : vb::errPermissionDenied;
            }
            done = true;
            // The next save compares the file with this window's own write, not with the older
            // read.
            readStamp = write.now.stamp;
            return 0;
        },
        [&](int number) {
            return FileErrorBox(QStringLiteral("Error Saving Data from Qualifier Table file:"), path, number,
                                description);
        });
    // Both boxes appear, one after the other, when a save meets both kinds of conflict.
    if (!conflicts.isEmpty()) {
        vb::MsgBox(
            files::WhoWroteAtStart(writer) +
                QStringLiteral(" saved the qualifier tables after this window read them, and changed these "
                               "tables this window changed too:") +
                QStringLiteral("\r\n\r\n") + clashLines.join(QStringLiteral("\r\n")) +
                QStringLiteral("\r\n\r\nNothing was saved. Close the window without saving and open it "
                               "again to see the tables as they are now."),
            vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Edit Qualifier Tables"));
    }
    if (!cased.isEmpty()) {
        vb::MsgBox(
            files::WhoWroteAtStart(writer) +
                QStringLiteral(" saved the qualifier tables after this window read them, with a table whose "
                               "name differs only in letter case from a table this window added:") +
                QStringLiteral("\r\n\r\n") + cased.join(QStringLiteral("\r\n")) +
                QStringLiteral("\r\n\r\nNothing was saved. Give the new table another name, or close the "
                               "window without saving and open it again to see the tables as they are now."),
            vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Edit Qualifier Tables"));
    }
    if (done) {
        // The rows take the order and padding a fresh read would give, and become the base from
        // which the next save measures edits.
        rows = ParseQualTableText(QualTableText(result));
        read = rows;
    }
    if (written) *written = done;
    return outcome != TrapOutcome::Aborted;
}

QString JoinRowQualifiers(const QStringList& row) {
    QStringList filled;
    // Empty cells between qualifiers are dropped as well, unlike in TableQualifiers: A;1;;2 gives
    // "1;2".
    for (int i = 1; i < row.size(); ++i)
        if (!row.at(i).isEmpty()) filled.append(row.at(i));
    return filled.join(QLatin1Char(';'));
}

} // namespace mv
