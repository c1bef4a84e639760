/*
 * Reads the AccountIdx table and tells when its copy ActIdxList has fallen behind. LoadActIdx
 * fills the list and then takes a digest of the stored rows; ActIdxListStale compares the table's
 * count and digest with those, and FirstFreeActNo reloads on a difference before it looks for a
 * number. The reads by position share one module recordset, opened and closed around each, so one
 * must end before the next begins. Name lookups go another way: they read positions and names in
 * one joined statement and leave the list alone.
 */
#include "data/accounts/account_index.h"

#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "data/accounts/accounts_table.h"
#include "data/core/table_module.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/numbers.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace mv {

ActIdxArray ActIdxList;

namespace {
const QString kTable = QString::fromLatin1(kAccountIdxTable);
bool g_stopMsgs = false;
quint64 g_loadedDigest = 0;

TableModule& Module() {
    static TableModule module(kTable, ACTIDXFieldName);
    return module;
}
} // namespace

QString ActNameKey(const QString& name) {
    constexpr int kWidth = 255;
    const QString upper = name.toUpper();
    // A name that fills the width is cut, so two names that differ only after character 255 get
    // the same key.
    if (upper.size() >= kWidth) return upper.left(kWidth);
    return upper + QString(kWidth - upper.size(), QLatin1Char(' '));
}

QString ACTIDXFieldName(int index) {
    static const char* const names[] = {nullptr, "Entity_No", "Account_No", "Index_No"};
    return ColumnName(names, index, QStringLiteral(" for ACTIDXFieldName$()"));
}

QString ACTIDXKeyWhere(long entity, qint32 position) {
    return KeyWhere({{ACTIDXFieldName(1), entity}, {ACTIDXFieldName(3), position}});
}

void ACTIDXOpenRead() {
    Module().OpenRead();
}
void ACTIDXCloseRead() {
    Module().CloseRead();
}
RecordsetVar& ACTIDXReadRs() {
    return Module().Rs();
}

void ACTIDXSQLReadAcct(qint32 position, qint32& account) {
    ACTIDXOpenRead();
    Module().Query(SelectText(QStringLiteral("*"), kTable, ACTIDXKeyWhere(CurEntityNo, position)));
    account = SQLGetLong(ACTIDXFieldName(2), Module().Rs());
    ACTIDXCloseRead();
}

qint32 ACTIDXSQLCount() {
    qint32 count = 0;
    ACTIDXSQLReadAcct(0, count);
    return count;
}

qint32 ACTIDXSQLFind(qint32 account) {
    qint32 position = 0;
    ACTIDXOpenRead();
    // The count row at position 0 keeps the count in Account_No, so without the bound on Index_No
    // a count of 12 would be found as account 12.
    Module().Query(SelectText(ACTIDXFieldName(3), kTable,
                              KeyWhere({{ACTIDXFieldName(1), CurEntityNo}, {ACTIDXFieldName(2), account}}) +
                                  QStringLiteral(" AND ") + ACTIDXFieldName(3) + QStringLiteral(" > 0 ")));
    TrapStep(
        [&] {
            RecordsetVar& rs = Module().Rs();
            RequireRecordset(rs);
            if (rs->RecordCount() > 0) position = SQLGetLong(ACTIDXFieldName(3), rs);
        },
        QStringLiteral("SQL Record Exist Error"),
        QStringLiteral("for ACTIDX:") + vb::Str(static_cast<long long>(account)));
    ACTIDXCloseRead();
    return position;
}

