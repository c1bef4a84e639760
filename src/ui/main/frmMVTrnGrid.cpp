// The main window's grid events, marking and the in-grid boxes.
#include "ui/main/frmMVTrn.h"

#include "data/accounts/account_index.h"
#include "data/core/entity_table.h"
#include "data/transactions/record_wrappers.h"
#include "engine/posting/auto_entry.h"
#include "engine/readers/kept_file_names.h"
#include "engine/record/booked_notes.h"
#include "engine/core/engine_hooks.h"
#include "engine/record/existing_grid.h"
#include "engine/record/matched_rows_follow.h"
#include "engine/record/post_tick.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/record/rows_held_at_load.h"
#include "engine/review/review_view.h"
#include "engine/rows/row_payee_account.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "engine/record/trn_matching.h"
#include "engine/readers/unposted_file.h"
#include "options/trn_options.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/commit_point.h"
#include "platform/grid/grid_views.h"
#include "platform/grid/spread_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/calendar.h"
#include "shell/date_texts.h"
#include "shell/files.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/program_end.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "ui/main/trn_window_parts.h"
#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QAction>
#include <QCryptographicHash>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace mv {

// ---- Grid events

void frmMVTrn::ReviewButtonClicked(int col, int row, int state) {
    if (col == ColMatch) {
        if (!cboAccount->isVisible()) return;
        NoteUserUnpaired(row, !IsRowMatched(row));
        if (IsRowMatched(row))
            SetMatchedPostStatus(row, MatchedExistingRow(row));
        else if (GetTrnCell(ColPost, row) != QLatin1String("Posted"))
            ResetPostCell(row);
        // A row unpaired is the user's to edit again (and one paired again is not).
        SetRowEditState(row, mnuAllowEdit->isChecked());
        return;
    }
    if (col == ColPost && m_typingEndCheck.armed && m_typingEndCheck.row == row) {
        // The click ended typing that checked (or cleared) this box, and then turned it back:
        // the box takes the state opposite to the one the user clicked on.
        const bool meant = !m_typingEndCheck.before;
        m_typingEndCheck = TypingEndCheck();
        if ((state == 1) != meant) {
            if (meant)
                CheckPostRow(row);
            else
                UncheckPostRow(row);
            state = meant ? 1 : 0;
        }
    }
    if (col == ColPost && state == 1) {
        // The tick reads the books: rows shown matched follow them first, and a row held at the
        // load is judged by what they hold now.
        MatchedRowsFollow();
        if (JudgeRowHeldAtLoadAgain(row) &&
            GetStatusText().startsWith(QLatin1String("In the books already, not ticked: "))) {
            if (const QString notes = InBooksNotTickedText(); !notes.isEmpty())
                SetStatusText(notes);
            else
                ClearStatusText();
        }
        // A box that cannot be ticked says why where the user looks, not only on hover; one
        // that can says what the books hold of its statement transaction already. Of the
        // reasons, that the books hold what the row would book comes first: the row's own
        // lacks cannot mend it.
        const bool accountRequired = !(PostingHooks().autoFillSecName && PostingHooks().autoFillSecName());
        QString told;
        const RowHeldAtLoad heldAtLoad = RowHeldAtLoadOf(row);
        if (IsRowMatched(row)) {
            ResetPostCell(row);
            told = QStringLiteral("Matched transaction will not be posted again.");
        } else if (heldAtLoad.kind == HeldAtLoad::Refused) {
            ResetPostCell(row);
            told = HeldAtLoadNotTickedText(heldAtLoad);
        } else {
            const PostBoxBooked booked = PostBoxBookedAlready(row);
            if (!booked.refusal.isEmpty()) {
                ResetPostCell(row);
                told = QStringLiteral("Transaction cannot be posted: ") + booked.refusal;
            } else if (!IsValidTrn(row, accountRequired)) {
                ResetPostCell(row);
                told = QStringLiteral("Transaction cannot be posted: ") + PostRefusalReason(row, accountRequired) +
                       QLatin1Char('.');
            } else {
                told = booked.note;
                // A booking voided since, or one that may be it under another name: the tick asks,
                // and only Yes is the user's word to post it.
                if (heldAtLoad.kind == HeldAtLoad::UserDecides) {
                    if (HeldAtLoadAsked(row)) {
                        told = HeldAtLoadTicked(row);
                    } else {
                        ResetPostCell(row);
                        told = HeldAtLoadNotTickedText(heldAtLoad);
                    }
                }
            }
        }
        if (!told.isEmpty())
            SetStatusText(told);
        else if (IsPostChecked(row))
            ForgetPostRefusalText();
    }
}

