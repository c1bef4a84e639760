/*
 * Lists the users of the profile store and starts the work on them: add, edit, delete, print,
 * update to a newer catalogue, or remove the store. The hidden grid userList holds the rows and
 * flexManageUser shows them; each row keeps its user's store column as row data. Commands that
 * change users follow one path: run the editor or the store call, reload the store if the editor
 * dropped it, refill the list, and mostly sort again and reselect a user by name.
 * ShowManageUserProfiles checks the right to manage, loads the store before the window is built
 * and unloads it afterwards.
 */
#include "users/frmManageUser.h"

#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/flex_helpers.h"
#include "ui/toolkit/list_grid.h"
#include "users/frmEditUser.h"
#include "users/user_profiles.h"
#include "users/users_windows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

namespace {

// Also the help topic, the key for the window position and the settings section for column widths
// and sorts; a changed text would no longer find the values saved under the old one.
const QString kCaption = QStringLiteral("Manage User Profiles");

// Returns a reference to one shared function, which the setter assigns and RunEditor calls. It
// starts empty, and while it is empty the editor runs modally.
std::function<void(frmEditUser&)>& EditorRunner() {
    static std::function<void(frmEditUser&)> runner;
    return runner;
}

} // namespace

// Replaces the modal run of the editor for all windows of this class; an empty function brings the
// modal run back.
void frmManageUser::SetEditorRunner(std::function<void(frmEditUser&)> runner) {
    EditorRunner() = std::move(runner);
}

