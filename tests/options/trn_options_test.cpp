#include "options/trn_options.h"

#include "engine/core/engine_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "platform/ini/profile.h"
#include "shell/globals.h"
#include "support/file_locks.h"
#include "support/plain_user.h"
#include "support/root_cases.h"
#include "support/scripted.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace mv;

namespace {

class OptionsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toLocal8Bit());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toLocal8Bit());
        ResetTrnOptions();
        ResetTrnEngineHooks();
        OptionsFileName = QStringLiteral("Demo.mvo");
        SetBrokerAcctNo(QStringLiteral("X-1234"));
        TrnOptionsHooks().accountUsable = [](long) { return true; };
        SysSettings.fill(0);
    }
    void WriteFile(const QByteArray& bytes) {
        QFile f(OptionsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray ReadFile() {
        QFile f(OptionsFilePath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
    QTemporaryDir dir;
};

TEST_F(OptionsFileTest, EmptySectionLoadsTheDefaults) {
    TrnEngineHooks().isOFXBroker = [](const QString&) { return true; };
    LoadTrnOptions(QStringLiteral("X-1234"));
    EXPECT_EQ(GetStatus(), "C");
    EXPECT_EQ(GetSelectAccount(), 1);
    EXPECT_EQ(GetPostMonth(), 1);
    EXPECT_TRUE(GetMemosfromComments());
    EXPECT_TRUE(GetMemosfromSymbols());
    EXPECT_TRUE(GetMemosfromName());
    EXPECT_EQ(GetNumberofMemos(), 0);
    EXPECT_EQ(GetNumberofMatchDays(), 7);
    EXPECT_EQ(GetNumberofMatchDaysforChecks(), 7);
    EXPECT_TRUE(GetRenameFile());
    EXPECT_EQ(GetAddSectoCOA(), 1);
    EXPECT_EQ(GetAddSectoCOAActCode(), 0);
    EXPECT_TRUE(GetStripDigits());
    EXPECT_EQ(GetRememberBy(), 1);
    EXPECT_EQ(SysSettings[44], 1);
    EXPECT_EQ(SysSettings[63], 0);
    EXPECT_EQ(SysSettings[64], 0);

    TrnEngineHooks().isOFXBroker = [](const QString&) { return false; };
    LoadTrnOptions(QStringLiteral("X-1234"));
    EXPECT_FALSE(GetRenameFile());
}

struct LoadCase {
    const char* lines;
    std::function<void()> check;
};

TEST_F(OptionsFileTest, KeysReadWithTheirDefaultsAndLegacyForms) {
    const std::vector<LoadCase> cases = {
        {"MemosfromSymbols=0\r\n", [] { EXPECT_FALSE(GetMemosfromName()); }},
        {"MemosfromSymbols=1\r\n", [] { EXPECT_TRUE(GetMemosfromName()); }},
        {"NumberofMatchDays= 12\r\n", [] { EXPECT_EQ(GetNumberofMatchDaysforChecks(), 12); }},
        {"CreateSecName=1\r\n",
         [] {
             EXPECT_TRUE(GetCreateSecNameSymbol());
             EXPECT_TRUE(GetCreateSecNameQty());
             EXPECT_TRUE(GetCreateSecNameDate());
             EXPECT_TRUE(GetCreateSecNameQual());
             EXPECT_FALSE(GetCreateSecNameOnly());
         }},
        {"Status=c\r\n", [] { EXPECT_EQ(GetStatus(), "C"); }},
        {"Status=O\r\n", [] { EXPECT_EQ(GetStatus(), "O"); }},
        {"MemosfromComments=-1\r\n", [] { EXPECT_FALSE(GetMemosfromComments()); }},
        {"MemosfromComments=2\r\n", [] { EXPECT_TRUE(GetMemosfromComments()); }},
        {"SelectAccount=abc\r\n", [] { EXPECT_EQ(GetSelectAccount(), 0); }},
        {"NumberofMatchDays=2.5\r\n", [] { EXPECT_EQ(GetNumberofMatchDays(), 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        WriteFile(QByteArray("[X-1234]\r\n") + c.lines);
        LoadTrnOptions(QStringLiteral("X-1234"));
        c.check();
    }
}

TEST_F(OptionsFileTest, SaveWritesKeysInOrderWithSignColumnNumbersAndSkipsEmptyNodes) {
    WriteFile("[X-1234]\r\nCreateSecName=1\r\n");
    LoadTrnOptions(QStringLiteral("X-1234"));
    LetNumberofMatchDays(-1);
    LetPostMonth(2);
    LetCreateSecNameOnly(true);
    ASSERT_TRUE(SaveTrnOptions({{"dv", "Broker Dividends"}, {"in", ""}}));
    // The options the user changed, with "Setup"; the ones left as shown (defaults the file
    // lacks included) are not written.
    EXPECT_EQ(QString::fromLatin1(ReadFile()), "[X-1234]\r\nCreateSecName=1\r\nSetup=1\r\nPostMonth= 2\r\n"
                                               "NumberofMatchDays=-1\r\nCreateSecNameOnly= 1\r\n"
                                               "dv=Broker Dividends\r\n");
}

TEST_F(OptionsFileTest, UnchangedSaveLeavesTheFileByteForByte) {
    const QByteArray original =
        "; options\r\n[Other]\r\nStatus=O\r\n\r\n[X-1234]\r\nSetup=1\r\nStatus = C\r\nSelectAccount=1\r\n"
        "PostMonth= 1\r\nMemosfromComments= 1\r\nMemosfromName= 1\r\nMemosfromSymbols= 1\r\nNumberofMemos= "
        "0\r\n"
        "NumberofMatchDays= 7\r\nNumberofMatchDaysforChecks= 7\r\nRenameFile= 0\r\nAddNewSymbol= 0\r\n"
        "UpdatePrice= 0\r\nAutoPostInvTrans= 0\r\nCreateSecNameOnly= 0\r\nCreateSecNameSymbol= 0\r\n"
        "CreateSecNameQty= 0\r\nCreateSecNameDate= 0\r\nCreateSecNameQual= 0\r\nSecNameQual=\r\n"
        "AutoFillSecName= 0\r\nAddSectoCOA= 1\r\nAddSectoCOAActCode= 0\r\nStripDigits= 1\r\nRememberBy= 1\r\n"
        "Unrealized Gain= 1\r\nLong Term Cap Gain= 0\r\nShort Term Cap Gain= 0\r\ndv=Broker\r\n";
    WriteFile(original);
    LoadTrnOptions(QStringLiteral("X-1234"));
    bool changed = true;
    SaveTrnOptions({{"dv", "Broker"}}, changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(ReadFile(), original);
}

TEST_F(OptionsFileTest, StatementTextCannotAddSectionsOrKeys) {
    const QByteArray original = "[Other]\r\nRenameFile=0\r\n\r\n[X-1234]\r\nStatus=C\r\n";
    WriteFile(original);
    const QString hostile = QStringLiteral("X]\r\n[Other]\r\nRenameFile=1");
    EXPECT_TRUE(WriteRememberedPayee(QStringLiteral("dv-cs-") + hostile, hostile));
    EXPECT_EQ(GetRememberedPayee(QStringLiteral("dv-cs-") + hostile), OptionsValueText(hostile).trimmed());
    EXPECT_TRUE(SaveBroker(hostile, hostile));
    const QString text = QString::fromLatin1(ReadFile());
    EXPECT_TRUE(text.startsWith("[Other]\r\nRenameFile=0\r\n\r\n[X-1234]\r\n")) << qPrintable(text);
    LoadTrnOptions(QStringLiteral("Other"));
    EXPECT_FALSE(GetRenameFile());
    // Every line is a section header or a key holding "=".
    for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith('[') || line.contains('=')) << qPrintable(line);
    EXPECT_EQ(text.split("\r\n").count("[Other]"), 1);
}

TEST_F(OptionsFileTest, FailedSaveShowsTheBoxAndKeepsTheChangedFlag) {
    WriteFile("[X-1234]\r\nStatus=C\r\n");
    LoadTrnOptions(QStringLiteral("X-1234"));
    // The file cannot be replaced while a folder stands in its place.
    const QByteArray before = ReadFile();
    QFile::remove(OptionsFilePath());
    ASSERT_TRUE(QDir().mkdir(OptionsFilePath()));
    LetStatus(QStringLiteral("O"));
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbAbort);
    bool changed = true;
    SaveTrnOptions({}, changed);
    EXPECT_TRUE(changed);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith(
        "Error while saving Maravel Transaction Options\r\nError:  75\r\n"))
        << qPrintable(prompter.LastBox().prompt);
    EXPECT_TRUE(QFileInfo(OptionsFilePath()).isDir());
    EXPECT_FALSE(before.isEmpty());
}

// The box of a failed save (the options, a number added to the known accounts) is shown with the
// options file's lock let go (another copy saving meanwhile is not held up by it), and Retry
// writes what was left once the fault is gone.
TEST_F(OptionsFileTest, AFailedSavesBoxLeavesTheFileToOtherCopiesAndRetryFinishesIt) {
    struct LockProbe : vb::Prompter {
        LockProbe() { previous = vb::SetPrompter(this); }
        ~LockProbe() override { vb::SetPrompter(previous); }
        int ShowMessage(const vb::MessageBoxRequest&) override {
            ++boxes;
            // Another copy would find the lock held.
            lockFree = lockFree && !testsupport::LockHeldAsSeenFromAnotherProcess(
                                       QFileInfo(OptionsFilePath()).absoluteFilePath() + ".lock", 0, 0);
            QDir().rmdir(OptionsFilePath()); // the user moved the folder away
            return vb::vbRetry;
        }
        std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return std::nullopt; }
        vb::Prompter* previous = nullptr;
        int boxes = 0;
        bool lockFree = true;
    };
    {
        SCOPED_TRACE("the options");
        WriteFile("[X-1234]\r\nStatus=C\r\n");
        LoadTrnOptions(QStringLiteral("X-1234"));
        QFile::remove(OptionsFilePath());
        ASSERT_TRUE(QDir().mkdir(OptionsFilePath()));
        LetStatus(QStringLiteral("O"));
        LockProbe probe;
        bool changed = true;
        SaveTrnOptions({}, changed);
        EXPECT_EQ(probe.boxes, 1);
        EXPECT_TRUE(probe.lockFree) << "the box was shown under the options file's lock";
        EXPECT_FALSE(changed);
        EXPECT_TRUE(ReadFile().contains("Status=O")) << ReadFile().toStdString();
    }
    {
        SCOPED_TRACE("a known account number");
        QFile::remove(OptionsFilePath());
        ASSERT_TRUE(QDir().mkdir(OptionsFilePath()));
        LockProbe probe;
        AddKnownBrokerAcctNo(QStringLiteral("X-5678"));
        EXPECT_EQ(probe.boxes, 1);
        EXPECT_TRUE(probe.lockFree) << "the box was shown under the options file's lock";
        EXPECT_EQ(KnownBrokerAcctNoList(), QStringList{QStringLiteral("X-5678")});
    }
}

TEST_F(OptionsFileTest, DeletedGainAccountIsIgnoredAndToldOnce) {
    WriteFile("[X-1234]\r\nShort Term Cap Gain= 610\r\nLong Term Cap Gain= 620\r\n");
    TrnOptionsHooks().accountUsable = [](long n) { return n != 610; };
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    LoadTrnOptions(QStringLiteral("X-1234"));
    EXPECT_EQ(SysSettings[63], 0);
    EXPECT_EQ(SysSettings[64], 620);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.contains("Short Term Cap Gain account 610"));
    LoadTrnOptions(QStringLiteral("X-1234"));
    EXPECT_EQ(SysSettings[63], 0);
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

TEST_F(OptionsFileTest, CategoryKeepsItsNameWhenTheCodeIsCleared) {
    WriteFile("[X-1234]\r\nAddSectoCOAActCode= 1500\r\n");
    TrnOptionsHooks().readCategory = [](long code, QString& name, short& format) {
        name = QStringLiteral("Stocks %1").arg(code);
        format = 4;
        return true;
    };
    LoadTrnOptions(QStringLiteral("X-1234"));
    EXPECT_EQ(GetAddSectoCOACatName(), "Stocks 1500");
    LetAddSectoCOAActCode(0);
    LookupAddSectoCOACat();
    EXPECT_EQ(GetAddSectoCOACatName(), "Stocks 1500");
    EXPECT_EQ(GetAddSectoCOAFormat(), 4);
}

TEST_F(OptionsFileTest, SingleKeysAndRememberPayeeCheckBox) {
    // Shown (empty) by a window, then changed there.
    EXPECT_EQ(LoadToDate(QStringLiteral("X-1234")), "");
    EXPECT_TRUE(SaveToDate(QStringLiteral("X-1234"), QStringLiteral(" 123124 ")));
    EXPECT_EQ(LoadToDate(QStringLiteral("X-1234")), "123124");
    // The firm of a statement the user loaded now is written though no window showed it.
    EXPECT_TRUE(SaveBroker(QStringLiteral("X-1234"), QStringLiteral("ofxbank"), true));
    EXPECT_EQ(LoadBroker(QStringLiteral("X-1234")), "ofxbank");
    EXPECT_EQ(LoadPostedDate(QStringLiteral("X-1234")), "");

    bool checked = false;
    QString caption;
    TrnOptionsHooks().setRememberPayChecked = [&](bool on) { checked = on; };
    TrnOptionsHooks().rememberPayChecked = [&] { return checked; };
    TrnOptionsHooks().setRememberPayCaption = [&](const QString& c) { caption = c; };
    LoadRememberPayee(QStringLiteral("X-1234"));
    EXPECT_TRUE(checked);
    EXPECT_EQ(caption, "&Remember Payee by Ticker");
    checked = false;
    EXPECT_TRUE(SaveRememberPayee());
    EXPECT_TRUE(QString::fromLatin1(ReadFile()).contains("RememberPayee= 0\r\n"));
    LetRememberBy(2);
    LoadRememberPayee(QStringLiteral("X-1234"));
    EXPECT_FALSE(checked);
    EXPECT_EQ(caption, "&Remember Payee by Ticker and Comment");
}

TEST_F(OptionsFileTest, ViewOptionsFileWithoutAFileSaysSo) {
    bool viewed = false;
    TrnOptionsHooks().viewInNotepad = [&](const QString&, const QString&) { viewed = true; };
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    ViewOptionsFile();
    EXPECT_FALSE(viewed);
    EXPECT_EQ(prompter.LastBox().prompt,
              OptionsFilePath() + "\r\nMaravel Transactions Options File does not exist.");
    WriteFile("[X-1234]\r\nStatus=C\r\n");
    ViewOptionsFile();
    EXPECT_TRUE(viewed);
}

TEST_F(OptionsFileTest, DeleteSectionEmptiesOnlyThatSection) {
    WriteFile("[X-1234]\r\nStatus=O\r\nUserName=me\r\n[Y]\r\nStatus=O\r\n");
    DeleteOptionsSection(QStringLiteral("X-1234"));
    LoadTrnOptions(QStringLiteral("X-1234"));
    EXPECT_EQ(GetStatus(), "C");
    LoadTrnOptions(QStringLiteral("Y"));
    EXPECT_EQ(GetStatus(), "O");
}

// ---- Remembered payees
// Another member's options file, copied into the sticky household folder by hand as 0644: this
// account can neither replace nor write it. The payee the user remembers is kept (read as
// remembered for the rest of the run), the box names the file, its owner and mode and what to
// do, and once the owner lets the group write it the next payee remembered writes both.
TEST_F(OptionsFileTest, ARememberedPayeeTheFileCannotTakeIsKeptAndWrittenLater) {
    if (testsupport::RanAsRoot("the other member's file is made by giving the folder and the file to another "
                               "user (65534)"))
        return;
    const QString folder = dir.filePath("household");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray f = QFile::encodeName(folder);
    ASSERT_EQ(::chown(f.constData(), 65534, ::getegid()), 0);
    ASSERT_EQ(::chmod(f.constData(), 03770), 0);
    qputenv("MARAVEL_PROGRAM_DIR", f);
    ASSERT_NO_FATAL_FAILURE(WriteFile("[X-1234]\r\ndv-cs-old=Old Payee\r\n"));
    const QByteArray file = QFile::encodeName(OptionsFilePath());
    ASSERT_EQ(::chown(file.constData(), 65534, ::getegid()), 0);
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    const QByteArray before = ReadFile();

    auto plain = std::make_optional<testsupport::PlainUserPermissions>();
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbIgnore);
    EXPECT_FALSE(WriteRememberedPayee("dv-cs-abc", "ABC Corp/Div"));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const QString box = prompter.Boxes()[0].prompt;
    for (const QString& part : {OptionsFilePath(), QString("belongs to nobody (mode 0644)"), QString("chmod g+w"),
                                QString("keeps it in this window")})
        EXPECT_TRUE(box.contains(part)) << part.toStdString() << " in: " << box.toStdString();
    EXPECT_EQ(GetRememberedPayee("DV-CS-ABC"), "ABC Corp/Div") << "still remembered in this run";
    EXPECT_EQ(ReadFile(), before);

    plain.reset();
    ASSERT_EQ(::chmod(file.constData(), 0664), 0); // the owner lets the household's group write it
    plain.emplace();
    EXPECT_TRUE(WriteRememberedPayee("dv-cs-xyz", "XYZ Inc"));
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    const QByteArray after = ReadFile();
    EXPECT_TRUE(after.contains("dv-cs-abc=ABC Corp/Div")) << after.toStdString();
    EXPECT_TRUE(after.contains("dv-cs-xyz=XYZ Inc")) << after.toStdString();
    EXPECT_TRUE(after.contains("dv-cs-old=Old Payee")) << after.toStdString();
    ResetTrnOptions();
    EXPECT_EQ(GetRememberedPayee("dv-cs-abc"), "ABC Corp/Div") << "read from the file";
}

// The account's own options file, closed to writing in a folder it may not write either (as
// copied from a read-only medium): the payee is kept for the run, the box names the file and
// what the system said, and once the folder and file are open again the next payee remembered
// writes both. Run by root, it runs as a plain user, to whom the rights apply.
TEST_F(OptionsFileTest, ARememberedPayeeItsOwnClosedFileCannotTakeIsKeptAndWrittenLater) {
    if (testsupport::RanAsPlainUser()) return;
    const QString folder = dir.filePath("closed");
    ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("MARAVEL_PROGRAM_DIR", QFile::encodeName(folder));
    ASSERT_NO_FATAL_FAILURE(WriteFile("[X-1234]\r\ndv-cs-old=Old Payee\r\n"));
    const QByteArray f = QFile::encodeName(folder), file = QFile::encodeName(OptionsFilePath());
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    ASSERT_EQ(::chmod(f.constData(), 0555), 0);
    const auto reopen = qScopeGuard([&] { ::chmod(f.constData(), 0755); });
    const QByteArray before = ReadFile();

    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbIgnore);
    EXPECT_FALSE(WriteRememberedPayee("dv-cs-abc", "ABC Corp/Div"));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const QString box = prompter.Boxes()[0].prompt;
    for (const QString& part : {QString("Error while writing Maravel Payee"), QString("ABC Corp/Div"),
                                OptionsFilePath() + " is read-only", QString("keeps it in this window")})
        EXPECT_TRUE(box.contains(part)) << part.toStdString() << " in: " << box.toStdString();
    EXPECT_EQ(GetRememberedPayee("DV-CS-ABC"), "ABC Corp/Div") << "still remembered in this run";
    EXPECT_EQ(ReadFile(), before);

    // Opened again: the next payee remembered writes the kept one beside it.
    ASSERT_EQ(::chmod(f.constData(), 0755), 0);
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    EXPECT_TRUE(WriteRememberedPayee("dv-cs-xyz", "XYZ Inc"));
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    const QByteArray after = ReadFile();
    for (const char* line : {"dv-cs-abc=ABC Corp/Div", "dv-cs-xyz=XYZ Inc", "dv-cs-old=Old Payee"})
        EXPECT_TRUE(after.contains(line)) << after.toStdString();
    ResetTrnOptions();
    EXPECT_EQ(GetRememberedPayee("dv-cs-abc"), "ABC Corp/Div") << "read from the file";
}

TEST_F(OptionsFileTest, RememberedPayeeReadWriteRemove) {
    EXPECT_EQ(GetRememberedPayee(QStringLiteral("dv-cs-abc")), "");
    EXPECT_TRUE(WriteRememberedPayee(QStringLiteral("dv-cs-abc"), QStringLiteral("ABC Corp/Div")));
    EXPECT_EQ(GetRememberedPayee(QStringLiteral("DV-CS-ABC")), "ABC Corp/Div");
    EXPECT_TRUE(WriteRememberedPayee(QStringLiteral("dv-cs-abc"), QString()));
    EXPECT_EQ(GetRememberedPayee(QStringLiteral("dv-cs-abc")), "ABC Corp/Div");
    EXPECT_TRUE(WriteRememberedPayee(QStringLiteral("dv-cs-abc"), QStringLiteral("Other")));
    EXPECT_EQ(GetRememberedPayee(QStringLiteral("dv-cs-abc")), "Other");
    const QByteArray before = ReadFile();
    EXPECT_TRUE(RemoveRememberedPayee(QStringLiteral("dv-cs-missing")));
    EXPECT_EQ(ReadFile(), before);
    EXPECT_TRUE(RemoveRememberedPayee(QStringLiteral("dv-cs-abc")));
    EXPECT_EQ(GetRememberedPayee(QStringLiteral("dv-cs-abc")), "");

    EXPECT_TRUE(WriteRememberedPayee(QStringLiteral("long"), QString(300, 'p')));
    EXPECT_EQ(GetRememberedPayee(QStringLiteral("long")), QString(255, 'p'));
}

// A payee renamed or merged: the remembered payees and assignments of every account that
// name it (letter case aside) name the new one; other payees and the options' own keys stay.
TEST_F(OptionsFileTest, RenamedPayeeIsRenamedInEveryAccountsRememberedPayees) {
    WriteFile("[X-1234]\r\nBroker=Savings Bank\r\ndp-other-transfer from savings=Savings Bank\r\n"
              "dp=savings bank\r\ndv-cs-abc=ABC Corp\r\nzz-other-x=Savings Bank\r\n\r\n"
              "[Y-9]\r\nwd-other-fee=Savings Bank\r\nStatus=C\r\n");
    EXPECT_EQ(RenameRememberedPayees(QStringLiteral("Savings Bank"), QStringLiteral("Savings Transfer/Main")), 3);
    const QString options = OptionsFilePath();
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {
        {"X-1234", "dp-other-transfer from savings", "Savings Transfer/Main"},
        {"X-1234", "dp", "Savings Transfer/Main"},
        {"Y-9", "wd-other-fee", "Savings Transfer/Main"},
        {"X-1234", "dv-cs-abc", "ABC Corp"},       // another payee
        {"X-1234", "Broker", "Savings Bank"},      // an option, not a payee
        {"X-1234", "zz-other-x", "Savings Bank"},  // no transaction code
    };
    for (const auto& e : expected)
        EXPECT_EQ(ini::ReadProfileValue(e.section, e.key, options).value_or("").toStdString(), e.value) << e.key;
    // Nothing to change: the file stays as it was.
    const QByteArray before = ReadFile();
    EXPECT_EQ(RenameRememberedPayees(QStringLiteral("Nobody"), QStringLiteral("Somebody")), 0);
    EXPECT_EQ(RenameRememberedPayees(QStringLiteral("ABC Corp"), QStringLiteral("ABC Corp")), 0);
    EXPECT_EQ(ReadFile(), before);
}

TEST_F(OptionsFileTest, PayeeKeyCommentFollowsRememberBy) {
    QString comment = QStringLiteral("Paid 2005");
    LetRememberBy(1);
    EXPECT_EQ(PayeeKeyComment(comment, true), "");
    LetRememberBy(2);
    EXPECT_EQ(PayeeKeyComment(comment, false), "+Paid 2005");
    EXPECT_EQ(comment, "Paid 2005");
    EXPECT_EQ(PayeeKeyComment(comment, true), "+Paid ");
    EXPECT_EQ(comment, "Paid ");
    QString empty;
    EXPECT_EQ(PayeeKeyComment(empty, true), "");
}

TEST_F(OptionsFileTest, ReadOptionsSectionReturnsTheWholeSection) {
    EXPECT_EQ(ReadOptionsSection(), QString(QChar(0)));
    QByteArray big = "[X-1234]\r\n";
    for (int i = 0; i < 2000; ++i)
        big += "dv-cs-sym" + QByteArray::number(i) + "=" + QByteArray(20, 'x') + "\r\n";
    WriteFile(big);
    const QStringList entries = ReadOptionsSectionEntries();
    ASSERT_EQ(entries.size(), 2000);
    EXPECT_EQ(entries.last(), "dv-cs-sym1999=" + QString(20, 'x'));
    EXPECT_GT(ReadOptionsSection().size(), 32767);
}

TEST_F(OptionsFileTest, EngineHooksReachTheOptions) {
    WriteFile("[X-1234]\r\nNumberofMatchDays= 3\r\nStatus=O\r\ndv=Payee\r\n");
    LoadTrnOptions(QStringLiteral("X-1234"));
    InstallTrnOptionHooks();
    auto& h = TrnEngineHooks();
    EXPECT_EQ(h.optionNumber("NumberofMatchDays"), 3);
    EXPECT_EQ(h.optionNumber("NumberofMatchDaysforChecks"), 3);
    EXPECT_EQ(h.optionStatus(), "O");
    EXPECT_TRUE(h.optionFlag("StripDigits"));
    EXPECT_EQ(h.rememberedPayee("DV"), "Payee");
}

} // namespace

