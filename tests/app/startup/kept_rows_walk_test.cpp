// A seeded walk of a user's steps over three demo statements: memos typed into review rows,
// File > Save Unposted Transactions..., File > Open of the same statement or the other one or
// of a kept file through Open Unposted File..., each answer to the offer of kept rows and to
// the question before kept rows are replaced, a Post of one row, File > Close and a new start.
// The walk keeps its own record of every memo typed and of where the rules put it, and after
// every step checks that each memo is in the books (once) or in the statement's unposted file
// (the file the next load offers) or still in the grid that will keep it, that the unposted
// files hold exactly the rows not posted, and that the books hold each posted row once.
#include "kept_rows.h"

#include "platform/vb/vb_number.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <map>
#include <optional>

using namespace mv;
using namespace keptrows;

namespace {

struct Statement {
    const char* base;          // the file name without its extension
    std::vector<QString> rows; // how each row's name (or comment) begins
    std::vector<QString> typed; // the rows memos are typed into (and posted)
};

const Statement kStatements[] = {
    {"fx031526",
     {"Transfer from savings", "Quarterly dividend", "Interest on cash balance", "Account maintenance fee"},
     {"Transfer from savings", "Interest on cash balance", "Account maintenance fee"}},
    {"fx031626", {"City Power", "Green Valley", "Refund"}, {"City Power", "Refund"}},
    {"fx031826", {"Bought Umbrella", "Sold ACME", "Interest on cash balance"}, {"Interest on cash balance"}},
};
constexpr int kCount = int(std::size(kStatements));

using Memos = std::map<QString, QString>; // row → memo typed ("" none)

// The walk's own record of one statement.
struct StatementModel {
    bool archived = false;       // the statement now carries its archive name
    std::optional<Memos> kept;   // the statement's unposted file: its rows and their memos
    Memos posted;                // rows in the books, with the memo they were posted with
    Memos ledger;                // the latest memo typed into each row that must not be lost
};

// What the walk expects of the review grid.
struct GridModel {
    int statement = -1;
    Memos memos;           // its rows not posted
    bool dirty = false;    // changed since it was loaded or saved
    bool fromKept = false;  // loaded from the unposted file (a post archives that, not the statement)
    Memos shown;           // its rows when last loaded, saved or posted
    Memos fileAtSync;      // the unposted file's rows as the grid last read or wrote them
    bool read = false;     // the grid read the unposted file (loaded it, or saved)
    Memos fileAtLoad;      // the kept rows the user said No to
};

class KeptRowsWalk : public ::testing::Test, public KeptRowsRun {
protected:
    void TearDown() override { EndRun(); }

    QString StatementPath(int s) const {
        return Downloads(QString(kStatements[s].base) + (model_[s].archived ? ".of9" : ".ofx"));
    }
    QString KeptPath(int s) const { return Downloads(QString(kStatements[s].base) + ".unp"); }
    static QString KeyOf(int s, const QString& rawName, const QString& rawComment) {
        for (const QString& row : kStatements[s].rows)
            if (rawName.startsWith(row) || rawComment.startsWith(row)) return row;
        return QString();
    }
    // The rows of the statement not posted, with no memo typed.
    Memos FreshRows(int s) const {
        Memos m;
        for (const QString& row : kStatements[s].rows)
            if (!model_[s].posted.count(row)) m[row] = QString();
        return m;
    }
    bool GridHasRows() const { return grid_.statement >= 0 && !grid_.memos.empty(); }

