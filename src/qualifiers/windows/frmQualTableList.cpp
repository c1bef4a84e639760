/*
 * Runs the modal window in which the user picks one of an entity's qualifier tables. The
 * constructor builds the widgets, restores position, columns and sorts, then loads the file: raw
 * rows go into a hidden grid, and name, joined qualifiers and owner into the visible one, whose
 * row 0 is the heading. Buttons, keys and a double click on a table all go through ClickButton,
 * and the current row of the visible grid is the selection. Outcome records how the window ended.
 * SelectQualTable reads that marker and the current row once exec returns, and then saves the
 * settings.
 */
#include "qualifiers/windows/frmQualTableList.h"

#include "accounts/select/list_window_parts.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "qualifiers/acct_qualifier.h"
#include "qualifiers/qual_table_file.h"
#include "qualifiers/windows/frmEditQualTable.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"
#include "ui/toolkit/flex_helpers.h"
#include "ui/toolkit/list_grid.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace mv {

namespace {
// One string serves as window title, INI section and help topic, so rewording it also cuts users
// off from their saved position, widths and sorts.
const QString kSection = QStringLiteral("Select Qualifier Table");
const char* const kHeaders[3] = {"Table Name", "Qualifier", "Family/Entity"};
// Shared by the Sort and Hide menus; the index is the grid column, so the order must match
// kHeaders and kDefaultWidths.
const char* const kMenuCaptions[3] = {"&Table Name", "&Qualifer", "&Family/Entity"};
} // namespace

