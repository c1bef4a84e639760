/*
 * Edits the user profiles in one shared permission grid, where a user has a block of five columns
 * from column 3 on and row 1 holds the names. Permission clicks change that grid at once, while
 * the name, password, description and disabled box wait in their controls until SaveStep writes
 * them. The window title is the mode that Activate and Print go by. EditUserCol is the first
 * column of the edited block, and list rows carry such columns as row data; a save can move
 * blocks, so both are looked up again. ValidateFields runs before each SaveStep.
 */
#include "users/frmEditUser.h"

#include "platform/files/shared_file.h"
#include "platform/files/writers.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/dialog_keys.h"
#include "ui/toolkit/list_grid.h"
#include "ui/toolkit/text_combo.h"
#include "users/frmCopyPermissions.h"
#include "users/permission_rules.h"
#include "users/user_profiles.h"
#include "users/users_windows.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mv {

namespace {
// First row of the permission outline. The rows above it hold the user's own data, such as the
// name in row 1, and are not treated as permissions.
constexpr int kRootRow = 4;

// Column 2 holds the function number as text. Text that is empty or no number gives 0, which falls
// in none of the ranges ValidateFields looks at.
long NumberOfRow(const vb::FlexGrid& g, int row) {
    return long(g.TextMatrix(row, 2).trimmed().toDouble());
}

// The names of the listed users as the store in memory holds them (a rename made in this
// window included), in list order.
QStringList ListedUserNames(const vb::FlexGrid& list, const vb::FlexGrid& store) {
    QStringList names;
    for (int r = 1; r < list.Rows(); ++r) {
        const long c = long(list.RowData(r).toLongLong());
        // The row data is the first of the user's five columns. It is used only if the whole block
        // lies in the store: with 13 columns, 8 passes since 8 + 4 is 12, and 13 does not.
        // Otherwise the name shown in the list is taken.
        names << (c >= 3 && c + 4 < store.Cols() ? store.TextMatrix(1, int(c)) : list.TextMatrix(r, 1));
    }
    return names;
}

// The user list after a save, which may have brought in another copy's changes: the rows
// follow the store as it now is, found by name in their order (a user another copy deleted
// leaves no row that would stand for another user's block); users new to the store join the
// end. The current row stays on its user, or near its place when that user has gone.
void RefreshUserList(vb::FlexGrid& list, const QStringList& names, int currentRow) {
    const QString current = currentRow >= 1 && currentRow <= names.size() ? names[currentRow - 1] : QString();
    QList<long> cols;
    for (const QString& name : names) {
        const long c = FindUserCol(name);
        // Two names leading to one column would give two rows for one block, so a column already
        // taken is passed over.
        if (c > 0 && !cols.contains(c)) cols << c;
    }
    for (long c : UserFirstColumns())
        if (!cols.contains(c)) cols << c;
    list.SetRedraw(false);
    list.SetRows(1 + int(cols.size()));
    // The place to fall back on when the user has gone, held within the rows that remain: row 5 of
    // a list now 4 rows long becomes 3. With the heading alone it becomes 0, and no row is set at
    // the end.
    int row = std::min(std::max(currentRow, 1), list.Rows() - 1);
    for (int k = 1; k <= cols.size(); ++k) {
        const long c = cols[k - 1];
        list.SetTextMatrix(k, 1, UserNameofCol(c));
        list.SetTextMatrix(k, 2, UserDescriptionofCol(c));
        list.SetCellChecked(k, 3, UserDisabledofCol(c) == vb::flexChecked ? vb::flexChecked : vb::flexUnchecked);
        list.SetRowData(k, qlonglong(c));
        if (!current.isEmpty() && UserNameofCol(c).compare(current, Qt::CaseInsensitive) == 0) row = k;
    }
    list.SetRedraw(true);
    if (list.Rows() > 1) list.SetRow(row);
}

// Granted only when checked (a partial cell does not count).
bool Granted(const vb::FlexGrid& g, int row, int col) {
    return g.CellChecked(row, col) == vb::flexChecked;
}

} // namespace

// The editor works on the shared store itself and not on a copy, so a toggled permission is in it
// before any save.
vb::FlexGrid& frmEditUser::Store() {
    return PermissionGrid();
}

