/*
 * Runs the whole conversion on small saves written in memory and checks the report, the snapshot
 * and the engine state that come out. The tests change the fixture's sample save or options, call
 * run, and compare counts by their text key. Some go on to validate the snapshot, build a world
 * from it and load a game, to show that the result is usable and not merely well counted. Others
 * feed damaged or unknown records and expect each to cost only itself.
 */
#include "ziz/game/convert/fos_convert.hpp"

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "testing/nvse_writer.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/game/session/validate.hpp"
#include "ziz/save/nvse/cosave.hpp"
#include "ziz/sim/world/state_taking.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::FosBody;
using testing::FosRef;

class Convert : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::convert_cooked_game();
  ConvertOptions options = testing::convert_options();
  testing::FosWriter save = testing::convert_save();

  // Reads save and options at the time of the call, so a test may edit them and run again; without
  // an argument the conversion sees no co-save.
  FosConversion run(const save::NvseCosave* cosave = nullptr) { return testing::convert(*cooked, save, options, cosave); }
};

TEST_F(Convert, AnEmptySaveGivesAStateThatValidatesAndLoads) {
  // With the one loaded plugin alone in the list nothing is missing, which keeps the warnings
  // empty.
  save.plugins = {"FalloutNV.esm"};
  FosConversion out = run();
  EXPECT_EQ(out.report.format, "ziz.save.fos_convert/1");
  EXPECT_TRUE(out.report.missing_plugins.empty());
  EXPECT_TRUE(out.report.warnings.empty());
  // A save without the player's change form has no inventory to read.
  EXPECT_EQ(out.report.left_out,
            (ReportCounts{{"player_inventory: not read (missing player record or unmapped layout)", 1}}));
  EXPECT_EQ(out.body.format, "tmr.save.body/1");
  EXPECT_EQ(out.body.engine.format, "tmr.engine.state/1");
  EXPECT_EQ(out.body.fos.plugins, save.plugins);
  ASSERT_TRUE(validate_snapshot(out.body.snapshot));
  auto world = sim::build_world_taking_refs(cooked->sim, cooked->world, out.body.snapshot.sim);
  ASSERT_TRUE(world) << world.error().message;
  auto loaded = load_game(cooked->data, std::move(*world), GameConfig::verification(), out.body.snapshot);
  ASSERT_TRUE(loaded) << loaded.error().message;
}

TEST_F(Convert, PluginsOutsideTheLoadOrderAreNamedAndTheirFormsLeftOut) {
  save.plugins = {"FALLOUTNV.ESM", "Missing.esp"};
  // Two globals: the first belongs to plugin index 1, Missing.esp, and is dropped; the second is
  // the game day with 4.0 and still goes through, so one bad entry does not end the list.
  save.global(3, FosBody().vsvals(2).refs(FosRef::index(1)).f32s(1.0f).refs(FosRef::form(GAME_DAY)).f32s(4.0f).take());
  const FosConversion out = run();
  EXPECT_EQ(out.report.missing_plugins, std::vector<std::string>{"Missing.esp"});
  ASSERT_FALSE(out.report.warnings.empty());
  EXPECT_EQ(out.report.warnings[0], "save references 1 plugin(s) not in the loaded order: Missing.esp");
  EXPECT_EQ(out.report.left_out.at("global: form of a plugin not loaded"), 1u);
  // The first plugin matched without regard to case.
  EXPECT_EQ(out.report.converted.at("globals"), 1u);
  EXPECT_EQ(out.body.snapshot.sim.globals.at(GAME_DAY), 4.0f);
}

