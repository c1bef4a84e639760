/*
 * Holds the selection in one function-local static, so callers and the window share it without
 * passing it around. Marks are set either from a preset code looked up in CurCOAIdx or from the
 * nodes a registered reader returns. Both index by chart position, so marks fit only the chart
 * order they were made from.
 */
#include "accounts/chartwin/coasel.h"

#include "accounts/chartwin/chart_data.h"
#include "engine/rows/trn_engine.h"

namespace mv {

namespace {
std::function<std::vector<COASelNode>()>& NodeReader() {
    static std::function<std::vector<COASelNode>()> reader;
    return reader;
}
} // namespace

COASelState& COASel() {
    static COASelState state;
    return state;
}

// The chosen code and name survive a reset.
void ResetCOASel() {
    COASel().RowSelected.assign(2, false);
    COASel().SingleSelect = false;
}

void SizeCOASel(qint32 count) {
    // Positions count from 1, so a count of 5 needs six flags, 0 to 5; a negative count leaves
    // one.
    COASel().RowSelected.assign(size_t(std::max<qint32>(count, 0)) + 1, false);
}

void LetCOASelSingle(bool single) {
    COASel().SingleSelect = single;
}
bool GetCOASelSingle() {
    return COASel().SingleSelect;
}
void LetCOASelCode(qint32 code) {
    COASel().ChosenCode = code;
}
qint32 GetCOASelCode() {
    return COASel().ChosenCode;
}
QString GetCOASelName() {
    return COASel().ChosenName;
}

void MarkCOASelCode() {
    COASelState& s = COASel();
    if (s.ChosenCode <= 0) return;
    const qint32 count = ChartCount(CurCOAIdx);
    for (qint32 p = 1; p <= count && size_t(p) < CurCOAIdx.Account_Code.size(); ++p) {
        if (CurCOAIdx.Account_Code[size_t(p)] != s.ChosenCode) continue;
        // Too short a list is rebuilt, which drops earlier marks.
        if (s.RowSelected.size() <= size_t(p)) s.RowSelected.assign(size_t(count) + 1, false);
        s.RowSelected[size_t(p)] = true;
        return;
    }
}

bool IsCOARowSelected(qint32 position) {
    const auto& flags = COASel().RowSelected;
    if (position < 0 || size_t(position) >= flags.size()) return false;
    return flags[size_t(position)];
}

void CollectCOASel() {
    // Calling an empty std::function would throw.
    if (!NodeReader()) return;
    const std::vector<COASelNode> nodes = NodeReader()();
    COASelState& s = COASel();
    const qint32 last = nodes.empty() ? 0 : nodes.back().position;
    if (s.RowSelected.size() <= size_t(last)) s.RowSelected.assign(size_t(last) + 1, false);
    for (const COASelNode& n : nodes) {
        if (n.position < 0) continue;
        // Nodes may come out of position order; resize keeps the marks already copied.
        if (s.RowSelected.size() <= size_t(n.position)) s.RowSelected.resize(size_t(n.position) + 1, false);
        s.RowSelected[size_t(n.position)] = n.marked;
        // With several marked nodes, the last one wins.
        if (s.SingleSelect && n.marked) {
            s.ChosenName = n.text;
            if (size_t(n.position) < CurCOAIdx.Account_Code.size())
                s.ChosenCode = CurCOAIdx.Account_Code[size_t(n.position)];
        }
    }
}

// An empty function unregisters the reader, and CollectCOASel then changes nothing.
void SetCOASelNodeReader(std::function<std::vector<COASelNode>()> reader) {
    NodeReader() = std::move(reader);
}

} // namespace mv
