/*
 * Saves games set up by hand and checks what the snapshot keeps, drops, replaces or refuses. One
 * helper fills most of the saved fields, with a few that last only while the game runs, and the
 * round trip saves that game, loads it and saves it again to compare the two snapshots. Other
 * tests change one table at a time: lambdas, scene copies, owners, awareness, clone bases and
 * combat styles. A load first builds the world from the snapshot's world part and then the game
 * around it, so the fixture does both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "testing/copying_save.hpp"
#include "testing/game_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "testing/game_snapshot_fixtures.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/game/session/validate.hpp"
#include "ziz/sim/world/placing.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::game_sample;
namespace sample = testing::sample;

class SaveLoad : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::sample_cooked_game();

  // The world is built from the snapshot's own sim part, then handed over to load_game, which
  // reads the rest of the same snapshot. An error from either step comes back to the test.
  Result<Game> load(const GameSnapshot& s, const GameConfig& config = GameConfig::verification()) {
    auto world = testing::build_world(cooked->sim, cooked->world, s.sim);
    if (!world) return std::unexpected(world.error());
    return load_game(cooked->data, std::move(*world), config, s);
  }
};

// A game changed in most of its saved fields.
void play(Game& g) {
  g.quests[START_QUEST].stages_done = {10, -1};
  g.quests[START_QUEST].objectives[3] = {true, false};
  g.quests[START_QUEST].current_stage = 10;
  g.instances[InstanceOwner::quest(START_QUEST)].vars[1] = ScriptVarValue::num(4.5);
  g.instances[InstanceOwner::held_item(0x14, sample::PISTOL)] = ScriptInstance{0x3100, {{2, ScriptVarValue::ref(0x14)}}, 1.5, 0.5};
  g.extra[sample::RAIDER_REF].dead = true;
  g.extra[sample::RAIDER_REF].factions[FACTION] = -1;
  // Shares an entry with fields that are saved, so it shows that saved_part drops it without
  // losing the rest.
  g.extra[sample::RAIDER_REF].used_item = sample::STIMPAK;  // runtime only: not saved
  g.player.xp = 125;
  g.player.name = "Courier";
  g.player.level = 4;
  g.player.perks[0x9000] = 2;
  g.player.enemy_of = {FACTION};
  g.player.enemy_of_crimes[FACTION] = 2.0;
  g.player.crime_enemies = {FACTION};
  g.player.crime_enemy_since[FACTION] = 1.5;
  g.form_lists[0x7000] = {1, 2, 3};
  g.loaded_cells = {sample::CELL};
  g.moved = {sample::ROCK_REF};
  g.menu = 1001;
  g.message_box = MessageBoxState{0x7100, 2, std::nullopt, "Unit", {1}};
  g.boxes = {0x7100, 0x7101};
  g.queued = {{std::nullopt, 1}, {3, 2}};
  // The snapshot copies the queue above but not this number.
  g.message_serial = 2;
  g.speech.push_back(SpeechLine{.speaker = 0x50, .target = PLAYER_REF, .topic = 1, .info = 2, .remaining = 1.5});
  g.said = {{0x50, 2}, {0x51, 2}};
  // Agrees with the two pairs above that hold a 2. The snapshot copies the pairs and not the
  // counts.
  g.said_counts = {{2, 2}};
  g.said_day[0x50][2] = 3.0;
  g.dialogue = DialogueState{0x50, std::nullopt, DialogueLine{1, 2, 0, 1.0}, {}, false, 1, std::nullopt};
  g.frame = 77;
  g.time = 123.25;
  g.pending_onload = {sample::ROCK_REF};
  g.forms.essential[sample::RAIDER] = true;
  g.forms.lod_apocalypse = true;
  g.effects.push_back(ActiveEffect{.id = 1, .target = 0x14, .source = 0x8000, .effect = 0x8001, .duration = 10});
  // An effect aged while its conditions failed, its withdrawal change held back.
  g.effects.push_back(ActiveEffect{.id = 2, .target = 0x14, .source = 0x8002, .effect = 0x8001, .duration = 30,
                                   .elapsed = 12.5,
                                   .change = EffectChange{.code = 5, .amount = -1, .applied = 0,
                                                          .permanent_pool = true, .suspended = true},
                                   .inactive = true});
  // One past the ids 1 and 2 used above.
  g.next_effect = 3;
  g.image_modifiers = {{0x8100, 0.25}};
  g.locks.broken = {sample::CHEST_REF};
  g.terminals[0x7200] = TerminalState::Hacked;
  g.terminal_locks[0x7200] = {true, 2};
  g.pipboy_radio_on = true;
  g.npc_radios[0x7300] = 0x7301;
  g.grudges[{0x50, 0x14}] = Grudge{GrudgeReason::assist(0x51), 4.0};
  g.forgiven[0x50] = 5.0;
  g.nav_switches.navmeshes[0x7400] = false;
  g.securitron_faces[0x7500] = "angry";
  g.due_children = {{1.0, 0x10, 0x11}};
  g.tutorial = {0x7600};
  g.say_to_unsaid = {{0x50, 0x14}};
  g.queued_ref_events = {{0x50, 3, std::nullopt}};
  g.awareness[0x50].state = AwarenessLevel::Combat;
  g.awareness[0x50].committed = true;
  // Scripted targets are not part of the saved awareness entry. They are written as (actor,
  // target) pairs in scripted_combat, here (0x50, 0x14), and only while forced_combat is not
  // empty, which the next line sees to.
  g.awareness[0x50].scripted_targets = {0x14};
  g.forced_combat = {{0x50, 0x14}};
  g.fighting = {0x50};
  g.form_instances[0xFE000020] = FormInstance{sample::PISTOL, "k", "Inst7"};
  // This also makes 0xFE000020 a temporary clone base. No reference is given that base here, so
  // the save is not refused.
  g.instance_parents[0xFE000020] = sample::PISTOL;
  g.object_groups[0x7700] = {3, "camp"};
  g.extra_misc_stats["Caps Found"] = 12;
  g.jip10.added_vars[0x7800] = {"iCount"};
  g.script_worn[0x7900] = true;
  g.coop.push_back(CoopPartner{.slot = 2});
  g.coop_checkpoint_gear[0x7A00] = {{sample::PISTOL, 1}};
  g.nx[0x50].fl["hp"] = NxVar<double>{"HP", 3.0};
  g.arrays.strings[1] = "hello";
  // One past the string id 1 used above.
  g.arrays.next = 2;
  g.arrays.jip.aux[0x14]["*nope"] = {ScriptValue::num(1)};
  g.arrays.jip.refmap_cursors["m"] = 4;  // runtime only
  // Moves the generator on by 37 words, the position the round trip looks for in the save.
  for (int i = 0; i < 37; ++i) (void)g.rng.next_u32();
  auto chest = sim::ref_mut(g.sim, sample::CHEST_REF);
  // A fatal assertion needs a function that returns void, and when it fails it leaves this
  // function, not the test that called it.
  ASSERT_TRUE(chest);
  (*chest)->open = true;
  // Kept only because the chest has a live state to compare with: with none, doors_seen_changed
  // skips the entry.
  g.door_open_seen[sample::CHEST_REF] = false;  // differs from the world: kept
  g.door_open_seen[sample::SAFE_REF] = true;    // not changed in the world: dropped
}

// Saves, loads and saves again. The checks on the first save name the fields that are meant to
// differ from the running game; the comparison of the two saves covers the rest.
TEST_F(SaveLoad, RoundTripGivesAnEqualState) {
  Game g = cooked->new_game();
  play(g);
  auto saved = testing::save_game(g);
  ASSERT_TRUE(saved) << saved.error().message;
  // The plain format, as the game has neither lambdas nor retired scene bases.
  EXPECT_EQ(saved->format, GAME_STATE_FORMAT);
  EXPECT_TRUE(saved->said_day_days_clock);
  EXPECT_TRUE(saved->template_onloads_run);
  EXPECT_EQ(saved->rng_word_pos, "37");
  EXPECT_FALSE(saved->extra.at(sample::RAIDER_REF).used_item);
  EXPECT_TRUE(saved->ext.jip.refmap_cursors.empty());
  // Of the two doors set, only the one whose live state differs from what the game last saw is
  // written.
  EXPECT_EQ(saved->door_open_seen, (std::map<FormId, bool>{{sample::CHEST_REF, false}}));
  EXPECT_EQ(saved->scripted_combat, (FormPairSet{{0x50, 0x14}}));
  ASSERT_TRUE(saved->fighting);
  // Saved owners keep the game's order of kinds: a quest's before an item's.
  ASSERT_EQ(saved->instances.size(), 2u);
  EXPECT_EQ(saved->instances[0].first, InstanceOwner::quest(START_QUEST));
  EXPECT_EQ(saved->instances[1].first, InstanceOwner::held_item(0x14, sample::PISTOL));
  ASSERT_TRUE(validate_snapshot(*saved));

  auto loaded = load(*saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->rng.word_pos(), Uint128(37));
  // The pairs of scripted_combat are spread back over the actors' awareness entries.
  EXPECT_EQ(loaded->awareness.at(0x50).scripted_targets, FormSet{0x14});
  auto again = testing::save_game(*loaded);
  ASSERT_TRUE(again) << again.error().message;
  // A saved value that the load loses or changes shows up here, as the second save is made from
  // the loaded game alone.
  EXPECT_EQ(*again, *saved);
  // The loaded game goes on with the random words of the saved one.
  EXPECT_EQ(loaded->rng.next_u32(), g.rng.next_u32());
}

TEST_F(SaveLoad, SavingTwiceGivesEqualStates) {
  Game g = cooked->new_game();
  play(g);
  // The first snapshot must leave the game as it was: anything moved out of it would be missing
  // from the second.
  EXPECT_EQ(testing::snapshot_game(g), testing::snapshot_game(g));
}

TEST_F(SaveLoad, FormatFollowsLambdasAndRetiredScenes) {
  Game g = cooked->new_game();
  GameSnapshot plain = testing::snapshot_game(g);
  EXPECT_EQ(plain.format, GAME_STATE_FORMAT);
  EXPECT_TRUE(plain.lambdas.empty());
  EXPECT_TRUE(plain.retired_scene_bases.empty());
  EXPECT_FALSE(plain.clone_sequence_floor);
  // An empty set of fighters is still written, while the scripted pairs below are absent
  // altogether, because forced_combat is empty.
  ASSERT_TRUE(plain.fighting);
  EXPECT_TRUE(plain.fighting->empty());
  EXPECT_FALSE(plain.scripted_combat);

  // An entry in the list is enough for the lambda format; it needs neither a script nor an owner.
  g.lambdas.push_back(LambdaEntry{std::nullopt, "LambdaUnit", std::make_shared<const XExpr>(testing::sample_unit_lambda()),
                                  nullptr, std::nullopt, 0xFE812345});
  EXPECT_EQ(testing::snapshot_game(g).format, GAME_STATE_FORMAT_LAMBDAS);

  // A temporary copy of a scene object whose base the world describes.
  auto id = sim::place_scene_copy(g.sim, 0xFE000003, sim::SceneSource{"rock.nif", sample::ROCK}, sample::CELL,
                                  {0, 0, 0}, {0, 0, 0}, 1);
  ASSERT_TRUE(id);
  // The key alone marks the reference as a temporary copy. The snapshot then drops its state and
  // its nx variables, and keeps a description of its base 0xFE000003.
  g.temp_ref_copies[*id] = {};
  g.nx[*id].fo["x"] = NxVar<FormId>{"X", 1};
  g.clone_sequence_floor = 3;
  GameSnapshot s = testing::snapshot_game(g);
  EXPECT_EQ(s.format, GAME_STATE_FORMAT_RETIRED_LAMBDAS);
  EXPECT_FALSE(s.sim.refs.contains(*id));
  EXPECT_FALSE(s.nx.contains(*id));
  // The original base and the model name come from the world's scene copy, the kind from the game
  // data's record types.
  EXPECT_EQ(s.retired_scene_bases,
            (std::map<FormId, SceneDescriptor>{{0xFE000003, {sample::ROCK, {'S', 'T', 'A', 'T'}, "rock.nif"}}}));
  // Written only along with retired bases, so the plain snapshot above had none.
  EXPECT_EQ(s.clone_sequence_floor, 3u);
  // With the lambdas gone, the copy still in the game leaves the retired format without lambdas.
  g.lambdas.clear();
  EXPECT_EQ(testing::snapshot_game(g).format, GAME_STATE_FORMAT_RETIRED);
}

// The decoder takes if blocks nested deeper than the file's reader does; a
// lambda of such code is left out of the save, with a warning, and the rest
// is saved and written.
TEST_F(SaveLoad, ALambdaNestedTooDeepForTheFileIsLeftOut) {
  // Builds the code from the inside out: each turn wraps the body so far in one more if. The body
  // is moved into the arm and then assigned anew, so the moved-from vector is not read.
  auto nested_ifs = [](int n) {
    std::vector<script::Stmt> body;
    for (int i = 0; i < n; ++i) {
      script::Arm arm{{script::Token{script::Token::Num{1, "1"}}}, std::move(body)};
      body = {script::Stmt{script::Stmt::If{{std::move(arm)}, std::nullopt}}};
    }
    return std::make_shared<const XExpr>(XExpr::Lambda{{}, std::move(body), std::nullopt, 0});
  };
  ziz::testing::CapturingSink sink;
  Game g = cooked->new_game();
  // 62 ifs are enough to pass the limit of 127 levels, since one if takes more than one level in
  // the file. The shallow lambda shows that only the offending one is left out.
  g.lambdas.push_back(LambdaEntry{std::nullopt, "Deep", nested_ifs(62), nullptr, std::nullopt, 0xFE812345});
  g.lambdas.push_back(LambdaEntry{std::nullopt, "Shallow", nested_ifs(2), nullptr, std::nullopt, 0xFE812346});
  auto s = testing::save_game(g);
  ASSERT_TRUE(s) << s.error().message;
  ASSERT_EQ(s->lambdas.size(), 1u);
  EXPECT_EQ(s->lambdas[0].unit, "Shallow");
  // The format is chosen again after lambdas are left out, and one remains.
  EXPECT_EQ(s->format, GAME_STATE_FORMAT_LAMBDAS);
  // Writing the text shows that what was kept does fit the file.
  auto text = testing::game_json_text(*s);
  EXPECT_TRUE(text) << text.error().message;
  const auto warned = sink.events("ziz_game::lambda_left_out", log::Level::warn);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(ziz::testing::field_text(warned[0], "unit"), "Deep");
  EXPECT_EQ(ziz::testing::field_text(warned[0], "reason"), "nesting deeper than 127 levels");
  // Without the shallow one the saved state has no lambdas at all.
  g.lambdas.pop_back();
  // The game still holds the deep lambda, so the snapshot starts in the lambda format;
  // checked_save leaves the lambda out and falls back to the plain one.
  EXPECT_EQ(testing::save_game(g).value().format, GAME_STATE_FORMAT);
}

TEST_F(SaveLoad, OwnershipEdits) {
  Game g = cooked->new_game();
  // Gives the rock a state among the saved references. Without one its override would be taken for
  // a cell's and land in cell_owners.
  ASSERT_TRUE(sim::ref_mut(g.sim, sample::ROCK_REF));
  g.forms.cell_owners[sample::CELL] = 0x14;
  // No override names this cell, so its owner must come through unchanged.
  g.forms.cell_owners[sample::INTERIOR] = 0x14;
  g.owner_overrides[sample::ROCK_REF] = 0x51;   // a saved reference: its owner
  g.owner_overrides[sample::CELL] = std::nullopt;  // no saved reference, no owner: dropped
  g.owner_overrides[sample::CELL_WEST] = 0x52;
  GameSnapshot s = testing::snapshot_game(g);
  EXPECT_EQ(s.sim.refs.at(sample::ROCK_REF).extra.owner, 0x51u);
  // CELL lost its owner to the empty override, CELL_WEST gained one, and INTERIOR kept its own.
  EXPECT_EQ(s.forms.cell_owners, (std::map<FormId, FormId>{{sample::CELL_WEST, 0x52}, {sample::INTERIOR, 0x14}}));
}

// The ownership from before a temporary change is what the saved game keeps.
TEST_F(SaveLoad, PriorOwnershipReplacesTheTemporaryOwner) {
  Game g = cooked->new_game();
  // The rock and the chest carry the temporary owner 0x51 in the running game; the entries below
  // hold what each had before.
  sim::ref_mut(g.sim, sample::ROCK_REF).value()->extra.owner = 0x51;
  sim::ref_mut(g.sim, sample::CHEST_REF).value()->extra.owner = 0x51;
  g.forms.cell_owners[sample::CELL] = 0x53;
  g.forms.cell_owners[sample::INTERIOR] = 0x53;
  g.prior_ownership[sample::ROCK_REF] = PriorOwnership{};         // had no owner
  // Kind 1 means there was an owner, given second. With another kind the snapshot writes no owner.
  g.prior_ownership[sample::CHEST_REF] = PriorOwnership{1, 0x14};
  g.prior_ownership[sample::CELL] = PriorOwnership{};
  // The cell has no owner in the running game, so the save has to add the earlier one, not just
  // replace a value.
  g.prior_ownership[sample::CELL_WEST] = PriorOwnership{1, 0x52};
  const GameSnapshot s = testing::snapshot_game(g);
  EXPECT_EQ(s.sim.refs.at(sample::ROCK_REF).extra.owner, std::nullopt);
  EXPECT_EQ(s.sim.refs.at(sample::CHEST_REF).extra.owner, 0x14u);
  EXPECT_EQ(s.forms.cell_owners, (std::map<FormId, FormId>{{sample::CELL_WEST, 0x52}, {sample::INTERIOR, 0x53}}));
  // The running game keeps its temporary owners.
  EXPECT_EQ(g.sim.live_ref(sample::ROCK_REF)->extra.owner, 0x51u);
}

TEST_F(SaveLoad, AwarenessKeepsOnlyEntriesWithContent) {
  Game g = cooked->new_game();
  g.awareness[0x50].scripted_targets = {0x14};  // nothing else: dropped
  // A target with nothing set still counts, as the entry then differs from a fresh one.
  g.awareness[0x51].targets[0x14] = DetectionTarget{};
  // An entry whose only change is its state or one of its times is kept.
  g.awareness[0x52].state = AwarenessLevel::Alert;
  g.awareness[0x53].state = AwarenessLevel::Combat;
  g.awareness[0x54].since = 2.5;
  g.awareness[0x55].fighting_since = 7.0;
  g.awareness[0x56].foes = {0x14};  // not saved: dropped
  // Without this no scripted pairs would be written at all.
  g.forced_combat = {{0x50, 0x14}};
  GameSnapshot s = testing::snapshot_game(g);
  std::vector<FormId> kept;
  for (const auto& [actor, entry] : s.awareness) kept.push_back(actor);
  EXPECT_EQ(kept, (std::vector<FormId>{0x51, 0x52, 0x53, 0x54, 0x55}));
  // Actor 0x50 has no awareness entry in the save, yet its scripted target is kept here.
  EXPECT_EQ(s.scripted_combat, (FormPairSet{{0x50, 0x14}}));

  // The state comes back from the saved game.
  auto loaded = load(s);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->awareness.at(0x53).state, AwarenessLevel::Combat);
  EXPECT_EQ(loaded->awareness.at(0x55).fighting_since, 7.0);
}

TEST_F(SaveLoad, ReferencesOfTemporaryClonesAreRefused) {
  // A base is a temporary clone through any one of the three tables.
  const std::pair<const char*, std::function<void(Game&)>> clone_kinds[] = {
      {"instance parent", [](Game& g) { g.instance_parents[0xFE000007] = sample::ROCK; }},
      {"scene copy", [](Game& g) { g.sim.scene_copies[0xFE000007] = {}; }},
      {"retired scene base", [](Game& g) { g.retired_scene_bases[0xFE000007] = {}; }},
  };
  for (const auto& [kind, make_clone] : clone_kinds) {
    // A new game for each kind, so that a single table names the base and must be enough for the
    // refusal.
    Game g = cooked->new_game();
    make_clone(g);
    auto rock = sim::ref_mut(g.sim, sample::ROCK_REF);
    ASSERT_TRUE(rock) << kind;
    (*rock)->base = 0xFE000007;
    // Saving this way moves the reference states out of the game, so each game is saved once and
    // not used again.
    auto r = save_game_taking_refs(g);
    ASSERT_FALSE(r) << kind;
    EXPECT_EQ(r.error().message, "saving reference 0x00001003 of temporary cloned base 0xFE000007 is not supported yet")
        << kind;
  }

  Game h = cooked->new_game();
  // Makes the base known as a clone. With no such base in the game, checked_save skips its walk
  // over the references.
  h.instance_parents[0xFE000007] = sample::ROCK;
  // The reference is no longer among the live states, so this tests the separate walk over the
  // deleted ones.
  h.sim.deleted_created[0xFF000005] = 0xFE000007;  // deleted, and no retired base for its clone
  auto d = save_game_taking_refs(h);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().message, "saving reference 0xFF000005 of temporary cloned base 0xFE000007 is not supported yet");
}

// A slot saved with a retired scene base, whose only reference was deleted,
// saves again once loaded, the base still retired, and again after that.
TEST_F(SaveLoad, ARetiredSceneBaseOfALoadedGameIsSavedAgain) {
  constexpr FormId ALIAS = 0xFE000003, DELETED = 0xFF000000;
  Game g = cooked->new_game();
  // A save of an untouched game serves as a valid base, which is then edited into one with a
  // retired scene base.
  auto fresh = testing::save_game(g);
  ASSERT_TRUE(fresh) << fresh.error().message;
  GameSnapshot s = *fresh;
  // Set by hand to fit the retired base added next, as nothing chooses the format again before the
  // load.
  s.format = GAME_STATE_FORMAT_RETIRED;
  s.retired_scene_bases[ALIAS] = SceneDescriptor{sample::ROCK, {'S', 'T', 'A', 'T'}, std::nullopt};
  s.clone_sequence_floor = 16;
  // This entry keeps the base retired: a later save carries a retired base on only while a dropped
  // copy or a deleted reference still names it.
  s.sim.deleted_created[DELETED] = ALIAS;
  // Moves the next id past the deleted reference, so that 0xFF000000 is not given to a new one.
  s.sim.next_dynamic = std::max<std::uint32_t>(s.sim.next_dynamic, DELETED + 1);
  // The first round loads the edited snapshot, the second loads what the first round saved.
  for (int round = 0; round < 2; ++round) {
    auto loaded = load(s);
    ASSERT_TRUE(loaded) << loaded.error().message;
    auto saved = testing::save_game(*loaded);
    ASSERT_TRUE(saved) << "round " << round << ": " << saved.error().message;
    EXPECT_EQ(saved->retired_scene_bases, s.retired_scene_bases);
    EXPECT_EQ(saved->sim.deleted_created, s.sim.deleted_created);
    EXPECT_EQ(saved->clone_sequence_floor, std::optional<std::uint32_t>(16));
    EXPECT_EQ(saved->format, GAME_STATE_FORMAT_RETIRED);
    s = *saved;
  }
}

TEST_F(SaveLoad, SessionOnlyEditsAreWarnedAbout) {
  ziz::testing::CapturingSink sink;
  Game g = cooked->new_game();
  ASSERT_TRUE(testing::save_game(g));
  // Without edits or copies there is nothing to lose, so no warning is given.
  EXPECT_TRUE(sink.events("ziz_game::combat_style_session", log::Level::warn).empty());
  // An entry with nothing set is enough, as the save only asks whether the table is empty.
  g.combat_style_copies[0x9100] = {};
  ASSERT_TRUE(testing::save_game(g));
  auto events = sink.events("ziz_game::combat_style_session", log::Level::warn);
  // The sink has seen both saves, so the count of one also shows that the first gave no warning.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].message,
            "save: combat-style edits and temporary copies are session-only; loading resets them and uses authored "
            "fallback styles");
}

}  // namespace
}  // namespace ziz::game
