/*
 * Edits a payee's automatic-entry lines in a grid over a working copy, m_lines. RunAutoEntries
 * fills the window, runs it and copies the lines out again if the result is 1 or more and the user
 * may change them. Accounts and actions are typed in two combo boxes laid over the current row and
 * checked when left; a change in column 3 is checked at once. Values typed in column 4 can stay in
 * the grid alone until a step such as OKStep takes them. Code that writes cells or boxes sets
 * m_filling, so that its writes don't count as the user's.
 */
#include "payees/frmAutoEntry3.h"

#include "accounts/select/act_find.h"
#include "accounts/select/act_list.h"
#include "data/transactions/record_wrappers.h"
#include "engine/core/cap_gain.h"
#include "payees/payee_maintenance.h"
#include "payees/payee_record.h"
#include "payees/payee_selection.h"
#include "payees/register_captions.h"
#include "payees/window_observer.h"
#include "platform/desktop/commit_point.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_text.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/list_box.h"
#include "ui/toolkit/spread_helpers.h"
#include "users/user_profiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace mv {

namespace {

// Serves as window title, as the section of the stored column widths and as the title handed back
// by RunAutoEntries.
const QString kCaption = QStringLiteral("Automatic Entries");
const QString kMD = QStringLiteral("*** Multiple Distribution");

struct ButtonSpec {
    const char* caption;
    const char* tip;
    int row, col, span;
};
// The index is the button number. OKStep and CopyToCmd hand the same number back as the window's
// result, so reordering the table changes what the caller is told. Row, column and span are cells
// of the button grid.
const ButtonSpec kButtons[14] = {
    {"", "", 0, 0, 1},
    {"&List...", "Display Selections for Active Field", 0, 0, 1},
    {"&Prev", "Display Previous Payee/Payor (Page Up)", 0, 2, 1},
    {"Periodic &Transactions...", "Create or Edit Periodic Transactions", 0, 3, 2},
    {"Cop&y to...", "Copy Current Settings to New or Existing Payee/Payor", 1, 0, 1},
    {"N&ull", "Clear All Entries", 1, 1, 1},
    {"&Next", "Display Next Payee/Payor (Page Down)", 1, 2, 1},
    {"&Change Name...", "Change or Delete Payee/Payor", 1, 3, 1},
    {"O&K ", "", 1, 4, 1},
    {"Cancel", "", 1, 5, 1},
    {"&Help", "", 1, 6, 1},
    {"P&rint", "Print this Window", 0, 6, 1},
    {"Address &Info...", "Enter or Edit Address Information", 0, 5, 1},
    {"In&sert", "Insert Row Above Current Row", 0, 1, 1},
};

// One grid character unit in pixels: a digit's width plus the cell's margins.
double GridCharUnit() {
    // Column widths are kept in this unit, so that they follow the font. With a digit 8 pixels
    // wide the unit is 9.2, and a width of 27.1 gives 249 pixels.
    return QFontMetricsF(QApplication::font()).horizontalAdvance(QLatin1Char('0')) * 1.15;
}

// Column 3 is chosen from its list: the charge caption, the deposit caption or "Memo".
class ChgDepDelegate : public QStyledItemDelegate {
public:
    ChgDepDelegate(QStringList items, QObject* parent)
        : QStyledItemDelegate(parent), m_items(std::move(items)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("cboChgDep"));
        combo->addItems(m_items);
        return combo;
    }
    // A text that matches no choice, such as an empty cell, selects the first one. As setModelData
    // writes whatever the combo shows, leaving the editor untouched then puts the charge caption
    // in the cell.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        const int at = combo->findText(index.data().toString().trimmed());
        combo->setCurrentIndex(at >= 0 ? at : 0);
    }
    // Writing to the model raises itemChanged, and that is where the choice reaches the line's
    // action, through CheckChgDepCell.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }

private:
    QStringList m_items;
};

// Looks in the user's change column, while ApplyRights asks the view column for the other buttons.
// A user may therefore see the lines without being able to alter them.
bool MayChangeAutoEntries() {
    return !NoPermission(CurUserChangeCol(), 223);
}

// What a line's value cell keeps under its action: money (in cents), a number as entered, a memo
// text, or nothing of its own (the value is worked out when the entries run, or read from the
// account, as the payment amount is).
enum class Held { None, Money, Number, Memo };

// A value cell's mark: the user typed its text in this showing of the window.
constexpr int kTypedRole = Qt::UserRole + 1;

// The sign of an action only tells charge from deposit, so it is dropped first: -104 holds money
// just as 104 does. Codes outside the ranges, such as 16 or 113, hold nothing.
Held HeldBy(int action) {
    const int a = std::abs(action);
    if (a == 35 || (a >= 104 && a <= 111)) return Held::Money;
    if ((a >= 64 && a <= 103) || a == 112) return Held::Number;
    if (a >= 120 && a <= 124) return Held::Memo;
    return Held::None;
}

// Whether a line given `code` keeps `value` as it reads: a number as a number (in cents only
// to the cent), a memo as a memo that fits.
bool KeepsAsTyped(int code, const QString& value, bool memo) {
    // Action 35 is left out because its amount comes from the account, not from the line. A value
    // typed as a memo is kept only by a memo action, and a number never by one.
    const Held held = code == 35 ? Held::None : HeldBy(code);
    if (memo) return held == Held::Memo && value.size() <= AutoEntryMemoLimit(code, CurPay.Pay_For);
    if (held != Held::Number && held != Held::Money) return false;
    // Text that does not read as a number would become 0.
    bool number = false;
    const double read = QLocale::c().toDouble(QString(value).remove(QLatin1Char(',')).trimmed(), &number);
    if (!number) return false;
    // Money must come out at whole cents: 1,234.56 gives 123456 and is kept, while 0.125 gives
    // 12.5 and is not. The small tolerance is needed because 1.1 times 100 is not exactly 110 in
    // binary arithmetic.
    return held == Held::Number || std::abs(read * 100.0 - std::nearbyint(read * 100.0)) < 1e-6;
}

} // namespace

void SetAutoEntryWindowObserver(std::function<void(frmAutoEntry3&)> observer) {
    WindowObserver<frmAutoEntry3>() = std::move(observer);
}

