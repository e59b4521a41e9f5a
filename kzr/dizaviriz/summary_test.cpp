#include "kzr/dizaviriz/summary.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "kzr/dizaviriz/testing/example.hpp"
#include "testing/temp_dir.hpp"
#include "testing/fos_writer.hpp"
#include "testing/platform.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/save/fos/save.hpp"
#include "ziz/sim/inventory.hpp"

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
namespace ex = testing::example;
using ziz::testing::TempDir;
using ziz::testing::write_bytes;

// The example's snapshot parts as a file gives them back, and a world over
// them whose player holds what the test puts in their inventory.
class Summary : public ::testing::Test {
 protected:
  Summary()
      : parts(ziz::testing::written_snap_world(testing::example_detail::sim_data(),
                                               testing::example_detail::world_data())),
        world(ziz::sim::new_world(parts.sim, parts.world, {})) {
    ziz::sim::RefState player;
    player.base = 0x7;
    player.cell = ex::SHACK;
    player.inventory = ziz::sim::Inventory{};
    world.live_refs[PLAYER] = player;
  }

  ziz::sim::Inventory& inventory() { return *world.live_refs[PLAYER].inventory; }
  void give(FormId item, std::int32_t count, bool equipped = false, bool live = false) {
    ziz::sim::ItemExtra key;
    key.equipped = equipped;
    key.live = live;
    ziz::sim::insert_items(inventory(), item, count, key);
    ziz::sim::sync_equipped_index(inventory(), item);
  }

  ziz::testing::SnapWorld parts;
  ziz::sim::World world;
};

TEST_F(Summary, AnInteriorsOutsideIsWhereItsDoorToTheMainWorldspaceLeads) {
  const Vec3 pos{1, 2, 3};
  const PlayerPlace inside = player_place(parts.world, ex::SHACK, pos);
  EXPECT_TRUE(inside.interior);
  EXPECT_EQ(inside.id, ex::SHACK);
  EXPECT_EQ(inside.outside, (Vec3{1000, 2000, 50}));

  const PlayerPlace outside = player_place(parts.world, ex::OUTSIDE_CELL, pos);
  EXPECT_FALSE(outside.interior);
  EXPECT_EQ(outside.id, MAIN_WORLDSPACE);
  EXPECT_EQ(outside.outside, pos);

  // A cell with no references, and one that is no cell at all.
  EXPECT_EQ(player_place(parts.world, 0x00AAAAAA, pos).outside, pos);
  EXPECT_TRUE(player_place(parts.world, 0x00AAAAAA, pos).interior);
}

TEST_F(Summary, DoorsThatDoNotLeadIntoTheMainWorldspaceArePassedOver) {
  ziz::snap::WorldData w = parts.world;
  const auto door = [&](FormId id, FormId cell, FormId to, Vec3 arrive) {
    ziz::snap::PlacedRef r;
    r.set_cell(cell);
    r.extras.edit().teleport = ziz::snap::RefTeleport{to, arrive, {}, false};
    w.refs[id] = r;
  };
  constexpr FormId CELLAR = 0x00200000, OTHER_WORLD_CELL = 0x00200001;
  w.cell_worldspaces[OTHER_WORLD_CELL] = 0x00123456;
  door(0x00200010, OTHER_WORLD_CELL, 0x00200011, {});
  door(0x00200011, CELLAR, 0x00200010, {9, 9, 9});          // into another worldspace
  door(0x00200012, CELLAR, 0x00ABCDEF, {8, 8, 8});          // to no placed reference
  door(0x00200013, CELLAR, ex::SHACK_EXIT, {7, 7, 7});      // into another interior
  ziz::snap::PlacedRef homeless;
  w.refs[0x00200014] = homeless;
  door(0x00200015, CELLAR, 0x00200014, {6, 6, 6});          // to a reference without a cell
  EXPECT_EQ(player_place(w, CELLAR, {1, 1, 1}).outside, (Vec3{1, 1, 1}));
  door(0x00200017, CELLAR, ex::SHACK_ENTRANCE, {5, 5, 5});
  door(0x00200016, CELLAR, ex::SHACK_ENTRANCE, {4, 4, 4});  // the lower form id wins
  EXPECT_EQ(player_place(w, CELLAR, {1, 1, 1}).outside, (Vec3{4, 4, 4}));
}

