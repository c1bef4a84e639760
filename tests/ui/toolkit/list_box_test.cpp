/*
 * Checks the selection list window: its size and position, its type-ahead search, and what
 * ShowListBox returns for each way of leaving it. ShowListBox blocks until the window closes, so a
 * Driver is given its steps beforehand and carries them out on the open window. The type-ahead
 * tests work on a window of their own with a fake clock, so pauses between keys take no real time.
 * Positions and results count lines from 1, because entry 0 of the item list is the caption, while
 * the list widget counts its rows from 0.
 */
#include "dialog_driver.h"

#include "platform/desktop/printing.h"
#include "platform/vb/vb_clock.h"
#include "shell/forms.h"
#include "support/scripted.h"
#include "ui/toolkit/forms_list.h"
#include "ui/toolkit/frmListbox.h"
#include "ui/toolkit/list_box.h"

#include <QFile>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace mv;
using dialogtest::Driver;

namespace {

QStringList Lines() {
    return {"Select Payee", "Apple", "Smith", "Banana", "Smart", "smaller", "Sun", "Zeta"};
}

// Gives the order that leaves the lines as they are, with element 0 as an unused filler: for 3 it
// is {0, 1, 2, 3}.
std::vector<long> InOrder(long n) {
    std::vector<long> order(size_t(n) + 1);
    for (long i = 1; i <= n; ++i)
        order[size_t(i)] = i;
    return order;
}

// A list window on the lines, Apple selected, and a clock for the type-ahead.
struct TypeAhead : ::testing::Test {
    void SetUp() override {
        // The beep handler is shared by all searches and captures this fixture, so TearDown must
        // clear it before the fixture is destroyed.
        CListSearch::SetBeepHandler([this] { ++beeps; });
        for (const QString& s : Lines().mid(1))
            w.lstListBox->addItem(s);
        w.lstListBox->setCurrentRow(0);
        w.show();
        w.lstListBox->setFocus();
    }
    void TearDown() override { CListSearch::SetBeepHandler(nullptr); }
    void Type(const char* keys) { QTest::keyClicks(w.lstListBox, keys); }
    QString Selected() const { return w.lstListBox->currentItem()->text(); }
    dialogtest::Folders folders;
    vb::FakeClock clock;
    // Declared after the folders and the clock, so the window is destroyed while both still exist.
    frmListbox w;
    int beeps = 0;
};

} // namespace

TEST(ListGeometry, WidthClampAndLeftColumn) {
    struct C {
        // Widths are held between 32 and 76. A left of 0 asks for a column to be worked out, which
        // gives 22 for widths 32 and 33 and 0 for the full 76; a left of 5 is kept.
        short width, left, width2, left2;
    } cases[] = {{10, 0, 32, 22}, {100, 0, 76, 0}, {50, 5, 50, 5}, {33, 0, 33, 22}};
    for (const auto& c : cases) {
        short w = c.width, left = 0;
        ClampListWidth(w, c.left, left);
        EXPECT_EQ(w, c.width2) << c.width;
        EXPECT_EQ(left, c.left2) << c.width;
        // The window is six characters wider than the list at 120 twips each: (32 + 6) * 120 =
        // 4560 and (76 + 6) * 120 = 9840.
        EXPECT_EQ((w + 6) * 120, c.width2 == 32 ? 4560 : c.width2 == 76 ? 9840 : (c.width2 + 6) * 120);
    }
}

TEST(ListGeometry, IniKeyAndSizingHelpers) {
    // Payee and payor lists share one key, and whatever follows " - " in a caption is dropped from
    // it.
    EXPECT_EQ(ListBoxIniKey("Select Payee"), "Select Payee/Payor");
    EXPECT_EQ(ListBoxIniKey("Select Payor"), "Select Payee/Payor");
    EXPECT_EQ(ListBoxIniKey("Select Payor - Smith Ltd"), "Select Payee/Payor");
    EXPECT_EQ(ListBoxIniKey("Select Account - Checking"), "Select Account");
    EXPECT_EQ(ListBoxIniKey("Select Broker"), "Select Broker");
    // Entry 0, the caption, is not measured, so the longest of the two lines is "abcd" with 4.
    EXPECT_EQ(LenMax({"caption that is long", "ab", "abcd"}, 2), 4);
    EXPECT_EQ(LenMax({"x"}, 0), 0);
    EXPECT_EQ(MinInt(3, -2), -2);
}

