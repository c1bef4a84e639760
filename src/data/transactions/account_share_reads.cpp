// The reads of one account's or journal's share changes, dated lines and live splits that the
// holdings checks make of the Transactions table.
#include "data/transactions/transactions_table.h"
#include "data/core/row_image.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/format_classes.h"
#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/core/table_module.h"
#include "data/transactions/distributions_table.h"
#include "data/transactions/table_helpers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include <map>
#include <set>

namespace mv {

// Looks only at the given year and month, and at transactions of any status, unlike the other
// reads here. An invalid date means that no line was found or that the query failed; the two are
// not told apart.
QDate TRNSQLLastDateOnAccount(qint32 accountNo, int year, int month) {
    db::Connection::CachedResult result;
    long errorNumber = 0;
    const QString sql = QStringLiteral(
        "SELECT t.Trans_Date FROM Transactions t, Distributions d WHERE t.Entity_No = ? AND t.Yr = ? AND "
        "t.Mth = ? AND d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No AND "
        "d.Account_No = ? ORDER BY t.Trans_Date DESC, t.Trans_No DESC LIMIT 1");
    // The values are bound by position and must follow the order of the question marks: entity,
    // year, month, account.
    if (!SQLQueryKept(sql, {QVariant::fromValue<qint64>(CurEntityNo), year, month, accountNo}, result, errorNumber,
                      false) ||
        result.rows.empty() || result.rows.front().empty())
        return QDate();
    return FullDateOfValue(result.rows.front().front());
}

// Live means Status above 0. DISTINCT keeps a transaction with two lines on the account from being
// listed twice. A failed query gives an empty list, just as an account without transactions does.
std::vector<std::pair<qint32, QDate>> TRNSQLLiveOnAccount(qint32 accountNo, int year) {
    std::vector<std::pair<qint32, QDate>> out;
    db::Connection::CachedResult result;
    long errorNumber = 0;
    const QString sql = QStringLiteral(
        "SELECT DISTINCT t.Trans_No, t.Trans_Date FROM Transactions t, Distributions d WHERE t.Entity_No = ? AND "
        "t.Yr = ? AND t.Status > 0 AND d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No AND "
        "d.Account_No = ? ORDER BY t.Trans_No");
    if (!SQLQueryKept(sql, {QVariant::fromValue<qint64>(CurEntityNo), year, accountNo}, result, errorNumber, false))
        return out;
    for (const auto& row : result.rows)
        if (row.size() >= 2) out.push_back({qint32(row[0].toInt()), FullDateOfValue(row[1])});
    return out;
}

// Gives one change for each line on a share-holding account in live transactions that carry an
// investment memo. An empty accounts list means all accounts, while TRNSQLJournalsOfAccounts takes
// it as none.
std::vector<TrnShareChange> TRNSQLShareChangesAfter(int year, int month, const QDate& after,
                                                    const std::vector<qint32>& accounts) {
    std::vector<TrnShareChange> changes;
    if (!after.isValid()) return changes;
    QString only;
    // The list goes into the text because its length varies; it holds whole numbers only, so
    // nothing needs quoting.
    for (const qint32 a : accounts)
        only += (only.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(a);
    // The loop below reads the columns by position, so the order here must stay. The period counts
    // before the date: for 2024, month 3 and the day March 15, lines of month 3 count from March
    // 16 on, and lines of month 4 or later count whatever their date. The first subquery fetches
    // the memo line right after the account's line, and the second counts the lines that mark a
    // trade's share of a split.
    const QString sql =
        QStringLiteral("SELECT d.Account_No, d.Amount, m.Qty, m.Memo_Type, a.Format_Type, t.Yr, t.Mth, t.Trans_Date, "
                       "(SELECT n.Memos FROM Distributions n WHERE n.Entity_No = d.Entity_No AND n.Yr = d.Yr AND "
                       "n.Trans_No = d.Trans_No AND n.Line_No = d.Line_No + 1 AND n.Account_No = 0), t.Trans_No, "
                       "CASE WHEN m.Memos = 'Split Qty' THEN (SELECT COUNT(*) FROM Distributions x WHERE "
                       "x.Entity_No = t.Entity_No AND x.Yr = t.Yr AND x.Trans_No = t.Trans_No AND x.Account_No = 0 "
                       "AND x.Memos LIKE 'The split of % on the shares of %') ELSE 0 END FROM "
                       "Transactions t, Distributions d, Memos m, Accounts a WHERE t.Entity_No = ? AND t.Yr >= ? AND "
                       "(t.Yr > ? OR t.Mth >= ?) AND (t.Yr > ? OR t.Mth > ? OR t.Trans_Date >= ?) AND t.Status > 0 AND "
                       "t.InvMemo_No > 0 AND d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND "
                       "d.Trans_No = t.Trans_No AND d.Account_No > 0 AND m.Entity_No = t.Entity_No AND "
                       "m.Yr = t.Yr AND m.Memo_No = t.InvMemo_No AND a.Entity_No = d.Entity_No AND "
                       "a.Account_No = d.Account_No") +
        (only.isEmpty() ? QString() : QStringLiteral(" AND d.Account_No IN (") + only + QLatin1Char(')')) +
        QStringLiteral(" ORDER BY t.Yr, t.Mth, t.Trans_Date, t.Trans_No, d.Line_No");
    db::Connection::CachedResult result;
    long errorNumber = 0;
    // Dated after the day: from the next day on (a stored date may carry a time).
    if (!SQLQueryKept(sql,
                      {QVariant::fromValue<qint64>(CurEntityNo), year, year, month, year, month,
                       after.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))},
                      result, errorNumber, false))
        return changes;
    for (const auto& row : result.rows) {
        // The trade's other lines (cash, gain) hold no shares.
        if (row.size() < 8) continue;
        const qint16 format = qint16(DoubleOfValue(row[4]));
        if (!IsQtyAssetFt(format) && !IsSecurityFt(format)) continue;
        // The amount is kept in cents with its sign, which the direction below may need.
        const double cents = CentsFromDollars(DoubleOfValue(row[1]));
        // The sign of the stored quantity is dropped, as the direction is worked out separately.
        const double shares = std::abs(DoubleOfValue(row[2]));
        // The memo's type tells the direction (7 bought with cash paid: shares added; 14 sold with
        // cash received, a short sale too: shares taken off), whatever side the line is on (a
        // sale out of a holding whose basis is below zero credits nothing); a memo of another
        // type goes by the line's side.
        const qint16 type = qint16(DoubleOfValue(row[3]));
        // With 100 shares, type 14 gives -100 and type 7 gives 100 even on a negative amount. For
        // another type an amount of -5 gives -100, and an amount of zero counts as added.
        const double sign = type == 14 ? -1 : type == 7 ? 1 : cents < 0 ? -1 : 1;
        // A split's line on a lot is followed by a memo line with the lot's own change (the
        // investment memo holds the split's whole).
        double split = 0;
        // Without a following memo line the column is NULL and reads as an empty text. When the
        // words are those of a split line, the call also fills split with the lot's change.
        const bool splitLine = row.size() > 8 && SplitLineShareChange(row[8].toString(), split);
        // For a split line the lot's own change replaces the memo's quantity: a memo of 100 shares
        // over two lots may give 60 here and 40 on the other line.
        changes.push_back({qint32(DoubleOfValue(row[0])), int(DoubleOfValue(row[5])), int(DoubleOfValue(row[6])),
                           splitLine ? split : sign * shares, cents, FullDateOfValue(row[7]), splitLine,
                           row.size() > 9 ? qint32(DoubleOfValue(row[9])) : 0});
        // The split's own ratio (a trade's share of it carries the same words).
        if (splitLine && row.size() > 10 && DoubleOfValue(row[10]) == 0) {
            const QString memo = row[8].toString().trimmed();
            // The ratio's words stand before the first colon. Without a colon indexOf gives -1,
            // and left then returns the whole text.
            changes.back().ratio = SplitWordsRatio(memo.left(memo.indexOf(QLatin1Char(':'))));
        }
    }
    return changes;
}

