// Format types, format classes, tax codes and report sections.
#include "accounts/chart/format_types.h"
#include "accounts/chart/report_sections.h"
#include "accounts/chart/tax_codes.h"
#include "data/accounts/format_classes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mv;

namespace {

// A fresh table for each test, filled by FillFormatNames; DisplayTexts also holds it against the
// one FillFormatFields fills.
FormatNameTable Names() {
    FormatNameTable t;
    FillFormatNames(t);
    return t;
}

TaxCodeTable Taxes() {
    TaxCodeTable t;
    FillTaxCodeTable(t);
    return t;
}

} // namespace

TEST(FormatTypes, DisplayTexts) {
    const auto t = Names();
    EXPECT_EQ(FormatText(t, 0), "(none)");
    EXPECT_EQ(FormatText(t, 8), "Bonds (8)");
    EXPECT_EQ(FormatText(t, 57), "Private Equity-FMV (57)");
    EXPECT_EQ(FormatText(t, 59), "Private Equity-Recallable Capital (59)");
    // The named formats run from 0 to 59. A number just outside either end gets the generic text
    // with its number instead of an exception.
    EXPECT_EQ(FormatText(t, 60), "Format # (60)");
    EXPECT_EQ(FormatText(t, -1), "Format # (-1)");
    FormatNameTable f;
    FillFormatFields(f);
    EXPECT_EQ(f, t);
    // The table's own entry 0 is empty, so "(none)" is put in by FormatText and cannot be read
    // from the table.
    EXPECT_TRUE(t[0].isEmpty());
}

TEST(FormatTypes, TextBackToNumber) {
    const auto t = Names();
    // Only the whole display text, number included and in the same letter case, is recognised. 0
    // is the answer both for "(none)" and for a text that is not found, so the result alone does
    // not tell them apart.
    EXPECT_EQ(FormatfromText("(none)", t), 0);
    EXPECT_EQ(FormatfromText("nothing at all", t), 0);
    EXPECT_EQ(FormatfromText("Bonds", t), 0);
    EXPECT_EQ(FormatfromText("Bonds (8)", t), 8);
    EXPECT_EQ(FormatfromText("bonds (8)", t), 0);
    // The number in the brackets is not simply parsed: 60 has no name, so its generic text gives
    // 0.
    EXPECT_EQ(FormatfromText("Format # (60)", t), 0);
    for (qint16 n = 0; n < 60; ++n)
        EXPECT_EQ(FormatfromText(FormatText(t, n), t), n);
}

TEST(FormatTypes, List) {
    const auto t = Names();
    const QString tabbed = FormatList(t, "\t");
    // 59 tabs part the 60 entries 0 to 59, with none after the last.
    EXPECT_EQ(tabbed.count('\t'), 59);
    EXPECT_TRUE(tabbed.startsWith("(none)\tMiscellaneous (1)\t"));
    EXPECT_TRUE(tabbed.endsWith("\tPrivate Equity-Recallable Capital (59)"));
    EXPECT_FALSE(tabbed.contains("Format #"));
    EXPECT_TRUE(FormatList(t, "").startsWith("(none)Miscellaneous (1)Bank Accounts (2)"));
}

