// Two users of one set of books, each with a copy of the program on the demo folder: one loads
// a statement while the other posts it (before the load, or while the rows are under review),
// and no statement transaction is ever booked twice. One user here runs the program in this
// process, driven through its windows; the other is this test program run again as a child
// (the disabled case below) that takes its steps one line at a time from its standard input.
// On MariaDB the two share a server; on SQLite they share the file.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/accounts/format_classes.h"
#include "data/core/sql_connection.h"
#include "engine/post_checks.h"
#include "engine/post_one.h"
#include "engine/posting_hooks.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "engine/trn_matching.h"
#include "engine/unposted_file.h"
#include "platform/db/recordset.h"
#include "platform/desktop/chooser.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "review/frmMVSum.h"
#include "splits/frmMVSplit.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_sell.h"
#include "platform/vb/vb_number.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/step_copy.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace mv;

namespace {

using UserPrompter = programtest::DemoUserPrompter;

const char kAlreadyBooked[] = "already in the books";
// The system accounts the two users run the program under.
const char kMyLogin[] = "anna";
const char kOtherLogin[] = "bob";

// Runs `act` on the modal window of this name should the step show one; unlike a poller that
// waits for it, it ends with the step (a window a step may or may not show).
class IfShown {
public:
    IfShown(const QString& name, std::function<void(QWidget*)> act) : over_(std::make_shared<bool>(false)) {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, over = over_, name, act] {
            QWidget* m = QApplication::activeModalWidget();
            if (*over || (m && m->isVisible() && m->objectName() == name)) {
                timer->stop();
                timer->deleteLater();
                if (!*over) {
                    hands::Settle();
                    act(m);
                }
            }
        });
        timer->start();
    }
    ~IfShown() { *over_ = true; }
    IfShown(const IfShown&) = delete;
    IfShown& operator=(const IfShown&) = delete;

private:
    std::shared_ptr<bool> over_;
};

// One user's copy of the program on the demo folder, driven through its windows.
class ProgramUser {
public:
    explicit ProgramUser(QString dir) : dir_(std::move(dir)) {
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        chooser_.Install();
    }
    ~ProgramUser() { programtest::EndProgramRun(); }

    static frmMVTrn* Main() { return programtest::MainWindow(); }
    QString Downloads(const QString& file) const { return QDir(dir_).filePath("Downloads/" + file); }

    // The program started on the statement, or (running) File > Open of it: the demo's OFX
    // firm and the file chosen in the file window. The statement as downloaded is put back
    // first when the file is gone (a post renames it).
    void Load(const QString& file) {
        const QString path = Downloads(file);
        if (!QFileInfo::exists(path) && !file.endsWith(".of9"))
            ASSERT_TRUE(QFile::copy(QDir(dir_).filePath("originals/" + file), path));
        files_.Then([this, path](frmMVPrices* w) {
            w->SelectFirmById("OFX");
            chooser_.OpenFile(path);
            w->mnuFileOpen->trigger();
        });
        if (!Main()) {
            ASSERT_TRUE(StartUp(programtest::DemoCommandLine(dir_)));
        } else {
            ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileOpen"));
        }
        ASSERT_NE(Main(), nullptr);
        // The statement, or the kept rows offered in its place.
        ASSERT_TRUE(Main()->windowTitle().endsWith(file) || Main()->windowTitle().endsWith(".unp"))
            << Main()->windowTitle().toStdString();
        hands::Show(Main());
    }

    // A memo typed into the shown review row whose statement name starts so.
    void TypeMemo(const QString& name, const QString& memo) {
        const int row = RowNamed(name);
        ASSERT_GT(row, 0) << name.toStdString();
        hands::ReplaceInCell(Main()->grdMVTrn, row - 1, ColMemo - 1, memo);
        hands::Settle();
    }
    static int RowNamed(const QString& name) {
        for (int r : ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawName, r).startsWith(name)) return r;
        return 0;
    }
    // The n-th row of the grid whose statement name starts so (rows posted here count); 0 when
    // it is posted or hidden.
    static int RowNth(const QString& name, int n) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith(name) && --n == 0)
                return IsRowPosted(r) || ReviewGrid().RowHiddenAt(r) ? 0 : r;
        return 0;
    }
    // As when the program is started again after File > Close.
    void Restart() {
        programtest::EndProgramRun();
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
    }
    // The memos of the shown rows not posted or matched ("name=memo" joined by "|").
    static QString Memos() {
        QStringList out;
        for (int r : ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r))
                out << GetTrnCell(ColRawName, r).trimmed() + "=" + GetTrnCell(ColMemo, r).trimmed();
        return out.join('|');
    }
    // A menu item of the main window (File > Close ends the program's run).
    void Menu(const char* path) {
        ASSERT_TRUE(hands::ClickMenu(Main(), path));
        hands::Settle();
    }

    // The rows not in the books made ready as the demo's user does (the refund's memo payee and
    // account, the trades' broker as payee and the sale split over its lots, first in, first
    // out): each is then checked for posting.
    void Prepare() {
        frmMVTrn* w = Main();
        if (const int refund = UnmatchedRow("Refund"); refund > 0)
            ASSERT_NO_FATAL_FAILURE(programtest::GiveMemoPayeeAndAccount(w, refund, "Refund", "Groceries"));
        const int buy = UnmatchedCode("by");
        if (buy > 0) ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, buy, ColPayee, "Demo Brokerage"));
        const int sell = UnmatchedCode("sl");
        if (sell > 0) {
            ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, sell, ColPayee, "Demo Brokerage"));
            hands::WhenShown("frmMVSplitSecActList", [](QWidget* lots) {
                EXPECT_TRUE(hands::ClickButton(lots, "FIFO"));
                EXPECT_TRUE(hands::ClickButton(lots, "OK"));
            });
            hands::ClickCell(w->grdMVTrn, sell - 1, ColDate - 1);
            ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        }
        hands::Show(w);
    }

    // The buy's and the sale's payee typed where they are shown unmatched without one, then
    // the sale split over its lots in the Split Sell window: by a selling method's button
    // ("FIFO", "LIFO"), or by hand (25 typed for each lot); OK, and Cancel when the window
    // stays. Nothing is split when the sale is split already or not shown unmatched.
    void SplitSale(const QString& how) {
        frmMVTrn* w = Main();
        for (const char* code : {"by", "sl"})
            if (const int row = UnmatchedCode(code); row > 0 && GetTrnCell(ColPayee, row).trimmed().isEmpty())
                ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, row, ColPayee, "Demo Brokerage"));
        int sales = 0;
        for (int r : ReviewRows())
            if (!IsRowMatched(r) && GetTrnCell(ColRawCode, r).trimmed() == "sl") ++sales;
        const int sale = UnmatchedCode("sl");
        if (sale <= 0 || sales != 1) return;
        IfShown lots("frmMVSplitSecActList", [how](QWidget* window) {
            auto* sell = static_cast<frmMVSplitSecActList*>(window);
            if (how == "hand") {
                const vb::FlexGrid& g = *sell->flexActList;
                for (int r = 1; r < g.Rows(); ++r)
                    if (!g.RowHidden(r) && (g.TextMatrix(r, LotName).trimmed() == "ACME Corp Lot 2024" ||
                                            g.TextMatrix(r, LotName).trimmed() == "ACME Corp Lot 2025"))
                        hands::TypeIntoCell(sell->flexActListView, r - 1, LotQtyToSell, "25");
            } else {
                EXPECT_TRUE(hands::ClickButton(window, how));
            }
            EXPECT_TRUE(hands::ClickButton(window, "OK"));
            if (window->isVisible()) EXPECT_TRUE(hands::ClickButton(window, "Cancel"));
        });
        hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        hands::Show(w);
    }
    // Tools > Split Transaction... on the shown, unmatched transfer from savings: 2,000.00 and
    // 500.00 (nothing when it is not shown whole).
    void SplitTransfer() {
        frmMVTrn* w = Main();
        int shown = 0;
        for (int r : ReviewRows())
            if (!IsRowMatched(r) && GetTrnCell(ColRawName, r).startsWith("Transfer from savings")) ++shown;
        const int transfer = UnmatchedRow("Transfer from savings");
        if (transfer <= 0 || shown != 1) return;
        IfShown split("frmMVSplit", [](QWidget* window) {
            auto* dialog = static_cast<frmMVSplit*>(window);
            hands::ReplaceInCell(dialog->grdSplitView, 0, 0, "2000");
            hands::ReplaceInCell(dialog->grdSplitView, 1, 0, "500");
            EXPECT_TRUE(hands::ClickButton(window, "cmdMVSplit_1"));
            if (window->isVisible()) static_cast<QDialog*>(window)->reject();
        });
        hands::ClickCell(w->grdMVTrn, transfer - 1, ColDate - 1);
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        hands::Show(w);
    }

    // File > Post of every checked row.
    void Post() {
        ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFilePost"));
        hands::Show(Main());
    }

    // The Post? check box of a shown, unmatched row clicked.
    void Tick(int row) {
        ASSERT_TRUE(hands::ClickCellCheckBox(Main()->grdMVTrn, row - 1, ColPost - 1));
        hands::Show(Main());
    }

    // The review rows as the user sees them: not posted here.
    static std::vector<int> ReviewRows() {
        std::vector<int> rows;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!IsRowPosted(r)) rows.push_back(r);
        return rows;
    }
    static int UnmatchedRow(const QString& name) {
        for (int r : ReviewRows())
            if (!IsRowMatched(r) && GetTrnCell(ColRawName, r).startsWith(name)) return r;
        return 0;
    }
    static int UnmatchedCode(const QString& code) {
        for (int r : ReviewRows())
            if (!IsRowMatched(r) && GetTrnCell(ColRawCode, r).trimmed() == code) return r;
        return 0;
    }

    UserPrompter prompter;
    programtest::SummaryWatcher summaries;

private:
    QString dir_;
    desk::ScriptedChooser chooser_;
    dialogtest::Driver<frmMVPrices> files_;
};

// The other user: this program again, in a process of its own, on the same folder and books.
class OtherUser : public testsupport::StepCopy {
public:
    // `login`: the system account the other user runs the program under (the one of this
    // test when empty).
    explicit OtherUser(const QString& dir, const QString& login = QString())
        : StepCopy("DISABLED_TwoUsersOther.Steps", Environment(dir, login), "two-users: ") {}

private:
    static std::map<QString, QString> Environment(const QString& dir, const QString& login) {
        std::map<QString, QString> env{{"MARAVEL_TWO_USERS_DIR", dir}};
        if (!login.isEmpty()) env["USER"] = env["LOGNAME"] = login;
        return env;
    }
};

// The books' numbers both users' checks read (through this process's connection).
double Scalar(const QString& sql) {
    return programtest::Scalar(sql);
}

// The statement rows of the demo's statements that the walk loads: date and net amount.
struct StatementRow {
    QDate date;
    double amount;
};
const std::map<QString, std::vector<StatementRow>> kStatements = {
    {"fx031526.ofx",
     {{QDate(2026, 3, 2), 2500.00}, {QDate(2026, 3, 10), 42.50}, {QDate(2026, 3, 13), 3.17}, {QDate(2026, 3, 14), -12.00}}},
    {"fx031626.ofx", {{QDate(2026, 3, 16), -64.20}, {QDate(2026, 3, 16), -125.00}, {QDate(2026, 3, 17), 15.00}}},
    {"fx031826.ofx", {{QDate(2026, 3, 18), -505.00}, {QDate(2026, 3, 19), 2995.00}, {QDate(2026, 3, 20), 1.25}}},
};

// The journal's balance at the end of March as the books keep it.
double JournalBalance() {
    return Scalar("SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND "
                  "Journal_No = 1 AND Status > 0 AND Check_No < 0") -
           Scalar("SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND "
                  "Journal_No = 1 AND Status > 0 AND Check_No >= 0");
}

