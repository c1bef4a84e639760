// The payee windows driven as a user drives them (offscreen): the Change or Delete Payee/Payor
// Name window's result codes, the Select Payee/Payor list and the payee entry box.
#include "payee_test_support.h"

#include "payees/frmChgPayName.h"
#include "payees/frmPayBox.h"
#include "payees/frmPayList.h"
#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "shell/frmAlertB3.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "users/user_profiles.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace mv;

namespace {

// Drives the next modal window once it is up; it must be of the type given.
template <class Window> void WhenShown(std::function<void(Window*)> drive) {
    // The lambda holds its own copy of drive, because it runs only later, when the window comes
    // up, and by then this function has returned.
    hands::WhenShown(QString(), [drive](QWidget* shown) {
        // The drive is not run on a window of another type, whose members would not be there; the
        // failure gives that window's object name instead.
        if (auto* typed = dynamic_cast<Window*>(shown)) return drive(typed);
        ADD_FAILURE() << "another window shown: " << shown->objectName().toStdString();
    });
}

// Uses no payee tables: the windows read the current payee from the global CurPay. Google Test
// builds a new fixture for each test, so each one also starts with an empty folder and a new
// prompter.
class PayeeWindows : public ::testing::Test {
protected:
    // The directories and globals set here outlive a test, so they are set anew each time; a test
    // may change them without putting them back.
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        SysSettings[97] = 1;
        SysSettings[47] = 0;
        CurPay = PAYRec();
        CurPay.Pay_No = 12;
        // The record holds its texts padded to 255 characters. The windows must trim them, as the
        // headings test sees by expecting plain "Smith".
        CurPay.Pay_Name = Pad255("Smith");
        CurPay.Pay_For = Pad255("Rent");
        // Kind 1 is a payee, 2 a payor and 3 both; the same numbers index the option buttons, so
        // kind 1 has optPayType[1] checked.
        CurPay.PayeePayor = 1;
    }
    QTemporaryDir dir;
    testsupport::ScopedPrompter prompter;
};

// Finds the button by object name. For buttons 2 to 8 the index is also the result code the cases
// below expect, so button 6 gives 6; button 9 cancels and gives 0.
void Click(frmChgPayName* w, int i) {
    EXPECT_TRUE(hands::ClickButton(w, QStringLiteral("cmdChgPayName_%1").arg(i)));
}

} // namespace

