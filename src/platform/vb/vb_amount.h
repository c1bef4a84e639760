#pragma once
// Amounts and quantities as files write them (statements, broker files, the program's own
// files), read the same way whatever the desktop's locale. Only what a user types follows
// the locale; a file keeps its own format.
#include <QString>
#include <QStringView>

#include <optional>

namespace vb {

struct FileAmount {
    double value = 0;
    // The plain form the grids and SQL take: "-" when negative, the digits without
    // separators, "." and the decimals as written ("(1,234.50)" gives "-1234.50"). A text
    // already in that form is handed back as it is (no copy made).
    QString text;
    // The currency sign or code written beside the number ("$", "USD"), "" when none: the
    // caller decides whether it is the file's own.
    QString currency;
};

enum class FileAmountFault {
    None,
    Empty,        // nothing but blanks (or an empty pair of quotes)
    NotANumber,   // anything the rule below does not allow
    TooLarge,     // 1E15 or more: no amount is that big, and a double would lose its cents
    UnclearComma, // a lone comma that may be the decimal mark or a thousands separator ("12,34")
};

// Which mark a file's format gives the decimals.
enum class FileDecimalMark {
    // "." (every file but OFX): "," separates thousands.
    Point,
    // "." or "," (OFX allows both, and has no thousands separator): a lone comma is the
    // decimal mark.
    PointOrComma,
};

// One rule for every file reader:
// - blanks around the text, and between a sign or currency and the digits, are ignored;
//   one pair of double quotes around the whole text is dropped;
// - a minus before or after the number, or parentheses around it, make it negative; only
//   one of them may be used, and a plus only alone;
// - one currency sign (any currency symbol: $ EUR-sign, pound, yen, ...) or one three-letter
//   upper-case code (USD) before or after the number is taken apart (FileAmount::currency);
// - the decimal mark and the thousands separators: where a number holds both "," and ".",
//   the last of them is the decimal mark and comes once, the other separates groups of three
//   digits of the whole part ("1,234.56" and "1.234,56" are both 1234.56); "." alone is the
//   decimal mark, and comes once; "," alone separates thousands where it stands between groups
//   of three ("1,234", "1,234,567") and is the decimal mark after a whole part of 0 ("0,50"),
//   else it is unclear ("12,34" might mean 12.34). Where the format says so
//   (FileDecimalMark::PointOrComma: OFX, which has no thousands separator) "," alone is the
//   decimal mark, and comes once;
// - an exponent (1.5E-05) is allowed;
// - anything else ("&HFF", "12abc", "1.23,45", "--5") is not a number.
// Answers nothing for a text that is not an amount, with the reason in *fault. A single
// pass; a text already plain is read without a copy.
std::optional<FileAmount> ReadFileAmount(const QString& text, FileAmountFault* fault = nullptr,
                                         FileDecimalMark mark = FileDecimalMark::Point);

// The text is already an amount's plain form ("-" and digits with at most one ".", nothing
// around them) of at most maxDigits digits, the form nearly every statement writes: it reads
// the same by every rule, and needs no second look.
bool IsPlainFileAmount(QStringView text, int maxDigits);

} // namespace vb
