#include "engine/unposted_file.h"

#include "engine/engine_hooks.h"
#include "engine/post_checks.h"
#include "engine/post_driver.h"
#include "engine/statement_readers.h"
#include "engine/stmt_context.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "engine/trn_matching.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/hourglass.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <iterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace mv {

QString RowToUnpostedLine(int row) {
    auto& g = ReviewGrid();
    g.SetRow(row);
    QString line;
    for (int col = 1; col <= 16; ++col) {
        QString text = EscapeUnpostedText(g.CellText(col, row));
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        line += QLatin1Char('"') + text + QLatin1Char('"');
        if (col < 16) line += QLatin1Char(',');
    }
    return line;
}

namespace {
// The review columns a user fills in by hand or by choosing from a list.
// The gains go with them: a split sale's rows carry each lot's gain, which nothing read from
// the statement gives again.
constexpr int kTypedCols[] = {ColID,      ColDate,         ColPayee,        ColPayNo,          ColStatus,
                              ColDeposit, ColCharge,       ColAccount,      ColActNo,          ColBuySoldDate,
                              ColQty,     ColSymbol,       ColMemo,         ColTaxBasis,       ColCapGainAccount,
                              ColCapGainActNo, ColCapGainAmt, ColUnrealAccount, ColUnrealActNo, ColUnrealAmt};

QString PercentPairs(const QList<std::pair<QString, QString>>& pairs) {
    QStringList out;
    for (const auto& [key, text] : pairs)
        out << key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(text));
    return out.join(QLatin1Char('&'));
}

QHash<QString, QString> ParsePercentPairs(const QString& field) {
    QHash<QString, QString> pairs;
    for (const QString& pair : field.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0) pairs.insert(pair.left(eq), QUrl::fromPercentEncoding(pair.mid(eq + 1).toLatin1()));
    }
    return pairs;
}
} // namespace

QString TypedCellsField(int row) {
    const auto& g = ReviewGrid();
    QStringList pairs;
    for (int col : kTypedCols)
        pairs << QString::number(col) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(g.CellText(col, row)));
    return pairs.join(QLatin1Char('&'));
}

QVariantMap ParseTypedCellsField(const QString& field) {
    QVariantMap cells;
    for (const QString& pair : field.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        bool ok = false;
        const int col = pair.left(eq).toInt(&ok);
        if (eq < 0 || !ok || std::find(std::begin(kTypedCols), std::end(kTypedCols), col) == std::end(kTypedCols))
            continue; // only the typed columns; a damaged pair is left out
        cells.insert(QString::number(col), QUrl::fromPercentEncoding(pair.mid(eq + 1).toLatin1()));
    }
    return cells;
}