// The order matters: widgets and menus first, then the path and owner, then the grid's shape and
// saved columns, and the rows last, because each stage uses what the one before it set up.
frmQualTableList::frmQualTableList(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQualTableList"));
    setWindowTitle(kSection);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    flexTableListView = NewListGridView(this, flexTableList, QStringLiteral("flexTableList"));
    SetPickListView(flexTableListView);
    flexTableListView->verticalHeader()->hide();
    flexTableListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // This grid gets no view. It keeps the cells as read from the file, while flexTableList holds
    // the three columns made from them.
    grdQualHidden = new vb::FlexGrid(this);
    grdQualHidden->setObjectName(QStringLiteral("grdQualHidden"));

    // Slot 0 is a filler, so that a button's number is also its index here and in cmdListBox.
    const char* captions[] = {"", "O&K", "Cancel", "&Help", "&Menu", "&Edit"};
    const char* tips[] = {"", "", "", "Help for Account Selection", "Opens Menu of Choices.", "Edit Qualifier Table"};
    for (int i = 1; i <= 5; ++i) {
        cmdListBox[size_t(i)] =
            NewListButton(this, i, captions[i], tips[i], [this](int index) { ClickButton(index); });
        cmdListBox[size_t(i)]->installEventFilter(this);
    }
    cmdListBox[1]->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // On screen the order is Edit, Menu, OK, Cancel, Help. The tab chain below follows the same
    // sequence, so change both together.
    for (int i : {5, 4, 1, 2, 3})
        buttons->addWidget(cmdListBox[size_t(i)]);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 4, 4);
    layout->addWidget(flexTableListView, 1);
    layout->addLayout(buttons);
    setTabOrder(flexTableListView, cmdListBox[5]);
    for (auto [a, b] : {std::pair{5, 4}, {4, 1}, {1, 2}, {2, 3}})
        setTabOrder(cmdListBox[size_t(a)], cmdListBox[size_t(b)]);
    InstallFocusFeedback(this, {cmdListBox[1], cmdListBox[2], cmdListBox[3], cmdListBox[4], cmdListBox[5]});

    mnuPopup = new QMenu(QStringLiteral("PopUp"), this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    mnuSort = mnuPopup->addMenu(QStringLiteral("&Sort"));
    mnuSort->setObjectName(QStringLiteral("mnuSort"));
    mnuHide = mnuPopup->addMenu(QStringLiteral("Hi&de"));
    mnuHide->setObjectName(QStringLiteral("mnuHide"));
    for (int i = 0; i < 3; ++i) {
        mnuSortCol[size_t(i)] = mnuSort->addAction(QString::fromLatin1(kMenuCaptions[i]));
        mnuSortCol[size_t(i)]->setObjectName(QStringLiteral("mnuSortCol_%1").arg(i));
        connect(mnuSortCol[size_t(i)], &QAction::triggered, this, [this, i] { SortMenu(i); });
        mnuHideCol[size_t(i)] = mnuHide->addAction(QString::fromLatin1(kMenuCaptions[i]));
        mnuHideCol[size_t(i)]->setObjectName(QStringLiteral("mnuHideCol_%1").arg(i));
        mnuHideCol[size_t(i)]->setCheckable(true);
        connect(mnuHideCol[size_t(i)], &QAction::triggered, this, [this, i] { HideMenu(i); });
    }
    mnuHide->addSeparator();
    mnuHideReset = mnuHide->addAction(QStringLiteral("&Reset"));
    mnuHideReset->setObjectName(QStringLiteral("mnuHideReset"));
    connect(mnuHideReset, &QAction::triggered, this, [this] { ResetColumns(); });
    mnuPrintList = mnuPopup->addAction(QStringLiteral("Print &List"));
    mnuPrintList->setObjectName(QStringLiteral("mnuPrintList"));
    connect(mnuPrintList, &QAction::triggered, this, [this] { PrintList(); });
    mnuPrintScreen = mnuPopup->addAction(QStringLiteral("&Print Screen"));
    mnuPrintScreen->setObjectName(QStringLiteral("mnuPrintScreen"));
    connect(mnuPrintScreen, &QAction::triggered, this, [this] { PrintFormRetry(this); });

    // Key events are matched against the view itself, while tool tip events arrive at the
    // viewports of the list and its header, so all three need the filter.
    flexTableListView->installEventFilter(this);
    flexTableListView->viewport()->installEventFilter(this);
    flexTableListView->horizontalHeader()->viewport()->installEventFilter(this);
    connect(flexTableListView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { HeaderClicked(section); });
    connect(flexTableListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowPopup(flexTableListView->viewport()->mapToGlobal(pos)); });
    connect(flexTableList, &vb::FlexGrid::DblClick, this, [this] {
        // Row 0 is the heading; a double click there, or with no table listed, must not act as OK.
        if (flexTableList->Row() < 1) return;
        ClickButton(1);
        WaitSeconds(0.2);
    });
    InstallListScrollTip(flexTableListView, flexTableList, ListTipText::Stored);

    // Opening.
    GetQualTablePath(FilePath, OwnerName);
    SetDesignSize(this, 5490, 3675);
    LoadFormPosition(kSection, this, false, true);
    setWindowTitle(kSection + QStringLiteral(" - ") + OwnerName);
    grdQualHidden->SetFixedRows(0);
    grdQualHidden->SetFixedCols(0);
    grdQualHidden->SetRows(0);
    grdQualHidden->SetCols(0);
    vb::FlexGrid& g = *flexTableList;
    g.SetFixedCols(0);
    g.SetFixedRows(1);
    g.SetCols(3);
    g.SetRows(1);
    for (int c = 0; c < 3; ++c) {
        g.SetTextMatrix(0, c, QString::fromLatin1(kHeaders[c]));
        g.SetColWidth(c, kDefaultWidths[c]);
        g.SetColDataType(c, vb::flexDTString);
    }
    const ShownScope scope(m_shown);
    int widths[3] = {0, 0, 0};
    bool anyWide = false;
    for (int n = 1; n <= 3; ++n) {
        widths[n - 1] = int(ReadQMWinIniNum(kSection, QStringLiteral("ColWidth") + QString::number(n), 0));
        // A width of 100 or less counts as hidden. Saved widths are applied only if at least one
        // is larger, so the list never opens with every column hidden: 0, 0, 0 (no keys yet) keeps
        // the defaults, while 2700, 0, 2600 opens with the Qualifier column hidden.
        if (widths[n - 1] > 100) anyWide = true;
        const long code = ReadQMWinIniNum(kSection, QStringLiteral("ColSort") + QString::number(n), 0);
        // Anything outside 1 to 7, including the 0 of a missing key, leaves the column unsorted.
        // The sort itself waits for the first showEvent, since no rows are loaded yet.
        if (code >= 1 && code <= 7) {
            g.SetColSort(n - 1, int(code));
            m_sortPending = true;
        }
    }
    if (anyWide)
        for (int c = 0; c < 3; ++c)
            g.SetColWidth(c, widths[c]);
    // As shown, defaults for keys the file lacks: a close that leaves them writes nothing.
    ShowSettings(m_shown, QMWinIniName(), SettingsImage());
    LoadQualTableList();
}

frmQualTableList::~frmQualTableList() = default;

