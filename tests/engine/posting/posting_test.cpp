// Posting checked review rows on both engines: cash postings, sales with lots, memo payees,
// the driver's files and dates, matched status rows, and a failure in the middle of a row.
#include "engine/readers/kept_file_names.h"
#include "posting_test_support.h"
#include "support/held_writer.h"

using namespace mv;
using postingtest::Posting;
using postingtest::RowSpec;

TEST_P(Posting, CashDepositWithMemoAndBalancesFromItsMonth) {
    testsupport::ScopedPrompter prompter;
    AddRow(Deposit());
    const Books before = Snapshot();
    PostTransactions(1, 1);
    ExpectBooksFollow(before, {Booked(Deposit())});
    EXPECT_EQ(Count("Transactions"), 1);
    EXPECT_EQ(Scalar("SELECT Check_No FROM Transactions"), -2);
    EXPECT_EQ(Scalar("SELECT Amount FROM Transactions"), 125.5);
    EXPECT_EQ(Scalar("SELECT Account_No FROM Transactions"), 20);
    EXPECT_EQ(Scalar("SELECT Journal_No FROM Transactions"), 5);
    EXPECT_EQ(Scalar("SELECT Dis_No FROM Transactions"), -1);
    EXPECT_EQ(Scalar("SELECT Mth FROM Transactions"), 3);
    EXPECT_EQ(Count("Distributions"), 1);
    EXPECT_EQ(Scalar("SELECT Line_No FROM Distributions WHERE Dis_No = 0"), 1);
    // Income is stored negative; the journal rises by the deposit; months before stay.
    EXPECT_EQ(Balance(20, 2), 0);
    for (int m = 3; m <= 12; ++m) {
        EXPECT_DOUBLE_EQ(Balance(20, m), -125.5) << m;
        EXPECT_DOUBLE_EQ(Balance(5, m), 125.5) << m;
    }
    EXPECT_EQ(GetTrnCell(ColPost, 1), "Posted");
    EXPECT_TRUE(ReviewGrid().RowHiddenAt(1));
    EXPECT_EQ(ExistingGrid().MaxRows(), 1);
    EXPECT_EQ(GetStatusText(), " 1 transactions posted");
}

// Between two runs another user gives the journal account an income code: the second run
// reads it again at its month pass, so the journal's change goes to the net-income total row
// with the income account's and the net-worth row is left as it was.
TEST_P(Posting, EachRunReadsTheJournalsCodeAgain) {
    testsupport::ScopedPrompter prompter;
    AddRow(Deposit());
    AddRow(Deposit());
    PostTransactions(1, 1);
    ASSERT_EQ(GetTrnCell(ColPost, 1), "Posted");
    Exec("UPDATE Accounts SET Account_Code = 20100 WHERE Entity_No = 1 AND Account_No = 5");
    const double netWorth = Balance(0, 3), netIncome = Balance(-1, 3);
    PostTransactions(2, 2);
    ASSERT_EQ(GetTrnCell(ColPost, 2), "Posted");
    EXPECT_DOUBLE_EQ(Balance(0, 3), netWorth) << "the journal's change went to the net-worth row";
    EXPECT_DOUBLE_EQ(Balance(-1, 3), netIncome);
}

// Rows posted together cost six statements each (the transaction row, its memo line and the
// four balance rows), the accounts read once per batch, and the books come out as row by row:
// rows into two accounts in turn keep each account's balances apart.
TEST_P(Posting, RowsOfABatchCostSixStatementsEachAndKeepTheirAccountsApart) {
    testsupport::ScopedPrompter prompter;
    const PostBatchLimits limits = GetPostBatchLimits();
    SetPostBatchLimits({100, 1e9});
    const int rows = 12;
    std::vector<Moved> posted;
    for (int r = 1; r <= rows; ++r) {
        RowSpec s = Deposit(QString::number(10 + r) + ".25");
        if (r % 2 == 0) {
            s.code = "wd";
            s.id = "Chg";
            s.deposit.clear();
            s.charge = QString::number(r) + ".50";
            s.account = "Fees";
            s.actNo = 30;
        }
        s.memo = "row " + QString::number(r);
        s.payNo = 1; // a listed payee: no memo payee is made
        AddRow(s);
        posted.push_back(Booked(s));
    }
    const Books before = Snapshot();
    // The first row into each account creates the year's balance rows: the rest is measured.
    PostTransactions(1, 2);
    CheckConnection();
    const qint64 statements = SQLConn().Statements();
    PostTransactions(3, rows);
    const qint64 used = SQLConn().Statements() - statements;
    SetPostBatchLimits(limits);
    ExpectBooksFollow(before, posted);
    EXPECT_EQ(Count("Transactions"), rows);
    EXPECT_EQ(Count("Distributions"), rows);
    double fees = 0, dividends = 0;
    for (int r = 1; r <= rows; ++r)
        (r % 2 == 0 ? fees : dividends) += r % 2 == 0 ? r + 0.5 : 10 + r + 0.25;
    for (int m = 3; m <= 12; ++m) {
        EXPECT_DOUBLE_EQ(Balance(30, m), fees) << m;
        EXPECT_DOUBLE_EQ(Balance(20, m), -dividends) << m;
        EXPECT_DOUBLE_EQ(Balance(5, m), dividends - fees) << m;
    }
    // The run's own: begin, the posting lock (a server's), two accounts read (each with its
    // balances), the highest number, commit, the journal's code read at the month pass's start
    // and the journal read again at its end; on a server also the batch's own rows read back
    // before the commit (what a lost commit answer is checked against); and the batch's payee
    // and two accounts each read once, to see they are still listed.
    EXPECT_LE(used, 6 * (rows - 2) + 12 + 3 + (GetParam() == db::Engine::MariaDB ? 2 : 0));
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM Transactions WHERE Amt_Currency = '$' AND Mth = 3 AND Journal_No = 5"),
        rows);
}

TEST_P(Posting, EmptyPayeeNumberPostsAMemoPayee) {
    testsupport::ScopedPrompter prompter;
    Exec("INSERT INTO MemoPayees (Entity_No, Memo_Pay_No, Yr, Memo_Pay_Name) VALUES (1, 4, 2004, 'Old')");
    AddRow(Deposit());
    PostTransactions(1, 1);
    EXPECT_EQ(Scalar("SELECT Pay_No FROM Transactions"), -5);
    db::Recordset rs(SQLConn());
    rs.Open("SELECT Memo_Pay_Name FROM MemoPayees WHERE Memo_Pay_No = 5");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Value(0).toString(), "ACME Corp");
}

TEST_P(Posting, ChargeCarriesItsCheckNumberAndALongMemoIsCut) {
    testsupport::ScopedPrompter prompter;
    RowSpec s = Deposit();
    s.code = "wd";
    s.id = "1043";
    s.deposit.clear();
    s.charge = "10.00";
    s.account = "Fees";
    s.actNo = 30;
    s.payNo = 7;
    QString memo;
    for (int i = 0; i < 100; ++i)
        memo += "word" + QString::number(i) + " ";
    s.memo = memo.trimmed(); // about 590 characters, single blanks
    AddRow(s);
    const Books before = Snapshot();
    PostTransactions(1, 1);
    ExpectBooksFollow(before, {Booked(s)});
    EXPECT_EQ(Scalar("SELECT Check_No FROM Transactions"), 1043);
    EXPECT_EQ(Scalar("SELECT Pay_No FROM Transactions"), 7);
    EXPECT_EQ(Count("Distributions"), 3);
    EXPECT_EQ(Scalar("SELECT MAX(LENGTH(Memos)) FROM Distributions") <= 255, true);
    EXPECT_DOUBLE_EQ(Balance(30, 3), 10);
    EXPECT_DOUBLE_EQ(Balance(5, 12), -10);
}

