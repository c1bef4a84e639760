// The posting tests' books, engine state and row helpers, shared by the posting test files.
#pragma once

#include "data/accounts/account_index.h"
#include "data/accounts/account_index_maint.h"
#include "data/accounts/account_list_state.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/transactions/record_wrappers.h"
#include "engine/core/engine_hooks.h"
#include "engine/posting/fill_row_account.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/posting/post_one.h"
#include "engine/core/posting_hooks.h"
#include "engine/posting/row_additions.h"
#include "engine/review/row_writers.h"
#include "engine/rows/security_positions.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "platform/vb/vb_clock.h"
#include "shell/calendar.h"
#include "shell/frmAlertB3.h"
#include "shell/globals.h"
#include "support/core_db.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace postingtest {

using namespace mv;


struct RowSpec {
    QString code, id, date, payee;
    long payNo = 0;
    QString status = "C";
    QString deposit, charge, account;
    long actNo = 0;
    QString qty, symbol, memo, buySold;
    long capGainActNo = 0;
    // As a statement's reader gives them: the row's type ("<SPLIT> 2/1", "<TRANSFER>"), the
    // shares it gives (a split's) and the broker's words for it ("STOCK SPLIT"), when set.
    QString marker, rawQty, rawComment;
    // The security's type as a reader gives it ("cl" a call, "pt" a put: its quantity in contracts).
    QString secType;
};

