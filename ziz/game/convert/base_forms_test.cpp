#include <chrono>
#include <functional>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "testing/cpu_time.hpp"
#include "testing/snap_world_fixtures.hpp"
#include "ziz/game/session/validate.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::Bytes;
using testing::FosBody;
using testing::FosRef;

class BaseForms : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();

  FosConversion run() { return testing::convert(*cooked, save, testing::convert_options()); }
};

TEST_F(BaseForms, ReputationsChallengesNotesAndSaidInfos) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Reputations: fame then infamy in the save, negatives raised to 0.
  save.change_form(43, REPUTATION, 0x6, FosBody().f32s(-2.0f).f32s(3.25f).take());
  save.change_form(43, PERK, 0x6, FosBody().f32s(1).f32s(1).take());
  save.change_form(43, FosRef::index(1), 0x6, FosBody().f32s(1).f32s(1).take());
  save.change_form(43, REPUTATION, 0x6, FosBody().f32s(nan).f32s(1).take());
  save.change_form(43, REPUTATION, 0x2, FosBody().f32(1.5f).u8(',').take());
  // Challenges: progress against the threshold (0 counts as 1).
  auto challenge = [](std::uint32_t progress) { return FosBody().u32s(progress).u32s(0).take(); };
  save.change_form(50, CHALLENGE, 0x2, challenge(2));
  save.change_form(50, EASY_CHALLENGE, 0x2, challenge(1));
  save.change_form(50, NOTE, 0x2, challenge(1));
  // Notes and said infos: bit 31 with no body.
  save.change_form(31, NOTE, 0x80000000, {});
  save.change_form(31, INFO, 0x80000000, {});
  save.change_form(8, INFO, 0x80000000, {});
  save.change_form(8, FosRef::index(1), 0x80000000, {});
  const FosConversion out = run();
  const PlayerState& player = out.body.snapshot.player;

  EXPECT_EQ(player.reputation, (std::map<FormId, FloatPair>{{REPUTATION, {3.25, 0.0}}}));
  EXPECT_EQ(player.challenges.at(CHALLENGE).progress, 2u);
  EXPECT_FALSE(player.challenges.at(CHALLENGE).completed);
  EXPECT_TRUE(player.challenges.at(EASY_CHALLENGE).completed);
  EXPECT_EQ(player.notes, FormSet{NOTE});
  EXPECT_TRUE(out.body.snapshot.said.contains({0, INFO}));
  EXPECT_EQ(out.report.hypothesis_fields.at("notes (NOTE bit 31) [hypothesis]"), 1u);

  const ReportCounts expected = {
      {"challenge: no CHAL record", 1},
      {"note: no NOTE record", 1},
      {"player_inventory: not read (missing player record or unmapped layout)", 1},
      {"reputation: form of a plugin not loaded", 1},
      {"reputation: no REPU record", 1},
      {"reputation: non-finite value", 1},
      {"reputation: record not understood", 1},
      {"said_info: form of a plugin not loaded", 1},
  };
  EXPECT_EQ(out.report.left_out, expected);
  EXPECT_EQ(out.report.converted.at("said_infos"), 1u);
  EXPECT_EQ(out.report.converted.at("challenges"), 2u);
  ASSERT_TRUE(validate_snapshot(out.body.snapshot));
}

TEST_F(BaseForms, MiscItemsTakeTheirQuestFlagAndValue) {
  save.change_form(22, SCRAP, 0x3, FosBody().u32s(0x400).u32s(250).take());
  save.change_form(22, RIFLE, 0x2, FosBody().u32s(99).take());
  save.change_form(22, SCRAP, 0x1, FosBody().u32s(1).u32s(2).take());
  const FosConversion out = run();
  const FormChanges& forms = out.body.snapshot.forms;
  EXPECT_EQ(forms.quest_items, (std::map<FormId, bool>{{SCRAP, true}}));
  EXPECT_EQ(forms.item_values, (std::map<FormId, std::int32_t>{{SCRAP, 250}}));
  EXPECT_EQ(out.report.left_out.at("misc: record layout not understood"), 1u);
  EXPECT_EQ(out.report.left_out.count("changed_form: MISC (kind 22) unmapped"), 1u);  // the rifle is no MISC
}