bool frmMVTrn::MatchedRowsFollow() {
    const std::vector<int> back = MatchedRowsFollowBooks();
    if (back.empty()) return false;
    const int active = ReviewGrid().ActiveRow();
    if (std::find(back.begin(), back.end(), active) != back.end()) SetRowEditState(active, mnuAllowEdit->isChecked());
    SetStatusText(MatchedRowsGoneText(back));
    return true;
}

bool frmMVTrn::TellMatchedRowLocked(int col, int row) {
    if (col < ColID || col > ReviewColCount || row <= 0 || row > ReviewGrid().DataRowCnt() || !IsRowMatched(row))
        return false;
    // Its booking voided or deleted since: the row is the user's again.
    if (MatchedRowsFollow() && !IsRowMatched(row)) return false;
    SetStatusText(QStringLiteral("Matched transaction cannot be edited; clear its Match? box to edit it as a "
                                 "transaction of its own."));
    return true;
}

void frmMVTrn::ForgetPostRefusalText() {
    // A reason a box could not be ticked no longer holds once it is ticked.
    if (GetStatusText().startsWith(QLatin1String("Transaction cannot be posted"))) ClearStatusText();
}

void frmMVTrn::ReviewChange(int col, int row) {
    // An amount typed on a rest line the load offered is the user's: never offered anew.
    if (col == ColDeposit || col == ColCharge) SetReviewRowOfferedRest(row, false);
    // A cost typed on shares moved in is theirs, 0.00 too.
    if ((col == ColDeposit || col == ColCharge) && IsTransferInRow(row) && !GetTrnCell(col, row).trimmed().isEmpty())
        SetReviewRowCostTyped(row);
    if (col != ColPost) RecheckPostAfterTyping(row, IsPostChecked(row));
}

void frmMVTrn::RecheckPostAfterTyping(int row, bool before) {
    SetPostCheck(row);
    if (IsPostChecked(row)) ForgetPostRefusalText();
    if (IsPostChecked(row) == before) return;
    // Typing ends when a click takes the focus, before the click reaches the grid: the click's
    // press, should it land on this box, arms it; anything else forgets it once events run.
    m_typingEndCheck = {row, before, false};
    QTimer::singleShot(0, this, [this] {
        if (!m_typingEndCheck.armed) m_typingEndCheck = TypingEndCheck();
    });
}


void frmMVTrn::ReviewLeaveCell(int col, int row, int newCol, int newRow, bool& cancel) {
    if ((newCol == -1 && newRow == -1) || !CellMovesAllowed) {
        cancel = true;
        return;
    }
    auto& g = ReviewGrid();
    MarkGridCell(g, col, row, false);
    if (row != newRow) LeaveReviewRow(row);
    // The rest happens once the grid has made the new cell the active cell.
    m_pendingMove = {newCol, newRow, row != newRow};
}

void frmMVTrn::ReviewActiveCellChanged(int col, int row) {
    const PendingMove move = m_pendingMove;
    m_pendingMove = PendingMove();
    if (move.col != col || move.row != row) return;
    auto& g = ReviewGrid();
    MarkGridCell(g, col, row, true);
    if (move.rowChanged || PayeeComboRow != row) SelectReviewRow(row);
    FocusComboForColumn(col, row);
}

void frmMVTrn::ReviewKeyDown(int& key, int shift) {
    auto& g = ReviewGrid();
    const int col = g.ActiveCol(), row = g.ActiveRow();
    const bool editable = mnuAllowEdit->isChecked() && row > 0 && !IsRowMatched(row);
    if (editable && ((key == 76 && shift == 4) || (key == 40 && shift == 4)) &&
        (col == ColDate || col == ColBuySoldDate)) {
        key = 0;
        PickCellDate(col, row);
        return;
    }
    if (key == 67 && shift == 2) {
        key = 0;
        CopyWithoutThousands(GetTrnCell(col, row));
        return;
    }
    if (key == 113) {
        key = 0;
        if (grdMVTrn->IsEditing())
            grdMVTrn->StopEditing();
        else if (!TellMatchedRowLocked(col, row))
            grdMVTrn->StartEditing();
        return;
    }
    if (key == 46 && !grdMVTrn->IsEditing()) {
        if (col >= ColPost && col != ColID && col != ColDate && col != ColStatus && col != ColDeposit &&
            col != ColCharge && col != ColBuySoldDate) {
            key = 0;
            if (row < 1) return;
            // The payee and account are pairs of name and number: clear both, and only on
            // a row the user may change where neither cell of the pair is locked.
            // Delete works whether or not "Allow Editing Data" has locked the cells. A matched
            // row shows the books' own transaction: only its Post? status may be cleared.
            if (col != ColPost && IsRowMatched(row)) {
                TellMatchedRowLocked(col, row);
                return;
            }
            if (col == ColPayee || col == ColPayNo || col == ColAccount || col == ColActNo) {
                const bool payee = col == ColPayee || col == ColPayNo;
                if (payee) {
                    SetRowPayee(row, QString(), 0);
                    UncheckPostRow(row);
                    if (PayeeComboRow == row) SetPayeeComboText(QString());
                } else {
                    SetRowAccount(row, QString(), 0);
                    UncheckPostRow(row);
                    if (AccountComboRow == row) SetAccountComboText(QString());
                }
                return;
            }
            SetTrnCell(col, row, QString());
        }
        return;
    }
    if (key == 13 && shift == 0 && !grdMVTrn->IsEditing()) {
        // Enter moves to the next shown cell of the row.
        int next = col + 1;
        while (next <= g.MaxCols() && g.ColHiddenAt(next))
            ++next;
        if (next <= g.MaxCols() && row > 0) {
            key = 0;
            g.MoveActiveCell(next, row);
        }
        return;
    }
    if (key == 93) {
        key = 0;
        ShowPopup(false,
                  grdMVTrn->viewport()->mapToGlobal(grdMVTrn->visualRect(grdMVTrn->currentIndex()).center()));
    }
}

