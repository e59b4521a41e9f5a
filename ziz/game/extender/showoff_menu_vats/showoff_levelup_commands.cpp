/*
 * Answers a set of script commands by looking the lower-cased name up in one table and running the
 * function listed beside it. The small functions near the end unpack the receiver and arguments,
 * refuse a missing receiver where one is needed, and turn the outcome into a number, text,
 * reference or failure. The longer ones before them do the work on the shared Game state. Menu
 * commands leave a request, points and a page in that state for others to read, and the page and
 * points commands answer from it while the level-up menu is open.
 */
#include "ziz/game/extender/showoff_menu_vats/showoff_levelup_commands.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/bulk_transfers.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/actors/reference_creation.hpp"
#include "ziz/game/actors/spell_functions.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/ai/relations.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/extender/jip_shared/actor_lookups.hpp"
#include "ziz/game/extender/showoff4/item_services.hpp"
#include "ziz/game/extender/showoff_menu_vats/showoff_rules.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/functions/reference_cells.hpp"
#include "ziz/game/functions/rest.hpp"
#include "ziz/game/ir/positive_actor_value.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/experience.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

// The weapon form priced when no weapon is given and the player has none equipped. It is also kept
// from using an action-point override of its own.
constexpr FormId UNARMED = 0x1F4;
constexpr FormId GAME_HOUR_GLOBAL = 0x38;
// Menu numbers as game.menu holds them. The barter number decides whether item prices apply, and
// the level-up number whether the page and points commands answer.
constexpr std::uint16_t BARTER_MENU = 1053;
constexpr std::uint16_t LEVEL_UP_MENU = 1027;
constexpr std::size_t LOOKING_CONTROL = 4;  // DisablePlayerControls' looking switch
constexpr std::uint8_t EP_CALCULATE_AP_COST = 40;  // of a weapon attack

// One row of the cost table: the game setting that holds the cost, and the cost used when the game
// has no such setting.
struct ApCostSetting {
  std::string_view name;
  float fallback;
};
// By weapon animation type 0 to 13; any other type costs as a rifle.
constexpr std::array<ApCostSetting, 14> AP_COST_SETTINGS{{
    {"fActionPointsAttackUnarmed", 22},      {"fActionPointsAttackOneHandMelee", 15},
    {"fActionPointsAttackTwoHandMelee", 30}, {"fActionPointsAttackPistol", 20},
    {"fActionPointsAttackPistol", 20},       {"fActionPointsAttackRifle", 25},
    {"fActionPointsAttackRifle", 25},        {"fActionPointsAttackRifle", 25},
    {"fActionPointsAttackHandle", 20},       {"fActionPointsAttackLauncher", 40},
    {"fActionPointsAttackGrenade", 35},      {"fActionPointsAttackMine", 10},
    {"fActionPointsAttackMine", 10},         {"fActionPointsAttackGrenade", 35},
}};

using answers::number, answers::reference;

// Gives null both for an argument that was not passed and for one that is not a number, so callers
// treat the two alike. The pointer reaches into args and is good for as long as those values are.
const double* arg_num(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
  return n ? &n->value : nullptr;
}
// A missing argument is not zero here. Callers that test for "not zero" therefore treat an option
// left out as switched on, and a script has to pass a plain 0 to turn it off.
bool arg_is_zero(std::span<const ScriptValue> args, std::size_t i) {
  const double* n = arg_num(args, i);
  return n && *n == 0;
}
// Empty text counts as no text, so a title passed as "" ends up the same as one left out.
std::optional<std::string> arg_text(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue::Str* t = i < args.size() ? args[i].as_str() : nullptr;
  return t && !t->text.empty() ? std::optional(t->text) : std::nullopt;
}
// A count argument: a number truncated into 32 bits, unless it is negative.
std::optional<std::int32_t> arg_count(std::span<const ScriptValue> args, std::size_t i) {
  // The sign is tested after truncation, so -0.5 becomes 0 and is accepted, while -5 gives nothing
  // and lets the caller work out its own count.
  const double* n = arg_num(args, i);
  if (!n) return std::nullopt;
  const std::int32_t count = saturate_cast<std::int32_t>(*n);
  return count >= 0 ? std::optional(count) : std::nullopt;
}

// A true number argument: a number other than 0, NaN included.
bool value_truthy_number(const ScriptValue& v) {
  const ScriptValue::Num* n = v.as_num();
  return n && n->value != 0;
}

using readers::integer_arg;

