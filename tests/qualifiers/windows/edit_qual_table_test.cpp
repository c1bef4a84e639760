// The qualifier-table editor driven as the user drives it: the table commands, the qualifier
// commands, Save and closing, and Find and Replace across the tables' columns.
#include "platform/grid/grid_views.h"
#include "qualifiers/acct_qualifier.h"
#include "qualifiers/qual_table_file.h"
#include "qualifiers/windows/frmAddQual.h"
#include "qualifiers/windows/frmEditQualTable.h"
#include "qualifiers/windows/qual_dialogs.h"
#include "shell/globals.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"
#include "ui/toolkit/frmFind.h"
#include "ui/toolkit/frmReplace.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace mv;

namespace {

class EditQualTable : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAcctQualifier();
        ResetAddQualList();
        SetQualifierListLoader([](QualifierList& list) {
            list.Items = {QStringLiteral("JOINT"), QStringLiteral("B1")};
        });
        frmEditQualTable::ResetSearchState();
        EntityName = QStringLiteral("ACME");
        GetQualTablePath(path, owner);
        // Written in another order than the names: the editor shows them sorted.
        ASSERT_EQ(WriteQualTableFile(path, {{"Funds", "F*", "", ""}, {"Banks", "B1", "B2", "B3"}}), 0);
    }
    std::unique_ptr<frmEditQualTable> Open() {
        auto w = std::make_unique<frmEditQualTable>();
        w->show();
        return w;
    }
    static QStringList Column(const frmEditQualTable& w, int t) {
        QStringList cells;
        for (int r = 1; r < w.grdQualifiers->Rows(); ++r)
            cells << w.grdQualifiers->TextMatrix(r, t);
        return cells;
    }
    static QString FileText(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    QString path, owner;
};

} // namespace

TEST_F(EditQualTable, OpensOnTheTableInUseWithTheFileSorted) {
    SetQualTableName(QStringLiteral("funds"));
    auto w = Open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Edit Qualifier Table - ACME"));
    ASSERT_EQ(w->grdTables->Rows(), 2);
    EXPECT_EQ(w->grdTables->TextMatrix(0, 0), QStringLiteral("Banks"));
    EXPECT_EQ(w->grdQualifiers->TextMatrix(0, 1), QStringLiteral("Funds"));
    EXPECT_EQ(w->grdTables->Row(), 1);
    EXPECT_EQ(w->grdQualifiers->Col(), 1);
    EXPECT_TRUE(w->grdQualifiers->ColHidden(0));
    EXPECT_TRUE(w->grdQualifiers->RowHidden(2)); // Funds has one qualifier
    EXPECT_FALSE(w->cmdEditQualTable[12]->isEnabled());
    EXPECT_FALSE(w->cmdEditQualTable[4]->isVisible());
}

