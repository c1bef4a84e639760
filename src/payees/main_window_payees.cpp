#include "payees/main_window_payees.h"

#include "data/core/entity_table.h"
#include "engine/posting/auto_entry.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/rows_follow_books.h"
#include "engine/rows/trn_grid.h"
#include "payees/payee_hooks.h"
#include "payees/payee_maintenance.h"
#include "payees/payee_record.h"
#include "payees/payee_selection.h"
#include "payees/register_captions.h"
#include "platform/msgbox/msgbox.h"
#include "shell/alerts.h"
#include "shell/frmAlertB3.h"
#include "shell/globals.h"
#include "shell/strings.h"
#include "users/user_profiles.h"

namespace mv {

namespace {

bool IsJournalEntryJournal(qint32 code) {
    return (code >= 2595 && code <= 2597) || (code >= 195 && code <= 197);
}

bool IsDepositRow(int row) {
    const QString dep = DepColShortCaption().isEmpty() ? QStringLiteral("Dep") : DepColShortCaption();
    return GetTrnCell(ColID, row).trimmed() == dep;
}

} // namespace

qint16 PayeeTypeForRow(int row) {
    if (IsJournalEntryJournal(qint32(CurJournalNo)) || EntityJournalNo == 1) return 3;
    return IsDepositRow(row) ? 2 : 1;
}

int MainWindowFindPayee(QString& text, int kind) {
    QString name = text, forText;
    qint32 mode = 1;
    qint32 r = FindPayee(name, forText, kind, mode);
    // A payee found under a name it no longer has (another user renamed it; the stored record
    // now in CurPay tells) is looked for again once the index and names are read again.
    const QString typedName = text.section(QLatin1Char('/'), 0, 0).trimmed().toUpper();
    bool digits = !typedName.isEmpty();
    for (QChar c : typedName)
        if (!c.isDigit()) digits = false;
    const bool foundStale = r > 0 && !digits && !RTrim(CurPay.Pay_Name).trimmed().toUpper().startsWith(typedName);
    // A payee another user added or renamed since the index was read is found after reading
    // it again (its digest of numbers and names tells, not only its count).
    if ((r < 0 || foundStale) && PayIndexChanged()) {
        ReloadPayIdx();
        name = text;
        forText.clear();
        mode = 1;
        r = FindPayee(name, forText, kind, mode);
    }
    text = forText.isEmpty() ? name : name + QLatin1Char('/') + forText;
    return int(r);
}

int MainWindowSelectPayeeList(int row, const QString& text, int kind) {
    // Another copy's renames and retirements reach the loaded rows before the list is shown.
    if (RefreshPayIdxIfChanged()) LoadedRowsFollowBooks();
    const qint32 old = qint32(GetTrnCell(ColPayNo, row).toLong());
    CurPay.Pay_No = old;
    PayListPos = old > 0 && GetTrnCell(ColPayee, row) == text ? PayeePosinIdx() : 0;
    SelectPayeeList(PayListPos, kind, text, QString());
    return int(PayListPos);
}

int MainWindowAddNewPayee(const QString& text, int row) {
    QString name = text, forText;
    const int slash = int(text.indexOf(QLatin1Char('/')));
    if (slash >= 0) {
        name = text.left(slash);
        forText = text.mid(slash + 1);
    }
    if (name.size() >= 256) {
        vb::MsgBox(name + kCrLf + QStringLiteral("Name cannot be longer than 255."), vb::vbExclamation);
        return 0;
    }
    if (forText.size() >= 256) {
        vb::MsgBox(forText + kCrLf + QStringLiteral("For cannot be longer than 255."), vb::vbExclamation);
        return 0;
    }
    if (!CanAddPayees()) {
        vb::MsgBox(QStringLiteral("Permission does not allow this user to add new payees.") + kCrLf + kCrLf +
                       QStringLiteral("Request user profile for this user to be changed by Administrator."),
                   vb::vbOKOnly);
        return 0;
    }
    const int answer = ShowAlertB3(QStringLiteral("Payee or Payor:") + kCrLf + RTrim(text) + kCrLf +
                                       QStringLiteral("is not in the payee or payor list.") + kCrLf + kCrLf +
                                       QStringLiteral("Add new payee or payor?"),
                                   QStringLiteral("&Memo payee"));
    if (answer == 1) {
        qint16 type = PayeeTypeForRow(row);
        qint32 position = 0;
        if (!AddPayeeFromGrid(name, forText, type, position)) return 0;
        // A new payee without an automatic entry gets the row's account as its entry when the
        // user leaves the row (Save Auto Entry checked); security rows have no such entry.
        if (CurPay.Actions[0] == 0) {
            if (IsSecurityTrnRow(row)) {
                SetAutoEntryMode(0);
            } else {
                SetAutoEntryMode(1);
                if (const auto& check = AutoEntryHooks().setMenuChecked) check(1, true);
            }
        }
        return 1;
    }
    if (answer == 3) {
        PAYAEClear(CurPay.Actions, CurPay.Accounts, CurPay.Amounts, CurPay.Memos);
        return 2;
    }
    return 0;
}

void SaveRowAutoEntry(int row, int action) {
    CurPay.Pay_No = qint32(GetTrnCell(ColPayNo, row).trimmed().toLong());
    if (CurPay.Pay_No == 0) return;
    CurPay.LinesFlag = 1;
    ReadCurPayee();
    const PAYRec shown = CurPay;
    if (AutoEntryMode() == 2) {
        PAYAEClear(CurPay.Actions, CurPay.Accounts, CurPay.Amounts, CurPay.Memos);
    } else if (AutoEntryMode() == 1) {
        qint16 a = qint16(action == 105 || action == 21 ? action : 16);
        if (IsDepositRow(row)) a = qint16(-a);
        const qint32 account = qint32(GetTrnCell(ColActNo, row).trimmed().toLong());
        // Line 0 keeps its amount and memo; the lines after it go.
        const auto amount = CurPay.Amounts[0];
        const QString memo = CurPay.Memos[0];
        PAYAEClear(CurPay.Actions, CurPay.Accounts, CurPay.Amounts, CurPay.Memos);
        CurPay.Actions[0] = a;
        CurPay.Accounts[0] = account;
        CurPay.Amounts[0] = amount;
        CurPay.Memos[0] = memo;
        CurPay.MD = 0;
        if (CurPay.PayeePayor != 3) CurPay.PayeePayor = PayeeTypeForRow(row);
    }
    CurPay.LinesFlag = 1;
    if (CurPay.Pay_No == 0)
        vb::MsgBox(QStringLiteral("Payee (0) cannot be updated."), vb::vbInformation);
    else {
        // Only the lines (and what goes with them) are written, onto the payee as stored now.
        PAYRec now;
        StorePayeeChanges(shown, CurPay, now);
    }
    SetAutoEntryMode(0);
}

bool MainWindowStepPayee(int direction, int kind, QString& text, long& number) {
    CurPay.Pay_No = qint32(number);
    if (CurPay.Pay_No > 0) PAYFileReadWithoutLines(CurPay);
    const QString typed = ProperByOption(text);
    qint32 step = direction;
    qint32 position = 0;
    if (PayeeDisplayName(CurPay.Pay_Name, CurPay.Pay_For) != typed) {
        qint32 in = 0;
        position = FindPayeebyName(typed, in, kind);
        step = 0;
    } else {
        position = PayeePosinIdx();
    }
    if (PayIdxCount() < 1) return false;
    StepPayee(step, direction, position, kind);
    text = PayeeDisplayName(CurPay.Pay_Name, CurPay.Pay_For);
    number = CurPay.Pay_No;
    return true;
}

void MainWindowRunPayeeMenu(int command, const QString& title, long payNo) {
    CurPay.Pay_No = qint32(payNo);
    // The main window hands over its menu item's caption as plain text already: stripping it
    // again would take the "&" of "Name & Address" for an access key and drop it.
    RunPayeeMenu(qint16(command), title);
}

} // namespace mv