// Lists each live split once, by symbol and then date. It passes over transactions that hold a
// trade's share of a split, which the NOT EXISTS part finds by the wording of their memo lines, so
// a change to that wording must be made here and in TRNSQLShareChangesAfter together.
std::vector<BookedSplit> TRNSQLLiveSplits() {
    std::vector<BookedSplit> splits;
    const QString sql = QStringLiteral("SELECT m.Symbol, t.Yr, t.Mth, t.Trans_Date, n.Memos, t.Journal_No, t.Trans_No "
                                       "FROM Transactions t, Memos m, Distributions n WHERE "
                                       "t.Entity_No = ? AND t.Status > 0 AND t.InvMemo_No > 0 AND "
                                       "m.Entity_No = t.Entity_No AND m.Yr = t.Yr AND "
                                       "m.Memo_No = t.InvMemo_No AND m.Memo_Type = 7 AND m.Memos = 'Split "
                                       "Qty' AND n.Entity_No = t.Entity_No AND "
                                       "n.Yr = t.Yr AND n.Trans_No = t.Trans_No AND n.Account_No = 0 AND "
                                       "n.Memos LIKE '% -> % shares' AND NOT EXISTS (SELECT 1 FROM Distributions x "
                                       "WHERE x.Entity_No = t.Entity_No AND x.Yr = t.Yr AND x.Trans_No = t.Trans_No "
                                       "AND x.Account_No = 0 AND x.Memos LIKE 'The split of % on the shares of %') "
                                       "ORDER BY m.Symbol, t.Trans_Date, t.Yr, t.Trans_No, n.Line_No");
    db::Connection::CachedResult result;
    long errorNumber = 0;
    if (!SQLQueryKept(sql, {QVariant::fromValue<qint64>(CurEntityNo)}, result, errorNumber, false))
        return splits;
    // The sorting brings the lines of one transaction together, so comparing with the last split
    // kept is enough to drop the repeats. The year is compared as well as the number, because
    // transactions are keyed by both.
    for (const auto& row : result.rows) {
        if (row.size() < 7) continue;
        const QString symbol = row[0].toString().trimmed();
        const int year = int(DoubleOfValue(row[1]));
        const qint32 transNo = qint32(DoubleOfValue(row[6]));
        // A split's transaction has a memo line on each of its lots: the first tells it.
        if (!splits.empty() && splits.back().transNo == transNo && splits.back().year == year) continue;
        // A line passed over below is not kept, so the next lot's line of the same transaction
        // gets its turn to tell the split.
        const QString memo = row[4].toString().trimmed();
        double before = 0, after = 0;
        // A lot with no shares before the split gives no ratio and would make the division below
        // divide by zero.
        if (!SplitLineShares(memo, before, after) || before == 0) continue;
        BookedSplit s;
        s.symbol = symbol;
        s.year = year;
        s.month = int(DoubleOfValue(row[2]));
        s.day = FullDateOfValue(row[3]);
        s.ratioText = memo.left(memo.indexOf(QLatin1Char(':'))).trimmed();
        // The ratio its words give: a lot's shares after a fraction paid in cash are fewer.
        const double words = SplitWordsRatio(s.ratioText);
        // A lot left with no whole share (all paid in cash) has its ratio in the words alone.
        if (words <= 0 && after == 0) continue;
        // A lot going from 75 to 149 shares under words that say 2 keeps 2, not 1.987. Without
        // usable words, 100 to 150 shares gives 1.5.
        s.ratio = words > 0 ? words : after / before;
        s.journal = qint32(DoubleOfValue(row[5]));
        s.transNo = transNo;
        splits.push_back(s);
    }
    return splits;
}

