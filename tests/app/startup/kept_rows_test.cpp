// Typed rows are never lost between the review grid and the statement's unposted file: File >
// Open of the statement shown (each answer to the offer), Open Unposted File... of the file
// shown, Yes to the offer while the rows came from that file, a Post from it (its archive),
// many sessions in a row, a save that fails at close, a kept file the user chose not to load,
// and what the rows bring back with them (the statement's balance, a split sale's gains).
// Driven through the running program's windows on each database engine.
#include "kept_rows.h"

#include "engine/rows/stmt_context.h"
#include "platform/files/process_lock.h"
#include "platform/vb/vb_number.h"
#include <QScopeGuard>

using namespace mv;
using namespace keptrows;

namespace {

class KeptRows : public KeptRowsOnEngine {
protected:
    // Answers the offer (counted, and it must name the file) and nothing else.
    void AnswerOffer(int answer, const QString& names) {
        offered_ = 0;
        prompter_.answer = [this, answer, names](const QString& prompt) {
            if (!prompt.contains(kOffer)) return 0;
            ++offered_;
            EXPECT_TRUE(prompt.contains(names)) << prompt.toStdString();
            return answer;
        };
    }
    // The statement of March 16 loaded, a memo typed into its refund; with `restart` the
    // program closed (the memo kept) and started again on the statement with Yes to the offer.
    void TypeIntoRefund(const QString& memo, bool restart) {
        ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031626.ofx")));
        const int refund = RowNamed("Refund");
        ASSERT_GT(refund, 0);
        TypeMemo(Main(), refund, memo);
        ASSERT_EQ(Shows(Main(), refund, ColMemo).toStdString(), memo.toStdString());
        if (!restart) return;
        ASSERT_NO_FATAL_FAILURE(Restart());
        AnswerOffer(vb::vbYes, Downloads("fx031626.unp"));
        ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031626.ofx")));
        ASSERT_EQ(offered_, 1);
        ASSERT_TRUE(Main()->windowTitle().endsWith("fx031626.unp")) << Main()->windowTitle().toStdString();
    }
    QString Kept() const { return QString::fromUtf8(Read(Downloads("fx031626.unp"))); }
    static QString Encoded(const QString& memo) { return "31=" + QString::fromLatin1(QUrl::toPercentEncoding(memo)); }
    void OpenTheShownStatementAgain(int answer);

    int offered_ = 0;
};

} // namespace

// File > Open of the statement shown, with a memo typed: the rows are kept first, so the file
// window offers them. Yes loads them with the memo; No loads the statement as downloaded and
// leaves the kept rows for the next load; Cancel leaves the rows shown as they were.
void KeptRows::OpenTheShownStatementAgain(int answer) {
    ASSERT_NO_FATAL_FAILURE(TypeIntoRefund("Typed at the counter", false));
    AnswerOffer(answer, Downloads("fx031626.unp"));
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031626.ofx"), false, answer == vb::vbCancel));
    EXPECT_EQ(offered_, 1) << prompter_.prompts.join("\n").toStdString();
    EXPECT_EQ(prompter_.Count(kToldSaved), 1);
    EXPECT_TRUE(Kept().contains(Encoded("Typed at the counter"))) << Kept().toStdString();
    const bool typedShown = answer != vb::vbNo;
    EXPECT_TRUE(Main()->windowTitle().endsWith(answer == vb::vbYes ? "fx031626.unp" : "fx031626.ofx"))
        << Main()->windowTitle().toStdString();
    const int refund = RowNamed("Refund");
    ASSERT_GT(refund, 0);
    EXPECT_EQ(Shows(Main(), refund, ColMemo) == "Typed at the counter", typedShown);
    // Nothing typed since: the close writes nothing and asks nothing; the next start offers
    // the memo.
    const int saidBefore = prompter_.Count(kToldSaved);
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(prompter_.Count(kToldSaved), saidBefore);
    EXPECT_EQ(prompter_.Count(kWriteOver), 0);
    AnswerOffer(vb::vbYes, Downloads("fx031626.unp"));
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031626.ofx")));
    EXPECT_EQ(offered_, 1);
    EXPECT_EQ(Shows(Main(), RowNamed("Refund"), ColMemo).toStdString(), "Typed at the counter");
    EXPECT_EQ(UnpostedFiles(), QStringList{"fx031626.unp"});
}

