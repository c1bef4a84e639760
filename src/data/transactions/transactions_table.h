#pragma once
// The Transactions table: one suite transaction per row (entity, year, number), with its
// month, journal, check number, payee, date, status, amount, account, first distribution line
// and investment memo. Amounts cross this module in whole cents, dates as packed dates.
#include "data/core/sql_exec.h"

#include <QDate>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace mv {

// "XVC*O*T*R*E*P*F*": the letter of status s is character s + 1.
inline constexpr const char* kTrnStatusLetters = "XVC*O*T*R*E*P*F*";
QString TrnStatusLetter(qint16 status);

QString TRNFieldName(int index);
QString TRNKeyWhere(qint32 entityNo, qint32 year, qint32 transNo);
void TRNOpenRead();
void TRNCloseRead();
void TRNOpenWrite();
void TRNCloseWrite();

// Reads one row of CurYear by its key (or, with useRow -1 and a recordset, from a copy of
// the caller's recordset at its current row). A missing row reads as zeros, letter "X".
void TRNSQLRead(qint32& transNo, qint32& journalNo, qint16& transDate, qint32& checkNo, qint32& payNo,
                qint16& mth, qint16& status, QString& statusLetter, qint32& disNo, qint32& accountNo,
                double& amount, qint32& invMemoNo, RecordsetVar* rs = nullptr, qint16 useRow = 0);
void TRNSQLReadwithYear(qint32 year, qint32& transNo, qint32& journalNo, qint16& transDate, qint32& checkNo,
                        qint32& payNo, qint16& mth, qint16& status, QString& statusLetter, qint32& disNo,
                        qint32& accountNo, double& amount, qint32& invMemoNo, RecordsetVar* rs = nullptr,
                        qint16 useRow = 0);
bool TRNSQLExist(qint32 year, qint32 transNo);
// Everything the books hold for these transactions of the year, as one text: their rows,
// their distribution and memo lines, their memo payees and investment memos, every column.
// Taken inside a unit of work before its commit and again after a commit whose answer was
// lost, equal texts say the books hold this unit's own work: the numbers alone cannot, as
// another poster takes the same numbers once the unit was undone. Asked straight of the
// database: a failure throws db::DbError and is never taken for an answer.
// `written`, given, also receives the transactions and lines of that read (as TRNSQLReadWritten
// gives them), so a unit that takes its text needs no second read for its own check.
struct TrnWritten;
QString TRNSQLUnitText(qint32 year, const QList<qint32>& transNos, std::vector<TrnWritten>* written = nullptr);
// These transactions of the year as the books hold them now, each with its distribution lines
// (memo lines included), in one statement: what a unit of work wrote, for its own check before
// it commits. Money in cents as stored.
struct TrnWrittenLine {
    qint32 lineNo = 0, accountNo = 0;
    double cents = 0;
    bool memo = false; // a line of memo text, no money
};
struct TrnWritten {
    qint32 transNo = 0, accountNo = 0, journalNo = 0, checkNo = 0;
    double cents = 0; // the transaction's Amount
    std::vector<TrnWrittenLine> lines;
};
std::vector<TrnWritten> TRNSQLReadWritten(qint32 year, const QList<qint32>& transNos);

// Writes one row (update when it exists, else insert). Transaction number 0 is never
// written: it is what a failed reservation gives. True when the row was stored.
bool TRNSQLWrite(qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo, qint32 payNo, qint16 mth,
                 qint16 status, const QString& statusLetter, qint32 disNo, qint32 accountNo, double amount,
                 qint32 invMemoNo);
bool TRNSQLWritewithYear(qint32 year, qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo,
                         qint32 payNo, qint16 mth, qint16 status, const QString& statusLetter, qint32 disNo,
                         qint32 accountNo, double amount, qint32 invMemoNo);
bool TRNSQLAdd(qint32 year, qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo, qint32 payNo,
               qint16 mth, qint16 status, qint32 disNo, qint32 accountNo, double amount, qint32 invMemoNo);
bool TRNSQLUpdate(qint32 year, qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo,
                  qint32 payNo, qint16 mth, qint16 status, qint32 disNo, qint32 accountNo, double amount,
                  qint32 invMemoNo);

