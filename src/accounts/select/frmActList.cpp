/*
 * Builds an account picker and turns every way of choosing in it into an answer string. The
 * constructor makes the grid, buttons and menu, sets the default columns and then lays the stored
 * settings of m_section over them; rows come later, so a stored sort waits for the first show.
 * Menu, buttons and keys lead to the same command methods. Filters hide rows and never remove
 * them: ShowOnlyClass, ShowClassGroup and ShowFormatGroup each record their own choice and clear
 * the other two, and ReapplyChoice runs the recorded one again. SettingsShown keeps the settings
 * as loaded, for the save to compare with.
 */
#include "accounts/select/frmActList.h"

#include "accounts/select/act_find.h"
#include "accounts/select/act_list_window.h"
#include "accounts/select/list_window_parts.h"
#include "data/accounts/account_classes.h"
#include "data/accounts/format_classes.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_like.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"
#include "shell/words.h"
#include "ui/toolkit/excel_export.h"
#include "ui/toolkit/flex_helpers.h"
#include "ui/toolkit/list_grid.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace mv {

namespace {

// One grid column's defaults. The width is in twips, the unit FitTextColumns converts its pixels
// to.
struct ColumnSpec {
    const char* header;
    const char* menuCaption;
    int width;
    bool hidden;     // hidden by default
    bool investment; // shown by default in a "Select Investment" list
    int dataType;
};

// The position in this table is the grid column, and the filters address columns by number: 2
// class, 4 symbol, 6 format number, 12 and 13 the active dates. Moving an entry breaks them, and
// also gives stored settings to the wrong column, because their keys carry the position plus 1.
const ColumnSpec kColumns[kActListGridCols] = {
    {"Account Name", "&Account Name", 2700, false, false, vb::flexDTString},
    {"No", "&Number", 500, false, false, vb::flexDTLong},
    {"Class", "&Class", 800, false, false, vb::flexDTString},
    {"Qualifier", "&Qualifer", 1200, false, false, vb::flexDTString},
    {"Sym/id", "&Symbol/ID", 600, false, false, vb::flexDTString},
    {"Format", "&Format", 1200, false, false, vb::flexDTString},
    {"#", "Format &#", 300, true, false, vb::flexDTString},
    {"COA", "C&OA", 600, true, false, vb::flexDTLong},
    {"Date Acq", "&Date Acq", 1000, true, true, vb::flexDTDate},
    {"Qty", "Qt&y", 900, true, true, vb::flexDTDecimal},
    {"Tax Basis", "Tax &Basis", 900, true, true, vb::flexDTCurrency},
    {"Avg Cost", "A&vg Cost", 900, true, true, vb::flexDTCurrency},
    {"Active From", "Active From", 1000, true, false, vb::flexDTString},
    {"Active To", "Active To", 1000, true, false, vb::flexDTString},
    {"Cost Basis", "Cost Basis", 900, true, true, vb::flexDTCurrency},
    {"Date Sold", "Date Sold", 1000, true, true, vb::flexDTDate},
};

// Compared with m_section to recognise an investment list, so it has to equal the stored list
// title to the letter.
const QString kInvestmentSection = QStringLiteral("Select Investment");
const QString kAccountSection = QStringLiteral("Select Account");

// The number stands before the stem: KeyOf(3, "ColWidth") is "3ColWidth". Callers count n from 1,
// so that key belongs to grid column 2.
QString KeyOf(int n, const char* stem) {
    return QString::number(n) + QString::fromLatin1(stem);
}

} // namespace

frmActList::frmActList(QWidget* parent) : ActListDialog(parent) {
    setObjectName(QStringLiteral("frmActList"));
    // Has to come first: the default hidden marks, the window position and the stored settings all
    // depend on the section.
    m_section = ActBoxCaption();
    BuildControls();
    BuildMenu();
    SetupActListGrid();
    SetDesignSize(this, 6585, 3675);
    LoadFormPosition(m_section, this, false, true);
    // Runs after SetupActListGrid, whose ResetColumns would otherwise overwrite the stored widths
    // and hidden marks with the defaults.
    LoadSettings();
    DisableQualifierChoice();
    SetActListViewProvider([this] { return ViewChoice(); });
}

// The provider's lambda holds this window's pointer, so it is taken back here; left in place, it
// would be called on a destroyed window.
frmActList::~frmActList() {
    SetActListViewProvider(nullptr);
}

