#pragma once
// Which statement transaction a review row, or a line of a kept file, stands for. A statement
// transaction is one identity however its rows were split: its account, its own ID where the
// statement gives one (a bank statement's FITID sits among the texts) and the other texts the
// statement gave it. Look-alike transactions (two fees of one day, amount and name in a
// statement without IDs) are told apart by their place among the like ones, which a kept line
// carries with it, so that a transaction keeps its key when another like one is posted.
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace mv {

struct StatementTrnPlace {
    QString texts;           // StatementTrnTexts of the row or line
    int nth = 0;             // its place among like transactions when it carries one (else 0)
    bool splitAdded = false; // a row a split added: part of the transaction of the row below it
};

// The texts that name a row's statement transaction, from its broker columns 1 to 15 (`cols`
// indexed by column, [0] unused): every one but the amount, quantity and commission, which a
// split changes on each of its rows.
QString StatementTrnTexts(const QStringList& cols);
// What the books can tell of those texts: all but the transaction's own ID (a bank statement's
// FITID), which the books do not keep. Transactions of one look are like ones wherever a booking
// is given to one of them: the matching, the posting's checks and the kept file count them so.
QString StatementTrnLook(const QString& texts);
// The look of a key's texts.
QString StatementTrnLookOfKey(const QString& key);

struct StatementTrnKey {
    QString key; // texts and place: equal keys, one transaction
    int nth = 0; // the place among like transactions
};
// The keys of rows or lines in their order: a given place is kept; the others take the first
// places not given among their like ones, in order; a split-added row takes the key of the next
// row that is not.
std::vector<StatementTrnKey> StatementTrnKeys(const std::vector<StatementTrnPlace>& places);
// Each key's look numbered, without making the looks: equal looks, equal numbers (numbered
// from 0 in the order they first come).
std::vector<int> StatementTrnLookIds(const std::vector<StatementTrnKey>& keys);

// Each text's number among the distinct texts, numbered from 0 in the order they first come:
// equal texts, equal numbers. Each text is hashed once (a matching groups the keys and looks
// of every row; a table of texts would hash each long text again at every lookup).
std::vector<int> DistinctTextIds(const std::vector<QStringView>& texts);

// The key of every review row (index row - 1).
std::vector<StatementTrnKey> ReviewRowTrnKeys();
// The same keys, shared with the kept ones while they stand (no copy of every row's key): they
// stay as they are for the holder whatever the grid does since.
std::shared_ptr<const std::vector<StatementTrnKey>> SharedReviewRowTrnKeys();
// After a load, before any sort: every row takes its place among its like transactions as the
// statement (or kept file) gave them, and a split-added row its statement transaction's, so
// that a sort, a split or a save never renumbers them.
void StampStatementTrnPlaces();
// The most like transactions one statement may hold: a kept line's place marks beyond it are
// damaged, not believed.
inline constexpr int kMostLikeTransactions = 9999;
// The statement transactions this window found taken out of its user's kept file by another
// window or user (which posted them), until the next load. Of like transactions the books cannot
// tell apart, those are the ones the books hold: they take the bookings of their look first, in
// the matching and in the checks of posting and saving alike.
void NoteTakenOutElsewhere(const QSet<QString>& keys);
const QSet<QString>& TakenOutElsewhere();
void ForgetTakenOutElsewhere();
// The place a review row carries from the kept line it was loaded from (0: none).
int ReviewRowTrnPlace(int row);
// How many like transactions (its own among them) the statement of a row loaded from a kept
// line holds, as the line carries it (0: none carried): a like one the kept rows lack was
// posted or dropped, and takes a booking of their look.
int ReviewRowLikeCount(int row);

// ---- The statement's own ID of a transaction. An OFX reader gives each row the FITID of its
// transaction (a row it adds beside another of the same transaction, the buy of a reinvestment
// or the accrued interest of a bond, carries the FITID and its own code after it), kept beside
// the row and not among its cells: an investment row's column 13 holds its transaction type. A
// row the reader gave no ID, or one loaded from a kept line written before rows carried it, has
// no such field.
// The row's own ID ("" for none); `given` tells whether the row carries the field at all.
QString ReviewRowOwnId(int row, bool* given = nullptr);
// Whether the row's statement transaction is named by an own ID (its own, or the FITID an earlier
// version's bank row kept in its column 13), as StatementTrnIdentityOf names it.
bool HasOwnId(int row);
// Whether the statement gives the row's own ID to several of its transactions (as its load
// stamped the rows): each is then named by that ID with its day and amount.
bool OwnIdGivenToSeveral(int row);
// Gives the review row its own ID (an empty one: the reader gave none).
void SetReviewRowOwnId(int row, const QString& ownId);
// The row-data pair that carries an own ID, as a review row's data and a kept line hold it.
inline constexpr QLatin1StringView kOwnIdMark("fitid");
QString OwnIdPair(const QString& ownId);
// The date the statement of a row loaded from a kept line gave of itself, as the line carries it
// ("yyyyMMdd"; "" where its statement gave none): a row keeps its own statement's date wherever a
// sort or a split takes it, and a save writes it back unchanged. Null: the row carries none (a row
// of the statement loaded now, or a kept line written before lines carried it).
inline constexpr QLatin1StringView kDatedMark("dated");
QString ReviewRowDated(int row);
void SetReviewRowDated(int row, const QString& dated);
QString DatedPair(const QString& dated);
// Beside it, the days that statement covered ("yyyyMMdd-yyyyMMdd"; null where it gave none): a
// kept row is judged against the books as its load judged it.
inline constexpr QLatin1StringView kRangeMark("range");
QString ReviewRowRange(int row);
void SetReviewRowRange(int row, const QString& range);
QString RangePair(const QString& range);
// The whole its statement gave the transaction a line of a split is of (its cents, deposits
// up), on every line and on the row split too: once some lines are booked, those left cannot
// tell it by their net. Null: the row carries none.
inline constexpr QLatin1StringView kWholeMark("whole");
QString ReviewRowWhole(int row);
void SetReviewRowWhole(int row, const QString& whole);
QString WholePair(const QString& whole);
// A line the load offered as the rest of its whole beside what the books held then ("1"): the
// program's own amount, offered again as what is left when the books hold more or less since.
// A line the user split or typed is never re-amounted. Null: not such a line.
inline constexpr QLatin1StringView kRestMark("rest");
bool ReviewRowOfferedRest(int row);
void SetReviewRowOfferedRest(int row, bool rest);
QString RestPair();
// A row a split added, with the place ("nth=K&of=M", may be empty) of the statement
// transaction it is part of.
void MarkSplitAddedRow(int row, const QString& place);
bool IsSplitAddedRow(int row);
// The key of a kept row's data that marks a row a split added.
inline const QString kSplitKey = QStringLiteral("split");
// A cost the user typed on a row of shares moved in (a typed 0.00 is a cost: a stock dividend, an
// option that expired), set when typed; the statement's own 0 is no cost given.
inline constexpr QLatin1StringView kCostTypedMark("costtyped");
bool ReviewRowCostTyped(int row);
void SetReviewRowCostTyped(int row);
// The review cells this user typed on a row loaded from a kept line, as the line carries them:
// their column numbers joined by "." ("" for none typed). Null: the row carries none (a row of
// the statement loaded now). kTypedUnknown: a kept line written before lines carried it, whose
// every text may have been typed.
inline constexpr QLatin1StringView kTypedMark("typed");
inline constexpr QLatin1StringView kTypedUnknown("?");
QString ReviewRowTyped(int row);
QString TypedPair(const QString& typed);
// The row-data pairs a row's lines carry to the lines a split adds beside it ("" for none, else
// beginning with "&"): its own ID, its statement's date and what was typed on it.
QString CarriedPairs(int row);
// The own ID of a row the reader adds beside the first row of its OFX transaction.
QString AddedRowOwnId(const QString& fitId, const QString& code);

// How the record of what was booked names a statement transaction: its brokerage account and
// its own ID where the statement gives one ("F:" and the ID; beyond 200 characters "D:" and its
// SHA-256, so that any ID OFX allows fits the column on every engine and is compared exactly as
// written); else "N:" and a digest of its account, date, texts and place among like ones, never
// the statement file's name (a later download under another name names it alike). An ID the
// statement gives to several transactions of an account is told apart by their dates and
// amounts. `formerIds` are the names records written by earlier versions gave it (read, never
// written), and the one it is booked under once told a like one's new neighbour (LikeOneName).
struct StatementTrnIdentity {
    QString acct;
    QString id;
    QStringList formerIds;
    // Names that are its own only while the record's date and amount are its own.
    QStringList datedIds;
    // Of one named by its own ID: the name of its texts and place ("N:"), as a download of its
    // statement without FITIDs names it (a bank row's FITID left out of its texts); "" where that
    // cannot be told (like ones of a bank statement, each with its FITID among its texts).
    QString textsId;
    // Alone of its look (account, day, texts) in the load, or of kept rows in the statement they
    // were kept from: only then is its place certain, and a texts-and-place name recorded beside
    // an own ID names it.
    bool lone = false;
    QDate date;       // the statement transaction's
    qint64 cents = 0; // its amount: deposits up, charges down
    // Whether a record (its account, ID, and the statement transaction's date and amount it
    // keeps) is of this statement transaction, compared exactly: a server's collation may take
    // "a1" and "A1" for one.
    // A record written under an own ID carries its texts-and-place name too (`recordTextsId`):
    // a load without FITIDs names it by that, one with them names a record written without them
    // by its own, each only where the transaction is alone of its look; two own IDs name one
    // transaction only when equal (a FITID re-issued is another name, asked about).
    bool Names(const QString& recordAcct, const QString& recordId, const QDate& recordDate, qint64 recordCents,
               const QString& recordTextsId = QString()) const;
    QStringList AllIds() const {
        return QStringList{id} + formerIds + datedIds + (textsId.isEmpty() ? QStringList() : QStringList{textsId});
    }
};
// The record's name of a statement transaction without an own ID: "N:" and the digest of its key.
QString TextsAndPlaceName(const QString& key);
// The name under which a transaction alone of its look is booked once the user told it a new one
// beside a like one booked under the same texts-and-place name: that name with its amount ("N:"
// and their digest), so that each pairs with its own booking. Every transaction alone of its look
// carries it among its former names.
QString LikeOneName(const QString& textsName, qint64 cents);
// Of the statement transaction whose first row is `head`, with its key (ReviewRowTrnKeys), its
// date and its signed amount in cents (deposits up).
StatementTrnIdentity StatementTrnIdentityOf(int head, const QString& key, const QDate& date, qint64 cents);

} // namespace mv
