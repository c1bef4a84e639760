/*
 * Runs the Find and Replace dialogs, and the searches that open them, over a spread grid, a tree
 * and a flexible grid without a person at the screen. A test queues steps on a Driver and answers
 * on a ScopedPrompter before it makes the call that opens the dialog or message box, because that
 * call does not return until they are dealt with. Text, options, history and the place to go on
 * from travel in a state object that one call leaves for the next. The FindNext calls therefore
 * open no dialog and read what the first search stored. Hits are checked through the returned
 * position and often through the grid's current cell too.
 */
#include "dialog_driver.h"

#include "shell/forms.h"
#include "support/scripted.h"
#include "ui/toolkit/find_grid.h"
#include "ui/toolkit/frmFind.h"
#include "ui/toolkit/frmReplace.h"
#include "ui/toolkit/replace_flex.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <stdexcept>

using namespace mv;
using dialogtest::Driver;

namespace {

// The tests compare the whole prompt, so the line breaks and the five spaces before %1 count. %1
// takes the text as it was typed, for example HIT, not as it stands in the cell.
const char* const kNotFound = "Text:\r\n     %1\r\nnot found.\r\n\r\nContinue search from beginning?";

// Types the text into the Find dialog and presses Find Next.
void FindText(frmFind* w, const QString& text) {
    w->cboFind->setFocus();
    // With everything selected, the first key typed replaces what the dialog put in the field from
    // the state; without this the new text would be added to the old.
    w->cboFind->lineEdit()->selectAll();
    QTest::keyClicks(w->cboFind->lineEdit(), text);
    // The button is disabled while the field is empty, so calling this with an empty text would
    // leave the dialog open.
    QTest::mouseClick(w->cmdFind[0], Qt::LeftButton);
}

// Ten rows of three columns; "alpha" in rows 3 and 7.
void FillSpread(vb::SpreadGrid& g) {
    g.SetMaxRows(10);
    // The fourth column stays empty and lies outside the searches below, which cover columns 1 to
    // 3.
    g.SetMaxCols(4);
    for (int r = 1; r <= 10; ++r)
        for (int c = 1; c <= 3; ++c)
            g.SetText(c, r, QString("r%1c%2").arg(r).arg(c));
    // SetText takes the column before the row: this is column 2 of row 3, the next line column 3
    // of row 7. The capitals in row 7 make the second hit depend on a search that ignores case.
    g.SetText(2, 3, "the alpha row");
    g.SetText(3, 7, "ALPHA");
}

} // namespace

// A whole word must have a space or an end of the cell on both sides: "xx ab yy" matches, but
// "ab," does not, since the comma is no word end. A search text with a space in it is taken as one
// unit, as "york city" shows. The two flags go both into the pattern and into the match, and must
// be the same in both.
TEST(FindRules, WholeWordAndCase) {
    struct C {
        const char *cell, *text;
        bool matchCase, wholeWord, hit;
    } cases[] = {
        {"xx ab yy", "AB", false, true, true},  {"xab", "AB", false, true, false},
        {"ab,", "AB", false, true, false},      {"ab", "AB", false, true, true},
        {"xABCy", "abc", false, false, true},   {"xABCy", "abc", true, false, false},
        {"abc def", "abc", false, true, true},  {"x abc", "abc", false, true, true},
        {"abcd", "abc", false, true, false},    {"new york city", "york city", false, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindTextMatches(c.cell, FindPattern(c.text, c.matchCase, c.wholeWord), c.matchCase, c.wholeWord),
                  c.hit)
            << c.cell << " / " << c.text;
}

TEST(FindInSpread, Rows3Then7ThenWrapAndHistory) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbYes);
    vb::SpreadGrid g;
    FillSpread(g);
    FindState state;
    // Four slots with the last one empty. The combo box is expected to list 3 entries, so the
    // empty slot is kept in the state but not offered to the user.
    state.history = {"a", "alpha", "b", ""};
    Driver<frmFind> d;
    d.Then([](frmFind* w) {
        EXPECT_EQ(w->windowTitle(), "Find");
        EXPECT_EQ(w->cboFind->count(), 3);
        FindText(w, "alpha");
    });
    int col = 0, row = 0;
    // The numbers are the first column, the last column and the last row. The result arrives in
    // col and row, and the grid's current row follows it.
    EXPECT_EQ(FindInSpread(g, state, 1, 3, 10, QString(), col, row), TrapOutcome::Done);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(g.Row(), 3);
    // The text searched for moves from the second place to the front and the others keep their
    // order. It is not entered twice, and the number of slots stays at four.
    EXPECT_EQ(state.history, (std::vector<QString>{"alpha", "a", "b", ""}));
    // Goes on below row 3 with the stored text and options. No dialog step is queued for this call
    // because none is opened.
    FindNextInSpread(g, state, 1, 3, 10, col, row);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(col, 3);
    // Nothing follows row 7, so the question is asked. The queued Yes starts again at the top,
    // which leads back to row 3.
    FindNextInSpread(g, state, 1, 3, 10, col, row);
    EXPECT_EQ(row, 3);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, QString(kNotFound).arg("alpha"));
    EXPECT_EQ(prompter.LastBox().title, "Find");
    // The next start is the row after the hit, 3 + 1.
    EXPECT_EQ(state.nextStart, 4);
}

