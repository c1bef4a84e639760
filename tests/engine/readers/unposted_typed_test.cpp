// The unposted file keeps what the user typed into the review rows, so a row saved at close
// or after a partial post comes back as it was left; and no empty unposted file is written.
#include "engine/core/engine_hooks.h"
#include "engine/readers/kept_file_names.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/readers/statement_archive.h"
#include "engine/review/row_writers.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "engine/readers/unposted_file.h"
#include "support/answering_prompter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <iterator>
#include <vector>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

class UnpostedTyped : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        LoadTrnCodes();
        ResetTrnAudit();
        Prepare();
    }
    void TearDown() override {
        ResetTrnAudit();
        prompter.FailOnUnexpected();
    }
    static void Prepare() {
        auto& g = ReviewGrid();
        g.Reset();
        g.SetMaxCols(16);
        SetupBrokerColumns();
    }
    // Loads the file as File > Open does: the broker columns, then the audit.
    int LoadAndAudit(const QString& path) {
        Prepare();
        SetBrokerId("TA");
        SetBrokerAcctNo("A1");
        bool isOFX = false, found = false, header = false;
        LoadTrnFile(path, "A1", false, isOFX, found, header);
        ReviewGrid().SetMaxRows(ReviewGrid().DataRowCnt());
        AuditTransactions();
        return ReviewGrid().DataRowCnt();
    }
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    testsupport::AnsweringPrompter prompter;
};

const QByteArray kStatement = "\"A1\",\"dp\",\"03/15/2026\",\"\",\"\",\"\",\"10.00\",\"Acme\",\"\",\"BRK\",\"\",\"\","
                              "\"\",\"\",\"\",\"\"\r\n"
                              "\"A1\",\"wd\",\"03/16/2026\",\"\",\"\",\"\",\"4.00\",\"Fee\",\"\",\"BRK\",\"\",\"\","
                              "\"\",\"\",\"\",\"\"\r\n";

TEST_F(UnpostedTyped, TypedCellsComeBackAfterTheAudit) {
    ASSERT_EQ(LoadAndAudit(Write("stmt.unp", kStatement)), 2);
    const QString auditedStatus = GetTrnCell(ColStatus, 2);
    // What a user gives the first row: texts with the file's own separators in them.
    const struct {
        int col;
        QString text;
    } typed[] = {{ColPayee, "Acme & Sons, \"Inc\""}, {ColPayNo, "12"},     {ColAccount, "Dividends = 50%"},
                 {ColActNo, "20"},                   {ColStatus, "R"},     {ColMemo, "line one\nline two \\ end"},
                 {ColTaxBasis, "1,234.50"}};
    std::vector<QString> held;
    for (const auto& t : typed) {
        SetTrnCell(t.col, 1, t.text);
        held.push_back(GetTrnCell(t.col, 1)); // a number cell holds its value without separators
    }
    const QString saved = dir.filePath("saved.unp");
    ASSERT_TRUE(SaveUnposted(saved));
    ASSERT_EQ(LoadAndAudit(saved), 2);
    for (size_t i = 0; i < std::size(typed); ++i)
        EXPECT_EQ(GetTrnCell(typed[i].col, 1), held[i]) << typed[i].col;
    // The untouched row is as the audit makes it; no row keeps saved cells behind.
    EXPECT_EQ(GetTrnCell(ColStatus, 2), auditedStatus);
    EXPECT_EQ(GetTrnCell(ColPayee, 2), "");
    // (the row keeps only its place among like transactions, and, where its line carried one, what
    // its statement said of its own date; a line saved with no window's load to tell typing
    // against may hold typing in any cell)
    EXPECT_NE(ReviewGrid().RowData(1).typeId(), QMetaType::QVariantMap);
    QStringList marks = ReviewGrid().RowData(1).toString().split('&');
    marks.removeAll("dated=");
    EXPECT_EQ(marks.removeAll("typed=%3F"), 1) << marks.join('&').toStdString();
    EXPECT_EQ(marks, QStringList{"nth=1"});
    EXPECT_EQ(GetTrnCell(ColRawName, 1), "Acme");
}

TEST_F(UnpostedTyped, ADamagedTypedFieldLoadsTheRowWithoutIt) {
    QByteArray line = "\xEF\xBB\xBF\"A1\",\"dp\",\"03/15/2026\",\"\",\"\",\"\",\"10.00\",\"Acme\",\"\",\"BRK\",\"\","
                      "\"\",\"\",\"\",\"\",\"\",\"x=1&31=kept&99=no&31\"\r\n";
    ASSERT_EQ(LoadAndAudit(Write("damaged.unp", line)), 1);
    EXPECT_EQ(GetTrnCell(ColMemo, 1), "kept");
}

