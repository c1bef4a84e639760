/*
 * Checks the OFX request builders by comparing whole request texts with expected ones put together
 * from the header, sign-on and per-account pieces below. A request carries both the text to send
 * and a log copy with its passwords masked, and the tests hold the two side by side. Sign-on time
 * and transaction ids come from the clock, so the tests that compare them pin it first. The later
 * tests cover escaping, refused characters, empty dates and the encoded body.
 */
#include "download/ofx_request.h"

#include "platform/vb/vb_clock.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {

// Nine lines, the last one ended too. The "\r\n" the tests add after it therefore makes the blank
// line that separates the header from the body.
const QString kHeader =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n";

// Lines joined with CR LF (no line end after the last).
QString Lines(std::initializer_list<const char*> lines) {
    QStringList l;
    for (const char* s : lines)
        l << QString::fromLatin1(s);
    return l.join("\r\n");
}

// The expected request for one account. An empty start or end leaves out its whole tag, not just
// the value; neither pointer may be null, as the first character is read. The last line has no
// line end, so callers add one between blocks.
QString StmtTrn(const char* acct, const char* trnuid, const char* start, const char* end) {
    QStringList l{"<INVSTMTTRNRQ>",        QString("<TRNUID>") + trnuid, "<INVSTMTRQ>",    "<INVACCTFROM>",
                  "<BROKERID>brk.example", QString("<ACCTID>") + acct,   "</INVACCTFROM>", "<INCTRAN>"};
    if (*start) l << QString("<DTSTART>") + start;
    if (*end) l << QString("<DTEND>") + end;
    l << "<INCLUDE>Y"
      << "</INCTRAN>"
      << "<INCOO>N"
      << "<INCPOS>"
      << "<INCLUDE>Y"
      << "</INCPOS>"
      << "<INCBAL>Y"
      << "</INVSTMTRQ>"
      << "</INVSTMTTRNRQ>";
    return l.join("\r\n");
}

// The expected sign-on block. The password goes in as given, so a test whose password needs
// escaping can't pass it raw. The time is the one FixedClock holds, written yyyyMMddHHmmss.
QString Signon(const char* password, bool fi) {
    QStringList l{"<SIGNONMSGSRQV1>",
                  "<SONRQ>",
                  "<DTCLIENT>20240115093005",
                  "<USERID>jsmith",
                  QString("<USERPASS>") + password + "<GENUSERKEY>N",
                  "<LANGUAGE>ENG"};
    if (fi)
        l << "<FI>"
          << "<ORG>Northern"
          << "<FID>05641"
          << "</FI>";
    l << "<APPID>QWIN"
      << "<APPVER>1000"
      << "</SONRQ>"
      << "</SIGNONMSGSRQV1>";
    return l.join("\r\n");
}

// The builders take no clock argument, so a test declares one of these before it builds a request
// whose time stamps it compares, and keeps it in scope until the last build.
struct FixedClock {
    vb::FakeClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 30, 5))};
};

} // namespace

TEST(OFXRequest, StatementRequestGoldenForEachDateType) {
    FixedClock c;
    // The date type sets how the range is written: for 1 December 2023, type 0 gives
    // 20231201180000, type 1 gives 20231201 and type 2 gives nothing, which drops the date tags
    // from the request.
    struct Case {
        long dateType;
        const char* start;
        const char* end;
    } cases[] = {{0, "20231201180000", "20231231180000"}, {1, "20231201", "20231231"}, {2, "", ""}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.dateType);
        const QString start = OFXRangeDate(QDate(2023, 12, 1), k.dateType);
        const QString end = OFXRangeDate(QDate(2023, 12, 31), k.dateType);
        EXPECT_EQ(start, QString(k.start));
        // The empty id in the middle gets no block but still uses up its number: the transaction
        // ids end in 1 and 3, not 1 and 2.
        const OFXRequest r = BuildOFXStmtRequest("jsmith", "s3cret", "brk.example", {"1111-2222", "", "X9"},
                                                 start, end, "05641", "Northern", "");
        ASSERT_TRUE(r.IsValid()) << r.Error.toStdString();
        const QString expected =
            kHeader + "\r\n<OFX>\r\n" + Signon("s3cret", true) + "\r\n<INVSTMTMSGSRQV1>\r\n" +
            StmtTrn("1111-2222", "1111-2222-1-20240115093005", k.start, k.end) + "\r\n" +
            StmtTrn("X9", "X9-3-20240115093005", k.start, k.end) + "\r\n</INVSTMTMSGSRQV1>\r\n</OFX>";
        EXPECT_EQ(r.Text, expected);
        QString masked = expected;
        // Including the "<" that follows ties the replacement to the complete password value.
        masked.replace("<USERPASS>s3cret<", "<USERPASS>XXX   <");
        EXPECT_EQ(r.LogText, masked);
        EXPECT_EQ(MaskOFXPasswords(r.Text), masked);
        // Nine header lines fill indexes 0 to 8, so the blank line is at 9 and the body starts at
        // 10.
        const QStringList lines = r.Text.split("\r\n");
        EXPECT_EQ(lines[0], "OFXHEADER:100");
        EXPECT_EQ(lines[9], "");
        EXPECT_EQ(lines[10], "<OFX>");
        EXPECT_TRUE(r.Text.endsWith("</OFX>"));
    }
}