class TwoUsers : public ::testing::Test {
protected:
    void Start(db::Engine engine) {
        if (engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB)) {
            if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << "MARAVEL_TEST_MARIADB is not set";
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        }
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), engine, database_));
        QDir().mkpath(dir_.filePath("originals"));
        for (const QString& f : QDir(dir_.filePath("Downloads")).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(dir_.filePath("Downloads/" + f), dir_.filePath("originals/" + f)));
    }
    void TearDown() override {
        hand_.reset();
        other_.reset();
        me_.reset();
        programtest::EndProgramRun();
    }
    ProgramUser& Me() {
        if (!me_) me_ = std::make_unique<ProgramUser>(dir_.path());
        return *me_;
    }
    OtherUser& Other() {
        if (!other_) other_ = std::make_unique<OtherUser>(dir_.path(), otherLogin_);
        return *other_;
    }
    QString otherLogin_ = kOtherLogin; // the system account the other copy runs under
    void OtherDoes(const QString& step) {
        const QString answer = Other().Do(step);
        ASSERT_TRUE(answer.startsWith("ok")) << step.toStdString() << ": " << answer.toStdString();
    }
    // The other user opens the March 16 statement and posts its refund alone (its post
    // archives the statement).
    void OtherPostsTheRefund() {
        ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post-row Refund"));
    }
    // How many of the other user's boxes held the text.
    int OtherWasAsked(const QString& text) {
        const QString answer = Other().Do("asked " + text);
        EXPECT_TRUE(answer.startsWith("ok")) << answer.toStdString();
        return answer.section("; count ", 1).section(';', 0, 0).toInt();
    }
    QByteArray Read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Kept(const QString& statement) {
        return QString::fromUtf8(Read(Me().Downloads(statement + ".unp")));
    }
    static QString Encoded(const QString& memo) { return "31=" + QString::fromLatin1(QUrl::toPercentEncoding(memo)); }

    // The other user posts the statement I have open (its post archives it); my Post of my rows
    // then finds the statement archived: a plain message, the other's archive untouched, my
    // typed row kept, nothing booked twice.
    void SecondPostFindsTheStatementArchived(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        SetKeptRowsOwner(kMyLogin);
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("Green Valley", "Ask about the check"));
        ASSERT_NO_FATAL_FAILURE(Me().Prepare());
        // The check stays for later; the other user posts only the refund.
        const int check = ProgramUser::RowNamed("Green Valley");
        if (IsPostChecked(check)) ASSERT_NO_FATAL_FAILURE(Me().Tick(check));
        ASSERT_NO_FATAL_FAILURE(OtherPostsTheRefund());
        const QByteArray archive = Read(Me().Downloads("fx031626.of9"));
        ASSERT_FALSE(archive.isEmpty()) << "the other's post archived the statement";
        const double transactions = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
        const double balance = JournalBalance();

        ASSERT_NO_FATAL_FAILURE(Me().Post());
        const QStringList& boxes = Me().prompter.prompts;
        EXPECT_EQ(Me().prompter.Count("This statement was archived already"), 1) << boxes.join("\n").toStdString();
        EXPECT_EQ(Me().prompter.Count("Broker transaction file"), 0) << boxes.join("\n").toStdString();
        EXPECT_EQ(Read(Me().Downloads("fx031626.of9")), archive) << "the other's archive is kept";
        EXPECT_TRUE(Kept("fx031626").contains(Encoded("Ask about the check"))) << Kept("fx031626").toStdString();
        // My post booked the electricity bill; the refund the other had posted is not booked twice.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions + 1);
        EXPECT_NEAR(JournalBalance(), balance - 64.20, 0.001);
        EXPECT_EQ(Me().prompter.Count(kAlreadyBooked), 1);
        // The statement is found again, archived: loading it offers my kept row.
        Me().prompter.answer = [](const QString& p) { return p.contains("Load them instead") ? int(vb::vbYes) : 0; };
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.of9"));
        EXPECT_EQ(GetTrnCell(ColMemo, ProgramUser::RowNamed("Green Valley")).trimmed().toStdString(),
                  "Ask about the check");
    }

    // The books hold the refunds' statement; I load another (my existing grid is read), the
    // other user posts the trades' statement and then the one I loaded, and I open the posted
    // trades' statement: every row is matched, none checked, the summary reconciles and a Post
    // adds nothing.
    void ReloadAfterOtherPosts(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031626.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031826.ofx"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031526.ofx"));
        ASSERT_TRUE(QFileInfo::exists(Me().Downloads("fx031826.of9"))) << "the other's post renames the statement";
        const double transactions = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
        const double accounts = Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1");
        const double balance = JournalBalance();
        const int summaries = Me().summaries.Shown();

        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.of9"));
        EXPECT_EQ(Me().prompter.Count("capital gains setting"), 0) << Me().prompter.prompts.join("\n").toStdString();
        const std::vector<int> rows = ProgramUser::ReviewRows();
        ASSERT_FALSE(rows.empty());
        for (int r : rows) {
            SCOPED_TRACE(GetTrnCell(ColRawName, r).toStdString());
            EXPECT_TRUE(IsRowMatched(r));
            EXPECT_FALSE(IsPostChecked(r));
        }
        ASSERT_EQ(Me().summaries.Shown(), summaries + 1) << "the summary after the load";
        EXPECT_EQ(Me().summaries.LastReconcileAmount("= Difference").toStdString(), ".00");

        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1"), accounts) << "no second lot account";
        EXPECT_NEAR(JournalBalance(), balance, 0.001);
    }

    // I load the trades' statement and make its rows ready; the other user posts it meanwhile;
    // my Post books nothing twice, makes no second lot account, and tells me so.
    void OtherPostsWhileILook(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
        const double balanceBefore = JournalBalance();
        ASSERT_NO_FATAL_FAILURE(Me().Prepare());
        std::vector<int> ticked;
        for (int r : ProgramUser::ReviewRows())
            if (IsPostChecked(r)) ticked.push_back(r);
        ASSERT_EQ(ticked.size(), 4u) << "the buy, the sale's two lots and the interest";
        // The other user's copy of the statement (mine stays loaded).
        ASSERT_TRUE(QFile::copy(dir_.filePath("originals/fx031826.ofx"), dir_.filePath("Downloads/fx031826b.ofx")));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031826b.ofx"));
        const double transactions = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
        const double accounts = Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1");
        const double balance = JournalBalance();
        EXPECT_NEAR(balance - balanceBefore, -505.00 + 2995.00 + 1.25, 0.001);

        const int told = Me().prompter.Count(kAlreadyBooked);
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1"), accounts) << "no second lot account";
        EXPECT_NEAR(JournalBalance(), balance, 0.001);
        ASSERT_EQ(Me().prompter.Count(kAlreadyBooked), told + 1) << Me().prompter.prompts.join("\n").toStdString();
        EXPECT_TRUE(Me().prompter.prompts.filter(kAlreadyBooked).last().startsWith("4 transactions"))
            << Me().prompter.prompts.filter(kAlreadyBooked).last().toStdString();
        for (int r : ticked) {
            SCOPED_TRACE(GetTrnCell(ColRawName, r).toStdString());
            EXPECT_TRUE(IsRowMatched(r)) << "shown as matched";
            EXPECT_FALSE(IsPostChecked(r));
            EXPECT_FALSE(IsRowPosted(r));
        }
    }

    // I post the statement of March 15 (its transfer on Savings Transfer among the rows ticked);
    // while my posting transaction is open, right after the transfer is written in it, the
    // other user deletes Savings Transfer through Tools > Info for Name & Address > Change
    // Name, emptied, Yes. The delete waits for my post and then refuses (transactions exist),
    // so no transaction is ever booked on a retired payee.
    void PayeeDeletedWhileIPost(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(OtherDoes("load fx031626.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
        const int transfer = ProgramUser::UnmatchedRow("Transfer from savings");
        ASSERT_GT(transfer, 0);
        if (!IsPostChecked(transfer)) ASSERT_NO_FATAL_FAILURE(Me().Tick(transfer));
        ASSERT_TRUE(IsPostChecked(transfer));
        const qint32 savings = qint32(Scalar("SELECT Pay_No FROM Payee WHERE Entity_No = 1 AND Pay_Name = 'Savings Transfer'"));
        ASSERT_GT(savings, 0);
        ASSERT_EQ(GetTrnCell(ColPayNo, transfer).trimmed().toInt(), savings);
        // A server shows the other user's delete waiting for a lock; SQLite's write
        // transaction holds the whole file, so there the delete runs once mine is committed.
        std::unique_ptr<db::Connection> look;
        if (database_) look = database_->OpenConnection();
        const auto otherWaitsForALock = [&] {
            if (!look) return true;
            db::Recordset rs(*look);
            rs.Open("SELECT COUNT(*) FROM information_schema.INNODB_TRX t JOIN information_schema.PROCESSLIST p ON "
                    "p.ID = t.trx_mysql_thread_id WHERE t.trx_state = 'LOCK WAIT' AND p.DB = DATABASE()");
            return !rs.Eof() && rs.Value(0).toInt() > 0;
        };
        QString answer;
        bool sent = false;
        PostingHooks().faultPoint = [&](const char* point) {
            if (sent || std::string(point) != "transaction" || LastPostedRow().payNo != savings) return;
            sent = true;
            Other().Send("payee-name Savings Transfer|");
            answer = Other().Answer([&] { return !otherWaitsForALock(); });
        };
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        PostingHooks().faultPoint = nullptr;
        ASSERT_TRUE(sent) << "the transfer was not posted";
        if (answer.isEmpty()) answer = Other().Answer();
        ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
        EXPECT_TRUE(IsRowPosted(transfer));
        const QString onSavings = "FROM Transactions WHERE Entity_No = 1 AND Pay_No = " + QString::number(savings);
        EXPECT_EQ(Scalar("SELECT COUNT(*) " + onSavings), 1.0);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Payee WHERE Entity_No = 1 AND Pay_Name LIKE '~Del~%' AND Pay_No = " +
                         QString::number(savings)),
                  0.0)
            << "a transaction booked on a retired payee; the other user's boxes: " << answer.toStdString();
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PayeeIdx WHERE Entity_No = 1 AND Index_No > 0 AND Pay_No = " +
                         QString::number(savings)),
                  1.0);
        EXPECT_TRUE(answer.contains("Transactions exist for payee:")) << answer.toStdString();
    }

    // A walk of two users' steps on the demo's three statements, interleaved at random: each
    // user loads a statement (making ready what is not in the books), loads it again, takes
    // every check off or puts it on again, and posts. The model knows from the rules which
    // statement rows each user has checked and which rows the books hold; after every step no
    // statement row is in the books twice, each posted one is there once, and the journal's
    // balance is the opening one plus the posted rows.
    void Walk(quint32 seed, int steps) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto check = database_->OpenConnection();
        const auto scalar = [&](const QString& sql) {
            db::Recordset rs(*check);
            rs.Open(sql);
            return rs.Eof() ? 0.0 : rs.Value(0).toDouble();
        };
        const auto balance = [&] {
            const QString of = " FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1 AND Status > 0";
            return scalar("SELECT COALESCE(SUM(Amount), 0)" + of + " AND Check_No < 0") -
                   scalar("SELECT COALESCE(SUM(Amount), 0)" + of + " AND Check_No >= 0");
        };
        const auto booked = [&](const StatementRow& row) {
            const QString onDay = " FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1 AND Status > 0"
                                  " AND Trans_Date >= '" + row.date.toString("yyyy-MM-dd") + "' AND Trans_Date < '" +
                                  row.date.addDays(1).toString("yyyy-MM-dd") + "'";
            const double exact =
                scalar("SELECT COUNT(*)" + onDay + " AND ABS(Amount - " + QString::number(std::abs(row.amount), 'f', 2) + ") < 0.005");
            if (exact > 0) return exact;
            // A sale split over lots: its lots' sum on the day, in whole copies of the sale.
            return std::floor(scalar("SELECT COALESCE(SUM(Amount), 0)" + onDay) / std::abs(row.amount) + 1e-9);
        };
        using Key = std::pair<QString, int>; // statement, row
        std::set<Key> posted;
        struct UserModel {
            QString statement;
            std::set<Key> shownUnmatched, ticked;
            int told = 0;
        };
        UserModel users[2];
        std::unique_ptr<OtherUser> programs[2];
        for (auto& p : programs) {
            p = std::make_unique<OtherUser>(dir_.path());
            ASSERT_TRUE(p->Started());
        }
        const double opening = balance();
        const QStringList files = {"fx031526.ofx", "fx031626.ofx", "fx031826.ofx"};
        const auto rowsOf = [&](const QString& file) {
            std::set<Key> rows;
            for (int i = 0; i < int(kStatements.at(file).size()); ++i)
                rows.insert({file, i});
            return rows;
        };
        const auto minus = [](const std::set<Key>& a, const std::set<Key>& b) {
            std::set<Key> out;
            std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
            return out;
        };
        QRandomGenerator random(seed);
        for (int step = 0; step < steps; ++step) {
            const int u = int(random.bounded(2));
            UserModel& m = users[u];
            const int pick = int(random.bounded(100));
            QString command;
            if (m.statement.isEmpty() || pick < 30) {
                // Half the time the statement the other user has open.
                const QString& theirs = users[1 - u].statement;
                m.statement = !theirs.isEmpty() && random.bounded(2) ? theirs : files[int(random.bounded(3))];
                command = "load " + m.statement;
            } else if (pick < 40) {
                command = "load " + m.statement;
            } else if (pick < 50) {
                command = "tick none";
            } else if (pick < 65) {
                command = "tick all";
            } else {
                command = "post-loaded";
            }
            SCOPED_TRACE(QString("step %1: user %2 %3").arg(step).arg(u).arg(command).toStdString());
            const QString answer = programs[u]->Do(command);
            ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
            // The model's side of the step.
            if (command.startsWith("load")) {
                m.shownUnmatched = minus(rowsOf(m.statement), posted);
                m.ticked = m.shownUnmatched;
            } else if (command == "tick none") {
                m.ticked.clear();
            } else if (command == "tick all") {
                m.ticked = m.shownUnmatched;
            } else {
                std::set<Key> already;
                std::set_intersection(m.ticked.begin(), m.ticked.end(), posted.begin(), posted.end(),
                                      std::inserter(already, already.end()));
                posted.insert(m.ticked.begin(), m.ticked.end());
                m.shownUnmatched = minus(m.shownUnmatched, m.ticked);
                // Rows found in the books are matched again with everything the books hold.
                if (!already.empty()) {
                    m.shownUnmatched = minus(rowsOf(m.statement), posted);
                    ++m.told;
                }
                m.ticked.clear();
            }
            const int told = answer.section("told ", 1).section(';', 0, 0).toInt();
            EXPECT_EQ(told, m.told) << "told of rows found in the books";
            // The books against the model.
            double expected = opening;
            for (const auto& [file, rows] : kStatements)
                for (int i = 0; i < int(rows.size()); ++i) {
                    const bool in = posted.count({file, i}) > 0;
                    if (in) expected += rows[size_t(i)].amount;
                    EXPECT_EQ(booked(rows[size_t(i)]), in ? 1.0 : 0.0)
                        << file.toStdString() << " row " << i << (in ? " posted" : " not posted");
                }
            EXPECT_NEAR(balance(), expected, 0.001);
            if (HasFailure()) {
                ADD_FAILURE() << "the walk failed at seed " << seed << ", step " << step << "\n"
                              << programs[u]->Output().toStdString();
                return;
            }
        }
    }

    // The suite's hand on the books (a third program).
    programtest::SuiteHand& Hand() {
        if (!hand_) hand_ = std::make_unique<programtest::SuiteHand>(dir_.path());
        return *hand_;
    }
    static QString Of(const QString& where) {
        return " FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1" + where;
    }
    // The live transactions of the journal with this amount (of either sign).
    double LiveWithAmount(double amount) {
        return Hand().Scalar("SELECT COUNT(*)" + Of(" AND Status > 0 AND ABS(ABS(Amount) - " +
                                              QString::number(std::abs(amount), 'f', 2) + ") < 0.005"));
    }
    // The shown review row with this net amount (deposit positive), 0 when none.
    static int ReviewRowOfAmount(double amount) {
        for (int r : ProgramUser::ReviewRows()) {
            const double net = TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r);
            if (std::abs(net - amount) < 0.005) return r;
        }
        return 0;
    }
    // The rows nobody writes: no transaction without a journal or a date, none dated before
    // the suite's first day.
    void ExpectNoHalfTransactions() {
        EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND (Journal_No = 0 OR Journal_No "
                         "IS NULL OR Trans_Date IS NULL OR Trans_Date < '1900-01-01')"),
                  0);
    }

    // Matched rows whose status differs from the books ("Clr"): after my load the suite
    // voids, deletes or changes their transactions (one each); my Post writes no status over
    // them, keeps their rows and tells me why, and writes the status of the row left alone.
    void StatusOverAChangedTransaction(db::Engine engine) {
        struct Case {
            double amount;
            const char* edit; // %1: the transaction's number
            const char* told;
            double statusAfter; // -1: the row is gone
        };
        const Case cases[] = {
            {2500.00, "UPDATE Transactions SET Status = 0 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1",
             "was voided meanwhile", 0},
            {42.50, "DELETE FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1", "was deleted",
             -1},
            {3.17, "UPDATE Transactions SET Status = 8 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1",
             "was changed meanwhile", 8},
            {-12.00, nullptr, nullptr, 2}, // left alone: cleared as the statement says
        };
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031526.ofx"));
        // The books say the rows are outstanding; the statement says cleared.
        std::map<double, qint32> numbers;
        for (const Case& c : cases) {
            numbers[c.amount] =
                qint32(Hand().Scalar("SELECT MAX(Trans_No)" + Of(" AND ABS(ABS(Amount) - " + QString::number(std::abs(c.amount), 'f', 2) +
                                                          ") < 0.005")));
            ASSERT_GT(numbers[c.amount], 0) << c.amount;
            Hand().Exec(QString("UPDATE Transactions SET Status = 4 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
                            .arg(numbers[c.amount]));
        }
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
        std::map<double, int> rows;
        for (const Case& c : cases) {
            rows[c.amount] = ReviewRowOfAmount(c.amount);
            ASSERT_GT(rows[c.amount], 0) << c.amount;
            ASSERT_TRUE(IsRowMatched(rows[c.amount])) << c.amount;
            ASSERT_EQ(GetTrnCell(ColPost, rows[c.amount]), "Clr") << c.amount;
        }
        const double transactions = Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
        for (const Case& c : cases)
            if (c.edit) Hand().Exec(QString(c.edit).arg(numbers[c.amount]));
        Hand().Exec("DELETE FROM Distributions WHERE Entity_No = 1 AND Yr = 2026 AND NOT EXISTS (SELECT 1 FROM "
                    "Transactions t WHERE t.Entity_No = 1 AND t.Yr = 2026 AND t.Trans_No = Distributions.Trans_No)");
        const QString boxText = "no longer checked:";
        const int boxes = Me().prompter.Count(boxText);

        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions - 1);
        ExpectNoHalfTransactions();
        ASSERT_EQ(Me().prompter.Count(boxText), boxes + 1) << Me().prompter.prompts.join("\n").toStdString();
        const QString box = Me().prompter.prompts.filter(boxText).last();
        EXPECT_TRUE(box.startsWith("3 transactions")) << box.toStdString();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.amount);
            const double status = Hand().Scalar(QString("SELECT COALESCE(MAX(Status), -1) FROM Transactions WHERE Entity_No = 1 "
                                                 "AND Yr = 2026 AND Trans_No = %1")
                                             .arg(numbers[c.amount]));
            EXPECT_EQ(status, c.statusAfter) << "the transaction keeps its state, or takes the statement's";
            const int row = rows[c.amount];
            if (c.told) {
                EXPECT_TRUE(box.contains(QString("transaction %1 %2").arg(numbers[c.amount]).arg(c.told)))
                    << box.toStdString();
                EXPECT_FALSE(ReviewGrid().RowHiddenAt(row)) << "the row stays";
                EXPECT_FALSE(IsRowToPost(row)) << "and is no longer to post";
            } else {
                EXPECT_TRUE(ReviewGrid().RowHiddenAt(row)) << "written, and hidden";
            }
        }
    }

    // I load and make ready a statement; the suite deletes the journal's latest transaction
    // (my grid shows it) and the other user posts the same statement, its first row taking the
    // number given up. My Post books none of the rows a second time and counts them right.
    void NumberGivenAgain(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031626.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().Prepare());
        int ticked = 0;
        for (int r : ProgramUser::ReviewRows())
            if (IsPostChecked(r)) ++ticked;
        ASSERT_EQ(ticked, 4);
        const qint32 latest = qint32(Hand().Scalar("SELECT MAX(Trans_No) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026"));
        const double latestAmount = Hand().Scalar(QString("SELECT Amount FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 "
                                                   "AND Trans_No = %1").arg(latest));
        Hand().Exec(QString("DELETE FROM Distributions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(latest));
        Hand().Exec(QString("DELETE FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(latest));
        ASSERT_TRUE(QFile::copy(dir_.filePath("originals/fx031526.ofx"), dir_.filePath("Downloads/fx031526b.ofx")));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031526b.ofx"));
        ASSERT_EQ(Hand().Scalar(QString("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
                             .arg(latest)),
                  1)
            << "the other's post took the number given up";
        ASSERT_GT(std::abs(latestAmount), 0);
        const double transactions = Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
        const double balance = JournalBalance();

        const int told = Me().prompter.Count(kAlreadyBooked);
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions);
        EXPECT_NEAR(JournalBalance(), balance, 0.001);
        for (const StatementRow& row : kStatements.at("fx031526.ofx"))
            EXPECT_EQ(LiveWithAmount(row.amount), 1.0) << row.amount;
        ASSERT_EQ(Me().prompter.Count(kAlreadyBooked), told + 1) << Me().prompter.prompts.join("\n").toStdString();
        EXPECT_TRUE(Me().prompter.prompts.filter(kAlreadyBooked).last().startsWith("4 transactions"))
            << Me().prompter.prompts.filter(kAlreadyBooked).last().toStdString();
    }

    // The other user retires the payee of my trades' rows (the buy and the sale's two lots)
    // after I made them ready: none of them is posted, each is unticked, and one box tells me
    // of all three, the rows refused before the batch as well as the one refused inside it.
    void PayeeRetiredMeanwhile(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().Prepare());
        std::vector<int> broker;
        for (int r : ProgramUser::ReviewRows())
            if (IsPostChecked(r) && GetTrnCell(ColPayee, r).trimmed() == "Demo Brokerage") broker.push_back(r);
        ASSERT_EQ(broker.size(), 3u) << "the buy and the sale's two lots";
        const qint32 payee = qint32(Hand().Scalar("SELECT Pay_No FROM Payee WHERE Entity_No = 1 AND Pay_Name = 'Demo Brokerage'"));
        ASSERT_GT(payee, 0);
        Hand().Exec(QString("UPDATE Payee SET Pay_Name = '~Del~Demo Brokerage' WHERE Entity_No = 1 AND Pay_No = %1")
                        .arg(payee));
        Hand().Exec(QString("DELETE FROM PayeeIdx WHERE Entity_No = 1 AND Pay_No = %1").arg(payee));
        const int boxes = Me().prompter.Count("no longer checked:");
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(Hand().Scalar(QString("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Pay_No = %1").arg(payee)), 0);
        for (int r : broker) {
            SCOPED_TRACE(GetTrnCell(ColRawName, r).toStdString());
            EXPECT_FALSE(IsRowPosted(r));
            EXPECT_FALSE(IsPostChecked(r)) << "unticked";
        }
        ASSERT_EQ(Me().prompter.Count("no longer checked:"), boxes + 1)
            << Me().prompter.prompts.join("\n").toStdString();
        const QString box = Me().prompter.prompts.filter("no longer checked:").last();
        EXPECT_TRUE(box.startsWith("3 transactions")) << box.toStdString();
        EXPECT_EQ(box.count("payee is no longer listed"), 3) << box.toStdString();
        EXPECT_EQ(LiveWithAmount(1.25), 1.0) << "the interest, on a payee of its own, is posted";
    }

    // The lots as the Split Sell window lists them (the rows shown): quantity available and
    // quantity to sell by name.
    struct ListedLot {
        double available = 0, toSell = 0;
    };
    static std::map<QString, ListedLot> ListedLots(QWidget* window) {
        std::map<QString, ListedLot> lots;
        auto* w = static_cast<frmMVSplitSecActList*>(window);
        const vb::FlexGrid& g = *w->flexActList;
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.RowHidden(r) && g.TextMatrix(r, LotName).startsWith("ACME"))
                lots[g.TextMatrix(r, LotName).trimmed()] = {vb::Val(g.TextMatrix(r, LotQtyAvailable)),
                                                            vb::Val(g.TextMatrix(r, LotQtyToSell))};
        return lots;
    }
    // Tools > Split Transaction... on the review row, a selling method clicked and the lots read,
    // then OK (or Cancel).
    std::map<QString, ListedLot> SplitSell(int row, const QString& method, bool ok) {
        std::map<QString, ListedLot> lots;
        hands::WhenShown("frmMVSplitSecActList", [&](QWidget* w) {
            EXPECT_TRUE(hands::ClickButton(w, method)) << method.toStdString();
            lots = ListedLots(w);
            EXPECT_TRUE(hands::ClickButton(w, ok ? "OK" : "Cancel"));
        });
        frmMVTrn* m = ProgramUser::Main();
        hands::ClickCell(m->grdMVTrn, row - 1, ColDate - 1);
        EXPECT_TRUE(hands::ClickMenu(m, "Tools|Split Transaction..."));
        hands::Show(m);
        return lots;
    }

    // The rows of the review grid that came from the sale (its lots' rows once split).
    static std::vector<int> SaleRows() {
        std::vector<int> rows;
        for (int r : ProgramUser::ReviewRows())
            if (GetTrnCell(ColRawCode, r).trimmed() == "sl") rows.push_back(r);
        return rows;
    }
    // The buy's and the sale's payee typed, as the demo's user does before splitting the sale.
    void GiveTradesTheBroker() {
        frmMVTrn* w = ProgramUser::Main();
        for (const char* code : {"by", "sl"}) {
            const int row = ProgramUser::UnmatchedCode(code);
            ASSERT_GT(row, 0) << code;
            ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, row, ColPayee, "Demo Brokerage"));
        }
    }
    // The live transactions of the journal on a day, and what they add up to (deposits as the
    // books keep them).
    double LiveOn(const QString& day, const char* what = "COUNT(*)") {
        const QDate d = QDate::fromString(day, "yyyy-MM-dd");
        return Hand().Scalar(QString("SELECT COALESCE(%1, 0)").arg(what) +
                             Of(" AND Status > 0 AND Trans_Date >= '" + day + "' AND Trans_Date < '" +
                                d.addDays(1).toString("yyyy-MM-dd") + "'"));
    }
    // A deposit the suite's user books by hand in the journal, as the suite's entry window
    // writes it.
    void HandBooksDeposit(const QString& day, double amount) {
        const qint32 next =
            qint32(Hand().Scalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026")) + 1;
        Hand().Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                            "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, -1, 0, "
                            "'%2', 2, %3, 0, 0, 0)")
                        .arg(next)
                        .arg(day)
                        .arg(QString::number(amount, 'f', 2)));
    }
    // The one box of refused rows my last Post showed (it must have shown one more than
    // `before`).
    QString RefusedBox(int before) {
        const QString boxText = "no longer checked:";
        EXPECT_EQ(Me().prompter.Count(boxText), before + 1) << Me().prompter.prompts.join("\n").toStdString();
        const QStringList boxes = Me().prompter.prompts.filter(boxText);
        return boxes.isEmpty() ? QString() : boxes.last();
    }
    // Each of the rows stays unposted and unticked, shown matched with what booked it.
    static void ExpectShownBooked(const std::vector<int>& rows) {
        for (int r : rows) {
            SCOPED_TRACE(GetTrnCell(ColRawName, r).toStdString() + " " + GetTrnCell(ColDeposit, r).toStdString());
            EXPECT_FALSE(IsRowPosted(r));
            EXPECT_FALSE(IsPostChecked(r)) << "unticked";
            EXPECT_TRUE(IsRowMatched(r)) << "shown as matched";
        }
    }

    // I split the sale over the lots last in, first out; the other user posts the same
    // statement with the sale split first in, first out (other lots, other amounts). My Post
    // books none of the statement a second time: the sale's two rows, the buy and the interest
    // are named in the one box of refused rows as already in the books, unticked and matched.
    void SaleSplitOtherwiseByTheOther(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
        ASSERT_NO_FATAL_FAILURE(GiveTradesTheBroker());
        const auto before = SplitSell(ProgramUser::UnmatchedCode("sl"), "LIFO", true);
        EXPECT_EQ(before.at("ACME Corp Lot 2024").available, 40);
        EXPECT_EQ(before.at("ACME Corp Lot 2025").toSell, 30);
        const std::vector<int> lotRows = SaleRows();
        ASSERT_EQ(lotRows.size(), 2u);
        std::vector<int> ticked;
        for (int r : ProgramUser::ReviewRows())
            if (IsPostChecked(r)) ticked.push_back(r);
        ASSERT_EQ(ticked.size(), 4u) << "the buy, the sale's two lots and the interest";
        ASSERT_TRUE(QFile::copy(dir_.filePath("originals/fx031826.ofx"), dir_.filePath("Downloads/fx031826b.ofx")));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031826b.ofx"));
        ASSERT_EQ(LiveOn("2026-03-19"), 2) << "the other's sale, over two lots";
        const double transactions = Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
        const double balance = JournalBalance();
        const int boxes = Me().prompter.Count("no longer checked:");

        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions);
        EXPECT_EQ(LiveOn("2026-03-19"), 2) << "the sale is in the books once";
        EXPECT_NEAR(JournalBalance(), balance, 0.001);
        const QString box = RefusedBox(boxes);
        EXPECT_TRUE(box.startsWith("4 transactions")) << box.toStdString();
        EXPECT_EQ(box.count(kAlreadyBooked), 4) << box.toStdString();
        EXPECT_EQ(Me().prompter.Count("split the sale again"), 0);
        ExpectShownBooked(ticked);
        EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name LIKE 'ACME Corp Lot 2025_sld#%'"),
                  1)
            << "one sold record of the second lot, the other's";
        EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND (Qty3 < 0 OR Qty12 < 0)"), 0)
            << "no lot below zero";
    }

    // I split the sale first in, first out; meanwhile the suite's user books the sale by hand
    // as one deposit of 2,995.00. My Post books neither lot row; the buy and the interest,
    // which nobody booked, are posted.
    void SaleBookedByHandWhileISplitIt(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().Prepare());
        const std::vector<int> lotRows = SaleRows();
        ASSERT_EQ(lotRows.size(), 2u);
        for (int r : lotRows)
            ASSERT_TRUE(IsPostChecked(r));
        ASSERT_NO_FATAL_FAILURE(HandBooksDeposit("2026-03-19", 2995.00));
        const double balance = JournalBalance();
        const int boxes = Me().prompter.Count("no longer checked:");

        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(LiveOn("2026-03-19"), 1) << "the hand's deposit alone";
        EXPECT_NEAR(LiveOn("2026-03-19", "SUM(Amount)"), 2995.00, 0.001);
        EXPECT_NEAR(JournalBalance(), balance - 505.00 + 1.25, 0.001) << "the buy and the interest";
        const QString box = RefusedBox(boxes);
        EXPECT_TRUE(box.startsWith("2 transactions")) << box.toStdString();
        EXPECT_EQ(box.count(kAlreadyBooked), 2) << box.toStdString();
        ExpectShownBooked(lotRows);
    }

    // Tools > Split Transaction... on the review row: its amount shared out over two lines.
    static void SplitTransaction(int row, const QString& first, const QString& second) {
        bool shown = false;
        hands::WhenShown("frmMVSplit", [&](QWidget* w) {
            shown = true;
            auto* split = static_cast<frmMVSplit*>(w);
            hands::ReplaceInCell(split->grdSplitView, 0, 0, first);
            hands::ReplaceInCell(split->grdSplitView, 1, 0, second);
            EXPECT_TRUE(hands::ClickButton(w, "cmdMVSplit_1"));
        });
        frmMVTrn* m = ProgramUser::Main();
        hands::ClickCell(m->grdMVTrn, row - 1, ColDate - 1);
        EXPECT_TRUE(hands::ClickMenu(m, "Tools|Split Transaction..."));
        hands::Show(m);
        EXPECT_TRUE(shown);
    }
    // Every shown row not matched ticked to post.
    void TickAll() {
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && !IsPostChecked(r)) ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
    }

    // I split the transfer of 2,500.00 into 2,000.00 and 500.00; the other user posts the
    // statement whole. My Post books neither part (nor the rows the other booked).
    void DepositISplitTheOtherPostedWhole(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
        const int transfer = ProgramUser::UnmatchedRow("Transfer from savings");
        ASSERT_GT(transfer, 0);
        ASSERT_NO_FATAL_FAILURE(SplitTransaction(transfer, "2000", "500"));
        std::vector<int> parts;
        for (int r : ProgramUser::ReviewRows())
            if (GetTrnCell(ColRawName, r).startsWith("Transfer from savings")) parts.push_back(r);
        ASSERT_EQ(parts.size(), 2u);
        ASSERT_NE(ReviewRowOfAmount(2000.00), 0);
        ASSERT_NE(ReviewRowOfAmount(500.00), 0);
        ASSERT_NO_FATAL_FAILURE(TickAll());
        ASSERT_TRUE(QFile::copy(dir_.filePath("originals/fx031526.ofx"), dir_.filePath("Downloads/fx031526b.ofx")));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031526b.ofx"));
        ASSERT_EQ(LiveWithAmount(2500.00), 1.0);
        const double balance = JournalBalance();
        const int boxes = Me().prompter.Count("no longer checked:");

        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(LiveWithAmount(2500.00), 1.0);
        EXPECT_EQ(LiveWithAmount(2000.00), 0.0) << "a part of the transfer booked again";
        EXPECT_EQ(LiveWithAmount(500.00), 0.0) << "a part of the transfer booked again";
        EXPECT_NEAR(JournalBalance(), balance, 0.001);
        const QString box = RefusedBox(boxes);
        EXPECT_TRUE(box.startsWith("5 transactions")) << box.toStdString();
        EXPECT_EQ(box.count(kAlreadyBooked), 5) << box.toStdString();
        ExpectShownBooked(parts);
    }

    // Meanwhile the suite's user books the transfer of 2,500.00 by hand as 2,000.00 and
    // 500.00; my Post books the statement's other rows but not the transfer.
    void DepositBookedInPartsMeanwhile(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
        ASSERT_NO_FATAL_FAILURE(TickAll());
        const int transfer = ProgramUser::UnmatchedRow("Transfer from savings");
        ASSERT_GT(transfer, 0);
        ASSERT_TRUE(IsPostChecked(transfer));
        ASSERT_NO_FATAL_FAILURE(HandBooksDeposit("2026-03-02", 2000.00));
        ASSERT_NO_FATAL_FAILURE(HandBooksDeposit("2026-03-02", 500.00));
        const double balance = JournalBalance();
        const int boxes = Me().prompter.Count("no longer checked:");

        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(LiveWithAmount(2500.00), 0.0) << "the transfer booked whole besides its parts";
        EXPECT_NEAR(JournalBalance(), balance + 42.50 + 3.17 - 12.00, 0.001);
        const QString box = RefusedBox(boxes);
        EXPECT_TRUE(box.startsWith("1 transaction")) << box.toStdString();
        EXPECT_EQ(box.count(kAlreadyBooked), 1) << box.toStdString();
        ExpectShownBooked({transfer});
    }

    // The lots as the Split Sell window shows them: the Total line's quantity available.
    static double TotalAvailable(QWidget* window) {
        return static_cast<frmMVSplitSecActList*>(window)->flexTotal->ValueMatrix(0, LotQtyAvailable);
    }
    // The row of the lot in the Split Sell window, 0 when it is not shown.
    static int ShownLotRow(QWidget* window, const QString& name) {
        const vb::FlexGrid& g = *static_cast<frmMVSplitSecActList*>(window)->flexActList;
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.RowHidden(r) && g.TextMatrix(r, LotName).trimmed() == name) return r;
        return 0;
    }
    // A statement of a later sale of ACME: 10 shares on March 21 for 595.00 (the demo's
    // statement of March 18, its buy and interest left out).
    void WriteLaterSale(const QString& name) {
        QString text = QString::fromLatin1(Read(dir_.filePath("originals/fx031826.ofx")));
        ASSERT_FALSE(text.isEmpty());
        text.remove(QRegularExpression("<BUYSTOCK>.*</BUYSTOCK>\\s*", QRegularExpression::DotMatchesEverythingOption));
        text.remove(QRegularExpression("<INVBANKTRAN>.*</INVBANKTRAN>\\s*", QRegularExpression::DotMatchesEverythingOption));
        text.replace("DEMO-INV-0102", "DEMO-INV-0202");
        text.replace("20260319120000", "20260321120000");
        text.replace("<UNITS>-50", "<UNITS>-10");
        text.replace("<TOTAL>2995.00", "<TOTAL>595.00");
        QFile f(Me().Downloads(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
    }

    // I split a later sale of 10 ACME first in, first out (the first lot); the other user then
    // posts the sale of March 18, which sells that lot whole and 10 of the second. My Post
    // sells no lot the other sold and tells me to split again; Split Sell, opened again, offers
    // only what is held now: the second lot's 20, no sold lot or record of a sale, a Total of
    // 20, and its messages name the 20.
    void SplitSellOffersWhatIsHeldNow(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(WriteLaterSale("fx032126.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx032126.ofx"));
        frmMVTrn* w = ProgramUser::Main();
        const int sale = ProgramUser::UnmatchedCode("sl");
        ASSERT_GT(sale, 0);
        ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, sale, ColPayee, "Demo Brokerage"));
        const auto before = SplitSell(sale, "FIFO", true);
        EXPECT_EQ(before.at("ACME Corp Lot 2024").toSell, 10);
        const std::vector<int> lotRows = SaleRows();
        ASSERT_EQ(lotRows.size(), 1u);
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031826.ofx"));
        const int told = Me().prompter.Count("split the sale again");

        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(LiveOn("2026-03-21"), 0) << "no lot sold twice";
        EXPECT_EQ(Me().prompter.Count("split the sale again"), told + 1) << Me().prompter.prompts.join("\n").toStdString();
        EXPECT_EQ(Me().prompter.Count(kAlreadyBooked), 0) << "another sale";
        EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND (Qty3 < 0 OR Qty12 < 0)"), 0);
        // Split Sell again: what is held now.
        bool shown = false;
        const int boxes = int(Me().prompter.prompts.size());
        hands::WhenShown("frmMVSplitSecActList", [&](QWidget* lots) {
            shown = true;
            auto* sell = static_cast<frmMVSplitSecActList*>(lots);
            const vb::FlexGrid& g = *sell->flexActList;
            QStringList listed;
            for (int r = 1; r < g.Rows(); ++r)
                if (!g.RowHidden(r) && g.TextMatrix(r, LotName).startsWith("ACME"))
                    listed << g.TextMatrix(r, LotName).trimmed() + " " + g.TextMatrix(r, LotQtyAvailable);
            SCOPED_TRACE(listed.join(", ").toStdString());
            const int second = ShownLotRow(lots, "ACME Corp Lot 2025");
            ASSERT_GT(second, 0);
            EXPECT_EQ(g.ValueMatrix(second, LotQtyAvailable), 20);
            for (int r = 1; r < g.Rows(); ++r)
                if (r != second && !g.RowHidden(r) && g.TextMatrix(r, LotName).startsWith("ACME"))
                    EXPECT_EQ(g.ValueMatrix(r, LotQtyAvailable), 0) << g.TextMatrix(r, LotName).toStdString();
            EXPECT_EQ(TotalAvailable(lots), 20);
            hands::TypeIntoCell(sell->flexActListView, second - 1, LotQtyToSell, "30");
            EXPECT_TRUE(hands::ClickButton(lots, "FIFO"));
            EXPECT_EQ(g.ValueMatrix(ShownLotRow(lots, "ACME Corp Lot 2025"), LotQtyToSell), 10);
            EXPECT_TRUE(hands::ClickButton(lots, "OK"));
        });
        hands::ClickCell(w->grdMVTrn, lotRows.front() - 1, ColDate - 1);
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        hands::Show(w);
        ASSERT_TRUE(shown);
        const QStringList asked = Me().prompter.prompts.mid(boxes);
        EXPECT_GE(asked.filter("Qty to Sell ( 30 ) more than Qty Available ( 20 )").size(), 1) << asked.join("\n").toStdString();
        EXPECT_EQ(asked.filter("Qty Available ( 40 )").size(), 0) << asked.join("\n").toStdString();
        EXPECT_EQ(asked.filter("Remaining Qty to Sell is not zero").size(), 0) << asked.join("\n").toStdString();
        // The split's row now sells 10 of the second lot, and posts.
        ASSERT_NO_FATAL_FAILURE(TickAll());
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(LiveOn("2026-03-21"), 1);
        EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND (Qty3 < 0 OR Qty12 < 0)"), 0);
    }

    // I load the statement of March 18 and the other user posts it; Split Sell on the sale
    // says the sale is in the books instead of offering the split, and its row comes up
    // matched.
    void SplitSellOfASaleInTheBooks(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
        ASSERT_NO_FATAL_FAILURE(GiveTradesTheBroker());
        const int sale = ProgramUser::UnmatchedCode("sl");
        ASSERT_TRUE(QFile::copy(dir_.filePath("originals/fx031826.ofx"), dir_.filePath("Downloads/fx031826b.ofx")));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031826b.ofx"));
        auto offered = std::make_shared<bool>(false);
        hands::WhenShown("frmMVSplitSecActList", [offered](QWidget* lots) {
            *offered = true;
            static_cast<QDialog*>(lots)->reject();
        });
        frmMVTrn* w = ProgramUser::Main();
        hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        hands::Show(w);
        EXPECT_FALSE(*offered) << "the split offered";
        EXPECT_EQ(Me().prompter.Count("This sale is already in the books"), 1) << Me().prompter.prompts.join("\n").toStdString();
        EXPECT_TRUE(IsRowMatched(sale));
        EXPECT_EQ(SaleRows().size(), 1u) << "not split";
    }

    // Two users' programs and the suite's hand on the cash statements, steps interleaved at
    // random. The users load, tick and post as in the walk above; between their steps the
    // suite voids, deletes, re-amounts, reconciles or edits the lines of a booked statement
    // row, books one by hand, or deletes the journal's latest transaction just before a user
    // posts. The model knows from the rules which transactions stand for each statement row
    // (live, voided) and what the hand moved; after every step each statement row is live in
    // the books at most once and exactly as the model says, the journal's balance is the
    // opening one plus the rows live plus the hand's edits, and no transaction lacks a journal
    // or a date.
    void WalkWithTheSuite(quint32 seed, int steps) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        programtest::SuiteHand& hand = Hand();
        const QString journal = " FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1";
        const auto balance = [&] {
            return hand.Scalar("SELECT COALESCE(SUM(Amount), 0)" + journal + " AND Status > 0 AND Check_No < 0") -
                   hand.Scalar("SELECT COALESCE(SUM(Amount), 0)" + journal + " AND Status > 0 AND Check_No >= 0");
        };
        const auto ofRow = [&](const StatementRow& row, const QString& status) {
            return journal + " AND " + status + " AND Trans_Date >= '" + row.date.toString("yyyy-MM-dd") +
                   "' AND Trans_Date < '" + row.date.addDays(1).toString("yyyy-MM-dd") + "' AND ABS(Amount - " +
                   QString::number(std::abs(row.amount), 'f', 2) + ") < 0.005";
        };
        const auto number = [&](const StatementRow& row, const QString& status) {
            return qint32(hand.Scalar("SELECT COALESCE(MAX(Trans_No), 0)" + ofRow(row, status)));
        };
        const auto deleteTrn = [&](qint32 n) {
            hand.Exec(QString("DELETE FROM Distributions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(n));
            hand.Exec(QString("DELETE FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(n));
        };
        using Key = std::pair<QString, int>; // statement, row
        // The transactions standing for a statement row: live ones (at most one), with the
        // status of the live one and a count of its changes that a status write checks, and
        // voided ones (the matching passes over them).
        struct KeyState {
            int live = 0, voided = 0;
            int status = 2;
            int changes = 0;
        };
        std::map<Key, KeyState> books;
        double handDelta = 0; // what the hand's detached and deleted transactions moved
        struct UserModel {
            QString statement;
            std::set<Key> unmatched, ticked;
            std::map<Key, int> clr; // rows whose status is to be written: the changes seen
            std::set<Key> gone;     // rows this user posted or wrote the status of (hidden)
            int told = 0;
        };
        UserModel users[2];
        std::unique_ptr<OtherUser> programs[2];
        for (auto& p : programs) {
            p = std::make_unique<OtherUser>(dir_.path());
            ASSERT_TRUE(p->Started());
        }
        const double opening = balance();
        const QStringList files = {"fx031526.ofx", "fx031626.ofx"};
        std::vector<Key> keys;
        for (const QString& f : files)
            for (int i = 0; i < int(kStatements.at(f).size()); ++i)
                keys.push_back({f, i});
        const auto rowOf = [&](const Key& k) { return kStatements.at(k.first)[size_t(k.second)]; };
        const auto signedAmount = [](double amount) { return amount; }; // deposits add, charges subtract
        // What a matching shows the user: rows with no live transaction unmatched (and ticked
        // by the load); rows whose transaction is not cleared matched with "Clr" (the
        // statement's rows are cleared).
        const auto view = [&](UserModel& m, const std::set<Key>& among) {
            m.unmatched.clear();
            m.clr.clear();
            for (const Key& k : among) {
                const KeyState& b = books[k];
                if (b.live == 0) m.unmatched.insert(k);
                if (b.live > 0 && b.status != 2) m.clr[k] = b.changes;
            }
        };
        const auto rowsOf = [&](const QString& file) {
            std::set<Key> rows;
            for (const Key& k : keys)
                if (k.first == file) rows.insert(k);
            return rows;
        };
        const auto postModel = [&](UserModel& m) {
            bool already = false;
            for (const Key& k : m.ticked) {
                KeyState& b = books[k];
                if (b.live > 0) {
                    already = true;
                } else {
                    b.live = 1;
                    b.status = 2;
                    ++b.changes;
                    m.gone.insert(k);
                }
            }
            // A status is written only over the transaction as the window showed it.
            for (const auto& [k, seen] : m.clr) {
                KeyState& b = books[k];
                if (b.live > 0 && b.changes == seen) {
                    b.status = 2;
                    ++b.changes;
                    m.gone.insert(k);
                }
            }
            std::set<Key> left;
            for (const Key& k : m.unmatched)
                if (!m.ticked.count(k)) left.insert(k);
            m.unmatched = left;
            m.clr.clear();
            if (already) {
                // Every row left is matched again with everything the books hold; none is
                // ticked.
                ++m.told;
                std::set<Key> shown;
                for (const Key& k : rowsOf(m.statement))
                    if (!m.gone.count(k)) shown.insert(k);
                view(m, shown);
            }
            m.ticked.clear();
        };
        QRandomGenerator random(seed);
        QStringList history;
        for (int step = 0; step < steps; ++step) {
            const int pick = int(random.bounded(100));
            QString what;
            int poster = -1;
            if (pick < 40) {
                // The suite's hand.
                std::vector<Key> candidates;
                const int edit = int(random.bounded(7));
                for (const Key& k : keys) {
                    const KeyState& b = books[k];
                    if ((edit <= 3 && b.live == 1) || (edit == 4 && b.live + b.voided > 0) ||
                        (edit == 5 && b.live == 0 && rowOf(k).amount > 0))
                        candidates.push_back(k);
                }
                if (edit == 6) {
                    // The latest transaction deleted, then a user posts.
                    const qint32 latest = qint32(
                        hand.Scalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026"));
                    if (latest <= 0) continue;
                    const QString at = QString(" AND Trans_No = %1").arg(latest);
                    const double status = hand.Scalar("SELECT Status FROM Transactions WHERE Entity_No = 1 AND Yr = 2026" + at);
                    const double amount = hand.Scalar("SELECT Amount FROM Transactions WHERE Entity_No = 1 AND Yr = 2026" + at);
                    const double check = hand.Scalar("SELECT Check_No FROM Transactions WHERE Entity_No = 1 AND Yr = 2026" + at);
                    const double inJournal =
                        hand.Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1" + at);
                    bool ofKey = false;
                    for (const Key& k : keys) {
                        const QString live = status > 0 ? "Status > 0" : "Status = 0";
                        if (number(rowOf(k), live) == latest) {
                            KeyState& b = books[k];
                            (status > 0 ? b.live : b.voided) -= 1;
                            ++b.changes;
                            ofKey = true;
                            break;
                        }
                    }
                    if (!ofKey && status > 0 && inJournal > 0) handDelta -= check < 0 ? amount : -amount;
                    deleteTrn(latest);
                    what = QString("hand deletes the latest, %1").arg(latest);
                    const int u = users[0].statement.isEmpty() ? 1 : users[1].statement.isEmpty() ? 0 : int(random.bounded(2));
                    if (!users[u].statement.isEmpty()) poster = u;
                } else {
                    if (candidates.empty()) continue;
                    const Key k = candidates[size_t(random.bounded(int(candidates.size())))];
                    const StatementRow row = rowOf(k);
                    KeyState& b = books[k];
                    const qint32 n = number(row, b.live ? "Status > 0" : "Status = 0");
                    ++b.changes;
                    const QString at = QString(" WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(n);
                    switch (edit) {
                    case 0:
                        hand.Exec("UPDATE Transactions SET Status = 0" + at);
                        b.live = 0;
                        ++b.voided;
                        what = "hand voids";
                        break;
                    case 1: {
                        hand.Exec("UPDATE Transactions SET Amount = Amount + 0.37" + at);
                        b.live = 0;
                        handDelta += signedAmount(row.amount > 0 ? row.amount + 0.37 : row.amount - 0.37);
                        what = "hand re-amounts";
                        break;
                    }
                    case 2:
                        hand.Exec("UPDATE Transactions SET Status = 8" + at);
                        if (b.status == 8) --b.changes; // nothing changed
                        b.status = 8;
                        what = "hand reconciles";
                        break;
                    case 3:
                        --b.changes; // the lines are no part of what a status write rests on
                        hand.Exec("UPDATE Distributions SET Memos = 'by hand'" + at);
                        what = "hand edits the lines of";
                        break;
                    case 4:
                        deleteTrn(n);
                        (b.live ? b.live : b.voided) -= 1;
                        what = "hand deletes";
                        break;
                    case 5: {
                        const qint32 next = qint32(hand.Scalar(
                                                "SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026")) +
                                            1;
                        hand.Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, "
                                          "Pay_No, Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, "
                                          "%1, 2026, 3, 1, -1, 0, '%2', 2, %3, 0, 0, 0)")
                                      .arg(next)
                                      .arg(row.date.toString("yyyy-MM-dd"))
                                      .arg(QString::number(row.amount, 'f', 2)));
                        b.live = 1;
                        b.status = 2;
                        what = "hand books";
                        break;
                    }
                    }
                    what += QString(" %1 row %2 (%3)").arg(k.first).arg(k.second).arg(n);
                }
            }
            int u = poster;
            QString command;
            if (pick >= 40 || poster >= 0) {
                if (u < 0) u = int(random.bounded(2));
                UserModel& m = users[u];
                const int choice = poster >= 0 ? 99 : int(random.bounded(100));
                if (m.statement.isEmpty() || choice < 30) {
                    const QString& theirs = users[1 - u].statement;
                    m.statement = !theirs.isEmpty() && random.bounded(2) ? theirs : files[int(random.bounded(2))];
                    command = "load " + m.statement;
                } else if (choice < 40) {
                    command = "load " + m.statement;
                } else if (choice < 50) {
                    command = "tick none";
                } else if (choice < 65) {
                    command = "tick all";
                } else {
                    command = "post-loaded";
                }
            }
            SCOPED_TRACE(QString("step %1: %2 %3 %4").arg(step).arg(what).arg(u).arg(command).toStdString());
            history << QString("%1: %2%3").arg(step).arg(what.isEmpty() ? QString() : what + "; ")
                           .arg(command.isEmpty() ? QString() : QString("user %1 %2").arg(u).arg(command));
            if (!command.isEmpty()) {
                UserModel& m = users[u];
                const QString answer = programs[u]->Do(command);
                EXPECT_TRUE(answer.startsWith("ok")) << answer.toStdString();
                if (!answer.startsWith("ok")) {
                } else if (command.startsWith("load")) {
                    m.gone.clear();
                    view(m, rowsOf(m.statement));
                    m.ticked = m.unmatched;
                } else if (command == "tick none") {
                    m.ticked.clear();
                } else if (command == "tick all") {
                    m.ticked = m.unmatched;
                } else {
                    postModel(m);
                }
                EXPECT_EQ(answer.section("told ", 1).section(';', 0, 0).toInt(), m.told) << "told of rows found in the books";
            }
            // The books against the model.
            double expected = opening + handDelta;
            for (const Key& k : keys) {
                const StatementRow row = rowOf(k);
                const KeyState& b = books[k];
                expected += b.live * signedAmount(row.amount);
                EXPECT_EQ(hand.Scalar("SELECT COUNT(*)" + ofRow(row, "Status > 0")), double(b.live))
                    << k.first.toStdString() << " row " << k.second << " live";
                EXPECT_EQ(hand.Scalar("SELECT COUNT(*)" + ofRow(row, "Status = 0")), double(b.voided))
                    << k.first.toStdString() << " row " << k.second << " voided";
            }
            EXPECT_NEAR(balance(), expected, 0.001);
            EXPECT_EQ(hand.Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND (Journal_No = 0 OR "
                                  "Journal_No IS NULL OR Trans_Date IS NULL OR Trans_Date < '1900-01-01')"),
                      0)
                << "no transaction without a journal or a date";
            QStringList belowZero;
            for (int month = 0; month <= 12; ++month)
                belowZero << QString("Qty%1 < 0").arg(month);
            EXPECT_EQ(hand.Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND (" + belowZero.join(" OR ") + ")"), 0)
                << "no lot below zero";
            if (HasFailure()) {
                ADD_FAILURE() << "the walk failed at seed " << seed << ", step " << step << "\n"
                              << history.join("\n").toStdString() << "\n"
                              << (u >= 0 ? programs[u]->Output().toStdString() : std::string());
                return;
            }
        }
        if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) std::cout << history.join("\n").toStdString() << std::endl;
    }

    // Two users' programs and the suite's hand on the statements of March 15 and March 18,
    // steps interleaved at random: each user opens a statement, splits the sale over its lots
    // (first in first out, last in first out, or by hand) or the transfer from savings in
    // Tools > Split Transaction..., ticks every row and posts; the suite's user books by hand a
    // deposit the books do not hold, whole or in two parts. The model, from the rules: each
    // statement transaction is in the books at most once (the journal's transactions of its
    // day add up to it or to nothing), stays there once booked, and is there when the hand
    // booked it; each lot is sold at most once (no lot below zero, one record of a sale at
    // most of each, and the shares held are the 70 bought less the 50 sold only when a user's post
    // booked the sale).
    void SplitWalk(quint32 seed, int steps) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        programtest::SuiteHand& hand = Hand();
        struct Trn {
            QString file;
            QDate day;
            double amount; // deposits positive
        };
        const std::vector<Trn> trns = {
            {"fx031526.ofx", QDate(2026, 3, 2), 2500.00},  {"fx031526.ofx", QDate(2026, 3, 10), 42.50},
            {"fx031526.ofx", QDate(2026, 3, 13), 3.17},    {"fx031526.ofx", QDate(2026, 3, 14), -12.00},
            {"fx031826.ofx", QDate(2026, 3, 18), -505.00}, {"fx031826.ofx", QDate(2026, 3, 19), 2995.00},
            {"fx031826.ofx", QDate(2026, 3, 20), 1.25},
        };
        const int kSale = 5;
        // What the journal's live transactions of the day add up to (deposits add).
        const auto dayNet = [&](const QDate& day) {
            return hand.Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN Amount ELSE -Amount END), 0)" +
                               Of(" AND Status > 0 AND Trans_Date >= '" + day.toString("yyyy-MM-dd") +
                                  "' AND Trans_Date < '" + day.addDays(1).toString("yyyy-MM-dd") + "'"));
        };
        // The shares of ACME the lots hold in March (records of sales left out).
        const auto sharesHeld = [&] {
            auto c = database_ ? database_->OpenConnection() : nullptr;
            db::Connection file;
            db::Connection& books = c ? *c : file;
            if (!c) file.Open("Data Source=" + dir_.filePath("maravel-demo.db"), db::Engine::SQLite);
            db::Recordset rs(books);
            rs.Open("SELECT a.Format_Type, b.Qty3 FROM Accounts a JOIN Balances b ON b.Entity_No = a.Entity_No AND "
                    "b.Account_No = a.Account_No WHERE a.Entity_No = 1 AND b.Yr = 2026 AND a.Account_Name LIKE "
                    "'ACME Corp Lot%'");
            double held = 0;
            for (; !rs.Eof(); rs.MoveNext())
                if (!IsSoldFt(qint16(rs.Value(0).toInt()))) held += rs.Value(1).toDouble();
            return held;
        };
        std::set<int> handBooked; // statement transactions the hand booked
        std::set<int> inBooks;    // seen in the books (they stay)
        std::unique_ptr<OtherUser> programs[2];
        for (auto& p : programs) {
            p = std::make_unique<OtherUser>(dir_.path());
            ASSERT_TRUE(p->Started());
        }
        QString statement[2];
        const QStringList files = {"fx031526.ofx", "fx031826.ofx"};
        const double heldAtStart = sharesHeld();
        ASSERT_EQ(heldAtStart, 70);
        QRandomGenerator random(seed);
        QStringList history;
        for (int step = 0; step < steps; ++step) {
            const int pick = int(random.bounded(100));
            QString what;
            int u = -1;
            if (pick < 8) {
                // The suite's user books by hand a deposit the books do not hold.
                std::vector<int> open;
                for (int k = 0; k < int(trns.size()); ++k)
                    if (trns[size_t(k)].amount > 0 && std::abs(dayNet(trns[size_t(k)].day)) < 0.005) open.push_back(k);
                if (open.empty()) continue;
                const int k = open[size_t(random.bounded(int(open.size())))];
                const Trn& t = trns[size_t(k)];
                const QString day = t.day.toString("yyyy-MM-dd");
                if (random.bounded(2)) {
                    const double first = std::round(t.amount * 80) / 100;
                    ASSERT_NO_FATAL_FAILURE(HandBooksDeposit(day, first));
                    ASSERT_NO_FATAL_FAILURE(HandBooksDeposit(day, std::round((t.amount - first) * 100) / 100));
                    what = QString("hand books %1 in two parts").arg(t.amount);
                } else {
                    ASSERT_NO_FATAL_FAILURE(HandBooksDeposit(day, t.amount));
                    what = QString("hand books %1 whole").arg(t.amount);
                }
                handBooked.insert(k);
            } else {
                u = int(random.bounded(2));
                const int choice = int(random.bounded(100));
                if (statement[u].isEmpty() || choice < 20) {
                    const QString& theirs = statement[1 - u];
                    statement[u] = !theirs.isEmpty() && random.bounded(2) ? theirs : files[int(random.bounded(2))];
                    what = "open " + statement[u];
                } else if (choice < 50) {
                    // The split the statement offers.
                    static const char* const ways[] = {"FIFO", "LIFO", "hand"};
                    what = statement[u] == files[0] ? QString("split-transfer")
                                                    : QString("split-sale ") + ways[random.bounded(3)];
                } else if (choice < 60) {
                    what = "tick all";
                } else {
                    what = "post-loaded";
                }
                const QString answer = programs[u]->Do(what);
                EXPECT_TRUE(answer.startsWith("ok")) << answer.toStdString();
                what = QString("user %1 %2").arg(u).arg(what);
            }
            SCOPED_TRACE(QString("step %1: %2").arg(step).arg(what).toStdString());
            history << QString("%1: %2").arg(step).arg(what);
            // The books against the model.
            for (int k = 0; k < int(trns.size()); ++k) {
                const Trn& t = trns[size_t(k)];
                const double net = dayNet(t.day);
                SCOPED_TRACE(t.file.toStdString() + " " + t.day.toString("MM/dd").toStdString());
                const bool booked = std::abs(net - t.amount) < 0.005;
                EXPECT_TRUE(booked || std::abs(net) < 0.005) << "in the books at most once: " << net;
                if (inBooks.count(k) || handBooked.count(k)) EXPECT_TRUE(booked) << "stays in the books";
                if (booked) inBooks.insert(k);
            }
            const bool soldByAUser = inBooks.count(kSale) && !handBooked.count(kSale);
            EXPECT_NEAR(sharesHeld(), soldByAUser ? heldAtStart - 50 : heldAtStart, 1e-6) << "each lot sold at most once";
            EXPECT_EQ(hand.Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name LIKE 'ACME Corp Lot%_sld#2%'"), 0)
                << "a lot's second record of a sale";
            QStringList belowZero;
            for (int month = 0; month <= 12; ++month)
                belowZero << QString("Qty%1 < 0").arg(month);
            EXPECT_EQ(hand.Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND (" + belowZero.join(" OR ") + ")"), 0)
                << "no lot below zero";
            if (HasFailure()) {
                ADD_FAILURE() << "the walk failed at seed " << seed << ", step " << step << "\n"
                              << history.join("\n").toStdString() << "\n"
                              << (u >= 0 ? programs[u]->Output().toStdString() : std::string());
                return;
            }
        }
        if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) std::cout << history.join("\n").toStdString() << std::endl;
    }

    // The statement file goes while I have rows typed (another copy's post archives it, or it
    // is moved away); File > Close or File > Open still keeps them under the statement's kept
    // name, and I am told.
    void TypedRowsOutliveTheStatementFile(bool otherPosts) {
        ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
        SetKeptRowsOwner(kMyLogin);
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("Green Valley", "Check 1001 cleared twice?"));
        if (otherPosts) {
            ASSERT_NO_FATAL_FAILURE(OtherPostsTheRefund());
            ASSERT_FALSE(QFileInfo::exists(Me().Downloads("fx031626.ofx")));
            ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
            EXPECT_EQ(ProgramUser::Main(), nullptr) << "the window closed";
        } else {
            ASSERT_TRUE(QFile::rename(Me().Downloads("fx031626.ofx"), dir_.filePath("fx031626.ofx")));
            ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
        }
        EXPECT_EQ(Me().prompter.Count("The statement file is no longer there:"), 1)
            << Me().prompter.prompts.join("\n").toStdString();
        EXPECT_EQ(Me().prompter.Count("were saved in:"), 1);
        EXPECT_TRUE(Kept("fx031626").contains(Encoded("Check 1001 cleared twice?"))) << Kept("fx031626").toStdString();
    }

    // A walk of two users, each a copy of the program in a process of its own under its own
    // system account, on one downloads folder and one set of books: each opens a statement
    // (taking its own kept rows when it has any), types memos, saves, posts one row alone, and
    // closes and starts again, interleaved at random. The walk's model, from the rules: each
    // user's grid (rows not in the books, with the memos typed), each user's lines of each
    // statement's kept file (merged at each save against what the window last knew of them, less
    // what the other user's saves knew was in the books), and which rows are in the books with
    // which memo. After every step: each statement is there, as downloaded or archived; each row
    // in the books is there once, with its memo, and the like fees' bookings are as many as the
    // like fees posted; each user's lines of the kept file are the model's rows (a like row's
    // too, whether or not it is in the books), once each, with their memos; each user was told
    // as often as the model says that typed text was not used; the grid of a user who opened a
    // statement shows what the model says.
    // Two copies of the program on the folder under these logins, each answering Yes to its
    // user's own kept rows and to saving over the kept file.
    void StartKeepingCopies(std::unique_ptr<OtherUser> (&programs)[2], const char* const (&logins)[2]) {
        for (int u = 0; u < 2; ++u) {
            programs[u] = std::make_unique<OtherUser>(dir_.path(), logins[u]);
            ASSERT_TRUE(programs[u]->Started());
            ASSERT_TRUE(programs[u]->Do("keep-mine").startsWith("ok"));
        }
    }
    // The books a walk reads on a connection of its own (this process runs no program).
    struct WalkBooks {
        explicit WalkBooks(const QString& file) { c.Open("Data Source=" + file, db::Engine::SQLite); }
        double Scalar(const QString& sql) {
            db::Recordset rs(c);
            rs.Open(sql);
            return rs.Eof() ? 0.0 : rs.Value(0).toDouble();
        }
        db::Connection c;
    };

    // `postLike`: like rows are posted too, by either user (else they are only typed and kept).
    // Like transactions (two fees alike in every text; the books do not keep the FITID) are one
    // look to the books: each booking of that look is one of them, and a window's like rows take
    // the bookings in their places' order, after the like transactions it does not hold; a save
    // gives a booking first to a like row the window's base held that is gone from the user's
    // lines in the file (another user's save took it out: it knew it was in the books).
    void KeptRowsWalk(quint32 seed, int steps, bool postLike = false) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        struct WalkStatement {
            const char* base;
            // rows that post with no preparation, by how their name begins; a like one (alike
            // in every text) "<name>#<n>" for the n-th of its kind in the statement
            QStringList rows;
        };
        const WalkStatement statements[] = {
            {"fx031526", {"Transfer from savings", "Interest on cash balance", "Account maintenance fee"}},
            {"fx031626", {"City Power", "Refund"}},
            {"fx032126", {"Interest on cash balance", "Account maintenance fee#1", "Account maintenance fee#2"}},
        };
        const int statementCount = int(std::size(statements));
        for (const QString& where : {"Downloads", "originals"})
            if (!QFileInfo::exists(dir_.filePath(where + "/fx032126.ofx")))
                ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/fx032126.ofx"),
                                        dir_.filePath(where + "/fx032126.ofx")));
        const auto nameOf = [](const QString& row) { return row.section('#', 0, 0); };
        const auto isLike = [](const QString& row) { return row.contains('#'); };
        using Memos = std::map<QString, QString>; // row -> memo ("" none)
        using Memo = std::optional<QString>;
        const auto at = [](const Memos& m, const QString& row) {
            const auto it = m.find(row);
            return it == m.end() ? Memo() : Memo(it->second);
        };
        struct UserModel {
            int statement = -1; // the statement open, -1 when the program is not running
            Memos grid;         // its rows not in the books (not posted, not matched)
            bool dirty = false; // typed into since it was loaded or saved
            std::map<int, Memos> kept; // the user's lines of each statement's kept file
            std::map<QString, QStringList> order; // like rows as the grid holds them, posted ones too
            // The window on the statement open:
            bool read = false;  // it read the kept file (loaded the user's lines, or saved)
            Memos sync;         // the user's lines as it last read or wrote them
            Memos shown;        // its rows when loaded or saved
            QStringList likeHeld;   // like rows it holds not posted there, matched ones too
            QStringList likePosted; // like rows posted there
        };
        UserModel users[2];
        // What each user typed that was not used (the transaction in the books) is told in one box
        // at the save that finds it so, or, when another user's save took the user's lines of it
        // out, at the user's next load or save of the statement (once for a user and row).
        int told[2] = {0, 0};
        std::map<int, std::set<std::pair<int, QString>>> notices; // statement -> (user, row) to tell
        const auto tellNotices = [&](int u, int st) {
            bool any = false;
            for (auto it = notices[st].begin(); it != notices[st].end();)
                if (it->first == u) {
                    any = true;
                    it = notices[st].erase(it);
                } else {
                    ++it;
                }
            return any;
        };
        std::map<int, Memos> booked; // statement -> rows in the books, with their memos (a like
                                     // one: one booking of that look, under the first like row
                                     // with none)
        const auto likeRowsOf = [&](int st) {
            QStringList like;
            for (const QString& row : statements[st].rows)
                if (isLike(row)) like << row;
            return like;
        };
        const auto sortedLike = [&](int st, const QStringList& rows) {
            QStringList sorted;
            for (const QString& row : likeRowsOf(st))
                if (rows.contains(row)) sorted << row;
            return sorted;
        };
        // How many of the bookings of the like look count for the like rows `held`.
        const auto bookingsFor = [&](int st, const QStringList& held) {
            const int bookings = int(std::count_if(booked[st].begin(), booked[st].end(),
                                                   [&](const auto& kv) { return isLike(kv.first); }));
            return std::max(0, bookings - int(likeRowsOf(st).size() - held.size()));
        };
        // The like rows of `held` the bookings cover, first by place (a Post's check and the
        // load-time matching).
        const auto likeCovered = [&](int st, const QStringList& held) {
            return sortedLike(st, held).mid(0, bookingsFor(st, held));
        };
        const char* logins[2] = {kMyLogin, kOtherLogin};
        std::unique_ptr<OtherUser> programs[2];
        ASSERT_NO_FATAL_FAILURE(StartKeepingCopies(programs, logins));
        WalkBooks books(dir_.filePath("maravel-demo.db"));
        const auto Scalar = [&](const QString& sql) { return books.Scalar(sql); };
        const double baseline = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
        // The bookings of the like fees' look (one day, amount, texts).
        const auto likeBookings = [&] {
            return Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND Status > 0 AND "
                          "Check_No >= 0 AND ABS(Amount - 7.5) < 0.001");
        };
        const double likeBaseline = likeBookings();
        const auto downloads = [&](const QString& name) { return dir_.filePath("Downloads/" + name); };
        const auto memoCount = [&](const QString& memo) {
            return Scalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Memos = '" + memo + "'");
        };
        // The kept file's lines: owner, row, memo.
        struct KeptLine {
            QString owner, row, memo;
        };
        const auto readKept = [&](int st) {
            std::vector<KeptLine> lines;
            for (const QByteArray& bytes : Read(downloads(QString(statements[st].base) + ".unp")).split('\n')) {
                QString line = QString::fromUtf8(bytes).trimmed();
                if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
                if (line.isEmpty()) continue;
                const QStringList fields = line.split("\",\"");
                KeptLine k;
                for (const QString& row : statements[st].rows)
                    if (fields.value(7).startsWith(nameOf(row))) k.row = nameOf(row);
                for (const QString& pair : fields.value(16).split('&'))
                    if (pair.startsWith("31=")) k.memo = QUrl::fromPercentEncoding(pair.mid(3).toLatin1());
                QString nth = "1"; // a line without a place has the first
                for (const QString& pair : QString(fields.value(18)).remove('"').split('&')) {
                    if (pair.startsWith("owner=")) k.owner = QUrl::fromPercentEncoding(pair.mid(6).toLatin1());
                    if (pair.startsWith("nth=")) nth = pair.mid(4);
                }
                if (statements[st].rows.contains(k.row + "#1")) k.row += "#" + nth;
                lines.push_back(k);
            }
            return lines;
        };
        // What the window last knew of the user's lines: what it read or wrote; never read, the
        // statement's rows as it showed them (nothing while the file holds none of the user's).
        const auto baseOf = [&](const UserModel& m, const Memos& file) {
            if (m.read) return m.sync;
            return file.empty() ? Memos() : m.shown;
        };
        // The like rows the window finds in the books, at a save and at a Post's check alike:
        // those shown matched, and as many more as the bookings left cover, a row the base held
        // that is gone from the file first (another user took it out: it posted it), then by
        // place.
        const auto saveCovered = [&](const UserModel& m, const Memos& file, const Memos& base) {
            const int st = m.statement;
            QStringList covered, gone, rest;
            for (const QString& row : sortedLike(st, m.likeHeld)) {
                if (!m.grid.count(row)) covered << row;
                else if (base.count(row) && !file.count(row)) gone << row;
                else rest << row;
            }
            const int more = bookingsFor(st, m.likeHeld) - int(covered.size());
            return covered + (gone + rest).mid(0, std::max(0, more));
        };
        const auto coveredFor = [&](int u) {
            const UserModel& m = users[u];
            const Memos& file = users[u].kept[m.statement];
            return saveCovered(m, file, baseOf(m, file));
        };
        // A save of the user's rows (File > Save, the rows kept before the window lets them go, a
        // Post's keeping of the rows left), merged transaction by transaction against the base:
        // a row the file holds as the base (or as shown, or as here) takes the grid's; one
        // changed in the file since that the window has not changed takes the file's; one
        // changed on both sides is asked about and these programs answer No (the file's). Rows
        // the window knows are in the books are not written, and the other user's lines of them
        // go. `posted`: the rows the step found in the books.
        // `typedOnMatched`: a Post matched a like row typed on since (its booking taken as that
        // row's), which no box of it named: told as well.
        const auto save = [&](int u, const QStringList& posted, bool typedOnMatched = false) {
            UserModel& m = users[u];
            const int st = m.statement;
            const Memos file = m.kept[st];
            const Memos base = baseOf(m, file);
            const QStringList covered = saveCovered(m, file, base);
            const auto inBooks = [&](const QString& row) {
                return isLike(row) ? covered.contains(row) || m.likePosted.contains(row) : booked[st].count(row) > 0;
            };
            Memos written, sync = base;
            bool tell = tellNotices(u, st) || typedOnMatched;
            for (const auto& [row, mine] : m.grid) {
                if (inBooks(row)) {
                    // Typed here since the rows were loaded or saved: not used. Left as the
                    // window knew it: a like row the file lost stays the one taken as booked.
                    if (!mine.isEmpty() && Memo(mine) != at(m.shown, row)) tell = true;
                    continue;
                }
                const Memo theirs = at(file, row), shown = at(m.shown, row);
                if (theirs == at(base, row) || theirs == Memo(mine) || theirs == shown) {
                    written[row] = sync[row] = mine;
                } else if (theirs) {
                    written[row] = *theirs; // changed in the file only, or asked (No)
                }
            }
            for (const auto& [row, memo] : file) {
                // The file's line of a row in the books, kept by an earlier run as this window
                // never knew it: what was typed there is not used.
                if ((inBooks(row) || posted.contains(row)) && at(base, row) != Memo(memo) &&
                    at(m.shown, row) != Memo(memo))
                    tell = true;
                if (m.grid.count(row)) continue;
                if (posted.contains(row) || inBooks(row) || at(base, row) == Memo(memo)) {
                    sync.erase(row);
                    continue;
                }
                written[row] = memo;
            }
            if (tell) ++told[u];
            m.kept[st] = written;
            m.sync = sync;
            m.read = true;
            m.shown = m.grid;
            m.dirty = false;
            // The other user's lines of the transactions this window knows are in the books.
            // What that user typed for them is told to that user.
            Memos& others = users[1 - u].kept[st];
            for (auto it = others.begin(); it != others.end();) {
                if (!inBooks(it->first) && !posted.contains(it->first)) {
                    ++it;
                    continue;
                }
                if (!it->second.isEmpty()) notices[st].insert({1 - u, it->first});
                it = others.erase(it);
            }
        };
        const auto keep = [&](int u) {
            if (users[u].statement >= 0 && users[u].dirty) save(u, {});
            users[u].dirty = false;
        };
        // A Post of the row that was ready: refused when the books hold it (a like one: the
        // bookings cover it), then shown matched with the like rows the bookings cover; else
        // booked (a like one as one booking of the look), the like rows the bookings cover
        // shown matched. The rows the window now knows are in the books.
        // A Post that found rows in the books matches the rows again: every row the books hold
        // is then shown matched.
        const auto postOf = [&](int u, const QString& row, bool& typedOnMatched) {
            UserModel& m = users[u];
            const int st = m.statement;
            QStringList inBooks{row};
            typedOnMatched = false;
            bool matchAgain = false;
            if (!isLike(row)) {
                // Unless the other user had posted it: then it is matched to theirs.
                matchAgain = booked[st].count(row) > 0;
                if (!matchAgain) booked[st][row] = m.grid[row];
            } else {
                const QStringList covered = coveredFor(u);
                for (const QString& like : covered)
                    if (m.grid.count(like) && like != row) {
                        inBooks << like;
                        if (Memo(m.grid[like]) != at(m.shown, like)) typedOnMatched = true;
                    }
                matchAgain = covered.contains(row) || inBooks.size() > 1;
                if (!covered.contains(row)) {
                    for (const QString& like : likeRowsOf(st))
                        if (!booked[st].count(like)) {
                            booked[st][like] = m.grid[row];
                            break;
                        }
                    m.likeHeld.removeAll(row);
                    m.likePosted << row;
                }
            }
            if (matchAgain) {
                const QStringList covered = coveredFor(u);
                for (const auto& [r, memo] : m.grid)
                    if (!inBooks.contains(r) && (isLike(r) ? covered.contains(r) : booked[st].count(r) > 0)) inBooks << r;
            }
            for (const QString& r : inBooks)
                m.grid.erase(r);
            return inBooks;
        };
        // How the program finds a row: its name and, for a like row, its place among the rows of
        // that name its grid holds.
        const auto address = [&](const UserModel& m, const QString& row) {
            const auto it = m.order.find(nameOf(row));
            const int place = it == m.order.end() ? 1 : int(it->second.indexOf(row)) + 1;
            return nameOf(row) + "|" + QString::number(place);
        };
        QRandomGenerator random(seed);
        for (int step = 0; step < steps; ++step) {
            const int u = int(random.bounded(2));
            UserModel& m = users[u];
            const int pick = int(random.bounded(100));
            QString command, postRow;
            bool loadedKept = false;
            if (m.statement < 0 || pick < 15) {
                const int st = int(random.bounded(statementCount));
                const QString base = statements[st].base;
                // The statement as it is now: archived once a post archived it.
                command = "open " + base + (QFileInfo::exists(downloads(base + ".of9")) ? ".of9" : ".ofx");
                keep(u);
                if (tellNotices(u, st)) ++told[u];
                // The user's own kept rows are offered when some are not in the books.
                const Memos& kept = m.kept[st];
                QStringList keptLike;
                for (const auto& [row, memo] : kept)
                    if (isLike(row)) keptLike << row;
                const QStringList keptCovered = likeCovered(st, keptLike);
                const auto left = [&](const QString& row) {
                    return isLike(row) ? !keptCovered.contains(row) : !booked[st].count(row);
                };
                const bool own = std::any_of(kept.begin(), kept.end(), [&](const auto& kv) { return left(kv.first); });
                m.statement = st;
                m.grid.clear();
                m.order.clear();
                m.read = own;
                m.sync = own ? kept : Memos();
                m.likePosted.clear();
                if (own) {
                    for (const auto& [row, memo] : kept)
                        if (left(row)) m.grid[row] = memo;
                    m.likeHeld = keptLike; // their order: read after the load
                } else {
                    const QStringList covered = likeCovered(st, likeRowsOf(st));
                    for (const QString& row : statements[st].rows) {
                        if (isLike(row) ? !covered.contains(row) : !booked[st].count(row)) m.grid[row] = QString();
                        // The statement holds every like row.
                        if (isLike(row)) m.order[nameOf(row)] << row;
                    }
                    m.likeHeld = likeRowsOf(st);
                }
                m.shown = m.grid;
                m.dirty = false;
                loadedKept = own;
            } else if (pick < 45 && !m.grid.empty()) {
                auto it = std::next(m.grid.begin(), int(random.bounded(int(m.grid.size()))));
                const QString memo = QString("%1 step %2").arg(logins[u]).arg(step);
                command = "type-nth " + address(m, it->first) + "|" + memo;
                it->second = memo;
                m.dirty = true;
            } else if (pick < 50) {
                command = "save";
                m.dirty = true;
                keep(u);
            } else if (pick < 85 && !m.grid.empty()) {
                QStringList can;
                for (const auto& [row, memo] : m.grid)
                    if (postLike || !isLike(row)) can << row;
                if (can.isEmpty()) continue;
                postRow = can[int(random.bounded(int(can.size())))];
                command = "post-nth " + address(m, postRow);
            } else {
                command = "close-restart";
                keep(u);
                m.statement = -1;
                m.grid.clear();
            }
            SCOPED_TRACE(QString("step %1: %2 %3").arg(step).arg(logins[u]).arg(command).toStdString());
            const QString answer = programs[u]->Do(command);
            ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
            if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE")) // each step on stderr
                std::cerr << step << " " << logins[u] << ": " << answer.toStdString() << std::endl;
            // The kept rows loaded: the grid holds the user's lines in the file's order.
            if (loadedKept)
                for (const KeptLine& k : readKept(m.statement))
                    if (k.owner == logins[u] && isLike(k.row)) m.order[nameOf(k.row)] << k.row;
            if (!postRow.isEmpty() && answer.section("; count ", 1).section(';', 0, 0).toInt() == 1) {
                m.dirty = true;
                bool typedOnMatched = false;
                const QStringList inBooks = postOf(u, postRow, typedOnMatched);
                save(u, inBooks, typedOnMatched);
            }
            if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE_FILE"))
                for (int st = 0; st < statementCount; ++st)
                    std::cerr << Read(downloads(QString(statements[st].base) + ".unp")).toStdString() << std::endl;

            // The files and the books against the model.
            double inBooks = 0, likeInBooks = 0;
            for (int st = 0; st < statementCount; ++st) {
                const QString base = statements[st].base;
                SCOPED_TRACE(base.toStdString());
                EXPECT_TRUE(QFileInfo::exists(downloads(base + ".ofx")) || QFileInfo::exists(downloads(base + ".of9")))
                    << "the statement is lost";
                for (const auto& [row, memo] : booked[st]) {
                    ++inBooks;
                    if (isLike(row)) ++likeInBooks;
                    if (!memo.isEmpty()) EXPECT_EQ(memoCount(memo), 1) << row.toStdString() << " in the books";
                }
                const std::vector<KeptLine> lines = readKept(st);
                for (int v = 0; v < 2; ++v) {
                    for (const QString& row : statements[st].rows) {
                        // A row in the books: its lines may stay until a save knows of it.
                        if (!isLike(row) && booked[st].count(row)) continue;
                        int found = 0;
                        QString memo;
                        for (const KeptLine& k : lines)
                            if (k.owner == logins[v] && k.row == row) ++found, memo = k.memo;
                        const Memo expected = at(users[v].kept[st], row);
                        // A row with no memo typed keeps the one the statement gave it.
                        if (expected && !expected->isEmpty()) {
                            EXPECT_EQ(found, 1) << logins[v] << "'s " << row.toStdString();
                            EXPECT_EQ(memo.toStdString(), expected->toStdString()) << logins[v] << "'s " << row.toStdString();
                            EXPECT_EQ(memoCount(*expected), 0) << "a memo not posted is in the books";
                        } else if (expected) {
                            EXPECT_EQ(found, 1) << logins[v] << "'s " << row.toStdString();
                            EXPECT_FALSE(memo.contains(" step ")) << logins[v] << "'s " << row.toStdString();
                        } else {
                            EXPECT_EQ(found, 0) << logins[v] << "'s " << row.toStdString() << " kept";
                        }
                    }
                }
            }
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), baseline + inBooks);
            EXPECT_EQ(likeBookings(), likeBaseline + likeInBooks) << "like bookings";
            for (int v = 0; v < 2; ++v)
                EXPECT_EQ(programs[v]->Do("asked not used: ").section("; count ", 1).section(';', 0, 0).toInt(), told[v])
                    << logins[v] << " told that typed text was not used";
            if (m.statement >= 0 && command.startsWith("open")) {
                const QString shown = programs[u]->Do("memos").section("; memos ", 1);
                for (const auto& [row, memo] : m.grid) {
                    EXPECT_TRUE(shown.contains(nameOf(row))) << row.toStdString() << " not shown: " << shown.toStdString();
                    if (!memo.isEmpty())
                        EXPECT_TRUE(shown.contains("=" + memo)) << memo.toStdString() << " not shown: " << shown.toStdString();
                }
            }
            if (HasFailure()) {
                ADD_FAILURE() << "the walk failed at seed " << seed << ", step " << step << "\n"
                              << programs[u]->Output().toStdString();
                return;
            }
        }
    }

    // Two windows of one user (two copies under one system account) on one statement: each
    // opens it (Yes to its own kept rows, or sometimes No), types memos, saves, posts a row,
    // closes and starts again. The walk's model follows the kept file's rules for one user's
    // rows: a save writes a transaction's rows as its window shows them while the file holds them
    // as its base (what that window last read or wrote of the file; for a window that never read
    // it, the statement's rows, so a transaction missing from a file holding this user's rows was
    // posted elsewhere) or as it showed them then; a transaction only the other window changed
    // since keeps the file's rows; one changed in both (or changed here and posted there) is
    // asked about, and these programs answer No (the file's rows stay). File > Save Unposted's
    // Yes writes over the rows the window chose not to load. Like transactions (two fees alike in
    // every text) are two. After every step the file holds exactly the model's rows, the books
    // hold each posted row once, and each window was asked as often as the model says.
    // `statement`: its base name; `rows`: its rows (each posts with no preparation), a like one
    // named "<name>#<n>" for the n-th of its kind in the statement.
    // `busy`: like rows are posted too, and now and then the other window steps while a box of
    // this one is up (else like rows are only typed and kept, and no step waits on a box).
    void OneUserTwoWindowsWalk(quint32 seed, int steps, const QString& base, const QStringList& rows, bool busy = false) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Like transactions are one look to the books: each booking of that look is one of
        // them, and a window's like rows take the bookings in their places' order, after the
        // like transactions the window does not hold (posted, here or elsewhere).
        const auto isLike = [](const QString& row) { return row.contains('#'); };
        QStringList likeRows; // in their places' order
        for (const QString& row : rows)
            if (isLike(row)) likeRows << row;
        using Memos = std::map<QString, QString>; // row -> memo ("" none)
        using Memo = std::optional<QString>;
        const auto nameOf = [](const QString& row) { return row.section('#', 0, 0); };
        struct Window {
            bool open = false;
            Memos grid;         // its rows not posted
            bool dirty = false; // changed since it was loaded, saved or posted
            Memos shown;        // its rows then
            bool read = false;  // it read the kept file (loaded it, or saved)
            Memos fileAtSync;   // the kept file's rows as it last read or wrote them
            Memos fileAtLoad;   // the kept rows it said No to
            int asked = 0;      // questions before writing over rows changed on both sides
            std::map<QString, QStringList> order; // like rows as its grid holds them, posted ones too
            QStringList likeHeld; // like rows its grid holds not posted there, matched ones too
        };
        Window windows[2];
        Memos kept;   // the user's rows in the kept file (none: no file)
        Memos booked; // rows in the books, with their memos (a like one: one booking of that look)
        // The like rows of `held` the books' bookings of their look cover: the first by place, as
        // many as the bookings less the like transactions not held.
        const auto likeCovered = [&](const QStringList& held) {
            QStringList sorted;
            for (const QString& row : likeRows)
                if (held.contains(row)) sorted << row;
            const int bookings = int(std::count_if(booked.begin(), booked.end(), [&](const auto& kv) { return isLike(kv.first); }));
            return sorted.mid(0, std::max(0, bookings - int(likeRows.size() - held.size())));
        };
        std::unique_ptr<OtherUser> programs[2];
        const char* logins[2] = {kMyLogin, kMyLogin};
        ASSERT_NO_FATAL_FAILURE(StartKeepingCopies(programs, logins));
        WalkBooks books(dir_.filePath("maravel-demo.db"));
        const auto Scalar = [&](const QString& sql) { return books.Scalar(sql); };
        const double baseline = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
        const QString keptPath = dir_.filePath("Downloads/" + base + ".unp");
        const auto at = [](const Memos& m, const QString& row) {
            const auto it = m.find(row);
            return it == m.end() ? Memo() : Memo(it->second);
        };
        // The kept file's lines: row (a like one by the place its line carries) and memo.
        const auto keptLines = [&] {
            std::vector<std::pair<QString, QString>> lines;
            for (const QByteArray& bytes : Read(keptPath).split('\n')) {
                QString line = QString::fromUtf8(bytes).trimmed();
                if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
                if (line.isEmpty()) continue;
                const QStringList fields = line.split("\",\"");
                QString row, memo;
                for (const QString& r : rows)
                    if (fields.value(7).startsWith(nameOf(r))) row = nameOf(r);
                if (rows.contains(row + "#1")) {
                    QString nth = "1"; // a line without a place has the first
                    for (const QString& pair : fields.value(18).chopped(1).split('&'))
                        if (pair.startsWith("nth=")) nth = pair.mid(4);
                    row += "#" + nth;
                }
                for (const QString& pair : fields.value(16).split('&'))
                    if (pair.startsWith("31=")) memo = QUrl::fromPercentEncoding(pair.mid(3).toLatin1());
                lines.emplace_back(row, memo);
            }
            return lines;
        };
        // What the window last knew of a row: what it read or wrote; never read, the statement
        // (or, for File > Save Unposted's Yes, the kept rows it said No to); nothing while the file
        // holds none of the user's rows.
        const auto baseOf = [&](const Window& w, bool over) {
            if (w.read) return w.fileAtSync;
            if (kept.empty()) return Memos();
            Memos b = w.shown;
            if (over)
                for (const auto& [row, memo] : w.fileAtLoad)
                    b[row] = memo;
            return b;
        };
        // Whether the books hold the row as the window sees it (posted in the other window; a
        // like one: its look's bookings cover it): a save neither writes it back nor asks about
        // it (what was typed for it here is not used, and the user is told).
        // Of the like rows it holds, those matched here keep their bookings; then a like row the
        // window's base held and the file no longer holds (the other window took it out: it
        // posted it) takes a booking before the others, which take them by place. So at a save
        // and at a Post's check alike.
        const auto coveredRows = [&](const Window& x, bool over) {
            const Memos base = baseOf(x, over);
            QStringList matched, gone, rest;
            for (const QString& like : likeRows) {
                if (!x.likeHeld.contains(like)) continue;
                if (!x.grid.count(like)) matched << like;
                else if (base.count(like) && !kept.count(like)) gone << like;
                else rest << like;
            }
            const int bookings = int(std::count_if(booked.begin(), booked.end(), [&](const auto& kv) { return isLike(kv.first); }));
            return (matched + gone + rest).mid(0, std::max(0, bookings - int(likeRows.size() - x.likeHeld.size())));
        };
        const auto inBooksFor = [&](const Window& x, const QString& row, bool over) {
            return isLike(row) ? coveredRows(x, over).contains(row) : booked.count(row) > 0;
        };
        enum class Side { Mine, Theirs, Both, Books };
        const auto sideOf = [&](const Window& w, const QString& row, bool over) {
            if (inBooksFor(w, row, over)) return Side::Books;
            const Memo mine = at(w.grid, row), theirs = at(kept, row);
            if (theirs == at(baseOf(w, over), row) || theirs == mine || theirs == at(w.shown, row)) return Side::Mine;
            if (mine == at(w.shown, row)) return Side::Theirs;
            return Side::Both;
        };
        const auto anyOnBoth = [&](const Window& w, bool over) {
            return std::any_of(w.grid.begin(), w.grid.end(),
                               [&](const auto& kv) { return sideOf(w, kv.first, over) == Side::Both; });
        };
        // A save of the window's rows; rows changed on both sides keep the file's unless
        // `mineOnBoth`. `posted`: the rows this window knows are in the books.
        const auto save = [&](Window& w, bool mineOnBoth, const QStringList& posted, bool over) {
            const Memos base = baseOf(w, over);
            Memos file, sync = base;
            for (const auto& [row, mine] : w.grid) {
                const Side side = sideOf(w, row, over);
                if (side == Side::Books) {
                    // Left as the window knew it: a like row it held that the file lost stays
                    // the one it takes as booked at its next save too.
                } else if (side == Side::Mine || (side == Side::Both && mineOnBoth)) {
                    file[row] = sync[row] = mine;
                } else if (const Memo theirs = at(kept, row)) {
                    file[row] = *theirs;
                }
            }
            for (const auto& [row, memo] : kept) {
                if (w.grid.count(row)) continue;
                if (posted.contains(row) || inBooksFor(w, row, over) || at(base, row) == Memo(memo)) {
                    sync.erase(row);
                    continue;
                }
                file[row] = memo;
            }
            kept = file;
            w.fileAtSync = sync;
            w.read = true;
            w.shown = w.grid;
            w.dirty = false;
        };
        // The rows kept before the window lets them go (close, another load).
        const auto keepStep = [&](Window& w) {
            if (!w.open || w.grid.empty() || !w.dirty) return;
            const bool both = anyOnBoth(w, false);
            if (both) ++w.asked;
            save(w, !both, {}, false);
        };
        // How the child finds a row: its name and, for a like row, its place among the rows of
        // that name the window's grid holds.
        const auto address = [&](const Window& w, const QString& row) {
            const auto it = w.order.find(nameOf(row));
            const int place = it == w.order.end() ? 1 : int(it->second.indexOf(row)) + 1;
            return nameOf(row) + "|" + QString::number(place);
        };
        // File > Save (Yes to writing over the file when it is there).
        const auto saveStep = [&](Window& x) {
            if (x.grid.empty()) return;
            const bool over = !kept.empty();
            const bool both = anyOnBoth(x, over);
            if (both) ++x.asked;
            save(x, false, {}, over);
        };
        // The rows changed on both sides, with the file's rows of each ("-" none), as a
        // question names them.
        const auto bothRows = [&](const Window& x, bool over) {
            Memos named;
            for (const auto& [row, mine] : x.grid)
                if (sideOf(x, row, over) == Side::Both) named[row] = at(kept, row).value_or("-");
            return named;
        };
        // Whether the rows counted again at the write hold a transaction changed on both sides
        // that the question did not name as the file holds it now.
        const auto askedAgain = [&](const Window& x, const Memos& named, bool over) {
            for (const auto& [row, file] : bothRows(x, over))
                if (const auto it = named.find(row); it == named.end() || it->second != file) return true;
            return false;
        };
        // Whether a Post of the row is refused: the books hold it (posted in the other window;
        // a like one: its look's bookings cover it).
        const auto refusedIn = [&](const Window& x, const QString& row) { return inBooksFor(x, row, false); };
        // A Post of the row that was ready: booked (a like booking as the first like transaction
        // not booked), or refused and shown matched with the like rows the bookings cover (the
        // refusal matches the rows again). The rows the window now knows are in the books.
        const auto postOf = [&](Window& x, const QString& row) {
            QStringList inBooks{row};
            if (!refusedIn(x, row)) {
                // The like rows before it that the bookings cover take them and are shown matched.
                if (isLike(row))
                    for (const QString& like : coveredRows(x, false))
                        if (x.grid.count(like)) inBooks << like;
                QString as = row;
                if (isLike(row) && booked.count(row))
                    for (const QString& like : likeRows)
                        if (!booked.count(like)) {
                            as = like;
                            break;
                        }
                booked[as] = x.grid[row];
                x.likeHeld.removeAll(row);
            } else {
                for (const QString& like : coveredRows(x, false))
                    if (x.grid.count(like) && like != row) inBooks << like;
            }
            for (const QString& r : inBooks)
                x.grid.erase(r);
            return inBooks;
        };
        QRandomGenerator random(seed);
        for (int step = 0; step < steps; ++step) {
            const int u = int(random.bounded(2));
            Window& w = windows[u];
            const int pick = int(random.bounded(100));
            QString command, postRow;
            bool loadedKept = false, saving = false;
            if (!w.open || pick < 15) {
                const QString file = base + (QFileInfo::exists(dir_.filePath("Downloads/" + base + ".of9")) ? ".of9" : ".ofx");
                keepStep(w);
                // The user's own kept rows are offered: Yes loads them, No the statement.
                QStringList keptLike;
                for (const auto& [row, memo] : kept)
                    if (isLike(row)) keptLike << row;
                const QStringList keptCovered = likeCovered(keptLike);
                const bool own = std::any_of(kept.begin(), kept.end(), [&](const auto& kv) {
                    return isLike(kv.first) ? !keptCovered.contains(kv.first) : !booked.count(kv.first);
                });
                const bool declines = own && random.bounded(4) == 0;
                command = (declines ? "open-no " : "open ") + file;
                w = Window{true, {}, false, {}, false, {}, {}, w.asked, {}, {}};
                if (own && !declines) {
                    for (const auto& [row, memo] : kept)
                        if (isLike(row) ? !keptCovered.contains(row) : !booked.count(row)) w.grid[row] = memo;
                    w.likeHeld = keptLike;
                    w.fileAtSync = kept;
                    w.read = true;
                    loadedKept = true; // its like rows' order is read after the load
                } else {
                    const QStringList covered = likeCovered(likeRows);
                    for (const QString& row : rows) {
                        if (isLike(row) ? !covered.contains(row) : !booked.count(row)) w.grid[row] = QString();
                        if (isLike(row)) w.order[nameOf(row)] << row;
                    }
                    w.likeHeld = likeRows;
                    if (declines) w.fileAtLoad = kept;
                }
                w.shown = w.grid;
            } else if (pick < 45 && !w.grid.empty()) {
                auto it = std::next(w.grid.begin(), int(random.bounded(int(w.grid.size()))));
                const QString memo = QString("w%1 step %2").arg(u).arg(step);
                command = "type-nth " + address(w, it->first) + "|" + memo;
                it->second = memo;
                w.dirty = true;
            } else if (pick < 52) {
                // Yes to writing over the file (when it is there): the rows not loaded are written
                // over; rows changed on both sides are asked about (No: the file's).
                command = "save";
                saving = true;
            } else if (pick < 85) {
                QStringList can;
                for (const auto& [row, memo] : w.grid)
                    if (busy || !isLike(row)) can << row;
                if (can.isEmpty()) continue;
                postRow = can[int(random.bounded(int(can.size())))];
                command = "post-nth " + address(w, postRow);
            } else {
                command = "close-restart";
                keepStep(w);
                w = Window{false, {}, false, {}, false, {}, {}, w.asked, {}, {}};
            }
            // Now and then the other window takes a step while a box of this one is up: the
            // question before writing over rows changed on both sides (a save's, or a Post's
            // before its run), or the Post's box of the rows found in the books (after the run,
            // before the rows left are kept). These programs answer No to the question.
            const int v = 1 - u;
            const bool over = saving && !kept.empty();
            Memos named; // the rows the question names, with the file's rows of each then
            QString holdFor;
            if ((saving && !w.grid.empty()) || !postRow.isEmpty()) {
                named = bothRows(w, over);
                if (!named.empty())
                    holdFor = "Write over them";
                else if (!postRow.isEmpty() && refusedIn(w, postRow))
                    holdFor = kAlreadyBooked;
                else if (!postRow.isEmpty())
                    holdFor = "Post "; // the question whether to post
            }
            const bool hold = busy && !holdFor.isEmpty() && windows[v].open && random.bounded(3) != 0;
            QString vCommand, vPostRow;
            if (hold) {
                const int kind = int(random.bounded(3));
                Window& o = windows[v];
                if (kind == 2 && !o.grid.empty()) {
                    vPostRow = std::next(o.grid.begin(), int(random.bounded(int(o.grid.size()))))->first;
                    vCommand = "post-nth " + address(o, vPostRow);
                } else {
                    vCommand = kind == 1 ? "close-restart" : "save";
                }
            }
            SCOPED_TRACE(QString("step %1: window %2 %3%4")
                             .arg(step)
                             .arg(u)
                             .arg(command, hold ? " (while its box is up, window " + QString::number(v) + " " + vCommand + ")"
                                                : QString())
                             .toStdString());
            QString answer;
            if (hold) {
                programs[u]->Send("hold " + holdFor + "|" + command);
                answer = programs[u]->Answer();
                // A row to post that is not checked (a Post unticked it) is not posted: no box.
                if (!answer.startsWith("box"))
                    ASSERT_TRUE(answer.startsWith("ok") && answer.endsWith("; count 0")) << answer.toStdString();
            }
            if (!hold) {
                if (saving) saveStep(w);
                answer = programs[u]->Do(command);
                ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
                if (!postRow.isEmpty() && answer.section("; count ", 1).section(';', 0, 0).toInt() == 1) {
                    // Asked before the run, the row to post still among the rows shown.
                    const bool both = anyOnBoth(w, false);
                    if (both) ++w.asked;
                    save(w, !both, postOf(w, postRow), false);
                }
            } else if (answer.startsWith("box")) {
                // What the step did before its box.
                QStringList inBooks;
                const bool confirming = holdFor == "Post ";
                if (holdFor == kAlreadyBooked) inBooks = postOf(w, postRow);
                else if (!confirming) ++w.asked;
                // The other window's step; it must not wait for this one's box.
                programs[v]->Send(vCommand);
                QElapsedTimer waited;
                waited.start();
                QString vAnswer = programs[v]->Answer([&] { return waited.elapsed() < 60000; });
                if (vAnswer.isEmpty()) {
                    ADD_FAILURE() << "window " << v << " waited for window " << u << "'s box";
                    programs[u]->Send("go");
                    vAnswer = programs[v]->Answer();
                }
                ASSERT_TRUE(vAnswer.startsWith("ok")) << vAnswer.toStdString();
                Window& o = windows[v];
                if (vCommand == "save") {
                    saveStep(o);
                } else if (vCommand == "close-restart") {
                    keepStep(o);
                    o = Window{false, {}, false, {}, false, {}, {}, o.asked, {}, {}};
                } else if (vAnswer.section("; count ", 1).section(';', 0, 0).toInt() == 1) {
                    const bool both = anyOnBoth(o, false);
                    if (both) ++o.asked;
                    save(o, !both, postOf(o, vPostRow), false);
                }
                programs[u]->Send("go");
                answer = programs[u]->Answer();
                ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
                // The rest of the step: a Post runs after its question; the rows are counted
                // again when written, and a transaction changed on both sides that the question
                // did not name as the file holds it now is asked about again (No again).
                if (confirming) {
                    // Asked to post before anything else: the whole Post comes after the other
                    // window's step.
                    const bool both = anyOnBoth(w, false);
                    if (both) ++w.asked;
                    save(w, !both, postOf(w, postRow), false);
                } else {
                if (!postRow.isEmpty() && holdFor != kAlreadyBooked) inBooks = postOf(w, postRow);
                if (holdFor == kAlreadyBooked ? anyOnBoth(w, false) : askedAgain(w, named, over)) ++w.asked;
                if (saving) {
                    if (!w.grid.empty()) save(w, false, {}, over);
                } else {
                    save(w, false, inBooks, false);
                }
                }
            }
            if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE"))
                std::cerr << step << " window " << u << ": " << answer.toStdString()
                          << (hold ? " (while its box was up, window " + std::to_string(v) + ": " + vCommand.toStdString() + ")"
                                   : std::string())
                          << std::endl;
            if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE_FILE")) {
                std::cerr << Read(keptPath).toStdString() << "model:";
                for (const auto& [row, memo] : kept)
                    std::cerr << " [" << row.toStdString() << ": " << memo.toStdString() << "]";
                std::cerr << std::endl;
            }
            // The kept rows loaded: the grid holds the file's lines in the file's order.
            if (loadedKept)
                for (const auto& [row, memo] : keptLines())
                    if (row.contains('#')) w.order[nameOf(row)] << row;

            double inBooks = 0;
            for (const auto& [row, memo] : booked) {
                ++inBooks;
                if (!memo.isEmpty())
                    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Memos = '" + memo + "'"), 1)
                        << row.toStdString() << " in the books";
            }
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), baseline + inBooks);
            EXPECT_TRUE(QFileInfo::exists(dir_.filePath("Downloads/" + base + ".ofx")) ||
                        QFileInfo::exists(dir_.filePath("Downloads/" + base + ".of9")))
                << "the statement is lost";
            // The kept file: the model's rows, each once, with its memo.
            std::map<QString, int> found;
            std::map<QString, QString> memos;
            for (const auto& [row, memo] : keptLines()) {
                ++found[row];
                memos[row] = memo;
            }
            for (const QString& row : rows) {
                const Memo expected = at(kept, row);
                EXPECT_EQ(found[row], expected ? 1 : 0) << row.toStdString() << " in the kept file";
                if (expected && !expected->isEmpty())
                    EXPECT_EQ(memos[row].toStdString(), expected->toStdString()) << row.toStdString();
                else if (expected)
                    EXPECT_FALSE(memos[row].contains(" step ")) << row.toStdString();
            }
            for (int v = 0; v < 2; ++v) {
                const QString asked = programs[v]->Do("asked Write over them");
                EXPECT_EQ(asked.section("; count ", 1).section(';', 0, 0).toInt(), windows[v].asked)
                    << "window " << v << " asked";
            }
            if (HasFailure()) {
                ADD_FAILURE() << "the walk failed at seed " << seed << ", step " << step << "\n"
                              << programs[u]->Output().toStdString();
                return;
            }
        }
    }

    QTemporaryDir dir_;
    std::unique_ptr<programtest::SuiteHand> hand_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    std::unique_ptr<ProgramUser> me_;
    std::unique_ptr<OtherUser> other_;
};

} // namespace

