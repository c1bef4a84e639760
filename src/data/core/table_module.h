#pragma once
// The shape every table module follows: one private recordset, column names from a map,
// a key clause, open and close steps, SQL texts built from literal pieces, and the module's
// error box (Abort, Retry, Ignore) around its own steps. Each table module owns one
// TableModule and is the only code that builds SQL for its table.
#include "data/core/sql_exec.h"
#include "platform/db/db_error.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <vector>

namespace mv {

// How a trapped step ended.
enum class StepOutcome { Done, Ignored, Aborted };

// Runs a step of a module's own work. A failure shows, with Abort, Retry and Ignore and no
// title: phrase, the error number in sign-column form, CRLF, the description and, when
// `object` is not empty, CRLF and object. Retry runs the step again.
StepOutcome TrapStep(const std::function<void()>& step, const QString& phrase, const QString& object);
// The box without the error's description (the automatic-entry lines' boxes): phrase, the
// number in sign-column form, CRLF and object. A lost unit of work still shows it.
StepOutcome TrapStepPlain(const std::function<void()>& step, const QString& phrase, const QString& object);
// Either of the two, for the module steps that take one.
using StepTrap = StepOutcome (*)(const std::function<void()>&, const QString&, const QString&);

// The first field of the first row as a whole number: 0 for no row or NULL; an overflow throws.
qint32 FirstValueLong(RecordsetVar& rs);

// "Entity_No = 3 AND Group_No = 17": columns with plain numbers, joined by " AND ".
QString KeyWhere(const QList<QPair<QString, qint64>>& terms);

// "Entity_No='3'", "Group_No='17'": SET items of columns with plain numbers, in this order.
QStringList NumberSetItems(const QList<QPair<QString, qint64>>& items);

// "Entity_No = ? AND Group_No = ?": the key of a kept statement, values bound in this order.
QString KeptKeyWhere(const QStringList& columns);

// Kept forms of UPDATE and INSERT for statements a run repeats: each value is the text its
// literal would hold between apostrophes (an empty one in a SET is NULL, as SQLSetText writes
// it). They return the text with "?" marks and fill `kept` with the values (the key values
// after the SET values) and the literal form for the trace and boxes.
QString KeptUpdateText(const QString& table, const QList<QPair<QString, QString>>& sets,
                       const QStringList& keyColumns, const QVariantList& keyValues,
                       const QString& literalWhere, KeptStatement& kept);
struct InsertStyle;
QString KeptInsertText(const QString& table, const QStringList& columns, const QStringList& values,
                       const InsertStyle& style, KeptStatement& kept);

// Spacing of an INSERT text, which differs a little between tables.
struct InsertStyle {
    bool blankBeforeColumns = true;                   // "INSERT INTO T (" or "INSERT INTO T("
    QString valuesWord = QStringLiteral(" VALUES ("); // or " VALUES("
    QString literalJoin = QStringLiteral(", ");       // or ","
};
QString InsertText(const QString& table, const QStringList& columns, const QStringList& literals,
                   const InsertStyle& style = {});
// "UPDATE T SET a='1', b=NULL WHERE <where>"
QString UpdateText(const QString& table, const QStringList& items, const QString& where);
// "SELECT * " + " FROM T WHERE <where>" (two blanks before FROM), or "SELECT col FROM T ..."
QString SelectText(const QString& what, const QString& table, const QString& where);
QString DeleteText(const QString& table, const QString& where);

// The object line of a box about the current entity's rows of a table: "for TRN for Entity No: 3",
// then, when `detail` is given, CRLF and detail ("for Year: 2024").
QString ForEntityRows(const QString& tag, const QString& detail = QString());

// Money: the table holds dollars, callers whole cents (halves go to the even cent, so 0.125
// dollars read as 12 cents and 0.375 as 38).
double CentsFromDollars(double dollars);
double DollarsFromCents(double cents);

class TableModule {
public:
    // fieldName maps a 1-based index to a column name (it shows its own box when invalid).
    TableModule(QString table, std::function<QString(int)> fieldName);

    const QString& Table() const { return table_; }
    QString FieldName(int index) const { return fieldName_(index); }
    RecordsetVar& Rs() { return rs_; }

    void OpenRead();
    void CloseRead();
    void OpenWrite();
    void CloseWrite();

    // Reads the caller's current row instead of querying: the module's recordset becomes a
    // copy of the caller's, with its lock type, at its position (kept until the next open or
    // close of the module).
    void UseCallerRow(const db::Recordset& caller);

    // Runs sql on the module's recordset; true when it ran.
    bool Query(const QString& sql);
    // The same through a kept statement (see KeptStatement).
    bool Query(const QString& sql, const KeptStatement& kept);

    // Open for writing, run the statement, close. False when it did not run.
    bool Write(const QString& sql);
    // Open for writing, run the step that writes (under the module's box: phrase, object),
    // close. True when the step says it ran and no failure was ignored past.
    bool WriteStep(const std::function<bool()>& run, const QString& errorPhrase, const QString& object,
                   StepTrap trap = TrapStep);
    // Open for writing, run the statement, close, all of it under the box (Retry opens again).
    // True when the statement ran, also after a failure the user ignored.
    bool TrappedWrite(const QString& sql, const QString& errorPhrase, const QString& object);
    // Open for reading, run sql, true when it found a row, close. Traps the row-count step
    // (Ignore there answers true, Abort false).
    bool Exists(const QString& sql, const QString& errorPhrase, const QString& object,
                const KeptStatement* kept = nullptr, StepTrap trap = TrapStep);
    // Open for reading, run sql, true when it found a row, close; a failure is the caller's.
    bool HasRows(const QString& sql);
    // The reads of a number search inside a transaction frame: open for reading, run sql, close.
    // A failure reaches the caller as the books' own error, with no box of its own: the frame's
    // one box ends the search (a box here whose Ignore read as "taken" searched for ever).
    bool Found(const QString& sql, const KeptStatement* kept = nullptr);
    // The first field as a whole number (0 for no row or NULL), failing the same way.
    qint32 FirstLong(const QString& sql, const KeptStatement* kept = nullptr);
    // Open for reading, run sql (MAX or COUNT), the first field as a whole number (0 for no
    // row or NULL), close. Traps its steps (Abort or Ignore answer 0).
    qint32 Aggregate(const QString& sql, const QString& errorPhrase, const QString& object,
                     const KeptStatement* kept = nullptr);
    // Open for reading, run sql, the number of rows it found, close. Traps the row-count step
    // (Abort or Ignore answer 0).
    qint32 Count(const QString& sql, const QString& errorPhrase, const QString& object);