// Builds the controls and the popup menu and connects them to the store. userList is kept without
// owning it and may be null, in which case browsing and copying do nothing. The caption given here
// picks the mode. Activate reads it together with the name field when the window is shown, so the
// name must be in its field by then.
frmEditUser::frmEditUser(const QString& caption, vb::FlexGrid* userList, QWidget* parent)
    : QDialog(parent), m_userList(userList) {
    setObjectName(QStringLiteral("frmEditUser"));
    setWindowTitle(QStringLiteral("Edit User"));
    setSizeGripEnabled(true);
    vb::FlexGrid& store = Store();
    // The function names are shown as a column of their own while the editor is open.
    store.SetFixedCols(1);

    auto* fields = new QGridLayout;
    const char* labels[] = {"", "&User Name:", "Pass&word:", "&Verify Password:", "&Description:"};
    const char* tips[] = {"", "Enter or Change User Name", "Enter or Change User Password",
                          "Enter to Verify User Password", "Enter or Change Description for User"};
    for (int i = 1; i <= 4; ++i) {
        lblEditUser[i] = new QLabel(QString::fromLatin1(labels[i]), this);
        lblEditUser[i]->setObjectName(QStringLiteral("lblEditUser_%1").arg(i));
        fields->addWidget(lblEditUser[i], i - 1, 0);
    }
    for (int i = 1; i <= 3; ++i) {
        txtEditUser[i] = new QLineEdit(this);
        txtEditUser[i]->setObjectName(QStringLiteral("txtEditUser_%1").arg(i));
        txtEditUser[i]->setToolTip(QString::fromLatin1(tips[i]));
        if (i > 1) txtEditUser[i]->setEchoMode(QLineEdit::Password);
        lblEditUser[i]->setBuddy(txtEditUser[i]);
        txtEditUser[i]->installEventFilter(this);
        fields->addWidget(txtEditUser[i], i - 1, 1);
        // textEdited, like clicked on the disable box, reports the user's own input and not
        // setText, so filling the fields for another user does not count as a change.
        connect(txtEditUser[i], &QLineEdit::textEdited, this, [this] { SetChanged(); });
    }
    cboDescription = NewTextCombo(this, QStringLiteral("cboDescription"), lblEditUser[4]);
    cboDescription->setToolTip(QString::fromLatin1(tips[4]));
    cboDescription->installEventFilter(this);
    fields->addWidget(cboDescription, 3, 1);
    connect(cboDescription, &QComboBox::editTextChanged, this, [this] {
        // editTextChanged also fires when the program sets the text, so a description filled in
        // before the window appears must not count as a change.
        if (isVisible()) SetChanged();
    });
    chkDisabled = new QCheckBox(QStringLiteral("Di&sable User"), this);
    chkDisabled->setObjectName(QStringLiteral("chkDisabled"));
    chkDisabled->setToolTip(QStringLiteral("Disables the Current User Profile So that it Cannot be Used to Login"));
    connect(chkDisabled, &QCheckBox::clicked, this, [this] { SetChanged(); });

    const char* captions[] = {"",      "Cop&y Permissions...", "P&rint...", "O&K",       "&Cancel",
                              "&Help", "&Prev",                "&Next",     "&All Users", "&Single User"};
    const char* buttonTips[] = {"",
                                "Copy Permissions for a User",
                                "Print current user's profiles",
                                "Save this user's profile",
                                "Do not save changes to this user's profile",
                                "Get help on editing an user's profiles",
                                "Show previous user's profiles",
                                "Show next user's profiles",
                                "Show all user profiles",
                                "Show profiles for a single user"};
    NewCommandButtons(this, cmdEditUser, QStringLiteral("cmdEditUser"), captions, 1, buttonTips);
    cmdEditUser[3]->setDefault(true);
    auto* side = new QVBoxLayout;
    side->addWidget(cmdEditUser[1]);
    side->addWidget(chkDisabled);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(side);

    fraPermissions = new QGroupBox(QStringLiteral("Per&missions"), this);
    fraPermissions->setObjectName(QStringLiteral("fraPermissions"));
    flexPermissions = new vb::FlexView(&store, fraPermissions);
    flexPermissions->setObjectName(QStringLiteral("flexPermissions"));
    flexPermissions->setToolTip(QStringLiteral("Set permissions for this user's profile"));
    flexPermissions->verticalHeader()->hide();
    flexPermissions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flexPermissions->setMinimumSize(520, 280);
    auto* frameLayout = new QVBoxLayout(fraPermissions);
    frameLayout->addWidget(flexPermissions);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (int i : {9, 8, 6, 7, 2, 3, 4, 5}) bottom->addWidget(cmdEditUser[i]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fraPermissions, 1);
    layout->addLayout(bottom);

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    auto item = [this](const QString& name, const QString& text) {
        QAction* a = mnuPopup->addAction(text);
        a->setObjectName(name);
        return a;
    };
    connect(item(QStringLiteral("mnuCollapse"), QStringLiteral("Collapse(&-)")), &QAction::triggered, this,
            [this] { Outline(-1, false); });
    connect(item(QStringLiteral("mnuCollapseAll"), QStringLiteral("Collapse All")), &QAction::triggered, this,
            [this] { Outline(-1, true); });
    connect(item(QStringLiteral("mnuExpand"), QStringLiteral("Expand (&+)")), &QAction::triggered, this,
            [this] { Outline(1, false); });
    connect(item(QStringLiteral("mnuExpandAll"), QStringLiteral("&Expand All")), &QAction::triggered, this,
            [this] { Outline(1, true); });
    mnuPopup->addSeparator();
    mnuAlternateBackColor = item(QStringLiteral("mnuAlternateBackColor"), QStringLiteral("&Alternate Back Color"));
    mnuAlternateBackColor->setCheckable(true);
    connect(mnuAlternateBackColor, &QAction::toggled, this,
            [this](bool on) { flexPermissions->setAlternatingRowColors(on); });
    mnuPopup->addSeparator();
    mnuCopyPermissions = item(QStringLiteral("mnuCopyPermissions"), QStringLiteral("Copy Permissions..."));
    connect(mnuCopyPermissions, &QAction::triggered, this, [this] { CopyPermissions(); });
    mnuPopup->addSeparator();
    QAction* print = item(QStringLiteral("mnuPrint"), QStringLiteral("&Print..."));
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(print, &QAction::triggered, cmdEditUser[2], &QPushButton::click);
    connect(item(QStringLiteral("mnuOK"), QStringLiteral("Save")), &QAction::triggered, this, [this] { OK(); });
    connect(item(QStringLiteral("mnuCancel"), QStringLiteral("Cancel")), &QAction::triggered, this,
            [this] { Cancel(); });
    QAction* help = item(QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, [this] { CallHelp(windowTitle()); });
    flexPermissions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(flexPermissions, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuPopup->exec(flexPermissions->viewport()->mapToGlobal(at)); });

    connect(cmdEditUser[1], &QPushButton::clicked, this, [this] { CopyPermissions(); });
    connect(cmdEditUser[2], &QPushButton::clicked, this, [this] { Print(); });
    connect(cmdEditUser[3], &QPushButton::clicked, this, [this] { OK(); });
    connect(cmdEditUser[4], &QPushButton::clicked, this, [this] { Cancel(); });
    connect(cmdEditUser[5], &QPushButton::clicked, this, [this] { CallHelp(windowTitle()); });
    connect(cmdEditUser[6], &QPushButton::clicked, this, [this] { PrevNext(-1); });
    connect(cmdEditUser[7], &QPushButton::clicked, this, [this] { PrevNext(1); });
    connect(cmdEditUser[8], &QPushButton::clicked, this, [this] { AllUsersView(); });
    connect(cmdEditUser[9], &QPushButton::clicked, this, [this] { SingleUser(); });
    // Listens to the store and not to the view, so the cells PermissionToggled sets itself are
    // reported here too. m_reverting holds those back; without it, toggling an ADMIN cell back
    // would call the handler again and again.
    connect(&store, &vb::FlexGrid::CellChanged, this, [this](int row, int col) {
        if (!m_reverting) PermissionToggled(row, col);
    });
    connect(flexPermissions->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // View columns leave out the fixed ones: with one fixed column, view column 2 is
                // store column 3.
                if (current.isValid()) FollowColumn(current.column() + Store().FixedCols());
            });
    std::vector<QWidget*> feedback;
    for (int i = 1; i <= 9; ++i) feedback.push_back(cmdEditUser[i]);
    feedback.push_back(chkDisabled);
    InstallFocusFeedback(this, feedback);
    InstallPrintFormKey(this);
    // The function name while the scroll box is dragged; a cell's whole text when it is cut.
    InstallListScrollTip(flexPermissions, &store, ListTipText::Displayed);
    flexPermissions->viewport()->installEventFilter(this);
    // "+" and "-" open and close the outline; the grid would take them for its type-ahead.
    flexPermissions->installEventFilter(this);
    LoadFormPosition(QStringLiteral("Edit User"), this, false, true);
    setWindowTitle(caption);
}