TEST_F(TwoUsers, AStatementTheOtherPostedComesUpMatchedAndPostsNothing_MariaDB) {
    ReloadAfterOtherPosts(db::Engine::MariaDB);
}

TEST_F(TwoUsers, AStatementTheOtherPostedComesUpMatchedAndPostsNothing_SQLite) {
    ReloadAfterOtherPosts(db::Engine::SQLite);
}

TEST_F(TwoUsers, RowsTheOtherPostedWhileILookedAreNotBookedTwiceAndIAmTold_MariaDB) {
    OtherPostsWhileILook(db::Engine::MariaDB);
}

TEST_F(TwoUsers, RowsTheOtherPostedWhileILookedAreNotBookedTwiceAndIAmTold_SQLite) {
    OtherPostsWhileILook(db::Engine::SQLite);
}

TEST_F(TwoUsers, NoStatusIsWrittenOverATransactionVoidedDeletedOrChangedMeanwhile_MariaDB) {
    StatusOverAChangedTransaction(db::Engine::MariaDB);
}

TEST_F(TwoUsers, NoStatusIsWrittenOverATransactionVoidedDeletedOrChangedMeanwhile_SQLite) {
    StatusOverAChangedTransaction(db::Engine::SQLite);
}

TEST_F(TwoUsers, ARowBookedUnderANumberGivenAgainIsNotBookedTwice_MariaDB) {
    NumberGivenAgain(db::Engine::MariaDB);
}

