/*
 * Shows the global addresses in a sortable table and lets the user pick one for a payee, delete an
 * unused one, see who uses it, search, or print the list. ShowListAdr is the way in: it stores the
 * address number, runs the window and reads back a result word and number from a state kept
 * outside the window. The window itself is created once and kept between showings, so each showing
 * selects the stored number and applies the rights again. Rows are counted from 1 in CurrentRow,
 * CellText and their callers, with 0 for none, while the table widget counts from 0.
 */
#include "payees/frmListAdr.h"

#include "data/core/entity_table.h"
#include "data/transactions/address_table.h"
#include "data/transactions/payee_table.h"
#include "payees/address_record.h"
#include "payees/payee_record.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/find_grid.h"
#include "ui/toolkit/flex_helpers.h"
#include "ui/toolkit/frmFind.h"
#include "ui/toolkit/list_box.h"
#include "users/user_profiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QCursor>
#include <QToolTip>
#include <QScrollBar>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mv {

namespace {

const QString kCaption = QStringLiteral("List of Global Addresses");

// What the window and its callers exchange. An address number of 0 or below means that no address
// is chosen, and ListAdrSelectCurrent then leaves the selection alone.
struct ListAdrState {
    QString word = QStringLiteral("CLOSE");
    qint32 addressNo = 0;
};
// A function-local static, so the word and the number outlive the window and can still be read
// after it is hidden or deleted.
ListAdrState& State() {
    static ListAdrState s;
    return s;
}
// QPointer turns null by itself when the window is deleted with its parent, which lets
// ListAdrWindow notice this and create a new one.
QPointer<frmListAdr>& Window() {
    static QPointer<frmListAdr> w;
    return w;
}

QString SignNumber(long n) {
    return vb::Str(static_cast<long long>(n));
}

} // namespace

// The window passes ASSIGN, COPY or CLOSE. ShowListAdr compares without regard to case and reports
// any word it does not know.
void SetListAdrResult(const QString& word) {
    State().word = word;
}
// Called before the showing to preselect an address, and by the cell change handler so that the
// number follows the current row.
void SetListAdrNo(qint32 addressNo) {
    State().addressNo = addressNo;
}
qint32 GetListAdrNo() {
    return State().addressNo;
}