    // The rules of a save: each row is kept as last changed. A row the file holds as the grid
    // last read or wrote it, or as the grid showed it then, takes the grid's memo; one changed in
    // the file since (an earlier run's rows not loaded) that the grid did not change keeps the
    // file's; one changed on both sides is the user's choice. Rows only the file holds stay,
    // unless posted or dropped by the grid itself.
    using Memo = std::optional<QString>;
    static Memo At(const Memos& memos, const QString& row) {
        const auto it = memos.find(row);
        return it == memos.end() ? Memo() : Memo(it->second);
    }
    Memo Theirs(const QString& row) const {
        const StatementModel& m = model_[grid_.statement];
        return m.kept ? At(*m.kept, row) : Memo();
    }
    // What the grid last knew of the file's rows: what it read or wrote; never read, the
    // statement's rows (File > Save Unposted's Yes: the kept rows it said No to); nothing while
    // the file holds no rows.
    Memos Base(bool over) const {
        if (grid_.read) return grid_.fileAtSync;
        const StatementModel& m = model_[grid_.statement];
        if (!m.kept || m.kept->empty()) return Memos();
        Memos base = grid_.shown;
        if (over)
            for (const auto& [row, memo] : grid_.fileAtLoad)
                base[row] = memo;
        return base;
    }
    enum class Side { Mine, Theirs, Both };
    Side SideOf(const QString& row, bool over = false) const {
        const Memo mine = At(grid_.memos, row), theirs = Theirs(row);
        if (theirs == At(Base(over), row) || theirs == mine || theirs == At(grid_.shown, row)) return Side::Mine;
        if (mine == At(grid_.shown, row)) return Side::Theirs;
        // The file holds the row as this window itself last wrote or read it: nobody else changed it.
        if (const auto own = ownWrite_.find(grid_.statement); own != ownWrite_.end() && theirs == At(own->second, row))
            return Side::Mine;
        return Side::Both;
    }
    bool AnyChangedOnBothSides(bool over = false, const QString& posting = QString()) const {
        for (const auto& [row, memo] : grid_.memos)
            if (row != posting && SideOf(row, over) == Side::Both) return true;
        return false;
    }
    // The grid's rows saved into the statement's unposted file; `mineOnBoth`: the user's word on
    // rows changed on both sides.
    void SaveMerged(bool mineOnBoth, bool over = false) {
        StatementModel& m = model_[grid_.statement];
        const Memos base = Base(over);
        Memos file, sync = base;
        for (const auto& [row, mine] : grid_.memos) {
            const Side side = SideOf(row, over);
            const Memo theirs = Theirs(row);
            if (side == Side::Mine || (side == Side::Both && mineOnBoth)) {
                file[row] = sync[row] = mine;
                if (mine.isEmpty())
                    m.ledger.erase(row);
                else
                    m.ledger[row] = mine;
                continue;
            }
            if (theirs) file[row] = *theirs;
            // The memo typed here goes on the user's word.
            if (side == Side::Both) {
                if (theirs && !theirs->isEmpty())
                    m.ledger[row] = *theirs;
                else
                    m.ledger.erase(row);
            }
        }
        if (m.kept)
            for (const auto& [row, memo] : *m.kept) {
                if (grid_.memos.count(row)) continue;
                if (m.posted.count(row) || At(base, row) == Memo(memo)) {
                    sync.erase(row);
                    continue;
                }
                file[row] = memo;
            }
        // What this window knows it wrote: the rows it wrote, and those left as the file held
        // them that it had written so itself.
        Memos own = sync;
        if (const auto prior = ownWrite_.find(grid_.statement); prior != ownWrite_.end())
            for (const auto& [row, memo] : file)
                if (At(prior->second, row) == Memo(memo)) own[row] = memo;
        ownWrite_[grid_.statement] = own;
        if (file.empty())
            m.kept.reset();
        else
            m.kept = file;
        grid_.fileAtSync = sync;
        grid_.read = true;
        grid_.shown = grid_.memos;
        grid_.dirty = false;
    }

    // The rows kept before the window lets them go (close, another file): rows changed on both
    // sides are asked about.
    void KeepStep(int writeOver) {
        if (!GridHasRows() || !grid_.dirty) return;
        const bool asked = AnyChangedOnBothSides();
        if (asked) ++expectWriteOver_;
        SaveMerged(!asked || writeOver == vb::vbYes);
    }

