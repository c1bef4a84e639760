#pragma once
// The seeds a walk runs: its own few, or MARAVEL_WALK_SEED=n for that one seed, or
// MARAVEL_WALK_SEEDS=n for the seeds 1 to n (a longer run by hand).
#include <QList>
#include <QtGlobal>

namespace testsupport {

inline QList<quint32> WalkSeeds(QList<quint32> seeds) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        seeds = {quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED"))};
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEEDS")) {
        seeds.clear();
        for (int s = 1; s <= qEnvironmentVariableIntValue("MARAVEL_WALK_SEEDS"); ++s)
            seeds << quint32(s);
    }
    return seeds;
}

} // namespace testsupport