TEST_F(TwoUsers, ARowBookedUnderANumberGivenAgainIsNotBookedTwice_SQLite) {
    NumberGivenAgain(db::Engine::SQLite);
}

TEST_F(TwoUsers, RowsOnAPayeeRetiredMeanwhileAreUntickedAndToldInOneBox_MariaDB) {
    PayeeRetiredMeanwhile(db::Engine::MariaDB);
}

TEST_F(TwoUsers, RowsOnAPayeeRetiredMeanwhileAreUntickedAndToldInOneBox_SQLite) {
    PayeeRetiredMeanwhile(db::Engine::SQLite);
}

// One statement transaction is booked once, however either side split it.
TEST_F(TwoUsers, ASaleTheOtherSplitOtherwiseIsNotBookedTwice_MariaDB) {
    SaleSplitOtherwiseByTheOther(db::Engine::MariaDB);
}

TEST_F(TwoUsers, ASaleTheOtherSplitOtherwiseIsNotBookedTwice_SQLite) {
    SaleSplitOtherwiseByTheOther(db::Engine::SQLite);
}

TEST_F(TwoUsers, ASaleBookedByHandWhileISplitItIsNotBookedAgain_MariaDB) {
    SaleBookedByHandWhileISplitIt(db::Engine::MariaDB);
}

