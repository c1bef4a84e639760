#include "data/accounts/unused_account.h"

#include "data/accounts/account_index_maint.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/coa_index.h"
#include "data/core/row_image.h"
#include "data/core/sql_connection.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "shell/globals.h"

namespace mv {

namespace {

bool AnyRow(const QString& sql) {
    db::Recordset rs(SQLConn());
    rs.Open(sql);
    return !rs.Eof();
}

} // namespace

bool ACTSQLRemoveUnused(qint32 account) {
    db::Connection& conn = SQLConn();
    if (account <= 0 || conn.InEnclosingTrans()) return false;
    const QString entity = QString::number(CurEntityNo);
    const QString key = QStringLiteral(" WHERE Entity_No = ") + entity +
                        QStringLiteral(" AND Account_No = ") + QString::number(account);
    QStringList nonZero;
    // Every amount and holding; a price and its date are no balance.
    for (const QString& column : BALSQLRowColumns(8) + BALSQLPositionColumns())
        if (!column.startsWith(QLatin1String("Price")) && !column.startsWith(QLatin1String("Eval_Date")))
            nonZero << QStringLiteral("COALESCE(") + column + QStringLiteral(", 0) <> 0");
    nonZero.removeDuplicates();
    try {
        conn.BeginEnclosingTrans();
        // The index's count row first, as every maker of accounts takes it: no copy adds or
        // places an account between the look and the removal.
        LockRows(QStringLiteral("AccountIdx"),
                 {{QStringLiteral("Entity_No"), qlonglong(CurEntityNo)}, {QStringLiteral("Index_No"), 0}});
        const bool used =
            !AnyRow(QStringLiteral("SELECT Account_No FROM Accounts") + key +
                    QStringLiteral(" AND COALESCE(Qty, 0) = 0 AND COALESCE(Cost_Basis, 0) = 0 AND "
                                   "COALESCE(Tax_Basis, 0) = 0")) ||
            AnyRow(QStringLiteral("SELECT Account_No FROM Distributions") + key) ||
            AnyRow(QStringLiteral("SELECT Account_No FROM Transactions") + key) ||
            AnyRow(QStringLiteral("SELECT Account_No FROM Balances") + key + QStringLiteral(" AND (") +
                   nonZero.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
        bool removed = !used;
        if (removed && AnyRow(QStringLiteral("SELECT Group_No FROM COAIdx WHERE Entity_No = ") + entity +
                              QStringLiteral(" AND Index_No > 0 AND Group_No = ") + QString::number(account)))
            removed = GRPIDXDelete(account) == IndexResult::Changed;
        if (removed && AnyRow(QStringLiteral("SELECT Account_No FROM AccountIdx") + key +
                              QStringLiteral(" AND Index_No > 0")))
            removed = ACTIDXDelete(account) == IndexResult::Changed;
        if (removed) {
            conn.Run(QStringLiteral("DELETE FROM Balances") + key);
            conn.Run(QStringLiteral("DELETE FROM Accounts") + key);
            conn.CommitEnclosingTrans();
            return true;
        }
        conn.RollbackEnclosingTrans();
    } catch (const db::DbError&) {
        try {
            if (conn.InEnclosingTrans()) conn.RollbackEnclosingTrans();
        } catch (const db::DbError&) {
        }
    }
    return false;
}

} // namespace mv
