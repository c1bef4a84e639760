#pragma once
// The user editor: one user's name, password, description and disabled flag, and the user's
// permissions as an outline of functions with View, Add, Change, Delete and All boxes; or
// every user's permissions side by side ("Edit All Users"). It edits the user-profile store in
// memory; OK writes the store, Cancel (after the save question) drops the edits by dropping
// the store from memory, so the next use reads the file again.
//
// The stored password is never shown: the password fields start empty, and leaving them empty
// keeps the user's password (a new user must be given one).
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

class frmEditUser : public QDialog {
public:
    // caption: "New User", "Edit User" or "Edit All Users"; userList: the Manage User Profiles
    // list (its current row moves with Prev and Next; may be null).
    frmEditUser(const QString& caption, vb::FlexGrid* userList, QWidget* parent = nullptr);
    ~frmEditUser() override;

    std::array<QLabel*, 5> lblEditUser{};    // 1 name, 2 password, 3 verify, 4 description
    std::array<QLineEdit*, 4> txtEditUser{}; // 1 name, 2 password, 3 verify
    QComboBox* cboDescription = nullptr;
    QCheckBox* chkDisabled = nullptr;
    QGroupBox* fraPermissions = nullptr;
    vb::FlexView* flexPermissions = nullptr;
    std::array<QPushButton*, 10> cmdEditUser{}; // 1 Copy, 2 Print, 3 OK, 4 Cancel, 5 Help, 6 Prev, 7 Next, 8 All, 9 Single
    QMenu* mnuPopup = nullptr;
    QAction* mnuCopyPermissions = nullptr;
    QAction* mnuAlternateBackColor = nullptr;

    bool DataChanged() const { return m_dataChanged; }
    // The window's steps, callable from tests as the buttons call them.
    void Activate();
    bool ValidateFields();
    bool SaveStep();
    bool OK();
    void Cancel();
    void PrevNext(int step);
    void AllUsersView();
    void SingleUser();
    void CopyPermissions();
    // Prints the store as shown with the print dialog; a failure is reported in a box.
    void Print();
    // A box of the permission grid was toggled by the user.
    void PermissionToggled(int row, int col);
    // The save question; true when the window may go.
    bool MayClose();
    // "Update" while the store was just brought to a new catalogue (asks to save on close).
    void SetUpdateMode(bool on) { m_updateMode = on; }
    // True after OK saved the store.
    bool Saved() const { return m_saved; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowUserOfListRow();
    void Outline(int step, bool all);
    void FollowColumn(int col);
    void SetChanged() { m_dataChanged = true; }
    vb::FlexGrid& Store();

    vb::FlexGrid* m_userList;
    QString m_focusText;
    bool m_dataChanged = false;
    bool m_updateMode = false;
    bool m_saved = false;
    bool m_closing = false;
    bool m_reverting = false;
};

// Fills the editor's fields from the user of a Manage User Profiles list row and shows that
// user's five columns (the password fields stay empty).
void ShowUserInEditor(frmEditUser& editor, vb::FlexGrid& userList, int row);

} // namespace mv
