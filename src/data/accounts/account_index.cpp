#include "data/accounts/account_index.h"

#include "data/core/field_readers.h"
#include "data/accounts/accounts_table.h"
#include "data/core/table_module.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/numbers.h"

#include <algorithm>

namespace mv {

ActIdxArray ActIdxList;

namespace {
const QString kTable = QString::fromLatin1(kAccountIdxTable);
bool g_stopMsgs = false;

TableModule& Module() {
    static TableModule module(kTable, ACTIDXFieldName);
    return module;
}
} // namespace

QString ActNameKey(const QString& name) {
    constexpr int kWidth = 255;
    const QString upper = name.toUpper();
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
        const qint32 count = ACTIDXSQLCount();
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
            list[i] = SQLGetLong(ACTIDXFieldName(2), rs);
            if (SQLGetLong(ACTIDXFieldName(3), rs) != i) {
                const QString message = QStringLiteral("ACT Idx out of order at ") + vb::Str(i) +
                                        QStringLiteral(" for Acct#:") + vb::Str(list[i]) +
                                        QStringLiteral(" retry=") + vb::Str(retry);
                if (SQLLogOn()) SQLLog(0, message);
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
    const qint32 loaded = ActIdxList.empty() ? 0 : ActIdxList[0];
    if (ACTIDXSQLCount() != loaded) LoadActIdx();
    const qint32 highest = MaxActNoinIdx();
    const qint32 live = ACTSQLCountLive();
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
    for (qint32 k = 2; k <= n; ++k)
        if (!used[size_t(k)]) {
            accountNo = k;
            return;
        }
}

} // namespace mv
