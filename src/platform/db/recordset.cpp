/*
 * Runs a query, copies its rows into memory and lets a caller step through them, editing one row
 * at a time and writing it back with keyed SQL. OpenSource fills a Data block of columns, rows and
 * deleted flags, which clones share while having their own position and edit. A change gathers in
 * editRow_ and changed_ until Update turns it into an INSERT or UPDATE. Rows in memory are altered
 * after the database has accepted the statement, so a failed statement leaves them as they were.
 * The move methods store a pending edit before they change the position.
 */
#include "platform/db/recordset.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace db {

namespace {

DbError Err(int number, ErrorKind kind, const QString& text) {
    return DbError(number, text, kind);
}

const QString kNoCurrent = QStringLiteral(
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
    "current record.");

const QString kItemNotFound = QStringLiteral(
    "Item cannot be found in the collection corresponding to the requested name or ordinal.");

// A keyed update or delete that found no row: another user changed its key or deleted it.
DbError RowNotFound() {
    return Err(errRowNotFound, ErrorKind::RowNotFound,
               QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                              "since it was last read."));
}

// Trims again after each semicolon, so "orders; ; " becomes "orders". The table patterns in
// OpenSource are anchored at the end and would not match with a semicolon left there.
QString StripTrailingSemicolons(QString s) {
    s = s.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.left(s.size() - 1).trimmed();
    return s;
}

} // namespace

Recordset::Recordset(Connection& connection, LockType lock) : connection_(&connection), lock_(lock) {}

// A non-empty table makes later opens keep this table and these keys instead of deriving them from
// the query; clearing keysPending_ stops the schema lookup from replacing the given keys.
void Recordset::SetUpdateTable(const QString& table, const QStringList& keyColumns) {
    table_ = table;
    keys_ = keyColumns;
    keysPending_ = false;
    tableGiven_ = !table.isEmpty();
}

const QStringList& Recordset::Keys() const {
    // Looked up only when a change needs them: most recordsets are read and never changed,
    // and the lookup costs a round trip to the schema.
    if (keysPending_) {
        keysPending_ = false;
        keys_ = connection_->PrimaryKey(table_);
    }
    return keys_;
}

void Recordset::Open(const QString& source) {
    OpenSource(source, nullptr);
}

void Recordset::OpenKept(const QString& source, const QVariantList& params) {
    OpenSource(source, &params);
}