// A posted withdrawal whose remembered-payee key ends with its own check number is forgotten
// (that key never comes back); other withdrawals keep theirs.
TEST_P(Posting, APostedCheckForgetsAPayeeKeyEndingWithItsNumber) {
    testsupport::ScopedPrompter prompter;
    std::vector<QString> removed;
    TrnEngineHooks().removeRememberedPayee = [&](const QString& key) { removed.push_back(key); };
    const char* names[] = {"Check 1043", "Grocer"};
    for (const char* name : names) {
        RowSpec s = Deposit();
        s.code = "wd";
        s.id = "1043";
        s.deposit.clear();
        s.charge = "10.00";
        s.account = "Fees";
        s.actNo = 30;
        s.payNo = 7;
        const int row = AddRow(s);
        SetTrnCell(ColRawName, row, name);
    }
    PostTransactions(1, 2);
    EXPECT_EQ(Count("Transactions"), 2);
    EXPECT_EQ(removed, (std::vector<QString>{"wd--check 1043"}));
}

TEST_P(Posting, MemoLinesLimitedByTheOption) {
    testsupport::ScopedPrompter prompter;
    PostingHooks().numberofMemos = [] { return 2; };
    RowSpec s = Deposit();
    s.memo = QString(600, 'x');
    AddRow(s);
    PostTransactions(1, 1);
    EXPECT_EQ(Count("Distributions"), 2);
    EXPECT_EQ(Scalar("SELECT MAX(LENGTH(Memos)) FROM Distributions"), 255);
}

// A memo longer than a transaction's 100 lines (a 100 KB memo, or many short parts) is cut
// to its first 100 lines with one notice for the row; no line above 100 is written.
TEST_P(Posting, AMemoBeyondAHundredLinesIsCutWithOneNotice) {
    testsupport::ScopedPrompter prompter;
    QString parts; // 150 parts set apart by double blanks: 150 lines
    for (int i = 0; i < 150; ++i)
        parts += "part" + QString::number(i) + "  ";
    QString words; // about 100 KB of words: some 400 lines
    for (int i = 0; words.size() < 100000; ++i)
        words += "word" + QString::number(i) + " ";
    for (const QString& memo : {parts, words}) {
        RowSpec s = Deposit();
        s.memo = memo.trimmed();
        AddRow(s);
    }
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    PostTransactions(1, 2);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    for (const auto& box : prompter.Boxes())
        EXPECT_EQ(
            box.prompt,
            "The memo is longer than 100 lines of 255 characters: only its first 100 lines are posted.");
    EXPECT_EQ(Count("Transactions"), 2);
    EXPECT_EQ(Count("Distributions"), 200);
    EXPECT_EQ(Scalar("SELECT MAX(Line_No) FROM Distributions"), 100);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Line_No = 100 AND Dis_No = 0"), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Line_No = 100 AND Memos = 'part99'"), 1);
    EXPECT_EQ(GetTrnCell(ColPost, 1), "Posted");
    EXPECT_EQ(GetTrnCell(ColPost, 2), "Posted");
}

// Texts longer than the suite's columns are cut to them as they are read from a statement,
// the same on every database: a 400-character payee posts as a memo payee of 255 characters,
// with no box.
TEST_P(Posting, AnOverLongPayeeIsCutToItsColumnOnEveryDatabase) {
    testsupport::ScopedPrompter prompter; // no box is expected
    const QString longName = "Payer " + QString(400, 'x');
    // A statement reader's cell takes the column's width.
    SetCurrentTrnRow(BeginTrnRow());
    SetCellText(ColRawName, longName);
    SetCellText(ColRawComment, QString(300, 'c'));
    EXPECT_EQ(GetTrnCell(ColRawName, 1), longName.left(255));
    EXPECT_EQ(GetTrnCell(ColRawComment, 1).size(), 300); // a memo is cut into lines when posted
    ReviewGrid().SetMaxRows(0);
    RowSpec s = Deposit();
    s.payee = longName;
    AddRow(s);
    EXPECT_EQ(GetTrnCell(ColPayee, 1), longName.left(255));
    PostTransactions(1, 1);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(GetTrnCell(ColPost, 1), "Posted");
    db::Recordset rs(SQLConn());
    rs.Open("SELECT Memo_Pay_Name FROM MemoPayees");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Value(0).toString(), longName.left(255));
}

// A sale of 50 of the stock's 200 units for 600.00, its gain booked to account 50.
static RowSpec QuarterOfTheStockSold() {
    RowSpec s;
    s.code = "sl";
    s.id = "Dep";
    s.date = "03/20/2004";
    s.buySold = "03/20/2004";
    s.payee = "Broker";
    s.payNo = 3;
    s.deposit = "600.00";
    s.account = "ACME Stock";
    s.actNo = 40;
    s.qty = "50";
    s.symbol = "ACME";
    s.capGainActNo = 50;
    return s;
}

TEST_P(Posting, SellingAQuarterMakesASoldLot) {
    testsupport::ScopedPrompter prompter;
    AddRow(QuarterOfTheStockSold());
    const Books before = Snapshot();
    PostTransactions(1, 1);
    ExpectBooksFollow(before, {Sold(QuarterOfTheStockSold(), 500)}); // a quarter of 2,000.00
    ASSERT_EQ(Count("Transactions"), 1);
    EXPECT_EQ(Scalar("SELECT Account_No FROM Transactions"), 5);
    EXPECT_GT(Scalar("SELECT InvMemo_No FROM Transactions"), 0);
    // The security line carries a quarter of the cost, the gain line proceeds less basis.
    EXPECT_DOUBLE_EQ(Scalar("SELECT Amount FROM Distributions WHERE Account_No = 40"), -500);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Amount FROM Distributions WHERE Account_No = 50"), -100);
    EXPECT_EQ(Scalar("SELECT Memo_Type FROM Memos"), 14);
    // The held position keeps its type and three quarters of everything.
    EXPECT_EQ(Scalar("SELECT Format_Type FROM Accounts WHERE Account_No = 40"), 7);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 150);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Tax_Basis FROM Accounts WHERE Account_No = 40"), 1500);
    EXPECT_DOUBLE_EQ(Balance(40, 3), 1500);
    EXPECT_DOUBLE_EQ(Balance(50, 3), -100);
    EXPECT_DOUBLE_EQ(Balance(5, 3), 600);
    // The lot: 50 sold units, the sold format, in the index and after its parent in the chart.
    const double lot = Scalar("SELECT Account_No FROM Accounts WHERE Account_Name LIKE 'ACME Stock_sld%'");
    ASSERT_EQ(lot, 2) << "the lowest number the index leaves free";
    EXPECT_EQ(Scalar(QString("SELECT Format_Type FROM Accounts WHERE Account_No = %1").arg(lot)), 48);
    EXPECT_DOUBLE_EQ(Scalar(QString("SELECT Qty FROM Accounts WHERE Account_No = %1").arg(lot)), 50);
    EXPECT_DOUBLE_EQ(Scalar(QString("SELECT Last_Check_No FROM Accounts WHERE Account_No = %1").arg(lot)), 0);
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM AccountIdx WHERE Account_No = %1").arg(lot)), 1);
    EXPECT_EQ(Scalar(QString("SELECT Index_No FROM COAIdx WHERE Group_No = %1").arg(lot)), 2);
    EXPECT_EQ(Scalar("SELECT Account_Code FROM COAIdx WHERE Index_No = 0"), 3);
    // Double entry: the balances of the month add up to zero.
    EXPECT_NEAR(Scalar("SELECT SUM(Balance3) FROM Balances WHERE Account_No > 0") - 2000, 0, 0.001);
}

