/*
 * Shares out the quantity of a sale among security lots, either by a method button that sorts the
 * lots and allocates from the top or by quantities typed into the grid. Each change runs the same
 * way: the lot's quantity is written, its proceeds and gain are computed, and the Total and
 * Remaining rows are refreshed. The sale's quantity and amount are read from the labels in the
 * frame every time, so those must be filled before anything is allocated. Hidden rows are left out
 * of totals and allocation, while rows that a filter merely collapses still count. OK gives its
 * answer only when Remaining reads zero, and a quantity still in the editor is committed before
 * other commands run.
 */
#include "splits/frmMVSplitSecActList.h"

#include "accounts/select/act_find.h"
#include "accounts/select/act_list_window.h"
#include "accounts/select/list_window_parts.h"
#include "data/accounts/account_classes.h"
#include "data/accounts/format_classes.h"
#include "engine/record/row_security.h"
#include "options/trn_options.h"
#include "platform/desktop/commit_point.h"
#include "platform/db/db_error.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/number_entry.h"
#include "shell/strings.h"
#include "splits/split_sell.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/excel_export.h"
#include "ui/toolkit/list_grid.h"
#include "ui/toolkit/toolkit_hooks.h"
#include "users/user_profiles.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace mv {

namespace {

// The window title, which the constructor's steps copy into m_section; all settings of the window
// are stored under it.
const QString kSection = QStringLiteral("Split Sell Security Transaction");
constexpr long kChangeFunction = 208;

// Describes one column of the lot grid; the same captions, widths and flags serve the grid, the
// menu and the column defaults.
struct ColumnSpec {
    const char* header;
    const char* menuCaption;
    int width;
    bool hidden;
    int dataType;
};

// An entry's position is its column number, so the order must agree with the Lot column constants.
// The settings keys are numbered by position as well, so a column put in the middle would give
// stored widths to the wrong columns.
const ColumnSpec kColumns[kSplitLotCols] = {
    {"Account Name", "&Account Name", 3300, false, vb::flexDTString},
    {"No", "&Number", 500, true, vb::flexDTLong},
    {"Class", "&Class", 800, true, vb::flexDTString},
    {"Qualifier", "&Qualifer", 1200, false, vb::flexDTString},
    {"Sym/id", "&Symbol/ID", 600, true, vb::flexDTString},
    {"Format", "&Format", 1200, true, vb::flexDTString},
    {"#", "Format &#", 300, true, vb::flexDTString},
    {"COA", "C&OA", 600, true, vb::flexDTLong},
    {"Date Acq", "&Date Acq", 1000, false, vb::flexDTDate},
    {"Qty Available", "Qt&y", 1200, false, vb::flexDTDecimal},
    {"Tax Basis", "Tax &Basis", 900, false, vb::flexDTCurrency},
    {"Avg Cost", "A&vg Cost", 900, false, vb::flexDTCurrency},
    {"Active From", "Active From", 1000, true, vb::flexDTString},
    {"Active To", "Active To", 1000, true, vb::flexDTString},
    {"Cost Basis", "Cost Basis", 900, true, vb::flexDTCurrency},
    {"Date Sold", "Date Sold", 1000, true, vb::flexDTDate},
    {"Qty to Sell", "Qty to Sell", 1200, false, vb::flexDTDecimal},
    {"Proceeds", "Proceeds", 1000, false, vb::flexDTCurrency},
    {"Gain/Loss", "Gain/Loss", 1000, false, vb::flexDTCurrency},
};

QString KeyOf(const char* stem, int n) {
    return QString::fromLatin1(stem) + QString::number(n);
}

// Shows up to nine decimals and only those needed. A whole number formatted this way ends in a
// bare point, which is cut off: 1250 gives 1,250.
QString QtyText(double value) {
    return TrimTrailingDot(vb::Format(value, QStringLiteral("#,##0.#########")));
}

// The pattern forces no digit before the point, so zero reads .00 and a half .50.
QString MoneyText(double value) {
    return vb::Format(value, QStringLiteral("#,###.00"));
}

// A number as plain text: no separators, as many decimals as it needs.
QString PlainNumber(double value) {
    // Nine fixed decimals round away binary residue before the zeros are cut: 12.5 becomes
    // 12.500000000 and then 12.5, and 100 loses its point too.
    QString text = QString::number(value, 'f', 9);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

// The editor of Qty to Sell: digits, the point and Backspace only.
class QtyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        // QtyEditor finds the open editor by this name, so the two must stay the same.
        edit->setObjectName(QStringLiteral("QtyToSellEditor"));
        // The pattern lets no minus sign through, but it does allow several points; EnterQtyToSell
        // turns those away.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        const QString pending = editor->property("pending").toString();
        edit->setText(pending.isEmpty() ? index.data(Qt::EditRole).toString() : pending);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }
};

} // namespace

// Holds an optional function that RunSteps calls before each step with the routine's name and the
// step number from 1. If it throws, the step is reported as failed. It is static, so it applies to
// every window of this class.
std::function<void(const QString& routine, int step)>& frmMVSplitSecActList::StepFault() {
    static std::function<void(const QString&, int)> fault;
    return fault;
}

// Runs the steps in order and reports a failing one with Abort, Retry and Ignore. Retry runs the
// same step again from its beginning, so a step must bear being repeated; Ignore goes on with the
// next; Abort returns false and leaves the rest undone.
bool frmMVSplitSecActList::RunSteps(const QString& routine, const std::vector<std::function<void()>>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        for (;;) {
            int number = 0;
            QString text;
            try {
                if (StepFault()) StepFault()(routine, int(i) + 1);
                steps[i]();
                break;
            } catch (const db::DbError& e) {
                number = e.Number();
                text = e.Description();
            } catch (const std::bad_alloc&) {
                number = vb::errOutOfMemory;
            } catch (const std::exception&) {
                number = vb::errInvalidCall;
            }
            // An exception without a text of its own is described by its error number.
            if (text.isEmpty()) text = vb::ErrorDescription(number);
            const int answer = vb::MsgBox(QStringLiteral("Error:") + vb::Str(number) + QLatin1Char(' ') + text +
                                              kCrLf + routine + windowTitle(),
                                          vb::vbAbortRetryIgnore);
            if (answer == vb::vbRetry) continue;
            if (answer == vb::vbIgnore) break;
            return false;
        }
    }
    return true;
}

