#include "ziz/game/rules/effects.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/game_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::game_sample;
namespace sample = testing::sample;

constexpr FormId CHEM = 0x8000, MODIFIER = 0x8100, EFFECT_SCRIPT = ROCK_SCRIPT;

class Effects : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked;
  std::optional<Game> g;
  testing::FakeRuns* runs = nullptr;

  void build(std::size_t default_objects = 21) {
    g.reset();
    snap::GameData data = testing::sample_game_data();
    data.record_types[CHEM] = {'A', 'L', 'C', 'H'};
    snap::IngestibleData chem;
    chem.equip_type = 10;
    data.ingestibles[CHEM] = chem;
    data.default_objects.assign(default_objects, std::nullopt);
    if (default_objects > 20) data.default_objects[20] = MODIFIER;
    data.image_space_modifiers[MODIFIER] = {};
    data.scripts[1].body.blocks = {script::ScriptBlock{BLOCK_SCRIPT_EFFECT_FINISH, std::nullopt, {}},
                                   script::ScriptBlock{BLOCK_SCRIPT_EFFECT_UPDATE, std::nullopt, {}}};
    cooked = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
    g.emplace(cooked->new_game());
    runs = &testing::install_fake_runs(*g);
  }
  void add_effect(std::uint32_t id, FormId source, bool inactive = false) {
    g->effects.push_back(ActiveEffect{.id = id, .target = PLAYER_REF, .source = source, .caster = 0x50,
                                      .script = EFFECT_SCRIPT, .inactive = inactive});
    g->instances[InstanceOwner::effect(id)] = {};
  }
  std::size_t modifier_events() const {
    std::size_t n = 0;
    for (const auto& e : g->event_log) n += e.event.as<event::ImageSpaceModifierApplied>() != nullptr;
    return n;
  }
};