frmEditUser::~frmEditUser() {
    // Puts back the three fixed columns the store is saved with. Leaving without a save may have
    // unloaded the store, and then there is nothing to put back.
    if (UserProfilesLoaded()) PermissionGrid().SetFixedCols(3);
}

void frmEditUser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Activate();
}

// Brings the controls in line with the user and the mode now shown; it runs on each showing and
// again after a switch of user or mode. Clearing the change mark also drops the one that setting
// the description in a visible window has just made. In the single-user view ADMIN keeps only the
// password fields open: the name, the description, the disable box, the grid and the copying are
// locked. An unknown caption brings a message and ends there.
void frmEditUser::Activate() {
    m_dataChanged = false;
    EnableTxt(txtEditUser[2]);
    EnableTxt(txtEditUser[3]);
    vb::FlexGrid& g = Store();
    const bool admin = txtEditUser[1]->text() == QLatin1String("ADMIN");
    flexPermissions->setEnabled(!admin);
    if (admin) {
        DisableTxt(txtEditUser[1]);
        chkDisabled->setEnabled(false);
        DisableCbo(cboDescription);
        cmdEditUser[1]->setEnabled(false);
        mnuCopyPermissions->setEnabled(false);
    } else {
        EnableTxt(txtEditUser[1]);
        chkDisabled->setEnabled(true);
        EnableCbo(cboDescription);
        cmdEditUser[1]->setEnabled(true);
        mnuCopyPermissions->setEnabled(true);
    }
    const long f = EditUserCol();
    const QString caption = windowTitle();
    // The heading row is not a user, so a list of 2 rows means one user and nothing to browse.
    const int users = m_userList ? m_userList->Rows() - 1 : 0;
    if (caption == QLatin1String("New User")) {
        SetFocusTxt(txtEditUser[1]);
        g.SetRow(kRootRow);
        g.SetCol(int(f));
        for (int i : {9, 8, 6, 7}) cmdEditUser[i]->setEnabled(false);
    } else if (caption == QLatin1String("Edit All Users")) {
        cmdEditUser[9]->setEnabled(true);
        cmdEditUser[8]->setEnabled(false);
        cmdEditUser[6]->setEnabled(true);
        cmdEditUser[7]->setEnabled(true);
        // This locks again the fields that the ADMIN test above may just have opened, so it has to
        // come after that test.
        AllUsersView();
        if (m_updateMode) m_dataChanged = true;
    } else if (caption == QLatin1String("Edit User")) {
        cmdEditUser[9]->setEnabled(false);
        for (int i : {8, 6, 7}) cmdEditUser[i]->setEnabled(users > 1);
    } else {
        vb::MsgBox(QStringLiteral("Invalid Edit User"), vb::vbOKOnly);
        return;
    }
    if (IsTestMode()) g.SetColHidden(2, false);
}