// Refills both grids from the file and makes the table named by GetQualTableName current. If the
// read fails, it returns before touching either grid, so the old list stays.
void frmQualTableList::LoadQualTableList() {
    QualTableRows rows;
    if (!LoadQualTableRows(FilePath, rows)) return;
    grdQualHidden->SetRows(0);
    grdQualHidden->SetCols(0);
    // No tables left (the editor removed them, or the file is gone): the list shows none, so
    // that a table that no longer exists cannot be chosen.
    if (rows.empty()) {
        // One row means the heading alone. AcceptQualTable and SelectQualTable both treat that as
        // nothing to choose.
        flexTableList->SetRows(1);
        return;
    }
    grdQualHidden->SetCols(int(rows.front().size()));
    grdQualHidden->SetRows(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
            grdQualHidden->SetTextMatrix(r, c, rows[size_t(r)].at(c));
    vb::FlexGrid& g = *flexTableList;
    g.SetRedraw(false);
    // One row more than the file has, for the heading: three tables give four grid rows, and file
    // row 0 lands in grid row 1.
    g.SetRows(int(rows.size()) + 1);
    CopyFlexColumn(*grdQualHidden, g, 0, 0, 0, 1);
    for (int r = 0; r < int(rows.size()); ++r) {
        g.SetTextMatrix(r + 1, 2, OwnerName);
        g.SetTextMatrix(r + 1, 1, JoinRowQualifiers(rows[size_t(r)]));
    }
    g.SetRedraw(true);
    // A stored name that is empty or no longer listed gives 0, and the first table becomes current
    // instead.
    const int row = FindQualTableRow(GetQualTableName());
    g.SetRow(row < 1 ? 1 : row);
    ShowCurrentRow();
}

// Compares names without regard to case and returns the first match. 0 can mean "not found"
// because row 0 is the heading and never a table.
int frmQualTableList::FindQualTableRow(const QString& name) const {
    const vb::FlexGrid& g = *flexTableList;
    if (name.isEmpty() || g.Rows() < 2) return 0;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 0).toUpper() == name.toUpper()) return r;
    return 0;
}

// Sorts the table rows by every column that carries a sort code, handing the columns over from
// left to right, and keeps the same table current.
void frmQualTableList::SortQualTableList() {
    vb::FlexGrid& g = *flexTableList;
    if (g.Rows() < 2) return;
    g.SetRedraw(false);
    // Row numbers change in the sort, so the current table is remembered by name and looked up
    // again afterwards.
    const QString noted = g.Row() >= 1 && g.Row() < g.Rows() ? g.TextMatrix(g.Row(), 0) : QString();
    std::vector<std::pair<int, int>> orders;
    for (int c = 0; c < 3; ++c)
        if (g.ColSort(c) != vb::flexSortNone) orders.emplace_back(c, g.ColSort(c));
    if (!orders.empty()) g.SortRows(1, g.Rows() - 1, orders);
    ReturnToSortedRow(g, 1, [&](int r) { return g.TextMatrix(r, 0) == noted; });
    ShowCurrentRow();
}

// Carries the grid's current row over to the view. The view's model does not count the heading, so
// grid row 1 is model row 0. With only the heading present nothing is selected.
void frmQualTableList::ShowCurrentRow() {
    const vb::FlexGrid& g = *flexTableList;
    if (g.Row() < 1 || g.Row() >= g.Rows()) return;
    const QModelIndex index = flexTableListView->model()->index(g.Row() - 1, 0);
    flexTableListView->setCurrentIndex(index);
    flexTableListView->scrollTo(index);
}

// Closes only for an empty list or a table that has qualifiers. An empty list is accepted with an
// empty Outcome, which the caller reads as no choice. For a table without qualifiers the user is
// asked about editing it, and the window stays open whatever the answer.
void frmQualTableList::AcceptQualTable() {
    vb::FlexGrid& g = *flexTableList;
    if (g.Rows() < 2) {
        Outcome.clear();
        done(QDialog::Accepted);
        return;
    }
    const int r = g.Row();
    if (r >= 1 && !g.TextMatrix(r, 1).isEmpty()) {
        Outcome = QStringLiteral("1");
        hide();
        done(QDialog::Accepted);
        return;
    }
    const int answer = vb::MsgBox(QStringLiteral("No qualifiers in selected table:\r\n") + g.TextMatrix(r, 0) +
                                      QStringLiteral("\r\n\r\nEdit Qualifier Table?"),
                                  vb::vbYesNoCancel | vb::vbQuestion);
    if (answer == vb::vbYes) ClickButton(5);
    // The marker is set although the window stays open. Cancel overwrites it with "True" and
    // closeEvent clears it, so leaving either way still chooses nothing.
    Outcome = QStringLiteral("1");
}

