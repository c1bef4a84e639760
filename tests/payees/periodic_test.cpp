// Periodic schedules: the month lengths, the due-day and count rules, the numeric key filter
// and the Periodic Transactions window.
#include "payees/how_often.h"

#include "payee_test_support.h"
#include "payees/frmPerTrans.h"
#include "payees/payee_windows.h"
#include "support/hands.h"
#include "users/user_profiles.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace mv;

// Years come as two digits: 24 is a leap year (February has 29 days), 23 is not, and 0 counts as
// one too. A month outside 1 to 12, here 0 and 13, gets 30 days instead of an error.
TEST(HowOften, LastDayOfMonth) {
    const struct {
        int month, year, last;
    } cases[] = {{2, 24, 29}, {2, 23, 28}, {2, 0, 29}, {4, 24, 30}, {5, 24, 31},
                 {12, 24, 31}, {11, 24, 30}, {0, 24, 30}, {13, 24, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(LastDayofMonth(c.month, c.year), c.last) << c.month << "/" << c.year;
}

// Code 4 takes the 15th or the last day of the month, code 6 only the last day, code 3 the 1st or
// the 15th; the other codes tried take Apr 16. The last day follows the month: under code 4 Apr 30
// passes but May 30 does not, and under code 6 Feb 28 23 passes because 2023 is no leap year.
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
    // Boxes are kept in the order shown, so index 0 is May 30 under code 4, 1 is Apr 15 under code
    // 6 and 2 is Apr 16 under code 3. Moving a refused row in the table shifts these indexes.
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Next Due Date:\r\n     May 30 24\r\nis not 15th or end of month( 31)!");
    EXPECT_EQ(prompter.Boxes()[1].prompt, "Next Due Date:\r\n     Apr 15 24\r\nis not end of month( 30)!");
    EXPECT_EQ(prompter.Boxes()[2].prompt, "Next Due Date:\r\n     Apr 16 24\r\nis not 1st or 15th!");
}

// The upper limit depends on the code: 255 for code 1, 127 for code 7. The count goes in by
// reference because the check may also rewrite it.
TEST(HowOften, CountLimits) {
    testsupport::ScopedPrompter prompter;
    int n = 255;
    EXPECT_TRUE(ValidHowOftenCount(1, n));
    n = 127;
    EXPECT_TRUE(ValidHowOftenCount(7, n));
    // Code 3 passes a 9 but sets it to 1, so a caller must use the count as it stands after the
    // call.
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

// The filter takes the key by reference and sets it to 0 to swallow it; a key left alone goes on
// to the field. Minus and plus step the number instead of being typed: 1 goes to 0, then two
// pluses make 2. The last argument is the most digits the field may hold.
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
    // Three digits fill the field, so with nothing selected a fourth is swallowed. With all the
    // text selected the same key would replace it and the result fits, so it passes.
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
    // The current user, the profiles, the hooks and the window callbacks are global, so they are
    // put back after each test; otherwise the read-only user of one test would carry over into the
    // next.
    void TearDown() override {
        SetCurUser(QString(), 0);
        ResetUserProfiles();
        ResetPayeeMaintenanceHooks();
        SetPerTransWindow({});
        SetAdrInfoWindow({});
        PayeeDbTest::TearDown();
    }
    // A count given for a code that has none is dropped: the text stays empty unless
    // HowOftenHasCount agrees.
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
    // Code 6 wants the month's last day, so Apr 15 is refused: the box takes the queued OK and the
    // window stays open.
    w.Load(Form(6, "Apr 15 24"));
    hands::Show(&w);
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickButton(&w, "Prev"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompter.LastBox().prompt, "Next Due Date:\r\n     Apr 15 24\r\nis not end of month( 30)!");
    // Typing marks the entry as changed. The date is now valid, but Prev still asks whether the
    // entry is complete before it closes with result 1.
    hands::TypeIntoField(w.txtDate, "Apr 30 24");
    EXPECT_EQ(w.txtDate->text(), "Apr 30 24");
    prompter.Answer(vb::vbOK); // "Is this entry complete?"
    ASSERT_TRUE(hands::ClickButton(&w, "Prev"));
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
    hands::Show(&w);
    // The count boxes are indexed by code: choosing code 2 turns box 5 off and box 2 on. The 3
    // loaded for code 5 is not carried over.
    EXPECT_TRUE(w.txtHowOften[5]->isEnabled());
    ASSERT_TRUE(hands::ClickButton(&w, "Week(s):"));
    EXPECT_FALSE(w.txtHowOften[5]->isEnabled());
    EXPECT_TRUE(w.txtHowOften[2]->isEnabled());
    EXPECT_EQ(w.txtHowOften[2]->text(), "1"); // the design text of its own box
    PerTransForm weekly;
    w.Store(weekly);
    EXPECT_EQ(weekly.howOften, 2);
    EXPECT_EQ(weekly.howOftenNo, 1);
    ASSERT_TRUE(hands::ClickButton(&w, "Irregular"));
    // Only the option changed: no "Is this entry complete?".
    ASSERT_TRUE(hands::ClickButton(&w, "OK"));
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
    hands::Show(&w);
    EXPECT_FALSE(w.cmdPerTrans[5]->isEnabled());
    EXPECT_FALSE(w.txtDate->isEnabled());
    EXPECT_FALSE(w.optHowOften[1]->isEnabled());
    EXPECT_FALSE(hands::ClickButton(&w, "OK"));
    // F3 (OK on its release) does nothing either.
    w.cmdPerTrans[6]->setFocus();
    QTest::keyPress(w.cmdPerTrans[6], Qt::Key_F3);
    QTest::keyRelease(w.cmdPerTrans[6], Qt::Key_F3);
    EXPECT_TRUE(w.isVisible());
    hands::Press(&w, Qt::Key_Escape);
    EXPECT_EQ(w.Result(), 0);
    EXPECT_FALSE(w.isVisible());
}

// The keys the window takes wherever the focus is, on a field and on a button: Page Up and
// Page Down (Prev and Next, after the checks), Escape (a changed field first takes back its
// text, then Cancel), a label's access key (its field) and a button's (the button).
TEST_P(PeriodicWindow, KeysOnTheFieldsAndButtons) {
    const struct Case {
        const char* what;
        const char* focus; // objectName of the widget clicked first
        std::function<void(frmPerTrans&)> keys;
        bool open;
        int result;
        const char* focusAfter; // objectName, or "" when not checked
        const char* date;
    } cases[] = {
        {"Page Down on OK", "cmdPerTrans_5", [](frmPerTrans& w) { hands::Press(&w, Qt::Key_PageDown); },
         false, 3, "", "Apr 15 24"},
        {"Page Up in the date", "txtDate", [](frmPerTrans& w) { hands::Press(&w, Qt::Key_PageUp); }, false, 1,
         "", "Apr 15 24"},
        {"Escape on a button", "cmdPerTrans_10", [](frmPerTrans& w) { hands::Press(&w, Qt::Key_Escape); },
         false, 0, "", "Apr 15 24"},
        {"Escape in a changed field puts its text back", "txtDate",
         [](frmPerTrans& w) {
             hands::Type(&w, "May 1 24");
             hands::Press(&w, Qt::Key_Escape);
         },
         true, 0, "txtDate", "Apr 15 24"},
        {"and a second Escape cancels (the field was edited: the question, No)", "txtDate",
         [this](frmPerTrans& w) {
             hands::Type(&w, "May 1 24");
             hands::Press(&w, Qt::Key_Escape);
             // Although the text is back, the field still counts as edited, so the next Escape
             // asks before closing. The answer is queued first because the box comes up inside the
             // key press. No closes without saving, with result 0.
             prompter.Answer(vb::vbNo);
             hands::Press(&w, Qt::Key_Escape);
             EXPECT_EQ(prompter.LastBox().prompt, "Save changes before exiting?");
         },
         false, 0, "", "Apr 15 24"},
        {"b on a button: Set Number", "cmdPerTrans_10", [](frmPerTrans& w) { hands::Type(&w, "b"); }, true, 0,
         "txtSetNum", "Apr 15 24"},
        {"t on a button: Next Due Date", "cmdPerTrans_10", [](frmPerTrans& w) { hands::Type(&w, "t"); }, true,
         0, "txtDate", "Apr 15 24"},
        {"n on a button: Next", "cmdPerTrans_10", [](frmPerTrans& w) { hands::Type(&w, "n"); }, false, 3, "",
         "Apr 15 24"},
        {"a letter of nothing", "cmdPerTrans_10", [](frmPerTrans& w) { hands::Type(&w, "q"); }, true, 0, "",
         "Apr 15 24"},
        {"Shift+N on a button: Next", "cmdPerTrans_10",
         [](frmPerTrans&) { QTest::keyClick(QApplication::focusWidget(), 'N', Qt::ShiftModifier); }, false, 3, "",
         "Apr 15 24"},
        {"Shift+B on an option: Set Number", "optHowOften_3",
         [](frmPerTrans&) { QTest::keyClick(QApplication::focusWidget(), 'B', Qt::ShiftModifier); }, true, 0,
         "txtSetNum", "Apr 15 24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.Clear();
        frmPerTrans w;
        // Apr 15 satisfies code 3, so Page Up, Page Down and N get through the checks with no box.
        w.Load(Form(3, "Apr 15 24"));
        hands::Show(&w);
        auto* first = w.findChild<QWidget*>(c.focus);
        ASSERT_NE(first, nullptr);
        // A line edit can be clicked, but clicking a button or an option would set it off, so
        // those get the focus directly.
        if (auto* field = qobject_cast<QLineEdit*>(first)) {
            QTest::mouseClick(field, Qt::LeftButton);
        } else {
            first->setFocus(Qt::TabFocusReason);
        }
        QApplication::processEvents();
        c.keys(w);
        EXPECT_EQ(w.isVisible(), c.open);
        EXPECT_EQ(w.Result(), c.result);
        EXPECT_EQ(w.txtDate->text(), c.date);
        if (*c.focusAfter) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focusAfter);
        }
        // A queued answer left over would mean that an expected question never came.
        EXPECT_EQ(prompter.PendingAnswers(), 0u);
    }
}

