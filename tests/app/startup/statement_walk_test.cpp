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

#include "engine/statement_readers.h"
#include "engine/statement_trn_key.h"
#include "engine/trn_matching.h"
#include "engine/unposted_file.h"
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

// ---- one statement downloaded again and again ----
//
// A seeded walk of this window and the suite's hand over the downloads a broker gives of one
// investment statement, each of its transactions with a FITID of its own (the fee's as long as
// the OFX allows, the new transfer's one character): the statement again under its name or under another (a
// colon in some), listed in its order or newest first, a new transfer of the first one's day and look that a
// later download lists first, an interest amount the broker corrects; the transfer and the fee
// split into lines of one sign or of both, posted line by line or all at once, with Yes or No to
// the kept rows when the statement is opened again; the suite's user re-dating or re-amounting a
// booked line; every other seed on books made without the table of recorded bookings. The walks
// that grow add weekly transfers of one amount within the match days of each other, downloads of
// the first week and then "since the last" (no overlap), downloads without FITIDs (as a QIF or
// CSV of the statement gives it) and FITIDs the bank re-issues between downloads; those with two
// accounts a second brokerage account's statement too (its transactions alike the first's in look,
// amount, day and FITID), posted with the program run on that account's register, and a payee of
// split distributions typed on interest and transfer rows. The walk
// keeps its own account of what each statement transaction holds (the bookings each Post made
// for it, as the hand left them), and after each step holds the program to the rules:
// - a row shows matched only when the books hold it: what was booked for it makes up its amount
//   as the statement now gives it, or a booking of its amount lies within the match days (one
//   day's deposits adding up to a deposit, likewise) that the record does not hold for another;
// - a Post leaves what its statement transactions hold at their amount, or where the lines
//   still to post bring it (in signed cents); an unsplit row of a transaction that holds a
//   part is never posted;
// - a transaction whose booking the hand changed, or that holds a part recorded under an ID this
//   load does not give it, is posted only after a box named it; from then on it is the user's to
//   decide;
// - an amount the broker corrected after a booking comes up as what is held, matched, and the
//   difference, a line of its own: posted, the books hold what the statement says;
// - this window's own bookings are never named another user's;
// - with two accounts, a payee of split distributions typed on a row leaves its account (no line
//   of the payee gives one), and after every Post each booking is on its row's account and every
//   account's March and December balances (the registers', the other accounts' and the suite's
//   total rows) hold what they held at the start and what the Posts booked on it, no more.
// MARAVEL_WALK_SEED=n walks with that seed instead (MARAVEL_WALK_STEPS steps, 50 unless set;
// MARAVEL_WALK_GROWS grows it, with two accounts unless MARAVEL_WALK_ACCOUNTS=0; MARAVEL_WALK_TRACE
// prints each step and box, MARAVEL_WALK_TRACE_ROWS the rows each download shows).
namespace redownload {

struct BrokerTrn {
    const char* fitid;
    const char* name; // its row's name or comment begins so
    const char* kind; // the bank transaction's type, "" for the dividend
    QDate date;
    qint64 cents;        // as first downloaded, deposits up
    bool later;          // listed from a later download on
    qint64 splits[3][2]; // the lines a split may give it (none: not split)
};
const BrokerTrn kBroker[] = {
    {"DEMO-INV-0001",
     "Transfer from savings",
     "CREDIT",
     QDate(2026, 3, 2),
     250000,
     false,
     {{300000, -50000}, {150000, 100000}, {260000, -10000}}},
    {"DEMO-INV-0002", "Quarterly dividend", "", QDate(2026, 3, 10), 4250, false, {}},
    {"DEMO-INV-0003", "Interest on cash balance", "INT", QDate(2026, 3, 13), 317, false, {}},
    {"DEMO-INV-0004",
     "Account maintenance fee",
     "FEE",
     QDate(2026, 3, 14),
     -1200,
     false,
     {{-1500, 300}, {-700, -500}, {-2000, 800}}},
    // Alike the first in every text but its amount and FITID, one character long.
    {"5", "Transfer from savings", "CREDIT", QDate(2026, 3, 2), 50000, true, {}},
    // A weekly transfer of one amount, within the match days of each other and of the one
    // above (the walks that grow only).
    {"XFER-A",
     "Transfer from savings",
     "CREDIT",
     QDate(2026, 3, 6),
     50000,
     false,
     {{30000, 20000}, {25000, 25000}, {60000, -10000}}},
    {"XFER-B", "Transfer from savings", "CREDIT", QDate(2026, 3, 10), 50000, false, {}},
    // The household's second brokerage account (the walks with two accounts only): alike the
    // first account's in look, amount, day and even FITID (a FITID is unique only within its
    // account), and a fee of its own.
    {"XFER-A",
     "Transfer from savings",
     "CREDIT",
     QDate(2026, 3, 6),
     50000,
     false,
     {{40000, 10000}, {25000, 25000}, {60000, -10000}}},
    {"DEMO-INV-0003", "Interest on cash balance", "INT", QDate(2026, 3, 13), 317, false, {}},
    {"SECOND-FEE", "Account maintenance fee", "FEE", QDate(2026, 3, 14), -900, false, {}},
};
constexpr int kN = int(std::size(kBroker));
constexpr int kFirstGrown = 5; // the transactions only the walks that grow give
constexpr int kCorrected = 2; // the transaction whose amount the broker corrects
constexpr int kFirstSecond = 7; // the second brokerage account's transactions

// The brokerage accounts: their number in the statement, and the register (journal) the suite
// starts the program on for them. The entity's journal stays the first account's.
struct Brokerage {
    const char* acctId;
    int journal;
};
const Brokerage kAccounts[] = {{"DEMO-1001", 1}, {"DEMO-2002", 14}};
int AccountOf(int t) {
    return t >= kFirstSecond ? 1 : 0;
}
// The payee of split distributions: line 0 the journal's line, then 0.6 to Interest Income and
// 0.4 to Dividend Income.
const char kSplitPayee[] = "Interest Split";
// The account a booking of the transaction goes to besides the register: the account of the
// payee the options remember for its row (a payee of several distributions typed on it leaves it
// so). The demo's accounts: 4 Dividend Income, 5 Interest Income, 6 Brokerage Fees, 8 Opening
// Balance Equity.
int CounterAccount(int t) {
    const QString name = kBroker[t].name;
    if (name.startsWith("Transfer")) return 8;
    if (name.startsWith("Interest")) return 5;
    if (name.startsWith("Account maintenance")) return 6;
    return 4;
}

// What a statement (or the kept rows of one) gives each transaction: its amount, or none.
using Amounts = std::array<std::optional<qint64>, kN>;

QString Money(qint64 cents) {
    return QLocale(QLocale::English).toString(double(std::llabs(cents)) / 100, 'f', 2);
}
// Its FITID in the statement: the fee's is as long as the OFX allows; a bank that re-issued it
// `issue` times gives another.
QByteArray FitId(int t, int issue = 0) {
    QByteArray id(kBroker[t].fitid);
    if (issue > 0) id += "-R" + QByteArray::number(issue);
    if (t == 3) id = id + "-" + QByteArray(255 - id.size() - 1, 'F');
    return id;
}
QString SignedMoney(qint64 cents) {
    return (cents < 0 ? QStringLiteral("-") : QString()) + Money(cents);
}
QString OfxMoney(qint64 cents) {
    return QString::number(double(cents) / 100, 'f', 2);
}

// How a download gives the statement: the FITIDs as the bank issued them (none: as a QIF or CSV
// of the statement gives it), and the days it covers.
struct Shape {
    std::array<int, kN> issues{};
    bool withoutIds = false;
    QDate from = QDate(2026, 3, 1), to = QDate(2026, 3, 15);
};

// The broker's statement of the amounts in that order.
QByteArray Statement(const Amounts& amounts, bool newestFirst, const Shape& shape = Shape(),
                     int account = 0) {
    QByteArray body;
    // In the statement's order by day, the new transfer after the one of its day; newest first,
    // the other way round.
    std::vector<int> order;
    for (int t : account == 0 ? std::vector<int>{0, 4, 5, 1, 6, 2, 3} : std::vector<int>{7, 8, 9})
        if (amounts[size_t(t)]) order.push_back(t);
    if (newestFirst) std::reverse(order.begin(), order.end());
    for (int t : order) {
        const BrokerTrn& b = kBroker[t];
        const QByteArray day = b.date.toString("yyyyMMdd").toLatin1() + "120000.000";
        const QByteArray fitId = shape.withoutIds ? QByteArray() : "\n<FITID>" + FitId(t, shape.issues[size_t(t)]);
        if (!*b.kind) {
            body +=
                "<INCOME>\n<INVTRAN>" + fitId + "\n<DTTRADE>" + day + "\n<MEMO>" + b.name +
                "\n</INVTRAN>\n<SECID>\n<UNIQUEID>000000001\n<UNIQUEIDTYPE>CUSIP\n</SECID>\n<INCOMETYPE>DIV\n"
                "<TOTAL>" +
                OfxMoney(*amounts[size_t(t)]).toLatin1() +
                "\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INCOME>\n";
        } else {
            body += "<INVBANKTRAN>\n<STMTTRN>\n<TRNTYPE>" + QByteArray(b.kind) + "\n<DTPOSTED>" + day +
                    "\n<TRNAMT>" + OfxMoney(*amounts[size_t(t)]).toLatin1() + fitId +
                    "\n<NAME>" + b.name + "\n<MEMO>" +
                    (t == 3   ? "Fee"
                     : t == 2 ? "Interest"
                              : "Deposit") +
                    "\n</STMTTRN>\n<SUBACCTFUND>CASH\n</INVBANKTRAN>\n";
        }
    }
    return "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
           "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n<SIGNONMSGSRSV1>\n<SONRS>\n<STATUS>"
           "\n"
           "<CODE>0\n<SEVERITY>INFO\n</STATUS>\n<DTSERVER>20260315120000.000\n<LANGUAGE>ENG\n<FI>\n"
           "<ORG>Demo Brokerage\n<FID>9999\n</FI>\n</SONRS>\n</SIGNONMSGSRSV1>\n<INVSTMTMSGSRSV1>\n"
           "<INVSTMTTRNRS>\n<TRNUID>1001\n<STATUS>\n<CODE>0\n<SEVERITY>INFO\n</STATUS>\n<INVSTMTRS>\n"
           "<DTASOF>20260315160000.000\n<CURDEF>USD\n<INVACCTFROM>\n<BROKERID>demo-brokerage.invalid\n"
           "<ACCTID>" +
           QByteArray(kAccounts[account].acctId) + "\n</INVACCTFROM>\n<INVTRANLIST>\n<DTSTART>" +
           shape.from.toString("yyyyMMdd").toLatin1() + "000000.000\n<DTEND>" +
           shape.to.toString("yyyyMMdd").toLatin1() + "160000.000\n" + body +
           "</INVTRANLIST>\n<INVBAL>\n<AVAILCASH>2533.67\n<MARGINBALANCE>0\n<SHORTBALANCE>0\n</INVBAL>\n"
           "</INVSTMTRS>\n</INVSTMTTRNRS>\n</INVSTMTMSGSRSV1>\n<SECLISTMSGSRSV1>\n<SECLIST>\n<STOCKINFO>\n"
           "<SECINFO>\n<SECID>\n<UNIQUEID>000000001\n<UNIQUEIDTYPE>CUSIP\n</SECID>\n<SECNAME>ACME Corp\n"
           "<TICKER>ACME\n</SECINFO>\n</STOCKINFO>\n</SECLIST>\n</SECLISTMSGSRSV1>\n</OFX>\n";
}

// A booking a Post made for a statement transaction, as the books hold it now.
struct Booked {
    qint32 no = 0;
    int trn = 0;
    qint64 cents = 0; // signed, deposits up
    QDate date;
    qint64 trnCents = 0; // the transaction's amount in the statement it was posted from
    bool line = false;   // a line of a split
    bool amountChanged = false, dateChanged = false;
    QString id;            // the FITID its row carried ("" none)
    bool recorded = false; // the books had the record of bookings when it was posted
};

// The engine a walk runs on and its seed; a walk that grows downloads "since the last" and
// without FITIDs, FITIDs the bank re-issues, and weekly transfers of one amount.
struct WalkSeed {
    EngineParam on;
    quint32 seed;
    bool grows = false;
    bool accounts = false; // grown further: two brokerage accounts and a payee of split distributions
    int steps = 50;        // walked so far
};

class RedownloadWalk : public ::testing::TestWithParam<WalkSeed>, public KeptRowsRun {
protected:
    void SetUp() override {
        if (GetParam().on.engine == db::Engine::MariaDB &&
            !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_NO_FATAL_FAILURE(StartFolder(GetParam().on.engine));
    }
    void TearDown() override { EndRun(); }
    static frmMVTrn* Main() { return programtest::MainWindow(); }
    static qint64 RowCents(int r) {
        return std::llround(vb::Val(GetTrnCell(ColDeposit, r).remove(',')) * 100) -
               std::llround(vb::Val(GetTrnCell(ColCharge, r).remove(',')) * 100);
    }
    static bool Named(int r, const char* name) {
        return GetTrnCell(ColRawName, r).startsWith(name) || GetTrnCell(ColRawComment, r).startsWith(name);
    }
    // The statement transaction a row stands for by its texts and amount (-1 none), and whether
    // it is a split's line.
    std::pair<int, bool> RowTrn(int r) const {
        const qint64 cents = RowCents(r);
        for (int t = 0; t < kN; ++t) {
            // Transfers alike but for their day are told apart by it.
            if (AccountOf(t) != acct_ || !Named(r, kBroker[t].name) ||
                TrnCellDate(ColDate, r) != kBroker[t].date)
                continue;
            if (wholes_[size_t(t)].count(cents)) return {t, false};
            for (const auto& s : kBroker[t].splits)
                if (s[0] != 0 && (s[0] == cents || s[1] == cents)) return {t, true};
            // What the program offers of a corrected amount: the difference, or what is held.
            if (t == kCorrected) return {t, true};
        }
        return {-1, false};
    }
    qint64 Held(int t) const {
        qint64 held = 0;
        for (const Booked& b : booked_)
            if (b.trn == t) held += b.cents;
        return held;
    }
    // What the books hold of it no longer says what was booked for the statement as shown.
    bool Disputed(int t, bool datesToo = true) const {
        // A part or the whole recorded under an ID this load does not give it (the bank re-issued
        // its FITID, or the statement comes without FITIDs) may be a part of it, or of a like one of
        // its day and amount: asked about, never booked beside in silence.
        const std::optional<QString> id = IdShown(t);
        for (const Booked& b : booked_)
            if (b.trn == t && (b.amountChanged || (datesToo && b.dateChanged) ||
                               (t != kCorrected && b.trnCents != shown_[size_t(t)].value_or(b.trnCents)) ||
                               (b.recorded && id && *id != b.id)))
                return true;
        return false;
    }
    // A booking the record holds for another transaction of its account, day and direction, under
    // an ID this load does not give that one, at or below its amount (or beyond it, when that
    // transaction has a booking of its own here or no row): it may be a part of this one under
    // another name, and a box may ask about it before this one is booked.
    bool MayBeAskedAbout(int t) const {
        const qint64 amount = shown_[size_t(t)].value_or(0);
        for (const Booked& b : booked_) {
            if (b.trn == t || !b.recorded || AccountOf(b.trn) != AccountOf(t) || b.date != kBroker[t].date)
                continue;
            if ((b.trnCents < 0) != (amount < 0)) continue;
            const std::optional<QString> id = IdShown(b.trn);
            if (id && *id == b.id) continue;
            if (std::llabs(b.trnCents) <= std::llabs(amount)) return true;
            // Beyond its amount too, when no transaction of this load without a booking of its
            // own can be that booking: its own shows none, or shows one matched or posted.
            bool rows = false, own = false;
            for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
                if (RowTrn(r).first == b.trn) {
                    rows = true;
                    own = own || !Open(r);
                }
            if (!rows || own) return true;
        }
        return false;
    }
    // The FITID the grid's rows of the transaction carry ("" none); nothing when it has no row.
    std::optional<QString> IdShown(int t) const {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (RowTrn(r).first == t) return ReviewRowOwnId(r);
        return std::nullopt;
    }
    // A booking the record holds for another transaction: never the matching's for this one.
    bool OwnedByAnother(qint32 no, int t) const {
        for (const Booked& b : booked_)
            if (b.no == no && b.trn != t && b.recorded && !b.amountChanged && !b.dateChanged) return true;
        return false;
    }
    bool RecordThere() {
        return BooksScalar(GetParam().on.engine == db::Engine::SQLite
                               ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = "
                                 "'StatementBookings'"
                               : "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                 "DATABASE() AND TABLE_NAME = 'StatementBookings'") > 0;
    }
    bool Open(int r) const { return !IsRowPosted(r) && !IsRowMatched(r); }
    // The lines of the transaction still to post.
    qint64 OpenLines(int t) const {
        qint64 rest = 0;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (Open(r) && RowTrn(r) == std::pair<int, bool>{t, true}) rest += RowCents(r);
        return rest;
    }
    struct InBooks {
        qint32 no;
        qint64 cents;
        QDate date;
        int account = 0; // the account besides the register
    };
    std::vector<InBooks> BooksAfter(qint32 since) {
        std::vector<InBooks> found;
        db::Recordset rs(Books());
        rs.Open(
            QString(
                "SELECT Trans_No, Check_No, Amount, Trans_Date, Account_No FROM Transactions WHERE "
                "Entity_No = 1 AND Yr = 2026 AND Journal_No = %2 AND Status > 0 AND Trans_No > %1 ORDER BY "
                "Trans_No")
                .arg(since)
                .arg(kAccounts[acct_].journal));
        for (; !rs.Eof(); rs.MoveNext()) {
            const qint64 cents = std::llround(std::abs(rs.Value(2).toDouble()) * 100);
            found.push_back({rs.Value(0).toInt(), rs.Value(1).toInt() < 0 ? cents : -cents,
                             QDate::fromString(rs.Value(3).toString().left(10), Qt::ISODate),
                             rs.Value(4).toInt()});
        }
        return found;
    }
    qint32 MaxTransNo() {
        return qint32(BooksScalar(
            "SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026"));
    }

    // A matched row the books do not hold: the matching pairs a booking of its amount within
    // the match days, a deposit with one day's deposits adding up to it, and a transaction with
    // what was booked for it when that makes up its amount as the statement gives it.
    QString CheckMatched() {
        const std::vector<InBooks> books = BooksAfter(0);
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
            if (IsRowPosted(r) || !IsRowMatched(r)) continue;
            const auto [t, line] = RowTrn(r);
            if (t < 0 || decided_.count(t)) continue;
            const qint64 cents = RowCents(r);
            const QDate day = TrnCellDate(ColDate, r);
            if (!Disputed(t, false) && Held(t) == shown_[size_t(t)].value_or(0)) continue;
            // The line of what is held of a corrected amount, matched with what is held.
            if (t == kCorrected && Held(t) != 0 && cents == Held(t)) continue;
            bool paired = false;
            std::map<QDate, std::vector<qint64>> deposits;
            for (const InBooks& b : books) {
                if (std::abs(b.date.daysTo(day)) > 7 || OwnedByAnother(b.no, t)) continue;
                if (b.cents == cents) paired = true;
                if (b.cents > 0) deposits[b.date].push_back(b.cents);
            }
            for (const auto& [d, list] : deposits) {
                if (paired || cents <= 0 || list.size() > 16) {
                    paired = paired || cents > 0;
                    continue;
                }
                for (unsigned mask = 1; mask < (1u << list.size()) && !paired; ++mask) {
                    qint64 sum = 0;
                    for (size_t i = 0; i < list.size(); ++i)
                        if (mask & (1u << i)) sum += list[i];
                    paired = sum == cents;
                }
            }
            if (!paired)
                return QString("row %1 (%2 %3) shows matched, yet the books hold %4 of its statement "
                               "transaction of %5 "
                               "and no booking of its amount but those recorded for another")
                    .arg(r)
                    .arg(kBroker[t].name, Money(cents))
                    .arg(Money(Held(t)), Money(shown_[size_t(t)].value_or(0)));
        }
        return QString();
    }

    // A box of the step names what the books hold of the transaction that no longer agrees.
    bool NamedInBox(int t, const QStringList& boxes) const {
        for (const QString& box : boxes) {
            for (const Booked& b : booked_) {
                if (b.trn != t) continue;
                static const QRegularExpression number(
                    QStringLiteral("(?:transaction|booking|number|no\\.|#)\\s*(\\d+)"),
                    QRegularExpression::CaseInsensitiveOption);
                for (auto it = number.globalMatch(box); it.hasNext();)
                    if (it.next().captured(1) == QString::number(b.no)) return true;
                if ((b.amountChanged && box.contains(Money(b.cents))) ||
                    (b.dateChanged && box.contains(b.date.toString("MM/dd/yyyy"))) ||
                    (b.trnCents != shown_[size_t(t)].value_or(b.trnCents) &&
                     box.contains(Money(b.trnCents)) && box.contains(Money(shown_[size_t(t)].value_or(0)))))
                    return true;
            }
        }
        return false;
    }
    // This window's booking named another user's.
    QString OwnNamedAnothers(const QStringList& boxes) const {
        static const QRegularExpression named(QStringLiteral("transaction (\\d+) of (\\d\\d/\\d\\d/\\d{4})"));
        for (const QString& box : boxes) {
            if (!box.contains("by another user or program")) continue;
            for (auto it = named.globalMatch(box); it.hasNext();) {
                const auto m = it.next();
                for (const Booked& b : booked_)
                    if (b.no == m.captured(1).toInt() && !b.amountChanged && !b.dateChanged)
                        return "this window's booking " + m.captured(1) + " is named another's: " + box;
            }
        }
        return QString();
    }

    QString Download(QRandomGenerator& random) {
        if (!broker_[4] && random.bounded(3) == 0) broker_[4] = kBroker[4].cents;
        if (random.bounded(4) == 0) *broker_[size_t(kCorrected)] += 40;
        const bool newestFirst = random.bounded(2) == 0;
        // Its own name most often; another, with a colon in some.
        const char* const names[] = {"fx031526", "fx031526", "fx031526x", "fx:0315", "fx:0316"};
        const QString name = names[random.bounded(5)];
        keptYes_ = random.bounded(3) != 0;
        // A walk that grows: the first week, or "since the last" download (the days after it, no
        // overlap), or the whole; at times without FITIDs (as a QIF or CSV gives the statement),
        // and at times with one FITID the bank re-issued.
        Shape shape;
        QString how;
        if (grows_) {
            const int range = random.bounded(3);
            if (range == 1) {
                shape.to = QDate(2026, 3, 7);
                how = ", the first week";
            } else if (range == 2 && lastTo_.isValid() && lastTo_ < shape.to) {
                shape.from = lastTo_.addDays(1);
                how = ", since the last";
            }
            shape.withoutIds = random.bounded(4) == 0;
            if (shape.withoutIds) how += ", without FITIDs";
            if (random.bounded(4) == 0) {
                const int t = random.bounded(kFirstSecond);
                ++issues_[size_t(t)];
                how += QString(", %1 re-issued").arg(kBroker[t].fitid);
            }
            shape.issues = issues_;
        }
        lastTo_ = shape.to;
        Amounts given = broker_;
        for (int t = 0; t < kN; ++t)
            if (AccountOf(t) != 0 || kBroker[t].date < shape.from || kBroker[t].date > shape.to)
                given[size_t(t)].reset();
        QFile f(Downloads(name + ".ofx"));
        if (!f.open(QIODevice::WriteOnly) || f.write(Statement(given, newestFirst, shape)) < 0)
            return "cannot write";
        f.close();
        for (int t = 0; t < kN; ++t)
            if (given[size_t(t)]) wholes_[size_t(t)].insert(*given[size_t(t)]);
        acct_ = 0;
        KeptRowsRun::Load(Downloads(name + ".ofx"));
        // Kept rows loaded instead give the interest as the statement they were kept from did:
        // whole, or the lines left of it beside what is held; and rows of the days this download
        // leaves out as an earlier one of the name gave them.
        shown_ = given;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (const int t = RowTrn(r).first; t >= 0 && !shown_[size_t(t)])
                shown_[size_t(t)] = broker_[size_t(t)].value_or(kBroker[t].cents);
        qint64 lines = 0;
        bool whole = false, anyLine = false;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
            if (!Open(r)) continue;
            const auto [t, line] = RowTrn(r);
            if (t != kCorrected) continue;
            if (!line) {
                shown_[size_t(kCorrected)] = RowCents(r);
                whole = true;
            } else {
                lines += RowCents(r);
                anyLine = true;
            }
        }
        if (!whole && anyLine && keptYes_) shown_[size_t(kCorrected)] = Held(kCorrected) + lines;
        if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE_ROWS"))
            for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
                fprintf(stderr, "  row %d: %s %s %s%s%s id=%s\n", r,
                        qPrintable(TrnCellDate(ColDate, r).toString("MM/dd")),
                        qPrintable(GetTrnCell(ColRawName, r).left(20)), qPrintable(SignedMoney(RowCents(r))),
                        IsRowMatched(r) ? " matched" : "", IsRowPosted(r) ? " posted" : "",
                        qPrintable(ReviewRowOwnId(r).left(12)));
        loaded_ = name;
        QStringList amounts;
        for (int t = 0; t < kN; ++t)
            amounts << (shown_[size_t(t)] ? Money(*shown_[size_t(t)]) : QString("-"));
        return QString("download %1 (%2%3%4), %5 to kept rows: %6")
            .arg(name, newestFirst ? "newest first" : "in order", broker_[4] ? ", the new transfer" : "", how,
                 keptYes_ ? "Yes" : "No", amounts.join(' '));
    }
    // ---- the second brokerage account ----
    // The suite's user sets up the household's second brokerage account: its register (journal
    // 14, the entity's journal staying the first account's), the options of its statements (the
    // payees their rows' names are remembered with, as the first account's), and a payee of split
    // distributions (line 0 the journal's line as every read gives it, then 0.6 to Interest Income
    // and 0.4 to Dividend Income).
    void SetUpSecondAccount() {
        BooksExecute(
            QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type, "
                    "Account_Desc) VALUES (1, %1, 'Second Brokerage Cash', 1000, 44, '%2')")
                .arg(kAccounts[1].journal)
                .arg(kAccounts[1].acctId));
        Reindex("Accounts", "AccountIdx", "Account_No", "Account_Name");
        const int payNo = int(BooksScalar("SELECT MAX(Pay_No) FROM Payee WHERE Entity_No = 1")) + 1;
        BooksExecute(
            QString("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, MD) VALUES "
                    "(1, %1, '%2', '', 3, 1)")
                .arg(payNo)
                .arg(kSplitPayee));
        BooksExecute(
            QString("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Amount) "
                    "VALUES (1, %1, 0, 1, 16, 0), (1, %1, 1, 5, 64, 0.6), (1, %1, 2, 4, 64, 0.4)")
                .arg(payNo));
        Reindex("Payee", "PayeeIdx", "Pay_No", "Pay_Name");
        const QString options = QDir(dir_.path()).filePath("Demo Household.mvo");
        const char* const keys[][2] = {
            {"Broker", "OFX"},
            {"MemosfromComments", "1"},
            {"MemosfromName", "0"},
            {"MemosfromSymbols", "0"},
            {"dp-other-transfer from savings", "Savings Transfer"},
            {"dp-other-interest on cash balance", "Cash Interest"},
            {"wd-other-account maintenance fee", "Brokerage Fee"},
        };
        for (const auto& [key, value] : keys)
            ASSERT_TRUE(
                ini::WritePrivateProfileString(kAccounts[1].acctId, QString(key), QString(value), options));
        ASSERT_TRUE(ini::WritePrivateProfileString("Known Brokerage Account Numbers", QString("2"),
                                                   QString(kAccounts[1].acctId), options));
    }
    // An index table in name order, as the suite keeps it (row 0 the count).
    void Reindex(const QString& table, const QString& index, const QString& key, const QString& name) {
        BooksExecute("DELETE FROM " + index + " WHERE Entity_No = 1");
        BooksExecute("INSERT INTO " + index + " (Entity_No, " + key + ", Index_No) SELECT 1, a." + key +
                     ", (SELECT COUNT(*) FROM " + table + " b WHERE b.Entity_No = 1 AND UPPER(b." + name +
                     ") <= UPPER(a." + name + ")) FROM " + table + " a WHERE a.Entity_No = 1");
        const int count = int(BooksScalar("SELECT COUNT(*) FROM " + table + " WHERE Entity_No = 1"));
        BooksExecute(
            QString("INSERT INTO %1 (Entity_No, %2, Index_No) VALUES (1, %3, 0)").arg(index, key).arg(count));
    }
    // Every account's balance at the end of March and of December as the books keep them, in cents
    // (a Post in March moves every month from March on).
    std::map<std::pair<int, int>, qint64> MonthBalances() {
        std::map<std::pair<int, int>, qint64> balances;
        db::Recordset rs(Books());
        rs.Open("SELECT Account_No, Balance3, Balance12 FROM Balances WHERE Entity_No = 1 AND Yr = 2026");
        for (; !rs.Eof(); rs.MoveNext()) {
            balances[{rs.Value(0).toInt(), 3}] += std::llround(rs.Value(1).toDouble() * 100);
            balances[{rs.Value(0).toInt(), 12}] += std::llround(rs.Value(2).toDouble() * 100);
        }
        return balances;
    }
    // An account's balance moved, and the suite's total row of its kind the other way: row -1 for
    // income and expense accounts (the demo's 4, 5 and 6 of the accounts the walk books on), row 0
    // for the balance sheet's.
    void Move(int account, qint64 cents) {
        moved_[account] += cents;
        moved_[account >= 4 && account <= 6 ? -1 : 0] -= cents;
    }
    // Each account's March and December balances hold what they held when the walk began and
    // what the Posts booked on the account since, no more: a booking on the wrong account, or on
    // the other register, shows at once.
    QString CheckBalances() {
        const std::map<std::pair<int, int>, qint64> now = MonthBalances();
        std::set<std::pair<int, int>> kept;
        for (const auto& [at, cents] : now)
            kept.insert(at);
        for (const auto& [a, cents] : moved_)
            kept.insert({{a, 3}, {a, 12}});
        for (const auto& at : kept) {
            const qint64 begun = balances0_.count(at) ? balances0_.at(at) : 0;
            const qint64 moved = moved_.count(at.first) ? moved_.at(at.first) : 0;
            const qint64 held = now.count(at) ? now.at(at) : 0;
            if (held != begun + moved)
                return QString(
                           "account %1's balance of %2 is %3, where the Posts since the walk began moved it "
                           "from %4 by %5")
                    .arg(at.first)
                    .arg(at.second == 3 ? "March" : "December", SignedMoney(held), SignedMoney(begun),
                         SignedMoney(moved));
        }
        return QString();
    }
    // The program started on the register (or, running, File > Open) of the statement.
    void LoadOn(int journal, const QString& path) {
        NextFileWindowLoads(path);
        if (!Main()) {
            QString line = programtest::DemoCommandLine(dir_.path());
            line.replace(0, line.indexOf(' '), QString::number(journal));
            ASSERT_TRUE(StartUp(line));
        } else {
            ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileOpen"));
        }
        EXPECT_FALSE(onFileWindow_) << "the file window did not come up";
        onFileWindow_ = nullptr;
        ASSERT_NE(Main(), nullptr) << prompter_.prompts.join("\n").toStdString();
        hands::Show(Main());
    }
    // The second account's statement downloaded, in its order or newest first, at times without
    // FITIDs or with one the bank re-issued; the program run on that account's register.
    QString DownloadSecond(QRandomGenerator& random) {
        const bool newestFirst = random.bounded(2) == 0;
        const char* const names[] = {"fx2-0315", "fx2-0315", "fx2:0315"};
        const QString name = names[random.bounded(3)];
        keptYes_ = random.bounded(3) != 0;
        Shape shape;
        QString how;
        shape.withoutIds = random.bounded(4) == 0;
        if (shape.withoutIds) how += ", without FITIDs";
        if (random.bounded(4) == 0) {
            const int t = kFirstSecond + random.bounded(kN - kFirstSecond);
            ++issues_[size_t(t)];
            how += QString(", %1 re-issued").arg(kBroker[t].fitid);
        }
        shape.issues = issues_;
        Amounts given{};
        for (int t = kFirstSecond; t < kN; ++t)
            given[size_t(t)] = broker_[size_t(t)];
        QFile f(Downloads(name + ".ofx"));
        if (!f.open(QIODevice::WriteOnly) || f.write(Statement(given, newestFirst, shape, 1)) < 0)
            return "cannot write";
        f.close();
        for (int t = 0; t < kN; ++t)
            if (given[size_t(t)]) wholes_[size_t(t)].insert(*given[size_t(t)]);
        acct_ = 1;
        LoadOn(kAccounts[1].journal, Downloads(name + ".ofx"));
        shown_ = given;
        loaded_ = name;
        QStringList amounts;
        for (int t = kFirstSecond; t < kN; ++t)
            amounts << (shown_[size_t(t)] ? Money(*shown_[size_t(t)]) : QString("-"));
        return QString("download %1 of the second account (%2%3), %4 to kept rows: %5")
            .arg(name, newestFirst ? "newest first" : "in order", how, keptYes_ ? "Yes" : "No",
                 amounts.join(' '));
    }
    // The payee of split distributions typed on an interest or transfer row as a user does: the
    // row keeps its account (no line of the payee gives it one), the status bar names no account
    // but one of the payee's lines.
    QString TypeSplitPayee(QRandomGenerator& random, QString& failure) {
        std::vector<std::pair<int, int>> rows; // row, transaction
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
            if (ReviewGrid().RowHiddenAt(r) || !Open(r)) continue;
            const auto [t, line] = RowTrn(r);
            if (t < 0 || line || GetTrnCell(ColPayee, r).trimmed() == kSplitPayee) continue;
            if (QString(kBroker[t].name).startsWith("Interest") ||
                QString(kBroker[t].name).startsWith("Transfer"))
                rows.push_back({r, t});
        }
        if (rows.empty()) return QString();
        const auto [r, t] = rows[size_t(random.bounded(int(rows.size())))];
        const QString account = AccountName(CounterAccount(t));
        const QString what = QString("type %1 on row %2 (%3 %4)")
                                 .arg(kSplitPayee)
                                 .arg(r)
                                 .arg(kBroker[t].name, SignedMoney(RowCents(r)));
        const QString statusBefore = hands::LabelShows(Main()->sbrPanel1);
        programtest::TypeIntoBox(Main(), Main()->cboPayee, r, ColPayee, kSplitPayee);
        if (GetTrnCell(ColPayee, r).trimmed() != kSplitPayee)
            failure = "the payee typed did not stay: " + GetTrnCell(ColPayee, r).trimmed();
        else if (GetTrnCell(ColAccount, r).trimmed() != account)
            failure = QString("the row's account became %1; no line of the payee gives one, it stays %2")
                          .arg(GetTrnCell(ColAccount, r).trimmed(), account);
        static const QRegularExpression replaced(QStringLiteral("replaced by (.*), the account of payee"));
        const QString status = hands::LabelShows(Main()->sbrPanel1);
        if (const auto m = replaced.match(status); failure.isEmpty() && status != statusBefore &&
                                                   m.hasMatch() && m.captured(1) != "Interest Income" &&
                                                   m.captured(1) != "Dividend Income")
            failure = "the status bar names an account of no line of the payee: " + status;
        return what;
    }
    QString AccountName(int account) {
        db::Recordset rs(Books());
        rs.Open(QString("SELECT Account_Name FROM Accounts WHERE Entity_No = 1 AND Account_No = %1")
                    .arg(account));
        return rs.Eof() ? QString() : rs.Value(0).toString().trimmed();
    }
    QString Split(QRandomGenerator& random) {
        std::vector<std::pair<int, int>> rows; // row, transaction
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
            if (ReviewGrid().RowHiddenAt(r) || !Open(r)) continue;
            const auto [t, line] = RowTrn(r);
            if (t >= 0 && !line && kBroker[t].splits[0][0] != 0) rows.push_back({r, t});
        }
        if (rows.empty()) return QString();
        const auto [r, t] = rows[size_t(random.bounded(int(rows.size())))];
        const auto& pick = kBroker[t].splits[random.bounded(3)];
        // The dialog takes a charge's lines as charges.
        const int sign = kBroker[t].cents < 0 ? -1 : 1;
        const QString whole = SignedMoney(RowCents(r));
        const QString first = QString::number(double(pick[0] * sign) / 100, 'f', 2);
        const QString second = QString::number(double(pick[1] * sign) / 100, 'f', 2);
        hands::WhenShown("frmMVSplit", [&](QWidget* window) {
            auto* split = static_cast<frmMVSplit*>(window);
            hands::ReplaceInCell(split->grdSplitView, 0, 0, first);
            hands::ReplaceInCell(split->grdSplitView, 1, 0, second);
            hands::ClickButton(window, "cmdMVSplit_1");
        });
        hands::ClickCell(Main()->grdMVTrn, r - 1, ColDate - 1);
        hands::ClickMenu(Main(), "Tools|Split Transaction...");
        hands::Show(Main());
        return QString("split %1 %2 into %3 and %4").arg(kBroker[t].name, whole, first, second);
    }
    QString Post(QRandomGenerator& random, QString& failure) {
        frmMVTrn* w = Main();
        const bool all = random.bounded(3) == 0;
        QStringList ticked;
        std::set<int> before;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
            if (IsRowPosted(r)) before.insert(r);
            if (ReviewGrid().RowHiddenAt(r) || ReviewGrid().CellTypeAt(ColPost, r) != vb::CellTypeCheckBox)
                continue;
            const bool tick = Open(r) && (all || random.bounded(2) == 0);
            if (IsPostChecked(r) != tick) hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1);
            if (IsPostChecked(r))
                ticked << GetTrnCell(ColRawName, r).left(12) + " " + SignedMoney(RowCents(r));
        }
        if (ticked.isEmpty()) return QString();
        // Each transaction's rows still to post before the Post, and whether all are ticked.
        std::array<qint64, kN> openBefore{};
        std::array<bool, kN> allTicked{};
        allTicked.fill(true);
        std::set<int> tickedRows;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
            if (!Open(r)) continue;
            const int t = RowTrn(r).first;
            if (t < 0) continue;
            openBefore[size_t(t)] += RowCents(r);
            if (IsPostChecked(r))
                tickedRows.insert(r);
            else
                allTicked[size_t(t)] = false;
        }
        std::array<qint64, kN> heldBefore{};
        std::array<bool, kN> disputedBefore{}, askableBefore{};
        for (int t = 0; t < kN; ++t) {
            heldBefore[size_t(t)] = Held(t);
            disputedBefore[size_t(t)] = Disputed(t);
            askableBefore[size_t(t)] = MayBeAskedAbout(t);
        }
        const qint32 since = MaxTransNo();
        const int boxesBefore = int(prompter_.prompts.size());
        hands::ClickMenu(w, "File|mnuFilePost");
        hands::Show(w);
        const QStringList boxes = prompter_.prompts.mid(boxesBefore);
        const QString what = "post " + ticked.join(", ");
        // The rows the Post marked posted, and the bookings it made: one for each.
        std::vector<std::pair<int, bool>> posted; // transaction, line
        std::vector<qint64> rowCents;
        QStringList rowIds;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (IsRowPosted(r) && !before.count(r)) {
                posted.push_back(RowTrn(r));
                rowCents.push_back(RowCents(r));
                rowIds << ReviewRowOwnId(r);
                if (posted.back().first < 0) {
                    failure = QString("row %1 (%2 %3 of %4) was posted, and the walk cannot tell its "
                                      "statement transaction")
                                  .arg(r)
                                  .arg(GetTrnCell(ColRawName, r), Money(RowCents(r)),
                                       TrnCellDate(ColDate, r).toString("MM/dd/yyyy"));
                    return what;
                }
            }
        std::vector<bool> taken(posted.size());
        const bool recorded = RecordThere();
        for (const InBooks& b : BooksAfter(since)) {
            size_t i = 0;
            while (i < posted.size() && (taken[i] || rowCents[i] != b.cents))
                ++i;
            if (i == posted.size()) {
                failure = QString("the books hold booking %1 of %2 that no row posted shows")
                              .arg(b.no)
                              .arg(Money(b.cents));
                return what;
            }
            taken[i] = true;
            const int t = posted[i].first;
            booked_.push_back({b.no, t, b.cents, b.date, shown_[size_t(t)].value_or(0), posted[i].second});
            booked_.back().id = rowIds.value(int(i));
            booked_.back().recorded = recorded;
            if (accounts_) {
                // Double entry: the register up by the row's signed cents, its account down.
                const int other = CounterAccount(t);
                if (b.account != other && failure.isEmpty())
                    failure =
                        QString("booking %1 of %2 (%3) is on account %4; its row's payee gives account %5")
                            .arg(b.no)
                            .arg(SignedMoney(b.cents), kBroker[t].name)
                            .arg(b.account)
                            .arg(other);
                Move(kAccounts[acct_].journal, b.cents);
                Move(other, -b.cents);
            }
        }
        if (std::count(taken.begin(), taken.end(), false) > 0) {
            failure = "rows marked posted that the books do not hold";
            return what;
        }
        if (accounts_ && failure.isEmpty()) failure = CheckBalances();
        if (!failure.isEmpty()) return what;
        if (failure = OwnNamedAnothers(boxes); !failure.isEmpty()) return what;
        for (int t = 0; t < kN; ++t) {
            if (decided_.count(t)) continue;
            if (disputedBefore[size_t(t)] && NamedInBox(t, boxes)) {
                // Told, the user decides what its bookings are.
                decided_.insert(t);
                continue;
            }
            bool any = false, whole = false;
            for (const auto& [pt, line] : posted)
                if (pt == t) {
                    any = true;
                    whole = whole || !line;
                }
            const qint64 amount = shown_[size_t(t)].value_or(0), held = Held(t);
            // Its rows ticked make up the rest of it: the Post books them all.
            if (!disputedBefore[size_t(t)] && !askableBefore[size_t(t)] && allTicked[size_t(t)] &&
                openBefore[size_t(t)] != 0 &&
                heldBefore[size_t(t)] + openBefore[size_t(t)] == amount) {
                for (int r : tickedRows)
                    if (RowTrn(r).first == t && !IsRowPosted(r)) {
                        failure = QString("row %1 (%2 %3) was refused, though with the other rows ticked it "
                                          "finishes its statement transaction of %4 (%5 held)")
                                      .arg(r)
                                      .arg(kBroker[t].name, SignedMoney(RowCents(r)), Money(amount),
                                           SignedMoney(heldBefore[size_t(t)]));
                        return what;
                    }
            }
            if (!any) continue;
            if (disputedBefore[size_t(t)]) {
                failure =
                    QString("%1 was posted for %2 with no box naming what the books hold of it (%3, booked "
                            "for %4 or changed since)")
                        .arg(kBroker[t].name, Money(amount), Money(heldBefore[size_t(t)]))
                        .arg(kBroker[t].fitid);
                return what;
            }
            if (whole && heldBefore[size_t(t)] != 0) {
                failure =
                    QString("an unsplit row of %1 of %2 was posted while the books held %3 of it (now %4)")
                        .arg(kBroker[t].name, Money(amount), Money(heldBefore[size_t(t)]), Money(held));
                return what;
            }
            if (held != amount && held + OpenLines(t) != amount) {
                failure =
                    QString("%1 of %2 holds %3 in signed cents (%4 before), and its lines still to post "
                            "(%5) cannot bring it back")
                        .arg(kBroker[t].name, Money(amount))
                        .arg(held)
                        .arg(heldBefore[size_t(t)])
                        .arg(OpenLines(t));
                return what;
            }
        }
        return what;
    }
    // The suite's user changes the day or the amount of a booked line.
    QString HandChanges(QRandomGenerator& random) {
        std::vector<size_t> lines;
        for (size_t i = 0; i < booked_.size(); ++i)
            if (booked_[i].line && !decided_.count(booked_[i].trn)) lines.push_back(i);
        if (lines.empty()) return QString();
        Booked& b = booked_[lines[size_t(random.bounded(int(lines.size())))]];
        if (random.bounded(2) == 0) {
            b.date = b.date.addDays(1 + random.bounded(2));
            b.dateChanged = true;
            BooksExecute(
                QString("UPDATE Transactions SET Trans_Date = '%1' WHERE Entity_No = 1 AND Yr = 2026 AND "
                        "Trans_No = %2")
                    .arg(b.date.toString(Qt::ISODate))
                    .arg(b.no));
            return QString("the hand re-dates booking %1 to %2").arg(b.no).arg(b.date.toString(Qt::ISODate));
        }
        const qint64 by = 1 + random.bounded(99);
        b.cents += b.cents > 0 ? -by : by;
        b.amountChanged = true;
        BooksExecute(
            QString("UPDATE Transactions SET Amount = %1 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %2")
                .arg(OfxMoney(std::llabs(b.cents)))
                .arg(b.no));
        return QString("the hand re-amounts booking %1 to %2").arg(b.no).arg(Money(b.cents));
    }

    void Walk(quint32 seed, int steps) {
        QRandomGenerator random(seed);
        const bool trace = qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE");
        grows_ = GetParam().grows;
        // A seed given walks grown with two accounts unless MARAVEL_WALK_ACCOUNTS=0.
        accounts_ = GetParam().accounts || (grows_ && qEnvironmentVariableIsSet("MARAVEL_WALK_SEED") &&
                                            (!qEnvironmentVariableIsSet("MARAVEL_WALK_ACCOUNTS") ||
                                             qEnvironmentVariableIntValue("MARAVEL_WALK_ACCOUNTS") != 0));
        for (int t = 0; t < kN; ++t)
            if (!kBroker[t].later && (t < kFirstSecond ? grows_ || t < kFirstGrown : accounts_))
                broker_[size_t(t)] = kBroker[t].cents;
        // Books made before the table of recorded bookings, every other seed.
        const bool withoutTable = seed % 2 == 1;
        if (withoutTable) BooksExecute("DROP TABLE StatementBookings");
        if (accounts_) {
            ASSERT_NO_FATAL_FAILURE(SetUpSecondAccount());
            balances0_ = MonthBalances();
        }
        if (trace) fprintf(stderr, "seed %u%s\n", seed, withoutTable ? ", books without the table" : "");
        prompter_.answer = [this, trace](const QString& prompt) {
            if (trace) fprintf(stderr, "  box: %s\n", qPrintable((qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE_WHOLE") ? prompt : prompt.left(400))));
            if (prompt.contains(kOffer)) return int(keptYes_ ? vb::vbYes : vb::vbNo);
            if (prompt.contains(kWriteOver)) return int(vb::vbYes);
            return 0;
        };
        for (int step = 1; step <= steps; ++step) {
            QString what, failure;
            if (loaded_.isEmpty()) {
                what = accounts_ && random.bounded(3) == 0 ? DownloadSecond(random) : Download(random);
                if (failure.isEmpty()) failure = CheckMatched();
            } else {
                switch (random.bounded(accounts_ ? 10 : 8)) {
                case 0:
                case 1:
                    what = Split(random);
                    break;
                case 2:
                case 3:
                case 4:
                    what = Post(random, failure);
                    break;
                case 5:
                    what = HandChanges(random);
                    break;
                case 6:
                    MatchTransactions(0);
                    what = "match again";
                    failure = CheckMatched();
                    break;
                case 8: // with two accounts only
                case 9:
                    what = TypeSplitPayee(random, failure);
                    break;
                default:
                    what = "close";
                    Restart();
                    loaded_.clear();
                    break;
                }
            }
            if (what.isEmpty()) continue;
            if (trace) fprintf(stderr, "step %d: %s\n", step, qPrintable(what));
            if (HasFatalFailure() || HasFailure() || !failure.isEmpty()) {
                ADD_FAILURE() << "the walk failed at step " << step << " (" << what.toStdString()
                              << "): " << failure.toStdString() << " (seed " << seed
                              << ", MARAVEL_WALK_SEED=" << seed << " to walk it again)";
                return;
            }
        }
    }

    Amounts broker_{};                        // what the broker's next download gives
    Amounts shown_{};                         // what the statement loaded gives
    std::array<std::set<qint64>, kN> wholes_; // every amount a statement gave each transaction
    std::vector<Booked> booked_;
    std::set<int> decided_;
    QString loaded_;
    bool keptYes_ = true;
    bool grows_ = false;
    bool accounts_ = false; // two brokerage accounts, a payee of split distributions
    int acct_ = 0;          // the account whose statement is loaded
    std::map<std::pair<int, int>, qint64> balances0_; // each account's balances when the walk began
    std::map<int, qint64> moved_;                     // what the Posts booked on each account since
    std::array<int, kN> issues_{}; // how often the bank re-issued each FITID
    QDate lastTo_;                 // the last day the last download covered
};

// The seeds walked, each shown failing on the program that keys an investment statement's rows by
// the file's name and their place among like rows and pairs a row with what was recorded under
// its key, taking the record's amount:
// - SQLite 20, at step 14: a later download under another name listing the new 500.00 transfer
//   first shows it matched by the 2,500.00 booked;
// - SQLite 14, at step 22: the fee split -20 / +8 with the +8 posted, which the suite's user
//   re-amounted to 7.83, posted whole from the statement opened again, with no box naming the
//   line (the books net 4.17 for 12.00);
// - MariaDB 2, at step 15: the interest the broker corrected to 3.57 shown matched by the 3.17
//   booked;
// - MariaDB 18, at step 10: the fee split -20 / +8 and posted in full, then the statement under
//   another name: the fee shows unmatched, and split and posted in full again, 24.00 for 12.00;
// - on books without the table, SQLite 1 at step 9, the 3,000.00 line of a transfer split 3,000 /
//   -500 refused once the -500 was posted, though it finishes the transfer, and MariaDB 3 at step
//   3, this window's booking of the new 500.00 transfer, made in its Post before, named another
//   user's possible part of the 2,500.00 one; and SQLite 49 at step 22, on the program that let a
//   split line the matching paired pass over a booking of the same split the suite's user changed
//   since (re-dated, re-amounted): the 3,000.00 line booked beside it, 5,499.46 for 2,500.00;
// - and on the program that asked about an interest the broker corrected after its booking and,
//   ticked again, booked it whole beside what was held: SQLite 20 at step 43 (6.74 for 3.57),
//   SQLite 14 at step 49 and 49 at step 47 (7.14 and 7.54 for 3.97).
// The walks that grow, each shown failing on the program whose matching paired any booking of a
// row's amount and whose possible parts knew only bookings recorded for no statement transaction:
// - SQLite 2, at step 5: the weekly transfer of 03/06 posted from a download of the first week;
//   the next, "since the last", shows the one of 03/10 matched with it, the books holding nothing
//   of it;
// - SQLite 7, at step 47: the 1,500.00 line of the 2,500.00 transfer split 1,500 / 1,000 posted;
//   the statement downloaded without FITIDs, the transfer split 3,000 / -500 and the -500.00
//   posted beside the 1,500.00 with no box;
// - MariaDB 35, at step 18: the bank re-issues the FITID of the weekly transfer of 03/06, booked
//   whole: the like 500.00 transfer of 03/02 shows matched with that booking;
// - MariaDB 10, at step 13: the interest 3.17 booked, the broker corrects it to 3.57: the 3.57
//   posts whole beside the 3.17, 6.74 for 3.57;
// - SQLite 2, at step 26 (on the program that placed like rows without FITIDs by held records
//   only): the fee's 7.00 part, re-dated twice by the suite's user, not named when the -5.00 line
//   kept beside it posts, 12.00 booked besides the 7.00;
// - SQLite 3, at step 17 (on the program that asked about a line recorded under another name only
//   when it was of the transaction's sign and within its amount): the weekly transfer of 03/06
//   split 600.00 / -100.00 and posted under its FITID, the statement downloaded without FITIDs: the
//   500.00 posts whole beside its lines with no box;
// - SQLite 14, at step 48 (on the program that asked about a booking recorded under another name
//   only when its statement transaction's amount was the row's): the interest booked for 3.17
//   from a download without FITIDs, the broker's 3.97 in a later one with them posted beside it;
// - SQLite 24, at step 21 (on the program that, on kept rows lacking a like transaction, passed
//   over every booking recorded under another name): the 2,500.00 transfer booked from a download
//   without FITIDs, its kept row of the statement with them split 3,000 / -500 and posted beside it.
// The walks with two brokerage accounts, each shown failing on the program that put the account of
// a payee's line 0 (the entity's journal) on a row whose payee has several distributions:
// - SQLite 11 at step 13 and MariaDB 1 at step 10: the payee of split distributions typed on the
//   second account's interest row, run on that account's register: the row's account becomes Demo
//   Brokerage Cash (posted, the 3.17 is booked there, Interest Income unmoved);
// and on a program that read the record of bookings by FITID alone, whatever the account it was
// recorded for (a fault put in for the trial):
// - SQLite 14 at step 8: the second account's interest, alike the first account's in FITID, day
//   and amount, refused as held by the first account's booking, its account holding nothing;
// and on the program that took a booking recorded under another name at another amount for the
// row's only when booked to the payee the row has:
// - SQLite 110 at step 30: the interest booked for 3.17 under its FITID, the broker's 3.57 in a
//   download without FITIDs, the payee of split distributions typed on its row: posted beside the
//   3.17 with no box, 6.74 for 3.57.
// Walked 150 steps, on the program that offered a corrected amount's difference by the place its
// rows had among like ones without FITIDs rather than the place the record gives them:
// - SQLite 353, at step 105: the interest's difference 0.80 offered from a load without FITIDs
//   and booked under another place than its rows keep; re-dated and re-amounted by the suite's
//   user, it was offered again from the kept rows and booked beside it with no box;
// - SQLite 302, at step 80, and 328, at step 117: the new 500.00 transfer listed first in a load
//   without FITIDs, offered -2,000.00, the difference to the 2,500.00 booked for the like one
//   beside it, ready to post;
// - MariaDB 200, at step 53 (on the program that took a recorded booking the suite's user
//   re-amounted to 0.00 for none): the interest's difference 0.40, so changed, offered again from
//   a download "since the last" and booked with no box;
// - MariaDB 214, at step 34 (on the program that counted a transaction recorded from a load
//   without FITIDs and from one with them as two): the new 500.00 transfer, left on kept rows that
//   lack only the 2,500.00 booked under both names, asked whether those bookings are its parts.
const WalkSeed kWalkSeeds[] = {
    {kOnSQLite, 20},        {kOnSQLite, 14},       {kOnSQLite, 1},        {kOnSQLite, 49},
    {kOnMariaDB, 2},        {kOnMariaDB, 18},      {kOnMariaDB, 3},       {kOnSQLite, 7, true},
    {kOnMariaDB, 35, true}, {kOnMariaDB, 10, true}, {kOnSQLite, 2, true},  {kOnSQLite, 3, true},
    {kOnSQLite, 14, true},  {kOnSQLite, 24, true},
    {kOnSQLite, 11, true, true}, {kOnMariaDB, 1, true, true}, {kOnSQLite, 14, true, true},
    {kOnSQLite, 110, true, true},
    {kOnSQLite, 353, true, false, 150}, {kOnSQLite, 302, true, false, 150}, {kOnSQLite, 328, true, false, 150},
    {kOnMariaDB, 200, true, false, 150}, {kOnMariaDB, 214, true, false, 150},
};

TEST_P(RedownloadWalk, EachStatementTransactionHoldsWhatItsStatementSaysThroughEveryDownload) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) {
        // The seed given walks once on each engine, grown when MARAVEL_WALK_GROWS is set.
        const bool grows = qEnvironmentVariableIsSet("MARAVEL_WALK_GROWS");
        const WalkSeed* first = nullptr;
        for (const WalkSeed& w : kWalkSeeds)
            if (!first && w.on.engine == GetParam().on.engine && w.grows == grows) first = &w;
        if (!first || first->seed != GetParam().seed || GetParam().grows != grows)
            GTEST_SKIP() << "the seed given walks on each engine once";
        Walk(quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")),
             qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS")
                 ? qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS")
                 : 50);
        return;
    }
    Walk(GetParam().seed, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RedownloadWalk, ::testing::ValuesIn(kWalkSeeds),
                         [](const ::testing::TestParamInfo<WalkSeed>& info) {
                             return std::string(info.param.on.name) + "_seed" +
                                    std::to_string(info.param.seed) + (info.param.grows ? "_grows" : "") +
                                    (info.param.accounts ? "_accounts" : "");
                         });

} // namespace redownload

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