// Builds the widgets, connects them, then restores the saved sort and column widths. The sort has
// to be read before the first fill, and the fill has to come before the widths, because the
// columns do not exist until then.
frmListAdr::frmListAdr(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListAdr"));
    setWindowTitle(kCaption);
    auto* top = new QVBoxLayout(this);
    flxListAdr = new QTableWidget(this);
    flxListAdr->setObjectName(QStringLiteral("flxListAdr"));
    flxListAdr->setSelectionBehavior(QAbstractItemView::SelectRows);
    flxListAdr->setSelectionMode(QAbstractItemView::SingleSelection);
    flxListAdr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flxListAdr->verticalHeader()->hide();
    flxListAdr->setContextMenuPolicy(Qt::CustomContextMenu);
    flxListAdr->installEventFilter(this);
    // Without mouse tracking cellEntered would fire only while a mouse button is held, and the
    // tooltips for cut texts would not follow the pointer.
    flxListAdr->setMouseTracking(true);
    top->addWidget(flxListAdr, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const char* captions[5] = {"&Assign", "&Copy", "Clos&e", "&Help", "&Refresh"};
    const char* tips[5] = {"Set This Address to be Assigned to the Current Payee.",
                           "Copy This Address to the Current Payee", "", "", ""};
    for (int i = 0; i < 5; ++i) {
        cmdListAdr[size_t(i)] = NewCommandButton(this, QStringLiteral("cmdListAdr"), i, captions[i], tips[i]);
        row->addWidget(cmdListAdr[size_t(i)]);
    }
    cmdListAdr[2]->setDefault(true);
    top->addLayout(row);

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    // Gives each action an object name as well as its text; the menu owns the action.
    const auto add = [this](const QString& text, const char* name) {
        QAction* a = mnuPopup->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnuAssign = add(QStringLiteral("&Assign"), "mnuAssign");
    mnuCopy = add(QStringLiteral("&Copy"), "mnuCopy");
    mnuClose = add(QStringLiteral("Clos&e"), "mnuClose");
    mnuHelp = add(QStringLiteral("&Help"), "mnuHelp");
    mnuPopup->addSeparator();
    mnuUsedbyPayee = add(QStringLiteral("&Used by Payee..."), "mnuUsedbyPayee");
    mnuPopup->addSeparator();
    mnuDelete = add(QStringLiteral("&Delete"), "mnuDelete");
    mnuPopup->addSeparator();
    mnuSort = mnuPopup->addMenu(QStringLiteral("&Sort"));
    mnuSort->setObjectName(QStringLiteral("mnuSort"));
    mnuPopup->addSeparator();
    mnuFind = add(QStringLiteral("&Find..."), "mnuFind");
    mnuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuFindNext = add(QStringLiteral("Find Next"), "mnuFindNext");
    mnuFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    mnuPopup->addSeparator();
    mnuColumnHide = add(QStringLiteral("Column Hide"), "mnuColumnHide");
    mnuColumnUnhide = add(QStringLiteral("Column Unhide"), "mnuColumnUnhide");
    mnuPopup->addSeparator();
    mnuPrintList = add(QStringLiteral("Print &List..."), "mnuPrintList");
    mnuPrintScreen = add(QStringLiteral("&Print Screen"), "mnuPrintScreen");
    mnuPopup->addSeparator();
    mnuRefresh = add(QStringLiteral("Refresh"), "mnuRefresh");

    connect(cmdListAdr[0], &QPushButton::clicked, this, [this] { Finish(QStringLiteral("ASSIGN")); });
    connect(cmdListAdr[1], &QPushButton::clicked, this, [this] { Finish(QStringLiteral("COPY")); });
    connect(cmdListAdr[2], &QPushButton::clicked, this, [this] { Finish(QStringLiteral("CLOSE")); });
    connect(cmdListAdr[3], &QPushButton::clicked, this, [this] { CallHelpForm(this); });
    connect(cmdListAdr[4], &QPushButton::clicked, this, [this] { ListAdrFill(1, true); });
    // These menu items click the matching button instead of repeating its work. A disabled button
    // ignores click(), so the rights set on the buttons hold for the menu as well.
    connect(mnuAssign, &QAction::triggered, cmdListAdr[0], &QPushButton::click);
    connect(mnuCopy, &QAction::triggered, cmdListAdr[1], &QPushButton::click);
    connect(mnuClose, &QAction::triggered, cmdListAdr[2], &QPushButton::click);
    connect(mnuHelp, &QAction::triggered, cmdListAdr[3], &QPushButton::click);
    connect(mnuRefresh, &QAction::triggered, cmdListAdr[4], &QPushButton::click);
    connect(mnuUsedbyPayee, &QAction::triggered, this, [this] { UsedByCurrent(); });
    connect(mnuDelete, &QAction::triggered, this, [this] { DeleteCurrent(); });
    // Adding the two actions to the window itself makes Ctrl+F and F3 work while the popup menu is
    // closed.
    addAction(mnuFind);
    addAction(mnuFindNext);
    connect(mnuFind, &QAction::triggered, this, [this] { ListAdrFind(false); });
    connect(mnuFindNext, &QAction::triggered, this, [this] { ListAdrFind(true); });
    connect(mnuPrintList, &QAction::triggered, this, [this] { PrintList(); });
    connect(mnuPrintScreen, &QAction::triggered, this, [this] { PrintFormRetry(this); });
    // Column 0 is refused here: it holds the address number that identifies the row.
    connect(mnuColumnHide, &QAction::triggered, this, [this] {
        const int c = flxListAdr->currentColumn();
        if (c > 0) flxListAdr->setColumnHidden(c, true);
        SaveLayout();
    });
    connect(mnuColumnUnhide, &QAction::triggered, this, [this] {
        for (int c = 0; c < flxListAdr->columnCount(); ++c)
            flxListAdr->setColumnHidden(c, false);
        SaveLayout();
    });
    // The right to change addresses is asked at each opening of the menu, so the menu shows the
    // state of that moment. Delete has no button, so this is where it gets greyed.
    connect(flxListAdr, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const bool may = MayChangeAddresses();
        mnuAssign->setEnabled(may);
        mnuCopy->setEnabled(may);
        mnuDelete->setEnabled(may);
        mnuPopup->popup(flxListAdr->viewport()->mapToGlobal(p));
    });
    flxListAdr->horizontalHeader()->setToolTip(QStringLiteral("Double click headers to sort columns."));
    connect(flxListAdr, &QTableWidget::cellEntered, this, [this](int r, int c) {
        const QString text = CellText(r + 1, c);
        // A text counts as cut when it is wider than the column less 6 pixels for the cell
        // margins: in a column of 100 pixels, from 95 on. An empty tooltip removes the one left by
        // the previous cell.
        const bool cut = flxListAdr->fontMetrics().horizontalAdvance(text) > flxListAdr->columnWidth(c) - 6;
        flxListAdr->setToolTip(cut ? text : QString());
    });
    // While the scroll box is dragged: the top row's text in the first sorted column, or its
    // address number when no column is sorted.
    connect(flxListAdr->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // The value also changes through keys, the wheel and scrollToItem; the hint is meant for
        // dragging, so other changes stop here.
        if (!flxListAdr->verticalScrollBar()->isSliderDown()) return;
        const int top = flxListAdr->rowAt(0);
        if (top < 0) return;
        int col = 0;
        for (int c = 0; c < int(m_colSort.size()); ++c)
            if (m_colSort[size_t(c)] > 0) {
                col = c;
                break;
            }
        // rowAt counts from 0 and CellText from 1, hence the added 1.
        QToolTip::showText(QCursor::pos(), CellText(top + 1, col), flxListAdr);
    });
    // The focused button receives a key before the window does, so the filter is needed for the
    // letter keys and window keys to work there.
    for (QPushButton* b : cmdListAdr) b->installEventFilter(this);
    connect(flxListAdr->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int c) { ListAdrFill(c, false); });
    // Keeps the stored number equal to column 0 of the current row, which is how ShowListAdr
    // learns the choice. Losing the current cell (row -1) leaves the last number in place.
    connect(flxListAdr, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        if (r >= 0) SetListAdrNo(qint32(vb::Val(CellText(r + 1, 0))));
    });

    LoadFormPosition(kCaption, this, false, true);
    // The restored size is raised to at least 820 by 380 pixels.
    resize(qMax(width(), 820), qMax(height(), 380));
    SetListAdrResult(QStringLiteral("CLOSE"));
    const ShownScope scope(m_shown);
    ReadSort();
    // With keep set, the fill takes the order ReadSort found, or ascending when nothing was saved.
    ListAdrFill(m_sortCol > 0 ? m_sortCol : 1, true);
    const QStringList columns = ADRListColumns();
    for (int c = 0; c < columns.size(); ++c) {
        QAction* a = mnuSort->addAction(columns.at(c));
        a->setObjectName(QStringLiteral("mnuSortCol_%1").arg(c));
        // The column is captured by value, so each menu entry keeps its own number after the loop
        // has moved on. Choosing the same column again turns the order round, as with a double
        // click on its header.
        connect(a, &QAction::triggered, this, [this, c] { ListAdrFill(c, false); });
        mnuSortCol.push_back(a);
    }
    // Fits the columns to their contents first; these widths stay when no usable saved ones are
    // found below.
    flxListAdr->resizeColumnsToContents();
    // Saved widths count only when one of them is wider than 100 twips.
    bool useSaved = false;
    std::vector<long> widths;
    for (int c = 0; c < flxListAdr->columnCount(); ++c) {
        widths.push_back(ReadQMWinIniNum(kCaption, QStringLiteral("ColWidth%1").arg(c), 0));
        if (widths.back() > 100) useSaved = true;
    }
    if (useSaved)
        for (int c = 0; c < flxListAdr->columnCount(); ++c) {
            // Saved widths are in twips, 15 to a pixel, so 1800 gives 120 pixels. Once saved
            // widths are in use, 0 means hidden, and this includes a column whose key is absent,
            // since the read defaults to 0.
            if (widths[size_t(c)] <= 0) flxListAdr->setColumnHidden(c, true);
            else flxListAdr->setColumnWidth(c, int(widths[size_t(c)] / 15));
        }
    // As shown, defaults for keys the file lacks: a close that leaves them writes nothing.
    ShowSettings(m_shown, QMWinIniName(), LayoutImage());
}

