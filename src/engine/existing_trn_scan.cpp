/*
 * Reads a journal's transactions from the tables and hands them one at a time to a callback, as
 * records with payee, accounts, distribution lines and investment memo resolved. The full scan
 * loads the year's lines into a cache first, while the incremental scan reads its lines singly;
 * both then run through ReadScan, which also closes the recordset. The cache lives for one scan
 * only, so a name or line changed in the books is seen by the next scan.
 */
#include "engine/existing_trn_scan.h"

#include "data/accounts/accounts_table.h"
#include "data/transactions/distributions_table.h"
#include "data/transactions/memo_payees_table.h"
#include "data/transactions/memos_table.h"
#include "data/transactions/payee_table.h"
#include "data/transactions/transactions_table.h"
#include "platform/vb/vb_date.h"
#include "shell/globals.h"
#include "shell/numbers.h"

#include <unordered_map>

namespace mv {

namespace {

// A transaction holds at most 100 lines; a pointer chain that loops stops there.
constexpr int kMaxLines = 100;

// What one scan has read already: the names of accounts and payees (a journal's
// transactions name the same few hundred again and again) and every distribution line of the
// year, read at once. Only names found are kept, so a name that cannot be read is asked for
// each time, as before.
struct ScanCache {
    std::unordered_map<qint32, QString> accountNames;
    std::unordered_map<qint32, QString> payeeNames;
    // Unlike the names, an empty symbol is kept too, so an account without one is asked for once
    // per scan.
    std::unordered_map<qint32, QString> accountSymbols;
    struct Line {
        qint32 accountNo = 0;
        QString memo;
        double cents = 0;
        qint32 next = 0;
    };
    std::unordered_map<quint64, Line> lines; // key: transaction number and line number
    // Set from the result of the bulk read; while false, ReadLines ignores the map and reads each
    // line from its table.
    bool linesRead = false;
    static quint64 Key(qint32 transNo, int lineNo) { return (quint64(quint32(transNo)) << 8) | quint64(lineNo); }
};

QString AccountNameOf(long accountNo, ScanCache* cache = nullptr) {
    QString name;
    if (accountNo <= 0) return name;
    if (cache) {
        const auto it = cache->accountNames.find(qint32(accountNo));
        if (it != cache->accountNames.end()) return it->second;
    }
    ACTSQLReadName(qint32(accountNo), name);
    if (cache && !name.isEmpty()) cache->accountNames.emplace(qint32(accountNo), name);
    return name;
}

// A serial of 0 stands for no date and gives an empty text, as does a serial that makes no valid
// date.
QString SerialText(double serial) {
    if (serial == 0) return QString();
    const QDate date = vb::SerialToDate(serial);
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// Follows the chain of pointers from disNo until one is 0. The sign of a pointer tells the kind of
// line: positive is an account line, negative a memo. A chain 12, -7, 0 thus gives one account
// line and then one memo. The line number counts the steps along the chain and is part of the
// cache key, so it must advance together with the pointer.
void ReadLines(ExistingTrnRecord& record, qint32 disNo, ScanCache& cache) {
    qint32 pointer = disNo;
    for (int lineNo = 1; pointer != 0 && lineNo <= kMaxLines; ++lineNo) {
        ExistingTrnLine line;
        qint32 next = 0;
        const auto read = record.transNo != 0 && cache.linesRead
                              ? cache.lines.find(ScanCache::Key(qint32(record.transNo), lineNo))
                              : cache.lines.end();
        // A line absent from the cache is not an error: it falls through to the single reads
        // below.
        if (read != cache.lines.end()) {
            line.isMemo = pointer < 0;
            if (line.isMemo) {
                line.memoText = read->second.memo;
            } else {
                line.accountNo = read->second.accountNo;
                line.accountName = AccountNameOf(read->second.accountNo, &cache);
                line.amount = read->second.cents / 100.0;
            }
            next = read->second.next;
        } else if (pointer < 0) {
            line.isMemo = true;
            // The memo's own number is the pointer without its sign.
            DISReadMemo(-pointer, line.memoText, next, qint32(record.transNo), qint16(lineNo));
        } else {
            qint32 accountNo = 0;
            QString memo;
            double cents = 0;
            DISFileRead(pointer, accountNo, memo, cents, next, qint32(record.transNo), qint16(lineNo));
            line.accountNo = accountNo;
            line.accountName = AccountNameOf(accountNo, &cache);
            line.amount = cents / 100.0;
        }
        record.lines.push_back(line);
        pointer = next;
    }
}

void ReadInvMemo(ExistingTrnRecord& record) {
    double invDate = 0, taxBasis = 0, qty = 0;
    qint32 memoPtr = 0;
    qint16 memoType = 0;
    QString memo, symbol;
    MEMInvTransSQLRead(qint32(record.invMemoNo), invDate, memoPtr, memoType, memo, taxBasis, symbol, qty);
    record.invMemoDate = SerialText(invDate);
    // A quantity of 0 becomes an empty text, which the grid turns back into "0".
    record.invMemoQty = qty == 0 ? QString() : QString::number(qty, 'g', 15);
    record.invMemoType = memoType;
    // The symbol takes precedence; the memo text is used only when there is none.
    record.invMemoText2 = symbol.isEmpty() ? memo : symbol;
    record.invMemoTaxBasis = taxBasis / 100.0;
}

} // namespace

// Negative numbers are memo payees, looked up by year; the others are read within the current
// entity, where the year plays no part. A name "Power Co" with the for-text "Office" gives "Power
// Co/Office".
QString PayeeNamebyNo(long payNo, long year) {
    if (payNo < 0) return MemoPayeeName(qint32(payNo), qint32(year));
    QString name, payFor;
    PAYSQLReadNameInEntity(qint32(payNo), qint16(CurEntityNo), name, payFor);
    name = name.trimmed();
    if (!payFor.trimmed().isEmpty()) name += QStringLiteral("/") + payFor.trimmed();
    return name;
}

namespace {

// The records of an open scan of the journal's transactions, read to its end or until `each`
// answers false.
void ReadScan(long journal, RecordsetVar& rs, bool found, ScanCache& cache,
              const std::function<bool(const ExistingTrnRecord& record, long read, long total)>& each);

} // namespace

ExistingTrnIncrements ExistingTrnTableIncrements() {
    ExistingTrnIncrements increments;
    increments.digest = [](long journal, long upTo) {
        const TrnJournalDigest d = TRNSQLJournalDigest(qint32(journal), qint32(upTo));
        // Filled by position, so the order must stay that of ExistingTrnDigest's fields.
        return ExistingTrnDigest{d.count, d.maxTransNo, d.sum, d.countUpTo, d.sumUpTo};
    };
    increments.scanAfter = [](long journal, long after, const std::function<bool(const ExistingTrnRecord&)>& each) {
        RecordsetVar rs;
        bool found = false;
        TRNSQLJournalAfterOpen(qint32(journal), qint32(after), rs, found);
        // A few transactions: their lines are read one by one.
        ScanCache cache;
        ReadScan(journal, rs, found, cache,
                 [&](const ExistingTrnRecord& record, long, long) { return each(record); });
    };
    return increments;
}

void ExistingTrnTableScan(
    long journal, const std::function<bool(const ExistingTrnRecord& record, long read, long total)>& each) {
    RecordsetVar rs;
    bool found = false;
    TRNSQLMonthRangeOpen(1, 12, qint32(journal), 0, rs, found);
    ScanCache cache;
    // The year's lines are loaded only when the journal has a transaction to show.
    if (found)
        cache.linesRead = DISSQLReadYearLines(qint32(CurYear), [&cache](qint32 transNo, qint16 lineNo, qint32 accountNo,
                                                                       const QString& memo, double cents, qint32 next) {
            // ReadLines never asks for a line outside this range, and a larger number would spill
            // into the transaction part of the key.
            if (lineNo < 1 || lineNo > kMaxLines) return;
            cache.lines.emplace(ScanCache::Key(transNo, lineNo), ScanCache::Line{accountNo, memo, cents, next});
        });
    ReadScan(journal, rs, found, cache, each);
}

namespace {

void ReadScan(long journal, RecordsetVar& rs, bool found, ScanCache& cache,
              const std::function<bool(const ExistingTrnRecord& record, long read, long total)>& each) {
    // A total of 0 tells the callback that no percentage can be worked out.
    const long total = rs && rs->IsOpen() ? long(rs->RecordCount()) : 0;
    long read = 0;
    while (found) {
        qint32 transNo = 0, journalNo = 0, checkNo = 0, payNo = 0, disNo = 0, accountNo = 0, invMemoNo = 0;
        qint16 transDate = 0, mth = 0, status = 0;
        QString letter;
        double cents = 0;
        TRNSQLRangeNext(rs, transNo, journalNo, transDate, checkNo, payNo, mth, status, letter, disNo,
                        accountNo, cents, invMemoNo, found);
        // The read itself reports the end through found, and its values are then not a record.
        if (!found) break;
        // Skipped rows count as well, so that read keeps step with total.
        ++read;
        ExistingTrnRecord record;
        record.transNo = transNo;
        record.status = status;
        record.checkNo = checkNo;
        record.amount = cents / 100.0;
        record.accountNo = accountNo;
        record.invMemoNo = invMemoNo;
        if (status >= 1) {
            // Skipped rows need nothing more than their status.
            record.dateText = PackedDateTextSafe(transDate, QStringLiteral("mm/dd/yyyy")).trimmed();
            record.payeeNo = payNo;
            // Only payees numbered 0 or above go through the cache; memo payees are read each
            // time.
            if (payNo >= 0) {
                const auto it = cache.payeeNames.find(payNo);
                if (it != cache.payeeNames.end()) {
                    record.payeeName = it->second;
                } else {
                    record.payeeName = PayeeNamebyNo(payNo, CurYear);
                    if (!record.payeeName.isEmpty()) cache.payeeNames.emplace(payNo, record.payeeName);
                }
            } else {
                record.payeeName = PayeeNamebyNo(payNo, CurYear);
            }
            // The name stays empty when the account is the journal itself; the grid then shows a
            // security account or its multiple-distribution text.
            if (accountNo != journal) record.accountName = AccountNameOf(accountNo, &cache);
            ReadLines(record, disNo, cache);
            if (invMemoNo > 0) {
                ReadInvMemo(record);
                // The security's symbol, which a sale's memo does not keep.
                for (const ExistingTrnLine& line : record.lines) {
                    if (line.isMemo || line.accountNo <= 0) continue;
                    auto it = cache.accountSymbols.find(qint32(line.accountNo));
                    if (it == cache.accountSymbols.end()) {
                        QString symbol;
                        ACTSQLReadSymbol(qint32(line.accountNo), symbol);
                        it = cache.accountSymbols.emplace(qint32(line.accountNo), symbol).first;
                    }
                    record.securitySymbol = it->second;
                    break;
                }
            }
        }
        // Leaving the loop here, rather than returning, still reaches the close below.
        if (!each(record, read, total)) break;
    }
    TRNSQLRangeClose(rs);
}

} // namespace

} // namespace mv