TEST_F(EditQualTable, NewCopyRenameDelete) {
    auto w = Open();
    // New, then a duplicate in another case and a name that would split the row.
    prompter.Input(QStringLiteral("Cash"));
    w->cmdEditQualTable[0]->click();
    ASSERT_EQ(w->grdTables->Rows(), 3);
    EXPECT_EQ(w->grdTables->TextMatrix(2, 0), QStringLiteral("Cash"));
    EXPECT_EQ(w->grdQualifiers->TextMatrix(0, 2), QStringLiteral("Cash"));
    EXPECT_TRUE(w->TablesChanged);
    EXPECT_TRUE(w->cmdEditQualTable[12]->isEnabled());
    EXPECT_EQ(prompter.Inputs().back().title, QStringLiteral("New Qualifier Table"));
    prompter.Input(QStringLiteral("banks")).Answer(1);
    w->cmdEditQualTable[0]->click();
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith(QStringLiteral("Duplicate table name:\r\n\tbanks")));
    prompter.Input(QStringLiteral("A;B")).Answer(1);
    w->cmdEditQualTable[0]->click();
    EXPECT_EQ(w->grdTables->Rows(), 3);

    // Copy Banks: same qualifiers, same order, at the end, selected.
    w->grdTables->MoveCurrentCell(0, 0);
    prompter.Input(QStringLiteral("Banks 2"));
    w->cmdEditQualTable[3]->click();
    ASSERT_EQ(w->grdTables->Rows(), 4);
    EXPECT_EQ(w->grdTables->Row(), 3);
    EXPECT_EQ(Column(*w, 3).mid(0, 3), (QStringList{"B1", "B2", "B3"}));
    EXPECT_TRUE(prompter.Inputs().back().prompt.contains(QStringLiteral("\tBanks\r\nto:")));

    // Rename in place: a change of case is taken, another table's name is refused.
    EXPECT_TRUE(w->grdTables->UserEdit(0, 0, QStringLiteral("BANKS")));
    EXPECT_EQ(w->grdQualifiers->TextMatrix(0, 0), QStringLiteral("BANKS"));
    EXPECT_FALSE(w->grdTables->UserEdit(0, 0, QStringLiteral("funds")));
    EXPECT_FALSE(w->grdTables->UserEdit(0, 0, QString()));
    EXPECT_EQ(w->grdTables->TextMatrix(0, 0), QStringLiteral("BANKS"));

    // Delete Funds (row 1): the columns on its right move left.
    w->grdTables->MoveCurrentCell(1, 0);
    prompter.Answer(vb::vbNo);
    w->cmdEditQualTable[1]->click();
    EXPECT_EQ(w->grdTables->Rows(), 4);
    prompter.Answer(vb::vbYes);
    w->cmdEditQualTable[1]->click();
    EXPECT_EQ(prompter.LastBox().title, QStringLiteral("Delete Qualifer Table"));
    // The question has its Help button, which opens the delete topic.
    EXPECT_TRUE(prompter.LastBox().style & vb::vbMsgBoxHelpButton);
    EXPECT_EQ(prompter.LastBox().helpContext, 1804);
    ASSERT_EQ(w->grdTables->Rows(), 3);
    ASSERT_EQ(w->grdQualifiers->Cols(), 3);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(w->grdQualifiers->TextMatrix(0, t), w->grdTables->TextMatrix(t, 0));

    // Deleting every table disables Copy, Rename and Delete.
    while (w->grdTables->Rows() > 0) {
        prompter.Answer(vb::vbYes);
        w->cmdEditQualTable[1]->click();
    }
    EXPECT_FALSE(w->cmdEditQualTable[1]->isEnabled());
    EXPECT_FALSE(w->cmdEditQualTable[2]->isEnabled());
    EXPECT_FALSE(w->cmdEditQualTable[3]->isEnabled());
    EXPECT_TRUE(w->cmdEditQualTable[0]->isEnabled());
    // Saved, the file has no rows and reads as no tables.
    w->cmdEditQualTable[12]->click();
    EXPECT_EQ(FileText(path), QString());
}

