#pragma once
// Rows shown matched follow the books while they are under review: a booking a row was paired
// with that the suite's user, another user or another copy voided or deleted since is no longer
// shown as the row's. Asked wherever the window reads the books again (a tick, the Transaction
// Summary, the Post); never on a timer.
#include <QString>

#include <vector>

namespace mv {

// The existing grid brought up to the books; where a matched row's pair is gone from it, the
// matching runs again (as after a Post), and each unposted row it no longer pairs comes back
// unticked and judged as a load judges it (a voided booking's tick asks first). The rows that
// came back, in grid order.
std::vector<int> MatchedRowsFollowBooks();
// What the status bar says of those rows.
QString MatchedRowsGoneText(const std::vector<int>& rows);

} // namespace mv
