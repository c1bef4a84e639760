// A merge in the Change or Delete Payee/Payor Name window (typing the name of another payee)
// left through one of its switch buttons: the next dialog opens on the payee merged into, a
// whole record read again from the index, and no payee but the retired one changes. Driven through the real
// windows: the payee entry box, the change window, and the dialog switched to.
#include "payee_test_support.h"

#include "payees/frmAutoEntry3.h"
#include "payees/payee_dialog_drivers.h"
#include "payees/payee_windows.h"
#include "support/hands.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

using namespace mv;

namespace {

struct SwitchCase {
    const char* button; // of the change window
    const char* opens;  // the window switched to
    const char* ok;     // its O&K
};

const SwitchCase kSwitches[] = {
    {"cmdChgPayName_3", "frmPerTrans", "cmdPerTrans_5"},
    {"cmdChgPayName_4", "frmAdrInfo", "cmdAdrInfo_1"},
    {"cmdChgPayName_7", "frmAutoEntry3", "cmdAutoEntry_8"},
};

class MergeSwitch : public PayeeDbTest {
protected:
    void SetUp() override {
        PayeeDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        InstallPayeeWindows();
    }
    void TearDown() override {
        ResetPayeeMaintenanceHooks();
        SetPerTransWindow({});
        SetAdrInfoWindow({});
        PayeeDbTest::TearDown();
    }
    // Void (0, not listed), Adams, Baker and Cole, each with a schedule and Adams with
    // automatic-entry lines, so that a payee written over from a half-built record shows.
    void Payees() {
        Store({{1, "Adams", ""}, {2, "Baker", ""}, {3, "Cole", ""}});
        Exec("DELETE FROM PayeeAE");
        Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, MD) "
             "VALUES (1, 0, 'Void', '', 1, 0)");
        Exec("UPDATE Payee SET How_Often = 5, How_OftenNo = 1, Set_No = 2, Due_Date = '2024-02-01' "
             "WHERE Entity_No = 1");
        Exec("UPDATE Payee SET MD = 1 WHERE Pay_No = 1");
        Exec("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Pay_Memo, Amount) "
             "VALUES (1, 1, 0, 1, 16, '', 0)");
        Exec("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Pay_Memo, Amount) "
             "VALUES (1, 1, 1, 0, 123, 'monthly rent', 0)");
    }
    // Every stored column of each payee and of its automatic-entry lines, by payee number.
    std::map<int, QString> Stored() {
        std::map<int, QString> rows;
        auto conn = Database().OpenConnection();
        for (const char* sql : {"SELECT * FROM Payee WHERE Entity_No = 1 ORDER BY Pay_No",
                                "SELECT * FROM PayeeAE WHERE Entity_No = 1 ORDER BY Pay_No, Line_No"}) {
            db::Recordset rs(*conn);
            rs.Open(sql);
            while (!rs.Eof()) {
                QStringList fields;
                for (int i = 0; i < rs.FieldCount(); ++i)
                    fields << rs.FieldName(i) + "=" + rs.Value(i).toString();
                rows[rs.Value("Pay_No").toInt()] += fields.join(";") + "\n";
                rs.MoveNext();
            }
        }
        return rows;
    }
    // The payee entry box: O&K on the payee it shows, or Close.
    static void PayBoxOK(QWidget* box) { EXPECT_TRUE(hands::ClickButton(box, "cmdPayBox_4")); }
    static void PayBoxClose(QWidget* box) { EXPECT_TRUE(hands::ClickButton(box, "cmdPayBox_5")); }
    // The change window: the new name typed over the old one, then the button and the
    // confirmation.
    static void TypeNameAndClick(QWidget* w, const QString& name, const QString& button, bool confirm = true) {
        auto* edit = w->findChild<QLineEdit*>("txtPayName");
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, name);
        // The window asks to confirm the new name first.
        if (confirm)
            hands::WhenShown("frmAlertB3", [](QWidget* box) { EXPECT_TRUE(hands::ClickButton(box, "cmdAlertB3_1")); });
        EXPECT_TRUE(hands::ClickButton(w, button));
    }
};

} // namespace