// A sold lot takes its place in the account index from the index as the posting unit reads
// it: another user adds an account ahead of the stock (the index moves down one) and holds it
// uncommitted while this copy posts the sale; the post waits for it, and the lot goes right after
// its stock in name order, every account once, the places contiguous.
TEST_P(Posting, ASoldLotIsPlacedInTheIndexAsStoredWhenAnotherUserAddedAnAccountMeanwhile) {
    testsupport::ScopedPrompter prompter;
    AddRow(QuarterOfTheStockSold());
    const qint32 count = ActIdxList[0];
    testsupport::ProgramWaitsLongForLocks waits;
    if (GetParam() == db::Engine::SQLite) {
        // The post waits for the other user's write lock, as the program's connections do.
        db::SetSQLiteBusyTimeout(std::chrono::seconds(30));
        SQLConn().Close();
        SQLConn().Open(Database().ConnectString(), GetParam());
    }
    {
        testsupport::HeldWriter hand(
            Database(),
            {"INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code) VALUES (1, 60, 'ACME "
             "Bonds', 1100)",
             "UPDATE AccountIdx SET Index_No = Index_No + 100 WHERE Entity_No = 1 AND Index_No > 0",
             "UPDATE AccountIdx SET Index_No = Index_No - 99 WHERE Entity_No = 1 AND Index_No > 100",
             "INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 60, 1)",
             QString("UPDATE AccountIdx SET Account_No = %1 WHERE Entity_No = 1 AND Index_No = 0")
                 .arg(count + 1)});
        PostTransactions(1, 1);
        hand.Join();
        EXPECT_EQ(hand.Error(), "");
        if (GetParam() == db::Engine::MariaDB) EXPECT_TRUE(hand.SawAWait()) << "the post never waited";
    }
    ASSERT_EQ(Count("Transactions"), 1)
        << (prompter.Boxes().empty() ? "" : prompter.LastBox().prompt.toStdString());
    const double lot = Scalar("SELECT Account_No FROM Accounts WHERE Account_Name LIKE 'ACME Stock_sld%'");
    ASSERT_GT(lot, 0);
    EXPECT_EQ(Scalar("SELECT Index_No FROM AccountIdx WHERE Account_No = 60"), 1);
    EXPECT_EQ(Scalar("SELECT Index_No FROM AccountIdx WHERE Account_No = 40"), 2);
    EXPECT_EQ(Scalar(QString("SELECT Index_No FROM AccountIdx WHERE Account_No = %1").arg(lot)), 3);
    EXPECT_EQ(Scalar("SELECT Account_No FROM AccountIdx WHERE Index_No = 0"), count + 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM AccountIdx WHERE Index_No > 0"), count + 2);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT Account_No) FROM AccountIdx WHERE Index_No > 0"), count + 2);
    EXPECT_EQ(Scalar("SELECT MAX(Index_No) FROM AccountIdx"), count + 2);
    // The list this copy keeps is the index as stored.
    ASSERT_EQ(ActIdxList[0], count + 2);
    EXPECT_EQ(ActIdxList[1], 60);
    EXPECT_EQ(ActIdxList[3], lot);
}

TEST_P(Posting, FailureMidRowLeavesNothingAndRetryStartsClean) {
    testsupport::ScopedPrompter prompter;
    AddRow(Deposit());
    RowSpec second = Deposit("10.00");
    second.payNo = 0;
    AddRow(second);
    int failures = 0;
    PostingHooks().faultPoint = [&](const char* point) {
        if (QString(point) == "balances" && failures++ == 0) throw std::runtime_error("disk went away");
    };
    // Row 1 fails after its number, memo payee, memo line and balances: Ignore leaves it out.
    prompter.Answer(vb::vbIgnore);
    PostTransactions(1, 1);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.contains("Posting Transactions in Row: 1"));
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("Distributions"), 0);
    EXPECT_EQ(Count("MemoPayees"), 0);
    EXPECT_EQ(Balance(20, 12), 0);
    EXPECT_EQ(Balance(5, 12), 0);
    EXPECT_NE(GetTrnCell(ColPost, 1), "Posted");
    EXPECT_FALSE(SQLConn().InTransaction());
    // Retry after a failure writes the row once.
    failures = 0;
    prompter.Answer(vb::vbRetry);
    const Books before = Snapshot();
    PostTransactions(1, 2);
    ExpectBooksFollow(before, {Booked(Deposit()), Booked(second)});
    EXPECT_EQ(Count("Transactions"), 2);
    EXPECT_EQ(Count("MemoPayees"), 2);
    EXPECT_DOUBLE_EQ(Balance(20, 12), -135.5);
    EXPECT_DOUBLE_EQ(Balance(5, 12), 135.5);
}

TEST_P(Posting, FailureInASaleRollsBackTheLotAndTheIndexInMemory) {
    testsupport::ScopedPrompter prompter;
    RowSpec s = QuarterOfTheStockSold();
    s.symbol.clear();
    AddRow(s);
    const auto indexBefore = ActIdxList;
    PostingHooks().faultPoint = [&](const char* point) {
        if (QString(point) == "position") throw std::runtime_error("late failure");
    };
    prompter.Answer(vb::vbIgnore);
    PostTransactions(1, 1);
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("Memos"), 0);
    EXPECT_EQ(Count("Accounts"), 5);
    EXPECT_EQ(Scalar("SELECT Account_Code FROM COAIdx WHERE Index_No = 0"), 2);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 200);
    EXPECT_EQ(ActIdxList, indexBefore);
}

TEST_P(Posting, AmountLimitRefusesBeforeANumberIsTaken) {
    testsupport::ScopedPrompter prompter;
    AddRow(Deposit());
    int month = 0;
    double total = 0, amount = 0;
    bool posted = true;
    ReviewGrid().SetCellRaw(ColDeposit, 1, "9000000000010.00");
    prompter.Answer(vb::vbOK);
    PostOneTransaction(1, 0, 20, 3, month, total, "dv", 0, posted, amount);
    EXPECT_FALSE(posted);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith(
        "The change in account balance will exceed transaction limits!"));
    EXPECT_EQ(Count("Transactions"), 0);
}

