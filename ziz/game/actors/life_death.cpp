/*
 * Implements the script functions that kill, revive and flag actors and that read those states
 * back. Most of them take the calling reference as the actor, look at its ActorEntry and answer
 * with a number. Writes to an entry go through changed_entry here, so that the actor is noted
 * while changes are being recorded. The binding table at the end ties function codes to the
 * handlers, and life_death_functions hands it out.
 */
#include "ziz/game/actors/life_death.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/entry_flags.hpp"
#include "ziz/game/actors/resurrection.hpp"
#include "ziz/game/rules/essential.hpp"
#include "ziz/game/functions/reference_cells.hpp"
#include "ziz/game/rules/attacks.hpp"
#include "ziz/game/ai/crime.hpp"
#include "ziz/game/ai/detection.hpp"
#include "ziz/game/ai/knock_downs.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/revision.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/damage.hpp"
#include "ziz/game/rules/deaths.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

constexpr std::int32_t RELATIVE_LEVEL_SCALE = 1000;

// NaN has no integer value, so it becomes 0 before the cast. Script numbers arrive as doubles, and
// the levels, limbs and death causes read here all pass through this.
std::int32_t whole_i32(double x) { return std::isnan(x) ? 0 : saturate_cast<std::int32_t>(x); }

CallResult kill_actor_fn(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::optional<FormId> killer = arg_optional_form(args, 0);
  // A spared actor is knocked out and the call ends here, so neither the death cause nor the
  // dismemberment below can touch it. The player is left out of this test and goes on to
  // kill_actor.
  if (receiver != PLAYER_REF && effectively_essential(game, receiver)) {
    (void)knock_out_spared(game, receiver, killer);
    return CallValue::num(0);
  }
  const bool died = kill_actor(game, receiver, killer);
  // The cause is stored only when this very call did the killing; a corpse keeps the cause it had.
  if (const Result<double> cause = arg_number(args, 2); died && cause)
    changed_entry(game, receiver).death_cause = whole_i32(*cause);
  // The presentation side dismembers the corpse even when it was dead already.
  if (const Result<double> limb = arg_number(args, 1); limb && whole_i32(*limb) >= 0 && receiver != PLAYER_REF) {
    // The entry is read after the kill, so a fresh corpse and an old one both qualify, while an
    // actor that survived does not. A limb below 0, such as -1, asks for no dismemberment.
    const ActorEntry* e = actor_entry(game, receiver);
    if (e != nullptr && e->dead)
      game.pending_actions.emplace_back(DismemberActor{receiver, whole_i32(*limb), killer});
  }
  return CallValue::num(0);
}

CallResult resurrect_actor_fn(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const Result<double> animate = arg_number(args, 0);
  resurrect_actor(game, receiver, animate && whole_i32(*animate) != 0);
  return CallValue::num(0);
}

CallResult get_dead_count(Game& game, const ScriptCall&, CallArgs args) {
  const FormId base = ZIZ_TRY(arg_form(args, 0));
  // The count is kept by base form, not by placed reference; a base with no record counts 0.
  const auto it = game.player.dead_count.find(base);
  return CallValue::num(it != game.player.dead_count.end() ? it->second : 0);
}

CallResult get_time_dead(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const ActorEntry* e = actor_entry(game, receiver);
  if (e == nullptr || !e->dead || !e->died_day) return CallValue::num(0);
  const double died = *e->died_day;
  const auto state = sim::ref_mut(game.sim, receiver);
  if (!state || !(*state)->enabled) return CallValue::num(0);
  // With no clock to read, the time of death stands in for now and the result is 0. Days become
  // hours: dead at 1.75 and asked at 3.25 gives 1.5 * 24 = 36. A clock set back before the death
  // also gives 0.
  const double now = game_days_passed(game).value_or(died);
  return CallValue::num(std::max((now - died) * 24, 0.0));
}

CallResult is_killer(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId actor = ZIZ_TRY(arg_form(args, 0));
  const ActorEntry* e = actor_entry(game, receiver);
  return CallValue::yes_no(e != nullptr && e->killer == actor);
}

CallResult is_essential_fn(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  return CallValue::yes_no(effectively_essential(game, receiver));
}

CallResult is_actor_ref_essential(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // This asks is_essential, while KillActor and the function above go by effectively_essential, so
  // this answer does not decide whether a kill is spared.
  return CallValue::yes_no(is_essential(game, receiver));
}

CallResult set_essential(Game& game, const ScriptCall&, CallArgs args) {
  FormId form = ZIZ_TRY(arg_form(args, 0));
  // A placed reference stands for its base.
  if (resolve_form_id(game, form))
    if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(form)) form = placed->base;
  // An explicit 0 is stored as false and not erased, so a base switched off stays distinct from
  // one no script has touched.
  game.forms.essential.insert_or_assign(form, set_flag_arg(args, 1));
  return CallValue::num(0);
}

CallResult set_actor_ref_essential(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const bool on = set_flag_arg(args, 0);
  changed_entry(game, receiver).essential = on;
  return CallValue::num(0);
}

CallResult set_unconscious(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // A corpse is revived first, whatever the flag says, so the flag is written to the entry as the
  // resurrection left it.
  if (const ActorEntry* e = actor_entry(game, receiver); e != nullptr && e->dead)
    resurrect_actor(game, receiver, false);
  const bool on = set_flag_arg(args, 0);
  changed_entry(game, receiver).unconscious = on;
  if (on) cap_detection_of(game, receiver);
  return CallValue::num(0);
}

