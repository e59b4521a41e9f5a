/*
 * Answers script questions about what an actor sits on, uses, activated or how it moves, and a few
 * about the player. The table near the end ties opcodes to handlers, which read the game's state
 * through small shared helpers such as furniture_of, used_item, movement_of and activated_lately.
 * Absent state mostly reads as 0, while a missing receiver is an error only where the handler
 * requires one. Two handlers write instead: one sets an actor's force_sneak, the other edits the
 * set of subtitle actors.
 */
#include "ziz/game/actors/furniture_functions.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "ziz/base/ascii.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/actors/item_counts.hpp"
#include "ziz/game/ai/flee.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/builtins.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Compared with differences of game.time, and the bound is inclusive: an age of exactly 2 still
// counts.
constexpr double RECENT_ACTIVATION_SECONDS = 2;

// Splits furniture use in two: markers 1 to 9 are sleeping, while 0 and 10 upwards count as
// sitting. For one actor, get_sitting and get_sleeping therefore can't both be nonzero.
bool is_sleeping_marker(std::uint8_t marker) { return marker >= 1 && marker <= 9; }

// Empty both for an actor without an entry and for one that has an entry but uses no furniture.
std::optional<FurnitureUse> furniture_of(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  return e != nullptr ? e->furniture : std::nullopt;
}

// In each result of used_item the two fields agree: item is filled exactly when using_something is
// true.
struct UsedItem {
  bool using_something = false;
  std::optional<FormId> item;
};

// The base of the furniture the actor sits on, else the item it uses.
UsedItem used_item(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  if (e == nullptr) return {};
  if (e->furniture) {
    // Furniture wins over a used item, but if its reference resolves to no base, the used item is
    // reported after all.
    if (const std::optional<FormId> base = resolve_form_id(game, e->furniture->reference)) return {true, base};
  }
  return {e->used_item.has_value(), e->used_item};
}

// The first name is what a script passes, the second the record signature it stands for. The
// length is fixed, so a new row needs the count raised with it.
const std::array<std::pair<std::string_view, std::string_view>, 17> USED_ITEM_TYPE_NAMES{{
    {"Activator", "ACTI"}, {"TalkingActivator", "TACT"}, {"Terminal", "TERM"}, {"Armor", "ARMO"},
    {"Book", "BOOK"},      {"Container", "CONT"},        {"Door", "DOOR"},     {"Ingredient", "INGR"},
    {"Light", "LIGH"},     {"Misc", "MISC"},             {"Flora", "FLOR"},    {"Furniture", "FURN"},
    {"Weapon", "WEAP"},    {"Ammo", "AMMO"},             {"Key", "KEYM"},      {"AlchemyItem", "ALCH"},
    {"Note", "NOTE"},
}};

// Reads four characters without a length check, so the text must have at least four, as the
// table's second column does.
snap::Signature signature(std::string_view four) {
  return {static_cast<std::uint8_t>(four[0]), static_cast<std::uint8_t>(four[1]), static_cast<std::uint8_t>(four[2]),
          static_cast<std::uint8_t>(four[3])};
}

// The item records' form types, and those of the records an actor uses in
// the world that are no inventory items.
std::optional<std::uint8_t> form_type_code(const snap::Signature& sig) {
  // These types take their code from the script tables, where one that is not found becomes 0, not
  // an empty result. Other signatures go to form_type_of_signature.
  constexpr std::array<std::string_view, 7> WORLD{"ACTI", "TACT", "TERM", "CONT", "DOOR", "FLOR", "FURN"};
  // The signature has no terminating zero, so the view is given its size. It is valid only as long
  // as sig is.
  const std::string_view type(reinterpret_cast<const char*>(sig.data()), sig.size());
  if (std::ranges::find(WORLD, type) != WORLD.end())
    return static_cast<std::uint8_t>(script::form_type_code(type).value_or(0));
  return form_type_of_signature(sig);
}

