/*
 * Shows the transactions summary in a dialog around a grid that the dialog owns, with buttons and
 * a context menu to copy, total, print and reorder. SyncSelection carries the view's selection
 * into the grid, because the menu commands read the current row and range from there. Rows are
 * moved by dragging their handle or through the Move Row After menu; both end in the grid's
 * MoveRow, whose BeforeMoveRow signal limits the target and whose AfterMoveRow signal hands the
 * final place to MoveSummaryRow. eventFilter sees keys and mouse input before the view, its row
 * header and the buttons do.
 */
#include "review/frmMVSum.h"

#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "review/review_delegate.h"
#include "review/trn_summary.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/programs.h"
#include "shell/window_parts.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/flex_helpers.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

namespace {

const QString kSection = QStringLiteral("Maravel Transactions Summary");

} // namespace

frmMVSum::frmMVSum(QWidget* parent) : QDialog(parent), m_grid(std::make_unique<vb::FlexGrid>()) {
    setObjectName(QStringLiteral("frmMVSum"));
    setWindowTitle(kSection);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 6);
    layout->setSpacing(0);
    // Labels and buttons are numbered from 1, so slot 0 of their arrays stays without a widget.
    for (int i = 1; i <= 6; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblRecTitle_%1").arg(i));
        // The lines show the entity name, the broker and the journal: never markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(i == 1 ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter);
        label->setContentsMargins(i == 6 ? 8 : 0, 0, 8, 0);
        label->setMinimumHeight(16);
        if (i == 3) SetFontBold(label);
        lblRecTitle[size_t(i)] = label;
        layout->addWidget(label);
    }
    layout->addSpacing(4);

    // Grid defaults until the summary is built: 8 columns, 20 rows, read-only.
    m_grid->setObjectName(QStringLiteral("flexMVSum"));
    m_grid->SetCols(8);
    m_grid->SetRows(20);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(1);
    m_grid->SetEditable(false);
    flexMVSum = NewReviewView(m_grid.get(), QStringLiteral("flexMVSum"), this);
    flexMVSum->setFrameShape(QFrame::NoFrame);
    flexMVSum->setSelectionMode(QAbstractItemView::ContiguousSelection);
    flexMVSum->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    flexMVSum->verticalHeader()->setFixedWidth(20); // the drag handle, 300 twips
    flexMVSum->verticalHeader()->setDefaultSectionSize(flexMVSum->fontMetrics().height() + 4);
    flexMVSum->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    flexMVSum->setStyleSheet(QStringLiteral("QTableView { outline: 0; }")); // no focus rectangle
    // Three filters are needed because the events arrive at different objects: keys at the view,
    // clicks on cells at its viewport, and row drags at the viewport of the vertical header.
    flexMVSum->installEventFilter(this);
    flexMVSum->viewport()->installEventFilter(this);
    flexMVSum->verticalHeader()->viewport()->installEventFilter(this);
    flexMVSum->verticalHeader()->viewport()->setCursor(Qt::OpenHandCursor);
    layout->addWidget(flexMVSum, 1);
    // Both signals are needed: the current cell can move without a change of the selection, and
    // the selection can change around the same current cell.
    connect(flexMVSum->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SyncSelection(); });
    connect(flexMVSum->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SyncSelection(); });
    // The model is replaced whenever the grid changes shape; the selection model with it.
    connect(flexMVSum->model(), &QAbstractItemModel::modelReset, this, [this] { SyncSelection(); });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 6, 6, 0);
    buttons->setSpacing(6);
    buttons->addStretch(1);
    // The empty first caption keeps each caption at the index of its button.
    const char* const captions[] = {"", "O&K", "&Help", "&Print"};
    NewCommandButtons(this, cmdMVSum, QStringLiteral("cmdMVSum"), captions, 1);
    for (int i = 1; i <= 3; ++i) {
        QPushButton* b = cmdMVSum[size_t(i)];
        b->setMinimumWidth(81); // 1215 twips
        b->installEventFilter(this);
        buttons->addWidget(b);
    }
    cmdMVSum[1]->setDefault(true);
    layout->addLayout(buttons);
    connect(cmdMVSum[1], &QPushButton::clicked, this, [this] { accept(); });
    connect(cmdMVSum[2], &QPushButton::clicked, this, [this] { Help(); });
    connect(cmdMVSum[3], &QPushButton::clicked, this, [this] { PrintSummaryWindow(); });
    InstallFocusFeedback(this, {cmdMVSum[1], cmdMVSum[2], cmdMVSum[3]});

    mnuPU = new QMenu(QStringLiteral("mnuPU"), this);
    mnuPU->setObjectName(QStringLiteral("mnuPU"));
    auto item = [](QMenu* menu, const char* name, const char* text) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnuPUCopy = item(mnuPU, "mnuPUCopy", "&Copy");
    mnuPUCopyAll = item(mnuPU, "mnuPUCopyAll", "Copy &All");
    mnuPUTotal = item(mnuPU, "mnuPUTotal", "&Total");
    mnuPUCalculator = item(mnuPU, "mnuPUCalculator", "Ca&lculator...");
    mnuPU->addSeparator();
    mnuPUMoveRowMenu = mnuPU->addMenu(QStringLiteral("&Move Row After"));
    mnuPUMoveRowMenu->setObjectName(QStringLiteral("mnuPUMoveRowMenu"));
    mnuPUMoveRow = mnuPUMoveRowMenu->menuAction();
    mnuPUMoveRow->setObjectName(QStringLiteral("mnuPUMoveRow"));
    // The null entry at index 0 makes the index equal to the number in "Row 1", "Row 2" and so on.
    // Loops over this list therefore start at 1.
    mnuPURow.push_back(nullptr);
    MoveRowItem(1)->setVisible(true);
    connect(mnuPUCopy, &QAction::triggered, this, [this] { CopyFlexSelection(*m_grid); });
    connect(mnuPUCopyAll, &QAction::triggered, this, [this] {
        SelectAllFlex(*m_grid);
        // The view shows what the grid selected.
        const QModelIndex first = flexMVSum->model()->index(0, 0);
        const QModelIndex last =
            flexMVSum->model()->index(flexMVSum->model()->rowCount() - 1, flexMVSum->model()->columnCount() - 1);
        // With signals on, this selection would run SyncSelection, which would replace the range
        // just set in the grid with one built from the view's current cell. The view misses the
        // signal as well, hence the explicit repaint below.
        QSignalBlocker block(flexMVSum->selectionModel());
        flexMVSum->selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
        flexMVSum->viewport()->update();
    });
    connect(mnuPUTotal, &QAction::triggered, this, [this] { TotalFlexSelection(*m_grid, QStringLiteral("Total")); });
    connect(mnuPUCalculator, &QAction::triggered, this, [] { RunCalculator(); });

    // A drop may land only above the Total row; elsewhere the row stays where it was.
    connect(m_grid.get(), &vb::FlexGrid::BeforeMoveRow, this, [](int row, int& position, bool&) {
        // With GetLastSummaryRow() at 9, targets 1 to 8 pass. Targets 0 and 9, and the -1 of a
        // drop outside the rows, are set back to the row's own place.
        if (position < 1 || position >= GetLastSummaryRow()) position = row;
    });
    connect(m_grid.get(), &vb::FlexGrid::AfterMoveRow, this, [](int, int& position) { MoveSummaryRow(position); });

    // Wide and tall enough for every column and row of the summary in this platform's fonts.
    SetDesignSize(this, 11400, 9600);
    // The saved position is applied after the design size, so that the design size does not
    // override it.
    LoadFormPosition(kSection, this, false, true);
}

