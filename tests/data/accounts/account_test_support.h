#pragma once
// Shared set-up of the account-table tests: entity 1, year 2004, and the SQL trace.
#include "shell/globals.h"
#include "support/core_db.h"

#include <QDir>
#include <QFile>

class AccountDbTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        mv::CurEntityNo = 1;
        mv::CurYear = 2004;
    }
    // Turns the SQL trace on, into a file of the program folder.
    void TraceOn() { WriteSettings("SQLLogON=1\r\nSQLLogFile=" + ProgramFolder() + "/trace.log\r\n"); }
    // The trace written so far.
    QString Trace() const {
        QFile f(ProgramFolder() + "/trace.log");
        if (!f.open(QIODevice::ReadOnly)) return QString();
        return QString::fromLatin1(f.readAll());
    }
    // A single value read on a connection of its own.
    QVariant Value(const QString& sql) {
        auto conn = Database().OpenConnection();
        db::Recordset rs(*conn);
        rs.Open(sql);
        return rs.Eof() ? QVariant() : rs.Value(0);
    }
};
