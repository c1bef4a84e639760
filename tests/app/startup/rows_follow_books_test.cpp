// The loaded review rows follow what the payee and chart windows change while they are open,
// on the demo through the running program's windows: a payee merged or deleted, an account
// deleted, a remembered payee found by its exact name, a payee given to a sale row, and a
// payee or account another user retired before the Post. Then a seeded walk crossing the
// main window, the payee windows and the chart window checks every Post against its own
// record of what the rows showed.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "accounts/chartwin/frmCOA.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/desktop/chooser.h"
#include "platform/grid/grid_views.h"
#include "platform/ini/profile.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/hands.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace mv;

namespace {

using Answers = programtest::DemoUserPrompter;

struct EngineParam {
    db::Engine engine;
    const char* name;
};

class RowsFollow : public ::testing::TestWithParam<EngineParam> {
protected:
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), GetParam().engine, database_));
        // What the program tells as the payee and chart windows change what rows hold, and as a
        // Post refuses them: the tests here check the rows and the books it leaves.
        for (const char* told : {"no longer checked:", "No transactions checked to be posted.",
                                 "was deleted.", "All transactions posted.", "were saved in:"})
            prompter_.Expect(told);
        QDir().mkpath(dir_.filePath("originals"));
        for (const QString& f : QDir(dir_.filePath("Downloads")).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(dir_.filePath("Downloads/" + f), dir_.filePath("originals/" + f)));
        frmMVTrn::SetExitHandler([this] { ++exits_; });
        InstallProgramHooks();
        chooser_.Install();
    }
    void TearDown() override { programtest::EndProgramRun(); }

    // The demo's books before the program opens them.
    std::unique_ptr<db::Connection> Books() {
        if (GetParam().engine == db::Engine::MariaDB) return database_->OpenConnection();
        auto c = std::make_unique<db::Connection>();
        c->Open("Data Source=" + dir_.filePath("maravel-demo.db"), db::Engine::SQLite);
        return c;
    }
    QString Downloads(const QString& file) const { return dir_.filePath("Downloads/" + file); }
    static frmMVTrn* Main() { return programtest::MainWindow(); }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    static QString Shows(frmMVTrn* w, int row, int col) {
        return hands::CellShows(w->grdMVTrn, row - 1, col - 1).trimmed();
    }
    static long Number(int col, int row) { return long(vb::Val(GetTrnCell(col, row))); }
    static int RowNamed(const QString& name) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) &&
                (GetTrnCell(ColRawName, r).startsWith(name) || GetTrnCell(ColRawComment, r).startsWith(name)))
                return r;
        return 0;
    }
    static int RowWithCode(const QString& code) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawCode, r).trimmed() == code && !ReviewGrid().RowHiddenAt(r)) return r;
        return 0;
    }
    static long PayeeNo(const QString& name) {
        return long(Scalar("SELECT Pay_No FROM Payee WHERE Entity_No = 1 AND Pay_Name = '" + name + "'"));
    }
    static long AccountNo(const QString& name) {
        return long(Scalar("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" + name + "'"));
    }
    // The program started on a statement (the file window's part done by its own controls),
    // or, running, File > Open of another.
    void Load(const QString& file) {
        QFile::remove(Downloads(file));
        ASSERT_TRUE(QFile::copy(dir_.filePath("originals/" + file), Downloads(file)));
        files_.Then([this, path = Downloads(file)](frmMVPrices* w) {
            w->SelectFirmById("OFX");
            chooser_.OpenFile(path);
            w->mnuFileOpen->trigger();
        });
        if (!Main()) {
            ASSERT_TRUE(StartUp(programtest::DemoCommandLine(dir_.path())));
        } else {
            ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileOpen"));
        }
        ASSERT_NE(Main(), nullptr);
        ASSERT_TRUE(Main()->windowTitle().endsWith(file)) << prompter_.prompts.join("\n").toStdString();
        hands::Show(Main());
    }
    // The Post? box of the row ticked or not, with the space bar on its cell.
    static void Tick(frmMVTrn* w, int row, bool on) {
        if (IsPostChecked(row) == on) return;
        hands::ClickCell(w->grdMVTrn, row - 1, ColPost - 1);
        w->grdMVTrn->setFocus();
        QTest::keyClick(w->grdMVTrn, Qt::Key_Space);
        hands::Settle();
    }
    static void TickOnly(frmMVTrn* w, int row) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowPosted(r)) Tick(w, r, r == row);
    }
    // The Post? cell's tip, the pointer coming to it from the row's date.
    static QString PostTip(frmMVTrn* w, int row) {
        hands::TipAt(w->grdMVTrn, row - 1, ColDate - 1);
        return hands::TipAt(w->grdMVTrn, row - 1, ColPost - 1);
    }

    // The payee renamed, merged or (empty name) deleted through its windows.
    void ChangePayeeName(frmMVTrn* w, const QString& payee, const QString& newName,
                         const std::function<void()>& beforeOk = nullptr) {
        programtest::ChangePayeeName(w, prompter_, payee, newName, beforeOk);
    }

    // Tools > Chart of Accounts; `act` works in the chart window, which is then closed.
    void InChart(frmMVTrn* w, const std::function<void(QWidget* chart, QTreeWidget* tree)>& act) {
        bool shown = false;
        hands::WhenShown("frmCOA", [&](QWidget* chart) {
            shown = true;
            auto* tree = chart->findChild<QTreeWidget*>("tvwCOA");
            ASSERT_NE(tree, nullptr);
            act(chart, tree);
            EXPECT_TRUE(hands::ClickMenu(chart, "File|Close"));
        });
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|mnuToolsCOA"));
        hands::Settle();
        ASSERT_TRUE(shown);
        hands::Show(w);
    }
    static QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0).trimmed().compare(text, Qt::CaseInsensitive) == 0) return *it;
        return nullptr;
    }
    // Selects the account in the chart and deletes it, Yes to the question.
    void DeleteInChart(frmMVTrn* w, const QString& account) {
        InChart(w, [&](QWidget* chart, QTreeWidget* tree) {
            QTreeWidgetItem* node = Node(tree, account);
            ASSERT_NE(node, nullptr) << account.toStdString();
            ASSERT_TRUE(hands::ClickTreeItem(tree, node));
            const auto previous = prompter_.answer;
            prompter_.answer = [](const QString& p) { return p.startsWith("Delete account:") ? int(vb::vbYes) : 0; };
            EXPECT_TRUE(hands::ClickMenu(chart, "Chart|Delete"));
            prompter_.answer = previous;
        });
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    desk::ScriptedChooser chooser_;
    dialogtest::Driver<frmMVPrices> files_;
    Answers prompter_;
    programtest::SummaryWatcher summaries_;
    int exits_ = 0;
};

} // namespace

