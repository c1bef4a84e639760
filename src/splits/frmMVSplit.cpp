/*
 * Runs a modal dialog that shares out the amount and quantity of the active review row among nine
 * lines. The constructor lays out and fills the grid before it listens for changes, so that
 * loading does not count as an edit. A user's change then goes through RecalcSplitTotals, which
 * rewrites the Total and Remaining rows, and CheckSplitBalance reads the Remaining row back before
 * WriteSplitRows changes the review grid. A part the books hold already is taken off first and
 * kept as a row of its own, unless the lines add up to the whole transaction. The m_changed flag
 * ties saving to closing: ApplySplit clears it after writing, and the OK and exit paths read it to
 * decide whether the window may go.
 */
#include "splits/frmMVSplit.h"

#include "engine/core/engine_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/record/booked_rows.h"
#include "engine/review/review_view.h"
#include "engine/rows/post_checks.h"
#include "engine/record/statement_trn_account.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_grid.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/number_entry.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "splits/split_rows.h"
#include "splits/split_sell.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/spread_helpers.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace mv {

namespace {

// Also the name under which the window's position is loaded and saved, so a new wording loses the
// stored position.
const QString kCaption = QStringLiteral("Split Transaction");
// The rows below the nine lines. GetSplitValue treats everything from kTotalRow on as formatted
// text, so these rows must stay together after the lines.
constexpr int kTotalRow = 10, kTrnRow = 11, kRemainRow = 12;

// Hands out a reference to the one static pointer, so that ShowSplitWindow and the destructor can
// set it and ShownSplitWindow can read it. Null means no dialog is shown.
frmMVSplit*& Shown() {
    static frmMVSplit* shown = nullptr;
    return shown;
}

QString Fmt(double value, const char* pattern) {
    return vb::Format(value, QString::fromLatin1(pattern));
}

// A remaining text read back as a number.
double ShownValue(const QString& text) {
    return ValEdit(text);
}

} // namespace

frmMVSplit* ShownSplitWindow() {
    return Shown();
}

frmMVSplit::frmMVSplit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMVSplit"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    grdSplit = new vb::SpreadGrid(this);
    grdSplit->setObjectName(QStringLiteral("grdSplitModel"));
    grdSplitView = new vb::SpreadView(grdSplit, this);
    grdSplitView->setObjectName(QStringLiteral("grdSplit"));

    // The index is the button's number in cmdMVSplit and ClickButton; the order of the table is
    // only the order from top to bottom on screen.
    struct Button {
        int index;
        const char* caption;
        const char* tip;
    };
    const Button buttons[] = {
        {7, "Ca&lculator", "Popup calculator"},
        {5, "Calc &Amount", "Calculate amount from ratio of quantity to totals"},
        {6, "Calc &Qty", "Calculate qty from ratio of amount to totals"},
        {4, "&Remainder", "Put remaining amount and quantity in current row"},
        {1, "O&K", "Save and exit"},
        {2, "Cancel", "Exit without any changes"},
        {3, "&Help", ""},
    };
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    for (const Button& b : buttons) {
        QPushButton* button = NewCommandButton(this, QStringLiteral("cmdMVSplit"), b.index, b.caption, b.tip);
        button->setFixedSize(1335 / vb::TwipsPerPixel, 372 / vb::TwipsPerPixel);
        button->installEventFilter(this);
        // Copied for the lambda, because b is gone once the loop ends.
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] { ClickButton(index); });
        // Slot 0 stays null, which is why loops over the buttons run from 1 to 7.
        cmdMVSplit[size_t(b.index)] = button;
        column->addWidget(button);
    }
    column->addStretch(1);
    // Under the lines: what the books hold of the row already, shown only when they hold some.
    lblBooked = new QLabel(this);
    lblBooked->setObjectName(QStringLiteral("lblBooked"));
    lblBooked->setWordWrap(true);
    lblBooked->setVisible(false);
    auto* lines = new QVBoxLayout;
    lines->addWidget(grdSplitView, 1);
    lines->addWidget(lblBooked);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 4);
    layout->addLayout(lines, 1);
    layout->addLayout(column);
    // The design size, grown so that all twelve rows show without scrolling.
    setMinimumSize(5220 / vb::TwipsPerPixel, 3195 / vb::TwipsPerPixel);
    grdSplitView->verticalHeader()->setDefaultSectionSize(grdSplitView->fontMetrics().height() + 4);
    // Thirteen line heights: the header and the twelve rows.
    resize(std::max(5220 / vb::TwipsPerPixel, 0) + 40,
           13 * (grdSplitView->fontMetrics().height() + 4) + 2 * grdSplitView->frameWidth() + 24);
    installEventFilter(this);

    LoadFormPosition(kCaption, this, false, true);
    LayoutSplitGrid();
    FillSplitGrid();
    // Connected only after FillSplitGrid. The test of m_filling keeps later writes by SetSplitText
    // from setting m_changed or starting another recalculation while one is running.
    connect(grdSplit, &vb::SpreadGrid::Change, this, [this](int, int) {
        if (m_filling) return;
        m_changed = true;
        RecalcSplitTotals();
    });
    connect(grdSplit, &vb::SpreadGrid::KeyDown, this, [this](int& key, int shift) { OnGridKeyDown(key, shift); });
}