frmListAdr::~frmListAdr() = default;

// Loads the sort marks, 1 for ascending and 2 for descending; other values count as not sorted.
// The 22 slots are assigned first because ListAdrFill uses m_sortCol as an index into them.
void frmListAdr::ReadSort() {
    m_colSort.assign(22, 0);
    for (int i = 0; i <= 21; ++i) {
        const long v = ReadQMWinIniNum(kCaption, QStringLiteral("ColSort%1").arg(i), 0);
        if (v > 0 && v < 3) {
            m_colSort[size_t(i)] = int(v);
            // Among the columns above 0, the first with a valid mark becomes the sort column and
            // later ones do not replace it.
            if (m_sortCol == 0) {
                m_sortCol = i;
                m_sortOrder = int(v);
            }
        }
    }
}

// Reads the addresses again and rebuilds the table. With keep the present sort stays, as for
// Refresh; without it the given column becomes the sort column.
void frmListAdr::ListAdrFill(int column, bool keep) {
    int order = 1;
    if (keep) {
        order = m_sortOrder > 0 ? m_sortOrder : 1;
        if (m_sortCol > 0) column = m_sortCol;
    } else {
        // A new column starts ascending and a repeated one flips. With column 3 ascending,
        // choosing 3 gives descending, choosing it again ascending, and choosing 4 starts at
        // ascending.
        order = column != m_sortCol ? 1 : (m_sortOrder == 2 ? 1 : 2);
    }
    const QStringList columns = ADRListColumns();
    // A column outside the list falls back to 1, which keeps the indexing below within bounds.
    if (column < 0 || column >= columns.size()) column = 1;
    if (m_colSort.size() < size_t(columns.size())) m_colSort.resize(size_t(columns.size()), 0);
    // The old mark is cleared before the new one is set; in the other order, sorting the same
    // column again would wipe its own mark.
    m_colSort[size_t(m_sortCol)] = 0;
    m_colSort[size_t(column)] = order;
    m_sortCol = column;
    m_sortOrder = order;
    std::vector<QStringList> rows;
    HourglassOn();
    ADRSQLList(column, order == 2, rows);
    // While the rows are replaced the cell change handler must not run, or it could overwrite the
    // stored address number that ListAdrSelectCurrent needs afterwards.
    flxListAdr->blockSignals(true);
    flxListAdr->clear();
    flxListAdr->setColumnCount(columns.size());
    flxListAdr->setHorizontalHeaderLabels(columns);
    flxListAdr->setRowCount(int(rows.size()));
    // The table takes ownership of the items, and clear() has deleted the former ones. A row with
    // fewer values than columns gets empty texts.
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < columns.size(); ++c)
            flxListAdr->setItem(r, c, new QTableWidgetItem(rows[size_t(r)].value(c)));
    flxListAdr->blockSignals(false);
    HourglassOff();
    // A new order moves the rows, so the selection is found again by address number and not by
    // position.
    ListAdrSelectCurrent();
}

