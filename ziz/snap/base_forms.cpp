/*
 * Reads base form records from a snapshot stream: a common header, then one of several data shapes
 * chosen by a tag. read_base_record calls read_base_data, which hands over to the item, leveled
 * list and inventory readers. Fields carry no names in the stream, so the order of the reads is
 * the format, and moving one line shifts all that follows. The first failed read ends the whole
 * chain with its error.
 */
#include "ziz/snap/base_forms.hpp"

namespace ziz::snap {

// Packs the armor fields into one mask; heavy power armor, for instance, gives 0x80 | 0x20 = 0xA0.
// The class is a single value, so 0x08 and 0x80 never appear together.
std::uint32_t BaseItem::armor_flag_bits() const {
  std::uint32_t bits = 0;
  if (armor_class == ArmorClass::Medium) bits |= 0x08;
  if (armor_class == ArmorClass::Heavy) bits |= 0x80;
  if (power_armor) bits |= 0x20;
  if (non_playable) bits |= 0x40;
  return bits;
}

Result<ItemKind> read_item_kind(SnapReader& r) {
  // The tag is cast straight to the enumerator of that number, so renumbering ItemKind changes how
  // streams are read. Tags at or past the count fail before the cast.
  return static_cast<ItemKind>(ZIZ_TRY(read_variant(r, "ItemKind", ITEM_KIND_COUNT)));
}

Result<ArmorClass> read_armor_class(SnapReader& r) {
  return static_cast<ArmorClass>(ZIZ_TRY(read_variant(r, "ArmorClass", ARMOR_CLASS_COUNT)));
}

Result<StackProps> read_stack_props(SnapReader& r) {
  StackProps p;
  p.condition = ZIZ_TRY(read_opt_f32(r));
  p.owner = ZIZ_TRY(read_opt_u32(r));
  p.equipped = ZIZ_TRY(read_bool(r));
  p.mods = ZIZ_TRY(read_u8(r));
  p.live = ZIZ_TRY(read_bool(r));
  p.magazine = ZIZ_TRY(read_opt_u32(r));
  return p;
}

Result<InventoryEntry> read_inventory_entry(SnapReader& r) {
  InventoryEntry e;
  e.item = ZIZ_TRY(read_u32(r));
  // The count is signed and kept as read; zero and negative values are not refused here.
  e.count = ZIZ_TRY(read_i32(r));
  e.props = ZIZ_TRY(read_stack_props(r));
  return e;
}

Result<std::vector<InventoryEntry>> read_inventory(SnapReader& r) {
  return read_list(r, by<read_inventory_entry>);
}

Result<WeaponData> read_weapon_data(SnapReader& r) {
  WeaponData w;
  w.opt_u16 = ZIZ_TRY(read_opt_u16(r));
  w.flag_a = ZIZ_TRY(read_bool(r));
  // Kept as raw 32-bit patterns, unlike the neighbouring fields read as floats.
  w.raw_a = ZIZ_TRY(read_fixed32(r));
  w.raw_b = ZIZ_TRY(read_fixed32(r));
  w.float_a = ZIZ_TRY(read_f32(r));
  w.opt_form = ZIZ_TRY(read_opt_u32(r));
  w.float_b = ZIZ_TRY(read_f32(r));
  w.flag_b = ZIZ_TRY(read_bool(r));
  w.float_c = ZIZ_TRY(read_f32(r));
  w.float_d = ZIZ_TRY(read_f32(r));
  w.flag_c = ZIZ_TRY(read_bool(r));
  // No length precedes the slots, so the size of mod_forms is itself part of the format.
  for (auto& slot : w.mod_forms) slot = ZIZ_TRY(read_opt_u32(r));
  return w;
}

Result<BaseItem> read_base_item(SnapReader& r) {
  BaseItem it;
  // The kind does not select a layout: each item carries all the fields below, whatever its kind.
  it.kind = ZIZ_TRY(read_item_kind(r));
  it.value = ZIZ_TRY(read_opt_i32(r));
  it.alt_value = ZIZ_TRY(read_opt_i32(r));
  it.weight = ZIZ_TRY(read_opt_f32(r));
  it.biped_flags = ZIZ_TRY(read_opt_u32(r));
  it.opt_u32_b = ZIZ_TRY(read_opt_u32(r));
  it.health = ZIZ_TRY(read_opt_i32(r));
  it.non_playable = ZIZ_TRY(read_bool(r));
  it.flag_b = ZIZ_TRY(read_bool(r));
  it.armor_class = ZIZ_TRY(read_armor_class(r));
  it.power_armor = ZIZ_TRY(read_bool(r));
  it.dr = ZIZ_TRY(read_opt_f32(r));
  it.dt = ZIZ_TRY(read_opt_f32(r));
  it.opt_f32_c = ZIZ_TRY(read_opt_f32(r));
  it.mod_weights = ZIZ_TRY(read_floats3(r));
  it.flag_c = ZIZ_TRY(read_bool(r));
  it.flag_d = ZIZ_TRY(read_bool(r));
  it.flag_e = ZIZ_TRY(read_bool(r));
  it.flag_f = ZIZ_TRY(read_bool(r));
  it.text_a = ZIZ_TRY(read_opt_string(r));
  it.opt_i32_b = ZIZ_TRY(read_opt_i32(r));
  it.opt_u16_a = ZIZ_TRY(read_opt_u16(r));
  it.flag_g = ZIZ_TRY(read_bool(r));
  it.flag_h = ZIZ_TRY(read_bool(r));
  // The weapon block depends on its own presence marker, not on the kind read above.
  it.weapon = ZIZ_TRY(read_optional(r, by<read_weapon_data>));
  return it;
}

Result<BaseLeveledEntry> read_base_leveled_entry(SnapReader& r) {
  BaseLeveledEntry e;
  e.level = ZIZ_TRY(read_u16(r));
  e.form = ZIZ_TRY(read_u32(r));
  e.count = ZIZ_TRY(read_u16(r));
  e.condition = ZIZ_TRY(read_opt_f32(r));
  return e;
}

Result<BaseLeveled> read_base_leveled(SnapReader& r) {
  BaseLeveled l;
  l.chance_none = ZIZ_TRY(read_u8(r));
  l.all_levels = ZIZ_TRY(read_bool(r));
  l.each_in_count = ZIZ_TRY(read_bool(r));
  l.use_all = ZIZ_TRY(read_bool(r));
  l.chance_none_global = ZIZ_TRY(read_opt_u32(r));
  l.entries = ZIZ_TRY(read_list(r, by<read_base_leveled_entry>));
  return l;
}

// The tag picks the alternative, and some alternatives have no payload at all. A new shape needs
// its own case as well as a higher BASE_DATA_COUNT, or its tag would fall into the default and be
// read as a projectile.
Result<BaseData> read_base_data(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "BaseData", BASE_DATA_COUNT))) {
    case 0:
      return BaseData(ZIZ_TRY(read_base_item(r)));
    case 1: {
      BaseContainer c;
      c.flag = ZIZ_TRY(read_bool(r));
      c.inventory = ZIZ_TRY(read_inventory(r));
      // Moved so that the inventory vector is not copied into the variant.
      return BaseData(std::move(c));
    }
    case 2: {
      BaseDoor d;
      d.flag_a = ZIZ_TRY(read_bool(r));
      d.flag_b = ZIZ_TRY(read_bool(r));
      return BaseData(d);
    }
    case 3:
      // The tag is the whole encoding here, so the next read starts at whatever follows it.
      return BaseData(BaseActivator{});
    case 4:
      return BaseData(BasePlain{});
    case 5: {
      BaseActor a;
      a.inventory = ZIZ_TRY(read_inventory(r));
      a.special = ZIZ_TRY(read_opt_bytes7(r));
      return BaseData(std::move(a));
    }
    case 6:
      return BaseData(ZIZ_TRY(read_base_leveled(r)));
    default: {
      BaseProjectile p;
      p.form = ZIZ_TRY(read_opt_u32(r));
      p.flag = ZIZ_TRY(read_bool(r));
      return BaseData(p);
    }
  }
}

Result<BaseRecord> read_base_record(SnapReader& r) {
  BaseRecord b;
  b.form_id = ZIZ_TRY(read_u32(r));
  b.signature = ZIZ_TRY(read_signature(r));
  b.first_text = ZIZ_TRY(read_opt_string(r));
  b.name = ZIZ_TRY(read_opt_string(r));
  b.form_ref = ZIZ_TRY(read_opt_u32(r));
  b.second_text = ZIZ_TRY(read_opt_string(r));
  b.flag = ZIZ_TRY(read_bool(r));
  // The data's own tag decides its shape; the signature read earlier plays no part in it.
  b.data = ZIZ_TRY(read_base_data(r));
  return b;
}

}  // namespace ziz::snap
