// The Account Qualifier dialog, the Add Qualifier dialog and the Select Qualifier Table
// window, each driven through its driver as the program runs it.
#include "platform/grid/grid_views.h"
#include "qualifiers/acct_qualifier.h"
#include "qualifiers/qual_table_file.h"
#include "qualifiers/windows/frmAcctQual.h"
#include "qualifiers/windows/frmAddQual.h"
#include "qualifiers/windows/frmEditQualTable.h"
#include "qualifiers/windows/frmQualTableList.h"
#include "qualifiers/windows/qual_dialogs.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace mv;

namespace {

// Fixture for tests that run whole dialogs. A test queues a script on a Driver with Then before it
// calls the function that opens the dialog; the script runs during that call, and the lines after
// the call check what the dialog left in the globals or in its reference arguments. A script must
// end by closing its dialog. Drivers are typed by dialog class, so scripts for nested dialogs can
// be queued in either order.
class QualDialogs : public ::testing::Test {
protected:
    // The filter, its Exclude flag and the remembered lists are global and outlast a test, so they
    // are reset before the loader and the dialog runner are installed. EntityName reappears in the
    // title of the table list window.
    void SetUp() override {
        ResetAcctQualifier();
        ResetAcctQualList();
        ResetAddQualList();
        // The blank item between the two names is deliberate: the first test expects a count of 2
        // to show that it was skipped.
        SetQualifierListLoader([](QualifierList& list) {
            list.Items = {QStringLiteral("JOINT"), QString(), QStringLiteral("SOLE")};
        });
        SetAcctQualDialogRunner(RunAcctQualDialog);
        EntityName = QStringLiteral("ACME");
        GetQualTablePath(path, owner);
    }
    // The tables are written out of name order. The list window sorts them under its header row,
    // so Banks is row 1, Empty row 2 and Funds row 3; the row numbers in the scripts rest on this.
    // A failed ASSERT here leaves only this helper, not the calling test.
    void WriteTables() {
        ASSERT_EQ(WriteQualTableFile(path, {{"Funds", "F*", "G"}, {"Banks", "B1", ""}, {"Empty", "", ""}}), 0);
    }
    dialogtest::Folders folders;
    // Answers queued here are handed to the message boxes in order, and LastBox keeps the text of
    // the latest one. An answer has to be queued before the click that raises its box.
    testsupport::ScopedPrompter prompter;
    QString path, owner;
};

} // namespace

TEST_F(QualDialogs, TypedQualifierIsStoredAndRemembered) {
    dialogtest::Driver<frmAcctQual> drive;
    drive.Then([](frmAcctQual* d) {
        // With no table in use the dialog opens on option 1, the typed qualifier. Button 5, which
        // opens the table editor, stays disabled until option 2 is chosen.
        EXPECT_TRUE(d->optAcctQual[1]->isChecked());
        EXPECT_TRUE(d->cboQualifier->isEnabled());
        EXPECT_FALSE(d->cboTable->isEnabled());
        EXPECT_FALSE(d->cmdAcctQual[5]->isEnabled());
        EXPECT_EQ(d->cboQualifier->count(), 2); // empty slots are not shown
        // The stored form differs from the typed one: the leading slashes go, the inner one stays
        // and letters become capitals, so //a+/b is stored as A+/B.
        d->cboQualifier->setEditText(QStringLiteral("//a+/b"));
        d->chkAcctQual->setChecked(true);
        d->cmdAcctQual[0]->click();
    });
    ShowAcctQualDialog();
    EXPECT_EQ(AcctQualifier, QStringLiteral("A+/B"));
    EXPECT_EQ(AcctQualExclude(), 1);
    // An empty table name marks the filter as typed. The caption is then built from the pattern,
    // with a leading space and the Exclude suffix, whereas a filter from a table is captioned with
    // the bare table name.
    EXPECT_EQ(GetQualTableName(), QString());
    EXPECT_EQ(AcctQualCaption(), QStringLiteral(" A+/B (Exclude)"));
    EXPECT_FALSE(IsAcctQualDlgShown());

    // The next opening shows the pattern and lists it; an empty OK clears the Exclude flag.
    drive.Then([](frmAcctQual* d) {
        EXPECT_EQ(d->cboQualifier->currentText(), QStringLiteral("A+/B"));
        EXPECT_GE(d->cboQualifier->findText(QStringLiteral("A+/B")), 0);
        EXPECT_TRUE(d->chkAcctQual->isChecked());
        // A lone slash is stripped down to nothing, so OK stores no filter. The flag drops to 0
        // although the script never unchecks the Exclude box.
        d->cboQualifier->setEditText(QStringLiteral("/"));
        d->cmdAcctQual[0]->click();
    });
    ShowAcctQualDialog();
    EXPECT_EQ(AcctQualifier, QString());
    EXPECT_EQ(AcctQualExclude(), 0);

    // Cancel stores nothing; typed letters are upper-cased.
    drive.Then([](frmAcctQual* d) {
        d->cboQualifier->setFocus();
        // Real key events are sent because setEditText would bypass the key handling, and the
        // capitals must show while the dialog is still open.
        QTest::keyClicks(d->cboQualifier->lineEdit(), QStringLiteral("xy"));
        EXPECT_EQ(d->cboQualifier->currentText(), QStringLiteral("XY"));
        d->cmdAcctQual[1]->click();
    });
    ShowAcctQualDialog();
    EXPECT_EQ(AcctQualifier, QString());
}