TEST_P(KeptRows, FileOpenOfTheStatementShownOffersTheRowsJustTyped_Yes) {
    OpenTheShownStatementAgain(vb::vbYes);
}
TEST_P(KeptRows, FileOpenOfTheStatementShownOffersTheRowsJustTyped_No) {
    OpenTheShownStatementAgain(vb::vbNo);
}
TEST_P(KeptRows, FileOpenOfTheStatementShownOffersTheRowsJustTyped_Cancel) {
    OpenTheShownStatementAgain(vb::vbCancel);
}

// The kept rows loaded, another memo typed, then the same file again: through Open Unposted
// File... (nothing to offer: it is the file) or through File > Open of the statement with Yes
// to the offer. Both memos come back each time, and a later save writes them to the one file.
TEST_P(KeptRows, TheKeptFileOpenedAgainBringsBackEveryMemo) {
    for (const bool throughStatement : {false, true}) {
        SCOPED_TRACE(throughStatement ? "File > Open of the statement, Yes" : "Open Unposted File...");
        ASSERT_NO_FATAL_FAILURE(TypeIntoRefund("Returned the kettle", true));
        const int power = RowNamed("City Power");
        ASSERT_GT(power, 0);
        TypeMemo(Main(), power, "Meter read twice");
        if (throughStatement) {
            AnswerOffer(vb::vbYes, Downloads("fx031626.unp"));
            ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031626.ofx")));
            EXPECT_EQ(offered_, 1);
        } else {
            AnswerOffer(vb::vbCancel, "no offer for the file itself");
            ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031626.unp"), true));
            EXPECT_EQ(offered_, 0);
        }
        EXPECT_TRUE(Main()->windowTitle().endsWith("fx031626.unp")) << Main()->windowTitle().toStdString();
        EXPECT_EQ(Shows(Main(), RowNamed("Refund"), ColMemo).toStdString(), "Returned the kettle");
        EXPECT_EQ(Shows(Main(), RowNamed("City Power"), ColMemo).toStdString(), "Meter read twice");
        // File > Save Unposted Transactions...: the file is there; Yes writes over it.
        prompter_.answer = [](const QString& prompt) { return prompt.startsWith("File already exists!") ? int(vb::vbYes) : 0; };
        ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileSave"));
        EXPECT_TRUE(Kept().contains(Encoded("Meter read twice"))) << Kept().toStdString();
        EXPECT_TRUE(Kept().contains(Encoded("Returned the kettle"))) << Kept().toStdString();
        EXPECT_EQ(UnpostedFiles(), QStringList{"fx031626.unp"});
        ASSERT_NO_FATAL_FAILURE(Restart());
        QFile::remove(Downloads("fx031626.unp"));
    }
}

// An earlier run kept a memo; this run says No to the offer, types on another row and uses File
// > Save Unposted Transactions...: Yes to "Write over it?" writes the rows shown, so the memo the
// user chose not to load is gone and the next load offers the rows saved.
TEST_P(KeptRows, SaveUnpostedsYesWritesTheRowsShownOverTheRowsNotLoaded) {
    ASSERT_NO_FATAL_FAILURE(TypeIntoRefund("Not wanted after all", false));
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_TRUE(Kept().contains(Encoded("Not wanted after all"))) << Kept().toStdString();
    AnswerOffer(vb::vbNo, Downloads("fx031626.unp"));
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031626.ofx")));
    ASSERT_EQ(offered_, 1);
    TypeMemo(Main(), RowNamed("City Power"), "Typed this run");
    prompter_.answer = [](const QString& prompt) { return prompt.startsWith("File already exists!") ? int(vb::vbYes) : 0; };
    ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileSave"));
    EXPECT_EQ(prompter_.Count(kWriteOver), 0) << prompter_.prompts.join("\n").toStdString();
    EXPECT_FALSE(Kept().contains(Encoded("Not wanted after all"))) << Kept().toStdString();
    EXPECT_TRUE(Kept().contains(Encoded("Typed this run"))) << Kept().toStdString();
    ASSERT_NO_FATAL_FAILURE(Restart());
    AnswerOffer(vb::vbYes, Downloads("fx031626.unp"));
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031626.ofx")));
    EXPECT_EQ(offered_, 1);
    EXPECT_NE(Shows(Main(), RowNamed("Refund"), ColMemo).toStdString(), "Not wanted after all");
    EXPECT_EQ(Shows(Main(), RowNamed("City Power"), ColMemo).toStdString(), "Typed this run");
}

