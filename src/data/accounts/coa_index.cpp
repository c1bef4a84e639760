/*
 * Loads, searches and edits the stored order of an entity's chart, where row 0 carries the count
 * and the rows after it carry headings and accounts. Recordset reads go through one shared module
 * recordset, so a read must be finished before the next one starts on it. Single-entry changes are
 * compared with the row as read and sent as differences, while inserts, removals and moves are
 * handed to the ordered-index routines with a description of this table. Statements are built for
 * whatever CurEntityNo holds at that moment, so it must be set before a call.
 */
#include "data/accounts/coa_index.h"

#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "data/core/table_module.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/strings.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

namespace mv {

namespace {
const QString kTable = QStringLiteral("COAIdx");

// Passed to AskContinueMessages by the loader and shared by all later loads, so an answer given
// once holds until ResetGRPIDXNotes clears it.
bool g_stopMsgs = false;

// Built on first use and kept for the run. Its recordset is the one that Rs() hands out below,
// which is why callers hold it by reference: a query that replaces the recordset is then seen
// through the same name.
TableModule& Module() {
    static TableModule module(kTable, GRPIDXFieldName);
    return module;
}

QString Num(long long value) {
    return vb::Str(value);
}

// Reads CurEntityNo at each call, so text built from it belongs to the entity that is current
// then.
QString Entity() {
    return QString::number(CurEntityNo);
}

QString Thing(long long number) {
    return QStringLiteral("for GRPIDX:") + Num(number);
}

// A column value converted to a whole number of the width given; too large is an overflow.
qint32 ToLong(const QVariant& v) {
    return LongOrOverflow(vb::Val(v.toString()));
}
// Narrower than ToLong: the value must fit 16 signed bits, so 32767 passes and 40000 is an
// overflow instead of wrapping to a negative code.
qint16 ToInt(const QVariant& v) {
    return IntOrOverflow(vb::Val(v.toString()));
}

// Turns a missing or closed recordset into a DbError, so that it is handled where other database
// errors of the same step are, instead of a null pointer being followed.
void RequireRs(RecordsetVar& rs) {
    if (!rs || !rs->IsOpen())
        throw db::DbError(db::errObjectClosed,
                          QStringLiteral("Operation is not allowed when the object is closed."));
}

QString Where(qint32 position) {
    return GRPIDXKeyWhere(CurEntityNo, position);
}

// Both ends count: 4 to 6 covers three rows. With last below first the condition matches no row,
// so an update with it changes nothing.
QString RangeWhere(qint32 first, qint32 last) {
    return QStringLiteral("Entity_No = ") + Entity() + QStringLiteral(" AND Index_No >= ") +
           QString::number(first) + QStringLiteral(" AND Index_No <= ") + QString::number(last);
}

bool TrappedWrite(const QString& sql, const QString& phrase, long long number) {
    return Module().TrappedWrite(sql, phrase, Thing(number));
}

// Only lengthens, filling new places with 0. An array of 10 asked for 6 keeps 10 elements, so its
// size must not be taken for the number of entries.
template <typename T> void GrowTo(std::vector<T>& v, size_t size) {
    if (v.size() < size) v.resize(size, T(0));
}

} // namespace

QString GRPIDXFieldName(int index) {
    // The empty first place makes the list start at 1. Loops and the column numbers used
    // throughout this code depend on this order, so a new name belongs at the end.
    static const char* const names[] = {nullptr,    "Entity_No",  "Index_No", "Account_Code",
                                        "Tax_Code", "Group_Type", "Pass",     "Group_No"};
    return ColumnName(names, index, QStringLiteral(" for GRPIDXFieldName$()"),
                      QStringLiteral("Invalid Index"));
}

QString GRPIDXKeyWhere(long entity, qint32 position) {
    return KeyWhere({{GRPIDXFieldName(1), entity}, {GRPIDXFieldName(2), position}});
}

void GRPIDXOpenRead() {
    Module().OpenRead();
}
void GRPIDXCloseRead() {
    Module().CloseRead();
}
void GRPIDXOpenWrite() {
    Module().OpenWrite();
}
void GRPIDXCloseWrite() {
    Module().CloseWrite();
}

bool GRPIDXStopMsgs() {
    return g_stopMsgs;
}

// Takes the count from row 0, then walks the rows in Index_No order and expects the row at step i
// to have position i. Pass, taxCode and groupType are vectors of one type, so arguments in the
// wrong order would still compile.
void GRPIDXSQLReadAll(std::vector<qint32>& accountCode, std::vector<qint16>& pass,
                      std::vector<qint32>& groupNo, std::vector<qint16>& taxCode,
                      std::vector<qint16>& groupType) {
    // Kept outside the loop so that the count of reloads carries over from one load to the next;
    // set inside, it would start afresh and the reloading would have no end.
    int retries = 0;
    RecordsetVar& rs = Module().Rs();
    for (;;) { // one pass per load; a reload starts here again
        COAIdxEntry row0;
        // Done before the main query because it uses, and closes, the same recordset.
        GRPIDXSQLRead(0, row0);
        const qint32 n = row0.Account_Code;
        // One more than the count, since row 0 has a place too: 5 entries need 6 elements. A
        // negative count is taken as 0, which still leaves element 0 to write to.
        const size_t size = static_cast<size_t>(std::max<qint32>(n, 0)) + 1;
        for (auto* v : {&accountCode, &groupNo})
            GrowTo(*v, size);
        for (auto* v : {&pass, &taxCode, &groupType})
            GrowTo(*v, size);
        // Filled from the single-row read, so element 0 is in place even when the chart is empty
        // and the walk below is skipped.
        accountCode[0] = row0.Account_Code;
        groupType[0] = row0.Group_Type;
        taxCode[0] = row0.Tax_Code;
        pass[0] = row0.Pass;
        groupNo[0] = row0.Group_No;

        GRPIDXOpenRead();
        Module().Query(SelectText(QStringLiteral("*"), kTable, QStringLiteral("Entity_No = ") + Entity()) +
                       QStringLiteral(" ORDER BY Index_No"));
        if (n <= 0) {
            GRPIDXCloseRead();
            return;
        }
        if (rs && rs->IsOpen() && !rs->Eof()) rs->MoveFirst();
        bool reload = false;
        // Runs from 0 to n inclusive and so reads row 0 again. Rows beyond position n are not
        // visited.
        for (qint32 i = 0; i <= n; ++i) {
            const size_t at = static_cast<size_t>(i);
            accountCode[at] = SQLGetLong(GRPIDXFieldName(3), rs);
            // The three short columns must fit 16 bits: a value that does not is reported (as
            // the single-row read does), never cut to another tax code or section.
            groupType[at] = taxCode[at] = pass[at] = 0;
            // The three conversions form one step. If Tax_Code overflows and the step is not run
            // again, Group_Type keeps its value while Tax_Code and Pass stay at the 0 set above.
            TrapStep(
                [&] {
                    groupType[at] = IntOrOverflow(SQLGetLong(GRPIDXFieldName(5), rs));
                    taxCode[at] = IntOrOverflow(SQLGetLong(GRPIDXFieldName(4), rs));
                    pass[at] = IntOrOverflow(SQLGetLong(GRPIDXFieldName(6), rs));
                },
                QStringLiteral("SQL Read Error"), Thing(i));
            groupNo[at] = SQLGetLong(GRPIDXFieldName(7), rs);
            const qint32 indexNo = SQLGetLong(GRPIDXFieldName(2), rs);
            // A gap or a doubled position shows up here. With stored positions 0, 1, 3 the third
            // row is met at i = 2 but says 3.
            if (indexNo != i) {
                const QString text = QStringLiteral("COA Idx out of order at ") + Num(i) +
                                     QStringLiteral(" for Code:") + Num(accountCode[at]) + kCrLf +
                                     QStringLiteral("for Rec#:") + Num(groupNo[at]);
                // The break leaves only the inner loop, so the flag is needed to tell a reload
                // from a finished walk.
                if (WaitToReload(retries)) {
                    reload = true;
                    break;
                }
                // Reached once no reload is left. The walk then goes on, and the row stays at
                // place i, the order in which it was met, not at its stored position.
                AskContinueMessages(text, g_stopMsgs);
            }
            // The last row needs no step forward; without this test a complete chart would be
            // reported as ending too early.
            if (i < n) {
                // A recordset that never opened, or rows that run out before the count.
                bool atEnd = !rs || !rs->IsOpen() || rs->Eof();
                // Moves only from a row that exists, then tests again, because the move itself may
                // pass the last row.
                if (!atEnd) {
                    rs->MoveNext();
                    atEnd = rs->Eof();
                }
                if (atEnd) {
                    // With a count of 5 and rows 0 to 3, this comes at i = 3. Places 4 and 5 then
                    // keep what they held before: 0 if just grown, else the values of an earlier
                    // load.
                    vb::MsgBox(QStringLiteral("EOF before # of igrp records"), vb::vbOKOnly);
                    GRPIDXCloseRead();
                    return;
                }
            }
        }
        if (reload) continue;
        GRPIDXCloseRead();
        return;
    }
}

// Matches the fields to the parameters by hand: their order differs from that of the struct.
void GRPIDXSQLReadAll(COAIdxArrays& a) {
    GRPIDXSQLReadAll(a.Account_Code, a.Pass, a.Group_No, a.Tax_Code, a.Group_Type);
}

void GRPIDXSQLRead(qint32 position, COAIdxEntry& e) {
    RecordsetVar& rs = Module().Rs();
    GRPIDXOpenRead();
    Module().Query(SelectText(QStringLiteral("*"), kTable, Where(position)));
    TrapStep(
        [&] {
            RequireRs(rs);
            if (rs->RecordCount() == 0) {
                // Returns from the step only, so the read is still closed below. A caller cannot
                // tell a missing row from one that holds zeros; GRPIDXSQLExist can.
                e = COAIdxEntry{};
                return;
            }
            e.Account_Code = ToLong(SQLGetValue(GRPIDXFieldName(3), rs));
            e.Group_Type = ToInt(SQLGetValue(GRPIDXFieldName(5), rs));
            e.Tax_Code = ToInt(SQLGetValue(GRPIDXFieldName(4), rs));
            e.Pass = ToInt(SQLGetValue(GRPIDXFieldName(6), rs));
            e.Group_No = ToLong(SQLGetValue(GRPIDXFieldName(7), rs));
        },
        QStringLiteral("SQL Read Error"), Thing(position));
    GRPIDXCloseRead();
}

bool GRPIDXSQLExist(qint32 position) {
    return Module().Exists(SelectText(GRPIDXFieldName(2), kTable, Where(position)),
                           QStringLiteral("SQL Record Exist Error"), Thing(position));
}

// An existing row is read twice before the write: once for this choice, and once in
// GRPIDXSQLUpdate to find the columns that differ.
bool GRPIDXSQLWrite(qint32 position, const COAIdxEntry& entry) {
    return GRPIDXSQLExist(position) ? GRPIDXSQLUpdate(position, entry) : GRPIDXSQLAdd(position, entry);
}

bool GRPIDXSQLAdd(qint32 position, const COAIdxEntry& e) {
    QStringList columns;
    for (int i = 1; i <= 7; ++i)
        columns << GRPIDXFieldName(i);
    // Must follow the column numbers 1 to 7, in which Tax_Code comes before Group_Type, the
    // reverse of the struct. Both are short integers, so a swap would be stored without an error.
    const QStringList literals = {SQLQuoteInt(static_cast<qint16>(CurEntityNo)),
                                  SQLQuoteLong(position),
                                  SQLQuoteLong(e.Account_Code),
                                  SQLQuoteInt(e.Tax_Code),
                                  SQLQuoteInt(e.Group_Type),
                                  SQLQuoteInt(e.Pass),
                                  SQLQuoteLong(e.Group_No)};
    return TrappedWrite(InsertText(kTable, columns, literals), QStringLiteral("SQL Add Error"), position);
}

bool GRPIDXSQLUpdate(qint32 position, const COAIdxEntry& e) {
    // Over the entry as stored when called (a caller that read nothing to decide on): only the
    // columns that differ are sent.
    COAIdxEntry stored;
    // This fresh read is the base of the comparison. A caller that decided on values it read
    // earlier should pass those to GRPIDXSQLUpdateChanged instead, or a change made in between
    // goes unnoticed.
    GRPIDXSQLRead(position, stored);
    return GRPIDXSQLUpdateChanged(position, stored, e).Stored();
}

namespace {
// One short column of the rows the where clause picks; the box names the first position.
bool UpdateShortColumn(int column, qint16 value, const QString& where, const QString& phrase, qint32 first) {
    // By key alone: a folder's rows set alike, inside the chart unit that holds the chart's
    // lock row; a single entry changed from a value shown goes through GRPIDXSQLUpdateChanged.
    return TrappedWrite(
        UpdateText(kTable, {SQLSetText(GRPIDXFieldName(column), QString::number(value))}, where), phrase,
        first);
}
} // namespace

bool GRPIDXSQLUpdateTaxCode(qint32 position, qint16 taxCode) {
    return UpdateShortColumn(4, taxCode, Where(position), QStringLiteral("SQL Update TaxCode Error"),
                             position);
}

// Sets the rows with one statement, headings included, since the condition looks at positions and
// not at Group_Type. An error names only the first position.
bool GRPIDXSQLUpdateTaxCodeRange(qint32 first, qint32 last, qint16 taxCode) {
    return UpdateShortColumn(4, taxCode, RangeWhere(first, last),
                             QStringLiteral("SQL Update Range for TaxCode Error"), first);
}

// The section is stored in the Pass column, number 6.
bool GRPIDXSQLUpdateSection(qint32 position, qint16 section) {
    return UpdateShortColumn(6, section, Where(position), QStringLiteral("SQL Update Section Error"),
                             position);
}

bool GRPIDXSQLUpdateSectionRange(qint32 first, qint32 last, qint16 section) {
    return UpdateShortColumn(6, section, RangeWhere(first, last),
                             QStringLiteral("SQL Update Range for Section Error"), first);
}

// Trusts the number kept in row 0 and does not count rows. A missing row 0 gives 0, the same as an
// empty chart.
qint32 GRPIDXSQLCount() {
    COAIdxEntry row0;
    GRPIDXSQLRead(0, row0);
    return row0.Account_Code;
}

// Reads the table each time, so a caller can compare the count it loaded with the stored one and
// learn that entries were added or removed. A move leaves the count alone and is not noticed here;
// the digest covers that.
bool GRPIDXCountChanged(qint32 count) {
    return GRPIDXSQLCount() != count;
}

// Looks for accounts only, because Group_No of a heading is a number from another table and may
// equal an account number. 0 can stand for "none" since position 0 is the count row.
qint32 GRPIDXSQLFind(qint32 accountNo) {
    RecordsetVar& rs = Module().Rs();
    const QString sql = SQLAddSemicolon(QStringLiteral("SELECT Index_No FROM COAIdx WHERE Entity_No = ") +
                                        Entity() + QStringLiteral(" AND Group_No = ") +
                                        QString::number(accountNo) + QStringLiteral(" AND Group_Type >= 4"));
    qint32 result = 0;
    int retries = 0;
    for (;;) { // a busy retry starts here again
        GRPIDXOpenRead();
        // The step number lets an answer in the error box resume at the right place: Retry repeats
        // the failed step, Ignore goes to the next, Abort leaves with the result so far.
        int step = 0; // 0 open the query, 1 read the position, 2 done
        bool restart = false;
        while (step < 2 && !restart) {
            try {
                if (step == 0) {
                    // Run here, not through the query runner: a busy database has its own rule.
                    const db::LockType lock = rs ? rs->GetLockType() : db::lockReadOnly;
                    // A new recordset replaces the shared one, with the lock type taken from the
                    // old one just before it goes.
                    rs = std::make_unique<db::Recordset>(SQLConn(), lock);
                    if (SQLLogOn()) SQLLog(lock, sql);
                    rs->Open(sql);
                } else {
                    RequireRs(rs);
                    result = rs->RecordCount() < 1 ? 0 : SQLGetLong(GRPIDXFieldName(2), rs);
                }
                ++step;
            } catch (const db::DbError& e) {
                SQLLogError(rs ? rs->GetLockType() : 0, e);
                // Tested before the busy rule: repeating one query cannot bring back a lost unit,
                // and waiting would only delay its owner. The 0 given here does not mean that the
                // account has no entry.
                if (SQLConn().EnclosingUnitLost()) { // its owner starts the unit of work again
                    result = 0;
                    break;
                }
                if (e.Number() == -2147467259 || e.Number() == -2147217885) {
                    ++retries;
                    // The first three busy errors wait 1, 2 and 3 seconds, 6 in all; the fourth
                    // gives up. The count covers both steps, as it is set outside the outer loop.
                    if (retries <= 3) {
                        if (SQLLogOn())
                            SQLLog(0, Num(retries) + QStringLiteral(" Retry Insert ") + kTable +
                                          Num(CurEntityNo) + Num(accountNo));
                        vb::DoEvents();
                        vb::Pause(retries);
                        // Ends the inner loop, so the query is opened anew from step 0 even when
                        // the error came while reading the position.
                        restart = true;
                        continue;
                    }
                    if (SQLLogOn())
                        SQLLog(rs ? rs->GetLockType() : 0,
                               QStringLiteral("Abort, assume IndexNo = 0 for query ") + sql);
                    result = 0;
                    break;
                }
                const int answer =
                    vb::MsgBox(ErrorBoxText(QStringLiteral("SQL Record Exist Error"), e, Thing(accountNo)),
                               vb::vbAbortRetryIgnore);
                // The step is unchanged, so the same one runs again, without counting towards the
                // busy retries.
                if (answer == vb::vbRetry) continue;
                if (answer == vb::vbAbort) break;
                // After an ignored open error the read step still runs; if the recordset is not
                // open, RequireRs raises an error of its own and the box comes again.
                ++step; // Ignore: the next step
            }
        }
        if (restart) continue;
        GRPIDXCloseRead();
        return result;
    }
}

// Filters on the account and on Group_Type as GRPIDXSQLFind does, so a heading with the same
// number is not taken. The 0 set at the start is also the answer when the read fails, so 0 does
// not prove that the account has no tax code.
qint16 GRPIDXSQLReadTaxCode(qint32 accountNo) {
    RecordsetVar& rs = Module().Rs();
    qint16 tax = 0;
    GRPIDXOpenRead();
    Module().Query(SelectText(QStringLiteral("*"), kTable,
                              QStringLiteral("Group_No = ") + QString::number(accountNo) +
                                  QStringLiteral(" AND Group_Type >= 4 AND Entity_No = ") + Entity()));
    TrapStep(
        [&] {
            RequireRs(rs);
            tax = rs->RecordCount() == 0 ? 0 : ToInt(SQLGetValue(GRPIDXFieldName(4), rs));
        },
        QStringLiteral("SQL Read Act Tax Error"), QStringLiteral("for Act#:") + Num(accountNo));
    GRPIDXCloseRead();
    return tax;
}

bool GRPIDXSQLReadRange(qint32 first, qint32 last, std::vector<COAIdxEntry>& rows) {
    // Starts with every place at 0, which is what a missing row is to read as. Positions 3 to 5
    // give three places; a range with last below first gives none and counts as complete.
    rows.assign(size_t(std::max<qint32>(last - first + 1, 0)), COAIdxEntry{});
    if (last < first) return true;
    // Needs no ORDER BY, as each row is put in place by its own Index_No. Errors are not trapped
    // here, so a DbError goes on to the caller.
    QSqlQuery q = SQLConn().Run(QStringLiteral("SELECT Index_No, Account_Code, Group_Type, Tax_Code, Pass, Group_No "
                                               "FROM COAIdx WHERE Entity_No = ? AND Index_No BETWEEN ? AND ?"),
                                {qlonglong(CurEntityNo), qlonglong(first), qlonglong(last)});
    size_t seen = 0;
    while (q.next()) {
        const qint32 i = q.value(0).toInt();
        if (i < first || i > last) continue;
        COAIdxEntry& e = rows[size_t(i - first)];
        e.Account_Code = q.value(1).toInt();
        e.Group_Type = qint16(q.value(2).toInt());
        e.Tax_Code = qint16(q.value(3).toInt());
        e.Pass = qint16(q.value(4).toInt());
        e.Group_No = q.value(5).toInt();
        ++seen;
    }
    // Relies on one row per position. For 3 to 5 with position 4 missing, two rows are seen
    // against three places: rows[1] stays 0 and the result is false.
    return seen == rows.size();
}

namespace {
// Used for both the read and the wanted values, so the two lists name the same columns in the same
// order. A new column must be added here or its changes are not written.
ColumnValues EntryValues(const COAIdxEntry& e) {
    return {{GRPIDXFieldName(3), e.Account_Code},
            {GRPIDXFieldName(4), e.Tax_Code},
            {GRPIDXFieldName(5), e.Group_Type},
            {GRPIDXFieldName(6), e.Pass},
            {GRPIDXFieldName(7), e.Group_No}};
}
} // namespace

// Entity and position form the key and are not among the compared values, so this cannot move an
// entry; use GRPIDXMove for that.
RowWrite GRPIDXSQLUpdateChanged(qint32 position, const COAIdxEntry& read, const COAIdxEntry& wanted) {
    RowImage image;
    image.table = kTable;
    image.key = {{GRPIDXFieldName(1), qint64(CurEntityNo)}, {GRPIDXFieldName(2), qint64(position)}};
    image.values = EntryValues(read);
    // Declares that the row exists, which the caller vouches for by having read it in this unit.
    image.found = true;
    return WriteChangedColumns(image, EntryValues(wanted));
}

quint64 GRPIDXSQLDigest() {
    if (!SQLConnected()) return 0;
    QSqlQuery q;
    try {
        // The left joins keep entries whose name row is missing. The Group_Type conditions let an
        // account take its name from Accounts and a heading from COA, even when their numbers are
        // equal. The sort is needed because the digest depends on the order of the rows.
        q = SQLConn().Run(
            QStringLiteral("SELECT i.Index_No, i.Group_No, i.Group_Type, i.Account_Code, i.Tax_Code, i.Pass, "
                           "a.Account_Name, g.Group_Name FROM COAIdx i LEFT JOIN Accounts a ON a.Entity_No = "
                           "i.Entity_No AND a.Account_No = i.Group_No AND i.Group_Type >= 4 LEFT JOIN COA g ON "
                           "g.Entity_No = i.Entity_No AND g.Group_No = i.Group_No AND i.Group_Type < 4 WHERE "
                           "i.Entity_No = ? ORDER BY i.Index_No"),
            {qlonglong(CurEntityNo)});
    } catch (const db::DbError&) {
        return 0;
    }
    // Starting from a value other than 0 keeps a chart without rows apart from the 0 that reports
    // a failure.
    quint64 h = 1469598103934665603ull;
    // Each value is folded into the running result before the multiplication, so the same values
    // in another order give another digest. The unsigned product wraps at 64 bits, which is
    // intended and well defined.
    auto mix = [&h](quint64 v) { h = (h ^ v) * 1099511628211ull; };
    while (q.next()) {
        for (int c = 0; c <= 5; ++c)
            mix(quint64(q.value(c).toLongLong()));
        // Spaces around a name do not count, and a missing name reads as empty. Qt does not
        // promise the same qHash in every version, so compare digests within a run and do not
        // store them.
        mix(qHash(q.value(6).toString().trimmed()));
        mix(qHash(q.value(7).toString().trimmed()));
    }
    return h;
}

// ---- Maintenance ----

const OrderedIndexMember& COAIdxMember() {
    // Built once and shared. The lock query is a function and not a fixed text, so it asks for the
    // current entity at each use and stays right after a switch to another entity.
    static const OrderedIndexMember member = [] {
        OrderedIndexMember m;
        m.table = kTable;
        m.countColumn = QStringLiteral("Account_Code");
        m.holdColumn = QStringLiteral("Account_Code");
        m.lockQuery = [](qint32 key) {
            return QStringLiteral("SELECT *  FROM COAIdx WHERE Entity_No = ") + Entity() +
                   QStringLiteral(" AND Group_No = ") + QString::number(key) +
                   QStringLiteral(" AND Group_Type >= 4;");
        };
        m.insertLockQuery = m.lockQuery;
        // The ordered-index code gets an entry's position through this function, so 0 has to go on
        // meaning "no entry".
        m.find = GRPIDXSQLFind;
        m.updateAfterMoveDelete = false;
        m.indexWord = QStringLiteral("COA index");
        m.errorTail = QStringLiteral("for GRPIDX");
        m.movedText =
            QStringLiteral("Account has been moved in the Chart of Accounts.\r\nReselect account and try "
                           "move again.");
        m.movedTrace = QStringLiteral("Account has been moved in the Chart of Accounts. ");
        return m;
    }();
    return member;
}

namespace {
// The columns go by name, so their order here is free. The arguments go by place: groupType,
// taxCode and pass share one type, and a swap would compile. Entity and position are not in the
// list, as they are the key of the row.
OrderedIndexEntry Entry(qint32 accountCode, qint16 groupType, qint16 taxCode, qint16 pass, qint32 groupNo) {
    OrderedIndexEntry e;
    e.key = groupNo;
    e.columns = {{QStringLiteral("Account_Code"), accountCode},
                 {QStringLiteral("Tax_Code"), taxCode},
                 {QStringLiteral("Group_Type"), groupType},
                 {QStringLiteral("Pass"), pass},
                 {QStringLiteral("Group_No"), groupNo}};
    return e;
}
} // namespace

// Packs the values and leaves the renumbering and the count to OrderedIndexAdd; the caller changes
// its own arrays only after looking at the result.
IndexResult GRPIDXAdd(qint32 position, qint32 accountCode, qint16 groupType, qint16 taxCode, qint16 pass,
                      qint32 groupNo) {
    return OrderedIndexAdd(COAIdxMember(), position, Entry(accountCode, groupType, taxCode, pass, groupNo));
}

// Goes by account number and not by position, so a position that has become stale in the caller's
// arrays cannot pick the wrong entry.
IndexResult GRPIDXDelete(qint32 groupNo) {
    return OrderedIndexDelete(COAIdxMember(), groupNo);
}

// Takes the old position first, whereas GRPIDXSQLMove takes it near the end. Both are plain whole
// numbers, so keep the order in mind when changing a call from one to the other.
IndexResult GRPIDXMove(qint32 oldPosition, qint32 newPosition, qint32 accountCode, qint16 groupType,
                       qint16 taxCode, qint16 pass, qint32 groupNo, bool& moved) {
    return GRPIDXSQLMove(newPosition, accountCode, groupType, taxCode, pass, groupNo, oldPosition, moved);
}

IndexResult GRPIDXSQLInsertAt(qint32 position, qint32 accountCode, qint16 groupType, qint16 taxCode,
                              qint16 pass, qint32 groupNo, qint16 shift) {
    return OrderedIndexInsertAt(COAIdxMember(), position,
                                Entry(accountCode, groupType, taxCode, pass, groupNo), shift);
}

IndexResult GRPIDXSQLRemove(qint32 groupNo, qint16 shift) {
    return OrderedIndexRemove(COAIdxMember(), groupNo, shift);
}

// The old position is the caller's view of where the entry stands. The member's movedText is the
// message for an account that has since gone elsewhere.
IndexResult GRPIDXSQLMove(qint32 newPosition, qint32 accountCode, qint16 groupType, qint16 taxCode,
                          qint16 pass, qint32 groupNo, qint32 oldPosition, bool& moved) {
    return OrderedIndexMove(COAIdxMember(), newPosition,
                            Entry(accountCode, groupType, taxCode, pass, groupNo), oldPosition, moved);
}

// Clears only the loader's flag; no table or array is touched.
void ResetGRPIDXNotes() {
    g_stopMsgs = false;
}

} // namespace mv