TEST_F(Summary, TheHourIsTheGameHourGlobal) {
  EXPECT_EQ(game_hour(world), 9.5f);
  world.globals[ex::GAME_HOUR] = 12.5f;
  EXPECT_EQ(game_hour(world), 12.5f);
  ziz::snap::SimData no_hour = parts.sim;
  no_hour.global_ids.erase("gamehour");
  const ziz::sim::World bare = ziz::sim::new_world(no_hour, parts.world, {});
  EXPECT_EQ(game_hour(bare), 12.0f);
  ziz::snap::SimData no_value = parts.sim;
  no_value.global_values.erase(ex::GAME_HOUR);
  EXPECT_EQ(game_hour(ziz::sim::new_world(no_value, parts.world, {})), 12.0f);
}

TEST_F(Summary, CarriedWeaponsAndTheOneInHand) {
  give(ex::KNIFE, 1);
  give(ex::PISTOL, 1, /*equipped=*/true);
  give(ex::AMMO, 30, /*equipped=*/true);  // equipped, but not a weapon
  give(0x0000000F, 250);
  Weapons w = player_weapons(world.live_refs[PLAYER], parts.sim);
  EXPECT_EQ(w.carried, (std::vector<FormId>{ex::PISTOL, ex::KNIFE}));
  EXPECT_EQ(w.in_hand, ex::PISTOL);

  // A weapon held only in live stacks is not carried, unless equipped.
  ziz::sim::RefState other;
  other.inventory = ziz::sim::Inventory{};
  world.live_refs[PLAYER] = other;
  give(ex::KNIFE, 1, false, /*live=*/true);
  give(ex::PISTOL, 1, /*equipped=*/true, /*live=*/true);
  w = player_weapons(world.live_refs[PLAYER], parts.sim);
  EXPECT_EQ(w.carried, std::vector<FormId>{ex::PISTOL});
  EXPECT_EQ(w.in_hand, ex::PISTOL);

  world.live_refs[PLAYER].inventory.reset();
  w = player_weapons(world.live_refs[PLAYER], parts.sim);
  EXPECT_TRUE(w.carried.empty());
  EXPECT_FALSE(w.in_hand);
}

TEST_F(Summary, LoadedRoundsComeFromTheWeaponFileAndTheAmmunitionCarried) {
  TempDir cooked;
  write_bytes(cooked / "weapon/00100001.txt", "clip 12\nammo_ids 00ABCDEF, 00100010\n");
  write_bytes(cooked / "weapon/00100002.txt", "melee 0.8\nammo_ids 00100010\n");
  EXPECT_EQ(loaded_rounds(cooked.path(), world, ex::PISTOL), std::pair(0u, 0u));
  give(ex::AMMO, 30);
  EXPECT_EQ(loaded_rounds(cooked.path(), world, ex::PISTOL), std::pair(12u, 30u));
  EXPECT_EQ(loaded_rounds(cooked.path(), world, ex::KNIFE), std::pair(0u, 0u));
  EXPECT_EQ(loaded_rounds(cooked.path(), world, 0x00300000), std::pair(0u, 0u));  // no file
  write_bytes(cooked / "weapon/00100001.txt", "clip 50\nammo_ids 00100010\n");
  EXPECT_EQ(loaded_rounds(cooked.path(), world, ex::PISTOL), std::pair(30u, 30u));
  // The fists have a record even without a file, and no magazine.
  EXPECT_EQ(loaded_rounds(cooked.path(), world, 0x1F4), std::pair(0u, 0u));

  EXPECT_EQ(player_item_count(world, ex::AMMO), 30u);
  EXPECT_EQ(player_item_count(world, ex::KNIFE), 0u);
  inventory().items[ex::KNIFE] = {{-5, {}}};
  EXPECT_EQ(player_item_count(world, ex::KNIFE), 0u);
  // No player at all: the world's error counts as none.
  ziz::snap::WorldData no_player = parts.world;
  no_player.refs.erase(PLAYER);
  ziz::sim::World empty = ziz::sim::new_world(parts.sim, no_player, {});
  EXPECT_EQ(player_item_count(empty, ex::AMMO), 0u);
}

