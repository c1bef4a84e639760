// Two copies of the program on one program folder, sharing the files it keeps there: the
// user-profile store, the qualifier-table file, the options file (sign-on keys, the last
// posted date) and the window settings. One copy runs in this process, driven
// through its windows; the other is this test program run again as a child process (the
// disabled case at the end) taking the same steps from its standard input. Neither copy's
// save may undo what the other saved.
#include "two_copies_files.h"

#include "download/signon_settings.h"
#include "engine/rows/trn_engine.h"
#include "options/trn_options.h"
#include "platform/grid/flex_grid.h"
#include "platform/ini/profile.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "qualifiers/qual_table_file.h"
#include "qualifiers/windows/frmEditQualTable.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "support/step_copy.h"
#include "ui/toolkit/dialog_driver.h"
#include "qualifiers/windows/frmAddQual.h"
#include "qualifiers/windows/qual_dialogs.h"
#include "users/frmCopyPermissions.h"
#include "users/frmEditUser.h"
#include "users/frmManageUser.h"
#include "users/user_profiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace mv;

namespace {

const char kOtherSaved[] = "Your other window saved";
const char kCannotHold[] = "characters that the settings file cannot hold";

// Answers as a user does: Yes to deleting a user, No to saving at a close, OK to the rest;
// inputs (a new table's name) from the queue. Every box is kept.
class FilesUserPrompter : public vb::Prompter {
public:
    FilesUserPrompter() { previous_ = vb::SetPrompter(this); }
    ~FilesUserPrompter() override { vb::SetPrompter(previous_); }
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        prompts << box.prompt;
        if (box.prompt.startsWith("Delete user:") || box.prompt.startsWith("Delete Qualifier Table:")) return vb::vbYes;
        const int buttons = box.style & 7;
        if (buttons == vb::vbYesNoCancel || buttons == vb::vbYesNo) return vb::vbNo;
        if (buttons == vb::vbAbortRetryIgnore) return vb::vbAbort;
        return vb::vbOK;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override {
        if (inputs.empty()) return std::nullopt;
        const QString text = inputs.front();
        inputs.pop_front();
        return text;
    }
    int Count(const QString& part) const { return int(prompts.filter(part).size()); }
    QStringList prompts;
    std::deque<QString> inputs;

private:
    vb::Prompter* previous_ = nullptr;
};

// Copy Permissions from the user editor, picking `source` in its list.
void CopyPermissionsFrom(frmEditUser& e, const QString& source) {
    dialogtest::Driver<frmCopyPermissions> copy;
    copy.Then([&](frmCopyPermissions* d) {
        int row = -1;
        for (int r = 1; r < d->list->Rows(); ++r)
            if (d->list->TextMatrix(r, 1) == source) row = r;
        ASSERT_GT(row, 0) << source.toStdString() << " is not offered";
        hands::ClickCell(d->flexCopyPermissions, row - 1, 0);
        hands::ClickWidget(d->cmdCopyPermissions[1]);
    });
    hands::ClickWidget(e.cmdEditUser[1]);
}

// One copy of the program on the folder, as its user works: signs on, opens Manage User
// Profiles for one change at a time, and keeps the qualifier-table editor open across steps.
class FilesUser {
public:
    FilesUser() {
        EntityName = QStringLiteral("ACME");
        OptionsFileName = QStringLiteral("ACME.mvo");
        // No books here: the Add dialog's list of qualifiers in use is empty.
        ResetAddQualList();
        SetQualifierListLoader([](QualifierList&) {});
    }
    ~FilesUser() {
        frmManageUser::SetEditorRunner(nullptr);
        manage.reset();
        CloseEditor();
        SetQualifierListLoader(nullptr);
        ResetAddQualList();
        ResetTrnOptions();
        SetBrokerAcctNo(QString());
        ResetShownSettings();
    }

    // Runs one step; the answer is "ok ..." or "failed ...", with the boxes that told of
    // another copy's save so far.
    QString Do(const QString& step) {
        const int failuresBefore = Failures();
        Run(step);
        const bool failed = Failures() > failuresBefore;
        return QString(failed ? "failed " : "ok ") + step + "; refused " + QString::number(Refused()) + "; unsaved " +
               QString::number(Unsaved());
    }
    int Refused() const { return prompter.Count(kOtherSaved); }
    int Unsaved() const { return prompter.Count(kCannotHold); }

    FilesUserPrompter prompter;
    std::unique_ptr<frmEditQualTable> editor;
    // Manage User Profiles, open across steps (its column widths).
    std::unique_ptr<frmManageUser> manage;
    // The Signon window, open across steps: what it loaded and what its user typed.
    struct SignonWindow {
        QString acct;
        SignonForm form;
        SignonMemory memory;
    };
    std::unique_ptr<SignonWindow> signon;
    // A window with view settings, open across steps: the keys it shows, and what it showed of
    // them (its own memory, as every window keeps).
    std::map<QString, QString> view;
    ShownSettings viewShown;

private:
    static int Failures() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    }
    void CloseEditor() {
        if (!editor) return;
        editor->close();
        editor.reset();
    }

    // Manage User Profiles opened from the menu command's function, one change, then Close.
    void InManageWindow(const std::function<void(frmManageUser*)>& act) {
        bool shown = false;
        hands::WhenShown("frmManageUser", [&](QWidget* w) {
            shown = true;
            act(static_cast<frmManageUser*>(w));
            frmManageUser::SetEditorRunner(nullptr);
            hands::ClickWidget(static_cast<frmManageUser*>(w)->cmdManageUser[5]);
        });
        ShowManageUserProfiles();
        EXPECT_TRUE(shown) << "Manage User Profiles did not open";
    }
    static bool SelectUser(frmManageUser* w, const QString& name) {
        for (int r = 1; r < w->userList->Rows(); ++r)
            if (w->userList->TextMatrix(r, 1) == name) {
                w->SetCurrentRow(r);
                return true;
            }
        return false;
    }
    // The user editor for the selected user (or a new one), changed by `edit`, then OK.
    static void EditSelected(frmManageUser* w, int button, const std::function<void(frmEditUser&)>& edit) {
        frmManageUser::SetEditorRunner([edit](frmEditUser& e) {
            e.show();
            edit(e);
            hands::ClickWidget(e.cmdEditUser[3]);
        });
        hands::ClickWidget(w->cmdManageUser[button]);
    }

    void RunSignon(const QString& word, const QString& name, const QString& text);
    void RunOptions(const QString& word, const QString& name);
    void RunView(const QString& word, const QString& name, const QString& text);