qint32 MAXTRNNo();
// Reserves the next number of the year by storing a row that holds only the key; 0 (and
// nothing stored) when the user gives up. Without `storeRow` nothing is stored: see
// ReserveNextTransNo.
void TRNSQLAddNew(qint32 year, qint32& transNo, bool storeRow = true);
qint32 GetNextTransNo();
// The next number for a transaction the caller writes whole (TRNSQLWrite) later in the same
// database transaction: no row is stored for it now, and the write adds the row with one
// insert instead of an insert of the key and an update. The number holds while the caller's
// enclosing transaction does (it holds the write lock, or the posting lock on a server).
// Outside an enclosing transaction it is GetNextTransNo.
qint32 ReserveNextTransNo();
// The same in the books of `year` (a change the run's year writes into a later year's books).
qint32 ReserveNextTransNoOfYear(qint32 year);

// Scans on the caller's recordset.
void TRNSQLMonthRangeOpen(qint16 firstMonth, qint16 lastMonth, qint32 journalNo, qint32 payNo,
                          RecordsetVar& rs, bool& found);
void TRNSQLPayeeRangeOpen(qint32 journalNo, qint32 payNo, RecordsetVar& rs, bool& found);
void TRNSQLRangeQuery(qint16 firstMonth, qint16 lastMonth, qint32 year, qint32 journalNo, qint32 payNo,
                      int orderColumn1, int orderColumn2, RecordsetVar& rs, bool& found);
void TRNSQLRangeNext(RecordsetVar& rs, qint32& transNo, qint32& journalNo, qint16& transDate, qint32& checkNo,
                     qint32& payNo, qint16& mth, qint16& status, QString& statusLetter, qint32& disNo,
                     qint32& accountNo, double& amount, qint32& invMemoNo, bool& found);
void TRNSQLRangeRead(RecordsetVar& rs, qint16& year, qint32& transNo, qint32& journalNo, qint16& transDate,
                     qint32& checkNo, qint32& payNo, qint16& mth, qint16& status, QString& statusLetter,
                     qint32& disNo, qint32& accountNo, double& amount, qint32& invMemoNo, bool& found);
void TRNSQLRangeClose(RecordsetVar& rs);

// A journal's transactions of the current year, months 1 to 12, with the year's distribution
// lines, in brief per range of `width` transaction numbers (range r holds the numbers r * width
// to r * width + width - 1): how many of the journal's transactions it holds, the highest
// number among them, and a 64-bit digest of the values of its transactions and lines that the
// existing grid reads (the
// lines of any journal's transactions: they carry no journal). A row added, removed or changed
// changes its range's digest, and no two changes undo each other. Computed by the database in
// one aggregate query per table, so a reader tells which ranges still stand as it read them
// without reading them again. Only ranges holding a row are listed, in range order.
struct TrnRangeDigest {
    qint64 range = 0;
    qint64 count = 0;
    qint64 maxTransNo = 0;
    quint64 digest = 0;
};
std::vector<TrnRangeDigest> TRNSQLJournalRangeDigests(qint32 journalNo, qint32 width);
// The mark of each range of kTransChangesWidth transaction numbers of the current entity and
// year as the books' TransChanges table keeps it (its triggers write a range's mark anew, a
// random number, at every write of a transaction or line, whatever program makes it): only
// ranges ever written are listed, in range order, a NULL mark as 0. `identity` changes when the
// triggers or the tables they watch are made again (a restore, a schema change): writes made
// meanwhile went uncounted. Empty when the books keep no such table or lack one of the six
// triggers in the form that writes random marks (an earlier form kept counts, which a hand edit
// can bring back to a value a reader saw): marks that miss or repeat writes are worth nothing,
// and the reader falls back on the digests.
constexpr qint32 kTransChangesWidth = 64;
struct TrnRangeMark {
    qint64 range = 0;
    qint64 mark = 0;
};
// The lowest and highest number of a transaction of the current entity and year within a span
// of numbers (none when the span holds none).
struct TrnSpanNumbers {
    std::optional<qint64> lowest, highest;
};
struct TrnRangeMarks {
    std::vector<TrnRangeMark> marks;
    QString identity;
    std::vector<TrnSpanNumbers> spans; // of the spans asked for, in their order
};
// With `spans` (first, last numbers), the same statement also gives each span's lowest and
// highest transaction number (an index seek each).
std::optional<TrnRangeMarks> TRNSQLRangeMarks(const std::vector<std::pair<qint64, qint64>>& spans = {});
// The ranges of kTransChangesWidth numbers that hold a transaction or line of the current entity
// and year, in range order (one pass over both tables' keys): the ranges that ought to have a
// mark. Empty when the read failed.
std::vector<qint64> TRNSQLYearRanges();
// The lowest number of a transaction of the current entity and year within each span of
// numbers (first, last), none where the span holds none, in one statement (each an index seek).
// Empty when the read failed.
std::optional<std::vector<std::optional<qint64>>> TRNSQLLowestNumbersIn(const std::vector<std::pair<qint64, qint64>>& spans);
// A mark of the books that stays the same exactly while nobody changed them (empty when the
// engine keeps none): what was read while it stood still stands, with no digest to compute.
// SQLite: the file's data version; MariaDB: the server's log sequence number, which every
// commit of every client moves, but only where Transactions and Distributions are both InnoDB
// tables (none otherwise).
QString TRNSQLBooksChangeMark();

