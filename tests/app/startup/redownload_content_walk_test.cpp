// The re-download walk by what a statement transaction is: the broker's activity of one bank
// account over March and December, downloaded again and again under every name a statement may
// give it (FITIDs as issued, FITIDs the bank re-issues, no FITIDs at all) and in every format (OFX,
// QIF, the aggregator's CSV), opened in the run of its own year or, for December, the next year's,
// with Yes or No to its kept rows; rows ticked and posted, the tick's question answered Yes or No;
// the suite's user re-amounting, re-dating, voiding or booking by hand between loads; kept files
// given another user's copies of their lines as an earlier version kept them (no owners,
// statement's dates or FITIDs), as two users across the upgrade leave them.
// Its model knows each booking by the transaction it was made for, never by the program's names:
// transactions alike in day, amount and texts (two fees of one day) are one group, which a
// statement cannot tell apart. After every step:
// - a Post books no more of a group than what its statement gives and the books lack, beside
//   what the user said Yes to at a tick since the load (a booking changed by the suite's user is
//   in the books; a voided one is not);
// - a row that comes up ticked at the load is of a group the books do not hold whole;
// - rows ticked of a group the books hold nothing of, with no booking of its amount within the
//   matching's days nor of its day and direction in any year's books, are posted (as many as the
//   group holds);
// - every live booking of the journal is one the model knows (a Post's of its rows, or the
//   hand's), as the model says it is now;
// - no box or status says to tick a row and post it again, or names a booking of a row's whole
//   amount a part of it.
// The seeds marked `days` walk a wider world: a QIF or CSV dates each transaction its own day, 0 to
// 3 days from the OFX's (a check written days before it cleared, a transfer of a weekend, the
// year's last fee), each download covers days of its own, and now and then one transaction is
// downloaded alone (like transfers each alone in a download of their own).
// MARAVEL_WALK_CONTENT with MARAVEL_WALK_SEED=n walks that seed (MARAVEL_WALK_STEPS steps, 60 unless
// set; MARAVEL_WALK_DAYS walks the wider world; MARAVEL_WALK_TRACE prints each step,
// MARAVEL_WALK_TRACE_ROWS the rows each load shows).
#include "statement_content.h"

#include "engine/rows/statement_trn_key.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <map>
#include <set>

using namespace content;