TEST_F(UnpostedTyped, NoEmptyFileWhenEveryRowIsPosted) {
    ASSERT_EQ(LoadAndAudit(Write("stmt.unp", kStatement)), 2);
    for (int row = 1; row <= 2; ++row)
        ReviewGrid().SetRowHiddenAt(row, true); // as posting leaves them
    // No new file; an older one (whose rows are all posted now) goes.
    const QString fresh = dir.filePath("fresh.unp");
    EXPECT_TRUE(SaveUnposted(fresh));
    EXPECT_FALSE(QFile::exists(fresh));
    const QString old = Write("old.unp", kStatement);
    EXPECT_TRUE(SaveUnposted(old));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_FALSE(GetStatusText().contains(" 0 Transactions"));
}

// What the summary needs of the statement (its balance and the balance's date) and the gains
// of a split sale's rows come back with the rows; a file written before they were kept still
// reads, with no balance.
TEST_F(UnpostedTyped, TheStatementsBalanceAndTheGainsComeBack) {
    ASSERT_EQ(LoadAndAudit(Write("stmt.unp", kStatement)), 2);
    SetStmtBalanceTexts("20260317120000.000", "1,234.56");
    SetTrnCell(ColCapGainAmt, 1, "123.45");
    SetTrnCell(ColUnrealAmt, 2, "-7.10");
    const QString held = GetTrnCell(ColCapGainAmt, 1), unreal = GetTrnCell(ColUnrealAmt, 2);
    const QString saved = dir.filePath("saved.unp");
    ASSERT_TRUE(SaveUnposted(saved));
    SetStmtBalanceTexts(QString(), QString());
    ASSERT_EQ(LoadAndAudit(saved), 2);
    EXPECT_EQ(GetStmtBalDate(), "20260317120000.000");
    EXPECT_EQ(GetStmtBalAmt(), "1,234.56");
    EXPECT_EQ(GetTrnCell(ColCapGainAmt, 1), held);
    EXPECT_EQ(GetTrnCell(ColUnrealAmt, 2), unreal);
    const QByteArray before = "\xEF\xBB\xBF\"A1\",\"dp\",\"03/15/2026\",\"\",\"\",\"\",\"10.00\",\"Acme\",\"\",\"BRK\",\"\","
                              "\"\",\"\",\"\",\"\",\"\",\"31=older\"\r\n";
    ASSERT_EQ(LoadAndAudit(Write("before.unp", before)), 1);
    EXPECT_EQ(GetTrnCell(ColMemo, 1), "older");
    EXPECT_EQ(GetStmtBalAmt(), "");
}

// The unposted files a load offers, newest first: the statement's one file and every name
// earlier versions chained on it (none is passed over because a newer one exists); never an
// empty file, never the file being loaded; names matched literally.
TEST_F(UnpostedTyped, TheFilesOfferedAreEveryFileKeptForTheStatementNewestFirst) {
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char* name;
        std::vector<std::pair<const char*, int>> files; // name, age in minutes
        const char* loaded;
        const char* offered; // in the order offered
    } cases[] = {
        {"its own file", {{"st.unp", 5}}, "st.ofx", "st.unp"},
        {"its own file, for the archive", {{"st.unp", 5}}, "st.of9", "st.unp"},
        {"a newer chained file", {{"st.unp", 9}, {"st.unp.unp", 5}, {"st.unp.unp.unp", 7}}, "st.ofx",
         "st.unp.unp st.unp.unp.unp st.unp"},
        {"its own file newer than the chain", {{"st.unp", 1}, {"st.unp.unp", 5}, {"st.un9.unp", 3}}, "st.ofx",
         "st.unp st.un9.unp st.unp.unp"},
        {"a chained archive's file", {{"st.un9.unp", 2}}, "st.ofx", "st.un9.unp"},
        {"the file itself", {{"st.unp", 2}}, "st.unp", ""},
        {"another statement's file", {{"stx.unp", 2}, {"st2.unp", 2}}, "st.ofx", ""},
        {"an empty file", {{"st.unp", 0}}, "st.ofx", ""},
        {"a name holding brackets", {{"s[t].unp", 9}, {"s[t].unp.unp", 5}, {"st.unp", 1}, {"st.unp.unp", 1}},
         "s[t].ofx", "s[t].unp.unp s[t].unp"},
        {"a name holding a star", {{"s*.unp", 9}, {"sx.unp", 1}}, "s*.ofx", "s*.unp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        for (const auto& [file, age] : c.files) {
            QFile f(folder.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            if (age > 0) f.write("\"A1\"\r\n");
            f.close();
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(now.addSecs(-60 * std::max(age, 1)), QFileDevice::FileModificationTime));
        }
        QStringList offered;
        for (const QString& file : UnpostedFilesToOffer(folder.filePath(c.loaded)))
            offered << QFileInfo(file).fileName();
        EXPECT_EQ(offered.join(' ').toStdString(), c.offered);
        EXPECT_EQ(QFileInfo(NewerUnpostedFileOf(folder.filePath(c.loaded))).fileName(), offered.value(0));
    }
}

