#pragma once
// A small chart in a test database: five classes, their groups and categories (one category
// without accounts), eight accounts (one sold, one income, a liability with a negative
// starting balance), the account index and the current year's balances; and the
// Chart of Accounts Selection window opened on it.
#include "accounts/chartwin/chart_data.h"
#include "accounts/chartwin/coasel.h"
#include "accounts/chartwin/frmCOASel.h"
#include "accounts/select/act_find.h"
#include "accounts/select/act_list_table.h"
#include "data/accounts/account_index.h"
#include "engine/rows/trn_engine.h"
#include "platform/db/connection.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/core_db.h"
#include "support/program_waits.h"
#include "support/scripted.h"

#include <QTreeWidgetItem>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace charttest {

struct Row {
    int type;    // 1 class, 2 group, 3 category, 4 account
    int groupNo; // heading number, or account number
    int code;    // account code
    const char* name;
    int format = 0;
    double balance0 = 0; // dollars as stored (credit classes negative)
};

inline const std::vector<Row>& DefaultChart() {
    static const std::vector<Row> rows = {
        {1, 1, 1000, "Assets"},
        {2, 2, 1000, "Current Assets"},
        {3, 12, 1100, "Cash and Bank"},
        {4, 1, 1100, "CASH", 0, 250.5},
        {4, 2, 1100, "Savings/JOINT", 0, 1000},
        {3, 13, 1500, "Securities"},
        {4, 3, 1500, "IBM Stock", 7, 0},
        {4, 4, 1500, "XYZ Sold", 43, 0},
        {3, 14, 1600, "Empty Category"},
        {1, 3, 10000, "Liabilities"},
        {2, 4, 10000, "Loans"},
        {3, 15, 10100, "Credit Cards"},
        {4, 5, 10100, "Visa", 0, -150},
        {1, 5, 13000, "Equity"},
        {2, 6, 13000, "Capital"},
        {3, 16, 13100, "Opening"},
        {4, 6, 13100, "Opening Balance", 0, 0},
        {1, 7, 20000, "Income"},
        {2, 8, 20000, "Earned"},
        {3, 17, 20100, "Wages"},
        {4, 7, 20100, "Salary", 0, 0},
        {1, 9, 30000, "Expenses"},
        {2, 10, 30000, "Living"},
        {3, 18, 30100, "Food"},
        {4, 8, 30100, "Groceries", 0, 0},
    };
    return rows;
}

class ChartWindowTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        mv::CurEntityNo = 1;
        mv::CurYear = 2026;
        mv::CurMonthNo = 3;
        mv::CurCOAIdx = mv::COAIdxArrays{};
        mv::ActIdxList.clear();
        mv::COASel() = mv::COASelState{};
        mv::ResetChartQualifier();
        mv::SetChartLoader(nullptr);
        // The account list and its name look-ups are built afresh from this test's books.
        mv::SetActListLoaded(false);
        mv::ResetActFind();
        // The grid's 100 ms refill runs only where a test lets the time pass.
        mv::ChartWindowBase::HoldGridTimer(true);
        waits.emplace();
    }
    void TearDown() override {
        window.reset();
        waits.reset();
        mv::ChartWindowBase::HoldGridTimer(false);
        execConn_.reset();
        CoreDbTest::TearDown();
    }

    // Runs SQL on the test database outside the code under test, each statement committed on
    // its own, through one connection of the test's, opened again only when the lock wait a new
    // connection takes has changed (the server's, or the file's busy wait): a connection opened
    // for every statement was most of a seeding's time on both engines.
    void Exec(const QString& sql) {
        const auto wait = std::make_pair(db::MariaDBLockWait(), qint64(db::SQLiteBusyTimeout().count()));
        if (!execConn_ || execWait_ != wait) {
            execConn_.reset();
            execWait_ = wait;
            execConn_ = Database().OpenConnection();
        }
        execConn_->Execute(sql);
    }

    void Seed(const std::vector<Row>& rows = DefaultChart()) {
        int index = 0, accounts = 0;
        for (const Row& r : rows) {
            ++index;
            Exec(QString(
                     "INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
                     "VALUES (1,%1,%2,0,%3,1,%4)")
                     .arg(index)
                     .arg(r.code)
                     .arg(r.type)
                     .arg(r.groupNo));
            if (r.type < 4) {
                Exec(QString(
                         "INSERT INTO COA (Group_No,Group_Name,Account_Code,Format_Type,Tax_Code,Group_Type,"
                         "Entity_No) VALUES (%1,'%2',%3,%4,0,%5,1)")
                         .arg(r.groupNo)
                         .arg(r.name)
                         .arg(r.code)
                         .arg(r.format)
                         .arg(r.type));
                continue;
            }
            ++accounts;
            Exec(QString(
                     "INSERT INTO Accounts (Entity_No,Account_No,Account_Name,Account_Code,Format_Type,Price,"
                     "Account_Desc) VALUES (1,%1,'%2',%3,%4,5,'desc %1')")
                     .arg(r.groupNo)
                     .arg(r.name)
                     .arg(r.code)
                     .arg(r.format));
            Exec(QString("INSERT INTO AccountIdx (Entity_No,Account_No,Index_No) VALUES (1,%1,%2)")
                     .arg(r.groupNo)
                     .arg(accounts));
            Exec(QString("INSERT INTO Balances (Entity_No,Account_No,Yr,Payment,Balance0,Balance3,Price3) "
                         "VALUES (1,%1,2026,12,%2,%3,0)")
                     .arg(r.groupNo)
                     .arg(r.balance0)
                     .arg(r.balance0 * 2));
        }
        Exec(QString("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
                     "VALUES (1,0,%1,0,0,0,0)")
                 .arg(index));
        Exec(QString("INSERT INTO AccountIdx (Entity_No,Account_No,Index_No) VALUES (1,%1,0)").arg(accounts));
        mv::LoadActIdx();
    }

    // Writes a key of the window's section before it opens.
    void Setting(const QString& key, const QString& value) {
        mv::WriteChosenSetting(mv::QMWinIniName(), QStringLiteral("Chart of Accounts Selection"), key, value);
    }
    QString Saved(const QString& key) {
        return mv::ReadQMWinIni(QStringLiteral("Chart of Accounts Selection"), key);
    }

    mv::frmCOASel& Open() {
        window = std::make_unique<mv::frmCOASel>();
        window->resize(1000, 600);
        return *window;
    }

    QTreeWidgetItem* Node(const QString& key) { return window->tvwCOA->NodeByKey(key); }
    QStringList Keys() {
        QStringList keys;
        for (int i = 1; i <= window->tvwCOA->NodeCount(); ++i)
            keys << mv::ChartTree::Key(window->tvwCOA->Node(i));
        return keys;
    }
    QString Cell(int col, int row) { return window->grdAcct.CellText(col, row); }
    // The grid row whose column 1 holds the text (0 when none).
    int RowOf(const QString& name) {
        for (int r = 1; r <= window->grdAcct.MaxRows(); ++r)
            if (Cell(1, r) == name) return r;
        return 0;
    }
    void Select(const QString& key) {
        QTreeWidgetItem* node = Node(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        window->tvwCOA->setCurrentItem(node);
    }

    testsupport::ScopedPrompter boxes;
    std::unique_ptr<mv::frmCOASel> window;
    // The program's waits between tries take no time: another user commits when a test says.
    std::optional<testsupport::ProgramWaitsTakeNoTime> waits;

private:
    std::unique_ptr<db::Connection> execConn_;
    std::pair<int, qint64> execWait_{0, 0};
};

} // namespace charttest
