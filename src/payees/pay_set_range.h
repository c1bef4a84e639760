#pragma once
// The "Use Set Number" range that narrows the payee lists and the Prev/Next stepping to the
// payees of some set numbers: slots 47 (first set, 0 = no range) and 48 (last set) of
// SysSettings, for as long as the program runs.
#include <QString>

class QWidget;

namespace mv {

// Asks for the range in the edit box; on a valid OK both values are replaced, else both stay.
void AskSetNumberRange(short& firstSet, short& lastSet);
// "" without a range; "Set# 5", or "Set# 5 thru 9".
QString SetRangeCaption();
// True when the set number lies in the range in force.
bool SetNoInRange(qint32 setNo);
// Checks the text of the control txtSetNum of the window (the active window when none is
// given): -1 when it holds 0..9999, else a warning, the focus back in it, and 0.
int ValidSetNumText(QWidget* window = nullptr);

} // namespace mv
