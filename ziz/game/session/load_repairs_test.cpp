/*
 * Runs the repairs made after a load on game states that are set up by hand. The fixture cooks
 * game data into a new game; a test then writes leftover state of a save straight into the game's
 * fields, calls one repair function and compares the same fields. Changes to the data must come
 * before build, because the game is made from what build is given. The last test also goes through
 * a snapshot and load_game, to show that loading runs that repair itself.
 */
#include <gtest/gtest.h>

#include "testing/copying_save.hpp"
#include "testing/game_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/game/state/faction_caches.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::game_sample;
namespace sample = testing::sample;

class LoadRepairs : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked;
  std::optional<Game> g;

  void build(const snap::GameData& data = testing::sample_game_data()) {
    // The game borrows its data from cooked, so the old game has to go before cooked is replaced.
    // This matters when a test builds twice.
    g.reset();
    cooked = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
    g.emplace(cooked->new_game());
  }
};

TEST_F(LoadRepairs, PermanentHealthChangesBecomePerSecond) {
  snap::GameData data = testing::sample_game_data();
  data.item_records[0x8001] = snap::ItemData{0x80, 0, {}, {}, {}, {}, {}, {}};
  data.item_records[0x8002] = snap::ItemData{0x81, 0, {}, {}, {}, {}, {}, {}};
  data.item_records[0x8003] = snap::ItemData{0x80, 0, {}, {}, 0x1234, {}, {}, {}};
  build(data);
  auto effect = [](std::uint32_t id, FormId form, std::uint16_t code, EffectChangeKind kind, bool permanent) {
    ActiveEffect e;
    e.id = id;
    e.effect = form;
    e.permanent = permanent;
    e.change = EffectChange{.code = code, .kind = kind, .applied = 25};
    return e;
  };
  // Effects 2 to 6 each miss one condition that effect 1 meets: another first value in the record,
  // a value in the record's fifth member, code 17, not permanent, and a form without a record.
  g->effects = {effect(1, 0x8001, 16, EffectChangeKind::Once, true), effect(2, 0x8002, 16, EffectChangeKind::Once, true),
                effect(3, 0x8003, 16, EffectChangeKind::Once, true), effect(4, 0x8001, 17, EffectChangeKind::Once, true),
                effect(5, 0x8001, 16, EffectChangeKind::Once, false), effect(6, 0x9999, 16, EffectChangeKind::Once, true)};
  g->instance_parents[0xFE000050] = 0x8001;  // an instance of the first form
  g->effects.push_back(effect(7, 0xFE000050, 16, EffectChangeKind::Once, true));
  repair_active_effects(*g);
  for (const ActiveEffect& e : g->effects) {
    const bool repaired = e.id == 1 || e.id == 7;
    EXPECT_EQ(e.change->kind, repaired ? EffectChangeKind::PerSecond : EffectChangeKind::Once) << e.id;
    // A repaired change starts again from 0, because the 25 was applied as a single change and not
    // as a running sum.
    EXPECT_EQ(e.change->applied, repaired ? 0.0 : 25.0) << e.id;
  }
}

TEST_F(LoadRepairs, CrimeEnemiesGetADate) {
  build();
  g->player.crime_enemies = {FACTION, OTHER_FACTION};
  // One of the two enemies has a date already. It must survive although 12.5 lies after the
  // present day, so only the missing date is filled in.
  g->player.crime_enemy_since[FACTION] = 12.5;
  date_crime_enemies(*g);
  // The sample world's GameDaysPassed is 3.25.
  EXPECT_EQ(g->player.crime_enemy_since, (std::map<FormId, double>{{FACTION, 12.5}, {OTHER_FACTION, 3.25}}));
}

// Builds a script whose single call sits in an If arm inside a block, so a search for such calls
// has to descend into nested statements. Ref arguments count from one: Ref{1} is the first entry
// of refs.
snap::CompiledScript enemy_script(std::vector<script::Arg> args, std::vector<script::RefSlot> refs) {
  snap::CompiledScript s;
  s.header.unit_name = "Enemies";
  s.header.refs = std::move(refs);
  script::Call call;
  call.opcode = ENEMY_OPCODE;
  call.args = std::move(args);
  script::Stmt::If branch;
  branch.arms.push_back(script::Arm{{}, {script::Stmt::Call{call}}});
  s.body.blocks = {script::ScriptBlock{0, std::nullopt, {script::Stmt(branch)}}};
  return s;
}

