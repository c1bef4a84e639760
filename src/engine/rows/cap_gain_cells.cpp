#include "engine/rows/cap_gain_cells.h"

#include "data/accounts/balances_table.h"
#include "data/accounts/coa_index.h"
#include "data/accounts/format_classes.h"
#include "data/transactions/record_wrappers.h"
#include "engine/core/cap_gain.h"
#include "engine/core/engine_hooks.h"
#include "engine/holdings/sold_record_guard.h"
#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_runtime.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <cmath>

namespace mv {
namespace {

// Switched on by Cancel at the capital-gain account question; never switched off.
bool& PromptOff() {
    static bool off = false;
    return off;
}

// The last check of a row's account ended in Cancel at the more-sold-than-held question.
bool& SaleCancelled() {
    static bool cancelled = false;
    return cancelled;
}

// What SoldRatio answers besides a share: the sale was split (the split rows carry their own
// cells), or the user cancelled.
constexpr double kSaleSplit = -1;
constexpr double kSaleCancelled = -2;

QString NameOfAccount(long accountNo) {
    if (accountNo <= 0) return QString();
    const auto& hook = TrnEngineHooks().accountName;
    return hook ? hook(accountNo).trimmed() : ACTNameOf(static_cast<qint32>(accountNo));
}

short TaxCodeOf(long accountNo) {
    const auto& hook = TrnEngineHooks().accountTaxCode;
    return hook ? hook(accountNo) : GRPIDXSQLReadTaxCode(static_cast<qint32>(accountNo));
}

// The account into CurAct with its balances of months 0 to 12, signs reversed for credit
// classes.
void ReadAccountPeriods(long accountNo) {
    const auto& hook = TrnEngineHooks().readAccountPeriods;
    if (hook)
        hook(accountNo);
    else
        ACTFileReadPeriods(static_cast<qint32>(accountNo));
}

// A number cell's value; the grid shows thousands separators.
double CellNumber(int col, int row) {
    QString text = GetTrnCell(col, row);
    text.remove(QLatin1Char(','));
    return CellLeadingNumber(text.trimmed());
}

bool IsBalanceSheetCode(qint32 code) {
    return code >= 0 && code <= 19999;
}

bool IsLiabilityOrEquityCode(qint32 code) {
    return code >= 10000 && code <= 19999;
}

int SaleMonthOf(int row);

// Yes continues with a sold account; anything else takes it out of the row. The record of a sale
// that sold the account whole takes no change of its holding, so a row the Post will refuse for
// it is told so here, with the sale.
bool ConfirmSoldAccount(int row, bool acquisition) {
    QString prompt = QStringLiteral("Sold Investment:") + kCrLf + CurAct.Account_Name.trimmed() + kCrLf + kCrLf +
                     QStringLiteral("Continue?") + kCrLf + QStringLiteral("Otherwise enter different account.");
    // The row's own date: a buy's Buy/Sold Date may still be another account's acquisition date.
    QDate date = acquisition ? TrnCellDate(ColRawTrade, row) : TrnCellDate(ColBuySoldDate, row);
    if (!date.isValid()) date = TrnCellDate(ColDate, row);
    const QDate sold = PackedDateToDate(CurAct.Dates[3]);
    const SaleSide side = SideOfCompleteSale(CurAct.Format_Type, sold, CurYear, SaleMonthOf(row), date);
    const QString sale = CompleteSaleText(CurAct.Account_Name, sold);
    if (side == SaleSide::OnOrBefore)
        prompt += kCrLf + kCrLf + QStringLiteral("This row comes on or before that sale: ") + sale +
                  QStringLiteral(", so the Post will refuse the row (to make it, reverse the sale first).");
    else if (side == SaleSide::After)
        prompt += kCrLf + kCrLf + QStringLiteral("This row comes after that sale: ") + sale +
                  QStringLiteral(", and its record holds nothing since, so the Post will refuse the row (") +
                  (acquisition ? QStringLiteral("post the buy to a lot account of its own).")
                               : QStringLiteral("sell from a lot that holds the shares)."));
    return vb::MsgBox(prompt, vb::vbYesNoCancel | vb::vbDefaultButton2, ProgramTitle()) == vb::vbYes;
}

void TakeAccountOutOfRow(int row) {
    const auto& combo = TrnEngineHooks().setAccountCombo;
    if (combo) combo(QString(), QString());
    SetTrnCell(ColAccount, row, QString());
    SetTrnCell(ColActNo, row, QString());
}

// The acquisition date in the review grid's month-first form with a two-digit year.
QString AcquiredDateText(qint16 packed) {
    const QDate date = PackedDateToDate(packed);
    if (!date.isValid()) return QString();
    return vb::FormatDate(date, QStringLiteral("mm/dd/yy")).value_or(QString());
}

void CheckAcquisition(int row) {
    const qint16 acquired = CurAct.Dates[2];
    if (!IsQtyAssetFt(CurAct.Format_Type)) {
        if (acquired == 0) SetRowBuySoldDateFromBroker(row);
        return;
    }
    const bool sold = IsSoldFt(CurAct.Format_Type);
    if (sold && !ConfirmSoldAccount(row, true)) {
        TakeAccountOutOfRow(row);
        return;
    }
    // A sold account's acquisition date is that of the shares its sale sold: a buy into it is of
    // its own day.
    const QString text = acquired != 0 && !sold ? AcquiredDateText(acquired) : QString();
    if (text.isEmpty())
        SetRowBuySoldDateFromBroker(row);
    else
        SetTrnCell(ColBuySoldDate, row, text);
}

bool IsAcquisitionCode(const QString& code) {
    return code == QLatin1String("by") || code == QLatin1String("li") || code == QLatin1String("ss");
}

bool IsDisposalCode(const QString& code) {
    return code == QLatin1String("sl") || code == QLatin1String("cs") || code == QLatin1String("lo");
}

// The month the row's sale is booked in: its own month when each row posts in its date's month,
// else the month chosen.
int SaleMonthOf(int row) {
    const auto& option = PostingHooks().postMonth;
    const QDate date = TrnCellDate(ColDate, row);
    if (option && option() == 2 && date.isValid())
        for (int m = 1; m <= 12; ++m)
            if (CalendarMonth(m) == date.month()) return m;
    return std::clamp(CurMonthNo, 0, 12);
}

// What the books let a sale booked at the month take: the least the account holds from that
// month on (every later month, later year and the Accounts row), since each later holding
// already counts on it.
double HeldInBooksFrom(long accountNo, int month) {
    if (const auto& hook = TrnEngineHooks().heldForSale) return std::abs(hook(accountNo, month));
    // An account given by the reader hook stands for the books.
    if (TrnEngineHooks().readAccountPeriods) return std::abs(CurAct.Budget[3]);
    const HoldingHistory h = BALSQLReadHolding(static_cast<qint32>(accountNo), CurYear);
    if (!h.holds) return std::abs(CurAct.Budget[3]);
    double least = std::abs(h.At(CurYear, month).qty);
    for (const HoldingYear& y : h.years) {
        if (y.year < CurYear) continue;
        for (int m = y.year == CurYear ? month + 1 : 0; m <= 12; ++m)
            least = std::min(least, std::abs(y.months[size_t(m)].qty));
    }
    return std::min(least, std::abs(h.accountRow.qty));
}

// The shares the statement's own rows of the account, dated before the sale's row (or on its day
// above it), add or take: they post before it, though the books do not hold them yet.
double OwnEarlierRows(int row, long accountNo) {
    const QDate saleDate = TrnCellDate(ColDate, row);
    double shares = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
        if (r == row || ReviewGrid().RowHiddenAt(r) || !IsRowToPost(r) || IsRowPosted(r)) continue;
        if (static_cast<long>(CellNumber(ColActNo, r)) != accountNo) continue;
        const QDate date = TrnCellDate(ColDate, r);
        const bool earlier = saleDate.isValid() && date.isValid() && (date < saleDate || (date == saleDate && r < row));
        if (!earlier) continue;
        const QString code = GetTrnCell(ColRawCode, r).trimmed().toLower();
        const double q = std::abs(CellNumber(ColQty, r));
        if (IsAcquisitionCode(code)) shares += q;
        if (IsDisposalCode(code)) shares -= q;
    }
    return shares;
}

// The share of the holding sold: 1 for all of it, q / h for part of it. More sold than held
// asks to split the row (the split leaves the share at 0) or to take it as a complete sale.
// Held is what the sale's day holds for good, with the statement's own earlier rows; the share
// values the account as read (its basis), so it is taken of the quantity read with it.
double SoldRatio(int row, long accountNo) {
    const double q = CellNumber(ColQty, row);
    const double h = std::max(0.0, HeldInBooksFrom(accountNo, SaleMonthOf(row)) + OwnEarlierRows(row, accountNo));
    const double read = std::abs(CurAct.Budget[3]);
    if (!IsZeroShares(q - h) && q > h) {
        const QString prompt = QStringLiteral("More sold than held in this account:") + kCrLf +
                               CurAct.Account_Name.trimmed() + kCrLf + QStringLiteral("Sold: ") + vb::Str(q) +
                               kCrLf + QStringLiteral("Held: ") + vb::Str(h) + kCrLf + kCrLf +
                               QStringLiteral("Split Transaction?") + kCrLf +
                               QStringLiteral("Otherwise assume complete sale with new quantity sold.");
        const int answer = vb::MsgBox(prompt, vb::vbYesNoCancel, ProgramTitle());
        if (answer == vb::vbYes) {
            const auto& split = TrnEngineHooks().splitActiveRow;
            if (split) split(QString(), vb::Str(h).trimmed());
            // A sale is split over its lots by the Split Sell window, which fills each row.
            if (GetTrnCell(ColRawCode, row).trimmed().toLower() == QLatin1String("sl")) return kSaleSplit;
            return 0;
        }
        if (answer == vb::vbCancel) return kSaleCancelled;
        // A complete sale of what the account holds.
        SetTrnCell(ColQty, row, vb::Str(h).trimmed());
        return 1;
    }
    if (IsZeroShares(q - read) || read == 0) return 1;
    return std::min(1.0, std::abs(q / read));
}

void CheckDisposal(int row, long accountNo, const QString& code) {
    const double deposit = CellNumber(ColDeposit, row);
    if (IsSoldFt(CurAct.Format_Type) && !ConfirmSoldAccount(row, false)) {
        TakeAccountOutOfRow(row);
        return;
    }
    const double ratio = SoldRatio(row, accountNo);
    if (ratio == kSaleCancelled) SaleCancelled() = true;
    if (ratio < 0) return;
    const bool credit = IsLiabilityOrEquityCode(CurAct.Account_Code);
    const double period = CurAct.Balance[std::clamp(CurMonthNo, 0, 12)];
    double taxBasis = 0, proceeds = 0, unrealized = 0;
    if (code == QLatin1String("cs")) {
        double cost = -RoundToWhole(ratio * period);
        double amount = -RoundToWhole(ratio * CurAct.Budget[0]);
        if (credit) {
            cost = -cost;
            amount = -amount;
        }
        unrealized = cost - amount;
        proceeds = amount;
        // A cover short keeps its amount in Charge; a Deposit, when there is one, is in
        // dollars and goes on in cents like every other amount here.
        taxBasis = RoundToWhole(deposit * 100);
    } else {
        double cost = RoundToWhole(ratio * period);
        taxBasis = RoundToWhole(ratio * CurAct.Budget[0]);
        if (credit) {
            cost = -cost;
            taxBasis = -taxBasis;
        }
        proceeds = RoundToWhole(deposit * 100);
        unrealized = cost - taxBasis;
    }
    SetCapGainCells(row, accountNo, CurAct.Dates[2], GetCellPackedDate(ColBuySoldDate, row), taxBasis,
                    proceeds, unrealized);
}

} // namespace