TEST(FindInSpread, HitOnlyInAHiddenColumnIsNotFound) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo);
    vb::SpreadGrid g;
    FillSpread(g);
    // Width 0 hides column 2 and with it the hit in row 3. The next line overwrites the other hit,
    // so no visible cell holds the text.
    g.SetColWidth(2, 0);
    g.SetText(3, 7, "beta");
    FindState state;
    state.text = "alpha";
    int col = 0, row = 0;
    FindNextInSpread(g, state, 1, 3, 10, col, row);
    // Row 0 stands for no hit; the data rows start at 1.
    EXPECT_EQ(row, 0);
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

TEST(FindInSpread, CancelLeavesTheStateAndSearchesNothing) {
    dialogtest::Folders folders;
    vb::SpreadGrid g;
    FillSpread(g);
    FindState state;
    state.text = "old";
    state.history = {"old", "x"};
    state.wholeWord = true;
    // Three ways out of the dialog that must all count as Cancel: the button, closing the window,
    // and Escape.
    for (int way = 0; way < 3; ++way) {
        Driver<frmFind> d;
        d.Then([way](frmFind* w) {
            EXPECT_TRUE(w->chkFind[1]->isChecked());
            QTest::keyClicks(w->cboFind->lineEdit(), "zz");
            // A bare letter works as an accelerator here because a check box has the focus. In the
            // combo's line edit it would be typed as text, like the "zz" above.
            QTest::keyClick(w->chkFind[1], Qt::Key_C); // accelerator of Match case
            EXPECT_TRUE(w->chkFind[2]->isChecked());
            if (way == 0) w->cmdFind[1]->click();
            if (way == 1) w->close();
            // Escape goes to a check box on purpose: in the edited find field the first Escape
            // would just bring the old text back and leave the dialog open.
            if (way == 2) QTest::keyClick(w->chkFind[2], Qt::Key_Escape);
        });
        // Row starts at 5 so that the 0 expected below must have been written by the call.
        int col = 0, row = 5;
        EXPECT_EQ(FindInSpread(g, state, 1, 3, 10, "Find", col, row), TrapOutcome::Done);
        EXPECT_EQ(row, 0);
        EXPECT_EQ(state.text, "old");
        EXPECT_EQ(state.history, (std::vector<QString>{"old", "x"}));
        // The dialog had Match case ticked and "zz" typed when it was left. Neither may reach the
        // state, which takes over the dialog's values on a search and not on a cancel.
        EXPECT_TRUE(state.wholeWord);
        EXPECT_FALSE(state.matchCase);
    }
}