std::optional<snap::Signature> record_signature(const Game& game, FormId form) {
  auto it = game.data.record_types.find(form);
  if (it == game.data.record_types.end()) return std::nullopt;
  return it->second;
}

// Points into the game's own map, or is null when the actor has no movement state; the handlers
// must check for null before indexing.
const std::array<std::uint8_t, 7>* movement_of(const Game& game, FormId actor) {
  auto it = game.movement_states.find(actor);
  return it == game.movement_states.end() ? nullptr : &it->second;
}

// For the movement questions that may be asked without a receiver: they are then about the player.
FormId actor_or_player(const ScriptCall& call) { return calling_ref(call).value_or(PLAYER_REF); }

// An activation stamped after the game clock has no age yet, so it is not recent.
bool activated_lately(const Game& game, FormId actor) {
  auto it = game.last_activations.find(actor);
  if (it == game.last_activations.end()) return false;
  // With the clock at 100, a stamp of 98 gives age 2 and is recent, 97 gives 3 and is not, and 101
  // gives -1 and is not.
  const double age = game.time - it->second.second;
  return age >= 0 && age <= RECENT_ACTIVATION_SECONDS;
}

CallResult get_sitting(Game& game, const ScriptCall& call, CallArgs) {
  const std::optional<FurnitureUse> f = furniture_of(game, ZIZ_TRY(required_calling_ref(call)));
  // The state is passed on as stored. With marker 4 this gives 0 and get_sleeping gives the state;
  // with marker 12 it is the other way round.
  return CallValue::num(f && !is_sleeping_marker(f->marker_id) ? f->state : 0);
}

CallResult get_sleeping(Game& game, const ScriptCall& call, CallArgs) {
  const std::optional<FurnitureUse> f = furniture_of(game, ZIZ_TRY(required_calling_ref(call)));
  return CallValue::num(f && is_sleeping_marker(f->marker_id) ? f->state : 0);
}

CallResult get_furniture_marker_id(Game& game, const ScriptCall& call, CallArgs) {
  const std::optional<FurnitureUse> f = furniture_of(game, ZIZ_TRY(required_calling_ref(call)));
  return CallValue::num(f ? f->marker_id : 0);
}

// The furniture (or its base) is the form asked for or one of its list.
CallResult current_furniture(Game& game, const ScriptCall& call, CallArgs args, bool by_base) {
  const std::optional<FormId> asked = arg_optional_form(args, 0);
  // Without a form to ask about the answer is 0 even if the receiver is missing too, since that is
  // checked afterwards.
  if (!asked) return ZERO;
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const std::optional<std::vector<FormId>> listed = paid_form_list_members(game, *asked);
  // No result at all ends the question with 0. An empty list is different: the form asked for can
  // still match by itself below.
  if (!listed) return ZERO;
  const std::vector<FormId>& members = *listed;
  const std::optional<FurnitureUse> f = furniture_of(game, actor);
  if (!f) return ZERO;
  // This is the only difference between the two bound functions: one compares the base of the
  // furniture, the other the placed reference.
  const std::optional<FormId> compared = by_base ? resolve_form_id(game, f->reference) : f->reference;
  if (!compared) return ZERO;
  return CallValue::yes_no(*compared == *asked || std::ranges::find(members, *compared) != members.end());
}

CallResult is_current_furniture_obj(Game& game, const ScriptCall& call, CallArgs args) {
  return current_furniture(game, call, args, true);
}
CallResult is_current_furniture_ref(Game& game, const ScriptCall& call, CallArgs args) {
  return current_furniture(game, call, args, false);
}

CallResult get_is_used_item(Game& game, const ScriptCall& call, CallArgs args) {
  const std::optional<FormId> asked = arg_optional_form(args, 0);
  if (!asked) return ZERO;
  const UsedItem used = used_item(game, ZIZ_TRY(required_calling_ref(call)));
  // For an actor in furniture the item is normally the furniture's base, so asking with the placed
  // reference doesn't match.
  return CallValue::yes_no(used.using_something && used.item == asked);
}

