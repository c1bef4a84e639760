// Which statement transaction a review row stands for does not change when the grid is
// sorted: look-alike rows keep their places in the statement as loaded, so what is typed on one
// of them is kept on its own line and posted for it. A kept line's place marks are outside
// input: a value out of range is told, not believed, and never makes a load wait on it.
// Driven through the running program's windows on each database engine.
#include "kept_rows.h"

#include "engine/readers/statement_readers.h"
#include "engine/record/statement_trn.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/record/trn_audit.h"
#include "engine/record/trn_matching.h"
#include "engine/readers/unposted_file.h"
#include "platform/grid/flex_grid.h"
#include "platform/vb/vb_number.h"
#include "splits/frmMVSplit.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_sell.h"
#include "support/cpu_clock.h"

#include <QDate>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <map>

using namespace mv;
using namespace keptrows;

namespace {

// A second "Transfer from savings", of 500.00, on the day of the statement's first.
const char* const kSecondTransfer = "<INVBANKTRAN>\n<STMTTRN>\n<TRNTYPE>CREDIT\n<DTPOSTED>20260302120000.000\n"
                                    "<TRNAMT>500.00\n<FITID>DEMO-INV-0090\n<NAME>Transfer from savings\n"
                                    "<MEMO>Deposit\n</STMTTRN>\n<SUBACCTFUND>CASH\n</INVBANKTRAN>\n";

class StatementIdentity : public KeptRowsOnEngine {
protected:
    void AddSecondTransfer() { AddToStatement(kSecondTransfer); }
    void AddToStatement(const char* bankTrn) {
        const QString path = Downloads("fx031526.ofx");
        QByteArray ofx = Read(path);
        const qsizetype at = ofx.indexOf("<INCOME>");
        ASSERT_GT(at, 0);
        ofx.insert(at, bankTrn);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ofx);
    }
    // The shown transfer row of the amount.
    static int Transfer(const QString& amount) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawName, r).startsWith("Transfer from savings") &&
                vb::Val(GetTrnCell(ColRawAmount, r).remove(',')) == vb::Val(amount))
                return r;
        return 0;
    }
    QString Kept() const { return QString::fromUtf8(Read(Downloads("fx031526.unp"))); }
    // The kept lines of the transfer of the amount, with the memo each carries.
    QStringList KeptTransfers(const QString& amount) const {
        QStringList memos;
        for (const QString& line : Kept().split("\r\n", Qt::SkipEmptyParts)) {
            const QStringList f = SplitUnpostedLine(line.startsWith(QChar(0xFEFF)) ? line.mid(1) : line, true);
            if (f.value(ColRawName).startsWith("Transfer from savings") && vb::Val(QString(f.value(ColRawAmount)).remove(',')) == vb::Val(amount))
                memos << ParseTypedCellsField(f.value(17)).value(QString::number(ColMemo)).toString();
        }
        return memos;
    }
    void SortOn(int col) {
        hands::ClickCell(Main()->grdMVTrn, 0, col - 1);
        hands::ChooseInNextPopup("Sort");
        hands::RightClickCell(Main()->grdMVTrn, 0, col - 1);
        hands::Settle();
    }
    // The kept file of the split: the two parts of the 2,500.00 (2,000.00 and 500.00) carry
    // its place, the 500.00 transfer its own.
    void CheckSplitKept() {
        QMap<QString, QStringList> places; // place -> amounts
        for (const QString& line : Kept().split("\r\n", Qt::SkipEmptyParts)) {
            const QStringList f = SplitUnpostedLine(line.startsWith(QChar(0xFEFF)) ? line.mid(1) : line, true);
            if (!f.value(ColRawName).startsWith("Transfer from savings")) continue;
            QString nth = "1";
            for (const QString& pair : f.value(19).split('&'))
                if (pair.startsWith("nth=")) nth = pair.mid(4);
            places[nth] << QString::number(vb::Val(QString(f.value(ColRawAmount)).remove(',')), 'f', 2);
        }
        ASSERT_EQ(places.size(), 2) << Kept().toStdString();
        for (QStringList& amounts : places)
            amounts.sort();
        EXPECT_EQ(places.value("1"), (QStringList{"2000.00", "500.00"})) << Kept().toStdString();
        EXPECT_EQ(places.value("2"), (QStringList{"500.00"})) << Kept().toStdString();
    }
    // The shown rows of the code not matched (the first, or all).
    static std::vector<int> RowsOfCode(const QString& code) {
        std::vector<int> rows;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && GetTrnCell(ColRawCode, r).trimmed() == code)
                rows.push_back(r);
        return rows;
    }
    // The ACME lots as the Split Sell window lists them: available, to sell, gain or loss.
    struct ListedLot {
        double available = 0, toSell = 0, gain = 0;
    };
    // Tools > Split Transaction... on the review row, FIFO clicked, the lots read, then OK or
    // Cancel.
    std::map<QString, ListedLot> SplitSellFifo(int row, bool ok) {
        std::map<QString, ListedLot> lots;
        bool shown = false;
        hands::WhenShown("frmMVSplitSecActList", [&](QWidget* window) {
            shown = true;
            EXPECT_TRUE(hands::ClickButton(window, "FIFO"));
            const vb::FlexGrid& g = *static_cast<frmMVSplitSecActList*>(window)->flexActList;
            for (int r = 1; r < g.Rows(); ++r)
                if (!g.RowHidden(r) && g.TextMatrix(r, LotName).startsWith("ACME"))
                    lots[g.TextMatrix(r, LotName).trimmed()] = {vb::Val(g.TextMatrix(r, LotQtyAvailable).remove(',')),
                                                                vb::Val(g.TextMatrix(r, LotQtyToSell).remove(',')),
                                                                vb::Val(g.TextMatrix(r, LotGainLoss).remove(','))};
            EXPECT_TRUE(hands::ClickButton(window, ok ? "OK" : "Cancel"));
        });
        hands::ClickCell(Main()->grdMVTrn, row - 1, ColDate - 1);
        EXPECT_TRUE(hands::ClickMenu(Main(), "Tools|Split Transaction..."));
        hands::Show(Main());
        EXPECT_TRUE(shown);
        return lots;
    }
    // Tools > Split Transaction... on the review row: its amount shared out over two lines.
    void SplitInTwo(int row, const QString& first, const QString& second) {
        bool shown = false;
        hands::WhenShown("frmMVSplit", [&](QWidget* window) {
            shown = true;
            auto* split = static_cast<frmMVSplit*>(window);
            hands::ReplaceInCell(split->grdSplitView, 0, 0, first);
            hands::ReplaceInCell(split->grdSplitView, 1, 0, second);
            EXPECT_TRUE(hands::ClickButton(window, "cmdMVSplit_1"));
        });
        hands::ClickCell(Main()->grdMVTrn, row - 1, ColDate - 1);
        ASSERT_TRUE(hands::ClickMenu(Main(), "Tools|Split Transaction..."));
        hands::Show(Main());
        ASSERT_TRUE(shown);
    }
    // A deposit the suite's user books by hand in the journal, as its entry window writes it.
    void HandBooksDeposit(const QString& day, double amount, int payNo = 0) {
        const qint32 next =
            qint32(BooksScalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026")) + 1;
        BooksExecute(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                             "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, -1, %4, "
                             "'%2', 2, %3, 0, 0, 0)")
                         .arg(next)
                         .arg(day)
                         .arg(QString::number(amount, 'f', 2))
                         .arg(payNo));
    }
    // A sale of ACME another copy or the suite's user books: one deposit of the amount with the
    // lot it sells and the shares sold, as the sale's memo keeps them.
    struct SoldPart {
        const char* lot;
        double shares;
        double amount;
    };
    void HandBooksSale(const QString& day, const SoldPart& part) {
        const qint32 next =
            qint32(BooksScalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026")) + 1;
        const qint32 memo =
            qint32(BooksScalar("SELECT COALESCE(MAX(Memo_No), 0) FROM Memos WHERE Entity_No = 1 AND Yr = 2026")) + 1;
        const qint32 lot = qint32(
            BooksScalar(QString("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = '%1'").arg(part.lot)));
        ASSERT_GT(lot, 0) << part.lot;
        const QString amount = QString::number(part.amount, 'f', 2);
        BooksExecute(QString("INSERT INTO Memos (Entity_No, Memo_No, Yr, Memos, Qty, Memo_Type, Inv_Trans, Tax_Basis, "
                             "Memo_Ptr) VALUES (1, %1, 2026, 'Sold Qty', %2, 14, 0, 0, 0)")
                         .arg(memo)
                         .arg(-part.shares));
        BooksExecute(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                             "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, -1, 0, "
                             "'%2', 2, %3, 0, 0, %4)")
                         .arg(next)
                         .arg(day, amount)
                         .arg(memo));
        BooksExecute(QString("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Amount, "
                             "Dis_Ptr) VALUES (1, 0, 2026, %1, 1, %2, -%3, 0)")
                         .arg(next)
                         .arg(lot)
                         .arg(amount));
    }
    // The shares of ACME the live transactions of the books sold.
    double SharesSold() {
        return BooksScalar("SELECT COALESCE(SUM(ABS(m.Qty)), 0) FROM Transactions t, Memos m WHERE t.Entity_No = 1 AND "
                           "t.Status > 0 AND m.Entity_No = t.Entity_No AND m.Yr = t.Yr AND m.Memo_No = t.InvMemo_No AND "
                           "m.Memo_Type = 14");
    }
    void SaleBookedMeanwhileIsNotPostedAgain(const QString& day, const std::vector<SoldPart>& parts, const char* told);
    void SplitRowsReadAgainAfterBookedByHand(const std::vector<double>& booked);
    void FeeAlikeButForItsId(bool typedFirst);
    double DepositsOf(const QString& dollars) {
        return BooksScalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND Status > 0 "
                           "AND Check_No < 0 AND ABS(ABS(Amount) - " +
                           dollars + ") < 0.005");
    }
};

} // namespace

