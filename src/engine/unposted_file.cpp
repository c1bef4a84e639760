#include "engine/unposted_file.h"

#include "engine/engine_hooks.h"
#include "engine/post_checks.h"
#include "engine/post_driver.h"
#include "engine/statement_readers.h"
#include "engine/stmt_context.h"
#include "engine/trn_audit.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "engine/trn_matching.h"
#include "platform/files/shared_file.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/hourglass.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <iterator>
#include <QFileInfo>
#include <QSet>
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

namespace {
const QString kSplitKey = QStringLiteral("split");
} // namespace

QVariantMap KeptRowData(const QString& typedField, const QString& marksField) {
    QVariantMap data = ParseTypedCellsField(typedField);
    if (ParsePercentPairs(marksField).value(kSplitKey) == QLatin1String("1")) data.insert(kSplitKey, true);
    return data;
}

void RestoreTypedCells(int row) {
    auto& g = ReviewGrid();
    const QVariant data = g.RowData(row);
    if (data.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap cells = data.toMap();
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        if (it.key() != kSplitKey) SetTrnCell(it.key().toInt(), row, it.value().toString());
    g.SetRowData(row, QVariant());
    if (cells.contains(kSplitKey)) MarkSplitRows(row, 2); // this one row
}

namespace {
void ForgetChainedFilesSavedIn(const QString& path);

QString& OwnerName() {
    static QString name;
    return name;
}

// The owner pairs of a line ("" for a line written before lines had owners).
QString OwnerOfFields(const QStringList& fields) {
    return ParsePercentPairs(fields.value(19)).value(QStringLiteral("owner"));
}

// The statement transaction a line stands for: the texts the statement gave (fields 1 to 15).
QString KeyOfLine(const QString& line) {
    return SplitUnpostedLine(line, true).mid(1, 15).join(QChar(0x1F));
}

// Who kept the row, and whether a split added it beside the broker's own row (so that the
// summary counts the broker's transaction once when the rows come back).
QString OwnerField(int row) {
    QList<std::pair<QString, QString>> pairs{{QStringLiteral("owner"), KeptRowsOwner()}};
    if (IsSplitAddedRow(row)) pairs.append({QStringLiteral("split"), QStringLiteral("1")});
    return PercentPairs(pairs);
}

// A line of this user: its own, or one written before lines had owners.
bool IsOwnLine(const QStringList& fields) {
    const QString owner = OwnerOfFields(fields);
    return owner.isEmpty() || owner == KeptRowsOwner();
}

// The lines of a kept file's bytes (after its byte-order mark), each with its line end.
QList<QByteArray> KeptLinesOf(QByteArray all) {
    QList<QByteArray> lines;
    if (all.startsWith("\xEF\xBB\xBF")) all.remove(0, 3);
    for (const QByteArray& line : all.split('\n'))
        if (!line.trimmed().isEmpty()) lines << line.trimmed() + "\r\n";
    return lines;
}

QList<QByteArray> KeptLines(const QString& path) {
    return KeptLinesOf(files::ReadSharedFile(path).content);
}

bool OwnFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(3) == "\xEF\xBB\xBF";
}

// What other users keep in the file's bytes, less the statement transactions known to be in
// the books. An earlier version's file (no byte-order mark) holds this user's rows only.
QByteArray OtherOwnersLines(const QByteArray& content, const QSet<QString>& inBooks) {
    QByteArray kept;
    if (!content.startsWith("\xEF\xBB\xBF")) return kept;
    for (const QByteArray& line : KeptLinesOf(content)) {
        const QString text = QString::fromUtf8(line).trimmed();
        const QStringList fields = SplitUnpostedLine(text, true);
        if (IsOwnLine(fields) || inBooks.contains(KeyOfLine(text))) continue;
        kept += line;
    }
    return kept;
}
} // namespace

void SetKeptRowsOwner(const QString& user) {
    OwnerName() = user.trimmed();
}

QString KeptRowsOwner() {
    if (!OwnerName().isEmpty()) return OwnerName();
    const QString login = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    return login.isEmpty() ? QStringLiteral("user") : login;
}

QString KeptOwnerToLoad(const QString& path) {
    if (!OwnFile(path)) return KeptRowsOwner();
    QString first;
    for (const QByteArray& line : KeptLines(path)) {
        const QStringList fields = SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true);
        if (IsOwnLine(fields)) return KeptRowsOwner();
        if (first.isEmpty()) first = OwnerOfFields(fields);
    }
    return first.isEmpty() ? KeptRowsOwner() : first;
}

