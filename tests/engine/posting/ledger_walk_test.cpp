// The ledger walk's seeds: every post keeps double entry and every holding in every month, the
// walk of lots by day, and the walk of every path by day (the walk itself is in ledger_walk.h).
#include "ledger_walk.h"

namespace postingtest {
namespace {

// Three seeds here (7 types Qty and Tax in the chart, crosses both year ends, posts into the year
// before, sells a month's whole holding before a later buy and opens Split Sell on a sale booked
// by its date while another month is picked); MARAVEL_WALK_SEED=n runs the walk with that seed,
// MARAVEL_WALK_SEEDS=n with n seeds from 1, MARAVEL_WALK_STEPS the number of steps of each.
// Seed 1004 draws a sale of 63 of the 225 ACME held on 05/17/2005 before a booked sale of 213 on
// 05/24 (12 left after it), and seed 1031 a sale of the whole 100 INTC of 04/01/2004 where a Qty
// typed 11 lower for August leaves 89 at its start: the walk sells no more than a holding keeps
// from the sale's day on.
TEST_P(LedgerWalk, EveryPostKeepsDoubleEntryAndEveryHoldingInEveryMonth) {
    const QList<quint32> seeds = testsupport::WalkSeeds({7u, 4u, 3u, 1004u, 1031u});
    int steps = GetParam() == db::Engine::SQLite ? 40 : 24;
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS"))
        steps = qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS");
    for (quint32 seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        testsupport::ScopedPrompter boxes;
        prompter = &boxes;
        Walk(seed, steps);
        prompter = nullptr;
        if (HasFailure()) return;
        securities.clear();
        log.clear();
        year = 2004;
        CurYear = 2004;
        Exec("DELETE FROM StatementBookings");
        ResetBooks();
    }
}

// The walk of lots by day: the same walk, with sales split over a symbol's lots by FIFO, LIFO and typed by lot, buys dated
// later in the month of a split sale, later sales posted before earlier ones, and back-dated
// sales of more than later months keep. Six seeds here, on both engines: 8 (Split Sell offers
// the sale's month's holding where a later sale already sold part of it), 2 (it offers shares
// bought later in the sale's month), 11 (a lot bought after the sale's day offers shares) and 29
// (a back-dated sale of more than later months keep is booked, taking them below zero), each
// failing on the program that offered a lot what its month held; and 91 (its last step, a sale on
// 03/26/2005 after a Qty typed 41 lower for November and a buy of 11/25/2005 posted: lot 44 was
// offered its 58 shares, though it keeps 17 from November's start to the buy), failing on the
// program that counted a later month's path from its first trade, not from the month's start;
// and 88 (its last step, a sale on 06/14/2006 after a sale of 3 of lot 44's 6 shares on
// 08/12/2006 out of a basis below zero, whose line debits the lot: that sale was read as a buy of
// 3, and lot 44 was offered nothing where it keeps 3), failing on the program that took a trade's
// direction from its line's side, not from its memo's type. Seed 206 (its last step, a sale of
// lot 44's whole 117 ACME on 11/05/2005 before a return of capital of 12/20/2005 booked ahead of a
// buy of 5 that day) fails on a walk that judged such a return by its day's changes booked before
// it alone: on no shares that way, it stands on the day whole, the buy's basis holding it.
// MARAVEL_WALK_SEED(S) and MARAVEL_WALK_STEPS as above; MARAVEL_WALK_LOG=1 prints the steps of
// a seed that passes.
TEST_P(LedgerWalk, EverySaleTakesOnlyWhatItsLotsKeepFromItsDayOn) {
    const QList<quint32> seeds = testsupport::WalkSeeds({8u, 2u, 11u, 29u, 91u, 88u, 206u});
    int steps = GetParam() == db::Engine::SQLite ? 40 : 24;
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS"))
        steps = qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS");
    lots = true;
    for (quint32 seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        testsupport::ScopedPrompter boxes;
        prompter = &boxes;
        Walk(seed, steps);
        prompter = nullptr;
        if (HasFailure()) return;
        securities.clear();
        log.clear();
        year = 2004;
        CurYear = 2004;
        Exec("DELETE FROM StatementBookings");
        ResetBooks();
    }
}

// The walk of every path by day: the walk of lots, with unsplit back-dated sales (their account
// given) of more than a day keeps from then on, sales from a day that holds nothing before a
// later buy, and an asset-coded short of its own account covered whole. Three seeds here, each
// failing on the program that judged a change by month ends from the month's side: 1 (its last
// step, a sale of 2 UMBR on 02/05/2005 when Umbrella held nothing before a later trade, was booked
// as the complete sale of "More sold than owned", that trade inside its record), 6 (its last step,
// the cover of 08/24/2004 of the 19 UMBR sold short on 08/18, was refused: the cover's record
// quantity, +19, was read as crossing zero) and 64 (its last step, a sale of 197 of ACME's 200 on
// 02/03/2004, was booked though a split sale of 06/24 left 163 until the buy of 06/25: June's
// end, 241, was all that was read). Seed 540 (120 steps; its last step, a sale of 6 INTC of
// 01/28/2004 at its day's average, was refused for moving the booked sale of 05/14 from 815.17 to
// 815.16, a sale that stood at 815.18 in the books: a cent of rounding counted with the cent it
// stood off before).
// MARAVEL_WALK_SEED(S), MARAVEL_WALK_STEPS and MARAVEL_WALK_LOG as above.
TEST_P(LedgerWalk, EveryChangeOfAHoldingIsJudgedByItsDay) {
    const QList<quint32> seeds = testsupport::WalkSeeds({1u, 6u, 64u, 540u});
    int steps = GetParam() == db::Engine::SQLite ? 40 : 24;
    const bool stepsGiven = qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS");
    if (stepsGiven) steps = qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS");
    lots = true;
    everyPath = true;
    for (quint32 seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        testsupport::ScopedPrompter boxes;
        prompter = &boxes;
        Walk(seed, seed == 540u && !stepsGiven ? 120 : steps);
        prompter = nullptr;
        if (HasFailure()) return;
        securities.clear();
        log.clear();
        year = 2004;
        CurYear = 2004;
        Exec("DELETE FROM StatementBookings");
        ResetBooks();
    }
}

MARAVEL_DB_ENGINES(LedgerWalk);

} // namespace
} // namespace postingtest
