/*
 * Runs a function script or a lambda as a call that gives a value. `call_udf` settles the receiver
 * and the callee first, then pushes a frame on `game.udf_frames`, binds the arguments, runs the
 * body through a script host and takes the value back out of that frame. Once the frame is pushed,
 * a failure is kept as text until the end, so that the cleanup runs on failure as well as on
 * success. `enter_run` and `leave_run` must stay paired, because the nesting depth decides when
 * the statement counter starts again.
 */
#include "ziz/game/runs/udf.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/host_run.hpp"
#include "ziz/game/runs/units.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/exec.hpp"
#include "ziz/script/vm/vars.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

std::unexpected<std::string> call_fail(std::string text) { return std::unexpected(std::move(text)); }

// A number works as an id once its fraction is cut off, so 16385.7 calls form 0x4001. Values that
// are neither number nor reference, such as strings and arrays, give nothing.
std::optional<std::uint32_t> callee_id(const ScriptValue& callee) {
  if (const auto* n = callee.as_num()) return saturate_cast<std::uint32_t>(n->value);
  if (const auto* r = callee.as_ref()) return r->id;
  return std::nullopt;
}

// The run's own reference: an explicit receiver must name one.
[[nodiscard]] std::expected<std::optional<FormId>, std::string> run_self(const script::CallReceiver& receiver,
                                                           const RunContext& caller) {
  const std::string no_reference = script::VmError::no_reference("call").display();
  if (const auto* n = std::get_if<script::CallReceiver::Num>(&receiver.v)) {
    const double x = n->value;
    // Unlike the callee, a receiver must be a whole number: 1.5 is refused, and so are 0 and
    // 4294967296, which is one past the largest 32-bit id.
    const std::optional<FormId> id = x >= 1 ? exact_cast<FormId>(x) : std::nullopt;
    if (!id) return call_fail(no_reference);
    return *id;
  }
  if (const auto* r = std::get_if<script::CallReceiver::Ref>(&receiver.v)) {
    if (r->id == 0) return call_fail(no_reference);
    return r->id;
  }
  // No explicit receiver: the caller's reference is used, and it may be empty without an error.
  return caller.self_reference;
}

const script::ScriptBlock* function_block(const snap::CompiledScript& unit) {
  for (const script::ScriptBlock& b : unit.body.blocks)
    if (b.event == FUNCTION_BLOCK) return &b;
  return nullptr;
}

// A function script's own frame gives up the arrays and strings its array
// and string variables held.
void release_function_locals(Game& game, const snap::CompiledScript& unit, const LocalsMap& locals) {
  for (const auto& [index, value] : locals) {
    const script::VarDecl* decl = var_declaration(unit, index);
    // A slot without a declaration has no known kind, so nothing is released for it.
    if (decl == nullptr) continue;
    const std::uint32_t kind = kind_of_type(decl->kind);
    if (kind == 0) continue;
    const std::uint32_t id = script::stored_id(value);
    // Kind 2 is an array, which may have other holders and so gives up one reference. The string
    // kind is erased outright.
    if (kind == 2) script::release_value(game.arrays, ScriptValue::array(id));
    else game.arrays.strings.erase(id);
  }
}

// What the call runs: the unit, its frame, and either a lambda or the
// Function block.
struct Callee {
  const snap::CompiledScript* unit = nullptr;
  LocalFrame frame;
  std::shared_ptr<const XExpr> lambda_expr;  // kept alive for the run
  // Points into the node that `lambda_expr` holds. Exactly one of `lambda` and `block` is set in a
  // resolved callee.
  const script::XExpr::Lambda* lambda = nullptr;
  // The place in `game.lambdas`; an index stays usable if the list grows and moves its entries
  // during the run.
  std::optional<std::size_t> lambda_entry;
  const script::ScriptBlock* block = nullptr;
};

[[nodiscard]] std::expected<Callee, std::string> resolve_callee(const Game& game, std::uint32_t id) {
  Callee c;
  // Lambda handles are looked up before scripts, so an id found there is not tried as a form.
  if (auto it = game.lambda_handles.find(id); it != game.lambda_handles.end()) {
    const LambdaEntry& entry = game.lambdas[it->second];
    if (entry.script == nullptr) return call_fail(fmt::format("the lambda's script {} is gone", entry.unit));
    const auto* lambda = entry.expr ? std::get_if<script::XExpr::Lambda>(&entry.expr->v) : nullptr;
    if (lambda == nullptr) return call_fail("an unknown lambda");
    c.unit = entry.script;
    c.lambda_expr = entry.expr;
    c.lambda = lambda;
    c.lambda_entry = it->second;
    // A lambda with an owner works on that instance's variables. One without starts from a copy of
    // the variables its last call left, or from an empty frame.
    c.frame = entry.owner ? LocalFrame::instance(*entry.owner) : LocalFrame::own(entry.captured.value_or(LocalsMap{}));
    return c;
  }
  const snap::CompiledScript* unit = compiled_script(game, id);
  if (unit == nullptr) {
    if (id >= LAMBDA_HANDLE_FIRST) return call_fail("an unknown lambda");
    return call_fail(fmt::format("{} is not a function script", form_label(game.data, id)));
  }
  c.block = function_block(*unit);
  if (c.block == nullptr) return call_fail(fmt::format("{} has no Function block", form_label(game.data, id)));
  c.unit = unit;
  c.frame = LocalFrame::own();
  return c;
}