TEST_P(Posting, RenameUnpostedFileAndPostedDate) {
    testsupport::ScopedPrompter prompter;
    const QString file = QDir(ProgramFolder()).filePath("acct0412.ofx");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("OFXHEADER:100\r\n");
    }
    int failed = 0;
    SetTrnFileName(file, failed);
    ASSERT_EQ(failed, 0);
    SetBrokerAcctNo("X123");
    SetLastPostedDate(QDate(2004, 3, 1));
    QString savedUnposted, postedSection, postedDate;
    PostingHooks().renameFile = [] { return true; };
    PostingHooks().saveUnposted = [&](const QString& name) {
        savedUnposted = name;
        return true;
    };
    PostingHooks().savePostedDate = [&](const QString& section, const QString& date) {
        postedSection = section;
        postedDate = date;
    };
    AddRow(Deposit());
    RowSpec later = Deposit("1.00");
    later.date = "03/28/2004";
    AddRow(later);
    RowSpec left = Deposit("2.00");
    AddRow(left);
    UncheckPostRow(3);
    PostTransactions(1, 3);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(QDir(ProgramFolder()).filePath("acct0412.of9")));
    EXPECT_TRUE(GetTrnFileName().endsWith("acct0412.of9"));
    EXPECT_TRUE(savedUnposted.endsWith("acct0412.unp"));
    EXPECT_EQ(postedSection, "X123");
    EXPECT_EQ(postedDate, "03/28/2004");
    EXPECT_FALSE(ReviewGrid().RowHiddenAt(3));
    // Posting again while the archive is open archives nothing further.
    CheckPostRow(3);
    PostTransactions(1, 3);
    EXPECT_TRUE(GetTrnFileName().endsWith("acct0412.of9"));
    EXPECT_TRUE(savedUnposted.endsWith("acct0412.unp"));
    // A loaded unposted file, its archive and the names earlier versions chained on them keep
    // their rows in the statement's one unposted file.
    for (const char* name : {"acct0412.unp", "acct0412.un9", "acct0412.unp.unp", "acct0412.un9.unp"}) {
        QFile f(QDir(ProgramFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        SetTrnFileName(f.fileName(), failed);
        EXPECT_EQ(UnpostedFileName(), QDir(ProgramFolder()).filePath("acct0412.unp")) << name;
    }
}

TEST_P(Posting, NothingTickedAndNothingPostedWriteNoDate) {
    testsupport::ScopedPrompter prompter;
    bool dateSaved = false, unposted = false;
    PostingHooks().savePostedDate = [&](const QString&, const QString&) { dateSaved = true; };
    PostingHooks().saveUnposted = [&](const QString&) { return unposted = true; };
    prompter.Answer(vb::vbOK);
    PostTransactions(1, 1);
    EXPECT_EQ(prompter.LastBox().prompt, "No transactions exist to post.");
    AddRow(Deposit());
    UncheckPostRow(1);
    prompter.Answer(vb::vbOK);
    PostTransactions(1, 1);
    EXPECT_EQ(prompter.LastBox().prompt, "No transactions checked to be posted.");
    EXPECT_FALSE(unposted);
    // Ticked but invalid (no account number): the unposted file, yet no posted date; the row
    // is unticked and the user told why.
    SetTrnCell(ColActNo, 1, "0");
    SetTrnCell(ColPost, 1, "1");
    prompter.Answer(vb::vbOK);
    PostTransactions(1, 1);
    EXPECT_EQ(
        prompter.LastBox().prompt.toStdString(),
        "1 transaction checked to post was not posted and is no longer checked:\r\nRow 1 (03/15/2004 Dep "
        "125.50): it needs an account (the name Dividends was not taken: choose an account in its Account cell, or "
        "type a new name to add one).");
    EXPECT_FALSE(IsPostChecked(1));
    EXPECT_TRUE(unposted);
    EXPECT_FALSE(dateSaved);
    EXPECT_EQ(Count("Transactions"), 0);
}

TEST_P(Posting, ClrRowRewritesOnlyTheStatus) {
    testsupport::ScopedPrompter prompter;
    Exec("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, Status, "
         "Amount, "
         "Account_No, Dis_No, InvMemo_No) VALUES (1, 9, 2004, 3, 5, 101, 2, 4, 55.25, 30, 0, 0)");
    auto& e = ExistingGrid();
    e.SetMaxRows(1);
    e.SetCellRaw(15, 1, "9");
    e.SetCellRaw(ColMatchNo, 1, "1");
    RowSpec s = Deposit();
    s.status = "C";
    const int row = AddRow(s);
    SetTrnCell(ColMatchNo, row, "1");
    auto& g = ReviewGrid();
    g.SetBlockMode(false);
    g.SetCol(ColPost);
    g.SetRow(row);
    g.SetCellType(vb::CellTypeStaticText);
    g.SetText("Clr");
    PostingHooks().isRowMatched = [](int) { return true; };
    PostingHooks().isStatusMarked = [](int) { return true; };
    PostTransactions(1, 1);
    EXPECT_EQ(Count("Transactions"), 1);
    EXPECT_EQ(Scalar("SELECT Status FROM Transactions WHERE Trans_No = 9"), 2);
    EXPECT_EQ(Scalar("SELECT Amount FROM Transactions WHERE Trans_No = 9"), 55.25);
    EXPECT_EQ(Scalar("SELECT Check_No FROM Transactions WHERE Trans_No = 9"), 101);
    EXPECT_TRUE(g.RowHiddenAt(row));
    EXPECT_EQ(e.CellText(ColStatus, 1), "C");
}

// The statuses of all existing transactions of one match are written together: a failure
// in the second leaves the first as it was (Ignore), and Retry writes both.
TEST_P(Posting, MatchedStatusesAreOneUnitAndRetryRetries) {
    testsupport::ScopedPrompter prompter;
    for (int n : {9, 10})
        Exec(QString(
                 "INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                 "Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2004, 3, 5, 0, 2, 4, 5, 30, "
                 "0, 0)")
                 .arg(n));
    auto& e = ExistingGrid();
    e.SetMaxRows(2);
    e.SetCellRaw(15, 1, "9");
    e.SetCellRaw(15, 2, "10");
    e.SetCellRaw(ColMatchNo, 1, "1");
    e.SetCellRaw(ColMatchNo, 2, "1");
    RowSpec s = Deposit();
    const int row = AddRow(s);
    SetTrnCell(ColMatchNo, row, "1");
    auto& g = ReviewGrid();
    g.SetBlockMode(false);
    g.SetCol(ColPost);
    g.SetRow(row);
    g.SetCellType(vb::CellTypeStaticText);
    g.SetText("Clr");
    PostingHooks().isRowMatched = [](int) { return true; };
    PostingHooks().isStatusMarked = [](int) { return true; };
    int writes = 0;
    PostingHooks().faultPoint = [&](const char* point) {
        if (QString(point) == "status" && ++writes == 2) throw std::runtime_error("lock wait timeout");
    };
    prompter.Answer(vb::vbIgnore);
    PostTransactions(1, 1);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt.toStdString(),
              "Error: lock wait timeout  1004\r\nPosting Transactions in Row: 1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Status = 4"), 2);
    EXPECT_FALSE(g.RowHiddenAt(row));
    EXPECT_FALSE(SQLConn().InTransaction());
    // Retry runs the step again: both statuses are written.
    writes = 0;
    prompter.Answer(vb::vbRetry);
    PostTransactions(1, 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Status = 2"), 2);
    EXPECT_TRUE(g.RowHiddenAt(row));
    EXPECT_EQ(e.CellText(ColStatus, 2), "C");
}