// The journal's transactions of the current year, months 1 to 12, each joined to its
// distribution lines of the year, in one ordered pass: by month, number and line number, one
// row per line (a transaction without lines gives one row without a line). `ranges` (first and
// last number, both included) narrows the pass to those numbers; empty reads them all.
struct TrnWithLine {
    qint32 transNo = 0, journalNo = 0, checkNo = 0, payNo = 0, disNo = 0, accountNo = 0, invMemoNo = 0;
    qint16 transDate = 0, mth = 0, status = 0;
    double cents = 0;
    bool hasLine = false;
    qint16 lineNo = 0;
    qint32 lineAccountNo = 0, linePtr = 0;
    QString lineMemo;
    double lineCents = 0;
};
// `transactions` is how many transactions the pass gives.
void TRNSQLJournalLinesOpen(qint32 journalNo, const std::vector<std::pair<qint32, qint32>>& ranges,
                            RecordsetVar& rs, bool& found, qint64& transactions);
void TRNSQLJournalLinesNext(RecordsetVar& rs, TrnWithLine& row, bool& found);
// The same pass read as it streams into `rows` (no recordset kept), for long reads; false (and
// nothing read) when the database failed it, which the recordset's pass then reports.
bool TRNSQLJournalLinesStream(qint32 journalNo, const std::vector<std::pair<qint32, qint32>>& ranges,
                              qint64& transactions, std::vector<TrnWithLine>& rows);
// The names of the given accounts (name and symbol, `kind` 0), payees of the current entity
// (name and "for" text, `kind` 1) and memo payees of the current year (name, `kind` 2) in one
// statement: what a refresh's few rows name, without reading every name the books hold. A
// number without a record gives no row. Empty when the statement failed.
struct TrnNameRow {
    int kind = 0;
    qint32 no = 0;
    QString name, other;
};
std::optional<std::vector<TrnNameRow>> TRNSQLNamesOf(const std::vector<qint32>& accounts,
                                                     const std::vector<qint32>& payees,
                                                     const std::vector<qint32>& memoPayees);
// The journal's transactions of the current year, months 1 to 12, numbered above
// `afterTransNo`, in number order (read with TRNSQLRangeNext).
void TRNSQLJournalAfterOpen(qint32 journalNo, qint32 afterTransNo, RecordsetVar& rs, bool& found);

// The journal's transactions of the current year, months 1 to 12, dated from `from` to `to`
// (both included), in number order (read with TRNSQLRangeNext).
void TRNSQLJournalDatedOpen(qint32 journalNo, const QDate& from, const QDate& to, RecordsetVar& rs, bool& found);
// The journal's live transactions of the years dated from `from` to `to` (both included), read
// in one statement, in date order: each with its year, number, check number, payee and signed
// amount in cents (deposits up). Months 1 to 12 only, as the existing grid reads them.
struct TrnOfDays {
    qint32 year = 0;
    qint32 transNo = 0;
    qint32 checkNo = 0;
    qint32 payNo = 0;
    QDate date;
    qint64 cents = 0;
};
std::vector<TrnOfDays> TRNSQLJournalOfDays(qint32 journalNo, const std::vector<qint32>& years, const QDate& from,
                                           const QDate& to);
