#include "engine/record/existing_grid.h"

#include "engine/core/engine_hooks.h"
#include "engine/record/existing_trn_scan.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <cmath>
#include <unordered_map>

namespace mv {

namespace {

ExistingTrnScan& Scan() {
    // The suite's database unless the program or a test sets another source.
    static ExistingTrnScan scan = ExistingTrnTableScan;
    return scan;
}

using TableScanFn = void (*)(long, const std::function<bool(const ExistingTrnRecord&, long, long)>&);

ExistingTrnIncrements& Increments() {
    static ExistingTrnIncrements increments = ExistingTrnTableIncrements();
    return increments;
}

// What the grid's last read saw of the books: the digest of each range of numbers, and the
// highest number among them. Valid only for a grid read from the books, and only while the
// engine's read flag stands (a new engine state starts with an unread grid).
struct ReadMark {
    bool valid = false;
    std::vector<ExistingTrnRange> ranges; // in range order
    long long upTo = 0;
    QString books; // the books' change mark taken with the digests (empty: none)
};
ReadMark& Mark() {
    static ReadMark mark;
    return mark;
}

bool MarkHolds() {
    return Mark().valid && GetExistingTrnRead() && Increments().digests && Increments().scanNumbers;
}

// The books' change mark, taken before their digests: a change made after it moves it.
QString BooksMark() {
    return Increments().changeMark ? Increments().changeMark() : QString();
}

// The books' own marks of writes carry no highest number: the records read raise it (see
// NoteRead), from `upTo` on.
void TakeMark(std::vector<ExistingTrnRange> ranges, QString books, long long upTo = 0) {
    for (const ExistingTrnRange& r : ranges)
        upTo = std::max(upTo, r.maxTransNo);
    Mark() = ReadMark{true, std::move(ranges), upTo, std::move(books)};
}

// The transaction number of each row (at row - 1) as the last refresh left the grid, kept
// while the number column's stamp stands: a refresh then finds the rows of the changed ranges
// without reading a hundred thousand cells scattered in memory.
struct RowNumbers {
    bool valid = false;
    quint64 stamp = 0;
    std::vector<long> numbers;
};
RowNumbers& Numbers() {
    static RowNumbers numbers;
    return numbers;
}

void NoteRead(long transNo) {
    if (Mark().valid) Mark().upTo = std::max(Mark().upTo, (long long)transNo);
}

// The month of each transaction the grid shows from the books: with the number it orders the
// rows a sort leaves equal, as the read hands them over by month and number.
std::unordered_map<long, int>& Months() {
    static std::unordered_map<long, int> months;
    return months;
}

const QString kFrameCaption = QStringLiteral("Existing &Quenmark Transactions");

QString PlainCaption() {
    QString text = kFrameCaption;
    return text.remove(QChar('&'));
}

vb::SpreadGrid& E() {
    return ExistingGrid();
}

// Cells are written raw: the grid is read-only and its column types render them.
void Put(int col, int row, const QString& text) {
    E().SetCellRaw(col, row, text);
}

QString MoneyValue(double amount) {
    return ExistingNumberText(std::round(amount * 100.0) / 100.0);
}

// The quantity cell is a number cell of the review layout: it takes the plain number and
// shows it in the column's format.
QString QtyText(const QString& qty) {
    if (qty.trimmed().isEmpty()) return QStringLiteral("0");
    return vb::NumberText(vb::Val(qty));
}

void AppendRecord(long journal, const ExistingTrnRecord& t) {
    auto& e = E();
    const int row = e.DataRowCnt() + 1;
    if (row > e.MaxRows()) e.SetMaxRows(row + 500);
    Put(ColMatchNo - 1, row, QString::number(t.transNo));
    if (t.month != 0) Months()[t.transNo] = t.month;

    QString id;
    int amountCol = ColCharge;
    if (t.checkNo == 0) {
        id = QStringLiteral("Chg");
    } else if (t.checkNo > 0) {
        id = QString::number(t.checkNo);
    } else {
        id = QStringLiteral("Dep");
        amountCol = ColDeposit;
    }
    Put(ColID, row, id);
    double shown = t.amount;
    // Shares transferred in move no cash: the transaction is of 0.00, its lot's line holds their
    // cost, which the statement's row carries as its charge.
    if (t.invMemoNo > 0 && t.invMemoType == 7 && t.checkNo == 0 && std::abs(t.amount) < 0.005)
        for (const ExistingTrnLine& line : t.lines)
            if (!line.isMemo && line.accountNo > 0 && line.accountNo != journal && line.amount > 0) {
                shown = line.amount;
                break;
            }
    Put(amountCol, row, MoneyValue(shown));
    Put(ColDate, row, t.dateText);
    QString payee = t.payeeName;
    if (t.payeeNo < 0 && payee.trimmed().isEmpty()) payee = QStringLiteral("Memo Payee");
    Put(ColPayee, row, payee);
    if (t.payeeNo >= 0) Put(ColPayNo, row, QString::number(t.payeeNo));
    Put(ColStatus, row, ExistingStatusLetter(t.status));
    const bool investment = t.invMemoNo > 0;
    // An investment posted through the journal shows its security account, as the row did
    // when it was posted.
    const ExistingTrnLine* security = nullptr;
    if (investment && t.accountNo == journal)
        for (const ExistingTrnLine& line : t.lines)
            if (!line.isMemo && line.accountNo > 0 && line.accountNo != journal) {
                security = &line;
                break;
            }
    if (security) {
        Put(ColAccount, row, security->accountName);
        Put(ColActNo, row, QString::number(security->accountNo));
    } else {
        Put(ColAccount, row,
            t.accountNo == journal ? QStringLiteral("*** Multiple Distribution") : t.accountName);
        Put(ColActNo, row, QString::number(t.accountNo));
    }
    if (investment && !t.securitySymbol.isEmpty()) Put(ColSymbol, row, t.securitySymbol);

    int accountLines = 0;
    for (const ExistingTrnLine& line : t.lines) {
        if (line.isMemo) {
            if (E().CellRaw(ColMemo, row).isEmpty()) Put(ColMemo, row, line.memoText);
            continue;
        }
        ++accountLines;
        if (investment && accountLines >= 2 && accountLines <= 3) {
            const int first = accountLines == 2 ? ColCapGainAccount : ColUnrealAccount;
            Put(first, row, line.accountName);
            Put(first + 1, row, QString::number(line.accountNo));
            Put(first + 2, row, MoneyValue(line.amount));
        }
        if (investment) {
            Put(ColQty, row, QtyText(t.invMemoQty));
            Put(ColBuySoldDate, row, t.invMemoDate);
            if (t.invMemoType > 0) {
                QString text;
                if (t.invMemoType == 7)
                    text = t.invMemoText2;
                else if (t.invMemoType == 14)
                    // The Tax Basis column is an amount column: the amount alone, as posted.
                    text = MoneyValue(t.invMemoTaxBasis);
                if (text.trimmed() != QStringLiteral(",") &&
                    !(t.invMemoType == 7 && text.trimmed().isEmpty()))
                    Put(t.invMemoType == 14 ? ColTaxBasis : ColSymbol, row, text);
            }
        }
    }
}

} // namespace

QString ExistingNumberText(double value) {
    // Amounts of books are whole cents between a cent and a trillion, where the general form of
    // fifteen significant digits is the fixed form: the standard library writes it without the
    // locale machinery, several times faster over a hundred thousand rows. (Whole cents never
    // fall halfway between two fifteen-digit texts, where the two writers may round apart.)
    const double size = std::fabs(value);
    if (!(size >= 0.01 && size < 1e12) || std::round(value * 100.0) / 100.0 != value)
        return vb::NumberText(value);
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (written.ec != std::errc()) return vb::NumberText(value);
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

void RenameExistingPayee(long oldPayNo, long newPayNo, const QString& displayName) {
    if (oldPayNo < 0 || newPayNo < 0) return;
    auto& e = E();
    const QString oldText = QString::number(oldPayNo);
    for (int row = 1; row <= e.DataRowCnt(); ++row) {
        if (e.CellRaw(ColPayNo, row).trimmed() != oldText) continue;
        Put(ColPayee, row, displayName);
        Put(ColPayNo, row, QString::number(newPayNo));
    }
}

void SetExistingTrnScan(ExistingTrnScan scan) {
    // Only the books' own scan has increments of the same books.
    const auto* fn = scan.target<TableScanFn>();
    const bool books = fn && *fn == &ExistingTrnTableScan;
    Scan() = std::move(scan);
    Increments() = books ? ExistingTrnTableIncrements() : ExistingTrnIncrements{};
    Mark() = ReadMark{};
}

void SetExistingTrnIncrements(ExistingTrnIncrements increments) {
    Increments() = std::move(increments);
    Mark() = ReadMark{};
}

long ExistingTrnReadUpTo() {
    return MarkHolds() ? long(Mark().upTo) : -1;
}

int ExistingRowOfTransNo(long transNo) {
    if (transNo <= 0) return 0;
    auto& e = E();
    const QString text = QString::number(transNo);
    for (int row = e.DataRowCnt(); row >= 1; --row)
        if (e.CellRaw(ColMatchNo - 1, row) == text) return row;
    return 0;
}

namespace {

// The rows this run posted (their copies, marked out of matching) by transaction number, with
// whether they were hidden: a new reading of their transactions keeps the mark.
struct PostedCopy {
    long transNo = 0;
    bool hidden = false;
};

void MarkPostedAgain(const std::vector<PostedCopy>& copies) {
    auto& e = E();
    for (const PostedCopy& c : copies) {
        const int row = ExistingRowOfTransNo(c.transNo);
        if (row <= 0) continue;
        MarkExistingRowPosted(row);
        if (c.hidden) e.SetRowHiddenAt(row, true);
    }
}

} // namespace

namespace {

void SetDefaultSortKeys(vb::SpreadGrid& e) {
    e.SetSortBy(vb::SortByRow);
    const int keys[] = {ColDate, ColID, ColCharge};
    for (int i = 0; i < 3; ++i) {
        e.SetSortKey(i + 1, keys[i]);
        e.SetSortKeyOrder(i + 1, vb::SortOrderAscending);
    }
}

bool DefaultSortKeys(const vb::SpreadGrid& e) {
    const int keys[] = {ColDate, ColID, ColCharge};
    for (int i = 0; i < 3; ++i)
        if (e.SortKey(i + 1) != keys[i] || e.SortKeyOrder(i + 1) != vb::SortOrderAscending) return false;
    return e.SortBy() == vb::SortByRow;
}

// The ranges whose digest differs between two lists in range order (a range in one list only
// among them).
std::vector<long long> ChangedRanges(const std::vector<ExistingTrnRange>& before,
                                     const std::vector<ExistingTrnRange>& now) {
    std::vector<long long> changed;
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (j >= now.size() || (i < before.size() && before[i].range < now[j].range)) {
            changed.push_back(before[i++].range);
        } else if (i >= before.size() || now[j].range < before[i].range) {
            changed.push_back(now[j++].range);
        } else {
            if (!(before[i] == now[j])) changed.push_back(now[j].range);
            ++i, ++j;
        }
    }
    return changed;
}

} // namespace

bool ExistingTrnBooksWrittenSinceRead() {
    if (!MarkHolds()) return false;
    const QString books = BooksMark();
    return books.isEmpty() || books != Mark().books;
}

std::vector<long> ExistingTrnsNotAsShown(const std::vector<std::pair<long, int>>& shown) {
    if (shown.empty() || !MarkHolds()) return {};
    std::vector<long> wanted;
    wanted.reserve(shown.size());
    for (const auto& [transNo, row] : shown)
        wanted.push_back(transNo);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::vector<std::pair<long, long>> numbers;
    for (long n : wanted) {
        if (!numbers.empty() && numbers.back().second + 1 == n)
            numbers.back().second = n;
        else
            numbers.push_back({n, n});
    }
    // What a new reading would show of each: its kind (ID), amount and date.
    struct Now {
        QString id, dateText;
        double amount = 0;
    };
    std::unordered_map<long, Now> live;
    Increments().scanNumbers(GetJournalNo(), numbers, [&](const ExistingTrnRecord& record) {
        if (record.status >= 1 && std::binary_search(wanted.begin(), wanted.end(), record.transNo)) {
            const QString id = record.checkNo == 0  ? QStringLiteral("Chg")
                               : record.checkNo > 0 ? QString::number(record.checkNo)
                                                    : QStringLiteral("Dep");
            live[record.transNo] = {id, record.dateText.trimmed(), record.amount};
        }
        return true;
    });
    const auto cents = [](QString text) {
        return std::llround(std::abs(vb::Val(text.remove(QLatin1Char(',')).trimmed())) * 100.0);
    };
    std::vector<long> out;
    for (const auto& [transNo, row] : shown) {
        const auto it = live.find(transNo);
        bool asShown = it != live.end() && row >= 1 && row <= E().DataRowCnt();
        if (asShown) {
            const Now& now = it->second;
            const QString id = E().CellRaw(ColID, row).trimmed();
            asShown = id == now.id && E().CellRaw(ColDate, row).trimmed() == now.dateText;
            // (Shares moved in show their lot's cost beside a transaction of 0.00.)
            if (asShown && std::abs(now.amount) >= 0.005)
                asShown = cents(E().CellRaw(id == QLatin1String("Dep") ? ColDeposit : ColCharge, row)) ==
                          std::llround(std::abs(now.amount) * 100.0);
        }
        if (!asShown) out.push_back(transNo);
    }
    return out;
}

bool RefreshExistingTrn() {
    if (!MarkHolds()) return false;
    const long journal = GetJournalNo();
    const long width = std::max(1L, Increments().width);
    // Books nobody changed since the last read need no digest.
    QString books = BooksMark();
    if (!books.isEmpty() && books == Mark().books) return false;
    std::vector<ExistingTrnRange> now = Increments().digests(journal);
    const std::vector<long long> changed = ChangedRanges(Mark().ranges, now);
    if (changed.empty()) {
        Mark().books = books;
        return false;
    }
    // The books as a whole changed (their marks were made again, or are now of another kind):
    // every transaction is read again.
    const bool whole = changed.front() == kExistingTrnWhole;
    const auto inChanged = [&](long transNo) {
        return whole || std::binary_search(changed.begin(), changed.end(), (long long)(transNo / width));
    };
    // The numbers to read again, neighbouring ranges joined.
    std::vector<std::pair<long, long>> numbers;
    if (whole) numbers.push_back({std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()});
    for (long long r : changed) {
        if (whole) break;
        const long first = long(r * width), last = long(r * width + width - 1);
        if (!numbers.empty() && numbers.back().second + 1 == first)
            numbers.back().second = last;
        else
            numbers.push_back({first, last});
    }
    auto& e = E();
    const bool redraw = e.ReDraw();
    e.SetReDraw(false);
    const int filled = e.DataRowCnt();
    std::vector<PostedCopy> copies;
    std::vector<int> kept;
    kept.reserve(size_t(filled));
    RowNumbers& cache = Numbers();
    const bool cached = cache.valid && cache.stamp == e.ColumnCellsStamp(ColMatchNo - 1) &&
                        cache.numbers.size() == size_t(filled);
    std::vector<long> numbersOf;
    if (!cached) numbersOf.reserve(size_t(filled));
    for (int row = 1; row <= filled; ++row) {
        long n = 0;
        if (cached) {
            n = cache.numbers[size_t(row - 1)];
        } else {
            // The number as kept (plain digits), read without making its text; the rows of a
            // sorted grid lie scattered in memory, so the next ones are fetched ahead.
            if (row + 16 <= filled) e.PrefetchRow(row + 16, {ColMatchNo - 1});
            qint64 whole = 0;
            n = e.CellWholeNumber(ColMatchNo - 1, row, whole) ? long(whole) : GetExistingTransNo(row);
            numbersOf.push_back(n);
        }
        if (!inChanged(n)) {
            kept.push_back(row);
            continue;
        }
        if (IsExistingRowPosted(row)) copies.push_back({n, e.RowHiddenAt(row)});
        Months().erase(n);
    }
    // The digests were taken before the scan: whatever the scan reads beyond them is read again
    // the next time.
    TakeMark(std::move(now), std::move(books), Mark().upTo);
    Increments().scanNumbers(journal, numbers, [&](const ExistingTrnRecord& record) {
        NoteRead(record.transNo);
        if (record.status >= 1) AppendRecord(journal, record);
        return true;
    });
    std::vector<int> added;
    for (int row = filled + 1; row <= e.DataRowCnt(); ++row)
        added.push_back(row);
    if (!cached) {
        cache.numbers = std::move(numbersOf);
        cache.valid = false;
    }
    // Ranges written only in other journals' transactions leave the grid as it stands.
    if (added.empty() && kept.size() == size_t(filled)) {
        e.SetReDraw(redraw);
        cache.valid = true;
        cache.stamp = e.ColumnCellsStamp(ColMatchNo - 1);
        return false;
    }
    // The order of a whole read: the grid's keys, then month and number (the order the read
    // hands the rows over in, which the sort keeps for equal keys).
    const bool sorted = DefaultSortKeys(e);
    SetDefaultSortKeys(e);
    const auto monthOf = [](long transNo) {
        const auto it = Months().find(transNo);
        return it == Months().end() ? 0 : it->second;
    };
    const auto before = [&](int a, int b) {
        if (const int c = e.CompareRowsByKeys(a, b); c != 0) return c < 0;
        const long x = GetExistingTransNo(a), y = GetExistingTransNo(b);
        const int mx = monthOf(x), my = monthOf(y);
        return mx != my ? mx < my : x < y;
    };
    if (!sorted) std::stable_sort(kept.begin(), kept.end(), before);
    std::sort(added.begin(), added.end(), before);
    // Each new row goes in after the rows that come before it: a search among the kept rows,
    // not a sort of them all.
    std::vector<int> order;
    order.reserve(kept.size() + added.size());
    auto from = kept.begin();
    for (int row : added) {
        const auto at = std::upper_bound(from, kept.end(), row, before);
        order.insert(order.end(), from, at);
        order.push_back(row);
        from = at;
    }
    order.insert(order.end(), from, kept.end());
    e.RearrangeRows(order);
    e.SetMaxRows(e.DataRowCnt());
    MarkPostedAgain(copies);
    e.SetReDraw(redraw);
    // The numbers in their new places: the kept rows' as they were, the added rows' read.
    std::vector<long> placed;
    placed.reserve(order.size());
    for (int from : order) {
        if (from <= filled) {
            placed.push_back(cache.numbers[size_t(from - 1)]);
        } else {
            qint64 whole = 0;
            const int row = int(placed.size()) + 1;
            placed.push_back(e.CellWholeNumber(ColMatchNo - 1, row, whole) ? long(whole) : GetExistingTransNo(row));
        }
    }
    cache.numbers = std::move(placed);
    cache.valid = true;
    cache.stamp = e.ColumnCellsStamp(ColMatchNo - 1);
    if (e.DataRowCnt() > 0)
        if (const auto& enable = TrnEngineHooks().enablePrintExisting) enable(true);
    return true;
}

QString ExistingStatusLetter(int status) {
    static const QString letters = QStringLiteral("XVC*O*T*R*E*P*F*");
    if (status < 0) return QStringLiteral("X");
    if (status > 15) status = 2;
    return letters.mid(status, 1);
}

void SetupExistingGrid() {
    // The columns are laid out with the review grid's (SetupTrnGrid); here the grid is shown
    // and read the first time; Enter moves on to the next cell.
    E().SetEditEnterAction(vb::SpreadGrid::EditEnterActionNext);
    E().SetVisible(true);
    ReadExistingTrnOnce();
}

void ReadExistingTrnOnce() {
    if (GetExistingTrnRead()) return;
    SetStatusText(QStringLiteral("Reading ") + PlainCaption());
    ReadExistingTrn(GetJournalNo());
    SetExistingTrnRead(1);
    if (E().DataRowCnt() > 0)
        if (const auto& enable = TrnEngineHooks().enablePrintExisting) enable(true);
}

void ReadExistingTrn(long journal) {
    const auto& hooks = TrnEngineHooks();
    const QString caption = QStringLiteral("Reading ") + PlainCaption();
    if (hooks.showProgress) hooks.showProgress(caption, caption, QString());
    auto& e = E();
    const int cols = e.MaxCols();
    const int filled = e.DataRowCnt();
    if (filled > 0) e.DeleteRows(1, filled);
    e.SetMaxCols(cols);
    e.SetReDraw(false);
    // The books in brief before they are read: a change made while they are read shows at the
    // next refresh as a difference, and the grid is then read again.
    Months().clear();
    Numbers() = RowNumbers{};
    if (Increments().digests && Increments().scanNumbers && Scan()) {
        QString books = BooksMark();
        TakeMark(Increments().digests(journal), std::move(books));
    } else
        Mark() = ReadMark{};
    FillExistingGrid(journal);
    // The grid holds exactly the rows read (it grows in steps while reading), so the
    // posting appends its rows right after them.
    e.SetMaxRows(e.DataRowCnt());
    SortExistingGrid();
    GotoLastExistingRow();
    e.SetReDraw(true);
    if (hooks.closeProgress) hooks.closeProgress();
}

void FillExistingGrid(long journal) {
    if (!Scan()) return;
    const auto& update = TrnEngineHooks().updateProgress;
    Scan()(journal, [&](const ExistingTrnRecord& record, long read, long total) {
        NoteRead(record.transNo);
        if (record.status >= 1) AppendRecord(journal, record);
        if (update && total > 0 && update(QString(), vb::CInt(double(read) * 100.0 / double(total))))
            return false;
        return true;
    });
}

QString GetExistingCell(int col, int row) {
    return E().CellTextOrValue(col, row);
}

long GetExistingTransNo(int row) {
    return long(vb::Val(E().CellRaw(ColMatchNo - 1, row)));
}

void SetExistingTransNo(int row, long number) {
    Put(ColMatchNo - 1, row, QString::number(number));
}

void CopyColWidthToExisting(int col) {
    E().SetColWidth(col, ReviewGrid().ColWidth(col));
}

void CopyColWidthToNew(int col) {
    ReviewGrid().SetColWidth(col, E().ColWidth(col));
}

void HideExistingGrid() {
    E().SetVisible(false);
}

void SortGrid(QObject* grid) {
    auto* g = qobject_cast<vb::SpreadGrid*>(grid);
    if (!g) return;
    const bool redraw = g->ReDraw();
    g->SetReDraw(false);
    g->SortRows(-1, -1);
    g->SetReDraw(redraw);
}

void SortExistingGrid() {
    auto& e = E();
    e.SetSortBy(vb::SortByRow);
    const int keys[] = {ColDate, ColID, ColCharge};
    for (int i = 0; i < 3; ++i) {
        e.SetSortKey(i + 1, keys[i]);
        e.SetSortKeyOrder(i + 1, vb::SortOrderAscending);
    }
    SortGrid(&e);
}

void GotoLastExistingRow() {
    auto& e = E();
    const int last = e.DataRowCnt();
    if (last > 0) e.MoveActiveCell(ColMatch, last);
}

} // namespace mv