TEST_F(Summary, PlacesFoundAreTheFoundMarkersRoundedSortedAndOnce) {
  auto save = ziz::testing::read_fos_copy(testing::example_detail::pc_save());
  ASSERT_TRUE(save);
  // The town (flags 3) and the ridge (flags 1) are found; the third is only heard of.
  EXPECT_EQ(found_places(*save, parts.world),
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{512, 1025}, {4609, -301}}));

  ziz::testing::FosWriter w;
  // Save index 1 is the port's index 0; index 0 is a plugin the port lacks.
  w.plugins = {"ExampleMod.esp", "falloutnv.ESM"};
  w.form_ids = {0x01000000 | ex::MARKER_TOWN, 0x01000000 | ex::MARKER_RIDGE, 0x0100AAAA};
  const auto marker = [&](ziz::testing::FosRef ref, std::uint8_t flags) {
    w.change_form(0, ref, 0x80000000,
                  ziz::testing::FosBody()
                      .extra_list({ziz::testing::extra_entry(0x2C, ziz::testing::FosBody().u8s(flags))})
                      .take());
  };
  marker(ziz::testing::FosRef::index(1), 1);
  marker(ziz::testing::FosRef::index(2), 1);
  marker(ziz::testing::FosRef::form(ex::MARKER_UNSEEN), 1);  // of the unknown plugin
  marker(ziz::testing::FosRef::index(3), 1);                  // no placed reference
  const auto other = w.read_back();
  ziz::snap::WorldData world_data = parts.world;
  world_data.refs[ex::MARKER_RIDGE].pos = {512.49f, 1024.5f, 0};  // rounds onto the town
  EXPECT_EQ(found_places(other, world_data), (std::vector<std::pair<std::int32_t, std::int32_t>>{{512, 1025}}));
}

