// The valuation date: its forms, the date box driven as a user drives it, and its record
// in the current entity's row.
#include "data/core/data_files.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "prices/price_update.h"
#include "prices/valuation_date.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "support/core_db.h"
#include "support/date_box_driver.h"
#include "support/scripted.h"
#include "ui/toolkit/frmEditBox.h"
#include "qstring_print.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace mv;

namespace {

using testsupport::DateBoxDriver;

// Fixture for driving the date box without a database. Paths and the price file FSpec[49] point
// into a temporary folder, and CurEntityNo is 0, so a confirmed date finds no entity to record it
// on and ends in a message box that the test must answer. The clock stands at Jan 15 2024, which
// makes the offered date Jan 14 24.
class ValuationPrompt : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        FSpec[49] = dir.filePath("APR2.PRN");
        CurEntityNo = 0;
    }
    // The hook is shared by the whole program and a test may hang a lambda on it that refers to
    // its own locals, so it has to be cleared before the next test runs.
    void TearDown() override { PriceStatusTextHook() = nullptr; }
    QTemporaryDir dir;
    vb::FakeClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 0))};
    testsupport::ScopedPrompter prompter;
};

} // namespace

TEST(ValuationDateForms, TextsAndNumbersConvert) {
    // The year moves to the front and the result is a number, so leading zeros drop out: "010504"
    // becomes 040105, that is 40105, and year 00 leaves just 105. Blanks, letters or fewer than
    // six characters give 0.
    const struct {
        const char* mmddyy;
        double yymmdd;
    } cases[] = {{"010504", 40105}, {"123199", 991231}, {"010500", 105}, {"  0105", 0}, {"0105", 0},
                 {"ab0504", 0},     {"01x504", 0},      {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MMDDYYToYYMMDD(c.mmddyy), c.yymmdd) << c.mmddyy;
    // The way back pads the number to six digits first: 40105 is read as 040105, then turned into
    // month, day, year.
    EXPECT_EQ(YYMMDDToMMDDYY(40105), "010504");
    EXPECT_EQ(YYMMDDToMMDDYY(991231), "123199");
    EXPECT_EQ(YYMMDDToMMDDYY(120908), "090812");

    int d = 0, m = 0, y = 0;
    qint16 packed = 0;
    TextToPackedDate("Jan  5 04", d, m, y, packed);
    EXPECT_EQ(SqlDateLiteral(packed), "'2004-01-05'");
    // A packed date of 0 has a literal of its own, the same 1801-01-01 that the entity tests below
    // find in the row.
    EXPECT_EQ(SqlDateLiteral(0), "'1801-01-01'");
}

TEST_F(ValuationPrompt, NoStoredDateOffersYesterdayAndCancelChangesNothing) {
    QStringList status;
    PriceStatusTextHook() = [&](const QString& t) { status << t; };
    // The price file must be absent beforehand, or its absence after the cancel would prove
    // nothing.
    QFile::remove(FSpec[49]);
    QFile statement(dir.filePath("p.csv"));
    ASSERT_TRUE(statement.open(QIODevice::WriteOnly));
    statement.write("MSFT,Microsoft,27.1,20040105\r\n");
    statement.close();

    DateBoxDriver driver;
    // The answer is queued before the call because the box opens and closes inside
    // UpdatePriceFile.
    driver.Cancel();
    QString date;
    int result = -7;
    UpdatePriceFile("BAA", date, statement.fileName(), 0, result);
    ASSERT_EQ(driver.Showings().size(), 1u);
    EXPECT_EQ(driver.Showings()[0].caption, "Valuation Date");
    EXPECT_EQ(driver.Showings()[0].prompt, "Da&te:");
    EXPECT_EQ(driver.Showings()[0].text, "Jan 14 24");
    EXPECT_EQ(date, "");
    // The result still holds the value set before the call: a cancel leaves without reporting
    // success or failure, and without creating the price file.
    EXPECT_EQ(result, -7);
    EXPECT_FALSE(QFile::exists(FSpec[49]));
    EXPECT_EQ(status, QStringList({"Enter Valuation Date", ""}));
}

TEST_F(ValuationPrompt, BlanksAskAgainAndABadDateIsRefused) {
    DateBoxDriver driver;
    // One answer for each showing: blanks bring the box back without a message, month 13 is
    // refused with one, and 2/3/04 is taken month first, as Feb 3, giving "020304".
    driver.Ok("").Ok("13/45/04").Ok("2/3/04");
    prompter.Answer(vb::vbOK); // the invalid date's own message
    prompter.Answer(vb::vbOK); // no entity known: nothing recorded
    QString date;
    EnterValuationDate(date);
    EXPECT_EQ(date, "020304");
    ASSERT_EQ(driver.Showings().size(), 3u);
    // Blanks confirmed: the box comes back with the offered date.
    EXPECT_EQ(driver.Showings()[1].text, "Jan 14 24");
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("Invalid date")) << prompter.Boxes()[0].prompt.toStdString();
    EXPECT_EQ(prompter.Boxes()[1].prompt, NoEntityForValuationDateText());
}

TEST_F(ValuationPrompt, AStoredDateIsOfferedInItsShownForm) {
    DateBoxDriver driver;
    // Ok without a text confirms what the box offers. The one message box answered below belongs
    // to this confirmed call; the cancelled call gets no answer.
    driver.Ok().Cancel();
    prompter.Answer(vb::vbOK);
    QString date = "010504";
    EnterValuationDate(date);
    EXPECT_EQ(driver.Showings()[0].text, "Jan  5 04");
    EXPECT_EQ(date, "010504");
    // Cancel leaves the caller's date as it was.
    date = "123199";
    EnterValuationDate(date);
    EXPECT_EQ(date, "123199");
}

