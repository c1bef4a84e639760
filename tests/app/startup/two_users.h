#pragma once
// What the tests of two users (or two copies) on one folder and one set of books share: the
// user in this process driven through its windows, the other user's copy in a process of its
// own, the demo's statements and the fixture that starts them.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/accounts/format_classes.h"
#include "data/core/sql_connection.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_one.h"
#include "engine/core/posting_hooks.h"
#include "engine/record/rows_held_at_load.h"
#include "engine/rows/row_payee_account.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "engine/readers/unposted_file.h"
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
#include <QComboBox>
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

namespace twousers {

using namespace mv;

using UserPrompter = programtest::DemoUserPrompter;

const char kAlreadyBooked[] = "already in the books";
// A Post refusing a row whose statement transaction the books hold in part, or may hold in parts
// booked by hand (a pattern).
const char kHeldInPart[] = "is in the books for |may be (a part|parts) of";
// The question a tick asks before a row is posted beside a booking that may be its own.
const char kTickQuestion[] = "Tick it to be posted?";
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
            w->SelectFirmById(firm);
            chooser_.OpenFile(path);
            w->mnuFileOpen->trigger();
        });
        if (!Main()) {
            ASSERT_TRUE(StartUp(QString(programtest::DemoCommandLine(dir_))
                                    .replace("1 3 1 2026 ", QString("1 %1 1 %2 ").arg(month).arg(year))));
        } else {
            ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileOpen"));
        }
        ASSERT_NE(Main(), nullptr);
        // The statement, or the kept rows offered in its place.
        ASSERT_TRUE(Main()->windowTitle().endsWith(file) || Main()->windowTitle().endsWith(".unp"))
            << Main()->windowTitle().toStdString();
        hands::Show(Main());
    }

    // File > Open of a file that loads nothing: the file window, left open, is closed.
    void OpenLoadingNothing(const QString& file) {
        const QString path = Downloads(file);
        files_.Then([this, path](frmMVPrices* w) {
            w->SelectFirmById(firm);
            chooser_.OpenFile(path);
            w->mnuFileOpen->trigger();
            if (w->isVisible()) w->reject();
        });
        ASSERT_NE(Main(), nullptr);
        ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileOpen"));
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
        // (A refund the books hold changed since is left: its tick is refused.)
        if (const int refund = UnmatchedRow("Refund"); refund > 0 && RowHeldAtLoadOf(refund).kind != HeldAtLoad::Refused)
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
    void SplitSale(const QString& how, bool* ran = nullptr) {
        if (ran) *ran = false;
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
        if (ran) *ran = true;
    }
    // File > Post of every checked row, with a name typed over the payee ("payee") or account
    // ("account") of the first shown, unmatched, checked charge of 12.00, 7.00, 5.00 or 500.00
    // and not ended; the Post comes by one route: Ctrl+T ("shortcut"), the toolbar's Post
    // ("toolbar"), File > Post clicked ("menu"), or the typing ended first, by Tab ("tab") or by
    // a click on the row's Date cell ("click"), and then Ctrl+T. With no such row it is a plain
    // Post. `net` is the typed row's net amount (0: none), `typed` 1 when that row was posted.
    // "" when so, else what failed.
    QString PostTyped(const QString& which, const QString& name, const QString& route, int& typed, double& net) {
        typed = 0;
        net = 0;
        frmMVTrn* w = Main();
        if (!w) return QString();
        hands::Show(w);
        int row = 0;
        for (int r : ReviewRows()) {
            const double n = TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r);
            const bool charge = std::abs(n + 12) < 0.005 || std::abs(n + 7) < 0.005 || std::abs(n + 5) < 0.005 ||
                                std::abs(n + 500) < 0.005;
            if (!row && charge && !ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r)) {
                row = r;
                net = n;
            }
        }
        if (row <= 0) {
            Post();
            return QString();
        }
        const bool payee = which == "payee";
        QComboBox* box = payee ? w->cboPayee : w->cboAccount;
        hands::ClickCell(w->grdMVTrn, row - 1, (payee ? ColPayee : ColAccount) - 1);
        if (!box->hasFocus()) return "the " + which + " box took no focus";
        hands::Press(w, Qt::Key_A, Qt::ControlModifier);
        hands::Press(w, Qt::Key_Delete);
        hands::Type(w, name);
        if (route == "toolbar") {
            if (!hands::ClickToolButton(w->tbrToolbar, "Post")) return "no Post button on the toolbar";
        } else if (route == "menu") {
            if (!hands::ClickMenu(w, "File|Post Transactions")) return "no File > Post";
        } else {
            if (route == "tab") hands::Press(w, Qt::Key_Tab);
            if (route == "click") hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
            hands::Settle();
            hands::Press(w, Qt::Key_T, Qt::ControlModifier);
        }
        hands::Show(w);
        typed = IsRowPosted(row) ? 1 : 0;
        return QString();
    }
    // One of the edits a user ends with a single click on the row's Post? box, on the shown,
    // unmatched row of the net amount (its payee taken off and its box unticked first): the
    // payee typed and left open ("open"), typed and Enter ("enter"), or one the books lack,
    // typed and left open so that the click adds it (Yes, then OK in the New Payee/Payor
    // window: "new"). The click must tick the box, or the status bar must say why the row cannot
    // be ticked (not for want of the payee typed), or its question was answered No. "" when so (or
    // no such row), else what failed.
    QString EditThenClickPost(double net, const QString& payee, const QString& end) {
        frmMVTrn* w = Main();
        const int row = RowOfAmount(net);
        if (!w || row <= 0) return QString();
        hands::Show(w);
        SetRowPayee(row, QString(), 0);
        UncheckPostRow(row);
        hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
        hands::ClickCell(w->grdMVTrn, row - 1, ColPayee - 1);
        if (!w->cboPayee->hasFocus()) return "the payee box took no focus";
        hands::Type(w, payee);
        if (end == "enter") hands::Press(w, Qt::Key_Return);
        IfShown question("frmAlertB3", [](QWidget* box) {
            hands::WhenShown("frmChgPayName", [](QWidget* add) { hands::ClickButton(add, "OK"); });
            hands::ClickButton(box, "cmdAlertB3_1");
        });
        ClearStatusText();
        const int asked = prompter.Count(kTickQuestion);
        // Ended by Enter, the name is taken before the click: the box shows what it made of the
        // row (a row made ready ticks itself), and the click turns that over; a box it turned off
        // is ticked again.
        const bool shown = end == "enter" && IsPostChecked(row);
        if (!hands::ClickCellCheckBox(w->grdMVTrn, row - 1, ColPost - 1)) return "no Post? box to click";
        hands::Show(w);
        const QString said = GetStatusText();
        if (shown) {
            if (IsPostChecked(row)) return "one click left the box ticked; the status bar says: " + said;
            Tick(row);
            return QString();
        }
        if (prompter.Count(kTickQuestion) > asked) return AnsweredNo(row);
        if (IsPostChecked(row)) {
            if (said.startsWith("Transaction cannot be posted")) return "ticked, and the status bar says: " + said;
            return QString();
        }
        if (!said.startsWith("Transaction cannot be posted") || said.contains("needs a payee"))
            return "one click left the box unticked; the status bar says: " + said;
        return QString();
    }
    // The sale split over its lots (as SplitSale), then a single click on the sale's Post? box:
    // it turns over; a box it turned off is ticked again. A tick that asks first whether to post
    // beside a booking that may be its transaction's (or a part of it) is answered Yes when `yes`,
    // else No: the box then stays unticked, the status bar saying why. "" when so, else what
    // failed.
    QString SplitSaleThenClickPost(const QString& how, bool yes = false) {
        bool split = false;
        SplitSale(how, &split);
        frmMVTrn* w = Main();
        const int sale = UnmatchedCode("sl");
        if (!w || sale <= 0) return QString();
        // (Not split, the payee typed for it may be left in its box, or the next one's.)
        if (split && (w->grdMVTrn->IsEditing() || w->cboPayee->hasFocus() || w->cboAccount->hasFocus()))
            return "Split Sell left an editor open";
        const bool shown = IsPostChecked(sale);
        const int asked = prompter.Count(kTickQuestion);
        const auto answer = prompter.answer;
        if (yes)
            prompter.answer = [answer](const QString& p) {
                return p.contains(kTickQuestion) ? int(vb::vbYes) : answer ? answer(p) : 0;
            };
        const bool clicked = hands::ClickCellCheckBox(w->grdMVTrn, sale - 1, ColPost - 1);
        prompter.answer = answer;
        if (!clicked) return "no Post? box to click";
        hands::Show(w);
        if (!yes && prompter.Count(kTickQuestion) > asked) return AnsweredNo(sale);
        if (IsPostChecked(sale) == shown && !(!shown && GetStatusText().startsWith("Transaction cannot be posted")))
            return "one click left the box as it was; the status bar says: " + GetStatusText();
        if (shown) Tick(sale);
        return QString();
    }
    // A tick's question answered No: the row stays unticked, the status bar saying why. "" when so.
    static QString AnsweredNo(int row) {
        if (IsPostChecked(row)) return "ticked though its question was answered No";
        if (!GetStatusText().startsWith("Transaction not ticked: "))
            return "its question answered No, the status bar says: " + GetStatusText();
        return QString();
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

    // Tools > Split Transaction... on the shown, unmatched row whose name starts so: its amount
    // over two lines (nothing when it is not shown).
    void SplitRow(const QString& name, const QString& first, const QString& second) {
        if (const int row = UnmatchedRow(name); row > 0) SplitRowAt(row, first, second);
    }
    // The same for the review row.
    void SplitRowAt(int row, const QString& first, const QString& second) {
        frmMVTrn* w = Main();
        IfShown split("frmMVSplit", [first, second](QWidget* window) {
            auto* dialog = static_cast<frmMVSplit*>(window);
            hands::ReplaceInCell(dialog->grdSplitView, 0, 0, first);
            hands::ReplaceInCell(dialog->grdSplitView, 1, 0, second);
            EXPECT_TRUE(hands::ClickButton(window, "cmdMVSplit_1"));
            if (window->isVisible()) static_cast<QDialog*>(window)->reject();
        });
        hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
        ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        hands::Show(w);
    }
    // The shown, unmatched review row of the net amount (deposits up), 0 when none.
    static int RowOfAmount(double amount) {
        for (int r : ReviewRows()) {
            const double net = TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r);
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && std::abs(net - amount) < 0.005) return r;
        }
        return 0;
    }

    // File > Post of every checked row.
    // A Post with no row ticked may say so: that box is expected then, and only then.
    void Post() {
        bool anyTicked = false;
        for (int r : ReviewRows())
            anyTicked = anyTicked || IsPostChecked(r);
        ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFilePost"));
        hands::Show(Main());
        if (!anyTicked) prompter.Count("No transactions checked to be posted.");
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
    int year = 2026; // the year the program is started in
    int month = 3;   // and its month
    QString firm = QStringLiteral("OFX"); // the firm the file window opens the statement as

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
        if (!login.isEmpty()) env["MARAVEL_TEST_ACCOUNT"] = login;
        return env;
    }
};

