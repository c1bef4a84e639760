// The firm table, the dated file names and the dates read back out of them, and the open
// dialog's filters: a table of every firm kind.
#include "ui/main/file_names.h"

#include "shell/ini_settings.h"
#include "ui/toolkit/dialog_driver.h"

#include <gtest/gtest.h>

using namespace mv;

// Ties three functions together for each firm: the prefix and the extension are looked up by id,
// the dated name is built from both, and the date is then read back out of that name. A firm
// without a prefix gets no dated name, so its last column is empty.
TEST(FirmTable, EveryFirmKindGivesItsPrefixExtensionAndDatedName) {
    const struct {
        const char* id;
        const char* prefix;
        const char* ext;
        // The date goes in as mmddyy, "050199". Most prefixes take it unchanged, "TR" turns it to
        // yymmdd (990501), and "BAATRX" writes an underscore and yyyymmdd with "20" before the
        // two-digit year (20990501).
        const char* dated; // for May 1, 1999
    } firms[] = {
        {"BofAPrivateBank", "", ".qfx", ""},
        {"BS", "BS", ".trn", "BS050199.trn"},
        {"BAA", "BAATRX", ".csv", "BAATRX_20990501.csv"},
        {"CS", "CS", ".trn", "CS050199.trn"},
        {"CSFB", "FB", ".trn", "FB050199.trn"},
        {"ML", "ML", ".qfx", "ML050199.qfx"},
        {"MSPB", "MS", ".trn", "MS050199.trn"},
        {"MSPW", "MS", ".trm", "MS050199.trm"},
        {"OFX", "fx", ".ofx", "fx050199.ofx"},
        {"PRU", "", ".ofx", ""},
        {"QIF", "", ".qif", ""},
        {"SB", "TR", ".trn", "TR990501.trn"},
        {"TA", "TA", ".trn", "TA050199.trn"},
        {"USB", "USB", ".trn", "USB050199.trn"},
        {"VG", "", ".ofx", ""},
        {"Wachovia", "", ".qfx", ""},
        {"Fidelity", "", ".ofx", ""},
        {"", "", ".ofx", ""},
        {"ofx", "", ".ofx", ""}, // ids compare exactly
    };
    for (const auto& f : firms) {
        EXPECT_EQ(FirmFilePrefix(f.id), f.prefix) << f.id;
        // An empty second argument means no extension is remembered, so this gives the firm's own
        // default. For "CS" that is .trn.
        const QString ext = FirmFileExt(f.id, QString());
        EXPECT_EQ(ext, f.ext) << f.id;
        EXPECT_EQ(FileNameForPrefix(FirmFilePrefix(f.id), "050199", ext), f.dated) << f.id;
        // Every dated name reads back as the date it was made for.
        if (*f.dated) {
            // The folder in front must not disturb the reading. A one-digit day is padded with a
            // blank, hence the two spaces in "May  1 99", and the year has two digits, so 1999 and
            // the 2099 in the BAATRX name read the same.
            EXPECT_EQ(DateFromFileName(QString("C:\\Data\\") + f.dated), "May  1 99") << f.id;
        }
    }
    // "CS" takes its remembered extension; no other firm does.
    EXPECT_EQ(FirmFileExt("CS", ".xyz"), ".xyz");
    // The remembered .xyz is passed in but "BS" still answers .trn.
    EXPECT_EQ(FirmFileExt("BS", ".xyz"), ".trn");
    EXPECT_EQ(FileNameForPrefix("CS", "050199", ".xyz"), "CS050199.xyz");
    // No date: six blanks stand in its place; a wrong length gives no name.
    EXPECT_EQ(FileNameForPrefix("CS", "      ", ".trn"), "CS      .trn");
    EXPECT_EQ(FileNameForPrefix("CS", "0501999", ".trn"), "");
}