// One window sorts on Deposit (the 500.00 comes first) and types on the 500.00; the next run
// declines the kept rows, types on the 2,500.00 and closes (Yes, should it ask to write over
// them). The kept file holds each transfer once with its own memo, and a Post of the rows loaded
// from it books each once.
TEST_P(StatementIdentity, ASortedLookAlikeKeepsItsOwnLineAndIsPostedForItself) {
    ASSERT_NO_FATAL_FAILURE(AddSecondTransfer());
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    ASSERT_LT(Transfer("2500.00"), Transfer("500.00")) << "the statement's order";
    SortOn(ColDeposit);
    if (Transfer("2500.00") < Transfer("500.00")) SortOn(ColDeposit); // the other way round
    ASSERT_GT(Transfer("2500.00"), Transfer("500.00")) << "sorted on Deposit";
    TypeMemo(Main(), Transfer("500.00"), "The small one");
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(KeptTransfers("500.00"), QStringList{"The small one"}) << Kept().toStdString();

    int writeOver = 0;
    prompter_.answer = [&](const QString& prompt) {
        if (prompt.contains(kOffer)) return int(vb::vbNo);
        if (prompt.contains(kWriteOver)) return ++writeOver, int(vb::vbYes);
        return 0;
    };
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    TypeMemo(Main(), Transfer("2500.00"), "The big one");
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(KeptTransfers("2500.00"), QStringList{"The big one"}) << Kept().toStdString();
    EXPECT_EQ(KeptTransfers("500.00"), QStringList{"The small one"}) << "untouched here: " << Kept().toStdString();

    prompter_.answer = [](const QString& prompt) { return prompt.contains(kOffer) ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    frmMVTrn* w = Main();
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (!ReviewGrid().RowHiddenAt(r) && IsPostChecked(r) &&
            !GetTrnCell(ColRawName, r).startsWith("Transfer from savings"))
            ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1));
    ASSERT_TRUE(IsPostChecked(Transfer("2500.00")));
    ASSERT_TRUE(IsPostChecked(Transfer("500.00")));
    prompter_.answer = nullptr;
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
    EXPECT_EQ(DepositsOf("2500"), 1);
    EXPECT_EQ(DepositsOf("500"), 1);
    EXPECT_EQ(BooksScalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Memos = 'The big one'"), 1);
}

