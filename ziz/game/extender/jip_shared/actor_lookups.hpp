#pragma once
// Lookups of the JIP LN actor commands: form-value tests, record flags as
// whole numbers, the armour on a slot, the body part of an actor's last hit.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// After clones, a SPEL record.
bool is_spell_form(std::optional<FormId> form, const Game& game);
// The form's own record type is LVLC or LVLN.
bool is_leveled_actor_list(std::optional<FormId> form, const Game& game);
// The form's own record type is SPEL or ENCH: a TempCloneForm copy has none.
bool is_spell_or_enchantment(std::optional<FormId> form, const Game& game);

// The id is the first number of an item in some list of the game data's
// table of triples.
bool listed_in_game_data_lists(std::optional<FormId> form, const Game& game);
// A calling reference (tag 1) that is no actor, or an actor that is not
// disabled.
bool reference_not_disabled(std::uint32_t tag, FormId reference, const Game& game);

// A field (overlay first) as a whole number: numbers cut toward zero and
// held to 0..2^64-1, forms as their id, anything else 0.
std::uint64_t record_field_u64(const Game& game, FormId form, std::string_view tag, std::string_view path);

struct ArmorOnSlots {
  FormId armor = 0;
  std::uint64_t biped_flags = 0;
  friend bool operator==(const ArmorOnSlots&, const ArmorOnSlots&) = default;
};
// The first armour of the ids whose biped flags share a bit with the mask.
std::optional<ArmorOnSlots> first_armor_with_slots(std::span<const FormId> ids, const Game& game,
                                                   std::uint64_t slot_mask);

// The foes an actor in combat knows, in the order its awareness keeps them;
// none out of combat.
std::vector<FormId> combat_targets(const Game& game, FormId actor);

// A new array 0, 1, 2 ... of the references; no references give array 0.
script::ScriptValue refs_to_array(Game& game, std::span<const FormId> references);
// Some value of the map, in key order, is above the number.
bool any_value_above(double number, const std::map<std::uint32_t, float>& values);

// The actor and the body part of the last hit it took; none without one.
std::optional<std::pair<FormId, std::int32_t>> actor_last_hit_part(const Game& game, FormId actor);
// The node name (BPNN) of the body part in a creature's body-part data;
// none for NPCs, parts without a name and actors without a base.
std::optional<std::string> hit_part_node_name(const Game& game, FormId actor, std::int32_t part);

}  // namespace ziz::game