void frmActList::BuildControls() {
    flexActListView = NewListGridView(this, flexActList, QStringLiteral("flexActList"));
    SetPickListView(flexActListView);
    SetActListViewFont(flexActListView, flexActListView->font());

    // Index 0 is a blank filler, because buttons are numbered from 1. The index is also what
    // ClickButton switches on, so captions, tips and cases have to keep the same numbering.
    const char* captions[] = {"", "O&K", "Cancel", "&Help", "&Menu", "&Qualifier...", "S&ymbol..."};
    const char* tips[] = {"",
                          "",
                          "",
                          "Help for Account Selection",
                          "Opens Menu of Choices.",
                          "Select by Account Qualifier",
                          "Select by Account Qualifier"};
    QHBoxLayout* buttons = BuildListButtons(6, captions, tips, {4, 5, 6, 1, 2, 3});
    cmdListBox[1]->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 4, 3);
    layout->addWidget(flexActListView, 1);
    layout->addLayout(buttons);
    setTabOrder(flexActListView, cmdListBox[4]);
    // Tab follows the order the buttons were given to BuildListButtons: Menu, Qualifier, Symbol,
    // OK, Cancel, Help.
    for (auto [a, b] : {std::pair{4, 5}, {5, 6}, {6, 1}, {1, 2}, {2, 3}})
        setTabOrder(cmdListBox[a], cmdListBox[b]);

    connect(flexActListView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { HeaderClicked(section); });
    InstallListScrollTip(flexActListView, flexActList, ListTipText::Displayed);
    connect(flexActList, &vb::FlexGrid::DblClick, this, [this] {
        // Without a current account row there is nothing to confirm, so the double click is
        // dropped; otherwise it counts as OK.
        if (flexActList->Row() < flexActList->FixedRows()) return;
        ClickButton(1);
        WaitSeconds(0.2);
    });
}

// Extends the base commands with the two answers of this window. The qualifier command tests the
// button itself, since a call that does not come from a click would otherwise ignore its disabled
// state.
ActListCommands frmActList::Commands() {
    ActListCommands c = ActListDialog::Commands();
    c.qualifier = [this] {
        if (cmdListBox[5]->isEnabled()) Answer(QStringLiteral("-1"));
    };
    c.useSymbol = [this] { Answer(QStringLiteral("-2")); };
    return c;
}

void frmActList::BuildMenu() {
    ActListMenuLayout layout;
    for (const ColumnSpec& col : kColumns)
        layout.columnCaptions << QString::fromLatin1(col.menuCaption);
    BuildActListMenu(this, *this, layout, Commands());
    ActListPlumbing plumbing = ActListWindowPlumbing(this, 6, Commands());
    // Home and End take the first and the last row; the grid passes on every other key.
    plumbing.gridKey = [this](QKeyEvent* e) -> std::optional<bool> {
        vb::FlexGrid& g = *flexActList;
        if (e->key() != Qt::Key_Home && e->key() != Qt::Key_End) return std::nullopt;
        // With no account rows there is no first or last one to go to, so the key is passed on.
        if (g.Rows() <= g.FixedRows()) return std::nullopt;
        g.SetRow(e->key() == Qt::Key_Home ? g.FixedRows() : g.Rows() - 1);
        ShowCurrentRow();
        return true;
    };
    InstallActListPlumbing(plumbing);
}

// Needs the view from BuildControls and a set m_section, because the closing ResetColumns asks for
// the section's defaults and ends in ShowCurrentRow.
void frmActList::SetupActListGrid() {
    SetUpListGrid(kActListGridCols, [](vb::FlexGrid& g, int c) {
        g.SetTextMatrix(0, c, QString::fromLatin1(kColumns[c].header));
        g.SetColDataType(c, kColumns[c].dataType);
    });
    ResetColumns();
}

int frmActList::DefaultColWidth(int col) const {
    return col >= 0 && col < kActListGridCols ? kColumns[col].width : 0;
}

// The investment mark overrides the hidden one, but only in that section: Date Acq (column 8) is
// visible there and hidden elsewhere, while the format number (column 6) is hidden in both. A
// column out of range counts as not hidden.
bool frmActList::DefaultColHidden(int col) const {
    if (col < 0 || col >= kActListGridCols) return false;
    if (kColumns[col].investment && m_section == kInvestmentSection) return false;
    return kColumns[col].hidden;
}

