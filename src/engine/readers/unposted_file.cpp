#include "engine/readers/unposted_file.h"

#include "engine/readers/kept_file_names.h"
#include "engine/record/booked_rows.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/post_checks.h"
#include "engine/readers/kept_line_fields.h"
#include "engine/readers/kept_lines_booked.h"
#include "engine/readers/statement_readers.h"
#include "engine/record/statement_trn_account.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "data/core/sql_connection.h"
#include "data/transactions/statement_bookings_table.h"
#include "engine/core/money.h"
#include "platform/files/own_file.h"
#include "platform/files/process_lock.h"
#include "platform/files/shared_file.h"
#include "platform/files/writers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/hourglass.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <iterator>
#include <optional>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace mv {

namespace {
void ForgetChainedFilesSavedIn(const QString& path);
QString HeldKey(const QString& path);
void NoteHeldLines(const QString& path);

// The owner pairs of a line ("" for a line written before lines had owners).
QString OwnerOfFields(const QStringList& fields) {
    return ParsePercentPairs(fields.value(19)).value(QStringLiteral("owner"));
}

// A line that is no row but a word for one user: what that user typed for a transaction was
// not used, as another user's save found it in the books. Its owner is no user's name and its
// account is empty, so a reader that knows nothing of it loads it for nobody.
const QString kNoticeOwner = QStringLiteral("*");
bool IsNoticeFields(const QStringList& fields) {
    return OwnerOfFields(fields) == kNoticeOwner;
}
struct Notice {
    QString forUser; // whose typed text was not used
    QString by;      // who posted the transaction ("" when not known)
    bool posted = false; // the writer posted it (else it found it in the books)
    QString row;     // the row as the "not used" box words it
    QString key;     // its statement transaction
};
Notice NoticeOfFields(const QStringList& fields) {
    const auto pairs = ParsePercentPairs(fields.value(19));
    return {pairs.value(QStringLiteral("for")), pairs.value(QStringLiteral("by")),
            pairs.value(QStringLiteral("posted")) == QLatin1String("1"), pairs.value(QStringLiteral("row")),
            pairs.value(QStringLiteral("key"))};
}
QByteArray NoticeLine(const Notice& n) {
    QByteArray line;
    for (int col = 1; col <= 18; ++col)
        line += "\"\",";
    line += '"' +
            PercentPairs({{QStringLiteral("owner"), kNoticeOwner},
                          {QStringLiteral("for"), n.forUser},
                          {QStringLiteral("by"), n.by},
                          {QStringLiteral("posted"), n.posted ? QStringLiteral("1") : QStringLiteral("0")},
                          {QStringLiteral("row"), n.row},
                          {QStringLiteral("key"), n.key}})
                .toUtf8() +
            "\"\r\n";
    return line;
}

// The place a kept line carries among like transactions (0: a line of an earlier version).
int PlaceOfFields(const QStringList& fields) {
    return PlaceMarksOf(ParsePercentPairs(fields.value(19))).nth;
}

// What a kept line tells of its statement transaction.
StatementTrnPlace PlaceOfLine(const QStringList& fields) {
    return {StatementTrnTexts(fields), PlaceOfFields(fields),
            ParsePercentPairs(fields.value(19)).value(QStringLiteral("split")) == QLatin1String("1")};
}

// Who kept the row, whether a split added it beside the broker's own row (so that the summary
// counts the broker's transaction once when the rows come back), its place among like
// transactions when it is not the first (a line without one takes the first place free), and
// how many like ones the statement holds when there are several (so that the rows loaded back
// know of those they lack).
QString OwnerField(int row, int nth, int of, const QString& typed) {
    QList<std::pair<QString, QString>> pairs{{QStringLiteral("owner"), KeptRowsOwner()}};
    if (IsSplitAddedRow(row)) {
        // Its statement transaction's place, which no row near it can tell after a sort.
        pairs.append({QStringLiteral("split"), QStringLiteral("1")});
        if (nth > 0) pairs.append({QStringLiteral("nth"), QString::number(nth)});
        // Offered by the load as the rest beside what was held then.
        if (ReviewRowOfferedRest(row)) pairs.append({QString(kRestMark), QStringLiteral("1")});
    } else {
        if (nth > 1) pairs.append({QStringLiteral("nth"), QString::number(nth)});
        if (of > 1) pairs.append({QStringLiteral("of"), QString::number(of)});
    }
    // The whole of the statement transaction a line of a split is of.
    if (const QString whole = ReviewRowWhole(row); !whole.isNull()) pairs.append({QString(kWholeMark), whole});
    // The statement's own ID of its transaction, as the reader gave it (an empty one: none).
    bool given = false;
    if (const QString own = ReviewRowOwnId(row, &given); given) pairs.append({QString(kOwnIdMark), own});
    if (!typed.isNull()) pairs.append({QString(kTypedMark), typed});
    return PercentPairs(pairs);
}

// A line of this user: its own, or one written before lines had owners.
bool IsOwnLine(const QStringList& fields) {
    const QString owner = OwnerOfFields(fields);
    return owner.isEmpty() || owner == KeptRowsOwner();
}

QList<QByteArray> KeptLines(const QString& path) {
    return KeptFileLines(files::ReadSharedFile(path).content);
}

bool OwnFile(const QString& path) {
    const int fd = files::OpenOwnFile(path, O_RDONLY, 0, nullptr);
    if (fd < 0) return false;
    char head[3] = {};
    const bool own = ::read(fd, head, 3) == 3 && QByteArray(head, 3) == "\xEF\xBB\xBF";
    ::close(fd);
    return own;
}

// A kept file's lines with their fields and the statement transaction each stands for; the
// places of one user's lines are counted among that user's lines.
struct ParsedLine {
    QByteArray bytes;
    QStringList fields;
    QString owner;
    QString key;
    bool notice = false;
};
QList<ParsedLine> ParseKeptLines(const QByteArray& content) {
    QList<ParsedLine> lines;
    QHash<QString, QList<int>> byOwner;
    for (const QByteArray& line : KeptFileLines(content)) {
        ParsedLine parsed{line, SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true), {}, {}};
        parsed.owner = IsOwnLine(parsed.fields) ? QString() : OwnerOfFields(parsed.fields);
        parsed.notice = IsNoticeFields(parsed.fields);
        if (parsed.notice) parsed.key = NoticeOfFields(parsed.fields).key;
        else byOwner[parsed.owner] << int(lines.size());
        lines << parsed;
    }
    for (const QList<int>& of : std::as_const(byOwner)) {
        std::vector<StatementTrnPlace> places;
        for (int i : of)
            places.push_back(PlaceOfLine(lines[i].fields));
        const auto keys = StatementTrnKeys(places);
        for (size_t k = 0; k < keys.size(); ++k)
            lines[of[int(k)]].key = keys[k].key;
    }
    return lines;
}

// A statement transaction's lines (a split made several rows of one), by the transaction's key,
// with the keys in the order first met.
struct KeyedLines {
    QHash<QString, QList<QByteArray>> by;
    QStringList order;
    void Add(const QString& key, const QByteArray& line) {
        auto it = by.find(key);
        if (it == by.end()) {
            order << key;
            it = by.insert(key, {});
        }
        it->append(line);
    }
    QList<QByteArray> Of(const QString& key) const { return by.value(key); }
    bool Holds(const QString& key) const { return by.contains(key); }
};

