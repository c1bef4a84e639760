/*
 * Edits named tables of account qualifiers in a modal window. Each table is one column of
 * grdQualifiers, with its name in row 0, and one row of grdTables at the same index, so adding,
 * deleting or renaming must change both grids. Loading turns the file's rows into columns and
 * saving turns them back, with grdQualHidden as the grid between. Numbered commands from buttons,
 * menus and letter keys meet in ClickButton, change the FlexGrid data, and end in SyncViews, which
 * moves the Qt views to the grids' current cells. TablesChanged records unsaved work for the Save
 * button and for closeEvent.
 */
#include "qualifiers/windows/frmEditQualTable.h"

#include "accounts/select/list_window_parts.h"
#include "platform/desktop/commit_point.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "qualifiers/acct_qualifier.h"
#include "qualifiers/qual_table_file.h"
#include "qualifiers/windows/frmAddQual.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/numbers.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/find_grid.h"
#include "ui/toolkit/flex_helpers.h"
#include "ui/toolkit/replace_flex.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace mv {

namespace {

// The index is the command number shared by cmdEditQualTable, mnuCommand, kTips and the cases of
// ClickButton. Moving a caption alone would put it on a button that runs another command.
const char* const kCaptions[17] = {"&New...",    "&Delete...", "Rena&me",  "Cop&y...", "&Import...", "&Add...",
                                   "&Remove",    "Move &Up",   "Move Do&wn", "S&ort",  "Rep&lace...", "&Print...",
                                   "&Save",      "&Close",     "&Help...", "&Find...", "&Edit"};
const char* const kTips[17] = {"Add New Table for Qualifiers",
                               "Delete Current Qualifier Table",
                               "Rename Table Name (F2)",
                               "Copy Current Table with a New Name",
                               "Import Qualifier Tables from other Entity",
                               "Add Qualifier to Current Table",
                               "Remove Current Qualifier from Table",
                               "Move Current Qualifier up in the Table",
                               "Move Current Qualifier down in the Table",
                               "Sort Qualifiers in the Table",
                               "Find and Replace Text in all Qualifiers",
                               "Select Print Choices for Qualifier Table",
                               "Save all Qualifier Tables",
                               "Exit Window",
                               "Display Online Help About this Screen",
                               "Find Text in all Qualifiers",
                               "Change Qualifier Name in Table (F2)"};

// The search of the editor lives for the run: a later opening starts with the last text.
struct QualSearch {
    FlexSearchState state;
    QString replaceText;
    std::vector<QString> replaceHistory = std::vector<QString>(8);
};
QualSearch& Search() {
    static QualSearch search;
    // Sizes the history on first use and again after ResetSearchState, which leaves a fresh state
    // behind.
    if (search.state.history.empty()) search.state.history.resize(8);
    return search;
}

// Cell editors that refuse ";" and line breaks as they are typed or pasted, and that open
// again with the typed text when the window refuses it at the end of the edit.
class StorableText : public QValidator {
public:
    using QValidator::QValidator;
    // Invalid makes the line edit drop the change at once, so a paste with one refused character
    // is dropped whole. Intermediate would let the text in.
    State validate(QString& input, int&) const override {
        return QualCellTextIsStorable(input) ? Acceptable : Invalid;
    }
};

// Carries one cell through edit, refusal and reopening. A refused text waits in m_pending until
// setEditorData puts it into the new editor, and m_reopened tells an editor the window opened from
// one the user has touched. The fields are mutable because Qt declares the overrides that change
// them const.
class QualCellDelegate : public QStyledItemDelegate {
public:
    QualCellDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("QualCellEditor"));
        editor->setValidator(new StorableText(editor));
        // As an event filter the delegate sees the editor's keys before the line edit does, which
        // lets it take Tab, Enter and the arrows for itself.
        editor->installEventFilter(const_cast<QualCellDelegate*>(this));
        return editor;
    }
    // Up, Down, F2 and Tab end the edit and go no further: the current cell stays.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // What the user does in an editor the window opened again makes it the user's edit.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
            m_reopened = false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_F2 || key == Qt::Key_Tab ||
                key == Qt::Key_Backtab) {
                auto* editor = static_cast<QWidget*>(watched);
                // commitData has to come first: it makes the view call setModelData while the
                // editor still holds the text, and closeEditor then ends the edit. NoHint keeps
                // the view from opening the next cell.
                emit const_cast<QualCellDelegate*>(this)->commitData(editor);
                emit const_cast<QualCellDelegate*>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
            // Enter ends the edit and nothing else: passed on, it would reach the window's
            // default button and save the tables before the typed text is even taken.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* editor = static_cast<QWidget*>(watched);
                emit const_cast<QualCellDelegate*>(this)->commitData(editor);
                emit const_cast<QualCellDelegate*>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        if (m_pending && m_pendingIndex == index) {
            line->setText(*m_pending);
            // The refused text is used once. From here on Refused() is false again, so commands
            // are held back only between the refusal and the reopening.
            m_pending.reset();
        } else {
            line->setText(index.data(vb::RawTextRole).toString());
        }
    }
    // The text of the edit that just ended was refused: the cell opens again with it.
    bool Refused() const { return m_pending.has_value(); }
    // Suppose the user types a name that is already in the list. setData fails, the name goes to
    // m_pending, and the timer opens the cell again with it. If the user then presses a key,
    // m_reopened drops to false and a second refusal opens the cell once more; if the editor
    // merely loses the focus, the edit ends there.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        const bool reopened = m_reopened;
        m_reopened = false;
        if (model->setData(index, text, Qt::EditRole)) return;
        // Refused: the cell stays in edit with what the user typed. An editor opened again
        // that closes before the user touches it (it lost the focus, or its cell went out of
        // sight) is not opened a second time: the edit ends and the cell keeps its text.
        if (reopened) return;
        m_reopened = true;
        m_pending = text;
        m_pendingIndex = index;
        QPointer<QAbstractItemView> view = m_view;
        QPersistentModelIndex at = index;
        // The zero timer waits for the event loop, so the closing editor is out of the way before
        // edit() asks for a new one. The persistent index follows rows that move meanwhile, and
        // the QPointer turns null if the view is destroyed.
        QTimer::singleShot(0, view, [view, at] {
            if (view && at.isValid()) {
                view->setCurrentIndex(at);
                view->edit(at);
            }
        });
    }

private:
    QAbstractItemView* m_view;
    // Set only between a refusal and the refill of the editor. Refused() reads it, so a value left
    // here would make the window hold back its commands.
    mutable std::optional<QString> m_pending;
    mutable bool m_reopened = false;
    mutable QPersistentModelIndex m_pendingIndex;
};

// A grid of qualifier texts edited in place: F2 opens a cell's editor, which takes only texts
// the file can store.
void EditQualCellsInPlace(vb::FlexView* view) {
    // setItemDelegate does not take ownership, so the view is made the parent and deletes the
    // delegate with itself.
    view->setItemDelegate(new QualCellDelegate(view));
    // From the view itself only the platform's edit key opens an editor. Double clicks arrive as
    // the grid's DblClick signal and go through RenameQualTable or EditQualifier, which check the
    // row first.
    view->setEditTriggers(QAbstractItemView::EditKeyPressed);
    view->Grid()->SetEditable(true);
}

// Finds the editor by the object name that createEditor gives it. The test for visibility matters
// because Qt hides a closed editor and deletes it later, so an old one can still be among the
// children.
QLineEdit* OpenEditor(const QAbstractItemView* view) {
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>(QStringLiteral("QualCellEditor")))
        if (e->isVisible()) return e;
    return nullptr;
}

bool ViewIsEditing(const QAbstractItemView* view) {
    return OpenEditor(view) != nullptr;
}

// The last edit of the view ended refused (the window's end-of-edit test).
bool EditRefused(const QAbstractItemView* view) {
    const auto* delegate = dynamic_cast<const QualCellDelegate*>(view->itemDelegate());
    return delegate && delegate->Refused();
}

// Ends an open edit as if the user had left the cell. commitData and closeEditor are protected
// slots of QAbstractItemView, so they are called by name, commit first so that the typed text is
// not lost.
void StopViewEditing(QAbstractItemView* view) {
    if (!ViewIsEditing(view)) return;
    QWidget* editor = OpenEditor(view);
    if (!editor) return;
    // Closing commits what was typed (the window's end-of-edit test may open it again).
    QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

// Gives the Menu key the code 93 that the window's event filter tests for. Other keys go through
// vb::VirtualKeyOf.
int KeyCodeOf(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Menu) return 93;
    return vb::VirtualKeyOf(e->key());
}

} // namespace

