// The price program's forms of the file names: the open dialog's filter per firm, and the
// year-first names read back.
#include "ui/main/file_names.h"

#include <gtest/gtest.h>

using namespace mv;

// Each row pairs a firm id and display name with the whole filter string, a run of label|pattern
// pairs in which several patterns share one entry through semicolons. The name opens the CS
// filter, but the QIF and Other rows expect a label of their own, so the name passed in for Other
// never shows.
TEST(PriceFileNames, TheOpenDialogFilterOfEachFirm) {
    const QString tail = "|All Files (*.*)|*.*";
    const struct {
        const char* id;
        const char* name;
        QString filter;
    } cases[] = {
        {"CS", "Charles Schwab - Institutional",
         "Charles Schwab - Institutional (CS*.pri;CS*.bap)|CS*.pri;CS*.bap|PRI Files (*.pri)|*.pri|Posted Files "
         "(CS*.pr9)|CS*.pr9|Posted Files (*.pr9)|*.pr9" + tail},
        {"BAA", "BAA", "BAA (BAAPRI*.csv)|BAAPRI*.csv|Posted Files (BAAPRI*.cs9)|BAAPRI*.cs9|Posted Files (*.cs9)|*.cs9" + tail},
        {"ML", "Merrill", "Merrill (ML*.qfx)|ML*.qfx|OFX Files (*.ofx)|*.ofx|Posted Files (ML*.of9;ML*.qf9)|ML*.of9;"
                          "ML*.qf9|Posted Files (*.of9;*.qf9)|*.of9;*.qf9" + tail},
        {"SB", "SB", "SB (PR*.pri)|PR*.pri|PRI Files (*.pri)|*.pri|Posted Files (PR*.pr9)|PR*.pr9|Posted Files "
                     "(*.pr9)|*.pr9" + tail},
        {"QIF", "QIF", "QIF Files (*.qif)|*.qif|Posted Files (*.qi9)|*.qi9" + tail},
        {"OFX", "Any OFX", "Any OFX (*.ofx;*.qfx)|*.ofx;*.qfx|OFX Files (*.ofx)|*.ofx|QFX Files (*.qfx)|*.qfx|Posted "
                           "Files (fx*.of9;fx*.qf9)|fx*.of9;fx*.qf9|Posted Files (*.of9;*.qf9)|*.of9;*.qf9" + tail},
        {"Other", "Other", "(any other OFX/QFX broker) (*.ofx;*.qfx)|*.ofx;*.qfx|OFX Files (*.ofx)|*.ofx|QFX Files "
                           "(*.qfx)|*.qfx|Posted Files (*.of9;*.qf9)|*.of9;*.qf9" + tail},
    };
    for (const auto& c : cases) {
        const QString id = c.id;
        // Prefix and extension come from the program's own functions, so a change to either shows
        // up here as a filter mismatch.
        const QString ext = FirmFileExt(id, QString(), kPriceProgramCode);
        EXPECT_EQ(OpenPriceDialogFilter(id, c.name, FirmFilePrefix(id, kPriceProgramCode), ext), c.filter) << c.id;
    }
}

TEST(PriceFileNames, YearFirstNamesOfEitherProgramReadBack) {
    // The date goes in as month, day, two-digit year: 031726 becomes 260317 after PR, but 20260317
    // with the century after BAAPRI_.
    EXPECT_EQ(FileNameForPrefix(SBPriceFilePrefix(), "031726", ".pri"), "PR260317.pri");
    EXPECT_EQ(FileNameForPrefix(BAAPriceFilePrefix(), "031726", ".csv"), "BAAPRI_20260317.csv");
    EXPECT_EQ(DateFromFileName("/d/PR260317.pri", kPriceProgramCode), "Mar 17 26");
    EXPECT_EQ(DateFromFileName("/d/BAAPRI_20260317.csv", kPriceProgramCode), "Mar 17 26");
    // Each program reads only its own year-first prefix that way.
    EXPECT_EQ(DateFromFileName("/d/TR260317.trn", kTransactionProgramCode), "Mar 17 26");
    // TR is read year-first under the transaction code above. Under the price code the same digits
    // must not give this date; what they give instead is left open.
    EXPECT_NE(DateFromFileName("/d/TR260317.pri", kPriceProgramCode), "Mar 17 26");
}