TEST_F(ValuationPrompt, TheConfirmedDateGivesItsForms) {
    DateBoxDriver driver;
    driver.Ok("mar 7 04");
    prompter.Answer(vb::vbOK);
    QString text = "Jan 14 24";
    qint16 packed = 0;
    double yymmdd = 0;
    int yearMonth = 0, monthIndex = 0;
    // One entry comes back in all its forms: the text is put into the shown form with a
    // blank-padded day, 040307 is the number 40307, and year with month is its first part, 403. A
    // return of 1 means the date was confirmed.
    EXPECT_EQ(AskValuationDate(QString(), 1, text, packed, yymmdd, yearMonth, monthIndex), 1);
    EXPECT_EQ(text, "Mar  7 04");
    EXPECT_EQ(yymmdd, 40307);
    EXPECT_EQ(yearMonth, 403);
    EXPECT_EQ(monthIndex, 3);
    EXPECT_EQ(SqlDateLiteral(packed), "'2004-03-07'");
}

class EntityValuationDate : public testsupport::CoreDbTest {
protected:
    // Reads the column back through a connection of its own, so the tests see what is stored.
    // "NULL" marks a row that was never dated, as distinct from one holding 1801-01-01.
    QString EvalDate(long entity) {
        auto conn = Database().OpenConnection();
        db::Recordset rs(*conn);
        rs.Open("SELECT Last_Eval_Date FROM Entity WHERE Entity_No = " + QString::number(entity));
        if (rs.IsNull("Last_Eval_Date")) return "NULL";
        return rs.Value("Last_Eval_Date").toDate().toString(Qt::ISODate);
    }
};

TEST_P(EntityValuationDate, TheDateLandsOnTheCurrentEntityOnly) {
    // Entity 3 is the current one; 0 and 4 are there to show a stray write. Without a row 0, a
    // write made while no entity is known would match nothing and go unnoticed.
    Exec("INSERT INTO Entity (Entity_No) VALUES (0)");
    Exec("INSERT INTO Entity (Entity_No) VALUES (3)");
    Exec("INSERT INTO Entity (Entity_No) VALUES (4)");
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;

    CurEntityNo = 3;
    qint16 packed = 0;
    double yymmdd = 0;
    int yearMonth = 0, monthIndex = 0;
    // The row image is read just before the store, so it agrees with the row and the date is
    // written.
    StoreValuationDate("Jan  5 04", ReadEntityValuationDate(3), packed, yymmdd, yearMonth, monthIndex);
    EXPECT_EQ(EvalDate(3), "2004-01-05");
    EXPECT_EQ(EvalDate(0), "NULL");
    EXPECT_EQ(EvalDate(4), "NULL");

    // Packed date 0 overwrites the stored date with 1801-01-01, not with NULL.
    UpdateEntityValuationDate(3, 0, ReadEntityValuationDate(3));
    EXPECT_EQ(EvalDate(3), "1801-01-01");

    // Another user's date recorded since this copy read the row stays, and one box says so.
    const RowImage held = ReadEntityValuationDate(3);
    Exec("UPDATE Entity SET Last_Eval_Date = '2004-06-30' WHERE Entity_No = 3");
    prompter.Answer(vb::vbOK);
    StoreValuationDate("Jul  1 04", held, packed, yymmdd, yearMonth, monthIndex);
    EXPECT_EQ(EvalDate(3), "2004-06-30");
    ASSERT_FALSE(prompter.Boxes().empty());
    // The message sets three dates side by side: the row's present one, the one in the held image,
    // and the refused one. The image held 1801-01-01, which is shown as "none".
    EXPECT_TRUE(prompter.LastBox().prompt.contains("Valuation date: stored now Jun 30 2004, shown none, yours Jul 1 2004 (not saved)"))
        << prompter.LastBox().prompt.toStdString();
    // A fresh image matches the row again, so this write succeeds and leaves a known date for the
    // last part to compare with.
    UpdateEntityValuationDate(3, 0, ReadEntityValuationDate(3));
    EXPECT_EQ(EvalDate(3), "1801-01-01");

    // With no entity known it says so and writes nowhere.
    CurEntityNo = 0;
    prompter.Answer(vb::vbOK);
    StoreValuationDate("Feb  2 05", ReadEntityValuationDate(0), packed, yymmdd, yearMonth, monthIndex);
    EXPECT_EQ(prompter.LastBox().prompt, NoEntityForValuationDateText());
    EXPECT_EQ(EvalDate(0), "NULL");
    EXPECT_EQ(EvalDate(3), "1801-01-01");
    EXPECT_EQ(EvalDate(4), "NULL");
}

TEST_P(EntityValuationDate, APromptedUpdateRecordsTheDateBeforeConverting) {
    Exec("INSERT INTO Entity (Entity_No) VALUES (4)");
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    QTemporaryDir out;
    FSpec[49] = out.filePath("APR2.PRN");
    QFile statement(out.filePath("p.csv"));
    ASSERT_TRUE(statement.open(QIODevice::WriteOnly));
    // The line has no date field, so the 040109 in the price line below can only come from the
    // confirmed valuation date.
    statement.write("01MSFT      27.10\r\n");
    statement.close();

    CurEntityNo = 4;
    DateBoxDriver driver;
    driver.Ok("Jan  9 04");
    QString date;
    int result = -7;
    UpdatePriceFile("CS", date, statement.fileName(), 0, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(date, "010904");
    EXPECT_EQ(EvalDate(4), "2004-01-09");
    QFile written(FSpec[49]);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "\"MSFT\", 27.1 ,040109, 6 ,\r\n");
}

// TEST_P cases need an instantiation to run, so this has to name the fixture they are written for.
MARAVEL_DB_ENGINES(EntityValuationDate);
