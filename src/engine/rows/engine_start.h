#pragma once
// The engine's start-up for a run (the indexes it reads, the work arrays it sizes) and its
// reset of what every file of the room keeps for a run.
#include <QtGlobal>

#include <functional>
#include <vector>

namespace mv {

// Replacements for the table modules the start-up reads (PayeeIdx, AccountIdx, the highest
// account number); tests set fakes. Unset, the table modules themselves are read.
struct TrnEngineLoaders {
    std::function<void(std::vector<qint32>& list)> payIdxReadAll; // PAYIDXSQLReadAll
    std::function<void(std::vector<qint32>& list)> actIdxReadAll; // ACTIDXSQLReadAll
    std::function<long()> maxActNo;                               // MAXACTNo
};
TrnEngineLoaders& EngineLoaders();

// Start-up of the engine, once per run, after the entity is read.
void InitTrnEngine(long journal, int month);

// Resets the whole engine state (tests).
void ResetTrnEngine();

} // namespace mv