TEST_F(BaseForms, FactionsFormListsAndLeveledLists) {
  const float inf = std::numeric_limits<float>::infinity();
  // Relations (modifier, reaction) and the flag word.
  save.change_form(34, FACTION, 0x6,
                   FosBody()
                       .vsvals(3)
                       .refs(FosRef::form(OTHER_FACTION)).u32s(0xFFFFFFFE).u32s(2)
                       .refs(FosRef::index(1)).u32s(1).u32s(1)
                       .refs(FosRef::form(0x9000)).u32s(5).u32s(4)
                       .u32s(0x10041)
                       .take());
  save.change_form(34, OTHER_FACTION, 0x2, FosBody().u32s(1).u8(9).take());
  // A form list's additions in save order; a list that is no FLST.
  save.change_form(37, FORM_LIST, 0x80000000,
                   FosBody().u32s(3).refs(FosRef::form(PISTOL)).refs(FosRef::index(1)).refs(FosRef::form(HAT)).take());
  save.change_form(37, PERK, 0x80000000, FosBody().u32s(1).refs(FosRef::form(PISTOL)).take());
  // Leveled-list entries: (item, level, count, condition).
  save.change_form(40, LOOT_LIST, 0x80000000,
                   FosBody()
                       .vsvals(3)
                       .refs(FosRef::form(STIMPAK)).u16s(4).u16s(0).f32s(1.5f)
                       .refs(FosRef::form(PISTOL)).u16s(2).u16s(3).f32s(inf)
                       .refs(FosRef::index(1)).u16s(1).u16s(1).f32s(0.5f)
                       .take());
  save.change_form(40, PISTOL, 0x80000000, FosBody().vsvals(0).take());
  const FosConversion out = run();
  const FormChanges& forms = out.body.snapshot.forms;

  EXPECT_EQ(forms.faction_flags, (std::map<FormId, std::uint16_t>{{FACTION, 0x0041}}));
  EXPECT_EQ(forms.faction_reactions, (FactionValues{{FACTION, {{OTHER_FACTION, 2}}}}));
  EXPECT_EQ(forms.faction_modifiers, (FactionValues{{FACTION, {{OTHER_FACTION, -2}, {0x9000, 5}}}}));
  EXPECT_EQ(out.body.snapshot.form_lists.at(FORM_LIST), (FormList{PISTOL, HAT}));
  EXPECT_FALSE(out.body.snapshot.form_lists.contains(PERK));
  const std::vector<sim::LeveledEntry> added = {{4, STIMPAK, 1, 1.0f}, {2, PISTOL, 3, std::nullopt}};
  EXPECT_EQ(out.body.snapshot.sim.leveled_added.at(LOOT_LIST), added);

  const ReportCounts expected = {
      {"changed_form: FACT (kind 34) unmapped", 1},  // the faction that did not decode
      {"faction: record not understood", 1},
      {"faction_relation: form of a plugin not loaded", 1},
      {"faction_relation: reaction outside 0..=3", 1},
      {"form_list: no FLST record", 1},
      {"form_list_entry: form of a plugin not loaded", 1},
      {"leveled_list: no LVLI record", 1},
      {"leveled_list_condition: non-finite value", 1},
      {"leveled_list_entry: form of a plugin not loaded", 1},
      {"player_inventory: not read (missing player record or unmapped layout)", 1},
  };
  EXPECT_EQ(out.report.left_out, expected);
  EXPECT_EQ(out.report.converted.at("leveled_list_entries"), 2u);
  EXPECT_EQ(out.report.converted.at("leveled_lists"), 1u);
  ASSERT_TRUE(validate_snapshot(out.body.snapshot));
}

