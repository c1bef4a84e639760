#include "data/accounts/account_index_maint.h"

#include "data/accounts/account_index.h"
#include "platform/vb/vb_clock.h"
#include "shell/globals.h"

namespace mv {

namespace {

QString AccountRows(qint32 account) {
    return QStringLiteral("SELECT * ") + QStringLiteral(" FROM ") + QStringLiteral("AccountIdx") +
           QStringLiteral(" WHERE ") + QStringLiteral("Entity_No") + QStringLiteral(" = ") +
           QString::number(CurEntityNo) + QStringLiteral(" AND ") + QStringLiteral("Account_No") +
           QStringLiteral(" = ") + QString::number(account);
}

OrderedIndexEntry Entry(qint32 account) {
    OrderedIndexEntry e;
    e.key = account;
    e.columns = {{QStringLiteral("Account_No"), account}};
    return e;
}

} // namespace

const OrderedIndexMember& AccountIdxMember() {
    static const OrderedIndexMember member = [] {
        OrderedIndexMember m;
        m.table = QStringLiteral("AccountIdx");
        m.countColumn = QStringLiteral("Account_No");
        m.holdColumn = QStringLiteral("Index_No");
        m.insertLockQuery = AccountRows;
        m.lockQuery = [](qint32 account) {
            return AccountRows(account) + QStringLiteral(" AND ") + QStringLiteral("Index_No") +
                   QStringLiteral(" > 0 ");
        };
        m.find = ACTIDXSQLFind;
        m.updateAfterMoveDelete = true;
        m.indexWord = QStringLiteral("Account index");
        m.errorTail = QStringLiteral("for ACTIDX");
        m.movedText = QStringLiteral(
            "Account has been moved in the Account index.\r\nReselect account and try move again.");
        m.movedTrace = QStringLiteral("Account has been moved in the Account index. ");
        return m;
    }();
    return member;
}

IndexResult ACTIDXAdd(qint32 position, qint32 account) {
    if (position <= 0) {
        vb::DoEvents();
        vb::Pause(1);
        return IndexResult::Unchanged;
    }
    return ACTIDXSQLInsertAt(position, account, 1);
}

IndexResult ACTIDXDelete(qint32 account) {
    if (ACTIDXSQLFind(account) > 0) return ACTIDXSQLRemove(account, -1);
    vb::DoEvents();
    vb::Pause(1);
    return IndexResult::Unchanged;
}

IndexResult ACTIDXMove(qint32 oldPosition, qint32 newPosition, qint32 account, bool& moved) {
    return ACTIDXSQLMove(newPosition, account, oldPosition, moved);
}

IndexResult ACTIDXSQLInsertAt(qint32 position, qint32 account, qint16 shift) {
    return OrderedIndexInsertAt(AccountIdxMember(), position, Entry(account), shift);
}

IndexResult ACTIDXSQLRemove(qint32 account, qint16 shift) {
    return OrderedIndexRemove(AccountIdxMember(), account, shift);
}

IndexResult ACTIDXSQLMove(qint32 newPosition, qint32 account, qint32 oldPosition, bool& moved) {
    return OrderedIndexMove(AccountIdxMember(), newPosition, Entry(account), oldPosition, moved);
}

} // namespace mv