bool SameLines(QList<QByteArray> a, QList<QByteArray> b) {
    if (a.size() != b.size()) return false;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// This user's lines of a kept file's bytes (written by this version: with its byte-order mark).
KeyedLines OwnKeyedLines(const QByteArray& content) {
    KeyedLines lines;
    for (const ParsedLine& line : ParseKeptLines(content))
        if (line.owner.isEmpty()) lines.Add(line.key, line.bytes);
    return lines;
}

// How a kept line names its row to the user: date, name and amount.
QString RowWords(const QByteArray& line) {
    const QStringList f = SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true);
    QString name = f.value(ColRawName).trimmed();
    if (name.isEmpty()) name = f.value(ColRawComment).trimmed();
    return f.value(ColRawDate).trimmed() + QStringLiteral(" ") + name + QStringLiteral(" ") +
           f.value(ColRawAmount).trimmed();
}

// The review rows as a save writes them: the lines of the rows that go to the file by
// statement transaction, and the transactions the grid knows are in the books, with the lines
// their rows had (those this copy posted also named apart).
struct GridLines {
    KeyedLines lines;
    QSet<QString> inBooks;
    KeyedLines booked;
    QSet<QString> postedHere;
    std::vector<QString> rowKeys; // each row's statement transaction (index row - 1)
    int count = 0;
    // Takes the transactions' rows out of those written: they are in the books.
    void Book(const QSet<QString>& keys) {
        QStringList left;
        for (const QString& key : std::as_const(lines.order)) {
            if (!keys.contains(key)) {
                left << key;
                continue;
            }
            count -= int(lines.Of(key).size());
            for (const QByteArray& line : lines.Of(key))
                booked.Add(key, line);
            lines.by.remove(key);
            inBooks.insert(key);
        }
        lines.order = left;
    }
};
std::optional<KeyedLines>& GridAtLoad();

// The texts each statement transaction's rows had as the grid's rows were loaded, by column.
using LoadedTexts = QHash<QString, QHash<int, QSet<QString>>>;
LoadedTexts TextsAtLoad(const KeyedLines& loaded) {
    LoadedTexts texts;
    for (auto it = loaded.by.cbegin(); it != loaded.by.cend(); ++it)
        for (const QByteArray& line : it.value()) {
            const QVariantMap cells =
                ParseTypedCellsField(SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true).value(17));
            for (int col : kWordCols)
                texts[it.key()][col].insert(cells.value(QString::number(col)).toString().trimmed());
        }
    return texts;
}

// What the user typed on the row, as its kept line tells it: what its kept line told (null when
// that line may hold typing anywhere) and every text the user made otherwise than the load gave
// it (the payee, account and memo the load filled in are not typed). `loaded` null: the rows are
// the load's own.
QString TypedOfRow(int row, const QString& key, const LoadedTexts* loaded) {
    const QString carried = ReviewRowTyped(row);
    if (carried == kTypedUnknown) return QString();
    QSet<int> cols = TypedColumnsOf(carried);
    const auto& g = ReviewGrid();
    const auto at = loaded ? loaded->constFind(key) : LoadedTexts::const_iterator();
    for (int col : kWordCols) {
        if (!loaded) break;
        const QString text = g.CellText(col, row).trimmed();
        if (!text.isEmpty() && (at == loaded->constEnd() || !at->value(col).contains(text))) cols.insert(col);
    }
    return TypedColumnsText(cols);
}

// The lines of the grid's rows; `asLoaded`: the rows as the load gave them (what was typed on
// them is what their kept lines told). Without that and without the grid's rows at load (an
// engine step no window followed), lines tell nothing of typing, as an earlier version's did.
GridLines LinesOfGrid(bool asLoaded = false) {
    GridLines grid;
    const auto& g = ReviewGrid();
    std::optional<LoadedTexts> loaded;
    if (!asLoaded && GridAtLoad()) loaded = TextsAtLoad(*GridAtLoad());
    const bool tellsTyping = asLoaded || loaded.has_value();
    QStringList texts;
    std::vector<StatementTrnPlace> places;
    for (int row = 1; row <= g.DataRowCnt(); ++row) {
        texts << RowToUnpostedLine(row);
        places.push_back({StatementTrnTexts(SplitUnpostedLine(texts.back(), true)), ReviewRowTrnPlace(row),
                          IsSplitAddedRow(row)});
    }
    const auto keys = StatementTrnKeys(places);
    // The like transactions of each texts: those the grid holds, or more as its rows know.
    // (the rows are counted apart from the marks: a row that carries "of" must not add one to
    // it, or every save would count one like transaction more).
    QHash<QString, int> likes, held;
    for (int row = 1; row <= g.DataRowCnt(); ++row) {
        const StatementTrnPlace& p = places[size_t(row - 1)];
        if (p.splitAdded) continue;
        const QString look = StatementTrnLook(p.texts);
        const int n = ++held[look];
        int& like = likes[look];
        like = std::max({like, n, keys[size_t(row - 1)].nth, ReviewRowLikeCount(row)});
    }
    for (int row = 1; row <= g.DataRowCnt(); ++row) {
        const QString& text = texts[row - 1];
        const StatementTrnKey& key = keys[size_t(row - 1)];
        grid.rowKeys.push_back(key.key);
        const int like = likes.value(StatementTrnLook(places[size_t(row - 1)].texts));
        const QByteArray line = (text + QStringLiteral(",\"") + TypedCellsField(row) + QStringLiteral("\",\"") +
                                 StatementField(row) + QStringLiteral("\",\"") +
                                 OwnerField(row, key.nth, like,
                                            tellsTyping ? TypedOfRow(row, key.key, loaded ? &*loaded : nullptr)
                                                        : QString()) +
                                 QLatin1Char('"'))
                                    .toUtf8() +
                                "\r\n";
        if (!RowGoesToUnposted(row)) {
            if (IsRowPosted(row) || IsRowMatched(row)) {
                grid.inBooks.insert(key.key);
                grid.booked.Add(key.key, line);
            }
            if (IsRowPosted(row)) grid.postedHere.insert(key.key);
            continue;
        }
        grid.lines.Add(key.key, line);
        ++grid.count;
    }
    return grid;
}

// The texts a user types of a transaction's lines that none of the other lines given holds in
// that cell: what would be lost with the lines. Empty cells count for nothing.
// With `statementTexts`, a cell that only says what the statement itself says (one of the
// line's own broker fields, as the memo a load takes from it) was not typed either, and of a
// line that tells what was typed on it only those cells count (what the load of its user filled
// in was not typed, whatever the other lines' load gave).
bool HoldsTextNotIn(const QList<QByteArray>& lines, const QList<QList<QByteArray>>& others,
                    bool statementTexts = false) {
    const auto cellsOf = [](const QByteArray& line) {
        return ParseTypedCellsField(SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true).value(17));
    };
    QHash<QString, QSet<QString>> known;
    for (const QList<QByteArray>& of : others)
        for (const QByteArray& line : of) {
            const QVariantMap cells = cellsOf(line);
            for (auto it = cells.cbegin(); it != cells.cend(); ++it)
                known[it.key()].insert(it.value().toString().trimmed());
        }
    for (const QByteArray& line : lines) {
        const QStringList fields = SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true);
        const QVariantMap cells = ParseTypedCellsField(fields.value(17));
        std::optional<QSet<int>> typed;
        if (statementTexts)
            if (const auto marks = ParsePercentPairs(fields.value(19)); marks.contains(QString(kTypedMark)))
                typed = TypedColumnsOf(marks.value(QString(kTypedMark)));
        for (int col : kWordCols) {
            if (typed && !typed->contains(col)) continue;
            const QString text = cells.value(QString::number(col)).toString().trimmed();
            if (text.isEmpty() || known.value(QString::number(col)).contains(text)) continue;
            bool statements = false;
            for (int raw = 1; statementTexts && raw <= 16 && !statements; ++raw)
                statements = fields.value(raw).trimmed() == text;
            if (statements) continue;
            return true;
        }
    }
    return false;
}

