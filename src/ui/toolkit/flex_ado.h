#pragma once
// A flexible grid's data source over a database recordset: the grid reads the cells straight
// from the recordset's rows and hands edits back into them. An edited row is saved when the
// grid moves to another record and when the recordset is closed, so the last edit is never
// lost with the window.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/flex_grid.h"

#include <QString>
#include <memory>

namespace mv {

class FlexADO : public vb::FlexDataSource {
public:
    FlexADO() = default;
    // Saves a pending edit (the error box answers a failure) and releases the recordset.
    ~FlexADO() override;
    FlexADO(const FlexADO&) = delete;
    FlexADO& operator=(const FlexADO&) = delete;

    // Saves and releases the current recordset, then opens `strSource` (a query or a table)
    // on the connection with the lock type (db::LockType values). Errors reach the caller.
    void OpenRecordset(const QString& strSource, db::Connection& conn, int lockType);
    // The same on a connect string: the program's own connect string uses the program's one
    // connection; any other opens a connection of this object's own.
    void OpenRecordset(const QString& strSource, const QString& connectString, int lockType);

    int GetFieldCount() override;
    QString GetFieldName(int field) override;
    int GetRecordCount() override;
    // The cell's value as text ("" for NULL and when no recordset is open). Moving to
    // another record first saves an edit pending in the current one; when that save fails
    // the write-error box is shown (Retry tries again) and the recordset stays on the edited
    // record with the edit pending; other records then read "" until the edit is changed or
    // saved. Failures of the move itself reach the caller.
    QString GetData(int field, int record) override;
    // Writes the text into the record's field, the change pending until the recordset moves
    // or closes. A failure shows "Error:" and its description with Abort, Retry (default)
    // and Ignore under the program's title; Abort and Ignore leave the field unwritten.
    void SetData(int field, int record, const QString& newData) override;

    // Saves an edit pending in the current record, offering the same box on failure (Retry
    // tries again; Abort and Ignore give up the edit). True when nothing is left unsaved.
    bool SaveChanges();
    // SaveChanges, then releases the recordset. True when the edit, if any, was saved.
    bool CloseRecordset();

    bool IsOpen() const { return m_rs && m_rs->IsOpen(); }
    // The 1-based position this object last moved the recordset to.
    long CachedPosition() const { return m_position; }
    db::Recordset* Recordset() const { return m_rs.get(); }
    // How many times this object has moved the recordset.
    int MoveCount() const { return m_moves; }

private:
    void Reposition(long position);
    void Release();
    std::unique_ptr<db::Connection> m_ownConnection;
    std::unique_ptr<db::Recordset> m_rs;
    long m_position = 1;
    int m_moves = 0;
    bool m_saveRefused = false; // a save on leaving the record failed and was given up
};

// The standard text of a field value: booleans "True"/"False", dates m/d/yyyy, numbers in
// their shortest exact form, NULL "".
QString FieldValueText(const QVariant& value);

} // namespace mv
