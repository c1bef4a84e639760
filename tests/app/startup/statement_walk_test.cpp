// A seeded walk over two demo statements by this window and the suite's user beside it (a
// connection of its own that books statement transactions, whole or in parts, on their day or a
// day or two later to the payee their row shows, and deletes what it booked): loads, sorts, splits, posts of some rows or all,
// the books read again, memos typed, saves on close. After every step, of every statement
// transaction, the books hold what was booked since the statement was loaded up to its amount
// and its shares, no more; after every close, the kept file holds each row typed on and not in
// the books once. MARAVEL_WALK_SEED=n walks with that seed instead (MARAVEL_WALK_STEPS steps,
// 60 unless set).
#include "kept_rows.h"

#include "engine/trn_matching.h"
#include "platform/grid/flex_grid.h"
#include "platform/vb/vb_number.h"
#include "splits/frmMVSplit.h"

#include <QDate>
#include <QRandomGenerator>

#include <cmath>
#include <iterator>
#include <map>
#include <set>

using namespace mv;
using namespace keptrows;

namespace {

// A statement transaction as the demo's statements give it.
struct StatementTrn {
    int statement;   // index in kFiles
    const char* name; // how its row's name begins
    QDate date;
    bool deposit;
    qint64 cents;
    int memoType;    // 14 a sale, 7 a buy, 0 neither
    double shares;
};

const char* const kFiles[] = {"fx031526", "fx031826"};
const StatementTrn kTrns[] = {
    {0, "Transfer from savings", QDate(2026, 3, 2), true, 250000, 0, 0},
    {0, "Quarterly dividend", QDate(2026, 3, 10), true, 4250, 0, 0},
    {0, "Interest on cash balance", QDate(2026, 3, 13), true, 317, 0, 0},
    {0, "Account maintenance fee", QDate(2026, 3, 14), false, 1200, 0, 0},
    {1, "Bought Umbrella", QDate(2026, 3, 18), false, 50500, 7, 20},
    {1, "Sold ACME", QDate(2026, 3, 19), true, 299500, 14, 50},
    {1, "Interest on cash balance", QDate(2026, 3, 20), true, 125, 0, 0},
};
constexpr int kTrnCount = int(std::size(kTrns));

class StatementWalk : public KeptRowsOnEngine {
protected:
    QString Ofx(int s) const { return Downloads(QString(kFiles[s]) + ".ofx"); }
    QString Unp(int s) const { return Downloads(QString(kFiles[s]) + ".unp"); }

    // What the books hold of each statement transaction since the statement was loaded: the
    // hand's bookings by what it booked them for, this window's by their day and side.
    struct Held {
        qint64 cents = 0;
        double shares = 0;
    };
    std::vector<Held> HeldSinceLoad() {
        std::vector<Held> held(kTrnCount);
        db::Recordset rs(Books());
        rs.Open(QString("SELECT t.Trans_No, t.Check_No, t.Amount, t.Trans_Date, COALESCE(m.Qty, 0), "
                        "COALESCE(m.Memo_Type, 0) FROM Transactions t LEFT JOIN Memos m ON m.Entity_No = t.Entity_No "
                        "AND m.Yr = t.Yr AND m.Memo_No = t.InvMemo_No AND t.InvMemo_No > 0 WHERE t.Entity_No = 1 AND "
                        "t.Yr = 2026 AND t.Journal_No = 1 AND t.Status > 0 AND t.Trans_No > %1")
                    .arg(since_));
        for (; !rs.Eof(); rs.MoveNext()) {
            const qint32 no = rs.Value(0).toInt();
            const bool deposit = rs.Value(1).toInt() < 0;
            const QDate day = QDate::fromString(rs.Value(3).toString().left(10), Qt::ISODate);
            int of = -1;
            qint64 cents = std::llround(std::abs(rs.Value(2).toDouble()) * 100);
            if (const auto it = hand_.find(no); it != hand_.end()) {
                of = it->second.trn;
                cents = it->second.cents;
            } else {
                for (int t = 0; t < kTrnCount; ++t)
                    if (kTrns[t].date == day && kTrns[t].deposit == deposit) of = t;
            }
            if (of < 0) continue;
            held[size_t(of)].cents += cents;
            if (rs.Value(5).toInt() == kTrns[of].memoType && kTrns[of].memoType != 0)
                held[size_t(of)].shares += std::abs(rs.Value(4).toDouble());
        }
        return held;
    }
    QString CheckBooks() {
        const std::vector<Held> held = HeldSinceLoad();
        for (int t = 0; t < kTrnCount; ++t) {
            if (held[size_t(t)].cents > kTrns[t].cents)
                return QString("%1 holds %2 cents of %3").arg(kTrns[t].name).arg(held[size_t(t)].cents).arg(kTrns[t].cents);
            if (held[size_t(t)].shares > kTrns[t].shares + 1e-9)
                return QString("%1 holds %2 shares of %3").arg(kTrns[t].name).arg(held[size_t(t)].shares).arg(kTrns[t].shares);
        }
        return QString();
    }

