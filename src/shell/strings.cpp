/*
 * Small text functions that mostly take a string and return a changed copy; StripStr also changes
 * its argument, and SortStrIndex reorders the caller's index. Two ways of counting meet here: the
 * vb functions count positions from 1 and return 0 for no match, while QString counts from 0 and
 * returns -1, so each function has to keep to the convention of the search it used. Several
 * functions build on others, such as the caption functions on LabelCaptionText and the comma lists
 * on ReplaceStr. ProperByOption and UCaseByOption also depend on the shared SysSettings.
 */
#include "shell/strings.h"

#include "platform/vb/vb_number.h"
#include "platform/vb/vb_text.h"
#include "shell/globals.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>

#include <algorithm>

namespace mv {

using vb::InStr;
using vb::Left;
using vb::Mid;

// For example, "Save && E&xit" becomes "Save & Exit": the first "&" of the pair goes, the second
// moves into its place and is passed over, and the one before "x" goes.
QString StripAmpersands(const QString& text) {
    if (!text.contains(QLatin1Char('&'))) return text;
    QString s = text;
    // After a deletion the character that moves into place is not examined, so "&&" keeps
    // one "&" and an "&" before a blank or at the end stays.
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('&') && s.at(i + 1) != QLatin1Char(' ')) s.remove(i, 1);
    }
    return s;
}

// Doubles each "&" so that a caption shows it instead of taking it as an accelerator mark: "R&D"
// becomes "R&&D".
QString EscapeAmpersand(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        out.append(c);
        if (c == QLatin1Char('&')) out.append(c);
    }
    return out;
}

// p counts from 1 while at() counts from 0, so at(p) is the character after the "&". In "E&xit" p
// is 2 and at(2) is "x", which gives the code of "X", 88.
int AccelKeyOf(const QString& caption, bool enabled) {
    int p = InStr(caption, QStringLiteral("&"));
    if (!enabled || p == 0) return -1;
    // A doubled "&" is shown text, so the search goes on behind the pair. In "A&&B&C" the pair
    // starts at 2, the search from 4 finds 5, and the letter is "C".
    if (Mid(caption, p + 1, 1) == QLatin1String("&")) {
        p = InStr(p + 2, caption, QStringLiteral("&"));
        if (p == 0) return -1;
    }
    // An "&" at the very end has no letter after it, and at(p) would read past the text.
    if (p >= caption.size()) return -1;
    return caption.at(p).toUpper().unicode();
}

int AccelKeyOf(const QAbstractButton* control) {
    return control ? AccelKeyOf(control->text(), control->isEnabled()) : -1;
}

int AccelKeyOf(const QAction* control) {
    return control ? AccelKeyOf(control->text(), control->isEnabled()) : -1;
}

// Unlike AccelKeyOf, this takes the first "&" as it comes and does not pass over a doubled one, so
// "A&&B" gives "&".
QChar AccelLetterOf(const QString& caption) {
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp + 1 >= caption.size()) return QChar();
    return caption.at(amp + 1).toUpper();
}

QString LabelCaptionText(const QString& caption) {
    QString s = caption;
    const qsizetype p = s.indexOf(QLatin1Char('&'));
    if (p >= 0) s.remove(p, 1);
    return s;
}

QString LabelCaptionText(const QLabel* label) {
    return label ? LabelCaptionText(label->text()) : QString();
}

// Works in steps: "&Print && Save..." first loses its accelerator mark, then one "&" of the
// remaining pair, then the dots, and ends as "Print & Save". Only the first "..." is removed.
QString CaptionText(const QString& text) {
    QString s = LabelCaptionText(text);
    if (s.contains(QLatin1String("&&"))) s.remove(s.indexOf(QLatin1Char('&')), 1);
    const qsizetype dots = s.indexOf(QLatin1String("..."));
    if (dots >= 0) s.remove(dots, 3);
    return s;
}

QString MenuCaptionText(const QAction* item) {
    return item ? CaptionText(item->text()) : QString();
}

// Only the first character of replacement is used, so the length never changes. An empty
// replacement leaves the text as it is; it does not delete ch.
QString ReplaceChar(const QString& text, QChar ch, const QString& replacement) {
    if (replacement.isEmpty()) return text;
    QString s = text;
    const QChar with = replacement.at(0);
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s.at(i) == ch) s[i] = with;
    return s;
}

