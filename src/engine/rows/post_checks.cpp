/*
 * Decides whether a review row may be posted and manages the row's Post cell. PostRefusalReason
 * works from the cells and returns the first reason against posting, or an empty text; IsValidTrn
 * turns that into yes or no, with message boxes for two cases. RowPayeeOrAccountGone asks the
 * tables instead and remembers retired numbers by entity, so later cell checks refuse rows with
 * the same number without a read. NewPostingTransaction must run between database transactions, or
 * numbers already looked up are not read again. Other helpers read cell dates, recognise transfers
 * and spin-offs, and build security account names.
 */
#include "engine/rows/post_checks.h"

#include "data/accounts/accounts_table.h"
#include "data/transactions/payee_table.h"
#include "engine/core/cap_gain.h"
#include "engine/core/posting_hooks.h"
#include "engine/rows/split_rows.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "shell/date_texts.h"
#include "shell/globals.h"
#include "shell/numbers.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace mv {

// Looks for the words in the statement's comment, and only on rows that bring shares in (by, li).
// The word boundaries let "Spin-Off" and "SPINOFF" match but not "spinning".
bool IsSpinOffRow(int row) {
    static const QRegularExpression spin(QStringLiteral("\\bSPIN(-| )?OFF\\b|\\bSPIN\\b|\\bSPINOFF\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString code = GetTrnCell(ColRawCode, row).trimmed();
    if (code != QLatin1String("by") && code != QLatin1String("li")) return false;
    return spin.match(GetTrnCell(ColRawComment, row)).hasMatch();
}

QString SpinOffNeedsParentText() {
    return QStringLiteral("it is a spin-off, and the statement does not say which holding it comes out of: "
                          "booked, its basis would stay in the parent's lots as well (enter it in the chart, "
                          "moving its basis out of the parent's lots)");
}

namespace {

bool HookFlag(const std::function<bool(const QString&)>& f, const char* name) {
    return f ? f(QString::fromLatin1(name)) : false;
}

bool IsNumberText(const QString& text) {
    bool ok = false;
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return false;
    t.toDouble(&ok);
    return ok;
}

// The last symbol looked up and the name it gave, so that successive rows of one security ask the
// security data once. Both must change together.
QString gLastSymbol;
QString gLastSecName;

// Payees and accounts a post found gone from the books (numbers are never given again), by
// the entity whose books they were.
class GoneNumbers {
public:
    // The entity is part of the key because the same number in another entity's books is another
    // record. Zero or a negative number, as on a row without a payee or account, never counts as
    // gone.
    bool Has(long no) const { return no > 0 && gone_.count({CurEntityNo, no}) != 0; }
    void Add(long no) { gone_.insert({CurEntityNo, no}); }
    void Clear() { gone_.clear(); }

private:
    std::set<std::pair<long, long>> gone_;
};
GoneNumbers& GonePayees() {
    static GoneNumbers gone;
    return gone;
}
GoneNumbers& GoneAccounts() {
    static GoneNumbers gone;
    return gone;
}

// The names of accounts deleted under rows, by the texts the statement gave the row (a split
// or a sort keeps them; a split changes only the amount, quantity and commission).
QString DeletedUnderKey(int row) {
    // The separator after each text keeps neighbouring cells apart: "AB" and "C" give another key
    // than "A" and "BC". Rows with the same statement texts share one key.
    QString key;
    for (int col = ColRawAccount; col <= ColRawCheckNo; ++col)
        if (col != ColRawAmount && col != ColRawQty && col != ColRawCommission)
            key += GetTrnCell(col, row) + QLatin1Char('\x1f');
    return key;
}
std::map<std::pair<long, QString>, QString>& AccountsDeletedUnderRows() {
    static std::map<std::pair<long, QString>, QString> names;
    return names;
}

// The numbers already checked in the open database transaction.
struct Checked {
    std::set<long> payees, accounts;
};
Checked& CheckedInTransaction() {
    static Checked checked;
    return checked;
}

long CellNo(int col, int row) {
    return static_cast<long>(vb::RoundHalfEven(TrnCellNumber(col, row)));
}

bool IsRetiredName(const QString& name) {
    return name.trimmed().startsWith(QLatin1String("~Del~"));
}

// Why a split row cannot be posted as it stands ("" when it can), from its cells only.
QString SplitRowRefusal(int row) {
    constexpr double kEps = 1e-9;
    // Without a ratio or shares there is nothing to work the split out from, so this comes before
    // the quantity test. The tolerance keeps floating-point remainders from passing as shares.
    if (MarkedRatio(row) <= 0 && std::abs(GivenShares(row)) < kEps)
        return QStringLiteral("the statement gives neither the ratio nor the shares of the split");
    // No change in quantity is normally a refusal. If the memo already holds the reason the split
    // could not be worked out, the part after the prefix is handed on.
    if (std::abs(TrnCellNumber(ColQty, row)) < kEps) {
        const QString memo = GetTrnCell(ColMemo, row).trimmed(), notWorkedOut = SplitNotWorkedOutPrefix();
        if (memo.startsWith(notWorkedOut))
            return QStringLiteral("the split cannot be worked out: ") + memo.mid(notWorkedOut.size());
        // Whole shares unchanged, a fraction paid in cash: the fraction's sale is booked.
        double oldUnits = 0, newUnits = 0;
        // With 10 old units, a ratio of 1.05 and 10 new units, 10.5 - 10 leaves 0.5 of a share to
        // sell, so the row may be posted though its quantity is zero.
        if (StatedUnits(row, oldUnits, newUnits) && MarkedRatio(row) > 0 &&
            oldUnits * MarkedRatio(row) - newUnits > kEps)
            return QString();
        return QStringLiteral("the split changes no shares");
    }
    return QString();
}

} // namespace


// Tries the cheap forms first: a whole number such as 20240315, split into 2024, 3 and 15 by
// division, then eight digits as text, then a typed date in the system's format. A number that is
// no real date, such as 20240231, falls through to the later attempts. The result is an invalid
// QDate if none succeeds, so callers must test isValid.
QDate TrnCellDate(int col, int row) {
    // A stored date the grid keeps as a number is read without its text.
    if (qint64 v = 0; ReviewGrid().CellWholeNumber(col, row, v) && v >= 10000000 && v <= 99999999)
        if (const QDate d(int(v / 10000), int(v / 100 % 100), int(v % 100)); d.isValid()) return d;
    const QString raw = ReviewGrid().CellRaw(col, row);
    // The stored form, eight digits, read at once (posting reads the dates of every row).
    if (raw.size() == 8) {
        int v[8];
        bool digits = true;
        for (int i = 0; i < 8 && digits; ++i) {
            const char16_t c = raw.at(i).unicode();
            digits = c >= u'0' && c <= u'9';
            v[i] = c - u'0';
        }
        // Reached with false as soon as one character is no digit; the loop has then stopped early
        // and the rest of v is unset, so v may only be read inside this test.
        if (digits) {
            const QDate d(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
            if (d.isValid()) return d;
        }
    }
    QDate d = QDate::fromString(raw, QStringLiteral("yyyyMMdd"));
    if (d.isValid()) return d;
    // Uses the cell's text rather than its raw value, because this last attempt is for dates
    // written the way the user's system shows them.
    if (auto parsed = SystemParseDate(GetTrnCell(col, row).trimmed())) return *parsed;
    return {};
}

// With no hook installed no row counts as matched.
bool IsRowMatchedForPost(int row) {
    auto& h = PostingHooks();
    return h.isRowMatched ? h.isRowMatched(row) : false;
}

// Swaps the check box for locked static text. IsRowPosted, UncheckPostRow and ResetPostCell
// recognise a posted row by this cell type and exact word, so a change here must be made there
// too.
void MarkRowPosted(int row) {
    auto& g = ReviewGrid();
    g.SetBlockMode(false);
    g.SetCol(ColPost);
    g.SetRow(row);
    g.SetCellType(vb::CellTypeStaticText);
    g.SetText(QStringLiteral("Posted"));
    g.SetLock(true);
}

bool IsRowPosted(int row) {
    const auto& g = ReviewGrid();
    return g.CellTypeAt(ColPost, row) != vb::CellTypeCheckBox && g.CellText(ColPost, row) == QLatin1String("Posted");
}

namespace {
// The mark rides in the row's data, so it follows the row when the grid is sorted.
const QString kPostedCopy = QStringLiteral("Posted");
} // namespace

void MarkExistingRowPosted(int existingRow) {
    ExistingGrid().SetRowData(existingRow, kPostedCopy);
}

void ForgetExistingRowsPosted() {
    auto& e = ExistingGrid();
    // Clears only rows carrying the posted mark; row data put there for another purpose stays.
    for (int row = 1; row <= e.MaxRows(); ++row)
        if (IsExistingRowPosted(row)) e.SetRowData(row, QVariant());
}

bool IsExistingRowPosted(int existingRow) {
    // Read in place: each matching asks it of every existing row (most have no data).
    const auto& e = ExistingGrid();
    // Taken by reference to avoid a copy. The text is compared in place when the data holds a
    // string, and toString is the fallback for other kinds of data.
    const QVariant& data = e.RowDataRef(existingRow);
    if (!data.isValid()) return false;
    if (const QString* text = e.RowDataText(existingRow)) return *text == kPostedCopy;
    return data.toString() == kPostedCopy;
}

namespace {

// The security names a review row gives: its symbol, the statement's symbol and its CUSIP.
QStringList RowNamesOfSecurity(int row) {
    QStringList names;
    for (const int col : {ColSymbol, ColRawSymbol, ColRawCusip}) {
        // Blank cells are left out, otherwise two rows without a CUSIP would seem to share a
        // security.
        const QString name = GetTrnCell(col, row).trimmed();
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

// The Buy/Sold Date stands in only when the Date cell holds no valid date; the result may still be
// invalid.
QDate SplitOrTradeDay(int row) {
    const QDate d = TrnCellDate(ColDate, row);
    return d.isValid() ? d : TrnCellDate(ColBuySoldDate, row);
}

} // namespace

// A split needs the shares it multiplies. If they arrive by a transfer in that cannot be posted
// for want of a clearing account, the split has to wait as well. Once a clearing account is set
// the answer is empty at once, without going through the rows.
QString SplitSharesWaitingText(int row) {
    if (!IsStockSplitRow(row) || TransferClearingAccount() > 0) return QString();
    const QDate day = SplitOrTradeDay(row);
    const QStringList names = RowNamesOfSecurity(row);
    auto& g = ReviewGrid();
    // Looks for a visible, unposted and unmatched transfer in other than this row. The first that
    // fits is named in the text, even if several do.
    for (int r = 1; r <= g.DataRowCnt(); ++r) {
        if (r == row || g.RowHiddenAt(r) || IsRowPosted(r) || IsRowMatchedForPost(r) || IsStockSplitRow(r) ||
            !IsTransferInRow(r))
            continue;
        const QDate d = SplitOrTradeDay(r);
        // Only a transfer from an earlier day counts; one on the split's own day does not hold it
        // back. Without a valid day on both rows the order is unknown and the row is passed over.
        if (!d.isValid() || !day.isValid() || d >= day) continue;
        const QStringList other = RowNamesOfSecurity(r);
        // One name in common is enough, so a row giving only a CUSIP can meet one giving symbol
        // and CUSIP.
        if (std::none_of(other.begin(), other.end(),
                         [&](const QString& n) { return names.contains(n, Qt::CaseInsensitive); }))
            continue;
        return QStringLiteral("its shares come from the transfer in of row ") + QString::number(r) +
               QStringLiteral(", which waits for a transfer clearing account (set the entity's transfer clearing "
                              "account)");
    }
    return QString();
}

// The order of the tests matters: the first failure is the text the user sees, and splits,
// spin-offs and cashless transfers out are dealt with before an account is asked for. An empty
// result means no objection. With accountRequired false, a row that names an account without a
// number yet passes the account test.
QString PostRefusalReason(int row, bool accountRequired) {
    const QString id = GetTrnCell(ColID, row).trimmed();
    if (id.isEmpty()) return QStringLiteral("it needs an ID (Dep, Chg or a check number)");
    // Only Dep and Chg tie the row to one amount cell; another ID, such as a check number, passes
    // here without an amount.
    if (id == QLatin1String("Dep") && !IsNumberText(GetTrnCell(ColDeposit, row)))
        return QStringLiteral("it needs a deposit amount");
    if (id == QLatin1String("Chg") && !IsNumberText(GetTrnCell(ColCharge, row)))
        return QStringLiteral("it needs a charge amount");
    if (!TrnCellDate(ColDate, row).isValid()) return QStringLiteral("it needs a date");
    if (GetTrnCell(ColPayee, row).trimmed().isEmpty()) return QStringLiteral("it needs a payee");
    if (GetTrnCell(ColStatus, row).trimmed().isEmpty()) return QStringLiteral("it needs a status");
    if (GonePayees().Has(CellNo(ColPayNo, row)))
        return QStringLiteral("its payee is no longer listed (deleted or merged)");
    // A split books into the lots of its security, whatever account the row names.
    if (IsStockSplitRow(row)) {
        // A split leaves here either way, so the account, amount limit and lot checks further down
        // do not apply to it.
        const QString refusal = SplitRowRefusal(row);
        return refusal.isEmpty() ? SplitSharesWaitingText(row) : refusal;
    }
    // A spin-off's shares take their basis out of the parent's lots, and no statement says which
    // holding that is: booked, the basis would be counted in both.
    if (IsSpinOffRow(row)) return SpinOffNeedsParentText();
    // Shares moved out for no cash stay the household's: their basis goes to the transfer clearing
    // account, never to a loss (told before the lots they come out of are chosen).
    if (IsTransferOutRow(row) && std::abs(TrnCellNumber(ColCharge, row)) < 0.005 &&
        std::abs(TrnCellNumber(ColDeposit, row)) < 0.005 && TransferClearingAccount() <= 0)
        return TransferOutNeedsClearingText();
    const double actNo = TrnCellNumber(ColActNo, row);
    if (GetTrnCell(ColAccount, row).trimmed().isEmpty() || (accountRequired && actNo <= 0)) {
        const auto& deleted = AccountsDeletedUnderRows();
        // Found by the row's statement texts, since the cells no longer lead to the deleted
        // account. The name is told only while the Account cell is blank; a new entry there makes
        // it out of date.
        const auto was = deleted.empty() ? deleted.end() : deleted.find({CurEntityNo, DeletedUnderKey(row)});
        if (was != deleted.end() && GetTrnCell(ColAccount, row).trimmed().isEmpty())
            return QStringLiteral("it needs an account (its account ") + was->second + QStringLiteral(" was deleted)");
        // A name without its account (the add of a new account cancelled): say how to get one.
        const QString named = GetTrnCell(ColAccount, row).trimmed();
        if (!named.isEmpty())
            return QStringLiteral("it needs an account (the name ") + named +
                   QStringLiteral(" was not taken: choose an account in its Account cell, or type a new name to add one)");
        return QStringLiteral("it needs an account");
    }
    if (GoneAccounts().Has(CellNo(ColActNo, row)) || GoneAccounts().Has(CellNo(ColCapGainActNo, row)))
        return QStringLiteral("its account is no longer listed (deleted)");
    if (actNo > 0 && static_cast<long>(vb::RoundHalfEven(actNo)) == GetJournalNo())
        return QStringLiteral("its account cannot be the journal");
    // A charge under 0.5 counts as none and the deposit is taken, negated: no charge and a deposit
    // of 1,200 gives -1200, compared as 120000 cents. An amount exactly at the limit is refused
    // too.
    double amount = TrnCellNumber(ColCharge, row);
    if (std::abs(amount) < 0.5) amount = -TrnCellNumber(ColDeposit, row);
    if (!(GetTrnAmtMax() > std::abs(amount * 100)))
        return QStringLiteral("its amount exceeds the transaction limits");
    // A sale needs somewhere to book its gain. A transfer out realises none when its basis goes to
    // the clearing account, so it is let through without one.
    if (GetTrnCell(ColRawCode, row) == QLatin1String("sl") && TrnCellNumber(ColCapGainActNo, row) <= 0 &&
        !(IsTransferOutRow(row) && TransferClearingAccount() > 0))
        return QStringLiteral("it needs a capital gain account");
    if (IsTransferInRow(row)) {
        // Shares transferred in move no cash: their cost is credited to the entity's transfer
        // clearing account, never charged to the journal.
        if (TransferClearingAccount() <= 0) return TransferInNeedsClearingText();
        // They are booked at their cost: one the statement does not give is typed.
        if (std::abs(TrnCellNumber(ColCharge, row)) < 0.005 &&
            std::abs(TrnCellNumber(ColDeposit, row)) < 0.005 && std::abs(TrnCellNumber(ColQty, row)) > 0 &&
            !ReviewRowCostTyped(row))
            return QStringLiteral("it needs the cost of the shares transferred in (type it as the Charge)");
    }
    // Comes last, so the installed check sees only rows that passed the tests above. With none
    // installed there is no further objection.
    return OwnAccountLotCheck() ? OwnAccountLotCheck()(row) : QString();
}

// Returns a reference so that another module can install its check by assignment; it stays null
// until then.
RowCheck& OwnAccountLotCheck() {
    static RowCheck check = nullptr;
    return check;
}

// Zero stands for "not set", also when the setting is negative, so callers need only compare with
// zero.
qint32 TransferClearingAccount() {
    return SysSettings[41] > 0 ? qint32(SysSettings[41]) : 0;
}

QString TransferInNeedsClearingText() {
    return QStringLiteral("shares transferred in move no cash, and no transfer clearing account is set to "
                          "take their cost (set the entity's transfer clearing account)");
}

QString TransferOutNeedsClearingText() {
    return QStringLiteral("shares transferred out move no cash, and no transfer clearing account is set to "
                          "take their basis (set the entity's transfer clearing account)");
}

// The code lo is enough by itself, while sl is an ordinary sale unless the statement's marker is
// exactly <TRANSFER>, in any case. IsTransferInRow applies the same rule to li and by.
bool IsTransferOutRow(int row) {
    const QString code = GetTrnCell(ColRawCode, row).trimmed();
    if (code == QLatin1String("lo")) return true;
    const QString marker = GetTrnCell(ColRawMarker, row).trimmed();
    return code == QLatin1String("sl") && marker.compare(QLatin1String("<TRANSFER>"), Qt::CaseInsensitive) == 0;
}

bool IsTransferInRow(int row) {
    const QString code = GetTrnCell(ColRawCode, row).trimmed();
    if (code == QLatin1String("li")) return true;
    return code == QLatin1String("by") &&
           GetTrnCell(ColRawMarker, row).trimmed().compare(QLatin1String("<TRANSFER>"), Qt::CaseInsensitive) == 0;
}

QString RowPayeeOrAccountGone(int row, qint32 payNo, qint32 accountNo) {
    // Deleting or merging retires a record: its name marked "~Del~" and its entry taken out
    // of the index. (A number with no record at all is left to the posting's own reads.) Each
    // number is read once in a database transaction.
    auto& seen = CheckedInTransaction();
    // insert().second is true only the first time a number is seen, which limits the read to once
    // per transaction; afterwards the remembered result answers.
    if (payNo > 0 && seen.payees.insert(payNo).second) {
        QString name;
        bool listed = false;
        // A failed read or a blank name is no proof of deletion, so the number is not marked gone.
        if (PAYSQLReadListedLocked(payNo, name, listed) && !name.trimmed().isEmpty() &&
            (IsRetiredName(name) || !listed))
            GonePayees().Add(payNo);
    }
    if (GonePayees().Has(payNo)) return QStringLiteral("its payee is no longer listed (deleted or merged)");
    // Only sl rows have their capital-gain account checked; the 0 given for other rows is skipped
    // in the loop.
    const long gain = GetTrnCell(ColRawCode, row) == QLatin1String("sl") ? CellNo(ColCapGainActNo, row) : 0;
    for (const long account : {long(accountNo), gain}) {
        if (account <= 0) continue;
        if (seen.accounts.insert(account).second) {
            QString name;
            bool listed = false;
            if (ACTSQLReadListedLocked(qint32(account), name, listed) && !name.trimmed().isEmpty() &&
                (IsRetiredName(name) || !listed))
                GoneAccounts().Add(account);
        }
        if (GoneAccounts().Has(account)) return QStringLiteral("its account is no longer listed (deleted)");
    }
    return QString();
}

// Empties only the list of numbers already read, so each is read afresh. Numbers found gone stay
// gone until ForgetGonePayeesAndAccounts.
void NewPostingTransaction() {
    CheckedInTransaction() = {};
}

// Has a side effect: a row that fails also loses its check mark, so it is not picked up for
// posting again.
bool RowPayeeAndAccountLive(int row, qint32 payNo, qint32 accountNo) {
    if (RowPayeeOrAccountGone(row, payNo, accountNo).isEmpty()) return true;
    UncheckPostRow(row);
    return false;
}

// Call it while the row still shows the statement's texts, as they form the key. A second deletion
// under the same texts replaces the earlier name.
void NoteAccountDeletedUnderRow(int row, const QString& accountName) {
    if (row < 1 || accountName.trimmed().isEmpty()) return;
    AccountsDeletedUnderRows()[{CurEntityNo, DeletedUnderKey(row)}] = accountName.trimmed();
}

void ForgetGonePayeesAndAccounts() {
    AccountsDeletedUnderRows().clear();
    GonePayees().Clear();
    GoneAccounts().Clear();
    CheckedInTransaction() = {};
}

bool IsValidTrn(int row, bool accountRequired) {
    const QString reason = PostRefusalReason(row, accountRequired);
    if (reason.isEmpty()) return true;
    // The two refusals the user is told of at once (the others show in the Post? cell's tip).
    const double actNo = TrnCellNumber(ColActNo, row);
    // Both conditions are tested anew rather than read from the reason, so a box can appear for a
    // row refused earlier for something else, such as a missing payee. This one is kept to
    // unmatched rows marked for posting.
    if (actNo > 0 && static_cast<long>(vb::RoundHalfEven(actNo)) == GetJournalNo() && !IsRowMatchedForPost(row) &&
        IsRowToPost(row))
        vb::MsgBox(QStringLiteral("Account cannot be journal"));
    double amount = TrnCellNumber(ColCharge, row);
    if (std::abs(amount) < 0.5) amount = -TrnCellNumber(ColDeposit, row);
    if (!(GetTrnAmtMax() > std::abs(amount * 100)))
        vb::MsgBox(QStringLiteral("The change in account balance will exceed transaction limits of ") +
                   FormatCents(GetTrnAmtMax()));
    return false;
}

// Static text Clr or Out counts as marked just like a ticked box; IsPostChecked accepts the ticked
// box alone.
bool IsRowToPost(int row) {
    auto& g = ReviewGrid();
    if (g.CellTypeAt(ColPost, row) == vb::CellTypeCheckBox)
        return g.CellValue(ColPost, row) == QLatin1String("1");
    const QString t = g.CellText(ColPost, row);
    return t == QLatin1String("Clr") || t == QLatin1String("Out");
}

bool IsPostChecked(int row) {
    auto& g = ReviewGrid();
    return g.CellTypeAt(ColPost, row) == vb::CellTypeCheckBox &&
           g.CellValue(ColPost, row) == QLatin1String("1");
}

void CheckPostRow(int row) {
    SetTrnCell(ColPost, row, QStringLiteral("1"));
}

// Leaves static cells reading Posted, Clr, Out or a single space alone, since writing "0" would
// wipe their text.
void UncheckPostRow(int row) {
    const QString t = ReviewGrid().CellText(ColPost, row);
    if (ReviewGrid().CellTypeAt(ColPost, row) != vb::CellTypeCheckBox &&
        (t == QLatin1String("Posted") || t == QLatin1String(" ") || t == QLatin1String("Clr") ||
         t == QLatin1String("Out")))
        return;
    SetTrnCell(ColPost, row, QStringLiteral("0"));
}

// Goes further than UncheckPostRow: a Clr or Out cell becomes an unticked, unlocked check box
// again. Only Posted survives.
void ResetPostCell(int row) {
    auto& g = ReviewGrid();
    if (g.CellTypeAt(ColPost, row) != vb::CellTypeCheckBox &&
        g.CellText(ColPost, row) == QLatin1String("Posted"))
        return;
    g.SetBlockMode(false);
    g.SetCol(ColPost);
    g.SetRow(row);
    if (g.CellType() != vb::CellTypeCheckBox) {
        g.SetCellType(vb::CellTypeCheckBox);
        g.SetLock(false);
    }
    g.SetValue(QStringLiteral("0"));
}

bool IsSecurityTrnRow(int row) {
    static const QStringList codes = {"by", "ss", "li", "sl", "cs", "rc", "lo"};
    return codes.contains(GetTrnCell(ColRawCode, row));
}

// The part of the security codes that open a position; sl, cs, rc and lo are left out.
bool IsOpeningTrnRow(int row) {
    static const QStringList codes = {"by", "ss", "li"};
    return codes.contains(GetTrnCell(ColRawCode, row));
}

// Joins the parts switched on by the flags in a fixed order: name, symbol, date, quantity, then
// the qualifier. Each part brings a trailing space, and the trim afterwards removes the last. With
// no flag set the name is empty.
QString MakeSecActName(int row) {
    auto& h = PostingHooks();
    QString name;
    if (HookFlag(h.createSecNameFlag, "CreateSecNameOnly") && h.secDBAvailable && h.secDBAvailable()) {
        const QString s = GetTrnCell(ColSymbol, row).trimmed();
        if (s != gLastSymbol) {
            gLastSecName = h.secReadTextField ? h.secReadTextField(s, QStringLiteral("Name")) : QString();
            gLastSymbol = s;
        }
        if (!gLastSecName.isEmpty()) name += gLastSecName + QLatin1Char(' ');
    }
    if (HookFlag(h.createSecNameFlag, "CreateSecNameSymbol"))
        name += GetTrnCell(ColSymbol, row).trimmed() + QLatin1Char(' ');
    if (HookFlag(h.createSecNameFlag, "CreateSecNameDate")) {
        const QDate d = TrnCellDate(ColBuySoldDate, row);
        // A Buy/Sold Date that cannot be read goes into the name as the cell shows it.
        name += (d.isValid() ? d.toString(QStringLiteral("MM-dd-yyyy")) : GetTrnCell(ColBuySoldDate, row)) +
                QLatin1Char(' ');
    }
    if (HookFlag(h.createSecNameFlag, "CreateSecNameQty"))
        name += GetTrnCell(ColQty, row).trimmed() + QLatin1Char(' ');
    name = name.trimmed();
    const QString q = h.secNameQual ? h.secNameQual() : QString();
    if (HookFlag(h.createSecNameFlag, "CreateSecNameQual") && !q.isEmpty()) {
        const QString sep = q.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
        // The name is shortened, not the qualifier: a 10-character qualifier without its own slash
        // leaves 255 - 10 - 1 = 244 characters. The final cut matters only when the qualifier
        // alone fills the 255.
        const int room = std::max<int>(0, 255 - int(q.size()) - int(sep.size()));
        name = name.left(room).trimmed() + sep + q;
        name = name.left(255);
    }
    return name;
}

} // namespace mv
