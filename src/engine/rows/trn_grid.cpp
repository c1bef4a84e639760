/*
 * Lays out the review grid and the existing-transactions grid from two column tables, then reads
 * and fills review rows cell by cell. SetupTrnGrid prepares the review columns and their limits
 * first, because the existing grid copies those limits. The broker's raw cells in a row are the
 * source from which the row's date, amount, quantity, symbol and memo are derived. Many writers
 * here move the grid's current cell and leave it moved, so code that depends on the current
 * position must read or save it first. Amounts stand unsigned in a deposit or a charge column, and
 * the sign comes from which of the two is filled.
 */
#include "engine/rows/trn_grid.h"

#include "engine/core/cap_gain.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/money.h"
#include "engine/rows/trn_engine.h"
#include "platform/vb/vb_amount.h"
#include "platform/vb/vb_number.h"
#include "shell/number_entry.h"
#include "shell/strings.h"

#include <QApplication>
#include <QPalette>

#include <cmath>
#include <memory>
#include <optional>

namespace mv {

namespace {

enum class Kind { Static, StaticRight, Edit, Date, Number, Check };

// One row of a layout table. Columns with lockedByFlag set are the ones SetAllowEdit locks and
// unlocks; the others keep whatever their cell type permits.
struct ColumnSpec {
    int col;
    const char* header;
    Kind kind;
    int width;        // character units
    int decimals = 0; // number cells
    bool lockedByFlag = false;
};

// These columns hold the statement's raw values, which the SetRow...FromBroker functions read.
// There is no entry for column 16, so loops over this table do not touch it.
const ColumnSpec kBrokerColumns[] = {
    {1, "Account", Kind::Static, 7},
    {2, "Code", Kind::Static, 4},
    {3, "Date", Kind::Date, 8},
    {4, "Security", Kind::Static, 5},
    {5, "Symbol", Kind::Static, 6},
    {6, "CUSIP", Kind::Static, 8},
    {7, "Amount", Kind::Number, 9, 2},
    {8, "Name", Kind::Static, 6},
    {9, "Qty", Kind::Number, 9, 9},
    {10, "Broker", Kind::Static, 6},
    {11, "Commission", Kind::Number, 8, 2},
    {12, "Trade", Kind::Date, 8},
    {13, "*", Kind::Static, 1},
    {14, "Comment", Kind::Static, 20},
    {15, "Check#", Kind::Static, 6},
};

// Columns are addressed by number, never by caption: "Acct#" stands here three times, for columns
// 27, 34 and 37.
const ColumnSpec kReviewColumns[] = {
    {17, "Match?", Kind::Check, 5, 0, false},
    // Post? shows "Posted" once a row is posted; the existing grid's dates, in the same
    // column, carry four-digit years.
    {18, "Post?", Kind::Check, 7, 0, false},
    {19, "ID", Kind::Static, 5, 0, true},
    {20, "Date", Kind::Date, 10, 0, true},
    {21, "Payee/Payor", Kind::Static, 20, 0, false},
    {22, "Pay#", Kind::StaticRight, 4, 0, false},
    {23, "Status", Kind::Static, 3, 0, true},
    {24, "Deposit", Kind::Number, 11, 2, true},
    {25, "Charge", Kind::Number, 11, 2, true},
    {26, "Account", Kind::Static, 25, 0, false},
    {27, "Acct#", Kind::StaticRight, 4, 0, false},
    {28, "Buy/Sold Date", Kind::Date, 8, 0, true},
    {29, "Qty", Kind::Number, 10, 4, true},
    {30, "Symbol", Kind::Edit, 6, 0, true},
    {31, "Memo", Kind::Edit, 20, 0, false},
    {32, "Tax Basis", Kind::Number, 11, 2, true},
    {33, "Cap Gain Account", Kind::Static, 25, 0, false},
    {34, "Acct#", Kind::StaticRight, 4, 0, false},
    {35, "Cap Gain Amt", Kind::Number, 11, 2, true},
    {36, "Unrealized Account", Kind::Static, 25, 0, false},
    {37, "Acct#", Kind::StaticRight, 4, 0, false},
    {38, "Unrealized Amt", Kind::Number, 11, 2, true},
};

constexpr int kMemoMaxLen = 260;

// Each grid is created by its own accessor on first use, so both pointers can be null until then.
struct Grids {
    std::unique_ptr<vb::SpreadGrid> review;
    std::unique_ptr<vb::SpreadGrid> existing;
};

Grids& TheGrids() {
    static Grids grids;
    return grids;
}

vb::SpreadGrid& G() {
    return ReviewGrid();
}

// The limit is divided by 100 because it is held in cents while the cells show whole units with
// decimals.
QString MaxText() {
    return vb::NumberText(GetTrnAmtMax() / 100);
}

// Addresses one whole column (all rows) for a property.
void ColumnBlock(vb::SpreadGrid& g, int col) {
    // Block mode goes off first so that the next property applies to this column and not to a
    // Col2/Row2 range left from earlier. The column stays selected on return, which callers rely
    // on to set further properties.
    g.SetBlockMode(false);
    g.SetCol(col);
    g.SetRow(-1);
}

// Sets type, decimals and width for the whole column. It leaves the column selected, but neither
// locks it nor sets limits; the set-up functions do that afterwards.
void ApplyKind(vb::SpreadGrid& g, const ColumnSpec& c) {
    ColumnBlock(g, c.col);
    switch (c.kind) {
    case Kind::Static:
    case Kind::StaticRight:
        g.SetCellType(vb::CellTypeStaticText);
        break;
    case Kind::Edit:
        g.SetCellType(vb::CellTypeEdit);
        break;
    case Kind::Date:
        g.SetCellType(vb::CellTypeDate);
        break;
    case Kind::Number:
        g.SetCellType(vb::CellTypeFloat);
        g.SetTypeFloatDecimalPlaces(c.decimals);
        g.SetTypeFloatSeparator(true);
        break;
    case Kind::Check:
        g.SetCellType(vb::CellTypeCheckBox);
        break;
    }
    g.SetColWidth(c.col, GridCharsToTwips(c.width));
}

void LockColumn(vb::SpreadGrid& g, int col, bool lock) {
    ColumnBlock(g, col);
    g.SetLock(lock);
}

// A direct write: current cell to (col, row), then its text.
void PutCell(int col, int row, const QString& text) {
    // The current cell stays at (col, row) afterwards. The text is written as given, without the
    // shortening that SetTrnCell applies through TrnTextFit.
    auto& g = G();
    g.SetBlockMode(false);
    g.SetCol(col);
    g.SetRow(row);
    g.SetText(text);
}

// Cents to units: 12345 becomes 123.45.
QString CentsText(double cents) {
    return vb::NumberText(cents / 100);
}

bool IsFilled(const QString& text) {
    return !text.isEmpty();
}

} // namespace

vb::SpreadGrid& ReviewGrid() {
    auto& g = TheGrids();
    if (!g.review) {
        g.review = std::make_unique<vb::SpreadGrid>();
        g.review->setObjectName(QStringLiteral("grdMVTrn"));
        // A matched row is locked by its Match? box itself, so that no path that pairs or
        // unpairs rows, nor a lock set on a whole column, can leave it open to typing.
        g.review->lockRule = [grid = g.review.get()](int col, int row) {
            return col >= ColID && col <= ReviewColCount && IsMatchCellChecked(*grid, row);
        };
    }
    return *g.review;
}

bool IsMatchCellChecked(const vb::SpreadGrid& g, int row) {
    // The box may be held as a number or as text. A whole number decides at once; otherwise an
    // empty cell is unchecked, "true" in any case is checked, and other text counts by its leading
    // number, so "-1" is checked and "False" is not.
    if (qint64 value = 0; g.CellWholeNumber(ColMatch, row, value)) return value != 0;
    const QString raw = g.CellRaw(ColMatch, row);
    if (raw.isEmpty()) return false;
    if (raw.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
    return vb::Val(raw) != 0;
}

// This grid needs no lock rule, since LayoutExistingGrid locks each of its columns outright.
vb::SpreadGrid& ExistingGrid() {
    auto& g = TheGrids();
    if (!g.existing) {
        g.existing = std::make_unique<vb::SpreadGrid>();
        g.existing->setObjectName(QStringLiteral("grdQMTrn"));
    }
    return *g.existing;
}

int GridCharsToTwips(int chars) {
    // Eight pixels for each character plus six for the margin: 20 characters make 166 pixels, then
    // converted to twips.
    return (chars * 8 + 6) * vb::TwipsPerPixel;
}

QColor ButtonFaceColor() {
    // Without an application object there is no palette to ask, so a fixed grey stands in.
    if (qApp) return QApplication::palette().color(QPalette::Active, QPalette::Button);
    return QColor(240, 240, 240);
}

QColor GrayTextColor() {
    if (qApp) return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    return QColor(109, 109, 109);
}

// Review columns are looked up first. Among the broker's columns just the numbers go right; their
// dates and texts, and columns in neither table, fall through to left alignment.
Qt::Alignment ReviewColumnAlignment(int col) {
    for (const auto& c : kReviewColumns)
        if (c.col == col) {
            if (c.kind == Kind::Check) return Qt::AlignCenter;
            if (c.kind == Kind::StaticRight || c.kind == Kind::Number)
                return Qt::AlignRight | Qt::AlignVCenter;
            return Qt::AlignLeft | Qt::AlignVCenter;
        }
    for (const auto& c : kBrokerColumns)
        if (c.col == col && c.kind == Kind::Number) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void SetupBrokerColumns() {
    auto& g = G();
    for (const auto& c : kBrokerColumns) {
        g.SetText(c.col, 0, QString::fromLatin1(c.header));
        ApplyKind(g, c);
        // Date and number cells would accept typing, so they are locked; the remaining broker
        // columns are static text.
        if (c.kind == Kind::Number || c.kind == Kind::Date) LockColumn(g, c.col, true);
    }
    // The broker's own columns are shown as given, in grey; the check number stays black.
    g.SetBlockMode(true);
    g.SetCol(1);
    g.SetCol2(14);
    g.SetRow(-1);
    g.SetRow2(-1);
    g.SetForeColor(GrayTextColor());
    g.SetBlockMode(false);
    // Enter moves on to the next cell.
    g.SetEditEnterAction(vb::SpreadGrid::EditEnterActionNext);
}

// The existing-transactions grid gets the review part of the layout, every cell locked.
static void LayoutExistingGrid() {
    // Must run after the review grid has its limits, because the number columns below copy them
    // from there.
    auto& q = ExistingGrid();
    q.SetMaxCols(ReviewColCount);
    // The broker part and the match number column have no use in this grid, so they are hidden and
    // locked. The numbering stays the same in both grids, which lets them share kReviewColumns and
    // the Col constants.
    for (int c = 1; c <= 16; ++c) {
        q.SetColHiddenAt(c, true);
        ColumnBlock(q, c);
        q.SetLock(true);
    }
    for (const auto& c : kReviewColumns) {
        // Post? gets a blank caption because this grid shows dates in that column.
        q.SetText(c.col, 0, c.col == ColPost ? QStringLiteral(" ") : QString::fromLatin1(c.header));
        ApplyKind(q, c);
        if (c.kind == Kind::Number) {
            ColumnBlock(q, c.col);
            // Row 1 of the review grid stands for its whole column, as the limits were set on all
            // rows at once.
            q.SetTypeFloatMin(G().Info(c.col, 1).floatMin);
            q.SetTypeFloatMax(G().Info(c.col, 1).floatMax);
        }
        LockColumn(q, c.col, true);
    }
}

// The order matters: review columns and upper limits first, then SetAllowEdit for the locks and
// the negative lower limits, then the existing grid that copies both limits, and last the hook
// that reads the existing transactions into it.
void SetupTrnGrid() {
    auto& g = G();
    g.SetMaxCols(ReviewColCount);

    g.SetText(ColMatchNo, 0, QStringLiteral("match#"));
    g.SetColHiddenAt(ColMatchNo, true);
    // Match numbers left from an earlier load are wiped; cells already empty are skipped to spare
    // needless writes.
    for (int r = 1; r <= g.MaxRows(); ++r)
        if (!g.CellRaw(ColMatchNo, r).isEmpty()) g.SetCellRaw(ColMatchNo, r, QString());

    const QString max = MaxText();
    for (const auto& c : kReviewColumns) {
        g.SetText(c.col, 0, QString::fromLatin1(c.header));
        ApplyKind(g, c);
        ColumnBlock(g, c.col);
        if (c.col == ColMemo) g.SetTypeMaxEditLen(kMemoMaxLen);
        if (c.col == ColDeposit || c.col == ColCharge || c.col == ColTaxBasis) {
            g.SetTypeFloatMin(QStringLiteral("0"));
            g.SetTypeFloatMax(max);
        } else if (c.col == ColQty) {
            // Quantity gets a lower limit of zero but no upper one, since the amount limit is
            // money and does not apply to shares.
            g.SetTypeFloatMin(QStringLiteral("0"));
        } else if (c.col == ColCapGainAmt || c.col == ColUnrealAmt) {
            // Gains and unrealized amounts may be negative; their lower limit is set in
            // SetAllowEdit.
            g.SetTypeFloatMax(max);
        }
    }
    const auto& checked = TrnEngineHooks().allowEditChecked;
    // The argument means "lock", hence the negation. With no hook installed the inner test is
    // false, so the flagged columns end up locked.
    SetAllowEdit(!(checked && checked()));

    LayoutExistingGrid();
    // The existing grid is shown once it is laid out, then read once per run.
    ExistingGrid().SetVisible(true);
    if (TrnEngineHooks().readExistingTrnOnce) TrnEngineHooks().readExistingTrnOnce();
}

// True locks the columns marked lockedByFlag and false opens them, the reverse of what the name
// suggests. Rows whose Match? box is checked stay closed either way through the grid's lockRule.
void SetAllowEdit(bool lock) {
    auto& g = G();
    for (const auto& c : kReviewColumns)
        if (c.lockedByFlag) LockColumn(g, c.col, lock);
    const QString max = MaxText();
    ColumnBlock(g, ColCharge);
    g.SetCellType(vb::CellTypeFloat);
    ColumnBlock(g, ColQty);
    g.SetCellType(vb::CellTypeFloat);
    g.SetTypeFloatDecimalPlaces(4);
    for (int col : {ColCapGainAmt, ColUnrealAmt}) {
        ColumnBlock(g, col);
        // A loss is stored as a negative figure, so the range runs from minus the maximum up to
        // the maximum; with a maximum of 5000 it is -5000 to 5000.
        g.SetTypeFloatMin(QStringLiteral("-") + max);
    }
}

void ShowInvestmentData(bool show) {
    auto& g = ReviewGrid();
    // Drawing is held back while the columns change, so the grid repaints once instead of after
    // each column.
    g.SetReDraw(false);
    for (int col = 1; col <= ColMatchNo; ++col)
        g.SetColHiddenAt(col, !show);
    g.SetReDraw(true);
    // Scrolls back to the first column, since the newly shown columns lie to the left of the
    // review part and could stay out of view.
    if (show) g.SetLeftCol(1);
}

// Names, symbols and account texts are cut to kTrnTextColumnWidth characters. Comments, memos,
// IDs, dates and numbers pass whole, because they fall to the default branch.
QString TrnTextFit(int col, const QString& text) {
    switch (col) {
    case ColRawAccount:
    case ColRawSecType:
    case ColRawSymbol:
    case ColRawCusip:
    case ColRawName:
    case ColRawBroker:
    case ColPayee:
    case ColAccount:
    case ColSymbol:
    case ColCapGainAccount:
    case ColUnrealAccount:
        return text.size() > kTrnTextColumnWidth ? text.left(kTrnTextColumnWidth) : text;
    default:
        return text;
    }
}

QString GetTrnCell(int col, int row) {
    return G().CellTextOrValue(col, row);
}

void SetTrnCell(int col, int row, const QVariant& value) {
    // Strings alone are shortened; any other kind of value goes to the grid with its type kept.
    if (value.typeId() == QMetaType::QString) {
        PutSpreadText(ReviewGrid(), col, row, TrnTextFit(col, value.toString()));
        return;
    }
    PutSpreadText(ReviewGrid(), col, row, value);
}

void CopyTrnCell(int fromCol, int toCol) {
    auto& g = G();
    // Works on the grid's current row, which the caller must have selected. The row is read before
    // PutCell moves the current cell.
    const int row = g.Row();
    PutCell(toCol, row, GetTrnCell(fromCol, row));
}

void SetRowID(int row, const QString& text) {
    PutCell(ColID, row, text);
}

void SetRowAccountName(int row, const QString& text) {
    PutCell(ColAccount, row, text);
}

void SetRowActNo(int row, long number) {
    PutCell(ColActNo, row, SignColumnText(number));
}

short GetRowPayNo(int row) {
    // Fix drops the fraction before CInt can round it, so 12.7 gives 12 and not 13.
    return vb::CInt(vb::Fix(CellLeadingNumber(GetTrnCell(ColPayNo, row))));
}

QString GetRowAmount(int row) {
    // The amount as shown, without a sign: the charge is used when the deposit cell is empty, and
    // the result is empty when both are.
    const QString deposit = GetTrnCell(ColDeposit, row);
    return deposit.isEmpty() ? GetTrnCell(ColCharge, row) : deposit;
}

namespace {
// The value of a cell the grid keeps as a plain number, as its shown text reads (units over a
// power of ten, both exact: the double nearest it, as the text's reading gives), without making
// that text; false where the text must be read.
bool KeptNumber(int col, int row, double& value) {
    static constexpr double kTens[] = {1, 1e1, 1e2, 1e3};
    qint64 units = 0;
    int decimals = 0;
    // For example, 1250 units with 2 decimals give 12.5. More than three decimals lie beyond the
    // table, so those cells are read from their text instead.
    if (!G().CellNumberUnits(col, row, units, decimals) || decimals < 0 || decimals > 3) return false;
    value = double(units) / kTens[decimals];
    return true;
}

double AmountCellNumber(int col, int row) {
    if (double kept = 0; KeptNumber(col, row, kept)) return kept;
    return CellLeadingNumber(GetTrnCell(col, row));
}
} // namespace

double GetRowSignedAmount(int row) {
    // Deposits count as positive and charges as negative: a charge of 40 gives -40. A deposit cell
    // holding zero does not hide the charge.
    const double deposit = AmountCellNumber(ColDeposit, row);
    if (!IsZeroMoney(deposit)) return deposit;
    return -AmountCellNumber(ColCharge, row);
}

QString GetRowQty(int row) {
    return GetTrnCell(ColQty, row);
}

void SetRowAmount(int row, const QString& amount, const QString& id) {
    // Zero is not positive, so it takes the same branches as a negative amount below.
    const bool positive = WholeCents(CellLeadingNumber(amount)) > 0;
    const bool isDep = id == QStringLiteral("Dep");
    // The amount is one the engine or a statement wrote: read in its own format, never the
    // desktop's (under a German locale "-12.50" is no typed number).
    const QString absText = vb::Format(std::fabs(EngineAmountValue(amount)), QStringLiteral("#,###.00"));
    // The ID always follows the amount's own sign: a row copied from one whose amount turned
    // to the other column (a split's other line) must not keep that row's ID.
    if (isDep && positive) {
        SetTrnCell(ColDeposit, row, amount);
        UnGreyTrnCell(ColDeposit, row);
        SetTrnCell(ColCharge, row, QString());
        GreyTrnCell(ColCharge, row);
        SetRowID(row, id);
    } else if (isDep) {
        // "Dep" with "-12.50" becomes a charge of 12.50 with the ID "Chg". The column not used is
        // emptied as well as greyed in all four branches; a leftover deposit would win in
        // GetRowAmount and GetRowSignedAmount.
        SetTrnCell(ColCharge, row, absText);
        UnGreyTrnCell(ColCharge, row);
        SetTrnCell(ColDeposit, row, QString());
        GreyTrnCell(ColDeposit, row);
        SetRowID(row, QStringLiteral("Chg"));
    } else if (positive) {
        SetTrnCell(ColCharge, row, amount);
        UnGreyTrnCell(ColCharge, row);
        SetTrnCell(ColDeposit, row, QString());
        GreyTrnCell(ColDeposit, row);
        // An ID other than "Dep" is kept as given while the amount is positive; the branch below
        // replaces it with "Dep".
        SetRowID(row, id);
    } else {
        SetTrnCell(ColDeposit, row, absText);
        UnGreyTrnCell(ColDeposit, row);
        SetTrnCell(ColCharge, row, QString());
        GreyTrnCell(ColCharge, row);
        SetRowID(row, QStringLiteral("Dep"));
    }
}

void SetRowQty(int row, const QString& text) {
    SetTrnCell(ColQty, row, text);
}

void SetRawAmount(int row, const QString& text) {
    SetTrnCell(ColRawAmount, row, text);
}

void SetRawQty(int row, const QString& text) {
    SetTrnCell(ColRawQty, row, text);
}

void DuplicateReviewRow(int r) {
    vb::SpreadGrid& g = ReviewGrid();
    // Room is made before the insertion, so the last row is not pushed off the end of the grid.
    g.SetMaxRows(g.MaxRows() + 1);
    // The insertion moves the original down to r + 1 and leaves an empty row at r, so the copying
    // runs upward, from r + 1 to r.
    g.InsertRows(r, 1);
    // The property setters work on the current cell, so the position is saved here and put back
    // after the loop.
    const int savedCol = g.Col(), savedRow = g.Row();
    for (int col = 1; col <= g.MaxCols(); ++col) {
        const vb::SpreadCellInfo from = g.Info(col, r + 1);
        const vb::SpreadCellInfo to = g.Info(col, r);
        g.SetCol(col);
        g.SetRow(r);
        // Only what differs from the inherited column settings is set on the cell.
        if (to.cellType != from.cellType) g.SetCellType(from.cellType);
        // The raw value is copied instead of the shown text, so nothing is lost to formatting. The
        // loop covers each column, so the Match? box and the match number are carried over too.
        g.SetCellRaw(col, r, g.CellRaw(col, r + 1));
        if (to.backColor != from.backColor) g.SetBackColor(from.backColor);
        if (to.foreColor != from.foreColor) g.SetForeColor(from.foreColor);
        if (to.fontName != from.fontName) g.SetFontName(from.fontName);
        // Sizes are rounded to whole points: a source size of 8.25 gives the new cell 8.
        if (to.fontSize != std::round(from.fontSize)) g.SetFontSize(std::round(from.fontSize));
        if (to.fontBold != from.fontBold) g.SetFontBold(from.fontBold);
        if (to.fontItalic != from.fontItalic) g.SetFontItalic(from.fontItalic);
    }
    g.SetCol(savedCol);
    g.SetRow(savedRow);
}

void GreyTrnCell(int col, int row) {
    auto& g = G();
    g.SetBlockMode(false);
    g.SetCol(col);
    g.SetRow(row);
    g.SetBackColor(ButtonFaceColor());
}

void UnGreyTrnCell(int col, int row) {
    auto& g = G();
    g.SetBlockMode(false);
    g.SetCol(col);
    g.SetRow(row);
    // The normal colour comes from the engine state and is black until SetGridBackColor has been
    // called, so that call has to come before rows are filled.
    g.SetBackColor(GetGridBackColor());
}

int UnusedAmountCol(int row) {
    // Any ID other than exactly "Dep", an empty one included, is treated as a charge, which leaves
    // the deposit column unused.
    return GetTrnCell(ColID, row) == QStringLiteral("Dep") ? ColCharge : ColDeposit;
}

void GreyUnusedAmounts() {
    const int filled = G().DataRowCnt();
    for (int row = 1; row <= filled; ++row)
        GreyTrnCell(UnusedAmountCol(row), row);
}

void HideTrnRow(int row) {
    G().SetRowHiddenAt(row, true);
}

void SetRowDateFromBroker(int row) {
    // The statement date comes first and the trade date fills in; SetRowBuySoldDateFromBroker
    // prefers them the other way round.
    QString date = GetTrnCell(ColRawDate, row);
    if (date.isEmpty()) date = GetTrnCell(ColRawTrade, row);
    PutCell(ColDate, row, date);
}

void SetRowStatus(int row) {
    const auto& status = TrnEngineHooks().optionStatus;
    // Without a hook to supply the status the cell is emptied.
    PutCell(ColStatus, row, status ? status() : QString());
}

// The broker amount into the row's own amount column. The amount columns take no negative
// value: a negative broker amount goes into the other column as its size with the ID turned
// (the rule of SetRowAmount), so the amount is never lost and the signed amount stays.
static void SetRowAmountFromBroker(int row, double& amount, bool deposit) {
    // Also returns the signed amount through the reference, deposits positive and charges
    // negative, whichever column the figure lands in.
    const QString raw = GetTrnCell(ColRawAmount, row);
    const double value = EngineAmountValue(raw);
    const int own = deposit ? ColDeposit : ColCharge, other = deposit ? ColCharge : ColDeposit;
    if (WholeCents(value) < 0) {
        PutCell(other, row, vb::Format(-value, QStringLiteral("#,###.00")));
        UnGreyTrnCell(other, row);
        PutCell(own, row, QString());
        GreyTrnCell(own, row);
        SetRowID(row, deposit ? QStringLiteral("Chg") : QStringLiteral("Dep"));
        // The sign follows the column used: a deposit of -25.00 becomes a charge and gives -25, a
        // charge of -25.00 becomes a deposit and gives 25.
        amount = deposit ? value : -value;
        return;
    }
    PutCell(own, row, raw);
    // Read back from the cell just written, so the returned amount agrees with what the grid
    // holds.
    amount = (deposit ? 1 : -1) * EngineAmountValue(GetTrnCell(own, row));
    GreyTrnCell(other, row);
}

void SetRowDepositFromBroker(int row, double& amount) {
    SetRowAmountFromBroker(row, amount, true);
}

void SetRowChargeFromBroker(int row, double& amount) {
    SetRowAmountFromBroker(row, amount, false);
}

void SetRowBuySoldDateFromBroker(int row) {
    // The trade date is the day of the purchase or sale, so it comes first; the statement date
    // serves when there is none.
    QString date = GetTrnCell(ColRawTrade, row);
    if (date.isEmpty()) date = GetTrnCell(ColRawDate, row);
    PutCell(ColBuySoldDate, row, date);
}

void SetRowQtyFromBroker(int row) {
    // A raw 5000 of type "gb" is scaled to 5, formatted as "5." and written as "5". The format
    // keeps up to nine decimals, and the point it leaves behind a whole number is trimmed.
    const QString scaled = ScaleQtyBySecType(GetTrnCell(ColRawQty, row), GetTrnCell(ColRawSecType, row));
    PutCell(ColQty, row,
            TrimTrailingDot(vb::Format(CellLeadingNumber(scaled), QStringLiteral("#,##0.#########"))));
}

void SetRowSymbolFromBroker(int row) {
    QString symbol = GetTrnCell(ColRawSymbol, row);
    // A symbol made up of blanks alone counts as missing here, so the CUSIP is used instead.
    if (symbol.trimmed().isEmpty()) symbol = GetTrnCell(ColRawCusip, row);
    PutCell(ColSymbol, row, symbol);
}

QString RowMemoText(int row) {
    const auto& flag = TrnEngineHooks().optionFlag;
    // With no option hook each option counts as off, and the memo comes out empty.
    auto on = [&](const char* name) { return flag && flag(QString::fromLatin1(name)); };
    QString memo;
    // The three options are independent, and their texts are joined in the fixed order comment,
    // name, symbol.
    if (on("MemosfromComments")) memo = GetTrnCell(ColRawComment, row).trimmed();
    if (on("MemosfromName")) memo = JoinWithBlank(memo, GetTrnCell(ColRawName, row).trimmed());
    if (on("MemosfromSymbols")) memo = JoinWithBlank(memo, RowSymbolOrCusip(row));
    return memo;
}

void SetRowMemo(int row) {
    PutCell(ColMemo, row, RowMemoText(row));
}

void SetRowTaxBasis(int row, double cents) {
    PutCell(ColTaxBasis, row, CentsText(cents));
}

// Moves the current cell without writing, for callers that go on to work on the selected cell.
void SelectCapGainAccountCell(int row) {
    auto& g = G();
    g.SetBlockMode(false);
    g.SetCol(ColCapGainAccount);
    g.SetRow(row);
}

void SetRowCapGainAccount(int row, const QString& text) {
    PutCell(ColCapGainAccount, row, text);
}

void SetRowCapGainActNo(int row, long number) {
    PutCell(ColCapGainActNo, row, SignColumnText(number));
}

void SetRowCapGainAmt(int row, double cents) {
    PutCell(ColCapGainAmt, row, CentsText(cents));
}

void SetRowUnrealAccount(int row, const QString& text) {
    PutCell(ColUnrealAccount, row, text);
}

void SetRowUnrealActNo(int row, long number) {
    PutCell(ColUnrealActNo, row, SignColumnText(number));
}

void SetRowUnrealAmt(int row, double cents) {
    PutCell(ColUnrealAmt, row, CentsText(cents));
}

// Tries keys from the most specific to the most general and returns the first payee found. Code
// "ac", type "mf" and row key "ABCDX" give "ac-mf-abcdx", then "ac-mf-" with the name, then
// "ac-mf", then "ac". Only the row key is lowercased, so the name must match as it was stored.
QString FindRememberedPayee(const QString& code, const QString& secType, const QString& rowKey,
                            const QString& name) {
    const auto& lookup = TrnEngineHooks().rememberedPayee;
    if (!lookup) return QString();
    const QString dash = QStringLiteral("-");
    QString payee = lookup(code + dash + secType + dash + rowKey.toLower());
    if (IsFilled(payee)) return payee;
    // Just these two types are also looked up by name; the others go straight on to code and type.
    if (secType == QStringLiteral("mf") || secType == QStringLiteral("mn")) {
        payee = lookup(code + dash + secType + dash + name);
        if (IsFilled(payee)) return payee;
    }
    payee = lookup(code + dash + secType);
    if (IsFilled(payee)) return payee;
    return lookup(code);
}

QString ScaleQtyBySecType(const QString& qty, const QString& secType) {
    static const QStringList bonds = {"cb", "cv", "gb", "mb", "mv", "zt", "debt"};
    static const QStringList options = {"cl", "pt", "opt"};
    const double value = CellLeadingNumber(qty);
    // Types are compared in exact case. Positive quantities are divided by 1000, so 5000 becomes
    // 5; zero and negative ones come back as the original text.
    if (bonds.contains(secType)) return value > 0 ? vb::NumberText(value / 1000) : qty;
    // Multiplied by 100 whatever the sign: 3 becomes 300 and -3 becomes -300.
    if (options.contains(secType)) return vb::NumberText(value * 100);
    return qty;
}

QString RowSymbolOrCusip(int row) {
    // Tests for an empty cell without trimming, so a symbol of blanks is returned as it stands.
    const QString symbol = GetTrnCell(ColRawSymbol, row);
    if (!symbol.isEmpty()) return symbol;
    return GetTrnCell(ColRawCusip, row);
}

double CellLeadingNumber(const QString& text) {
    return LeadingNumber(text);
}

double EngineAmountValue(const QString& text) {
    // A text the file format's reader does not accept still yields the number it begins with.
    if (const auto amount = vb::ReadFileAmount(text)) return amount->value;
    return LeadingNumber(text);
}

QString SignColumnText(long number) {
    // Numbers from zero up get a blank where the minus would stand, as Visual Basic's Str does: 7
    // gives " 7" and -7 gives "-7". Comparisons with these cells must allow for that blank.
    return number < 0 ? QString::number(number) : QStringLiteral(" ") + QString::number(number);
}

namespace {
// A plain decimal's value ("-1234.56": a sign, up to 15 digits, a point between digits), as the
// text's own reading gives it: its digits over a power of ten, both exact, is the double nearest it.
std::optional<double> PlainDecimal(const QString& t) {
    // Fifteen digits stay below 2^53 and powers of ten up to 1e15 are exact in a double, so the
    // single division is the sole rounding step. Longer numbers are refused for that reason.
    static constexpr double kTens[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    const bool minus = !t.isEmpty() && t[0] == u'-';
    if (minus) ++i;
    qint64 digits = 0;
    // decimals is -1 until a point is met and then counts the digits after it; before counts those
    // in front.
    int count = 0, before = 0, decimals = -1;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        // A second point ends up here as well, because the test above takes just the first one.
        if (c < u'0' || c > u'9' || ++count > 15) return std::nullopt;
        digits = digits * 10 + (c - u'0');
        if (decimals >= 0)
            ++decimals;
        else
            ++before;
    }
    // Refuses "", "-", ".5" and "5.", which TrnCellNumber then reads by its slower route.
    if (before == 0 || decimals == 0) return std::nullopt;
    // "-1234.56" collects the digits 123456 with two decimals, so 123456 / 100 gives 1234.56 and
    // the sign is put on last.
    const double v = double(digits) / kTens[std::max(decimals, 0)];
    return minus ? -v : v;
}
} // namespace

double TrnCellNumber(int col, int row) {
    // Goes from the cheapest reading to the most lenient: the number the grid keeps, a plain
    // decimal, the text without its commas, and finally the leading number of whatever is left.
    if (double kept = 0; KeptNumber(col, row, kept)) return kept;
    QString t = GetTrnCell(col, row).trimmed();
    if (const std::optional<double> plain = PlainDecimal(t)) return *plain;
    // Commas are taken as thousands separators: "1,234.5" reads as 1234.5.
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : CellLeadingNumber(t);
}

} // namespace mv
