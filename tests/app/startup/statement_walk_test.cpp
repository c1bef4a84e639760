// A seeded walk over three demo statements by two copies of the program and the suite's user
// beside them: this window, another copy of the program in a process of its own under another
// system account (its kept rows are that user's), and a connection of the suite's own that books
// statement transactions whole (on their day or a day or two later) or in parts (on their day),
// to the payee their row shows, and deletes what it booked. Each copy loads, sorts, splits, posts some rows
// or all, types memos and closes; this one also reads the books again. One statement holds two fees alike in
// every text, with no ID of their own: their place in the file is all that tells them apart. After every
// post, of every statement transaction, the books hold what was booked since the posting copy loaded the
// statement up to its amount and its shares, no more (the post adds nothing beyond them); after every close,
// the kept file holds each row the closing copy typed on and not in the books once, under its user, and the
// other user's rows as that user kept them. MARAVEL_WALK_SEED=n walks with that seed instead
// (MARAVEL_WALK_STEPS steps, 60 unless set; MARAVEL_WALK_TRACE prints each step).
#include "kept_rows.h"
#include "two_copies.h"

#include "engine/readers/statement_readers.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/record/trn_matching.h"
#include "engine/readers/unposted_file.h"
#include "platform/grid/flex_grid.h"
#include "platform/ini/profile.h"
#include "platform/vb/vb_number.h"
#include "splits/frmMVSplit.h"
#include "support/step_copy.h"

#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

using namespace mv;
using namespace keptrows;

namespace {

// A statement transaction as the walk's statements give it.
struct StatementTrn {
    int statement;    // index in kFiles
    const char* name; // how its row's name begins
    QDate date;
    bool deposit;
    qint64 cents;
    int memoType; // 14 a sale, 7 a buy, 0 neither
    double shares;
};

const char* const kFiles[] = {"fx031526", "fx031826", "fx032226"};
constexpr int kFileCount = int(std::size(kFiles));
const StatementTrn kTrns[] = {
    {0, "Transfer from savings", QDate(2026, 3, 2), true, 250000, 0, 0},
    {0, "Quarterly dividend", QDate(2026, 3, 10), true, 4250, 0, 0},
    {0, "Interest on cash balance", QDate(2026, 3, 13), true, 317, 0, 0},
    {0, "Account maintenance fee", QDate(2026, 3, 14), false, 1200, 0, 0},
    {1, "Bought Umbrella", QDate(2026, 3, 18), false, 50500, 7, 20},
    {1, "Sold ACME", QDate(2026, 3, 19), true, 299500, 14, 50},
    {1, "Interest on cash balance", QDate(2026, 3, 20), true, 125, 0, 0},
    {2, "Interest on cash balance", QDate(2026, 3, 22), true, 205, 0, 0},
    // Alike in every text: the books cannot tell which of them a booking is.
    {2, "Account maintenance fee", QDate(2026, 3, 22), false, 750, 0, 0},
    {2, "Account maintenance fee", QDate(2026, 3, 22), false, 750, 0, 0},
};
constexpr int kTrnCount = int(std::size(kTrns));

// The first of the statement transactions of one day and side: the books hold them as one.
int GroupOf(int t) {
    for (int u = 0; u < kTrnCount; ++u)
        if (kTrns[u].date == kTrns[t].date && kTrns[u].deposit == kTrns[t].deposit) return u;
    return t;
}
qint64 GroupCents(int g) {
    qint64 cents = 0;
    for (int t = 0; t < kTrnCount; ++t)
        if (GroupOf(t) == g) cents += kTrns[t].cents;
    return cents;
}
double GroupShares(int g) {
    double shares = 0;
    for (int t = 0; t < kTrnCount; ++t)
        if (GroupOf(t) == g) shares += kTrns[t].shares;
    return shares;
}

bool IsLike(int t) {
    return GroupCents(GroupOf(t)) != kTrns[t].cents;
}

const QString kPeerUser = QStringLiteral("walkpeer");

// A memo a copy typed on a row it closed with: on how many rows, of which statement transaction,
// and (of like ones) its place among them as loaded.
struct KeptMemo {
    int rows = 0;
    int trn = -1;
    int place = 0;
};
using KeptMemos = std::map<QString, KeptMemo>;

// The hand's bookings a post's box named as possible parts of a statement transaction: the walk
// ticks the row and posts it again, which is the user's word that they are not its parts, so
// they are no longer counted as its.
std::set<qint32>& ToldNotParts() {
    static std::set<qint32> told;
    return told;
}
void NoteToldNotParts(const QString& boxes) {
    for (const QString& box : boxes.split(" || ")) {
        if (!box.contains("recorded for no statement transaction, may be")) continue;
        static const QRegularExpression named(QStringLiteral("transaction (\\d+) of \\d\\d/"));
        for (auto it = named.globalMatch(box); it.hasNext();)
            ToldNotParts().insert(it.next().captured(1).toInt());
    }
}

// The boxes either copy answers: the kept rows are loaded, the rows shown written over the kept
// ones, and a sale of more than the lots hold is not posted.
int WalkAnswer(const QString& prompt) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE"))
        fprintf(stderr, "  box: %s\n", qPrintable(prompt.left(300)));
    NoteToldNotParts(prompt);
    if (prompt.contains(kOffer) || prompt.contains(kWriteOver)) return int(vb::vbYes);
    if (prompt.contains("More sold than held")) return int(vb::vbNo);
    return 0;
}