    qint32 Next(const QString& column, const QString& table) {
        return qint32(BooksScalar(QString("SELECT COALESCE(MAX(%1), 0) FROM %2 WHERE Entity_No = 1 AND Yr = 2026")
                                      .arg(column, table))) +
               1;
    }
    // The suite's user books what is left of a statement transaction of the loaded statement, or
    // a part of it, on its day or a day or two later.
    QString HandBooks(QRandomGenerator& random) {
        std::vector<int> open;
        const std::vector<Held> held = HeldSinceLoad();
        for (int t = 0; t < kTrnCount; ++t)
            if (kTrns[t].statement == loaded_ && held[size_t(t)].cents < kTrns[t].cents) open.push_back(t);
        if (open.empty()) return QString();
        const int t = open[random.bounded(int(open.size()))];
        const StatementTrn& trn = kTrns[t];
        const qint64 rest = trn.cents - held[size_t(t)].cents;
        const bool whole = random.bounded(2) == 0 || rest < 2;
        qint64 cents = whole ? rest : 1 + random.bounded(int(rest - 1));
        double shares = 0;
        if (trn.memoType == 14) {
            const double restShares = trn.shares - held[size_t(t)].shares;
            if (restShares < 1) return QString();
            shares = whole ? restShares : 1 + random.bounded(int(restShares));
            cents = std::min(rest, qint64(std::llround(double(trn.cents) * shares / trn.shares)));
        }
        const int later = random.bounded(3);
        const QString day = trn.date.addDays(later).toString(Qt::ISODate);
        // A sale is booked at its share of the amount, or on its day at the price before
        // commission (on another day, at another amount, it is another sale of the security).
        const qint64 amount =
            shares > 0 && later == 0 && random.bounded(2) == 0 ? qint64(std::llround(shares * 6000)) : cents;
        // The payee the statement's row shows, as the hand picks it.
        int payNo = 0;
        for (int r = 1; r <= ReviewGrid().DataRowCnt() && payNo == 0; ++r)
            if (GetTrnCell(ColRawName, r).startsWith(trn.name) || GetTrnCell(ColRawComment, r).startsWith(trn.name))
                payNo = int(vb::Val(GetTrnCell(ColPayNo, r)));
        const qint32 no = Next("Trans_No", "Transactions");
        qint32 memo = 0;
        if (shares > 0) {
            memo = Next("Memo_No", "Memos");
            BooksExecute(QString("INSERT INTO Memos (Entity_No, Memo_No, Yr, Memos, Qty, Memo_Type, Inv_Trans, "
                                 "Tax_Basis, Memo_Ptr) VALUES (1, %1, 2026, 'Sold Qty', %2, 14, 0, 0, 0)")
                             .arg(memo)
                             .arg(-shares));
            const qint32 lot = qint32(
                BooksScalar("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'ACME Corp Lot 2024'"));
            BooksExecute(QString("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, "
                                 "Amount, Dis_Ptr) VALUES (1, 0, 2026, %1, 1, %2, %3, 0)")
                             .arg(no)
                             .arg(lot)
                             .arg(QString::number(-double(amount) / 100, 'f', 2)));
        }
        BooksExecute(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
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
        BooksExecute(QString("DELETE FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(it->first));
        const QString what = QString("the hand deletes %1").arg(it->first);
        hand_.erase(it);
        return what;
    }

    // The shown rows neither posted nor matched.
    static std::vector<int> OpenRows() {
        std::vector<int> rows;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowPosted(r) && !IsRowMatched(r)) rows.push_back(r);
        return rows;
    }
    static int OpenRowNamed(const QString& name) {
        for (int r : OpenRows())
            if (GetTrnCell(ColRawName, r).startsWith(name) || GetTrnCell(ColRawComment, r).startsWith(name)) return r;
        return 0;
    }
    static int RowsNamed(const QString& name) {
        int n = 0;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith(name) || GetTrnCell(ColRawComment, r).startsWith(name)) ++n;
        return n;
    }
    // The trades given the broker as payee, and the sale unsplit a lot of its own.
    void PrepareTrades() {
        frmMVTrn* w = Main();
        for (const char* name : {"Bought Umbrella", "Sold ACME"})
            if (const int r = OpenRowNamed(name); r > 0 && GetTrnCell(ColPayee, r).trimmed().isEmpty())
                programtest::TypeIntoBox(w, w->cboPayee, r, ColPayee, "Demo Brokerage");
        if (const int sale = OpenRowNamed("Sold ACME"); sale > 0 && RowsNamed("Sold ACME") == 1 &&
                                                        GetTrnCell(ColAccount, sale).trimmed().isEmpty())
            programtest::TypeIntoBox(w, w->cboAccount, sale, ColAccount, "ACME Corp Lot 2025");
    }

    QString Load(QRandomGenerator& random) {
        const int s = random.bounded(2);
        // A Post of every row archives the statement: the download is put back.
        if (!QFile::exists(Ofx(s))) QFile::copy(dir_.filePath("originals/" + QString(kFiles[s]) + ".ofx"), Ofx(s));
        since_ = qint32(BooksScalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026"));
        KeptRowsRun::Load(Ofx(s));
        loaded_ = s;
        if (s == 1) PrepareTrades();
        return QString("load %1").arg(kFiles[s]);
    }
    QString Sort(QRandomGenerator& random) {
        const int cols[] = {ColDeposit, ColCharge, ColDate, ColMemo};
        const int col = cols[random.bounded(4)];
        hands::ClickCell(Main()->grdMVTrn, 0, col - 1);
        hands::ChooseInNextPopup("Sort");
        hands::RightClickCell(Main()->grdMVTrn, 0, col - 1);
        hands::Settle();
        return QString("sort on %1").arg(col);
    }
    QString Split(QRandomGenerator& random) {
        frmMVTrn* w = Main();
        if (loaded_ == 0) {
            const int transfer = OpenRowNamed("Transfer from savings");
            if (transfer == 0 || RowsNamed("Transfer from savings") != 1) return QString();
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
        const int sale = OpenRowNamed("Sold ACME");
        if (sale == 0 || RowsNamed("Sold ACME") != 1) return QString();
        const char* method = random.bounded(2) ? "FIFO" : "LIFO";
        hands::WhenShown("frmMVSplitSecActList", [method](QWidget* window) {
            hands::ClickButton(window, method);
            if (!hands::ClickButton(window, "OK")) hands::ClickButton(window, "Cancel");
        });
        hands::ClickCell(w->grdMVTrn, sale - 1, ColDate - 1);
        hands::ClickMenu(w, "Tools|Split Transaction...");
        hands::Show(w);
        return QString("split the sale %1").arg(method);
    }
    QString Post(QRandomGenerator& random) {
        frmMVTrn* w = Main();
        const bool all = random.bounded(3) == 0;
        QStringList ticked;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
            if (ReviewGrid().RowHiddenAt(r) || ReviewGrid().CellTypeAt(ColPost, r) != vb::CellTypeCheckBox) continue;
            const bool tick = !IsRowPosted(r) && !IsRowMatched(r) && (all || random.bounded(2) == 0);
            if (IsPostChecked(r) != tick) hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1);
            if (IsPostChecked(r)) ticked << GetTrnCell(ColRawName, r).left(12) + " " + GetTrnCell(ColDeposit, r) + GetTrnCell(ColCharge, r);
        }
        if (ticked.isEmpty()) return QString();
        hands::ClickMenu(w, "File|mnuFilePost");
        hands::Show(w);
        return "post " + ticked.join(", ");
    }
    QString Memo(int step, QRandomGenerator& random) {
        const std::vector<int> rows = OpenRows();
        if (rows.empty()) return QString();
        const int r = rows[size_t(random.bounded(int(rows.size())))];
        const QString memo = QString("W%1x%2").arg(seed_).arg(step);
        TypeMemo(Main(), r, memo);
        return QString("memo %1 on %2").arg(memo, GetTrnCell(ColRawName, r));
    }
    // File > Close: each memo on a row neither posted nor matched is kept once, unless the books
    // hold all of the row's statement transaction (the save may find it booked and leave it out).
    QString Close() {
        std::map<QString, int> expected;
        std::set<QString> mayGo;
        const std::vector<Held> held = HeldSinceLoad();
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
            const QString memo = GetTrnCell(ColMemo, r).trimmed();
            if (!memo.startsWith(QString("W%1x").arg(seed_)) || IsRowPosted(r) || IsRowMatched(r)) continue;
            ++expected[memo];
            for (int t = 0; t < kTrnCount; ++t)
                if (kTrns[t].statement == loaded_ && held[size_t(t)].cents >= kTrns[t].cents &&
                    (GetTrnCell(ColRawName, r).startsWith(kTrns[t].name) ||
                     GetTrnCell(ColRawComment, r).startsWith(kTrns[t].name)))
                    mayGo.insert(memo);
        }
        const int s = loaded_;
        Restart();
        loaded_ = -1;
        const QString kept = QString::fromUtf8(Read(Unp(s)));
        for (const auto& [memo, n] : expected)
            if (kept.count("31=" + memo) != n && !(mayGo.count(memo) && kept.count("31=" + memo) < n))
                return QString("close: the kept file holds %1 %2 times, not %3").arg(memo).arg(kept.count("31=" + memo)).arg(n);
        return QString();
    }

