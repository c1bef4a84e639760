#pragma once
// Small text operations shared by the windows, the statement readers and the table modules:
// caption ampersands, search and replace, fields, trimming and masking, name capitalisation,
// an index sort and path pieces. Positions are 1-based; comparisons go by character code.
#include <QString>

#include <vector>

class QAbstractButton;
class QAction;
class QLabel;

namespace mv {

// The line break of the program's message texts and of the files it writes for other programs.
inline const QString kCrLf = QStringLiteral("\r\n");

// Captions: a single "&" marks the accelerator letter, "&&" shows one "&".
QString StripAmpersands(const QString& text);
QString EscapeAmpersand(const QString& text);
// The upper-cased accelerator letter's code of an enabled control's caption; -1 when the
// control is disabled or the caption has no accelerator.
int AccelKeyOf(const QString& caption, bool enabled);
int AccelKeyOf(const QAbstractButton* control);
int AccelKeyOf(const QAction* control);
// The letter after the first "&" of a caption, upper-cased (none when nothing follows one).
QChar AccelLetterOf(const QString& caption);
QString LabelCaptionText(const QLabel* label); // first "&" removed
QString LabelCaptionText(const QString& caption);
QString MenuCaptionText(const QAction* item); // the caption as plain text
QString CaptionText(const QString& text);     // the same rule on a caption text

// Search, replace and strip.
QString ReplaceChar(const QString& text, QChar ch, const QString& replacement);
QString ReplaceStr(const QString& text, const QString& search, const QString& replacement);
QString StripStr(QString& text, const QString& search); // also updates text
QString StripAll(const QString& text, const QString& search);
QString UnescapeAmp(const QString& text);
QString LinesToCommaList(const QString& text);
QString TabsToCommaList(const QString& text);
QString NullsToBlanks(const QString& text);
QString NullTerm(const QString& text);
QString RemoveDigits(const QString& text);
QString TrimTrailingDot(const QString& text);
QString StripQuotes(const QString& text);

// Fields and pieces.
QString NthField(const QString& text, long n, const QString& delimiter);
QString TextBeforeLastBlank(const QString& text);
QString TextBeforeHyphen(const QString& text);
QString JoinWithBlank(const QString& first, const QString& second);
QString MaskChars(const QString& text);

// Names (the switches of slots 96 and 97 keep account and payee names as typed).
QString ProperCase(const QString& text);
QString ProperByOption(const QString& text);
QString UCaseByOption(const QString& text);

// Paths and file names; the folder separator is the backslash.
QString JoinPath(const QString& folder, const QString& name);
QString BuildPath(const QString& folder, const QString& name);
QString FolderOfPath(const QString& path);
QString FileOfPath(const QString& path);
QString TextAfterLast(const QString& text, QChar ch);
QString DotExtension(const QString& fileName);
QString DialogFilterItem(const QString& pattern);

// Reorders index[1..count] so that strings[index[1]], strings[index[2]], ... ascend by
// character code; the strings do not move and equal strings are never swapped.
void SortStrIndex(const std::vector<QString>& strings, std::vector<long>& index, long count);

} // namespace mv
