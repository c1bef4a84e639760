#pragma once
// The re-download walk's run: its steps and the rules it holds the program to after each (its
// broker, statements and model in redownload_walk.h).
#include "redownload_walk.h"
#include "engine/review/review_view.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/record/trn_matching.h"
#include "platform/grid/flex_grid.h"
#include "platform/ini/profile.h"
#include "splits/frmMVSplit.h"
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cmath>
#include <map>
#include <set>

using namespace mv;
using namespace keptrows;

namespace redownload {

class RedownloadWalk : public ::testing::TestWithParam<WalkSeed>, public KeptRowsRun {
protected:
    void SetUp() override {
        if (GetParam().on.engine == db::Engine::MariaDB &&
            !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_NO_FATAL_FAILURE(StartFolder(GetParam().on.engine));
        // The walk books a statement's rows in the run of another year on purpose.
        prompter_.postIntoAnotherYear = vb::vbYes;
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
            // The like transfers: by the FITID the row carries, else by its place among them (the
            // walk judges what their day holds together).
            if (t == kLikeA && cents == kBroker[t].cents) {
                // The FITID the statement gives a row tells first: the corrected one's row of its
                // first amount is what is held of it, a line.
                const QString id = ReviewRowOwnId(r);
                const bool corrected = shown_[size_t(kLikeB)] && *shown_[size_t(kLikeB)] != cents;
                if (id.startsWith("LIKE-B")) return {kLikeB, corrected};
                if (id.startsWith("LIKE-")) return {kLikeA, false};
                // The corrected one is the other.
                if (corrected) return {kLikeA, false};
                return {ReviewRowTrnPlace(r) == 2 ? kLikeB : kLikeA, false};
            }
            // The deposit corrected to its 70.00 line: a whole row only in a statement giving that.
            if (t == kLess && cents != kBroker[t].cents && shown_[size_t(t)] != cents) {
                for (const auto& s : kBroker[t].splits)
                    if (s[0] == cents || s[1] == cents) return {t, true};
            }
            // A row the statement gives whole shows its amount there: another, though an earlier
            // statement gave that (0.40 offered, the difference of 0.80 to the 0.40 held), is a line.
            const bool other = reopens_ && stands_[size_t(t)] && cents != *stands_[size_t(t)];
            if (!other && wholes_[size_t(t)].count(cents)) return {t, false};
            for (const auto& s : kBroker[t].splits)
                if (s[0] != 0 && (s[0] == cents || s[1] == cents)) return {t, true};
            // What the program offers of a corrected amount: the difference, or what is held.
            if (Corrects(t)) return {t, true};
        }
        return {-1, false};
    }
    // A transaction whose amount the broker corrects: the program may offer the difference.
    bool Corrects(int t) const {
        return t == kCorrected || (reopens_ && (t == kLikeB || t == kLess || t == kDecInt));
    }
    qint64 Held(int t) const {
        qint64 held = 0;
        for (const Booked& b : booked_)
            if (b.trn == t) held += b.cents;
        return held;
    }
    // What the books hold of it no longer says what was booked for the statement as shown.
    // `otherIds`: a booking recorded under an ID this load does not give it counts too (whether a
    // box must name it before a Post; not whether the books hold it).
    bool Disputed(int t, bool datesToo = true, bool otherIds = true) const {
        // A part or the whole recorded under an ID this load does not give it (the bank re-issued
        // its FITID, or the statement comes without FITIDs) may be a part of it, or of a like one of
        // its day and amount: asked about, never booked beside in silence.
        const std::optional<QString> id = IdShown(t);
        for (const Booked& b : booked_)
            if (b.trn == t && (b.amountChanged || (datesToo && b.dateChanged) ||
                               (!Corrects(t) && !reopens_ && b.trnCents != shown_[size_t(t)].value_or(b.trnCents)) ||
                               // A booking of 0.00 under another ID holds nothing to ask about
                               // (unless the hand changed it, above).
                               (otherIds && b.recorded && id && *id != b.id && !SameByTexts(b, *id) && b.cents != 0 &&
                                !LikeOneBeyond(t, b.id))))
                return true;
        return false;
    }
    // What was booked for the transaction under an own ID this load does not give it was its whole
    // at another amount, beyond the one shown: a like transaction of its day alone in an earlier
    // download looks the same (a FITID of its own, its own amount), so the program may take this one
    // for a new like one and book it beside, with no box (nothing books beyond its whole: that
    // booking is no part of it), unless the statement is the one it was booked from, given again.
    // The walks that reopen only.
    bool LikeOneBeyond(int t, const QString& id) const {
        const std::optional<QString> shownId = IdShown(t);
        const qint64 shown = shown_[size_t(t)].value_or(0);
        if (!reopens_ || !shownId || shownId->isEmpty() || id.isEmpty() || *shownId == id || shown == 0)
            return false;
        qint64 held = 0, whole = 0;
        for (const Booked& b : booked_)
            if (b.trn == t && b.id == id) {
                // The same statement given again may give it corrected: asked about.
                if (b.amountChanged || b.dateChanged || !b.statement.isValid() || b.statement == loadedDate_)
                    return false;
                held += b.cents;
                whole = b.trnCents;
            }
        return held == whole && whole != shown && (whole < 0) == (shown < 0) && std::llabs(whole) > std::llabs(shown);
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
            if (id && (*id == b.id || SameByTexts(b, *id))) continue;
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
    // A load with FITIDs and one without name a transaction alike by its texts and place where it
    // is alone of its look (account, day, texts) both when booked and in the load: the record
    // carries both names. Among like ones a place is the order of one download, which another
    // may give otherwise.
    bool SameByTexts(const Booked& b, const QString& shownId) const {
        return (shownId.isEmpty() != b.id.isEmpty()) && b.alone && AloneShown(b.trn);
    }
    // Alone of its look in the statement the rows stand for: its rows shown, and of kept rows the
    // like ones their statement held that were posted since.
    bool AloneShown(int t) const {
        if (likes_[size_t(t)] > 1) return false;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
            const int other = RowTrn(r).first;
            if (other >= 0 && other != t && AccountOf(other) == AccountOf(t) &&
                kBroker[other].date == kBroker[t].date && QString(kBroker[other].name) == kBroker[t].name)
                return false;
        }
        return true;
    }
    // The FITID the grid's rows of the transaction carry ("" none); nothing when it has no row.
    std::optional<QString> IdShown(int t) const {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (RowTrn(r).first == t) return ReviewRowOwnId(r);
        return std::nullopt;
    }
    // A booking the record holds for another transaction: never the matching's for this one. The
    // books number their transactions per year: the next year's number 2 is not this year's.
    bool OwnedByAnother(qint32 no, int year, int t) const {
        for (const Booked& b : booked_)
            if (b.no == no && b.year == year && b.trn != t && b.recorded && !b.amountChanged && !b.dateChanged &&
                !LikeOnesGuess(b, t))
                return true;
        return false;
    }
    // A like transfer's booking posted from a load without FITIDs: the walk told it from the other
    // by its place only, and either may be it (their day is judged whole).
    bool LikeOnesGuess(const Booked& b, int t) const {
        const bool likes = (t == kLikeA || t == kLikeB) && (b.trn == kLikeA || b.trn == kLikeB);
        return reopens_ && likes && b.id.isEmpty();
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
        int year = 2026;
    };
    // The live bookings of the register in every year's books numbered after `since` (the newest
    // number of each year before).
    std::vector<InBooks> BooksAfter(const std::map<int, qint32>& since = {}) {
        std::vector<InBooks> found;
        db::Recordset rs(Books());
        rs.Open(QString("SELECT Trans_No, Check_No, Amount, Trans_Date, Account_No, Yr FROM Transactions WHERE "
                        "Entity_No = 1 AND Journal_No = %1 AND Status > 0 ORDER BY Yr, Trans_No")
                    .arg(kAccounts[acct_].journal));
        for (; !rs.Eof(); rs.MoveNext()) {
            const int year = rs.Value(5).toInt();
            if (since.count(year) && rs.Value(0).toInt() <= since.at(year)) continue;
            const qint64 cents = std::llround(std::abs(rs.Value(2).toDouble()) * 100);
            found.push_back({rs.Value(0).toInt(), rs.Value(1).toInt() < 0 ? cents : -cents,
                             QDate::fromString(rs.Value(3).toString().left(10), Qt::ISODate),
                             rs.Value(4).toInt(), year});
        }
        return found;
    }
    std::map<int, qint32> MaxTransNo() {
        std::map<int, qint32> newest;
        db::Recordset rs(Books());
        rs.Open("SELECT Yr, MAX(Trans_No) FROM Transactions WHERE Entity_No = 1 GROUP BY Yr");
        for (; !rs.Eof(); rs.MoveNext())
            newest[rs.Value(0).toInt()] = rs.Value(1).toInt();
        return newest;
    }

