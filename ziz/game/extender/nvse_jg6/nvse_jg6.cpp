/*
 * Answers a table of script commands about actor values, effects, cells, references and the
 * player. Each table row names a small wrapper that takes the receiver and arguments out of the
 * DispatchCall and either answers directly or passes them to a helper above it. Missing or
 * unsuitable arguments mostly give 0, a null reference or an empty array; script errors come from
 * forwarded game handlers and from nested script calls. What the commands remember between calls
 * lives in the JgActorCellState reached through own_state, while effects, visited cells and prior
 * base values are read from and changed in the game itself.
 */
#include "ziz/game/extender/nvse_jg6/nvse_jg6.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/actors/identity_functions.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/jg_world_zone/jg_world_menu_state.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/karma.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/cells.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/reference_collection.hpp"
#include "ziz/game/extender/gaps/world_values.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/rules/experience.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/zones.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

using answers::failed;
using answers::number;
using answers::reference;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// run_handler looks the game's own functions up by these opcodes, so the commands built on them
// keep the rules of those functions instead of repeating them.
constexpr std::uint16_t SET_ACTOR_VALUE = 0x100F, MOD_ACTOR_VALUE = 0x1010, FORCE_ACTOR_VALUE = 0x110E,
                        GET_BASE_ACTOR_VALUE = 0x1115, DAMAGE_ACTOR_VALUE = 0x1181, RESTORE_ACTOR_VALUE = 0x1182;
constexpr std::uint16_t ACTOR_VALUE_LIMIT = 77;  // the built-in actor values
constexpr std::uint16_t HEALTH = 16;
// temporary_effects leaves this effect out even when it is timed and active.
constexpr FormId NO_TEMPORARY_EFFECT = 0x0000014F;
// Degrees in one radian. Rotations are stored in radians, while scripts give the angle of
// call_per_ref in degrees.
constexpr double DEGREES = 57.29577951308232;

// Null stands both for a missing argument and for one that is not a number, so callers with a
// default treat the two alike. The pointer leads into args and must not outlive it.
const double* num_arg(Args args, std::size_t i) {
  if (i >= args.size()) return nullptr;
  const auto* n = args[i].as_num();
  return n == nullptr ? nullptr : &n->value;
}

// The finite test is needed for infinity, which equals its own truncation; a NaN already fails the
// comparison.
bool integral(double x) { return x == std::trunc(x) && std::isfinite(x); }

// A text through the actor-value names, or a whole number 0 to 65535.
std::optional<std::uint16_t> actor_value_arg(Game& game, Args args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  if (const auto* s = args[i].as_str()) {
    // A name that does not parse gives the same empty result as a missing argument, and the parse
    // error is dropped.
    const Result<std::uint16_t> code = parse_paid_actor_value(game, s->text);
    return code ? std::optional<std::uint16_t>(*code) : std::nullopt;
  }
  // 1.5, -1 and 65536 are all refused here instead of being rounded or clamped to a neighbouring
  // code. Codes from ACTOR_VALUE_LIMIT up do pass, so a caller that needs a built-in value checks
  // that itself.
  const double* x = num_arg(args, i);
  if (x == nullptr || !integral(*x) || *x < 0 || *x > 65535) return std::nullopt;
  return saturate_cast<std::uint16_t>(*x);
}

// The call record of a forwarded handler: this command's receiver as the
// explicit one, no own reference.
ScriptCall jg6_call(std::optional<FormId> receiver) {
  ScriptCall call;
  call.receiver = receiver;
  call.unit_name = std::make_shared<const std::string>("nvse_jg6");
  call.opcode = 0;
  return call;
}

// Finds the game's handler for the opcode and calls it directly. An opcode without a handler
// becomes an error result, which forward_actor_value passes on to the script.
CallResult run_handler(Game& game, std::uint16_t opcode, const ScriptCall& call, std::vector<CallArg> args) {
  const FunctionImpl* impl = vanilla_function_by_opcode(opcode);
  if (impl == nullptr || impl->handler == nullptr) return fail("the actor-value function is not available");
  return impl->handler(game, call, args);
}

CallArg code_arg(std::uint16_t code) { return CallArg{CallArg::Code{code}}; }
CallArg number_arg(double x) { return CallArg{CallArg::Number{false, 0, x}}; }

// ---- actor values ---------------------------------------------------------

CommandResult forward_actor_value(Game& game, std::optional<FormId> receiver, Args args, std::uint16_t opcode) {
  // Shared by the set, mod, force, damage and restore commands, which differ just in the opcode.
  // Bad arguments answer 0 without reaching the handler, whereas an error from the handler itself
  // becomes a failed command. A missing receiver is not caught here but handed on as it is.
  if (args.size() < 2) return number(0);
  const std::optional<std::uint16_t> code = actor_value_arg(game, args, 0);
  const double* amount = num_arg(args, 1);
  if (!code || *code >= ACTOR_VALUE_LIMIT || amount == nullptr) return number(0);
  const CallResult r = run_handler(game, opcode, jg6_call(receiver), {code_arg(*code), number_arg(*amount)});
  return r ? number(0) : failed(r.error().message);
}