// Binds by position until either list ends: parameters without an argument are not assigned, and
// extra arguments are ignored. When an assignment fails, the parameters before it stay bound.
script::VmResult<void> bind_arguments(script::ScriptHost& host, const Callee& callee, std::vector<ScriptValue>& args) {
  std::size_t next = 0;
  if (callee.lambda != nullptr) {
    for (const script::VarRef& param : callee.lambda->params) {
      if (next == args.size()) break;
      ZIZ_TRY(script::assign_var(host, param, std::move(args[next++])));
    }
    return {};
  }
  if (!callee.block->params) return {};
  for (const script::Arg& item : *callee.block->params) {
    if (next == args.size()) break;
    const auto* var = std::get_if<script::Arg::Var>(&item.v);
    // An item that is not a variable is passed over without using up an argument.
    if (var == nullptr) continue;
    ZIZ_TRY(script::assign_var(host, var->value, std::move(args[next++])));
  }
  return {};
}

}  // namespace

void enter_run(Game& game) {
  // Just the outermost run resets the counter. If nested runs did so too, a recursive script would
  // get a new step budget with each call and could outrun the limit.
  if (game.nest_depth == 0) {
    game.run_steps = 0;
    game.nest_stack_base = stack_position();
  }
  ++game.nest_depth;
}

void leave_run(Game& game) {
  // A leave without a matching enter keeps the depth at 0.
  if (game.nest_depth > 0) --game.nest_depth;
}

UdfResult call_udf(UdfCall request, Game& game) {
  const std::optional<std::uint32_t> id = callee_id(request.callee);
  if (!id) return call_fail("Call needs a function script or a lambda");
  // Tested before the push: with 29 frames open the 30th call goes ahead, and with 30 open the
  // next is refused.
  if (game.udf_frames.size() >= MAX_UDF_FRAMES)
    return call_fail(fmt::format("more than {} nested user-defined function calls", MAX_UDF_FRAMES));
  // The refusals up to here return before a frame is pushed or the depth raised, so they have
  // nothing to undo.
  auto self = run_self(request.receiver, request.context);
  if (!self) return std::unexpected(std::move(self.error()));
  auto callee = resolve_callee(game, *id);
  if (!callee) return std::unexpected(std::move(callee.error()));

  // The frame's value starts empty; SetFunctionValue fills it while the body runs.
  game.udf_frames.push_back(UdfFrame{std::nullopt, request.caller});
  enter_run(game);

  RunContext context = request.context;
  context.self_reference = *self;
  return with_script_host(game, *callee->unit, std::move(callee->frame), context, request.seconds_passed,
                          [&](script::ScriptHost& host, LocalFrame& frame) -> UdfResult {
    script::VmContext vm(host, game.data.script_library);
    vm.step_limit = game.config.step_limit;
    vm.strict = game.config.stop_on_error;

    // The value of a lambda that is a single expression; a body with statements leaves this empty.
    std::optional<ScriptValue> direct;
    std::optional<std::string> error;
    if (auto bound = bind_arguments(host, *callee, request.arguments); !bound) {
      error = bound.error().display();
    } else if (callee->lambda != nullptr && callee->lambda->value) {
      auto value = script::eval_expr(vm, **callee->lambda->value);
      if (value) direct = std::move(*value);
      else error = value.error().display();
    } else {
      const std::vector<Stmt>& body = callee->lambda != nullptr ? callee->lambda->body : callee->block->body;
      // Whether the body returned or ran to its end, the call's value is
      // what SetFunctionValue left.
      auto ran = script::exec_function_body(vm, body);
      if (!ran) error = ran.error().display();
    }

    // A lambda's own frame keeps its variables from one call to the next; a
    // function's frame gives back what its array and string variables held.
    if (callee->lambda != nullptr) {
      if (LocalsMap* locals = frame.as_own()) {
        const std::size_t at = *callee->lambda_entry;
        // The body may have changed the list, so the entry is checked again before its variables
        // are written back.
        if (at < game.lambdas.size() && !game.lambdas[at].owner) game.lambdas[at].captured = std::move(*locals);
      }
    } else if (const LocalsMap* locals = frame.as_own()) {
      // Comes before the frame's value is taken out. An array that is both in a local and the
      // return value has two references here and keeps the frame's one.
      release_function_locals(game, *callee->unit, *locals);
    }
    leave_run(game);

    std::optional<ScriptValue> set = std::move(game.udf_frames.back().value);
    game.udf_frames.pop_back();
    ScriptValue result = ScriptValue::num(0);
    if (direct) {
      result = std::move(*direct);
      game.last_call_set_value = true;
      // The expression's value wins, so a value set along the way has to be released here or its
      // reference would stay.
      if (set) script::release_value(game.arrays, *set);
    } else if (set) {
      result = std::move(*set);
      game.last_call_set_value = true;
      // The frame's reference goes; the caller takes its own when it keeps
      // the array, and the sweep frees it otherwise.
      if (const auto* a = result.as_array()) {
        if (script::ArrayEntry* entry = script::array_get(game.arrays, a->id)) {
          if (entry->refs > 0) --entry->refs;
          // Queued for the sweep even when the call failed: an array set before the error would
          // otherwise stay in the store.
          game.arrays.new_ids.push_back(a->id);
        }
      }
    } else {
      // Tells a function that set no value from one that set 0, as both answer 0.
      game.last_call_set_value = false;
    }
    if (error) return std::unexpected(std::move(*error));
    return result;
  });
}

}  // namespace ziz::game
