/*
 * Answers questions about records by trying the running game's edits before the loaded game data.
 * Reads leave the game as it is; destruction_data_mut and set_package_flags instead copy a record
 * into the game's edit maps, so the loaded data stays unchanged. The script-facing counts first
 * reduce a ScriptValue to a reference id and give 0 when there is none. Failed reads become an
 * empty optional, a null pointer or a default.
 */
#include "ziz/game/extender/gaps/record_lookups.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/ammo_records.hpp"
#include "ziz/game/extender/climate_records.hpp"
#include "ziz/game/extender/effect_properties.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/files/form_id_text.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

std::string data_key(std::string_view field) { return field_key("DATA", field); }

// Numbers and strings give none even when they spell a valid id. A reference to form 0 still gives
// an id, namely 0.
std::optional<FormId> reference_of(const ScriptValue& value) {
  if (const auto* r = value.as_ref()) return r->id;
  return std::nullopt;
}

}  // namespace

// The edit is looked up under `asked` and the plugin text under `source`, so a clone can carry its
// own edit while it reads its parent's record.
std::optional<FormId> record_data_form(const Game& game, FormId asked, FormId source, std::string_view field) {
  if (const ScriptValue* edit = game.field_edits.find(asked, data_key(field))) {
    // A reference edit settles the answer even when it is 0, so a cleared link hides the plugin's
    // form.
    if (const auto* r = edit->as_ref()) return r->id == 0 ? std::nullopt : std::optional<FormId>(r->id);
    // Only whole numbers from 0 to 4294967295 count as ids. An edit of 3.5, -1, NaN or 4294967296
    // falls through to the plugin text, while 0 ends here as none.
    if (const auto* n = edit->as_num();
        n != nullptr && std::isfinite(n->value) && n->value >= 0 && std::trunc(n->value) == n->value &&
        n->value <= 4294967295.0)
      return n->value == 0 ? std::nullopt : std::optional<FormId>(saturate_cast<FormId>(n->value));
  }
  const esm::Value* v = record_value(game.data, source, "DATA", field);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return form_id_of_text(v->get_ref<const std::string&>());
}

const snap::PerkEntry* nth_perk_entry(const Game& game, FormId perk, std::span<const ScriptValue> args) {
  // Stays -1 when the second argument is absent or no number, and perk_rank_index finds no entry
  // for -1.
  double n = -1;
  if (args.size() >= 2)
    if (const auto* x = args[1].as_num()) n = x->value;
  const snap::PerkData* record = perk_record(game, perk);
  if (record == nullptr) return nullptr;
  const std::optional<std::size_t> at = perk_rank_index(*record, n);
  // Points into the record's own entries, so resizing that list makes the pointer invalid.
  return at ? &record->entries[*at] : nullptr;
}

bool player_has_item(sim::World& world, FormId item) {
  const sim::SimResult<std::int32_t> count = sim::item_count(world, PLAYER_REF, item);
  return count && *count > 0;
}

snap::DestructionData* destruction_data_mut(Game& game, FormId form) {
  // A form copied earlier is returned as it stands; copying again would undo what callers wrote
  // through the pointer.
  if (auto it = game.destruction_edits.find(form); it != game.destruction_edits.end()) return &it->second;
  auto source = game.data.destructibles.find(form);
  if (source == game.data.destructibles.end()) return nullptr;
  return &game.destruction_edits.insert_or_assign(form, source->second).first->second;
}

std::uint32_t base_effect_flags(const Game& game, FormId effect) { return form_byte_property(game, effect).value_or(0); }

FormId effect_base_of(const snap::EffectItem* entry, const Game& game, FormId item, std::uint32_t index) {
  if (entry == nullptr) return 0;
  // Swaps are keyed by the exact item and index, so one made on a spell does not show on its
  // clone. The caller must pass the index that belongs to `entry`.
  if (const GapsState* m = game.modules.find<GapsState>())
    if (auto it = m->effect_bases.find({item, index}); it != m->effect_bases.end()) return it->second;
  return entry->effect;
}

std::size_t effect_count(const ScriptValue& value, const Game& game) {
  const std::optional<FormId> item = reference_of(value);
  if (!item) return 0;
  return magic_item_effect_count(game, *item);
}

// The actor's movement state: what the movement commands read.
ActorFlagBytes actor_flag_bytes(const Game& game, FormId reference) {
  if (auto it = game.movement_states.find(reference); it != game.movement_states.end()) return it->second;
  return {};
}

void set_package_flags(Game& game, FormId package, std::uint32_t flags) {
  const snap::PackageData* current = package_record(game, package);
  if (current == nullptr) return;
  // Starting from the package as the game now sees it keeps fields that an earlier edit changed.
  snap::PackageData copy = *current;
  copy.flags = flags;
  if (copy == *current) return;
  game.package_edits.insert_or_assign(package, std::move(copy));
}

std::optional<FormId> object_script(const Game& game, FormId form) {
  if (std::optional<FormId> own = reference_script(game, form)) return own;
  // A placed reference resolves to its base form here; a form that does not resolve is looked up
  // under its own id.
  return base_script(game, resolve_form_id(game, form).value_or(form));
}

std::optional<FormId> form_by_editor_id_owned(const Game& game, std::string&& editor_id) {
  const std::string taken = std::move(editor_id);
  return form_by_editor_id(game.data, taken);
}

std::optional<float> global_number(const sim::World& world, FormId global) {
  const sim::SimResult<double> v = sim::global_value(world, global);
  if (!v) return std::nullopt;
  return static_cast<float>(*v);
}

double hour_or_noon(const sim::SimResult<double>& read) {
  if (!read) return 12.0;
  return *read;
}

// Counts the list after script edits, so a clone given an empty list has 0 weathers even if its
// source has some.
std::size_t climate_weather_count(const ScriptValue& value, const Game& game) {
  const std::optional<FormId> climate = reference_of(value);
  return climate ? climate_weather_list(game, *climate).size() : 0;
}

std::size_t ammo_effect_count(const ScriptValue& value, const Game& game) {
  const std::optional<FormId> ammo = reference_of(value);
  return ammo ? ammo_effect_list(game, *ammo).size() : 0;
}

}  // namespace ziz::game
