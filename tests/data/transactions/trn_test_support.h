#pragma once
// Fixture of the transaction-table tests: entity 1, year 2024, a fresh database per engine.
#include "data/core/sql_exec.h"
#include "platform/db/recordset.h"
#include "shell/globals.h"
#include "support/core_db.h"

#include <QVariant>

class TrnDbTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        mv::CurEntityNo = 1;
        mv::CurYear = 2024;
    }
    // One value read back outside the code under test.
    QVariant Value(const QString& sql) {
        auto conn = Database().OpenConnection();
        db::Recordset rs(*conn);
        rs.Open(sql);
        return rs.Eof() ? QVariant() : rs.Value(0);
    }
    long Count(const QString& sql) {
        auto conn = Database().OpenConnection();
        db::Recordset rs(*conn);
        rs.Open(sql);
        return rs.RecordCount();
    }
};
