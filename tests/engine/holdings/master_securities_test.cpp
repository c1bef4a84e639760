/*
 * Checks ticker lookups over a master and a user securities database, which are SQLite files in a
 * temporary directory made anew for each test. The fixture points the lookup code at that
 * directory through environment variables, so a test chooses its scenario by the files it writes
 * before the first read. Reads go through one helper that takes the field value and the found flag
 * together. The remaining cases cover the text of the generated SQL and a file that cannot be read
 * as a database.
 */
#include "engine/holdings/master_securities.h"

#include "platform/db/connection.h"
#include "support/databases.h"
#include "support/scripted.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mv;

namespace {

class MasterSecurities : public ::testing::Test {
protected:
    // The variables belong to the whole process, so each test overwrites them with its own
    // directory. A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    }
    // A securities database file of the given name with the given rows.
    void Make(const QString& name, const QStringList& inserts) {
        const QString path = dir.filePath(name);
        // SQLite accepts a zero-length file as an empty database, so creating one gives the
        // connection something to open and the schema something to fill. A failed ASSERT leaves
        // only this helper, not the test that called it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        db::Connection conn;
        conn.Open("Data Source=" + path, db::Engine::SQLite);
        testsupport::ApplySchemaFile(conn,
                                     QStringLiteral(MARAVEL_SOURCE_DIR) + "/schema/securities_sqlite.sql");
        for (const QString& sql : inserts)
            conn.Execute(sql);
    }
    void MakeMaster() {
        Make("master_securities.mdb",
             {"INSERT INTO Securities (Ticker, Name, SectorCode, CountryCode, CouponRate) VALUES ('ABC', "
              "'Abc Corp', 'T', 'US', NULL)",
              "INSERT INTO Securities (Ticker, Name) VALUES ('O''K', 'Quote Inc')",
              "INSERT INTO Sector (SectorCode, Sector) VALUES ('T', 'Technology')",
              "INSERT INTO Country (CountryCode, Country) VALUES ('US', 'United States')"});
    }
    QString Read(const QString& ticker, const QString& field, bool& found) {
        // The junk start value shows that a lookup finding nothing clears its output: a result of
        // "" cannot come from a variable left untouched.
        QString value = "stale";
        SecSQLReadTextField(ticker, field, value, found);
        return value;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(MasterSecurities, NoDatabaseIsNotAnError) {
    EXPECT_FALSE(SecDBAvailable());
    bool found = true;
    EXPECT_EQ(Read("ABC", "Name", found), "");
    EXPECT_FALSE(found);
}

TEST_F(MasterSecurities, EmptyFileCountsAsAbsent) {
    QFile f(dir.filePath("master_securities.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(MasterSecDBExists());
    EXPECT_FALSE(SecDBAvailable());
}

// The user file does hold ABC, yet the read finds nothing: without a master, available does not
// mean searchable.
TEST_F(MasterSecurities, UserDatabaseAloneIsAvailableButFindsNothing) {
    Make("user_securities.mdb", {"INSERT INTO Securities (Ticker, Name) VALUES ('ABC', 'Mine')"});
    EXPECT_FALSE(MasterSecDBExists());
    EXPECT_TRUE(SecDBAvailable());
    bool found = true;
    EXPECT_EQ(Read("ABC", "Name", found), "");
    EXPECT_FALSE(found);
}

TEST_F(MasterSecurities, ReadsKnownFieldsOfTheMaster) {
    MakeMaster();
    // Without this stop, the cases that expect "" could pass with no database at all.
    ASSERT_TRUE(SecDBAvailable());
    struct Case {
        const char* ticker;
        const char* field;
        const char* value;
        bool found;
    } cases[] = {
        {"ABC", "Name", "Abc Corp", true},
        {"ABC", "CouponRate", "", true},  // Null reads as ""
        {"ABC", "SectorName", "", false}, // joined names are not fields it reads
        {"ABC", "Nonsense", "", false},
        {"O'K", "Name", "Quote Inc", true}, // the apostrophe is doubled in the literal
        {"XYZ", "Name", "", false},
        {"ABC' OR '1'='1", "Name", "", false}, // text, never SQL
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so the lookup has to write it in both
        // directions.
        bool found = !c.found;
        EXPECT_EQ(Read(c.ticker, c.field, found), c.value) << c.ticker << " " << c.field;
        EXPECT_EQ(found, c.found) << c.ticker << " " << c.field;
    }
}

TEST_F(MasterSecurities, UserRowsComeFirstAndIdenticalRowsCollapse) {
    MakeMaster();
    // UNION drops a row only when every column matches, so ABC repeats the master's values and
    // leaves CouponRate null as well.
    Make("user_securities.mdb",
         {"INSERT INTO Securities (Ticker, Name, SectorCode) VALUES ('NEW', 'New Fund', 'T')",
          "INSERT INTO Securities (Ticker, Name, SectorCode, CountryCode) VALUES ('ABC', "
          "'Abc Corp', 'T', 'US')"});
    bool found = false;
    EXPECT_EQ(Read("NEW", "Name", found), "New Fund");
    EXPECT_TRUE(found);
    EXPECT_EQ(Read("ABC", "Name", found), "Abc Corp");
    EXPECT_TRUE(found);
}

TEST_F(MasterSecurities, QueryNamesBothDatabasesAndQuotesTheTicker) {
    const QString sql = SecLookupSQL("O'K", true);
    EXPECT_TRUE(sql.startsWith("SELECT u.*,es.Sector AS SectorName, i.Industry As IndustryName, c.Country As "
                               "CountryName FROM (((user_securities.Securities u LEFT JOIN main.Sector es ON "
                               "u.SectorCode=es.SectorCode)  LEFT JOIN main.Industry i"))
        << sql.toStdString();
    EXPECT_TRUE(sql.contains("WHERE u.Ticker='O''K' UNION SELECT s.*"));
    EXPECT_TRUE(sql.endsWith("WHERE s.Ticker='O''K' ORDER BY Ticker"));
}

TEST_F(MasterSecurities, UnreadableMasterShowsTheQueryErrorAndFindsNothing) {
    QFile f(dir.filePath("master_securities.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Having content, the file is not taken for absent as an empty one is; the failure appears
    // when the query runs.
    f.write("not a database at all, just some text that is long enough");
    f.close();
    testsupport::ScopedPrompter prompter;
    // Queued before the read, because the box opens during it.
    prompter.Answer(vb::vbOK);
    bool found = true;
    EXPECT_EQ(Read("ABC", "Name", found), "");
    EXPECT_FALSE(found);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("SQL Query Error"));
}