namespace {

// The broker's activity: March (checks, one returned, transfers, like transfers of one day of
// two amounts, like fees of one day and amount) and late December.
const Trn kReal[] = {
    {"CHECK", -8250, QDate(2026, 3, 3), "CHK-1002", "Green Valley Grocers", 1002},
    {"CHECK", -104000, QDate(2026, 3, 4), "CHK-1003", "City Power and Light", 1003},
    {"CREDIT", 250000, QDate(2026, 3, 7), "X-0307-A", "Transfer from savings"},
    {"CREDIT", 7500, QDate(2026, 3, 7), "X-0307-B", "Transfer from savings"},
    {"CREDIT", 8250, QDate(2026, 3, 9), "RET-1002", "Transfer from savings"},
    {"CREDIT", 50000, QDate(2026, 3, 11), "XFER-0311", "Transfer from savings"},
    {"CREDIT", 120000, QDate(2026, 3, 12), "PAY-0312", "Interest on cash balance"},
    {"FEE", -750, QDate(2026, 3, 13), "FEE-0313-A", "Account maintenance fee"},
    {"FEE", -750, QDate(2026, 3, 13), "FEE-0313-B", "Account maintenance fee"},
    {"INT", 242, QDate(2026, 12, 28), "DEC-INT", "Interest on cash balance"},
    {"CREDIT", 250000, QDate(2026, 12, 29), "DEC-X-A", "Transfer from savings"},
    {"CREDIT", 7500, QDate(2026, 12, 29), "DEC-X-B", "Transfer from savings"},
    {"FEE", -1200, QDate(2026, 12, 30), "DEC-FEE", "Account maintenance fee"},
};
constexpr int kRealN = int(std::size(kReal));
// The days a QIF or CSV dates each one from the OFX's day (its own day: a check written before it
// cleared, a transfer made before a weekend).
const int kOwnDays[kRealN] = {-2, -3, 0, 0, -3, -1, -1, 0, 0, -1, 0, 0, 1};
constexpr int kFirstDecember = 9;
const char kWhichNewer[] = "Is this statement the newer one?";

// The group of a transaction: the first of those alike in day, amount and texts.
int GroupOf(int t) {
    for (int o = 0; o < t; ++o)
        if (kReal[o].day == kReal[t].day && kReal[o].cents == kReal[t].cents &&
            QString(kReal[o].name) == kReal[t].name && kReal[o].checkNo == kReal[t].checkNo)
            return o;
    return t;
}
int GroupSize(int g) {
    int n = 0;
    for (int t = 0; t < kRealN; ++t)
        if (GroupOf(t) == g) ++n;
    return n;
}

struct ContentSeed {
    db::Engine engine;
    quint32 seed;
    int steps = 60;
    bool days = false; // the wider world: own days, ranges of their own, transactions alone
};

// A booking of the journal as the model knows it.
struct Booking {
    int group = -1;    // the transaction it was made for (-1: none of the broker's)
    qint64 cents = 0;  // now, deposits up
    QDate date;        // now
    bool live = true;
    bool byHand = false;
    QDate booked;      // the day it was booked on, before the hand re-dated it
};
using BookingKey = std::pair<int, qint32>; // year, number

class ContentWalk : public ContentBooks, public ::testing::WithParamInterface<ContentSeed> {
protected:
    struct InBooks {
        qint64 cents = 0;
        QDate date;
        bool live = false;
    };
    // The journal's transactions of every year.
    std::map<BookingKey, InBooks> Journal() {
        std::map<BookingKey, InBooks> out;
        db::Recordset rs(SQLConnOfHand());
        rs.Open("SELECT Yr, Trans_No, Check_No, Amount, Trans_Date, Status FROM Transactions WHERE Entity_No = 1 AND "
                "Journal_No = 1");
        for (; !rs.Eof(); rs.MoveNext()) {
            const qint64 cents = std::llround(std::abs(rs.Value(3).toDouble()) * 100);
            out[{rs.Value(0).toInt(), rs.Value(1).toInt()}] = {
                rs.Value(2).toInt() < 0 ? cents : -cents,
                QDate::fromString(rs.Value(4).toString().left(10), Qt::ISODate), rs.Value(5).toInt() > 0};
        }
        return out;
    }
    db::Connection& SQLConnOfHand() { return Hand().Connection(); }

    // The group a review row stands for by its day (the OFX's or its own), amount and texts (-1:
    // none).
    int RowGroup(int r) const {
        const qint64 cents = std::llround((TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r)) * 100);
        const QDate day = TrnCellDate(ColDate, r);
        const QString name = GetTrnCell(ColRawName, r);
        for (int t = 0; t < kRealN; ++t)
            if ((kReal[t].day == day || (days_ && kReal[t].day.addDays(kOwnDays[t]) == day)) &&
                kReal[t].cents == cents && name.startsWith(kReal[t].name))
                return GroupOf(t);
        return -1;
    }
    // What the books hold of the group now: its live bookings a Post made (changed by the hand or
    // not), and those the hand booked while they are of its amount within the matching's days (the
    // hand's own booking changed is another transaction to the books).
    int LiveOf(int g) const {
        int n = 0;
        for (const auto& [key, b] : model_)
            if (b.group == g && b.live &&
                (!b.byHand || (b.cents == kReal[g].cents && std::abs(b.date.daysTo(kReal[g].day)) <= 7)))
                ++n;
        return n;
    }
    // A live booking of the journal of the day, direction and amount, in the matching's days (any
    // year, anyone's): the row may be it.
    bool LikeInBooks(int g) const {
        for (const auto& [key, b] : model_)
            if (b.live && b.cents == kReal[g].cents && std::abs(b.date.daysTo(kReal[g].day)) <= 7) return true;
        return false;
    }

