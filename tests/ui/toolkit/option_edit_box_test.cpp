/*
 * Opens the option box and the edit box as a user would and checks what they hand back. A Driver
 * holds steps that act on the window while ShowOptionBox or exec blocks, so they are queued before
 * that call, and the window has to be closed from inside a step. The option box answers with a
 * one-based choice or 0, while the edit box leaves "OK" or "Cancel" in the Tag of cmdEditBox[1].
 * Message boxes take their answers from a ScopedPrompter, in the order they were queued.
 */
#include "dialog_driver.h"

#include "shell/forms.h"
#include "support/scripted.h"
#include "ui/toolkit/frmEditBox.h"
#include "ui/toolkit/frmOptionBox.h"
#include "ui/toolkit/option_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace mv;
using dialogtest::Driver;

namespace {

// Entry 0 of texts is the window title, with 0 in hot to match, so option n and its letter share
// index n. The numbers are one-based letter positions: Equity takes 2, its q, because Expense uses
// the E.
struct Options {
    QStringList texts{"Select Class", "Asset", "Liability", "Equity", "Income", "Expense"};
    std::vector<short> hot{0, 1, 1, 2, 1, 1};
};

// Width, top and left are fresh locals for every call, so no box can pass changed sizes on to the
// next one.
short Show(const QStringList& texts, const std::vector<short>& hot, short count, short def = 1, bool enabled = true) {
    short width = 19, top = 10, left = 0;
    return ShowOptionBox(texts, hot, count, def, width, top, left, enabled);
}

} // namespace

TEST(OptionBox, WidthClamp) {
    short width = 19, left = 0, right = 0;
    // The results agree with centring on 80 columns: width 19 is raised to 30, left becomes (80 -
    // 30) / 2 = 25 and right 25 + 30 - 1 = 54. Width 90 is cut to 76, which gives 2 and 77 in the
    // same way.
    ClampOptionWidth(width, left, right);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(left, 25);
    EXPECT_EQ(right, 54);
    width = 90, left = 1;
    ClampOptionWidth(width, left, right);
    EXPECT_EQ(width, 76);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 77);
    EXPECT_EQ(HotKeyCaption("Equity", 2), "E&quity");
    EXPECT_EQ(HotKeyCaption("Equity", 0), "Equity");
}

TEST(OptionBox, ClassChooserHotKeysAndGeometry) {
    dialogtest::Folders folders;
    Options o;
    Driver<frmOptionBox> d;
    d.Then([](frmOptionBox* w) {
        EXPECT_EQ(w->windowTitle(), "Select Class");
        EXPECT_EQ(w->optButton[2]->text(), "E&quity");
        EXPECT_EQ(w->optButton[4]->text(), "&Expense");
        EXPECT_TRUE(w->optButton[0]->isChecked());
        EXPECT_TRUE(w->optButton[4]->isVisibleTo(w));
        EXPECT_FALSE(w->optButton[5]->isVisibleTo(w));
        // Sizes in twips are compared with a tolerance because the window can only be laid out in
        // whole pixels.
        EXPECT_NEAR(FormWidth(w), 3840, 75);
        EXPECT_NEAR(w->optButton[0]->x() * TwipsPerPixel, 960, 15);
        // A bare letter, without Alt, picks an option. Q reaches Equity, and E then reaches
        // Expense, since Equity's hot key is not its first letter.
        QTest::keyClick(w->optButton[0], Qt::Key_Q);
        EXPECT_TRUE(w->optButton[2]->isChecked());
        QTest::keyClick(w->optButton[2], Qt::Key_E);
        EXPECT_TRUE(w->optButton[4]->isChecked());
        QTest::keyClick(w->optButton[4], Qt::Key_Return);
    });
    // Default 0 still leaves the first button checked on opening. Button index 4 is checked at the
    // end, so the one-based answer is 5.
    EXPECT_EQ(Show(o.texts, o.hot, 5, 0), 5);
}