// Two dialogs nest here: the script for the list window runs inside the showPopup call made by the
// script for the qualifier dialog.
TEST_F(QualDialogs, TableChosenFromTheListBecomesTheFilter) {
    WriteTables();
    dialogtest::Driver<frmAcctQual> drive;
    dialogtest::Driver<frmQualTableList> list;
    list.Then([](frmQualTableList* l) {
        EXPECT_EQ(l->windowTitle(), QStringLiteral("Select Qualifier Table - ACME"));
        // Four rows are the header and three tables. Funds comes last by name, and its two
        // qualifiers F* and G are joined with a semicolon in column 1.
        ASSERT_EQ(l->flexTableList->Rows(), 4);
        EXPECT_EQ(l->flexTableList->TextMatrix(1, 0), QStringLiteral("Banks"));
        EXPECT_EQ(l->flexTableList->TextMatrix(3, 1), QStringLiteral("F*;G"));
        EXPECT_EQ(l->flexTableList->TextMatrix(3, 2), QStringLiteral("ACME"));
        l->flexTableList->SetRow(3);
        // Button indexes differ between the windows: in the list, 1 is OK and 2 leaves without a
        // choice, while in both qualifier dialogs 0 is OK and 1 is Cancel.
        l->cmdListBox[1]->click();
    });
    drive.Then([](frmAcctQual* d) {
        d->optAcctQual[2]->setChecked(true);
        EXPECT_TRUE(d->cmdAcctQual[5]->isEnabled());
        // Opening the combo box brings up the Select Qualifier Table window. The call returns once
        // that window has closed, so the chosen name and its qualifiers can be checked on the next
        // lines.
        d->cboTable->showPopup();
        EXPECT_EQ(d->cboTable->currentText(), QStringLiteral("Funds"));
        EXPECT_EQ(d->TableQualifiers, QStringLiteral("F*;G"));
        d->cmdAcctQual[0]->click();
    });
    ShowAcctQualDialog();
    EXPECT_EQ(AcctQualifier, QStringLiteral("F*;G"));
    EXPECT_EQ(GetQualTableName(), QStringLiteral("Funds"));
    EXPECT_EQ(AcctQualCaption(), QStringLiteral("Funds"));

    // Opening again shows the table; Clear and OK empties the filter.
    drive.Then([](frmAcctQual* d) {
        EXPECT_TRUE(d->optAcctQual[2]->isChecked());
        EXPECT_EQ(d->cboTable->currentText(), QStringLiteral("Funds"));
        // The qualifier box stays empty although AcctQualifier holds F*;G, because that pattern
        // came from a table and was not typed.
        EXPECT_EQ(d->cboQualifier->currentText(), QString());
        d->cmdAcctQual[3]->click();
        d->cmdAcctQual[0]->click();
    });
    ShowAcctQualDialog();
    EXPECT_EQ(AcctQualifier, QString());
    EXPECT_EQ(GetQualTableName(), QString());
}

