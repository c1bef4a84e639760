/*
 * Collects the review grid rows turned away from posting, each with its reason, and tells the user
 * of them in one message. The list is static and telling does not empty it, so BeginRefusedRows
 * must run before a new round of notes. Rows are kept by number and their words read from the grid
 * only when the message is built, so the rows must not move in between.
 */
#include "engine/refused_rows.h"

#include "engine/post_checks.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "shell/strings.h"

#include <map>

namespace mv {

namespace {

std::map<int, QString>& Refused() {
    static std::map<int, QString> rows;
    return rows;
}

// A matched row's Post? text goes back to " ": nothing is written for it.
void TakeBackStatusChange(int row) {
    auto& g = ReviewGrid();
    // A check box cell holds no status text to take back.
    if (g.CellTypeAt(ColPost, row) == vb::CellTypeCheckBox) return;
    const QString t = g.CellText(ColPost, row);
    if (t != QLatin1String("Clr") && t != QLatin1String("Out")) return;
    g.SetBlockMode(false);
    g.SetCol(ColPost);
    g.SetRow(row);
    g.SetText(QStringLiteral(" "));
}

// How the user knows the row: its date, ID, amount and name on the statement.
QString RowWords(int row) {
    QString amount = GetTrnCell(ColDeposit, row).trimmed();
    // A deposit of 0 gives way to the charge: deposit 0.00 with charge 25.00 shows 25.00.
    if (amount.isEmpty() || TrnCellNumber(ColDeposit, row) == 0) amount = GetTrnCell(ColCharge, row).trimmed();
    QStringList parts{GetTrnCell(ColDate, row).trimmed(), GetTrnCell(ColID, row).trimmed(), amount,
                      GetTrnCell(ColRawName, row).trimmed()};
    // Empty cells are dropped so that the join leaves no doubled spaces.
    parts.removeAll(QString());
    return QStringLiteral("Row ") + QString::number(row) + QStringLiteral(" (") + parts.join(QLatin1Char(' ')) +
           QStringLiteral(")");
}

} // namespace

void BeginRefusedRows() {
    Refused().clear();
}

void NoteRowRefused(int row, const QString& reason) {
    if (row <= 0) return;
    UncheckPostRow(row);
    TakeBackStatusChange(row);
    // emplace keeps the first reason when a row is refused twice.
    Refused().emplace(row, reason.isEmpty() ? QStringLiteral("it cannot be posted as it stands") : reason);
}

void ForgetRowRefused(int row) {
    Refused().erase(row);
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
    // The map gives the rows in ascending order; the full stop is added here, so reasons come
    // without one.
    for (const auto& [row, reason] : rows)
        text += kCrLf + RowWords(row) + QStringLiteral(": ") + reason + QLatin1Char('.');
    return text;
}

void TellRefusedRows() {
    const QString text = RefusedRowsText();
    if (!text.isEmpty()) vb::MsgBox(text, vb::vbExclamation);
}

} // namespace mv