// What this copy last knew of its user's kept rows, so that two copies of one user (two
// windows, or an earlier run's rows not loaded) change each transaction's rows apart: the
// file's lines of each transaction when this copy last read or wrote them (by file), and the
// grid's lines when its rows were last loaded, saved or posted.
QHash<QString, KeyedLines>& FileAtSync() {
    static QHash<QString, KeyedLines> lines;
    return lines;
}
// This window's own lines of the file as it last wrote them or loaded them, kept across the
// statement opened again: a file that still holds them was changed by nobody else since.
QHash<QString, KeyedLines>& FileAtOwnWrite() {
    static QHash<QString, KeyedLines> lines;
    return lines;
}
// The file's lines when the statement was loaded without them (the user said No to the offer):
// what File > Save Unposted's Yes writes over.
QHash<QString, KeyedLines>& FileAtLoad() {
    static QHash<QString, KeyedLines> lines;
    return lines;
}
// The file and the user whose lines FileAtSync keeps.
QString SyncKey(const QString& path) {
    return QFileInfo(path).absoluteFilePath() + QChar(0x1F) + KeptRowsOwner();
}
std::optional<KeyedLines>& GridAtSync() {
    static std::optional<KeyedLines> lines;
    return lines;
}
// The grid's lines when its rows were loaded: the payee, account and other cells the load gave
// the statement's rows before anyone typed (another user's rows of them say the same).
std::optional<KeyedLines>& GridAtLoad() {
    static std::optional<KeyedLines> lines;
    return lines;
}
// The user's word on transactions changed both here and in the file, each as the file held it
// when the question named it: keep the rows shown (true) or the file's. A word covers only
// those transactions, and only while the file still holds them so.
struct Word {
    bool shownWins = false;
    QList<QByteArray> file;
};
QHash<QString, QHash<QString, Word>>& Words() {
    static QHash<QString, QHash<QString, Word>> words;
    return words;
}

// The own ID a kept line carries (empty: the load gave it none; null: a line that does not say).
QString OwnIdOfLine(const QByteArray& line) {
    return ParsePercentPairs(SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true).value(19))
        .value(QString(kOwnIdMark));
}

// The whole of the transaction a kept line is of, in cents: the whole a split's lines carry,
// else what the lines make up (null: one that is no amount).
std::optional<qint64> WholeOfLines(const QList<QByteArray>& lines) {
    qint64 cents = 0;
    for (const QByteArray& line : lines) {
        const QStringList fields = SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true);
        bool ok = false;
        if (const QString whole = ParsePercentPairs(fields.value(19)).value(QString(kWholeMark)); !whole.isEmpty()) {
            const qint64 carried = whole.toLongLong(&ok);
            if (ok) return carried;
        }
        QString text = fields.value(ColRawAmount).trimmed();
        text.remove(QLatin1Char(',')).remove(QLatin1Char('$'));
        const double amount = text.toDouble(&ok);
        if (!ok) return std::nullopt;
        cents += WholeCents(amount);
    }
    return cents;
}

// A kept line at another place among like transactions (its owner's pairs the line's last field).
QByteArray LineAtPlace(const QByteArray& line, int nth) {
    const qsizetype from = line.lastIndexOf(",\"") + 2, to = line.lastIndexOf('"');
    if (from < 2 || to < from) return line;
    QList<QByteArray> pairs;
    for (const QByteArray& pair : line.mid(from, to - from).split('&'))
        if (!pair.isEmpty() && !pair.startsWith("nth=")) pairs << pair;
    pairs << "nth=" + QByteArray::number(nth);
    return line.left(from) + pairs.join('&') + line.mid(to);
}

// The file's lines under the grid's names. A statement loaded again numbers like transactions
// (the same texts, other amounts) in the order of that download: where each side's transactions of
// a look carry FITIDs, each is the grid's one of its FITID; where the file's were all kept from a
// load with FITIDs and the grid's all come from one without (or the other way), each is the grid's
// one of its whole. Only where every one of the file's has exactly one such on each side; else the
// look keeps its names. Lines renamed take the grid's place, so that the file numbers them once.
KeyedLines OnGridKeys(const KeyedLines& file, const GridLines& grid) {
    struct Side {
        QStringList keys;
        QSet<bool> kinds; // with a FITID
    };
    QHash<QString, Side> gridLooks, fileLooks;
    QSet<QString> inGrid;
    const auto linesOf = [&](const QString& key) {
        return grid.lines.Holds(key) ? grid.lines.Of(key) : grid.booked.Of(key);
    };
    for (const QString& key : grid.rowKeys) {
        if (key.isEmpty() || inGrid.contains(key)) continue;
        inGrid.insert(key);
        const QList<QByteArray> lines = linesOf(key);
        if (lines.isEmpty()) continue;
        Side& side = gridLooks[StatementTrnLookOfKey(key)];
        side.keys << key;
        side.kinds.insert(!OwnIdOfLine(lines.front()).isEmpty());
    }
    for (const QString& key : file.order) {
        Side& side = fileLooks[StatementTrnLookOfKey(key)];
        side.keys << key;
        side.kinds.insert(!OwnIdOfLine(file.Of(key).front()).isEmpty());
    }
    QHash<QString, QString> renamed;
    for (auto it = fileLooks.cbegin(); it != fileLooks.cend(); ++it) {
        const auto ours = gridLooks.constFind(it.key());
        if (ours == gridLooks.cend() || it->kinds.size() != 1 || ours->kinds.size() != 1) continue;
        const bool byId = *it->kinds.begin() && *ours->kinds.begin();
        if (!byId && *it->kinds.begin() == *ours->kinds.begin()) continue;
        // What tells each apart: its FITID, else its whole.
        const auto identity = [&](const QList<QByteArray>& lines) -> std::optional<QString> {
            if (byId) return OwnIdOfLine(lines.front());
            const std::optional<qint64> whole = WholeOfLines(lines);
            return whole ? std::optional<QString>(QString::number(*whole)) : std::nullopt;
        };
        QHash<QString, QStringList> mine, theirs;
        bool told = true;
        for (const QString& key : ours->keys)
            if (const auto id = identity(linesOf(key))) mine[*id] << key;
            else told = false;
        for (const QString& key : it->keys)
            if (const auto id = identity(file.Of(key))) theirs[*id] << key;
            else told = false;
        QHash<QString, QString> look;
        for (auto t = theirs.cbegin(); t != theirs.cend() && told; ++t) {
            const QStringList of = mine.value(t.key());
            told = t->size() == 1 && of.size() == 1;
            if (told) look.insert(t->front(), of.front());
        }
        if (told) renamed.insert(look);
    }
    bool any = false;
    for (auto it = renamed.cbegin(); it != renamed.cend() && !any; ++it)
        any = it.key() != it.value();
    if (!any) return file;
    KeyedLines named;
    for (const QString& key : file.order) {
        const auto to = renamed.constFind(key);
        for (const QByteArray& line : file.Of(key))
            if (to == renamed.cend() || *to == key)
                named.Add(key, line);
            else
                named.Add(*to, LineAtPlace(line, to->mid(to->lastIndexOf(QChar(0x1E)) + 1).toInt()));
    }
    return named;
}

