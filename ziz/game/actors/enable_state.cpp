/*
 * Switches references on and off, running the OnEnable or OnDisable handler before the flag
 * changes and recording an event after it. A fading disable only notes an end time in fading_out
 * and leaves the flag on, so an enable during the fade just removes that note. The script
 * functions leave references that follow an enable parent alone, whereas enable_reference and
 * disable_reference do not check for one.
 */
#include "ziz/game/actors/enable_state.hpp"

#include <array>

#include "ziz/base/log.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {

constexpr double FADE_SECONDS = 2.0;

// Runs the extender event of the reference unless it is already being run
// for it; false when it was (a nested Enable or Disable then does nothing).
bool run_guarded_event(Game& game, FormId reference, std::string_view event) {
  if (game.enable_event_guard.contains(reference)) return false;
  game.enable_event_guard.insert(reference);
  // The mark is set before the handler runs and removed after it, so a handler that enables or
  // disables its own reference cannot recurse without end.
  run_event_handler(game, event, {ScriptValue::ref(reference), ScriptValue::num(0)}, std::nullopt);
  game.enable_event_guard.erase(reference);
  return true;
}

std::uint8_t flag_byte(bool fade) { return fade ? 1 : 0; }

Result<bool> enabled_flag(Game& game, FormId reference) {
  auto state = sim::ref_mut(game.sim, reference);
  if (!state) return fail_text(state.error().message());
  return (*state)->enabled;
}

Result<void> set_flag(Game& game, FormId reference, bool enabled) {
  if (auto r = sim::set_enabled(game.sim, reference, enabled); !r) return fail_text(r.error().message());
  return {};
}

template <bool Enable>
CallResult enable_or_disable(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // The call still succeeds, so a script cannot tell that nothing happened.
  if (follows_enable_parent(game, receiver)) return CallValue::num(0);
  const Result<double> n = arg_number(args, 0);
  // Without a readable argument, Enable fades and Disable does not.
  const bool fade = n ? *n != 0 : Enable;
  if constexpr (Enable) ZIZ_TRY(enable_reference(game, receiver, fade));
  else ZIZ_TRY(disable_reference(game, receiver, fade));
  return CallValue::num(0);
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1021, enable_or_disable<true>},
    FunctionBinding{0x1022, enable_or_disable<false>},
};

}  // namespace

bool follows_enable_parent(const Game& game, FormId reference) {
  if (game.sim.explicit_state_refs.contains(reference)) return false;
  const std::optional<sim::EnableLink> link = sim::enable_link(game.sim, reference);
  // A link counts only if the parent's enabled state can be read.
  return link && sim::ref_enabled(game.sim, link->parent).has_value();
}

Result<void> enable_reference(Game& game, FormId reference, bool fade) {
  if (game.fading_out.erase(reference) != 0) {
    // The fade-out is called off; the reference never went away.
    record_event(game, event::ReferenceEnabled{reference, flag_byte(fade)});
    return {};
  }
  if (!ZIZ_TRY(enabled_flag(game, reference)) && !run_guarded_event(game, reference, "OnEnable")) return {};
  // Read again because the handler just run may have changed the flag itself; the event is then
  // not recorded twice.
  const bool was_enabled = ZIZ_TRY(enabled_flag(game, reference));
  ZIZ_TRY(set_flag(game, reference, true));
  if (!was_enabled) {
    record_event(game, event::ReferenceEnabled{reference, flag_byte(fade)});
    queue_on_load(game, reference);
  }
  return {};
}

Result<void> disable_reference(Game& game, FormId reference, bool fade) {
  // Checked first, so that nothing about the player is touched.
  if (reference == PLAYER_REF) {
    log::info("ziz_game::functions::refs",
              "script: Disable of the player ignored: the player stays enabled (doors.md §6)");
    return {};
  }
  touch_actor(game, reference);
  if (game.extra.contains(reference)) game.extra.at(reference).died_day.reset();
  const bool fading = game.fading_out.contains(reference);
  if (fading && fade) return {};  // its fade-out already runs
  // At time 100 this stores 102. An already disabled reference has nothing to fade and goes on
  // below.
  if (!fading && fade && ZIZ_TRY(enabled_flag(game, reference))) {
    game.fading_out.insert_or_assign(reference, game.time + FADE_SECONDS);
    record_event(game, event::ReferenceDisabled{reference, 1});
    return {};
  }
  // Reached without a fade as well, so a plain Disable ends a running fade-out and switches the
  // reference off at once.
  game.fading_out.erase(reference);
  if (ZIZ_TRY(enabled_flag(game, reference)) && !run_guarded_event(game, reference, "OnDisable")) return {};
  const bool was_enabled = ZIZ_TRY(enabled_flag(game, reference));
  ZIZ_TRY(set_flag(game, reference, false));
  if (was_enabled) record_event(game, event::ReferenceDisabled{reference, flag_byte(fade)});
  return {};
}

FunctionFamily enable_functions() { return BINDINGS; }

}  // namespace ziz::game
