// Connect strings, masking, quoting and the mapping of native errors.
#include "platform/db/connect_string.h"
#include "platform/db/db_error.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// One connect string and what the parser must make of it. An empty text or port 0 stands for a
// part the string does not give.
struct ParseCase {
    const char* text;
    const char* dataSource;
    const char* server;
    int port;
    const char* database;
    const char* user;
    const char* password;
    db::Engine engine;
};

// Google Test finds this overload through the namespace of ParseCase, so the two must stay
// together; without it a failing case would be printed as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParseConnectStringTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseConnectStringTest, FindsEveryPart) {
    const ParseCase& c = GetParam();
    const db::ConnectInfo info = db::ParseConnectString(QString::fromUtf8(c.text));
    EXPECT_EQ(info.dataSource, QString::fromUtf8(c.dataSource));
    EXPECT_EQ(info.server, QString::fromUtf8(c.server));
    EXPECT_EQ(info.port, c.port);
    EXPECT_EQ(info.database, QString::fromUtf8(c.database));
    EXPECT_EQ(info.user, QString::fromUtf8(c.user));
    EXPECT_EQ(info.password, QString::fromUtf8(c.password));
    // The engine is not parsed but guessed from the parts. In the table it is MariaDB wherever a
    // server is given and SQLite otherwise, even for an empty string.
    EXPECT_EQ(info.GuessEngine(), c.engine);
}

// The values follow the field order of ParseCase. For the braced password {a;b=c}}d} the first ";"
// and the "=" are plain text, "}}" gives one "}", and the last "}" ends the value: a;b=c}d. A part
// without "=" is passed over, and a port that is no number leaves 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseConnectStringTest,
    ::testing::Values(
        ParseCase{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=qm001.mdb;Persist Security Info=False",
                  "qm001.mdb", "", 0, "", "", "", db::Engine::SQLite},
        ParseCase{
            "DRIVER={MySQL ODBC 3.51 Driver};Server=db.local;UID=root;PWD=;Database=qm001;Persist Security "
            "Info=False",
            "", "db.local", 0, "qm001", "root", "", db::Engine::MariaDB},
        ParseCase{"Server=127.0.0.1;Port=33306;UID=maravel;PWD=s3cret;Database=books", "", "127.0.0.1", 33306,
                  "books", "maravel", "s3cret", db::Engine::MariaDB},
        // Keys in any case and with blanks around them; values trimmed.
        ParseCase{" data source = C:\\Quenmark\\qm001.db ; pwd = x ", "C:\\Quenmark\\qm001.db", "", 0, "", "",
                  "x", db::Engine::SQLite},
        // Braced and quoted values may hold ";" and "="; a doubled closing character stands for itself.
        ParseCase{"Server=h;PWD={a;b=c}}d};UID='o''neil';Database=\"x;y\"", "", "h", 0, "x;y", "o'neil",
                  "a;b=c}d", db::Engine::MariaDB},
        // Alternative key names and a part without "=".
        ParseCase{"Host=h;User ID=u;Password=p;Initial Catalog=d;junk;Port=abc", "", "h", 0, "d", "u", "p",
                  db::Engine::MariaDB},
        ParseCase{"Jet OLEDB:Database Password=7Qw;DBQ=/tmp/a.db", "/tmp/a.db", "", 0, "", "", "7Qw",
                  db::Engine::SQLite},
        ParseCase{"", "", "", 0, "", "", "", db::Engine::SQLite}));

// The port alone cannot tell a missing one from an unreadable one, as both leave 0; the flag does.
// 70000 is a number but lies above 65535, the highest TCP port.
TEST(ConnectString, InvalidPortIsFlagged) {
    EXPECT_TRUE(db::ParseConnectString("Server=h;Port=70000").portInvalid);
    EXPECT_TRUE(db::ParseConnectString("Server=h;Port=abc").portInvalid);
    EXPECT_FALSE(db::ParseConnectString("Server=h;Port=3306").portInvalid);
    EXPECT_FALSE(db::ParseConnectString("Server=h").portInvalid);
}

TEST(ConnectString, UnknownKeysAreKeptInOrder) {
    const auto info = db::ParseConnectString("Provider=P;Option=3;Data Source=f");
    // pairs holds the known keys as well as the unknown ones, so Option sits at index 1, between
    // Provider and Data Source.
    ASSERT_EQ(info.pairs.size(), 3);
    EXPECT_EQ(info.pairs[1].first, "Option");
    EXPECT_EQ(info.pairs[1].second, "3");
    EXPECT_EQ(info.provider, "P");
}