// Clears the pointer only when it is this dialog's, so destroying one that was never shown leaves
// the shown one registered.
frmMVSplit::~frmMVSplit() {
    if (Shown() == this) Shown() = nullptr;
}

void frmMVSplit::LayoutSplitGrid() {
    vb::SpreadGrid& g = *grdSplit;
    g.SetMaxCols(2);
    g.SetMaxRows(kRemainRow);
    g.SetEditEnterAction(vb::SpreadGrid::EditEnterActionNext);
    g.SetText(1, 0, QStringLiteral("Amount"));
    g.SetText(2, 0, QStringLiteral("Qty"));
    // Column widths in character widths of the grid's font (the titles take "Transaction").
    const int charTwips = grdSplitView->fontMetrics().averageCharWidth() * vb::TwipsPerPixel;
    g.SetColWidth(0, 12 * charTwips);
    g.SetColWidth(1, 11 * charTwips);
    g.SetColWidth(2, 10 * charTwips);
    SetColTypeFloat(g, 1, true, 2);
    SetColTypeFloat(g, 2, true, 4);
    for (int col = 1; col <= 2; ++col)
        for (int row = 1; row <= 9; ++row) {
            // The cell settings go to the cell chosen by SetCol and SetRow, so both must be set
            // before each of them. Only the nine lines accept formulas.
            g.SetCol(col);
            g.SetRow(row);
            g.SetAllowUserFormulas(true);
        }
    g.SetText(0, kTotalRow, QStringLiteral("Total"));
    g.SetText(0, kTrnRow, QStringLiteral("Transaction"));
    g.SetText(0, kRemainRow, QStringLiteral("Remaining"));
    for (int col = 1; col <= 2; ++col)
        for (int row = kTotalRow; row <= kRemainRow; ++row) {
            g.SetCol(col);
            g.SetRow(row);
            // Number cells that the user cannot change: right-aligned like the lines.
            g.SetLock(true);
            g.SetBackColor(ButtonFaceColor());
        }
    g.SetProtect(true);
    SetSpreadActiveCell(g, 1, 1);
}

