#pragma once
// The selection state of the Chart of Accounts Selection window, kept for the whole run: the
// mode (one row or several), the preset or chosen account code and name, and one mark per
// chart position. A caller prepares it, shows the window and reads the result afterwards;
// the window marks its nodes from it while loading and writes its marks back on Close.
#include <QString>

#include <functional>
#include <vector>

namespace mv {

struct COASelState {
    bool SingleSelect = false;
    qint32 ChosenCode = 0;
    QString ChosenName;
    std::vector<bool> RowSelected = std::vector<bool>(2, false);
};

COASelState& COASel();

void ResetCOASel();
void SizeCOASel(qint32 count);
void LetCOASelSingle(bool single);
bool GetCOASelSingle();
void LetCOASelCode(qint32 code);
qint32 GetCOASelCode();
QString GetCOASelName();
// Marks the row of the preset code in the program's chart index (CurCOAIdx).
void MarkCOASelCode();
bool IsCOARowSelected(qint32 position);
// Reads the marks of the open selection window's tree into the state; nothing without one.
void CollectCOASel();

// One node of the open window, in collection order: its position (absolute Tag), its mark
// and its text. The window registers the reader while it is open.
struct COASelNode {
    qint32 position = 0;
    bool marked = false;
    QString text;
};
void SetCOASelNodeReader(std::function<std::vector<COASelNode>()> reader);

} // namespace mv
