// The Select Account window driven through the list driver: columns by title, settings in
// QMWIN.INI, sorting, Show Only and Include Sold, the View choice, symbols and the
// select-security sort, the qualifier right, and the answers.
#include "accounts/select/frmActBox.h"
#include "accounts/select/frmActList.h"
#include "platform/grid/grid_views.h"
#include "select_fixture.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>

using namespace mv;
using selecttest::Acct;

namespace {

// Each test queues its handlers first and then calls Select, which returns once a handler has
// answered or closed the window. Expectations about the window stand inside the handlers, because
// afterwards there is just the returned number, the settings and the globals to look at.
class ActListWindowTest : public selecttest::SelectDbTest {
protected:
    // Eight accounts chosen so that each filter changes a count. In 2004 the closed OLD BANK drops
    // out and leaves seven; without SOLD IBM as well there are six. IBM LOT and IBM OLD share a
    // date acquired, so a tie in the date order can be tested, and IBM/JOINT is the one name with
    // a qualifier.
    void SeedMixed() {
        Seed({
            {1, "CHECKING", 102, 0},
            {2, "SALARY", 20100, 0},
            {3, "IBM/JOINT", 1500, 7, "IBM", 100, 1500, "2001-03-01"},
            {4, "IBM LOT", 1500, 7, "IBM", 10, 300, "1999-07-15"},
            {5, "IBM OLD", 1500, 7, "IBM", 20, 900, "1999-07-15"},
            {6, "SOLD IBM", 1500, 48, "IBM", 0, 0, "1998-01-01"},
            {7, "RENT", 30100, 0},
            {8, "OLD BANK", 120, 0, "", 0, 0, "", "", "2001-12-31"},
        });
    }
    // The symbol, method and position passed on are this helper's own copies, so what the call
    // writes back into them is lost. Tests that check them call SelectActwithTitle with variables
    // of their own. The result is the number of the account answered, or 0 after Cancel.
    qint32 Select(const QString& title = "Select Account", QString symbol = QString(), short method = 0,
                  qint32 position = 1) {
        return SelectActwithTitle(position, QString(), symbol, method, title);
    }
    // Row 0 holds the column titles, so the rows start at 1. Names keep the order of the grid, so
    // comparing the result with a list also checks the sort.
    static QStringList ShownNames(const frmActList* w) {
        QStringList names;
        const vb::FlexGrid& g = *w->flexActList;
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.RowHidden(r)) names << g.TextMatrix(r, 0);
        return names;
    }
    // A handler that leaves the window up without a follow-up must end with this or another
    // answer, or Select goes on waiting.
    static void Cancel(frmActList* w) { QTest::mouseClick(w->cmdListBox[2], Qt::LeftButton); }
    // The Menu button, then the items of its pop-up by captions ("Show Only|Stocks").
    static bool Menu(frmActList* w, const QString& path) {
        QTest::mouseClick(w->cmdListBox[4], Qt::LeftButton);
        // The pop-up has to be up before ClickInPopup looks for a caption in it, so the events of
        // the click are worked off first.
        QApplication::processEvents();
        return hands::ClickInPopup(path);
    }
    static void Key(frmActList* w, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        // The focus decides what a key does: on a button a plain letter can click a button.
        // Setting the focus to the grid makes the key arrive there, whatever was clicked before.
        w->flexActListView->setFocus();
        QTest::keyClick(w->flexActListView, key, mods);
        QApplication::processEvents();
    }
    // Drags the right border of a column's header by dx pixels.
    static void DragColumnBorder(frmActList* w, int col, int dx) {
        QHeaderView* header = w->flexActListView->horizontalHeader();
        // The last pixel inside the section, where the header lets a border be gripped. A first
        // column at 0 that is 180 pixels wide gives 0 + 180 - 1 = 179, and a drag by 20 ends at
        // 199.
        const int edge = header->sectionViewportPosition(col) + header->sectionSize(col) - 1;
        const int y = header->height() / 2;
        hands::Drag(header->viewport(), QPoint(edge, y), QPoint(edge + dx, y));
    }
    // Handlers run in the order queued, one for each time the window comes up. A choice that makes
    // the window come up again within one Select therefore needs a second handler.
    dialogtest::Driver<frmActList> driver;
};

} // namespace

