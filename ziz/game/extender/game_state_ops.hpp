#pragma once
// Small operations over the game state that several command modules share:
// form-type tests, conversions of extender arrays and arguments, and the
// pending model reloads of references.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ziz/game/extender/jip_shared/form_predicates.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/value.hpp"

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
std::vector<script::ScriptValue> pairs_to_ref_values(std::span<const std::pair<std::uint32_t, std::uint32_t>> items);
// One number per index of [first, end): the argument's number, else 0.
std::vector<double> numeric_args(std::span<const script::ScriptValue> args, std::size_t first, std::size_t end);

// Marks equipment slots of a reference for a model reload. At most 1024
// references other than the player are kept; a new one beyond that drops
// the lowest id first.
void mark_model_reload(Game& game, FormId reference, std::uint32_t slots);

}  // namespace ziz::game