TEST_F(PayeeWindows, ChangeOrDeleteShowsThePayeeInItsHeadings) {
    WhenShown<frmChgPayName>([](frmChgPayName* w) {
        EXPECT_EQ(w->windowTitle(), "Change or Delete Payee/Payor Name");
        EXPECT_EQ(w->lblChgPayName[0]->text(), "Payee: ");
        EXPECT_EQ(w->lblChgPayName[1]->text(), "Smith");
        EXPECT_EQ(w->lblChgPayName[2]->text(), "For: ");
        // The payee number follows the for text in brackets: "Rent" and the Pay_No of 12 from
        // SetUp.
        EXPECT_EQ(w->lblChgPayName[3]->text(), "Rent(12)");
        EXPECT_EQ(w->lblChgPayName[5]->text(), "&For:");
        EXPECT_TRUE(w->optPayType[1]->isChecked());
        EXPECT_TRUE(w->cmdChgPayName[12]->isEnabled()); // names keep their case: capitals on demand
        EXPECT_TRUE(w->cmdChgPayName[5]->isVisible());
        // The window is modal, so ShowChgPayName returns only once the drive has closed it; each
        // drive must end with a step that does so.
        Click(w, 9);
    });
    QString name = "Smith", forText = "Rent", caption;
    // Starting from -1 shows that the 0 expected below was written by the call and not left over.
    qint16 kind = 1, result = -1;
    ShowChgPayName(0, name, forText, kind, caption, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(caption, "Change or Delete Payee/Payor Name");
}

// The New Payee/Payor box shows no current payee: the name field is its top line, level
// with the top of the Type frame, with no empty area above it.
TEST_F(PayeeWindows, TheNewPayeeBoxStartsWithItsNameField) {
    WhenShown<frmChgPayName>([](frmChgPayName* w) {
        EXPECT_EQ(w->windowTitle(), "New Payee/Payor");
        // The layout must have been carried out before positions are read.
        hands::Settle();
        // Both tops are mapped to the window's coordinates, since y() alone counts from each
        // widget's own parent.
        const int nameTop = w->txtPayName->mapTo(w, QPoint(0, 0)).y();
        const int frameTop = w->fraType->mapTo(w, QPoint(0, 0)).y();
        // The field may start up to one field height below the frame's top: with the frame at 20
        // and a field 24 high, anything down to 44 passes.
        EXPECT_LE(nameTop, frameTop + w->txtPayName->height()) << "an empty area above the name field";
        for (int i : {0, 1, 2, 3}) EXPECT_FALSE(w->lblChgPayName[i]->isVisible());
        Click(w, 9);
    });
    QString name = "New Co", forText, caption;
    qint16 kind = 2, result = -1;
    ShowChgPayName(1, name, forText, kind, caption, result);
    EXPECT_EQ(caption, "New Payee/Payor");
}

// Runs each way of leaving the window and checks all that the caller gets back: the result code,
// both texts and the kind. Texts are expected to change only where the window was left by
// accepting them.
TEST_F(PayeeWindows, ChangeOrDeleteResultCodes) {
    using Drive = std::function<void(frmChgPayName*)>;
    // Mode 0 changes an existing payee and starts from Smith/Rent. Modes 1 and 2 add a new one and
    // start from empty texts; mode 1 asks before adding, mode 2 does not.
    const struct Case {
        const char* what;
        int mode;
        Drive drive;
        std::vector<int> answers; // message boxes, in order
        int result;
        const char* name;
        const char* forText;
        int kind;
    } cases[] = {
        {"kind only, O&K",
         0,
         [](frmChgPayName* w) {
             // Changing the kind alone is handed back too: the texts stay Smith/Rent while kind
             // goes from 1 to 2.
             EXPECT_TRUE(hands::ClickButton(w, "optPayType_2"));
             Click(w, 8);
         },
         {},
         8,
         "Smith",
         "Rent",
         2},
        {"Prev", 0, [](frmChgPayName* w) { Click(w, 2); }, {}, 2, "Smith", "Rent", 1},
        {"Periodic Transactions", 0, [](frmChgPayName* w) { Click(w, 3); }, {}, 3, "Smith", "Rent", 1},
        {"Address Info", 0, [](frmChgPayName* w) { Click(w, 4); }, {}, 4, "Smith", "Rent", 1},
        {"Next", 0, [](frmChgPayName* w) { Click(w, 6); }, {}, 6, "Smith", "Rent", 1},
        {"Automatic Entries", 0, [](frmChgPayName* w) { Click(w, 7); }, {}, 7, "Smith", "Rent", 1},
        {"Page Down",
         0,
         [](frmChgPayName* w) {
             // The click puts the focus in the name field, so the key is tried while the user is
             // typing there; it must act as Next and give 6.
             QTest::mouseClick(w->txtPayName, Qt::LeftButton);
             hands::Press(w, Qt::Key_PageDown);
         },
         {},
         6,
         "Smith",
         "Rent",
         1},
        {"Cancel keeps the texts",
         0,
         [](frmChgPayName* w) {
             // The typed X must not reach the caller: after Cancel the name is still Smith.
             hands::TypeIntoField(w->txtPayName, "X");
             Click(w, 9);
         },
         {},
         0,
         "Smith",
         "Rent",
         1},
        {"Esc",
         0,
         [](frmChgPayName* w) {
             // With the focus on the O&K button, Esc must still cancel and give 0, not 8.
             w->cmdChgPayName[8]->setFocus(Qt::TabFocusReason);
             hands::Press(w, Qt::Key_Escape);
         },
         {},
         0,
         "Smith",
         "Rent",
         1},
        {"closed through the frame", 0, [](frmChgPayName* w) { w->close(); }, {}, 0, "Smith", "Rent", 1},
        {"Delete, Yes", 0, [](frmChgPayName* w) { Click(w, 5); }, {vb::vbYes}, 5, "Smith", "Rent", 1},
        {"emptied name, O&K, Yes",
         0,
         [](frmChgPayName* w) {
             // An emptied name is accepted only after a Yes. The result stays 8, so a caller has
             // to look at the empty name to tell this from an ordinary change.
             hands::TypeIntoField(w->txtPayName, "");
             Click(w, 8);
         },
         {vb::vbYes},
         8,
         "",
         "Rent",
         1},
        {"emptied name, F3, Yes",
         0,
         [](frmChgPayName* w) {
             hands::TypeIntoField(w->txtPayName, "");
             // F3 ends as the Delete button does, with 5 after a Yes, but here the name comes back
             // empty because the field was emptied first.
             QTest::keyPress(w->txtPayName, Qt::Key_F3);
             QTest::keyRelease(w->txtPayName, Qt::Key_F3);
         },
         {vb::vbYes},
         5,
         "",
         "Rent",
         1},
        {"a slash in the name gives the for text",
         0,
         [](frmChgPayName* w) {
             hands::TypeIntoField(w->txtPayName, "Jones/Home");
             // The alert opens inside the click on O&K, so its driver has to be set up before that
             // click. The part after the slash then replaces the old for text Rent.
             WhenShown<frmAlertB3>([](frmAlertB3* b) { EXPECT_TRUE(hands::ClickButton(b, "cmdAlertB3_1")); });
             Click(w, 8);
         },
         {},
         8,
         "Jones",
         "Home",
         1},
        {"a leading slash is refused",
         0,
         [](frmChgPayName* w) {
             hands::TypeIntoField(w->txtPayName, "/Jones");
             Click(w, 8);
             // After the message the window must still be open; the drive then cancels, which is
             // why the result is 0 and the old texts come back.
             EXPECT_TRUE(w->isVisible());
             Click(w, 9);
         },
         {vb::vbOK},
         0,
         "Smith",
         "Rent",
         1},
        {"new payee without the question",
         2,
         [](frmChgPayName* w) {
             // Buttons 1 and 6 are hidden for a new payee, as there is no stored one to step from.
             EXPECT_FALSE(w->cmdChgPayName[1]->isVisible());
             EXPECT_FALSE(w->cmdChgPayName[6]->isVisible());
             EXPECT_EQ(w->windowTitle(), "New Payee/Payor");
             hands::TypeIntoField(w->txtPayName, "New Co");
             Click(w, 8);
         },
         {},
         8,
         "New Co",
         "",
         1},
        {"new payee, Page Down with Next hidden",
         2,
         [](frmChgPayName* w) {
             hands::TypeIntoField(w->txtPayName, "New Co");
             // The key works without its visible button: it gives 6 together with the typed name,
             // so the caller still receives the new payee's text.
             hands::Press(w, Qt::Key_PageDown);
         },
         {},
         6,
         "New Co",
         "",
         1},
        {"new payee with the question",
         1,
         [](frmChgPayName* w) {
             hands::TypeIntoField(w->txtPayName, "New Co");
             // The same steps as in mode 2 above, but a Yes has to be queued here, since mode 1
             // puts a question first.
             Click(w, 8);
         },
         {vb::vbYes},
         8,
         "New Co",
         "",
         1},
    };
    for (const Case& c : cases) {
        // Clearing before each case drops the boxes of the one before. After the loop only the
        // last case's box is left, which the checks below rely on, so a case added at the end of
        // the table changes what they see.
        prompter.Clear();
        for (int a : c.answers)
            prompter.Answer(a);
        // Set up before the call, because ShowChgPayName blocks until the window is closed.
        WhenShown<frmChgPayName>(c.drive);
        QString name = c.mode < 1 ? "Smith" : "", forText = c.mode < 1 ? "Rent" : "", caption;
        qint16 kind = 1, result = -1;
        ShowChgPayName(c.mode, name, forText, kind, caption, result);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(forText, c.forText) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
        // An answer left over means that an expected question was not asked.
        EXPECT_EQ(prompter.PendingAnswers(), 0u) << c.what;
    }
    EXPECT_EQ(prompter.Boxes().size(), 1u); // the last case's question
    EXPECT_EQ(prompter.LastBox().prompt, "Add new payee/payor:\r\n     New Co");
}

// ---- the Select list ----

namespace {

// The numbers are chosen so that the kind of sort shows: as numbers they run 9, 10, 100, as texts
// 10, 100, 9. startRow counts from 1, so 2 is Baker.
PayListRequest ListRows() {
    PayListRequest r;
    r.title = "Select Payee/Payor";
    r.rows = {
        {"Adams", "10", "Payee", " 0"}, {"Baker", "9", "Payor", " 0"}, {"Clark", "100", "Payee/Payor", " 2"}};
    r.startRow = 2;
    return r;
}

} // namespace

TEST_F(PayeeWindows, ListSortsByNumberBothWaysKeepingTheSelectedRow) {
    frmPayList w;
    w.Fill(ListRows());
    hands::Show(&w);
    // CurrentRow counts the heading as row 0, so Baker is row 2; CellShows counts from the first
    // data row, where Baker starts as row 1.
    EXPECT_EQ(w.CurrentRow(), 2);
    hands::ClickHeader(w.flexPayList, 1);
    EXPECT_EQ(hands::CellShows(w.flexPayList, 0, 1), "9"); // numeric: 9 before 10
    EXPECT_EQ(hands::CellShows(w.flexPayList, 2, 1), "100");
    EXPECT_EQ(w.CurrentNumberText(), "9"); // Baker still selected
    // A second click on the same heading turns the order round, giving 100, 10, 9.
    hands::ClickHeader(w.flexPayList, 1);
    EXPECT_EQ(hands::CellShows(w.flexPayList, 0, 1), "100");
    // The menu opened from its button ticks the sorted column.
    hands::ChooseInNextPopup("");
    ASSERT_TRUE(hands::ClickButton(&w, "Menu"));
    EXPECT_TRUE(w.mnuSortCol[1]->isChecked());
    // Sorting by another column takes the tick away from the number column and starts ascending
    // again, with Adams first.
    hands::ClickHeader(w.flexPayList, 0);
    hands::ChooseInNextPopup("");
    ASSERT_TRUE(hands::ClickButton(&w, "Menu"));
    EXPECT_FALSE(w.mnuSortCol[1]->isChecked());
    EXPECT_EQ(hands::CellShows(w.flexPayList, 0, 0), "Adams");
}

// A Payee/Payor counts as a payor as well, so the filter hides only Adams.
TEST_F(PayeeWindows, ListShowOnlyPayorsKeepsPayeePayors) {
    frmPayList w;
    w.Fill(ListRows());
    hands::Show(&w);
    w.flexPayList->setFocus();
    hands::Press(&w, Qt::Key_2, Qt::ControlModifier); // Show Only Payors
    // The list shows the rows below its heading: Adams (a payee) is gone, Baker and Clark stay.
    EXPECT_TRUE(w.flexPayList->isRowHidden(0) || w.flexPayList->rowHeight(0) == 0);
    // Filtered rows are hidden in place and not removed, so the indexes 1 and 2 still mean Baker
    // and Clark.
    EXPECT_GT(w.flexPayList->rowHeight(1), 0);
    EXPECT_GT(w.flexPayList->rowHeight(2), 0);
    hands::Press(&w, Qt::Key_0, Qt::ControlModifier); // All Types
    EXPECT_GT(w.flexPayList->rowHeight(0), 0);
}

// The list answers with the chosen payee's number. Zero and negative values stand for leaving
// without a choice or for a request to the caller.
TEST_F(PayeeWindows, ListAnswers) {
    // O&K on the start row.
    WhenShown<frmPayList>([](frmPayList* w) { EXPECT_TRUE(hands::ClickButton(w, "OK")); });
    // Nothing was clicked but the button, so the start row, Baker with number 9, is the choice.
    EXPECT_EQ(RunPayListWindow(ListRows()), 9);
    // A double click on a data row.
    WhenShown<frmPayList>([](frmPayList* w) { hands::DoubleClickCell(w->flexPayList, 2, 0); });
    // Row 2 counts from 0 here: the third data row, Clark with number 100.
    EXPECT_EQ(RunPayListWindow(ListRows()), 100);
    WhenShown<frmPayList>([](frmPayList* w) {
        w->flexPayList->setFocus();
        hands::Press(w, Qt::Key_U, Qt::ControlModifier);
    });
    // On -1 SelectPayeeList asks for a set range and opens the list again with the rows filtered.
    EXPECT_EQ(RunPayListWindow(ListRows()), -1);
    WhenShown<frmPayList>([](frmPayList* w) {
        w->flexPayList->setFocus();
        hands::Press(w, Qt::Key_F5);
    });
    EXPECT_EQ(RunPayListWindow(ListRows()), -3);
    WhenShown<frmPayList>([](frmPayList* w) { w->close(); });
    EXPECT_EQ(RunPayListWindow(ListRows()), 0);
    WhenShown<frmPayList>([](frmPayList* w) {
        w->flexPayList->setFocus();
        hands::Press(w, Qt::Key_Escape);
    });
    // Esc and closing the frame both give 0, which a caller takes as no choice.
    EXPECT_EQ(RunPayListWindow(ListRows()), 0);
}

// The first run changes the layout and cancels; the second run, a new window, must come up with
// that layout.
TEST_F(PayeeWindows, ListKeepsWidthsAndSortOrder) {
    WhenShown<frmPayList>([](frmPayList* w) {
        // The menu's Hide, Type; the name column's right edge dragged out to 266 pixels.
        hands::ChooseInNextPopup("Hi&de|&Type");
        EXPECT_TRUE(hands::ClickButton(w, "Menu"));
        EXPECT_TRUE(w->flexPayList->isColumnHidden(2));
        QHeaderView* header = w->flexPayList->horizontalHeader();
        // The last pixel inside the first column, where the header lets its right edge be grabbed.
        const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
        // The drag covers just the missing width. For a column 200 wide at position 0 the edge is
        // 199 and the target 265, 66 further, which makes 266.
        const QPoint to(edge + 266 - header->sectionSize(0), header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, to.y()));
        QTest::mouseMove(header->viewport(), to);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
        EXPECT_EQ(header->sectionSize(0), 266);
        hands::ClickHeader(w->flexPayList, 1);
        hands::ClickHeader(w->flexPayList, 1); // number descending: saved as 4
        // Left through Cancel on purpose: widths and sort order are kept even when no payee is
        // chosen.
        EXPECT_TRUE(hands::ClickButton(w, "Cancel"));
    });
    RunPayListWindow(ListRows());
    // The keys count columns from 1, so Type, grid column 2, is ColWidth3. A hidden column is
    // stored as width 0.
    EXPECT_EQ(ReadQMWinIni("Select Payee/Payor", "ColWidth3").trimmed(), "0");
    // Widths are stored in twips, 15 to a pixel: 266 * 15 = 3990.
    EXPECT_EQ(ReadQMWinIni("Select Payee/Payor", "ColWidth1").trimmed(), "3990"); // 266 pixels
    EXPECT_EQ(ReadQMWinIni("Select Payee/Payor", "ColSort2").trimmed(), "4");
    WhenShown<frmPayList>([](frmPayList* w) {
        EXPECT_EQ(w->grid->ColWidth(2), 0);
        // The grid object answers in twips, the view beneath it in pixels, so the same column
        // reads 3990 here and 266 there.
        EXPECT_EQ(w->grid->ColWidth(0), 3990);
        EXPECT_EQ(w->flexPayList->columnWidth(0), 266);
        EXPECT_TRUE(w->flexPayList->isColumnHidden(2));
        // Row 0 of TextMatrix is the heading, so row 1 is the first payee, which is Clark under
        // the restored descending order.
        EXPECT_EQ(w->grid->TextMatrix(1, 1), "100"); // sorted at the first activation
        EXPECT_EQ(w->CurrentNumberText(), "9");      // the start row still selected
        EXPECT_TRUE(hands::ClickButton(w, "OK"));
    });
    // Baker is now the last row, yet the answer is 9: the selection follows the payee and not the
    // row position.
    EXPECT_EQ(RunPayListWindow(ListRows()), 9);
}