CallResult get_is_used_item_type(Game& game, const ScriptCall& call, CallArgs args) {
  const UsedItem used = used_item(game, ZIZ_TRY(required_calling_ref(call)));
  if (!used.using_something || !used.item) return ZERO;
  // The type is looked up under the form that clone_source returns, not directly under the used
  // item's id.
  const std::optional<snap::Signature> sig = record_signature(game, clone_source(game, *used.item));
  if (!sig) return ZERO;
  const std::optional<std::uint8_t> used_type = form_type_code(*sig);
  // The type may be given as a name or as a number. Names are matched without regard to case, so
  // "weapon" finds the WEAP row, and an unknown name gives 0.
  if (!args.empty() && std::holds_alternative<CallArg::Text>(args[0].v)) {
    const std::string_view name = std::get<CallArg::Text>(args[0].v).text;
    const auto row = std::ranges::find_if(USED_ITEM_TYPE_NAMES, [&](const auto& r) { return iequals(r.first, name); });
    if (row == USED_ITEM_TYPE_NAMES.end()) return ZERO;
    // The name goes through the same conversion as the used item, so codes are compared with
    // codes.
    const std::optional<std::uint8_t> named = form_type_code(signature(row->second));
    return CallValue::yes_no(named && used_type && *named == *used_type);
  }
  const Result<double> number = arg_number(args, 0);
  if (!number) return ZERO;
  // The code is widened instead of the argument being narrowed, so 296 can't wrap round to match
  // code 40.
  return CallValue::yes_no(used_type && static_cast<std::int32_t>(*used_type) == to_i32(*number));
}

CallResult get_is_used_item_equip_type(Game& game, const ScriptCall& call, CallArgs args) {
  const UsedItem used = used_item(game, ZIZ_TRY(required_calling_ref(call)));
  if (!used.using_something || !used.item) return ZERO;
  // Read only once something is in use: a bad argument is an error then, but with nothing in use
  // the answer is 0.
  const double equip = ZIZ_TRY(arg_number(args, 0));
  const std::optional<snap::IngestibleData> data = ingestible_data(game, *used.item);
  // Items without ingestible data give 0 whatever type is asked for.
  return CallValue::yes_no(data && data->equip_type == saturate_cast<std::int64_t>(equip));
}

CallResult get_used_item_activate(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  if (used_item(game, actor).using_something) return CallValue::num(1);
  // Both conditions are needed. activation_actor names a single actor for the whole game, so one
  // with a fresh stamp still gets 0 when the field names another.
  return CallValue::yes_no(game.activation_actor == actor && activated_lately(game, actor));
}

CallResult is_water_object(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // Must come before the at() below: a recent activation proves that the actor has an entry, and
  // at() throws without one.
  if (!activated_lately(game, actor)) return ZERO;
  const auto activated = static_cast<FormId>(game.last_activations.at(actor).first);
  const std::optional<FormId> base = resolve_form_id(game, activated);
  return CallValue::yes_no(base && game.data.water_objects.contains(*base));
}

CallResult is_running(Game& game, const ScriptCall& call, CallArgs) {
  return CallValue::yes_no(movement_running(game, actor_or_player(call)));
}

CallResult is_turning(Game& game, const ScriptCall& call, CallArgs) {
  const auto* m = movement_of(game, actor_or_player(call));
  // Turn values above 2 are reported as 2; 0, 1 and 2 pass unchanged.
  return CallValue::num(m == nullptr ? 0 : std::min<std::uint8_t>((*m)[GameActors::MOVE_TURN], 2));
}

CallResult is_sneaking(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = actor_or_player(call);
  // A movement state decides alone, even when it says no; actor_is_sneaking is asked only for
  // actors without one.
  if (const auto* m = movement_of(game, actor)) return CallValue::yes_no((*m)[GameActors::MOVE_SNEAK] != 0);
  return CallValue::yes_no(actor_is_sneaking(game, actor));
}

