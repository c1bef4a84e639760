// Two users on one statement: one loads or posts it while the other looks, posts or changes
// the books; nothing is booked twice, no status is written over a changed transaction, and
// the user is told.
#include "two_users.h"

using namespace twousers;

// The other user posts the statement I have open (its post archives it); my Post of my rows
// then finds the statement archived: a plain message naming who archived it, the other's archive untouched,
// my typed row kept, nothing booked twice.
void TwoUsers::SecondPostFindsTheStatementArchived(db::Engine engine) {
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
    EXPECT_EQ(
        Me().prompter.Count(QString("This statement was archived already (by user ") + kOtherLogin + "):"), 1)
        << boxes.join("\n").toStdString();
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
void TwoUsers::ReloadAfterOtherPosts(db::Engine engine) {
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
    EXPECT_EQ(Me().prompter.Count("No transactions checked to be posted."), 1) << "the Post finds nothing ticked";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), transactions);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1"), accounts) << "no second lot account";
    EXPECT_NEAR(JournalBalance(), balance, 0.001);
}

// I load the trades' statement and make its rows ready; the other user posts it meanwhile;
// my Post books nothing twice, makes no second lot account, and tells me so.
void TwoUsers::OtherPostsWhileILook(db::Engine engine) {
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
    EXPECT_TRUE(Me().prompter.Named(kAlreadyBooked).last().startsWith("4 transactions"))
        << Me().prompter.Named(kAlreadyBooked).last().toStdString();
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
void TwoUsers::PayeeDeletedWhileIPost(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OtherDoes("load fx031626.ofx"));
    // The delete is to wait for my post's commit, however slow a busy machine makes it.
    ASSERT_NO_FATAL_FAILURE(OtherDoes("lock-wait 60"));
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
    EXPECT_EQ(Me().prompter.Count("All transactions posted."), 1);
}

// Matched rows whose status differs from the books ("Clr"): after my load the suite
// voids, deletes or changes their transactions (one each); my Post writes no status over
// them, keeps their rows and tells me why, and writes the status of the row left alone.
void TwoUsers::StatusOverAChangedTransaction(db::Engine engine) {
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
    const QString box = Me().prompter.Named(boxText).last();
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
void TwoUsers::NumberGivenAgain(db::Engine engine) {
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
    EXPECT_TRUE(Me().prompter.Named(kAlreadyBooked).last().startsWith("4 transactions"))
        << Me().prompter.Named(kAlreadyBooked).last().toStdString();
}

// The other user retires the payee of my trades' rows (the buy and the sale's two lots)
// after I made them ready: none of them is posted, each is unticked, and one box tells me
// of all three, the rows refused before the batch as well as the one refused inside it.
void TwoUsers::PayeeRetiredMeanwhile(db::Engine engine) {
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
    const QString box = Me().prompter.Named("no longer checked:").last();
    EXPECT_TRUE(box.startsWith("3 transactions")) << box.toStdString();
    EXPECT_EQ(box.count("payee is no longer listed"), 3) << box.toStdString();
    EXPECT_EQ(LiveWithAmount(1.25), 1.0) << "the interest, on a payee of its own, is posted";
}

// The statement file goes while I have rows typed (another copy's post archives it, or it
// is moved away); File > Close or File > Open still keeps them under the statement's kept
// name, and I am told.
void TwoUsers::TypedRowsOutliveTheStatementFile(bool otherPosts) {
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

// The other user's post archived the statement before my window loaded it again (downloaded
// again); the statement is then moved away and my Post finds the archive: its box names nobody,
// the other's archive having been made before my window took the statement.
TEST_F(TwoUsers, AnArchiveMadeBeforeMyLoadIsNamedAsNobodysSince) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    ASSERT_NO_FATAL_FAILURE(OtherPostsTheRefund());
    ASSERT_TRUE(QFile::copy(Me().Downloads("fx031626.of9"), Me().Downloads("fx031626.ofx")));
    // The statement, not the rows the other's post kept.
    Me().prompter.answer = [](const QString& p) { return p.contains("Load them instead") ? int(vb::vbNo) : 0; };
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    EXPECT_EQ(Me().prompter.Count("Load them instead of the statement?"), 1);
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_TRUE(QFile::rename(Me().Downloads("fx031626.ofx"), dir_.filePath("fx031626.ofx")));
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const QStringList& boxes = Me().prompter.prompts;
    EXPECT_EQ(Me().prompter.Count("This statement was archived already (by another copy of the program):"), 1)
        << boxes.join("\n").toStdString();
    EXPECT_EQ(Me().prompter.Count(QString("by user ") + kOtherLogin), 0) << boxes.join("\n").toStdString();
}
