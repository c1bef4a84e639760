// Periodic schedules: the month lengths, the due-day and count rules, the numeric key filter
// and the Periodic Transactions window.
#include "payees/how_often.h"

#include "payee_test_support.h"
#include "payees/frmPerTrans.h"
#include "users/user_profiles.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace mv;

TEST(HowOften, LastDayOfMonth) {
    const struct {
        int month, year, last;
    } cases[] = {{2, 24, 29}, {2, 23, 28}, {2, 0, 29}, {4, 24, 30}, {5, 24, 31},
                 {12, 24, 31}, {11, 24, 30}, {0, 24, 30}, {13, 24, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(LastDayofMonth(c.month, c.year), c.last) << c.month << "/" << c.year;
}

TEST(HowOften, DueDayRulesByCode) {
    testsupport::ScopedPrompter prompter;
    const struct {
        const char* date;
        int code;
        bool ok;
    } cases[] = {
        {"Apr 15 24", 4, true}, {"Apr 30 24", 4, true},  {"May 30 24", 4, false}, {"May 31 24", 4, true},
        {"Apr 30 24", 6, true}, {"Apr 15 24", 6, false}, {"Feb 29 24", 6, true},  {"Feb 28 23", 6, true},
        {"Apr 01 24", 3, true}, {"Apr 15 24", 3, true},  {"Apr 16 24", 3, false}, {"Apr 16 24", 0, true},
        {"Apr 16 24", 1, true}, {"Apr 16 24", 2, true},  {"Apr 16 24", 5, true},  {"Apr 16 24", 7, true},
    };
    for (const auto& c : cases) {
        if (!c.ok) prompter.Answer(vb::vbOK);
        EXPECT_EQ(ValidDueDate(c.date, c.code), c.ok) << c.date << " code " << c.code;
    }
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Next Due Date:\r\n     May 30 24\r\nis not 15th or end of month( 31)!");
    EXPECT_EQ(prompter.Boxes()[1].prompt, "Next Due Date:\r\n     Apr 15 24\r\nis not end of month( 30)!");
    EXPECT_EQ(prompter.Boxes()[2].prompt, "Next Due Date:\r\n     Apr 16 24\r\nis not 1st or 15th!");
}

TEST(HowOften, CountLimits) {
    testsupport::ScopedPrompter prompter;
    int n = 255;
    EXPECT_TRUE(ValidHowOftenCount(1, n));
    n = 127;
    EXPECT_TRUE(ValidHowOftenCount(7, n));
    n = 9;
    EXPECT_TRUE(ValidHowOftenCount(3, n));
    EXPECT_EQ(n, 1);
    prompter.Answer(vb::vbOK).Answer(vb::vbOK).Answer(vb::vbOK);
    n = 256;
    EXPECT_FALSE(ValidHowOftenCount(1, n));
    EXPECT_EQ(prompter.LastBox().prompt, "How Often:\r\n      256\r\nmust be between 1 and 255!");
    n = 128;
    EXPECT_FALSE(ValidHowOftenCount(7, n));
    EXPECT_EQ(prompter.LastBox().prompt, "How Often:\r\n      128\r\nmust be between 1 and 127 years!");
    n = 0;
    EXPECT_FALSE(ValidHowOftenCount(5, n));
}

TEST(HowOften, NumericKeyFilterStepsAndLimits) {
    QLineEdit box("1");
    int key = '-';
    NumericTxtKeyPress(key, &box, 3);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(box.text(), "0");
    key = '+';
    NumericTxtKeyPress(key, &box, 3);
    key = '+';
    NumericTxtKeyPress(key, &box, 3);
    EXPECT_EQ(box.text(), "2");
    box.setText("999");
    box.deselect();
    key = '4';
    NumericTxtKeyPress(key, &box, 3);
    EXPECT_EQ(key, 0);
    box.selectAll();
    key = '4';
    NumericTxtKeyPress(key, &box, 3);
    EXPECT_EQ(key, '4');
    key = 'x';
    NumericTxtKeyPress(key, &box, 3);
    EXPECT_EQ(key, 0);
}

class PeriodicWindow : public PayeeDbTest {
protected:
    void TearDown() override {
        SetCurUser(QString(), 0);
        PayeeDbTest::TearDown();
    }
    static PerTransForm Form(qint16 code, const QString& date, const QString& count = "1") {
        PerTransForm f;
        f.lblPerTrans = {"Payee:", "Gas Company", " For:", "heating(7)"};
        f.txtDate = date;
        f.txtSetNum = "0";
        f.howOften = code;
        f.countText = HowOftenHasCount(code) ? count : QString();
        return f;
    }
};

TEST_P(PeriodicWindow, PrevWithABadDueDayStaysOpenThenClosesWithOne) {
    frmPerTrans w;
    w.Load(Form(6, "Apr 15 24"));
    w.show();
    prompter.Answer(vb::vbOK);
    QTest::mouseClick(w.cmdPerTrans[1], Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompter.LastBox().prompt, "Next Due Date:\r\n     Apr 15 24\r\nis not end of month( 30)!");
    w.txtDate->setText("Apr 30 24");
    prompter.Answer(vb::vbOK); // "Is this entry complete?"
    QTest::mouseClick(w.cmdPerTrans[1], Qt::LeftButton);
    EXPECT_EQ(prompter.LastBox().prompt, "Is this entry complete?");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.Result(), 1);
    PerTransForm out;
    w.Store(out);
    EXPECT_EQ(out.txtDate, "Apr 30 24");
    EXPECT_EQ(out.howOften, 6);
}

TEST_P(PeriodicWindow, SwitchingCodesMovesTheCountBoxAndIrregularCountsOne) {
    frmPerTrans w;
    w.Load(Form(5, "Apr 16 24", "3"));
    w.show();
    EXPECT_TRUE(w.txtHowOften[5]->isEnabled());
    QTest::mouseClick(w.optHowOften[2], Qt::LeftButton);
    EXPECT_FALSE(w.txtHowOften[5]->isEnabled());
    EXPECT_TRUE(w.txtHowOften[2]->isEnabled());
    qint16 code = 0, count = 0;
    w.GetHowOften(code, count);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(count, 1); // the design text of its own box
    QTest::mouseClick(w.optHowOften[0], Qt::LeftButton);
    // Only the option changed: no "Is this entry complete?".
    QTest::mouseClick(w.cmdPerTrans[5], Qt::LeftButton);
    EXPECT_EQ(w.Result(), 5);
    PerTransForm out;
    w.Store(out);
    EXPECT_EQ(out.howOften, 0);
    EXPECT_EQ(out.howOftenNo, 1);
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_P(PeriodicWindow, WithoutTheChangeRightTheScheduleIsReadOnly) {
    SetCurUser("viewer", -1);
    frmPerTrans w;
    w.Load(Form(5, "Apr 16 24"));
    w.show();
    EXPECT_FALSE(w.cmdPerTrans[5]->isEnabled());
    EXPECT_FALSE(w.txtDate->isEnabled());
    EXPECT_FALSE(w.optHowOften[1]->isEnabled());
    EXPECT_FALSE(w.PerTransOK());
    QTest::keyClick(w.cmdPerTrans[6], Qt::Key_Escape);
    EXPECT_EQ(w.Result(), 0);
    EXPECT_FALSE(w.isVisible());
}

TEST_P(PeriodicWindow, PageDownIsNextAfterTheChecks) {
    frmPerTrans w;
    w.Load(Form(3, "Apr 15 24"));
    w.show();
    QApplication::setActiveWindow(&w);
    w.cmdPerTrans[5]->setFocus();
    QTest::keyClick(w.cmdPerTrans[5], Qt::Key_PageDown);
    EXPECT_EQ(w.Result(), 3);
}

MARAVEL_DB_ENGINES(PeriodicWindow);
