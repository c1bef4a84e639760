// The Account Properties grid of the Chart of Accounts window as a user meets it: drop-downs
// that are only looked at, corrections typed into a sorted grid, the years of a whole category,
// long names, the blank section, formulas, the Delete key without the right, the window's
// refresh, caption and sort of a category with hidden accounts, names typed for accounts the
// tree no longer shows, pasted texts that are no year, and the blank year.
#include "coa_window_fixture.h"

#include "accounts/chart/tax_codes.h"
#include "accounts/chartwin/chart_keys.h"
#include "data/accounts/accounts_table.h"
#include "engine/posting/row_additions.h"
#include "platform/desktop/clipboard.h"
#include "shell/globals.h"
#include "support/window_system.h"

#include <QComboBox>
#include <QKeySequence>
#include <QStatusBar>

#include <functional>
#include <map>

using coatest::COAWindowTest;

namespace {

class COAGridTest : public COAWindowTest {
protected:
    void TearDown() override {
        mv::EntityName = savedEntityName;
        COAWindowTest::TearDown();
    }
    // Opens the cell's drop-down, looks at the list, closes it with Esc and clicks another
    // cell of the row, as a user who changed their mind does.
    void LookAtDropDown(int col, int row, int awayCol) {
        ClickGrid(col, row);
        if (!hands::CellEditor(View())) hands::DoubleClickCell(View(), row - 1, col - 1);
        auto* cb = qobject_cast<QComboBox*>(hands::CellEditor(View()));
        ASSERT_NE(cb, nullptr) << "column " << col << " gives a drop-down";
        cb->showPopup();
        hands::Settle();
        QTest::keyClick(cb->view(), Qt::Key_Escape);
        hands::Settle();
        ClickGrid(awayCol, row);
        hands::Settle();
    }
    QString Stored(const QString& sql) { return Text(sql); }
    // The grid row whose Account Number cell holds the number.
    int RowOfAccount(int account) {
        for (int r = 1; r <= edit->grdAcct.MaxRows(); ++r)
            if (edit->grdAcct.CellText(2, r).trimmed() == QString::number(account)) return r;
        return 0;
    }
    void PasteInto(int col, int row, const QString& text) {
        desk::ClipboardSetText(text);
        ClickGrid(col, row);
        QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
        hands::Settle();
    }
    // Empties the chart's tables for the next case of a table.
    void ClearChart() {
        edit.reset();
        for (const char* table : {"COAIdx", "COA", "Accounts", "AccountIdx", "Balances", "Entity"})
            Exec(QString("DELETE FROM %1").arg(table));
        mv::CurCOAIdx = mv::COAIdxArrays{};
        mv::ActIdxList.clear();
    }
    QString savedEntityName = mv::EntityName;
};

} // namespace

// A new name typed over an account's tree node and left open (no Enter), then F5, Edit > Refresh
// or Chart > Move Up: the name is taken through the rename's own check before the command, as
// Enter takes it; a name the check refuses gets its box and the command does not run. Enter is
// the control.
TEST_P(COAGridTest, ARenameLeftOpenIsTakenBeforeTheCommandThatFollows) {
    const std::map<std::string, std::function<void(mv::frmCOA&, QLineEdit*)>> routes = {
        {"F5", [](mv::frmCOA& w, QLineEdit*) { hands::Press(&w, Qt::Key_F5); }},
        {"Edit > Refresh", [](mv::frmCOA& w, QLineEdit*) { EXPECT_TRUE(hands::ClickMenu(&w, "Edit|mnuRefresh")); }},
        {"Chart > Move Up", [](mv::frmCOA& w, QLineEdit*) { EXPECT_TRUE(hands::ClickMenu(&w, "Chart|mnuUp")); }},
        {"Enter", [](mv::frmCOA&, QLineEdit* editor) { QTest::keyClick(editor, Qt::Key_Return); }},
    };
    const struct Case {
        const char* route;
        const char* typed;
        const char* stored; // account 2's name afterwards
        const char* box;
    } cases[] = {
        {"F5", "Checking", "CHECKING", nullptr},
        {"Edit > Refresh", "Checking", "CHECKING", nullptr},
        {"Chart > Move Up", "Checking", "CHECKING", nullptr},
        {"Enter", "Checking", "CHECKING", nullptr},
        {"F5", "cash", "Savings/JOINT", "Name:\r\n     CASH\r\nalready exists.\r\n\r\nEnter a different name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " then " + c.route);
        SeedSorted();
        auto& w = OpenEdit();
        ASSERT_TRUE(windowsystem::Activate(&w)) << windowsystem::Describe(&w);
        const size_t seen = boxes.Boxes().size();
        if (c.box) boxes.Answer(vb::vbOK);
        Click("A_Savings/JOINT");
        QTest::keyClick(w.tvwCOA, Qt::Key_F2);
        QLineEdit* editor = Editor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, c.typed);
        routes.at(c.route)(w, editor);
        hands::Settle();
        EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=2"), c.stored);
        ASSERT_EQ(boxes.Boxes().size(), seen + (c.box ? 1 : 0))
            << (boxes.Boxes().empty() ? std::string() : boxes.LastBox().prompt.toStdString());
        if (c.box) EXPECT_EQ(boxes.Boxes().back().prompt, c.box);
        ExpectIndexWhole("AccountIdx", "Account_No");
        ClearChart();
    }
}