// Two look-alikes, the first split in two parts (Tools > Split Transaction...), then sorted so
// that its part lies next to the other transfer and away from the row it was split from:
// the kept file keeps both parts with their own transfer, and so does the next save of the
// rows loaded back and sorted again.
TEST_P(StatementIdentity, SplitRowsKeepTheirTransactionThroughASort) {
    ASSERT_NO_FATAL_FAILURE(AddSecondTransfer());
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    const int big = Transfer("2500.00");
    ASSERT_GT(big, 0);
    TypeMemo(Main(), Transfer("500.00"), "The other one");
    // Tools > Split Transaction...: 2,000.00 and 500.00.
    bool shown = false;
    hands::WhenShown("frmMVSplit", [&](QWidget* window) {
        shown = true;
        auto* split = static_cast<frmMVSplit*>(window);
        hands::ReplaceInCell(split->grdSplitView, 0, 0, "2000");
        hands::ReplaceInCell(split->grdSplitView, 1, 0, "500");
        EXPECT_TRUE(hands::ClickButton(window, "cmdMVSplit_1"));
    });
    hands::ClickCell(Main()->grdMVTrn, big - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(Main(), "Tools|Split Transaction..."));
    hands::Show(Main());
    ASSERT_TRUE(shown);
    int parts = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (IsSplitAddedRow(r)) ++parts;
    ASSERT_EQ(parts, 1);
    SortOn(ColDeposit); // the 2,000.00 part last, next to the other transfer, away from its own row
    if (Transfer("2000.00") < Transfer("500.00")) SortOn(ColDeposit); // the other way round
    ASSERT_GT(Transfer("2000.00"), Transfer("500.00")) << "sorted on Deposit";
    ASSERT_NO_FATAL_FAILURE(Restart());
    const QString kept = Kept();
    // Both lines of the big transfer carry its place; the 500.00 is its own.
    ASSERT_NO_FATAL_FAILURE(CheckSplitKept());
    // Loaded back and sorted again, then kept again: the same.
    prompter_.answer = [](const QString& prompt) { return prompt.contains(kOffer) ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    // The part the split added is one transaction with the row it was split from, not with the
    // other transfer of 500.00.
    const std::vector<int> heads = StatementTrnHeads();
    int added = 0, other = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
        if (IsSplitAddedRow(r)) added = r;
        if (GetTrnCell(ColMemo, r) == "The other one") other = r;
    }
    ASSERT_GT(added, 0);
    ASSERT_GT(other, 0);
    EXPECT_EQ(heads[size_t(other)], other);
    EXPECT_NE(heads[size_t(added)], other);
    EXPECT_NE(heads[size_t(added)], added);
    SortOn(ColCharge);
    TypeMemo(Main(), RowNamed("Interest on cash balance"), "Touched");
    prompter_.answer = [](const QString& prompt) { return prompt.contains(kWriteOver) ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(CheckSplitKept());
}

// Place marks out of range on kept lines ("of" the like transactions of the statement, "nth"
// the line's place among them): the load tells which once, loads every row without them, and
// does not wait on them; the next save writes none of them back.
TEST_P(StatementIdentity, APlaceMarkOutOfRangeIsToldAndNotBelieved) {
    struct Case {
        const char* marks;
        const char* told;
    };
    const Case cases[] = {
        {"of=2147483647", "of=2147483647"},
        {"nth=2147483647", "nth=2147483647"},
        {"nth=3&of=2", "nth=3"},
        {"nth=-1", "nth=-1"},
        {"of=ten", "of=ten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marks);
        ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
        TypeMemo(Main(), RowNamed("Account maintenance fee"), "Ask the branch");
        ASSERT_NO_FATAL_FAILURE(Restart());
        QString kept = Kept();
        ASSERT_TRUE(kept.contains("Ask%20the%20branch")) << kept.toStdString();
        QStringList lines = kept.split("\r\n", Qt::SkipEmptyParts);
        bool marked = false;
        for (QString& line : lines)
            if (line.contains("Account maintenance fee")) {
                ASSERT_TRUE(line.endsWith("\"")) << line.toStdString();
                line.insert(line.size() - 1, QStringLiteral("&") + c.marks);
                marked = true;
            }
        ASSERT_TRUE(marked) << kept.toStdString();
        {
            QFile f(Downloads("fx031526.unp"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray bytes = (lines.join("\r\n") + "\r\n").toUtf8();
            if (!bytes.startsWith("\xEF\xBB\xBF")) bytes.prepend("\xEF\xBB\xBF"); // this version's own file
            f.write(bytes);
        }
        int told = 0;
        prompter_.answer = [&](const QString& prompt) {
            if (prompt.contains(kOffer)) return int(vb::vbYes);
            if (prompt.contains("out of range")) {
                ++told;
                EXPECT_TRUE(prompt.contains(c.told)) << prompt.toStdString();
                EXPECT_TRUE(prompt.contains("The row was loaded without it.")) << prompt.toStdString();
            }
            return 0;
        };
        const testsupport::CpuClock work;
        ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
        EXPECT_LT(work.ElapsedMs(), 20000) << "the load's own work, not the machine's load";
        EXPECT_EQ(told, 1) << prompter_.prompts.join("\n").toStdString();
        prompter_.Count("out of range"); // the box counted by `told`
        EXPECT_EQ(Shows(Main(), RowNamed("Account maintenance fee"), ColMemo).toStdString(), "Ask the branch");
        EXPECT_GT(RowNamed("Transfer from savings"), 0);
        TypeMemo(Main(), RowNamed("Interest on cash balance"), "And the rate");
        prompter_.answer = nullptr;
        ASSERT_NO_FATAL_FAILURE(Restart());
        kept = Kept();
        for (const QString& line : kept.split("\r\n", Qt::SkipEmptyParts))
            EXPECT_FALSE(SplitUnpostedLine(line, true).value(19).split('&').contains(c.told)) << line.toStdString();
        EXPECT_TRUE(kept.contains("Ask%20the%20branch")) << kept.toStdString();
        ASSERT_TRUE(QFile::remove(Downloads("fx031526.unp")));
    }
}

// The sale of 50 ACME split first in, first out (Lot 2024 x 40, Lot 2025 x 10); Split Sell opened
// again on the 10-share row leaves out the 40 shares the sale's other row takes: Lot 2024 has
// nothing to sell (and no gain or loss), FIFO proposes Lot 2025 again. A Post books the sale
// whole, over the two lots, with no row refused.
TEST_P(StatementIdentity, SplitSellLeavesOutWhatTheSalesOtherRowsTake) {
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031826.ofx")));
    frmMVTrn* w = Main();
    for (const char* code : {"by", "sl"}) {
        const std::vector<int> rows = RowsOfCode(code);
        ASSERT_EQ(rows.size(), 1u) << code;
        ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, rows[0], ColPayee, "Demo Brokerage"));
    }
    const auto first = SplitSellFifo(RowsOfCode("sl")[0], true);
    ASSERT_EQ(first.at("ACME Corp Lot 2024").toSell, 40);
    ASSERT_EQ(first.at("ACME Corp Lot 2025").toSell, 10);
    const double held2025 = first.at("ACME Corp Lot 2025").available;
    std::vector<int> sale = RowsOfCode("sl");
    ASSERT_EQ(sale.size(), 2u);
    const int tenShares = std::abs(vb::Val(GetTrnCell(ColQty, sale[0]))) == 10 ? sale[0] : sale[1];
    ASSERT_EQ(std::abs(vb::Val(GetTrnCell(ColQty, tenShares))), 10);

    const auto again = SplitSellFifo(tenShares, false);
    EXPECT_EQ(again.at("ACME Corp Lot 2024").available, 0) << "the other row takes all 40";
    EXPECT_EQ(again.at("ACME Corp Lot 2024").toSell, 0);
    EXPECT_EQ(again.at("ACME Corp Lot 2024").gain, 0);
    EXPECT_EQ(again.at("ACME Corp Lot 2025").available, held2025) << "this row's own lot is all there";
    EXPECT_EQ(again.at("ACME Corp Lot 2025").toSell, 10);

    prompter_.answer = nullptr;
    const int refusals = prompter_.Count("no longer checked:");
    for (int r : RowsOfCode("sl"))
        ASSERT_TRUE(IsPostChecked(r));
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
    EXPECT_EQ(prompter_.Count("no longer checked:"), refusals) << prompter_.prompts.join("\n").toStdString();
    EXPECT_NEAR(BooksScalar("SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND Status > 0 AND "
                            "Check_No < 0 AND Trans_Date >= '2026-03-19' AND Trans_Date < '2026-03-20'"),
                2995.00, 0.001);
    EXPECT_EQ(prompter_.Count("All transactions posted."), 1) << prompter_.prompts.join("\n").toStdString();
}

// This window splits the 2,500.00 transfer into 2,000.00 and 500.00 and keeps the rows; the
// suite's user books the transfer by hand, whole or in other parts. When the rows are read again
// the two parts come up matched with what booked it, and a Post of every row ticked books it no
// second time.
void StatementIdentity::SplitRowsReadAgainAfterBookedByHand(const std::vector<double>& booked) {
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    const int transfer = RowNamed("Transfer from savings");
    ASSERT_GT(transfer, 0);
    ASSERT_NO_FATAL_FAILURE(SplitInTwo(transfer, "2000", "500"));
    ASSERT_NO_FATAL_FAILURE(Restart());
    for (double amount : booked)
        ASSERT_NO_FATAL_FAILURE(HandBooksDeposit("2026-03-02", amount));
    prompter_.answer = [](const QString& prompt) { return prompt.contains(kOffer) ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    int parts = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (GetTrnCell(ColRawName, r).startsWith("Transfer from savings")) {
            ++parts;
            EXPECT_TRUE(IsRowMatched(r)) << GetTrnCell(ColDeposit, r).toStdString();
        }
    EXPECT_EQ(parts, 2);
    frmMVTrn* w = Main();
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && !IsPostChecked(r) &&
            ReviewGrid().CellTypeAt(ColPost, r) == vb::CellTypeCheckBox)
            ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1));
    prompter_.answer = nullptr;
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
    EXPECT_NEAR(BooksScalar("SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND Status > 0 AND "
                            "Check_No < 0 AND Trans_Date >= '2026-03-02' AND Trans_Date < '2026-03-03'"),
                2500.00, 0.001);
}
TEST_P(StatementIdentity, ARowsSplitComeUpMatchedWithTheTransactionBookedWhole) {
    SplitRowsReadAgainAfterBookedByHand({2500.00});
}
TEST_P(StatementIdentity, ARowsSplitComeUpMatchedWithTheTransactionBookedInOtherParts) {
    SplitRowsReadAgainAfterBookedByHand({1500.00, 1000.00});
}

