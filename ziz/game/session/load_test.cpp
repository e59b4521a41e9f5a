/*
 * Loads edited snapshots and checks what load_game makes of them: a refusal with its message, a
 * fallback value, a table rebuilt from other fields, or an unfinished action carried to its end. A
 * test usually takes a snapshot of a new game, changes the fields it is about, and has the fixture
 * build a world from the snapshot's sim part and pass both on. World and game state must come from
 * the same snapshot. Results are read from the loaded game or from a second save, while the parser
 * of the generator's position is called directly.
 */
#include "ziz/game/session/load.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/copying_save.hpp"
#include "testing/game_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "testing/snap_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::game_sample;
namespace sample = testing::sample;

// Holds the cooked sample that the loaded games borrow their data from, so it has to outlive them.
// Each test gets a fixture of its own, and a change to cooked->data does not reach the next test.
class Load : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::sample_cooked_game();

  // A state saved from a new game of the sample.
  GameSnapshot fresh() { return testing::snapshot_game(cooked->new_game()); }

  // Returns the Result as it is, so that a test can read the error of a refused state. The
  // snapshot is not consumed and can be changed and loaded again.
  Result<Game> load(const GameSnapshot& s) {
    auto world = testing::build_world(cooked->sim, cooked->world, s.sim);
    EXPECT_TRUE(world);
    return load_game(cooked->data, std::move(*world), GameConfig::verification(), s);
  }
  // Unwraps load for tests that expect success. The error's message is read only if the
  // expectation fails, as a good result has none.
  Game loaded(const GameSnapshot& s) {
    auto g = load(s);
    EXPECT_TRUE(g) << g.error().message;
    return std::move(*g);
  }
};

TEST_F(Load, FailuresGiveTheTextOfTheFailingStep) {
  GameSnapshot bad = fresh();
  bad.format = "ziz.game.state/9";
  auto r = load(bad);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "unsupported snapshot format ziz.game.state/9");

  // Valid by itself, but its retired base's original is unknown to this game.
  GameSnapshot retired = fresh();
  retired.format = GAME_STATE_FORMAT_RETIRED;
  retired.retired_scene_bases[0xFE000002] = SceneDescriptor{0x999999, {'S', 'T', 'A', 'T'}, std::nullopt};
  // The other fields fit the retired base: the floor of 2 covers 0xFE000002, and next_dynamic is
  // one past the deleted 0xFF000000. What remains to refuse is the original 0x999999.
  retired.clone_sequence_floor = 2;
  retired.sim.deleted_created[0xFF000000] = 0xFE000002;
  retired.sim.next_dynamic = 0xFF000001;
  auto r2 = load(retired);
  ASSERT_FALSE(r2);
  EXPECT_EQ(r2.error().message, "retired scene base 0xFE000002 has a conflicting or unsupported original");

  // One instance id names one effect: a state with two is refused whole.
  GameSnapshot effects = fresh();
  effects.effects.resize(2);
  effects.effects[0].id = effects.effects[1].id = 7;
  // The targets differ on purpose: the id must be unique over the whole game, not per target.
  effects.effects[0].target = 0x1234;
  effects.effects[1].target = PLAYER_REF;
  auto twice = load(effects);
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message, "active effect 7 given twice");

  GameSnapshot lambdas = fresh();
  lambdas.lambdas = {SavedLambda{0xFF000000, "LambdaUnit", testing::sample_unit_lambda(), std::nullopt}};
  auto r3 = load(lambdas);
  ASSERT_FALSE(r3);
  EXPECT_EQ(r3.error().message, "saved lambda handle FF000000 is not an unambiguous runtime callable");
}

// A state whose effect has no number for its elapsed time (its file's null
// read as NaN) would load an effect that never runs out: the load refuses
// it, and a game holding one does not save.
TEST_F(Load, AnEffectWithoutAnElapsedTimeIsRefused) {
  GameSnapshot s = fresh();
  s.effects = {ActiveEffect{.id = 3, .target = PLAYER_REF, .duration = 10,
                            .elapsed = std::numeric_limits<double>::quiet_NaN()}};
  const Result<Game> r = load(s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message,
            "the state holds a number its file cannot write (NaN or an infinity): nan for the elapsed time of active "
            "effect 3");

  // With a number in place the same effect loads, so the elapsed time alone caused the refusal.
  s.effects[0].elapsed = 4;
  Game g = loaded(s);
  ASSERT_EQ(g.effects.size(), 1u);
  g.effects[0].elapsed = std::numeric_limits<double>::quiet_NaN();
  const Result<GameSnapshot> saved = testing::save_game(g);
  ASSERT_FALSE(saved);
  // Saving and loading give the same text for the same bad number.
  EXPECT_EQ(saved.error().message, r.error().message);
}

