// TempCloneForm and IsClonedForm. A clone owns no record: the clone map
// sends every record lookup to its source, and what scripts changed of the
// source at run time is copied to the clone when it is made, so later edits
// of either stay their own.

#include <vector>

#include "ziz/game/dialogue/weapon_sounds.hpp"
#include "ziz/game/ai/shared_ops.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/ammo_records.hpp"
#include "ziz/game/extender/clone_local_data/clone_local_data.hpp"
#include "ziz/game/extender/jip_record_edits.hpp"
#include "ziz/game/extender/jip_shared/combat_styles.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/extender/jip_shared/trait_readers.hpp"
#include "ziz/game/rules/magic_item_flags.hpp"
#include "ziz/game/extender/effect_properties.hpp"
#include "ziz/game/extender/projectile_records.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/extender/ysi_tags.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/worn_enchantments.hpp"
#include "ziz/game/runs/shared_ops.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::ScriptValue;

bool has_type(const Game& game, FormId form, std::string_view four) {
  auto it = game.data.record_types.find(form);
  return it != game.data.record_types.end() &&
         std::string_view(reinterpret_cast<const char*>(it->second.data()), 4) == four;
}

bool id_in_use(const Game& game, FormId id) {
  if (game.data.record_types.contains(id) || game.instance_parents.contains(id) ||
      game.retired_scene_bases.contains(id))
    return true;
  const sim::World& w = game.sim;
  return w.is_live(id) || (w.world_data != nullptr && w.world_data->placed_ref(id) != nullptr) ||
         (w.sim != nullptr && w.sim->form_types.contains(id));
}

Result<FormId> next_clone_id(Game& game, bool low_range) {
  auto exhausted = [] { return fail("temporary clone identity space exhausted"); };
  std::uint32_t& counter = game.clone_sequence_floor;
  if (counter >= CLONE_COUNTER_LIMIT) return exhausted();
  for (;;) {
    const std::uint32_t c = counter;
    if (low_range && c >= CLONE_LOW_COUNTER_LIMIT) return exhausted();
    const FormId candidate = (low_range ? CLONE_LOW_FIRST : CLONE_HIGH_FIRST) + c;
    counter = c + 1;
    if (!id_in_use(game, candidate)) return candidate;
    if (counter >= CLONE_COUNTER_LIMIT) return exhausted();
  }
}

void put(Game& game, FormId form, std::string_view key, ScriptValue value) {
  set_form_field(game.field_edits, form, key, std::move(value));
}

void copy_magic_data(Game& game, FormId s, FormId k, FormId authored) {
  if (has_type(game, authored, "ALCH")) {
    const std::optional<snap::IngestibleData> d = ingestible_data(game, s);
    const snap::IngestibleData data = d.value_or(snap::IngestibleData{});
    put(game, k, "ENIT/flags", ScriptValue::num(data.flags));
    put(game, k, "ENIT/addiction_chance", ScriptValue::num(canonical_float(data.addiction_chance)));
    put(game, k, "ENIT/withdrawal_effect", ScriptValue::ref(data.withdrawal_effect.value_or(0)));
    put(game, k, "ENIT/sound_consume", ScriptValue::ref(data.sound_consume.value_or(0)));
    put(game, k, "ENIT/value", ScriptValue::num(data.value));
    if (d && data.equip_type >= 0) put(game, k, "ETYP/", ScriptValue::num(static_cast<double>(data.equip_type)));
    if (const ScriptValue* own = game.field_edits.find(s, "DATA/")) {
      put(game, k, "DATA/", *own);
    } else if (const esm::Value* v = record_value(game.data, s, "DATA", ""); v != nullptr && v->is_number()) {
      put(game, k, "DATA/", ScriptValue::num(canonical_float(v->get<double>())));
    }
  } else if (has_type(game, authored, "ENCH")) {
    put(game, k, "ENIT/flags", ScriptValue::num(magic_item_flags(game, s)));
  } else if (has_type(game, authored, "SPEL")) {
    put(game, k, "SPIT/flags", ScriptValue::num(spell_flags(game, s)));
  } else if (has_type(game, authored, "MGEF")) {
    if (const std::optional<std::uint32_t> b = form_byte_property(game, s)) game.effect_flag_overrides[k] = *b;
    if (const std::optional<FormId> u = form_table_u32_property(game, s)) game.effect_script_overrides[k] = *u;
  }
}

