// Random walks of two users, or two windows of one user, keeping and posting rows of one
// statement: no statement or kept row is lost, and each row is booked once.
#include "two_users.h"

using namespace twousers;

namespace {

// The like rows of a statement ("<name>#<n>" for the n-th of its name, as the walks name them)
// by the FITID the statement gives each: a kept line names its transaction by it.
std::map<QString, QString> LikeRowsByOwnId(const QString& statementPath, const QStringList& rows) {
    QFile f(statementPath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(f.readAll());
    std::map<QString, QString> like;
    std::map<QString, int> seen;
    static const QRegularExpression fitid("<FITID>([^\\r\\n<]+)"), name("<NAME>([^\\r\\n<]+)");
    for (const QString& block : text.split("<STMTTRN>").mid(1)) {
        const QString id = fitid.match(block).captured(1).trimmed();
        const QString n = name.match(block).captured(1).trimmed();
        if (id.isEmpty() || n.isEmpty()) continue;
        const QString row = n + "#" + QString::number(++seen[n]);
        if (rows.contains(row)) like[id] = row;
    }
    return like;
}

// The engine the kept-row walks run on: SQLite, or MariaDB where MARAVEL_KEPT_WALK_ENGINE says
// "MariaDB" (a seed walked on the server).
db::Engine KeptWalkEngine() {
    return qEnvironmentVariable("MARAVEL_KEPT_WALK_ENGINE").compare("MariaDB", Qt::CaseInsensitive) == 0
               ? db::Engine::MariaDB
               : db::Engine::SQLite;
}

// The own ID a kept line's last field carries ("" none).
QString OwnIdOfLine(const QStringList& fields) {
    for (const QString& pair : QString(fields.value(18)).remove('"').split('&'))
        if (pair.startsWith("fitid=")) return QUrl::fromPercentEncoding(pair.mid(6).toLatin1());
    return {};
}

} // namespace

// A walk of two users, each a copy of the program in a process of its own under its own
// system account, on one downloads folder and one set of books: each opens a statement
// (taking its own kept rows when it has any), types memos, saves, posts one row alone, and
// closes and starts again, interleaved at random. The walk's model, from the rules: each
// user's grid (rows not in the books, with the memos typed), each user's lines of each
// statement's kept file (merged at each save against what the window last knew of them, less
// what the other user's saves knew was in the books), and which rows are in the books with
// which memo. After every step: each statement is there, as downloaded or archived; each row
// in the books is there once, with its memo, and the like fees' bookings are as many as the
// like fees posted; each user's lines of the kept file are the model's rows (a like row's
// too, whether or not it is in the books), once each, with their memos; each user was told
// as often as the model says that typed text was not used; the grid of a user who opened a
// statement shows what the model says.
// `postLike`: like rows are posted too, by either user (else they are only typed and kept).
// Like transactions (two fees alike in every text but the FITID the statement gives each) are
// each one transaction: a booking of one is that one's for both users, whatever place its row
// has in a grid or a kept file, and a kept line names its transaction by its FITID.
void TwoUsers::KeptRowsWalk(quint32 seed, int steps, bool postLike) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    struct WalkStatement {
        const char* base;
        // rows that post with no preparation, by how their name begins; a like one (alike
        // in every text) "<name>#<n>" for the n-th of its kind in the statement
        QStringList rows;
    };
    const WalkStatement statements[] = {
        {"fx031526", {"Transfer from savings", "Interest on cash balance", "Account maintenance fee"}},
        {"fx031626", {"City Power", "Refund"}},
        {"fx032126", {"Interest on cash balance", "Account maintenance fee#1", "Account maintenance fee#2"}},
    };
    const int statementCount = int(std::size(statements));
    for (const QString& where : {"Downloads", "originals"})
        if (!QFileInfo::exists(dir_.filePath(where + "/fx032126.ofx")))
            ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/fx032126.ofx"),
                                    dir_.filePath(where + "/fx032126.ofx")));
    const auto nameOf = [](const QString& row) { return row.section('#', 0, 0); };
    const auto isLike = [](const QString& row) { return row.contains('#'); };
    using Memos = std::map<QString, QString>; // row -> memo ("" none)
    using Memo = std::optional<QString>;
    const auto at = [](const Memos& m, const QString& row) {
        const auto it = m.find(row);
        return it == m.end() ? Memo() : Memo(it->second);
    };
    struct UserModel {
        int statement = -1; // the statement open, -1 when the program is not running
        Memos grid;         // its rows not in the books (not posted, not matched)
        bool dirty = false; // typed into since it was loaded or saved
        std::map<int, Memos> kept; // the user's lines of each statement's kept file
        std::map<QString, QStringList> order; // like rows as the grid holds them, posted ones too
        // The window on the statement open:
        bool read = false;  // it read the kept file (loaded the user's lines, or saved)
        Memos sync;         // the user's lines as it last read or wrote them
        Memos shown;        // its rows when loaded or saved
        QStringList likeHeld;   // like rows it holds not posted there, matched ones too
    };
    UserModel users[2];
    // What each user typed that was not used (the transaction in the books) is told in one box
    // at the save that finds it so, or, when another user's save took the user's lines of it
    // out, at the user's next load or save of the statement (once for a user and row).
    int told[2] = {0, 0};
    std::map<int, std::set<std::pair<int, QString>>> notices; // statement -> (user, row) to tell
    const auto tellNotices = [&](int u, int st) {
        bool any = false;
        for (auto it = notices[st].begin(); it != notices[st].end();)
            if (it->first == u) {
                any = true;
                it = notices[st].erase(it);
            } else {
                ++it;
            }
        return any;
    };
    std::map<int, Memos> booked; // statement -> rows in the books, with their memos
    const auto likeRowsOf = [&](int st) {
        QStringList like;
        for (const QString& row : statements[st].rows)
            if (isLike(row)) like << row;
        return like;
    };
    const auto sortedLike = [&](int st, const QStringList& rows) {
        QStringList sorted;
        for (const QString& row : likeRowsOf(st))
            if (rows.contains(row)) sorted << row;
        return sorted;
    };
    // The like rows of `held` the books hold, by place (a Post's check and the load-time
    // matching).
    const auto likeCovered = [&](int st, const QStringList& held) {
        QStringList covered;
        for (const QString& row : sortedLike(st, held))
            if (booked[st].count(row)) covered << row;
        return covered;
    };
    const char* logins[2] = {kMyLogin, kOtherLogin};
    std::unique_ptr<OtherUser> programs[2];
    ASSERT_NO_FATAL_FAILURE(StartKeepingCopies(programs, logins));
    WalkBooks books(dir_.filePath("maravel-demo.db"), database_.get());
    const auto Scalar = [&](const QString& sql) { return books.Scalar(sql); };
    const double baseline = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
    // The bookings of the like fees' look (one day, amount, texts).
    const auto likeBookings = [&] {
        return Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND Status > 0 AND "
                      "Check_No >= 0 AND ABS(Amount - 7.5) < 0.001");
    };
    const double likeBaseline = likeBookings();
    const auto downloads = [&](const QString& name) { return dir_.filePath("Downloads/" + name); };
    const auto memoCount = [&](const QString& memo) {
        return Scalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Memos = '" + memo + "'");
    };
    // The kept file's lines: owner, row, memo.
    struct KeptLine {
        QString owner, row, memo;
    };
    // The like rows of each statement by their FITIDs.
    std::vector<std::map<QString, QString>> likeByOwnId;
    for (const WalkStatement& s : statements)
        likeByOwnId.push_back(LikeRowsByOwnId(dir_.filePath(QString("originals/") + s.base + ".ofx"), s.rows));
    const auto readKept = [&](int st) {
        std::vector<KeptLine> lines;
        for (const QByteArray& bytes : Read(downloads(QString(statements[st].base) + ".unp")).split('\n')) {
            QString line = QString::fromUtf8(bytes).trimmed();
            if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
            if (line.isEmpty()) continue;
            const QStringList fields = line.split("\",\"");
            KeptLine k;
            for (const QString& row : statements[st].rows)
                if (fields.value(7).startsWith(nameOf(row))) k.row = nameOf(row);
            for (const QString& pair : fields.value(16).split('&'))
                if (pair.startsWith("31=")) k.memo = QUrl::fromPercentEncoding(pair.mid(3).toLatin1());
            QString nth = "1"; // a line without a place has the first
            for (const QString& pair : QString(fields.value(18)).remove('"').split('&')) {
                if (pair.startsWith("owner=")) k.owner = QUrl::fromPercentEncoding(pair.mid(6).toLatin1());
                if (pair.startsWith("nth=")) nth = pair.mid(4);
            }
            if (statements[st].rows.contains(k.row + "#1")) {
                const auto own = likeByOwnId[st].find(OwnIdOfLine(fields));
                k.row = own != likeByOwnId[st].end() ? own->second : k.row + "#" + nth;
            }
            lines.push_back(k);
        }
        return lines;
    };
    // What the window last knew of the user's lines: what it read or wrote; never read, the
    // statement's rows as it showed them (nothing while the file holds none of the user's).
    const auto baseOf = [&](const UserModel& m, const Memos& file) {
        if (m.read) return m.sync;
        return file.empty() ? Memos() : m.shown;
    };
    // The like rows the window holds that the books hold, at a save and at a Post's check
    // alike (shown matched, or posted by the other user).
    const auto coveredFor = [&](int u) { return likeCovered(users[u].statement, users[u].likeHeld); };
    // A save of the user's rows (File > Save, the rows kept before the window lets them go, a
    // Post's keeping of the rows left), merged transaction by transaction against the base:
    // a row the file holds as the base (or as shown, or as here) takes the grid's; one
    // changed in the file since that the window has not changed takes the file's; one
    // changed on both sides is asked about and these programs answer No (the file's). Rows
    // the window knows are in the books are not written, and the other user's lines of them
    // go. `posted`: the rows the step found in the books.
    // `typedOnMatched`: a Post matched a like row typed on since (its booking taken as that
    // row's), which no box of it named: told as well.
    const auto save = [&](int u, const QStringList& posted, bool typedOnMatched = false) {
        UserModel& m = users[u];
        const int st = m.statement;
        const Memos file = m.kept[st];
        const Memos base = baseOf(m, file);
        const auto inBooks = [&](const QString& row) { return booked[st].count(row) > 0; };
        Memos written, sync = base;
        bool tell = tellNotices(u, st) || typedOnMatched;
        for (const auto& [row, mine] : m.grid) {
            if (inBooks(row)) {
                // Typed here since the rows were loaded or saved: not used.
                if (!mine.isEmpty() && Memo(mine) != at(m.shown, row)) tell = true;
                continue;
            }
            const Memo theirs = at(file, row), shown = at(m.shown, row);
            if (theirs == at(base, row) || theirs == Memo(mine) || theirs == shown) {
                written[row] = sync[row] = mine;
            } else if (theirs) {
                written[row] = *theirs; // changed in the file only, or asked (No)
            }
        }
        for (const auto& [row, memo] : file) {
            // The file's line of a row in the books, kept by an earlier run as this window
            // never knew it: what was typed there is not used.
            if ((inBooks(row) || posted.contains(row)) && at(base, row) != Memo(memo) &&
                at(m.shown, row) != Memo(memo))
                tell = true;
            if (m.grid.count(row)) continue;
            if (posted.contains(row) || inBooks(row) || at(base, row) == Memo(memo)) {
                sync.erase(row);
                continue;
            }
            written[row] = memo;
        }
        if (tell) ++told[u];
        m.kept[st] = written;
        m.sync = sync;
        m.read = true;
        m.shown = m.grid;
        m.dirty = false;
        // The other user's lines of the transactions this window knows are in the books.
        // What that user typed for them is told to that user.
        Memos& others = users[1 - u].kept[st];
        for (auto it = others.begin(); it != others.end();) {
            if (!inBooks(it->first) && !posted.contains(it->first)) {
                ++it;
                continue;
            }
            if (!it->second.isEmpty()) notices[st].insert({1 - u, it->first});
            it = others.erase(it);
        }
    };
    const auto keep = [&](int u) {
        if (users[u].statement >= 0 && users[u].dirty) save(u, {});
        users[u].dirty = false;
    };
    // A Post of the row that was ready: refused when the books hold it, then shown matched
    // with the like rows the books hold; else booked, the like rows the books hold shown
    // matched. The rows the window now knows are in the books.
    // A Post that found rows in the books matches the rows again: every row the books hold
    // is then shown matched.
    const auto postOf = [&](int u, const QString& row, bool& typedOnMatched) {
        UserModel& m = users[u];
        const int st = m.statement;
        QStringList inBooks{row};
        typedOnMatched = false;
        bool matchAgain = false;
        if (!isLike(row)) {
            // Unless the other user had posted it: then it is matched to theirs.
            matchAgain = booked[st].count(row) > 0;
            if (!matchAgain) booked[st][row] = m.grid[row];
        } else {
            const QStringList covered = coveredFor(u);
            for (const QString& like : covered)
                if (m.grid.count(like) && like != row) {
                    inBooks << like;
                    if (Memo(m.grid[like]) != at(m.shown, like)) typedOnMatched = true;
                }
            matchAgain = covered.contains(row) || inBooks.size() > 1;
            if (!covered.contains(row)) {
                booked[st][row] = m.grid[row];
                m.likeHeld.removeAll(row);
            }
        }
        if (matchAgain) {
            const QStringList covered = coveredFor(u);
            for (const auto& [r, memo] : m.grid)
                if (!inBooks.contains(r) && (isLike(r) ? covered.contains(r) : booked[st].count(r) > 0)) inBooks << r;
        }
        for (const QString& r : inBooks)
            m.grid.erase(r);
        return inBooks;
    };
    // How the program finds a row: its name and, for a like row, its place among the rows of
    // that name its grid holds.
    const auto address = [&](const UserModel& m, const QString& row) {
        const auto it = m.order.find(nameOf(row));
        const int place = it == m.order.end() ? 1 : int(it->second.indexOf(row)) + 1;
        return nameOf(row) + "|" + QString::number(place);
    };
    QRandomGenerator random(seed);
    for (int step = 0; step < steps; ++step) {
        const int u = int(random.bounded(2));
        UserModel& m = users[u];
        const int pick = int(random.bounded(100));
        QString command, postRow;
        bool loadedKept = false;
        if (m.statement < 0 || pick < 15) {
            const int st = int(random.bounded(statementCount));
            const QString base = statements[st].base;
            // The statement as it is now: archived once a post archived it.
            command = "open " + base + (QFileInfo::exists(downloads(base + ".of9")) ? ".of9" : ".ofx");
            keep(u);
            if (tellNotices(u, st)) ++told[u];
            // The user's own kept rows are offered when some are not in the books.
            const Memos& kept = m.kept[st];
            QStringList keptLike;
            for (const auto& [row, memo] : kept)
                if (isLike(row)) keptLike << row;
            const QStringList keptCovered = likeCovered(st, keptLike);
            const auto left = [&](const QString& row) {
                return isLike(row) ? !keptCovered.contains(row) : !booked[st].count(row);
            };
            const bool own = std::any_of(kept.begin(), kept.end(), [&](const auto& kv) { return left(kv.first); });
            m.statement = st;
            m.grid.clear();
            m.order.clear();
            m.read = own;
            m.sync = own ? kept : Memos();
            if (own) {
                for (const auto& [row, memo] : kept)
                    if (left(row)) m.grid[row] = memo;
                m.likeHeld = keptLike; // their order: read after the load
            } else {
                const QStringList covered = likeCovered(st, likeRowsOf(st));
                for (const QString& row : statements[st].rows) {
                    if (isLike(row) ? !covered.contains(row) : !booked[st].count(row)) m.grid[row] = QString();
                    // The statement holds every like row.
                    if (isLike(row)) m.order[nameOf(row)] << row;
                }
                m.likeHeld = likeRowsOf(st);
            }
            m.shown = m.grid;
            m.dirty = false;
            loadedKept = own;
        } else if (pick < 45 && !m.grid.empty()) {
            auto it = std::next(m.grid.begin(), int(random.bounded(int(m.grid.size()))));
            const QString memo = QString("%1 step %2").arg(logins[u]).arg(step);
            command = "type-nth " + address(m, it->first) + "|" + memo;
            it->second = memo;
            m.dirty = true;
        } else if (pick < 50) {
            command = "save";
            m.dirty = true;
            keep(u);
        } else if (pick < 85 && !m.grid.empty()) {
            QStringList can;
            for (const auto& [row, memo] : m.grid)
                if (postLike || !isLike(row)) can << row;
            if (can.isEmpty()) continue;
            postRow = can[int(random.bounded(int(can.size())))];
            command = "post-nth " + address(m, postRow);
        } else {
            command = "close-restart";
            keep(u);
            m.statement = -1;
            m.grid.clear();
        }
        SCOPED_TRACE(QString("step %1: %2 %3").arg(step).arg(logins[u]).arg(command).toStdString());
        const QString answer = programs[u]->Do(command);
        ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
        if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE")) // each step on stderr
            std::cerr << step << " " << logins[u] << ": " << answer.toStdString() << std::endl;
        // The kept rows loaded: the grid holds the user's lines in the file's order.
        if (loadedKept)
            for (const KeptLine& k : readKept(m.statement))
                if (k.owner == logins[u] && isLike(k.row)) m.order[nameOf(k.row)] << k.row;
        if (!postRow.isEmpty() && answer.section("; count ", 1).section(';', 0, 0).toInt() == 1) {
            m.dirty = true;
            bool typedOnMatched = false;
            const QStringList inBooks = postOf(u, postRow, typedOnMatched);
            save(u, inBooks, typedOnMatched);
        }
        if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE_FILE"))
            for (int st = 0; st < statementCount; ++st)
                std::cerr << Read(downloads(QString(statements[st].base) + ".unp")).toStdString() << std::endl;

        // The files and the books against the model.
        double inBooks = 0, likeInBooks = 0;
        for (int st = 0; st < statementCount; ++st) {
            const QString base = statements[st].base;
            SCOPED_TRACE(base.toStdString());
            EXPECT_TRUE(QFileInfo::exists(downloads(base + ".ofx")) || QFileInfo::exists(downloads(base + ".of9")))
                << "the statement is lost";
            for (const auto& [row, memo] : booked[st]) {
                ++inBooks;
                if (isLike(row)) ++likeInBooks;
                if (!memo.isEmpty()) EXPECT_EQ(memoCount(memo), 1) << row.toStdString() << " in the books";
            }
            const std::vector<KeptLine> lines = readKept(st);
            for (int v = 0; v < 2; ++v) {
                for (const QString& row : statements[st].rows) {
                    // A row in the books: its lines may stay until a save knows of it.
                    if (!isLike(row) && booked[st].count(row)) continue;
                    int found = 0;
                    QString memo;
                    for (const KeptLine& k : lines)
                        if (k.owner == logins[v] && k.row == row) ++found, memo = k.memo;
                    const Memo expected = at(users[v].kept[st], row);
                    // A row with no memo typed keeps the one the statement gave it.
                    if (expected && !expected->isEmpty()) {
                        EXPECT_EQ(found, 1) << logins[v] << "'s " << row.toStdString();
                        EXPECT_EQ(memo.toStdString(), expected->toStdString()) << logins[v] << "'s " << row.toStdString();
                        EXPECT_EQ(memoCount(*expected), 0) << "a memo not posted is in the books";
                    } else if (expected) {
                        EXPECT_EQ(found, 1) << logins[v] << "'s " << row.toStdString();
                        EXPECT_FALSE(memo.contains(" step ")) << logins[v] << "'s " << row.toStdString();
                    } else {
                        EXPECT_EQ(found, 0) << logins[v] << "'s " << row.toStdString() << " kept";
                    }
                }
            }
        }
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), baseline + inBooks);
        EXPECT_EQ(likeBookings(), likeBaseline + likeInBooks) << "like bookings";
        for (int v = 0; v < 2; ++v)
            EXPECT_EQ(programs[v]->Do("asked not used: ").section("; count ", 1).section(';', 0, 0).toInt(), told[v])
                << logins[v] << " told that typed text was not used";
        if (m.statement >= 0 && command.startsWith("open")) {
            const QString shown = programs[u]->Do("memos").section("; memos ", 1);
            for (const auto& [row, memo] : m.grid) {
                EXPECT_TRUE(shown.contains(nameOf(row))) << row.toStdString() << " not shown: " << shown.toStdString();
                if (!memo.isEmpty())
                    EXPECT_TRUE(shown.contains("=" + memo)) << memo.toStdString() << " not shown: " << shown.toStdString();
            }
        }
        if (HasFailure()) {
            ADD_FAILURE() << "the walk failed at seed " << seed << ", step " << step << "\n"
                          << programs[u]->Output().toStdString();
            return;
        }
    }
}