// Rows loaded from a file an earlier version chained on the statement's name, saved to the
// statement's one unposted file: the chained file goes (its work is in the one file), unless
// it changed since it was loaded.
TEST_F(UnpostedTyped, AChainedFileGoesOnceItsRowsAreSavedInTheOneFile) {
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed since the load" : "as loaded");
        const QString chained = Write("st.unp.unp", kStatement);
        ForgetUnpostedFilesHeld();
        NoteUnpostedFileHeld(chained);
        ASSERT_EQ(LoadAndAudit(chained), 2);
        if (changed) Write("st.unp.unp", kStatement + kStatement);
        ASSERT_TRUE(SaveUnposted(UnpostedFileNameOf(chained)));
        EXPECT_TRUE(QFile::exists(dir.filePath("st.unp")));
        EXPECT_EQ(QFile::exists(chained), changed);
        EXPECT_FALSE(UnpostedFileHoldsOtherWork(dir.filePath("st.unp")));
        EXPECT_EQ(UnpostedFileHoldsOtherWork(chained), changed);
    }
}

} // namespace

// Two users keep rows of one statement in its one file: each save replaces only its own
// user's lines, keeps the other's as the file holds them at the write, and leaves out the rows
// the saving user posted; a load brings the loading user's lines (or, with none, the first
// other user's); only this user's lines can count as work the grid does not hold.
TEST_F(UnpostedTyped, EachUsersKeptRowsStayApartInTheOneFile) {
    const QString kept = dir.filePath("st.unp");
    const auto memos = [&](const QString& owner) {
        SetKeptRowsOwner(owner);
        ForgetUnpostedFilesHeld();
        EXPECT_EQ(KeptOwnerToLoad(kept), owner == "carol" ? "anna" : owner);
        QStringList out;
        const int rows = LoadAndAudit(kept);
        for (int r = 1; r <= rows; ++r)
            out << GetTrnCell(ColRawName, r) + "=" + GetTrnCell(ColMemo, r);
        return out.join(' ').toStdString();
    };
    SetKeptRowsOwner("anna");
    ASSERT_EQ(LoadAndAudit(Write("st.ofx.unp", kStatement)), 2);
    SetTrnCell(ColMemo, 1, "anna one");
    SetTrnCell(ColMemo, 2, "anna two");
    ASSERT_TRUE(SaveUnposted(kept));

    SetKeptRowsOwner("bob");
    ASSERT_EQ(LoadAndAudit(dir.filePath("st.ofx.unp")), 2);
    EXPECT_FALSE(UnpostedFileHoldsOtherWork(kept)) << "anna's rows are not bob's work";
    SetTrnCell(ColMemo, 2, "bob two");
    MarkRowPosted(1); // bob posted the first row: nobody keeps it as not posted
    ASSERT_TRUE(SaveUnposted(kept));
    EXPECT_EQ(memos("anna"), "Fee=anna two");
    EXPECT_EQ(memos("bob"), "Fee=bob two");
    EXPECT_EQ(memos("carol"), "Fee=anna two");

    // Anna's save replaces her line only.
    SetKeptRowsOwner("anna");
    ASSERT_EQ(LoadAndAudit(kept), 1);
    NoteUnpostedFileHeld(kept);
    SetTrnCell(ColMemo, 1, "anna again");
    ASSERT_TRUE(SaveUnposted(kept));
    // Her memo on the row bob posted was not used: her save tells her so, once.
    EXPECT_EQ(prompter.Count("03/15/2026 Acme 10.00 - posted by user bob"), 1);
    EXPECT_EQ(memos("anna"), "Fee=anna again");
    EXPECT_EQ(memos("bob"), "Fee=bob two");
    SetKeptRowsOwner(QString());
}

// Automatic posting, which asks before each row it posts whether the kept rows the grid does
// not show may be written over: a No is asked once, not again for the same file, and again
// once the file changed.
TEST_F(UnpostedTyped, AStepThatRunsAgainAndAgainAsksOnceAboutKeptRows) {
    const QString kept = Write("st.unp", kStatement);
    ForgetUnpostedFilesHeld();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(MayWriteUnpostedFileAskingOnce(kept));
    EXPECT_EQ(prompter.Count("Write over them with the transactions shown?"), 1);
    Write("st.unp", kStatement + kStatement.left(kStatement.indexOf('\n') + 1));
    EXPECT_FALSE(MayWriteUnpostedFileAskingOnce(kept));
    EXPECT_EQ(prompter.Count("Write over them with the transactions shown?"), 2);
}