// Loads the Transaction and Remaining rows from the active review row. Without a valid row it
// returns before m_loaded is set, and ShowSplitWindow then does not open the dialog.
void frmMVSplit::FillSplitGrid() {
    const int r = ReviewGrid().ActiveRow();
    if (r <= 0) {
        vb::MsgBox(QStringLiteral("Not on a valid row to split") + kCrLf + QString::number(r), vb::vbOKOnly,
                   kCaption);
        return;
    }
    m_filling = true;
    const QString amount = GetRowAmount(r);
    const QString qty = GetRowQty(r);
    // The Transaction row must be written before RestAmount and RestQty are called, since both
    // read it back from the grid.
    SetSplitText(1, kTrnRow, amount);
    SetSplitText(2, kTrnRow, qty);
    // What the books hold of the row's statement transaction already is not shared out again:
    // the lines take the rest, and the part booked keeps a row of its own.
    const SaleBookedAlready booked = SplitSaleBookedAlready(r);
    // The booked figures take the sign of the row, so that subtracting them brings it nearer to
    // zero. With an amount of -500.00 and 200 booked, m_bookedAmount is -200 and the rest is -300.
    m_bookedAmount = (ValEdit(amount) < 0 ? -1 : 1) * booked.amount;
    m_bookedQty = (ValEdit(qty) < 0 ? -1 : 1) * booked.shares;
    lblBooked->setText(SaleBookedAlreadyText(booked));
    lblBooked->setVisible(booked.Any());
    if (booked.Any()) {
        SetSplitText(1, kRemainRow, Fmt(RestAmount(), "#,##0.00"));
        SetSplitText(2, kRemainRow, Fmt(RestQty(), "#,##0.0000"));
    } else {
        // With nothing booked the row's own texts are copied as they are, without being formatted
        // again.
        SetSplitText(1, kRemainRow, amount);
        SetSplitText(2, kRemainRow, qty);
    }
    m_filling = false;
    // Calc Amount divides by the remaining quantity and Calc Qty by the remaining amount. With
    // either at zero no ratio can be formed, so both buttons go off.
    if (RestQty() == 0 || RestAmount() == 0) {
        cmdMVSplit[5]->setEnabled(false);
        cmdMVSplit[6]->setEnabled(false);
    }
    m_loaded = true;
}

QString frmMVSplit::GetSplitText(int col, int row) const {
    return grdSplit->CellText(col, row);
}

// Reads a cell as a number, an empty one as 0. The rows from Total on hold text with thousands
// separators and go through ValEdit; the lines may hold formulas and are asked for their cell
// value.
double frmMVSplit::GetSplitValue(int col, int row) {
    const QString text = GetSplitText(col, row);
    if (text.isEmpty()) return 0;
    if (row >= kTotalRow) return ValEdit(text);
    return GetSpreadCellValue(*grdSplit, col, row);
}

void frmMVSplit::SetSplitText(int col, int row, const QString& text) {
    // The earlier state is put back instead of false, because FillSplitGrid calls this with the
    // flag already set and needs it to stay set for its further writes.
    const bool filling = m_filling;
    m_filling = true; // the program's own writes are no user change
    grdSplit->SetText(col, row, text);
    m_filling = filling;
}

double frmMVSplit::RestAmount() {
    return GetSplitValue(1, kTrnRow) - m_bookedAmount;
}

double frmMVSplit::RestQty() {
    return GetSplitValue(2, kTrnRow) - m_bookedQty;
}

bool frmMVSplit::SplitLineEmpty(int line) const {
    return GetSplitText(1, line).isEmpty() && GetSplitText(2, line).isEmpty();
}

// Adds up the nine lines and rewrites Total, Remaining and the state of the Remainder button. Code
// that writes a line through SetSplitText has to call this itself, since such writes do not reach
// the Change handler's recalculation.
void frmMVSplit::RecalcSplitTotals() {
    double amount = 0, qty = 0;
    for (int line = 1; line <= 9; ++line) {
        amount += GetSpreadCellValue(*grdSplit, 1, line);
        qty += GetSpreadCellValue(*grdSplit, 2, line);
    }
    SetSplitText(1, kTotalRow, Fmt(amount, "#,##0.00"));
    SetSplitText(2, kTotalRow, Fmt(qty, "#,##0.0000"));
    // Lines that add up to the whole transaction share out the whole, what is booked among
    // them (as the user typed them): nothing is then kept apart for the part booked.
    const double trnAmount = GetSplitValue(1, kTrnRow), trnQty = GetSplitValue(2, kTrnRow);
    // Compared in whole cents and ten-thousandths, so that binary residue in the sums does not
    // hide a match. Say the transaction is -500.00 with -200.00 booked: lines of -300.00 match the
    // rest, while lines of -500.00 set m_splitsWhole and leave 0 remaining, where the rest alone
    // would give 200.00.
    m_splitsWhole = (m_bookedAmount != 0 || m_bookedQty != 0) &&
                    std::round((trnAmount - amount) * 100) == 0 && std::round((trnQty - qty) * 10000) == 0;
    SetSplitText(1, kRemainRow, Fmt((m_splitsWhole ? trnAmount : RestAmount()) - amount, "#,##0.00"));
    SetSplitText(2, kRemainRow, Fmt((m_splitsWhole ? trnQty : RestQty()) - qty, "#,##0.0000"));
    // Read back from the formatted text, so a residue too small to show counts as zero. The button
    // stays on while either figure is open.
    cmdMVSplit[4]->setEnabled(!(ShownValue(GetSplitText(1, kRemainRow)) == 0 &&
                                ShownValue(GetSplitText(2, kRemainRow)) == 0));
}

