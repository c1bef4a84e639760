/*
 * Checks the broker directory: lookups between names and ids, the OFX/QIF/file kind of each
 * broker, the OFX server settings, and how loading a directory file succeeds or fails. The loaded
 * directory is state shared by the whole process, so the fixture reloads the real brokers.ini
 * before each of its tests, while the plain tests load small files from a temporary folder or
 * reset the directory themselves. Two tables, matched by index, hold the expected list. Where a
 * lookup shows a message box, a scripted prompter supplies the answers and records the boxes for
 * checking.
 */
#include "download/broker_directory.h"

#include "engine/core/engine_hooks.h"
#include "shell/globals.h"
#include "support/scripted.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

class BrokerDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        // MARAVEL_SOURCE_DIR must be a string literal, because it is joined to the path at compile
        // time. A fatal failure here makes gtest skip the test body, so no test runs against an
        // empty or stale directory.
        ASSERT_TRUE(LoadBrokerDirectory(MARAVEL_SOURCE_DIR "/src/download/brokers.ini", &error))
            << error.toStdString();
    }
};

// The order matters: entry i is compared with position i + 1 of the loaded list and describes the
// same broker as kRows[i]. For example, index 8 is "Merrill Lynch" here and "ML" there. A new
// broker needs an entry at the same index in both tables, and the literal counts in the loops must
// grow with them.
const char* kListed[] = {"Banc of America Online Investing",
                         "Bank of America Private Bank",
                         "Bank of New York Mellon",
                         "ByAllAccounts - Custodial Integrator",
                         "Capital Guardian",
                         "Charles Schwab - Institutional",
                         "Credit Suisse/First Boston",
                         "Credit Suisse Private Banking/Securities",
                         "Merrill Lynch",
                         "Morgan Stanley Private Wealth Management",
                         "Net Exchange Investor",
                         "(any other OFX/QFX broker)",
                         "Prudential Financial",
                         "Smith Barney - Institutional",
                         "Trust Company of America",
                         "U.S. Bank, NA",
                         "Vanguard Group",
                         "Accutrade",
                         "A.G. Edwards",
                         "TD Ameritrade",
                         "Charles Schwab - Retail",
                         "Deutsche Bank Securities",
                         "Harrisdirect",
                         "E*TRADE",
                         "Fidelity Investments",
                         "Goldman Sachs",
                         "JPMorgan Private Banking",
                         "JPMorgan Clearing",
                         "Morgan Stanley - ClientServ",
                         "Northern Trust",
                         "UBS Financial Services",
                         "Smith Barney - FMA",
                         "TD Waterhouse - Canada",
                         "T. Rowe Price",
                         "Wachovia Securities",
                         "Wells Fargo Investments",
                         "QIF"};

// Id, kind (O OFX, Q QIF, F file), direct download, web site.
struct Row {
    // Ids match by exact letter case; "cs" is tested below as unknown although "CS" is listed.
    const char* id;
    // For F both the OFX and the QIF question must be answered no.
    char kind;
    // Independent of the kind: "BofAPrivateBank" is O yet has no host.
    bool host;
    // Records only whether a site is present; the address itself is not compared.
    bool site;
};
const Row kRows[] = {
    {"BofAOnlineInvest", 'O', true, true},
    {"BofAPrivateBank", 'O', false, true},
    {"BofNYMellon", 'F', false, true},
    {"BAA", 'F', false, false},
    {"CapitalGuardian", 'O', true, true},
    {"CS", 'F', false, true},
    {"CSFB", 'F', false, true},
    {"CSPB", 'O', true, true},
    {"ML", 'O', true, true},
    {"MSPW", 'F', false, true},
    {"NETX", 'O', true, true},
    {"OFX", 'O', false, false},
    {"PRU", 'O', false, true},
    {"SB", 'F', false, true},
    {"TA", 'F', false, false},
    {"USB", 'F', false, false},
    {"VG", 'O', false, true},
    {"Accutrade", 'O', true, true},
    {"AGEdwards", 'O', true, true},
    {"Ameritrade", 'O', true, true},
    {"CharlesSchwab", 'O', true, true},
    {"DeutscheBank", 'O', true, true},
    {"Harrisdirect", 'O', true, true},
    {"ETRADE", 'O', true, true},
    {"Fidelity", 'O', true, true},
    {"GoldmanSachs", 'O', true, true},
    {"JPMorgan", 'O', true, true},
    {"JPMorganClearing", 'O', true, false},
    {"MSDW", 'O', true, true},
    {"NorthernTrust", 'O', true, true},
    {"PW", 'O', true, true},
    {"SmithBarney", 'O', true, true},
    {"TDWaterhouseCanada", 'O', false, true},
    {"TRowePrice", 'O', true, true},
    {"Wachovia", 'O', false, true},
    {"WellsFargo", 'O', true, true},
    {"QIF", 'Q', false, false},
};

} // namespace

