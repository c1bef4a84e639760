/*
 * Drives the sign-on form's load and save through real files and an in-memory secret store, then
 * checks what landed in each. A typical test loads, edits the form, saves, and loads again into a
 * blank form, so that what it sees the second time can only have come from storage. The user name
 * and account list go to the options file under the account's section, while the password goes to
 * the store under a key made from user and broker id.
 */
#include "download/signon_settings.h"

#include "download/acct_ids.h"
#include "platform/ini/profile.h"

#include "download/secret_store.h"
#include "ofx_test_env.h"
#include "shell/base64.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"

#include "platform/vb/vb_runtime.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace mv;

namespace {

struct SettingsTest : ::testing::Test {
    ofxtest::Env env;
    // Not owned: SetUp hands the store over to the program and keeps this pointer to look inside.
    // It is valid until another store is set, which the Env destructor does.
    MemorySecretStore* store = nullptr;
    testsupport::ScopedPrompter prompter;
    SignonForm form;
    SignonMemory memory;

    void SetUp() override {
        auto s = std::make_unique<MemorySecretStore>();
        store = s.get();
        SetOFXSecretStore(std::move(s));
    }
    // Form and memory are both replaced first, as if the dialog were opened anew. Save then passes
    // on the memory filled by the latest Load, so a test calls Load before Save.
    void Load(const QString& acct = "12345") {
        form = SignonForm();
        memory = SignonMemory();
        LoadSignonSettings(form, memory, "Test Broker", acct);
    }
    void Save(const QString& acct = "12345") { SaveSignonSettings(form, memory, "Test Broker", acct); }
    QString Opt(const QString& section, const QString& key) { return ReadIni(OptionsFileName, section, key); }
    QByteArray File() { return ofxtest::ReadBytes(OptionsFileName); }
};

} // namespace

TEST_F(SettingsTest, NothingStoredOpensEmpty) {
    Load();
    EXPECT_EQ(form.BrokerLabel, "Test Broker");
    EXPECT_EQ(form.AcctNumbers, "12345");
    EXPECT_EQ(form.UserName, "");
    EXPECT_EQ(form.Password, "");
    EXPECT_FALSE(form.RememberUserName);
    EXPECT_FALSE(form.RememberPassword);
    // Follows from the broker entry, which Env writes with OFXDateType 0; the shared dates test
    // turns it off with 2.
    EXPECT_TRUE(form.DatesEnabled);
}

TEST_F(SettingsTest, RememberedUserAndPasswordRoundTripWithoutThePasswordInTheFile) {
    Load();
    form.UserName = "jsmith";
    form.Password = "pa&ss<word>";
    form.RememberUserName = true;
    form.RememberPassword = true;
    form.AcctNumbers = "111\r\n222";
    Save();
    EXPECT_EQ(Opt("12345", "UserName"), Base64Encode("jsmith"));
    EXPECT_EQ(Opt("12345", "Acctids"), "111,222");
    // The key takes the plain user name, not its Base64 form, and the broker's id "TestBroker",
    // not the label "Test Broker" the form shows.
    EXPECT_EQ(store->secrets.at(SignonSecretKey("jsmith", "TestBroker")), "pa&ss<word>");
    // Both spellings are searched for, since the user name beside it is stored as Base64 and a
    // password written the same way would escape a search for the plain text.
    EXPECT_FALSE(File().contains(Base64Encode("pa&ss<word>").toLatin1()));
    EXPECT_FALSE(File().contains("pa&ss"));

    Load();
    EXPECT_EQ(form.UserName, "jsmith");
    EXPECT_EQ(form.Password, "pa&ss<word>");
    EXPECT_TRUE(form.RememberUserName);
    EXPECT_TRUE(form.RememberPassword);
    EXPECT_EQ(form.AcctNumbers, "111\r\n222");
    // A single id clears the list.
    form.AcctNumbers = "111";
    Save();
    EXPECT_EQ(Opt("12345", "Acctids"), "");
}