// Fills the fields and the grid from one row of the list. The row data must be a user's first
// column, 3 or higher; the heading row, a row past the end or a smaller number leaves the editor
// as it was. It ends by making this block the edited one, which checking and saving go by.
void ShowUserInEditor(frmEditUser& editor, vb::FlexGrid& userList, int row) {
    if (row < 1 || row >= userList.Rows()) return;
    const long c = long(userList.RowData(row).toLongLong());
    if (c < 3) return;
    editor.txtEditUser[1]->setText(UserNameofCol(c));
    // The stored password is a hash and is never shown; empty fields keep it.
    editor.txtEditUser[2]->clear();
    editor.txtEditUser[3]->clear();
    editor.cboDescription->setEditText(UserDescriptionofCol(c));
    editor.chkDisabled->setChecked(UserDisabledofCol(c) == vb::flexChecked);
    HideUserHeaderRows(true);
    vb::FlexGrid& g = PermissionGrid();
    // Leaves the five columns of this user in sight: for c = 8 those are 8 to 12.
    for (int col = 3; col < g.Cols(); ++col) g.SetColHidden(col, col < c || col > c + 4);
    SetEditUserCol(c);
}

void frmEditUser::ShowUserOfListRow() {
    if (m_userList) ShowUserInEditor(*this, *m_userList, m_userList->Row());
}

