#include "engine/posting/lot_checks.h"

#include "data/accounts/balances_table.h"
#include "data/accounts/format_classes.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/statement_bookings_table.h"
#include "data/transactions/transactions_table.h"
#include "data/accounts/accounts_table.h"
#include "engine/record/existing_grid.h"
#include "engine/holdings/holding_gate.h"
#include "engine/holdings/holding_splits.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/security_positions.h"
#include "engine/record/statement_trn.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/files/writers.h"
#include "platform/vb/vb_number.h"
#include "shell/date_texts.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <QDate>
#include <map>

#include <algorithm>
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
    // A split booked since Split Sell allocated the sale changed what the lot gives it.
    if (QString why = SplitSinceAllocationRefusal(GetTrnCell(ColID, row), accountNo, day); !why.isEmpty())
        return why;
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

// A sale of the whole of its day's holding with nothing held or traded after it leaves the lot a
// record of what it sold: a cost or tax basis typed in the chart for a later month (or year) than
// the sale's would stay in that record beside what the sale took. Why it may not be booked so
// (naming the first such month); "" when no later month holds another basis.
QString LaterBasisRefusal(int row, qint32 accountNo, int month) {
    QDate day = TrnCellDate(ColBuySoldDate, row);
    if (!day.isValid()) day = TrnCellDate(ColDate, row);
    const HoldingHistory h = BALSQLReadHolding(accountNo, CurYear);
    if (!h.holds || !day.isValid()) return QString();
    month = std::clamp(month, 0, 12);
    const std::vector<HoldingChange> later = HoldingTradesAfter(accountNo, CurYear, month, day);
    if (!later.empty()) return QString();
    const HoldingPosition onDay = h.OnDay(CurYear, month, &later);
    const double sold = std::abs(TrnCellNumber(ColQty, row));
    if (std::abs(onDay.qty) < 1e-9 || std::abs(std::abs(onDay.qty) - sold) > 1e-6) return QString();
    // Shares held in a later month (a Qty typed there) keep the lot: the sale is a part of it.
    if (!SaleEmptiesHolding(accountNo, CurYear, month, sold)) return QString();
    const auto differs = [&](const HoldingPosition& p) {
        return std::abs(p.cost - onDay.cost) >= 0.5 || std::abs(p.tax - onDay.tax) >= 0.5;
    };
    QString where;
    HoldingPosition found;
    for (const HoldingYear& y : h.years) {
        if (y.year < CurYear || !where.isEmpty()) continue;
        for (int m = y.year == CurYear ? month + 1 : 0; m <= 12 && where.isEmpty(); ++m)
            if (differs(y.months[size_t(m)])) {
                found = y.months[size_t(m)];
                where = m == 0 ? QStringLiteral("the opening of ") + QString::number(y.year)
                               : FiscalMonthAbbr(m - 1).trimmed() + QLatin1Char(' ') + QString::number(y.year);
            }
    }
    if (where.isEmpty() && differs(h.accountRow)) {
        found = h.accountRow;
        where = QStringLiteral("its Accounts row");
    }
    if (where.isEmpty()) return QString();
    const bool cost = std::abs(found.cost - onDay.cost) >= 0.5;
    const QString what = cost ? QStringLiteral("cost") : QStringLiteral("tax basis");
    const double was = cost ? onDay.cost : onDay.tax, is = cost ? found.cost : found.tax;
    const QString mdy = QStringLiteral("MM/dd/yyyy");
    return QStringLiteral("lot ") + NullsToBlanks(ReadAccountRow(accountNo).name).trimmed() + QStringLiteral(": a ") +
           what + QStringLiteral(" of ") + FormatCents(std::abs(is)).trimmed() + QStringLiteral(" is held in ") + where +
           QStringLiteral(", after this sale of all its ") + vb::NumberText(sold) + QStringLiteral(" on ") +
           day.toString(mdy) + QStringLiteral(", which sells a ") + what + QStringLiteral(" of ") +
           FormatCents(std::abs(was)).trimmed() +
           QStringLiteral(": the record of a complete sale keeps what the sale sold. Take the ") + what +
           QStringLiteral(" typed there back in the chart before posting this sale");
}

} // namespace

QString LotSaleRefusal(int row, qint32 accountNo, int month) {
    if (accountNo <= 0 || !IsClosingSale(GetTrnCell(ColRawCode, row).trimmed())) return QString();
    if (QString why = LaterBasisRefusal(row, accountNo, month); !why.isEmpty()) return why;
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
