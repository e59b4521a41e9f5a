// Navmesh switches, swing-trap bookkeeping, talking-activator tests, and
// the casino routines the extender's casino commands share.

#include "ziz/game/functions/world_routines.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/casinos.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/console_refs.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// A navmesh by a console form text, a non-zero reference, or a number of 1
// or more (a fraction allowed).
Result<FormId> navmesh_arg(const Game& game, CallArgs args) {
  // Text and numbers never reach the mismatch note: bad text fails in the console lookup, while a
  // zero reference or a number below 1, such as 0.5, drops straight to the common error at the
  // end.
  if (!args.empty()) {
    const CallArg& a = args[0];
    if (const auto* t = std::get_if<CallArg::Text>(&a.v)) return console_form_text(game, t->text);
    if (const auto* n = std::get_if<CallArg::Number>(&a.v)) {
      if (n->is_ref && n->form_id != 0) return n->form_id;
      // The cast drops the fraction, so 1234.7 names form 1234, and a number too large for a
      // FormId is held at its limit instead of wrapping round to another form.
      if (!n->is_ref && n->value >= 1) return saturate_cast<FormId>(n->value);
    } else {
      note_arg_mismatch(args, 0, "form");
    }
  }
  return fail("parameter {} is not a form", 1);
}

// One body serves both commands, and ON is the value stored. The map keeps the last switch of each
// navmesh, and a bad argument returns before the map is touched.
template <bool ON>
CallResult switch_navmesh(Game& game, const ScriptCall&, CallArgs args) {
  const FormId navmesh = ZIZ_TRY(navmesh_arg(game, args));
  game.nav_switches.navmeshes.insert_or_assign(navmesh, ON);
  return ZERO;
}

CallResult set_all_reachable(Game& game, const ScriptCall&, CallArgs args) {
  game.nav_switches.all_reachable = is_on(arg_number_or(args, 0, 0));
  return ZERO;
}
CallResult set_all_visible(Game& game, const ScriptCall&, CallArgs args) {
  game.all_visible = is_on(arg_number_or(args, 0, 0));
  return ZERO;
}
CallResult set_no_avoidance(Game& game, const ScriptCall&, CallArgs args) {
  game.no_avoidance = is_on(arg_number_or(args, 0, 0));
  return ZERO;
}

// The time is refreshed on every call, but the log line appears only when the trap enters the map
// for the first time.
CallResult trap_update(Game& game, const ScriptCall& call, CallArgs) {
  const FormId trap = ZIZ_TRY(required_calling_ref(call));
  auto [it, added] = game.swing_traps.insert_or_assign(trap, game.time);
  if (added) log::info("ziz_game::swing_traps", fmt::format("swing traps: {:08X} is let go", trap));
  return ZERO;
}

// An actor without an entry answers no instead of failing; a missing calling reference is an
// error.
CallResult is_talking_activator_actor(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId self = ZIZ_TRY(required_calling_ref(call));
  const FormId actor = ZIZ_TRY(arg_form(args, 0));
  const ActorEntry* e = actor_entry(game, self);
  return CallValue::yes_no(e != nullptr && e->talking_actor == actor);
}

CallResult is_actor_talking_through_activator(Game& game, const ScriptCall& call, CallArgs) {
  const FormId self = ZIZ_TRY(required_calling_ref(call));
  if (game.talking_activator_context == self) return CallValue::num(1);
  // Only the actor's first line counts.
  for (const SpeechLine& line : game.speech)
    if (line.speaker == self) {
      if (line.through) return CallValue::num(1);
      // This leaves only the loop: when the first line has no activator, the open dialogue below
      // can still give a yes.
      break;
    }
  return CallValue::yes_no(game.dialogue && game.dialogue->actor == self && game.dialogue->through);
}

constexpr FunctionBinding WORLD_ROUTINES[] = {
    {0x11C0, switch_navmesh<true>},   // EnableNavMesh
    {0x11BF, switch_navmesh<false>},  // DisableNavmesh
    {0x1159, set_all_reachable},
    {0x115A, set_all_visible},
    {0x115B, set_no_avoidance},
    {0x110C, trap_update},
    {0x1172, is_talking_activator_actor},
    {0x11AE, is_actor_talking_through_activator},
};

}  // namespace

// The first use of a casino starts its sum at 0, and a negative amount lowers it. With a maximum
// of 1000, a sum of 249 gives 249 * 4 / 1000 = 0, 250 gives 1, 999 gives 3 and 1000 gives 4. A
// maximum of 0 skips the division and leaves the level at 0.
std::int64_t add_casino_winnings(Game& game, FormId casino, std::int64_t amount, std::uint32_t maximum) {
  std::int64_t& winnings = game.player.casino_earnings[casino];
  winnings += amount;
  const std::int64_t sum = winnings;
  std::int32_t level = 0;
  if (maximum != 0 && sum > 0) {
    if (sum >= maximum) level = 4;
    else level = static_cast<std::int32_t>(std::min<std::int64_t>(sum * 4 / maximum, 3));
  }
  // The first call records its level even when that is 0; later calls can only raise it, so losses
  // leave it standing.
  auto [it, added] = game.player.casino_levels.try_emplace(casino, level);
  if (!added && level > it->second) it->second = level;
  return sum;
}

std::optional<FormId> casino_chip(const Game& game, FormId casino) {
  // An edit answers before the record is looked up, so an edited casino needs no record to have a
  // chip.
  if (auto it = game.casino_chip_edits.find(casino); it != game.casino_chip_edits.end()) return it->second;
  // The casino record's first form is its chip.
  if (const std::optional<snap::CasinoData> record = casino_record(game, casino)) return record->casino_form_1;
  return std::nullopt;
}

FunctionFamily world_routines() { return WORLD_ROUTINES; }

}  // namespace ziz::game