TEST(FindDialog, FindNextNeedsTextAndEscapeRestoresFirst) {
    dialogtest::Folders folders;
    frmFind w;
    // Set before the field gets the focus, so that Escape has "abc" to go back to.
    w.cboFind->setEditText("abc");
    w.show();
    // Focus changes and the keys that depend on them need an active window, which a shown window
    // in a test run does not become reliably by itself.
    QApplication::setActiveWindow(&w);
    w.cboFind->setFocus();
    EXPECT_TRUE(w.cmdFind[0]->isEnabled());
    w.cboFind->lineEdit()->clear();
    EXPECT_FALSE(w.cmdFind[0]->isEnabled());
    // The first Escape is used up by restoring the changed text. The second finds nothing to
    // restore and closes the dialog.
    QTest::keyClick(w.cboFind->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(w.cboFind->currentText(), "abc");
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(w.cboFind->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    // The answer is left in the Tag of button 1, which can still be read after the dialog is
    // hidden.
    EXPECT_EQ(w.cmdFind[1]->property("Tag").toString(), "Cancel");
}

// One key on one control of the Find or Replace dialog, with "abc" or nothing to find.
struct SearchKeyCase {
    const char* dialog;  // "frmFind" or "frmReplace"
    const char* text;    // in the find field before the key
    const char* control; // objectName of the control the key goes to
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* focusTo; // objectName holding the focus afterwards; "" when the dialog is gone
    const char* checked; // check box ticked by the key, or ""
    const char* answer;  // the answer tag once hidden; nullptr while the dialog stays
};

TEST(SearchDialogKeys, FocusLettersAndAnswers) {
    // Up in the first field goes round to the last button. Letters act from check boxes and
    // buttons: C and W tick and take the focus, N goes to the find field, and F, R and A answer at
    // once. F3 needs a text to find. Ctrl+F3 works as F3 in the Find dialog but does nothing in
    // Replace, and Shift+F3 does nothing in Find.
    const SearchKeyCase cases[] = {
        {"frmFind", "abc", "cboFind", Qt::Key_Down, Qt::NoModifier, "chkFind_1", "", nullptr},
        {"frmFind", "abc", "cboFind", Qt::Key_Up, Qt::NoModifier, "cmdFind_2", "", nullptr},
        {"frmFind", "abc", "chkFind_1", Qt::Key_C, Qt::NoModifier, "chkFind_2", "chkFind_2", nullptr},
        {"frmFind", "abc", "cmdFind_2", Qt::Key_W, Qt::NoModifier, "chkFind_1", "chkFind_1", nullptr},
        {"frmFind", "abc", "chkFind_2", Qt::Key_N, Qt::NoModifier, "cboFind", "", nullptr},
        {"frmFind", "abc", "chkFind_1", Qt::Key_F, Qt::NoModifier, "", "", "Find"},
        {"frmFind", "abc", "chkFind_1", Qt::Key_F3, Qt::NoModifier, "", "", "Find"},
        {"frmFind", "abc", "chkFind_1", Qt::Key_F3, Qt::ControlModifier, "", "", "Find"},
        {"frmFind", "abc", "chkFind_1", Qt::Key_F3, Qt::ShiftModifier, "chkFind_1", "", nullptr},
        {"frmFind", "", "chkFind_1", Qt::Key_F3, Qt::NoModifier, "chkFind_1", "", nullptr},
        {"frmFind", "abc", "chkFind_1", Qt::Key_Escape, Qt::NoModifier, "", "", "Cancel"},
        {"frmReplace", "abc", "cboReplace_0", Qt::Key_Down, Qt::NoModifier, "cboReplace_1", "", nullptr},
        {"frmReplace", "abc", "cboReplace_1", Qt::Key_Down, Qt::NoModifier, "chkReplace_1", "", nullptr},
        {"frmReplace", "abc", "cboReplace_1", Qt::Key_Up, Qt::NoModifier, "cboReplace_0", "", nullptr},
        {"frmReplace", "abc", "cboReplace_0", Qt::Key_Up, Qt::NoModifier, "cmdReplace_2", "", nullptr},
        {"frmReplace", "abc", "chkReplace_2", Qt::Key_W, Qt::NoModifier, "chkReplace_1", "chkReplace_1", nullptr},
        {"frmReplace", "abc", "cmdReplace_0", Qt::Key_N, Qt::NoModifier, "cboReplace_0", "", nullptr},
        {"frmReplace", "abc", "chkReplace_1", Qt::Key_R, Qt::NoModifier, "", "", "Replace"},
        {"frmReplace", "abc", "chkReplace_1", Qt::Key_A, Qt::NoModifier, "", "", "Replace All"},
        {"frmReplace", "abc", "chkReplace_1", Qt::Key_F3, Qt::NoModifier, "", "", "Find"},
        {"frmReplace", "abc", "chkReplace_1", Qt::Key_F3, Qt::ControlModifier, "chkReplace_1", "", nullptr},
        {"frmReplace", "", "chkReplace_1", Qt::Key_F3, Qt::NoModifier, "chkReplace_1", "", nullptr},
        {"frmReplace", "abc", "cboReplace_1", Qt::Key_Escape, Qt::NoModifier, "", "", "Cancel"},
    };
    dialogtest::Folders folders;
    for (const SearchKeyCase& c : cases) {
        SCOPED_TRACE(QString("%1 %2 key %3").arg(c.dialog, c.control).arg(c.key).toStdString());
        // A new dialog for each case, so that ticks, focus and the answer tag of one key cannot
        // carry over to the next.
        std::unique_ptr<QDialog> w;
        if (QString(c.dialog) == "frmFind")
            w = std::make_unique<frmFind>();
        else
            w = std::make_unique<frmReplace>();
        // Cuts off "frm": "frmReplace" gives "Replace", from which the button name "cmdReplace_1"
        // is built further down.
        const QString prefix = QString(c.dialog).mid(3);
        auto* field = w->findChild<QComboBox*>(prefix == "Find" ? QString("cboFind") : QString("cboReplace_0"));
        ASSERT_NE(field, nullptr);
        field->setEditText(c.text);
        w->show();
        QApplication::setActiveWindow(w.get());
        auto* control = w->findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr);
        control->setFocus();
        auto* combo = qobject_cast<QComboBox*>(control);
        // For a combo box the key goes to its inner line edit, which is where a user's typing is
        // handled.
        QTest::keyClick(combo ? static_cast<QWidget*>(combo->lineEdit()) : control, Qt::Key(c.key), c.modifiers);
        // Button 1 holds the tag for whichever answer was given, not just its own: F3 leaves
        // "Find" there. An empty tag means that no answer has been given yet.
        const QString tag = w->findChild<QPushButton*>("cmd" + prefix + "_1")->property("Tag").toString();
        if (c.answer) {
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(tag, c.answer);
        } else {
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(tag, "");
            QWidget* focus = QApplication::focusWidget();
            // The focus may be reported on the line edit inside a combo box. The table names the
            // combo itself, so the check steps up to the parent.
            if (focus && focus->parentWidget() && qobject_cast<QComboBox*>(focus->parentWidget()))
                focus = focus->parentWidget();
            EXPECT_EQ(focus ? focus->objectName() : QString(), c.focusTo);
        }
        // Looks at each check box, so a key that ticks a second one fails too. An empty name in
        // the table matches none, and then all of them must be clear.
        for (auto* check : w->findChildren<QCheckBox*>())
            EXPECT_EQ(check->isChecked(), check->objectName() == c.checked) << check->objectName().toStdString();
    }
}

TEST(SearchDialogKeys, AFieldWithTheFocusBoldsItsLabelAndRestoresItsTextOnEscape) {
    dialogtest::Folders folders;
    frmReplace w;
    // The text is there before the field gets the focus; it is the value that Escape must bring
    // back later.
    w.cboReplace[1]->setEditText("old");
    w.show();
    QApplication::setActiveWindow(&w);
    w.cboReplace[1]->setFocus();
    EXPECT_TRUE(IsCaptionBold(w.lblReplace[1]));
    EXPECT_FALSE(IsCaptionBold(w.lblReplace[0]));
    EXPECT_EQ(w.cboReplace[1]->lineEdit()->selectedText(), "old");
    // Getting the focus has selected "old", so typing replaces it without a call to selectAll.
    QTest::keyClicks(w.cboReplace[1]->lineEdit(), "new");
    QTest::keyClick(w.cboReplace[1]->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(w.cboReplace[1]->currentText(), "old");
    EXPECT_TRUE(w.isVisible());
    // Moving the focus must also take the bold off the label that had it, not just set it on the
    // new one.
    w.cboReplace[0]->setFocus();
    EXPECT_FALSE(IsCaptionBold(w.lblReplace[1]));
    EXPECT_TRUE(IsCaptionBold(w.lblReplace[0]));
    // An empty find field leaves Find Next, Replace and Replace All off.
    for (int i : {0, 3, 4})
        EXPECT_FALSE(w.cmdReplace[i]->isEnabled()) << i;
    // One character in the find field is enough to turn on all three buttons.
    QTest::keyClicks(w.cboReplace[0]->lineEdit(), "x");
    for (int i : {0, 3, 4})
        EXPECT_TRUE(w.cmdReplace[i]->isEnabled()) << i;
}

TEST(FindInTree, NodesInListedOrderWithWrap) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbYes);
    QTreeWidget tree;
    // Nodes are counted from 1 in the order they are listed, children right after their parent:
    // Assets 1, Cash 2, Brokerage cash 3, Income 4.
    auto* assets = new QTreeWidgetItem(&tree, {"Assets"});
    new QTreeWidgetItem(assets, {"Cash"});
    new QTreeWidgetItem(assets, {"Brokerage cash"});
    new QTreeWidgetItem(&tree, {"Income"});
    FindState state;
    Driver<frmFind> d;
    d.Then([](frmFind* w) { FindText(w, "cash"); });
    int found = 0;
    EXPECT_EQ(FindInTree(&tree, state, TreeNodeCount(&tree), QString(), found), TrapOutcome::Done);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(tree.currentItem()->text(0), "Cash");
    FindNextInTree(&tree, state, 4, found);
    EXPECT_EQ(found, 3);
    // Income, the one node left, does not match. The queued Yes therefore takes the search back to
    // the top and to node 2.
    FindNextInTree(&tree, state, 4, found);
    EXPECT_EQ(found, 2);
}