void frmMVTrn::ReviewKeyPress(int& key) {
    const auto& g = ReviewGrid();
    const int col = g.ActiveCol(), row = g.ActiveRow();
    if (!grdMVTrn->IsEditing() && TellMatchedRowLocked(col, row)) return;
    if (mnuAllowEdit->isChecked() && row > 0 && !IsRowMatched(row) &&
        (col == ColDate || col == ColBuySoldDate))
        DateCellKeyPress(key);
}

void frmMVTrn::ReviewTopLeftChange(int, int, int, int newTop) {
    // A scroll moves or hides the boxes; a name being typed stays as typed.
    const desk::HeldEditors held;
    if (AccountComboRow > 0 && AccountComboRow < newTop) {
        ShowCombos(false);
        return;
    }
    PlacePayeeCombo(PayeeComboRow);
    PlaceAccountCombo(AccountComboRow);
}

void frmMVTrn::ReviewColWidthChange(int col) {
    if (col <= ColActNo) {
        MeasureComboColumns();
        PlacePayeeCombo(PayeeComboRow);
        PlaceAccountCombo(AccountComboRow);
    }
    CopyColWidthToExisting(col);
}

void frmMVTrn::ExistingColWidthChange(int col) {
    CopyColWidthToNew(col);
    if (col <= ColActNo) {
        MeasureComboColumns();
        PlacePayeeCombo(PayeeComboRow);
        PlaceAccountCombo(AccountComboRow);
    }
}

void frmMVTrn::ExistingLeaveCell(int, int, int newCol, int newRow, bool& cancel) {
    if (newCol == -1 && newRow == -1) {
        cancel = false;
        return;
    }
    HiliteExistingRow(newRow);
}

void frmMVTrn::ExistingKeyDown(int& key, int shift) {
    const auto& e = ExistingGrid();
    if (key == 67 && shift == 2) {
        key = 0;
        CopyWithoutThousands(GetExistingCell(e.ActiveCol(), e.ActiveRow()));
        return;
    }
    if (key == 93) {
        key = 0;
        ShowPopup(true,
                  grdQMTrn->viewport()->mapToGlobal(grdQMTrn->visualRect(grdQMTrn->currentIndex()).center()));
    }
}

void frmMVTrn::GridMouseMove(bool review, const QPoint& pos) {
    vb::SpreadView* view = review ? grdMVTrn : grdQMTrn;
    vb::SpreadGrid& g = review ? ReviewGrid() : ExistingGrid();
    QString tip;
    if (g.DataRowCnt() > 0 && QApplication::mouseButtons() == Qt::NoButton) {
        const QModelIndex i = view->indexAt(pos);
        if (i.isValid()) {
            const int col = i.column() + 1, row = i.row() + 1;
            const QString text = g.CellText(col, row);
            if (view->fontMetrics().horizontalAdvance(text) > view->columnWidth(i.column())) {
                tip = text;
            } else if (review && (col == ColMatch || col == ColPost)) {
                if (IsRowMatched(row)) {
                    const QString post = g.CellRaw(ColPost, row);
                    if (post == QLatin1String("Clr"))
                        tip = QStringLiteral("Matched transaction will be cleared.");
                    else if (post == QLatin1String(" "))
                        tip = QStringLiteral("Matched transaction will not be posted again.");
                    else if (post == QLatin1String("Out"))
                        tip =
                            QStringLiteral("Matched transaction but status will be changed to outstanding.");
                    else if (post == QLatin1String("Posted"))
                        tip = QStringLiteral("Transaction has just been posted.");
                } else {
                    if (IsPostChecked(row)) {
                        tip = QStringLiteral("Transaction will be posted.");
                    } else {
                        // A row the Post? box refuses says what it lacks.
                        const bool accountRequired =
                            !(PostingHooks().autoFillSecName && PostingHooks().autoFillSecName());
                        const QString why = PostRefusalReason(row, accountRequired);
                        tip = why.isEmpty() ? QStringLiteral("Transaction will not be posted.")
                                            : QStringLiteral("Transaction cannot be posted: ") + why +
                                                  QLatin1Char('.');
                    }
                }
            }
        }
    }
    if (view->viewport()->toolTip() != tip) view->viewport()->setToolTip(tip);
}