// Two windows of one user (two copies under one system account) on one statement: each
// opens it (Yes to its own kept rows, or sometimes No), types memos, saves, posts a row,
// closes and starts again. The walk's model follows the kept file's rules for one user's
// rows: a save writes a transaction's rows as its window shows them while the file holds them
// as its base (what that window last read or wrote of the file; for a window that never read
// it, the statement's rows, so a transaction missing from a file holding this user's rows was
// posted elsewhere) or as it showed them then; a transaction only the other window changed
// since keeps the file's rows; one changed in both (or changed here and posted there) is
// asked about, and these programs answer No (the file's rows stay). File > Save Unposted's
// Yes writes over the rows the window chose not to load. Like transactions (two fees alike in
// every text) are two. After every step the file holds exactly the model's rows, the books
// hold each posted row once, and each window was asked as often as the model says.
// `statement`: its base name; `rows`: its rows (each posts with no preparation), a like one
// named "<name>#<n>" for the n-th of its kind in the statement.
// `busy`: like rows are posted too, and now and then the other window steps while a box of
// this one is up (else like rows are only typed and kept, and no step waits on a box).
void TwoUsers::OneUserTwoWindowsWalk(quint32 seed, int steps, const QString& base, const QStringList& rows, bool busy) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Like transactions (alike in every text but the FITID the statement gives each) are each
    // one transaction: a booking of one is that one's, in every window, whatever place its row
    // has in a grid or a kept file, and a kept line names its transaction by its FITID.
    const auto isLike = [](const QString& row) { return row.contains('#'); };
    QStringList likeRows; // in their places' order
    for (const QString& row : rows)
        if (isLike(row)) likeRows << row;
    using Memos = std::map<QString, QString>; // row -> memo ("" none)
    using Memo = std::optional<QString>;
    const auto nameOf = [](const QString& row) { return row.section('#', 0, 0); };
    struct Window {
        bool open = false;
        Memos grid;         // its rows not posted
        bool dirty = false; // changed since it was loaded, saved or posted
        Memos shown;        // its rows then
        bool read = false;  // it read the kept file (loaded it, or saved)
        Memos fileAtSync;   // the kept file's rows as it last read or wrote them
        Memos fileAtLoad;   // the kept rows it said No to
        int asked = 0;      // questions before writing over rows changed on both sides
        std::map<QString, QStringList> order; // like rows as its grid holds them, posted ones too
        QStringList likeHeld; // like rows its grid holds not posted there, matched ones too
        Memos own; // rows as this window last wrote or read them in the kept file, until it closes
    };
    Window windows[2];
    Memos kept;   // the user's rows in the kept file (none: no file)
    Memos booked; // rows in the books, with their memos
    // The like rows of `held` the books hold, by place.
    const auto likeCovered = [&](const QStringList& held) {
        QStringList covered;
        for (const QString& row : likeRows)
            if (held.contains(row) && booked.count(row)) covered << row;
        return covered;
    };
    std::unique_ptr<OtherUser> programs[2];
    const char* logins[2] = {kMyLogin, kMyLogin};
    ASSERT_NO_FATAL_FAILURE(StartKeepingCopies(programs, logins));
    WalkBooks books(dir_.filePath("maravel-demo.db"), database_.get());
    const auto Scalar = [&](const QString& sql) { return books.Scalar(sql); };
    const double baseline = Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
    const QString keptPath = dir_.filePath("Downloads/" + base + ".unp");
    const std::map<QString, QString> likeByOwnId = LikeRowsByOwnId(dir_.filePath("originals/" + base + ".ofx"), rows);
    const auto at = [](const Memos& m, const QString& row) {
        const auto it = m.find(row);
        return it == m.end() ? Memo() : Memo(it->second);
    };
    // The kept file's lines: row (a like one by the FITID its line carries, else by the place
    // it carries) and memo.
    const auto keptLines = [&] {
        std::vector<std::pair<QString, QString>> lines;
        for (const QByteArray& bytes : Read(keptPath).split('\n')) {
            QString line = QString::fromUtf8(bytes).trimmed();
            if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
            if (line.isEmpty()) continue;
            const QStringList fields = line.split("\",\"");
            QString row, memo;
            for (const QString& r : rows)
                if (fields.value(7).startsWith(nameOf(r))) row = nameOf(r);
            if (rows.contains(row + "#1")) {
                QString nth = "1"; // a line without a place has the first
                for (const QString& pair : fields.value(18).chopped(1).split('&'))
                    if (pair.startsWith("nth=")) nth = pair.mid(4);
                const auto own = likeByOwnId.find(OwnIdOfLine(fields));
                row = own != likeByOwnId.end() ? own->second : row + "#" + nth;
            }
            for (const QString& pair : fields.value(16).split('&'))
                if (pair.startsWith("31=")) memo = QUrl::fromPercentEncoding(pair.mid(3).toLatin1());
            lines.emplace_back(row, memo);
        }
        return lines;
    };
    // What the window last knew of a row: what it read or wrote; never read, the statement
    // (or, for File > Save Unposted's Yes, the kept rows it said No to); nothing while the file
    // holds none of the user's rows.
    const auto baseOf = [&](const Window& w, bool over) {
        if (w.read) return w.fileAtSync;
        if (kept.empty()) return Memos();
        Memos b = w.shown;
        if (over)
            for (const auto& [row, memo] : w.fileAtLoad)
                b[row] = memo;
        return b;
    };
    // The like rows the window holds that the books hold (posted in the other window, or
    // matched here).
    const auto coveredRows = [&](const Window& x, bool) { return likeCovered(x.likeHeld); };
    // Whether the books hold the row (posted in either window; a like one too: its booking
    // is its own, whichever place its row has): a save neither writes it back nor asks about
    // it (what was typed for it here is not used, and the user is told). So at a save and at
    // a Post's check alike.
    const auto inBooksFor = [&](const Window&, const QString& row, bool) { return booked.count(row) > 0; };
    enum class Side { Mine, Theirs, Both, Books };
    const auto sideOf = [&](const Window& w, const QString& row, bool over) {
        if (inBooksFor(w, row, over)) return Side::Books;
        const Memo mine = at(w.grid, row), theirs = at(kept, row);
        if (theirs == at(baseOf(w, over), row) || theirs == mine || theirs == at(w.shown, row)) return Side::Mine;
        // The file holding the row as this window itself last wrote it is no other window's change:
        // what it types now goes over it. Not so the kept rows it said No to at its load, while it
        // has not changed the row since: they stay (nothing typed is lost).
        if (theirs && theirs == at(w.own, row))
            return mine == at(w.shown, row) && at(w.fileAtLoad, row) == theirs && !over ? Side::Theirs : Side::Mine;
        if (mine == at(w.shown, row)) return Side::Theirs;
        return Side::Both;
    };
    // `posting`: a row a Post is about to book, asked nothing about.
    const auto anyOnBoth = [&](const Window& w, bool over, const QString& posting = QString()) {
        return std::any_of(w.grid.begin(), w.grid.end(), [&](const auto& kv) {
            return kv.first != posting && sideOf(w, kv.first, over) == Side::Both;
        });
    };
    // A save of the window's rows; rows changed on both sides keep the file's unless
    // `mineOnBoth`. `posted`: the rows this window knows are in the books.
    const auto save = [&](Window& w, bool mineOnBoth, const QStringList& posted, bool over) {
        const Memos base = baseOf(w, over);
        Memos file, sync = base;
        for (const auto& [row, mine] : w.grid) {
            const Side side = sideOf(w, row, over);
            if (side == Side::Books) {
                // Left as the window knew it: a like row it held that the file lost stays
                // the one it takes as booked at its next save too.
            } else if (side == Side::Mine || (side == Side::Both && mineOnBoth)) {
                file[row] = sync[row] = mine;
                w.own[row] = mine;
            } else if (const Memo theirs = at(kept, row)) {
                file[row] = *theirs;
            }
        }
        for (const auto& [row, memo] : kept) {
            if (w.grid.count(row)) continue;
            if (posted.contains(row) || inBooksFor(w, row, over) || at(base, row) == Memo(memo)) {
                sync.erase(row);
                continue;
            }
            file[row] = memo;
        }
        kept = file;
        w.fileAtSync = sync;
        w.read = true;
        w.shown = w.grid;
        w.dirty = false;
    };
    // The rows kept before the window lets them go (close, another load).
    const auto keepStep = [&](Window& w) {
        if (!w.open || w.grid.empty() || !w.dirty) return;
        const bool both = anyOnBoth(w, false);
        if (both) ++w.asked;
        save(w, !both, {}, false);
    };
    // How the child finds a row: its name and, for a like row, its place among the rows of
    // that name the window's grid holds.
    const auto address = [&](const Window& w, const QString& row) {
        const auto it = w.order.find(nameOf(row));
        const int place = it == w.order.end() ? 1 : int(it->second.indexOf(row)) + 1;
        return nameOf(row) + "|" + QString::number(place);
    };
    // File > Save (Yes to writing over the file when it is there).
    const auto saveStep = [&](Window& x) {
        if (x.grid.empty()) return;
        const bool over = !kept.empty();
        const bool both = anyOnBoth(x, over);
        if (both) ++x.asked;
        save(x, false, {}, over);
    };
    // The rows changed on both sides, with the file's rows of each ("-" none), as a
    // question names them.
    const auto bothRows = [&](const Window& x, bool over) {
        Memos named;
        for (const auto& [row, mine] : x.grid)
            if (sideOf(x, row, over) == Side::Both) named[row] = at(kept, row).value_or("-");
        return named;
    };
    // Whether the rows counted again at the write hold a transaction changed on both sides
    // that the question did not name as the file holds it now.
    const auto askedAgain = [&](const Window& x, const Memos& named, bool over) {
        for (const auto& [row, file] : bothRows(x, over))
            if (const auto it = named.find(row); it == named.end() || it->second != file) return true;
        return false;
    };
    // Whether a Post of the row is refused: the books hold it (posted in the other window).
    const auto refusedIn = [&](const Window& x, const QString& row) { return inBooksFor(x, row, false); };
    // A Post of the row that was ready: booked, or refused and shown matched with the like
    // rows the books hold (the refusal matches the rows again). The rows the window now knows
    // are in the books.
    const auto postOf = [&](Window& x, const QString& row) {
        QStringList inBooks{row};
        if (!refusedIn(x, row)) {
            // The like rows the other window posted are shown matched.
            if (isLike(row))
                for (const QString& like : coveredRows(x, false))
                    if (x.grid.count(like)) inBooks << like;
            booked[row] = x.grid[row];
            x.likeHeld.removeAll(row);
        } else {
            for (const QString& like : coveredRows(x, false))
                if (x.grid.count(like) && like != row) inBooks << like;
        }
        for (const QString& r : inBooks)
            x.grid.erase(r);
        return inBooks;
    };
    QRandomGenerator random(seed);
    // Whether a memo is left in its editor, and the command that then takes it, draw from their
    // own generator: the walk's own steps stay as each seed had them.
    QRandomGenerator typing(seed ^ 0x2545f491u);
    static const char* const thens[] = {"save",           "post-shortcut", "post-toolbar", "post-menu",
                                        "close-shortcut", "close-menu",    "close-window", "click"};
    for (int step = 0; step < steps; ++step) {
        const int u = int(random.bounded(2));
        Window& w = windows[u];
        const int pick = int(random.bounded(100));
        QString command, postRow;
        bool loadedKept = false, saving = false;
        if (!w.open || pick < 15) {
            const QString file = base + (QFileInfo::exists(dir_.filePath("Downloads/" + base + ".of9")) ? ".of9" : ".ofx");
            keepStep(w);
            // The user's own kept rows are offered: Yes loads them, No the statement.
            QStringList keptLike;
            for (const auto& [row, memo] : kept)
                if (isLike(row)) keptLike << row;
            const QStringList keptCovered = likeCovered(keptLike);
            const bool own = std::any_of(kept.begin(), kept.end(), [&](const auto& kv) {
                return isLike(kv.first) ? !keptCovered.contains(kv.first) : !booked.count(kv.first);
            });
            const bool declines = own && random.bounded(4) == 0;
            command = (declines ? "open-no " : "open ") + file;
            const Memos ownWrites = w.own; // another load keeps what the window wrote
            w = Window{true, {}, false, {}, false, {}, {}, w.asked, {}, {}, {}};
            w.own = ownWrites;
            if (own && !declines) {
                for (const auto& [row, memo] : kept)
                    if (isLike(row) ? !keptCovered.contains(row) : !booked.count(row)) w.grid[row] = memo;
                w.likeHeld = keptLike;
                w.fileAtSync = kept;
                w.read = true;
                for (const auto& [row, memo] : kept)
                    w.own[row] = memo; // read here: no other window's change until the file moves
                loadedKept = true; // its like rows' order is read after the load
            } else {
                const QStringList covered = likeCovered(likeRows);
                for (const QString& row : rows) {
                    if (isLike(row) ? !covered.contains(row) : !booked.count(row)) w.grid[row] = QString();
                    if (isLike(row)) w.order[nameOf(row)] << row;
                }
                w.likeHeld = likeRows;
                if (declines) w.fileAtLoad = kept;
            }
            w.shown = w.grid;
        } else if (pick < 45 && !w.grid.empty()) {
            auto it = std::next(w.grid.begin(), int(random.bounded(int(w.grid.size()))));
            const QString memo = QString("w%1 step %2").arg(u).arg(step);
            command = "type-nth " + address(w, it->first) + "|" + memo;
            it->second = memo;
            w.dirty = true;
            // Now and then the memo is left in its editor and a command takes it first: the
            // command then acts on the row as typed.
            if (typing.bounded(2) == 0) {
                QString then = thens[typing.bounded(int(std::size(thens)))];
                if (then.startsWith("post-") && !busy && isLike(it->first)) then = "save";
                command = "type-open-nth " + address(w, it->first) + "|" + memo + "|" + then;
                if (then == "save") {
                    saving = true;
                } else if (then.startsWith("post-")) {
                    postRow = it->first;
                } else if (then.startsWith("close-")) {
                    keepStep(w);
                    w = Window{false, {}, false, {}, false, {}, {}, w.asked, {}, {}, {}};
                }
            }
        } else if (pick < 52) {
            // Yes to writing over the file (when it is there): the rows not loaded are written
            // over; rows changed on both sides are asked about (No: the file's).
            command = "save";
            saving = true;
        } else if (pick < 85) {
            QStringList can;
            for (const auto& [row, memo] : w.grid)
                if (busy || !isLike(row)) can << row;
            if (can.isEmpty()) continue;
            postRow = can[int(random.bounded(int(can.size())))];
            command = "post-nth " + address(w, postRow);
        } else {
            command = "close-restart";
            keepStep(w);
            w = Window{false, {}, false, {}, false, {}, {}, w.asked, {}, {}, {}};
        }
        // Now and then the other window takes a step while a box of this one is up: the
        // question before writing over rows changed on both sides (a save's, or a Post's
        // before its run), or the Post's box of the rows found in the books (after the run,
        // before the rows left are kept). These programs answer No to the question.
        const int v = 1 - u;
        const bool over = saving && !kept.empty();
        Memos named; // the rows the question names, with the file's rows of each then
        QString holdFor;
        if ((saving && !w.grid.empty()) || !postRow.isEmpty()) {
            named = bothRows(w, over);
            // A Post asks nothing about the row it is about to book.
            if (!postRow.isEmpty()) named.erase(postRow);
            if (!named.empty())
                holdFor = "Write over them";
            else if (!postRow.isEmpty() && refusedIn(w, postRow))
                holdFor = kAlreadyBooked;
            else if (!postRow.isEmpty())
                holdFor = "Post "; // the question whether to post
        }
        const bool hold = busy && !holdFor.isEmpty() && windows[v].open && random.bounded(3) != 0;
        QString vCommand, vPostRow;
        if (hold) {
            const int kind = int(random.bounded(3));
            Window& o = windows[v];
            if (kind == 2 && !o.grid.empty()) {
                vPostRow = std::next(o.grid.begin(), int(random.bounded(int(o.grid.size()))))->first;
                vCommand = "post-nth " + address(o, vPostRow);
            } else {
                vCommand = kind == 1 ? "close-restart" : "save";
            }
        }
        SCOPED_TRACE(QString("step %1: window %2 %3%4")
                         .arg(step)
                         .arg(u)
                         .arg(command, hold ? " (while its box is up, window " + QString::number(v) + " " + vCommand + ")"
                                            : QString())
                         .toStdString());
        QString answer;
        if (hold) {
            programs[u]->Send("hold " + holdFor + "|" + command);
            answer = programs[u]->Answer();
            // A row to post that is not checked (a Post unticked it) is not posted: no box.
            if (!answer.startsWith("box"))
                ASSERT_TRUE(answer.startsWith("ok") && answer.endsWith("; count 0")) << answer.toStdString();
        }
        if (!hold) {
            if (saving) saveStep(w);
            answer = programs[u]->Do(command);
            ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString() << "\n" << programs[u]->Output().toStdString();
            if (!postRow.isEmpty() && answer.section("; count ", 1).section(';', 0, 0).toInt() == 1) {
                // Asked before the run about the rows shown, less the row it books.
                const bool both = anyOnBoth(w, false, postRow);
                if (both) ++w.asked;
                save(w, !both, postOf(w, postRow), false);
            }
        } else if (answer.startsWith("box")) {
            // What the step did before its box.
            QStringList inBooks;
            const bool confirming = holdFor == "Post ";
            if (holdFor == kAlreadyBooked) inBooks = postOf(w, postRow);
            else if (!confirming) ++w.asked;
            // The other window's step; it must not wait for this one's box. However slow the
            // machine, it answers while the box is up: a wait for the box ends in a box of its
            // own (a lock it gave up on), or in no answer at all.
            programs[v]->Send(vCommand);
            QString vAnswer = programs[v]->Answer();
            if (vAnswer.startsWith("failed: no answer")) {
                ADD_FAILURE() << "window " << v << " waited for window " << u << "'s box:\n" << vAnswer.toStdString();
                programs[u]->Send("go");
                vAnswer = programs[v]->Answer();
            }
            ASSERT_TRUE(vAnswer.startsWith("ok")) << vAnswer.toStdString();
            Window& o = windows[v];
            if (vCommand == "save") {
                saveStep(o);
            } else if (vCommand == "close-restart") {
                keepStep(o);
                o = Window{false, {}, false, {}, false, {}, {}, o.asked, {}, {}, {}};
            } else if (vAnswer.section("; count ", 1).section(';', 0, 0).toInt() == 1) {
                const bool both = anyOnBoth(o, false, vPostRow);
                if (both) ++o.asked;
                save(o, !both, postOf(o, vPostRow), false);
            }
            programs[u]->Send("go");
            answer = programs[u]->Answer();
            ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
            // The rest of the step: a Post runs after its question; the rows are counted
            // again when written, and a transaction changed on both sides that the question
            // did not name as the file holds it now is asked about again (No again).
            if (confirming) {
                // Asked to post before anything else: the whole Post comes after the other
                // window's step.
                const bool both = anyOnBoth(w, false, postRow);
                if (both) ++w.asked;
                save(w, !both, postOf(w, postRow), false);
            } else {
            if (!postRow.isEmpty() && holdFor != kAlreadyBooked) inBooks = postOf(w, postRow);
            if (holdFor == kAlreadyBooked ? anyOnBoth(w, false) : askedAgain(w, named, over)) ++w.asked;
            if (saving) {
                if (!w.grid.empty()) save(w, false, {}, over);
            } else {
                save(w, false, inBooks, false);
            }
            }
        }
        if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE"))
            std::cerr << step << " window " << u << ": " << answer.toStdString()
                      << (hold ? " (while its box was up, window " + std::to_string(v) + ": " + vCommand.toStdString() + ")"
                               : std::string())
                      << std::endl;
        if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE_FILE")) {
            std::cerr << Read(keptPath).toStdString() << "model:";
            for (const auto& [row, memo] : kept)
                std::cerr << " [" << row.toStdString() << ": " << memo.toStdString() << "]";
            std::cerr << std::endl;
        }
        // The kept rows loaded: the grid holds the file's lines in the file's order.
        if (loadedKept)
            for (const auto& [row, memo] : keptLines())
                if (row.contains('#')) w.order[nameOf(row)] << row;

        double inBooks = 0;
        for (const auto& [row, memo] : booked) {
            ++inBooks;
            if (!memo.isEmpty())
                EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Memos = '" + memo + "'"), 1)
                    << row.toStdString() << " in the books";
        }
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), baseline + inBooks);
        EXPECT_TRUE(QFileInfo::exists(dir_.filePath("Downloads/" + base + ".ofx")) ||
                    QFileInfo::exists(dir_.filePath("Downloads/" + base + ".of9")))
            << "the statement is lost";
        // The kept file: the model's rows, each once, with its memo.
        std::map<QString, int> found;
        std::map<QString, QString> memos;
        for (const auto& [row, memo] : keptLines()) {
            ++found[row];
            memos[row] = memo;
        }
        for (const QString& row : rows) {
            const Memo expected = at(kept, row);
            EXPECT_EQ(found[row], expected ? 1 : 0) << row.toStdString() << " in the kept file";
            if (expected && !expected->isEmpty())
                EXPECT_EQ(memos[row].toStdString(), expected->toStdString()) << row.toStdString();
            else if (expected)
                EXPECT_FALSE(memos[row].contains(" step ")) << row.toStdString();
        }
        for (int v = 0; v < 2; ++v) {
            const QString asked = programs[v]->Do("asked Write over them");
            EXPECT_EQ(asked.section("; count ", 1).section(';', 0, 0).toInt(), windows[v].asked)
                << "window " << v << " asked";
        }
        if (HasFailure()) {
            ADD_FAILURE() << "the walk failed at seed " << seed << ", step " << step << "\n"
                          << programs[u]->Output().toStdString();
            return;
        }
    }
}