namespace {

// A flexible grid with a header row; rows 1..6, columns 0..2.
void FillFlex(vb::FlexGrid& g) {
    g.SetRows(7);
    g.SetCols(3);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    // SetTextMatrix takes the row before the column, the reverse of the spread grid's SetText.
    for (int r = 1; r < 7; ++r)
        for (int c = 0; c < 3; ++c)
            g.SetTextMatrix(r, c, QString("r%1c%2").arg(r).arg(c));
}

// Makes a state that covers the data rows below a one-row header and all columns; for the grid
// above, rows 1 to 6 and columns 0 to 2. It reads the size at the time of the call, so the grid
// must be filled or bound first. The history is left alone, and tests that open a dialog set it
// themselves.
FlexSearchState Whole(const vb::FlexGrid& g, const QString& text) {
    FlexSearchState s;
    s.text = text;
    s.firstRow = 1;
    s.lastRow = g.Rows() - 1;
    s.firstCol = 0;
    s.lastCol = g.Cols() - 1;
    return s;
}

} // namespace

TEST(FindInFlex, FormattedTextAndHiddenCells) {
    vb::FlexGrid g;
    FillFlex(g);
    g.SetColFormat(1, "#,##0.00");
    g.SetTextMatrix(2, 1, "1234.5");
    // The search reads the text as displayed. With this format 1234.5 shows as 1,234.50, so
    // "1,234" is found while the stored form "1234.5" is not.
    auto s = Whole(g, "1,234");
    SearchFlexCells(g, s, true);
    EXPECT_EQ(s.curRow, 2);
    s = Whole(g, "1234.5");
    SearchFlexCells(g, s, true);
    // Row 0 means no hit. It cannot be mistaken for one, because row 0 is the header and the range
    // starts at row 1.
    EXPECT_EQ(s.curRow, 0);
    // Hidden by flag: skipped with skip-hidden only; width 0: always skipped.
    g.SetTextMatrix(3, 2, "needle");
    g.SetRowHidden(3, true);
    s = Whole(g, "needle");
    SearchFlexCells(g, s, true);
    EXPECT_EQ(s.curRow, 0);
    s = Whole(g, "needle");
    SearchFlexCells(g, s, false);
    EXPECT_EQ(s.curRow, 3);
    // The row is shown again so that the width of column 2 is the one thing left that hides the
    // cell.
    g.SetRowHidden(3, false);
    g.SetColWidth(2, 0);
    s = Whole(g, "needle");
    SearchFlexCells(g, s, false);
    EXPECT_EQ(s.curRow, 0);
    EXPECT_EQ(g.Row(), 6); // every examined cell was made current
}