void frmEditQualTable::ResetSearchState() {
    Search() = QualSearch{};
}

frmEditQualTable::frmEditQualTable(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEditQualTable"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowTitle(QStringLiteral("Edit Qualifier Table"));
    // Controls and menus must both exist before the grids are filled: the grid signals connected
    // in BuildControls lead to UpdateTableCommands and UpdateQualifierCommands, which enable
    // buttons and menu actions together.
    BuildControls();
    BuildMenus();

    // Opening.
    GetQualTablePath(QualFilePath, QualFileOwner);
    // Import is hidden in both places. ButtonAccelKey skips buttons that are not visible, so its
    // letter does nothing either.
    cmdEditQualTable[4]->hide();
    mnuCommand[4]->setVisible(false);
    const bool testMode = IsTestMode();
    mnuViewFileLine->setVisible(testMode);
    mnuViewFile->setVisible(testMode);
    // Taken before the owner's name joins the title. The saved window position and the help call
    // use this key, which therefore stays the same for every owner.
    m_formKey = windowTitle();
    SetDesignSize(this, 8415, 4860);
    LoadFormPosition(m_formKey, this, false, true);
    setWindowTitle(m_formKey + QStringLiteral(" - ") + QualFileOwner);

    grdTables->SetFixedRows(0);
    grdTables->SetFixedCols(0);
    grdTables->SetCols(1);
    grdTables->SetRows(0);
    grdTables->SetColDataType(0, vb::flexDTString);
    grdTables->SetColWidth(0, 2295 - 60);
    grdQualHidden->SetFixedRows(0);
    grdQualHidden->SetFixedCols(0);
    grdQualHidden->SetRows(0);
    grdQualHidden->SetCols(0);
    grdQualifiers->SetFixedCols(0);
    // The fixed row holds the table names and is not part of the view's rows. Grid row 1 is view
    // row 0, hence the "- 1" and "+ 1" wherever a row passes between grid and view.
    grdQualifiers->SetFixedRows(1);
    grdQualifiers->SetRows(1);
    grdQualifiers->SetCols(0);

    LoadQualTables();
    if (grdTables->Rows() > 0) {
        // Opens on the table now in use, matched without regard to case, or on the first one when
        // that name is not in the list.
        int t = FindQualTable(GetQualTableName());
        if (t < 0) t = 0;
        grdTables->SetRow(t);
    }
    ShowQualTable(grdTables->Rows() > 0 ? grdTables->Row() : -1);
    UpdateTableCommands();
    if (grdQualifiers->Rows() >= 2 && grdQualifiers->Cols() > 0) {
        grdQualifiers->SetRow(1);
        KeepCurrentRowVisible();
        UpdateQualifierCommands();
    }
    // Makes the window start with nothing to save and the Save button off.
    SetTablesChanged(false);
    ShowAllTables = false;
    SyncViews();
    // A qualifier or table name being typed is the cell's before any command: one refused (a
    // name the table or the list has already) stays in its editor and the command does not run.
    desk::StateTakeStep(this, [this] {
        // FinishEditing commits the text at once. A refusal leaves it pending in the delegate
        // until the timer opens the cell again, so EditRefused must be asked right here, before
        // the event loop runs.
        FinishEditing();
        return !EditRefused(grdTablesView) && !EditRefused(grdQualifiersView);
    });
}

frmEditQualTable::~frmEditQualTable() = default;

