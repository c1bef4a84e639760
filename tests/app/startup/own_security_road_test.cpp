// A trade books only into an account of its own security, on the demo's books through the running
// main window: a sale of a security the books do not hold yet is split over no lot unasked (by no
// selling method), a trade typed into a lot of another security is asked about before the Post
// takes the books and booked there only on the user's Yes (No unticks it and takes the lot out),
// the posting unit checks the lot again, a security is told by its symbol and its CUSIP, a short
// lot gives a sale nothing, and a sale split over its own security's lots posts as it always did.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/sql_connection.h"
#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/db/recordset.h"
#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_number.h"
#include "program_runs.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_sell.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/summary_closer.h"
#include "ui/main/frmMVTrn.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace mv;

namespace {

struct RoadEngine {
    db::Engine engine;
    const char* name;
};

// The demo's statement of March 18 with its buy and sale replaced by the given blocks.
QByteArray DemoStatement(const QByteArray& trades) {
    QFile file(QStringLiteral(MARAVEL_SOURCE_DIR "/demo/Downloads/fx031826.ofx"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray text = file.readAll();
    const qsizetype from = text.indexOf("<BUYSTOCK>");
    const qsizetype to = text.indexOf("</SELLSTOCK>") + qsizetype(strlen("</SELLSTOCK>"));
    text.replace(from, to - from, trades);
    return text;
}

// Umbrella Holdings (UMBR, CUSIP 000000003), a security the demo's books hold no account of:
// 30 bought on March 18 for 305.00, 10 sold on March 19 for 115.00.
QByteArray UmbrellaTrades() {
    return "<BUYSTOCK><INVBUY><INVTRAN><FITID>OWN-BUY-UMBR\n<DTTRADE>20260318120000.000\n<MEMO>Bought Umbrella\n"
           "</INVTRAN><SECID><UNIQUEID>000000003\n<UNIQUEIDTYPE>CUSIP\n</SECID><UNITS>30\n<UNITPRICE>10.00\n"
           "<COMMISSION>5.00\n<FEES>0\n<TOTAL>-305.00\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INVBUY>"
           "<BUYTYPE>BUY\n</BUYSTOCK>\n"
           "<SELLSTOCK><INVSELL><INVTRAN><FITID>OWN-SELL-UMBR\n<DTTRADE>20260319120000.000\n<MEMO>Sold Umbrella\n"
           "</INVTRAN><SECID><UNIQUEID>000000003\n<UNIQUEIDTYPE>CUSIP\n</SECID><UNITS>-10\n<UNITPRICE>12.00\n"
           "<COMMISSION>5.00\n<FEES>0\n<TOTAL>115.00\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INVSELL>"
           "<SELLTYPE>SELL\n</SELLSTOCK>\n";
}

// Notes at each box whether the posting unit then holds the books (a database transaction of
// this program's connection is open), and passes the box on to the prompter it replaced.
class BoxWatch : public vb::Prompter {
public:
    BoxWatch() : inner_(&vb::CurrentPrompter()) { previous_ = vb::SetPrompter(this); }
    ~BoxWatch() override { vb::SetPrompter(previous_); }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        inUnit.push_back(SQLConn().InTransaction());
        return inner_->ShowMessage(box);
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest& box) override { return inner_->ShowInput(box); }
    std::vector<bool> inUnit;

private:
    vb::Prompter* inner_;
    vb::Prompter* previous_ = nullptr;
};

// The demo's statement of March 18 with ACME's entry of the security list naming it only by
// its CUSIP (no ticker), and the sale cut to `units` for `total`.
QByteArray CusipOnlyStatement(const QByteArray& units, const QByteArray& total) {
    QFile file(QStringLiteral(MARAVEL_SOURCE_DIR "/demo/Downloads/fx031826.ofx"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray text = file.readAll();
    text.replace("<SECNAME>ACME Corp\n<TICKER>ACME\n", "<SECNAME>ACME Corp\n");
    text.replace("<SECNAME>ACME Corp\r\n<TICKER>ACME\r\n", "<SECNAME>ACME Corp\r\n");
    text.replace("<UNITS>-50", "<UNITS>-" + units);
    text.replace("<TOTAL>2995.00", "<TOTAL>" + total);
    return text;
}

class OwnSecurityRoad : public ::testing::TestWithParam<RoadEngine> {
protected:
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), GetParam().engine, database_));
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        ResetTrnCodeIndexMessages();
        statement_ = dir_.filePath("Downloads/fx031826.ofx");
        TrnReaderHooks().showFileWindow = [this] {
            int failed = 0;
            SetTrnFileName(statement_, failed);
            SetBrokerId("OFX");
            SetBrokerAcctNo("DEMO-1001");
        };
    }
    void TearDown() override { programtest::EndProgramRun(); }
    void WriteStatement(const QByteArray& text) {
        QFile file(statement_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    frmMVTrn* Start() {
        if (!StartUp(programtest::DemoCommandLine(dir_.path()))) return nullptr;
        frmMVTrn* w = programtest::MainWindow();
        if (w) hands::Show(w);
        return w;
    }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    static int ShownRow(const QString& code) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawCode, r).trimmed() == code) return r;
        return 0;
    }
    // Types into the review grid's payee or account box standing on the row, then leaves it with Tab.
    static void TypeInto(frmMVTrn* w, int row, int col, const QString& text) {
        hands::ClickCell(w->grdMVTrn, row - 1, col - 1);
        ASSERT_TRUE((col == ColPayee ? w->cboPayee : w->cboAccount)->isVisible());
        hands::Press(w, Qt::Key_A, Qt::ControlModifier);
        hands::Press(w, Qt::Key_Delete);
        hands::Type(w, text);
        hands::Press(w, Qt::Key_Tab);
        hands::Settle();
    }
    // What the Split Sell window shows as it opens on the row (caption, the lots with a Qty to
    // Sell, the quantity left to sell); then `typed` (lot name and quantity) is typed and OK pressed.
    struct LotWindow {
        QString caption, allocated, remaining;
        QStringList byMethod; // after each method button pressed: "allocated | remaining"
    };
    // The lots with a Qty to Sell ("name=qty", in the grid's order).
    static QString Allocated(frmMVSplitSecActList* lots) {
        const vb::FlexGrid& g = *lots->flexActList;
        QStringList allocated;
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.TextMatrix(r, LotQtyToSell).isEmpty())
                allocated << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyToSell);
        return allocated.join(", ");
    }
    // `methods` (button captions) are pressed in turn before anything is typed.
    static LotWindow SplitSell(frmMVTrn* w, int row, const QString& typedLot = {}, const QString& typedQty = {},
                               const QStringList& methods = {}) {
        LotWindow shown;
        hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
            auto* lots = static_cast<frmMVSplitSecActList*>(window);
            vb::FlexGrid& g = *lots->flexActList;
            shown.caption = lots->windowTitle();
            shown.allocated = Allocated(lots);
            shown.remaining = lots->flexTotal->TextMatrix(1, LotQtyToSell);
            for (const QString& method : methods) {
                EXPECT_TRUE(hands::ClickButton(lots, method)) << method.toStdString();
                hands::Settle();
                shown.byMethod << Allocated(lots) + " | " + lots->flexTotal->TextMatrix(1, LotQtyToSell);
            }
            if (!typedLot.isEmpty()) {
                int lot = 0;
                for (int r = 1; r < g.Rows(); ++r)
                    if (!g.RowHidden(r) && g.TextMatrix(r, LotName).trimmed() == typedLot) lot = r;
                ASSERT_GT(lot, 0) << typedLot.toStdString();
                hands::TypeIntoCell(lots->flexActListView, lot - 1, LotQtyToSell, typedQty);
                hands::Settle();
            }
            EXPECT_TRUE(hands::ClickButton(lots, "OK"));
            hands::Settle();
            if (lots->isVisible()) {
                ADD_FAILURE() << "OK left the window open: " << Allocated(lots).toStdString();
                hands::ClickButton(lots, "Cancel");
            }
        });
        hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
        EXPECT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        return shown;
    }

    void SaleOnAnotherSecuritysLot(int answer);
    void LotChangedWhileAsked(const QString& set, bool booked);
    void CusipOnlySaleOntoLotHolding(const QString& held, bool asked);

    // The demo's books, on a connection of the test's own.
    std::unique_ptr<db::Connection> Books() {
        if (GetParam().engine == db::Engine::MariaDB) return database_->OpenConnection();
        auto c = std::make_unique<db::Connection>();
        c->Open("Data Source=" + dir_.filePath("maravel-demo.db"), db::Engine::SQLite);
        return c;
    }
    static double Value(db::Connection& c, const QString& sql) {
        db::Recordset rs(c);
        rs.Open(sql);
        return rs.Eof() ? 0 : rs.Value(0).toDouble();
    }
    // A live short lot of ACME from February 2026 (acquired on `acquired`, after the demo's lots),
    // of the code of ACME's lot of 2025 unless `code` is given, placed in the chart after that lot;
    // the account index is written anew in name order.
    void AddShortLot(const QString& name, int qty, int basis, const QString& acquired = "2026-02-10",
                     int code = 0) {
        auto books = Books();
        db::Connection& c = *books;
        const int after = int(Value(c, "SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND "
                                       "Account_Name = 'ACME Corp Lot 2025'"));
        const int at = int(Value(c, QString("SELECT MAX(Index_No) FROM COAIdx WHERE Entity_No = 1 AND Index_No > 0 "
                                            "AND Group_Type = 4 AND Group_No = %1")
                                        .arg(after)));
        ASSERT_GT(at, 0);
        if (code == 0)
            code = int(Value(c, QString("SELECT Account_Code FROM Accounts WHERE Entity_No = 1 AND Account_No = %1")
                                    .arg(after)));
        const int no = int(Value(c, "SELECT MAX(Account_No) FROM Accounts WHERE Entity_No = 1")) + 1;
        c.Execute(QString("UPDATE COAIdx SET Index_No = Index_No + 1000000 WHERE Entity_No = 1 AND Index_No > %1")
                      .arg(at));
        c.Execute("UPDATE COAIdx SET Index_No = Index_No - 999999 WHERE Entity_No = 1 AND Index_No > 1000000");
        c.Execute(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type, "
                          "Account_Desc, Date_Acquired, Qty, Tax_Basis, Cost_Basis) VALUES (1, %1, '%2', %3, 7, "
                          "'ACME', '%6 00:00:00', %4, %5, %5)")
                      .arg(no)
                      .arg(name)
                      .arg(code)
                      .arg(qty)
                      .arg(basis)
                      .arg(acquired));
        QString columns = "INSERT INTO Balances (Entity_No, Account_No, Yr";
        QString values = QString("VALUES (1, %1, 2026").arg(no);
        for (int m = 0; m <= 12; ++m) {
            columns += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m);
            values += QString(", %1, %1, %1, %2").arg(m < 2 ? 0 : basis).arg(m < 2 ? 0 : qty);
        }
        c.Execute(columns + ") " + values + ")");
        c.Execute(QString("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, "
                          "Group_No) VALUES (1, %1, %2, 0, 4, 0, %3)")
                      .arg(at + 1)
                      .arg(code)
                      .arg(no));
        c.Execute("UPDATE COAIdx SET Account_Code = Account_Code + 1 WHERE Entity_No = 1 AND Index_No = 0");
        std::vector<std::pair<QString, int>> byName;
        {
            db::Recordset rs(c);
            rs.Open("SELECT Account_Name, Account_No FROM Accounts WHERE Entity_No = 1");
            for (; !rs.Eof(); rs.MoveNext())
                byName.push_back({rs.Value(0).toString().trimmed().toUpper(), rs.Value(1).toInt()});
        }
        std::sort(byName.begin(), byName.end());
        c.Execute("DELETE FROM AccountIdx WHERE Entity_No = 1");
        int position = 0;
        for (const auto& [n, a] : byName)
            c.Execute(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                          .arg(a)
                          .arg(++position));
        c.Execute(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, 0)").arg(position));
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    QString statement_;
};

