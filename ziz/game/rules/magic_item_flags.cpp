/*
 * Finds the flags byte of a magic item by its record type. The type and the plugin's data are
 * looked up under the clone source, but a script's edit under the id as given, so editing a clone
 * leaves its source and its other clones alone.
 */
#include "ziz/game/rules/magic_item_flags.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

std::uint8_t flags_byte(double x) {
  // Cuts fractions and holds the range: 7.8 gives 7, 300 gives 255, -2 and NaN give 0. A plain
  // cast of 300 or NaN would be undefined.
  return saturate_cast<std::uint8_t>(x);
}

// A number edit of the field under the id as given; other kinds do not count.
std::optional<std::uint8_t> flags_edit(const Game& game, FormId form, std::string_view key) {
  if (const script::ScriptValue* edit = game.field_edits.find(form, key))
    if (const auto* n = edit->as_num()) return flags_byte(n->value);
  return std::nullopt;
}

std::optional<snap::Signature> source_type(const Game& game, FormId source) {
  auto type = game.data.record_types.find(source);
  if (type == game.data.record_types.end()) return std::nullopt;
  return type->second;
}

}  // namespace

std::uint8_t spell_flags(const Game& game, FormId form) {
  const FormId source = clone_source(game, form);
  // An empty type compares unequal to every signature, so an unknown form also ends here.
  if (source_type(game, source) != snap::Signature{'S', 'P', 'E', 'L'}) return 0;
  if (const std::optional<std::uint8_t> edit = flags_edit(game, form, "SPIT/flags")) return *edit;
  auto it = game.data.spell_flags.find(source);
  return it == game.data.spell_flags.end() ? 0 : it->second;
}

std::uint8_t magic_item_flags(const Game& game, FormId form) {
  const FormId source = clone_source(game, form);
  const std::optional<snap::Signature> type = source_type(game, source);
  // Passes on the id as given; with the source instead, a clone's own edit would be missed.
  if (type == snap::Signature{'S', 'P', 'E', 'L'}) return spell_flags(game, form);
  if (type == snap::Signature{'A', 'L', 'C', 'H'}) {
    const std::optional<snap::IngestibleData> data = ingestible_data(game, form);
    return data ? data->flags : 0;
  }
  if (type != snap::Signature{'E', 'N', 'C', 'H'}) return 0;
  if (const std::optional<std::uint8_t> edit = flags_edit(game, form, "ENIT/flags")) return *edit;
  const esm::Value* value = record_value(game.data, source, "ENIT", "flags");
  return value != nullptr && value->is_number() ? flags_byte(value->get<double>()) : 0;
}

}  // namespace ziz::game