void frmEditQualTable::BuildControls() {
    lblEditQualTable[0] = new QLabel(QStringLiteral("Qualifier &Table:"), this);
    lblEditQualTable[1] = new QLabel(QStringLiteral("&Qualifiers in Table:"), this);
    for (int i = 0; i < 2; ++i)
        lblEditQualTable[i]->setObjectName(QStringLiteral("lblEditQualTable_%1").arg(i));

    grdTablesView = NewListGridView(this, grdTables, QStringLiteral("grdTables"));
    grdTablesView->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTablesView->setSelectionMode(QAbstractItemView::SingleSelection);
    grdTablesView->horizontalHeader()->hide();
    grdTablesView->horizontalHeader()->setStretchLastSection(true);
    grdTablesView->verticalHeader()->hide();
    EditQualCellsInPlace(grdTablesView);
    lblEditQualTable[0]->setBuddy(grdTablesView);

    grdQualifiersView = NewListGridView(this, grdQualifiers, QStringLiteral("grdQualifiers"));
    grdQualifiersView->setSelectionBehavior(QAbstractItemView::SelectItems);
    // A block selected here limits the rows and columns that RunQualSearch goes through.
    grdQualifiersView->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grdQualifiersView->verticalHeader()->hide();
    grdQualifiersView->horizontalHeader()->setStretchLastSection(true);
    EditQualCellsInPlace(grdQualifiersView);
    grdQualifiersView->setMouseTracking(true);
    lblEditQualTable[1]->setBuddy(grdQualifiersView);

    grdQualHidden = new vb::FlexGrid(this);
    grdQualHidden->setObjectName(QStringLiteral("grdQualHidden"));

    for (int i = 0; i < 17; ++i) {
        QPushButton* b =
            NewCommandButton(this, QStringLiteral("cmdEditQualTable"), i, kCaptions[i], kTips[i]);
        b->installEventFilter(this);
        // The button number is captured by value, so each button keeps its own command after the
        // loop has ended.
        connect(b, &QPushButton::clicked, this, [this, i] { ClickButton(i); });
        cmdEditQualTable[i] = b;
    }
    cmdEditQualTable[12]->setDefault(true);
    fraEditQualTable = new QFrame(this);
    fraEditQualTable->setObjectName(QStringLiteral("fraEditQualTable"));
    fraEditQualTable->setFrameShape(QFrame::HLine);
    fraEditQualTable->setFrameShadow(QFrame::Sunken);

    auto* left = new QVBoxLayout;
    for (int i : {0, 1, 2, 3, 4})
        left->addWidget(cmdEditQualTable[i]);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    for (int i : {5, 6, 16, 7, 8, 9})
        right->addWidget(cmdEditQualTable[i]);
    right->addStretch(1);
    right->addWidget(cmdEditQualTable[15]);
    right->addWidget(cmdEditQualTable[10]);
    auto* grids = new QGridLayout;
    grids->addWidget(lblEditQualTable[0], 0, 0);
    grids->addWidget(lblEditQualTable[1], 0, 1);
    grids->addWidget(grdTablesView, 1, 0);
    grids->addWidget(grdQualifiersView, 1, 1);
    grids->setColumnStretch(0, 1);
    grids->setColumnStretch(1, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(grids, 1);
    middle->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdEditQualTable[11]);
    bottom->addStretch(1);
    for (int i : {12, 13, 14})
        bottom->addWidget(cmdEditQualTable[i]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addWidget(fraEditQualTable);
    layout->addLayout(bottom);

    QWidget* order[] = {cmdEditQualTable[0], cmdEditQualTable[1], cmdEditQualTable[2], cmdEditQualTable[3],
                        cmdEditQualTable[4], grdTablesView,       grdQualifiersView,   cmdEditQualTable[5],
                        cmdEditQualTable[6], cmdEditQualTable[16], cmdEditQualTable[7], cmdEditQualTable[8],
                        cmdEditQualTable[9], cmdEditQualTable[15], cmdEditQualTable[10], cmdEditQualTable[11],
                        cmdEditQualTable[12], cmdEditQualTable[13], cmdEditQualTable[14]};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    std::vector<QWidget*> buttons(cmdEditQualTable.begin(), cmdEditQualTable.end());
    InstallFocusFeedback(this, buttons);
    for (QWidget* w : {static_cast<QWidget*>(grdTablesView), static_cast<QWidget*>(grdQualifiersView)}) {
        w->installEventFilter(this);
        // Keys and focus changes reach the view, but mouse presses and tooltips reach its
        // viewport, so eventFilter has to watch both.
        static_cast<QAbstractItemView*>(w)->viewport()->installEventFilter(this);
    }
    // A label has no click signal. eventFilter turns a press on this one into the switch between
    // one table and all tables.
    lblEditQualTable[1]->installEventFilter(this);

    // The table list: a move to another row shows that table; a click shows it too.
    connect(grdTables, &vb::FlexGrid::AfterRowColChange, this,
            [this](int oldRow, int, int newRow, int) { TableRowChanged(oldRow, newRow); });
    // TableRowChanged ignores a move to the same row, so a click on the row that is already
    // current needs this handler to show its table.
    connect(grdTables, &vb::FlexGrid::Click, this, [this] {
        ShowQualTable(grdTables->Row());
        FinishEditing();
    });
    connect(grdTables, &vb::FlexGrid::DblClick, this, [this] { RenameQualTable(); });
    connect(grdTables, &vb::FlexGrid::BeforeEdit, this, [this](int row, int col, bool&) {
        m_oldName = grdTables->TextMatrix(row, col);
    });
    connect(grdTables, &vb::FlexGrid::ValidateEdit, this, [this](int row, int col, bool& cancel) {
        const QString text = grdTables->TextMatrix(row, col);
        // A change of case alone skips the tests: "fuel" to "Fuel" is not a duplicate of itself.
        // AfterEdit compares exactly and so still records the change.
        if (text.compare(m_oldName, Qt::CaseInsensitive) == 0) return;
        // An empty name could not be read back; a name holding ";" or a line break would
        // split the row.
        if (text.isEmpty() || !QualCellTextIsStorable(text)) {
            cancel = true;
            return;
        }
        // The cell holds the new name during the test: only the other tables count.
        for (int r = 0; r < grdTables->Rows(); ++r)
            if (r != row && grdTables->TextMatrix(r, 0).compare(text, Qt::CaseInsensitive) == 0) cancel = true;
    });
    connect(grdTables, &vb::FlexGrid::AfterEdit, this, [this](int row, int col) {
        const QString text = grdTables->TextMatrix(row, col);
        if (text != m_oldName) {
            // Row 0 of the matching column carries the name that is saved, so the rename has to
            // reach it as well as the list.
            grdQualifiers->SetTextMatrix(0, row, text);
            SetTablesChanged(true);
        }
    });

    // The qualifier grid.
    connect(grdQualifiers, &vb::FlexGrid::BeforeRowColChange, this,
            [this](int oldRow, int oldCol, int newRow, int newCol, bool&) {
                PaintCurrentCell(oldRow, oldCol, newRow, newCol);
            });
    connect(grdQualifiers, &vb::FlexGrid::AfterRowColChange, this, [this](int, int, int, int newCol) {
        if (newCol >= 0 && newCol < grdQualifiers->Cols()) UpdateQualifierCommands();
    });
    connect(grdQualifiers, &vb::FlexGrid::Click, this, [this] { FinishEditing(); });
    connect(grdQualifiers, &vb::FlexGrid::DblClick, this, [this] {
        if (grdQualifiers->Row() > 0) EditQualifier();
    });
    connect(grdQualifiers, &vb::FlexGrid::BeforeEdit, this, [this](int row, int col, bool&) {
        // An invalid QColor takes off the highlight that PaintCurrentCell gave the cell, so it is
        // edited in its normal colours.
        grdQualifiers->SetCellBackColor(row, col, QColor());
        grdQualifiers->SetCellForeColor(row, col, QColor());
        m_oldText = grdQualifiers->TextMatrix(row, col);
    });
    connect(grdQualifiers, &vb::FlexGrid::ValidateEdit, this, [this](int row, int col, bool& cancel) {
        const QString text = grdQualifiers->TextMatrix(row, col);
        if (text.compare(m_oldText, Qt::CaseInsensitive) == 0) return;
        if (!QualCellTextIsStorable(text)) {
            cancel = true;
            return;
        }
        // The cell holds the new text during the test: look for it in the other rows.
        grdQualifiers->SetTextMatrix(row, col, m_oldText);
        // The text differs from m_oldText by more than case, so with the old text back in place
        // the cell cannot match itself, and a hit is a real duplicate in another row.
        if (QualifierInTable(text, col)) cancel = true;
        grdQualifiers->SetTextMatrix(row, col, text);
    });
    connect(grdQualifiers, &vb::FlexGrid::AfterEdit, this, [this](int row, int col) {
        if (grdQualifiers->TextMatrix(row, col) != m_oldText) SetTablesChanged(true);
        UpdateQualifierCommands();
    });
}

void frmEditQualTable::BuildMenus() {
    // Makes a menu entry that runs the same numbered command as the button and files it in
    // mnuCommand, so both are enabled together. Commands 11 to 14, Print to Help, get no entry
    // here.
    auto command = [this](QMenu* menu, int index, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QStringLiteral("mnuCommand_%1").arg(index));
        connect(a, &QAction::triggered, this, [this, index] { ClickButton(index); });
        mnuCommand[size_t(index)] = a;
        return a;
    };
    mnuQualifiers = new QMenu(QStringLiteral("Qualifiers Grid"), this);
    mnuQualifiers->setObjectName(QStringLiteral("mnuQualifiers"));
    command(mnuQualifiers, 5, QStringLiteral("&Add..."));
    command(mnuQualifiers, 6, QStringLiteral("&Remove"));
    command(mnuQualifiers, 16, QStringLiteral("&Edit"));
    mnuQualifiers->addSeparator();
    command(mnuQualifiers, 7, QStringLiteral("Move &Up"));
    command(mnuQualifiers, 8, QStringLiteral("Move Do&wn"));
    mnuQualifiers->addSeparator();
    command(mnuQualifiers, 9, QStringLiteral("S&ort"));
    command(mnuQualifiers, 15, QStringLiteral("&Find..."));
    // The part after the tab is only shown beside the caption. It registers no shortcut:
    // HandleKeyDown is what answers F3.
    mnuFindNext = mnuQualifiers->addAction(QStringLiteral("Find &Next\tF3"));
    mnuFindNext->setObjectName(QStringLiteral("mnuFindNext"));
    connect(mnuFindNext, &QAction::triggered, this, [this] { RunQualSearch(3, QStringLiteral("Find")); });
    command(mnuQualifiers, 10, QStringLiteral("Rep&lace..."));
    mnuQualifiers->addSeparator();
    mnuQualPrint[1] = mnuQualifiers->addAction(QStringLiteral("Print Qualifiers in &Current Table..."));
    connect(mnuQualPrint[1], &QAction::triggered, this, [this] { PrintCurrentTable(); });
    mnuQualPrint[2] = mnuQualifiers->addAction(QStringLiteral("Print &Qualifiers in All Tables..."));
    connect(mnuQualPrint[2], &QAction::triggered, this, [this] { PrintAllTables(); });
    // The separator is kept as a member so that the constructor can hide it together with the
    // entry below when not in test mode.
    mnuViewFileLine = mnuQualifiers->addSeparator();
    mnuViewFile = mnuQualifiers->addAction(QStringLiteral("&View Qualifier Table File..."));
    mnuViewFile->setObjectName(QStringLiteral("mnuViewFile"));
    connect(mnuViewFile, &QAction::triggered, this, [this] { RunNotepad(QualFilePath); });

    mnuTables = new QMenu(QStringLiteral("Qualifiers Table"), this);
    mnuTables->setObjectName(QStringLiteral("mnuTables"));
    command(mnuTables, 0, QStringLiteral("&New..."));
    command(mnuTables, 1, QStringLiteral("&Delete..."));
    mnuTables->addSeparator();
    mnuRename = command(mnuTables, 2, QStringLiteral("Rena&me...\tF2"));
    command(mnuTables, 3, QStringLiteral("Cop&y..."));
    command(mnuTables, 4, QStringLiteral("&Import..."));
    mnuTables->addSeparator();
    mnuQualPrint[0] = mnuTables->addAction(QStringLiteral("Print Qualifier &Table..."));
    connect(mnuQualPrint[0], &QAction::triggered, this, [this] { PrintTableList(); });

    mnuPrint = new QMenu(QStringLiteral("Print"), this);
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    const char* prints[] = {"Print Qualifier &Table...", "Print Qualifiers in &Current Table...",
                            "Print &Qualifiers in All Tables...", "Print &Screen"};
    for (int i = 0; i < 4; ++i) {
        mnuPrintItem[size_t(i)] = mnuPrint->addAction(QString::fromLatin1(prints[i]));
        mnuPrintItem[size_t(i)]->setObjectName(QStringLiteral("mnuPrintItem_%1").arg(i));
    }
    connect(mnuPrintItem[0], &QAction::triggered, this, [this] { PrintTableList(); });
    connect(mnuPrintItem[1], &QAction::triggered, this, [this] { PrintCurrentTable(); });
    connect(mnuPrintItem[2], &QAction::triggered, this, [this] { PrintAllTables(); });
    connect(mnuPrintItem[3], &QAction::triggered, this, [this] { PrintFormRetry(this); });
}