TEST_F(EditQualTable, AddRemoveEditMoveSort) {
    AcctQualifier = QStringLiteral("KEPT");
    auto w = Open();
    vb::FlexGrid& g = *w->grdQualifiers;
    ASSERT_EQ(g.Col(), 0);
    g.MoveCurrentCell(2, 0); // on B2
    dialogtest::Driver<frmAddQual> add;
    add.Then([](frmAddQual* d) {
        EXPECT_EQ(d->cboAcctQual->currentText(), QStringLiteral("KEPT"));
        d->cboAcctQual->setEditText(QStringLiteral("/new"));
        d->cmdAcctQual[0]->click();
    });
    w->cmdEditQualTable[5]->click();
    EXPECT_EQ(Column(*w, 0), (QStringList{"B1", "B2", "NEW", "B3"}));
    EXPECT_EQ(g.Rows(), 5); // the full column grew the grid; Funds got an empty cell
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(AcctQualifier, QStringLiteral("KEPT"));

    // A duplicate in another case is refused with a box.
    add.Then([](frmAddQual* d) {
        d->cboAcctQual->setEditText(QStringLiteral("b1"));
        d->cmdAcctQual[0]->click();
    });
    prompter.Answer(1);
    w->cmdEditQualTable[5]->click();
    EXPECT_TRUE(prompter.LastBox().prompt.endsWith(QStringLiteral("already exists in qualifier table")));
    // A pattern of two parts would come back as two qualifiers: refused.
    add.Then([](frmAddQual* d) {
        d->cboAcctQual->setEditText(QStringLiteral("X;Y"));
        d->cmdAcctQual[0]->click();
    });
    prompter.Answer(1);
    w->cmdEditQualTable[5]->click();
    EXPECT_EQ(Column(*w, 0), (QStringList{"B1", "B2", "NEW", "B3"}));

    // Remove the middle one closes the gap.
    g.MoveCurrentCell(2, 0);
    w->cmdEditQualTable[6]->click();
    EXPECT_EQ(Column(*w, 0), (QStringList{"B1", "NEW", "B3", ""}));
    EXPECT_TRUE(g.RowHidden(4));

    // Move Up and Down.
    g.MoveCurrentCell(3, 0);
    w->cmdEditQualTable[7]->click();
    EXPECT_EQ(Column(*w, 0), (QStringList{"B1", "B3", "NEW", ""}));
    EXPECT_EQ(g.Row(), 2);
    w->cmdEditQualTable[8]->click();
    EXPECT_EQ(Column(*w, 0), (QStringList{"B1", "NEW", "B3", ""}));

    // Edit in place: a duplicate is refused, a new text taken.
    EXPECT_FALSE(g.UserEdit(2, 0, QStringLiteral("b3")));
    EXPECT_FALSE(g.UserEdit(2, 0, QStringLiteral("A;B")));
    EXPECT_TRUE(g.UserEdit(2, 0, QStringLiteral("a")));

    // Sort: a, B1, B3 without regard to case, the cursor stays on its qualifier.
    g.MoveCurrentCell(3, 0);
    w->SetTablesChanged(false);
    w->cmdEditQualTable[9]->click();
    EXPECT_EQ(Column(*w, 0), (QStringList{"a", "B1", "B3", ""}));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_TRUE(w->TablesChanged);

    // Save writes every table, the shorter row padded.
    SetQualTableName(QStringLiteral("BANKS"));
    w->cmdEditQualTable[12]->click();
    EXPECT_FALSE(w->TablesChanged);
    EXPECT_EQ(FileText(path), QStringLiteral("Banks;a;B1;B3;\rFunds;F*;;;\r"));
    EXPECT_EQ(AcctQualifier, QStringLiteral("a;B1;B3"));
}

TEST_F(EditQualTable, FailedSaveKeepsTheChangesAndTheWindow) {
    auto w = Open();
    prompter.Input(QStringLiteral("Cash"));
    w->cmdEditQualTable[0]->click();
    w->QualFilePath = folders.dir.filePath(QStringLiteral("no-such-folder/ACME.aqt"));
    prompter.Answer(vb::vbYes).Answer(vb::vbAbort);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->TablesChanged);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith(QStringLiteral("Error Saving Data from Qualifier Table file:")));
    // Cancel keeps it open; No closes without writing.
    prompter.Answer(vb::vbCancel);
    EXPECT_FALSE(w->close());
    prompter.Answer(vb::vbNo);
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(FileText(path).contains(QStringLiteral("Cash")));
}

TEST_F(EditQualTable, PasteRefusesSeparators) {
    auto w = Open();
    w->grdQualifiers->MoveCurrentCell(1, 0);
    ClipboardSetText(QStringLiteral("X;Y"));
    prompter.Answer(1);
    w->grdQualifiersView->setFocus();
    QTest::keyClick(w->grdQualifiersView, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->grdQualifiers->TextMatrix(1, 0), QStringLiteral("B1"));
    ClipboardSetText(QStringLiteral("P1"));
    QTest::keyClick(w->grdQualifiersView, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->grdQualifiers->TextMatrix(1, 0), QStringLiteral("P1"));
    EXPECT_TRUE(w->TablesChanged);
}

TEST_F(EditQualTable, FindGoesOnIntoTheTablesOnTheRight) {
    auto w = Open();
    ASSERT_EQ(w->grdQualifiers->Col(), 0);
    dialogtest::Driver<frmFind> find;
    find.Then([](frmFind* d) {
        d->cboFind->setEditText(QStringLiteral("f*"));
        d->cmdFind[0]->click();
    });
    // Find Next before any Find runs Find.
    w->RunQualSearch(3, QStringLiteral("Find"));
    EXPECT_EQ(w->grdQualifiers->Col(), 1);
    EXPECT_EQ(w->grdQualifiers->Row(), 1);
    EXPECT_FALSE(w->grdQualifiers->ColHidden(1));
    EXPECT_TRUE(w->grdQualifiers->ColHidden(0));
    EXPECT_EQ(w->grdTables->Row(), 0); // the table list keeps its row
}

