// A trade books only into an account of its own security, on the demo's books through the running
// main window: a sale of a security the books do not hold yet is split over no lot unasked, a
// trade typed into a lot of another security is booked there only on the user's Yes, and a sale
// split over its own security's lots posts as it always did.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/post_checks.h"
#include "engine/posting_hooks.h"
#include "engine/reader_hooks.h"
#include "engine/stmt_context.h"
#include "engine/trn_codes.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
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

#include <memory>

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
    };
    static LotWindow SplitSell(frmMVTrn* w, int row, const QString& typedLot = {}, const QString& typedQty = {}) {
        LotWindow shown;
        hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
            auto* lots = static_cast<frmMVSplitSecActList*>(window);
            vb::FlexGrid& g = *lots->flexActList;
            shown.caption = lots->windowTitle();
            QStringList allocated;
            for (int r = 1; r < g.Rows(); ++r)
                if (!g.TextMatrix(r, LotQtyToSell).isEmpty())
                    allocated << g.TextMatrix(r, LotName).trimmed() + "=" + g.TextMatrix(r, LotQtyToSell);
            shown.allocated = allocated.join(", ");
            shown.remaining = lots->flexTotal->TextMatrix(1, LotQtyToSell);
            if (!typedLot.isEmpty()) {
                int lot = 0;
                for (int r = 1; r < g.Rows(); ++r)
                    if (!g.RowHidden(r) && g.TextMatrix(r, LotName).trimmed() == typedLot) lot = r;
                ASSERT_GT(lot, 0) << typedLot.toStdString();
                hands::TypeIntoCell(lots->flexActListView, lot - 1, LotQtyToSell, typedQty);
                hands::Settle();
            }
            EXPECT_TRUE(hands::ClickButton(lots, "OK"));
        });
        hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
        EXPECT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
        return shown;
    }

    void SaleOnAnotherSecuritysLot(int answer);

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
    const LotWindow shown = SplitSell(w, sale, "ACME Corp Lot 2024", "10");
    EXPECT_EQ(shown.caption.toStdString(), "Split Sell Transaction - Symbol UMBR not found");
    EXPECT_EQ(shown.allocated.toStdString(), "") << "nothing is put on another security's lot";
    EXPECT_EQ(shown.remaining.toStdString(), "10");
    ASSERT_EQ(GetTrnCell(ColAccount, sale).trimmed().toStdString(), "ACME Corp Lot 2024");
    ASSERT_TRUE(IsPostChecked(sale));

    prompter.Answer(vb::vbYes).Answer(answer);
    if (answer == vb::vbYes) prompter.Answer(vb::vbNo); // "All transactions posted." Exit? No
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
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
    const LotWindow shown = SplitSell(w, sale);
    EXPECT_EQ(shown.caption.toStdString(), "Split Sell Transaction - Symbol ACME");
    EXPECT_EQ(shown.allocated.toStdString(), "ACME Corp Lot 2024=40, ACME Corp Lot 2025=10");
    EXPECT_EQ(shown.remaining.toStdString(), "0");
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    ASSERT_EQ(prompter.Boxes().size(), 2u) << prompter.LastBox().prompt.toStdString();
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("All transactions posted.")) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 4);
    EXPECT_EQ(Scalar(kLots.arg("Qty", "ACME Corp Lot 2025")), 20);
}

INSTANTIATE_TEST_SUITE_P(Engines, OwnSecurityRoad,
                         ::testing::Values(RoadEngine{db::Engine::SQLite, "SQLite"},
                                           RoadEngine{db::Engine::MariaDB, "MariaDB"}),
                         [](const ::testing::TestParamInfo<RoadEngine>& info) { return std::string(info.param.name); });