// Keeps the rows as read, with the stamp of that reading. SaveQualTables hands both to
// SaveQualTableEdits beside the edited rows, so they must describe the file and not the window.
void frmEditQualTable::LoadQualTables() {
    QualTableRows rows;
    LoadQualTableRows(QualFilePath, rows, &m_readStamp);
    m_readRows = rows;
    ShowQualTableRows(rows);
}

// Turns the file's layout into the window's. A row with Fuel, 100 and 200 becomes a column with
// "Fuel" in row 0, "100" in row 1 and "200" in row 2, while column 0 of the hidden grid, the
// names, becomes the table list.
void frmEditQualTable::ShowQualTableRows(const QualTableRows& rows) {
    grdQualHidden->SetRows(0);
    grdQualHidden->SetCols(0);
    // The list of tables is the file's: a table another copy deleted leaves no row behind, so
    // a row never stands for another table's column.
    grdTables->SetRows(0);
    if (rows.empty()) {
        // With no tables the grid keeps its name row but has no columns. CurrentTable then gives
        // -1, which the commands test for.
        grdQualifiers->SetRows(1);
        grdQualifiers->SetCols(0);
        return;
    }
    // The first row sets the width for the rest. value(c) gives an empty text past the end of a
    // shorter row, so short rows are filled up with empty cells.
    const int width = int(rows.front().size());
    grdQualHidden->SetCols(width);
    grdQualHidden->SetRows(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < width; ++c)
            grdQualHidden->SetTextMatrix(r, c, rows[size_t(r)].value(c));
    TransposeFlexGrid(*grdQualHidden, *grdQualifiers);
    CopyFlexColumn(*grdQualHidden, *grdTables, 0, 0, 0, 0);
    for (int c = 0; c < grdQualifiers->Cols(); ++c)
        grdQualifiers->SetColDataType(c, vb::flexDTString);
}

// The table in hand is the grid's current column, not the current row of the table list. It is -1
// when there is no valid column, and callers must test for that before using it as an index.
int frmEditQualTable::CurrentTable() const {
    const int t = grdQualifiers->Col();
    return t >= 0 && t < grdQualifiers->Cols() ? t : -1;
}

// Shows table t by hiding the other columns and the rows where t has no text. The grid is as long
// as its longest table: with tables of 5 and 2 qualifiers, showing the second hides rows 3 to 5.
// With ShowAllTables on, nothing stays hidden. A t out of range changes no column and only
// refreshes the commands and views.
void frmEditQualTable::ShowQualTable(int t) {
    vb::FlexGrid& g = *grdQualifiers;
    if (g.Cols() > 0 && t >= 0 && t < g.Cols()) {
        g.SetRedraw(false);
        for (int c = 0; c < g.Cols(); ++c)
            g.SetColHidden(c, !ShowAllTables && c != t);
        g.SetCol(t);
        g.SetColSel(t);
        for (int r = 1; r < g.Rows(); ++r)
            g.SetRowHidden(r, !ShowAllTables && g.TextMatrix(r, t).isEmpty());
        g.SetRedraw(true);
    }
    // The rows just hidden may include the current one, so the row is corrected before the
    // commands are worked out from it.
    KeepCurrentRowVisible();
    UpdateQualifierCommands();
    SyncViews();
}

void frmEditQualTable::KeepCurrentRowVisible() {
    vb::FlexGrid& g = *grdQualifiers;
    const int r = g.Row();
    if (g.Cols() == 0 || r < 1 || r >= g.Rows() || !g.RowHidden(r)) return;
    // The nearest qualifier shown above, else below; a table without one keeps the row.
    for (int up = r - 1; up >= 1; --up)
        if (!g.RowHidden(up)) {
            // RowSel is set along with Row so that the selection shrinks to this one row and does
            // not stretch from the old one.
            g.SetRow(up);
            g.SetRowSel(up);
            return;
        }
    for (int down = r + 1; down < g.Rows(); ++down)
        if (!g.RowHidden(down)) {
            g.SetRow(down);
            g.SetRowSel(down);
            return;
        }
}

// True only for a real qualifier cell, below the name row, whose row and column are both in sight.
// Editing and pasting depend on it.
bool frmEditQualTable::CurrentCellShown() const {
    const vb::FlexGrid& g = *grdQualifiers;
    const int r = g.Row(), c = g.Col();
    return r >= 1 && r < g.Rows() && c >= 0 && c < g.Cols() && !g.RowHidden(r) && !g.ColHidden(c);
}

void frmEditQualTable::TableRowChanged(int oldRow, int newRow) {
    // A negative row means the list has no current row, as when it is empty, so there is no table
    // to show.
    if (newRow == oldRow || newRow < 0) return;
    ShowQualTable(newRow);
    UpdateTableCommands();
}

// Adds an empty table at the end of both grids, makes it current and returns its index, which
// serves as the row in grdTables and as the column in grdQualifiers. The name is not tested here:
// callers get it from AskTableName.
int frmEditQualTable::AddQualTable(const QString& name) {
    vb::FlexGrid& g = *grdQualifiers;
    if (g.Rows() == 0) g.SetRows(1);
    g.SetCols(g.Cols() + 1);
    const int c = g.Cols() - 1;
    g.SetTextMatrix(0, c, name);
    g.SetColDataType(c, vb::flexDTString);
    grdTables->SetRows(grdTables->Rows() + 1);
    const int index = grdTables->Rows() - 1;
    grdTables->SetTextMatrix(index, 0, name);
    grdTables->SetRow(index);
    SetTablesChanged(true);
    ShowQualTable(index);
    return index;
}

// The name goes in as the suggested text and comes out as the answer. An empty name on return
// means that the user cancelled or that the name was refused with a message, so callers need only
// that one test.
void frmEditQualTable::AskTableName(const QString& prompt, const QString& title, QString& name, long) {
    name = vb::InputBox(prompt, title, name);
    if (name.isEmpty()) return;
    if (!QualCellTextIsStorable(name)) {
        vb::MsgBox(QualCellRefusedText(QStringLiteral("Table name"), name), vb::vbOKOnly, title);
        name.clear();
        return;
    }
    if (QualTableExists(name)) {
        vb::MsgBox(QStringLiteral("Duplicate table name:\r\n\t") + name + QStringLiteral("\r\nEnter unique name."),
                   vb::vbOKOnly, title);
        name.clear();
    }
}

// Returns the index of the table, valid for both grids, or -1. Case is ignored, as in the test for
// duplicate names during a rename.
int frmEditQualTable::FindQualTable(const QString& name) const {
    for (int r = 0; r < grdTables->Rows(); ++r)
        if (grdTables->TextMatrix(r, 0).compare(name, Qt::CaseInsensitive) == 0) return r;
    return -1;
}

// Starts at row 1, so a qualifier may equal the table's name. An empty text is never a duplicate,
// since the unused cells at the end of a shorter table are empty too.
bool frmEditQualTable::QualifierInTable(const QString& text, int t) const {
    const vb::FlexGrid& g = *grdQualifiers;
    if (text.isEmpty() || t < 0 || t >= g.Cols() || g.Rows() < 2) return false;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, t).compare(text, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Counts up to the first empty cell. For A, B, empty, C it stops at row 3 and returns 2, so the
// result is also the last row of the unbroken run at the top.
int frmEditQualTable::CountTableQualifiers(int t) const {
    const vb::FlexGrid& g = *grdQualifiers;
    if (t < 0 || t >= g.Cols() || g.Rows() < 2) return 0;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, t).isEmpty()) return r - 1;
    return g.Rows() - 1;
}

// Gaps are left out, unlike in CountTableQualifiers: A, B, empty, C gives "A;B;C". The semicolon
// can part the items because the editor, paste and replace refuse texts that contain one.
QString frmEditQualTable::JoinTableQualifiers(int t) const {
    const vb::FlexGrid& g = *grdQualifiers;
    QStringList filled;
    if (t >= 0 && t < g.Cols())
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.TextMatrix(r, t).isEmpty()) filled.append(g.TextMatrix(r, t));
    return filled.join(QLatin1Char(';'));
}

// Sets the flag and the Save button together. Setting TablesChanged directly would leave the
// button out of step.
void frmEditQualTable::SetTablesChanged(bool changed) {
    TablesChanged = changed;
    cmdEditQualTable[12]->setEnabled(changed);
}