// MARAVEL_KEPT_WALK_SEED=n walks once more with that seed (and more steps).
TEST_F(TwoUsers, AWalkOfTwoUsersOnOneFolderNeverLosesAStatementOrAKeptRow) {
    ASSERT_NO_FATAL_FAILURE(Start(KeptWalkEngine()));
    if (IsSkipped()) return;
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_SEED");
    KeptRowsWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_SEED")) : 3u, seeded ? 80 : 40);
}

// The same walk posting the like fees too, by either user. Seeds shown failing with a fault put
// back: with a save giving the one booking of the fees' look to the first fee by place while
// another user posted the second and took it out of the kept file (both fees then dropped from
// the kept lines), 87 at step 25 and 132 at step 30; with another user's save keeping this
// user's lines of a transaction it knows is in the books, 1 at step 6, 14 at step 35, 87 at
// step 19 and 132 at step 28; with like lines written without their place, 1 at step 3, 11 at
// step 8 and 14 at step 18; with a save writing back the rows booked since they were read, 11
// at step 20, 14 at step 13 and 87 at step 7; with a notice left for a user whose lines held
// only what the statement and the load gave them (the poster had typed over its own), 57 at
// step 16 and 160 at step 13; with a like fee taking the booking recorded for the other by its
// place (the save then kept the fee in the books and dropped the one left with its memo), 44 at
// step 7, 87 at step 19, 92 at step 9 and 142 at step 9.
// MARAVEL_KEPT_WALK_SEED=n (and MARAVEL_KEPT_WALK_STEPS) walks with another seed;
// MARAVEL_KEPT_WALK_ENGINE=MariaDB walks on the server.
class TwoUsersPostingLikeRows : public TwoUsers, public ::testing::WithParamInterface<int> {};