void ACTIDXSQLReadAll(ActIdxArray& list, RecordsetVar* clone, bool wantClone) {
    int retry = 0;
    const QString sql =
        SelectText(QStringLiteral("*"), kTable, KeyWhere({{ACTIDXFieldName(1), CurEntityNo}})) +
        QStringLiteral(" ORDER BY ") + ACTIDXFieldName(3);
    for (;;) { // one pass per load; an out-of-order row may start it again
        // The count is read through the same module recordset, so this has to be finished before
        // the recordset is opened for the rows.
        const qint32 count = ACTIDXSQLCount();
        // The sizes are compared signed: an empty list gives 0 - 1 = -1, so even a count of 0
        // makes one element. Unsigned arithmetic would wrap to a huge number and skip the growth.
        if (static_cast<qint64>(count) > static_cast<qint64>(list.size()) - 1)
            list.assign(static_cast<size_t>(count) + 1, 0);
        if (!list.empty()) list[0] = count;

        ACTIDXOpenRead();
        Module().Query(sql);
        RecordsetVar& rs = Module().Rs();
        if (wantClone && clone)
            *clone = rs ? std::make_unique<db::Recordset>(rs->Clone(rs->GetLockType())) : nullptr;
        if (count <= 0 || !rs) {
            ACTIDXCloseRead();
            return;
        }
        if (rs->RecordCount() > 0) rs->MoveFirst();
        bool again = false;
        for (qint32 i = 0; i <= count; ++i) {
            // The rows are sorted by position, so the pass at 0 reads the count row and stores the
            // count in element 0 again; after it, element and position run together.
            list[i] = SQLGetLong(ACTIDXFieldName(2), rs);
            if (SQLGetLong(ACTIDXFieldName(3), rs) != i) {
                const QString message = QStringLiteral("ACT Idx out of order at ") + vb::Str(i) +
                                        QStringLiteral(" for Acct#:") + vb::Str(list[i]) +
                                        QStringLiteral(" retry=") + vb::Str(retry);
                if (SQLLogOn()) SQLLog(0, message);
                // The counter outlives a reload, so at most three restarts happen per call. After
                // that the row is kept where it was read and the user is told.
                if (retry < 3) {
                    ++retry;
                    vb::DoEvents();
                    vb::Pause(retry);
                    again = true;
                    break;
                }
                AskContinueMessages(message, g_stopMsgs);
            }
            if (i < count) {
                if (!rs->Eof()) rs->MoveNext();
                if (rs->Eof()) {
                    const QString text =
                        QStringLiteral("EOF before # of ACT index records") + vb::Str(i) + vb::Str(count);
                    vb::MsgBox(text, vb::vbOKOnly);
                    if (SQLLogOn()) SQLLog(0, text);
                    // Keep only what was read: a count past the rows would hand stale
                    // account numbers to every caller.
                    list[0] = i;
                    // With a count of 5 and rows 0 to 3 only, the end is met at i = 3: element 0
                    // becomes 3, and elements 4 and 5 are cleared.
                    std::fill(list.begin() + i + 1, list.begin() + count + 1, 0);
                    ACTIDXCloseRead();
                    return;
                }
            }
        }
        if (again) {
            ACTIDXCloseRead();
            continue;
        }
        ACTIDXCloseRead();
        return;
    }
}

void LoadActIdx() {
    ACTIDXSQLReadAll(ActIdxList, nullptr, false);
    // The digest belongs to the list just loaded; ActIdxListStale relies on the two being renewed
    // together.
    g_loadedDigest = ACTIDXSQLDigest();
}

qint32 NamedActIdx::PositionOf(qint32 account) const {
    for (size_t i = 1; i < accounts.size(); ++i)
        if (accounts[i] == account) return qint32(i);
    return 0;
}

namespace {

// The left join keeps an index row whose account is missing, with a null name. An inner join would
// drop it and shift the later entries to lower positions.
QSqlQuery NamedIndexRows() {
    return SQLConn().Run(QStringLiteral("SELECT i.Index_No, i.Account_No, a.Account_Name FROM AccountIdx i LEFT JOIN "
                                        "Accounts a ON a.Entity_No = i.Entity_No AND a.Account_No = i.Account_No "
                                        "WHERE i.Entity_No = ? AND i.Index_No > 0 ORDER BY i.Index_No"),
                         {qlonglong(CurEntityNo)});
}

} // namespace

NamedActIdx ACTIDXSQLReadNamed() {
    NamedActIdx index;
    QSqlQuery q = NamedIndexRows();
    while (q.next()) {
        // Entries are appended by row, not placed by Index_No, so element i stands for position i
        // as long as the stored positions run from 1 without gaps.
        index.accounts.push_back(q.value(1).toInt());
        index.keys.push_back(ActNameKey(q.value(2).toString().trimmed()));
    }
    return index;
}

