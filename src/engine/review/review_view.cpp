/*
 * Drives the look and texts of the review grid and the existing-transactions grid: highlights,
 * hidden rows, cell locks, statement captions, subtotals and totals. One static State keeps the
 * two highlighted row numbers and the last captions, and the window is reached only through a set
 * of optional hooks. Selecting a row in either grid ends in the two SetHighlighted functions,
 * which unpaint the remembered row before painting the new one. The text builders only read cells,
 * and thin wrappers show what they return.
 */
#include "engine/review/review_view.h"

#include "engine/core/engine_hooks.h"
#include "engine/review/row_writers.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "platform/grid/spread_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/strings.h"

namespace mv {

namespace {

// A highlighted row of 0 means none. The numbers are plain row indexes, so they do not follow a
// row that moves when rows are inserted or deleted.
struct State {
    int highlightedNew = 0;
    int highlightedExisting = 0;
    std::array<QString, 13> shown{};
};

State& S() {
    static State s;
    return s;
}

vb::SpreadGrid& R() {
    return ReviewGrid();
}
vb::SpreadGrid& E() {
    return ExistingGrid();
}

// A check cell counts as set when it holds "true" in any letter case or a number other than zero,
// so "1" and "-1" are both set, while "0", an empty cell and other words are not.
bool CellIsTrue(const vb::SpreadGrid& g, int col, int row) {
    const QString raw = g.CellRaw(col, row);
    if (raw.isEmpty()) return false;
    if (raw.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
    return vb::Val(raw) != 0;
}

// Row 0 and column 0 are let through because they are the headers; anything outside the grid reads
// as empty. A float cell gives its value instead of its display text.
QString CellTextOf(const vb::SpreadGrid& g, int col, int row) {
    if (row < 0 || row > g.MaxRows() || col < 0 || col > g.MaxCols()) return QString();
    if (g.CellRaw(col, row).isEmpty()) return QString();
    if (g.CellTypeAt(col, row) == vb::CellTypeFloat) return g.CellValue(col, row);
    return g.CellText(col, row);
}

// The thousands commas go first because Val stops reading at a comma: "1,234.50" would otherwise
// count as 1.
double CellNumber(const vb::SpreadGrid& g, int col, int row) {
    QString t = CellTextOf(g, col, row);
    t.remove(QLatin1Char(','));
    return vb::Val(t);
}

const QString kDep = QStringLiteral("Dep");

} // namespace

// Returned by reference so that the window can assign single hooks in place. Every use in this
// module tests the hook before calling it.
ReviewViewHooksSet& ReviewViewHooks() {
    static ReviewViewHooksSet hooks;
    return hooks;
}

void ResetReviewViewHooks() {
    ReviewViewHooks() = ReviewViewHooksSet();
}

QColor HighlightColor() {
    return QColor(255, 255, 0);
}

// ---- Highlight

void PaintNewRow(int row, const QColor& colour) {
    auto& g = R();
    // A remembered row can lie past the end once the grid has shrunk, so an unknown row is ignored
    // here and callers need not check.
    if (row < 1 || row > g.MaxRows()) return;
    const QColor normal = GetGridBackColor();
    const QColor yellow = HighlightColor();
    // With block mode left on, the colour would go to a whole cell range instead of the one cell
    // set below.
    g.SetBlockMode(false);
    for (int col = 1; col <= g.MaxCols(); ++col) {
        const QColor now = g.Info(col, row).backColor;
        // A cell without a colour of its own reports an invalid one and counts as normal. Yellow
        // passes the test below too, since the same function takes the highlight off again.
        const bool normalCell = !now.isValid() || now == normal;
        if (!normalCell && now != yellow) continue; // greyed cells keep their grey
        g.SetCol(col);
        g.SetRow(row);
        g.SetBackColor(colour);
    }
}

// Unlike the review grid, no cell is exempt here: the whole row takes the colour, and cells that
// already have it are skipped to save writes.
void PaintExistingRow(int existingRow, const QColor& colour) {
    auto& e = E();
    if (existingRow < 1 || existingRow > e.MaxRows()) return;
    e.SetBlockMode(false);
    for (int col = 1; col <= e.MaxCols(); ++col) {
        if (e.Info(col, existingRow).backColor == colour) continue;
        e.SetCol(col);
        e.SetRow(existingRow);
        e.SetBackColor(colour);
    }
}

void UnHiliteNewRow(int row) {
    PaintNewRow(row, GetGridBackColor());
}

void UnHiliteExistingRow(int existingRow) {
    PaintExistingRow(existingRow, ButtonFaceColor());
}

// The old row is cleared before the new one is painted. In the other order, choosing the same row
// twice would leave it without its highlight. A row of 0 or less only clears, and is stored as 0.
void SetHighlightedNewRow(int row) {
    auto& s = S();
    if (s.highlightedNew > 0) UnHiliteNewRow(s.highlightedNew);
    if (row > 0) PaintNewRow(row, HighlightColor());
    s.highlightedNew = std::max(0, row);
}

void SetHighlightedExistingRow(int existingRow) {
    auto& s = S();
    if (s.highlightedExisting > 0) UnHiliteExistingRow(s.highlightedExisting);
    if (existingRow > 0) PaintExistingRow(existingRow, HighlightColor());
    s.highlightedExisting = std::max(0, existingRow);
}

int HighlightedNewRow() {
    return S().highlightedNew;
}
int HighlightedExistingRow() {
    return S().highlightedExisting;
}

// The partner is set through the plain setter, not through HiliteExistingRow, so the two functions
// never call each other in a loop. An unmatched row gives partner 0, which clears the highlight in
// the other grid, and only a real partner is scrolled to the top.
void HiliteNewRow(int row) {
    SetHighlightedNewRow(row);
    const int partner = (row > 0 && IsRowMatched(row)) ? MatchedExistingRow(row) : 0;
    SetHighlightedExistingRow(partner);
    if (partner > 0) E().SetTopRow(partner);
}

// Mirror of HiliteNewRow, except that the match is read from the row's own check cell before the
// partner is looked up.
void HiliteExistingRow(int existingRow) {
    SetHighlightedExistingRow(existingRow);
    const int partner =
        (existingRow > 0 && CellIsTrue(E(), ColMatch, existingRow)) ? MatchedReviewRow(existingRow) : 0;
    SetHighlightedNewRow(partner);
    if (partner > 0) R().SetTopRow(partner);
}

// ---- Rows and columns

void ViewMatched(bool show) {
    for (vb::SpreadGrid* g : {&R(), &E()}) {
        // The earlier redraw setting is put back afterwards instead of simply switching it on, so
        // a caller that had already turned drawing off keeps it off.
        const bool redraw = g->ReDraw();
        g->SetReDraw(false);
        const int last = g->DataRowCnt();
        // Only matched rows are touched. A row hidden for another reason stays hidden unless it is
        // matched and show is true.
        for (int row = 1; row <= last; ++row)
            if (!g->CellRaw(ColMatch, row).isEmpty() && CellIsTrue(*g, ColMatch, row))
                g->SetRowHiddenAt(row, !show);
        g->SetReDraw(redraw);
    }
}

void LockReviewCols(int row, bool lock) {
    auto& g = R();
    if (row < 1 || row > g.MaxRows()) return;
    // Block mode makes the one SetLock call cover the rectangle from Col to Col2 in this row. It
    // is switched off at the end so that later cell settings do not hit the same range.
    g.SetBlockMode(true);
    g.SetCol(ColID);
    g.SetCol2(ReviewColCount);
    g.SetRow(row);
    g.SetRow2(row);
    g.SetLock(lock);
    g.SetBlockMode(false);
}

void LockTrnCell(int row, int col, bool lock) {
    auto& g = R();
    if (row < 1 || row > g.MaxRows()) return;
    g.SetBlockMode(false);
    g.SetCol(col);
    g.SetRow(row);
    g.SetLock(lock);
}

void SetRowEditState(int row, bool allowEdit) {
    if (row < 1 || row > R().MaxRows()) return;
    const auto& enable = ReviewViewHooks().enableRowCombos;
    if (IsRowMatched(row)) {
        // Its review columns are locked by its Match? box for as long as it is checked (the
        // review grid's lock rule): a lock set here would outlive the match.
        if (enable) enable(false);
        return;
    }
    // With allowEdit false the boxes are still enabled, but the locks stay as they were.
    if (enable) enable(true);
    if (allowEdit) {
        LockReviewCols(row, false);
        // This must follow the unlocking of the whole row, which would otherwise free the cell
        // again. A "Dep" row gets its charge cell locked, any other row its deposit cell.
        LockTrnCell(row, GetTrnCell(ColID, row).trimmed() == kDep ? ColCharge : ColDeposit, true);
    }
}

void ShowPayNoColumn(bool shown) {
    R().SetColHiddenAt(ColPayNo, !shown);
}

void ShowActNoColumn(bool shown) {
    R().SetColHiddenAt(ColActNo, !shown);
}

// ---- Month

void SelectMonth(int& month) {
    // The value goes to the nearest wrap, not modulo 12: 0 and -3 both become 12, while 13 and 15
    // both become 1.
    if (month <= 0) month = 12;
    if (month > 12) month = 1;
    const auto& check = ReviewViewHooks().checkMonthItem;
    // The old mark has to go while CurMonthNo still holds the old month. The range test skips this
    // when no valid month has been set yet.
    if (check && CurMonthNo >= 1 && CurMonthNo <= 12) check(CurMonthNo, false);
    CurMonthNo = month;
    SetPostMonthNo(month);
    if (check) check(month, true);
}

void SetUpdateReminderMenu(bool checked) {
    if (const auto& set = ReviewViewHooks().setUpdateReminderCheck) set(checked);
}

// ---- Split

void SplitTrnRow(const QString& amount, const QString& qty) {
    const int row = R().ActiveRow();
    if (row > 0 && IsRowMatched(row)) {
        vb::MsgBox(QStringLiteral("Matched transactions cannot be split."), vb::vbOKOnly);
        return;
    }
    // Only the colour is removed; the remembered row number stays. HiliteNewRow below clears that
    // row once more and then moves on.
    UnHiliteNewRow(row);
    if (const auto& show = ReviewViewHooks().showSplitWindow) show(amount, qty);
    // The active row is read again because it may have changed while the split window was open.
    HiliteNewRow(R().ActiveRow());
}

// ---- Investment Statement pane

namespace {

// A blank value gives no label at all, so a prefix never stands alone.
QString LabelText(const QString& prefix, const QString& value) {
    return value.trimmed().isEmpty() ? QString() : prefix + value;
}

// Zero, blank and unreadable values give an empty label. A format with optional decimals leaves a
// bare point on whole numbers: "1500" becomes "1,500." and the point is cut, giving "Shares:
// 1,500".
QString LabelNumber(const QString& prefix, const QString& value, const QString& format) {
    QString v = value;
    v.remove(QLatin1Char(','));
    const double n = vb::Val(v);
    if (n == 0) return QString();
    QString text = vb::Format(n, format);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return prefix + text;
}

// The comparison is case-sensitive, so "Cash" is taken as an ordinary name and only "cash" as a
// code.
bool IsSourceCode(const QString& name) {
    static const QStringList codes = {QStringLiteral("calong"), QStringLiteral("cash"),
                                      QStringLiteral("cashrt"), QStringLiteral("client"),
                                      QStringLiteral("dvlong"), QStringLiteral("dvshrt"),
                                      QStringLiteral("dvwash"), QStringLiteral("margin")};
    return codes.contains(name.trimmed());
}

// A QIF statement's rows hold no broker there: a bank-type section's row holds its section type
// and category, an investment row its action.
QString BrokerColumnLabel(const QString& value) {
    const QString id = GetBrokerId().trimmed();
    if (id != QLatin1String("QIF") && id != QLatin1String("PAYTRUST"))
        return LabelText(QStringLiteral("Broker: "), value);
    // The section type and the category are stored joined without a separator, so the type is cut
    // off by its length: "BankGroceries" gives "Category: Groceries", while "Buy" matches no type
    // and gives "Action: Buy".
    static const QStringList bankTypes = {QStringLiteral("Bank"), QStringLiteral("Cash"), QStringLiteral("CCard"),
                                          QStringLiteral("Oth A"), QStringLiteral("Oth L")};
    for (const QString& type : bankTypes)
        if (value.startsWith(type))
            return LabelText(QStringLiteral("Category: "), value.mid(type.size()));
    return LabelText(QStringLiteral("Action: "), value);
}

} // namespace

// The array index is the label number of the pane, so entries 0 and 1 stay empty. A row outside
// the grid gives all empty captions, which blanks the pane when shown.
std::array<QString, 13> BrokerStmtCaptions(int row) {
    std::array<QString, 13> c{};
    if (row <= 0 || row > R().MaxRows()) return c;
    auto cell = [row](int col) { return GetTrnCell(col, row); };
    c[2] = TrnCodeDesc(cell(ColRawCode));
    c[3] = QStringLiteral("Date: ") + cell(ColRawDate);
    // The amount is shown even when it is zero, unlike quantity and commission, which LabelNumber
    // leaves out.
    QString amount = cell(ColRawAmount);
    amount.remove(QLatin1Char(','));
    c[6] = QStringLiteral("Amount: ") + vb::Format(vb::Val(amount), QStringLiteral("#,###.00"));
    c[9] = BrokerColumnLabel(cell(ColRawBroker));
    // The pane's labels show their text as it is: an "&" of the statement is no access key.
    c[12] = LabelText(QStringLiteral("Comment: "), cell(ColRawComment));
    const QString name = cell(ColRawName);
    c[11] = LabelText(QStringLiteral("Name: "),
                      IsSourceCode(name) ? SourceCodeDesc(name.trimmed()) : name);
    const QString secType = cell(ColRawSecType);
    const QString typeDesc = SecTypeDesc(secType);
    // A type without a description is shown as its raw code.
    c[4] = typeDesc.isEmpty() ? secType : typeDesc;
    if (!cell(ColRawSymbol).isEmpty())
        c[5] = QStringLiteral("Symbol: ") + cell(ColRawSymbol);
    else if (!cell(ColRawCusip).isEmpty())
        c[5] = QStringLiteral("CUSIP: ") + cell(ColRawCusip);
    const QString qtyPrefix = IsBondSecType(secType)     ? QStringLiteral("Face Value: ")
                              : IsOptionSecType(secType) ? QStringLiteral("Contracts: ")
                                                         : QStringLiteral("Shares: ");
    c[8] = LabelNumber(qtyPrefix, cell(ColRawQty), QStringLiteral("#,##0.#########"));
    c[10] = LabelNumber(QStringLiteral("Commission: "), cell(ColRawCommission), QStringLiteral("#,###.00"));
    c[7] = LabelText(QStringLiteral("Trade: "), cell(ColRawTrade));
    return c;
}

void ShowBrokerStmt(int row) {
    // The captions are stored before the hook is tested, so ShownBrokerStmt is right even with no
    // window attached. Empty captions are sent as well, which clears what the previous row left in
    // the labels.
    S().shown = BrokerStmtCaptions(row);
    if (const auto& set = ReviewViewHooks().setStmtLabel)
        for (int i = 2; i <= 12; ++i)
            set(i, S().shown[size_t(i)]);
}

// The reference points into the module state, so its contents change with the next ShowBrokerStmt
// or ResetReviewView.
const std::array<QString, 13>& ShownBrokerStmt() {
    return S().shown;
}

// ---- Subtotals and totals

bool IsDepositIdRow(const vb::SpreadGrid& grid, int row) {
    const QString id = CellTextOf(grid, ColID, row).trimmed();
    // The register's own deposit caption, which a register may word otherwise.
    const auto& caption = ReviewViewHooks().depositCaption;
    const QString dep = caption ? caption().trimmed() : QString();
    if (id == (dep.isEmpty() ? kDep : dep)) return true;
    // A check or invoice number is a deposit only in the invoice-number journals.
    if (vb::Val(id) > 0) return CurJournalNo == 2515 || CurJournalNo == 180;
    return false;
}

// Starts at the given row and extends the run down and then up, while key, date and, if asked,
// symbol stay equal. Hidden rows are stepped over without ending the run. If rows 4 to 7 are alike
// and 6 is hidden, starting at 5 adds 7, then 4, and reports 3 transactions. The same key further
// away, behind a different visible row, is not counted.
QString SubtotalText(vb::SpreadGrid& grid, int row, bool bySymbol, bool idMode) {
    const int last = grid.DataRowCnt();
    if (last < 1 || row < 1 || row > last) return QString();
    // The deposit test reads the grid chosen by idMode, not the one passed in, so callers must
    // pass the existing grid with idMode true and the review grid with false.
    const vb::SpreadGrid& depositGrid = idMode ? E() : R();
    // Chosen once from the starting row and used for the whole run: all its rows are summed in the
    // same amount column.
    const int amountCol = IsDepositIdRow(depositGrid, row) ? ColDeposit : ColCharge;
    const int keyCol = idMode ? ColID : ColRawCode;
    const QString key = CellTextOf(grid, keyCol, row).trimmed();
    const QString date = CellTextOf(grid, ColDate, row);
    const QString symbol = CellTextOf(grid, ColSymbol, row);
    double sum = CellNumber(grid, amountCol, row);
    double qty = CellNumber(grid, ColQty, row);
    int count = 1;
    // Dates and symbols are compared as cell texts, so two spellings of one date would end the
    // run.
    auto same = [&](int r) {
        return CellTextOf(grid, keyCol, r).trimmed() == key && CellTextOf(grid, ColDate, r) == date &&
               (!bySymbol || CellTextOf(grid, ColSymbol, r) == symbol);
    };
    for (int r = row + 1; r <= last; ++r) {
        // This test has to come before the comparison, or a hidden row that differs would cut the
        // run short.
        if (grid.RowHiddenAt(r)) continue;
        if (!same(r)) break;
        sum += CellNumber(grid, amountCol, r);
        qty += CellNumber(grid, ColQty, r);
        ++count;
    }
    for (int r = row - 1; r >= 1; --r) {
        if (grid.RowHiddenAt(r)) continue;
        if (!same(r)) break;
        sum += CellNumber(grid, amountCol, r);
        qty += CellNumber(grid, ColQty, r);
        ++count;
    }
    const QString five(5, QLatin1Char(' '));
    QString text = QStringLiteral("Transaction subtotal is:") + kCrLf + five +
                   vb::Format(sum, QStringLiteral("##,###,###,###.00"));
    if (qty > 0) {
        QString q = vb::Format(qty, QStringLiteral("#,##0.#########"));
        if (q.endsWith(QLatin1Char('.'))) q.chop(1);
        text += kCrLf + five + QStringLiteral("for Qty of ") + q;
    }
    // In idMode the key is itself readable and is shown as it is; otherwise it is a transaction
    // code and its description is used.
    const QString desc = idMode ? key : TrnCodeDesc(key);
    text += kCrLf + five + QStringLiteral("for ") + QStringLiteral(" ") + QString::number(count) +
            QStringLiteral(" ") + desc +
            (count == 1 ? QStringLiteral(" transaction") : QStringLiteral(" transactions"));
    text += kCrLf + five + QStringLiteral("on ") + date;
    if (bySymbol) text += kCrLf + five + QStringLiteral("for symbol ") + symbol;
    return text + QStringLiteral(".");
}

// Only an empty grid is reported to the user. A row outside the data gives an empty text and is
// passed over silently.
void SubtotalTrn(vb::SpreadGrid& grid, int row, bool bySymbol, bool idMode) {
    if (grid.DataRowCnt() < 1) {
        AlertInfo(QStringLiteral("No more transactions."));
        return;
    }
    const QString text = SubtotalText(grid, row, bySymbol, idMode);
    if (text.isEmpty()) return;
    AlertInfoTitle(text, bySymbol ? QStringLiteral("Subtotal by Symbol") : QStringLiteral("Subtotal"));
}

// Only the two outer columns are summed, whatever lies between them. The net is the first minus
// the last, so a deposit column of 500.00 and a charge column of 120.00 give 380.00. With row2
// below row1 no row is visited and the totals are zero.
QString TotalText(vb::SpreadGrid& grid, int col1, int row1, int col2, int row2) {
    const bool two = col2 != col1;
    auto value = [&grid](int col, int row) {
        QString t = CellTextOf(grid, col, row);
        t.remove(QLatin1Char(','));
        return vb::Val(t);
    };
    // Every hidden row is left out, the first of the block as well: a posted or hidden
    // matched row is not part of what the user sees and totals.
    double t1 = 0, t2 = 0;
    int n = 0;
    for (int r = row1; r <= row2; ++r) {
        if (grid.RowHiddenAt(r)) continue;
        t1 += value(col1, r);
        if (two) t2 += value(col2, r);
        ++n;
    }
    // Row 0 holds the column headings, which name the totals.
    const QString h1 = grid.CellText(col1, 0);
    const QString h2 = grid.CellText(col2, 0);
    auto f = [](double x) { return vb::Format(x, QStringLiteral("##,###,###,###.00")); };
    const QString five(5, QLatin1Char(' '));
    const QString count = five + QStringLiteral("for  ") + QString::number(n) +
                          (n == 1 ? QStringLiteral(" transaction") : QStringLiteral(" transactions")) +
                          QStringLiteral(".");
    if (!two)
        return QStringLiteral("Total ") + h1 + QStringLiteral(" is: ") + kCrLf + five + f(t1) + kCrLf + count;
    return QStringLiteral("Total ") + h1 + QStringLiteral(" is: ") + f(t1) + kCrLf +
           QStringLiteral("Total ") + h2 + QStringLiteral(" is:  ") + f(t2) + kCrLf +
           QStringLiteral("Net Total is:         ") + f(t1 - t2) + kCrLf + count;
}

GridPopupState SetGridPopupMenu(const vb::SpreadGrid& grid) {
    GridPopupState s;
    // Without a selected block, the active cell stands in as a block of one cell.
    int c1 = grid.ActiveCol(), c2 = c1, r1 = grid.ActiveRow(), r2 = r1;
    if (grid.IsBlockSelected()) {
        c1 = grid.SelBlockCol();
        c2 = grid.SelBlockCol2();
        r1 = grid.SelBlockRow();
        r2 = grid.SelBlockRow2();
    }
    static const int totalCols[] = {7, 9, 11, 24, 25, 29, 35, 38};
    const bool oneCol = c1 == c2 && c1 > 0;
    bool totalCol = false;
    for (int c : totalCols)
        if (oneCol && c1 == c) totalCol = true;
    // A total needs at least two rows, and either one of the listed columns alone or the block
    // that runs exactly from deposit to charge. These are the two shapes TotalText words
    // differently.
    s.total = r2 > r1 && r1 > 0 && (totalCol || (c1 == ColDeposit && c2 == ColCharge));
    s.sort = oneCol;
    // Splitting needs a single row, and the lock is tested on the active cell, not on the corner
    // of the block.
    s.split = r1 == r2 && r1 > 0 && !grid.IsCellLocked(grid.ActiveCol(), grid.ActiveRow());
    return s;
}

// Clears the remembered rows and captions without repainting the grids or touching the hooks,
// which have their own reset.
void ResetReviewView() {
    S() = State();
}

} // namespace mv
