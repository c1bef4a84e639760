/*
 * Drives the symbol, closed period and progress windows with clicks and key presses and checks
 * what comes back to the caller. A modal window holds up the call that opens it, so such cases
 * schedule the user's actions first and make the call afterwards, while cases that build a window
 * themselves act on it directly. The hooks are shared by the whole process: the fixture resets
 * them around each case, and a case that calls through them installs them first. The symbol list
 * is read from a temporary folder, where it is absent until a case writes it.
 */
#include "engine/core/closed_period.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/posting_hooks.h"
#include "ui/toolkit/frmProgress.h"
#include "ui/toolkit/progress.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/main/engine_windows.h"
#include "ui/main/frmClosedMonths.h"
#include "ui/main/frmEnterSym.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QProgressBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mv;

namespace {

// Google Test builds a new fixture object for each case, so each one starts with its own empty
// folder and no symbol file.
class EngineWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // Both folder variables point at the temporary folder, so the SYM2.PRN that WriteSymbols
        // puts there is the one the symbol window finds. They have to be set before a case reads
        // the list.
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        ResetTrnEngineHooks();
    }
    // The window hooks some cases install would open windows in later cases.
    void TearDown() override {
        ResetTrnEngineHooks();
        ResetPostingHooks();
    }
    // The ASSERT here leaves only this helper, not the case that called it. The file is closed
    // when f goes out of scope, so the text is on disk before a window reads it.
    void WriteSymbols(const QByteArray& text) {
        QFile f(dir.filePath("SYM2.PRN"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Runs `drive` on the modal window once it is shown.
    template <class Window> void WhenShown(std::function<void(Window*)> drive) {
        // The timer fires in the next event loop to run, which is the modal window's own.
        // WhenShown must therefore be called before the call that opens the window. The callback
        // is captured by value because WhenShown has returned by the time it runs.
        QTimer::singleShot(0, [drive] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<QDialog*>(w); window && window->isVisible())
                    if (auto* typed = dynamic_cast<Window*>(window)) return drive(typed);
            ADD_FAILURE() << "window not shown";
        });
    }
    QTemporaryDir dir;
};

// The state handed to the closed period window: closed through March 2024. The year is the middle
// one of three, so a case can step it either way. Months count from 1, which is why names starts
// with an empty entry and the loop skips index 0.
ClosedPeriodChoice Choice() {
    ClosedPeriodChoice c;
    c.years = {"2023", "2024", "2025"};
    c.yearText = "2024";
    const char* names[] = {"",      "&January", "&February",  "&March",   "A&pril",    "Ma&y",     "J&une",
                           "Ju&ly", "Au&gust",  "&September", "&October", "&November", "&December"};
    for (int i = 1; i <= 12; ++i)
        c.monthTexts[i] = names[i];
    c.closeThrough = true;
    c.month = 3;
    return c;
}

} // namespace

TEST_F(EngineWindows, EnterSymHasItsControls) {
    frmEnterSym w;
    EXPECT_EQ(w.windowTitle(), "Enter Symbol");
    EXPECT_EQ(w.findChild<QLabel*>("lblSym")->text(), " &Symbol:");
    EXPECT_NE(w.findChild<QScrollBar*>("vsbSym"), nullptr);
    const char* captions[] = {"&List", "O&K ", "Cancel", "&Help"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.findChild<QPushButton*>(QString("cmdSym_%1").arg(i))->text(), captions[i]);
    // Index 1 is the OK button. Being the default button, it is the one Enter presses.
    EXPECT_TRUE(w.cmdSym[1]->isDefault());
}

TEST_F(EngineWindows, TypedSymbolArrivesUpperCasedOnOK) {
    WriteSymbols("MSFT,Microsoft\r\nIBM\r\n");
    InstallEngineWindowHooks();
    WhenShown<frmEnterSym>([](frmEnterSym* w) {
        auto* cbo = w->findChild<QComboBox*>("cboSym");
        hands::ClickWidget(cbo->lineEdit());
        // End and then Shift+Home select the whole text, so the typing replaces "old" instead of
        // adding to it.
        hands::Press(w, Qt::Key_End);
        hands::Press(w, Qt::Key_Home, Qt::ShiftModifier);
        hands::Type(w, "abc");
        // The text is upper case already in the box, before OK is clicked.
        EXPECT_EQ(cbo->currentText(), "ABC");
        ASSERT_TRUE(hands::ClickButton(w, "cmdSym_1"));
    });
    QString symbol = "old";
    EXPECT_TRUE(TrnEngineHooks().enterSym(symbol));
    EXPECT_EQ(symbol, "ABC");
}