// Puts an actor's base value back to the one kept in prior_base_values. The entry is used up by
// the call, so a second call for the same actor and value finds nothing and changes nothing.
CommandResult unset_actor_value(Game& game, std::optional<FormId> receiver, Args args) {
  const std::optional<std::uint16_t> code = actor_value_arg(game, args, 0);
  if (!receiver || !code) return number(0);
  const auto it = game.prior_base_values.find({*receiver, *code});
  if (it == game.prior_base_values.end()) return number(0);
  // The value has to be copied before the erase, which ends the life of the entry that the
  // iterator points to.
  const double original = it->second;
  game.prior_base_values.erase(it);
  const CallResult base = run_handler(game, GET_BASE_ACTOR_VALUE, jg6_call(receiver), {code_arg(*code)});
  // The base is changed by a difference, not set: with 40 kept and 55 now, the change is -15.
  if (base) ziz::ignore(mod_actor_value_base(game, *receiver, *code, original - base->as_number()),
                        "the base value was just read, so the actor has values to restore");
  return number(0);
}

// Sums what active modifier effects have applied to one actor value, split by whether they go to
// the permanent pool. With +10 in the pool and -4 outside it, kind 1 gives 10, kind 2 gives -4,
// and kind 3 or no kind gives 6. Other kinds give 0. Without a receiver the player is read.
CommandResult actor_value_modifier(Game& game, std::optional<FormId> receiver, Args args) {
  const FormId target = receiver.value_or(PLAYER_REF);
  const std::optional<std::uint16_t> code = actor_value_arg(game, args, 0);
  if (!code) return number(0);
  double pool = 0, other = 0;
  for (const ActiveEffect& e : game.effects)
    if (e.target == target && !e.inactive && e.change && e.change->code == *code &&
        e.change->kind == EffectChangeKind::Modifier)
      (e.change->permanent_pool ? pool : other) += e.change->applied;
  const double* kind = num_arg(args, 1);
  if (kind == nullptr || *kind == 3) return number(pool + other);
  if (*kind == 1) return number(pool);
  if (*kind == 2) return number(other);
  return number(0);
}

// GetLifeState's numbers, the game's own; a dead actor that is also
// knocked out is Dead, a restrained one also unconscious is Unconscious.
enum class LifeState : std::uint8_t {
  // These numbers go to scripts unchanged through life_state, so renumbering them would change the
  // command's answers.
  Alive = 0,
  Dead = 2,
  Unconscious = 3,  // also knocked out for any cause but being essential
  Restrained = 5,
  KnockedOutEssential = 6,
};

// The order of the tests is the precedence. Knocked out is asked before unconscious, so an actor
// who is both, and down for being essential, reports 6 and not 3. An actor without an entry counts
// as alive.
LifeState life_state_of(const ActorEntry* e) {
  if (e == nullptr) return LifeState::Alive;
  if (e->dead) return LifeState::Dead;
  if (e->knocked_out)
    return e->knocked_out->cause == KnockOutCause::Essential ? LifeState::KnockedOutEssential : LifeState::Unconscious;
  if (e->unconscious) return LifeState::Unconscious;
  if (e->restrained) return LifeState::Restrained;
  return LifeState::Alive;
}

CommandResult life_state(const Game& game, FormId actor) {
  return number(static_cast<std::uint8_t>(life_state_of(actor_entry(game, actor))));
}

// Looks at the amount of the change, not at what has been applied so far, so an active effect with
// a negative health amount counts from the start.
bool has_health_damage(const Game& game, FormId actor) {
  return std::ranges::any_of(game.effects, [&](const ActiveEffect& e) {
    return e.target == actor && !e.inactive && e.change && e.change->code == HEALTH && e.change->amount < 0;
  });
}

// ---- cells ----------------------------------------------------------------

bool is_cell(const Game& game, FormId form) {
  // A form also counts as a cell when the world data holds a reference list for it, even if no
  // record of type CELL is found.
  return has_record_type(game.data, form, "CELL") || game.sim.world_data->cell_refs.contains(form);
}

std::optional<FormId> cell_arg(const Game& game, Args args, std::size_t i) {
  const std::optional<FormId> form = arg_form_id(args, i);
  if (!form || !is_cell(game, *form)) return std::nullopt;
  return form;
}

// Answers -1 when the question does not apply (the player is in the cell or has never visited it),
// 1 when the cell has expired and 0 when it has not. The player's own cell is tested first, so it
// gives -1 even if it is also listed as expired.
CommandResult cell_expired(const Game& game, Args args) {
  const std::optional<FormId> cell = cell_arg(game, args, 0);
  if (!cell) return number(0);
  if (reference_cell(game, PLAYER_REF) == cell) return number(-1);
  if (!game.forms.visited_cells.contains(*cell)) return number(-1);
  if (game.forms.expired_cells.contains(*cell)) return number(1);
  const sim::SimResult<sim::Clock> clock = sim::clock_globals(game.sim);
  // Without a clock or a day on which the cell was detached no time can be measured, and the cell
  // counts as not expired.
  const auto left = game.sim.detached_cells.find(*cell);
  if (!clock || left == game.sim.detached_cells.end()) return number(0);
  // Days become hours, and the added 0.001 keeps rounding from holding a cell back at the exact
  // limit. Left on day 10 and asked on day 13, the result is 72.001, which passes a limit of 72.
  const double hours =
      (static_cast<double>(clock->days_passed) - static_cast<double>(left->second)) * 24.0 + 0.001;
  if (hours < cell_respawn_hours(game)) return number(0);
  // A cell outside any zone expires on time alone. Inside a zone, cell_never_resets can still hold
  // it at 0.
  if (!sim::zone_of(game.sim, *cell)) return number(1);
  return number(cell_never_resets(game, *cell) ? 0 : 1);
}