TEST_F(Summary, TheSlotsDescriptionAndItsFiles) {
  ziz::testing::FosWriter w;
  w.player_name = " \t ";
  w.location = "Goodsprings";
  w.play_time = "12.05.09";
  auto save = w.read_back();
  SlotInfo info = slot_info_for(save, 7, 3, 9.5f, 1'700'000'000);
  EXPECT_EQ(info.name, "Courier");
  EXPECT_EQ(info.place, "Goodsprings");
  EXPECT_EQ(info.kind, SlotKind{ManualSlot{7}});
  EXPECT_EQ(info.level, 3u);
  EXPECT_EQ(info.hour, 9.5f);
  EXPECT_EQ(info.written, 1'700'000'000u);
  EXPECT_EQ(info.played, static_cast<float>(43509.0 / 3600.0));
  EXPECT_EQ(fixed_text(info.played, 1), "12.1");
  save.play_time = "12.05";
  save.player_name = "Six";
  info = slot_info_for(save, 7, 3, 9.5f, 0);
  EXPECT_EQ(info.played, 0.0f);
  EXPECT_EQ(info.name, "Six");

  TempDir dir;
  auto slot = SlotWriter::begin(dir / "saves", info.kind);
  ASSERT_TRUE(slot) << slot.error().message;
  ASSERT_TRUE(slot->write_file("tmr.json", "{}"));
  const auto written = finish_import_slot(*slot, dir / "saves", info, "quendar save 1\n");
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(ziz::testing::read_bytes(written->folder / "tmr.json"), "{}");
  EXPECT_EQ(ziz::testing::read_bytes(written->folder / "save.txt"), "quendar save 1\n");
  // The temporary folder gone from under the write: the failure names the
  // saves folder.
  auto gone = SlotWriter::begin(dir / "saves", info.kind);
  ASSERT_TRUE(gone);
  fs::remove_all(dir / "saves" / "save0007.tmp");
  const auto failed = finish_import_slot(*gone, dir / "saves", info, "");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message,
            (dir / "saves").string() + ": " +
                (ziz::testing::ON_WINDOWS ? "Path not found" : "No such file or directory"));
}

// The streamed file's wait runs once "save.txt" and "info.txt" are written
// under their own names, so that all their syncs run at once, and the slot
// is complete only after it: until then "info.txt" has no name of its own
// and no slot is in place. A failed wait is the slot's failure, told before
// a small file's own, and leaves no slot behind. The two small files are
// written side by side; the failure of "save.txt" is told before that of
// "info.txt", whichever failed first.
TEST_F(Summary, TheSlotIsCompleteOnlyOnceTheStreamedFileIsOnTheDisk) {
  ziz::testing::FosWriter w;
  const SlotInfo info = slot_info_for(w.read_back(), 2, 3, 9.5f, 0);
  const std::string missing = ziz::testing::ON_WINDOWS ? "Path not found" : "No such file or directory";
  const std::string a_folder = ziz::testing::ON_WINDOWS ? "Access denied" : "Is a directory";
  struct Case {
    const char* what;
    bool streamed_fails;
    bool folder_gone;  // the temporary folder removed from under the write
    std::vector<const char*> blocked;  // small files a folder of their name stands in for
    const char* linked;  // a small file that is a link into a missing folder, or none
    std::string failure;  // after the saves folder's name; "" for a slot in place
  };
  for (const Case& c : {Case{"all on the disk", false, false, {}, nullptr, ""},
                        Case{"the streamed file lost", true, false, {}, nullptr, "the disk is gone"},
                        Case{"both lost", true, true, {}, nullptr, "the disk is gone"},
                        Case{"the small files lost", false, true, {}, nullptr, missing},
                        Case{"save.txt refused", false, false, {"save.txt"}, nullptr, a_folder},
                        Case{"info.txt refused", false, false, {"info.txt.part"}, nullptr, a_folder},
                        Case{"both refused, save.txt told", false, false, {"info.txt.part"}, "save.txt", missing},
                        Case{"the streamed file lost and info.txt refused", true, false, {"info.txt.part"}, nullptr,
                             "the disk is gone"}}) {
    SCOPED_TRACE(c.what);
    // Links need rights a Windows account seldom has.
    if (c.linked != nullptr && ziz::testing::ON_WINDOWS) continue;
    TempDir dir;
    const fs::path saves = dir / "saves";
    auto slot = SlotWriter::begin(saves, info.kind);
    ASSERT_TRUE(slot) << slot.error().message;
    ASSERT_TRUE(slot->write_file("tmr.json", "{}"));
    if (c.folder_gone) fs::remove_all(saves / "save0002.tmp");
    for (const char* name : c.blocked) fs::create_directories(saves / "save0002.tmp" / name / "kept");
    if (c.linked != nullptr) fs::create_symlink(dir / "missing" / "file", saves / "save0002.tmp" / c.linked);
    const auto is_blocked = [&](std::string_view name) {
      return std::ranges::find(c.blocked, name) != c.blocked.end() || (c.linked != nullptr && name == c.linked);
    };
    int waits = 0;
    const auto streamed = [&]() -> ziz::Result<void> {
      ++waits;
      if (!c.folder_gone) {
        // The file that was not refused is written whole whatever became of
        // the other.
        if (!is_blocked("save.txt")) {
          EXPECT_EQ(ziz::testing::read_bytes(saves / "save0002.tmp" / "save.txt"), "quendar save 1\n");
        }
        if (!is_blocked("info.txt.part")) {
          EXPECT_EQ(ziz::testing::read_bytes(saves / "save0002.tmp" / "info.txt.part"), slot_info_text(info));
        }
      }
      EXPECT_FALSE(fs::exists(saves / "save0002.tmp" / "info.txt"));
      EXPECT_FALSE(fs::exists(saves / "save0002"));
      if (c.streamed_fails) return ziz::fail_text("the disk is gone");
      return {};
    };
    const auto written = finish_import_slot(*slot, saves, info, "quendar save 1\n", streamed);
    EXPECT_EQ(waits, 1);
    if (c.failure.empty()) {
      ASSERT_TRUE(written) << written.error().message;
      EXPECT_EQ(ziz::testing::read_bytes(written->folder / "info.txt"), slot_info_text(info));
      EXPECT_FALSE(fs::exists(written->folder / "info.txt.part"));
      continue;
    }
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, saves.string() + ": " + c.failure);
    slot->abort();
    EXPECT_FALSE(fs::exists(saves / "save0002"));
    EXPECT_FALSE(fs::exists(saves / "save0002.tmp"));
  }
}

