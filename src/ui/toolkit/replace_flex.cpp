/*
 * Runs a find-and-replace conversation over a grid as a loop of four steps: Turn shows the dialog
 * and reads the answer, Search moves state.curRow and state.curCol to a match, ReplaceCell
 * rewrites that cell, and NoMatch reports the result and may offer to go on. The caller's state
 * carries the texts, flags, range and current cell from step to step; a current row of 0 or less
 * after a search means nothing was found. ReplaceMatching serves both the dialog's preview and the
 * write, so both follow the same matching rules. The dialog is made on demand and dropped before a
 * cell is written.
 */
#include "ui/toolkit/replace_flex.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_runtime.h"
#include "shell/forms.h"
#include "shell/strings.h"
#include "ui/toolkit/flex_cells.h"
#include "ui/toolkit/frmReplace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <memory>
#include <set>

namespace mv {

namespace {

// Only the space character and the two ends count as a border. A comma, tab or hyphen does not, so
// "cat" in "cat, dog" is no whole word.
bool IsBlankOrEdge(const QString& text, qsizetype pos) {
    return pos < 0 || pos >= text.size() || text.at(pos) == QLatin1Char(' ');
}

} // namespace

// The upper-case copies serve only to find the place. The result is cut from the original text, so
// what stands around the match keeps its case.
QString ReplaceFirstOccurrence(const QString& cellText, const QString& searchText, const QString& replaceText) {
    if (searchText.isEmpty()) return cellText;
    const qsizetype pos = cellText.toUpper().indexOf(searchText.toUpper());
    if (pos < 0) return cellText;
    return cellText.left(pos) + replaceText + cellText.mid(pos + searchText.size());
}

// The cell text with the occurrences that the dialog's rules match replaced: with case when
// match case is set, standing between blanks or the ends when whole word is set; the first
// one only, or all of them. count receives the number replaced.
QString ReplaceMatching(const QString& cellText, const QString& searchText, const QString& replaceText,
                        bool matchCase, bool wholeWord, bool all, int& count) {
    count = 0;
    // An empty text is found at every position without moving the search on, so with all set the
    // loop below would not end.
    if (searchText.isEmpty()) return cellText;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString out;
    // from is where the next search starts, copied is the end of the part already in out. They
    // differ after a rejected candidate, whose characters still have to be copied. Replacing all
    // whole words "cat" by "dog" in "cat catalog cat" accepts position 0, rejects 4, accepts 12
    // and copies " catalog " between them: "dog catalog dog", count 2.
    qsizetype from = 0, copied = 0;
    for (;;) {
        const qsizetype pos = cellText.indexOf(searchText, from, cs);
        if (pos < 0) break;
        const qsizetype end = pos + searchText.size();
        if (wholeWord && !(IsBlankOrEdge(cellText, pos - 1) && IsBlankOrEdge(cellText, end))) {
            // Moves on by one character only, so a candidate that overlaps the rejected one is
            // still tried: "a a" in "xa a a" fails at 1 but matches at 3.
            from = pos + 1;
            continue;
        }
        out += cellText.mid(copied, pos - copied) + replaceText;
        copied = end;
        // The search goes on in the cell text and not in out, so a replacement that itself holds
        // the search text is not replaced again.
        from = end;
        ++count;
        if (!all) break;
    }
    if (count == 0) return cellText;
    return out + cellText.mid(copied);
}

void SetFlexCellText(vb::FlexGrid& grid, int row, int col, const QString& text) {
    grid.SetTextMatrix(row, col, text);
}

TrapOutcome ReplaceInFlex(vb::FlexGrid& grid, FlexSearchState& state, QString& replaceText,
                          std::vector<QString>& replaceHistory, const QString& caption, bool& changed,
                          bool skipHidden, int* countOut) {
    const QString title = caption.isEmpty() ? QStringLiteral("Replace") : caption;
    // Every step is guarded: Retry repeats it, Ignore goes on, Abort hands the failure back
    // to the caller.
    auto step = [&](const std::function<void()>& f) {
        // Retry runs the body again from its start, so a body must not leave behind anything that
        // a second run would count twice.
        return RunGuarded(QStringLiteral("Error in ") + title, f);
    };
    std::unique_ptr<frmReplace> dialog;
    // Keeps a dialog that exists and makes a new one after a reset. A new one knows nothing of the
    // last turn, which is why Turn fills in all texts and flags each time.
    auto ensureDialog = [&] {
        if (!dialog) dialog = std::make_unique<frmReplace>();
    };
    int action = 0;
    int prevAction = -1;
    int count = 0;
    // The first cell found by this call, set once; coming back to it ends the search. Row 0 means
    // none yet.
    int firstMatchRow = 0, firstMatchCol = 0;
    // The cell the dialog last presented. A single Replace writes to this cell only, so the user
    // has seen what is about to change.
    int shownRow = 0, shownCol = 0;
    bool gridSearch = false;
    // Cells replaced by this call: a wrapped Replace All never replaces in them again.
    std::set<std::pair<int, int>> replaced;
    auto report = [&] {
        if (countOut) *countOut = count;
    };
    // Also makes the match's row the first row of the range. Turn compares it with the current row
    // to see that Find Next goes on from a shown match, and NoMatch sees from it that the search
    // did not start at row 1.
    auto showMatch = [&] {
        GotoFlexCell(grid, state.curCol, state.curRow);
        state.firstRow = state.curRow;
        shownRow = state.curRow;
        shownCol = state.curCol;
        const QString text = FlexCellText(grid, state.curCol, state.curRow);
        int n = 0;
        ensureDialog();
        dialog->ShowReplaceLabels(
            true, text, ReplaceMatching(text, state.text, replaceText, state.matchCase, state.wholeWord, false, n));
    };

    // One row before the range, so no match is current yet and the first answer has to search.
    state.curRow = state.firstRow - 1;
    ensureDialog();
    dialog->ShowReplaceLabels(false, QString(), QString());

    enum class Step { Turn, Search, ReplaceCell, NoMatch };
    Step next = Step::Turn;
    for (;;) {
        switch (next) {
        case Step::Turn: {
            QString tag;
            // If a failure here is ignored, tag stays empty, which counts as Cancel and ends the
            // call as Done. The code after that test can therefore rely on the dialog being there.
            if (step([&] {
                    ensureDialog();
                    QStringList items;
                    for (const QString& h : state.history)
                        items << h;
                    FillCboFromArray(dialog->cboReplace[0], items);
                    dialog->cboReplace[0]->setEditText(state.text);
                    items.clear();
                    for (const QString& h : replaceHistory)
                        items << h;
                    FillCboFromArray(dialog->cboReplace[1], items);
                    dialog->cboReplace[1]->setEditText(replaceText);
                    dialog->chkReplace[1]->setChecked(state.wholeWord);
                    dialog->chkReplace[2]->setChecked(state.matchCase);
                    dialog->setWindowTitle(title);
                    dialog->cmdReplace[1]->setProperty("Tag", QString());
                    dialog->exec();
                    tag = dialog->cmdReplace[1]->property("Tag").toString();
                }) == TrapOutcome::Aborted) {
                report();
                return TrapOutcome::Aborted;
            }
            action = tag == QLatin1String("Find")          ? 1
                     : tag == QLatin1String("Replace")     ? 2
                     : tag == QLatin1String("Replace All") ? 3
                                                           : 0;
            if (action == 0) {
                report();
                return TrapOutcome::Done;
            }
            state.text = dialog->cboReplace[0]->currentText();
            PushComboHistory(dialog->cboReplace[0], state.text, state.history);
            replaceText = dialog->cboReplace[1]->currentText();
            PushComboHistory(dialog->cboReplace[1], replaceText, replaceHistory);
            state.wholeWord = dialog->chkReplace[1]->isChecked();
            state.matchCase = dialog->chkReplace[2]->isChecked();
            // Replace skips the search only when the current cell is the one shown. The tests for
            // row and column above 0 are needed because both pairs can stand at 0, 0 before
            // anything was found.
            if (action == 2 && state.curRow == shownRow && state.curCol == shownCol && state.curRow > 0 &&
                state.curCol > 0) {
                prevAction = action;
                dialog.reset();
                next = Step::ReplaceCell;
                continue;
            }
            if (action == 3) {
                const QString prompt = QStringLiteral("Replace all occurences of:") + kCrLf + QStringLiteral("     ") +
                                       state.text + kCrLf + QStringLiteral("with:") + kCrLf + QStringLiteral("     ") +
                                       replaceText;
                // No and Cancel both end the whole call instead of going back to the dialog. The
                // texts, flags and histories taken over above stay changed for the caller.
                if (vb::MsgBox(prompt, vb::vbYesNoCancel | vb::vbQuestion, QStringLiteral("Replace All")) != vb::vbYes)
                    action = 0;
            }
            gridSearch = false;
            // A Find Next that follows another one from the shown match steps on with
            // FindNextInFlex. gridSearch then keeps the Search step from searching a second time
            // and passing over the cell just found.
            if (action == 1 && prevAction == 1 && state.firstRow == state.curRow && state.firstCol == state.curCol) {
                if (step([&] { FindNextInFlex(grid, state, skipHidden); }) == TrapOutcome::Aborted) {
                    report();
                    return TrapOutcome::Aborted;
                }
                gridSearch = true;
            }
            prevAction = action;
            if (action == 0) {
                report();
                return TrapOutcome::Done;
            }
            next = Step::Search;
            continue;
        }
        case Step::Search: {
            if (!gridSearch) {
                if (step([&] {
                        for (;;) {
                            // Without the skip, replacing "a" by "ab" would find the new "ab"
                            // after a wrap, make it "abb" and count it again. The first match is
                            // let through even when already replaced, because the test after this
                            // loop must see it to end the search.
                            SearchFlexCells(grid, state, skipHidden);
                            // Replace All passes over cells it has replaced already.
                            if (action != 3 || state.curRow <= 0 ||
                                !replaced.count({state.curRow, state.curCol}) ||
                                (state.curRow == firstMatchRow && state.curCol == firstMatchCol))
                                break;
                        }
                    }) == TrapOutcome::Aborted) {
                    report();
                    return TrapOutcome::Aborted;
                }
            }
            gridSearch = false;
            dialog.reset();
            if (firstMatchRow > 0 && state.curRow == firstMatchRow && state.curCol == firstMatchCol)
                state.curRow = 0; // back at the first match of this call: the search ends
            else if (firstMatchRow <= 0 && state.curRow > 0) {
                firstMatchRow = state.curRow;
                firstMatchCol = state.curCol;
            }
            if (state.curRow <= 0) {
                next = Step::NoMatch;
                continue;
            }
            if (action == 1) {
                showMatch();
                next = Step::Turn;
            } else if (action == 2) {
                if (state.curRow == shownRow && state.curCol == shownCol) {
                    next = Step::ReplaceCell;
                } else {
                    // Replace has only found and shown a cell so far, which counts as a Find: a
                    // following Find Next steps on from here, while a second Replace writes the
                    // cell.
                    prevAction = 1;
                    showMatch();
                    next = Step::Turn;
                }
            } else {
                next = Step::ReplaceCell;
            }
            continue;
        }
        case Step::ReplaceCell: {
            if (step([&] {
                    const QString text = FlexCellText(grid, state.curCol, state.curRow);
                    int n = 0;
                    const QString result = ReplaceMatching(text, state.text, replaceText, state.matchCase,
                                                           state.wholeWord, action == 3, n);
                    // A cell found only through its formatted text holds no occurrence: it
                    // stays as it is and is not counted.
                    if (n > 0) {
                        SetFlexCellText(grid, state.curRow, state.curCol, result);
                        // Counted after the write, so a write that fails and is retried adds
                        // nothing twice. Occurrences are added: a cell with three of them gives 3
                        // under Replace All and 1 under Replace.
                        count += n;
                        changed = true;
                        replaced.insert({state.curRow, state.curCol});
                    }
                }) == TrapOutcome::Aborted) {
                report();
                return TrapOutcome::Aborted;
            }
            // Search on from the next cell (the rest of the last row included).
            next = Step::Search;
            continue;
        }
        case Step::NoMatch: {
            vb::DoEvents();
            const QString result = action == 1 ? QStringLiteral("Text:") + kCrLf + QStringLiteral("     ") + state.text +
                                                     kCrLf + QStringLiteral("not found.")
                                               : vb::Str(count) + QStringLiteral(" replacements made.");
            // A range that starts at row 1 leaves no earlier rows to offer, so the call ends
            // without a question.
            if (state.firstRow == 1) {
                vb::MsgBox(result, vb::vbOKOnly, title);
                report();
                return TrapOutcome::Done;
            }
            if (state.lastRow == grid.Rows() - 1) {
                if (vb::MsgBox(result + kCrLf + kCrLf + QStringLiteral("Continue search from beginning?"),
                               vb::vbYesNoCancel | vb::vbQuestion, title) != vb::vbYes) {
                    report();
                    return TrapOutcome::Done;
                }
                // The range now starts at the top with no current cell. Replace All does not move
                // firstRow, so its next arrival in this step finds 1 there and ends.
                state.firstRow = 1;
                state.curCol = 0;
            } else if (vb::MsgBox(result + kCrLf + kCrLf + QStringLiteral("Continue search?"),
                                  vb::vbYesNoCancel | vb::vbQuestion, title) != vb::vbYes) {
                report();
                return TrapOutcome::Done;
            }
            next = Step::Search;
            continue;
        }
        }
    }
}

} // namespace mv
