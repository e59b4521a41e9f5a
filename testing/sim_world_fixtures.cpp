/*
 * Builds a small game world by hand and sends it through the snapshot writers and readers. The two
 * sample functions fill the simulation part and the placed-world part separately, joined only by
 * the shared ids, so a base id used by a reference must also be added to the first part. The
 * combined sample then goes through written_snap_world, which makes the result depend on the file
 * format as well as on the values set here.
 */
#include "testing/sim_world_fixtures.hpp"

#include <cstdlib>

#include "testing/snap_world_fixtures.hpp"
#include "testing/snap_world_writer.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::testing {

using namespace ziz::snap;
using namespace sample;

namespace {

// The array parameter of five characters accepts a four-letter literal with its ending zero, so a
// signature of another length does not compile.
BaseRecord base(std::uint32_t id, const char (&signature)[5], BaseData data) {
  BaseRecord b;
  b.form_id = id;
  b.signature = sig(signature);
  b.data = std::move(data);
  return b;
}

BaseItem item(ItemKind kind) {
  BaseItem it;
  it.kind = kind;
  return it;
}

InventoryEntry entry(std::uint32_t id, std::int32_t count, StackProps props = {}) {
  return {id, count, props};
}

}  // namespace

// Both parts share one buffer with nothing in between, so the second read starts where the first
// one stopped. The parts must be read in the order they were written.
SnapWorld written_snap_world(const SimData& sim, const WorldData& world) {
  SnapWriter w;
  write_snap_part1(w, sim);
  write_snap_part2(w, world);
  MemorySource src(w.data());
  SnapReader r(src);
  SnapWorld out;
  auto a = read_snap_part1(r);
  auto b = read_snap_part2(r);
  if (!a || !b) std::abort();  // the writers mirror the readers
  out.sim = std::move(*a);
  out.world = std::move(*b);
  return out;
}

SimData sample_sim_data() {
  SimData d;
  // Fills the base record and the form's type together so the two tables agree. emplace keeps the
  // first entry when an id is added twice.
  auto add = [&](std::uint32_t id, const char(&signature)[5], BaseData data) {
    d.bases.emplace(id, base(id, signature, std::move(data)));
    d.form_types.emplace(id, sig(signature));
  };
  add(0x7, "NPC_", BaseActor{{entry(PIP_BOY, 1), entry(STIMPAK, 3)}, std::nullopt});
  add(PISTOL, "WEAP", item(ItemKind::Weapon));
  BaseItem pip = item(ItemKind::Armor);
  pip.biped_flags = 0x4;
  pip.flag_b = true;  // always worn
  add(PIP_BOY, "ARMO", pip);
  BaseItem hat = item(ItemKind::Armor);
  hat.biped_flags = 0x6;
  hat.value = 40;
  hat.dt = 2.5f;
  add(HAT, "ARMO", hat);
  BaseItem stim = item(ItemKind::Kind5);
  stim.opt_i32_b = 4;  // default count
  add(STIMPAK, "ALCH", stim);
  BaseItem tape = item(ItemKind::Kind12);
  tape.flag_g = true;  // quest item
  add(HOLOTAPE, "NOTE", tape);
  BaseLeveled loot;
  loot.entries = {{1, PISTOL, 1, std::nullopt}, {5, STIMPAK, 2, std::nullopt}};
  add(LOOT_LIST, "LVLI", loot);
  BaseLeveled self;
  // This list names itself as its only entry, so code that expands nested lists needs a limit of
  // its own to finish on it.
  self.entries = {{1, SELF_LIST, 1, std::nullopt}};
  add(SELF_LIST, "LVLI", self);
  // Only the two stimpaks in the chest carry an owner; the loot list beside them has none, which
  // lets a test see whether ownership stays with its own stack.
  StackProps owned;
  owned.owner = 0x14;
  add(CHEST, "CONT", BaseContainer{true, {entry(LOOT_LIST, 1), entry(STIMPAK, 2, owned)}});
  add(RAIDER, "NPC_", BaseActor{{entry(PISTOL, 1)}, std::nullopt});
  add(ROCK, "STAT", BasePlain{});
  // Goes into form_types alone, without the add helper, so its type can be looked up while its
  // base record cannot.
  d.form_types.emplace(TERMINAL, sig("TERM"));

  const std::pair<const char*, std::uint32_t> globals[] = {
      {"gameyear", GAME_YEAR}, {"gamemonth", GAME_MONTH},       {"gameday", GAME_DAY},
      {"gamehour", GAME_HOUR}, {"gamedayspassed", DAYS_PASSED}, {"chanceglobal", CHANCE_GLOBAL}};
  for (auto [name, id] : globals) {
    d.global_ids.emplace(name, id);
    d.form_types.emplace(id, sig("GLOB"));
  }
  d.global_values = {{GAME_YEAR, 2281},  {GAME_MONTH, 9},      {GAME_DAY, 19},
                     {GAME_HOUR, 13.5f}, {DAYS_PASSED, 3.25f}, {CHANCE_GLOBAL, 150}};
  // One setting for each of the alternatives 0 to 3. The index is spelled out so that the stored
  // alternative does not hang on conversions from the literal.
  d.settings = {{"fleveledactormulthard", Setting(std::in_place_index<0>, 1.25f)},
                {"ibarterlevel", Setting(std::in_place_index<1>, 5)},
                {"sgreeting", Setting(std::in_place_index<2>, std::string("Howdy"))},
                {"bblob", Setting(std::in_place_index<3>, std::vector<std::uint8_t>{1, 2})}};
  d.encounter_zones = {{ZONE_MIN10, EncounterZone{std::nullopt, 0, 10, false, false}},
                       {ZONE_MATCH, EncounterZone{std::nullopt, 0, 10, true, true}}};
  return d;
}