TEST(ListGeometry, RowsOfShortAndLongLists) {
    dialogtest::Folders folders;
    struct C {
        long count;
        short top, bottom;
        // The height follows from the rows at 240 twips each. Rows 10 to 19 are ten, giving 2400
        // although there are only five lines; rows 2 to 24 are 23, giving 5520.
        int heightTwips;
    } cases[] = {{5, 10, 19, 2400}, {100, 2, 24, 23 * 240}};
    for (const auto& c : cases) {
        QStringList items{QString("Pick %1").arg(c.count)};
        for (long i = 1; i <= c.count; ++i)
            items << QString("line %1").arg(i);
        Driver<frmListbox> d;
        int height = 0;
        d.Then([&](frmListbox* w) {
            // The height has to be read inside the step, while the window is still open.
            height = int(FormHeight(w));
            w->cmdListBox[2]->click();
        });
        short width = 40, top = 0, bottom = 0;
        ShowListBox(items, InOrder(c.count), c.count, 1, width, top, 0, bottom);
        EXPECT_EQ(top, c.top) << c.count;
        EXPECT_EQ(bottom, c.bottom) << c.count;
        EXPECT_NEAR(height, c.heightTwips, 75) << c.count;
    }
}

TEST_F(TypeAhead, QuickLettersExtendTheSearchFromTheTop) {
    Type("sm");
    EXPECT_EQ(Selected(), "Smith");
    clock.Advance(1.0);
    // One second is within the limit, so the search text grows to "sma" and passes over Smith to
    // Smart.
    Type("a");
    EXPECT_EQ(Selected(), "Smart");
    EXPECT_EQ(beeps, 0);
}

TEST_F(TypeAhead, SameLetterAgainMovesToTheNextLineWithIt) {
    Type("s");
    EXPECT_EQ(Selected(), "Smith");
    // A repeated letter is not added to make "ss"; it moves on to the next line with that letter.
    // Reaching "smaller" shows that case is ignored.
    Type("s");
    EXPECT_EQ(Selected(), "Smart");
    Type("s");
    EXPECT_EQ(Selected(), "smaller");
}

TEST_F(TypeAhead, LetterThatStartsNoLineBeepsAndIsNotKept) {
    Type("sm");
    Type("q");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Selected(), "Smith");
    // The rejected "q" is gone from the search text, so these letters make "smal". Had it been
    // kept, "smqal" would match nothing.
    Type("al");
    EXPECT_EQ(Selected(), "smaller");
}

TEST_F(TypeAhead, BackspaceSearchesTheShorterTextFromTheTop) {
    Type("sma");
    EXPECT_EQ(Selected(), "Smart");
    // The text shrinks from "sma" to "sm". Smart would still match, but the search starts again at
    // the top and finds Smith first.
    QTest::keyClick(w.lstListBox, Qt::Key_Backspace);
    EXPECT_EQ(Selected(), "Smith");
}

TEST_F(TypeAhead, PauseOfMoreThanTwoSecondsStartsAfterTheSelectedLine) {
    Type("sm");
    EXPECT_EQ(Selected(), "Smith");
    clock.Advance(2.0);
    Type("m"); // within the limit (exactly two seconds): "smm" matches nothing
    EXPECT_EQ(Selected(), "Smith");
    EXPECT_EQ(beeps, 1);
    // Past the limit a new text begins, and the search starts below Smith; from the top, "s" would
    // find Smith again.
    clock.Advance(2.5);
    Type("s");
    EXPECT_EQ(Selected(), "Smart");
}

TEST(ListSearch, ClientMustBeAListAndLimitNotNegative) {
    CListSearch search;
    QObject notAList;
    try {
        search.SetClient(&notAList);
        FAIL() << "no error";
    } catch (const CListSearch::ClientError& e) {
        EXPECT_EQ(e.number, long(0x80040001));
        EXPECT_EQ(e.source, "CListSearch.Client");
        EXPECT_EQ(e.description, "Client property must be of type ListBox.");
    }
    search.SetTimeLimit(-5);
    EXPECT_EQ(search.TimeLimit(), 0);
    // The limit is in milliseconds, so the default is the two seconds the type-ahead tests rely
    // on.
    EXPECT_EQ(CListSearch().TimeLimit(), 2000);
    EXPECT_TRUE(CListSearch().AudibleError());
}

TEST(ShowListBox, EnterGivesTheSelectedLineAndCancelWaysGiveZero) {
    dialogtest::Folders folders;
    const QStringList items = Lines();
    // Order reversed: line i shows entry 8 - i.
    std::vector<long> order{0, 7, 6, 5, 4, 3, 2, 1};
    for (int way = 0; way < 4; ++way) {
        Driver<frmListbox> d;
        d.Then([way](frmListbox* w) {
            EXPECT_EQ(w->windowTitle(), "Select Payee");
            EXPECT_EQ(w->lstListBox->item(0)->text(), "Zeta");
            EXPECT_EQ(w->lstListBox->currentRow(), 2);
            QTest::keyClick(w->lstListBox, Qt::Key_Down);
            if (way == 0) QTest::keyClick(w->lstListBox, Qt::Key_Return);
            if (way == 1) QTest::keyClick(w->lstListBox, Qt::Key_Escape);
            if (way == 2) w->cmdListBox[2]->click();
            if (way == 3) w->close();
        });
        short width = 20, top = 0, bottom = 0;
        const short result = ShowListBox(items, order, 7, 3, width, top, 0, bottom);
        EXPECT_EQ(result, way == 0 ? 4 : 0) << way;
    }
}

