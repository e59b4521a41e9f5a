// Perk and skill points per level, challenge progress, actors near a
// reference, the murderer and sleep-wait flags, and radiation values.

#include <cmath>
#include <limits>
#include <set>

#include "ziz/base/numeric.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/seed_easing/actor_commands.hpp"
#include "ziz/game/extender/showoff4/item_services.hpp"
#include "ziz/game/extender/showoff_menu_vats/showoff_rules.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr std::uint16_t LEVEL_UP_MENU = 1027;
constexpr std::int64_t DEFAULT_LEVELS_PER_PERK = 2;
constexpr unsigned char DETECTED = 2;

using answers::number;

// Gives null both for an argument that was not passed and for one that is not a number, so callers
// handle the two cases with a single default.
const ScriptValue::Num* num_arg(Args args, std::size_t i) { return i < args.size() ? args[i].as_num() : nullptr; }

using readers::nonzero;

// The level the commands describe: the next one, unless the level-up menu
// is open for the current one.
std::int64_t described_level(const Game& game, Args args) {
  // Zero doubles as "no level given": a missing argument, a non-number and an explicit 0 all fall
  // through to the player's own level. The sum is kept in 64 bits so that adding one to the
  // largest 32-bit level cannot overflow.
  std::int64_t level = 0;
  if (const auto* n = num_arg(args, 0)) level = saturate_cast<std::int32_t>(n->value);
  if (level == 0) level = player_level(game);
  // The step to the next level applies to a level passed in as well. An argument of 9 describes
  // level 10 while the menu is closed and level 9 while it is open.
  if (!menu_mode(game, LEVEL_UP_MENU)) ++level;
  return level;
}

// The setting may be held as an integer or a float, and the default covers a missing setting or
// another type. The result can be zero or negative, so a caller has to test it before dividing by
// it.
std::int64_t levels_per_perk(const Game& game) {
  const snap::Setting* s = sim::game_setting(game.sim, "iLevelsPerPerk");
  if (s == nullptr) return DEFAULT_LEVELS_PER_PERK;
  if (const auto* i = std::get_if<std::int32_t>(s)) return *i;
  if (const auto* f = std::get_if<float>(s)) return saturate_cast<std::int32_t>(*f);
  return DEFAULT_LEVELS_PER_PERK;
}

struct Placement {
  FormId cell = 0;
  std::array<float, 3> pos{};
};

// Live state takes precedence over the placed record. A live reference without a cell gives none
// and does not fall back to where it was first placed.
std::optional<Placement> placement(const Game& game, FormId ref) {
  if (const sim::RefState* live = game.sim.live_ref(ref)) {
    if (!live->cell) return std::nullopt;
    return Placement{*live->cell, {live->pos[0], live->pos[1], live->pos[2]}};
  }
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref);
  if (placed == nullptr || !placed->cell()) return std::nullopt;
  return Placement{*placed->cell(), placed->pos};
}

// A reference that is neither live nor placed counts as enabled; ref_is_enabled is asked only
// about references found in one of the two.
bool counted_enabled(const Game& game, FormId ref) {
  const bool known = game.sim.is_live(ref) || game.sim.world_data->placed_ref(ref) != nullptr;
  return !known || ref_is_enabled(game, ref);
}

CommandResult actors_in_range(Game& game, FormId receiver, Args args) {
  const auto* r = num_arg(args, 0);
  const double radius = r != nullptr ? r->value : 0;
  const auto* f = num_arg(args, 1);
  const std::int64_t flags = f != nullptr ? saturate_cast<std::int64_t>(f->value) : 0;
  const std::optional<Placement> at = placement(game, receiver);
  // The placement serves only as a test that the receiver is in some cell; the distances below
  // come from ref_position_check.
  if (!at) return number(0);
  // Being a set, it holds the player once even if loaded_actors already returned that id, so
  // nobody is counted twice.
  std::set<FormId> candidates = loaded_actors(game);
  candidates.insert(PLAYER_REF);
  const HidingCodes hiding = hiding_actor_value_codes(game);
  std::size_t count = 0;
  for (FormId actor : candidates) {
    if (actor == receiver) continue;
    const std::optional<double> distance = ref_position_check(game, receiver, actor);
    // The comparison is written as a negated "within" so that a NaN radius rejects everyone. The
    // edge is inclusive, and a missing radius is 0, which leaves only actors at distance zero.
    if (!distance || !(*distance <= radius) || !counted_enabled(game, actor)) continue;
    // The flag bits add up, and each one narrows the count: 1 drops dead actors, 2 drops those
    // hidden by actor values, 4 keeps only detected actors in combat. Flags of 5 therefore apply
    // the first and the last.
    if ((flags & 1) != 0)
      if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && e->dead) continue;
    if ((flags & 2) != 0 && hidden_by_actor_values(game, actor, hiding)) continue;
    // The detection entry is keyed with the receiver first, so swapping the pair would look up a
    // different entry. Any combat target will do; it need not be the receiver.
    if ((flags & 4) != 0) {
      auto d = game.detections.find(FormPair{receiver, actor});
      if (!combat_target_of(game, actor) || d == game.detections.end() || d->second.level != DETECTED) continue;
    }
    ++count;
  }
  return number(static_cast<double>(count));
}