const QString kLots = "SELECT %1 FROM Accounts WHERE Entity_No = 1 AND Account_Name = '%2'";

} // namespace

// The sale of 10 Umbrella, a security no lot holds: Split Sell lists every lot but puts no
// quantity on any (FIFO would have put all 10 on ACME's oldest lot). Typed onto ACME's lot, the
// Post asks, naming both securities, No the default: No books nothing of the sale (the lot keeps
// its 40 shares and 1,600.00, no sold record), Yes books it there.
void OwnSecurityRoad::SaleOnAnotherSecuritysLot(int answer) {
    ASSERT_NO_FATAL_FAILURE(WriteStatement(DemoStatement(UmbrellaTrades())));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int buy = ShownRow("by"), sale = ShownRow("sl");
    ASSERT_GT(buy, 0);
    ASSERT_GT(sale, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
    const LotWindow shown = SplitSell(w, sale, "ACME Corp Lot 2024", "10",
                                      {"FIFO", "LIFO", "Min Gain", "Max Gain", "No. Shares"});
    EXPECT_EQ(shown.caption.toStdString(), "Split Sell Transaction - Symbol UMBR not found");
    EXPECT_EQ(shown.allocated.toStdString(), "") << "nothing is put on another security's lot";
    EXPECT_EQ(shown.remaining.toStdString(), "10");
    // No method puts the sale on a lot of another security: there is no lot of its own.
    EXPECT_EQ(shown.byMethod.join(" / ").toStdString(), " | 10 /  | 10 /  | 10 /  | 10 /  | 10");
    ASSERT_EQ(GetTrnCell(ColAccount, sale).trimmed().toStdString(), "ACME Corp Lot 2024");
    ASSERT_TRUE(IsPostChecked(sale));

    prompter.Answer(vb::vbYes).Answer(answer);
    if (answer == vb::vbYes) prompter.Answer(vb::vbNo); // "All transactions posted." Exit? No
    // The question comes before the posting unit takes the books.
    BoxWatch watch;
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    ASSERT_EQ(watch.inUnit.size(), prompter.Boxes().size());
    EXPECT_FALSE(watch.inUnit[1]) << "asked while the posting unit held the books";
    ASSERT_EQ(prompter.Boxes().size(), answer == vb::vbYes ? 3u : 2u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("Post 3 Transactions")) << prompter.Boxes()[0].prompt.toStdString();
    const vb::MessageBoxRequest& question = prompter.Boxes()[1];
    EXPECT_EQ(question.prompt.toStdString(),
              "Sale of 10 UMBR (03/19/2026) into an account of another security:\r\n\"ACME Corp Lot 2024\" holds "
              "ACME.\r\n\r\nPost it into that account?");
    EXPECT_EQ(question.buttonsCode(), vb::vbYesNo);
    EXPECT_EQ(question.defaultAnswer(), vb::vbNo);

    const double lot = Scalar(kLots.arg("Account_No", "ACME Corp Lot 2024"));
    const QString held = "SELECT %1 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = " +
                         QString::number(lot);
    const double sold = Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name LIKE "
                               "'ACME Corp Lot 2024%sld%'");
    if (answer == vb::vbNo) {
        EXPECT_NE(GetTrnCell(ColPost, sale), "Posted");
        // The row is left unticked, the other security's lot taken out of it.
        EXPECT_FALSE(IsPostChecked(sale));
        EXPECT_EQ(GetTrnCell(ColAccount, sale).trimmed().toStdString(), "");
        EXPECT_EQ(GetTrnCell(ColActNo, sale).trimmed().toStdString(), "");
        EXPECT_EQ(GetTrnCell(ColPost, buy), "Posted");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 2) << "the buy and the interest";
        EXPECT_EQ(Scalar(held.arg("Qty3")), 40);
        EXPECT_EQ(Scalar(held.arg("Balance3")), 1600);
        EXPECT_EQ(Scalar(kLots.arg("Qty", "ACME Corp Lot 2024")), 40);
        EXPECT_EQ(sold, 0);
    } else {
        EXPECT_EQ(GetTrnCell(ColPost, sale), "Posted");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 3);
        EXPECT_EQ(Scalar(held.arg("Qty3")), 30);
        EXPECT_EQ(Scalar(held.arg("Balance3")), 1200);
        EXPECT_EQ(sold, 1);
    }
}

