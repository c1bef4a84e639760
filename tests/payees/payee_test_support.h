#pragma once
// Fixture of the payee tests: entity 1, a fresh database per engine, the payee module's state
// reset, and payees stored straight into Payee and PayeeIdx in a given list order.
#include "data/core/sql_exec.h"
#include "engine/rows/trn_engine.h"
#include "payees/payee_maintenance.h"
#include "payees/payee_record.h"
#include "payees/payee_selection.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "shell/globals.h"
#include "support/core_db.h"
#include "support/hands.h"
#include "support/held_writer.h"
#include "support/scripted.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// Another copy's unit held before its commit.
using testsupport::HeldWriter;

struct TestPayee {
    qint32 no;
    QString name;
    QString forText;
    int kind = 1;
    int setNo = 0;
};

class PayeeDbTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        mv::CurEntityNo = 1;
        mv::CurYear = 2024;
        mv::ResetPayeeSelection();
        mv::ResetPayeeMaintenanceHooks();
        mv::CurPay = mv::PAYRec();
        mv::CurPayLoaded = 0;
        mv::CurPayIdxList.assign(101, 0);
        for (int slot : {16, 47, 48, 68, 84, 97})
            mv::SysSettings[size_t(slot)] = 0;
        mv::SysSettings[97] = 1; // names keep their case
    }
    void TearDown() override {
        mv::SetPayListRunner({});
        session_.reset();
        CoreDbTest::TearDown();
    }
    // Runs SQL on the test database outside the code under test, committed on its own.
    void Exec(const QString& sql) {
        if (Engine() != db::Engine::MariaDB) return CoreDbTest::Exec(sql);
        std::unique_ptr<db::Connection> own;
        Reach(own).Execute(sql);
    }
    // Stores the payees with PayeeIdx in the order given and loads the index.
    void Store(const std::vector<TestPayee>& payees) {
        QStringList rows;
        int i = 0;
        Exec("DELETE FROM Payee WHERE Entity_No = 1");
        mv::ResetPayeeSelection();
        for (const auto& p : payees) {
            Exec(
                QString(
                    "INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, Set_No, MD) VALUES "
                    "(1, %1, '%2', '%3', %4, %5, 0)")
                    .arg(p.no)
                    .arg(QString(p.name).replace("'", "''"))
                    .arg(QString(p.forText).replace("'", "''"))
                    .arg(p.kind)
                    .arg(p.setNo));
            rows << QString("(1, %1, %2)").arg(p.no).arg(++i);
        }
        rows << QString("(1, %1, 0)").arg(i);
        Exec("DELETE FROM PayeeIdx WHERE Entity_No = 1");
        Exec("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES " + rows.join(", "));
        mv::LoadPayIdx();
    }
    QVariant Value(const QString& sql) {
        std::unique_ptr<db::Connection> own;
        db::Recordset rs(Reach(own));
        rs.Open(sql);
        return rs.Eof() ? QVariant() : rs.Value(0);
    }
    long Count(const QString& sql) {
        std::unique_ptr<db::Connection> own;
        db::Recordset rs(Reach(own));
        rs.Open(sql);
        return rs.RecordCount();
    }
    // A transaction of the payee, in journal 102 of January 2024.
    void Transaction(int transNo, int payNo, int status) {
        Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Pay_No, Status, Amount) "
                     "VALUES (1, %1, 2024, 1, 102, %2, %3, 10)")
                 .arg(transNo)
                 .arg(payNo)
                 .arg(status));
    }
    // PayeeIdx in order (positions 1..n), as stored.
    std::vector<qint32> StoredIndex() {
        std::vector<qint32> list;
        std::unique_ptr<db::Connection> own;
        db::Recordset rs(Reach(own));
        rs.Open("SELECT Pay_No FROM PayeeIdx WHERE Entity_No = 1 AND Index_No > 0 ORDER BY Index_No");
        while (!rs.Eof()) {
            list.push_back(rs.Value(0).toInt());
            rs.MoveNext();
        }
        return list;
    }
    // The index in memory (positions 1..count).
    static std::vector<qint32> MemoryIndex() {
        std::vector<qint32> list;
        for (qint32 i = 1; i <= mv::PayIdxCount(); ++i)
            list.push_back(mv::PayIdx()[size_t(i)]);
        return list;
    }
    testsupport::ScopedPrompter prompter;

private:
    // Where the test's own statements run: on the server one session of the test's, opened
    // again only when the lock wait a new session takes has changed (a session opened for every
    // statement was most of the time of a case there); on SQLite a connection of their own.
    db::Connection& Reach(std::unique_ptr<db::Connection>& own) {
        if (Engine() != db::Engine::MariaDB) {
            own = Database().OpenConnection();
            return *own;
        }
        if (!session_ || sessionLockWait_ != db::MariaDBLockWait()) {
            session_.reset();
            sessionLockWait_ = db::MariaDBLockWait();
            session_ = Database().OpenConnection();
        }
        return *session_;
    }
    std::unique_ptr<db::Connection> session_;
    int sessionLockWait_ = 0;
};

// Acts on each modal window as it is shown, once per showing (a window shown again may be the
// same widget). act is given `again`, to call before its clicks when the next window is to be
// handled too.
class EachShowing {
public:
    using Act = std::function<void(QWidget* window, const std::function<void()>& again)>;
    explicit EachShowing(Act act) : act_(std::move(act)) { Wait(); }

private:
    void Wait() {
        hands::WhenShown("", [this](QWidget* m) { Take(m); });
    }
    void Take(QWidget* m) {
        if (m == handled_ && m->isVisible()) return Wait();
        handled_ = m;
        act_(m, [this] { Wait(); });
        if (!m->isVisible()) handled_ = nullptr;
    }
    Act act_;
    QWidget* handled_ = nullptr;
};
