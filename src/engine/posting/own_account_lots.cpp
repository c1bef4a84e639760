#include "engine/posting/own_account_lots.h"

#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/format_classes.h"
#include "data/transactions/record_wrappers.h"
#include "engine/rows/post_checks.h"
#include "engine/record/row_security.h"
#include "engine/posting/stock_splits.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/vb/vb_number.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mv {
namespace {

// The fiscal month of a day of the run's year (12 when it is not one).
int MonthOfDay(const QDate& day) {
    for (int m = 1; m <= 12; ++m)
        if (day.isValid() && CalendarMonth(m) == day.month()) return m;
    return 12;
}

// What a lot held at the end of the month and of the month before (the larger): a trade of the
// month before or after the row's day is not known here, so the figure never says too little.
double LotHeld(qint32 lot, int month) {
    const HoldingHistory h = BALSQLReadHolding(lot, CurYear);
    if (!h.holds) return 0;
    const double end = std::abs(h.At(CurYear, month).qty);
    const double before = std::abs(h.At(CurYear, month - 1).qty);
    return std::max(end, before);
}

QString SharesText(double q) {
    return vb::NumberText(std::round(q * 1e6) / 1e6);
}

// Shares the statement's rows not yet posted bring in (buys, transfers in) of the security, dated
// before the row or on its day above it: the most the row's day may hold beyond the books.
double EarlierSharesIn(int row, const QStringList& names, const QDate& day) {
    double in = 0;
    auto& g = ReviewGrid();
    for (int r = 1; r <= g.DataRowCnt(); ++r) {
        if (r == row || g.RowHiddenAt(r) || IsRowPosted(r) || IsStockSplitRow(r)) continue;
        const QString code = GetTrnCell(ColRawCode, r).trimmed();
        if (code != QLatin1String("by") && code != QLatin1String("li")) continue;
        QDate d = TrnCellDate(ColBuySoldDate, r);
        if (!d.isValid()) d = TrnCellDate(ColDate, r);
        if (!d.isValid() || !day.isValid() || d > day || (d == day && r > row)) continue;
        bool same = false;
        for (const QString& n : RowSecurityNames(r))
            same = same || names.contains(n, Qt::CaseInsensitive);
        if (same) in += std::abs(TrnCellNumber(ColQty, r));
    }
    return in;
}

} // namespace

QString OwnAccountLotRefusal(int row) {
    const QString code = GetTrnCell(ColRawCode, row).trimmed();
    const bool capital = code == QLatin1String("rc");
    const bool out = IsTransferOutRow(row);
    const bool sale = code == QLatin1String("sl") && !out;
    if (!(capital || sale || out || IsTransferInRow(row)) || IsStockSplitRow(row)) return QString();
    const qint32 journal = static_cast<qint32>(GetJournalNo());
    if (journal <= 0) return QString();
    // A lot of this account (or kept by hand) takes the row: read first, the one question asked of
    // most rows. Shares moved out of it are weighed against what this account's lots hold.
    const qint32 named = static_cast<qint32>(vb::RoundHalfEven(TrnCellNumber(ColActNo, row)));
    if (named <= 0 || named == journal) return QString();
    const bool own = !LotsOfJournal({named}, journal).empty();
    if (own && !out) return QString();
    const QStringList names = TradeSecurityOf(row).All();
    const QString security = names.isEmpty() ? QString() : names.first();
    QDate day = TrnCellDate(ColBuySoldDate, row);
    if (!day.isValid()) day = TrnCellDate(ColDate, row);
    const int month = MonthOfDay(day);
    // The live lots of the books, and of the security.
    std::vector<qint32> lots;
    std::vector<qint32> ofSecurity;
    ForEachAccountRow([&](const AccountRow& a) {
        if (a.account <= 0 || IsSoldFt(a.formatType) || !(IsPositionFt(a.formatType) || a.code == 2701)) return;
        if (NullsToBlanks(a.name).trimmed().startsWith(QLatin1String("~Del"))) return;
        lots.push_back(a.account);
        if (IsOwnSecurity(NullsToBlanks(a.desc).trimmed(), names)) ofSecurity.push_back(a.account);
    });
    if (std::find(lots.begin(), lots.end(), named) == lots.end()) return QString();
    double ownHeld = 0;
    for (const qint32 lot : LotsOfJournal(ofSecurity, journal))
        ownHeld += LotHeld(lot, month);
    if (own) {
        // A lot of another security is asked about as such at the Post.
        if (std::find(ofSecurity.begin(), ofSecurity.end(), named) == ofSecurity.end()) return QString();
        // The statement's own rows of the security that bring shares in before this one count too.
        const double moved = std::abs(TrnCellNumber(ColQty, row));
        if (moved - (ownHeld + EarlierSharesIn(row, names, day)) < kShareTolerance) return QString();
        return QStringLiteral("it moves out ") + SharesText(moved) + QStringLiteral(" of ") + security +
               QStringLiteral(", and this account's lots of ") + security + QStringLiteral(" hold ") +
               SharesText(ownHeld) + QStringLiteral(": shares the account does not hold cannot leave it");
    }
    return ACTNameOf(named).trimmed() + QStringLiteral(" is a lot of another brokerage account (it holds ") +
           SharesText(LotHeld(named, month)) + QStringLiteral(" of ") + security +
           QStringLiteral("), and this account's lots of ") + security + QStringLiteral(" hold ") +
           SharesText(ownHeld) + QStringLiteral(": book it into a lot of this account");
}

namespace {
// The Post's row checks ask it through their own hook.
const bool kOwnAccountLotCheckSet = (OwnAccountLotCheck() = OwnAccountLotRefusal, true);
} // namespace

} // namespace mv
