/*
 * Splits text into words or delimited fields and tests text against wildcard patterns. Both
 * splitters add a terminator to the trimmed text, then cut one piece at a time from the front
 * until nothing is left, storing from index 1. MatchPatternList uses ParseDelim to break up a list
 * and LikeMatch to test each entry. The switch that silences pattern messages is shared by every
 * LikeMatch call until ResetLikeMessages.
 */
#include "shell/words.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_like.h"
#include "platform/vb/vb_runtime.h"
#include "platform/vb/vb_text.h"

namespace mv {

namespace {

const QString kQuote = QStringLiteral("\"");

// Set once the user declines further pattern messages; never cleared during a run.
bool g_likeMessagesOff = false;

// An array of one element or none has only the unused slot 0, so there is nothing to clear.
void ClearAll(QStringList& words) {
    if (words.size() > 1)
        for (QString& w : words)
            w.clear();
}

void Store(QStringList& words, int index, const QString& value) {
    while (words.size() <= index)
        words.append(QString());
    words[index] = value;
}

} // namespace

void ParseWords(const QString& text, int& count, QStringList& words) {
    count = 0;
    if (vb::Trim(text).isEmpty()) {
        ClearAll(words);
        return;
    }
    // The added blank ends the last word too, so the loop needs no special case for it.
    QString s = vb::Trim(text) + QLatin1Char(' ');
    while (!s.isEmpty()) {
        const int b = vb::InStr(s, QStringLiteral(" "));
        const int q = vb::InStr(s, kQuote);
        int end = b;
        if (q > 0 && q < b) {
            const int q2 = vb::InStr(q + 1, s, kQuote);
            if (q2 > 0) {
                end = q2;
                // For "b c" d with the quotes typed, the closing quote is at 5. Dropping the
                // opening one moves it to 4, and the three characters before it, b c, are the
                // word.
                if (q == 1) {
                    s.remove(0, 1);
                    end = q2 - 1;
                }
            }
        }
        ++count;
        Store(words, count, vb::Left(s, end - 1));
        s = vb::LTrim(s.mid(end));
    }
}

void ParseDelim(const QString& text, long& count, QStringList& parts, const QString& delimiter) {
    count = 0;
    if (vb::Trim(text).isEmpty()) {
        ClearAll(parts);
        return;
    }
    if (delimiter.isEmpty()) {
        // No delimiter: the whole text is the one field.
        count = 1;
        Store(parts, 1, vb::Trim(text));
        return;
    }
    QString s = vb::Trim(text) + delimiter;
    while (!s.isEmpty()) {
        const int d = vb::InStr(s, delimiter);
        const int q = vb::InStr(s, kQuote);
        int end = d;
        int skip = 0;
        if (q > 0 && q < d) {
            const int q2 = vb::InStr(q + 1, s, kQuote);
            if (q2 > 0) {
                // For "a,b",c the quotes are at 1 and 5. After the cut end is 4, the field is a,b
                // and skip carries the next start past the closing quote as well as the comma.
                s.remove(0, q);
                end = q2 - q;
                skip = 1;
            }
        }
        ++count;
        Store(parts, static_cast<int>(count), vb::Left(s, end - 1));
        s = vb::LTrim(s.mid(end + static_cast<int>(delimiter.size()) + skip - 1));
    }
}

void ResetLikeMessages() {
    g_likeMessagesOff = false;
}

bool LikeMatch(const QString& text, const QString& pattern) {
    const vb::LikeResult r = vb::LikeCompare(vb::Trim(text).toLower(), pattern.toLower());
    if (r != vb::LikeResult::InvalidPattern) return r == vb::LikeResult::Match;
    if (!g_likeMessagesOff) {
        const QString message = QStringLiteral("Error:") + vb::ErrorDescription(vb::errInvalidPattern) +
                                vb::Str(vb::errInvalidPattern) +
                                QStringLiteral(" with Like function for strings(") + text + QLatin1Char(' ') +
                                pattern + QLatin1Char(')');
        // Asks whether to go on receiving such messages; anything but Yes silences them.
        const int answer =
            vb::MsgBox(message + vb::CrLf() + vb::CrLf() + QStringLiteral("Continue to receive messages?"),
                       vb::vbYesNoCancel | vb::vbDefaultButton1);
        if (answer != vb::vbYes) g_likeMessagesOff = true;
    }
    return false;
}

bool MatchPatternList(const QString& text, const QString& pattern) {
    // A bracketed set may itself hold blanks or commas, so such a pattern is not taken apart.
    if (pattern.contains(QLatin1Char('[')) && pattern.contains(QLatin1Char(']')))
        return LikeMatch(text, pattern);
    if (pattern.contains(QLatin1Char(' ')) || pattern.contains(QLatin1Char(','))) {
        QString list = pattern;
        list.replace(QLatin1Char(','), QLatin1Char(' '));
        // Apostrophes around entries become blanks too: 'A*','B*' gives the two patterns A* and
        // B*, because LTrim swallows the extra blanks between them.
        list.replace(QLatin1Char('\''), QLatin1Char(' '));
        long count = 0;
        QStringList items;
        ParseDelim(list, count, items, QStringLiteral(" "));
        for (long i = 1; i <= count; ++i)
            if (LikeMatch(text, items.at(static_cast<int>(i)))) return true;
        return false;
    }
    return LikeMatch(text, pattern);
}

} // namespace mv
