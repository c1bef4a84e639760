#pragma once
// The seeds a walk runs: its own few, or MARAVEL_WALK_SEED=n for that one seed, or
// MARAVEL_WALK_SEEDS=n for the seeds 1 to n, or =a-b for the seeds a to b (a longer run by hand).
#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace testsupport {

inline QList<quint32> WalkSeeds(QList<quint32> seeds) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        seeds = {quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED"))};
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEEDS")) {
        seeds.clear();
        const QByteArray range = qgetenv("MARAVEL_WALK_SEEDS");
        const int dash = range.indexOf('-');
        const int from = dash > 0 ? range.left(dash).toInt() : 1;
        const int to = dash > 0 ? range.mid(dash + 1).toInt() : range.toInt();
        for (int s = from; s <= to; ++s)
            seeds << quint32(s);
    }
    return seeds;
}

} // namespace testsupport