bool SaleCheckCancelled() {
    return SaleCancelled();
}

void ForgetSaleCheckCancelled() {
    SaleCancelled() = false;
}

void CheckSecurityAccount(int row) {
    SaleCancelled() = false;
    const QString code = GetTrnCell(ColRawCode, row).trimmed().toLower();
    const bool acquisition = code == QLatin1String("by") || code == QLatin1String("li");
    const bool disposal =
        code == QLatin1String("cs") || code == QLatin1String("sl") || code == QLatin1String("lo");
    if (!acquisition && !disposal) return;
    const long accountNo = static_cast<long>(CellNumber(ColActNo, row));
    // No account in the row: nothing to read.
    if (accountNo <= 0) return;
    // Shares moved out that the account's own lots cannot give (or out of another account's lot)
    // are refused by the row's own check, naming both figures: no question of splitting them.
    if (disposal && IsTransferOutRow(row) && OwnAccountLotCheck() && !OwnAccountLotCheck()(row).isEmpty())
        return;
    ReadAccountPeriods(accountNo);
    if (acquisition) {
        if (!IsBalanceSheetCode(CurAct.Account_Code)) return;
        CheckAcquisition(row);
    } else {
        CheckDisposal(row, accountNo, code);
    }
}

void SetCapGainCells(int row, long accountNo, qint16 acquired, qint16 sold, double taxBasis, double proceeds,
                     double unrealized) {
    SetCapGainAccount(row, accountNo, acquired, sold);
    SetRowTaxBasis(row, taxBasis);
    SetRowCapGainAmt(row, proceeds - taxBasis);
    long unrealAct = SysSettings[44];
    if (unrealAct <= 0) unrealAct = 1;
    SetRowUnrealAccount(row, NameOfAccount(unrealAct));
    SetRowUnrealActNo(row, unrealAct);
    SetRowUnrealAmt(row, unrealized);
}