// A text and how it must look once masked; everything outside the password value has to stay as
// written, the case of the key included.
struct MaskCase {
    const char* text;
    const char* masked;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class MaskPasswordsTest : public ::testing::TestWithParam<MaskCase> {};

// Masking works on any text, also on a message with words before the first key, since connect
// strings turn up inside error texts.
TEST_P(MaskPasswordsTest, HidesEveryPasswordValue) {
    EXPECT_EQ(db::MaskPasswords(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().masked));
}

// The mask is four stars whatever the length, even for an empty value, so it gives no hint of the
// password's size. Blanks between the value and the ";" go with it. In the case that begins PWD={q
// the four closing braces are two doubled ones, so the value runs on to the last brace and the
// "d=x" inside it is masked too.
INSTANTIATE_TEST_SUITE_P(
    Table, MaskPasswordsTest,
    ::testing::Values(MaskCase{"Server=h;UID=u;PWD=s3cret;Database=d", "Server=h;UID=u;PWD=****;Database=d"},
                      MaskCase{"server=h;pwd=s3cret", "server=h;pwd=****"},
                      MaskCase{"Password = s3cret ; UID=u", "Password = ****; UID=u"},
                      MaskCase{"Data Source=a.mdb;Jet OLEDB:Database Password=7QwrT#)=keLp*u~XZbaf",
                               "Data Source=a.mdb;Jet OLEDB:Database Password=****"},
                      MaskCase{"PWD={a;b};UID=u", "PWD=****;UID=u"}, MaskCase{"PWD=;UID=u", "PWD=****;UID=u"},
                      MaskCase{"UID=u;Database=d", "UID=u;Database=d"},
                      // Doubled closing braces stand for themselves inside a braced value.
                      MaskCase{"PWD={q}}}}SECRETTAIL;d=x}", "PWD=****"},
                      MaskCase{"Server=h;PWD={a}}b;c};UID=u", "Server=h;PWD=****;UID=u"},
                      MaskCase{"PWD='it''s;secret';UID=u", "PWD=****;UID=u"},
                      MaskCase{"OpenConnection: Data Source=x;Jet OLEDB:Database Password={p;w}}d}",
                               "OpenConnection: Data Source=x;Jet OLEDB:Database Password=****"},
                      MaskCase{"pwd=a;PWD=b", "pwd=****;PWD=****"},
                      // A "PWD=" inside another pair's braces is that pair's value, not a key.
                      MaskCase{"Option={x PWD='};PWD={se';cret};UID=u", "Option={x PWD='};PWD=****;UID=u"},
                      MaskCase{"Driver={PWD=a;b};Server=h", "Driver={PWD=a;b};Server=h"},
                      // Blanks and tabs after "=" are skipped alike.
                      MaskCase{"PWD=\t{a;b};UID=u", "PWD=\t****;UID=u"},
                      MaskCase{"Cannot connect: Server=h;PWD=x;UID=u",
                               "Cannot connect: Server=h;PWD=****;UID=u"}));

TEST(ConnectString, BlanksAndTabsAfterTheEqualsSignAreSkippedAlike) {
    // The three strings differ only in the blanks before the brace and must all parse alike.
    for (const char* text : {"PWD=\t{a;b};UID=u", "PWD= \t {a;b};UID=u", "PWD={a;b};UID=u"}) {
        SCOPED_TRACE(text);
        const db::ConnectInfo info = db::ParseConnectString(text);
        // Were the brace not seen after a tab, the value would end at the first ";" and read "{a".
        EXPECT_EQ(info.password, "a;b");
        // The user is found only if the password ended at its closing brace.
        EXPECT_EQ(info.user, "u");
    }
}

// Quoting, parsing and masking must agree on where a value ends. If masking stopped earlier than
// the parser does, the rest of a password would stay readable.
TEST(MaskPasswords, HidesExactlyWhatTheParserReadsAsThePassword) {
    // Each password holds something that could mislead one of the three: a separator, closing
    // braces, blanks at the ends, both kinds of quotes, or an equals sign.
    for (const QString& password : {QString("plain"), QString("semi;colon"), QString("br}ace{s}}"),
                                    QString(" blank "), QString("q'uo\"te"), QString("a=b")}) {
        SCOPED_TRACE(password.toStdString());
        // The UID pair after the password shows up a value that is read too far or cut too short.
        const QString connect = "Data Source=x.db;PWD=" + db::QuoteConnectValue(password) + ";UID=u";
        const db::ConnectInfo info = db::ParseConnectString(connect);
        EXPECT_EQ(info.password, password);
        EXPECT_EQ(info.user, "u");
        const QString masked = db::MaskPasswords(connect);
        EXPECT_EQ(masked, "Data Source=x.db;PWD=****;UID=u");
    }
    EXPECT_EQ(db::QuoteConnectValue("plain"), "plain");
    // The semicolon makes the braces necessary. Of the three at the end, two are the doubled "}"
    // of the value and the third closes it.
    EXPECT_EQ(db::QuoteConnectValue("a;b}"), "{a;b}}}");
}

TEST(Quoting, LiteralDoublesApostrophesOnly) {
    EXPECT_EQ(db::QuoteLiteral("O'Neil"), "'O''Neil'");
    // The zero character is left out of the literal. It is added as a QChar because a C string
    // would already end there.
    EXPECT_EQ(db::QuoteLiteral(QString("a") + QChar(0) + "b"), "'ab'");
    // Only the apostrophe is doubled; the backslash before it stays single.
    EXPECT_EQ(db::QuoteLiteral("a\\'b"), "'a\\''b'");
    EXPECT_EQ(db::QuoteLiteral(""), "''");
}

TEST(Quoting, IdentifierCannotEndItsQuotes) {
    // MariaDB names are put in backquotes, SQLite names in double quotes; in either case the
    // quoting character is doubled inside the name.
    EXPECT_EQ(db::QuoteIdentifier("Accounts", db::Engine::MariaDB), "`Accounts`");
    EXPECT_EQ(db::QuoteIdentifier("a`b", db::Engine::MariaDB), "`a``b`");
    EXPECT_EQ(db::QuoteIdentifier("a\"b", db::Engine::SQLite), "\"a\"\"b\"");
    // An empty name and one with a line break cannot be made valid by quoting, so they throw
    // instead of returning a text.
    EXPECT_THROW(db::QuoteIdentifier("", db::Engine::SQLite), db::DbError);
    EXPECT_THROW(db::QuoteIdentifier("a\nb", db::Engine::MariaDB), db::DbError);
}

// Dots and blanks inside a name are allowed, while quotes, brackets and backquotes are not. The
// last name has 65 characters, one more than MariaDB accepts for an identifier.
TEST(Quoting, PlainNames) {
    EXPECT_TRUE(db::IsPlainName("qm001"));
    EXPECT_TRUE(db::IsPlainName("Books.mdb"));
    EXPECT_TRUE(db::IsPlainName("My Books"));
    EXPECT_FALSE(db::IsPlainName(""));
    EXPECT_FALSE(db::IsPlainName("a`;DROP"));
    EXPECT_FALSE(db::IsPlainName("a]b"));
    EXPECT_FALSE(db::IsPlainName("a'b"));
    EXPECT_FALSE(db::IsPlainName(QString(65, 'a')));
}

// A native error and what it must become. The code is a text, as it is handed back unchanged by
// NativeCode.
struct MapCase {
    db::Engine engine;
    db::ErrorStage stage;
    const char* code;
    const char* text;
    int number;
    db::ErrorKind kind;
};

void PrintTo(const MapCase& c, std::ostream* os) {
    *os << db::EngineName(c.engine).toStdString() << ' ' << c.code;
}

class MapNativeErrorTest : public ::testing::TestWithParam<MapCase> {};

// The caller gets the program's own number and kind, while the driver's code and text stay
// readable for whoever has to find the cause.
TEST_P(MapNativeErrorTest, GivesTheProgramsNumberAndKeepsTheNative) {
    const MapCase& c = GetParam();
    const db::DbError e = db::MapNativeError(c.engine, c.stage, c.code, c.text);
    EXPECT_EQ(e.Number(), c.number);
    EXPECT_EQ(e.Kind(), c.kind);
    EXPECT_EQ(e.NativeCode(), c.code);
    EXPECT_EQ(e.NativeText(), c.text);
    EXPECT_TRUE(e.Description().contains(c.text));
    EXPECT_TRUE(e.Description().contains(c.code));
    // Compares two truth values, so it checks both ways: a busy error must carry the locked text,
    // and an error of another kind must not.
    EXPECT_EQ(e.Description().contains(db::kLockedText), c.kind == db::ErrorKind::Busy);
}

using db::Engine;
using db::ErrorKind;
using db::ErrorStage;
// Busy, duplicate key and failed connection share errProviderFailure, so code that treats them
// differently has to look at the kind. SQLite gives 19 for every broken constraint, and only the
// message tells a UNIQUE failure, a duplicate key, from a NOT NULL one, which is Other.
INSTANTIATE_TEST_SUITE_P(
    Table, MapNativeErrorTest,
    ::testing::Values(
        MapCase{Engine::SQLite, ErrorStage::Statement, "5", "database is locked", db::errProviderFailure,
                ErrorKind::Busy},
        MapCase{Engine::SQLite, ErrorStage::Statement, "6", "database table is locked",
                db::errProviderFailure, ErrorKind::Busy},
        MapCase{Engine::SQLite, ErrorStage::Statement, "19", "UNIQUE constraint failed: Entity.Entity_No",
                db::errProviderFailure, ErrorKind::DuplicateKey},
        MapCase{Engine::SQLite, ErrorStage::Statement, "19", "NOT NULL constraint failed: Entity.Entity_No",
                db::errCommandFailed, ErrorKind::Other},
        MapCase{Engine::SQLite, ErrorStage::Statement, "1", "no such table: Nope", db::errCommandFailed,
                ErrorKind::Other},
        MapCase{Engine::SQLite, ErrorStage::Connect, "14", "unable to open database file",
                db::errProviderFailure, ErrorKind::CannotConnect},
        MapCase{Engine::MariaDB, ErrorStage::Statement, "1205", "Lock wait timeout exceeded",
                db::errProviderFailure, ErrorKind::Busy},
        MapCase{Engine::MariaDB, ErrorStage::Statement, "1213", "Deadlock found", db::errProviderFailure,
                ErrorKind::Busy},
        MapCase{Engine::MariaDB, ErrorStage::Statement, "1062", "Duplicate entry '1' for key 'PRIMARY'",
                db::errProviderFailure, ErrorKind::DuplicateKey},
        MapCase{Engine::MariaDB, ErrorStage::Connect, "1045",
                "Access denied for user 'u'@'h' (using password: YES)", db::errWrongPassword,
                ErrorKind::WrongPassword},
        MapCase{Engine::MariaDB, ErrorStage::Connect, "2003", "Can't connect to server on 'h' (111)",
                db::errProviderFailure, ErrorKind::CannotConnect},
        MapCase{Engine::MariaDB, ErrorStage::Connect, "1049", "Unknown database 'x'", db::errProviderFailure,
                ErrorKind::CannotConnect},
        MapCase{Engine::MariaDB, ErrorStage::Statement, "1064", "You have an error in your SQL syntax",
                db::errCommandFailed, ErrorKind::Other}));

TEST(DbErrorNumbers, FitThirtyTwoBits) {
    // Checked while compiling. Both numbers are close to the lowest signed 32-bit value,
    // -2147483648, so they have to be kept as signed numbers: read as unsigned, the first would be
    // 2147500037.
    static_assert(db::errProviderFailure == -2147467259);
    static_assert(db::errWrongPassword == -2147217843);
    const db::DbError e(db::errProviderFailure, "x");
    EXPECT_EQ(e.Number(), -2147467259);
}

// The password stands both in the description and in the native text, since either may quote the
// connect string.
TEST(DbErrorNumbers, DescriptionsNeverShowAPassword) {
    const db::DbError e(db::errProviderFailure, "Cannot connect using Server=h;UID=u;PWD=s3cret;Database=d",
                        db::ErrorKind::CannotConnect, "2003", "with PWD=s3cret");
    EXPECT_FALSE(e.Description().contains("s3cret"));
    EXPECT_FALSE(e.NativeText().contains("s3cret"));
    // what() is checked as well, because a handler that knows only std::exception shows that text.
    EXPECT_FALSE(QString::fromUtf8(e.what()).contains("s3cret"));
}

} // namespace