TEST_F(TwoUsers, ASaleBookedByHandWhileISplitItIsNotBookedAgain_SQLite) {
    SaleBookedByHandWhileISplitIt(db::Engine::SQLite);
}

TEST_F(TwoUsers, ADepositISplitTheOtherPostedWholeIsNotBookedTwice_MariaDB) {
    DepositISplitTheOtherPostedWhole(db::Engine::MariaDB);
}

TEST_F(TwoUsers, ADepositISplitTheOtherPostedWholeIsNotBookedTwice_SQLite) {
    DepositISplitTheOtherPostedWhole(db::Engine::SQLite);
}

TEST_F(TwoUsers, ADepositBookedInPartsMeanwhileIsNotBookedWhole_MariaDB) {
    DepositBookedInPartsMeanwhile(db::Engine::MariaDB);
}

TEST_F(TwoUsers, ADepositBookedInPartsMeanwhileIsNotBookedWhole_SQLite) {
    DepositBookedInPartsMeanwhile(db::Engine::SQLite);
}

TEST_F(TwoUsers, LotsTheOtherSoldAreNotSoldAgainAndSplitSellOffersWhatIsHeldNow_MariaDB) {
    SplitSellOffersWhatIsHeldNow(db::Engine::MariaDB);
}

TEST_F(TwoUsers, LotsTheOtherSoldAreNotSoldAgainAndSplitSellOffersWhatIsHeldNow_SQLite) {
    SplitSellOffersWhatIsHeldNow(db::Engine::SQLite);
}