TEST_F(Effects, RemovingAnEffect) {
  build();
  remove_active_effect(*g, 99, true);
  EXPECT_TRUE(g->event_log.empty());
  add_effect(1, 0x8200);
  add_effect(2, 0x8200, true);
  remove_active_effect(*g, 1, true);
  ASSERT_EQ(runs->block_runs.size(), 1u);
  EXPECT_EQ(runs->block_runs[0].block_type, BLOCK_SCRIPT_EFFECT_FINISH);
  EXPECT_EQ(runs->block_runs[0].extra, (std::vector{ScriptValue::ref(PLAYER_REF), ScriptValue::ref(0x50)}));
  EXPECT_EQ(runs->reverted, std::vector<std::uint32_t>{1});
  EXPECT_FALSE(g->instances.contains(InstanceOwner::effect(1)));
  EXPECT_EQ(g->event_log.back().event, GameEvent(event::ActiveEffectEnded{1, PLAYER_REF, 0x8200}));
  remove_active_effect(*g, 2, true);  // inactive: no finish block, still reverted
  EXPECT_EQ(runs->block_runs.size(), 1u);
  EXPECT_EQ(runs->reverted, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(g->effects.empty());
}

TEST_F(Effects, TheLastChemEffectWearsOff) {
  build();
  add_effect(1, CHEM);
  add_effect(2, CHEM);
  // A handler that is no function script shows, by its reported failure,
  // that the event was raised.
  g->event_handlers.push_back(EventHandler{"onapplyimod", "OnApplyIMOD", {}, ScriptValue::ref(0x99), 0, 1, 0});
  remove_active_effect(*g, 1, false);
  EXPECT_EQ(modifier_events(), 0u);  // another effect of the item remains
  remove_active_effect(*g, 2, false);
  EXPECT_EQ(modifier_events(), 1u);
  ASSERT_EQ(g->image_modifiers.size(), 1u);
  EXPECT_EQ(g->image_modifiers[0].modifier, MODIFIER);
  const GameEvent raised(event::ScriptFailure{"event handler for OnApplyIMOD", "0x00000099 is not a function script"});
  EXPECT_EQ(std::ranges::count(g->event_log, raised, &LoggedEvent::event), 1);

  build(20);  // a default objects list too short
  add_effect(1, CHEM);
  remove_active_effect(*g, 1, false);
  EXPECT_EQ(modifier_events(), 0u);

  build();
  g->tweaks.bRemoveChemWarnOffIMOD = true;
  add_effect(1, CHEM);
  remove_active_effect(*g, 1, false);
  EXPECT_EQ(modifier_events(), 0u);
}

// A walk that ends effects leaves what removing them one at a time leaves:
// the same entries in the same order, the same events, and the chem's
// wearing-off modifier once its last effect is gone. Without the test
// machinery an ending that runs nothing is only marked until the walk
// settles; an effect with a finish block is ended at once.
TEST_F(Effects, AWalkEndsEffectsAsRemovingThemDoes) {
  for (const bool machinery : {true, false}) {
    SCOPED_TRACE(machinery ? "with the test machinery" : "without it");
    build();
    if (!machinery) g->runs = nullptr;
    const FormId sources[] = {0x8200, 0x8200, CHEM, 0x8200, 0x8200, CHEM};
    for (std::uint32_t id = 1; id <= 6; ++id)
      g->effects.push_back(ActiveEffect{.id = id, .target = PLAYER_REF, .source = sources[id - 1]});
    g->effects[3].script = EFFECT_SCRIPT;  // 4 has a finish block
    {
      EffectWalk walk(*g);
      walk.end(1);
      EXPECT_EQ(walk.find(1), std::nullopt);
      const std::optional<std::size_t> second = walk.find(2);
      ASSERT_TRUE(second.has_value());
      EXPECT_EQ(g->effects[*second].id, 2u);
      walk.end(6);   // the chem's 3 is still on
      walk.end(4);   // stands before an ended one
      walk.end(3);   // the chem's last effect
      walk.end(99);  // none such
      EXPECT_EQ(modifier_events(), 1u);
    }
    std::vector<std::uint32_t> left;
    for (const ActiveEffect& e : g->effects) left.push_back(e.id);
    EXPECT_EQ(left, (std::vector<std::uint32_t>{2, 5}));
    std::vector<std::uint32_t> ended;
    for (const auto& e : g->event_log)
      if (const auto* x = e.event.as<event::ActiveEffectEnded>()) ended.push_back(x->effect_id);
    EXPECT_EQ(ended, (std::vector<std::uint32_t>{1, 6, 4, 3}));
    EXPECT_NE(g->event_log.back().event.as<event::ImageSpaceModifierApplied>(), nullptr);
  }
}

TEST_F(Effects, UpdateBlocksRecordTheirTime) {
  build();
  add_effect(1, 0x8200);
  g->time = 1.03125;
  run_effect_block(*g, 1, 0, BLOCK_SCRIPT_EFFECT_UPDATE, 0.5);
  EXPECT_EQ(g->instances.at(InstanceOwner::effect(1)).run_last, 1.03125);
  g->time = 1.03;
  run_effect_block(*g, 1, 7, BLOCK_SCRIPT_EFFECT_UPDATE, 0.5);  // a wrong hint: found by id
  EXPECT_EQ(g->instances.at(InstanceOwner::effect(1)).run_last, 1.015625);
  EXPECT_EQ(g->instances.at(InstanceOwner::effect(1)).run_prev, 1.03125);
  EXPECT_EQ(g->effect_elapsed_seconds, 0.0);  // put back after the run
  EXPECT_EQ(runs->block_runs.size(), 2u);
}

TEST_F(Effects, CastKeepsTheCreatedEffects) {
  build();
  runs->applied = {{7, 16, false}, {8, std::nullopt, false}, {9, 16, true}, {10, 24, false}};
  EXPECT_EQ(cast_magic_item(*g, {.item = 0x8300, .caster = 0x50, .target = PLAYER_REF}),
            (std::vector<std::uint32_t>{7, 10}));
}

TEST_F(Effects, TemplateActors) {
  build();
  EXPECT_TRUE(ref_base_is_template_actor(*g, LEVELED_REF));  // a leveled actor list
  EXPECT_FALSE(ref_base_is_template_actor(*g, sample::RAIDER_REF));  // no template
  EXPECT_FALSE(ref_base_is_template_actor(*g, 0x999999));
}

// The base the running game gave a reference is read as the game holds it: a
// clone (and a clone of a clone) is the leveled list it was made from, and a
// script the game set on the base makes it no template actor.
TEST_F(Effects, TemplateActorsAsTheRunningGameHoldsThem) {
  build();
  constexpr FormId CLONE = 0xFF000900, CLONE_OF_CLONE = 0xFF000901, CREATED = 0xFF000950;
  g->instance_parents[CLONE] = LEVELED_ACTOR;
  g->instance_parents[CLONE_OF_CLONE] = CLONE;
  for (const FormId base : {CLONE, CLONE_OF_CLONE}) {
    sim::RefState s;
    s.base = base;
    s.cell = sample::CELL;
    g->sim.live_refs.insert_or_assign(CREATED, s);
    EXPECT_TRUE(ref_base_is_template_actor(*g, CREATED)) << base;
  }
  g->script_overrides[LEVELED_ACTOR] = ROCK_SCRIPT;
  EXPECT_FALSE(ref_base_is_template_actor(*g, LEVELED_REF));
}

}  // namespace
}  // namespace ziz::game
