#pragma once
// The rows of one query, fetched whole, with a cursor over them: end-of-rows, first, next,
// previous, last, absolute position, real record count, clones at the current position, field
// by column name (any case; NULL is a null QVariant), and AddNew / Update / Delete done as
// keyed INSERT, UPDATE and DELETE statements on a named table. Every failure throws
// db::DbError.
#include "platform/db/connection.h"
#include "platform/db/db_error.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db {

// Lock types, with the values the program's trace shows. Kept on the recordset and decide
// whether it may be changed; the engines just run the statements.
enum LockType : int {
    lockUnspecified = 0,
    lockReadOnly = 1,
    lockPessimistic = 2,
    lockOptimistic = 3,
};

// Cursor values the trace shows; rows are always fetched whole, so they change nothing else.
enum : int { cursorServer = 2, cursorKeyset = 1 };

// Absolute positions that are not rows.
enum : long { posUnknown = -1, posBOF = -2, posEOF = -3 };

class Recordset {
public:
    Recordset() = default;
    explicit Recordset(Connection& connection, LockType lock = lockReadOnly);

    void SetActiveConnection(Connection* connection) { connection_ = connection; }
    Connection* ActiveConnection() const { return connection_; }
    LockType GetLockType() const { return lock_; }
    void SetLockType(LockType lock) { lock_ = lock; }
    int CursorLocation() const { return cursorServer; }
    int CursorType() const { return cursorKeyset; }

    // Runs the query and fetches its rows; the cursor stands on the first row (or at the end
    // when there is none). A source that is a bare table name (" Accounts ") reads the whole
    // table. A single-table SELECT (or bare table) also becomes the update table, with the
    // table's primary key as key columns, unless SetUpdateTable named one before.
    void Open(const QString& source);
    // The same through a statement the connection keeps prepared (Connection::RunCached), with
    // `params` bound to its "?" marks: for queries a long run repeats with other values.
    void OpenKept(const QString& source, const QVariantList& params = {});
    void Close();
    bool IsOpen() const { return open_; }
    const QString& Source() const { return source_; }
    // A statement without rows (INSERT, UPDATE, DELETE, DDL) runs and leaves the recordset
    // closed, as such statements do; this is the number of rows it affected (-1 before).
    qint64 RowsAffected() const { return rowsAffected_; }

    // The table and key columns that AddNew, Update and Delete write to.
    void SetUpdateTable(const QString& table, const QStringList& keyColumns);
    const QString& UpdateTable() const { return table_; }
    const QStringList& KeyColumns() const { return Keys(); }

    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    long RecordCount() const;
    // 1-based position of the current row; posBOF / posEOF when before or after the rows.
    long AbsolutePosition() const;
    void SetAbsolutePosition(long position);

    // A recordset over the same rows, at the same position, with the same lock type and
    // update table. Rows added, changed or deleted through one are seen by the other.
    Recordset Clone() const;
    Recordset Clone(LockType lock) const;

    int FieldCount() const;
    QString FieldName(int index) const;
    bool HasField(const QString& name) const;
    // The current row's value of the column (name in any case). NULL gives a null QVariant.
    // Throws errItemNotFound for an unknown name, errNoCurrentRecord without a current row.
    QVariant Value(const QString& name) const;
    QVariant Value(int index) const;
    bool IsNull(const QString& name) const;

    // Changing rows. SetValue on a row starts an edit of it; Update writes the changed
    // columns with one UPDATE ... WHERE <key columns> = <old values>. AddNew starts a new row;
    // Update inserts it (with the columns set) and it becomes the current row. Delete removes
    // the current row with one DELETE ... WHERE <keys>; the cursor then has no current row
    // until it moves. Read-only recordsets and those without an update table refuse with
    // errNotUpdatable; an update or delete that finds no row gives errRowNotFound.
    void AddNew();
    void SetValue(const QString& name, const QVariant& value);
    void Update();
    void CancelUpdate();
    void Delete();
    bool EditPending() const { return editMode_ != EditMode::None; }

private:
    struct Data {
        QStringList columns;
        std::vector<std::vector<QVariant>> rows;
        std::vector<bool> deleted;
        long live = 0; // rows not deleted
    };
    enum class EditMode { None, Edit, Add };

    void OpenSource(const QString& source, const QVariantList* kept);
    void RequireOpen() const;
    void RequireCurrent() const;
    void RequireUpdatable() const;
    int ColumnIndex(const QString& name) const; // -1 when absent
    int RequireColumn(const QString& name) const;
    void SkipDeleted(int direction);
    void BindKeyWhere(QString& sql, QVariantList& params, const std::vector<QVariant>& row) const;
    qint64 RunKeyed(const QString& sql, const QVariantList& params);

    Connection* connection_ = nullptr;
    LockType lock_ = lockReadOnly;
    bool open_ = false;
    QString source_;
    QString table_;
    const QStringList& Keys() const;
    mutable QStringList keys_;
    mutable bool keysPending_ = false; // keys of table_ not looked up yet
    bool tableGiven_ = false;
    std::shared_ptr<Data> data_;
    // Column numbers already looked up by name, for the rows fetched now (a long scan asks for
    // the same few names on every row).
    mutable std::unordered_map<QString, int> columnOf_;
    mutable const Data* columnsOf_ = nullptr;
    long pos_ = 0; // 0-based index into rows; -1 before the first, rows.size() after the last
    qint64 rowsAffected_ = -1;
    EditMode editMode_ = EditMode::None;
    std::vector<QVariant> editRow_;
    std::vector<bool> changed_;
};

} // namespace db
