// The re-download walk of statement dates: downloads of the broker's transfer and interest under
// dates of their own (newer, of the newest booking's date, older, or none at all as a QIF or CSV
// gives), kept files written by two downloads of one name over different ranges, kept files of an
// earlier version (lines without their statement's date), and lines whose amount cannot be read.
// Its model keeps, for each transaction, what the books hold and the date of the statement that
// booked it last, and judges each load by its own rules:
// - nothing booked: the statement's amount books;
// - the amount the books hold: nothing books;
// - another amount: a statement newer by its own date books the difference, an older one nothing;
//   where the dates cannot tell (one date, or either without one) the load asks once whether the
//   statement is the newer, Enter (No) books nothing and Yes the difference;
// - a kept line carries the date of the download that gave it (the later download of a shorter
//   range leaves the other days' lines with the earlier one's date); a line without a date is
//   older than any dated booking;
// - a line whose amount is not a number, or too large, is refused with a box naming it and is not
//   loaded; the other lines load as ever.
// MARAVEL_WALK_SEED=n with MARAVEL_WALK_DATED walks that seed (MARAVEL_WALK_STEPS steps, 24 unless
// set; MARAVEL_WALK_TRACE prints each step and box).
#include "redownload_walk.h"

#include "engine/record/trn_matching.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <map>

using namespace mv;
using namespace keptrows;

namespace redownload {
namespace {

const char kWhichNewer[] = "Is this statement the newer one?";
const char kNotLoaded[] = "The line was not loaded.";
constexpr int kWalked[] = {0, 2}; // the transfer of 03/02 and the interest of 03/13
// The amounts a download may give each of them.
constexpr qint64 kChoices[2][4] = {{250000, 250040, 249900, 260000}, {317, 357, 397, 290}}; // the first

struct DatedSeed {
    EngineParam on;
    quint32 seed;
    int steps = 24;
};

class RedownloadDatedWalk : public ::testing::TestWithParam<DatedSeed>, public KeptRowsRun {
protected:
    void SetUp() override {
        if (GetParam().on.engine == db::Engine::MariaDB &&
            !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_NO_FATAL_FAILURE(StartFolder(GetParam().on.engine));
    }
    void TearDown() override { EndRun(); }

    // What the journal's live transactions of the transaction's day add up to, in cents.
    qint64 DayNet(int t) {
        const QDate d = kBroker[t].date;
        return std::llround(
            BooksScalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN Amount ELSE -Amount END), 0) FROM "
                        "Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1 AND Status > 0 AND "
                        "Trans_Date >= '" +
                        d.toString("yyyy-MM-dd") + "' AND Trans_Date < '" + d.addDays(1).toString("yyyy-MM-dd") +
                        "'") *
            100);
    }
    qint64 Held(int i) { return DayNet(kWalked[i]) - base_[size_t(i)]; }

    // The model's own judgment of a statement (or kept line) dated `dated` (invalid: without a
    // date; `earlier`: a kept line of an earlier version) giving `cents`: whether it books, and
    // whether the load must ask which is newer.
    struct Judged {
        bool books = false, asks = false;
    };
    Judged Judge(int i, qint64 cents, const QDate& dated, bool earlier = false) const {
        if (!booked_[size_t(i)]) return {true, false};
        if (cents == held_[size_t(i)]) return {};
        const QDate& by = *booked_[size_t(i)];
        if (earlier) return by.isValid() ? Judged{} : Judged{false, true};
        if (dated.isValid() && by.isValid() && dated != by) return {dated > by, false};
        return {false, true};
    }