// Three outcomes are kept apart: a readable date, "*" for a name long enough to hold a date but
// without a valid one (CS139999 would be month 13), and an empty text for a name too short to hold
// one, such as "ab".
TEST(FirmTable, DatesAreReadOutOfChosenFileNames) {
    const struct {
        const char* path;
        const char* date;
    } cases[] = {
        {"/home/u/dl/TR990501.trn", "May  1 99"},    // year first after "TR"
        {"/home/u/dl/tr990501.TRN", "May  1 99"},    // in any case
        {"/home/u/dl/BAATRX_20990501.csv", "May  1 99"},
        {"/home/u/dl/fx050199.ofx", "May  1 99"},
        {"/home/u/dl/fx05-01-99.ofx", "May  1 99"}, // mm-dd-yy
        {"/home/u/dl/statement.ofx", "*"},          // digits that are no date
        {"/home/u/dl/CS139999.trn", "*"},
        {"a.b", ""},
        {"/x/ab.ofx", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateFromFileName(c.path), c.date) << c.path;
}

// A filter is a chain of label and pattern pairs parted by bars, compared here as one string, so
// the order of the pairs counts too. The pattern for posted files replaces the extension's last
// letter with 9: .trn and .trm both give .tr9, .csv gives .cs9. With an empty prefix the posted
// pattern appears once, since the prefixed one would be the same.
TEST(FirmTable, OpenDialogFiltersAreExact) {
    const struct {
        const char* id;
        const char* name;
        const char* prefix;
        const char* ext;
        // The three "CS" rows differ only in the extension: .trn is the usual case, .unp moves the
        // unposted files to the front and does not list them again at the end, and .xyz changes
        // the posted pattern to .xy9 while the first pair stays at CS*.trn;CS*.bak.
        const char* filter;
    } cases[] = {
        {"CS", "Charles Schwab - Institutional", "CS", ".trn",
         "Charles Schwab - Institutional (CS*.trn;CS*.bak)|CS*.trn;CS*.bak|TRN Files (*.trn)|*.trn|"
         "Posted Files (CS*.tr9)|CS*.tr9|Posted Files (*.tr9)|*.tr9|Unposted Files (*.unp)|*.unp|All Files (*.*)|*.*"},
        {"CS", "Charles Schwab - Institutional", "CS", ".unp",
         "Unposted Files (*.unp)|*.unp|Charles Schwab - Institutional (CS*.unp)|CS*.unp|"
         "Posted Files (CS*.un9)|CS*.un9|Posted Files (*.un9)|*.un9|All Files (*.*)|*.*"},
        {"CS", "Charles Schwab - Institutional", "CS", ".xyz",
         "Charles Schwab - Institutional (CS*.trn;CS*.bak)|CS*.trn;CS*.bak|"
         "Posted Files (CS*.xy9)|CS*.xy9|Posted Files (*.xy9)|*.xy9|Unposted Files (*.unp)|*.unp|All Files (*.*)|*.*"},
        {"OFX", "(any other OFX/QFX broker)", "fx", ".ofx",
         "(any other OFX/QFX broker) (*.ofx;*.qfx)|*.ofx;*.qfx|OFX Files (*.ofx)|*.ofx|QFX Files (*.qfx)|*.qfx|"
         "Posted Files (fx*.of9;fx*.qf9)|fx*.of9;fx*.qf9|Posted Files (*.of9;*.qf9)|*.of9;*.qf9|"
         "Unposted Files (*.unp)|*.unp|All Files (*.*)|*.*"},
        {"Fidelity", "Fidelity Investments", "", ".ofx",
         "(any other OFX/QFX broker) (*.ofx;*.qfx)|*.ofx;*.qfx|OFX Files (*.ofx)|*.ofx|QFX Files (*.qfx)|*.qfx|"
         "Posted Files (*.of9;*.qf9)|*.of9;*.qf9|Unposted Files (*.unp)|*.unp|All Files (*.*)|*.*"},
        {"QIF", "QIF", "", ".qif",
         "QIF Files (*.qif)|*.qif|Posted Files (*.qi9)|*.qi9|Unposted Files (*.unp)|*.unp|All Files (*.*)|*.*"},
        {"ML", "Merrill Lynch", "ML", ".qfx",
         "Merrill Lynch (ML*.qfx)|ML*.qfx|OFX Files (*.ofx)|*.ofx|Posted Files (ML*.of9;ML*.qf9)|ML*.of9;ML*.qf9|"
         "Posted Files (*.of9;*.qf9)|*.of9;*.qf9|Unposted Files (*.unp)|*.unp|All Files (*.*)|*.*"},
        {"BS", "Bear Sterns", "BS", ".trn",
         "Bear Sterns (BS*.trn)|BS*.trn|TRN Files (*.trn)|*.trn|Posted Files (BS*.tr9)|BS*.tr9|"
         "Posted Files (*.tr9)|*.tr9|Unposted Files (*.unp)|*.unp|All Files (*.*)|*.*"},
        {"BAA", "ByAllAccounts - Custodial Integrator", "BAATRX", ".csv",
         "ByAllAccounts - Custodial Integrator (BAATRX*.csv)|BAATRX*.csv|Posted Files (BAATRX*.cs9)|BAATRX*.cs9|"
         "Posted Files (*.cs9)|*.cs9|Unposted Files (*.unp)|*.unp|All Files (*.*)|*.*"},
        {"MSPW", "Morgan Stanley Private Wealth Management", "MS", ".trm",
         "Morgan Stanley Private Wealth Management (MS*.trm)|MS*.trm|Posted Files (MS*.tr9)|MS*.tr9|"
         "Posted Files (*.tr9)|*.tr9|Unposted Files (*.unp)|*.unp|All Files (*.*)|*.*"},
        {"VG", "Vanguard Group", "", ".pri",
         "Vanguard Group (*.pri)|*.pri|PRI Files (*.pri)|*.pri|Posted Files (*.pr9)|*.pr9|"
         "Unposted Files (*.unp)|*.unp|All Files (*.*)|*.*"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenDialogFilter(c.id, c.name, c.prefix, c.ext), c.filter) << c.id << " " << c.ext;
}

// The separator follows the folder's own style: a slash for "/home/u/dl", a backslash for
// "C:\Data" and for an empty folder. One already at the end is not doubled. FolderPartOf keeps the
// closing separator, so joining its result with the file name gives the full path again.
TEST(FirmTable, FoldersJoinWithTheirOwnSeparator) {
    EXPECT_EQ(JoinFolderName("/home/u/dl", "fx050199.ofx"), "/home/u/dl/fx050199.ofx");
    EXPECT_EQ(JoinFolderName("/home/u/dl/", "fx050199.ofx"), "/home/u/dl/fx050199.ofx");
    EXPECT_EQ(JoinFolderName("C:\\Data", "fx050199.ofx"), "C:\\Data\\fx050199.ofx");
    EXPECT_EQ(JoinFolderName("", "fx050199.ofx"), "\\fx050199.ofx");
    EXPECT_EQ(JoinFolderName("/home/u/dl", ""), "/home/u/dl/");
    EXPECT_EQ(FolderPartOf("/home/u/dl/fx050199.ofx"), "/home/u/dl/");
    EXPECT_EQ(FolderPartOf("C:\\Data\\a.trn"), "C:\\Data\\");
    EXPECT_EQ(FolderPartOf("a.trn"), "");
    // The extension includes its dot, which is the form the firm table and the name builder use.
    EXPECT_EQ(ExtensionOf("/x/CS050199.trm"), ".trm");
    EXPECT_EQ(ExtensionOf("/x/noext"), "");
}

TEST(FirmTable, OnlyTheCSExtensionOfALoadedStatementIsRemembered) {
    dialogtest::Folders folders;
    // These three saves must leave nothing behind, so they come before the one that counts; after
    // a stored .trm the empty answers below could not be expected.
    SaveFirmExt("CS", 2, ".tr9"); // a posted file
    SaveFirmExt("CS", 2, ".unp");
    SaveFirmExt("BS", 2, ".trm");
    EXPECT_EQ(ReadFirmExt("CS", 2), "");
    EXPECT_EQ(ReadFirmExt("BS", 2), "");
    SaveFirmExt("CS", 2, ".trm");
    // Kind 2 is stored under "CSTranExt" and kind 1 has the key "CSPriceExt", so the two
    // extensions of one firm do not overwrite each other.
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "CSTranExt"), ".trm");
    EXPECT_EQ(ReadFirmExt("CS", 2), ".trm");
    EXPECT_EQ(FirmExtKey("CS", 1), "CSPriceExt");
    EXPECT_EQ(ReadFirmExt("", 2), "");
}