// Works in three steps: choose the weapon, find a base cost for the kind of attack, then let the
// player's perks change that base. The first argument is the kind, the second the weapon.
double attack_ap_cost(Game& game, std::span<const ScriptValue> args) {
  FormId weapon = UNARMED;
  // A weapon passed by the script wins over the equipped one, and bare hands are what is left when
  // there is neither.
  if (const std::optional<FormId> given = arg_form_id(args, 1)) weapon = *given;
  else if (const std::optional<FormId> equipped = has_equipped_weapon(game, PLAYER_REF)) weapon = *equipped;
  const std::optional<double> type_field = form_field_plain_number(game, weapon, "DNAM", "animation_type");
  // A weapon without an animation type is priced as type 0, the unarmed row.
  const std::int64_t type = type_field ? saturate_cast<std::int64_t>(*type_field) : 0;
  const std::optional<std::int64_t> kind = integer_arg(args, 0);
  double base = 0;
  // This kind is free, and returning here keeps the perks from adding anything to it.
  if (kind == 2) return 0;
  if (kind == 1) {
    // Only types 1 and 2, the two melee rows of the table, have this kind of attack. A pistol of
    // type 3 costs 0 here even when its VATS data holds a cost.
    if (type != 1 && type != 2) return 0;
    const std::optional<double> vats = form_field_plain_number(game, weapon, "VATS", "ap");
    base = vats && *vats > 0 ? *vats : 0;
  } else {
    const std::optional<double> flags2 = form_field_plain_number(game, weapon, "DNAM", "flags2");
    const std::optional<double> override_ap = form_field_plain_number(game, weapon, "DNAM", "override_action_points");
    // Bit 8 of flags2 says that the weapon brings its own cost. With flags2 at 24 (8 + 16) the
    // test still holds, and an override of 0 is then used as it is and does not fall back to the
    // table.
    if (weapon != UNARMED && flags2 && (flags_u64(*flags2) & 8) != 0 && override_ap) {
      base = *override_ap;
    } else {
      // The range test comes before the index, since the type is read from form data and may be
      // any number. Type 20 takes row 5, the rifle's.
      const ApCostSetting& row = type >= 0 && type < 14 ? AP_COST_SETTINGS[static_cast<std::size_t>(type)]
                                                        : AP_COST_SETTINGS[5];
      base = sim::game_setting_f32(game.sim, row.name).value_or(row.fallback);
    }
  }
  // Written as "not above 0" so that NaN is caught as well. A free attack leaves here, before a
  // perk that adds points could give it a cost.
  if (!(base > 0)) return 0;
  // The perk conditions are checked against this weapon, not against whatever the player happens
  // to hold.
  const std::optional<FormId> filter[] = {weapon};
  const double cost = perk_entry_point_value(game, PLAYER_REF, EP_CALCULATE_AP_COST, filter, std::nullopt, base).value;
  // Perks can push the sum under zero: a base of 19 with a perk of -50 gives -31, which is
  // answered as 0.
  return std::isnan(cost) ? 0 : std::max(cost, 0.0);
}

// Placed items keep their condition and mods; an item in an inventory (its
// temporary reference) may also be bought or sold at the barter price.
double item_value(Game& game, FormId receiver, std::span<const ScriptValue> args) {
  // First finds out which base form is meant and in what state it is, then applies condition, mods
  // and barter factor in that order. The answer is -1 when no base form or no value is found.
  FormId item = 0;
  std::optional<StackCondition> stack;
  std::optional<std::uint8_t> barter_side;
  // Temporary inventory references are tried first, because they stand for an owner and a form and
  // not for an object placed in the world.
  if (const auto held = temp_inventory_pair(game, receiver)) {
    const auto [owner, base] = *held;
    item = base;
    // An owner without live state leaves the stack empty, and the item is then valued with the
    // default StackCondition further down.
    if (const sim::RefState* live = game.sim.live_ref(owner)) stack = inventory_stack_condition(item, *live);
    // Side 1 is the player selling and side 0 the player buying. The same number indexes the
    // override and factor pairs, so the two orders have to stay in step.
    barter_side = owner == PLAYER_REF ? 1 : 0;
  } else {
    const std::optional<FormId> base = resolve_form_id(game, receiver);
    if (!base) return -1;
    item = *base;
    // Live state goes before the placed record, since it holds what has changed during play. The
    // placed record supplies a health but no mods, hence the 0.
    if (const sim::RefState* live = game.sim.live_ref(receiver))
      stack = StackCondition{live->extra.condition.has_value(), live->extra.condition.value_or(0), live->extra.mods};
    else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(receiver))
      stack = StackCondition{placed->extras->health.has_value(), placed->extras->health.value_or(0), 0};
  }
  const snap::BaseItem* data = sim::base_data(game.sim, item);
  if (!data) return -1;
  double value = 0;
  // A value set while the game runs replaces the one in the base data, and it also gives a value
  // to a form whose data has none.
  if (auto it = game.forms.item_values.find(item); it != game.forms.item_values.end()) value = it->second;
  else if (data->value) value = *data->value;
  else return -1;
  const StackCondition held = stack.value_or(StackCondition{});
  // A base health of at least 1 puts the item on the condition curve even when this stack has no
  // health of its own. Without one, such an item keeps its plain value.
  const bool force = sim::base_health_of(game.sim, item).value_or(0) >= 1;
  value = item_condition_value(game, value, held.has_health, held.health, force);
  // Mods are added after the condition step, so wear does not lower their worth, but before the
  // barter factor, which scales both. The mods are looked up on the form that a clone was made
  // from.
  value += sim::weapon_mods_value(*game.sim.sim, clone_source(game, item), held.mods);
  if (barter_side && !args.empty() && value_truthy_number(args[0]) && menu_mode(game, BARTER_MENU)) {
    // A factor the barter commands set wins over the menu's own.
    if (const std::optional<double> set = game.barter_factor_overrides[*barter_side]) value *= *set;
    else if (game.barter_factors) value *= (*game.barter_factors)[*barter_side];
    else value *= barter_price_factor(game, *barter_side);
  }
  // Rounded once, at the end. A pistol worth 99.93 with a mod worth 7, sold at 0.9, gives 96.2 and
  // is answered as 96.
  return std::round(value);
}