    // Every live booking of the journal is the model's, as the model says it is now.
    QString CheckBooks() {
        const std::map<BookingKey, InBooks> books = Journal();
        for (const auto& [key, in] : books) {
            if (!in.live) continue;
            const auto it = model_.find(key);
            if (it == model_.end() && baseline_.count(key)) continue;
            if (it == model_.end())
                return QString("transaction %1 of %2 (%3 on %4) is in the books, booked for no row the walk posted")
                    .arg(key.second)
                    .arg(key.first)
                    .arg(Amount(in.cents), in.date.toString(Qt::ISODate));
            if (!it->second.live || it->second.cents != in.cents || it->second.date != in.date)
                return QString("transaction %1 of %2 is %3 on %4, the model says %5 on %6%7")
                    .arg(key.second)
                    .arg(key.first)
                    .arg(Amount(in.cents), in.date.toString(Qt::ISODate), Amount(it->second.cents),
                         it->second.date.toString(Qt::ISODate), it->second.live ? "" : " voided");
        }
        for (const auto& [key, b] : model_)
            if (b.live && (!books.count(key) || !books.at(key).live))
                return QString("transaction %1 of %2 is gone from the books").arg(key.second).arg(key.first);
        return QString();
    }
    QString CheckNoAdvice(int boxesFrom) {
        for (const QString& p : me_->prompter.prompts.mid(boxesFrom))
            if (p.contains("post it again")) return "a box advises posting again: " + p;
        if (ProgramUser::Main() && hands::LabelShows(ProgramUser::Main()->sbrPanel1).contains("post it again"))
            return "the status advises posting again";
        return QString();
    }
    // A booking of a row's whole amount is that transaction or another one, never a part of it
    // with a rest to split: no load's status, status or box names it so.
    QString CheckNoWholeAsPart(int boxesFrom) const {
        static const QRegularExpression part(
            "(^|\\(|; )transaction \\d+ of \\d\\d/\\d\\d/\\d{4} for ([\\d,]+\\.\\d\\d)( in the books of \\d{4})?, "
            "[^;]*?, may be a part of its statement transaction of ([\\d,]+\\.\\d\\d)");
        QStringList told = me_->prompter.prompts.mid(boxesFrom);
        told << status_;
        if (ProgramUser::Main()) told << hands::LabelShows(ProgramUser::Main()->sbrPanel1);
        for (const QString& t : told)
            for (auto it = part.globalMatch(t); it.hasNext();)
                if (const QRegularExpressionMatch m = it.next(); m.captured(2) == m.captured(4))
                    return "a booking of a row's whole amount is named a part of it: " + t;
        return QString();
    }

    // The model's word where the load asks which statement is newer and offers the third answer
    // (another transaction beside the booked one): two amounts of one day and texts are another
    // transaction where the broker's activity holds both as transactions of their own (the bank
    // here never corrects an amount). Any other such box is not the model's to answer.
    int AnswerWhichNewer(const QString& prompt) {
        if (!prompt.contains(kWhichNewer) || !prompt.contains("\nCancel: ")) return Answer(prompt);
        static const QRegularExpression line(
            "^    (\\d\\d/\\d\\d/\\d{4}) (.+): booked (-?[\\d,]+\\.\\d\\d) from .*; this statement (-?[\\d,]+\\.\\d\\d)");
        const auto cents = [](QString text) { return std::llround(text.remove(',').toDouble() * 100); };
        int lines = 0;
        for (const QString& l : prompt.split("\r\n")) {
            const QRegularExpressionMatch m = line.match(l);
            if (!m.hasMatch()) continue;
            ++lines;
            const QDate day = QDate::fromString(m.captured(1), "MM/dd/yyyy");
            const auto of = [&](qint64 amount) {
                for (int t = 0; t < kRealN; ++t)
                    if ((kReal[t].day == day || (days_ && kReal[t].day.addDays(kOwnDays[t]) == day)) &&
                        kReal[t].cents == amount && m.captured(2).startsWith(kReal[t].name))
                        return GroupOf(t);
                return -1;
            };
            const int booked = of(cents(m.captured(3))), given = of(cents(m.captured(4)));
            if (booked < 0 || given < 0 || booked == given) return Answer(prompt);
        }
        return lines > 0 ? int(vb::vbCancel) : Answer(prompt);
    }