// The books' numbers both users' checks read (through this process's connection).
inline double Scalar(const QString& sql) {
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
inline double JournalBalance() {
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

    // The scenarios and walks, each defined beside its tests.
    void SecondPostFindsTheStatementArchived(db::Engine engine);
    void ReloadAfterOtherPosts(db::Engine engine);
    void OtherPostsWhileILook(db::Engine engine);
    void PayeeDeletedWhileIPost(db::Engine engine);
    void Walk(quint32 seed, int steps);
    void StatusOverAChangedTransaction(db::Engine engine);
    void NumberGivenAgain(db::Engine engine);
    void PayeeRetiredMeanwhile(db::Engine engine);
    void SaleSplitOtherwiseByTheOther(db::Engine engine);
    void SaleBookedByHandWhileISplitIt(db::Engine engine);
    void DepositISplitTheOtherPostedWhole(db::Engine engine);
    void DepositBookedInPartsMeanwhile(db::Engine engine);
    void SplitSellOffersWhatIsHeldNow(db::Engine engine);
    void SplitSellOfASaleInTheBooks(db::Engine engine);
    void TransferSplitIntoADepositAndACharge(db::Engine engine);
    void SplitSellAfterTheOtherBookedPart(db::Engine engine);
    void SaleBesideCashOfItsDay(db::Engine engine, int which);
    void LotRowsWithoutAPayeeAreNamedAtPost(db::Engine engine);
    void WalkWithTheSuite(quint32 seed, int steps);
    void SplitWalk(quint32 seed, int steps);
    void TypedRowsOutliveTheStatementFile(bool otherPosts);
    void KeptRowsWalk(quint32 seed, int steps, bool postLike = false);
    void OneUserTwoWindowsWalk(quint32 seed, int steps, const QString& base, const QStringList& rows, bool busy = false);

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
        const QStringList boxes = Me().prompter.Named(boxText);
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

    // Two copies of the program on the folder under these logins, each answering Yes to its
    // user's own kept rows and to saving over the kept file.
    void StartKeepingCopies(std::unique_ptr<OtherUser> (&programs)[2], const char* const (&logins)[2]) {
        for (int u = 0; u < 2; ++u) {
            programs[u] = std::make_unique<OtherUser>(dir_.path(), logins[u]);
            ASSERT_TRUE(programs[u]->Started());
            ASSERT_TRUE(programs[u]->Do("keep-mine").startsWith("ok"));
        }
    }
    // The books a walk reads on a connection of its own (this process runs no program): the
    // demo's file, or the server's test database.
    struct WalkBooks {
        explicit WalkBooks(const QString& file, const testsupport::TestDatabase* server = nullptr) {
            if (server) {
                own = server->OpenConnection();
            } else {
                own = std::make_unique<db::Connection>();
                own->Open("Data Source=" + file, db::Engine::SQLite);
            }
        }
        double Scalar(const QString& sql) {
            db::Recordset rs(*own);
            rs.Open(sql);
            return rs.Eof() ? 0.0 : rs.Value(0).toDouble();
        }
        std::unique_ptr<db::Connection> own;
    };

    QTemporaryDir dir_;
    std::unique_ptr<programtest::SuiteHand> hand_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    std::unique_ptr<ProgramUser> me_;
    std::unique_ptr<OtherUser> other_;
};

} // namespace twousers
