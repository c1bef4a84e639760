#pragma once
// The user-profile store: every user of the program and every right, in one table whose rows
// are the permission functions of the catalogue (Userprofile.ini) and whose columns come in
// blocks of five per user (View, Add, Change, Delete, All). The store lives in memory in a
// grid model and is written whole to qmu2.dat. This module also keeps the signed-on user and
// answers the permission checks every guarded feature asks.
//
// Grid layout: row 0 headers; row 1 user names, row 2 descriptions, row 3 the disabled boxes;
// row 4 the root heading "Functions"; then the catalogue's headings and functions. Columns 0
// to 2 are fixed (heading name, function name, function number); a user's block starts at
// column 3, 8, 13, ... Headings are the rows marked as subtotal rows, with their outline
// level (root 0, "[" headings 1, "{" headings 2).
//
// Passwords are never kept in the clear: a user's password is kept, as the data value of the
// user's first column, as a salted PBKDF2 hash of its upper-cased text (so the comparison
// stays case-insensitive). A password cell in the clear is never compared: the administrator
// sets it again. The store is written only by the account that owns its folder, and a store
// anybody else could have written is not used (store_trust.h).
#include "platform/grid/flex_grid.h"

#include <QString>

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace mv {

// ---- files
QString UserProfileIniPath(); // the permission catalogue, Userprofile.ini in the program folder
QString UserProfileDatPath(); // the store, qmu2.dat
QString UserProfileBakPath(); // its backup, qmu2.bak
// True when the store file exists. An existing file that is empty or unreadable is still a
// store: loading it fails, and nobody is let in (it never means "no profiles").
bool UserProfileExists();
// True once this run made the store (its user set the administrator's password).
bool UserProfileCreatedThisRun();

// ---- the store in memory
// The store grid. Touching it through the operations below loads it from its file once.
vb::FlexGrid& PermissionGrid();
// Loads the store when it is not in memory yet; false when it could not be loaded.
bool EnsureUserProfilesLoaded();
bool UserProfilesLoaded();
// Drops the store from memory (the editor window's unload); the next touch reads the file.
void UnloadUserProfiles();

void SetAdminPassword(const QString& password);
void LoadUserProfiles();
// Loads a store file. A missing file is replaced by a new store built from the catalogue,
// except while the program is signed on to a store that has since disappeared: then nothing
// is rebuilt and the load fails. An empty or damaged file fails with the loading error box.
bool LoadUserProfilesFrom(const QString& path);
// Writes the store whole (temporary file, then rename). Refused, with a message, while the
// administrator has no password. True when written.
bool SaveUserProfiles();
// Builds a new store from the catalogue and saves it. The administrator's password comes from
// SetAdminPassword, or is asked for (AskAdminPasswordHook) when none was given; without one
// no store is made. True when a store was saved.
bool CreateUserProfiles();
void BuildPermissionGrid(vb::FlexGrid& grid);
void ReadPermissionCatalogue(const QString& path, vb::FlexGrid& grid, const QString& rootName);
void SetUserColumnHeaders(vb::FlexGrid& grid, int firstCol);
void SetDefaultAdmin(vb::FlexGrid& grid, int firstCol);
void LabelHeadingRows(vb::FlexGrid& grid);
void SetHeadingChecks(vb::FlexGrid& grid, int firstCol, int lastCol);
void SetHeadingCheckFromRows(vb::FlexGrid& grid, int headingRow, int firstCol, int lastCol);
// The rows of a heading's group: from headingRow + 1 to the returned row (inclusive).
int HeadingGroupEnd(const vb::FlexGrid& grid, int headingRow);
// The nearest heading above the row with a lower level; -1 when none.
int ParentHeading(const vb::FlexGrid& grid, int row);
bool RemoveUserProfiles();
QString ProfileVersion(const vb::FlexGrid& grid);
void SetProfileVersion(vb::FlexGrid& grid, const QString& version);
QString CatalogueVersion();
// Brings the store to the catalogue's functions; false when abandoned. `work` is the grid the
// catalogue is built into.
bool UpdateUserProfiles(vb::FlexGrid& work);
bool MergeNewPermissions(vb::FlexGrid& work);

// ---- the user record (first column c = 3, 8, 13, ...)
QString UserNameofCol(long col);
QString UserPasswordofCol(long col); // the stored form (a hash), never a typed password
QString UserDescriptionofCol(long col);
int UserDisabledofCol(long col); // the check state of the disabled box
void SetUserNameofCol(vb::FlexGrid& grid, long col, const QString& name);
// Stores the password's hash (an empty password is kept empty: "no password").
void SetUserPasswordofCol(vb::FlexGrid& grid, long col, const QString& password);
void SetUserDescriptionofCol(vb::FlexGrid& grid, long col, const QString& description);
void SetUserDisabledofCol(vb::FlexGrid& grid, long col, int flag);
// True when the typed password is the user's (compared upper-cased, in constant time).
bool UserPasswordMatches(long col, const QString& typed);
bool UserHasPassword(const vb::FlexGrid& grid, long col);

// The stored form of a password and its check (exposed for tests).
QString HashUserPassword(const QString& password);
bool StoredPasswordMatches(const QString& stored, const QString& typed);
bool IsHashedPassword(const QString& stored);

// ---- the signed-on user and the checks
void SetCurUser(const QString& name, long col);
QString CurUserName();
long CurUserViewCol();
long CurUserAddCol();
long CurUserChangeCol();
long CurUserDeleteCol();
long FindUserCol(const QString& name);
// True = denied. Column 0 (nobody signed on, no store) allows everything without a look at
// the store; a function missing from the store, or a store that cannot be read, denies.
bool NoPermission(long col, long function);
bool NoMenuPermission(long col, long function);
bool CanAddAccounts();
bool CanAddPayees();

// ---- editing operations of the user editor and the Manage User Profiles window
long EditUserCol();
long EditUserAddCol();
long EditUserAllCol();
void SetEditUserCol(long col);
void SetEditUserColOf(long col);
long UserFirstColOf(long col);
bool IsAdminCol(long col);
// Every user's first column, in store order.
QList<long> UserFirstColumns();
// Whether the store file as it is now (another copy may have saved since this copy read it)
// holds a user of this name, letter case aside. A file that cannot be read counts as holding
// it: the store in memory decides then.
bool UserInStoredProfiles(const QString& name);
// The user `name` of the store file as it is now, against the block at `col` of the store in
// memory (what the windows show): Gone when the file holds no such user; Changed when its
// rights differ, or it is another user of that name (deleted and added again: another
// password entry). A file that cannot be read counts as Same.
enum class StoredUserCheck { Same, Gone, Changed };
StoredUserCheck CheckStoredUser(const QString& name, long col);
// Who changed or deleted the user `name` in the store file since this copy read the store, as
// the store's lock file records each user's writer ("": nobody this copy can name).
QString UserWriterSinceRead(const QString& name);
// Prepares five new columns for a new user (a copy of the first user's boxes); EditUserCol is
// the new block.
void AddNewUserColumns();
// The rights a user added in the Manage User Profiles window starts with: the first user's View
// boxes and the right to run the program (Add of function 208); every other box unticked.
void SetNewUserRights(long firstCol);
// Deletes the user whose block starts at col and saves; false when the save failed (the user
// is then back in memory as before).
bool DeleteUserColumnsAt(long col);
void CopyUserPermissions(long source, long target);
bool UserNameExists(const QString& name);
QStringList DescriptionList();
void HideUserHeaderRows(bool hide);
void ShowAllUserColumns();
// Prints the whole store, every user's columns and rows 1 to 3 shown, with the print dialog;
// the document is the title, five blanks and the date and time. A failure is reported in a
// box; false then.
bool PrintUserProfiles(const QString& title);
// The date and time in the general date form that print jobs of the user windows carry.
QString UserPrintStamp();

// What the store needs of windows: asking for the administrator's password when a new store
// is built (nullopt when the user cancels). Installed by the users windows at start-up.
using AskAdminPasswordHook = std::function<std::optional<QString>()>;
void SetAskAdminPasswordHook(AskAdminPasswordHook hook);

// Test support: forgets the store, the signed-on user and the held password.
void ResetUserProfiles();

} // namespace mv