// The grid is a member and is destroyed before the base class deletes the child view. Taking the
// model away first keeps the view from reaching a grid that is gone.
frmMVSum::~frmMVSum() {
    flexMVSum->setModel(nullptr);
}

// Returns the menu item with the given number, creating the missing ones up to it. When only Row 1
// exists, asking for 4 adds Row 2, 3 and 4. New items are hidden until the caller shows them, and
// the menu owns them.
QAction* frmMVSum::MoveRowItem(int item) {
    while (int(mnuPURow.size()) <= item) {
        const int i = int(mnuPURow.size());
        QAction* a = mnuPUMoveRowMenu->addAction(QStringLiteral("Row %1").arg(i));
        a->setObjectName(QStringLiteral("mnuPURow_%1").arg(i));
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, i] { MoveRowAfter(i); });
        mnuPURow.push_back(a);
    }
    return mnuPURow[size_t(item)];
}

// Copies the view's current cell and the block around it into the grid, with the fixed rows and
// columns added. Without a selection model or a current cell the grid keeps what it had.
void frmMVSum::SyncSelection() {
    auto* sm = flexMVSum->selectionModel();
    if (!sm) return;
    const QModelIndex cur = sm->currentIndex();
    if (!cur.isValid()) return;
    const int fr = m_grid->FixedRows(), fc = m_grid->FixedCols();
    int top = cur.row(), bottom = cur.row(), left = cur.column(), right = cur.column();
    for (const QItemSelectionRange& r : sm->selection()) {
        // Only the block that holds the current cell counts; without one, the current cell alone
        // is the range.
        if (!r.contains(cur)) continue;
        top = r.top(), bottom = r.bottom(), left = r.left(), right = r.right();
    }
    // The grid describes a range by its current cell and the opposite corner. With view rows 2 to
    // 5 selected and row 5 current, the opposite end is row 2; one fixed row makes that Row 6 and
    // RowSel 3.
    const int rowSel = cur.row() == top ? bottom : top;
    const int colSel = cur.column() == left ? right : left;
    if (m_grid->Row() != cur.row() + fr || m_grid->Col() != cur.column() + fc) {
        m_grid->SetRow(cur.row() + fr);
        m_grid->SetCol(cur.column() + fc);
    }
    m_grid->SetRowSel(rowSel + fr);
    m_grid->SetColSel(colSel + fc);
}