// Checks the fields from top to bottom and stops at the first that fails, with the focus put on
// it. Disabled fields are left out, so the name of ADMIN and the fields in the all-users view are
// not looked at. The permission rules at the end run in each mode, on the edited user's block, and
// both are tested, so one call can bring two messages. Nothing is written to the store here; the
// trimmed texts go back to their fields.
bool frmEditUser::ValidateFields() {
    vb::FlexGrid& g = Store();
    const long f = EditUserCol();
    auto fail = [](QWidget* focus, const QString& text) {
        SetFocusIfEnabled(focus);
        vb::MsgBox(text, vb::vbOKOnly);
        return false;
    };
    if (txtEditUser[1]->isEnabled()) {
        const QString name = txtEditUser[1]->text().trimmed();
        txtEditUser[1]->setText(name);
        if (name.isEmpty())
            return fail(txtEditUser[1], QStringLiteral("User name cannot be blank.") + kCrLf +
                                            QStringLiteral("Enter name for user."));
        // The user's own stored name does not count as taken, even in another case: SMITH may
        // become Smith, while JONES is refused if it exists already.
        if (name.toUpper() != g.TextMatrix(1, int(f)).toUpper() && UserNameExists(name))
            return fail(txtEditUser[1], QStringLiteral("User name:") + kCrLf + name + kCrLf +
                                            QStringLiteral("already exist.") + kCrLf + kCrLf +
                                            QStringLiteral("Enter different name for new user."));
    }
    if (txtEditUser[2]->isEnabled()) {
        const QString password = txtEditUser[2]->text().trimmed();
        const QString verify = txtEditUser[3]->text().trimmed();
        txtEditUser[2]->setText(password);
        txtEditUser[3]->setText(verify);
        // Both left empty keep the password the user has.
        const bool keep = password.isEmpty() && verify.isEmpty() && UserHasPassword(g, f);
        // A user without a stored password does not get past this with empty fields, so a new user
        // has to be given one.
        if (!keep) {
            if (password.isEmpty())
                return fail(txtEditUser[2], QStringLiteral("No Password entered") + kCrLf + kCrLf +
                                                QStringLiteral("Enter a password."));
            if (verify.isEmpty())
                return fail(txtEditUser[3], QStringLiteral("Verify Password not entered.") + kCrLf + kCrLf +
                                                QStringLiteral("Enter the password again to verify."));
            if (password.toUpper() != verify.toUpper())
                return fail(txtEditUser[2], QStringLiteral("Passwords entered are not the same.") + kCrLf + kCrLf +
                                                QStringLiteral("Enter the same password again to verify."));
        }
    }
    bool transactions = false, category = false, ostrelle = false, reportGroup = false;
    for (int r = kRootRow; r < g.Rows(); ++r) {
        const long n = NumberOfRow(g, r);
        // Numbers 201 to 206 count when the block's first column is checked, 207 and 208 when its
        // second one is: 205 is read at column f, 207 at f + 1.
        if ((n >= 201 && n <= 206 && Granted(g, r, int(f))) || ((n == 207 || n == 208) && Granted(g, r, int(f) + 1)))
            transactions = true;
        if (n >= 2501 && n <= 2513 && Granted(g, r, int(f))) category = true;
        if (n == 314 && Granted(g, r, int(f))) ostrelle = true;
        if (((n >= 301 && n <= 309) || n == 313) && Granted(g, r, int(f))) reportGroup = true;
    }
    bool ok = true;
    if (transactions && !category) {
        vb::MsgBox(QStringLiteral("Some Transaction is selected but no Catgory is selected.") + kCrLf + kCrLf +
                       QStringLiteral("Select a Category, or unselect Transactions."),
                   vb::vbOKOnly);
        ok = false;
    }
    if (ostrelle && !reportGroup) {
        vb::MsgBox(QStringLiteral("Ostrelle is selected but no Report Groups are selected.") + kCrLf + kCrLf +
                       QStringLiteral("Select a Report Group, or unselect Ostrelle."),
                   vb::vbOKOnly);
        ok = false;
    }
    return ok;
}

// Writes the enabled fields into the edited user's block and saves the whole store. The block is
// tested here but not the texts, so ValidateFields has to run first. The permissions need no step
// of their own, as the grid already holds them. On false the callers stay where they are, neither
// closing nor moving to another user.
bool frmEditUser::SaveStep() {
    vb::FlexGrid& g = Store();
    const long f = EditUserCol();
    if (f < 3 || f + 4 >= g.Cols()) {
        // No user's block stands behind the fields: nothing could be saved, and saying so keeps
        // the window from closing as if it had saved. The one named is who changed that user
        // since the store was read, not the file's newest writer.
        const QString shown = m_userList && m_userList->Row() >= 1 && m_userList->Row() < m_userList->Rows()
                                  ? m_userList->TextMatrix(m_userList->Row(), 1)
                                  : txtEditUser[1]->text();
        vb::MsgBox(QStringLiteral("The user shown is no longer in the user profiles: ") +
                       files::WhoWrote(UserWriterSinceRead(shown)) +
                       QStringLiteral(" deleted it.") + kCrLf + kCrLf + QStringLiteral("Nothing was saved."),
                   vb::vbOKOnly | vb::vbExclamation);
        return false;
    }
    const QStringList listed = m_userList ? ListedUserNames(*m_userList, g) : QStringList();
    if (txtEditUser[1]->isEnabled()) SetUserNameofCol(g, f, txtEditUser[1]->text());
    // An empty field means the old password stays, so it must not be written over the stored one.
    if (txtEditUser[2]->isEnabled() && !txtEditUser[2]->text().isEmpty())
        SetUserPasswordofCol(g, f, txtEditUser[2]->text());
    if (cboDescription->isEnabled()) SetUserDescriptionofCol(g, f, cboDescription->currentText());
    if (chkDisabled->isEnabled()) SetUserDisabledofCol(g, f, chkDisabled->isChecked() ? 1 : 0);
    // The store is saved with three fixed columns and gets the editor's single one back whether
    // the write worked or not.
    g.SetFixedCols(3);
    const bool saved = SaveUserProfiles();
    g.SetFixedCols(1);
    // A failed write keeps the changes marked, so closing still asks.
    if (saved) m_dataChanged = false;
    // The blocks may start at other columns after a save, so the row data in the list has to be
    // renewed.
    if (saved && m_userList) RefreshUserList(*m_userList, listed, m_userList->Row());
    return saved;
}

// m_closing is set before accept so that a close event on the way out neither asks about changes
// nor saves the place again. A failed check or save leaves the window open with the input as it
// is.
bool frmEditUser::OK() {
    if (!ValidateFields()) return false;
    if (!SaveStep()) return false;
    m_saved = true;
    m_closing = true;
    SaveFormPosition(windowTitle(), this);
    accept();
    return true;
}