// Restores widths and hidden marks only; the sort setting of each column stays as it is.
void frmActList::ResetColumns() {
    vb::FlexGrid& g = *flexActList;
    g.SetRedraw(false);
    for (int c = 0; c < kActListGridCols; ++c) {
        g.SetColWidth(c, DefaultColWidth(c));
        g.SetColHidden(c, DefaultColHidden(c));
    }
    g.SetRedraw(true);
    ShowCurrentRow();
}

// Widths only grow here. The heading is measured in the header's font and the cells in the view's,
// and rows hidden by a filter do not count.
void frmActList::FitTextColumns() {
    vb::FlexGrid& g = *flexActList;
    const QFontMetrics cells(flexActListView->font());
    const QFontMetrics header(flexActListView->horizontalHeader()->font());
    constexpr int kPadPx = 10; // the cell's margins and grid line
    for (int col : {4, 5}) {
        // A width kept from an earlier list (fewer or shorter names) grows too; a column the
        // user hid stays hidden.
        if (g.ColWidth(col) <= 0 || g.ColHidden(col)) continue;
        int widest = header.horizontalAdvance(g.TextMatrix(0, col));
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.RowHidden(r)) widest = std::max(widest, cells.horizontalAdvance(g.TextMatrix(r, col)));
        // With 15 twips to a pixel, a widest text of 71 pixels needs (71 + 10) * 15 = 1215 twips,
        // so a format column at its default 1200 is widened; 70 pixels give exactly 1200 and
        // change nothing.
        const int twips = (widest + kPadPx) * vb::TwipsPerPixel;
        if (twips > g.ColWidth(col)) g.SetColWidth(col, twips);
    }
}

void frmActList::LoadSettings() {
    const ShownScope scope(SettingsShown);
    SettingsShown.Clear();
    vb::FlexGrid& g = *flexActList;
    LoadListColumns(
        g, m_section, kActListGridCols, [](int n) { return KeyOf(n, "ColWidth"); },
        [](int n) { return KeyOf(n, "ColHidden"); });
    for (int n = 1; n <= kActListGridCols; ++n) {
        const long sort = ReadQMWinIniNum(m_section, KeyOf(n, "ColSort"), 0);
        // Zero, the default for a missing key, and values outside 1 to 7 leave the column's sort
        // alone. A valid one is only noted in m_savedSort, and showEvent does the sorting once the
        // grid has been filled.
        if (sort >= 1 && sort <= 7) {
            g.SetColSort(n - 1, int(sort));
            m_savedSort = true;
        }
    }
    LoadActListMenuSettings(*this, m_section, std::optional<bool>(m_section != kInvestmentSection));
    // As shown, defaults for keys the file lacks: a close that leaves them writes nothing.
    ShowSettings(SettingsShown, QMWinIniName(), ColumnsImage());
    ShowSettings(SettingsShown, QMWinIniName(), ActListMenuSettingsImage(*this, m_section));
}

// Used both for the record made at load and for the save, so the two hold the same keys and differ
// only where a column changed. Grid column 1 goes under "2ColWidth", "2ColHidden" and "2ColSort".
mv::SettingsImage frmActList::ColumnsImage() const {
    const vb::FlexGrid& g = *flexActList;
    mv::SettingsImage image;
    for (int n = 1; n <= kActListGridCols; ++n) {
        const int col = n - 1;
        image.push_back({m_section, KeyOf(n, "ColWidth"), vb::Str(g.ColWidth(col))});
        image.push_back(
            {m_section, KeyOf(n, "ColHidden"), g.ColHidden(col) ? QStringLiteral("1") : QStringLiteral("0")});
        image.push_back({m_section, KeyOf(n, "ColSort"), vb::Str(g.ColSort(col))});
    }
    return image;
}

void frmActList::SaveActListSettings() {
    SaveFormPosition(m_section, this);
    // One box for every setting of this close that was not stored.
    const SettingsBoxScope box;
    // The widths are read together: they are stored together.
    WriteShownSettings(SettingsShown, QMWinIniName(), ColumnsImage(), true);
    // The menu picks are the user's: one changed goes over what another copy stored, or is told.
    for (const SettingValue& v : ActListMenuSettingsImage(*this, m_section))
        SaveChoice(QMWinIniName(), v.section, v.key, v.value, false, &SettingsShown);
}

