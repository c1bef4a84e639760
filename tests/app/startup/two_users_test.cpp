// Two users of one set of books, each with a copy of the program on the demo folder: one loads
// a statement while the other posts it (before the load, or while the rows are under review),
// and no statement transaction is ever booked twice. One user here runs the program in this
// process, driven through its windows; the other is this test program run again as a child
// (the disabled case below) that takes its steps one line at a time from its standard input.
// On MariaDB the two share a server; on SQLite they share the file.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/sql_connection.h"
#include "engine/post_checks.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "engine/trn_matching.h"
#include "engine/unposted_file.h"
#include "platform/db/recordset.h"
#include "platform/desktop/chooser.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "review/frmMVSum.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/hands.h"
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
class OtherUser {
public:
    // `login`: the system account the other user runs the program under (the one of this
    // test when empty).
    explicit OtherUser(const QString& dir, const QString& login = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MARAVEL_TWO_USERS_DIR", dir);
        if (!login.isEmpty()) {
            env.insert("USER", login);
            env.insert("LOGNAME", login);
        }
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p_.setProcessEnvironment(env);
        p_.setProcessChannelMode(QProcess::SeparateChannels);
        p_.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=DISABLED_TwoUsersOther.Steps", "--gtest_also_run_disabled_tests"});
        started_ = p_.waitForStarted(30000);
    }
    ~OtherUser() {
        if (p_.state() != QProcess::NotRunning) {
            p_.write("quit\n");
            if (!p_.waitForFinished(30000)) {
                p_.kill();
                p_.waitForFinished(10000);
            }
        }
    }
    bool Started() const { return started_; }
    // Sends one step and waits for its answer line ("ok ..." or "failed ...").
    QString Do(const QString& step) {
        p_.write((step + "\n").toUtf8());
        p_.waitForBytesWritten(10000);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 180000) {
            while (p_.canReadLine()) {
                const QString line = QString::fromUtf8(p_.readLine()).trimmed();
                output_ += line + "\n";
                if (line.startsWith("two-users: ")) return line.mid(11);
            }
            if (p_.state() == QProcess::NotRunning) break;
            p_.waitForReadyRead(1000);
        }
        return "failed: no answer\n" + output_ + QString::fromUtf8(p_.readAllStandardError());
    }
    QString Output() const { return output_; }