// An old password can sit in two places: under the section named by the encoded user with the
// broker id as key, or under the account's own Password key. With both present the first wins,
// "oldsecret" over "older", and both are removed. Load alone does the move; no Save is called.
TEST_F(SettingsTest, LegacyPasswordsMoveIntoTheStoreAndLeaveTheFile) {
    const QString userSection = Base64Encode("jsmith");
    WriteChosenSetting(OptionsFileName, "12345", "UserName", userSection);
    WriteChosenSetting(OptionsFileName, userSection, "TestBroker", Base64Encode("oldsecret"));
    WriteChosenSetting(OptionsFileName, "12345", "Password", Base64Encode("older"));
    WriteChosenSetting(OptionsFileName, "999", "Password", "");
    Load();
    EXPECT_EQ(form.Password, "oldsecret");
    EXPECT_TRUE(form.RememberPassword);
    EXPECT_EQ(store->secrets.at(SignonSecretKey("jsmith", "TestBroker")), "oldsecret");
    EXPECT_FALSE(File().contains(Base64Encode("oldsecret").toLatin1()));
    EXPECT_FALSE(File().contains(Base64Encode("older").toLatin1()));
    EXPECT_TRUE(File().contains("[999]")); // an empty old key stays
}

TEST_F(SettingsTest, SaveRulesOfTheRememberBoxes) {
    Load();
    form.UserName = "jsmith";
    form.Password = "pw1";
    form.RememberUserName = true;
    form.RememberPassword = true;
    Save();
    // Changing only the user name writes it and nothing for the password.
    Load();
    // The form still carries pw1 with its box checked from the Load before, yet the Save must not
    // file that password under the new user.
    form.UserName = "other";
    Save();
    EXPECT_EQ(Opt("12345", "UserName"), Base64Encode("other"));
    EXPECT_EQ(store->secrets.count(SignonSecretKey("other", "TestBroker")), 0u);
    Load();
    EXPECT_EQ(form.Password, "");
    EXPECT_FALSE(form.RememberPassword);
    // Unchecking Remember User Name empties UserName; the old user's password stays stored.
    form.RememberUserName = false;
    form.RememberPassword = true;
    // A new password with its box checked is still not stored, because a password is kept only
    // together with a remembered user name.
    form.Password = "pw2";
    Save();
    EXPECT_EQ(Opt("12345", "UserName"), "");
    // The key has to stay in the file with nothing after it, which comparing the value alone would
    // not prove.
    EXPECT_TRUE(File().contains("UserName="));
    EXPECT_EQ(store->secrets.at(SignonSecretKey("jsmith", "TestBroker")), "pw1");
    EXPECT_EQ(store->secrets.count(SignonSecretKey("other", "TestBroker")), 0u);
}

// The user name stays the same here, so clearing the box deletes the stored secret; in the test
// above the user had changed and the old one's secret was kept.
TEST_F(SettingsTest, UncheckingRememberPasswordRemovesItFromTheStore) {
    Load();
    form.UserName = "jsmith";
    form.Password = "pw1";
    form.RememberUserName = form.RememberPassword = true;
    Save();
    Load();
    form.RememberPassword = false;
    Save();
    EXPECT_EQ(store->secrets.count(SignonSecretKey("jsmith", "TestBroker")), 0u);
}

TEST_F(SettingsTest, WithoutAStoreThePasswordIsNotRememberedAndTheUserIsToldOnce) {
    store->available = false;
    const QString userSection = Base64Encode("jsmith");
    WriteChosenSetting(OptionsFileName, "12345", "UserName", userSection);
    WriteChosenSetting(OptionsFileName, userSection, "TestBroker", Base64Encode("oldsecret"));
    // Queued before Load because the box opens during loading, when the old password is found and
    // the store cannot take it. That password leaves the file all the same and lives on only in
    // the form.
    prompter.Answer(vb::vbOK);
    Load();
    EXPECT_EQ(prompter.LastBox().prompt, NoSecretStoreText());
    EXPECT_EQ(form.Password, "oldsecret"); // usable for this sign-on
    EXPECT_FALSE(form.RememberPassword);
    EXPECT_FALSE(File().contains(Base64Encode("oldsecret").toLatin1()));
    form.RememberPassword = true;
    Save(); // told once only: no second box
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_FALSE(File().contains(Base64Encode("oldsecret").toLatin1()));
}

