#include "engine/rows/review_cells.h"

#include "data/accounts/accounts_table.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/split_rows.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"

#include <cmath>

namespace mv {

namespace {

void PutReviewCell(int col, int row, const QString& text) {
    vb::SpreadGrid& grid = ReviewGrid();
    grid.SetText(col, row, text);
}

void ToDeposit(int row, double& amount) {
    SetRowDepositFromBroker(row, amount);
}
void ToCharge(int row, double& amount) {
    SetRowChargeFromBroker(row, amount);
}

void SecurityCells(int row, bool buySoldOnlyWhenEmpty) {
    if (!buySoldOnlyWhenEmpty || GetTrnCell(ColBuySoldDate, row).trimmed().isEmpty())
        SetRowBuySoldDateFromBroker(row);
    SetRowQtyFromBroker(row);
    SetRowSymbolFromBroker(row);
}

void GreySecurityCells(int row) {
    GreyTrnCell(ColBuySoldDate, row);
    GreyTrnCell(ColQty, row);
    GreyTrnCell(ColSymbol, row);
}

QString UnrealizedAccountName(long number) {
    if (number <= 0) return QString::number(number);
    if (const auto& name = TrnEngineHooks().accountName) return name(number);
    QString text;
    ACTSQLReadName(static_cast<qint32>(number), text);
    return text.trimmed();
}

void CapGainDefaults(int row) {
    SetRowTaxBasis(row, 0);
    SetRowCapGainAccount(row, QString());
    SetRowCapGainActNo(row, 0);
    SetRowCapGainAmt(row, 0);
    const long unreal = SysSettings[44];
    SetRowUnrealAccount(row, UnrealizedAccountName(unreal));
    SetRowUnrealActNo(row, unreal);
    SetRowUnrealAmt(row, 0);
}

// A negative raw amount goes to the other column as its absolute value.
void SignedToDeposit(int row, double& amount, bool chargeWhenPositive) {
    const QString raw = GetTrnCell(ColRawAmount, row);
    // The broker amount in its own format, whatever the desktop's locale ("(100.00)" is -100).
    const double value = EngineAmountValue(raw);
    const bool positive = value >= 0;
    const QString text = positive ? vb::NumberText(value) : vb::NumberText(std::fabs(value));
    const bool toCharge = chargeWhenPositive ? positive : !positive;
    SetRowID(row, toCharge ? QStringLiteral("Chg") : QStringLiteral("Dep"));
    if (toCharge) {
        PutReviewCell(ColCharge, row, text);
        GreyTrnCell(ColDeposit, row);
    } else {
        PutReviewCell(ColDeposit, row, text);
        GreyTrnCell(ColCharge, row);
    }
    amount = chargeWhenPositive ? -value : value;
    GreySecurityCells(row);
    // The income's security stays in sight (the statement pane names it too); the cell is
    // greyed all the same, as posting the income does not use it.
    SetRowSymbolFromBroker(row);
}

} // namespace

void DeriveReviewCells(int row, const QString& code, int& codeIndex, double& signedAmount) {
    signedAmount = 0;
    // "xc" and unknown codes get this procedure's own box below, not the code table's too.
    codeIndex = code != QLatin1String("xc") && IsKnownTrnCode(code) ? TrnCodeIndex(code) : 0;
    switch (codeIndex) {
    case 3: // by
        SetRowID(row, QStringLiteral("Chg"));
        ToCharge(row, signedAmount);
        if (IsStockSplitRow(row)) {
            // A split's quantity is the shares it changes, worked out once the rows are in
            // (ShowSplitRowPlans): none until then (a reverse split's are fewer, never below 0).
            if (GetTrnCell(ColBuySoldDate, row).trimmed().isEmpty()) SetRowBuySoldDateFromBroker(row);
            PutReviewCell(ColQty, row, QStringLiteral("0"));
            SetRowSymbolFromBroker(row);
        } else {
            SecurityCells(row, true);
        }
        break;
    case 16: // li
        SetRowID(row, QStringLiteral("Chg"));
        PutReviewCell(ColCharge, row, QStringLiteral("0"));
        GreyTrnCell(ColDeposit, row);
        signedAmount = 0;
        SecurityCells(row, true);
        break;
    case 9: // sl
        SetRowID(row, QStringLiteral("Dep"));
        ToDeposit(row, signedAmount);
        SecurityCells(row, false);
        CapGainDefaults(row);
        break;
    case 17: // lo
        SetRowID(row, QStringLiteral("Dep"));
        ToDeposit(row, signedAmount);
        PutReviewCell(ColDeposit, row, QStringLiteral("0"));
        GreyTrnCell(ColCharge, row);
        signedAmount = 0;
        SecurityCells(row, false);
        CapGainDefaults(row);
        break;
    case 10: // ss
        SetRowID(row, QStringLiteral("Dep"));
        ToDeposit(row, signedAmount);
        SecurityCells(row, false);
        break;
    case 4: // cs
        SetRowID(row, QStringLiteral("Chg"));
        ToCharge(row, signedAmount);
        SecurityCells(row, false);
        CapGainDefaults(row);
        break;
    case 2:
    case 7:
    case 15:
    case 6: // ai, in, sa, dv
        SignedToDeposit(row, signedAmount, false);
        break;
    case 14: // pa
        SignedToDeposit(row, signedAmount, true);
        break;
    case 5: // dp
        if (GetTrnCell(ColRawSecType, row).trimmed() == QLatin1String("ex")) {
            SetRowID(row, QStringLiteral("Chg"));
            ToCharge(row, signedAmount);
        } else {
            SetRowID(row, QStringLiteral("Dep"));
            ToDeposit(row, signedAmount);
        }
        GreySecurityCells(row);
        break;
    case 11: { // wd
        QString check = GetTrnCell(ColRawCheckNo, row).trimmed();
        // A QIF bank record's number of a check is in its Symbol (the reader gives it no Check#).
        if (check.isEmpty() && GetTrnCell(ColRawMarker, row).trimmed().isEmpty() &&
            GetTrnCell(ColRawBroker, row).startsWith(QLatin1String("Bank")))
            check = GetTrnCell(ColRawSymbol, row).trimmed();
        SetRowID(row, check.isEmpty()
                          ? QStringLiteral("Chg")
                          : QString::number(static_cast<long long>(vb::RoundHalfEven(vb::Val(check)))));
        ToCharge(row, signedAmount);
        GreySecurityCells(row);
        break;
    }
    case 8: // rc
        SetRowID(row, QStringLiteral("Dep"));
        ToDeposit(row, signedAmount);
        SetRowBuySoldDateFromBroker(row);
        PutReviewCell(ColQty, row, QStringLiteral("0"));
        break;
    case 1:
    case 13: // ac, xx
        break;
    default:
        codeIndex = 0;
        vb::MsgBox(QStringLiteral("Undefine Transaction code: ") + code + QStringLiteral("\r\non row:") +
                       vb::Str(row) + QStringLiteral("\r\nTransaction will not be process."),
                   vb::vbOKOnly);
        break;
    }
}

} // namespace mv