// The journal's live security trades numbered above `aboveTransNo` and dated from `from` to `to`
// (both included): each with its investment memo's shares and type (7 bought, 14 sold) and the
// symbol of the first of its lines whose account holds a security.
struct TrnTradeShares {
    qint32 transNo = 0;
    double shares = 0; // as the memo keeps it (of either sign)
    qint16 memoType = 0;
    QString symbol;
};
std::vector<TrnTradeShares> TRNSQLJournalTradesSince(qint32 journalNo, const QDate& from, const QDate& to,
                                                     qint32 aboveTransNo);

// One transaction of the current year as the books hold it now, read inside the caller's unit
// of work and kept from other writers until the unit ends (a server's row lock; the file
// database's unit holds its write lock from its start). False when the books hold no such row.
struct TrnHeld {
    qint32 journalNo = 0;
    qint16 transDate = 0; // packed
    qint32 checkNo = 0;
    qint16 status = 0;
    double amount = 0; // cents
};
bool TRNSQLReadHeld(qint32 transNo, TrnHeld& held);
// The date of the latest transaction of the year's month (fiscal month, 0 the opening) with a
// line on the account: the trade that left a holding what it held from that month on. Invalid
// when there is none.
QDate TRNSQLLastDateOnAccount(qint32 accountNo, int year, int month);
// The live transactions of the year with a line on the account, by number: each one's date.
std::vector<std::pair<qint32, QDate>> TRNSQLLiveOnAccount(qint32 accountNo, int year);
// The share changes holdings got from live trades dated after `after`, booked in the year's
// month (fiscal month) or any later month or year, in the order of year, month, date and number:
// each trade's shares (its investment memo's, signed by the memo's type: sold, taken off a long
// holding or added to a short one, negative; bought positive; another type as its line on the
// account is) and the line's amount in cents, signs as
// stored. `accounts` narrows the read to those accounts; empty reads every account of a format
// that holds shares. One statement.
struct TrnShareChange {
    qint32 accountNo = 0;
    int year = 0, month = 0;
    double qty = 0, cents = 0;
    QDate day;          // the trade's date
    bool split = false; // a split's change of the lot (its memo line's)
    qint32 transNo = 0;
    // A split's new shares for one old, as its memo line's words give them; 0 for a trade's own
    // share of a split (booked on the split's day) and for any other line.
    double ratio = 0;
};
std::vector<TrnShareChange> TRNSQLShareChangesAfter(int year, int month, const QDate& after,
                                                    const std::vector<qint32>& accounts = {});
// A split of a security the books hold: its security (its investment memo's symbol), its
// transaction's year, month and date, and its ratio (new shares for one old) as its lots' memo
// lines give it, with the ratio's words ("2 for 1").
struct BookedSplit {
    QString symbol;
    int year = 0, month = 0;
    QDate day;
    double ratio = 0;
    QString ratioText;
    qint32 journal = 0, transNo = 0; // the brokerage account's journal that booked it, its number
};
// The live splits the books hold, by security, date and number (two of one day in the order
// booked); a trade's own share of a split, booked on the split's day, is not another split. One
// statement.
std::vector<BookedSplit> TRNSQLLiveSplits();
// The journals whose live transactions (of any year) have a line on each of the accounts: the
// brokerage accounts whose trades made and changed a lot. An account no transaction names is
// left out. One statement.
std::map<qint32, std::set<qint32>> TRNSQLJournalsOfAccounts(const std::vector<qint32>& accounts);
// The same, leaving out the transactions `leaveOut` of the year (a unit's own).
std::map<qint32, std::set<qint32>> TRNSQLJournalsOfAccounts(const std::vector<qint32>& accounts, int year,
                                                            const QList<qint32>& leaveOut);
// Writes the status of a transaction of the current year that still holds `fromStatus`, and
// nothing else; never adds a row. True when stored (the same status: nothing sent).
bool TRNSQLChangeStatus(qint32 transNo, qint16 fromStatus, qint16 toStatus);

qint32 TRNSQLCountForAct(qint32 accountNo);
void ACTUseCount(qint32 accountNo, qint32& count);
bool TRNSQLReplacePayee(qint32 oldPayNo, qint32 newPayNo);

} // namespace mv