TEST(ReadRngWordPos, DecimalUpTo128Bits) {
  EXPECT_EQ(read_rng_word_pos("0").value(), Uint128(0));
  EXPECT_EQ(read_rng_word_pos("+16").value(), Uint128(16));
  EXPECT_EQ(read_rng_word_pos("340282366920938463463374607431768211455").value(), Uint128::max());
  // In turn: nothing, a sign without digits, a negative number, a trailing letter, and one more
  // than the largest 128-bit value, which must fail and not wrap to 0. The message repeats the
  // text as given.
  for (const char* bad : {"", "+", "-1", "1x", "340282366920938463463374607431768211456"}) {
    auto r = read_rng_word_pos(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().message, std::string("bad rng_word_pos ") + bad);
  }
}

TEST_F(Load, WordPositionOfTheMainGenerator) {
  GameSnapshot s = fresh();
  s.rng_word_pos = "+16";
  Game g = loaded(s);
  // A block has 16 words, so word 16 is the first of block 1. A refill takes four blocks, 1 to 4,
  // which leaves the counter at 5.
  EXPECT_EQ(g.rng.word_pos(), Uint128(16));
  // Block 1 and the three after it are buffered, word 0 of block 1 next.
  EXPECT_EQ(g.rng.block_counter(), 5u);
  EXPECT_EQ(g.rng.read_index(), 0u);
  // The configuration's seed is 0, so the main generator's key is its constant alone. Drawing 16
  // words one by one must lead to the same place as the jump.
  ChaCha8 reference = ChaCha8::from_seed(0x5C217000);
  for (int i = 0; i < 16; ++i) reference.next_u32();
  EXPECT_EQ(g.rng.next_u32(), reference.next_u32());
}

TEST_F(Load, PlainValuesAndTheirFallbacks) {
  GameSnapshot s = fresh();
  // No effect gets id 0: a saved 0 becomes 1, the value a new game starts with, while the 9
  // further down is kept.
  s.next_effect = 0;
  s.said_day[0x50][2] = 3.0;
  // Without this mark the saved days are not taken over, and the whole table is dropped.
  s.said_day_days_clock = false;
  s.dialogue.reset();
  s.message_box.reset();
  Game g = loaded(s);
  EXPECT_EQ(g.next_effect, 1u);
  EXPECT_TRUE(g.said_day.empty());
  EXPECT_FALSE(g.dialogue);
  EXPECT_FALSE(g.message_box);
  EXPECT_EQ(g.clone_sequence_floor, 0u);
  EXPECT_FALSE(g.weather_percent);
  EXPECT_FALSE(g.weather_class);
  s.next_effect = 9;
  EXPECT_EQ(loaded(s).next_effect, 9u);
}

TEST_F(Load, TheLastOfEqualKeysWins) {
  GameSnapshot s = fresh();
  // The snapshot holds these tables as lists of pairs, so a key can occur twice. The later entry
  // replaces the earlier one and the load does not fail.
  s.grudges = {{{1, 2}, Grudge{GrudgeReason::assault(), 1}}, {{1, 2}, Grudge{GrudgeReason::aggro(), 2}}};
  s.instances = {{InstanceOwner::ref(5), ScriptInstance{1, {}, {}, {}}},
                 {InstanceOwner::ref(5), ScriptInstance{2, {}, {}, {}}}};
  Game g = loaded(s);
  EXPECT_EQ(g.grudges.at({1, 2}).why, GrudgeReason::aggro());
  EXPECT_EQ(g.instances.at(InstanceOwner::ref(5)).script, 2u);
}

TEST_F(Load, QuestsThatStartWithTheGame) {
  GameSnapshot s = fresh();
  // The snapshot has no entry for either quest. The load starts START_QUEST and logs that as the
  // first event; SIDE_QUEST does not start with the game and gets no entry at all.
  Game g = loaded(s);
  EXPECT_TRUE(g.quests.at(START_QUEST).running);
  EXPECT_FALSE(g.quests.contains(SIDE_QUEST));
  ASSERT_FALSE(g.event_log.empty());
  EXPECT_EQ(g.event_log[0].event, GameEvent(event::QuestStarted{START_QUEST}));
  // A quest the save knows is left as saved.
  s.quests[START_QUEST] = QuestProgress{};
  Game h = loaded(s);
  EXPECT_FALSE(h.quests.at(START_QUEST).running);
}