void frmQualTableList::ClickButton(int index) {
    switch (index) {
    case 1:
        AcceptQualTable();
        break;
    case 2:
        // SelectQualTable compares with exactly this text to recognise a cancel.
        Outcome = QStringLiteral("True");
        hide();
        done(QDialog::Rejected);
        break;
    case 3:
        CallHelp(kSection);
        cmdListBox[1]->setFocus();
        break;
    case 4: {
        QPushButton* b = cmdListBox[4];
        ShowPopup(b->mapToGlobal(b->rect().bottomRight()));
        break;
    }
    case 5: {
        // The reload moves the current row to the stored table, so the row the user was on is
        // noted by name and restored. If the editor removed or renamed that table, the reload's
        // choice stands.
        const QString noted = flexTableList->Row() >= 1 ? flexTableList->TextMatrix(flexTableList->Row(), 0) : QString();
        ShowEditQualTable(this);
        LoadQualTableList();
        if (const int row = FindQualTableRow(noted); row > 0) {
            flexTableList->SetRow(row);
            ShowCurrentRow();
        }
        break;
    }
    default:
        break;
    }
}

// Sorts by one column alone and flips its direction on repeated picks. The old code must be read
// before the loop clears it: codes 1 and 3 turn to descending, anything else, including unsorted,
// to ascending.
void frmQualTableList::SortMenu(int col) {
    vb::FlexGrid& g = *flexTableList;
    const int code = g.ColSort(col);
    for (int c = 0; c < 3; ++c)
        g.SetColSort(c, vb::flexSortNone);
    g.SetColSort(col, code == 1 || code == 3 ? vb::flexSortGenericDescending : vb::flexSortGenericAscending);
    SortQualTableList();
}

