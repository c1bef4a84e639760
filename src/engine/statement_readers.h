#pragma once
// Line readers of the broker files the engine reads itself: the data aggregator's CSV file,
// the brokers' fixed-record files (and the 104-character records), the tab-separated export
// of one broker, and the program's own unposted file. Each adds rows to the review grid;
// the skipped flag is set when the acceptance test refuses a line (no date).
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace mv {

// A line a reader cannot hold (an unposted line of more than 16 fields); the loader reports
// it in its error box.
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

// ---- Aggregator CSV (broker id BAA).
// Fields 1..n of a line split at commas (index 0 unused): the line trimmed, leading blanks
// of each field dropped, a double-quoted field may hold commas.
QStringList SplitAggregatorLine(const QString& line);
void ReadAggregatorLine(const QString& line, bool& skipped);
QString AggregatorLineAccount(const QString& line);
QString AggregatorTypeToCode(const QString& type, const QString& qty, const QString& amount, int& sign);
// The value of an amount or quantity field: "$", thousands commas and blanks are dropped and
// a value in parentheses is negative ("(1,234.50)" is -1234.5).
double AggregatorNumber(const QString& text);

// ---- Fixed-record files (BS, CSFB, MSPB, SB, TA, USB; CS lines not 104 long) and the
// 104-character records of CS.
void ReadFixedRecord(const QString& line, bool& skipped);
void ReadGenericRecord(const QString& line, bool& skipped);
QString GenericTypeToCode(const QString& type);

// ---- Tab-separated export (MSPW).
void ReadMSPWLine(const QString& line, bool& skipped);
QString MSPWLineAcctNo(const QString& line);
void SetMSPWDate(int col, const QString& line, int field);
void SetMSPWAmount(int col, const QString& line, int field, QString& code, const QString& description);
void SetMSPWField(int col, const QString& line, int field);

// ---- Unposted file.
// The 16 fields of an unposted line (index 0 unused). A field in double quotes may hold
// commas; a doubled quote inside it is one quote. Throws ReaderError for more than 16 fields.
QStringList SplitUnpostedLine(const QString& line);
void ReadUnpostedLine(const QString& line);

// Forgets the silenced aggregator message (a new run; tests).
void ResetStatementReaderMessages();

} // namespace mv