class Posting : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CurEntityNo = 1;
        CurYear = 2004;
        CurMonthNo = 3;
        ResetPostingHooks();
        Seed();
        clock_ = std::make_unique<vb::FakeClock>();
    }

    // Empties the books and the engine and fills them again as SetUp did.
    void ResetBooks() {
        OneConnection one(*this);
        for (const char* t : {"Transactions", "Distributions", "Memos", "MemoPayees", "Accounts", "Balances",
                              "AccountIdx", "COAIdx", "Entity"})
            Exec(QString("DELETE FROM ") + t);
        CurMonthNo = 3;
        ResetPostingHooks();
        Seed();
    }

    void Seed() {
        std::optional<OneConnection> one(std::in_place, *this);
        Exec("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (1, 'Test')");
        // 5 the journal (broker cash), 20 dividends, 30 fees, 40 a stock held, 50 gains.
        AddAccount(5, "Broker Cash", 1000, 44);
        AddAccount(20, "Dividends", 20100, 0);
        AddAccount(30, "Fees", 30100, 0);
        AddAccount(40, "ACME Stock", 2701, 7);
        AddAccount(50, "Capital Gains", 20500, 0);
        Exec("UPDATE Accounts SET Qty = 200, Tax_Basis = 2000, Cost_Basis = 2000, Account_Desc = 'ACME', "
             "Date_Acquired = '2002-01-10 00:00:00' WHERE Account_No = 40");
        AddYearRow(40, "2000, 2000, 2000, 200");
        const int order[] = {40, 5, 50, 20, 30}; // by name
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 5, 0)");
        for (int i = 0; i < 5; ++i)
            Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                     .arg(order[i])
                     .arg(i + 1));
        Exec("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
             "VALUES (1, 0, 2, 0, 0, 0, 0)");
        Exec("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
             "VALUES (1, 1, 2701, 0, 4, 3, 40)");
        Exec("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
             "VALUES (1, 2, 20500, 15, 4, 0, 50)");
        one.reset();
        EngineLoaders().maxActNo = [] { return 50L; };
        InitTrnEngine(5, 3);
        LoadActIdx();
        SetupTrnGrid();
        ReviewGrid().SetMaxRows(0);
        ExistingGrid().SetMaxRows(0);
    }
    void TearDown() override {
        clock_.reset();
        SetPostBatchLimits(PostBatchLimits{}); // cases that post in batches of their own size
        CoreDbTest::TearDown();
    }

    // The account's Balances row of 2004 holding the same values in every month: `values` for
    // Balance, Cost, Tax and Qty, then the columns `more` names (stems, as ", Price%1").
    void AddYearRow(int account, const QString& values, const QString& more = QString()) {
        QString bal = "INSERT INTO Balances (Entity_No, Account_No, Yr";
        QString vals = QString("VALUES (1, %1, 2004").arg(account);
        for (int m = 0; m <= 12; ++m) {
            bal += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m) + QString(more).replace("%1", QString::number(m));
            vals += ", " + values;
        }
        Exec(bal + ") " + vals + ")");
    }

    void AddAccount(int no, const QString& name, int code, int ft) {
        Exec(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                     "VALUES (1, %1, '%2', %3, %4)")
                 .arg(no)
                 .arg(name)
                 .arg(code)
                 .arg(ft));
    }

    int AddRow(const RowSpec& s) {
        auto& g = ReviewGrid();
        const int row = g.MaxRows() + 1;
        g.SetMaxRows(row);
        SetTrnCell(ColRawCode, row, s.code);
        SetTrnCell(ColID, row, s.id);
        SetTrnCell(ColDate, row, s.date);
        SetTrnCell(ColPayee, row, s.payee);
        SetTrnCell(ColPayNo, row, s.payNo ? QString::number(s.payNo) : QString());
        SetTrnCell(ColStatus, row, s.status);
        SetTrnCell(ColDeposit, row, s.deposit);
        SetTrnCell(ColCharge, row, s.charge);
        SetTrnCell(ColAccount, row, s.account);
        SetTrnCell(ColActNo, row, QString::number(s.actNo));
        SetTrnCell(ColQty, row, s.qty);
        SetTrnCell(ColSymbol, row, s.symbol);
        SetTrnCell(ColMemo, row, s.memo);
        SetTrnCell(ColBuySoldDate, row, s.buySold);
        if (s.capGainActNo) SetTrnCell(ColCapGainActNo, row, QString::number(s.capGainActNo));
        if (!s.marker.isEmpty()) SetTrnCell(ColRawMarker, row, s.marker);
        if (!s.rawQty.isEmpty()) SetTrnCell(ColRawQty, row, s.rawQty);
        if (!s.rawComment.isEmpty()) SetTrnCell(ColRawComment, row, s.rawComment);
        if (!s.secType.isEmpty()) SetTrnCell(ColRawSecType, row, s.secType);
        CheckPostRow(row);
        return row;
    }

    RowSpec Deposit(const QString& amount = "125.50") {
        RowSpec s;
        s.code = "dv";
        s.id = "Dep";
        s.date = "03/15/2004";
        s.payee = "ACME Corp";
        s.deposit = amount;
        s.account = "Dividends";
        s.actNo = 20;
        s.memo = "Quarterly dividend";
        return s;
    }

    double Scalar(const QString& sql) {
        db::Recordset rs(SQLConn());
        rs.Open(sql);
        if (rs.Eof()) return 0;
        return rs.Value(0).toDouble();
    }
    double Balance(int account, int month) {
        return Scalar(
            QString("SELECT Balance%1 FROM Balances WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = %2")
                .arg(month)
                .arg(account));
    }
    std::unique_ptr<vb::FakeClock> clock_;
    double Count(const QString& table) { return Scalar("SELECT COUNT(*) FROM " + table); }

    // The books as they stand: every Balances row of every year, by year and account, and the
    // transactions written, by year and number.
    struct Books {
        std::map<std::pair<int, int>, std::array<double, 13>> balance;
        std::set<std::pair<int, int>> trans;
    };
    Books Snapshot() {
        Books b;
        QString sql = "SELECT Yr, Account_No";
        for (int m = 0; m <= 12; ++m)
            sql += QString(", Balance%1").arg(m);
        db::Recordset rs(SQLConn());
        rs.Open(sql + " FROM Balances WHERE Entity_No = 1");
        for (; !rs.Eof(); rs.MoveNext())
            for (int m = 0; m <= 12; ++m)
                b.balance[{rs.Value(0).toInt(), rs.Value(1).toInt()}][m] = rs.Value(m + 2).toDouble();
        db::Recordset t(SQLConn());
        t.Open("SELECT Yr, Trans_No FROM Transactions WHERE Entity_No = 1");
        for (; !t.Eof(); t.MoveNext())
            b.trans.insert({t.Value(0).toInt(), t.Value(1).toInt()});
        return b;
    }
    // What a posted row moves, as the test works it out: the cash into its journal (a deposit's
    // amount, less a charge's), and its lines against it (debits above zero), each from the
    // month and in the year it was posted in, to the year's end.
    struct Moved {
        int year = 2004, month = 3;
        long journal = 5;
        double cash = 0;
        std::vector<std::pair<long, double>> lines; // account, amount
    };
    static double Cash(const RowSpec& row) { return row.deposit.toDouble() - row.charge.toDouble(); }
    // A row whose whole amount goes to the account it names.
    static Moved Booked(const RowSpec& row, int month = 3, int year = 2004, long journal = 5) {
        return {year, month, journal, Cash(row), {{row.actNo, -Cash(row)}}};
    }
    // A sale: the security gives up the basis sold, the gain account takes the rest (a gain
    // stored below zero).
    static Moved Sold(const RowSpec& row, double basis, int month = 3, int year = 2004, long journal = 5) {
        return {year, month, journal, Cash(row), {{row.actNo, -basis}, {row.capGainActNo, basis - Cash(row)}}};
    }
    // Every account's balances, in every year, moved by exactly what the rows posted move, and
    // the total rows moved against them: account 0 against the balance-sheet accounts, account
    // -1 against the income and expense accounts, month by month.
    void ExpectBooksFollow(const Books& before, const std::vector<Moved>& posted) {
        const Books after = Snapshot();
        std::map<std::pair<int, int>, std::array<double, 13>> expected;
        auto add = [&](int year, long account, int from, double amount) {
            auto& a = expected[{year, int(account)}];
            for (int m = std::max(0, from); m <= 12; ++m)
                a[m] += amount;
        };
        for (const Moved& p : posted) {
            double lines = 0;
            add(p.year, p.journal, p.month, p.cash);
            for (const auto& [account, amount] : p.lines) {
                add(p.year, account, p.month, amount);
                lines += amount;
            }
            EXPECT_NEAR(p.cash + lines, 0, 0.001) << "the test's own row does not balance";
        }
        std::map<int, long> codes;
        db::Recordset a(SQLConn());
        a.Open("SELECT Account_No, Account_Code FROM Accounts WHERE Entity_No = 1");
        for (; !a.Eof(); a.MoveNext())
            codes[a.Value(0).toInt()] = a.Value(1).toLongLong();
        auto delta = [&](const std::pair<int, int>& key, int m) {
            const auto i = after.balance.find(key);
            const auto j = before.balance.find(key);
            return (i == after.balance.end() ? 0.0 : i->second[m]) - (j == before.balance.end() ? 0.0 : j->second[m]);
        };
        std::set<std::pair<int, int>> keys;
        std::set<int> years;
        for (const auto* books : {&before.balance, &after.balance,
                                  static_cast<const decltype(expected)*>(&expected)})
            for (const auto& [k, v] : *books) {
                if (k.second > 0) keys.insert(k);
                years.insert(k.first);
            }
        std::map<int, std::array<double, 13>> worth, income;
        for (const auto& key : keys) {
            for (int m = 0; m <= 12; ++m) {
                const double change = delta(key, m);
                EXPECT_NEAR(change, expected[key][m], 0.001)
                    << "account " << key.second << ", " << key.first << " month " << m;
                (codes[key.second] >= 20000 ? income : worth)[key.first][m] += change;
            }
        }
        for (int year : years)
            for (int m = 0; m <= 12; ++m) {
                EXPECT_NEAR(delta({year, 0}, m), -worth[year][m], 0.001) << "net-worth total, " << year << " month " << m;
                EXPECT_NEAR(delta({year, -1}, m), -income[year][m], 0.001)
                    << "net-income total, " << year << " month " << m;
            }
    }
};

} // namespace postingtest
