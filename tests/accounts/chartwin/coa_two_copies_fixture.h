#pragma once
// The Chart of Accounts window with another copy of the program on the same books: a second
// connection for writes outside the program, and the other copy itself, a process of its own
// with its chart window open (DISABLED_COAOtherCopy.Steps), taking steps one line at a time.
#include "coa_window_fixture.h"

#include "accounts/chart/report_sections.h"
#include "accounts/chartwin/chart_keys.h"
#include "engine/posting/fill_row_account.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"
#include "support/step_copy.h"

#include <QSqlRecord>

#include <functional>
#include <map>
#include <optional>

namespace coatest {

// Answers the boxes as the test says (`answer`, 0: not said; or Yes to a question whose prompt
// begins with one of `yesTo`) and keeps every prompt. A box the test does not answer gets the
// answer that changes nothing: No to a question, Abort to an error, OK to a message.
class Answers : public vb::Prompter {
public:
    Answers() { m_previous = vb::SetPrompter(this); }
    ~Answers() override { vb::SetPrompter(m_previous); }
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        prompts << box.prompt;
        if (answer)
            if (const int a = answer(box.prompt)) return a;
        const int buttons = box.style & 7;
        const bool question = buttons == vb::vbYesNoCancel || buttons == vb::vbYesNo;
        for (const QString& begins : yesTo)
            if (question && box.prompt.startsWith(begins)) return vb::vbYes;
        if (question) return vb::vbNo;
        if (buttons == vb::vbAbortRetryIgnore) return vb::vbAbort;
        return vb::vbOK;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return std::nullopt; }
    QString All() const { return prompts.join("\n---\n"); }
    QStringList prompts;
    std::function<int(const QString&)> answer;
    QStringList yesTo;

private:
    vb::Prompter* m_previous = nullptr;
};

class COATwoCopiesTest : public COAWindowTest {
protected:
    void SetUp() override {
        COAWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        other = SecondConnection();
    }
    void TearDown() override {
        copy.reset();
        other.reset();
        COAWindowTest::TearDown();
    }
    void Fresh() {
        edit.reset();
        for (const char* table : {"COAIdx", "COA", "Accounts", "AccountIdx", "Balances", "Entity", "Transactions",
                                  "Distributions"})
            Exec(QString("DELETE FROM %1").arg(table));
        mv::CurCOAIdx = mv::COAIdxArrays{};
        mv::ActIdxList.clear();
        SeedSorted();
        Exec("INSERT INTO Entity (Entity_No, Year_List) VALUES (1, '2025|2026|2027')");
        // The net-worth account's balances, which every starting balance moves.
        Exec("INSERT INTO Balances (Entity_No,Account_No,Yr,Payment,Balance0) VALUES (1,0,2026,0,0)");
        // The other copy, when it runs, reads the books afresh.
        if (copy) OtherCopyDoes("reload");
    }

    // ---- what the other copy does
    // Re-sorts a category: the chart rows a and b trade their accounts.
    void OtherSwapsRows(int a, int b) {
        const qlonglong na = Value(QString("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=%1").arg(a));
        const qlonglong nb = Value(QString("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=%1").arg(b));
        other->Run(QString("UPDATE COAIdx SET Group_No=%1 WHERE Entity_No=1 AND Index_No=%2").arg(nb).arg(a));
        other->Run(QString("UPDATE COAIdx SET Group_No=%1 WHERE Entity_No=1 AND Index_No=%2").arg(na).arg(b));
    }
    // Adds the account at chart row p (the rows from p on move down one) and in the account
    // index (appended; this window never looks it up by name).
    void OtherAddsAccount(int p, int number, const QString& name, int code) {
        const qlonglong count = Value("SELECT Account_Code FROM COAIdx WHERE Entity_No=1 AND Index_No=0");
        other->Run(QString("UPDATE COAIdx SET Index_No=Index_No+1000 WHERE Entity_No=1 AND Index_No>=%1").arg(p));
        other->Run(QString("UPDATE COAIdx SET Index_No=Index_No-999 WHERE Entity_No=1 AND Index_No>=%1").arg(p + 1000));
        other->Run(QString("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
                           "VALUES (1,%1,%2,0,4,1,%3)")
                       .arg(p)
                       .arg(code)
                       .arg(number));
        other->Run(QString("UPDATE COAIdx SET Account_Code=%1 WHERE Entity_No=1 AND Index_No=0").arg(count + 1));
        other->Run(QString("INSERT INTO Accounts (Entity_No,Account_No,Account_Name,Account_Code) VALUES (1,%1,'%2',%3)")
                       .arg(number)
                       .arg(name)
                       .arg(code));
        const qlonglong accounts = Value("SELECT Account_No FROM AccountIdx WHERE Entity_No=1 AND Index_No=0");
        other->Run(QString("INSERT INTO AccountIdx (Entity_No,Account_No,Index_No) VALUES (1,%1,%2)")
                       .arg(number)
                       .arg(accounts + 1));
        other->Run(QString("UPDATE AccountIdx SET Account_No=%1 WHERE Entity_No=1 AND Index_No=0").arg(accounts + 1));
    }
    // Adds the amount (dollars, as stored) to months 0..12 of the account and takes it from
    // the net-worth account, as a starting-balance change there does.
    void OtherChangesBalance(int account, double amount) {
        for (int m = 0; m <= 12; ++m)
            for (const auto& [a, v] : {std::pair{account, amount}, std::pair{0, -amount}})
                other->Run(QString("UPDATE Balances SET Balance%1=Balance%1+%2 WHERE Entity_No=1 AND Yr=2026 AND "
                                   "Account_No=%3")
                               .arg(m)
                               .arg(v)
                               .arg(a));
    }
    // Books a payment from CASH whose line goes to the account: the transaction, its line and
    // (unless the posting has not come to them yet) both accounts' balances from March on.
    void OtherPosts(db::Connection& c, int account, double amount, bool balances = true) {
        c.Run(QString("INSERT INTO Transactions (Entity_No,Trans_No,Yr,Mth,Amount,Account_No,Dis_No) "
                      "VALUES (1,1,2026,3,%1,1,1)")
                  .arg(-amount));
        c.Run(QString("INSERT INTO Distributions (Entity_No,Dis_No,Yr,Trans_No,Line_No,Account_No,Amount) "
                      "VALUES (1,1,2026,1,1,%1,%2)")
                  .arg(account)
                  .arg(amount));
        for (int m = 3; balances && m <= 12; ++m) {
            c.Run(QString("UPDATE Balances SET Balance%1=Balance%1+%2 WHERE Entity_No=1 AND Yr=2026 AND Account_No=%3")
                      .arg(m)
                      .arg(amount)
                      .arg(account));
            c.Run(QString("UPDATE Balances SET Balance%1=Balance%1-%2 WHERE Entity_No=1 AND Yr=2026 AND Account_No=1")
                      .arg(m)
                      .arg(amount));
        }
    }

