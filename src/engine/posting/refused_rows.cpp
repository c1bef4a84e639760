/*
 * Keeps the rows that could not be posted, each with its reason, and builds one message from them.
 * Two function-local static maps hold the state for the whole process: the reason by row number,
 * and, for a split sale, the sale's rows under each of its lines. Noting a refusal also unchecks
 * the row in the review grid, and BeginRefusedRows must empty both maps before a new round. The
 * row descriptions are read from the grid only when the text is built, so rows must keep their
 * numbers until then.
 */
#include "engine/posting/refused_rows.h"

#include "engine/posting/merger_rows.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "shell/strings.h"

#include <map>

namespace mv {

namespace {

std::map<int, QString>& Refused() {
    static std::map<int, QString> rows;
    return rows;
}

// The refused lines of split sales: each line's sale, by its rows (told under the first).
std::map<int, std::vector<int>>& SaleOfRow() {
    static std::map<int, std::vector<int>> sales;
    return sales;
}

// A matched row's Post? text goes back to " ": nothing is written for it.
void TakeBackStatusChange(int row) {
    auto& g = ReviewGrid();
    if (g.CellTypeAt(ColPost, row) == vb::CellTypeCheckBox) return;
    const QString t = g.CellText(ColPost, row);
    // Only these two exact texts are reset; any other text in the cell stays as it is.
    if (t != QLatin1String("Clr") && t != QLatin1String("Out")) return;
    g.SetBlockMode(false);
    g.SetCol(ColPost);
    g.SetRow(row);
    g.SetText(QStringLiteral(" "));
}

// How the user knows the row: its date, ID, amount and name on the statement.
QString RowWords(int row) {
    QString amount = GetTrnCell(ColDeposit, row).trimmed();
    // A blank or zero deposit gives way to the charge: "0.00" with a charge of "45.10" shows
    // "45.10".
    if (amount.isEmpty() || TrnCellNumber(ColDeposit, row) == 0) amount = GetTrnCell(ColCharge, row).trimmed();
    QStringList parts{GetTrnCell(ColDate, row).trimmed(), GetTrnCell(ColID, row).trimmed(), amount,
                      GetTrnCell(ColRawName, row).trimmed()};
    // Empty parts are dropped so that the join leaves no double spaces.
    parts.removeAll(QString());
    return QStringLiteral("Row ") + QString::number(row) + QStringLiteral(" (") + parts.join(QLatin1Char(' ')) +
           QStringLiteral(")");
}

// How the user knows a split sale: its rows, and the statement's date, ID, amount and name.
QString SaleWords(const std::vector<int>& rows) {
    QStringList numbers;
    double total = 0; // the statement's amount: what its lines share out
    for (int row : rows) {
        numbers << QString::number(row);
        const double d = TrnCellNumber(ColDeposit, row);
        total += d != 0 ? d : TrnCellNumber(ColCharge, row);
    }
    // Needs at least one row, as back() and front() are undefined on an empty vector.
    const int last = rows.back();
    QStringList parts{GetTrnCell(ColDate, last).trimmed(), GetTrnCell(ColID, last).trimmed(),
                      QString::number(total, 'f', 2), GetTrnCell(ColRawName, last).trimmed()};
    parts.removeAll(QString());
    // Rows 4, 5 and 6 read "4, 5 and 6"; a single row is just its number.
    const QString list = numbers.size() > 1 ? numbers.mid(0, numbers.size() - 1).join(QStringLiteral(", ")) +
                                                  QStringLiteral(" and ") + numbers.back()
                                            : numbers.front();
    int first = 0, lastOfMerger = 0;
    if (MergerRowsOf(rows.front(), first, lastOfMerger))
        return QStringLiteral("Rows ") + list + QStringLiteral(" (the merger ") + parts.join(QLatin1Char(' ')) +
               QStringLiteral(", its shares out and in)");
    return QStringLiteral("Rows ") + list + QStringLiteral(" (the sale ") + parts.join(QLatin1Char(' ')) +
           QStringLiteral(", split over lots)");
}

} // namespace

void BeginRefusedRows() {
    Refused().clear();
    SaleOfRow().clear();
}

void NoteSaleRefused(const std::vector<int>& rows, const QString& reason) {
    if (rows.empty()) return;
    if (rows.size() == 1) return NoteRowRefused(rows.front(), reason);
    for (int row : rows) {
        if (row <= 0) continue;
        UncheckPostRow(row);
        TakeBackStatusChange(row);
        // Replaces a reason noted earlier, so the sale's lines share one reason; NoteRowRefused
        // instead keeps the first.
        Refused().insert_or_assign(row, reason.isEmpty() ? QStringLiteral("it cannot be posted as it stands") : reason);
        SaleOfRow()[row] = rows;
    }
}

void NoteRowRefused(int row, const QString& reason) {
    if (row <= 0) return;
    UncheckPostRow(row);
    TakeBackStatusChange(row);
    // emplace does nothing when the row is already present, so the first reason stands.
    Refused().emplace(row, reason.isEmpty() ? QStringLiteral("it cannot be posted as it stands") : reason);
}

void AddToRowRefusal(int row, const QString& more) {
    if (const auto it = Refused().find(row); it != Refused().end() && !more.isEmpty())
        it->second += QStringLiteral("; ") + more;
}

// The row stays in the lists stored under the sale's other lines; RefusedRowsText filters it out
// there.
void ForgetRowRefused(int row) {
    Refused().erase(row);
    SaleOfRow().erase(row);
}

int RefusedRowCount() {
    return int(Refused().size());
}

QString RefusedRowsText() {
    const auto& rows = Refused();
    if (rows.empty()) return QString();
    QString text = rows.size() == 1
                       ? QStringLiteral("1 transaction checked to post was not posted and is no longer checked:")
                       : QString::number(rows.size()) +
                             QStringLiteral(" transactions checked to post were not posted and are no longer checked:");
    for (const auto& [row, reason] : rows) {
        const auto sale = SaleOfRow().find(row);
        if (sale == SaleOfRow().end()) {
            text += kCrLf + RowWords(row) + QStringLiteral(": ") + reason + QLatin1Char('.');
            continue;
        }
        // A split sale is told once, under its first row refused.
        std::vector<int> lines;
        // Keeps the lines still refused. For a sale of rows 4, 5 and 6 with 4 forgotten, this
        // gives 5 and 6: row 5 tells the sale and row 6 is skipped. It cannot be empty, since the
        // row itself is in both maps.
        for (int line : sale->second)
            if (rows.count(line)) lines.push_back(line);
        if (lines.front() != row) continue;
        text += kCrLf + SaleWords(lines) + QStringLiteral(": ") + reason + QLatin1Char('.');
    }
    return text;
}

// Shows nothing when no row was refused. The maps are left filled, so a second call repeats the
// message until BeginRefusedRows runs.
void TellRefusedRows() {
    const QString text = RefusedRowsText();
    if (!text.isEmpty()) vb::MsgBox(text, vb::vbExclamation);
}

} // namespace mv
