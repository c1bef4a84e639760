/*
 * Builds the SQL text for a table, runs it through the recordset its TableModule holds, and asks
 * the user what to do when a step fails. A read or write goes open, query, result, close, and the
 * kept forms carry their text with question marks beside a KeptStatement that holds the values.
 * Failures take one of two ways: a trapped step goes through TrapWithBox and ends as a
 * StepOutcome, while QueryOrThrow lets the database error out to its caller. RunTransactionFrame
 * works apart from the modules: each attempt makes its own recordset and goes through begin, open,
 * steps and commit, with a rollback and a fresh attempt after a busy error.
 */
#include "data/core/table_module.h"

#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/strings.h"

#include <cmath>
#include <optional>

namespace mv {

// Reads the row the recordset stands on and does not move it, so it must be called right after the
// open to get the first row. The value goes through its text and Val, so a number stored as text
// reads like a numeric column.
qint32 FirstValueLong(RecordsetVar& rs) {
    RequireRecordset(rs);
    // MAX over no rows still returns one row, holding NULL, so an empty result and a NULL need a
    // test each; both answer 0.
    if (rs->RecordCount() == 0 || rs->Eof()) return 0;
    const QVariant v = rs->Value(0);
    if (v.isNull()) return 0;
    return LongOrOverflow(vb::Val(v.toString()));
}

namespace {
// Runs step until it succeeds or the user gives up: a failure shows the Abort, Retry, Ignore
// box with the text boxText gives; no text means the step fails without a box.
StepOutcome TrapWithBox(const std::function<void()>& step,
                        const std::function<std::optional<QString>(const db::DbError&)>& boxText) {
    // Each pass runs the step from its beginning, so a step given here must bear being repeated
    // after it failed halfway. Only a DbError is caught; an exception of another type leaves the
    // loop and the caller.
    for (;;) {
        try {
            step();
            return StepOutcome::Done;
        } catch (const db::DbError& e) {
            const std::optional<QString> text = boxText(e);
            if (!text) return StepOutcome::Aborted;
            const int answer = vb::MsgBox(*text, vb::vbAbortRetryIgnore);
            if (answer == vb::vbRetry) continue;
            // An answer that is neither Retry nor Ignore counts as Abort.
            return answer == vb::vbIgnore ? StepOutcome::Ignored : StepOutcome::Aborted;
        }
    }
}
} // namespace

StepOutcome TrapStep(const std::function<void()>& step, const QString& phrase, const QString& object) {
    // The unit is asked about at each failure and not once at the start, so a unit lost between
    // two tries ends the step as Aborted instead of showing another box.
    return TrapWithBox(step, [&](const db::DbError& e) -> std::optional<QString> {
        // A lost unit of work is ended by its owner; its steps fail without a box.
        if (SQLConn().UnitLost()) return std::nullopt;
        return ErrorBoxText(phrase, e, object);
    });
}

StepOutcome TrapStepPlain(const std::function<void()>& step, const QString& phrase, const QString& object) {
    return TrapWithBox(step, [&](const db::DbError& e) -> std::optional<QString> {
        // The line break is there even when object is empty, unlike in ErrorBoxText.
        return phrase + vb::Str(e.Number()) + kCrLf + object;
    });
}

// The values are whole numbers and need no quoting; the column names go in as given. An empty list
// gives an empty text, which SelectText takes as no condition, while UpdateText and DeleteText
// need at least one term.
QString KeyWhere(const QList<QPair<QString, qint64>>& terms) {
    QStringList parts;
    for (const auto& [column, value] : terms)
        parts << column + QStringLiteral(" = ") + QString::number(value);
    return parts.join(QStringLiteral(" AND "));
}

QStringList NumberSetItems(const QList<QPair<QString, qint64>>& items) {
    QStringList sets;
    for (const auto& [column, value] : items)
        sets << SQLSetText(column, QString::number(value));
    return sets;
}

// The marks are filled by position: the caller binds the key values in the order of columns, after
// the values of any marks that stand earlier in the statement.
QString KeptKeyWhere(const QStringList& columns) {
    QStringList parts;
    for (const QString& column : columns)
        parts << column + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

// Expects literals already quoted and puts them in unchanged. Columns and literals are paired by
// position and their counts are not compared. With the default style, columns A and B and the
// literals '1' and '2' give INSERT INTO T (A,B) VALUES ('1', '2').
QString InsertText(const QString& table, const QStringList& columns, const QStringList& literals,
                   const InsertStyle& style) {
    return QStringLiteral("INSERT INTO ") + table +
           (style.blankBeforeColumns ? QStringLiteral(" (") : QStringLiteral("(")) +
           columns.join(QLatin1Char(',')) + QStringLiteral(")") + style.valuesWord +
           literals.join(style.literalJoin) + QStringLiteral(")");
}

QString UpdateText(const QString& table, const QStringList& items, const QString& where) {
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + items.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ") + where;
}

namespace {
// KeptInsertText sends empty texts through here too, whereas KeptUpdateText binds a null for them
// before it gets this far.
QVariant KeptValue(const QString& text) {
    QString t = text;
    t.remove(QChar(0)); // as the literal form leaves it
    return t;
}
} // namespace

// The key comes in twice, as values to bind and as literalWhere for the trace, and both must name
// the same row, as nothing compares them. Setting A to 5 and B to an empty text with key K = 3
// returns UPDATE T SET A = ?, B = ? WHERE K = ? and the values 5, null and 3.
QString KeptUpdateText(const QString& table, const QList<QPair<QString, QString>>& sets,
                       const QStringList& keyColumns, const QVariantList& keyValues,
                       const QString& literalWhere, KeptStatement& kept) {
    QStringList marked;
    // A KeptStatement may be filled again for the next row; values left from the last one would
    // shift the new ones against their marks.
    kept.params.clear();
    for (const auto& [column, text] : sets) {
        marked << column + QStringLiteral(" = ?");
        kept.params << (text.isEmpty() ? QVariant() : KeptValue(text));
    }
    kept.params << keyValues;
    // The texts are captured by copy because the function is called after this one has returned.
    // The literal statement is put together only when someone asks for it, so a run without a
    // trace does not pay for it.
    kept.literal = [table, sets, literalWhere] {
        QStringList items;
        for (const auto& [column, text] : sets)
            items << SQLSetText(column, text);
        return UpdateText(table, items, literalWhere);
    };
    return UpdateText(table, marked, KeptKeyWhere(keyColumns));
}

// Gives one mark for each value, so values must be as many as columns and in the same order. The
// trace form quotes the same values with SQLQuote.
QString KeptInsertText(const QString& table, const QStringList& columns, const QStringList& values,
                       const InsertStyle& style, KeptStatement& kept) {
    kept.params.clear();
    QStringList marks;
    for (const QString& v : values) {
        kept.params << KeptValue(v);
        marks << QStringLiteral("?");
    }
    kept.literal = [table, columns, values, style] {
        QStringList literals;
        for (const QString& v : values)
            literals << SQLQuote(v);
        return InsertText(table, columns, literals, style);
    };
    return InsertText(table, columns, marks, style);
}

QString SelectText(const QString& what, const QString& table, const QString& where) {
    const QString head =
        what == QLatin1String("*") ? QStringLiteral("SELECT * ") : QStringLiteral("SELECT ") + what;
    QString text = head + QStringLiteral(" FROM ") + table;
    if (!where.isEmpty()) text += QStringLiteral(" WHERE ") + where;
    return text;
}

// An empty where leaves a bare WHERE at the end, which is not valid SQL, and does not turn into a
// delete of the whole table.
QString DeleteText(const QString& table, const QString& where) {
    return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where;
}

// Showing the box does not stop the caller, which goes on with an empty column name.
QString InvalidFieldIndex(int index, const QString& tail, const QString& word) {
    vb::MsgBox(word + vb::Str(index) + tail, vb::vbOKOnly);
    return QString();
}

QString ColumnName(const char* const* columns, int count, int index, const QString& tail,
                   const QString& word) {
    // The range is tested before the element is read. A list of 3 elements whose element 0 is
    // nullptr accepts the indexes 1 and 2.
    if (index >= 0 && index < count && columns[index]) return QString::fromLatin1(columns[index]);
    return InvalidFieldIndex(index, tail, word);
}

// Takes the entity that is current at the time of the call. Str puts a blank in the sign column of
// a positive number, so the text needs none after the colon.
QString ForEntityRows(const QString& tag, const QString& detail) {
    QString text = QStringLiteral("for ") + tag + QStringLiteral(" for Entity No:") +
                   vb::Str(static_cast<long long>(CurEntityNo));
    if (!detail.isEmpty()) text += kCrLf + detail;
    return text;
}

// Two ways lead to whole cents. 0.29 dollars give 28.999999999999996, close enough to 29 to be
// taken at once. 1.015 dollars give 101.49999999999999, which is not near a whole number; its text
// reads 101.5 and the half goes to the even 102, where rounding the raw figure would give 101.
double CentsFromDollars(double dollars) {
    // A whole number of cents give or take the binary fraction's error reads so through the text
    // too (fifteen digits leave six decimals below a billion): taken without the text, which
    // costs more than the rest of a long read.
    const double cents = dollars * 100.0;
    const double whole = std::nearbyint(cents);
    // Adding 0.0 turns a negative zero into a plain zero, so a tiny negative amount does not come
    // back as -0.
    if (std::abs(cents) < 1e9 && std::abs(cents - whole) < 1e-7) return whole + 0.0;
    // Through the decimal text, so 0.125 (stored as a binary fraction near it) rounds as 12.5.
    return vb::RoundHalfEven(vb::Val(vb::NumberText(cents)));
}

double DollarsFromCents(double cents) {
    // Money is stored in whole cents: a figure worked out in floating point (a sale's share of a
    // basis, say) carries noise such as 100000.00000000001 that the books must not keep.
    return std::round(cents) / 100.0;
}

TableModule::TableModule(QString table, std::function<QString(int)> fieldName)
    : table_(std::move(table)), fieldName_(std::move(fieldName)) {}

void TableModule::OpenRead() {
    OpenTableRead(table_, rs_);
}
void TableModule::CloseRead() {
    CloseTableRS(table_, rs_);
}
void TableModule::OpenWrite() {
    OpenTableRS(table_, rs_);
}
void TableModule::CloseWrite() {
    CloseTableRS(table_, rs_);
}

void TableModule::UseCallerRow(const db::Recordset& caller) {
    rs_ = std::make_unique<db::Recordset>(caller.Clone(caller.GetLockType()));
}

// The error number is dropped here, so callers learn only whether the statement ran.
bool TableModule::Query(const QString& sql) {
    long errorNumber = 0;
    return SQLQuery(sql, rs_, errorNumber, false);
}

bool TableModule::Query(const QString& sql, const KeptStatement& kept) {
    long errorNumber = 0;
    return SQLQuery(sql, kept, rs_, errorNumber, false);
}

bool TableModule::Write(const QString& sql) {
    OpenWrite();
    const bool ran = Query(sql);
    CloseWrite();
    return ran;
}

// Only run is under the box; the open and the close stand outside it, so Retry repeats the write
// on the recordset already open.
bool TableModule::WriteStep(const std::function<bool()>& run, const QString& errorPhrase,
                            const QString& object, StepTrap trap) {
    bool ran = false;
    OpenWrite();
    const StepOutcome outcome = trap([&] { ran = run(); }, errorPhrase, object);
    CloseWrite();
    // Both tests are needed: a step may end without an exception and still answer false.
    return ran && outcome == StepOutcome::Done;
}

// The trapped step is the whole of Write, so Retry goes through open, statement and close again,
// where WriteStep repeats the statement alone.
bool TableModule::TrappedWrite(const QString& sql, const QString& errorPhrase, const QString& object) {
    bool ran = false;
    TrapStep([&] { ran = Write(sql); }, errorPhrase, object);
    return ran;
}

// The query runs before the trap and its answer is not looked at. The trapped step only counts the
// rows, so Retry counts again and does not run sql again.
bool TableModule::Exists(const QString& sql, const QString& errorPhrase, const QString& object,
                         const KeptStatement* kept, StepTrap trap) {
    bool found = false;
    OpenRead();
    QueryKept(sql, kept);
    const StepOutcome outcome = trap(
        [&] {
            RequireRecordset(rs_);
            found = rs_->RecordCount() > 0;
        },
        errorPhrase, object);
    // A failed count leaves found false, so Ignore has to set it to true.
    if (outcome == StepOutcome::Ignored) found = true;
    if (outcome == StepOutcome::Aborted) found = false;
    CloseRead();
    return found;
}

// The scope object closes the module even when RequireRecordset throws. Unlike Found, it runs sql
// through Query, whose answer it leaves aside.
bool TableModule::HasRows(const QString& sql) {
    const ReadScope reading(*this);
    Query(sql);
    RequireRecordset(rs_);
    return rs_->RecordCount() > 0;
}

// QueryOrThrow either leaves an opened recordset or throws, so the count needs no test of the
// pointer first.
bool TableModule::Found(const QString& sql, const KeptStatement* kept) {
    const ReadScope reading(*this);
    QueryOrThrow(sql, kept);
    return rs_->RecordCount() > 0;
}

qint32 TableModule::FirstLong(const QString& sql, const KeptStatement* kept) {
    const ReadScope reading(*this);
    QueryOrThrow(sql, kept);
    return FirstValueLong(rs_);
}

// Makes a new recordset in place of the one OpenRead left, keeping only its lock type. The trace
// line is written before the statement runs, so a statement that fails is in the trace too.
void TableModule::QueryOrThrow(const QString& sql, const KeptStatement* kept) {
    // The lock type must be read before the reset below drops the recordset that holds it.
    const int lock = rs_ ? rs_->GetLockType() : db::lockReadOnly;
    rs_.reset();
    CheckConnection();
    if (SQLLogOn()) SQLLog(lock, kept && kept->literal ? kept->literal() : sql);
    rs_ = std::make_unique<db::Recordset>(SQLConn(), db::LockType(lock));
    if (kept)
        rs_->OpenKept(sql, kept->params);
    else
        rs_->Open(SQLAddSemicolon(sql));
}

// As in Exists, sql runs outside the trap, and Retry only reads the value again.
qint32 TableModule::Aggregate(const QString& sql, const QString& errorPhrase, const QString& object,
                              const KeptStatement* kept) {
    qint32 result = 0;
    OpenRead();
    QueryKept(sql, kept);
    const StepOutcome outcome = TrapStep([&] { result = FirstValueLong(rs_); }, errorPhrase, object);
    if (outcome != StepOutcome::Done) result = 0;
    CloseRead();
    return result;
}

// Counts the rows of the result and does not read a value: a SELECT COUNT(*) given here would
// answer 1, and belongs in Aggregate.
qint32 TableModule::Count(const QString& sql, const QString& errorPhrase, const QString& object) {
    qint32 count = 0;
    OpenRead();
    Query(sql);
    const StepOutcome outcome = TrapStep(
        [&] {
            RequireRecordset(rs_);
            count = rs_->RecordCount();
        },
        errorPhrase, object);
    if (outcome != StepOutcome::Done) count = 0;
    CloseRead();
    return count;
}

void TableModule::QueryKept(const QString& sql, const KeptStatement* kept) {
    if (kept)
        Query(sql, *kept);
    else
        Query(sql);
}

// Uses the module's table name but not its recordset, so a scan can stay open while the module
// runs other queries. After Abort, found keeps the value the caller passed in.
void TableModule::RangeOpen(RecordsetVar& rs, const QString& sql, short& found, const QString& errorPhrase,
                            const QString& object) {
    OpenTableReadOnly(table_, rs);
    long errorNumber = 0;
    SQLQuery(sql, rs, errorNumber, false);
    const StepOutcome outcome = TrapStep(
        [&] {
            RequireRecordset(rs);
            found = rs->RecordCount() > 0 ? -1 : 0;
        },
        errorPhrase, object);
    if (outcome == StepOutcome::Ignored) found = -1;
}

void TableModule::RangeOpen(RecordsetVar& rs, const QString& sql, bool& found, const QString& errorPhrase,
                            const QString& object) {
    // The caller's value is carried in as well as out, so that Abort leaves it unchanged here too.
    short flag = found ? -1 : 0;
    RangeOpen(rs, sql, flag, errorPhrase, object);
    found = flag != 0;
}

// A missing or closed recordset counts as being at the end, so a scan loop whose open failed stops
// at once.
bool TableModule::RangeAtRow(RecordsetVar& rs, short& found) {
    found = (rs && rs->IsOpen() && !rs->Eof()) ? -1 : 0;
    return found != 0;
}

// A scan loop must call this once for each row it reads, or RangeAtRow keeps answering true for
// the same row.
void TableModule::RangeAdvance(RecordsetVar& rs) {
    if (rs && rs->IsOpen() && !rs->Eof()) rs->MoveNext();
}

void TableModule::RangeClose(RecordsetVar& rs) {
    CloseTableRS(table_, rs);
}

QString BusyQuestionText(const QString& trying, long long number, const db::DbError& e,
                         const QString& retry) {
    // Str gives a positive number its leading blank, which is why the word Error has none after
    // it.
    return QStringLiteral("Database is currently busy. Trying to ") + trying + QStringLiteral(". (") +
           vb::Str(number) + QStringLiteral(")") + kCrLf + QStringLiteral(" Error") + vb::Str(e.Number()) +
           kCrLf + e.Description() + kCrLf + kCrLf + retry + QStringLiteral("? ");
}

// The trace line comes before the call, so a failing AddNew still shows in the trace; TracedUpdate
// does the same.
void TracedAddNew(db::Recordset& rs, const QString& tail) {
    if (SQLLogOn()) SQLLog(rs.GetLockType(), QStringLiteral(".AddNew ") + tail);
    rs.AddNew();
}

void TracedUpdate(db::Recordset& rs, const QString& tail) {
    if (SQLLogOn()) SQLLog(rs.GetLockType(), QStringLiteral(".Update ") + tail);
    rs.Update();
}

// A number in this list makes the frame roll back and start again by itself; any other goes to the
// box and can be retried without a rollback.
bool IsFrameBusyError(int number) {
    return number == 3021 || number == -2147217887 || number == -2147467259 || number == -2147418113;
}

// The outer loop makes one attempt per pass; the inner one moves through the stages. A failure
// leaves stage and step as they were, so Retry in the box takes up the very action that failed,
// while a busy error drops the attempt and its recordset.
bool RunTransactionFrame(TransactionFrame& frame) {
    // Lives outside the loop, so the count carries over from one attempt to the next.
    int retries = 0;
    for (;;) { // one attempt per pass
        std::unique_ptr<db::Recordset> rs;
        bool begun = false;
        bool own = true; // the frame has a transaction (or savepoint) of its own
        size_t step = 0;
        int stage = 0; // 0 begin, 1 recordset, 2 steps, 3 commit
        // Does nothing to the database when the frame began no transaction, so an enclosing unit
        // is left to its owner. A failing rollback is swallowed so that the first error stays the
        // one dealt with.
        auto rollback = [&] {
            if (SQLLogOn()) SQLLog(0, QStringLiteral(".RollbackTrans ") + frame.traceTail());
            if (begun) {
                try {
                    SQLConn().RollbackTrans();
                } catch (...) {
                }
                begun = false;
            }
        };
        bool restart = false;
        while (!restart) {
            try {
                if (stage == 0) {
                    CheckConnection();
                    if (SQLLogOn()) SQLLog(0, QStringLiteral(".BeginTrans ") + frame.table);
                    // Only a frame of one write inside an enclosing transaction goes without its
                    // own; then neither the commit nor the rollback below touches the database.
                    own = !(frame.oneWrite && SQLConn().InEnclosingTrans());
                    if (own) SQLConn().BeginTrans();
                    // Set only after BeginTrans has returned, so a failed begin is not rolled
                    // back.
                    begun = own;
                    stage = 1;
                } else if (stage == 1) {
                    rs = std::make_unique<db::Recordset>(SQLConn(), db::lockPessimistic);
                    // The frame's recordset only adds rows: open it keyed to the table but
                    // without fetching the table's rows, which grow with every posting.
                    rs->OpenKept(QStringLiteral("SELECT * FROM ") + frame.table +
                                 QStringLiteral(" WHERE 1 = 0"));
                    stage = 2;
                } else if (stage == 2) {
                    if (step < frame.steps.size()) {
                        frame.steps[step](*rs);
                        ++step;
                    } else {
                        // The commit gets a pass of its own, so Retry after a failed commit
                        // repeats the commit and not the steps.
                        stage = 3;
                    }
                } else {
                    if (SQLLogOn()) SQLLog(0, QStringLiteral(".CommitTrans ") + frame.traceTail());
                    if (own) SQLConn().CommitTrans();
                    return true;
                }
            } catch (const db::DbError& e) {
                SQLLogError(rs ? rs->GetLockType() : 0, e);
                // The enclosing unit of work was lost with the session: it is started again by
                // its owner, never continued here on its own.
                if (SQLConn().EnclosingUnitLost()) return false;
                if (IsFrameBusyError(e.Number())) {
                    // Comes before the wait, so the frame's own transaction does not hold locks
                    // while it pauses.
                    rollback();
                    ++retries;
                    // The first three busy errors pause for 1, 2 and 3; the fourth makes retries 4
                    // and leads to the question.
                    if (retries <= 3) {
                        if (SQLLogOn()) SQLLog(0, vb::Str(retries) + frame.retryWord + frame.traceTail());
                        vb::DoEvents();
                        vb::Pause(retries);
                        // Called after the pause, so the starting values are as fresh as they can
                        // be when the next attempt begins.
                        frame.restart();
                        restart = true;
                        continue;
                    }
                    if (SQLLogOn()) SQLLog(0, frame.giveUpWord + frame.traceTail());
                    frame.giveUp();
                    const int answer =
                        vb::MsgBox(frame.busyQuestion ? frame.busyQuestion(e) : e.Description(), vb::vbYesNo);
                    if (answer == vb::vbYes) {
                        if (SQLLogOn()) SQLLog(0, frame.yesWord);
                        // Yes grants another full round of three retries before the question comes
                        // again.
                        retries = 0;
                        restart = true;
                        continue;
                    }
                    if (SQLLogOn()) SQLLog(0, frame.noWord);
                    return false;
                }
                const int answer = vb::MsgBox(frame.errorText ? frame.errorText(e) : e.Description(),
                                              vb::vbAbortRetryIgnore);
                // The transaction stays open with the work of the earlier steps in it, and the
                // same stage runs again.
                if (answer == vb::vbRetry) continue;
                // Abort or Ignore: never leave the transaction open, never commit half the work.
                rollback();
                return false;
            }
        }
    }
}

} // namespace mv