TEST_F(TwoUsers, SplitSellSaysASaleIsInTheBooksAlready_MariaDB) {
    SplitSellOfASaleInTheBooks(db::Engine::MariaDB);
}

TEST_F(TwoUsers, SplitSellSaysASaleIsInTheBooksAlready_SQLite) {
    SplitSellOfASaleInTheBooks(db::Engine::SQLite);
}

TEST_F(TwoUsers, APayeeDeletedWhileMyPostIsOpenWaitsAndIsRefused_MariaDB) {
    PayeeDeletedWhileIPost(db::Engine::MariaDB);
}

TEST_F(TwoUsers, APayeeDeletedWhileMyPostIsOpenWaitsAndIsRefused_SQLite) {
    PayeeDeletedWhileIPost(db::Engine::SQLite);
}

TEST_F(TwoUsers, ASecondPostOfOneStatementKeepsTheOthersArchiveAndMyRows_MariaDB) {
    SecondPostFindsTheStatementArchived(db::Engine::MariaDB);
}

TEST_F(TwoUsers, ASecondPostOfOneStatementKeepsTheOthersArchiveAndMyRows_SQLite) {
    SecondPostFindsTheStatementArchived(db::Engine::SQLite);
}

TEST_F(TwoUsers, MyTypedRowsAreKeptWhenTheOthersPostArchivedTheStatement) {
    TypedRowsOutliveTheStatementFile(true);
}