// The header row's tooltip lives on the header itself.
void frmMVTrn::ReviewGotFocus(bool toBox) {
    if (!ReviewFrameHighlighted) {
        ReviewFrameHighlighted = true;
        SetCaptionBold(fraGrd, true);
    }
    auto& g = ReviewGrid();
    MarkGridCell(g, g.ActiveCol(), g.ActiveRow(), true);
    if (toBox) FocusComboForColumn(g.ActiveCol(), g.ActiveRow());
    ResetGridScrollBars();
}

void frmMVTrn::ReviewLostFocus() {
    if (!ReviewFrameHighlighted) SetCaptionBold(fraGrd, false);
    auto& g = ReviewGrid();
    MarkGridCell(g, g.ActiveCol(), g.ActiveRow(), false);
    ResetGridScrollBars();
}

void frmMVTrn::ShowPopup(bool existing, const QPoint& globalPos) {
    ExistingGridActive = existing;
    const GridPopupState s = SetGridPopupMenu(existing ? ExistingGrid() : ReviewGrid());
    mnupuTotal->setEnabled(s.total);
    mnupuSort->setEnabled(s.sort);
    mnupuSplit->setEnabled(s.split && mnuSplitTrn->isEnabled());
    mnuPopup->popup(globalPos);
}

// ---- Marking and moving

void frmMVTrn::MarkGridCell(vb::SpreadGrid& grid, int col, int row, bool bold) {
    if (col <= 0 || row <= 0) return;
    SetSpreadCellBold(grid, col, row, bold);
    if (ExistingGridActive) return;
    auto boldBox = [bold](QComboBox* box) {
        QFont f = box->font();
        f.setBold(bold);
        box->setFont(f);
    };
    if (col == ColPayee) boldBox(cboPayee);
    if (col == ColAccount) boldBox(cboAccount);
}

void frmMVTrn::GotoMarkedCell(vb::SpreadGrid& grid, int col, int row) {
    GotoSpreadCell(grid, col, row);
    MarkGridCell(grid, col, row, true);
    FocusComboForColumn(col, row);
}

// ---- In-grid boxes

void frmMVTrn::ShowCombos(bool shown) {
    cboPayee->setVisible(shown);
    cboAccount->setVisible(shown);
}

void frmMVTrn::MeasureComboColumns() {}

void frmMVTrn::PlaceCombo(QComboBox* box, int col, int row) {
    const auto& g = ReviewGrid();
    if (row <= 0 || row > g.MaxRows() || g.RowHiddenAt(row) || g.ColHiddenAt(col)) {
        if (row > 0) box->hide();
        return;
    }
    const QModelIndex i = grdMVTrn->Model()->index(row - 1, col - 1);
    QRect cell = grdMVTrn->visualRect(i);
    if (!cell.isValid() || cell.bottom() < 0 || cell.top() > grdMVTrn->viewport()->height()) {
        box->hide();
        return;
    }
    const QPoint topLeft = grdMVTrn->viewport()->mapTo(fraGrd, cell.topLeft());
    const QRect place(topLeft.x(), topLeft.y(), cell.width(), std::max(cell.height(), box->sizeHint().height()));
    // Moving the box over its own row (scrolling, resizing) keeps a name still being typed, and
    // the focus in the box.
    const bool sameRow = row == (box == cboPayee ? PayeeComboRow : AccountComboRow);
    if (sameRow && HoldsTyping(box)) {
        box->setGeometry(place);
        box->show();
        box->raise();
        return;
    }
    // Another row: a name typed and not ended in the box (it lost the focus to a scroll) is its
    // own row's first, as leaving the box takes it; nothing a layout does takes it.
    if (HoldsTyping(box)) {
        if (desk::EditorsHeld()) return;
        CommitCombo(box);
    }
    box->hide();
    box->setGeometry(place);
    const QString text = GetTrnCell(col, row);
    if (box == cboPayee)
        PayeeComboRow = row;
    else
        AccountComboRow = row;
    box->setEditText(text);
    if (box == cboPayee) {
        box->setProperty("tagText", GetTrnCell(ColPayNo, row));
        SetPayeeComboText(text);
    } else {
        SetAccountComboText(text);
    }
    box->show();
    box->raise();
}