// With AutoFillSecName the account named in a buy row is made before the row is checked for
// posting: a name the books hold already gets the first free numbered name (the qualifier
// SecNameQual kept at its end), an unknown name a new account; with the option to prompt the
// user is asked, and a refusal leaves the row unposted.
TEST_P(Posting, ResolveTypedAccountNumbersTakenNamesOrAsks) {
    testsupport::ScopedPrompter prompter;
    auto setOptions = [](int addSectoCOA) {
        PostingHooks().autoFillSecName = [] { return true; };
        PostingHooks().addSectoCOA = [addSectoCOA] { return addSectoCOA; };
        PostingHooks().secNameQual = [] { return QString("Brokerage"); };
    };
    setOptions(2);
    // Two ACME 100 lots exist already; the index is ordered by name.
    AddAccount(41, "ACME 100/Brokerage", 2701, 7);
    AddAccount(42, "ACME 100_#002/Brokerage", 2701, 7);
    Exec("DELETE FROM AccountIdx WHERE Index_No > 0");
    const int order[] = {41, 42, 40, 5, 50, 20, 30};
    for (int i = 0; i < 7; ++i)
        Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                 .arg(order[i])
                 .arg(i + 1));
    // The count row tells the index's length, as in the suite's books.
    Exec("UPDATE AccountIdx SET Account_No = 7 WHERE Index_No = 0");
    LoadActIdx();
    auto buy = [](const QString& account, const QString& symbol) {
        RowSpec s;
        s.code = "by";
        s.id = "Chg";
        s.date = "03/20/2004";
        s.buySold = "03/20/2004";
        s.payee = "Broker";
        s.payNo = 3;
        s.charge = "100.00";
        s.account = account;
        s.qty = "10";
        s.symbol = symbol;
        return s;
    };
    AddRow(buy("ACME 100/Brokerage", "ACME"));
    AddRow(buy("acme stock", "ACME"));
    AddRow(buy("Zeta Fund", "ZETA"));
    // A memo payee's buy (a payee without a number) gets its account made as well.
    RowSpec memo = buy("Umbra 03-20-2004", "UMBR");
    memo.payee = "Umbra Holdings";
    memo.payNo = 0;
    AddRow(memo);
    for (int r : {1, 2, 3, 4})
        ReviewGrid().SetCellRaw(ColActNo, r, "");
    PostTransactions(1, 4);
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Count("Transactions"), 4);
    const struct {
        int row;
        const char* name;
    } made[] = {{1, "ACME 100_#003/Brokerage"}, {2, "acme stock_#002"}, {3, "Zeta Fund"}, {4, "Umbra 03-20-2004"}};
    for (const auto& m : made) {
        SCOPED_TRACE(m.name);
        const double no =
            Scalar(QString("SELECT Account_No FROM Accounts WHERE Account_Name = '%1'").arg(m.name));
        ASSERT_TRUE(no >= 2 && no <= 6 && no != 5) << no << ": the lowest numbers the index leaves free";
        EXPECT_EQ(Scalar(QString("SELECT Account_Code FROM Accounts WHERE Account_No = %1").arg(no)), 2701);
        EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM AccountIdx WHERE Account_No = %1").arg(no)), 1);
        EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM COAIdx WHERE Group_No = %1").arg(no)), 1);
        EXPECT_EQ(GetTrnCell(ColActNo, m.row).trimmed().toDouble(), no);
    }

    // Prompting is the option: the three-button question; Cancel leaves the row unposted,
    // OK with the class chooser's Asset adds the account and posts the row.
    ResetBooks();
    setOptions(1);
    ReviewGrid().SetMaxRows(0);
    AddRow(buy("Omega & Sons", "OMG"));
    ReviewGrid().SetCellRaw(ColActNo, 1, "");
    {
        dialogtest::Driver<frmAlertB3> ask;
        ask.Then([](frmAlertB3* box) {
            // The label shows the name as typed: one ampersand.
            EXPECT_EQ(box->lblAlertB3->text().toStdString(),
                      "Account:\r\n     Omega & Sons\r\nnot found.\r\n\r\nAdd new account?");
            EXPECT_EQ(box->cmdAlertB3[3]->text().toStdString(), "&Chart of Accounts");
            box->cmdAlertB3[2]->click();
        });
        prompter.Answer(vb::vbOK); // the row not posted, as it has no account
        PostTransactions(1, 1);
    }
    EXPECT_TRUE(prompter.LastBox().prompt.endsWith(
        "it needs an account (the name Omega & Sons was not taken: choose an account in its Account cell, or type "
        "a new name to add one)."))
        << prompter.LastBox().prompt.toStdString();
    EXPECT_FALSE(IsPostChecked(1));
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Account_Name = 'Omega & Sons'"), 0);
    CheckPostRow(1);
    int offered = 0;
    RowAdditionHooks().selectClassBox = [&](int defaultChoice) {
        offered = defaultChoice;
        return 1;
    };
    {
        dialogtest::Driver<frmAlertB3> ask;
        ask.Then([](frmAlertB3* box) { box->cmdAlertB3[1]->click(); });
        PostTransactions(1, 1);
    }
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(Count("Transactions"), 1);
    EXPECT_EQ(Scalar("SELECT Account_Code FROM Accounts WHERE Account_Name = 'Omega & Sons'"), 2701);
}

// An account another user made after this program read its account index: the typed name is
// looked for among the accounts the books hold at posting, so the row gets the next numbered
// name, never a second account of the same name.
TEST_P(Posting, ATypedNameAnotherUserMadeMeanwhileIsNeverMadeTwice) {
    testsupport::ScopedPrompter prompter;
    PostingHooks().autoFillSecName = [] { return true; };
    PostingHooks().addSectoCOA = [] { return 2; };
    LoadActIdx();
    const qint32 held = ActIdxList.empty() ? 0 : ActIdxList[0];
    // The other user's account, last in name order.
    AddAccount(43, "Zulu Fund", 2701, 7);
    Exec(
        QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 43, %1)").arg(held + 1));
    Exec(QString("UPDATE AccountIdx SET Account_No = %1 WHERE Index_No = 0").arg(held + 1));
    RowSpec s;
    s.code = "by";
    s.id = "Chg";
    s.date = "03/20/2004";
    s.buySold = "03/20/2004";
    s.payee = "Broker";
    s.payNo = 3;
    s.charge = "100.00";
    s.account = "Zulu Fund";
    s.qty = "10";
    s.symbol = "ZULU";
    AddRow(s);
    ReviewGrid().SetCellRaw(ColActNo, 1, "");
    PostTransactions(1, 1);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(Count("Transactions"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Account_Name = 'Zulu Fund'"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Account_Name = 'Zulu Fund_#002'"), 1);
}

// The account typed in a row is added after the user's answer to "Add new account?": its place
// in the index, and whether the name is taken, are decided from the books then, not from the
// list read before the question. While the class box is up, another copy of the program renames
// the first account to the end of name order (moving its index entry as it does), or adds the
// very name typed.
TEST_P(Posting, AnAccountAddedFromARowTakesItsPlaceAsStoredAfterTheQuestion) {
    struct Case {
        const char* what;
        bool addsTheName; // else renames the first account
    };
    for (const Case c : {Case{"renames", false}, Case{"adds the name", true}}) {
        SCOPED_TRACE(c.what);
        ResetBooks();
        testsupport::ScopedPrompter prompter;
        PostingHooks().autoFillSecName = [] { return true; };
        PostingHooks().addSectoCOA = [] { return 1; };
        ReviewGrid().SetMaxRows(0);
        LoadActIdx();
        const qint32 held = ActIdxList.empty() ? 0 : ActIdxList[0];
        ASSERT_GE(held, 2);
        RowAdditionHooks().selectClassBox = [&](int) {
            if (c.addsTheName) {
                AddAccount(44, "Mmm Holdings", 2701, 7);
                const NamedActIdx index = ACTIDXSQLReadNamed();
                qint32 heldBy = 0;
                const qint32 place = ACTIDXPlaceOfName(index, "Mmm Holdings", 44, heldBy);
                // Through negative numbers: the places are a unique key at every row's update.
                Exec(QString("UPDATE AccountIdx SET Index_No = -(Index_No + 1) WHERE Entity_No = 1 AND "
                             "Index_No >= %1")
                         .arg(place));
                Exec("UPDATE AccountIdx SET Index_No = -Index_No WHERE Entity_No = 1 AND Index_No < 0");
                Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 44, %1)")
                         .arg(place));
                Exec(QString("UPDATE AccountIdx SET Account_No = %1 WHERE Index_No = 0").arg(held + 1));
            } else {
                const int first =
                    int(Scalar("SELECT Account_No FROM AccountIdx WHERE Entity_No = 1 AND Index_No = 1"));
                Exec(QString("UPDATE Accounts SET Account_Name = 'ZZZ Renamed' WHERE Entity_No = 1 AND "
                             "Account_No = %1")
                         .arg(first));
                Exec("UPDATE AccountIdx SET Index_No = -(Index_No - 1) WHERE Entity_No = 1 AND Index_No > 1");
                Exec(QString("UPDATE AccountIdx SET Index_No = %1 WHERE Entity_No = 1 AND Account_No = %2")
                         .arg(held)
                         .arg(first));
                Exec("UPDATE AccountIdx SET Index_No = -Index_No WHERE Entity_No = 1 AND Index_No < 0");
            }
            return 1;
        };
        RowSpec s;
        s.code = "by";
        s.id = "Chg";
        s.date = "03/20/2004";
        s.buySold = "03/20/2004";
        s.payee = "Broker";
        s.payNo = 3;
        s.charge = "100.00";
        s.account = "Mmm Holdings";
        s.qty = "10";
        s.symbol = "MMM";
        AddRow(s);
        ReviewGrid().SetCellRaw(ColActNo, 1, "");
        {
            dialogtest::Driver<frmAlertB3> ask;
            ask.Then([](frmAlertB3* box) { box->cmdAlertB3[1]->click(); });
            PostTransactions(1, 1);
        }
        EXPECT_EQ(Count("Transactions"), 1);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Account_Name = 'Mmm Holdings'"), 1)
            << "never a second account of the name another copy added";
        const NamedActIdx index = ACTIDXSQLReadNamed();
        for (qint32 i = 2; i <= index.Count(); ++i)
            EXPECT_FALSE(index.keys[size_t(i)] < index.keys[size_t(i - 1)])
                << "the index leaves name order at " << i << ": " << index.keys[size_t(i - 1)].toStdString()
                << ", " << index.keys[size_t(i)].toStdString();
        LoadActIdx();
        EXPECT_GT(FindActPosByName("Mmm Holdings"), 0);
        RowAdditionHooks().selectClassBox = nullptr;
    }
}