// The climate whose moons the sky shows, by the first rule that finds one.
std::optional<FormId> moon_climate(const Game& game) {
  // The worldspace of the player's cell comes first, ahead of climates set by scripts. A cell
  // without a worldspace, or a worldspace that yields no climate, falls through to the next rule.
  if (const std::optional<FormId> cell = reference_cell(game, PLAYER_REF))
    if (const std::optional<FormId> world = sim::cell_worldspace(*game.sim.world_data, *cell))
      if (auto c = worldspace_form_field(game, *world, "CNAM/", "CNAM", "CLMT", WORLDSPACE_USES_PARENT_CLIMATE, false))
        return c;
  if (const JipModuleState* m = game.modules.find<JipModuleState>()) {
    // A forced climate counts when both halves of the pair are set, and it goes before the
    // override below.
    if (m->forced_climate.first != 0 && m->forced_climate.second != 0) return m->forced_climate.second;
    if (m->current_climate_override) return m->current_climate_override->first;
  }
  if (game.current_worldspace)
    if (auto c = worldspace_form_field(game, *game.current_worldspace, "CNAM/", "CNAM", "CLMT",
                                       WORLDSPACE_USES_PARENT_CLIMATE, false))
      return c;
  // Going through clone_source lets a cloned climate pass the type test. The candidate itself is
  // returned unresolved, so moon_phase resolves it again before reading its fields.
  const auto is_climate = [&](std::optional<FormId> f) {
    return f && has_record_type(game.data, clone_source(game, *f), "CLMT");
  };
  for (std::optional<FormId> candidate : {std::optional<FormId>(0x0000015F), form_by_editor_id(game.data, "DefaultClimate"),
                                          form_by_editor_id(game.data, "NVDefaultClimate")})
    if (is_climate(candidate)) return candidate;
  return std::nullopt;
}

// Divides the days passed by the climate's phase length and keeps the remainder of eight phases.
// With a length of 3, day 10.5 gives floor(3.5) = 3, and day 25 gives 8, which wraps to 0. No
// climate, or no usable length, answers 0.
CommandResult moon_phase(const Game& game) {
  const std::optional<FormId> climate = moon_climate(game);
  if (!climate) return number(0);
  const std::optional<ScriptValue> v =
      get_form_field(game, clone_source(game, *climate), "TNAM", "moons_phase_length");
  const auto* n = v ? v->as_num() : nullptr;
  // The low six bits hold the length, so a stored 67 means 3 days. The zero test that follows must
  // use this masked value, since it guards the division.
  const std::uint64_t length = n == nullptr ? 0 : (saturate_cast<std::uint64_t>(n->value) & 0x3F);
  if (length == 0) return number(0);
  const sim::SimResult<sim::Clock> clock = sim::clock_globals(game.sim);
  // An unreadable clock counts as day 0 and so gives phase 0.
  const float days = clock ? clock->days_passed : 0.0f;
  const float phase = std::floor(days / static_cast<float>(length));
  return number(static_cast<double>(saturate_cast<std::int64_t>(phase) & 7));
}

// ---- walks ----------------------------------------------------------------

std::vector<std::int64_t> filter_codes(Args args, std::size_t i, bool from_array, Game& game) {
  // Reads the filter as one number or, for the Ex commands, as the numbers of an array. A single 0
  // gives an empty list, while a 0 inside an array is kept as a code. What an empty list means is
  // up to the caller: call_per_ref and call_per_mobile_object treat it differently.
  std::vector<std::int64_t> codes;
  if (i >= args.size()) return codes;
  if (!from_array) {
    if (const double* x = num_arg(args, i); x != nullptr && *x != 0) codes.push_back(saturate_cast<std::int64_t>(*x));
    return codes;
  }
  const auto* a = args[i].as_array();
  if (a == nullptr) return codes;
  if (const script::ArrayEntry* e = script::array_get(game.arrays, a->id))
    for (const auto& [key, value] : e->entries)
      if (const auto* n = value.as_num()) codes.push_back(saturate_cast<std::int64_t>(n->value));
  return codes;
}

// A reference whose state cannot be read counts as disabled, so the walks skip it.
bool enabled(const Game& game, FormId reference) {
  const sim::SimResult<bool> on = sim::ref_enabled(game.sim, reference);
  return on && *on;
}

// Where a reference's first matching code stands in a filter list. A
// reference matches no codes but 0, the actor and item groups, 24 (an armour
// addon) and its own form-type number, so a list of any length is looked up
// a few times per reference, not walked.
class FirstMatchingCode {
 public:
  explicit FirstMatchingCode(const std::vector<std::int64_t>& codes) {
    // try_emplace keeps the first position of a repeated code: for 24, 41, 24 the code 24 stays at
    // 0.
    for (std::size_t i = 0; i < codes.size(); ++i) first_.try_emplace(codes[i], i);
  }
  // Returns the lowest filter position that matches, or nothing. The few codes tried here must
  // cover every way form_type_matches can say yes; a new kind of match added there and not here
  // would never be found by the walks.
  std::optional<std::size_t> of(const Game& game, FormId reference) const {
    std::optional<std::size_t> best;
    const auto consider = [&](std::int64_t code) {
      // The lookup and the position test come before form_type_matches, so the costlier check runs
      // just for a code that is in the filter and would improve the result.
      auto it = first_.find(code);
      if (it != first_.end() && (!best || it->second < *best) && form_type_matches(game, reference, code))
        best = it->second;
    };
    for (std::int64_t code : {std::int64_t{0}, std::int64_t{24}, static_cast<std::int64_t>(TYPE_CODE_ACTORS),
                              static_cast<std::int64_t>(TYPE_CODE_ITEMS)})
      consider(code);
    if (const std::optional<FormId> base = resolve_form_id(game, reference))
      if (const std::optional<snap::Signature> type = sim::form_signature(*game.sim.sim, *base))
        if (const std::optional<std::uint16_t> number = form_type_number(*type)) consider(*number);
    return best;
  }

