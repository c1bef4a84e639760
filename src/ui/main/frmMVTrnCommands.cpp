// The main window's menu commands, totals, printing, sorting and date cells.
#include "ui/main/frmMVTrn.h"

#include "data/accounts/account_index.h"
#include "data/accounts/balances_table.h"
#include "data/core/entity_table.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/statement_bookings_table.h"
#include "engine/posting/auto_entry.h"
#include "engine/readers/kept_file_names.h"
#include "engine/record/booked_notes.h"
#include "engine/record/booked_rows.h"
#include "engine/core/engine_hooks.h"
#include "engine/record/existing_grid.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/record/rows_held_at_load.h"
#include "engine/review/review_view.h"
#include "engine/record/statement_trn_account.h"
#include "engine/rows/stmt_context.h"
#include "engine/posting/stock_splits.h"
#include "engine/posting/transfer_rows.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "engine/record/trn_matching.h"
#include "engine/readers/unposted_file.h"
#include "options/trn_options.h"
#include "platform/desktop/chooser.h"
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
#include "ui/toolkit/grid_services.h"
#include "ui/toolkit/grid_printing.h"
#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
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
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace mv {

// ---- Commands

vb::SpreadGrid& frmMVTrn::ActiveGrid() const {
    return ExistingGridActive ? ExistingGrid() : ReviewGrid();
}

int frmMVTrn::CountRowsToPost(int first, int last) const {
    const auto& g = ReviewGrid();
    int n = 0;
    for (int row = first; row <= last; ++row)
        if (!g.RowHiddenAt(row) && IsRowToPost(row)) ++n;
    return n;
}

namespace {

// The fiscal year a calendar date falls in: the calendar year its fiscal year begins in, as the
// year label counts it ("97-98" begins in 1997).
int FiscalYearOfDate(const QDate& date) {
    return date.month() >= CalendarMonth(1) ? date.year() : date.year() - 1;
}

// The fiscal month (1-12) of a calendar month.
int FiscalMonthOfCalendar(int calendarMonth) {
    for (int m = 1; m <= 12; ++m)
        if (CalendarMonth(m) == calendarMonth) return m;
    return 1;
}

// The rows a split sale made that the run leaves out because they cannot be posted as they
// stand (a lot row takes the sale row's payee: none typed there, none on the lots): named with
// what each needs, so that no row of a sale is left behind unsaid.
QString SplitRowsLeftOutNote(int first, int last) {
    constexpr int kListed = 10;
    const auto& g = ReviewGrid();
    auto& h = PostingHooks();
    const bool autoFill = h.autoFillSecName ? h.autoFillSecName() : false;
    QStringList lines;
    int count = 0;
    for (int row = first; row <= last; ++row) {
        if (g.RowHiddenAt(row) || IsRowPosted(row) || IsRowToPost(row) || IsRowMatchedForPost(row)) continue;
        const QString code = GetTrnCell(ColRawCode, row).trimmed();
        if (code != QLatin1String("sl") && code != QLatin1String("cs") && code != QLatin1String("lo")) continue;
        if (!IsSplitAddedRow(row) && !(row > 1 && IsSplitAddedRow(row - 1))) continue;
        const QString why = PostRefusalReason(row, !autoFill);
        if (why.isEmpty()) continue; // left unchecked by the user's own click
        if (RowOfPartBooked(row)) continue; // the books hold it: a tick would book it twice
        if (++count > kListed) continue;
        QStringList what{GetTrnCell(ColSymbol, row).trimmed(), GetTrnCell(ColQty, row).trimmed(),
                         GetTrnCell(ColAccount, row).trimmed()};
        what.removeAll(QString());
        lines << QStringLiteral("  row ") + QString::number(row) + QLatin1Char(' ') + what.join(QLatin1Char(' ')) +
                     QStringLiteral(": ") + why;
    }
    if (count == 0) return {};
    if (count > kListed) lines << QStringLiteral("  and %1 more").arg(count - kListed);
    return (count == 1 ? QStringLiteral("1 row of a split sale is not checked and will not be posted:")
                       : QStringLiteral("%1 rows of a split sale are not checked and will not be posted:").arg(count)) +
           kCrLf + lines.join(kCrLf) + kCrLf +
           QStringLiteral("Give them what they need, then check them to post them.") + kCrLf + kCrLf;
}

} // namespace

QString frmMVTrn::OtherYearRowsNote(int first, int last, int postMonthOption, int* named) const {
    // The run books every row in the year the program runs on (in the month chosen, or in its
    // own date's month of this year): a row dated in another year is named with where it will
    // be booked, so that the user can stop and start the program on that row's year instead.
    constexpr int kListed = 10;
    if (named) *named = 0;
    if (CurYear < 1) return {}; // no year chosen: nothing to tell apart
    const auto& g = ReviewGrid();
    const QString year =
        FiscalYearLabel(FiscalMonths.left(36) + QStringLiteral("%1").arg(CurYear, 4, 10, QLatin1Char('0')));
    QStringList lines;
    int count = 0;
    for (int row = first; row <= last; ++row) {
        if (g.RowHiddenAt(row) || !IsRowToPost(row) || IsRowMatchedForPost(row)) continue;
        const QDate date = TrnCellDate(ColDate, row);
        if (!date.isValid() || FiscalYearOfDate(date) == CurYear) continue;
        if (++count > kListed) continue;
        const int month = postMonthOption == 2 ? FiscalMonthOfCalendar(date.month()) : CurMonthNo;
        QString amount = GetTrnCell(ColDeposit, row).trimmed();
        if (amount.isEmpty()) amount = GetTrnCell(ColCharge, row).trimmed();
        QStringList what{date.toString(QStringLiteral("MM/dd/yyyy")), GetTrnCell(ColRawCode, row).trimmed(),
                         GetTrnCell(ColSymbol, row).trimmed(), GetTrnCell(ColRawName, row).trimmed().left(40),
                         amount};
        what.removeAll(QString());
        lines << QStringLiteral("  ") + what.join(QLatin1Char(' ')) + QStringLiteral(": booked in ") +
                     FiscalMonths.mid(3 * (month - 1), 3) + QLatin1Char(' ') + year;
    }
    // Money balances are carried into a later year by the suite's year end, not by a post: said
    // whenever the books hold a later year, so that its differing figures are not "fixed" by hand.
    const QString yearEnd = BALSQLHasYearAfter(CurYear)
                                ? QStringLiteral("The balances of the years after ") + year +
                                      QStringLiteral(" will include what is booked in ") + year +
                                      QStringLiteral(" once the Quenmark year end is run again.") + kCrLf + kCrLf
                                : QString();
    if (named) *named = count;
    if (count == 0) return yearEnd;
    if (count > kListed) lines << QStringLiteral("  and %1 more").arg(count - kListed);
    return (count == 1 ? QStringLiteral("1 row to post is dated in another year than ")
                       : QStringLiteral("%1 rows to post are dated in another year than ").arg(count)) +
           year + QStringLiteral(":") + kCrLf + lines.join(kCrLf) + kCrLf +
           QStringLiteral("To book a row in its own year, answer No and start ") + ApplicationTitle() +
           QStringLiteral(" on that year.") + kCrLf + (yearEnd.isEmpty() ? kCrLf : yearEnd);
}

void frmMVTrn::ExitIfAnswered(const QString& firstLine) {
    const int answer = vb::MsgBox(firstLine + kCrLf + kCrLf + QStringLiteral("Exit ") + ApplicationTitle() +
                                      QStringLiteral("?"),
                                  vb::vbYesNoCancel);
    if (answer == vb::vbYes) close();
}

void frmMVTrn::PostCommand() {
    // A cell still being typed in is ended first: what it ticks (a memo ticks its row) is in
    // the count the question gives, and the question counts what the run posts. A number the
    // cell refused stays there, told, and nothing is posted.
    if (!grdMVTrn->StopEditing()) return;
    auto& g = ReviewGrid();
    int first = 1, last = g.DataRowCnt();
    bool selected = false;
    if (g.IsBlockSelected() && g.SelBlockRow() > 0) {
        first = g.SelBlockRow();
        last = std::min(g.SelBlockRow2(), g.DataRowCnt());
        selected = true;
    }
    if (g.DataRowCnt() < 1) {
        ExitIfAnswered(QStringLiteral("No transactions to post."));
        return;
    }
    const int n = CountRowsToPost(first, last);
    const QString leftOut = SplitRowsLeftOutNote(first, last);
    if (n == 0) {
        // Nothing to ask about: the run would only say so afterwards.
        vb::MsgBox(leftOut + QStringLiteral("No transactions checked to be posted."));
        return;
    }
    const int option = PostingHooks().postMonth ? PostingHooks().postMonth() : 1;
    // The user's own command asked to be sure of: Yes its default. A row of another year would
    // be booked into this one: with that note the question is one of doubt, and No the default.
    int otherYear = 0;
    const QString note = OtherYearRowsNote(first, last, option, &otherYear);
    if (vb::MsgBox(leftOut + note + PostQuestionText(n, selected, option, CurMonthNo),
                   vb::vbYesNoCancel | (otherYear > 0 ? vb::vbDefaultButton2 : vb::vbDefaultButton1)) != vb::vbYes)
        return;
    // The rows left after posting go to the statement's unposted file: work kept there that the
    // grid does not hold is not replaced unless the user says so.
    std::vector<int> rowsToPost;
    for (int row = first; row <= last; ++row)
        if (!g.RowHiddenAt(row) && IsRowToPost(row)) rowsToPost.push_back(row);
    if (!MayWriteUnpostedFile(UnpostedFileName(), rowsToPost)) return;
    bool posted = false;
    {
        // One repaint of each grid after the run, not one per posted row.
        auto& e = ExistingGrid();
        const bool reviewRedraw = g.ReDraw(), existingRedraw = e.ReDraw();
        g.SetReDraw(false);
        e.SetReDraw(false);
        // The rows count as saved only when the run saved them: a run that posted nothing or
        // was aborted leaves what was typed to be saved at close.
        posted = PostTransactions(first, last);
        if (posted) RememberRowsSaved();
        e.SetReDraw(existingRedraw);
        g.SetReDraw(reviewRedraw);
    }
    // The run may have written the first rows of a year the suite has not carried over: told
    // now, not at the next start.
    if (posted && Services().afterPost) Services().afterPost();
    int active = g.ActiveRow();
    if (active >= 1 && g.RowHiddenAt(active)) {
        // Rows left to review: the nearest one after (or else before) the posted row becomes
        // current; saying that all were posted would be untrue.
        int next = NextShownRow(active);
        if (next == active) next = PrevShownRow(active);
        if (next != active) {
            SetSpreadActiveCell(g, ColPost, next);
            PayeeComboRow = AccountComboRow = next;
            SetRowEditState(next, mnuAllowEdit->isChecked());
            ShowBrokerStmt(next);
            HiliteNewRow(next);
            active = next;
        }
    }
    if (active < 1 || g.RowHiddenAt(active)) {
        ShowCombos(false);
        ShowBrokerStmt(0);
        ExitIfAnswered(QStringLiteral("All transactions posted."));
        return;
    }
    PlacePayeeCombo(active);
    PlaceAccountCombo(active);
}

void frmMVTrn::SaveUnpostedCommand() {
    const QString path = UnpostedFileName();
    if (path.isEmpty()) return;
    // A save that fails (no rights, a folder in the way) lets the user choose another place.
    // Yes to writing over the statement's kept file writes the rows shown over the rows the user
    // chose not to load; what another window changed meanwhile is merged (and a transaction
    // changed on both sides asked about) as at close.
    const auto SaveUnposted = [this](const QString& to, bool overRowsNotLoaded = false) {
        for (QString target = to; !target.isEmpty();
             target = AskUnpostedFileName(), overRowsNotLoaded = false) {
            if (ReviewGrid().DataRowCnt() < 1) {
                mv::SaveUnposted(target); // says there is nothing to save
                return;
            }
            if (overRowsNotLoaded ? SaveUnpostedOverRowsNotLoaded(target) : mv::SaveUnposted(target)) {
                RememberRowsSaved();
                return;
            }
        }
    };
    if (!FileExists(path)) {
        SaveUnposted(path);
        return;
    }
    const int answer = vb::MsgBox(QStringLiteral("File already exists!") + kCrLf + path + kCrLf + kCrLf +
                                      QStringLiteral("Write over it?"),
                                  vb::vbYesNoCancel | vb::vbDefaultButton2, MenuCaptionText(mnuFileSave));
    if (answer == vb::vbYes) {
        SaveUnposted(path, true);
        return;
    }
    if (answer != vb::vbNo) return;
    const QString chosen = AskUnpostedFileName();
    if (!chosen.isEmpty()) SaveUnposted(chosen);
}

QString frmMVTrn::AskUnpostedFileName() {
    const QString statement = GetTrnFileName();
    const QString remembered = QDir::currentPath();
    const QString name = UnpostedProposedName(statement);
    for (;;) {
        desk::FileDialogRequest request;
        request.title = MenuCaptionText(mnuFileSave);
        request.filter = UnpostedFilter(name);
        // Local paths here have "/" between folders (a stored one may still have "\\").
        const auto lastSeparator = [](const QString& path) {
            return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
        };
        request.initialDir = statement.isEmpty()
                                 ? QCoreApplication::applicationFilePath()
                                 : statement.left(std::max<qsizetype>(lastSeparator(statement), 0));
        request.fileName = name.mid(lastSeparator(name) + 1);
        request.defaultExt = QStringLiteral("Prn");
        request.helpContext = 10103;
        const auto answer = desk::CurrentChooser().ChooseSaveFile(request);
        QDir::setCurrent(remembered);
        if (!answer || answer->path.isEmpty()) return QString();
        const QString chosen = answer->path;
        // The statement itself must never be written over by its own unposted rows.
        if (!statement.isEmpty() && QFileInfo(chosen).absoluteFilePath().compare(
                                        QFileInfo(statement).absoluteFilePath(), Qt::CaseInsensitive) == 0) {
            AlertExclaim(
                QStringLiteral("The unposted transactions cannot be saved over the statement file:") + kCrLf +
                statement);
            continue;
        }
        // The dialog asks nothing about an existing file; ask here before writing over it.
        if (FileExists(chosen)) {
            const int again =
                vb::MsgBox(QStringLiteral("File already exists!") + kCrLf + chosen + kCrLf + kCrLf +
                               QStringLiteral("Write over it?"),
                           vb::vbYesNoCancel | vb::vbDefaultButton2, MenuCaptionText(mnuFileSave));
            if (again == vb::vbNo) continue;
            if (again != vb::vbYes) return QString();
        }
        return chosen;
    }
}

void frmMVTrn::OpenCommand() {
    ShowCombos(false);
    // From the menu a file window closed without a file gives the rows back; at load it ends
    // the program, as there is nothing to review.
    if (!OpenTrnFile(m_loadDone)) {
        if (m_unloading) return;
        ShowCombos(true);
        PlacePayeeCombo(PayeeComboRow);
        PlaceAccountCombo(AccountComboRow);
        return;
    }
    if (m_unloading) return;
    grdMVTrn->hide();
    PrepareLoadedStatement();
    ApplyGridFont();
    grdMVTrn->show();
    ResetGridScrollBars();
    // Which of two statements of one date is the newer is the user's word, before anything is
    // ticked or matched by it.
    AskWhichStatementIsNewer();
    MatchTransactions(1);
    // A split says what it will do to the lots of its security (the statement's own earlier
    // trades counted), or why it cannot be worked out.
    ShowSplitRowPlans();
    // A transfer of shares says what it books against (the transfer clearing account, or a loss).
    ShowTransferRowNotes();
    // A corrected amount comes up as what is held and the difference, ready to post.
    OfferCorrectedDifferences(true);
    // Rows the books hold otherwise than a Post could book plainly come up unticked, told why.
    JudgeRowsHeldAtLoad();
    // A record table of another shape is told of once; the statement loads without it.
    if (const QString unfit = BookingsTableUnfitToTell(); !unfit.isEmpty())
        vb::MsgBox(unfit, vb::vbInformation);
    GotoFirstShownRow();
    RememberRowsSaved();
    // Rows the books hold otherwise (in another year's books, at a newer statement's amount, or
    // to be voided) are not ticked: the status bar says why.
    if (const QString booked = InBooksNotTickedText(); !booked.isEmpty()) SetStatusText(booked);
    ViewSummaryAfterLoad();
    FocusLoadedRowEntry();
}

void frmMVTrn::PrepareLoadedStatement() {
    HourglassOn();
    SortByKeys(ColRawDate, 1, ColRawCode, 1, ColRawSymbol, 1, ReviewGrid());
    AuditTransactions();
    // The Payee# and Acct# columns as the View menu has them.
    ShowPayNoColumn(mnuViewPayNo->isChecked());
    ShowActNoColumn(mnuViewActNo->isChecked());
    FitReviewColumns();
    EnablePostCommand(true);
    SetAutoEntryMenuRights();
    HourglassOff();
}

void frmMVTrn::FitReviewColumns() {
    // The designed widths count characters of the original's narrow font; with the fonts of
    // this desktop a date or a header would be cut, so a column is widened to its header and
    // to the texts of the first rows. Widths the user saved are applied afterwards.
    auto& g = ReviewGrid();
    const QFontMetrics cells(grdMVTrn->font());
    const QFontMetrics header(grdMVTrn->horizontalHeader()->font());
    const int rows = std::min(g.DataRowCnt(), 200);
    SettingsImage widened;
    for (int col = ColMatch; col <= std::min(g.MaxCols(), int(ReviewColCount)); ++col) {
        int px = header.horizontalAdvance(g.CellText(col, 0)) + 14;
        for (int row = 1; row <= rows; ++row)
            px = std::max(px, cells.horizontalAdvance(g.CellText(col, row)) + 10);
        const int twips = px * kTwips;
        if (twips > g.ColWidth(col)) {
            g.SetColWidth(col, twips);
            ExistingGrid().SetColWidth(col, twips);
            for (const SettingValue& v : ColumnWidthsImage())
                if (v.key == QStringLiteral("ColWidth") + QString::number(col)) widened.push_back(v);
        }
    }
    // A width the program gave for a statement's texts is what the window shows, not a change its
    // user made: the close does not write it over what the file holds.
    if (m_loadDone && !widened.empty()) ShowSettings(ViewShown, QMWinIniName(), widened);
}

void frmMVTrn::GotoFirstShownRow() {
    auto& g = ReviewGrid();
    if (g.DataRowCnt() < 1) return;
    const int r = NextShownRow(0);
    const int row = (r >= 1 && !g.RowHiddenAt(r)) ? r : 0;
    if (row > 0) {
        SetSpreadActiveCell(g, ColPost, row);
        g.SetTopRow(row);
        g.SetLeftCol(ColMatch);
    }
    PayeeComboRow = AccountComboRow = row;
    // The boxes over a matched first row must not take edits: enabled only for an unmatched one.
    if (row > 0) SetRowEditState(row, mnuAllowEdit->isChecked());
    PlacePayeeCombo(row);
    PlaceAccountCombo(row);
    ShowBrokerStmt(row);
    HiliteNewRow(row);
    grdMVTrn->setFocus();
}

void frmMVTrn::FocusReviewGridIfFilled() {
    if (ReviewGrid().DataRowCnt() > 0 && grdMVTrn->isVisible()) {
        activateWindow();
        FocusLoadedRowEntry();
    }
}

// After a load the first keys start the current row's payee, typed over the shown name; the Post
// tick under the grid's cell would take a space as an untick and drop the rest.
void frmMVTrn::FocusLoadedRowEntry() {
    if (ReviewGrid().DataRowCnt() < 1 || !grdMVTrn->isVisible()) return;
    // The file window and the summary gone, none of ours may be active: the keys would go nowhere.
    if (!QApplication::activeWindow()) activateWindow();
    if (PayeeComboRow > 0 && cboPayee->isVisible() && cboPayee->isEnabled()) {
        cboPayee->setFocus();
        cboPayee->lineEdit()->selectAll();
    } else {
        grdMVTrn->setFocus();
    }
}

void frmMVTrn::CopyCommand() {
    QWidget* focus = QApplication::focusWidget();
    QString text;
    if (focus && (focus == cboPayee->lineEdit() || focus == cboPayee))
        text = cboPayee->currentText();
    else if (focus && (focus == cboAccount->lineEdit() || focus == cboAccount))
        text = cboAccount->currentText();
    else {
        vb::SpreadGrid& g = ActiveGrid();
        text = ExistingGridActive ? GetExistingCell(g.ActiveCol(), g.ActiveRow())
                                  : GetTrnCell(g.ActiveCol(), g.ActiveRow());
    }
    CopyWithoutThousands(text);
}

void frmMVTrn::FindInActiveGrid(bool next, vb::SpreadGrid& grid) {
    if (FindText.isEmpty()) next = false;
    const int col = grid.ActiveCol(), row = grid.ActiveRow();
    if (FindStartRow != row + 1) FindStartRow = row;
    int foundCol = 0, foundRow = 0;
    if (Services().findInGrid) {
        grid.SetRow(FindStartRow);
        Services().findInGrid(grid, next, FindText, FindMatchCase, FindWholeWord, grid.MaxCols(),
                              grid.MaxRows(), foundCol, foundRow);
    }
    if (foundRow <= 0) {
        GotoMarkedCell(grid, col, row);
        return;
    }
    FindStartRow = foundRow + 1;
    MarkGridCell(grid, col, row, false);
    GotoMarkedCell(grid, foundCol, foundRow);
    // The boxes and the pane belong to the review grid's rows. Placing the boxes took the
    // focus from the box the found cell handed it to.
    if (&grid == &ReviewGrid()) {
        SelectReviewRow(foundRow);
        FocusComboForColumn(foundCol, foundRow);
    }
}

void frmMVTrn::FindNextUnresolvedCommand() {
    auto& g = ReviewGrid();
    if (g.DataRowCnt() < 1) return;
    MarkGridCell(g, g.ActiveCol(), g.ActiveRow(), false);
    FindNextUnresolved();
    GotoMarkedCell(g, g.ActiveCol(), g.ActiveRow());
    SelectReviewRow(g.ActiveRow());
    // Placing the boxes over the row took the focus from the box the cell handed it to.
    FocusComboForColumn(g.ActiveCol(), g.ActiveRow());
}

bool frmMVTrn::FindNextUnresolved() {
    auto& g = ReviewGrid();
    int i = g.ActiveRow();
    if (g.ActiveCol() >= ColAccount) ++i;
    for (;;) {
        while (i <= g.MaxRows()) {
            if (GetTrnCell(ColAccount, i).isEmpty()) {
                SetSpreadActiveCell(g, ColAccount, i);
                return true;
            }
            ++i;
        }
        const int answer =
            vb::MsgBox(QStringLiteral("No more unresolved") + kCrLf + QStringLiteral("Continue from top?"),
                       vb::vbYesNoCancel | vb::vbDefaultButton2);
        if (answer != vb::vbYes) return false;
        i = 1;
    }
}

void frmMVTrn::MatchedCommand() {
    ViewMatched(mnuViewMatched->isChecked());
    const auto& g = ReviewGrid();
    const int active = g.ActiveRow();
    if (active < 1 || g.RowHiddenAt(active)) {
        ShowCombos(false);
        ShowBrokerStmt(0);
        return;
    }
    PlacePayeeCombo(active);
    PlaceAccountCombo(active);
}

void frmMVTrn::FontCommand() {
    // The dialog offers neither underline nor alignment here.
    if (Services().showFontDialog && Services().showFontDialog(kSection)) ApplyGridFont();
}

void frmMVTrn::SplitCommand() {
    auto& g = ReviewGrid();
    const int row = g.ActiveRow();
    if (g.DataRowCnt() < 1 || row < 1) return;
    // A statement transaction booked meanwhile (by another user or program, whole or in other
    // parts) is not split again: the user is told, and its rows come up matched.
    if (StatementTrnBookedSinceRead(row)) {
        vb::MsgBox(NotSplitText(GetTrnCell(ColRawCode, row) == TrnCode(9), IsRowMatched(row)), vb::vbInformation);
        return;
    }
    if (GetTrnCell(ColRawCode, row) != TrnCode(9)) {
        SplitTrnRow(QString(), QString());
        return;
    }
    // The lot is looked up in the account index as the books now hold it.
    if (Services().refreshActIdxIfChanged) Services().refreshActIdxIfChanged();
    CurAct.Account_No = qint32(RowActNoValue(row));
    const QString symbol = GetTrnCell(ColSymbol, row);
    const QString title =
        symbol.isEmpty() ? QStringLiteral("Select Account") : QStringLiteral("Select Investment");
    const int method = symbol.isEmpty() ? 0 : int(GetSelectAccount());
    int position = 0;
    if (cboAccount->currentText() == GetTrnCell(g.ActiveCol(), row)) {
        for (size_t i = 1; i < ActIdxList.size(); ++i)
            if (ActIdxList[i] == CurAct.Account_No) position = int(i);
    }
    LookupBusy[9] = true;
    if (Services().splitSellSecurity)
        Services().splitSellSecurity(position, cboAccount->currentText(), symbol, method, title);
    LookupBusy[9] = false;
    // The window comes back with the current cell as the user left it: a payee or account box
    // the new rows' placing focused is no editor the user opened.
    const int col = g.ActiveCol();
    if (col != ColPayee && col != ColAccount && (focusWidget() == cboPayee || focusWidget() == cboAccount ||
                                                  focusWidget() == cboPayee->lineEdit() ||
                                                  focusWidget() == cboAccount->lineEdit()))
        grdMVTrn->setFocus();
}

void frmMVTrn::PayeeCommand(int command, QAction* item) {
    const long payNo = long(vb::Val(cboPayee->property("tagText").toString()));
    if (Services().runPayeeMenu) Services().runPayeeMenu(command, MenuCaptionText(item), payNo);
}

void frmMVTrn::MonthCommand(int month) {
    SelectMonth(month);
}

void frmMVTrn::SavemnuSoftwareUpdateReminder() {
    SaveMenuChecked(kSection, "SoftwareUpdateReminder", mnuSoftwareUpdateReminder);
}

void frmMVTrn::UpdateReminderCommand() {
    SavemnuSoftwareUpdateReminder();
    // The file-selection window's item shows the same setting.
    if (Services().updateReminderChanged)
        Services().updateReminderChanged(mnuSoftwareUpdateReminder->isChecked());
}

// ---- Totals and printing

void frmMVTrn::DisplayTotalAmt(vb::SpreadGrid& grid) {
    if (grid.DataRowCnt() < 1) {
        AlertInfo(QStringLiteral("No more transactions."));
        return;
    }
    int c1 = grid.ActiveCol(), c2 = c1, r1 = grid.ActiveRow(), r2 = r1;
    if (grid.IsBlockSelected() && grid.SelBlockCol() > 0 && grid.SelBlockRow() > 0) {
        c1 = grid.SelBlockCol();
        c2 = grid.SelBlockCol2();
        r1 = grid.SelBlockRow();
        r2 = grid.SelBlockRow2();
    }
    vb::MsgBox(TotalText(grid, c1, r1, c2, r2), vb::vbOKOnly | vb::vbInformation, QStringLiteral("Total"));
}

void frmMVTrn::PrintGrid(vb::SpreadGrid& grid, const QString& title) {
    grid.SetPrintOrientation(vb::PrintOrientationLandscape);
    grid.SetPrintAbortMsg(QStringLiteral("Printing ") + title);
    grid.SetPrintJobName(title);
    // The title names the statement's path: its slashes are text, not header codes.
    grid.SetPrintHeader(SpreadHeaderLiteral(title) + QStringLiteral("/r") +
                        SpreadHeaderLiteral(SystemShortDate(QDate::currentDate())) +
                        QStringLiteral(" Page /p"));
    grid.SetPrintFooter(QString());
    grid.SetPrintMarginLeft(0);
    grid.SetPrintMarginTop(0);
    grid.SetPrintMarginRight(0);
    grid.SetPrintMarginBottom(0);
    grid.SetPrintColHeaders(true);
    grid.SetPrintRowHeaders(true);
    grid.SetPrintBorder(false);
    grid.SetPrintColor(false);
    grid.SetPrintGrid(false);
    grid.SetPrintShadows(false);
    grid.SetPrintType(vb::PrintTypeAll);
    grid.SetPrintUseDataMax(true);
    InstallGridServices();
    grid.SetAction(vb::SS_ACTION_SMARTPRINT);
}

void frmMVTrn::PrintNewCommand() {
    PrintShownRows(ReviewGrid(), mnuFilePrint->text(), fraGrd->title());
}

void frmMVTrn::PrintExistingCommand() {
    PrintShownRows(ExistingGrid(), mnuFilePrintExisting->text(), fraQMTrn->title());
}

void frmMVTrn::PrintShownRows(vb::SpreadGrid& grid, const QString& menuText, const QString& frameTitle) {
    bool any = false;
    for (int r = 1; r <= grid.DataRowCnt() && !any; ++r)
        any = !grid.RowHiddenAt(r);
    if (!any) {
        vb::MsgBox(QStringLiteral("No transactions to print."), vb::vbOKOnly);
        return;
    }
    if (vb::MsgBox(CaptionText(menuText) + QStringLiteral("?"), vb::vbYesNoCancel) != vb::vbYes) return;
    PrintGrid(grid, windowTitle() + QStringLiteral("  ") + CaptionText(frameTitle));
}

// ---- Sorting

void frmMVTrn::SortByKeys(int c1, int o1, int c2, int o2, int c3, int o3, vb::SpreadGrid& grid) {
    grid.SetSortBy(vb::SortByRow);
    grid.SetSortKey(1, c1);
    grid.SetSortKeyOrder(1, o1);
    grid.SetSortKey(2, c2);
    grid.SetSortKeyOrder(2, o2);
    grid.SetSortKey(3, c3);
    grid.SetSortKeyOrder(3, o3);
    SortGrid(&grid);
}

void frmMVTrn::SortByColumn(int col, vb::SpreadGrid& grid) {
    int k[4] = {0, grid.SortKey(1), grid.SortKey(2), grid.SortKey(3)};
    int o[4] = {0, grid.SortKeyOrder(1), grid.SortKeyOrder(2), grid.SortKeyOrder(3)};
    if (k[1] == col) {
        o[1] = o[1] == 1 ? 2 : 1;
    } else {
        k[3] = k[2];
        o[3] = o[2];
        k[2] = k[1];
        o[2] = o[1];
        k[1] = col;
        o[1] = 1;
    }
    SortByKeys(k[1], o[1], k[2], o[2], k[3], o[3], grid);
}

void frmMVTrn::SortReviewByColumn(vb::SpreadGrid& grid, int col) {
    if (grid.DataRowCnt() < 1) return;
    MarkGridCell(grid, grid.ActiveCol(), grid.ActiveRow(), false);
    UnHiliteNewRow(grid.ActiveRow());
    SortByColumn(col, grid);
    if (TrnReaderHooks().setSplitRowRange) TrnReaderHooks().setSplitRowRange(0, 0);
    SelectReviewRow(grid.ActiveRow());
}

// ---- Date cells

void frmMVTrn::DateCellKeyPress(int& keyAscii) {
    const QChar c(keyAscii);
    if (QStringLiteral("+=>.").contains(c)) {
        StepDateCell(1);
        keyAscii = 0;
    } else if (QStringLiteral("-_<,").contains(c)) {
        StepDateCell(-1);
        keyAscii = 0;
    }
}

void frmMVTrn::StepDateCell(int days) {
    const auto& g = ReviewGrid();
    const int c = g.ActiveCol(), r = g.ActiveRow();
    const auto date = SystemParseDate(GetSpreadText(g, c, r));
    if (!date) return;
    SetTrnCell(c, r, ZeroPadMDY(SystemShortDate(date->addDays(days))));
}

void frmMVTrn::PickCellDate(int col, int row) {
    const auto date = SystemParseDate(GetSpreadText(ReviewGrid(), col, row));
    short m = 0, d = 0, y = 0;
    if (date) {
        m = short(date->month());
        d = short(date->day());
        y = short(date->year());
        if (y >= 1900 && y <= 1939) y = short(y + 100);
    }
    if (!Services().showCalendar || !Services().showCalendar(m, d, y)) return;
    const QString t = QString("%1/%2/%3")
                          .arg(m, 2, 10, QLatin1Char('0'))
                          .arg(d, 2, 10, QLatin1Char('0'))
                          .arg(y, 4, 10, QLatin1Char('0'));
    SetTrnCell(col, row, MDYToShortDate(t));
}

} // namespace mv