void frmMVSplit::SplitCalcAmount() {
    const double trnQty = RestQty();
    if (trnQty == 0) return;
    const int row = grdSplit->ActiveRow();
    if (row < 1 || row > 9) return;
    const double amount = GetSplitValue(2, row) / trnQty * RestAmount();
    SetSplitText(1, row, Fmt(amount, "#,##0.00"));
    RecalcSplitTotals();
}

void frmMVSplit::SplitCalcQty() {
    const double trnAmount = RestAmount();
    if (trnAmount == 0) return;
    const int row = grdSplit->ActiveRow();
    if (row < 1 || row > 9) return;
    const double qty = GetSplitValue(1, row) / trnAmount * RestQty();
    SetSplitText(2, row, Fmt(qty, "#,##0.0000"));
    RecalcSplitTotals();
}

void frmMVSplit::SplitRemainder() {
    const int row = grdSplit->ActiveRow();
    if (row < 1 || row > 9) return;
    // The remaining values as the grid shows them, so that the line takes what is shown.
    const double amount = GetSplitValue(1, row) + ShownValue(GetSplitText(1, kRemainRow));
    const double qty = GetSplitValue(2, row) + ShownValue(GetSplitText(2, kRemainRow));
    SetSplitText(1, row, Fmt(amount, "#,##0.00"));
    SetSplitText(2, row, Fmt(qty, "#,##0.0000"));
    RecalcSplitTotals();
}

// Tests the Remaining row as shown, the amount first; an open quantity is reported only once the
// amount is balanced.
QString frmMVSplit::CheckSplitBalance() {
    const QString amount = GetSplitText(1, kRemainRow);
    if (ShownValue(amount) != 0)
        return QStringLiteral("Amount is not balanced.") + kCrLf + amount + QStringLiteral(" remaining.");
    const QString qty = GetSplitText(2, kRemainRow);
    if (ShownValue(qty) != 0)
        return QStringLiteral("Qty is not balanced.") + kCrLf + qty + QStringLiteral(" remaining.");
    return QString();
}

// On failure m_changed is left as it was. ConfirmSplitExit relies on that to keep the window open
// after a Yes that could not be carried out.
void frmMVSplit::ApplySplit() {
    const QString message = CheckSplitBalance();
    if (message.isEmpty()) {
        WriteSplitRows();
        m_changed = false;
    } else {
        vb::MsgBox(message, vb::vbOKOnly, kCaption);
    }
}