TEST_F(BaseForms, EncounterZonesAndCells) {
  auto zone = [](std::uint32_t level) { return FosBody().u32(0).u32(0).u32(0).u32(level).sep(); };
  save.change_form(32, ZONE_MIN10, 0x80000000, zone(12).take());
  save.change_form(32, ZONE_MATCH, 0x80000002, FosBody().u8s(1).body(zone(0)).take());  // level 0 dropped quietly
  save.change_form(32, ZONE_MATCH, 0x80000000, zone(70000).take());
  save.change_form(32, ROCK, 0x80000000, zone(3).take());
  // Detach time 48 hours and the public flag; owners.
  save.change_form(7, CELL, 0x40000002, FosBody().u32s(48).u8s(0x20).take());
  save.change_form(7, CELL_WEST, 0x8, FosBody().refs(FosRef::form(FACTION)).take());
  save.change_form(7, INTERIOR, 0x8, FosBody().refs(FosRef::form(ROCK)).take());
  save.change_form(7, ROCK, 0x2, FosBody().u8s(0).take());
  const FosConversion out = run();
  const sim::SimState& sim = out.body.snapshot.sim;
  const FormChanges& forms = out.body.snapshot.forms;

  EXPECT_EQ(sim.zone_levels.at(ZONE_MIN10), 12);
  EXPECT_EQ(sim.zone_respawns.at(ZONE_MATCH), false);
  EXPECT_EQ(forms.public_cells, (std::map<FormId, bool>{{CELL, true}}));
  EXPECT_EQ(sim.detached_cells.at(CELL), 2.0f);
  EXPECT_TRUE(forms.visited_cells.contains(CELL));
  EXPECT_EQ(forms.cell_owners, (std::map<FormId, FormId>{{CELL_WEST, FACTION}}));

  const ReportCounts expected = {
      {"cell: no CELL record", 1},
      {"cell_owner: not an NPC_ or FACT record", 1},
      {"changed_form: CELL (kind 7) unmapped", 2},
      {"encounter_zone: no ECZN record", 1},
      {"encounter_zone: zone level out of range", 1},
      {"player_inventory: not read (missing player record or unmapped layout)", 1},
  };
  EXPECT_EQ(out.report.left_out, expected);
  ASSERT_TRUE(validate_snapshot(out.body.snapshot));
}

TEST_F(BaseForms, ActorBasesAndTalkingActivators) {
  auto acbs = [](std::uint8_t first) { return FosBody().u8(first).fill(23).sep(); };
  // Essential, male where the game data has her female, and a name.
  save.change_form(10, GUARD, 0x22, FosBody().body(acbs(0x2)).string("Gate Guard").take());
  save.change_form(11, CREATURE, 0x2, acbs(0x1).take());  // a creature keeps its sex
  save.change_form(10, ROCK, 0x2, acbs(0).take());         // no actor base: skipped quietly
  save.change_form(10, RAIDER, 0x20, FosBody().u8(1).take());
  save.change_form(13, TALKER, 0x800004, FosBody().string("Speaker").refs(FosRef::form(GUARD_REF)).take());
  save.change_form(13, SCRAP, 0x4, FosBody().string("Scrap").take());
  const FosConversion out = run();
  const GameSnapshot& s = out.body.snapshot;

  EXPECT_EQ(s.forms.essential, (std::map<FormId, bool>{{GUARD, true}, {CREATURE, false}}));
  EXPECT_EQ(s.forms.saved_names.at(GUARD), "Gate Guard");
  EXPECT_EQ(s.forms.saved_names.at(TALKER), "Speaker");
  EXPECT_FALSE(s.forms.saved_names.contains(SCRAP));
  EXPECT_EQ(s.extra.at(GUARD_REF).female, std::optional<bool>(false));
  for (FormId ref : {TALKER_REF, TALKER_REF_2}) {
    EXPECT_EQ(s.extra.at(ref).talking_actor, std::optional<FormId>(GUARD_REF));
    EXPECT_TRUE(s.extra.at(ref).talking_actor_set);
  }
  EXPECT_EQ(out.report.converted.at("actor_base_sex"), 1u);
  EXPECT_EQ(out.report.converted.at("talking_activator_actors"), 1u);

  const ReportCounts expected = {
      {"actor_base: record layout not understood", 1},
      {"changed_form: NPC_ (kind 10) unmapped", 2},
      {"changed_form: TACT (kind 13) unmapped", 1},
      {"player_inventory: not read (missing player record or unmapped layout)", 1},
  };
  EXPECT_EQ(out.report.left_out, expected);
  ASSERT_TRUE(validate_snapshot(out.body.snapshot));
}

