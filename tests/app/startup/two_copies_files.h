#pragma once
// The files two copies of the program share on one program folder, as the tests of two copies
// start them: the user-profile store (ADMIN, and BOB described "Clerk") and the qualifier-table
// file of entity ACME (Banks: B1, B2).
#include "qualifiers/qual_table_file.h"
#include "shell/globals.h"
#include "users/user_profiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace twocopiesfiles {

inline void MakeSharedFiles(const QTemporaryDir& dir) {
    using namespace mv;
    ResetUserProfiles();
    for (const QString& file : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(file));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_SOURCE_DIR "/src/users/Userprofile.ini"),
                            dir.filePath("Userprofile.ini")));
    EntityName = QStringLiteral("ACME");
    // ADMIN and BOB, as a store the administrator made earlier.
    SetAdminPassword("Boss");
    ASSERT_TRUE(CreateUserProfiles());
    AddNewUserColumns();
    const long bob = EditUserCol();
    SetUserNameofCol(PermissionGrid(), bob, "BOB");
    SetUserPasswordofCol(PermissionGrid(), bob, "pw");
    SetUserDescriptionofCol(PermissionGrid(), bob, "Clerk");
    SetUserDisabledofCol(PermissionGrid(), bob, 0);
    ASSERT_TRUE(SaveUserProfiles());
    ResetUserProfiles();
    QString path, owner;
    GetQualTablePath(path, owner);
    ASSERT_EQ(WriteQualTableFile(path, {{"Banks", "B1", "B2"}}), 0);
}

} // namespace twocopiesfiles