TEST(OFXRequest, StatementEdgeCases) {
    FixedClock c;
    // No non-empty id: the message set is empty; no FID: no FI even with an ORG.
    OFXRequest r = BuildOFXStmtRequest("u", "p", "b", {"", ""}, "", "", "", "Org", "");
    EXPECT_TRUE(r.Text.contains("<INVSTMTMSGSRQV1>\r\n</INVSTMTMSGSRQV1>"));
    EXPECT_FALSE(r.Text.contains("<FI>"));
    // The application id passed was empty, so the default is sent; the next request passes one and
    // it is used instead.
    EXPECT_TRUE(r.Text.contains("<APPID>QWIN\r\n"));
    // A FID with an empty ORG sends the bare ORG tag; no dates: INCTRAN holds only INCLUDE.
    r = BuildOFXStmtRequest("u", "p", "b", {"A"}, "", "", "7776", "", "KORVA");
    EXPECT_TRUE(r.Text.contains("<FI>\r\n<ORG>\r\n<FID>7776\r\n</FI>"));
    EXPECT_TRUE(r.Text.contains("<APPID>KORVA\r\n"));
    EXPECT_TRUE(r.Text.contains("<INCTRAN>\r\n<INCLUDE>Y\r\n</INCTRAN>"));
    // Two requests in the same second carry the same transaction ids.
    EXPECT_EQ(BuildOFXStmtRequest("u", "p", "b", {"A"}, "", "", "", "", "").Text,
              BuildOFXStmtRequest("u", "p", "b", {"A"}, "", "", "", "", "").Text);
}

TEST(OFXRequest, PasswordChangeWithAccountListGoldenAndMaskedCopy) {
    FixedClock c;
    const OFXRequest r = BuildOFXPinChRequest("jsmith", "old", "new1", "");
    // One template serves both copies: %1 is the current password and %2 the new one, so the sent
    // text and the log copy may differ only there. The password change sits inside the sign-on
    // message set, which closes after it, and the account list request follows in a set of its
    // own.
    const QString body = Lines({"<SIGNONMSGSRQV1>",
                                "<SONRQ>",
                                "<DTCLIENT>20240115093005",
                                "<USERID>jsmith",
                                "<USERPASS>%1<GENUSERKEY>N",
                                "<LANGUAGE>ENG",
                                "<APPID>QWIN",
                                "<APPVER>1000",
                                "</SONRQ>",
                                "<PINCHTRNRQ>",
                                "<TRNUID>jsmith-PINCHRQ-20240115093005",
                                "<PINCHRQ>",
                                "<USERID>jsmith",
                                "<NEWUSERPASS>%2</PINCHRQ>",
                                "</PINCHTRNRQ>",
                                "</SIGNONMSGSRQV1>",
                                "<SIGNUPMSGSRQV1>",
                                "<ACCTINFOTRNRQ>",
                                "<TRNUID>jsmith-ACCTINFORQ-20240115093005",
                                "<ACCTINFORQ>",
                                "<DTACCTUP>19900101",
                                "</ACCTINFORQ>",
                                "</ACCTINFOTRNRQ>",
                                "</SIGNUPMSGSRQV1>",
                                "</OFX>"});
    EXPECT_EQ(r.Text, kHeader + "\r\n<OFX>\r\n" + body.arg("old", "new1"));
    // The masks have a fixed width: "old" has three characters and "new1" four, yet each becomes
    // six, so the log doesn't show a password's length.
    EXPECT_EQ(r.LogText, kHeader + "\r\n<OFX>\r\n" + body.arg("XXX   ", "ZZZ   "));
    EXPECT_EQ(MaskOFXPasswords(r.Text), r.LogText);
    EXPECT_EQ(MaskOFXPasswords("no password here"), "no password here");
}