// A save may hold tens of thousands of changes of talking activators, and
// the world hundreds of thousands of references: each change finds its
// base's references without a walk of them all, so such changes cost about
// what as many misc-item changes cost.
TEST_F(BaseForms, TalkingActivatorChangesCostNoWalkOfEveryReference) {
  for (std::uint32_t i = 0; i < 60000; ++i) {
    snap::PlacedRef p;
    p.signature = testing::sig("REFR");
    p.base = MARKER_BASE;
    p.set_cell(CELL);
    cooked->world.cell_refs.append(CELL, 0x200000 + i);
    cooked->world.refs[0x200000 + i] = p;
  }
  constexpr int CHANGES = 20000;
  const auto seconds = [&](testing::FosWriter& w) {
    const auto started = testing::process_cpu_time();
    const FosConversion out = testing::convert(*cooked, w, testing::convert_options());
    const double spent = std::chrono::duration<double>(testing::process_cpu_time() - started).count();
    const auto talker = out.body.snapshot.extra.find(TALKER_REF);
    return std::pair(spent, talker != out.body.snapshot.extra.end() && talker->second.talking_actor_set);
  };
  testing::FosWriter talkers = save;
  for (int i = 0; i < CHANGES; ++i)
    talkers.change_form(13, TALKER, 0x800000, FosBody().refs(FosRef::form(GUARD_REF)).take());
  testing::FosWriter misc = save;
  for (int i = 0; i < CHANGES; ++i) misc.change_form(22, SCRAP, 0x2, FosBody().u32s(99).take());
  const auto [misc_seconds, misc_set] = seconds(misc);
  const auto [talker_seconds, talker_set] = seconds(talkers);
  EXPECT_FALSE(misc_set);
  EXPECT_TRUE(talker_set);
  EXPECT_LT(talker_seconds, 5 * misc_seconds + 1.0) << misc_seconds;
}

// One base's change form repeated over many references of that base: each
// copy sets the same field of every reference, and the last one's value is
// what they keep. The copies and the references grow together, so a
// conversion that walks the references at every copy costs their product;
// it costs their sum, with the result of applying every copy in turn.
TEST_F(BaseForms, ARepeatedChangeOfOneBaseCostsTheSaveNotCopiesTimesReferences) {
  auto acbs = [](std::uint8_t first) { return FosBody().u8(first).fill(23).sep(); };
  struct Case {
    const char* what;
    FormId base;
    const char* signature;
    std::uint8_t kind;
    std::uint32_t flags;
    // The i-th copy of the change, and whether the references show the last.
    std::function<Bytes(int)> change;
    std::function<bool(const ActorEntry&)> shows_last;
  };
  const Case cases[] = {
      {"talking activator", TALKER, "REFR", 13, 0x800000,
       [](int i) { return FosBody().refs(FosRef::form(i % 2 == 0 ? GUARD_REF : CREATURE_REF)).take(); },
       [](const ActorEntry& e) { return e.talking_actor_set && e.talking_actor == std::optional<FormId>(GUARD_REF); }},
      // Male (the game data has the guard female), then female by the
      // sex byte, and so on: the last copy is male.
      {"actor base sex", GUARD, "ACHR", 10, 0x01000002,
       [&](int i) { return FosBody().body(acbs(0)).u8s(i % 2 == 0 ? 0 : 1).take(); },
       [](const ActorEntry& e) { return e.female == std::optional<bool>(false); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto seconds = [&](int copies) {
      std::unique_ptr<testing::CookedGame> game = testing::convert_cooked_game();
      const int references = 20 * copies;
      for (int i = 0; i < references; ++i) {
        snap::PlacedRef p;
        p.signature = testing::sig(k.signature);
        p.base = k.base;
        p.set_cell(CELL);
        const FormId id = 0x200000 + static_cast<FormId>(i);
        game->world.cell_refs.append(CELL, id);
        game->world.refs[id] = p;
      }
      testing::FosWriter w = testing::convert_save();
      // An odd count of copies: the last one is the first kind again.
      for (int i = 0; i <= copies; ++i) w.change_form(k.kind, k.base, k.flags, k.change(i));
      const auto started = testing::process_cpu_time();
      const FosConversion out = testing::convert(*game, w, testing::convert_options());
      const double spent = std::chrono::duration<double>(testing::process_cpu_time() - started).count();
      for (const FormId ref : {FormId{0x200000}, 0x200000 + static_cast<FormId>(references - 1)}) {
        const auto e = out.body.snapshot.extra.find(ref);
        EXPECT_TRUE(e != out.body.snapshot.extra.end() && k.shows_last(e->second)) << ref;
      }
      return spent;
    };
    const double small = seconds(500);
    const double large = seconds(2000);
    RecordProperty(std::string(k.what) + " small_ms", static_cast<int>(small * 1000));
    RecordProperty(std::string(k.what) + " large_ms", static_cast<int>(large * 1000));
    // Four times the save: about four times the work, where the product
    // of copies and references would be sixteen.
    EXPECT_LT(large, 8 * small + 0.5) << small;
  }
}

}  // namespace
}  // namespace ziz::game
