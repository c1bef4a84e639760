#pragma once
// Writes that rest on what was read. A table module reads a row into a RowImage and keeps it
// as read; its write then sends only the columns that differ from that image:
//
//   RowImage read = ReadRowImage("Payees", {{"Entity_No", e}, {"Pay_No", n}});
//   ...the user edits...
//   RowWrite w = WriteChangedColumns(read, {{"Pay_Name", typed}});
//   if (w.result == RowWrite::ChangedMeanwhile) AlertInfo(ChangedMeanwhileText(...));
//
// sends "UPDATE Payees SET Pay_Name = ? WHERE Entity_No = ? AND Pay_No = ? AND Pay_Name <=> ?"
// (IS on SQLite) with the value as read, so a column another user changed since is never
// written over: no row affected comes back as ChangedMeanwhile, with the row as stored now,
// not as an error. A column the caller's decision rested on without changing it goes in
// `restsOn` and is compared the same way. Nothing differs, nothing is sent. A delete is the
// same. Values are always bound, never pasted into the text.
//
// Inside a unit of work on MariaDB, the reads a write rests on take the row (ReadLock::Update,
// or Share when the unit only needs it to stay put), after the unit's lock rows; the unit runs
// SERIALIZABLE, so its plain reads take shared locks on the rows as last committed too. SQLite
// holds the writer lock from BEGIN IMMEDIATE, so the clause is empty there.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace mv {

using ColumnValues = QList<QPair<QString, QVariant>>;

enum class ReadLock { None, Share, Update };
// " FOR UPDATE" or " LOCK IN SHARE MODE" on MariaDB; empty on SQLite and for None.
QString LockingClause(ReadLock lock);
// The select text with the clause added.
QString LockingRead(const QString& select, ReadLock lock);

// The unit's lock rows (MariaDB): takes the rows of `table` that `key` selects for update, before
// the unit's first read; nothing on SQLite. A failure throws to the unit's owner.
void LockRows(const QString& table, const ColumnValues& key);

// A row as a table module read it.
struct RowImage {
    QString table;
    ColumnValues key;
    ColumnValues values; // the columns read, in the order asked for
    bool found = false;
    // Link columns: a 0 read there stands for no link, stored as NULL or any number below 1.
    QStringList links;
    // When it was read (ms since the epoch; 0: not known): only a copy's record of writing the row
    // after that names who changed it since.
    qint64 readAt = 0;
    // The value read (null when the column was not read).
    QVariant Value(const QString& column) const;
    bool Has(const QString& column) const;
};

// Reads the row of `table` with `key`: the named columns, or every column when none are named.
// `ran` (when given) is false when the read failed (its box was shown); found is false then too.
RowImage ReadRowImage(const QString& table, const ColumnValues& key, const QStringList& columns = {},
                      ReadLock lock = ReadLock::None, bool* ran = nullptr);

// Whether a column holds an amount of money (Balances' payments, balances, budgets, cost and tax;
// Accounts' cost and tax basis and proceeds; Memos' tax basis; the Amount of Transactions and
// Distributions). A write compares money to the cent as stored; every other number (rates,
// automatic-entry factors, prices, quantities) exactly as stored.
bool IsMoneyColumn(const QString& table, const QString& column);

// True when two values read or typed for a column hold the same thing (numbers by value, texts
// exactly, null only equal to null). An invalid QDate stands for "no date", read from a NULL or
// from a date before 1900: the same as either, and compared so by the writes.
bool SameValue(const QVariant& a, const QVariant& b);

struct RowWrite {
    enum Result {
        Written,          // the changed columns were stored over the values read
        Nothing,          // nothing differed: nothing sent
        ChangedMeanwhile, // another writer changed (or deleted) the row since it was read
        Failed            // the statement failed (its box was shown)
    };
    Result result = Nothing;
    QStringList changed;  // the columns the write meant to change
    RowImage storedNow;   // with ChangedMeanwhile: the row as stored now (found false: deleted)
    ColumnValues wanted;  // the columns changed, with the values the write meant to store
    bool Stored() const { return result == Written || result == Nothing; }
};

// Stores the columns of `wanted` that differ from `read` (a column not read counts as differing
// from anything; its compare is left out), over the values read and `restsOn`'s.
RowWrite WriteChangedColumns(const RowImage& read, const ColumnValues& wanted, const QStringList& restsOn = {});
// Deletes the row read, when its `restsOn` columns still hold the values read.
RowWrite DeleteReadRow(const RowImage& read, const QStringList& restsOn = {});

// The columns of `columns` whose value as stored now differs from the value read.
QStringList ColumnsChangedSince(const RowImage& read, const RowImage& storedNow, const QStringList& columns);
// "Label: stored now X, shown Y" for each of those columns (label and text from the caller;
// the column name and the value's text when not given); with `yours` (RowWrite::wanted), the
// value this window meant to store follows: ", yours Z (not saved)".
QStringList ChangedMeanwhileLines(const RowImage& read, const RowImage& storedNow, const QStringList& columns,
                                  const std::function<QString(const QString&)>& label = {},
                                  const std::function<QString(const QString&, const QVariant&)>& text = {},
                                  const ColumnValues& yours = {});
// A row as the copies of the program record the rows they write: the table and its key's values
// ("Payee|1|6"); with the key cut short and ending in "|", every row it begins ("PayeeAE|1|6|").
QString RowName(const QString& table, const ColumnValues& key);
QString RowName(const RowImage& read);
// "was changed by another user since this window read it:", naming who changed it when a copy of
// the program on these settings recorded writing one of the rows (by RowName; none given: the
// row the last write found changed): "in your other window", "by user bob" (files::WhoWrote).
// With `since` (ms since the epoch: when the window read them), only a write recorded after it counts.
QString ChangedSinceReadWords(const QStringList& rows = {}, qint64 since = 0);
// Who changed it, after a verb ("by another user", "in your other window", "by user bob"), as
// ChangedSinceReadWords names the writer.
QString ChangedMeanwhileBy(const QStringList& rows = {}, qint64 since = 0);
// The one box's text: what, CRLF, ChangedSinceReadWords(), the lines, "Nothing was changed."
// (each on its own line).
QString ChangedMeanwhileText(const QString& what, const QStringList& lines);

} // namespace mv