std::map<qint32, std::set<qint32>> TRNSQLJournalsOfAccounts(const std::vector<qint32>& accounts) {
    // With an empty leaveOut list no transaction is excluded and the year is not used.
    return TRNSQLJournalsOfAccounts(accounts, 0, {});
}

// Maps each account to the journals of its live transactions in all years; year serves only to
// tell which transactions leaveOut means. An account without any has no entry, so callers must
// look it up and not expect an empty set. A failed query gives an empty map.
std::map<qint32, std::set<qint32>> TRNSQLJournalsOfAccounts(const std::vector<qint32>& accounts, int year,
                                                            const QList<qint32>& leaveOut) {
    std::map<qint32, std::set<qint32>> out;
    // Without accounts the text would hold an empty IN list, which standard SQL does not allow.
    if (accounts.empty()) return out;
    QString only;
    for (const qint32 a : accounts)
        only += (only.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(a);
    QString sql = QStringLiteral("SELECT DISTINCT d.Account_No, t.Journal_No FROM Transactions t, Distributions d "
                                       "WHERE t.Entity_No = ? AND t.Status > 0 AND d.Entity_No = t.Entity_No AND "
                                       "d.Yr = t.Yr AND d.Trans_No = t.Trans_No AND d.Account_No IN (") +
                        only + QLatin1Char(')');
    // For 2024 and the numbers 12 and 15 this adds AND NOT (t.Yr = 2024 AND t.Trans_No IN (12,
    // 15)). The year belongs in the condition because transaction 12 of another year must still
    // count.
    QString left;
    for (const qint32 n : leaveOut)
        left += (left.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(n);
    if (!left.isEmpty())
        sql += QStringLiteral(" AND NOT (t.Yr = ") + QString::number(year) + QStringLiteral(" AND t.Trans_No IN (") +
               left + QStringLiteral("))");
    db::Connection::CachedResult result;
    long errorNumber = 0;
    if (!SQLQueryKept(sql, {QVariant::fromValue<qint64>(CurEntityNo)}, result, errorNumber, false)) return out;
    for (const auto& row : result.rows)
        if (row.size() >= 2) out[qint32(DoubleOfValue(row[0]))].insert(qint32(DoubleOfValue(row[1])));
    return out;
}

} // namespace mv