void FillMissingCapGainAccount(int row) {
    const QString code = GetTrnCell(ColRawCode, row).trimmed().toLower();
    if (code != QLatin1String("sl") && code != QLatin1String("cs") && code != QLatin1String("lo")) return;
    if (CellNumber(ColCapGainActNo, row) > 0) return;
    const long accountNo = static_cast<long>(CellNumber(ColActNo, row));
    if (accountNo <= 0) return;
    const AccountRec saved = CurAct;
    ReadAccountPeriods(accountNo);
    const qint16 acquired = CurAct.Dates[2];
    CurAct = saved;
    SetCapGainAccount(row, accountNo, acquired, GetCellPackedDate(ColBuySoldDate, row));
}

void SetCapGainAccount(int row, long accountNo, qint16 acquired, qint16 sold) {
    // A sale's Buy/Sold Date stays empty until a split or the user fills it (a statement loaded
    // again after its sale was posted finds the row's account at once): the sale is dated as
    // its row is.
    if (sold == 0) sold = GetCellPackedDate(ColDate, row);
    const short term = CapGainTermOf(acquired, sold, TaxCodeOf(accountNo));
    CapGainAcctPrompt(term);
    long gainAct = 0;
    if (term == TermShort)
        gainAct = SysSettings[63];
    else if (term == TermLong)
        gainAct = SysSettings[64];
    // An unset slot leaves the cells empty rather than naming account 0.
    if (gainAct < 0) gainAct = 0;
    SetRowCapGainActNo(row, gainAct);
    SetRowCapGainAccount(row, NameOfAccount(gainAct));
}