qint32 ACTIDXPlaceOfName(const NamedActIdx& index, const QString& name, qint32 except, qint32& heldBy) {
    const QString key = ActNameKey(name.trimmed());
    heldBy = 0;
    qint32 place = 1;
    bool placed = false;
    // For the keys A, C, D and the name B, A raises the place to 2 and C stops it there. The loop
    // still runs to the end, since an entry with the same key may stand later in an index out of
    // order. An excepted account is skipped without being counted, so the place is one in the
    // index without it.
    for (qint32 i = 1; i <= index.Count(); ++i) {
        if (index.accounts[size_t(i)] == except) continue;
        const QString& k = index.keys[size_t(i)];
        if (k == key) heldBy = index.accounts[size_t(i)];
        // The first entry that does not sort before the name: the place of a sorted index's
        // search, and the nearest sound place in one another user left out of order.
        if (!placed && !(k < key)) placed = true;
        if (!placed) ++place;
    }
    return place;
}

qint32 ACTIDXSQLPlaceOfNewName(const QString& name, qint32& heldBy) {
    return ACTIDXPlaceOfName(ACTIDXSQLReadNamed(), name, 0, heldBy);
}

quint64 ACTIDXSQLDigest() {
    QSqlQuery q = NamedIndexRows();
    quint64 h = 1469598103934665603ull;
    // Multiplying after each exclusive-or makes the result depend on the order, so two accounts
    // that change places give another digest. Overflow just wraps in unsigned arithmetic.
    auto mix = [&h](quint64 v) { h = (h ^ v) * 1099511628211ull; };
    qint64 rows = 0;
    while (q.next()) {
        ++rows;
        mix(quint64(q.value(0).toLongLong()));
        mix(quint64(q.value(1).toLongLong()));
        // Blanks at the ends and letter case are left out, as in the name keys, so a rename that
        // changes only those gives the same digest.
        mix(qHash(q.value(2).toString().trimmed().toUpper()));
    }
    mix(quint64(rows));
    return h;
}

quint64 ActIdxLoadedDigest() {
    return g_loadedDigest;
}

bool ActIdxListStale() {
    const qint32 held = ActIdxList.empty() ? 0 : ActIdxList[0];
    return ACTIDXSQLCount() != held || ACTIDXSQLDigest() != g_loadedDigest;
}

bool ActIdxStopMsgs() {
    return g_stopMsgs;
}
void SetActIdxStopMsgs(bool stop) {
    g_stopMsgs = stop;
}

void GetMaxActNoinIdx(qint32& maxNo) {
    maxNo = 1;
    if (ActIdxList.empty()) return;
    // The count is capped by the elements present, and elements past the count are left out
    // because they may hold numbers from an earlier load.
    const qint64 count = std::min<qint64>(ActIdxList[0], static_cast<qint64>(ActIdxList.size()) - 1);
    for (qint64 i = 1; i <= count; ++i)
        if (ActIdxList[i] > maxNo) maxNo = ActIdxList[i];
}

qint32 MaxActNoinIdx() {
    qint32 maxNo = 1;
    GetMaxActNoinIdx(maxNo);
    return maxNo;
}

void FirstFreeActNo(qint32& accountNo) {
    if (ActIdxListStale()) LoadActIdx();
    const qint32 highest = MaxActNoinIdx();
    const qint32 live = ACTSQLCountLive();
    // Account numbers differ from one another, so 12 live accounts cannot all be listed in an
    // index whose highest number is 9.
    if (highest < live && IsTestMode())
        vb::MsgBox(QStringLiteral("Count of Accounts(") + vb::Str(static_cast<long long>(live)) +
                   QStringLiteral(") greater than Account Index(") + vb::Str(static_cast<long long>(highest)) +
                   QStringLiteral(")") + QStringLiteral("\r\n\r\n") +
                   QStringLiteral("Recommend running Rebuild Account Index."));
    // One flag per number up to highest + 1, which the index never holds.
    const qint32 n = highest + 1;
    std::vector<bool> used(size_t(n) + 1, false);
    const qint64 count = ActIdxList.empty() ? 0 : std::min<qint64>(ActIdxList[0], qint64(ActIdxList.size()) - 1);
    for (qint64 i = 1; i <= count; ++i)
        if (ActIdxList[size_t(i)] >= 1 && ActIdxList[size_t(i)] <= n) used[size_t(ActIdxList[size_t(i)])] = true;
    accountNo = 0;
    // With 2, 3 and 5 listed, n is 6 and the search stops at 4; with 2 and 3 listed it stops at 4
    // as well, which is then n itself. The search thus ends with a number.
    for (qint32 k = 2; k <= n; ++k)
        if (!used[size_t(k)]) {
            accountNo = k;
            return;
        }
}

} // namespace mv