// The savings transfer's payee merged into Cash Interest while the row holds it: the row moves
// to the payee kept at once, and the Post books that payee. ACME Corp deleted while the
// dividend holds it: the row's payee cell empties, the row is not ticked until it has one,
// and nothing is booked on the retired payee.
TEST_P(RowsFollow, APayeeMergedOrDeletedWhileARowHoldsIt) {
    ASSERT_NO_FATAL_FAILURE(Load("fx031526.ofx"));
    frmMVTrn* w = Main();
    const long interest = PayeeNo("Cash Interest");
    const struct {
        const char* row; // its name, or its code
        const char* payee;
        const char* newName; // "": deleted
    } cases[] = {{"Transfer from savings", "Savings Transfer", "Cash Interest"}, {"dv", "ACME Corp", ""}};
    int booked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payee);
        const int row = RowNamed(c.row) > 0 ? RowNamed(c.row) : RowWithCode(c.row);
        ASSERT_GT(row, 0);
        const long old = PayeeNo(c.payee);
        ASSERT_EQ(Shows(w, row, ColPayee).toStdString(), c.payee);
        ASSERT_EQ(Number(ColPayNo, row), old);
        Tick(w, row, true);
        ASSERT_TRUE(IsPostChecked(row));
        ASSERT_NO_FATAL_FAILURE(ChangePayeeName(w, c.payee, c.newName));
        ASSERT_EQ(Scalar("SELECT COUNT(*) FROM PayeeIdx WHERE Entity_No = 1 AND Index_No > 0 AND Pay_No = " +
                         QString::number(old)),
                  0)
            << prompter_.prompts.join("\n").toStdString();
        // The grid shows it at once.
        EXPECT_EQ(Shows(w, row, ColPayee).toStdString(), c.newName);
        if (*c.newName) {
            EXPECT_EQ(Number(ColPayNo, row), interest);
            EXPECT_TRUE(IsPostChecked(row));
        } else {
            EXPECT_TRUE(GetTrnCell(ColPayNo, row).trimmed().isEmpty());
            EXPECT_FALSE(IsPostChecked(row));
            EXPECT_EQ(PostTip(w, row).toStdString(), "Transaction cannot be posted: it needs a payee.");
        }
        TickOnly(w, row);
        ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Pay_No = " + QString::number(old)), 0)
            << "nothing is booked on the retired payee";
        if (*c.newName) ++booked;
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), booked);
        EXPECT_EQ(IsRowPosted(row), *c.newName != 0);
    }
    EXPECT_EQ(Scalar("SELECT Pay_No FROM Transactions WHERE Entity_No = 1 AND Amount = 2500"), interest);
}

// Groceries typed into the fee's account, then deleted in the chart window: the row's account
// cell empties at once and the Post books nothing on the deleted account.
TEST_P(RowsFollow, AnAccountDeletedInTheChartWhileARowHoldsIt) {
    ASSERT_NO_FATAL_FAILURE(Load("fx031526.ofx"));
    frmMVTrn* w = Main();
    const int fee = RowNamed("Account maintenance fee");
    ASSERT_GT(fee, 0);
    const long groceries = AccountNo("Groceries");
    ASSERT_GT(groceries, 0);
    programtest::TypeIntoBox(w, w->cboAccount, fee, ColAccount, "Groceries");
    ASSERT_EQ(Number(ColActNo, fee), groceries);
    ASSERT_NO_FATAL_FAILURE(DeleteInChart(w, "Groceries"));
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM AccountIdx WHERE Entity_No = 1 AND Index_No > 0 AND Account_No = " +
                     QString::number(groceries)),
              0)
        << prompter_.prompts.join("\n").toStdString();
    EXPECT_EQ(Shows(w, fee, ColAccount), "");
    EXPECT_TRUE(GetTrnCell(ColActNo, fee).trimmed().isEmpty());
    EXPECT_FALSE(IsPostChecked(fee));
    EXPECT_EQ(PostTip(w, fee).toStdString(),
              "Transaction cannot be posted: it needs an account (its account Groceries was deleted).");
    TickOnly(w, fee);
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Account_No = " +
                     QString::number(groceries)),
              0);
}

