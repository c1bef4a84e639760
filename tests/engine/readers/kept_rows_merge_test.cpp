// One user's kept rows merged transaction by transaction between this window and what another
// window (or an earlier run) wrote into the kept file meanwhile: the base of a window that never
// read the file, transactions that look alike, a change saved while a question was open, line
// ends, and typed text another copy's post made useless. The other window's saves are this
// process's own saves, made before "this window" loads the statement afresh.
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/readers/statement_archive.h"
#include "engine/readers/statement_readers.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "engine/readers/unposted_file.h"
#include "platform/files/process_lock.h"
#include "platform/msgbox/msgbox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// Answers each box through `answer` (No when it gives 0) and keeps every prompt.
class Answers : public vb::Prompter {
public:
    Answers() { m_previous = vb::SetPrompter(this); }
    ~Answers() override { vb::SetPrompter(m_previous); }
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        prompts << box.prompt;
        const int given = answer ? answer(box.prompt) : 0;
        if (given) return given;
        const int buttons = box.style & 7;
        if (buttons == vb::vbYesNoCancel || buttons == vb::vbYesNo) return vb::vbNo;
        if (buttons == vb::vbAbortRetryIgnore) return vb::vbIgnore;
        return vb::vbOK;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return std::nullopt; }
    int Count(const QString& part) const {
        return int(std::count_if(prompts.begin(), prompts.end(), [&](const QString& p) { return p.contains(part); }));
    }
    QStringList prompts;
    std::function<int(const QString&)> answer;

private:
    vb::Prompter* m_previous = nullptr;
};

const char kWriteOver[] = "Write over them with the transactions shown?";
const char kNotUsed[] = "not used";

QByteArray Line(const char* code, const char* date, const char* amount, const char* name) {
    return QByteArray("\"A1\",\"") + code + "\",\"" + date + "\",\"\",\"\",\"\",\"" + amount + "\",\"" + name +
           "\",\"\",\"BRK\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
}

class KeptRowsMerge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        LoadTrnCodes();
        ResetTrnAudit();
        SetKeptRowsOwner("anna");
        kept = dir.filePath("kept.unp");
    }
    void TearDown() override {
        ForgetUnpostedFilesHeld();
        SetKeptRowsOwner(QString());
        ResetTrnAudit();
        ReviewGrid().Reset();
    }
    // The statement (written as an earlier version's unposted file: plain rows, no owners).
    void Statement(const QByteArray& bytes) {
        statement = dir.filePath("stmt.unp");
        QFile f(statement);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A window loads the statement afresh, as File > Open of it does (the kept file not read).
    void OpenStatement() {
        ForgetUnpostedFilesHeld();
        auto& g = ReviewGrid();
        g.Reset();
        g.SetMaxCols(16);
        SetupBrokerColumns();
        SetBrokerId("TA");
        SetBrokerAcctNo("A1");
        bool isOFX = false, found = false, header = false;
        LoadTrnFile(statement, "A1", false, isOFX, found, header);
        g.SetMaxRows(g.DataRowCnt());
        AuditTransactions();
        NoteRowsAsSaved();
    }
    // The n-th row (1-based) whose statement name is `name`.
    static int Row(const QString& name, int nth = 1) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).trimmed() == name && --nth == 0) return r;
        return 0;
    }
    static void Type(const QString& name, int nth, const QString& memo) {
        const int row = Row(name, nth);
        ASSERT_GT(row, 0) << name.toStdString() << " " << nth;
        SetTrnCell(ColMemo, row, memo);
    }
    QByteArray KeptBytes() const {
        QFile f(kept);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Kept() const { return QString::fromUtf8(KeptBytes()); }
    // The kept file's lines that are notices for a user, not rows.
    int Notices() const {
        int n = 0;
        for (const QByteArray& line : KeptFileLines(KeptBytes()))
            n += line.contains("owner=%2A&") ? 1 : 0;
        return n;
    }
    // The kept file loaded as the user's own rows: the names of the rows it brings.
    QStringList LoadKept() {
        ForgetUnpostedFilesHeld();
        auto& g = ReviewGrid();
        g.Reset();
        g.SetMaxCols(16);
        SetupBrokerColumns();
        bool isOFX = false, found = false, header = false;
        LoadTrnFile(kept, "A1", false, isOFX, found, header);
        QStringList names;
        for (int r = 1; r <= g.DataRowCnt(); ++r)
            names << GetTrnCell(ColRawName, r).trimmed();
        return names;
    }
    // The memos the kept file holds for rows of that name, in the file's order ("" for none).
    QStringList KeptMemos(const QString& name, const QString& owner = "anna") const {
        QStringList memos;
        for (const QByteArray& line : KeptFileLines(KeptBytes())) {
            const QStringList f = SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true);
            if (f.value(ColRawName) != name || !f.value(19).contains("owner=" + owner)) continue;
            QString memo;
            for (const QString& pair : f.value(17).split('&'))
                if (pair.startsWith("31=")) memo = QUrl::fromPercentEncoding(pair.mid(3).toLatin1());
            memos << memo;
        }
        return memos;
    }

    QTemporaryDir dir;
    QString statement, kept;
    Answers answers;
};

