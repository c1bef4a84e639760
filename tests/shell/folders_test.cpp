/*
 * Checks how the program finds its folders and how stored Windows paths are matched to files on
 * this system. ProgramDir and WindowsDir read environment variables at the time of the call, with
 * the program folder as the fallback for both. LocalPath turns a path with a drive, backslashes
 * and any letter case into the spelling found on disk, and FindFileNoCase does the same for a name
 * within one folder.
 */
#include "shell/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

TEST(Folders, ProgramAndWindowsFoldersFromTheEnvironment) {
    // Variables set by other tests in the same process would hide the fallbacks, so both are
    // removed first.
    qunsetenv("MARAVEL_PROGRAM_DIR");
    qunsetenv("MARAVEL_WINDOWS_DIR");
    EXPECT_EQ(ProgramDir(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(WindowsDir(), ProgramDir());

    QTemporaryDir program, windows;
    qputenv("MARAVEL_PROGRAM_DIR", (program.path() + "/").toUtf8());
    // The slash added at the end is dropped, so a path can be compared or joined without a double
    // separator.
    EXPECT_EQ(ProgramDir(), program.path());
    EXPECT_EQ(WindowsDir(), program.path()); // defaults to the program folder
    qputenv("MARAVEL_WINDOWS_DIR", windows.path().toUtf8());
    EXPECT_EQ(WindowsDir(), windows.path());
}

TEST(Folders, BareNames) {
    EXPECT_TRUE(IsBareFileName("QMWIN.INI"));
    // A drive prefix names a place even without a separator, so this is not a bare name.
    EXPECT_FALSE(IsBareFileName("C:QMWIN.INI"));
    EXPECT_FALSE(IsBareFileName("sub\\QMWIN.INI"));
    EXPECT_FALSE(IsBareFileName("/etc/x.ini"));
}

TEST(Folders, StoredPathsAreFoundRegardlessOfCaseSeparatorsAndDrive) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("Statements/Broker One"));
    QFile f(root.filePath("Statements/Broker One/Jan.OFX"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString expected = root.filePath("Statements/Broker One/Jan.OFX");
    // The drive letter is put in front of a real local path; it must be dropped for the file to be
    // found.
    const QString windowsStyle =
        "D:" + QString(root.path()).replace('/', '\\') + "\\STATEMENTS\\broker one\\jan.ofx";
    EXPECT_EQ(LocalPath(windowsStyle), expected);
    EXPECT_EQ(LocalPath("statements\\BROKER ONE\\JAN.ofx", root.path()), expected);
    // No folder "x" was created, so "x/.." has to cancel out in the text, without a look at the
    // disk.
    EXPECT_EQ(LocalPath("Statements/./x/../Broker One/Jan.OFX", root.path()), expected);
    // A file still to be created keeps the given spelling under the folders that exist.
    EXPECT_EQ(LocalPath("STATEMENTS\\New Folder\\Feb.ofx", root.path()),
              root.filePath("Statements/New Folder/Feb.ofx"));
    EXPECT_EQ(FindFileNoCase(root.filePath("Statements/Broker One"), "JAN.ofx"), expected);
    // No match gives an empty string, not the path the file would have.
    EXPECT_EQ(FindFileNoCase(root.filePath("Statements/Broker One"), "Feb.ofx"), "");
    EXPECT_EQ(LocalPath(""), "");
}

} // namespace
