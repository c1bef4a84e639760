/*
 * Keeps the listing order of the payees of the entity in CurEntityNo. Plain reads go through one
 * shared table module; reads that belong to a unit of work run as cached statements on the
 * connection, with locks on MariaDB. Changes are handed to the general ordered-index routines,
 * which learn from PayeeIdxMember which table, columns, queries and texts to use. A unit that
 * decides a place first locks the count row and then looks positions up with the locking find. Row
 * 0 stores the count in the payee column, so a search by payee number must leave that row out.
 */
#include "data/transactions/payee_index.h"

#include "data/core/field_readers.h"
#include "data/core/row_image.h"
#include "data/core/table_module.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/transactions/table_helpers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"

namespace mv {

namespace {
const QString kTable = QStringLiteral("PayeeIdx");
// The null at the front makes column numbers start at 1: 2 is Pay_No and 3 is Index_No.
const char* const kColumns[] = {nullptr, "Entity_No", "Pay_No", "Index_No"};

// Passed to AskContinueMessages with each out-of-order note and kept between loads until
// ResetPayIdxNotes clears it.
bool g_stopOutOfOrder = false;

TableModule& Module() {
    static TableModule module(kTable, PAYIDXFieldName);
    return module;
}
} // namespace

QString PAYIDXFieldName(int index) {
    return ColumnName(kColumns, index, QStringLiteral(" for PAYIDXFieldName$()"));
}

QString PAYIDXKeyWhere(qint32 entityNo, qint32 position) {
    return KeyWhere({{PAYIDXFieldName(1), entityNo}, {PAYIDXFieldName(3), position}});
}

void PAYIDXOpenRead() {
    Module().OpenRead();
}
void PAYIDXCloseRead() {
    Module().CloseRead();
}

// The returned value is taken from the recordset before the scope object ends. Position 0 gives
// the count instead of a payee.
qint32 PAYIDXSQLReadPay(qint32 position) {
    TableModule& m = Module();
    const TableModule::ReadScope reading(m);
    m.Query(SelectText(QStringLiteral("*"), kTable, PAYIDXKeyWhere(CurEntityNo, position)));
    return SQLGetLong(PAYIDXFieldName(2), m.Rs());
}

// This is the stored count; the rows themselves are not counted.
qint32 PAYIDXSQLCount() {
    return PAYIDXSQLReadPay(0);
}

// The result stays 0 unless a row was read, so 0 stands for an unlisted payee and for a failed
// read alike.
qint32 PAYIDXSQLFind(qint32 payNo) {
    TableModule& m = Module();
    qint32 position = 0;
    m.OpenRead();
    // Position 0 holds the count in its Pay_No: a payee whose number equals the count is not there.
    m.Query(QStringLiteral("SELECT Index_No FROM PayeeIdx WHERE Entity_No = ") +
            QString::number(CurEntityNo) + QStringLiteral(" AND Pay_No = ") + QString::number(payNo) +
            QStringLiteral(" AND Index_No > 0"));
    TrapStep(
        [&] {
            RequireRecordset(m.Rs());
            if (m.Rs()->RecordCount() <= 0) return;
            position = SQLGetLong(PAYIDXFieldName(3), m.Rs());
        },
        QStringLiteral("SQL Record Exist Error"), QStringLiteral("for PAYIDX:") + vb::Str(payNo));
    m.CloseRead();
    return position;
}

qint32 PAYIDXSQLFindLocked(qint32 payNo) {
    CheckConnection();
    // The plain find traps its own errors; the MariaDB path below has no trap, so its errors leave
    // this function.
    if (SQLConn().GetEngine() != db::Engine::MariaDB) return PAYIDXSQLFind(payNo);
    static const QString sql =
        LockingRead(QStringLiteral("SELECT Index_No FROM PayeeIdx WHERE Entity_No = ? AND Pay_No = ? AND Index_No > 0"),
                    ReadLock::Share);
    const auto result = SQLConn().RunCached(sql, {QVariant::fromValue<qint64>(CurEntityNo), payNo});
    return result.rows.empty() ? 0 : qint32(result.rows.front()[0].toLongLong());
}

quint64 PAYIDXSQLDigest(qint32& count) {
    // The LEFT JOIN keeps index rows that have no payee record, such as row 0. The sort is needed
    // because the hash depends on the order of the rows.
    static const QString sql = QStringLiteral(
        "SELECT i.Index_No, i.Pay_No, p.Pay_Name, p.Pay_For FROM PayeeIdx i LEFT JOIN Payee p ON "
        "p.Entity_No = i.Entity_No AND p.Pay_No = i.Pay_No WHERE i.Entity_No = ? ORDER BY i.Index_No");
    db::Connection::CachedResult result;
    long errorNumber = 0;
    // A failed read leaves -1 here, which tells it from an index without rows, where the count is
    // 0.
    count = -1;
    if (!SQLQueryKept(sql, {QVariant::fromValue<qint64>(CurEntityNo)}, result, errorNumber, true)) return 0;
    // FNV-1a over every row's texts: any rename, delete, move or new entry changes it.
    quint64 h = 1469598103934665603ULL;
    const auto mix = [&h](const QString& text) {
        for (const QChar c : text) {
            h ^= c.unicode();
            h *= 1099511628211ULL;
        }
        // A separator closes each text. Without it, place 1 with payee 23 and place 12 with payee
        // 3 would both feed in "123".
        h ^= 0x1f;
        h *= 1099511628211ULL;
    };
    count = 0;
    for (const auto& row : result.rows) {
        const qint64 place = row[0].toLongLong();
        // Row 0 holds the count in its Pay_No, not a payee.
        if (place == 0) count = qint32(row[1].toLongLong());
        mix(QString::number(place));
        mix(QString::number(row[1].toLongLong()));
        // If a payee's number equals the count, the join gives row 0 that payee's name, so the
        // texts are taken from the other rows only.
        if (place > 0) {
            mix(row[2].toString().trimmed());
            mix(row[3].toString().trimmed());
        }
    }
    return h;
}

void PAYIDXSQLLockCount() {
    if (SQLConn().GetEngine() != db::Engine::MariaDB) return;
    static const QString sql =
        QStringLiteral("SELECT Pay_No FROM PayeeIdx WHERE Entity_No = ? AND Index_No = 0 FOR UPDATE");
    // The result is not used; the statement runs for its lock. It must run inside an open
    // transaction, because the lock ends with it.
    SQLConn().RunCached(sql, {QVariant::fromValue<qint64>(CurEntityNo)});
}

void PAYIDXSQLReadAll(PayIdxList& list) {
    TableModule& m = Module();
    int retry = 0;
    for (;;) { // one pass; an out-of-order row starts a new one (three times)
        const qint32 n = PAYIDXSQLReadPay(0);
        // The list only grows. With 11 elements and a count of 7, elements 8 to 10 keep their old
        // values, so element 0 says how far the list is valid.
        if (static_cast<qint64>(list.size()) - 1 < n) list.assign(static_cast<size_t>(n) + 1, 0);
        if (!list.empty()) list[0] = n;
        m.OpenRead();
        m.Query(QStringLiteral("SELECT *  FROM PayeeIdx WHERE Entity_No = ") + QString::number(CurEntityNo) +
                QStringLiteral(" ORDER BY Index_No"));
        if (n < 1 || !m.Rs()) {
            m.CloseRead();
            return;
        }
        RecordsetVar& r = m.Rs();
        bool again = false;
        // The pass starts at row 0, so the count row is checked for its place too and its Pay_No
        // is stored in element 0 again.
        for (qint32 i = 0; i <= n; ++i) {
            if (r->Eof()) {
                vb::MsgBox(QStringLiteral("EOF before # of PAY index records") + vb::Str(i) + vb::Str(n),
                           vb::vbOKOnly);
                m.CloseRead();
                return;
            }
            const qint32 payNo = SQLGetLong(PAYIDXFieldName(2), r);
            list[i] = payNo;
            const qint32 indexNo = SQLGetLong(PAYIDXFieldName(3), r);
            // Rows are stored by their turn, not by their Index_No: with positions 0, 1, 3 the
            // payee at 3 lands in element 2.
            if (indexNo != i) {
                const QString text = QStringLiteral("PAY Idx out of order at ") + vb::Str(i) +
                                     QStringLiteral(" for Pay#:") + vb::Str(payNo) +
                                     QStringLiteral(" retry=") + vb::Str(retry);
                if (SQLLogOn()) SQLLog(0, text);
                // On true this pass is dropped and the count is read again too, as a renumbering
                // may have changed it. On false the user is told and loading goes on with the rows
                // as they come.
                if (WaitToReload(retry)) {
                    again = true;
                    break;
                }
                AskContinueMessages(text, g_stopOutOfOrder);
            }
            r->MoveNext();
        }
        m.CloseRead();
        if (!again) return;
    }
}

const OrderedIndexMember& PayeeIdxMember() {
    // Built once, but the query functions read CurEntityNo when called, so the descriptor stays
    // right after a change of entity.
    static const OrderedIndexMember member = [] {
        OrderedIndexMember m;
        m.table = kTable;
        m.countColumn = QStringLiteral("Pay_No");
        m.holdColumn = QStringLiteral("Pay_No");
        m.insertLockQuery = [](qint32 key) {
            return QStringLiteral("SELECT *  FROM PayeeIdx WHERE Entity_No = ") +
                   QString::number(CurEntityNo) + QStringLiteral(" AND Pay_No = ") + QString::number(key) +
                   QStringLiteral(";");
        };
        // Index_No > 0 leaves out the count row: with 12 payees listed, payee 12 would otherwise
        // match row 0 as well.
        m.lockQuery = [](qint32 key) {
            return QStringLiteral("SELECT *  FROM PayeeIdx WHERE Entity_No = ") +
                   QString::number(CurEntityNo) + QStringLiteral(" AND Pay_No = ") + QString::number(key) +
                   QStringLiteral(" AND Index_No > 0 ;");
        };
        m.find = PAYIDXSQLFindLocked;
        m.updateAfterMoveDelete = true;
        m.indexWord = QStringLiteral("Payee index");
        m.errorTail = QStringLiteral("for PAYIDX");
        m.movedText =
            QStringLiteral("Payee has been moved in the Payee index.\r\nReselect payee and try move again.");
        m.movedTrace = QStringLiteral("Payee has been moved in the Payee index. ");
        return m;
    }();
    return member;
}

namespace {
OrderedIndexEntry Entry(qint32 payNo) {
    return KeyOnlyEntry(QStringLiteral("Pay_No"), payNo);
}
} // namespace

IndexResult PAYIDXAdd(qint32 position, qint32 payNo) {
    return OrderedIndexAdd(PayeeIdxMember(), position, Entry(payNo));
}

IndexResult PAYIDXDelete(qint32 payNo) {
    return OrderedIndexDelete(PayeeIdxMember(), payNo);
}

// The old position comes first here, but the new one comes first in PAYIDXSQLMove; both are plain
// numbers, so the compiler won't notice a mix-up.
IndexResult PAYIDXMove(qint32 oldPosition, qint32 newPosition, qint32 payNo, bool& moved) {
    return PAYIDXSQLMove(newPosition, payNo, oldPosition, moved);
}

IndexResult PAYIDXSQLInsertAt(qint32 position, qint32 payNo, qint16 shift) {
    return OrderedIndexInsertAt(PayeeIdxMember(), position, Entry(payNo), shift);
}

IndexResult PAYIDXSQLRemove(qint32 payNo, qint16 shift) {
    return OrderedIndexRemove(PayeeIdxMember(), payNo, shift);
}

IndexResult PAYIDXSQLMove(qint32 newPosition, qint32 payNo, qint32 oldPosition, bool& moved) {
    return OrderedIndexMove(PayeeIdxMember(), newPosition, Entry(payNo), oldPosition, moved);
}

void ResetPayIdxNotes() {
    g_stopOutOfOrder = false;
}

} // namespace mv
