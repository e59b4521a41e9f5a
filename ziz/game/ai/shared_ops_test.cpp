/*
 * Checks the shared crime and combat operations, the detection records and the said-info counts
 * against small games built by the fixtures. Most tests set up settings, records or inventories,
 * call one operation and compare exact results. The planted explosives tests go further: they take
 * armed stacks and the planted list through a save, a rebuilt world and a load, then count what is
 * still armed. Two of those also bound the processor time, so that neither the size of a stack nor
 * the length of the list makes a load slow.
 */
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "testing/copying_save.hpp"
#include "testing/cpu_time.hpp"
#include "testing/rules_fixture.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/detection.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/ai/shared_ops.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/state.hpp"
#include "ziz/sim/world/state_taking.hpp"
#include "testing/sim_world_fixtures.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId PLAYER = 0x14;
constexpr FormId A = 0x7000, B = 0x7001, C = 0x7002;

// The stored keys are lower case while the code asks in mixed case, so this also holds the lookup
// to ignoring case.
TEST(DifficultyMultipliers, TheLevelsSettingsElseItsDefaults) {
  testing::RulesGame g = testing::rules_game({.sim = [](snap::SimData& sim) {
    sim.settings["fdiffmultxph"] = std::int32_t{3};
    sim.settings["fdiffmulthptopch"] = std::string("text");
    sim.settings["fdiffmulthpbypcn"] = 0.25f;
  }});
  EXPECT_EQ(difficulty_multipliers(*g, 0), (DifficultyMultipliers{2.0, 0.5, 0.5}));
  // "fdiffmulthptopch" holds text, but it belongs to level 3; level 4 has none of its settings
  // stored here and gives its defaults.
  EXPECT_EQ(difficulty_multipliers(*g, 4), (DifficultyMultipliers{0.5, 2.0, 2.0}));
  // Only the xp setting counts: the integer 3 becomes 3.0, while the text value gives way to the
  // default 1.5.
  EXPECT_EQ(difficulty_multipliers(*g, 3), (DifficultyMultipliers{0.75, 1.5, 3.0}));
  EXPECT_EQ(difficulty_multipliers(*g, 2), (DifficultyMultipliers{0.25, 1.0, 1.0}));
  // Custom: the game's own numbers, whatever the settings say.
  EXPECT_EQ(difficulty_multipliers(*g, 5), (DifficultyMultipliers{1.0, 1.0, 1.0}));
  g->custom_difficulty = {3.0, 0.5, 7.0};
  EXPECT_EQ(difficulty_multipliers(*g, 5), (DifficultyMultipliers{3.0, 0.5, 7.0}));
}

// One integer setting replaces its field, and the fields compared after it must keep their
// defaults.
TEST(PickpocketSettings, DefaultsAndTheGamesValues) {
  testing::RulesGame g = testing::rules_game({.sim = [](snap::SimData& sim) {
    sim.settings["fpickpocketmaxchance"] = std::int32_t{95};
  }});
  const PickpocketSettings p = pickpocket_settings(*g);
  EXPECT_EQ(p.max_chance, 95);
  // Exact equality works because the default is a double; a float 0.1 widened to double would not
  // equal it.
  EXPECT_EQ(p.grenade_freakout_time, 0.1);
  EXPECT_EQ(p.target_skill_mult, -0.6);
}

TEST(DetectionRecords, ForgetTheDetectorsAndFindTheTargets) {
  // The key is the detector, then the target. B is the target of both A and C, which lets the test
  // tell which record is found first and which is left after A is forgotten.
  Detections d{{{A, B}, {1, 2, 0}}, {{A, C}, {2, 2, 0}}, {{B, A}, {3, 1, 0}}, {{C, B}, {4, 0, 0}}};
  EXPECT_EQ(detection_of_target(d, B), (std::pair<FormId, DetectionRecord>{A, {1, 2, 0}}));
  EXPECT_EQ(detection_of_target(d, PLAYER), std::nullopt);
  forget_detections_by(d, A);
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(detection_of_target(d, B), (std::pair<FormId, DetectionRecord>{C, {4, 0, 0}}));
  EXPECT_EQ(detection_of_target(d, A)->first, B);  // a record about the actor stays
  // The largest id is an edge case: adding 1 wraps to 0, so a key range that ends at the next id
  // would cover nothing. Both records must still go.
  Detections last{{{0xFFFFFFFF, A}, {}}, {{0xFFFFFFFF, B}, {}}};
  forget_detections_by(last, 0xFFFFFFFF);
  EXPECT_TRUE(last.empty());
}