// Closing and opening codes on security accounts: what each posting does to the journal (5),
// the security account and the gain account (50), and the boxes it shows. Account 40 holds
// 200 shares at a cost and basis of 2,000.00; account 60 is a short position of 100 shares
// sold for 1,000.00 (a liability: its amounts are kept negated).
struct SecurityCase {
    const char* name;
    const char* code;
    const char* deposit;
    const char* charge;
    int account;
    const char* qty;
    double journal, security, gain; // change of month 3's balance
    const char* box;                // expected box text, or nullptr
    int newAccounts;                // accounts added (a partial sale adds its sold lot)
    double qtyAfter;                // the security account's Qty afterwards (negative: short)
    int formatAfter;                // its format type afterwards (48: sold stock)
};

TEST_P(Posting, SecurityCodesTable) {
    const SecurityCase cases[] = {
        {"complete sale", "sl", "2400.00", "", 40, "200", 2400, -2000, -400, nullptr, 0, 200, 48},
        {"more sold than owned", "sl", "2400.00", "", 40, "250", 2400, -2000, -400,
         "More sold than owned.\r\nSold:  250\r\nOwned:  200\r\nAssume complete sale with new quantity sold.",
         0, 250, 48},
        {"partial sale", "sl", "600.00", "", 40, "50", 600, -500, -100, nullptr, 1, 150, 7},
        {"return of capital", "rc", "100.00", "", 40, "", 100, -100, 0, nullptr, 0, 200, 7},
        {"purchase", "by", "", "500.00", 40, "40", -500, 500, 0, nullptr, 0, 240, 7},
        {"short sale", "ss", "300.00", "", 60, "30", 300, -300, 0, nullptr, 0, -130, 7},
        {"cover of the whole short", "cs", "", "900.00", 60, "100", -900, 1000, -100, nullptr, 0, -100, 48},
    };
    for (const SecurityCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBooks();
        AddAccount(60, "XYZ Short", 12701, 7);
        Exec("UPDATE Accounts SET Qty = -100, Tax_Basis = -1000, Cost_Basis = -1000, Account_Desc = 'XYZ', "
             "Date_Acquired = '2004-01-10 00:00:00' WHERE Account_No = 60");
        AddYearRow(60, "-1000, -1000, -1000, -100");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 60, 6)");
        Exec("UPDATE AccountIdx SET Account_No = 6 WHERE Index_No = 0");
        LoadActIdx();
        const double before[] = {Balance(5, 3), Balance(c.account, 3), Balance(50, 3)};
        const double total = Scalar("SELECT SUM(Balance3) FROM Balances WHERE Account_No > 0");
        testsupport::ScopedPrompter prompter;
        if (c.box) prompter.Answer(vb::vbOK);
        RowSpec s;
        s.code = c.code;
        s.id = QString(c.deposit).isEmpty() ? "Chg" : "Dep";
        s.date = "03/20/2004";
        s.buySold = "03/20/2004";
        s.payee = "Broker";
        s.payNo = 3;
        s.deposit = c.deposit;
        s.charge = c.charge;
        s.account = c.account == 40 ? "ACME Stock" : "XYZ Short";
        s.actNo = c.account;
        s.qty = c.qty;
        s.symbol = c.account == 40 ? "ACME" : "XYZ";
        s.capGainActNo = 50;
        AddRow(s);
        const Books books = Snapshot();
        PostTransactions(1, 1);
        ExpectBooksFollow(books, {{2004, 3, 5, c.journal, {{c.account, c.security}, {50, c.gain}}}});
        if (c.box) {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_EQ(prompter.Boxes()[0].prompt, c.box);
        } else {
            EXPECT_TRUE(prompter.Boxes().empty());
        }
        EXPECT_EQ(Count("Transactions"), 1);
        EXPECT_EQ(GetTrnCell(ColPost, 1), "Posted");
        EXPECT_DOUBLE_EQ(Balance(5, 3) - before[0], c.journal);
        EXPECT_DOUBLE_EQ(Balance(c.account, 3) - before[1], c.security);
        EXPECT_DOUBLE_EQ(Balance(50, 3) - before[2], c.gain);
        EXPECT_NEAR(Scalar("SELECT SUM(Balance3) FROM Balances WHERE Account_No > 0") - total, 0, 0.001)
            << "double entry";
        EXPECT_EQ(Count("Accounts"), 6 + c.newAccounts);
        EXPECT_DOUBLE_EQ(Scalar(QString("SELECT Qty FROM Accounts WHERE Account_No = %1").arg(c.account)),
                         c.qtyAfter);
        EXPECT_EQ(Scalar(QString("SELECT Format_Type FROM Accounts WHERE Account_No = %1").arg(c.account)),
                  c.formatAfter);
    }
}