TEST(FindInFlex, PassGoesOnAfterTheLastMatchAndAsksAtTheEnd) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo);
    vb::FlexGrid g;
    FillFlex(g);
    // The first two hits are neighbours across a row end: the search must go on from the last
    // column of row 2 to the first of row 3. The third sits in the very last cell of the range, so
    // nothing can follow it.
    g.SetTextMatrix(2, 2, "hit");
    g.SetTextMatrix(3, 0, "hit");
    g.SetTextMatrix(6, 2, "hit");
    FlexSearchState s;
    s.history = {"", "", ""};
    g.Select(1, 1); // one cell: the whole grid, from the state's first row
    FindFlexRange(g, s);
    EXPECT_EQ(s.lastRow, 6);
    EXPECT_EQ(s.lastCol, 2);
    Driver<frmFind> d;
    d.Then([](frmFind* w) { FindText(w, "HIT"); });
    EXPECT_EQ(FindInFlex(g, s, "Find", true), TrapOutcome::Done);
    EXPECT_EQ(s.curRow, 2);
    EXPECT_EQ(s.curCol, 2);
    EXPECT_EQ(s.history[0], "HIT");
    FindNextInFlex(g, s, true);
    EXPECT_EQ(s.curRow, 3);
    EXPECT_EQ(s.curCol, 0);
    FindNextInFlex(g, s, true);
    EXPECT_EQ(s.curRow, 6);
    FindNextInFlex(g, s, true);
    // After No the position is cleared and does not stay on the last hit in row 6.
    EXPECT_EQ(s.curRow, 0);
    EXPECT_EQ(prompter.LastBox().prompt, QString(kNotFound).arg("HIT"));
}