// Answers OK, Qualifier and Symbol here and leaves the other buttons to the shared
// ClickListButton. The answer strings are codes the driver reads, so they can't change on one side
// alone.
void frmActList::ClickButton(int index) {
    switch (index) {
    case 1:
        Answer(QStringLiteral("1"));
        break;
    case 5:
        if (cmdListBox[5]->isEnabled()) Answer(QStringLiteral("-1"));
        break;
    case 6:
        Answer(QStringLiteral("-2"));
        break;
    default:
        ClickListButton(index, QStringLiteral("Select Account List"));
        break;
    }
}

// Brings the view in line with the grid's current row. The view's model has no fixed rows: with
// one of them, grid row 5 is model row 4. When the current row is no account row, the selection is
// cleared.
void frmActList::ShowCurrentRow() {
    const vb::FlexGrid& g = *flexActList;
    const int row = g.Row();
    if (row < g.FixedRows() || row >= g.Rows()) {
        flexActListView->selectionModel()->clear();
        return;
    }
    // The column is clamped because a current column outside the grid would give an invalid index
    // and so no current row in the view.
    const QModelIndex index =
        flexActListView->model()->index(row - g.FixedRows(), std::clamp(g.Col(), 0, g.Cols() - 1));
    flexActListView->setCurrentIndex(index);
    // A list chosen by rows: the row comes into sight with its account name, whatever column
    // is current (a wide symbol or format column must not push the names out of view).
    flexActListView->scrollTo(flexActListView->model()->index(index.row(), 0));
}

// The part shared by the class, group and format filters, so that none of them brings back a row
// that Include Sold or the view leaves out. An empty format cell reads as format 0.
bool frmActList::RowPassesFormatAndView(int row) const {
    const vb::FlexGrid& g = *flexActList;
    return IncludeFormat(g.TextMatrix(row, 6).toInt(), mnuIncludeSold->isChecked() ? 1 : 0) &&
           ActMatchesView(g.TextMatrix(row, 12), g.TextMatrix(row, 13));
}

// Sets the mark of every account row, shown as well as hidden, so a new filter replaces the
// previous one instead of narrowing it further.
void frmActList::ApplyRowFilter(const std::function<bool(int)>& shown) {
    vb::FlexGrid& g = *flexActList;
    g.SetRedraw(false);
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        g.SetRowHidden(r, !shown(r));
    g.SetRedraw(true);
    ShowCurrentRow();
}

// Class choices count from 1 and class numbers from 0: choice 3 shows the rows whose class cell
// equals ClassNamebyNo(2). Outside 1 to 5 the rows are left as they are.
void frmActList::ShowOnlyClass(int k) {
    m_showClass = k;
    m_showGroup = m_showFormat = 0;
    if (k < 1 || k > 5) return;
    const QString name = ClassNamebyNo(qint16(k - 1));
    ApplyRowFilter([&](int r) { return flexActList->TextMatrix(r, 2) == name && RowPassesFormatAndView(r); });
}

void frmActList::ShowClassGroup(int g) {
    m_showGroup = g;
    m_showClass = m_showFormat = 0;
    ApplyRowFilter([&](int r) {
        return ClassGroupMatch(g, flexActList->TextMatrix(r, 2)) && RowPassesFormatAndView(r);
    });
}

// Matches on the format number in column 6, not on the format name in column 5; that column has to
// stay filled even though it is hidden by default.
void frmActList::ShowFormatGroup(int f) {
    m_showFormat = f;
    m_showClass = m_showGroup = 0;
    ApplyRowFilter([&](int r) {
        return FormatGroupMatch(f, qint16(flexActList->TextMatrix(r, 6).toInt())) &&
               RowPassesFormatAndView(r);
    });
}

void frmActList::ShowAllClasses() {
    m_showClass = m_showGroup = m_showFormat = 0;
    // Every row the format, the view and the symbol allow is shown again, whatever the
    // Include Sold check, so that no earlier choice keeps rows hidden.
    ReapplyChoice();
}

// A class, group or format choice takes precedence over the symbol, which counts only when all
// three numbers are zero.
void frmActList::ReapplyChoice() {
    if (m_showClass > 0) {
        ShowOnlyClass(m_showClass);
    } else if (m_showGroup > 0) {
        ShowClassGroup(m_showGroup);
    } else if (m_showFormat > 0) {
        ShowFormatGroup(m_showFormat);
    } else if (lblSymbol->text().isEmpty()) {
        ApplyRowFilter([&](int r) { return RowPassesFormatAndView(r); });
    } else {
        vb::FlexGrid& g = *flexActList;
        const bool includeSold = mnuIncludeSold->isChecked();
        // When no row of an included format has the symbol, found is false and FilterActList skips
        // the pattern, so the user sees the otherwise allowed accounts and not an empty list.
        const bool found = ActListHasSymbol(g, lblSymbol->text(), includeSold);
        g.SetRedraw(false);
        FilterActList(g, lblSymbol->text(), found, includeSold);
        g.SetRedraw(true);
        ShowCurrentRow();
    }
}