// New works on an empty list, while Delete, Rename and Copy need a table to act on.
void frmEditQualTable::UpdateTableCommands() {
    const bool any = grdTables->Rows() > 0;
    cmdEditQualTable[0]->setEnabled(true);
    mnuCommand[0]->setEnabled(true);
    for (int i : {1, 2, 3}) {
        cmdEditQualTable[size_t(i)]->setEnabled(any);
        mnuCommand[size_t(i)]->setEnabled(any);
    }
    UpdatePrintCommands();
}

// Entries that print qualifiers follow the columns of the grid, and those that print the table
// names follow the list. The Print button itself is not touched.
void frmEditQualTable::UpdatePrintCommands() {
    const bool columns = grdQualifiers->Cols() > 0;
    const bool tables = grdTables->Rows() > 0;
    mnuPrintItem[1]->setEnabled(columns);
    mnuPrintItem[2]->setEnabled(columns);
    mnuQualPrint[1]->setEnabled(columns);
    mnuQualPrint[2]->setEnabled(columns);
    mnuPrintItem[0]->setEnabled(tables);
    mnuQualPrint[0]->setEnabled(tables);
}

void frmEditQualTable::UpdateQualifierCommands() {
    const vb::FlexGrid& g = *grdQualifiers;
    const int t = CurrentTable();
    // k is the last row of the unbroken run of qualifiers. With k = 3, Move Down is on for rows 1
    // and 2 and off for row 3, where it would swap the last qualifier with an empty cell. Sort
    // needs at least two.
    const int k = CountTableQualifiers(t);
    const int r = g.Row();
    const bool columns = g.Cols() > 0;
    auto set = [this](int i, bool on) {
        cmdEditQualTable[size_t(i)]->setEnabled(on);
        if (mnuCommand[size_t(i)]) mnuCommand[size_t(i)]->setEnabled(on);
    };
    set(5, grdTables->Rows() > 0);
    set(6, r > 0 && columns && k > 0);
    // A qualifier out of sight is never edited: the user could not see what is typed over.
    set(16, r > 0 && columns && k > 0 && CurrentCellShown());
    set(7, columns && r > 1);
    set(8, columns && r >= 1 && r <= k - 1);
    set(9, k > 1);
    // Two rows are the name row and one qualifier row, the least there is to search.
    const bool find = columns && g.Rows() >= 2;
    set(15, find);
    set(10, find);
    // Find Next repeats an earlier search, so it also needs a search text, possibly one left by an
    // earlier window.
    mnuFindNext->setEnabled(find && !Search().state.text.isEmpty());
}

// Runs a command by number and then refreshes once for all of them, so a command may leave the
// views behind the grids. The refresh after close() still finds a live window, because
// ShowEditQualTable holds it on its stack until exec() returns.
void frmEditQualTable::ClickButton(int index) {
    if (index < 0 || index > 16) return;
    switch (index) {
    case 0:
        NewQualTable();
        break;
    case 1:
        DeleteQualTable();
        break;
    case 2:
        RenameQualTable();
        break;
    case 3:
        CopyQualTable();
        break;
    case 4:
        ImportQualTables();
        break;
    case 5:
        AddQualifierCmd();
        break;
    case 6:
        RemoveQualifier();
        break;
    case 7:
        MoveQualifierUp();
        break;
    case 8:
        MoveQualifierDown();
        break;
    case 9:
        SortTableQualifiers();
        break;
    case 10:
        RunQualSearch(2, QStringLiteral("Replace"));
        break;
    case 11:
        ShowPrintMenu();
        break;
    case 12:
        SaveQualTables();
        break;
    case 13:
        close();
        break;
    case 14:
        CallHelp(m_formKey);
        break;
    case 15:
        RunQualSearch(1, QStringLiteral("Find"));
        break;
    case 16:
        EditQualifier();
        break;
    default:
        break;
    }
    KeepCurrentRowVisible();
    UpdateQualifierCommands();
    SyncViews();
}

void frmEditQualTable::NewQualTable() {
    QString name;
    AskTableName(QStringLiteral("Enter name for New Qualifier Table:"), QStringLiteral("New Qualifier Table"), name,
                 1803);
    if (name.isEmpty()) return;
    AddQualTable(name);
    UpdateTableCommands();
}

void frmEditQualTable::CopyQualTable() {
    // The source row is noted before AddQualTable makes the new table current; read afterwards, it
    // would name the copy itself.
    const int s = grdTables->Row();
    if (s < 0 || s >= grdTables->Rows()) return;
    const QString source = grdTables->TextMatrix(s, 0);
    QString name;
    AskTableName(QStringLiteral("Enter name to copy Qualifier Table:\r\n\t") + source + QStringLiteral("\r\nto:"),
                 QStringLiteral("Copy Qualifier Table"), name, 1802);
    if (name.isEmpty()) return;
    const int n = AddQualTable(name);
    // The copy starts at row 1 in both columns, so the new table keeps the name just given to it.
    CopyFlexColumn(*grdQualifiers, *grdQualifiers, s, n, 1, 1);
    grdTables->SetRow(n);
    // AddQualTable showed the column while it was still empty, which hid its rows. Showing it
    // again after the copy brings the filled ones back.
    ShowQualTable(n);
    UpdateTableCommands();
}

// Only opens the name's cell for editing. The tests are in the ValidateEdit handler of grdTables,
// and AfterEdit carries the new name over to the qualifier grid.
void frmEditQualTable::RenameQualTable() {
    const int r = grdTables->Row();
    if (r < 0 || r >= grdTables->Rows()) return;
    const QModelIndex index = grdTablesView->model()->index(r, 0);
    grdTablesView->setFocus();
    grdTablesView->setCurrentIndex(index);
    grdTablesView->edit(index);
}

void frmEditQualTable::DeleteQualTable() {
    const int r = grdTables->Row();
    if (r < 0 || r >= grdTables->Rows()) return;
    const int answer = vb::MsgBox(QStringLiteral("Delete Qualifier Table:\r\n\t") + grdTables->TextMatrix(r, 0),
                                  vb::vbYesNoCancel | vb::vbDefaultButton2 | vb::vbMsgBoxHelpButton,
                                  QStringLiteral("Delete Qualifer Table"), 1804);
    if (answer != vb::vbYes) return;
    // The list row and the grid column must both go, or each later row would stand for its
    // neighbour's column. To delete table 1 of tables 0 to 3, columns 2 and 3 are copied into 1
    // and 2, names included, and the last column is then cut off.
    grdTables->RemoveItem(r);
    vb::FlexGrid& g = *grdQualifiers;
    for (int c = r; c + 1 < g.Cols(); ++c)
        for (int row = 0; row < g.Rows(); ++row)
            g.SetTextMatrix(row, c, g.TextMatrix(row, c + 1));
    g.SetCols(g.Cols() - 1);
    // After the last row is deleted the current row steps back to the new last one, or to -1 when
    // the list is empty.
    if (grdTables->Row() >= grdTables->Rows()) grdTables->SetRow(grdTables->Rows() - 1);
    UpdateTableCommands();
    SetTablesChanged(true);
    // Needed even if the row number is unchanged, because another table now stands at that index.
    ShowQualTable(grdTables->Rows() > 0 ? grdTables->Row() : -1);
}

void frmEditQualTable::ImportQualTables() {
    vb::MsgBox(QStringLiteral("Import"));
}

void frmEditQualTable::AddQualifierCmd() {
    // The dialog stores its pattern in AcctQualifier. The old text is put back whether the new one
    // is added, refused or cancelled, because adding to a table is not choosing a filter.
    const QString kept = AcctQualifier;
    QString qualifier;
    ShowAddQualDialog(qualifier, this);
    if (!qualifier.isEmpty()) {
        if (!QualCellTextIsStorable(qualifier)) {
            vb::MsgBox(QualCellRefusedText(QStringLiteral("Account qualifier"), qualifier), vb::vbOKOnly);
        } else if (QualifierInTable(qualifier, CurrentTable())) {
            vb::MsgBox(QStringLiteral("Account qualifier:\r\n\t") + qualifier +
                           QStringLiteral("\r\nalready exists in qualifier table"),
                       vb::vbOKOnly);
        } else {
            InsertQualifier(qualifier);
            UpdateTableCommands();
        }
    }
    AcctQualifier = kept;
    UpdateQualifierCommands();
}