// True when the actor has a recorded hit with a real location; a negative location counts as no
// hit. Nothing is changed here, only the answer is worked out.
bool hit_reaction(Game& game, FormId actor, std::span<const ScriptValue> args) {
  const ActorEntry* entry = actor_entry(game, actor);
  if (!entry || !entry->last_hit || entry->last_hit->location < 0) return false;
  // The immunity check is made only when the script asks for it with a nonzero first argument. If
  // the actor value's name is not recognised, the check is skipped and the hit counts.
  if (!args.empty() && value_truthy_number(args[0]))
    if (const Result<std::uint16_t> code = parse_actor_value(game, "IgnoreCrippledLimbs")) {
      // any_actor_value_positive works on a span of optional codes, so the single code is first
      // put into an array that outlives the call.
      const std::array<std::optional<std::uint16_t>, 1> codes{*code};
      std::span<const std::optional<std::uint16_t>> cursor(codes);
      if (any_actor_value_positive(cursor, [&](std::uint16_t c) { return actor_value(game, actor, c); })) return false;
    }
  return true;
}

// KillActor on every enabled hostile near the player, the killer named
// when given; the first failure stops the walk.
CommandResult kill_all_hostiles(Game& game, std::span<const ScriptValue> args) {
  // Built once and handed to each kill. It stays empty when no killer is named, so KillActor then
  // runs without arguments.
  std::vector<std::string> kill_args;
  if (const std::optional<FormId> killer = arg_form_id(args, 0)) kill_args = form_id_text_args(*killer);
  for (FormId actor : loaded_actors(game)) {
    if (actor == PLAYER_REF) continue;
    // Teammates are passed over before hostility is looked at, so one that has turned on the
    // player is still spared.
    if (is_teammate(game, actor)) continue;
    if (!ref_is_enabled(game, actor) || !is_hostile_to_player(game, actor)) continue;
    const auto killed = run_vanilla_command_by_name(game, actor, "KillActor", kill_args, "KillAllHostiles");
    // The error text of the failing kill becomes the answer. Actors later in the walk are left as
    // they are.
    if (!killed) return CommandResult{CommandResult::Failed{killed.error().message}};
  }
  return number(0);
}

// Needs three things at once: a scope in use, a weapon whose scope has night vision, and a night
// hour.
bool night_vision_active(Game& game, const CommandContext& context) {
  // Goes through the command dispatcher by name, so whichever module owns that command answers it.
  // Any result other than a nonzero number means no scope.
  const CommandResult scope = call_function_by_name(game, context, "getpcusingscope", false, 0, {});
  const ScriptValue* v = std::get_if<ScriptValue>(&scope.v);
  if (!v || !value_truthy_number(*v)) return false;
  const std::optional<FormId> weapon = has_equipped_weapon(game, PLAYER_REF);
  if (!weapon || !scope_has_night_vision(game, *weapon)) return false;
  const auto hour = sim::global_value(game.sim, GAME_HOUR_GLOBAL);
  // A missing hour is taken as noon, which falls outside the night.
  const double h = hour ? *hour : 12;
  // The night crosses midnight, so the two tests are joined with "or": 20 and 5.9 are night, 6 and
  // 19.9 are not.
  return h >= 20 || h < 6;
}

// Without a receiver, or with an argument that names no form, the count is 0 rather than an error.
double spell_usage(const Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<FormId> spell = arg_form_id(args, 0);
  if (!spell || !receiver) return 0;
  return spell_usage_count(game, *receiver, *spell);
}

// Decides by exclusion: teammates, things that are not placed actors, and holders of a weapon
// above type 2 are refused. Everyone else, the unarmed included, gets true.
bool recoil_anim(Game& game, FormId actor) {
  // The player skips the placed-actor test and goes straight to the teammate and weapon tests.
  if (actor != PLAYER_REF) {
    const snap::PlacedRef* placed = game.sim.world_data->placed_ref(actor);
    if (!placed || !placed->is_actor()) return false;
  }
  if (is_teammate(game, actor)) return false;
  const std::optional<FormId> weapon = has_equipped_weapon(game, actor);
  if (!weapon) return true;
  const std::optional<double> type = form_field_plain_number(game, *weapon, "DNAM", "animation_type");
  // A weapon with no known type is treated like the unarmed and melee types 0 to 2 and answers
  // true.
  return !(type && *type > 2);
}

// ---- the level-up and pause menus ----

std::int32_t level_of_player(const Game& game) {
  return static_cast<std::int32_t>(player_level(game));
}

bool level_up_open(const Game& game) { return menu_mode(game, LEVEL_UP_MENU); }