frmAutoEntry3::frmAutoEntry3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAutoEntry3"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        lblAutoEntry[size_t(i)] = new QLabel(this);
        lblAutoEntry[size_t(i)]->setObjectName(QStringLiteral("lblAutoEntry_%1").arg(i));
        // As plain text, a payee name with markup characters in it is shown as it is written.
        lblAutoEntry[size_t(i)]->setTextFormat(Qt::PlainText);
    }
    lblAutoEntry[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblAutoEntry[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    head->addWidget(lblAutoEntry[0], 0, 0);
    head->addWidget(lblAutoEntry[1], 0, 1);
    head->addWidget(lblAutoEntry[2], 1, 0);
    head->addWidget(lblAutoEntry[3], 1, 1);
    head->setColumnStretch(1, 1);
    top->addLayout(head);

    grdAutoEntry = new QTableWidget(kPayAELines, 4, this);
    grdAutoEntry->setObjectName(QStringLiteral("grdAutoEntry"));
    AmountColCaptions(m_charge, m_deposit);
    grdAutoEntry->setHorizontalHeaderLabels({QStringLiteral("Account"), QStringLiteral("Action"),
                                             m_charge + QLatin1Char('/') + m_deposit,
                                             QStringLiteral("Amount/Memo")});
    grdAutoEntry->setSelectionMode(QAbstractItemView::SingleSelection);
    grdAutoEntry->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    grdAutoEntry->verticalHeader()->setDefaultSectionSize(grdAutoEntry->fontMetrics().height() + 8);
    const double ch = GridCharUnit();
    const double widths[4] = {27.1, 15.3, 6.3, 22.5};
    {
        const ShownScope scope(m_shown);
        for (int c = 0; c < 4; ++c) {
            // The built-in width holds unless the settings have a positive one; a missing entry
            // reads as 0.
            double w = widths[c];
            const long stored =
                std::lround(vb::Val(ReadQMWinIni(kCaption, QStringLiteral("ColWidth%1").arg(c + 1))));
            if (stored > 0) w = double(stored);
            grdAutoEntry->setColumnWidth(c, int(w * ch));
        }
        // As shown, defaults for keys the file lacks: a close that leaves them writes nothing.
        ShowSettings(m_shown, QMWinIniName(), SettingsImage());
        // The last column is about to be stretched, after which its width follows the window and
        // not the user. Its text is therefore recorded here, before the stretch is turned on, and
        // SettingsImage repeats it from then on.
        m_lastColumnShown = SettingsImage().back().value;
    }
    grdAutoEntry->horizontalHeader()->setStretchLastSection(true);
    // The view does not take ownership of a delegate, so the grid is made its parent to have it
    // deleted with the grid.
    grdAutoEntry->setItemDelegateForColumn(
        2, new ChgDepDelegate({m_charge, m_deposit, QStringLiteral("Memo")}, grdAutoEntry));
    grdAutoEntry->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without mouse tracking cellEntered would be sent only while a button is held down, and the
    // tool tips would not appear.
    grdAutoEntry->setMouseTracking(true);
    connect(grdAutoEntry, &QTableWidget::cellEntered, this, [this](int r, int c) {
        const QString text = CellText(r + 1, c + 1);
        // The tip is for texts wider than their column, less 6 pixels for the margins. For other
        // cells it is emptied, or the last cell's tip would linger.
        const bool cut =
            grdAutoEntry->fontMetrics().horizontalAdvance(text) > grdAutoEntry->columnWidth(c) - 6;
        grdAutoEntry->setToolTip(cut ? text : QString());
    });
    grdAutoEntry->installEventFilter(this);
    top->addWidget(grdAutoEntry, 1);

    // Both boxes are children of the viewport, so the rectangles visualRect returns can be used
    // for them directly. They stand in for cell editors in columns 1 and 2, whose items are not
    // editable.
    cboAccount = new QComboBox(grdAutoEntry->viewport());
    cboAccount->setObjectName(QStringLiteral("cboAccount"));
    cboAccount->setEditable(true);
    cboAccount->lineEdit()->setMaxLength(255);
    cboAccount->installEventFilter(this);
    cboAccount->lineEdit()->installEventFilter(this);
    cboAction = new QComboBox(grdAutoEntry->viewport());
    cboAction->setObjectName(QStringLiteral("cboAction"));
    cboAction->setEditable(true);
    cboAction->installEventFilter(this);
    cboAction->lineEdit()->installEventFilter(this);
    // The cell editors are made on the viewport; watching it lets the window hear their keys.
    grdAutoEntry->viewport()->installEventFilter(this);

    fraCmd = new QFrame(this);
    fraCmd->setObjectName(QStringLiteral("fraCmd"));
    auto* grid = new QGridLayout(fraCmd);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 1; i <= 13; ++i) {
        const ButtonSpec& b = kButtons[i];
        QPushButton* button = NewCommandButton(fraCmd, QStringLiteral("cmdAutoEntry"), i, b.caption, b.tip);
        button->installEventFilter(this);
        grid->addWidget(button, b.row, b.col, 1, b.span);
        cmdAutoEntry[size_t(i)] = button;
    }
    top->addWidget(fraCmd);

    mnuPopUp = new QMenu(this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    mnuPUInsertRow = mnuPopUp->addAction(QStringLiteral("&Insert Row"));
    mnuPUInsertRow->setObjectName(QStringLiteral("mnuPUInsertRow"));
    mnuPUDeleteRow = mnuPopUp->addAction(QStringLiteral("&Delete Row"));
    mnuPUDeleteRow->setObjectName(QStringLiteral("mnuPUDeleteRow"));
    connect(mnuPUInsertRow, &QAction::triggered, this, [this] { InsertRow(); });
    connect(mnuPUDeleteRow, &QAction::triggered, this, [this] { DeleteRow(); });
    connect(grdAutoEntry, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnuPopUp->popup(grdAutoEntry->viewport()->mapToGlobal(p)); });

    connect(cmdAutoEntry[1], &QPushButton::clicked, this, [this] { ListCmd(); });
    // These buttons all go through OKStep: each takes and checks the lines first and then ends the
    // window with its own number.
    for (int code : {2, 3, 6, 7, 8, 12})
        connect(cmdAutoEntry[size_t(code)], &QPushButton::clicked, this, [this, code] { OKStep(code); });
    connect(cmdAutoEntry[4], &QPushButton::clicked, this, [this] { CopyToCmd(); });
    connect(cmdAutoEntry[5], &QPushButton::clicked, this, [this] { NullCmd(); });
    connect(cmdAutoEntry[9], &QPushButton::clicked, this, [this] { CancelCmd(); });
    connect(cmdAutoEntry[10], &QPushButton::clicked, this, [this] { CallHelpForm(this); });
    connect(cmdAutoEntry[11], &QPushButton::clicked, this, [this] { PrintFormRetry(this); });
    connect(cmdAutoEntry[13], &QPushButton::clicked, this, [this] { InsertRow(); });

    // The boxes are filled anew only when the row changes. A move within the row must leave them
    // alone, or a text not yet taken would be lost.
    connect(grdAutoEntry, &QTableWidget::currentCellChanged, this, [this](int row, int col, int oldRow, int) {
        if (row < 0) return;
        if (row != oldRow) SetupRow(row + 1);
        if (col == 0 && cboAccount->isVisible() && cboAccount->isEnabled()) cboAccount->setFocus();
        if (col == 1 && cboAction->isVisible() && cboAction->isEnabled()) cboAction->setFocus();
    });
    // Changes made under m_filling are the window's own and are ignored. Columns count from 0
    // here: 3 is the value, which gets the typed mark, and 2 is the Chg/Dep choice, which is
    // checked at once.
    connect(grdAutoEntry, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling) return;
        m_changed = true;
        if (item->column() == 3) MarkTyped(item->row() + 1, true);
        if (item->column() == 2) CheckChgDepCell(item->row() + 1);
    });
    connect(cboAccount, &QComboBox::editTextChanged, this, [this] {
        if (!m_filling) m_changed = true;
    });
    connect(cboAction, &QComboBox::editTextChanged, this, [this] {
        if (!m_filling) m_changed = true;
    });

    LoadFormPosition(kCaption, this, false, true);
    // A stored size smaller than 720 by 460 is raised to that.
    resize(qMax(width(), 720), qMax(height(), 460));
    SetResult(0);
    ApplyRights();
    // Gives the commit point this window's step for texts still standing in an editor; a false
    // answer from it means that something typed was refused.
    desk::StateTakeStep(this, [this] { return TakeTyped(); });
}

frmAutoEntry3::~frmAutoEntry3() = default;

// Header items move with their rows when a row is inserted or removed, so the numbers are written
// again from the top after each shift.
void frmAutoEntry3::RenumberRows() {
    for (int r = 0; r < kPayAELines; ++r)
        grdAutoEntry->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
}

void frmAutoEntry3::ApplyRights() {
    if (NoPermission(CurUserViewCol(), 221)) cmdAutoEntry[7]->setEnabled(false);
    if (NoPermission(CurUserViewCol(), 222)) cmdAutoEntry[3]->setEnabled(false);
    if (NoPermission(CurUserViewCol(), 228)) cmdAutoEntry[12]->setEnabled(false);
    // The right must be known before the first Fill, because SetCellText decides from it whether a
    // new item can be edited.
    m_mayChange = MayChangeAutoEntries();
    if (m_mayChange) return;
    for (int i : {8, 4, 13, 1, 5})
        cmdAutoEntry[size_t(i)]->setEnabled(false);
    grdAutoEntry->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAutoEntry->setStyleSheet(QStringLiteral("QTableWidget { background: palette(midlight); }"));
    cboAccount->setEnabled(false);
    cboAction->setEnabled(false);
}

// The result is kept as a property on button 1 and read back by ResultCode. It is separate from
// QDialog's own result, since the window ends by hide() and not by accept or reject.
void frmAutoEntry3::SetResult(int code) {
    cmdAutoEntry[1]->setProperty("Tag", QString::number(code));
}

int frmAutoEntry3::ResultCode() const {
    return cmdAutoEntry[1]->property("Tag").toString().toInt();
}

// Rows count from 1 in this class. With no current cell the grid reports -1, and row 1 is taken.
int frmAutoEntry3::ActiveRow() const {
    return qMax(0, grdAutoEntry->currentRow()) + 1;
}

int frmAutoEntry3::FilledRows() const {
    int n = 0;
    for (int i = 0; i < kPayAELines; ++i)
        if (m_lines.actions[size_t(i)] != 0) n = i + 1;
    return n;
}

// Adds one for a row that is partly in view and never gives less than 2: a viewport of 300 pixels
// with rows of 24 gives 13.
int frmAutoEntry3::VisibleRows() const {
    const int h = grdAutoEntry->verticalHeader()->defaultSectionSize();
    return h > 0 ? qMax(2, grdAutoEntry->viewport()->height() / h + 1) : 2;
}

QString frmAutoEntry3::CellText(int row, int col) const {
    const QTableWidgetItem* item = grdAutoEntry->item(row - 1, col - 1);
    return item ? item->text() : QString();
}