TEST_F(BrokerDirectoryTest, ListOfThirtySevenNames) {
    std::vector<QString> names;
    LoadlstBrokerBank(names);
    // One blank entry plus the 37 names. This must be fatal, since the loop below indexes up to
    // names[37].
    ASSERT_EQ(names.size(), 38u);
    EXPECT_EQ(names[0], "");
    // The blank at position 0 shifts the list by one, so names[1] pairs with kListed[0] and
    // names[37] with kListed[36].
    for (size_t i = 1; i <= 37; ++i)
        EXPECT_EQ(names[i], kListed[i - 1]) << i;
    AddToStrArray(names, "Extra");
    EXPECT_EQ(names.size(), 39u);
    EXPECT_EQ(names.back(), "Extra");
}

// Walks both tables together and checks that name to id and id to name are exact inverses for the
// listed brokers. This does not hold for older ids, which the next test covers.
TEST_F(BrokerDirectoryTest, NamesIdsKindsAndFlags) {
    for (size_t i = 0; i < 37; ++i) {
        const Row& r = kRows[i];
        const QString name = kListed[i];
        EXPECT_EQ(GetBrokerBankIdFromName(name), r.id) << r.id;
        EXPECT_EQ(GetBrokerBankNameFromId(r.id), name) << r.id;
        EXPECT_EQ(IsOFXBroker(r.id), r.kind == 'O') << r.id;
        // The QIF answer is checked only for rows that are not OFX, so an O row says nothing about
        // it.
        if (r.kind != 'O') {
            EXPECT_EQ(IsQIFBroker(r.id), r.kind == 'Q') << r.id;
        }
        // This lookup takes the display name, whereas the kind and web site lookups take the id.
        EXPECT_EQ(HasOFXHost(name), r.host) << r.id;
        EXPECT_EQ(BrokerIdToWebSite(r.id).isEmpty(), !r.site) << r.id;
    }
}

// "BS" and "Lehman" can be found by id although neither name is in the list offered to the user.
TEST_F(BrokerDirectoryTest, HiddenEntriesAndOlderIds) {
    EXPECT_EQ(GetBrokerBankNameFromId("BS"), "Bear Sterns");
    EXPECT_EQ(GetBrokerBankNameFromId("Lehman"), "Lehman Brothers");
    EXPECT_FALSE(IsOFXBroker("BS"));
    EXPECT_TRUE(IsOFXBroker("Lehman"));
    EXPECT_TRUE(BrokerWebSite("BS").isEmpty());
    EXPECT_FALSE(BrokerWebSite("Lehman").isEmpty());
    // An older id leads to the current name, but that name leads back only to the current id:
    // TDWaterhouse gives TD Ameritrade, which gives Ameritrade. Converting id to name and back can
    // therefore change the id.
    EXPECT_EQ(BrokerNameFromId("TDWaterhouse"), "TD Ameritrade");
    EXPECT_EQ(BrokerIdFromName("TD Ameritrade"), "Ameritrade");
    EXPECT_EQ(BrokerNameFromId("CSFBdirect"), "Harrisdirect");
    EXPECT_EQ(BrokerIdFromName("Harrisdirect"), "Harrisdirect");
    EXPECT_EQ(BrokerNameFromId("QIF"), "QIF");
    EXPECT_EQ(BrokerIdFromName("QIF"), "QIF");
    EXPECT_EQ(BrokerWebSite("MSDW"), BrokerWebSite("MSPW"));
    EXPECT_EQ(BrokerWebSite("SmithBarney"), BrokerWebSite("SB"));
}

