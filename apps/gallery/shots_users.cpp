// The user-profile windows, on a store made for the gallery: the administrator and two users.
#include "gallery.h"

#include "platform/grid/flex_grid.h"
#include "users/frmCopyPermissions.h"
#include "users/frmEditUser.h"
#include "users/frmEnterUserPassword.h"
#include "users/frmUserSignOn.h"
#include "users/frmManageUser.h"
#include "users/permission_rules.h"
#include "users/user_profiles.h"

#include <QComboBox>
#include <QHeaderView>
#include "platform/grid/grid_views.h"
#include <QLineEdit>

namespace {

// Safe to call before every shot: once the profiles are loaded and Anna has a column, it returns
// at once. If the profiles cannot be loaded it gives up without adding anyone.
void EnsureGalleryStore() {
    if (mv::UserProfilesLoaded() && mv::FindUserCol("Anna") > 0) return;
    mv::SetAdminPassword("gallery");
    if (!mv::EnsureUserProfilesLoaded()) return;
    const struct {
        const char* name;
        const char* description;
        bool disabled;
    } users[] = {{"Anna", "Bookkeeper", false}, {"Tom", "Summer help", true}};
    for (const auto& u : users) {
        // A name that already has a column is skipped, so a store holding one of the two is not
        // given a duplicate.
        if (mv::FindUserCol(u.name) > 0) continue;
        mv::AddNewUserColumns();
        // Each user is a column of the permission grid. The column number is read after
        // AddNewUserColumns, and the four setters below then fill that column.
        const long c = mv::EditUserCol();
        mv::SetUserNameofCol(mv::PermissionGrid(), c, u.name);
        mv::SetUserPasswordofCol(mv::PermissionGrid(), c, "gallery");
        mv::SetUserDescriptionofCol(mv::PermissionGrid(), c, u.description);
        mv::SetUserDisabledofCol(mv::PermissionGrid(), c, u.disabled ? 1 : 0);
    }
    mv::SaveUserProfiles();
}

// Shots share this one window through the static pointer, which is never reset, so the window must
// not be deleted between them.
mv::frmManageUser* ManageWindow() {
    EnsureGalleryStore();
    static mv::frmManageUser* window = nullptr;
    if (!window) {
        window = new mv::frmManageUser();
        window->setProperty("galleryKeep", true);
    }
    return window;
}

} // namespace

GALLERY_SHOT(frmManageUser, "frmManageUser") {
    mv::frmManageUser* w = ManageWindow();
    w->SetCurrentRow(2);
    return w;
}

// Sorted by two clicks on the Description header: descending, the chosen user kept.
GALLERY_SHOT(frmManageUser_sorted, "frmManageUser-sorted") {
    // Sorting is done on a window of its own, so the shared one keeps its row order for the other
    // shots.
    EnsureGalleryStore();
    auto* w = new mv::frmManageUser();
    w->show();
    emit w->flexManageUser->horizontalHeader()->sectionClicked(1);
    emit w->flexManageUser->horizontalHeader()->sectionClicked(1);
    return w;
}

GALLERY_SHOT(frmEditUser, "frmEditUser") {
    mv::frmManageUser* manage = ManageWindow();
    manage->SetCurrentRow(2);
    auto* editor = new mv::frmEditUser(QStringLiteral("Edit User"), manage->userList);
    // The row passed here matches the one selected in the manage window above.
    mv::ShowUserInEditor(*editor, *manage->userList, 2);
    editor->cboDescription->addItems(mv::DescriptionList());
    // Adding items to an empty combo box selects the first of them, so the user's own description
    // is set afterwards.
    editor->cboDescription->setEditText(mv::UserDescriptionofCol(mv::EditUserCol()));
    mv::ShowOutlineLevel(mv::PermissionGrid(), 2);
    return editor;
}

GALLERY_SHOT(frmEditUser_all, "frmEditUser-all") {
    mv::frmManageUser* manage = ManageWindow();
    manage->SetCurrentRow(2);
    auto* editor = new mv::frmEditUser(QStringLiteral("Edit All Users"), manage->userList);
    mv::ShowUserInEditor(*editor, *manage->userList, 2);
    mv::ShowOutlineLevel(mv::PermissionGrid(), 2);
    return editor;
}

GALLERY_SHOT(frmCopyPermissions, "frmCopyPermissions") {
    // Going through ManageWindow also fills the store before the list is read.
    return new mv::frmCopyPermissions(*ManageWindow()->userList);
}

GALLERY_SHOT(frmEnterUserPassword, "frmEnterUserPassword") {
    auto* w = new mv::frmEnterUserPassword();
    w->txtPassword[1]->setText(QStringLiteral("secret"));
    return w;
}

GALLERY_SHOT(frmUserSignOn, "frmUserSignOn") {
    auto* w = new mv::frmUserSignOn();
    // The fields are only filled; no sign-on is submitted.
    w->txtSignOn[1]->setText(QStringLiteral("ANNA"));
    w->txtSignOn[2]->setText(QStringLiteral("secret"));
    return w;
}