// Returns the row counted from 1, or 0 when no shown row has the number. Hidden rows are passed
// over because DeleteCurrent hides the rows of deleted addresses.
int frmListAdr::ListAdrRowOfAdrNo(qint32 addressNo) const {
    for (int r = 1; r <= flxListAdr->rowCount(); ++r)
        if (!flxListAdr->isRowHidden(r - 1) && qint32(vb::Val(CellText(r, 0))) == addressNo) return r;
    return 0;
}

// Moves the selection to the stored address and scrolls it into view. If the list does not hold
// it, the selection is cleared.
void frmListAdr::ListAdrSelectCurrent() {
    const qint32 n = GetListAdrNo();
    if (n <= 0) return;
    const int r = ListAdrRowOfAdrNo(n);
    SetCurrentRow(r);
    if (r > 0) flxListAdr->scrollToItem(flxListAdr->item(r - 1, 1));
    // The requested number stays stored even when no row was found for it.
    SetListAdrNo(n);
}

// Turns the table's index into a row counted from 1: index 4 gives 5, and -1, no current cell,
// gives 0.
int frmListAdr::CurrentRow() const {
    const int r = flxListAdr->currentRow();
    return r >= 0 ? r + 1 : 0;
}

// A row of 0 or below clears the selection with signals blocked, so the stored number is
// unchanged. A real row lets the signal through, and the handler then stores that row's number.
void frmListAdr::SetCurrentRow(int row) {
    if (row <= 0) {
        flxListAdr->blockSignals(true);
        flxListAdr->setCurrentCell(-1, -1);
        flxListAdr->clearSelection();
        flxListAdr->blockSignals(false);
        return;
    }
    flxListAdr->setCurrentCell(row - 1, 1);
}