// Upper-casing belongs to typing, not to the answer: a symbol passed in as "msft" and left alone
// comes back as "msft". F3 closes the window as accepted, since EnterSym returns true.
TEST_F(EngineWindows, PassedLowerCaseSymbolComesBackUnchanged) {
    WhenShown<frmEnterSym>([](frmEnterSym* w) { QTest::keyClick(w->cboSym->lineEdit(), Qt::Key_F3); });
    QString symbol = "msft";
    EXPECT_TRUE(EnterSym(symbol));
    EXPECT_EQ(symbol, "msft");
}

TEST_F(EngineWindows, CancelEscAndCloseLeaveTheSymbol) {
    for (int way = 0; way < 3; ++way) {
        WhenShown<frmEnterSym>([way](frmEnterSym* w) {
            hands::ClickWidget(w->cboSym->lineEdit());
            // Something has to be typed first. Without a changed text the case could not tell a
            // discarded edit from one that never happened.
            hands::Type(w, "zz");
            if (way == 0) {
                EXPECT_TRUE(hands::ClickButton(w, "Cancel"));
            }
            if (way == 1) hands::Press(w, Qt::Key_Escape);
            if (way == 2) w->close(); // the title bar's close box
        });
        QString symbol = "keep";
        EXPECT_FALSE(EnterSym(symbol)) << way;
        EXPECT_EQ(symbol, "keep") << way;
    }
}