    void Run(const QString& step) {
        const QString word = step.section(' ', 0, 0), name = step.section(' ', 1, 1), text = step.section(' ', 2);
        if (word == "signon" || word == "restart") {
            // A new run reads the store at its sign-on, with no editor open.
            CloseEditor();
            if (word == "restart") ResetUserProfiles();
            UnloadUserProfiles();
            ASSERT_TRUE(EnsureUserProfilesLoaded());
            SetCurUser(QStringLiteral("ADMIN"), FindUserCol(QStringLiteral("ADMIN")));
        } else if (word == "add") {
            InManageWindow([&](frmManageUser* w) {
                EditSelected(w, 1, [&](frmEditUser& e) {
                    hands::TypeIntoField(e.txtEditUser[1], name);
                    hands::TypeIntoField(e.txtEditUser[2], "pw");
                    hands::TypeIntoField(e.txtEditUser[3], "pw");
                    e.cboDescription->setEditText(text);
                });
            });
        } else if (word == "describe" || word == "disable") {
            InManageWindow([&](frmManageUser* w) {
                ASSERT_TRUE(SelectUser(w, name)) << name.toStdString() << " is not listed";
                EditSelected(w, 2, [&](frmEditUser& e) {
                    if (word == "describe")
                        e.cboDescription->setEditText(text);
                    else if (!e.chkDisabled->isChecked())
                        hands::ClickWidget(e.chkDisabled);
                });
            });
        } else if (word == "delete") {
            InManageWindow([&](frmManageUser* w) {
                ASSERT_TRUE(SelectUser(w, name)) << name.toStdString() << " is not listed";
                hands::ClickWidget(w->cmdManageUser[3]);
            });
        } else if (word == "qual-open") {
            CloseEditor();
            editor = std::make_unique<frmEditQualTable>();
            editor->show();
        } else if (word == "qual-new") {
            ASSERT_TRUE(editor) << "no editor open";
            prompter.inputs.push_back(name);
            hands::ClickWidget(editor->cmdEditQualTable[0]);
        } else if (word == "qual-pick" || word == "qual-add" || word == "qual-delete") {
            ASSERT_TRUE(editor) << "no editor open";
            int row = -1;
            for (int r = 0; r < editor->grdTables->Rows(); ++r)
                if (editor->grdTables->TextMatrix(r, 0) == name) row = r;
            ASSERT_GE(row, 0) << name.toStdString() << " is not listed";
            hands::ClickCell(editor->grdTablesView, row, 0);
            if (word == "qual-add") {
                dialogtest::Driver<frmAddQual> add;
                add.Then([&](frmAddQual* d) {
                    hands::TypeIntoField(d->cboAcctQual, text);
                    hands::ClickWidget(d->cmdAcctQual[0]);
                });
                hands::ClickWidget(editor->cmdEditQualTable[5]);
            } else if (word == "qual-delete") {
                hands::ClickWidget(editor->cmdEditQualTable[1]);
            }
        } else if (word == "qual-save") {
            ASSERT_TRUE(editor) << "no editor open";
            hands::ClickWidget(editor->cmdEditQualTable[12]);
        } else if (word == "qual-close") {
            CloseEditor();
        } else if (word == "manage-open") {
            manage = std::make_unique<frmManageUser>();
            manage->resize(700, 400);
            hands::Show(manage.get());
        } else if (word == "manage-widen") {
            // The user drags the right border of column `name`'s header by `text` pixels.
            ASSERT_TRUE(manage) << "Manage User Profiles is not open";
            QHeaderView* header = manage->flexManageUser->horizontalHeader();
            const int col = name.toInt();
            const int edge = header->sectionViewportPosition(col) + header->sectionSize(col) - 1;
            const int y = header->height() / 2;
            hands::Drag(header->viewport(), QPoint(edge, y), QPoint(edge + text.toInt(), y));
        } else if (word == "manage-close") {
            ASSERT_TRUE(manage) << "Manage User Profiles is not open";
            hands::ClickWidget(manage->cmdManageUser[5]);
            manage.reset();
        } else if (word.startsWith("signon-") || word == "posted") {
            RunSignon(word, name, text);
        } else if (word.startsWith("options-")) {
            RunOptions(word, name);
        } else if (word.startsWith("view-")) {
            RunView(word, name, text);
        } else if (word == "rights") {
            // Copy Permissions in the user editor: `name` takes the rights of `text`, then OK.
            InManageWindow([&](frmManageUser* w) {
                ASSERT_TRUE(SelectUser(w, name)) << name.toStdString() << " is not listed";
                EditSelected(w, 2, [&](frmEditUser& e) { CopyPermissionsFrom(e, text); });
            });
        } else {
            ADD_FAILURE() << "unknown step " << step.toStdString();
        }
    }
};

void FilesUser::RunSignon(const QString& word, const QString& name, const QString& text) {
    if (word == "posted") {
        SavePostedDate(name, text);
    } else if (word == "signon-open") {
        signon = std::make_unique<SignonWindow>();
        signon->acct = name;
        LoadSignonSettings(signon->form, signon->memory, QString(), name);
    } else if (!signon) {
        ADD_FAILURE() << "no Signon window open";
    } else if (word == "signon-ids") {
        signon->form.AcctNumbers = name.split(',').join("\r\n");
    } else if (word == "signon-dates") {
        signon->form.DateFrom = name;
        signon->form.DateTo = text;
    } else if (word == "signon-ok") {
        SaveSignonSettings(signon->form, signon->memory, QString(), signon->acct);
    } else if (word == "signon-close") {
        SaveSignonDates(signon->form, signon->memory);
        signon.reset();
    }
}

// The Transaction Options of a brokerage account: opened (the option set loaded), one option
// changed, OK; or the account's options deleted as its Delete does.
void FilesUser::RunOptions(const QString& word, const QString& name) {
    if (word == "options-open") {
        SetBrokerAcctNo(name);
        LoadTrnOptions(name);
    } else if (word == "options-days") {
        LetNumberofMatchDays(short(name.toInt()));
    } else if (word == "options-ok") {
        EXPECT_TRUE(SaveTrnOptions({}));
    } else if (word == "options-delete") {
        DeleteOptionsSection(name);
    }
}

// The view settings of a window: read at its opening ("Sort" shows "name" where the file has
// none), every key written at its close. This program may read the keys again elsewhere while
// the window is open, and a copy's user may reset a key (it goes from the file).
void FilesUser::RunView(const QString& word, const QString& name, const QString& text) {
    if (word == "view-open") {
        const ShownScope open(viewShown);
        viewShown.Clear();
        view.clear();
        for (const char* key : {"Sort", "Columns", "Long"})
            view[key] = ReadQMWinIni("frmWalk", key);
        if (view["Sort"].isEmpty()) view["Sort"] = "name";
        viewShown.Show(QMWinIniName(), "frmWalk", "Sort", view["Sort"]);
    } else if (word == "view-set") {
        view[name] = text;
    } else if (word == "view-reread") {
        for (const char* key : {"Sort", "Columns", "Long"})
            GetIniValue(QMWinIniName(), "frmWalk", key);
    } else if (word == "view-reset") {
        WriteChosenSetting(QMWinIniName(), "frmWalk", name, std::nullopt);
    } else if (word == "view-close") {
        const ShownScope close(viewShown);
        const SettingsBoxScope box;
        for (const auto& [key, value] : view) WriteQMWinIni("frmWalk", key, value);
        view.clear();
    }
}

// ---- what the files hold, read as any reader of their format reads them

struct StoredUser {
    QString description;
    bool disabled = false;
};

// The users as one line, for the comparisons' messages.
std::string Shown(const std::map<QString, StoredUser>& users) {
    QStringList parts;
    for (const auto& [name, user] : users)
        parts << name + "=" + user.description + (user.disabled ? " (disabled)" : "");
    return parts.join(", ").toStdString();
}

// The users of the store file by name; `twice` gets the names found more than once.
std::map<QString, StoredUser> StoredUsers(QStringList* twice = nullptr) {
    vb::FlexGrid g;
    std::map<QString, StoredUser> users;
    if (!g.LoadGrid(UserProfileDatPath(), vb::flexFileAll)) {
        ADD_FAILURE() << "the store cannot be read: " << g.LastError().toStdString();
        return users;
    }
    for (int c = 3; c + 4 < g.Cols(); c += 5) {
        const QString name = g.TextMatrix(1, c);
        if (users.count(name) && twice) *twice << name;
        users[name] = {g.TextMatrix(2, c), g.CellChecked(3, c) == vb::flexChecked};
    }
    return users;
}

QStringList StoredTables() {
    QString path, owner;
    GetQualTablePath(path, owner);
    QualTableRows rows;
    const int error = ReadQualTableFile(path, rows);
    EXPECT_TRUE(error == 0 || error == 53) << "error " << error;
    QStringList names;
    for (const QStringList& row : rows) names << row.front();
    return names;
}

// Each table of the file as "name: q1,q2", in file order.
QStringList StoredTableContents() {
    QString path, owner;
    GetQualTablePath(path, owner);
    QualTableRows rows;
    const int error = ReadQualTableFile(path, rows);
    EXPECT_TRUE(error == 0 || error == 53) << "error " << error;
    QStringList tables;
    for (const QStringList& row : rows) {
        QStringList cells = row.mid(1);
        cells.removeAll(QString());
        tables << row.front() + ": " + cells.join(",");
    }
    return tables;
}

// What the editor shows the same way: the list of tables, each with the qualifiers of its
// column in the qualifier grid.
QStringList ShownTableContents(const frmEditQualTable& editor) {
    QStringList tables;
    for (int r = 0; r < editor.grdTables->Rows(); ++r) {
        const QString name = editor.grdTables->TextMatrix(r, 0);
        QStringList cells;
        bool found = false;
        for (int c = 0; c < editor.grdQualifiers->Cols(); ++c) {
            if (editor.grdQualifiers->TextMatrix(0, c) != name || found) continue;
            found = true;
            for (int q = 1; q < editor.grdQualifiers->Rows(); ++q)
                if (!editor.grdQualifiers->TextMatrix(q, c).isEmpty()) cells << editor.grdQualifiers->TextMatrix(q, c);
        }
        tables << name + ": " + (found ? cells.join(",") : QString("<no column>"));
    }
    return tables;
}