TEST_P(COAGridTest, ADropDownOpenedAndLeftWritesNothing) {
    SeedSorted();
    // The entity's year list lacks the years CASH holds; its tax code is none of the
    // balance-sheet list.
    Exec("INSERT INTO Entity (Entity_No, Year_List) VALUES (1, '2025|2026|2027')");
    ASSERT_TRUE(mv::ACTSetStartYear(1, "2019", mv::ACTSQLReadImage(1, {5})));
    ASSERT_TRUE(mv::ACTSetDeleteYear(1, "2031", mv::ACTSQLReadImage(1, {6})));
    auto& w = OpenEdit();
    qint16 foreign = 0;
    for (qint16 code = 1; code < mv::kTaxCodeCount && !foreign; ++code) {
        const QString desc = mv::TaxCodeDesc(code, w.TaxCodes);
        if (!desc.trimmed().isEmpty() && !w.BalanceTaxCodeChoices.split('\t').contains(desc)) foreign = code;
    }
    ASSERT_GT(foreign, 0);
    Exec(QString("UPDATE COAIdx SET Tax_Code=%1 WHERE Entity_No=1 AND Index_No=4").arg(foreign));
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Refresh"));
    hands::Show(&w);
    Click("C_ 12");
    ElapseGridTimer();
    struct Case {
        int col;
        const char* shows;
        const char* sql;
    };
    const QString tax = mv::TaxCodeDesc(foreign, w.TaxCodes);
    const Case cases[] = {
        {13, "2019", "SELECT Start_Date FROM Accounts WHERE Entity_No=1 AND Account_No=1"},
        {14, "2031", "SELECT Delete_Date FROM Accounts WHERE Entity_No=1 AND Account_No=1"},
        {6, nullptr, "SELECT Tax_Code FROM COAIdx WHERE Entity_No=1 AND Index_No=4"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.col);
        const int cash = GridRowOf("CASH");
        ASSERT_GT(cash, 0);
        const QString before = Stored(k.sql);
        const QString shown = k.shows ? QString(k.shows) : tax;
        EXPECT_EQ(w.grdAcct.CellText(k.col, cash).trimmed(), shown);
        LookAtDropDown(k.col, cash, 1);
        EXPECT_EQ(Stored(k.sql), before) << "looking at the list changes nothing";
        EXPECT_EQ(w.grdAcct.CellText(k.col, cash).trimmed(), shown);
        // The stored value stays one of the choices.
        EXPECT_TRUE(hands::CellDropDownItems(View(), cash - 1, k.col - 1).contains(shown));
        EXPECT_EQ(Stored(k.sql), before);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_P(COAGridTest, ACorrectionInASortedGridLandsOnTheAccountTheRowShows) {
    struct Case {
        const char* name;
        int col;
        const char* typed;
        const char* sql; // what the first edit stored, on Savings
        const char* expected;
    };
    const Case cases[] = {
        {"starting balance", 3, "1100.00", "SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=2 AND Yr=2026",
         "1100"},
        {"name", 1, "Savings Plus", "SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=2",
         "SAVINGS PLUS"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SeedSorted();
        auto& w = OpenEdit();
        hands::Show(&w);
        Click("C_ 12");
        ElapseGridTimer();
        // Sorted on the name, descending: Savings above CASH, unlike the chart's order.
        for (int i = 0; i < 2 && RowOfAccount(2) != 1; ++i)
            hands::DoubleClickHeader(View(), 0);
        ASSERT_EQ(RowOfAccount(2), 1);
        TypeInCell(k.col, 1, k.typed);
        if (k.col == 3)
            EXPECT_DOUBLE_EQ(Number(k.sql), QString(k.expected).toDouble());
        else
            EXPECT_EQ(Text(k.sql), k.expected);
        EXPECT_EQ(RowOfAccount(2), 1) << "the row under the cursor still shows Savings";
        EXPECT_EQ(RowOfAccount(1), 2) << "and the sort stays";
        EXPECT_EQ(w.grdAcct.ActiveRow(), 1);
        // The next correction in that row is Savings' too.
        TypeInCell(3, 1, "1300.00");
        EXPECT_DOUBLE_EQ(Number("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=2 AND Yr=2026"), 1300);
        EXPECT_DOUBLE_EQ(Number("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=1 AND Yr=2026"), 250.5);
        EXPECT_EQ(w.grdAcct.CellText(3, 1).remove(',').toDouble(), 1300.0) << "shown as stored";
        EXPECT_DOUBLE_EQ(Number("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=0 AND Yr=2026"), -300);
        ClearChart();
    }
}

TEST_P(COAGridTest, AYearChosenOnACategoryRowGoesToItsAccountsWhenTheUserSaysYes) {
    struct Case {
        int answer;
        const char* cashFrom; // what CASH's Start_Date begins with afterwards ("" none)
        const char* shown;    // the category's cell afterwards
    };
    const Case cases[] = {{vb::vbYes, "2025-01-01", "2025"}, {vb::vbNo, "", ""}, {vb::vbCancel, "", ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        const size_t seen = boxes.Boxes().size();
        SeedSorted();
        Exec("INSERT INTO Entity (Entity_No, Year_List) VALUES (1, '2025|2026|2027')");
        auto& w = OpenEdit();
        hands::Show(&w);
        ASSERT_TRUE(hands::ClickMenu(&w, "Options|View Properties By|Folders"));
        Click("G_ 2");
        ElapseGridTimer();
        const int row = GridRowOf("Cash and Bank");
        ASSERT_GT(row, 0);
        ClickGrid(1, row);
        EXPECT_EQ(hands::CellDropDownItems(View(), row - 1, 12), QStringList({" ", "2025", "2026", "2027"}));
        boxes.Answer(k.answer);
        TypeInCell(13, row, "2025");
        ASSERT_EQ(boxes.Boxes().size(), seen + 1);
        EXPECT_EQ(boxes.Boxes().back().prompt, "Change Active From for all under:\r\n     Cash and Bank\r\nto 2025?");
        for (int account : {1, 2}) {
            const QString from = Text(QString("SELECT Start_Date FROM Accounts WHERE Entity_No=1 AND Account_No=%1").arg(account));
            if (*k.cashFrom)
                EXPECT_TRUE(from.startsWith(k.cashFrom)) << account << " " << from.toStdString();
            else
                EXPECT_EQ(from, "") << account;
        }
        EXPECT_EQ(Text("SELECT Start_Date FROM Accounts WHERE Entity_No=1 AND Account_No=3"), "")
            << "another category's account is left alone";
        EXPECT_EQ(w.grdAcct.CellText(13, row).trimmed(), k.shown);
        // Paste goes where typing may: not into the Schedule, which only follows the tax code.
        PasteInto(7, row, "2026");
        EXPECT_EQ(boxes.Boxes().size(), seen + 1);
        EXPECT_EQ(w.grdAcct.CellText(7, row).trimmed(), "");
        ClearChart();
    }
}

TEST_P(COAGridTest, NamesAndDescriptionsTakeTheirFullLengthAndALongerNameIsRefused) {
    SeedSorted();
    auto& w = OpenEdit();
    hands::Show(&w);
    Click("C_ 12");
    ElapseGridTimer();
    const QString desc = "A description that runs on well past the sixty characters of old, to 80 chars.";
    ASSERT_GT(desc.size(), 60);
    TypeInCell(25, GridRowOf("CASH"), desc);
    EXPECT_EQ(Text("SELECT Account_Desc FROM Accounts WHERE Entity_No=1 AND Account_No=1"), desc);
    const QString name = "Cash in the drawer of the front office, counted every evening by Pat";
    ASSERT_GT(name.size(), 60);
    TypeInCell(1, GridRowOf("CASH"), name);
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=1"), name.toUpper());
    EXPECT_GT(GridRowOf(name.toUpper()), 0);
    // 256 characters: the too-long box, and the name stays.
    const int row = GridRowOf(name.toUpper());
    boxes.Answer(vb::vbOK);
    PasteInto(1, row, QString(256, 'N'));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].prompt,
              QString(256, 'N') + "\r\nis too long. Name is limited to  255 characters.");
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=1"), name.toUpper());
    EXPECT_EQ(w.grdAcct.CellText(1, row), name.toUpper());
}

TEST_P(COAGridTest, TheBlankSectionIsAChoiceLikeAnyOther) {
    SeedSorted();
    auto& w = OpenEdit();
    hands::Show(&w);
    Click("C_ 12");
    ElapseGridTimer();
    const int cash = GridRowOf("CASH");
    ASSERT_EQ(Value("SELECT Pass FROM COAIdx WHERE Entity_No=1 AND Index_No=4"), 1);
    TypeInCell(8, cash, " ");
    EXPECT_EQ(Value("SELECT Pass FROM COAIdx WHERE Entity_No=1 AND Index_No=4"), 0);
    EXPECT_EQ(w.grdAcct.CellText(8, cash), " ");
    EXPECT_EQ(w.Chart().Pass[4], 0);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_P(COAGridTest, AFormulaInANumberCellCountsByItsValue) {
    struct Case {
        int col;
        const char* sql;
    };
    const Case cases[] = {
        {3, "SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=1 AND Yr=2026"},
        {20, "SELECT Cost3 FROM Balances WHERE Entity_No=1 AND Account_No=1 AND Yr=2026"},
        {24, "SELECT Proceeds FROM Accounts WHERE Entity_No=1 AND Account_No=1"},
    };
    SeedSorted();
    auto& w = OpenEdit();
    hands::Show(&w);
    Click("C_ 12");
    ElapseGridTimer();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.col);
        const int cash = GridRowOf("CASH");
        TypeInCell(k.col, cash, "=100+50");
        EXPECT_DOUBLE_EQ(Number(k.sql), 150);
        EXPECT_EQ(w.grdAcct.CellText(k.col, cash).remove(',').toDouble(), 150.0) << "the cell shows the value";
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_P(COAGridTest, TheDeleteKeyEmptiesNoCellTheUserMayNotChange) {
    SeedSorted();
    SignOnWithoutBalances(); // no change of the chart nor of the account information
    auto& w = OpenEdit();
    hands::Show(&w);
    Click("C_ 12");
    ElapseGridTimer();
    ASSERT_TRUE(hands::ClickMenu(&w, "Options|Show Columns|Show All"));
    const int cash = GridRowOf("CASH");
    ASSERT_GT(cash, 0);
    for (int col : {13, 14, 16, 19, 23, 25}) {
        SCOPED_TRACE(col);
        const QString before = w.grdAcct.CellText(col, cash);
        ClickGrid(col, cash);
        QTest::keyClick(View(), Qt::Key_Delete);
        hands::Settle();
        EXPECT_EQ(w.grdAcct.CellText(col, cash), before);
    }
    EXPECT_EQ(Text("SELECT Account_Desc FROM Accounts WHERE Entity_No=1 AND Account_No=1"), "desc 1");
}

TEST_P(COAGridTest, RefreshSaysSoAndBringsTheCommandsInLineAndAGridClickSeesAnotherUsersChart) {
    SeedSorted();
    auto& w = OpenEdit();
    hands::Show(&w);
    QStringList said;
    QObject::connect(w.sbrCOA, &QStatusBar::messageChanged, [&said](const QString& m) { said << m; });
    // At the root Paste stays off, text copied from the grid or not; below it, it is on.
    Click(mv::RootNodeKey());
    ElapseGridTimer();
    ClickGrid(1, 1);
    QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_FALSE(desk::ClipboardGetText().isEmpty());
    EXPECT_FALSE(w.mnuEditPaste->isEnabled());
    EXPECT_FALSE(w.tbrToolbar->ButtonByKey("Paste")->action->isEnabled());
    desk::ClipboardSetText("2026");
    EXPECT_FALSE(w.mnuEditPaste->isEnabled()) << "text copied elsewhere";
    Click("C_ 12");
    EXPECT_TRUE(w.mnuEditPaste->isEnabled());
    Click(mv::RootNodeKey());
    ElapseGridTimer();
    ClickGrid(1, 1);
    EXPECT_FALSE(w.mnuEditPaste->isEnabled()) << "the grid taking the focus at the root";
    hands::Press(&w, Qt::Key_F5);
    EXPECT_TRUE(said.contains("Refreshing Chart of Accounts..."));
    EXPECT_FALSE(w.mnuEditPaste->isEnabled()) << "Refresh applies the root's rules again";
    // Another user adds a chart row: the next click in the grid shows the chart as stored.
    auto other = SecondConnection();
    other->Run("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
               "VALUES (1,26,30100,0,3,1,19)");
    other->Run("INSERT INTO COA (Group_No,Group_Name,Account_Code,Format_Type,Tax_Code,Group_Type,Entity_No) "
               "VALUES (19,'Travel',30100,0,0,3,1)");
    other->Run("UPDATE COAIdx SET Account_Code=26 WHERE Entity_No=1 AND Index_No=0");
    ASSERT_EQ(mv::ChartCount(w.Chart()), 25);
    ClickGrid(1, 1);
    EXPECT_EQ(mv::ChartCount(w.Chart()), 26);
    EXPECT_EQ(w.Chart().Group_No[26], 19);
}

TEST_P(COAGridTest, TheCaptionNamesTheEntityAndTheChart) {
    SeedSorted();
    mv::EntityName = "Test Books";
    auto& w = OpenEdit();
    EXPECT_TRUE(w.windowTitle().startsWith("  Chart of Accounts - Test Books - ")) << w.windowTitle().toStdString();
    hands::Show(&w);
    ASSERT_TRUE(hands::ClickMenu(&w, "Chart|Master"));
    EXPECT_TRUE(w.windowTitle().startsWith("  Master Chart of Accounts - Test Books - ")) << w.windowTitle().toStdString();
    ASSERT_TRUE(hands::ClickMenu(&w, "Chart|Custom"));
    EXPECT_TRUE(w.windowTitle().startsWith("  Chart of Accounts - Test Books - "));
}

TEST_P(COAGridTest, SortOrdersTheShownAccountsAndWritesOnlyTheRowsThatMoved) {
    // Cash and Bank holds BETA, ALPHA (inactive this year, so not shown), ZED and CASH.
    std::vector<charttest::Row> rows;
    for (const charttest::Row& r : charttest::DefaultChart()) {
        if (r.type == 4 && (r.groupNo == 1 || r.groupNo == 2)) continue;
        rows.push_back(r);
        if (r.type == 3 && r.groupNo == 12) {
            rows.push_back({4, 1, 1100, "BETA"});
            rows.push_back({4, 2, 1100, "ALPHA"});
            rows.push_back({4, 9, 1100, "ZED"});
            rows.push_back({4, 10, 1100, "CASH"});
        }
    }
    SeedSorted(rows);
    ASSERT_TRUE(mv::ACTSetDeleteYear(2, "2020", mv::ACTSQLReadImage(2, {6})));
    auto& w = OpenEdit();
    hands::Show(&w);
    ASSERT_EQ(EditNode("A_ALPHA"), nullptr);
    // Another user gives rows 4 (BETA, in place already) and 5 (ALPHA) a section meanwhile.
    auto other = SecondConnection();
    other->Run("UPDATE COAIdx SET Pass=9 WHERE Entity_No=1 AND Index_No IN (4,5)");
    Click("C_ 12");
    ASSERT_TRUE(w.mnuSort->isEnabled());
    boxes.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickMenu(&w, "Chart|Sort"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=4"), 1);
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=5"), 2) << "the hidden account stays";
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=6"), 10);
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=7"), 9);
    EXPECT_EQ(Value("SELECT Pass FROM COAIdx WHERE Entity_No=1 AND Index_No=4"), 9) << "a row in place is not written";
    EXPECT_EQ(Value("SELECT Pass FROM COAIdx WHERE Entity_No=1 AND Index_No=5"), 9);
    QTreeWidgetItem* category = EditNode("C_ 12");
    ASSERT_EQ(category->childCount(), 3);
    EXPECT_EQ(category->child(0)->text(0), "BETA");
    EXPECT_EQ(category->child(1)->text(0), "CASH");
    EXPECT_EQ(category->child(2)->text(0), "ZED");
    ExpectIndexWhole("COAIdx", "Account_Code");
}

TEST_P(COAGridTest, TheChartAndThePostingEngineAddAccountsAtTheFirstFreeNumber) {
    // Account 3 is gone from the numbering: IBM Stock is 30.
    std::vector<charttest::Row> rows;
    for (charttest::Row r : charttest::DefaultChart()) {
        if (r.type == 4 && r.groupNo == 3) r.groupNo = 30;
        rows.push_back(r);
    }
    SeedSorted(rows);
    auto& w = OpenEdit();
    Click("C_ 13");
    AddThroughBox("BROKER FEES");
    EXPECT_EQ(Value("SELECT Account_No FROM Accounts WHERE Entity_No=1 AND Account_Name='BROKER FEES'"), 3);
    // The posting engine's new account takes the next free number, not the highest plus one.
    int cls = 1;
    int position = mv::ActIdxList[0] + 1;
    ASSERT_TRUE(mv::AddAccountAtPosition("ZZZ INTEREST", cls, position, 0, 1));
    EXPECT_EQ(Value("SELECT Account_No FROM Accounts WHERE Entity_No=1 AND Account_Name='ZZZ INTEREST'"), 9);
    ExpectIndexWhole("AccountIdx", "Account_No");
    ExpectAccountIndexSorted();
    (void)w;
}

// A name typed for an account the tree no longer shows (the qualifier or the Active To year
// hides it) is the account's own rename: taken, or refused with a box and the name put back.
TEST_P(COAGridTest, ANameTypedForAnAccountTheTreeNoLongerShowsRenamesThatAccount) {
    struct Case {
        const char* road;
        const char* second;   // the correction typed in the same cell
        const char* expected; // the name stored afterwards
        const char* box;      // the box the correction gives ("" none)
    };
    const Case cases[] = {
        {"qualifier", "Holiday Fund", "HOLIDAY FUND", ""},
        {"qualifier", "cash", "HOUSE FUND", "Account:\r\n     CASH\r\nalready exists."},
        {"active to", "Holiday Fund", "HOLIDAY FUND", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.road) + " " + k.second);
        const size_t seen = boxes.Boxes().size();
        SeedSorted();
        Exec("INSERT INTO Entity (Entity_No, Year_List) VALUES (1, '2025|2026|2027')");
        const bool qualifier = QString(k.road) == "qualifier";
        if (qualifier) {
            auto& hooks = mv::ChartQualifier();
            hooks.pattern = [] { return QStringLiteral("JOINT"); };
            hooks.caption = [] { return QStringLiteral("/JOINT"); };
            hooks.passes = [](const QString& name) { return name.endsWith("/JOINT"); };
        }
        auto& w = OpenEdit();
        hands::Show(&w);
        Click("C_ 12");
        ElapseGridTimer();
        const int row = GridRowOf("Savings/JOINT");
        ASSERT_GT(row, 0);
        if (qualifier) {
            TypeInCell(1, row, "House Fund");
            ASSERT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=2"),
                      "HOUSE FUND");
        } else {
            TypeInCell(14, row, "2025");
            ASSERT_TRUE(Text("SELECT Delete_Date FROM Accounts WHERE Entity_No=1 AND Account_No=2")
                            .startsWith("2025-12-31"));
            hands::Press(&w, Qt::Key_F5);
            hands::Settle();
        }
        ASSERT_EQ(EditNode("A_HOUSE FUND"), nullptr);
        ASSERT_EQ(EditNode("A_Savings/JOINT"), nullptr) << "the tree no longer shows the account";
        const int now = qualifier ? row : GridRowOf("Savings/JOINT");
        ASSERT_GT(now, 0) << "the grid still shows it";
        ASSERT_EQ(w.grdAcct.RowData(now).toLongLong(), 5);
        if (*k.box) boxes.Answer(vb::vbOK);
        TypeInCell(1, now, k.second);
        EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=2").toStdString(),
                  k.expected);
        EXPECT_EQ(w.grdAcct.CellText(1, now).trimmed().toStdString(), k.expected)
            << "the cell shows what is stored";
        EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=1"), "CASH");
        ASSERT_EQ(boxes.Boxes().size(), seen + (*k.box ? 1 : 0));
        if (*k.box) EXPECT_EQ(boxes.Boxes().back().prompt, k.box);
        ExpectIndexWhole("AccountIdx", "Account_No");
        ExpectAccountIndexSorted();
        ClearChart();
        mv::ResetChartQualifier();
    }
}

// A pasted text that is not a year is refused before anything is written, on an account row
// and on a category row whose question would have passed it to every account below.
TEST_P(COAGridTest, APastedTextThatIsNotAYearIsRefusedAndTheStoredYearStays) {
    struct Case {
        bool folders;
        int col;
        const char* pasted;
        const char* shown; // the cell afterwards
        const char* cash;  // CASH's stored date afterwards
    };
    const Case cases[] = {
        {false, 13, "CASH", "2019", "2019-01-01"},  {false, 14, "12.5", "2031", "2031-12-31"},
        {false, 13, "20266", "2019", "2019-01-01"}, {true, 13, "CASH", "", "2019-01-01"},
        {true, 14, "next year", "", "2031-12-31"},
        // Four digits that are no year of the books: a tax form's number.
        {false, 13, "1040", "2019", "2019-01-01"},  {true, 14, "1040", "", "2031-12-31"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.folders ? "category row " : "account row ") + std::to_string(k.col) + " " +
                     k.pasted);
        SeedSorted();
        Exec("INSERT INTO Entity (Entity_No, Year_List) VALUES (1, '2025|2026|2027')");
        ASSERT_TRUE(mv::ACTSetStartYear(1, "2019", mv::ACTSQLReadImage(1, {5})));
        ASSERT_TRUE(mv::ACTSetDeleteYear(1, "2031", mv::ACTSQLReadImage(1, {6})));
        auto& w = OpenEdit();
        hands::Show(&w);
        if (k.folders) ASSERT_TRUE(hands::ClickMenu(&w, "Options|View Properties By|Folders"));
        Click(k.folders ? "G_ 2" : "C_ 12");
        ElapseGridTimer();
        const int row = GridRowOf(k.folders ? "Cash and Bank" : "CASH");
        ASSERT_GT(row, 0);
        const size_t seen = boxes.Boxes().size();
        boxes.Answer(vb::vbOK);
        PasteInto(k.col, row, k.pasted);
        ASSERT_EQ(boxes.Boxes().size(), seen + 1) << "one box, no question";
        EXPECT_EQ(boxes.Boxes().back().prompt,
                  QString(k.pasted) + "\r\nis not a year.\r\nNothing was changed.");
        const char* column = k.col == 13 ? "Start_Date" : "Delete_Date";
        EXPECT_TRUE(Text(QString("SELECT %1 FROM Accounts WHERE Entity_No=1 AND Account_No=1").arg(column))
                        .startsWith(k.cash));
        EXPECT_EQ(Text(QString("SELECT %1 FROM Accounts WHERE Entity_No=1 AND Account_No=2").arg(column)),
                  "");
        EXPECT_EQ(w.grdAcct.CellText(k.col, row).trimmed(), k.shown);
        ClearChart();
    }
    // A year pasted is taken as typed, a year outside the list included.
    SeedSorted();
    Exec("INSERT INTO Entity (Entity_No, Year_List) VALUES (1, '2025|2026|2027')");
    auto& w = OpenEdit();
    hands::Show(&w);
    Click("C_ 12");
    ElapseGridTimer();
    PasteInto(13, GridRowOf("CASH"), "2020");
    EXPECT_TRUE(
        Text("SELECT Start_Date FROM Accounts WHERE Entity_No=1 AND Account_No=1").startsWith("2020-01-01"));
    EXPECT_EQ(w.grdAcct.CellText(13, GridRowOf("CASH")).trimmed(), "2020");
}

