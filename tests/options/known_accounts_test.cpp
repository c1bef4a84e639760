// The known brokerage account numbers live in the options file: they outlast the run, keep
// no duplicates, and the engine's Edit command replaces a number in place.
#include "options/trn_options.h"

#include "engine/core/engine_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "shell/globals.h"
#include "support/scripted.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

class KnownAccounts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toLocal8Bit());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toLocal8Bit());
        ResetTrnOptions();
        ResetTrnEngineHooks();
        OptionsFileName = QStringLiteral("Demo.mvo");
    }
    void TearDown() override { ResetTrnEngineHooks(); }
    QByteArray File() {
        QFile f(OptionsFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(KnownAccounts, AddIsKnownRemoveAndListThroughTheFile) {
    testsupport::ScopedPrompter prompter; // any box fails
    EXPECT_TRUE(KnownBrokerAcctNoList().isEmpty());
    AddKnownBrokerAcctNo("1234-5678");
    AddKnownBrokerAcctNo(" 99887766 ");
    AddKnownBrokerAcctNo("1234-5678"); // no duplicate
    AddKnownBrokerAcctNo("");          // nothing
    AddKnownBrokerAcctNo("[X]=1\r\nY"); // statement text cannot start a section or a line
    EXPECT_EQ(KnownBrokerAcctNoList(), QStringList({"1234-5678", "99887766", "[X]=1  Y"}));
    EXPECT_TRUE(IsKnownBrokerAcctNo("99887766"));
    EXPECT_FALSE(IsKnownBrokerAcctNo("5555"));
    EXPECT_TRUE(File().contains("[Known Brokerage Account Numbers]"));

    RemoveKnownBrokerAcctNo("1234-5678");
    RemoveKnownBrokerAcctNo("not there");
    EXPECT_EQ(KnownBrokerAcctNoList(), QStringList({"99887766", "[X]=1  Y"}));
    EXPECT_FALSE(File().contains("3=")); // the last key went with the shorter list

    ReplaceKnownBrokerAcctNo("99887766", "11112222");
    ReplaceKnownBrokerAcctNo("unknown", "33334444");
    EXPECT_EQ(KnownBrokerAcctNoList(), QStringList({"11112222", "[X]=1  Y", "33334444"}));
    // Replacing by a number already listed leaves it once.
    ReplaceKnownBrokerAcctNo("11112222", "33334444");
    EXPECT_EQ(KnownBrokerAcctNoList(), QStringList({"[X]=1  Y", "33334444"}));
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(KnownAccounts, TheEngineRecordsThroughItsHooks) {
    // No database here: the journal account's record is a fake.
    SetJournalAccountAccess([](long) { return std::optional<JournalAccountInfo>(); },
                            [](long, const QString&) { return true; });
    TrnEngineHooks().recordKnownBrokerAcctNo = ReplaceKnownBrokerAcctNo;
    TrnEngineHooks().knownBrokerAcctNos = KnownBrokerAcctNoList;
    RecordKnownBrokerAcctNo(QString(), "AAA1");
    SetBrokerAcctNo("AAA1");
    testsupport::ScopedPrompter prompter;
    prompter.Input(QString("BBB2"));
    EditBrokerAcctNo();
    EXPECT_EQ(KnownBrokerAcctNos(), QStringList({"BBB2"}));
    // A new run reads the same list from the file.
    ResetTrnOptions();
    EXPECT_EQ(KnownBrokerAcctNoList(), QStringList({"BBB2"}));
    SetJournalAccountAccess({}, {});
}

// A list whose section holds a number twice (a rewrite that stopped half-way leaves it so)
// reads shorter than it is stored: a Remove then an Add must not bring the removed number
// back from a key past the new list.
TEST_F(KnownAccounts, ARemovedNumberStaysRemovedWhateverTheSectionHeld) {
    struct Case {
        const char* stored;
        const char* remove;
        const char* add;
        QStringList after;
    };
    const Case cases[] = {
        {"1=A\r\n2=B\r\n3=B\r\n4=C\r\n", "C", "D", {"A", "B", "D"}},
        {"1=A\r\n2=A\r\n3=A\r\n4=B\r\n5=C\r\n", "B", "D", {"A", "C", "D"}},
        {"1=A\r\n2=B\r\n3=B\r\n4=C\r\n", "A", "", {"B", "C"}},
    };
    testsupport::ScopedPrompter prompter; // any box fails
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        {
            QFile f(OptionsFilePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("[Known Brokerage Account Numbers]\r\n") + c.stored);
        }
        RemoveKnownBrokerAcctNo(c.remove);
        if (*c.add) AddKnownBrokerAcctNo(c.add);
        EXPECT_EQ(KnownBrokerAcctNoList(), c.after);
        EXPECT_FALSE(File().contains(QByteArray::number(c.after.size() + 1) + "=")) << File().toStdString();
    }
    EXPECT_TRUE(prompter.Boxes().empty());
}
