#include "users/users_windows.h"

#include "users/frmEnterUserPassword.h"
#include "users/user_profiles.h"

namespace mv {

void InstallUsersWindows() {
    SetAskAdminPasswordHook([] { return AskAdminPassword(); });
}

} // namespace mv
