#pragma once
// Connects the user-profile store to its windows: the Create Admin Password dialog when a new
// store is built. The program's start-up calls it.
namespace mv {
void InstallUsersWindows();
} // namespace mv