// What a merge takes as this copy's last knowledge of the user's lines in the file: what it last
// read or wrote; for a copy that never read the file (which holds the user's rows), the
// statement's rows as the grid showed them, with (when the user says so) the rows not loaded.
KeyedLines MergeBase(const QString& path, const KeyedLines& theirs, bool overLoaded) {
    const std::optional<KeyedLines>& shown = GridAtSync();
    if (const auto synced = FileAtSync().constFind(SyncKey(path)); synced != FileAtSync().constEnd()) return *synced;
    KeyedLines base;
    if (theirs.order.isEmpty() || !shown) return base;
    base = *shown;
    const auto loaded = FileAtLoad().constFind(SyncKey(path));
    if (overLoaded && loaded != FileAtLoad().constEnd())
        for (const QString& key : loaded->order) {
            if (!base.by.contains(key)) base.order << key;
            base.by.insert(key, loaded->Of(key));
        }
    return base;
}

// The transactions this copy's last knowledge of the user's lines holds and the file as it is
// now does not: another window or user took them out (posted them, or found them posted).
QSet<QString> KeysTakenOut(const QString& path, const files::FileRead& now, bool overLoaded,
                           const GridLines* grid = nullptr) {
    QSet<QString> gone;
    if (!now.ok || (now.exists && !now.content.startsWith("\xEF\xBB\xBF"))) return gone;
    const KeyedLines theirs = grid ? OnGridKeys(OwnKeyedLines(now.content), *grid) : OwnKeyedLines(now.content);
    const KeyedLines base = MergeBase(path, theirs, overLoaded);
    for (const QString& key : base.order)
        if (!theirs.Holds(key)) gone.insert(key);
    return gone;
}

// A transaction booked since the window's rows were read (another window or user posted it,
// and the kept rows may be gone with the file) is never written back, nor asked about, whether
// or not this window read the file since: its rows leave those written, and the rows changed
// here of them, whose typed text is then not used, are answered. Decided against the file as it
// is at the write (`content`): a transaction the base held and the file no longer holds was taken
// out elsewhere, so of like ones the books cannot tell apart it is the one booked there.
QStringList BookWhatTheBooksHold(GridLines& grid, const QString& path, const files::FileRead& now, bool overLoaded) {
    QStringList typedHere;
    const std::optional<KeyedLines>& shown = GridAtSync();
    NoteTakenOutElsewhere(KeysTakenOut(path, now, overLoaded, &grid));
    QSet<QString> booked;
    for (int row : RowsBookedSinceRead([](int r) { return RowGoesToUnposted(r) && !IsRowMatched(r); })) {
        const QString& key = grid.rowKeys[size_t(row - 1)];
        if (!grid.lines.Holds(key) || booked.contains(key)) continue;
        booked.insert(key);
        const QList<QByteArray> here = grid.lines.Of(key);
        const QList<QByteArray> base = shown ? shown->Of(key) : QList<QByteArray>{};
        // Lines fewer than shown, the rest as shown, were posted (or dropped) here: no typing lost.
        if (shown && (here.size() > base.size() || HoldsTextNotIn(here, {base}))) typedHere << RowWords(here.value(0));
    }
    if (!booked.isEmpty()) grid.Book(booked);
    // A row a Post has just shown matched that no box of it named (a like transaction whose
    // booking the run took as its) loses the memo typed on it here since: told as well.
    for (size_t i = 0; shown && i < grid.rowKeys.size(); ++i) {
        const int row = int(i) + 1;
        const QString& key = grid.rowKeys[i];
        if (booked.contains(key) || !IsRowMatched(row) || IsRowPosted(row) || !grid.booked.Holds(key) ||
            !shown->Holds(key) || !BookedUnaskedByRun(row))
            continue;
        booked.insert(key);
        const auto memos = [](const QList<QByteArray>& lines) {
            QStringList memo;
            for (const QByteArray& line : lines)
                memo << ParseTypedCellsField(SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true).value(17))
                            .value(QString::number(ColMemo))
                            .toString()
                            .trimmed();
            memo.sort();
            return memo;
        };
        if (memos(grid.booked.Of(key)) != memos(shown->Of(key))) typedHere << RowWords(grid.booked.Of(key).value(0));
    }
    return typedHere;
}

// This user's lines merged transaction by transaction against a base: what this copy last
// read or wrote of the file; for a copy that never read it, the statement's own rows as the
// grid showed them (a transaction missing from a file that holds this user's rows was posted
// or dropped elsewhere). A transaction the file holds as the base takes the grid's rows; one
// changed in the file since (by another copy of this user), which this copy has not changed
// since, keeps the file's; one changed in both is a conflict, settled by the user's word on it.
// Transactions only the file holds stay, unless the grid knows they are in the books or this
// copy dropped them itself.
struct Conflict {
    QString key;
    QList<QByteArray> file, mine;
};
struct Merge {
    QByteArray own;
    int count = 0;             // this window's rows written as it shows them
    int keptTheirs = 0;        // transactions whose rows stay as another window left them
    QList<Conflict> conflicts; // every transaction changed on both sides
    QList<Conflict> unasked;   // those no word covers
    QStringList dropped;       // rows typed elsewhere, not kept: their transaction is in the books
    KeyedLines sync;           // the file as this copy knows it after the write
    KeyedLines ownWrite;       // and as this window itself wrote or read it, kept across loads
};
// A transaction whose statement now gives 0.00 while the books hold what an earlier one gave is
// kept though a file of an earlier load lacks it (posted there at that amount): its rows are what
// tells the suite's user which booking to void, loaded back or not.
bool ToVoid(const GridLines& grid, const QString& key) {
    const auto at = std::find(grid.rowKeys.begin(), grid.rowKeys.end(), key);
    return at != grid.rowKeys.end() && !BookingsToVoidText(int(at - grid.rowKeys.begin()) + 1).isEmpty();
}