frmManageUser::frmManageUser(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmManageUser"));
    setWindowTitle(kCaption);
    setSizeGripEnabled(true);
    fraManageUser = new QGroupBox(QStringLiteral("&User Management"), this);
    fraManageUser->setObjectName(QStringLiteral("fraManageUser"));
    userList = new vb::FlexGrid(this);
    userList->SetCols(4);
    userList->SetRows(2);
    // The heading row and the narrow first column are fixed and not part of the view. Grid row 1
    // is therefore view row 0, and grid column 1 is view section 0; the code below converts
    // between the two in several places.
    userList->SetFixedRows(1);
    userList->SetFixedCols(1);
    const int widths[] = {200, 2500, 1800, 800};
    const char* heads[] = {"", "User Name", "Description", "Disabled"};
    for (int c = 0; c < 4; ++c) {
        userList->SetTextMatrix(0, c, QString::fromLatin1(heads[c]));
        // Never narrower than its heading, whatever the font.
        userList->SetColWidth(c, std::max(widths[c], userList->TextWidthTwips(userList->TextMatrix(0, c), true) + 240));
    }
    userList->SetColDataType(3, vb::flexDTBoolean);
    // Goes into no layout: it is the working grid that Update() hands to UpdateUserProfiles.
    flexNewPermissions = new vb::FlexGrid(this);
    flexManageUser = NewPickListView(userList, fraManageUser, QStringLiteral("flexManageUser"),
                                     QStringLiteral("Select User to Edit"));
    flexManageUser->verticalHeader()->hide();
    flexManageUser->setMinimumSize(377, 300);

    // The index is the button's slot in cmdManageUser, while the order of the table is the order
    // of creation and so the default Tab order. That is why 9 stands between 2 and 3, as it does
    // on screen.
    struct Button {
        int index;
        const char* caption;
        const char* tip;
    };
    const Button buttons[] = {
        {1, "&New User...", "Add New User and Set Profile"},
        {2, "&Edit User...", "Edit Selected User's Profile"},
        {9, "Edit &All Users...", "Edit All Users Profiles"},
        {3, "&Delete User...", "Delete Selected User"},
        {7, "&Remove All...", "Remove the capability to manage user profiles"},
        {8, "Upda&te...", "Update to New Permissions to Manage User Profiles"},
        {4, "&Print...", "Print List of Current Users With Their Names, Description and Disabled Indication"},
        {5, "&Close", "Exit Window"},
        {6, "&Help", "Get Help on Managing User Profiles"},
    };
    for (const Button& b : buttons)
        cmdManageUser[b.index] =
            NewCommandButton(this, QStringLiteral("cmdManageUser"), b.index, b.caption, b.tip);
    cmdManageUser[2]->setDefault(true);
    auto* side = new QVBoxLayout;
    for (int i : {1, 2, 9, 3, 7}) side->addWidget(cmdManageUser[i]);
    side->addStretch();
    side->addWidget(cmdManageUser[8]);
    auto* inner = new QHBoxLayout(fraManageUser);
    inner->addWidget(flexManageUser, 1);
    inner->addLayout(side);
    auto* bottom = new QHBoxLayout;
    chkManageEntAccess = new QCheckBox(QStringLiteral("Check1"), this);
    chkManageEntAccess->setObjectName(QStringLiteral("chkManageEntAccess"));
    chkManageEntAccess->setVisible(false);
    LblMangeEntAccess = new QLabel(QStringLiteral("Manage Entity Access"), this);
    LblMangeEntAccess->setObjectName(QStringLiteral("LblMangeEntAccess"));
    LblMangeEntAccess->setVisible(false);
    bottom->addStretch();
    for (int i : {4, 5, 6}) bottom->addWidget(cmdManageUser[i]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraManageUser, 1);
    layout->addLayout(bottom);

    mnuPopup = new QMenu(QStringLiteral("&Menu"), this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    // Gives each menu action an object name, so that it can be found by that name.
    auto item = [](QMenu* menu, const QString& name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        return a;
    };
    mnuNew = item(mnuPopup, QStringLiteral("mnuNew"), QStringLiteral("&New User..."));
    mnuNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuEdit = item(mnuPopup, QStringLiteral("mnuEdit"), QStringLiteral("&Edit User..."));
    mnuEdit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuDelete = item(mnuPopup, QStringLiteral("mnuDelete"), QStringLiteral("&Delete User..."));
    mnuDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuPopup->addSeparator();
    mnuSort = mnuPopup->addMenu(QStringLiteral("&Sort"));
    mnuSort->setObjectName(QStringLiteral("mnuSort"));
    const char* sorts[] = {"", "&Name", "&Description", "Di&sabled"};
    // The menu entries use the same toggle as a header click, so choosing an entry twice turns its
    // order round.
    for (int i = 1; i <= 3; ++i) {
        mnuSortCol[i] = item(mnuSort, QStringLiteral("mnuSortCol_%1").arg(i), QString::fromLatin1(sorts[i]));
        connect(mnuSortCol[i], &QAction::triggered, this, [this, i] { ToggleColumnSort(i); });
    }
    mnuPrint = mnuPopup->addMenu(QStringLiteral("&Print..."));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuPrintList = item(mnuPrint, QStringLiteral("mnuPrintList"), QStringLiteral("Print User &List..."));
    mnuPrintList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuPrintListwithPermissions = item(mnuPrint, QStringLiteral("mnuPrintListwithPermissions"),
                                       QStringLiteral("Print User List with &Permissions..."));
    QAction* closeItem = item(mnuPopup, QStringLiteral("mnuClose"), QStringLiteral("Close"));
    closeItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    QAction* help = item(mnuPopup, QStringLiteral("mnuHelp"), QStringLiteral("Help"));
    help->setShortcut(QKeySequence(Qt::Key_F1));

    connect(cmdManageUser[1], &QPushButton::clicked, this, [this] { NewUser(); });
    connect(mnuNew, &QAction::triggered, this, [this] { NewUser(); });
    connect(cmdManageUser[2], &QPushButton::clicked, this, [this] { EditUser(false); });
    connect(mnuEdit, &QAction::triggered, this, [this] { EditUser(false); });
    connect(cmdManageUser[9], &QPushButton::clicked, this, [this] { EditUser(true); });
    connect(cmdManageUser[3], &QPushButton::clicked, this, [this] { DeleteUser(); });
    connect(mnuDelete, &QAction::triggered, this, [this] { DeleteUser(); });
    connect(cmdManageUser[7], &QPushButton::clicked, this, [this] { RemoveAll(); });
    connect(cmdManageUser[8], &QPushButton::clicked, this, [this] { Update(); });
    // The print button opens the print submenu at its own lower right corner, with the plain list
    // as the default entry.
    connect(cmdManageUser[4], &QPushButton::clicked, this, [this] {
        mnuPrint->setDefaultAction(mnuPrintList);
        mnuPrint->exec(cmdManageUser[4]->mapToGlobal(QPoint(cmdManageUser[4]->width(), cmdManageUser[4]->height())));
    });
    connect(mnuPrintList, &QAction::triggered, this,
            [this] { PrintFlexList(*userList, kCaption + QStringLiteral("     ") + UserPrintStamp()); });
    connect(mnuPrintListwithPermissions, &QAction::triggered, this,
            [] { PrintUserProfiles(kCaption + QStringLiteral(" - with Permissions")); });
    connect(cmdManageUser[5], &QPushButton::clicked, this, [this] { close(); });
    connect(closeItem, &QAction::triggered, this, [this] { close(); });
    connect(cmdManageUser[6], &QPushButton::clicked, this, [] { CallHelp(kCaption); });
    connect(help, &QAction::triggered, this, [] { CallHelp(kCaption); });
    connect(flexManageUser, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) EditUser(false);
    });
    // Keeps the grid's row in step with the view when the user moves by mouse or keys; view row 0
    // becomes grid row 1. Commands read the row from the grid, so without this they would act on
    // the user selected before.
    connect(flexManageUser->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) userList->SetRow(current.row() + userList->FixedRows());
                UpdateDeleteEnabled();
            });
    flexManageUser->installEventFilter(this);
    InstallPrintFormKey(this);
    // Mouse and tooltip events of an item view arrive at its viewport, and those of the headings
    // at the header's viewport, so the filter must sit on both as well as on the view.
    flexManageUser->viewport()->installEventFilter(this);
    flexManageUser->horizontalHeader()->viewport()->installEventFilter(this);
    connect(flexManageUser->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { HeaderSorted(section + userList->FixedCols()); });
    InstallListScrollTip(flexManageUser, userList, ListTipText::Displayed);
    flexManageUser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(flexManageUser, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuPopup->exec(flexManageUser->viewport()->mapToGlobal(at)); });
    std::vector<QWidget*> feedback;
    // Needs all nine buttons, so it must stay below the loop that creates them.
    for (int i = 1; i <= 9; ++i) feedback.push_back(cmdManageUser[i]);
    InstallFocusFeedback(this, feedback);

    LoadFormPosition(kCaption, this, false, true);
    // The list must be filled before row 1 can be selected, because SetCurrentRow ignores rows
    // that do not exist.
    FillUserList();
    // Offered only when the catalogue is newer than the store.
    cmdManageUser[8]->setEnabled(CatalogueVersion() > ProfileVersion(PermissionGrid()));
    chkManageEntAccess->setChecked(false);
    SetCurrentRow(1);
    // Widths and the sort of the last time; the sort is shown on the first activation.
    const ShownScope scope(m_shown);
    m_sortRestored = LoadFlexLayout(kCaption, *userList, 1, 3);
    // As shown, defaults for keys the file lacks: a close that leaves them writes nothing.
    ShowSettings(m_shown, QMWinIniName(), LayoutImage());
}

