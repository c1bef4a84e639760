#pragma once
// The qualifier-table file of an entity ("<entity>.aqt" in the program folder): one row per
// table, the table's name in the first cell and its qualifiers in the following cells, ";"
// between cells and a carriage return after each row. The editor writes it whole; the editor
// and the Select Qualifier Table window read it.
#include "platform/files/shared_file.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace mv {

using QualTableRows = std::vector<QStringList>;

// The file name of an entity: separators, characters a file name cannot hold and NUL become
// "_", and a name of dots only (or no name) gets "_" for each dot, so the path always stays
// in the program folder.
QString QualTableFileName(const QString& entityName);
// The path of the current entity's file and the owner name (the entity's name).
void GetQualTablePath(QString& path, QString& ownerName);

// True when a name or a qualifier can be kept in the file: no ";", no line break, no NUL.
bool QualCellTextIsStorable(const QString& text);
// The message for a text that cannot be kept (what: "Table name" or "Account qualifier").
QString QualCellRefusedText(const QString& what, const QString& text);

// The parsed rows of a file's text: rows split at CR, LF or CR LF, cells at ";". Rows whose
// name cell is empty are left out (their qualifiers cannot be told from another table's),
// the others sorted by name (without regard to case, then exactly) and padded with empty
// cells to the longest row.
QualTableRows ParseQualTableText(const QString& text);
// The text of rows: cells joined by ";", each row followed by a carriage return.
QString QualTableText(const QualTableRows& rows);

// Reads the file. 0 when read, 53 when there is no file, another error number otherwise.
// stamp: what was read, for a later save to compare the file with.
int ReadQualTableFile(const QString& path, QualTableRows& rows, QString* description = nullptr,
                      files::FileStamp* stamp = nullptr);
// Writes the file whole (a temporary file renamed over it). 0 or the error number.
int WriteQualTableFile(const QString& path, const QualTableRows& rows, QString* description = nullptr);

// The read and write as the windows run them: a missing file reads as no tables without a
// message; other errors show "Error Loading Data from Qualifier Table file:" (or "Error
// Saving ...") with Abort, Retry and Ignore. Load returns false after Abort; Save returns true
// when written or when the user chose Ignore.
bool LoadQualTableRows(const QString& path, QualTableRows& rows, files::FileStamp* stamp = nullptr);
bool SaveQualTableRows(const QString& path, const QualTableRows& rows, bool* written = nullptr);

// The editor's save when another copy of the program may write the file too. `read` and
// `readStamp` are the file as the editor read it (or last saved it), `rows` its tables now.
// Under the file's lock: a file still as read takes the rows whole; a file another copy wrote
// since takes this editor's edits table by table (a table it added, changed or deleted), and
// every other table stays as the other copy left it. rows, read and readStamp then hold the
// file as written. Where both changed one table differently, or a table added here has a name
// another copy stored in another letter case, nothing is written and a box names the tables. Errors as SaveQualTableRows.
bool SaveQualTableEdits(const QString& path, QualTableRows& rows, QualTableRows& read, files::FileStamp& readStamp,
                        bool* written = nullptr);
// The tables of `now` with this editor's edits (from `read` to `mine`) applied, table by table
// by name as written; every other row of `now` stays, whatever the case of its name. conflicts
// lists the tables both changed differently, caseClashes the tables added here whose name
// another copy stored in another letter case (nothing is applied then).
QualTableRows MergeQualTableEdits(const QualTableRows& read, const QualTableRows& mine, const QualTableRows& now,
                                  QStringList* conflicts, QStringList* caseClashes = nullptr);

// The non-empty qualifiers of a row (cells after the name), joined with ";".
QString JoinRowQualifiers(const QStringList& row);

} // namespace mv