TEST_F(Convert, TheFinalScanReportsEveryChangeFormNoPassTook) {
  struct Case {
    std::uint8_t kind;
    FosRef ref;
    std::uint32_t flags;
    const char* left_out;  // null: never reported
    testing::Bytes body = {};
  };
  // Only the 2.0 changes the crate; a scale of 1.0 leaves it as it was, which is what separates
  // the paired cases below.
  const testing::Bytes scale_of_two = FosBody().f32s(2.0f).take();
  const testing::Bytes scale_of_one = FosBody().f32s(1.0f).take();
  const FosBody move = testing::fos_move_block(0x02, FosRef::form(CELL), {1, 2, 3, 0, 0, 0});
  // A form in the created range is worded apart from a plugin's form, and a kind without a name,
  // such as 60, is called UNKNOWN. The crate cases go in pairs: flag 0x10 alone with scale 1.0 is
  // reported, yet the same scale together with a move (0x02) is not.
  const Case cases[] = {
      {35, FosRef::form(0x9000), 0x1, "changed_form: PACK (kind 35) unmapped"},
      {35, FosRef::created(0x10), 0x1, "changed_form: created PACK (0xFF) unsupported"},
      {60, FosRef::form(0x9001), 0x1, "changed_form: UNKNOWN (kind 60) unmapped"},
      {3, FosRef::form(0x9002), 0x1, "changed_form: PMIS (kind 3) unmapped"},
      {1, FosRef::form(0x14), 0x80000000, nullptr},          // the player
      {9, FosRef::form(0x9003), 0x80000000, nullptr},        // quests always count
      {33, FosRef::form(0x57E6A), 0x1, "changed_form: CLAS (kind 33) unmapped"},
      {32, FosRef::form(0x9004), 0x4, "changed_form: ECZN (kind 32) unmapped"},
      {43, FosRef::form(0x9005), 0x4, "changed_form: REPU (kind 43) unmapped"},
      {8, FosRef::form(0x9006), 0x80000000, nullptr},        // said info, empty body
      // A reference's extras that changed it take its form; with a place
      // changed too, its flags alone do.
      {0, FosRef::form(CRATE_REF), 0x10, nullptr, scale_of_two},
      {0, FosRef::form(CRATE_REF), 0x10, "changed_form: REFR (kind 0) unmapped", scale_of_one},
      {0, FosRef::form(CRATE_REF), 0x02 | 0x10, nullptr, FosBody().body(move).f32s(2.0f).take()},
      {0, FosRef::form(CRATE_REF), 0x02 | 0x10, nullptr, FosBody().body(move).f32s(1.0f).take()},
  };
  for (const Case& k : cases) {
    save = testing::convert_save();
    testing::Bytes body = k.body;  // for a quest, a body the reader refuses is still not scanned
    save.change_form(k.kind, k.ref, k.flags, body);
    const FosConversion out = run();
    std::uint64_t scanned = 0;
    // Other stages may report the same form under their own keys, as with a quest body that cannot
    // be read, so only the scan's prefix is summed.
    for (const auto& [text, n] : out.report.left_out)
      if (text.starts_with("changed_form: ")) scanned += n;
    if (k.left_out == nullptr) {
      EXPECT_EQ(scanned, 0u) << int(k.kind);
    } else {
      EXPECT_EQ(scanned, 1u) << k.left_out;
      EXPECT_EQ(out.report.left_out.count(k.left_out), 1u) << k.left_out;
    }
  }
}

TEST_F(Convert, EqualLeftOutItemsShareOneKey) {
  // Two different forms of one kind: the text names no form ID, so both fall under one key with a
  // count of 2.
  save.change_form(35, 0x9000, 1, {});
  save.change_form(35, 0x9001, 1, {});
  const FosConversion out = run();
  EXPECT_EQ(out.report.left_out.at("changed_form: PACK (kind 35) unmapped"), 2u);
}

TEST_F(Convert, ACoSaveBesideTheSaveIsUsedOrNamedAsIgnored) {
  options.cosave_detected = true;
  FosConversion out = run();
  EXPECT_TRUE(out.report.cosave_ignored);
  EXPECT_FALSE(out.report.cosave_used);
  // The co-save warning is added before the one on missing plugins, so it comes first even when
  // both are given.
  EXPECT_EQ(out.report.warnings.at(0),
            "adjacent .nvse co-save detected and ignored (not provided or failed to parse)");

  // An empty co-save is enough, since any pointer that is not null counts as used. The detected
  // flag stays true from above, which shows that a co-save passed in outweighs it.
  const save::NvseCosave cosave;
  out = run(&cosave);
  EXPECT_FALSE(out.report.cosave_ignored);
  EXPECT_TRUE(out.report.cosave_used);
  for (const std::string& w : out.report.warnings) EXPECT_EQ(w.find("co-save"), std::string::npos);
}

