#pragma once
// The Select Account list's entry points, declared apart so that finding a typed account
// (act_find), which opens the list, rests below the list itself (act_list).
#include <QString>

namespace mv {

// Select-security methods: 0 none, 1 FIFO, 2 LIFO, 3 Min Gain, 4 Max Gain, 5 Number of Shares.
// "Select Account", no symbol, no method.
qint32 SelectAct(qint32& position, const QString& text);
// position in: the index position to start at, or 0 to start at the text (or at the current
// account when the text is blank); out: the answer. The chosen account is left in CurAct.
qint32 SelectActwithTitle(qint32& position, const QString& text, QString& symbol, short& sortMethod,
                          const QString& title);

} // namespace mv