// Takes a row counted from 1 and a column counted from 0. A missing cell gives an empty text, so
// callers need no null check.
QString frmListAdr::CellText(int row, int col) const {
    const QTableWidgetItem* item = flxListAdr->item(row - 1, col);
    return item ? item->text() : QString();
}

// The Assign and Copy menu items depend on this too, since they work by clicking these buttons.
void frmListAdr::ApplyRights() {
    const bool may = MayChangeAddresses();
    cmdListAdr[0]->setEnabled(may);
    cmdListAdr[1]->setEnabled(may);
}

// The word is stored before the window goes, because ShowListAdr reads it as soon as exec()
// returns. done() ends that modal loop; a window shown without one is just hidden.
void frmListAdr::Finish(const QString& word) {
    SetListAdrResult(word);
    hide();
    if (isModal()) done(0);
}

// Lists the payees that point to an address, or says that there are none. The entities and payees
// run in parallel: entry i of one belongs to entry i of the other, and entity 0 stands in if the
// first list is shorter.
void frmListAdr::ListAdrUsedBy(qint32 addressNo, const QString& name) {
    std::vector<qint16> entities;
    std::vector<qint32> payees;
    PAYSQLListForAddress(addressNo, entities, payees);
    const QString label = name + QStringLiteral("(") + QString::number(addressNo) + QStringLiteral(")");
    if (payees.empty()) {
        vb::MsgBox(QStringLiteral("Address:") + kCrLf + label + kCrLf +
                       QStringLiteral("not used by any payees."),
                   vb::vbOKOnly);
        return;
    }
    // The first item is a heading, so the count handed to the list box is that of the payees and
    // not of the items: 3 payees make 4 items.
    QStringList items{QStringLiteral("Payees using address - ") + label};
    for (size_t i = 0; i < payees.size(); ++i) {
        QString payName, payFor;
        PAYSQLReadNameInEntity(payees[i], i < entities.size() ? entities[i] : 0, payName, payFor);
        items << PayeeDisplayName(payName, payFor) + ParenNumber(payees[i]) + QStringLiteral(" in ") +
                     RTrim(USRSQLReadName(i < entities.size() ? entities[i] : 0));
    }
    ShowListBoxInOrder(items, long(payees.size()));
    HourglassOff();
}

// Takes the number from column 0 and the name from column 1; without a current row or a number
// above 0 nothing happens.
void frmListAdr::UsedByCurrent() {
    const int r = CurrentRow();
    if (r <= 0) return;
    const qint32 n = qint32(vb::Val(CellText(r, 0)));
    if (n > 0) ListAdrUsedBy(n, CellText(r, 1));
}