// A repeat by the same speaker returns false and does not count: three calls leave a count of 2.
TEST(SaidInfos, EachSpeakerOncePerInfo) {
  testing::RulesGame g = testing::rules_game();
  EXPECT_TRUE(record_said_info(*g, A, 0x9000));
  EXPECT_FALSE(record_said_info(*g, A, 0x9000));
  // Speaker 0 counts as a speaker of its own, apart from A.
  EXPECT_TRUE(record_said_info(*g, 0, 0x9000));
  EXPECT_EQ(g->said_counts.at(0x9000), 2u);
}

TEST(SharedOps, SoundFlagsCopyToAnotherForm) {
  testing::RulesGame g = testing::rules_game();
  // With no entry for the source, the copy must not create one for the target.
  copy_sound_flags_override(*g, A, B);
  EXPECT_FALSE(g->sound_flag_overrides.contains(B));
  g->sound_flag_overrides.insert_or_assign(A, 5u);
  g->sound_flag_overrides.insert_or_assign(B, 9u);
  // The target's 9 is replaced, not combined: merging the bits of 5 and 9 would give 13.
  copy_sound_flags_override(*g, A, B);
  EXPECT_EQ(g->sound_flag_overrides.at(B), 5u);
}

TEST(GreetingTopics, HelloOrAGreetingKind) {
  constexpr FormId HELLO = 0x9100, GREETING = 0x9101, PLAIN = 0x9102;
  testing::RulesGame g = testing::rules_game({.data = [&](snap::GameData& d) {
    d.editor_ids.insert_or_assign(HELLO, "HELLO");
    // The key is lower case although the code asks for "HELLO", so the topic is found only if the
    // lookup folds case.
    d.forms_by_editor_id.insert_or_assign("hello", HELLO);
    // The record keeps its default kind, the same as PLAIN's, so HELLO can pass only by its editor
    // id.
    d.dialogue_records[HELLO] = snap::TopicData{};
    snap::TopicData greeting;
    greeting.kind_byte = 4;
    d.dialogue_records[GREETING] = greeting;
    d.dialogue_records[PLAIN] = snap::TopicData{};
  }});
  EXPECT_TRUE(is_greeting_like_topic(*g, HELLO));
  EXPECT_TRUE(is_greeting_like_topic(*g, GREETING));
  EXPECT_FALSE(is_greeting_like_topic(*g, PLAIN));
  // An id without a dialogue record is no greeting, and the lookup must cope with finding nothing.
  EXPECT_FALSE(is_greeting_like_topic(*g, 0x9999));
}

using testing::sample::RAIDER_REF;
constexpr FormId GRENADE = testing::sample::STIMPAK;  // any item stands in for the explosive
constexpr FormId MINE = testing::sample::HOLOTAPE;

// Hands out the game's own inventory, not a copy, so what the helpers below insert is what a save
// or a restore then sees.
sim::Inventory& inventory_of(Game& g, FormId ref) {
  auto state = sim::ref_mut(g.sim, ref);
  EXPECT_TRUE(state && (*state)->inventory);
  return *(*state)->inventory;
}

// Adds up units, not stacks: a live stack of 3 counts as 3, and stacks that are not live add
// nothing.
std::int32_t live_units_of(Game& g, FormId ref, FormId item) {
  std::int32_t n = 0;
  for (const snap::ItemStack& st : inventory_of(g, ref).items[item])
    if (st.extra.live) n += st.count;
  return n;
}

// Puts in units that are already armed without touching the planted list, so a test can make the
// two disagree.
void add_armed(Game& g, FormId holder, FormId item, std::int32_t count) {
  snap::StackProps armed;
  armed.live = true;
  sim::insert_items(inventory_of(g, holder), item, count, armed);
}

