#pragma once
// Line readers of the broker files the engine reads itself: the data aggregator's CSV file,
// the brokers' fixed-record files (and the 104-character records), the tab-separated export
// of one broker, and the program's own unposted file. Each adds rows to the review grid;
// the skipped flag is set when the acceptance test refuses a line (no date).
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace mv {

// A line a reader cannot hold; the loader reports it in its error box.
class ReaderError : public std::runtime_error {
public:
    ReaderError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}
    int Number() const { return m_number; }
    QString Description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// ---- The line being read. The loader names it before each line, so that a line the
// readers refuse is named in its message; 0 outside a load.
void SetReaderLine(const QString& path, int lineNo);
int ReaderLineNo();
// (TakeStatementAmount, the one reading of statement numbers the row writers and parsers
// call, is declared in engine/row_writers.h.)
// A box's Abort asked to stop reading the file (the loader stops after the line). Cleared
// by SetReaderLine with line 1 and by ResetStatementReaderMessages.
bool ReaderAbortRequested();
// Comments of the fixed-record files are gathered per row and written when another row
// takes comments or the file ends (so a long run of comment lines costs its length, not
// its square). The loader calls this at the end of each file.
void FlushReaderComments();

// ---- Aggregator CSV (broker id BAA).
// Fields 1..n of a line split at commas (index 0 unused), in one pass: the line trimmed,
// leading blanks of each field dropped; a field opening with a double quote runs to the
// closing quote (commas inside kept, a doubled quote is one quote, blanks after the closing
// quote dropped). maxFields > 0 stops after that many fields. *complete is false when a
// quoted field is not closed (the field then runs to the end of the line).
QStringList SplitAggregatorLine(const QString& line, int maxFields = 0, bool* complete = nullptr);
void ReadAggregatorLine(const QString& line, bool& skipped);
QString AggregatorLineAccount(const QString& line);
QString AggregatorTypeToCode(const QString& type, const QString& qty, const QString& amount, int& sign);
// The value of an amount or quantity field by the one amount rule of all file readers
// (vb::ReadFileAmount): "-" before or after, parentheses, currency and thousands groups;
// 0 for a field that is empty or no number (the reader refuses such a line first).
double AggregatorNumber(const QString& text);

// ---- Fixed-record files (BS, CSFB, MSPB, SB, TA, USB) and the two layouts of CS.
void ReadFixedRecord(const QString& line, bool& skipped);
void ReadGenericRecord(const QString& line, bool& skipped);
QString GenericTypeToCode(const QString& type);
// Which layout a CS line has, told by its content rather than its length (editors strip
// trailing blanks): the 104-character layout has its date at 10-15, the fixed one its code
// at 10-11 and a blank at 12. A 104-character line is padded to 104 in *padded.
enum class CSLayout { Blank, Generic, Fixed, Neither };
CSLayout CSLineLayout(const QString& line, QString* padded = nullptr);
// A line that fits neither layout: refused with one message per file, the rest counted.
void RefuseUnknownLayout(const QString& line);

// ---- Tab-separated export (MSPW).
void ReadMSPWLine(const QString& line, bool& skipped);
QString MSPWLineAcctNo(const QString& line);
void SetMSPWDate(int col, const QString& line, int field);
void SetMSPWAmount(int col, const QString& line, int field, QString& code, const QString& description);
void SetMSPWField(int col, const QString& line, int field);

// ---- Unposted file.
// The 16 fields of an unposted line (index 0 unused). A field in double quotes may hold
// commas; a doubled quote inside it is one quote. Fields after the sixteenth are not read;
// missing ones are empty (*given: how many the line has, at most 16).
// escaped: the file is one this program wrote in UTF-8 (it starts with the byte-order
// mark), where a line break inside a text is written "\n" (CR "\r", a backslash "\\").
QStringList SplitUnpostedLine(const QString& line, bool escaped = false, int* given = nullptr);
// A line of fewer than 16 fields still gives its row, with a box (once per file, the rest
// counted) naming the line and the fields it lacks.
// A number that does not read stops the file (KeptFileStopped), with a box naming the line.
void ReadUnpostedLine(const QString& line, bool escaped = false);
// The kept file being read was stopped by a number that does not read: the loader takes out
// the rows it gave. Cleared with the reading state at line 1.
bool KeptFileStopped();

// Forgets the silenced aggregator message and the reading state (a new run; tests).
void ResetStatementReaderMessages();

} // namespace mv