// The steps either copy takes in its own window.
namespace steps {

frmMVTrn* Main() {
    return programtest::MainWindow();
}
bool Named(int r, const QString& name) {
    return GetTrnCell(ColRawName, r).startsWith(name) || GetTrnCell(ColRawComment, r).startsWith(name);
}
// The shown rows neither posted nor matched.
std::vector<int> OpenRows() {
    std::vector<int> rows;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (!ReviewGrid().RowHiddenAt(r) && !IsRowPosted(r) && !IsRowMatched(r)) rows.push_back(r);
    return rows;
}
int OpenRowNamed(const QString& name) {
    for (int r : OpenRows())
        if (Named(r, name)) return r;
    return 0;
}
int RowsNamed(const QString& name) {
    int n = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (Named(r, name)) ++n;
    return n;
}
// The statement transaction of a row of the statement, -1 none.
int TrnOfRow(int statement, int r) {
    for (int t = 0; t < kTrnCount; ++t)
        if (kTrns[t].statement == statement && Named(r, kTrns[t].name)) return t;
    return -1;
}
// The trades given the broker as payee, and the sale unsplit a lot of its own.
void PrepareTrades() {
    frmMVTrn* w = Main();
    for (const char* name : {"Bought Umbrella", "Sold ACME"})
        if (const int r = OpenRowNamed(name); r > 0 && GetTrnCell(ColPayee, r).trimmed().isEmpty())
            programtest::TypeIntoBox(w, w->cboPayee, r, ColPayee, "Demo Brokerage");
    if (const int sale = OpenRowNamed("Sold ACME");
        sale > 0 && RowsNamed("Sold ACME") == 1 && GetTrnCell(ColAccount, sale).trimmed().isEmpty())
        programtest::TypeIntoBox(w, w->cboAccount, sale, ColAccount, "ACME Corp Lot 2025");
}
// A sort on a column; like rows differ only in what was typed on them, so a grid holding them is
// sorted on the memo column more often.
QString Sort(int statement, QRandomGenerator& random) {
    const int cols[] = {ColDeposit, ColCharge, ColDate, ColMemo, ColMemo, ColMemo};
    const int col = cols[random.bounded(statement == 2 ? 6 : 4)];
    hands::ClickCell(Main()->grdMVTrn, 0, col - 1);
    hands::ChooseInNextPopup("Sort");
    hands::RightClickCell(Main()->grdMVTrn, 0, col - 1);
    hands::Settle();
    return QString("sort on %1").arg(col);
}
QString Split(int statement, QRandomGenerator& random) {
    frmMVTrn* w = Main();
    if (statement == 0) {
        const int transfer = OpenRowNamed("Transfer from savings");
        if (transfer == 0 || RowsNamed("Transfer from savings") != 1) return QString();
        // A part left of an earlier split (the others posted) is not the whole the shares add up to.
        if (std::llround(vb::Val(GetTrnCell(ColDeposit, transfer).remove(',')) * 100) != kTrns[0].cents)
            return QString();
        const char* const shares[][2] = {{"2000", "500"}, {"1500", "1000"}, {"1250", "1250"}};
        const auto& pick = shares[random.bounded(3)];
        hands::WhenShown("frmMVSplit", [&](QWidget* window) {
            auto* split = static_cast<frmMVSplit*>(window);
            hands::ReplaceInCell(split->grdSplitView, 0, 0, pick[0]);
            hands::ReplaceInCell(split->grdSplitView, 1, 0, pick[1]);
            hands::ClickButton(window, "cmdMVSplit_1");
        });
        hands::ClickCell(w->grdMVTrn, transfer - 1, ColDate - 1);
        hands::ClickMenu(w, "Tools|Split Transaction...");
        hands::Show(w);
        return QString("split the transfer %1 + %2").arg(pick[0], pick[1]);
    }
    if (statement != 1) return QString();
    const int sale = OpenRowNamed("Sold ACME");
    if (sale == 0 || RowsNamed("Sold ACME") != 1) return QString();
    const char* method = random.bounded(2) ? "FIFO" : "LIFO";
    hands::WhenShown("frmMVSplitSecActList", [method](QWidget* window) {
        hands::ClickButton(window, method);
        // Lots holding fewer shares than the sale (the hand booked sales of them) leave the list
        // open after OK: the split is given up, as its user would.
        const QPointer<QWidget> list(window);
        if (!hands::ClickButton(window, "OK") || (list && list->isVisible()))
            hands::ClickButton(list, "Cancel");
    });
    hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
    hands::ClickMenu(w, "Tools|Split Transaction...");
    hands::Show(w);
    return QString("split the sale %1").arg(method);
}
// Posts some rows or all; the places as loaded of the like ones it posted are told "[like 1,2]".
QString Post(int statement, QRandomGenerator& random) {
    frmMVTrn* w = Main();
    const bool all = random.bounded(3) == 0;
    QStringList ticked;
    std::vector<int> rows;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
        if (ReviewGrid().RowHiddenAt(r) || ReviewGrid().CellTypeAt(ColPost, r) != vb::CellTypeCheckBox)
            continue;
        const bool tick = !IsRowPosted(r) && !IsRowMatched(r) && (all || random.bounded(2) == 0);
        if (IsPostChecked(r) != tick) hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1);
        if (IsPostChecked(r)) rows.push_back(r);
        if (IsPostChecked(r))
            ticked << GetTrnCell(ColRawName, r).left(12) + " " + GetTrnCell(ColDeposit, r) +
                          GetTrnCell(ColCharge, r) + " " + GetTrnCell(ColMemo, r).trimmed();
    }
    if (ticked.isEmpty()) return QString();
    hands::ClickMenu(w, "File|mnuFilePost");
    hands::Show(w);
    QStringList places;
    for (int r : rows)
        if (const int t = TrnOfRow(statement, r); t >= 0 && IsLike(t) && IsRowPosted(r))
            places << QString::number(ReviewRowTrnPlace(r));
    return "post " + ticked.join(", ") + " [like " + places.join(',') + "]";
}
QString Memo(const QString& memo, QRandomGenerator& random) {
    const std::vector<int> rows = OpenRows();
    if (rows.empty()) return QString();
    const int r = rows[size_t(random.bounded(int(rows.size())))];
    KeptRowsRun::TypeMemo(Main(), r, memo);
    return QString("memo %1 on %2").arg(memo, GetTrnCell(ColRawName, r));
}
// The memos a copy typed (each copy's begin with its prefix; rows another user kept and this
// copy took are that user's typing) on rows neither posted nor matched, with their statement
// transactions: what a close must keep.
KeptMemos MemosToKeep(int statement, const QString& prefix) {
    KeptMemos memos;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
        const QString memo = GetTrnCell(ColMemo, r).trimmed();
        if (!memo.startsWith(prefix) || IsRowPosted(r) || IsRowMatched(r)) continue;
        KeptMemo& m = memos[memo];
        ++m.rows;
        m.trn = TrnOfRow(statement, r);
        m.place = ReviewRowTrnPlace(r);
    }
    return memos;
}

} // namespace steps