// Opens the level-up menu on its skill page. Answers 1 when the menu was opened, and 0 when it was
// refused with nothing changed.
CommandResult show_skills_menu(Game& game, std::span<const ScriptValue> args) {
  // Any open menu refuses the request, the level-up menu included. The perk page is less strict
  // and may follow while that menu is open.
  if (game.menu) return number(0);
  const std::optional<std::int32_t> given = arg_count(args, 0);
  // A count of 0 from the script is kept as 0. A missing or negative count is replaced by the
  // points worked out for the player's level.
  const std::int32_t count = given ? *given : level_up_skill_points(game, level_of_player(game));
  // A second argument of 0 means "do not show with nothing to spend". With (0, 0) the menu stays
  // shut, with a lone 0 it opens without points, and with (-5, 0) the worked-out count decides.
  if (args.size() >= 2 && count < 1 && arg_is_zero(args, 1)) return number(0);
  LevelUpMenu& menu = game.level_up_menu;
  // The last field tells the two requests apart: false asks for skills, true for perks.
  menu.request = LevelUpMenuRequest{arg_text(args, 2), count, false};
  // All four numbers are written, so none is left over from an earlier opening. level_up_points
  // reads them back by index.
  menu.points = {count, 0, 0, 0};
  menu.page_set = true;
  menu.page = 0;
  open_menu(game, LEVEL_UP_MENU);
  return number(1);
}

// Opens the level-up menu on its perk page, provided the player has at least one perk to take.
// Points worked out to be 0 do not stop it.
CommandResult show_perk_menu(Game& game, std::span<const ScriptValue> args) {
  const std::int32_t level = level_of_player(game);
  const PerkOffer offer = offered_perks(game, level);
  if (std::ranges::none_of(offer.eligible, [](bool b) { return b; })) return number(0);
  if (game.menu && *game.menu != LEVEL_UP_MENU) return number(0);
  std::int32_t count = 0;
  // A count from the script is used as it is, 0 included; a missing or negative one falls back to
  // the rule by level.
  if (const std::optional<std::int32_t> given = arg_count(args, 0)) {
    count = *given;
  } else {
    const std::optional<float> setting = sim::game_setting_f32(game.sim, "iLevelsPerPerk");
    const std::int32_t every = setting ? saturate_cast<std::int32_t>(*setting) : 2;
    // The test for at least 1 comes first because a remainder by 0 is undefined. With two levels
    // per perk, level 6 offers one perk and level 7 none.
    count = every >= 1 && level % every == 0 ? 1 : 0;
  }
  LevelUpMenu& menu = game.level_up_menu;
  menu.request = LevelUpMenuRequest{arg_text(args, 1), count, true};
  // The perk count travels in the request alone; the four stored points start from 0 on this page.
  menu.points = {0, 0, 0, 0};
  menu.page_set = true;
  menu.page = 1;
  open_menu(game, LEVEL_UP_MENU);
  return number(1);
}

// Records a wish for another page and leaves the shown page as it is, so the getter keeps
// answering the old page until the pending one is taken up.
CommandResult set_level_up_page(Game& game, std::span<const ScriptValue> args) {
  const double* n = arg_num(args, 0);
  // A missing argument becomes -1, which the range test below turns away.
  const double page = n ? *n : -1;
  // The range test is negated so that NaN fails it too. Fractions such as 1.5 are refused, not
  // rounded, so the cast that follows is exact.
  if (!level_up_open(game) || !(page >= 0 && page <= 2) || page != std::trunc(page)) return number(0);
  const auto p = saturate_cast<std::uint8_t>(page);
  LevelUpMenu& menu = game.level_up_menu;
  // The page already on show is not a change and answers 0, leaving an earlier pending page in
  // place.
  if (menu.page_set && menu.page == p) return number(0);
  menu.pending_page_set = true;
  menu.pending_page = p;
  return number(1);
}

CommandResult level_up_points(const Game& game, std::span<const ScriptValue> args) {
  if (!level_up_open(game)) return number(-1);
  // The two switches form an index from 0 to 3: the first adds 2, the second adds 1. So (0, 1)
  // reads entry 1 and (1, 1) reads entry 3.
  const std::size_t i = (!args.empty() && value_truthy_number(args[0]) ? 2 : 0) +
                        (args.size() >= 2 && value_truthy_number(args[1]) ? 1 : 0);
  return number(game.level_up_menu.points[i]);
}

CommandResult show_pause_menu(Game& game, std::span<const ScriptValue> args) {
  const double* n = arg_num(args, 0);
  const double page = n ? std::trunc(*n) : 0;  // 4.9 asks for page 4
  // A page outside 0 to 4, or NaN, which fails both comparisons, asks for page 0.
  game.pause_menu_request.page = page >= 0 && page <= 4 ? saturate_cast<std::uint8_t>(page) : 0;
  // The counter goes up with each request, so asking twice for the same page can still be told
  // from asking once.
  ++game.pause_menu_request.count;
  return number(0);
}

// ---- switches and reference tables ----

