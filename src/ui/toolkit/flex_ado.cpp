#include "ui/toolkit/flex_ado.h"

#include "data/core/sql_connection.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace mv {

namespace {

// The write-error box; the answer (Abort, Retry or Ignore).
int WriteErrorBox(const db::DbError& e) {
    return vb::MsgBox("Error:" + e.Description(), vb::vbAbortRetryIgnore | vb::vbDefaultButton2,
                      ProgramTitle());
}

} // namespace

QString FieldValueText(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString("M/d/yyyy");
    case QMetaType::QDateTime: {
        QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0)) return dt.date().toString("M/d/yyyy");
        return dt.toString("M/d/yyyy h:mm:ss AP");
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = value.toDouble();
        return std::isfinite(d) ? QString::number(d, 'g', 15) : value.toString();
    }
    default:
        return value.toString();
    }
}

FlexADO::~FlexADO() {
    try {
        CloseRecordset();
    } catch (...) {
        // A destructor cannot report further; the box has already told the user.
    }
}

void FlexADO::Release() {
    m_rs.reset();
    m_ownConnection.reset();
}

void FlexADO::OpenRecordset(const QString& strSource, db::Connection& conn, int lockType) {
    CloseRecordset();
    m_rs = std::make_unique<db::Recordset>(conn, db::LockType(lockType));
    m_position = 1;
    m_rs->Open(strSource);
}

void FlexADO::OpenRecordset(const QString& strSource, const QString& connectString, int lockType) {
    CloseRecordset();
    if (connectString == GetConnectString(false, false) || connectString == GetConnectString(false, true)) {
        CheckConnection();
        OpenRecordset(strSource, SQLConn(), lockType);
        return;
    }
    auto own = std::make_unique<db::Connection>();
    own->Open(connectString);
    m_rs = std::make_unique<db::Recordset>(*own, db::LockType(lockType));
    m_ownConnection = std::move(own);
    m_position = 1;
    m_rs->Open(strSource);
}

int FlexADO::GetFieldCount() {
    return IsOpen() ? m_rs->FieldCount() : 0;
}

QString FlexADO::GetFieldName(int field) {
    return IsOpen() ? m_rs->FieldName(field) : QString();
}

int FlexADO::GetRecordCount() {
    return IsOpen() ? int(m_rs->RecordCount()) : 0;
}

// Moves only when the record changes; an edit pending in the record left behind is saved
// first. The cached position changes only once the move succeeded, so after a failure it
// still names the record the recordset stands on.
void FlexADO::Reposition(long position) {
    if (position == m_position && m_rs->AbsolutePosition() == position) return;
    if (m_rs->EditPending()) m_rs->Update();
    m_rs->SetAbsolutePosition(position);
    ++m_moves;
    m_position = position;
}

QString FlexADO::GetData(int field, int record) {
    if (!IsOpen()) return QString();
    const long position = long(record) + 1;
    if (position != m_position) {
        // A save that failed on an earlier move was given up for now: the other records read
        // empty until the edit is saved or changed, so painting the grid asks no more boxes.
        if (m_saveRefused) return QString();
        for (;;) {
            try {
                Reposition(position);
                break;
            } catch (const db::DbError& e) {
                // Reached from the grid's painting: the failure ends here, with the box, the
                // recordset on the edited record and the edit still pending.
                if (!m_rs->EditPending()) throw;
                if (WriteErrorBox(e) == vb::vbRetry) continue;
                m_saveRefused = true;
                return QString();
            }
        }
    }
    return FieldValueText(m_rs->Value(field));
}

void FlexADO::SetData(int field, int record, const QString& newData) {
    if (!IsOpen()) return;
    m_saveRefused = false;
    for (;;) {
        try {
            Reposition(long(record) + 1);
            break;
        } catch (const db::DbError& e) {
            int answer = WriteErrorBox(e);
            if (answer == vb::vbRetry) continue;
            // Abort, or Ignore after a failed move: the recordset may stand on another record,
            // which must not receive the value.
            return;
        }
    }
    for (;;) {
        try {
            m_rs->SetValue(m_rs->FieldName(field), newData);
            return;
        } catch (const db::DbError& e) {
            int answer = WriteErrorBox(e);
            if (answer == vb::vbRetry) continue;
            return;
        }
    }
}

bool FlexADO::SaveChanges() {
    m_saveRefused = false;
    if (!IsOpen() || !m_rs->EditPending()) return true;
    for (;;) {
        try {
            m_rs->Update();
            return true;
        } catch (const db::DbError& e) {
            int answer = WriteErrorBox(e);
            if (answer == vb::vbRetry) continue;
            m_rs->CancelUpdate();
            return false;
        }
    }
}

bool FlexADO::CloseRecordset() {
    bool saved = SaveChanges();
    Release();
    m_position = 1;
    return saved;
}

} // namespace mv