// Deletes the current address if no payee uses it, after asking; otherwise offers the list of its
// users. The right is checked here as well, so the method does not depend on the menu item being
// greyed.
void frmListAdr::DeleteCurrent() {
    if (!MayChangeAddresses()) return;
    const int r = CurrentRow();
    if (r <= 0) return;
    const qint32 n = qint32(vb::Val(CellText(r, 0)));
    if (n <= 0) return;
    const QString name = CellText(r, 1);
    // This first count decides which question to ask. It is not the guard for the delete, since
    // another user may assign the address while the question is open.
    qint32 k = PAYSQLCountForAddress(n);
    if (k == 0) {
        const int answer = vb::MsgBox(QStringLiteral("Delete Address Number:") + SignNumber(n) +
                                          QStringLiteral(" for: ") + kCrLf + name + QStringLiteral("?"),
                                      vb::vbYesNoCancel | vb::vbDefaultButton2);
        if (answer != vb::vbYes) return;
        // The delete checks again, under lock, that no payee points to the address and that it
        // is still the one shown.
        const RowWrite deleted = ADRSQLDeleteUnused(n, name);
        // The stored address no longer matches the one shown. The message sets the stored name, or
        // the word deleted, beside the shown one, and the row stays as it is.
        if (deleted.result == RowWrite::ChangedMeanwhile) {
            const RowImage& now = deleted.storedNow;
            AlertInfo(ChangedMeanwhileText(
                QStringLiteral("Address:") + kCrLf + QStringLiteral("     ") + name + QLatin1Char(' ') + ParenNumber(n),
                {QStringLiteral("Name: stored now ") +
                 (now.found ? now.Value(QStringLiteral("Name")).toString().trimmed() : QStringLiteral("deleted")) +
                 QStringLiteral(", shown ") + name.trimmed()}));
            return;
        }
        if (deleted.result == RowWrite::Failed) return;
        if (deleted.result == RowWrite::Written) {
            // The row is hidden and not removed, so the numbers of the other rows do not shift.
            // The next list fill reads the addresses anew.
            flxListAdr->setRowHidden(r - 1, true);
            int next = 0;
            // Selects the nearest shown row below, else the nearest above. Deleting row 3 of 5
            // moves to 4; deleting row 5 moves to 4 as well. With no row left, next stays 0 and
            // the selection is cleared.
            for (int i = r + 1; i <= flxListAdr->rowCount() && next == 0; ++i)
                if (!flxListAdr->isRowHidden(i - 1)) next = i;
            for (int i = r - 1; i >= 1 && next == 0; --i)
                if (!flxListAdr->isRowHidden(i - 1)) next = i;
            SetCurrentRow(next);
            return;
        }
        // The delete was declined, so the users are counted again. With any found, the code goes
        // on to the same message as for an address in use from the start; with none it ends
        // quietly.
        k = PAYSQLCountForAddress(n);
        if (k == 0) return;
    }
    const int answer =
        vb::MsgBox(QStringLiteral("Address:") + name + kCrLf + QStringLiteral("still being used by ") +
                       QString::number(k) + QStringLiteral(" other payee(s).") + kCrLf +
                       QStringLiteral("Cannot be deleted.") + kCrLf + kCrLf +
                       QStringLiteral("Show list of Payees using this address?"),
                   vb::vbYesNoCancel | vb::vbDefaultButton2);
    if (answer == vb::vbYes) ListAdrUsedBy(n, name);
}

// Find opens the dialog; Find Next reuses the last text and options, and opens the dialog only
// when there is no text yet. Both start at the row after the current one.
void frmListAdr::ListAdrFind(bool next) {
    if (!next || m_findText.isEmpty()) {
        frmFind dialog(this);
        dialog.setWindowTitle(QStringLiteral("Find"));
        dialog.cboFind->setEditText(m_findText);
        dialog.chkFind[1]->setChecked(m_findWhole);
        dialog.chkFind[2]->setChecked(m_findCase);
        dialog.exec();
        // The dialog reports through the Tag of its button; unless that is Find, the remembered
        // text and options stay as they were.
        if (dialog.cmdFind[1]->property("Tag").toString() != QLatin1String("Find")) return;
        m_findText = dialog.cboFind->currentText();
        m_findWhole = dialog.chkFind[1]->isChecked();
        m_findCase = dialog.chkFind[2]->isChecked();
        if (m_findText.isEmpty()) return;
    }
    const QString pattern = FindPattern(m_findText, m_findCase, m_findWhole);
    // Without a current row this is 1, the whole list. From row 4 of 10 the first pass covers 5 to
    // 10, and after a Yes the second covers 1 to 10.
    int start = CurrentRow() + 1;
    for (;;) {
        for (int r = start; r <= flxListAdr->rowCount(); ++r) {
            if (flxListAdr->isRowHidden(r - 1)) continue;
            for (int c = 0; c < flxListAdr->columnCount(); ++c) {
                if (flxListAdr->isColumnHidden(c)) continue;
                if (FindTextMatches(CellText(r, c), pattern, m_findCase, m_findWhole)) {
                    // Makes the matching cell current, which also stores that row's address number
                    // through the cell change handler.
                    flxListAdr->setCurrentCell(r - 1, c);
                    return;
                }
            }
        }
        const int answer = vb::MsgBox(QStringLiteral("Text:") + kCrLf + QStringLiteral("     ") + m_findText +
                                          kCrLf + QStringLiteral("not found.") + kCrLf + kCrLf +
                                          QStringLiteral("Continue search from beginning?"),
                                      vb::vbYesNoCancel | vb::vbQuestion, QStringLiteral("Find"));
        // A pass that began at row 1 has covered the whole list, so the search ends whatever the
        // answer; this limits the loop to two passes.
        if (answer != vb::vbYes || start == 1) return;
        start = 1;
    }
}