// The controls and menu must exist before the loading steps use them. Among the steps, m_section
// is set before anything is read under it, the lot grid's defaults are applied before LoadSettings
// puts the stored widths over them, and the total grid comes last of the three because it copies
// the result.
frmMVSplitSecActList::frmMVSplitSecActList(QWidget* parent) : ActListDialog(parent) {
    setObjectName(QStringLiteral("frmMVSplitSecActList"));
    setWindowTitle(kSection);
    BuildControls();
    BuildMenu();
    SetDesignSize(this, 12465, 5505);
    // Registers the open quantity editor with the commit point, which can then have it taken, or
    // learn that it was refused, before other actions run.
    desk::StateTakeStep(this, [this] { return CommitQtyEditor(); });
    // Load: the edit permission, the settings key, position, grids, settings, qualifier. A
    // failing step is reported; Abort opens the window with what was done.
    RunSteps(QStringLiteral("Loading"),
             {[this] { m_canEdit = !NoPermission(CurUserChangeCol(), kChangeFunction); },
              [this] { m_section = windowTitle(); }, [this] { LoadFormPosition(m_section, this, false, true); },
              [this] { SetupLotGrid(); }, [this] { LoadSettings(); }, [this] { SetupTotalGrid(); },
              [this] {
                  // From then on both the button and the menu command for the qualifier do
                  // nothing.
                  if (DisableQualifierChoice()) m_qualifierEnabled = false;
              },
              [this] { cmdListBox[3]->setToolTip(QStringLiteral("Help for ") + windowTitle()); }});
}

frmMVSplitSecActList::~frmMVSplitSecActList() = default;

