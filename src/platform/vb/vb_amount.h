#pragma once
// Amounts and quantities as files write them (statements, broker files, the program's own
// files), read the same way whatever the desktop's locale. Only what a user types follows
// the locale; a file keeps its own format.
#include <QString>

#include <optional>

namespace vb {

struct FileAmount {
    double value = 0;
    // The plain form the grids and SQL take: "-" when negative, the digits without
    // separators, "." and the decimals as written ("(1,234.50)" gives "-1234.50").
    QString text;
};

enum class FileAmountFault {
    None,
    Empty,      // nothing but blanks (or an empty pair of quotes)
    NotANumber, // anything the rule below does not allow
    TooLarge,   // 1E15 or more: no amount is that big, and a double would lose its cents
};

// One rule for every file reader:
// - blanks around the text, and between a sign or currency and the digits, are ignored;
//   one pair of double quotes around the whole text is dropped;
// - a minus before or after the number, or parentheses around it, make it negative; only
//   one of them may be used, and a plus only alone;
// - one currency sign (any currency symbol: $ EUR-sign, pound, yen, ...) or one three-letter
//   upper-case code (USD) before or after the number is dropped;
// - "," separates thousands and must stand between groups of three digits of the whole
//   part ("12,34" is not a number: it might mean 12.34);
// - "." is the only decimal mark; an exponent (1.5E-05) is allowed;
// - anything else ("&HFF", "12abc", "1.234,50", "--5") is not a number.
// Answers nothing for a text that is not an amount, with the reason in *fault.
std::optional<FileAmount> ReadFileAmount(const QString& text, FileAmountFault* fault = nullptr);

} // namespace vb