 private:
  HashMap<std::int64_t, std::size_t> first_;
};

// Calls the script function once for each reference, in order, with the reference as its argument.
// The list is settled before the first call, so what the function does to the world does not
// change who is visited. The first failing call ends the walk, and the effects of earlier calls
// remain.
CommandResult call_per_reference(Game& game, const CommandContext& context, const ScriptValue& callable,
                                 const std::vector<FormId>& references) {
  NestedCallContext nested;
  // The nested calls run with the caller's own self, action reference and quest, not with those of
  // the visited reference.
  nested.run = RunContext{context.self_ref, context.action_ref, context.quest};
  for (FormId reference : references) {
    const UdfResult run =
        call_function_nested(game, callable, script::CallReceiver{}, {ScriptValue::ref(reference)}, std::nullopt, nested);
    if (!run) return failed(run.error());
  }
  return number(0);
}

// Arguments are the function, the filter, a radius, an angle and a cell. References are collected
// first, ordered by the filter position they match, then thinned by state, distance and direction,
// and the function is called last on what remains.
CommandResult call_per_ref(Game& game, const CommandContext& context, std::optional<FormId> receiver, Args args,
                           bool ex) {
  if (args.empty()) return number(0);
  std::vector<std::int64_t> codes = filter_codes(args, 1, ex, game);
  // The other command's kind of filter, or none, counts as code 0; an
  // array that gave no number filters everything out.
  const bool array_given = ex && args.size() > 1 && args[1].as_array() != nullptr;
  if (codes.empty() && !array_given) codes.push_back(0);
  // A missing or non-numeric radius or angle becomes 0, which means no limit.
  const double radius = num_arg(args, 2) != nullptr ? *num_arg(args, 2) : 0;
  const double angle = num_arg(args, 3) != nullptr ? *num_arg(args, 3) : 0;
  const std::optional<FormId> cell = arg_form_id(args, 4);
  // A named cell that is not loaded ends the command with no calls; it does not fall back to the
  // wider collection.
  if (cell && !game.loaded_cells.contains(*cell)) return number(0);
  const std::vector<FormId> all = collect_refs(game, cell.has_value(), cell.value_or(0), 0, cell ? 0 : 2, false);
  // The references of the first code in order, then those of the next code
  // that are new, and so on: each reference by the first code it matches.
  const FirstMatchingCode first(codes);
  std::vector<std::pair<std::size_t, FormId>> keyed;
  FormSet seen;
  // The type filter is applied here, not by collect_refs. A reference that matches two codes is
  // keyed once, by the earlier one, and seen drops repeats within the collection.
  for (FormId r : all)
    if (const std::optional<std::size_t> at = first.of(game, r); at && seen.insert(r).second) keyed.emplace_back(*at, r);
  // The sort has to be stable so that references sharing a code keep the order in which they were
  // collected.
  std::ranges::stable_sort(keyed, {}, &std::pair<std::size_t, FormId>::first);
  std::vector<FormId> candidates;
  candidates.reserve(keyed.size());
  for (const auto& [at, r] : keyed) candidates.push_back(r);
  const FormId centre = receiver.value_or(PLAYER_REF);
  // The reference at the centre is never passed to the function, nor is a disabled one.
  std::erase_if(candidates, [&](FormId r) { return r == centre || !enabled(game, r); });
  if (!(radius <= 0 && angle <= 0)) {  // a NaN is not "0 or below"
    // Distance and direction need live positions on both sides. If the centre has none, every
    // candidate is dropped; without limits this block is skipped and such references stay.
    const sim::RefState* from = game.sim.live_ref(centre);
    std::erase_if(candidates, [&](FormId r) {
      const sim::RefState* to = game.sim.live_ref(r);
      if (from == nullptr || to == nullptr) return true;
      const float dx = to->pos[0] - from->pos[0], dy = to->pos[1] - from->pos[1], dz = to->pos[2] - from->pos[2];
      if (radius > 0 && std::sqrt(dx * dx + dy * dy + dz * dz) > radius) return true;
      if (angle > 0) {
        // The bearing runs clockwise from the positive y axis, and the added 180 puts straight
        // ahead at 180. A target due east seen with a heading of 350 degrees gives 90 - 350 + 180
        // = -80, folded to 280, which is 100 degrees off. The angle therefore limits the deviation
        // to each side, not the full width of the cone.
        double a = std::atan2(dx, dy) * DEGREES - from->rot[2] * DEGREES + 180;
        a = std::fmod(a, 360);
        // fmod keeps the sign of its input, so negative results must be lifted into 0 to 360
        // before the comparison.
        if (a < 0) a += 360;
        if (std::abs(a - 180) > angle) return true;
      }
      return false;
    });
  }
  return call_per_reference(game, context, args[0], candidates);
}