// A user's boxes in the store file, one digit a box (1 ticked), row after row.
QString StoredRights(const QString& name) {
    vb::FlexGrid g;
    if (!g.LoadGrid(UserProfileDatPath(), vb::flexFileAll)) return "<unreadable>";
    for (int c = 3; c + 4 < g.Cols(); c += 5) {
        if (g.TextMatrix(1, c) != name) continue;
        QString rights;
        for (int r = 4; r < g.Rows(); ++r)
            for (int i = 0; i < 5; ++i) rights += g.CellChecked(r, c + i) == vb::flexChecked ? '1' : '0';
        return rights;
    }
    return "<no user>";
}

// The other copy.
class OtherCopy : public testsupport::StepCopy {
public:
    OtherCopy() : StepCopy("DISABLED_FilesOtherCopy.Steps", {}, "files-copy: ") {}
};

class TwoCopiesFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The other copy inherits this environment: the same program folder.
        qputenv("MARAVEL_PROGRAM_DIR", dir_.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir_.path().toUtf8());
        ASSERT_NO_FATAL_FAILURE(twocopiesfiles::MakeSharedFiles(dir_));
    }
    void TearDown() override {
        other_.reset();
        me_.reset();
        ResetUserProfiles();
    }
    FilesUser& Me() {
        if (!me_) me_ = std::make_unique<FilesUser>();
        return *me_;
    }
    OtherCopy& Other() {
        if (!other_) other_ = std::make_unique<OtherCopy>();
        return *other_;
    }
    // The store as the administrator made it: ADMIN, BOB (the few rights of a new user, or every
    // right), CAROL (every right) and DAVE (few rights: `few`), each described "<name> desk";
    // the other copy then signs on, and this copy reads the store afresh.
    void StoreCarolAndDave(bool bobHasFewRights, QString& few) {
        ASSERT_TRUE(EnsureUserProfilesLoaded());
        if (bobHasFewRights) SetNewUserRights(FindUserCol("BOB"));
        for (const char* name : {"CAROL", "DAVE"}) {
            AddNewUserColumns();
            const long c = EditUserCol();
            SetUserNameofCol(PermissionGrid(), c, name);
            SetUserPasswordofCol(PermissionGrid(), c, "pw");
            SetUserDescriptionofCol(PermissionGrid(), c, QString(name) + " desk");
            SetUserDisabledofCol(PermissionGrid(), c, 0);
            if (QString(name) == "DAVE") SetNewUserRights(c);
        }
        ASSERT_TRUE(SaveUserProfiles());
        few = StoredRights("DAVE");
        ASSERT_NE(few, StoredRights("CAROL"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("signon"));
        UnloadUserProfiles();
        ASSERT_TRUE(EnsureUserProfilesLoaded());
    }
    // One walk of two copies (below).
    void WalkOnce(quint32 seed, int steps);
    void MeDoes(const QString& step) {
        const QString answer = Me().Do(step);
        ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
    }
    void OtherDoes(const QString& step) {
        const QString answer = Other().Do(step);
        ASSERT_TRUE(answer.startsWith("ok")) << step.toStdString() << ": " << answer.toStdString();
    }

    // The options file as a reader of its format finds a key ("<none>" when missing).
    QString Stored(const QString& section, const QString& key) const {
        return ini::ReadProfileValue(section, key, dir_.filePath("ACME.mvo")).value_or("<none>");
    }
    void PutOptions(const QByteArray& bytes) {
        QFile f(dir_.filePath("ACME.mvo"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir_;
    std::unique_ptr<FilesUser> me_;
    std::unique_ptr<OtherCopy> other_;
};

} // namespace

// I sign on; the other copy adds CAROL, or disables BOB; I then open Manage User Profiles and
// change BOB's description: the list shows CAROL, and my OK keeps CAROL and BOB disabled.
TEST_F(TwoCopiesFiles, ManageUserProfilesShowsAndKeepsWhatAnotherCopySaved) {
    ASSERT_NO_FATAL_FAILURE(MeDoes("signon"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("signon"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("add CAROL Teller"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("disable BOB"));
    ASSERT_NO_FATAL_FAILURE(MeDoes("describe BOB Head clerk"));
    const auto users = StoredUsers();
    EXPECT_EQ(Shown(users), "ADMIN=Administrator, BOB=Head clerk (disabled), CAROL=Teller")
        << "another copy's new user stays, and a Disable is never reversed";
    EXPECT_EQ(Me().Refused(), 0);
}

// My Manage User Profiles window is open (it read the store) when the other copy saves: my OK
// carries only my edit onto the store as it now is, or refuses where we changed the same thing.
TEST_F(TwoCopiesFiles, AnEditorOpenWhileAnotherCopySavesWritesOnlyItsOwnEdit) {
    struct Case {
        const char* name;
        const char* otherStep;
        const char* myDescription;
        std::map<QString, StoredUser> stored;
        bool refused;
    };
    const Case cases[] = {
        {"the other adds a user", "add CAROL Teller", "Head clerk",
         {{"ADMIN", {"Administrator", false}}, {"BOB", {"Head clerk", false}}, {"CAROL", {"Teller", false}}}, false},
        {"the other disables the same user", "disable BOB", "Head clerk",
         {{"ADMIN", {"Administrator", false}}, {"BOB", {"Head clerk", true}}}, false},
        {"the other deletes another user", "delete CAROL", "Head clerk",
         {{"ADMIN", {"Administrator", false}}, {"BOB", {"Head clerk", false}}}, false},
        {"the other changed the same field", "describe BOB Cashier", "Head clerk",
         {{"ADMIN", {"Administrator", false}}, {"BOB", {"Cashier", false}}}, true},
        {"the other deleted the user I edit", "delete BOB", "Head clerk", {{"ADMIN", {"Administrator", false}}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_NO_FATAL_FAILURE(OtherDoes("signon"));
        if (QString(c.otherStep).endsWith("CAROL")) ASSERT_NO_FATAL_FAILURE(OtherDoes("add CAROL Teller"));
        // My window: opened as the menu command opens it, kept open while the other saves.
        UnloadUserProfiles();
        ASSERT_TRUE(EnsureUserProfilesLoaded());
        FilesUserPrompter prompter;
        frmManageUser window;
        ASSERT_NO_FATAL_FAILURE(OtherDoes(c.otherStep));
        int row = 0;
        for (int r = 1; r < window.userList->Rows(); ++r)
            if (window.userList->TextMatrix(r, 1) == "BOB") row = r;
        ASSERT_GT(row, 0);
        window.SetCurrentRow(row);
        bool saved = false;
        frmManageUser::SetEditorRunner([&](frmEditUser& e) {
            e.show();
            e.cboDescription->setEditText(c.myDescription);
            hands::ClickWidget(e.cmdEditUser[3]);
            saved = e.Saved();
        });
        hands::ClickWidget(window.cmdManageUser[2]);
        frmManageUser::SetEditorRunner(nullptr);
        EXPECT_EQ(saved, !c.refused);
        EXPECT_EQ(prompter.Count(kOtherSaved), c.refused ? 1 : 0);
        if (c.refused) EXPECT_TRUE(prompter.prompts.join("\n").contains("BOB:")) << prompter.prompts.join("\n").toStdString();
        EXPECT_EQ(Shown(StoredUsers()), Shown(c.stored));
        other_.reset();
        ResetUserProfiles();
    }
}

// The store file as it lies on the disk: a file written again (even with the same bytes) is
// another file with another time.
QString FileIdentity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return "<none>";
    return QString("%1 %2.%3").arg(st.st_ino).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
}

// My user editor shows BOB when the other copy changes him. Prev, Next and OK with nothing
// changed write nothing: the file stays as the other copy saved it, and my editor, back on BOB,
// shows him as stored now. With my description typed, they write only that onto the other's
// change.
TEST_F(TwoCopiesFiles, PrevAndNextWriteOnlyWhatTheEditorChanged) {
    struct Case {
        const char* otherStep;
        int button; // 6 Prev, 7 Next, 3 OK
        const char* myDescription; // nullptr: nothing typed
        const char* stored;
    };
    const Case cases[] = {
        {"describe BOB Cashier", 6, nullptr, "ADMIN=Administrator, BOB=Cashier"},
        {"disable BOB", 7, nullptr, "ADMIN=Administrator, BOB=Clerk (disabled)"},
        {"disable BOB", 6, "Head clerk", "ADMIN=Administrator, BOB=Head clerk (disabled)"},
        {"signon", 3, nullptr, "ADMIN=Administrator, BOB=Clerk"}, // the other copy changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.otherStep) + (c.myDescription ? " while I type a description" : ""));
        SetUp();
        ASSERT_NO_FATAL_FAILURE(OtherDoes("signon"));
        UnloadUserProfiles();
        ASSERT_TRUE(EnsureUserProfilesLoaded());
        FilesUserPrompter prompter;
        frmManageUser window;
        for (int r = 1; r < window.userList->Rows(); ++r)
            if (window.userList->TextMatrix(r, 1) == "BOB") window.SetCurrentRow(r);
        bool ran = false;
        frmManageUser::SetEditorRunner([&](frmEditUser& e) {
            ran = true;
            e.show();
            ASSERT_EQ(e.txtEditUser[1]->text(), "BOB");
            if (c.myDescription) {
                e.cboDescription->lineEdit()->selectAll();
                hands::TypeIntoField(e.cboDescription->lineEdit(), c.myDescription);
            }
            ASSERT_NO_FATAL_FAILURE(OtherDoes(c.otherStep));
            const QString theirs = FileIdentity(UserProfileDatPath());
            hands::ClickWidget(e.cmdEditUser[c.button]);
            if (!c.myDescription)
                EXPECT_EQ(FileIdentity(UserProfileDatPath()), theirs) << "written although nothing was changed";
            if (c.button == 3) {
                EXPECT_TRUE(e.Saved());
                EXPECT_FALSE(e.isVisible());
                return;
            }
            ASSERT_EQ(e.txtEditUser[1]->text(), "ADMIN");
            const QString mine = FileIdentity(UserProfileDatPath());
            hands::ClickWidget(e.cmdEditUser[c.button]); // back to BOB, nothing changed on ADMIN
            ASSERT_EQ(e.txtEditUser[1]->text(), "BOB");
            EXPECT_EQ(FileIdentity(UserProfileDatPath()), mine) << "ADMIN written although nothing was changed";
            const std::string shown = "ADMIN=Administrator, BOB=" + e.cboDescription->currentText().toStdString() +
                                      (e.chkDisabled->isChecked() ? " (disabled)" : "");
            EXPECT_EQ(shown, c.stored) << "the editor shows BOB as he was, not as stored";
            hands::ClickWidget(e.cmdEditUser[4]); // Cancel
        });
        hands::ClickWidget(window.cmdManageUser[2]);
        frmManageUser::SetEditorRunner(nullptr);
        ASSERT_TRUE(ran);
        EXPECT_EQ(Shown(StoredUsers()), c.stored);
        EXPECT_EQ(prompter.Count(kOtherSaved), 0) << prompter.prompts.join("\n").toStdString();
        other_.reset();
        ResetUserProfiles();
    }
}

// My qualifier-table editor is open when the other copy saves a new table "Other": my Save
// keeps it beside my own new table, and my window then shows both.
TEST_F(TwoCopiesFiles, TheQualifierEditorsSaveKeepsATableAnotherCopySaved) {
    ASSERT_NO_FATAL_FAILURE(MeDoes("qual-open"));
    ASSERT_NO_FATAL_FAILURE(MeDoes("qual-new Mine"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-open"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-new Other"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-save"));
    EXPECT_EQ(StoredTables(), (QStringList{"Banks", "Other"}));
    ASSERT_NO_FATAL_FAILURE(MeDoes("qual-save"));
    EXPECT_EQ(StoredTables(), (QStringList{"Banks", "Mine", "Other"}));
    ASSERT_TRUE(Me().editor);
    QStringList shown;
    for (int r = 0; r < Me().editor->grdTables->Rows(); ++r) shown << Me().editor->grdTables->TextMatrix(r, 0);
    EXPECT_EQ(shown, (QStringList{"Banks", "Mine", "Other"}));
    // The other copy's editor, still open, saves again: my table stays too.
    ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-new Third"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-save"));
    EXPECT_EQ(StoredTables(), (QStringList{"Banks", "Mine", "Other", "Third"}));
    EXPECT_EQ(Me().Refused(), 0);
}

// My user editor is open on DAVE when the other copy deletes BOB: Prev and Next (each saves
// DAVE onto the store as it now is) step through the users the store holds, each row showing
// its own user; a user the other copy deletes while still listed here cannot be the source
// of Copy Permissions; and the deleted user's row, when last, is not stepped onto.
TEST_F(TwoCopiesFiles, TheUserEditorFollowsTheStoreAfterEachMergedSave) {
    // ADMIN, BOB (few rights), CAROL (every right), DAVE (few rights), as the administrator made them.
    QString few;
    ASSERT_NO_FATAL_FAILURE(StoreCarolAndDave(true, few));
    FilesUserPrompter prompter;
    frmManageUser window;
    const auto listed = [](const vb::FlexGrid& list) {
        QStringList names;
        for (int r = 1; r < list.Rows(); ++r) names << list.TextMatrix(r, 1);
        return names;
    };
    const auto select = [&](const QString& name) {
        for (int r = 1; r < window.userList->Rows(); ++r)
            if (window.userList->TextMatrix(r, 1) == name) window.SetCurrentRow(r);
    };
    select("DAVE");
    bool ran = false;
    frmManageUser::SetEditorRunner([&](frmEditUser& e) {
        ran = true;
        e.show();
        ASSERT_EQ(e.txtEditUser[1]->text(), "DAVE");
        ASSERT_NO_FATAL_FAILURE(OtherDoes("delete BOB"));
        hands::ClickWidget(e.cmdEditUser[6]); // Prev
        EXPECT_EQ(listed(*window.userList), (QStringList{"ADMIN", "CAROL", "DAVE"}));
        EXPECT_EQ(e.txtEditUser[1]->text(), "CAROL");
        EXPECT_EQ(e.cboDescription->currentText(), "CAROL desk");
        hands::ClickWidget(e.cmdEditUser[7]); // Next
        EXPECT_EQ(e.txtEditUser[1]->text(), "DAVE");
        // CAROL is still listed here when the other copy deletes her: she cannot be copied from.
        ASSERT_NO_FATAL_FAILURE(OtherDoes("delete CAROL"));
        dialogtest::Driver<frmCopyPermissions> copy;
        copy.Then([](frmCopyPermissions* d) {
            int row = -1;
            for (int r = 1; r < d->list->Rows(); ++r)
                if (d->list->TextMatrix(r, 1) == "CAROL") row = r;
            ASSERT_GT(row, 0) << "CAROL is not offered";
            hands::ClickCell(d->flexCopyPermissions, row - 1, 0);
            hands::ClickWidget(d->cmdCopyPermissions[1]);
        });
        hands::ClickWidget(e.cmdEditUser[1]);
        EXPECT_EQ(prompter.Count("is no longer in the user profiles"), 1) << prompter.prompts.join("\n").toStdString();
        hands::ClickWidget(e.cmdEditUser[3]); // OK
        EXPECT_TRUE(e.Saved());
    });
    hands::ClickWidget(window.cmdManageUser[2]);
    frmManageUser::SetEditorRunner(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(StoredRights("DAVE"), few) << "DAVE took another user's rights";
    EXPECT_EQ(Shown(StoredUsers()), "ADMIN=Administrator, DAVE=DAVE desk");
    EXPECT_EQ(listed(*window.userList), (QStringList{"ADMIN", "DAVE"}));

    // The other copy deletes the last user while my editor shows another: Next saves and
    // steps past the gone row onto a user the store holds.
    ASSERT_NO_FATAL_FAILURE(OtherDoes("add ERIN Teller"));
    UnloadUserProfiles();
    ASSERT_TRUE(EnsureUserProfilesLoaded());
    window.FillUserList();
    select("DAVE");
    frmManageUser::SetEditorRunner([&](frmEditUser& e) {
        e.show();
        ASSERT_NO_FATAL_FAILURE(OtherDoes("delete ERIN"));
        hands::ClickWidget(e.cmdEditUser[7]); // Next
        EXPECT_EQ(e.txtEditUser[1]->text(), "ADMIN");
        EXPECT_EQ(listed(*window.userList), (QStringList{"ADMIN", "DAVE"}));
        hands::ClickWidget(e.cmdEditUser[4]); // Cancel
    });
    hands::ClickWidget(window.cmdManageUser[2]);
    frmManageUser::SetEditorRunner(nullptr);
    EXPECT_EQ(Shown(StoredUsers()), "ADMIN=Administrator, DAVE=DAVE desk");
    EXPECT_EQ(Me().Refused(), 0);
}

// My qualifier editor shows Banks, Cash and Funds; I add X1 to Banks while the other copy
// deletes Funds and Cash (or adds a table); my Save keeps only what each of us did, and my
// window then lists the tables of the file, each with its own qualifiers, so a qualifier
// added next goes into the table it was added to.
TEST_F(TwoCopiesFiles, TheQualifierEditorShowsTheFileAsItIsAfterAMergedSave) {
    struct Case {
        const char* name;
        QStringList otherSteps;
        QStringList stored;
    };
    const Case cases[] = {
        {"the other deletes two tables", {"qual-delete Funds", "qual-delete Cash"}, {"Banks: B1,X1,B2"}},
        {"the other deletes one and adds one", {"qual-delete Cash", "qual-new Zed"},
         {"Banks: B1,X1,B2", "Funds: F1", "Zed: "}},
        {"the other adds a table", {"qual-new Alpha"}, {"Alpha: ", "Banks: B1,X1,B2", "Cash: C1", "Funds: F1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path, owner;
        GetQualTablePath(path, owner);
        ASSERT_EQ(WriteQualTableFile(path, {{"Banks", "B1", "B2"}, {"Funds", "F1"}, {"Cash", "C1"}}), 0);
        ASSERT_NO_FATAL_FAILURE(MeDoes("qual-open"));
        ASSERT_NO_FATAL_FAILURE(MeDoes("qual-add Banks X1"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-open"));
        for (const QString& step : c.otherSteps) ASSERT_NO_FATAL_FAILURE(OtherDoes(step));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-save"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-close"));
        ASSERT_NO_FATAL_FAILURE(MeDoes("qual-save"));
        EXPECT_EQ(StoredTableContents(), c.stored);
        ASSERT_TRUE(Me().editor);
        EXPECT_EQ(ShownTableContents(*Me().editor), StoredTableContents());
        // A qualifier added to a table the window lists goes into that table only.
        const QString last = StoredTableContents().back().section(':', 0, 0);
        ASSERT_NO_FATAL_FAILURE(MeDoes("qual-add " + last + " X2"));
        ASSERT_NO_FATAL_FAILURE(MeDoes("qual-save"));
        QStringList expected = c.stored;
        QString& changed = expected.back();
        changed = changed.endsWith(": ") ? changed + "X2" : changed + ",X2";
        const QStringList stored = StoredTableContents();
        ASSERT_EQ(stored.size(), expected.size());
        for (int i = 0; i < stored.size(); ++i) {
            // Where in its table X2 lands depends on the row that was current: compare as sets.
            QStringList a = stored[i].section(": ", 1).split(',', Qt::SkipEmptyParts), b = expected[i].section(": ", 1).split(',', Qt::SkipEmptyParts);
            a.sort();
            b.sort();
            EXPECT_EQ(stored[i].section(':', 0, 0) + ": " + a.join(","), expected[i].section(':', 0, 0) + ": " + b.join(","));
        }
        ASSERT_NO_FATAL_FAILURE(MeDoes("qual-close"));
        EXPECT_EQ(Me().Refused(), 0);
    }
}

// Table names are one name whatever their letter case: a table the other copy saved as
// "Funds" and one added here as "FUNDS" are the same table, so my Save refuses with a box
// and the file holds it once.
TEST_F(TwoCopiesFiles, ATableNameTheOtherCopySavedInAnotherCaseIsNotStoredTwice) {
    ASSERT_NO_FATAL_FAILURE(MeDoes("qual-open"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-open"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-new Funds"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-save"));
    ASSERT_NO_FATAL_FAILURE(MeDoes("qual-new FUNDS"));
    ASSERT_NO_FATAL_FAILURE(MeDoes("qual-save"));
    EXPECT_EQ(Me().Refused(), 1);
    EXPECT_EQ(StoredTables(), (QStringList{"Banks", "Funds"}));
}

// My Signon window is open while the other copy's changes the account ids or the date range:
// my OK and close write only what my user changed, so the other's ids and dates stay; where we
// both changed one key, the other's value stays and one box names it.
TEST_F(TwoCopiesFiles, TheSignonWindowWritesOnlyWhatItsUserChanged) {
    struct Case {
        const char* name;
        const char* stored;      // the options file before
        QStringList mySteps;     // after my window opened, before the other's steps
        QStringList otherSteps;  // a whole Signon window of the other copy
        const char* acctids;
        const char* dateFrom;
        int refused;
    };
    const char* withList = "[]\r\nDateFrom=01/01/2026\r\nDateTo=01/31/2026\r\n[A1]\r\nAcctids=111,222\r\n";
    const char* noList = "[]\r\nDateFrom=01/01/2026\r\nDateTo=01/31/2026\r\n";
    const Case cases[] = {
        {"the other adds an id", withList, {}, {"signon-ids 111,222,333", "signon-ok"}, "111,222,333", "01/01/2026", 0},
        {"no list at my load", noList, {}, {"signon-ids 111,333", "signon-ok"}, "111,333", "01/01/2026", 0},
        {"the other types a date range", withList, {}, {"signon-dates 03/01/2026 03/31/2026"}, "111,222",
         "03/01/2026", 0},
        {"I change the ids, the other the dates", withList, {"signon-ids 111,444"},
         {"signon-dates 03/01/2026 03/31/2026"}, "111,444", "03/01/2026", 0},
        {"we both change the ids", withList, {"signon-ids 111,444"}, {"signon-ids 111,222,333", "signon-ok"},
         "111,222,333", "01/01/2026", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        PutOptions(c.stored);
        ASSERT_NO_FATAL_FAILURE(MeDoes("signon-open A1"));
        for (const QString& step : c.mySteps) ASSERT_NO_FATAL_FAILURE(MeDoes(step));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("signon-open A1"));
        for (const QString& step : c.otherSteps) ASSERT_NO_FATAL_FAILURE(OtherDoes(step));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("signon-close"));
        ASSERT_NO_FATAL_FAILURE(MeDoes("signon-ok"));
        ASSERT_NO_FATAL_FAILURE(MeDoes("signon-close"));
        EXPECT_EQ(Stored("A1", "Acctids"), c.acctids);
        EXPECT_EQ(Stored("", "DateFrom"), c.dateFrom);
        EXPECT_EQ(Stored("", "DateTo"), QString(c.dateFrom).replace("/01/", "/31/"));
        EXPECT_EQ(Me().Refused(), c.refused) << Me().prompter.prompts.join("\n").toStdString();
        if (c.refused) EXPECT_TRUE(Me().prompter.prompts.join("\n").contains("Acctids ([A1] of ACME.mvo)"));
        other_.reset();
        me_.reset();
    }
}

// Another copy deletes the brokerage account's options (its section) while my Signon window is
// open: my OK and close with the window untouched put back neither the ids nor empty dates the
// file never held; ids my user changed are written, with no box.
TEST_F(TwoCopiesFiles, AnUntouchedSignonWindowPutsBackNothingAnotherCopyRemoved) {
    struct Case {
        const char* name;
        const char* stored;
        QStringList mySteps;
        const char* acctids;
    };
    const char* listNoDates = "[A1]\r\nAcctids=111,222\r\nUserName=\r\n";
    const Case cases[] = {
        {"untouched", listNoDates, {}, "<none>"},
        {"I change the ids", listNoDates, {"signon-ids 111,444"}, "111,444"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        PutOptions(c.stored);
        ASSERT_NO_FATAL_FAILURE(MeDoes("signon-open A1"));
        for (const QString& step : c.mySteps) ASSERT_NO_FATAL_FAILURE(MeDoes(step));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("options-delete A1"));
        ASSERT_NO_FATAL_FAILURE(MeDoes("signon-ok"));
        ASSERT_NO_FATAL_FAILURE(MeDoes("signon-close"));
        EXPECT_EQ(Stored("A1", "Acctids"), c.acctids);
        EXPECT_EQ(Stored("", "DateFrom"), "<none>");
        EXPECT_EQ(Stored("", "DateTo"), "<none>");
        EXPECT_EQ(Me().Refused(), 0) << Me().prompter.prompts.join("\n").toStdString();
        other_.reset();
        me_.reset();
    }
}

// Transaction Options of one account open in both copies: an OK that changed nothing writes
// nothing, so it neither puts back the options another copy deleted nor writes defaults over
// which the other copy's change would then be refused.
TEST_F(TwoCopiesFiles, AnUnchangedOptionsOKWritesNothing) {
    struct Case {
        const char* name;
        const char* stored;
        QStringList otherSteps; // between my opening and my OK
        const char* days;       // NumberofMatchDays stored at the end
        bool sectionKept;
    };
    const char* options = "[A1]\r\nSetup=1\r\nStatus=C\r\nNumberofMatchDays= 7\r\n";
    const Case cases[] = {
        {"the other deletes the account's options", options, {"options-delete A1"}, "<none>", false},
        {"the other changes an option", options, {"options-open A1", "options-days 9", "options-ok"}, "9", true},
        {"no options yet, the other sets one", "", {"options-open A1", "options-days 9", "options-ok"}, "9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        PutOptions(c.stored);
        ASSERT_NO_FATAL_FAILURE(MeDoes("options-open A1"));
        for (const QString& step : c.otherSteps) ASSERT_NO_FATAL_FAILURE(OtherDoes(step));
        ASSERT_NO_FATAL_FAILURE(MeDoes("options-ok"));
        EXPECT_EQ(Stored("A1", "NumberofMatchDays").trimmed(), c.days);
        EXPECT_EQ(ini::ProfileSectionNames(dir_.filePath("ACME.mvo")).contains("A1"), c.sectionKept);
        if (!c.sectionKept) EXPECT_EQ(ini::ProfileSectionEntries("A1", dir_.filePath("ACME.mvo")), QStringList());
        EXPECT_EQ(Me().Refused(), 0) << Me().prompter.prompts.join("\n").toStdString();
        other_.reset();
        me_.reset();
    }
    // Both copies open an account without options; mine is left, the other's user changes an
    // option after my OK: it is written, with no box.
    SetUp();
    PutOptions("");
    ASSERT_NO_FATAL_FAILURE(MeDoes("options-open A1"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("options-open A1"));
    ASSERT_NO_FATAL_FAILURE(MeDoes("options-ok"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("options-days 12"));
    const QString answer = Other().Do("options-ok");
    EXPECT_EQ(answer.section("refused ", 1).section(';', 0, 0), "0") << answer.toStdString();
    EXPECT_EQ(Stored("A1", "NumberofMatchDays").trimmed(), "12");
}

// The other copy posts a later row than mine: my posting, from a window loaded earlier, never
// takes the last posted date back.
TEST_F(TwoCopiesFiles, TheLastPostedDateNeverMovesBack) {
    struct Case {
        const char* theirs;
        const char* mine;
        const char* stored;
    };
    const Case cases[] = {{"03/17/2026", "03/14/2026", "03/17/2026"},
                          {"03/10/2026", "03/14/2026", "03/14/2026"},
                          {"12/31/2025", "01/02/2026", "01/02/2026"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.theirs) + " then " + c.mine);
        SetUp();
        PutOptions("[A1]\r\nPostedDate=03/01/2025\r\n");
        Me();
        ASSERT_EQ(LoadPostedDate("A1"), "03/01/2025"); // my window's load
        ASSERT_NO_FATAL_FAILURE(OtherDoes(QString("posted A1 ") + c.theirs));
        ASSERT_NO_FATAL_FAILURE(MeDoes(QString("posted A1 ") + c.mine));
        EXPECT_EQ(Stored("A1", "PostedDate"), c.stored);
        other_.reset();
        me_.reset();
    }
}

// My user editor is on DAVE when the other copy changes CAROL's rights to BOB's, or deletes BOB
// (every right) and adds a new BOB (few): Copy Permissions from the user as my window shows it is refused with a
// box naming the user, and DAVE keeps his rights; from a user nobody changed it copies.
TEST_F(TwoCopiesFiles, CopyPermissionsCopiesOnlyRightsTheStoreHoldsNow) {
    struct Case {
        const char* name;
        QStringList otherSteps;
        const char* source;
        bool bobHasEveryRight; // else the few rights of a new user
        bool refused;
    };
    const Case cases[] = {
        {"the other takes CAROL's rights down", {"rights CAROL BOB"}, "CAROL", false, true},
        {"the other deletes BOB and adds a new BOB", {"delete BOB", "add BOB Newbie"}, "BOB", true, true},
        {"the other changes another user", {"describe BOB Head"}, "CAROL", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        QString few;
        ASSERT_NO_FATAL_FAILURE(StoreCarolAndDave(!c.bobHasEveryRight, few));
        FilesUserPrompter prompter;
        frmManageUser window;
        for (int r = 1; r < window.userList->Rows(); ++r)
            if (window.userList->TextMatrix(r, 1) == "DAVE") window.SetCurrentRow(r);
        QString sourceNow;
        frmManageUser::SetEditorRunner([&](frmEditUser& e) {
            e.show();
            ASSERT_EQ(e.txtEditUser[1]->text(), "DAVE");
            for (const QString& step : c.otherSteps) ASSERT_NO_FATAL_FAILURE(OtherDoes(step));
            sourceNow = StoredRights(c.source);
            CopyPermissionsFrom(e, c.source);
            hands::ClickWidget(e.cmdEditUser[3]); // OK
        });
        hands::ClickWidget(window.cmdManageUser[2]);
        frmManageUser::SetEditorRunner(nullptr);
        EXPECT_EQ(prompter.Count(kOtherSaved), c.refused ? 1 : 0) << prompter.prompts.join("\n").toStdString();
        if (c.refused) EXPECT_TRUE(prompter.prompts.join("\n").contains(QString("user:\r\n") + c.source + "\r\n"));
        EXPECT_EQ(StoredRights("DAVE"), c.refused ? few : sourceNow) << "DAVE's rights are not ones anybody holds";
        other_.reset();
        ResetUserProfiles();
    }
}

// The file holds two tables whose names differ only in case, as earlier versions or a hand
// wrote them; the other copy adds a table and my Save adds mine: every table stays.
TEST_F(TwoCopiesFiles, AMergedQualifierSaveKeepsTablesWhoseNamesDifferOnlyInCase) {
    QString path, owner;
    GetQualTablePath(path, owner);
    ASSERT_EQ(WriteQualTableFile(path, {{"Banks", "B1"}, {"Funds", "F1"}, {"FUNDS", "F2"}}), 0);
    ASSERT_NO_FATAL_FAILURE(MeDoes("qual-open"));
    ASSERT_NO_FATAL_FAILURE(MeDoes("qual-new Mine"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-open"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-new Other"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("qual-save"));
    ASSERT_NO_FATAL_FAILURE(MeDoes("qual-save"));
    EXPECT_EQ(StoredTableContents(), (QStringList{"Banks: B1", "FUNDS: F2", "Funds: F1", "Mine: ", "Other: "}));
    EXPECT_EQ(Me().Refused(), 0);
}

// The settings a walk's copy writes, as the rules say a change is written: a value the window
// showed and its user left writes nothing, whatever the file holds (the key or none); a changed
// value over a key the file holds otherwise than at the window's read (another copy changed
// it) is not written and is told in the window's one box; a value the file holds
// already writes nothing; a value with a character outside Windows-1252 is told, not written.
// Values are compared whole, however long.
using Setting = std::optional<QString>;
struct ShownSetting {
    Setting read;  // the file's value at the window's read
    Setting image; // what the window showed, as its save writes it
};
struct SettingsModel {
    std::map<QString, Setting> stored;
    enum Outcome { Nothing, Kept, Unsaved };
    static bool Storable(const QString& value) {
        for (const QChar c : value)
            if (c.unicode() > 0xFF) return false;
        return true;
    }
    // What a window reading the key with a 255-character reader shows.
    ShownSetting Open(const QString& key) {
        const Setting now = stored.count(key) ? stored[key] : std::nullopt;
        return {now, now.value_or(QString()).left(255)};
    }
    // Applies one write of a window that showed `shown`. A changed key removed meanwhile holds
    // nothing of another copy's to keep: the change is written.
    Outcome Write(std::map<QString, ShownSetting>& shown, const QString& key, const QString& value) {
        ShownSetting& seen = shown[key];
        if (seen.image == value) return Nothing;
        Setting& now = stored[key];
        if (now && now != seen.read && now != value) {
            seen = {now, now};
            return Kept;
        }
        if (now == value) {
            seen = {now, now};
            return Nothing;
        }
        if (!Storable(value)) return Unsaved;
        now = value;
        seen = {now, now};
        return Nothing;
    }
};

// A value longer than the readers take, differing from the others at its end.
QString LongValue(int n) {
    return QString(290, QChar('L')) + QString::number(n);
}

QDate PostedDateOf(const QString& text) {
    return QDate::fromString(text, "MM/dd/yyyy");
}

// Two copies take random steps on one folder: sign on, restart, add, describe, disable and
// delete users, copy one user's permissions to another, open the qualifier editor, add tables,
// save and close it, open the Signon window, change its account ids and dates, OK and close
// it, post (the last posted date), delete the account's options (its section), and open,
// change and close a window with view settings: keys the file lacks (one shown with a default),
// a value longer than the readers take that differs only at its end, and values with a
// character outside Windows-1252; while it is open this program reads its keys again elsewhere,
// and either copy's user resets a view key (it goes from the file).
// The model knows from the rules what each step leaves in the files: a users step writes its
// one change onto the store as it is; Copy Permissions gives the rights the source holds now or
// is refused; a Save of the editor adds its new tables to the file as it is (the tables whose
// names differ only in case included), and a close without saving adds nothing; a settings
// key is written only when the window's user changed it and nobody else did (else the other
// copy's value stays and the window tells it in one box), a key left as shown is not written
// back after the other copy removed it, nor its default where the file has none, whatever this
// program read of it since, a value the file cannot hold is told in its own box and
// not written; the posted date only grows. After
// every step each user, each user's rights, each table and each key is as the model says: no
// key or row that a copy did not change differs from what the other stored.
// MARAVEL_WALK_SEED=n walks with that seed; without it, two seeds that between them meet every
// kind of overlap the model knows.
TEST_F(TwoCopiesFiles, AWalkOfTwoCopiesKeepsEveryUserAndTableOnce) {
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_WALK_SEED");
    const std::vector<quint32> seeds =
        seeded ? std::vector<quint32>{quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED"))}
               : std::vector<quint32>{1u, 7u};
    for (const quint32 seed : seeds) {
        if (seed != seeds.front()) {
            other_.reset();
            me_.reset();
            ResetUserProfiles();
            SetUp();
        }
        WalkOnce(seed, 100);
        if (HasFailure()) return;
    }
}

void TwoCopiesFiles::WalkOnce(quint32 seed, int steps) {
    QRandomGenerator random(seed);
    std::map<QString, StoredUser> users = {{"ADMIN", {"Administrator", false}}, {"BOB", {"Clerk", false}}};
    std::map<QString, QString> rights = {{"ADMIN", StoredRights("ADMIN")}, {"BOB", StoredRights("BOB")}};
    QString path, owner;
    GetQualTablePath(path, owner);
    ASSERT_EQ(WriteQualTableFile(path, {{"Banks", "B1", "B2"}, {"Funds", "F1"}, {"FUNDS", "F2"}}), 0);
    std::set<QString> tables = {"Banks", "Funds", "FUNDS"};
    PutOptions("[]\r\nDateFrom=01/01/2026\r\nDateTo=01/31/2026\r\n[A1]\r\nAcctids=111,222\r\nPostedDate=03/01/2026\r\n");
    {
        QFile f(dir_.filePath("QMWIN.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[frmWalk]\r\nLong=" + LongValue(0) + "\r\n").toLatin1());
    }
    SettingsModel settings;
    // Columns and Sort: keys the file lacks.
    settings.stored = {{"Acctids", "111,222"}, {"DateFrom", "01/01/2026"}, {"DateTo", "01/31/2026"},
                       {"PostedDate", "03/01/2026"}, {"Long", LongValue(0)}};
    const QStringList viewKeys = {"Columns", "Long", "Sort"};
    struct CopyState {
        bool editorOpen = false;
        std::set<QString> pending; // tables added in the open editor, not saved yet
        bool signonOpen = false;
        std::map<QString, ShownSetting> signonShown;
        std::map<QString, QString> signonTyped;
        bool viewOpen = false;
        std::map<QString, ShownSetting> viewShown;
        std::map<QString, QString> viewTyped;
        int refused = 0;
        int unsaved = 0;
    };
    CopyState copies[2];
    int names = 0;
    const auto run = [&](int copy, const QString& step) -> QString {
        return copy == 0 ? Me().Do(step) : Other().Do(step);
    };
    const auto refusedIn = [](const QString& answer) { return answer.section("refused ", 1).section(';', 0, 0).toInt(); };
    ASSERT_TRUE(run(0, "signon").startsWith("ok"));
    ASSERT_TRUE(run(1, "signon").startsWith("ok"));
    for (int step = 0; step < steps; ++step) {
        const int copy = int(random.bounded(2));
        CopyState& c = copies[copy];
        QStringList editable;
        for (const auto& [name, user] : users)
            if (name != "ADMIN") editable << name;
        const QString someone = editable.isEmpty() ? QString() : editable[int(random.bounded(int(editable.size())))];
        QString command, copiedTo, copiedFrom;
        // A copy with a window open works in it half the time, so both copies' windows overlap.
        int kind = int(random.bounded(17));
        std::vector<int> inWindows;
        if (c.signonOpen) inWindows.insert(inWindows.end(), {11, 12, 13});
        if (c.viewOpen) inWindows.insert(inWindows.end(), {15, 15});
        if (c.editorOpen) inWindows.insert(inWindows.end(), {6, 7, 6, 7});
        if (!inWindows.empty() && random.bounded(2) == 0) kind = inWindows[random.bounded(int(inWindows.size()))];
        switch (kind) {
        case 0:
            command = random.bounded(3) == 0 ? "restart" : "signon";
            c.editorOpen = false;
            c.pending.clear();
            break;
        case 1: {
            const QString name = QString("U%1").arg(++names);
            command = "add " + name + " Desk" + QString::number(names);
            users[name] = {"Desk" + QString::number(names), false};
            break;
        }
        case 2:
            if (someone.isEmpty()) continue;
            command = "describe " + someone + " Note" + QString::number(step);
            users[someone].description = "Note" + QString::number(step);
            break;
        case 3:
            if (someone.isEmpty()) continue;
            command = "disable " + someone;
            users[someone].disabled = true;
            break;
        case 4:
            if (someone.isEmpty()) continue;
            command = "delete " + someone;
            users.erase(someone);
            rights.erase(someone);
            break;
        case 5:
            command = "qual-open";
            c.editorOpen = true;
            c.pending.clear();
            break;
        case 6: {
            if (!c.editorOpen) continue;
            const QString name = QString("T%1").arg(++names);
            command = "qual-new " + name;
            c.pending.insert(name);
            break;
        }
        case 7:
            if (!c.editorOpen) continue;
            command = "qual-save";
            tables.insert(c.pending.begin(), c.pending.end());
            c.pending.clear();
            break;
        case 8:
            if (!c.editorOpen) continue;
            command = "qual-close";
            c.editorOpen = false;
            c.pending.clear();
            break;
        case 9: {
            // Copy Permissions: the rights the source holds now, or refused.
            if (editable.size() < 2) continue;
            copiedTo = someone;
            do copiedFrom = editable[int(random.bounded(int(editable.size())))];
            while (copiedFrom == copiedTo);
            command = "rights " + copiedTo + " " + copiedFrom;
            break;
        }
        case 10:
            command = "signon-open A1";
            c.signonOpen = true;
            c.signonShown.clear();
            c.signonTyped.clear();
            for (const char* key : {"Acctids", "DateFrom", "DateTo"}) {
                c.signonShown[key] = settings.Open(key);
                c.signonTyped[key] = *c.signonShown[key].image;
            }
            break;
        case 11: {
            if (!c.signonOpen) continue;
            if (random.bounded(2) == 0) {
                QStringList ids = {"111"};
                for (const char* id : {"222", "333", "444"})
                    if (random.bounded(2) == 0) ids << id;
                if (ids.size() < 2) ids << "555";
                command = "signon-ids " + ids.join(',');
                c.signonTyped["Acctids"] = ids.join(',');
            } else {
                const QString month = QString("%1").arg(1 + random.bounded(12), 2, 10, QChar('0'));
                command = "signon-dates " + month + "/01/2026 " + month + "/28/2026";
                c.signonTyped["DateFrom"] = month + "/01/2026";
                c.signonTyped["DateTo"] = month + "/28/2026";
            }
            break;
        }
        case 12:
            if (!c.signonOpen) continue;
            command = "signon-ok";
            if (settings.Write(c.signonShown, "Acctids", c.signonTyped["Acctids"]) == SettingsModel::Kept) ++c.refused;
            break;
        case 13: {
            if (!c.signonOpen) continue;
            command = "signon-close";
            const auto from = settings.Write(c.signonShown, "DateFrom", c.signonTyped["DateFrom"]);
            const auto to = settings.Write(c.signonShown, "DateTo", c.signonTyped["DateTo"]);
            if (from == SettingsModel::Kept || to == SettingsModel::Kept) ++c.refused;
            c.signonOpen = false;
            break;
        }
        case 14: {
            const QDate date = QDate(2026, 1, 1).addDays(random.bounded(120));
            command = "posted A1 " + date.toString("MM/dd/yyyy");
            const Setting& posted = settings.stored["PostedDate"];
            if (!posted || date > PostedDateOf(*posted)) settings.stored["PostedDate"] = date.toString("MM/dd/yyyy");
            break;
        }
        case 16:
            // The account's options deleted (its Delete in Transaction Options): its section goes,
            // the account ids and the last posted date with it.
            if (random.bounded(3) != 0) continue;
            command = "options-delete A1";
            settings.stored["Acctids"] = std::nullopt;
            settings.stored["PostedDate"] = std::nullopt;
            break;
        default: {
            const int r = int(random.bounded(8));
            if (r == 0) {
                // A copy's user resets a view key: it goes from the file, whoever has it open.
                const QString key = viewKeys[int(random.bounded(3))];
                command = "view-reset " + key;
                settings.stored[key] = std::nullopt;
            } else if (!c.viewOpen) {
                command = "view-open";
                c.viewOpen = true;
                c.viewShown.clear();
                c.viewTyped.clear();
                for (const QString& key : viewKeys) {
                    c.viewShown[key] = settings.Open(key);
                    // "Sort" shows its default where the file has none.
                    if (key == "Sort" && c.viewShown[key].image->isEmpty())
                        c.viewShown[key].image = QString("name");
                    c.viewTyped[key] = *c.viewShown[key].image;
                }
            } else if (r == 1) {
                // This program reads the keys again elsewhere: the window's own memory stays.
                command = "view-reread";
            } else if (r <= 4) {
                // Short values, long ones differing past the readers' 255 characters, and now and
                // then one the file cannot hold.
                const QString key = viewKeys[int(random.bounded(3))];
                const int n = int(random.bounded(4));
                const QString value = key == "Long" ? LongValue(n)
                                      : random.bounded(5) == 0 ? QString::fromUtf8("\xC5\x81") + QString::number(n)
                                                               : "v" + QString::number(n);
                command = "view-set " + key + " " + value;
                c.viewTyped[key] = value;
            } else {
                command = "view-close";
                bool kept = false, unsaved = false;
                for (const auto& [key, value] : c.viewTyped) {
                    const auto outcome = settings.Write(c.viewShown, key, value);
                    kept = kept || outcome == SettingsModel::Kept;
                    unsaved = unsaved || outcome == SettingsModel::Unsaved;
                }
                if (kept) ++c.refused;
                if (unsaved) ++c.unsaved;
                c.viewOpen = false;
            }
            break;
        }
        }
        const QString answer = run(copy, command);
        EXPECT_TRUE(answer.startsWith("ok")) << answer.toStdString();
        if (!copiedTo.isEmpty()) {
            // Refused (the source changed since this copy read it), or the source's rights as stored.
            const int refusedNow = refusedIn(answer);
            EXPECT_LE(refusedNow - c.refused, 1) << answer.toStdString();
            if (refusedNow == c.refused) rights[copiedTo] = rights[copiedFrom];
            c.refused = refusedNow;
        }
        if (command.startsWith("add ")) rights[command.section(' ', 1, 1)] = StoredRights(command.section(' ', 1, 1));
        EXPECT_EQ(refusedIn(answer), c.refused) << "boxes telling of the other's save: " << answer.toStdString();
        EXPECT_EQ(answer.section("unsaved ", 1).toInt(), c.unsaved) << "boxes telling of unsaved values: " << answer.toStdString();
        QStringList twice;
        EXPECT_EQ(Shown(StoredUsers(&twice)), Shown(users));
        EXPECT_TRUE(twice.isEmpty()) << twice.join(", ").toStdString() << " stored twice";
        for (const auto& [name, held] : rights) EXPECT_EQ(StoredRights(name), held) << name.toStdString() << "'s rights";
        const QStringList stored = StoredTables();
        EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()).size(), stored.size()) << "a table stored twice";
        EXPECT_EQ(std::set<QString>(stored.begin(), stored.end()), tables);
        const QStringList contents = StoredTableContents();
        EXPECT_TRUE(contents.contains("Funds: F1") && contents.contains("FUNDS: F2")) << contents.join("; ").toStdString();
        const auto model = [&](const char* key) { return settings.stored[key].value_or("<none>"); };
        EXPECT_EQ(Stored("A1", "Acctids"), model("Acctids"));
        EXPECT_EQ(Stored("", "DateFrom"), model("DateFrom"));
        EXPECT_EQ(Stored("", "DateTo"), model("DateTo"));
        EXPECT_EQ(Stored("A1", "PostedDate"), model("PostedDate"));
        for (const QString& key : viewKeys)
            EXPECT_EQ(ini::ReadProfileValue("frmWalk", key, dir_.filePath("QMWIN.INI")).value_or("<none>"),
                      model(key.toLatin1().constData()))
                << key.toStdString();
        if (HasFailure()) {
            ADD_FAILURE() << "the walk failed at seed " << seed << ", step " << step << " (copy " << copy << ": "
                          << command.toStdString() << ")\n"
                          << Other().Output().toStdString();
            return;
        }
    }
}

// Both copies open Manage User Profiles on a first start (no widths stored); the other copy's
// user widens a column and closes, which stores the list's widths as one set, each as its window
// showed it. This copy's user then widens a column and closes: another column's width is stored
// with no box (the other copy stored what this window showed for it), the same column keeps the
// other copy's width and says so.
TEST_F(TwoCopiesFiles, AWidthWrittenWithAnotherCopysSetIsNoChangeOfItsWhereItEqualsWhatWasShown) {
    struct Case {
        const char* name;
        int theirColumn;
        int myColumn;
        int changedByMe; // stored widths my close changed
        int refused;
    };
    const Case cases[] = {
        {"another column", 0, 1, 1, 0},
        {"the same column", 0, 0, 0, 1},
    };
    const auto widths = [] {
        return ini::ProfileSectionEntries(
                   "Manage User Profiles",
                   QDir(qEnvironmentVariable("MARAVEL_WINDOWS_DIR")).filePath("QMWIN.INI"))
            .filter(QRegularExpression("^ColWidth"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir_.filePath("QMWIN.INI"));
        me_.reset();
        other_.reset();
        ASSERT_NO_FATAL_FAILURE(MeDoes("signon"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("signon"));
        ASSERT_NO_FATAL_FAILURE(MeDoes("manage-open"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("manage-open"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes(QString("manage-widen %1 40").arg(c.theirColumn)));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("manage-close"));
        const QStringList theirs = widths();
        ASSERT_EQ(theirs.size(), 3) << theirs.join(", ").toStdString();
        ASSERT_NO_FATAL_FAILURE(MeDoes(QString("manage-widen %1 70").arg(c.myColumn)));
        ASSERT_NO_FATAL_FAILURE(MeDoes("manage-close"));
        const QStringList mine = widths();
        ASSERT_EQ(mine.size(), 3) << mine.join(", ").toStdString();
        int changed = 0;
        for (int i = 0; i < 3; ++i)
            changed += mine[i] != theirs[i] ? 1 : 0;
        EXPECT_EQ(changed, c.changedByMe)
            << theirs.join(", ").toStdString() << " / " << mine.join(", ").toStdString();
        EXPECT_EQ(Me().Refused(), c.refused);
    }
}

// The other copy: steps from the standard input, as FilesUser::Do runs them.
TEST(DISABLED_FilesOtherCopy, Steps) {
    FilesUser user;
    testsupport::AnswerSteps("files-copy: ", [&](const QString& step) { return user.Do(step); });
}