// The blank item of the year list clears the year: on an account row at once, on a category
// row for every account below it when the user says Yes.
TEST_P(COAGridTest, TheBlankYearClearsTheYear) {
    struct Case {
        bool folders;
        int col;
        int answer;
        bool cleared;
    };
    const Case cases[] = {
        {false, 13, 0, true},
        {false, 14, 0, true},
        {true, 13, vb::vbYes, true},
        {true, 14, vb::vbNo, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.folders ? "category row " : "account row ") + std::to_string(k.col));
        SeedSorted();
        Exec("INSERT INTO Entity (Entity_No, Year_List) VALUES (1, '2025|2026|2027')");
        for (int account : {1, 2}) {
            ASSERT_TRUE(mv::ACTSetStartYear(account, "2025", mv::ACTSQLReadImage(account, {5})));
            ASSERT_TRUE(mv::ACTSetDeleteYear(account, "2027", mv::ACTSQLReadImage(account, {6})));
        }
        auto& w = OpenEdit();
        hands::Show(&w);
        if (k.folders) ASSERT_TRUE(hands::ClickMenu(&w, "Options|View Properties By|Folders"));
        Click(k.folders ? "G_ 2" : "C_ 12");
        ElapseGridTimer();
        const int row = GridRowOf(k.folders ? "Cash and Bank" : "CASH");
        ASSERT_GT(row, 0);
        const size_t seen = boxes.Boxes().size();
        if (k.answer) boxes.Answer(k.answer);
        TypeInCell(k.col, row, " ");
        EXPECT_EQ(boxes.Boxes().size(), seen + (k.answer ? 1 : 0));
        const char* column = k.col == 13 ? "Start_Date" : "Delete_Date";
        const char* held = k.col == 13 ? "2025" : "2027";
        for (int account : k.folders ? std::vector<int>{1, 2} : std::vector<int>{1}) {
            const QString stored = Text(QString("SELECT %1 FROM Accounts WHERE Entity_No=1 AND Account_No=%2")
                                            .arg(column)
                                            .arg(account));
            EXPECT_EQ(stored.startsWith(held), !k.cleared) << account << " " << stored.toStdString();
        }
        if (!k.folders) {
            EXPECT_TRUE(
                Text(QString("SELECT %1 FROM Accounts WHERE Entity_No=1 AND Account_No=2").arg(column))
                    .startsWith(held));
            EXPECT_EQ(w.grdAcct.CellText(k.col, row).trimmed(), "");
            // Shown again after a refill, as stored.
            hands::Press(&w, Qt::Key_F5);
            hands::Settle();
            EXPECT_EQ(w.grdAcct.CellText(k.col, GridRowOf("CASH")).trimmed(), "");
        }
        ClearChart();
    }
}