CommandResult set_tracer_override(Game& game, std::span<const ScriptValue> args) {
  // The stored value 2 means "no override" and is shown to scripts as -1. The old state is read
  // first, because it is the answer whether or not the argument changes anything.
  const std::uint8_t before = game.tracer_chance_override;
  if (const double* n = arg_num(args, 0)) {
    // Only -1, 0 and 1 are taken. Other numbers, such as 0.5, and a missing argument leave the
    // setting alone, which makes a call without arguments a plain query.
    if (*n == -1) game.tracer_chance_override = 2;
    else if (*n == 0 || *n == 1) game.tracer_chance_override = saturate_cast<std::uint8_t>(*n);
  }
  return number(before == 2 ? -1 : before);
}

CommandResult set_explosion_radius(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  ExplosionRef* entry = receiver ? explosion_ref_entry(game, *receiver) : nullptr;
  // Only explosions already in the table can be changed; a reference without an entry gets 0 and
  // no entry is made.
  if (!entry) return number(0);
  const double* n = arg_num(args, 0);
  // NaN is not below 0 and stays NaN.
  entry->radius = n ? static_cast<float>(*n < 0 ? 0.0 : *n) : 0.0f;
  return number(1);
}

CommandResult set_explosion_source(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  ExplosionRef* entry = receiver ? explosion_ref_entry(game, *receiver) : nullptr;
  if (!entry) return number(0);
  // An argument that names no form clears the source, and the call still answers 1.
  entry->source = arg_form_id(args, 0);
  return number(1);
}

bool projectile_stuck(const Game& game, std::optional<FormId> receiver) {
  if (!receiver) return false;
  auto it = game.projectile_impacts.find(*receiver);
  // An entry without a value is a known projectile that has stuck in nothing, so being in the
  // table is not enough.
  return it != game.projectile_impacts.end() && it->second.has_value();
}

CommandResult highlight(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (!receiver) return number(0);
  // Hidden actors are refused unless the first argument is a plain 0. Leaving it out keeps the
  // check.
  if (!arg_is_zero(args, 0) && is_invisible_to_player(game, *receiver, hiding_actor_value_codes(game))) return number(0);
  // The list keeps one entry for each reference, in the order they were first added.
  if (std::ranges::find(game.highlighted_refs, *receiver) == game.highlighted_refs.end())
    game.highlighted_refs.push_back(*receiver);
  // Done even when the reference was in the list already, so a repeated call can make it the
  // latest one. A second argument of 0 prevents that.
  if (!arg_is_zero(args, 1)) game.last_highlighted_ref = *receiver;
  return number(1);
}

// Translates the script's arguments into one request for move_typed_items, which does the moving.
// The arguments are, in order, flags, item type, target and a list of forms to leave behind.
CommandResult remove_all_items(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (!receiver) return number(0);
  TypedMoveRequest request;
  if (const std::optional<FormId> list = arg_form_id(args, 3)) {
    std::optional<std::vector<FormId>> kept = paid_form_list_members(game, *list);
    // The list is read before anything is moved, so a list that cannot be had ends the call with
    // the inventory untouched.
    if (!kept) return number(0);
    request.exceptions = std::move(*kept);
  }
  request.target = arg_form_id(args, 2);
  const double* type = args.size() >= 2 ? arg_num(args, 1) : nullptr;
  // No usable type means -1, the same value that a script passes to ask for no particular type.
  request.type = type ? saturate_cast<std::int32_t>(*type) : -1;
  const double* flags = arg_num(args, 0);
  const std::int64_t bits = flags ? saturate_cast<std::int64_t>(*flags) : 0;
  // Each low bit of the first argument is one switch, and they can be added together: 5 (4 + 1)
  // sets keep_owner and include_player_quest_items and leaves the other two off.
  request.keep_owner = (bits & 1) != 0;
  request.hidden = (bits & 2) != 0;
  request.include_player_quest_items = (bits & 4) != 0;
  request.include_held_back = (bits & 8) != 0;
  if (const Result<void> moved = move_typed_items(game, *receiver, request); !moved)
    return CommandResult{CommandResult::Failed{moved.error().message}};
  return number(1);
}

// ---- combat actors, VATS and placement ----

bool hidden_from(Game& game, FormId receiver, FormId candidate, const HidingCodes& codes) {
  // For the player the test goes through is_invisible_to_player; for any other receiver the
  // candidate's actor values decide.
  if (receiver == PLAYER_REF) return is_invisible_to_player(game, candidate, codes);
  return hidden_by_actor_values(game, candidate, codes);
}

