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
#include "users/user_profiles.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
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

template <class Window> void WhenShown(std::function<void(Window*)> drive) {
    QTimer::singleShot(0, [drive] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<QDialog*>(w); window && window->isVisible())
                if (auto* typed = dynamic_cast<Window*>(window)) return drive(typed);
        ADD_FAILURE() << "window not shown";
    });
}

class PayeeWindows : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        SysSettings[97] = 1;
        SysSettings[47] = 0;
        CurPay = PAYRec();
        CurPay.Pay_No = 12;
        CurPay.Pay_Name = Pad255("Smith");
        CurPay.Pay_For = Pad255("Rent");
        CurPay.PayeePayor = 1;
    }
    QTemporaryDir dir;
    testsupport::ScopedPrompter prompter;
};

void Click(frmChgPayName* w, int i) {
    w->cmdChgPayName[size_t(i)]->click();
}

} // namespace

TEST_F(PayeeWindows, ChangeOrDeleteShowsThePayeeInItsHeadings) {
    WhenShown<frmChgPayName>([](frmChgPayName* w) {
        EXPECT_EQ(w->windowTitle(), "Change or Delete Payee/Payor Name");
        EXPECT_EQ(w->lblChgPayName[0]->text(), "Payee: ");
        EXPECT_EQ(w->lblChgPayName[1]->text(), "Smith");
        EXPECT_EQ(w->lblChgPayName[2]->text(), "For: ");
        EXPECT_EQ(w->lblChgPayName[3]->text(), "Rent(12)");
        EXPECT_EQ(w->lblChgPayName[5]->text(), "&For:");
        EXPECT_TRUE(w->optPayType[1]->isChecked());
        EXPECT_TRUE(w->cmdChgPayName[12]->isEnabled()); // names keep their case: capitals on demand
        EXPECT_TRUE(w->cmdChgPayName[5]->isVisible());
        Click(w, 9);
    });
    QString name = "Smith", forText = "Rent", caption;
    qint16 kind = 1, result = -1;
    ShowChgPayName(0, name, forText, kind, caption, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(caption, "Change or Delete Payee/Payor Name");
}

TEST_F(PayeeWindows, ChangeOrDeleteResultCodes) {
    using Drive = std::function<void(frmChgPayName*)>;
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
             w->optPayType[2]->click();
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
         [](frmChgPayName* w) { QTest::keyClick(w->txtPayName, Qt::Key_PageDown); },
         {},
         6,
         "Smith",
         "Rent",
         1},
        {"Cancel keeps the texts",
         0,
         [](frmChgPayName* w) {
             w->txtPayName->setText("X");
             Click(w, 9);
         },
         {},
         0,
         "Smith",
         "Rent",
         1},
        {"Esc",
         0,
         [](frmChgPayName* w) { QTest::keyClick(w->cmdChgPayName[8], Qt::Key_Escape); },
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
             w->txtPayName->clear();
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
             w->txtPayName->clear();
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
             w->txtPayName->setText("Jones/Home");
             WhenShown<frmAlertB3>([](frmAlertB3* b) { b->cmdAlertB3[1]->click(); });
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
             w->txtPayName->setText("/Jones");
             Click(w, 8);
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
             EXPECT_FALSE(w->cmdChgPayName[1]->isVisible());
             EXPECT_FALSE(w->cmdChgPayName[6]->isVisible());
             EXPECT_EQ(w->windowTitle(), "New Payee/Payor");
             w->txtPayName->setText("New Co");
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
             w->txtPayName->setText("New Co");
             QTest::keyClick(w->txtPayName, Qt::Key_PageDown);
         },
         {},
         6,
         "New Co",
         "",
         1},
        {"new payee with the question",
         1,
         [](frmChgPayName* w) {
             w->txtPayName->setText("New Co");
             Click(w, 8);
         },
         {vb::vbYes},
         8,
         "New Co",
         "",
         1},
    };
    for (const Case& c : cases) {
        prompter.Clear();
        for (int a : c.answers)
            prompter.Answer(a);
        WhenShown<frmChgPayName>(c.drive);
        QString name = c.mode < 1 ? "Smith" : "", forText = c.mode < 1 ? "Rent" : "", caption;
        qint16 kind = 1, result = -1;
        ShowChgPayName(c.mode, name, forText, kind, caption, result);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(forText, c.forText) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
        EXPECT_EQ(prompter.PendingAnswers(), 0u) << c.what;
    }
    EXPECT_EQ(prompter.Boxes().size(), 1u); // the last case's question
    EXPECT_EQ(prompter.LastBox().prompt, "Add new payee/payor:\r\n     New Co");
}