// A description typed into a cell and not ended is the account's before a command runs, whichever
// way the command comes: Ctrl+W, File > Close clicked, F5's Refresh. Ended with Enter first, the
// same.
TEST_P(COAGridTest, ATextStillBeingTypedIsTheAccountsBeforeACommandRuns) {
    struct Case {
        const char* name;
        Qt::Key end;              // Qt::Key_unknown: the typing not ended
        const char* menu;         // the command clicked in the menu, or nullptr
        QKeySequence shortcut;    // else its key
    };
    const Case cases[] = {
        {"Ctrl+W", Qt::Key_unknown, nullptr, QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"File > Close clicked", Qt::Key_unknown, "File|Close", QKeySequence()},
        {"F5", Qt::Key_unknown, nullptr, QKeySequence(Qt::Key_F5)},
        {"Enter, then Ctrl+W", Qt::Key_Return, nullptr, QKeySequence(Qt::CTRL | Qt::Key_W)},
    };
    SeedSorted();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& w = OpenEdit();
        hands::Show(&w);
        Click("C_ 12");
        ElapseGridTimer();
        if (View()->isColumnHidden(25 - 1))
            ShowColumn(View()->model()->headerData(25 - 1, Qt::Horizontal).toString());
        const QString desc = QString("Petty cash, counted %1").arg(++n);
        TypeGrid(25, GridRowOf("CASH"), desc, c.end);
        if (c.menu) {
            ASSERT_TRUE(hands::ClickMenu(&w, c.menu));
        } else {
            QTest::keySequence(QApplication::focusWidget(), c.shortcut);
        }
        hands::Settle();
        EXPECT_EQ(Text("SELECT Account_Desc FROM Accounts WHERE Entity_No=1 AND Account_No=1"), desc);
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastBox().prompt.toStdString();
        edit.reset();
    }
}

