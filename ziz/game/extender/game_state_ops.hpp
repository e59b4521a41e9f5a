#pragma once
// Small operations over the game state that several command modules share:
// form-type tests, conversions of extender arrays and arguments, the
// pending model reloads of references, the cursor-trait tweens, light
// radii and the radius sources of a cell, and the walk over the references
// of a group of cells.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/value.hpp"
#include "ziz/snap/gamedata/misc_records.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::sim {
struct Inventory;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Whether the form (a clone taken to its source, except for reputations)
// is a record of the type; the id is given back.
FormTest is_weapon_form(std::optional<FormId> form, const Game& game);
FormTest is_reputation_form(std::optional<FormId> form, const Game& game);
FormTest is_armor_form(std::optional<FormId> form, const Game& game);
FormTest is_form_list_form(std::optional<FormId> form, const Game& game);
FormTest is_static_form(std::optional<FormId> form, const Game& game);

// The non-zero references among the values, in order.
std::vector<std::uint32_t> array_form_ids(std::span<const script::ArrayElement> elements);
// Numbers saturated to 32 bits (NaN 0), references and arrays by id; texts skipped.
std::vector<std::int32_t> array_int_values(std::span<const script::ArrayElement> elements);
// One number per index of [first, end): the argument's number, else 0.
std::vector<double> numeric_args(std::span<const script::ScriptValue> args, std::size_t first, std::size_t end);

// The condition (1 for a stack without one) and weapon-mods byte of the
// item's first equipped stack; none when no stack of it is equipped.
struct EquippedStack {
  double condition = 1;
  std::uint8_t mods = 0;
  friend bool operator==(const EquippedStack&, const EquippedStack&) = default;
};
std::optional<EquippedStack> equipped_stack_info(const sim::Inventory& inventory, FormId item);

bool is_item_unique(const Game& game, FormId item);
bool quest_failed(const Game& game, FormId quest);
// The name a script gave the marker, else the marker's name in the table.
std::optional<std::string> map_marker_name(const std::string* override_name,
                                           const snap::FormTable<std::string>& marker_names, FormId marker);

// The two passes of sorting forms by their item type number: the ids of
// one type, walked from the last to the first; then, in their order, the
// ids whose type is none of the wanted ones (or that have no type).
void collect_forms_of_type(const Game& game, std::span<const FormId> ids, std::int32_t type,
                           std::vector<script::ScriptValue>& out);
void collect_forms_of_other_types(const Game& game, std::span<const FormId> ids,
                                  std::span<const std::int32_t> types, std::vector<script::ScriptValue>& out);

// A cursor trait's value: eased against `now` while its tween runs and
// `animate` is asked, else the stored value; traits 1 and 2 fall back
// when that is NaN. A trait above 5 reads 0.
double tween_channel_value(const Game& game, std::size_t channel, double now, bool animate);

// A reference's light radius: the one scripts set, else its placed one.
std::optional<float> reference_radius(const Game& game, FormId reference);

// Marks equipment slots of a reference for a model reload. At most 1024
// references other than the player are kept; a new one beyond that drops
// the lowest id first.
void mark_model_reload(Game& game, FormId reference, std::uint32_t slots);

}  // namespace ziz::game
