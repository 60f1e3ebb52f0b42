#pragma once

#include <cstdlib>

// The suite runs every benchmark once, briefly (CTest label "bench"), only to
// show that it still builds and runs, and sets TESSALY_BENCH_BRIEF for that
// run. A case's fixed count of iterations or repetitions goes through
// Bench::runs(), which gives 1 in such a run; its figures then mean nothing.
namespace Bench {

inline bool briefRun() { return std::getenv("TESSALY_BENCH_BRIEF") != nullptr; }
inline int runs(int count) { return briefRun() ? 1 : count; }

} // namespace Bench
