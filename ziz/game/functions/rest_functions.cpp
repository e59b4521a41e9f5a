// Sleeping and waiting. The functions pass no time themselves: they read the
// game's rest state and queue requests for the host that shows the sleep
// and wait menu and moves the clock.

#include "ziz/game/functions/rest.hpp"

#include <algorithm>

#include "ziz/base/log.hpp"
#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/rules/attacks.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// True for sleep alone: waiting also fills game.rest, so the kind has to be checked as well.
bool sleeping(const Game& game) { return game.rest && game.rest->kind == RestState::Kind::Sleeping; }

CallResult wake_up_pc(Game& game, const ScriptCall&, CallArgs) {
  if (!sleeping(game)) return ZERO;
  // One pending wake-up is enough. Without this check a script that calls each frame would fill
  // the bounded queue with copies and push other requests out.
  const bool queued = std::any_of(game.rest_requests.begin(), game.rest_requests.end(),
                                  [](const RestRequest& r) { return r.kind == RestRequest::Kind::WakeUp; });
  if (!queued) keep_latest(game.rest_requests, RestRequest{RestRequest::Kind::WakeUp});
  return ZERO;
}

CallResult is_pc_sleeping(Game& game, const ScriptCall&, CallArgs) { return CallValue::yes_no(sleeping(game)); }

CallResult is_time_passing(Game& game, const ScriptCall&, CallArgs) { return CallValue::yes_no(game.rest.has_value()); }

CallResult set_pc_sleep_hours(Game& game, const ScriptCall&, CallArgs args) {
  // The fraction is dropped and negatives become 0, so 5.9 gives 5 and -3 gives 0; the clamp also
  // keeps the unsigned cast below from wrapping. A missing argument returns its error here, before
  // anything is queued.
  const std::int32_t hours = std::max(to_i32(ZIZ_TRY(arg_number(args, 0))), 0);
  RestRequest r{RestRequest::Kind::SetSleepHours};
  r.hours = static_cast<std::uint32_t>(hours);
  keep_latest(game.rest_requests, r);
  return ZERO;
}

CallResult show_sleep_wait_menu(Game& game, const ScriptCall&, CallArgs args) {
  RestRequest r{RestRequest::Kind::OpenMenu};
  // The second argument is read first and, when on, decides alone: (0, 1) still asks for sleep.
  // When it is absent or off, the first argument chooses, and its absence counts as 0, which means
  // waiting.
  if (auto second = arg_number(args, 1); second && is_on(*second)) {
    r.sleep = true;
    r.second_flag = true;
  } else {
    r.sleep = is_on(arg_number_or(args, 0, 0));
  }
  keep_latest(game.rest_requests, r);
  return ZERO;
}

constexpr FunctionBinding REST_FUNCTIONS[] = {
    {0x10AE, wake_up_pc},
    {0x10AF, is_pc_sleeping},
    {0x1109, is_time_passing},
    {0x10BD, set_pc_sleep_hours},
    {0x1279, show_sleep_wait_menu},
};

}  // namespace

FunctionFamily rest_functions() { return REST_FUNCTIONS; }

bool is_hostile_to_player(Game& game, FormId actor) {
  (void)expire_crime_alarms(game);
  bool hostile = false;
  const ActorEntry* player = actor_entry(game, PLAYER_REF);
  // A ghost flag on the player's own entry wins even when ghost_off is set too.
  if (player != nullptr && player->ghost) {
    hostile = false;
  } else if (player != nullptr && player->ghost_off) {
    // SetGhost turned the ghost off: the base's ghost flag no longer counts.
    hostile = should_attack(game, actor, PLAYER_REF);
  } else {
    // The live reference may carry another base than PLAYER_BASE, and its ghost flag is the one
    // that counts; the constant serves only when no live reference exists.
    const sim::RefState* live = game.sim.live_ref(PLAYER_REF);
    const FormId base = live != nullptr ? live->base : PLAYER_BASE;
    hostile = !base_is_ghost(game, base, PLAYER_REF) && should_attack(game, actor, PLAYER_REF);
  }
  log::debug("ziz_game::rest", "hostile to the player?", {{"actor", actor}, {"hostile", hostile}});
  return hostile;
}

}  // namespace ziz::game