TEST(FindInFlex, ASelectionOfSeveralRowsIsSearchedWhicheverWayItWasDragged) {
    dialogtest::Folders folders;
    for (const bool upwards : {true, false}) {
        testsupport::ScopedPrompter prompter;
        vb::FlexGrid g;
        FillFlex(g);
        g.SetTextMatrix(1, 1, "hit"); // outside the selection
        g.SetTextMatrix(3, 1, "hit");
        g.SetTextMatrix(4, 2, "hit");
        FlexSearchState s;
        s.history = {"", "", ""};
        // Both calls mark the same block, rows 2 to 5 and columns 0 to 2, with the start and end
        // corners exchanged.
        if (upwards)
            g.Select(5, 2, 2, 0);
        else
            g.Select(2, 0, 5, 2);
        FindFlexRange(g, s);
        // The lower row must come out first even when the drag began at row 5; otherwise the range
        // would run from 5 to 2 and hold no row.
        EXPECT_EQ(s.firstRow, 2);
        EXPECT_EQ(s.lastRow, 5);
        Driver<frmFind> d;
        d.Then([](frmFind* w) { FindText(w, "HIT"); });
        EXPECT_EQ(FindInFlex(g, s, "Find", true), TrapOutcome::Done);
        EXPECT_EQ(s.curRow, 3) << upwards;
        EXPECT_EQ(g.Row(), 3);
        FindNextInFlex(g, s, true);
        EXPECT_EQ(s.curRow, 4);
        EXPECT_EQ(s.curCol, 2);
        // The end of the range: asked once, then from its first row again.
        prompter.Answer(vb::vbYes);
        FindNextInFlex(g, s, true);
        EXPECT_EQ(prompter.LastBox().prompt, QString(kNotFound).arg("HIT"));
        // Row 1 also holds a hit, so starting again at the top of the grid would give 1 here.
        // Going back to the selection's own first row, 2, gives 3.
        EXPECT_EQ(s.curRow, 3);
    }
}

TEST(FindInFlex, RangeFromASelection) {
    FlexSearchState s;
    s.firstRow = 9;
    // The first four numbers are two corners, row before column: row 5, column 3 and row 2, column
    // 1. Each pair is put in order, and the 9 set above gives way to the selection.
    FindFlexRange(5, 3, 2, 1, 10, 6, s); // selection dragged upwards
    EXPECT_EQ(s.firstCol, 1);
    EXPECT_EQ(s.lastCol, 3);
    EXPECT_EQ(s.firstRow, 2);
    EXPECT_EQ(s.lastRow, 5);
    s.firstRow = 0;
    FindFlexRange(2, 0, 4, 0, 10, 6, s); // dragged downwards
    EXPECT_EQ(s.firstRow, 2);
    EXPECT_EQ(s.lastRow, 4);
    // With a single row selected, the first row already in the state is kept: it stays at 6 and
    // does not fall back to the selected row 5.
    s.firstRow = 6;
    FindFlexRange(5, 0, 5, 2, 10, 6, s);
    EXPECT_EQ(s.firstRow, 6); // already the row after the current one
}

namespace {

// Reports a size of three records with two fields, so a grid bound to it has cells to search, but
// reading any of those cells throws.
struct FailingSource : vb::FlexDataSource {
    int GetFieldCount() override { return 2; }
    QString GetFieldName(int) override { return "F"; }
    int GetRecordCount() override { return 3; }
    QString GetData(int, int) override { throw std::runtime_error("connection lost"); }
    void SetData(int, int, const QString&) override {}
};

} // namespace

TEST(FindInFlex, AbortOnAFailureReturnsToTheCaller) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbAbort);
    vb::FlexGrid g;
    g.SetFixedRows(1);
    FailingSource source;
    g.SetFlexDataSource(&source);
    // Built after the binding, so that the range takes in the rows the source has given the grid.
    FlexSearchState s = Whole(g, "x");
    s.history = {""};
    Driver<frmFind> d;
    d.Then([](frmFind* w) { FindText(w, "x"); });
    // The exception does not leave the call: it is shown in a box, and Abort turns it into an
    // outcome that the caller can test.
    EXPECT_EQ(FindInFlex(g, s, "Find", true), TrapOutcome::Aborted);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Error in Find "));
}

// ---- Replace ----