// The sale split first in, first out (Lot 2024 x 40, Lot 2025 x 10), then the 10-share row
// given Lot 2024 by hand: the Post sells the 40 shares, and the box of refused rows says the lot
// was sold by another row of this window, not by another user or program.
TEST_P(StatementIdentity, ALotSoldByThisWindowsOwnRowIsToldSo) {
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031826.ofx")));
    frmMVTrn* w = Main();
    for (const char* code : {"by", "sl"})
        ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, RowsOfCode(code).at(0), ColPayee, "Demo Brokerage"));
    SplitSellFifo(RowsOfCode("sl")[0], true);
    std::vector<int> sale = RowsOfCode("sl");
    ASSERT_EQ(sale.size(), 2u);
    const int tenShares = std::abs(vb::Val(GetTrnCell(ColQty, sale[0]))) == 10 ? sale[0] : sale[1];
    ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboAccount, tenShares, ColAccount, "ACME Corp Lot 2024"));
    ASSERT_EQ(GetTrnCell(ColAccount, tenShares).trimmed().toStdString(), "ACME Corp Lot 2024");
    for (int r : RowsOfCode("sl"))
        if (!IsPostChecked(r)) ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1));
    prompter_.answer = nullptr;
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
    const QStringList boxes = prompter_.Named("no longer checked:");
    ASSERT_EQ(boxes.size(), 1) << prompter_.prompts.join("\n").toStdString();
    EXPECT_TRUE(boxes[0].contains("by another row of this window")) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains("another user or program")) << boxes[0].toStdString();
    // The lot given by hand holds fewer shares than the two rows sell: its check asked first.
    EXPECT_EQ(prompter_.Count("More sold than held in this account:"), 1) << prompter_.prompts.join("\n").toStdString();
}