TEST_F(EngineWindows, ListIsReadOnlyWhenAskedAndSorted) {
    // The rows are out of order on purpose. Only the first field of a row becomes an item, and the
    // quoted "ibm " keeps its trailing blank while it is upper-cased, giving "IBM ".
    WriteSymbols("MSFT,Microsoft\r\n\"ibm \",x\r\nAAPL\r\n");
    frmEnterSym w;
    w.show();
    EXPECT_FALSE(w.ListLoaded());
    EXPECT_EQ(w.cboSym->count(), 0);
    w.cboSym->setFocus();
    // The first Down key is what loads the list. Until then the box is empty and ListLoaded() is
    // false.
    QTest::keyClick(w.cboSym->lineEdit(), Qt::Key_Down);
    EXPECT_TRUE(w.ListLoaded());
    ASSERT_EQ(w.cboSym->count(), 3);
    EXPECT_EQ(w.cboSym->itemText(0), "AAPL");
    EXPECT_EQ(w.cboSym->itemText(1), "IBM ");
    // The scroll bar's value is the item's index, so three symbols give a maximum of 2.
    EXPECT_EQ(w.vsbSym->maximum(), 2);
    QTest::keyClick(w.cboSym->lineEdit(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.cboSym->currentText(), "MSFT");
    EXPECT_EQ(w.vsbSym->value(), 2);
    // The link works both ways: Ctrl+End moved the bar to 2 along with the text, and setting the
    // bar to 0 now moves the text to the first item.
    w.vsbSym->setValue(0);
    EXPECT_EQ(w.cboSym->currentText(), "AAPL");
}

TEST_F(EngineWindows, MissingSymbolFileGivesAnEmptyListAndStillAnswers) {
    WhenShown<frmEnterSym>([](frmEnterSym* w) {
        ASSERT_TRUE(hands::ClickButton(w, "cmdSym_0"));
        // An open popup would take the mouse and keyboard input, so it is closed before the edit
        // line is clicked and typed into.
        w->cboSym->hidePopup();
        EXPECT_EQ(w->cboSym->count(), 0);
        hands::ClickWidget(w->cboSym->lineEdit());
        hands::Type(w, "xyz");
        ASSERT_TRUE(hands::ClickButton(w, "cmdSym_1"));
    });
    QString symbol;
    EXPECT_TRUE(EnterSym(symbol));
    EXPECT_EQ(symbol, "XYZ");
}

TEST_F(EngineWindows, PasteTurnsLinesAndTabsIntoCommas) {
    frmEnterSym w;
    w.show();
    // A CR LF pair counts as one separator and the line end after CCC adds none; otherwise the
    // result would hold an empty field or a trailing comma.
    QApplication::clipboard()->setText("AAA\r\nBBB\tCCC\r\n");
    QTest::keyClick(w.cboSym->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.cboSym->currentText(), "AAA,BBB,CCC");
}

TEST_F(EngineWindows, ClosedMonthsShowsTheOpenersChoice) {
    frmClosedMonths w(true);
    w.SetTexts(Choice());
    hands::Show(&w);
    EXPECT_EQ(w.windowTitle(), "Set Closed Period");
    EXPECT_EQ(w.findChild<QRadioButton*>("optOpenClosed_1")->text(), "Keep All &Periods Open");
    EXPECT_TRUE(w.findChild<QRadioButton*>("optOpenClosed_2")->isChecked());
    // The closed mark is added to the month's caption, and the ampersand of its shortcut key stays
    // in place.
    EXPECT_EQ(w.findChild<QRadioButton*>("optMth_3")->text(), "&March  (Closed)");
    EXPECT_EQ(w.findChild<QRadioButton*>("optMth_4")->text(), "A&pril");
    // Choosing May closes the months before it as well: April gains the mark it did not have while
    // March was chosen, and June stays open.
    ASSERT_TRUE(hands::ClickOption(&w, "optMth_5"));
    EXPECT_EQ(hands::Shown(w.optMth[4]->text()), "April  (Closed)");
    EXPECT_EQ(hands::Shown(w.optMth[6]->text()), "June");
    ASSERT_TRUE(hands::ClickOption(&w, "optOpenClosed_1"));
    EXPECT_FALSE(w.cboYear->isEnabled());
    EXPECT_FALSE(w.optMth[1]->isEnabled());
    ASSERT_TRUE(hands::ClickOption(&w, "optOpenClosed_2"));
    EXPECT_TRUE(w.cboYear->isEnabled());
}

TEST_F(EngineWindows, ClosedMonthsOKAndCancelAnswerInTheTag) {
    InstallEngineWindowHooks();
    WhenShown<frmClosedMonths>([](frmClosedMonths* w) {
        ASSERT_TRUE(hands::ClickOption(w, "optMth_6"));
        ASSERT_TRUE(hands::ClickButton(w, "cmdClosedMonths_1"));
    });
    ClosedPeriodChoice c = Choice();
    EXPECT_TRUE(TrnEngineHooks().editClosedPeriod(c));
    // Only the month was clicked, so closeThrough and the year must come back as they were passed
    // in.
    EXPECT_EQ(c.month, 6);
    EXPECT_TRUE(c.closeThrough);
    EXPECT_EQ(c.yearText, "2024");
    WhenShown<frmClosedMonths>([](frmClosedMonths* w) { ASSERT_TRUE(hands::ClickButton(w, "cmdClosedMonths_2")); });
    EXPECT_FALSE(EditClosedPeriod(c));
}

TEST_F(EngineWindows, ClosedMonthsOKChecksYearAndMonth) {
    testsupport::ScopedPrompter prompter;
    // One answer for each of the two message boxes expected below, the missing year and then the
    // missing month.
    prompter.Answer(vb::vbOK);
    prompter.Answer(vb::vbOK);
    frmClosedMonths w(true);
    ClosedPeriodChoice c = Choice();
    c.month = 0;
    c.yearText = "";
    w.SetTexts(c);
    hands::Show(&w);
    ASSERT_TRUE(hands::ClickButton(&w, "cmdClosedMonths_1"));
    EXPECT_EQ(prompter.LastBox().prompt, "No year selected.\r\n\r\nSelect closed year.");
    // The refused OK also selects the first year, so the second click passes the year check and
    // reaches the month check without the year being touched.
    EXPECT_EQ(w.cboYear->currentText(), "2023");
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(hands::ClickButton(&w, "cmdClosedMonths_1"));
    EXPECT_EQ(prompter.LastBox().prompt, "No month selected.\r\n\r\nSelect closed month.");
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(hands::ClickOption(&w, "optOpenClosed_1"));
    ASSERT_TRUE(hands::ClickButton(&w, "cmdClosedMonths_1")); // keeping all periods open needs no year or month
    EXPECT_EQ(w.cmdClosedMonths[1]->property("Tag").toString(), "False");
}

TEST_F(EngineWindows, ClosedMonthsWithoutTheRightIsAllDisabled) {
    frmClosedMonths w(false);
    w.SetTexts(Choice());
    hands::Show(&w);
    // ClickButton reports false for a button that cannot be clicked, here the disabled OK.
    EXPECT_FALSE(hands::ClickButton(&w, "cmdClosedMonths_1"));
    EXPECT_FALSE(w.optOpenClosed[1]->isEnabled());
    EXPECT_FALSE(w.optOpenClosed[2]->isEnabled());
    EXPECT_FALSE(w.optMth[7]->isEnabled());
    EXPECT_FALSE(w.cboYear->isEnabled());
    EXPECT_TRUE(w.cmdClosedMonths[2]->isEnabled());
    EXPECT_TRUE(w.cmdClosedMonths[3]->isEnabled());
}

TEST_F(EngineWindows, YearScrollBarAndYearKeysStepTheYear) {
    frmClosedMonths w(true);
    w.SetTexts(Choice());
    hands::Show(&w);
    // The scroll bar's arrows: the lower one steps to the next year, the upper one back.
    QScrollBar* spin = w.vsbYear;
    const int before = spin->value();
    // Three pixels above the bottom edge lies on the lower arrow, and two below the top edge on
    // the upper one. The ASSERT_NE after it stops the case if the click missed the arrow.
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, spin->height() - 3));
    ASSERT_NE(spin->value(), before);
    const QString stepped = w.cboYear->currentText();
    EXPECT_TRUE(stepped == "2025" || stepped == "2023") << stepped.toStdString();
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 2));
    EXPECT_EQ(w.cboYear->currentText(), "2024");
    hands::ClickWidget(w.cboYear->lineEdit());
    hands::Press(&w, Qt::Key_Plus);
    EXPECT_EQ(w.cboYear->currentText(), "2025");
    hands::Press(&w, Qt::Key_Minus);
    EXPECT_EQ(w.cboYear->currentText(), "2024");
    // A letter is ignored, so the year stays as it was.
    hands::Press(&w, Qt::Key_A);
    EXPECT_EQ(w.cboYear->currentText(), "2024");
    // 1999 is not among the listed years; Escape puts back 2024, the last year chosen.
    w.cboYear->setEditText("1999");
    hands::Press(&w, Qt::Key_Escape);
    EXPECT_EQ(w.cboYear->currentText(), "2024");
}