// Like call_per_ref but for actors, with the mode as second and the filter as third argument and
// no radius, angle or cell. Mode 0 takes the loaded actors and mode 3 the placed ones that are not
// loaded. Another mode, or none, leaves the list empty and calls nothing.
CommandResult call_per_mobile_object(Game& game, const CommandContext& context, std::optional<FormId> receiver,
                                     Args args, bool ex) {
  if (args.empty()) return number(0);
  const std::vector<std::int64_t> codes = filter_codes(args, 2, ex, game);
  const FirstMatchingCode first(codes);
  std::vector<FormId> candidates;
  if (const double* mode = num_arg(args, 1)) {
    const std::int64_t m = saturate_cast<std::int64_t>(*mode);
    const std::set<FormId> loaded = loaded_actors(game);
    if (m == 0) candidates.assign(loaded.begin(), loaded.end());
    if (m == 3)
      for (const auto& [id, placed] : game.sim.world_data->refs)
        if ((placed.signature == snap::Signature{'A', 'C', 'H', 'R'} ||
             placed.signature == snap::Signature{'A', 'C', 'R', 'E'}) &&
            !loaded.contains(id))
          candidates.push_back(id);
  }
  // Sorting by id makes the call order independent of how the world data stores its references.
  std::sort(candidates.begin(), candidates.end());
  const FormId centre = receiver.value_or(PLAYER_REF);
  std::erase_if(candidates, [&](FormId r) {
    if (r == centre || !enabled(game, r)) return true;
    // An empty filter lets everyone through here, also when an array was given that holds no
    // number. In call_per_ref such an array filters everything out.
    return !codes.empty() && !first.of(game, r);
  });
  return call_per_reference(game, context, args[0], candidates);
}

// ---- references, effects --------------------------------------------------

const snap::PlacedRef* placed(const Game& game, FormId reference) {
  return game.sim.world_data->placed_ref(reference);
}

// The argument goes before the receiver. A placed reference answers for itself; another form is
// taken as a base, and the lowest reference id of that base with a talking actor decides.
CommandResult talking_activator_actor(const Game& game, std::optional<FormId> receiver, Args args) {
  const std::optional<FormId> subject = arg_form_id(args, 0).or_else([&] { return receiver; });
  if (!subject) return reference(0);
  const auto talker = [&](FormId r) -> std::optional<FormId> {
    const ActorEntry* e = actor_entry(game, r);
    return e == nullptr ? std::nullopt : e->talking_actor;
  };
  if (placed(game, *subject) != nullptr) return reference(talker(*subject).value_or(0));
  std::vector<FormId> references;
  for (const auto& [id, p] : game.sim.world_data->refs)
    if (p.base == *subject) references.push_back(id);
  std::sort(references.begin(), references.end());
  for (FormId r : references)
    if (const std::optional<FormId> actor = talker(r)) return reference(*actor);
  return reference(0);
}

// The player's temporary effects, in list order.
std::vector<ActiveEffect*> temporary_effects(Game& game, FormId target) {
  // The pointers lead into game.effects and hold just until that list changes. The function works
  // for any target, and mod_nth_temp_effect passes its receiver.
  std::vector<ActiveEffect*> out;
  for (ActiveEffect& e : game.effects)
    if (e.target == target && !e.permanent && !e.inactive && e.duration > 0 && e.effect != NO_TEMPORARY_EFFECT)
      out.push_back(&e);
  return out;
}

// Gives one row per potion, holding source, time left and full duration, in the order the sources
// first appear. If a potion has several effects, the one with the longest duration fills the row:
// 60 seconds with 10 elapsed replaces 30 with 10, giving 50 and 60. Equal durations keep the
// earlier row.
CommandResult temp_ingestible_effects(Game& game) {
  struct Row {
    FormId source;
    double left;
    double duration;
  };
  std::vector<Row> rows;
  HashMap<FormId, std::size_t> row_of;  // a player under thousands of potions is read in one pass
  for (const ActiveEffect* e : temporary_effects(game, PLAYER_REF)) {
    // A cloned potion is a potion: its type is that of the form it was made from.
    if (!has_record_type(game.data, clone_source(game, e->source), "ALCH")) continue;
    const double left = std::max(e->duration - e->elapsed, 0.0);
    const auto [it, fresh] = row_of.try_emplace(e->source, rows.size());
    if (fresh) rows.push_back({e->source, left, e->duration});
    else if (e->duration > rows[it->second].duration) rows[it->second] = {e->source, left, e->duration};
  }
  std::vector<ScriptValue> out;
  for (const Row& r : rows)
    out.push_back(new_array_from_values(
        game, {ScriptValue::ref(r.source), ScriptValue::num(r.left), ScriptValue::num(r.duration)}));
  return CommandResult{new_array_from_values(game, std::move(out))};
}