    // ---- Steps.

    // A load through the file window (the program started, or File > Open): the statement or
    // its kept file, the answer to the offer and to the question before replacing kept rows.
    void Open(int s, bool keptFile, int offer, int writeOver, QString& what) {
        const bool starting = Main() == nullptr;
        what = QString("open %1%2 offer=%3 writeOver=%4")
                   .arg(kStatements[s].base)
                   .arg(keptFile ? ".unp" : "")
                   .arg(offer)
                   .arg(writeOver);
        answers_.offer = offer;
        answers_.writeOver = writeOver;
        if (!starting) KeepStep(writeOver);
        const QString path = keptFile ? KeptPath(s) : StatementPath(s);
        onFileWindow_ = [this, path, keptFile](frmMVPrices* w) {
            w->SelectFirmById("OFX");
            chooser_.OpenFile(path);
            (keptFile ? w->mnuFileOpenUnposted : w->mnuFileOpen)->trigger();
            if (w->isVisible()) w->close(); // its title bar's close button
        };
        if (starting)
            ASSERT_TRUE(StartUp(programtest::DemoCommandLine(dir_.path())));
        else
            ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileOpen"));
        hands::Settle();
        EXPECT_FALSE(onFileWindow_) << "the file window did not come up";
        onFileWindow_ = nullptr;
        const StatementModel& m = model_[s];
        if (!keptFile && m.kept) {
            ++expectOffer_;
            // The offer names the statement's one unposted file.
            const QStringList offers = prompter_.Named(kOffer);
            EXPECT_TRUE(!offers.isEmpty() && offers.last().contains(KeptPath(s))) << offers.join("\n").toStdString();
            if (offer == vb::vbCancel) return; // the rows shown stay
        }
        grid_.statement = s;
        grid_.dirty = false;
        grid_.fromKept = keptFile || (m.kept && offer == vb::vbYes);
        grid_.memos = grid_.fromKept ? *m.kept : FreshRows(s);
        grid_.fileAtSync = grid_.fromKept ? *m.kept : Memos();
        grid_.read = grid_.fromKept;
        grid_.fileAtLoad = !grid_.fromKept && m.kept ? *m.kept : Memos();
        if (grid_.fromKept) ownWrite_[s] = *m.kept;
        grid_.shown = grid_.memos;
        ASSERT_NE(Main(), nullptr);
        hands::Show(Main());
    }

    void Type(QRandomGenerator& random, int step, QString& what) {
        const auto& st = kStatements[grid_.statement];
        std::vector<QString> rows;
        for (const QString& row : st.typed)
            if (grid_.memos.count(row)) rows.push_back(row);
        if (rows.empty()) return;
        const QString row = rows[random.bounded(int(rows.size()))];
        const QString memo = QString("W%1x%2").arg(seed_).arg(step);
        what = "type " + memo + " into " + row;
        const int r = RowNamed(row);
        ASSERT_GT(r, 0) << row.toStdString();
        TypeMemo(Main(), r, memo);
        grid_.memos[row] = memo;
        grid_.dirty = true;
        model_[grid_.statement].ledger[row] = memo;
    }

    void Save(int answer, QString& what) {
        what = QString("save answer=%1").arg(answer);
        answers_.exists = answer;
        StatementModel& m = model_[grid_.statement];
        const bool exists = m.kept.has_value();
        ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileSave"));
        if (exists) {
            ++expectExists_;
            if (answer != vb::vbYes) return;
        }
        // The user's Yes to writing over the file writes the rows shown over the rows not loaded;
        // rows changed on both sides since are asked about.
        const bool asked = exists && AnyChangedOnBothSides(true);
        if (asked) ++expectWriteOver_;
        SaveMerged(!asked || answers_.writeOver == vb::vbYes, exists);
    }