    double Balance0(int account) {
        return Number(QString("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=%1").arg(account));
    }
    QString Name(int account) {
        return Text(QString("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=%1").arg(account));
    }
    QString ActiveTo(int account) {
        return Text(QString("SELECT Delete_Date FROM Accounts WHERE Entity_No=1 AND Account_No=%1").arg(account)).left(4);
    }
    // The grid row whose Account Number cell holds the number.
    int RowOfAccount(int account) {
        for (int r = 1; r <= edit->FilledRows(); ++r)
            if (edit->grdAcct.CellText(2, r).trimmed() == QString::number(account)) return r;
        return 0;
    }
    // Every grid row shows the entry its chart position holds as loaded now.
    void ExpectRowsShowTheirPositions() {
        const mv::COAIdxArrays& c = edit->Chart();
        for (int r = 1; r <= edit->FilledRows(); ++r) {
            const qint32 p = qint32(edit->grdAcct.RowData(r).toLongLong());
            ASSERT_TRUE(p >= 1 && p <= mv::ChartCount(c)) << "row " << r;
            if (c.Group_Type[size_t(p)] >= 4)
                EXPECT_EQ(edit->grdAcct.CellText(2, r).trimmed().toLongLong(), c.Group_No[size_t(p)]) << "row " << r;
            else
                EXPECT_EQ(edit->grdAcct.CellText(1, r).trimmed(), edit->Data.GroupName(c.Group_No[size_t(p)]))
                    << "row " << r;
        }
    }
    // The reloads of the window: keys, menus and the toolbar's Refresh.
    void Reload(const QString& road) {
        if (road == "F5") {
            hands::Press(edit.get(), Qt::Key_F5);
        } else if (road == "Small/Large Icons") {
            const bool small = hands::MenuAction(edit.get(), "Options|Small Icons")->isChecked();
            ASSERT_TRUE(hands::ClickMenu(edit.get(), small ? "Options|Large Icons" : "Options|Small Icons"));
        } else if (road == "toolbar Refresh") {
            static_cast<mv::ChartWindowBase&>(*edit).ToolbarButtonClick("Refresh");
        } else {
            ASSERT_TRUE(hands::ClickMenu(edit.get(), road)) << road.toStdString();
        }
        hands::Settle();
    }

    // ---- the other copy of the program: a process of its own with its chart window open
    testsupport::StepCopy& Copy() {
        if (!copy)
            copy = std::make_unique<testsupport::StepCopy>(
                "DISABLED_COAOtherCopy.Steps",
                std::map<QString, QString>{{"MARAVEL_COA_BOOKS", Database().ConnectString()},
                                           {"MARAVEL_COA_DBTYPE", DBTypeText()}},
                "coa-other: ");
        return *copy;
    }
    // The other copy takes a step through its window ("rename <node key>|<name>", "type
    // <column>|<account name>|<text>", "delete <account name>", "reload").
    void OtherCopyDoes(const QString& step) {
        const QString answer = Copy().Do(step);
        ASSERT_TRUE(answer.startsWith("ok")) << step.toStdString() << ": " << answer.toStdString() << "\n"
                                             << Copy().Output().toStdString();
    }
    // Every column of the query's first row, as text.
    QString Row(const QString& sql) {
        QSqlQuery q = other->Run(sql);
        const QSqlRecord qColumns = q.record();
        QStringList out;
        if (q.next())
            for (int i = 0; i < qColumns.count(); ++i)
                out << q.value(i).toString().trimmed();
        return out.join('|');
    }
    // Each account of the index is found by its name where the index lists it.
    void ExpectEveryAccountFoundByName() {
        mv::LoadActIdx();
        for (qint32 i = 1; i <= mv::ActIdxList[0]; ++i) {
            const QString name = Name(mv::ActIdxList[size_t(i)]);
            EXPECT_EQ(mv::FindActPosByName(name), i) << name.toStdString();
        }
    }

    std::unique_ptr<db::Connection> other;
    std::unique_ptr<testsupport::StepCopy> copy;
};

} // namespace coatest
