/*
 * Compares a text with a wildcard pattern. Compile turns the pattern into tokens, or refuses it
 * when a list is not closed or a range runs backwards. LikeCompare then carries a row of flags
 * through the text one character at a time, so the work grows with text length times token count,
 * however many stars there are. Like reduces the answer to a bool.
 */
#include "platform/vb/vb_like.h"

#include <utility>
#include <vector>

namespace vb {

namespace {

struct Token {
    enum Kind { Char, Any, Star, Digit, List, Empty } kind = Char;
    QChar ch;
    bool negate = false;
    // A single character is stored as a range whose two ends are equal.
    std::vector<std::pair<QChar, QChar>> ranges;

    bool Matches(QChar c) const {
        switch (kind) {
        case Char:
            return c == ch;
        case Any:
            return true;
        case Digit:
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        case List: {
            bool in = false;
            for (const auto& [lo, hi] : ranges)
                if (c >= lo && c <= hi) in = true;
            return in != negate;
        }
        // Star and Empty do not come here: LikeCompare handles the first itself and drops the
        // second.
        default:
            return false;
        }
    }
};

bool Compile(const QString& pattern, std::vector<Token>& tokens) {
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        Token t;
        if (c == QLatin1Char('?'))
            t.kind = Token::Any;
        else if (c == QLatin1Char('*'))
            t.kind = Token::Star;
        else if (c == QLatin1Char('#'))
            t.kind = Token::Digit;
        else if (c == QLatin1Char('[')) {
            // The first "]" ends the list, so a list cannot contain one.
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) return false;
            QString list = pattern.mid(i + 1, close - i - 1);
            i = close;
            if (list.isEmpty()) {
                t.kind = Token::Empty;
                tokens.push_back(t);
                continue;
            }
            t.kind = Token::List;
            if (list.startsWith(QLatin1Char('!'))) {
                t.negate = true;
                list.remove(0, 1);
            }
            for (qsizetype k = 0; k < list.size(); ++k) {
                const QChar lo = list.at(k);
                // A "-" makes a range only between two characters; first or last in the list it
                // stands for itself, as in "[a-]".
                if (k + 2 < list.size() && list.at(k + 1) == QLatin1Char('-')) {
                    const QChar hi = list.at(k + 2);
                    if (hi < lo) return false;
                    t.ranges.emplace_back(lo, hi);
                    k += 2;
                } else {
                    t.ranges.emplace_back(lo, lo);
                }
            }
        } else {
            t.kind = Token::Char;
            t.ch = c;
        }
        tokens.push_back(t);
    }
    return true;
}

} // namespace

LikeResult LikeCompare(const QString& text, const QString& pattern, Qt::CaseSensitivity caseSensitivity) {
    const bool fold = caseSensitivity == Qt::CaseInsensitive;
    // Text and pattern are both lowered, the pattern before compiling, so that "[A-Z]" becomes
    // "[a-z]" and still fits.
    const QString s = fold ? text.toLower() : text;
    std::vector<Token> all;
    if (!Compile(fold ? pattern.toLower() : pattern, all)) return LikeResult::InvalidPattern;
    std::vector<Token> tokens;
    // An empty list matches no characters at all, so "a[]b" fits "ab".
    for (const Token& t : all)
        if (t.kind != Token::Empty) tokens.push_back(t);

    // match[j] after consuming i characters: whether tokens[0..j) can match s[0..i).
    const size_t n = static_cast<size_t>(s.size());
    const size_t m = tokens.size();
    std::vector<char> prev(m + 1, 0), cur(m + 1, 0);
    prev[0] = 1;
    // Before any text is read, only a run of leading stars can match.
    for (size_t j = 1; j <= m; ++j)
        prev[j] = prev[j - 1] && tokens[j - 1].kind == Token::Star;
    for (size_t i = 1; i <= n; ++i) {
        cur[0] = 0;
        const QChar c = s.at(static_cast<qsizetype>(i - 1));
        for (size_t j = 1; j <= m; ++j) {
            const Token& t = tokens[j - 1];
            // A star either takes nothing (cur[j - 1]) or takes this character too (prev[j]).
            if (t.kind == Token::Star)
                cur[j] = cur[j - 1] || prev[j];
            else
                cur[j] = prev[j - 1] && t.Matches(c);
        }
        std::swap(prev, cur);
    }
    // The last swap left the final row in prev; for an empty text it is still the starting row.
    return prev[m] ? LikeResult::Match : LikeResult::NoMatch;
}

bool Like(const QString& text, const QString& pattern, bool* invalid, Qt::CaseSensitivity caseSensitivity) {
    const LikeResult r = LikeCompare(text, pattern, caseSensitivity);
    // An invalid pattern also returns false, so this flag alone tells it from a mismatch.
    if (invalid) *invalid = r == LikeResult::InvalidPattern;
    return r == LikeResult::Match;
}

} // namespace vb