// A window that loaded the statement before the kept file was written (or declined it) takes
// the statement as its base: a transaction missing from a file that holds this user's rows was
// posted (or dropped) in another window and is not written back; when this window changed it,
// the user is asked, naming it.
TEST_F(KeptRowsMerge, AWindowThatNeverReadTheFileDoesNotWriteBackARowPostedElsewhere) {
    const struct {
        const char* name;
        bool typedOnFee;
        int answer;
        QStringList fee; // the fee's memos in the file after this window's save
    } cases[] = {
        {"fee not changed here", false, vb::vbNo, {}},
        {"fee changed here, No", true, vb::vbNo, {}},
        {"fee changed here, Yes", true, vb::vbYes, {"Here: fee"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(kept);
        ASSERT_NO_FATAL_FAILURE(Statement(Line("dp", "03/15/2026", "10.00", "Acme") +
                                          Line("wd", "03/16/2026", "4.00", "Fee")));
        // The other window: a memo on Acme, then its post of the fee keeps Acme alone.
        ASSERT_NO_FATAL_FAILURE(OpenStatement());
        ASSERT_NO_FATAL_FAILURE(Type("Acme", 1, "There: acme"));
        MarkRowPosted(Row("Fee"));
        ASSERT_TRUE(SaveUnposted(kept));
        ASSERT_EQ(KeptMemos("Fee"), QStringList{});
        // This window had loaded the statement before: it types and saves. (The other window's
        // writes are not this window's own.)
        ForgetUnpostedFilesWritten();
        ASSERT_NO_FATAL_FAILURE(OpenStatement());
        answers.prompts.clear();
        answers.answer = [&](const QString& p) { return p.contains(kWriteOver) ? c.answer : 0; };
        if (c.typedOnFee) ASSERT_NO_FATAL_FAILURE(Type("Fee", 1, "Here: fee"));
        ASSERT_TRUE(SaveUnposted(kept));
        EXPECT_EQ(answers.Count(kWriteOver), c.typedOnFee ? 1 : 0) << answers.prompts.join("\n").toStdString();
        if (c.typedOnFee) EXPECT_EQ(answers.Count("Fee 4.00 (posted or removed there)"), 1);
        EXPECT_EQ(KeptMemos("Fee"), c.fee) << Kept().toStdString();
        EXPECT_EQ(KeptMemos("Acme"), QStringList{"There: acme"}) << Kept().toStdString();
    }
}

// Two transactions alike in every text (two fees of one day, amount and name; two dividends)
// are two: memos typed on each in two windows are both kept unasked, and another user's post of
// one leaves this user's kept row of the other, and its place, as they were.
TEST_F(KeptRowsMerge, LookAlikeTransactionsAreKeptApart) {
    const struct {
        const char* name;
        QByteArray like;
    } cases[] = {
        {"two fees", Line("wd", "03/16/2026", "4.00", "Fee")},
        {"two dividends", Line("dv", "03/16/2026", "4.00", "Dividend")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = SplitUnpostedLine(QString::fromUtf8(c.like)).value(ColRawName);
        QFile::remove(kept);
        ASSERT_NO_FATAL_FAILURE(Statement(Line("dp", "03/15/2026", "10.00", "Acme") + c.like + c.like));
        // Two windows of anna: one types on the second, the other on the first.
        ASSERT_NO_FATAL_FAILURE(OpenStatement());
        ASSERT_NO_FATAL_FAILURE(Type(name, 2, "There: second"));
        ASSERT_TRUE(SaveUnposted(kept));
        ASSERT_NO_FATAL_FAILURE(OpenStatement());
        answers.prompts.clear();
        ASSERT_NO_FATAL_FAILURE(Type(name, 1, "Here: first"));
        ASSERT_TRUE(SaveUnposted(kept));
        EXPECT_EQ(answers.Count(kWriteOver), 0) << answers.prompts.join("\n").toStdString();
        EXPECT_EQ(KeptMemos(name), (QStringList{"Here: first", "There: second"})) << Kept().toStdString();

        // Bob posts the first one: anna's second stays, with its place among the like ones.
        SetKeptRowsOwner("bob");
        ASSERT_NO_FATAL_FAILURE(OpenStatement());
        MarkRowPosted(Row(name, 1));
        ASSERT_TRUE(SaveUnposted(kept));
        SetKeptRowsOwner("anna");
        EXPECT_EQ(KeptMemos(name), QStringList{"There: second"}) << Kept().toStdString();
        // Anna's kept rows loaded again: the second one alone, which bob's next post of the
        // first does not take for it.
        ForgetUnpostedFilesHeld();
        auto& g = ReviewGrid();
        g.Reset();
        g.SetMaxCols(16);
        SetupBrokerColumns();
        bool isOFX = false, found = false, header = false;
        LoadTrnFile(kept, "A1", false, isOFX, found, header);
        g.SetMaxRows(g.DataRowCnt());
        AuditTransactions();
        ASSERT_EQ(Row(name, 2), 0);
        ASSERT_GT(Row(name, 1), 0);
        EXPECT_EQ(GetTrnCell(ColMemo, Row(name, 1)).trimmed().toStdString(), "There: second");
        SetKeptRowsOwner("bob");
        ASSERT_NO_FATAL_FAILURE(OpenStatement());
        MarkRowPosted(Row(name, 1));
        ASSERT_TRUE(SaveUnposted(kept));
        SetKeptRowsOwner("anna");
        EXPECT_EQ(KeptMemos(name), QStringList{"There: second"}) << Kept().toStdString();
    }
}

// While this window's question is open, the other window saves a change on another row this
// window changed too: the save counts again under the lock, and asks about that row (the Yes
// given was about the first one only).
TEST_F(KeptRowsMerge, AChangeSavedWhileAQuestionIsOpenIsAskedAboutWhenWriting) {
    ASSERT_NO_FATAL_FAILURE(Statement(Line("dp", "03/15/2026", "10.00", "Acme") +
                                      Line("wd", "03/16/2026", "4.00", "Fee")));
    ASSERT_NO_FATAL_FAILURE(OpenStatement());
    ASSERT_TRUE(SaveUnposted(kept)); // both windows know the file as it is now
    const QByteArray known = KeptBytes();
    ASSERT_NO_FATAL_FAILURE(Type("Acme", 1, "There: acme"));
    ASSERT_TRUE(SaveUnposted(kept));
    const QByteArray theirAcme = KeptBytes();
    ASSERT_NO_FATAL_FAILURE(Type("Fee", 1, "There: fee"));
    ASSERT_TRUE(SaveUnposted(kept));
    const QByteArray theirBoth = KeptBytes();
    // This window: read the file when it held neither memo, then changed both rows.
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(known);
    }
    ASSERT_NO_FATAL_FAILURE(OpenStatement());
    NoteUnpostedFileHeld(kept);
    ASSERT_NO_FATAL_FAILURE(Type("Acme", 1, "Here: acme"));
    ASSERT_NO_FATAL_FAILURE(Type("Fee", 1, "Here: fee"));
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(theirAcme);
    }
    int asked = 0;
    answers.answer = [&](const QString& p) {
        if (!p.contains(kWriteOver)) return 0;
        if (++asked == 1) {
            // The other window saves its fee while the question is up.
            QFile f(kept);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(theirBoth);
            EXPECT_TRUE(p.contains("Acme")) << p.toStdString();
            EXPECT_FALSE(p.contains("Fee")) << p.toStdString();
            return int(vb::vbYes);
        }
        EXPECT_TRUE(p.contains("Fee")) << p.toStdString();
        EXPECT_FALSE(p.contains("Acme")) << p.toStdString();
        return int(vb::vbNo);
    };
    ASSERT_TRUE(MayWriteUnpostedFile(kept));
    ASSERT_TRUE(SaveUnposted(kept));
    EXPECT_EQ(asked, 2) << answers.prompts.join("\n").toStdString();
    EXPECT_EQ(KeptMemos("Acme"), QStringList{"Here: acme"}) << Kept().toStdString();
    EXPECT_EQ(KeptMemos("Fee"), QStringList{"There: fee"}) << Kept().toStdString();
    // The answer counts Acme, written as shown, and names the fee left as the other window has it.
    EXPECT_TRUE(GetStatusText().endsWith(" with 1 Transactions. 1 transaction kept as changed in another "
                                         "window or an earlier run of user anna."))
        << GetStatusText().toStdString();
}

// A kept file whose lines end in CR alone, or hold a bare CR, is read as the loader reads it
// (at CR LF, LF and CR) by the owner look-up and by the save: its rows load, and a save writes
// each once.
TEST_F(KeptRowsMerge, KeptLinesEndAtCrLfLfOrCrEverywhere) {
    ASSERT_NO_FATAL_FAILURE(Statement(Line("dp", "03/15/2026", "10.00", "Acme") +
                                      Line("wd", "03/16/2026", "4.00", "Fee")));
    ASSERT_NO_FATAL_FAILURE(OpenStatement());
    ASSERT_NO_FATAL_FAILURE(Type("Acme", 1, "Kept"));
    ASSERT_TRUE(SaveUnposted(kept));
    // The owner and what was typed (nothing) alone in the last field, as every line of a first
    // place has it.
    const QByteArray crlf = KeptBytes();
    ASSERT_TRUE(crlf.contains("\"owner=anna&typed=\"\r\n")) << crlf.toStdString();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"CR alone", QByteArray(crlf).replace("\r\n", "\r")},
        {"a bare CR inside a line end", QByteArray(crlf).replace("\r\n", "\r\r\n")},
        {"LF alone", QByteArray(crlf).replace("\r\n", "\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(kept);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        EXPECT_EQ(KeptOwnerToLoad(kept).toStdString(), "anna");
        ForgetUnpostedFilesHeld();
        auto& g = ReviewGrid();
        g.Reset();
        g.SetMaxCols(16);
        SetupBrokerColumns();
        bool isOFX = false, found = false, header = false;
        LoadTrnFile(kept, "A1", false, isOFX, found, header);
        g.SetMaxRows(g.DataRowCnt());
        AuditTransactions();
        NoteUnpostedFileHeld(kept);
        NoteRowsAsSaved();
        ASSERT_EQ(g.DataRowCnt(), 2);
        EXPECT_EQ(GetTrnCell(ColMemo, Row("Acme")).trimmed().toStdString(), "Kept");
        ASSERT_TRUE(SaveUnposted(kept));
        EXPECT_EQ(KeptMemos("Acme"), QStringList{"Kept"}) << Kept().toStdString();
        EXPECT_EQ(KeptMemos("Fee"), QStringList{""}) << Kept().toStdString();
        EXPECT_EQ(answers.prompts, QStringList{});
    }
}

// A memo another window of this user kept for a row this window then posts is not used: the
// user is told once, with the row, when the save drops it.
TEST_F(KeptRowsMerge, TextTypedElsewhereForARowPostedHereIsToldOnce) {
    ASSERT_NO_FATAL_FAILURE(Statement(Line("dp", "03/15/2026", "10.00", "Acme") +
                                      Line("wd", "03/16/2026", "4.00", "Fee")));
    ASSERT_NO_FATAL_FAILURE(OpenStatement());
    ASSERT_NO_FATAL_FAILURE(Type("Fee", 1, "There: fee"));
    ASSERT_TRUE(SaveUnposted(kept));
    ASSERT_NO_FATAL_FAILURE(OpenStatement());
    MarkRowPosted(Row("Fee"));
    ASSERT_TRUE(SaveUnposted(kept));
    EXPECT_EQ(answers.Count(kNotUsed), 1) << answers.prompts.join("\n").toStdString();
    EXPECT_EQ(answers.Count("03/16/2026 Fee 4.00"), 1) << answers.prompts.join("\n").toStdString();
    EXPECT_EQ(KeptMemos("Fee"), QStringList{}) << Kept().toStdString();
    ASSERT_TRUE(SaveUnposted(kept));
    EXPECT_EQ(answers.Count(kNotUsed), 1) << "told once";
    // Nothing typed elsewhere: a post tells nothing.
    QFile::remove(kept);
    answers.prompts.clear();
    ASSERT_NO_FATAL_FAILURE(OpenStatement());
    ASSERT_TRUE(SaveUnposted(kept));
    ASSERT_NO_FATAL_FAILURE(OpenStatement());
    MarkRowPosted(Row("Fee"));
    ASSERT_TRUE(SaveUnposted(kept));
    EXPECT_EQ(answers.prompts, QStringList{});
}

// Another user posts a transaction this user kept typed text for: the text goes with the row,
// and the save leaves a notice in the file for this user, which no load takes for a row, other
// users' saves keep, and this user's next load tells once, naming the row and who posted it.
TEST_F(KeptRowsMerge, AnotherUsersPostOfARowSheTypedOnLeavesHerANoticeToldOnce) {
    const struct {
        const char* name;
        const char* annaFee; // the memo anna keeps on the fee
        const char* bobFee;  // the memo bob posts it with
        const char* bob;     // bob's name signed on ("": not signed on, his account's name)
        bool bobPostsAcme;   // then only the notice is left in the file
        const char* told;    // the row as anna is told it ("": nothing told)
    } cases[] = {
        {"anna typed, bob named", "Anna: fee", "", "bob", false, "03/16/2026 Fee 4.00 - posted by user bob"},
        {"bob not signed on", "Anna: fee", "", "", false, "03/16/2026 Fee 4.00 - posted by user <account>"},
        {"nothing typed", "", "", "bob", false, ""},
        {"the text posted is hers", "Same", "Same", "bob", false, ""},
        {"only the notice left", "Anna: fee", "", "bob", true, "03/16/2026 Fee 4.00 - posted by user bob"},
    };
    // The login variables, put back however a case ends: they name nobody's rows.
    struct Login {
        QByteArray user = qgetenv("USER"), logname = qgetenv("LOGNAME");
        void Pretend() const {
            qputenv("USER", "clerk7");
            qputenv("LOGNAME", "clerk7");
        }
        ~Login() {
            qputenv("USER", user);
            qputenv("LOGNAME", logname);
        }
    };
    for (const auto& c : cases) {
        const Login login;
        SCOPED_TRACE(c.name);
        QFile::remove(kept);
        answers.prompts.clear();
        ASSERT_NO_FATAL_FAILURE(Statement(Line("dp", "03/15/2026", "10.00", "Acme") +
                                          Line("wd", "03/16/2026", "4.00", "Fee")));
        SetKeptRowsOwner("anna");
        ASSERT_NO_FATAL_FAILURE(OpenStatement());
        if (!c.bobPostsAcme) ASSERT_NO_FATAL_FAILURE(Type("Acme", 1, "Anna: acme"));
        if (*c.annaFee) ASSERT_NO_FATAL_FAILURE(Type("Fee", 1, c.annaFee));
        ASSERT_TRUE(SaveUnposted(kept));

        SetKeptRowsOwner(c.bob);
        if (!*c.bob) login.Pretend();
        ASSERT_NO_FATAL_FAILURE(OpenStatement());
        if (*c.bobFee) ASSERT_NO_FATAL_FAILURE(Type("Fee", 1, c.bobFee));
        MarkRowPosted(Row("Fee"));
        if (c.bobPostsAcme) MarkRowPosted(Row("Acme"));
        ASSERT_TRUE(SaveUnposted(kept));
        // Bob's next save keeps the notice, once.
        if (!c.bobPostsAcme) {
            ASSERT_NO_FATAL_FAILURE(Type("Acme", 1, "Bob: acme"));
            ASSERT_TRUE(SaveUnposted(kept));
        }
        EXPECT_EQ(answers.Count(kNotUsed), 0) << "bob typed nothing that was not used";
        EXPECT_EQ(KeptMemos("Fee"), QStringList{}) << Kept().toStdString();
        EXPECT_EQ(Notices(), *c.told ? 1 : 0) << Kept().toStdString();
        EXPECT_EQ(KeptFileHoldsRows(kept), !c.bobPostsAcme);
        EXPECT_EQ(UnpostedFilesToOffer(dir.filePath("kept.ofx")).size(), c.bobPostsAcme ? 0 : 1);

        // Anna: the notice is no row of hers (nor anybody's), and her load tells it once.
        SetKeptRowsOwner("anna");
        EXPECT_EQ(KeptOwnerToLoad(kept).toStdString(), "anna");
        EXPECT_EQ(LoadKept(), c.bobPostsAcme ? QStringList{} : QStringList{"Acme"});
        SetKeptRowsOwner("carl");
        EXPECT_EQ(LoadKept(), c.bobPostsAcme ? QStringList{} : QStringList{"Acme"}) << "the first user's rows";
        SetKeptRowsOwner("anna");
        TellKeptRowsNotUsed(kept);
        TellKeptRowsNotUsed(kept);
        EXPECT_EQ(answers.Count(kNotUsed), *c.told ? 1 : 0) << answers.prompts.join("\n").toStdString();
        const QString told = QString(c.told).replace("<account>", files::AccountName());
        if (*c.told) EXPECT_EQ(answers.Count(told), 1) << answers.prompts.join("\n").toStdString();
        EXPECT_EQ(Notices(), 0) << Kept().toStdString();
        EXPECT_EQ(QFile::exists(kept), !c.bobPostsAcme);
        if (!c.bobPostsAcme) {
            EXPECT_EQ(KeptMemos("Acme"), QStringList{"Anna: acme"}) << Kept().toStdString();
            EXPECT_EQ(KeptMemos("Acme", *c.bob ? QString(c.bob) : files::AccountName()), QStringList{"Bob: acme"})
                << Kept().toStdString();
        }
    }
}

// The notice is told by this user's next save when that comes before a load: once, in the box
// of the save, and the save writes the file without it.
TEST_F(KeptRowsMerge, HerNextSaveTellsTheNoticeOnceAndTakesItOut) {
    ASSERT_NO_FATAL_FAILURE(Statement(Line("dp", "03/15/2026", "10.00", "Acme") +
                                      Line("wd", "03/16/2026", "4.00", "Fee")));
    ASSERT_NO_FATAL_FAILURE(OpenStatement());
    ASSERT_NO_FATAL_FAILURE(Type("Fee", 1, "Anna: fee"));
    ASSERT_TRUE(SaveUnposted(kept));
    SetKeptRowsOwner("bob");
    ASSERT_NO_FATAL_FAILURE(OpenStatement());
    MarkRowPosted(Row("Fee"));
    ASSERT_TRUE(SaveUnposted(kept));
    ASSERT_EQ(Notices(), 1) << Kept().toStdString();

    // Anna's window, open since before, changes the Acme row and saves.
    SetKeptRowsOwner("anna");
    ASSERT_NO_FATAL_FAILURE(OpenStatement());
    ASSERT_NO_FATAL_FAILURE(Type("Acme", 1, "Anna: acme"));
    ASSERT_TRUE(SaveUnposted(kept));
    EXPECT_EQ(answers.Count(kNotUsed), 1) << answers.prompts.join("\n").toStdString();
    EXPECT_EQ(answers.Count("03/16/2026 Fee 4.00 - posted by user bob"), 1) << answers.prompts.join("\n").toStdString();
    EXPECT_EQ(Notices(), 0) << Kept().toStdString();
    EXPECT_EQ(KeptMemos("Acme"), QStringList{"Anna: acme"}) << Kept().toStdString();
    ASSERT_TRUE(SaveUnposted(kept));
    TellKeptRowsNotUsed(kept);
    EXPECT_EQ(answers.Count(kNotUsed), 1) << "told once";
}

} // namespace
