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
    // A comma as the decimal point: where the number also holds thousands points, or after a
    // whole part of 0 (no thousands group begins with 0), it can only be that.
    {"1.234,50", "1234.50", 1234.5, FileAmountFault::None},
    {"(1.234,56)", "-1234.56", -1234.56, FileAmountFault::None},
    {"1.234.567,8", "1234567.8", 1234567.8, FileAmountFault::None},
    {"1.234.567", nullptr, 0, FileAmountFault::NotANumber},
    {"0,50", "0.50", 0.5, FileAmountFault::None},
    {"-0,05", "-0.05", -0.05, FileAmountFault::None},
    {"1,234", "1234", 1234, FileAmountFault::None},
    // Else a lone comma might be either: unclear.
    {"12,34", nullptr, 0, FileAmountFault::UnclearComma},
    {"1,2345", nullptr, 0, FileAmountFault::UnclearComma},
    {",123", nullptr, 0, FileAmountFault::UnclearComma},
    {"1234,567", nullptr, 0, FileAmountFault::UnclearComma},
    // Marks that fit neither reading.
    {"1.23,45", nullptr, 0, FileAmountFault::NotANumber},
    {"1,234.5,6", nullptr, 0, FileAmountFault::NotANumber},
    {"1.234,5.6", nullptr, 0, FileAmountFault::NotANumber},
    {"0,123,456", nullptr, 0, FileAmountFault::NotANumber},
    {",", nullptr, 0, FileAmountFault::NotANumber},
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

// The currency written beside the number is handed to the caller, who knows the file's own.
TEST(FileAmount, GivesTheCurrencyWrittenBesideTheNumber) {
    const struct {
        const char* text;
        const char* currency;
    } cases[] = {{"12.50", ""},          {"$12.50", "$"},        {"(12.50 USD)", "USD"}, {"12.50 USD", "USD"},
                 {"EUR -1.234,56", "EUR"}, {"\u00a312", "\u00a3"}, {"12.50-", ""}};
    for (const auto& c : cases) {
        const auto a = vb::ReadFileAmount(QString::fromUtf8(c.text));
        ASSERT_TRUE(a.has_value()) << c.text;
        EXPECT_EQ(a->currency, QString::fromUtf8(c.currency)) << c.text;
    }
}

// OFX allows "," as the decimal mark and has no thousands separator: a lone comma is the
// decimal mark there; every other form reads as in the other files.
TEST(FileAmount, ALoneCommaIsTheDecimalMarkWhereTheFormatSaysSoInAnyLocale) {
    const struct {
        const char* text;
        const char* plain; // nullptr: refused
    } cases[] = {{"12,34", "12.34"},        {"-34,51", "-34.51"},     {"1,234", "1.234"},
                 {"1,2345", "1.2345"},      {",5", "0.5"},            {"1.234,56", "1234.56"},
                 {"1,234.56", "1234.56"},   {"1,234,567", nullptr},   {"(12,50)", "-12.50"},
                 {"12.50", "12.50"},        {"1.23,45", nullptr},     {"12,34,5", nullptr}};
    for (const auto& c : cases) {
        const auto a = vb::ReadFileAmount(QString::fromUtf8(c.text), nullptr, vb::FileDecimalMark::PointOrComma);
        if (!c.plain) {
            EXPECT_FALSE(a.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(a.has_value()) << c.text;
        EXPECT_EQ(a->text.toStdString(), c.plain) << c.text;
    }
}

// Nearly every statement number is already plain: read without a copy of its text (loading
// stays fast), and told plain without a reading at all.
TEST(FileAmount, APlainTextIsTakenAsItIs) {
    for (const char* plain : {"12.50", "-1000.00", "0", "0.5", "123456789012"}) {
        const QString text = QString::fromLatin1(plain);
        const auto a = vb::ReadFileAmount(text);
        ASSERT_TRUE(a.has_value()) << plain;
        EXPECT_EQ(a->text.constData(), text.constData()) << plain;
        EXPECT_TRUE(a->currency.isNull()) << plain;
        EXPECT_TRUE(vb::IsPlainFileAmount(text, 12)) << plain;
    }
    for (const char* other : {"(12.50)", "$12.50", "12.50 USD", "1,234.50", "12.50-", " 12.50", "1.2.3", "-",
                              ".", "", "1234567890123"})
        EXPECT_FALSE(vb::IsPlainFileAmount(QString::fromLatin1(other), 12)) << other;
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
