// The crime state as scripts read and drive it: alarms, crime counts, the
// last victim, the murderer flag, trespass and its warnings, cell owners,
// alignment and the player's karma reward.

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/ai/crime.hpp"
#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/rules/karma.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

std::pair<std::uint32_t, std::uint32_t> crime_counts(const Game& game, FormId actor) {
  auto it = game.player.crime_counts.find(actor);
  return it == game.player.crime_counts.end() ? std::pair<std::uint32_t, std::uint32_t>{0, 0} : it->second;
}

CallResult get_minor_crime_count(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::num(crime_counts(game, actor).first);
}

CallResult get_major_crime_count(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::num(crime_counts(game, actor).second);
}

CallResult is_pc_a_murderer(Game& game, const ScriptCall&, CallArgs) { return CallValue::yes_no(game.player.murderer); }

CallResult is_actor_a_victim(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::yes_no(game.last_crime_victim == actor);
}

// Warnings are given to the player only: asked about anyone else, none.
CallResult get_trespass_warning_level(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  if (auto who = arg_optional_form(args, 0); who && *who != PLAYER_REF) return ZERO;
  const auto count = [&](const std::map<FormId, TrespassWarning>& m) {
    auto it = m.find(actor);
    return it == m.end() ? 0u : it->second.count;
  };
  return CallValue::num(std::max(count(game.trespass_warnings), count(game.trespass_warnings_built)));
}

// The player's karma moves through the one bounded change the crime rules use.
CallResult reward_karma(Game& game, const ScriptCall&, CallArgs args) {
  const double amount = ZIZ_TRY(arg_number(args, 0));
  change_karma(game, amount, "a script (RewardKarma)");
  return CallValue::num(0);
}

// Alarms lapse before they are asked about, so a cooled-down alarm reads off.
CallResult get_alarmed(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  expire_crime_alarms(game);
  return CallValue::yes_no(is_alarmed(game, actor));
}

// The actor's own alarm only; a hostile faction does not count here.
CallResult get_actor_crime_player_enemy(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  expire_crime_alarms(game);
  return CallValue::yes_no(game.player.crime_enemies.contains(actor));
}

// Only the player trespasses.
CallResult is_trespassing(Game& game, const ScriptCall& call, CallArgs) {
  if (const auto ref = calling_ref(call); ref && *ref != PLAYER_REF) return ZERO;
  return CallValue::yes_no(trespass_state(game).has_value());
}

CallResult get_is_alignment(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // Good, Neutral, Evil, Very Good, Very Evil.
  constexpr KarmaLevel LEVELS[] = {KarmaLevel::Good, KarmaLevel::Neutral, KarmaLevel::Evil, KarmaLevel::VeryGood,
                                   KarmaLevel::VeryEvil};
  const std::uint16_t code = ZIZ_TRY(arg_code(args, 0));
  if (code >= std::size(LEVELS)) return fail_text("unknown alignment code");
  return CallValue::yes_no(karma_level(game, actor) == LEVELS[code]);
}

// The owner asked about is the player's base when none (or the player) is
// given, and a placed reference stands for its base.
CallResult is_cell_owner(Game& game, const ScriptCall&, CallArgs args) {
  const FormId cell = ZIZ_TRY(arg_form(args, 0));
  FormId owner = arg_optional_form(args, 1).value_or(PLAYER_BASE);
  if (owner == PLAYER_REF) owner = PLAYER_BASE;
  else if (game.sim.world_data != nullptr && game.sim.world_data->placed_ref(owner) != nullptr)
    owner = resolve_form_id(game, owner).value_or(owner);
  const std::optional<Ownership> o = cell_owner(game, cell);
  return CallValue::yes_no(o && o->owner == owner);
}

// Any rank in an owning faction lets its members count as at home.
CallResult is_in_my_owned_cell(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = calling_ref(call).value_or(PLAYER_REF);
  std::optional<FormId> cell;
  if (const sim::RefState* live = game.sim.live_ref(actor)) cell = live->cell;
  else if (game.sim.world_data != nullptr)
    if (const snap::PlacedRef* p = game.sim.world_data->placed_ref(actor)) cell = p->cell();
  if (!cell) return ZERO;
  const std::optional<Ownership> o = cell_owner(game, *cell);
  return CallValue::yes_no(o && is_owner_side(game, actor, o->owner));
}

std::string id_or(std::optional<FormId> id, std::string_view none) {
  return id ? fmt::format("0x{:08X}", *id) : std::string(none);
}