// A user who may view periodic transactions but not change them steps with Page Down and
// switches to Change Name...: each window opens on the payee it should, and nothing is stored.
TEST_P(PeriodicWindow, AViewerStepsAndSwitchesWithoutStoring) {
    InstallPayeeWindows();
    Store({{1, "Adams", ""}, {2, "Baker", ""}});
    // No Pay_No in the condition, so Adams and Baker both get the schedule; that is why the count
    // below is 2.
    Exec("UPDATE Payee SET How_Often = 5, How_OftenNo = 1, Set_No = 2, Due_Date = '2024-02-01' WHERE Entity_No = 1");
    // The catalogue is written and closed before the profiles are reset and created, so that the
    // new ones can be built from what it lists.
    QFile catalogue(ProgramFolder() + "/Userprofile.ini");
    ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
    catalogue.write("[Last Updated]\r\nVersion=2.0\r\n[Programs]\r\nMaravel Transactions=208,1,1,1,1\r\n"
                    "[Payees]=220\r\nPayees=220,1,1,-1,-1\r\nNames=221,1,-1,1,1\r\n"
                    "Periodic Transactions=222,1,-1,0,-1\r\nAutomatic Entries=223,1,-1,1,-1\r\n"
                    "Addresses=228,1,-1,1,-1\r\n");
    catalogue.close();
    ResetUserProfiles();
    SetAdminPassword("Boss");
    ASSERT_TRUE(CreateUserProfiles());
    AddNewUserColumns();
    const long viewer = EditUserCol();
    SetUserNameofCol(PermissionGrid(), viewer, "Vera");
    SetCurUser("Vera", viewer);
    // Counts the rows that still hold the values set above. A store that altered the code, the
    // count or the set number of either payee would bring it below 2.
    auto stored = [this] {
        return Value("SELECT COUNT(*) FROM Payee WHERE Entity_No = 1 AND How_Often = 5 AND How_OftenNo = 1 "
                     "AND Set_No = 2")
            .toInt();
    };
    ASSERT_EQ(stored(), 2);

    QStringList shown;
    int perTrans = 0;
    // Runs for a window as it shows. Calling again() arms it for the next one, so it must come
    // before the press that leads there; the last entry box skips it, which ends the chain.
    EachShowing windows([&](QWidget* m, const std::function<void()>& again) {
        if (m->objectName() == "frmPayBox") {
            shown << "entry box";
            if (shown.size() == 1) {
                again();
                EXPECT_TRUE(hands::ClickButton(m, "cmdPayBox_4"));
            } else {
                EXPECT_TRUE(hands::ClickButton(m, "cmdPayBox_5"));
            }
            return;
        }
        again();
        if (m->objectName() == "frmPerTrans") {
            auto* w = static_cast<frmPerTrans*>(m);
            shown << "periodic " + w->lblPerTrans[1]->text().trimmed();
            if (++perTrans == 1)
                hands::Press(w, Qt::Key_PageDown);
            else
                hands::ClickButton(w, "cmdPerTrans_2");
            if (w->isVisible()) { // the button did nothing: leave
                // The extra entry makes the list comparison fail, where a window left open would
                // keep the test waiting.
                shown << "stayed open";
                hands::Press(w, Qt::Key_Escape);
            }
            return;
        }
        if (m->objectName() == "frmChgPayName") {
            shown << "change name " + m->findChild<QLineEdit*>("txtPayName")->text();
            EXPECT_TRUE(hands::ClickButton(m, "cmdChgPayName_9"));
        }
    });
    CurPay.Pay_No = 1;
    RunPayeeMenu(3, "Periodic Transactions");
    EXPECT_EQ(shown, (QStringList{"entry box", "periodic Adams", "periodic Baker", "change name Baker", "entry box"}));
    EXPECT_EQ(stored(), 2);
}

MARAVEL_DB_ENGINES(PeriodicWindow);
