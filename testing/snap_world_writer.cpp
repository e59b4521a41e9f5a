/*
 * Serialises SimData and WorldData by walking their fields in a fixed order. write_snap_part1 and
 * write_snap_part2 are the entry points; they write their maps in turn and hand records to smaller
 * writers, down to the SnapWriter primitives. The bytes hold no field names or record lengths, so
 * a reader can find a value just by consuming what precedes it: moving, adding or dropping one
 * call shifts the meaning of what follows. Hash maps go through key_order, or a sorted copy, to
 * make the output independent of table order.
 */
#include "testing/snap_world_writer.hpp"

namespace ziz::testing {

using namespace ziz::snap;

namespace {

void write_sig(SnapWriter& w, const Signature& s) { w.bytes(s); }
// SnapWriter has no u16 optional of its own, so this adds the presence byte and then the varint.
void write_opt_u16(SnapWriter& w, const std::optional<std::uint16_t>& v) {
  w.opt(v, [](SnapWriter& ww, std::uint16_t x) { ww.u16(x); });
}
void write_u32_list(SnapWriter& w, std::span<const std::uint32_t> l) {
  w.count(l.size());
  for (std::uint32_t x : l) w.u32(x);
}

template <class Map>
void write_text_u32_entries(SnapWriter& w, const Map& m) {
  w.count(m.size());
  // key_order returns pointers into m, which stay valid because nothing changes the map during the
  // loop.
  for (const auto* e : key_order(m)) w.string(e->first).u32(e->second);
}

}  // namespace

void write_text_u32_map(SnapWriter& w, const HashMap<std::string, std::uint32_t>& m) { write_text_u32_entries(w, m); }
void write_text_u32_map(SnapWriter& w, const TextU32Map& m) {
  // Its entries are read as made, not held: sorted by copy.
  std::vector<std::pair<std::string_view, std::uint32_t>> sorted(m.begin(), m.end());
  // Pairs compare by key first, so this gives the same order as the HashMap overload, and equal
  // contents in either container produce equal bytes.
  std::sort(sorted.begin(), sorted.end());
  w.count(sorted.size());
  for (const auto& [key, value] : sorted) w.string(key).u32(value);
}

void write_text_map_pair(SnapWriter& w, const TextMapPair& p) {
  w.text_map_pair(p.values, p.lists);
}

// Writes the enumerator's numeric value, so reordering ItemKind changes the format.
void write_item_kind(SnapWriter& w, ItemKind k) { w.variant(static_cast<std::uint64_t>(k)); }

void write_armor_class(SnapWriter& w, ArmorClass c) { w.variant(static_cast<std::uint64_t>(c)); }

// A stack with no optionals, false flags and zero mods takes six zero bytes, one for each field.
void write_stack_props(SnapWriter& w, const StackProps& p) {
  w.opt_f32(p.condition).opt_u32(p.owner).boolean(p.equipped).u8(p.mods).boolean(p.live);
  w.opt_u32(p.magazine);
}

void write_inventory_entry(SnapWriter& w, const InventoryEntry& e) {
  w.u32(e.item).i32(e.count);
  write_stack_props(w, e.props);
}

void write_inventory(SnapWriter& w, const std::vector<InventoryEntry>& inv) {
  w.list(inv, write_inventory_entry);
}

// raw_a and raw_b go out as four fixed bytes instead of varints, so their length does not depend
// on the value.
void write_weapon_data(SnapWriter& w, const WeaponData& d) {
  write_opt_u16(w, d.opt_u16);
  w.boolean(d.flag_a).fixed32(d.raw_a).fixed32(d.raw_b).f32(d.float_a).opt_u32(d.opt_form);
  w.f32(d.float_b).boolean(d.flag_b).f32(d.float_c).f32(d.float_d).boolean(d.flag_c);
  // No count precedes the slots: their number is fixed by the type, and an empty slot still costs
  // its 00 presence byte.
  for (const auto& slot : d.mod_forms) w.opt_u32(slot);
}

// Mixes optional and plain fields. mod_weights has no presence byte and takes twelve bytes even
// when it is zero.
void write_base_item(SnapWriter& w, const BaseItem& it) {
  write_item_kind(w, it.kind);
  w.opt_i32(it.value).opt_i32(it.alt_value).opt_f32(it.weight).opt_u32(it.biped_flags);
  w.opt_u32(it.opt_u32_b).opt_i32(it.health).boolean(it.non_playable).boolean(it.flag_b);
  write_armor_class(w, it.armor_class);
  w.boolean(it.power_armor).opt_f32(it.dr).opt_f32(it.dt).opt_f32(it.opt_f32_c);
  w.floats3(it.mod_weights);
  w.boolean(it.flag_c).boolean(it.flag_d).boolean(it.flag_e).boolean(it.flag_f);
  w.opt_string(it.text_a).opt_i32(it.opt_i32_b);
  write_opt_u16(w, it.opt_u16_a);
  w.boolean(it.flag_g).boolean(it.flag_h);
  // Presence depends on the optional alone, not on it.kind: an item of kind Weapon without weapon
  // data ends in 00.
  w.opt(it.weapon, write_weapon_data);
}

// The count here is an unsigned u16 varint, unlike the zigzag i32 of an inventory entry: 2 is
// written as 02 here and as 04 there.
void write_base_leveled_entry(SnapWriter& w, const BaseLeveledEntry& e) {
  w.u16(e.level).u32(e.form).u16(e.count).opt_f32(e.condition);
}

void write_base_leveled(SnapWriter& w, const BaseLeveled& l) {
  w.u8(l.chance_none).boolean(l.all_levels).boolean(l.each_in_count).boolean(l.use_all);
  w.opt_u32(l.chance_none_global);
  w.list(l.entries, write_base_leveled_entry);
}

// Writes the index of the active alternative, then its payload. The reader picks the payload
// layout from that index, so the order of alternatives in BaseData is part of the format.
// std::visit will not compile if an alternative has no overload that accepts it.
void write_base_data(SnapWriter& w, const BaseData& d) {
  w.variant(d.index());
  struct Visit {
    SnapWriter& w;
    void operator()(const BaseItem& it) const { write_base_item(w, it); }
    void operator()(const BaseContainer& c) const {
      w.boolean(c.flag);
      write_inventory(w, c.inventory);
    }
    void operator()(const BaseDoor& door) const { w.boolean(door.flag_a).boolean(door.flag_b); }
    // Activators and plain bases have no payload, so the variant index is all that tells them
    // apart.
    void operator()(const BaseActivator&) const {}
    void operator()(const BasePlain&) const {}
    void operator()(const BaseActor& a) const {
      write_inventory(w, a.inventory);
      // Seven raw bytes after the presence byte, with no count, as the array size is fixed.
      w.opt(a.special, [](SnapWriter& ww, const std::array<std::uint8_t, 7>& s) { ww.bytes(s); });
    }
    void operator()(const BaseLeveled& l) const { write_base_leveled(w, l); }
    void operator()(const BaseProjectile& p) const { w.opt_u32(p.form).boolean(p.flag); }
  };
  std::visit(Visit{w}, d);
}

// Writes form_id although the caller has already written it as the map key, so the id appears
// twice in a row in part one.
void write_base_record(SnapWriter& w, const BaseRecord& b) {
  w.u32(b.form_id);
  write_sig(w, b.signature);
  w.opt_string(b.first_text).opt_string(b.name).opt_u32(b.form_ref).opt_string(b.second_text);
  w.boolean(b.flag);
  write_base_data(w, b.data);
}

// The tag is the variant index, and each case must read the alternative with that same index. For
// example, the i32 setting -30 becomes 01 3B, since zigzag maps -30 to 59.
void write_setting(SnapWriter& w, const Setting& s) {
  w.variant(s.index());
  switch (s.index()) {
    case 0:
      w.f32(std::get<0>(s));
      break;
    case 1:
      w.i32(std::get<1>(s));
      break;
    case 2:
      w.string(std::get<2>(s));
      break;
    // Stands for index 3. A further alternative would also land here, and std::get<3> would then
    // throw bad_variant_access, so add a case for it.
    default:
      // A count and then one raw byte per element: {0, 255, 7} becomes 03 00 FF 07.
      w.list(std::get<3>(s), [](SnapWriter& ww, std::uint8_t b) { ww.u8(b); });
      break;
  }
}

void write_encounter_zone(SnapWriter& w, const EncounterZone& z) {
  // min_level is signed but goes out as one raw byte in two's complement, not zigzag: -10 becomes
  // F6. A reader has to cast it back to a signed byte.
  w.opt_u32(z.zone_form).u8(z.byte_a).u8(static_cast<std::uint8_t>(z.min_level));
  w.boolean(z.never_resets).boolean(z.match_pc_below_min);
}

void write_snap_part1(SnapWriter& w, const SimData& d) {
  // Uses the map's own iteration order, so bases must be an ordered container. The hash maps below
  // are sorted by key_order instead.
  w.map(
      d.bases, [](SnapWriter& ww, std::uint32_t k) { ww.u32(k); }, write_base_record);
  w.count(d.form_types.size());
  // w.u32 runs while the arguments are evaluated, so the key is in the buffer before write_sig
  // adds the value. The settings and zones below rely on the same order.
  for (const auto* e : key_order(d.form_types)) write_sig(w.u32(e->first), e->second);
  write_text_u32_map(w, d.global_ids);
  w.count(d.global_values.size());
  for (const auto* e : key_order(d.global_values)) w.u32(e->first).f32(e->second);
  w.count(d.settings.size());
  for (const auto* e : key_order(d.settings)) write_setting(w.string(e->first), e->second);
  w.count(d.setting_names.size());
  for (const auto* e : key_order(d.setting_names)) w.string(e->first).string(e->second);
  w.count(d.encounter_zones.size());
  for (const auto* e : key_order(d.encounter_zones)) write_encounter_zone(w.u32(e->first), e->second);
  write_text_map_pair(w, d.text_maps);
}

void write_opt_ammo(SnapWriter& w, const std::optional<RefAmmo>& a) {
  w.opt(a, [](SnapWriter& ww, const RefAmmo& x) { ww.u32(x.ammo).i32(x.count); });
}

void write_lock(SnapWriter& w, const RefLock& l) {
  w.u8(l.level).opt_u32(l.key).boolean(l.leveled);
}

void write_opt_lock(SnapWriter& w, const std::optional<RefLock>& l) { w.opt(l, write_lock); }

void write_teleport(SnapWriter& w, const RefTeleport& t) {
  w.u32(t.door).floats3(t.pos).floats3(t.rot).boolean(t.flag);
}

void write_opt_teleport(SnapWriter& w, const std::optional<RefTeleport>& t) {
  w.opt(t, write_teleport);
}

void write_opt_enable_parent(SnapWriter& w, const std::optional<EnableParent>& e) {
  w.opt(e, [](SnapWriter& ww, const EnableParent& x) {
    ww.u32(x.parent).boolean(x.invert).boolean(x.second_flag);
  });
}

void write_opt_primitive(SnapWriter& w, const std::optional<RefPrimitive>& p) {
  w.opt(p,
        [](SnapWriter& ww, const RefPrimitive& x) { ww.boolean(x.shape_two).floats3(x.bounds); });
}

// Takes a span, which SnapWriter::list does not accept, so the count is written by hand.
void write_activate_parents(SnapWriter& w, std::span<const ActivateParent> l) {
  w.count(l.size());
  for (const ActivateParent& a : l) w.u32(a.parent).f32(a.delay);
}

void write_opt_map_marker(SnapWriter& w, const std::optional<MapMarkerData>& m) {
  w.opt(m, [](SnapWriter& ww, const MapMarkerData& x) { ww.u8(x.flags).u8(x.kind); });
}

void write_radio(SnapWriter& w, const RefRadio& radio) {
  w.f32(radio.radius).u32(radio.broadcast_type).f32(radio.static_level).opt_u32(radio.pos_ref);
}

void write_opt_radio(SnapWriter& w, const std::optional<RefRadio>& radio) {
  w.opt(radio, write_radio);
}

// Alternates between fields of p and of its extras, because the format's order does not follow
// where the values are stored. Do not group them by owner.
void write_placed_ref(SnapWriter& w, const PlacedRef& p) {
  // Dereferenced without a check, so a reference that had no extras set must still yield an object
  // with defaults.
  const RefExtras& x = *p.extras;
  w.u32(p.u32_1());
  write_sig(w, p.signature);
  w.opt_string(x.editor_id).u32(p.base).opt_u32(p.cell()).opt_u32(x.opt_u32_6).u8(p.byte_7);
  w.u32(p.flags).boolean(p.persistent()).floats3(p.pos).floats3(p.rot).opt_f32(p.scale());
  w.opt_i32(x.count);
  write_opt_ammo(w, x.ammo);
  w.opt_f32(x.health).opt_u32(p.owner());
  write_opt_lock(w, p.lock());
  write_opt_teleport(w, x.teleport);
  write_opt_enable_parent(w, x.enable_parent);
  w.opt_u32(x.linked_ref).opt_f32(x.opt_f32_21).opt_u32(x.opt_u32_22);
  w.opt_u32(x.merchant_container).opt_u32(x.map_marker_rep).boolean(x.default_open);
  write_opt_primitive(w, x.primitive);
  // A list has a count but no presence byte, so having no parents is written as a single 00.
  write_activate_parents(w, x.activate_parents);
  w.boolean(x.parent_activate_only).opt_string(x.activation_prompt);
  w.opt_f32(x.radiation).opt_f32(x.radius).opt_u32(x.encounter_zone).opt_i32(x.level_modifier);
  write_opt_map_marker(w, x.map_marker);
  write_opt_radio(w, x.radio);
}

void write_u32_u32_map(SnapWriter& w, const U32Map& m) {
  w.count(m.size());
  for (const auto* e : key_order(m)) w.u32(e->first).u32(e->second);
}

// Lists are written in stored order with repeats kept; just the keys are ordered, by the map
// itself.
void write_u32_lists_map(SnapWriter& w, const U32ListsMap& m) {
  w.map(
      m, [](SnapWriter& ww, std::uint32_t k) { ww.u32(k); },
      [](SnapWriter& ww, const U32List& l) { write_u32_list(ww, l); });
}

void write_u32_pairs_map(SnapWriter& w, const U32PairsMap& m) {
  w.map(
      m, [](SnapWriter& ww, std::uint32_t k) { ww.u32(k); },
      [](SnapWriter& ww, const std::vector<ActivateChild>& l) {
        ww.list(l, [](SnapWriter& w3, const ActivateChild& c) { w3.u32(c.ref).f32(c.delay); });
      });
}

// Worldspaces are sorted here, but the squares inside one follow the grid's own iteration order,
// so CellGrid must be ordered for repeatable bytes. An empty grid keeps its entry: worldspace
// 0x1234 gives B4 24 00.
void write_cell_grid(SnapWriter& w, const CellGrids& g) {
  w.count(g.size());
  for (const auto* e : key_order(g)) {
    w.u32(e->first).count(e->second.size());
    // Coordinates are zigzag because they can be negative: square (-1, 0) with cell 0x6000 becomes
    // 01 00 80 C0 01.
    for (const auto& [xy, cell] : e->second) w.i32(xy.first).i32(xy.second).u32(cell);
  }
}

// Several of these maps share one type, so swapping two calls still compiles and silently
// exchanges their contents for a reader. Check the order against the reader when editing.
void write_snap_part2(SnapWriter& w, const WorldData& d) {
  w.map(
      d.refs, [](SnapWriter& ww, std::uint32_t k) { ww.u32(k); }, write_placed_ref);
  write_text_u32_map(w, d.ref_ids_by_name);
  write_u32_lists_map(w, d.cell_refs);
  write_text_u32_map(w, d.text_u32_map_4);
  write_u32_u32_map(w, d.cell_worldspaces);
  write_cell_grid(w, d.cell_grid);
  write_u32_u32_map(w, d.worldspace_persistent_cells);
  write_u32_u32_map(w, d.u32_map_8);
  write_u32_lists_map(w, d.container_refs);
  write_u32_pairs_map(w, d.activate_children);
  write_u32_u32_map(w, d.cell_zones);
  write_u32_u32_map(w, d.worldspace_zones);
  w.u64(d.u64_13);
  write_text_map_pair(w, d.text_maps);
}

}  // namespace ziz::testing