TEST_P(OwnSecurityRoad, ASaleOfANewSecurityTypedOntoAnotherSecuritysLotBooksNothingOnNo) {
    SaleOnAnotherSecuritysLot(vb::vbNo);
}

TEST_P(OwnSecurityRoad, ASaleOfANewSecurityTypedOntoAnotherSecuritysLotIsBookedThereOnYes) {
    SaleOnAnotherSecuritysLot(vb::vbYes);
}

// The buy of 30 Umbrella typed into ACME's lot of 2025: the Post asks, naming both; No books
// nothing of it and the lot keeps its 30 shares.
TEST_P(OwnSecurityRoad, ABuyTypedIntoAnotherSecuritysLotIsAskedAbout) {
    ASSERT_NO_FATAL_FAILURE(WriteStatement(DemoStatement(UmbrellaTrades())));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int buy = ShownRow("by"), sale = ShownRow("sl");
    ASSERT_GT(buy, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColAccount, "ACME Corp Lot 2025"));
    ASSERT_EQ(GetTrnCell(ColAccount, buy).trimmed().toStdString(), "ACME Corp Lot 2025");
    UncheckPostRow(sale);
    ASSERT_TRUE(IsPostChecked(buy));
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[1].prompt.toStdString(),
              "Buy of 30 UMBR (03/18/2026) into an account of another security:\r\n\"ACME Corp Lot 2025\" holds "
              "ACME.\r\n\r\nPost it into that account?");
    EXPECT_NE(GetTrnCell(ColPost, buy), "Posted");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 1) << "the interest alone";
    EXPECT_EQ(Scalar(kLots.arg("Qty", "ACME Corp Lot 2025")), 30);
    EXPECT_EQ(Scalar("SELECT Qty3 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = " +
                     QString::number(Scalar(kLots.arg("Account_No", "ACME Corp Lot 2025")))),
              30);
}