    // A matched row the books do not hold: the matching pairs a booking of its amount within
    // the match days, a deposit with one day's deposits adding up to it, and a transaction with
    // what was booked for it when that makes up its amount as the statement gives it.
    QString CheckMatched() {
        const std::vector<InBooks> books = BooksAfter();
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
            if (IsRowPosted(r) || !IsRowMatched(r)) continue;
            const auto [t, line] = RowTrn(r);
            if (t < 0 || decided_.count(t)) continue;
            const qint64 cents = RowCents(r);
            const QDate day = TrnCellDate(ColDate, r);
            // What was booked for it makes up its amount: the books hold it, under whatever name it
            // was booked.
            if (!Disputed(t, false, false) && Held(t) == shown_[size_t(t)].value_or(0)) continue;
            // An older statement's row, its transaction booked from a newer one.
            if (NewerBooked(t)) continue;
            // The line of what is held of a corrected amount, matched with what is held.
            if (Corrects(t) && Held(t) != 0 && cents == Held(t)) continue;
            bool paired = false;
            std::map<QDate, std::vector<qint64>> deposits;
            for (const InBooks& b : books) {
                if (std::abs(b.date.daysTo(day)) > 7 || OwnedByAnother(b.no, b.year, t)) continue;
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
            if (!box.contains("by another user or program") &&
                !(reopens_ && box.contains("by another user or another copy")))
                continue;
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
            if (reopens_) how += Corrections(random, shape);
            shape.issues = issues_;
        }
        if (reopens_) shape.server = QDate(2026, 3, 16).addDays(downloads_++);
        lastTo_ = shape.to;
        Amounts given = broker_;
        for (int t = 0; t < kN; ++t)
            if (AccountOf(t) != 0 || kBroker[t].date < shape.from || kBroker[t].date > shape.to)
                given[size_t(t)].reset();
        if (!Write(name, {shape.server, given, Statement(given, newestFirst, shape)})) return "cannot write";
        acct_ = 0;
        const int boxes = int(prompter_.prompts.size());
        KeptRowsRun::Load(Downloads(name + ".ofx"));
        // Kept rows loaded instead give the interest as the statement they were kept from did:
        // whole, or the lines left of it beside what is held; and rows of the days this download
        // leaves out as an earlier one of the name gave them.
        shown_ = given;
        if (reopens_) return Loaded(name, boxes, "download " + name + how);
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
        NoteLikes(name, boxes);
        TraceRows();
        loaded_ = name;
        QStringList amounts;
        for (int t = 0; t < kFirstReopen; ++t)
            amounts << (shown_[size_t(t)] ? Money(*shown_[size_t(t)]) : QString("-"));
        return QString("download %1 (%2%3%4), %5 to kept rows: %6")
            .arg(name, newestFirst ? "newest first" : "in order", broker_[4] ? ", the new transfer" : "", how,
                 keptYes_ ? "Yes" : "No", amounts.join(' '));
    }
    // ---- older statements, corrections and the next year's run ----
    // A statement as a download gave it: its own date, what it gives each transaction, its file.
    struct Given {
        QDate date;
        Amounts amounts{};
        QByteArray bytes;
    };
    // The broker's corrections before a download of the walks that reopen: the second like
    // transfer by 0.40, the deposit split 30 + 70 to what is left of it once a part is booked, a
    // booked interest to 0.00; and at times one of the like transfers' FITIDs re-issued.
    QString Corrections(QRandomGenerator& random, const Shape& shape) {
        QString how;
        if (random.bounded(4) == 0) {
            *broker_[size_t(kLikeB)] += 40;
            how += ", the like transfer corrected to " + Money(*broker_[size_t(kLikeB)]);
        }
        const qint64 part = Held(kLess);
        if (broker_[size_t(kLess)] == kBroker[kLess].cents && (part == 3000 || part == 7000) &&
            !HandChanged(kLess) && shape.from <= kBroker[kLess].date && kBroker[kLess].date <= shape.to) {
            broker_[size_t(kLess)] = kBroker[kLess].cents - part;
            how += QString(", the deposit corrected to %1 (the old less the %2 booked)")
                       .arg(Money(*broker_[size_t(kLess)]), Money(part));
        }
        if (Held(kCorrected) != 0 && *broker_[size_t(kCorrected)] != 0 && random.bounded(6) == 0) {
            broker_[size_t(kCorrected)] = 0;
            how += ", the interest corrected to 0.00";
        }
        if (random.bounded(4) == 0) {
            const int t = random.bounded(2) ? kLikeA : kLikeB;
            ++issues_[size_t(t)];
            how += QString(", %1 re-issued").arg(kBroker[t].fitid);
        }
        return how;
    }
    // The statement written under its name, as a download leaves it.
    bool Write(const QString& name, const Given& given) {
        QFile f(Downloads(name + ".ofx"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(given.bytes) < 0) return false;
        f.close();
        files_[name] = given;
        for (int t = 0; t < kN; ++t)
            if (given.amounts[size_t(t)]) {
                wholes_[size_t(t)].insert(*given.amounts[size_t(t)]);
                if (!newest_[size_t(t)].isValid() || given.date > newest_[size_t(t)]) {
                    newest_[size_t(t)] = given.date;
                    whole_[size_t(t)] = given.amounts[size_t(t)];
                }
            }
        return true;
    }
    // After a load of the walks that reopen: the statement the rows stand for is the file's, or,
    // with Yes to the kept rows, the one they were kept from (its date and amounts).
    QString Loaded(const QString& name, int boxesBefore, const QString& what) {
        loadBoxes_ = boxesBefore;
        loadStatus_ = hands::LabelShows(Main()->sbrPanel1);
        bool offered = false;
        for (const QString& box : prompter_.prompts.mid(boxesBefore))
            offered = offered || box.contains(kOffer);
        const bool kept = offered && keptYes_ && keptFrom_.count(name);
        const Given& from = kept ? keptFrom_.at(name) : files_.at(name);
        loadedDate_ = from.date;
        shown_ = from.amounts;
        stands_ = from.amounts;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (const int t = RowTrn(r).first; t >= 0 && !shown_[size_t(t)])
                shown_[size_t(t)] = whole_[size_t(t)].value_or(kBroker[t].cents);
        NoteLikes(name, boxesBefore);
        bool keptLine = false;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (const auto [t, line] = RowTrn(r); kept && Open(r) && line && Corrects(t)) keptLine = true;
        TraceRows();
        loaded_ = name;
        QStringList amounts;
        for (int t = 0; t < kN; ++t)
            if (t < kFirstSecond || t >= kFirstReopen)
                amounts << (shown_[size_t(t)] ? Money(*shown_[size_t(t)]) : QString("-"));
        return QString("%1 of %2, %3 to kept rows%4%5: %6")
            .arg(what, from.date.toString(Qt::ISODate), keptYes_ ? "Yes" : "No",
                 kept ? " (kept from the statement of " + from.date.toString(Qt::ISODate) + ")" : QString(),
                 keptLine ? ", a difference line kept" : QString(), amounts.join(' '));
    }
    // A statement downloaded before opened again (its file as that download left it) after a
    // newer one of the name or another was downloaded: Yes or No to its kept rows.
    QString ReopenOlder(QRandomGenerator& random) {
        std::vector<QString> older;
        for (const auto& [name, given] : files_) {
            const bool december = given.date.year() > 2026;
            for (const auto& [other, newer] : files_)
                if ((newer.date.year() > 2026) == december && newer.date > given.date) {
                    older.push_back(name);
                    break;
                }
        }
        if (older.empty()) return QString();
        const QString name = older[size_t(random.bounded(int(older.size())))];
        keptYes_ = random.bounded(3) != 0;
        const Given given = files_.at(name);
        if (!Write(name, given)) return "cannot write";
        const bool december = given.date.year() > 2026;
        const int boxes = int(prompter_.prompts.size());
        acct_ = 0;
        if (december)
            LoadIn(2027, 1 + random.bounded(2), Downloads(name + ".ofx"));
        else
            KeptRowsRun::Load(Downloads(name + ".ofx"));
        return Loaded(name, boxes, "reopen the older " + name + (december ? " in the 2027 run" : ""));
    }
    // The late December statement downloaded (its interest corrected at times), opened in the
    // December run of 2026 or, mostly once some of it is booked, in the next year's run (month 1
    // or 2).
    QString DownloadDecember(QRandomGenerator& random) {
        if (random.bounded(4) == 0) *broker_[size_t(kDecInt)] += 40;
        const char* const names[] = {"fx1231", "fx1231", "fx:1231"};
        const QString name = names[random.bounded(3)];
        keptYes_ = random.bounded(3) != 0;
        const bool newestFirst = random.bounded(2) == 0;
        Shape shape;
        shape.from = QDate(2026, 12, 1);
        shape.to = QDate(2026, 12, 31);
        shape.server = QDate(2027, 1, 2).addDays(downloads_++);
        shape.withoutIds = random.bounded(4) == 0;
        shape.issues = issues_;
        Amounts given{};
        given[size_t(kDecInt)] = broker_[size_t(kDecInt)];
        given[size_t(kDecFee)] = broker_[size_t(kDecFee)];
        if (!Write(name, {shape.server, given, Statement(given, newestFirst, shape)})) return "cannot write";
        const bool nextYear = Held(kDecInt) != 0 || Held(kDecFee) != 0 ? random.bounded(4) != 0
                                                                          : random.bounded(2) == 0;
        const int month = nextYear ? 1 + random.bounded(2) : 12;
        const int boxes = int(prompter_.prompts.size());
        acct_ = 0;
        LoadIn(nextYear ? 2027 : 2026, month, Downloads(name + ".ofx"));
        return Loaded(name, boxes,
                      QString("download the December statement %1 (%2%3) in the run of %4/%5")
                          .arg(name, newestFirst ? "newest first" : "in order",
                               shape.withoutIds ? ", without FITIDs" : "")
                          .arg(month)
                          .arg(nextYear ? 2027 : 2026));
    }
    // The program started on a year and month (the first account's register).
    void LoadIn(int year, int month, const QString& path) {
        NextFileWindowLoads(path);
        if (!Main()) {
            QString line = programtest::DemoCommandLine(dir_.path());
            line.replace(0, line.indexOf('"'), QString("1 %1 1 %2 ").arg(month).arg(year));
            ASSERT_TRUE(StartUp(line));
        } else {
            ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileOpen"));
        }
        EXPECT_FALSE(onFileWindow_) << "the file window did not come up";
        onFileWindow_ = nullptr;
        ASSERT_NE(Main(), nullptr) << prompter_.prompts.join("\n").toStdString();
        hands::Show(Main());
    }
    // The kept files a step wrote hold the rows of the statement loaded then.
    void NoteKeptWrites(const QString& name) {
        const QDir downloads(dir_.filePath("Downloads"));
        std::map<QString, QByteArray> now;
        for (const QString& file : downloads.entryList({"*.unp"}, QDir::Files))
            now[file] = Read(downloads.filePath(file));
        for (const auto& [file, bytes] : now)
            if (!name.isEmpty() && (!unpSeen_.count(file) || unpSeen_.at(file) != bytes)) {
                keptFrom_[name] = {loadedDate_, shown_, QByteArray()};
                keptLikes_[name] = likes_;
            }
        unpSeen_ = now;
    }
    // The rows a load shows, when asked to.
    static void TraceRows() {
        if (!qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE_ROWS")) return;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            fprintf(stderr, "  row %d: %s %s %s%s%s id=%s\n", r, qPrintable(TrnCellDate(ColDate, r).toString("MM/dd")),
                    qPrintable(GetTrnCell(ColRawName, r).left(20)), qPrintable(SignedMoney(RowCents(r))),
                    IsRowMatched(r) ? " matched" : "", IsRowPosted(r) ? " posted" : "",
                    qPrintable(ReviewRowOwnId(r).left(12)));
    }
    // After a load: how many of each transaction's look its statement holds (of kept rows loaded
    // instead, as many as the statement they were kept from held).
    void NoteLikes(const QString& name, int boxesBefore) {
        bool offered = false;
        for (const QString& box : prompter_.prompts.mid(boxesBefore))
            offered = offered || box.contains(kOffer);
        const bool kept = offered && keptYes_ && keptLikes_.count(name);
        std::array<bool, kN> rows{};
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (const int t = RowTrn(r).first; t >= 0) rows[size_t(t)] = true;
        likes_.fill(0);
        for (int t = 0; t < kN; ++t) {
            if (!rows[size_t(t)]) continue;
            for (int o = 0; o < kN; ++o)
                if (rows[size_t(o)] && AccountOf(o) == AccountOf(t) && kBroker[o].date == kBroker[t].date &&
                    QString(kBroker[o].name) == kBroker[t].name)
                    ++likes_[size_t(t)];
            if (kept) likes_[size_t(t)] = std::max(likes_[size_t(t)], keptLikes_.at(name)[size_t(t)]);
        }
    }
    // The newest booking recorded for the transaction from a statement newer than the one loaded
    // that gave it another amount: the statement loaded is older, and books nothing of it.
    std::optional<Booked> NewerBooked(int t) const {
        if (!reopens_ || !loadedDate_.isValid()) return std::nullopt;
        std::optional<Booked> newest;
        for (const Booked& b : booked_)
            if (b.trn == t && b.recorded && b.statement.isValid() && b.statement > loadedDate_ &&
                (!newest || b.statement > newest->statement))
                newest = b;
        if (newest && shown_[size_t(t)] && newest->trnCents == *shown_[size_t(t)]) return std::nullopt;
        return newest;
    }
    // A booking recorded for the transaction under the ID its rows carry, changed by the suite's
    // user since (one under another ID may be another's: the Post asks about it).
    bool HandChangedRecorded(int t) const {
        const std::optional<QString> id = IdShown(t);
        for (const Booked& b : booked_)
            if (b.trn == t && b.recorded && (b.amountChanged || b.dateChanged) && id && *id == b.id) return true;
        return false;
    }
    // After a load: a transaction whose booking the suite's user changed since comes up with its
    // rows unticked, the status bar naming what the books hold of it.
    QString CheckChangedAtLoad() {
        const QString status = hands::LabelShows(Main()->sbrPanel1);
        std::set<int> closed;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!Open(r)) closed.insert(RowTrn(r).first);
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
            const int t = RowTrn(r).first;
            // (A corrected amount's rows are the offer of its difference: the Post judges them.)
            if (t < 0 || closed.count(t) || Corrects(t) || !HandChangedRecorded(t)) continue;
            if (IsPostChecked(r))
                return QString("row %1 (%2 %3) comes up ticked, though the suite's user changed its booking since")
                    .arg(r)
                    .arg(kBroker[t].name, SignedMoney(RowCents(r)));
            if (!NamedInBox(t, {status}))
                return QString("row %1 (%2 %3) comes up unticked, its booking changed since, and the status "
                               "bar does not name it: %4")
                    .arg(r)
                    .arg(kBroker[t].name, SignedMoney(RowCents(r)), status);
        }
        return QString();
    }
    bool HandChanged(int t) const {
        for (const Booked& b : booked_)
            if (b.trn == t && (b.amountChanged || b.dateChanged)) return true;
        return false;
    }
    // The suite's user voids what the books hold of a transaction the broker gives as 0.00.
    QString HandVoids() {
        for (int t = 0; t < kN; ++t) {
            if (!whole_[size_t(t)] || *whole_[size_t(t)] != 0 || Held(t) == 0) continue;
            QStringList voided;
            for (const Booked& b : booked_)
                if (b.trn == t) {
                    BooksExecute(
                        QString("UPDATE Transactions SET Status = 0 WHERE Entity_No = 1 AND Yr = %1 AND Trans_No = %2")
                            .arg(b.year)
                            .arg(b.no));
                    voided << QString::number(b.no);
                }
            booked_.erase(std::remove_if(booked_.begin(), booked_.end(), [t](const Booked& b) { return b.trn == t; }),
                          booked_.end());
            return QString("the hand voids booking %1 of %2, which the broker gives as 0.00")
                .arg(voided.join(", "), kBroker[t].name);
        }
        return QString();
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
        const int boxes = int(prompter_.prompts.size());
        LoadOn(kAccounts[1].journal, Downloads(name + ".ofx"));
        shown_ = given;
        NoteLikes(name, boxes);
        TraceRows();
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
        const bool tickedBefore = IsPostChecked(r);
        programtest::TypeIntoBox(Main(), Main()->cboPayee, r, ColPayee, kSplitPayee);
        // A payee typed on a row whose booking the suite's user changed since leaves it unticked.
        if (HandChangedRecorded(t) && !tickedBefore && IsPostChecked(r))
            failure = "the payee typed ticked a row whose booking the suite's user changed since";
        else if (GetTrnCell(ColPayee, r).trimmed() != kSplitPayee)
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
            if (t >= 0 && !line && kBroker[t].splits[0][0] != 0 && (!reopens_ || RowCents(r) == kBroker[t].cents))
                rows.push_back({r, t});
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
    QString Post(QRandomGenerator& random, QString& failure);
    // Signed cents from nothing up to the whole.
    static bool Within(qint64 held, qint64 whole) {
        return whole >= 0 ? held >= 0 && held <= whole : held <= 0 && held >= whole;
    }
    // After a Post of the walks that reopen: a statement older than one a transaction was booked
    // from at another amount booked nothing of it; a transaction its statement gives as 0.00 while
    // the books hold some of it booked nothing, and a box since the load named that booking (for
    // the suite's user to void); the like transfers' day holds no more than the newest statement
    // gives the two.
    QString CheckWholes(const std::vector<std::pair<int, bool>>& posted, const std::vector<qint64>& rowCents,
                        const std::array<qint64, kN>& heldBefore,
                        const std::array<std::optional<Booked>, kN>& newerBefore) {
        // The status bar after the load tells a row left unticked as well as a box does.
        QStringList boxes = prompter_.prompts.mid(loadBoxes_);
        boxes << loadStatus_;
        // A row of 0.00 posted books nothing of its transaction, whichever statement it is of (a
        // kept row of a day the statement it was kept with leaves out is an earlier one's).
        const auto postedFor = [&](int t) {
            for (size_t i = 0; i < posted.size(); ++i)
                if (posted[i].first == t && rowCents[i] != 0) return true;
            return false;
        };
        for (int t = 0; t < kN; ++t) {
            if (decided_.count(t) || HandChanged(t)) continue;
            const std::optional<Booked>& newer = newerBefore[size_t(t)];
            if (postedFor(t) && newer)
                return QString("the statement of %1 giving %2 %3 booked %4 of it, though the books held %5 "
                               "booked from the newer statement of %6 giving %7 (now %8)")
                    .arg(loadedDate_.toString(Qt::ISODate), kBroker[t].name,
                         SignedMoney(shown_[size_t(t)].value_or(0)),
                         SignedMoney(Held(t) - heldBefore[size_t(t)]), SignedMoney(heldBefore[size_t(t)]),
                         newer->statement.toString(Qt::ISODate), SignedMoney(newer->trnCents),
                         SignedMoney(Held(t)));
            // Of an older statement than the one the books hold booked, the newer is what it names
            // (its 0.00 is no correction: the amount booked from the newer one came after it).
            if (shown_[size_t(t)] == 0 && heldBefore[size_t(t)] != 0 && !newer) {
                if (postedFor(t))
                    return QString("%1 was booked %2 though its statement gives it as 0.00 (%3 held before)")
                        .arg(kBroker[t].name, SignedMoney(Held(t) - heldBefore[size_t(t)]),
                             SignedMoney(heldBefore[size_t(t)]));
                if (!NamedInBox(t, boxes))
                    return QString("the statement gives %1 as 0.00 and the books hold %2 of it, yet no box "
                                   "since the load named that booking")
                        .arg(kBroker[t].name, SignedMoney(heldBefore[size_t(t)]));
            }
        }
        if ((postedFor(kLikeA) || postedFor(kLikeB)) && whole_[size_t(kLikeA)] && whole_[size_t(kLikeB)] &&
            !decided_.count(kLikeA) && !decided_.count(kLikeB) && !HandChanged(kLikeA) && !HandChanged(kLikeB)) {
            const qint64 day = Held(kLikeA) + Held(kLikeB);
            const qint64 whole = *whole_[size_t(kLikeA)] + *whole_[size_t(kLikeB)];
            if (day > whole)
                return QString("the two like transfers of 03/12 hold %1 (%2 before the Post) for %3, "
                               "the newest statement's %4 and %5")
                    .arg(Money(day), Money(heldBefore[size_t(kLikeA)] + heldBefore[size_t(kLikeB)]),
                         Money(whole), Money(*whole_[size_t(kLikeA)]), Money(*whole_[size_t(kLikeB)]));
        }
        return QString();
    }
    // The suite's user changes the day or the amount of a booked line.
    QString HandChanges(QRandomGenerator& random) {
        if (reopens_ && random.bounded(2) == 0)
            if (QString voided = HandVoids(); !voided.isEmpty()) return voided;
        std::vector<size_t> lines;
        for (size_t i = 0; i < booked_.size(); ++i)
            if (booked_[i].line && !decided_.count(booked_[i].trn)) lines.push_back(i);
        if (lines.empty()) return QString();
        Booked& b = booked_[lines[size_t(random.bounded(int(lines.size())))]];
        if (random.bounded(2) == 0) {
            b.date = b.date.addDays(1 + random.bounded(2));
            b.dateChanged = true;
            BooksExecute(
                QString("UPDATE Transactions SET Trans_Date = '%1' WHERE Entity_No = 1 AND Yr = %3 AND "
                        "Trans_No = %2")
                    .arg(b.date.toString(Qt::ISODate))
                    .arg(b.no)
                    .arg(b.year));
            return QString("the hand re-dates booking %1 to %2").arg(b.no).arg(b.date.toString(Qt::ISODate));
        }
        const qint64 by = 1 + random.bounded(99);
        b.cents += b.cents > 0 ? -by : by;
        b.amountChanged = true;
        BooksExecute(
            QString("UPDATE Transactions SET Amount = %1 WHERE Entity_No = 1 AND Yr = %3 AND Trans_No = %2")
                .arg(OfxMoney(std::llabs(b.cents)))
                .arg(b.no)
                .arg(b.year));
        return QString("the hand re-amounts booking %1 to %2").arg(b.no).arg(Money(b.cents));
    }

    void Walk(quint32 seed, int steps, bool grows, bool reopens) {
        QRandomGenerator random(seed);
        const bool trace = qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE");
        grows_ = grows || reopens;
        reopens_ = reopens;
        // A seed given walks grown with two accounts unless MARAVEL_WALK_ACCOUNTS=0 (or it reopens).
        accounts_ = !reopens_ &&
                    (GetParam().accounts || (grows_ && qEnvironmentVariableIsSet("MARAVEL_WALK_SEED") &&
                                             (!qEnvironmentVariableIsSet("MARAVEL_WALK_ACCOUNTS") ||
                                              qEnvironmentVariableIntValue("MARAVEL_WALK_ACCOUNTS") != 0)));
        for (int t = 0; t < kN; ++t)
            if (!kBroker[t].later && (t < kFirstSecond   ? grows_ || t < kFirstGrown
                                      : t < kFirstReopen ? accounts_
                                                         : reopens_))
                broker_[size_t(t)] = kBroker[t].cents;
        // The next year's books are open to the program.
        if (reopens_) BooksExecute("UPDATE Entity SET Year_List = '2025|2026|2027' WHERE Entity_No = 1");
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
            if (prompt.contains(kCorrectionOrNew)) return CorrectionOrNew(prompt);
            return 0;
        };
        // The boxes the walk leads into by design, each answered by the demo user's rule; the
        // walk checks what they leave in the books and the rows. Any other box fails it.
        for (const char* expected :
             {"Tick it to be posted",                      // a booking under another name or changed since
              "no longer checked:",                     // rows the Post refused
              "All transactions posted.",
              "This statement was downloaded again after it was archived",
              "These books had no record of what each statement transaction booked",
              "This transaction is already in the books",
              "for this transaction was not used: it is in the books already",
              "for these transactions were not used",
              "The Quenmark year end has not carried the balances of"}) // a December download
            prompter_.Expect(expected);
        for (int step = 1; step <= steps; ++step) {
            QString what, failure;
            const QString loadedBefore = loaded_;
            if (loaded_.isEmpty() && reopens_) {
                const int pick = random.bounded(6);
                what = pick == 0 ? ReopenOlder(random) : pick == 1 ? DownloadDecember(random) : QString();
                if (what.isEmpty()) what = Download(random);
                if (failure.isEmpty()) failure = CheckMatched();
                if (failure.isEmpty()) failure = CheckChangedAtLoad();
            } else if (loaded_.isEmpty()) {
                what = accounts_ && random.bounded(3) == 0 ? DownloadSecond(random) : Download(random);
                if (failure.isEmpty()) failure = CheckMatched();
                if (failure.isEmpty()) failure = CheckChangedAtLoad();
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
                case 6: {
                    MatchTransactions(0);
                    // The window's row as it stands after a matching it ran (a row no longer
                    // matched is the user's to edit again), as when its user comes to the row.
                    const int active = ReviewGrid().ActiveRow();
                    if (active >= 1) SetRowEditState(active, Main()->mnuAllowEdit->isChecked());
                    what = "match again";
                    failure = CheckMatched();
                    break;
                }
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
            NoteKeptWrites(loaded_.isEmpty() ? loadedBefore : loaded_);
            if (what.isEmpty()) continue;
            if (trace) fprintf(stderr, "step %d: %s\n", step, qPrintable(what));
            if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE_BOOKED"))
                for (const Booked& b : booked_)
                    fprintf(stderr, "    booked no=%d trn=%d cents=%lld date=%s trnCents=%lld line=%d amt=%d dat=%d id=%s year=%d\n", b.no, b.trn, (long long)b.cents, qPrintable(b.date.toString("MM/dd")), (long long)b.trnCents, b.line, b.amountChanged, b.dateChanged, qPrintable(b.id), b.year);
            if (HasFatalFailure() || HasFailure() || !failure.isEmpty()) {
                ADD_FAILURE() << "the walk failed at step " << step << " (" << what.toStdString()
                              << "): " << failure.toStdString() << " (seed " << seed
                              << ", MARAVEL_WALK_SEED=" << seed << " to walk it again)";
                return;
            }
        }
    }

    // The tick on a row that may be a booking's transaction corrected or a like one of its own
    // asks which: the walk knows. A correction where the booking named is of the row's own
    // transaction (or a like transfer's the walk told from it by place only), else a new one;
    // Cancel (nothing booked) where it cannot tell.
    static constexpr char kCorrectionOrNew[] = "Is it a correction of transaction ";
    int CorrectionOrNew(const QString& prompt) const {
        static const QRegularExpression named(
            QStringLiteral("Is it a correction of transaction (\\d+) of [0-9/]+( in the books of (\\d+))? for [0-9,.]+\\?"));
        const QRegularExpressionMatch m = named.match(prompt);
        const int t = ticking_ > 0 ? RowTrn(ticking_).first : -1;
        if (!m.hasMatch() || t < 0) return vb::vbCancel;
        const int no = m.captured(1).toInt(), year = m.captured(3).isEmpty() ? int(CurYear) : m.captured(3).toInt();
        for (const Booked& b : booked_)
            if (b.no == no && b.year == year) return b.trn == t || LikeOnesGuess(b, t) ? vb::vbYes : vb::vbNo;
        return vb::vbCancel;
    }
    int ticking_ = 0; // the row a tick is clicked on now

    Amounts broker_{};                        // what the broker's next download gives
    Amounts shown_{};                         // what the statement loaded gives
    Amounts stands_{}; // of the walks that reopen: what the statement the rows stand for gives its own
    std::array<std::set<qint64>, kN> wholes_; // every amount a statement gave each transaction
    std::vector<Booked> booked_;
    std::set<int> decided_;
    QString loaded_;
    bool keptYes_ = true;
    bool grows_ = false;
    bool accounts_ = false; // two brokerage accounts, a payee of split distributions
    bool reopens_ = false;  // older statements reopened, corrections, the next year's run
    int downloads_ = 0;     // the downloads so far: each statement's date is a day after the last's
    std::map<QString, Given> files_;    // the latest statement downloaded under each name
    std::map<QString, Given> keptFrom_; // the statement whose rows each name's kept file holds
    std::map<QString, QByteArray> unpSeen_; // the kept files as the last step left them
    // How many of each transaction's look the statement the rows stand for holds (kept rows: with
    // those posted from it since), and what each name's kept file carries of it.
    std::array<int, kN> likes_{};
    std::map<QString, std::array<int, kN>> keptLikes_;
    QDate loadedDate_;                      // the date of the statement the rows loaded stand for
    Amounts whole_{};                       // what the newest statement gives each transaction
    std::array<QDate, kN> newest_{};        // and its date
    int loadBoxes_ = 0;                     // the boxes before the load
    QString loadStatus_;                    // the status bar after it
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
    // The walks that reopen older statements, on the seeds the program passes.
    {kOnSQLite, 1, true, false, 30, true}, {kOnSQLite, 3, true, false, 30, true},
    {kOnMariaDB, 2, true, false, 30, true},
    // Each failing on the program that kept no date of the statement a booking was posted from
    // and decided what a transaction holds in many places:
    // - SQLite 144, at step 28: the statement giving the interest 3.17, reopened after the 3.57 of
    //   a newer one was booked, offered -0.40 and posted it: the books held 3.17 for 3.57;
    // - SQLite 35, at step 43: an older statement's kept rows, holding a difference line of -0.40
    //   kept from its offer, reopened after the like transfer's 500.40 was booked: the line posted;
    // - SQLite 49, at step 12: of two like transfers of 500.00 booked, the broker gave one as
    //   500.40 under a re-issued FITID: it posted whole, 1,500.40 for 1,000.40;
    // - SQLite 173, at step 21: the deposit of 100.00 split 70 + 30 with the 70 booked, then given
    //   as 30.00: it posted whole, 100.00 for 30.00;
    // - SQLite 14 and MariaDB 14, at step 24: the booked interest given as 0.00 showed matched, the
    //   books holding 3.17, and nothing named the booking to void.
    {kOnSQLite, 144, true, false, 30, true}, {kOnSQLite, 35, true, false, 50, true},
    {kOnSQLite, 49, true, false, 30, true},  {kOnSQLite, 173, true, false, 30, true},
    {kOnSQLite, 14, true, false, 30, true},  {kOnMariaDB, 14, true, false, 30, true},
    // Each failing on the program that read a cash line of 0.00 as a withdrawal whatever its type,
    // and took a 0.00 for no booking recorded under another name than this load gives it:
    // - SQLite 115, at step 21: the interest given as 0.00 in a download without FITIDs after its
    //   3.57 was booked from one with them: nothing named its booking;
    // - SQLite 141, at step 10: the same, told by no box while the books held 3.57;
    // - SQLite 194, at step 29: the interest given as 0.00 in a download that re-issued its FITID,
    //   after its 3.17 was booked: nothing named its booking (read as a deposit, it posted 0.00).
    {kOnSQLite, 115, true, false, 30, true}, {kOnSQLite, 141, true, false, 30, true},
    {kOnSQLite, 194, true, false, 30, true},
    // Each failing on the program that took a statement transaction given without its FITID (or
    // with it) in the next year's run for another than the one last year's books hold under its
    // other name:
    // - SQLite 98, at step 7: the December interest booked in the 2026 run, corrected to 1.71 and
    //   opened without FITIDs in the run of 2027: posted whole beside the 1.31;
    // - SQLite 23 and MariaDB 23, at step 21: the December statement without FITIDs in the run of
    //   2027 posts both its booked rows again;
    // - SQLite 158, at step 20: the December fee booked from a download without FITIDs, opened with
    //   them in the run of 2027: posted again.
    // And SQLite 78, at step 25, failing on a walk that took the line of the 1.31 held of the
    // December interest corrected to 1.71, shown matched with its booking, for a fault (only the
    // March interest's held line was let be so).
    {kOnSQLite, 98, true, false, 30, true},  {kOnSQLite, 23, true, false, 30, true},
    {kOnMariaDB, 23, true, false, 30, true}, {kOnSQLite, 158, true, false, 30, true},
    {kOnSQLite, 78, true, false, 30, true},
    // Walked 150 steps, each failing on the program that knew a booking to void only under the
    // names the 0.00 statement gives, and let a kept file of an earlier load drop the 0.00 row:
    // - SQLite 28, at step 49: the interest booked for 3.17 from a download without FITIDs, the
    //   broker's 0.00 in a later one with them: nothing named the booking;
    // - SQLite 45, at step 35: likewise for 3.57; and at step 38 its row, dropped from the kept
    //   file as posted in the earlier one, was not there to tell it when loaded back.
    {kOnSQLite, 28, true, false, 150, true}, {kOnSQLite, 45, true, false, 150, true},
    // Walked 150 steps, each failing on a model of the walk that was wrong, not the program:
    // - SQLite 49, at step 96, and 82, at step 97: the interest booked 0.40 and corrected to 0.80;
    //   the program offers the difference, 0.40, a line of its own, which the model took for the
    //   whole row of the statement that once gave 0.40: posted, the books hold the 0.80;
    // - SQLite 54, at step 68: the December fee split 15.00 / -3.00 and booked in the next year's
    //   books, its 15.00 re-dated by the suite's user, split so again: its 15.00 line shows matched
    //   with that booking of its amount, which the model took for the booking of this year's books
    //   of the same number (the books number their transactions per year).
    {kOnSQLite, 49, true, false, 150, true}, {kOnSQLite, 82, true, false, 150, true},
    {kOnSQLite, 54, true, false, 150, true},
    // Walked 150 steps after an interest booked, corrected to 0.00 and its booking voided by the
    // suite's user, then posted as 0.00 (a booking of 0.00):
    // - SQLite 6 and 38 at step 61, 49 at step 75, 82 at step 62 and 59 at step 116, failing on the
    //   program that took the booking of 0.00 for a part held: the 0.40 a statement gave since was
    //   refused, though it is the whole rest (49 and 82 walk so above);
    // - SQLite 24 at step 35, 86 at step 76 and 70 at step 140, failing on a model that took a
    //   booking of 0.00 recorded under another ID for a part to ask about; 38, 59 and 86 went on to
    //   fail on a model that took an older statement's 0.00 for a correction of the 0.40 or 0.80
    //   booked from a newer one;
    // - SQLite 11, at step 42, failing on the program that gave a like transfer without IDs the
    //   broker corrected (500.80) a place nobody recorded while its booked place was left: posted
    //   whole beside the two 500.00 booked; then at step 149 on a model that took a kept row of
    //   0.00 posted for a booking of the statement it was kept with.
    {kOnSQLite, 6, true, false, 150, true},  {kOnSQLite, 38, true, false, 150, true},
    {kOnSQLite, 59, true, false, 150, true}, {kOnSQLite, 24, true, false, 150, true},
    {kOnSQLite, 86, true, false, 150, true}, {kOnSQLite, 70, true, false, 150, true},
    {kOnSQLite, 11, true, false, 150, true},
    // Walked 150 steps, each failing on the program that took a 0.00 booked under the other name
    // (the statement's booking voided by the suite's user first) for no booking of the
    // transaction: SQLite 4 and MariaDB 4, at step 99: the older statement of 2026-03-18 giving
    // the interest 3.17 under its FITID booked it, though the newer one of 2026-03-20 gave 0.00.
    {kOnSQLite, 4, true, false, 150, true}, {kOnMariaDB, 4, true, false, 150, true},
    // SQLite 45 above, at step 52, failed on the program that took the texts-and-place name a
    // record under a FITID carries for a like one's place in a load without FITIDs: the 2,500.00
    // transfer, booked alone of its look under its FITID, took the new 500.00 transfer's booking of
    // that place for its own, was asked whether the statement was newer and offered 2,000.00 for
    // what it held whole. SQLite 24 and MariaDB 214 above failed on a model that judged
    // a transaction alone of its look by the rows shown, where kept rows lack the like one posted
    // from their statement.
    // Walked 150 steps, failing on the program that booked a 0.00 beside a booking of its own the
    // suite's user had changed, with no box: SQLite 7, at step 94 (the interest's 0.40 booked
    // without FITIDs and re-amounted, the broker's 0.00 under a re-issued FITID).
    {kOnSQLite, 7, true, false, 150, true},
    // Each failing on the program that knew a booking only under the name the load that made it
    // gave (a record carried no texts-and-place name beside a FITID): a transaction booked from a
    // download with FITIDs (or without) and given by one of the other kind, alone of its look, was
    // asked about and booked beside what the books held of it:
    // - SQLite 12 and MariaDB 12, at step 15: the deposit's 100.00 posted again, 200.00 held;
    // - SQLite 55, at step 14: the weekly transfer's 500.00 posted again;
    // - SQLite 60, at step 23: the December interest's 1.71, 1.31 of it held, posted whole;
    // - SQLite 28, at step 27: the fee's -7.00 line posted beside the -12.00 held;
    // - MariaDB 17, at step 19: the 2,500.00 transfer's lines posted beside it, 5,000.00 held;
    // - SQLite 9 at step 12 and 23 at step 17 (two accounts): the interest's 3.17 posted again.
    {kOnSQLite, 12, true, false, 30, true},  {kOnMariaDB, 12, true, false, 30, true},
    {kOnSQLite, 55, true, false, 30, true},  {kOnSQLite, 60, true, false, 30, true},
    {kOnSQLite, 28, true, false, 30, true},  {kOnMariaDB, 17, true, false, 30, true},
    {kOnSQLite, 9, true, true},              {kOnSQLite, 23, true, true},
    // Walked 150 steps with two accounts, failing at step 89 on the program that took a payee
    // typed on a kept row (the payee of split distributions) for a sign that a booking under
    // another name at another amount is no part of it: the interest's 3.57 under a re-issued FITID
    // posted beside the 3.17 booked, with no box.
    {kOnSQLite, 10, true, true, 150},
    // Walked 150 steps, each failing on the program that judged a kept line left of a split by its
    // own amount and kept it at the place of the load it was kept from: the 2,500.00 transfer's
    // line, its like one of 500.00 posted from a download of the other order, took that one's
    // booking for its own (asked whether its statement was newer than "booked 500.00") and did not
    // name its own booking the suite's user had changed: SQLite 24 at step 77, 58 at step 114.
    {kOnSQLite, 24, true, true, 150}, {kOnSQLite, 58, true, true, 150},
    // Walked 150 steps, each failing on the program that:
    // - SQLite 90 (reopening), at step 137: knew the whole of a kept line left of a split only from
    //   what the books held of it; its bookings voided, the held line of 3.97 of the interest the
    //   newest statement gives as 0.40 posted whole, 3.97 held;
    // - SQLite 110 (two accounts), at step 136: named a booking the suite's user changed only where
    //   it was recorded for the amount the statement gives now; the interest's 0.62 under its old
    //   FITID, booked for the 3.57 given then, went unnamed while the difference to 4.37 was booked;
    // - SQLite 123 (two accounts) at step 142 and 141 (one account) at step 117: showed a
    //   transaction's lines matched, held whole by its bookings the suite's user had not changed,
    //   while one it had changed was in the books beside them.
    {kOnSQLite, 90, true, false, 150, true}, {kOnSQLite, 110, true, true, 150},
    {kOnSQLite, 123, true, true, 150},       {kOnSQLite, 141, true, false, 150},
    // Each failing on a model of the walk that was wrong, not the program:
    // - SQLite 202, at step 20: the like transfer booked 500.00 under its FITID, corrected to
    //   500.40: the row of the 500.00 held, carrying its FITID, shows matched with that booking,
    //   which the model took for the other like transfer's row, held nothing;
    // - SQLite 256, at step 24: a like transfer booked from a load without FITIDs, the model's pick
    //   of the two by place; the other, corrected, booked under its FITID: the 500.00 row shows
    //   matched with the first booking, which the model held for the corrected one;
    // - SQLite 277, at step 31: the interest booked 3.17, given as 0.40 under a re-issued FITID by a
    //   statement of another date: booked beside with no box, as a like one alone in a later
    //   download is (3.17 can be no part of 0.40);
    // - SQLite 305, at step 33: the transfer booked whole from a load without FITIDs, its lines
    //   kept from the first download shown matched with that booking, which makes up their whole;
    // - SQLite 547, at step 39: both like transfers booked from a load without FITIDs, one given
    //   corrected to 500.80: asked whether it corrects the booking the model had picked for the
    //   other by place, the model said No, and the day held 1,500.80.
    {kOnSQLite, 202, true, false, 30, true}, {kOnSQLite, 256, true, false, 30, true},
    {kOnSQLite, 277, true, false, 50, true}, {kOnSQLite, 305, true, false, 50, true},
    {kOnSQLite, 547, true, false, 50, true},
    // Failing on the program that took kept rows making up, with what is held, the amount an older
    // statement gave for what is left of it, though their own newer statement gave them whole:
    // SQLite 545, at step 48: the deposit split 30 + 70 and the 70 booked from a load without
    // FITIDs, given as 30.00 by a newer statement whose rows were kept; told a correction ("the
    // Post books the difference, -40.00"), the Post booked 30.00: 100.00 held for 30.00.
    {kOnSQLite, 545, true, false, 50, true},
    // Failing on the program that took a record of another amount under the texts-and-place name
    // for a kept split's transaction corrected, though the same newer statement recorded one of its
    // whole beside it: SQLite 699, at step 48: the 2,500.00 split 1,500 / 1,000, booked from a load
    // without FITIDs after the new 500.00 transfer of its day; its kept lines with FITIDs, alone
    // of their look, showed matched with that 500.00 (taken for the 2,500.00 corrected by a newer
    // statement), while the books held 1,500.00 and the 999.44 the suite's user left of the 1,000.00.
    {kOnSQLite, 699, true, false, 50, true},
    // Failing on the program whose save took a transaction kept from the statement's load with
    // FITIDs and the same one split again in a load without them (like transfers numbered in
    // another order) for two: its box said the one "posted or removed there", Yes kept both copies,
    // and loaded back the FITID copy came up ticked though its booking was changed since: SQLite
    // 579 at step 49, 721 at step 48 (the 2,500.00 split 2,600 / -100).
    {kOnSQLite, 579, true, false, 50, true}, {kOnSQLite, 721, true, false, 50, true},
    // Failing on the program that took a booking of another amount under the other kind of name
    // for another transaction whenever the statement began on another day, though the booking's
    // statement was the newer and covered the row's day: SQLite 4441, at step 50: like transfers of
    // 03/12 booked from the statement of 03/19 (500.00 and 500.80, with FITIDs); the older one of
    // 03/17 (from 03/08, without FITIDs, its rows kept) gave the second as 500.40, which came up
    // ticked and posted: 1,001.20 held for 500.80.
    {kOnSQLite, 4441, true, false, 50, true},
    // Walked 100 steps, failing at step 74 on the program that took each booking recorded for the
    // interest alone for another transaction's: booked 3.17 under its FITID and corrected to 0.40
    // (its -2.77 posted for the same record), then given as 0.80 under a re-issued FITID by a
    // download of the same first day: it came up ticked and posted, 1.20 held for 0.80.
    {kOnSQLite, 4449, true, false, 100, true},
};

} // namespace redownload