// Every class test against its member list, over -1..60.
TEST(FormatClasses, Sets) {
    struct Case {
        const char* name;
        bool (*test)(qint16);
        std::vector<int> members;
    };
    // Both ends are included: range(54, 59) gives six formats.
    auto range = [](int a, int b) {
        std::vector<int> v;
        for (int i = a; i <= b; ++i)
            v.push_back(i);
        return v;
    };
    // Parts are strung together unsorted, which is enough because the lists are only searched with
    // std::find.
    auto join = [](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> v;
        for (auto& p : parts)
            v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    const std::vector<Case> cases = {
        {"Stock", IsStockFt, {7, 48}},
        {"Bond", IsBondFt, {8, 45}},
        {"BrokerCash", IsBrokerCashFt, {44}},
        {"IRASecurity", IsIRASecurityFt, {24, 53}},
        {"PrivEquityFMV", IsPrivEquityFMVFt, {57}},
        {"PrivEquity", IsPrivEquityFt, range(54, 59)},
        {"LongTermInv", IsLongTermInvFt, {12}},
        {"HeldMutualFund", IsHeldMutualFundFt, {46, 47}},
        {"EquityFund", IsEquityFundFt, {46, 51}},
        {"FixedIncFund", IsFixedIncFundFt, {47, 52}},
        {"MutualFund", IsMutualFundFt, {46, 47, 51, 52}},
        {"NonIRASecurity", IsNonIRASecurityFt, join({range(7, 11), {46, 47}})},
        {"Security", IsSecurityFt, join({range(7, 11), {24, 46, 47}})},
        {"SoldNonIRASecurity", IsSoldNonIRASecurityFt, join({{13, 45}, range(48, 52)})},
        {"SoldSecurity", IsSoldSecurityFt, join({{13, 45}, range(48, 53)})},
        {"Sold", IsSoldFt, join({{13, 43, 45}, range(48, 53)})},
        {"SecurityOrCash", IsSecurityOrCashFt, join({range(7, 11), {13, 24}, range(44, 53)})},
        {"OtherInvHeld", IsOtherInvHeldFt, join({{12, 18, 20, 21, 22, 26, 30, 32, 34}, range(54, 59)})},
        {"OtherInv", IsOtherInvFt, join({{12, 18, 20, 21, 22, 26, 30, 32, 34, 43}, range(54, 59)})},
        {"Investment", IsInvestmentFt,
         join({range(7, 13), {18, 20, 21, 22, 24, 26, 30, 32, 34}, range(43, 59)})},
        {"QtyAssetNonIRA", IsQtyAssetNonIRAFt,
         join({range(6, 13), {18, 20, 21, 22, 26, 27, 28, 30, 32, 34, 43}, range(45, 52)})},
        {"QtyAsset", IsQtyAssetFt,
         join({range(6, 13), {18, 20, 21, 22, 24, 26, 27, 28, 30, 32, 34, 43}, range(45, 53)})},
    };
    for (const Case& c : cases) {
        // -1 and 60 lie just outside the named formats and are in no list, so every class must
        // refuse them.
        for (int ft = -1; ft <= 60; ++ft) {
            const bool expected = std::find(c.members.begin(), c.members.end(), ft) != c.members.end();
            EXPECT_EQ(c.test(static_cast<qint16>(ft)), expected) << c.name << " " << ft;
        }
    }
    // Format 44 counts as an investment but carries no quantity class: the Investment list runs
    // through 43 to 59, while the QtyAsset list has 43 and resumes at 45.
    EXPECT_FALSE(IsQtyAssetFt(44));
    EXPECT_TRUE(IsInvestmentFt(44));
    // 23 is a gap in the lists: Investment and OtherInv, for example, both hold 22 but not 23.
    for (auto test : {IsStockFt, IsSecurityFt, IsSoldFt, IsInvestmentFt, IsQtyAssetFt, IsOtherInvFt})
        EXPECT_FALSE(test(23));
}

TEST(FormatClasses, SoldAndHeldMaps) {
    // Held format first, sold format second. For these pairs each map undoes the other, such as 7
    // to 48 and 48 back to 7.
    const std::pair<int, int> pairs[] = {{7, 48},  {8, 45},  {9, 49},  {10, 50},
                                         {24, 53}, {46, 51}, {47, 52}, {11, 13}};
    for (auto [held, sold] : pairs) {
        EXPECT_EQ(SoldFormatofFt(held), sold) << held;
        EXPECT_EQ(HeldFormatofFt(sold), held) << sold;
    }
    // Outside the pairs the way back differs: 12 is sold as 43, but 43 goes back to 30. Selling
    // and then restoring a format therefore need not give the first one again.
    EXPECT_EQ(SoldFormatofFt(12), 43);
    EXPECT_EQ(HeldFormatofFt(43), 30);
    EXPECT_EQ(SoldFormatofFt(34), 34);
    EXPECT_EQ(HeldFormatofFt(34), 34);
    // Formats that are already sold are not all left alone: 45 and 13 stay as they are, but 48
    // turns into 43, the same result as for 0 and the unknown 99.
    EXPECT_EQ(SoldFormatofFt(48), 43);
    EXPECT_EQ(SoldFormatofFt(45), 45);
    EXPECT_EQ(SoldFormatofFt(13), 13);
    EXPECT_EQ(SoldFormatofFt(0), 43);
    EXPECT_EQ(SoldFormatofFt(99), 43);
    EXPECT_EQ(HeldFormatofFt(0), 0);
    // The prices of both bond formats, held 8 and sold 45, are divided by ten; a stock, format 7,
    // keeps its price.
    EXPECT_DOUBLE_EQ(BondPriceAdjust(98.5, 8), 9.85);
    EXPECT_DOUBLE_EQ(BondPriceAdjust(98.5, 45), 9.85);
    EXPECT_DOUBLE_EQ(BondPriceAdjust(98.5, 7), 98.5);
}

TEST(TaxCodes, DescriptionsAndForms) {
    const auto t = Taxes();
    EXPECT_EQ(TaxCodeDesc(0, t), "No Tax Effect");
    // The text has 26 characters and descriptions stop at 25, so the last "t" is lost. Looking up
    // the uncut text gives 0, and only the cut one leads back to code 26.
    EXPECT_EQ(TaxCodeDesc(26, t), QString("Moving Exp-Meals Househunt").left(25));
    EXPECT_EQ(TaxCodeDesc(26, t).size(), 25);
    EXPECT_TRUE(TaxCodeDesc(44, t).endsWith("Cred"));
    EXPECT_EQ(TaxCodefromDesc("Moving Exp-Meals Househunt", t), 0);
    EXPECT_EQ(TaxCodefromDesc(QString("Moving Exp-Meals Househunt").left(25), t), 26);
    EXPECT_EQ(TaxCodefromDesc("", t), 3);
    EXPECT_EQ(TaxCodefromDesc("Nothing like it", t), 0);
    EXPECT_EQ(TaxCodefromDesc("Dividend Income", t), 95);
    // Code 10 gives four blanks, as wide as a form name like "SchB", so compare with care when
    // testing for a missing form.
    EXPECT_EQ(TaxCodeForm(10, t), "    ");
    EXPECT_EQ(TaxCodeForm(3, t), "");
    EXPECT_EQ(TaxCodeForm(95, t), "SchB");
    EXPECT_EQ(TaxCodeDesc(3, t), "");
    // Valid codes are 0 to 128; one step past either end throws, where FormatText would have given
    // a generic text.
    EXPECT_THROW(TaxCodeDesc(129, t), ChartSubscriptError);
    EXPECT_THROW(TaxCodeForm(-1, t), ChartSubscriptError);
    const int unassigned[] = {3, 4, 6, 39, 58, 65, 70, 72, 79, 80, 87, 98, 99, 100, 108, 109, 114, 119};
    int empty = 0;
    for (const QString& e : t)
        empty += e.isEmpty();
    // The count of empty entries together with the check of each listed code proves that no other
    // code is empty.
    EXPECT_EQ(empty, std::size(unassigned));
    for (int c : unassigned)
        EXPECT_TRUE(t[c].isEmpty()) << c;
}

TEST(TaxCodes, ListsByClass) {
    const auto t = Taxes();
    const QStringList balance = TaxCodeListforClass(0, t).split('\t');
    QStringList expected;
    // Comparing whole lists also fixes the order, which is by rising code and starts with "No Tax
    // Effect".
    for (int c : {0, 34, 35, 83, 86, 126, 127, 128})
        expected << TaxCodeDesc(c, t);
    EXPECT_EQ(balance, expected);
    EXPECT_EQ(TaxCodeListforClass(1, t), TaxCodeListforClass(2, t));
    const QString income = TaxCodeListforClass(3, t), expense = TaxCodeListforClass(4, t);
    EXPECT_TRUE(income.startsWith("No Tax Effect\t"));
    EXPECT_TRUE(expense.startsWith("No Tax Effect\t"));
    EXPECT_TRUE(income.contains("Sec 1231 Ord Gain/Loss"));
    EXPECT_TRUE(expense.contains("Sec 1231 Ord Gain/Loss"));
    // balance is a split list, so this looks for a whole entry, while the checks on income and
    // expense look for a part of one long string.
    EXPECT_FALSE(balance.contains("Sec 1231 Ord Gain/Loss"));
    EXPECT_TRUE(income.contains("Dividend Income"));
    EXPECT_FALSE(expense.contains("Dividend Income"));
    EXPECT_TRUE(expense.contains("FIT-Withheld"));
    EXPECT_FALSE(income.endsWith('\t'));
    EXPECT_EQ(TaxCodeListforClass(5, t), "");
    EXPECT_EQ(TaxCodeListforClass(-1, t), "");
    // The walk goes one past both ends of the code range without an exception. Codes 11 and 12 are
    // not capital gains although they lie between 10 and 13.
    for (int c = -1; c <= 129; ++c)
        EXPECT_EQ(IsCapGainTaxCode(c), c == 10 || c == 13 || c == 14 || c == 15) << c;
}

// Gives each case an empty temporary folder as both program and Windows folder, so no QM.INI of
// the machine is read.
class ReportSections : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running without a folder.
        ASSERT_TRUE(dir_.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir_.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir_.path().toUtf8());
        ForgetSectionNames(); // every case reads its own QM.INI
    }
    void WriteQmIni(const QByteArray& text) {
        // Opening with WriteOnly empties the file first, so a second call replaces the earlier
        // text whole.
        QFile f(QDir(dir_.path()).filePath("QM.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir_;
};

TEST_F(ReportSections, BuiltInNamesWithoutIni) {
    const QString list = SectionList();
    EXPECT_TRUE(list.startsWith(" \tGross Margin\t"));
    // 13 tabs part 14 sections, numbered 0 to 13, which is why SectionName(14) throws below.
    EXPECT_EQ(list.count('\t'), 13);
    EXPECT_TRUE(list.endsWith("\tDistributions from Principal"));
    EXPECT_EQ(SectionfromName("Investing"), 3);
    EXPECT_EQ(SectionfromName("nothing"), 0);
    // The blank name is section 0 itself, the same answer as for an unknown name.
    EXPECT_EQ(SectionfromName(" "), 0);
    EXPECT_EQ(DefaultSectionName(12), "Distributions from Income");
    EXPECT_THROW(SectionName(14), ChartSubscriptError);
}

TEST_F(ReportSections, CustomNamesFromQmIniLoadedOnce) {
    // One entry for each rule: 5 has trailing blanks that are dropped, 7 and 9 share a name and
    // the lower number wins, and 2 has no value and keeps its built-in name.
    WriteQmIni("[Section]\r\nSection5=Other   \r\nSection7=Same\r\nSection9=Same\r\nSection2=\r\n");
    EXPECT_EQ(SectionName(5), "Other");
    EXPECT_EQ(SectionfromName("Other"), 5);
    EXPECT_EQ(SectionfromName("Non-Operating"), 0);
    EXPECT_EQ(SectionfromName("Same"), 7);
    EXPECT_EQ(SectionName(2), "Operating");
    // The names were loaded by the first lookup, so the new file text has no effect until
    // ForgetSectionNames is called.
    WriteQmIni("[Section]\r\nSection5=Changed\r\n");
    EXPECT_EQ(SectionName(5), "Other"); // seen only after a restart
}