// The demo's own sale of 50 ACME: Split Sell finds the symbol and FIFO puts the quantities on
// ACME's lots as the window opens; the lots' rows and the new security's buy post with no box
// but the Post's own question.
TEST_P(OwnSecurityRoad, ASaleOverItsOwnSecuritysLotsPostsWithoutAQuestion) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int buy = ShownRow("by"), sale = ShownRow("sl");
    ASSERT_GT(sale, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
    const LotWindow shown = SplitSell(w, sale, {}, {}, {"LIFO", "FIFO"});
    EXPECT_EQ(shown.caption.toStdString(), "Split Sell Transaction - Symbol ACME");
    EXPECT_EQ(shown.allocated.toStdString(), "ACME Corp Lot 2024=40, ACME Corp Lot 2025=10");
    EXPECT_EQ(shown.remaining.toStdString(), "0");
    EXPECT_EQ(shown.byMethod.join(" / ").toStdString(),
              "ACME Corp Lot 2025=30, ACME Corp Lot 2024=20 | 0 / ACME Corp Lot 2024=40, ACME Corp Lot 2025=10 | 0");
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    ASSERT_EQ(prompter.Boxes().size(), 2u) << prompter.LastBox().prompt.toStdString();
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("All transactions posted.")) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 4);
    EXPECT_EQ(Scalar(kLots.arg("Qty", "ACME Corp Lot 2025")), 20);
}

