/*
 * Connects the AccountIdx table to the general ordered-index routines, which do the inserting,
 * removing and moving. AccountIdxMember describes the table once, with its columns, queries and
 * texts, and the calls below hand that description on together with the account. The list in
 * memory is not touched here.
 */
#include "data/accounts/account_index_maint.h"

#include "data/accounts/account_index.h"
#include "data/core/table_module.h"
#include "shell/globals.h"

namespace mv {

namespace {

QString AccountRows(qint32 account) {
    return SelectText(
        QStringLiteral("*"), QStringLiteral("AccountIdx"),
        KeyWhere({{QStringLiteral("Entity_No"), CurEntityNo}, {QStringLiteral("Account_No"), account}}));
}

OrderedIndexEntry Entry(qint32 account) {
    return KeyOnlyEntry(QStringLiteral("Account_No"), account);
}

} // namespace

const OrderedIndexMember& AccountIdxMember() {
    static const OrderedIndexMember member = [] {
        OrderedIndexMember m;
        m.table = QStringLiteral("AccountIdx");
        // Row 0 keeps the count in Account_No, the column that holds the account number in the
        // other rows.
        m.countColumn = QStringLiteral("Account_No");
        m.holdColumn = QStringLiteral("Index_No");
        m.insertLockQuery = AccountRows;
        // The bound on Index_No leaves out the count row, which AccountRows alone would also
        // return when the count happens to equal the account number.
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
    return OrderedIndexAdd(AccountIdxMember(), position, Entry(account));
}

IndexResult ACTIDXDelete(qint32 account) {
    return OrderedIndexDelete(AccountIdxMember(), account);
}

IndexResult ACTIDXMove(qint32 oldPosition, qint32 newPosition, qint32 account, bool& moved) {
    // The order of the arguments differs: old position first here, new position first there. Both
    // are qint32, so a swap would still compile.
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