TEST_F(BrokerDirectoryTest, OfxServerData) {
    for (size_t i = 0; i < 37; ++i) {
        const QString name = kListed[i];
        const BrokerDirEntry e = OFXBrokerByName(name);
        EXPECT_EQ(UsesOFXDateRange(name), name != "JPMorgan Private Banking") << name.toStdString();
        EXPECT_EQ(AllowsOFXPwdChange(name), name != "Fidelity Investments" && name != "T. Rowe Price")
            << name.toStdString();
        // Host and broker id go together: an entry has both or neither.
        if (!e.OFXHostName.isEmpty()) {
            EXPECT_FALSE(e.OFXBrokerid.isEmpty()) << name.toStdString();
            EXPECT_EQ(e.OFXAPPID, name == "Morgan Stanley - ClientServ" ? "KORVA" : "QWIN")
                << name.toStdString();
        } else {
            EXPECT_TRUE(e.OFXBrokerid.isEmpty()) << name.toStdString();
        }
    }
    // The same variables are passed to every call below, so each call must overwrite whatever the
    // previous broker left. The -1 starting values cannot be mistaken for a port or date type that
    // was read.
    QString brokerid, host, cgi, fid, org, appid;
    int port = -1;
    bool pwd = false;
    long dateType = -1;
    GetOFXBroker("Banc of America Online Investing", brokerid, host, port, cgi, fid, org, appid, pwd,
                 dateType);
    EXPECT_EQ(brokerid, "1234");
    EXPECT_EQ(port, 443);
    EXPECT_EQ(cgi, "");
    EXPECT_EQ(fid, "");
    EXPECT_TRUE(pwd);
    EXPECT_EQ(dateType, 0);
    GetOFXBroker("Credit Suisse Private Banking/Securities", brokerid, host, port, cgi, fid, org, appid, pwd,
                 dateType);
    // The fid is text, so its leading zeros must survive; as a number "001" would become 1.
    EXPECT_EQ(fid, "001");
    EXPECT_EQ(org, "Credit Suisse Securities USA LLC");
    EXPECT_FALSE(cgi.isEmpty());
    GetOFXBroker("Goldman Sachs", brokerid, host, port, cgi, fid, org, appid, pwd, dateType);
    EXPECT_EQ(port, 446);
    GetOFXBroker("Smith Barney - FMA", brokerid, host, port, cgi, fid, org, appid, pwd, dateType);
    EXPECT_EQ(fid, "5207");
    EXPECT_FALSE(org.isEmpty());
    EXPECT_EQ(dateType, 1);
    GetOFXBroker("Northern Trust", brokerid, host, port, cgi, fid, org, appid, pwd, dateType);
    EXPECT_EQ(fid, "05641");
    EXPECT_EQ(org, "Northern Trust");
    GetOFXBroker("A.G. Edwards", brokerid, host, port, cgi, fid, org, appid, pwd, dateType);
    EXPECT_EQ(cgi, "");
    // A name not in the directory gives the defaults, without a message.
    GetOFXBroker("charles schwab - retail", brokerid, host, port, cgi, fid, org, appid, pwd, dateType);
    // The name differs from "Charles Schwab - Retail" only in letter case. That broker has a host,
    // so an empty one here shows that matching is case-sensitive and that a miss still resets the
    // outputs.
    EXPECT_EQ(host, "");
    EXPECT_EQ(appid, "QWIN");
    EXPECT_TRUE(pwd);
    EXPECT_EQ(dateType, 0);
    EXPECT_EQ(port, 0);
}