// ---- the payee entry box ----

class PayBoxWindow : public PayeeDbTest {};

TEST_P(PayBoxWindow, ModesDecideWhetherAnUnknownNameCloses) {
    Store({{1, "Adams", ""}, {2, "Smith", "Rent"}, {3, "Walker", ""}});
    // Mode 0: the not-found message and the box stays until it is closed.
    prompter.Answer(vb::vbOK);
    WhenShown<frmPayBox>([](frmPayBox* w) {
        // Kind 2, the fifth argument below, changes both labels to suit a payor.
        EXPECT_EQ(w->lblPayBox->text(), "Pa&yor:");
        EXPECT_EQ(w->lblPayFor->text(), "&From:");
        hands::TypeIntoField(w->cboPayBox, "Zed");
        EXPECT_TRUE(hands::ClickButton(w, "cmdPayBox_4"));
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(hands::ClickButton(w, "cmdPayBox_5"));
    });
    QString name, forText;
    // position goes in as the mode and comes back as the search result, so it has to be set again
    // before each call.
    qint32 position = 0;
    EXPECT_EQ(ShowPayBox(name, forText, 0, "Pick", 2, position), 0);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Payor:"));

    // Mode -1: an unknown name closes with OK and the negated insertion position.
    WhenShown<frmPayBox>([](frmPayBox* w) {
        hands::TypeIntoField(w->cboPayBox, "Turner");
        EXPECT_TRUE(hands::ClickButton(w, "cmdPayBox_4"));
    });
    position = -1;
    EXPECT_EQ(ShowPayBox(name, forText, 0, "Pick", 0, position), 1);
    // Turner belongs between Smith at 2 and Walker at 3. It would be inserted at 3, and the
    // negated value says that it was not found.
    EXPECT_EQ(position, -3);
    EXPECT_EQ(name, "Turner");

    // A slash in the name gives the for text; a known payee comes back found.
    WhenShown<frmPayBox>([](frmPayBox* w) {
        hands::TypeIntoField(w->cboPayBox, "smith/re");
        hands::TypeIntoField(w->txtPayFor, "ignored");
        EXPECT_TRUE(hands::ClickButton(w, "cmdPayBox_4"));
    });
    position = -1;
    EXPECT_EQ(ShowPayBox(name, forText, 0, "Pick", 0, position), 1);
    // Prefixes in any case are enough to find Smith/Rent at position 2. The for text after the
    // slash wins over "ignored" in the second field.
    EXPECT_EQ(position, 2);
    EXPECT_EQ(CurPay.Pay_No, 2);
}

