#pragma once
// A statement that gives one transaction twice under one ID (the same account, ID, day and
// amount, so one name): which of the load's rows stand for it and which repeat it.
#include "engine/record/held_at_load_marks.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace mv {

// Of the load's statement transactions (each head with its rows, head order; those of `leftOut`
// aside), those the statement gives again under the name of one before it. `nameOf` gives a
// head's account and name as the Post's record writes them.
std::set<int> RepeatedUnderOneId(const std::vector<std::pair<int, std::vector<int>>>& groups,
                                 const std::set<int>& leftOut,
                                 const std::function<QString(int head)>& nameOf);
// The judgement of a repeat: its tick refused, nothing of it booked (the first one books it).
HeldAtLoadMark RepeatedUnderOneIdMark(int head, const QString& acct, const QString& id);

} // namespace mv