// While the Post's question about a trade into another security's lot is up, another user
// changes that lot: its security (to ACMX), or for the control only its name. The
// user's Yes was to the security asked about: the posting unit, checking the lot again, books
// nothing of the sale into a lot now holding ACMX and asks nothing more, the run's box telling
// why; a lot still holding ACME takes it. The change is written while the box is up: the books
// are not held by the question.
void OwnSecurityRoad::LotChangedWhileAsked(const QString& set, bool booked) {
    ASSERT_NO_FATAL_FAILURE(WriteStatement(DemoStatement(UmbrellaTrades())));
    programtest::DemoUserPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int buy = ShownRow("by"), sale = ShownRow("sl");
    ASSERT_GT(sale, 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, buy, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
    SplitSell(w, sale, "ACME Corp Lot 2024", "10");
    ASSERT_EQ(GetTrnCell(ColAccount, sale).trimmed().toStdString(), "ACME Corp Lot 2024");
    programtest::SuiteHand other(dir_.path());
    if (GetParam().engine == db::Engine::MariaDB) other.Exec("SET SESSION innodb_lock_wait_timeout = 2");
    const double lotNo = Scalar(kLots.arg("Account_No", "ACME Corp Lot 2024"));
    int asked = 0;
    bool changed = false;
    prompter.answer = [&](const QString& prompt) {
        if (!prompt.endsWith("Post it into that account?")) return 0;
        ++asked;
        try {
            changed = other.Exec(QString("UPDATE Accounts SET %1 WHERE Entity_No = 1 AND Account_No = %2")
                                     .arg(set)
                                     .arg(lotNo)) == 1;
        } catch (const db::DbError&) {
        }
        return int(vb::vbYes);
    };
    const double before = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    EXPECT_EQ(asked, 1) << prompter.prompts.join("\n---\n").toStdString();
    EXPECT_TRUE(changed) << "the other user's change waited on the question";
    const QString held = "SELECT Qty3 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = " +
                         QString::number(lotNo);
    EXPECT_EQ(IsRowPosted(sale), booked);
    EXPECT_EQ(Scalar(held), booked ? 30 : 40);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), before + (booked ? 3 : 2))
        << "the buy and the interest, and the sale when it is booked";
    EXPECT_EQ(prompter.Count("holds ACMX, another security than UMBR"), booked ? 0 : 1)
        << prompter.prompts.join("\n---\n").toStdString();
    EXPECT_EQ(prompter.Count("All transactions posted."), booked ? 1 : 0)
        << prompter.prompts.join("\n---\n").toStdString();
}

