#include "engine/existing_grid.h"

#include "engine/engine_hooks.h"
#include "engine/existing_trn_scan.h"
#include "engine/post_checks.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"

#include <charconv>
#include <cmath>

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

// What the grid's last read saw of the books: every transaction numbered up to `upTo`, how
// many and their sum (the digest's). Valid only for a grid read from the books, and only
// while the engine's read flag stands (a new engine state starts with an unread grid).
struct ReadMark {
    bool valid = false;
    long long upTo = 0, count = 0, sum = 0;
};
ReadMark& Mark() {
    static ReadMark mark;
    return mark;
}

bool MarkHolds() {
    return Mark().valid && GetExistingTrnRead() && Increments().digest && Increments().scanAfter;
}

void TakeMark(const ExistingTrnDigest& d) {
    Mark() = ReadMark{true, d.maxTransNo, d.count, d.sum};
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
    Put(amountCol, row, MoneyValue(t.amount));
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
                if (text.trimmed() != QStringLiteral(",") && !(t.invMemoType == 7 && text.trimmed().isEmpty()))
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
    if (!(size >= 0.01 && size < 1e12) || std::round(value * 100.0) / 100.0 != value) return vb::NumberText(value);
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

std::vector<PostedCopy> PostedCopies(long above) {
    std::vector<PostedCopy> copies;
    auto& e = E();
    for (int row = 1; row <= e.DataRowCnt(); ++row) {
        if (!IsExistingRowPosted(row)) continue;
        const long n = GetExistingTransNo(row);
        if (n > above) copies.push_back({n, e.RowHiddenAt(row)});
    }
    return copies;
}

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

bool RefreshExistingTrn() {
    if (!MarkHolds()) return false;
    const long journal = GetJournalNo();
    const ReadMark before = Mark();
    const ExistingTrnDigest now = Increments().digest(journal, long(before.upTo));
    auto& e = E();
    const bool redraw = e.ReDraw();
    if (now.countUpTo != before.count || now.sumUpTo != before.sum) {
        // A transaction read earlier was changed or removed: the books hold no mark of which,
        // so the grid is read again whole.
        const auto copies = PostedCopies(0);
        ReadExistingTrn(journal);
        MarkPostedAgain(copies);
        return true;
    }
    // The rows numbered above the last read's highest number: read before and since (their
    // transactions may have changed meanwhile) or not at all; each is read again.
    bool above = false;
    for (int row = 1; row <= e.DataRowCnt() && !above; ++row)
        above = GetExistingTransNo(row) > before.upTo;
    if (now.count == now.countUpTo && !above) return false;
    const auto copies = PostedCopies(long(before.upTo));
    e.SetReDraw(false);
    for (int row = e.DataRowCnt(); row >= 1; --row)
        if (GetExistingTransNo(row) > before.upTo) e.DeleteRows(row, 1);
    // The digest was taken before the scan: whatever the scan reads beyond it is read again the
    // next time.
    TakeMark(now);
    Increments().scanAfter(journal, long(before.upTo), [&](const ExistingTrnRecord& record) {
        if (record.status >= 1) AppendRecord(journal, record);
        return true;
    });
    e.SetMaxRows(e.DataRowCnt());
    MarkPostedAgain(copies);
    SortExistingGrid();
    e.SetReDraw(redraw);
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
    if (Increments().digest && Increments().scanAfter && Scan())
        TakeMark(Increments().digest(journal, 0));
    else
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