// Answers whether the window may go. Yes lets it go only after the check and the save have both
// succeeded; No clears the change mark, so the question does not come twice; Cancel keeps the
// window open with the changes still marked.
bool frmEditUser::MayClose() {
    if (!m_dataChanged) return true;
    const int answer = vb::MsgBox(QStringLiteral("Save changes before exiting?"), vb::vbYesNoCancel | vb::vbQuestion,
                                  ProgramTitle());
    if (answer == vb::vbYes) {
        if (!ValidateFields() || !SaveStep()) return false;
        m_saved = true;
        return true;
    }
    if (answer == vb::vbNo) {
        m_dataChanged = false;
        return true;
    }
    return false;
}

// Shared by the button, the menu entry and Esc. The question comes before the other steps, since a
// refusal must leave the window and the store as they were.
void frmEditUser::Cancel() {
    if (!MayClose()) return;
    m_closing = true;
    SaveFormPosition(windowTitle(), this);
    // Unsaved edits go with the store in memory: the next use reads the file again.
    if (!m_saved) UnloadUserProfiles();
    reject();
}

void frmEditUser::closeEvent(QCloseEvent* event) {
    // OK and Cancel have done these steps by the time they set m_closing; this branch serves a
    // close that comes from the window's frame.
    if (!m_closing) {
        if (!MayClose()) {
            event->ignore();
            return;
        }
        SaveFormPosition(windowTitle(), this);
        if (!m_saved) UnloadUserProfiles();
    }
    QDialog::closeEvent(event);
}

// Saves the user shown before moving on, so a failed check or save keeps the editor on that user.
// The move wraps round at both ends: with three users, going on from row 3 gives 4 and then 1, and
// going back from row 1 gives 0 and then 3.
void frmEditUser::PrevNext(int step) {
    if (!m_userList || m_userList->Rows() < 2) return;
    if (!ValidateFields()) return;
    // ValidateFields left the name trimmed in its field: the name the save gives the user.
    const QString savedName =
        txtEditUser[1]->isEnabled() ? txtEditUser[1]->text() : Store().TextMatrix(1, int(EditUserCol()));
    if (!SaveStep()) return;
    // The save may have brought in another copy's changes: the list now follows the store.
    SetEditUserCol(FindUserCol(savedName));
    vb::FlexGrid& g = Store();
    const int col = g.Col();
    const long before = EditUserCol();
    int row = m_userList->Row() + step;
    if (row < 1) row = m_userList->Rows() - 1;
    if (row >= m_userList->Rows()) row = 1;
    m_userList->SetRow(row);
    ShowUserOfListRow();
    // Keeps the cursor at the same place within the block: from column 10 in the block at 8,
    // moving to the block at 13 gives 10 + 13 - 8 = 15.
    g.SetCol(int(col + EditUserCol() - before));
    // In the all-users view this brings back the columns that showing a single user has just
    // hidden.
    Activate();
}

// Shows the blocks of all users side by side under a title that switches the mode. The fields are
// locked because they belong to one user while the cursor may move to another; SaveStep skips
// disabled fields, so their texts cannot land in the wrong block.
void frmEditUser::AllUsersView() {
    vb::FlexGrid& g = Store();
    setWindowTitle(QStringLiteral("Edit All Users"));
    cmdEditUser[8]->setEnabled(false);
    cmdEditUser[9]->setEnabled(true);
    const long f = EditUserCol();
    for (QLineEdit* text : {txtEditUser[1], txtEditUser[2], txtEditUser[3]}) DisableTxt(text);
    DisableCbo(cboDescription);
    chkDisabled->setEnabled(false);
    cmdEditUser[1]->setEnabled(false);
    mnuCopyPermissions->setEnabled(false);
    HideUserHeaderRows(false);
    ShowAllUserColumns();
    // Each user's View column as wide as the Add column, or as the user's name so it can be read.
    for (int c = 3; c + 1 < g.Cols(); c += 5)
        g.SetColWidth(c, std::max({g.ColWidth(c + 1), g.TextWidthTwips(g.TextMatrix(1, c), true) + 240,
                                   g.TextWidthTwips(g.TextMatrix(2, c), false) + 240,
                                   g.TextWidthTwips(g.TextMatrix(0, c), true) + 240}));
    // Activate turns the grid off for ADMIN, but here it must be open for the other users;
    // PermissionToggled turns back changes made in ADMIN's own block.
    flexPermissions->setEnabled(true);
    // Columns 3 to 7 are the first block, set apart by the button colour until SingleUser takes it
    // off.
    for (int r = 1; r < g.Rows(); ++r)
        for (int c = 3; c <= 7 && c < g.Cols(); ++c) g.SetCellBackColor(r, c, palette().button().color());
    SetEditUserCol(f);
    if (f > 0 && f < g.Cols()) g.SetCellFontBold(1, int(f), true);
}

