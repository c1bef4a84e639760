#pragma once
// The qualifier-table file of an entity ("<entity>.aqt" in the program folder): one row per
// table, the table's name in the first cell and its qualifiers in the following cells, ";"
// between cells and a carriage return after each row. The editor writes it whole; the editor
// and the Select Qualifier Table window read it.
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
int ReadQualTableFile(const QString& path, QualTableRows& rows, QString* description = nullptr);
// Writes the file whole (a temporary file renamed over it). 0 or the error number.
int WriteQualTableFile(const QString& path, const QualTableRows& rows, QString* description = nullptr);

// The read and write as the windows run them: a missing file reads as no tables without a
// message; other errors show "Error Loading Data from Qualifier Table file:" (or "Error
// Saving ...") with Abort, Retry and Ignore. Load returns false after Abort; Save returns true
// when written or when the user chose Ignore.
bool LoadQualTableRows(const QString& path, QualTableRows& rows);
bool SaveQualTableRows(const QString& path, const QualTableRows& rows, bool* written = nullptr);

// The non-empty qualifiers of a row (cells after the name), joined with ";".
QString JoinRowQualifiers(const QStringList& row);

} // namespace mv