// A Post from the kept rows: the file is archived and the rows left go to the statement's
// unposted file again, which the next load offers, without the posted row and with the memo
// of the row left.
TEST_P(KeptRows, APostFromTheKeptRowsLeavesTheRestWhereTheNextLoadFindsThem) {
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    TypeMemo(Main(), RowNamed("Interest on cash balance"), "Ask about the rate");
    ASSERT_NO_FATAL_FAILURE(Restart());
    AnswerOffer(vb::vbYes, Downloads("fx031526.unp"));
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    ASSERT_EQ(offered_, 1);
    frmMVTrn* w = Main();
    const int transfer = RowNamed("Transfer from savings");
    ASSERT_GT(transfer, 0);
    TypeMemo(w, transfer, "Moved for the rent");
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != transfer && !ReviewGrid().RowHiddenAt(r) && IsPostChecked(r))
            ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1));
    ASSERT_TRUE(IsPostChecked(transfer));
    prompter_.answer = nullptr;
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
    EXPECT_EQ(BooksScalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Memos = 'Moved for the rent'"),
              1);
    EXPECT_TRUE(QFileInfo::exists(Downloads("fx031526.un9")));
    EXPECT_EQ(UnpostedFiles(), QStringList{"fx031526.unp"});
    const QString kept = QString::fromUtf8(Read(Downloads("fx031526.unp")));
    EXPECT_TRUE(kept.contains(Encoded("Ask about the rate"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains("Transfer from savings")) << kept.toStdString();
    ASSERT_NO_FATAL_FAILURE(Restart());
    AnswerOffer(vb::vbYes, Downloads("fx031526.unp"));
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    EXPECT_EQ(offered_, 1);
    EXPECT_EQ(RowNamed("Transfer from savings", false), 0);
    EXPECT_EQ(Shows(Main(), RowNamed("Interest on cash balance"), ColMemo).toStdString(), "Ask about the rate");
}

// Session after session, each loading the rows the one before kept and typing a memo of its
// own into the next row: every session finds the latest memo of every row.
TEST_P(KeptRows, EverySessionFindsTheWorkOfTheSessionsBefore) {
    const QStringList rows = {"Transfer from savings", "Interest on cash balance", "Account maintenance fee"};
    QStringList latest = {"", "", ""};
    for (int session = 1; session <= 7; ++session) {
        SCOPED_TRACE(session);
        AnswerOffer(vb::vbYes, Downloads("fx031526.unp"));
        ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
        EXPECT_EQ(offered_, session > 1 ? 1 : 0);
        for (int i = 0; i < 3; ++i)
            if (!latest[i].isEmpty()) EXPECT_EQ(Shows(Main(), RowNamed(rows[i]), ColMemo), latest[i]) << i;
        const int i = (session - 1) % 3;
        latest[i] = QString("Noted in session %1").arg(session);
        TypeMemo(Main(), RowNamed(rows[i]), latest[i]);
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(UnpostedFiles(), QStringList{"fx031526.unp"});
    }
}

// A save that fails at close (a folder stands where the file goes): the user is asked what to
// do, and the rows are never lost without the user's word. Yes saves them in another file
// chosen then (the window closes), Cancel keeps the window with them, No closes without them.
TEST_P(KeptRows, ASaveThatFailsAtCloseOffersAnotherFileOrStaying) {
    const struct {
        const char* name;
        int answer;
        bool closes;
        bool savedElsewhere;
    } cases[] = {
        {"Yes: another file", vb::vbYes, true, true},
        {"Cancel: the window stays", vb::vbCancel, false, false},
        {"No: closed without them", vb::vbNo, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_NO_FATAL_FAILURE(TypeIntoRefund("Keep me", false));
        ASSERT_TRUE(QDir().mkpath(Downloads("fx031626.unp")));
        const QString elsewhere = dir_.filePath(QString("elsewhere%1.unp").arg(&c - cases));
        if (c.savedElsewhere) chooser_.SaveFile(elsewhere);
        int asked = 0;
        prompter_.answer = [&](const QString& prompt) {
            if (prompt.contains("Saving unposted transaction file:")) return int(vb::vbAbort);
            if (!prompt.contains("were not saved in:")) return 0;
            ++asked;
            EXPECT_TRUE(prompt.contains(Downloads("fx031626.unp"))) << prompt.toStdString();
            return c.answer;
        };
        frmMVTrn* w = Main();
        const int exits = exits_;
        ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFileClose"));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(w->isVisible(), !c.closes);
        EXPECT_EQ(exits_, exits + (c.closes ? 1 : 0));
        EXPECT_EQ(QString::fromUtf8(Read(elsewhere)).contains(Encoded("Keep me")), c.savedElsewhere);
        EXPECT_EQ(chooser_.Pending(), 0u);
        if (!c.closes) EXPECT_EQ(Shows(w, RowNamed("Refund"), ColMemo).toStdString(), "Keep me");
        ASSERT_TRUE(QDir().rmdir(Downloads("fx031626.unp")));
        prompter_.answer = nullptr;
        if (!c.closes) {
            // Once the save can be made, the close makes it and ends.
            ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFileClose"));
            EXPECT_FALSE(w->isVisible());
            EXPECT_TRUE(Kept().contains(Encoded("Keep me"))) << Kept().toStdString();
        }
        QFile::remove(Downloads("fx031626.unp"));
    }
}

// File > Save Unposted Transactions when the statement's kept file cannot be written (a folder
// in the way, no file there yet): the user chooses another place.
TEST_P(KeptRows, SaveUnpostedThatFailsLetsTheUserChooseAnotherPlace) {
    ASSERT_NO_FATAL_FAILURE(TypeIntoRefund("Keep me", false));
    ASSERT_TRUE(QDir().mkpath(Downloads("fx031626.unp")));
    const QString elsewhere = dir_.filePath("elsewhere.unp");
    chooser_.SaveFile(elsewhere);
    prompter_.answer = [](const QString& prompt) {
        return prompt.contains("Saving unposted transaction file:") ? int(vb::vbAbort) : 0;
    };
    ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileSave"));
    EXPECT_EQ(chooser_.Pending(), 0u);
    EXPECT_TRUE(QString::fromUtf8(Read(elsewhere)).contains(Encoded("Keep me")));
    ASSERT_TRUE(QDir().rmdir(Downloads("fx031626.unp")));
}

// No to the offer, then memos typed into the statement as downloaded: the rows kept earlier
// and the rows typed since are kept transaction by transaction. A row changed only on one side
// keeps that change without a question; a row changed on both sides is asked about once: Yes
// keeps the memo shown, No the one kept earlier. Either way the window closes with its rows
// kept.
TEST_P(KeptRows, RowsKeptButNotLoadedAreKeptBesideTheRowsTypedSince) {
    for (const int answer : {int(vb::vbNo), int(vb::vbYes)}) {
        SCOPED_TRACE(answer == vb::vbYes ? "Yes" : "No");
        // The question names the system account whose earlier run may have kept the rows: the
        // account the program runs as, whatever the login variables say or whether they are set.
        const QByteArray savedUser = qgetenv("USER"), savedLogname = qgetenv("LOGNAME");
        const auto restore = qScopeGuard([&] {
            qputenv("USER", savedUser);
            qputenv("LOGNAME", savedLogname);
        });
        qunsetenv("LOGNAME");
        if (answer == vb::vbYes)
            qputenv("USER", "clerk7");
        else
            qunsetenv("USER");
        const QString earlier = answer == vb::vbYes ? "Kept before Yes" : "Kept before No";
        ASSERT_NO_FATAL_FAILURE(TypeIntoRefund(earlier, false));
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_TRUE(Kept().contains(Encoded(earlier))) << Kept().toStdString();
        AnswerOffer(vb::vbNo, Downloads("fx031626.unp"));
        ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031626.ofx")));
        ASSERT_EQ(offered_, 1);
        frmMVTrn* w = Main();
        const QString city = "Typed today " + QString::number(answer);
        TypeMemo(w, RowNamed("City Power"), city);
        // Only the memo typed here into the refund is on both sides.
        TypeMemo(w, RowNamed("Refund"), "Refund typed today");
        int asked = 0;
        const QString whose =
            " also changed since in another window or an earlier run of user " + files::AccountName() + ", kept in:";
        prompter_.answer = [&](const QString& prompt) {
            if (!prompt.contains(kWriteOver)) return 0;
            ++asked;
            EXPECT_TRUE(prompt.contains(Downloads("fx031626.unp"))) << prompt.toStdString();
            EXPECT_TRUE(prompt.startsWith("1 transaction of this statement")) << prompt.toStdString();
            EXPECT_TRUE(prompt.contains(whose)) << prompt.toStdString();
            return answer;
        };
        ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFileClose"));
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(Kept().contains(Encoded(city))) << Kept().toStdString();
        EXPECT_EQ(Kept().contains(Encoded(earlier)), answer == vb::vbNo) << Kept().toStdString();
        EXPECT_EQ(Kept().contains(Encoded("Refund typed today")), answer == vb::vbYes) << Kept().toStdString();
        EXPECT_EQ(Kept().count("\r\n"), 3) << "each row once: " << Kept().toStdString();
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_TRUE(QFile::remove(Downloads("fx031626.unp")));
    }
}

// The rows of a kept file are checked against their statement's balance as the statement's
// own rows are: the summary after the load has the same "Balance as of" and "Difference".
TEST_P(KeptRows, TheSummaryOfKeptRowsKeepsTheStatementsBalance) {
    auto& summaries = summaries_;
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031626.ofx")));
    ASSERT_EQ(summaries.Shown(), 1);
    const QStringList statementLines = summaries.Last().filter("Balance as of");
    const QString difference = summaries.LastReconcileAmount("= Difference");
    ASSERT_EQ(statementLines.size(), 1);
    ASSERT_FALSE(difference.isEmpty());
    TypeMemo(Main(), RowNamed("Refund"), "Checked the balance");
    ASSERT_NO_FATAL_FAILURE(Restart());
    AnswerOffer(vb::vbYes, Downloads("fx031626.unp"));
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031626.ofx")));
    ASSERT_EQ(summaries.Shown(), 2);
    EXPECT_EQ(summaries.Last().filter("Balance as of"), statementLines);
    EXPECT_EQ(summaries.LastReconcileAmount("= Difference").toStdString(), difference.toStdString());
}

// The sale of the March 18 statement split over its two lots, kept at close: after the next
// start's Yes each lot's row shows the gain it had, and the summary counts the sale once, as
// it did for the statement.
TEST_P(KeptRows, ASplitSalesGainsComeBackWithItsRows) {
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031826.ofx")));
    ASSERT_EQ(summaries_.Shown(), 1);
    const QStringList statementSummary = summaries_.Last();
    frmMVTrn* w = Main();
    const auto firstWithCode = [](const QString& code) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawCode, r).trimmed() == code && !ReviewGrid().RowHiddenAt(r)) return r;
        return 0;
    };
    const int sell = firstWithCode("sl");
    ASSERT_GT(sell, 0);
    programtest::TypeIntoBox(w, w->cboPayee, sell, ColPayee, "Demo Brokerage");
    hands::WhenShown("frmMVSplitSecActList", [](QWidget* lots) {
        EXPECT_TRUE(hands::ClickButton(lots, "FIFO"));
        EXPECT_TRUE(hands::ClickButton(lots, "OK"));
    });
    hands::ClickCell(w->grdMVTrn, sell - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    hands::Show(w);
    QStringList gains;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (GetTrnCell(ColRawCode, r).trimmed() == "sl" && !ReviewGrid().RowHiddenAt(r))
            gains << GetTrnCell(ColCapGainAmt, r).trimmed();
    ASSERT_EQ(gains.size(), 2) << "two lot rows";
    for (const QString& g : gains)
        ASSERT_NE(vb::Val(QString(g).remove(',')), 0.0) << g.toStdString();
    ASSERT_NO_FATAL_FAILURE(Restart());
    AnswerOffer(vb::vbYes, Downloads("fx031826.unp"));
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031826.ofx")));
    ASSERT_EQ(offered_, 1);
    QStringList after;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (GetTrnCell(ColRawCode, r).trimmed() == "sl" && !ReviewGrid().RowHiddenAt(r))
            after << GetTrnCell(ColCapGainAmt, r).trimmed();
    EXPECT_EQ(after, gains);
    ASSERT_EQ(summaries_.Shown(), 2);
    EXPECT_EQ(summaries_.Last().join("\n").toStdString(), statementSummary.join("\n").toStdString());
}