TEST_F(Load, FurnitureUsesMoveIntoTheirTable) {
  GameSnapshot s = fresh();
  // Only the first of the three uses moves to the table. This one has 2 as its last value where
  // the first has 3, and the next belongs to the player. All three are still cleared from extra,
  // so no use is held in two places.
  s.extra[0x50].furniture = FurnitureUse{0x60, 1, 3};
  s.extra[0x51].furniture = FurnitureUse{0x61, 1, 2};
  s.extra[PLAYER_REF].furniture = FurnitureUse{0x62, 1, 3};
  Game g = loaded(s);
  EXPECT_EQ(g.furniture_users, (std::map<FormId, FormId>{{0x50, 0x60}}));
  for (const auto& [id, entry] : g.extra) EXPECT_FALSE(entry.furniture) << id;
}

TEST_F(Load, LeveledListPlayerLevel) {
  struct Case {
    std::optional<std::int32_t> level;
    std::uint16_t configured;
    std::uint16_t expected;
  };
  // The saved level goes before the configured one. The result has 16 bits, so 70000 is held at
  // 65535 and not cut to its low bits, which would give 4464. With no saved level the configured
  // one counts, raised to at least 1.
  for (const Case& c : {Case{std::nullopt, 0, 1}, Case{70000, 1, 65535}, Case{12, 1, 12}, Case{std::nullopt, 9, 9}}) {
    GameSnapshot s = fresh();
    s.player.level = c.level;
    s.sim.config.player_level = c.configured;
    EXPECT_EQ(loaded(s).sim.player_level_now, c.expected);
  }
}

TEST_F(Load, PlacedActorsFoundBeforeAreTakenOnlyFromTheSameWorldData) {
  // The leveled actor's list gains a pick from level 10 and the saved player
  // stands at 12: the new game settles its base at the starting level, and
  // the load resolves it again once the player's level is in.
  GameSnapshot s = fresh();
  cooked->data.leveled_lists.at(LEVELED_ACTOR).entries.push_back(snap::LeveledEntry{10, sample::RAIDER});
  s.player.level = 12;
  // This load gets no list and finds the actors itself, which gives the result to compare with. At
  // level 12 the entry from level 10 is open, so the base is the raider.
  const std::map<FormId, FormId> settled = loaded(s).sim.placed_actor_bases;
  ASSERT_EQ(settled, (std::map<FormId, FormId>{{LEVELED_REF, sample::RAIDER}}));
  snap::WorldData without_actors = cooked->world;
  for (auto& [id, placed] : without_actors.refs) placed.signature = testing::sig("REFR");
  const sim::PlacedActors none = sim::placed_actors(without_actors);
  const sim::PlacedActors own = sim::placed_actors(cooked->world);
  // The second list is empty and belongs to other world data. If it were used, no base would be
  // settled and the map would come out empty.
  for (const sim::PlacedActors* given : {&own, &none}) {
    auto world = testing::build_world(cooked->sim, cooked->world, s.sim);
    ASSERT_TRUE(world);
    auto g = load_game(cooked->data, std::move(*world), GameConfig::verification(), s, given);
    ASSERT_TRUE(g) << g.error().message;
    EXPECT_EQ(g->sim.placed_actor_bases, settled);
  }
}

TEST_F(Load, MessageBoxSerials) {
  GameSnapshot s = fresh();
  // Three queued entries and three boxes fit together, so the serials stay and the counter takes
  // the highest, 9, not the last, 2.
  s.queued = {{std::nullopt, 4}, {std::nullopt, 9}, {std::nullopt, 2}};
  s.boxes = {1, 2, 3};
  Game kept = loaded(s);
  EXPECT_EQ(kept.queued, s.queued);
  EXPECT_EQ(kept.message_serial, 9u);
  // Two boxes no longer match three queued entries, so the queue is made anew, one entry per box.
  // Numbering goes on after the highest saved serial, with 10 and 11, so that no old serial is
  // given out twice.
  s.boxes = {1, 2};
  Game redone = loaded(s);
  EXPECT_EQ(redone.queued, (std::vector<QueuedMessageBox>{{std::nullopt, 10}, {std::nullopt, 11}}));
  EXPECT_EQ(redone.message_serial, 11u);
}

