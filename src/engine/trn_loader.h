#pragma once
// Opening a statement: the file-selection window, the brokerage account number, the
// account's options, then the file (or a range of daily files) read line by line into the
// review grid with the reader its broker id and kind call for.
#include <QDate>
#include <QString>
#include <QStringList>

namespace mv {

// File > Open of the main window.
void OpenTrnFile();
// Reads one file into the review grid (positions: into the positions store through the
// position parser). isOFX is set for an OFX broker id and never cleared here; acctFound is
// set by the OFX parsers when the statement's account matches; headerSeen is cleared first
// and set by a valid OFX header line.
void LoadTrnFile(const QString& path, const QString& brokerAcct, bool positions, bool& isOFX, bool& acctFound,
                 bool& headerSeen);
// The brokerage account a statement line belongs to.
QString LineBrokerAcctNo(const QString& line, const QString& brokerId, bool unposted);
// View > Broker Transaction File.
void ViewBrokerFile();

// The lines of a statement file: Windows-1252 unless the file declares UTF-8 (a byte-order
// mark, or in the header of an OFX file ENCODING:UTF-8 or an XML declaration
// encoding="UTF-8"; never a text further on); lines end at CR LF, LF or CR. False (and
// errNo) when the file cannot be read. *byteOrderMark tells whether the file starts with
// the UTF-8 byte-order mark (the program's own unposted files do).
bool ReadStatementLines(const QString& path, QStringList& lines, int& errNo, QString& errText,
                        bool* byteOrderMark = nullptr);

// The account number in the form used to compare them: trimmed, upper case, without blanks
// and the characters . , & - / #.
QString NormalizeAcctNo(const QString& text);
// A "mmddyy" or "mmddyyyy" text as a date; another length gives no date.
QDate MDYTextToDate(const QString& text);

// Records refused while reading (no date); the loader reports them after each file.
void CountSkippedRecord();
int SkippedRecordCount();

} // namespace mv