// Describes the present widths and sorts as settings entries. It is taken once at opening, as the
// state shown, and again at closing, so both must use the same keys. Key numbers are one above the
// column: column 1 is written as ColWidth2 and ColSort2.
mv::SettingsImage frmManageUser::LayoutImage() const {
    mv::SettingsImage image;
    for (int c = 1; c <= 3; ++c) {
        const QString key = QString::number(c + 1);
        image.push_back({kCaption, QStringLiteral("ColWidth") + key, vb::Str(userList->ColWidth(c))});
        image.push_back({kCaption, QStringLiteral("ColSort") + key, vb::Str(userList->ColSort(c))});
    }
    return image;
}

void frmManageUser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_sortRestored) return;
    // Cleared before sorting so that the restored order is applied once; showing the window again
    // later leaves the rows alone.
    m_sortRestored = false;
    SortUserList(QString());
}

// Takes a grid column, not a view section. Columns other than 1 to 3 and a list with only its
// heading are ignored.
void frmManageUser::HeaderSorted(int col) {
    if (col < 1 || col > 3 || userList->Rows() < 2) return;
    // A header click orders by that column alone, turning the order round on a second click.
    ToggleColumnSort(col);
    // Sorting may have moved the selected user out of sight.
    if (userList->Row() >= 1) flexManageUser->scrollTo(flexManageUser->currentIndex());
    UpdateDeleteEnabled();
}