// Baker (listed between Adams and Cole) and Adams (listed first) merged into Cole: whichever
// place the retired payee had, the dialog switched to comes up on Cole.
TEST_P(MergeSwitch, ASwitchAfterAMergeOpensOnThePayeeMergedIntoAndChangesNoOther) {
    const struct {
        int merged;
        const char* retiredName;
        std::vector<qint32> index;
    } merges[] = {{2, "~Del~Baker (2)", {1, 3}}, {1, "~Del~Adams (1)", {2, 3}}};
    for (const auto& m : merges)
        for (const SwitchCase& c : kSwitches) {
            SCOPED_TRACE(std::string(c.button) + " merging payee " + std::to_string(m.merged));
            Payees();
            // Cole with lines of his own, so that O&K in the window switched to stores what it
            // read (a payee without lines would get the window's first line).
            Exec("UPDATE Payee SET MD = 1 WHERE Pay_No = 3");
            Exec("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Pay_Memo, Amount) "
                 "VALUES (1, 3, 0, 1, 16, '', 0)");
            Exec("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Pay_Memo, Amount) "
                 "VALUES (1, 3, 1, 0, 123, 'quarterly', 0)");
            Exec("DELETE FROM Transactions");
            Transaction(10, m.merged, 1);
            const auto before = Stored();
            prompter.Answer(vb::vbYes).Answer(vb::vbOK); // delete and reassign; the report
            QString shownOn;
            hands::WhenShown("frmPayBox", [&](QWidget* box) {
                hands::WhenShown("frmChgPayName", [&](QWidget* w) {
                    hands::WhenShown(c.opens, [&](QWidget* next) {
                        shownOn = QString(CurPay.Pay_Name).trimmed();
                        hands::WhenShown("frmPayBox", PayBoxClose);
                        EXPECT_TRUE(hands::ClickButton(next, c.ok));
                    });
                    TypeNameAndClick(w, "Cole", c.button);
                });
                PayBoxOK(box);
            });
            CurPay.Pay_No = m.merged;
            RunPayeeMenu(2, "Change or Delete Payee/Payor Name");
            EXPECT_EQ(prompter.PendingAnswers(), 0u);
            EXPECT_EQ(shownOn, "Cole");
            auto after = Stored();
            EXPECT_TRUE(after[m.merged].contains(QString("Pay_Name=") + m.retiredName));
            for (int payNo : {0, 1, 2, 3})
                if (payNo != m.merged)
                    EXPECT_EQ(after[payNo].toStdString(), before.at(payNo).toStdString()) << "payee " << payNo;
            EXPECT_EQ(StoredIndex(), m.index);
        }
}

TEST_P(MergeSwitch, TheReportNamesTheReassignmentOnlyWhenTransactionsWereReassigned) {
    const struct {
        std::vector<int> statuses; // Baker's transactions
        bool reassigned;
    } cases[] = {{{1, 0}, true}, {{0, 0}, false}, {{}, false}};
    for (const auto& c : cases) {
        Payees();
        Exec("DELETE FROM Transactions");
        int transNo = 10;
        for (int status : c.statuses)
            Transaction(transNo++, 2, status);
        prompter.Answer(vb::vbYes).Answer(vb::vbOK);
        const size_t boxesBefore = prompter.Boxes().size();
        hands::WhenShown("frmPayBox", [&](QWidget* box) {
            hands::WhenShown("frmChgPayName", [&](QWidget* w) {
                hands::WhenShown("frmPayBox", PayBoxClose);
                TypeNameAndClick(w, "Cole", "cmdChgPayName_8");
            });
            PayBoxOK(box);
        });
        CurPay.Pay_No = 2;
        RunPayeeMenu(2, "Change or Delete Payee/Payor Name");
        ASSERT_EQ(prompter.Boxes().size(), boxesBefore + 2);
        const QString report = prompter.Boxes().back().prompt;
        const QString deleted = "Payee:\r\n     Baker (2)\r\nwas deleted.";
        if (c.reassigned) {
            EXPECT_EQ(report, deleted + "\r\nTransactions were reassigned to payee:\r\n     Cole (3)");
            EXPECT_EQ(Count("SELECT * FROM Transactions WHERE Pay_No = 3"), long(c.statuses.size()));
        } else {
            EXPECT_EQ(report, deleted);
            EXPECT_EQ(Count("SELECT * FROM Transactions WHERE Pay_No = 3"), 0);
            EXPECT_EQ(Count("SELECT * FROM Transactions WHERE Pay_No = 2"), long(c.statuses.size()));
        }
        EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 3}));
    }
}

MARAVEL_DB_ENGINES(MergeSwitch);