// Copies the stretches between matches into a new string and goes on behind each match in the
// source. Inserted text is never searched again, so replacing "a" with "aa" ends. An empty search
// must return early, as it would match without moving forward.
QString ReplaceStr(const QString& text, const QString& search, const QString& replacement) {
    if (search.isEmpty()) return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(search, from);
        if (at < 0) break;
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        from = at + search.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

// Removes the first match only, in the caller's own string, and returns the result as well.
QString StripStr(QString& text, const QString& search) {
    if (!search.isEmpty()) {
        const qsizetype at = text.indexOf(search);
        if (at >= 0) text.remove(at, search.size());
    }
    return text;
}

// Searches from the start after each removal, so a match formed by the joined ends goes too:
// stripping "ab" from "aabb" leaves "ab" and then nothing, where ReplaceStr with an empty
// replacement would stop at "ab".
QString StripAll(const QString& text, const QString& search) {
    if (search.isEmpty()) return text;
    QString s = text;
    for (qsizetype at = s.indexOf(search); at >= 0; at = s.indexOf(search))
        s.remove(at, search.size());
    return s;
}

// Undoes one level only, since ReplaceStr does not look at its own output: "&amp;amp;" becomes
// "&amp;".
QString UnescapeAmp(const QString& text) {
    return ReplaceStr(text, QStringLiteral("&amp;"), QStringLiteral("&"));
}

namespace {
// A closing line break or tab turns into a comma with no item after it. Just one is dropped, so
// "a,," keeps one comma and its empty last item.
QString DropOneTrailingComma(QString s) {
    if (s.endsWith(QLatin1Char(','))) s.chop(1);
    return s;
}
} // namespace

QString LinesToCommaList(const QString& text) {
    return DropOneTrailingComma(ReplaceStr(text, QStringLiteral("\r\n"), QStringLiteral(",")));
}

QString TabsToCommaList(const QString& text) {
    return DropOneTrailingComma(ReplaceStr(text, QStringLiteral("\t"), QStringLiteral(",")));
}

QString NullsToBlanks(const QString& text) {
    QString s = text;
    return s.replace(QChar(0), QLatin1Char(' '));
}

// Text without a null character gives an empty string, not the whole text, so this suits only text
// that carries its terminator.
QString NullTerm(const QString& text) {
    const qsizetype at = text.indexOf(QChar(0));
    return at <= 0 ? QString() : text.left(at);
}

QString RemoveDigits(const QString& text) {
    QString out;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) out.append(c);
    return out;
}

QString TrimTrailingDot(const QString& text) {
    return text.endsWith(QLatin1Char('.')) ? text.left(text.size() - 1) : text;
}

// The order matters: at each end the single quote is tested before the double one. '"abc"'
// therefore loses both layers, while "'abc'" loses only the double quotes. Each end is handled by
// itself, so a quote on one side alone is also removed.
QString StripQuotes(const QString& text) {
    QString s = vb::Trim(text);
    if (s.startsWith(QLatin1Char('\''))) s.remove(0, 1);
    if (s.startsWith(QLatin1Char('"'))) s.remove(0, 1);
    if (s.endsWith(QLatin1Char('\''))) s.chop(1);
    if (s.endsWith(QLatin1Char('"'))) s.chop(1);
    return s;
}

// The added delimiter closes the last field, so it needs no special case. For field 2 of "a,b,c"
// the first round finds the comma at 2, the second starts at 3 and finds 4, and one character from
// 3 is "b". A number past the last field gives an empty string.
QString NthField(const QString& text, long n, const QString& delimiter) {
    if (n <= 0 || delimiter.isEmpty()) return QString();
    const QString s = vb::Trim(text) + delimiter;
    int p = 0;
    int start = 0;
    for (long k = 0; k < n; ++k) {
        start = p + 1;
        p = InStr(start, s, delimiter);
        if (p == 0) return QString();
    }
    return Mid(s, start, p - start);
}

QString TextBeforeLastBlank(const QString& text) {
    const int p = vb::InStrRev(text, QStringLiteral(" "));
    return p == 0 ? QString() : Left(text, p - 1);
}

// Without a hyphen the whole text comes back untrimmed, whereas TextBeforeLastBlank gives an empty
// string when it finds no blank.
QString TextBeforeHyphen(const QString& text) {
    const int p = InStr(text, QStringLiteral("-"));
    return p == 0 ? text : vb::Trim(Left(text, p - 1));
}

QString JoinWithBlank(const QString& first, const QString& second) {
    if (first.isEmpty()) return second;
    if (second.isEmpty()) return first;
    return first + QLatin1Char(' ') + second;
}

