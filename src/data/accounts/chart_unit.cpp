#include "data/accounts/chart_unit.h"

#include "data/core/posting_lock.h"
#include "data/core/sql_connection.h"
#include "shell/globals.h"

namespace mv {

void BeginChartUnit() {
    db::Connection& c = SQLConn();
    const bool server = c.GetEngine() == db::Engine::MariaDB;
    c.BeginEnclosingTrans();
    if (!server) return;
    // The posting run takes the same row first: a post and a chart change never interleave.
    LockEntityPosting();
    c.Run(QStringLiteral("SELECT Account_Code FROM COAIdx WHERE Entity_No = ? AND Index_No = 0 FOR UPDATE"),
          {qlonglong(CurEntityNo)});
    c.Run(QStringLiteral("SELECT Account_No FROM AccountIdx WHERE Entity_No = ? AND Index_No = 0 FOR UPDATE"),
          {qlonglong(CurEntityNo)});
}

void CommitChartUnit() {
    SQLConn().CommitEnclosingTrans();
}

void RollbackChartUnit() {
    try {
        // A unit the server gave up is ended here too, so the connection takes the next one.
        if (SQLConn().InEnclosingTrans() || SQLConn().UnitLost()) SQLConn().RollbackEnclosingTrans();
    } catch (const db::DbError&) {
    }
}

} // namespace mv