// Groceries typed into the fee's account; in the chart window its Active To is set in the
// past and F5 hides it from the tree, so a name typed in the grid renames it through its chart
// row: the loaded row shows the new name at once, as after a rename in the tree.
TEST_P(RowsFollow, AGridRenameOfAnAccountTheTreeHidesReachesTheLoadedRows) {
    Books()->Run("UPDATE Entity SET Year_List = '2019|2020|2021|2022|2023|2024|2025|2026|2027' WHERE Entity_No = 1");
    ASSERT_NO_FATAL_FAILURE(Load("fx031526.ofx"));
    frmMVTrn* w = Main();
    const int fee = RowNamed("Account maintenance fee");
    ASSERT_GT(fee, 0);
    const long groceries = AccountNo("Groceries");
    ASSERT_GT(groceries, 0);
    programtest::TypeIntoBox(w, w->cboAccount, fee, ColAccount, "Groceries");
    ASSERT_EQ(Number(ColActNo, fee), groceries);
    ASSERT_NO_FATAL_FAILURE(InChart(w, [&](QWidget* chart, QTreeWidget* tree) {
        auto* coa = qobject_cast<frmCOA*>(chart);
        ASSERT_NE(coa, nullptr);
        ASSERT_TRUE(hands::ClickTreeItem(tree, Node(tree, "Groceries")));
        coa->FireGridTimer();
        auto rowOf = [coa, groceries] {
            for (int r = 1; r <= coa->FilledRows(); ++r)
                if (coa->grdAcct.CellText(2, r).trimmed() == QString::number(groceries)) return r;
            return 0;
        };
        ASSERT_GT(rowOf(), 0);
        hands::ClickCell(coa->grdAcctView, rowOf() - 1, 13);
        ASSERT_TRUE(hands::PickFromCellDropDown(coa->grdAcctView, rowOf() - 1, 13, "2019"));
        hands::Settle();
        hands::Press(chart, Qt::Key_F5);
        ASSERT_EQ(Node(tree, "Groceries"), nullptr) << "the tree shows this year's accounts";
        ASSERT_GT(rowOf(), 0) << "the grid keeps the row";
        hands::ReplaceInCell(coa->grdAcctView, rowOf() - 1, 0, "Food Shop");
        hands::Settle();
    }));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'Food Shop' AND "
                     "Account_No = " + QString::number(groceries)),
              1)
        << prompter_.prompts.join("\n").toStdString();
    EXPECT_EQ(Shows(w, fee, ColAccount), "Food Shop");
    EXPECT_EQ(Number(ColActNo, fee), groceries);
}

// Another user retires the row's payee or account after the row took it: the Post, which
// reads them inside its transaction, books nothing of the row and its Post? tip says why.
TEST_P(RowsFollow, APostRefusesARowWhosePayeeOrAccountAnotherUserRetired) {
    const struct {
        const char* what;
        const char* tip;
    } cases[] = {
        {"payee", "Transaction cannot be posted: its payee is no longer listed (deleted or merged)."},
        {"account", "Transaction cannot be posted: its account is no longer listed (deleted)."},
    };
    ASSERT_NO_FATAL_FAILURE(Load("fx031526.ofx"));
    frmMVTrn* w = Main();
    const int row = RowNamed("Transfer from savings");
    ASSERT_GT(row, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long payee = Number(ColPayNo, row), account = Number(ColActNo, row);
        ASSERT_GT(payee, 0);
        ASSERT_GT(account, 0);
        TickOnly(w, row);
        ASSERT_TRUE(IsPostChecked(row));
        {
            auto other = Books();
            if (QString(c.what) == "payee") {
                other->Execute("UPDATE Payee SET Pay_Name = '~Del~Savings Transfer' WHERE Entity_No = 1 AND Pay_No = " +
                               QString::number(payee));
                other->Execute("DELETE FROM PayeeIdx WHERE Entity_No = 1 AND Index_No > 0 AND Pay_No = " +
                               QString::number(payee));
            } else {
                other->Execute("UPDATE AccountIdx SET Index_No = -Index_No WHERE Entity_No = 1 AND Account_No = " +
                               QString::number(account));
            }
        }
        ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
        hands::Show(w);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 0);
        EXPECT_FALSE(IsRowPosted(row));
        EXPECT_FALSE(IsPostChecked(row));
        EXPECT_EQ(PostTip(w, row).toStdString(), c.tip);
        // The row takes another payee and account of the list: it posts.
        if (QString(c.what) == "payee") {
            programtest::TypeIntoBox(w, w->cboPayee, row, ColPayee, "Cash Interest");
            EXPECT_EQ(Number(ColPayNo, row), PayeeNo("Cash Interest"));
        }
    }
    programtest::TypeIntoBox(w, w->cboAccount, row, ColAccount, "Groceries");
    TickOnly(w, row);
    ASSERT_TRUE(IsPostChecked(row)) << PostTip(w, row).toStdString();
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 1);
    EXPECT_EQ(Scalar("SELECT Pay_No FROM Transactions WHERE Entity_No = 1"), PayeeNo("Cash Interest"));
}