bool KeptLineIsLoaded(const QString& line, bool escaped, const QString& owner) {
    if (!escaped) return true;
    const QStringList fields = SplitUnpostedLine(line, true);
    return owner == KeptRowsOwner() ? IsOwnLine(fields) : OwnerOfFields(fields) == owner;
}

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
    // So is a matched row: it is kept only for a status change not written yet.
    if (IsRowMatched(row) && !IsStatusChanged(row)) return false;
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
    QByteArray mine;
    int count = 0;
    const QString statement = StatementField();
    // The statement transactions this grid knows are in the books: no user's row of them is
    // kept as not posted.
    QSet<QString> inBooks;
    for (int row = 1; row <= last; ++row) {
        if (!RowGoesToUnposted(row)) {
            if (IsRowPosted(row) || IsRowMatched(row)) inBooks.insert(KeyOfLine(RowToUnpostedLine(row)));
            continue;
        }
        mine += (RowToUnpostedLine(row) + QStringLiteral(",\"") + TypedCellsField(row) + QStringLiteral("\",\"") +
                 statement + QStringLiteral("\",\"") + OwnerField(row) + QLatin1Char('"'))
                    .toUtf8() +
                "\r\n";
        ++count;
    }
    bool saved = true;
    // Nothing to keep and no file that holds anything: nothing to write or remove.
    for (bool nothing = count == 0 && !QFileInfo::exists(path); !nothing;) {
        // The file is shared with other copies of the program (other users of the same
        // downloads folder): their rows are read again under the lock, just before the write,
        // and kept as they are now; only this user's rows are replaced.
        QString error;
        const files::SharedFileLock lock(path);
        const files::FileRead now = lock.locked() ? files::ReadSharedFile(path) : files::FileRead{};
        if (!lock.locked()) {
            error = lock.error();
        } else if (!now.ok) {
            error = now.error;
        } else {
            const QByteArray others = OtherOwnersLines(now.content, inBooks);
            if (count == 0 && others.isEmpty()) {
                // Every row is posted: no empty file; an earlier one holds posted rows now.
                if (!now.exists || QFile::remove(path)) break;
                error = QStringLiteral("The file could not be removed.");
            } else if (files::WriteWholeFile(path, "\xEF\xBB\xBF" + others + mine, &error,
                                             // The rows of a statement are the household's: a new
                                             // file is for its owner only.
                                             QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
                break;
            }
        }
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
    if (count == 0) {
        SetStatusText(QStringLiteral("No unposted transactions left to save."));
        return true;
    }
    SetStatusText(QStringLiteral("Saved Unposted Transactions to file:") + path + QStringLiteral(" with") +
                  SignColumnText(count) + QStringLiteral(" Transactions."));
    return true;
}

namespace {

// The files the grid holds the work of: the path and this user's lines the file held then
// (none for a file that was not there). Lines are compared one by one, so that another user's
// save, which may drop a line of this user's whose transaction it posted, never makes the
// file look as if it held work the grid does not hold.
using OwnLineSet = QList<QByteArray>; // sorted: a line kept twice counts twice
QHash<QString, OwnLineSet>& FilesHeld() {
    static QHash<QString, OwnLineSet> held;
    return held;
}

QString HeldKey(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

// This user's lines of the file (other users' rows are theirs to change); every line of a
// file an earlier version wrote.
OwnLineSet OwnLines(const QString& path) {
    OwnLineSet lines;
    const bool own = OwnFile(path);
    for (const QByteArray& line : KeptLines(path))
        if (!own || IsOwnLine(SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true))) lines << line;
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A file an earlier version chained on the statement's name (x.unp.unp ...) that the grid was
// loaded from, unchanged since: its work is now in the statement's one unposted file, which
// alone is offered from here on.
void ForgetChainedFilesSavedIn(const QString& path) {
    const QString saved = HeldKey(path);
    for (auto it = FilesHeld().begin(); it != FilesHeld().end();) {
        const QString& held = it.key();
        if (held != saved && held.endsWith(QStringLiteral(".unp"), Qt::CaseInsensitive) &&
            HeldKey(UnpostedFileNameOf(held)) == saved && QFileInfo(held).isFile() && OwnLines(held) == it.value() &&
            QFile::remove(held)) {
            it = FilesHeld().erase(it);
            continue;
        }
        ++it;
    }
}

QHash<QString, OwnLineSet>& WritesDeclined() {
    static QHash<QString, OwnLineSet> declined;
    return declined;
}

} // namespace

void ForgetUnpostedFilesHeld() {
    FilesHeld().clear();
    WritesDeclined().clear();
}

void NoteUnpostedFileHeld(const QString& path) {
    if (path.isEmpty()) return;
    FilesHeld().insert(HeldKey(path), QFileInfo(path).isFile() ? OwnLines(path) : OwnLineSet());
}

bool UnpostedFileHoldsOtherWork(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() == 0) return false;
    const OwnLineSet own = OwnLines(path);
    if (own.isEmpty()) return false;
    const auto held = FilesHeld().constFind(HeldKey(path));
    if (held == FilesHeld().constEnd()) return true;
    // Each of this user's lines must be one the grid holds (as many times as the file has it).
    return !std::includes(held->begin(), held->end(), own.begin(), own.end());
}

bool MayWriteUnpostedFile(const QString& path) {
    if (!UnpostedFileHoldsOtherWork(path)) return true;
    const int answer = vb::MsgBox(
        QStringLiteral("The transactions of this statement not yet posted, with changes not shown here, are kept "
                       "for user ") +
            KeptRowsOwner() + QStringLiteral(" in:") +
            QStringLiteral("\r\n") + path + QStringLiteral("\r\n\r\n") +
            QStringLiteral("Write over them with the transactions shown?"),
        vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2);
    return answer == vb::vbYes;
}

bool MayWriteUnpostedFileAskingOnce(const QString& path) {
    const auto declined = WritesDeclined().constFind(HeldKey(path));
    if (declined != WritesDeclined().constEnd() && *declined == OwnLines(path) && UnpostedFileHoldsOtherWork(path))
        return false;
    if (MayWriteUnpostedFile(path)) return true;
    WritesDeclined().insert(HeldKey(path), OwnLines(path));
    return false;
}

} // namespace mv