// Puts the text below the current qualifier of the table shown and moves the rest of that column
// down. Other tables keep their cells, since the shift stays within column c. Callers have already
// tested the text for duplicates and for characters that cannot be stored.
void frmEditQualTable::InsertQualifier(const QString& text) {
    vb::FlexGrid& g = *grdQualifiers;
    const int c = CurrentTable();
    if (text.isEmpty() || c < 0) return;
    // A row is added only if this column fills the last one, since the shift below would otherwise
    // overwrite the last qualifier. A shorter table uses the empty cells it has.
    if (g.Rows() < 2 || !g.TextMatrix(g.Rows() - 1, c).isEmpty()) {
        g.SetRows(g.Rows() + 1);
        // A new row is shown only where the current table has a qualifier in it.
        g.SetRowHidden(g.Rows() - 1, !ShowAllTables);
    }
    const int k = CountTableQualifiers(c);
    const int current = g.Row();
    // The new row is the one after the current, but never beyond the end of the run. With 3
    // qualifiers and row 1 current it is 2; with 2 qualifiers and row 5 current it is 3, which
    // leaves no gap.
    const int p = k < current ? k + 1 : current + 1;
    const int last = g.Rows() - 1;
    // Works from the bottom up so that each cell is copied before it is overwritten. With p = 2
    // and last = 5, row 4 goes to 5, then 3 to 4, then 2 to 3.
    if (p < last)
        for (int r = last - 1; r >= p; --r) {
            const QString moved = g.TextMatrix(r, c);
            g.SetTextMatrix(r + 1, c, moved);
            // The shift can fill a row that was hidden because this table had no text in it.
            if (!moved.isEmpty() && g.RowHidden(r + 1)) g.SetRowHidden(r + 1, false);
        }
    g.SetTextMatrix(p, c, text);
    g.SetRowHidden(p, false);
    g.SetRow(p);
    g.SetRowSel(p);
    SetTablesChanged(true);
    UpdateQualifierCommands();
}

void frmEditQualTable::RemoveQualifier() {
    vb::FlexGrid& g = *grdQualifiers;
    const int r = g.Row();
    const int c = CurrentTable();
    if (r <= 0 || g.Cols() == 0 || c < 0) return;
    // Every cell below moves up one row and the last row's cell empties, so no qualifier is
    // left twice (a gap left by a qualifier edited to nothing moves up with the rest).
    const int last = g.Rows() - 1;
    // Removing row 2 of A, B, C first gives A, C, C; emptying the last cell then leaves A, C.
    for (int row = r; row < last; ++row)
        g.SetTextMatrix(row, c, g.TextMatrix(row + 1, c));
    g.SetTextMatrix(last, c, QString());
    // A row shows while it holds a qualifier of the table (every row in show-all mode).
    for (int row = r; row <= last; ++row)
        g.SetRowHidden(row, !ShowAllTables && g.TextMatrix(row, c).isEmpty());
    SetTablesChanged(true);
    // When the bottom qualifier was removed the current cell is now empty, so the row above
    // becomes current. Row 0 is never chosen, since it holds the name.
    if (g.TextMatrix(r, c).isEmpty() && r > 1) g.SetRow(r - 1);
    KeepCurrentRowVisible();
    UpdateQualifierCommands();
}

// Works as a switch: while an editor is open the command ends the edit, otherwise it opens one on
// the current qualifier.
void frmEditQualTable::EditQualifier() {
    if (ViewIsEditing(grdQualifiersView)) {
        FinishEditing();
        return;
    }
    vb::FlexGrid& g = *grdQualifiers;
    if (g.Row() < 1 || g.Row() >= g.Rows() || g.Cols() < 1) return;
    if (!CurrentCellShown()) return;
    // The view does not count the fixed name row, so its index is one less than the grid's.
    const QModelIndex index = grdQualifiersView->model()->index(g.Row() - 1, std::max(0, g.Col()));
    grdQualifiersView->setFocus();
    grdQualifiersView->setCurrentIndex(index);
    grdQualifiersView->edit(index);
}

void frmEditQualTable::MoveQualifierUp() {
    vb::FlexGrid& g = *grdQualifiers;
    const int r = g.Row();
    // Row 1 cannot move up: the swap would trade the qualifier with the table name in row 0.
    if (r <= 1 || g.Cols() == 0) return;
    SwapFlexCells(g, r, g.Col(), r - 1, g.Col());
    g.SetRow(r - 1);
    SetTablesChanged(true);
    UpdateQualifierCommands();
}

void frmEditQualTable::MoveQualifierDown() {
    vb::FlexGrid& g = *grdQualifiers;
    const int r = g.Row();
    // This only guards the end of the grid. The end of a shorter table is guarded by
    // UpdateQualifierCommands, which turns the command off at the last qualifier.
    if (r >= g.Rows() - 1 || g.Cols() == 0) return;
    SwapFlexCells(g, r, g.Col(), r + 1, g.Col());
    g.SetRow(r + 1);
    SetTablesChanged(true);
    UpdateQualifierCommands();
}

void frmEditQualTable::SortTableQualifiers() {
    vb::FlexGrid& g = *grdQualifiers;
    const int c = CurrentTable();
    if (g.Rows() < 2 || g.Cols() == 0 || c < 0) return;
    g.SetRedraw(false);
    // Remembered by its text, because its row changes with the sort; the loop at the end looks it
    // up again.
    const QString kept = g.TextMatrix(g.Row(), c);
    // The sorted list box's order: ascending without regard to case.
    std::vector<QString> items;
    for (int r = 1; r < g.Rows(); ++r)
        if (!g.TextMatrix(r, c).isEmpty()) items.push_back(g.TextMatrix(r, c));
    // The stable sort leaves texts that differ only in case in the order they had, so sorting a
    // second time changes nothing.
    std::stable_sort(items.begin(), items.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (int r = 1; r < g.Rows(); ++r) {
        // The sorted texts fill the rows from 1 down and the rest are emptied, which also closes
        // gaps: B, empty, A becomes A, B, empty. Only cells that differ are written, so sorting a
        // sorted table does not mark it changed.
        if (size_t(r) <= items.size()) {
            if (g.TextMatrix(r, c) != items[size_t(r - 1)]) {
                g.SetTextMatrix(r, c, items[size_t(r - 1)]);
                SetTablesChanged(true);
            }
        } else {
            // No mark is needed here. A filled cell this far down means there was a gap above it,
            // and filling that gap has set the mark already.
            g.SetTextMatrix(r, c, QString());
        }
    }
    g.SetRow(1);
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, c) == kept) {
            g.SetRow(r);
            break;
        }
    g.SetRedraw(true);
    UpdateQualifierCommands();
}

// Returns true only when the file was written, and closeEvent relies on that to keep the window
// open after a failure. Calling it does not require TablesChanged to be set.
bool frmEditQualTable::SaveQualTables() {
    TransposeFlexGrid(*grdQualifiers, *grdQualHidden);
    QualTableRows rows;
    for (int r = 0; r < grdQualHidden->Rows(); ++r) {
        QStringList row;
        for (int c = 0; c < grdQualHidden->Cols(); ++c)
            row.append(grdQualHidden->TextMatrix(r, c));
        rows.push_back(row);
    }
    bool written = false;
    // Passes the window's rows through the file's text form and back, so the comparison after the
    // save is between two sets of rows in the same form. It must be taken before
    // SaveQualTableEdits, which may change rows.
    const QualTableRows shown = ParseQualTableText(QualTableText(rows));
    SaveQualTableEdits(QualFilePath, rows, m_readRows, m_readStamp, &written);
    // A failed write keeps the unsaved mark (and, on closing, the window).
    if (!written) return false;
    if (rows != shown) {
        // Another copy's tables came in with this save: the window shows the file as written.
        const int current = CurrentTable();
        // The table is remembered by name, because the rows coming back may put it at another
        // index or not hold it at all. In that case the first table is shown.
        const QString table = current >= 0 ? grdQualifiers->TextMatrix(0, current) : QString();
        ShowQualTableRows(rows);
        int t = FindQualTable(table);
        if (t < 0 && grdTables->Rows() > 0) t = 0;
        if (t >= 0) grdTables->SetRow(t);
        ShowQualTable(t);
        UpdateTableCommands();
    }
    // Runs after any reload, so the filter is built from the tables as they now stand.
    UpdateAcctQualifierFromTable();
    SetTablesChanged(false);
    return true;
}