// ---- the Select list ----

namespace {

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
    w.show();
    EXPECT_EQ(w.CurrentRow(), 2);
    w.SortByMenu(1);
    EXPECT_EQ(w.grid->TextMatrix(1, 1), "9"); // numeric: 9 before 10
    EXPECT_EQ(w.grid->TextMatrix(3, 1), "100");
    EXPECT_EQ(w.CurrentNumberText(), "9"); // Baker still selected
    w.SortByMenu(1);
    EXPECT_EQ(w.grid->TextMatrix(1, 1), "100");
    w.PrepareMenu();
    EXPECT_TRUE(w.mnuSortCol[1]->isChecked());
    w.SortByMenu(0);
    w.PrepareMenu();
    EXPECT_FALSE(w.mnuSortCol[1]->isChecked());
    EXPECT_EQ(w.grid->TextMatrix(1, 0), "Adams");
}

TEST_F(PayeeWindows, ListShowOnlyPayorsKeepsPayeePayors) {
    frmPayList w;
    w.Fill(ListRows());
    w.ShowOnly(2);
    EXPECT_EQ(w.grid->RowHeight(1), 0);
    EXPECT_GT(w.grid->RowHeight(2), 0);
    EXPECT_GT(w.grid->RowHeight(3), 0);
    w.ShowOnly(0);
    EXPECT_GT(w.grid->RowHeight(1), 0);
}

TEST_F(PayeeWindows, ListAnswers) {
    // O&K on the start row.
    WhenShown<frmPayList>([](frmPayList* w) { w->cmdListBox[1]->click(); });
    EXPECT_EQ(RunPayListWindow(ListRows()), 9);
    // A double click on a data row.
    WhenShown<frmPayList>([](frmPayList* w) {
        const QModelIndex cell = w->flexPayList->model()->index(2, 0);
        w->flexPayList->setCurrentIndex(cell);
        emit w->flexPayList->doubleClicked(cell);
    });
    EXPECT_EQ(RunPayListWindow(ListRows()), 100);
    WhenShown<frmPayList>(
        [](frmPayList* w) { QTest::keyClick(w->flexPayList, Qt::Key_U, Qt::ControlModifier); });
    EXPECT_EQ(RunPayListWindow(ListRows()), -1);
    WhenShown<frmPayList>([](frmPayList* w) { QTest::keyClick(w->flexPayList, Qt::Key_F5); });
    EXPECT_EQ(RunPayListWindow(ListRows()), -3);
    WhenShown<frmPayList>([](frmPayList* w) { w->close(); });
    EXPECT_EQ(RunPayListWindow(ListRows()), 0);
    WhenShown<frmPayList>([](frmPayList* w) { QTest::keyClick(w->flexPayList, Qt::Key_Escape); });
    EXPECT_EQ(RunPayListWindow(ListRows()), 0);
}

TEST_F(PayeeWindows, ListKeepsWidthsAndSortOrder) {
    WhenShown<frmPayList>([](frmPayList* w) {
        w->HideColumn(2);
        w->grid->SetColWidth(0, 4000);
        w->SortByMenu(1);
        w->SortByMenu(1); // number descending: saved as 4
        w->cmdListBox[2]->click();
    });
    RunPayListWindow(ListRows());
    EXPECT_EQ(ReadQMWinIni("Select Payee/Payor", "ColWidth3").trimmed(), "0");
    EXPECT_EQ(ReadQMWinIni("Select Payee/Payor", "ColSort2").trimmed(), "4");
    WhenShown<frmPayList>([](frmPayList* w) {
        EXPECT_EQ(w->grid->ColWidth(2), 0);
        EXPECT_EQ(w->grid->ColWidth(0), 4000);
        EXPECT_EQ(w->grid->TextMatrix(1, 1), "100"); // sorted at the first activation
        EXPECT_EQ(w->CurrentNumberText(), "9");      // the start row still selected
        w->cmdListBox[1]->click();
    });
    EXPECT_EQ(RunPayListWindow(ListRows()), 9);
}

// ---- the payee entry box ----

class PayBoxWindow : public PayeeDbTest {};

