#pragma once
// The lists and lookups the gap-filler commands build their answers from:
// filtered items, references, forms and radio stations, the stack data of
// a carried item, an actor's followers, and arguments read as floats.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/game/functions/reference_cells.hpp"
#include "ziz/script/vm/value.hpp"
#include "ziz/sim/world/records.hpp"

namespace ziz::sim {
struct World;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The condition and mod flags of the first stack of the item the reference
// carries (with `equipped_only`, of the first equipped stack); (none, 0)
// when there is none, or the reference is unknown, deleted or holds nothing.
struct ItemStackState {
  std::optional<float> condition;
  std::uint8_t mods = 0;
  friend bool operator==(const ItemStackState&, const ItemStackState&) = default;
};
ItemStackState item_stack_state(const sim::World& world, FormId reference, FormId item, bool equipped_only);

// The items whose form type is the filter (0 keeps them all), in order.
std::vector<script::ScriptValue> items_of_type(std::span<const FormId> items, std::int32_t filter, const Game& game);


// The placed actors (ACHR, ACRE) outside `excluded` that are enabled, in id order.
std::vector<script::ScriptValue> unprocessed_actor_refs(const Game& game, const std::set<FormId>& excluded);
// The members of the set that are enabled, in id order.
std::vector<script::ScriptValue> enabled_set_refs(const std::set<FormId>& ids, const sim::World& world);

// The forms whose keyword set holds the text, byte for byte, in the table's order.
std::vector<FormId> forms_with_keyword(const Game& game, std::string_view keyword);

// The references of the cells, cell by cell, whose base (the reference
// itself when it has none) is the form.
std::vector<FormId> form_refs_in_cells(const Game& game, std::span<const FormId> cells, FormId form);

// The stations of active level-1 entries that are enabled; when the world
// cannot tell, those not marked disabled. In entry order.
std::vector<FormId> available_radio_ids(const Game& game);

// The next actor from `from` on (ascending id) that follows the leader: not
// the player or the leader, alive, enabled, on a follow or escort package
// whose target is the leader, directly or through its linked reference.
std::optional<FormId> next_follower(const Game& game, FormId from, FormId leader);
// Every follower of the leader, ascending.
std::vector<FormId> followers_of(const Game& game, FormId leader);

// The first id from `ids[at]` on that is a live reference whose base,
// followed through the clone aliases, is a weapon; `at` moves past it.
std::optional<script::ScriptValue> next_weapon_ref(const Game& game, std::span<const FormId> ids, std::size_t& at);

// One reference value per container entry, in entry order.
std::vector<script::ScriptValue> container_item_refs(std::span<const sim::ItemEntry> entries);

// Arguments first .. first + count - 1 as 32-bit floats; 0 for a missing
// argument or one that is no number.
std::vector<float> args_as_floats(std::span<const script::ScriptValue> args, std::size_t first, std::size_t count);

}  // namespace ziz::game