TEST_P(PayBoxWindow, NextAfterEditingShowsTheNearestPayee) {
    Store({{1, "Adams", ""}, {2, "Baker", ""}, {3, "Walker", ""}});
    WhenShown<frmPayBox>([](frmPayBox* w) {
        // No payee matches: stepping starts at the neighbour the search stopped at.
        hands::TypeIntoField(w->cboPayBox, "Bz");
        // Bz sorts after Baker and before Walker. The first Next shows Walker itself and does not
        // step past it.
        EXPECT_TRUE(hands::ClickButton(w, "cmdPayBox_3"));
        EXPECT_EQ(w->cboPayBox->currentText(), "Walker");
        EXPECT_TRUE(hands::ClickButton(w, "cmdPayBox_3"));
        EXPECT_EQ(w->cboPayBox->currentText(), "Adams"); // round to the first
        // The focus goes into the combo box's own line edit, to show that Page Down steps from
        // there as Next does: from Adams to Baker.
        QTest::mouseClick(w->cboPayBox->lineEdit(), Qt::LeftButton);
        hands::Press(w, Qt::Key_PageDown);
        EXPECT_EQ(w->cboPayBox->currentText(), "Baker");
        EXPECT_TRUE(hands::ClickButton(w, "cmdPayBox_5"));
    });
    QString name, forText;
    qint32 position = 0;
    EXPECT_EQ(ShowPayBox(name, forText, 0, "Pick", 0, position), 0);
}