TEST_P(PayBoxWindow, ModesDecideWhetherAnUnknownNameCloses) {
    Store({{1, "Adams", ""}, {2, "Smith", "Rent"}, {3, "Walker", ""}});
    // Mode 0: the not-found message and the box stays until it is closed.
    prompter.Answer(vb::vbOK);
    WhenShown<frmPayBox>([](frmPayBox* w) {
        EXPECT_EQ(w->lblPayBox->text(), "Pa&yor:");
        EXPECT_EQ(w->lblPayFor->text(), "&From:");
        w->cboPayBox->setEditText("Zed");
        w->cmdPayBox[4]->click();
        EXPECT_TRUE(w->isVisible());
        w->cmdPayBox[5]->click();
    });
    QString name, forText;
    qint32 position = 0;
    EXPECT_EQ(ShowPayBox(name, forText, 0, "Pick", 2, position), 0);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Payor:"));

    // Mode -1: an unknown name closes with OK and the negated insertion position.
    WhenShown<frmPayBox>([](frmPayBox* w) {
        w->cboPayBox->setEditText("Turner");
        w->cmdPayBox[4]->click();
    });
    position = -1;
    EXPECT_EQ(ShowPayBox(name, forText, 0, "Pick", 0, position), 1);
    EXPECT_EQ(position, -3);
    EXPECT_EQ(name, "Turner");

    // A slash in the name gives the for text; a known payee comes back found.
    WhenShown<frmPayBox>([](frmPayBox* w) {
        w->cboPayBox->setEditText("smith/re");
        w->txtPayFor->setText("ignored");
        w->cmdPayBox[4]->click();
    });
    position = -1;
    EXPECT_EQ(ShowPayBox(name, forText, 0, "Pick", 0, position), 1);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(CurPay.Pay_No, 2);
}

TEST_P(PayBoxWindow, NextAfterEditingShowsTheNearestPayee) {
    Store({{1, "Adams", ""}, {2, "Baker", ""}, {3, "Walker", ""}});
    WhenShown<frmPayBox>([](frmPayBox* w) {
        // No payee matches: stepping starts at the neighbour the search stopped at.
        w->cboPayBox->setEditText("Bz");
        w->cmdPayBox[3]->click();
        EXPECT_EQ(w->cboPayBox->currentText(), "Walker");
        w->cmdPayBox[3]->click();
        EXPECT_EQ(w->cboPayBox->currentText(), "Adams"); // round to the first
        QTest::keyClick(w->cboPayBox->lineEdit(), Qt::Key_PageDown);
        EXPECT_EQ(w->cboPayBox->currentText(), "Baker");
        w->cmdPayBox[5]->click();
    });
    QString name, forText;
    qint32 position = 0;
    EXPECT_EQ(ShowPayBox(name, forText, 0, "Pick", 0, position), 0);
}

MARAVEL_DB_ENGINES(PayBoxWindow);

// ---- rights ----

class PayeeWindowRights : public PayeeWindows {
protected:
    void SetUp() override {
        PayeeWindows::SetUp();
        ResetUserProfiles();
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_SOURCE_DIR "/src/users/Userprofile.ini"),
                                dir.filePath("Userprofile.ini")));
        SetAdminPassword("Boss");
        ASSERT_TRUE(CreateUserProfiles());
        prompter.Clear();
        AddNewUserColumns();
        tom = EditUserCol();
        SetUserNameofCol(PermissionGrid(), tom, "Tom");
        SetUserDisabledofCol(PermissionGrid(), tom, 0);
    }
    void TearDown() override {
        SetCurUser(QString(), 0);
        ResetUserProfiles();
        PayeeWindows::TearDown();
    }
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
    prompter.Answer(vb::vbOK);
    QString name = "New Co", forText, caption;
    qint16 kind = 2, result = -1;
    ShowChgPayName(1, name, forText, kind, caption, result);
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
        EXPECT_TRUE(w->cmdChgPayName[7]->isEnabled());
        EXPECT_FALSE(w->txtPayName->isEnabled());
        EXPECT_FALSE(w->fraType->isEnabled());
        w->cmdChgPayName[9]->click();
    });
    QString name = "Smith", forText = "Rent", caption;
    qint16 kind = 1, result = -1;
    ShowChgPayName(0, name, forText, kind, caption, result);
    EXPECT_EQ(result, 0);
}