CommandResult challenge_progress(const Game& game, Args args) {
  const std::optional<FormId> challenge = arg_form_id(args, 0);
  // An id that is not a challenge in the game data answers 0 before the player's progress is
  // looked at, the same answer as a challenge with no progress yet.
  if (!challenge || !game.data.challenges.contains(*challenge)) return number(0);
  auto it = game.player.challenges.find(*challenge);
  return number(it == game.player.challenges.end() ? 0 : it->second.progress);
}

CommandResult radiation(const Game& game, FormId ref) {
  // An override wins whenever an entry exists, even one of 0, which hides the radiation stored on
  // the placed reference.
  if (auto it = game.radiation_overrides.find(ref); it != game.radiation_overrides.end()) return number(it->second);
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref);
  return number(placed != nullptr && placed->extras->radiation ? *placed->extras->radiation : 0);
}

}  // namespace

namespace seed_easing {

CommandResult get_calculated_perk_points(Game& game, const DispatchCall& call) {
  const std::int64_t n = levels_per_perk(game);
  // Testing n first keeps the remainder from dividing by zero. With 2 levels per perk and a level
  // 9 player outside the menu, the described level is 10, 10 % 2 is 0, and the answer is 1.
  return number(n >= 1 && described_level(game, call.args) % n == 0 ? 1 : 0);
}

CommandResult get_calculated_skill_points(Game& game, const DispatchCall& call) {
  // Narrowing through saturate_cast holds a level one past the 32-bit maximum at that maximum,
  // where a plain cast would wrap it to a negative level.
  const auto level = saturate_cast<std::int32_t>(static_cast<double>(described_level(game, call.args)));
  return number(level_up_skill_points(game, level));
}

CommandResult get_challenge_progress(Game& game, const DispatchCall& call) {
  return challenge_progress(game, call.args);
}

CommandResult is_jumping(Game& game, const DispatchCall& call) {
  return call_function_by_name(game, call.context, "isinair", call.receiver.has_value(), call.receiver.value_or(0),
                               std::span<const ScriptValue>{});
}

CommandResult is_anim_playing_ex_cond(Game& game, const DispatchCall& call) {
  return call_function_by_name(game, call.context, "isanimplayingex", call.receiver.has_value(),
                               call.receiver.value_or(0), call.args);
}

CommandResult set_is_pc_a_murderer(Game& game, const DispatchCall& call) {
  game.player.murderer = nonzero(call.args, 0);
  return number(0);
}

CommandResult get_sleep_wait_override(Game& game, const DispatchCall&) {
  return number(game.player.fast_travel.wait_disabled ? 1 : 0);
}

CommandResult set_sleep_wait_override(Game& game, const DispatchCall& call) {
  game.player.fast_travel.wait_disabled = nonzero(call.args, 0);
  return number(0);
}

CommandResult get_num_actors_in_range(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  return actors_in_range(game, *call.receiver, call.args);
}

CommandResult get_radiation_extra_data(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  return radiation(game, *call.receiver);
}

CommandResult set_radiation_extra_data(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  const auto* value = num_arg(call.args, 0);
  // A missing or non-number value stores an override of 0 and does not remove the entry. The value
  // is kept as a float, so a script may read back a slightly rounded number.
  game.radiation_overrides[*call.receiver] = static_cast<float>(value != nullptr ? value->value : 0);
  return number(1);
}

}  // namespace seed_easing

}  // namespace ziz::game