private:
    QProcess p_;
    bool started_ = false;
    QString output_;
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
        other_.reset();
        me_.reset();
        programtest::EndProgramRun();
    }
    ProgramUser& Me() {
        if (!me_) me_ = std::make_unique<ProgramUser>(dir_.path());
        return *me_;
    }
    OtherUser& Other() {
        if (!other_) other_ = std::make_unique<OtherUser>(dir_.path(), kOtherLogin);
        return *other_;
    }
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
        return answer.section("; count ", 1).toInt();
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
            const int told = answer.section("told ", 1).toInt();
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
    // user's grid (rows not in the books, with the memos typed), what each user last kept of each
    // statement, and which rows are in the books with which memo. After every step: each
    // statement is there, as downloaded or archived; each row in the books is there once, with
    // its memo; each memo a user kept of a row not in the books is in that user's lines of the
    // kept file, once, and no other memo is; the grid of a user who opened a statement shows
    // what the model says.
    void KeptRowsWalk(quint32 seed, int steps) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        struct WalkStatement {
            const char* base;
            QStringList rows; // rows that post with no preparation, by how their name begins
        };
        const WalkStatement statements[] = {
            {"fx031526", {"Transfer from savings", "Interest on cash balance", "Account maintenance fee"}},
            {"fx031626", {"City Power", "Refund"}},
        };
        using Memos = std::map<QString, QString>; // row -> memo ("" none)
        struct UserModel {
            int statement = -1; // the statement open, -1 when the program is not running
            Memos grid;         // its rows not in the books
            bool dirty = false; // typed into since it was loaded or saved
            std::map<int, Memos> kept; // what the user kept of each statement
        };
        UserModel users[2];
        std::map<int, Memos> booked; // statement -> rows in the books, with their memos
        const char* logins[2] = {kMyLogin, kOtherLogin};
        std::unique_ptr<OtherUser> programs[2];
        for (int u = 0; u < 2; ++u) {
            programs[u] = std::make_unique<OtherUser>(dir_.path(), logins[u]);
            ASSERT_TRUE(programs[u]->Started());
            ASSERT_TRUE(programs[u]->Do("keep-mine").startsWith("ok"));
        }
        // The books read on a connection of the walk's own (this process runs no program).
        db::Connection books;
        books.Open("Data Source=" + dir_.filePath("maravel-demo.db"), db::Engine::SQLite);
        const auto Scalar = [&](const QString& sql) {
            db::Recordset rs(books);
            rs.Open(sql);
            return rs.Eof() ? 0.0 : rs.Value(0).toDouble();
        };
        const double baseline = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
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
                    if (fields.value(7).startsWith(row)) k.row = row;
                for (const QString& pair : fields.value(16).split('&'))
                    if (pair.startsWith("31=")) k.memo = QUrl::fromPercentEncoding(pair.mid(3).toLatin1());
                for (const QString& pair : QString(fields.value(18)).remove('"').split('&'))
                    if (pair.startsWith("owner=")) k.owner = QUrl::fromPercentEncoding(pair.mid(6).toLatin1());
                lines.push_back(k);
            }
            return lines;
        };
        const auto keep = [&](UserModel& m) {
            if (m.statement >= 0 && m.dirty) m.kept[m.statement] = m.grid;
            m.dirty = false;
        };
        QRandomGenerator random(seed);
        for (int step = 0; step < steps; ++step) {
            const int u = int(random.bounded(2));
            UserModel& m = users[u];
            const int pick = int(random.bounded(100));
            QString command, postRow;
            if (m.statement < 0 || pick < 15) {
                const int st = int(random.bounded(2));
                const QString base = statements[st].base;
                // The statement as it is now: archived once a post archived it.
                command = "open " + base + (QFileInfo::exists(downloads(base + ".of9")) ? ".of9" : ".ofx");
                keep(m);
                m.statement = st;
                m.grid.clear();
                const bool own = m.kept.count(st) > 0 &&
                                 std::any_of(m.kept[st].begin(), m.kept[st].end(),
                                             [&](const auto& kv) { return !booked[st].count(kv.first); });
                for (const QString& row : statements[st].rows)
                    if (!booked[st].count(row))
                        m.grid[row] = own && m.kept[st].count(row) ? m.kept[st][row] : QString();
            } else if (pick < 45 && !m.grid.empty()) {
                auto it = std::next(m.grid.begin(), int(random.bounded(int(m.grid.size()))));
                const QString memo = QString("%1 step %2").arg(logins[u]).arg(step);
                command = "type " + it->first + "|" + memo;
                it->second = memo;
                m.dirty = true;
            } else if (pick < 50) {
                command = "save";
                m.dirty = true;
                keep(m);
            } else if (pick < 85 && !m.grid.empty()) {
                postRow = std::next(m.grid.begin(), int(random.bounded(int(m.grid.size()))))->first;
                command = "post-row " + postRow;
            } else {
                command = "close-restart";
                keep(m);
                m.statement = -1;
                m.grid.clear();
            }
            SCOPED_TRACE(QString("step %1: %2 %3").arg(step).arg(logins[u]).arg(command).toStdString());
            const QString answer = programs[u]->Do(command);
            ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
            if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE")) // each step on stderr
                std::cerr << step << " " << logins[u] << ": " << answer.toStdString() << std::endl;
            if (!postRow.isEmpty() && answer.section("; count ", 1).toInt() == 1) {
                // Posted, unless the other user had posted it: then it is matched to theirs.
                if (!booked[m.statement].count(postRow)) booked[m.statement][postRow] = m.grid[postRow];
                m.grid.erase(postRow);
                m.dirty = true;
                keep(m);
            }

            // The files and the books against the model.
            double inBooks = 0;
            for (int st = 0; st < 2; ++st) {
                const QString base = statements[st].base;
                SCOPED_TRACE(base.toStdString());
                EXPECT_TRUE(QFileInfo::exists(downloads(base + ".ofx")) || QFileInfo::exists(downloads(base + ".of9")))
                    << "the statement is lost";
                for (const auto& [row, memo] : booked[st]) {
                    ++inBooks;
                    if (!memo.isEmpty()) EXPECT_EQ(memoCount(memo), 1) << row.toStdString() << " in the books";
                }
                const std::vector<KeptLine> lines = readKept(st);
                for (int v = 0; v < 2; ++v) {
                    for (const QString& row : statements[st].rows) {
                        if (booked[st].count(row)) continue;
                        int found = 0;
                        QString memo;
                        for (const KeptLine& k : lines)
                            if (k.owner == logins[v] && k.row == row) ++found, memo = k.memo;
                        const QString expected = users[v].kept.count(st) && users[v].kept[st].count(row)
                                                     ? users[v].kept[st][row]
                                                     : QString();
                        // A row with no memo typed keeps the one the statement gave it.
                        if (!expected.isEmpty()) {
                            EXPECT_EQ(found, 1) << logins[v] << "'s " << row.toStdString();
                            EXPECT_EQ(memo.toStdString(), expected.toStdString()) << logins[v] << "'s " << row.toStdString();
                        } else {
                            EXPECT_LE(found, 1) << logins[v] << "'s " << row.toStdString();
                            EXPECT_FALSE(memo.contains(" step ")) << logins[v] << "'s " << row.toStdString();
                        }
                        if (!expected.isEmpty()) EXPECT_EQ(memoCount(expected), 0) << "a memo not posted is in the books";
                    }
                }
            }
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), baseline + inBooks);
            if (m.statement >= 0 && command.startsWith("open")) {
                const QString shown = programs[u]->Do("memos").section("; memos ", 1);
                for (const auto& [row, memo] : m.grid) {
                    EXPECT_TRUE(shown.contains(row)) << row.toStdString() << " not shown: " << shown.toStdString();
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

    QTemporaryDir dir_;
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

// MARAVEL_KEPT_WALK_SEED=n walks once more with that seed (and more steps).
TEST_F(TwoUsers, AWalkOfTwoUsersOnOneFolderNeverLosesAStatementOrAKeptRow) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_SEED");
    KeptRowsWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_SEED")) : 3u, seeded ? 80 : 40);
}

// MARAVEL_WALK_SEED=n walks once more with that seed.
TEST_F(TwoUsers, AWalkOfTwoUsersNeverBooksAStatementRowTwice_MariaDB) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::MariaDB));
    if (IsSkipped()) return;
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_WALK_SEED");
    Walk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")) : 7u, seeded ? 24 : 12);
}