// Replaces the active review row by k rows: the booked part, if it is kept apart, and one for each
// line that is not empty. The first one written reuses the split row and each later one is written
// after a duplication, so a booked part and two lines give k = 3 with two copies made.
void frmMVSplit::WriteSplitRows() {
    vb::SpreadGrid& review = ReviewGrid();
    int r = review.ActiveRow();
    QVariant idValue;
    GetSpreadCellVar(review, ColID, r, idValue);
    // Read before any row is changed, because every row written below is given the same id.
    const QString id = idValue.toString();
    int k = 0;
    // What the books hold already keeps a row of its own, unticked (the rows still add up to
    // the transaction): it is the row that was split, so the lines' rows come above it.
    if ((m_bookedAmount != 0 || m_bookedQty != 0) && !m_splitsWhole) {
        BookedPartsTold(r);
        ++k;
        const QString amount = QString::number(m_bookedAmount, 'f', 2);
        // Up to fifteen significant digits without padding: 12.5 stays 12.5. A zero is written as
        // 0 only if the transaction showed a quantity at all; otherwise the cell stays blank.
        const QString qty = m_bookedQty != 0 ? QString::number(m_bookedQty, 'g', 15)
                                             : (GetSplitText(2, kTrnRow).isEmpty() ? QString() : QStringLiteral("0"));
        SetRowAmount(r, amount, id);
        SetRawAmount(r, amount);
        SetRowQty(r, qty);
        SetRawQty(r, qty);
        ResetPostCell(r);
    }
    for (int line = 9; line >= 1; --line) {
        if (SplitLineEmpty(line)) continue;
        ++k;
        r = review.ActiveRow();
        if (k > 1) DuplicateReviewRow(r);
        // The grid's text may read 1,000.00; the review row gets it without separators.
        const QString amount = StripThousands(GetSplitText(1, line));
        const QString qty = StripThousands(GetSplitText(2, line));
        SetRowAmount(r, amount, id);
        SetRawAmount(r, amount);
        SetRowQty(r, qty);
        SetRawQty(r, qty);
    }
    MarkSplitLines(r, k);
    SetSplitRowRange(r, k);
}

void frmMVSplit::SplitOK() {
    ApplySplit();
    if (!m_changed) {
        // Set before accept, so that a close event which follows passes without asking about
        // changes again.
        m_closing = true;
        SaveFormPosition(kCaption, this);
        accept();
    }
}

// Tells whether the window may close. Yes closes only if ApplySplit managed to write, No drops the
// changes, and any other answer keeps the window open.
bool frmMVSplit::ConfirmSplitExit() {
    if (!m_changed) return true;
    const int answer = vb::MsgBox(QStringLiteral("Save changes before exiting?"), vb::vbYesNoCancel, kCaption);
    if (answer == vb::vbYes) {
        ApplySplit();
        return !m_changed;
    }
    if (answer == vb::vbNo) {
        m_changed = false;
        return true;
    }
    return false;
}

void frmMVSplit::SplitCancel() {
    if (!ConfirmSplitExit()) return;
    m_closing = true;
    SaveFormPosition(kCaption, this);
    reject();
}

void frmMVSplit::SplitHelp() {
    CallHelpForm(this);
    cmdMVSplit[1]->setFocus();
}

// Carries out a button by its number, for clicks as well as for letters typed on a button. The two
// ratio buttons are tested again here, so a direct call cannot get round their being disabled.
void frmMVSplit::ClickButton(int index) {
    switch (index) {
    case 1:
        SplitOK();
        break;
    case 2:
        SplitCancel();
        break;
    case 3:
        SplitHelp();
        break;
    case 4:
        SplitRemainder();
        break;
    case 5:
        if (cmdMVSplit[5]->isEnabled()) SplitCalcAmount();
        break;
    case 6:
        if (cmdMVSplit[6]->isEnabled()) SplitCalcQty();
        break;
    case 7:
        RunCalculator();
        break;
    default:
        break;
    }
}

// The close box takes the same question as Cancel. After OK or Cancel m_closing is set, the
// position is saved already, and the event goes straight through.
void frmMVSplit::closeEvent(QCloseEvent* event) {
    if (m_closing) {
        event->accept();
        return;
    }
    if (!ConfirmSplitExit()) {
        event->ignore();
        return;
    }
    SaveFormPosition(kCaption, this);
    event->accept();
}

void frmMVSplit::OnGridKeyDown(int& key, int shift) {
    vb::SpreadGrid& g = *grdSplit;
    const int col = g.ActiveCol(), row = g.ActiveRow();
    // Delete (46) and Space (32) empty a line's cell. While a cell is being edited they belong to
    // the editor. Outside the lines the key is still swallowed and changes nothing.
    if ((key == 46 || key == 32) && shift == 0 && !grdSplitView->IsEditing()) {
        if (row >= 1 && row <= 9 && (col == 1 || col == 2)) {
            SetSplitText(col, row, QString());
            RecalcSplitTotals();
        }
        key = 0;
        return;
    }
    if (key == 113 && shift == 0) { // F2
        if (grdSplitView->IsEditing())
            grdSplitView->StopEditing();
        else
            grdSplitView->StartEditing();
        key = 0;
        return;
    }
    // Tab on the last quantity leaves the grid for OK instead of going on to the calculated rows.
    if (key == 9 && shift == 0 && row == 9 && col == 2) {
        cmdMVSplit[1]->setFocus();
        return;
    }
    if (HandleDialogKey(key, shift)) key = 0;
}