    // File > Open of the downloaded file, Yes or No to its kept rows; every shown row not in the
    // books ticked and posted. What the model expects of each transaction (none: unchanged) and
    // whether the load asks are checked after.
    QString LoadAndPost(const QString& name, bool keptYes, const std::array<std::optional<qint64>, 2>& expect,
                        bool asks, bool post = true) {
        keptYes_ = keptYes;
        const int newerBefore = prompter_.Count(kWhichNewer);
        KeptRowsRun::Load(Downloads(name + ".ofx"));
        if (HasFatalFailure()) return "the load failed";
        const int asked = prompter_.Count(kWhichNewer) - newerBefore;
        if (asked != (asks ? 1 : 0))
            return QString("the load asked %1 time(s) whether the statement is the newer, the model %2")
                .arg(asked)
                .arg(asks ? 1 : 0);
        frmMVTrn* w = Main();
        if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE_ROWS"))
            for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
                fprintf(stderr, "  row %d: %s %s %s%s%s%s\n", r, qPrintable(GetTrnCell(ColRawName, r).left(14)),
                        qPrintable(TrnCellDate(ColDate, r).toString(Qt::ISODate)),
                        qPrintable(SignedMoney(std::llround((TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r)) * 100))),
                        ReviewGrid().RowHiddenAt(r) ? " hidden" : "", IsRowMatched(r) ? " matched" : "",
                        IsRowPosted(r) ? " posted" : "");
        if (!post) {
            // Left unposted: File > Save keeps the rows shown in the name's kept file.
            if (!hands::ClickMenu(w, "File|mnuFileSave")) return "File > Save did not run";
            hands::Show(w);
            return QString();
        }
        bool any = false;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
            if (ReviewGrid().RowHiddenAt(r) || IsRowPosted(r) || IsRowMatched(r) ||
                ReviewGrid().CellTypeAt(ColPost, r) != vb::CellTypeCheckBox)
                continue;
            if (!IsPostChecked(r)) hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1);
            any = any || IsPostChecked(r);
        }
        if (any) {
            if (!hands::ClickMenu(w, "File|mnuFilePost")) return "File > Post did not run";
            hands::Show(w);
        }
        if (prompter_.Count(kWhichNewer) != newerBefore + asked) return "the Post asked which statement is newer";
        for (int i = 0; i < 2; ++i) {
            const qint64 want = expect[size_t(i)].value_or(held_[size_t(i)]);
            if (Held(i) != want)
                return QString("the books hold %1 of the %2, the model %3 (held %4 before)")
                    .arg(SignedMoney(Held(i)), kBroker[kWalked[i]].name, SignedMoney(want),
                         SignedMoney(held_[size_t(i)]));
        }
        return QString();
    }
    // Books what the judged lines book: held and the date of the statement that booked it.
    void Book(int i, qint64 cents, const QDate& dated) {
        held_[size_t(i)] = cents;
        booked_[size_t(i)] = dated;
    }

    QDate NextDate() { return last_ = last_.addDays(1); }
    // An amount of the transaction: the first, or once it is booked what the books hold or (other)
    // more by `least` and up to 30.00 cents more; a correction downwards is left out (what a
    // statement that gives less books is not walked).
    qint64 Pick(QRandomGenerator& random, int i, bool other, qint64 least = 10) {
        if (!booked_[size_t(i)]) return kChoices[i][random.bounded(4)];
        return held_[size_t(i)] + (other ? least + 10 * random.bounded(4) : 0);
    }
    bool WriteStatement(const QString& name, const Amounts& given, const Shape& shape, bool undated = false,
                        const QByteArray& junk = QByteArray()) {
        QByteArray text = Statement(given, false, shape);
        if (undated) text = QString::fromLatin1(text).remove(QRegularExpression("<(DTSERVER|DTEND)>[^\\n]*\\n")).toLatin1();
        if (!junk.isEmpty()) text.replace("<TRNAMT>" + OfxMoney(*given[2]).toLatin1(), "<TRNAMT>" + junk);
        QFile f(Downloads(name + ".ofx"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        return f.write(text) == text.size();
    }
    static Amounts Given(std::optional<qint64> transfer, std::optional<qint64> interest) {
        Amounts a{};
        a[0] = transfer;
        a[2] = interest;
        return a;
    }

    // A download of its own name: a newer date mostly, at times the newest booking's date or an
    // older one, or none at all; at times with the interest's amount unreadable.
    QString Download(QRandomGenerator& random, QString& failure, bool undated, bool junk) {
        const QString name = QString("dw%1").arg(++names_);
        Shape shape;
        const int when = random.bounded(6);
        QString how;
        if (undated) {
            how = "without a date of its own";
        } else if (when == 0 && newestBooked_.isValid()) {
            shape.server = newestBooked_;
            how = "of the newest booking's date";
        } else if (when == 1 && newestBooked_.isValid()) {
            shape.server = newestBooked_.addDays(-1 - random.bounded(2));
            how = "older";
        } else {
            shape.server = NextDate();
        }
        const QDate dated = undated ? QDate() : shape.server;
        std::array<qint64, 2> cents{Pick(random, 0, random.bounded(2) == 0), Pick(random, 1, random.bounded(2) == 0)};
        // (Not drawn: the walk's draws stay those the seeds below were noted under.)
        const QByteArray junkText = junk ? QByteArray(names_ % 2 ? "abc" : "9000000000010.00") : QByteArray();
        if (!WriteStatement(name, Given(cents[0], cents[1]), shape, undated, junkText)) return failure = "cannot write";
        std::array<Judged, 2> judged{Judge(0, cents[0], dated), Judge(1, cents[1], dated)};
        if (junk) judged[1] = {};
        const bool asks = judged[0].asks || judged[1].asks;
        const bool yes = random.bounded(2) == 0;
        answerYes_ = yes;
        std::array<std::optional<qint64>, 2> expect;
        for (int i = 0; i < 2; ++i)
            if (judged[size_t(i)].books || (judged[size_t(i)].asks && yes)) expect[size_t(i)] = cents[size_t(i)];
        const int refusedBefore = prompter_.Count(kNotLoaded);
        failure = LoadAndPost(name, false, expect, asks);
        if (failure.isEmpty() && junk) {
            const QStringList refused = prompter_.Named(kNotLoaded);
            if (prompter_.Count(kNotLoaded) != refusedBefore + 1 || !refused.last().contains(junkText))
                failure = "the interest's unreadable amount " + junkText + " was not refused with a box naming it";
        }
        for (int i = 0; i < 2; ++i)
            if (expect[size_t(i)]) Book(i, cents[size_t(i)], dated);
        if (dated.isValid() && (expect[0] || expect[1]) && dated > newestBooked_) newestBooked_ = dated;
        return QString("download %1 %2 (%3 %4) %5%6%7")
            .arg(name, dated.isValid() ? dated.toString(Qt::ISODate) : "undated", SignedMoney(cents[0]),
                 junk ? QString(junkText) : SignedMoney(cents[1]), how, asks ? (yes ? ", Yes" : ", Enter") : "",
                 junk ? ", the interest unreadable" : "");
    }

    // A booking statement of its own name, newer than any, at amounts other than those held; its
    // rows all posted.
    QString BookNewer(QRandomGenerator& random, const QDate& dated, QString& failure) {
        const QString name = QString("dw%1").arg(++names_);
        Shape shape;
        shape.server = dated;
        std::array<qint64, 2> cents{Pick(random, 0, true), Pick(random, 1, true)};
        if (!WriteStatement(name, Given(cents[0], cents[1]), shape)) return failure = "cannot write";
        std::array<std::optional<qint64>, 2> expect;
        bool asks = false;
        answerYes_ = true; // it books: the newest of all by its date
        for (int i = 0; i < 2; ++i) {
            const Judged j = Judge(i, cents[size_t(i)], dated);
            asks = asks || j.asks;
            if (j.books || (j.asks && answerYes_)) expect[size_t(i)] = cents[size_t(i)];
        }
        failure = LoadAndPost(name, false, expect, asks);
        for (int i = 0; i < 2; ++i)
            if (expect[size_t(i)]) Book(i, cents[size_t(i)], dated);
        if (dated > newestBooked_) newestBooked_ = dated;
        return QString("book %1 %2 (%3 %4)")
            .arg(name, dated.toString(Qt::ISODate), SignedMoney(cents[0]), SignedMoney(cents[1]));
    }

    // Two downloads of one name, the whole and then only the first week under a later date; a
    // statement dated between them books other amounts; the name's kept rows loaded again: the
    // first week's transfer is newer than that booking, the interest kept from the whole older.
    QString TwoRanges(QRandomGenerator& random, QString& failure) {
        const QString name = QString("dk%1").arg(++names_);
        const QDate d1 = NextDate(), dm = NextDate(), d2 = NextDate();
        Shape whole;
        whole.server = d1;
        const qint64 x0 = Pick(random, 0, true), x1 = Pick(random, 1, true);
        if (!WriteStatement(name, Given(x0, x1), whole)) return failure = "cannot write";
        // Loaded and left unposted: newer than any dated booking, it asks only beside an undated one.
        if (failure = LoadAndPost(name, false, {}, Judge(0, x0, d1).asks || Judge(1, x1, d1).asks, false);
            !failure.isEmpty())
            return "the whole " + name;
        Shape week;
        week.server = d2;
        week.to = QDate(2026, 3, 7);
        // More than the booking between them gives.
        const qint64 y0 = Pick(random, 0, true, 100);
        if (!WriteStatement(name, Given(y0, std::nullopt), week)) return failure = "cannot write";
        // No to the kept rows: only the statement's rows are shown, and File > Save writes them over
        // the kept file.
        if (failure = LoadAndPost(name, false, {}, Judge(0, y0, d2).asks, false);
            !failure.isEmpty())
            return "the first week of " + name;
        const QString booked = BookNewer(random, dm, failure);
        if (!failure.isEmpty()) return booked;
        // Rows all in the books keep nothing.
        if (UnpostedFiles().filter(name + ".unp").isEmpty()) return name + " kept nothing";
        // The kept transfer is of the later download, the interest of the earlier.
        std::array<std::optional<qint64>, 2> expect;
        const std::array<Judged, 2> judged{Judge(0, y0, d2), Judged{}};
        for (int i = 0; i < 2; ++i)
            if (judged[size_t(i)].books) expect[size_t(i)] = i == 0 ? y0 : x1;
        failure = LoadAndPost(name, true, expect, judged[0].asks || judged[1].asks);
        if (expect[0]) Book(0, y0, d2);
        if (expect[1]) Book(1, x1, d1);
        newestBooked_ = d2;
        return QString("%1 whole %2 (%3 %4), first week %5 (%6), %7, its kept rows loaded")
            .arg(name, d1.toString(Qt::ISODate), SignedMoney(x0), SignedMoney(x1), d2.toString(Qt::ISODate),
                 SignedMoney(y0), booked);
    }

    // A download left unposted; a newer statement books other amounts; the name's kept file made
    // as an earlier version wrote it (no dates on its lines) and loaded: it books nothing.
    QString EarlierVersion(QRandomGenerator& random, QString& failure) {
        const QString name = QString("de%1").arg(++names_);
        Shape shape;
        shape.server = NextDate();
        const qint64 x0 = Pick(random, 0, true), x1 = Pick(random, 1, true);
        if (!WriteStatement(name, Given(x0, x1), shape)) return failure = "cannot write";
        if (failure = LoadAndPost(name, false, {}, Judge(0, x0, shape.server).asks || Judge(1, x1, shape.server).asks,
                                  false);
            !failure.isEmpty())
            return "the download " + name;
        const QString booked = BookNewer(random, NextDate(), failure);
        if (!failure.isEmpty()) return booked;
        const QString unp = Downloads(name + ".unp");
        QByteArray kept = Read(unp);
        if (kept.isEmpty()) return name + " kept nothing, " + booked;
        static const QRegularExpression dated(QStringLiteral("&?dated=\\d*"));
        kept = QString::fromLatin1(kept).remove(dated).toLatin1();
        QFile f(unp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(kept) != kept.size())
            return failure = "cannot write " + unp;
        f.close();
        std::array<std::optional<qint64>, 2> expect;
        bool asks = false;
        const std::array<qint64, 2> x{x0, x1};
        for (int i = 0; i < 2; ++i) {
            const Judged j = Judge(i, x[size_t(i)], QDate(), true);
            asks = asks || j.asks;
            if (j.books || (j.asks && answerYes_)) expect[size_t(i)] = x[size_t(i)];
        }
        failure = LoadAndPost(name, true, expect, asks);
        for (int i = 0; i < 2; ++i)
            if (expect[size_t(i)]) Book(i, x[size_t(i)], QDate());
        return QString("%1 (%2 %3) kept without dates, %4, its kept rows loaded")
            .arg(name, SignedMoney(x0), SignedMoney(x1), booked);
    }

    void Walk(quint32 seed, int steps) {
        QRandomGenerator random(seed);
        const bool trace = qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE");
        for (int i = 0; i < 2; ++i) base_[size_t(i)] = DayNet(kWalked[i]);
        prompter_.answer = [this, trace](const QString& prompt) {
            if (trace) fprintf(stderr, "  box: %s\n", qPrintable(prompt.left(400)));
            if (prompt.contains(kOffer)) return int(keptYes_ ? vb::vbYes : vb::vbNo);
            if (prompt.contains(kWriteOver) || prompt.contains("Write over it?")) return int(vb::vbYes);
            if (prompt.contains(kWhichNewer)) {
                if (answerYes_) return int(vb::vbYes);
                // Enter presses the default button.
                const int style = prompter_.styles.last();
                return int((style & 0xF00) == vb::vbDefaultButton2 ? vb::vbNo : vb::vbYes);
            }
            return 0;
        };
        // A Post that books every row shown says so; the walk checks the books themselves.
        prompter_.Expect("All transactions posted.");
        for (int step = 1; step <= steps; ++step) {
            QString failure, what;
            const int pick = random.bounded(10);
            if (pick <= 3 || pick == 9)
                what = Download(random, failure, false, false);
            else if (pick <= 5)
                what = Download(random, failure, true, false);
            else if (pick == 6)
                what = TwoRanges(random, failure);
            else if (pick == 7)
                what = EarlierVersion(random, failure);
            else
                // An unreadable amount of an investment statement's bank line (before the reader
                // judged the amount ahead of turning its sign round, <TRNAMT>abc loaded as 0.00 with
                // no box).
                what = Download(random, failure, false, true);
            if (trace) fprintf(stderr, "step %d: %s\n", step, qPrintable(what));
            if (HasFatalFailure() || HasFailure() || !failure.isEmpty()) {
                ADD_FAILURE() << "the walk failed at step " << step << " (" << what.toStdString()
                              << "): " << failure.toStdString() << " (seed " << seed << ", MARAVEL_WALK_DATED=1 "
                              << "MARAVEL_WALK_SEED=" << seed << " to walk it again)";
                return;
            }
        }
    }

    std::array<qint64, 2> base_{};                // the days' net before the walk
    std::array<qint64, 2> held_{};                // what the books hold of each, as the model has it
    std::array<std::optional<QDate>, 2> booked_{}; // the date of the statement that booked it last
    QDate newestBooked_;
    QDate last_ = QDate(2026, 3, 15);
    int names_ = 0;
    bool keptYes_ = false;
    bool answerYes_ = false;
};

// The seeds walked, each shown failing on the program before each kept line carried its own
// statement's date and a load asked which of two statements is newer where the dates cannot tell
// (every seed of SQLite 1-40 failed there):
// - SQLite 7, at step 1: a kept file of an earlier version (its lines without dates) loaded after a
//   statement of 03/17 booked the transfer at 2,500.40: its 2,499.00 was booked back;
// - SQLite 22, at step 2: a statement of the newest booking's date giving the transfer 2,500.10
//   for the 2,500.00 booked: booked unasked (Enter books nothing);
// - SQLite 21, at step 2: a statement without a date of its own giving the interest 4.37 for the
//   3.97 booked: booked unasked;
// - MariaDB 3, at step 2: the same of a statement without a date: no box asked;
// - MariaDB 10, at step 4: an earlier version's kept interest booked over the 3.77 of 03/19.
// And each failing on the program before a rest line kept the whole its statement gave:
// - SQLite 1, at step 11: the 03/22 statement gives the transfer as 2,501.50 and its rest line is
//   kept; the 03/21 one books 2,500.50; the kept line, loaded back, posted as kept: 2,501.80;
// - MariaDB 4, at step 13: the same, 2,502.60 for the 2,502.40 of 03/24;
// - SQLite 20, at step 4 the same (2,500.40 for 2,500.30), and with that mended, at step 6: the
//   transfer held in four parts of 2,500.30, one of them 2,500.40, a statement of 2,500.40 paired
//   whole with that part and booked nothing.
const DatedSeed kDatedSeeds[] = {
    {kOnSQLite, 7},  {kOnSQLite, 22}, {kOnSQLite, 21}, {kOnMariaDB, 3},
    {kOnMariaDB, 10}, {kOnSQLite, 1},  {kOnSQLite, 20}, {kOnMariaDB, 4},
};

TEST_P(RedownloadDatedWalk, EachLoadBooksWhatTheNewestStatementByItsOwnDateGives) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) {
        // The seed given walks once on each engine, in the place of the engine's first seed.
        bool first = false;
        for (const DatedSeed& w : kDatedSeeds)
            if (w.on.engine == GetParam().on.engine) {
                first = w.seed == GetParam().seed;
                break;
            }
        if (!qEnvironmentVariableIsSet("MARAVEL_WALK_DATED") || !first)
            GTEST_SKIP() << "the seed given walks on each engine once";
        Walk(quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")),
             qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS") ? qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS") : 24);
        return;
    }
    Walk(GetParam().seed, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RedownloadDatedWalk, ::testing::ValuesIn(kDatedSeeds),
                         [](const ::testing::TestParamInfo<DatedSeed>& info) {
                             return std::string(info.param.on.name) + "_seed" + std::to_string(info.param.seed);
                         });

} // namespace
} // namespace redownload