// Rebuilds the filter from the table in use. Without such a table the filter stays as it is; if
// the table is no longer in the list, the filter becomes empty.
void frmEditQualTable::UpdateAcctQualifierFromTable() {
    const QString table = GetQualTableName();
    if (table.isEmpty()) return;
    const int t = FindQualTable(table);
    AcctQualifier = t >= 0 ? JoinTableQualifiers(t) : QString();
}

// Mode 1 opens Find, 2 opens Replace and 3 repeats the last search. The grid's current cell and
// selection set the range, the search itself runs on the shared state, and the window then moves
// to the hit, switching tables if it lies in another one.
void frmEditQualTable::RunQualSearch(int mode, const QString& title) {
    vb::FlexGrid& g = *grdQualifiers;
    if (g.Cols() == 0 || g.Rows() < 2) return;
    FlexSearchState& s = Search().state;
    // With no text to repeat, Find Next becomes Find, so F3 also works as the first search.
    if (s.text.isEmpty() && mode == 3) mode = 1;
    // Commits a text still being typed, so that the search sees it and a later commit cannot
    // overwrite a replacement.
    FinishEditing();
    if (g.Row() < 1) g.SetRow(1);
    const int startCol = CurrentTable();
    // After a hit the search goes on from the cell after it; otherwise from the current cell.
    const bool atLastHit = s.curRow > 0 && s.curRow == g.Row() && s.curCol == g.Col();
    if (!atLastHit) {
        s.firstRow = g.Row();
        s.curRow = 0;
        s.curCol = 0;
    }
    const int rowSel = g.RowSel(), colSel = g.ColSel();
    s.firstCol = std::max(0, startCol);
    // Without a block the search runs on to the last column, hidden tables included: from table 1
    // of tables 0 to 3 it covers columns 1 to 3. With a block it stops at the block's far edge,
    // whichever way it was dragged.
    s.lastCol = colSel == g.Col() ? g.Cols() - 1 : std::max(colSel, g.Col());
    const bool block = rowSel != g.Row();
    s.lastRow = block ? std::max(rowSel, g.Row()) : g.Rows() - 1;
    const int keptRow = g.Row();
    switch (mode) {
    case 1:
        FindInFlex(g, s, title, false);
        break;
    case 3:
        FindNextInFlex(g, s, false);
        break;
    case 2: {
        bool changed = false;
        // Cells the replacement would split (";" or a line break) are put back and reported.
        std::vector<QStringList> before(size_t(g.Rows()));
        for (int r = 0; r < g.Rows(); ++r)
            for (int c = 0; c < g.Cols(); ++c)
                before[size_t(r)].append(g.TextMatrix(r, c));
        // The changed result is not used for the mark. The comparison with the saved texts
        // decides, so a run whose replacements were all put back does not count as a change.
        ReplaceInFlex(g, s, Search().replaceText, Search().replaceHistory, title, changed, false);
        int refused = 0;
        bool anyChange = false;
        for (int r = 0; r < g.Rows(); ++r)
            for (int c = 0; c < g.Cols(); ++c) {
                const QString old = before[size_t(r)].value(c);
                const QString now = g.TextMatrix(r, c);
                if (now == old) continue;
                if (!QualCellTextIsStorable(now)) {
                    g.SetTextMatrix(r, c, old);
                    ++refused;
                } else {
                    anyChange = true;
                }
            }
        if (refused > 0)
            vb::MsgBox(QualCellRefusedText(QStringLiteral("Replacement"), Search().replaceText) +
                           QStringLiteral("\r\n") + QString::number(refused) +
                           QStringLiteral(" replacement(s) were not made."),
                       vb::vbOKOnly, title);
        if (anyChange) SetTablesChanged(true);
        break;
    }
    default:
        break;
    }
    // Row 0 holds the names, so a hit has a row above 0, and 0 means that nothing was found.
    const int foundCol = s.curRow > 0 ? s.curCol : -1;
    if (foundCol < 0 && startCol >= 0) {
        // Nothing found: the current cell stays in the table shown.
        g.SetRow(keptRow);
        g.SetCol(startCol);
    }
    if (foundCol >= 0 && foundCol < g.Cols() && g.ColHidden(foundCol)) {
        // With one table shown, a hit in a hidden column means a change of table, so the old
        // column is hidden and the found one comes into sight.
        if (startCol >= 0) g.SetColHidden(startCol, true);
        g.SetColHidden(foundCol, false);
        const int foundRow = s.curRow;
        ShowQualTable(foundCol);
        // Set after ShowQualTable, because KeepCurrentRowVisible inside it may have moved the
        // current row away from the hit.
        g.SetRow(foundRow);
        g.SetRowHidden(foundRow, false);
    }
    UpdateQualifierCommands();
    SyncViews();
}

void frmEditQualTable::PasteQualifier() {
    vb::FlexGrid& g = *grdQualifiers;
    const int c = CurrentTable();
    if (c < 0 || g.Row() < 1 || !CurrentCellShown()) return;
    const QString text = ClipboardGetText();
    // Pasted text does not pass through the cell editor and its validator, so it is tested here. A
    // copied block of several lines, for example, is refused.
    if (!QualCellTextIsStorable(text)) {
        vb::MsgBox(QualCellRefusedText(QStringLiteral("Account qualifier"), text), vb::vbOKOnly);
        return;
    }
    g.SetTextMatrix(g.Row(), c, text);
    SetTablesChanged(true);
    UpdateQualifierCommands();
}

void frmEditQualTable::PrintTableList() {
    if (grdTables->Rows() == 0) {
        vb::MsgBox(QStringLiteral("No qualifiers in Qualifier Table to print."), vb::vbOKOnly);
        return;
    }
    PrintFlexGrid(*grdTables, QStringLiteral("Qualifier Table for ") + QualFileOwner);
}

void frmEditQualTable::PrintCurrentTable() {
    const int t = CurrentTable();
    if (grdQualifiers->Cols() == 0 || t < 0) {
        vb::MsgBox(QStringLiteral("No qualifers in table to print."), vb::vbOKOnly);
        return;
    }
    PrintFlexGrid(*grdQualifiers, QStringLiteral("Qualifiers in Table ") + grdQualifiers->TextMatrix(0, t) +
                                      QStringLiteral(" for ") + QualFileOwner);
}

void frmEditQualTable::PrintAllTables() {
    if (grdQualifiers->Cols() == 0) {
        vb::MsgBox(QStringLiteral("No qualifiers in All Qualifier Tables to print."), vb::vbOKOnly);
        return;
    }
    // Turned round so that each table prints as one row. Saving fills the hidden grid afresh, so
    // what is left in it afterwards does no harm.
    TransposeFlexGrid(*grdQualifiers, *grdQualHidden);
    PrintFlexGrid(*grdQualHidden, QStringLiteral("All Qualifier Tables for ") + QualFileOwner);
}

void frmEditQualTable::ShowPrintMenu() {
    QPushButton* b = cmdEditQualTable[11];
    // popup() returns at once, so ClickButton finishes its refresh while the menu is still open.
    mnuPrint->popup(b->mapToGlobal(QPoint(b->width(), 0)));
}

void frmEditQualTable::ToggleShowAllTables() {
    ShowAllTables = !ShowAllTables;
    // ShowQualTable works out the hidden rows and columns from the flag, so showing the same table
    // again is enough to switch over.
    ShowQualTable(CurrentTable());
}

void frmEditQualTable::FinishEditing() {
    StopViewEditing(grdTablesView);
    StopViewEditing(grdQualifiersView);
}

void frmEditQualTable::PaintCurrentCell(int oldRow, int oldCol, int newRow, int newCol) {
    vb::FlexGrid& g = *grdQualifiers;
    // The old cell may be gone, for instance after its table was deleted, so its position is
    // tested against the present size. Row 0 is never painted, since it holds the names.
    if (g.Rows() >= 2 && oldRow >= 1 && oldRow < g.Rows() && oldCol >= 0 && oldCol < g.Cols()) {
        g.SetCellBackColor(oldRow, oldCol, QColor());
        g.SetCellForeColor(oldRow, oldCol, QColor());
    }
    if (newCol >= 0 && newCol < g.Cols() && newRow >= 1 && newRow < g.Rows()) {
        g.SetCellBackColor(newRow, newCol, palette().color(QPalette::Highlight));
        g.SetCellForeColor(newRow, newCol, palette().color(QPalette::HighlightedText));
    }
}

