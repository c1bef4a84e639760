/*
 * Shows a copy of the user list in a dialog and hands the picked user back through one
 * program-wide number. That number is set to 0 when the dialog is built and again when it is
 * rejected; Select puts the row data of the current row there and accepts. The caller therefore
 * reads CopyFromUserCol after the dialog has closed. Sorting moves the rows of the copy, and the
 * picked user is known by row data, so the answer does not depend on the order shown.
 */
#include "users/frmCopyPermissions.h"

#include "platform/grid/grid_views.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/flex_helpers.h"
#include "ui/toolkit/list_grid.h"
#include "users/users_windows.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

namespace {
// Also the key the window's place is saved and loaded under and the topic passed to the help, so
// changing it changes those too.
const QString kCaption = QStringLiteral("Copy Permissions");
long g_copyFromUserCol = 0;
} // namespace

long CopyFromUserCol() {
    return g_copyFromUserCol;
}
void SetCopyFromUserCol(long col) {
    g_copyFromUserCol = col;
}

frmCopyPermissions::frmCopyPermissions(const vb::FlexGrid& users, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCopyPermissions"));
    setWindowTitle(kCaption);
    list = new vb::FlexGrid(this);
    // A copy of the user list as it stands, in its order.
    list->SetRedraw(false);
    list->SetCols(users.Cols());
    list->SetRows(users.Rows());
    list->SetFixedRows(std::min(1, users.Rows()));
    list->SetFixedCols(std::min(1, users.Cols()));
    for (int r = 0; r < users.Rows(); ++r) {
        for (int c = 0; c < users.Cols(); ++c) list->SetTextMatrix(r, c, users.TextMatrix(r, c));
        list->SetRowData(r, users.RowData(r));
    }
    for (int c = 0; c < users.Cols(); ++c) {
        list->SetColWidth(c, users.ColWidth(c));
        list->SetColDataType(c, users.ColDataType(c));
    }
    list->SetRedraw(true);
    flexCopyPermissions = NewPickListView(list, this, QStringLiteral("flexCopyPermissions"),
                                          QStringLiteral("Select user to copy permissions from"));
    flexCopyPermissions->horizontalHeader()->setStretchLastSection(true);
    flexCopyPermissions->setMinimumSize(370, 110);
    const char* captions[] = {"", "O&K", "&Cancel", "&Help"};
    const char* tips[] = {"", "Select User to Copy Permission From", "Cancel Copying Permission",
                          "Get Help on Copying Permissions"};
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    NewCommandButtons(this, cmdCopyPermissions, QStringLiteral("cmdCopyPermissions"), captions, 1, tips);
    for (int i = 1; i <= 3; ++i)
        buttons->addWidget(cmdCopyPermissions[i]);
    cmdCopyPermissions[1]->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(flexCopyPermissions);
    layout->addLayout(buttons);
    connect(cmdCopyPermissions[1], &QPushButton::clicked, this, [this] { Select(); });
    connect(cmdCopyPermissions[2], &QPushButton::clicked, this, [this] { Cancel(); });
    connect(cmdCopyPermissions[3], &QPushButton::clicked, this, [] { CallHelp(kCaption); });
    connect(flexCopyPermissions, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) Select();
    });
    // Tool-tip events arrive at the viewports and not at the views themselves, so eventFilter has
    // to watch both viewports.
    flexCopyPermissions->viewport()->installEventFilter(this);
    flexCopyPermissions->horizontalHeader()->viewport()->installEventFilter(this);
    // A header click sorts the list by that column, turning the order round on the next
    // click; the order is not kept.
    connect(flexCopyPermissions->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The view does not count the fixed columns: with one of them, section 0 is list column 1.
        const int col = section + list->FixedCols();
        if (list->Rows() <= list->FixedRows() + 1) return;
        // A column other than the last one sorted starts again from no order.
        const int order = NextFlexSortOrder(m_sortCol == col ? m_sortOrder : vb::flexSortNone, list->ColDataType(col));
        m_sortCol = col;
        m_sortOrder = order;
        // The rows move in the sort, so the chosen user is remembered by row data and looked up
        // again afterwards.
        const long chosen = long(list->RowData(list->Row()).toLongLong());
        // Row to RowSel and the clicked column mark the range to sort, which leaves the fixed rows
        // where they are.
        list->SetRow(list->FixedRows());
        list->SetRowSel(list->Rows() - 1);
        list->SetCol(col);
        list->SetColSel(col);
        list->Sort(order);
        for (int r = list->FixedRows(); r < list->Rows(); ++r)
            if (long(list->RowData(r).toLongLong()) == chosen) {
                flexCopyPermissions->selectRow(r - list->FixedRows());
                break;
            }
    });
    InstallListScrollTip(flexCopyPermissions, list, ListTipText::Displayed);
    flexCopyPermissions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(flexCopyPermissions, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("mnuPopup"));
        menu.addAction(QStringLiteral("Select"), this, [this] { Select(); })->setObjectName(QStringLiteral("mnuOK"));
        menu.addAction(QStringLiteral("Cancel"), this, [this] { Cancel(); })->setObjectName(QStringLiteral("mnuCancel"));
        menu.addAction(QStringLiteral("Help"), this, [] { CallHelp(kCaption); })->setObjectName(QStringLiteral("mnuHelp"));
        menu.exec(flexCopyPermissions->viewport()->mapToGlobal(at));
    });
    InstallFocusFeedback(this, {cmdCopyPermissions[1], cmdCopyPermissions[2], cmdCopyPermissions[3]});
    InstallPrintFormKey(this);
    LoadFormPosition(kCaption, this, false, true);
    // With the first user selected and OK the default button, Enter picks that user at once.
    if (list->Rows() > 1) flexCopyPermissions->selectRow(0);
    SetCopyFromUserCol(0);
}

frmCopyPermissions::~frmCopyPermissions() = default;

// View rows count from 0 below the fixed rows, so view row 2 with one fixed row is list row 3.
// With no current row the number becomes 0, meaning no choice, yet the dialog still closes as
// accepted.
void frmCopyPermissions::Select() {
    const QModelIndex current = flexCopyPermissions->currentIndex();
    const int row = current.isValid() ? current.row() + list->FixedRows() : -1;
    SetCopyFromUserCol(row >= list->FixedRows() && row < list->Rows() ? long(list->RowData(row).toLongLong()) : 0);
    SaveFormPosition(kCaption, this);
    accept();
}

void frmCopyPermissions::Cancel() {
    reject();
}

// Cancel and Esc both land here. The 0 matters because the caller may go by the number and not by
// the dialog's result.
void frmCopyPermissions::reject() {
    SetCopyFromUserCol(0);
    SaveFormPosition(kCaption, this);
    QDialog::reject();
}

bool frmCopyPermissions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip &&
        ShowListGridTip(flexCopyPermissions, *list, watched, static_cast<QHelpEvent*>(event), ListTipText::Displayed))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmCopyPermissions::closeEvent(QCloseEvent* event) {
    // QDialog::closeEvent rejects a dialog that is still visible, so closing by the title bar ends
    // in reject() as well and clears the choice.
    SaveFormPosition(kCaption, this);
    QDialog::closeEvent(event);
}

} // namespace mv
