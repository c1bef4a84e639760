/*
 * Checks the numbered list of file names and kinds that SetFSpec fills, and the functions that
 * turn its entries into paths. Each test starts from freshly filled arrays, because
 * SetFSpecAppPath rewrites the names in place. The last test goes through the global FSpec
 * instead.
 */
#include "data/core/data_files.h"
#include "shell/globals.h"

#include <gtest/gtest.h>

using namespace mv;

class DataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramGlobals();
        SysSettings[62] = FSpecLast;
        SetFSpec(names, kinds);
    }
    FSpecNames names;
    FSpecKinds kinds;
};

TEST_F(DataFiles, TableAsListed) {
    EXPECT_EQ(names[1], "C:ACT2.DAT");
    EXPECT_EQ(names[24], "C:qmdata.log");
    EXPECT_EQ(names[48], "SYM2.PRN");
    EXPECT_EQ(kinds[48], 2);
    EXPECT_EQ(names[26], "");
    EXPECT_EQ(kinds[26], 4);
    EXPECT_EQ(names[75], "");
    EXPECT_EQ(kinds[75], 0);
}

TEST_F(DataFiles, ProgramFolderEntriesBecomeAbsolute) {
    SetFSpecAppPath(names, kinds, "D:\\Apps\\Mv", "C:\\Other");
    EXPECT_EQ(names[48], "D:\\Apps\\Mv\\SYM2.PRN");
    EXPECT_EQ(names[25], "D:\\Apps\\Mv\\QMWIN");
    // An empty name of kind 4 yields the program folder itself with a closing separator.
    EXPECT_EQ(names[26], "D:\\Apps\\Mv\\");
    EXPECT_EQ(names[1], "C:ACT2.DAT");
    // Already absolute entries are left alone on a second pass.
    SetFSpecAppPath(names, kinds, "D:\\Apps\\Mv", "C:\\Other");
    EXPECT_EQ(names[48], "D:\\Apps\\Mv\\SYM2.PRN");
}

TEST_F(DataFiles, SameFolderRootAndLinuxFolders) {
    FSpecNames same = names;
    SetFSpecAppPath(same, kinds, "/opt/mv", "/opt/mv");
    // With both folders equal the name stays relative.
    EXPECT_EQ(same[48], "SYM2.PRN");
    FSpecNames root = names;
    SetFSpecAppPath(root, kinds, "D:\\", "C:\\");
    // The separator is added even after a root that ends in one, hence two backslashes.
    EXPECT_EQ(root[48], "D:\\\\SYM2.PRN");
    SetFSpecAppPath(names, kinds, "/opt/mv", "/home/u");
    EXPECT_EQ(names[49], "/opt/mv/APR2.PRN");
}

TEST_F(DataFiles, DataLogAndLegacyPaths) {
    FSpec = names;
    EXPECT_EQ(DataLogFSpec(), "C:qmdata.log");
    EXPECT_EQ(LegacyNameToPath("C:qmdata.log"), "qmdata.log");
    EXPECT_EQ(LegacyNameToPath("D:\\Apps\\x.prn"), "/Apps/x.prn");
}