TEST_P(OwnSecurityRoad, AfterTheQuestionTheUnitRefusesALotWhoseSecurityChanged) {
    LotChangedWhileAsked("Account_Desc = 'ACMX'", false);
}

TEST_P(OwnSecurityRoad, AfterTheQuestionTheUnitBooksALotStillOfTheSecurityAskedAbout) {
    LotChangedWhileAsked("Account_Name = 'ACME Corp Lot 2024 '", true);
}

// The statement's security list names ACME only by its CUSIP (no ticker): its sale of 10 typed
// onto ACME's lot of 2024, whose account holds the ticker, is no trade of another security (a
// CUSIP and a ticker nothing links cannot be told apart) and posts with no question. The
// control: the lot holding another CUSIP is asked about, No the default.
void OwnSecurityRoad::CusipOnlySaleOntoLotHolding(const QString& held, bool asked) {
    ASSERT_NO_FATAL_FAILURE(WriteStatement(CusipOnlyStatement("10", "595.00")));
    if (!held.isEmpty())
        programtest::SuiteHand(dir_.path())
            .Exec(QString("UPDATE Accounts SET Account_Desc = '%1' WHERE Entity_No = 1 AND Account_Name = "
                          "'ACME Corp Lot 2024'")
                      .arg(held));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int buy = ShownRow("by"), sale = ShownRow("sl");
    ASSERT_GT(sale, 0);
    EXPECT_EQ(GetTrnCell(ColSymbol, sale).trimmed().toStdString(), "000000001");
    UncheckPostRow(buy);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColAccount, "ACME Corp Lot 2024"));
    ASSERT_EQ(GetTrnCell(ColAccount, sale).trimmed().toStdString(), "ACME Corp Lot 2024");
    ASSERT_TRUE(IsPostChecked(sale));
    // Post 2 Transactions for Mar? Yes; into an account of another security? No. (The buy left
    // unposted, no box says all are posted.)
    prompter.Answer(vb::vbYes);
    if (asked) prompter.Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    ASSERT_EQ(prompter.Boxes().size(), asked ? 2u : 1u) << prompter.LastBox().prompt.toStdString();
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("Post 2 Transactions")) << prompter.Boxes()[0].prompt.toStdString();
    if (asked) {
        const vb::MessageBoxRequest& second = prompter.Boxes()[1];
        EXPECT_TRUE(second.prompt.endsWith("Post it into that account?")) << second.prompt.toStdString();
        EXPECT_EQ(second.defaultAnswer(), vb::vbNo);
        EXPECT_TRUE(second.prompt.contains("holds " + held + ".")) << second.prompt.toStdString();
    }
    EXPECT_EQ(IsRowPosted(sale), !asked);
    EXPECT_EQ(Scalar(kLots.arg("Qty", "ACME Corp Lot 2024")), asked ? 40 : 30);
}