// Two copies of the program with the options of one brokerage account open: each saves what
// its window changed, and an option the other copy saved meanwhile is not set back; where both
// changed one option, the other copy's value stays and one box names it.
TEST_F(OptionsFileTest, ASaveKeepsTheOptionsAnotherCopySavedMeanwhile) {
    WriteFile("[X-1234]\r\nSetup= 1\r\nStatus=C\r\nNumberofMatchDays= 7\r\nRenameFile= 1\r\n");
    LoadTrnOptions(QStringLiteral("X-1234"));
    // The other copy: more match days, and no renaming of statements.
    const QString file = OptionsFilePath();
    ASSERT_TRUE(ini::WritePrivateProfileString("X-1234", QString("NumberofMatchDays"), QString(" 12"), file));
    ASSERT_TRUE(ini::WritePrivateProfileString("X-1234", QString("RenameFile"), QString(" 0"), file));
    // This copy changes the matching days too, and the memo count.
    LetNumberofMatchDays(3);
    LetNumberofMemos(2);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    // Not all of this copy's options are stored: the one the other copy saved is the one in force.
    TrnOptionsSaved saved;
    EXPECT_FALSE(SaveTrnOptions({}, nullptr, &saved));
    EXPECT_TRUE(saved.keptTheirs);
    EXPECT_FALSE(saved.failed);
    EXPECT_EQ(GetNumberofMatchDays(), 12);
    EXPECT_EQ(GetNumberofMemos(), 2);
    EXPECT_FALSE(GetRenameFile());
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.contains("NumberofMatchDays ([X-1234] of Demo.mvo)\r\n    stored now: 12\r\n"
                                                   "    set here, not saved: 3"))
        << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(ini::ReadProfileValue("X-1234", "RenameFile", file), "0") << "the other copy's option stays";
    EXPECT_EQ(ini::ReadProfileValue("X-1234", "NumberofMatchDays", file), "12") << "changed by both: the other's stays";
    EXPECT_EQ(ini::ReadProfileValue("X-1234", "NumberofMemos", file), "2") << "this copy's edit is written";
    // Set back to what was read, and saved again: that is an edit of what the box showed.
    LetNumberofMatchDays(7);
    ASSERT_TRUE(SaveTrnOptions({}));
    EXPECT_EQ(ini::ReadProfileValue("X-1234", "NumberofMatchDays", file), "7");
}