// A null `kept` runs the text directly; otherwise it goes through the connection's cached
// statements with those parameters. The new data is installed once all rows are read, so a failure
// on the way leaves the recordset closed.
void Recordset::OpenSource(const QString& source, const QVariantList* kept) {
    if (open_)
        throw Err(errObjectOpen, ErrorKind::State,
                  QStringLiteral("Operation is not allowed when the object is open."));
    if (!connection_ || !connection_->IsOpen())
        throw Err(errObjectClosed, ErrorKind::Closed,
                  QStringLiteral("The connection cannot be used to perform this operation. It is either "
                                 "closed or invalid in this context."));
    source_ = source;
    rowsAffected_ = -1;
    editMode_ = EditMode::None;

    static const QRegularExpression bareTable(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_$]*$)"));
    // Finds the one table a change can be written to. "SELECT a FROM t WHERE b = 1" gives t, while
    // "SELECT a FROM t, u" does not match: after the table name only WHERE, ORDER BY or the end
    // may follow.
    static const QRegularExpression singleTable(
        QStringLiteral(R"(^SELECT\s.+?\sFROM\s+([A-Za-z_][A-Za-z0-9_$]*)(?:\s+(?:WHERE|ORDER\s+BY)\b.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString stripped = StripTrailingSemicolons(source);
    QString sql = source;
    QString table;
    if (bareTable.match(stripped).hasMatch()) {
        table = stripped;
        sql = QStringLiteral("SELECT * FROM ") + QuoteIdentifier(table, connection_->GetEngine());
    } else if (auto m = singleTable.match(stripped); m.hasMatch()) {
        table = m.captured(1);
    }

    auto data = std::make_shared<Data>();
    if (kept) {
        Connection::CachedResult result = connection_->RunCached(StripTrailingSemicolons(sql), *kept);
        if (result.rowsAffected >= 0) { // a statement without rows leaves the recordset closed
            rowsAffected_ = result.rowsAffected;
            return;
        }
        data->columns = std::move(result.columns);
        data->rows = std::move(result.rows);
    } else {
        QSqlQuery q = connection_->Run(sql);
        if (!q.isSelect()) { // a statement without rows leaves the recordset closed
            rowsAffected_ = q.numRowsAffected();
            return;
        }
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            data->columns << rec.fieldName(i);
        while (q.next()) {
            std::vector<QVariant> row;
            row.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                row.push_back(q.value(i));
            data->rows.push_back(std::move(row));
        }
        // next() returns false both at the end of the rows and on a failed fetch, so without this
        // check a broken read would pass for a short result.
        if (q.lastError().isValid()) throw connection_->MapError(q.lastError(), ErrorStage::Statement);
    }
    // Rows are flagged as deleted and stay in the vector, so the positions held by clones remain
    // valid; `live` counts the unflagged ones.
    data->deleted.assign(data->rows.size(), false);
    data->live = long(data->rows.size());
    data_ = std::move(data);
    // A new Data block may be allocated at the address of an earlier one, so the column cache,
    // which compares addresses, has to be reset here.
    columnsOf_ = nullptr;
    open_ = true;
    pos_ = 0;
    // With no table given, the one found in the query is used and its keys are looked up on first
    // need. If none was found, table_ is empty and RequireUpdatable refuses changes.
    if (!tableGiven_) {
        table_ = table;
        keys_.clear();
        keysPending_ = !table.isEmpty();
    }
}

// Drops this recordset's share of the rows; a clone goes on reading them. A pending edit is
// discarded, not stored.
void Recordset::Close() {
    open_ = false;
    data_.reset();
    columnsOf_ = nullptr;
    pos_ = 0;
    editMode_ = EditMode::None;
    editRow_.clear();
    changed_.clear();
}

void Recordset::RequireOpen() const {
    if (!open_)
        throw Err(errObjectClosed, ErrorKind::Closed,
                  QStringLiteral("Operation is not allowed when the object is closed."));
}

void Recordset::RequireCurrent() const {
    RequireOpen();
    // A row being added has no position yet, so reading its values must not depend on pos_.
    if (editMode_ == EditMode::Add) return;
    if (pos_ < 0 || pos_ >= long(data_->rows.size()) || data_->deleted[size_t(pos_)])
        throw Err(errNoCurrentRecord, ErrorKind::NoCurrentRecord, kNoCurrent);
}

void Recordset::RequireUpdatable() const {
    RequireOpen();
    if (lock_ != lockOptimistic && lock_ != lockPessimistic)
        throw Err(
            errNotUpdatable, ErrorKind::NotUpdatable,
            QStringLiteral("Current Recordset does not support updating. This may be a limitation of the "
                           "provider, or of the selected locktype."));
    if (table_.isEmpty())
        throw Err(
            errNotUpdatable, ErrorKind::NotUpdatable,
            QStringLiteral("Current Recordset does not support updating: it names no table to update."));
}

// With no live rows both Eof and Bof are true, wherever pos_ stands.
bool Recordset::Eof() const {
    RequireOpen();
    return data_->live == 0 || pos_ >= long(data_->rows.size());
}

bool Recordset::Bof() const {
    RequireOpen();
    return data_->live == 0 || pos_ < 0;
}

// Stops on a live row or just outside the rows: at -1 going back, at the row count going forward.
// Those two values are what Bof and Eof test for.
void Recordset::SkipDeleted(int direction) {
    const long n = long(data_->rows.size());
    while (pos_ >= 0 && pos_ < n && data_->deleted[size_t(pos_)])
        pos_ += direction;
}

void Recordset::MoveFirst() {
    RequireOpen();
    if (EditPending()) Update();
    pos_ = 0;
    SkipDeleted(1);
}

void Recordset::MoveLast() {
    RequireOpen();
    if (EditPending()) Update();
    pos_ = long(data_->rows.size()) - 1;
    SkipDeleted(-1);
    if (pos_ < 0) pos_ = long(data_->rows.size()); // no live rows: at the end
}

void Recordset::MoveNext() {
    RequireOpen();
    // Storing comes first because Update writes to the row at pos_, and after an added row sets
    // pos_ to it. Moving next from a new row therefore ends at Eof.
    if (EditPending()) Update();
    if (Eof()) throw Err(errNoCurrentRecord, ErrorKind::NoCurrentRecord, kNoCurrent);
    ++pos_;
    SkipDeleted(1);
}

void Recordset::MovePrevious() {
    RequireOpen();
    if (EditPending()) Update();
    if (Bof()) throw Err(errNoCurrentRecord, ErrorKind::NoCurrentRecord, kNoCurrent);
    --pos_;
    SkipDeleted(-1);
}

long Recordset::RecordCount() const {
    RequireOpen();
    return data_->live;
}

// Counts live rows from 1. With four rows and the second deleted, the last has pos_ 3 and reports
// position 3. A current row that has itself been deleted gives posUnknown.
long Recordset::AbsolutePosition() const {
    RequireOpen();
    if (Bof()) return posBOF;
    if (Eof()) return posEOF;
    if (data_->deleted[size_t(pos_)]) return posUnknown;
    long n = 0;
    for (long i = 0; i <= pos_; ++i)
        if (!data_->deleted[size_t(i)]) ++n;
    return n;
}

void Recordset::SetAbsolutePosition(long position) {
    RequireOpen();
    // Checked before the pending edit is stored, so a refused position leaves that edit pending.
    if (position < 1 || position > data_->live)
        throw Err(
            errInvalidArgument, ErrorKind::Other,
            QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict "
                           "with one another."));
    if (EditPending()) Update();
    long n = 0;
    for (long i = 0; i < long(data_->rows.size()); ++i) {
        if (data_->deleted[size_t(i)]) continue;
        if (++n == position) {
            pos_ = i;
            return;
        }
    }
}