TEST(OptionBox, TwentyOneOptionsShowAndATwentySecondIsRefused) {
    dialogtest::Folders folders;
    QStringList texts{"Many"};
    std::vector<short> hot{0};
    // The lists hold 22 options for both calls below; the count passed to Show, not the list
    // length, decides how many are used.
    for (int i = 1; i <= 22; ++i) {
        texts << QString("Option %1").arg(i);
        hot.push_back(0);
    }
    Driver<frmOptionBox> d;
    d.Then([](frmOptionBox* w) {
        for (int i = 0; i < 21; ++i)
            EXPECT_TRUE(w->optButton[i]->isVisibleTo(w)) << i;
        EXPECT_EQ(w->optButton[20]->text(), "Option 21");
        QTest::keyClick(w->optButton[0], Qt::Key_End);
        EXPECT_TRUE(w->optButton[20]->isChecked());
        w->cmdOptionBox[1]->click();
    });
    EXPECT_EQ(Show(texts, hot, 21), 21);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(Show(texts, hot, 22), 0);
    EXPECT_EQ(prompter.LastBox().prompt, "Max Opt Buttons Exceeded");
    // One window in all: the call with 22 options is turned down before a second box opens.
    EXPECT_EQ(d.Shown(), 1);
}

TEST(OptionBox, DisabledChoicesOnlyShowAndCancelGivesZero) {
    dialogtest::Folders folders;
    Options o;
    for (int way = 0; way < 3; ++way) {
        // Each way of leaving gets its own Driver, since one step serves one opening of the box.
        Driver<frmOptionBox> d;
        d.Then([way](frmOptionBox* w) {
            EXPECT_FALSE(w->optButton[0]->isEnabled());
            EXPECT_FALSE(w->cmdOptionBox[1]->isEnabled());
            EXPECT_TRUE(w->optButton[1]->isChecked());
            if (way == 0) w->cmdOptionBox[2]->click();
            if (way == 1) QTest::keyClick(w, Qt::Key_Escape);
            if (way == 2) w->close();
        });
        // Option 2 is checked when the box opens, yet the button, Escape and closing the window
        // all give 0 rather than that default.
        EXPECT_EQ(Show(o.texts, o.hot, 5, 2, false), 0) << way;
    }
}

namespace {

// The set-number range of the payee windows: two number fields.
void Fill(frmEditBox* w) {
    w->setWindowTitle("Use Set Number");
    const char* prompts[] = {"&From Set#:", "  &To Set#:"};
    for (int i = 0; i < 2; ++i) {
        // Pair 0 is used without being added; a further pair has to exist before its label and
        // field are indexed.
        if (i > 0) w->AddPair(i);
        w->lblPrompt[size_t(i)]->setText(prompts[i]);
        w->lblPrompt[size_t(i)]->setProperty("Tag", "Number");
        w->lblPrompt[size_t(i)]->setVisible(true);
        // This limit of three is what drops the fourth digit when a longer number is typed.
        w->txtEditField[size_t(i)]->setMaxLength(3);
        w->txtEditField[size_t(i)]->setText(i == 0 ? "1" : "12");
        w->txtEditField[size_t(i)]->setVisible(true);
    }
    w->txtEditField[0]->setProperty("Tag", " 2");
}

} // namespace

TEST(EditBox, EscapeRestoresThenCancelsAskingToSave) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbCancel).Answer(vb::vbNo);
    frmEditBox w;
    Fill(&w);
    Driver<frmEditBox> d;
    d.Then([](frmEditBox* w) {
        QLineEdit* to = w->txtEditField[1];
        to->setFocus();
        // The typed 5 replaces the 12 because the field's text is selected when it gets the focus.
        // The first Escape then puts the 12 back without a question.
        QTest::keyClicks(to, "5");
        EXPECT_EQ(to->text(), "5");
        QTest::keyClick(to, Qt::Key_Escape);
        EXPECT_EQ(to->text(), "12");
        EXPECT_TRUE(w->isVisible());
        // The window still counts as changed although the old text is back, so this Escape brings
        // up the question.
        QTest::keyClick(to, Qt::Key_Escape); // asks; Cancel keeps the window
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(w->txtEditField[0], Qt::Key_Escape); // asks; No cancels
    });
    w.exec();
    // The size is asserted, not just expected, because the next lines index the list.
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Save changes before exiting?");
    EXPECT_EQ(prompter.Boxes()[0].title, "Maravel Transactions");
    EXPECT_EQ(w.cmdEditBox[1]->property("Tag").toString(), "Cancel");
}