    // Scans on a recordset the caller owns: open runs sql into it and sets found to -1 when
    // it has rows (else 0); Next reads nothing itself (the module reads the current row with
    // the field readers, then calls Advance); close releases it.
    // The box of the row-count step shows errorPhrase and object.
    void RangeOpen(RecordsetVar& rs, const QString& sql, short& found, const QString& errorPhrase,
                   const QString& object = QString());
    void RangeOpen(RecordsetVar& rs, const QString& sql, bool& found, const QString& errorPhrase,
                   const QString& object = QString());
    // True (found = -1) when the recordset stands on a row.
    bool RangeAtRow(RecordsetVar& rs, short& found);
    void RangeAdvance(RecordsetVar& rs);
    void RangeClose(RecordsetVar& rs);

    // Holds the module open for reading for a scope: open on construction, closed at the end of
    // the scope however it ends.
    class ReadScope {
    public:
        explicit ReadScope(TableModule& module) : module_(module) { module_.OpenRead(); }
        ~ReadScope() { module_.CloseRead(); }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        TableModule& module_;
    };

private:
    // Runs sql, kept when a kept statement is given.
    void QueryKept(const QString& sql, const KeptStatement* kept);
    // Runs sql on the module's recordset; a failure is thrown, never boxed.
    void QueryOrThrow(const QString& sql, const KeptStatement* kept);
    QString table_;
    std::function<QString(int)> fieldName_;
    RecordsetVar rs_;
};

// The "invalid Index" box of a column map: text, the index in sign-column form and the tail
// (" for ACTFieldName$()"); returns the empty name.
QString InvalidFieldIndex(int index, const QString& tail,
                          const QString& word = QStringLiteral("invalid Index"));

// A column map read from the module's list of names: the name at the index, or the
// "invalid Index" box for an index the list does not name (past its end, or an element left
// nullptr, such as element 0 of a list counted from 1).
QString ColumnName(const char* const* columns, int count, int index, const QString& tail,
                   const QString& word = QStringLiteral("invalid Index"));
template <std::size_t N>
QString ColumnName(const char* const (&columns)[N], int index, const QString& tail,
                   const QString& word = QStringLiteral("invalid Index")) {
    return ColumnName(columns, static_cast<int>(N), index, tail, word);
}

// A database transaction with busy retry, for the new-number and ordered-index operations.
// Steps run in order on a pessimistic recordset keyed to <table> (it holds no rows: steps
// add rows through it), inside one transaction.
// Busy errors roll back and start again after 1, 2 and 3 seconds, then ask the user; any
// other error asks Abort, Retry or Ignore: Retry runs the failed step again, Abort and
// Ignore roll the whole transaction back (nothing half done is ever committed).
struct TransactionFrame {
    QString table;
    // The end of the commit, rollback and retry trace lines.
    std::function<QString()> traceTail = [] { return QString(); };
    QString retryWord = QStringLiteral(" Retry Insert ");
    QString giveUpWord = QStringLiteral("Abort Retry Insert ");
    QString yesWord = QStringLiteral("Retry? Add - Yes ");
    QString noWord = QStringLiteral("Retry? Add - No ");
    // The two words above followed by the key of the row given up on.
    void KeyAnswerWords(const QString& key) {
        yesWord = QStringLiteral("Retry? Add - Yes ") + key;
        noWord = QStringLiteral("Retry? Add - No ") + key;
    }
    // Before each new attempt after a busy error: take the starting values afresh.
    std::function<void()> restart = [] {};
    // When the retries are used up (before the question): e.g. the number becomes 0.
    std::function<void()> giveUp = [] {};
    // The Yes/No question after three busy retries, and the Abort/Retry/Ignore text.
    std::function<QString(const db::DbError&)> busyQuestion;
    std::function<QString(const db::DbError&)> errorText;
    std::vector<std::function<void(db::Recordset&)>> steps;
    // The frame writes with one statement only, its last step's: inside an enclosing unit of
    // work it needs no savepoint of its own (a statement that fails changes nothing, and the
    // unit's owner undoes the rest).
    bool oneWrite = false;
};
// True when the transaction was committed.
bool RunTransactionFrame(TransactionFrame& frame);

// The question when a database stays busy: "Database is currently busy. Trying to " trying
// ". (" number ")", CRLF, " Error" and the error number in sign-column form, CRLF, the
// description, two CRLF, then retry and "? ".
QString BusyQuestionText(const QString& trying, long long number, const db::DbError& e, const QString& retry);

// The steps of a frame that add its new row, each traced with the frame's tail: ".AddNew "
// (the caller then sets the row's values), ".Update " (the row is stored).
void TracedAddNew(db::Recordset& rs, const QString& tail);
void TracedUpdate(db::Recordset& rs, const QString& tail);

// The errors a transaction frame treats as busy.
bool IsFrameBusyError(int number);

} // namespace mv