// The other copy: this test program again, on the walk's folder, as another system user.
class PeerCopy : public testsupport::StepCopy {
public:
    explicit PeerCopy(const QString& dir)
        : StepCopy("DISABLED_StatementWalkPeer.Steps",
                   {{"MARAVEL_WALK_COPY_DIR", dir}, {"MARAVEL_TEST_ACCOUNT", kPeerUser}}, "walk-peer: ") {}
};

class StatementWalk : public KeptRowsOnEngine {
protected:
    QString Ofx(int s) const { return Downloads(QString(kFiles[s]) + ".ofx"); }
    QString Unp(int s) const { return Downloads(QString(kFiles[s]) + ".unp"); }

    // A copy's statement: which, the highest transaction number when it was loaded, the step.
    struct Side {
        int loaded = -1;
        qint32 since = 0;
        int loadStep = 0;
        QString owner;
    };
    enum { kMe = 0, kPeer = 1 };

    // The books' live bookings of the journal after `since` that are the walk's statement
    // transactions: the hand's by what it booked them for, the copies' by their day and side.
    struct Booking {
        qint32 no = 0;
        int group = -1;
        qint64 cents = 0;
        double shares = 0;
    };
    std::vector<Booking> BookingsSince(qint32 since) {
        std::vector<Booking> found;
        db::Recordset rs(Books());
        rs.Open(
            QString(
                "SELECT t.Trans_No, t.Check_No, t.Amount, t.Trans_Date, COALESCE(m.Qty, 0), "
                "COALESCE(m.Memo_Type, 0) FROM Transactions t LEFT JOIN Memos m ON m.Entity_No = t.Entity_No "
                "AND m.Yr = t.Yr AND m.Memo_No = t.InvMemo_No AND t.InvMemo_No > 0 WHERE t.Entity_No = 1 AND "
                "t.Yr = 2026 AND t.Journal_No = 1 AND t.Status > 0 AND t.Trans_No > %1")
                .arg(since));
        for (; !rs.Eof(); rs.MoveNext()) {
            Booking b;
            b.no = rs.Value(0).toInt();
            const bool deposit = rs.Value(1).toInt() < 0;
            const QDate day = QDate::fromString(rs.Value(3).toString().left(10), Qt::ISODate);
            b.cents = std::llround(std::abs(rs.Value(2).toDouble()) * 100);
            if (const auto it = hand_.find(b.no); it != hand_.end()) {
                b.group = GroupOf(it->second.trn);
                b.cents = it->second.cents;
            } else {
                for (int t = 0; t < kTrnCount && b.group < 0; ++t)
                    if (kTrns[t].date == day && kTrns[t].deposit == deposit) b.group = GroupOf(t);
            }
            if (b.group < 0) continue;
            if (rs.Value(5).toInt() == kTrns[b.group].memoType && kTrns[b.group].memoType != 0)
                b.shares = std::abs(rs.Value(4).toDouble());
            found.push_back(b);
        }
        return found;
    }
    struct Held {
        qint64 cents = 0;
        double shares = 0;
    };
    // What the books hold of each day's statement transactions (by GroupOf) after `since`; the
    // hand's bookings a post was told are not parts count only for the hand's next booking.
    std::vector<Held> HeldSince(qint32 since, bool toldToo = true) {
        std::vector<Held> held(kTrnCount);
        for (const Booking& b : BookingsSince(since)) {
            if (!toldToo && ToldNotParts().count(b.no)) continue;
            held[size_t(b.group)].cents += b.cents;
            held[size_t(b.group)].shares += b.shares;
        }
        return held;
    }
    // A copy's post counts what the books hold of each statement transaction since that copy
    // loaded the statement: what it adds never takes that beyond the amount or the shares
    // (what others booked before it loaded, or posted counting from their own loads, may).
    QString CheckPost(const std::vector<Held>& before, qint32 since, const QString& whose) {
        const std::vector<Held> held = HeldSince(since, false);
        for (int g = 0; g < kTrnCount; ++g) {
            if (GroupOf(g) != g) continue;
            const Held& was = before[size_t(g)];
            const Held& is = held[size_t(g)];
            if (is.cents > was.cents && is.cents > GroupCents(g))
                return QString("%1 holds %2 cents of %3 since %4 (%5 before)")
                    .arg(kTrns[g].name)
                    .arg(is.cents)
                    .arg(GroupCents(g))
                    .arg(whose)
                    .arg(was.cents);
            if (is.shares > was.shares + 1e-9 && is.shares > GroupShares(g) + 1e-9)
                return QString("%1 holds %2 shares of %3 since %4 (%5 before)")
                    .arg(kTrns[g].name)
                    .arg(is.shares)
                    .arg(GroupShares(g))
                    .arg(whose)
                    .arg(was.shares);
        }
        return QString();
    }
    // A new booking of a day's statement transactions seen after a step (deleted ones are
    // remembered: a save may have found them in the books meanwhile), and who booked it: a
    // copy's post (with the places as loaded of the like ones it posted), else -1.
    void NoteBookings(int step, int by, const std::set<int>& places) {
        for (const Booking& b : BookingsSince(0))
            if (seen_.insert({b.no, b.group, b.cents}).second) events_[b.group].push_back({step, by, places});
    }
    qint32 MaxTransNo() {
        return qint32(BooksScalar(
            "SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026"));
    }