TEST_P(OwnSecurityRoad, ASaleNamedOnlyByItsCusipIsNotAskedAboutALotHoldingATicker) {
    CusipOnlySaleOntoLotHolding(QString(), false);
}

TEST_P(OwnSecurityRoad, ASaleNamedOnlyByItsCusipIsAskedAboutALotHoldingAnotherCusip) {
    CusipOnlySaleOntoLotHolding("000000007", true);
}

// Live short lots of ACME (22 shares sold short, in an asset account holding -22, and 15 in a
// liability account holding 15) beside the demo's two lots: Split Sell shows them with their own
// quantities, and a method puts the sale's 50 only on the lots that hold shares to sell (LIFO
// 30 + 20, FIFO 40 + 10); the rows post with no other box, the short lots untouched.
TEST_P(OwnSecurityRoad, AShortLotOfTheSameSecurityIsShownButNotSoldFrom) {
    ASSERT_NO_FATAL_FAILURE(AddShortLot("ACME Corp Short 2026", -22, -1100));
    ASSERT_NO_FATAL_FAILURE(AddShortLot("ACME Corp Owed 2026", 15, 750, "2026-02-20", 12000));
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int buy = ShownRow("by"), sale = ShownRow("sl");
    ASSERT_GT(sale, 0);
    UncheckPostRow(buy);
    ASSERT_NO_FATAL_FAILURE(TypeInto(w, sale, ColPayee, "Demo Brokerage"));
    QStringList shortShown;
    hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
        auto* lots = static_cast<frmMVSplitSecActList*>(window);
        const vb::FlexGrid& g = *lots->flexActList;
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.RowHidden(r) && g.TextMatrix(r, LotName).trimmed().startsWith("ACME Corp Short"))
                shortShown << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyAvailable);
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.RowHidden(r) && g.TextMatrix(r, LotName).trimmed().startsWith("ACME Corp Owed"))
                shortShown << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyAvailable);
    });
    const LotWindow shown = SplitSell(w, sale, {}, {}, {"LIFO", "Reset", "FIFO"});
    EXPECT_EQ(shortShown.join(", ").toStdString(), "ACME Corp Short 2026=-22, ACME Corp Owed 2026=15")
        << "the short lots are shown";
    EXPECT_EQ(shown.byMethod.join(" / ").toStdString(),
              "ACME Corp Lot 2025=30, ACME Corp Lot 2024=20 | 0 /  | 50 / "
              "ACME Corp Lot 2024=40, ACME Corp Lot 2025=10 | 0");
    prompter.Answer(vb::vbYes); // Post 3 Transactions for Mar? (the buy left unposted: no box after)
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    ASSERT_EQ(prompter.Boxes().size(), 1u) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(prompter.Boxes()[0].prompt.toStdString(), "Post 3 Transactions for Mar?");
    EXPECT_EQ(Scalar("SELECT Balance3 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = " +
                     QString::number(Scalar(kLots.arg("Account_No", "ACME Corp Lot 2024")))),
              0)
        << "sold whole";
    EXPECT_EQ(Scalar(kLots.arg("Qty", "ACME Corp Lot 2025")), 20);
    EXPECT_EQ(Scalar(kLots.arg("Qty", "ACME Corp Short 2026")), -22);
    EXPECT_EQ(Scalar(kLots.arg("Qty", "ACME Corp Owed 2026")), 15);
}