// Nothing is stored for this title yet, so columns, widths and menu marks must be the built-in
// ones.
TEST_P(ActListWindowTest, FirstUseOfSelectAccount) {
    SeedMixed();
    driver.Then([](frmActList* w) {
        const vb::FlexGrid& g = *w->flexActList;
        EXPECT_EQ(w->windowTitle(), "Select Account");
        const char* headers[] = {"Account Name", "No",        "Class",      "Qualifier",
                                 "Sym/id",       "Format",    "#",          "COA",
                                 "Date Acq",     "Qty",       "Tax Basis",  "Avg Cost",
                                 "Active From",  "Active To", "Cost Basis", "Date Sold"};
        // Widths in twips, 15 to the pixel, for the six columns shown at first. The first four
        // must match exactly; the last two are lower limits.
        const int widths[] = {2700, 500, 800, 1200, 600, 1200};
        for (int c = 0; c < 16; ++c) {
            EXPECT_EQ(g.TextMatrix(0, c), headers[c]);
            EXPECT_EQ(g.ColHidden(c), c >= 6) << c;
            if (c < 4) {
                EXPECT_EQ(g.ColWidth(c), widths[c]);
            } else if (c < 6) {
                // The symbol and format columns grow from their design width to their widest
                // text, so a CUSIP or a long format name is never cut.
                EXPECT_GE(g.ColWidth(c), widths[c]);
                // The text is measured in the view's own font, since a width taken in another font
                // would say nothing about cutting. Six pixels on top of the text are the margin.
                const QFontMetrics fm(w->flexActListView->font());
                for (int r = 1; r < g.Rows(); ++r) {
                    // A row that is filtered out does not have to fit.
                    if (g.RowHidden(r)) continue;
                    EXPECT_LE(fm.horizontalAdvance(g.TextMatrix(r, c)) + 6, w->flexActListView->columnWidth(c))
                        << g.TextMatrix(r, c).toStdString();
                }
                EXPECT_TRUE(hands::HeaderTextFits(w->flexActListView, c)) << c;
            }
            EXPECT_EQ(w->flexActListView->isColumnHidden(c), c >= 6) << c;
        }
        EXPECT_TRUE(w->mnuIncludeSold->isChecked());
        EXPECT_TRUE(w->mnuViewActive[1]->isChecked());
        // The view in force is checked and disabled, so it cannot be chosen a second time.
        EXPECT_FALSE(w->mnuViewActive[1]->isEnabled());
        EXPECT_TRUE(w->cmdListBox[5]->isEnabled());
        // The sold lot is listed; the bank closed in 2001 is not active in 2004.
        const QStringList names = ShownNames(w);
        EXPECT_TRUE(names.contains("SOLD IBM"));
        EXPECT_FALSE(names.contains("OLD BANK"));
        // FindRow takes the text, the first row to search and the column, and gives a grid row;
        // starting at 1 passes over the titles.
        EXPECT_EQ(g.TextMatrix(g.FindRow("IBM LOT", 1, 0), 1), "4") << "No without its blank";
        Cancel(w);
    });
    EXPECT_EQ(Select(), 0);
}

// The same accounts under another title. The title alone decides which columns show at first and
// whether sold lots are included: off here, on for Select Account.
TEST_P(ActListWindowTest, FirstUseOfSelectInvestment) {
    SeedMixed();
    driver.Then([](frmActList* w) {
        const vb::FlexGrid& g = *w->flexActList;
        for (int c = 0; c < 16; ++c) {
            // Beside the six base columns come Date Acq, Qty, Tax Basis and Avg Cost (8 to 11),
            // Cost Basis (14) and Date Sold (15). That leaves #, COA, Active From and Active To
            // (6, 7, 12 and 13) hidden.
            const bool shown = c <= 5 || (c >= 8 && c <= 11) || c == 14 || c == 15;
            EXPECT_EQ(g.ColHidden(c), !shown) << c;
        }
        EXPECT_FALSE(w->mnuIncludeSold->isChecked());
        EXPECT_FALSE(ShownNames(w).contains("SOLD IBM")) << "sold formats are left out";
        Cancel(w);
    });
    EXPECT_EQ(Select("Select Investment"), 0);
}