// Flag 1 counts allies fighting the receiver's foes, flag 2 the foes
// themselves; flag 4 leaves out the hidden, flag 8 keeps only actors the
// receiver stands in pair state 2 with.
double combat_actor_count(Game& game, FormId receiver, std::span<const ScriptValue> args) {
  const double* range_arg = arg_num(args, 0);
  const double range = range_arg ? *range_arg : 0;
  const double* flags_arg = arg_num(args, 1);
  std::int64_t flags = flags_arg ? saturate_cast<std::int64_t>(*flags_arg) : 0;
  // Flags of 0, and a missing argument with them, mean both sides (1 + 2). Passing 4 or 8 alone
  // therefore counts nobody, since neither side is then asked for.
  if (flags == 0) flags = 3;
  // The receiver's targets and the hiding codes stay the same through the walk, so they are
  // fetched once and not for each candidate.
  const std::vector<FormId> targets = combat_targets(game, receiver);
  const auto is_target = [&](FormId a) { return std::ranges::find(targets, a) != targets.end(); };
  const HidingCodes hiding = hiding_actor_value_codes(game);
  std::set<FormId> candidates = loaded_actors(game);
  // The player is put in by hand, as a possible fighter on either side. The set keeps the count
  // right if the player is there already.
  candidates.insert(PLAYER_REF);
  double count = 0;
  for (FormId candidate : candidates) {
    if (candidate == receiver) continue;
    if (is_teammate(game, candidate)) continue;
    // A range of 0, a negative one or NaN sets no limit.
    if (range > 0) {
      const std::optional<double> distance = ref_position_check(game, receiver, candidate);
      if (!distance || !(*distance <= range)) continue;  // a distance that is no number is within no range
    }
    bool accepted = false;
    // A foe is judged by flag 2 alone. It is not looked at again as an ally, even if it also
    // fights one of the receiver's other foes.
    if (is_target(candidate)) {
      accepted = (flags & 2) != 0;
    } else {
      for (FormId t : combat_targets(game, candidate)) {
        if (!is_target(t)) continue;
        // An ally shares a target with the receiver and does not stand in relation 1 to it. The
        // answer is the same for each shared target, so the loop stops at the first.
        accepted = (flags & 1) != 0 && combat_relation(game, candidate, receiver) != 1;
        break;
      }
    }
    if (!accepted) continue;
    if ((flags & 4) != 0 && hidden_from(game, receiver, candidate, hiding)) continue;
    if ((flags & 8) != 0) {
      auto it = game.pair_states.find(FormPair{receiver, candidate});
      // A pair that was never recorded counts as not being in state 2.
      if (it == game.pair_states.end() || it->second.state != 2) continue;
    }
    ++count;
  }
  return count;
}

bool vats_targetable(const Game& game, FormId ref) {
  const auto enabled = sim::ref_enabled(game.sim, ref);
  // Both enabled checks have to pass, and a reference the world does not know fails at the first
  // one.
  if (!enabled || !*enabled || !ref_is_enabled(game, ref)) return false;
  const bool teammate = is_teammate(game, ref);
  // The player is settled here, without the loaded-cell test that placed actors go through.
  if (ref == PLAYER_REF) return !teammate;
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref); placed && placed->is_actor())
    return !teammate && in_loaded_cell(game, ref);
  // What is left is not a placed actor; ref_vats_targetable decides, and teammate standing plays
  // no part.
  return ref_vats_targetable(game, ref);
}

// A distance that is NaN counts as not given, so the clamp bounds never
// cross and the placement point is a number.
float distance_arg(std::span<const ScriptValue> args, std::size_t i, float fallback) {
  const double* n = arg_num(args, i);
  return n && !std::isnan(*n) ? static_cast<float>(*n) : fallback;
}

// Works out one point along the aim ray and places the new references there, unrotated and in the
// player's cell. Answers the last reference made, or reference 0 when nothing could be done.
CommandResult place_at_reticle_alt(Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> base = arg_form_id(args, 0);
  if (!base) return reference(0);
  const double* count_arg = arg_num(args, 1);
  // At least one is placed: 0, -3 and NaN all become 1.
  const std::int32_t count =
      count_arg && !std::isnan(*count_arg) ? saturate_cast<std::int32_t>(std::max(*count_arg, 1.0)) : 1;
  const float minimum = distance_arg(args, 2, 0);
  const float maximum = distance_arg(args, 3, 50000);
  if (!game.aim_ray) return reference(0);
  const AimRay& ray = *game.aim_ray;
  // The minimum is first lowered to the maximum, then both are raised to at least 0. That keeps
  // low at or under high, as std::clamp requires. A minimum of 500 with a maximum of 300 gives 300
  // for both.
  const float low = std::max(std::min(minimum, maximum), 0.0f);
  const float high = std::max(maximum, 0.0f);
  // A ray that hit nothing counts as hitting at the maximum distance.
  const float distance = std::clamp(ray.hit_distance.value_or(maximum), low, high);
  std::array<float, 3> pos{};
  for (std::size_t k = 0; k < 3; ++k) pos[k] = ray.origin[k] + ray.direction[k] * distance;
  // Splits the count into a number of references and a stack size for each. Four of an item that
  // stacks become one reference of 4, while four rocks become four references.
  const auto made = creations(game, *base, count, "placeatreticlealt");
  // The whole number is paid for before the first one is placed, so a run that cannot afford it
  // leaves nothing behind.
  if (!made || !pay_for_references(game, static_cast<std::uint64_t>(made->first))) return reference(0);
  const std::optional<FormId> cell = reference_cell(game, PLAYER_REF);
  FormId last = 0;
  for (std::int32_t i = 0; i < made->first; ++i) {
    const Result<FormId> placed = place_at_me(game, *base, cell, pos, {0, 0, 0}, made->second);
    if (!placed) return reference(0);
    last = *placed;
    on_reference_created(game, last);
  }
  // Health comes as a percentage and is stored as a fraction: 30 gives 0.3 and 250 is capped at 1.
  // A negative number or NaN fails the test and leaves the condition unset.
  if (const double* health = arg_num(args, 4); health && *health >= 0)
    if (auto state = sim::ref_mut(game.sim, last))
      (*state)->extra.condition = static_cast<float>(std::min(*health / 100, 1.0));
  return reference(last);
}

