/*
 * Writes the payee or account chosen for a review row into its number and name cells, and keeps
 * the matching combo in step through hooks that may be unset. An account also goes through the
 * sale check, whose Cancel puts the row's former account back. AssignRowAccount is the guarded way
 * in: it turns away the journal and number 0, then has the Post? box judged.
 */
#include "engine/rows/row_payee_account.h"

#include "engine/core/engine_hooks.h"
#include "engine/rows/cap_gain_cells.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"

namespace mv {

namespace {

QString RTrim(const QString& text) {
    auto n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

} // namespace

void SetRowPayee(int row, const QString& name, long number) {
    const QString trimmed = RTrim(name);
    const QString numberText = SignColumnText(number);
    const auto& combo = TrnEngineHooks().setPayeeCombo;
    if (combo) combo(trimmed, numberText);
    // An empty payee name clears the number too, whatever number was passed. For an account the
    // number decides instead, so a name given with number 0 is shown without one.
    SetTrnCell(ColPayNo, row, trimmed.isEmpty() ? QString() : numberText);
    if (combo) combo(trimmed, numberText);
    SetPayeeComboText(trimmed);
    SetTrnCell(ColPayee, row, trimmed);
}

void SetRowAccount(int row, const QString& name, long number) {
    const QString trimmed = RTrim(name);
    const QString numberText = SignColumnText(number);
    const auto& combo = TrnEngineHooks().setAccountCombo;
    // Read before the cells are overwritten, as Cancel at the sale check puts these two back.
    const QString nameBefore = GetTrnCell(ColAccount, row);
    const QString numberBefore = GetTrnCell(ColActNo, row);
    if (combo) combo(trimmed, numberText);
    SetTrnCell(ColActNo, row, number != 0 ? numberText : QString());
    if (combo) combo(trimmed, numberText);
    SetAccountComboText(trimmed);
    SetTrnCell(ColAccount, row, trimmed);
    if (number != 0 && TrnEngineHooks().checkRowSale) {
        // Only this check's Cancel keeps the account the row had, never one asked before.
        ForgetSaleCheckCancelled();
        TrnEngineHooks().checkRowSale(row);
        // Cancel at the sale's question: the row keeps the account it had.
        if (SaleCheckCancelled()) {
            if (combo) combo(nameBefore.trimmed(), numberBefore);
            SetTrnCell(ColActNo, row, numberBefore);
            SetAccountComboText(nameBefore.trimmed());
            SetTrnCell(ColAccount, row, nameBefore);
        }
    }
}

void AssignRowAccount(int row, long accountNo, const QString& accountName, int& flag) {
    flag = 0;
    if (accountNo == GetJournalNo()) {
        vb::MsgBox(QStringLiteral("Account cannot be journal."), vb::vbOKOnly, ProgramTitle());
        return;
    }
    if (accountNo == 0) return;
    SetRowAccount(row, accountName, accountNo);
    // Runs after a cancelled sale check too, so the box is judged on the account the row ends up
    // with.
    if (TrnEngineHooks().setPostCheck) TrnEngineHooks().setPostCheck(row);
}

} // namespace mv
