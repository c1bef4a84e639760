#include "engine/lot_checks.h"

#include "data/accounts/format_classes.h"
#include "data/transactions/record_wrappers.h"
#include "engine/post_checks.h"
#include "engine/trn_audit.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "shell/globals.h"
#include "platform/vb/vb_number.h"
#include "shell/numbers.h"

#include <cmath>
#include <set>

namespace mv {

namespace {

bool IsClosingSale(const QString& code) {
    return code == QLatin1String("sl") || code == QLatin1String("cs") || code == QLatin1String("lo");
}

// Split Sell writes its lots' rows upwards from the broker's row: the rows above it are marked
// as added, and the broker's row is the one right below them.
bool IsSplitSellRow(int row) {
    return IsSplitAddedRow(row) || (row > 1 && IsSplitAddedRow(row - 1));
}

std::set<int>& SoldByRun() {
    static std::set<int> rows;
    return rows;
}

// Whether another row of this window sold from the lot: booked by this run or an earlier one.
bool OwnRowSoldFrom(int row, qint32 accountNo) {
    const int n = ReviewGrid().DataRowCnt();
    for (int r = 1; r <= n; ++r)
        if (r != row && (SoldByRun().count(r) || IsRowPosted(r)) &&
            IsClosingSale(GetTrnCell(ColRawCode, r).trimmed()) && qint32(vb::Val(GetTrnCell(ColActNo, r))) == accountNo)
            return true;
    return false;
}

} // namespace

void NoteRowSoldByRun(int row) {
    SoldByRun().insert(row);
}

void ForgetRowsSoldByRun() {
    SoldByRun().clear();
}

QString LotSaleRefusal(int row, qint32 accountNo) {
    if (accountNo <= 0 || !IsClosingSale(GetTrnCell(ColRawCode, row).trimmed())) return QString();
    const AccountRec saved = CurAct;
    ACTFileReadPeriods(accountNo);
    const AccountRec lot = CurAct;
    CurAct = saved;
    const QString name = QStringLiteral("lot \"") + lot.Account_Name.trimmed() + QLatin1Char('"');
    // Who sold it: another row of this window, else another user or program.
    const QString by = OwnRowSoldFrom(row, accountNo) ? QStringLiteral("by another row of this window")
                                                      : QStringLiteral("by another user or program");
    // A lot sold whole becomes a record of the sale: its format the sold one of its held format.
    if (IsSoldFt(lot.Format_Type) || HeldFormatofFt(lot.Format_Type) != lot.Format_Type)
        return name + QStringLiteral(" was sold meanwhile (") + by + QStringLiteral("): split the sale again");
    const double held = std::abs(lot.Budget[3]);
    const double selling = std::abs(TrnCellNumber(ColQty, row));
    if (IsSplitSellRow(row) && selling - held > 1e-6)
        return name + QStringLiteral(" holds ") + vb::NumberText(held) + QStringLiteral(", less than the ") +
               vb::NumberText(selling) + QStringLiteral(" this row sells (sold meanwhile ") + by +
               QStringLiteral("): split the sale again");
    return QString();
}

} // namespace mv