TEST_F(QualDialogs, EditOpensTheEditorAndTakesTheTableAsSaved) {
    WriteTables();
    // The globals are set as an earlier choice of Banks would leave them, B1 being the qualifier
    // WriteTables gave it. The dialog therefore opens on the table option, with button 5 enabled.
    SetQualTableName(QStringLiteral("Banks"));
    AcctQualifier = QStringLiteral("B1");
    dialogtest::Driver<frmAcctQual> drive;
    dialogtest::Driver<frmEditQualTable> editor;
    editor.Then([](frmEditQualTable* e) {
        // The editor's table grid has no header row, so Banks, first by name, is row 0. The
        // qualifier grid has one column per table in the same order, with qualifiers from row 1
        // down: cell (1, 0) is the B1 of Banks.
        EXPECT_EQ(e->grdTables->Row(), 0);
        e->grdQualifiers->SetTextMatrix(1, 0, QStringLiteral("B9"));
        // The cell is written from code and not typed, so the script marks the tables as changed
        // itself before it clicks Save.
        e->SetTablesChanged(true);
        e->cmdEditQualTable[12]->click(); // Save
        e->cmdEditQualTable[13]->click(); // Close
    });
    drive.Then([](frmAcctQual* d) {
        // The click returns after the editor has closed, and the dialog has by then taken B9 in
        // place of the B1 it opened with.
        d->cmdAcctQual[5]->click();
        EXPECT_EQ(d->TableQualifiers, QStringLiteral("B9"));
        d->cmdAcctQual[0]->click();
    });
    ShowAcctQualDialog();
    EXPECT_EQ(AcctQualifier, QStringLiteral("B9"));
}

TEST_F(QualDialogs, AccountListTakesTheAccountsQualifier) {
    // The picker is called from button 4 and hands its choice back through the reference; true
    // means an account was picked. Before the call the dialog puts its own text into
    // AcctQualifier, so the typed jo is seen here as JO.
    SetQualAccountPicker([](QString& qualifier) {
        // The list shows the accounts of what the dialog holds so far.
        EXPECT_EQ(AcctQualifier, QStringLiteral("JO"));
        qualifier = QStringLiteral("JOINT");
        return true;
    });
    dialogtest::Driver<frmAddQual> drive;
    drive.Then([](frmAddQual* d) {
        // A click on a disabled button does nothing in Qt, so the button is enabled first.
        d->cmdAcctQual[4]->setEnabled(true);
        d->cboAcctQual->setEditText(QStringLiteral("jo"));
        d->cmdAcctQual[4]->click();
        EXPECT_EQ(d->cboAcctQual->currentText(), QStringLiteral("JOINT"));
        d->chkAcctQual->setChecked(true);
        d->cmdAcctQual[0]->click();
    });
    QString result;
    ShowAddQualDialog(result);
    EXPECT_EQ(result, QStringLiteral("JOINT"));
    EXPECT_EQ(AcctQualExclude(), 1);
    // The picker is global and SetUp does not clear it. Left installed, it would expect JO in
    // later tests and refer to a script that no longer applies.
    SetQualAccountPicker(nullptr);

    // Cancel gives an empty result.
    drive.Then([](frmAddQual* d) { d->cmdAcctQual[1]->click(); });
    // The result still holds JOINT from the first opening, so an empty string here shows that
    // Cancel overwrites it.
    ShowAddQualDialog(result);
    EXPECT_EQ(result, QString());
}

