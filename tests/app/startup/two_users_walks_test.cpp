// Random walks of two users (and the suite's hand) posting the demo's statements: no statement
// row is ever booked twice.
#include "two_users.h"

#include <array>

using namespace twousers;

// A walk of two users' steps on the demo's three statements, interleaved at random: each
// user loads a statement (making ready what is not in the books), loads it again, takes
// every check off or puts it on again, and posts. The model knows from the rules which
// statement rows each user has checked and which rows the books hold; after every step no
// statement row is in the books twice, each posted one is there once, and the journal's
// balance is the opening one plus the posted rows.
void TwoUsers::Walk(quint32 seed, int steps) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto check = database_->OpenConnection();
    const auto scalar = [&](const QString& sql) {
        db::Recordset rs(*check);
        rs.Open(sql);
        return rs.Eof() ? 0.0 : rs.Value(0).toDouble();
    };
    const auto balance = [&] {
        const QString of = " FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1 AND Status > 0";
        return scalar("SELECT COALESCE(SUM(Amount), 0)" + of + " AND Check_No < 0") -
               scalar("SELECT COALESCE(SUM(Amount), 0)" + of + " AND Check_No >= 0");
    };
    const auto booked = [&](const StatementRow& row) {
        const QString onDay = " FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1 AND Status > 0"
                              " AND Trans_Date >= '" + row.date.toString("yyyy-MM-dd") + "' AND Trans_Date < '" +
                              row.date.addDays(1).toString("yyyy-MM-dd") + "'";
        const double exact =
            scalar("SELECT COUNT(*)" + onDay + " AND ABS(Amount - " + QString::number(std::abs(row.amount), 'f', 2) + ") < 0.005");
        if (exact > 0) return exact;
        // A sale split over lots: its lots' sum on the day, in whole copies of the sale.
        return std::floor(scalar("SELECT COALESCE(SUM(Amount), 0)" + onDay) / std::abs(row.amount) + 1e-9);
    };
    using Key = std::pair<QString, int>; // statement, row
    std::set<Key> posted;
    struct UserModel {
        QString statement;
        std::set<Key> shownUnmatched, ticked;
        int told = 0;
    };
    UserModel users[2];
    std::unique_ptr<OtherUser> programs[2];
    for (auto& p : programs) {
        p = std::make_unique<OtherUser>(dir_.path());
        ASSERT_TRUE(p->Started());
    }
    const double opening = balance();
    const QStringList files = {"fx031526.ofx", "fx031626.ofx", "fx031826.ofx"};
    const auto rowsOf = [&](const QString& file) {
        std::set<Key> rows;
        for (int i = 0; i < int(kStatements.at(file).size()); ++i)
            rows.insert({file, i});
        return rows;
    };
    const auto minus = [](const std::set<Key>& a, const std::set<Key>& b) {
        std::set<Key> out;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
        return out;
    };
    QRandomGenerator random(seed);
    for (int step = 0; step < steps; ++step) {
        const int u = int(random.bounded(2));
        UserModel& m = users[u];
        const int pick = int(random.bounded(100));
        QString command;
        if (m.statement.isEmpty() || pick < 30) {
            // Half the time the statement the other user has open.
            const QString& theirs = users[1 - u].statement;
            m.statement = !theirs.isEmpty() && random.bounded(2) ? theirs : files[int(random.bounded(3))];
            command = "load " + m.statement;
        } else if (pick < 40) {
            command = "load " + m.statement;
        } else if (pick < 50) {
            command = "tick none";
        } else if (pick < 65) {
            command = "tick all";
        } else {
            command = "post-loaded";
        }
        SCOPED_TRACE(QString("step %1: user %2 %3").arg(step).arg(u).arg(command).toStdString());
        const QString answer = programs[u]->Do(command);
        ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
        // The model's side of the step.
        if (command.startsWith("load")) {
            m.shownUnmatched = minus(rowsOf(m.statement), posted);
            m.ticked = m.shownUnmatched;
        } else if (command == "tick none") {
            m.ticked.clear();
        } else if (command == "tick all") {
            m.ticked = m.shownUnmatched;
        } else {
            std::set<Key> already;
            std::set_intersection(m.ticked.begin(), m.ticked.end(), posted.begin(), posted.end(),
                                  std::inserter(already, already.end()));
            posted.insert(m.ticked.begin(), m.ticked.end());
            m.shownUnmatched = minus(m.shownUnmatched, m.ticked);
            // Rows found in the books are matched again with everything the books hold.
            if (!already.empty()) {
                m.shownUnmatched = minus(rowsOf(m.statement), posted);
                ++m.told;
            }
            m.ticked.clear();
        }
        const int told = answer.section("told ", 1).section(';', 0, 0).toInt();
        EXPECT_EQ(told, m.told) << "told of rows found in the books";
        // The books against the model.
        double expected = opening;
        for (const auto& [file, rows] : kStatements)
            for (int i = 0; i < int(rows.size()); ++i) {
                const bool in = posted.count({file, i}) > 0;
                if (in) expected += rows[size_t(i)].amount;
                EXPECT_EQ(booked(rows[size_t(i)]), in ? 1.0 : 0.0)
                    << file.toStdString() << " row " << i << (in ? " posted" : " not posted");
            }
        EXPECT_NEAR(balance(), expected, 0.001);
        if (HasFailure()) {
            ADD_FAILURE() << "the walk failed at seed " << seed << ", step " << step << "\n"
                          << programs[u]->Output().toStdString();
            return;
        }
    }
}