TEST_F(BrokerDirectoryTest, UnknownIdsAndNames) {
    testsupport::ScopedPrompter p;
    // One answer for each of the three failed lookups below, since each shows its own box.
    p.Answer(vb::vbOK).Answer(vb::vbOK).Answer(vb::vbOK);
    EXPECT_EQ(GetBrokerBankNameFromId("Nobody"), "");
    EXPECT_EQ(p.LastBox().prompt, "Invalid Broker IdNobody");
    EXPECT_EQ(p.LastBox().title, ProgramTitle());
    EXPECT_EQ(BrokerIdToWebSite("cs"), "");
    EXPECT_EQ(p.LastBox().prompt, "Invalid Broker Idcs");
    // One lower-case letter is enough to miss. The name message has a space before the value; the
    // two id messages do not.
    EXPECT_EQ(GetBrokerBankIdFromName("Charles Schwab - retail"), "");
    EXPECT_EQ(p.LastBox().prompt, "Invalid Broker Name Charles Schwab - retail");
}

TEST_F(BrokerDirectoryTest, KindQuestionsForUnknownIds) {
    testsupport::ScopedPrompter p;
    // Answers are used in order: Yes for TDWaterhouse, No for CSFBdirect, Cancel for the OFX
    // question on Mystery, Yes for its QIF question, No for PAYTRUSTX.
    p.Answer(vb::vbYes).Answer(vb::vbNo).Answer(vb::vbCancel).Answer(vb::vbYes).Answer(vb::vbNo);
    // The older id has a name in the directory, yet the kind check treats it as undefined and
    // asks.
    EXPECT_TRUE(IsOFXBroker("TDWaterhouse"));
    const auto& box = p.LastBox();
    EXPECT_EQ(box.prompt, "Undefined Broker id:\r\nTDWaterhouse\r\nIs it OFX?");
    EXPECT_EQ(box.title, "is OFX?");
    EXPECT_EQ(box.buttons(), (std::vector<int>{vb::vbYes, vb::vbNo, vb::vbCancel}));
    EXPECT_EQ(box.defaultAnswer(), vb::vbNo);
    EXPECT_FALSE(IsOFXBroker("CSFBdirect"));
    // Cancel counts as no.
    EXPECT_FALSE(IsOFXBroker("Mystery"));
    EXPECT_TRUE(IsQIFBroker("Mystery"));
    EXPECT_EQ(p.LastBox().prompt, "Undefined Broker id:\r\nMystery\r\nIs it QIF?");
    EXPECT_EQ(p.LastBox().title, "is QIF?");
    EXPECT_FALSE(IsQIFBroker("PAYTRUSTX"));
    // Known ids never ask.
    EXPECT_TRUE(IsQIFBroker("PAYTRUST"));
    EXPECT_FALSE(IsOFXBroker("PAYTRUST"));
    EXPECT_FALSE(IsQIFBroker("Lehman"));
    EXPECT_TRUE(IsOFXBroker("AE"));
    // Five boxes for five scripted answers shows that the known ids above asked nothing.
    EXPECT_EQ(p.Boxes().size(), 5u);
}

TEST_F(BrokerDirectoryTest, EngineAsksTheDirectory) {
    // The hooks are shared by the process. Clearing them first proves that the install call is
    // what sets them, and clearing them again at the end keeps them out of other tests.
    ResetTrnEngineHooks();
    InstallBrokerDirectoryHooks();
    // Fatal, so that an unset hook is never called on the next line.
    ASSERT_TRUE(TrnEngineHooks().isOFXBroker);
    EXPECT_TRUE(TrnEngineHooks().isOFXBroker("Fidelity"));
    EXPECT_TRUE(TrnEngineHooks().isQIFBroker("QIF"));
    ResetTrnEngineHooks();
}