TEST_F(QualDialogs, TableListWithoutFileOrQualifiers) {
    // No file: the header alone; OK chooses nothing and the caller's list stays.
    dialogtest::Driver<frmQualTableList> list;
    list.Then([](frmQualTableList* l) {
        EXPECT_EQ(l->flexTableList->Rows(), 1);
        l->cmdListBox[1]->click();
    });
    // Both arguments start out filled to tell cleared from untouched. Without a choice the name is
    // emptied and the qualifiers keep their old value, so a caller has to test the name to learn
    // whether a table was chosen.
    QString name = QStringLiteral("Old"), qualifiers = QStringLiteral("Q1");
    SelectQualTable(name, qualifiers);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(qualifiers, QStringLiteral("Q1"));

    // A table without qualifiers asks whether to edit it and stays open.
    WriteTables();
    list.Then([this](frmQualTableList* l) {
        l->flexTableList->SetRow(2); // Empty
        prompter.Answer(vb::vbNo);
        l->cmdListBox[1]->click();
        EXPECT_TRUE(l->isVisible());
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith(QStringLiteral("No qualifiers in selected table:\r\nEmpty")));
        l->cmdListBox[2]->click();
    });
    SelectQualTable(name, qualifiers);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(qualifiers, QStringLiteral("Q1"));
}

TEST_F(QualDialogs, TheCloseBoxAfterARefusedOKChoosesNothing) {
    WriteTables();
    dialogtest::Driver<frmQualTableList> list;
    list.Then([this](frmQualTableList* l) {
        // The view counts rows without the header, so its row 1 is grid row 2, the Empty table.
        // Here OK is refused first and the window is then closed without a button; the refused
        // table must not come back as the choice.
        hands::ClickCell(l->flexTableListView, 1, 0); // Empty
        prompter.Answer(vb::vbNo);
        ASSERT_TRUE(hands::ClickButton(l, "cmdListBox_1"));
        EXPECT_TRUE(l->isVisible());
        l->close(); // the window's close box
    });
    QString name = QStringLiteral("Old"), qualifiers = QStringLiteral("Q1");
    SelectQualTable(name, qualifiers);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith(QStringLiteral("No qualifiers in selected table:\r\nEmpty")));
    EXPECT_EQ(name, QString());
    EXPECT_EQ(qualifiers, QStringLiteral("Q1"));
}

TEST_F(QualDialogs, TableListKeepsItsColumnsAndSort) {
    WriteTables();
    // Setting names count columns from 1 and the grid from 0, so ColWidth1 is the width of column
    // 0. The seeded values carry a leading space, which must not disturb reading them and is gone
    // when they are written back.
    WriteChosenSetting(QMWinIniName(), QStringLiteral("Select Qualifier Table"), QStringLiteral("ColWidth1"),
                       QStringLiteral(" 3000"));
    // A width of 0 is a real setting, a hidden column, and has to survive the round trip instead
    // of being replaced by a default.
    WriteChosenSetting(QMWinIniName(), QStringLiteral("Select Qualifier Table"), QStringLiteral("ColWidth2"),
                       QStringLiteral(" 0"));
    WriteChosenSetting(QMWinIniName(), QStringLiteral("Select Qualifier Table"), QStringLiteral("ColWidth3"),
                       QStringLiteral(" 2600"));
    WriteChosenSetting(QMWinIniName(), QStringLiteral("Select Qualifier Table"), QStringLiteral("ColSort1"),
                       QStringLiteral(" 2"));
    // The table in use is matched without regard to case: banks selects Banks, and the name
    // returned has the spelling of the table file.
    SetQualTableName(QStringLiteral("banks"));
    dialogtest::Driver<frmQualTableList> list;
    list.Then([](frmQualTableList* l) {
        const vb::FlexGrid& g = *l->flexTableList;
        EXPECT_EQ(g.ColWidth(0), 3000);
        EXPECT_EQ(g.ColWidth(1), 0);
        // Sorted descending at the first activation, the table in use still current.
        EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("Funds"));
        // Sorted descending, the rows are Funds, Empty, Banks, so Banks moves from row 1 to row 3.
        // The current row has to follow the table, not the row number, or OK would return another
        // table.
        EXPECT_EQ(g.TextMatrix(g.Row(), 0), QStringLiteral("Banks"));
        l->cmdListBox[1]->click();
    });
    QString name, qualifiers;
    SelectQualTable(name, qualifiers);
    EXPECT_EQ(name, QStringLiteral("Banks"));
    EXPECT_EQ(qualifiers, QStringLiteral("B1"));
    EXPECT_EQ(ReadQMWinIni(QStringLiteral("Select Qualifier Table"), QStringLiteral("ColWidth3")),
              QStringLiteral("2600"));
    EXPECT_EQ(ReadQMWinIni(QStringLiteral("Select Qualifier Table"), QStringLiteral("ColWidth2")), QStringLiteral("0"));
    EXPECT_EQ(ReadQMWinIni(QStringLiteral("Select Qualifier Table"), QStringLiteral("ColSort1")), QStringLiteral("2"));
}