// Row 0 of the grid takes the headers. Hidden columns are kept with width 0 so that the column
// numbers agree with the table, while hidden rows are left out and the others are appended one by
// one.
void frmListAdr::PrintList() {
    // The shown rows and columns go to the printer through the flexible grid's printing.
    vb::FlexGrid grid;
    grid.SetCols(flxListAdr->columnCount());
    grid.SetRows(1);
    grid.SetFixedRows(1);
    for (int c = 0; c < flxListAdr->columnCount(); ++c) {
        grid.SetTextMatrix(0, c, flxListAdr->horizontalHeaderItem(c)->text());
        // The grid's widths are in twips, 15 to a pixel: 80 pixels become 1200.
        grid.SetColWidth(c, flxListAdr->isColumnHidden(c) ? 0 : flxListAdr->columnWidth(c) * 15);
    }
    for (int r = 1; r <= flxListAdr->rowCount(); ++r) {
        if (flxListAdr->isRowHidden(r - 1)) continue;
        const int row = grid.Rows();
        grid.SetRows(row + 1);
        for (int c = 0; c < flxListAdr->columnCount(); ++c)
            grid.SetTextMatrix(row, c, CellText(r, c));
    }
    PrintFlexGrid(grid, kCaption);
}

// Builds the layout as settings entries, one width and one sort mark per column. The width is in
// twips, with 0 for a hidden column, which is the form the constructor reads back.
mv::SettingsImage frmListAdr::LayoutImage() const {
    mv::SettingsImage image;
    for (int c = 0; c < flxListAdr->columnCount(); ++c) {
        const long width = flxListAdr->isColumnHidden(c) ? 0 : long(flxListAdr->columnWidth(c)) * 15;
        image.push_back({kCaption, QStringLiteral("ColWidth%1").arg(c), SignNumber(width)});
        image.push_back({kCaption, QStringLiteral("ColSort%1").arg(c),
                         SignNumber(c < int(m_colSort.size()) ? m_colSort[size_t(c)] : 0)});
    }
    return image;
}

// Passes the present layout together with m_shown, the record the constructor made of the layout
// as first shown.
void frmListAdr::SaveLayout() {
    WriteShownSettings(m_shown, QMWinIniName(), LayoutImage(), true);
}

// The window is reused, so the caller's address number and the user's rights may differ from the
// last showing. The rows are not read again here; that is left to Refresh and sorting.
void frmListAdr::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ListAdrSelectCurrent();
    ApplyRights();
}

// Closing through the window frame chooses nothing, so the word is set back to CLOSE whatever it
// held. The position and layout are saved while the window still has them.
void frmListAdr::closeEvent(QCloseEvent* event) {
    SaveFormPosition(kCaption, this);
    SaveLayout();
    SetListAdrResult(QStringLiteral("CLOSE"));
    QDialog::closeEvent(event);
}

// Handles the keys that work wherever the focus is, and returns true when the key is used up. Both
// keyPressEvent and the event filter call it.
bool frmListAdr::WindowKey(QKeyEvent* e) {
    // Masks out other modifier bits, such as the keypad's, so that the comparison below sees just
    // Shift, Ctrl and Alt.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (e->key() == Qt::Key_F1) {
        CallHelpForm(this);
        return true;
    }
    if (e->key() == Qt::Key_Menu) {
        // Sends the same signal as a right click, so the menu opens through the same handler with
        // the rights already applied.
        emit flxListAdr->customContextMenuRequested(QPoint(4, 4));
        return true;
    }
    if (e->key() == Qt::Key_P && mods == (Qt::ControlModifier | Qt::AltModifier)) {
        KeyDownPrintForm(80, 6);
        return true;
    }
    return false;
}

