// The unposted file keeps what the user typed into the review rows, so a row saved at close
// or after a partial post comes back as it was left; and no empty unposted file is written.
#include "engine/engine_hooks.h"
#include "engine/row_writers.h"
#include "engine/stmt_context.h"
#include "engine/trn_audit.h"
#include "engine/trn_codes.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "engine/trn_loader.h"
#include "engine/unposted_file.h"
#include "support/answering_prompter.h"

#include <QFile>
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
        for (const auto& box : prompter.Unexpected())
            ADD_FAILURE() << "unexpected message box: " << box.toStdString();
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
    EXPECT_FALSE(ReviewGrid().RowData(1).isValid());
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

} // namespace