TEST(ReplaceText, FirstOccurrenceAnyCase) {
    // Case is ignored when looking, so "Ab" is the first match, and the later "ab" stays. Without
    // a match the text comes back unchanged, and an empty replacement removes the match.
    EXPECT_EQ(ReplaceFirstOccurrence("xAbyab", "ab", "Q"), "xQyab");
    EXPECT_EQ(ReplaceFirstOccurrence("abc", "zz", "Q"), "abc");
    EXPECT_EQ(ReplaceFirstOccurrence("endab", "AB", ""), "end");
}

namespace {

// Fills a field without pressing a button, so that a step can set both texts before it chooses
// what to do.
void Type(QComboBox* cbo, const QString& text) {
    cbo->setFocus();
    cbo->lineEdit()->selectAll();
    QTest::keyClicks(cbo->lineEdit(), text);
}

} // namespace

TEST(ReplaceInFlex, FindNextThenReplaceShowsAndChangesTheFirstOccurrence) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo);
    vb::FlexGrid g;
    FillFlex(g);
    g.SetTextMatrix(2, 1, "xAbyab");
    FlexSearchState s = Whole(g, "");
    s.history = {"", ""};
    std::vector<QString> repHistory{"", ""};
    QString rep;
    bool changed = false;
    // The dialog comes up again after an action, so each queued step handles one turn, in the
    // order queued.
    Driver<frmReplace> d;
    d.Then([](frmReplace* w) {
        EXPECT_FALSE(w->cmdReplace[0]->isEnabled());
        EXPECT_FALSE(w->cmdReplace[3]->isEnabled());
        // The preview labels stay hidden until there is a hit to show.
        EXPECT_FALSE(w->lblReplace[2]->isVisibleTo(w));
        Type(w->cboReplace[0], "ab");
        // The find text alone turns on Replace All; at this point no replacement has been typed.
        EXPECT_TRUE(w->cmdReplace[4]->isEnabled());
        Type(w->cboReplace[1], "Q");
        w->cmdReplace[0]->click();
    });
    d.Then([](frmReplace* w) {
        EXPECT_TRUE(w->lblReplace[3]->isVisibleTo(w));
        // Label 3 shows the cell as it is and label 5 as it would become. The cell itself does not
        // change until Replace is pressed.
        EXPECT_EQ(w->lblReplace[3]->text(), "xAbyab");
        EXPECT_EQ(w->lblReplace[5]->text(), "xQyab");
        w->cmdReplace[3]->click(); // Replace: changes the shown cell, then searches on from the next cell
    });
    // Starts at -1 so that the count of 1 must come from the call.
    int count = -1;
    EXPECT_EQ(ReplaceInFlex(g, s, rep, repHistory, QString(), changed, true, &count), TrapOutcome::Done);
    EXPECT_EQ(g.TextMatrix(2, 1), "xQyab");
    EXPECT_TRUE(changed);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rep, "Q");
    EXPECT_EQ(repHistory[0], "Q");
    EXPECT_EQ(s.history[0], "ab");
    // The second "ab" of the changed cell is left behind because the search goes on from the next
    // cell. It meets no further match, so the question is asked, and No ends the call.
    EXPECT_EQ(prompter.LastBox().prompt, " 1 replacements made.\r\n\r\nContinue search from beginning?");
}

TEST(ReplaceInFlex, ReplaceAllKeepsTheDialogsRulesAndCountsEveryReplacement) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    // Yes confirms the replacement and OK closes the final count. No question about continuing
    // comes between them, since the range already starts at the first data row.
    prompter.Answer(vb::vbYes).Answer(vb::vbOK);
    vb::FlexGrid g;
    FillFlex(g);
    g.SetTextMatrix(1, 0, "cat catalog");   // whole word: the word, not the longer word
    g.SetTextMatrix(3, 2, "Cat");           // match case: not this one
    g.SetTextMatrix(6, 0, "cat");           // last row, two cells
    g.SetTextMatrix(6, 2, "cat and cat");   // both occurrences
    FlexSearchState s = Whole(g, "cat");
    s.history = {""};
    s.wholeWord = true;
    s.matchCase = true;
    std::vector<QString> repHistory{""};
    QString rep = "dog";
    bool changed = false;
    Driver<frmReplace> d;
    d.Then([](frmReplace* w) {
        EXPECT_TRUE(w->chkReplace[1]->isChecked());
        EXPECT_TRUE(w->chkReplace[2]->isChecked());
        w->cmdReplace[4]->click();
    });
    int count = 0;
    EXPECT_EQ(ReplaceInFlex(g, s, rep, repHistory, "Replace", changed, true, &count), TrapOutcome::Done);
    EXPECT_EQ(g.TextMatrix(1, 0), "dog catalog");
    EXPECT_EQ(g.TextMatrix(3, 2), "Cat");
    EXPECT_EQ(g.TextMatrix(6, 0), "dog");
    EXPECT_EQ(g.TextMatrix(6, 2), "dog and dog");
    // Occurrences are counted, not cells: one in row 1, one in the first cell of row 6 and two in
    // its last cell. Counting cells would give 3.
    EXPECT_EQ(count, 4);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Replace all occurences of:\r\n     cat\r\nwith:\r\n     dog");
    EXPECT_EQ(prompter.Boxes()[0].title, "Replace All");
    EXPECT_EQ(prompter.Boxes()[1].prompt, " 4 replacements made.");
    EXPECT_EQ(prompter.Boxes()[1].title, "Replace");
    EXPECT_TRUE(changed);
}