TEST_P(TwoUsersPostingLikeRows, PostEachLikeRowOnceAndKeepEachUsersLines) {
    ASSERT_NO_FATAL_FAILURE(Start(KeptWalkEngine()));
    if (IsSkipped()) return;
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_SEED");
    KeptRowsWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_SEED")) : quint32(GetParam()),
                 qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_STEPS") ? qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_STEPS")
                                                                     : 40,
                 true);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TwoUsersPostingLikeRows, ::testing::Values(1, 11, 14, 44, 57, 87, 92, 132, 160),
                         [](const ::testing::TestParamInfo<int>& info) { return "seed" + std::to_string(info.param); });

// MARAVEL_KEPT_WALK_SEED=n walks once more with that seed (and more steps).
TEST_F(TwoUsers, AWalkOfTwoWindowsOfOneUserKeepsEachRowAsChangedLast) {
    ASSERT_NO_FATAL_FAILURE(Start(KeptWalkEngine()));
    if (IsSkipped()) return;
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_SEED");
    OneUserTwoWindowsWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_SEED")) : 5u, seeded ? 80 : 40,
                          "fx031526", {"Transfer from savings", "Interest on cash balance", "Account maintenance fee"});
}

// The same walk by seeds whose memos are left in their editors before a save, a Post or a
// close. With the main window's commit point taken out (the editor left holding the memo), these
// fail on the command that did not take it: 2 at step 1, 3 at step 4 and 8 at step 3 (also 1 at
// step 7, 4 at step 5, 6 at step 9, 7 at step 4).
class TwoWindowsTypedMemos : public TwoUsers, public ::testing::WithParamInterface<int> {};