TEST_F(EditQualTable, ReplaceAllAcrossTablesEnablesSave) {
    auto w = Open();
    dialogtest::Driver<frmReplace> replace;
    replace.Then([](frmReplace* d) {
        d->cboReplace[0]->setEditText(QStringLiteral("B"));
        d->cboReplace[1]->setEditText(QStringLiteral("K"));
        d->cmdReplace[4]->click();
    });
    prompter.Answer(vb::vbYes).Answer(1); // replace all?  then the count
    w->cmdEditQualTable[10]->click();
    EXPECT_EQ(Column(*w, 0), (QStringList{"K1", "K2", "K3"}));
    EXPECT_TRUE(w->cmdEditQualTable[12]->isEnabled());

    // A replacement that would split a cell is put back.
    w->SetTablesChanged(false);
    w->grdQualifiers->MoveCurrentCell(1, 0);
    replace.Then([](frmReplace* d) {
        d->cboReplace[0]->setEditText(QStringLiteral("K"));
        d->cboReplace[1]->setEditText(QStringLiteral("X;"));
        d->cmdReplace[4]->click();
    });
    prompter.Answer(vb::vbYes).Answer(1).Answer(1);
    w->cmdEditQualTable[10]->click();
    EXPECT_EQ(Column(*w, 0), (QStringList{"K1", "K2", "K3"}));
    EXPECT_FALSE(w->TablesChanged);
    EXPECT_TRUE(prompter.LastBox().prompt.contains(QStringLiteral("were not made")));
}

TEST_F(EditQualTable, InPlaceEditEndsOnDownAndADuplicateStaysInEdit) {
    auto w = Open();
    vb::FlexGrid& g = *w->grdQualifiers;
    g.MoveCurrentCell(1, 0);
    w->SyncViews();
    w->cmdEditQualTable[16]->click(); // Edit
    auto* editor = w->grdQualifiersView->viewport()->findChild<QLineEdit*>(QStringLiteral("QualCellEditor"));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("b2"));
    QTest::keyClick(editor, Qt::Key_Down);
    QApplication::processEvents();
    // A duplicate (another case) is refused: the cell keeps its text and opens again.
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("B1"));
    EXPECT_FALSE(w->TablesChanged);
    QLineEdit* again = nullptr;
    for (QLineEdit* e : w->grdQualifiersView->viewport()->findChildren<QLineEdit*>(QStringLiteral("QualCellEditor")))
        if (e->isVisible()) again = e;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), QStringLiteral("b2"));
    // ";" cannot be typed.
    again->selectAll();
    QTest::keyClicks(again, QStringLiteral("Z;9"));
    EXPECT_EQ(again->text(), QStringLiteral("Z9"));
    QTest::keyClick(again, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("Z9"));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_TRUE(w->TablesChanged);
}

namespace {

// Counts the cell editors a view opens (each one is a new child of its viewport).
class EditorCount : public QObject {
public:
    explicit EditorCount(QAbstractItemView* view) { view->viewport()->installEventFilter(this); }
    int opened = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ChildAdded) ++opened;
        return false;
    }
};

bool EditorInSight(QAbstractItemView* view) {
    QWidget* editor = hands::CellEditor(view);
    return editor && editor->isVisible() && editor->height() > 0 &&
           view->viewport()->rect().intersects(editor->geometry());
}

} // namespace