void RestoreTypedCells(int row) {
    auto& g = ReviewGrid();
    const QVariant data = g.RowData(row);
    if (data.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap cells = data.toMap();
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        SetTrnCell(it.key().toInt(), row, it.value().toString());
    g.SetRowData(row, QVariant());
}

namespace {
void ForgetChainedFilesSavedIn(const QString& path);
} // namespace

QString StatementField() {
    return PercentPairs({{QStringLiteral("asof"), GetStmtBalDate()}, {QStringLiteral("balance"), GetStmtBalAmt()}});
}

void TakeStatementField(const QString& field) {
    if (!GetStmtBalAmt().isEmpty() || !GetStmtBalDate().isEmpty()) return;
    const auto pairs = ParsePercentPairs(field);
    const QString amount = pairs.value(QStringLiteral("balance"));
    if (!amount.isEmpty()) SetStmtBalanceTexts(pairs.value(QStringLiteral("asof")), amount);
}

bool RowGoesToUnposted(int row) {
    const auto& g = ReviewGrid();
    // A posted row is in the books: it never goes back into the file, shown or not.
    if (IsRowPosted(row)) return false;
    if (!g.RowHiddenAt(row)) return true;
    if (g.CellText(ColPost, row) == QLatin1String("Posted")) return false;
    // A matched row hidden only by View > Matched Transactions keeps its pending status change.
    const auto& matchedShown = TrnEngineHooks().viewMatchedChecked;
    if (!IsRowMatched(row) || !matchedShown || matchedShown()) return false;
    // A status the posting wrote: the review row keeps its mark, its existing row lost it.
    const int existing = MatchedExistingRow(row);
    return !(IsStatusChanged(row) && (existing <= 0 || !IsExistingStatusChanged(existing)));
}

bool SaveUnposted(const QString& path) {
    auto& g = ReviewGrid();
    const int last = g.DataRowCnt();
    if (last == 0) {
        SetStatusText(QStringLiteral("No transactions to save."));
        return false;
    }
    HourglassOn();
    // UTF-8, so every text comes back as it was; the byte-order mark tells the loader so
    // (files written before it are Windows-1252 and have no escapes).
    QByteArray bytes;
    int count = 0;
    const QString statement = StatementField();
    for (int row = 1; row <= last; ++row) {
        if (!RowGoesToUnposted(row)) continue;
        bytes += (RowToUnpostedLine(row) + QStringLiteral(",\"") + TypedCellsField(row) + QStringLiteral("\",\"") +
                  statement + QLatin1Char('"'))
                     .toUtf8() +
                 "\r\n";
        ++count;
    }
    const QFileInfo info(path);
    if (count == 0) {
        // Every row is posted: no empty file; an earlier one holds posted rows now.
        HourglassOff();
        if (info.exists()) QFile::remove(path);
        NoteUnpostedFileHeld(path);
        SetStatusText(QStringLiteral("No unposted transactions left to save."));
        return true;
    }
    bytes.prepend("\xEF\xBB\xBF");
    const bool write = true;
    bool saved = true;
    while (write) {
        QSaveFile file(path);
        QString error;
        // The rows of a statement are the household's: a new file is for its owner only (an
        // existing one keeps its mode).
        const bool opened = file.open(QIODevice::WriteOnly) &&
                            (info.exists() || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (opened && file.write(bytes) == bytes.size() && file.commit()) break;
        error = file.errorString();
        const int answer = AlertAbortRetryIgnore(
            QStringLiteral("Error:") + error + QStringLiteral(" ") + QString::number(vb::errPathFileAccess) +
            QStringLiteral("\r\n") + QStringLiteral("Saving unposted transaction file:") +
            QStringLiteral("\r\n") + path);
        if (answer != vb::vbRetry) {
            saved = false;
            break;
        }
    }
    HourglassOff();
    if (!saved) return false;
    ForgetChainedFilesSavedIn(path);
    NoteUnpostedFileHeld(path);
    SetStatusText(QStringLiteral("Saved Unposted Transactions to file:") + path + QStringLiteral(" with") +
                  SignColumnText(count) + QStringLiteral(" Transactions."));
    return true;
}

namespace {

// The files the grid holds the work of: the path and a digest of what the file held then
// (empty for a file that was not there).
QHash<QString, QByteArray>& FilesHeld() {
    static QHash<QString, QByteArray> held;
    return held;
}

QString HeldKey(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

QByteArray Digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result();
}

// A file an earlier version chained on the statement's name (x.unp.unp ...) that the grid was
// loaded from, unchanged since: its work is now in the statement's one unposted file, which
// alone is offered from here on.
void ForgetChainedFilesSavedIn(const QString& path) {
    const QString saved = HeldKey(path);
    for (auto it = FilesHeld().begin(); it != FilesHeld().end();) {
        const QString& held = it.key();
        if (held != saved && held.endsWith(QStringLiteral(".unp"), Qt::CaseInsensitive) &&
            HeldKey(UnpostedFileNameOf(held)) == saved && QFileInfo(held).isFile() && Digest(held) == it.value() &&
            QFile::remove(held)) {
            it = FilesHeld().erase(it);
            continue;
        }
        ++it;
    }
}

} // namespace

void ForgetUnpostedFilesHeld() {
    FilesHeld().clear();
}

void NoteUnpostedFileHeld(const QString& path) {
    if (path.isEmpty()) return;
    FilesHeld().insert(HeldKey(path), QFileInfo(path).isFile() ? Digest(path) : QByteArray());
}

bool UnpostedFileHoldsOtherWork(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() == 0) return false;
    const auto held = FilesHeld().constFind(HeldKey(path));
    return held == FilesHeld().constEnd() || *held != Digest(path);
}

bool MayWriteUnpostedFile(const QString& path) {
    if (!UnpostedFileHoldsOtherWork(path)) return true;
    const int answer = vb::MsgBox(
        QStringLiteral("The transactions of this statement not yet posted, with changes not shown here, are kept "
                       "in:") +
            QStringLiteral("\r\n") + path + QStringLiteral("\r\n\r\n") +
            QStringLiteral("Write over them with the transactions shown?"),
        vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2);
    return answer == vb::vbYes;
}

} // namespace mv