// F1 Help, F3 OK, F4 Remainder, Alt+1 to Alt+9 a line of the current column.
bool frmMVSplit::HandleDialogKey(int key, int shift) {
    if (key == 112 && shift == 0) {
        SplitHelp();
        return true;
    }
    if (key == 114 && shift == 0) {
        SplitOK();
        return true;
    }
    if (key == 115 && shift == 0) {
        SplitRemainder();
        return true;
    }
    // A shift state of 4 is Alt. The key code of a digit less that of 0 is the line number, and
    // the clamp takes the title column as Amount.
    if (shift == 4 && key >= '1' && key <= '9') {
        const int col = std::clamp(grdSplit->ActiveCol(), 1, 2);
        GotoSpreadCell(*grdSplit, col, key - '0');
        grdSplitView->SyncActiveCell();
        return true;
    }
    return false;
}

void frmMVSplit::keyPressEvent(QKeyEvent* event) {
    const int key = vb::VirtualKeyOf(event->key());
    if (key && HandleDialogKey(key, vb::ShiftStateOf(event->modifiers()))) return;
    // Handled here because QDialog's own Escape would reject the dialog without the question about
    // changes.
    if (event->key() == Qt::Key_Escape) {
        SplitCancel();
        return;
    }
    // A typed letter on a button presses the first enabled button that carries it.
    if (!event->text().isEmpty() && event->modifiers() == Qt::NoModifier && focusWidget() &&
        qobject_cast<QPushButton*>(focusWidget())) {
        const QChar typed = QChar(UCaseKeyAscii(event->text().at(0).unicode()));
        for (int i = 1; i <= 7; ++i) {
            const QString caption = cmdMVSplit[size_t(i)]->text();
            const int amp = int(caption.indexOf(QLatin1Char('&')));
            // A caption without a marked letter, such as that of Cancel, cannot be chosen this
            // way.
            if (amp < 0 || amp + 1 >= caption.size()) continue;
            if (caption.at(amp + 1).toUpper() == typed && cmdMVSplit[size_t(i)]->isEnabled()) {
                cmdMVSplit[size_t(i)]->setFocus();
                ClickButton(i);
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

bool frmMVSplit::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QPushButton*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (button) CmdGotFocus(button);
        break;
    case QEvent::FocusOut:
        if (button) CmdLostFocus(button);
        break;
    case QEvent::Enter:
        // All seven are reset before the one under the pointer is marked. The filter also sits on
        // the dialog itself, so moving from a button onto the bare window takes the mark away.
        for (int i = 1; i <= 7; ++i)
            CmdLostFocus(cmdMVSplit[size_t(i)]);
        if (button) CmdMouseMove(button);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// The dialog lives on the stack for the length of exec, and Shown() must be set back to null
// before it goes. The given amount and quantity go in through SetSplitText, so they do not count
// as user changes.
void ShowSplitWindow(const QString& amount, const QString& qty) {
    frmMVSplit window;
    if (!window.Loaded()) return;
    if (!amount.isEmpty()) window.SetSplitText(1, 1, amount);
    if (!qty.isEmpty()) window.SetSplitText(2, 1, qty);
    Shown() = &window;
    window.exec();
    Shown() = nullptr;
}

// Must run before the engine, the readers or the review view want a split, since they reach this
// code only through these hooks.
void InstallSplitHooks() {
    TrnEngineHooks().inSplitRowRange = InSplitRowRange;
    TrnReaderHooks().setSplitRowRange = SetSplitRowRange;
    ReviewViewHooks().showSplitWindow = ShowSplitWindow;
}

} // namespace mv
