#pragma once
// What one edit of a holding wrote, so that an undo takes back exactly that: the account's
// Balances rows (from a year on) and its Accounts row, read whole inside the edit's unit before
// and after it wrote, and the columns that differ.
#include "data/core/row_image.h"

#include <QDate>

#include <map>
#include <vector>

namespace mv {

// The rows of a holding as read in a unit: each year's Balances row from the year before
// `fromYear` on, and the Accounts row.
struct HoldingRows {
    qint32 account = 0;
    std::map<int, RowImage> years;
    RowImage accountRow;
};
// Read with the rows held for the caller's unit.
HoldingRows ReadHoldingRows(qint32 account, int fromYear);

// The columns an edit changed, each as it found it and as it left it; a year row it made is
// kept whole as it left it (undone by removing it).
struct HoldingWrites {
    struct Row {
        int year = 0; // 0: the Accounts row
        bool made = false;
        ColumnValues before, after;
        RowImage madeRow; // a made row as the edit left it
        // A made row's valuation as the year held it before (every month of a row made
        // without the edit holds it); not read where `openingRead` is false.
        bool openingRead = false;
        double openingPrice = 0;
        QDate openingDate;
        // A row an edit made that other edits of the window wrote since: the row as it was made
        // without any of them (found false: none). The undo of the last edit that wrote it
        // (`lastThere`, told by the window) removes it where it holds this again.
        RowImage madeBase;
        bool lastThere = false;
    };
    qint32 account = 0;
    std::vector<Row> rows;
    // The changes of the holding the edits typed (Cost, Tax basis, Qty), signs as stored, each
    // at the year and month it was typed for, in the order typed: an undo is judged as them.
    struct Change {
        int year = 0, month = 0;
        double cost = 0, tax = 0, qty = 0;
    };
    std::vector<Change> changes;
    // The days of the account's splits booked when a valuation was first typed, and when it was
    // last typed, from the year `splitsFrom` on (0: not read): a split booked since scaled what
    // the edit left and would have scaled what it found.
    std::vector<QDate> splitsSeen, splitsSeenLast;
    int splitsFrom = 0;
    // The year and month the value was last typed for.
    int typedYear = 0, typedMonth = 0;
    bool Empty() const { return rows.empty(); }
};
HoldingWrites WritesBetween(const HoldingRows& before, const HoldingRows& after);
// A later edit's writes added to an earlier one's: each column keeps what the first found and
// what the last left.
void AddLaterWrites(HoldingWrites& into, const HoldingWrites& later);

// Another edit of the same holding after this one (of another value, in the same window): the
// rows this edit made, and the columns both wrote, now hold what that edit left, so this edit's
// undo compares with them rather than taking that edit for another writer's.
void FollowOtherEdit(HoldingWrites& earlier, const HoldingWrites& later);
// An undo that removed the rows its edit made took another edit's writes there with them: those
// rows are no longer that edit's to take back.
void ForgetRowsRemoved(HoldingWrites& other, const HoldingWrites& undone);
// A row another edit of the window made that `later` wrote too: `later` keeps what the row was
// made as, so that whichever of them is undone last takes the row back.
void ShareMadeRows(HoldingWrites& later, const HoldingWrites& other);

// The undo of a valuation date (`date`): a price another edit of the window (`price`) carried
// into a month only because the month held that date (its own date, put back, is not the typed
// month's) is taken back with the date, to what that edit found there. Returns the writes to
// take back; `ForgetPricesTaken` then drops those prices (what `taken` holds beyond `date`) from
// the other edit's writes.
HoldingWrites WithPricesCarriedByTheDate(const HoldingWrites& date, const HoldingWrites& price);
void ForgetPricesTaken(HoldingWrites& price, const HoldingWrites& taken, const HoldingWrites& date);

enum class TakeBack { Done, ChangedMeanwhile, Failed };
// One value that no longer holds what the edit left: where (the year, 0 for the Accounts row),
// the column, what is stored now and what the edit left.
struct TakeBackDifference {
    int year = 0;
    QString column;
    QVariant storedNow, left;
    bool rowGone = false; // the whole row is no longer there
};
// Inside the caller's unit: every column must still hold what the edit left (a made row
// everything it left), else ChangedMeanwhile and nothing is written (`differs`, when given,
// says which values differ); then each column takes back what it held before and a made row is
// removed.
TakeBack TakeBackWrites(const HoldingWrites& writes, std::vector<TakeBackDifference>* differs = nullptr);

} // namespace mv