// Another user retires a payee while this user's Change Name window is open on it (or on the
// payee a merge would keep): the rename, the delete and the merge each check again where they
// write, store nothing and say what happened; a retired payee is never given a live name again
// and no transaction moves to a retired payee.
TEST_P(RowsFollow, APayeeChangeFindsThePayeeAnotherUserRetiredMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(Load("fx031526.ofx"));
    frmMVTrn* w = Main();
    const struct {
        const char* what;
        const char* payee;
        const char* newName;
        const char* retired; // the payee the other user retires
    } cases[] = {{"rename", "City Power", "City Light", "City Power"},
                 {"delete", "Green Valley Grocers", "", "Green Valley Grocers"},
                 {"merge", "ACME Corp", "Cash Interest", "Cash Interest"}};
    const QString told = "another user deleted or merged it";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long payee = PayeeNo(c.payee), retired = PayeeNo(c.retired);
        ASSERT_GT(payee, 0);
        ASSERT_GT(retired, 0);
        const QString retiredName = "~Del~" + QString(c.retired) + " (" + QString::number(retired) + ")";
        // A transaction on the payee, which a merge would move.
        {
            auto other = Books();
            other->Execute(QString("INSERT INTO Transactions (Entity_No, Yr, Trans_No, Journal_No, Trans_Date, Check_No, "
                                   "Pay_No, Mth, Status, Dis_No, Account_No, Amount, InvMemo_No) VALUES "
                                   "(1, 2026, %1, 1, '2026-03-01', 0, %2, 3, 1, 0, 5, 1, 0)")
                               .arg(9000 + int(&c - cases))
                               .arg(payee));
        }
        const int before = prompter_.Count(told);
        ASSERT_NO_FATAL_FAILURE(ChangePayeeName(w, c.payee, c.newName, [&] {
            auto other = Books();
            programtest::RetireOnBooks(*other, "Payee", "PayeeIdx", "Pay_No", "Pay_Name", retired, retiredName);
        }));
        EXPECT_EQ(prompter_.Count(told), before + 1) << prompter_.prompts.join("\n").toStdString();
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Payee WHERE Entity_No = 1 AND Pay_No = " + QString::number(retired) +
                         " AND Pay_Name = '" + retiredName + "'"),
                  1.0)
            << "the retired payee keeps its retired name";
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Pay_No = " + QString::number(payee)),
                  1.0)
            << "no transaction moved";
    }
}

// Remembered payees are names: "Savings Transfer" is that payee even where the index (an
// older one, built by the prefix search) has "Savings Transfer/Fees" where the search looks
// first, and "Bank" is never "Bank Charges".
TEST_P(RowsFollow, ARememberedPayeeIsTheOneOfItsExactName) {
    {
        auto books = Books();
        books->Execute("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, MD) VALUES "
                       "(1, 50, 'Savings Transfer', 'Fees', 3, 0)");
        books->Execute("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, MD) VALUES "
                       "(1, 51, 'Bank Charges', '', 3, 0)");
        books->Execute("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, MD) VALUES "
                       "(1, 52, 'Bank', '', 3, 0)");
        // The list in the prefix search's order: each longer name before the one it starts with.
        const QStringList order = {"ACME Corp",          "Bank Charges",     "Bank",
                                   "Cash Interest",      "City Power",       "Demo Brokerage",
                                   "Green Valley Grocers", "Savings Transfer/Fees", "Savings Transfer"};
        books->Execute("DELETE FROM PayeeIdx WHERE Entity_No = 1");
        int position = 0;
        for (const QString& shown : order) {
            const QString name = shown.section('/', 0, 0), forText = shown.section('/', 1);
            db::Recordset rs(*books);
            rs.Open("SELECT Pay_No FROM Payee WHERE Entity_No = 1 AND Pay_Name = '" + name +
                    "' AND COALESCE(Pay_For, '') = '" + forText + "'");
            ASSERT_FALSE(rs.Eof()) << shown.toStdString();
            books->Execute(QString("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, %1, %2)")
                               .arg(rs.Value(0).toInt())
                               .arg(++position));
        }
        books->Execute(QString("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, %1, 0)").arg(position));
    }
    // The fee is remembered under Bank.
    ASSERT_TRUE(ini::WritePrivateProfileString("DEMO-1001", QString("wd-other-account maintenance fee"), QString("Bank"),
                                               dir_.filePath("Demo Household.mvo")));
    ASSERT_NO_FATAL_FAILURE(Load("fx031526.ofx"));
    frmMVTrn* w = Main();
    const struct {
        const char* row;
        const char* payee;
        long number;
    } rows[] = {{"Transfer from savings", "Savings Transfer", PayeeNo("Savings Transfer")},
                {"Account maintenance fee", "Bank", 52}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const int row = RowNamed(r.row);
        ASSERT_GT(row, 0);
        EXPECT_EQ(Shows(w, row, ColPayee).toStdString(), r.payee);
        EXPECT_EQ(Number(ColPayNo, row), r.number);
    }
    EXPECT_EQ(prompter_.Count("not found"), 0) << prompter_.prompts.join("\n").toStdString();
}

