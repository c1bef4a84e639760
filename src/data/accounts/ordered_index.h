#pragma once
// Maintenance of the ordered-index tables (AccountIdx, COAIdx, PayeeIdx): per entity, row
// Index_No 0 holds the count and rows 1 to count the entries in display order, without gaps.
// Inserting, removing and moving an entry renumbers the rows behind the change inside one
// database transaction: every attempt either commits the whole change or rolls it all back.
// A busy database is retried after 1, 2 and 3 seconds, then the user is asked. Any other
// error asks Abort, Retry or Ignore; all three roll the attempt back (Retry starts it again),
// so a half-renumbered index is never committed. The callers keep their lists in memory in
// step themselves, and only when the call reports a change.
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace mv {

// What one ordered-index table is, and the words its messages and traces use.
struct OrderedIndexMember {
    QString table;       // "COAIdx"
    QString countColumn; // column of row 0 that holds the count ("Account_Code")
    QString holdColumn;  // column a remove writes back to itself to hold the entry row
    // The first statement of an attempt: the entry's own rows. One for the insert, one for
    // the remove and the move. A ";" is added when the text does not end in one.
    std::function<QString(qint32 key)> insertLockQuery;
    std::function<QString(qint32 key)> lockQuery;
    // The entry's position, 0 when it is not listed. Runs inside the attempt's transaction.
    std::function<qint32(qint32 key)> find;
    // Whether a move stores its deletion (".Update " in the trace) before closing.
    bool updateAfterMoveDelete = false;
    // "COA index": "Database is currently busy. Trying to Add COA index. (" ...
    QString indexWord;
    // Last line of the Abort, Retry, Ignore box: "for GRPIDX".
    QString errorTail;
    // The box shown when a move finds its entry elsewhere, and the start of its trace line
    // (the table name and the key follow).
    QString movedText;
    QString movedTrace;
};

// The row a insert or move adds: the key and the columns after Entity_No and Index_No, in
// the order they are set and traced.
struct OrderedIndexEntry {
    qint32 key = 0;
    QList<QPair<QString, qint64>> columns;
};

// How a maintenance call ended.
enum class IndexResult {
    Changed,   // committed with the change made
    Unchanged, // nothing to do (already listed, not listed, position 0 or less)
    Refused,   // a move whose entry is no longer at the old position: rolled back
    Failed,    // the user gave up (No to the busy question, Abort or Ignore): rolled back
};
inline bool IndexChanged(IndexResult result) {
    return result == IndexResult::Changed;
}

// Inserts the entry at the position; rows from there on move up by shift, and the count
// grows by shift. An entry already listed is left alone.
IndexResult OrderedIndexInsertAt(const OrderedIndexMember& member, qint32 position,
                                 const OrderedIndexEntry& entry, qint16 shift);
// Removes the entry with the key; the rows after it move by shift (-1) and the count too.
// An entry that is not there (also when it vanished since the caller looked) is nothing to
// remove.
IndexResult OrderedIndexRemove(const OrderedIndexMember& member, qint32 key, qint16 shift);
// Moves the entry from oldPosition to newPosition; the rows between close up. `moved` is
// set by the position check only: true when the entry was not at oldPosition.
IndexResult OrderedIndexMove(const OrderedIndexMember& member, qint32 newPosition,
                             const OrderedIndexEntry& entry, qint32 oldPosition, bool& moved);

// The calls the windows make: an insert at a position of 0 or less, and a delete of an entry
// that is not listed, wait 1 second and change nothing; otherwise the insert moves the rows
// from the position on up by one and the delete closes up behind the entry.
IndexResult OrderedIndexAdd(const OrderedIndexMember& member, qint32 position,
                            const OrderedIndexEntry& entry);
IndexResult OrderedIndexDelete(const OrderedIndexMember& member, qint32 key);

// The entry of a table whose rows hold nothing but the key besides Entity_No and Index_No.
OrderedIndexEntry KeyOnlyEntry(const QString& keyColumn, qint32 key);

// A load that finds an entry out of order (another user may be renumbering the index) waits
// 1, 2, then 3 seconds and loads again: true, after the wait, while it may; then false, and the
// caller tells the user.
bool WaitToReload(int& retries);

// The error numbers a maintenance attempt treats as a busy database.
bool IsOrderedIndexBusy(int number);

} // namespace mv
