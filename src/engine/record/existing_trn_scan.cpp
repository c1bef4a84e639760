#include "engine/record/existing_trn_scan.h"

#include "data/accounts/accounts_table.h"
#include "data/transactions/distributions_table.h"
#include "data/transactions/memo_payees_table.h"
#include "data/transactions/memos_table.h"
#include "data/transactions/payee_table.h"
#include "data/transactions/transactions_table.h"
#include "platform/vb/vb_date.h"
#include "shell/globals.h"
#include "shell/numbers.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mv {

namespace {

// A transaction holds at most 100 lines; a pointer chain that loops stops there.
constexpr int kMaxLines = 100;

// One table's names as a scan knows them: the whole table, read once when first needed (the
// journal's transactions name the same few hundred accounts and payees again and again), or
// only the numbers a refresh's rows name. A number the table does not hold is remembered as
// missing, never asked for again; a number outside those asked for reads the whole table.
template <typename V>
class NameTable {
public:
    template <typename ReadAll>
    const V* Find(qint32 no, const ReadAll& readAll) {
        if (!map_ || (partial_ && !asked_.count(no))) {
            map_.emplace();
            partial_ = false;
            asked_.clear();
            readAll(*map_);
        }
        const auto it = map_->find(no);
        return it == map_->end() ? nullptr : &it->second;
    }
    // The names of `asked` alone are about to be given by Put.
    void Ask(const std::set<qint32>& asked) {
        map_.emplace();
        partial_ = true;
        asked_ = std::unordered_set<qint32>(asked.begin(), asked.end());
    }
    void Put(qint32 no, V value) {
        if (map_) map_->insert_or_assign(no, std::move(value));
    }

private:
    std::optional<std::unordered_map<qint32, V>> map_;
    std::unordered_set<qint32> asked_;
    bool partial_ = false;
};

// Past this many numbers of one table a refresh reads the whole tables, as a first read does.
constexpr size_t kNamesAskedAtMost = 500;

// The names a scan shows.
struct ScanNames {
    NameTable<std::pair<QString, QString>> accounts; // name, symbol
    NameTable<QString> payees;                       // shown name
    NameTable<QString> memoPayees;                   // as stored

    static QString PayeeShown(const QString& name, const QString& payFor) {
        QString shown = name.trimmed();
        if (!payFor.trimmed().isEmpty()) shown += QStringLiteral("/") + payFor.trimmed();
        return shown;
    }
    // The names the records made of `rows` show, in one statement, when they are few: each
    // table is otherwise read whole when first needed.
    void AskFor(long journal, const std::vector<TrnWithLine>& rows) {
        std::set<qint32> accountNos, payNos, memoNos;
        for (const TrnWithLine& r : rows) {
            if (r.status < 1) continue; // skipped rows show no names
            if (r.payNo < 0)
                memoNos.insert(qint32(-qint64(r.payNo)));
            else
                payNos.insert(r.payNo);
            if (r.accountNo > 0 && r.accountNo != journal) accountNos.insert(r.accountNo);
            if (r.hasLine && r.lineAccountNo > 0) accountNos.insert(r.lineAccountNo);
        }
        if (std::max({accountNos.size(), payNos.size(), memoNos.size()}) > kNamesAskedAtMost) return;
        const auto names =
            TRNSQLNamesOf(std::vector<qint32>(accountNos.begin(), accountNos.end()),
                          std::vector<qint32>(payNos.begin(), payNos.end()),
                          std::vector<qint32>(memoNos.begin(), memoNos.end()));
        if (!names) return;
        accounts.Ask(accountNos);
        payees.Ask(payNos);
        memoPayees.Ask(memoNos);
        for (const TrnNameRow& n : *names) {
            if (n.kind == 0)
                accounts.Put(n.no, std::pair{n.name, n.other.trimmed()});
            else if (n.kind == 1)
                payees.Put(n.no, PayeeShown(n.name, n.other));
            else
                memoPayees.Put(n.no, n.name);
        }
    }

