/*
 * Works out which climate or image space applies by laying script edits over the plugin records. A
 * climate is found from the player's cell to its worldspace, then through the overrides, then
 * along the worldspace's parents. Edits are looked up under the form's own id first and then under
 * its clone source, while records are read from the clone source. The game is taken as const
 * throughout, so nothing here changes it.
 */
#include "ziz/game/extender/gaps/world_values.hpp"

#include <cmath>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/files/form_id_text.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Depth starts at 0, so 3 allows four worldspaces. The limit also ends a loop of parents that the
// self-link check does not see.
constexpr std::uint8_t MAX_PARENT_DEPTH = 3;

bool source_has_type(const Game& game, FormId form, std::string_view type) {
  return has_record_type(game.data, clone_source(game, form), type);
}

// A reference with id 0 counts as none.
std::optional<FormId> nonzero_ref(const std::optional<script::ScriptValue>& v) {
  if (!v) return std::nullopt;
  const auto* r = v->as_ref();
  if (r == nullptr || r->id == 0) return std::nullopt;
  return r->id;
}

// None without a cell or for a cell outside any worldspace, which is what leaves current_climate
// empty indoors.
std::optional<FormId> player_worldspace(const Game& game) {
  const std::optional<FormId> cell = reference_cell(game, PLAYER_REF);
  if (!cell) return std::nullopt;
  return sim::cell_worldspace(*game.sim.world_data, *cell);
}

}  // namespace

std::optional<FormId> record_form_id(const Game& game, FormId form, std::string_view tag) {
  const esm::Value* v = record_value(game.data, clone_source(game, form), tag, "");
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return form_id_of_text(v->get_ref<const std::string&>());
}

std::optional<FormId> worldspace_form_field(const Game& game, FormId worldspace, std::string_view key,
                                            std::string_view tag, std::string_view type, std::uint16_t parent_bit,
                                            bool edits_only, std::uint8_t depth) {
  if (depth > MAX_PARENT_DEPTH) return std::nullopt;
  const FormId source = clone_source(game, worldspace);
  if (!has_record_type(game.data, source, "WRLD")) return std::nullopt;

  const script::ScriptValue* edit = game.field_edits.find(worldspace, key);
  if (edit == nullptr) edit = game.field_edits.find(source, key);
  // An edit that is 0 or of another record type does not clear the field; the search goes on as if
  // it were absent.
  if (edit != nullptr)
    if (const auto* r = edit->as_ref(); r != nullptr && r->id != 0 && source_has_type(game, r->id, type)) return r->id;

  std::optional<FormId> parent = nonzero_ref(get_form_field(game, worldspace, "WNAM", ""));
  // A parent that is no worldspace, or is this one or its source again, is dropped so the walk
  // does not reread the same record.
  if (parent && (!source_has_type(game, *parent, "WRLD") || *parent == worldspace || *parent == source))
    parent.reset();

  // Without a usable PNAM the worldspace keeps its own value. For the climate bit 16, a PNAM of 17
  // takes the parent's and 32 does not.
  bool own = true;
  if (const std::optional<script::ScriptValue> flags = get_form_field(game, worldspace, "PNAM", ""))
    if (const auto* n = flags->as_num(); n != nullptr && std::isfinite(n->value))
      own = (saturate_cast<std::int64_t>(n->value) & parent_bit) == 0;

  const std::optional<FormId> value = record_form_id(game, worldspace, tag);
  // Call only with a parent set, as it is dereferenced unchecked.
  const auto up = [&] {
    return worldspace_form_field(game, *parent, key, tag, type, parent_bit, edits_only,
                                 static_cast<std::uint8_t>(depth + 1));
  };
  if (own) {
    // The worldspace's own record value ends the search even with edits_only, since it hides
    // whatever the parent was given.
    if (value) return edits_only ? std::nullopt : value;
    return parent ? up() : std::nullopt;
  }
  if (!parent) return edits_only ? std::nullopt : value;
  // The parent goes first here, and the own record value is only the fallback when the chain
  // yields nothing.
  const std::optional<FormId> inherited = up();
  if (edits_only || inherited) return inherited;
  return value;
}

// The climates ForceClimate and SetCurrentClimate leave in force.
std::optional<FormId> climate_override(const Game& game) {
  const JipModuleState* m = game.modules.find<JipModuleState>();
  // Answered before the player's place is looked at, so it holds indoors too; current_climate
  // rules interiors out itself.
  if (m != nullptr && m->forced_climate.first != 0) return m->forced_climate.second;
  const std::optional<FormId> space = player_worldspace(game);
  if (m != nullptr && m->current_climate_override && space && m->current_climate_override->second == *space)
    return m->current_climate_override->first;
  if (!space) return std::nullopt;
  return worldspace_form_field(game, *space, "CNAM/", "CNAM", "CLMT", WORLDSPACE_USES_PARENT_CLIMATE, true);
}

std::optional<FormId> current_climate(const Game& game) {
  const std::optional<FormId> space = player_worldspace(game);
  if (!space) return std::nullopt;
  if (const std::optional<FormId> forced = climate_override(game)) return forced;
  return worldspace_form_field(game, *space, "CNAM/", "CNAM", "CLMT", WORLDSPACE_USES_PARENT_CLIMATE, false);
}

std::optional<FormId> cell_image_space(const Game& game, FormId cell) {
  const FormId source = clone_source(game, cell);
  if (!has_record_type(game.data, source, "CELL")) return std::nullopt;
  const auto& table = game.forms.cell_image_spaces;
  // An entry for the cell's own id beats one for its source, and both beat the record.
  if (auto it = table.find(cell); it != table.end()) return it->second;
  if (auto it = table.find(source); it != table.end()) return it->second;
  return record_form_id(game, cell, "XCIM");
}

double climate_hours(const Game& game, FormId climate, std::string_view field) {
  // SetClimateTraitNumeric keeps the new time in the overlay, in the
  // record's own tens of minutes.
  const std::string key = field_key("TNAM", field);
  const script::ScriptValue* edit = game.field_edits.find(climate, key);
  const FormId source = clone_source(game, climate);
  if (edit == nullptr) edit = game.field_edits.find(source, key);
  // An edit that is no number reads as 0 and does not fall back to the record. Otherwise 36 tens
  // of minutes become 6 hours.
  if (edit != nullptr) return edit->as_num() != nullptr ? edit->as_num()->value / 6.0 : 0.0;
  return decoded_number(record_value(game.data, source, "TNAM", field)) / 6.0;
}

}  // namespace ziz::game
