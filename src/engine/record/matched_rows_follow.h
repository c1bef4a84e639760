#pragma once
// Rows shown matched follow the books while they are under review: a booking a row was paired
// with that the suite's user, another user or another copy voided or deleted since is no longer
// shown as the row's. Asked wherever the window reads the books again (a tick, the Transaction
// Summary, the Post); never on a timer.
#include <QString>

#include <vector>

namespace mv {

// Where the books were written since the existing grid was read: each pair of rows shown matched
// whose bookings the books no longer hold as shown is undone (the other pairs and the grid's
// picture of the books stay as they are, for the Post's own check), and its unposted rows come
// back unticked, judged as a load judges them (a voided booking's tick asks first). The rows that
// came back, in grid order.
std::vector<int> MatchedRowsFollowBooks();
// What the status bar says of those rows.
QString MatchedRowsGoneText(const std::vector<int>& rows);

} // namespace mv
