/*
 * Builds in-memory samples of simulation data, placed references and worlds for the writers to
 * serialise. The hand-made samples favour edge values: negative numbers, integers at their upper
 * limit, empty texts and lists, duplicates, and optionals both present and absent. Their ids tie
 * together across samples: the full reference has base 0x2001 and zone 0x5000, which full_sim_data
 * defines, and full_world_data places both sample references. The synthetic world is computed from
 * loop indexes with no randomness, so equal arguments give equal data.
 */
#include "testing/snap_world_fixtures.hpp"

#include <cmath>
#include <string>

namespace ziz::testing {

using namespace ziz::snap;

// The array reference of size 5 accepts a literal of exactly four characters plus its terminator,
// so "WEAP" compiles and "WEAPON" does not. The terminator is dropped.
Signature sig(const char (&four)[5]) {
  return {static_cast<std::uint8_t>(four[0]), static_cast<std::uint8_t>(four[1]),
          static_cast<std::uint8_t>(four[2]), static_cast<std::uint8_t>(four[3])};
}

namespace {

// Takes the data by value and moves it in, so any BaseData alternative can be passed straight from
// a temporary.
BaseRecord base(std::uint32_t id, const char (&signature)[5], BaseData data) {
  BaseRecord b;
  b.form_id = id;
  b.signature = sig(signature);
  b.data = std::move(data);
  return b;
}

BaseItem full_weapon() {
  BaseItem it;
  it.kind = ItemKind::Weapon;
  it.value = 1200;
  it.alt_value = -3;
  it.weight = 7.5f;
  it.biped_flags = 0x4000;
  // The largest u32 takes five varint bytes, FF FF FF FF 0F, one more than a fixed-width field
  // would.
  it.opt_u32_b = 0xFFFFFFFF;
  it.health = 250;
  it.non_playable = true;
  it.flag_b = true;
  it.armor_class = ArmorClass::Heavy;
  it.power_armor = true;
  it.dr = 12.5f;
  it.dt = 3.0f;
  it.opt_f32_c = -0.25f;
  it.mod_weights = {0.5f, 1.0f, 2.0f};
  // flag_d, flag_f and flag_g are not set here and keep their defaults.
  it.flag_c = true;
  it.flag_e = true;
  // The escapes are one UTF-8 character of three bytes. The length prefix counts bytes, so this
  // text is written with length 14, not 12.
  it.text_a = "Gewehr \xE2\x80\x93 9mm";
  it.opt_i32_b = -70000;
  it.opt_u16_a = 65535;
  it.flag_h = true;
  WeaponData w;
  w.opt_u16 = 300;
  w.flag_a = true;
  w.raw_a = 0x3F800000;
  w.raw_b = 0xDEADBEEF;
  w.float_a = 1.5f;
  w.opt_form = 0x0100ABCD;
  w.float_b = -2.0f;
  w.flag_b = true;
  w.float_c = 100.0f;
  w.float_d = 0.001f;
  w.flag_c = true;
  // The gap in the middle checks that slots keep their position: the writer emits 01 11, then 00,
  // then 01 33.
  w.mod_forms = {0x11u, std::nullopt, 0x33u};
  it.weapon = w;
  return it;
}

// With full false, the props stay at their defaults and just the item and count are set. Negative
// counts are accepted, as in the -5 stack below.
InventoryEntry stack(std::uint32_t item, std::int32_t count, bool full) {
  InventoryEntry e;
  e.item = item;
  e.count = count;
  if (full) {
    e.props.condition = 0.75f;
    e.props.owner = 0x0A;
    e.props.equipped = true;
    e.props.mods = 0x05;
    e.props.live = true;
    e.props.magazine = 0x0004B1A3;
  }
  return e;
}

}  // namespace

SimData full_sim_data() {
  SimData d;
  BaseRecord gun = base(0x000E3778, "WEAP", full_weapon());
  gun.first_text = "WeapNV9mmPistol";
  gun.name = "9mm pistol";
  gun.form_ref = 0x0001D0F5;
  // Present but empty, which differs from absent: it is written as 01 00, where a missing text is
  // a single 00.
  gun.second_text = "";
  gun.flag = true;
  // The map key repeats the record's form_id. Both are serialised, so keep them equal when adding
  // a base.
  d.bases.emplace(gun.form_id, gun);

  BaseItem armor;
  armor.kind = ItemKind::Armor;
  armor.armor_class = ArmorClass::Medium;
  d.bases.emplace(0x1001, base(0x1001, "ARMO", armor));
  BaseItem misc;
  misc.kind = ItemKind::Kind12;
  d.bases.emplace(0x1002, base(0x1002, "MISC", misc));

  d.bases.emplace(
      0x2000, base(0x2000, "CONT",
                   BaseContainer{true, {stack(0x000E3778, 1, true), stack(0x1001, -5, false)}}));
  d.bases.emplace(0x2001, base(0x2001, "DOOR", BaseDoor{true, false}));
  d.bases.emplace(0x2002, base(0x2002, "TACT", BaseActivator{}));
  d.bases.emplace(0x2003, base(0x2003, "STAT", BasePlain{}));
  d.bases.emplace(0x2004, base(0x2004, "NPC_",
                               BaseActor{{stack(0x1002, 3, true)},
                                         std::array<std::uint8_t, 7>{5, 6, 4, 3, 7, 9, 1}}));
  // The counterpart of the actor above: an empty inventory and no special array, so both the
  // present and the absent form are covered.
  d.bases.emplace(0x2005, base(0x2005, "CREA", BaseActor{{}, std::nullopt}));
  BaseLeveled lvl;
  lvl.chance_none = 25;
  lvl.all_levels = true;
  lvl.each_in_count = true;
  lvl.use_all = true;
  lvl.chance_none_global = 0x3000;
  // Level 65535 is the u16 maximum and takes three varint bytes, FF FF 03. The second entry leaves
  // out its condition.
  lvl.entries = {{1, 0x1002, 2, 0.5f}, {65535, 0x2000, 1, std::nullopt}};
  d.bases.emplace(0x2006, base(0x2006, "LVLI", lvl));
  d.bases.emplace(0x2007, base(0x2007, "PROJ", BaseProjectile{0x0F, true}));

  d.form_types = {{0x000E3778, sig("WEAP")}, {0x3000, sig("GLOB")}, {0x14, sig("ACHR")}};
  d.global_ids = {{"gamehour", 0x38}, {"timescale", 0x3A}};
  d.global_values = {{0x38, 8.5f}, {0x3A, 30.0f}, {0x3000, -1.0f}};
  // in_place_index picks the alternative by position instead of by argument type. That position is
  // also the tag write_setting emits, so it must match the order of the Setting variant.
  d.settings = {{"fjumpheightmin", Setting(std::in_place_index<0>, 64.0f)},
                {"imaxlevel", Setting(std::in_place_index<1>, -30)},
                {"sgenericname", Setting(std::in_place_index<2>, std::string("Wastelander"))},
                {"bblob", Setting(std::in_place_index<3>, std::vector<std::uint8_t>{0, 255, 7})}};
  d.setting_names = {{"fjumpheightmin", "fJumpHeightMin"}, {"imaxlevel", "iMaxLevel"}};
  // The -10 minimum level ends up as the single byte F6, because write_encounter_zone casts it to
  // u8.
  d.encounter_zones = {{0x5000, EncounterZone{0x5001u, 9, -10, true, true}},
                       {0x5002, EncounterZone{std::nullopt, 0, 12, false, false}}};
  // The largest u64 needs ten varint bytes, the longest form the writer can produce.
  d.text_maps.values = {{"alpha", 1}, {"omega", 0xFFFFFFFFFFFFFFFFull}};
  d.text_maps.lists = {{"list", {"a", "", "c"}}, {"empty", {}}};
  return d;
}

PlacedRef full_placed_ref() {
  PlacedRef p;
  // x is held across the p.set_ calls below, so it has to keep naming p's extras until the
  // function returns.
  RefExtras& x = p.extras.edit();
  p.set_u32_1(0xFFFFFFFF);
  p.signature = sig("REFR");
  x.editor_id = "VaultDoorRef";
  p.base = 0x2001;
  p.set_cell(0x6000);
  x.opt_u32_6 = 17;
  p.byte_7 = 0xAB;
  p.flags = 0x00000C00;
  p.set_persistent(true);
  p.pos = {-1024.5f, 4096.0f, 12.25f};
  p.rot = {0.0f, 3.1415927f, -1.5f};
  p.set_scale(1.25f);
  x.count = -2;
  x.ammo = RefAmmo{0x0004B1A3, 24};
  x.health = 0.5f;
  p.set_owner(0x0A);
  p.set_lock(RefLock{100, 0x7000u, true});
  x.teleport = RefTeleport{0x6101, {1, 2, 3}, {0.5f, 0.25f, 0.125f}, true};
  x.enable_parent = EnableParent{0x6102, true, true};
  x.linked_ref = 0x6103;
  x.opt_f32_21 = 2.5f;
  // A present zero, written as 01 00, so a reader that treats zero as absent is caught.
  x.opt_u32_22 = 0;
  x.merchant_container = 0x6104;
  x.map_marker_rep = 0x6105;
  x.default_open = true;
  x.primitive = RefPrimitive{true, {10, 20, 30}};
  // The same parent twice with different delays: the list is written as it stands, without merging
  // duplicates.
  x.activate_parents = {{0x6106, 0.5f}, {0x6106, 0.0f}};
  x.parent_activate_only = true;
  x.activation_prompt = "Open \xC3\xA9";
  x.radiation = 10.0f;
  x.radius = 512.0f;
  x.encounter_zone = 0x5000;
  x.level_modifier = 3;
  x.map_marker = MapMarkerData{0x03, 0x0E};
  x.radio = RefRadio{20000.0f, 3, 0.25f, 0x6107u};
  return p;
}

// Never calls extras.edit(), yet write_placed_ref still dereferences the extras, so an untouched
// PlacedRef must give readable defaults there.
PlacedRef bare_placed_ref() {
  PlacedRef p;
  p.signature = sig("ACHR");
  p.base = 0x2004;
  p.byte_7 = 1;
  p.flags = 0x800;
  // Six different values, so that swapped axes or a swapped position and rotation show in the
  // bytes.
  p.pos = {1, 2, 3};
  p.rot = {4, 5, 6};
  return p;
}

WorldData full_world_data() {
  WorldData w;
  w.refs.emplace(0x6100, full_placed_ref());
  w.refs.emplace(0x14, bare_placed_ref());
  // The names are the lower-case form of the editor id: "VaultDoorRef" is looked up as
  // "vaultdoorref".
  w.ref_ids_by_name = {{"vaultdoorref", 0x6100}, {"player", 0x14}};
  // 0x6100 appears twice and out of numeric order, since a cell's list keeps order and repeats.
  // Cell 0x6001 has an entry with no references.
  w.cell_refs = {{0x6000, {0x6100, 0x14, 0x6100}}, {0x6001, {}}};
  w.text_u32_map_4 = {{"x", 1}};
  w.cell_worldspaces = {{0x6000, 0xDA726}, {0x6002, 0xDA726}};
  w.cell_grid = {{0xDA726, CellGrid{{{-1, 0}, 0x6000}, {{0, -5}, 0x6002}, {{7, 7}, 0xFFFFFFFF}}},
                 {0x1234, CellGrid{}}};
  w.worldspace_persistent_cells = {{1, 2}};
  w.u32_map_8 = {{3, 4}, {5, 6}};
  w.container_refs = {{0x6100, {1, 2}}};
  // The reverse of activate_parents: parent 0x6106 lists child 0x6100 with the same 0.5 delay that
  // the full reference holds.
  w.activate_children = {{0x6106, {{0x6100, 0.5f}, {0x14, 2.0f}}}};
  w.cell_zones = {{0x6000, 0x5000}};
  w.worldspace_zones = {{0xDA726, 0x5002}};
  w.u64_13 = 0x8000000000000001ull;
  w.text_maps.values = {{"k", 9}};
  w.text_maps.lists = {{"l", {"m"}}};
  return w;
}

WorldData synthetic_world_data(std::size_t refs, std::size_t cells) {
  WorldData w;
  constexpr std::uint32_t WORLDSPACE = 0x000DA726;
  // Cell ids start 0x100000 below reference ids, so the two ranges stay apart up to 1,048,576
  // cells.
  constexpr std::uint32_t FIRST_CELL = 0x00100000;
  constexpr std::uint32_t FIRST_REF = 0x00200000;
  // One more than the whole part of the root, so side * side exceeds the cell count and each cell
  // gets its own square. For 10 cells side is 4, and c = 9 lands at x = 1 - 2 = -1, y = 2 - 2 = 0.
  const std::size_t side = cells == 0 ? 1 : static_cast<std::size_t>(std::sqrt(double(cells))) + 1;
  // operator[] creates the worldspace entry even when cells is 0, leaving an empty grid.
  CellGrid& grid = w.cell_grid[WORLDSPACE];
  for (std::size_t c = 0; c < cells; ++c) {
    const auto cell = static_cast<std::uint32_t>(FIRST_CELL + c);
    const auto x = static_cast<std::int32_t>(c % side) - static_cast<std::int32_t>(side / 2);
    const auto y = static_cast<std::int32_t>(c / side) - static_cast<std::int32_t>(side / 2);
    grid.emplace(GridCoord{x, y}, cell);
    w.cell_worldspaces.emplace(cell, WORLDSPACE);
    // Gives the cell an empty list up front, so a cell that receives no reference still has an
    // entry.
    w.cell_refs.assign(cell, {});
    if (c % 8 == 0) w.cell_zones.emplace(cell, 0x5000);
  }
  for (std::size_t i = 0; i < refs; ++i) {
    const auto id = static_cast<std::uint32_t>(FIRST_REF + i);
    PlacedRef p;
    // Both literals have type const char[5], so the conditional stays an array and still binds to
    // sig's parameter. Literals of different lengths would decay to pointers and fail to compile.
    p.signature = sig(i % 10 == 0 ? "ACHR" : "REFR");
    p.base = static_cast<std::uint32_t>(0x1000 + i % 5000);
    p.flags = i % 7 == 0 ? 0x400 : 0;
    // Position depends on i alone and the cell on i % cells, so the coordinates do not tell which
    // cell holds the reference. x runs from -70000 to 69996.5.
    p.pos = {static_cast<float>(i % 40000) * 3.5f - 70000.0f, static_cast<float>(i % 3333) * 40.0f,
             static_cast<float>(i % 97)};
    p.rot = {0, 0, static_cast<float>(i % 628) / 100.0f};
    if (cells > 0) {
      // Round robin: with 4 cells, references 1, 5 and 9 share the second cell, and each list
      // grows in ascending id order.
      const auto cell = static_cast<std::uint32_t>(FIRST_CELL + i % cells);
      p.set_cell(cell);
      w.cell_refs.append(cell, id);
    }
    if (i % 3 == 0) {
      p.set_scale(1.0f + static_cast<float>(i % 10) / 10.0f);
      p.set_owner(0x0A);
      p.set_lock(RefLock{static_cast<std::uint8_t>(i % 100), std::nullopt, i % 2 == 0});
    }
    if (i % 20 == 0) {
      RefExtras& x = p.extras.edit();
      x.editor_id = "SynthRef" + std::to_string(i);
      w.ref_ids_by_name.emplace("synthref" + std::to_string(i), id);
      // These targets, like the teleport door below, are the first three reference ids. They exist
      // in the map when refs is at least 3.
      x.enable_parent = EnableParent{FIRST_REF, false, false};
      x.activate_parents = {{FIRST_REF + 1, 0.0f}};
    }
    // Copies p.pos and p.rot, so it must follow their assignment. It calls edit() itself because i
    // = 50 skips the block above.
    if (i % 50 == 0) p.extras.edit().teleport = RefTeleport{FIRST_REF + 2, p.pos, p.rot, false};
    // Ids rise with i, so the end is the right hint and insertion avoids a search. p is moved from
    // here, so nothing may touch it afterwards.
    w.refs.emplace_hint(w.refs.end(), id, std::move(p));
  }
  w.worldspace_zones.emplace(WORLDSPACE, 0x5002);
  return w;
}

}  // namespace ziz::testing