bool frmMVTrn::HoldsTyping(const QComboBox* box) const {
    const QString stored = box == cboPayee ? GetPayeeComboText() : GetAccountComboText();
    return box->lineEdit() && box->lineEdit()->isModified() && box->currentText() != stored;
}

void frmMVTrn::PlacePayeeCombo(int row) {
    if (row <= 0) return;
    PlaceCombo(cboPayee, ColPayee, row);
}

void frmMVTrn::PlaceAccountCombo(int row) {
    if (row <= 0) return;
    PlaceCombo(cboAccount, ColAccount, row);
}

void frmMVTrn::SelectReviewRow(int row) {
    const int r = ReviewGrid().DataRowCnt() > 0 ? row : 0;
    if (r <= 0) {
        ShowBrokerStmt(0);
        return;
    }
    SetRowEditState(r, mnuAllowEdit->isChecked());
    PlacePayeeCombo(r);
    PlaceAccountCombo(r);
    ShowBrokerStmt(r);
    SetRowEditState(r, mnuAllowEdit->isChecked());
    HiliteNewRow(r);
}

bool frmMVTrn::AnyLookupBusy() const {
    for (int i = 1; i <= 12; ++i)
        if (LookupBusy[size_t(i)]) return true;
    return false;
}

void frmMVTrn::FocusComboForColumn(int col, int) {
    if (AnyLookupBusy()) return;
    if (col == ColPayee) FocusPayeeCombo();
    if (col == ColAccount) FocusAccountCombo();
}

void frmMVTrn::FocusPayeeCombo() {
    if (cboPayee->isVisible() && cboPayee->isEnabled() && IsActiveForm(this)) cboPayee->setFocus();
}

void frmMVTrn::FocusAccountCombo() {
    if (cboAccount->isVisible() && cboAccount->isEnabled() && IsActiveForm(this)) cboAccount->setFocus();
}

void frmMVTrn::LeaveReviewRow(int row) {
    ResetAutoEntryMenu(row);
    ClearStatusText();
    if (row > 0 && row <= ReviewGrid().DataRowCnt() && !IsRowMatched(row) && IsPostChecked(row) &&
        IsSecurityTrnRow(row) && GetAutoPostInvTrans() && MayAutoPostIntoThisYear(row) &&
        MayWriteUnpostedFileAskingOnce(UnpostedFileName(), {row}) && PostTransactions(row, row) &&
        Services().afterPost)
        Services().afterPost(); // the year's first rows it wrote are told, as after File > Post
}

bool frmMVTrn::MayAutoPostIntoThisYear(int row) {
    // A row dated in another year is not booked into this one unasked: the Post's own question
    // with its note, No the default.
    const int option = PostingHooks().postMonth ? PostingHooks().postMonth() : 1;
    int otherYear = 0;
    const QString note = OtherYearRowsNote(row, row, option, &otherYear);
    if (otherYear == 0) return true;
    return vb::MsgBox(note + PostQuestionText(1, false, option, CurMonthNo),
                      vb::vbYesNoCancel | vb::vbDefaultButton2) == vb::vbYes;
}

int frmMVTrn::PrevShownRow(int row) const {
    const auto& g = ReviewGrid();
    for (int r = row - 1; r >= 1; --r)
        if (!g.RowHiddenAt(r)) return r;
    return row;
}

int frmMVTrn::NextShownRow(int row) const {
    const auto& g = ReviewGrid();
    const int filled = g.DataRowCnt();
    for (int r = row + 1; r <= filled; ++r)
        if (!g.RowHiddenAt(r)) return r;
    return row;
}

void frmMVTrn::ClearRowPayee() {
    if (!cboPayee->currentText().trimmed().isEmpty() || PayeeComboRow <= 0) return;
    SetRowPayee(PayeeComboRow, QString(), 0);
    cboPayee->setProperty("tagText", QStringLiteral("0"));
    UncheckPostRow(PayeeComboRow);
}

void frmMVTrn::ClearRowAccount() {
    if (!cboAccount->currentText().trimmed().isEmpty() || AccountComboRow <= 0) return;
    CurAct.Account_No = 0;
    SetRowAccount(AccountComboRow, QString(), 0);
    cboAccount->setProperty("tagText", QStringLiteral("0"));
    UncheckPostRow(AccountComboRow);
}

double frmMVTrn::RowActNoValue(int row) const {
    return vb::Val(GetTrnCell(ColActNo, row));
}

bool frmMVTrn::IsDepositRow(int row) const {
    // The register's own deposit caption; "Dep" until the captions are built.
    QString dep = Services().depColShortCaption ? Services().depColShortCaption() : QString();
    if (dep.isEmpty()) dep = QStringLiteral("Dep");
    return GetTrnCell(ColID, row).trimmed() == dep;
}