// The faction's first member that is present and alive, walking every
// placed actor so that the report counts them all.
std::optional<FormId> faction_victim(Game& game, std::optional<FormId> caller, FormId faction) {
  std::optional<FormId> victim;
  std::uint64_t alive = 0, absent = 0, dead = 0;
  if (game.sim.world_data != nullptr)
    for (const auto& [id, placed] : game.sim.world_data->refs) {
      if (placed.signature != snap::Signature{'A', 'C', 'H', 'R'} && placed.signature != snap::Signature{'A', 'C', 'R', 'E'})
        continue;
      if (faction_rank_of(game, id, faction) < 0) continue;
      if (!ref_is_enabled(game, id)) {
        ++absent;
      } else if (const ActorEntry* e = actor_entry(game, id); e != nullptr && e->dead) {
        ++dead;
      } else {
        ++alive;
        if (!victim) victim = id;
      }
    }
  if (log::enabled())
    log::info("ziz_game::crime",
              fmt::format("assault alarm: faction {} from {}: victim {}; {} member(s) present and alive, {} not "
                          "present, {} dead",
                          id_or(faction, ""), id_or(caller, "no caller"), id_or(victim, "none"), alive, absent, dead));
  record_event(game, event::AssaultAlarm{caller, faction, victim, alive, absent, dead});
  return victim;
}

// The victim turns on the player and cries out each time, even when it was
// alarmed already.
void raise_assault_alarm(Game& game, FormId victim) {
  ++game.player.crime_counts[victim].second;
  game.last_crime_victim = victim;
  raise_crime_alarm(game, victim, CrimeKind::Assault);
  say_detection_topic(game, victim, PLAYER_REF, "Assault");
  game.crime_log.emplace_back(CrimeRecord{{}, {victim}, victim, CrimeKind::Assault});
}

// The victim is the first argument, else the calling reference, else the
// first member of the faction named second.
CallResult send_assault_alarm(Game& game, const ScriptCall& call, CallArgs args) {
  std::optional<FormId> caller = calling_ref(call);
  if (caller == PLAYER_REF) caller.reset();
  if (const auto first = arg_optional_form(args, 0); first && *first != PLAYER_REF) {
    raise_assault_alarm(game, *first);
    return ZERO;
  }
  if (args.size() < 2) {
    if (!caller) return fail_text("no victim");
    raise_assault_alarm(game, *caller);
    return ZERO;
  }
  const std::optional<FormId> faction = arg_optional_form(args, 1);
  if (!faction) {
    log::info("ziz_game::crime", "assault alarm: faction parameter is no form; no victim");
    record_event(game, event::AssaultAlarm{caller, std::nullopt, std::nullopt, 0, 0, 0});
    return ZERO;
  }
  if (const std::optional<FormId> victim = faction_victim(game, caller, *faction)) raise_assault_alarm(game, *victim);
  return ZERO;
}

CallResult send_trespass_alarm(Game& game, const ScriptCall& call, CallArgs args) {
  std::optional<FormId> actor = arg_optional_form(args, 0);
  if (!actor || *actor == PLAYER_REF) actor = calling_ref(call);
  if (!actor || *actor == PLAYER_REF) return fail_text("no actor to report to");
  ++game.player.crime_counts[*actor].first;
  game.last_crime_victim = actor;
  const bool newly = raise_crime_alarm(game, *actor, CrimeKind::Trespass);
  game.crime_log.emplace_back(
      CrimeRecord{{*actor}, newly ? std::vector<FormId>{*actor} : std::vector<FormId>{}, actor, CrimeKind::Trespass});
  return ZERO;
}

constexpr FunctionBinding CRIME_FUNCTIONS[] = {
    {0x1204, reward_karma},
    {0x1074, get_minor_crime_count},
    {0x1075, get_major_crime_count},
    {0x10B0, is_pc_a_murderer},
    {0x113A, is_actor_a_victim},
    {0x1090, get_trespass_warning_level},
    {0x103D, get_alarmed},
    {0x11CB, get_actor_crime_player_enemy},
    {0x1091, is_trespassing},
    {0x11DA, get_is_alignment},
    {0x1118, is_cell_owner},
    {0x1092, is_in_my_owned_cell},
    {0x105F, send_assault_alarm},
    {0x115C, send_trespass_alarm},
};

}  // namespace

FunctionFamily crime_functions() { return CRIME_FUNCTIONS; }

}  // namespace ziz::game
