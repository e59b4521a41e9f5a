/*
 * Carries out the script functions on faction membership, reactions between factions, the player's
 * enmity and dispositions. The handlers in BINDINGS take the calling reference and arguments from
 * the call, and ZIZ_TRY hands a bad one back as an error. Membership and dispositions are written
 * to the actor's entry, which overrides the base record; reactions go to the game's forms and
 * enmity to the player's state. Faction lists and relations may be cached, so a handler that
 * changes ranks must then call forget_actor_factions, and one that changes reactions or enmity
 * needs clear_cached_relations.
 */
#include "ziz/game/functions/faction_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// The limit itself counts as friendly: 50 passes and 49.9 does not.
constexpr double FRIEND_DISPOSITION = 50;
constexpr std::uint16_t CHARISMA = 8;

// Truncated and saturated to a signed byte; NaN gives 0.
std::int8_t rank_byte(double x) {
  // For example 3.9 gives 3, 300 gives 127 and -300 gives -128.
  return saturate_cast<std::int8_t>(x);
}

bool non_zero(double x) { return !(x == 0); }  // NaN counts as non-zero

// Leaves any cached faction list as it was; the caller must call forget_actor_factions once its
// writes are done.
void store_rank(Game& game, FormId actor, FormId faction, std::int8_t rank) {
  actor_entry_mut(game, actor).factions.insert_or_assign(faction, rank);
}

CallResult set_rank(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId faction = ZIZ_TRY(arg_form(args, 0));
  // A missing rank joins at 0, which already counts as membership. A negative rank is stored too
  // and means the actor is not in the faction.
  store_rank(game, actor, faction, rank_byte(arg_number_or(args, 1, 0)));
  forget_actor_factions(game, actor);
  return CallValue::num(0);
}

CallResult get_in_faction(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId faction = ZIZ_TRY(arg_form(args, 0));
  // Membership is a rank of 0 or more; leaving a faction is stored as a negative rank, not as an
  // absence.
  return CallValue::yes_no(faction_rank_of(game, actor, faction) >= 0);
}

CallResult get_faction_rank(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId faction = ZIZ_TRY(arg_form(args, 0));
  return CallValue::num(faction_rank_of(game, actor, faction));
}

CallResult remove_from_faction(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // The entry comes first, as the game makes it before the argument is read.
  ActorEntry& entry = actor_entry_mut(game, actor);
  const FormId faction = ZIZ_TRY(arg_form(args, 0));
  // The -1 is stored rather than the key erased, because the entry overrides the base record:
  // without it, an actor whose record gives rank 2 would be a member again.
  entry.factions.insert_or_assign(faction, std::int8_t{-1});
  forget_actor_factions(game, actor);
  return CallValue::num(0);
}

CallResult remove_from_all_factions(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // The list also holds factions that come from the base record, so those get a stored -1 as well.
  // The cached list is dropped once, after the loop.
  for (FormId faction : actor_factions(game, actor)) store_rank(game, actor, faction, -1);
  forget_actor_factions(game, actor);
  return CallValue::num(0);
}

CallResult same_faction(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const std::optional<FormId> other = arg_optional_form(args, 0);
  // A missing or unreadable argument answers 0 without an error, unlike in the other handlers that
  // take a form.
  if (!other) return CallValue::num(0);
  const std::vector<FormId> mine = actor_factions(game, actor);
  const std::vector<FormId> theirs = actor_factions(game, *other);
  // The binary search needs `theirs` in ascending order, so this depends on actor_factions
  // returning a sorted list.
  return CallValue::yes_no(std::ranges::any_of(mine, [&](FormId f) { return std::ranges::binary_search(theirs, f); }));
}

CallResult get_faction_relation(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId other = ZIZ_TRY(arg_form(args, 0));
  // The direction matters: this is the calling actor's relation toward the other, and the reverse
  // can differ after SetAlly or SetEnemy with unequal flags.
  return CallValue::num(static_cast<double>(faction_relation(game, actor, other)));
}

CallResult get_faction_rank_difference(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId faction = ZIZ_TRY(arg_form(args, 0));
  const FormId other = ZIZ_TRY(arg_form(args, 1));
  // Positive when the calling actor ranks higher. Someone who left counts with the stored -1, so
  // rank 0 against a former member gives 0 - (-1) = 1.
  return CallValue::num(faction_rank_of(game, actor, faction) - faction_rank_of(game, other, faction));
}