void frmMVSplitSecActList::BuildControls() {
    fraTrans = new QGroupBox(QStringLiteral("Transaction"), this);
    fraTrans->setObjectName(QStringLiteral("fraTrans"));
    auto* frame = new QGridLayout(fraTrans);
    frame->setContentsMargins(6, 4, 6, 4);
    frame->setHorizontalSpacing(6);
    frame->setVerticalSpacing(2);
    // Labels 7 and 9 are more than display: SellQty and SellAmount read the sale's figures from
    // their texts.
    for (int i = 1; i <= 9; ++i) {
        lblTrans[size_t(i)] = new QLabel(fraTrans);
        lblTrans[size_t(i)]->setObjectName(QStringLiteral("lblTrans_%1").arg(i));
    }
    // Date, Trade and Symbol in the first column; Qty, Price and Amount with their values.
    frame->addWidget(lblTrans[1], 0, 0);
    frame->addWidget(lblTrans[2], 1, 0);
    frame->addWidget(lblTrans[3], 2, 0);
    frame->addWidget(lblTrans[4], 0, 1);
    frame->addWidget(lblTrans[7], 0, 2, Qt::AlignRight);
    frame->addWidget(lblTrans[5], 1, 1);
    frame->addWidget(lblTrans[8], 1, 2, Qt::AlignRight);
    frame->addWidget(lblTrans[6], 2, 1);
    frame->addWidget(lblTrans[9], 2, 2, Qt::AlignRight);
    // What the books hold of the sale already (shown only then).
    lblBooked = new QLabel(fraTrans);
    lblBooked->setObjectName(QStringLiteral("lblBooked"));
    lblBooked->setVisible(false);
    frame->addWidget(lblBooked, 3, 0, 1, 4);
    struct Method {
        const char* caption;
        const char* tip;
    };
    // Entry 0 is a placeholder, so that the index is the button number and, for 1 to 5, the method
    // number given to MethodButton.
    const Method methods[] = {{"", ""},
                              {"&FIFO", ""},
                              {"&LIFO", ""},
                              {"Min &Gain", "Sort by cost per share, highest first"},
                              {"Ma&x Gain", "Sort by cost per share, lowest first"},
                              {"&No. Shares", "Sort by number of shares, fewest first"},
                              {"&Reset", "Clear all Qty to Sell"}};
    auto* methodRow = new QHBoxLayout;
    for (int i = 1; i <= 6; ++i) {
        cmdTrans[size_t(i)] =
            NewCommandButton(fraTrans, QStringLiteral("cmdTrans"), i, methods[i].caption, methods[i].tip);
        // The frame's caption turns bold with the button that has the focus.
        cmdTrans[size_t(i)]->installEventFilter(this);
        methodRow->addWidget(cmdTrans[size_t(i)]);
        // The first five sort and allocate; the sixth only clears.
        if (i < 6)
            connect(cmdTrans[size_t(i)], &QPushButton::clicked, this, [this, i] { MethodButton(i); });
        else
            connect(cmdTrans[size_t(i)], &QPushButton::clicked, this, [this] { ClearQtytoSell(); });
    }
    frame->addLayout(methodRow, 0, 3, 3, 1, Qt::AlignVCenter);
    frame->setColumnStretch(4, 1);

    flexActListView = NewListGridView(this, flexActList, QStringLiteral("flexActList"));
    flexActListView->setItemDelegateForColumn(LotQtyToSell, new QtyDelegate(flexActListView));
    flexActListView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    SetActListViewFont(flexActListView, font());
    const QFont gridFont = flexActListView->font();
    flexTotal = new vb::FlexGrid(this);
    flexTotal->setObjectName(QStringLiteral("flexTotalModel"));
    flexTotalView = new vb::FlexView(flexTotal, this);
    flexTotalView->setObjectName(QStringLiteral("flexTotal"));
    flexTotalView->setFont(gridFont);
    flexTotalView->horizontalHeader()->hide();
    flexTotalView->verticalHeader()->hide();
    // The same row height as in the lot list, and the same font, so that the two sum rows look
    // like its continuation.
    flexTotalView->verticalHeader()->setDefaultSectionSize(flexActListView->fontMetrics().height() + 4);
    flexTotalView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flexTotalView->setFocusPolicy(Qt::NoFocus);
    flexTotalView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flexTotalView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flexTotalView->setFixedHeight(2 * (flexActListView->fontMetrics().height() + 4) + 4);
    // The sums have no scroll bar of their own; following the list's keeps each sum under its
    // column.
    connect(flexActListView->horizontalScrollBar(), &QScrollBar::valueChanged,
            flexTotalView->horizontalScrollBar(), &QScrollBar::setValue);
    // A header click sorts by that column and shows the direction in the header.
    flexActListView->horizontalHeader()->setSortIndicatorShown(true);
    // No column carries the sort mark until a header is clicked.
    flexActListView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(flexActListView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Sorting comes first because it switches the column's direction, which is then read back
        // for the mark in the header.
        SortByColumn(section);
        const int sort = flexActList->ColSort(section);
        const bool descending = sort == vb::flexSortGenericDescending || sort == vb::flexSortNumericDescending;
        flexActListView->horizontalHeader()->setSortIndicator(section,
                                                              descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    // Scroll tips: Account Name when no column is sorted.
    InstallListScrollTip(flexActListView, flexActList, ListTipText::Displayed);

    const char* captions[] = {"", "O&K", "Cancel", "&Help", "&Menu", "&Qualifier..."};
    const char* tips[] = {"", "", "", "", "Opens Menu of Choices.", "Select by Account Qualifier"};
    // The captions are indexed by button number; the last list is the order on screen, with Menu
    // and Qualifier before OK.
    QHBoxLayout* buttons = BuildListButtons(5, captions, tips, {4, 5, 1, 2, 3});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 3);
    layout->setSpacing(0);
    layout->addWidget(fraTrans);
    layout->addSpacing(4);
    layout->addWidget(flexActListView, 1);
    layout->addWidget(flexTotalView);
    lblShowOnly = new QLabel(this);
    lblShowOnly->setObjectName(QStringLiteral("lblShowOnly"));
    lblShowOnly->setWordWrap(true);
    lblShowOnly->setVisible(false);
    layout->addWidget(lblShowOnly);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    connect(flexActList, &vb::FlexGrid::BeforeEdit, this, [this](int row, int col, bool& cancel) {
        // Only Qty to Sell in a visible lot row can be edited, and only with the edit permission.
        cancel = !m_canEdit || col != LotQtyToSell || row < 1 || flexActList->RowHidden(row);
    });
    // The editor's entry: checked against the lot, formatted and recomputed; a refused entry
    // comes back in a reopened editor.
    connect(flexActList, &vb::FlexGrid::ValidateEdit, this, [this](int row, int col, bool& cancel) {
        if (col != LotQtyToSell) return;
        const QString typed = flexActList->TextMatrix(row, col);
        // EnterQtyToSell writes the formatted text back and may show a message box. The flag keeps
        // either from starting a second check inside the first.
        if (m_validating) return;
        m_validating = true;
        cancel = !EnterQtyToSell(row, typed);
        // The only way CommitQtyEditor learns the outcome, since the commit itself returns
        // nothing.
        m_qtyRefused = cancel;
        m_validating = false;
        if (cancel && !typed.trimmed().isEmpty()) {
            // Put off until control is back in the event loop, because the refused editor is still
            // closing here. The typed text is set again so that the user can correct it.
            QTimer::singleShot(0, this, [this, row, typed] {
                // Grid row 0 is the header, which the view's model does not count, so lot row 1 is
                // model row 0.
                const QModelIndex index = flexActListView->model()->index(row - 1, LotQtyToSell);
                flexActListView->setCurrentIndex(index);
                flexActListView->edit(index);
                if (QLineEdit* editor = QtyEditor()) editor->setText(typed);
            });
        }
    });
    connect(flexActList, &vb::FlexGrid::AfterRowColChange, this,
            [this](int oldRow, int oldCol, int newRow, int newCol) { MarkCurrentCell(oldRow, oldCol, newRow, newCol); });
}

// Takes the list's common commands, gives the qualifier this window's own answer, and puts the
// commit of an open editor in front of each command named below. A new command that reads or moves
// lots needs the same wrapping.
ActListCommands frmMVSplitSecActList::Commands() {
    ActListCommands c = ActListDialog::Commands();
    c.qualifier = [this] {
        if (m_qualifierEnabled) Answer(QStringLiteral("-1"));
    };
    // A quantity still being typed is the lot's before any command runs (a refresh, a sort or a
    // find would act without it): the commit point takes it before a click, a menu item or a
    // shortcut; the list's own keys (F3, F5, Ctrl with a letter) ask for it here. One the lot
    // refuses keeps its editor open and the command does not run.
    const auto first = [this](auto& command) {
        // A command that is not set stays unset, so callers can still tell that it does not exist.
        if (!command) return;
        // The wrapper keeps a copy of the old command under the name run; calling command itself
        // here would call the wrapper without end.
        command = [this, run = command](auto... args) {
            if (desk::TakeEditors(this)) run(args...);
        };
    };
    first(c.find);
    first(c.refresh);
    first(c.sortColumn);
    first(c.hideColumn);
    first(c.resetColumns);
    first(c.showAllColumns);
    first(c.showAllClasses);
    first(c.showOnlyClass);
    first(c.showClassGroup);
    first(c.showFormatGroup);
    first(c.toggleIncludeSold);
    first(c.chooseView);
    first(c.exportList);
    first(c.printList);
    first(c.printScreen);
    first(c.qualifier);
    first(c.useSymbol);
    return c;
}

// Returns true when no editor is open or its text was taken, and false when the lot refused it.
// The view's slots are invoked by name and directly, so the ValidateEdit handler has run and
// m_qtyRefused is settled when the call comes back.
bool frmMVSplitSecActList::CommitQtyEditor() {
    QLineEdit* editor = QtyEditor();
    if (!editor) return true;
    m_qtyRefused = false;
    QMetaObject::invokeMethod(flexActListView, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    if (m_qtyRefused) return false;
    // Taking the text may already have closed the editor; only one that is still open is closed
    // here.
    if (QtyEditor() == editor)
        QMetaObject::invokeMethod(flexActListView, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    return true;
}

void frmMVSplitSecActList::BuildMenu() {
    ActListMenuLayout layout;
    for (const ColumnSpec& col : kColumns)
        layout.columnCaptions << QString::fromLatin1(col.menuCaption);
    // Only two class groups get menu items. The third can still be set by number, and
    // ShowFilterLine has a text of its own for it.
    layout.classGroups = 2;
    layout.separators = false;
    layout.useSymbol = false;
    BuildActListMenu(this, *this, layout, Commands());
    // Lots are assets only: Income and Expenses are not offered.
    for (int k : {4, 5}) {
        mnuShowOnlyClass[size_t(k)]->setVisible(false);
        mnuShowOnlyClass[size_t(k)]->setEnabled(false);
    }
    ActListPlumbing plumbing = ActListWindowPlumbing(this, 5, Commands());
    plumbing.gridKey = [this](QKeyEvent* e) { return LotGridKey(e); };
    // Keeps the sums under their columns while the user drags a header.
    plumbing.columnResized = [this](int) { SyncTotalColumns(); };
    InstallActListPlumbing(plumbing);
}

// Answers in three ways: false leaves the key to the open editor, true means it has been dealt
// with here, and no value lets the common list handling decide.
std::optional<bool> frmMVSplitSecActList::LotGridKey(QKeyEvent* e) {
    // The editor keeps its keys; Delete, Home and End never do the grid's own action.
    if (IsEditing()) return false;
    vb::FlexGrid& g = *flexActList;
    if (e->key() == Qt::Key_Delete) {
        DeleteQtyToSell();
        return true;
    }
    if (e->key() == Qt::Key_Home || e->key() == Qt::Key_End) {
        // A row of 0 means that no lot is visible; the current cell then stays, but the key is
        // still used up.
        const int row = e->key() == Qt::Key_Home ? FirstUnhiddenLot() : LastUnhiddenLot();
        if (row > 0) {
            g.SetRow(row);
            g.SetCol(LotQtyToSell);
            ShowCurrentRow();
        }
        return true;
    }
    return std::nullopt;
}

// Sets up the columns and notes their default widths and hidden flags, which ResetColumns,
// ShowAllColumns and HideColumn use later. It ends by applying those defaults, so running it after
// LoadSettings would undo the stored layout.
void frmMVSplitSecActList::SetupLotGrid() {
    flexActList->SetEditable(true);
    SetUpListGrid(kSplitLotCols, [this](vb::FlexGrid& g, int c) {
        g.SetTextMatrix(0, c, QString::fromLatin1(kColumns[c].header));
        g.SetColDataType(c, kColumns[c].dataType);
        // The names read from the left, the numbers line up on the right.
        g.SetColAlignment(c, c == LotName || c == LotQualifier || c == LotSymbol ? vb::flexAlignLeftCenter
                                                                               : vb::flexAlignGeneral);
        g.SetColEditable(c, c == LotQtyToSell);
        m_defaultWidth[size_t(c)] = kColumns[c].width;
        m_defaultHidden[size_t(c)] = kColumns[c].hidden;
    });
    ResetColumns();
}

// With no fixed rows, row 0 holds the totals and row 1 what remains. Types and alignment are
// copied from the lot grid, which must therefore be set up first.
void frmMVSplitSecActList::SetupTotalGrid() {
    vb::FlexGrid& t = *flexTotal;
    t.SetCols(kSplitLotCols);
    t.SetFixedRows(0);
    t.SetFixedCols(0);
    t.SetRows(2);
    for (int c = 0; c < kSplitLotCols; ++c) {
        t.SetColDataType(c, flexActList->ColDataType(c));
        t.SetColAlignment(c, flexActList->ColAlignment(c));
    }
    t.SetTextMatrix(0, 0, QStringLiteral("Total:"));
    t.SetTextMatrix(1, 0, QStringLiteral("Remaining:"));
    SyncTotalColumns();
}

void frmMVSplitSecActList::SyncTotalColumns() {
    vb::FlexGrid& t = *flexTotal;
    // Column events can arrive before SetupTotalGrid has given the sums their columns; there is
    // nothing to align then.
    if (t.Cols() != kSplitLotCols) return;
    for (int c = 0; c < kSplitLotCols; ++c) {
        t.SetColWidth(c, flexActList->ColWidth(c));
        t.SetColHidden(c, flexActList->ColHidden(c));
    }
}

void frmMVSplitSecActList::ResetColumns() {
    vb::FlexGrid& g = *flexActList;
    for (int c = 0; c < kSplitLotCols; ++c) {
        g.SetColWidth(c, m_defaultWidth[size_t(c)]);
        g.SetColHidden(c, m_defaultHidden[size_t(c)]);
    }
    SyncTotalColumns();
}

void frmMVSplitSecActList::ShowAllColumns() {
    ShowAllListColumns(*flexActList, [this](int c) { return m_defaultWidth[size_t(c)]; });
    SyncTotalColumns();
}

void frmMVSplitSecActList::HideColumn(int col) {
    if (col < 0 || col >= flexActList->Cols()) return;
    HideListColumn(*flexActList, col, m_defaultWidth[size_t(col)]);
    SyncTotalColumns();
}

// Loads the layout and menu picks, then records what the window actually shows. The images are
// read from the grid and the menu, so they must be taken after loading; SaveSettings measures
// changes against them.
void frmMVSplitSecActList::LoadSettings() {
    const ShownScope scope(SettingsShown);
    SettingsShown.Clear();
    LoadListColumns(
        *flexActList, m_section, kSplitLotCols, [](int n) { return KeyOf("ColWidth", n); },
        [](int n) { return KeyOf("ColHidden", n); });
    LoadActListMenuSettings(*this, m_section);
    // As shown, defaults for keys the file lacks: a close that leaves them writes nothing.
    ShowSettings(SettingsShown, QMWinIniName(), ColumnsImage());
    ShowSettings(SettingsShown, QMWinIniName(), ActListMenuSettingsImage(*this, m_section));
}

mv::SettingsImage frmMVSplitSecActList::ColumnsImage() const {
    const vb::FlexGrid& g = *flexActList;
    mv::SettingsImage image;
    for (int n = 1; n <= kSplitLotCols; ++n) {
        // The keys count from 1 and the grid's columns from 0, so column 0 is stored as ColWidth1.
        image.push_back({m_section, KeyOf("ColWidth", n), vb::Str(g.ColWidth(n - 1))});
        image.push_back({m_section, KeyOf("ColHidden", n), IniFromBool(g.ColHidden(n - 1) ? 1 : 0)});
    }
    return image;
}

void frmMVSplitSecActList::SaveSettings() {
    SaveFormPosition(m_section, this);
    // One box for every setting of this close that was not stored.
    const SettingsBoxScope box;
    // The widths are read together: they are stored together.
    WriteShownSettings(SettingsShown, QMWinIniName(), ColumnsImage(), true);
    // The menu picks are the user's: one changed goes over what another copy stored, or is told.
    for (const SettingValue& v : ActListMenuSettingsImage(*this, m_section))
        SaveChoice(QMWinIniName(), v.section, v.key, v.value, false, &SettingsShown);
}

// Brings the view to the grid's current cell. If the current row is the header or out of range,
// the list scrolls to its top instead.
void frmMVSplitSecActList::ShowCurrentRow() {
    const vb::FlexGrid& g = *flexActList;
    const int row = g.Row();
    if (row < 1 || row >= g.Rows()) {
        flexActListView->scrollToTop();
        return;
    }
    const QModelIndex index = flexActListView->model()->index(row - 1, std::clamp(g.Col(), 0, g.Cols() - 1));
    flexActListView->setCurrentIndex(index);
    flexActListView->scrollTo(index);
}

// Marks the current cell by bold type in the cell itself, the lot's first column and the column
// header.
void frmMVSplitSecActList::MarkCurrentCell(int oldRow, int oldCol, int newRow, int newCol) {
    vb::FlexGrid& g = *flexActList;
    auto bold = [&](int row, int col, bool on) {
        // The old position may lie outside the grid after its rows have changed, so each cell is
        // checked first.
        if (row >= 0 && row < g.Rows() && col >= 0 && col < g.Cols()) g.SetCellFontBold(row, col, on);
    };
    // The old marks go before the new ones are set: after a move within one column both share a
    // header cell, which has to end bold.
    bold(oldRow, 0, false);
    bold(0, oldCol, false);
    bold(oldRow, oldCol, false);
    bold(newRow, 0, true);
    bold(0, newCol, true);
    bold(newRow, newCol, true);
}

// ---- Quantities and amounts

double frmMVSplitSecActList::SellQty() const {
    // Val stops reading at a comma, so the separators are taken out of a copy of the text first;
    // 1,250 would otherwise count as 1.
    return vb::Val(QString(lblTrans[7]->text()).remove(QLatin1Char(',')));
}

double frmMVSplitSecActList::SellAmount() const {
    return vb::Val(QString(lblTrans[9]->text()).remove(QLatin1Char(',')));
}

// Gives a lot its share of the sale's amount by quantity: when 100 shares sell for 2,500.00, a lot
// selling 40 shows 1,000.00. A row outside the lots is ignored, which lets callers pass 0 for a
// lot not found.
void frmMVSplitSecActList::UpdateLotAmounts(int row) {
    vb::FlexGrid& g = *flexActList;
    if (row < 1 || row >= g.Rows()) return;
    const double q = SellQty();
    const double s = g.ValueMatrix(row, LotQtyToSell);
    // A sell of no quantity has nothing to share out: no proceeds.
    ShowLotAmounts(row, q != 0 ? s * SellAmount() / q : 0);
}

// Writes the given proceeds and the gain that follows from them. It does not check the row, so
// callers must pass a lot row.
void frmMVSplitSecActList::ShowLotAmounts(int row, double p) {
    vb::FlexGrid& g = *flexActList;
    g.SetTextMatrix(row, LotProceeds, MoneyText(p));
    // A lot that sells nothing gives up no basis: one that holds nothing (sold already) shows
    // no gain or loss.
    const double basis = g.ValueMatrix(row, LotQtyToSell) == 0 ? 0 : SplitLotTaxBasisSold(g, row);
    // A basis that is not a finite number counts as 0, so the gain never shows as infinite or
    // undefined.
    const double gain = p - (std::isfinite(basis) ? basis : 0);
    g.SetTextMatrix(row, LotGainLoss, MoneyText(gain));
    // Black is set for a zero gain as well, because the cell may still have the green or red of an
    // earlier figure.
    QColor colour(Qt::black);
    if (gain > 0) colour = QColor(23, 196, 76);
    if (gain < 0) colour = QColor(255, 0, 0);
    g.SetCellForeColor(row, LotGainLoss, colour);
}

// Adds up Qty to Sell over the rows that are not hidden and writes the difference from the sale's
// quantity as Remaining, the cell that RemainingIsZero reads. It has to run after each change of a
// quantity.
void frmMVSplitSecActList::UpdateQtyTotals() {
    const vb::FlexGrid& g = *flexActList;
    double total = 0;
    for (int r = 1; r < g.Rows(); ++r)
        if (!g.RowHidden(r)) total += g.ValueMatrix(r, LotQtyToSell);
    flexTotal->SetTextMatrix(0, LotQtyToSell, QtyText(total));
    flexTotal->SetTextMatrix(1, LotQtyToSell, QtyText(ValEdit(lblTrans[7]->text()) - total));
}

void frmMVSplitSecActList::ShowProceedsRemainder() {
    vb::FlexGrid& g = *flexActList;
    // The lot that took the remainder before shows its own share again.
    const auto rowOfLot = [&g](const QString& no) {
        for (int r = 1; r < g.Rows(); ++r)
            if (g.TextMatrix(r, LotNo) == no) return r;
        return 0;
    };
    const int last = SplitSellLastLot(g);
    if (!m_remainderLot.isEmpty() && (last == 0 || g.TextMatrix(last, LotNo) != m_remainderLot))
        UpdateLotAmounts(rowOfLot(m_remainderLot));
    m_remainderLot.clear();
    // Once the whole quantity is allocated, the last lot takes what the sale leaves after the
    // others' rounded proceeds: the rows made from the lots add up to the sale.
    const std::optional<double> cents = SplitSellRemainderCents(g, SellQty(), SellAmount());
    if (!cents) return;
    ShowLotAmounts(last, *cents / 100);
    m_remainderLot = g.TextMatrix(last, LotNo);
}

// The remainder is settled first, since it changes the Proceeds and Gain/Loss cells that are
// summed here. The lots' own amounts must be up to date before the call.
void frmMVSplitSecActList::UpdateAmountTotals() {
    ShowProceedsRemainder();
    const vb::FlexGrid& g = *flexActList;
    double proceeds = 0, gain = 0;
    for (int r = 1; r < g.Rows(); ++r)
        if (!g.RowHidden(r)) {
            proceeds += g.ValueMatrix(r, LotProceeds);
            gain += g.ValueMatrix(r, LotGainLoss);
        }
    flexTotal->SetTextMatrix(0, LotProceeds, MoneyText(proceeds));
    flexTotal->SetTextMatrix(0, LotGainLoss, MoneyText(gain));
}

void frmMVSplitSecActList::UpdateQtyAvailableTotal() {
    const vb::FlexGrid& g = *flexActList;
    double total = 0;
    for (int r = 1; r < g.Rows(); ++r)
        if (!g.RowHidden(r)) total += g.ValueMatrix(r, LotQtyAvailable);
    flexTotal->SetTextMatrix(0, LotQtyAvailable, QtyText(total));
}

namespace {

// A lot that is the record of a sale (shown with Include Sold, its quantity the one sold)
// holds nothing to sell.
bool IsSaleRecordLot(const vb::FlexGrid& g, int row) {
    return IsSoldFt(qint16(g.TextMatrix(row, LotFormatNo).toInt()));
}
// The quantity a lot can still give. For the record of a sale the Qty Available column shows what
// was sold, so it counts as 0.
double LotQtyLeft(const vb::FlexGrid& g, int row) {
    return IsSaleRecordLot(g, row) ? 0 : g.ValueMatrix(row, LotQtyAvailable);
}
// A row of an account that holds no quantity (cash, income, a bank account listed when the
// sale's security was not found): not a lot, it sells nothing.
bool IsLotOfSecurity(const vb::FlexGrid& g, int row) {
    return IsQtyAssetFt(qint16(g.TextMatrix(row, LotFormatNo).toInt()));
}

} // namespace

// Decides whether the allocation methods may draw on a lot. It must be an asset lot of a security
// with nothing owed, not entered in m_otherAccountsLots, and of the sale's security, either by
// m_ownSecurity or by the symbol shown. With m_ownSecurity empty the last test is skipped. Typed
// quantities do not come through here; EnterQtyToSell has its own tests.
bool frmMVSplitSecActList::LotTakesSale(int row) const {
    const vb::FlexGrid& g = *flexActList;
    // A short position (shares owed: below zero, or held in a liability or equity account)
    // gives a sale nothing.
    if (!IsLotOfSecurity(g, row) || IsSaleRecordLot(g, row) || LotQtyLeft(g, row) < 0 ||
        IsLiabEquityCode(qint32(g.TextMatrix(row, LotCOA).toInt())))
        return false;
    if (m_otherAccountsLots.count(qint32(g.TextMatrix(row, LotNo).toInt()))) return false;
    if (m_ownSecurity.isEmpty()) return true;
    const QString symId = g.TextMatrix(row, LotSymbol);
    return IsOwnSecurity(symId, m_ownSecurity) ||
           (!lblSymbol->text().isEmpty() && SplitLotMatchesSymbol(symId, lblSymbol->text()));
}

// Fills the lots from the top of the list until the sale's quantity is reached, so the sort order
// decides which are used. For a sale of 100 from lots of 60, 30 and 50 they get 60, 30 and 10, and
// later lots are blanked. If the lots hold too little, the difference stays in Remaining.
void frmMVSplitSecActList::AllocateQtytoSell() {
    vb::FlexGrid& g = *flexActList;
    const double q = SellQty();
    double a = 0;
    for (int r = 1; r < g.Rows(); ++r) {
        // A hidden row is passed over entirely and is not cleared either.
        if (g.RowHidden(r)) continue;
        const double v = LotQtyLeft(g, r);
        if (!LotTakesSale(r)) {
            g.SetTextMatrix(r, LotQtyToSell, QString());
            UpdateLotAmounts(r);
            continue;
        }
        if (v + a > q) {
            if (a != q) {
                // The difference may carry binary residue: for 0.3 from lots of 0.1 and 0.2, the
                // second gets 0.3 - 0.1, which is slightly under 0.2, and PlainNumber writes 0.2.
                g.SetTextMatrix(r, LotQtyToSell, PlainNumber(q - a));
                // Set to the exact quantity of the sale, so that the comparison with q holds for
                // the lots that follow.
                a = q;
            } else {
                g.SetTextMatrix(r, LotQtyToSell, QString());
            }
        } else {
            g.SetTextMatrix(r, LotQtyToSell, g.TextMatrix(r, LotQtyAvailable));
            a += v;
        }
        UpdateLotAmounts(r);
    }
    // Done once after the loop, because the lot that takes the rounding remainder can be found
    // only when every quantity is set.
    UpdateAmountTotals();
    UpdateQtyTotals();
}

// Blanks the quantity of each row that is not hidden, collapsed ones included, and recomputes its
// amounts, so that Remaining goes back to the full sale.
void frmMVSplitSecActList::ClearQtytoSell() {
    vb::FlexGrid& g = *flexActList;
    for (int r = 1; r < g.Rows(); ++r) {
        if (g.RowHidden(r)) continue;
        g.SetTextMatrix(r, LotQtyToSell, QString());
        UpdateLotAmounts(r);
    }
    UpdateAmountTotals();
    UpdateQtyTotals();
}

// Sorts by the sort settings the columns have at the time, so the caller must set them first. The
// current lot is followed through the sort and made current again in its new row.
void frmMVSplitSecActList::SortLots() {
    vb::FlexGrid& g = *flexActList;
    if (g.Rows() < 2) return;
    int marked = 0;
    const bool done = RunSteps(
        QStringLiteral("Sorting"),
        {[&] { g.SetRedraw(false); },
         [&] {
             // The row's data moves with it in the sort. All marks are cleared first, so that one
             // from an earlier sort is not mistaken for the current lot.
             for (int r = 1; r < g.Rows(); ++r)
                 g.SetRowData(r, 0);
             const int current = g.Row();
             if (current >= 1 && current < g.Rows()) g.SetRowData(current, current);
         },
         [&] {
             // The sort acts on the selection, so all lot rows are selected and the header is left
             // out.
             g.Select(1, 0, g.Rows() - 1, kSplitLotCols - 1);
             g.Sort(vb::flexSortUseColSort);
         },
         [&] {
             for (int r = 1; r < g.Rows(); ++r)
                 if (g.RowData(r).toInt() > 0) {
                     marked = r;
                     break;
                 }
             if (marked > 0) {
                 g.SetRow(marked);
                 g.SetCol(LotQtyToSell);
                 ShowCurrentRow();
             } else {
                 flexActListView->scrollToTop();
             }
         },
         [&] { g.SetRedraw(true); }});
    // Left with Abort: the grid draws again all the same.
    if (!done) g.SetRedraw(true);
}

// The order matters: the sort settings for the method, then the sort, then the allocation that
// draws from the top. Quantities typed before are replaced in the rows that are not hidden.
void frmMVSplitSecActList::MethodButton(int method) {
    int current = flexActList->Row();
    SortSplitLots(*flexActList, short(method), current);
    SortLots();
    AllocateQtytoSell();
}

// Judges the Remaining cell as it is displayed, at most nine decimals, so binary residue from the
// sums does not block OK. A negative figure is refused as well as a positive one.
bool frmMVSplitSecActList::RemainingIsZero() {
    const QString text = flexTotal->TextMatrix(1, LotQtyToSell);
    if (flexTotal->ValueMatrix(1, LotQtyToSell) == 0) return true;
    vb::MsgBox(QStringLiteral("Remaining Qty to Sell is not zero.") + kCrLf + text +
                   QStringLiteral(" still left to sell."),
               vb::vbOKOnly);
    return false;
}

// Returns 0 when there is none, which cannot be mistaken for a lot because row 0 is the header.
// Rows collapsed by a filter are not hidden and do count.
int frmMVSplitSecActList::FirstUnhiddenLot() const {
    for (int r = 1; r < flexActList->Rows(); ++r)
        if (!flexActList->RowHidden(r)) return r;
    return 0;
}

int frmMVSplitSecActList::LastUnhiddenLot() const {
    for (int r = flexActList->Rows() - 1; r >= 1; --r)
        if (!flexActList->RowHidden(r)) return r;
    return 0;
}

// Checks a typed quantity against its lot and, if it is accepted, writes it formatted and
// refreshes the figures. False means refused with the quantity unchanged by this method; an empty
// text is accepted and clears the cell.
bool frmMVSplitSecActList::EnterQtyToSell(int row, const QString& text) {
    vb::FlexGrid& g = *flexActList;
    if (!m_canEdit || row < 1 || row >= g.Rows() || g.RowHidden(row)) return false;
    const QString typed = text.trimmed();
    if (!typed.isEmpty()) {
        bool ok = false;
        // Reads with a point as the decimal sign whatever the system's settings, as the editor's
        // pattern allows.
        const double value = typed.toDouble(&ok);
        // An entry that reads as no number (several points) is refused like a bad value, and
        // told: OK or a command waiting on it would otherwise do nothing without a word.
        if (!ok) {
            vb::MsgBox(QStringLiteral("Qty to Sell ( ") + text + QStringLiteral(" ) is not a number."), vb::vbOKOnly);
            return false;
        }
        const QString name = g.TextMatrix(row, LotName).trimmed();
        if (!IsLotOfSecurity(g, row)) {
            vb::MsgBox(QStringLiteral("Qty to Sell ( ") + text + QStringLiteral(" ) not taken: ") + name +
                           QStringLiteral(" is not a lot of a security."),
                       vb::vbOKOnly);
            return false;
        }
        // Zero is let through, since it takes nothing from the record.
        if (IsSaleRecordLot(g, row) && value > 0) {
            vb::MsgBox(QStringLiteral("Qty to Sell ( ") + text + QStringLiteral(" ) not taken: ") + name +
                           QStringLiteral(" is the record of a sale and holds nothing to sell."),
                       vb::vbOKOnly);
            return false;
        }
        // A lot holding 50 accepts up to 50; an entry of 60 is refused with both figures in the
        // message.
        if (value > LotQtyLeft(g, row)) {
            // The figure compared with, never a blank one.
            QString held = g.TextMatrix(row, LotQtyAvailable);
            if (held.trimmed().isEmpty()) held = QtyText(LotQtyLeft(g, row));
            vb::MsgBox(QStringLiteral("Qty to Sell ( ") + text + QStringLiteral(" ) more than Qty Available ( ") +
                           held + QStringLiteral(" )"),
                       vb::vbOKOnly);
            return false;
        }
        g.SetTextMatrix(row, LotQtyToSell, QtyText(value));
    } else {
        g.SetTextMatrix(row, LotQtyToSell, QString());
    }
    // An emptied cell is recomputed as Delete recomputes it.
    UpdateQtyTotals();
    // The lot's own amounts come before the totals, which are summed from them.
    UpdateLotAmounts(row);
    UpdateAmountTotals();
    return true;
}

// Acts only when the current cell is a lot's Qty to Sell, so pressing Delete in any other column
// changes nothing.
void frmMVSplitSecActList::DeleteQtyToSell() {
    vb::FlexGrid& g = *flexActList;
    if (!m_canEdit || g.Col() != LotQtyToSell || g.Row() < 1 || g.Row() >= g.Rows()) return;
    g.SetTextMatrix(g.Row(), LotQtyToSell, QString());
    UpdateQtyTotals();
    UpdateLotAmounts(g.Row());
    UpdateAmountTotals();
}

// ---- Activation and answers

QLineEdit* frmMVSplitSecActList::QtyEditor() const {
    // A closed editor lingers until deleted; the open one is the visible one.
    for (QLineEdit* editor : flexActListView->findChildren<QLineEdit*>(QStringLiteral("QtyToSellEditor")))
        if (editor->isVisible()) return editor;
    return nullptr;
}

bool frmMVSplitSecActList::IsEditing() const {
    return QtyEditor() != nullptr;
}

void frmMVSplitSecActList::Activate() {
    // The configured method allocates once, when the window first becomes active; coming
    // back from a message box or the Find dialog keeps what the user typed.
    if (!m_activated) {
        // Set before the method runs: a message box shown by it could activate the window again
        // and would otherwise start the allocation a second time.
        m_activated = true;
        // A method given for this window goes before the configured one. Only 1 to 5 allocate;
        // with any other number the quantities stay as they are.
        const short method = m_activationMethod ? *m_activationMethod : GetSelectAccount();
        if (method > 0 && method <= 5) MethodButton(method);
        const short filter = SysSettings[113];
        // The sign chooses the kind of filter: -3 shows format group 3, 2 shows class group 2, and
        // 0 leaves the list unfiltered. It runs after the allocation, so a lot collapsed by it
        // keeps the quantity it was given.
        if (filter < 0) ShowFormatGroup(-filter);
        if (filter > 0) ShowClassGroup(filter);
        // The keys start on the current lot's Qty to Sell: a quantity typed is its, and Enter
        // ends it there instead of pressing the first method button.
        vb::FlexGrid& lots = *flexActList;
        if (lots.Row() >= 1 && lots.Row() < lots.Rows()) {
            lots.SetCol(LotQtyToSell);
            ShowCurrentRow();
        }
        flexActListView->setFocus(Qt::OtherFocusReason);
    }
    vb::FlexGrid& g = *flexActList;
    for (int r = 1; r < g.Rows(); ++r) {
        // Proceeds and Gain/Loss are shaded like fixed cells, because they are computed and cannot
        // be typed into.
        g.SetCellBackColor(r, LotProceeds, g.BackColorFixed().isValid() ? g.BackColorFixed() : QColor(240, 240, 240));
        g.SetCellBackColor(r, LotGainLoss, g.BackColorFixed().isValid() ? g.BackColorFixed() : QColor(240, 240, 240));
    }
    UpdateQtyAvailableTotal();
    UpdateQtyTotals();
}

bool frmMVSplitSecActList::event(QEvent* event) {
    // The first Show counts as well, so the allocation is done even when no activation follows.
    // After that m_activated leaves only real activations to refresh the totals.
    if (event->type() == QEvent::WindowActivate || (event->type() == QEvent::Show && !m_activated)) Activate();
    return QDialog::event(event);
}

// OK answers 1 only when the whole quantity is allocated, and Qualifier answers -1 if it is
// enabled. The other buttons are handled in common with the other lists.
void frmMVSplitSecActList::ClickButton(int index) {
    switch (index) {
    case 1:
        if (RemainingIsZero()) Answer(QStringLiteral("1"));
        break;
    case 5:
        if (m_qualifierEnabled) Answer(QStringLiteral("-1"));
        break;
    default:
        ClickListButton(index, m_section);
        break;
    }
}

void frmMVSplitSecActList::closeEvent(QCloseEvent* event) {
    m_tag.clear(); // the close box: the caller finds no answer
    QDialog::closeEvent(event);
}

// ---- Filters

void frmMVSplitSecActList::ApplyRows(const std::function<bool(int)>& shown) {
    // Shows or collapses each lot row by the given test. A row that passes gets its height back
    // and is unhidden; one that fails only gets height 0, and its hidden flag stays as it is.
    vb::FlexGrid& g = *flexActList;
    // Without a usable header height the rows get 255.
    const int height = g.RowHeight(0) > 0 ? g.RowHeight(0) : 255;
    g.SetRedraw(false);
    for (int r = 1; r < g.Rows(); ++r) {
        if (shown(r)) {
            g.SetRowHeight(r, height);
            g.SetRowHidden(r, false);
        } else {
            g.SetRowHeight(r, 0);
        }
    }
    g.SetRedraw(true);
}

void frmMVSplitSecActList::ShowOnlyClass(int k) {
    m_showClass = k;
    // At most one of the three filter fields is set at a time; ToggleIncludeSold and
    // ShowFilterLine test them in turn and depend on that.
    m_showGroup = m_showFormat = 0;
    if (k < 1 || k > 5) return ShowFilterLine();
    // The menu counts the classes from 1 and ClassNamebyNo from 0.
    const QString name = ClassNamebyNo(qint16(k - 1));
    const bool sold = mnuIncludeSold->isChecked();
    ApplyRows([&](int r) {
        return flexActList->TextMatrix(r, LotClass) == name &&
               IncludeFormat(flexActList->TextMatrix(r, LotFormatNo).toInt(), sold ? 1 : 0);
    });
    ShowFilterLine();
}

void frmMVSplitSecActList::ShowClassGroup(int group) {
    m_showGroup = group;
    m_showClass = m_showFormat = 0;
    const bool sold = mnuIncludeSold->isChecked();
    const int view = ViewChoice();
    ApplyRows([&](int r) {
        const vb::FlexGrid& g = *flexActList;
        const bool inactive = IsInactiveinYear(g.TextMatrix(r, LotActiveFrom), g.TextMatrix(r, LotActiveTo));
        // View 3 takes active and inactive lots alike, 2 only the inactive, and any other choice
        // only the active.
        const bool viewPasses = view == 3 || (view == 2 ? inactive : !inactive);
        return ClassGroupMatch(group, g.TextMatrix(r, LotClass)) &&
               IncludeFormat(g.TextMatrix(r, LotFormatNo).toInt(), sold ? 1 : 0) && viewPasses;
    });
    ShowFilterLine();
}

void frmMVSplitSecActList::ShowFormatGroup(int f) {
    m_showFormat = f;
    m_showClass = m_showGroup = 0;
    const bool sold = mnuIncludeSold->isChecked();
    ApplyRows([&](int r) {
        const int ft = flexActList->TextMatrix(r, LotFormatNo).toInt();
        return FormatGroupMatch(f, qint16(ft)) && IncludeFormat(ft, sold ? 1 : 0);
    });
    ShowFilterLine();
}

void frmMVSplitSecActList::ShowAllClasses() {
    m_showClass = m_showGroup = m_showFormat = 0;
    // Every collapsed row gets its height back; the hidden flags stay as they are.
    vb::FlexGrid& g = *flexActList;
    const int height = g.RowHeight(0) > 0 ? g.RowHeight(0) : 255;
    for (int r = 1; r < g.Rows(); ++r)
        g.SetRowHeight(r, height);
    ShowFilterLine();
    // The lots of other securities stay out: with a symbol the symbol filter is run again
    // instead of showing every lot of a shown format.
    if (!mnuIncludeSold->isChecked()) return;
    if (lblSymbol->text().isEmpty()) {
        for (int r = 1; r < g.Rows(); ++r)
            g.SetRowHidden(r, !IncludeFormat(g.TextMatrix(r, LotFormatNo).toInt(), 1));
    } else {
        // The search for the symbol and the filter are both told to include sold lots, in
        // agreement with the menu item tested above.
        FilterSplitLotsBySymbol(g, lblSymbol->text(), SplitSymbolFound(g, lblSymbol->text(), true), true);
    }
}

// Switches the menu item and runs the current filter again. The item must be switched first,
// because the filter methods read its check mark. With no filter set, the symbol decides if there
// is one, and otherwise the format alone.
void frmMVSplitSecActList::ToggleIncludeSold() {
    mnuIncludeSold->setChecked(!mnuIncludeSold->isChecked());
    const bool sold = mnuIncludeSold->isChecked();
    vb::FlexGrid& g = *flexActList;
    if (m_showClass > 0)
        ShowOnlyClass(m_showClass);
    else if (m_showGroup > 0)
        ShowClassGroup(m_showGroup);
    else if (m_showFormat > 0)
        ShowFormatGroup(m_showFormat);
    else if (lblSymbol->text().isEmpty())
        ApplyRows([&](int r) { return IncludeFormat(g.TextMatrix(r, LotFormatNo).toInt(), sold ? 1 : 0); });
    else
        FilterSplitLotsBySymbol(g, lblSymbol->text(), SplitSymbolFound(g, lblSymbol->text(), sold), sold);
}

// Only reorders the lots; unlike a method button it does not allocate again, so the quantities
// move with their lots.
void frmMVSplitSecActList::SortByColumn(int col) {
    if (col < 0 || col >= flexActList->Cols()) return;
    ToggleListColSort(*flexActList, col);
    SortLots();
}

void frmMVSplitSecActList::ExportList() {
    ExportFlexList(*flexActList);
}

void frmMVSplitSecActList::ShowFilterLine() {
    // The filter's name as its menu item gives it.
    const auto caption = [](const QAction* item) {
        QString text = item ? item->text().section(QLatin1Char('\t'), 0, 0) : QString();
        // A doubled ampersand stands for a real one, so it is parked as a control character while
        // the single ones, which mark shortcut letters, are removed. A && &B then reads A & B.
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
        return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    };
    QString name;
    if (m_showClass >= 1 && m_showClass <= 5)
        name = caption(mnuShowOnlyClass[size_t(m_showClass)]);
    else if (m_showGroup >= 1 && m_showGroup <= 3)
        name = mnuShowClasses[size_t(m_showGroup)] ? caption(mnuShowClasses[size_t(m_showGroup)])
                                                   : QStringLiteral("Income & Expenses");
    else if (m_showFormat >= 1 && m_showFormat <= 10)
        name = caption(mnuShowFormats[size_t(m_showFormat)]);
    if (name.isEmpty()) {
        lblShowOnly->clear();
        lblShowOnly->setVisible(false);
        return;
    }
    // A collapsed lot keeps its place in every total and in the allocation.
    const vb::FlexGrid& g = *flexActList;
    int out = 0;
    // Rows with the hidden flag are in no total and are not counted; only collapsed ones need the
    // note. With three of them it reads: the totals still count the 3 lots not shown.
    for (int r = 1; r < g.Rows(); ++r)
        if (!g.RowHidden(r) && g.RowHeight(r) == 0) ++out;
    QString text = QStringLiteral("Showing only ") + name;
    if (out > 0)
        text += QStringLiteral(" (the totals still count the ") +
                (out == 1 ? QStringLiteral("lot") : QString::number(out) + QStringLiteral(" lots")) +
                QStringLiteral(" not shown)");
    lblShowOnly->setText(text + QStringLiteral(": Ctrl+0 or Show Only > All Classes shows all"));
    lblShowOnly->setVisible(true);
}

// ---- Keys

bool frmMVSplitSecActList::eventFilter(QObject* watched, QEvent* event) {
    // A method button with the focus: its caption and the frame's bold.
    if (auto* b = qobject_cast<QPushButton*>(watched); b && b->parentWidget() == fraTrans) {
        // When the focus moves between two method buttons, the loss is reported before the gain,
        // so the frame's caption ends bold.
        if (event->type() == QEvent::FocusIn) {
            CmdGotFocus(b);
            FraGotFocus(fraTrans);
        } else if (event->type() == QEvent::FocusOut) {
            CmdLostFocus(b);
            FraLostFocus(fraTrans);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmMVSplitSecActList::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SyncTotalColumns();
}

} // namespace mv