// A value still being typed that the chart refuses stops the command that ended it: its box is
// said, the account keeps its name, and the window stays open, whichever way the close comes.
TEST_P(COAGridTest, ATypedValueTheChartRefusesStopsTheCommand) {
    struct Case {
        const char* name;
        const char* menu;      // the command clicked in the menu, or nullptr
        QKeySequence shortcut; // else its key
        const char* button;    // else the toolbar button clicked, or nullptr: the window's own close
    };
    const Case cases[] = {
        {"Ctrl+W", nullptr, QKeySequence(Qt::CTRL | Qt::Key_W), nullptr},
        {"File > Close clicked", "File|Close", QKeySequence(), nullptr},
        {"the window's close", nullptr, QKeySequence(), nullptr},
        {"the toolbar's Close", nullptr, QKeySequence(), "Close"},
    };
    SeedSorted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& w = OpenEdit();
        hands::Show(&w);
        Click("C_ 12");
        ElapseGridTimer();
        const int row = GridRowOf("CASH");
        ASSERT_GT(row, 0);
        TypeGrid(1, row, "visa", Qt::Key_unknown);
        boxes.Answer(vb::vbOK);
        if (c.menu)
            ASSERT_TRUE(hands::ClickMenu(&w, c.menu));
        else if (!c.shortcut.isEmpty())
            QTest::keySequence(QApplication::focusWidget(), c.shortcut);
        else if (c.button)
            ASSERT_TRUE(hands::ClickToolButton(w.tbrToolbar, c.button));
        else
            w.close();
        hands::Settle();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_TRUE(boxes.Boxes()[0].prompt.contains("VISA")) << boxes.Boxes()[0].prompt.toStdString();
        EXPECT_TRUE(w.isVisible()) << "the close did not run";
        EXPECT_EQ(w.grdAcct.CellText(1, row).trimmed(), "CASH");
        EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=1"), "CASH");
        EXPECT_EQ(Value("SELECT COUNT(*) FROM Accounts WHERE Entity_No=1"), 8);
        boxes.Clear();
        edit.reset();
    }
}

MARAVEL_DB_ENGINES(COAGridTest);
