#include "engine/lot_checks.h"

#include "data/accounts/balances_table.h"
#include "data/accounts/format_classes.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/statement_bookings_table.h"
#include "data/transactions/transactions_table.h"
#include "engine/existing_grid.h"
#include "engine/post_checks.h"
#include "engine/security_positions.h"
#include "engine/statement_trn.h"
#include "engine/trn_audit.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "engine/unposted_file.h"
#include "platform/files/writers.h"
#include "platform/vb/vb_number.h"
#include "shell/globals.h"
#include "shell/numbers.h"

#include <QDate>
#include <map>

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

void ForgetRowSoldByRun(int row) {
    SoldByRun().erase(row);
}

void ForgetRowsSoldByRun() {
    SoldByRun().clear();
}

namespace {

// Who sold from the lot, as a refusal words it: another row of this window; else, when this
// window's picture of the books (the existing grid) holds every transaction on the lot, nobody
// meanwhile: the sales it read (an earlier run's, this user's or not); else whoever posted the
// transactions new to it, as their records name them.
QString SoldWords(int row, qint32 accountNo) {
    if (OwnRowSoldFrom(row, accountNo)) return QStringLiteral("sold meanwhile by another row of this window");
    std::set<qint32> shown;
    const auto& e = ExistingGrid();
    for (int r = 1; r <= e.DataRowCnt(); ++r)
        if (const long n = GetExistingTransNo(r); n > 0) shown.insert(qint32(n));
    QStringList before, postedBy;
    for (const auto& [transNo, date] : TRNSQLLiveOnAccount(accountNo, CurYear)) {
        if (shown.count(transNo)) {
            before << QStringLiteral("transaction ") + QString::number(transNo) + QStringLiteral(" of ") +
                          date.toString(QStringLiteral("MM/dd/yyyy"));
            continue;
        }
        postedBy << BookingPostedBy(qint32(CurYear), transNo);
    }
    if (postedBy.isEmpty() && !before.isEmpty() && ExistingTrnReadUpTo() >= 0)
        return QStringLiteral("sold by ") + before.join(QStringLiteral(", ")) +
               QStringLiteral(", in the books when this window read them");
    return QStringLiteral("sold meanwhile ") + files::ByWhom(postedBy, files::Unknown::UserOrProgram);
}

// Why the lot may not give `selling` shares to the sale of the row, booked in the month: what it
// keeps for good from then on (HoldingHistory::LeastFrom) is less, or it was bought after the
// sale's day. "" when it may.
QString LotGivesRefusal(int row, qint32 accountNo, double selling, int month) {
    const AccountRec saved = CurAct;
    ACTFileReadPeriods(accountNo);
    const AccountRec lot = CurAct;
    CurAct = saved;
    const QString name = QStringLiteral("lot \"") + lot.Account_Name.trimmed() + QLatin1Char('"');
    const QString sold = SoldWords(row, accountNo);
    // A lot sold whole becomes a record of the sale: its format the sold one of its held format.
    if (IsSoldFt(lot.Format_Type) || HeldFormatofFt(lot.Format_Type) != lot.Format_Type)
        return name + QStringLiteral(" was ") + sold + QStringLiteral(": split the sale again");
    if (!IsSplitSellRow(row)) return QString();
    QDate day = TrnCellDate(ColBuySoldDate, row);
    if (!day.isValid()) day = TrnCellDate(ColDate, row);
    const QDate acquired = PackedDateToDate(lot.Dates[2]);
    const QString mdy = QStringLiteral("MM/dd/yyyy");
    const HoldingHistory h = BALSQLReadHolding(accountNo, CurYear);
    // Trades dated after the sale's day, of its month or later: not held on that day.
    std::vector<HoldingChange> later;
    if (auto changes = TradesAfterDay(CurYear, month, day, {accountNo}); changes.count(accountNo))
        later = std::move(changes[accountNo]);
    if (h.BoughtAfter(CurYear, month, day, acquired, &later))
        return name + QStringLiteral(" was bought on ") + acquired.toString(mdy) +
               QStringLiteral(", after this sale of ") + day.toString(mdy) + QStringLiteral(": split the sale again");
    std::pair<int, int> where{CurYear, month};
    const double held = std::abs(h.LeastFrom(CurYear, month, &where, &later).qty);
    if (selling - held < kShareTolerance) return QString(); // a broker's rounding of shares is no more
    // A point of the month after the sale's day (month -1) is a later sale of that month.
    const bool afterDay = where.first > CurYear || where.second > month || where.second < 0;
    if (afterDay && !OwnRowSoldFrom(row, accountNo)) {
        // A sale dated after this one, posted already, keeps the shares: nobody else's doing.
        const int saleMonth = where.second < 0 ? month : where.second;
        const QDate sale = saleMonth <= 12 ? TRNSQLLastDateOnAccount(accountNo, where.first, saleMonth) : QDate();
        return QStringLiteral("lot ") + lot.Account_Name.trimmed() + QStringLiteral(": ") + vb::NumberText(held) +
               QStringLiteral(" left after ") +
               (sale.isValid() ? QStringLiteral("the sale of ") + sale.toString(mdy)
                               : QStringLiteral("the sales of ") + QString::number(where.first)) +
               QStringLiteral(", less than the ") + vb::NumberText(selling) +
               QStringLiteral(" this sale takes of it: split the sale again");
    }
    return name + QStringLiteral(" holds ") + vb::NumberText(held) + QStringLiteral(", less than the ") +
           vb::NumberText(selling) + QStringLiteral(" this row sells (") + sold +
           QStringLiteral("): split the sale again");
}

} // namespace

QString LotSaleRefusal(int row, qint32 accountNo, int month) {
    if (accountNo <= 0 || !IsClosingSale(GetTrnCell(ColRawCode, row).trimmed())) return QString();
    if (!IsSplitSellRow(row)) return LotGivesRefusal(row, accountNo, 0, month);
    // The rows a split made of one sale are booked together or not at all: before the first of
    // them is booked, every lot they sell is checked with what all of them take of it.
    std::map<qint32, double> selling;
    const std::vector<int> heads = StatementTrnHeads();
    const int n = ReviewGrid().DataRowCnt();
    for (int r = 1; r <= n; ++r) {
        const bool sameSale = r == row || (r < int(heads.size()) && row < int(heads.size()) &&
                                           heads[size_t(r)] == heads[size_t(row)]);
        // A row of the sale refused earlier in the run (unticked then) still counts.
        if (!sameSale || (r != row && (SoldByRun().count(r) || IsRowPosted(r))) ||
            !IsClosingSale(GetTrnCell(ColRawCode, r).trimmed()) || !IsSplitSellRow(r))
            continue;
        const qint32 a = qint32(vb::Val(GetTrnCell(ColActNo, r)));
        if (a > 0) selling[a] += std::abs(TrnCellNumber(ColQty, r));
    }
    if (const QString why = LotGivesRefusal(row, accountNo, selling[accountNo], month); !why.isEmpty()) return why;
    for (const auto& [a, shares] : selling) {
        if (a == accountNo) continue;
        if (const QString why = LotGivesRefusal(row, a, shares, month); !why.isEmpty())
            return QStringLiteral("Another row of this sale cannot be posted (") + why +
                   QStringLiteral("), so nothing of the sale was posted");
    }
    return QString();
}

} // namespace mv