std::optional<double> overlay_number(const Game& game, FormId form, std::string_view key) {
  const ScriptValue* v = game.field_edits.find(form, key);
  return v != nullptr && v->is_num() ? std::optional<double>(v->as_num()->value) : std::nullopt;
}

// The armour's numbers as the game now sees them: the overlay, the world's
// own record of the base, then the base data.
void copy_armor_data(Game& game, FormId s, FormId k) {
  const snap::BaseItem* base = sim::base_data(game.sim, s);
  if (base == nullptr || base->kind != snap::ItemKind::Armor) return;
  const sim::BaseOverride* own = sim::base_override(game.sim, s);
  const auto pick = [&](std::string_view key, auto from_override, auto from_base) -> std::optional<double> {
    if (const std::optional<double> v = overlay_number(game, s, key)) return v;
    if (own != nullptr)
      if (const auto v = from_override(*own)) return static_cast<double>(*v);
    if (const auto v = from_base(*base)) return static_cast<double>(*v);
    return std::nullopt;
  };
  const std::optional<double> mask = pick("BMDT/biped_flags", [](const sim::BaseOverride& o) { return o.slot_mask; },
                                          [](const snap::BaseItem& b) { return b.biped_flags; });
  const std::optional<double> dt = pick("DNAM/dt", [](const sim::BaseOverride& o) { return o.damage_threshold; },
                                        [](const snap::BaseItem& b) { return b.dt; });
  std::optional<double> dr = overlay_number(game, s, "DNAM/dr");
  if (!dr && own != nullptr && own->armour_rating) dr = double{*own->armour_rating} * 100;
  if (!dr && base->dr) dr = double{*base->dr} * 100;
  const std::optional<double> weight = pick("DATA/weight", [](const sim::BaseOverride& o) { return o.weight; },
                                            [](const snap::BaseItem& b) { return b.weight; });
  const std::optional<double> health = pick("DATA/health", [](const sim::BaseOverride& o) { return o.health; },
                                            [](const snap::BaseItem& b) { return b.health; });
  std::uint32_t general = 0;
  if (const std::optional<double> g = overlay_number(game, s, "BMDT/general_flags")) general = saturate_cast<std::uint32_t>(*g);
  else general = base->armor_flag_bits();
  put(game, k, "BMDT/biped_flags", ScriptValue::num(mask.value_or(0)));
  if (dt) put(game, k, "DNAM/dt", ScriptValue::num(*dt));
  if (dr) put(game, k, "DNAM/dr", ScriptValue::num(*dr));
  if (weight) put(game, k, "DATA/weight", ScriptValue::num(*weight));
  if (health) put(game, k, "DATA/health", ScriptValue::num(*health));
  put(game, k, "REPL/", ScriptValue::ref(item_repair_list(game, s).value_or(0)));
  // The clone's own armour record first, so that the edit below starts from
  // it and not from the source's, which the clone alias would find. The
  // general flags then go where every edit of them goes: the overlay, the
  // power-armour set, the playable map and that record.
  sim::BaseOverride& record = game.sim.base_overrides[k];
  set_armor_general_flags(game, k, general);
  record.slot_mask = saturate_cast<std::uint32_t>(mask.value_or(0));
  if (dt) record.damage_threshold = static_cast<float>(*dt);
  if (dr) record.armour_rating = static_cast<float>(*dr / 100);
  if (weight) record.weight = static_cast<float>(std::max(*weight, 0.0));
  if (health) record.health = std::max(saturate_cast<std::int32_t>(*health), 0);
}

