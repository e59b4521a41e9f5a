/*
 * Answers script calls that pay out or clear the player's experience, ask for levels, or switch
 * seven player controls off and on, each handler being bound to an opcode in a table. Control
 * state sits in two arrays of seven flags: the player's own, and coop_held_controls, which gains
 * flags when a scene's script does the disabling. Enabling clears both arrays, while a co-op
 * guest's call to disable changes neither. A replayed reward and calls from the revision script
 * answer 0 without touching the experience.
 */
#include "ziz/game/actors/experience_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/orders.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/revision.hpp"
#include "ziz/game/rules/experience.hpp"
#include "ziz/game/rules/kill_experience.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

constexpr std::size_t CONTROLS = 7;
using Controls = std::array<bool, CONTROLS>;

void revision_keeps(std::string_view what) {
  log::info("ziz_game::revision", fmt::format("revision: keeps {}", what));
}


// Seven flags: all set without arguments; else each argument present says
// (an unreadable one counts 0) and the rest take the default.
Controls control_flags(CallArgs args, bool fallback) {
  Controls flags;
  flags.fill(args.empty() ? true : fallback);
  for (std::size_t i = 0; i < std::min(args.size(), CONTROLS); ++i) {
    const Result<double> x = arg_number(args, i);
    // An argument that fails to read makes x false, so *x is reached only when there is a number.
    flags[i] = x && *x != 0;
  }
  return flags;
}

CallResult reward_xp(Game& game, const ScriptCall& call, CallArgs args) {
  // Tested before the amount is read, so a replayed call answers 0 even when its argument is
  // missing.
  if (game.coop_replay) return CallValue::num(0);
  const double amount = ZIZ_TRY(arg_number(args, 0));
  // Cut towards zero: 12.7 pays 12, and -5.5 takes 5 away.
  const double x = std::trunc(amount);
  if (is_revision_script_key(call)) {
    revision_keeps(fmt::format("the experience ({} XP not given again)", x));
    return CallValue::num(0);
  }
  (void)award_xp(game, XpReason::Script, x);
  add_xp(game.rewards, saturate_cast<std::uint64_t>(game.time), x, 0);
  return CallValue::num(0);
}

CallResult reset_xp(Game& game, const ScriptCall& call, CallArgs) {
  if (is_revision_script_key(call)) {
    revision_keeps(fmt::format("the experience ({} XP)", game.player.xp));
    return CallValue::num(0);
  }
  game.player.xp = 0;
  return CallValue::num(0);
}

CallResult get_xp_for_next_level(Game& game, const ScriptCall&, CallArgs) {
  // Past the threshold the answer is 0, not a negative: with next_level at 200, 50 XP leave 150
  // and 250 XP leave 0. NaN needs its own test, because std::max would hand it on.
  const double left = xp_settings(game).next_level - game.player.xp;
  return CallValue::num(std::isnan(left) ? 0 : std::round(std::max(left, 0.0)));
}

CallResult get_level(Game& game, const ScriptCall& call, CallArgs) {
  // A call without a receiver, or on the player itself, falls through to the player's level.
  if (const std::optional<FormId> receiver = calling_ref(call); receiver && *receiver != PLAYER_REF)
    return CallValue::num(std::round(actor_level(game, *receiver)));
  return CallValue::num(static_cast<double>(player_level(game)));
}

CallResult enable_player_controls(Game& game, const ScriptCall&, CallArgs args) {
  const Controls flags = control_flags(args, true);
  for (std::size_t i = 0; i < CONTROLS; ++i)
    if (flags[i]) {
      game.player.controls_disabled[i] = false;
      game.coop_held_controls[i] = false;
    }
  // The record of who disabled the controls stays while at least one control is off.
  if (std::ranges::none_of(game.player.controls_disabled, [](bool b) { return b; }))
    game.player.controls_disabled_by.reset();
  return CallValue::num(0);
}

// A quest's script, or the script of a placed reference's base with a
// scene block (types 24, 26 and 27).
bool called_from_scene(const Game& game, const ScriptCall& call) {
  if (call.quest) return true;
  if (!call.self_ref) return false;
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(*call.self_ref);
  if (placed == nullptr) return false;
  const std::optional<FormId> script = base_script(game, placed->base);
  const snap::CompiledScript* compiled = script ? script_by_id(game.data, *script) : nullptr;
  return compiled != nullptr && std::ranges::any_of(compiled->body.blocks, [](const auto& b) {
           return b.event == 24 || b.event == 26 || b.event == 27;
         });
}

CallResult disable_player_controls(Game& game, const ScriptCall& call, CallArgs args) {
  // An argument replaces the default at its own position only, so the arguments 0 1 give 0 1 1 0 0
  // 0 0.
  Controls flags{true, true, true, false, false, false, false};
  for (std::size_t i = 0; i < std::min(args.size(), CONTROLS); ++i) {
    const Result<double> x = arg_number(args, i);
    flags[i] = x && *x != 0;
  }
  // Leaves before any state changes, so controls_disabled_by stays as it was too.
  if (game.coop_guest) {
    std::string shown;
    for (bool f : flags) shown += f ? '1' : '0';
    log::info("ziz_game::functions::player",
              fmt::format("co-op: {} would disable this guest's controls {}: not here (only the host's scenes hold a "
                          "guest)",
                          call.unit(), shown));
    return CallValue::num(0);
  }
  const bool scene = called_from_scene(game, call);
  for (std::size_t i = 0; i < CONTROLS; ++i) {
    // Disabling adds up: a zero flag leaves a control that is already off as it is.
    game.player.controls_disabled[i] = game.player.controls_disabled[i] || flags[i];
    if (scene) game.coop_held_controls[i] = game.coop_held_controls[i] || flags[i];
  }
  // A call whose flags are all zero does not become the recorded disabler; any other replaces the
  // earlier record.
  if (std::ranges::any_of(flags, [](bool b) { return b; }))
    game.player.controls_disabled_by = ControlsDisabledBy{std::string(call.unit()), call.quest, calling_ref(call)};
  return CallValue::num(0);
}

CallResult get_player_controls_disabled(Game& game, const ScriptCall&, CallArgs args) {
  const Controls mask = control_flags(args, false);
  // One byte for each control, control 0 lowest, so control 2 is read from bits 16 to 23.
  const std::uint64_t disabled = player_controls_disabled(game);
  for (std::size_t i = 0; i < CONTROLS; ++i)
    if (mask[i] && ((disabled >> (8 * i)) & 0xFF) != 0) return CallValue::num(1);
  return CallValue::num(0);
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1177, reward_xp},
    FunctionBinding{0x126d, reset_xp},
    FunctionBinding{0x1215, get_xp_for_next_level},
    FunctionBinding{0x1050, get_level},
    FunctionBinding{0x1060, enable_player_controls},
    FunctionBinding{0x1061, disable_player_controls},
    FunctionBinding{0x1062, get_player_controls_disabled},
};

}  // namespace

FunctionFamily experience_functions() { return BINDINGS; }

}  // namespace ziz::game
