/*
 * Reads and changes single fields of forms, mostly by asking the shared overlay-then-record lookup
 * and narrowing its answer to a number, a form id or a list. Values set by scripts live in the
 * game state: general edits in field_edits under a tag/path key, spell lists and faction ranks in
 * maps of their own. Writers change only that state, and the next read picks the change up.
 */
#include "ziz/game/extender/jip_shared/field_readers.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/effect_properties.hpp"
#include "ziz/game/extender/projectile_records.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Nothing stored, a value that is no reference, and a reference with id 0 all come out as nullopt,
// so callers never receive a zero id.
std::optional<FormId> nonzero_ref(const std::optional<script::ScriptValue>& v) {
  const auto* r = v ? v->as_ref() : nullptr;
  if (r == nullptr || r->id == 0) return std::nullopt;
  return r->id;
}

constexpr std::uint32_t MEDIUM = 0x08, HEAVY = 0x80;

}  // namespace

double form_field_as_number(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  return record_number_field(game, form, tag, path);
}

void set_form_field_text(Game& game, FormId form, std::string_view tag, std::string_view path,
                         script::ScriptValue value) {
  set_form_field(game.field_edits, form, field_key(tag, path), std::move(value));
}

// Joins the two parts with a dot: "shallow" and "red" read the DNAM path "shallow.red".
double color_component(const Game& game, FormId form, std::string_view color_path, std::string_view component) {
  return form_field_as_number(game, form, "DNAM", fmt::format("{}.{}", color_path, component));
}

std::optional<FormId> death_item_of(const Game& game, FormId form) {
  return nonzero_ref(get_form_field(game, form, "INAM", ""));
}

std::optional<FormId> actor_template_of(const Game& game, FormId form) {
  return nonzero_ref(get_form_field(game, form, "TPLT", ""));
}

ActorBaseArg arg_actor_base(std::span<const script::ScriptValue> args, std::optional<FormId> receiver,
                            const Game& game, std::size_t index) {
  // The receiver is used only when the argument yields no form; a form of the wrong type is kept
  // and fails the test below.
  const std::optional<FormId> form = arg_form_id(args, index).has_value() ? arg_form_id(args, index) : receiver;
  if (!form) return {};
  // A form that resolves to nothing stands for itself. The base is returned even when pass is
  // false.
  const FormId base = resolve_form_id(game, *form).value_or(*form);
  return {is_actor_base_form(base, game.data).is, base};
}

std::optional<FormId> base_effect_script(const Game& game, FormId effect) {
  return form_table_u32_property(game, effect);
}

void set_armor_class(Game& game, FormId armor, std::int64_t armor_class) {
  // 0x77 clears both weight bits, 3 and 7, before one is set, so the classes cannot pile up, and
  // keeps the other low bits. Heavy armour with 0xE0 becomes 0x60, then 0x68 for class 2. Bits
  // above 7 are dropped.
  std::uint32_t flags = armor_flags_for_class(game, armor) & 0x77;
  if (armor_class == 2) flags |= MEDIUM;
  else if (armor_class == 3) flags |= HEAVY;
  set_armor_general_flags(game, armor, flags);
}

// nullopt means that no rank was set; it is distinct from a stored rank of 0 or below.
std::optional<std::int8_t> faction_rank_override(const Game& game, FormId base, FormId faction) {
  auto it = game.base_faction_ranks.find({base, faction});
  if (it == game.base_faction_ranks.end()) return std::nullopt;
  return it->second;
}

// The pointer refers into the map in data, so it is valid only while that entry exists.
const snap::NameFlag* recipe_category_entry(const snap::GameData& data, FormId form) {
  auto it = data.recipe_categories.find(form);
  return it == data.recipe_categories.end() ? nullptr : &it->second;
}

std::vector<FormId> spell_list_ids(const Game& game, FormId form) {
  // An override that is an empty list still counts: the record is then not consulted.
  if (auto it = game.spell_list_overrides.find(form); it != game.spell_list_overrides.end()) return it->second;
  std::vector<FormId> ids;
  for (const esm::Value* v : record_values(game.data, form, "SPLO")) {
    if (v == nullptr || !v->is_string()) continue;
    // Prefixes are stripped repeatedly, so "0x0x00000002" reads as 2; text that then fails to
    // parse is left out.
    std::string_view text = v->get_ref<const std::string&>();
    while (text.starts_with("0x")) text.remove_prefix(2);
    if (const std::optional<std::uint32_t> id = parse_hex_u32(text)) ids.push_back(*id);
  }
  return {ids.rbegin(), ids.rend()};
}

std::size_t spell_list_count(std::optional<FormId> form, const Game& game) {
  return form ? spell_list_ids(game, *form).size() : 0;
}

}  // namespace ziz::game