TEST(EditBox, YesToSaveIsOKAndUnchangedCancelAsksNothing) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbYes);
    frmEditBox w;
    Fill(&w);
    Driver<frmEditBox> d;
    d.Then([](frmEditBox* w) {
        w->txtEditField[0]->setFocus();
        QTest::keyClicks(w->txtEditField[0], "7");
        w->cmdEditBox[2]->click();
    });
    // This second step waits for the second exec. The first exec ends by Yes, which turns the
    // click on Cancel into OK and keeps the 7.
    d.Then([](frmEditBox* w) { w->cmdEditBox[2]->click(); });
    w.exec();
    EXPECT_EQ(w.cmdEditBox[1]->property("Tag").toString(), "OK");
    EXPECT_EQ(w.txtEditField[0]->text(), "7");
    w.exec(); // shown again by a caller that found a wrong value: nothing changed now
    EXPECT_EQ(w.cmdEditBox[1]->property("Tag").toString(), "Cancel");
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

TEST(EditBox, ArrowsMoveBetweenFieldsAndToOK) {
    dialogtest::Folders folders;
    frmEditBox w;
    Fill(&w);
    w.show();
    // QApplication::focusWidget reports a widget only in the active window, so the focus checks
    // depend on this call.
    QApplication::setActiveWindow(&w);
    w.txtEditField[0]->setFocus();
    QTest::keyClick(w.txtEditField[0], Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.txtEditField[1]);
    QTest::keyClick(w.txtEditField[1], Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.cmdEditBox[1]);
    w.txtEditField[0]->setFocus();
    // Up from the first field wraps round to the OK button, where Down from the last one also
    // ends.
    QTest::keyClick(w.txtEditField[0], Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w.cmdEditBox[1]);
    // A letter on a button goes to the field whose prompt has it as hot key.
    QTest::keyClick(w.cmdEditBox[1], Qt::Key_T);
    EXPECT_EQ(QApplication::focusWidget(), w.txtEditField[1]);
}

TEST(EditBox, NumberFieldsTakeDigitsUpToTheLimitAndStep) {
    dialogtest::Folders folders;
    frmEditBox w;
    Fill(&w);
    w.show();
    QLineEdit* f = w.txtEditField[0];
    f->setFocus();
    f->clear();
    // The letters are dropped and the 4 no longer fits, which leaves 123. Plus and minus are not
    // typed in but step the number, so they work in a full field: 124, then twice down to 122.
    QTest::keyClicks(f, "1a2x34");
    EXPECT_EQ(f->text(), "123");
    QTest::keyClicks(f, "+");
    EXPECT_EQ(f->text(), "124");
    QTest::keyClicks(f, "--");
    EXPECT_EQ(f->text(), "122");
}

TEST(EditBox, F3ActsOnlyWhenPressedInTheWindow) {
    dialogtest::Folders folders;
    frmEditBox w;
    Fill(&w);
    Driver<frmEditBox> d;
    d.Then([](frmEditBox* w) {
        QTest::keyRelease(w->txtEditField[0], Qt::Key_F3); // pressed elsewhere: nothing
        EXPECT_TRUE(w->isVisible());
        // Press and release are sent separately because a release counts only after its own press;
        // the pair then acts as OK.
        QTest::keyPress(w->txtEditField[0], Qt::Key_F3);
        QTest::keyRelease(w->txtEditField[0], Qt::Key_F3);
    });
    w.exec();
    EXPECT_EQ(w.cmdEditBox[1]->property("Tag").toString(), "OK");
}
