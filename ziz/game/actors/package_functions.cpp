/*
 * Implements the script functions that give, drop, time and query the AI packages of actors, along
 * with their look targets. Functions that change a package write the actor's entry first and then
 * either evaluate the package or, when the game does not carry out package changes, just name it
 * as current. Queries go through current_ai_activity, which yields one number for what the actor
 * is doing: a special activity such as combat or conversation if one applies, else the type of its
 * current package. Tables then turn that number into the codes that scripts see.
 */
#include "ziz/game/actors/package_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/load_ops.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {

namespace {

constexpr std::string_view ACTOR_TARGET = "ziz_game::functions::actor";
constexpr std::uint32_t OFFERS_SERVICES = 0x1;
constexpr std::uint8_t NO_ACTIVITY = 255;
// The activity code of an actor that stands idle at its package's goal.
constexpr std::uint8_t ACTIVITY_IDLE = 8;
constexpr std::uint8_t SLEEP_IN_FURNITURE = 3, FURNITURE_STATE_4 = 4;
constexpr std::uint8_t PACKAGE_TYPE_SANDBOX = 11, PACKAGE_TYPE_LAST = 16;
constexpr double MINUTES_PER_DAY = 1440;

bool is_sleeping_marker(std::uint8_t marker) { return marker >= 1 && marker <= 9; }

// The stored value 255 and a missing entry both read as no activity.
std::optional<std::uint8_t> activity_code(const ActorEntry* e) {
  if (e == nullptr || e->ai_procedure == NO_ACTIVITY) return std::nullopt;
  return e->ai_procedure;
}

const CombatState* combat_record(const Game& game, FormId actor) {
  auto it = game.awareness.find(actor);
  return it == game.awareness.end() ? nullptr : &it->second;
}

// A change of package runs the package code in full only while the game
// carries out package changes; otherwise it only names the current package.
bool live_ai(const Game& game) { return game.config.package_updates.has_value(); }

// Indexed by package type: type 5 gives 13, type 11 gives 36 and type 16 gives -1.
constexpr std::array<double, 17> PACKAGE_CODES{0, 1, 2, 3, 4, 13, 14, 15, 16, 17, 18, 36, 37, 35, 34, 33, -1};

double package_code(std::optional<std::uint8_t> activity) {
  if (!activity) return 0;
  switch (*activity) {
    case ACTIVITY_CONVERSATION: return 6;
    case ACTIVITY_COMBAT:
    case ACTIVITY_FLEEING: return 5;
    case ACTIVITY_ALERTED: return 29;
    case ACTIVITY_RECENT_PAIR: return 35;
    // A number past the table gives 0, the same as having no activity.
    default: return *activity < PACKAGE_CODES.size() ? PACKAGE_CODES[*activity] : 0;
  }
}

// Package types 0..16 without 11; the second row for an actor idle at its goal.
constexpr std::array<double, 17> PROCEDURES{2, 11, 12, 10, 8, 7, 0, 27, 28, 30, 34, 0, 41, 44, 43, 42, -1};
// Differs from the row above at types 3, 8, 14 and 15, which give 0 while the actor is idle: type
// 3 is 10 otherwise.
constexpr std::array<double, 17> IDLE_PROCEDURES{2, 11, 12, 0, 8, 7, 0, 27, 0, 30, 34, 0, 41, 44, 0, 0, -1};
constexpr std::array<double, 8> SANDBOX_PROCEDURES{0, 7, 0, 46, 48, 10, 8, 21};

// The first match wins: furniture in state 4, then a met goal for the listed types, then the
// sandbox rules, and the two tables last. The type must be at most 16, since it indexes the tables
// unchecked; procedure_of sees to that. The entry may be null, which reads as no furniture, no
// activity and no met goal.
double procedure_code(const ActorEntry* e, std::uint8_t type) {
  const std::optional<FurnitureUse> furniture = e != nullptr ? e->furniture : std::nullopt;
  const std::optional<std::uint8_t> activity = activity_code(e);
  if (furniture && furniture->state == FURNITURE_STATE_4) return 21;
  constexpr std::array<std::uint8_t, 9> GOAL_TYPES{0, 2, 6, 8, 9, 10, 12, 14, 15};
  if (type < PACKAGE_TYPE_LAST && e != nullptr && e->package_goal_met &&
      std::ranges::find(GOAL_TYPES, type) != GOAL_TYPES.end())
    return 17;
  if (type == PACKAGE_TYPE_SANDBOX) {
    // For a sandbox package a known activity outranks the furniture. Activity 4 gives 48, while
    // the idle code 8 lies past the eight entries and gives 0.
    if (activity) return *activity < SANDBOX_PROCEDURES.size() ? SANDBOX_PROCEDURES[*activity] : 0;
    // Markers 1 to 9 count as sleeping and give 8; any other marker gives 48.
    if (furniture && furniture->state == SLEEP_IN_FURNITURE) return is_sleeping_marker(furniture->marker_id) ? 8 : 48;
    return 45;
  }
  return activity == ACTIVITY_IDLE ? IDLE_PROCEDURES[type] : PROCEDURES[type];
}

double procedure_of(Game& game, FormId actor) {
  const std::optional<std::uint8_t> activity = current_ai_activity(game, actor);
  if (!activity) return 0;
  switch (*activity) {
    case ACTIVITY_CONVERSATION: return 4;
    case ACTIVITY_COMBAT: return 13;
    case ACTIVITY_FLEEING: return 16;
    case ACTIVITY_ALERTED: return 36;
    case ACTIVITY_RECENT_PAIR: return 44;
    default: break;
  }
  // Keeps the type within the 17 entries of the procedure tables.
  if (*activity > PACKAGE_TYPE_LAST) return 0;
  return procedure_code(actor_entry(game, actor), *activity);
}

void change_package(Game& game, FormId actor, std::optional<FormId> package) {
  if (live_ai(game)) evaluate_package(game, actor, package);
  else actor_entry_mut(game, actor).current_package = package;
}

CallResult evaluate_package_fn(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // A pending walk-up to a conversation is dropped before the new choice is made. The evaluation
  // below runs whether or not the game carries out package changes.
  if (game.pending_approaches.erase(actor) != 0)
    log::info(ACTOR_TARGET,
              fmt::format("dialogue: 0x{:08X} EvaluatePackage drops its pending StartConversation walk-up (#4919)", actor));
  evaluate_package(game, actor, choose_package(game, actor));
  return ZERO;
}

CallResult add_script_package(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId package = ZIZ_TRY(arg_form(args, 0));
  give_script_package(game, actor, package);
  return ZERO;
}

CallResult remove_script_package(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  touch_actor(game, actor);
  if (!game.extra.contains(actor)) return ZERO;
  actor_entry_mut(game, actor).script_package.reset();
  // The script package is cleared before a new one is chosen. When package changes are not carried
  // out nothing is chosen, and the actor is left with no current package.
  change_package(game, actor, live_ai(game) ? choose_package(game, actor) : std::nullopt);
  return ZERO;
}

CallResult get_is_current_package(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId package = ZIZ_TRY(arg_form(args, 0));
  return CallValue::yes_no(current_package(game, actor) == package);
}

CallResult set_actors_ai(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const double on = ZIZ_TRY(arg_number(args, 0));
  // Only an exact 0 turns the AI off; NaN leaves it on.
  actor_entry_mut(game, actor).ai_off = on == 0;
  return ZERO;
}

// A negative or NaN duration ends the package today.
CallResult set_pack_duration(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const double minutes = ZIZ_TRY(arg_number(args, 0));
  const auto clock = sim::clock_globals(game.sim);
  // Without a clock the duration counts from day 0.
  const double day = clock ? static_cast<double>(clock->days_passed) : 0.0;
  const ActorEntry* existing = actor_entry(game, actor);
  // With no current package there is nothing to time; the call still succeeds.
  if (existing == nullptr || !existing->current_package) return ZERO;
  ActorEntry& e = actor_entry_mut(game, actor);
  const double length = minutes > 0 ? minutes : 0.0;
  // The end is stored with the package it belongs to, in days: 360 minutes from day 10 ends at
  // 10.25.
  e.package_ends = std::pair(*e.current_package, day + length / MINUTES_PER_DAY);
  e.package_ends_by_schedule = false;
  return ZERO;
}

// Forgets the script package, goal, blocks, look target and weapon order before choosing again, so
// that none of them is still in place when the new package is evaluated.
CallResult reset_ai(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  ActorEntry& e = actor_entry_mut(game, actor);
  e.script_package.reset();
  e.package_goal_met = false;
  e.package_blocked.clear();
  e.ai_reset = true;
  game.look_targets.erase(actor);
  game.use_weapon_orders.erase(actor);
  change_package(game, actor, live_ai(game) ? choose_package(game, actor) : std::nullopt);
  return ZERO;
}

CallResult get_current_ai_package(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::num(package_code(current_ai_activity(game, actor)));
}

CallResult get_current_ai_procedure(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::num(procedure_of(game, actor));
}

CallResult get_offers_services_now(Game& game, const ScriptCall& call, CallArgs) {
  return CallValue::yes_no(actor_package_flag(game, ZIZ_TRY(required_calling_ref(call))));
}

// A bad or missing flag counts as 0 and goes unreported; NaN counts as set.
CallResult look(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId target = ZIZ_TRY(arg_form(args, 0));
  const Result<double> flag = arg_number(args, 1);
  // A new target replaces the earlier one; an actor has at most one.
  game.look_targets.insert_or_assign(actor, GameActors::LookTarget{target, flag && *flag != 0 ? std::uint8_t{1} : std::uint8_t{0}});
  return ZERO;
}

CallResult stop_look(Game& game, const ScriptCall& call, CallArgs) {
  game.look_targets.erase(ZIZ_TRY(required_calling_ref(call)));
  return ZERO;
}

constexpr FunctionBinding BINDINGS[] = {
    {0x105E, evaluate_package_fn},
    {0x1097, add_script_package},
    {0x1098, remove_script_package},
    {0x10A1, get_is_current_package},
    {0x118B, set_actors_ai},
    {0x1122, set_pack_duration},
    {0x11FA, reset_ai},
    {0x106E, get_current_ai_package},
    {0x108F, get_current_ai_procedure},
    {0x10FF, get_offers_services_now},
    {0x105C, look},
    {0x105D, stop_look},
};

}  // namespace