    // ---- Steps.
    QString Download(QRandomGenerator& random) {
        const bool december = random.bounded(3) == 0;
        const Format format = std::array{Format::Ofx, Format::Ofx, Format::OfxNoIds, Format::Qif,
                                         Format::Csv}[random.bounded(5)];
        // The bank re-issues a FITID now and then.
        if (format == Format::Ofx && random.bounded(3) == 0) {
            const int t = int(random.bounded(kRealN));
            ++issues_[kReal[t].fitId];
        }
        std::vector<Trn> trns;
        for (int t = december ? kFirstDecember : 0; t < (december ? kRealN : kFirstDecember); ++t) {
            trns.push_back(kReal[t]);
            if (days_ && (format == Format::Qif || format == Format::Csv)) trns.back().day = kReal[t].day.addDays(kOwnDays[t]);
        }
        // One transaction alone now and then, in a download of its own.
        const bool alone = days_ && random.bounded(4) == 0;
        if (alone) trns = {trns[size_t(random.bounded(int(trns.size())))]};
        // Newest first at times.
        if (random.bounded(2)) std::reverse(trns.begin(), trns.end());
        QString base = QString(december ? "dec-" : "mar-") + FormatName(format);
        if (days_) {
            // Each download covers the month up to a day of its own.
            const QDate first(2026, december ? 12 : 3, 1);
            ++downloads_;
            EXPECT_NO_FATAL_FAILURE(CoverDays(first, first.addMonths(1).addDays(downloads_ - 1)));
            if (alone) base += "-one";
        }
        const bool nextYear = december && random.bounded(2);
        const int year = nextYear ? 2027 : 2026, month = december ? (nextYear ? 1 : 12) : 3;
        const bool keptYes = random.bounded(3) != 0;
        answers_ = {{"Load them instead", keptYes ? vb::vbYes : vb::vbNo},
                    {"Exit Maravel?", vb::vbNo},
                    {"undefined QIF Cat", vb::vbNo},
                    {"Write over them with the transactions shown?", vb::vbYes},
                    // Two like transactions of a day, each alone in its download, share their
                    // texts-and-place name: the program cannot tell the second from the first
                    // corrected and asks. The bank here never corrects an amount: a new one.
                    {"Is it a correction of ", vb::vbNo},
                    {"no longer checked:", vb::vbOK},
                    {"An archive of another statement of this name is there already", vb::vbOK},
                    {"This statement was downloaded again after it was archived", vb::vbOK},
                    {"were not used: they are in the books already", vb::vbOK},
                    {"was not used: it is in the books already", vb::vbOK},
                    {"Your changes to the transactions not posted were saved in", vb::vbOK}};
        const QString file = WriteIssued(base, format, trns, issues_);
        EXPECT_NO_FATAL_FAILURE(OpenIn(year, month, file));
        if (HasFatalFailure()) return "the load failed";
        yesSinceLoad_.clear();
        open_ = true;
        // Kept rows that hold the other user's copies of this user's lines: a transaction may
        // come up twice.
        withCopies_ = keptYes && earlierKept_.count(QFileInfo(file).completeBaseName() + ".unp");
        QString said = QString("%1 in %2/%3, kept %4").arg(file).arg(month).arg(year).arg(keptYes ? "Yes" : "No");
        if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE_ROWS"))
            for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
                fprintf(stderr, "  row %d: %s %s %s%s%s%s\n", r, qPrintable(GetTrnCell(ColRawName, r).left(16)),
                        qPrintable(TrnCellDate(ColDate, r).toString(Qt::ISODate)),
                        qPrintable(Amount(std::llround((TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r)) * 100))),
                        ReviewGrid().RowHiddenAt(r) ? " hidden" : "", IsRowMatched(r) ? " matched" : "",
                        IsRowPosted(r) ? " posted" : IsPostChecked(r) ? " ticked" : "");
        // A row that comes up ticked is of a group the books do not hold whole.
        for (int r : ProgramUser::ReviewRows()) {
            if (ReviewGrid().RowHiddenAt(r) || IsRowMatched(r) || !IsPostChecked(r)) continue;
            const int g = RowGroup(r);
            if (g >= 0 && LiveOf(g) >= GroupSize(g))
                failure_ = QString("row %1 (%2 %3 %4) comes up ticked, and the books hold its transaction%5")
                               .arg(r)
                               .arg(kReal[g].name, kReal[g].day.toString(Qt::ISODate), Amount(kReal[g].cents))
                               .arg(GroupSize(g) > 1 ? "s" : "");
        }
        return said;
    }

    QString TickAndPost(QRandomGenerator& random) {
        if (!open_ || !ProgramUser::Main()) return QString();
        std::map<int, int> before; // group -> live bookings before the Post
        for (int g = 0; g < kRealN; ++g)
            before[g] = LiveOf(g);
        std::vector<int> ticked;
        QStringList said;
        for (int r : ProgramUser::ReviewRows()) {
            if (ReviewGrid().RowHiddenAt(r) || IsRowMatched(r) || ReviewGrid().CellTypeAt(ColPost, r) != vb::CellTypeCheckBox)
                continue;
            const bool want = random.bounded(10) < 7;
            if (IsPostChecked(r) != want) {
                const bool yes = random.bounded(10) < 3;
                answers_.push_back({kAsks, yes ? vb::vbYes : vb::vbNo});
                const int asked = me_->prompter.Count(kAsks);
                EXPECT_NO_FATAL_FAILURE(Me().Tick(r));
                answers_.pop_back();
                if (me_->prompter.Count(kAsks) > asked && yes && IsPostChecked(r)) {
                    ++yesSinceLoad_[RowGroup(r)];
                    said << QString("row %1 Yes").arg(r);
                }
            }
            if (IsPostChecked(r)) ticked.push_back(r);
        }
        const std::map<BookingKey, InBooks> booksBefore = Journal();
        EXPECT_NO_FATAL_FAILURE(Me().Post());
        // What the Post booked, given to the rows it posted.
        std::vector<std::pair<int, qint64>> postedRows; // group, cents
        std::map<int, int> newOf;
        for (int r : ticked)
            if (IsRowPosted(r))
                postedRows.push_back(
                    {RowGroup(r), std::llround((TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r)) * 100)});
        for (const auto& [key, in] : Journal()) {
            if (!in.live || booksBefore.count(key)) continue;
            const qint64 cents = in.cents;
            auto it = std::find_if(postedRows.begin(), postedRows.end(),
                                   [cents](const std::pair<int, qint64>& p) { return p.second == cents; });
            if (it == postedRows.end()) {
                failure_ = QString("the Post booked transaction %1 of %2 (%3), for no row it posted")
                               .arg(key.second)
                               .arg(key.first)
                               .arg(Amount(in.cents));
                break;
            }
            model_[key] = {it->first, in.cents, in.date, true, false, in.date};
            if (it->first >= 0) ++newOf[it->first];
            postedRows.erase(it);
        }
        // Never more of a group than its statement gives and the books lack, beside the user's Yes.
        for (const auto& [g, n] : newOf) {
            const int allowed = std::max(0, GroupSize(g) - before[g]) + yesSinceLoad_[g];
            if (failure_.isEmpty() && n > allowed)
                failure_ = QString("the Post booked %1 %2 of %3 %4 while the books held %5 of %6 and the user said "
                                   "Yes %7 time(s)")
                               .arg(n)
                               .arg(kReal[g].name, Amount(kReal[g].cents), kReal[g].day.toString(Qt::ISODate))
                               .arg(before[g])
                               .arg(GroupSize(g))
                               .arg(yesSinceLoad_[g]);
        }
        // Rows ticked that nothing in the books may be are posted: as many of their group as it
        // holds (a kept line twice over is one transaction).
        // Of kept rows with the other user's copies, a copy is the transaction of the line it was
        // copied from: it carries that line's place among the like ones.
        std::map<int, int> tickedOf;
        std::map<int, std::set<int>> placesOf;
        for (int r : ticked)
            if (const int g = RowGroup(r); g >= 0) {
                if (!withCopies_ || placesOf[g].insert(mv::ReviewRowTrnPlace(r)).second) ++tickedOf[g];
            }
        for (const auto& [g, n] : tickedOf) {
            const int want = std::min(n, GroupSize(g));
            if (failure_.isEmpty() && before[g] == 0 && !LikeInBooksBefore(g, booksBefore) && newOf[g] < want)
                failure_ = QString("%1 row(s) of %2 %3 %4 were ticked, nothing in the books may be them, and %5 "
                                   "were posted")
                               .arg(n)
                               .arg(kReal[g].name, kReal[g].day.toString(Qt::ISODate), Amount(kReal[g].cents))
                               .arg(newOf[g]);
        }
        return QString("post of %1 row(s)%2").arg(ticked.size()).arg(said.isEmpty() ? "" : ", " + said.join(", "));
    }
    // A live booking the row may be, or may be a part or a corrected amount of: of its amount
    // within the matching's days, or of its day and direction.
    // Its day is the OFX's or, in a QIF or CSV of shifted days, its own; a booking's, the day it
    // has now or the day it was booked on (the books' record keeps that one).
    bool LikeInBooksBefore(int g, const std::map<BookingKey, InBooks>& books) const {
        const QDate own = days_ ? kReal[g].day.addDays(kOwnDays[g]) : kReal[g].day;
        const auto ofDay = [&](const QDate& d) { return d.isValid() && (d == kReal[g].day || d == own); };
        for (const auto& [key, in] : books) {
            const auto m = model_.find(key);
            const QDate booked = m != model_.end() ? m->second.booked : QDate();
            if (in.live && ((in.cents == kReal[g].cents && std::abs(in.date.daysTo(kReal[g].day)) <= 7) ||
                            ((ofDay(in.date) || ofDay(booked)) && (in.cents < 0) == (kReal[g].cents < 0))))
                return true;
        }
        return false;
    }

    QString HandChanges(QRandomGenerator& random) {
        std::vector<BookingKey> live;
        for (const auto& [key, b] : model_)
            if (b.live && b.group >= 0) live.push_back(key);
        if (live.empty()) return QString();
        const BookingKey key = live[size_t(random.bounded(int(live.size())))];
        Booking& b = model_[key];
        const QString at = QString(" WHERE Entity_No = 1 AND Yr = %1 AND Trans_No = %2").arg(key.first).arg(key.second);
        switch (random.bounded(3)) {
        case 0:
            Hand().Exec("UPDATE Transactions SET Status = 0" + at);
            b.live = false;
            return QString("hand voids %1 of %2").arg(key.second).arg(key.first);
        case 1:
            Hand().Exec("UPDATE Transactions SET Amount = Amount + 0.50" + at);
            b.cents += b.cents < 0 ? -50 : 50;
            return QString("hand re-amounts %1 of %2").arg(key.second).arg(key.first);
        default:
            b.date = b.date.addDays(1);
            Hand().Exec("UPDATE Transactions SET Trans_Date = '" + b.date.toString("yyyy-MM-dd") + "'" + at);
            return QString("hand re-dates %1 of %2").arg(key.second).arg(key.first);
        }
    }

    QString HandBooks(QRandomGenerator& random) {
        const int t = int(random.bounded(kRealN));
        const int year = t >= kFirstDecember && random.bounded(2) ? 2027 : 2026;
        const qint32 n = qint32(Hand().Scalar(
                             QString("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = %1")
                                 .arg(year))) +
                         1;
        const qint32 checkNo = kReal[t].cents > 0 ? -1 : kReal[t].checkNo;
        Hand().Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                            "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, %2, %3, 1, %4, "
                            "0, '%5', 2, %6, 0, 0, 0)")
                        .arg(n)
                        .arg(year)
                        .arg(year == 2026 ? kReal[t].day.month() : 1)
                        .arg(checkNo)
                        .arg(kReal[t].day.toString("yyyy-MM-dd"))
                        .arg(Amount(std::llabs(kReal[t].cents))));
        model_[{year, n}] = {GroupOf(t), kReal[t].cents, kReal[t].day, true, true, kReal[t].day};
        return QString("hand books %1 %2 as %3 of %4").arg(kReal[t].name, Amount(kReal[t].cents)).arg(n).arg(year);
    }

    // A kept file as two users across the upgrade left it: beside this user's lines, the other
    // user's of an earlier version, which kept no owner, statement's date, FITID, typed cells or
    // whole (every user loads them).
    QString EarlierVersionKept(QRandomGenerator& random) {
        // (The other user upgraded since: a file takes their lines once.)
        QStringList kept = QDir(dir_.filePath("Downloads")).entryList({"*.unp"}, QDir::Files, QDir::Name);
        kept.removeIf([&](const QString& name) { return earlierKept_.count(name); });
        if (kept.isEmpty()) return QString();
        const QString name = kept[int(random.bounded(int(kept.size())))];
        earlierKept_.insert(name);
        const QString path = dir_.filePath("Downloads/" + name);
        static const QRegularExpression marks("&?(owner|dated|fitid|typed|whole|rest)=[^&\"]*");
        QByteArray out, earlier;
        for (const QByteArray& line : Read(path).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.isEmpty()) continue;
            out += l + "\r\n";
            // (The other user's earlier version wrote no copies of copies: lines without an owner.)
            if (!l.contains("owner=")) continue;
            QByteArray copy = QString::fromUtf8(l).remove(marks).toUtf8();
            if (copy.startsWith("\xEF\xBB\xBF")) copy = copy.mid(3);
            earlier += copy + "\r\n";
        }
        if (earlier.isEmpty()) return QString();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return "cannot write " + name;
        f.write(out + earlier);
        return name + " with another user's lines of an earlier version";
    }

    void Walk(quint32 seed, int steps) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (const auto& [key, in] : Journal())
            baseline_.insert(key);
        QRandomGenerator random(seed);
        QStringList history;
        for (int step = 1; step <= steps; ++step) {
            const int boxes = me_ ? BoxCount() : 0;
            const int pick = int(random.bounded(100));
            QString what;
            if (pick < 35 || !open_)
                what = Download(random);
            else if (pick < 70)
                what = TickAndPost(random);
            else if (pick < 82)
                what = HandChanges(random);
            else if (pick < 90)
                what = HandBooks(random);
            else
                what = EarlierVersionKept(random);
            if (what.isEmpty()) continue;
            history << QString("%1: %2").arg(step).arg(what);
            if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE")) fprintf(stderr, "%s\n", qPrintable(history.last()));
            if (failure_.isEmpty()) failure_ = CheckBooks();
            if (failure_.isEmpty() && me_) failure_ = CheckNoAdvice(boxes);
            if (failure_.isEmpty() && me_) failure_ = CheckNoWholeAsPart(boxes);
            if (!failure_.isEmpty() || HasFailure()) {
                QStringList books;
                for (const auto& [key, b] : model_)
                    books << QString("  %1 of %2: %3 %4 %5%6%7")
                                 .arg(key.second)
                                 .arg(key.first)
                                 .arg(b.group >= 0 ? kReal[b.group].name : "-", Amount(b.cents),
                                      b.date.toString(Qt::ISODate), b.live ? "" : " voided", b.byHand ? " by hand" : "");
                ADD_FAILURE() << "the walk failed at seed " << seed << ", step " << step << ": "
                              << failure_.toStdString() << "\n"
                              << history.join("\n").toStdString() << "\nbookings:\n"
                              << books.join("\n").toStdString() << "\nboxes:\n"
                              << (me_ ? me_->prompter.prompts.mid(boxes).join("\n---\n").toStdString() : std::string());
                return;
            }
        }
    }

    std::map<QString, int> issues_;
    bool days_ = false;
    int downloads_ = 0;
    std::map<BookingKey, Booking> model_;
    std::set<BookingKey> baseline_; // the demo's own transactions, before the walk
    std::map<int, int> yesSinceLoad_;
    std::set<QString> earlierKept_; // the kept files the other user's earlier version wrote into
    bool withCopies_ = false;       // the rows loaded are kept ones beside such copies
    bool open_ = false;
    QString failure_;
};

