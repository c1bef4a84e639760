/*
 * Explains how the books hold a transaction differently from the review rows matched to it.
 * TellBookedOtherwise groups the found rows by statement transaction and passes all rows of each
 * group to BookedOtherwiseText. That function collects accounts and memos into one Side for the
 * window and one for the books, linked by match number, and words the differences. The text is
 * then added to the refusal of one row per transaction.
 */
#include "engine/posting/booked_otherwise.h"

#include "engine/record/existing_grid.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/refused_rows.h"
#include "engine/record/statement_trn.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "data/transactions/statement_bookings_table.h"
#include "platform/files/writers.h"
#include "platform/vb/vb_number.h"
#include "shell/globals.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace mv {

namespace {

bool IsClosingSale(const QString& code) {
    return code == QLatin1String("sl") || code == QLatin1String("cs") || code == QLatin1String("lo");
}

// Joins as a sentence would: A, B and C. A single item stands alone, and an empty list gives an
// empty string.
QString And(QStringList items) {
    if (items.size() <= 1) return items.value(0);
    const QString last = items.takeLast();
    return items.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString Quoted(const QStringList& memos) {
    QStringList q;
    for (const QString& memo : memos)
        q << QLatin1Char('"') + memo + QLatin1Char('"');
    return And(q);
}

// What one side holds: its accounts (a sale's lots with the shares each gives) and its memos;
// here, whether a memo was typed (it differs from the one the statement gives the row).
struct Side {
    QStringList accounts;
    QStringList memos;
    bool typed = false;
    void Add(const QString& account, double shares, bool sale, const QString& memo, bool typedHere = false) {
        const QString name = account.trimmed();
        // For a sale the shares become part of the text, as in "100 of Main", so the same lot with
        // a different quantity counts as a difference.
        if (!name.isEmpty())
            accounts << (sale && shares > 0 ? vb::NumberText(shares) + QStringLiteral(" of ") + name : name);
        // A memo repeated over several lots is listed once, and only its first appearance decides
        // whether it counts as typed.
        if (!memo.trimmed().isEmpty() && !memos.contains(memo.trimmed())) {
            memos << memo.trimmed();
            typed = typed || typedHere;
        }
    }
    QStringList Sorted() const {
        // Sorting a copy lets the two sides compare equal whatever their row order, while the
        // message keeps the grid's order.
        QStringList s = accounts;
        s.sort();
        return s;
    }
};

} // namespace

QString BookedOtherwiseText(const std::vector<int>& rows) {
    Side here, books;
    std::set<long> matchNos;
    bool sale = false;
    for (int r : rows) {
        if (IsRowPosted(r)) continue;
        // A single unposted row without a match silences the whole transaction, since the books
        // then do not hold all of it.
        if (!IsRowMatched(r)) return QString();
        sale = sale || IsClosingSale(GetTrnCell(ColRawCode, r).trimmed());
        // Blank or zero match numbers are left out; kept, a 0 would link to every existing row
        // that has no number.
        if (const long m = long(vb::Val(GetTrnCell(ColMatchNo, r))); m > 0) matchNos.insert(m);
    }
    if (matchNos.empty()) return QString();
    // A second pass is needed because the sale flag depends on all rows, and Add words each
    // account by it.
    for (int r : rows)
        if (!IsRowPosted(r))
            here.Add(GetTrnCell(ColAccount, r), std::abs(TrnCellNumber(ColQty, r)), sale, GetTrnCell(ColMemo, r),
                     GetTrnCell(ColMemo, r).trimmed() != RowMemoText(r).trimmed());
    const auto& e = ExistingGrid();
    QStringList postedBy;
    for (int row = 1; row <= e.DataRowCnt(); ++row)
        if (matchNos.count(long(vb::Val(GetExistingCell(ColMatchNo, row))))) {
            books.Add(GetExistingCell(ColAccount, row), std::abs(vb::Val(GetExistingCell(ColQty, row))), sale,
                      GetExistingCell(ColMemo, row));
            if (const long n = GetExistingTransNo(row); n > 0)
                postedBy << BookingPostedBy(qint32(CurYear), qint32(n));
        }
    QStringList parts;
    if (!books.accounts.isEmpty() && here.Sorted() != books.Sorted())
        parts << (sale ? QStringLiteral("the books sold ") : QStringLiteral("the books hold it in ")) +
                     And(books.accounts) + QStringLiteral(", not ") + And(here.accounts) + QStringLiteral(" as here");
    // The memos: what the books hold and who wrote it, then what this window holds and whence
    // it came (typed here, or the statement's own).
    bool missing = false;
    // Only memos of this window that the books lack are reported; an extra memo in the books is no
    // difference.
    for (const QString& memo : std::as_const(here.memos))
        missing = missing || !books.memos.contains(memo);
    if (missing) {
        QString line = books.memos.isEmpty()
                           ? QStringLiteral("the books hold it with no memo")
                           : QStringLiteral("the books hold the memo ") + Quoted(books.memos);
        // Bookings without a known poster are dropped, and with none left the bracket is omitted.
        postedBy.removeAll(QString());
        if (!postedBy.isEmpty()) line += QStringLiteral(" (posted ") + files::ByWhom(postedBy, files::Unknown::UserOrProgram) + QLatin1Char(')');
        line += QStringLiteral(", this window ") + Quoted(here.memos) +
                (here.typed ? QStringLiteral(" as typed here") : QStringLiteral(" as the statement gives it"));
        parts << line;
    }
    return parts.join(QStringLiteral("; "));
}

void TellBookedOtherwise(const std::vector<int>& foundRows) {
    const std::vector<int> heads = StatementTrnHeads();
    // A row outside the list of heads is treated as its own transaction.
    const auto headOf = [&heads](int row) { return row > 0 && row < int(heads.size()) ? heads[size_t(row)] : row; };
    std::map<int, std::vector<int>> byHead;
    // This only creates the group. The rows are added by the next loop, in grid order and
    // including those of the transaction that were not found themselves.
    for (int row : foundRows)
        byHead[headOf(row)];
    for (int row = 1; row <= ReviewGrid().DataRowCnt(); ++row)
        if (const auto it = byHead.find(headOf(row)); it != byHead.end()) it->second.push_back(row);
    for (const auto& [head, rows] : byHead) {
        const QString otherwise = BookedOtherwiseText(rows);
        if (otherwise.isEmpty()) continue;
        // The first row of the group that is among the found ones carries the text, so it appears
        // once per transaction.
        for (int row : rows)
            if (std::find(foundRows.begin(), foundRows.end(), row) != foundRows.end()) {
                AddToRowRefusal(row, otherwise);
                break;
            }
    }
}

} // namespace mv