// Positive seconds lengthen the time left by lowering the elapsed time. At duration 60 and elapsed
// 20, adding 15 leaves 55 seconds; adding 30 makes elapsed -10 and leaves 70, more than the full
// duration.
CommandResult mod_nth_temp_effect(Game& game, std::optional<FormId> receiver, Args args) {
  if (!receiver) return number(0);
  const double n = num_arg(args, 0) != nullptr ? *num_arg(args, 0) : -1;
  const double seconds = num_arg(args, 1) != nullptr ? *num_arg(args, 1) : 0;
  const std::vector<ActiveEffect*> effects = temporary_effects(game, *receiver);
  // The index starts at 0 and counts the receiver's temporary effects of every source, so it does
  // not match the row numbers of temp_ingestible_effects, which merges effects by potion.
  if (!integral(n) || n < 0 || n >= static_cast<double>(effects.size())) return number(0);
  ActiveEffect& e = *effects[saturate_cast<std::size_t>(n)];
  // A NaN or endless time left never runs out and compares with nothing:
  // a change that would leave one changes nothing.
  const double elapsed = e.elapsed - seconds;
  if (!std::isfinite(elapsed)) return number(0);
  e.elapsed = elapsed;
  // Taking 40 seconds from an effect with 40 left brings elapsed up to the duration, and the
  // effect ends at once. This has to be the last use of e, which refers into the list that may now
  // change.
  if (e.elapsed >= e.duration) end_effects_by_id(game, *receiver, e.id);
  return number(1);
}

// Placed activator references that carry radio data: the stations.
CommandResult all_game_radios(Game& game) {
  std::vector<ScriptValue> out;
  std::vector<FormId> ids;
  for (const auto& [id, p] : game.sim.world_data->refs)
    if (p.extras->radio && has_record_type(game.data, p.base, "ACTI")) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  for (FormId id : ids) out.push_back(ScriptValue::ref(id));
  return CommandResult{new_array_from_values(game, std::move(out))};
}

// Writers go through own_state. Readers use own_state_if, which works on a const game and gives
// null when the module state does not exist, so they have to handle that case.
JgActorCellState& own_state(Game& game) { return jg_world_menu_state(game).actor_cell; }
const JgActorCellState* own_state_if(const Game& game) {
  const JgWorldMenuState* s = game.modules.find<JgWorldMenuState>();
  return s == nullptr ? nullptr : &s->actor_cell;
}

}  // namespace

// Code 0 matches everything and negative codes match nothing. The player counts as an actor
// without a look at the base form, and an armour addon matches 24 alone. FirstMatchingCode relies
// on exactly this set of matches, so the two must change together.
bool form_type_matches(const Game& game, FormId reference, std::int64_t code) {
  if (code == 0) return true;
  if (code < 0) return false;
  if (code == TYPE_CODE_ACTORS && reference == PLAYER_REF) return true;
  const std::optional<FormId> base = resolve_form_id(game, reference);
  if (!base) return false;
  const std::optional<snap::Signature> type = sim::form_signature(*game.sim.sim, *base);
  if (!type) return false;
  if (*type == snap::Signature{'A', 'R', 'M', 'A'}) return code == 24;
  return ref_matches_type_code(game, reference, static_cast<std::uint64_t>(code));
}