// The heading row, subtotals, and the last summary row with everything below it stay where they
// are.
bool frmMVSum::IsMovableRow(int row) const {
    return row >= 1 && row < GetLastSummaryRow() && !m_grid->IsSubtotal(row);
}

int frmMVSum::RowAt(const QPoint& viewportPos) const {
    const int r = flexMVSum->rowAt(viewportPos.y());
    return r < 0 ? -1 : r + m_grid->FixedRows();
}

void frmMVSum::PreparePopup() {
    auto& g = *m_grid;
    mnuPUTotal->setEnabled(FlexHasSelection(g));
    // Moving needs exactly one selected row, so the range must start and end on the same one, and
    // that row must not be a subtotal.
    const int row = g.Row(), rowSel = g.RowSel();
    mnuPUMoveRow->setEnabled(row == rowSel && rowSel != -1 && rowSel >= 1 && rowSel < g.Rows() &&
                             !g.IsSubtotal(rowSel) && row <= GetLastSummaryRow());
    // All items are disabled first, so that none stays enabled from an earlier opening before
    // SetMoveRowMenu sets up the menu.
    for (size_t i = 1; i < mnuPURow.size(); ++i)
        mnuPURow[i]->setEnabled(false);
    SetMoveRowMenu();
}

void frmMVSum::ShowPopup(const QPoint& globalPos) {
    // The states depend on the present selection and so are worked out anew at each opening.
    PreparePopup();
    mnuPU->popup(globalPos);
}

void frmMVSum::MoveRowAfter(int item) {
    auto& g = *m_grid;
    const int r = g.Row();
    if (r < 1) return;
    // Turns "after row item" into the row's final index. Row 7 after row 3 goes to 4. Row 2 after
    // row 5 goes to 5, because taking row 2 out moves the old row 5 up to 4. Choosing the row
    // itself gives its own index.
    const int target = item < r ? item + 1 : item;
    g.MoveRow(r, target);
}

// Prints the window as it looks, so buttons, fixed shading, grid lines and selection are taken
// away first and put back afterwards. A new change to the look made for printing needs its
// counterpart in the second half.
void frmMVSum::PrintSummaryWindow() {
    std::vector<QWidget*> buttons = {nullptr, cmdMVSum[1], cmdMVSum[2], cmdMVSum[3]};
    SetItemsVisible(buttons, false);
    auto& g = *m_grid;
    const QColor fixedBack = g.BackColorFixed();
    const bool gridLines = flexMVSum->showGrid();
    // The grid's range is read before anything is cleared, since the steps below overwrite it.
    const int row = g.Row(), col = g.Col(), rowSel = g.RowSel(), colSel = g.ColSel();
    const QItemSelection selection = flexMVSum->selectionModel()->selection();
    const QModelIndex current = flexMVSum->selectionModel()->currentIndex();
    g.SetBackColorFixed(g.BackColor());
    flexMVSum->setShowGrid(false);
    {
        // Signals are blocked so that clearing the view does not call SyncSelection in the middle
        // of the preparation.
        QSignalBlocker block(flexMVSum->selectionModel());
        flexMVSum->selectionModel()->clear();
    }
    g.SetCol(0);
    g.SetRow(-1);
    PrintFormRetry(this);
    SetItemsVisible(buttons, true);
    g.SetBackColorFixed(fixedBack);
    flexMVSum->setShowGrid(gridLines);
    {
        // Blocked again, so that the grid gets its range back from the saved numbers below and not
        // from SyncSelection.
        QSignalBlocker block(flexMVSum->selectionModel());
        flexMVSum->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        flexMVSum->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    // The current cell is set before the opposite corner, the same order that SyncSelection
    // follows.
    g.SetRow(row);
    g.SetCol(col);
    g.SetRowSel(rowSel);
    g.SetColSel(colSel);
}

void frmMVSum::UnboldSummaryButtons() {
    for (int i = 1; i <= 3; ++i)
        SetCaptionBold(cmdMVSum[size_t(i)], false);
}

void frmMVSum::Help() {
    CallHelpForm(this);
}

void frmMVSum::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
}

