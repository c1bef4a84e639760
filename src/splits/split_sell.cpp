#include "splits/split_sell.h"

#include "accounts/select/act_find.h"
#include "accounts/select/act_list.h"
#include "accounts/select/act_list_table.h"
#include "accounts/select/act_list_window.h"
#include "accounts/select/select_rights.h"
#include "data/accounts/account_index.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/format_classes.h"
#include "data/transactions/record_wrappers.h"
#include "engine/record/booked_notes.h"
#include "engine/record/booked_rows.h"
#include "engine/rows/cap_gain_cells.h"
#include "engine/core/engine_hooks.h"
#include "engine/holdings/holding_splits.h"
#include "engine/record/post_tick.h"
#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/review/review_view.h"
#include "engine/record/row_security.h"
#include "engine/rows/security_positions.h"
#include "engine/record/statement_trn.h"
#include "engine/record/statement_trn_account.h"
#include "engine/posting/stock_splits.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "platform/grid/flex_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "platform/vb/vb_text.h"
#include "qualifiers/acct_qualifier.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "shell/words.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_rows.h"
#include "ui/toolkit/flex_helpers.h"
#include "ui/toolkit/progress.h"

#include <QLabel>

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace mv {

std::vector<SplitSellLot> SplitLots;

namespace {

struct SplitSellStateT {
    short exclude = 0;
    qint32 count = 0;
    QString qualifier;
    bool built = false;
    qint32 preselected = 0;
    qint32 lastAnswer = 0;
    QString title;
    std::vector<qint32> list{0}; // positions 1..count
    frmMVSplitSecActList* shown = nullptr;
    SaleBookedAlready booked;         // of the sale shown
    std::map<qint32, QDate> acquired; // each account's acquisition date, as the list was read
    std::set<qint32> boughtAfter;     // the lots bought after the active row's sale, as read
};

SplitSellStateT& S() {
    static SplitSellStateT state;
    return state;
}

// The month a review row's sale is booked in: with rows booked by their dates, the fiscal month
// of the row's date; else the month picked.
int SaleBookingMonth(int reviewRow) {
    const int option = PostingHooks().postMonth ? PostingHooks().postMonth() : 1;
    const QDate date = TrnCellDate(ColDate, reviewRow);
    if (option != 2 || !date.isValid()) return CurMonthNo;
    for (int m = 1; m <= 12; ++m)
        if (CalendarMonth(m) == date.month()) return m;
    return CurMonthNo;
}

// The lot table from the account list (columns 0 to 15), one row per account number, read
// from the books each time the window opens: another user may have sold a lot (its quantity
// lower, a whole lot become a sold record) or added lots since the list was last built. Each lot
// holds what it held in the month the sale is booked in, not in the month picked.
void RefreshSplitLots() {
    HourglassOn();
    struct SaleMonth {
        int chosen = CurMonthNo;
        ~SaleMonth() { CurMonthNo = chosen; }
    } saleMonth;
    CurMonthNo = SaleBookingMonth(ReviewGrid().ActiveRow());
    ReloadActIdx();
    const qint32 highest = std::max<qint32>(MAXACTNo(), 0);
    InitFormatNames();
    // Built anew, balances included: a month's figures read earlier, or a lot's format and
    // sale date, may be another copy's sale behind.
    SysSettings[kActListStateSlot] = 1;
    UpdateActListTable();
    if (qint32(SplitLots.size()) != highest + 1) SplitLots.resize(size_t(highest) + 1);
    ActListTableT copy;
    CopyActList(copy);
    // Each lot offers what it keeps for good from the sale's month on, not what the month holds:
    // a sale posted already with a later date keeps the shares it sold.
    const int month = std::clamp(CurMonthNo, 0, 12);
    // The full acquisition dates (the list shows two-digit years): a lot bought after the sale's
    // day is not offered for it.
    S().acquired.clear();
    // A sold record holds, in every year's run, what its sale sold: the figures of its own record,
    // not the month's holding (nothing in the year before its sale).
    std::vector<AccountRow> soldRecords;
    ForEachAccountRow([&soldRecords](const AccountRow& r) {
        const QDate acquired = PackedDateToDate(r.dates[2]);
        if (acquired.isValid()) S().acquired[r.account] = acquired;
        if (IsSoldFt(r.formatType)) soldRecords.push_back(r);
    });
    const int active = ReviewGrid().ActiveRow();
    QDate sale = TrnCellDate(ColBuySoldDate, active);
    if (!sale.isValid()) sale = TrnCellDate(ColDate, active);
    S().boughtAfter.clear();
    // Trades dated after the sale's day, of its month or later: not held on that day, and each
    // month's dips between them count. One read for the list.
    const auto later = TradesAfterDay(CurYear, month, sale);
    std::set<qint32> read;
    ForEachHolding(CurYear, [&copy, &read, &later, month, sale](const HoldingHistory& h) {
        read.insert(h.account);
        static const std::vector<HoldingChange> none;
        const auto own = later.find(h.account);
        const std::vector<HoldingChange>* changes =
            sale.isValid() ? &(own != later.end() ? own->second : none) : nullptr;
        if (const auto it = S().acquired.find(h.account);
            it != S().acquired.end() && h.BoughtAfter(CurYear, month, sale, it->second, changes))
            S().boughtAfter.insert(h.account);
        // In the sale's units: a split after its day gave shares the sale's day never held.
        const HoldingPosition p = h.LeastFrom(CurYear, month, nullptr, changes, true);
        std::array<double, 13> cost{}, tax{}, qty{};
        cost[size_t(month)] = p.cost;
        tax[size_t(month)] = p.tax;
        qty[size_t(month)] = p.qty;
        FillActListBalances(copy, h.account, cost, tax, qty);
    });
    // An account without Balances rows from the year before on holds its Accounts row throughout.
    for (const auto& [account, acquired] : S().acquired) {
        if (read.count(account) || !sale.isValid() || acquired <= sale) continue;
        const size_t a = size_t(account);
        QString qty = a < copy.size() ? copy[a][LotQtyAvailable].trimmed() : QString();
        qty.remove(QLatin1Char(','));
        if (vb::Val(qty) == 0) S().boughtAfter.insert(account);
    }
    for (const AccountRow& r : soldRecords)
        if (r.account >= 0 && size_t(r.account) < copy.size())
            FillActListRow(copy, ActListFormatNames(), r.account, r.name, r.code, r.dates, r.amounts, r.desc,
                           r.formatType, ACTStartYearText(r.activeFrom), ACTDeleteYearText(r.activeTo));
    for (size_t n = 0; n < copy.size() && n < SplitLots.size(); ++n)
        for (int c = 0; c < kActListCols; ++c)
            SplitLots[n][size_t(c)] = copy[n][size_t(c)];
    HourglassOff();
}

void RebuildQualifyingList() {
    SplitSellStateT& s = S();
    const QString savedName = CurAct.Account_Name;
    s.list.assign(1, 0);
    const qint32 n = ActIdxCount();
    for (qint32 p = 1; p <= n; ++p) {
        const qint32 a = ActNoAtPos(p);
        CurAct.Account_Name = a >= 0 && a < qint32(SplitLots.size()) ? SplitLots[size_t(a)][0] : QString();
        short flag = 1;
        AcctPassesQualifier(flag);
        if (flag == 1) s.list.push_back(a);
    }
    CurAct.Account_Name = savedName;
    s.count = qint32(s.list.size()) - 1;
    s.qualifier = AcctQualifier;
    s.exclude = AcctQualExclude();
    s.built = true;
}

bool QualifierChanged() {
    return !S().built || AcctQualifier != S().qualifier || AcctQualExclude() != S().exclude;
}

std::function<double(qint32)>& MonthBalanceReader() {
    static std::function<double(qint32)> reader;
    return reader;
}

double MonthBalance(qint32 account, int month) {
    if (MonthBalanceReader()) return MonthBalanceReader()(account);
    double amount = 0;
    BALSQLGetAmount(account, CurYear, 5, amount, month);
    return amount;
}

double LotValue(const vb::FlexGrid& grid, int column, int row) {
    return grid.ValueMatrix(row, column);
}

} // namespace

SaleBookedAlready SplitSaleBookedAlready(int reviewRow) {
    const RowBookedAlready booked = BookedAlreadyOfRow(reviewRow, true);
    return {booked.rowAmount, booked.rowShares};
}

QString SaleHeldInSharesOnly(int reviewRow) {
    const RowBookedAlready booked = BookedAlreadyOfRow(reviewRow, true);
    if (booked.wholeShares <= 1e-9 || booked.shares < booked.wholeShares - 1e-9) return QString();
    const double left = std::round((booked.wholeAmount - booked.amount) * 100) / 100;
    const bool beyond = booked.shares > booked.wholeShares + 1e-9;
    if (left < 0.005 && !beyond) return QString();
    const QString held = QStringLiteral("Nothing to split: the books hold ") +
                         BookedAlreadyText(booked.amount, booked.shares) + QStringLiteral(" of this sale of ") +
                         BookedAlreadyText(booked.wholeAmount, booked.wholeShares) + QStringLiteral(" already") +
                         (booked.by.isEmpty() ? QString() : QStringLiteral(" (booked ") + booked.by + QLatin1Char(')'));
    // More shares than it trades: what is booked is not this sale as it stands, and any more of it
    // would be booked beyond it.
    if (beyond) {
        const bool several = booked.by.contains(QLatin1String("transactions")) || booked.by.contains(QLatin1String(" and "));
        return held + QStringLiteral(": more shares than the sale trades, so ") +
               (several ? QStringLiteral("those bookings are") : QStringLiteral("that booking is")) +
               QStringLiteral(" not this sale as it stands. Correct or void ") +
               (several ? QStringLiteral("them") : QStringLiteral("that booking")) +
               QStringLiteral(" in the books, then post the sale (or leave it unposted); book nothing more of it.");
    }
    return held + QStringLiteral(". Every share of it is booked: the rest of its amount, ") +
           BookedAlreadyText(left, 0) +
           QStringLiteral(", holds no shares to split. Book that rest yourself (as the rest of the sale, by "
                          "hand), or void that booking and post the sale whole.");
}

QString SaleBookedAlreadyText(const SaleBookedAlready& booked) {
    if (!booked.Any()) return QString();
    return QStringLiteral("In the books already: ") + BookedAlreadyText(booked.amount, booked.shares) +
           QStringLiteral("; only the rest is split.");
}

void SetSplitSellMonthBalanceReader(std::function<double(qint32 account)> reader) {
    MonthBalanceReader() = std::move(reader);
}

frmMVSplitSecActList* ShownSplitSellWindow() {
    return S().shown;
}

void ResetSplitSell() {
    S() = SplitSellStateT();
    MonthBalanceReader() = nullptr;
    SplitLots.clear();
}

qint32 SplitSellSecurity(qint32& position, const QString& accountText, const QString& symbol, short& sortMethod) {
    // Every share booked already: no lot has any of the sale left to sell.
    if (const QString why = SaleHeldInSharesOnly(ReviewGrid().ActiveRow()); !why.isEmpty()) {
        vb::MsgBox(why, vb::vbOKOnly | vb::vbInformation);
        return 0;
    }
    SplitSellStateT& s = S();
    enum class Step { Refresh, Title, Qualifier, WholeIndex, End };
    Step step = Step::Refresh;
    qint32 answer = 0;
    while (step != Step::End) {
        switch (step) {
        case Step::Refresh: {
            RefreshSplitLots();
            s.built = false;
            // The preselection: the account typed, else the current account. After a refresh
            // the first pass's preselection is kept.
            if (position == 0) {
                position = StartPositionOfText(accountText, CurAct.Account_No);
                s.preselected = std::abs(position);
            } else if (position > 0) {
                s.preselected = position;
            }
            if (s.preselected == 0) s.preselected = 1;
            s.preselected = std::min(s.preselected, std::max<qint32>(ActIdxCount(), 1));
            step = Step::Title;
            break;
        }
        case Step::Title: {
            s.title = QStringLiteral("Split Sell Transaction");
            if (!AcctQualifier.isEmpty()) s.title += QStringLiteral(" - Qualifier ") + AcctQualCaption();
            if (!symbol.isEmpty()) s.title += QStringLiteral(" - Symbol ") + symbol;
            if (QualifierChanged()) RebuildQualifyingList();
            if (AcctQualifier.isEmpty()) {
                step = Step::WholeIndex;
                break;
            }
            const qint32 accountAtPos = ActNoAtPos(s.preselected);
            qint32 listPos = 0;
            for (qint32 i = 1; i <= s.count; ++i)
                if (s.list[size_t(i)] == accountAtPos) {
                    listPos = i;
                    break;
                }
            if (listPos <= 0 || listPos > s.count) listPos = 1;
            if (s.count <= 0) {
                NoQualifiedActsMsg();
                position = 0;
                step = Step::Qualifier;
                break;
            }
            answer = RunSplitSellList(s.list, s.count, listPos, s.title, symbol, sortMethod);
            position = answer;
            if (answer == -3) {
                ReloadActIdx();
                step = Step::Refresh;
            } else if (answer == -1) {
                step = Step::Qualifier;
            } else {
                step = Step::End;
            }
            break;
        }
        case Step::Qualifier: {
            if (!NoViewPermission(kQualifierFunction)) ShowAcctQualDialog();
            step = QualifierChanged() ? Step::Title : Step::WholeIndex;
            break;
        }
        case Step::WholeIndex: {
            const qint32 n = ActIdxCount();
            std::vector<qint32> list(ActIdxList.begin(),
                                     ActIdxList.begin() + std::min<size_t>(ActIdxList.size(), size_t(n) + 1));
            if (list.empty()) list.push_back(0);
            answer = RunSplitSellList(list, n, s.preselected, s.title, symbol, sortMethod);
            position = answer;
            if (answer == -3) {
                ReloadActIdx();
                step = Step::Refresh;
            } else if (answer == -1) {
                if (!NoViewPermission(kQualifierFunction)) ShowAcctQualDialog();
                step = QualifierChanged() ? Step::Title : Step::WholeIndex;
            } else {
                step = Step::End;
            }
            break;
        }
        case Step::End:
            break;
        }
    }
    s.lastAnswer = answer;
    return answer > 0 ? answer : 0;
}

namespace {

// The shares of each lot (by account number) that the other rows of the review row's sale take:
// rows a split made of the same statement transaction, not in the books yet (what is booked is
// out of the lot's holding already).
std::map<qint32, double> SharesTakenByOtherRows(int reviewRow) {
    std::map<qint32, double> taken;
    const std::vector<int> heads = StatementTrnHeads();
    if (reviewRow < 1 || reviewRow >= int(heads.size())) return taken;
    for (int r = 1; r < int(heads.size()); ++r) {
        if (r == reviewRow || heads[size_t(r)] != heads[size_t(reviewRow)] || IsRowPosted(r) || IsRowMatched(r))
            continue;
        const qint32 account = qint32(vb::Val(GetTrnCell(ColActNo, r)));
        if (account > 0) taken[account] += std::abs(SplitSellQty(r));
    }
    return taken;
}

// A lot's row with what the sale's other rows take left out of its quantity, and its basis in
// proportion: a lot they take whole has nothing to sell, nor any basis to give up.
void LeaveOutTaken(vb::FlexGrid& grid, int row, double taken) {
    if (taken <= 0) return;
    const double held = grid.ValueMatrix(row, LotQtyAvailable);
    if (held <= 0) return;
    const double left = std::max(held - taken, 0.0);
    const double basis = grid.ValueMatrix(row, LotTaxBasis) * left / held;
    grid.SetTextMatrix(row, LotQtyAvailable, QString::number(left, 'g', 15));
    grid.SetTextMatrix(row, LotTaxBasis, QString::number(std::round(basis * 100) / 100, 'f', 2));
}

// The list without the lots bought after the sale's day (HoldingHistory::BoughtAfter), whatever
// their month holds: a sale never takes shares bought after it. `preselected` follows its lot.
std::vector<qint32> LotsOfTheSalesDay(const std::vector<qint32>& list, qint32& count, int reviewRow,
                                      qint32& preselected) {
    (void)reviewRow;
    const std::set<qint32>& later = S().boughtAfter;
    if (later.empty()) return list;
    std::vector<qint32> kept{0};
    qint32 place = 0;
    for (qint32 i = 1; i <= count && i < qint32(list.size()); ++i) {
        const qint32 a = list[size_t(i)];
        if (later.count(a)) continue;
        kept.push_back(a);
        if (i == preselected) place = qint32(kept.size()) - 1;
    }
    count = qint32(kept.size()) - 1;
    kept[0] = count;
    preselected =
        place > 0 ? place : std::min<qint32>(std::max<qint32>(preselected, 1), std::max<qint32>(count, 1));
    return kept;
}

} // namespace

void FillSplitSellWindow(frmMVSplitSecActList& window, const std::vector<qint32>& list, qint32 count,
                         qint32 preselected, const QString& title, const QString& symbol, short& sortMethod) {
    S().booked = SplitSaleBookedAlready(ReviewGrid().ActiveRow());
    ShowSplitSellTrnFrame(window, ReviewGrid().ActiveRow());
    const std::map<qint32, double> taken = SharesTakenByOtherRows(ReviewGrid().ActiveRow());
    window.setWindowTitle(title);
    vb::FlexGrid& grid = *window.flexActList;
    window.lblSymbol->setText(symbol);
    window.SetOwnSecurity(TradeSecurityOf(ReviewGrid().ActiveRow()).All());
    const bool includeSold = window.mnuIncludeSold->isChecked();
    const int view = window.ViewChoice();
    qint32 offeredCount = count;
    const std::vector<qint32> offered =
        LotsOfTheSalesDay(list, offeredCount, ReviewGrid().ActiveRow(), preselected);
    FillActListGridRows(grid, offered, offeredCount, [&](qint32 i, qint32 a) {
        static const SplitSellLot kEmpty{};
        const SplitSellLot& lot = a >= 0 && a < qint32(SplitLots.size()) ? SplitLots[size_t(a)] : kEmpty;
        for (int c = 0; c < kLotCols; ++c)
            grid.SetTextMatrix(i, c, c <= LotDateSold ? lot[size_t(c)] : QString());
        // A lot sold whole (its sale date set) and the record of a sale hold nothing to sell.
        if (!lot[LotQtyAvailable].trimmed().isEmpty() &&
            (IsSoldFt(qint16(lot[LotFormatNo].toInt())) || !lot[LotDateSold].trimmed().isEmpty()))
            grid.SetTextMatrix(i, LotQtyAvailable, QStringLiteral("0"));
        const bool inactive = IsInactiveinYear(lot[LotActiveFrom], lot[LotActiveTo]);
        grid.SetCellFontItalic(i, LotName, inactive);
        const QString no = lot[LotNo].trimmed();
        grid.SetTextMatrix(i, LotNo, no.isEmpty() ? QString() : QString::number(qint64(vb::Val(no))));
        grid.SetTextMatrix(i, LotSymbol, NullsToBlanks(lot[LotSymbol]).trimmed());
        if (const auto it = taken.find(a); it != taken.end()) LeaveOutTaken(grid, i, it->second);
        const bool viewPasses = view == 3 || (view == 2 ? inactive : !inactive);
        grid.SetRowHidden(i, !IncludeFormat(lot[LotFormatNo].toInt(), includeSold ? 1 : 0) || !viewPasses);
    });
    if (!symbol.isEmpty()) {
        const bool found = SplitSymbolFound(grid, symbol, includeSold);
        if (!found) {
            MarkSymbolNotFound(window, sortMethod);
            // Every lot is shown, of whatever security: the method's allocation would sell
            // another security's shares unasked.
            window.SetActivationMethod(sortMethod);
        }
        FilterSplitLotsBySymbol(grid, symbol, found, includeSold);
    }
    // The sale is its own brokerage account's: lots another account's trades hold take none of it.
    std::vector<qint32> shown;
    for (int r = 1; r < grid.Rows(); ++r)
        if (!grid.RowHidden(r) && grid.TextMatrix(r, LotNo).toInt() > 0) shown.push_back(grid.TextMatrix(r, LotNo).toInt());
    const std::vector<qint32> own = LotsOfJournal(shown, static_cast<qint32>(GetJournalNo()));
    std::set<qint32> others(shown.begin(), shown.end());
    for (const qint32 lot : own)
        others.erase(lot);
    window.SetOtherAccountsLots(std::move(others));
    int current = preselected;
    SortSplitLots(grid, sortMethod, current);
    if (offeredCount > 0 && preselected >= 1 && preselected <= offeredCount) {
        const int row = grid.RowHidden(preselected) ? NearestVisibleFlexRow(grid, preselected) : preselected;
        grid.SetRow(row);
        grid.SetCol(LotQtyToSell);
        window.ShowCurrentRow();
    }
}

qint32 RunSplitSellList(const std::vector<qint32>& list, qint32 count, qint32 preselected, const QString& title,
                        const QString& symbol, short& sortMethod) {
    frmMVSplitSecActList window;
    S().shown = &window;
    FillSplitSellWindow(window, list, count, preselected, title, symbol, sortMethod);
    window.exec();
    S().shown = nullptr;
    qint32 answer = 0;
    if (const auto tagAnswer = ActListTagAnswer(window.Tag())) {
        answer = *tagAnswer;
    } else {
        const vb::FlexGrid& grid = *window.flexActList;
        const int selected = grid.Row();
        if (selected > 0 && selected < grid.Rows()) {
            // The rows are built only when every lot can be written.
            if (BuildSplitSellRows(grid, window.windowTitle()))
                answer = qint32(vb::Val(grid.TextMatrix(selected, LotNo)));
        }
    }
    window.SaveSettings();
    return answer;
}

int FirstSplitLotBySort(const vb::FlexGrid& grid, int column, int direction) {
    return int(FindExtremeRow(grid, column, direction));
}

void SortSplitLots(vb::FlexGrid& grid, short method, int& currentRow) {
    if (method <= 0 || method > 5) return;
    qint32 position = currentRow;
    SortActListbyMethod(grid, method, position);
    currentRow = int(position);
    if (currentRow >= grid.FixedRows() && currentRow < grid.Rows()) grid.SetRow(currentRow);
}

bool SplitLotMatchesSymbol(const QString& symId, const QString& symbol) {
    return MatchPatternList(symId.trimmed(), symbol);
}

bool SplitSymbolFound(const vb::FlexGrid& grid, const QString& symbol, bool includeSold) {
    for (int r = 1; r < grid.Rows(); ++r)
        if (SplitLotMatchesSymbol(grid.TextMatrix(r, LotSymbol), symbol) &&
            IncludeFormat(grid.TextMatrix(r, LotFormatNo).toInt(), includeSold ? 1 : 0))
            return true;
    return false;
}

void FilterSplitLotsBySymbol(vb::FlexGrid& grid, const QString& symbol, bool found, bool includeSold) {
    for (int r = 1; r < grid.Rows(); ++r) {
        const bool format = IncludeFormat(grid.TextMatrix(r, LotFormatNo).toInt(), includeSold ? 1 : 0);
        const bool visible =
            format && (!found || SplitLotMatchesSymbol(grid.TextMatrix(r, LotSymbol), symbol));
        grid.SetRowHidden(r, !visible);
    }
}

double SplitSellQty(int reviewRow) {
    QString qtyText = GetRowQty(reviewRow);
    qtyText.remove(QLatin1Char(','));
    return vb::Val(qtyText);
}

double SplitSellAmount(int reviewRow) {
    QString depositText = GetTrnCell(ColDeposit, reviewRow);
    depositText.remove(QLatin1Char(','));
    return vb::Val(depositText);
}

void ShowSplitSellTrnFrame(frmMVSplitSecActList& window, int reviewRow) {
    auto& l = window.lblTrans;
    l[1]->setText(QStringLiteral("Date: ") + GetTrnCell(ColDate, reviewRow));
    l[2]->setText(QStringLiteral("Trade: ") + GetTrnCell(ColBuySoldDate, reviewRow));
    l[3]->setText(QStringLiteral("Symbol: ") + GetTrnCell(ColSymbol, reviewRow));
    l[4]->setText(QStringLiteral("Qty: "));
    // What the books hold of the sale already is not offered again: the window shares out
    // the rest.
    const SaleBookedAlready& booked = S().booked;
    const double qty = SplitSellQty(reviewRow) - booked.shares;
    l[7]->setText(TrimTrailingDot(vb::Format(qty, QStringLiteral("#,##0.#########"))));
    l[5]->setText(QStringLiteral("Price: "));
    const double deposit = SplitSellAmount(reviewRow) - booked.amount;
    l[8]->setText(qty > 0 ? vb::Format(deposit / qty, QStringLiteral("#,###.00")) : QString());
    l[6]->setText(QStringLiteral("Amount: "));
    l[9]->setText(vb::Format(deposit, QStringLiteral("#,###.00")));
    window.lblBooked->setText(SaleBookedAlreadyText(booked));
    window.lblBooked->setVisible(booked.Any());
}

// ---- Review rows

bool SplitLotSkipped(const vb::FlexGrid& grid, int lotRow) {
    if (grid.RowHidden(lotRow)) return true;
    const QString text = grid.TextMatrix(lotRow, LotQtyToSell).trimmed();
    return text.isEmpty() || LotValue(grid, LotQtyToSell, lotRow) == 0;
}

QString SplitLotCell(const vb::FlexGrid& grid, int column, int lotRow) {
    return grid.TextMatrix(lotRow, column);
}

double SplitLotQtyFraction(const vb::FlexGrid& grid, int lotRow) {
    const double sell = LotValue(grid, LotQtyToSell, lotRow);
    const double available = LotValue(grid, LotQtyAvailable, lotRow);
    if (sell == available) return 1;
    return sell / available;
}

double SplitLotTaxBasisSold(const vb::FlexGrid& grid, int lotRow) {
    const double sell = LotValue(grid, LotQtyToSell, lotRow);
    const double available = LotValue(grid, LotQtyAvailable, lotRow);
    const double basis = LotValue(grid, LotTaxBasis, lotRow);
    if (sell == available) return basis;
    return sell / available * basis;
}

qint16 SplitLotPackedDate(const vb::FlexGrid& grid, int column, int lotRow) {
    const auto date = vb::ParseDate(grid.TextMatrix(lotRow, column).trimmed());
    if (!date) return 0;
    int d = 0, m = 0, y = 0;
    qint16 packed = 0;
    TextToPackedDate(vb::FormatDate(*date, QStringLiteral("Mmm dd yyyy")).value_or(QString()), d, m, y, packed);
    return packed;
}

QString SplitSellLotsProblem(const vb::FlexGrid& grid) {
    for (int r = 1; r < grid.Rows(); ++r) {
        if (SplitLotSkipped(grid, r)) continue;
        const QString name = grid.TextMatrix(r, LotName).trimmed();
        if (LotValue(grid, LotQtyAvailable, r) == 0)
            return QStringLiteral("Nothing is held in ") + name + QStringLiteral(" to sell.");
        if (qint32(vb::Val(grid.TextMatrix(r, LotNo))) <= 0)
            return QStringLiteral("No account number for ") + name + QLatin1Char('.');
        QString proceeds = grid.TextMatrix(r, LotProceeds).trimmed();
        proceeds.remove(QLatin1Char(','));
        bool ok = false;
        proceeds.toDouble(&ok);
        if (!ok) return QStringLiteral("No proceeds for ") + name + QLatin1Char('.');
    }
    return QString();
}

int SplitSellLastLot(const vb::FlexGrid& grid) {
    for (int lot = grid.Rows() - 1; lot >= 1; --lot)
        if (!SplitLotSkipped(grid, lot)) return lot;
    return 0;
}

std::optional<double> SplitSellRemainderCents(const vb::FlexGrid& grid, double sellQty, double sellAmount) {
    const int last = SplitSellLastLot(grid);
    if (last == 0) return std::nullopt;
    double qty = 0, others = 0;
    for (int lot = 1; lot < grid.Rows(); ++lot) {
        if (SplitLotSkipped(grid, lot)) continue;
        qty += LotValue(grid, LotQtyToSell, lot);
        if (lot != last) others += std::round(LotValue(grid, LotProceeds, lot) * 100);
    }
    // Quantities count to nine decimals, as the window's remaining quantity shows them.
    if (std::round((sellQty - qty) * 1e9) != 0) return std::nullopt;
    return std::round(sellAmount * 100) - others;
}

namespace {

// Drawing of the review grid and the progress window come back however the build ends.
struct BuildGuard {
    vb::SpreadGrid& grid;
    bool progress = false;
    ~BuildGuard() {
        grid.SetReDraw(true);
        if (progress) CloseProgress();
    }
};

} // namespace

bool BuildSplitSellRows(const vb::FlexGrid& grid, const QString& caption) {
    vb::SpreadGrid& review = ReviewGrid();
    int r = review.ActiveRow();
    if (const QString problem = SplitSellLotsProblem(grid); !problem.isEmpty()) {
        vb::MsgBox(problem, vb::vbOKOnly);
        return false;
    }
    BuildGuard guard{review};
    review.SetReDraw(false);
    UnHiliteNewRow(r);
    const QString id = GetTrnCell(ColID, r);
    ShowProgress(caption, caption, QStringLiteral("Splitting transactions"));
    guard.progress = true;
    int lots = 0;
    for (int lot = grid.Rows() - 1; lot >= 1; --lot)
        if (!SplitLotSkipped(grid, lot)) ++lots;
    // Each lot's share of the sale is rounded to cents on its own; when the lots sell the whole
    // quantity, the last of them takes what the others leave, so the rows add up to the sale.
    const SaleBookedAlready booked = S().booked;
    const std::optional<double> lastLotCents =
        SplitSellRemainderCents(grid, SplitSellQty(r) - booked.shares, SplitSellAmount(r) - booked.amount);
    const int lastLot = SplitSellLastLot(grid);
    int k = 0;
    // What the books hold already keeps a row of its own, unticked (the sale's rows still add up
    // to the sale): it is the row the sale was, so the lots' rows come above it.
    if (booked.Any()) {
        BookedPartsTold(r);
        ++k;
        const QString amount = QString::number(booked.amount, 'f', 2);
        const QString qty = QString::number(booked.shares, 'g', 15);
        SetRowAmount(r, amount, id);
        SetRawAmount(r, amount);
        SetRowQty(r, qty);
        SetRawQty(r, qty);
        ResetPostCell(r);
    }
    for (int lot = grid.Rows() - 1; lot >= 1; --lot) {
        if (SplitLotSkipped(grid, lot)) continue;
        ++k;
        r = review.ActiveRow();
        if (k > 1) DuplicateReviewRow(r);
        QString proceeds = grid.TextMatrix(lot, LotProceeds).trimmed();
        proceeds.remove(QLatin1Char(','));
        if (lot == lastLot && lastLotCents) proceeds = QString::number(*lastLotCents / 100, 'f', 2);
        SetRowAmount(r, proceeds, id);
        SetRawAmount(r, proceeds);
        QString qty = grid.TextMatrix(lot, LotQtyToSell).trimmed();
        qty.remove(QLatin1Char(','));
        SetRowQty(r, qty);
        SetRawQty(r, qty);
        const QString name = grid.TextMatrix(lot, LotName);
        SetRowAccountName(r, name);
        if (review.ActiveRow() == r) {
            if (const auto& combo = TrnEngineHooks().setAccountCombo) combo(name, QString());
        }
        const qint32 accountNo = qint32(vb::Val(grid.TextMatrix(lot, LotNo)));
        SetRowActNo(r, accountNo);
        // What the allocation rests on: the lot's splits as the books hold them now.
        NoteSplitAllocation(id, accountNo, CurYear);
        const double taxBasis = std::round(SplitLotTaxBasisSold(grid, lot) * 100);
        const double proceedsCents = std::round(vb::Val(proceeds) * 100);
        const double unrealized =
            MonthBalance(accountNo, SaleBookingMonth(r)) * SplitLotQtyFraction(grid, lot) - taxBasis;
        SetCapGainCells(r, accountNo, SplitLotPackedDate(grid, LotDateAcq, lot),
                        GetCellPackedDate(ColBuySoldDate, r), taxBasis, proceedsCents, unrealized);
        SetPostCheck(r);
        UpdateProgress(QString(), int(std::lround((k - (booked.Any() ? 1 : 0)) * 100.0 / lots)));
    }
    MarkSplitLines(r, k);
    SetSplitRowRange(r, k);
    HiliteNewRow(r);
    return true;
}

} // namespace mv
