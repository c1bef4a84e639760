#pragma once
// A valuation typed for one month of a holding, carried on past its year.
#include <QDate>

#include <optional>

namespace mv {

// After the year's own months took a typed price or valuation date from `month` on (the later
// months up to the first one holding a later date): when that carry reached December, it goes on
// into every later year's months and the Accounts row (the latest year's December), by the same
// rule: up to the first month holding a later valuation date than the reference (the month's
// date for a typed price, the typed date for a typed date). Only what was typed moves. `price`
// is signed as stored. A date emptied (an invalid `date`) is carried like a typed one, over the
// months that held the date it took away (`cleared`). Inside the caller's unit; false when a
// write failed.
bool CarryTypedValuation(qint32 account, int year, int month, std::optional<double> price,
                         std::optional<QDate> date, const QDate& cleared = QDate());

} // namespace mv