// The suite's user books part of a statement transaction by hand after the statement was
// loaded here (a part of the transfer on its day, or the 40-share part of the sale, as another
// copy's split posts it). Nobody recorded it: a Post of the transaction whole does not book it,
// and the box names the booking as a possible part, with what is left to do.
TEST_P(StatementIdentity, ARowBookedInPartIsNotPostedWhole) {
    struct Case {
        const char* statement;
        const char* name;  // the row's name on the statement ("" for the sale)
        const char* day;   // its date in the books
        double bookedPart;
        const char* told;  // the part as the box tells it
        int payNo = 0;     // the payee the hand gives the part
    };
    const Case cases[] = {
        {"fx031526.ofx", "Transfer from savings", "2026-03-02", 2000.00, "2,000.00"},
        {"fx031826.ofx", "", "2026-03-19", 2396.00, "2,396.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ASSERT_NO_FATAL_FAILURE(Load(Downloads(c.statement)));
        frmMVTrn* w = Main();
        int row = 0;
        if (*c.name) {
            row = RowNamed(c.name);
        } else {
            for (const char* code : {"by", "sl"})
                ASSERT_NO_FATAL_FAILURE(
                    programtest::TypeIntoBox(w, w->cboPayee, RowsOfCode(code).at(0), ColPayee, "Demo Brokerage"));
            // Unsplit, given a lot by hand; No to selling more than it holds (a complete sale).
            row = RowsOfCode("sl").at(0);
            prompter_.answer = [](const QString& prompt) {
                return prompt.contains("More sold than held") ? int(vb::vbNo) : 0;
            };
            ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboAccount, row, ColAccount, "ACME Corp Lot 2025"));
            if (!IsPostChecked(row)) ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, row - 1, ColPost - 1));
        }
        ASSERT_GT(row, 0);
        const QString dayAfter = QDate::fromString(c.day, Qt::ISODate).addDays(1).toString(Qt::ISODate);
        const QString sumOfDay = QString("SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                         "Status > 0 AND Check_No < 0 AND Trans_Date >= '%1' AND Trans_Date < '%2'")
                                     .arg(c.day, dayAfter);
        const double before = BooksScalar(sumOfDay);
        ASSERT_NO_FATAL_FAILURE(HandBooksDeposit(c.day, c.bookedPart, c.payNo));
        // Only this row is posted (the sale with the buy before it, which its lots need).
        for (int r = 1; r <= ReviewGrid().DataRowCnt() && *c.name; ++r)
            if (!ReviewGrid().RowHiddenAt(r) && IsPostChecked(r) != (r == row))
                ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1));
        ASSERT_TRUE(IsPostChecked(row));
        prompter_.answer = nullptr;
        prompter_.Clear();
        ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
        EXPECT_NEAR(BooksScalar(sumOfDay) - before, c.bookedPart, 0.001) << "nothing beyond the part booked";
        const QStringList boxes = prompter_.Named("no longer checked:");
        ASSERT_EQ(boxes.size(), 1) << prompter_.prompts.join("\n").toStdString();
        EXPECT_TRUE(boxes[0].contains(c.told)) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains("the rest needs a new split")) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains("another user or program")) << boxes[0].toStdString();
        EXPECT_FALSE(IsRowPosted(row));
        ASSERT_NO_FATAL_FAILURE(Restart());
        QFile::remove(Downloads(QString(c.statement).replace(".ofx", ".unp")));
    }
}