void CapGainAcctPrompt(short term) {
    QString which;
    long slot = 0;
    if (term == TermShort) {
        which = QStringLiteral("Short");
        slot = SysSettings[63];
    } else if (term == TermLong) {
        which = QStringLiteral("Long");
        slot = SysSettings[64];
    } else {
        // Said with what the user can do: the load goes on once the box is closed.
        vb::MsgBox(QStringLiteral("invalid capital gains setting") + vb::Str(term) + kCrLf + kCrLf +
                       QStringLiteral("The row has no sale date, so whether its gain is short-term or long-term "
                                      "cannot be told. Type the sale date in its Buy/Sold Date column and choose "
                                      "its Cap Gain Account."),
                   vb::vbOKOnly, ProgramTitle());
        return;
    }
    if (slot > 0 || PromptOff()) return;
    const QString prompt =
        which + QStringLiteral("-term Capital Gains account is not set.") + kCrLf + kCrLf +
        QStringLiteral("Do you wish to set it now?") + kCrLf + kCrLf +
        QStringLiteral("Select 'Cancel' to ignore this prompt for remaining transactions.");
    const int answer = vb::MsgBox(prompt, vb::vbYesNoCancel, ProgramTitle());
    if (answer == vb::vbYes)
        ShowTrnOptions();
    else if (answer == vb::vbCancel)
        PromptOff() = true;
}