// A payee given to the demo's sale of 50 ACME leaves the row's account as it was (the payee's
// automatic entry is for cash rows), asks nothing, and the row still splits over the lots.
// A lot typed that holds less than the sale asks: Cancel leaves the row as it was, Yes opens
// Split Sell over the lots, No sells what the lot holds.
TEST_P(RowsFollow, APayeeOnASaleKeepsTheLotAndTheSaleQuestionSplitsOverLots) {
    ASSERT_NO_FATAL_FAILURE(Load("fx031826.ofx"));
    frmMVTrn* w = Main();
    const int sale = RowWithCode("sl");
    ASSERT_GT(sale, 0);
    const QString accountBefore = GetTrnCell(ColAccount, sale), numberBefore = GetTrnCell(ColActNo, sale);
    const int asked = int(prompter_.prompts.size());
    programtest::TypeIntoBox(w, w->cboPayee, sale, ColPayee, "ACME Corp");
    EXPECT_EQ(Shows(w, sale, ColPayee), "ACME Corp");
    EXPECT_EQ(Number(ColPayNo, sale), PayeeNo("ACME Corp"));
    EXPECT_EQ(GetTrnCell(ColAccount, sale).toStdString(), accountBefore.toStdString());
    EXPECT_EQ(GetTrnCell(ColActNo, sale).toStdString(), numberBefore.toStdString());
    EXPECT_EQ(int(prompter_.prompts.size()), asked) << prompter_.prompts.join("\n").toStdString();

    const struct {
        int answer;
        const char* typed; // a lot holding less than the 50 sold
        bool splitShown;
        const char* qty;
    } answers[] = {{vb::vbCancel, "ACME Corp Lot 2025", false, "50"},
                   {vb::vbYes, "ACME Corp Lot 2025", true, "50"},
                   {vb::vbNo, "ACME Corp Lot 2024", false, "40"}};
    bool splitShown = false;
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        const QString nameNow = GetTrnCell(ColAccount, sale).trimmed(), numberNow = GetTrnCell(ColActNo, sale);
        const QString gainNow = GetTrnCell(ColCapGainActNo, sale);
        splitShown = false;
        if (a.splitShown)
            hands::WhenShown("frmMVSplitSecActList", [&](QWidget* lots) {
                splitShown = true;
                EXPECT_TRUE(hands::ClickButton(lots, "Cancel"));
            });
        prompter_.answer = [&](const QString& p) { return p.startsWith("More sold than held") ? a.answer : 0; };
        programtest::TypeIntoBox(w, w->cboAccount, sale, ColAccount, a.typed);
        prompter_.answer = nullptr;
        hands::Show(w);
        EXPECT_EQ(prompter_.Count("More sold than held"), int(&a - answers) + 1);
        EXPECT_EQ(splitShown, a.splitShown);
        if (a.answer == vb::vbCancel) {
            EXPECT_EQ(GetTrnCell(ColAccount, sale).trimmed().toStdString(), nameNow.toStdString());
            EXPECT_EQ(GetTrnCell(ColActNo, sale).toStdString(), numberNow.toStdString());
            EXPECT_EQ(GetTrnCell(ColCapGainActNo, sale).toStdString(), gainNow.toStdString());
            EXPECT_EQ(Shows(w, sale, ColAccount).toStdString(), nameNow.toStdString());
        } else if (a.answer == vb::vbNo) {
            EXPECT_EQ(GetTrnCell(ColAccount, sale).trimmed().toStdString(), a.typed);
            EXPECT_EQ(Number(ColActNo, sale), AccountNo(a.typed));
        }
        EXPECT_EQ(vb::Val(GetTrnCell(ColQty, sale)), vb::Val(a.qty));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, RowsFollow,
                         ::testing::Values(EngineParam{db::Engine::SQLite, "SQLite"},
                                           EngineParam{db::Engine::MariaDB, "MariaDB"}),
                         [](const ::testing::TestParamInfo<EngineParam>& info) { return std::string(info.param.name); });

// ---- the seeded walk across the main window, the payee windows and the chart window ----

namespace {

struct WalkRow {
    const char* statement;
    const char* find; // its name, or its code
    const char* key;  // its remembered payee's key ("": the walk types no payee into it)
    double amount;    // as the books hold it, unsigned
    bool loaded = false, posted = false, ticked = false;
    long payee = 0, account = 0;
};

struct WalkPayee {
    QString name;
    long ae = 0; // the account of its automatic entry
    bool booked = false;
    bool added = false; // added by the walk
};

struct WalkAccount {
    QString name;
    bool deletable = false; // no balance, no transactions
};

struct Booking {
    long payee = 0, account = 0;
};

class RowsFollowWalk : public RowsFollow {
protected:
    // What the walk expects: its own record, from the rules.
    std::map<long, WalkPayee> payees;     // the listed payees
    std::map<long, WalkAccount> accounts; // the accounts the walk uses, listed
    std::vector<WalkRow> rows;
    std::map<QString, QString> remembered; // key -> payee
    std::map<double, Booking> books;       // by amount
    int made = 0;                          // names made so far

    void Record() {
        rows = {{"fx031526.ofx", "Transfer from savings", "dp-other-transfer from savings", 2500},
                {"fx031526.ofx", "dv", "dv-stock-acme", 42.5},
                {"fx031526.ofx", "Interest on cash balance", "dp-other-interest on cash balance", 3.17},
                {"fx031526.ofx", "Account maintenance fee", "wd-other-account maintenance fee", 12},
                {"fx031626.ofx", "City Power", "wd-other-city power and light", 64.2},
                {"fx031626.ofx", "Green Valley Grocers", "wd-other-green valley grocers", 125},
                {"fx031626.ofx", "Refund", "", 15}};
        remembered = {{"dp-other-transfer from savings", "Savings Transfer"},
                      {"dv-stock-acme", "ACME Corp"},
                      {"dp-other-interest on cash balance", "Cash Interest"},
                      {"wd-other-account maintenance fee", "Brokerage Fee"},
                      {"wd-other-city power and light", "City Power"},
                      {"wd-other-green valley grocers", "Green Valley Grocers"}};
        // The demo's payees and the accounts of their automatic entries, as set up.
        const std::pair<const char*, const char*> demo[] = {
            {"Savings Transfer", "Opening Balance Equity"}, {"Cash Interest", "Interest Income"},
            {"ACME Corp", "Dividend Income"},               {"Demo Brokerage", ""},
            {"Brokerage Fee", "Brokerage Fees"},           {"City Power", "Utilities"},
            {"Green Valley Grocers", "Groceries"}};
        for (const auto& [name, account] : demo) {
            const long no = PayeeNo(name), act = *account ? AccountNo(account) : 0;
            ASSERT_GT(no, 0) << name;
            payees[no] = {name, act};
            if (act > 0) accounts[act] = {account, QString(account) == "Groceries"};
        }
    }
    QString NewName(bool account) {
        ++made;
        return account ? QString("WALKACCT %1X").arg(made) : QString("Walker %1x").arg(made);
    }
    bool Valid(const WalkRow& r) const { return r.payee > 0 && r.account > 0; }
    bool AccountLive(long no) const { return no > 0 && accounts.count(no) != 0; }
    int GridRow(const WalkRow& r) const {
        const int byName = RowNamed(r.find);
        return byName > 0 ? byName : RowWithCode(r.find);
    }
    long Listed(const QString& name) const {
        for (const auto& [no, p] : payees)
            if (p.name.compare(name, Qt::CaseInsensitive) == 0) return no;
        return 0;
    }
    template <class M>
    static long Pick(QRandomGenerator& rng, const M& map, const std::function<bool(long)>& ok) {
        std::vector<long> keys;
        for (const auto& [k, v] : map)
            if (ok(k)) keys.push_back(k);
        return keys.empty() ? 0 : keys[rng.bounded(quint32(keys.size()))];
    }
    std::vector<WalkRow*> Open(const std::function<bool(const WalkRow&)>& ok) {
        std::vector<WalkRow*> list;
        for (WalkRow& r : rows)
            if (r.loaded && !r.posted && ok(r)) list.push_back(&r);
        return list;
    }

