/*
 * Shows the positions of the open statement in a modeless window, drawn from a grid that
 * PositionsGrid() supplies and that outlives the window. ShowPositions creates the window on
 * demand and keeps it in Form(); the constructor builds the view and menus and ends in Load, which
 * fills the grid only while Loaded() is false. Saving, printing, copying and sorting work on that
 * shared grid rather than on the view, so view rows and columns are turned into grid ones by
 * adding the fixed counts. Closing or destroying the window clears Loaded(), and a newly built
 * window then fills the grid again.
 */
#include "review/frmMVPositions.h"

#include "engine/readers/reader_hooks.h"
#include "platform/desktop/chooser.h"
#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "review/positions_store.h"
#include "review/review_delegate.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/strings.h"
#include "ui/toolkit/FrmPrint.h"
#include "ui/toolkit/excel_export.h"
#include "ui/toolkit/flex_helpers.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QCursor>
#include <QToolTip>
#include <QScrollBar>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace mv {

namespace {

// One text serves as the window title, the key of the saved window position and the help topic, so
// changing it affects all three.
const QString kSection = QStringLiteral("Maravel Positions");
constexpr int kDateType = 7; // the grid's date data type
// The two filters differ only in the order of their pairs. GetOutputFileName asks for filter index
// 1 in both cases, so the pair placed first is the type the dialog starts with.
const QString kSaveAsFilter =
    QStringLiteral("Comma delimited *.csv|*.csv|Prn files *.prn|*.prn|Text files *.txt|*.txt|XLS files "
                   "*.xls|*.xls|All files *.*|*.*");
const QString kSaveAsXLSFilter =
    QStringLiteral("XLS files *.xls|*.xls|Comma delimited *.csv|*.csv|Prn files *.prn|*.prn|Text files "
                   "*.txt|*.txt|All files *.*|*.*");

// A QPointer turns null by itself when the window is destroyed, so a deferred deletion leaves no
// dangling pointer here. It is still null while the constructor runs, because ShowPositions
// assigns it afterwards.
QPointer<frmMVPositions>& Form() {
    static QPointer<frmMVPositions> form;
    return form;
}

// Tells whether the shared grid holds the positions for the current window. It is kept apart from
// Form() because Load runs before Form() is assigned. Load sets it after the fill; closeEvent and
// the destructor clear it.
bool& Loaded() {
    static bool loaded = false;
    return loaded;
}

// A copy of the grid for the text files: the same rows, columns, widths and hidden flags,
// the two fixed columns of the window's grid, and every text that a spreadsheet would read
// as a formula kept as text.
void CopyForTextFile(const vb::FlexGrid& g, vb::FlexGrid& out) {
    // The grid gets its shape first, since the widths, hidden flags and texts below are set by row
    // and column index.
    out.SetCols(g.Cols());
    out.SetRows(g.Rows());
    out.SetFixedRows(g.FixedRows());
    out.SetFixedCols(2);
    for (int c = 0; c < g.Cols(); ++c) {
        out.SetColWidth(c, g.ColWidth(c));
        out.SetColHidden(c, g.ColHidden(c));
    }
    for (int r = 0; r < g.Rows(); ++r) {
        out.SetRowHidden(r, g.RowHidden(r));
        for (int c = 0; c < g.Cols(); ++c)
            out.SetTextMatrix(r, c, vb::SpreadsheetSafeText(g.TextRef(r, c)));
    }
}

} // namespace

