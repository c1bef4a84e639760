/*
 * Shows payees in a sortable modal list and returns the number of the chosen one, or a code for
 * cancel, set range or refresh. RunPayListWindow fills the window, runs it, turns the answer tag
 * of the O&K button into the result and then saves the layout. The grid holds the cells, widths
 * and sort orders with its header in row 0, while the view counts data rows from 0, so rows shift
 * by one between them. Saved sorts are read before there are rows and wait until the window is
 * shown.
 */
#include "payees/frmPayList.h"

#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/list_grid.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace mv {

namespace {

const QString kSection = QStringLiteral("Select Payee/Payor");
// Widths are in twips, the unit of the grid's columns; pixels are multiplied by TwipsPerPixel to
// match.
const int kDesignWidth[4] = {3600, 500, 600, 500};
// The default widths: the design widths, widened where this font needs more room for the
// headers and the kind labels.
int kDefaultWidth[4] = {3600, 500, 600, 500};
const char* const kHeaders[4] = {"Payee/Payor Name", "No", "Type", "Set#"};
const char* const kColItems[4] = {"&Payee/Payor", "&Number", "&Type", "&Set#"};

// Number and set columns sort by value and not as text, where "10" would come before "9".
bool IsNumericCol(int col) {
    return col == 1 || col == 3;
}

} // namespace

