// Functions that compare actors with each other and with the player: race,
// class and factions, evil factions, playable races, a package kept going
// while the player is near, the upper-body armour class, the actors in high
// processing, matching a race and changing a disposition.

#include <algorithm>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/ai/shared_ops.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/functions/reference_cells.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// ModDisposition has no getter of its own; it looks up the handler bound to this opcode, which is
// not in the table below, to read the starting value.
constexpr std::uint16_t GET_DISPOSITION = 0x104C;
// A bit mask, not a whole value: flags of 0x3 count as evil, flags of 0x1 do not.
constexpr std::uint32_t EVIL_FACTION = 0x2;

// Two empty optionals compare equal under plain ==, so both are checked first; otherwise two
// actors of unknown race would count as the same race.
bool same_known(std::optional<FormId> a, std::optional<FormId> b) { return a && b && *a == *b; }

CallResult same_race(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId other = ZIZ_TRY(arg_form(args, 0));
  return CallValue::yes_no(same_known(actor_race(game, actor), actor_race(game, other)));
}

CallResult same_race_as_pc(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::yes_no(same_known(actor_race(game, actor), actor_race(game, PLAYER_REF)));
}

CallResult get_pc_is_race(Game& game, const ScriptCall&, CallArgs args) {
  const FormId race = ZIZ_TRY(arg_form(args, 0));
  // Comparing an optional with a plain id gives false when the optional is empty, so an unknown
  // player race answers 0 without a separate check.
  return CallValue::yes_no(actor_race(game, PLAYER_REF) == race);
}

CallResult get_pc_is_class(Game& game, const ScriptCall&, CallArgs args) {
  const FormId cls = ZIZ_TRY(arg_form(args, 0));
  return CallValue::yes_no(actor_class(game, PLAYER_REF) == cls);
}

CallResult get_pc_in_faction(Game& game, const ScriptCall&, CallArgs args) {
  const FormId faction = ZIZ_TRY(arg_form(args, 0));
  // Rank 0 is a full membership, so the test is >= 0. A negative rank, such as the -1 of an
  // expelled player, counts as outside the faction.
  return CallValue::yes_no(faction_rank_of(game, PLAYER_REF, faction) >= 0);
}

// One shared faction is enough and ranks are not compared. If either list is empty nothing can
// match, and the answer is 0.
CallResult same_faction_as_pc(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const std::vector<FormId> mine = actor_factions(game, actor);
  const std::vector<FormId> players = actor_factions(game, PLAYER_REF);
  return CallValue::yes_no(
      std::ranges::any_of(mine, [&](FormId f) { return std::ranges::find(players, f) != players.end(); }));
}

// Evil when every faction the actor is in is an evil one; a creature never.
CallResult is_actor_evil(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // A reference that does not resolve to a base form stands in for its own base, so the template
  // lookup still has an id to work with.
  const FormId base = resolve_form_id(game, actor).value_or(actor);
  const TemplateAnswer source = template_source(game, base, actor, TemplateAspect::None);
  // The type is tested on the base that the template lookup settled on, not on the actor's own
  // base. No record at all also answers 0.
  if (source.record == nullptr || has_record_type(game.data, source.base, "CREA")) return ZERO;
  const std::vector<FormId> factions = actor_factions(game, actor);
  // Without this exit the loop below would find no faction to object and an actor in no faction
  // would come out as evil.
  if (factions.empty()) return ZERO;
  // The save's changed faction flags come before the faction's record.
  for (FormId f : factions)
    if ((faction_flags_of(game, f) & EVIL_FACTION) == 0) return ZERO;
  return CallValue::num(1);
}

// Reads the race's DATA flags and answers with their lowest bit: flags 3 give 1, flags 2 give 0. A
// missing race or field answers 0 rather than failing.
CallResult get_is_playable_race(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const std::optional<FormId> race = actor_race(game, actor);
  if (!race) return ZERO;
  const std::optional<script::ScriptValue> v = get_form_field(game, *race, "DATA", "flags");
  if (!v) return ZERO;
  // The field can arrive as a number or as a reference, so both are brought to a double before the
  // bit is tested.
  double flags = 0;
  if (const auto* n = v->as_num()) flags = n->value;
  else if (const auto* r = v->as_ref()) flags = static_cast<double>(r->id);
  else return ZERO;  // a text, or an array
  // Converting a negative or oversized double straight to an integer is undefined in C++, hence
  // the saturating cast before the mask.
  return CallValue::yes_no((saturate_cast<std::uint64_t>(flags) & 1) != 0);
}