// Each fails on the program that knew a statement transaction by its names alone:
// - SQLite 1 at step 19: the 82.50 returned check, booked from the OFX, booked again from a QIF;
// - SQLite 2 at step 8: a fee of the like fees held whole under another name came up ticked;
// - SQLite 14 at step 15: the box of refused rows said to tick a row and post it again while a
//   booking that may be it was held;
// - MariaDB 6 at step 15: December's fee booked twice in one Post, under two names.
const ContentSeed kContentSeeds[] = {
    {db::Engine::SQLite, 1},
    {db::Engine::SQLite, 2},
    {db::Engine::SQLite, 14},
    {db::Engine::MariaDB, 6},
    // The wider world: SQLite 1 failed at step 6 on the program that took an OFX without FITIDs
    // and a QIF a day apart for two transactions (the interest booked from the QIF came up ticked
    // in the OFX).
    {db::Engine::SQLite, 1, 60, true},
    {db::Engine::MariaDB, 2, 60, true},
    // SQLite 248 at step 19 and 174 at step 49: a kept 2,500.00 transfer beside another user's copy
    // of it was taken for the like 75.00 of its day at another amount, booked from a QIF in the
    // other year's books while its own booking there was changed or voided by the suite's user:
    // a box asked which statement is newer, neither answer booking it.
    {db::Engine::SQLite, 248, 60, true},
    {db::Engine::SQLite, 174, 60, true},
    // SQLite 368 at step 55: a kept 2,500.00 transfer, second of its day's like transfers, came up
    // ticked while the books held it, posted from a download where it was alone under the name of
    // the first (75.00) of that day.
    {db::Engine::SQLite, 368, 60, true},
    // SQLite 529 at step 34: of two like fees of one day, one booked from a statement and
    // re-amounted by the suite's user, the other booked by hand: the first took the hand's booking
    // and the second came up ticked.
    {db::Engine::SQLite, 529, 60, true},
    // SQLite 623 at step 13 (519 and 693 later): like transfers of one day, each alone in a QIF,
    // the 2,500.00 booked: the 75.00 was taken for it corrected, a box asking which statement is
    // newer, neither answer booking it.
    {db::Engine::SQLite, 519, 60, true},
    {db::Engine::SQLite, 623, 60, true},
    {db::Engine::SQLite, 693, 60, true},
    {db::Engine::MariaDB, 623, 60, true},
    // SQLite 850 at step 43: like transfers of one day, the 75.00 booked in 2026's books from a
    // download without FITIDs and again (told another) from the OFX, whose kept 2,500.00 opened in
    // the 2027 run was taken for the first 75.00 corrected: a box asked which statement is newer,
    // neither answer booking it.
    {db::Engine::SQLite, 850},
    // SQLite and MariaDB 891 at step 41: like transfers of one day, the 75.00 booked from a download
    // without FITIDs that listed it second; the OFX's kept file left holding another user's copy of
    // its line alone, as an earlier version kept it (no place): the copy came up ticked while the
    // books held it, and later (held) named its own booking a part of it with a rest to split.
    {db::Engine::SQLite, 891},
    {db::Engine::MariaDB, 891},
    // SQLite 2102 at step 10: a kept 2,500.00 transfer beside another user's copy of it as an
    // earlier version kept it was taken for one transaction of 5,000.00: both lines came up ticked
    // while the books held the transfer.
    {db::Engine::SQLite, 2102, 60, true},
    // SQLite 910 at step 38: a transfer of 2,500.00 the books held twice, each booking recorded
    // under a name of its own: the load and the tick named one of them, and after the tick's Yes
    // the Post refused the row, calling the other a part of it with a rest to split.
    {db::Engine::SQLite, 910},
    // SQLite and MariaDB 1386 at step 42: like transfers of one day, the 2,500.00 booked from the
    // month without FITIDs and the 75.00 from a download of it alone, both under the name of the
    // first place; the month again, newest first, gave the 75.00 that place: the 2,500.00 came up
    // ticked while the books held it.
    {db::Engine::SQLite, 1386, 60, true},
    {db::Engine::MariaDB, 1386, 60, true},
};

