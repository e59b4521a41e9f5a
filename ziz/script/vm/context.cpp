/*
 * Turns work into steps of a run's budget and decides which errors end the run, the limit being
 * compared with the host's shared counter where there is one and else with the run's own.
 */
#include "ziz/script/vm/context.hpp"

#include <algorithm>
#include <utility>

#include "ziz/script/vm/prepared.hpp"

namespace ziz::script {

VmContext::~VmContext() = default;

VmResult<void> step_budget_passed(const VmContext& ctx) { return vm_fail(VmError::step_budget(ctx.step_limit)); }

VmResult<void> take_element_steps(VmContext& ctx, std::uint64_t elements) {
  ctx.element_work += elements;
  const std::uint64_t whole = ctx.element_work / ELEMENTS_PER_STEP;
  if (whole == 0) return {};
  // The rest is carried to the next call: 100 elements take 1 step and leave 36, and 30 more make
  // 66, so 1 step and 2 left.
  ctx.element_work %= ELEMENTS_PER_STEP;
  ctx.steps += whole;
  std::uint64_t count = ctx.steps;
  if (std::uint64_t* shared = ctx.host.shared_step_counter()) count = (*shared += whole);
  if (count > ctx.step_limit) return vm_fail(VmError::step_budget(ctx.step_limit));
  return {};
}

bool charge_work_steps(std::uint64_t& counter, std::uint64_t limit, std::uint64_t elements) {
  const std::uint64_t steps = elements / ELEMENTS_PER_STEP;
  // The first test comes first so that limit - counter cannot wrap below zero.
  if (counter > limit || steps > limit - counter) {
    counter = std::max(counter, limit);
    return false;
  }
  counter += steps;
  return true;
}

VmResult<void> soften(VmContext& ctx, VmError error) {
  if (ctx.strict || !error.recoverable()) return vm_fail(std::move(error));
  ++ctx.warnings;
  ctx.host.warn(error);
  return {};
}

}  // namespace ziz::script