TEST_F(QualDialogs, AfterEditTheHeldListIsTheShownTablesAndDeletedTablesLeaveTheList) {
    WriteTables();
    SetQualTableName(QStringLiteral("Banks"));
    AcctQualifier = QStringLiteral("B1");
    dialogtest::Driver<frmAcctQual> drive;
    dialogtest::Driver<frmQualTableList> list;
    dialogtest::Driver<frmEditQualTable> editor;
    list.Then([](frmQualTableList* l) {
        l->flexTableList->SetRow(3); // Funds
        l->cmdListBox[1]->click();
    });
    editor.Then([](frmEditQualTable* e) {
        // The columns follow name order: Banks 0, Empty 1, Funds 2.
        e->grdQualifiers->SetTextMatrix(1, 2, QStringLiteral("FX")); // Funds' first qualifier
        e->SetTablesChanged(true);
        e->cmdEditQualTable[12]->click();
        e->cmdEditQualTable[13]->click();
    });
    drive.Then([](frmAcctQual* d) {
        d->cboTable->showPopup();
        ASSERT_EQ(d->cboTable->currentText(), QStringLiteral("Funds"));
        d->cmdAcctQual[5]->click();
        // Banks is still the stored filter, but the dialog now shows Funds, so after the edit it
        // must hold the qualifiers of Funds: F* became FX and G stayed.
        EXPECT_EQ(d->TableQualifiers, QStringLiteral("FX;G"));
        d->cmdAcctQual[1]->click();
    });
    ShowAcctQualDialog();

    // The list's Edit removes every table: nothing is left to choose.
    list.Then([](frmQualTableList* l) {
        EXPECT_EQ(l->flexTableList->Rows(), 4);
        // The editor runs inside this click. The list is read again afterwards, which is why the
        // row count falls from 4 to the header alone.
        l->cmdListBox[5]->click();
        EXPECT_EQ(l->flexTableList->Rows(), 1);
        l->cmdListBox[1]->click();
    });
    editor.Then([this](frmEditQualTable* e) {
        // Button 1 asks before it deletes a table, so one Yes is queued per pass. The loop ends
        // because each confirmed deletion takes a row out of a grid that has no header.
        while (e->grdTables->Rows() > 0) {
            prompter.Answer(vb::vbYes);
            e->cmdEditQualTable[1]->click();
        }
        e->cmdEditQualTable[12]->click();
        e->cmdEditQualTable[13]->click();
    });
    QString name = QStringLiteral("x"), qualifiers = QStringLiteral("Q");
    SelectQualTable(name, qualifiers);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(qualifiers, QStringLiteral("Q"));
}