// Creates the item on first use; only columns 3 and 4 become editable, and only with the right to
// change. Unless the caller has set m_filling, a new text counts as the user's edit, which the
// Delete key relies on.
void frmAutoEntry3::SetCellText(int row, int col, const QString& text) {
    QTableWidgetItem* item = grdAutoEntry->item(row - 1, col - 1);
    if (!item) {
        item = new QTableWidgetItem;
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (col >= 3 && m_mayChange) flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        if (col == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdAutoEntry->setItem(row - 1, col - 1, item);
    }
    item->setText(text);
    if (col == 4 && item->data(kTypedRole).isValid()) {
        // What the window writes is no longer what the user typed.
        const bool wasFilling = m_filling;
        // Removing the mark raises itemChanged as well. Without the flag the handler would set the
        // mark again.
        m_filling = true;
        item->setData(kTypedRole, QVariant());
        m_filling = wasFilling;
    }
}

bool frmAutoEntry3::TypedInCell(int line) const {
    const QTableWidgetItem* item = grdAutoEntry->item(line - 1, 3);
    return item && item->data(kTypedRole).toBool();
}

void frmAutoEntry3::MarkTyped(int line, bool typed) {
    QTableWidgetItem* item = grdAutoEntry->item(line - 1, 3);
    if (!item) return;
    const bool wasFilling = m_filling;
    m_filling = true;
    item->setData(kTypedRole, typed ? QVariant(true) : QVariant());
    m_filling = wasFilling;
}

// The sign picks the side: 16 shows the charge caption and -16 the deposit caption. From 112 up
// the text is Memo whatever the sign, and no action gives an empty cell.
QString frmAutoEntry3::Col3Of(qint16 action) const {
    if (action == 0) return QString();
    if (std::abs(action) >= 112) return QStringLiteral("Memo");
    return action > 0 ? m_charge : m_deposit;
}

// Writes one row from m_lines. It doesn't set m_filling itself, so the caller must, as Fill does.
void frmAutoEntry3::ShowRow(int line) {
    const size_t i = size_t(line) - 1;
    const qint32 a = m_lines.accounts[i];
    const qint16 m = m_lines.actions[i];
    QString name;
    if (line == 1 && m_lines.md == 1) {
        name = kMD;
    } else if (a >= 1) {
        CurAct.Account_No = a;
        ACTFileRead();
        ACTReverseSigns();
        name = vb::RTrim(CurAct.Account_Name);
    }
    SetCellText(line, 1, name);
    // The caption of code 0 appears only on the first line without an action. The lines after it
    // stay blank.
    const bool previousEnded = line > 1 && m_lines.actions[i - 1] == 0;
    SetCellText(line, 2, previousEnded ? QString() : ActionCaption(std::abs(m)));
    SetCellText(line, 3, Col3Of(m));
    QTableWidgetItem* cell4 = grdAutoEntry->item(line - 1, 3);
    if (!cell4) {
        SetCellText(line, 4, QString());
        cell4 = grdAutoEntry->item(line - 1, 3);
    }
    cell4->setTextAlignment((Col3Of(m) == QStringLiteral("Memo") ? Qt::AlignLeft : Qt::AlignRight) |
                            Qt::AlignVCenter);
    if (std::abs(m) >= 18 && std::abs(m) <= 63 && a >= 1 && !(line == 1 && m_lines.md == 1)) {
        CurAct.Account_No = a;
        ACTFileRead();
        ACTReverseSigns();
    }
    if (std::abs(m) == 35 && a >= 1) {
        // The payment amount belongs to the account, so the line takes over what the account holds
        // now instead of the amount it came with.
        m_lines.amounts[i] = CurAct.Payment;
        // What is stored is later compared with this reading.
        NoteShownPayment(a, CurAct.Payment);
    }
    cell4->setText(m == 0
                       ? QString()
                       : AutoEntryValueText(std::abs(m), line - 1, CurMonthNo, m_lines.amounts, m_lines.memos)
                             .trimmed());
}

void frmAutoEntry3::Fill(const AutoEntryLines& lines) {
    m_filling = true;
    m_lines = lines;
    const qint16 kind = CurPay.PayeePayor;
    lblAutoEntry[0]->setText(PayeeTypeName(kind) + QStringLiteral(": "));
    lblAutoEntry[1]->setText(vb::RTrim(CurPay.Pay_Name));
    lblAutoEntry[2]->setText(ForFromLabel(kind) + QStringLiteral(": "));
    lblAutoEntry[3]->setText(vb::RTrim(CurPay.Pay_For) + ParenNumber(CurPay.Pay_No));
    if (m_lines.accounts[0] < 1) m_lines.md = 1;
    if (m_lines.md == 1 && m_lines.accounts[0] == 0) m_lines.accounts[0] = 1;
    if (m_lines.actions[0] == 0) m_lines.actions[0] = 16;
    grdAutoEntry->setUpdatesEnabled(false);
    for (int k = 1; k <= kPayAELines; ++k)
        ShowRow(k);
    grdAutoEntry->setUpdatesEnabled(true);
    // When cell 0,0 is already current, setCurrentCell sends no signal, so row 1 is set up
    // explicitly. Until then the 0 keeps resizeEvent from placing the boxes.
    m_setupRow = 0;
    grdAutoEntry->setCurrentCell(0, 0);
    SetupRow(1);
    m_filling = false;
    m_changed = false;
}

// Lays both boxes over the current row. With fill they also take the row's texts; without it only
// their place changes, so a text being typed survives a resize.
void frmAutoEntry3::PlaceCombos(bool fill) {
    const int r = ActiveRow() - 1;
    const QRect a = grdAutoEntry->visualRect(grdAutoEntry->model()->index(r, 0));
    const QRect b = grdAutoEntry->visualRect(grdAutoEntry->model()->index(r, 1));
    const bool wasFilling = m_filling;
    m_filling = true;
    cboAccount->setGeometry(a.left(), a.top(), a.width(), qMax(a.height(), cboAccount->sizeHint().height()));
    cboAction->setGeometry(b.left(), b.top(), b.width(), qMax(b.height(), cboAction->sizeHint().height()));
    if (fill) {
        cboAccount->setEditText(CellText(r + 1, 1));
        cboAction->setEditText(CellText(r + 1, 2));
        // These two copies are the measure of what was typed: a box that differs from its copy
        // holds a text not yet taken into the line. Code that changes a box has to bring its copy
        // along.
        m_accountText = cboAccount->currentText();
        m_actionText = cboAction->currentText();
    }
    m_filling = wasFilling;
    cboAccount->show();
    cboAction->show();
    cboAccount->raise();
    cboAction->raise();
}

void frmAutoEntry3::SetupRow(int row) {
    m_setupRow = row;
    PlaceCombos();
}

// Cell, box and remembered text change together. If the remembered text lagged behind, the caption
// would look like a typed entry and be read back as a code.
void frmAutoEntry3::ShowActionCaption(int line) {
    const QString caption = ActionCaption(std::abs(m_lines.actions[size_t(line) - 1]));
    const bool wasFilling = m_filling;
    m_filling = true;
    SetCellText(line, 2, caption);
    if (line == ActiveRow()) {
        cboAction->setEditText(caption);
        m_actionText = caption;
    }
    m_filling = wasFilling;
}

// Works out the value text from m_lines without touching the cell. For actions 18 to 63 it leaves
// the line's account in CurAct, so callers can't count on CurAct staying as it was.
QString frmAutoEntry3::ValueShownFor(int line) {
    const size_t i = size_t(line) - 1;
    const int m = std::abs(m_lines.actions[i]);
    if (m >= 18 && m <= 63 && m_lines.accounts[i] >= 1) {
        CurAct.Account_No = m_lines.accounts[i];
        ACTFileRead();
        ACTReverseSigns();
    }
    if (m == 0) return QString();
    return AutoEntryValueText(m, line - 1, CurMonthNo, m_lines.amounts, m_lines.memos).trimmed();
}

void frmAutoEntry3::RefreshLineValue(int line) {
    const QString text = ValueShownFor(line);
    const bool wasFilling = m_filling;
    m_filling = true;
    SetCellText(line, 4, text);
    m_filling = wasFilling;
}

// Returns the value the user stands to lose on this line, or an empty text if there is none.
// SetLineAction and the prompts decide with it whether a question is needed.
QString frmAutoEntry3::LineValue(int line) {
    const QString value = vb::RTrim(CellText(line, 4)).trimmed();
    // An amount of nothing is no value to keep.
    bool number = false;
    // An amount that reads as 0, such as 0.00, counts as none. The test skips memos, so a memo
    // consisting of 0 is still a value.
    if (CellText(line, 3) != QStringLiteral("Memo") &&
        QLocale::c().toDouble(QString(value).remove(QLatin1Char(',')), &number) == 0.0 && number)
        return QString();
    // Under an action that holds a value the cell's text is the line's own. Otherwise the text may
    // merely be what the action displays, and it counts only if it differs from that.
    if (value.isEmpty() || HeldBy(m_lines.actions[size_t(line) - 1]) != Held::None) return value;
    // A value the action works out is not the user's; one typed over it is.
    return value == ValueShownFor(line) ? QString() : value;
}

// No is the default button, so pressing Enter without reading keeps the value.
bool frmAutoEntry3::MayDropValue(const QString& value, bool memo, int code) {
    const QString kind = memo ? QStringLiteral("memo") : QStringLiteral("amount");
    const QString prompt = (memo ? QStringLiteral("Memo:") : QStringLiteral("Amount:")) + kCrLf +
                           QStringLiteral("     ") + value + kCrLf + QStringLiteral("is not kept by the action ") +
                           ActionCaption(code) + QStringLiteral(".") + kCrLf + kCrLf +
                           QStringLiteral("Change the action and clear the ") + kind + QStringLiteral("?");
    return vb::MsgBox(prompt, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, ProgramTitle()) == vb::vbYes;
}

// Stores a value under the action the line has now, so the new action must be in m_lines first. An
// action that holds nothing ignores the value.
void frmAutoEntry3::PutLineValue(int line, const QString& value) {
    const size_t i = size_t(line) - 1;
    const int a = std::abs(m_lines.actions[i]);
    const double number = DefaultValEdit(QString(value).remove(QLatin1Char(',')));
    switch (HeldBy(a)) {
    // Turns units into cents and rounds to a thousandth of a cent: 12.34 becomes 1234, and 0.12345
    // becomes 12.345.
    case Held::Money: m_lines.amounts[i] = std::nearbyint(number * 100000.0) / 1000.0; break;
    case Held::Number: m_lines.amounts[i] = number; break;
    case Held::Memo: m_lines.memos[i] = value; break;
    case Held::None: break;
    }
}

// Brings the row in line with an account just put into m_lines. The value is read before the
// account, since LineValue may itself load an account into CurAct.
void frmAutoEntry3::ShowLineAccount(int line) {
    const size_t i = size_t(line) - 1;
    const QString typed = LineValue(line);
    CurAct.Account_No = m_lines.accounts[i];
    ACTFileRead();
    ACTReverseSigns();
    const QString name = vb::RTrim(CurAct.Account_Name);
    const bool wasFilling = m_filling;
    m_filling = true;
    SetCellText(line, 1, name);
    if (line == ActiveRow()) {
        cboAccount->setEditText(name);
        m_accountText = name;
    }
    if (m_lines.actions[i] == 0 && m_lines.accounts[i] >= 1) {
        // A line that gets its first account also gets action 16, on the deposit side when
        // PayeePayor is 2, so that it doesn't stay a line without an action.
        m_lines.actions[i] = CurPay.PayeePayor == 2 ? -16 : 16;
        SetCellText(line, 3, Col3Of(m_lines.actions[i]));
        ShowActionCaption(line);
    }
    m_filling = wasFilling;
    // An amount or memo typed on the line is the line's: the new account's value is shown over
    // it only where the account gives the value.
    TakeLineValue(line);
    // Nor where the action shows none: the typed value stays for O&K to judge.
    if (!typed.isEmpty() && HeldBy(m_lines.actions[i]) == Held::None && ValueShownFor(line).isEmpty())
        return;
    // The cell is drawn again from m_lines, which is why TakeLineValue had to store its text
    // first.
    RefreshLineValue(line);
}

// Takes over whatever still stands in a cell editor or in the two boxes. The account goes before
// the action, because which actions are allowed depends on the account. False means an entry was
// refused, and the caller should stay on the line.
bool frmAutoEntry3::TakeTyped() {
    // Whether or not the box or the cell still holds the focus: a click on a button, F3 or the
    // window's close take no focus from it, or took it without the box's leaving being heard.
    if (!desk::EndCellEdits(grdAutoEntry)) return false;
    // While a list opened from a box is up, the box's text is not a finished entry.
    if (m_dropping) return true;
    if (vb::RTrim(cboAccount->currentText()) != vb::RTrim(m_accountText) && !TypedLineAccount()) return false;
    if (vb::RTrim(cboAction->currentText()) != vb::RTrim(m_actionText) && !TypedLineAction()) return false;
    return true;
}

bool frmAutoEntry3::TypedLineAccount() {
    if (m_dropping || !m_mayChange) return true;
    const int line = ActiveRow();
    const size_t i = size_t(line) - 1;
    QString text = vb::RTrim(cboAccount->currentText());
    if (line == 1) {
        if (text.startsWith(QLatin1Char('*'))) {
            m_lines.md = 1;
            m_lines.accounts[0] = 1;
            const bool wasFilling = m_filling;
            m_filling = true;
            cboAccount->setEditText(kMD);
            SetCellText(1, 1, kMD);
            m_filling = wasFilling;
            m_accountText = kMD;
            return true;
        }
    } else if (text.isEmpty()) {
        m_lines.accounts[i] = 0;
        SetCellText(line, 1, QString());
        m_accountText.clear();
        return true;
    }
    qint32 mode = 0;
    if (FindAct(text, mode) > 0) {
        // Line 1 stops being the distribution line only once a real account takes its place;
        // an unknown name keeps the flag, or the placeholder would be stored as an account.
        if (line == 1) m_lines.md = 0;
        m_lines.accounts[i] = CurAct.Account_No;
        ShowLineAccount(line);
        return true;
    }
    // An unknown account puts the last accepted text back and returns to the box. The line itself
    // was not touched.
    const bool wasFilling = m_filling;
    m_filling = true;
    cboAccount->setEditText(m_accountText);
    m_filling = wasFilling;
    if (isVisible() && cboAccount->isVisible() && cboAccount->isEnabled()) cboAccount->setFocus();
    return false;
}

void frmAutoEntry3::ListLineAccount() {
    const int line = ActiveRow();
    const size_t i = size_t(line) - 1;
    CurAct.Account_No = m_lines.accounts[i];
    qint32 position = 0;
    ActPosinIdx(position);
    // The list takes the focus from the box. The flag keeps that from being treated as leaving the
    // box, which would take a half-typed name as an entry.
    m_dropping = true;
    SelectAct(position, CellText(line, 1));
    m_dropping = false;
    if (position <= 0) return;
    m_changed = true;
    // Picking the account the line already has changes nothing, unless the box was emptied, in
    // which case the name is shown again.
    if (cboAccount->currentText().trimmed().isEmpty() || CurAct.Account_No != m_lines.accounts[i]) {
        m_lines.accounts[i] = CurAct.Account_No;
        if (line == 1) m_lines.md = 0;
        ShowLineAccount(line);
    }
}

// Gives a line a new action, or refuses and returns false with the old one still in place. The
// refusals come before any change: first the rules of ActionRefusal, then the user's answer about
// a value that would be lost. Typed codes and the list both end here.
bool frmAutoEntry3::SetLineAction(int line, int code) {
    const size_t i = size_t(line) - 1;
    const int previous = std::abs(m_lines.actions[i]);
    const int kind = AccountKindOf(line == 1 && m_lines.md == 1 ? 0 : m_lines.accounts[i]);
    // Line 1 of a multiple distribution is checked as the placeholder line it is.
    const int checkKind = line == 1 && m_lines.md == 1 ? 1 : kind;
    const QString reason = ActionRefusal(code, line, checkKind, m_lines.md, m_lines);
    if (!reason.isEmpty()) {
        AlertExclaim(QStringLiteral("Invalid action code!") + kCrLf + reason);
        ShowActionCaption(line);
        if (isVisible() && cboAction->isVisible() && cboAction->isEnabled()) cboAction->setFocus();
        return false;
    }
    // Code 0 ends the entries: this line and all lines after it are cleared, once the user agrees.
    if (code == 0) {
        ClearLinesFrom(line - 1);
        return true;
    }
    // The line's value stays as it reads where the new action keeps such a value; where it does
    // not, the user says whether to let it go, and No keeps the action it goes with.
    const bool memo = CellText(line, 3) == QStringLiteral("Memo");
    // Entering the code the line already has puts no value at risk, so nothing is asked.
    const QString value = code == previous ? QString() : LineValue(line);
    const bool keep = !value.isEmpty() && KeepsAsTyped(code, value, memo);
    if (!value.isEmpty() && !keep && !MayDropValue(value, memo, code)) {
        ShowActionCaption(line);
        if (isVisible() && cboAction->isVisible() && cboAction->isEnabled()) cboAction->setFocus();
        return false;
    }
    // The cell is stored while the line still has its old action, because the action decides
    // whether the text goes into the amounts or the memos.
    TakeLineValue(line);
    // Column 3 supplies the sign: code 104 on a line that reads the deposit caption is stored as
    // -104.
    m_lines.actions[i] = qint16(CellText(line, 3) == m_deposit ? -code : code);
    ShowActionCaption(line);
    m_changed = true;
    const bool wasFilling = m_filling;
    m_filling = true;
    if (CellText(line, 3).isEmpty()) SetCellText(line, 3, Col3Of(m_lines.actions[i]));
    m_filling = wasFilling;
    // The value of these actions is a rate kept with the account, so the line's own amount and
    // memo are left alone and only the shown text is refreshed after the dialog.
    if (code >= 22 && code <= 31) {
        EditAutoEntryRates(code);
        RefreshLineValue(line);
        return true;
    }
    if (code == previous) return true;
    m_filling = true;
    // Crossing between amounts and memos replaces column 3. Memo told nothing about charge or
    // deposit, so on the way back the side follows PayeePayor: code 104 becomes -104 when that is
    // 2.
    if (code <= 112 && previous >= 113) {
        SetCellText(line, 3, CurPay.PayeePayor == 2 ? m_deposit : m_charge);
        if (CurPay.PayeePayor == 2) m_lines.actions[i] = qint16(-code);
        SetCellText(line, 4, QString());
    } else if (code >= 113 && previous <= 112) {
        SetCellText(line, 3, QStringLiteral("Memo"));
        SetCellText(line, 4, QString());
    }
    m_filling = wasFilling;
    // Both stores are emptied before the kept value goes back in. Otherwise an old amount or memo
    // would stay behind unseen under an action that doesn't show it.
    m_lines.memos[i].clear();
    m_lines.amounts[i] = 0;
    if (keep) PutLineValue(line, value);
    // Between two of these actions the text stays as typed instead of being formatted again, since
    // the actions differ in their decimals and a redraw could show fewer digits than were entered.
    if (code >= 64 && code <= 103 && previous >= 64 && previous <= 103) {
        m_filling = true;
        SetCellText(line, 4, value);
        m_filling = wasFilling;
        return true;
    }
    RefreshLineValue(line);
    return true;
}

// Only the number at the start of the text counts, so a caption without digits reads as 0, the
// code that clears the lines. Callers must therefore compare the box with m_actionText first and
// call this only for a text that was really typed.
bool frmAutoEntry3::TypedLineAction() {
    if (m_dropping || !m_mayChange) return true;
    const QString text = vb::RTrim(cboAction->currentText());
    const int code = int(std::nearbyint(vb::Val(text)));
    return SetLineAction(ActiveRow(), code);
}

void frmAutoEntry3::ListLineAction() {
    const int line = ActiveRow();
    const size_t i = size_t(line) - 1;
    const int kind = line == 1 && m_lines.md == 1 ? 1 : AccountKindOf(m_lines.accounts[i]);
    const int current = std::abs(m_lines.actions[i]);
    const std::vector<int> codes = SelectableActions(kind, m_lines.md, line);
    QStringList items{QStringLiteral("Select Action")};
    std::vector<long> order{0};
    long position = 1;
    for (size_t k = 0; k < codes.size(); ++k) {
        items << ActionCaption(codes[k]) + QStringLiteral("  (") + QString::number(codes[k]) +
                     QLatin1Char(')');
        // Entry 0 is the heading, so the code at index k is entry k + 1. The choice is turned back
        // by taking 1 off.
        order.push_back(long(k) + 1);
        if (codes[k] == current) position = long(k) + 1;
    }
    short width = 0, topRow = 4, bottomRow = 0;
    for (const QString& s : items)
        width = qMax<short>(width, short(s.size()));
    m_dropping = true;
    const short chosen =
        ShowListBox(items, order, long(codes.size()), position, width, topRow, 40, bottomRow);
    m_dropping = false;
    const int code = chosen > 0 ? codes[size_t(chosen) - 1] : current;
    // Picking the line's own action changes nothing, but for 22 to 31 it opens the rate dialog, so
    // a rate can be edited without switching to another action first.
    if (code == current) {
        if (code >= 22 && code <= 31) {
            EditAutoEntryRates(code);
            RefreshLineValue(line);
        }
        return;
    }
    // A refused code, or a value kept, leaves the value cell as it reads.
    if (!SetLineAction(line, code)) return;
    m_changed = true;
}

// Checks column 3 and lets it change the action's sign or its kind. The text is completed to one
// of the three choices. False means it matched none and the old text was put back.
bool frmAutoEntry3::CheckChgDepCell(int line) {
    const size_t i = size_t(line) - 1;
    QString text = CellText(line, 3);
    qint16 action = m_lines.actions[i];
    const bool wasFilling = m_filling;
    if (CheckChgDepText(text, action, m_charge, m_deposit)) {
        m_filling = true;
        SetCellText(line, 3, text);
        m_filling = wasFilling;
        if (action != m_lines.actions[i]) {
            // Turning an amount line into a memo line empties column 4, so an amount on it has to
            // be asked about first.
            const bool toMemo = std::abs(action) >= 113 && std::abs(m_lines.actions[i]) < 113;
            const QString value = toMemo ? LineValue(line) : QString();
            // After a No the cell shows the old choice again. That is a valid state, so the answer
            // is still true.
            if (!value.isEmpty() && !MayDropValue(value, false, action)) {
                m_filling = true;
                SetCellText(line, 3, Col3Of(m_lines.actions[i]));
                m_filling = wasFilling;
                return true;
            }
            m_lines.actions[i] = action;
            if (toMemo) {
                ShowActionCaption(line);
                m_filling = true;
                SetCellText(line, 4, QString());
                m_filling = wasFilling;
            }
        }
        return true;
    }
    AlertExclaim(QStringLiteral("Chg/Dep:") + kCrLf + QStringLiteral("     ") + vb::RTrim(CellText(line, 3)) +
                 kCrLf + QStringLiteral("is not valid!") + kCrLf + kCrLf + QStringLiteral("Enter ") +
                 m_charge + QStringLiteral(" or ") + m_deposit + QStringLiteral(" or ") +
                 QStringLiteral("Memo") + QStringLiteral("."));
    // The text is derived from the action, which was not changed, so the cell and m_lines agree
    // again.
    m_filling = true;
    SetCellText(line, 3, Col3Of(m_lines.actions[i]));
    m_filling = wasFilling;
    if (isVisible()) grdAutoEntry->setCurrentCell(line - 1, 2);
    return false;
}

// Clears the lines from a zero-based index to the end; index 0 clears them all. The cells are
// blanked before the question, so the user sees the result while answering, and m_lines is altered
// only after a Yes. A No puts the saved texts back.
void frmAutoEntry3::ClearLinesFrom(int index) {
    const int L = index + 1;
    bool any = false;
    for (int k = L; k <= kPayAELines; ++k)
        if (m_lines.actions[size_t(k) - 1] != 0) any = true;
    std::vector<std::array<QString, 4>> kept;
    std::vector<bool> typed;
    // A value typed on a line without an action is named before End Entries clears it.
    QString typedValue;
    int typedLine = 0;
    for (int k = L; k <= kPayAELines; ++k) {
        typed.push_back(TypedInCell(k));
        // This search matters only when no line from here on has an action. It finds the first
        // typed value, which would otherwise vanish without a word.
        if (!any && typedLine == 0 && typed.back() && !LineValue(k).isEmpty()) {
            typedLine = k;
            typedValue = LineValue(k);
        }
    }
    // Blanking a cell also removes its typed mark, so texts and marks had to be saved beforehand.
    m_filling = true;
    for (int k = L; k <= kPayAELines; ++k) {
        kept.push_back({CellText(k, 1), CellText(k, 2), CellText(k, 3), CellText(k, 4)});
        for (int c = 1; c <= 4; ++c)
            SetCellText(k, c, QString());
    }
    cboAccount->setEditText(QString());
    SetCellText(L, 2, ActionCaption(0));
    m_filling = false;
    // With no action and no typed value there is nothing to lose, so the cells stay blank and no
    // question is asked.
    if (!any && typedLine == 0) return;
    // With actions to lose the general question is asked, and its answer 6 is the message box
    // value for Yes. Otherwise the question names the typed amount and its line.
    const bool clear =
        any ? AlertYesNoCancelDef2(QStringLiteral("Are these changes correct?")) == 6
            : vb::MsgBox(QStringLiteral("Amount:") + kCrLf + QStringLiteral("     ") + typedValue + kCrLf +
                             QStringLiteral("on line ") + QString::number(typedLine) +
                             QStringLiteral(" is cleared by End Entries.") + kCrLf + kCrLf +
                             QStringLiteral("Clear it?"),
                         vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, ProgramTitle()) == vb::vbYes;
    if (clear) {
        for (int k = L; k <= kPayAELines; ++k) {
            const size_t i = size_t(k) - 1;
            m_lines.accounts[i] = 0;
            m_lines.actions[i] = 0;
            m_lines.amounts[i] = 0;
            m_lines.memos[i].clear();
        }
        // Without its first line the payee is no longer set up as a multiple distribution.
        if (m_lines.md == 1 && L == 1) m_lines.md = 0;
        m_changed = true;
        PlaceCombos();
        return;
    }
    m_filling = true;
    for (int k = L; k <= kPayAELines; ++k)
        for (int c = 1; c <= 4; ++c)
            SetCellText(k, c, kept[size_t(k - L)][size_t(c) - 1]);
    for (int k = L; k <= kPayAELines; ++k)
        if (typed[size_t(k - L)]) MarkTyped(k, true);
    if (m_lines.md == 1 && L == 1) SetCellText(1, 1, kMD);
    m_filling = false;
    PlaceCombos();
}

void frmAutoEntry3::TakeColumn4() {
    for (int k = 1; k <= kPayAELines; ++k)
        TakeLineValue(k);
}

// Reads column 4 into the store that the line's action uses: 1,250.00 under a money action becomes
// 125000 cents, and under a number action 1250. A memo loses only its trailing blanks. Other
// actions store nothing, so a text typed over a worked-out value stays in the grid alone.
void frmAutoEntry3::TakeLineValue(int line) {
    const size_t i = size_t(line) - 1;
    const int a = std::abs(m_lines.actions[i]);
    const QString cell = CellText(line, 4);
    const double number = DefaultValEdit(QString(cell).remove(QLatin1Char(',')));
    if (a == 35 || (a >= 104 && a <= 111))
        m_lines.amounts[i] = std::nearbyint(number * 100000.0) / 1000.0;
    else if ((a >= 64 && a <= 103) || a == 112)
        m_lines.amounts[i] = number;
    else if (a >= 120 && a <= 124)
        m_lines.memos[i] = vb::RTrim(cell);
}

// Points out the first line that has a value but no action and returns its number, or 0 if there
// is none. Callers stop on any number above 0.
int frmAutoEntry3::TellValueWithoutAction() {
    for (int k = 1; k <= kPayAELines; ++k) {
        if (m_lines.actions[size_t(k) - 1] != 0 || vb::RTrim(CellText(k, 4)).trimmed().isEmpty()) continue;
        grdAutoEntry->setCurrentCell(k - 1, 3);
        AlertInfo(QStringLiteral("Amount:") + kCrLf + QStringLiteral("     ") + vb::RTrim(CellText(k, 4)).trimmed() +
                  kCrLf + QStringLiteral("is on line ") + QString::number(k) +
                  QStringLiteral(", which has no account and action.") + kCrLf + kCrLf +
                  QStringLiteral("Either remove amount or enter the account and action of the line."));
        return k;
    }
    return 0;
}

// Asks about typed values that the line's action will not keep, one question per line. The first
// No ends the round with that cell current. Texts the window wrote itself carry no mark and are
// passed over.
bool frmAutoEntry3::MayDropTypedValues() {
    for (int k = 1; k <= kPayAELines; ++k) {
        const int a = std::abs(m_lines.actions[size_t(k) - 1]);
        if (a == 0 || a == 35 || HeldBy(a) != Held::None || !TypedInCell(k)) continue;
        const QString value = LineValue(k);
        if (value.isEmpty()) continue;
        const bool memo = CellText(k, 3) == QStringLiteral("Memo");
        const QString kind = memo ? QStringLiteral("memo") : QStringLiteral("amount");
        const QString prompt = (memo ? QStringLiteral("Memo:") : QStringLiteral("Amount:")) + kCrLf +
                               QStringLiteral("     ") + value + kCrLf + QStringLiteral("on line ") +
                               QString::number(k) + QStringLiteral(" is not kept by the action ") + ActionCaption(a) +
                               QStringLiteral(".") + kCrLf + kCrLf + QStringLiteral("Save without the ") + kind +
                               QStringLiteral("?");
        grdAutoEntry->setCurrentCell(k - 1, 3);
        if (vb::MsgBox(prompt, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, ProgramTitle()) != vb::vbYes)
            return false;
    }
    return true;
}

void frmAutoEntry3::OKStep(int code) {
    // F3, Page Up and Down and the save prompt's Yes come here without a click of their own.
    if (!desk::TakeEditors(this)) return;
    // Someone who may only look can still move to the next payee or another dialog. The result
    // goes out, but no line is taken, and RunAutoEntries copies nothing back either.
    if (code != 8 && !m_mayChange) {
        // Without the right to change, moving on stores nothing: the lines are not taken.
        SetResult(code);
        m_changed = false;
        m_resetAtShow = true;
        // For a dialog run by exec, hiding it ends the loop. The caller then reads ResultCode.
        hide();
        return;
    }
    if (!m_mayChange) return;
    // Action 16 asks for its amount when the entry is made, so a positive amount on such a line is
    // refused. The loop runs to the end, so the last such line is the one made current.
    int errorRow = 0;
    for (int k = 1; k <= kPayAELines; ++k) {
        const QString text = vb::RTrim(CellText(k, 4));
        if (!text.isEmpty() && std::abs(LineActionCode(m_lines, k - 1)) == 16 &&
            DefaultValEdit(QString(text).remove(QLatin1Char(','))) > 0)
            errorRow = k;
    }
    if (errorRow > 0) {
        grdAutoEntry->setCurrentCell(errorRow - 1, 3);
        AlertInfo(QStringLiteral("Amount is not allowed for the Action Enter Amount.") + kCrLf + kCrLf +
                  QStringLiteral("Either remove amount or use the Action Constant Amount."));
        return;
    }
    // An amount on a line without an action would be stored as nothing.
    if (TellValueWithoutAction() > 0) return;
    if (!MayDropTypedValues()) return;
    // The texts go over as lists in which element k - 1 belongs to line k, the order
    // StoreLinesFromTexts expects.
    QStringList col3, col4;
    for (int k = 1; k <= kPayAELines; ++k) {
        col3 << CellText(k, 3);
        col4 << CellText(k, 4);
    }
    std::vector<int> missing;
    if (!StoreLinesFromTexts(m_lines, col3, col4, m_charge, m_deposit, &missing)) {
        // When accounts are missing, the last line reported becomes current, in the account
        // column.
        if (!missing.empty()) grdAutoEntry->setCurrentCell(missing.back() - 1, 0);
        return;
    }
    SetResult(code);
    m_changed = false;
    m_resetAtShow = true;
    hide();
}

// True means the caller may close without saving. Yes gives false as well, because OKStep(8) hides
// the window itself when the lines pass and leaves it open when they don't, so in both cases the
// caller has nothing left to do.
bool frmAutoEntry3::SavePrompt() {
    if (!m_changed) return true;
    const int answer = vb::MsgBox(QStringLiteral("Save changes before exiting?"),
                                  vb::vbYesNoCancel | vb::vbQuestion, QStringLiteral("Maravel Transactions"));
    if (answer == vb::vbYes) {
        OKStep(8);
        return false;
    }
    if (answer == vb::vbNo) {
        m_changed = false;
        return true;
    }
    return false;
}

// With result 0 RunAutoEntries returns before copying, so the caller's arrays keep what they held,
// whatever was edited here.
void frmAutoEntry3::CancelCmd() {
    if (!SavePrompt()) return;
    SetResult(0);
    m_resetAtShow = true;
    m_changed = false;
    hide();
}

// Ends with result 4, so the lines as they stand go back to the caller. Unlike OKStep it doesn't
// run StoreLinesFromTexts; column 4 is read by TakeColumn4 instead.
void frmAutoEntry3::CopyToCmd() {
    if (!m_mayChange) return;
    if (TellValueWithoutAction() > 0) return;
    if (!MayDropTypedValues()) return;
    // The amounts and memos typed since the window opened go with the copy.
    TakeColumn4();
    SetResult(4);
    m_changed = false;
    m_resetAtShow = true;
    hide();
}

// Clears from the first line on. The question and the restore after a No are the work of
// ClearLinesFrom.
void frmAutoEntry3::NullCmd() {
    if (!m_mayChange) return;
    ClearLinesFrom(0);
    if (cmdAutoEntry[8]->isEnabled()) cmdAutoEntry[8]->setFocus();
}

void frmAutoEntry3::InsertRow() {
    if (!m_mayChange) return;
    // FilledRows gives the last line in use, so an action on the last line blocks the insert even
    // if there are gaps above. That line would fall off the end.
    if (FilledRows() >= kPayAELines) {
        AlertInfoUntitled(QStringLiteral("Cannot insert a row since all rows are used."));
        return;
    }
    const int r = ActiveRow();
    const int col = qMax(0, grdAutoEntry->currentColumn());
    // Lines and grid rows shift by the same step. Drawing the grid again from m_lines would lose
    // the values typed in column 4 that have not been taken yet.
    InsertLineAt(m_lines, r);
    // The grid rows move with the lines; the last row falls off.
    ShowShiftedRows(r, col, r, [this, r] {
        grdAutoEntry->insertRow(r - 1);
        grdAutoEntry->removeRow(kPayAELines);
    });
}

void frmAutoEntry3::DeleteRow() {
    if (!m_mayChange) return;
    const int r = ActiveRow();
    const int col = qMax(0, grdAutoEntry->currentColumn());
    DeleteLineAt(m_lines, r);
    ShowShiftedRows(r, col, kPayAELines, [this, r] {
        // The row goes first and a new one is added at the end, so the count stays at kPayAELines.
        grdAutoEntry->removeRow(r - 1);
        grdAutoEntry->insertRow(kPayAELines - 1);
    });
}

// Shared ending of insert and delete. The caller has already shifted m_lines; moveRows does the
// same to the grid, and emptied is the line that is new and blank. A new row has no items, and
// writing empty texts creates them with the right flags.
void frmAutoEntry3::ShowShiftedRows(int row, int col, int emptied, const std::function<void()>& moveRows) {
    m_filling = true;
    moveRows();
    for (int c = 1; c <= 4; ++c)
        SetCellText(emptied, c, QString());
    RenumberRows();
    m_filling = false;
    m_changed = true;
    grdAutoEntry->setCurrentCell(row - 1, col);
    // The current row number may be the same as before, which sends no row change, yet another
    // line now stands there. The boxes are therefore filled explicitly.
    SetupRow(row);
}

// What is listed depends on the current column: accounts in 1 and actions in 2. Column 3 is only
// checked and made current, and for the value column the calculator starts.
void frmAutoEntry3::ListCmd() {
    if (!m_mayChange) return;
    const int col = grdAutoEntry->currentColumn() + 1;
    if (col == 1) {
        ListLineAccount();
        cboAccount->setFocus();
    } else if (col == 2) {
        ListLineAction();
        cboAction->setFocus();
    } else if (col == 3) {
        CheckChgDepCell(ActiveRow());
        GotoCell(ActiveRow(), 3);
    } else {
        GotoCell(ActiveRow(), 4);
        RunCalculator();
    }
}

// Moves to a cell by numbers from 1, with the row held within the grid. If a typed entry is
// refused the move is given up. For columns 1 and 2 the focus goes to the box through the grid's
// currentCellChanged.
void frmAutoEntry3::GotoCell(int row, int col) {
    row = qBound(1, row, kPayAELines);
    // The boxes move to the row gone to: what is typed in them is the row's they leave first.
    if (row != ActiveRow() && !TakeTyped()) return;
    grdAutoEntry->setCurrentCell(row - 1, col - 1);
    if (col >= 3) grdAutoEntry->setFocus();
}

// Keys that work wherever the focus is. True means the key was used here; false leaves it to the
// widget that has the focus.
bool frmAutoEntry3::WindowKey(QKeyEvent* e) {
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (e->key()) {
    case Qt::Key_Escape:
        CancelCmd();
        return true;
    case Qt::Key_PageUp:
        OKStep(2);
        return true;
    case Qt::Key_PageDown:
        OKStep(6);
        return true;
    case Qt::Key_F1:
    case Qt::Key_F3:
    case Qt::Key_F4:
        // A function key is only noted on the press and acts in keyReleaseEvent. Auto-repeat is
        // left out, so holding the key down doesn't count as pressing it again.
        if (mods == Qt::NoModifier && !e->isAutoRepeat())
            m_fnKey = e->key() == Qt::Key_F1   ? QStringLiteral("F1")
                      : e->key() == Qt::Key_F3 ? QStringLiteral("F3")
                                               : QStringLiteral("F4");
        return true;
    default:
        break;
    }
    if (mods == Qt::AltModifier) {
        const int row = ActiveRow();
        const int col = qMax(0, grdAutoEntry->currentColumn()) + 1;
        switch (e->key()) {
        case Qt::Key_A:
            GotoCell(row, 1);
            return true;
        case Qt::Key_O:
            GotoCell(row, 2);
            return true;
        case Qt::Key_D:
            GotoCell(row, 3);
            return true;
        case Qt::Key_M:
            GotoCell(row, 4);
            return true;
        default:
            if (e->key() >= Qt::Key_1 && e->key() <= Qt::Key_9) {
                GotoCell(e->key() - Qt::Key_0, col);
                return true;
            }
            if (e->key() == Qt::Key_0) {
                GotoCell(10, col);
                return true;
            }
        }
    }
    if (mods == Qt::ControlModifier && e->key() == Qt::Key_Home) {
        GotoCell(1, 1);
        return true;
    }
    if (mods == Qt::ControlModifier && e->key() == Qt::Key_End) {
        GotoCell(qMax(1, FilledRows()), 4);
        return true;
    }
    return false;
}

void frmAutoEntry3::keyPressEvent(QKeyEvent* e) {
    if (WindowKey(e)) return;
    QDialog::keyPressEvent(e);
}

// Acts only if the press was noted here, so the release of an F3 pressed in another window does
// nothing. The note is erased before the action, since the action may open a box or close this
// window.
void frmAutoEntry3::keyReleaseEvent(QKeyEvent* e) {
    if (e->isAutoRepeat()) return;
    if (e->key() == Qt::Key_F1 && m_fnKey == QStringLiteral("F1")) {
        m_fnKey.clear();
        CallHelpForm(this);
        return;
    }
    if (e->key() == Qt::Key_F3 && m_fnKey == QStringLiteral("F3")) {
        m_fnKey.clear();
        OKStep(8);
        return;
    }
    QDialog::keyReleaseEvent(e);
}

// Hears the keys of the grid, the boxes, the buttons and the cell editors first. Focus changes of
// the boxes come before the keys, as they decide when a typed text is taken. After that each kind
// of widget has its own branch.
bool frmAutoEntry3::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grdAutoEntry->viewport()) {
        // A cell's editor keeps the key's release to itself: watch it to hear F1 and F3.
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child != cboAccount && child != cboAction) child->installEventFilter(this);
        }
        return QDialog::eventFilter(watched, event);
    }
    // A cell editor keeps all its events except key releases, which are looked at for F1 and F3.
    const bool cellEditor = watched->parent() == grdAutoEntry->viewport() && watched != cboAccount &&
                            watched != cboAction;
    if (cellEditor && event->type() != QEvent::KeyRelease) return QDialog::eventFilter(watched, event);
    const bool inAccount = watched == cboAccount || watched == cboAccount->lineEdit();
    const bool inAction = watched == cboAction || watched == cboAction->lineEdit();
    // Back from another program, or from a menu, the box holds what was being typed: it is not
    // the row's value yet.
    if (event->type() == QEvent::FocusIn && (inAccount || inAction) &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Entering a box selects its text, so that typing replaces it, and remembers it as the
        // text to compare with when the box is left.
        QComboBox* cbo = inAccount ? cboAccount : cboAction;
        cbo->lineEdit()->selectAll();
        (inAccount ? m_accountText : m_actionText) = cbo->currentText();
    }
    // Leaving a box takes what it holds. The box itself hears its leaving (it hands it to its
    // line edit directly); a box or list the window opens meanwhile is no leaving.
    const auto focusReason = [event] { return static_cast<QFocusEvent*>(event)->reason(); };
    if (event->type() == QEvent::FocusOut && (inAccount || inAction) &&
        focusReason() != Qt::PopupFocusReason && focusReason() != Qt::ActiveWindowFocusReason) {
        // While the window is hidden, a list is open or the commit point is already collecting
        // entries, leaving a box takes nothing. Otherwise the same text could be taken twice, with
        // two messages.
        if (isVisible() && !m_dropping && !desk::TakingEditors()) {
            if (inAccount && vb::RTrim(cboAccount->currentText()) != vb::RTrim(m_accountText))
                TypedLineAccount();
            if (inAction && vb::RTrim(cboAction->currentText()) != vb::RTrim(m_actionText)) TypedLineAction();
        }
    }
    if (event->type() == QEvent::KeyRelease) {
        keyReleaseEvent(static_cast<QKeyEvent*>(event));
        return event->isAccepted() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3;
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* e = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out, so the number pad's Enter and arrows act like the main ones.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int row = ActiveRow();
    if (watched == grdAutoEntry) {
        const int col = grdAutoEntry->currentColumn() + 1;
        // The grid is being edited when anything but the grid itself has the focus. Delete, Escape
        // and F2 depend on this.
        const bool editing = grdAutoEntry->isPersistentEditorOpen(grdAutoEntry->currentIndex()) ||
                             QApplication::focusWidget() != grdAutoEntry;
        switch (e->key()) {
        case Qt::Key_PageDown:
            // Page Down moves to the next payee only when the last line in use is already in view.
            // From row 1 with 13 rows visible and 8 in use, 13 is more than 8 and the payee
            // changes; with 30 in use the grid scrolls.
            if (row + VisibleRows() - 1 > FilledRows())
                OKStep(6);
            else
                return false;
            return true;
        case Qt::Key_PageUp:
            if (row == 1)
                OKStep(2);
            else
                return false;
            return true;
        case Qt::Key_Delete:
            if (editing) return false;
            // Without the right to change, the key changes nothing.
            if (m_mayChange && col >= 3) {
                SetCellText(row, col, QString());
                if (col == 3) CheckChgDepCell(row);
            }
            return true;
        case Qt::Key_Escape:
            if (editing) return false;
            CancelCmd();
            return true;
        case Qt::Key_Right:
            // From the value column, Right goes round to the account box of the same line.
            if (col == 4 && !editing) {
                GotoCell(row, 1);
                return true;
            }
            return false;
        case Qt::Key_Menu:
            mnuPopUp->popup(QCursor::pos());
            return true;
        case Qt::Key_C:
            if (mods == Qt::ControlModifier && col == 4) {
                CopyWithoutThousands(CellText(row, 4));
                return true;
            }
            break;
        case Qt::Key_L:
        case Qt::Key_Down:
            // The calculator for the amount column; the key goes on to the grid.
            if (mods == Qt::AltModifier && col == 4) RunCalculator();
            break;
        case Qt::Key_F2:
            // F2 switches back and forth: it leaves an open editor by giving the grid the focus,
            // and otherwise opens one in columns 3 and 4.
            if (editing)
                grdAutoEntry->setFocus();
            else if (m_mayChange && col >= 3)
                grdAutoEntry->editItem(grdAutoEntry->item(row - 1, col - 1));
            return true;
        default:
            break;
        }
        // Keys without a modifier stay with the grid, which starts an edit with them. The rest are
        // tried as window keys.
        if (mods != Qt::NoModifier || e->key() == Qt::Key_Escape ||
            (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F4))
            return WindowKey(e);
        return false;
    }
    if (inAccount || inAction) {
        QComboBox* cbo = inAccount ? cboAccount : cboAction;
        QString& remembered = inAccount ? m_accountText : m_actionText;
        switch (e->key()) {
        case Qt::Key_Escape:
            // The first Escape only puts the box's last text back; with that text already there,
            // Escape cancels the window.
            if (cbo->currentText() != remembered) {
                cbo->setEditText(remembered);
                return true;
            }
            CancelCmd();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // In the account box Tab is left to Qt, and so is Tab with Ctrl or Alt in either box.
            if (!inAction || (mods & (Qt::ControlModifier | Qt::AltModifier))) return false;
            // Tab acts as Enter, Shift+Tab as the Left arrow.
            if (e->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier)) {
                // As the Left arrow: an unchanged box keeps its line's action (its caption
                // is no code to read back).
                if (vb::RTrim(cboAction->currentText()) != vb::RTrim(m_actionText)) TypedLineAction();
                GotoCell(ActiveRow(), 1);
            } else {
                if (vb::RTrim(cboAction->currentText()) != vb::RTrim(m_actionText)) TypedLineAction();
                GotoCell(ActiveRow(), 3);
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (inAccount) {
                if (vb::RTrim(cboAccount->currentText()) != vb::RTrim(m_accountText)) TypedLineAccount();
                GotoCell(ActiveRow(), 2);
            } else {
                if (vb::RTrim(cboAction->currentText()) != vb::RTrim(m_actionText)) TypedLineAction();
                GotoCell(ActiveRow(), 3);
            }
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (mods & Qt::AltModifier) {
                if (inAccount)
                    ListLineAccount();
                else
                    ListLineAction();
                return true;
            }
            // Ctrl+Up and Ctrl+Down pass a step of -1 or 1 for the account shown in the box and
            // don't change the line.
            if (inAccount && (mods & Qt::ControlModifier)) {
                StepActCombo(short(e->key() == Qt::Key_Up ? -1 : 1), cboAccount);
                return true;
            }
            // The entry is taken before the move, because both boxes are about to be laid over
            // another row and filled from it.
            if (inAccount && vb::RTrim(cboAccount->currentText()) != vb::RTrim(m_accountText))
                TypedLineAccount();
            if (inAction && vb::RTrim(cboAction->currentText()) != vb::RTrim(m_actionText)) TypedLineAction();
            const int c = inAccount ? 1 : 2;
            if (e->key() == Qt::Key_Up) {
                if (row > 1)
                    GotoCell(row - 1, c);
                else
                    cmdAutoEntry[10]->setFocus();
            } else {
                if (row < 99)
                    GotoCell(row + 1, c);
                else
                    cmdAutoEntry[1]->setFocus();
            }
            return true;
        }
        case Qt::Key_Left:
        case Qt::Key_Right:
            // The arrows leave the box only when its whole text is selected, as it is right after
            // entering, or with Alt. Otherwise they move the cursor. Left from the account goes to
            // the value of the same line.
            if (cbo->lineEdit()->selectedText() == cbo->currentText() || (mods & Qt::AltModifier)) {
                if (inAccount)
                    GotoCell(row, e->key() == Qt::Key_Left ? 4 : 2);
                else
                    GotoCell(row, e->key() == Qt::Key_Left ? 1 : 3);
                return true;
            }
            return false;
        case Qt::Key_F2:
            if (inAccount) {
                // In the account box F2 switches between the whole text selected and the cursor at
                // its end.
                QLineEdit* le = cboAccount->lineEdit();
                if (le->hasSelectedText())
                    le->end(false);
                else
                    le->selectAll();
                return true;
            }
            return false;
        default:
            break;
        }
        if (inAction && !e->text().isEmpty() && e->text().at(0).isPrint() && mods == Qt::NoModifier) {
            QLineEdit* le = cboAction->lineEdit();
            // The action box takes three characters at most, and selected ones don't count as they
            // will be replaced. With 104 fully selected, 3 - 3 is 0 and the key goes in; with
            // nothing selected it beeps.
            if (le->text().size() - le->selectedText().size() >= 3) {
                QApplication::beep();
                return true;
            }
        }
        if (inAccount && !e->text().isEmpty() && e->text().at(0).isLetter() && mods == Qt::NoModifier &&
            SysSettings[97] == 0) {
            QKeyEvent upper(QEvent::KeyPress, e->key(), e->modifiers(), e->text().toUpper());
            QApplication::sendEvent(cboAccount->lineEdit(), &upper);
            return true;
        }
        // Typing in between cancels a noted function key, so its release no longer acts.
        if (!e->text().isEmpty()) m_fnKey.clear();
        if (mods != Qt::NoModifier || e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown ||
            (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F4))
            return WindowKey(e);
        return false;
    }
    // Buttons: window keys, then the accelerator letters.
    if (WindowKey(e)) return true;
    if (!e->text().isEmpty() && mods == Qt::NoModifier) {
        m_fnKey.clear();
        // On a button the letter marked in a caption works without Alt: y clicks Cop&y to. The
        // first visible match is used, and a disabled one swallows the key without acting.
        const QChar ch = e->text().at(0).toUpper();
        for (int i = 1; i <= 13; ++i) {
            const QString caption = cmdAutoEntry[size_t(i)]->text();
            const int amp = caption.indexOf(QLatin1Char('&'));
            if (amp >= 0 && amp + 1 < caption.size() && caption.at(amp + 1).toUpper() == ch &&
                cmdAutoEntry[size_t(i)]->isVisible()) {
                if (cmdAutoEntry[size_t(i)]->isEnabled()) {
                    cmdAutoEntry[size_t(i)]->setFocus();
                    cmdAutoEntry[size_t(i)]->click();
                }
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The title bar's close asks as Cancel does. If the answer was Yes the event is ignored here too,
// as OKStep has already hidden the window or kept it open.
void frmAutoEntry3::closeEvent(QCloseEvent* event) {
    if (!SavePrompt()) {
        event->ignore();
        return;
    }
    SetResult(0);
    QDialog::closeEvent(event);
}

// Gives the widths as they would be stored, in character units with one decimal: 249 pixels at a
// unit of 9.2 become 27.1. Once it has been recorded, the last column keeps its opening text, so
// resizing the window doesn't change it.
mv::SettingsImage frmAutoEntry3::SettingsImage() const {
    const double ch = GridCharUnit();
    mv::SettingsImage image;
    for (int c = 0; c < 4; ++c)
        image.push_back({kCaption, QStringLiteral("ColWidth%1").arg(c + 1),
                         c == 3 && !m_lastColumnShown.isNull()
                             ? m_lastColumnShown
                             : QString::number(double(grdAutoEntry->columnWidth(c)) / ch, 'f', 1)});
    return image;
}

// Hands over the settings as shown at the start together with the current ones, so that widths the
// user left alone can be told from changed ones.
void frmAutoEntry3::SaveSettings() {
    SaveFormPosition(kCaption, this);
    WriteShownSettings(m_shown, QMWinIniName(), SettingsImage());
}

// Each showing starts with result 0, so a window that ends without any button counts as cancelled.
// The boxes are only placed again, without filling them.
void frmAutoEntry3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    SetResult(0);
    if (m_resetAtShow) {
        m_changed = false;
        m_resetAtShow = false;
    }
    PlaceCombos(false);
}

void frmAutoEntry3::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize can arrive before Fill has set up a row, and then there is nothing to place the
    // boxes on.
    if (m_setupRow > 0) PlaceCombos(false);
}

// Runs the window over a copy of the caller's arrays. They are overwritten only at the end and
// only for a result of 1 or more with the right to change; in other cases they keep what they
// held. Title and result are set either way.
void RunAutoEntries(qint16& md, PayAEAccounts& accounts, PayAEActions& actions, PayAEAmounts& amounts,
                    PayAEMemos& memos, QString& title, qint16& result) {
    HourglassOn();
    title = kCaption;
    AutoEntryLines lines;
    lines.md = md;
    lines.accounts = accounts;
    lines.actions = actions;
    lines.amounts = amounts;
    lines.memos = memos;
    frmAutoEntry3 window(QApplication::activeWindow());
    window.Fill(lines);
    HourglassOff();
    ExecObserved(window);
    // Position and widths are saved here, after the window has ended, so every way of closing it
    // is covered.
    window.SaveSettings();
    result = qint16(window.ResultCode());
    // Nothing goes back to be stored without the right to change automatic entries.
    if (result < 1 || !MayChangeAutoEntries()) return;
    // Results such as 2 or 6 still reach a caller whose user may only look, so moving between
    // payees works, while the lines stay as they were.
    const AutoEntryLines& out = window.Lines();
    md = out.md;
    accounts = out.accounts;
    actions = out.actions;
    amounts = out.amounts;
    memos = out.memos;
}

void InstallAutoEntryWindow() {
    // The hook lists actions before accounts and puts md behind the memos, while RunAutoEntries
    // starts with md and accounts. The arguments must be matched by name, not by position.
    PayeeMaintenance().runAutoEntries = [](PayAEActions& actions, PayAEAccounts& accounts,
                                           PayAEAmounts& amounts, PayAEMemos& memos, qint16& md,
                                           QString& caption, qint16& code) {
        RunAutoEntries(md, accounts, actions, amounts, memos, caption, code);
    };
}

} // namespace mv
