#pragma once
// What a review row that moves shares without money (a transfer in or out) says it will book:
// against the entity's transfer clearing account, or, for shares out without one, their basis as
// a loss.
#include <QString>

namespace mv {

// What a transfer row will book, for its memo ("" for other rows, and for a transfer in without a
// clearing account, which comes up unticked saying why).
QString TransferRowNote(int row);
// After the load: each transfer row not posted or matched says in its memo what it will book.
void ShowTransferRowNotes();

} // namespace mv