Merge MergeOwnLines(const QString& path, const QByteArray& content, const GridLines& grid, bool overLoaded) {
    Merge merge;
    const KeyedLines theirs = OnGridKeys(OwnKeyedLines(content), grid);
    const std::optional<KeyedLines>& shown = GridAtSync();
    const KeyedLines atSync = MergeBase(path, theirs, overLoaded);
    const QHash<QString, Word> words = Words().value(QFileInfo(path).absoluteFilePath());
    merge.sync = atSync;
    const auto ownAt = FileAtOwnWrite().constFind(SyncKey(path));
    const KeyedLines ownBefore = ownAt != FileAtOwnWrite().constEnd() ? *ownAt : KeyedLines();
    merge.ownWrite = atSync;
    const auto take = [&](const QString& key, const QList<QByteArray>& lines, bool synced) {
        for (const QByteArray& line : lines)
            merge.own += line;
        // Rows left as the file held them stay this window's own only if it wrote them so.
        const QList<QByteArray> own =
            synced || (ownBefore.Holds(key) && SameLines(ownBefore.Of(key), lines)) ? lines : atSync.Of(key);
        merge.ownWrite.by.remove(key);
        merge.ownWrite.order.removeAll(key);
        for (const QByteArray& line : own)
            merge.ownWrite.Add(key, line);
        if (!synced) return;
        merge.sync.by.remove(key);
        merge.sync.order.removeAll(key);
        for (const QByteArray& line : lines)
            merge.sync.Add(key, line);
    };
    for (const QString& key : grid.lines.order) {
        const QList<QByteArray> mine = grid.lines.Of(key), file = theirs.Of(key);
        bool mineWins = true;
        if (SameLines(file, atSync.Of(key)) || SameLines(file, mine) || (shown && SameLines(file, shown->Of(key)))) {
            mineWins = true; // nobody else changed them since this copy last knew them
        } else if (file.isEmpty() && shown && SameLines(mine, shown->Of(key)) && ToVoid(grid, key)) {
            mineWins = true; // what tells which booking to void stays, whatever an earlier load posted
        } else if (shown && SameLines(mine, shown->Of(key))) {
            mineWins = false;
        } else if (const auto own = FileAtOwnWrite().constFind(SyncKey(path));
                   own != FileAtOwnWrite().constEnd() && SameLines(file, own->Of(key))) {
            mineWins = true; // the file holds them as this window itself last wrote or read them
        } else {
            const Conflict conflict{key, file, mine};
            merge.conflicts << conflict;
            const auto word = words.constFind(key);
            if (word != words.constEnd() && SameLines(word->file, file)) {
                mineWins = word->shownWins;
            } else {
                merge.unasked << conflict;
                mineWins = false;
            }
        }
        take(key, mineWins ? mine : file, mineWins);
        if (mineWins) merge.count += int(mine.size());
        else if (!file.isEmpty())
            ++merge.keptTheirs;
    }
    for (const QString& key : theirs.order) {
        if (grid.lines.Holds(key)) continue;
        const QList<QByteArray> file = theirs.Of(key);
        // In the books, or dropped here from what this copy knew: not kept.
        if (grid.inBooks.contains(key) || SameLines(file, atSync.Of(key))) {
            // What another window or an earlier run typed for it is not used: the user is told.
            if (grid.inBooks.contains(key) && !SameLines(file, atSync.Of(key)) &&
                !(shown && SameLines(file, shown->Of(key))))
                merge.dropped << RowWords(file.value(0));
            take(key, {}, true);
            continue;
        }
        take(key, file, false);
    }
    return merge;
}


// Where rows changed elsewhere came from, naming the owner only when known.
QString ElsewhereWords() {
    return QStringLiteral("another window") +
           (KeptRowsOwnerKnown() ? QStringLiteral(" or an earlier run of user ") + KeptRowsOwner() : QString());
}

// What other users keep in the file's bytes at a save: their rows, less the statement
// transactions this grid knows are in the books; the notices for other users, with one more for
// each user whose own text for such a transaction goes with its rows (once for a user and
// transaction); and this user's notices, taken out to be told.
struct OthersPart {
    QByteArray rows;
    QByteArray notices;
    QList<Notice> mine;
};
OthersPart OtherUsersPart(const QByteArray& content, const GridLines& grid) {
    OthersPart part;
    // An earlier version's file (no byte-order mark) holds this user's rows only.
    if (!content.startsWith("\xEF\xBB\xBF")) return part;
    const QString me = KeptRowsOwner();
    QSet<QString> noticed;
    const auto noticeKey = [](const QString& user, const QString& key) { return user + QChar(0x1F) + key; };
    QHash<QString, KeyedLines> dropped;
    QStringList droppedOwners;
    for (const ParsedLine& line : ParseKeptLines(content)) {
        if (line.notice) {
            const Notice n = NoticeOfFields(line.fields);
            if (n.forUser == me) {
                part.mine << n;
            } else if (!noticed.contains(noticeKey(n.forUser, n.key))) {
                noticed.insert(noticeKey(n.forUser, n.key));
                part.notices += line.bytes;
            }
            continue;
        }
        if (line.owner.isEmpty()) continue;
        if (grid.inBooks.contains(line.key)) {
            if (!dropped.contains(line.owner)) droppedOwners << line.owner;
            dropped[line.owner].Add(line.key, line.bytes);
            continue;
        }
        part.rows += line.bytes;
    }
    const std::optional<KeyedLines>& shown = GridAtSync();
    for (const QString& owner : std::as_const(droppedOwners)) {
        const KeyedLines& of = dropped[owner];
        for (const QString& key : of.order) {
            const QList<QByteArray> lines = of.Of(key);
            // Only text she typed: not what the statement or the load gave every user's rows.
            if (noticed.contains(noticeKey(owner, key)) ||
                !HoldsTextNotIn(lines,
                                {grid.booked.Of(key), shown ? shown->Of(key) : QList<QByteArray>{},
                                 GridAtLoad() ? GridAtLoad()->Of(key) : QList<QByteArray>{}},
                                true))
                continue;
            const bool posted = grid.postedHere.contains(key);
            noticed.insert(noticeKey(owner, key));
            part.notices += NoticeLine({owner, posted && KeptRowsOwnerKnown() ? me : QString(), posted,
                                        RowWords(lines.value(0)), key});
        }
    }
    return part;
}

// The rows whose typed text a save found not used, as its box names them: typed in another
// window, typed here, and this user's notices.
struct NotUsed {
    QStringList elsewhere, here;
    QList<Notice> notices;
    bool Empty() const { return elsewhere.isEmpty() && here.isEmpty() && notices.isEmpty(); }
    // Those not told yet.
    NotUsed Less(const NotUsed& told) const {
        NotUsed left;
        for (const QString& row : elsewhere)
            if (!told.elsewhere.contains(row)) left.elsewhere << row;
        for (const QString& row : here)
            if (!told.here.contains(row)) left.here << row;
        for (const Notice& n : notices)
            if (std::none_of(told.notices.begin(), told.notices.end(), [&n](const Notice& t) {
                    return t.key == n.key && t.row == n.row && t.by == n.by && t.posted == n.posted;
                }))
                left.notices << n;
        return left;
    }
    void Add(const NotUsed& more) {
        elsewhere << more.elsewhere;
        here << more.here;
        notices << more.notices;
    }
};

// One box for every row whose typed text was not used: typed in another window of this user,
// typed here, or kept by this user when another user's save found the transaction in the books.
void TellNotUsed(const QStringList& elsewhere, const QStringList& here, const QList<Notice>& notices) {
    const auto rowsWord = [](qsizetype n) {
        return n == 1 ? QStringLiteral("this transaction was") : QStringLiteral("these transactions were");
    };
    const auto booksWord = [](qsizetype n) { return n == 1 ? QStringLiteral("it is") : QStringLiteral("they are"); };
    const QString indent = QStringLiteral("\r\n    ");
    QStringList parts;
    if (!elsewhere.isEmpty())
        parts << QStringLiteral("What was typed in ") + ElsewhereWords() + QStringLiteral(" for ") +
                     rowsWord(elsewhere.size()) + QStringLiteral(" not used: ") + booksWord(elsewhere.size()) +
                     QStringLiteral(" in the books already.") + indent + elsewhere.join(indent);
    if (!here.isEmpty())
        parts << QStringLiteral("What was typed here for ") + rowsWord(here.size()) + QStringLiteral(" not used: ") +
                     booksWord(here.size()) +
                     QStringLiteral(" in the books already (posted meanwhile in another window or by another user).") +
                     indent + here.join(indent);
    if (!notices.isEmpty()) {
        QStringList rows;
        for (const Notice& n : notices)
            rows << n.row + (n.posted
                                 ? QStringLiteral(" - posted ") + files::ByWhom(n.by, files::Unknown::User)
                                 : QString());
        parts << QStringLiteral("What was typed in your kept rows for ") + rowsWord(notices.size()) +
                     QStringLiteral(" not used: ") + booksWord(notices.size()) +
                     QStringLiteral(" in the books already.") + indent + rows.join(indent);
    }
    if (!parts.isEmpty()) AlertInfo(parts.join(QStringLiteral("\r\n\r\n")));
}

