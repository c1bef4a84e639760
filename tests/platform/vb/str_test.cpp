/*
 * Checks that Str reserves a leading column for the sign, blank unless negative, and drops the
 * zero before a decimal point.
 */
#include "platform/vb/vb_runtime.h"

#include <gtest/gtest.h>

TEST(SignColumn, PositiveZeroAndNegative) {
    EXPECT_EQ(vb::Str(61), " 61");
    EXPECT_EQ(vb::Str(0), " 0");
    EXPECT_EQ(vb::Str(-13), "-13");
    EXPECT_EQ(vb::Str(-2147467259LL), "-2147467259");
    EXPECT_EQ(vb::Str(12.5), " 12.5");
    EXPECT_EQ(vb::Str(0.25), " .25");
    EXPECT_EQ(vb::Str(-0.25), "-.25");
}