// Deleting a table while a row below the next table's last qualifier is current: the next
// table is shown on a qualifier the user can see, Edit opens that one, and a text the table
// already holds is refused without the editor opening itself over and over.
TEST_F(EditQualTable, AfterADeleteTheCurrentQualifierIsOneShownAndARefusedEditEnds) {
    ASSERT_EQ(WriteQualTableFile(path, {{"Banks", "B1", "B2", "B3"}, {"Funds", "F1", "F2", ""}}), 0);
    auto w = Open();
    hands::Show(w.get());
    vb::FlexGrid& g = *w->grdQualifiers;
    hands::ClickCell(w->grdQualifiersView, 2, 0); // B3
    ASSERT_EQ(g.Row(), 3);
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_1"));
    ASSERT_EQ(w->grdTables->Rows(), 1);
    ASSERT_EQ(g.TextMatrix(0, 0), QStringLiteral("Funds"));
    // The nearest qualifier shown: F2, the table's last.
    EXPECT_EQ(g.Row(), 2);
    EXPECT_FALSE(g.RowHidden(g.Row()));
    EXPECT_EQ(w->grdQualifiersView->currentIndex().row(), 1);

    EditorCount editors(w->grdQualifiersView);
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_16"));
    ASSERT_TRUE(EditorInSight(w->grdQualifiersView));
    // F1 is in the table already: refused, the editor opens once more with what was typed.
    QTest::keyClick(hands::CellEditor(w->grdQualifiersView), Qt::Key_A, Qt::ControlModifier);
    hands::Type(w.get(), QStringLiteral("f1"));
    hands::Press(w.get(), Qt::Key_Return);
    for (int i = 0; i < 20; ++i)
        hands::Settle();
    EXPECT_LE(editors.opened, 2);
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("F2"));
    // Escape gives it up; a new text goes into the qualifier the user sees.
    hands::Press(w.get(), Qt::Key_Escape);
    hands::Settle();
    EXPECT_EQ(hands::CellEditor(w->grdQualifiersView), nullptr);
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_16"));
    ASSERT_TRUE(EditorInSight(w->grdQualifiersView));
    QTest::keyClick(hands::CellEditor(w->grdQualifiersView), Qt::Key_A, Qt::ControlModifier);
    hands::Type(w.get(), QStringLiteral("F9"));
    hands::Press(w.get(), Qt::Key_Return);
    hands::Settle();
    EXPECT_EQ(Column(*w, 0), (QStringList{"F1", "F9", ""}));
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_12"));
    EXPECT_EQ(FileText(path), QStringLiteral("Funds;F1;F9;\r"));
}

// A qualifier that cannot be seen is never edited, by the button or by the menu entry.
TEST_F(EditQualTable, EditRefusesAQualifierOutOfSight) {
    ASSERT_EQ(WriteQualTableFile(path, {{"Banks", "B1", "B2", "B3"}, {"Funds", "F1", "", ""}}), 0);
    auto w = Open();
    hands::Show(w.get());
    vb::FlexGrid& g = *w->grdQualifiers;
    hands::ClickCell(w->grdTablesView, 1, 0); // Funds: rows 2 and 3 hidden
    ASSERT_EQ(g.Col(), 1);
    // Whatever put the current row out of sight (here the grid itself), Edit does nothing.
    g.SetRow(3);
    ASSERT_TRUE(g.RowHidden(3));
    w->UpdateQualifierCommands();
    EXPECT_FALSE(w->cmdEditQualTable[16]->isEnabled());
    w->ClickButton(16);
    EXPECT_EQ(hands::CellEditor(w->grdQualifiersView), nullptr);
    // The command itself moved the current row onto the qualifier shown.
    EXPECT_EQ(g.Row(), 1);
    EXPECT_TRUE(w->cmdEditQualTable[16]->isEnabled());
}