TEST_F(Convert, TheHeaderGivesThePlayerNameLevelAndPlayTime) {
  save.player_name = "Six";
  save.level = 12;
  // Hours, minutes and seconds: 2 * 3600 + 0 * 60 + 30 = 7230 seconds.
  save.play_time = "2.00.30";
  FosConversion out = run();
  EXPECT_EQ(out.body.snapshot.player.name, "Six");
  EXPECT_EQ(out.body.snapshot.player.level, 12);
  EXPECT_DOUBLE_EQ(out.body.snapshot.time, 2 * 3600 + 30);

  // Level 0 and a time that does not parse are passed over: the level stays unset and the clock at
  // 0.
  save.level = 0;
  save.play_time = "not a time";
  out = run();
  EXPECT_FALSE(out.body.snapshot.player.level);
  EXPECT_DOUBLE_EQ(out.body.snapshot.time, 0.0);
}

// Puts good and damaged records side by side in one save, then checks both the exact list of
// losses and that the good ones arrived.
TEST_F(Convert, EachDamagedPartIsReportedAndTheRestConverted) {
  // Globals: one good, one of the missing plugin.
  save.global(3, FosBody().vsvals(2).refs(FosRef::form(GAME_DAY)).f32s(9.0f).refs(FosRef::index(1)).f32s(1.0f).take());
  // A placed reference whose flag word the body does not hold, one of the
  // missing plugin, and a good one that is disabled.
  save.change_form(0, DOOR_PLACED, 0x1, {});
  save.change_form(0, FosRef::index(1), 0x1, FosBody().u32s(0).take());
  // Bit 0x800 in the flag word is what disables the reference.
  save.change_form(0, CRATE_REF, 0x1, FosBody().u32s(0x800).take());
  // A quest body the reader cannot follow, a change-form kind of no layout.
  save.change_form(9, SIDE_QUEST, 0x4, {0x01});
  save.change_form(60, 0x9001, 0x1, {});
  // The co-save: a good statistic and auxiliary variables one byte too long.
  save::NvseCosave cosave;
  testing::Bytes jpav = testing::write_jpav({{"Counter", {1.0}, 0x000014, 0}});
  // One byte past the variables makes the import refuse the whole JPAV chunk, while the statistic
  // under the other plugin is still read.
  jpav.push_back(0);
  cosave.plugins = {{0x2200, {testing::cosave_chunk("JPAV", 10, jpav)}},
                    {0x3100, {testing::cosave_chunk("SMGJ", 1, testing::write_smgj({{"Kills", 3}}))}}};
  const FosConversion out = run(&cosave);

  // Seven losses, each counted once; the map is compared whole, so an unexpected item fails the
  // test as much as an absent one.
  const ReportCounts expected = {
      {"changed_form: UNKNOWN (kind 60) unmapped", 1},
      {"cosave_jip_aux: JPAV chunk malformed", 1},
      {"global: form of a plugin not loaded", 1},
      {"player_inventory: not read (missing player record or unmapped layout)", 1},
      {"quest: record layout not understood", 1},
      {"reference: change flags of unmapped layout", 1},
      {"reference: form of a plugin not loaded", 1},
  };
  EXPECT_EQ(out.report.left_out, expected);
  EXPECT_EQ(out.body.snapshot.sim.globals.at(GAME_DAY), 9.0f);
  // The name is stored in lower case, so the "Kills" written above is found as "kills".
  EXPECT_EQ(out.body.snapshot.extra_misc_stats.at("kills"), 3.0);
  EXPECT_FALSE(out.body.snapshot.sim.refs.at(CRATE_REF).enabled);
  EXPECT_EQ(out.report.converted.at("references"), 1u);
  EXPECT_TRUE(out.report.cosave_used);
  ASSERT_TRUE(validate_snapshot(out.body.snapshot));
}

