// The amount rule every file reader shares, also under a desktop locale whose decimal mark
// is the comma.
#include "platform/vb/vb_amount.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>

namespace {

using vb::FileAmountFault;

struct AmountCase {
    const char* text;
    const char* plain; // nullptr: refused
    double value;
    FileAmountFault fault;
};

const AmountCase kCases[] = {
    {"12.00", "12.00", 12, FileAmountFault::None},
    {"  -1000.00  ", "-1000.00", -1000, FileAmountFault::None},
    {"12.00-", "-12.00", -12, FileAmountFault::None},
    {"1,234.50-", "-1234.50", -1234.5, FileAmountFault::None},
    {"(1000.00)", "-1000.00", -1000, FileAmountFault::None},
    {"(1,500.25)", "-1500.25", -1500.25, FileAmountFault::None},
    {"+7", "7", 7, FileAmountFault::None},
    {"\u221212.50", "-12.50", -12.5, FileAmountFault::None},
    {"$1,234.50", "1234.50", 1234.5, FileAmountFault::None},
    {"-$12.00", "-12.00", -12, FileAmountFault::None},
    {"$-12.00", "-12.00", -12, FileAmountFault::None},
    {"($12.00)", "-12.00", -12, FileAmountFault::None},
    {"\u20ac12.00", "12.00", 12, FileAmountFault::None},
    {"\u00a312.00", "12.00", 12, FileAmountFault::None},
    {"12.00 \u20ac", "12.00", 12, FileAmountFault::None},
    {"\u20ac1,234.50", "1234.50", 1234.5, FileAmountFault::None},
    {"USD 1,234.50", "1234.50", 1234.5, FileAmountFault::None},
    {"1,234.50 USD", "1234.50", 1234.5, FileAmountFault::None},
    {"\"1,234.50\"", "1234.50", 1234.5, FileAmountFault::None},
    {"1,234,567.891", "1234567.891", 1234567.891, FileAmountFault::None},
    {".5", "0.5", 0.5, FileAmountFault::None},
    {"5.", "5", 5, FileAmountFault::None},
    {"007.50", "7.50", 7.5, FileAmountFault::None},
    {"-0.00", "0.00", 0, FileAmountFault::None},
    {"1.5E-05", "1.5e-05", 1.5e-05, FileAmountFault::None},
    {"999999999999999", "999999999999999", 999999999999999.0, FileAmountFault::None},
    {"", nullptr, 0, FileAmountFault::Empty},
    {"   ", nullptr, 0, FileAmountFault::Empty},
    {"\"\"", nullptr, 0, FileAmountFault::Empty},
    {"abc", nullptr, 0, FileAmountFault::NotANumber},
    {"12abc", nullptr, 0, FileAmountFault::NotANumber},
    {"&HFFFFFFFFFFFFFFFFFFFF", nullptr, 0, FileAmountFault::NotANumber},
    {"1.234,50", nullptr, 0, FileAmountFault::NotANumber},
    {"12,34", nullptr, 0, FileAmountFault::NotANumber},
    {"1,2345", nullptr, 0, FileAmountFault::NotANumber},
    {",123", nullptr, 0, FileAmountFault::NotANumber},
    {"1 234.50", nullptr, 0, FileAmountFault::NotANumber},
    {"--5", nullptr, 0, FileAmountFault::NotANumber},
    {"-12.00-", nullptr, 0, FileAmountFault::NotANumber},
    {"(-12.00)", nullptr, 0, FileAmountFault::NotANumber},
    {"(12.00", nullptr, 0, FileAmountFault::NotANumber},
    {"12.00)", nullptr, 0, FileAmountFault::NotANumber},
    {"+-3", nullptr, 0, FileAmountFault::NotANumber},
    {"$\u20ac5", nullptr, 0, FileAmountFault::NotANumber},
    {"usd 5", nullptr, 0, FileAmountFault::NotANumber},
    {"Fees 5", nullptr, 0, FileAmountFault::NotANumber},
    {"7%", nullptr, 0, FileAmountFault::NotANumber},
    {"1.2.3", nullptr, 0, FileAmountFault::NotANumber},
    {".", nullptr, 0, FileAmountFault::NotANumber},
    {"-", nullptr, 0, FileAmountFault::NotANumber},
    {"2e", nullptr, 0, FileAmountFault::NotANumber},
    {"1000000000000000", nullptr, 0, FileAmountFault::TooLarge},
    {"1e309", nullptr, 0, FileAmountFault::TooLarge},
    {"1e15", nullptr, 0, FileAmountFault::TooLarge},
};

void CheckAll() {
    const QString fourHundred(400, QLatin1Char('9'));
    vb::FileAmountFault fault;
    EXPECT_FALSE(vb::ReadFileAmount(fourHundred, &fault));
    EXPECT_EQ(fault, FileAmountFault::TooLarge);
    for (const AmountCase& c : kCases) {
        const QString text = QString::fromUtf8(c.text);
        fault = FileAmountFault::None;
        const auto a = vb::ReadFileAmount(text, &fault);
        EXPECT_EQ(fault, c.fault) << c.text;
        if (!c.plain) {
            EXPECT_FALSE(a.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(a.has_value()) << c.text;
        EXPECT_EQ(a->text.toStdString(), c.plain) << c.text;
        EXPECT_DOUBLE_EQ(a->value, c.value) << c.text;
    }
}

TEST(FileAmount, OneRuleForSignsCurrenciesAndSeparators) {
    CheckAll();
}

TEST(FileAmount, TheDesktopLocaleChangesNothing) {
    // The C library's locale when it is installed, and Qt's default locale always.
    const char* before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = before ? before : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CheckAll();
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