void frmQualTableList::HeaderClicked(int col) {
    SortMenu(col);
    // SortMenu has just set the column's new code, so the arrow is derived from it and not tracked
    // separately.
    flexTableListView->horizontalHeader()->setSortIndicatorShown(true);
    flexTableListView->horizontalHeader()->setSortIndicator(
        col, flexTableList->ColSort(col) == vb::flexSortGenericDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void frmQualTableList::HideMenu(int col) {
    vb::FlexGrid& g = *flexTableList;
    // A column dragged to another width does not get it back: 3200 hides to 0, and the next pick
    // shows the default.
    g.SetColWidth(col, g.ColWidth(col) > 100 ? 0 : kDefaultWidths[col]);
}

// Brings hidden columns back too, but leaves the sorts alone.
void frmQualTableList::ResetColumns() {
    for (int c = 0; c < 3; ++c)
        flexTableList->SetColWidth(c, kDefaultWidths[c]);
}

void frmQualTableList::PrintList() {
    PrintFlexList(*flexTableList, windowTitle());
}

void frmQualTableList::ShowPopup(const QPoint& globalPos) {
    // The check marks are worked out from the widths at each opening, because Reset, a drag or the
    // saved settings can change a width without going through HideMenu. The limit of 100 must stay
    // the same as there.
    for (int c = 0; c < 3; ++c)
        mnuHideCol[size_t(c)]->setChecked(flexTableList->ColWidth(c) <= 100);
    mnuPopup->popup(globalPos);
}

// Key numbers start at 1 and columns at 0, so ColWidth1 belongs to column 0, as in the
// constructor's reads. The same image is taken at opening and at closing, which lets the close
// compare the two.
mv::SettingsImage frmQualTableList::SettingsImage() const {
    mv::SettingsImage image;
    for (int n = 1; n <= 3; ++n) {
        image.push_back({kSection, QStringLiteral("ColWidth") + QString::number(n),
                         vb::Str(flexTableList->ColWidth(n - 1))});
        image.push_back({kSection, QStringLiteral("ColSort") + QString::number(n),
                         vb::Str(flexTableList->ColSort(n - 1))});
    }
    return image;
}

// Called after the window has closed, while its grid still exists, so a cancelled window keeps its
// layout as well.
void frmQualTableList::SaveSettings() {
    SaveFormPosition(kSection, this);
    WriteShownSettings(m_shown, QMWinIniName(), SettingsImage(), true);
}

// Returns true when the key was used up. The test for Ctrl is exact, so Ctrl+Shift+E does not open
// the editor; 93 is the code eventFilter passes for the Menu key.
bool frmQualTableList::HandleKeyDown(int key, int shift) {
    const bool ctrl = shift == 2;
    if (ctrl && key == 'E') {
        ClickButton(5);
        return true;
    }
    if ((ctrl && key == 'M') || key == 93) {
        ClickButton(4);
        return true;
    }
    if (key == 112) {
        ClickButton(3);
        return true;
    }
    KeyDownPrintForm(key, shift);
    return false;
}

bool frmQualTableList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const int key = e->key() == Qt::Key_Menu ? 93 : vb::VirtualKeyOf(e->key());
        const int shift = vb::ShiftStateOf(e->modifiers());
        if (watched == flexTableListView) {
            vb::FlexGrid& g = *flexTableList;
            // Home and End move between the first and last table, not between columns, and are
            // used up even when the list is empty. With four grid rows, End goes to row 3.
            if (e->key() == Qt::Key_Home || e->key() == Qt::Key_End) {
                if (g.Rows() > 1) {
                    g.SetRow(e->key() == Qt::Key_Home ? 1 : g.Rows() - 1);
                    ShowCurrentRow();
                }
                return true;
            }
            return HandleKeyDown(key, shift);
        }
        if (qobject_cast<QPushButton*>(watched)) {
            if (HandleKeyDown(key, shift)) return true;
            const QString text = e->text();
            // With a button focused, a plain letter works like its Alt shortcut: K clicks OK, E
            // opens the editor. Cancel is left out as its caption has no marked letter. A letter
            // that matches nothing is swallowed.
            if (shift == 0 && text.size() == 1 && text.at(0).isLetter()) {
                const int letter = UCaseKeyAscii(text.at(0).unicode());
                for (int i : {1, 3, 4, 5}) {
                    QPushButton* b = cmdListBox[size_t(i)];
                    if (b->isVisible() && b->isEnabled() && AccelKeyOf(b) == letter) {
                        ClickButton(i);
                        return true;
                    }
                }
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyRelease && watched == flexTableListView) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_C && e->modifiers() == Qt::ControlModifier) {
            CopyFlexCell(*flexTableList, flexTableList->Row(), flexTableList->Col());
            return true;
        }
    } else if (event->type() == QEvent::ToolTip) {
        if (ShowListGridTip(flexTableListView, *flexTableList, watched, static_cast<QHelpEvent*>(event),
                            ListTipText::Stored))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmQualTableList::keyPressEvent(QKeyEvent* event) {
    // Escape goes through the Cancel button because QDialog's own handling would close the window
    // without setting Outcome, which may still hold "1" from a refused OK.
    if (event->key() == Qt::Key_Escape) {
        ClickButton(2);
        return;
    }
    if (HandleKeyDown(vb::VirtualKeyOf(event->key()), vb::ShiftStateOf(event->modifiers()))) return;
    QDialog::keyPressEvent(event);
}

void frmQualTableList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can be shown more than once, for instance after being hidden; the saved sort is
    // applied the first time only, so it does not undo a later choice.
    if (!m_activated) {
        m_activated = true;
        if (m_sortPending) {
            m_sortPending = false;
            SortQualTableList();
        }
    }
    ShowCurrentRow();
    flexTableListView->setFocus();
}

void frmQualTableList::closeEvent(QCloseEvent* event) {
    // The close box chooses nothing, even after an OK that was refused on an empty table.
    Outcome.clear();
    QDialog::closeEvent(event);
}

void SelectQualTable(QString& tableName, QString& qualifierList, QWidget* parent) {
    frmQualTableList window(parent);
    window.exec();
    const vb::FlexGrid& g = *window.flexTableList;
    const int row = g.Row();
    // No table is chosen after the close box or an accepted empty list (both ""), after Cancel
    // ("True"), or when the current row is the heading or out of range.
    if (window.Outcome.isEmpty() || window.Outcome == QLatin1String("True") || row < 1 || row >= g.Rows()) {
        tableName.clear();
    } else {
        tableName = g.TextMatrix(row, 0);
        qualifierList = g.TextMatrix(row, 1);
    }
    window.SaveSettings();
}

} // namespace mv