// Gives the conversion readable records of many kinds and expects no loss but the absent player
// inventory. The result is then loaded and saved once more, so a value that a load would refuse or
// drop shows up.
TEST_F(Convert, ASaveOfManyKindsConvertsIntoAStateThatLoads) {
  save.plugins = {"FalloutNV.esm"};
  save.form_ids = {};
  // Global data: globals and misc statistics.
  save.global(3, FosBody().vsvals(1).refs(FosRef::form(GAME_DAY)).f32s(12.0f).take());
  save.global(0, FosBody().u32s(2).u32s(5).u32s(7).take());
  // A created reference, placed references moved and disabled.
  {
    FosBody b;
    b.ref(FosRef::form(CELL));
    for (float v : {10.0f, 20.0f, 0.0f, 0.0f, 0.0f, 1.0f}) b.f32(v);
    save.change_form(0, FosRef::created(0x40), 0, b.u8(0).refs(FosRef::form(ROCK)).take());
  }
  // A moved door with its lock, a disabled crate half broken, a hacked
  // terminal, a talking activator's script variables, a map marker found.
  using testing::extra_entry;
  // The body follows the flags, though not in bit order: the move block for 0x2, then the flag
  // word for 0x1, then the extra list for 0x400.
  save.change_form(0, DOOR_PLACED, 0x3 | 0x400,
                   FosBody()
                       .body(testing::fos_move_block(0x2, FosRef::form(CELL), {5, 6, 7, 0, 0, 0}))
                       .u32s(0x20)
                       .extra_list({extra_entry(0x2A, FosBody().u8s(50).u8s(1).refs(FosRef::null()).u32s(0).u32s(0))})
                       .take());
  save.change_form(0, CRATE_REF, 0x1 | 0x400,
                   FosBody().u32s(0x800).extra_list({extra_entry(0x56, FosBody().f32s(30))}).take());
  save.change_form(0, TERMINAL_REF, 0x400, FosBody().extra_list({extra_entry(0x50, FosBody().u8s(0x80).u8s(0x32))}).take());
  save.change_form(0, TALKER_REF, 0x400,
                   FosBody()
                       .extra_list({extra_entry(0x0D, testing::fos_script_extra(FosRef::form(QUEST_SCRIPT),
                                                                                {{1, false, 7.0, {}}}))})
                       .take());
  // Here the top flag bit alone calls for the extra list, without 0x400.
  save.change_form(0, MARKER_REF, 0x80000000, FosBody().extra_list({extra_entry(0x2C, FosBody().u8s(3))}).take());
  // A placed actor's faction, and a created actor.
  save.change_form(1, GUARD_REF, 0x800,
                   FosBody().u8s(0).extra_list({extra_entry(0x5E, testing::fos_ranked_list({{FosRef::form(FACTION), 1}}))}).take());
  save.change_form(1, FosRef::created(0x41), 0,
                   testing::fos_created_actor_header(FosRef::form(RAIDER), {1, 2, 3, 0, 0, 0}, 0, FosRef::form(CELL))
                       .u8s(0)
                       .take());
  // A creature killed where it stands, with a limb gone; a grenade moved
  // and disabled.
  save.change_form(2, CREATURE_REF, 0x1 | 0x800,
                   FosBody().u8s(0).u32s(0x10000).extra_list({extra_entry(0x5F, testing::fos_limbs_extra({{1, 1}}))}).take());
  // Same move block and flag word as the door's, but this kind has a zero byte between the two.
  save.change_form(4, GRENADE_REF, 0x3,
                   FosBody()
                       .body(testing::fos_move_block(0x2, FosRef::form(CELL), {3, 4, 5, 0, 0, 0}))
                       .u8s(0)
                       .u32s(0x800)
                       .take());
  // Quest flags, the player's tag skills, base-form changes.
  save.change_form(9, SIDE_QUEST, 0x2, FosBody().u8s(0x01).take());
  // The scan test uses this same form with flag 0x1 and has it reported; with flag 0x2 its body is
  // read as the player's tag skills.
  save.change_form(33, 0x57E6A, 0x2, FosBody().u32s(32).u32s(41).u32s(45).u32s(0xFFFFFFFF).take());
  save.change_form(43, REPUTATION, 0x6, FosBody().f32s(4.0f).f32s(1.0f).take());
  save.change_form(50, CHALLENGE, 0x2, FosBody().u32s(3).u32s(0).take());
  save.change_form(31, NOTE, 0x80000000, {});
  save.change_form(8, INFO, 0x80000000, {});
  save.change_form(22, SCRAP, 0x2, FosBody().u32s(40).take());
  // The co-save: every chunk type the import reads.
  save::CosaveArray list;
  list.id = 7;
  // Mixes a number, a form and a string in one array, so that the import meets all three.
  list.elements = {{0.0, 2.0}, {1.0, save::CosaveForm{0x00000A}}, {2.0, std::string("text")}};
  save::NvseCosave cosave;
  cosave.plugins = {
      {0x1400, {testing::cosave_chunk("SDOM", 0, testing::write_sdom({"FalloutNV.esm"})),
                testing::cosave_chunk("RVRA", 2, testing::write_rvra(list))}},
      {0x2200, {testing::cosave_chunk("JPAV", 10, testing::write_jpav({{"_Aux", {1.0}, 0x000014, 0}})),
                testing::cosave_chunk("JPRM", 10, testing::write_jprm({{"_Map", {{0x000014, 2.0}}, 0}})),
                testing::cosave_chunk("JPSV", 9, testing::write_jpsv({{"Added", 3.0, SCRIPTED_QUEST, 0}}))}},
      {0x3100, {testing::cosave_chunk("SMGJ", 1, testing::write_smgj({{"Kills", 3}}))}},
      {0x3C93, {testing::cosave_chunk("OSMS", 10, testing::write_osms({{"_Str", {{"k", 1.0}}, 0}}))}},
  };
  FosConversion out = run(&cosave);

  const ReportCounts expected_left_out = {
      {"player_inventory: not read (missing player record or unmapped layout)", 1}};
  // Nothing beyond this one entry is allowed, so a record above that was left out fails here even
  // if its key is not in the list below.
  EXPECT_EQ(out.report.left_out, expected_left_out);
  for (const char* key : {"globals", "created_refs", "references", "reference_places", "quests", "player_tag_skills",
                          "reputations", "challenges", "notes", "said_infos", "misc_values", "cosave_arrays",
                          "cosave_jip_aux_vars", "cosave_jip_refmaps", "cosave_jip_added_script_vars",
                          "cosave_jg_extra_misc_stats", "cosave_showoff_strmaps", "locks", "destructibles",
                          "terminals", "ref_script_vars", "map_markers", "actor_factions", "created_actors", "actor_dead",
                          "actor_limbs_gone", "pgre_flags", "pgre_places"})
    EXPECT_TRUE(out.report.converted.contains(key)) << key;

  ASSERT_TRUE(validate_snapshot(out.body.snapshot));
  auto world = sim::build_world_taking_refs(cooked->sim, cooked->world, out.body.snapshot.sim);
  ASSERT_TRUE(world) << world.error().message;
  auto loaded = load_game(cooked->data, std::move(*world), GameConfig::verification(), out.body.snapshot);
  ASSERT_TRUE(loaded) << loaded.error().message;
  // Checked on a second save, taken from the loaded game, so the values have passed through a load
  // and not only the conversion.
  const GameSnapshot again = save_game_taking_refs(*loaded).value();
  EXPECT_EQ(again.sim.globals.at(GAME_DAY), 12.0f);
  EXPECT_TRUE(again.extra.at(CREATURE_REF).dead);
  EXPECT_FALSE(again.sim.refs.at(GRENADE_REF).enabled);
  EXPECT_EQ(again.sim.refs.at(GRENADE_REF).pos, (sim::Vec3{3, 4, 5}));
}

}  // namespace
}  // namespace ziz::game