void frmManageUser::ShowPopupAtCursor() {
    mnuPopup->exec(QCursor::pos());
}

bool frmManageUser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip &&
        ShowListGridTip(flexManageUser, *userList, watched, static_cast<QHelpEvent*>(event), ListTipText::Displayed))
        return true;
    if (watched == flexManageUser && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        // In a list picked by whole rows, Left and Right have no cell to move to, so they lead to
        // the New User button. The key is consumed even when that button is disabled.
        if ((e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) && e->modifiers() == Qt::NoModifier) {
            if (cmdManageUser[1]->isEnabled()) cmdManageUser[1]->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Home and End go to the first and last user; row 0 is the heading and is never selected.
        if (e->key() == Qt::Key_Home || e->key() == Qt::Key_End) {
            SetCurrentRow(e->key() == Qt::Key_Home ? 1 : userList->Rows() - 1);
            return true;
        }
        if (e->key() == Qt::Key_Menu) {
            ShowPopupAtCursor();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

frmManageUser::~frmManageUser() = default;

// Rebuilds the rows in store order, which undoes any sort, so callers that want the order kept
// call SortUserList afterwards. With no users it returns early and leaves the old rows standing; a
// caller that may have emptied the store must shorten the list itself.
void frmManageUser::FillUserList() {
    const QList<long> users = UserFirstColumns();
    if (users.isEmpty()) return;
    // Redraw is off while the rows are written and must be turned on again before leaving.
    userList->SetRedraw(false);
    userList->SetRows(1 + int(users.size()));
    int k = 1;
    for (long c : users) {
        userList->SetTextMatrix(k, 1, UserNameofCol(c));
        userList->SetTextMatrix(k, 2, UserDescriptionofCol(c));
        // The stored flag is narrowed to two states: whatever is not flexChecked shows as an empty
        // box.
        userList->SetCellChecked(k, 3, UserDisabledofCol(c) == vb::flexChecked ? vb::flexChecked : vb::flexUnchecked);
        // The store column travels with the row, because after a sort the row number no longer
        // tells which user it is. DeleteUser depends on this.
        userList->SetRowData(k, qlonglong(c));
        ++k;
    }
    userList->SetRedraw(true);
    UpdateDeleteEnabled();
}

int frmManageUser::CurrentRow() const {
    return userList->Row();
}

// Moves grid and view together. Rows outside 1 to Rows() - 1 are ignored, so callers may pass 1
// even for an empty list.
void frmManageUser::SetCurrentRow(int row) {
    if (row < 1 || row >= userList->Rows()) return;
    // Set directly as well, because the view reports no change when its index is already the
    // wanted one, for example after a refill.
    userList->SetRow(row);
    flexManageUser->setCurrentIndex(flexManageUser->model()->index(row - 1, 0));
    UpdateDeleteEnabled();
}

// ADMIN must not be deleted. The name is compared exactly, and button and menu entry are switched
// together; DeleteUser tests the name again for itself.
void frmManageUser::UpdateDeleteEnabled() {
    const bool allowed = userList->TextMatrix(userList->Row(), 1) != QLatin1String("ADMIN");
    cmdManageUser[3]->setEnabled(allowed);
    mnuDelete->setEnabled(allowed);
}

// Prepares one editor window and runs it. The caption is more than a title: "New User" selects the
// branch that adds columns to the store, and the other captions open on the list's current user.
// On return the store may have been dropped from memory, so callers must check that it is loaded
// before reading it.
void frmManageUser::RunEditor(const QString& caption, bool updateMode) {
    frmEditUser editor(caption, userList, this);
    if (caption == QLatin1String("New User")) {
        // The columns must exist before EditUserCol() is asked for the column whose rights are
        // set.
        AddNewUserColumns();
        SetNewUserRights(EditUserCol());
        editor.txtEditUser[1]->clear();
        editor.txtEditUser[2]->clear();
        editor.txtEditUser[3]->clear();
        editor.cboDescription->setEditText(QString());
        editor.chkDisabled->setChecked(false);
    } else {
        ShowUserInEditor(editor, *userList, userList->Row());
    }
    // Clearing the box also wipes its edit text, so the description is written again below, after
    // the list has been filled.
    editor.cboDescription->clear();
    editor.cboDescription->addItems(DescriptionList());
    // Filling the list makes its first entry current: a new user has no description yet.
    editor.cboDescription->setCurrentIndex(-1);
    editor.cboDescription->setEditText(caption == QLatin1String("New User") ? QString()
                                                                            : UserDescriptionofCol(EditUserCol()));
    editor.SetUpdateMode(updateMode);
    // A runner that is set takes the place of exec() and has to drive the editor itself.
    if (EditorRunner())
        EditorRunner()(editor);
    else
        editor.exec();
}

void frmManageUser::NewUser() {
    if (!EnsureUserProfilesLoaded()) return;
    RunEditor(QStringLiteral("New User"), false);
    // Cancel in the editor drops the store from memory; it is read again here so that the refill
    // shows what is saved.
    if (!UserProfilesLoaded()) EnsureUserProfilesLoaded();
    FillUserList();
    // The last row is selected before sorting, because SortUserList with an empty name follows the
    // user of the current row to its new place.
    SetCurrentRow(userList->Rows() - 1);
    SortUserList(QString());
}

void frmManageUser::EditUser(bool allUsers) {
    if (!EnsureUserProfilesLoaded()) return;
    const int row = userList->Row();
    if (row < 1 || row >= userList->Rows()) return;
    // Taken before the editor runs, since Prev and Next there move the list's current row.
    // Afterwards the selection returns to the user the edit started from.
    const QString name = userList->TextMatrix(row, 1);
    RunEditor(allUsers ? QStringLiteral("Edit All Users") : QStringLiteral("Edit User"), false);
    if (!UserProfilesLoaded()) EnsureUserProfilesLoaded();
    FillUserList();
    SetCurrentRow(row);
    SortUserList(name);
}

void frmManageUser::DeleteUser() {
    const int r = userList->Row();
    if (r < 1 || r >= userList->Rows()) return;
    const QString name = userList->TextMatrix(r, 1);
    if (name == QLatin1String("ADMIN")) {
        vb::MsgBox(QStringLiteral("Cannot delete user: ") + name, vb::vbOKOnly, ProgramTitle());
        return;
    }
    // Yes is the sole answer that deletes; No, Cancel and closing the box leave the store alone.
    if (vb::MsgBox(QStringLiteral("Delete user: ") + name + QStringLiteral("?"), vb::vbYesNoCancel | vb::vbQuestion,
                   QStringLiteral("Delete User")) != vb::vbYes)
        return;
    // The neighbour to select is noted by name while the old rows still stand. With rows 1 to 4,
    // deleting row 2 selects the user of row 3, and deleting row 4, the last, selects the user of
    // row 3 too.
    const QString select = r < userList->Rows() - 1 ? userList->TextMatrix(r + 1, 1) : userList->TextMatrix(r - 1, 1);
    // Read from the row and not worked out from its number, which after a sort has nothing to do
    // with the store's order.
    const long col = long(userList->RowData(r).toLongLong());
    if (!DeleteUserColumnsAt(col)) return;
    FillUserList();
    // FillUserList leaves the row count alone when there are no users, so it is set here for that
    // case as well.
    userList->SetRows(1 + int(UserFirstColumns().size()));
    SetCurrentRow(std::min(r, userList->Rows() - 1));
    SortUserList(select);
}

void frmManageUser::RemoveAll() {
    const QString text = QStringList{QStringLiteral("Remove the capability to Manage User Profiles?"),
                                     QStringLiteral("This will allow all users to use all functions."),
                                     QStringLiteral("This will allow any user to access the data without logging in."),
                                     QString(),
                                     QStringLiteral("Are you sure you want to uninstall the Manage User Profile capability?")}
                             .join(kCrLf);
    // The second button, No, is the default, so a hasty Enter removes nothing.
    if (vb::MsgBox(text, vb::vbYesNoCancel | vb::vbExclamation | vb::vbDefaultButton2,
                   QStringLiteral("Remove Manage User Profiles")) != vb::vbYes)
        return;
    if (!RemoveUserProfiles()) return;
    // No store is left: the list shows no user, and only Close and Help still act.
    userList->SetRows(1);
    for (int i : {1, 2, 3, 4, 7, 8, 9}) cmdManageUser[i]->setEnabled(false);
    mnuDelete->setEnabled(false);
}

// Brings the store to the catalogue's version after a question whose default is No, then opens all
// users' permissions so that the new ones can be granted.
void frmManageUser::Update() {
    const QString text = QStringList{QStringLiteral("Current version: ") + ProfileVersion(PermissionGrid()),
                                     QStringLiteral("Update version: ") + CatalogueVersion(),
                                     QString(),
                                     QStringLiteral("This will add new permissions to allow users to use."),
                                     QString(),
                                     QStringLiteral("Update to add new permissions to User Profiles?")}
                             .join(kCrLf);
    if (vb::MsgBox(text, vb::vbYesNoCancel | vb::vbDefaultButton2, QStringLiteral("Update User Permissions")) != vb::vbYes)
        return;
    if (!UpdateUserProfiles(*flexNewPermissions)) return;
    const int row = userList->Row();
    // Update mode makes the editor ask to save on close even if no box was touched, because the
    // store in memory already differs from its file.
    if (row >= 1 && row < userList->Rows()) RunEditor(QStringLiteral("Edit All Users"), true);
    if (!UserProfilesLoaded()) EnsureUserProfilesLoaded();
    FillUserList();
}

// Applies the sort marks of columns 1 to 3 to the rows and then selects a user by name, since row
// numbers change in the sort. An empty name means the user of the current row; a name that is not
// in the list selects row 1.
void frmManageUser::SortUserList(const QString& givenName) {
    if (userList->Rows() < 2) return;
    const QString name = givenName.isEmpty() ? userList->TextMatrix(userList->Row(), 1) : givenName;
    // Column and order pairs are gathered from left to right, and without any mark the rows stay
    // as they are.
    std::vector<std::pair<int, int>> orders;
    for (int c = 1; c <= 3; ++c)
        if (userList->ColSort(c) != vb::flexSortNone) orders.emplace_back(c, userList->ColSort(c));
    if (!orders.empty()) userList->SortRows(1, userList->Rows() - 1, orders);
    int target = 1;
    for (int r = 1; r < userList->Rows(); ++r)
        if (userList->TextMatrix(r, 1) == name) {
            target = r;
            break;
        }
    SetCurrentRow(target);
}

// Makes one column the sole sort key. An unsorted column becomes ascending, the next call makes it
// descending, the one after that ascending again. Marks on the other two columns are removed, so
// coming back to a column starts with ascending.
void frmManageUser::ToggleColumnSort(int col) {
    if (col >= userList->Cols()) return;
    for (int c = 1; c <= 3; ++c) {
        if (c != col) {
            userList->SetColSort(c, vb::flexSortNone);
            continue;
        }
        const int type = userList->ColDataType(c);
        // Data types 2 to 5 are sorted by value and the others by the generic order; testing both
        // ascending marks below lets the turn work for either kind.
        const bool numeric = type >= 2 && type <= 5;
        const int now = userList->ColSort(c);
        if (now == vb::flexSortGenericAscending || now == vb::flexSortNumericAscending)
            userList->SetColSort(c, numeric ? vb::flexSortNumericDescending : vb::flexSortGenericDescending);
        else
            userList->SetColSort(c, numeric ? vb::flexSortNumericAscending : vb::flexSortGenericAscending);
    }
    SortUserList(QString());
}

void frmManageUser::keyPressEvent(QKeyEvent* event) {
    // Ctrl must be the sole modifier, so Ctrl+Shift+N is not taken for Ctrl+N.
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    if (event->key() == Qt::Key_F1) {
        CallHelp(kCaption);
        return;
    }
    if (event->key() == Qt::Key_Menu) {
        ShowPopupAtCursor();
        return;
    }
    // Esc is the Close button: the window keeps its place and columns for next time.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    if (ctrl) {
        const std::pair<int, int> map[] = {{Qt::Key_N, 1}, {Qt::Key_E, 2}, {Qt::Key_D, 3}, {Qt::Key_W, 5}};
        for (const auto& [key, button] : map)
            if (event->key() == key) {
                // Going through the button keeps its enabled state in force: Ctrl+D on ADMIN does
                // nothing, and the key is still used up.
                if (cmdManageUser[button]->isEnabled()) cmdManageUser[button]->click();
                return;
            }
    }
    QDialog::keyPressEvent(event);
}

void frmManageUser::closeEvent(QCloseEvent* event) {
    SaveFormPosition(kCaption, this);
    WriteShownSettings(m_shown, QMWinIniName(), LayoutImage(), true);
    QDialog::closeEvent(event);
}

// Without a store everybody may manage, which is how the first one can be made. With a store, a
// signed-on user must be the administrator.
bool MayManageUserProfiles() {
    if (!UserProfileExists()) return true;
    const long col = CurUserViewCol();
    if (col > 0) return IsAdminCol(col);
    // Nobody signed on: only the run that made the store may manage it. A run that started
    // before another one made it has no right to it (it could replace ADMIN's password).
    return UserProfileCreatedThisRun();
}

void ShowManageUserProfiles(QWidget* parent) {
    // Asked again at each opening, because the menu entry was enabled or disabled when it was
    // added and the sign-on may have changed since.
    if (!MayManageUserProfiles()) {
        vb::MsgBox(QStringLiteral("Only the administrator can manage user profiles."), vb::vbOKOnly | vb::vbExclamation);
        return;
    }
    // The window shows the store as it is now, not as this copy read it at sign-on: another
    // copy may have added, changed or disabled users since. Opening it is also an explicit new
    // try after a failed load (or a refused password).
    UnloadUserProfiles();
    // Must come before the window is built, as its constructor reads users and version from the
    // loaded store.
    if (!EnsureUserProfilesLoaded()) return;
    frmManageUser window(parent);
    window.exec();
    // The next use of the store reads its file again.
    UnloadUserProfiles();
}

void AddManageUserProfilesCommand(QMainWindow* window) {
    if (!window) return;
    QMenu* file = window->findChild<QMenu*>(QStringLiteral("mnuFile"));
    // Looking for the entry by name makes a second call for the same window harmless.
    if (!file || file->findChild<QAction*>(QStringLiteral("mnuManageUserProfiles"))) return;
    auto* item = new QAction(QStringLiteral("Manage User Pro&files..."), file);
    item->setObjectName(QStringLiteral("mnuManageUserProfiles"));
    // The entry goes in front of the last one, followed by a separator: Open, Exit becomes Open,
    // Manage User Profiles, separator, Exit. In an empty menu it is simply appended, without a
    // separator.
    QAction* before = file->actions().isEmpty() ? nullptr : file->actions().constLast();
    file->insertAction(before, item);
    if (before) file->insertSeparator(before);
    QObject::connect(item, &QAction::triggered, window, [window] { ShowManageUserProfiles(window); });
    item->setEnabled(MayManageUserProfiles());
}

} // namespace mv