// Undoes the colour and the bold name of the all-users view before the user changes:
// ShowUserOfListRow sets EditUserCol anew, and the bold has to come off the block that has it now.
// The user shown is the one in the list's current row. Activate comes last, as it reads the title
// and the name set before it.
void frmEditUser::SingleUser() {
    vb::FlexGrid& g = Store();
    for (int r = 1; r < g.Rows(); ++r)
        for (int c = 3; c <= 7 && c < g.Cols(); ++c) g.SetCellBackColor(r, c, QColor());
    if (EditUserCol() > 0 && EditUserCol() < g.Cols()) g.SetCellFontBold(1, int(EditUserCol()), false);
    setWindowTitle(QStringLiteral("Edit User"));
    HideUserHeaderRows(true);
    ShowUserOfListRow();
    Activate();
}

// Does nothing without a list or when ADMIN is the user being edited. The dialog's return value is
// not looked at: a cancel leaves CopyFromUserCol at 0, and that alone decides whether anything is
// copied.
void frmEditUser::CopyPermissions() {
    if (!m_userList || IsAdminCol(EditUserCol())) return;
    frmCopyPermissions dialog(*m_userList, this);
    dialog.exec();
    const long chosen = CopyFromUserCol();
    if (chosen > 0) {
        // The user picked is named by the list's row, then found again in the store: another
        // copy may have deleted that user, or moved the blocks, since the list was filled.
        QString name;
        for (int r = 1; r < m_userList->Rows() && name.isEmpty(); ++r)
            if (long(m_userList->RowData(r).toLongLong()) == chosen) name = m_userList->TextMatrix(r, 1);
        // The rights copied are the ones the store holds now, which must be the ones shown: a
        // user changed, or deleted and added again, since the window read it is not copied.
        const long source = name.isEmpty() ? 0 : FindUserCol(name);
        // A user not found gives 0 and counts as gone without a call to CheckStoredUser.
        const StoredUserCheck stored = source <= 0 ? StoredUserCheck::Gone : CheckStoredUser(name, source);
        if (stored == StoredUserCheck::Gone) {
            vb::MsgBox(QStringLiteral("User:") + kCrLf + name + kCrLf +
                           QStringLiteral("is no longer in the user profiles: ") +
                           files::WhoWrote(UserWriterSinceRead(name)) +
                           QStringLiteral(" deleted it.") + kCrLf + kCrLf +
                           QStringLiteral("No permissions were copied."),
                       vb::vbOKOnly | vb::vbExclamation);
        } else if (stored == StoredUserCheck::Changed) {
            vb::MsgBox(
                files::WhoWroteAtStart(UserWriterSinceRead(name)) +
                    QStringLiteral(" saved user:") + kCrLf + name + kCrLf +
                    QStringLiteral("after this window showed it: the permissions shown are not the ones "
                                   "stored now.") +
                    kCrLf + kCrLf +
                    QStringLiteral("No permissions were copied. Close the user profiles and open them again "
                                   "to see the user as stored now."),
                vb::vbOKOnly | vb::vbExclamation);
        } else {
            CopyUserPermissions(source, EditUserCol());
        }
    }
    if (flexPermissions->isEnabled()) flexPermissions->setFocus();
}

// Makes the user whose column the cursor enters the edited one. Hidden columns, those outside the
// user blocks and those of the present block change nothing: with f at 8, columns 8 to 12 stay,
// while 14 goes to the block that starts at 13. f still holds the old block, so its name loses the
// bold as the new one gains it.
void frmEditUser::FollowColumn(int col) {
    vb::FlexGrid& g = Store();
    const long f = EditUserCol();
    if (col < 3 || col >= g.Cols() || g.ColHidden(col) || (col >= f && col <= f + 4)) return;
    if (f > 0 && f < g.Cols()) g.SetCellFontBold(1, int(f), false);
    SetEditUserColOf(col);
    g.SetCellFontBold(1, int(EditUserCol()), true);
}

// Runs after the cell has changed, so refusing a change means toggling it back. Cells above the
// outline or left of column 3 are not permissions; this also lets SaveStep write the name into row
// 1 without being taken for a click.
void frmEditUser::PermissionToggled(int row, int col) {
    vb::FlexGrid& g = Store();
    if (row < 4 || col < 3) return;
    // The administrator's rights never change here.
    const long owner = UserFirstColOf(col);
    if (g.TextMatrix(1, int(owner)) == QLatin1String("ADMIN")) {
        m_reverting = true;
        g.ToggleChecked(row, col);
        m_reverting = false;
        return;
    }
    // The edit belongs to the block of the toggled column, so that block becomes the edited one
    // before the permission rules are applied to it.
    FollowColumn(col);
    if (EditUserCol() <= 0) return;
    m_reverting = true;
    ApplyPermissionEdit(g, int(EditUserCol()), row, col, g.CellChecked(row, col));
    m_reverting = false;
    SetChanged();
}