TEST_F(Summary, TheSlotsRecordsAndTheClosingLines) {
  EXPECT_EQ(slot_player_name("   "), "Courier");
  EXPECT_EQ(slot_player_name(""), "Courier");
  EXPECT_EQ(slot_player_name(" Six "), " Six ");

  PlayerSummary p;
  p.pos = {1000.4f, -2000.6f, 50.5f};
  p.rotation_z = 0.5f;
  p.place = {false, MAIN_WORLDSPACE, {1000.4f, -2000.6f, 50.5f}};
  p.hour = 12.5f;
  p.health = 87.5;
  p.experience = 1234;
  p.level = 7;
  p.skills = std::vector<std::uint32_t>(13, 15);
  p.caps = 250;
  p.stimpaks = 3;
  p.pins = 5;
  p.weapons = {{ex::PISTOL, ex::KNIFE}, ex::PISTOL};
  p.loaded = {{ex::PISTOL, 12}, {ex::KNIFE, 0}};
  p.gun = {12, 18};
  p.found = {{512, 1025}};

  EXPECT_EQ(ammunition_line(p), "ammunition: 1 of 2 weapons loaded; in hand 12 in the magazine, 18 more");
  EXPECT_EQ(written_line("out/saves/save0007", ManualSlot{7}, p, 10240),
            "written: out/saves/save0007 (Save 7), worldspace 000DA726 at (1000, -2001, 50), 12:30, level 7, "
            "88 health, 250 caps, 3 Stimpaks, 2 weapons, 1 places found, 10 KiB of Telmoor's game");
  p.place = {true, ex::SHACK, {1, 2, 3}};
  p.hour = 12.0f;
  EXPECT_NE(written_line("s", ManualSlot{1}, p, 0).find("interior 00100200 at (1000, -2001, 50), 12:00,"),
            std::string::npos);
  p.hour = -3.0f;
  EXPECT_NE(written_line("s", ManualSlot{1}, p, 0).find(", 00:00,"), std::string::npos);
  p.hour = 23.999f;
  EXPECT_NE(written_line("s", ManualSlot{1}, p, 0).find(", 23:59,"), std::string::npos);

  const SlotSummary s = slot_summary(p);
  EXPECT_EQ(s.place_kind, PLACE_INTERIOR);
  EXPECT_EQ(s.place_id, ex::SHACK);
  EXPECT_EQ(s.outside, (Vec3{1, 2, 3}));
  EXPECT_EQ(s.look, (std::array<float, 2>{1.5707964f - 0.5f, 0.0f}));
  EXPECT_EQ(s.items, std::pair(3u, 250u));
  EXPECT_EQ(s.xp, std::pair(1234u, 7u));
  EXPECT_EQ(s.pins, 5u);
  EXPECT_EQ(s.skills, std::pair(0u, std::vector<std::uint32_t>(13, 15)));
  ASSERT_TRUE(s.weapons);
  EXPECT_EQ(s.weapons->first, ex::PISTOL);
  EXPECT_EQ(s.weapons->second, p.loaded);
  EXPECT_EQ(s.health, 87.5f);
  EXPECT_EQ(s.gun, std::pair(12u, 18u));
  EXPECT_TRUE(s.ammo.empty() && s.taken.empty() && s.actors.empty() && !s.radio && !s.active);
  p.weapons.in_hand.reset();
  EXPECT_FALSE(slot_summary(p).weapons);
}

}  // namespace
}  // namespace kzr::dizaviriz
