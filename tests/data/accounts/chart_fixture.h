#pragma once
// A database with an entity's chart order in it, read back through a connection of its own.
#include "shell/globals.h"
#include "support/core_db.h"

#include <QFile>
#include <QString>

#include <map>
#include <vector>

namespace charttest {

class ChartDbTest : public testsupport::CoreDbTest {
protected:
    static constexpr long kEntity = 3;

    void SetUp() override {
        CoreDbTest::SetUp();
        mv::CurEntityNo = kEntity;
    }

    // COAIdx rows of the entity: the count row and one account entry per key, at positions
    // 1, 2, ... (Account_Code 10000 + key, Group_Type 4, Tax_Code key, Pass 1).
    void SeedCoaIdx(const std::vector<int>& keys, long entity = kEntity) {
        Exec(QString("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
                     "VALUES (%1, 0, %2, 0, 0, 0, 0)")
                 .arg(entity)
                 .arg(keys.size()));
        int position = 0;
        for (int key : keys)
            Exec(QString(
                     "INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
                     "VALUES (%1, %2, %3, %4, 4, 1, %4)")
                     .arg(entity)
                     .arg(++position)
                     .arg(10000 + key)
                     .arg(key));
    }

    // Index_No -> the column's value, for the entity's rows, read outside the code under test.
    std::map<int, int> Rows(const QString& table, const QString& column, long entity = kEntity) {
        auto conn = Database().OpenConnection();
        db::Recordset rs(*conn);
        rs.Open(QString("SELECT Index_No, %1 FROM %2 WHERE Entity_No = %3").arg(column, table).arg(entity));
        std::map<int, int> rows;
        for (; !rs.Eof(); rs.MoveNext())
            rows[rs.Value("Index_No").toInt()] = rs.Value(column).toInt();
        return rows;
    }
    // The entries in order: the keys at positions 1, 2, ... (a gap or duplicate shows as a
    // mismatch with the count), and the count of row 0.
    std::vector<int> CoaOrder(int* count = nullptr) {
        std::map<int, int> rows = Rows("COAIdx", "Group_No");
        if (count) *count = Rows("COAIdx", "Account_Code")[0];
        std::vector<int> keys;
        for (const auto& [position, key] : rows)
            if (position > 0) keys.push_back(key);
        return keys;
    }
    // Positions 1 to n in use, without gaps.
    bool Contiguous(const QString& table) {
        std::map<int, int> rows = Rows(table, "Index_No");
        int expect = 0;
        for (const auto& [position, unused] : rows)
            if (position != expect++) return false;
        return true;
    }

    void TraceOn() { WriteSettings("SQLLogON=1\r\nSQLLogFile=" + ProgramFolder() + "/trace.log\r\n"); }
    QString TraceText() {
        QFile trace(ProgramFolder() + "/trace.log");
        if (!trace.open(QIODevice::ReadOnly)) return QString();
        return QString::fromLatin1(trace.readAll());
    }
};

} // namespace charttest