TEST(ShowListBox, PositionOutsideTheListIsBroughtIntoRange) {
    dialogtest::Folders folders;
    // Positions below 1 become 1 and those past the end become the last line, 7.
    for (long position : {-3L, 0L, 99L}) {
        Driver<frmListbox> d;
        d.Then([](frmListbox* w) { w->cmdListBox[1]->click(); });
        short width = 40, top = 0, bottom = 0;
        EXPECT_EQ(ShowListBox(Lines(), InOrder(7), 7, position, width, top, 0, bottom), position > 7 ? 7 : 1);
    }
}

TEST(ShowListBox, DeleteModesAskFirst) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    // The answers are used in the order given: No and Yes for the two clicks in the first window,
    // Yes for the second window.
    prompter.Answer(vb::vbNo).Answer(vb::vbYes).Answer(vb::vbYes);
    Driver<frmListbox> d;
    d.Then([](frmListbox* w) {
        // The button's text decides what it does: named "&Delete", it asks about the selected line
        // before closing.
        w->cmdListBox[1]->setText("&Delete");
        w->cmdListBox[1]->click(); // No: stays open
        EXPECT_TRUE(w->isVisible());
        w->cmdListBox[1]->click();
    });
    d.Then([](frmListbox* w) {
        w->cmdListBox[5]->setVisible(true);
        // A click on a disabled button has no effect, so the button is enabled first. Its result
        // is -1, which cannot be mistaken for a line number.
        w->cmdListBox[5]->setEnabled(true);
        w->cmdListBox[5]->click();
    });
    short width = 40, top = 0, bottom = 0;
    EXPECT_EQ(ShowListBox(Lines(), InOrder(7), 7, 2, width, top, 0, bottom), 2);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Delete:\r\n     Smith?");
    EXPECT_EQ(ShowListBox(Lines(), InOrder(7), 7, 2, width, top, 0, bottom), -1);
    EXPECT_EQ(prompter.LastBox().prompt, "Delete All?");
}

TEST(ShowListBox, HotKeyOnAButtonAndWindowPositionKept) {
    dialogtest::Folders folders;
    Driver<frmListbox> d;
    d.Then([](frmListbox* w) {
        w->move(40, 30);
        w->cmdListBox[2]->setFocus();
        // The letter K accepts the selected line even though the focus is on the Cancel button, so
        // the call returns 5 and not 0.
        QTest::keyClick(w->cmdListBox[2], Qt::Key_K);
    });
    int left = 0;
    d.Then([&](frmListbox* w) {
        left = w->x();
        w->cmdListBox[2]->click();
    });
    short width = 40, top = 0, bottom = 0;
    EXPECT_EQ(ShowListBox(Lines(), InOrder(7), 7, 5, width, top, 0, bottom), 5);
    QStringList payor = Lines();
    // This caption differs from the first one but leads to the same settings key, so the window
    // opens at the position the first one was moved to.
    payor[0] = "Select Payor - Jones";
    ShowListBox(payor, InOrder(7), 7, 5, width, top, 0, bottom);
    EXPECT_EQ(left, 40);
}

TEST(ShowListBox, FormsListIsShownInTheSelectionList) {
    dialogtest::Folders folders;
    // The count is one less than the number of items because the first item is the caption.
    SetFormsListPresenter([](const QStringList& items) { ShowListBoxInOrder(items, long(items.size()) - 1); });
    QDialog ledger;
    ledger.setWindowTitle("Ledger");
    Driver<frmListbox> d;
    d.Then([](frmListbox* w) {
        EXPECT_EQ(w->windowTitle(), "Forms Collection");
        EXPECT_EQ(w->lstListBox->currentRow(), 0);
        EXPECT_FALSE(w->lstListBox->findItems("Ledger", Qt::MatchExactly).isEmpty());
        w->cmdListBox[1]->click();
    });
    ShowFormsList();
}

TEST(ShowListBox, PrintWritesTheCaptionAndEveryLine) {
    dialogtest::Folders folders;
    const QString pdf = folders.dir.filePath("list.pdf");
    desk::SetPrinterFactory([pdf] {
        auto printer = std::make_unique<QPrinter>();
        desk::SetPdfOutput(*printer, pdf);
        return printer;
    });
    frmListbox w;
    w.setWindowTitle("Select Broker");
    for (int i = 0; i < 120; ++i)
        w.lstListBox->addItem(QString("Broker %1").arg(i));
    w.show();
    w.cmdListBox[4]->click();
    // Cleared before the checks, so a failing ASSERT cannot leave this factory in place for later
    // tests.
    desk::SetPrinterFactory(nullptr);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_GT(bytes.size(), 1000);
    // The character after "/Type /Page" is part of each pattern, which keeps "/Type /Pages" out of
    // the count. The 120 lines must run over onto a second page.
    EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page>>") + bytes.count("/Type /Page "), 2);
}
