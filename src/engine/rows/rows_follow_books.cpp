/*
 * Keeps the payee and account cells of review rows in line with the books. The Follow and Forget
 * functions are told of one rename, merge or deletion and apply it to the unposted rows holding
 * that number. KeptRowFollowsBooks instead reads the books for one row and works out what changed;
 * LoadedRowsFollowBooks runs it over the loaded rows with one shared cache. Both routes match by
 * number, not by name, and write the payee and main account through ShowPayee and ShowAccount,
 * which also refresh the active row's combos. Whoever calls KeptRowFollowsBooks must have the
 * Post? box judged afterwards.
 */
#include "engine/rows/rows_follow_books.h"

#include "data/accounts/accounts_table.h"
#include "data/core/sql_connection.h"
#include "data/transactions/payee_table.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "shell/globals.h"
#include "shell/strings.h"
#include "platform/msgbox/msgbox.h"

#include <functional>

namespace mv {
namespace {

// A blank or non-numeric cell counts as 0, which the callers take as no payee or account.
long CellNo(int col, int row) {
    bool ok = false;
    const long n = GetTrnCell(col, row).trimmed().toLong(&ok);
    return ok ? n : 0;
}

// Each unposted data row whose number cell holds the number; true when one was touched.
void EachRowHolding(int numberCol, long number, const std::function<void(int row)>& change) {
    // Blank number cells read as 0, so a number of 0 would match the rows that have no payee or
    // account at all.
    if (number <= 0) return;
    auto& g = ReviewGrid();
    const int filled = g.DataRowCnt();
    for (int row = 1; row <= filled; ++row) {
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

// An empty name drops the number as well, so no number is left beside a blank payee. The combo is
// touched only when the row is the active one; otherwise it would show another row's payee.
void ShowPayee(int row, const QString& name, long number) {
    const QString shown = name.trimmed();
    const QString tag = shown.isEmpty() ? QString() : SignColumnText(number);
    SetTrnCell(ColPayNo, row, tag);
    SetTrnCell(ColPayee, row, shown);
    if (IsActive(row)) {
        if (const auto& combo = TrnEngineHooks().setPayeeCombo) combo(shown, tag);
        SetPayeeComboText(shown);
    }
}

// Unlike in ShowPayee, the number alone decides whether the number cell is filled; to clear the
// account, pass an empty name and 0.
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

// When payee 12 is merged into 40, each unposted row with 12 in its number cell gets 40 and the
// kept name; a rename passes 12 as both numbers. With no kept number the rows lose the payee
// instead.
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

// A row can hold the same account in more than one of its three roles, so each number column gets
// its own pass. The numbers stay as they are, and only the main account has a combo to refresh.
void FollowAccountInRows(long accountNo, const QString& newName) {
    EachRowHolding(ColActNo, accountNo, [&](int row) { ShowAccount(row, newName, accountNo); });
    EachRowHolding(ColCapGainActNo, accountNo,
                   [&](int row) { SetTrnCell(ColCapGainAccount, row, newName.trimmed()); });
    EachRowHolding(ColUnrealActNo, accountNo,
                   [&](int row) { SetTrnCell(ColUnrealAccount, row, newName.trimmed()); });
}

void ForgetAccountInRows(long accountNo) {
    EachRowHolding(ColActNo, accountNo, [&](int row) {
        // The name has to be noted before ShowAccount empties the cell it is read from.
        NoteAccountDeletedUnderRow(row, GetTrnCell(ColAccount, row));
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

namespace {

bool IsRetired(const QString& name) {
    return name.trimmed().startsWith(QLatin1String("~Del~"));
}

// The account's name now ("" when it was deleted, or is not in the account index any more);
// `known` is false when the books have no such account (left to the posting's own checks).
QString AccountNameNow(long accountNo, bool& known) {
    QString name;
    bool listed = false;
    // A failed read or a blank name leaves known false, and the caller then leaves the row alone.
    // Known true with an empty result is a loss: an account now named "~Del~Rent" gives exactly
    // that.
    known = ACTSQLReadListed(qint32(accountNo), name, listed) && !name.trimmed().isEmpty();
    return known && listed && !IsRetired(name) ? name.trimmed() : QString();
}

} // namespace

// Works on one row without looking whether it is posted; LoadedRowsFollowBooks skips posted rows
// before it calls. It only empties or renames cells and adds to lost, so a caller can tell a loss
// by the list having grown.
void KeptRowFollowsBooks(int row, QStringList& lost, BooksNames* names) {
    if (!SQLConnected()) return; // no books open: nothing to follow
    const QString prefix = QStringLiteral("Row") + SignColumnText(row) + QStringLiteral(": ");
    const long payNo = CellNo(ColPayNo, row);
    if (payNo > 0) {
        // The payee's name now as the lists show it ("" when retired); unknown payees are left
        // to the posting's own checks.
        bool known = false;
        QString shown;
        // Without a cache this is a default iterator, which must not be compared with end(), so
        // names is tested first in the condition below.
        const auto cached = names ? names->payees.find(payNo) : std::map<long, QString>::iterator();
        if (names && cached != names->payees.end()) {
            known = true;
            shown = cached->second;
        } else {
            QString name;
            bool listed = false;
            if (PAYSQLReadListed(qint32(payNo), name, listed) && !name.trimmed().isEmpty()) {
                known = true;
                if (!IsRetired(name) && listed) {
                    QString forText;
                    // Reads the name again as the current entity has it, so a cached text holds
                    // for that entity only. A name "Rent" with the for text "May" is shown as
                    // "Rent/May".
                    PAYSQLReadNameInEntity(qint32(payNo), qint16(CurEntityNo), name, forText);
                    // Shown as the payee lists show it: the name, then "/" and the for text.
                    shown = forText.trimmed().isEmpty() ? name.trimmed()
                                                        : name.trimmed() + QLatin1Char('/') + forText.trimmed();
                }
            }
            // An unknown payee is not cached, so the next row holding it reads the books again. A
            // retired one is cached as "" and counts as a loss for later rows too.
            if (names && known) names->payees[payNo] = shown;
        }
        if (known) {
            if (shown.isEmpty()) {
                // The message takes the old name from the cell, so it is built before ShowPayee
                // empties it.
                lost << prefix + QStringLiteral("payee ") + GetTrnCell(ColPayee, row).trimmed() +
                            QStringLiteral(" (deleted or merged)");
                ShowPayee(row, QString(), 0);
            } else if (shown != GetTrnCell(ColPayee, row).trimmed()) {
                ShowPayee(row, shown, payNo);
            }
        }
    }
    // The three account roles share one loop; the text in what ends with a blank because the old
    // name is put straight after it.
    const struct {
        int numberCol, nameCol;
        const char* what;
    } accounts[] = {{ColActNo, ColAccount, "account "},
                    {ColCapGainActNo, ColCapGainAccount, "capital gain account "},
                    {ColUnrealActNo, ColUnrealAccount, "unrealized gain account "}};
    for (const auto& a : accounts) {
        const long accountNo = CellNo(a.numberCol, row);
        if (accountNo <= 0) continue;
        bool known = false;
        QString now;
        const auto cached = names ? names->accounts.find(accountNo) : std::map<long, QString>::iterator();
        if (names && cached != names->accounts.end()) {
            known = true;
            now = cached->second;
        } else {
            now = AccountNameNow(accountNo, known);
            if (names && known) names->accounts[accountNo] = now;
        }
        if (!known) continue;
        if (now.isEmpty()) {
            lost << prefix + QString::fromLatin1(a.what) + GetTrnCell(a.nameCol, row).trimmed() +
                        QStringLiteral(" (deleted)");
            // Only the main account has a combo and a note of the deleted name for the row's
            // refusal. The note reads the cell, so it comes before the clearing.
            if (a.numberCol == ColActNo) {
                NoteAccountDeletedUnderRow(row, GetTrnCell(ColAccount, row));
                ShowAccount(row, QString(), 0);
            } else {
                SetTrnCell(a.nameCol, row, QString());
                SetTrnCell(a.numberCol, row, QString());
            }
        } else if (now != GetTrnCell(a.nameCol, row).trimmed()) {
            if (a.numberCol == ColActNo)
                ShowAccount(row, now, accountNo);
            else
                SetTrnCell(a.nameCol, row, now);
        }
    }
}

QString LoadedRowsLostText(const QStringList& lost) {
    if (lost.isEmpty()) return QString();
    // The books keep no record of who deleted or merged a payee or account: it may have been this
    // user's own other window as well as another user or program, and the box says so.
    return QStringLiteral("Transactions loaded name what was deleted or merged since this window read its lists "
                          "(in your other window, or by another user or program):") +
           kCrLf + lost.join(kCrLf) + kCrLf + kCrLf +
           QStringLiteral("Those cells are now empty and the transactions are not checked for posting: choose "
                          "another payee or account before posting them.");
}

void LoadedRowsFollowBooks() {
    if (!SQLConnected()) return;
    auto& g = ReviewGrid();
    const int filled = g.DataRowCnt();
    // One cache serves the whole pass: ten rows with the same known payee cost one lookup of it,
    // not ten.
    BooksNames names;
    QStringList lost;
    for (int row = 1; row <= filled; ++row) {
        if (IsRowPosted(row)) continue;
        if (CellNo(ColPayNo, row) <= 0 && CellNo(ColActNo, row) <= 0 && CellNo(ColCapGainActNo, row) <= 0 &&
            CellNo(ColUnrealActNo, row) <= 0)
            continue;
        // A longer list afterwards means this very row lost something. A rename adds nothing, so
        // that row's box stays as the user left it.
        const qsizetype before = lost.size();
        KeptRowFollowsBooks(row, lost, &names);
        // A row that lost its payee or account is judged again, which unticks it.
        if (lost.size() != before) JudgePostBox(row);
    }
    // Shown once after the loop, when the rows have already been updated and judged, instead of
    // one box per row.
    if (!lost.isEmpty()) vb::MsgBox(LoadedRowsLostText(lost), vb::vbInformation);
}

// Only builds the text, one line per loss; showing it is left to the caller, unlike in
// LoadedRowsFollowBooks.
QString KeptRowsLostText(const QStringList& lost) {
    if (lost.isEmpty()) return QString();
    return QStringLiteral("Transactions kept from an earlier session name what was deleted since they were kept:") +
           kCrLf + lost.join(kCrLf) + kCrLf + kCrLf +
           QStringLiteral("Those cells are now empty and the transactions are not checked for posting: choose "
                          "another payee or account before posting them.");
}

} // namespace mv