using Call = const DispatchCall&;

// From here to the table each function has the signature that the table stores. Those without
// logic of their own only pass on the arguments the worker needs.
CommandResult show_skills_menu_command(Game& game, Call call) { return show_skills_menu(game, call.args); }
CommandResult show_perk_menu_command(Game& game, Call call) { return show_perk_menu(game, call.args); }
CommandResult get_level_up_page(Game& game, Call) {
  if (!level_up_open(game)) return number(-1);
  // An open menu on which no page has been set yet is reported as page 0.
  return number(game.level_up_menu.page_set ? game.level_up_menu.page : 0);
}
CommandResult set_level_up_page_command(Game& game, Call call) { return set_level_up_page(game, call.args); }
CommandResult get_level_up_points(Game& game, Call call) { return level_up_points(game, call.args); }
CommandResult set_can_exit_early(Game& game, Call call) {
  if (!level_up_open(game)) return number(0);
  // This can only switch early exit on. A 0 or a missing argument changes nothing, yet the answer
  // is still 1 while the menu is open.
  if (!call.args.empty() && value_truthy_number(call.args[0])) game.level_up_menu.can_exit_early = true;
  return number(1);
}
CommandResult show_pause_menu_command(Game& game, Call call) { return show_pause_menu(game, call.args); }
CommandResult is_looking_around(Game& game, Call) {
  // Looking can be switched off in two separate places, and either one is enough to give 0.
  return number(game.looking_around && !game.player.controls_disabled[LOOKING_CONTROL] &&
                        game.controls_disabled_second[LOOKING_CONTROL] == 0
                    ? 1
                    : 0);
}
CommandResult is_activation_prompt_shown(Game& game, Call) { return number(!game.menu && game.crosshair_ref ? 1 : 0); }
CommandResult is_drinking_placed_water(Game& game, Call) {
  // Strictly less than one unit of game.time since the drink: 0.5 later still counts, exactly 1.0
  // later does not.
  return number(game.last_drink_time && game.time - *game.last_drink_time < 1.0 ? 1 : 0);
}
CommandResult get_fast_travel_override(Game& game, Call) {
  return number(game.player.fast_travel.travel_disabled ? 1 : 0);
}
CommandResult get_vats_max_engage_distance(Game& game, Call) {
  return number(sim::game_setting_f32(game.sim, "fVATSMaxEngageDistance").value_or(5000.0f));
}
CommandResult set_force_draw_hitscan(Game& game, Call call) {
  const bool before = game.force_draw_hitscan;
  // Only 0 and 1 change the switch; anything else makes the call a query. The answer is the state
  // before the call.
  if (const double* n = arg_num(call.args, 0); n && (*n == 0 || *n == 1)) game.force_draw_hitscan = *n == 1;
  return number(before ? 1 : 0);
}
CommandResult set_tracer_override_command(Game& game, Call call) { return set_tracer_override(game, call.args); }
CommandResult get_explosion_radius(Game& game, Call call) {
  const std::optional<float> radius = call.receiver ? explosion_ref_radius(game, *call.receiver) : std::nullopt;
  return number(radius ? *radius : -1);
}
CommandResult set_explosion_radius_command(Game& game, Call call) {
  return set_explosion_radius(game, call.receiver, call.args);
}
CommandResult get_explosion_source(Game& game, Call call) {
  const auto source = call.receiver ? explosion_ref_source(game, *call.receiver) : std::nullopt;
  // There are two layers of "nothing" here, no entry for the explosion and an entry without a
  // source, and both are answered with reference 0.
  return reference(source && *source ? **source : 0);
}
CommandResult set_explosion_source_command(Game& game, Call call) {
  return set_explosion_source(game, call.receiver, call.args);
}
CommandResult get_projectile_is_stuck(Game& game, Call call) {
  return number(projectile_stuck(game, call.receiver) ? 1 : 0);
}
CommandResult highlight_alt(Game& game, Call call) { return highlight(game, call.receiver, call.args); }
CommandResult remove_all_items_command(Game& game, Call call) {
  return remove_all_items(game, call.receiver, call.args);
}
// Answers empty text whatever the argument is.
CommandResult to_ansi_char(Game&, Call) { return CommandResult{ScriptValue::str("")}; }
CommandResult spawn_tracing_projectile(Game&, Call) { return CommandResult{ScriptValue::ref(0)}; }
CommandResult refill_player_ammo(Game& game, Call call) {
  // The player is passed as the receiver, whichever reference the script called this on.
  return call_function_by_name(game, call.context, "refillammo", true, PLAYER_REF, call.args);
}
CommandResult get_ap_cost(Game& game, Call call) { return number(attack_ap_cost(game, call.args)); }
CommandResult get_item_value(Game& game, Call call) {
  return number(call.receiver ? item_value(game, *call.receiver, call.args) : -1);
}
CommandResult get_num_combat_actors(Game& game, Call call) {
  return number(call.receiver ? combat_actor_count(game, *call.receiver, call.args) : 0);
}
CommandResult kill_all_hostiles_command(Game& game, Call call) { return kill_all_hostiles(game, call.args); }
CommandResult force_hit_reaction(Game& game, Call call) {
  return number(call.receiver && hit_reaction(game, *call.receiver, call.args) ? 1 : 0);
}
CommandResult get_hit_location_lingering(Game& game, Call call) {
  const ActorEntry* entry = call.receiver ? actor_entry(game, *call.receiver) : nullptr;
  // A recorded hit may itself hold a negative location, so -1 does not prove that the actor was
  // never hit.
  return number(entry && entry->last_hit ? entry->last_hit->location : -1);
}
CommandResult force_recoil_anim(Game& game, Call call) {
  return number(call.receiver && recoil_anim(game, *call.receiver) ? 1 : 0);
}
CommandResult get_vats_targetable(Game& game, Call call) {
  return number(call.receiver && vats_targetable(game, *call.receiver) ? 1 : 0);
}
CommandResult is_invisible_to_player_command(Game& game, Call call) {
  const bool invisible =
      call.receiver && is_invisible_to_player(game, *call.receiver, hiding_actor_value_codes(game));
  return number(invisible ? 1 : 0);
}
CommandResult has_night_vision_active(Game& game, Call call) {
  return number(night_vision_active(game, call.context) ? 1 : 0);
}
CommandResult place_at_reticle_alt_command(Game& game, Call call) { return place_at_reticle_alt(game, call.args); }
CommandResult get_pc_can_fast_travel(Game& game, Call call) {
  return number(can_fast_travel(game, call.context) ? 1 : 0);
}
CommandResult get_spell_usage_num_ex(Game& game, Call call) {
  return number(spell_usage(game, call.receiver, call.args));
}