int frmMVTrn::RowPayeeKind(int row) const {
    const bool journalEntry =
        (CurJournalNo >= 195 && CurJournalNo <= 197) || (CurJournalNo >= 2595 && CurJournalNo <= 2597);
    // Entity journal number 1 keeps one list for payees and payors alike.
    if (journalEntry || EntityJournalNo == 1) return 0;
    return IsDepositRow(row) ? 2 : 1;
}

void frmMVTrn::ComboGotFocus(QComboBox* box) {
    if (box == cboAccount) {
        ReviewFrameHighlighted = true;
        SetAccountComboText(box->currentText());
    } else {
        SetPayeeComboText(box->currentText());
    }
    SetCaptionBold(fraGrd, true);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    if (box == cboAccount) {
        ResetGridScrollBars();
        const bool create = GetCreateSecNameOnly() || GetCreateSecNameSymbol() || GetCreateSecNameDate() ||
                            GetCreateSecNameQty() || GetCreateSecNameQual();
        if (create && box->currentText().trimmed().isEmpty() && AccountComboRow > 0 &&
            IsOpeningTrnRow(AccountComboRow))
            box->setEditText(MakeSecActName(AccountComboRow));
    }
}

void frmMVTrn::ComboLostFocus(QComboBox* box) {
    if (!InComboDropDown) CommitCombo(box);
    QFont f = box->font();
    f.setBold(false);
    box->setFont(f);
}

bool frmMVTrn::CommitCombo(QComboBox* box) {
    QString t = box->currentText();
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    const QString stored = box == cboPayee ? GetPayeeComboText() : GetAccountComboText();
    if (t == stored || t.isEmpty()) return true;
    const int row = box == cboPayee ? PayeeComboRow : AccountComboRow;
    if (row <= 0) return true;
    // The box as the user saw it while typing: taking the name may judge it already.
    const bool shown = row <= ReviewGrid().DataRowCnt() && IsPostChecked(row);
    const bool taken = box == cboPayee ? ResolveTypedPayee(row, t) : ResolveTypedAccount(row, t);
    // A name not taken left the row as it was: a box the user saw clear stays clear.
    if (taken || shown)
        RecheckPostAfterTyping(row, shown);
    else
        UncheckPostRow(row);
    return taken;
}

bool frmMVTrn::ComboKeyDown(QComboBox* box, int key, int shift) {
    const int col = box == cboPayee ? ColPayee : ColAccount;
    int& comboRow = box == cboPayee ? PayeeComboRow : AccountComboRow;
    int row = comboRow;
    auto& g = ReviewGrid();
    const QString stored = box == cboPayee ? GetPayeeComboText() : GetAccountComboText();
    const bool differs = box->currentText() != stored;
    QLineEdit* edit = box->lineEdit();
    const bool wholeSelected = edit->selectedText().size() == edit->text().size();
    if (key == 'L' && shift == 4) {
        box->showPopup();
        return true;
    }
    switch (key) {
    case 27: // Esc
        if (differs) {
            box->setEditText(stored);
            return true;
        }
        if (InComboDropDown) return false;
        ToggleCboSelect(box);
        return true;
    case 13: // Enter
        if (differs) {
            if (box == cboPayee)
                ClearRowPayee();
            else
                ClearRowAccount();
            GotoMarkedCell(g, col, row);
            return true;
        }
        GotoMarkedCell(g, col + 1, row);
        return true;
    case 36:
    case 35:
        if (shift == 2) {
            int k = key;
            ReviewKeyDown(k, shift);
            return true;
        }
        return false;
    case 38: // Up
        if (shift == 4 || InComboDropDown) return false;
        if (shift == 2) {
            if (box == cboPayee)
                StepPayeeCombo(-1);
            else
                StepAccountCombo(-1);
            return true;
        }
        LeaveReviewRow(g.ActiveRow());
        row = PrevShownRow(row);
        SelectReviewRow(row);
        GotoMarkedCell(g, col, row);
        return true;
    case 40: // Down
        if (shift == 4 || InComboDropDown) return false;
        if (shift == 2) {
            if (box == cboPayee)
                StepPayeeCombo(1);
            else
                StepAccountCombo(1);
            return true;
        }
        LeaveReviewRow(g.ActiveRow());
        row = NextShownRow(row);
        if (row > g.DataRowCnt()) return false;
        SelectReviewRow(row);
        GotoMarkedCell(g, col, row);
        return true;
    case 37: // Left
        if (InComboDropDown) return false;
        if (wholeSelected || shift == 4) {
            GotoMarkedCell(g, col - 1, row);
            return true;
        }
        return false;
    case 39: // Right
        if (InComboDropDown) return false;
        if (wholeSelected || shift == 4) {
            GotoMarkedCell(g, col + 1, row);
            return true;
        }
        return false;
    case 33: { // PgUp
        LeaveReviewRow(g.ActiveRow());
        int target = row - 20;
        if (target <= 0) target = 1;
        GotoMarkedCell(g, col, target);
        SelectReviewRow(target);
        // Placing the box over the target row hides it a moment, which passes the focus on
        // to the next control: the keys come back to the box.
        FocusComboForColumn(col, target);
        return true;
    }
    case 34: { // PgDn
        LeaveReviewRow(g.ActiveRow());
        const int target = std::min(row + 20, g.DataRowCnt());
        GotoMarkedCell(g, col, target);
        SelectReviewRow(target);
        // Placing the box over the target row hides it a moment, which passes the focus on
        // to the next control: the keys come back to the box.
        FocusComboForColumn(col, target);
        return true;
    }
    case 113: // F2
        ToggleCboSelect(box);
        return true;
    case 9: // Tab: Enter, Shift+Tab: Left
        if (shift == 0) return ComboKeyDown(box, 13, 0);
        if (shift == 1) {
            // Shift+Tab is a Left: the caret moves, or the cell to the left is taken.
            if (!ComboKeyDown(box, 37, 0)) edit->cursorBackward(false);
            return true;
        }
        return false;
    case 112:
        ShowWindowHelp();
        return true;
    default:
        return false;
    }
}