frmMVPositions::frmMVPositions(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMVPositions"));
    // Qt must not delete the window on close by itself: closeEvent schedules the deletion, and
    // UnloadPositions still uses the pointer after close() returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto& g = PositionsGrid();
    flexMVPositions = NewReviewView(&g, QStringLiteral("flexMVPositions"), this);
    flexMVPositions->setSelectionBehavior(QAbstractItemView::SelectRows);
    flexMVPositions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without mouse tracking Qt reports moves only while a button is held, and eventFilter looks
    // up a tip only when no button is down, so no tip would ever be found.
    flexMVPositions->setMouseTracking(true);
    flexMVPositions->viewport()->setMouseTracking(true);
    flexMVPositions->horizontalHeader()->setMouseTracking(true);
    flexMVPositions->horizontalHeader()->viewport()->setMouseTracking(true);
    flexMVPositions->horizontalHeader()->setSortIndicatorShown(false);
    flexMVPositions->horizontalHeader()->setSectionsClickable(true);
    flexMVPositions->verticalHeader()->setDefaultSectionSize(flexMVPositions->fontMetrics().height() + 4);
    // Mouse events of a scroll area arrive at its viewport, so the filter sits on the two
    // viewports and not on the view or the header.
    flexMVPositions->viewport()->installEventFilter(this);
    flexMVPositions->horizontalHeader()->viewport()->installEventFilter(this);
    // While the scroll box is dragged: the top row's value in the sorted column, or its number.
    connect(flexMVPositions->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Wheel and keyboard scrolling change the value too, but only a drag of the scroll box
        // shows the tip.
        if (!flexMVPositions->verticalScrollBar()->isSliderDown()) return;
        const auto& g = PositionsGrid();
        const int top = flexMVPositions->rowAt(0);
        if (top < 0) return;
        // m_sortCol is a grid column, fixed columns included, and is -1 until the first sort.
        // Without a usable sorted column the tip takes column 0, which holds the row's number.
        const int col = m_sortCol >= 1 && m_sortCol < g.Cols() ? m_sortCol : 0;
        QToolTip::showText(QCursor::pos(), g.DisplayText(top + g.FixedRows(), col), flexMVPositions);
    });
    // The header counts only the scrolling columns. With one fixed column, section 0 is grid
    // column 1, the number that SortByColumn expects.
    connect(flexMVPositions->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { SortByColumn(section + PositionsGrid().FixedCols()); });
    // The view's selection is the grid's, for Copy.
    connect(flexMVPositions->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        auto& grid = PositionsGrid();
        const QModelIndexList rows = flexMVPositions->selectionModel()->selectedRows();
        // An emptied view selection leaves the grid's last range as it was.
        if (rows.isEmpty()) return;
        int top = rows.first().row(), bottom = top;
        for (const QModelIndex& i : rows) {
            top = std::min(top, i.row());
            bottom = std::max(bottom, i.row());
        }
        // The grid takes one continuous range. With one fixed row, view rows 2 and 5 picked
        // together become grid rows 3 to 6, the rows between them included, across all the
        // scrolling columns.
        grid.Select(top + grid.FixedRows(), grid.FixedCols(), bottom + grid.FixedRows(), grid.Cols() - 1);
    });
    setCentralWidget(flexMVPositions);

    auto item = [](QMenu* menu, const char* name, const char* text, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        return a;
    };
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSaveAs = item(mnuFile, "mnuSaveAs", "Save &As...", QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSaveAsXLS = item(mnuFile, "mnuSaveAsXLS", "Save As X&LS...");
    mnuFile->addSeparator();
    mnuExporttoExcel = item(mnuFile, "mnuExporttoExcel", "Export &to Excel", QKeySequence(Qt::CTRL | Qt::Key_K));
    mnuFile->addSeparator();
    mnuFilePrint = item(mnuFile, "mnuFilePrint", "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuPrintSetup = item(mnuFile, "mnuPrintSetup", "P&rint Setup...");
    mnuFile->addSeparator();
    mnuFileClose = item(mnuFile, "mnuFileClose", "&Close", QKeySequence(Qt::CTRL | Qt::Key_W));
    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditCopy = item(mnuEdit, "mnuEditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEditCopyAll = item(mnuEdit, "mnuEditCopyAll", "C&opy All", QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuHelpmenu = menuBar()->addMenu(QStringLiteral("Help"));
    mnuHelpmenu->setObjectName(QStringLiteral("mnuHelpmenu"));
    mnuHelp = item(mnuHelpmenu, "mnuHelp", "Help");
    for (QAction* a : {mnuSaveAs, mnuSaveAsXLS, mnuExporttoExcel, mnuFilePrint, mnuPrintSetup, mnuFileClose,
                       mnuEditCopy, mnuEditCopyAll, mnuHelp})
        a->setShortcutContext(Qt::WindowShortcut);

    connect(mnuSaveAs, &QAction::triggered, this,
            [this] { SavePositionsAs(QStringLiteral("csv"), kSaveAsFilter, MenuCaptionText(mnuSaveAs)); });
    connect(mnuSaveAsXLS, &QAction::triggered, this,
            [this] { SavePositionsAs(QStringLiteral("xls"), kSaveAsXLSFilter, MenuCaptionText(mnuSaveAsXLS)); });
    connect(mnuExporttoExcel, &QAction::triggered, this, [] { ExportFlexToExcel(PositionsGrid(), QString()); });
    connect(mnuFilePrint, &QAction::triggered, this, [this] { PrintPositions(); });
    connect(mnuPrintSetup, &QAction::triggered, this, [] {
        bool cancelled = false;
        ShowPrinterSetup(cancelled);
    });
    connect(mnuFileClose, &QAction::triggered, this, [this] { close(); });
    connect(mnuEditCopy, &QAction::triggered, this, [this] {
        CopyFlexSelection(PositionsGrid());
        flexMVPositions->setFocus();
    });
    connect(mnuEditCopyAll, &QAction::triggered, this, [this] {
        SelectAllFlex(PositionsGrid());
        CopyFlexSelection(PositionsGrid());
        flexMVPositions->setFocus();
    });
    connect(mnuHelp, &QAction::triggered, this, [] { CallHelp(kSection); });

    SetDesignSize(this, 7860, 5340);
    // Load comes last because it applies the saved position over the design size and measures the
    // finished view for the column widths.
    Load();
}

// The flag is cleared when Form() still points here or was already emptied by UnloadPositions. If
// Form() holds another window, the flag describes that one and stays untouched.
frmMVPositions::~frmMVPositions() {
    // The grid outlives the window: nothing of the view may be called through it.
    PositionsGrid().onSetFocus = nullptr;
    flexMVPositions->setModel(nullptr);
    // Gone without a close: the next showing reads the file again all the same.
    if (Form() == this || !Form()) Loaded() = false;
}

void frmMVPositions::Load() {
    setWindowTitle(kSection);
    LoadFormPosition(kSection, this, false, true);
    SetupPositionsGrid();
    PositionsGrid().SetFixedRows(1);
    PositionsGrid().SetFixedCols(1);
    PositionsGrid().SetEditable(false);
    // The fill may change the caption it is given, so the title is set again afterwards. The flag
    // goes up only after the fill has returned, and the columns are measured last because their
    // widths depend on the filled texts.
    if (!Loaded()) {
        QString caption = windowTitle();
        FillPositions(caption);
        setWindowTitle(caption);
        Loaded() = true;
        FitColumnsToTheView();
    }
}

void frmMVPositions::FitColumnsToTheView() {
    // The fill sizes the columns by the program's font; the desktop may draw lists in another
    // one, with its own cell and header margins. A column shown is as wide as the view needs
    // for its header and its widest cell, within the fill's bound.
    auto& g = PositionsGrid();
    // QTableView hides sizeHintForColumn as protected, while the base class offers it publicly;
    // the call through the base pointer still reaches the table's own version.
    auto* view = static_cast<QAbstractItemView*>(flexMVPositions);
    QHeaderView* header = flexMVPositions->horizontalHeader();
    for (int c = g.FixedCols(); c < g.Cols(); ++c) {
        if (g.ColHidden(c) || g.ColWidth(c) <= 0) continue;
        const int section = c - g.FixedCols();
        // The view measures in pixels and the grid in twips, at 15 twips to the pixel. A header of
        // 120 pixels over cells of 90 needs 120 * 15 = 1800.
        const int needed = std::max(view->sizeHintForColumn(section), header->sectionSizeHint(section)) * 15;
        // Columns only grow, and not past 3744 unless the fill already made them wider. A column
        // of 1500 that needs 4500 becomes 3744; one of 4000 that needs 4500 keeps its 4000.
        const int bound = std::max(g.ColWidth(c), 3744);
        if (needed > g.ColWidth(c)) g.SetColWidth(c, std::min(needed, bound));
    }
}

QString frmMVPositions::GetOutputFileName(const QString& filter, const QString& defaultExt, const QString& previous,
                                          const QString& title, int helpContext) {
    // A file dialog can change the current folder of the whole process, which would shift every
    // relative path, so the folder is remembered here and put back after the answer.
    const QString folder = QDir::currentPath();
    desk::FileDialogRequest request;
    request.helpContext = helpContext;
    request.title = title;
    request.filter = filter;
    request.filterIndex = 1;
    request.fileName = previous;
    request.defaultExt = defaultExt;
    const auto answer = desk::CurrentChooser().ChooseSaveFile(request);
    if (QDir::currentPath() != folder) QDir::setCurrent(folder);
    return answer ? answer->path : QString();
}

// The extension of the chosen name decides the route, whatever menu item was used. The loop
// repeats the save to the same file as long as the user answers Retry; Abort and Ignore both give
// up.
void frmMVPositions::SavePositionsAs(const QString& defaultExt, const QString& filter, const QString& title) {
    QString file = GetOutputFileName(filter, defaultExt, QString(), title, 1);
    if (file.isEmpty()) return;
    auto& g = PositionsGrid();
    for (;;) {
        bool ok = true;
        QString error;
        if (file.right(4).compare(QStringLiteral(".xls"), Qt::CaseInsensitive) == 0) {
            // The workbook is written from the window's own grid with two fixed columns. The count
            // must return to 1 at once, because the view, the sort and the tips all derive their
            // columns from FixedCols().
            g.SetFixedCols(2);
            ok = SaveFlexGridAs(file, g);
            g.SetFixedCols(1);
            error = g.LastError();
        } else {
            // Text files are written from a copy, so the texts altered for spreadsheets do not
            // show up in the window.
            vb::FlexGrid copy;
            CopyForTextFile(g, copy);
            ok = SaveFlexGridAs(file, copy);
            error = copy.LastError();
        }
        if (ok) return;
        // The message carries one fixed error number; the grid's own error text is preferred, and
        // the standard description of that number stands in when the grid gives none.
        const int number = vb::errPathFileAccess;
        const int answer = vb::MsgBox(QStringLiteral("Error: ") + QString::number(number) + QLatin1Char(' ') +
                                          (error.isEmpty() ? vb::ErrorDescription(number) : error) + kCrLf +
                                          QStringLiteral("sending report to file") + kCrLf + file,
                                      vb::vbAbortRetryIgnore);
        if (answer != vb::vbRetry) return;
    }
}

// Gives the fixed cells the colour of the body for the printout, so headers print without shading,
// and puts the old colour back afterwards because the grid is also what the window shows.
void frmMVPositions::PrintPositions() {
    auto& g = PositionsGrid();
    const QColor fixedBack = g.BackColorFixed();
    g.SetBackColorFixed(g.BackColor());
    // The job is named by the caption, which shows the account number masked.
    PrintFlexGrid(g, windowTitle());
    g.SetBackColorFixed(fixedBack);
}

void frmMVPositions::SortByColumn(int col) {
    auto& g = PositionsGrid();
    // Fewer than two data rows leave nothing to sort. The exit comes before the direction is
    // toggled, so such a click does not change the next sort.
    if (col < 0 || col >= g.Cols() || g.Rows() <= g.FixedRows() + 1) return;
    // A new column starts ascending, a second click on the same one turns it descending, a third
    // ascending again.
    m_sortDescending = col == m_sortCol ? !m_sortDescending : false;
    m_sortCol = col;
    const int type = g.ColDataType(col);
    g.SetRedraw(false);
    if (type == kDateType) {
        // Dates sort by day, not by their month-first text.
        std::vector<std::pair<QDate, int>> keys;
        for (int r = g.FixedRows(); r < g.Rows(); ++r) {
            // Each row is stamped with its number from before the sort. The moves below shift rows
            // about, and the stamp is how a row is found again.
            g.SetRowData(r, r);
            keys.emplace_back(QDate::fromString(g.TextMatrix(r, col), QStringLiteral("MM/dd/yyyy")), r);
        }
        // The stable sort with a strict comparison in both directions keeps rows of equal date in
        // their present order. Text that is no date gives an invalid QDate, which Qt places before
        // every valid one.
        std::stable_sort(keys.begin(), keys.end(), [this](const auto& a, const auto& b) {
            return m_sortDescending ? b.first < a.first : a.first < b.first;
        });
        // Positions are settled from the top down, and the search starts at the position being
        // filled because the rows above are final. With dates March, January, February in rows 1
        // to 3 the wanted order is 2, 3, 1: row 2 moves to 1, giving 2, 1, 3, then row 3 moves to
        // 2, giving 2, 3, 1.
        for (int pos = 0; pos < int(keys.size()); ++pos) {
            const int want = keys[size_t(pos)].second, at = pos + g.FixedRows();
            for (int r = at; r < g.Rows(); ++r)
                if (g.RowData(r).toInt() == want) {
                    if (r != at) g.MoveRow(r, at);
                    break;
                }
        }
    } else {
        int order = type == vb::flexDTString ? vb::flexSortStringNoCaseAscending : vb::flexSortGenericAscending;
        // This relies on each descending constant directly following its ascending one.
        if (m_sortDescending) ++order;
        g.SortRows(g.FixedRows(), g.Rows() - 1, {{col, order}});
    }
    g.SetRedraw(true);
    auto* header = flexMVPositions->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(col - g.FixedCols(), m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    flexMVPositions->viewport()->update();
    const QModelIndexList rows = flexMVPositions->selectionModel()->selectedRows();
    if (!rows.isEmpty()) flexMVPositions->scrollTo(rows.first());
}

QString frmMVPositions::TipAt(const QPoint& pos, bool header) const {
    const auto& g = PositionsGrid();
    if (g.Rows() <= 1) return QString();
    if (header) return QStringLiteral("Click headers to sort columns.");
    const QModelIndex index = flexMVPositions->indexAt(pos);
    if (!index.isValid()) return QString();
    const int row = index.row() + g.FixedRows(), col = index.column() + g.FixedCols();
    const QString text = g.DisplayText(row, col);
    // The 6 pixels allow for the cell's margins. In a column 100 pixels wide, a text of 95 gives
    // 101 and gets a tip, while one of 94 gives exactly 100 and does not.
    const int width = QFontMetrics(flexMVPositions->font()).horizontalAdvance(text) + 6;
    return width > flexMVPositions->columnWidth(index.column()) ? text : QString();
}

bool frmMVPositions::eventFilter(QObject* watched, QEvent* event) {
    const bool header = watched == flexMVPositions->horizontalHeader()->viewport();
    if ((header || watched == flexMVPositions->viewport()) && event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QString tip;
        // With a button held the tip stays empty, which also removes one set earlier. The event is
        // passed on in either case, so selecting and header clicks work as usual.
        if (mouse->buttons() == Qt::NoButton) tip = TipAt(mouse->position().toPoint(), header);
        auto* target = static_cast<QWidget*>(watched);
        if (target->toolTip() != tip) target->setToolTip(tip);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMVPositions::keyPressEvent(QKeyEvent* event) {
    // A window that only shows: Escape closes it, as it closes the program's other windows.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void frmMVPositions::closeEvent(QCloseEvent* event) {
    // The position is saved before the base class handles the close.
    SaveFormPosition(kSection, this);
    Loaded() = false;
    QMainWindow::closeEvent(event);
    // The window is still inside its own event handler, so it may only be deleted later, once
    // control is back in the event loop.
    if (event->isAccepted() && Form() == this) deleteLater();
}

frmMVPositions* PositionsFormIfLoaded() {
    return Form();
}

bool PositionsLoaded() {
    return Loaded();
}

void ShowPositions() {
    if (!Form()) Form() = new frmMVPositions;
    Form()->show();
    Form()->raise();
    Form()->activateWindow();
}

// Removes the window at once instead of waiting for the event loop. close() comes first so that
// closeEvent saves the position; Qt drops the deletion it scheduled when the object is deleted
// here. Form() is emptied before the delete, which is why the destructor also accepts a null
// Form().
void UnloadPositions() {
    if (!Form()) return;
    frmMVPositions* w = Form();
    w->close();
    Form() = nullptr;
    delete w;
}

void InstallPositionsWindowHooks() {
    TrnReaderHooks().unloadPositions = UnloadPositions;
}

} // namespace mv