TEST_P(TwoWindowsTypedMemos, ACommandTakesTheMemoLeftInItsEditor) {
    ASSERT_NO_FATAL_FAILURE(Start(KeptWalkEngine()));
    if (IsSkipped()) return;
    OneUserTwoWindowsWalk(quint32(GetParam()), 20, "fx031526",
                          {"Transfer from savings", "Interest on cash balance", "Account maintenance fee"});
}

INSTANTIATE_TEST_SUITE_P(Seeds, TwoWindowsTypedMemos, ::testing::Values(2, 3, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return "seed" + std::to_string(info.param); });

// The same walk on a statement with two fees alike in every text. Seed 1 fails with a window
// that never read the kept file taking a transaction missing from it as "as I last knew it"
// (step 7), and with like transactions sharing one key (step 22).
// MARAVEL_KEPT_WALK_SEED=n walks once more with that seed (and more steps).
TEST_F(TwoUsers, AWalkOfTwoWindowsOfOneUserKeepsLikeRowsApart) {
    ASSERT_NO_FATAL_FAILURE(Start(KeptWalkEngine()));
    if (IsSkipped()) return;
    for (const QString& where : {"Downloads", "originals"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/fx032126.ofx"),
                                dir_.filePath(where + "/fx032126.ofx")));
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_SEED");
    OneUserTwoWindowsWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_SEED")) : 1u, seeded ? 80 : 40,
                          "fx032126",
                          {"Interest on cash balance", "Account maintenance fee#1", "Account maintenance fee#2"});
}