TEST_F(EngineWindows, EngineProgressHooksOpenTheProgressWindow) {
    InstallEngineWindowHooks();
    ResetProgress();
    auto& hooks = TrnEngineHooks();
    ASSERT_TRUE(hooks.showProgress && hooks.updateProgress && hooks.closeProgress);
    hooks.showProgress("Matching transactions", "Matching", "");
    ASSERT_NE(ProgressWindow(), nullptr);
    EXPECT_EQ(ProgressWindow()->windowTitle(), "Matching transactions");
    // The return value tells the engine whether the user has cancelled: false here, true on the
    // first update after Cancel is clicked. Clicking Cancel does not close the window;
    // closeProgress does.
    EXPECT_FALSE(hooks.updateProgress("pass 1", 40));
    EXPECT_EQ(ProgressWindow()->lblProgress[3]->text(), " 40%");
    QTest::mouseClick(ProgressWindow()->cmdCancel, Qt::LeftButton);
    EXPECT_TRUE(hooks.updateProgress("pass 2", 80));
    hooks.closeProgress();
    EXPECT_EQ(ProgressWindow(), nullptr);
    // Posting reports to the same window.
    auto& posting = PostingHooks();
    ASSERT_TRUE(posting.progressShow && posting.progressUpdate && posting.progressClose);
    posting.progressShow("Post Transactions", "Posting Transactions", "");
    posting.progressUpdate(" 3 transactions posted", 30);
    EXPECT_EQ(ProgressWindow()->lblProgress[2]->text(), " 3 transactions posted");
    posting.progressClose();
    EXPECT_EQ(ProgressWindow(), nullptr);
}

// What is typed into the symbol box and the year box is what the caller gets: a listed
// symbol or year that starts with the typed text is never completed in place (the completed
// tail, shown selected, would be taken by OK).
TEST_F(EngineWindows, TypedSymbolAndYearAreTakenAsTypedNotCompletedFromTheList) {
    WriteSymbols("IBMX\r\nMSFT\r\n");
    InstallEngineWindowHooks();
    WhenShown<frmEnterSym>([](frmEnterSym* w) {
        // Completion could only draw on items already in the box, so the list has to be loaded
        // before typing for this case to prove anything.
        ASSERT_TRUE(hands::ClickButton(w, "cmdSym_0")); // the list is read
        w->cboSym->hidePopup();
        ASSERT_EQ(w->cboSym->count(), 2);
        hands::ClickWidget(w->cboSym->lineEdit());
        hands::Press(w, Qt::Key_End);
        hands::Press(w, Qt::Key_Home, Qt::ShiftModifier);
        hands::Type(w, "ibm");
        EXPECT_EQ(w->cboSym->currentText(), "IBM");
        ASSERT_TRUE(hands::ClickButton(w, "cmdSym_1"));
    });
    QString symbol = "old";
    EXPECT_TRUE(TrnEngineHooks().enterSym(symbol));
    EXPECT_EQ(symbol, "IBM");

    WhenShown<frmClosedMonths>([](frmClosedMonths* w) {
        hands::ClickWidget(w->cboYear->lineEdit());
        hands::Press(w, Qt::Key_End);
        hands::Press(w, Qt::Key_Home, Qt::ShiftModifier);
        // "202" begins all three listed years. OK takes it as it stands, because the year check
        // refuses an empty year and not an unlisted one.
        hands::Type(w, "202");
        EXPECT_EQ(w->cboYear->currentText(), "202");
        ASSERT_TRUE(hands::ClickButton(w, "cmdClosedMonths_1"));
    });
    ClosedPeriodChoice c = Choice();
    EXPECT_TRUE(TrnEngineHooks().editClosedPeriod(c));
    EXPECT_EQ(c.yearText, "202");
}