TEST_F(TwoUsers, MyTypedRowsAreKeptWhenTheStatementWasMovedAway) {
    TypedRowsOutliveTheStatementFile(false);
}

// Both users keep rows of one statement: the other's load names whose rows the kept file
// holds, the other's Post asks nothing about mine and keeps them, and rows now in the books are
// kept for nobody; my next load brings my rows back, not the other's.
TEST_F(TwoUsers, TwoUsersRowsOfOneStatementAreKeptApart) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "Anna: meter read twice"));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    ASSERT_TRUE(Kept("fx031626").contains(Encoded("Anna: meter read twice")));
    const double balance = JournalBalance();

    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    EXPECT_EQ(OtherWasAsked("with the changes of user anna, were saved in:"), 1);
    ASSERT_NO_FATAL_FAILURE(OtherDoes("type Green Valley|Bob: check 1001"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-row Refund"));
    EXPECT_EQ(OtherWasAsked("Write over them"), 0);
    EXPECT_EQ(OtherWasAsked(kAlreadyBooked), 0);
    EXPECT_NEAR(JournalBalance(), balance + 15.00, 0.001) << "the refund is posted";
    const QString kept = Kept("fx031626");
    EXPECT_TRUE(kept.contains(Encoded("Anna: meter read twice"))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(Encoded("Bob: check 1001"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains("\"Refund\"")) << "the refund is in the books: " << kept.toStdString();

    Me().prompter.answer = [](const QString& p) { return p.contains("Load them instead") ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.of9"));
    EXPECT_EQ(Me().prompter.Count("with your changes, were saved in:"), 1);
    EXPECT_EQ(GetTrnCell(ColMemo, ProgramUser::RowNamed("City Power")).trimmed().toStdString(),
              "Anna: meter read twice");
    EXPECT_NE(GetTrnCell(ColMemo, ProgramUser::RowNamed("Green Valley")).trimmed().toStdString(),
              "Bob: check 1001");
    EXPECT_EQ(ProgramUser::RowNamed("Refund"), 0) << "not offered again as not posted";
}

// Two windows of one user (two copies under one system account, no profiles) with one
// statement: each Post and close keeps the other window's rows of each transaction it did not
// change itself, asks nothing, and keeps no row the other window posted.
TEST_F(TwoUsers, TwoWindowsOfOneUserKeepEachOthersRows) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    otherLogin_ = kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "Window one: meter read twice"));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    const double balance = JournalBalance();

    ASSERT_NO_FATAL_FAILURE(OtherDoes("type Green Valley|Window two: check 1001"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-row Refund"));
    EXPECT_EQ(OtherWasAsked("Write over them"), 0);
    EXPECT_NEAR(JournalBalance(), balance + 15.00, 0.001) << "the refund is posted";
    QString kept = Kept("fx031626");
    EXPECT_TRUE(kept.contains(Encoded("Window one: meter read twice"))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(Encoded("Window two: check 1001"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains("\"Refund\"")) << "the refund is in the books: " << kept.toStdString();

    // This window changes its own row again and closes: the other window's row stays, and the
    // refund this window still shows as not posted is not kept again.
    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "Window one: second note"));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    EXPECT_EQ(Me().prompter.Count("Write over them"), 0);
    kept = Kept("fx031626");
    EXPECT_TRUE(kept.contains(Encoded("Window one: second note"))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(Encoded("Window two: check 1001"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains("\"Refund\"")) << kept.toStdString();
    EXPECT_EQ(kept.count("\r\n"), 2) << kept.toStdString();
}

// Both windows loaded the statement before any kept file was written. The other window posts
// the refund; this window, which never read the kept file, closes: the refund it still shows is
// not kept again (the file's rows of this user lack it: it was posted there), nothing is asked,
// and the other window's memo stays.
TEST_F(TwoUsers, AWindowThatNeverReadTheKeptFileDoesNotKeepARowTheOtherPosted) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    otherLogin_ = kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("type Green Valley|Window two: check 1001"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-row Refund"));
    ASSERT_FALSE(Kept("fx031626").contains("\"Refund\"")) << Kept("fx031626").toStdString();

    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "Window one: meter read twice"));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    EXPECT_EQ(Me().prompter.Count("Write over them"), 0) << Me().prompter.prompts.join("\n").toStdString();
    const QString kept = Kept("fx031626");
    EXPECT_FALSE(kept.contains("\"Refund\"")) << "the refund is in the books: " << kept.toStdString();
    EXPECT_TRUE(kept.contains(Encoded("Window one: meter read twice"))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(Encoded("Window two: check 1001"))) << kept.toStdString();
}

// Two windows changed one row: File > Save Unposted Transactions... asks about it as File >
// Close does ("Write over them with the transactions shown?"), and No keeps the other window's.
TEST_F(TwoUsers, FileSaveAsksAboutARowBothWindowsChangedAsCloseDoes) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    otherLogin_ = kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("type City Power|Window two: meter"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("save"));
    ASSERT_TRUE(Kept("fx031626").contains(Encoded("Window two: meter")));

    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "Window one: meter"));
    Me().prompter.answer = [](const QString& p) { return p.startsWith("File already exists!") ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    EXPECT_EQ(Me().prompter.Count("Write over them with the transactions shown?"), 1)
        << Me().prompter.prompts.join("\n").toStdString();
    const QString kept = Kept("fx031626");
    EXPECT_TRUE(kept.contains(Encoded("Window two: meter"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains(Encoded("Window one: meter"))) << kept.toStdString();
}

// The other window of this user kept a memo for the refund; this window posts the refund: the
// memo is not used, and this user is told so once, with the row.
TEST_F(TwoUsers, AMemoKeptElsewhereForARowPostedHereIsToldOnce) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    otherLogin_ = kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("type Refund|Window two: the kettle"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("save"));
    ASSERT_TRUE(Kept("fx031626").contains(Encoded("Window two: the kettle")));

    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    const int refund = ProgramUser::RowNamed("Refund");
    for (int r : ProgramUser::ReviewRows())
        if (r != refund && !ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r))
            ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const QStringList& boxes = Me().prompter.prompts;
    EXPECT_EQ(Me().prompter.Count("was not used"), 1) << boxes.join("\n").toStdString();
    for (const QString& box : boxes)
        if (box.contains("was not used")) EXPECT_TRUE(box.contains(" Refund ")) << box.toStdString();
    EXPECT_FALSE(Kept("fx031626").contains("\"Refund\"")) << Kept("fx031626").toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    EXPECT_EQ(Me().prompter.Count("was not used"), 1) << "told once";
}

// A statement with two fees alike in every text: Anna keeps a memo on the second; Bob posts the
// first. Anna's memo stays kept, and her next load brings it back on the fee left.
TEST_F(TwoUsers, AnotherUsersPostOfOneOfTwoLikeFeesKeepsMyMemoOnTheOther) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    for (const QString& where : {"Downloads", "originals"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/fx032126.ofx"),
                                dir_.filePath(where + "/fx032126.ofx")));
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx032126.ofx"));
    std::vector<int> fees;
    for (int r : ProgramUser::ReviewRows())
        if (GetTrnCell(ColRawName, r).startsWith("Account maintenance fee")) fees.push_back(r);
    ASSERT_EQ(fees.size(), 2u);
    hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, fees[1] - 1, ColMemo - 1, "Anna: second fee");
    hands::Settle();
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    ASSERT_TRUE(Kept("fx032126").contains(Encoded("Anna: second fee")));
    const double balance = JournalBalance();

    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx032126.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-row Account maintenance fee"));
    ASSERT_NEAR(JournalBalance(), balance - 7.50, 0.001) << "one fee is posted";
    EXPECT_TRUE(Kept("fx032126").contains(Encoded("Anna: second fee"))) << Kept("fx032126").toStdString();

    Me().prompter.answer = [](const QString& p) { return p.contains("Load them instead") ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx032126.of9"));
    EXPECT_EQ(Me().prompter.Count("with your changes, were saved in:"), 1);
    const int fee = ProgramUser::RowNamed("Account maintenance fee");
    ASSERT_GT(fee, 0) << "the fee left is offered";
    EXPECT_EQ(GetTrnCell(ColMemo, fee).trimmed().toStdString(), "Anna: second fee");
}

// Two fees alike to the books: alike in every text, or in every text but the FITID (which the
// books do not keep). One booking is one statement transaction's: the other fee is ready to
// post while the books hold one such fee, and is matched once they hold two.
// The cases: the statement, and which fee I post first (0 the first, 1 the second).
class TwoUsersLikeFees : public TwoUsers, public ::testing::WithParamInterface<std::tuple<const char*, int>> {
protected:
    static QString File() { return std::get<0>(GetParam()); }
    static int FirstPosted() { return std::get<1>(GetParam()); }
    void StartWithTheStatement() {
        ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
        for (const QString& where : {"Downloads", "originals"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/") + File(), dir_.filePath(where + "/" + File())));
        SetKeptRowsOwner(kMyLogin);
    }
    QString Archived() const { return File().chopped(1) + "9"; }
    static double Fees() {
        return Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND Status > 0 AND "
                      "Check_No >= 0 AND ABS(Amount - 7.5) < 0.001");
    }
    // The review rows of the fee, posted here or not, hidden or not.
    static std::vector<int> FeeRows() {
        std::vector<int> rows;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith("Account maintenance fee")) rows.push_back(r);
        return rows;
    }
    // The row alone is checked and posted.
    void PostOnly(int row) {
        for (int r : ProgramUser::ReviewRows())
            if (r != row && !ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r))
                ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
        if (!IsPostChecked(row)) ASSERT_NO_FATAL_FAILURE(Me().Tick(row));
        ASSERT_TRUE(IsPostChecked(row));
        ASSERT_NO_FATAL_FAILURE(Me().Post());
    }
};

// The other window posts one fee (either) while I look at both, and its save takes that fee
// out of the kept file. To the books one fee is like the other: the booking is taken as the fee
// the file lost, so my Post of the other books it, and my Post of that one is refused, the books
// holding both. (Without the kept file's word, order of place would give the booking to the first
// fee, and my Post of the first would be refused though the other window posted the second.)
TEST_P(TwoUsersLikeFees, TheFeeLeftIsBookedAfterTheOtherWindowPostedOneAndThatOneIsNotBookedAgain) {
    ASSERT_NO_FATAL_FAILURE(StartWithTheStatement());
    otherLogin_ = kMyLogin;
    ASSERT_NO_FATAL_FAILURE(Me().Load(File()));
    const std::vector<int> fees = FeeRows();
    ASSERT_EQ(fees.size(), 2u);
    for (int r : fees) ASSERT_FALSE(IsRowMatched(r));
    const int postedThere = fees[size_t(FirstPosted())], left = fees[size_t(1 - FirstPosted())];
    const double before = Fees();
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open " + File()));
    ASSERT_EQ(Other().Do(QString("post-nth Account maintenance fee|%1").arg(FirstPosted() + 1)).section("; count ", 1).toStdString(),
              "1");
    ASSERT_EQ(Fees(), before + 1);

    ASSERT_NO_FATAL_FAILURE(PostOnly(left));
    EXPECT_EQ(Me().prompter.Count(kAlreadyBooked), 0) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_TRUE(IsRowPosted(left));
    EXPECT_EQ(Fees(), before + 2) << "the fee left is booked";

    if (!IsRowMatched(postedThere)) ASSERT_NO_FATAL_FAILURE(PostOnly(postedThere));
    EXPECT_FALSE(IsRowPosted(postedThere));
    EXPECT_TRUE(IsRowMatched(postedThere));
    EXPECT_EQ(Fees(), before + 2) << "the fee posted there is not booked twice";
}

// I type a memo on the fee the other window posted, then post the other fee: my Post takes the
// booking as the fee posted there and shows it matched, so my memo is not used. I am told so,
// once, naming the fee; it had been dropped in silence (the row was not one I posted, so the box
// of rows found in the books did not name it).
TEST_P(TwoUsersLikeFees, AMemoOnTheFeeTheOtherWindowPostedIsToldNotUsedWhenMyPostShowsItMatched) {
    ASSERT_NO_FATAL_FAILURE(StartWithTheStatement());
    otherLogin_ = kMyLogin;
    ASSERT_NO_FATAL_FAILURE(Me().Load(File()));
    const std::vector<int> fees = FeeRows();
    ASSERT_EQ(fees.size(), 2u);
    const int postedThere = fees[size_t(FirstPosted())], left = fees[size_t(1 - FirstPosted())];
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open " + File()));
    ASSERT_EQ(Other().Do(QString("post-nth Account maintenance fee|%1").arg(FirstPosted() + 1)).section("; count ", 1).toStdString(),
              "1");
    hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, postedThere - 1, ColMemo - 1, "Anna: on the fee posted there");
    hands::Settle();

    ASSERT_NO_FATAL_FAILURE(PostOnly(left));
    EXPECT_TRUE(IsRowPosted(left));
    EXPECT_TRUE(IsRowMatched(postedThere));
    EXPECT_EQ(Me().prompter.Count(kAlreadyBooked), 0);
    QStringList told;
    for (const QString& p : Me().prompter.prompts)
        if (p.contains("was not used")) told << p;
    ASSERT_EQ(told.size(), 1) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_EQ(Me().prompter.Count("Write over them"), 0) << Me().prompter.prompts.join("\n----\n").toStdString();
    EXPECT_TRUE(told[0].contains("What was typed here")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("Account maintenance fee")) << told[0].toStdString();
    EXPECT_FALSE(Kept(File().chopped(4)).contains(Encoded("Anna: on the fee posted there")));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    EXPECT_EQ(Me().prompter.Count("was not used"), 1) << "told once";
}

// I post one fee and keep a memo on the other. Loaded again from the kept file, the other is
// ready to post while the books hold one fee; once the other user posted it from the
// statement, the fees come up matched.
TEST_P(TwoUsersLikeFees, AKeptLikeFeeIsReadyWhileTheBooksHoldOneAndMatchedWhenTheyHoldTwo) {
    ASSERT_NO_FATAL_FAILURE(StartWithTheStatement());
    ASSERT_NO_FATAL_FAILURE(Me().Load(File()));
    std::vector<int> fees = FeeRows();
    ASSERT_EQ(fees.size(), 2u);
    const int kept = fees[size_t(1 - FirstPosted())];
    hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, kept - 1, ColMemo - 1, "Anna: second fee");
    hands::Settle();
    const double before = Fees();
    ASSERT_NO_FATAL_FAILURE(PostOnly(fees[size_t(FirstPosted())]));
    ASSERT_EQ(Fees(), before + 1);
    ASSERT_TRUE(Kept(File().chopped(4)).contains(Encoded("Anna: second fee")));

    Me().prompter.answer = [](const QString& p) { return p.contains("Load them instead") ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Me().Load(Archived()));
    fees = FeeRows();
    ASSERT_EQ(fees.size(), 1u);
    EXPECT_EQ(GetTrnCell(ColMemo, fees[0]).trimmed().toStdString(), "Anna: second fee");
    EXPECT_FALSE(IsRowMatched(fees[0])) << "the one fee in the books is the first's";
    EXPECT_TRUE(IsPostChecked(fees[0]));

    ASSERT_NO_FATAL_FAILURE(OtherDoes("open " + Archived()));
    ASSERT_EQ(Other().Do("post-nth Account maintenance fee|2").section("; count ", 1).toStdString(), "1");
    ASSERT_EQ(Fees(), before + 2);
    // The statement itself (No to my kept rows): both fees come up matched.
    Me().prompter.answer = [](const QString& p) { return p.contains("Load them instead") ? int(vb::vbNo) : 0; };
    ASSERT_NO_FATAL_FAILURE(Me().Load(Archived()));
    ASSERT_EQ(FeeRows().size(), 2u);
    for (int r : FeeRows()) {
        EXPECT_TRUE(IsRowMatched(r)) << "the books hold both fees";
        EXPECT_FALSE(IsPostChecked(r));
    }
}