    // ---- steps ----
    void LoadStatement(const QString& file, bool first = false) {
        ASSERT_NO_FATAL_FAILURE(Load(file));
        // The demo's payees and accounts, as the first start found them.
        if (first) ASSERT_NO_FATAL_FAILURE(Record());
        for (WalkRow& r : rows) {
            r.loaded = file == r.statement;
            if (!r.loaded) continue;
            r.payee = r.account = 0;
            const auto it = remembered.find(r.key);
            if (it != remembered.end()) r.payee = Listed(it->second);
            if (r.payee > 0 && AccountLive(payees[r.payee].ae)) r.account = payees[r.payee].ae;
            r.ticked = Valid(r);
        }
    }
    void TypePayee(frmMVTrn* w, WalkRow& r, long p) {
        programtest::TypeIntoBox(w, w->cboPayee, GridRow(r), ColPayee, payees[p].name);
        r.payee = p;
        if (AccountLive(payees[p].ae)) r.account = payees[p].ae;
        remembered[r.key] = payees[p].name;
        r.ticked = Valid(r);
    }
    void TypeAccount(frmMVTrn* w, WalkRow& r, long a) {
        programtest::TypeIntoBox(w, w->cboAccount, GridRow(r), ColAccount, accounts[a].name);
        r.account = a;
        r.ticked = Valid(r);
    }
    void Post(frmMVTrn* w) {
        ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
        hands::Show(w);
        for (WalkRow& r : rows) {
            if (!r.loaded || r.posted || !r.ticked) continue;
            r.posted = true;
            books[r.amount] = {r.payee, r.account};
            payees[r.payee].booked = true;
            accounts[r.account].deletable = false;
        }
    }
    // A new name typed into the row's payee: the add-payee question's Add, the new payee's
    // window O&K; then the user leaves the row, and the new payee takes the row's account as
    // its automatic entry.
    void AddPayee(frmMVTrn* w, WalkRow& r, const QString& name) {
        QList<QWidget*> handled;
        std::function<void(QWidget*)> onModal = [&](QWidget* m) {
            const QString n = m->objectName();
            if (handled.contains(m)) {
                hands::WhenShown("", onModal);
                return;
            }
            handled << m;
            if (n == "frmAlertB3") {
                hands::WhenShown("", onModal);
                EXPECT_TRUE(hands::ClickButton(m, "cmdAlertB3_1")); // Add
            } else if (n == "frmChgPayName") {
                EXPECT_TRUE(hands::ClickButton(m, "cmdChgPayName_8")); // O&K
            } else {
                ADD_FAILURE() << "unexpected window " << n.toStdString();
                m->close();
            }
        };
        hands::WhenShown("", onModal);
        programtest::TypeIntoBox(w, w->cboPayee, GridRow(r), ColPayee, name);
        hands::Show(w);
        const long no = PayeeNo(name); // the number the program gave it
        ASSERT_GT(no, 0) << name.toStdString() << "\n" << prompter_.prompts.join("\n").toStdString();
        // Leaving the row: the other statement row's date, or the grid's first row.
        const int here = GridRow(r);
        hands::ClickCell(w->grdMVTrn, here == 1 ? 1 : 0, ColDate - 1);
        hands::Settle();
        // Its automatic entry is what the user leaves it when leaving a row (another window's
        // rule): the walk never gives it to another row, so what that entry holds stays out.
        payees[no] = {name, 0, false, true};
        r.payee = no;
        remembered[r.key] = name;
        r.ticked = Valid(r);
    }
    void RenamePayee(frmMVTrn* w, long p, const QString& name) {
        ASSERT_NO_FATAL_FAILURE(ChangePayeeName(w, payees[p].name, name));
        for (auto& [key, value] : remembered)
            if (value.compare(payees[p].name, Qt::CaseInsensitive) == 0) value = name;
        payees[p].name = name;
    }
    void MergePayee(frmMVTrn* w, long p, long q) {
        ASSERT_NO_FATAL_FAILURE(ChangePayeeName(w, payees[p].name, payees[q].name));
        for (auto& [key, value] : remembered)
            if (value.compare(payees[p].name, Qt::CaseInsensitive) == 0) value = payees[q].name;
        for (auto& [amount, b] : books)
            if (b.payee == p) b.payee = q;
        for (WalkRow* r : Open([p](const WalkRow& r) { return r.payee == p; })) r->payee = q;
        payees[q].booked = payees[q].booked || payees[p].booked;
        payees.erase(p);
    }
    void DeletePayee(frmMVTrn* w, long p) {
        ASSERT_NO_FATAL_FAILURE(ChangePayeeName(w, payees[p].name, ""));
        for (auto it = remembered.begin(); it != remembered.end();)
            it = it->second.compare(payees[p].name, Qt::CaseInsensitive) == 0 ? remembered.erase(it) : std::next(it);
        for (WalkRow* r : Open([p](const WalkRow& r) { return r.payee == p; })) {
            r->payee = 0;
            r->ticked = false;
        }
        payees.erase(p);
    }
    void AddAccount(frmMVTrn* w, const QString& name) {
        InChart(w, [&](QWidget* chart, QTreeWidget* tree) {
            QTreeWidgetItem* category = nullptr;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->text(0).trimmed().startsWith("Dividends and Interest")) category = *it;
            ASSERT_NE(category, nullptr);
            ASSERT_TRUE(hands::ClickTreeItem(tree, category));
            hands::WhenShown("frmActBox", [&](QWidget* box) {
                auto* combo = box->findChild<QComboBox*>("cboActBox");
                ASSERT_TRUE(combo && combo->lineEdit());
                hands::TypeIntoField(combo->lineEdit(), name);
                EXPECT_TRUE(hands::ClickButton(box, "cmdActBox_4"));
            });
            EXPECT_TRUE(hands::ClickMenu(chart, "Chart|Add Account..."));
        });
        const long no = AccountNo(name);
        ASSERT_GT(no, 0) << name.toStdString() << "\n" << prompter_.prompts.join("\n").toStdString();
        accounts[no] = {name, true};
    }
    void RenameAccount(frmMVTrn* w, long a, const QString& name) {
        InChart(w, [&](QWidget*, QTreeWidget* tree) {
            QTreeWidgetItem* node = Node(tree, accounts[a].name);
            ASSERT_NE(node, nullptr) << accounts[a].name.toStdString();
            ASSERT_TRUE(hands::ClickTreeItem(tree, node));
            QTest::keyClick(tree, Qt::Key_F2);
            auto* editor = tree->findChild<QLineEdit*>();
            ASSERT_NE(editor, nullptr);
            editor->setText(name);
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
        });
        accounts[a].name = name;
    }
    void DeleteAccount(frmMVTrn* w, long a) {
        ASSERT_NO_FATAL_FAILURE(DeleteInChart(w, accounts[a].name));
        for (WalkRow* r : Open([a](const WalkRow& r) { return r.account == a; })) {
            r->account = 0;
            r->ticked = false;
        }
        accounts.erase(a);
    }