// A sound's file and numeric traits that scripts set live beside its
// record; the clone of the sound plays what the source now plays.
void copy_sound_edits(Game& game, FormId s, FormId k) {
  if (!has_type(game, clone_source(game, s), "SOUN")) return;
  constexpr std::uint64_t SOUND_TRAITS = 13;
  constexpr auto SOUND_FAMILY = static_cast<std::uint8_t>(TraitKind::sound);
  for (std::uint64_t i = 0; i < SOUND_TRAITS; ++i)
    if (auto it = game.numeric_trait_edits.find({s, SOUND_FAMILY, i}); it != game.numeric_trait_edits.end())
      game.numeric_trait_edits.insert_or_assign({k, SOUND_FAMILY, i}, it->second);
  const JipRecordEdits* state = game.modules.find<JipRecordEdits>();
  if (state == nullptr) return;
  const auto& files = state->sound_file_overrides;
  if (auto it = files.find(s); it != files.end()) {
    std::string file = it->second;
    jip_record_edits(game).sound_file_overrides.insert_or_assign(k, std::move(file));
  }
}

void copy_run_time_data(Game& game, FormId s, FormId k) {
  if (const std::optional<snap::CombatStyleData> style = combat_style_record(game, s)) {
    game.combat_style_edits.insert_or_assign(k, *style);
    CombatStyleCopy copy;
    for (std::size_t i = 0; i < copy.fields.size(); ++i) copy.fields[i] = combat_style_field_by_index(game, s, i);
    copy.flags = combat_style_flags(game, s);
    game.combat_style_copies.insert_or_assign(k, copy);
  }
  copy_weather_edits(game, s, k);
  copy_sound_edits(game, s, k);
  // The source's own overlay entries: explosion, ammunition, projectile and
  // model fields among them. A read of the clone then sees what a read of
  // the source sees.
  std::vector<std::pair<std::string, ScriptValue>> own;
  if (const std::set<std::string>* keys = game.field_edits.values.keys_of(s))
    for (const std::string& key : *keys) own.emplace_back(key, game.field_edits.values.find(FieldKey{s, key})->second);
  for (auto& [key, value] : own) put(game, k, key, std::move(value));
  // Ammunition, ammo effects and explosions also take their record's values.
  copy_ammo_fields(game, s, k);
  copy_explosion_fields(game, s, k);
  copy_sound_flags_override(game, s, k);
  const FormId authored = clone_source(game, s);
  copy_magic_data(game, s, k, authored);
  // A container's contents as BaseAddItem and BaseRemoveItem left them: the
  // clone starts with its own copy.
  if (auto it = game.sim.content_overrides.find(s); it != game.sim.content_overrides.end())
    game.sim.content_overrides.insert_or_assign(k, it->second);
  if (auto it = game.form_flag_overrides.find(s); it != game.form_flag_overrides.end())
    game.form_flag_overrides.insert_or_assign(k, it->second);
  if (has_type(game, authored, "WEAP") || has_type(game, authored, "EXPL") || has_type(game, authored, "ARMO"))
    put(game, k, "EITM/", ScriptValue::ref(object_effect_of(game, s).value_or(0)));
  if (has_type(game, authored, "WEAP")) {
    const std::optional<ScriptValue> crit = get_form_field(game, s, "CRDT", "critical_damage");
    put(game, k, "CRDT/critical_damage", crit ? *crit : ScriptValue::num(0));
  }
  game.instance_parents.insert_or_assign(k, s);
  // Kept with the saved form instances, so the clone and the clone counter
  // come back with a loaded game.
  game.form_instances.insert_or_assign(k, FormInstance{s, std::string(), std::string()});
  // The world's alias names the base a clone of a clone copies, and only an
  // item's: its base lookups take one step.
  (void)sim::add_clone_alias(game.sim, k, s);
  copy_armor_data(game, s, k);
}

}  // namespace

Result<FormId> temp_clone_form(Game& game, FormId source, bool low_range) {
  const FormId k = ZIZ_TRY(next_clone_id(game, low_range));
  copy_run_time_data(game, source, k);
  copy_form_edits_to_clone(game, source, k);
  copy_weapon_sounds(game, source, k);
  return k;
}

}  // namespace ziz::game