// The class of the first upper-body armour worn decides: light 1, else 2.
// An actor never dressed answers for the outfit it would put on.
CallResult get_armor_rating_upper_body(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const std::optional<std::vector<FormId>> worn = sim::worn_items(game.sim, actor);
  if (!worn) return ZERO;
  // Order matters: items without an upper-body class, such as weapons, are skipped, and the first
  // one that has a class ends the search. A pistol followed by light armour gives 1.
  for (FormId item : *worn)
    if (const std::optional<std::uint8_t> armor = upper_body_armor_class(game, item))
      return CallValue::num(*armor == static_cast<std::uint8_t>(snap::ArmorClass::Light) ? 1 : 2);
  return ZERO;
}

// A package whose run has ended still counts as going on while the player
// is near.
CallResult is_continuing_package_pc_near(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  if (package_flag_text(game, actor) != "continue if PC near") return ZERO;
  const ActorEntry* e = actor_entry(game, actor);
  if (e == nullptr || !e->current_package) return ZERO;
  const FormId package = *e->current_package;
  // Without a clock the day counts as 0, so an end set for any later day has not been reached.
  const auto clock = sim::clock_globals(game.sim);
  const double today = clock ? static_cast<double>(clock->days_passed) : 0.0;
  // The end is stored with the package it belongs to; one left by a different package must not
  // decide for the current one.
  if (e->package_ends && e->package_ends->first == package && today >= e->package_ends->second)
    return CallValue::num(1);
  return CallValue::yes_no(package_condition_pc_near(game, actor, package) != 0);
}

// The actors of the loaded cells that are enabled.
CallResult get_actors_in_high(Game& game, const ScriptCall&, CallArgs) {
  // A set holds each reference once, so no actor is counted twice.
  const std::set<FormId> high = loaded_actor_refs(game);
  return CallValue::num(
      static_cast<double>(std::ranges::count_if(high, [&](FormId id) { return ref_is_enabled(game, id); })));
}

CallResult match_race(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId source = ZIZ_TRY(arg_form(args, 0));
  const std::optional<FormId> race = actor_race(game, source);
  // Fails before anything is written, so the calling actor keeps its race when the source has
  // none.
  if (!race) return fail_text("the source actor has no race");
  change_actor_race(game, actor, *race);
  return ZERO;
}

// Adds to what GetDisposition answers now, not just to a stored entry, so an actor with no entry
// for the target starts from the value the getter works out. The sum is held to 0 to 100: 95 plus
// 10 stores 100, 5 minus 10 stores 0.
CallResult mod_disposition(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId target = ZIZ_TRY(arg_form(args, 0));
  const double amount = ZIZ_TRY(arg_number(args, 1));
  const FunctionImpl* get = vanilla_function_by_opcode(GET_DISPOSITION);
  if (get == nullptr || get->handler == nullptr) return fail_text("GetDisposition is not part of this build");
  // A named local, because the argument view made from its address must stay valid during the
  // handler call.
  const CallArg target_arg{CallArg::Number{true, target, 0}};
  // The same call is passed on, so the getter sees the same calling actor. If it fails, its error
  // is returned and nothing is stored.
  const CallValue current = ZIZ_TRY(get->handler(game, call, CallArgs(&target_arg, 1)));
  // NaN passes through the limits, and the save cannot write it: not kept.
  const std::optional<double> value = sim::storable_f64(std::clamp(current.as_number() + amount, 0.0, 100.0));
  if (!value) return ZERO;
  touch_actor(game, actor);
  actor_entry_mut(game, actor).dispositions.insert_or_assign(target, *value);
  return ZERO;
}

// Pairs each opcode with its handler. A handler missing here compiles but is not reachable through
// this family.
constexpr FunctionBinding ACTOR_QUERIES[] = {
    {0x102B, same_race},
    {0x1086, same_race_as_pc},
    {0x1082, get_pc_is_race},
    {0x1081, get_pc_is_class},
    {0x1084, get_pc_in_faction},
    {0x1085, same_faction_as_pc},
    {0x1139, is_actor_evil},
    {0x10FE, get_is_playable_race},
    {0x1112, get_armor_rating_upper_body},
    {0x11E5, match_race},
    {0x1053, mod_disposition},
    {0x1096, is_continuing_package_pc_near},
    {0x122D, get_actors_in_high},
};

}  // namespace

// The table has static storage, so it outlives whatever the caller builds from it.
FunctionFamily actor_queries() { return ACTOR_QUERIES; }

}  // namespace ziz::game