TEST(ReplaceInFlex, ReplaceAllWithTheTextInsideTheReplacementEndsAfterWrapping) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    // In order: confirm Replace All, go on from the top, close the final count.
    prompter.Answer(vb::vbYes).Answer(vb::vbYes).Answer(vb::vbOK);
    vb::FlexGrid g;
    FillFlex(g);
    g.SetTextMatrix(2, 0, "a1");
    g.SetTextMatrix(5, 1, "a2");
    FlexSearchState s = Whole(g, "a");
    s.firstRow = 4; // the range starts below row 1: the end asks to go on from the top
    s.history = {""};
    std::vector<QString> repHistory{""};
    // The replacement contains the text searched for, so a second visit to a changed cell would
    // find a match again and the run might never end.
    QString rep = "aa";
    bool changed = false;
    Driver<frmReplace> d;
    d.Then([](frmReplace* w) { w->cmdReplace[4]->click(); });
    int count = 0;
    ReplaceInFlex(g, s, rep, repHistory, QString(), changed, true, &count);
    EXPECT_EQ(g.TextMatrix(2, 0), "aa1");
    // Changed in the first part, from row 4 down, and not touched again after the wrap: "a2"
    // became "aa2" and stayed so. The wrapped part adds just row 2, which makes the count 2.
    EXPECT_EQ(g.TextMatrix(5, 1), "aa2");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(prompter.Boxes()[1].prompt, " 1 replacements made.\r\n\r\nContinue search from beginning?");
    EXPECT_EQ(prompter.LastBox().prompt, " 2 replacements made.");
}

TEST(ReplaceInFlex, CancelInTheFirstTurnChangesNothing) {
    dialogtest::Folders folders;
    vb::FlexGrid g;
    FillFlex(g);
    // The cells of row 1 do contain "r1", so a search that ran in spite of the cancel would have
    // something to change.
    FlexSearchState s = Whole(g, "r1");
    s.history = {"r1"};
    std::vector<QString> repHistory{"z"};
    QString rep = "z";
    bool changed = false;
    Driver<frmReplace> d;
    d.Then([](frmReplace* w) {
        Type(w->cboReplace[1], "other");
        QTest::keyClick(w->cboReplace[1]->lineEdit(), Qt::Key_Escape); // restores
        EXPECT_EQ(w->cboReplace[1]->currentText(), "z");
        QTest::keyClick(w->cboReplace[1]->lineEdit(), Qt::Key_Escape); // cancels
    });
    // Cancelling counts as Done; Aborted is kept for a failure that the user chose to stop at. The
    // count argument may be left out.
    EXPECT_EQ(ReplaceInFlex(g, s, rep, repHistory, QString(), changed, true), TrapOutcome::Done);
    EXPECT_FALSE(changed);
    EXPECT_EQ(s.text, "r1");
    EXPECT_EQ(rep, "z");
    EXPECT_EQ(g.TextMatrix(1, 0), "r1c0");
}

TEST(ReplaceInFlex, AbortOnAFailingCellReturnsAnError) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbAbort);
    vb::FlexGrid g;
    g.SetFixedRows(1);
    FailingSource source;
    g.SetFlexDataSource(&source);
    FlexSearchState s = Whole(g, "x");
    s.history = {""};
    std::vector<QString> repHistory{""};
    QString rep = "y";
    bool changed = false;
    Driver<frmReplace> d;
    // The find field is filled from the state, so Find Next is on without any typing. The error
    // then arises while the cells are being read, before anything is replaced.
    d.Then([](frmReplace* w) { w->cmdReplace[0]->click(); });
    EXPECT_EQ(ReplaceInFlex(g, s, rep, repHistory, QString(), changed, true), TrapOutcome::Aborted);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Error in Replace"));
    EXPECT_FALSE(changed);
}
