// Classes of account codes and the special journal codes, at their bounds.
#include "data/accounts/account_classes.h"

#include <gtest/gtest.h>

using namespace mv;

// The rows sit on both sides of the class bounds, so a shifted comparison fails on one named code.
// Code -1 shows why the class number alone proves nothing: ClassofCode gives 0 for it as for 9999,
// yet IsAssetCode and IsBalSheetCode reject it.
TEST(AccountClasses, BoundsOfTheClassTests) {
    struct Case {
        qint32 code;
        // The unreal flag switches inside the liability and equity codes: true at 10000, false at
        // 12999, true again at 13000 and 13999, false at 19999.
        bool balSheet, asset, liabEquity, credit, income, incExp, expense, unreal;
        // The two numbers part at 13000, where cls goes from 1 to 2 while major stays 1, so from
        // there on cls runs one ahead: 45000 gives 5 and 4.
        qint16 cls, major;
    } cases[] = {
        {-1, false, false, false, false, false, false, false, false, 0, 0},
        {0, true, true, false, false, false, false, false, false, 0, 0},
        {9999, true, true, false, false, false, false, false, false, 0, 0},
        {10000, true, false, true, true, false, false, false, true, 1, 1},
        {12999, true, false, true, true, false, false, false, false, 1, 1},
        {13000, true, false, true, true, false, false, false, true, 2, 1},
        {13999, true, false, true, true, false, false, false, true, 2, 1},
        {19999, true, false, true, true, false, false, false, false, 2, 1},
        {20000, false, false, false, true, true, true, false, false, 3, 2},
        {29999, false, false, false, true, true, true, false, false, 3, 2},
        {30000, false, false, false, false, false, true, true, false, 4, 3},
        {45000, false, false, false, false, false, true, true, false, 5, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBalSheetCode(c.code), c.balSheet) << c.code;
        EXPECT_EQ(IsAssetCode(c.code), c.asset) << c.code;
        EXPECT_EQ(IsLiabEquityCode(c.code), c.liabEquity) << c.code;
        EXPECT_EQ(IsCreditClassCode(c.code), c.credit) << c.code;
        EXPECT_EQ(IsIncomeCode(c.code), c.income) << c.code;
        EXPECT_EQ(IsIncExpCode(c.code), c.incExp) << c.code;
        EXPECT_EQ(IsExpenseCode(c.code), c.expense) << c.code;
        EXPECT_EQ(IsUnrealGainCode(c.code), c.unreal) << c.code;
        EXPECT_EQ(ClassofCode(c.code), c.cls) << c.code;
        EXPECT_EQ(MajorClassofCode(c.code), c.major) << c.code;
    }
}

// An unknown class yields a text holding the number instead of an empty name. A number that is not
// negative brings a leading blank, and the minus sign takes that place for -1.
TEST(AccountClasses, ClassNames) {
    EXPECT_EQ(ClassNamebyNo(0), "Asset");
    EXPECT_EQ(ClassNamebyNo(4), "Expense");
    EXPECT_EQ(ClassNamebyNo(5), "Invalid Class 5");
    EXPECT_EQ(ClassNamebyNo(-1), "Invalid Class-1");
}

TEST(AccountClasses, SpecialJournalCodes) {
    using Test = bool (*)(qint32);
    // Codes in must be accepted and those in out refused. The refused ones are mostly direct
    // neighbours, such as 101 and 106 around 102 to 105; for IsTransferClrCode, 191 shows that 190
    // and 199 are not the ends of one range.
    struct Case {
        Test test;
        std::vector<qint32> in, out;
    } cases[] = {
        {IsCheckJnl, {102, 105, 2504}, {101, 106, 2503}},
        {IsBankIDJnl, {120, 130, 2506, 2510}, {119, 131, 2511}},
        {IsCreditCardJnl, {10101, 10105, 10140, 12501}, {10106, 10139}},
        {IsJnlCode101, {101, 2502}, {102}},
        {IsJEJnl, {195, 197, 2595, 2597}, {194, 198, 2598}},
        {IsInvNoJnl, {180, 2515}, {181}},
        {IsRefNoJnl, {10110, 12502, 12510}, {10111}},
        {IsJnlCode170, {170}, {171}},
        {IsJnlCode400, {400, 406, 410, 412, 414, 416, 424, 490, 495}, {407, 411, 415, 425, 496}},
        {IsBankStyleJnl, {102, 130, 2504, 2510}, {101, 131, 2511}},
        {IsTransferClrCode, {190, 199, 2590, 2599}, {191, 2591}},
    };
    for (const auto& c : cases) {
        for (qint32 code : c.in)
            EXPECT_TRUE(c.test(code)) << code;
        for (qint32 code : c.out)
            EXPECT_FALSE(c.test(code)) << code;
    }
}