// The transfer split in two (2,000.00 and 500.00); the suite's user books a 500.00 part by hand
// after the window read the books again (Match days): the window's two parts together with it
// would be 3,000.00 of 2,500.00, so the part that would go beyond is refused, and the books hold
// no more than the transfer.
TEST_P(StatementIdentity, SplitPartsAreNotPostedBeyondTheAmount) {
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    frmMVTrn* w = Main();
    const int transfer = RowNamed("Transfer from savings");
    ASSERT_GT(transfer, 0);
    ASSERT_NO_FATAL_FAILURE(SplitInTwo(transfer, "2000", "500"));
    const QString sumOfDay = "SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND Status > 0 AND "
                             "Check_No < 0 AND Trans_Date >= '2026-03-02' AND Trans_Date < '2026-03-03'";
    const double before = BooksScalar(sumOfDay);
    ASSERT_NO_FATAL_FAILURE(HandBooksDeposit("2026-03-02", 1000.00));
    MatchTransactions(0); // the books read again, as Options' Match days does
    std::vector<int> parts;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (GetTrnCell(ColRawName, r).startsWith("Transfer from savings") && !IsRowMatched(r)) parts.push_back(r);
    ASSERT_EQ(parts.size(), 2u) << "neither part is the 500.00 booked by hand";
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
        const bool part = std::find(parts.begin(), parts.end(), r) != parts.end();
        if (!ReviewGrid().RowHiddenAt(r) && ReviewGrid().CellTypeAt(ColPost, r) == vb::CellTypeCheckBox &&
            IsPostChecked(r) != part)
            ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1));
    }
    prompter_.answer = nullptr;
    prompter_.Clear();
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
    EXPECT_LE(BooksScalar(sumOfDay) - before, 2500.00 + 0.001);
    const QStringList boxes = prompter_.Named("no longer checked:");
    ASSERT_EQ(boxes.size(), 1) << prompter_.prompts.join("\n").toStdString();
    EXPECT_TRUE(boxes[0].contains("the rest needs a new split")) << boxes[0].toStdString();
}