TEST_F(Load, SaidCounts) {
  GameSnapshot s = fresh();
  // The counts are not taken from the snapshot but worked out from the second numbers: 5 occurs
  // twice and 7 once.
  s.said = {{1, 5}, {2, 5}, {3, 7}};
  EXPECT_EQ(loaded(s).said_counts, (HashMap<std::uint32_t, std::uint32_t>{{5, 2}, {7, 1}}));
}

TEST_F(Load, FormInstancesRaiseTheCounters) {
  GameSnapshot s = fresh();
  s.format = GAME_STATE_FORMAT;
  // Only ids that begin with 0xFE raise the floor: 0xFE000010 gives 0x10, which is 16, while the
  // 0x30 of 0x00FE0030 does not count. The instance counter reads the digits after Inst, so Inst12
  // gives 12, and Inst and Instx give nothing. All three instances are kept regardless.
  s.form_instances = {{0xFE000010, FormInstance{sample::PISTOL, "a", "Inst12"}},
                      {0x00FE0030, FormInstance{sample::PISTOL, "b", "Inst"}},
                      {0xFE000004, FormInstance{sample::HAT, "c", "Instx"}}};
  Game g = loaded(s);
  EXPECT_EQ(g.clone_sequence_floor, 16u);
  EXPECT_EQ(g.instance_counter, 12u);
  EXPECT_EQ(g.instance_parents.at(0xFE000004), sample::HAT);
  EXPECT_EQ(g.runtime_editor_ids.at(0xFE000010), "Inst12");
  EXPECT_EQ(g.form_instances.size(), 3u);
}

TEST_F(Load, ScriptedCombatTargets) {
  GameSnapshot s = fresh();
  s.forced_combat = {{0x50, 0x14}, {0x51, 0x14}};
  // A target counts as scripted only if its pair is in both sets. 0x50 is in both, 0x51 only in
  // the forced pairs and 0x52 only in the scripted ones.
  s.scripted_combat = FormPairSet{{0x50, 0x14}, {0x52, 0x14}};
  Game g = loaded(s);
  EXPECT_EQ(g.awareness.at(0x50).scripted_targets, FormSet{0x14});  // created with defaults
  EXPECT_FALSE(g.awareness.contains(0x52));                          // not a forced pair
  EXPECT_FALSE(g.awareness.contains(0x51));

  // An empty set is an answer, not a gap: no pair is scripted, and the fallback below must not
  // run.
  s.scripted_combat = FormPairSet{};
  EXPECT_TRUE(loaded(s).awareness.empty());

  // Without the saved pairs, a forced target held at full detection counts.
  s.scripted_combat.reset();
  DetectionTarget full{DetectionBand::Detected, 100.0, {}, 3.0, std::nullopt};
  s.awareness[0x50].targets[0x14] = full;
  // The band is still Detected, so it is the value that decides: 99.5 falls short of the full 100.
  full.value = 99.5;
  s.awareness[0x51].targets[0x14] = full;
  Game h = loaded(s);
  EXPECT_EQ(h.awareness.at(0x50).scripted_targets, FormSet{0x14});
  EXPECT_TRUE(h.awareness.at(0x51).scripted_targets.empty());
}

TEST_F(Load, FightingFromTheSaveOrFromAwareness) {
  GameSnapshot s = fresh();
  // Without a saved set the fighters are worked out from awareness: Combat and Lost count, Alert
  // does not. A saved set is taken as it is, so 0x60 stands alone further down although 0x50 is
  // still in combat.
  s.fighting.reset();
  s.awareness[0x50].state = AwarenessLevel::Combat;
  s.awareness[0x51].state = AwarenessLevel::Lost;
  s.awareness[0x52].state = AwarenessLevel::Alert;
  EXPECT_EQ(loaded(s).fighting, (FormSet{0x50, 0x51}));
  s.fighting = FormSet{0x60};
  EXPECT_EQ(loaded(s).fighting, FormSet{0x60});
}

