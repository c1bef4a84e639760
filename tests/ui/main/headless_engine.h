#pragma once
// The engine a main-window test runs without a database: empty account and payee indexes,
// fifty accounts, the transaction codes for month 3, a journal without a brokerage number and
// a fresh audit; and a statement written in the program's own row format, which every broker
// id reads.
#include "engine/core/engine_hooks.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "shell/globals.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <vector>

namespace testsupport {

inline void StartHeadlessEngine() {
    mv::CurMonthNo = 3;
    mv::EngineLoaders().actIdxReadAll = [](std::vector<qint32>& l) { l.assign(1, 0); };
    mv::EngineLoaders().payIdxReadAll = [](std::vector<qint32>&) {};
    mv::EngineLoaders().maxActNo = [] { return 50L; };
    mv::InitTrnEngine(5, 3);
    mv::LoadTrnCodes();
    mv::SetJournalAccountAccess([](long) { return std::optional<mv::JournalAccountInfo>(); },
                                [](long, const QString&) { return true; });
    mv::ResetTrnAudit();
}

// The statement's path; empty when it could not be written.
inline QString WriteStatement(const QTemporaryDir& dir, const QByteArray& rows) {
    const QString path = dir.filePath("stmt.unp");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(rows) != rows.size()) return QString();
    return path;
}

} // namespace testsupport