// The same walk posting the like fees too, in either window, with the other window saving,
// closing or posting while a box of this one is up (the question whether to post, the one
// about rows changed on both sides, the box of rows found in the books). Seeds shown failing
// with a fault put back: with one booking taken for both like fees, 3 at step 15 and 34 at
// step 6; with like transactions sharing one key, 34 at step 3; with a window that read the
// kept file not checking the books at a save, 1 at step 13, 7 at step 9, 8 at step 5; with a
// like fee that took a booking for a posted one left unmatched, 1 at step 13 and 12 at step 7;
// with a save counting one like transaction more, 1 at step 13 and 27 at step 22; with a kept
// file another window emptied not merged, 7 at step 16; with the like fee another window took
// out of the kept file not taken as the one booked, at the save 58 at step 9 and 7 at step 9,
// in the checks of saving and posting 55 at step 5, 58 at step 9, 12 at step 7, in the matching
// after a Post 55 at step 5 and 12 at step 7; with a save writing back the rows booked since they
// were read, 3 at step 31, 8 at step 38, 27 at step 22, 55 at step 16 and 58 at step 9. With the
// kept rows a window said No to at its load written over by its next save though it changed none
// of them (a memo typed in that window before lost), 2035 at step 3 and 2044 at step 11.
// MARAVEL_KEPT_WALK_SEED=n (and MARAVEL_KEPT_WALK_STEPS) walks with another seed;
// MARAVEL_KEPT_WALK_ENGINE=MariaDB walks on the server.
struct KeptWalkSeed {
    int seed;
    int steps = 40;
};
class TwoWindowsPostingLikeRows : public TwoUsers, public ::testing::WithParamInterface<KeptWalkSeed> {};