CallResult get_faction_combat_reaction(Game& game, const ScriptCall&, CallArgs args) {
  const FormId a = ZIZ_TRY(arg_form(args, 0));
  const FormId b = ZIZ_TRY(arg_form(args, 1));
  return CallValue::num(static_cast<double>(faction_reaction(game, a, b)));
}

// SetAlly and SetEnemy: the stored reactions of A toward B and B toward A
// when the flag argument is zero and when it is not.
template <bool Ally>
CallResult set_reactions(Game& game, const ScriptCall&, CallArgs args) {
  const FormId a = ZIZ_TRY(arg_form(args, 0));
  const FormId b = ZIZ_TRY(arg_form(args, 1));
  // Both factions have been read by now, so a bad second one returns before anything is changed. A
  // missing flag counts as zero.
  set_ally_or_enemy(game, a, b, Ally, non_zero(arg_number_or(args, 2, 0)), non_zero(arg_number_or(args, 3, 0)));
  return CallValue::num(0);
}

CallResult get_pc_enemy_of_faction(Game& game, const ScriptCall&, CallArgs args) {
  // Has to run before the set is read, so that the answer reflects alarms that have run out by
  // now.
  expire_crime_alarms(game);
  const FormId faction = ZIZ_TRY(arg_form(args, 0));
  return CallValue::yes_no(game.player.enemy_of.contains(faction));
}

CallResult set_pc_enemy_of_faction(Game& game, const ScriptCall&, CallArgs args) {
  const FormId faction = ZIZ_TRY(arg_form(args, 0));
  const Result<double> flag = arg_number(args, 1);
  // Only a readable 0 ends the enmity. A flag that is missing, not a number or NaN makes the
  // player an enemy, so the function can be called with the faction alone.
  if (flag && *flag == 0) {
    clear_player_enmity(game, faction);
  } else {
    // The queries read enemy_of; enemy_of_script separately keeps that a script was the cause.
    // Both must be set here.
    game.player.enemy_of_script.insert(faction);
    game.player.enemy_of.insert(faction);
  }
  clear_cached_relations(game);
  return CallValue::num(0);
}

CallResult clear_faction_player_enemy_flag(Game& game, const ScriptCall&, CallArgs args) {
  const FormId faction = ZIZ_TRY(arg_form(args, 0));
  clear_player_enmity(game, faction);
  clear_cached_relations(game);
  return CallValue::num(0);
}

CallResult get_actor_faction_player_enemy(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  expire_crime_alarms(game);
  const std::vector<FormId> factions = actor_factions(game, actor);
  return CallValue::yes_no(
      std::ranges::any_of(factions, [&](FormId f) { return game.player.enemy_of.contains(f); }));
}

CallResult get_pc_expelled(Game& game, const ScriptCall&, CallArgs args) {
  // Unlike arg_form, faction_arg also takes a faction's editor id as text, and it refuses a form
  // that is not a faction.
  const FormId faction = ZIZ_TRY(faction_arg(game.data, args));
  return CallValue::yes_no(game.player.expelled_from.contains(faction));
}

CallResult get_disposition(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId target = ZIZ_TRY(arg_form(args, 0));
  return CallValue::num(disposition(game, actor, target));
}

CallResult set_disposition(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId target = ZIZ_TRY(arg_form(args, 0));
  // The value is stored without a clamp: 250 reads back as 250. The range 0 to 100 holds just for
  // dispositions worked out from the base record.
  const double value = ZIZ_TRY(arg_number(args, 1));
  // A disposition the save cannot write is not kept.
  if (const std::optional<double> stored = sim::storable_f64(value))
    actor_entry_mut(game, actor).dispositions.insert_or_assign(target, *stored);
  return CallValue::num(0);
}

CallResult has_friend_disposition(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::yes_no(disposition(game, actor, PLAYER_REF) >= FRIEND_DISPOSITION);
}