CallResult get_is_ghost(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // There are three states: forced on, forced off, and neither. Only the last one falls through to
  // the base, which is why an entry made for some other reason does not hide the base's flag.
  if (const ActorEntry* e = actor_entry(game, receiver)) {
    if (e->ghost) return CallValue::num(1);
    if (e->ghost_off) return CallValue::num(0);
  }
  // Left to the base: a creature's ghost flag; an NPC is never a ghost.
  const std::optional<FormId> base = resolve_form_id(game, receiver);
  return CallValue::yes_no(base && base_is_ghost(game, *base, receiver));
}

CallResult set_ghost(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const bool on = set_flag_arg(args, 0);
  // Both fields are written together, so they never agree after this call. Clearing ghost alone
  // would hand the question back to the base.
  ActorEntry& e = changed_entry(game, receiver);
  e.ghost = on;
  e.ghost_off = !on;
  return CallValue::num(0);
}

CallResult is_facing_up(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const ActorEntry* e = actor_entry(game, receiver);
  // An actor with no entry, or one that is not knocked out, counts as facing up.
  const bool face_down = e != nullptr && e->knocked_out && e->knocked_out->facing_up == false;
  return CallValue::yes_no(!face_down);
}

CallResult set_level(Game& game, const ScriptCall& call, CallArgs args) {
  // Without a receiver the script's own reference is levelled, and without that the player.
  const FormId actor = call.receiver.value_or(call.self_ref.value_or(PLAYER_REF));
  const std::int32_t level = whole_i32(ZIZ_TRY(arg_number(args, 0)));
  if (actor == PLAYER_REF) {
    // This check covers the player only; a call from such a script still sets the level of other
    // actors.
    if (is_revision_script_key(call)) {
      log::info("ziz_game::revision",
                fmt::format("revision: keeps {}", fmt::format("the level ({})", player_level(game))));
      return CallValue::num(0);
    }
    game.player.level = level;
    // The simulation's copy is 16 bits wide and held to 1 to 65535, while the player state keeps
    // the number as given: a level of 0 is stored as 0 there and as 1 here.
    game.sim.player_level_now = static_cast<std::uint16_t>(std::clamp(level, 1, 65535));
    return CallValue::num(0);
  }
  std::int32_t n = level;
  if (const Result<double> relative = arg_number(args, 1); relative && *relative != 0) {
    // The level is in thousandths of the player's: 500 at player level 10 gives 5, and 550 gives
    // 5.5, which rounds to 6.
    const double scaled = static_cast<double>(level) * static_cast<double>(player_level(game)) / RELATIVE_LEVEL_SCALE;
    n = whole_i32(std::round(scaled));
    if (const Result<double> least = arg_number(args, 2)) n = std::max(n, whole_i32(*least));
    // The upper limit comes last and so wins over the lower one: 5 with limits 8 and 6 is raised
    // to 8, then cut to 6. A limit of 0 or less means none.
    if (const Result<double> most = arg_number(args, 3); most && whole_i32(*most) > 0 && n >= whole_i32(*most))
      n = whole_i32(*most);
  }
  changed_entry(game, actor).level = n;
  return CallValue::num(0);
}

// Restrained uses the generic flag setter, but unconscious has its own because setting it also
// revives a corpse and caps detection.
constexpr std::array BINDINGS{
    FunctionBinding{0x108b, kill_actor_fn},
    FunctionBinding{0x108c, resurrect_actor_fn},
    FunctionBinding{0x102e, get_entry_flag<&ActorEntry::dead>},
    FunctionBinding{0x1054, get_dead_count},
    FunctionBinding{0x1169, get_time_dead},
    FunctionBinding{0x1199, is_killer},
    FunctionBinding{0x1162, is_essential_fn},
    FunctionBinding{0x1272, is_actor_ref_essential},
    FunctionBinding{0x1003, set_essential},
    FunctionBinding{0x1273, set_actor_ref_essential},
    FunctionBinding{0x10f2, get_entry_flag<&ActorEntry::unconscious>},
    FunctionBinding{0x10f1, set_unconscious},
    FunctionBinding{0x10f4, get_entry_flag<&ActorEntry::restrained>},
    FunctionBinding{0x10f3, set_entry_flag<&ActorEntry::restrained>},
    FunctionBinding{0x10ed, get_is_ghost},
    FunctionBinding{0x10ec, set_ghost},
    FunctionBinding{0x111d, is_facing_up},
    FunctionBinding{0x106a, is_facing_up},
    FunctionBinding{0x1133, set_level},
};

}  // namespace

// A flag that is left out or cannot be read counts as on, so a bare SetGhost switches the state
// on.
bool set_flag_arg(CallArgs args, std::size_t i) {
  const Result<double> n = arg_number(args, i);
  return !n || *n != 0;
}

// Use this and not actor_entry_mut for script changes, or the actor will be absent from
// changed_actors while recording is on.
ActorEntry& changed_entry(Game& game, FormId actor) {
  if (game.actor_change_recording) game.changed_actors.insert(actor);
  return actor_entry_mut(game, actor);
}

FunctionFamily life_death_functions() { return BINDINGS; }

}  // namespace ziz::game