// The game's opcode list spells two of these GetNumCombatActorsFromActor
// and KillAllHostiles; the dispatcher lower-cases every name it looks up.
constexpr ModuleCommand COMMANDS[] = {
    {"showperkmenu", show_perk_menu_command},
    {"showskillmenu", show_skills_menu_command},
    {"showskillsmenu", show_skills_menu_command},
    {"getlevelupmenupage", get_level_up_page},
    {"getlevelupmenucurrentpage", get_level_up_page},
    {"setlevelupmenupage", set_level_up_page_command},
    {"setlevelupmenucurrentpage", set_level_up_page_command},
    {"getlevelupmenupoints", get_level_up_points},
    {"setlevelupmenucanexitearly", set_can_exit_early},
    {"showpausemenu", show_pause_menu_command},
    {"isplayerlookingaround", is_looking_around},
    {"getisactivationpromptshown", is_activation_prompt_shown},
    {"playerisdrinkingplacedwater", is_drinking_placed_water},
    {"getpchasscriptedfasttraveloverride", get_fast_travel_override},
    {"getvatsmaxengagedistance", get_vats_max_engage_distance},
    {"setforcedrawhitscanprojectiles", set_force_draw_hitscan},
    {"setprojectiletracerchanceoverride", set_tracer_override_command},
    {"getexplosionrefradius", get_explosion_radius},
    {"setexplosionrefradius", set_explosion_radius_command},
    {"getexplosionrefsource", get_explosion_source},
    {"setexplosionrefsource", set_explosion_source_command},
    {"getprojectilerefisstuck", get_projectile_is_stuck},
    {"highlightadditionalreferencealt", highlight_alt},
    {"removeallitemsshowoff", remove_all_items_command},
    {"toansichar", to_ansi_char},
    {"spawntracingprojectile", spawn_tracing_projectile},
    {"refillplayerammo", refill_player_ammo},
    {"getcalculatedapcost", get_ap_cost},
    {"getcalculatedweaponattackapcost", get_ap_cost},
    {"getcalculateditemvalue", get_item_value},
    {"getnumcombatactorsfromactor", get_num_combat_actors},
    {"killallhostiles", kill_all_hostiles_command},
    {"forcehitreaction", force_hit_reaction},
    {"forcehitstaggerreaction", force_hit_reaction},
    {"gethitlocationlingering", get_hit_location_lingering},
    {"forcerecoilanim", force_recoil_anim},
    {"getvatstargetable", get_vats_targetable},
    {"isactorinvisibletoplayer", is_invisible_to_player_command},
    {"playerhasnightvisionactive", has_night_vision_active},
    {"placeatreticlealt", place_at_reticle_alt_command},
    {"getpccanfasttravel", get_pc_can_fast_travel},
    {"getspellusagenumex", get_spell_usage_num_ex},
};
// Packed at compile time from the table itself, so a command added there gets its name into the
// list without a second edit.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject this unless it is set up before any code runs, so other
// static initialisers can already use the names.
constinit const CommandNames SHOWOFF_LEVELUP_NAMES = PACKED.names();

std::span<const ModuleCommand> showoff_levelup_command_list() { return COMMANDS; }

// A name that is not in the table comes back as NotMine, which lets the caller tell "not this
// module's command" from a command that failed.
CommandResult showoff_levelup_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