// A refused edit opens again once with what was typed; when that editor then closes without
// the user typing in it (a click on another qualifier) it is not opened again: the edit ends
// and the cell keeps its text.
TEST_F(EditQualTable, ARefusedEditOpensAgainAtMostOnceWithoutTheUser) {
    ASSERT_EQ(WriteQualTableFile(path, {{"Banks", "B1", "B2", "B3"}, {"Funds", "F1", "F2", ""}}), 0);
    auto w = Open();
    hands::Show(w.get());
    vb::FlexGrid& g = *w->grdQualifiers;
    hands::ClickCell(w->grdQualifiersView, 0, 0); // B1
    EditorCount editors(w->grdQualifiersView);
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_16"));
    QTest::keyClick(hands::CellEditor(w->grdQualifiersView), Qt::Key_A, Qt::ControlModifier);
    hands::Type(w.get(), QStringLiteral("b3"));
    hands::Press(w.get(), Qt::Key_Return);
    hands::Settle();
    ASSERT_EQ(editors.opened, 2);
    ASSERT_NE(hands::CellEditor(w->grdQualifiersView), nullptr);
    hands::ClickCell(w->grdQualifiersView, 1, 0); // B2
    for (int i = 0; i < 20; ++i)
        hands::Settle();
    EXPECT_EQ(editors.opened, 2);
    EXPECT_EQ(hands::CellEditor(w->grdQualifiersView), nullptr);
    EXPECT_EQ(Column(*w, 0), (QStringList{"B1", "B2", "B3"}));
    EXPECT_EQ(g.Row(), 2);
    EXPECT_FALSE(w->TablesChanged);
    // Typed in again, the refused text opens the editor once more: the user is editing.
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_16"));
    QTest::keyClick(hands::CellEditor(w->grdQualifiersView), Qt::Key_A, Qt::ControlModifier);
    hands::Type(w.get(), QStringLiteral("b1"));
    hands::Press(w.get(), Qt::Key_Return);
    hands::Settle();
    ASSERT_NE(hands::CellEditor(w->grdQualifiersView), nullptr);
    hands::Press(w.get(), Qt::Key_End);
    hands::Type(w.get(), QStringLiteral("0"));
    hands::Press(w.get(), Qt::Key_Return);
    hands::Settle();
    EXPECT_EQ(Column(*w, 0), (QStringList{"B1", "b10", "B3"}));
    EXPECT_EQ(editors.opened, 4);
}

// Enter ends a cell edit and nothing more: Save, the window's default button, is not pressed
// with it, so the file keeps what was saved until the user saves. A table takes a new name
// that no other table has.
TEST_F(EditQualTable, EnterEndsACellEditWithoutSaving) {
    auto w = Open();
    hands::Show(w.get());
    prompter.Input(QStringLiteral("Cash"));
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_0"));
    ASSERT_TRUE(w->cmdEditQualTable[12]->isEnabled());
    const QString before = FileText(path);
    // A table renamed in place, then a qualifier edited in place, each ended with Enter.
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_2"));
    ASSERT_NE(hands::CellEditor(w->grdTablesView), nullptr);
    QTest::keyClick(hands::CellEditor(w->grdTablesView), Qt::Key_A, Qt::ControlModifier);
    hands::Type(w.get(), QStringLiteral("Trust"));
    hands::Press(w.get(), Qt::Key_Return);
    hands::Settle();
    EXPECT_EQ(w->grdTables->TextMatrix(2, 0), QStringLiteral("Trust"));
    hands::ClickCell(w->grdTablesView, 0, 0); // Banks
    hands::ClickCell(w->grdQualifiersView, 1, 0); // B2
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_16"));
    QTest::keyClick(hands::CellEditor(w->grdQualifiersView), Qt::Key_A, Qt::ControlModifier);
    hands::Type(w.get(), QStringLiteral("B7"));
    hands::Press(w.get(), Qt::Key_Enter);
    hands::Settle();
    EXPECT_EQ(Column(*w, 0), (QStringList{"B1", "B7", "B3"}));
    EXPECT_EQ(FileText(path), before);
    EXPECT_TRUE(w->TablesChanged);
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_12"));
    EXPECT_EQ(FileText(path), QStringLiteral("Banks;B1;B7;B3\rFunds;F*;;\rTrust;;;\r"));
}

