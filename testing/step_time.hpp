#pragma once
// A run's processor time is bounded by the steps it was charged: every
// statement, loop round and call takes a step, and a command that builds or
// walks a structure the script controls charges one step for every 64
// elements, characters, members or bytes of it. A call or a run that takes
// far more processor time than its steps allow has found work nothing pays
// for: the command sweep and the command fuzz program report it like a crash.

#include <cstdint>
#include <string>

#include <fmt/format.h>

namespace ziz::testing {

// A fixed part (a sanitizer's shadow memory faulting in, first calls that
// fill tables) and a part per step, both far above what a step's work costs
// under the sanitizers (a statement, or 64 elements: some tens of
// microseconds).
struct StepTimeBound {
  double fixed_seconds = 0.5;
  double seconds_per_step = 1e-3;
  double allowed(std::uint64_t steps) const { return fixed_seconds + seconds_per_step * static_cast<double>(steps); }
};

// Empty when `seconds` of processor time are within what `steps` allow, else
// the finding's text.
inline std::string step_time_finding(double seconds, std::uint64_t steps, StepTimeBound bound = {}) {
  const double allowed = bound.allowed(steps);
  if (seconds <= allowed) return {};
  return fmt::format("took {:.3f} s of processor time for {} steps of the budget, more than the {:.3f} s they allow",
                     seconds, steps, allowed);
}

}  // namespace ziz::testing