// AddToFaction and SetFactionRank share one handler, so setting a rank also joins and joining
// again overwrites the rank.
constexpr std::array BINDINGS{
    FunctionBinding{0x1047, get_in_faction},
    FunctionBinding{0x117f, set_rank},  // AddToFaction
    FunctionBinding{0x1089, set_rank},  // SetFactionRank
    FunctionBinding{0x1180, remove_from_faction},
    FunctionBinding{0x1049, get_faction_rank},
    FunctionBinding{0x1214, remove_from_all_factions},
    FunctionBinding{0x102a, same_faction},
    FunctionBinding{0x11c2, get_faction_relation},
    FunctionBinding{0x103c, get_faction_rank_difference},
    FunctionBinding{0x119b, get_faction_combat_reaction},
    FunctionBinding{0x1079, set_reactions<true>},   // SetAlly
    FunctionBinding{0x1078, set_reactions<false>},  // SetEnemy
    FunctionBinding{0x10c5, get_pc_enemy_of_faction},
    FunctionBinding{0x10c6, set_pc_enemy_of_faction},
    FunctionBinding{0x11c9, clear_faction_player_enemy_flag},
    FunctionBinding{0x11cc, get_actor_faction_player_enemy},
    FunctionBinding{0x10c1, get_pc_expelled},
    FunctionBinding{0x104c, get_disposition},
    FunctionBinding{0x1184, set_disposition},
    FunctionBinding{0x1193, has_friend_disposition},
};

}  // namespace

// All three have to go together, or the player would stay an enemy or keep a recorded cause for an
// enmity that has ended. Cached relations are left alone; both handlers that call this clear them
// afterwards.
void clear_player_enmity(Game& game, FormId faction) {
  game.player.enemy_of.erase(faction);
  game.player.enemy_of_crimes.erase(faction);
  game.player.enemy_of_script.erase(faction);
}

void set_ally_or_enemy(Game& game, FormId a, FormId b, bool ally, bool a_set, bool b_set) {
  // A set flag picks the milder relation: FRIEND instead of ALLY, NEUTRAL instead of ENEMY.
  // SetAlly A B 1 thus stores FRIEND for A toward B and, with the second flag missing, ALLY for B
  // toward A.
  const auto relation = [ally](bool set) {
    if (ally) return set ? reaction::FRIEND : reaction::ALLY;
    return set ? reaction::NEUTRAL : reaction::ENEMY;
  };
  // The key depends on the order of the pair, so each direction is erased by itself.
  game.temp_faction_reactions.erase(faction_pair_key(a, b));
  game.temp_faction_reactions.erase(faction_pair_key(b, a));
  game.forms.faction_reactions[a][b] = relation(a_set);
  game.forms.faction_reactions[b][a] = relation(b_set);
  clear_cached_relations(game);
}

FunctionFamily faction_functions() { return BINDINGS; }

double disposition(Game& game, FormId actor, FormId target) {
  if (const ActorEntry* e = actor_entry(game, actor))
    if (auto it = e->dispositions.find(target); it != e->dispositions.end()) return it->second;
  // Stays 0 when the actor has no base form or no record supplies its base data.
  double base = 0;
  if (const std::optional<FormId> b = resolve_form_id(game, actor))
    if (const snap::ActorBaseData* r = template_source(game, *b, actor, TemplateAspect::BaseData).record)
      base = static_cast<double>(r->disposition_base);
  const Result<double> c = actor_value(game, target, CHARISMA);
  // A Charisma or a multiplier that is no number counts as none was read; an
  // average Charisma shifts nothing, even under an infinite multiplier.
  const double charisma = c && !std::isnan(*c) ? *c : 5.0;
  const double setting = sim::game_setting_f32(game.sim, "fDispTargetCharMult").value_or(10.0f);
  const double mult = std::isnan(setting) ? 10.0 : setting;
  // Runs from -4 to 5, with Charisma 5 as the neutral point. With base 50, Charisma 4 and a
  // multiplier of 10, the lead is -1, the shift -10 and the result 40.
  const double lead = std::clamp(charisma, 1.0, 10.0) - 5;
  const double shift = lead == 0 ? 0.0 : lead * mult;
  // The clamp turns an infinite shift into 0 or 100, but it would let a NaN through, which is why
  // zero times infinity is kept out above. Halves round away from zero.
  return std::round(std::clamp(base + shift, 0.0, 100.0));
}

}  // namespace ziz::game