// The question about transactions changed both here and in the file (or, changed here, gone
// from the file: posted or removed in another window); the answer is kept for each of them as
// the file holds it now.
void AskAboutConflicts(const QString& path, const QList<Conflict>& conflicts) {
    QStringList rows;
    for (const Conflict& c : conflicts)
        rows << QStringLiteral("    ") + RowWords(c.mine.value(0)) +
                    (c.file.isEmpty() ? QStringLiteral(" (posted or removed there)") : QString());
    const int answer = vb::MsgBox(
        vb::Str(conflicts.size()).trimmed() +
            (conflicts.size() == 1 ? QStringLiteral(" transaction") : QStringLiteral(" transactions")) +
            QStringLiteral(" of this statement not yet posted, changed here, ") +
            (conflicts.size() == 1 ? QStringLiteral("was") : QStringLiteral("were")) +
            QStringLiteral(" also changed since in ") + ElsewhereWords() +
            QStringLiteral(", kept in:") + QStringLiteral("\r\n") + path + QStringLiteral("\r\n") +
            rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") +
            QStringLiteral("Write over them with the transactions shown?") + QStringLiteral("\r\n") +
            QStringLiteral("(No keeps the file's rows of these; the other transactions keep the rows changed "
                           "last.)"),
        vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2);
    auto& words = Words()[QFileInfo(path).absoluteFilePath()];
    for (const Conflict& c : conflicts)
        words.insert(c.key, {answer == vb::vbYes, c.file});
}

// A line an earlier version may have kept twice is named by its user, its statement's own ID (or,
// without one, its texts at its place among like ones), day and amount: two lines so named are one
// transaction's copies. A line of a split is no copy. "" for such a line.
QString CopyName(const ParsedLine& line) {
    if (line.notice) return QString();
    const QHash<QString, QString> marks = ParsePercentPairs(line.fields.value(19));
    if (marks.value(kSplitKey) == QLatin1String("1") || marks.contains(QString(kWholeMark))) return QString();
    const QString own = marks.value(QString(kOwnIdMark)).trimmed();
    // Lines kept since like ones carry their places (the first of them its count alone); a line of
    // an earlier version that carries neither may be one of like ones, and is no copy.
    const PlaceMarks place = PlaceMarksOf(marks);
    if (own.isEmpty() && place.nth <= 0 && place.of <= 0 && !marks.contains(QString(kTypedMark))) return QString();
    const int nth = place.nth > 0 ? place.nth : place.of > 0 ? 1 : 0;
    return QStringList{line.owner, line.fields.value(ColRawAccount).trimmed(),
                       own.isEmpty() ? QStringLiteral("T:") + StatementTrnTexts(line.fields) + QLatin1Char('#') +
                                           QString::number(nth)
                                     : QStringLiteral("F:") + own,
                       line.fields.value(ColRawDate).trimmed(),
                       QString::number(std::llround(CellNumberOf(line.fields.value(ColRawAmount)) * 100.0))}
        .join(QChar(0x1F));
}

// The texts typed on a kept line, by column, as its typed mark tells them ("" none).
QString TypedTextsOf(const QStringList& fields) {
    const QVariantMap cells = ParseTypedCellsField(fields.value(17));
    const QHash<QString, QString> marks = ParsePercentPairs(fields.value(19));
    std::optional<QSet<int>> typed;
    if (marks.contains(QString(kTypedMark)) && marks.value(QString(kTypedMark)) != kTypedUnknown)
        typed = TypedColumnsOf(marks.value(QString(kTypedMark)));
    QStringList texts;
    for (int col : kWordCols) {
        const QString text = cells.value(QString::number(col)).toString().trimmed();
        if (!text.isEmpty() && (!typed || typed->contains(col))) texts << QString::number(col) + QLatin1Char('=') + text;
    }
    return texts.join(QChar(0x1F));
}

// The kept file's content with one line of each transaction an earlier version kept twice: the
// copy with the texts typed on it stays. Copies with different texts typed all stay.
QByteArray WithoutCopies(const QByteArray& content, bool* changed) {
    const QList<ParsedLine> parsed = ParseKeptLines(content);
    std::vector<bool> out(size_t(parsed.size()), false);
    QHash<QString, qsizetype> kept; // copy name -> the line kept of it
    QSet<QString> differ;
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        const QString name = CopyName(parsed[i]);
        if (name.isEmpty() || differ.contains(name)) continue;
        const auto was = kept.constFind(name);
        if (was == kept.constEnd()) {
            kept.insert(name, i);
            continue;
        }
        const QString mine = TypedTextsOf(parsed[i].fields), theirs = TypedTextsOf(parsed[*was].fields);
        if (mine.isEmpty() || mine == theirs) {
            out[size_t(i)] = true;
        } else if (theirs.isEmpty()) {
            out[size_t(*was)] = true;
            kept[name] = i;
        } else {
            differ.insert(name);
        }
    }
    QByteArray rest = "\xEF\xBB\xBF";
    for (qsizetype i = 0; i < parsed.size(); ++i)
        if (!out[size_t(i)]) rest += parsed[i].bytes;
    *changed = std::find(out.begin(), out.end(), true) != out.end();
    return *changed ? rest : content;
}

// The statement transactions of a kept file's lines that the books hold whole (by owner and key:
// the one who posted them, "" when not known).
QHash<QString, QString> KeptLinesBookedWhole(const QList<ParsedLine>& parsed) {
    std::vector<KeptTrnLine> lines;
    for (const ParsedLine& line : parsed)
        if (!line.notice) lines.push_back({line.owner + QChar(0x1F) + line.key, line.key, line.fields});
    return KeptTrnsBookedWhole(lines);
}

} // namespace

QString KeptOwnerToLoad(const QString& path) {
    if (!OwnFile(path)) return KeptRowsOwner();
    QString first;
    for (const QByteArray& line : KeptLines(path)) {
        const QStringList fields = SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true);
        if (IsNoticeFields(fields)) continue;
        if (IsOwnLine(fields)) return KeptRowsOwner();
        if (first.isEmpty()) first = OwnerOfFields(fields);
    }
    return first.isEmpty() ? KeptRowsOwner() : first;
}

bool KeptLineIsLoaded(const QString& line, bool escaped, const QString& owner) {
    if (!escaped) return true;
    const QStringList fields = SplitUnpostedLine(line, true);
    if (IsNoticeFields(fields)) return false;
    return owner == KeptRowsOwner() ? IsOwnLine(fields) : OwnerOfFields(fields) == owner;
}

bool KeptFileHoldsRows(const QString& path) {
    if (!OwnFile(path)) return QFileInfo(path).size() > 0;
    for (const QByteArray& line : KeptLines(path))
        if (!IsNoticeFields(SplitUnpostedLine(QString::fromUtf8(line).trimmed(), true))) return true;
    return false;
}