    // One row ticked alone and posted.
    void Post(QRandomGenerator& random, int writeOver, QString& what) {
        const int s = grid_.statement;
        std::vector<QString> rows;
        for (const QString& row : kStatements[s].typed) {
            const int r = RowNamed(row);
            if (grid_.memos.count(row) && r > 0 && IsPostChecked(r)) rows.push_back(row);
        }
        if (rows.empty()) return;
        const QString row = rows[random.bounded(int(rows.size()))];
        what = QString("post %1 writeOver=%2").arg(row).arg(writeOver);
        answers_.writeOver = writeOver;
        frmMVTrn* w = Main();
        const int target = RowNamed(row);
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (r != target && !ReviewGrid().RowHiddenAt(r) && IsPostChecked(r)) {
                ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1));
                grid_.dirty = true;
            }
        ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
        hands::Settle();
        StatementModel& m = model_[s];
        // Asked before the run about the rows left shown: not the row it books.
        const bool asked = AnyChangedOnBothSides(false, row);
        if (asked) ++expectWriteOver_;
        m.posted[row] = grid_.memos[row];
        grid_.memos.erase(row);
        if (m.ledger.count(row) && m.ledger[row] != m.posted[row]) m.ledger.erase(row);
        // A statement (not its kept file) is archived by its first post.
        if (!grid_.fromKept) m.archived = true;
        SaveMerged(!asked || writeOver == vb::vbYes);
    }

    void CloseAndRestart(int writeOver, QString& what) {
        what = QString("close writeOver=%1").arg(writeOver);
        answers_.writeOver = writeOver;
        frmMVTrn* w = Main();
        KeepStep(writeOver);
        ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFileClose"));
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(prompter_.Count("were not saved in:"), 0);
        programtest::EndProgramRun();
        frmMVTrn::SetExitHandler([this] { ++exits_; });
        InstallProgramHooks();
        grid_ = GridModel();
        ownWrite_.clear();
    }

    // ---- Checks.

    // The memos of an unposted file by row (a memo the walk did not type counts as none).
    std::optional<Memos> ReadKept(int s) {
        QFile file(KeptPath(s));
        if (!file.exists()) return std::nullopt;
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        Memos memos;
        for (const QByteArray& bytes : file.readAll().split('\n')) {
            QString line = QString::fromUtf8(bytes).trimmed();
            if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
            if (line.isEmpty()) continue;
            const QStringList fields = line.split("\",\"");
            const QString row = KeyOf(s, fields.value(7), fields.value(13));
            EXPECT_FALSE(row.isEmpty()) << line.toStdString();
            EXPECT_FALSE(memos.count(row)) << "a row twice: " << line.toStdString();
            QString memo;
            for (const QString& pair : fields.value(16).split('&'))
                if (pair.startsWith("31=")) memo = QUrl::fromPercentEncoding(pair.mid(3).toLatin1());
            memos[row] = memo.startsWith('W') ? memo : QString();
        }
        return memos;
    }

    static std::string Describe(const std::optional<Memos>& memos) {
        if (!memos) return "no file";
        std::string text;
        for (const auto& [row, memo] : *memos)
            text += (row + "=" + memo + "; ").toStdString();
        return text;
    }

    void Check(const QString& what) {
        SCOPED_TRACE(what.toStdString());
        EXPECT_EQ(prompter_.Count(kOffer), expectOffer_) << "offers";
        EXPECT_EQ(prompter_.Count(kWriteOver), expectWriteOver_) << "questions before replacing kept rows";
        EXPECT_EQ(prompter_.Count("File already exists!"), expectExists_);
        QStringList files;
        int postedRows = 0;
        for (int s = 0; s < kCount; ++s) {
            const StatementModel& m = model_[s];
            SCOPED_TRACE(kStatements[s].base);
            if (m.kept) files << QString(kStatements[s].base) + ".unp";
            EXPECT_EQ(Describe(ReadKept(s)), Describe(m.kept)) << "the unposted file";
            EXPECT_EQ(QFileInfo::exists(StatementPath(s)), true) << "the statement";
            for (const auto& [row, memo] : m.posted) {
                ++postedRows;
                if (!memo.isEmpty())
                    EXPECT_EQ(BooksScalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Memos = '" +
                                                  memo + "'"),
                              1)
                        << row.toStdString();
            }
            // Every memo typed and not replaced by the user is in the books, in the unposted
            // file, or in the grid that keeps it before it goes.
            for (const auto& [row, memo] : m.ledger) {
                const bool booked = m.posted.count(row) && m.posted.at(row) == memo;
                const bool kept = m.kept && m.kept->count(row) && m.kept->at(row) == memo;
                const bool held = grid_.statement == s && grid_.dirty && grid_.memos.count(row) &&
                                  grid_.memos.at(row) == memo;
                EXPECT_TRUE(booked || kept || held) << memo.toStdString() << " of " << row.toStdString() << " lost";
                if (!booked)
                    EXPECT_EQ(BooksScalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Memos = '" +
                                                  memo + "'"),
                              0);
            }
        }
        EXPECT_EQ(UnpostedFiles(), files);
        EXPECT_EQ(BooksScalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), baseline_ + postedRows);
        // The grid shows what the walk typed, and no posted row.
        if (grid_.statement >= 0 && Main()) {
            for (const QString& row : kStatements[grid_.statement].typed) {
                const int r = RowNamed(row);
                if (!grid_.memos.count(row)) {
                    EXPECT_EQ(r, 0) << row.toStdString() << " shown after it was posted";
                    continue;
                }
                ASSERT_GT(r, 0) << row.toStdString();
                const QString memo = grid_.memos.at(row);
                if (!memo.isEmpty()) EXPECT_EQ(Shows(Main(), r, ColMemo), memo) << row.toStdString();
            }
        }
    }

    void Walk(db::Engine engine, quint32 seed, int steps) {
        seed_ = seed;
        ASSERT_NO_FATAL_FAILURE(StartFolder(engine));
        baseline_ = -1;
        QRandomGenerator random(seed);
        prompter_.answer = [this](const QString& prompt) {
            if (prompt.contains(kOffer)) return answers_.offer;
            if (prompt.contains(kWriteOver)) return answers_.writeOver;
            if (prompt.startsWith("File already exists!")) return answers_.exists;
            if (prompt.contains("were not saved in:")) return int(vb::vbCancel);
            return 0;
        };
        // Told as the walk goes; what the walk checks is the kept file itself (ReadKept): where
        // typed rows were saved, and a kept row the walk posted meanwhile that is not used again.
        prompter_.Expect(kToldSaved);
        prompter_.Expect("for this transaction was not used: it is in the books already");
        const bool trace = qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE"); // each step on stderr
        const int yesNo[] = {vb::vbYes, vb::vbNo};
        const int yesNoCancel[] = {vb::vbYes, vb::vbNo, vb::vbCancel};
        for (int step = 1; step <= steps; ++step) {
            QString what;
            if (!Main() || grid_.statement < 0) {
                // The start: a statement that can be loaded (one with posted rows only through
                // its kept rows), Yes or No to the offer.
                std::vector<int> open;
                for (int s = 0; s < kCount; ++s)
                    if (model_[s].posted.empty() || model_[s].kept) open.push_back(s);
                if (open.empty()) break; // everything posted
                const int s = open[random.bounded(int(open.size()))];
                const bool keptFile = !model_[s].posted.empty() || (model_[s].kept && random.bounded(4) == 0);
                Open(s, keptFile, yesNo[random.bounded(2)], vb::vbYes, what);
                if (baseline_ < 0) baseline_ = int(BooksScalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"));
            } else {
                const int pick = random.bounded(100);
                const int answer = yesNo[random.bounded(2)];
                if (pick < 40) {
                    Type(random, step, what);
                } else if (pick < 47) {
                    if (grid_.memos.empty()) continue;
                    Save(yesNoCancel[random.bounded(3)] == vb::vbYes ? vb::vbYes : vb::vbCancel, what);
                } else if (pick < 83) {
                    // File > Open: this statement or the other, the statement or its kept rows.
                    const int s = random.bounded(kCount);
                    const StatementModel& m = model_[s];
                    if (!m.posted.empty() && !m.kept) continue;
                    const bool keptFile = m.kept && random.bounded(3) == 0;
                    // A statement with posted rows is loaded only through its kept rows: Yes or
                    // Cancel to the offer.
                    int offer = yesNoCancel[random.bounded(3)];
                    if (!m.posted.empty() && offer == vb::vbNo) offer = vb::vbYes;
                    Open(s, keptFile, offer, answer, what);
                } else if (pick < 86) {
                    // Rows of a statement loaded as downloaded while some are in the books are
                    // not posted again here (the posting's own checks are tested elsewhere).
                    Post(random, answer, what);
                } else {
                    CloseAndRestart(answer, what);
                }
            }
            if (what.isEmpty()) continue;
            if (trace) fprintf(stderr, "step %d: %s\n", step, qPrintable(what));
            if (HasFatalFailure()) {
                ADD_FAILURE() << "the walk stopped at step " << step << ": " << what.toStdString() << " (seed " << seed
                              << ")";
                return;
            }
            Check(what);
            if (HasFailure()) {
                ADD_FAILURE() << "the walk failed at step " << step << ": " << what.toStdString() << " (seed " << seed
                              << ")";
                return;
            }
        }
    }

    struct {
        int offer = vb::vbYes, writeOver = vb::vbYes, exists = vb::vbYes;
    } answers_;
    StatementModel model_[kCount];
    GridModel grid_;
    quint32 seed_ = 0;
    int baseline_ = -1;
    int expectOffer_ = 0, expectWriteOver_ = 0, expectExists_ = 0;
    // By statement: its kept rows as this window last wrote or read them (gone with the window).
    std::map<int, Memos> ownWrite_;
};

} // namespace

