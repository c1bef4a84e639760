#pragma once
// The option chooser: a column of up to 21 option buttons with OK, Cancel and Help.
#include <QString>
#include <QStringList>

#include <vector>

namespace mv {

constexpr int kMaxOptButtons = 21;

// options[0] is the caption, options[1..count] the choices; hotKeys[i] the 1-based position
// of choice i's hot-key letter (0 or less: none; element 0 unused). Returns the 1-based choice
// selected, 0 when cancelled, when none is selected or when count exceeds 21 ("Max Opt
// Buttons Exceeded"). enabled false shows the choices greyed with OK disabled.
short ShowOptionBox(const QStringList& options, const std::vector<short>& hotKeys, short count,
                    short& defaultChoice, short& width, short& topRow, short& leftCol, bool enabled);
// Width clamped to 30..76; a left column of 0 becomes (81 - width) \ 2, then kept within
// 2..80 - width; rightCol = width + leftCol - 1.
void ClampOptionWidth(short& width, short& leftCol, short& rightCol);
// The caption with "&" before the character at the 1-based position (unchanged for 0 or less).
QString HotKeyCaption(const QString& text, int position);

} // namespace mv