void frmActList::ToggleIncludeSold() {
    // The check is flipped before the filter runs, because the filters read it from the menu item.
    mnuIncludeSold->setChecked(!mnuIncludeSold->isChecked());
    ReapplyChoice();
}

void frmActList::SortByColumn(int col) {
    if (col < 0 || col >= flexActList->Cols()) return;
    ToggleListColSort(*flexActList, col);
    ApplyColSort();
}

void frmActList::HeaderClicked(int section) {
    // Header sections count from the first column that is not fixed, grid columns from the very
    // first.
    const int col = section + flexActList->FixedCols();
    SortByColumn(col);
}

void frmActList::ApplyColSort() {
    vb::FlexGrid& g = *flexActList;
    if (g.Rows() < 2) return;
    // Drawing is switched on again by ReturnToSortedRow, so a return added in between would leave
    // the grid frozen.
    g.SetRedraw(false);
    QVariant remembered;
    const int first = std::min(g.Row(), g.RowSel());
    // Sorting moves rows, so the account is remembered by its row data and not by its number. If
    // there is no current account row, this stays invalid and the first row becomes current after
    // the sort.
    if (first >= g.FixedRows() && first < g.Rows()) remembered = g.RowData(first);
    // The sort works on the selected range, hence all account rows and all columns, each with its
    // own ColSort.
    g.Select(g.FixedRows(), 0, g.Rows() - 1, kActListGridCols - 1);
    g.Sort(vb::flexSortUseColSort);
    ReturnToSortedRow(g, g.FixedRows(),
                      [&](int r) { return remembered.isValid() && g.RowData(r) == remembered; });
    ShowCurrentRow();
}

void frmActList::HideColumn(int col) {
    if (col < 0 || col >= flexActList->Cols()) return;
    HideListColumn(*flexActList, col, DefaultColWidth(col));
    ShowCurrentRow();
}

void frmActList::ShowAllColumns() {
    ShowAllListColumns(*flexActList, [this](int c) { return DefaultColWidth(c); });
    ShowCurrentRow();
}

void frmActList::ExportList() {
    ExportFlexList(*flexActList);
    ShowCurrentRow();
}

void frmActList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_savedSort) {
        // Cleared so that the stored sort is applied at the first showing only.
        m_savedSort = false;
        ApplyColSort();
    }
    ShowCurrentRow();
    flexActListView->setFocus();
}

void frmActList::closeEvent(QCloseEvent* event) {
    // Closed from the title bar: no answer.
    QDialog::closeEvent(event);
}

// Checks symbol and format but not the active dates; FilterActList applies those itself.
bool ActListHasSymbol(const vb::FlexGrid& grid, const QString& symbol, bool includeSold) {
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
        if (MatchPatternList(grid.TextMatrix(r, 4), symbol) &&
            IncludeFormat(grid.TextMatrix(r, 6).toInt(), includeSold ? 1 : 0))
            return true;
    return false;
}

// Sets every account row's mark anew. It does not hold the drawing or update the view's selection;
// ReapplyChoice does both around its call.
void FilterActList(vb::FlexGrid& grid, const QString& pattern, bool usePattern, bool includeSold) {
    const QString lowered = pattern.toLower();
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        bool matches = true;
        // Cell and pattern are both in lower case, which makes the match ignore case: the cell "
        // IBM " becomes "ibm" and fits the pattern "IB*", lowered to "ib*".
        if (usePattern) matches = vb::Like(grid.TextMatrix(r, 4).trimmed().toLower(), lowered);
        // Starts as hidden, so a row that fails the pattern needs no further test.
        bool hidden = true;
        if (matches)
            hidden = !IncludeFormat(grid.TextMatrix(r, 6).toInt(), includeSold ? 1 : 0) ||
                     !ActMatchesView(grid.TextMatrix(r, 12), grid.TextMatrix(r, 13));
        grid.SetRowHidden(r, hidden);
    }
}

} // namespace mv
