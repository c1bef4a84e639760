#pragma once
// Word splitting of the command line, field splitting at a delimiter (statement lines,
// account-id and pattern lists), and wildcard matching of symbols and names.
#include <QString>
#include <QStringList>

namespace mv {

// The caller's array holds words at 1 to count (0 unused); it grows to 0..count when
// smaller and keeps what it held above count. A blank text clears every element.
// Blank-separated words; a word that begins with a double quote runs to the next one.
void ParseWords(const QString& text, int& count, QStringList& words);
// Fields at a delimiter of any length; a double-quoted field may hold delimiters.
void ParseDelim(const QString& text, long& count, QStringList& parts, const QString& delimiter);

// Whether the whole text (blanks around it ignored) matches the wildcard pattern, without
// regard to case. An invalid pattern gives false and, until the user declines further
// messages, a message.
// The Like messages come again (a new run; tests).
void ResetLikeMessages();
bool LikeMatch(const QString& text, const QString& pattern);
// The pattern, or any pattern of a list separated by commas or blanks.
bool MatchPatternList(const QString& text, const QString& pattern);

} // namespace mv