// Clicks on the labels as the desktop delivers them (the button down while the window lays
// itself out again): "Qualifiers in Table:" shows every table or the current one, a table
// chosen meanwhile is shown with the others, and nothing typed before is lost.
TEST_F(EditQualTable, ClickingTheLabelsNeverLosesTheWindow) {
    for (const bool oneTable : {true, false}) {
        SCOPED_TRACE(oneTable ? "one table" : "two tables");
        if (oneTable) ASSERT_EQ(WriteQualTableFile(path, {{"Banks", "B1", "B2", "B3"}}), 0);
        auto w = Open();
        hands::Show(w.get());
        vb::FlexGrid& g = *w->grdQualifiers;
        hands::ClickCell(w->grdQualifiersView, 0, 0);
        ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_16"));
        QTest::keyClick(hands::CellEditor(w->grdQualifiersView), Qt::Key_A, Qt::ControlModifier);
        hands::Type(w.get(), QStringLiteral("B9"));
        hands::Press(w.get(), Qt::Key_Return);
        hands::Settle();
        for (int label : {0, 1, 0, 1, 1}) {
            hands::ClickAsTheDesktop(w->lblEditQualTable[size_t(label)]);
            hands::Settle();
        }
        EXPECT_TRUE(w->ShowAllTables);
        for (int t = 0; t < g.Cols(); ++t)
            EXPECT_FALSE(g.ColHidden(t)) << t;
        hands::ClickCell(w->grdTablesView, w->grdTables->Rows() - 1, 0);
        hands::Settle();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("B9"));
        EXPECT_TRUE(w->TablesChanged);
        w->TablesChanged = false;
        if (oneTable) ASSERT_EQ(WriteQualTableFile(path, {{"Funds", "F*", "", ""}, {"Banks", "B1", "B2", "B3"}}), 0);
    }
}

// Remove moves every qualifier below up one row: a qualifier edited to nothing above it never
// leaves the last one twice.
TEST_F(EditQualTable, RemoveNextToAClearedQualifierLeavesEachQualifierOnce) {
    auto w = Open();
    hands::Show(w.get());
    ASSERT_EQ(Column(*w, 0), (QStringList{"B1", "B2", "B3"}));
    hands::ClickCell(w->grdQualifiersView, 1, 0); // B2
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_16"));
    QTest::keyClick(hands::CellEditor(w->grdQualifiersView), Qt::Key_A, Qt::ControlModifier);
    hands::Press(w.get(), Qt::Key_Backspace);
    hands::Press(w.get(), Qt::Key_Return);
    hands::Settle();
    ASSERT_EQ(Column(*w, 0), (QStringList{"B1", "", "B3"}));
    hands::ClickCell(w->grdQualifiersView, 0, 0); // B1
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_6"));
    EXPECT_EQ(Column(*w, 0), (QStringList{"", "B3", ""}));
    EXPECT_TRUE(w->grdQualifiers->RowHidden(1));
    EXPECT_FALSE(w->grdQualifiers->RowHidden(2));
    EXPECT_TRUE(w->grdQualifiers->RowHidden(3));
    EXPECT_EQ(w->grdQualifiers->Row(), 2); // on B3, the qualifier shown
    ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_12"));
    EXPECT_EQ(FileText(path), QStringLiteral("Banks;;B3;\rFunds;F*;;\r"));
}

// Add stores the qualifier as typed, though a listed qualifier starts with it: "JO" typed
// with JOINT in the list is JO.
TEST_F(EditQualTable, AddStoresTheTypedQualifierNotOneCompletedFromTheList) {
    auto w = Open();
    w->grdQualifiers->MoveCurrentCell(1, 0);
    dialogtest::Driver<frmAddQual> add;
    add.Then([](frmAddQual* d) {
        ASSERT_GE(d->cboAcctQual->findText(QStringLiteral("JOINT")), 0);
        d->cboAcctQual->setFocus();
        d->cboAcctQual->lineEdit()->selectAll();
        QTest::keyClicks(d->cboAcctQual->lineEdit(), QStringLiteral("JO"));
        EXPECT_EQ(d->cboAcctQual->currentText(), QStringLiteral("JO"));
        d->cmdAcctQual[0]->click();
    });
    w->cmdEditQualTable[5]->click();
    EXPECT_TRUE(Column(*w, 0).contains(QStringLiteral("JO"))) << Column(*w, 0).join(",").toStdString();
    EXPECT_FALSE(Column(*w, 0).contains(QStringLiteral("JOINT")));
}