// Two seeds here, and one on the MariaDB server; MARAVEL_WALK_SEED=n walks with that seed
// instead (MARAVEL_WALK_STEPS steps, 300 unless set; on the server with
// MARAVEL_WALK_ENGINE=mariadb).
TEST_F(KeptRowsWalk, TypedRowsAreInTheBooksOrInTheFileTheNextLoadOffers) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) {
        const int steps = qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS") ? qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS") : 300;
        const bool server = qEnvironmentVariable("MARAVEL_WALK_ENGINE") == QLatin1String("mariadb");
        if (server && !testsupport::TestDatabase::Available(db::Engine::MariaDB)) GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        Walk(server ? db::Engine::MariaDB : db::Engine::SQLite, quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")),
             steps);
        return;
    }
    Walk(db::Engine::SQLite, 65u, 120);
}

TEST_F(KeptRowsWalk, TypedRowsAreInTheBooksOrInTheFileTheNextLoadOffers_SecondSeed) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) GTEST_SKIP() << "the seed given walks in the first case";
    Walk(db::Engine::SQLite, 1107u, 120);
}

TEST_F(KeptRowsWalk, TypedRowsAreInTheBooksOrInTheFileTheNextLoadOffers_MariaDB) {
    if (!testsupport::TestDatabase::Available(db::Engine::MariaDB)) GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) GTEST_SKIP() << "the seed given walks in the first case";
    Walk(db::Engine::MariaDB, 2026u, 80);
}

// A walk whose early steps reload rows kept by an earlier run beside rows typed since.
TEST_F(KeptRowsWalk, TypedRowsAreInTheBooksOrInTheFileTheNextLoadOffers_RowsOfAnEarlierRun) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) GTEST_SKIP() << "the seed given walks in the first case";
    Walk(db::Engine::SQLite, 8u, 80);
}