// Opens or closes the outline by a level taken from the current row, or as a whole when all is
// set. Rows that are not headings count as level 3, and a cursor above the outline counts as on
// its root. On a level 1 heading, opening asks for level 2 and closing for level 1; on a root of
// level 0 they ask for 1 and 0.
void frmEditUser::Outline(int step, bool all) {
    vb::FlexGrid& g = Store();
    if (all) {
        ShowOutlineLevel(g, step > 0 ? -1 : 1);
        return;
    }
    const int r = std::max(kRootRow, g.Row());
    const int level = g.IsSubtotal(r) ? g.RowOutlineLevel(r) : 3;
    if (step > 0) {
        ShowOutlineLevel(g, level > 0 ? level + 1 : (r == kRootRow ? 1 : 3));
    } else {
        if (level > 0) ShowOutlineLevel(g, level);
        else if (r == kRootRow) ShowOutlineLevel(g, 0);
        else if (ParentHeading(g, r) >= 0) {
            const int pl = g.RowOutlineLevel(ParentHeading(g, r));
            ShowOutlineLevel(g, pl > 0 ? pl : 2);
        }
    }
}

// The user rows at the top are shown for the printout, so it carries the name and the other
// details. The hourglass ends before the error message, which waits for the user.
void frmEditUser::Print() {
    HourglassOn();
    HideUserHeaderRows(false);
    const bool printed = Store().PrintGrid(windowTitle() + QStringLiteral(": ") + txtEditUser[1]->text() +
                                               QStringLiteral("     ") + UserPrintStamp(),
                                           true);
    // The view keeps what it showed: the names, descriptions and disabled boxes stay in sight
    // in the all-users view, as after a failure.
    HideUserHeaderRows(windowTitle() != QLatin1String("Edit All Users"));
    HourglassOff();
    if (!printed) vb::MsgBox(ErrorNumberText(vb::errPrinter), vb::vbOKOnly);
}

namespace {
// The outline keys: "+" (and "=", the same key unshifted) opens, "-" closes; 0 for others.
int OutlineStep(int key) {
    if (key == Qt::Key_Plus || key == Qt::Key_Equal) return 1;
    return key == Qt::Key_Minus ? -1 : 0;
}
} // namespace

bool frmEditUser::eventFilter(QObject* watched, QEvent* event) {
    // The text fields get this filter before the grid view is made, so events can arrive while
    // there is no view to compare with.
    if (flexPermissions && watched == flexPermissions->viewport() && event->type() == QEvent::ToolTip &&
        ShowListGridTip(flexPermissions, Store(), watched, static_cast<QHelpEvent*>(event), ListTipText::Displayed))
        return true;
    for (int i = 1; i <= 3; ++i) {
        if (watched != txtEditUser[i]) continue;
        const auto up = [this, i] {
            if (i > 1) SetFocusTxt(txtEditUser[i - 1]);
            else SetFocusCmd(cmdEditUser[5]);
        };
        // From the verify field, Down tries the description, then Single User, All Users and OK,
        // going on to the next when one cannot take the focus.
        const auto down = [this, i] {
            if (i < 3) SetFocusTxt(txtEditUser[i + 1]);
            else if (!SetFocusCbo(cboDescription) && !SetFocusCmd(cmdEditUser[9]) && !SetFocusCmd(cmdEditUser[8]))
                SetFocusCmd(cmdEditUser[3]);
        };
        if (LabelledFieldEvent(txtEditUser[i], lblEditUser[i], event, m_focusText, up, down)) return true;
        // A space is swallowed while the field is empty, so a name or password cannot be typed
        // with a leading blank.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
            txtEditUser[i]->text().isEmpty())
            return true;
    }
    if (watched == flexPermissions && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (const int step = OutlineStep(key->key())) {
            Outline(step, key->modifiers() & Qt::ControlModifier);
            return true;
        }
    }
    if (watched == cboDescription && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Plain Up and Down leave the box for the field above and the grid below. With Alt they go
        // on to the box, so Alt+Down can still open its list.
        if (key->key() == Qt::Key_Up && !(key->modifiers() & Qt::AltModifier)) {
            SetFocusTxt(txtEditUser[3]);
            return true;
        }
        if (key->key() == Qt::Key_Down && !(key->modifiers() & Qt::AltModifier)) {
            flexPermissions->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Gets the keys that the focused control left unused. Esc goes to Cancel and not on to QDialog,
// whose own handling would reject the dialog without asking about changes.
void frmEditUser::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_F1:
        CallHelp(windowTitle());
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
        Outline(OutlineStep(event->key()), ctrl);
        return;
    case Qt::Key_Menu:
        // The key carries no mouse position, so the menu opens at the middle of the window.
        mnuPopup->exec(mapToGlobal(QPoint(width() / 2, height() / 2)));
        return;
    case Qt::Key_Escape:
        Cancel();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace mv