MARAVEL_DB_ENGINES(PayBoxWindow);

// ---- rights ----

class PayeeWindowRights : public PayeeWindows {
protected:
    // The base SetUp has to come first, as it points the program directory at the temporary folder
    // into which the profile file is then copied.
    void SetUp() override {
        PayeeWindows::SetUp();
        ResetUserProfiles();
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_SOURCE_DIR "/src/users/Userprofile.ini"),
                                dir.filePath("Userprofile.ini")));
        SetAdminPassword("Boss");
        ASSERT_TRUE(CreateUserProfiles());
        // Drops boxes that the setup itself may have raised, so that LastBox and the queued
        // answers belong to the test alone.
        prompter.Clear();
        AddNewUserColumns();
        tom = EditUserCol();
        SetUserNameofCol(PermissionGrid(), tom, "Tom");
        SetUserDisabledofCol(PermissionGrid(), tom, 0);
    }
    // The current user and the profiles are global; left in place, Tom's missing rights would
    // carry over into later tests.
    void TearDown() override {
        SetCurUser(QString(), 0);
        ResetUserProfiles();
        PayeeWindows::TearDown();
    }
    // Takes one right away from Tom. The offset counts from his first column, so Deny(221, 2)
    // unchecks column tom + 2 in the rows whose column 2 reads 221. Rows without a number there
    // convert to 0 and are passed over.
    void Deny(long function, int offset) {
        vb::FlexGrid& g = PermissionGrid();
        for (int r = 4; r < g.Rows(); ++r)
            if (g.TextMatrix(r, 2).trimmed().toLong() == function)
                g.SetCellChecked(r, int(tom) + offset, vb::flexUnchecked);
    }
    long tom = 0;
};