// Rows kept at close, then changes another user makes to the books before the next start:
// the transfer's payee Savings Transfer deleted, the fee's account Groceries deleted, ACME Corp
// renamed. The rows brought back follow them as loaded rows do: the deleted payee and account
// are gone from their cells, those rows are unticked and a box names what they lost; the
// dividend shows the payee's new name. The Post books nothing on what was deleted.
TEST_P(KeptRows, KeptRowsFollowThePayeesAndAccountsChangedSince) {
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    frmMVTrn* w = Main();
    const int transfer = RowNamed("Transfer from savings"), fee = RowNamed("Account maintenance fee");
    ASSERT_GT(transfer, 0);
    ASSERT_GT(fee, 0);
    programtest::TypeIntoBox(w, w->cboAccount, fee, ColAccount, "Groceries");
    TypeMemo(w, transfer, "Moved for the rent");
    const long savings = GetTrnCell(ColPayNo, transfer).trimmed().toLong();
    const long groceries = GetTrnCell(ColActNo, fee).trimmed().toLong();
    const long acme = long(BooksScalar("SELECT Pay_No FROM Payee WHERE Entity_No = 1 AND Pay_Name = 'ACME Corp'"));
    ASSERT_EQ(Shows(w, transfer, ColPayee).toStdString(), "Savings Transfer");
    ASSERT_EQ(Shows(w, fee, ColAccount).toStdString(), "Groceries");
    ASSERT_GT(savings, 0);
    ASSERT_GT(groceries, 0);
    ASSERT_GT(acme, 0);
    ASSERT_TRUE(IsPostChecked(transfer));
    ASSERT_TRUE(IsPostChecked(fee));
    ASSERT_NO_FATAL_FAILURE(Restart());

    // As the payee and chart windows retire a record: its name marked, its index entry gone.
    ASSERT_NO_FATAL_FAILURE(programtest::RetireOnBooks(Books(), "Payee", "PayeeIdx", "Pay_No", "Pay_Name", savings,
                                                       "~Del~Savings Transfer (" + QString::number(savings) + ")"));
    ASSERT_NO_FATAL_FAILURE(programtest::RetireOnBooks(Books(), "Accounts", "AccountIdx", "Account_No", "Account_Name",
                                                       groceries, "~Del~Groceries(" + QString::number(groceries) + ")"));
    BooksExecute("UPDATE Payee SET Pay_Name = 'Acme Corporation' WHERE Entity_No = 1 AND Pay_No = " +
                 QString::number(acme));

    AnswerOffer(vb::vbYes, Downloads("fx031526.unp"));
    ASSERT_NO_FATAL_FAILURE(Load(Downloads("fx031526.ofx")));
    ASSERT_EQ(offered_, 1);
    w = Main();
    const int transferNow = RowNamed("Transfer from savings"), feeNow = RowNamed("Account maintenance fee");
    ASSERT_GT(transferNow, 0);
    ASSERT_GT(feeNow, 0);
    EXPECT_EQ(Shows(w, transferNow, ColMemo).toStdString(), "Moved for the rent");
    EXPECT_EQ(Shows(w, transferNow, ColPayee), "");
    EXPECT_TRUE(GetTrnCell(ColPayNo, transferNow).trimmed().isEmpty());
    EXPECT_FALSE(IsPostChecked(transferNow));
    EXPECT_EQ(Shows(w, feeNow, ColAccount), "");
    EXPECT_TRUE(GetTrnCell(ColActNo, feeNow).trimmed().isEmpty());
    EXPECT_FALSE(IsPostChecked(feeNow));
    int dividend = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt() && dividend == 0; ++r)
        if (GetTrnCell(ColRawCode, r).trimmed() == "dv" && !ReviewGrid().RowHiddenAt(r)) dividend = r;
    ASSERT_GT(dividend, 0);
    EXPECT_EQ(Shows(w, dividend, ColPayee).toStdString(), "Acme Corporation");
    const QString told = "deleted since they were kept";
    ASSERT_EQ(prompter_.Count(told), 1) << prompter_.prompts.join("\n").toStdString();
    // The load's own check of the row's payee names it too.
    EXPECT_EQ(prompter_.Count("Payee/payor:\r\nSavings Transfer\r\nnot found for transaction on row"), 1)
        << prompter_.prompts.join("\n").toStdString();
    const QString box = prompter_.Named(told).first();
    EXPECT_TRUE(box.contains("payee Savings Transfer")) << box.toStdString();
    EXPECT_TRUE(box.contains("account Groceries")) << box.toStdString();

    prompter_.answer = nullptr;
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
    EXPECT_EQ(BooksScalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Pay_No = " +
                          QString::number(savings)),
              0.0);
    EXPECT_EQ(BooksScalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Account_No = " +
                          QString::number(groceries)),
              0.0);
    EXPECT_EQ(BooksScalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Account_No = " +
                          QString::number(groceries)),
              0.0);
}

INSTANTIATE_TEST_SUITE_P(Engines, KeptRows, ::testing::Values(kOnSQLite, kOnMariaDB), EngineParamName);