// Copies the current cells from the grids to the views, never the other way round. A view with an
// open editor keeps its current cell, because moving it would disturb the edit.
void frmEditQualTable::SyncViews() {
    const vb::FlexGrid& t = *grdTables;
    if (t.Rows() > 0 && t.Row() >= 0 && t.Row() < t.Rows()) {
        const QModelIndex i = grdTablesView->model()->index(t.Row(), 0);
        if (grdTablesView->currentIndex() != i && !ViewIsEditing(grdTablesView)) {
            // The blocker keeps this move from being reported back as a choice by the user. It
            // also silences the signals the view repaints on, hence the explicit update.
            QSignalBlocker block(grdTablesView->selectionModel());
            grdTablesView->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows);
            grdTablesView->viewport()->update();
        }
        grdTablesView->scrollTo(i);
    }
    const vb::FlexGrid& q = *grdQualifiers;
    if (q.Cols() > 0 && q.Row() >= 1 && q.Row() < q.Rows() && q.Col() >= 0 && q.Col() < q.Cols() &&
        !ViewIsEditing(grdQualifiersView)) {
        const QModelIndex i = grdQualifiersView->model()->index(q.Row() - 1, q.Col());
        if (grdQualifiersView->currentIndex() != i) {
            QSignalBlocker block(grdQualifiersView->selectionModel());
            grdQualifiersView->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
            grdQualifiersView->viewport()->update();
        }
        grdQualifiersView->scrollTo(i);
    }
}

// Buttons come first, so Q and T reach the grids only if no visible, enabled button claims the
// letter. These two letters are the ones underlined in the labels above the grids.
bool frmEditQualTable::ButtonAccelKey(int key) {
    for (int i = 0; i < 17; ++i) {
        QPushButton* b = cmdEditQualTable[size_t(i)];
        if (b->isVisible() && b->isEnabled() && AccelKeyOf(b) == key) {
            ClickButton(i);
            return true;
        }
    }
    if (key == 'Q') {
        grdQualifiersView->setFocus();
        return true;
    }
    if (key == 'T') {
        grdTablesView->setFocus();
        return true;
    }
    return false;
}

// True means the key has been dealt with. Other keys are offered to KeyDownPrintForm and still
// return false, so they go on to their normal handling.
bool frmEditQualTable::HandleKeyDown(int key, int shift) {
    switch (key) {
    case 112: // F1
        ClickButton(14);
        return true;
    case 113: // F2: rename
        // Rename is off when the list is empty. F2 in the qualifier grid never gets here without
        // modifiers, as eventFilter takes it for EditQualifier first.
        if (shift == 0 && cmdEditQualTable[2]->isEnabled()) {
            RenameQualTable();
            return true;
        }
        return false;
    case 114: // F3
        RunQualSearch(3, QStringLiteral("Find"));
        return true;
    default:
        KeyDownPrintForm(key, shift);
        return false;
    }
}

// Brings together the events of both grids, their viewports, the buttons and the clickable label.
// Returning true stops an event here; whatever no branch takes goes on to QDialog.
bool frmEditQualTable::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched == lblEditQualTable[1]) {
        ToggleShowAllTables();
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == grdTablesView) LblGotFocus(lblEditQualTable[0]);
        if (watched == grdQualifiersView) LblGotFocus(lblEditQualTable[1]);
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == grdTablesView) LblLostFocus(lblEditQualTable[0]);
        if (watched == grdQualifiersView) LblLostFocus(lblEditQualTable[1]);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::RightButton) {
            if (watched == grdTablesView->viewport()) {
                mnuTables->popup(e->globalPosition().toPoint());
                return true;
            }
            if (watched == grdQualifiersView->viewport()) {
                mnuQualifiers->popup(e->globalPosition().toPoint());
                return true;
            }
        }
    }
    if (event->type() == QEvent::ToolTip && watched == grdQualifiersView->viewport()) {
        auto* help = static_cast<QHelpEvent*>(event);
        const vb::FlexGrid& g = *grdQualifiers;
        QString tip;
        const QModelIndex index = grdQualifiersView->indexAt(help->pos());
        if (g.Rows() > 1 && index.isValid() && QApplication::mouseButtons() == Qt::NoButton) {
            const QString text = g.TextMatrix(index.row() + 1, index.column());
            // The tip appears only if the text is wider than its column, as the user can read the
            // rest already. Returning true in either case keeps the view from showing a tip of its
            // own.
            if (grdQualifiersView->fontMetrics().horizontalAdvance(text) >
                grdQualifiersView->columnWidth(index.column()))
                tip = text;
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, grdQualifiersView);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const int key = KeyCodeOf(e);
        const int shift = vb::ShiftStateOf(e->modifiers());
        const bool plain = shift == 0;
        if (watched == grdQualifiersView) {
            // During an edit the grid's keys must not act as commands, or a copy or paste would go
            // to the grid and not to the text being typed.
            if (ViewIsEditing(grdQualifiersView)) return false;
            if (shift == 2 && key == 'C') {
                CopyFlexSelection(*grdQualifiers);
                return true;
            }
            if (shift == 2 && key == 'V') {
                PasteQualifier();
                SyncViews();
                return true;
            }
            // With one table shown there is no column to either side, so Left and Right step to
            // the neighbouring controls. With all tables shown they are left to the grid, to move
            // between columns.
            if (plain && !ShowAllTables && e->key() == Qt::Key_Left) {
                grdTablesView->setFocus();
                return true;
            }
            if (plain && !ShowAllTables && e->key() == Qt::Key_Right) {
                cmdEditQualTable[5]->setFocus();
                return true;
            }
            if (key == 93) {
                mnuQualifiers->popup(grdQualifiersView->mapToGlobal(grdQualifiersView->rect().center()));
                return true;
            }
            // F2 here edits the current qualifier (Edit's key); in the tables it renames the table.
            if (key == 113 && plain) {
                EditQualifier();
                return true;
            }
            if (HandleKeyDown(key, shift)) return true;
            return false;
        }
        if (watched == grdTablesView) {
            if (ViewIsEditing(grdTablesView)) return false;
            if (shift == 2 && key == 'C') {
                CopyFlexSelection(*grdTables);
                return true;
            }
            if (plain && e->key() == Qt::Key_Left) {
                cmdEditQualTable[0]->setFocus();
                return true;
            }
            if (plain && e->key() == Qt::Key_Right) {
                grdQualifiersView->setFocus();
                return true;
            }
            if (key == 93) {
                mnuTables->popup(grdTablesView->mapToGlobal(grdTablesView->rect().center()));
                return true;
            }
            if (HandleKeyDown(key, shift)) return true;
            return false;
        }
        if (qobject_cast<QPushButton*>(watched)) {
            if (HandleKeyDown(key, shift)) return true;
            const QString text = e->text();
            // On a button a plain letter works as its accelerator. It is used up even if nothing
            // matches, so it goes no further.
            if ((shift & 6) == 0 && text.size() == 1 && text.at(0).isLetter()) {
                ButtonAccelKey(UCaseKeyAscii(text.at(0).unicode()));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmEditQualTable::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Goes through the Close command, so Escape asks about unsaved changes like the button
        // does.
        ClickButton(13);
        return;
    }
    if (HandleKeyDown(KeyCodeOf(event), vb::ShiftStateOf(event->modifiers()))) return;
    QDialog::keyPressEvent(event);
}

// QDialog::reject would hide the window without a close event. Going through close() makes
// closeEvent ask about unsaved changes.
void frmEditQualTable::reject() {
    close();
}

// Yes saves and closes, but only if the file was written; No drops the changes; Cancel keeps the
// window open with its changes. The position is saved first, so it is kept even when the user
// cancels.
void frmEditQualTable::closeEvent(QCloseEvent* event) {
    SaveFormPosition(m_formKey, this);
    if (TablesChanged) {
        const int answer = vb::MsgBox(QStringLiteral("Save changes?"), vb::vbYesNoCancel | vb::vbQuestion);
        if (answer == vb::vbCancel) {
            event->ignore();
            return;
        }
        if (answer == vb::vbYes) {
            if (!SaveQualTables()) {
                event->ignore();
                return;
            }
        } else {
            // Clears the mark, so another close event for the same window would not ask again.
            SetTablesChanged(false);
        }
    }
    event->accept();
    // Ends the exec() in ShowEditQualTable. The result is the same whether changes were saved or
    // dropped.
    done(QDialog::Accepted);
}

// Returns only when the window has closed. The window and its grids go with it, while the search
// text and history stay for the next opening.
void ShowEditQualTable(QWidget* parent) {
    frmEditQualTable window(parent);
    window.exec();
}

} // namespace mv
