#include "engine/record/earlier_line_parts.h"

#include <cstdlib>

namespace mv {

bool WholeOfAnotherFitIdBesideEarlierLine(const TrnIdentity& t, std::size_t rowCount, const StatementBooking& r) {
    // A whole line of an earlier version: no own ID, not a split's line, its amount its whole.
    if (!t.dated.earlier || t.id.startsWith(QLatin1String("F:")) || rowCount != 1 || t.part || t.partOf ||
        t.rowsCents != t.cents || t.cents == 0)
        return false;
    // Booked whole under a FITID for a transaction of another amount of its direction.
    return r.held && r.trnId.startsWith(QLatin1String("F:")) && r.cents == r.trnCents && r.trnCents != 0 &&
           r.trnCents != t.cents && (r.trnCents < 0) == (t.cents < 0);
}

} // namespace mv