    qint32 Next(const QString& column, const QString& table) {
        return qint32(BooksScalar(
                   QString("SELECT COALESCE(MAX(%1), 0) FROM %2 WHERE Entity_No = 1 AND Yr = 2026")
                       .arg(column, table))) +
               1;
    }
    // The suite's user books what is left of a statement transaction of this window's statement,
    // on its day or a day or two later, or a part of it on its day: no more than either copy may
    // count.
    QString HandBooks(QRandomGenerator& random) {
        qint32 since = sides_[kMe].since;
        if (sides_[kPeer].loaded >= 0) since = std::min(since, sides_[kPeer].since);
        const std::vector<Held> held = HeldSince(since);
        std::vector<int> open;
        for (int t = 0; t < kTrnCount; ++t)
            if (kTrns[t].statement == sides_[kMe].loaded &&
                held[size_t(GroupOf(t))].cents < GroupCents(GroupOf(t)))
                open.push_back(t);
        if (open.empty()) return QString();
        const int t = open[random.bounded(int(open.size()))];
        const StatementTrn& trn = kTrns[t];
        const qint64 rest = std::min(trn.cents, GroupCents(GroupOf(t)) - held[size_t(GroupOf(t))].cents);
        const bool whole = random.bounded(2) == 0 || rest < 2;
        qint64 cents = whole ? rest : 1 + random.bounded(int(rest - 1));
        double shares = 0;
        if (trn.memoType == 14) {
            const double restShares = trn.shares - held[size_t(t)].shares;
            if (restShares < 1) return QString();
            shares = whole ? restShares : 1 + random.bounded(int(restShares));
            cents = std::min(rest, qint64(std::llround(double(trn.cents) * shares / trn.shares)));
        }
        // A part (the rest of what is held is one too) goes on the statement transaction's day,
        // where a post names it as a possible part; on another day nothing tells it from another
        // payment, and the matching pairs only wholes.
        int later = random.bounded(3);
        if (cents != trn.cents) later = 0;
        const QString day = trn.date.addDays(later).toString(Qt::ISODate);
        // A sale is booked at its share of the amount, or on its day at the price before
        // commission (on another day, at another amount, it is another sale of the security).
        const qint64 amount =
            shares > 0 && later == 0 && random.bounded(2) == 0 ? qint64(std::llround(shares * 6000)) : cents;
        // The payee the statement's row shows, as the hand picks it.
        int payNo = 0;
        for (int r = 1; r <= ReviewGrid().DataRowCnt() && payNo == 0; ++r)
            if (steps::Named(r, trn.name)) payNo = int(vb::Val(GetTrnCell(ColPayNo, r)));
        const qint32 no = Next("Trans_No", "Transactions");
        qint32 memo = 0;
        if (shares > 0) {
            memo = Next("Memo_No", "Memos");
            BooksExecute(
                QString("INSERT INTO Memos (Entity_No, Memo_No, Yr, Memos, Qty, Memo_Type, Inv_Trans, "
                        "Tax_Basis, Memo_Ptr) VALUES (1, %1, 2026, 'Sold Qty', %2, 14, 0, 0, 0)")
                    .arg(memo)
                    .arg(-shares));
            const qint32 lot = qint32(BooksScalar("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND "
                                                  "Account_Name = 'ACME Corp Lot 2024'"));
            BooksExecute(
                QString("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, "
                        "Amount, Dis_Ptr) VALUES (1, 0, 2026, %1, 1, %2, %3, 0)")
                    .arg(no)
                    .arg(lot)
                    .arg(QString::number(-double(amount) / 100, 'f', 2)));
        }
        BooksExecute(
            QString(
                "INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, %2, "
                "%6, '%3', 2, %4, 0, 0, %5)")
                .arg(no)
                .arg(trn.deposit ? -1 : 0)
                .arg(day, QString::number(double(amount) / 100, 'f', 2))
                .arg(memo)
                .arg(payNo));
        hand_[no] = {t, cents};
        return QString("the hand books %1 of %2 (%3 shares, for %4) on %5 as %6")
            .arg(cents)
            .arg(trn.name)
            .arg(shares)
            .arg(amount)
            .arg(day)
            .arg(no);
    }
    QString HandDeletes(QRandomGenerator& random) {
        if (hand_.empty()) return QString();
        auto it = hand_.begin();
        std::advance(it, random.bounded(int(hand_.size())));
        BooksExecute(QString("DELETE FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
                         .arg(it->first));
        // Its distribution goes with it: the number may be given again.
        BooksExecute(QString("DELETE FROM Distributions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
                         .arg(it->first));
        ToldNotParts().erase(it->first); // its number may be given again
        // A number given again is a booking made after either copy loaded.
        for (Side& side : sides_)
            side.since = std::min(side.since, MaxTransNo());
        const QString what = QString("the hand deletes %1").arg(it->first);
        hand_.erase(it);
        return what;
    }

    void Loaded(int who, int s, int step) {
        Side& side = sides_[who];
        side.loaded = s;
        side.loadStep = step;
        // The copy's rows of the statement are its grid's now.
        kept_[who].erase(s);
    }
    QString Load(int step, QRandomGenerator& random) {
        const int s = random.bounded(kFileCount);
        // A Post of every row archives the statement: the download is put back.
        if (!QFile::exists(Ofx(s)))
            QFile::copy(dir_.filePath("originals/" + QString(kFiles[s]) + ".ofx"), Ofx(s));
        sides_[kMe].since = MaxTransNo();
        KeptRowsRun::Load(Ofx(s));
        Loaded(kMe, s, step);
        if (s == 1) steps::PrepareTrades();
        return QString("load %1").arg(kFiles[s]);
    }

    // Lines of the kept file of a user (notices are no user's) holding the memo.
    static int KeptLinesOf(const QList<QByteArray>& lines, const QString& owner, const QString& memo) {
        const QRegularExpression whose("owner=" + QRegularExpression::escape(owner) + "(&|\")");
        int n = 0;
        for (const QByteArray& line : lines) {
            const QString text = QString::fromUtf8(line);
            if (text.contains("31=" + memo) && whose.match(text).hasMatch()) ++n;
        }
        return n;
    }
    // After a close of `who`: each of its memos on rows neither posted nor matched is kept once
    // under its user, unless the books hold all of the row's statement transaction (the save may
    // find it booked and leave it out); the other user's rows kept at its last close of the
    // statement are there as it kept them, unless that statement transaction was booked since
    // either copy loaded (a save drops another user's rows it knows are in the books).
    QString CheckKept(int who, int s, const KeptMemos& memos) {
        const Side& side = sides_[who];
        const QList<QByteArray> lines = KeptFileLines(Read(Unp(s)));
        const std::vector<Held> held = HeldSince(side.since);
        for (const auto& [memo, of] : memos) {
            const int n = of.rows, t = of.trn;
            const bool mayGo = t >= 0 && held[size_t(GroupOf(t))].cents >= kTrns[t].cents;
            const int kept = KeptLinesOf(lines, side.owner, memo);
            if (kept != n && !(mayGo && kept < n))
                return QString("close: the kept file holds %1 of %2 %3 times, not %4")
                    .arg(memo, side.owner)
                    .arg(kept)
                    .arg(n);
        }
        const int other = 1 - who;
        if (const auto it = kept_[other].find(s); it != kept_[other].end()) {
            const int since = std::min(it->second.loadStep, side.loadStep);
            for (const auto& [memo, of] : it->second.memos) {
                const int n = of.rows, t = of.trn;
                // Of like ones the books cannot tell apart, a booking by anyone else may be taken
                // for any of them; what this copy posted since it loaded is the places it posted.
                bool mayGo = false;
                if (t >= 0)
                    for (const BookingEvent& e : events_[GroupOf(t)])
                        if (e.step > since && (!IsLike(t) || e.by != who || e.step <= side.loadStep ||
                                               e.places.count(of.place)))
                            mayGo = true;
                const int kept = KeptLinesOf(lines, sides_[other].owner, memo);
                if (kept != n && !(mayGo && kept < n))
                    return QString("close: the kept file holds %1 of %2 %3 times, not %4")
                        .arg(memo, sides_[other].owner)
                        .arg(kept)
                        .arg(n);
            }
        }
        kept_[who][s] = {memos, side.loadStep};
        return QString();
    }
    // File > Close of this window.
    QString Close() {
        const int s = sides_[kMe].loaded;
        const auto memos = steps::MemosToKeep(s, QString("W%1x").arg(seed_));
        Restart();
        const QString failure = CheckKept(kMe, s, memos);
        sides_[kMe].loaded = -1;
        return failure;
    }

    PeerCopy& Peer() {
        if (!peer_) peer_ = std::make_unique<PeerCopy>(dir_.path());
        return *peer_;
    }
    // The other copy's step; "" when it answers ok, else what went wrong.
    QString PeerDoes(const QString& step, QString* answer = nullptr) {
        const QString said = Peer().Do(step);
        NoteToldNotParts(said.section("; boxes: ", 1));
        if (answer) *answer = said;
        if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE"))
            fprintf(stderr, "  the other copy %s: %s\n", qPrintable(step), qPrintable(said));
        return said.startsWith("ok") ? QString()
                                     : "the other copy: " + said + "\n" + Peer().Output().right(4000);
    }
    QString PeerStep(int step, QRandomGenerator& random, QString& failure) {
        Side& peer = sides_[kPeer];
        const quint32 n = random.generate();
        if (peer.loaded < 0) {
            const int s = random.bounded(4) == 0 ? random.bounded(kFileCount) : sides_[kMe].loaded;
            peer.since = MaxTransNo();
            failure = PeerDoes(QString("open %1 %2").arg(s).arg(n));
            Loaded(kPeer, s, step);
            return QString("the other copy loads %1").arg(kFiles[s]);
        }
        QString answer;
        switch (random.bounded(6)) {
        case 0:
            failure = PeerDoes(QString("sort %1").arg(n), &answer);
            break;
        case 1:
            failure = PeerDoes(QString("split %1").arg(n), &answer);
            break;
        case 2:
            failure = PeerDoes(QString("post %1").arg(n), &answer);
            posted_ = {kPeer, PlacesPosted(answer)};
            break;
        case 3:
        case 4:
            failure = PeerDoes(QString("memo W%1y%2m %3").arg(seed_).arg(step).arg(n), &answer);
            break;
        default: {
            failure = PeerDoes(QString("close W%1y").arg(seed_), &answer);
            // "memos=<memo>:<rows>:<transaction>:<place>,..." as the other copy had them before it
            // closed.
            KeptMemos memos;
            const QString list = answer.section("memos=", 1).section(';', 0, 0).trimmed();
            for (const QString& m : list.split(',', Qt::SkipEmptyParts))
                memos[m.section(':', 0, 0)] = {m.section(':', 1, 1).toInt(), m.section(':', 2, 2).toInt(),
                                               m.section(':', 3, 3).toInt()};
            if (failure.isEmpty()) failure = CheckKept(kPeer, peer.loaded, memos);
            peer.loaded = -1;
            break;
        }
        }
        return "the other copy: " + answer.section("; boxes:", 0, 0);
    }

    void Walk(quint32 seed, int steps) {
        seed_ = seed;
        ToldNotParts().clear();
        QRandomGenerator random(seed);
        QDir().mkpath(dir_.filePath("originals"));
        // The statement of like fees joins the demo's.
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/fx032226.ofx"), Ofx(2)));
        for (const char* f : kFiles)
            QFile::copy(Downloads(QString(f) + ".ofx"), dir_.filePath("originals/" + QString(f) + ".ofx"));
        sides_[kMe].owner = KeptRowsOwner();
        sides_[kPeer].owner = kPeerUser;
        ASSERT_NE(sides_[kMe].owner, kPeerUser);
        prompter_.answer = WalkAnswer;
        // What a walk's steps bring up as they should: a Post's refusals and its word that all
        // posted, typing for a row the other side posted meanwhile, the other user's bookings
        // named as possible parts (one or several) or as this very transaction at a tick, a
        // split of a sale the other side posted meanwhile, typed text of one row or several not
        // used as the other side posted them, and the other copy's archive of a statement whose
        // last rows it posted, found when this window's rows are all in the books too.
        for (const char* box : {"checked to post was not posted and is no longer checked:",
                                "checked to post were not posted and are no longer checked:",
                                "All transactions posted.", "for this transaction was not used: it is in the books already",
                                "for these transactions were not used: they are in the books already",
                                "may be parts of its statement transaction of",
                                "may be a part of its statement transaction of", "which may be this very transaction",
                                "so it is not split. It is shown as matched.",
                                "Every share of it is booked: the rest of its amount,",
                                // Split Sell on a sale whose every share the books hold already.
                                "Nothing to split: the books hold "})
            prompter_.Expect(box);
        prompter_.Expect("This statement was archived already (by user " + kPeerUser + "):");
        NoteBookings(0, -1, {});
        const bool trace = qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE");
        for (int step = 1; step <= steps; ++step) {
            QString what;
            QString failure;
            posted_ = {-1, {}};
            if (sides_[kMe].loaded < 0) {
                what = Load(step, random);
            } else {
                switch (random.bounded(11)) {
                case 0:
                    what = steps::Sort(sides_[kMe].loaded, random);
                    break;
                case 1:
                    what = steps::Split(sides_[kMe].loaded, random);
                    break;
                case 2:
                case 3: {
                    const std::vector<Held> before = HeldSince(sides_[kMe].since, false);
                    what = steps::Post(sides_[kMe].loaded, random);
                    posted_ = {kMe, PlacesPosted(what)};
                    if (!what.isEmpty()) failure = CheckPost(before, sides_[kMe].since, "this window's load");
                    break;
                }
                case 4:
                case 5:
                    what = HandBooks(random);
                    break;
                case 6:
                    what = random.bounded(2) ? HandDeletes(random)
                                             : (MatchTransactions(0), QString("match again"));
                    break;
                case 7:
                    what = steps::Memo(QString("W%1x%2m").arg(seed_).arg(step), random);
                    break;
                case 8:
                    what = "close";
                    failure = Close();
                    break;
                default: {
                    const std::vector<Held> before = sides_[kPeer].loaded >= 0
                                                         ? HeldSince(sides_[kPeer].since, false)
                                                         : std::vector<Held>();
                    what = PeerStep(step, random, failure);
                    if (failure.isEmpty() && what.contains(": ok post "))
                        failure = CheckPost(before, sides_[kPeer].since, "the other copy's load");
                    break;
                }
                }
            }
            if (what.isEmpty()) continue;
            if (trace) fprintf(stderr, "step %d: %s\n", step, qPrintable(what));
            NoteBookings(step, posted_.first, posted_.second);
            if (HasFatalFailure() || !failure.isEmpty() || HasFailure()) {
                ADD_FAILURE() << "the walk failed at step " << step << " (" << what.toStdString()
                              << "): " << failure.toStdString() << " (seed " << seed
                              << ", MARAVEL_WALK_SEED=" << seed << " to walk it again)";
                return;
            }
        }
    }
    void TearDown() override {
        peer_.reset();
        KeptRowsOnEngine::TearDown();
    }

    quint32 seed_ = 0;
    Side sides_[2];
    std::unique_ptr<PeerCopy> peer_;
    // Each copy's memos kept at its last close of each statement, and the step it loaded it.
    struct Kept {
        KeptMemos memos;
        int loadStep = 0;
    };
    std::map<int, Kept> kept_[2];
    std::set<std::tuple<qint32, int, qint64>> seen_; // bookings seen after some step
    struct BookingEvent {
        int step = 0;
        int by = -1; // the copy whose post booked it, -1 another
        std::set<int> places;
    };
    std::map<int, std::vector<BookingEvent>> events_; // day's transactions -> when new bookings came
    std::pair<int, std::set<int>> posted_;            // the step's post: the copy, the like places
    static std::set<int> PlacesPosted(const QString& what) {
        std::set<int> places;
        for (const QString& p : what.section("[like ", 1).section(']', 0, 0).split(',', Qt::SkipEmptyParts))
            places.insert(p.toInt());
        return places;
    }
    // The hand's bookings by transaction number: the statement transaction, and what they book of
    // its amount (a sale's share of it, whatever amount the hand gave it).
    struct HandBooking {
        int trn = 0;
        qint64 cents = 0;
    };
    std::map<qint32, HandBooking> hand_;
};

} // namespace

TEST_P(StatementWalk, NoStatementTransactionIsBookedBeyondItsAmountOrShares) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) {
        const int steps = qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS")
                              ? qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS")
                              : 60;
        Walk(quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")), steps);
        return;
    }
    Walk(GetParam().engine == db::Engine::SQLite ? 5u : 9u, 60);
}

