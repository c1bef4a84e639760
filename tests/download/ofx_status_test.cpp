/*
 * Feeds short response fragments to the scanners that pull status, account ids and header marks
 * out of an OFX answer. The table test calls one scanner per row; the other two call theirs
 * directly.
 */
#include "download/ofx_status.h"

#include <gtest/gtest.h>

using namespace mv;

// A nonzero code adds an "Error:" line unless it equals the code just before it, so 2000, 2000,
// 2003, 2000 gives three lines. The code handed back is the last one found, even "0" after an
// error.
TEST(OFXStatus, MessagesAndLastCode) {
    struct Case {
        const char* response;
        const char* message;
        const char* code;
    } cases[] = {
        {"<SONRS><STATUS><CODE>0<MESSAGE>Success</STATUS></SONRS><STMTRS><CODE>0", "", "0"},
        {"<SONRS><CODE>15000<MESSAGE>Must change</SONRS>\r\n<STMTTRNRS><CODE>0",
         "Error: 15000\r\nMust change\r\n", "0"},
        {"<CODE>2000<CODE>2000<CODE>2003<CODE>2000", "Error: 2000\r\nError: 2003\r\nError: 2000\r\n", "2000"},
        {"<code>  2000  \r\n<message>Bad\r\n<MESSAGE>Bad<MESSAGE>SUCCESS", "Error: 2000\r\nBad\r\n", "2000"},
        {"<OFX><SONRS></SONRS>", "", ""},
        {"<CODE>abc", "", "abc"},
    };
    for (const auto& c : cases) {
        // Starts filled, so the rows expecting "" prove that the call clears it.
        QString message = "stale";
        QString code;
        ParseOFXStmtStatus(c.response, message, code);
        EXPECT_EQ(message, QString(c.message)) << c.response;
        EXPECT_EQ(code, QString(c.code)) << c.response;
    }
}

TEST(OFXStatus, AccountList) {
    // Ids are appended: 111 lands at index 1.
    std::vector<QString> ids(1);
    ParseOFXAcctInfo("<ACCTINFO><INVACCTFROM><ACCTID>111\r\n</INVACCTFROM><ACCTINFO><acctid>222</ACCTID>",
                     ids);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[1], "111");
    EXPECT_EQ(ids[2], "222");
    std::vector<QString> none(1);
    ParseOFXAcctInfo("<OFX><SONRS><CODE>0</SONRS></OFX>", none);
    EXPECT_EQ(none.size(), 1u);
}

TEST(OFXStatus, HeaderAndSignonChecks) {
    EXPECT_TRUE(HasOFXHeader("OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX>"));
    EXPECT_TRUE(HasOFXHeader("<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n<OFX>"));
    EXPECT_FALSE(HasOFXHeader("<html><body>OFXHEADER:100 <OFX></body></html>"));
    EXPECT_FALSE(HasOFXHeader("OFXHEADER:100\r\n"));
    EXPECT_TRUE(HasSignonCode("<SONRS><STATUS><CODE>0</STATUS></SONRS>"));
    // The code after the closed SONRS is not the sign-on's.
    EXPECT_FALSE(HasSignonCode("<SONRS></SONRS><STMTRS><CODE>0"));
}
