#include "data/transactions/lot_events.h"

#include "data/accounts/format_classes.h"
#include "data/core/field_readers.h"
#include "data/core/sql_exec.h"
#include "data/core/table_module.h"
#include "data/transactions/distributions_table.h"
#include "shell/globals.h"
#include "shell/numbers.h"

#include <cmath>

namespace mv {

std::vector<LotEvent> TRNSQLLotEventsAfter(int year, int month, const QDate& after,
                                           const std::vector<qint32>& accounts) {
    std::vector<LotEvent> events;
    if (!after.isValid()) return events;
    QString only;
    for (const qint32 a : accounts)
        only += (only.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(a);
    const QString sql =
        QStringLiteral(
            "SELECT d.Account_No, d.Amount, m.Qty, m.Memo_Type, a.Format_Type, t.Yr, t.Mth, t.Trans_Date, "
            "(SELECT n.Memos FROM Distributions n WHERE n.Entity_No = d.Entity_No AND n.Yr = d.Yr AND "
            "n.Trans_No = d.Trans_No AND n.Line_No = d.Line_No + 1 AND n.Account_No = 0), t.Trans_No, "
            "m.Tax_Basis, t.Amount, CASE WHEN m.Memos = 'Split Qty' THEN (SELECT COUNT(*) FROM Distributions x "
            "WHERE x.Entity_No = t.Entity_No AND x.Yr = t.Yr AND x.Trans_No = t.Trans_No AND x.Account_No = 0 "
            "AND x.Memos LIKE 'The split of % on the shares of %') ELSE 0 END FROM Transactions t, "
            "Distributions d, Memos m, Accounts a WHERE "
            "t.Entity_No = ? "
            "AND t.Yr >= ? AND (t.Yr > ? OR t.Mth >= ?) AND (t.Yr > ? OR t.Mth > ? OR t.Trans_Date >= ?) "
            "AND t.Status > 0 AND t.InvMemo_No > 0 AND d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND "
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
        return events;
    for (const auto& row : result.rows) {
        // The trade's other lines (cash, gain) hold no shares.
        if (row.size() < 12) continue;
        const qint16 format = qint16(DoubleOfValue(row[4]));
        if (!IsQtyAssetFt(format) && !IsSecurityFt(format)) continue;
        const double cents = CentsFromDollars(DoubleOfValue(row[1]));
        const double shares = std::abs(DoubleOfValue(row[2]));
        // The memo's type tells the direction (7 bought with cash paid: shares added; 14 sold with
        // cash received, a short sale too: shares taken off), whatever side the line is on (a
        // sale out of a holding whose basis is below zero credits nothing); a memo of another
        // type goes by the line's side.
        const qint16 type = qint16(DoubleOfValue(row[3]));
        const double sign = type == 14 ? -1 : type == 7 ? 1 : cents < 0 ? -1 : 1;
        // A split's line on a lot is followed by a memo line with the lot's own change (the
        // investment memo holds the split's whole).
        double split = 0;
        const bool splitLine = SplitLineShareChange(row[8].toString(), split);
        LotEvent e;
        e.accountNo = qint32(DoubleOfValue(row[0]));
        e.year = int(DoubleOfValue(row[5]));
        e.month = int(DoubleOfValue(row[6]));
        e.qty = splitLine ? split : sign * shares;
        e.cents = cents;
        e.day = FullDateOfValue(row[7]);
        e.split = splitLine;
        e.transNo = qint32(DoubleOfValue(row[9]));
        e.tax = cents;
        e.sale = !splitLine && type == 14 && shares > 0;
        // A sale's line carries its cost; the tax basis it took is its memo's, whatever the cost's
        // sign (a lot may hold no cost, or one typed of the other sign).
        if (e.sale) e.tax = -CentsFromDollars(DoubleOfValue(row[10]));
        e.amount = CentsFromDollars(DoubleOfValue(row[11]));
        if (splitLine) e.splitMemo = row[8].toString().trimmed();
        // The split's own ratio (a trade's share of it, noted as such, carries the same words).
        if (splitLine && row.size() > 12 && DoubleOfValue(row[12]) == 0)
            e.ratio = SplitWordsRatio(e.splitMemo.left(e.splitMemo.indexOf(QLatin1Char(':'))));
        events.push_back(e);
    }
    return events;
}

} // namespace mv