// The keys both qualifier dialogs share: outside the qualifier box C clears the box and the
// Exclude check and gives OK the focus, K answers OK with what the dialog holds, F3 is OK on
// its release and Escape cancels.
TEST_F(QualDialogs, BothDialogsShareTheirLetterAndFunctionKeys) {
    struct Case {
        const char* name;
        Qt::Key finish;
        bool ok;
    };
    const Case cases[] = {{"K", Qt::Key_K, true}, {"F3", Qt::Key_F3, true}, {"Escape", Qt::Key_Escape, false}};
    // Each dialog: C after JOINT and Exclude, then SOLE typed and the finishing key.
    for (const Case& k : cases) {
        for (bool add : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (add ? " Add Qualifier" : " Account Qualifier"));
            // A known old value lets the Escape case show that the stored filter is left alone.
            AcctQualifier = QStringLiteral("OLD");
            bool cleared = false;
            // The widgets are passed as plain Qt types so that one script serves both dialogs,
            // which name their qualifier boxes differently.
            auto drive = [&](QDialog* d, QComboBox* box, QCheckBox* exclude, QPushButton* ok) {
                hands::Show(d);
                box->setEditText(QStringLiteral("JOINT"));
                // The focus must leave the qualifier box first; inside it C would be typed as
                // text. It is moved away again before the finishing key for the same reason.
                exclude->setFocus();
                exclude->setChecked(true);
                hands::Press(d, Qt::Key_C);
                cleared = box->currentText().isEmpty() && !exclude->isChecked() && ok->hasFocus();
                box->setEditText(QStringLiteral("SOLE"));
                exclude->setFocus();
                hands::Press(d, k.finish);
            };
            QString result = QStringLiteral("unset");
            if (add) {
                dialogtest::Driver<frmAddQual> driver;
                driver.Then([&](frmAddQual* d) { drive(d, d->cboAcctQual, d->chkAcctQual, d->cmdAcctQual[0]); });
                ShowAddQualDialog(result);
            } else {
                dialogtest::Driver<frmAcctQual> driver;
                driver.Then([&](frmAcctQual* d) { drive(d, d->cboQualifier, d->chkAcctQual, d->cmdAcctQual[0]); });
                ShowAcctQualDialog();
            }
            EXPECT_TRUE(cleared);
            EXPECT_EQ(AcctQualifier, k.ok ? QStringLiteral("SOLE") : QStringLiteral("OLD"));
            if (add) {
                // The result starts as unset, so Escape is seen to empty it even while
                // AcctQualifier keeps OLD.
                EXPECT_EQ(result, k.ok ? QStringLiteral("SOLE") : QString());
            }
        }
    }
}

// A dialog already on the screen (left up by an earlier run of its driver) is not shown a
// second time: the user is told it is already displayed, and the driver ends cleanly.
TEST_F(QualDialogs, ADialogAlreadyShownSaysSo) {
    {
        // The dialog is shown directly, not through its driver function, and the braces destroy it
        // before the next part.
        frmAcctQual up;
        up.show();
        prompter.Answer(vb::vbOK);
        ShowAcctQualDialog();
        EXPECT_EQ(prompter.LastBox().prompt, "Account Qualifier dialog box is already displayed");
        // The flag is false although the window is still on the screen: it follows the run of the
        // driver function, not the window.
        EXPECT_FALSE(IsAcctQualDlgShown());
    }
    {
        frmAddQual up;
        up.show();
        AcctQualifier = QStringLiteral("KEPT");
        QString result = QStringLiteral("before");
        prompter.Answer(vb::vbOK);
        ShowAddQualDialog(result);
        EXPECT_EQ(prompter.LastBox().prompt, "Add Qualifier dialog box is already displayed");
        // A refused opening counts as no choice: the result is emptied and the stored filter stays
        // as it was.
        EXPECT_EQ(result, "");
        EXPECT_EQ(AcctQualifier, "KEPT");
    }
    // Once they are gone the drivers show them again.
    dialogtest::Driver<frmAddQual> drive;
    drive.Then([](frmAddQual* d) { d->cmdAcctQual[1]->click(); });
    QString result;
    ShowAddQualDialog(result);
    EXPECT_EQ(drive.Shown(), 1);
}
