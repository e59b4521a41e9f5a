#pragma once
// The run context: one per run of a statement list, lent to every operation
// of that run.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ziz/script/library.hpp"
#include "ziz/script/vm/host.hpp"
#include "ziz/script/vm/prepared_loops.hpp"

namespace ziz::script {

// How deep expressions (and the arrays written out by "$") may nest.
inline constexpr std::uint32_t MAX_NESTING = 200;

struct VmContext {
  ScriptHost& host;
  const ScriptLibrary& library;
  std::uint64_t step_limit = 100000;
  bool strict = false;
  std::uint64_t steps = 0;
  std::uint64_t warnings = 0;
  std::uint64_t traced = 0;
  std::uint64_t element_work = 0;  // elements charged since the last whole step
  std::uint32_t block_depth = 0;
  std::uint32_t wait_amount = 0;
  bool jumps_locked = false;  // the game's jump requests are ignored
  // Innermost first while a suspended run unwinds: (statement index, branch).
  std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> resume_path;
  std::uint32_t depth = 0;  // open nested evaluations and statement lists
  VarFrame* frame = nullptr;  // the host's block of the run's own variables
  std::optional<PendingRequests> requests;  // where the host lets its requests be looked at
  // The loops of this run, flattened when first entered (see prepared.hpp).
  PreparedLoops loops;
  // The labels of each statement list that a jump searched, by the list's
  // first statement and length: where each label number first stands. Made
  // at the first search, so that a loop of jumps does not walk a long list
  // at every pass; the statements of an outermost list stay where they are
  // while it runs, and each outermost list starts with none.
  std::map<std::pair<const void*, std::size_t>, std::unordered_map<std::uint32_t, std::size_t>> labels;

  VmContext(ScriptHost& h, const ScriptLibrary& lib)
      : host(h), library(lib), frame(h.var_frame()), requests(h.pending_requests()) {}
  VmContext(const VmContext&) = delete;
  VmContext& operator=(const VmContext&) = delete;
  ~VmContext();
};

// Guards the nesting of one statement list or evaluation. When the
// outermost one ends, the host stores what its block took.
struct RunDepth {
  VmContext& ctx;
  explicit RunDepth(VmContext& c) : ctx(c) { ++ctx.depth; }
  ~RunDepth() {
    if (--ctx.depth == 0 && ctx.frame != nullptr) ctx.host.store_var_frame();
  }
  RunDepth(const RunDepth&) = delete;
  RunDepth& operator=(const RunDepth&) = delete;
};

// The step-budget error of a run whose count passed its limit.
VmResult<void> step_budget_passed(const VmContext& ctx);

// One step of the budget: the own count and the shared counter rise; the
// shared one (else the own) is compared with the limit. Inline: every
// statement and every pass of a loop takes one. A statement list asks the
// host for its shared counter once and passes it here for each of its
// steps: the counter stays the same while the list runs.
inline VmResult<void> take_step(VmContext& ctx, std::uint64_t* shared) {
  ++ctx.steps;
  std::uint64_t count = ctx.steps;
  if (shared != nullptr) count = ++*shared;
  if (count > ctx.step_limit) [[unlikely]] return step_budget_passed(ctx);
  return {};
}
inline VmResult<void> take_step(VmContext& ctx) { return take_step(ctx, ctx.host.shared_step_counter()); }

// The host's requests, taken as its take_ calls take them; one the host
// lets be looked at is not asked for while it is clear.
inline bool take_stop_request(VmContext& ctx) {
  if (ctx.requests && !*ctx.requests->stop) return false;
  return ctx.host.take_stop_request();
}
inline std::optional<std::uint32_t> take_pending_jump(VmContext& ctx) {
  if (ctx.requests && !ctx.requests->jump->has_value()) return std::nullopt;
  return ctx.host.take_pending_jump();
}
inline std::optional<std::uint32_t> take_pending_wait(VmContext& ctx) {
  if (ctx.requests && !ctx.requests->wait->has_value()) return std::nullopt;
  return ctx.host.take_pending_wait();
}

// Array functions that build or walk elements charge one step for every
// ELEMENTS_PER_STEP of them: a call by name takes no step of its own, so a
// loop around a large build would otherwise do a million elements' work
// per step of the budget.
inline constexpr std::uint64_t ELEMENTS_PER_STEP = 64;
VmResult<void> take_element_steps(VmContext& ctx, std::uint64_t elements);

// A command that the host answers charges its work the same way, to the
// step counter its runs share (`counter`, compared with `limit`): elements
// built or walked, members of a form list, characters of a text, bytes of
// a file, entries of a folder, one step for every ELEMENTS_PER_STEP of
// them. The charge is whole or none: when the work would pass what the run
// has left, nothing is charged, the counter is brought to the limit and
// false comes back; the command then does none of the work and answers
// what it answers on a failure, and the run ends at its next step.
bool charge_work_steps(std::uint64_t& counter, std::uint64_t limit, std::uint64_t elements);

// Reports a recoverable error in a run that is not strict; returns the error
// back when it must end the run.
VmResult<void> soften(VmContext& ctx, VmError error);

}  // namespace ziz::script