bool CapGainPromptSilenced() {
    return PromptOff();
}

void ResetCapGainPrompt() {
    PromptOff() = false;
}

qint16 GetCellPackedDate(int col, int row) {
    const QString text = GetTrnCell(col, row).trimmed();
    if (text.isEmpty()) return 0;
    const auto date = vb::ParseDate(text);
    if (!date) return 0;
    const auto formatted = vb::FormatDate(*date, QStringLiteral("mmm dd yyyy"));
    if (!formatted) return 0;
    int day = 0, month = 0, yy = 0;
    qint16 packed = 0;
    TextToPackedDate(*formatted, day, month, yy, packed);
    return packed;
}

bool IsPendingAcctRef(long n) {
    return n < 0 && n != kUnknownActCode;
}

void LotMemoFields(long number, qint16 date, double value, const QString& memo, qint16& outDate,
                   qint16& outType, QString& outText, double& outQty) {
    if (value > 0) {
        outDate = 0;
        outQty = 0;
        outType = 0;
        const qsizetype pos = static_cast<qsizetype>(value);
        outText = memo.mid(pos - 1, 255).trimmed();
        return;
    }
    const bool sold = number < 0;
    outText = (sold ? QStringLiteral("Sold Qty") : QStringLiteral("Bought Qty"))
                  .leftJustified(255, QLatin1Char(' '));
    outType = sold ? 14 : 7;
    outDate = date;
    outQty = -value;
}

QString SoldLotCounter(int counter) {
    if (counter < 1 || counter > kSoldLotCounters) return QString();
    if (counter <= 9) return QStringLiteral("#") + QString::number(counter);
    if (counter <= 99) return QString::number(counter);
    const int k = counter - 100;
    return QString(QChar(u'A' + k / 10)) + QChar(u'0' + k % 10);
}

QString SoldAccountCandidate(const QString& name, int counter) {
    static const QString kSuffix = QStringLiteral("_sld");
    const QString base = name.trimmed();
    const QString number = SoldLotCounter(counter);
    const qsizetype at = base.indexOf(kSuffix, 0, Qt::CaseInsensitive);
    if (at < 0) return (base + UCaseByOption(kSuffix) + number).trimmed();
    QString candidate = base;
    const qsizetype from = at + kSuffix.size();
    if (candidate.size() < from + 2) candidate = candidate.leftJustified(from + 2, QLatin1Char(' '));
    candidate.replace(from, 2, number);
    return candidate.trimmed();
}

void InstallCapGainHooks() {
    TrnEngineHooks().checkRowSale = CheckSecurityAccount;
}

} // namespace mv