// The player slipped two grenades into the raider's pocket: the planted
// list and the armed units travel through a save and a load together, and
// armed units that nobody planted do not survive it.
TEST(PlantedExplosives, ALoadRestoresTheArmedUnitsOfThePlantedList) {
  testing::RulesGame g = testing::rules_game();
  // Three grenades are armed but only two entries name them, and the armed mine has no entry: the
  // load must leave 2 and 0 armed.
  add_armed(*g, RAIDER_REF, GRENADE, 3);
  add_armed(*g, RAIDER_REF, MINE, 1);
  g->planted = {PlantedItem{RAIDER_REF, GRENADE, 1.0, {}, {}}, PlantedItem{RAIDER_REF, GRENADE, 2.0, {}, {}},
                PlantedItem{0x7777, GRENADE, 2.0, {}, {}}};  // a holder the world does not know

  Result<GameSnapshot> saved = testing::save_game(*g);
  ASSERT_TRUE(saved) << saved.error().message;
  auto world = testing::build_world(g.cooked->sim, g.cooked->world, saved->sim);
  ASSERT_TRUE(world);
  Result<Game> loaded = load_game(g.cooked->data, std::move(*world), GameConfig::verification(), *saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  // The list itself comes back whole, including the entry whose holder the world does not have;
  // that entry is passed over when the marks are set.
  EXPECT_EQ(loaded->planted, g->planted);
  EXPECT_EQ(live_units_of(*loaded, RAIDER_REF, GRENADE), 2);
  EXPECT_EQ(live_units_of(*loaded, RAIDER_REF, MINE), 0);
  EXPECT_EQ(sim::item_units(inventory_of(*loaded, RAIDER_REF), GRENADE), 3);  // disarmed, not taken
  EXPECT_FALSE(loaded->sim.live_refs.contains(0x7777));

  // Marking again raises as far as there are units.
  loaded->planted.resize(5, PlantedItem{RAIDER_REF, GRENADE, 3.0, {}, {}});
  // After the resize the list holds two raider entries, the unknown holder and two more raider
  // entries. Dropping index 2 leaves four for the raider, who has only 3 units, so the marks stop
  // at 3.
  loaded->planted.erase(loaded->planted.begin() + 2);
  restore_planted_marks(*loaded);
  EXPECT_EQ(live_units_of(*loaded, RAIDER_REF, GRENADE), 3);
}

// A saved stack may hold any number of armed units; a load that disarms the
// ones nobody planted costs the same for a thousand as for millions, and
// arms a planted count as fast.
TEST(PlantedExplosives, ALoadChangesTheArmedUnitsOfAStackAtOnce) {
  // Builds a raider with one fully armed stack that nobody planted and one unarmed stack that the
  // list names, so a single load has to both disarm and arm. The return value is the time of that
  // load.
  const auto load_with = [](std::int32_t armed, std::int32_t planted) {
    testing::RulesGame g = testing::rules_game();
    add_armed(*g, RAIDER_REF, GRENADE, armed);
    sim::insert_items(inventory_of(*g, RAIDER_REF), MINE, armed, {});
    g->planted.assign(static_cast<std::size_t>(planted), PlantedItem{RAIDER_REF, MINE, 1.0, {}, {}});
    Result<GameSnapshot> saved = save_game_taking_refs(*g);
    EXPECT_TRUE(saved);
    auto world = sim::build_world_taking_refs(g.cooked->sim, g.cooked->world, saved->sim);
    EXPECT_TRUE(world);
    // Timing starts after the save and the world are done, so their cost does not blur that of
    // load_game.
    const auto started = ziz::testing::process_cpu_time();
    Result<Game> loaded = load_game(g.cooked->data, std::move(*world), GameConfig::verification(), *saved);
    const auto spent = ziz::testing::process_cpu_time() - started;
    EXPECT_TRUE(loaded);
    EXPECT_EQ(live_units_of(*loaded, RAIDER_REF, GRENADE), 0);
    EXPECT_EQ(sim::item_units(inventory_of(*loaded, RAIDER_REF), GRENADE), armed);
    EXPECT_EQ(live_units_of(*loaded, RAIDER_REF, MINE), planted);
    return spent;
  };
  const auto small = load_with(1'000, 1);
  const auto large = load_with(4'000'000, 1);
  // Four thousand times the units may take ten times as long plus 50 ms: a small load of 2 ms
  // allows 70 ms. Work done unit by unit would grow with the stack, while the fixed margin absorbs
  // noise in very short runs.
  EXPECT_LT(large, 10 * ziz::testing::at_least_a_tick(small) + std::chrono::milliseconds(50));
}

// A loaded game may name a great many planted items: each is counted once.
TEST(PlantedExplosives, ALongPlantedListRestoresInLinearTime) {
  testing::RulesGame g = testing::rules_game();
  add_armed(*g, RAIDER_REF, GRENADE, 3);
  // Each entry has an item of its own, so the count table grows to 200,000 pairs for a holder that
  // does not exist. Looking through the whole list again for each pair would take billions of
  // steps.
  for (FormId i = 0; i < 200'000; ++i) g->planted.push_back(PlantedItem{0x7777, 0x100000 + i, 1.0, {}, {}});
  // The one entry that matters comes last, so the walk has to reach the end of the list: 3 armed
  // units go down to 1.
  g->planted.push_back(PlantedItem{RAIDER_REF, GRENADE, 1.0, {}, {}});
  const auto started = ziz::testing::process_cpu_time();
  restore_planted_marks(*g);
  EXPECT_LT(ziz::testing::process_cpu_time() - started, std::chrono::seconds(3));
  EXPECT_EQ(live_units_of(*g, RAIDER_REF, GRENADE), 1);
}

TEST(ArmorClass, OfAnUpperBodyArmour) {
  constexpr FormId HELMET = 0x9401, HEAVY = 0x9402, MEDIUM = 0x9403;
  testing::RulesGame g = testing::rules_game({.sim = [](snap::SimData& sim) {
    // Writes the record and its type under the same id, as a plain armour that differs only in
    // slots and class.
    const auto armour = [&](FormId id, std::uint32_t slots, snap::ArmorClass cls) {
      snap::BaseItem item;
      item.kind = snap::ItemKind::Armor;
      item.biped_flags = slots;
      item.armor_class = cls;
      snap::BaseRecord r;
      r.form_id = id;
      r.signature = esm::make_signature("ARMO");
      r.data = item;
      sim.bases.insert_or_assign(id, r);
      sim.form_types.insert_or_assign(id, r.signature);
    };
    armour(HELMET, 0x2, snap::ArmorClass::Medium);
    armour(HEAVY, 0x4, snap::ArmorClass::Heavy);
    armour(MEDIUM, 0x4, snap::ArmorClass::Medium);
  }});
  EXPECT_EQ(upper_body_armor_class(*g, testing::sample::PISTOL), std::nullopt);  // no armour
  EXPECT_EQ(upper_body_armor_class(*g, HELMET), std::nullopt);                  // not upper body
  EXPECT_EQ(upper_body_armor_class(*g, MEDIUM), 1);
  EXPECT_EQ(upper_body_armor_class(*g, HEAVY), 2);
  g->sim.base_overrides[HEAVY] = sim::BaseOverride{};
  EXPECT_EQ(upper_body_armor_class(*g, HEAVY), 2);  // an unset class is the record's
  g->sim.base_overrides[HEAVY].armour_class = snap::ArmorClass::Light;
  EXPECT_EQ(upper_body_armor_class(*g, HEAVY), 0);
  // Only the slots change here and the class stays Light, so the empty result can come only from
  // the edited mask.
  g->sim.base_overrides[HEAVY].slot_mask = 0x2;
  EXPECT_EQ(upper_body_armor_class(*g, HEAVY), std::nullopt);  // the edited slots decide
}

// With an instance given, its text replaces the unit name altogether, and the form id is written
// with eight hex digits.
TEST(MessageSource, TheInstanceElseTheUnit) {
  EXPECT_EQ(message_source_text(std::nullopt, "MyQuestScript"), "MyQuestScript");
  EXPECT_EQ(message_source_text(InstanceOwner::quest(0x3000), "MyQuestScript"), "quest:0x00003000");
}

}  // namespace
}  // namespace ziz::game