// The player's swimming is not kept in its movement state.
CallResult is_swimming(Game& game, const ScriptCall& call, CallArgs) {
  const std::optional<FormId> actor = calling_ref(call);
  if (!actor || *actor == PLAYER_REF) return ZERO;
  const auto* m = movement_of(game, *actor);
  // Only the lowest bit counts: a stored 3 means swimming, a 2 does not.
  return CallValue::yes_no(m != nullptr && ((*m)[GameActors::MOVE_SWIM] & 1) != 0);
}

CallResult is_moving(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = actor_or_player(call);
  // An override goes before the movement state, and an override of 0 hides a moving actor.
  if (auto it = game.motion_overrides.find(actor); it != game.motion_overrides.end()) return CallValue::num(it->second);
  const auto* m = movement_of(game, actor);
  return CallValue::num(m == nullptr ? 0 : (*m)[GameActors::MOVE_CODE]);
}

CallResult set_force_sneak(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // Without an argument the flag is cleared.
  actor_entry_mut(game, actor).force_sneak = arg_flag_or(args, 0, false);
  return ZERO;
}

CallResult is_pc_1st_person(Game& game, const ScriptCall&, CallArgs) { return CallValue::yes_no(game.first_person); }

CallResult is_in_dangerous_water(Game& game, const ScriptCall& call, CallArgs) {
  // Another actor as receiver gives 0; no receiver at all is taken as the player.
  if (const std::optional<FormId> actor = calling_ref(call); actor && *actor != PLAYER_REF) return ZERO;
  return CallValue::yes_no(game.player_water && game.data.dangerous_waters.contains(*game.player_water));
}

CallResult is_player_grabbed_ref(Game& game, const ScriptCall&, CallArgs args) {
  const FormId ref = ZIZ_TRY(arg_form(args, 0));
  // The stored reference counts only while grabbing is set.
  return CallValue::yes_no(game.player_grab.grabbing && game.player_grab.reference == ref);
}

CallResult always_show_actor_subtitles(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  // A missing argument counts as false and takes the actor out of the set.
  if (arg_flag_or(args, 0, false)) game.subtitle_actors.insert(actor);
  else game.subtitle_actors.erase(actor);
  return ZERO;
}

CallResult is_player_moving_into_new_space(Game& game, const ScriptCall&, CallArgs) {
  return CallValue::yes_no(game.moving_into_new_space);
}

// All handlers share one signature, so the compiler won't notice two swapped opcodes. Take care
// with the neighbours 0x10A3, which compares bases, and 0x10A2, which compares references.
constexpr FunctionBinding BINDINGS[] = {
    {0x109F, get_sitting},
    {0x1031, get_sleeping},
    {0x10A0, get_furniture_marker_id},
    {0x10A3, is_current_furniture_obj},
    {0x10A2, is_current_furniture_ref},
    {0x10F6, get_is_used_item},
    {0x10F7, get_is_used_item_type},
    {0x11E0, get_is_used_item_equip_type},
    {0x1103, get_used_item_activate},
    {0x111F, is_running},
    {0x101A, is_turning},
    {0x111E, is_sneaking},
    {0x10B9, is_swimming},
    {0x1019, is_moving},
    {0x1130, is_water_object},
    {0x10D3, set_force_sneak},
    {0x1188, is_pc_1st_person},
    {0x114C, is_in_dangerous_water},
    {0x11D0, is_player_grabbed_ref},
    {0x1277, always_show_actor_subtitles},
    {0x1166, is_player_moving_into_new_space},
};

}  // namespace

bool movement_running(const Game& game, FormId actor) {
  const auto* m = movement_of(game, actor);
  // Running if the lowest bit is set in either byte: 2 and 1 combine to 3 and give true, 2 and 2
  // stay 2 and give false. An actor without a movement state is not running.
  return m != nullptr && (((*m)[GameActors::MOVE_RUN] | (*m)[GameActors::MOVE_RUN_B]) & 1) != 0;
}

FunctionFamily furniture_functions() { return BINDINGS; }

}  // namespace ziz::game