    const std::pair<QString, QString>* Account(long accountNo) {
        if (accountNo <= 0) return nullptr;
        return accounts.Find(qint32(accountNo), [](auto& map) {
            ACTSQLReadAllNames([&map](qint32 no, const QString& name, const QString& symbol) {
                map.insert_or_assign(no, std::pair{name, symbol});
            });
        });
    }
    QString AccountName(long accountNo) {
        const auto* a = Account(accountNo);
        return a ? a->first : QString();
    }
    QString Symbol(long accountNo) {
        const auto* a = Account(accountNo);
        return a ? a->second : QString();
    }
    // The payee's display name as PayeeNamebyNo gives it.
    QString Payee(long payNo) {
        if (payNo < 0) {
            const QString* name = memoPayees.Find(qint32(-payNo), [](auto& map) {
                MemoPayeeSQLReadYear(qint32(CurYear),
                                     [&map](qint32 no, const QString& name) { map.insert_or_assign(no, name); });
            });
            return !name || name->isEmpty() ? QStringLiteral("Memo Payee") : *name;
        }
        const QString* name = payees.Find(qint32(payNo), [](auto& map) {
            PAYSQLReadAllNames(qint16(CurEntityNo), [&map](qint32 no, const QString& name, const QString& payFor) {
                map.insert_or_assign(no, PayeeShown(name, payFor));
            });
        });
        return name ? *name : QString();
    }
};

// The ranges whose marks the grid's reads of the books have seen (under one identity of the
// marks), and a count that makes each unsure range's entry differ from every earlier one.
struct MarksSeen {
    QString identity;
    std::vector<long long> ranges; // in order, each once
    unsigned long long unsure = 0;
};
// Unsure ranges' entries: far from the random marks' values, each one new.
constexpr unsigned long long kUnsureMark = 0x5bd1e9955bd1e995ULL;

// The numbers of a range of kTransChangesWidth, as the marks divide them (the division of the
// books' engines, toward zero: range 0 also holds the negative numbers above -width).
std::pair<qint64, qint64> RangeNumbers(long long range) {
    const qint64 w = kTransChangesWidth;
    if (range > 0) return {range * w, range * w + w - 1};
    if (range < 0) return {range * w - w + 1, range * w};
    return {-w + 1, w - 1};
}

// The spans of numbers within first..last outside the ranges `known` (in order).
std::vector<std::pair<qint64, qint64>> SpansOutside(const std::vector<long long>& known, qint64 first, qint64 last) {
    std::vector<std::pair<qint64, qint64>> spans;
    qint64 from = first;
    for (long long r : known) {
        const auto [low, high] = RangeNumbers(r);
        if (high < from) continue;
        if (low > last) break;
        if (low > from) spans.push_back({from, low - 1});
        from = std::max(from, high + 1);
    }
    if (from <= last) spans.push_back({from, last});
    return spans;
}

// Past this many spans between the ranges seen, none is searched (every range's keys are read
// instead when a mark is gone).
constexpr size_t kSpansAtMost = 64;

// The ranges that hold transactions of the year but are neither seen nor marked, from the lowest
// and highest number the marks' statement found in each span outside the ranges seen: a span
// whose two numbers lie in one range holds that range alone; between two, the spans outside
// the ranges known are searched for their lowest number, again past each range found, a
// statement a round.
std::vector<long long> UnmarkedRangesNeverSeen(const std::vector<long long>& seen, const TrnRangeMarks& marks) {
    std::vector<long long> known(seen);
    for (const TrnRangeMark& m : marks.marks)
        known.push_back(m.range);
    std::sort(known.begin(), known.end());
    known.erase(std::unique(known.begin(), known.end()), known.end());
    const auto isKnown = [&](long long r) { return std::binary_search(known.begin(), known.end(), r); };
    std::vector<long long> found;
    std::vector<std::pair<qint64, qint64>> deeper;
    for (const TrnSpanNumbers& span : marks.spans) {
        if (!span.lowest || !span.highest) continue;
        const long long low = *span.lowest / kTransChangesWidth, high = *span.highest / kTransChangesWidth;
        for (long long r : {low, high})
            if (!isKnown(r)) found.push_back(r);
        if (low != high) {
            const auto more = SpansOutside(known, RangeNumbers(low).second + 1, RangeNumbers(high).first - 1);
            deeper.insert(deeper.end(), more.begin(), more.end());
        }
    }
    for (int round = 0; !deeper.empty() && round < 16 && deeper.size() <= kSpansAtMost; ++round) {
        const auto lowest = TRNSQLLowestNumbersIn(deeper);
        if (!lowest) break;
        std::vector<std::pair<qint64, qint64>> rest;
        for (size_t i = 0; i < deeper.size(); ++i) {
            if (!(*lowest)[i]) continue;
            const long long r = (*lowest)[i].value() / kTransChangesWidth;
            found.push_back(r);
            if (const qint64 past = RangeNumbers(r).second + 1; past <= deeper[i].second)
                rest.push_back({past, deeper[i].second});
        }
        deeper = std::move(rest);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

QString SerialText(double serial) {
    if (serial == 0) return QString();
    const QDate date = vb::SerialToDate(serial);
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

struct JoinedLine {
    qint32 accountNo = 0, next = 0;
    QString memo;
    double cents = 0;
};

// The transaction's lines in walk order: line 1, 2, ... while the chain (the transaction's first
// pointer, then each line's) goes on; a negative pointer makes its line a memo line. The lines
// come from the joined read; one it did not give is read alone, as the chain names it.
void WalkLines(ExistingTrnRecord& record, qint32 disNo, const std::vector<std::pair<qint16, JoinedLine>>& joined,
               ScanNames& names) {
    qint32 pointer = disNo;
    for (int lineNo = 1; pointer != 0 && lineNo <= kMaxLines; ++lineNo) {
        ExistingTrnLine line;
        qint32 next = 0;
        const JoinedLine* read = nullptr;
        for (const auto& [no, l] : joined)
            if (no == lineNo) {
                read = &l;
                break;
            }
        if (read) {
            line.isMemo = pointer < 0;
            if (line.isMemo) {
                line.memoText = read->memo;
            } else {
                line.accountNo = read->accountNo;
                line.accountName = names.AccountName(read->accountNo);
                line.amount = read->cents / 100.0;
            }
            next = read->next;
        } else if (pointer < 0) {
            line.isMemo = true;
            DISReadMemo(-pointer, line.memoText, next, qint32(record.transNo), qint16(lineNo));
        } else {
            qint32 accountNo = 0;
            QString memo;
            double cents = 0;
            DISFileRead(pointer, accountNo, memo, cents, next, qint32(record.transNo), qint16(lineNo));
            line.accountNo = accountNo;
            line.accountName = names.AccountName(accountNo);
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
    record.invMemoQty = qty == 0 ? QString() : QString::number(qty, 'g', 15);
    record.invMemoType = memoType;
    record.invMemoText2 = symbol.isEmpty() ? memo : symbol;
    record.invMemoTaxBasis = taxBasis / 100.0;
}

// The transaction's date as "mm/dd/yyyy": written digit by digit for the years of four digits
// (the general formatter looks the time zone up for every row of a long read).
QString DateText(qint16 packed) {
    const QDate date = PackedDateToDate(packed);
    if (!date.isValid() || date.year() < 1000 || date.year() > 9999)
        return PackedDateTextSafe(packed, QStringLiteral("mm/dd/yyyy")).trimmed();
    char16_t text[10];
    const auto two = [](char16_t* at, int v) {
        at[0] = char16_t(u'0' + v / 10);
        at[1] = char16_t(u'0' + v % 10);
    };
    two(text, date.month());
    text[2] = u'/';
    two(text + 3, date.day());
    text[5] = u'/';
    two(text + 6, date.year() / 100);
    two(text + 8, date.year() % 100);
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

// One transaction of the joined read made into its record.
ExistingTrnRecord MakeRecord(long journal, const TrnWithLine& t, const std::vector<std::pair<qint16, JoinedLine>>& lines,
                             ScanNames& names) {
    ExistingTrnRecord record;
    record.transNo = t.transNo;
    record.status = t.status;
    record.checkNo = t.checkNo;
    record.amount = t.cents / 100.0;
    record.accountNo = t.accountNo;
    record.invMemoNo = t.invMemoNo;
    record.month = t.mth;
    if (t.status < 1) return record; // skipped rows need nothing more than their status
    record.dateText = DateText(t.transDate);
    record.payeeNo = t.payNo;
    record.payeeName = names.Payee(t.payNo);
    if (t.accountNo != journal) record.accountName = names.AccountName(t.accountNo);
    WalkLines(record, t.disNo, lines, names);
    if (t.invMemoNo > 0) {
        ReadInvMemo(record);
        // The security's symbol, which a sale's memo does not keep.
        for (const ExistingTrnLine& line : record.lines) {
            if (line.isMemo || line.accountNo <= 0) continue;
            record.securitySymbol = names.Symbol(line.accountNo);
            break;
        }
    }
    return record;
}

// The journal's transactions numbered within `ranges` (all when empty) in one joined pass, each
// handed over with the count read so far and the total; `each` answers false to stop.
void ReadJoined(long journal, const std::vector<std::pair<qint32, qint32>>& ranges,
                const std::function<bool(const ExistingTrnRecord& record, long read, long total)>& each) {
    qint64 total = 0;
    std::vector<TrnWithLine> streamed;
    const bool stream = TRNSQLJournalLinesStream(qint32(journal), ranges, total, streamed);
    RecordsetVar rs;
    bool found = false;
    if (!stream) TRNSQLJournalLinesOpen(qint32(journal), ranges, rs, found, total);
    size_t next = 0;
    // The rows one by one, from the stream or else from the recordset.
    TrnWithLine fetched;
    const auto nextRow = [&]() -> const TrnWithLine* {
        if (stream) return next < streamed.size() ? &streamed[next++] : nullptr;
        if (!found) return nullptr;
        TRNSQLJournalLinesNext(rs, fetched, found);
        return found ? &fetched : nullptr;
    };
    ScanNames names;
    // A refresh reads a few ranges: the names of their rows alone.
    if (stream && !ranges.empty()) names.AskFor(journal, streamed);
    long read = 0;
    TrnWithLine current;
    bool have = false;
    std::vector<std::pair<qint16, JoinedLine>> lines;
    const auto hand = [&] {
        ++read;
        return each(MakeRecord(journal, current, lines, names), read, long(total));
    };
    while (const TrnWithLine* row = nextRow()) {
        if (have && row->transNo != current.transNo) {
            if (!hand()) {
                have = false;
                break;
            }
            lines.clear();
        }
        if (!have || row->transNo != current.transNo) {
            current = *row;
            have = true;
        }
        if (row->hasLine && row->lineNo >= 1 && row->lineNo <= kMaxLines)
            lines.push_back({row->lineNo, JoinedLine{row->lineAccountNo, row->linePtr, row->lineMemo, row->lineCents}});
    }
    if (have) hand();
    if (!stream) TRNSQLRangeClose(rs);
}

} // namespace

QString PayeeNamebyNo(long payNo, long year) {
    if (payNo < 0) return MemoPayeeName(qint32(payNo), qint32(year));
    QString name, payFor;
    PAYSQLReadNameInEntity(qint32(payNo), qint16(CurEntityNo), name, payFor);
    name = name.trimmed();
    if (!payFor.trimmed().isEmpty()) name += QStringLiteral("/") + payFor.trimmed();
    return name;
}

ExistingTrnIncrements ExistingTrnTableIncrements() {
    ExistingTrnIncrements increments;
    increments.width = kTransChangesWidth;
    increments.changeMark = [] { return TRNSQLBooksChangeMark(); };
    increments.digests = [width = increments.width, seen = std::make_shared<MarksSeen>()](long journal) {
        std::vector<ExistingTrnRange> ranges;
        // The books' own marks of writes per range when they keep them: reading them costs a row
        // per range, where a digest reads every row. The whole's entry carries which of the two
        // the ranges are and the marks' identity, so a switch between them, or triggers made
        // again, reads everything again. A list emptied by hand tells nothing of the ranges: the
        // rows are digested until the triggers write marks again.
        // The spans of numbers outside the ranges seen, searched in the marks' statement for
        // transactions in ranges never read that no mark names.
        auto spans = SpansOutside(seen->ranges, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        if (seen->ranges.empty() || spans.size() > kSpansAtMost) spans.clear();
        if (const auto marks = TRNSQLRangeMarks(spans); marks && !marks->marks.empty()) {
            // Marks of a new identity are read whole: the ranges that hold rows then ought to
            // keep a mark from then on, whether or not the triggers wrote one yet.
            const bool anew = seen->identity != marks->identity;
            if (anew) {
                *seen = MarksSeen{marks->identity, {}, 0};
                for (qint64 r : TRNSQLYearRanges())
                    seen->ranges.push_back(r);
                std::sort(seen->ranges.begin(), seen->ranges.end());
                seen->ranges.erase(std::unique(seen->ranges.begin(), seen->ranges.end()), seen->ranges.end());
            }
            ranges.reserve(marks->marks.size() + 1);
            ranges.push_back({kExistingTrnWhole, 0, 0, qHash(QStringLiteral("marks:") + marks->identity, 0)});
            // A mark the triggers never write (0, or NULL) or a mark gone (a row deleted by hand)
            // may come back to what the last refresh saw after a write: such a range is read
            // again at every refresh until the triggers mark it again.
            const auto unsure = [&](long long range) {
                ranges.push_back({range, 0, 0, kUnsureMark ^ ++seen->unsure});
            };
            // One walk of the marks beside the ranges seen, both in order (a refresh after a
            // change reads every range's mark).
            std::vector<long long> gone;
            bool fresh = false;
            auto was = seen->ranges.begin();
            for (const TrnRangeMark& m : marks->marks) {
                for (; was != seen->ranges.end() && *was < m.range; ++was)
                    gone.push_back(*was);
                if (was != seen->ranges.end() && *was == m.range)
                    ++was;
                else
                    fresh = true;
                if (m.mark == 0)
                    unsure(m.range);
                else
                    ranges.push_back({m.range, 0, 0, static_cast<unsigned long long>(m.mark)});
            }
            gone.insert(gone.end(), was, seen->ranges.end());
            for (long long r : gone)
                unsure(r);
            // A range the grid never read that holds transactions but no mark (a new range's mark
            // deleted by hand, alone or with others written again since): the spans of numbers
            // outside the ranges seen or marked are searched for their lowest transaction.
            // (Marks of a new identity were read with every range that holds rows.)
            std::vector<long long> never;
            if (!anew && !spans.empty()) {
                never = UnmarkedRangesNeverSeen(seen->ranges, *marks);
            } else if (!anew && !gone.empty()) {
                for (qint64 r : TRNSQLYearRanges())
                    if (!std::binary_search(seen->ranges.begin(), seen->ranges.end(), r) &&
                        std::none_of(marks->marks.begin(), marks->marks.end(),
                                     [r](const TrnRangeMark& m) { return m.range == r; }))
                        never.push_back(r);
            }
            for (long long r : never)
                unsure(r);
            const auto byRange = [](const ExistingTrnRange& a, const ExistingTrnRange& b) { return a.range < b.range; };
            if (!gone.empty() || !never.empty()) std::sort(ranges.begin() + 1, ranges.end(), byRange);
            if (fresh) {
                std::vector<long long> both;
                both.reserve(seen->ranges.size() + marks->marks.size());
                auto m = marks->marks.begin();
                for (long long r : seen->ranges) {
                    for (; m != marks->marks.end() && m->range < r; ++m)
                        both.push_back(m->range);
                    if (m != marks->marks.end() && m->range == r) ++m;
                    both.push_back(r);
                }
                for (; m != marks->marks.end(); ++m)
                    both.push_back(m->range);
                seen->ranges = std::move(both);
            }
            if (!never.empty()) {
                seen->ranges.insert(seen->ranges.end(), never.begin(), never.end());
                std::sort(seen->ranges.begin(), seen->ranges.end());
                seen->ranges.erase(std::unique(seen->ranges.begin(), seen->ranges.end()), seen->ranges.end());
            }
            return ranges;
        }
        *seen = MarksSeen{};
        ranges.push_back({kExistingTrnWhole, 0, 0, qHash(QStringLiteral("digests"), 0)});
        for (const TrnRangeDigest& d : TRNSQLJournalRangeDigests(qint32(journal), qint32(width)))
            ranges.push_back({d.range, d.count, d.maxTransNo, d.digest});
        return ranges;
    };
    increments.scanNumbers = [](long journal, const std::vector<std::pair<long, long>>& numbers,
                                const std::function<bool(const ExistingTrnRecord&)>& each) {
        if (numbers.empty()) return;
        std::vector<std::pair<qint32, qint32>> ranges;
        for (const auto& [first, last] : numbers)
            ranges.push_back({qint32(first), qint32(last)});
        ReadJoined(journal, ranges, [&](const ExistingTrnRecord& record, long, long) { return each(record); });
    };
    return increments;
}

void ExistingTrnTableScan(
    long journal, const std::function<bool(const ExistingTrnRecord& record, long read, long total)>& each) {
    ReadJoined(journal, {}, each);
}

} // namespace mv
