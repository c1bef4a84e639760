#include "review/trn_summary.h"

#include "data/accounts/account_classes.h"
#include "data/core/sql_connection.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/transactions_table.h"
#include "download/ofx_parser.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/posting_hooks.h"
#include "engine/review/row_writers.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/booked_rows.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/post_checks.h"
#include "engine/record/trn_matching.h"
#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "review/frmMVSum.h"
#include "shell/alerts.h"
#include "shell/date_texts.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "ui/toolkit/flex_helpers.h"

#include <QAction>
#include <QDate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace mv {

const int kSummaryCodeOrder[18] = {0, 5, 11, 6, 7, 2, 3, 9, 8, 4, 10, 1, 12, 13, 14, 15, 16, 17};
const int kSummaryGroupBreaks[4] = {2, 5, 7, 0};

namespace {
constexpr int kCodeRows = 17;
const QString kAmountFormat = QStringLiteral("#,##0.00");
const QString kReconcileFormat = QStringLiteral("##,###,###,###.00");

int& LastRow() {
    static int row = 0;
    return row;
}

QPointer<frmMVSum>& Form() {
    static QPointer<frmMVSum> form;
    return form;
}

// A failed step: the run-time error number it stands for.
struct StepError : std::runtime_error {
    explicit StepError(int n) : std::runtime_error("step"), number(n) {}
    int number;
};

// Runs the steps under the common error box with the context phrase: Retry runs the failed
// step again, Ignore goes on with the next, Abort leaves (false).
bool RunSteps(const std::vector<std::function<void()>>& steps, const QString& context) {
    for (const auto& step : steps) {
        const TrapOutcome outcome = RunTrapped(
            [&] {
                try {
                    step();
                    return 0;
                } catch (const StepError& e) {
                    return e.number;
                }
            },
            [&](int n) {
                return QStringLiteral("Error:") + vb::Str(n) + QLatin1Char(' ') + vb::ErrorDescription(n) + kCrLf +
                       context;
            });
        if (outcome == TrapOutcome::Aborted) return false;
    }
    return true;
}

// A number text as the conversion of the original reads it: blanks around it, thousands
// separators, a sign; anything else is a type mismatch.
double ToNumber(const QString& text) {
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) throw StepError(vb::errTypeMismatch);
    return v;
}

QString Amount(double v) {
    return vb::Format(v, kAmountFormat);
}

QString ReconcileAmount(double v) {
    return vb::Format(v, kReconcileFormat);
}

// The group key of a code row: a blank, the group digit and 100 blanks.
QString GroupKey(int group) {
    return vb::Str(group) + QString(100, QLatin1Char(' '));
}

bool IsAssetJournalCode(long code) {
    return code >= 0 && code <= 9999;
}

// The reader of the journal account's month balances (the engine's, when set).
void ReadJournalPeriods(long accountNo) {
    const auto& hook = TrnEngineHooks().readAccountPeriods;
    if (hook)
        hook(accountNo);
    else
        ACTFileReadPeriods(static_cast<qint32>(accountNo));
}

// The day of the statement's balance (invalid when it gives none).
QDate StmtBalanceDay() {
    const QString ofx = GetStmtBalDate().trimmed();
    if (ofx.size() < 8) return {};
    return QDate::fromString(ofx.left(8), QStringLiteral("yyyyMMdd"));
}

// What the journal's transactions moved it (in cents, stored sign) between the day and the
// end of the month: those posted up to the month but dated after the day, less those posted
// into a later month but dated up to the day. The month's balance less this is the balance
// as of the day.
double JournalMovementAfter(long journal, const QDate& day, int month) {
    RecordsetVar rs;
    bool found = false;
    TRNSQLMonthRangeOpen(1, 12, qint32(journal), 0, rs, found);
    double cents = 0;
    while (found) {
        qint32 transNo = 0, journalNo = 0, checkNo = 0, payNo = 0, disNo = 0, accountNo = 0, invMemoNo = 0;
        qint16 transDate = 0, mth = 0, status = 0;
        QString letter;
        double amount = 0;
        TRNSQLRangeNext(rs, transNo, journalNo, transDate, checkNo, payNo, mth, status, letter, disNo, accountNo,
                        amount, invMemoNo, found);
        if (!found) break;
        if (status < 1) continue; // voided
        const QDate date = PackedDateToDate(transDate);
        if (!date.isValid()) continue;
        // A deposit (negative check number) adds to the journal, anything else takes from it.
        const double moved = checkNo < 0 ? amount : -amount;
        if (mth <= month && date > day)
            cents += moved;
        else if (mth > month && date <= day)
            cents -= moved;
    }
    TRNSQLRangeClose(rs);
    return cents;
}

} // namespace