// A qualifier typed over in place and not ended, then a command run by its access key: Move Up,
// Move Down, Sort and Save work on the typed text, and Save (enabled by an edit ended before)
// clears the unsaved mark only with the text saved. A text the table refuses (a qualifier it
// has) stays in its editor and the command does not run.
TEST_F(EditQualTable, AccessKeysWorkOnTheQualifierBeingTyped) {
    struct Case {
        const char* name;
        QChar key;
        const char* typed;
        QStringList column;
        const char* file; // saved, or nullptr
    };
    const Case cases[] = {
        {"Move Up", 'U', "B7", {"B7", "B1", "B3"}, nullptr},
        {"Move Down", 'W', "B7", {"B1", "B3", "B7"}, nullptr},
        {"Sort", 'O', "A0", {"A0", "B1", "B3"}, nullptr},
        {"Save", 'S', "B7", {"B1", "B7", "B4"}, "Banks;B1;B7;B4\rFunds;F*;;\r"},
        {"Save, a qualifier the table has", 'S', "b1", {"B1", "B2", "B4"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(WriteQualTableFile(path, {{"Funds", "F*", "", ""}, {"Banks", "B1", "B2", "B3"}}), 0);
        const QString before = FileText(path);
        const bool save = c.key == 'S';
        const bool refused = QString::fromLatin1(c.typed) == "b1";
        auto w = Open();
        hands::Show(w.get());
        hands::ClickCell(w->grdTablesView, 0, 0); // Banks
        const auto typeOver = [&](int row, const QString& text) {
            hands::ClickCell(w->grdQualifiersView, row, 0);
            ASSERT_TRUE(hands::ClickButton(w.get(), "cmdEditQualTable_16"));
            QLineEdit* editor = qobject_cast<QLineEdit*>(hands::CellEditor(w->grdQualifiersView));
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            hands::Type(w.get(), text);
        };
        // Save is enabled by a change ended before: B3 made B4 with Enter.
        if (save) {
            ASSERT_NO_FATAL_FAILURE(typeOver(2, "B4"));
            hands::Press(w.get(), Qt::Key_Return);
            ASSERT_TRUE(w->cmdEditQualTable[12]->isEnabled());
        }
        ASSERT_NO_FATAL_FAILURE(typeOver(1, QString::fromLatin1(c.typed)));
        hands::PressAccessKey(w.get(), c.key);
        hands::Settle();
        EXPECT_EQ(Column(*w, 0), c.column);
        EXPECT_EQ(FileText(path), c.file ? QString::fromLatin1(c.file) : before);
        EXPECT_EQ(w->TablesChanged, !c.file);
        if (refused) {
            QLineEdit* open = qobject_cast<QLineEdit*>(hands::CellEditor(w->grdQualifiersView));
            ASSERT_NE(open, nullptr);
            EXPECT_EQ(open->text(), "b1");
        }
        w->TablesChanged = false; // closes without asking
    }
}

// F2 edits the cell of the grid it is pressed in: a qualifier in the qualifiers, the table's
// name in the tables. Typed over and ended with Enter, the text is that cell's alone.
TEST_F(EditQualTable, F2EditsTheCellOfTheGridItIsPressedIn) {
    struct Case {
        const char* name;
        bool qualifiers;
        QStringList tables, banks;
    };
    const Case cases[] = {
        {"a qualifier", true, {"Banks", "Funds"}, {"B1", "B8", "B3"}},
        {"a table's name", false, {"Trust", "Funds"}, {"B1", "B2", "B3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Open();
        hands::Show(w.get());
        hands::ClickCell(w->grdTablesView, 0, 0); // Banks
        QAbstractItemView* view = c.qualifiers ? static_cast<QAbstractItemView*>(w->grdQualifiersView)
                                               : static_cast<QAbstractItemView*>(w->grdTablesView);
        hands::ClickCell(view, c.qualifiers ? 1 : 0, 0); // B2, or Banks
        hands::Press(w.get(), Qt::Key_F2);
        ASSERT_NE(hands::CellEditor(view), nullptr);
        QTest::keyClick(hands::CellEditor(view), Qt::Key_A, Qt::ControlModifier);
        hands::Type(w.get(), c.qualifiers ? QStringLiteral("B8") : QStringLiteral("Trust"));
        hands::Press(w.get(), Qt::Key_Return);
        hands::Settle();
        QStringList tables;
        for (int r = 0; r < w->grdTables->Rows(); ++r) tables << w->grdTables->TextMatrix(r, 0);
        EXPECT_EQ(tables, c.tables);
        EXPECT_EQ(Column(*w, 0), c.banks);
        w->TablesChanged = false;
        w->close();
    }
}