TEST_P(ContentWalk, EachTransactionIsBookedOnceWhateverItsStatementCallsIt) {
    const ContentSeed& p = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(p.engine));
    if (IsSkipped()) return;
    answers_.clear();
    Me().prompter.answer = [this](const QString& p) { return AnswerWhichNewer(p); };
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_CONTENT") && qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) {
        // The seed given walks once on each engine.
        const ContentSeed* first = nullptr;
        for (const ContentSeed& s : kContentSeeds)
            if (!first && s.engine == p.engine) first = &s;
        if (first->seed != p.seed) GTEST_SKIP() << "the seed given walks on each engine once";
        days_ = qEnvironmentVariableIsSet("MARAVEL_WALK_DAYS");
        Walk(quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")),
             qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS") ? qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS") : 60);
        return;
    }
    days_ = p.days;
    Walk(p.seed, p.steps);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ContentWalk, ::testing::ValuesIn(kContentSeeds),
                         [](const ::testing::TestParamInfo<ContentSeed>& info) {
                             return std::string(info.param.engine == db::Engine::MariaDB ? "MariaDB" : "SQLite") +
                                    "_seed" + std::to_string(info.param.seed) +
                                    (info.param.steps != 60 ? "_steps" + std::to_string(info.param.steps) : "") +
                                    (info.param.days ? "_days" : "");
                         });

} // namespace