// The dates are saved while A1 is loaded and come back under B2, so they do not belong to an
// account's section.
TEST_F(SettingsTest, DatesAreSharedByEveryAccount) {
    Load("A1");
    form.DateFrom = "Jan  1 24";
    form.DateTo = "";
    SaveSignonDates(form, memory);
    Load("B2");
    EXPECT_EQ(form.DateFrom, "Jan  1 24");
    EXPECT_EQ(form.DateTo, "");
    EXPECT_EQ(Opt("", "DateFrom"), "Jan  1 24");
    env.WriteBrokers(1, 2);
    // DatesEnabled is worked out during loading, so the changed broker entry shows only after
    // another Load.
    Load("B2");
    EXPECT_FALSE(form.DatesEnabled);
}

// A line break, when there is one, is the only separator: "a,b\r\nc" gives "a,b" and "c".
// Otherwise commas split. A space before the comma stays with its id, one after it is dropped, and
// a trailing line break adds an empty id.
TEST_F(SettingsTest, SplitAcctIds) {
    EXPECT_EQ(SplitAcctIds("a,b"), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitAcctIds("a\r\nb\r\n"), (QStringList{"a", "b", ""}));
    EXPECT_EQ(SplitAcctIds("a , b"), (QStringList{"a ", "b"}));
    EXPECT_EQ(SplitAcctIds("a,b\r\nc"), (QStringList{"a,b", "c"}));
    EXPECT_EQ(SplitAcctIds("x"), (QStringList{"x"}));
    EXPECT_TRUE(SplitAcctIds("").isEmpty());
}

TEST_F(SettingsTest, WriteFailureOffersAbortRetryIgnore) {
    {
        // A plain file takes the name that the options path below uses as a folder, so writing the
        // settings must fail. The braces close it first.
        QFile blocker(env.Path("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    OptionsFileName = env.Path("blocker/Demo.mvo");
    Load();
    form.UserName = "jsmith";
    form.RememberUserName = true;
    form.AcctNumbers = "1,2";
    // Both answers go to the first failing step. The user name and the account list are both due
    // to be written, so without a working Abort a third box would appear.
    prompter.Answer(vb::vbRetry).Answer(vb::vbAbort);
    Save();
    ASSERT_EQ(prompter.Boxes().size(), 2u); // Retry repeats the step; Abort leaves the rest undone
    EXPECT_EQ(prompter.LastBox().prompt,
              "Error while saving settings forSignon Setup\r\nError:  75\r\n" + vb::ErrorDescription(75));
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbAbortRetryIgnore);
}

// The sign-on keys are kept in the one options file, in the program folder, also when the
// folder that stands for the Windows folder is another; the account list kept there is the
// one whose ids the statement readers accept.
TEST_F(SettingsTest, SettingsLiveInTheOptionsFileOfTheProgramFolder) {
    // Env points both variables at one folder; splitting them makes a file written to the wrong
    // one visible.
    const QString program = env.Path("program"), windows = env.Path("windows");
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QDir().mkpath(windows));
    qputenv("MARAVEL_PROGRAM_DIR", program.toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", windows.toUtf8());
    OptionsFileName = "Demo.mvo"; // as the start-up names it
    Load();
    form.UserName = "jsmith";
    form.RememberUserName = true;
    form.AcctNumbers = "111\r\n0222";
    form.DateFrom = "010124";
    Save();
    SaveSignonDates(form, memory);
    const QString options = program + "/Demo.mvo";
    EXPECT_EQ(OptionsFilePath(), options);
    EXPECT_FALSE(QFile::exists(windows + "/Demo.mvo"));
    // Read by full path, so the check does not lean on the program's own way of finding the file.
    EXPECT_EQ(ini::ReadProfileValue("12345", "UserName", options).value_or(""), Base64Encode("jsmith"));
    EXPECT_EQ(ini::ReadProfileValue("12345", "Acctids", options).value_or(""), "111,0222");
    EXPECT_EQ(ini::ReadProfileValue("", "DateFrom", options).value_or(""), "010124");
    // The statement readers take the ids of that list.
    EXPECT_TRUE(IsCurrentAcctId("222", "12345"));
    // The stored list decides: 222 matches its 0222 despite the leading zero, while the account's
    // own number is refused because the list lacks it.
    EXPECT_FALSE(IsCurrentAcctId("12345", "12345"));
    Load();
    EXPECT_EQ(form.UserName, "jsmith");
    EXPECT_EQ(form.AcctNumbers, "111\r\n0222");
    EXPECT_EQ(form.DateFrom, "010124");
}
