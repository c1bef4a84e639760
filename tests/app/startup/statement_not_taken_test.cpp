// Statements the books cannot take as they are: a bank's or card issuer's own OFX statement (its
// transactions carry none of the codes a row is posted by) and a statement in another currency
// than the books' US dollars. File > Open shows none of their rows and one box says why; nothing
// is ever booked from them. The control: the same transactions in a dollar statement load ticked
// and book once.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 3, 10), kFeeDay(2026, 3, 12);
const std::vector<Trn> kTrns = {
    {"DIRECTDEP", 50000, kDay, "NT-DEP-0310", "Transfer from savings"},
    {"FEE", -1200, kFeeDay, "NT-FEE-0312", "Account maintenance fee"},
};

enum class Kind { Bank, Card, Cad, BankBesideInvestment, Usd };

struct NotTakenCase {
    const char* what;
    Kind kind;
    const char* box;  // what the box says ("" for none)
    int rows;         // the rows shown
};
const NotTakenCase kCases[] = {
    {"BankStatement", Kind::Bank, "bank or card statement", 0},
    {"CardStatement", Kind::Card, "bank or card statement", 0},
    {"CanadianDollars", Kind::Cad, "is in CAD, not in the books' US dollars (USD)", 0},
    {"BankBesideTheInvestmentStatement", Kind::BankBesideInvestment, "bank or card statement", 2},
    {"UsDollars", Kind::Usd, "", 2},
};

class NotTaken : public ContentBooks,
                 public ::testing::WithParamInterface<std::tuple<db::Engine, NotTakenCase>> {
protected:
    // The transactions as a bank's (or card issuer's) own statement of the demo's account.
    QByteArray BankStatement(bool card) const {
        const QByteArray set = card ? "CREDITCARDMSGSRSV1" : "BANKMSGSRSV1";
        const QByteArray trnrs = card ? "CCSTMTTRNRS" : "STMTTRNRS", rs = card ? "CCSTMTRS" : "STMTRS";
        const QByteArray from = card ? "<CCACCTFROM>\n<ACCTID>DEMO-1001\n</CCACCTFROM>\n"
                                     : "<BANKACCTFROM>\n<BANKID>1\n<ACCTID>DEMO-1001\n<ACCTTYPE>CHECKING\n"
                                       "</BANKACCTFROM>\n";
        QByteArray text = "<" + set + ">\n<" + trnrs + ">\n<TRNUID>2001\n<STATUS>\n<CODE>0\n<SEVERITY>INFO\n</STATUS>\n<" +
                          rs + ">\n<CURDEF>USD\n" + from + "<BANKTRANLIST>\n<DTSTART>20260301\n<DTEND>20260315\n";
        for (const Trn& t : kTrns)
            text += QByteArray("<STMTTRN>\n<TRNTYPE>") + t.type + "\n<DTPOSTED>" +
                    t.day.toString("yyyyMMdd").toLatin1() + "\n<TRNAMT>" + Amount(t.cents).toLatin1() + "\n<FITID>" +
                    t.fitId + "-B\n<NAME>" + t.name + "\n</STMTTRN>\n";
        return text + "</BANKTRANLIST>\n<LEDGERBAL>\n<BALAMT>488.00\n<DTASOF>20260315\n</LEDGERBAL>\n</" + rs + ">\n</" +
               trnrs + ">\n</" + set + ">\n";
    }
    // The statement of the case, written as the demo's download.
    QString WriteCase(Kind kind) {
        const QString name = Write("nt0326", Format::Ofx, kTrns);
        if (kind == Kind::Usd) return name;
        QByteArray text = Read(Me().Downloads(name));
        const qsizetype investment = text.indexOf("<INVSTMTMSGSRSV1>"), end = text.indexOf("</OFX>");
        if (kind == Kind::Cad) {
            text.replace("<CURDEF>USD", "<CURDEF>CAD");
        } else if (kind == Kind::BankBesideInvestment) {
            text.insert(investment, BankStatement(false));
        } else {
            text = text.left(investment) + BankStatement(kind == Kind::Card) + text.mid(end);
        }
        for (const QString& path : {Me().Downloads(name), dir_.filePath("originals/" + name)}) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
            f.write(text);
        }
        return name;
    }
    int Booked() {
        return int(Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND "
                                 "Status > 0 AND Trans_Date >= '2026-03-10' AND Trans_Date < '2026-03-13'"));
    }
    int ShownRows() {
        int n = 0;
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r)) ++n;
        return n;
    }
};

TEST_P(NotTaken, OpenShowsNoRowItCannotBookAndSaysWhy) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    if (*c.box) answers_.push_back({c.box, vb::vbOK});
    const int before = Booked();
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, WriteCase(c.kind)));
    EXPECT_EQ(ShownRows(), c.rows) << Boxes().toStdString();
    if (*c.box) {
        EXPECT_EQ(Me().prompter.Count(c.box), 1) << Boxes().toStdString();
        // The box names the account and the file.
        const QStringList told = Me().prompter.Named(c.box);
        ASSERT_FALSE(told.isEmpty());
        EXPECT_TRUE(told.first().contains("DEMO-1001")) << told.first().toStdString();
        EXPECT_TRUE(told.first().contains("nt0326.ofx")) << told.first().toStdString();
    }
    // No row without a date or an amount, nor a raw type of the bank's.
    for (int r : ProgramUser::ReviewRows()) {
        EXPECT_TRUE(TrnCellDate(ColDate, r).isValid()) << r;
        EXPECT_NE(TrnCellNumber(ColDeposit, r) + TrnCellNumber(ColCharge, r), 0) << r;
    }
    EXPECT_EQ(Me().prompter.Count("Undefine Transaction code"), 0) << Boxes().toStdString();
    if (c.rows == 0) {
        EXPECT_EQ(Me().prompter.Count("No OFX transactions"), 0) << Boxes().toStdString();
        EXPECT_EQ(Booked(), before);
        return;
    }
    // The investment statement's rows come up ticked and book once each.
    const int deposit = RowOf(50000, kDay), fee = RowOf(-1200, kFeeDay);
    ASSERT_GT(deposit, 0);
    ASSERT_GT(fee, 0);
    EXPECT_TRUE(IsPostChecked(deposit));
    EXPECT_TRUE(IsPostChecked(fee));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_EQ(LiveOn(50000, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(-1200, kFeeDay), 1) << Boxes().toStdString();
    EXPECT_EQ(Booked(), before + 2);
}

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

INSTANTIATE_TEST_SUITE_P(Cases, NotTaken,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });

} // namespace