void TellKeptRowsNotUsed(const QString& path) {
    if (path.isEmpty() || !OwnFile(path)) return;
    QList<Notice> mine;
    {
        // Taken out under the file's lock, so that two windows of the user tell it once.
        const files::SharedFileLock lock(path);
        if (!lock.locked()) return;
        const files::FileRead now = files::ReadSharedFile(path);
        if (!now.ok || !now.content.startsWith("\xEF\xBB\xBF")) return;
        QByteArray rest;
        bool takenOut = false;
        // Copies of one transaction an earlier version kept go first (nothing typed is lost).
        const QList<ParsedLine> parsed = ParseKeptLines(WithoutCopies(now.content, &takenOut));
        const QHash<QString, QString> booked = KeptLinesBookedWhole(parsed);
        for (const ParsedLine& line : parsed) {
            if (line.notice && NoticeOfFields(line.fields).forUser == KeptRowsOwner()) {
                mine << NoticeOfFields(line.fields);
                continue;
            }
            if (!line.notice && booked.contains(line.owner + QChar(0x1F) + line.key)) {
                // Booked since it was kept (by another user, whose save could not reach this
                // file): it leaves the file; text typed on it is told to whoever typed it.
                takenOut = true;
                const QString typed = ParsePercentPairs(line.fields.value(19)).value(QString(kTypedMark));
                if (!typed.isEmpty()) {
                    const QString by = booked.value(line.owner + QChar(0x1F) + line.key);
                    const Notice n{line.owner.isEmpty() ? KeptRowsOwner() : line.owner, by, !by.isEmpty(),
                                   RowWords(line.bytes), line.key};
                    if (line.owner.isEmpty()) mine << n;
                    else rest += NoticeLine(n);
                }
                continue;
            }
            rest += line.bytes;
        }
        if (mine.isEmpty() && !takenOut) return;
        // Told only once the notices are gone from the file (else the next load tells them).
        if (rest.isEmpty() ? !QFile::remove(path) : !files::WriteWholeFile(path, "\xEF\xBB\xBF" + rest)) return;
    }
    TellNotUsed({}, {}, mine);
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

QList<QByteArray> KeptFileLines(QByteArray all) {
    QList<QByteArray> lines;
    if (all.startsWith("\xEF\xBB\xBF")) all.remove(0, 3);
    // A line ends at CR LF, LF or CR, as the loader reads it.
    qsizetype start = 0;
    const qsizetype n = all.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && all[i] != '\r' && all[i] != '\n') continue;
        const QByteArray line = all.mid(start, i - start).trimmed();
        if (!line.isEmpty()) lines << line + "\r\n";
        if (i + 1 < n && all[i] == '\r' && all[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

namespace {
bool SaveUnpostedMerged(const QString& path, bool overLoaded);
} // namespace

bool SaveUnposted(const QString& path) {
    return SaveUnpostedMerged(path, false);
}

bool SaveUnpostedOverRowsNotLoaded(const QString& path) {
    return SaveUnpostedMerged(path, true);
}

namespace {
// The rows of a statement are the household's: a new kept file is for its owner only. In a
// folder the household's accounts share (writable by its group, not by everyone) the write
// gives it the folder's group, so the other users keep their rows in the same file.
QFileDevice::Permissions NewKeptFilePermissions(const QString&) {
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool SaveUnpostedMerged(const QString& path, bool overLoaded) {
    auto& g = ReviewGrid();
    const int last = g.DataRowCnt();
    if (last == 0) {
        SetStatusText(QStringLiteral("No transactions to save."));
        return false;
    }
    HourglassOn();
    // UTF-8, so every text comes back as it was; the byte-order mark tells the loader so
    // (files written before it are Windows-1252 and have no escapes).
    const GridLines shownLines = LinesOfGrid();
    GridLines grid = shownLines;
    QStringList typedHere;
    std::optional<KeyedLines> synced, ownWrite;
    QStringList dropped;
    QList<Notice> notices;
    // What the write took of this window's rows: written as shown, or left as another window
    // of this user left them (without a merge, every row is written as shown).
    std::optional<int> writtenAsShown;
    int keptTheirs = 0;
    bool saved = true;
    // What the save has told of typed text not used. It is told before the write, with the
    // file's lock let go, and the file is read again after: what another window saved while
    // the box was open is merged (and asked about when changed here too), never written over.
    NotUsed told, toTell;
    // Nothing to keep and no file that holds anything: nothing to write or remove.
    for (bool nothing = grid.count == 0 && !QFileInfo::exists(path); !nothing;) {
        QList<Conflict> toAsk;
        QString error;
        toTell = {};
        {
            // The file is shared with other copies of the program (other users of the same
            // downloads folder): their rows are read again under the lock, just before the
            // write, and kept as they are now; only this user's rows are replaced.
            const files::SharedFileLock lock(path);
            const files::FileRead now = lock.locked() ? files::ReadSharedFile(path) : files::FileRead{};
            if (!lock.locked()) {
                error = lock.error();
            } else if (!now.ok) {
                error = now.error;
            } else {
                // What the books hold is asked under the lock, against the file as it is now.
                grid = shownLines;
                typedHere = BookWhatTheBooksHold(grid, path, now, overLoaded);
                const OthersPart others = OtherUsersPart(now.content, grid);
                notices = others.mine;
                // Another copy of this user may have kept rows since this one last read or wrote
                // the file (an earlier version's file is this copy's alone).
                QByteArray own;
                for (const QString& key : grid.lines.order)
                    for (const QByteArray& line : grid.lines.Of(key))
                        own += line;
                synced.reset();
                ownWrite.reset();
                dropped.clear();
                writtenAsShown.reset();
                keptTheirs = 0;
                // A file gone since this copy read or wrote it was emptied by another copy (its
                // rows posted or dropped there): merged as empty, so what was taken out there is
                // not written back unless it was changed here too (then asked).
                if (now.content.startsWith("\xEF\xBB\xBF") || !now.exists) {
                    Merge merge = MergeOwnLines(path, now.content, grid, overLoaded);
                    // Changed on both sides at the moment of writing with no word of the user's on
                    // it: asked with the lock let go, then the file is read again.
                    toAsk = merge.unasked;
                    own = merge.own;
                    synced = std::move(merge.sync);
                    ownWrite = std::move(merge.ownWrite);
                    dropped = merge.dropped;
                    writtenAsShown = merge.count;
                    keptTheirs = merge.keptTheirs;
                }
                if (toAsk.isEmpty()) toTell = NotUsed{dropped, typedHere, notices}.Less(told);
                if (!toAsk.isEmpty() || !toTell.Empty()) {
                    // asked or told below
                } else if (own.isEmpty() && others.rows.isEmpty() && others.notices.isEmpty()) {
                    // Every row is posted: no empty file; an earlier one holds posted rows now.
                    if (!now.exists || QFile::remove(path)) break;
                    error = QStringLiteral("The file could not be removed.");
                } else if (files::WriteWholeFile(path,
                                                 // Notices last: a reader that takes the first
                                                 // user named for its own finds a user's rows.
                                                 "\xEF\xBB\xBF" + others.rows + own + others.notices, &error,
                                                 NewKeptFilePermissions(path))) {
                    break;
                }
            }
        }
        if (!toAsk.isEmpty()) {
            HourglassOff();
            AskAboutConflicts(path, toAsk);
            HourglassOn();
            continue;
        }
        if (!toTell.Empty()) {
            HourglassOff();
            TellNotUsed(toTell.elsewhere, toTell.here, toTell.notices);
            told.Add(toTell);
            HourglassOn();
            continue;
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
    Words().remove(QFileInfo(path).absoluteFilePath());
    if (!saved) return false;
    ForgetChainedFilesSavedIn(path);
    NoteHeldLines(path);
    if (synced) {
        FileAtSync().insert(SyncKey(path), *synced);
    } else {
        KeyedLines written;
        for (const QString& key : grid.lines.order)
            for (const QByteArray& line : grid.lines.Of(key))
                written.Add(key, line);
        FileAtSync().insert(SyncKey(path), written);
    }
    FileAtOwnWrite().insert(SyncKey(path), ownWrite ? *ownWrite : FileAtSync().value(SyncKey(path)));
    // The answer counts what was written as this window shows it, and says what was not.
    const int count = writtenAsShown.value_or(grid.count);
    const QString kept = keptTheirs == 0
                             ? QString()
                             : QStringLiteral(" ") + QString::number(keptTheirs) +
                                   (keptTheirs == 1 ? QStringLiteral(" transaction kept")
                                                    : QStringLiteral(" transactions kept")) +
                                   QStringLiteral(" as changed in ") + ElsewhereWords() + QStringLiteral(".");
    if (count == 0 && keptTheirs == 0) {
        SetStatusText(QStringLiteral("No unposted transactions left to save."));
        return true;
    }
    SetStatusText(QStringLiteral("Saved Unposted Transactions to file:") + path + QStringLiteral(" with") +
                  SignColumnText(count) + QStringLiteral(" Transactions.") + kept);
    return true;
}
} // namespace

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

void NoteHeldLines(const QString& path) {
    FilesHeld().insert(HeldKey(path), QFileInfo(path).isFile() ? OwnLines(path) : OwnLineSet());
}

// An earlier version's file: its rows are this copy's alone, written over whole or not at all.
bool EarlierVersionFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0 && !OwnFile(path);
}

// The transactions a save would find changed both here and in the file since this copy last
// read or wrote it.
QList<Conflict> ConflictingTransactions(const QString& path, const std::vector<int>& rowsToPost = {}) {
    const files::FileRead now = files::ReadSharedFile(path);
    if (!now.ok || (now.exists && !now.content.startsWith("\xEF\xBB\xBF"))) return {};
    auto& g = ReviewGrid();
    const int row = g.Row();
    GridLines grid = LinesOfGrid();
    g.SetRow(row);
    BookWhatTheBooksHold(grid, path, now, false);
    QList<Conflict> conflicts = MergeOwnLines(path, now.content, grid, false).conflicts;
    if (rowsToPost.empty()) return conflicts;
    // A transaction whose rows all go to the books now is no row the file will be written with:
    // not asked about (a row the run does not post is counted again when the rows are saved).
    QSet<QString> posting, staying;
    for (int r = 1; r <= int(grid.rowKeys.size()); ++r) {
        const QString& key = grid.rowKeys[size_t(r - 1)];
        if (std::find(rowsToPost.begin(), rowsToPost.end(), r) != rowsToPost.end())
            posting.insert(key);
        else if (RowGoesToUnposted(r))
            staying.insert(key);
    }
    conflicts.removeIf([&](const Conflict& c) { return posting.contains(c.key) && !staying.contains(c.key); });
    return conflicts;
}

} // namespace

void ForgetUnpostedFilesHeld() {
    ForgetTakenOutElsewhere();
    FilesHeld().clear();
    WritesDeclined().clear();
    FileAtSync().clear();
    FileAtLoad().clear();
    GridAtSync().reset();
    GridAtLoad().reset();
    Words().clear();
}

void ForgetUnpostedFilesWritten() {
    FileAtOwnWrite().clear();
}

void ForgetUnpostedFileHeld(const QString& path) {
    if (path.isEmpty()) return;
    FilesHeld().remove(HeldKey(path));
    FileAtSync().remove(SyncKey(path));
}

void NoteKeptFileAtLoad(const QString& path) {
    if (path.isEmpty()) return;
    const files::FileRead now = files::ReadSharedFile(path);
    if (now.ok && now.content.startsWith("\xEF\xBB\xBF")) FileAtLoad().insert(SyncKey(path), OwnKeyedLines(now.content));
}

void NoteUnpostedFileHeld(const QString& path) {
    if (path.isEmpty()) return;
    NoteHeldLines(path);
    const files::FileRead now = files::ReadSharedFile(path);
    FileAtSync().insert(SyncKey(path), now.ok && now.content.startsWith("\xEF\xBB\xBF")
                                           ? OwnKeyedLines(now.content)
                                           : KeyedLines());
    FileAtOwnWrite().insert(SyncKey(path), FileAtSync().value(SyncKey(path)));
}

void NoteTakenOutOfKeptFile(const QString& path) {
    if (!path.isEmpty()) NoteTakenOutElsewhere(KeysTakenOut(path, files::ReadSharedFile(path), false));
}

void NoteRowsAsSaved() {
    auto& g = ReviewGrid();
    const int row = g.Row();
    // The rows as loaded first: what the load filled in is what later lines tell typing against.
    if (!GridAtLoad()) GridAtLoad() = LinesOfGrid(true).lines;
    GridAtSync() = LinesOfGrid().lines;
    g.SetRow(row);
}

bool UnpostedFileHoldsOtherWork(const QString& path) {
    if (path.isEmpty()) return false;
    if (!EarlierVersionFile(path)) return !ConflictingTransactions(path).isEmpty();
    const OwnLineSet own = OwnLines(path);
    if (own.isEmpty()) return false;
    const auto held = FilesHeld().constFind(HeldKey(path));
    if (held == FilesHeld().constEnd()) return true;
    // Each of the file's lines must be one the grid holds (as many times as the file has it).
    return !std::includes(held->begin(), held->end(), own.begin(), own.end());
}

bool MayWriteUnpostedFile(const QString& path, const std::vector<int>& rowsToPost) {
    if (path.isEmpty()) return true;
    if (EarlierVersionFile(path)) {
        if (!UnpostedFileHoldsOtherWork(path)) return true;
        const int answer = vb::MsgBox(
            QStringLiteral("The transactions of this statement not yet posted, with changes not shown here, are "
                           "kept for user ") +
                KeptRowsOwner() + QStringLiteral(" in:") + QStringLiteral("\r\n") + path +
                QStringLiteral("\r\n\r\n") + QStringLiteral("Write over them with the transactions shown?"),
            vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2);
        return answer == vb::vbYes;
    }
    // Rows another window (or an earlier run) of this user kept are merged transaction by
    // transaction; only a transaction changed on both sides needs the user's word, and either
    // answer lets the step go on. The save counts them again when it writes.
    const QList<Conflict> conflicts = ConflictingTransactions(path, rowsToPost);
    if (!conflicts.isEmpty()) AskAboutConflicts(path, conflicts);
    return true;
}

bool MayWriteUnpostedFileAskingOnce(const QString& path, const std::vector<int>& rowsToPost) {
    const auto declined = WritesDeclined().constFind(HeldKey(path));
    if (declined != WritesDeclined().constEnd() && *declined == OwnLines(path)) {
        if (EarlierVersionFile(path)) {
            if (UnpostedFileHoldsOtherWork(path)) return false;
        } else {
            // The No stands for the transactions it was given on, the file unchanged since.
            auto& words = Words()[QFileInfo(path).absoluteFilePath()];
            for (const Conflict& c : ConflictingTransactions(path, rowsToPost))
                words.insert(c.key, {false, c.file});
            return true;
        }
    }
    const bool may = MayWriteUnpostedFile(path, rowsToPost);
    bool no = !may;
    for (const Word& word : Words().value(QFileInfo(path).absoluteFilePath()))
        no = no || !word.shownWins;
    if (no) WritesDeclined().insert(HeldKey(path), OwnLines(path));
    return may;
}

} // namespace mv
