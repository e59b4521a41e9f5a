// The combat functions: starting, stopping and asking about combat,
// alerts, detection and hits, over the AI's combat table and the game's own
// records of them.

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/targets.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/functions/reference_cells.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

constexpr double FRIEND_HIT_WINDOW = 10;  // seconds, while scripts set none

// Without a calling reference ZIZ_TRY returns the error here, before the combat table is touched.
CallResult stop_combat_fn(Game& game, const ScriptCall& call, CallArgs) {
  stop_combat(game, ZIZ_TRY(required_calling_ref(call)));
  return ZERO;
}

CallResult is_in_combat_fn(Game& game, const ScriptCall& call, CallArgs) {
  return CallValue::yes_no(is_in_combat(game, ZIZ_TRY(required_calling_ref(call))));
}

// A co-op-aware script fights the player side's nearest member rather
// than the host's player.
CallResult start_combat_fn(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  FormId target = ZIZ_TRY(arg_form(args, 0));
  // The swap applies to the player as target and nobody else; when no nearest member is found, the
  // player stays the target.
  if (target == PLAYER_REF && coop_guests_count_as_player(game, call)) {
    const auto nearest = nearest_player(game, actor);
    target = nearest ? nearest->first : PLAYER_REF;
  }
  start_combat(game, actor, target);
  return ZERO;
}

// An actor without a target gives reference 0, not an error.
CallResult get_combat_target(Game& game, const ScriptCall& call, CallArgs) {
  return CallValue::ref(combat_target_of(game, ZIZ_TRY(required_calling_ref(call))).value_or(0));
}

// Everyone who fights the caller, in actor order, stops; the caller's own
// combat goes on.
CallResult stop_combat_alarm_on_actor(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // The foes are gathered first because stopping combat can remove entries from game.awareness,
  // which would break the loop walking it. A foe counts when it fights the caller or merely has it
  // among its targets.
  std::vector<FormId> foes;
  for (const auto& [id, state] : game.awareness)
    if (id != actor && is_in_combat(game, id) && (state.fighting == actor || state.targets.contains(actor)))
      foes.push_back(id);
  for (FormId id : foes) stop_combat(game, id);
  return ZERO;
}

// The detection record of (caller, target), unless the caller is dead.
const DetectionRecord* detection_by(const Game& game, FormId observer, FormId target) {
  // An observer without an actor entry counts as alive. The pair is ordered, observer first, so
  // who detects whom matters. The returned pointer leads into game.detections and holds until that
  // record is erased.
  if (const ActorEntry* e = actor_entry(game, observer); e != nullptr && e->dead) return nullptr;
  auto it = game.detections.find(FormPair{observer, target});
  return it == game.detections.end() ? nullptr : &it->second;
}

CallResult get_detected(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId observer = ZIZ_TRY(required_calling_ref(call));
  const DetectionRecord* d = detection_by(game, observer, ZIZ_TRY(arg_form(args, 0)));
  // Level 2 alone counts as detected; levels 0 and 1 answer no, as does a missing record.
  return CallValue::yes_no(d != nullptr && d->level == 2);
}

CallResult get_detection_level(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId observer = ZIZ_TRY(required_calling_ref(call));
  const DetectionRecord* d = detection_by(game, observer, ZIZ_TRY(arg_form(args, 0)));
  // Levels move up by one so that 0 is left for no record or a dead observer: a stored 0, 1 or 2
  // is answered as 1, 2 or 3.
  return CallValue::num(d == nullptr ? 0.0 : static_cast<double>(d->level) + 1);
}

CallResult get_is_alerted(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::yes_no(is_alerted(game, actor));
}

CallResult set_alert(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // A missing or non-numeric argument counts as 0 and so clears the flag. Timed alerts in
  // game.alerted_actors are kept apart and are not changed here.
  actor_entry_mut(game, actor).alerted = is_on(arg_number_or(args, 0, 0));
  return ZERO;
}