TEST_F(LoadRepairs, FactionFlagsThatNoScriptSets) {
  ziz::testing::CapturingSink sink;
  // A script sets the player an enemy of FACTION, named by its reference list.
  snap::GameData data = testing::sample_game_data();
  data.scripts.push_back(enemy_script({script::Arg::Ref{1}}, {script::RefSlot::Form{FACTION}}));
  build(data);
  // Three flags, three outcomes: FACTION is set by the script and becomes a script's flag,
  // OTHER_FACTION has neither script nor date and becomes a crime's dated today, and 0x3202 keeps
  // its date of 1.0.
  g->player.enemy_of = {FACTION, OTHER_FACTION, 0x3202};
  g->player.enemy_of_crimes = {{0x3202, 1.0}};
  g->player.enemy_of_script = {0x3203};  // stale, not in enemy_of
  g->faction_caches = std::make_unique<FactionCaches>();
  g->faction_caches->relations[1] = 2;
  repair_faction_flags(*g);
  EXPECT_TRUE(g->faction_caches->relations.empty());  // worked out with a dropped flag
  EXPECT_EQ(g->player.enemy_of_script, FormSet{FACTION});
  EXPECT_EQ(g->player.enemy_of_crimes, (std::map<FormId, double>{{OTHER_FACTION, 3.25}, {0x3202, 1.0}}));
  EXPECT_EQ(g->player.enemy_of, (FormSet{FACTION, OTHER_FACTION, 0x3202}));
  EXPECT_TRUE(g->pending_notices.empty());  // the stale flag was not in enemy_of
  const auto logs = sink.events("ziz_game::crime", log::Level::info);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].message,
            "load: the player's undated flag with faction 0x00003201 is a crime's (no script sets it): it ends 0.18 "
            "game hours from now");
  EXPECT_EQ(logs[1].message,
            "load: the player's flag with faction 0x00003203 was an older save's crime, kept as a script's, and no "
            "script sets it: it ends (#3335)");
}

TEST_F(LoadRepairs, StaleScriptFlagsGiveANotice) {
  build();  // scripts set no faction at all: the set is known and empty
  g->player.enemy_of = {FACTION};
  g->player.enemy_of_script = {FACTION};
  repair_faction_flags(*g);
  // Dropping a script's flag takes the faction out of both sets. As it really was in enemy_of, a
  // notice follows, unlike for the stale flag of the test before.
  EXPECT_TRUE(g->player.enemy_of.empty());
  EXPECT_TRUE(g->player.enemy_of_script.empty());
  EXPECT_EQ(g->pending_notices, (std::vector<PendingNotice>{{4, FACTION}}));

  // Nothing dropped: the cached relations stay.
  g->player.enemy_of = {FACTION};
  // This time the flag is in enemy_of alone, so the repair files it as a crime's. That removes no
  // enmity, and the cache must survive.
  g->faction_caches = std::make_unique<FactionCaches>();
  g->faction_caches->relations[1] = 2;
  g->pending_notices.clear();
  repair_faction_flags(*g);
  EXPECT_EQ(g->faction_caches->relations.size(), 1u);
}

TEST_F(LoadRepairs, UnknowableFactionsKeepEveryFlag) {
  snap::GameData data = testing::sample_game_data();
  data.scripts.push_back(enemy_script({script::Arg::Var{}}, {}));  // a variable: not a literal
  build(data);
  g->player.enemy_of = {FACTION};
  g->player.enemy_of_script = {OTHER_FACTION};
  repair_faction_flags(*g);
  // One call with an unknown faction could set any of them, so no flag can be ruled out as a
  // script's. FACTION joins the script's flags, and OTHER_FACTION stays although enemy_of lacks
  // it.
  EXPECT_EQ(g->player.enemy_of_script, (FormSet{FACTION, OTHER_FACTION}));
  EXPECT_TRUE(g->player.enemy_of_crimes.empty());

  build();  // an empty enemy_of changes nothing
  // No script sets this faction and the set is known here, yet the flag stays: with enemy_of empty
  // the repair does not get as far as dropping stale ones.
  g->player.enemy_of_script = {OTHER_FACTION};
  repair_faction_flags(*g);
  EXPECT_EQ(g->player.enemy_of_script, FormSet{OTHER_FACTION});
}

TEST_F(LoadRepairs, TemplateOnLoads) {
  snap::GameData data = testing::sample_game_data();
  data.base_scripts[sample::ROCK] = ROCK_SCRIPT;  // its script has an OnLoad block
  data.base_scripts[sample::PISTOL] = ROCK_SCRIPT;
  data.cell_listed_refs = {{1, {sample::ROCK_REF, sample::DOOR_REF}}, {2, {sample::CHEST_REF}}};
  // The cell's references, which the activation follow-up reads, are no
  // template references: the scripted pistol there is not queued.
  data.cell_placed_refs = {{sample::CELL, {sample::PISTOL_REF, sample::ROCK_REF}}};
  build(data);
  g->loaded_cells = {sample::CELL};
  g->restored_onload = {sample::DOOR_REF};
  queue_template_onloads(*g);
  // The door already queued, the chest without script: only the rock joins.
  EXPECT_EQ(g->restored_onload, (std::vector<std::uint32_t>{sample::DOOR_REF, sample::ROCK_REF}));

  GameSnapshot s = testing::snapshot_game(*g);
  // Empties the queue and marks the runs as not yet queued, so that the load has to find both
  // references itself. The door comes out ahead of the rock although the list names the rock
  // first.
  s.restored_onload.clear();
  s.template_onloads_run = false;
  auto world = testing::build_world(cooked->sim, cooked->world, s.sim);
  ASSERT_TRUE(world);
  auto loaded = load_game(cooked->data, std::move(*world), GameConfig::verification(), s);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->restored_onload, (std::vector<std::uint32_t>{sample::DOOR_REF, sample::ROCK_REF}));
  // Saved again, the state says the runs were queued.
  EXPECT_TRUE(testing::snapshot_game(*loaded).template_onloads_run);
}

}  // namespace
}  // namespace ziz::game