TEST_P(StatementWalk, NoStatementTransactionIsBookedBeyondItsAmountOrShares_SecondSeed) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        GTEST_SKIP() << "the seed given walks in the first case";
    Walk(GetParam().engine == db::Engine::SQLite ? 2u : 12u, 60);
}

// Seeds whose steps meet the boxes of one booking named as a possible part (3015, at a tick)
// and of a split of a sale the other copy posted meanwhile (3009); each failed while the walk
// took those boxes as unexpected.
TEST_P(StatementWalk, NoStatementTransactionIsBookedBeyondItsAmountOrShares_SeedsOfLaterBoxes) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        GTEST_SKIP() << "the seed given walks in the first case";
    Walk(GetParam().engine == db::Engine::SQLite ? 3009u : 3015u, 60);
}

// Seed 3011 ticks a like fee the hand booked meanwhile: the box asking whether it is that very
// transaction failed it while the walk took that box as unexpected.
TEST_P(StatementWalk, NoStatementTransactionIsBookedBeyondItsAmountOrShares_SeedOfTheTickQuestion) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        GTEST_SKIP() << "the seed given walks in the first case";
    Walk(3011u, 60);
}

// Seed 3003: the hand deletes its booking of the highest number, and this window's Post of a
// like fee is given that number again; the other copy's memo on that fee is told not used at its
// close. It failed while the walk counted only numbers above those at the other copy's load as
// booked since.
TEST_P(StatementWalk, NoStatementTransactionIsBookedBeyondItsAmountOrShares_SeedOfANumberGivenAgain) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        GTEST_SKIP() << "the seed given walks in the first case";
    Walk(3003u, 60);
}

