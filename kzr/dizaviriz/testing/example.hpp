/*
 * Builds a tiny game in memory and can put it on disk for a test to import. `sim_data` and
 * `world_data` make the static records and the placed references, which `game_snap` serializes;
 * `pc_save_writer` and `cosave` make the player's saved state, and `example_files` gathers these
 * with the weapon texts for `write_example_files`. The parts agree only through the form ids in
 * `example` and a few ids written out as numbers, so an id changed in one part must change in the
 * others.
 */
#pragma once
// The bundled example of an import, written by the project's own writers: a
// cooked folder ("game.snap" and weapon files) and a PC save with its
// co-save. Nothing of the real game: a small worldspace with a shack whose
// door leads out, two map markers, a player carrying a pistol (in hand), a
// knife, ammunition, caps, Stimpaks and bobby pins.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include <fstream>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "testing/fos_writer.hpp"
#include "testing/nvse_writer.hpp"
#include "testing/snap_game_data_writer.hpp"
#include "testing/snap_world_writer.hpp"
#include "testing/snap_writer.hpp"
#include "ziz/save/nvse/cosave.hpp"
#include "ziz/snap/game_data.hpp"

namespace kzr::dizaviriz::testing {

namespace example {
inline constexpr std::uint32_t PISTOL = 0x00100001;
inline constexpr std::uint32_t KNIFE = 0x00100002;
inline constexpr std::uint32_t AMMO = 0x00100010;
inline constexpr std::uint32_t SHACK_DOOR = 0x00100020;  // the door base
inline constexpr std::uint32_t OUTSIDE_CELL = 0x00100100;
inline constexpr std::uint32_t EAST_CELL = 0x00100101;
inline constexpr std::uint32_t SHACK = 0x00100200;  // the interior the player stands in
inline constexpr std::uint32_t SHACK_EXIT = 0x00100300;
inline constexpr std::uint32_t SHACK_ENTRANCE = 0x00100301;
inline constexpr std::uint32_t MARKER_TOWN = 0x00100400;
inline constexpr std::uint32_t MARKER_RIDGE = 0x00100401;
inline constexpr std::uint32_t MARKER_UNSEEN = 0x00100402;
inline constexpr std::uint32_t GAME_HOUR = 0x00100500;
}  // namespace example

// Whole file contents in memory, so that a test can alter or drop one before `write_example_files`
// puts them on the disk.
struct ExampleFiles {
  ziz::testing::Bytes game_snap;
  std::map<std::string, std::string> weapon_files;  // file name in "weapon" -> text
  ziz::testing::Bytes save;
  ziz::testing::Bytes cosave;
};

namespace example_detail {

using namespace ziz::snap;

// The parameter takes four letters and the closing zero, so a literal of any other length does not
// compile.
inline Signature signature(const char (&four)[5]) { return {std::uint8_t(four[0]), std::uint8_t(four[1]), std::uint8_t(four[2]), std::uint8_t(four[3])}; }

// Enters the record in `bases` and its signature in `form_types` under the same id; adding to one
// by hand would leave the two out of step.
inline void add_base(SimData& sim, std::uint32_t id, const char (&sig)[5], std::string name, BaseData data) {
  BaseRecord b;
  b.form_id = id;
  b.signature = signature(sig);
  b.name = std::move(name);
  b.data = std::move(data);
  sim.bases.emplace(id, std::move(b));
  sim.form_types.emplace(id, signature(sig));
}

// Leaves `weapon` untouched; a caller making a weapon fills it afterwards.
inline BaseItem item(ItemKind kind, std::int32_t value, float weight) {
  BaseItem it;
  it.kind = kind;
  it.value = value;
  it.weight = weight;
  return it;
}

inline SimData sim_data() {
  using namespace example;
  SimData sim;
  // The base that the player's placed reference in `world_data` names.
  add_base(sim, 0x7, "NPC_", "Courier", BaseActor{});
  BaseItem pistol = item(ItemKind::Weapon, 150, 3.5f);
  // Has to be filled before the next line reaches into it.
  pistol.weapon = WeaponData{};
  pistol.weapon->opt_form = AMMO;
  add_base(sim, PISTOL, "WEAP", "Example Pistol", pistol);
  BaseItem knife = item(ItemKind::Weapon, 20, 1.0f);
  knife.weapon = WeaponData{};
  add_base(sim, KNIFE, "WEAP", "Example Knife", knife);
  add_base(sim, AMMO, "AMMO", "Example Rounds", item(ItemKind::Ammo, 1, 0.0f));
  // This and the next two ids are CAPS, BOBBY_PIN and STIMPAK of "summary.hpp"; the save's
  // inventory holds 250, 5 and 3 of them.
  add_base(sim, 0x0000000F, "MISC", "Bottle Cap", item(ItemKind::Kind5, 1, 0.0f));
  add_base(sim, 0x0000000A, "MISC", "Bobby Pin", item(ItemKind::Kind5, 1, 0.0f));
  add_base(sim, 0x00015169, "ALCH", "Stimpak", item(ItemKind::Kind4, 75, 0.0f));
  add_base(sim, SHACK_DOOR, "DOOR", "Shack Door", BaseDoor{});
  // The base of the three map markers in `world_data`.
  add_base(sim, 0x00000010, "STAT", "Map Marker", BasePlain{});
  // The clock's globals; the hour is what "save.txt" shows.
  const std::pair<const char*, std::uint32_t> globals[] = {
      {"gameyear", 0x00100501}, {"gamemonth", 0x00100502}, {"gameday", 0x00100503},
      {"gamehour", GAME_HOUR},  {"gamedayspassed", 0x00100504}};
  // Paired with `globals` by position: index 3 is "gamehour", so GAME_HOUR gets 9.5. Both arrays
  // must keep the same order and length.
  const float values[] = {2281, 9, 19, 9.5f, 3.25f};
  for (std::size_t i = 0; i < std::size(globals); ++i) {
    sim.global_ids.emplace(globals[i].first, globals[i].second);
    sim.global_values.emplace(globals[i].second, values[i]);
    // Globals get a form type but no entry in `bases`.
    sim.form_types.emplace(globals[i].second, signature("GLOB"));
  }
  return sim;
}

inline PlacedRef placed(const char (&sig)[5], std::uint32_t base, std::uint32_t cell, std::array<float, 3> pos) {
  PlacedRef p;
  p.signature = signature(sig);
  p.base = base;
  p.set_cell(cell);
  p.pos = pos;
  return p;
}

inline WorldData world_data() {
  using namespace example;
  WorldData world;
  // Files the reference under its cell and under its id. The cell is read before `p` is moved
  // from, and it is dereferenced unchecked, so `p` must have one.
  const auto add = [&](std::uint32_t id, PlacedRef p) {
    world.cell_refs.append(*p.cell(), id);
    world.refs.emplace(id, std::move(p));
  };
  // Outside, whereas the save puts the player in the shack: a place taken from the snapshot
  // instead of the save shows up as a different one.
  PlacedRef player = placed("ACHR", 0x7, OUTSIDE_CELL, {1200.0f, 2100.0f, 48.0f});
  player.set_persistent(true);
  add(0x14, player);
  PlacedRef exit = placed("REFR", SHACK_DOOR, SHACK, {0.0f, -256.0f, 0.0f});
  // The two doors name each other. As SHACK_ENTRANCE lies in a cell of the main worldspace,
  // `player_place` gives this arrival point, (1000, 2000, 50), as the shack's outside position.
  exit.extras.edit().teleport = RefTeleport{SHACK_ENTRANCE, {1000.0f, 2000.0f, 50.0f}, {0.0f, 0.0f, 3.1415927f}, false};
  add(SHACK_EXIT, exit);
  PlacedRef entrance = placed("REFR", SHACK_DOOR, OUTSIDE_CELL, {1000.0f, 2040.0f, 50.0f});
  entrance.extras.edit().teleport = RefTeleport{SHACK_EXIT, {0.0f, -200.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false};
  add(SHACK_ENTRANCE, entrance);
  // The fractions exercise the rounding in `found_places`: (512.4, 1024.6) becomes (512, 1025),
  // and (4608.5, -300.5) becomes (4609, -301), halves going away from zero.
  const std::tuple<std::uint32_t, std::uint32_t, std::array<float, 3>> markers[] = {
      {MARKER_TOWN, OUTSIDE_CELL, {512.4f, 1024.6f, 0.0f}},
      {MARKER_RIDGE, EAST_CELL, {4608.5f, -300.5f, 220.0f}},
      {MARKER_UNSEEN, EAST_CELL, {7000.0f, 3000.0f, 10.0f}}};
  for (const auto& [id, cell, pos] : markers) {
    PlacedRef marker = placed("REFR", 0x00000010, cell, pos);
    // The same data for each marker; whether a place counts as found comes from the save alone.
    marker.extras.edit().map_marker = MapMarkerData{0, 1};
    marker.set_persistent(true);
    add(id, marker);
  }
  // SHACK is left out on purpose: a cell without a worldspace here is what `player_place` takes
  // for an interior.
  world.cell_worldspaces = {{OUTSIDE_CELL, 0x000DA726}, {EAST_CELL, 0x000DA726}};
  world.cell_grid[0x000DA726] = {{{0, 0}, OUTSIDE_CELL}, {{1, -1}, EAST_CELL}};
  return world;
}

// One writer takes the three parts in turn; the third is default game data.
inline ziz::testing::Bytes game_snap() {
  ziz::testing::SnapWriter w;
  ziz::testing::write_snap_part1(w, sim_data());
  ziz::testing::write_snap_part2(w, world_data());
  ziz::testing::write_snap_part3(w, GameData{});
  return w.take();
}

// The example's save as its writer holds it, for tests that change a field.
inline ziz::testing::FosWriter pc_save_writer() {
  using namespace example;
  using ziz::testing::extra_entry;
  using ziz::testing::FosBody;
  using ziz::testing::FosRef;
  ziz::testing::FosWriter w;
  w.player_name = "Example Courier";
  w.location = "Example Shack";
  // Hours, minutes and seconds: 3 * 3600 + 25 * 60 + 10 = 12310 seconds, about 3.4 hours.
  w.play_time = "3.25.10";
  w.level = 4;
  // The top byte of a form id in the save is an index into this list. The example's ids begin with
  // 00 and so belong to "FalloutNV.esm"; putting another plugin first would give them to that one.
  w.plugins = {"FalloutNV.esm", "DeadMoney.esm", "ExampleMod.esp"};
  // Goes on the pistol's single stack and marks it as the weapon in hand; the knife has no such
  // entry and is merely carried.
  const std::vector<FosBody> equipped = {extra_entry(0x16)};
  const FosBody inventory = ziz::testing::fos_inventory({
      {FosRef::form(PISTOL), 1, {equipped}},
      {FosRef::form(KNIFE), 1, {}},
      {FosRef::form(AMMO), 30, {}},
      {FosRef::form(0x0000000F), 250, {}},
      {FosRef::form(0x00015169), 3, {}},
      {FosRef::form(0x0000000A), 5, {}},
  });
  ziz::testing::FosPlayerTail tail;
  // Matches "clip 12" in the pistol's weapon file: a full magazine, with 30 rounds in the
  // inventory.
  tail.magazine = 12;
  // The body is a plain run of values without names, so its pieces must keep this order. Actor
  // value 16 is HEALTH of "summary.hpp".
  w.change_form(1, ziz::save::PLAYER_REF, 0x10 | 0x20,
                FosBody()
                    .body(ziz::testing::fos_player_place(FosRef::form(SHACK), {40.0f, 16.0f, 8.0f, 0.0f, 0.0f, 0.5f}))
                    .body(ziz::testing::fos_actor_values({{16, 95.0f}}))
                    .u8s(0)
                    .f32s(1.0f)
                    .extra_list({})
                    .body(inventory)
                    .body(ziz::testing::fos_player_tail(tail))
                    .take());
  // Two markers found (bit 0 of their flags), one only heard of.
  w.change_form(0, MARKER_TOWN, 0x80000000, FosBody().extra_list({extra_entry(0x2C, FosBody().u8s(3))}).take());
  w.change_form(0, MARKER_RIDGE, 0x80000000, FosBody().extra_list({extra_entry(0x2C, FosBody().u8s(1))}).take());
  // 2 has bit 0 clear, so `found_places` passes this marker over, while 3 and 1 have it set.
  w.change_form(0, MARKER_UNSEEN, 0x80000000, FosBody().extra_list({extra_entry(0x2C, FosBody().u8s(2))}).take());
  // The clock: globals of the save (type 3).
  w.globals_2 = {{3, FosBody().vsvals(1).refs(FosRef::form(GAME_HOUR)).f32s(9.5f).take()}};
  // The saved hour equals the snapshot's 9.5; a test that must tell the two sources apart has to
  // change one of them.
  return w;
}

inline ziz::testing::Bytes pc_save() { return pc_save_writer().build(); }

inline ziz::testing::Bytes cosave() {
  ziz::testing::CosaveLayout layout;
  // One script array with id 1, its elements keyed 0 and 1: a number, then a string.
  ziz::save::CosaveArray array{.head_byte = 0, .id = 1, .kind = ziz::save::CosaveArrayKind::Array};
  array.elements = {{0.0, ziz::save::CosaveValue{250.0}}, {1.0, ziz::save::CosaveValue{std::string("Goodsprings")}}};
  layout.plugins.push_back({.opcode_base = ziz::save::NVSE_OPCODE_BASE,
                            .chunks = {{"SDOM", 0, ziz::testing::write_sdom({"FalloutNV.esm", "DeadMoney.esm"})},
                                       {"RVRA", 2, ziz::testing::write_rvra(array)}}});
  return ziz::testing::write_cosave(layout);
}

// Creates missing parent folders and replaces an old file.
inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after `close`, so that an error on the last flush is caught as well as a failed open
  // or write.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Only a view: the bytes must outlive it.
inline std::string_view text_of(const ziz::testing::Bytes& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace example_detail

inline ExampleFiles example_files() {
  ExampleFiles f;
  f.game_snap = example_detail::game_snap();
  // A weapon's file is named by its id in eight hex digits, so PISTOL gives "00100001.txt". The
  // "ammo_ids" text repeats AMMO by hand. The knife has no "clip" line and hence no loaded rounds,
  // and the knuckles have no record in `sim_data`.
  f.weapon_files = {
      {fmt::format("{:08X}.txt", example::PISTOL),
       "name Example Pistol\nammo Example Rounds\nammo_ids 00100010\nprefix 1hp\nclip 12\ndamage 22\n"
       "delay 0.3\nreload 1.8\nsound equip pistol_equip.wav,pistol_draw.wav\n"
       "projectile 00100030 - Bullet\nimpact dirt impact_dirt 0.5\n"},
      {fmt::format("{:08X}.txt", example::KNIFE), "name Example Knife\nprefix 1hm\nmelee 0.8\ndamage 9\n"},
      {"000E5391.txt", "name Example Knuckles\nprefix h2h\nmelee 0.6\nsound equip fists_equip.wav\n"},
  };
  f.save = example_detail::pc_save();
  f.cosave = example_detail::cosave();
  return f;
}

// "<folder>/cooked/game.snap", "<folder>/cooked/weapon/*.txt",
// "<folder>/<name>.fos" and "<folder>/<name>.nvse". Gives the save's path.
inline std::filesystem::path write_example_files(const std::filesystem::path& folder, const ExampleFiles& f,
                                                 const std::string& name) {
  const std::filesystem::path cooked = folder / "cooked";
  example_detail::write_bytes(cooked / "game.snap", example_detail::text_of(f.game_snap));
  for (const auto& [file, text] : f.weapon_files) example_detail::write_bytes(cooked / "weapon" / file, text);
  // The ending is appended, not substituted, so a name with a dot in it stays whole. The co-save
  // below must share the name.
  const std::filesystem::path save = folder / (name + ".fos");
  example_detail::write_bytes(save, example_detail::text_of(f.save));
  example_detail::write_bytes(folder / (name + ".nvse"), example_detail::text_of(f.cosave));
  return save;
}

// The example as "<folder>/Example.fos", its co-save and cooked folder.
inline std::filesystem::path write_example(const std::filesystem::path& folder) {
  return write_example_files(folder, example_files(), "Example");
}

}  // namespace kzr::dizaviriz::testing