WorldData sample_world_data() {
  WorldData d;
  // Stores a copy of p and returns the stored reference, so later edits reach the world. The
  // callers finish with one reference before placing the next. The x position is 100 plus the low
  // four bits of the id: 0x1004 stands at 104.
  auto place = [&](std::uint32_t id, const char(&signature)[5], std::uint32_t base_id,
                   std::uint32_t cell) -> PlacedRef& {
    PlacedRef p;
    p.signature = sig(signature);
    p.base = base_id;
    p.set_cell(cell);
    p.pos = {100.0f + static_cast<float>(id & 0xF), 200.0f, 10.0f};
    p.rot = {0.0f, 0.0f, 1.5f};
    d.cell_refs.append(cell, id);
    return d.refs[id] = p;
  };
  PlacedRef& chest = place(CHEST_REF, "REFR", CHEST, CELL);
  chest.set_lock(RefLock{50, 0x555u, true});
  chest.extras.edit().editor_id = "LootChestRef";
  PlacedRef& raider = place(RAIDER_REF, "ACHR", RAIDER, CELL);
  raider.extras.edit().level_modifier = 2;
  raider.extras.edit().encounter_zone = ZONE_MIN10;
  PlacedRef& door = place(DOOR_REF, "REFR", ROCK, CELL);
  door.flags = REF_FLAG_INITIALLY_DISABLED;
  door.extras.edit().enable_parent = EnableParent{ROCK_REF, true, true};
  place(ROCK_REF, "REFR", ROCK, CELL);
  PlacedRef& gun = place(PISTOL_REF, "REFR", PISTOL, CELL);
  gun.extras.edit().count = 5;
  gun.extras.edit().health = 0.5f;
  gun.set_owner(0x14);
  PlacedRef& safe = place(SAFE_REF, "REFR", CHEST, INTERIOR);
  safe.extras.edit().default_open = true;
  // Written by hand in lower case; it has to follow the chest's editor id set above.
  d.ref_ids_by_name = {{"lootchestref", CHEST_REF}};
  // INTERIOR gets no worldspace and no grid place, which sets it apart from the two outdoor cells.
  d.cell_worldspaces = {{CELL, WORLDSPACE}, {CELL_WEST, WORLDSPACE}};
  d.cell_grid[WORLDSPACE] = {{{0, 0}, CELL}, {{-1, 0}, CELL_WEST}};
  // The cell's zone differs from the raider's own, so a lookup that takes the wrong one of the two
  // gives a different answer.
  d.cell_zones = {{CELL, ZONE_MATCH}};
  return d;
}

SnapWorld sample_snap_world() { return written_snap_world(sample_sim_data(), sample_world_data()); }

}  // namespace ziz::testing