    // ---- checks ----
    void CheckRows(frmMVTrn* w) {
        for (const WalkRow& r : rows) {
            if (!r.loaded || r.posted) continue;
            SCOPED_TRACE(r.find);
            const int g = GridRow(r);
            ASSERT_GT(g, 0);
            EXPECT_EQ(Shows(w, g, ColPayee).toStdString(), r.payee ? payees[r.payee].name.toStdString() : "");
            EXPECT_EQ(Number(ColPayNo, g), r.payee);
            EXPECT_EQ(Shows(w, g, ColAccount).toStdString(), r.account ? accounts[r.account].name.toStdString() : "");
            EXPECT_EQ(Number(ColActNo, g), r.account);
            EXPECT_EQ(IsPostChecked(g), r.ticked);
        }
    }
    void CheckBooks() {
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), double(books.size()));
        for (const auto& [amount, b] : books) {
            SCOPED_TRACE(amount);
            const QString where = QString("t.Entity_No = 1 AND ABS(ABS(t.Amount) - %1) < 0.001").arg(amount);
            EXPECT_EQ(Scalar("SELECT t.Pay_No FROM Transactions t WHERE " + where), b.payee);
            // The account is the transaction's own, or a line of its distribution.
            EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Transactions t WHERE %1 AND (t.Account_No = %2 OR EXISTS "
                                     "(SELECT 1 FROM Distributions d WHERE d.Entity_No = t.Entity_No AND d.Yr = t.Yr "
                                     "AND d.Trans_No = t.Trans_No AND d.Account_No = %2))")
                                 .arg(where)
                                 .arg(b.account)),
                      1);
            // Neither is a retired one.
            EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM PayeeIdx WHERE Entity_No = 1 AND Index_No > 0 AND Pay_No = %1")
                                 .arg(b.payee)),
                      1);
            EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM AccountIdx WHERE Entity_No = 1 AND Index_No > 0 AND "
                                     "Account_No = %1")
                                 .arg(b.account)),
                      1);
        }
        // The remembered payees are the walk's, each naming a listed payee.
        const QString options = dir_.filePath("Demo Household.mvo");
        for (const WalkRow& r : rows) {
            if (!*r.key) continue;
            const auto it = remembered.find(r.key);
            const QString stored = ini::ReadProfileValue("DEMO-1001", r.key, options).value_or(QString()).trimmed();
            EXPECT_EQ(stored.toStdString(), it == remembered.end() ? "" : it->second.toStdString()) << r.key;
            if (!stored.isEmpty()) EXPECT_GT(Listed(stored), 0) << stored.toStdString();
        }
    }

    void Walk(quint32 seed, int steps) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        QRandomGenerator rng(seed);
        const bool firstFirst = rng.bounded(2) == 0;
        const QString order[2] = {firstFirst ? "fx031526.ofx" : "fx031626.ofx", firstFirst ? "fx031626.ofx" : "fx031526.ofx"};
        ASSERT_NO_FATAL_FAILURE(LoadStatement(order[0], true));
        bool second = false;
        for (int step = 0; step < steps; ++step) {
            frmMVTrn* w = Main();
            ASSERT_NE(w, nullptr);
            const int what = int(rng.bounded(14));
            std::string did;
            const auto open = Open([](const WalkRow&) { return true; });
            const auto typable = Open([](const WalkRow& r) { return *r.key != 0; });
            if (what == 0 && !second) {
                did = "load " + order[1].toStdString();
                second = true;
                ASSERT_NO_FATAL_FAILURE(LoadStatement(order[1]));
            } else if (what <= 2 && !typable.empty()) {
                WalkRow& r = *typable[rng.bounded(quint32(typable.size()))];
                const long p = Pick(rng, payees, [&](long n) { return n != r.payee && !payees[n].added; });
                if (p == 0) continue;
                did = std::string("payee ") + payees[p].name.toStdString() + " into " + r.find;
                ASSERT_NO_FATAL_FAILURE(TypePayee(w, r, p));
            } else if (what <= 4 && !open.empty()) {
                WalkRow& r = *open[rng.bounded(quint32(open.size()))];
                const long a = Pick(rng, accounts, [&](long n) { return n != r.account; });
                if (a == 0) continue;
                did = std::string("account ") + accounts[a].name.toStdString() + " into " + r.find;
                ASSERT_NO_FATAL_FAILURE(TypeAccount(w, r, a));
            } else if (what == 5) {
                const auto valid = Open([this](const WalkRow& r) { return Valid(r); });
                if (valid.empty()) continue;
                WalkRow& r = *valid[rng.bounded(quint32(valid.size()))];
                did = std::string("tick ") + r.find;
                Tick(w, GridRow(r), !r.ticked);
                r.ticked = !r.ticked;
            } else if (what == 6) {
                did = "post";
                ASSERT_NO_FATAL_FAILURE(Post(w));
                CheckBooks();
            } else if (what == 7 && !typable.empty()) {
                WalkRow& r = *typable[rng.bounded(quint32(typable.size()))];
                const QString name = NewName(false);
                did = "add payee " + name.toStdString() + " on " + r.find;
                ASSERT_NO_FATAL_FAILURE(AddPayee(w, r, name));
            } else if (what == 8) {
                const long p = Pick(rng, payees, [](long) { return true; });
                const QString name = NewName(false);
                did = "rename payee " + payees[p].name.toStdString() + " to " + name.toStdString();
                ASSERT_NO_FATAL_FAILURE(RenamePayee(w, p, name));
            } else if (what == 9 && payees.size() > 2) {
                const long p = Pick(rng, payees, [](long) { return true; });
                const long q = Pick(rng, payees, [this, p](long n) { return n != p && !payees[n].added; });
                if (q == 0) continue;
                did = "merge payee " + payees[p].name.toStdString() + " into " + payees[q].name.toStdString();
                ASSERT_NO_FATAL_FAILURE(MergePayee(w, p, q));
            } else if (what == 10 && payees.size() > 2) {
                const long p = Pick(rng, payees, [this](long n) { return !payees[n].booked; });
                if (p == 0) continue;
                did = "delete payee " + payees[p].name.toStdString();
                ASSERT_NO_FATAL_FAILURE(DeletePayee(w, p));
            } else if (what == 11) {
                const QString name = NewName(true);
                did = "add account " + name.toStdString();
                ASSERT_NO_FATAL_FAILURE(AddAccount(w, name));
            } else if (what == 12) {
                const long a = Pick(rng, accounts, [this](long n) { return accounts[n].name.startsWith("WALKACCT"); });
                if (a == 0) continue;
                const QString name = NewName(true);
                did = "rename account " + accounts[a].name.toStdString() + " to " + name.toStdString();
                ASSERT_NO_FATAL_FAILURE(RenameAccount(w, a, name));
            } else if (what == 13) {
                const long a = Pick(rng, accounts, [this](long n) { return accounts[n].deletable; });
                if (a == 0) continue;
                did = "delete account " + accounts[a].name.toStdString();
                ASSERT_NO_FATAL_FAILURE(DeleteAccount(w, a));
            } else {
                continue;
            }
            SCOPED_TRACE("step " + std::to_string(step) + ": " + did);
            CheckRows(Main());
            if (HasFailure()) return;
        }
        ASSERT_NO_FATAL_FAILURE(Post(Main()));
        CheckBooks();
    }
};

} // namespace

// Seeds of their own: MARAVEL_WALK_SEED=n runs the walk with that seed (and more steps).
TEST_P(RowsFollowWalk, PostsBookWhatTheRowsShowWhateverThePayeeAndChartWindowsChange) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) {
        Walk(quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")), 60);
        return;
    }
    Walk(GetParam().engine == db::Engine::SQLite ? 67u : 2026u, 40);
}

INSTANTIATE_TEST_SUITE_P(Engines, RowsFollowWalk,
                         ::testing::Values(EngineParam{db::Engine::SQLite, "SQLite"},
                                           EngineParam{db::Engine::MariaDB, "MariaDB"}),
                         [](const ::testing::TestParamInfo<EngineParam>& info) { return std::string(info.param.name); });