// Builds the grid first, then the view on it, the buttons and the menu. Settings are read last
// because they need the grid's columns.
frmPayList::frmPayList(QWidget* parent) : QDialog(parent), grid(std::make_unique<vb::FlexGrid>()) {
    setObjectName(QStringLiteral("frmPayList"));
    setWindowTitle(kSection);
    {
        const QFontMetrics fm(font());
        const int pad = 16 * TwipsPerPixel;
        const QString widest[4] = {QString(), QStringLiteral("999999"), QStringLiteral("Payee/Payor"),
                                   QStringLiteral("Set#9")};
        // The sample text is measured in pixels, turned into twips and padded by 16 pixels. At 15
        // twips per pixel a type label 70 pixels wide needs 70 * 15 + 240 = 1290, which replaces
        // the 600. The name column has no sample and keeps its design width.
        for (int c = 0; c < 4; ++c)
            kDefaultWidth[c] =
                std::max(kDesignWidth[c], fm.horizontalAdvance(widest[c]) * TwipsPerPixel + pad);
    }
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->SetCols(4);
    grid->SetRows(1);
    for (int c = 0; c < 4; ++c) {
        grid->SetTextMatrix(0, c, QString::fromLatin1(kHeaders[c]));
        grid->SetColWidth(c, kDefaultWidth[c]);
        grid->SetColDataType(c, IsNumericCol(c) ? vb::flexDTLong : vb::flexDTString);
    }
    grid->SetColEditable(0, false);
    flexPayList = NewPickListView(grid.get(), this, QStringLiteral("flexPayList"), QString());
    flexPayList->verticalHeader()->hide();
    flexPayList->setWordWrap(false);
    flexPayList->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    flexPayList->horizontalHeader()->setSectionsClickable(true);
    flexPayList->horizontalHeader()->setSortIndicatorShown(false);
    // Without tracking, mouse moves arrive only while a button is held, and the tips set in
    // eventFilter would not appear.
    flexPayList->setMouseTracking(true);
    flexPayList->viewport()->setMouseTracking(true);
    flexPayList->installEventFilter(this);
    flexPayList->viewport()->installEventFilter(this);
    flexPayList->horizontalHeader()->installEventFilter(this);
    flexPayList->horizontalHeader()->setMouseTracking(true);
    flexPayList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(flexPayList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PrepareMenu();
        // The position of this signal is relative to the viewport in a scrolling view, not to the
        // view's frame.
        mnuPopup->exec(flexPayList->viewport()->mapToGlobal(at));
    });
    connect(flexPayList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { SortByHeader(section); });
    connect(flexPayList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) Answer(QStringLiteral("1"));
    });
    // The scroll tip: the text of the first sorted column (or the name) of the row shown.
    connect(flexPayList->verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int value) {
        int col = 0;
        for (int c = 0; c < 4; ++c)
            if (grid->ColSort(c) != vb::flexSortNone) {
                col = c;
                break;
            }
        // The slider counts data rows from 0, and grid row 0 is the header.
        const int row = value + 1;
        if (row >= 1 && row < grid->Rows())
            QToolTip::showText(QCursor::pos(), grid->TextMatrix(row, col), flexPayList->verticalScrollBar());
    });

    // Buttons are numbered from 1, so the first entry is a filler.
    const char* captions[6] = {"", "O&K", "Cancel", "&Help", "&Menu", "&Use Set #..."};
    const char* tips[6] = {
        "", "", "", "Help for Payee Selection", "Opens Menu of Choices.", "Select by Set Number"};
    for (int i = 1; i <= 5; ++i) {
        cmdListBox[i] = NewCommandButton(this, QStringLiteral("cmdListBox"), i, captions[i], tips[i]);
        cmdListBox[i]->installEventFilter(this);
    }
    cmdListBox[1]->setDefault(true);
    // An empty tag counts as a cancel, so a window that closes without an answer returns 0.
    cmdListBox[1]->setProperty("Tag", QString());
    // Each way out leaves a word for RunPayListWindow: "1" takes the current row, "True" cancels,
    // "-1" asks for a set range and "-3" for a refresh.
    connect(cmdListBox[1], &QPushButton::clicked, this, [this] { Answer(QStringLiteral("1")); });
    connect(cmdListBox[2], &QPushButton::clicked, this, [this] { Answer(QStringLiteral("True")); });
    connect(cmdListBox[3], &QPushButton::clicked, this, [this] {
        CallHelp(QStringLiteral("Select Payee/Payor List"));
        cmdListBox[1]->setFocus();
    });
    connect(cmdListBox[4], &QPushButton::clicked, this, [this] { OpenMenuUnderButton(); });
    connect(cmdListBox[5], &QPushButton::clicked, this, [this] { Answer(QStringLiteral("-1")); });

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    auto action = [](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    // The text after the tab is only displayed as a key hint. The keys themselves are handled in
    // HandleKey, so a change has to be made in both places.
    mnuFind = action(mnuPopup, QStringLiteral("mnuFind"), QStringLiteral("&Find...\tCtrl+F"));
    mnuFindNext = action(mnuPopup, QStringLiteral("mnuFindNext"), QStringLiteral("Find &Next\tF3"));
    mnuRefresh = action(mnuPopup, QStringLiteral("mnuRefresh"), QStringLiteral("Refresh\tF5"));
    mnuSort = mnuPopup->addMenu(QStringLiteral("&Sort"));
    mnuSort->setObjectName(QStringLiteral("mnuSort"));
    mnuHide = mnuPopup->addMenu(QStringLiteral("Hi&de"));
    mnuHide->setObjectName(QStringLiteral("mnuHide"));
    for (int c = 0; c < 4; ++c) {
        mnuSortCol[c] =
            action(mnuSort, QStringLiteral("mnuSortCol_%1").arg(c), QString::fromLatin1(kColItems[c]));
        // Triggering a checkable item flips its mark by itself; PrepareMenu sets the marks from
        // the grid again before the menu opens.
        mnuSortCol[c]->setCheckable(true);
        connect(mnuSortCol[c], &QAction::triggered, this, [this, c] { SortByMenu(c); });
        mnuHideCol[c] =
            action(mnuHide, QStringLiteral("mnuHideCol_%1").arg(c), QString::fromLatin1(kColItems[c]));
        mnuHideCol[c]->setCheckable(true);
        connect(mnuHideCol[c], &QAction::triggered, this, [this, c] { HideColumn(c); });
    }
    mnuHideReset = action(mnuHide, QStringLiteral("mnuHideReset"), QStringLiteral("&Reset"));
    connect(mnuHideReset, &QAction::triggered, this, [this] { HideReset(); });
    mnushowonlymenu = mnuPopup->addMenu(QStringLiteral("Show &Only"));
    mnushowonlymenu->setObjectName(QStringLiteral("mnushowonlymenu"));
    const char* kinds[4] = {"", "Pay&ees\tCtrl+1", "Pay&ors\tCtrl+2", "Pa&yee/Payors\tCtrl+3"};
    for (int k = 1; k <= 3; ++k) {
        mnuShowOnlyType[k] = action(mnushowonlymenu, QStringLiteral("mnuShowOnlyType_%1").arg(k),
                                    QString::fromLatin1(kinds[k]));
        connect(mnuShowOnlyType[k], &QAction::triggered, this, [this, k] { ShowOnly(k); });
    }
    mnuShowOnlyAll =
        action(mnushowonlymenu, QStringLiteral("mnuShowOnlyAll"), QStringLiteral("&All Types\tCtrl+0"));
    connect(mnuShowOnlyAll, &QAction::triggered, this, [this] { ShowOnly(0); });
    mnuPrintList = action(mnuPopup, QStringLiteral("mnuPrintList"), QStringLiteral("Print &List"));
    mnuPrintScreen = action(mnuPopup, QStringLiteral("mnuPrintScreen"), QStringLiteral("&Print Screen"));
    mnuQualifier = action(mnuPopup, QStringLiteral("mnuQualifier"), QStringLiteral("&Use Set #...\tCtrl+U"));
    connect(mnuFind, &QAction::triggered, this, [this] { Find(); });
    connect(mnuFindNext, &QAction::triggered, this, [this] { FindNext(); });
    connect(mnuRefresh, &QAction::triggered, this, [this] { Answer(QStringLiteral("-3")); });
    connect(mnuPrintList, &QAction::triggered, this, [this] { PrintList(); });
    connect(mnuPrintScreen, &QAction::triggered, this, [this] { PrintFormRetry(this); });
    connect(mnuQualifier, &QAction::triggered, this, [this] { Answer(QStringLiteral("-1")); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The order on screen differs from the numbering: Menu and Use Set # stand before O&K, Cancel
    // and Help.
    for (int i : {4, 5, 1, 2, 3})
        buttons->addWidget(cmdListBox[i]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(flexPayList, 1);
    layout->addLayout(buttons);
    InstallFocusFeedback(this, {cmdListBox[1], cmdListBox[2], cmdListBox[3], cmdListBox[4], cmdListBox[5]});
    resize(TwipsToPx(kDefaultWidth[0] + kDefaultWidth[1] + kDefaultWidth[2] + kDefaultWidth[3] + 900),
           TwipsToPx(5200));
    LoadFormPosition(kSection, this, false, true);
    LoadSettings();
}

// The grid is a member and would be destroyed before QDialog deletes its child widgets. Deleting
// the view here keeps it from outliving its model.
frmPayList::~frmPayList() {
    // The view goes before the grid model it shows.
    delete flexPayList;
    flexPayList = nullptr;
}

// Restores widths and sort orders; the keys count from 1, so column 0 is ColWidth1 and ColSort1.
// Sorts are only noted in the grid here, since there are no rows to sort yet.
void frmPayList::LoadSettings() {
    const ShownScope scope(m_shown);
    int widths[4];
    bool anyWide = false;
    for (int c = 0; c < 4; ++c) {
        widths[c] = int(ReadQMWinIniNum(kSection, QStringLiteral("ColWidth%1").arg(c + 1), 0));
        // Widths are taken over as a set if at least one is above 100. With no keys stored all
        // four read 0, and applying them would hide every column. Stored widths of 3000, 0, 600
        // and 0 are applied as they are, so hidden columns stay hidden.
        if (widths[c] > 100) anyWide = true;
        const int s = int(ReadQMWinIniNum(kSection, QStringLiteral("ColSort%1").arg(c + 1), 0));
        // A value outside 1 to 7 is dropped, which leaves the column unsorted.
        if (s >= 1 && s <= 7) {
            grid->SetColSort(c, s);
            m_sortDue = true;
        }
    }
    if (anyWide)
        for (int c = 0; c < 4; ++c)
            grid->SetColWidth(c, widths[c]);
    // As shown, defaults for keys the file lacks: a close that leaves them writes nothing.
    ShowSettings(m_shown, QMWinIniName(), SettingsImage());
}

// Uses the same keys as LoadSettings and reads the grid as it stands. It is taken once after
// loading and again in Unload, so a new setting has to be added here and in LoadSettings.
mv::SettingsImage frmPayList::SettingsImage() const {
    mv::SettingsImage image;
    for (int c = 0; c < 4; ++c) {
        image.push_back({kSection, QStringLiteral("ColWidth%1").arg(c + 1), vb::Str(grid->ColWidth(c))});
        image.push_back({kSection, QStringLiteral("ColSort%1").arg(c + 1), vb::Str(grid->ColSort(c))});
    }
    return image;
}

// Puts entry i into grid row i + 1, below the header. The start row is already counted that way;
// one outside 1 to n is ignored. It has to run before the window is shown, because the saved sort
// is applied then.
void frmPayList::Fill(const PayListRequest& request) {
    setWindowTitle(request.title);
    grid->SetRedraw(false);
    const int n = int(request.rows.size());
    grid->SetRows(n + 1);
    for (int i = 0; i < n; ++i) {
        const auto& r = request.rows[size_t(i)];
        grid->SetTextMatrix(i + 1, 0, r.display);
        grid->SetTextMatrix(i + 1, 1, r.number);
        grid->SetTextMatrix(i + 1, 2, r.label);
        grid->SetTextMatrix(i + 1, 3, r.setText);
    }
    if (n > 0 && request.startRow >= 1 && request.startRow <= n) grid->SetRow(request.startRow);
    // Drawing is switched on again before the view is moved to the start row.
    grid->SetRedraw(true);
    ShowCurrent();
}

// Carries the grid's row over to the view, selects it and scrolls it to the middle. Code that
// moves the grid's row has to call this, or the user sees the old selection.
void frmPayList::ShowCurrent() {
    const int row = grid->Row();
    if (row < 1 || row >= grid->Rows()) return;
    const QModelIndex index = flexPayList->model()->index(row - 1, 0);
    flexPayList->setCurrentIndex(index);
    flexPayList->selectRow(row - 1);
    flexPayList->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// Asks the view and not the grid, because the view is where the user's clicks and arrow keys move
// the selection. Returns 0 if no row is current.
int frmPayList::CurrentRow() const {
    const QModelIndex index = flexPayList->currentIndex();
    return index.isValid() ? index.row() + 1 : 0;
}

void frmPayList::SetCurrentRow(int row) {
    if (row < 1 || row >= grid->Rows()) return;
    grid->SetRow(row);
    ShowCurrent();
}

QString frmPayList::AnswerTag() const {
    return cmdListBox[1]->property("Tag").toString();
}

// Gives empty text if there is no current row, which RunPayListWindow meets as a number that
// cannot be read.
QString frmPayList::CurrentNumberText() const {
    const int row = CurrentRow();
    return row >= 1 && row < grid->Rows() ? grid->TextMatrix(row, 1) : QString();
}

// The tag has to be in place before done ends the exec call in RunPayListWindow. The dialog result
// is Accepted even for a cancel, so only the tag tells the outcomes apart.
void frmPayList::Answer(const QString& tag) {
    cmdListBox[1]->setProperty("Tag", tag);
    hide();
    done(QDialog::Accepted);
}

void frmPayList::reject() {
    Answer(QStringLiteral("True"));
}

void frmPayList::closeEvent(QCloseEvent* event) {
    // Closed through the frame: no answer, which the driver reads as cancelled.
    cmdListBox[1]->setProperty("Tag", QString());
    // For a visible dialog QDialog's handling calls reject, which puts "True" in the tag.
    // RunPayListWindow reads that and the empty tag alike.
    QDialog::closeEvent(event);
}

void frmPayList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RunDueSort();
}

// Applies the sorts read by LoadSettings once, at the first showing, when Fill has put in the
// rows. Showing the window again does not sort again.
void frmPayList::RunDueSort() {
    if (!m_sortDue) return;
    m_sortDue = false;
    SortRoutine();
}

// Saves the window position and the layout. The flag makes a second call do nothing.
void frmPayList::Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    SaveFormPosition(kSection, this);
    WriteShownSettings(m_shown, QMWinIniName(), SettingsImage(), true);
}

// Sorts by one column and clears the orders of the others. Repeated calls alternate: an unsorted
// number column becomes numeric ascending, then numeric descending, then ascending again. An order
// other than the two ascending ones also leads to ascending.
void frmPayList::SortByMenu(int col) {
    const int now = grid->ColSort(col);
    int order;
    if (now == vb::flexSortGenericAscending)
        order = vb::flexSortGenericDescending;
    else if (now == vb::flexSortNumericAscending)
        order = vb::flexSortNumericDescending;
    else
        order = IsNumericCol(col) ? vb::flexSortNumericAscending : vb::flexSortGenericAscending;
    for (int c = 0; c < 4; ++c)
        grid->SetColSort(c, c == col ? order : vb::flexSortNone);
    SortRoutine();
}

void frmPayList::SortByHeader(int col) {
    // The header sorts the way the grid's own header sorting does: ascending first, then
    // the other way; the order is kept so that it is saved.
    SortByMenu(col);
}

// Sorts by all columns that have an order and keeps the same payee selected. Row numbers change in
// the sort, so the selected row is marked in its row data and looked up afterwards.
void frmPayList::SortRoutine() {
    // With fewer than two data rows there is nothing to reorder.
    if (grid->Rows() - 1 < 2) return;
    grid->SetRedraw(false);
    const int selected = CurrentRow();
    // Marks of an earlier sort are wiped first, or the search below could stop at the wrong row.
    for (int r = 1; r < grid->Rows(); ++r)
        grid->SetRowData(r, QVariant());
    if (selected >= 1) grid->SetRowData(selected, 1);
    std::vector<std::pair<int, int>> orders;
    // The sort keys are listed from left to right. Several can be present after LoadSettings,
    // while SortByMenu leaves just one.
    for (int c = 0; c < 4; ++c)
        if (grid->ColSort(c) != vb::flexSortNone) orders.emplace_back(c, grid->ColSort(c));
    grid->SortRows(1, grid->Rows() - 1, orders);
    int marked = 0;
    for (int r = 1; r < grid->Rows() && !marked; ++r)
        if (grid->RowData(r).toInt() == 1) marked = r;
    grid->SetRedraw(true);
    // Without a selection before the sort there is no mark, and the view is not moved.
    if (marked) {
        grid->SetRow(marked);
        grid->SetCol(0);
        ShowCurrent();
    }
}

// Toggles the column; a width of 100 or less counts as hidden. Showing it again uses the default
// width, so a name column dragged to 4200 and hidden comes back at its default of 3600.
void frmPayList::HideColumn(int col) {
    grid->SetColWidth(col, grid->ColWidth(col) > 100 ? 0 : kDefaultWidth[col]);
}

void frmPayList::HideReset() {
    for (int c = 0; c < 4; ++c)
        grid->SetColWidth(c, kDefaultWidth[c]);
}

// Filters by setting the height of unwanted rows to 0; they stay in the grid and keep their row
// numbers. Rows of type "Payee/Payor" remain under each kind, and kind 0 shows all. Every data row
// is set anew, so a change from Payees to Payors needs no reset between.
void frmPayList::ShowOnly(int kind) {
    // The header's height serves as the normal one, because a data row may already be hidden at 0.
    const int height = grid->RowHeight(0);
    const QString label = PayeeTypeLabel(kind);
    grid->SetRedraw(false);
    for (int r = 1; r < grid->Rows(); ++r) {
        const QString type = grid->TextMatrix(r, 2);
        const bool keep = kind == 0 || type == label || type == QLatin1String("Payee/Payor");
        grid->SetRowHeight(r, keep ? height : 0);
    }
    grid->SetRedraw(true);
}

// Must run before the menu opens. A mark under Hide means the column is hidden, by the same limit
// of 100 that HideColumn uses.
void frmPayList::PrepareMenu() {
    for (int c = 0; c < 4; ++c) {
        mnuHideCol[c]->setChecked(grid->ColWidth(c) <= 100);
        mnuSortCol[c]->setChecked(grid->ColSort(c) != vb::flexSortNone);
    }
}

void frmPayList::OpenMenuUnderButton() {
    PrepareMenu();
    // The menu opens at the button's lower right corner.
    const QPoint at = cmdListBox[4]->mapToGlobal(QPoint(cmdListBox[4]->width(), cmdListBox[4]->height()));
    mnuPopup->exec(at);
}

// Starts a new search, while FindNext passes true to carry on with what m_find holds. The view is
// then moved to the grid's row.
void frmPayList::Find() {
    FindInFlexList(*grid, m_find, false);
    ShowCurrent();
}

void frmPayList::FindNext() {
    FindInFlexList(*grid, m_find, true);
    ShowCurrent();
}

void frmPayList::PrintList() {
    PrintFlexList(*grid, windowTitle());
}

// Keys for the whole window, reached from the list and the buttons through eventFilter and from
// the dialog through keyPressEvent. True means the key is used up.
bool frmPayList::HandleKey(QKeyEvent* event) {
    const auto mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const int key = event->key();
    if (ctrl && alt && key == Qt::Key_P) {
        PrintFormRetry(this);
        return true;
    }
    if (ctrl && !alt) {
        switch (key) {
        case Qt::Key_F:
            Find();
            return true;
        case Qt::Key_M:
            OpenMenuUnderButton();
            return true;
        case Qt::Key_U:
            Answer(QStringLiteral("-1"));
            return true;
        case Qt::Key_1:
            ShowOnly(1);
            return true;
        case Qt::Key_2:
            ShowOnly(2);
            return true;
        case Qt::Key_3:
            ShowOnly(3);
            return true;
        case Qt::Key_0:
            ShowOnly(0);
            return true;
        default:
            break;
        }
    }
    // From here on keys count only without Ctrl, Alt or Shift, so Shift+F3 is left to Qt. The
    // Enter key of the keypad still passes, since its keypad modifier is not tested.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) return false;
    switch (key) {
    case Qt::Key_F1:
        CallHelp(QStringLiteral("Select Payee/Payor List"));
        return true;
    case Qt::Key_F3:
        FindNext();
        return true;
    case Qt::Key_F5:
        Answer(QStringLiteral("-3"));
        return true;
    case Qt::Key_Menu:
        OpenMenuUnderButton();
        return true;
    // Keys pressed on the buttons come through here as well, so Enter takes the current row
    // wherever the focus is.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Answer(QStringLiteral("1"));
        return true;
    case Qt::Key_Escape:
        Answer(QStringLiteral("True"));
        return true;
    default:
        return false;
    }
}

// Sees the events of the list, its viewport, its header and the buttons before they do. It handles
// the keys, the copying of a cell and the tips; other events go on to QDialog.
bool frmPayList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Home and End go to the first and last row here; left to the table view they would move
        // between columns. This must come before HandleKey and the view's own handling.
        if (watched == flexPayList && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (key->key() == Qt::Key_Home && grid->Rows() > 1) {
                SetCurrentRow(1);
                return true;
            }
            if (key->key() == Qt::Key_End && grid->Rows() > 1) {
                SetCurrentRow(grid->Rows() - 1);
                return true;
            }
        }
        if (HandleKey(key)) return true;
        // On a button a letter clicks the first visible button with that access key.
        for (int i = 1; i <= 5; ++i)
            if (watched == cmdListBox[i] && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                key->text().size() == 1) {
                const QChar letter = key->text().at(0).toUpper();
                for (int j = 1; j <= 5; ++j) {
                    const QString caption = cmdListBox[j]->text();
                    // The access key is the letter after the ampersand: "O&K" has it at 1, so K
                    // matches. A caption without one, such as "Cancel", gives -1 and is passed
                    // over.
                    const int amp = int(caption.indexOf(QLatin1Char('&')));
                    if (cmdListBox[j]->isVisible() && amp >= 0 && amp + 1 < caption.size() &&
                        caption.at(amp + 1).toUpper() == letter) {
                        cmdListBox[j]->click();
                        return true;
                    }
                }
            }
    } else if (event->type() == QEvent::KeyRelease && watched == flexPayList) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The copy is made when C comes up with Ctrl still down.
        if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)) {
            const int row = CurrentRow();
            // The column of an invalid index is -1, which is raised to 0. Without a current row
            // the clipboard is left as it was.
            const int col = std::max(0, flexPayList->currentIndex().column());
            if (row >= 1) {
                ClipboardClear();
                ClipboardSetText(grid->TextMatrix(row, col));
            }
            return true;
        }
    } else if (event->type() == QEvent::MouseMove && grid->Rows() > 1) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Stays empty for a cell whose text fits, which clears the tip left by the previous cell.
        QString tip;
        if (watched == flexPayList->horizontalHeader()) {
            tip = QStringLiteral("Click headers to sort columns.");
            if (flexPayList->horizontalHeader()->toolTip() != tip)
                flexPayList->horizontalHeader()->setToolTip(tip);
        } else if (watched == flexPayList->viewport() && mouse->buttons() == Qt::NoButton) {
            const QModelIndex index = flexPayList->indexAt(mouse->position().toPoint());
            if (index.isValid()) {
                const QString text = grid->TextMatrix(index.row() + 1, index.column());
                // Only cut-off text gets a tip: 250 pixels of text in a 200 pixel column does, 150
                // pixels does not.
                if (flexPayList->fontMetrics().horizontalAdvance(text) >
                    flexPayList->columnWidth(index.column()))
                    tip = text;
            }
            if (flexPayList->viewport()->toolTip() != tip) flexPayList->viewport()->setToolTip(tip);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPayList::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(event)) return;
    QDialog::keyPressEvent(event);
}

// Returns the chosen payee's number, 0 for a cancel, -1 to set the range or -3 to refresh. Acting
// on -1 and -3 is left to the caller, as the window is gone by then.
qint32 RunPayListWindow(const PayListRequest& request) {
    frmPayList window;
    window.Fill(request);
    window.exec();
    const QString tag = window.AnswerTag();
    qint32 result = 0;
    if (tag.isEmpty() || tag == QLatin1String("True")) {
        result = 0;
    } else if (tag == QLatin1String("-1")) {
        result = -1;
    } else if (tag == QLatin1String("-3")) {
        result = -3;
    } else {
        bool ok = false;
        // The number comes from the row's "No" cell and not from its place in the list, so sorting
        // does not affect the result.
        const QString number = window.CurrentNumberText().trimmed();
        result = number.toInt(&ok);
        if (!ok) {
            // O&K in an empty list: the row holds no number.
            vb::MsgBox(ErrorNumberText(13), vb::vbOKOnly);
            result = 0;
        }
    }
    // Runs for each outcome, so layout changes are kept after a cancel as well.
    window.Unload();
    return result;
}

} // namespace mv
