/*
 * Declares the writers for simulation data and for the placed world, from single enumerations up
 * to whole parts. They append to the SnapWriter passed in and keep no state of their own, so a
 * small writer can be called alone to get the bytes of one record. write_snap_part1 and
 * write_snap_part2 add no header or separator, so a caller that joins parts must supply any
 * framing.
 */
#pragma once
// Writers of the first two "game.snap" parts, one per reader in
// ziz/snap/{base_forms,part1,placed_ref,part2}.hpp, field for field.

#include <span>
#include <string>

#include "testing/snap_writer.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::testing {

// The two overloads produce the same bytes for the same entries: a count, then key and value in
// key order.
void write_text_u32_map(SnapWriter& w, const HashMap<std::string, std::uint32_t>& m);
void write_text_u32_map(SnapWriter& w, const snap::TextU32Map& m);
void write_text_map_pair(SnapWriter& w, const snap::TextMapPair& p);

// Base forms.
void write_item_kind(SnapWriter& w, snap::ItemKind k);
void write_armor_class(SnapWriter& w, snap::ArmorClass c);
void write_stack_props(SnapWriter& w, const snap::StackProps& p);
void write_inventory_entry(SnapWriter& w, const snap::InventoryEntry& e);
void write_inventory(SnapWriter& w, const std::vector<snap::InventoryEntry>& inv);
void write_weapon_data(SnapWriter& w, const snap::WeaponData& d);
void write_base_item(SnapWriter& w, const snap::BaseItem& it);
void write_base_leveled_entry(SnapWriter& w, const snap::BaseLeveledEntry& e);
void write_base_leveled(SnapWriter& w, const snap::BaseLeveled& l);
// Writes the variant index before the payload, so it must not be replaced by a direct call to a
// payload writer such as write_base_item.
void write_base_data(SnapWriter& w, const snap::BaseData& d);
void write_base_record(SnapWriter& w, const snap::BaseRecord& b);

// The first part: simulation data.
void write_setting(SnapWriter& w, const snap::Setting& s);
void write_encounter_zone(SnapWriter& w, const snap::EncounterZone& z);
void write_snap_part1(SnapWriter& w, const snap::SimData& d);

// Placed references.
void write_opt_ammo(SnapWriter& w, const std::optional<snap::RefAmmo>& a);
void write_lock(SnapWriter& w, const snap::RefLock& l);
// The opt forms put a presence byte in front of the plain form; write_lock alone has none.
void write_opt_lock(SnapWriter& w, const std::optional<snap::RefLock>& l);
void write_teleport(SnapWriter& w, const snap::RefTeleport& t);
void write_opt_teleport(SnapWriter& w, const std::optional<snap::RefTeleport>& t);
void write_opt_enable_parent(SnapWriter& w, const std::optional<snap::EnableParent>& e);
void write_opt_primitive(SnapWriter& w, const std::optional<snap::RefPrimitive>& p);
// A span accepts any contiguous sequence and does not own it, so the elements must outlive the
// call.
void write_activate_parents(SnapWriter& w, std::span<const snap::ActivateParent> l);
void write_opt_map_marker(SnapWriter& w, const std::optional<snap::MapMarkerData>& m);
void write_radio(SnapWriter& w, const snap::RefRadio& radio);
void write_opt_radio(SnapWriter& w, const std::optional<snap::RefRadio>& radio);
void write_placed_ref(SnapWriter& w, const snap::PlacedRef& p);

// The second part: the placed world.
void write_u32_u32_map(SnapWriter& w, const snap::U32Map& m);
void write_u32_lists_map(SnapWriter& w, const snap::U32ListsMap& m);
void write_u32_pairs_map(SnapWriter& w, const snap::U32PairsMap& m);
// Takes grids for several worldspaces, keyed by worldspace id.
void write_cell_grid(SnapWriter& w, const snap::CellGrids& g);
void write_snap_part2(SnapWriter& w, const snap::WorldData& d);

}  // namespace ziz::testing