// Seeds whose steps meet the other copy's archive (4013 at step 59 and 4107: its Post took the
// statement's last rows, and this window's Post or matching then found them all in the books) and
// the kept text of two rows the other copy posted (4034 at step 58); each failed while the walk
// took those boxes as unexpected.
TEST_P(StatementWalk, NoStatementTransactionIsBookedBeyondItsAmountOrShares_SeedsOfTheOtherCopysPosts) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        GTEST_SKIP() << "the seed given walks in the first case";
    Walk(GetParam().engine == db::Engine::SQLite ? 4013u : 4107u, 60);
}

TEST_P(StatementWalk, NoStatementTransactionIsBookedBeyondItsAmountOrShares_SeedOfKeptTextNotUsed) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        GTEST_SKIP() << "the seed given walks in the first case";
    Walk(4034u, 60);
}

// Seed 4012: a sale split first in, first out, one line shown matched with the hand's booking of
// its amount; the hand then books more of the sale, recorded for nothing, and the other line's
// Post at step 41 booked it beside them with no box (5,390.40 held of 2,995.00).
TEST_P(StatementWalk, NoStatementTransactionIsBookedBeyondItsAmountOrShares_SeedOfALineBesideALinePaired) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        GTEST_SKIP() << "the seed given walks in the first case";
    Walk(4012u, 60);
}