// The sale of 50 ACME is loaded here; meanwhile another copy or the suite's user books it, in
// parts over the lots (first in, first out) or whole at its gross amount, on its day or on
// another. This window's Post of the sale unsplit (given a lot by hand) is refused in the box of
// refused rows: the books keep 50 shares sold, and no deposit beyond what was booked. Parts that
// add up to its amount are its booking, and the row is shown matched with them.
void StatementIdentity::SaleBookedMeanwhileIsNotPostedAgain(const QString& day, const std::vector<SoldPart>& parts,
                                                             const char* told) {
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031826.ofx")));
    frmMVTrn* w = Main();
    for (const char* code : {"by", "sl"})
        ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, RowsOfCode(code).at(0), ColPayee, "Demo Brokerage"));
    const int sale = RowsOfCode("sl").at(0);
    prompter_.answer = [](const QString& prompt) { return prompt.contains("More sold than held") ? int(vb::vbNo) : 0; };
    ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboAccount, sale, ColAccount, "ACME Corp Lot 2025"));
    // Only the sale is posted.
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (!ReviewGrid().RowHiddenAt(r) && ReviewGrid().CellTypeAt(ColPost, r) == vb::CellTypeCheckBox &&
            IsPostChecked(r) != (r == sale))
            ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1));
    const QString deposits = "SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND Status > 0 AND "
                             "Check_No < 0 AND Trans_Date >= '2026-03-19' AND Trans_Date < '2026-03-23'";
    const double before = BooksScalar(deposits);
    double booked = 0;
    for (const SoldPart& part : parts) {
        ASSERT_NO_FATAL_FAILURE(HandBooksSale(day, part));
        booked += part.amount;
    }
    ASSERT_EQ(SharesSold(), 50);
    prompter_.answer = nullptr;
    prompter_.Clear();
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
    EXPECT_EQ(SharesSold(), 50) << "the sale booked again";
    EXPECT_NEAR(BooksScalar(deposits) - before, booked, 0.001);
    EXPECT_FALSE(IsRowPosted(sale));
    const QStringList boxes = prompter_.Named("no longer checked:");
    ASSERT_EQ(boxes.size(), 1) << prompter_.prompts.join("\n").toStdString();
    EXPECT_TRUE(boxes[0].contains(told)) << boxes[0].toStdString();
}
TEST_P(StatementIdentity, ASaleBookedInPartsMeanwhileIsNotPostedWhole) {
    SaleBookedMeanwhileIsNotPostedAgain("2026-03-19", {{"ACME Corp Lot 2024", 40, 2396.00}, {"ACME Corp Lot 2025", 10, 599.00}},
                                        "is already in the books");
}
TEST_P(StatementIdentity, ASaleBookedWholeAtAnotherAmountIsNotPostedAgain) {
    // Nobody recorded it, and it is no booking of its amount: it is named as a possible part.
    SaleBookedMeanwhileIsNotPostedAgain("2026-03-19", {{"ACME Corp Lot 2025", 50, 3000.00}},
                                        "for 3,000.00, booked by another user or program and recorded for no "
                                        "statement transaction, may be a part");
}
TEST_P(StatementIdentity, ASaleBookedWholeAtAnotherAmountInALotThisProgramMadeIsNotPostedAgain) {
    // A lot this program makes names its security in Account_Desc only.
    BooksExecute("UPDATE Accounts SET Symbol = '', Account_Desc = 'ACME' WHERE Entity_No = 1 AND "
                 "Account_Name = 'ACME Corp Lot 2025'");
    SaleBookedMeanwhileIsNotPostedAgain("2026-03-19", {{"ACME Corp Lot 2025", 50, 3000.00}},
                                        "for 3,000.00, booked by another user or program and recorded for no "
                                        "statement transaction, may be a part");
}
TEST_P(StatementIdentity, ASaleBookedInPartsOnAnotherDayIsNotPostedWhole) {
    SaleBookedMeanwhileIsNotPostedAgain("2026-03-21", {{"ACME Corp Lot 2024", 40, 2396.00}, {"ACME Corp Lot 2025", 10, 599.00}},
                                        "is already in the books");
}