// Two users' programs and the suite's hand on the cash statements, steps interleaved at
// random. The users load, tick and post as in the walk above; between their steps the
// suite voids, deletes, re-amounts, reconciles or edits the lines of a booked statement
// row, books one by hand, or deletes the journal's latest transaction just before a user
// posts. The model knows from the rules which transactions stand for each statement row
// (live, voided) and what the hand moved, and what each user's window shows (a tick and the
// end of a Post make rows shown matched follow the books; a tick reads the books as they are
// now); after every step each statement row is live in
// the books at most once and exactly as the model says, the journal's balance is the
// opening one plus the rows live plus the hand's edits, and no transaction lacks a journal
// or a date.
void TwoUsers::WalkWithTheSuite(quint32 seed, int steps) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    programtest::SuiteHand& hand = Hand();
    const QString journal = " FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1";
    const auto balance = [&] {
        return hand.Scalar("SELECT COALESCE(SUM(Amount), 0)" + journal + " AND Status > 0 AND Check_No < 0") -
               hand.Scalar("SELECT COALESCE(SUM(Amount), 0)" + journal + " AND Status > 0 AND Check_No >= 0");
    };
    const auto ofRow = [&](const StatementRow& row, const QString& status) {
        return journal + " AND " + status + " AND Trans_Date >= '" + row.date.toString("yyyy-MM-dd") +
               "' AND Trans_Date < '" + row.date.addDays(1).toString("yyyy-MM-dd") + "' AND ABS(Amount - " +
               QString::number(std::abs(row.amount), 'f', 2) + ") < 0.005";
    };
    const auto number = [&](const StatementRow& row, const QString& status) {
        return qint32(hand.Scalar("SELECT COALESCE(MAX(Trans_No), 0)" + ofRow(row, status)));
    };
    const auto deleteTrn = [&](qint32 n) {
        hand.Exec(QString("DELETE FROM Distributions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(n));
        hand.Exec(QString("DELETE FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(n));
    };
    using Key = std::pair<QString, int>; // statement, row
    // The transactions standing for a statement row: live ones (at most one), with the
    // status of the live one and a count of its changes that a status write checks, and
    // voided ones (the matching passes over them).
    struct KeyState {
        int live = 0, voided = 0;
        int status = 2;
        int changes = 0;
    };
    std::map<Key, KeyState> books;
    // The numbers of the bookings the users' programs made (and recorded) of each row, and those
    // of them the hand voided or re-amounted since: a row with one of those and nothing live comes
    // up unticked at the load, told why. A booking re-amounted is in the books: the row's tick is
    // refused. One voided may be posted again: the user's own click ticks it (its question
    // answered Yes).
    std::map<Key, std::set<qint32>> programNos, voidedNos, changedNos;
    // The numbers each row's record names (a delete leaves the record; a user's post of the number
    // replaces it). A booking by hand of the row's own day and amount under such a number is, to
    // the record, the booking it names (booked again): voided, it asks; of another amount, with
    // the payee and account of none of the program's, it is another transaction.
    std::map<Key, std::set<qint32>> recordNos;
    std::set<qint32> handOnRecord;
    const auto minus = [](const std::set<Key>& a, const std::set<Key>& b) {
        std::set<Key> out;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
        return out;
    };
    const auto forgetNo = [&](qint32 n) {
        handOnRecord.erase(n);
        for (auto& [k, nos] : programNos)
            nos.erase(n);
        for (auto& [k, nos] : voidedNos)
            nos.erase(n);
        for (auto& [k, nos] : changedNos)
            nos.erase(n);
    };
    double handDelta = 0; // what the hand's detached and deleted transactions moved
    struct UserModel {
        QString statement;
        std::set<Key> unmatched, ticked;
        std::map<Key, int> clr; // rows whose status is to be written: the changes seen
        std::set<Key> gone;     // rows this user posted or wrote the status of (hidden)
        std::set<Key> posted;   // those it posted
        std::map<Key, qint32> paired; // rows shown matched: the booking each is paired with
        std::set<Key> handPaired;     // those paired with a booking by hand (it has no payee)
        std::set<Key> noPayee;        // rows back from a pair by hand whose load gives no payee (the refund)
        bool refundPayee = false;     // the refund was given its payee at the load
        int told = 0;
    };
    UserModel users[2];
    std::unique_ptr<OtherUser> programs[2];
    for (auto& p : programs) {
        p = std::make_unique<OtherUser>(dir_.path());
        ASSERT_TRUE(p->Started());
    }
    const double opening = balance();
    const QStringList files = {"fx031526.ofx", "fx031626.ofx"};
    std::vector<Key> keys;
    for (const QString& f : files)
        for (int i = 0; i < int(kStatements.at(f).size()); ++i)
            keys.push_back({f, i});
    const auto rowOf = [&](const Key& k) { return kStatements.at(k.first)[size_t(k.second)]; };
    const auto signedAmount = [](double amount) { return amount; }; // deposits add, charges subtract
    // What a matching shows the user: rows with no live transaction unmatched (and ticked
    // by the load); rows whose transaction is not cleared matched with "Clr" (the
    // statement's rows are cleared). A row whose recorded booking was re-amounted is that
    // booking's, as it stands now: held unmatched (not ticked) beside a booking by hand of its
    // day and amount, which is not paired with it.
    const auto view = [&](UserModel& m, const std::set<Key>& among) {
        m.unmatched.clear();
        m.clr.clear();
        m.paired.clear();
        m.handPaired.clear();
        for (const Key& k : among) {
            const KeyState& b = books[k];
            const bool live = b.live > 0 && changedNos[k].empty();
            if (!live) m.unmatched.insert(k);
            if (!live) continue;
            m.paired[k] = number(rowOf(k), "Status > 0");
            // (One the record names is paired by the record: the row keeps its own payee.)
            if (!programNos[k].count(m.paired[k])) m.handPaired.insert(k);
            if (b.status != 2) m.clr[k] = b.changes;
        }
    };
    // Where the window reads the books again (a tick, the end of a Post), a row shown matched whose
    // booking the books no longer hold as shown (voided, deleted, re-amounted, its number given to
    // another) comes back unmatched and unticked. One paired with a booking by hand (it has no
    // payee) shows the payee a load gives it: the refund none, so its tick is refused until a load
    // (and the user's payee typed on it) gives it one.
    const auto follow = [&](UserModel& m) {
        for (auto it = m.paired.begin(); it != m.paired.end();) {
            const QString asShown = QString("SELECT COUNT(*)") + ofRow(rowOf(it->first), "Status > 0") +
                                    QString(" AND Trans_No = %1").arg(it->second);
            if (m.posted.count(it->first) || hand.Scalar(asShown) > 0) {
                ++it;
                continue;
            }
            m.unmatched.insert(it->first);
            m.gone.erase(it->first); // a row whose status this user wrote comes back too
            if (m.handPaired.count(it->first) && it->first == Key{"fx031626.ofx", 2}) m.noPayee.insert(it->first);
            m.ticked.erase(it->first);
            m.clr.erase(it->first);
            it = m.paired.erase(it);
        }
    };
    const auto rowsOf = [&](const QString& file) {
        std::set<Key> rows;
        for (const Key& k : keys)
            if (k.first == file) rows.insert(k);
        return rows;
    };
    const auto postModel = [&](UserModel& m) {
        bool already = false;
        // A row whose booking the suite's user re-amounted since the load is in the books as
        // changed: the Post refuses it, and it stays unticked.
        std::set<Key> refused;
        for (const Key& k : m.ticked) {
            KeyState& b = books[k];
            if (b.live > 0) {
                already = true;
            } else if (!changedNos[k].empty()) {
                refused.insert(k);
            } else {
                b.live = 1;
                b.status = 2;
                ++b.changes;
                m.gone.insert(k);
                m.posted.insert(k);
                const qint32 n = number(rowOf(k), "Status > 0");
                programNos[k].insert(n);
                for (auto& [j, nos] : recordNos)
                    nos.erase(n);
                recordNos[k].insert(n);
            }
        }
        // A status is written only over the transaction as the window showed it.
        for (const auto& [k, seen] : m.clr) {
            KeyState& b = books[k];
            if (b.live > 0 && b.changes == seen) {
                b.status = 2;
                ++b.changes;
                m.gone.insert(k);
            }
        }
        std::set<Key> left;
        for (const Key& k : m.unmatched)
            if (!m.ticked.count(k) || refused.count(k)) left.insert(k);
        m.unmatched = left;
        m.clr.clear();
        for (const Key& k : m.posted)
            m.paired.erase(k);
        if (already) {
            // Every row left is matched again with everything the books hold; none is
            // ticked. (One paired by hand whose booking went keeps its payee, none.)
            ++m.told;
            follow(m);
            std::set<Key> shown;
            for (const Key& k : rowsOf(m.statement))
                if (!m.gone.count(k)) shown.insert(k);
            view(m, shown);
        }
        m.ticked.clear();
    };
    QRandomGenerator random(seed);
    QStringList history;
    for (int step = 0; step < steps; ++step) {
        const int pick = int(random.bounded(100));
        QString what;
        int poster = -1;
        if (pick < 40) {
            // The suite's hand.
            std::vector<Key> candidates;
            const int edit = int(random.bounded(7));
            for (const Key& k : keys) {
                const KeyState& b = books[k];
                if ((edit <= 3 && b.live == 1) || (edit == 4 && b.live + b.voided > 0) ||
                    (edit == 5 && b.live == 0 && rowOf(k).amount > 0))
                    candidates.push_back(k);
            }
            if (edit == 6) {
                // The latest transaction deleted, then a user posts.
                const qint32 latest = qint32(
                    hand.Scalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026"));
                if (latest <= 0) continue;
                const QString at = QString(" AND Trans_No = %1").arg(latest);
                const double status = hand.Scalar("SELECT Status FROM Transactions WHERE Entity_No = 1 AND Yr = 2026" + at);
                const double amount = hand.Scalar("SELECT Amount FROM Transactions WHERE Entity_No = 1 AND Yr = 2026" + at);
                const double check = hand.Scalar("SELECT Check_No FROM Transactions WHERE Entity_No = 1 AND Yr = 2026" + at);
                const double inJournal =
                    hand.Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1" + at);
                bool ofKey = false;
                for (const Key& k : keys) {
                    const QString live = status > 0 ? "Status > 0" : "Status = 0";
                    if (number(rowOf(k), live) == latest) {
                        KeyState& b = books[k];
                        (status > 0 ? b.live : b.voided) -= 1;
                        ++b.changes;
                        ofKey = true;
                        break;
                    }
                }
                if (!ofKey && status > 0 && inJournal > 0) handDelta -= check < 0 ? amount : -amount;
                deleteTrn(latest);
                forgetNo(latest);
                what = QString("hand deletes the latest, %1").arg(latest);
                const int u = users[0].statement.isEmpty() ? 1 : users[1].statement.isEmpty() ? 0 : int(random.bounded(2));
                if (!users[u].statement.isEmpty()) poster = u;
            } else {
                if (candidates.empty()) continue;
                const Key k = candidates[size_t(random.bounded(int(candidates.size())))];
                const StatementRow row = rowOf(k);
                KeyState& b = books[k];
                const qint32 n = number(row, b.live ? "Status > 0" : "Status = 0");
                ++b.changes;
                const QString at = QString(" WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(n);
                switch (edit) {
                case 0:
                    hand.Exec("UPDATE Transactions SET Status = 0" + at);
                    b.live = 0;
                    ++b.voided;
                    if (programNos[k].count(n)) voidedNos[k].insert(n);
                    what = "hand voids";
                    break;
                case 1: {
                    hand.Exec("UPDATE Transactions SET Amount = Amount + 0.37" + at);
                    b.live = 0;
                    if (programNos[k].count(n) && !handOnRecord.count(n)) changedNos[k].insert(n);
                    handDelta += signedAmount(row.amount > 0 ? row.amount + 0.37 : row.amount - 0.37);
                    what = "hand re-amounts";
                    break;
                }
                case 2:
                    hand.Exec("UPDATE Transactions SET Status = 8" + at);
                    if (b.status == 8) --b.changes; // nothing changed
                    b.status = 8;
                    what = "hand reconciles";
                    break;
                case 3:
                    --b.changes; // the lines are no part of what a status write rests on
                    hand.Exec("UPDATE Distributions SET Memos = 'by hand'" + at);
                    what = "hand edits the lines of";
                    break;
                case 4:
                    deleteTrn(n);
                    forgetNo(n);
                    (b.live ? b.live : b.voided) -= 1;
                    what = "hand deletes";
                    break;
                case 5: {
                    const qint32 next = qint32(hand.Scalar(
                                            "SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026")) +
                                        1;
                    hand.Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, "
                                      "Pay_No, Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, "
                                      "%1, 2026, 3, 1, -1, 0, '%2', 2, %3, 0, 0, 0)")
                                  .arg(next)
                                  .arg(row.date.toString("yyyy-MM-dd"))
                                  .arg(QString::number(row.amount, 'f', 2)));
                    if (recordNos[k].count(next)) {
                        programNos[k].insert(next);
                        handOnRecord.insert(next);
                    }
                    b.live = 1;
                    b.status = 2;
                    what = "hand books";
                    break;
                }
                }
                what += QString(" %1 row %2 (%3)").arg(k.first).arg(k.second).arg(n);
            }
        }
        int u = poster;
        QString command;
        if (pick >= 40 || poster >= 0) {
            if (u < 0) u = int(random.bounded(2));
            UserModel& m = users[u];
            const int choice = poster >= 0 ? 99 : int(random.bounded(100));
            if (m.statement.isEmpty() || choice < 30) {
                const QString& theirs = users[1 - u].statement;
                m.statement = !theirs.isEmpty() && random.bounded(2) ? theirs : files[int(random.bounded(2))];
                command = "load " + m.statement;
            } else if (choice < 40) {
                command = "load " + m.statement;
            } else if (choice < 50) {
                command = "tick none";
            } else if (choice < 65) {
                command = "tick all";
            } else {
                command = "post-loaded";
            }
        }
        SCOPED_TRACE(QString("step %1: %2 %3 %4").arg(step).arg(what).arg(u).arg(command).toStdString());
        history << QString("%1: %2%3").arg(step).arg(what.isEmpty() ? QString() : what + "; ")
                       .arg(command.isEmpty() ? QString() : QString("user %1 %2").arg(u).arg(command));
        if (!command.isEmpty()) {
            UserModel& m = users[u];
            const QString answer = programs[u]->Do(command);
            EXPECT_TRUE(answer.startsWith("ok")) << answer.toStdString();
            if (!answer.startsWith("ok")) {
            } else if (command.startsWith("load")) {
                m.gone.clear();
                m.posted.clear();
                view(m, rowsOf(m.statement));
                m.noPayee.clear();
                // The refund is ticked by the user's own key once its payee is typed: that tick
                // stands on a row whose booking was voided, told of at the load; one re-amounted
                // is refused.
                const Key refund{"fx031626.ofx", 2};
                std::set<Key> heldAtLoad;
                for (const Key& k : m.unmatched)
                    if (!changedNos[k].empty() || (!voidedNos[k].empty() && k != refund)) heldAtLoad.insert(k);
                m.ticked = minus(m.unmatched, heldAtLoad);
                m.refundPayee = m.unmatched.count(refund) && changedNos[refund].empty();
            } else if (command == "tick none") {
                m.ticked.clear();
            } else if (command == "tick all") {
                // Each row not ticked, in the grid's order, ticked by the user's click: the user's
                // word on a row whose booking was voided; a row whose booking was re-amounted is
                // refused, and so is one that a user's program booked since the load (its record
                // holds it as booked), and the refund without the payee the load gives it. The first
                // click makes the rows shown matched follow the books.
                const Key refund{"fx031626.ofx", 2};
                bool clicked = false;
                for (const Key& k : rowsOf(m.statement)) {
                    if (m.gone.count(k) || !m.unmatched.count(k) || m.ticked.count(k)) continue;
                    if (!clicked) follow(m);
                    clicked = true;
                    const bool refused =
                        !changedNos[k].empty() || (k == refund && !m.refundPayee) || m.noPayee.count(k) ||
                        (books[k].live > 0 && programNos[k].count(number(rowOf(k), "Status > 0")));
                    if (!refused) m.ticked.insert(k);
                }
            } else {
                // (Rows to post or statuses to write: the Post runs.)
                const bool run = !m.ticked.empty() || !m.clr.empty();
                postModel(m);
                if (run) follow(m);
            }
            EXPECT_EQ(answer.section("told ", 1).section(';', 0, 0).toInt(), m.told) << "told of rows found in the books";
        }
        // The books against the model.
        double expected = opening + handDelta;
        for (const Key& k : keys) {
            const StatementRow row = rowOf(k);
            const KeyState& b = books[k];
            expected += b.live * signedAmount(row.amount);
            EXPECT_EQ(hand.Scalar("SELECT COUNT(*)" + ofRow(row, "Status > 0")), double(b.live))
                << k.first.toStdString() << " row " << k.second << " live";
            EXPECT_EQ(hand.Scalar("SELECT COUNT(*)" + ofRow(row, "Status = 0")), double(b.voided))
                << k.first.toStdString() << " row " << k.second << " voided";
        }
        EXPECT_NEAR(balance(), expected, 0.001);
        EXPECT_EQ(hand.Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND (Journal_No = 0 OR "
                              "Journal_No IS NULL OR Trans_Date IS NULL OR Trans_Date < '1900-01-01')"),
                  0)
            << "no transaction without a journal or a date";
        QStringList belowZero;
        for (int month = 0; month <= 12; ++month)
            belowZero << QString("Qty%1 < 0").arg(month);
        EXPECT_EQ(hand.Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND (" + belowZero.join(" OR ") + ")"), 0)
            << "no lot below zero";
        if (HasFailure()) {
            ADD_FAILURE() << "the walk failed at seed " << seed << ", step " << step << "\n"
                          << history.join("\n").toStdString() << "\n"
                          << (u >= 0 ? programs[u]->Output().toStdString() : std::string());
            if (qEnvironmentVariableIsSet("MARAVEL_WALK_BOTH")) std::cout << "OTHER\n" << programs[u >= 0 ? 1 - u : 0]->Output().toStdString();
            return;
        }
    }
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) std::cout << history.join("\n").toStdString() << std::endl;
}

// Two users' programs and the suite's hand on the statements of March 15 and March 18 (and a
// later download repeating March 15's), steps interleaved at random: each user opens a
// statement (with No or Yes to its own kept rows), splits the sale over its lots (first in
// first out, last in first out, or by hand), the transfer from savings (2,000 + 500, or into a
// deposit and a charge, 3,000 - 500) or the fee (7 + 5), gives a part another payee, posts one
// part alone, or ticks every row and posts (first typing over a charge's payee or account, the
// typing not ended, and the Post coming by its shortcut, the toolbar or the menu clicked, or the
// typing ended by Tab or a click first); the suite's user books by hand a deposit the books
// do not hold, whole or in two parts, or deletes the year's newest transaction and books a part
// of a deposit under the number given again. The model keeps its own bookkeeping of every
// transaction it saw appear (whose it is: the hand's, whose numbers it knows, or a user's) and
// counts each statement transaction's bookings from it, never from number order: what the
// users booked of a statement transaction never goes beyond its amount (a split group by its
// signed net), nothing a user books joins a statement transaction the hand booked whole, and
// what users booked whole stays while the hand deletes none of it; each lot is sold at most
// once (no lot below zero, one record of a sale at most of each, and the shares held are the
// 70 bought less the shares the users' posts sold, 59.90 a share); a checked row typed
// into is posted (unless its user is told it is in the books already) and books the account and
// payee typed. With the typed name left to the box's focus (the commit point taken out), seeds
// 6, 19 and 31 fail on a typed row the Post passed over.
void TwoUsers::SplitWalk(quint32 seed, int steps) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    programtest::SuiteHand& hand = Hand();
    struct Trn {
        QString file;
        QDate day;
        double amount; // deposits positive
    };
    const std::vector<Trn> trns = {
        {"fx031526.ofx", QDate(2026, 3, 2), 2500.00},  {"fx031526.ofx", QDate(2026, 3, 10), 42.50},
        {"fx031526.ofx", QDate(2026, 3, 13), 3.17},    {"fx031526.ofx", QDate(2026, 3, 14), -12.00},
        {"fx031826.ofx", QDate(2026, 3, 18), -505.00}, {"fx031826.ofx", QDate(2026, 3, 19), 2995.00},
        {"fx031826.ofx", QDate(2026, 3, 20), 1.25},
    };
    const int kSale = 5;
    // The shares of ACME the lots hold in March (records of sales left out).
    const auto sharesHeld = [&] {
        auto c = database_ ? database_->OpenConnection() : nullptr;
        db::Connection file;
        db::Connection& books = c ? *c : file;
        if (!c) file.Open("Data Source=" + dir_.filePath("maravel-demo.db"), db::Engine::SQLite);
        db::Recordset rs(books);
        rs.Open("SELECT a.Format_Type, b.Qty3 FROM Accounts a JOIN Balances b ON b.Entity_No = a.Entity_No AND "
                "b.Account_No = a.Account_No WHERE a.Entity_No = 1 AND b.Yr = 2026 AND a.Account_Name LIKE "
                "'ACME Corp Lot%'");
        double held = 0;
        for (; !rs.Eof(); rs.MoveNext())
            if (!IsSoldFt(qint16(rs.Value(0).toInt()))) held += rs.Value(1).toDouble();
        return held;
    };
    // The model's bookkeeping: every live transaction of the journal it saw, by number.
    struct Booking {
        QDate day;
        double net; // deposits up
        bool byHand;
    };
    std::map<qint64, Booking> seen;
    std::set<qint64> handNos; // the numbers the hand's last step wrote
    const auto readBooks = [&] {
        std::map<qint64, Booking> now;
        auto c = database_ ? database_->OpenConnection() : nullptr;
        db::Connection file;
        db::Connection& books = c ? *c : file;
        if (!c) file.Open("Data Source=" + dir_.filePath("maravel-demo.db"), db::Engine::SQLite);
        db::Recordset rs(books);
        rs.Open("SELECT Trans_No, Trans_Date, CASE WHEN Check_No < 0 THEN Amount ELSE -Amount END FROM Transactions "
                "WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1 AND Status > 0");
        for (; !rs.Eof(); rs.MoveNext()) {
            const qint64 no = rs.Value(0).toLongLong();
            const QDate day = QDate::fromString(rs.Value(1).toString().left(10), Qt::ISODate);
            const double net = rs.Value(2).toDouble();
            const auto was = seen.find(no);
            // A number the model knows with other values was given again: whose it is now is
            // what the step that gave it says.
            const bool same = was != seen.end() && was->second.day == day && std::abs(was->second.net - net) < 0.005;
            now[no] = {day, net, same ? was->second.byHand : handNos.count(no) > 0};
        }
        return now;
    };
    seen = readBooks();
    std::set<int> handWhole;  // statement transactions the hand booked whole
    std::set<int> usersWhole; // booked whole by users (it stays while the hand deletes none of it)
    // The transfer split into 3,000.00 and -500.00: the deposit part may be posted alone, the
    // books then holding 3,000.00 of the 2,500.00 until the charge part follows.
    bool mixedTransfer = false;
    std::unique_ptr<OtherUser> programs[2];
    for (auto& p : programs) {
        p = std::make_unique<OtherUser>(dir_.path());
        ASSERT_TRUE(p->Started());
    }
    // A later download repeating the March 15 statement.
    for (const char* folder : {"originals/", "Downloads/"})
        ASSERT_TRUE(QFile::copy(dir_.filePath(QString(folder) + "fx031526.ofx"),
                                dir_.filePath(QString(folder) + "fx031526b.ofx")));
    QString statement[2];
    const QStringList files = {"fx031526.ofx", "fx031826.ofx", "fx031526b.ofx"};
    const double heldAtStart = sharesHeld();
    ASSERT_EQ(heldAtStart, 70);
    QRandomGenerator random(seed);
    // The names typed before a Post draw from their own generator: the walk's own steps stay as
    // they were for its seeds.
    QRandomGenerator typing(seed ^ 0x5bd1e995u);
    // So does the answer to a tick's question whether to post beside a booking that may be a part.
    QRandomGenerator answering(seed ^ 0x9e3779b9u);
    QStringList history;
    const auto dayNet = [&](const QDate& day, bool byHand) {
        double net = 0;
        for (const auto& [no, b] : seen)
            if (b.day == day && b.byHand == byHand) net += b.net;
        return net;
    };
    // The name typed before the last Post, the row's net amount, and whether that row was posted.
    double typedNet = 0;
    bool typedPayee = false, typedPosted = false;
    // Live transactions of the typed row's day and amount booked on Groceries (or, `payee`, to
    // Green Valley Grocers), before the step.
    double typedBefore[2] = {0, 0};
    int told[2] = {0, 0}; // the boxes each user was shown of transactions in the books already
    const auto typedBooked = [&](bool payee) {
        const QDate day = typedNet < -100 ? QDate(2026, 3, 2) : QDate(2026, 3, 14);
        const QString amount = QString::number(std::abs(typedNet), 'f', 2);
        const QString onDay = QString(" FROM Transactions t WHERE t.Entity_No = 1 AND t.Yr = 2026 AND t.Status > 0 "
                                      "AND t.Trans_Date >= '%1' AND t.Trans_Date < '%2'")
                                  .arg(day.toString("yyyy-MM-dd"), day.addDays(1).toString("yyyy-MM-dd"));
        if (payee)
            return hand.Scalar("SELECT COUNT(*)" + onDay + " AND ABS(ABS(t.Amount) - " + amount +
                               ") < 0.005 AND t.Pay_No IN (SELECT Pay_No FROM Payee WHERE Entity_No = 1 AND "
                               "Pay_Name = 'Green Valley Grocers')");
        const QString groceries = "(SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'Groceries')";
        return hand.Scalar("SELECT COUNT(*)" + onDay + " AND ((t.Account_No = " + groceries + " AND ABS(ABS(t.Amount) - " +
                           amount + ") < 0.005) OR EXISTS (SELECT 1 FROM Distributions d WHERE d.Entity_No = "
                           "t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No AND d.Account_No = " + groceries +
                           " AND ABS(ABS(d.Amount) - " + amount + ") < 0.005))");
    };
    for (int step = 0; step < steps; ++step) {
        const int pick = int(random.bounded(100));
        QString what;
        int u = -1;
        handNos.clear();
        typedPosted = false;
        if (pick < 12) {
            // The suite's user books by hand a deposit the books do not hold (after deleting the
            // year's newest transaction, whose number it then takes again, a part of it only).
            std::vector<int> open;
            for (int k = 0; k < int(trns.size()); ++k)
                if (trns[size_t(k)].amount > 0 && std::abs(dayNet(trns[size_t(k)].day, false)) < 0.005 &&
                    std::abs(dayNet(trns[size_t(k)].day, true)) < 0.005)
                    open.push_back(k);
            if (open.empty()) continue;
            const int k = open[size_t(random.bounded(int(open.size())))];
            const Trn& t = trns[size_t(k)];
            const QString day = t.day.toString("yyyy-MM-dd");
            const auto next = [&] {
                return qint64(hand.Scalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                          "Yr = 2026")) + 1;
            };
            const int how = int(random.bounded(3));
            const qint64 newest = next() - 1;
            // The trades' lots keep what they sold: the hand deletes no trade.
            const bool trade = seen.count(newest) && (seen[newest].day == trns[size_t(kSale)].day ||
                                                      seen[newest].day == trns[size_t(kSale - 1)].day);
            if (how == 2 && seen.count(newest) && !trade) {
                hand.Exec(QString("DELETE FROM Distributions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(newest));
                hand.Exec(QString("DELETE FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(newest));
                for (int w : std::set<int>(usersWhole))
                    if (seen.count(newest) && seen[newest].day == trns[size_t(w)].day) usersWhole.erase(w);
                // So may be the hand's own booking of one it booked whole: the books then lack it.
                for (int w : std::set<int>(handWhole))
                    if (seen.count(newest) && seen[newest].day == trns[size_t(w)].day) handWhole.erase(w);
                handNos.insert(next());
                ASSERT_NO_FATAL_FAILURE(HandBooksDeposit(day, std::round(t.amount * 80) / 100));
                what = QString("hand deletes %1 and books a part of %2 under its number").arg(newest).arg(t.amount);
            } else if (how == 1) {
                const double first = std::round(t.amount * 80) / 100;
                handNos.insert(next());
                ASSERT_NO_FATAL_FAILURE(HandBooksDeposit(day, first));
                handNos.insert(next());
                ASSERT_NO_FATAL_FAILURE(HandBooksDeposit(day, std::round((t.amount - first) * 100) / 100));
                what = QString("hand books %1 in two parts").arg(t.amount);
                handWhole.insert(k);
            } else {
                handNos.insert(next());
                ASSERT_NO_FATAL_FAILURE(HandBooksDeposit(day, t.amount));
                what = QString("hand books %1 whole").arg(t.amount);
                handWhole.insert(k);
            }
        } else {
            u = int(random.bounded(2));
            const int choice = int(random.bounded(100));
            if (statement[u].isEmpty() || choice < 20) {
                const QString& theirs = statement[1 - u];
                statement[u] = !theirs.isEmpty() && random.bounded(2) ? theirs : files[int(random.bounded(3))];
                what = (random.bounded(2) ? "open " : "open-yes ") + statement[u];
            } else if (choice < 45) {
                // A split the statement offers.
                static const char* const ways[] = {"FIFO", "LIFO", "hand"};
                static const char* const splits[] = {"split-transfer", "split-row Transfer from savings|3000|-500",
                                                     "split-row Account maintenance fee|7|5"};
                // A split sale's Post? box then takes one click, which turns it over (or asks
                // first, answered Yes or No).
                what = statement[u] == files[1] ? QString("split-sale-click ") + ways[random.bounded(3)] +
                                                      (answering.bounded(2) ? "|yes" : "")
                                                : QString(splits[random.bounded(3)]);
            } else if (choice < 55) {
                // A payee typed into a row, left open, ended with Enter or added as new, then one
                // click on the row's Post? box, which ticks it (or says why it cannot).
                static const char* const parts[] = {"2000", "500", "3000", "-500", "-7", "-5"};
                static const char* const ends[] = {"open", "enter", "new"};
                const char* end = ends[step % 3];
                const QString payee = QString(end) == "new" ? QString("Walk Payee %1").arg(step) : "City Power";
                what = random.bounded(2) ? QString("payee-click %1|" + payee + "|" + end) : QString("post-amount %1");
                what = what.arg(parts[random.bounded(6)]);
            } else if (choice < 65) {
                what = "tick all";
            } else {
                // Every checked row posted; first a name typed over a charge's payee or account
                // and not ended, the Post by its shortcut, the toolbar, the menu clicked, or the
                // typing ended by Tab or a click before Ctrl+T.
                static const char* const routes[] = {"shortcut", "toolbar", "menu", "tab", "click"};
                const bool payee = typing.bounded(2);
                typedPayee = payee;
                what = QString("post-typed ") +
                       (payee ? QString("payee|Green Valley Grocers|") : QString("account|Groceries|")) +
                       routes[typing.bounded(5)];
            }
            // What the books hold on Groceries and for the payee on the days of every charge a
            // name may be typed into, before the step.
            std::map<double, std::array<double, 2>> before;
            if (what.startsWith("post-typed"))
                for (const double net : {-12.0, -7.0, -5.0, -500.0}) {
                    typedNet = net;
                    before[net] = {typedBooked(false), typedBooked(true)};
                }
            const QString answer = programs[u]->Do(what);
            EXPECT_TRUE(answer.startsWith("ok")) << answer.toStdString();
            mixedTransfer = mixedTransfer || (what.startsWith("split-row Transfer from savings|") && answer.startsWith("ok"));
            typedPosted = what.startsWith("post-typed") && answer.contains("; count 1;");
            // A checked row given a name the books hold is posted with the rest, unless the
            // user was told that its statement transaction is in the books already, whole or in
            // part, or may be (bookings nobody recorded that may be its parts).
            const int toldNow = answer.section("; told ", 1).section(';', 0, 0).toInt() +
                                answer.section("; part ", 1).section(';', 0, 0).toInt();
            if (what.startsWith("post-typed") && answer.section("; net ", 1).section(';', 0, 0).toDouble() != 0 &&
                toldNow == told[u])
                EXPECT_TRUE(typedPosted) << "the row typed into was not posted: " << answer.toStdString();
            told[u] = toldNow;
            if (typedPosted) {
                typedNet = answer.section("; net ", 1).section(';', 0, 0).toDouble();
                typedBefore[0] = before[typedNet][0];
                typedBefore[1] = before[typedNet][1];
            }
            what = QString("user %1 %2").arg(u).arg(what) +
                   (typedPosted ? QString(" (the typed row of %1 posted)").arg(typedNet) : QString());
        }
        SCOPED_TRACE(QString("step %1: %2").arg(step).arg(what).toStdString());
        history << QString("%1: %2").arg(step).arg(what);
        // The books against the model.
        seen = readBooks();
        for (int k = 0; k < int(trns.size()); ++k) {
            const Trn& t = trns[size_t(k)];
            SCOPED_TRACE(t.file.toStdString() + " " + t.day.toString("MM/dd").toStdString());
            const double users = dayNet(t.day, false);
            const double most = k == 0 && mixedTransfer ? 3000.00 : t.amount;
            const bool within = t.amount > 0 ? users < most + 0.005 : users > t.amount - 0.005;
            EXPECT_TRUE(within) << "what the users booked goes beyond its amount: " << users;
            if (handWhole.count(k)) EXPECT_NEAR(users, 0, 0.005) << "booked again after the hand booked it whole";
            if (usersWhole.count(k)) EXPECT_NEAR(users, t.amount, 0.005) << "stays in the books";
            if (std::abs(users - t.amount) < 0.005) usersWhole.insert(k);
        }
        if (typedPosted) {
            // The row posted books what was typed: on Groceries (the account typed, or the typed
            // payee's), and to the typed payee.
            EXPECT_EQ(typedBooked(false), typedBefore[0] + 1) << "the account typed is not the one booked";
            if (typedPayee) EXPECT_EQ(typedBooked(true), typedBefore[1] + 1) << "the payee typed is not the one booked";
        }
        // Each share the users' posts sold brought 59.90 (2,995.00 for 50).
        const double soldByUsers = std::round(dayNet(trns[size_t(kSale)].day, false) / 59.90);
        EXPECT_NEAR(sharesHeld(), heldAtStart - soldByUsers, 1e-6) << "each lot sold at most once";
        EXPECT_EQ(hand.Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name LIKE 'ACME Corp Lot%_sld#2%'"), 0)
            << "a lot's second record of a sale";
        QStringList belowZero;
        for (int month = 0; month <= 12; ++month)
            belowZero << QString("Qty%1 < 0").arg(month);
        EXPECT_EQ(hand.Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND (" + belowZero.join(" OR ") + ")"), 0)
            << "no lot below zero";
        if (HasFailure()) {
            ADD_FAILURE() << "the walk failed at seed " << seed << ", step " << step << "\n"
                          << history.join("\n").toStdString() << "\n"
                          << (u >= 0 ? programs[u]->Output().toStdString() : std::string());
            if (qEnvironmentVariableIsSet("MARAVEL_WALK_BOTH")) std::cout << "OTHER\n" << programs[u >= 0 ? 1 - u : 0]->Output().toStdString();
            return;
        }
    }
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) std::cout << history.join("\n").toStdString() << std::endl;
}

// MARAVEL_WALK_SEED=n walks once more with that seed.
TEST_F(TwoUsers, AWalkOfTwoUsersNeverBooksAStatementRowTwice_MariaDB) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::MariaDB));
    if (IsSkipped()) return;
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_WALK_SEED");
    Walk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")) : 7u, seeded ? 24 : 12);
}

// Seeds each shown failing with a fault put back: 4 (30 steps) with a status written over a
// transaction deleted meanwhile, 10 (80 steps) with the already-booked check trusting the numbers
// the grid shows, 2045 (30 steps) with a number the hand gives again after a delete read as the
// deleted booking changed (at step 11 the refund, new again, is held back), 2007 (30 steps) with the
// tick judging by what the load read (at step 23 rows whose bookings were deleted stay refused).
// 2091 (104 steps) with a row whose recorded booking was re-amounted paired with the hand's booking
// of its day and amount: the window holds it, so a tick of every row clicks it and rows shown
// matched follow the books; at step 103 the transfer booked twice and voided twice since, ticked
// after its question's Yes, is posted once. 2146 (57 steps) with the rows of a Post that found one
// in the books matched again as if loaded: the dividend paired with the hand's booking, voided
// since, comes back showing its payee, none, and its tick at step 52 is refused.
// MARAVEL_WALK_SEED=n (and MARAVEL_WALK_STEPS) walks with another.
class TwoUsersAndTheSuite : public TwoUsers, public ::testing::WithParamInterface<std::tuple<db::Engine, int, int>> {};

TEST_P(TwoUsersAndTheSuite, AWalkNeverBooksAStatementRowTwice) {
    const auto [engine, seed, steps] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_WALK_SEED");
    WalkWithTheSuite(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")) : quint32(seed),
                     qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS") ? qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS")
                                                                     : steps);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TwoUsersAndTheSuite,
                         ::testing::Values(std::make_tuple(db::Engine::SQLite, 4, 30),
                                           std::make_tuple(db::Engine::SQLite, 10, 80),
                                           std::make_tuple(db::Engine::SQLite, 2045, 30),
                                           std::make_tuple(db::Engine::SQLite, 2007, 30),
                                           std::make_tuple(db::Engine::SQLite, 2091, 104),
                                           std::make_tuple(db::Engine::SQLite, 2146, 57),
                                           std::make_tuple(db::Engine::MariaDB, 4, 30),
                                           std::make_tuple(db::Engine::MariaDB, 10, 80),
                                           std::make_tuple(db::Engine::MariaDB, 2045, 30),
                                           std::make_tuple(db::Engine::MariaDB, 2007, 30),
                                           std::make_tuple(db::Engine::MariaDB, 2091, 104),
                                           std::make_tuple(db::Engine::MariaDB, 2146, 57)),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB" : "SQLite") +
                                    "_seed" + std::to_string(std::get<1>(info.param));
                         });

// Seeds shown failing with the check made row by row again (each row of a split compared
// alone with one transaction): 6 at step 5 (a deposit the hand booked in parts posted whole),
// 17 at step 7 (the transfer one user split and posted, posted whole by the other), 19 at
// step 11 (a sale split first in, first out, posted after the hand booked it whole), 21 at
// step 10 (a sale split last in, first out, posted after the hand booked it in parts); 31 (40
// steps) with the parts counted by numbers above those read at the load: at step 17 the fee
// another user posted in two parts is posted whole again from a later download repeating its
// statement, 24.00 of 12.00. Seeds whose model was mended, shown failing with the mend taken
// out: 2051 at step 24 (a Post's refusal saying the books hold 7.00 of the 12.00 fee, not counted
// as told; the load of step 23 now leaves that fee unticked, told in the status, and the step's
// name goes into no row), 2171 at step 9 (one naming the hand's 2,000.00 and 500.00 as possible parts of the
// transfer), 2063 at step 4 (a payee ended by Enter ticks its row before the click turns it over),
// 2068 at step 13 (a sale not split again, its payee left in the next box). 2065 with cash alone
// on the sale's day taken for a part of the sale: at step 28 Split Sell's rest of 599.00 sold all
// 50 shares. 2120 at step 24 with the shares counted sold only once a sale is booked whole: after
// the user's Yes to a tick's question (the hand's 2,396.00 no part of the sale) one lot's line is
// posted alone, and sells that lot's 40 shares. 2493 at step 3 with every post held to the
// transaction's whole: the transfer split into 3,000.00 and -500.00 and the deposit part posted
// alone holds 3,000.00 until the charge part follows.
// MARAVEL_WALK_SEED=n (and MARAVEL_WALK_STEPS) walks with another; MARAVEL_WALK_BOTH prints both
// users' programs on a failure.
class TwoUsersSplitting : public TwoUsers, public ::testing::WithParamInterface<std::tuple<db::Engine, int, int>> {};

TEST_P(TwoUsersSplitting, AWalkBooksEachStatementTransactionOnceHoweverItWasSplit) {
    const auto [engine, seed, steps] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const bool seeded = qEnvironmentVariableIsSet("MARAVEL_WALK_SEED");
    SplitWalk(seeded ? quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")) : quint32(seed),
              qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS") ? qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS") : steps);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TwoUsersSplitting,
                         ::testing::Values(std::make_tuple(db::Engine::SQLite, 6, 30),
                                           std::make_tuple(db::Engine::SQLite, 17, 30),
                                           std::make_tuple(db::Engine::SQLite, 19, 30),
                                           std::make_tuple(db::Engine::SQLite, 21, 30),
                                           std::make_tuple(db::Engine::SQLite, 31, 40),
                                           std::make_tuple(db::Engine::MariaDB, 17, 30),
                                           std::make_tuple(db::Engine::MariaDB, 31, 40),
                                           std::make_tuple(db::Engine::MariaDB, 19, 30),
                                           std::make_tuple(db::Engine::SQLite, 2051, 25),
                                           std::make_tuple(db::Engine::SQLite, 2171, 10),
                                           std::make_tuple(db::Engine::SQLite, 2063, 5),
                                           std::make_tuple(db::Engine::SQLite, 2068, 14),
                                           std::make_tuple(db::Engine::SQLite, 2065, 29),
                                           std::make_tuple(db::Engine::SQLite, 2120, 25),
                                           std::make_tuple(db::Engine::MariaDB, 2065, 29),
                                           std::make_tuple(db::Engine::SQLite, 2493, 6),
                                           std::make_tuple(db::Engine::MariaDB, 2493, 6)),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB" : "SQLite") +
                                    "_seed" + std::to_string(std::get<1>(info.param));
                         });