bool frmMVTrn::ComboKeyPress(QComboBox* box, QChar ch) {
    QLineEdit* edit = box->lineEdit();
    const QString text = edit->text();
    const int sel = int(edit->selectedText().size());
    if (box == cboPayee) {
        if (text.size() >= 511 && sel != int(text.size())) {
            QApplication::beep();
            return true;
        }
        if (sel != int(text.size()) && text.size() >= 255 && !text.contains(QLatin1Char('/')) &&
            ch != QLatin1Char('/')) {
            QApplication::beep();
            return true;
        }
        return false;
    }
    if (text.size() >= 255 && sel != 255) {
        QApplication::beep();
        return true;
    }
    const int upper = UCaseKeyByOption(ch.unicode());
    if (upper != ch.unicode()) {
        edit->insert(QString(QChar(upper)));
        return true;
    }
    return false;
}

bool frmMVTrn::ResolveTypedPayee(int row, QString text) {
    if (PayeeResolveActive || row <= 0) return true;
    PayeeResolveActive = true;
    bool taken = true;
    const int kind = RowPayeeKind(row);
    LookupBusy[4] = true;
    int found = -1;
    if (Services().findPayee) {
        found = Services().findPayee(text, kind);
    } else if (const auto& byName = TrnEngineHooks().findPayeeByName) {
        found = byName(text.trimmed());
    }
    LookupBusy[4] = false;
    if (found > 0) {
        AssignRowPayee(row);
        RememberRowPayee(row);
    } else if (text.trimmed().isEmpty()) {
        taken = false; // the list was cancelled
        if (!AnyLookupBusy()) FocusPayeeCombo();
    } else {
        LookupBusy[5] = true;
        const int answer = Services().addNewPayee ? Services().addNewPayee(text, row) : 0;
        LookupBusy[5] = false;
        if (answer == 2) {
            cboPayee->setEditText(text);
            QString name = text;
            while (name.endsWith(QLatin1Char(' ')))
                name.chop(1);
            SetTrnCell(ColPayee, row, name);
            SetTrnCell(ColPayNo, row, QString());
            SetPayeeComboText(cboPayee->currentText());
        } else if (answer == 1) {
            AssignRowPayee(row);
            RememberRowPayee(row);
        } else {
            taken = false;
            if (vb::Val(cboPayee->property("tagText").toString()) != 0) {
                cboPayee->setEditText(GetPayeeComboText());
                if (!AnyLookupBusy()) FocusPayeeCombo();
            }
        }
    }
    PayeeResolveActive = false;
    return taken;
}