// Giving again the package whose goal was met starts it over.
void give_script_package(Game& game, FormId actor, FormId package) {
  // The restart applies only if the package is already current and its goal was met; giving a
  // current package that is still under way does not set ai_reset. The script package is stored
  // before the evaluation.
  ActorEntry& e = actor_entry_mut(game, actor);
  if (e.current_package == package && e.package_goal_met) {
    e.package_goal_met = false;
    e.ai_reset = true;
  }
  e.script_package = package;
  if (live_ai(game)) evaluate_package(game, actor, package);
  else actor_entry_mut(game, actor).current_package = package;
}

// The order is the precedence: an actor that is both talking and fighting reports conversation,
// and one that flees during combat reports fleeing. Only when no special activity applies does the
// package type answer, so callers must handle both kinds of number.
std::optional<std::uint8_t> current_ai_activity(Game& game, FormId actor) {
  if (game.dialogue && game.dialogue->actor == actor) return ACTIVITY_CONVERSATION;
  if (in_queued_conversation(game, actor)) return ACTIVITY_CONVERSATION;
  if (game.flee_states.contains(actor)) return ACTIVITY_FLEEING;
  // Alert is reported by itself; any other level except Normal counts as combat.
  if (const CombatState* c = combat_record(game, actor); c != nullptr && c->state != AwarenessLevel::Normal)
    return c->state == AwarenessLevel::Alert ? ACTIVITY_ALERTED : ACTIVITY_COMBAT;
  if (pair_state_recent(game, actor)) return ACTIVITY_RECENT_PAIR;
  const std::optional<FormId> package = current_package(game, actor);
  if (!package) return std::nullopt;
  const snap::PackageData* record = package_record(game, *package);
  // A package without a record reads as no activity, the same as having no package.
  if (record == nullptr) return std::nullopt;
  return record->package_type.index;
}

// Services need a living actor other than the player, with normal awareness, no queued
// conversation and a current package whose flag offers them.
bool actor_package_flag(Game& game, FormId actor) {
  if (actor == PLAYER_REF) return false;
  const ActorEntry* e = actor_entry(game, actor);
  if (e != nullptr && e->dead) return false;
  if (const CombatState* c = combat_record(game, actor); c != nullptr && c->state != AwarenessLevel::Normal)
    return false;
  if (in_queued_conversation(game, actor)) return false;
  const std::optional<FormId> package = current_package(game, actor);
  const snap::PackageData* record = package ? package_record(game, *package) : nullptr;
  if (record == nullptr || (record->flags & OFFERS_SERVICES) == 0) return false;
  // Looked up again, so that a change to the entries during the calls above cannot leave an old
  // pointer in use.
  e = actor_entry(game, actor);
  // An actor that stands idle without having met its goal offers nothing; one with no entry goes
  // by the package flag alone.
  return !(e != nullptr && activity_code(e) == ACTIVITY_IDLE && !e->package_goal_met);
}

FunctionFamily package_functions() { return BINDINGS; }

}  // namespace ziz::game