TEST_F(Load, FadesCompleteAndCoopPartnersAreOrdered) {
  GameSnapshot s = fresh();
  // The load does not resume the fade but finishes it: the rock ends at the chest's position plus
  // the offset, in the chest's cell. A reference that was fading out ends disabled in the same
  // way.
  s.fade_moves[sample::ROCK_REF] = FadeMove{sample::CHEST_REF, {1, 0, -2.5}, 3.0};
  s.fading_out = {sample::PISTOL_REF};
  // Saved out of order, the partners must come back sorted by slot, 2 before 4.
  s.coop = {CoopPartner{.slot = 4}, CoopPartner{.slot = 2}};
  s.securitron_faces[0x7500] = "happy";
  Game g = loaded(s);
  const sim::RefState* rock = g.sim.live_ref(sample::ROCK_REF);
  ASSERT_NE(rock, nullptr);
  const snap::PlacedRef* chest = cooked->world.placed_ref(sample::CHEST_REF);
  EXPECT_EQ(rock->pos[0], chest->pos[0] + 1.0f);
  EXPECT_EQ(rock->pos[2], chest->pos[2] - 2.5f);
  EXPECT_EQ(rock->cell, chest->cell());
  EXPECT_TRUE(g.fade_moves.empty());  // done, so not saved again
  auto door = sim::ref_enabled(g.sim, sample::PISTOL_REF);
  ASSERT_TRUE(door);
  EXPECT_FALSE(*door);
  ASSERT_EQ(g.coop.size(), 2u);
  EXPECT_EQ(g.coop[0].slot, 2);
  EXPECT_EQ(g.securitron_faces.at(0x7500), "happy");
}

// A fade under way when the game was saved ends as MoveTo ends: past the grid
// line the reference stands in the worldspace's cell that holds it, turned as
// the marker is.
TEST_F(Load, AFadeMoveEndsInTheCellThatHoldsItsNewPosition) {
  GameSnapshot s = fresh();
  // The offset of the test before stays within the chest's cell, so copying that cell would be
  // enough there. At -200 the cell has to be worked out from the new position.
  s.fade_moves[sample::ROCK_REF] = FadeMove{sample::CHEST_REF, {-200, 0, 0}, 3.0};
  Game g = loaded(s);
  const sim::RefState* rock = g.sim.live_ref(sample::ROCK_REF);
  ASSERT_NE(rock, nullptr);
  const snap::PlacedRef* chest = cooked->world.placed_ref(sample::CHEST_REF);
  EXPECT_EQ(rock->cell, sample::CELL_WEST);
  EXPECT_EQ(rock->pos[0], chest->pos[0] - 200.0f);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(rock->rot[i], chest->rot[i]);
}

TEST_F(Load, ASecuritronFaceIsOnItsScreenAgain) {
  Game g = cooked->new_game();
  // As SetSecuritronExpression leaves them.
  const std::string face = "textures\\creatures\\securitron\\happy_day.dds";
  g.securitron_faces[0x7500] = face;
  g.texture_swaps[{0x7500, "screen01:0"}] = face;
  const Game h = loaded(testing::snapshot_game(g));
  EXPECT_EQ(h.securitron_faces, g.securitron_faces);
  EXPECT_EQ(h.texture_swaps, g.texture_swaps);
}

// A face text as a hand-edited game state may hold it is put on the screen
// as SwapTexture would put it there.
TEST_F(Load, ASecuritronFaceIsSwappedAsSwapTextureDoes) {
  GameSnapshot s = fresh();
  // The swap gets the text trimmed, in lower case, with backslashes, the textures folder in front
  // and .dds at the end. The face table keeps the text as it was saved.
  s.securitron_faces[0x7500] = " Creatures/Securitron/Happy_Day ";
  const Game g = loaded(s);
  EXPECT_EQ(g.securitron_faces.at(0x7500), " Creatures/Securitron/Happy_Day ");
  EXPECT_EQ(g.texture_swaps.at({0x7500, "screen01:0"}), "textures\\creatures\\securitron\\happy_day.dds");
}

TEST_F(Load, ThePlayerIsEnabledAgain) {
  ziz::testing::CapturingSink sink;
  Game g = cooked->new_game();
  ASSERT_TRUE(sim::set_enabled(g.sim, PLAYER_REF, false));
  Game h = loaded(testing::snapshot_game(g));
  EXPECT_TRUE(h.sim.live_ref(PLAYER_REF)->enabled);
  auto events = sink.events("ziz_game::game", log::Level::info);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].message, "load: the save holds the player disabled; enabled again (doors.md §6)");
  // The loaded game holds the player enabled, so a save made from it needs no repair and the next
  // load logs nothing.
  sink.clear();
  (void)loaded(testing::snapshot_game(h));
  EXPECT_TRUE(sink.events("ziz_game::game", log::Level::info).empty());
}

}  // namespace
}  // namespace ziz::game