frmMVSum* SummaryForm() {
    if (!Form()) {
        Form() = new frmMVSum;
        Form()->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    return Form();
}

frmMVSum* SummaryFormIfLoaded() {
    return Form();
}

void UnloadSummaryForm() {
    if (Form()) delete Form().data();
    Form() = nullptr;
}

vb::FlexGrid& SummaryGrid() {
    return SummaryForm()->Grid();
}

int GetLastSummaryRow() {
    return LastRow();
}

void SetLastSummaryRow(int row) {
    LastRow() = row;
}

bool FillTrnSummary(const TrnCodeStatsSet& stats, const QString& broker, const QString& dateRange) {
    if (TrnCodeCount == 0) LoadTrnCodes();
    const QString context = QStringLiteral("while viewing Transaction Summary");
    frmMVSum* w = nullptr;
    int total = 0; // 32 bits: a statement may hold more than 32,767 rows
    int group = 1;
    std::vector<std::function<void()>> steps = {
        // 1. Caption.
        [&] {
            w = SummaryForm();
            w->setWindowTitle(QStringLiteral("Maravel Transactions Summary"));
            SetLastSummaryRow(0);
        },
        // 2. Title lines.
        [&] {
            w->lblRecTitle[1]->setText(vb::FormatDate(QDate::currentDate(), QStringLiteral("Short Date")).value_or(QString()));
            // Plain-text labels show "&" as it is; the doubled form is for captions with mnemonics.
            w->lblRecTitle[2]->setText(EntityName);
            w->lblRecTitle[3]->setText(w->windowTitle());
            w->lblRecTitle[4]->setText(broker + QStringLiteral(" Brokerage Account Number: ") + MaskedBrokerAcctNo());
            QString month = QStringLiteral("Month: ") + FiscalMonthAbbr(CurMonthNo - 1).trimmed();
            if (!dateRange.isEmpty()) month += QStringLiteral(" for Date Range: ") + dateRange;
            w->lblRecTitle[5]->setText(month);
            w->lblRecTitle[6]->setText(QStringLiteral("Account: ") + GetJournalName());
        },
        // 3. Grid frame.
        [&] {
            auto& g = w->Grid();
            g.SetRedraw(false);
            g.SetRows(1);
            g.SetCols(9);
            g.SetRows(kCodeRows + 1);
            g.SetFixedRows(1);
            g.SetFixedCols(1);
            for (int r = 0; r < g.Rows(); ++r)
                for (int c = 0; c < g.Cols(); ++c)
                    g.SetTextMatrix(r, c, QString());
            for (int c = 0; c < g.Cols(); ++c) {
                g.SetColHidden(c, false);
                g.SetColFormat(c, QString());
                g.SetColData(c, QVariant());
                g.SetColDataType(c, vb::flexDTEmpty);
            }
            const char* headers[] = {"",
                                     "",
                                     "Description",
                                     "Number\r\nfrom Broker",
                                     "Amount\r\nfrom Broker",
                                     "Number\r\n Posted",
                                     "Amount\r\n Posted",
                                     "Number\r\n Not Posted",
                                     "Amount\r\n Not Posted"};
            for (int c = 0; c < 9; ++c)
                g.SetTextMatrix(0, c, QString::fromLatin1(headers[c]));
            const int widths[] = {300, 300, 2100, 1000, 1500, 1000, 1500, 1000, 1500};
            for (int c = 0; c < 9; ++c)
                g.SetColWidth(c, widths[c]);
            g.SetColHidden(1, true);
            for (int c : {3, 5, 7})
                g.SetColFormat(c, QStringLiteral("#"));
            for (int c : {3, 5, 7, 4, 6, 8}) {
                g.SetColData(c, 1);
                g.SetColDataType(c, vb::flexDTDouble);
            }
        },
        // 4. The code rows.
        [&] {
            auto& g = w->Grid();
            total = 0;
            group = 1;
            for (int p = 1; p <= kCodeRows; ++p) {
                const size_t c = size_t(kSummaryCodeOrder[p]);
                const int cl = stats.countLoaded[c], cp = stats.countPosted[c];
                const double al = stats.amountLoaded[c], ap = stats.amountPosted[c];
                g.SetRowHidden(p, cl == 0);
                g.SetIsSubtotal(p, false);
                g.SetTextMatrix(p, 1, GroupKey(group));
                g.SetTextMatrix(p, 2, TrnCodeDesc(TrnCode(int(c))));
                g.SetTextMatrix(p, 3, QString::number(cl));
                g.SetTextMatrix(p, 4, Amount(al));
                g.SetTextMatrix(p, 5, QString::number(cp));
                g.SetTextMatrix(p, 6, Amount(ap));
                g.SetTextMatrix(p, 7, QString::number(cl - cp));
                g.SetTextMatrix(p, 8, Amount(al - ap));
                if (cl > 0) total += cl;
                if (group <= 4 && p == kSummaryGroupBreaks[group - 1]) ++group;
            }
        },
        // 5. Rows of the review grid that no code counted.
        [&] {
            auto& g = w->Grid();
            // A split's added rows stand for part of a broker's transaction, counted once.
            const int reviewRows = ReviewGrid().DataRowCnt() - SplitAddedRowCount();
            if (reviewRows == total) return;
            g.SetRows(kCodeRows + 2);
            const int r = kCodeRows + 1;
            g.SetRowHidden(r, false);
            g.SetTextMatrix(r, 1, vb::Str(group));
            g.SetTextMatrix(r, 2, QStringLiteral("Invalid"));
            g.SetTextMatrix(r, 3, QString::number(reviewRows - total));
            g.SetTextMatrix(r, 4, Amount(0));
        },
        // 6. Subtotals and Total.
        [&] { SubtotalTrnSummary(); },
        // 7. Reconcile lines.
        [&] { ViewTrnReconcile(GetStmtBalAmt()); },
        // 8. Look and current cell.
        [&] {
            auto& g = w->Grid();
            const int letterHeight = QFontMetrics(w->font()).boundingRect(QLatin1Char('D')).height();
            g.SetRowHeight(0, int(std::lround(40.0 * letterHeight)));
            // The designed widths hold the texts in the original's font; a wider font widens
            // a column to its texts and header lines.
            const QFontMetrics fm(w->flexMVSum->font());
            for (int c = 2; c < g.Cols(); ++c) {
                int px = 0;
                for (const QString& line : g.TextMatrix(0, c).split(QStringLiteral("\r\n")))
                    px = std::max(px, fm.horizontalAdvance(line) + 16);
                for (int r = 1; r < g.Rows(); ++r)
                    px = std::max(px, fm.horizontalAdvance(g.DisplayText(r, c)) + 12);
                g.SetColWidth(c, std::max(g.ColWidth(c), px * 15));
            }
            g.SetCol(0);
            g.SetRow(-1);
            g.SetRedraw(true);
            w->flexMVSum->selectionModel()->clear();
            w->flexMVSum->horizontalHeader()->setMinimumHeight(2 * fm.lineSpacing() + 8);
            HourglassOff();
        },
    };
    bool completed = RunSteps(steps, context);
    if (w) w->Grid().SetRedraw(true);
    return completed && w;
}

void ViewTrnSummary(const TrnCodeStatsSet& stats, const QString& broker, const QString& dateRange) {
    if (!FillTrnSummary(stats, broker, dateRange)) {
        UnloadSummaryForm();
        return;
    }
    frmMVSum* w = SummaryForm();
    w->exec();
    UnloadSummaryForm();
}

void SubtotalTrnSummary() {
    auto& g = SummaryGrid();
    // The line drawing moves the grid's current cell; the user's stays where it was.
    const int curRow = g.Row(), curCol = g.Col();
    // The summary rows end at the Total row once there is one; the reconcile lines below it
    // keep their place, texts and lines.
    int end = GetLastSummaryRow() > 0 ? GetLastSummaryRow() : g.Rows() - 1;
    // 1. Every subtotal row of the summary goes.
    for (int r = end; r >= 1; --r)
        if (g.IsSubtotal(r)) {
            g.RemoveItem(r);
            --end;
        }
    // 2. One subtotal row below each group of equal keys, then the Total row.
    const int sumCols[] = {3, 4, 5, 6, 7, 8};
    auto writeSums = [&](int row, const QString& caption, const std::vector<double>& sums) {
        g.SetTextMatrix(row, 1, caption);
        for (int i = 0; i < 6; ++i) {
            const int c = sumCols[i];
            const bool count = c == 3 || c == 5 || c == 7;
            g.SetTextMatrix(row, c, count ? vb::NumberText(sums[size_t(i)]) : Amount(sums[size_t(i)]));
        }
        g.SetIsSubtotal(row, true);
        for (int c = 0; c < g.Cols(); ++c)
            g.SetCellFontBold(row, c, true);
    };
    std::vector<double> groupSums(6, 0.0), totalSums(6, 0.0);
    int r = 1;
    bool open = false;
    QString key;
    while (r <= end) {
        const QString k = g.TextMatrix(r, 1);
        if (open && k != key) {
            g.AddItem(QString(), r);
            writeSums(r, QStringLiteral("Subtotal"), groupSums);
            ++end;
            ++r;
            std::fill(groupSums.begin(), groupSums.end(), 0.0);
            open = false;
            continue;
        }
        key = k;
        open = true;
        for (int i = 0; i < 6; ++i) {
            const double v = g.ValueMatrix(r, sumCols[i]);
            groupSums[size_t(i)] += v;
            totalSums[size_t(i)] += v;
        }
        ++r;
    }
    if (open) {
        g.AddItem(QString(), end + 1);
        writeSums(end + 1, QStringLiteral("Subtotal"), groupSums);
        ++end;
    }
    g.AddItem(QString(), end + 1);
    writeSums(end + 1, QStringLiteral("Total"), totalSums);
    ++end;
    if (GetLastSummaryRow() > 0) SetLastSummaryRow(end);
    // 3. Captions shown in the Description column; a subtotal of no broker rows is hidden.
    for (int row = 1; row <= end; ++row) {
        if (!g.IsSubtotal(row)) continue;
        g.SetTextMatrix(row, 2, g.TextMatrix(row, 1));
        g.SetRowHidden(row, g.ValueMatrix(row, 3) == 0);
    }
    // 4. Lines: none under the summary rows, one over every subtotal figure.
    for (int row = 1; row <= end; ++row)
        UnderlineFlexRow(g, row, 1, g.Cols() - 1, false);
    OverlineFlexSubtotals(g, true);
    g.SetRow(std::min(curRow, g.Rows() - 1));
    g.SetCol(curCol);
}

void ViewTrnReconcile(const QString& stmtBalAmt) {
    auto& g = SummaryGrid();
    const QString context = QStringLiteral("while viewing Reconcile of Transaction Summary");
    int s = 1, n = 0;
    double b = 0;
    auto v = [&](int row) { return ToNumber(g.TextMatrix(row, 8)); };
    std::vector<std::function<void()>> steps = {
        [&] { s = IsAssetJournalCode(CurJournalNo) ? -1 : 1; },
        [&] {
            SetLastSummaryRow(g.Rows() - 1);
            n = g.Rows();
            g.SetRows(n + 9);
            for (int r = n; r < n + 9; ++r) {
                g.SetRowHidden(r, false);
                g.SetIsSubtotal(r, false);
                for (int c = 0; c < g.Cols(); ++c) {
                    g.SetTextMatrix(r, c, QString());
                    g.SetCellFontBold(r, c, false);
                }
            }
        },
        [&] {
            ReadJournalPeriods(GetJournalNo());
            const int month = std::clamp(CurMonthNo, 0, 12);
            b = CurAct.Balance[size_t(month)] / 100.0;
            // Compared with a statement's balance, the books' balance is the one of the
            // statement's own date: the rows of the month dated later are not in it.
            const QDate day = StmtBalanceDay();
            if (!stmtBalAmt.isEmpty() && day.isValid() && SQLConnected()) {
                const double sign = IsIncomeCode(CurAct.Account_Code) || IsLiabEquityCode(CurAct.Account_Code) ? -1 : 1;
                b -= sign * JournalMovementAfter(GetJournalNo(), day, month) / 100.0;
            }
        },
        [&] {
            g.SetTextMatrix(n + 1, 2, QStringLiteral("Balance (Quenmark)"));
            g.SetTextMatrix(n + 1, 8, ReconcileAmount(b));
        },
        [&] {
            const double t = ToNumber(g.TextMatrix(n - 1, 8));
            g.SetTextMatrix(n + 2, 2,
                            s == -1 ? QStringLiteral("+ Total Transactions") : QStringLiteral("- Total Transactions"));
            g.SetTextMatrix(n + 2, 8, ReconcileAmount(s == -1 ? t : -t));
        },
        [&] {
            const double m = SummaryMatchedTotal();
            g.SetTextMatrix(n + 3, 2,
                            s == -1 ? QStringLiteral("- Match Transactions") : QStringLiteral("+ Match Transactions"));
            g.SetTextMatrix(n + 3, 8, ReconcileAmount(s == -1 ? -m : m));
        },
        [&] { UnderlineFlexRow(g, n + 3, 8, 8, true); },
        [&] {
            g.SetTextMatrix(n + 4, 2, QStringLiteral("= New Balance"));
            g.SetTextMatrix(n + 4, 8, ReconcileAmount(v(n + 3) + v(n + 2) + v(n + 1)));
        },
        [&] {
            if (stmtBalAmt.isEmpty()) return;
            g.SetTextMatrix(n + 6, 2, QStringLiteral("New Balance"));
            g.SetTextMatrix(n + 6, 8, g.TextMatrix(n + 4, 8));
            g.SetTextMatrix(n + 7, 2, QStringLiteral("- Balance as of ") + OFXDateToShortDate(GetStmtBalDate()));
            g.SetTextMatrix(n + 7, 8, ReconcileAmount(s * ToNumber(stmtBalAmt)));
            UnderlineFlexRow(g, n + 7, 8, 8, true);
            g.SetTextMatrix(n + 8, 2, QStringLiteral("= Difference"));
            g.SetTextMatrix(n + 8, 8, ReconcileAmount(v(n + 6) + v(n + 7)));
        },
    };
    RunSteps(steps, context);
}

void MoveSummaryRow(int position) {
    auto& g = SummaryGrid();
    const QString context = QStringLiteral("after moving Transaction Summary row for position") + vb::Str(position);
    RunSteps({[&] {
                  if (position < 1 || position + 1 >= g.Rows()) throw StepError(vb::errSubscript);
                  g.SetTextMatrix(position, 1, g.TextMatrix(position + 1, 1));
              },
              [&] { SubtotalTrnSummary(); }},
             context);
}

void SetMoveRowMenu() {
    frmMVSum* w = SummaryFormIfLoaded();
    if (!w) return;
    auto& g = w->Grid();
    // Every row above the Total row gets an item, however many there are.
    for (int i = 1; i <= GetLastSummaryRow() - 1; ++i) {
        QAction* item = w->MoveRowItem(i);
        item->setVisible(true);
        item->setEnabled(true);
        QString caption = g.TextMatrix(i, 2);
        item->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

QString TrnSummaryDateRange() {
    const QString start = GetStmtDateStart();
    if (start.isEmpty()) return QString();
    return OFXDateToShortDate(start) + QStringLiteral(" - ") + OFXDateToShortDate(GetStmtDateEnd());
}

void ViewTransSummary() {
    QString range, broker;
    const QString context = QStringLiteral(" while viewing Transaction Summary");
    const bool go = RunSteps({[&] { range = TrnSummaryDateRange(); },
                              [&] { broker = ReviewGrid().MaxRows() >= 1 ? GetTrnCell(ColRawBroker, 1) : QString(); }},
                             context);
    if (!go) return;
    // What another copy booked since the rows were read (the balance read below holds it) counts
    // as posted, not as left to post: as the books hold it now (a booking found so before and
    // voided since no longer counts), by the check a Post makes.
    if (SQLConnected()) {
        QSet<QString>& elsewhere = TrnCodeStats().bookedElsewhere;
        const QSet<QString> before = elsewhere;
        const auto keys = ReviewRowTrnKeys();
        const auto keyOf = [&keys](int r) { return r <= int(keys.size()) ? keys[size_t(r - 1)].key : QString(); };
        const std::vector<int> rows = RowsBookedSinceRead(
            [&](int r) { return !IsRowPosted(r) && (!IsRowMatched(r) || before.contains(keyOf(r))); }, true);
        elsewhere.clear();
        for (int r : rows)
            elsewhere.insert(keyOf(r));
    }
    ViewTrnSummary(SummaryTrnCodeStats(), broker, range);
}

void InstallTrnSummaryHooks() {
    TrnEngineHooks().viewTransSummary = ViewTransSummary;
    PostingHooks().viewTransSummary = ViewTransSummary;
}

} // namespace mv