// Seed 4230: the hand books all the sale's shares for 1,860.00 of its 2,995.00 (Split Sell then
// has nothing to split); the other copy's memo on the sale was once gone from the kept file at
// its close, with no word: its save took the hand's booking for the whole sale.
TEST_P(StatementWalk, NoStatementTransactionIsBookedBeyondItsAmountOrShares_SeedOfASaleSplitAroundAPart) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        GTEST_SKIP() << "the seed given walks in the first case";
    Walk(4230u, 60);
}

// Seed 4329: the hand books all 30 shares of the sale for 1,797.00 of its 2,995.00 (step 28);
// Split Sell of the sale then says every share is booked and splits nothing (steps 53 and 54), a
// box the walk took as unexpected.
TEST_P(StatementWalk, NoStatementTransactionIsBookedBeyondItsAmountOrShares_SeedOfASaleWithEveryShareBooked) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        GTEST_SKIP() << "the seed given walks in the first case";
    Walk(4329u, 60);
}

// Seeds 4412 and 4413: the hand books more shares of the sale than it trades; Split Sell on its
// row then says there is nothing to split, and books nothing. Each failed while the walk took that
// box as unexpected.
TEST_P(StatementWalk, NoStatementTransactionIsBookedBeyondItsAmountOrShares_SeedsOfNothingToSplit) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        GTEST_SKIP() << "the seed given walks in the first case";
    Walk(GetParam().engine == db::Engine::SQLite ? 4412u : 4413u, 60);
}