// The other user's program: steps read from the standard input, one a line ("post <file>":
// load, make ready, post; "load <file>"; "prepare"; "tick <n>": the n-th shown unmatched row's
// Post? box; "quit"); each answered with one line "two-users: ok ..." or "two-users: failed ...".
TEST(DISABLED_TwoUsersOther, Steps) {
    const QString dir = qEnvironmentVariable("MARAVEL_TWO_USERS_DIR");
    ASSERT_FALSE(dir.isEmpty());
    ProgramUser user(dir);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString step = QString::fromStdString(line).trimmed();
        if (step == "quit") break;
        const QString word = step.section(' ', 0, 0), arg = step.section(' ', 1);
        const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        int count = -1;
        QString memos;
        [&] {
            if (word == "load" || word == "post") {
                ASSERT_NO_FATAL_FAILURE(user.Load(arg));
                ASSERT_NO_FATAL_FAILURE(user.Prepare());
                if (word == "post") ASSERT_NO_FATAL_FAILURE(user.Post());
            } else if (word == "open") {
                ASSERT_NO_FATAL_FAILURE(user.Load(arg));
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
            } else if (word == "post-row") {
                // The row alone is ticked and posted (nothing when it is not shown).
                // Answered "count 1" when the row was ready (checked) and so posted.
                const int target = ProgramUser::RowNamed(arg);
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
            } else if (word == "post-loaded") {
                ASSERT_NO_FATAL_FAILURE(user.Post());
            } else if (word == "tick") {
                // "all": every shown row not matched gets its check; "none": every check goes.
                const bool all = arg == "all";
                for (int r : ProgramUser::ReviewRows())
                    if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r) != all)
                        ASSERT_NO_FATAL_FAILURE(user.Tick(r));
            } else {
                ADD_FAILURE() << "unknown step " << line;
            }
        }();
        const bool failed =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > failuresBefore;
        std::cout << "two-users: " << (failed ? "failed " : "ok ") << line << "; told "
                  << user.prompter.Count(kAlreadyBooked);
        if (count >= 0) std::cout << "; count " << count;
        if (word == "memos") std::cout << "; memos " << memos.toStdString();
        std::cout << std::endl;
    }
}