TEST_F(PayeeWindowRights, WithoutTheAddRightNoNewPayeeWindowOpens) {
    Deny(220, 1);
    SetCurUser("Tom", tom);
    // Only a message is prepared and no window driver: the call must come back without opening the
    // window.
    prompter.Answer(vb::vbOK);
    QString name = "New Co", forText, caption;
    qint16 kind = 2, result = -1;
    ShowChgPayName(1, name, forText, kind, caption, result);
    // A refusal looks like Cancel to the caller: result 0, with name and kind as they were passed
    // in.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(name, "New Co");
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Permission does not allow this user to add new payees.\r\n\r\n"
              "Request user profile for this user to be changed by Administrator.");
}

TEST_F(PayeeWindowRights, WithoutTheNameRightsTheChangeWindowOnlyShows) {
    Deny(221, 2);
    Deny(221, 3);
    Deny(222, 0);
    SetCurUser("Tom", tom);
    WhenShown<frmChgPayName>([](frmChgPayName* w) {
        EXPECT_FALSE(w->cmdChgPayName[8]->isEnabled());
        EXPECT_FALSE(w->cmdChgPayName[1]->isEnabled());
        EXPECT_FALSE(w->cmdChgPayName[5]->isEnabled());
        EXPECT_FALSE(w->cmdChgPayName[3]->isEnabled()); // Periodic Transactions: no View of 222
        // No right to the automatic entries was taken, so their button stays usable while the one
        // for Periodic Transactions does not.
        EXPECT_TRUE(w->cmdChgPayName[7]->isEnabled());
        EXPECT_FALSE(w->txtPayName->isEnabled());
        EXPECT_FALSE(w->fraType->isEnabled());
        // Cancel must keep working, or a user without rights could not leave the window by its
        // button.
        Click(w, 9);
    });
    QString name = "Smith", forText = "Rent", caption;
    qint16 kind = 1, result = -1;
    ShowChgPayName(0, name, forText, kind, caption, result);
    EXPECT_EQ(result, 0);
}