// I keep a memo on one fee; the other window posts the other fee (the books held none) and
// takes it out of the kept file. My save must take the fee gone from the file as the one booked:
// the fee I typed on stays kept with its memo, and comes back ready to post. (Counting the one
// booking as the first fee's by place dropped both fees from the file when the second was posted.)
TEST_P(TwoUsersLikeFees, MySaveKeepsTheFeeLeftWhenTheOtherWindowPostedTheOtherAndTookItOut) {
    ASSERT_NO_FATAL_FAILURE(StartWithTheStatement());
    otherLogin_ = kMyLogin;
    ASSERT_NO_FATAL_FAILURE(Me().Load(File()));
    std::vector<int> fees = FeeRows();
    ASSERT_EQ(fees.size(), 2u);
    const int left = fees[size_t(1 - FirstPosted())];
    hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, left - 1, ColMemo - 1, "Anna: fee left");
    hands::Settle();
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    const QString base = File().chopped(4);
    const auto feeLines = [&] { return Kept(base).count("Account maintenance fee"); };
    ASSERT_EQ(feeLines(), 2);
    const double before = Fees();

    ASSERT_NO_FATAL_FAILURE(OtherDoes("open " + File()));
    ASSERT_EQ(Other().Do(QString("post-nth Account maintenance fee|%1").arg(FirstPosted() + 1)).section("; count ", 1).toStdString(),
              "1");
    ASSERT_EQ(Fees(), before + 1);
    ASSERT_EQ(feeLines(), 1) << Kept(base).toStdString();
    ASSERT_TRUE(Kept(base).contains(Encoded("Anna: fee left")));

    Me().prompter.answer = [](const QString& p) { return p.startsWith("File already exists!") ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    EXPECT_EQ(feeLines(), 1) << "the fee left stays kept\n" << Kept(base).toStdString();
    EXPECT_TRUE(Kept(base).contains(Encoded("Anna: fee left"))) << Kept(base).toStdString();
    EXPECT_EQ(Me().prompter.Count("was not used"), 0) << Me().prompter.prompts.join("\n").toStdString();

    Me().prompter.answer = [](const QString& p) { return p.contains("Load them instead") ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Me().Load(QFileInfo::exists(dir_.filePath("Downloads/" + File())) ? File() : Archived()));
    fees = FeeRows();
    ASSERT_EQ(fees.size(), 1u);
    EXPECT_EQ(GetTrnCell(ColMemo, fees[0]).trimmed().toStdString(), "Anna: fee left");
    EXPECT_FALSE(IsRowMatched(fees[0])) << "the books hold the other fee only";
    EXPECT_EQ(Fees(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Statements, TwoUsersLikeFees,
                         ::testing::Combine(::testing::Values("fx032126.ofx", "fx032226.ofx"), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, int>>& info) {
                             return std::string(std::get<0>(info.param) == std::string("fx032126.ofx") ? "WithFitIds"
                                                                                                      : "WithoutFitIds") +
                                    (std::get<1>(info.param) == 0 ? "_FirstPostedFirst" : "_SecondPostedFirst");
                         });

// MARAVEL_KEPT_WALK_SEED=n walks once more with that seed (and more steps).
TEST_F(TwoUsers, AWalkOfTwoUsersOnOneFolderNeverLosesAStatementOrAKeptRow) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_SEED");
    KeptRowsWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_SEED")) : 3u, seeded ? 80 : 40);
}

// The same walk posting the like fees too, by either user. Seeds shown failing with a fault put
// back: with a save giving the one booking of the fees' look to the first fee by place while
// another user posted the second and took it out of the kept file (both fees then dropped from
// the kept lines), 87 at step 25 and 132 at step 30; with another user's save keeping this
// user's lines of a transaction it knows is in the books, 1 at step 6, 14 at step 35, 87 at
// step 19 and 132 at step 28; with like lines written without their place, 1 at step 3, 11 at
// step 8 and 14 at step 18; with a save writing back the rows booked since they were read, 11
// at step 20, 14 at step 13 and 87 at step 7; with a notice left for a user whose lines held
// only what the statement and the load gave them (the poster had typed over its own), 57 at
// step 16 and 160 at step 13.
// MARAVEL_KEPT_WALK_SEED=n (and MARAVEL_KEPT_WALK_STEPS) walks with another seed.
class TwoUsersPostingLikeRows : public TwoUsers, public ::testing::WithParamInterface<int> {};

TEST_P(TwoUsersPostingLikeRows, PostEachLikeRowOnceAndKeepEachUsersLines) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_SEED");
    KeptRowsWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_SEED")) : quint32(GetParam()),
                 qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_STEPS") ? qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_STEPS")
                                                                     : 40,
                 true);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TwoUsersPostingLikeRows, ::testing::Values(1, 11, 14, 57, 87, 132, 160),
                         [](const ::testing::TestParamInfo<int>& info) { return "seed" + std::to_string(info.param); });

// MARAVEL_KEPT_WALK_SEED=n walks once more with that seed (and more steps).
TEST_F(TwoUsers, AWalkOfTwoWindowsOfOneUserKeepsEachRowAsChangedLast) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_SEED");
    OneUserTwoWindowsWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_SEED")) : 5u, seeded ? 80 : 40,
                          "fx031526", {"Transfer from savings", "Interest on cash balance", "Account maintenance fee"});
}

// The same walk on a statement with two fees alike in every text. Seed 1 fails with a window
// that never read the kept file taking a transaction missing from it as "as I last knew it"
// (step 7), and with like transactions sharing one key (step 22).
// MARAVEL_KEPT_WALK_SEED=n walks once more with that seed (and more steps).
TEST_F(TwoUsers, AWalkOfTwoWindowsOfOneUserKeepsLikeRowsApart) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    for (const QString& where : {"Downloads", "originals"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/fx032126.ofx"),
                                dir_.filePath(where + "/fx032126.ofx")));
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_SEED");
    OneUserTwoWindowsWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_SEED")) : 1u, seeded ? 80 : 40,
                          "fx032126",
                          {"Interest on cash balance", "Account maintenance fee#1", "Account maintenance fee#2"});
}

// The same walk posting the like fees too, in either window, with the other window saving,
// closing or posting while a box of this one is up (the question whether to post, the one
// about rows changed on both sides, the box of rows found in the books). Seeds shown failing
// with a fault put back: with one booking taken for both like fees, 3 at step 15 and 34 at
// step 6; with like transactions sharing one key, 34 at step 3; with a window that read the
// kept file not checking the books at a save, 1 at step 13, 7 at step 9, 8 at step 5; with a
// like fee that took a booking for a posted one left unmatched, 1 at step 13 and 12 at step 7;
// with a save counting one like transaction more, 1 at step 13 and 27 at step 22; with a kept
// file another window emptied not merged, 7 at step 16; with the like fee another window took
// out of the kept file not taken as the one booked, at the save 58 at step 9 and 7 at step 9,
// in the checks of saving and posting 55 at step 5, 58 at step 9, 12 at step 7, in the matching
// after a Post 55 at step 5 and 12 at step 7.
// MARAVEL_KEPT_WALK_SEED=n (and MARAVEL_KEPT_WALK_STEPS) walks with another seed.
class TwoWindowsPostingLikeRows : public TwoUsers, public ::testing::WithParamInterface<int> {};

TEST_P(TwoWindowsPostingLikeRows, PostEachLikeRowOnceAndStepWhileABoxIsUp) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    for (const QString& where : {"Downloads", "originals"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/fx032126.ofx"),
                                dir_.filePath(where + "/fx032126.ofx")));
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_SEED");
    OneUserTwoWindowsWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_SEED")) : quint32(GetParam()),
                          qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_STEPS") ? qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_STEPS")
                                                                              : 40,
                          "fx032126",
                          {"Interest on cash balance", "Account maintenance fee#1", "Account maintenance fee#2"}, true);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TwoWindowsPostingLikeRows, ::testing::Values(1, 3, 7, 8, 12, 27, 34, 55, 58),
                         [](const ::testing::TestParamInfo<int>& info) { return "seed" + std::to_string(info.param); });

// MARAVEL_WALK_SEED=n walks once more with that seed.
TEST_F(TwoUsers, AWalkOfTwoUsersNeverBooksAStatementRowTwice_MariaDB) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::MariaDB));
    if (IsSkipped()) return;
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_WALK_SEED");
    Walk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")) : 7u, seeded ? 24 : 12);
}

// Two seeds, each shown failing with a fault put back: 4 (30 steps) with a status written over
// a transaction deleted meanwhile, 10 (80 steps) with the already-booked check trusting the
// numbers the grid shows. MARAVEL_WALK_SEED=n (and MARAVEL_WALK_STEPS) walks with another.
class TwoUsersAndTheSuite : public TwoUsers, public ::testing::WithParamInterface<std::tuple<db::Engine, int, int>> {};

TEST_P(TwoUsersAndTheSuite, AWalkNeverBooksAStatementRowTwice) {
    const auto [engine, seed, steps] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_WALK_SEED");
    WalkWithTheSuite(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")) : quint32(seed),
                     qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS") ? qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS")
                                                                     : steps);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TwoUsersAndTheSuite,
                         ::testing::Values(std::make_tuple(db::Engine::SQLite, 4, 30),
                                           std::make_tuple(db::Engine::SQLite, 10, 80),
                                           std::make_tuple(db::Engine::MariaDB, 4, 30),
                                           std::make_tuple(db::Engine::MariaDB, 10, 80)),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB" : "SQLite") +
                                    "_seed" + std::to_string(std::get<1>(info.param));
                         });

// Seeds shown failing with the check made row by row again (each row of a split compared
// alone with one transaction): 6 at step 5 (a deposit the hand booked in parts posted whole),
// 17 at step 7 (the transfer one user split and posted, posted whole by the other), 19 at
// step 11 (a sale split first in, first out, posted after the hand booked it whole), 21 at
// step 10 (a sale split last in, first out, posted after the hand booked it in parts).
// MARAVEL_WALK_SEED=n (and MARAVEL_WALK_STEPS) walks with another.
class TwoUsersSplitting : public TwoUsers, public ::testing::WithParamInterface<std::tuple<db::Engine, int, int>> {};

TEST_P(TwoUsersSplitting, AWalkBooksEachStatementTransactionOnceHoweverItWasSplit) {
    const auto [engine, seed, steps] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_WALK_SEED");
    SplitWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")) : quint32(seed),
              qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS") ? qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS") : steps);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TwoUsersSplitting,
                         ::testing::Values(std::make_tuple(db::Engine::SQLite, 6, 30),
                                           std::make_tuple(db::Engine::SQLite, 17, 30),
                                           std::make_tuple(db::Engine::SQLite, 19, 30),
                                           std::make_tuple(db::Engine::SQLite, 21, 30),
                                           std::make_tuple(db::Engine::MariaDB, 17, 30),
                                           std::make_tuple(db::Engine::MariaDB, 19, 30)),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB" : "SQLite") +
                                    "_seed" + std::to_string(std::get<1>(info.param));
                         });

// The other user's program: steps read from the standard input, one a line ("post <file>":
// load, make ready, post; "load <file>"; "prepare"; "tick <n>": the n-th shown unmatched row's
// Post? box; "quit"); each answered with one line "two-users: ok ..." or "two-users: failed ...".
TEST(DISABLED_TwoUsersOther, Steps) {
    const QString dir = qEnvironmentVariable("MARAVEL_TWO_USERS_DIR");
    ASSERT_FALSE(dir.isEmpty());
    ProgramUser user(dir);
    // This user posts what the window shows: rows of this statement kept by the other user's
    // copy are written over.
    user.prompter.answer = [](const QString& prompt) {
        return prompt.contains("Write over them with the transactions shown?") ? int(vb::vbYes) : 0;
    };
    std::function<QString(const QString&)> run = [&](const QString& step) -> QString {
        const QString word = step.section(' ', 0, 0), arg = step.section(' ', 1);
        if (word == "hold") {
            // "hold <text>|<step>": the step, which stops at its first box holding the text and
            // says so ("two-users: box ..."), going on (answering the box as always) once "go"
            // is read: another copy steps meanwhile.
            const QString text = arg.section('|', 0, 0);
            const auto answer = user.prompter.answer;
            bool held = false;
            user.prompter.answer = [&, answer](const QString& p) {
                if (!held && p.contains(text)) {
                    held = true;
                    std::cout << "two-users: box " << QString(p).replace("\r\n", " / ").toStdString() << std::endl;
                    std::string go;
                    std::getline(std::cin, go);
                }
                return answer ? answer(p) : 0;
            };
            const QString done = run(arg.section('|', 1));
            user.prompter.answer = answer;
            // A post of a row not ready (not checked) posts nothing and asks nothing.
            return held || done.endsWith("; count 0") ? done : "failed " + step + ": no box held " + text + "; " + done;
        }
        QString boxes;
        const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const int boxesBefore = int(user.prompter.prompts.size());
        int count = -1;
        QString memos;
        [&] {
            if (word == "load" || word == "post") {
                ASSERT_NO_FATAL_FAILURE(user.Load(arg));
                ASSERT_NO_FATAL_FAILURE(user.Prepare());
                if (word == "post") ASSERT_NO_FATAL_FAILURE(user.Post());
            } else if (word == "open") {
                ASSERT_NO_FATAL_FAILURE(user.Load(arg));
            } else if (word == "open-no") {
                // No to this user's own kept rows, this once.
                const auto keepMine = user.prompter.answer;
                user.prompter.answer = [keepMine](const QString& p) {
                    if (p.contains("Load them instead")) return int(vb::vbNo);
                    return keepMine ? keepMine(p) : 0;
                };
                ASSERT_NO_FATAL_FAILURE(user.Load(arg));
                user.prompter.answer = keepMine;
            } else if (word == "type-nth") {
                // "type-nth <name>|<n>|<memo>": the n-th row of the grid whose name starts so.
                const int row = ProgramUser::RowNth(arg.section('|', 0, 0), arg.section('|', 1, 1).toInt());
                ASSERT_GT(row, 0) << arg.toStdString();
                hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, row - 1, ColMemo - 1, arg.section('|', 2));
                hands::Settle();
            } else if (word == "type") {
                ASSERT_NO_FATAL_FAILURE(user.TypeMemo(arg.section('|', 0, 0), arg.section('|', 1)));
            } else if (word == "save") {
                ASSERT_NO_FATAL_FAILURE(user.Menu("File|mnuFileSave"));
            } else if (word == "close") {
                ASSERT_NO_FATAL_FAILURE(user.Menu("File|mnuFileClose"));
                EXPECT_EQ(ProgramUser::Main(), nullptr) << "the window stayed";
            } else if (word == "asked") {
                count = user.prompter.Count(arg);
            } else if (word == "keep-mine") {
                // Yes to this user's own kept rows and to saving over the kept file.
                user.prompter.answer = [](const QString& p) {
                    if (p.contains("Load them instead") && p.contains("with your changes")) return int(vb::vbYes);
                    return p.contains("File already exists!") ? int(vb::vbYes) : 0;
                };
            } else if (word == "post-row" || word == "post-nth") {
                // The row alone is ticked and posted (nothing when it is not shown).
                // Answered "count 1" when the row was ready (checked) and so posted. "post-nth
                // <name>|<n>": the n-th row of the grid whose name starts so.
                const int target = word == "post-row" ? ProgramUser::RowNamed(arg)
                                                      : ProgramUser::RowNth(arg.section('|', 0, 0),
                                                                            arg.section('|', 1, 1).toInt());
                count = target > 0 && !IsRowMatched(target) && IsPostChecked(target) ? 1 : 0;
                if (count) {
                    for (int r : ProgramUser::ReviewRows())
                        if (r != target && !ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r))
                            ASSERT_NO_FATAL_FAILURE(user.Tick(r));
                    ASSERT_NO_FATAL_FAILURE(user.Post());
                }
            } else if (word == "close-restart") {
                ASSERT_NO_FATAL_FAILURE(user.Menu("File|mnuFileClose"));
                EXPECT_EQ(ProgramUser::Main(), nullptr) << "the window stayed";
                user.Restart();
            } else if (word == "memos") {
                memos = ProgramUser::Main() ? ProgramUser::Memos() : QString();
            } else if (word == "prepare") {
                ASSERT_NO_FATAL_FAILURE(user.Prepare());
            } else if (word == "payee-name") {
                // "payee-name <payee>|<new name>" (no new name: the payee deleted); the boxes
                // of the step are told in its answer.
                const int before = int(user.prompter.prompts.size());
                ASSERT_NO_FATAL_FAILURE(programtest::ChangePayeeName(ProgramUser::Main(), user.prompter,
                                                                     arg.section('|', 0, 0), arg.section('|', 1)));
                boxes = user.prompter.prompts.mid(before).join(" || ");
                boxes.replace("\r\n", " / ");
            } else if (word == "split-sale") {
                ASSERT_NO_FATAL_FAILURE(user.SplitSale(arg));
            } else if (word == "split-transfer") {
                ASSERT_NO_FATAL_FAILURE(user.SplitTransfer());
            } else if (word == "post-loaded") {
                ASSERT_NO_FATAL_FAILURE(user.Post());
            } else if (word == "tick") {
                // "all": every shown row not matched gets its check; "none": every check goes.
                const bool all = arg == "all";
                for (int r : ProgramUser::ReviewRows())
                    if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r) != all)
                        ASSERT_NO_FATAL_FAILURE(user.Tick(r));
            } else {
                ADD_FAILURE() << "unknown step " << step.toStdString();
            }
        }();
        const bool failed =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > failuresBefore;
        // What the window shows after the step, and its boxes, for the walk's report.
        QStringList shown;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            shown << QString("%1%2%3[%4]")
                         .arg(TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r))
                         .arg(IsRowMatched(r) ? "m" : "")
                         .arg(ReviewGrid().RowHiddenAt(r) ? "h" : "")
                         .arg(IsPostChecked(r) ? QString("x") : GetTrnCell(ColPost, r));
        std::cout << "rows: " << shown.join(" ").toStdString() << "\n";
        // The boxes of the step, for the walk's report when it fails.
        for (int i = boxesBefore; i < int(user.prompter.prompts.size()); ++i)
            std::cout << "box: " << QString(user.prompter.prompts[i]).replace("\r\n", " | ").toStdString() << "\n";
        // The memos go last: they may hold any text.
        QString answer = QString(failed ? "failed " : "ok ") + step + "; told " +
                         QString::number(user.prompter.Count(kAlreadyBooked)) + "; boxes: " + boxes;
        if (count >= 0) answer += "; count " + QString::number(count);
        if (word == "memos") answer += "; memos " + memos;
        return answer;
    };
    testsupport::AnswerSteps("two-users: ", run);
}