TEST_P(Posting, RowMonthOptionPostsEachRowInItsOwnMonth) {
    testsupport::ScopedPrompter prompter;
    PostingHooks().postMonth = [] { return 2; };
    RowSpec feb = Deposit("10.00");
    feb.date = "02/10/2004";
    AddRow(feb);
    RowSpec apr = Deposit("5.00");
    apr.date = "04/05/2004";
    AddRow(apr);
    const Books before = Snapshot();
    PostTransactions(1, 2);
    ExpectBooksFollow(before, {Booked(feb, 2), Booked(apr, 4)});
    EXPECT_EQ(Scalar("SELECT Mth FROM Transactions WHERE Amount = 10"), 2);
    EXPECT_EQ(Scalar("SELECT Mth FROM Transactions WHERE Amount = 5"), 4);
    EXPECT_DOUBLE_EQ(Balance(20, 1), 0);
    EXPECT_DOUBLE_EQ(Balance(20, 2), -10);
    EXPECT_DOUBLE_EQ(Balance(20, 3), -10);
    EXPECT_DOUBLE_EQ(Balance(20, 4), -15);
    EXPECT_DOUBLE_EQ(Balance(5, 3), 10);
    EXPECT_DOUBLE_EQ(Balance(5, 12), 15);
    // By the selected month (the default) both rows go into March.
    ResetBooks();
    AddRow(feb);
    AddRow(apr);
    PostTransactions(1, 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Mth = 3"), 2);
    EXPECT_DOUBLE_EQ(Balance(20, 2), 0);
    EXPECT_DOUBLE_EQ(Balance(20, 3), -15);
}

TEST_P(Posting, RowMonthOptionPostsByTheFiscalMonth) {
    testsupport::ScopedPrompter prompter;
    PostingHooks().postMonth = [] { return 2; };
    // A fiscal year from July: July is month 1, January month 7, June month 12.
    FiscalMonths = "JulAugSepOctNovDecJanFebMarAprMayJun2004";
    struct Case {
        const char* date;
        const char* amount;
        int month;
    } cases[] = {{"07/10/2003", "1.00", 1}, {"01/05/2004", "2.00", 7}, {"06/30/2004", "3.00", 12}};
    for (const auto& c : cases) {
        RowSpec row = Deposit(c.amount);
        row.date = c.date;
        AddRow(row);
    }
    PostTransactions(1, 3);
    ResetCalendar();
    for (const auto& c : cases)
        EXPECT_EQ(Scalar(QString("SELECT Mth FROM Transactions WHERE Amount = %1").arg(c.amount)), c.month)
            << c.date;
    EXPECT_DOUBLE_EQ(Balance(20, 1), -1);
    EXPECT_DOUBLE_EQ(Balance(20, 7), -3);
    EXPECT_DOUBLE_EQ(Balance(20, 12), -6);
}

TEST_P(Posting, UpdatePriceSetsThePositionsPriceOnlyWhenOn) {
    struct Case {
        const char* what;
        const char* code;
        const char* amount;
        const char* qty;
        double price;       // Accounts.Price with the option on (per share)
        bool evalDate;      // the trade's date becomes the evaluation date
        bool balancesPrice; // the month's Balances price follows
    } cases[] = {
        // 1,500 for 100 shares: 15.00; a buy leaves the evaluation date alone.
        {"buy", "by", "1500.00", "100", 15, false, true},
        // 600 for 50 of 200 shares: the Accounts row only, then the sold lot.
        {"partial sale", "sl", "600.00", "50", 12, true, false},
        // 3,000 for all 200 shares.
        {"complete sale", "sl", "3000.00", "200", 15, true, true},
    };
    for (const auto& c : cases)
        for (bool on : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (on ? " on" : " off"));
            ResetBooks();
            testsupport::ScopedPrompter prompter;
            PostingHooks().updatePrice = [on] { return on; };
            RowSpec s;
            s.code = c.code;
            const bool buy = s.code == "by";
            s.id = buy ? "Chg" : "Dep";
            (buy ? s.charge : s.deposit) = c.amount;
            s.date = "03/20/2004";
            s.buySold = "03/20/2004";
            s.payee = "Broker";
            s.payNo = 3;
            s.account = "ACME Stock";
            s.actNo = 40;
            s.qty = c.qty;
            s.symbol = "ACME";
            s.capGainActNo = 50;
            AddRow(s);
            PostTransactions(1, 1);
            ASSERT_EQ(Count("Transactions"), 1);
            EXPECT_DOUBLE_EQ(Scalar("SELECT Price FROM Accounts WHERE Account_No = 40"), on ? c.price : 0);
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Account_No = 40 AND "
                             "Evaluation_Date >= '2004-03-20' AND Evaluation_Date < '2004-03-21'"),
                      on && c.evalDate ? 1 : 0);
            EXPECT_DOUBLE_EQ(Scalar("SELECT Price3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"),
                             on && c.balancesPrice ? c.price : 0);
            if (std::string(c.what) == "partial sale") {
                // The lot and its place in the chart are the same either way.
                const double lot =
                    Scalar("SELECT Account_No FROM Accounts WHERE Account_Name LIKE 'ACME Stock_sld%'");
                ASSERT_EQ(lot, 2) << "the lowest number the index leaves free";
                EXPECT_EQ(Scalar(QString("SELECT Index_No FROM COAIdx WHERE Group_No = %1").arg(lot)), 2);
            }
        }
}

TEST_P(Posting, TooLargeSecurityBalanceRefusesTheWholeRow) {
    testsupport::ScopedPrompter prompter;
    QString set = "UPDATE Balances SET Balance3 = 9000000000000";
    for (int m = 4; m <= 12; ++m)
        set += QString(", Balance%1 = 9000000000000").arg(m);
    Exec(set + " WHERE Account_No = 40");
    RowSpec s;
    s.code = "by";
    s.id = "Chg";
    s.date = "03/20/2004";
    s.buySold = "03/20/2004";
    s.payee = "Broker";
    s.payNo = 3;
    s.charge = "500.00";
    s.account = "ACME Stock";
    s.actNo = 40;
    s.qty = "40";
    s.symbol = "ACME";
    AddRow(s);
    prompter.Answer(vb::vbOK).Answer(vb::vbOK).Answer(vb::vbIgnore);
    PostTransactions(1, 1);
    ASSERT_EQ(prompter.Boxes().size(), 3u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, " Entry Too Large ");
    EXPECT_EQ(prompter.Boxes()[1].prompt.toStdString(),
              "Verify Balances for account:\r\nACME Stock (40)\r\nfor Mar");
    EXPECT_TRUE(prompter.Boxes()[2].prompt.contains("Posting Transactions in Row: 1"));
    // Nothing of the row stays: no transaction, no lines, no journal change, the position as it was.
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("Distributions"), 0);
    EXPECT_EQ(Count("Memos"), 0);
    EXPECT_DOUBLE_EQ(Balance(5, 3), 0);
    EXPECT_DOUBLE_EQ(Balance(40, 3), 9000000000000);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 200);
    EXPECT_NE(GetTrnCell(ColPost, 1), "Posted");
}

// The account list learns of changed and added accounts: a position change asks for a
// rebuild, a new account only for an extension unless a rebuild is pending.
TEST_P(Posting, PositionChangesMarkTheAccountList) {
    testsupport::ScopedPrompter prompter;
    SysSettings[67] = 0;
    ActListChanged();
    EXPECT_EQ(SysSettings[67], 3);
    ActListChanged();
    EXPECT_EQ(SysSettings[67], 3);
    InvalidateActList();
    ActListChanged();
    EXPECT_EQ(SysSettings[67], 1);
    SysSettings[67] = 0;
    RowSpec s;
    s.code = "by";
    s.id = "Chg";
    s.date = "03/20/2004";
    s.buySold = "03/20/2004";
    s.payee = "Broker";
    s.payNo = 3;
    s.charge = "500.00";
    s.account = "ACME Stock";
    s.actNo = 40;
    s.qty = "40";
    s.symbol = "ACME";
    AddRow(s);
    PostTransactions(1, 1);
    ASSERT_EQ(Count("Transactions"), 1);
    EXPECT_EQ(SysSettings[67], 1);
}

// An account outside the account index is posted all the same, after the index warning
// (once per account); the month's position is the Balances row's even when it is all zero.
TEST_P(Posting, PositionAccountOutsideTheIndexWarnsAndBalancesColumnsRule) {
    testsupport::ScopedPrompter prompter;
    AddAccount(70, "Old Fund", 2701, 7);
    Exec("UPDATE Accounts SET Qty = 100, Tax_Basis = 900, Cost_Basis = 900 WHERE Account_No = 70");
    Exec("INSERT INTO Balances (Entity_No, Account_No, Yr, Balance3) VALUES (1, 70, 2004, 0)");
    AddAccount(71, "New Fund", 2701, 7);
    Exec("UPDATE Accounts SET Qty = 10 WHERE Account_No = 71");
    CurMonthNo = 3;
    prompter.Answer(vb::vbOK);
    LoadPositionAccount(70, 0);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Account ( 70) not in index.\r\n\r\nRun Rebuild Account Index.");
    EXPECT_EQ(CurAct.Budget[3], 0); // the Balances row says the position is empty
    EXPECT_EQ(CurAct.Budget[0], 0);
    LoadPositionAccount(70, 0); // no second warning
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    prompter.Answer(vb::vbOK);
    LoadPositionAccount(71, 0);
    EXPECT_EQ(CurAct.Budget[3], 10); // no Balances row this year: the account's own values
}

// A total row that would go beyond the largest balance refuses the cash row whole: the
// account, the journal and both total rows stay as they were.
TEST_P(Posting, TooLargeTotalRowRefusesACashRow) {
    testsupport::ScopedPrompter prompter;
    QString bal = "INSERT INTO Balances (Entity_No, Account_No, Yr";
    QString vals = "VALUES (1, -1, 2004";
    for (int m = 0; m <= 12; ++m) {
        bal += QString(", Balance%1").arg(m);
        vals += ", 9000000000000";
    }
    Exec(bal + ") " + vals + ")");
    AddRow(Deposit());
    const Books before = Snapshot();
    prompter.Answer(vb::vbOK).Answer(vb::vbIgnore);
    PostTransactions(1, 1);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt.toStdString(),
              "Verify Balances for account:\r\nNet Income (-1)\r\nfor Mar");
    EXPECT_TRUE(prompter.Boxes()[1].prompt.contains("Posting Transactions in Row: 1"));
    EXPECT_EQ(Count("Transactions"), 0);
    EXPECT_EQ(Count("Distributions"), 0);
    ExpectBooksFollow(before, {});
    EXPECT_DOUBLE_EQ(Balance(-1, 12), 9000000000000);
}