// Blanks are masked as well, and the length and punctuation stay: "AB-12 C" becomes "XX-XXXX".
QString MaskChars(const QString& text) {
    static const QString keep = QStringLiteral("-.,+&/#");
    QString s = text;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!keep.contains(s.at(i))) s[i] = QLatin1Char('X');
    return s;
}

// Everything is lowered first, so capitals inside a word are lost: "IBM" becomes "Ibm", and "AT&T
// CORP." becomes "At&T Corp.". Hyphens and apostrophes do not start a new word.
QString ProperCase(const QString& text) {
    static const QString breaks = QStringLiteral("/? .,&");
    QString s = text.toLower();
    if (s.isEmpty()) return s;
    s[0] = s.at(0).toUpper();
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (breaks.contains(s.at(i))) s[i + 1] = s.at(i + 1).toUpper();
    return s;
}

QString ProperByOption(const QString& text) {
    return SysSettings[97] != 0 ? text : ProperCase(text);
}

QString UCaseByOption(const QString& text) {
    return SysSettings[96] != 0 ? text : text.toUpper();
}

// A folder and a name joined by one separator: "/", except that a stored Windows-style
// folder keeps its "\\".
QString JoinPath(const QString& folder, const QString& name) {
    // A separator already at the end is used as it is, so "C:\" does not get a second one.
    if (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))) return folder + name;
    const bool windowsStyle = folder.contains(QLatin1Char('\\')) && !folder.contains(QLatin1Char('/'));
    return folder + (windowsStyle ? QLatin1Char('\\') : QLatin1Char('/')) + name;
}

QString BuildPath(const QString& folder, const QString& name) {
    return JoinPath(folder, name);
}

// The closing backslash stays on the folder, so this result followed by FileOfPath's gives the
// path again. A path with no backslash has an empty folder and is all file name.
QString FolderOfPath(const QString& path) {
    const qsizetype at = path.lastIndexOf(QLatin1Char('\\'));
    return at < 0 ? QString() : path.left(at + 1);
}

QString FileOfPath(const QString& path) {
    const qsizetype at = path.lastIndexOf(QLatin1Char('\\'));
    return at < 0 ? path : path.mid(at + 1);
}

QString TextAfterLast(const QString& text, QChar ch) {
    const qsizetype at = text.lastIndexOf(ch);
    return at < 0 ? QString() : text.mid(at + 1);
}

// A name without a dot gives "." alone, and "a.tar.gz" gives ".gz".
QString DotExtension(const QString& fileName) {
    if (fileName.isEmpty()) return QString();
    return QLatin1Char('.') + TextAfterLast(fileName, QLatin1Char('.'));
}

// The result starts with a blank because the description is put in front of it: "*.txt" gives "
// (*.txt)|*.txt".
QString DialogFilterItem(const QString& pattern) {
    return QStringLiteral(" (") + pattern + QStringLiteral(")|") + pattern;
}

// A comb sort with passes that alternate in direction, finished by insertion. Slot 0 is not used,
// so index needs count + 1 entries, each a valid position in strings. Equal strings are not
// swapped with each other, but swaps over a gap can still change their order.
void SortStrIndex(const std::vector<QString>& strings, std::vector<long>& index, long count) {
    if (count < 2) return;
    const auto greater = [&](long i, long j) { return strings[index[i]] > strings[index[j]]; };
    const auto swap = [&](long i, long j) { std::swap(index[i], index[j]); };
    // The gap starts at a third of the count and shrinks by 0.69 after each pass. For 10 entries
    // the upward pass uses 3, the downward pass 2, and the next gap of 1 ends the loop.
    long gap = vb::CLng(count / 3.0);
    for (;;) {
        if (gap < 1) gap = 1;
        for (long i = 1; i <= count - gap; ++i)
            if (greater(i, i + gap)) swap(i, i + gap);
        if (gap == 1) break;
        const long gap2 = std::max(1L, static_cast<long>(vb::CLng(gap * 0.69)));
        for (long i = count - gap2; i >= 1; --i)
            if (greater(i, i + gap2)) swap(i, i + gap2);
        gap = vb::CLng(gap2 * 0.69);
        if (gap <= 1) break;
    }
    // Final insertion pass.
    for (long i = 1; i <= count - 1; ++i) {
        // Entries 1 to i are in order here. A smaller entry at i + 1 is swapped in and moved down
        // until its neighbour is not greater; this pass guarantees the final order, and the gap
        // passes only shorten its work.
        if (!greater(i, i + 1)) continue;
        swap(i, i + 1);
        for (long k = i; k > 1 && greater(k - 1, k); --k)
            swap(k - 1, k);
    }
}

} // namespace mv