// The first window changes settings and is cancelled, and the second must come up with them:
// Cancel drops the answer but still saves the settings.
TEST_P(ActListWindowTest, SettingsRoundTripInTheTitlesSection) {
    SeedMixed();
    driver.Then([](frmActList* w) {
        ASSERT_TRUE(Menu(w, "Hide|Class"));
        ASSERT_TRUE(Menu(w, "Sort|Number"));
        DragColumnBorder(w, 0, 20); // 2700 twips are 180 pixels: now 200
        EXPECT_EQ(w->flexActList->ColWidth(0), 3000);
        // Include Sold starts checked under this title, so one press of Ctrl with the keypad plus
        // turns it off.
        Key(w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_FALSE(w->mnuIncludeSold->isChecked());
        Cancel(w);
    });
    EXPECT_EQ(Select(), 0);
    const QString s = "Select Account";
    // The profile functions trim what they read back.
    EXPECT_EQ(ReadQMWinIni(s, "1ColWidth"), "3000");
    // The keys count columns from 1 while the grid counts from 0: 3ColHidden belongs to column 2,
    // Class, and 2ColHidden to column 1, No.
    EXPECT_EQ(ReadQMWinIni(s, "3ColHidden"), "1");
    EXPECT_EQ(ReadQMWinIni(s, "2ColHidden"), "0");
    // 3 is the value of flexSortNumericAscending, which Sort|Number gave to column 1. A column
    // without a sort is stored as 0.
    EXPECT_EQ(ReadQMWinIni(s, "2ColSort"), "3");
    EXPECT_EQ(ReadQMWinIni(s, "1ColSort"), "0");
    EXPECT_EQ(ReadQMWinIni(s, "IncludeSold"), "0");
    // The view left as it came up (the default for a key the file lacks) is not written.
    EXPECT_EQ(ReadQMWinIni(s, "ViewActive"), "");
    EXPECT_FALSE(ReadQMWinIni(s, "Width").isEmpty());
    EXPECT_TRUE(ReadQMWinIni("Select Investment", "IncludeSold").isEmpty()) << "each title its own section";
    driver.Then([](frmActList* w) {
        const vb::FlexGrid& g = *w->flexActList;
        EXPECT_EQ(g.ColWidth(0), 3000);
        EXPECT_TRUE(g.ColHidden(2));
        EXPECT_EQ(g.ColSort(1), vb::flexSortNumericAscending);
        EXPECT_FALSE(w->mnuIncludeSold->isChecked());
        // The saved sort was applied when the window came up: numbers ascend.
        int last = 0;
        // Account numbers are unique and above 0, so each must be strictly greater than the one
        // before. RowHidden is not asked, so a row the filter hides must be in order too.
        for (int r = 1; r < g.Rows(); ++r) {
            EXPECT_GT(g.TextMatrix(r, 1).toInt(), last);
            last = g.TextMatrix(r, 1).toInt();
        }
        Cancel(w);
    });
    EXPECT_EQ(Select(), 0);
}

// A width stored from an earlier list (here the design width of the symbol column and a
// narrow format column) grows to the longest text of this list: no symbol or format is cut.
TEST_P(ActListWindowTest, AStoredNarrowWidthGrowsToTheLongestSymbolAndFormat) {
    SeedMixed();
    const QString s = "Select Account";
    // 5ColWidth is column 4, Sym/id, and 6ColWidth column 5, Format. 600 twips are 40 pixels. Both
    // values lie above 100, the limit up to which stored widths are ignored, so they are really
    // loaded before the columns grow.
    WriteChosenSetting(QMWinIniName(), s, "5ColWidth", "600");
    WriteChosenSetting(QMWinIniName(), s, "6ColWidth", "700");
    driver.Then([](frmActList* w) {
        const vb::FlexGrid& g = *w->flexActList;
        const QFontMetrics fm(w->flexActListView->font());
        for (int c : {4, 5})
            for (int r = 1; r < g.Rows(); ++r)
                if (!g.RowHidden(r))
                    EXPECT_LE(fm.horizontalAdvance(g.TextMatrix(r, c)) + 6, w->flexActListView->columnWidth(c))
                        << g.TextMatrix(r, c).toStdString();
        Cancel(w);
    });
    EXPECT_EQ(Select(), 0);
}

// Two windows test the loading. The first meets a width and a sort code that must be ignored; the
// second meets a width just over the limit, a usable sort code and a view that does not exist.
TEST_P(ActListWindowTest, StoredWidthsSortsAndViewAreCheckedOnLoad) {
    SeedMixed();
    const QString s = "Select Account";
    WriteChosenSetting(QMWinIniName(), s, "1ColWidth", "100");
    WriteChosenSetting(QMWinIniName(), s, "2ColSort", "9");
    driver.Then([](frmActList* w) {
        EXPECT_EQ(w->flexActList->ColWidth(0), 2700) << "widths of 100 or less keep the defaults";
        EXPECT_EQ(w->flexActList->ColSort(1), 0) << "a sort code of 9 is ignored";
        Cancel(w);
    });
    EXPECT_EQ(Select(), 0);
    WriteChosenSetting(QMWinIniName(), s, "1ColWidth", "101");
    // With 1ColWidth at 101, one over the limit, the stored widths count. The other fifteen are
    // written empty, so column 1 comes up with width 0 and not with its default of 500.
    for (int n = 2; n <= 16; ++n)
        WriteChosenSetting(QMWinIniName(), s, QString::number(n) + "ColWidth", QString());
    WriteChosenSetting(QMWinIniName(), s, "3ColSort", "5");
    // No view has the number 0. The window says so in one box and falls back to view 1.
    WriteChosenSetting(QMWinIniName(), s, "ViewActive", "0");
    testsupport::ScopedPrompter prompter;
    // The box comes up inside Select, so its answer has to be queued beforehand.
    prompter.Answer(1);
    driver.Then([](frmActList* w) {
        EXPECT_EQ(w->flexActList->ColWidth(0), 101);
        EXPECT_EQ(w->flexActList->ColWidth(1), 0) << "one wide width applies all sixteen";
        EXPECT_EQ(w->flexActList->ColSort(2), 5);
        // The menu is opened here without the Menu helper, so that its marks can be read while the
        // pop-up is still up and an item is clicked afterwards.
        QTest::mouseClick(w->cmdListBox[4], Qt::LeftButton);
        EXPECT_TRUE(w->mnuHideCol[1]->isChecked()) << "a column of width 0 counts as hidden";
        EXPECT_FALSE(w->mnuSortCol[1]->isChecked());
        EXPECT_TRUE(w->mnuSortCol[2]->isChecked());
        // Hide on a column of width 0 gives it its default width.
        ASSERT_TRUE(hands::ClickInPopup("Hide|Number"));
        EXPECT_EQ(w->flexActList->ColWidth(1), 500);
        EXPECT_FALSE(w->flexActList->ColHidden(1));
        EXPECT_TRUE(w->mnuViewActive[1]->isChecked());
        Cancel(w);
    });
    EXPECT_EQ(Select(), 0);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Invalid ini settings for View Active 0");
}

TEST_P(ActListWindowTest, SortingTwiceReverses) {
    SeedMixed();
    driver.Then([](frmActList* w) {
        vb::FlexGrid& g = *w->flexActList;
        // Hidden rows are read as well, so both directions are compared over the whole table.
        auto numbers = [&] {
            std::vector<int> v;
            for (int r = 1; r < g.Rows(); ++r)
                v.push_back(g.TextMatrix(r, 1).toInt());
            return v;
        };
        ASSERT_TRUE(Menu(w, "Sort|Number"));
        EXPECT_EQ(g.ColSort(1), vb::flexSortNumericAscending);
        const std::vector<int> up = numbers();
        EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
        // The header of the column sorts it again, the other way.
        hands::ClickHeader(w->flexActListView, 1);
        EXPECT_EQ(g.ColSort(1), vb::flexSortNumericDescending);
        std::vector<int> down = numbers();
        // Because the numbers are unique, the descending order must be the exact mirror of the
        // ascending one. With equal keys the comparison would depend on how ties fall.
        std::reverse(down.begin(), down.end());
        EXPECT_EQ(down, up);
        // A date column sorts in the generic orders, by date.
        ASSERT_TRUE(Menu(w, "Sort|Date Acq"));
        EXPECT_EQ(g.ColSort(8), vb::flexSortGenericAscending);
        // Sorting by another column clears the code of the one sorted before.
        EXPECT_EQ(g.ColSort(1), 0);
        EXPECT_EQ(g.TextMatrix(1, 8), "") << "no date first";
        ASSERT_TRUE(Menu(w, "Sort|Date Acq"));
        // The second choice of the same item reverses the order: the latest date seeded,
        // 2001-03-01, now leads, and the rows without a date no longer do.
        EXPECT_EQ(g.ColSort(8), vb::flexSortGenericDescending);
        EXPECT_EQ(g.TextMatrix(1, 8), "Mar 01 01");
        Cancel(w);
    });
    EXPECT_EQ(Select(), 0);
}

TEST_P(ActListWindowTest, ShowOnlyAndIncludeSold) {
    SeedMixed();
    driver.Then([](frmActList* w) {
        // Ctrl+4 leaves the income account, SALARY with code 20100.
        Key(w, Qt::Key_4, Qt::ControlModifier);
        EXPECT_EQ(ShownNames(w), QStringList{"SALARY"});
        // A new Show Only choice replaces the one before and does not narrow it: RENT, hidden a
        // moment ago, is back beside SALARY.
        Key(w, Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(ShownNames(w), (QStringList{"RENT", "SALARY"}));
        Key(w, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(ShownNames(w), (QStringList{"RENT", "SALARY"})) << "Ctrl with Shift is no Show Only key";
        ASSERT_TRUE(Menu(w, "Show Only|Stocks"));
        // The three live IBM lots and SOLD IBM, as Include Sold is still on.
        EXPECT_EQ(ShownNames(w).size(), 4);
        // Include Sold off re-applies the same choice without the sold lot.
        ASSERT_TRUE(Menu(w, "Show Only|+ Include Sold"));
        EXPECT_FALSE(w->mnuIncludeSold->isChecked());
        EXPECT_EQ(ShownNames(w).size(), 3);
        // Ctrl+0 lifts the class choice but leaves Include Sold off, so the eight accounts less
        // SOLD IBM and OLD BANK make six.
        Key(w, Qt::Key_0, Qt::ControlModifier);
        EXPECT_EQ(ShownNames(w).size(), 6) << "All Classes: all but the sold lot and the closed bank";
        Cancel(w);
    });
    EXPECT_EQ(Select(), 0);
}

// One Select call brings the window up twice. Choosing a view refreshes the list and hands it to
// the second handler, so the first must not cancel.
TEST_P(ActListWindowTest, ViewChoiceRefreshesWithTheNewFilter) {
    SeedMixed();
    driver
        .Then([](frmActList* w) {
            ASSERT_TRUE(Menu(w, "View|Inactive Accounts Only For Current Year"));
            EXPECT_TRUE(w->mnuViewActive[2]->isChecked());
        })
        .Then([](frmActList* w) {
            EXPECT_EQ(ShownNames(w), QStringList{"OLD BANK"});
            // A double-click on the header does nothing; on a row it answers the row.
            hands::DoubleClickHeader(w->flexActListView, 0);
            EXPECT_TRUE(w->isVisible());
            // FindRow counts the title row as row 0, while the rows of the view start below the
            // titles, hence the minus 1.
            hands::DoubleClickCell(w->flexActListView, w->flexActList->FindRow("OLD BANK", 1, 0) - 1, 0);
        });
    EXPECT_EQ(Select(), 8);
    EXPECT_EQ(CurAct.Account_No, 8);
    EXPECT_EQ(CurName(), "OLD BANK");
    // A view that was changed is written to the file, unlike one left as it came up.
    EXPECT_EQ(ReadQMWinIni("Select Account", "ViewActive"), "2");
}

// Method 1 puts the lot acquired first at the top. SOLD IBM, with its date in 1998, would come
// before the others but is left out under this title.
TEST_P(ActListWindowTest, SymbolListSortedFirstInFirstOut) {
    SeedMixed();
    driver.Then([](frmActList* w) {
        EXPECT_EQ(w->windowTitle(), "Select Investment - Symbol IBM");
        const vb::FlexGrid& g = *w->flexActList;
        QStringList dates;
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.RowHidden(r)) dates << g.TextMatrix(r, 8);
        EXPECT_EQ(dates, (QStringList{"Jul 15 99", "Jul 15 99", "Mar 01 01"}));
        // The starting row (CHECKING) is hidden: the earliest lot, the first of the two.
        EXPECT_EQ(g.TextMatrix(g.Row(), 0), "IBM LOT");
        EXPECT_EQ(w->lblSymbol->text(), "IBM");
        QTest::mouseClick(w->cmdListBox[1], Qt::LeftButton);
    });
    QString symbol = "IBM";
    short method = 1;
    qint32 position = ActPosOfNo(1);
    EXPECT_EQ(SelectActwithTitle(position, QString(), symbol, method, "Select Investment"), 4);
    // IBM LOT is second in the name index, after CHECKING, yet position comes back as 4, the same
    // number as the answer.
    EXPECT_EQ(position, 4);
}

// A symbol without a match does not give an empty list. The window shows the six accounts that
// Select Investment lists without a symbol, says so in its title, and method goes back to the
// caller as 0 instead of 2.
TEST_P(ActListWindowTest, SymbolNotFoundListsAllAndClearsTheMethod) {
    SeedMixed();
    driver.Then([](frmActList* w) {
        EXPECT_EQ(w->windowTitle(), "Select Investment - Symbol XYZ not found");
        EXPECT_EQ(ShownNames(w).size(), 6);
        Cancel(w);
    });
    QString symbol = "XYZ";
    short method = 2;
    qint32 position = 1;
    EXPECT_EQ(SelectActwithTitle(position, QString(), symbol, method, "Select Investment"), 0);
    EXPECT_EQ(method, 0);
}

TEST_P(ActListWindowTest, QualifierRightIsCheckedBeforeTheDialog) {
    SeedMixed();
    // Function 407 alone is refused, so the disabled button and menu item below come from this one
    // right.
    AccountSelectRights().noPermission = [](long, long function) { return function == 407; };
    int dialogs = 0;
    // Counts the runs of the qualifier dialog; it must still be 0 at the end.
    SetAcctQualDialogRunner([&] { ++dialogs; });
    AcctQualifier = "ZZ";
    testsupport::ScopedPrompter prompter;
    prompter.Answer(1);
    driver.Then([](frmActList* w) {
        EXPECT_EQ(w->windowTitle(), "Select Account - Qualifier /ZZ");
        EXPECT_FALSE(w->cmdListBox[5]->isEnabled());
        EXPECT_FALSE(w->mnuQualifier->isEnabled());
        // Two ways by keyboard to the same choice, the shortcut on the grid and the plain letter
        // on a button, must both respect the refused right.
        Key(w, Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(w->cmdListBox[2], Qt::Key_Q);
        EXPECT_TRUE(w->isVisible()) << "Ctrl+Q and Q do nothing";
        EXPECT_EQ(ShownNames(w).size(), 7) << "no account passes: the whole index";
        Cancel(w);
    });
    EXPECT_EQ(Select(), 0);
    EXPECT_EQ(prompter.LastBox().prompt, "No accounts for qualifier:\r\n     /ZZ");
    EXPECT_EQ(dialogs, 0);
    // The runner holds a reference to the local dialogs, so it is taken out before the test
    // returns.
    SetAcctQualDialogRunner(nullptr);
}

TEST_P(ActListWindowTest, QualifierAnswerRunsTheDialogAndNarrowsTheList) {
    SeedMixed();
    // The runner does what the dialog would leave behind: it sets AcctQualifier. After the button
    // is clicked the window comes up again with the narrowed list, which the second handler
    // answers with Return.
    SetAcctQualDialogRunner([] { AcctQualifier = "JOINT"; });
    driver.Then([](frmActList* w) { QTest::mouseClick(w->cmdListBox[5], Qt::LeftButton); })
        .Then([](frmActList* w) {
            EXPECT_EQ(w->windowTitle(), "Select Account - Qualifier /JOINT");
            EXPECT_EQ(ShownNames(w), QStringList{"IBM/JOINT"});
            QTest::keyClick(w->flexActListView, Qt::Key_Return);
        });
    EXPECT_EQ(Select(), 3);
    // One account passes the qualifier, so this list is one longer than the accounts it holds.
    EXPECT_EQ(QualifiedActList().size(), size_t(2));
    SetAcctQualDialogRunner(nullptr);
}

TEST_P(ActListWindowTest, CancelLeavesTheCallersAccount) {
    SeedMixed();
    CurAct.Account_No = 7;
    // The name is filled up with blanks to 255 characters; CurName trims them off again for the
    // comparison.
    CurAct.Account_Name = QString("RENT").leftJustified(255, ' ');
    driver.Then([](frmActList* w) {
        EXPECT_EQ(w->flexActList->TextMatrix(w->flexActList->Row(), 0), "RENT")
            << "starts at the current account";
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // Position 0 names no starting account, so the window starts at the one in CurAct. After
    // Escape both must be as they were.
    qint32 position = 0;
    EXPECT_EQ(SelectAct(position, QString()), 0);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(CurAct.Account_No, 7);
    EXPECT_EQ(CurName(), "RENT");
}

TEST_P(ActListWindowTest, AccountsAddedElsewhereAreListedWithoutARebuild) {
    SeedMixed();
    // This first window builds the table. Without it the next one would be a first build and could
    // not show that filled rows are kept.
    driver.Then([](frmActList* w) { Cancel(w); });
    EXPECT_EQ(Select(), 0);
    AddAccount({12, "ADDED"});
    BuildIndex();
    // The rename goes straight to the Accounts table. ActListChanged lets the new account 12
    // appear but keeps the rows already filled, so account 7 is still listed as RENT until F5.
    Exec("UPDATE Accounts SET Account_Name = 'CHANGED' WHERE Account_No = 7");
    ActListChanged();
    driver.Then([](frmActList* w) {
        const QStringList names = ShownNames(w);
        EXPECT_TRUE(names.contains("ADDED"));
        EXPECT_TRUE(names.contains("RENT")) << "filled rows are not read again";
        // F5 ends this handler's turn without an answer; the rebuilt list goes to the next handler
        // within the same Select.
        Key(w, Qt::Key_F5);
    });
    driver.Then([](frmActList* w) {
        EXPECT_TRUE(ShownNames(w).contains("CHANGED")) << "Refresh rebuilds the table";
        Cancel(w);
    });
    EXPECT_EQ(Select(), 0);
}

TEST_P(ActListWindowTest, BalanceColumnsShowTheCurrentMonthAfterARebuild) {
    Seed({{7, "STOCK", 1010, 2, "XYZ", 10, 100}});
    // The digit in a Balances column is the month: CurMonthNo 2 must show Tax2, Qty2 and Cost2.
    // The account's own figures, 100 and 10, differ from those of both months, so the values tell
    // which source was used.
    Exec("INSERT INTO Balances (Entity_No, Account_No, Yr, Cost2, Tax2, Qty2, Cost3, Tax3, Qty3) "
         "VALUES (1, 7, 2004, 300, 250, 20, 330, 280, 40)");
    QString taxBasis, costBasis, qty;
    // The handler is queued twice and writes to the strings outside it, so each result has to be
    // checked before the next Select overwrites it.
    auto read = [&](frmActList* w) {
        const int row = w->flexActList->FindRow("STOCK", 1, 0);
        ASSERT_GT(row, 0);
        // Tax Basis, Qty and Cost Basis as the view holds them (view rows start below the titles).
        taxBasis = hands::CellShows(w->flexActListView, row - 1, 10);
        qty = hands::CellShows(w->flexActListView, row - 1, 9);
        costBasis = hands::CellShows(w->flexActListView, row - 1, 14);
        Cancel(w);
    };
    CurMonthNo = 2;
    driver.Then(read);
    EXPECT_EQ(Select(), 0);
    EXPECT_EQ(taxBasis, "250.00") << "the first build shows February's figures, not the account's";
    EXPECT_EQ(qty, "20");
    EXPECT_EQ(costBasis, "300.00");
    // Another month and a rebuild (an account renamed or deleted elsewhere).
    CurMonthNo = 3;
    // InvalidateActList has the table built anew at the next Select, where ActListChanged would
    // keep the filled rows and with them February's figures.
    InvalidateActList();
    driver.Then(read);
    EXPECT_EQ(Select(), 0);
    EXPECT_EQ(taxBasis, "280.00");
    EXPECT_EQ(qty, "40");
    EXPECT_EQ(costBasis, "330.00");
}

// Two accounts renamed elsewhere without moving in the index (one out of the qualifier IRA,
// one into it), then an account typed into the account box, whose look-up builds the table
// again: the list under the qualifier follows both renames and still shows the month's
// figures, not the accounts' own.
TEST_P(ActListWindowTest, AListBuiltByATypedAccountFollowsRenamesAndKeepsTheMonthsFigures) {
    // The names sort as BOND, CASH, STOCK both before and after the renames, so the index stays
    // right without another BuildIndex. CASH/IRA has no Balances row and shows .00.
    Seed({{1, "BOND/ROTH", 1010, 2, "B", 5, 100}, {2, "CASH/IRA", 102, 0}, {3, "STOCK/IRA", 1010, 2, "S", 10, 100}});
    Exec("INSERT INTO Balances (Entity_No, Account_No, Yr, Cost2, Tax2, Qty2) VALUES (1, 3, 2004, 300, 250, 20)");
    Exec("INSERT INTO Balances (Entity_No, Account_No, Yr, Cost2, Tax2, Qty2) VALUES (1, 1, 2004, 70, 60, 6)");
    CurMonthNo = 2;
    AcctQualifier = "IRA";
    QStringList names, taxBasis;
    auto read = [&](frmActList* w) {
        names = ShownNames(w);
        // names is replaced at each run but taxBasis is appended to, so it must be emptied first.
        taxBasis.clear();
        for (const QString& name : names)
            taxBasis << hands::CellShows(w->flexActListView, w->flexActList->FindRow(name, 1, 0) - 1, 10);
        Cancel(w);
    };
    driver.Then(read);
    EXPECT_EQ(Select(), 0);
    EXPECT_EQ(names, (QStringList{"CASH/IRA", "STOCK/IRA"}));
    EXPECT_EQ(taxBasis, (QStringList{".00", "250.00"}));

    Exec("UPDATE Accounts SET Account_Name = 'STOCK/ROTH' WHERE Account_No = 3");
    Exec("UPDATE Accounts SET Account_Name = 'BOND/IRA' WHERE Account_No = 1");
    InvalidateActList(); // what the chart does after a rename
    dialogtest::Driver<frmActBox> boxes;
    boxes.Then([](frmActBox* w) {
        hands::TypeIntoField(w->cboActBox, "CASH/IRA");
        QTest::mouseClick(w->cmdActBox[4], Qt::LeftButton);
    });
    // The account typed arrives in CurAct, with number 2; the 1 returned is not the account
    // number.
    EXPECT_EQ(ShowActBox("", 0, "Account", 0, 0, 0, 0), 1);
    EXPECT_EQ(CurAct.Account_No, 2);
    driver.Then(read);
    EXPECT_EQ(Select(), 0);
    EXPECT_EQ(names, (QStringList{"BOND/IRA", "CASH/IRA"}));
    // 60.00 is the Tax2 of BOND. Its own basis of 100 would show if a table built through the
    // account box missed the month's figures.
    EXPECT_EQ(taxBasis, (QStringList{"60.00", ".00"}));
}

TEST_P(ActListWindowTest, GridKeysHomeEndAndCopy) {
    SeedMixed();
    driver.Then([](frmActList* w) {
        vb::FlexGrid& g = *w->flexActList;
        Key(w, Qt::Key_End);
        EXPECT_EQ(g.Row(), g.Rows() - 1);
        Key(w, Qt::Key_Home);
        EXPECT_EQ(g.Row(), 1);
        // View row 1 is grid row 2, the row whose name the clipboard must hold.
        hands::ClickCell(w->flexActListView, 1, 0);
        Key(w, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), g.TextMatrix(2, 0));
        // The right button on the grid opens the pop-up.
        hands::RightClickCell(w->flexActListView, 0, 0);
        EXPECT_EQ(QApplication::activePopupWidget(), w->mnuPopup);
        EXPECT_TRUE(hands::ClickInPopup("Hide|Class"));
        EXPECT_TRUE(g.ColHidden(2));
        // The letter of a button while a button has the focus clicks it.
        w->cmdListBox[2]->setFocus();
        // The focus is on Cancel, yet K must click the button with that letter. An answer above 0
        // shows that Cancel was not the one clicked.
        QTest::keyClick(w->cmdListBox[2], Qt::Key_K);
    });
    EXPECT_GT(Select(), 0);
}

// The grid's own tips must not swallow the buttons': a button keeps its tip, the header its
// sorting hint.
TEST_P(ActListWindowTest, ButtonsAndHeaderShowTheirOwnTips) {
    SeedMixed();
    driver.Then([](frmActList* w) {
        QPushButton* menu = w->cmdListBox[4];
        // The tip event is sent directly, so the test does not depend on the mouse resting for a
        // while. QToolTip::text gives the tip now showing.
        QHelpEvent onButton(QEvent::ToolTip, QPoint(2, 2), menu->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(menu, &onButton);
        EXPECT_EQ(QToolTip::text(), "Opens Menu of Choices.");
        // A header view receives its help events on its viewport, so the event goes there and not
        // to the header itself.
        QWidget* header = w->flexActListView->horizontalHeader()->viewport();
        QHelpEvent onHeader(QEvent::ToolTip, QPoint(5, 5), header->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(header, &onHeader);
        EXPECT_EQ(QToolTip::text(), "Click headers to sort columns.");
        QTest::keyClick(w->flexActListView, Qt::Key_Escape);
    });
    Select();
}

MARAVEL_DB_ENGINES(ActListWindowTest);