namespace {

CommandResult mod_actor_value_alt(Game& game, const DispatchCall& call) {
  return forward_actor_value(game, call.receiver, call.args, MOD_ACTOR_VALUE);
}

CommandResult set_actor_value_alt(Game& game, const DispatchCall& call) {
  return forward_actor_value(game, call.receiver, call.args, SET_ACTOR_VALUE);
}

CommandResult force_actor_value_alt(Game& game, const DispatchCall& call) {
  return forward_actor_value(game, call.receiver, call.args, FORCE_ACTOR_VALUE);
}

CommandResult damage_actor_value_alt(Game& game, const DispatchCall& call) {
  return forward_actor_value(game, call.receiver, call.args, DAMAGE_ACTOR_VALUE);
}

CommandResult restore_actor_value_alt(Game& game, const DispatchCall& call) {
  return forward_actor_value(game, call.receiver, call.args, RESTORE_ACTOR_VALUE);
}

CommandResult unset_av(Game& game, const DispatchCall& call) {
  return unset_actor_value(game, call.receiver, call.args);
}

CommandResult un_force_av(Game&, const DispatchCall&) { return number(0); }

CommandResult get_actor_value_modifier_alt(Game& game, const DispatchCall& call) {
  return actor_value_modifier(game, call.receiver, call.args);
}

// Without a receiver the answer is 0, the same number as for a living actor.
CommandResult get_life_state(Game& game, const DispatchCall& call) {
  return call.receiver ? life_state(game, *call.receiver) : number(0);
}

CommandResult has_health_damage_effect(Game& game, const DispatchCall& call) {
  return number(call.receiver && has_health_damage(game, *call.receiver) ? 1 : 0);
}

CommandResult call_per_ref_command(Game& game, const DispatchCall& call) {
  return call_per_ref(game, call.context, call.receiver, call.args, false);
}

CommandResult call_per_ref_ex(Game& game, const DispatchCall& call) {
  return call_per_ref(game, call.context, call.receiver, call.args, true);
}

CommandResult call_per_mobile_object_command(Game& game, const DispatchCall& call) {
  return call_per_mobile_object(game, call.context, call.receiver, call.args, false);
}

CommandResult call_per_mobile_object_ex(Game& game, const DispatchCall& call) {
  return call_per_mobile_object(game, call.context, call.receiver, call.args, true);
}

// The form is not checked to be a cell; one that is not in the visited set simply gives 0.
CommandResult is_cell_visited(Game& game, const DispatchCall& call) {
  const std::optional<FormId> cell = arg_form_id(call.args, 0);
  return number(cell && game.forms.visited_cells.contains(*cell) ? 1 : 0);
}

CommandResult is_cell_expired(Game& game, const DispatchCall& call) { return cell_expired(game, call.args); }

CommandResult get_lighting_template_cell(Game& game, const DispatchCall& call) {
  const std::optional<FormId> lighting = arg_form_id(call.args, 0);
  const JgActorCellState* s = own_state_if(game);
  if (!lighting || s == nullptr) return reference(0);
  auto it = s->lighting_template_cells.find(*lighting);
  return reference(it == s->lighting_template_cells.end() ? 0 : it->second);
}

CommandResult set_lighting_template_cell(Game& game, const DispatchCall& call) {
  const std::optional<FormId> lighting = arg_form_id(call.args, 0);
  if (!lighting || !has_record_type(game.data, *lighting, "LGTM")) return number(0);
  const std::optional<FormId> cell = arg_form_id(call.args, 1);
  // Leaving the cell out removes the link. A form that is given but is no cell changes nothing, so
  // a wrong argument does not erase what was set.
  if (!cell) own_state(game).lighting_template_cells.erase(*lighting);
  else if (is_cell(game, *cell)) own_state(game).lighting_template_cells[*lighting] = *cell;
  return number(0);
}

CommandResult get_moon_phase(Game& game, const DispatchCall&) { return moon_phase(game); }

// Answers the frame length from the configuration, not a measured time.
CommandResult game_getsecondspassed(Game& game, const DispatchCall&) { return number(game.config.frame_seconds); }

CommandResult get_buffered_cells_alt(Game&, const DispatchCall&) { return CommandResult{ScriptValue::array(0)}; }

CommandResult get_hotkey_slot(Game& game, const DispatchCall& call) {
  const std::optional<FormId> subject = call.receiver.or_else([&] { return arg_form_id(call.args, 0); });
  if (!subject) return number(0);
  // The hotkeys are compared by base form, so a placed or otherwise resolvable reference is turned
  // into its base first. If that fails, the form is compared as it is.
  const FormId item = resolve_form_id(game, *subject).value_or(*subject);
  if (const ExtenderModuleState* m = module_state_if(game))
    for (std::size_t slot = 0; slot < m->hotkeys.size(); ++slot)
      if (m->hotkeys[slot] == item) return number(static_cast<double>(slot + 1));
  return number(0);
}

CommandResult get_available_perks(Game& game, const DispatchCall&) {
  const auto level = static_cast<std::int32_t>(player_level(game));
  const PerkOffer offer = offered_perks(game, level);
  std::vector<ScriptValue> perks;
  // The flags run parallel to the perks. A perk beyond the end of the eligible list counts as not
  // eligible.
  for (std::size_t i = 0; i < offer.perks.size(); ++i)
    if (i < offer.eligible.size() && offer.eligible[i]) perks.push_back(ScriptValue::ref(offer.perks[i]));
  return CommandResult{new_array_from_values(game, std::move(perks))};
}

CommandResult reward_karma_alt(Game& game, const DispatchCall& call) {
  const double amount = num_arg(call.args, 0) != nullptr ? *num_arg(call.args, 0) : 0;
  // The log length is noted before the karma change so that entries added by it can be cut off
  // again, which keeps the change out of the crime log. The min matters if the log got shorter
  // meanwhile: resizing to the old length would then append blank entries.
  const std::size_t logged = game.crime_log.size();
  change_karma(game, amount, "a script (RewardKarmaAlt)");
  game.crime_log.resize(std::min(logged, game.crime_log.size()));
  return number(0);
}

CommandResult send_trespass_alarm_alt_command(Game& game, const DispatchCall& call) {
  if (call.receiver) send_trespass_alarm_alt(game, *call.receiver);
  return number(0);
}

// An override set by script goes before the prompt of the placed reference, and it does so even
// when its text is empty. With neither, the answer is an empty text.
CommandResult get_ref_activation_prompt_override(Game& game, const DispatchCall& call) {
  if (!call.receiver) return CommandResult{ScriptValue::str({})};
  if (const JgActorCellState* s = own_state_if(game))
    if (auto it = s->activation_prompt_overrides.find(*call.receiver); it != s->activation_prompt_overrides.end())
      return CommandResult{ScriptValue::str(it->second)};
  const snap::PlacedRef* p = placed(game, *call.receiver);
  return CommandResult{ScriptValue::str(p != nullptr ? p->extras->activation_prompt.value_or("") : "")};
}

CommandResult set_ref_activation_prompt_override(Game& game, const DispatchCall& call) {
  // The empty test has to come before args[0] is read. A call without a text argument leaves an
  // existing override in place.
  if (const auto* s = call.args.empty() ? nullptr : call.args[0].as_str(); s != nullptr && call.receiver)
    own_state(game).activation_prompt_overrides[*call.receiver] = s->text;
  return number(0);
}

CommandResult get_primitive_type(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  // Removal is a mark in the module state, and the placed reference still carries its primitive,
  // so the mark must be asked first.
  if (const JgActorCellState* s = own_state_if(game); s != nullptr && s->removed_primitives.contains(*call.receiver))
    return number(0);
  const snap::PlacedRef* p = placed(game, *call.receiver);
  return number(p != nullptr && p->extras->primitive ? p->extras->primitive->type_number() : 0);
}

// Answers 1 for the removal that takes effect and 0 for a repeat or for a reference that never had
// a primitive.
CommandResult remove_primitive(Game& game, const DispatchCall& call) {
  const snap::PlacedRef* p = call.receiver ? placed(game, *call.receiver) : nullptr;
  if (p == nullptr || !p->extras->primitive) return number(0);
  return number(own_state(game).removed_primitives.insert(*call.receiver).second ? 1 : 0);
}

// Two modules keep their own sets of armed mines, and being in either is enough. Each state may be
// absent and is tested for null before use.
CommandResult get_mine_armed_ex(Game& game, const DispatchCall& call) {
  const JgActorCellState* cells = own_state_if(game);
  const GapsState* gaps = game.modules.find<GapsState>();
  return number(call.receiver && ((cells != nullptr && cells->jg_armed_mines.contains(*call.receiver)) ||
                             (gaps != nullptr && gaps->armed_mines.contains(*call.receiver)))
                    ? 1
                    : 0);
}

CommandResult get_current_furniture_ref(Game& game, const DispatchCall& call) {
  const ActorEntry* e = call.receiver ? actor_entry(game, *call.receiver) : nullptr;
  return reference(e != nullptr && e->furniture ? e->furniture->reference : 0);
}

CommandResult is_in_dialogue_with_player(Game& game, const DispatchCall& call) {
  return number(call.receiver && game.dialogue && game.dialogue->actor == *call.receiver ? 1 : 0);
}

CommandResult get_talking_activator_actor(Game& game, const DispatchCall& call) {
  return talking_activator_actor(game, call.receiver, call.args);
}

CommandResult get_all_game_radios(Game& game, const DispatchCall&) { return all_game_radios(game); }

// The list has one entry per active visual, so a shader playing twice on the receiver is listed
// twice.
CommandResult get_playing_effect_shaders(Game& game, const DispatchCall& call) {
  std::vector<ScriptValue> shaders;
  if (call.receiver)
    for (const ShaderVisual& v : game.shader_visuals.active)
      if (v.target == *call.receiver) shaders.push_back(ScriptValue::ref(v.shader));
  return CommandResult{new_array_from_values(game, std::move(shaders))};
}

CommandResult get_temp_ingestible_effects(Game& game, const DispatchCall&) { return temp_ingestible_effects(game); }

CommandResult mod_nth_temp_effect_time_left(Game& game, const DispatchCall& call) {
  return mod_nth_temp_effect(game, call.receiver, call.args);
}

// A command is reached just through its row here, and its short forms are rows of their own with
// the same handler. The name list for the dispatcher is packed from the same rows, so the two
// cannot drift apart.
constexpr ModuleCommand COMMANDS[] = {
    {"modactorvaluealt", mod_actor_value_alt},
    {"modavalt", mod_actor_value_alt},
    {"setactorvaluealt", set_actor_value_alt},
    {"setavalt", set_actor_value_alt},
    {"forceactorvaluealt", force_actor_value_alt},
    {"forceavalt", force_actor_value_alt},
    {"damageactorvaluealt", damage_actor_value_alt},
    {"damageavalt", damage_actor_value_alt},
    {"restoreactorvaluealt", restore_actor_value_alt},
    {"restoreavalt", restore_actor_value_alt},
    {"unsetav", unset_av},
    {"unforceav", un_force_av},
    {"getactorvaluemodifieralt", get_actor_value_modifier_alt},
    {"getavmodalt", get_actor_value_modifier_alt},
    {"getlifestate", get_life_state},
    {"hashealthdamageeffect", has_health_damage_effect},
    {"callperref", call_per_ref_command},
    {"callperrefex", call_per_ref_ex},
    {"callpermobileobject", call_per_mobile_object_command},
    {"callpermobileobjectex", call_per_mobile_object_ex},
    {"iscellvisited", is_cell_visited},
    {"iscellexpired", is_cell_expired},
    {"getlightingtemplatecell", get_lighting_template_cell},
    {"setlightingtemplatecell", set_lighting_template_cell},
    {"getmoonphase", get_moon_phase},
    {"gamegetsecondspassed", game_getsecondspassed},
    {"ggetsecpass", game_getsecondspassed},
    {"getbufferedcellsalt", get_buffered_cells_alt},
    {"gethotkeyslot", get_hotkey_slot},
    {"getavailableperks", get_available_perks},
    {"rewardkarmaalt", reward_karma_alt},
    {"sendtrespassalarmalt", send_trespass_alarm_alt_command},
    {"getrefactivationpromptoverride", get_ref_activation_prompt_override},
    {"setrefactivationpromptoverride", set_ref_activation_prompt_override},
    {"getprimitivetype", get_primitive_type},
    {"removeprimitive", remove_primitive},
    {"getminearmedex", get_mine_armed_ex},
    {"getcurrentfurnitureref", get_current_furniture_ref},
    {"isindialoguewithplayer", is_in_dialogue_with_player},
    {"gettalkingactivatoractor", get_talking_activator_actor},
    {"getallgameradios", get_all_game_radios},
    {"getplayingeffectshaders", get_playing_effect_shaders},
    {"gettempingestibleeffects", get_temp_ingestible_effects},
    {"modnthtempeffecttimeleft", mod_nth_temp_effect_time_left},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the build fail if the names cannot be set up at compile time, so they are ready
// before initialisers in other places run.
constinit const CommandNames NVSE_JG6_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_jg6_command_list() { return COMMANDS; }

CommandResult nvse_jg6_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
