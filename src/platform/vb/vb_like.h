#pragma once
// The classic Like operator: "?" one character, "*" any run (also none), "#" one digit,
// "[list]" one character of the list (with ranges such as a-z), "[!list]" one character not
// in it; every other character matches itself. The whole text must match.
#include <QString>

namespace vb {

enum class LikeResult { NoMatch, Match, InvalidPattern };

// Inside a list "-" at its start or end is a plain hyphen, "[" "?" "*" "#" are plain
// characters, and "[]" matches nothing (it is skipped). A "[" without its "]", or a range
// whose ends are in descending order, makes the pattern invalid (error 93). Comparison is
// by character code unless caseSensitivity says otherwise.
LikeResult LikeCompare(const QString& text, const QString& pattern,
                       Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive);

// True on a match; false on no match or an invalid pattern (then *invalid is set).
bool Like(const QString& text, const QString& pattern, bool* invalid = nullptr,
          Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive);

} // namespace vb
