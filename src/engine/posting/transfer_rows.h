#pragma once
// What a review row that moves shares without money (a transfer in or out) says it will book:
// against the entity's transfer clearing account (without one it comes up unticked saying so).
// A spin-off's shares in are not booked: no statement tells which holding their basis comes out
// of, and booked against the clearing account their basis would stay in the parent's lots too.
#include <QString>

namespace mv {

// What a transfer row will book, for its memo ("" for other rows, and for a transfer in without a
// clearing account, which comes up unticked saying why).
QString TransferRowNote(int row);
// After the load: each transfer row not posted or matched says in its memo what it will book.
void ShowTransferRowNotes();

} // namespace mv
