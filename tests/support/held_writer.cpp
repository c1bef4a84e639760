#include "support/held_writer.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"

#include <QSqlQuery>

#include <algorithm>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Whether a session of the server waits for a lock this connection's unit holds. The server's
// lock waits name the blocking unit, but not every wait shows there (a locking read of one row
// by its key waits while its statement is still being planned), nor are they readable without
// the right to see other sessions: a statement of another session on these books, sent as text
// or prepared, still running after 150 ms is taken as waiting too.
bool SomeoneWaitsFor(db::Connection& c, bool& lockWaitsReadable) {
    if (lockWaitsReadable) {
        try {
            QSqlQuery q = c.Run("SELECT COUNT(*) FROM information_schema.INNODB_LOCK_WAITS w JOIN "
                                "information_schema.INNODB_TRX t ON t.trx_id = w.blocking_trx_id "
                                "WHERE t.trx_mysql_thread_id = CONNECTION_ID()");
            if (q.next() && q.value(0).toInt() > 0) return true;
        } catch (const db::DbError&) {
            lockWaitsReadable = false;
        }
    }
    QSqlQuery q = c.Run("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND "
                        "ID <> CONNECTION_ID() AND COMMAND IN ('Query', 'Execute') AND TIME_MS > 150");
    return q.next() && q.value(0).toInt() > 0;
}

} // namespace

HeldWriter::HeldWriter(const QString& connect, db::Engine engine, QStringList statements,
                       std::chrono::milliseconds hold) {
    thread_ = std::thread([this, connect, engine, statements = std::move(statements), hold] {
        Run(connect, engine, statements, hold);
    });
    while (!ready_)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

HeldWriter::HeldWriter(const TestDatabase& database, QStringList statements, std::chrono::milliseconds hold)
    : HeldWriter(database.ConnectString(), database.GetEngine(), std::move(statements), hold) {}

HeldWriter::~HeldWriter() {
    Release();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!errorRead_ && !error_.empty()) ADD_FAILURE() << "the held writer failed: " << error_;
}

void HeldWriter::Run(const QString& connect, db::Engine engine, const QStringList& statements,
                     std::chrono::milliseconds hold) {
    try {
        db::Connection c;
        c.Open(connect, engine);
        c.BeginTrans();
        for (const QString& sql : statements)
            c.Run(sql);
        ready_ = true;
        const auto until =
            std::chrono::steady_clock::now() + (engine == db::Engine::MariaDB ? std::max(hold, kServerHold) : hold);
        bool lockWaitsReadable = true;
        while (!release_ && std::chrono::steady_clock::now() < until) {
            if (engine == db::Engine::MariaDB && SomeoneWaitsFor(c, lockWaitsReadable)) {
                sawWait_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        c.CommitTrans();
    } catch (const db::DbError& e) {
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = e.Description().toStdString();
        ready_ = true;
    }
}

void HeldWriter::Join() {
    if (thread_.joinable()) thread_.join();
}

void HeldWriter::Release() {
    release_ = true;
    Join();
}

std::string HeldWriter::Error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    errorRead_ = true;
    return error_;
}

} // namespace testsupport