// OK, Escape and the close box all end here, because QDialog routes accepting, rejecting and
// closing through done. The flag keeps the position from being saved twice, and the save comes
// before the base class hides the window.
void frmMVSum::done(int result) {
    if (!m_positionSaved) {
        m_positionSaved = true;
        SaveFormPosition(kSection, this);
    }
    QDialog::done(result);
}

void frmMVSum::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
}

void frmMVSum::keyPressEvent(QKeyEvent* event) {
    // Catches F1 when the focused widget has not used it; the buttons and the grid view handle it
    // in eventFilter.
    if (event->key() == Qt::Key_F1) {
        Help();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmMVSum::eventFilter(QObject* watched, QEvent* event) {
    QWidget* header = flexMVSum->verticalHeader()->viewport();
    // Buttons: K closes, H opens help; other keys are the window's.
    for (int i = 1; i <= 3; ++i) {
        if (watched != cmdMVSum[size_t(i)] || event->type() != QEvent::KeyPress) continue;
        auto* key = static_cast<QKeyEvent*>(event);
        // A key without text, such as an arrow, counts as 0 and matches no letter. Upper-casing
        // makes k and K alike.
        const int ascii = key->text().isEmpty() ? 0 : UCaseKeyAscii(key->text()[0].unicode());
        if (ascii == 'K') {
            accept();
            return true;
        }
        if (ascii == 'H' || key->key() == Qt::Key_F1) {
            Help();
            return true;
        }
        // Unhandled keys go on to the button, so Space and Enter still press it.
        return false;
    }
    if (watched == flexMVSum && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Other modifier flags, such as the one for the numeric keypad, are masked out so that
        // they do not spoil the comparison.
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_C) {
            // Only Ctrl+C copies, but every press of C ends here, so a plain C does not start the
            // view's search by typed letter.
            if (mods == Qt::ControlModifier) CopyFlexSelection(*m_grid);
            return true;
        }
        if (key->key() == Qt::Key_Menu) {
            // The menu opens at the middle of the current cell, or at the top left corner of the
            // viewport when there is no such cell.
            const QRect cell = flexMVSum->visualRect(flexMVSum->currentIndex());
            ShowPopup(flexMVSum->viewport()->mapToGlobal(cell.isValid() ? cell.center() : QPoint(0, 0)));
            return true;
        }
        if (key->key() == Qt::Key_F1) {
            Help();
            return true;
        }
        return false;
    }
    if (watched == flexMVSum->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // The right click is consumed, so it does not change the selection and the menu
            // applies to the row that is already current. Without a current data row no menu
            // appears.
            if (m_grid->Row() > 0) ShowPopup(mouse->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    if (watched == header) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Gives the grid row under the mouse: header index 2 is grid row 3 with one fixed row, and
        // -1 means that no row is there.
        const auto rowOf = [&] {
            const int r = flexMVSum->verticalHeader()->logicalIndexAt(mouse->position().toPoint().y());
            return r < 0 ? -1 : r + m_grid->FixedRows();
        };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                const int row = rowOf();
                // Zero stands for no drag, which is unambiguous because IsMovableRow refuses row
                // 0. The press itself is passed on, so the header still reacts to it.
                m_dragRow = IsMovableRow(row) ? row : 0;
                if (m_dragRow) header->setCursor(Qt::ClosedHandCursor);
            }
            return false;
        case QEvent::MouseMove:
            // During a drag the header does not see the moves, so it cannot extend its own
            // selection over the rows passed.
            return m_dragRow != 0;
        case QEvent::MouseButtonRelease: {
            if (mouse->button() != Qt::LeftButton || !m_dragRow) return false;
            const int from = m_dragRow;
            // The drag is ended before MoveRow runs, so handlers of the move signals already find
            // no drag in progress.
            m_dragRow = 0;
            header->setCursor(Qt::OpenHandCursor);
            const int to = rowOf();
            // The target needs no check here: BeforeMoveRow turns an unsuitable one, -1 included,
            // into the row's old place.
            if (to != from) m_grid->MoveRow(from, to);
            return true;
        }
        default:
            return false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace mv