    void Walk(quint32 seed, int steps) {
        seed_ = seed;
        QRandomGenerator random(seed);
        QDir().mkpath(dir_.filePath("originals"));
        for (const char* f : kFiles)
            QFile::copy(Downloads(QString(f) + ".ofx"), dir_.filePath("originals/" + QString(f) + ".ofx"));
        prompter_.answer = [](const QString& prompt) {
            if (prompt.contains(kOffer) || prompt.contains(kWriteOver)) return int(vb::vbYes);
            if (prompt.contains("More sold than held")) return int(vb::vbNo);
            return 0;
        };
        const bool trace = qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE");
        for (int step = 1; step <= steps; ++step) {
            QString what;
            QString failure;
            if (loaded_ < 0) {
                what = Load(random);
            } else {
                switch (random.bounded(9)) {
                case 0: what = Sort(random); break;
                case 1: what = Split(random); break;
                case 2:
                case 3: what = Post(random); break;
                case 4:
                case 5: what = HandBooks(random); break;
                case 6: what = random.bounded(2) ? HandDeletes(random) : (MatchTransactions(0), QString("match again")); break;
                case 7: what = Memo(step, random); break;
                default:
                    what = "close";
                    failure = Close();
                    break;
                }
            }
            if (what.isEmpty()) continue;
            if (trace) fprintf(stderr, "step %d: %s\n", step, qPrintable(what));
            if (failure.isEmpty()) failure = CheckBooks();
            if (HasFatalFailure() || !failure.isEmpty() || HasFailure()) {
                ADD_FAILURE() << "the walk failed at step " << step << " (" << what.toStdString()
                              << "): " << failure.toStdString() << " (seed " << seed << ", MARAVEL_WALK_SEED=" << seed
                              << " to walk it again)";
                return;
            }
        }
    }

    quint32 seed_ = 0;
    int loaded_ = -1;   // the statement in the window, -1 none
    qint32 since_ = 0;  // the highest transaction number when it was loaded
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
        const int steps = qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS") ? qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS") : 60;
        Walk(quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")), steps);
        return;
    }
    Walk(GetParam().engine == db::Engine::SQLite ? 11u : 2026u, 60);
}

TEST_P(StatementWalk, NoStatementTransactionIsBookedBeyondItsAmountOrShares_SecondSeed) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) GTEST_SKIP() << "the seed given walks in the first case";
    Walk(GetParam().engine == db::Engine::SQLite ? 317u : 7u, 60);
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementWalk, ::testing::Values(kOnSQLite, kOnMariaDB), EngineParamName);
