/*
 * Remembers one program-wide range of rows, replaced whole whenever it is set.
 */
#include "splits/split_rows.h"

namespace mv {

namespace {

struct Range {
    int first = 0;
    int count = 0;
};

Range& R() {
    static Range range;
    return range;
}

} // namespace

void SetSplitRowRange(int firstRow, int rowCount) {
    R() = Range{firstRow, rowCount};
}

bool InSplitRowRange(int row) {
    // With first 5 and count 3, rows 5 to 7 pass; count 0 matches none.
    return R().first <= row && row < R().first + R().count;
}

int SplitRowFirst() {
    return R().first;
}

int SplitRowCount() {
    return R().count;
}

} // namespace mv