void frmListAdr::keyPressEvent(QKeyEvent* event) {
    if (WindowKey(event)) return;
    QDialog::keyPressEvent(event);
}

// Sees keys before the buttons and the table do. Returning true stops the key there; the rest goes
// on to the normal handling.
bool frmListAdr::eventFilter(QObject* watched, QEvent* event) {
    if (auto* button = qobject_cast<QPushButton*>(watched); button && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (WindowKey(e)) return true;
        // A letter typed on a button presses the first shown button it is the access key of.
        const QString text = e->text();
        // Combinations with Ctrl or Alt are left to Qt, whose own access keys use Alt.
        if (text.size() == 1 && text.at(0).isLetter() &&
            !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const QChar letter = text.at(0).toUpper();
            for (QPushButton* b : cmdListAdr) {
                const QString caption = b->text();
                const qsizetype amp = caption.indexOf(QLatin1Char('&'));
                // The access key is the letter after the ampersand, compared in upper case: A for
                // "&Assign", but E for "Clos&e".
                if (amp < 0 || amp + 1 >= caption.size() || caption.at(amp + 1).toUpper() != letter) continue;
                if (!b->isVisible() || !b->isEnabled()) continue;
                b->click();
                return true;
            }
            // A letter without a usable button is swallowed too, so typing A while Assign is
            // disabled does nothing.
            return true;
        }
    }
    if (watched == flxListAdr && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        // A table normally moves within the row on Home and End; here they go to the first and
        // last row. An empty table gives row 0, which clears the selection.
        if (e->key() == Qt::Key_Home && e->modifiers() == Qt::NoModifier) {
            SetCurrentRow(flxListAdr->rowCount() > 0 ? 1 : 0);
            return true;
        }
        if (e->key() == Qt::Key_End && e->modifiers() == Qt::NoModifier) {
            SetCurrentRow(flxListAdr->rowCount());
            return true;
        }
        if (WindowKey(e)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Creates the window at the first call, or again after it was deleted, and otherwise returns the
// existing one with its rows and sort.
frmListAdr& ListAdrWindow() {
    if (!Window()) Window() = new frmListAdr(QApplication::activeWindow());
    return *Window();
}

// Deleting a null pointer does nothing, so this may be called when no window exists. References
// obtained earlier from ListAdrWindow are invalid afterwards.
void UnloadListAdrWindow() {
    delete Window().data();
    Window() = nullptr;
}

// Runs the window modally and returns the word, the row and the address number. The row is counted
// from 1 for ASSIGN and COPY and is 0 for CLOSE and CANCEL. Without an address table the result is
// CANCEL with both numbers 0.
void ShowListAdr(QString& word, int& row, qint32& addressNo) {
    if (!ADRTableExists()) {
        vb::MsgBox(QStringLiteral("Address table does not exist."), vb::vbOKOnly);
        word = QStringLiteral("CANCEL");
        row = 0;
        addressNo = 0;
        return;
    }
    // The number must be stored before the window is created or shown, since both the first fill
    // and showEvent select by it.
    SetListAdrNo(addressNo);
    // The word of the last showing would otherwise remain, and leaving with Escape would return
    // it.
    SetListAdrResult(QStringLiteral("CLOSE"));
    frmListAdr& w = ListAdrWindow();
    w.exec();
    word = State().word;
    // Whatever the word, this is the number last stored, so after CLOSE it can differ from the one
    // passed in if the user moved to another row.
    addressNo = GetListAdrNo();
    const QString upper = word.toUpper();
    if (upper == QStringLiteral("ASSIGN") || upper == QStringLiteral("COPY")) {
        row = w.CurrentRow();
    } else if (upper == QStringLiteral("CLOSE") || upper == QStringLiteral("CANCEL")) {
        row = 0;
    } else {
        vb::MsgBox(QStringLiteral("Undefined button from List Addresses"), vb::vbOKOnly);
    }
}

} // namespace mv