// The live state comes first, since it holds where the reference is now; the placed record from
// the world data is the fallback. Empty when neither knows the reference.
std::optional<std::array<float, 3>> position_of(const Game& game, FormId ref) {
  if (const sim::RefState* s = game.sim.live_ref(ref)) return s->pos;
  if (game.sim.world_data != nullptr)
    if (const snap::PlacedRef* p = game.sim.world_data->placed_ref(ref)) return p->pos;
  return std::nullopt;
}

CallResult create_detection_event(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId source = ZIZ_TRY(required_calling_ref(call));
  const FormId target = ZIZ_TRY(arg_form(args, 0));
  const double loudness = arg_number_or(args, 1, 0);
  // A missing kind becomes 3, which is also the highest kind that can be stored.
  const double kind = arg_number_or(args, 2, 3);
  const std::optional<std::array<float, 3>> pos = position_of(game, source);
  // A source with no known position makes no event, yet the call still succeeds with 0.
  if (!pos) return ZERO;
  // The kind is saturated to an unsigned integer before the limit of 3 applies, so 7 becomes 3 and
  // the narrowing to 8 bits loses nothing. Not-a-number becomes kind 0. A loudness that is
  // negative or not a number fails the comparison and is stored as 0.
  keep_latest(game.detection_events, GameActors::DetectionEvent{
      loudness > 0 ? loudness : 0.0, target, *pos,
      static_cast<std::uint8_t>(std::min<std::uint64_t>(saturate_cast<std::uint64_t>(kind), 3))});
  return ZERO;
}

CallResult open_teammate_container(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  bool open = false;
  // An argument error is not passed on: a missing or wrong force flag falls through to the
  // teammate test, just as 0 does.
  if (auto force = arg_number(args, 0); force && *force != 0) {
    open = true;
  } else {
    open = is_living_teammate(game, actor);
  }
  if (open) keep_latest(game.opened_teammate_containers, actor);
  // The answer is reference 0 whether or not the container was opened; the record in
  // opened_teammate_containers tells the two apart.
  return CallValue::ref(0);
}

CallResult get_attacked(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::yes_no(game.attacked.contains(actor));
}

// Hits of the friend on the caller within the window before now.
CallResult get_friend_hit(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId victim = ZIZ_TRY(required_calling_ref(call));
  FormId friend_id = 0;
  // A condition may leave out the friend and then means the game's condition target; with none set
  // the answer is 0. A script call without the argument fails in arg_form instead.
  if (call.is_condition && args.empty()) {
    if (!game.condition_target) return ZERO;
    friend_id = *game.condition_target;
  } else {
    friend_id = ZIZ_TRY(arg_form(args, 0));
  }
  const double window = game.friend_hit_window.value_or(FRIEND_HIT_WINDOW);
  auto it = game.hit_log.find(FormPair{victim, friend_id});
  if (it == game.hit_log.end()) return ZERO;
  // The comparison is strict: at time 110 with a window of 10, hits at 100, 105 and 109.5 are 10,
  // 5 and 0.5 seconds old, so two count.
  const auto recent = std::ranges::count_if(it->second, [&](double t) { return game.time - t < window; });
  return CallValue::num(static_cast<double>(recent));
}

// join_bindings matches these opcodes to the registry's records. An opcode without a record, or
// whose record is not native, is reported as a fault; for one bound twice the first handler stays.
constexpr FunctionBinding COMBAT_FUNCTIONS[] = {
    {0x1017, stop_combat_fn},
    {0x1121, is_in_combat_fn},
    {0x1016, start_combat_fn},
    {0x10E8, get_combat_target},
    {0x1101, stop_combat_alarm_on_actor},
    {0x102D, get_detected},
    {0x10B4, get_detection_level},
    {0x105B, get_is_alerted},
    {0x105A, set_alert},
    {0x1068, create_detection_event},
    {0x11C8, open_teammate_container},
    {0x103F, get_attacked},
    {0x1120, get_friend_hit},
};

}  // namespace

FunctionFamily combat_functions() { return COMBAT_FUNCTIONS; }

}  // namespace ziz::game