// The archive step never deletes or writes over an archive that is there already (another
// copy's post made it), never loses the statement, and tells plainly what it found: the same
// statement of the same account downloaded again with other bytes is told as such, a statement
// of another account as another statement; the rows left are kept in every case.
TEST_P(Posting, ArchivingNeverLosesTheStatementOrAnArchive) {
    enum Archive { None, SameBytes, OtherBytes, Folder, SameAccount, OtherAccount };
    struct Case {
        const char* name;
        Archive archive;      // what the archive's name holds before the post
        bool statementGone;   // another copy's post (or the user) moved the statement
        const char* told;     // the start of the one plain box ("" for none)
        bool statementStays;  // the statement is still under its own name
        bool pointsAtArchive; // the window goes on with the archive's name
        bool rowLeft = true;  // a row not ticked stays: the box says where it is kept
    };
    const Case cases[] = {
        {"nothing in the way", None, false, "", false, true},
        {"archived by another copy", SameBytes, true, "This statement was archived already", false, true},
        {"moved away, no archive", None, true, "The statement file is no longer there", false, false},
        {"archived by another copy, every row posted", SameBytes, true, "This statement was archived already",
         false, true, false},
        {"moved away, every row posted", None, true, "The statement file is no longer there", false, false,
         false},
        {"downloaded again, same statement", SameBytes, false, "", false, true},
        {"another statement's archive", OtherBytes, false, "An archive of another statement", true, false},
        {"a folder on the archive's name", Folder, false, "An archive of another statement", true, false},
        {"downloaded again, the same account's statement with other bytes", SameAccount, false,
         "This statement was downloaded again after it was archived", true, false},
        {"another account's statement of this name", OtherAccount, false, "An archive of another statement",
         true, false},
    };
    // The statements of an account name it (the archive of another account another one).
    const auto ofx = [](const char* account, const char* server) {
        return QByteArray("OFXHEADER:100\r\n<OFX><SIGNONMSGSRSV1><SONRS><DTSERVER>") + server +
               "</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>" + account +
               "\r\n</BANKACCTFROM></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
    };
    const QByteArray accountStatement = ofx("0412", "20260318120000");
    const QByteArray archivedBytes[] = {QByteArray(),
                                        QByteArray(),
                                        "OFXHEADER:100\r\nother\r\n",
                                        QByteArray(),
                                        ofx("0412", "20260318090000"),
                                        ofx("7777", "20260318090000")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBooks();
        QDir folder(ProgramFolder());
        const QString sub = folder.filePath(QString("case%1").arg(&c - cases));
        ASSERT_TRUE(folder.mkpath(sub));
        const QString file = QDir(sub).filePath("acct0412.ofx");
        const QString archived = QDir(sub).filePath("acct0412.of9");
        const auto write = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        const bool accounts = c.archive == SameAccount || c.archive == OtherAccount;
        const QByteArray statementBytes = accounts ? accountStatement : QByteArray("OFXHEADER:100\r\n");
        ASSERT_NO_FATAL_FAILURE(write(file, statementBytes));
        int failed = 0;
        SetTrnFileName(file, failed);
        if (c.archive == SameBytes) ASSERT_NO_FATAL_FAILURE(write(archived, statementBytes));
        if (c.archive == OtherBytes || accounts)
            ASSERT_NO_FATAL_FAILURE(write(archived, archivedBytes[c.archive]));
        if (c.archive == Folder) ASSERT_TRUE(QDir().mkpath(archived + "/inside"));
        if (c.statementGone) QFile::remove(file);
        PostingHooks().renameFile = [] { return true; };
        QString unposted;
        PostingHooks().saveUnposted = [&](const QString& name) {
            unposted = name;
            return true;
        };
        testsupport::ScopedPrompter prompter;
        if (*c.told) prompter.Answer(vb::vbOK);
        AddRow(Deposit());
        if (c.rowLeft) {
            AddRow(Deposit());
            SetTrnCell(ColPost, 2, "0");
        }
        PostTransactions(1, 1);
        EXPECT_EQ(Count("Transactions"), 1);
        ASSERT_EQ(prompter.Boxes().size(), *c.told ? 1u : 0u);
        if (*c.told) {
            const auto& box = prompter.Boxes()[0];
            EXPECT_TRUE(box.prompt.startsWith(c.told)) << box.prompt.toStdString();
            // Where rows not posted are kept is said only when some are.
            if (!box.prompt.startsWith("An archive of another statement") &&
                !box.prompt.startsWith("This statement was downloaded again"))
                EXPECT_EQ(box.prompt.contains("The transactions not posted are kept beside it."), c.rowLeft)
                    << box.prompt.toStdString();
            EXPECT_EQ(box.buttonsCode(), vb::vbOKOnly) << "a plain message, no Abort";
        }
        EXPECT_EQ(QFileInfo::exists(file), c.statementStays);
        if (c.archive == Folder) {
            EXPECT_TRUE(QFileInfo(archived + "/inside").isDir());
        } else if (c.archive != None || !c.statementGone) {
            QFile kept(archived);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the archive is there";
            EXPECT_EQ(kept.readAll(),
                      c.archive == OtherBytes || accounts ? archivedBytes[c.archive] : statementBytes);
        }
        EXPECT_EQ(GetTrnFileName(), c.pointsAtArchive ? archived : file);
        EXPECT_TRUE(unposted.endsWith("acct0412.unp")) << "the rows left are kept";
    }
}

TEST_P(Posting, NewAccountsUnderAChartCategoryGoInNameOrder) {
    for (int option : {0, 3}) {
        SCOPED_TRACE(option);
        ResetBooks();
        PostingHooks().addSectoCOA = [option] { return option; };
        // A second stock after ACME in the chart; BETA sorts between them.
        AddAccount(45, "DELTA Stock", 2701, 7);
        AddAccount(70, "BETA Stock", 2701, 7);
        Exec("UPDATE COAIdx SET Index_No = 3 WHERE Index_No = 2");
        Exec("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
             "VALUES (1, 2, 2701, 0, 4, 3, 45)");
        Exec("UPDATE COAIdx SET Account_Code = 3 WHERE Index_No = 0");
        LoadActIdx();
        const qint32 before = ActIdxList[0];
        ASSERT_EQ(ACTIDXAdd(2, 70), IndexResult::Changed);
        LoadActIdx();
        ASSERT_EQ(ActIdxList[0], before + 1);
        if (ActCodeCache().size() < 71) ActCodeCache().resize(71, -32767);
        ActCodeCache()[70] = -2701;
        qint32 count = before;
        PlaceNewAccounts(count);
        EXPECT_EQ(count, ActIdxList[0]);
        EXPECT_EQ(ActCodeCache()[70], 2701);
        const double beta = Scalar("SELECT Index_No FROM COAIdx WHERE Group_No = 70");
        EXPECT_EQ(beta, option == 3 ? 2 : 3);
        EXPECT_EQ(Scalar("SELECT Index_No FROM COAIdx WHERE Group_No = 45"), option == 3 ? 3 : 2);
        EXPECT_EQ(Scalar("SELECT Group_Type FROM COAIdx WHERE Group_No = 70"), 4);
        EXPECT_EQ(Scalar("SELECT Pass FROM COAIdx WHERE Group_No = 70"), 3);
        EXPECT_EQ(Scalar("SELECT Account_Code FROM COAIdx WHERE Index_No = 0"), 4);
    }
}

MARAVEL_DB_ENGINES(Posting);
