#pragma once
// Files the household shares follow their folder.
//
// A folder writable by its group (not by everyone) is one the household's accounts share: every
// file the program makes or rewrites there takes the folder's group and group read/write, so
// each member can read and rewrite what another made. A setgid folder gives new files its group
// by itself; without setgid the program gives it (when the process is in that group). Anywhere
// else a file keeps the mode it was asked for (files holding a user's rows: owner-only); a folder
// everyone may write (/tmp) never opens a file to the writer's whole primary group.
#include <QString>

#include <sys/types.h>

namespace files {

// How a folder is shared.
struct FolderShare {
    bool reachable = false; // the folder could be looked at
    bool household = false; // writable by its group, not by others
    bool sticky = false;    // only a file's owner may replace or remove it
    gid_t group = 0;        // the folder's group
};

FolderShare ShareOfFolder(const QString& folder);

// The mode a new file gets when nobody asked for one (0666 less the process's umask).
mode_t DefaultNewFileMode();

// Gives the open file fd, which is (or will be renamed to) a file of folder, the folder's group
// and group read/write on top of mode when the folder is the household's; otherwise sets mode.
// A group the process cannot give leaves the group bits off: the file would otherwise open to
// the writer's own primary group. False, with why in error, when the mode could not be set.
// groupReadOnly: the group may read it, never write it (a file only its owner changes).
bool FollowFolder(int fd, const QString& folder, mode_t mode, QString* error = nullptr, bool groupReadOnly = false);

// The same for a file made by other means (a lock file): its mode as it is, plus the folder's
// group and group read/write in a household folder. Nothing changes elsewhere.
void FollowFolderByPath(const QString& path);
// A file of this account that only its users may read and only it may change (the user store):
// read/write by its owner, readable by the folder's group in a household folder, nothing more.
// False, with why, when the mode could not be set; a file of another account is left as it is
// (true).
bool KeepToOwnerAndHousehold(const QString& path, QString* error = nullptr);

// Why the user cannot reach path (a file or a folder): names the first folder on the way that
// cannot be entered or read and says why ("" when nothing on the way is in the way).
QString UnreachableReason(const QString& path);

// Why this account may not rename or remove the file in its folder: a sticky folder lets only
// the file's owner do so. Names the owner, the file's mode and the folder ("" when nothing of
// the kind is in the way).
QString StickyFolderHolds(const QString& path, QString* owner = nullptr);

} // namespace files