TEST(BrokerDirectoryFile, BadOrMissingFiles) {
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(LoadBrokerDirectory(dir.filePath("none.ini"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(BrokerDirectory().empty());

    const QString bad = dir.filePath("bad.ini");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Broker]\nBrokerID=X\nBrokerName=Y\nRemotePort=http\n");
    // Closing flushes the buffered text, so the loader sees the complete file.
    f.close();
    EXPECT_FALSE(LoadBrokerDirectory(bad, &error));
    EXPECT_TRUE(error.contains("RemotePort"));
    // The id and name were readable, but one bad field leaves no entry at all.
    EXPECT_TRUE(BrokerDirectory().empty());

    // Read on first use from the program folder; a missing file is reported once.
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    ResetBrokerDirectory();
    testsupport::ScopedPrompter p;
    p.Answer(vb::vbOK).Answer(vb::vbOK);
    EXPECT_EQ(GetBrokerBankNameFromId("CS"), "");
    // The first box reports the missing file; the lookup then still fails and shows the second.
    EXPECT_EQ(p.Boxes().size(), 2u);
    EXPECT_TRUE(p.Boxes()[0].prompt.startsWith("Broker directory file "));
    EXPECT_TRUE(p.Boxes()[0].prompt.contains("brokers.ini"));
    // The copy's name differs in letter case from the "brokers.ini" in the message, so the file
    // must be found whatever its case, even on a case-sensitive file system.
    QFile::copy(MARAVEL_SOURCE_DIR "/src/download/brokers.ini", dir.filePath("Brokers.INI"));
    // Forgets the failed read; the next lookup then tries the folder again.
    ResetBrokerDirectory();
    EXPECT_EQ(GetBrokerBankNameFromId("CS"), "Charles Schwab - Institutional");
}

// RemotePort and OFXDateType: empty reads as 0; anything else must be a whole number in range,
// or the whole file is refused with the line and the field named.
TEST(BrokerDirectoryFile, NumberFieldsInRangeOrRefused) {
    struct Case {
        const char* line;
        bool loads;
        // Compared only when the file loads; refused cases just carry zeros.
        int port;
        long dateType;
    };
    // Each case sets one of the two fields, and the one left out must read as 0. The pairs sit on
    // the limits: 65535 loads and 65536 does not, date type 2 loads and 3 does not. 99999999999
    // does not fit in 32 bits and must be refused, not wrapped into range.
    const Case cases[] = {
        {"RemotePort=", true, 0, 0},           {"RemotePort=443", true, 443, 0},
        {"RemotePort=65535", true, 65535, 0},  {"RemotePort=65536", false, 0, 0},
        {"RemotePort=-1", false, 0, 0},        {"RemotePort=99999999999", false, 0, 0},
        {"OFXDateType=", true, 0, 0},          {"OFXDateType=2", true, 0, 2},
        {"OFXDateType=3", false, 0, 0},        {"OFXDateType=one", false, 0, 0},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("numbers.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QFile f(path);
        // All cases share one path, so the previous case's text must be cleared.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[Broker]\nBrokerID=X\nBrokerName=Y\n") + c.line + "\n");
        f.close();
        QString error;
        EXPECT_EQ(LoadBrokerDirectory(path, &error), c.loads);
        if (!c.loads) {
            const QString field = QString::fromLatin1(c.line).section(QLatin1Char('='), 0, 0);
            EXPECT_TRUE(error.startsWith("line 4: " + field)) << error.toStdString();
            EXPECT_TRUE(BrokerDirectory().empty());
            // A refused file leaves nothing to index, so the entry checks are skipped.
            continue;
        }
        ASSERT_EQ(BrokerDirectory().size(), 1u);
        EXPECT_EQ(BrokerDirectory()[0].RemotePort, c.port);
        EXPECT_EQ(BrokerDirectory()[0].OFXDateType, c.dateType);
    }
    // Drops what these loads left behind, so a later lookup reads the directory afresh.
    ResetBrokerDirectory();
}
