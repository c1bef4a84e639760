/*
 * Deletes an account that nothing uses, together with its places in the chart and the account
 * index and its yearly balances. It first looks for any use, then removes the index entries, the
 * Balances rows and last the Accounts row, all in one enclosing transaction. A single flag carries
 * the outcome from step to step: once it is false no further deletion is made, and the rollback at
 * the end brings back what was already deleted.
 */
#include "data/accounts/unused_account.h"

#include "data/accounts/account_index_maint.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/coa_index.h"
#include "data/core/row_image.h"
#include "data/core/sql_connection.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "shell/globals.h"

#include <vector>

namespace mv {

namespace {

bool AnyRow(const QString& sql) {
    db::Recordset rs(SQLConn());
    rs.Open(sql);
    return !rs.Eof();
}

} // namespace

// True only after the commit. A false does not tell a used account from a failed removal, but in
// both cases the call leaves no change of its own committed.
bool ACTSQLRemoveUnused(qint32 account) {
    db::Connection& conn = SQLConn();
    // The function begins, commits and rolls back the enclosing unit itself, so it declines to run
    // inside one a caller has already opened.
    if (account <= 0 || conn.InEnclosingTrans()) return false;
    const QString entity = QString::number(CurEntityNo);
    const QString key = QStringLiteral(" WHERE Entity_No = ") + entity +
                        QStringLiteral(" AND Account_No = ") + QString::number(account);
    QStringList nonZero, amounts;
    // Every amount and holding; a price and its date are no balance.
    for (const QString& column : BALSQLRowColumns(8) + BALSQLPositionColumns())
        if (!column.startsWith(QLatin1String("Price")) && !column.startsWith(QLatin1String("Eval_Date")))
            amounts << column;
    // The two lists joined above may name the same column; each is needed once in the condition
    // and in the row reads.
    amounts.removeDuplicates();
    // NULL counts as zero here, so a column never filled in does not make the account used.
    for (const QString& column : amounts)
        nonZero << QStringLiteral("COALESCE(") + column + QStringLiteral(", 0) <> 0");
    try {
        conn.BeginEnclosingTrans();
        // The index's count row first, as every maker of accounts takes it: no copy adds or
        // places an account between the look and the removal.
        LockRows(QStringLiteral("AccountIdx"),
                 {{QStringLiteral("Entity_No"), qlonglong(CurEntityNo)}, {QStringLiteral("Index_No"), 0}});
        // The first test is negated: it looks for an Accounts row whose three holdings are all
        // zero. With a Qty of 5, or with no such account at all, it finds none and the account
        // counts as used. The other three tests look for rows that refer to it, where a Balances
        // row counts only if some amount in it is not zero.
        const bool used =
            !AnyRow(QStringLiteral("SELECT Account_No FROM Accounts") + key +
                    QStringLiteral(" AND COALESCE(Qty, 0) = 0 AND COALESCE(Cost_Basis, 0) = 0 AND "
                                   "COALESCE(Tax_Basis, 0) = 0")) ||
            AnyRow(QStringLiteral("SELECT Account_No FROM Distributions") + key) ||
            AnyRow(QStringLiteral("SELECT Account_No FROM Transactions") + key) ||
            AnyRow(QStringLiteral("SELECT Account_No FROM Balances") + key + QStringLiteral(" AND (") +
                   nonZero.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
        bool removed = !used;
        // The account's own place in the chart (a category may carry the same number).
        if (removed && AnyRow(QStringLiteral("SELECT Group_No FROM COAIdx WHERE Entity_No = ") + entity +
                              QStringLiteral(" AND Index_No > 0 AND Group_Type >= 4 AND Group_No = ") +
                              QString::number(account)))
            removed = GRPIDXDelete(account) == IndexResult::Changed;
        // Looked up first because any result but Changed stops the removal; an account that is
        // simply not listed here must not count as a failure.
        if (removed && AnyRow(QStringLiteral("SELECT Account_No FROM AccountIdx") + key +
                              QStringLiteral(" AND Index_No > 0")))
            removed = ACTIDXDelete(account) == IndexResult::Changed;
        if (removed) {
            // Each year's row, then the account, as read inside this unit.
            std::vector<qlonglong> years;
            {
                // The years are gathered before any row is deleted, so no deletion happens while
                // this query is still being walked.
                db::Recordset rs(conn);
                rs.Open(QStringLiteral("SELECT Yr FROM Balances") + key);
                for (; !rs.Eof(); rs.MoveNext())
                    years.push_back(rs.Value(0).toLongLong());
            }
            // A row is deleted as read, and only while what it holds is still nothing.
            const auto holdsNothing = [](const RowImage& row, const QStringList& columns) {
                // Compared exactly, without a tolerance: a leftover of 0.0001 is enough to keep
                // the account.
                for (const QString& column : columns)
                    if (row.Value(column).toDouble() != 0) return false;
                return true;
            };
            for (const qlonglong year : years) {
                const RowImage row = ReadRowImage(QStringLiteral("Balances"),
                                                  {{QStringLiteral("Entity_No"), qlonglong(CurEntityNo)},
                                                   {QStringLiteral("Account_No"), qlonglong(account)},
                                                   {QStringLiteral("Yr"), year}},
                                                  amounts);
                // The order of the conditions matters: the delete is reached only if all earlier
                // steps succeeded, the row is still there and its amounts are zero. After one
                // failure the loop goes on reading but deletes nothing more.
                removed = removed && row.found && holdsNothing(row, amounts) &&
                          DeleteReadRow(row, amounts).result == RowWrite::Written;
            }
            // The same three holdings the first look tested, checked again on the row about to go.
            const QStringList held{QStringLiteral("Qty"), QStringLiteral("Cost_Basis"), QStringLiteral("Tax_Basis")};
            const RowImage acc = ReadRowImage(QStringLiteral("Accounts"),
                                              {{QStringLiteral("Entity_No"), qlonglong(CurEntityNo)},
                                               {QStringLiteral("Account_No"), qlonglong(account)}},
                                              held);
            removed = removed && acc.found && holdsNothing(acc, held) &&
                      DeleteReadRow(acc, held).result == RowWrite::Written;
        }
        if (removed) {
            conn.CommitEnclosingTrans();
            return true;
        }
        // Also takes back index entries and year rows removed before a later step failed.
        conn.RollbackEnclosingTrans();
    } catch (const db::DbError&) {
        try {
            // The error may have come before the unit began or after it ended, so there may be
            // nothing to roll back. An error from the rollback itself is dropped, and the caller
            // just gets false.
            if (conn.InEnclosingTrans()) conn.RollbackEnclosingTrans();
        } catch (const db::DbError&) {
        }
    }
    return false;
}

} // namespace mv