Recordset Recordset::Clone() const {
    return Clone(lock_);
}

// The clone shares the rows, so a row added, changed or deleted through one shows in the other. It
// starts at the same position but takes no pending edit with it.
Recordset Recordset::Clone(LockType lock) const {
    RequireOpen();
    Recordset c;
    c.connection_ = connection_;
    c.lock_ = lock;
    c.open_ = true;
    c.source_ = source_;
    c.table_ = table_;
    c.keys_ = keys_;
    c.keysPending_ = keysPending_;
    c.tableGiven_ = tableGiven_;
    c.data_ = data_;
    c.pos_ = pos_;
    return c;
}

int Recordset::FieldCount() const {
    RequireOpen();
    return int(data_->columns.size());
}

QString Recordset::FieldName(int index) const {
    RequireOpen();
    if (index < 0 || index >= data_->columns.size())
        throw Err(errItemNotFound, ErrorKind::NoSuchField, kItemNotFound);
    return data_->columns.at(index);
}

// Ignores case, and of two columns with the same name the first wins. Misses are cached as -1 too,
// so asking again for an absent name costs no second scan.
int Recordset::ColumnIndex(const QString& name) const {
    if (!data_) return -1;
    if (columnsOf_ != data_.get()) {
        columnOf_.clear();
        columnsOf_ = data_.get();
    }
    if (const auto it = columnOf_.find(name); it != columnOf_.end()) return it->second;
    int found = -1;
    for (int i = 0; i < data_->columns.size() && found < 0; ++i)
        if (data_->columns.at(i).compare(name, Qt::CaseInsensitive) == 0) found = i;
    columnOf_.emplace(name, found);
    return found;
}

int Recordset::RequireColumn(const QString& name) const {
    RequireOpen();
    const int i = ColumnIndex(name);
    if (i < 0)
        throw Err(errItemNotFound, ErrorKind::NoSuchField,
                  kItemNotFound + QStringLiteral(" (") + name + QLatin1Char(')'));
    return i;
}

// Answers false on a closed recordset, where RequireColumn would throw.
bool Recordset::HasField(const QString& name) const {
    return open_ && ColumnIndex(name) >= 0;
}

QVariant Recordset::Value(int index) const {
    RequireOpen();
    if (index < 0 || index >= data_->columns.size()) FieldName(index); // throws
    RequireCurrent();
    // While an edit is pending the caller sees the values set so far, not the stored row.
    if (editMode_ != EditMode::None) return editRow_[size_t(index)];
    return data_->rows[size_t(pos_)][size_t(index)];
}

QVariant Recordset::Value(const QString& name) const {
    return Value(RequireColumn(name));
}

bool Recordset::IsNull(const QString& name) const {
    return Value(name).isNull();
}

void Recordset::AddNew() {
    RequireUpdatable();
    if (EditPending()) Update();
    editMode_ = EditMode::Add;
    // Columns start as null and unchanged. Update leaves unchanged ones out of the INSERT, so the
    // engine applies its own defaults.
    editRow_.assign(size_t(data_->columns.size()), QVariant());
    changed_.assign(size_t(data_->columns.size()), false);
}

void Recordset::SetValue(const QString& name, const QVariant& value) {
    RequireUpdatable();
    // Resolved before an edit begins, so an unknown name starts none.
    const int i = RequireColumn(name);
    if (editMode_ == EditMode::None) {
        RequireCurrent();
        editMode_ = EditMode::Edit;
        // The edit works on a copy; the stored row keeps its old values, which BindKeyWhere needs
        // to find the row.
        editRow_ = data_->rows[size_t(pos_)];
        changed_.assign(size_t(data_->columns.size()), false);
    }
    editRow_[size_t(i)] = value;
    changed_[size_t(i)] = true;
}

void Recordset::CancelUpdate() {
    editMode_ = EditMode::None;
    editRow_.clear();
    changed_.clear();
}

