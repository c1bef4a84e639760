/*
 * Keeps unposted review rows in step when a payee or account in the books is renamed, replaced or
 * forgotten. Each entry point looks for the old number in a number column through EachRowHolding
 * and rewrites the name, and where needed the number, of the rows found; names are not compared.
 * For the active row the edit combos are refreshed as well. A row that loses its payee, account or
 * capital gain account has its Post? box judged again.
 */
#include "engine/rows_follow_books.h"

#include "engine/engine_hooks.h"
#include "engine/post_checks.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"

#include <functional>

namespace mv {
namespace {

// Trimming removes the leading blank SignColumnText puts before a number. Empty or non-numeric
// text gives 0, which EachRowHolding refuses to search for.
long CellNo(int col, int row) {
    bool ok = false;
    const long n = GetTrnCell(col, row).trimmed().toLong(&ok);
    return ok ? n : 0;
}

// Each unposted data row whose number cell holds the number; true when one was touched.
void EachRowHolding(int numberCol, long number, const std::function<void(int row)>& change) {
    // A search for 0 would match every unposted row whose number cell is empty.
    if (number <= 0) return;
    auto& g = ReviewGrid();
    const int filled = g.DataRowCnt();
    for (int row = 1; row <= filled; ++row) {
        // The number is compared before change runs, so change may overwrite or clear that cell.
        if (IsRowPosted(row) || CellNo(numberCol, row) != number) continue;
        change(row);
    }
}

void JudgePostBox(int row) {
    if (const auto& check = TrnEngineHooks().setPostCheck) check(row);
}

bool IsActive(int row) {
    return ReviewGrid().ActiveRow() == row;
}

void ShowPayee(int row, const QString& name, long number) {
    const QString shown = name.trimmed();
    // Without a name the number is cleared too; ShowAccount instead goes by the number alone.
    const QString tag = shown.isEmpty() ? QString() : SignColumnText(number);
    SetTrnCell(ColPayNo, row, tag);
    SetTrnCell(ColPayee, row, shown);
    if (IsActive(row)) {
        if (const auto& combo = TrnEngineHooks().setPayeeCombo) combo(shown, tag);
        SetPayeeComboText(shown);
    }
}

void ShowAccount(int row, const QString& name, long number) {
    const QString shown = name.trimmed();
    const QString tag = number > 0 ? SignColumnText(number) : QString();
    SetTrnCell(ColActNo, row, tag);
    SetTrnCell(ColAccount, row, shown);
    if (IsActive(row)) {
        if (const auto& combo = TrnEngineHooks().setAccountCombo) combo(shown, tag);
        SetAccountComboText(shown);
    }
}

} // namespace

void FollowPayeeInRows(long payNo, long keptPayNo, const QString& keptName) {
    if (keptPayNo <= 0) {
        ForgetPayeeInRows(payNo);
        return;
    }
    // The row keeps a payee: its Post? box stays as the user left it.
    EachRowHolding(ColPayNo, payNo, [&](int row) { ShowPayee(row, keptName, keptPayNo); });
}

void ForgetPayeeInRows(long payNo) {
    EachRowHolding(ColPayNo, payNo, [&](int row) {
        ShowPayee(row, QString(), 0);
        JudgePostBox(row);
    });
}

void FollowAccountInRows(long accountNo, const QString& newName) {
    // One account can stand in a row as its account, gain account and unrealized account, so each
    // column gets its own pass.
    EachRowHolding(ColActNo, accountNo, [&](int row) { ShowAccount(row, newName, accountNo); });
    EachRowHolding(ColCapGainActNo, accountNo,
                   [&](int row) { SetTrnCell(ColCapGainAccount, row, newName.trimmed()); });
    EachRowHolding(ColUnrealActNo, accountNo,
                   [&](int row) { SetTrnCell(ColUnrealAccount, row, newName.trimmed()); });
}

void ForgetAccountInRows(long accountNo) {
    EachRowHolding(ColActNo, accountNo, [&](int row) {
        ShowAccount(row, QString(), 0);
        JudgePostBox(row);
    });
    EachRowHolding(ColCapGainActNo, accountNo, [&](int row) {
        SetTrnCell(ColCapGainAccount, row, QString());
        SetTrnCell(ColCapGainActNo, row, QString());
        JudgePostBox(row);
    });
    EachRowHolding(ColUnrealActNo, accountNo, [&](int row) {
        SetTrnCell(ColUnrealAccount, row, QString());
        SetTrnCell(ColUnrealActNo, row, QString());
    });
}

} // namespace mv