// The other copy types a memo on the second of the two like fees and closes: its line is kept
// under its user. This window takes the kept rows, sorts so the two fees swap places in the
// grid, posts the first fee only and closes. The memo stays with the fee it was typed on (the
// second as loaded), never moves to the booked one: a fee with no ID is its place in the
// statement, not in the grid.
TEST_P(StatementWalk, AMemoKeptByTheOtherCopyStaysOnItsLikeFeeThroughASortedPost) {
    QDir().mkpath(dir_.filePath("originals"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/fx032226.ofx"), Ofx(2)));
    ASSERT_TRUE(QFile::copy(Ofx(2), dir_.filePath("originals/fx032226.ofx")));
    ASSERT_NE(KeptRowsOwner(), kPeerUser);
    prompter_.answer = WalkAnswer;
    ASSERT_EQ(PeerDoes("open 2 0"), "");
    ASSERT_EQ(PeerDoes("memo-place OtherCopyMemo 2 0"), "");
    ASSERT_EQ(PeerDoes("close OtherCopy 0"), "");
    ASSERT_TRUE(Read(Unp(2)).contains("OtherCopyMemo"));

    ASSERT_NO_FATAL_FAILURE(KeptRowsRun::Load(Ofx(2)));
    frmMVTrn* w = Main();
    const auto feeAt = [](int place) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && steps::Named(r, "Account maintenance fee") &&
                ReviewRowTrnPlace(r) == place)
                return r;
        return 0;
    };
    ASSERT_GT(feeAt(1), 0);
    ASSERT_GT(feeAt(2), 0);
    ASSERT_EQ(GetTrnCell(ColMemo, feeAt(2)).trimmed(), "OtherCopyMemo");
    ASSERT_LT(feeAt(1), feeAt(2)) << "the statement's order";
    for (int tries = 0; tries < 2 && feeAt(1) < feeAt(2); ++tries) {
        hands::ClickCell(w->grdMVTrn, 0, ColMemo - 1);
        hands::ChooseInNextPopup("Sort");
        hands::RightClickCell(w->grdMVTrn, 0, ColMemo - 1);
        hands::Settle();
    }
    ASSERT_GT(feeAt(1), feeAt(2)) << "the fees swapped places in the grid";
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
        if (ReviewGrid().RowHiddenAt(r) || ReviewGrid().CellTypeAt(ColPost, r) != vb::CellTypeCheckBox)
            continue;
        if (IsPostChecked(r) != (r == feeAt(1)))
            ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1));
    }
    const int posted = feeAt(1), left = feeAt(2);
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
    hands::Show(w);
    ASSERT_TRUE(IsRowPosted(posted));
    ASSERT_FALSE(IsRowPosted(left));
    books_.reset();
    ASSERT_NO_FATAL_FAILURE(Restart());

    // Each kept line of the memo stands for the second fee as loaded ("nth=2"); the other copy's
    // own line is there still, under its user.
    int onSecond = 0, elsewhere = 0, theOthers = 0;
    for (const QByteArray& line : KeptFileLines(Read(Unp(2)))) {
        const QString text = QString::fromUtf8(line);
        if (!text.contains("OtherCopyMemo")) continue;
        const QString marks = SplitUnpostedLine(text.trimmed(), true).value(19);
        ((marks + "&").contains("&nth=2&") ? onSecond : elsewhere) += 1;
        if (marks.startsWith("owner=" + kPeerUser + "&")) ++theOthers;
    }
    EXPECT_EQ(elsewhere, 0) << Read(Unp(2)).toStdString();
    EXPECT_GE(onSecond, 1) << "the unbooked fee keeps it\n" << Read(Unp(2)).toStdString();
    EXPECT_EQ(theOthers, 1) << Read(Unp(2)).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementWalk, ::testing::Values(kOnSQLite, kOnMariaDB), EngineParamName);


// The other copy of the walk: the program on the folder the parent names, taking its steps from
// standard input: "open <statement index> <n>", "sort <n>", "split <n>", "post <n>",
// "memo <text> <n>" (n seeds the step's choices), "memo-place <text> <place> <n>" (on the like
// fee of that place as loaded) and "close <prefix>", which answers the memos
// it typed (they begin with the prefix) on rows neither posted nor matched
// ("memos=<memo>:<rows>:<transaction>,...").
TEST(DISABLED_StatementWalkPeer, Steps) {
    const QString dir = qEnvironmentVariable("MARAVEL_WALK_COPY_DIR");
    ASSERT_FALSE(dir.isEmpty());
    auto copy = std::make_unique<twocopies::Copy>(dir);
    copy->prompter.answer = WalkAnswer;
    int loaded = -1;
    testsupport::AnswerSteps("walk-peer: ", [&](const QString& step) {
        const QStringList words = step.split(' ');
        const QString word = words.value(0);
        QRandomGenerator random(words.last().toUInt());
        const int failuresBefore =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const int boxesBefore = int(copy->prompter.prompts.size());
        QString what;
        [&] {
            if (word == "open") {
                loaded = words.value(1).toInt();
                ASSERT_NO_FATAL_FAILURE(copy->Load(QString(kFiles[loaded]) + ".ofx"));
                if (loaded == 1) steps::PrepareTrades();
                what = "open " + QString(kFiles[loaded]);
            } else if (word == "sort") {
                what = steps::Sort(loaded, random);
            } else if (word == "split") {
                what = steps::Split(loaded, random);
            } else if (word == "post") {
                what = steps::Post(loaded, random);
            } else if (word == "memo") {
                what = steps::Memo(words.value(1), random);
            } else if (word == "memo-place") {
                // On the fee of that place among the like ones as loaded.
                int row = 0;
                for (int r : steps::OpenRows())
                    if (steps::Named(r, "Account maintenance fee") &&
                        ReviewRowTrnPlace(r) == words.value(2).toInt())
                        row = r;
                ASSERT_GT(row, 0) << step.toStdString();
                KeptRowsRun::TypeMemo(steps::Main(), row, words.value(1));
                what = "memo-place " + words.value(1);
            } else if (word == "close") {
                QStringList memos;
                for (const auto& [memo, of] : steps::MemosToKeep(loaded, words.value(1)))
                    memos << QString("%1:%2:%3:%4").arg(memo).arg(of.rows).arg(of.trn).arg(of.place);
                what = "close memos=" + memos.join(',');
                ASSERT_TRUE(hands::ClickMenu(steps::Main(), "File|mnuFileClose"));
                programtest::EndProgramRun();
                frmMVTrn::SetExitHandler([] {});
                InstallProgramHooks();
                loaded = -1;
            } else {
                ADD_FAILURE() << "unknown step " << step.toStdString();
            }
        }();
        const bool failed =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() >
            failuresBefore;
        QString boxes = copy->prompter.prompts.mid(boxesBefore).join(" || ");
        boxes.replace("\r\n", " / ");
        return QString(failed ? "failed " : "ok ") + what + "; boxes: " + boxes;
    });
}
