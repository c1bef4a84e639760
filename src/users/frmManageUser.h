#pragma once
// Manage User Profiles: the list of users with their description and disabled state; new,
// edit, delete, print, update to a newer permission catalogue, and removing the user profiles
// altogether. Reached from the main window's File menu ("Manage User Pro&files..."), by the
// administrator, or by anyone while no user-profile store exists (to create one).
#include "shell/ini_settings.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

class frmManageUser : public QDialog {
public:
    explicit frmManageUser(QWidget* parent = nullptr);
    ~frmManageUser() override;

    QGroupBox* fraManageUser = nullptr;
    vb::FlexGrid* userList = nullptr; // the model of flexManageUser
    vb::FlexView* flexManageUser = nullptr;
    vb::FlexGrid* flexNewPermissions = nullptr; // the update's work grid (never shown)
    std::array<QPushButton*, 10> cmdManageUser{}; // 1 New, 2 Edit, 3 Delete, 4 Print, 5 Close, 6 Help, 7 Remove All, 8 Update, 9 Edit All
    QCheckBox* chkManageEntAccess = nullptr;
    QLabel* LblMangeEntAccess = nullptr;
    QMenu* mnuPopup = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuDelete = nullptr;
    QMenu* mnuSort = nullptr;
    std::array<QAction*, 4> mnuSortCol{}; // 1 Name, 2 Description, 3 Disabled
    QMenu* mnuPrint = nullptr;
    QAction* mnuPrintList = nullptr;
    QAction* mnuPrintListwithPermissions = nullptr;

    void FillUserList();
    void NewUser();
    void EditUser(bool allUsers);
    void DeleteUser();
    void RemoveAll();
    void Update();
    void SortUserList(const QString& name);
    void ToggleColumnSort(int col);
    void SetCurrentRow(int row);
    int CurrentRow() const;

    // The editor runs modally; tests replace how it is run (the default shows it).
    static void SetEditorRunner(std::function<void(class frmEditUser&)> runner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateDeleteEnabled();
    void RunEditor(const QString& caption, bool updateMode);
    void HeaderSorted(int col);
    void ShowPopupAtCursor();
    bool m_sortRestored = false; // a stored sort waits for the first activation
    // The list's widths and sorts as the close writes them; what the window showed of them.
    mv::SettingsImage LayoutImage() const;
    mv::ShownSettings m_shown;
};

// Opens the window modally (after the right check).
void ShowManageUserProfiles(QWidget* parent = nullptr);
// Who may open it: anybody while no store exists, otherwise the administrator only.
bool MayManageUserProfiles();
// Adds "Manage User Pro&files..." to the window's File menu (the menu named "mnuFile").
void AddManageUserProfilesCommand(QMainWindow* window);

} // namespace mv