void Recordset::BindKeyWhere(QString& sql, QVariantList& params, const std::vector<QVariant>& row) const {
    // Keys() runs a pending lookup, so the loop below may read keys_ directly.
    if (Keys().isEmpty())
        throw Err(errNotUpdatable, ErrorKind::NotUpdatable,
                  QStringLiteral("Current Recordset does not support updating: table ") + table_ +
                      QStringLiteral(" has no key columns."));
    const Engine engine = connection_->GetEngine();
    QStringList terms;
    for (const QString& key : keys_) {
        const int i = ColumnIndex(key);
        if (i < 0)
            throw Err(errNotUpdatable, ErrorKind::NotUpdatable,
                      QStringLiteral("Current Recordset does not support updating: key column ") + key +
                          QStringLiteral(" is not in its rows."));
        const QVariant& v = row[size_t(i)];
        // In SQL "= NULL" is never true, so a null key needs IS NULL, which takes no parameter.
        if (v.isNull()) {
            terms << QuoteIdentifier(key, engine) + QStringLiteral(" IS NULL");
        } else {
            terms << QuoteIdentifier(key, engine) + QStringLiteral(" = ?");
            params << v;
        }
    }
    sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// Must run before CancelUpdate, as it reads editMode_ and changed_ and may write the new key into
// editRow_. Returns the number of rows affected.
qint64 Recordset::RunKeyed(const QString& sql, const QVariantList& params) {
    // Through the connection, so a lost session is handled like any other statement's.
    // Kept prepared: the same keyed statements come back row after row.
    const Connection::CachedResult q = connection_->RunCached(sql, params);
    if (editMode_ == EditMode::Add) {
        const QVariant id = q.lastInsertId;
        // A key the insert did not name (an auto-numbered one) takes the number the engine gave.
        if (id.isValid() && Keys().size() == 1) {
            const int k = ColumnIndex(Keys().front());
            if (k >= 0 && !changed_[size_t(k)]) editRow_[size_t(k)] = id;
        }
    }
    return q.rowsAffected;
}

void Recordset::Update() {
    if (editMode_ == EditMode::None) return;
    RequireUpdatable();
    const Engine engine = connection_->GetEngine();
    const QString table = QuoteIdentifier(table_, engine);
    QVariantList params;
    if (editMode_ == EditMode::Add) {
        QStringList cols, marks;
        for (size_t i = 0; i < changed_.size(); ++i) {
            if (!changed_[i]) continue;
            cols << QuoteIdentifier(data_->columns.at(int(i)), engine);
            marks << QStringLiteral("?");
            params << editRow_[i];
        }
        QString sql = QStringLiteral("INSERT INTO ") + table;
        // An insert with no column set is spelled differently by each engine.
        if (cols.isEmpty())
            sql += engine == Engine::MariaDB ? QStringLiteral(" () VALUES ()")
                                             : QStringLiteral(" DEFAULT VALUES");
        else
            sql += QStringLiteral(" (") + cols.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                   marks.join(QLatin1Char(',')) + QLatin1Char(')');
        RunKeyed(sql, params);
        // Pushed after RunKeyed, so the stored row already holds an engine-given key and can be
        // updated or deleted later.
        data_->rows.push_back(editRow_);
        data_->deleted.push_back(false);
        ++data_->live;
        pos_ = long(data_->rows.size()) - 1;
    } else {
        QStringList sets;
        for (size_t i = 0; i < changed_.size(); ++i) {
            if (!changed_[i]) continue;
            sets << QuoteIdentifier(data_->columns.at(int(i)), engine) + QStringLiteral(" = ?");
            params << editRow_[i];
        }
        if (!sets.isEmpty()) {
            QString sql =
                QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
            // Binds the keys of the stored row, not the edited one: changing key 5 to 7 gives "SET
            // id = 7 WHERE id = 5". The key values follow the SET values in params, matching the
            // order of the placeholders.
            BindKeyWhere(sql, params, data_->rows[size_t(pos_)]);
            // Throwing here skips CancelUpdate, so the edit stays pending and the caller can retry
            // or cancel it.
            if (RunKeyed(sql, params) == 0) throw RowNotFound();
        }
        data_->rows[size_t(pos_)] = editRow_;
    }
    CancelUpdate();
}

void Recordset::Delete() {
    RequireUpdatable();
    // A row still being added is not in the database, so dropping the edit is enough, and the
    // earlier position counts again.
    if (editMode_ == EditMode::Add) {
        CancelUpdate();
        return;
    }
    // Unsaved changes to the row are dropped, and with editMode_ back at None RequireCurrent tests
    // the real position.
    CancelUpdate();
    RequireCurrent();
    QString sql = QStringLiteral("DELETE FROM ") + QuoteIdentifier(table_, connection_->GetEngine());
    QVariantList params;
    BindKeyWhere(sql, params, data_->rows[size_t(pos_)]);
    if (RunKeyed(sql, params) == 0) throw RowNotFound();
    // pos_ stays on the deleted row, so reading a value throws until the caller moves.
    data_->deleted[size_t(pos_)] = true;
    --data_->live;
}

} // namespace db