TEST(OFXRequest, AccountInformationGolden) {
    FixedClock c;
    const OFXRequest r = BuildOFXAcctInfoRequest("jsmith", "s3cret", "05641", "Northern", "QWIN");
    EXPECT_EQ(r.Text,
              kHeader + "\r\n<OFX>\r\n" + Signon("s3cret", true) + "\r\n" +
                  Lines({"<SIGNUPMSGSRQV1>", "<ACCTINFOTRNRQ>", "<TRNUID>jsmith-ACCTINFORQ-20240115093005",
                         "<ACCTINFORQ>", "<DTACCTUP>19900101", "</ACCTINFORQ>", "</ACCTINFOTRNRQ>",
                         "</SIGNUPMSGSRQV1>", "</OFX>"}));
}

TEST(OFXRequest, ValuesAreEscapedAndThePasswordNeverReachesTheLogCopy) {
    FixedClock c;
    // A password that tries to end itself early and smuggle in tags.
    const QString pw = "a&b<GENUSERKEY>N</SONRQ>";
    const OFXRequest r = BuildOFXPinChRequest("j<USERID>x", pw, "n<GENUSERKEY>N", "");
    ASSERT_TRUE(r.IsValid());
    // The ampersand has to be escaped before the angle brackets; the other way round, "&lt;" would
    // turn into "&amp;lt;".
    EXPECT_TRUE(r.Text.contains("<USERPASS>a&amp;b&lt;GENUSERKEY&gt;N&lt;/SONRQ&gt;<GENUSERKEY>N\r\n"));
    EXPECT_TRUE(r.Text.contains("<USERID>j&lt;USERID&gt;x\r\n"));
    // Only the builder's own tags count here, since those inside the values no longer begin with
    // "<".
    EXPECT_EQ(r.Text.count("<GENUSERKEY>N"), 1);
    EXPECT_EQ(r.Text.count("</SONRQ>"), 1);
    EXPECT_FALSE(r.LogText.contains("a&amp;b"));
    // Either password would leave this text behind if its mask stopped short of the next real tag.
    EXPECT_FALSE(r.LogText.contains("GENUSERKEY&gt;"));
    EXPECT_TRUE(r.LogText.contains("<USERPASS>XXX   <GENUSERKEY>N\r\n"));
    EXPECT_TRUE(r.LogText.contains("<NEWUSERPASS>ZZZ   </PINCHRQ>"));
    const OFXRequest s = BuildOFXStmtRequest("u", "p", "b", {"12&<34>"}, "", "", "", "", "");
    EXPECT_TRUE(s.Text.contains("<ACCTID>12&amp;&lt;34&gt;\r\n"));
    // The account id is also part of the transaction id, so it must be escaped in both places.
    EXPECT_TRUE(s.Text.contains("<TRNUID>12&amp;&lt;34&gt;-1-20240115093005\r\n"));
}

TEST(OFXRequest, ControlCharactersAreRefused) {
    // Line ends and tabs are refused in user, password and account alike. The last case is no
    // control character: U+2603 has no place in Windows-1252, the character set the header
    // declares.
    struct Case {
        QString user, password, acct;
    } cases[] = {
        {"u\r\n<X>", "p", "1"}, {"u", "p\n", "1"}, {"u", "p", "1\t2"}, {"u", QString(QChar(0x2603)), "1"}};
    for (const auto& k : cases) {
        const OFXRequest r = BuildOFXStmtRequest(k.user, k.password, "b", {k.acct}, "", "", "", "", "");
        EXPECT_FALSE(r.IsValid());
        EXPECT_TRUE(r.Text.isEmpty());
        EXPECT_FALSE(r.Error.isEmpty());
    }
    EXPECT_FALSE(BuildOFXPinChRequest("u", "p", "n\x01", "").IsValid());
}

TEST(OFXRequest, DatesAndContentLength) {
    EXPECT_EQ(OFXDate(QDate(2024, 2, 29)), "20240229");
    EXPECT_EQ(OFXDate(QDate()), "");
    EXPECT_EQ(OFXDateTime(QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5))), "20240102130405");
    EXPECT_EQ(OFXDateTime(QDateTime()), "");
    // An invalid date stays empty even for type 0, rather than leaving a bare 180000.
    EXPECT_EQ(OFXRangeDate(QDate(), 0), "");
    FixedClock c;
    const OFXRequest r =
        BuildOFXStmtRequest("u", QString::fromUtf8("p\xC3\xA9"), "b", {"1"}, "", "", "", "", "");
    // The accented letter takes two bytes in UTF-8, so a body encoded that way would be one byte
    // longer than the text.
    EXPECT_EQ(r.ContentLength(), r.Text.size()); // one byte per character in Windows-1252
    EXPECT_EQ(r.Body().count(char(0xE9)), 1);
}