bool frmMVTrn::ResolveTypedAccount(int row, QString text) {
    if (AccountResolveActive || row <= 0) return true;
    AccountResolveActive = true;
    if (text.size() > 255) {
        AlertExclaim(QStringLiteral("Account:") + kCrLf + QString(5, QLatin1Char(' ')) + text + kCrLf +
                     QStringLiteral("Name cannot be longer than 255"));
        cboAccount->setEditText(GetAccountComboText());
        FocusAccountCombo();
        AccountResolveActive = false;
        return false;
    }
    const long old = long(RowActNoValue(row));
    bool taken = false;
    for (;;) {
        LookupBusy[2] = true;
        int pos = -1;
        if (Services().findAct) {
            pos = Services().findAct(text);
        } else {
            // Until the account lookup window exists: an account number or an exact name of the index.
            const QString t = text.trimmed();
            bool number = false;
            const long no = t.toLong(&number);
            const auto& nameOf = TrnEngineHooks().accountName;
            for (size_t i = 1; i < ActIdxList.size() && pos < 0; ++i) {
                const long candidate = ActIdxList[i];
                const QString name = nameOf ? nameOf(candidate).trimmed() : QString();
                if ((number && candidate == no) ||
                    (!name.isEmpty() && name.compare(t, Qt::CaseInsensitive) == 0)) {
                    pos = int(i);
                    CurAct.Account_No = qint32(candidate);
                    CurAct.Account_Name = name;
                }
            }
        }
        LookupBusy[2] = false;
        long now = old;
        if (pos > 0) {
            now = CurAct.Account_No;
            int flag = 0;
            AssignRowAccount(row, CurAct.Account_No, CurAct.Account_Name.trimmed(), flag);
            // Refused (the journal's own account, a sale's question cancelled): the row keeps its own.
            taken = long(RowActNoValue(row)) == now;
        } else if (pos == 0) {
            taken = false;
            cboAccount->setEditText(GetAccountComboText());
            FocusAccountCombo();
        } else {
            CellMovesAllowed = false;
            if (Services().addNewAccount) Services().addNewAccount(text, row);
            // The account made is put into the row; refused, the row keeps its own.
            taken = long(RowActNoValue(row)) != old;
            cboAccount->setEditText(GetAccountComboText());
            FocusAccountCombo();
            CellMovesAllowed = true;
        }
        // An account found by its number but without a name of its own: the user picks the
        // account from the list instead.
        if (!text.trimmed().isEmpty() || old == 0 || now == old) break;
        text.clear();
    }
    AccountResolveActive = false;
    return taken;
}

void frmMVTrn::PickRowPayee(int row) {
    if (row <= 0 || !Services().selectPayeeList) return;
    const long old = long(vb::Val(cboPayee->property("tagText").toString()));
    LookupBusy[8] = true;
    const int pos = Services().selectPayeeList(row, cboPayee->currentText(), RowPayeeKind(row));
    LookupBusy[8] = false;
    if (pos < 1) return;
    const long now = TrnEngineHooks().currentPayeeNo ? TrnEngineHooks().currentPayeeNo() : 0;
    if (now == old && old != 0) return;
    AssignRowPayee(row);
    RememberRowPayee(row);
    SelectAllCbo(cboPayee);
}

void frmMVTrn::PickRowAccount(int row) {
    if (row <= 0 || !Services().selectActList) return;
    const long old = long(RowActNoValue(row));
    CurAct.Account_No = qint32(old);
    const QString symbol = GetTrnCell(ColSymbol, row);
    const QString title =
        symbol.isEmpty() ? QStringLiteral("Select Account") : QStringLiteral("Select Investment");
    const int method = symbol.isEmpty() ? 0 : int(GetSelectAccount());
    // The list opens on the row's account while the box still shows it.
    const long start = old > 0 && GetTrnCell(ColAccount, row) == cboAccount->currentText() ? old : 0;
    LookupBusy[9] = true;
    const int pos = Services().selectActList(start, cboAccount->currentText(), symbol, method, title);
    LookupBusy[9] = false;
    if (pos <= 0) return;
    if (CurAct.Account_No != old) {
        int flag = 0;
        AssignRowAccount(row, CurAct.Account_No, CurAct.Account_Name.trimmed(), flag);
        SelectAllCbo(cboAccount);
    }
}

void frmMVTrn::StepPayeeCombo(int direction) {
    const int row = PayeeComboRow;
    if (cboPayee->currentText().isEmpty() && row > 1) {
        cboPayee->setEditText(GetTrnCell(ColPayee, row - 1));
        cboPayee->setProperty("tagText", GetTrnCell(ColPayNo, row - 1));
        return;
    }
    if (!Services().stepPayee) return;
    QString text = cboPayee->currentText();
    long number = long(vb::Val(cboPayee->property("tagText").toString()));
    if (Services().stepPayee(direction, RowPayeeKind(row), text, number)) {
        cboPayee->setEditText(text);
        cboPayee->setProperty("tagText", QString::number(number));
    }
    FocusPayeeCombo();
}

void frmMVTrn::StepAccountCombo(int direction) {
    if (!Services().stepAccount) return;
    QString text = cboAccount->currentText();
    long number = long(vb::Val(cboAccount->property("tagText").toString()));
    if (Services().stepAccount(direction, text, number)) {
        cboAccount->setEditText(text);
        cboAccount->setProperty("tagText", QString::number(number));
    }
    FocusAccountCombo();
}

} // namespace mv