TEST_P(TwoWindowsPostingLikeRows, PostEachLikeRowOnceAndStepWhileABoxIsUp) {
    ASSERT_NO_FATAL_FAILURE(Start(KeptWalkEngine()));
    if (IsSkipped()) return;
    for (const QString& where : {"Downloads", "originals"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/fx032126.ofx"),
                                dir_.filePath(where + "/fx032126.ofx")));
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_SEED");
    OneUserTwoWindowsWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_SEED")) : quint32(GetParam().seed),
                          qEnvironmentVariableIsSet("MARAVEL_KEPT_WALK_STEPS") ? qEnvironmentVariableIntValue("MARAVEL_KEPT_WALK_STEPS")
                                                                              : GetParam().steps,
                          "fx032126",
                          {"Interest on cash balance", "Account maintenance fee#1", "Account maintenance fee#2"}, true);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TwoWindowsPostingLikeRows,
                         ::testing::Values(KeptWalkSeed{1}, KeptWalkSeed{3}, KeptWalkSeed{7}, KeptWalkSeed{8},
                                           KeptWalkSeed{12}, KeptWalkSeed{27}, KeptWalkSeed{34}, KeptWalkSeed{55},
                                           KeptWalkSeed{58}, KeptWalkSeed{2035, 4}, KeptWalkSeed{2044, 12}),
                         [](const ::testing::TestParamInfo<KeptWalkSeed>& info) {
                             return "seed" + std::to_string(info.param.seed) +
                                    (info.param.steps != 40 ? "_steps" + std::to_string(info.param.steps) : "");
                         });
