#pragma once
// The record's part in a matching run: what it holds of the existing grid's transactions, the
// statement transactions it pairs before the passes, and the corrected amounts it offers after
// them (the statement transaction's account, in statement_trn_account.cpp, answers them).
#include <unordered_map>
#include <vector>

namespace mv {

// What the record holds of the existing grid's transactions, as one matching run reads it: a
// booking recorded for one statement transaction is that one's, and no pass pairs it with
// another.
class MatchRecord {
public:
    // Whether the existing row's transaction is recorded as booked for a statement transaction
    // other than the review row's (one this load does not hold, or another row's).
    bool ForAnother(int existingRow, int row) const;
    // Whether it is recorded as booked for any statement transaction.
    bool Recorded(int existingRow) const { return !m_owners.empty() && m_owners.count(existingRow) > 0; }
    bool Empty() const { return m_owners.empty(); }
    // Whether the review row's statement transaction is in the books by its record, not shown
    // matched (changed by the suite's user since, or held in another year's books): no booking
    // recorded for nobody is paired with it, so a like one of the load may have it.
    bool HeldByRecord(int row) const {
        const int head = row >= 1 && row < int(m_heads.size()) ? m_heads[size_t(row)] : row;
        return head >= 0 && size_t(head) < m_held.size() && m_held[size_t(head)];
    }

private:
    friend MatchRecord MatchRecordedStatementTrns();
    std::unordered_map<int, std::vector<int>> m_owners; // existing row -> the heads it is recorded for
    std::vector<int> m_heads;                           // review row -> its statement transaction's row
    std::vector<char> m_held;                           // head -> in the books by its record
};
// At the start of a matching: the statement transactions whose recorded bookings the books hold
// whole (their net is its amount) come up matched with them; the record of the days the passes
// look at (the review rows' within the matching's days), read in one query, is answered.
MatchRecord MatchRecordedStatementTrns();
// After a matching: a statement transaction whose amount the statement corrected since bookings
// were recorded for it (on its day, at another amount) is what the books hold of it and the
// difference: its line of what is held comes up matched with those bookings, and the rest is a
// line of its own, ready to post. `split`: its one row is split so (else only lines split so
// before are matched again); never inside a posting run, whose rows keep their numbers.
// `onlyRow`: only the statement transaction of that review row.
void OfferCorrectedDifferences(bool split, int onlyRow = 0);

} // namespace mv