// Two fees alike in day, amount and texts but for their own IDs: one is posted alone; the other
// is given a memo (before the post, in a run whose rows are kept, or after it) and kept when the
// window closes. Loaded back from the kept file it comes up unmatched (the books' fee is its
// twin's) and unticked: the books cannot tell the twin's booking from its own under another name.
// Its tick asks, Yes, and its Post books it: the books end with both fees.
void StatementIdentity::FeeAlikeButForItsId(bool typedFirst) {
    ASSERT_NO_FATAL_FAILURE(AddToStatement("<INVBANKTRAN>\n<STMTTRN>\n<TRNTYPE>FEE\n<DTPOSTED>20260314120000.000\n"
                                           "<TRNAMT>-12.00\n<FITID>DEMO-INV-0091\n<NAME>Account maintenance fee\n"
                                           "<MEMO>Fee\n</STMTTRN>\n<SUBACCTFUND>CASH\n</INVBANKTRAN>\n"));
    const auto fees = [] {
        std::vector<int> rows;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawName, r).startsWith("Account maintenance fee"))
                rows.push_back(r);
        return rows;
    };
    const auto booked = [&] {
        return BooksScalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Status > 0 AND Check_No >= 0 AND "
                           "ABS(ABS(Amount) - 12) < 0.005 AND Trans_Date >= '2026-03-14' AND Trans_Date < '2026-03-15'");
    };
    // Only the row is ticked, and posted. (Its tick may ask of a booking that may be it: the user
    // knows it is the other fee, and says Yes.)
    const auto postOnly = [&](int row) {
        frmMVTrn* w = Main();
        prompter_.answer = [](const QString& prompt) {
            return prompt.contains("Tick it to be posted") ? int(vb::vbYes) : 0;
        };
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && ReviewGrid().CellTypeAt(ColPost, r) == vb::CellTypeCheckBox &&
                IsPostChecked(r) != (r == row))
                ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1));
        prompter_.answer = nullptr;
        ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
    };
    const auto typed = [&] {
        for (int r : fees())
            if (GetTrnCell(ColMemo, r) == "The second fee") return r;
        return 0;
    };
    const double before = booked();
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    ASSERT_EQ(fees().size(), 2u);
    if (typedFirst) {
        TypeMemo(Main(), fees()[1], "The second fee");
        ASSERT_NO_FATAL_FAILURE(Restart());
        prompter_.answer = [](const QString& prompt) { return prompt.contains(kOffer) ? int(vb::vbYes) : 0; };
        ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
        ASSERT_EQ(fees().size(), 2u);
    }
    int first = 0;
    for (int r : fees())
        if (GetTrnCell(ColMemo, r) != "The second fee") first = r;
    ASSERT_GT(first, 0);
    ASSERT_NO_FATAL_FAILURE(postOnly(first));
    ASSERT_TRUE(IsRowPosted(first));
    ASSERT_EQ(booked(), before + 1);
    if (!typedFirst) {
        int other = 0;
        for (int r : fees())
            if (!IsRowPosted(r)) other = r;
        ASSERT_GT(other, 0);
        TypeMemo(Main(), other, "The second fee");
    }
    prompter_.answer = [](const QString& prompt) { return prompt.contains(kWriteOver) ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Restart());

    prompter_.answer = [](const QString& prompt) { return prompt.contains(kOffer) ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    ASSERT_GT(typed(), 0) << "the kept fee";
    EXPECT_FALSE(IsRowMatched(typed())) << "matched with its twin's booking";
    // Alike in day and amount to its twin's booking, it comes up unticked, and its tick asks.
    EXPECT_FALSE(IsPostChecked(typed()));
    const int asked = prompter_.Count("Tick it to be posted");
    ASSERT_NO_FATAL_FAILURE(postOnly(typed()));
    EXPECT_EQ(prompter_.Count("Tick it to be posted"), asked + 1);
    EXPECT_EQ(booked(), before + 2) << "the books end with both fees";
}
TEST_P(StatementIdentity, AFeeAlikeButForItsIdComesBackUnbookedAfterItsTwinIsPosted) {
    FeeAlikeButForItsId(false);
}
TEST_P(StatementIdentity, AFeeAlikeButForItsIdTypedInAKeptRunComesBackUnbookedAfterItsTwinIsPosted) {
    FeeAlikeButForItsId(true);
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementIdentity, ::testing::Values(kOnSQLite, kOnMariaDB), EngineParamName);