// The test support answers Yes only to the Post's own question, however the prompt that asks
// another Yes/No question ends: the question about a lot of another security, or the Post of
// rows dated in another year, is answered as the test says (by default No; the second time
// here, as a test that books such rows on purpose sets it).
TEST(DemoUserPrompterAnswers, YesOnlyToThePostsOwnQuestion) {
    const struct Case {
        const char* prompt;
        int answer;
    } cases[] = {
        {"Post 3 Transactions for Mar?", vb::vbYes},
        {"Post 2 Selected Transactions for month based on date of each transaction?", vb::vbYes},
        {"The balances of the years after 2026 will include what is booked in 2026 once the Quenmark year end "
         "is run again.\r\n\r\nPost 1 Transactions for Mar?",
         vb::vbYes},
        {"Sale of 10 UMBR (03/19/2026) into an account of another security:\r\n\"ACME Corp Lot 2024\" holds "
         "ACME.\r\n\r\nPost it into that account?",
         vb::vbNo},
        {"1 row to post is dated in another year than 2027:\r\n  03/20/2026 dp Interest 1.25: booked in Feb "
         "2027\r\nTo book a row in its own year, answer No and start Maravel on that year.\r\n\r\nPost 1 "
         "Transactions for Feb?",
         vb::vbNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        programtest::DemoUserPrompter prompter;
        prompter.AcceptAnyBox(); // the answers alone are under test here
        EXPECT_EQ(vb::MsgBox(c.prompt, vb::vbYesNoCancel), c.answer);
        prompter.post = vb::vbNo; // as a test says
        prompter.postIntoAnotherYear = vb::vbYes;
        const bool anotherYear = QString(c.prompt).contains("dated in another year");
        EXPECT_EQ(vb::MsgBox(c.prompt, vb::vbYesNoCancel),
                  anotherYear ? vb::vbYes : (c.answer == vb::vbYes ? vb::vbNo : c.answer));
    }
}

// A box the test support answers by its last rule (No, OK or Ignore) fails the test when the
// prompter ends, unless the test named it: counted, expected, answered by the test's own answer,
// or any box allowed. The Post's own questions are the test's by its answers to them.
TEST(DemoUserPrompterAnswers, ABoxNobodyNamedFailsTheTest) {
    const struct Case {
        const char* name;
        std::function<void(programtest::DemoUserPrompter&)> before, after;
        bool fails;
    } cases[] = {
        {"named by nobody", nullptr, nullptr, true},
        {"counted", nullptr, [](auto& p) { EXPECT_EQ(p.Count("Save the rows"), 1); }, false},
        {"counted by another text", nullptr, [](auto& p) { p.Count("Delete payee"); }, true},
        {"expected before it came", [](auto& p) { p.Expect("Save the rows"); }, nullptr, false},
        {"answered by the test",
         [](auto& p) { p.answer = [](const QString& q) { return q.startsWith("Save") ? int(vb::vbYes) : 0; }; },
         nullptr, false},
        {"the test's answer passes it on",
         [](auto& p) { p.answer = [](const QString&) { return 0; }; }, nullptr, true},
        {"any box allowed", [](auto& p) { p.AcceptAnyBox(); }, nullptr, false},
        {"forgotten by Clear", nullptr, [](auto& p) { p.Clear(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&c] {
            programtest::DemoUserPrompter prompter;
            if (c.before) c.before(prompter);
            EXPECT_EQ(vb::MsgBox("Post 3 Transactions for Mar?", vb::vbYesNo), vb::vbYes);
            vb::MsgBox("Save the rows not posted?", vb::vbYesNoCancel);
            if (c.after) c.after(prompter);
        };
        if (c.fails)
            EXPECT_NONFATAL_FAILURE(run(), "unexpected message box: Save the rows not posted?");
        else
            run();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, OwnSecurityRoad,
                         ::testing::Values(RoadEngine{db::Engine::SQLite, "SQLite"},
                                           RoadEngine{db::Engine::MariaDB, "MariaDB"}),
                         [](const ::testing::TestParamInfo<RoadEngine>& info) { return std::string(info.param.name); });
