/*
 * Decodes item data, ingestibles, magic effects and destruction data, each as a record reader plus
 * a reader for the table keyed by form id. The record readers take their fields strictly in stream
 * order, and nested lists go through read_list. An error at any depth leaves through ZIZ_TRY, so
 * no half-filled record is returned.
 */
#include "ziz/snap/gamedata/items.hpp"

namespace ziz::snap {

Result<ItemData> read_item_data(SnapReader& r) {
  ItemData d;
  d.value_a = ZIZ_TRY(read_u32(r));
  // Signed integers are zigzag varints, so the byte 2 is 1 and the byte 1 is -1.
  d.kind = ZIZ_TRY(read_i64(r));
  // An optional field begins with a presence byte, and an absent one has nothing after it. Present
  // zero and absent therefore stay distinct.
  d.form_a = ZIZ_TRY(read_opt_u32(r));
  d.short_a = ZIZ_TRY(read_opt_u16(r));
  d.form_b = ZIZ_TRY(read_opt_u32(r));
  d.short_b = ZIZ_TRY(read_opt_u16(r));
  d.form_c = ZIZ_TRY(read_opt_u32(r));
  d.form_d = ZIZ_TRY(read_opt_u32(r));
  return d;
}

Result<IngestibleData> read_ingestible_data(SnapReader& r) {
  IngestibleData d;
  d.value = ZIZ_TRY(read_i32(r));
  d.flags = ZIZ_TRY(read_u8(r));
  d.withdrawal_effect = ZIZ_TRY(read_opt_u32(r));
  d.addiction_chance = ZIZ_TRY(read_f32(r));
  d.sound_consume = ZIZ_TRY(read_opt_u32(r));
  d.equip_type = ZIZ_TRY(read_i64(r));
  return d;
}

Result<EffectItem> read_effect_item(SnapReader& r) {
  EffectItem e;
  e.effect = ZIZ_TRY(read_u32(r));
  e.magnitude = ZIZ_TRY(read_u32(r));
  e.area = ZIZ_TRY(read_u32(r));
  e.duration = ZIZ_TRY(read_u32(r));
  e.actor_value = ZIZ_TRY(read_opt_u16(r));
  // The list carries its own count, so an effect without conditions still ends in a zero byte.
  e.conditions = ZIZ_TRY(read_condition_list(r));
  return e;
}

Result<DestructionStage> read_destruction_stage(SnapReader& r) {
  DestructionStage s;
  // These four are single raw bytes, unlike the varints that follow.
  s.health_percent = ZIZ_TRY(read_u8(r));
  s.index = ZIZ_TRY(read_u8(r));
  s.damage_stage = ZIZ_TRY(read_u8(r));
  s.flags = ZIZ_TRY(read_u8(r));
  s.self_damage_per_second = ZIZ_TRY(read_i32(r));
  s.explosion = ZIZ_TRY(read_opt_u32(r));
  s.debris = ZIZ_TRY(read_opt_u32(r));
  s.debris_count = ZIZ_TRY(read_i32(r));
  s.replacement_model = ZIZ_TRY(read_opt_string(r));
  return s;
}

Result<DestructionData> read_destruction_data(SnapReader& r) {
  DestructionData d;
  d.health = ZIZ_TRY(read_i32(r));
  d.targetable = ZIZ_TRY(read_bool(r));
  d.stages = ZIZ_TRY(read_list(r, read_destruction_stage));
  return d;
}

Result<FormTable<ItemData>> read_item_record_map(SnapReader& r) {
  return read_form_table(r, read_item_data);
}

Result<FormTable<IngestibleData>> read_ingestible_map(SnapReader& r) {
  return read_form_table(r, read_ingestible_data);
}

Result<FormTable<std::vector<EffectItem>>> read_effect_list_map(SnapReader& r) {
  // The lambda turns read_list with its element reader into the one-argument reader that
  // read_form_table takes. List order is kept because an effect's position is its index.
  return read_form_table(r, [](SnapReader& rr) { return read_list(rr, read_effect_item); });
}

Result<FormTable<DestructionData>> read_destructible_map(SnapReader& r) {
  return read_form_table(r, read_destruction_data);
}

}  // namespace ziz::snap
