#include "ziz/game/rules/area_effects.hpp"

#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "testing/log_capture.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/rules/actor_text.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId CELL = 0x9B00, OTHER_CELL = 0x9B01, EXT_A = 0x9B02, EXT_B = 0x9B03, EXT_FAR = 0x9B04,
                 PLAYER_CELL = 0x9B05;
constexpr FormId WORLD = 0x9B10, OTHER_WORLD = 0x9B11;
constexpr FormId CENTRE = 0x9C00, NEAR = 0x9C01, AT_EDGE = 0x9C02, BETWEEN = 0x9C03, ELSEWHERE = 0x9C04,
                 DEAD = 0x9C05, AWAY = 0x9C06, OUTSIDE = 0x9C07, SAME_WORLD = 0x9C08, OTHER_WORLD_REF = 0x9C09,
                 DISABLED = 0x9C0A;
constexpr FormId SPELL = 0x9D00, POTION = 0x9D01, SIGHTLESS = 0x9D02, CLONE = 0xFF000C01;
constexpr FormId EFFECT = 0x9D10;
const float SMALL_RADIUS = static_cast<float>(10u) * 21.333334f;

snap::Signature sig(std::string_view s) {
  return {std::uint8_t(s[0]), std::uint8_t(s[1]), std::uint8_t(s[2]), std::uint8_t(s[3])};
}

struct Placed {
  FormId ref;
  FormId cell;
  float x;
};
const Placed PLACED[] = {
    {CENTRE, CELL, 0},       {NEAR, CELL, 100},         {AT_EDGE, CELL, 0},          {BETWEEN, CELL, 300},
    {ELSEWHERE, OTHER_CELL, 0}, {DEAD, CELL, 10},       {AWAY, CELL, 2000},          {OUTSIDE, EXT_A, 0},
    {SAME_WORLD, EXT_B, 150},   {OTHER_WORLD_REF, EXT_FAR, 10}, {DISABLED, CELL, 10},
};

testing::RulesGame area_game() {
  auto g = testing::rules_game(
      {.data =
           [](snap::GameData& d) {
             d.record_types[SPELL] = sig("SPEL");
             d.record_types[SIGHTLESS] = sig("SPEL");
             d.record_types[POTION] = sig("ALCH");
             d.record_types[testing::sample::RAIDER] = sig("NPC_");
             d.equip_types[SPELL] = 0;
             d.equip_types[SIGHTLESS] = 0;
             d.spell_flags[SIGHTLESS] = 0x10;
             const std::vector<snap::EffectItem> effects{
                 snap::EffectItem{.effect = EFFECT, .magnitude = 1, .duration = 10},
                 snap::EffectItem{.effect = EFFECT, .magnitude = 2, .area = 10, .duration = 10},
                 snap::EffectItem{.effect = EFFECT, .magnitude = 3, .area = 20, .duration = 10}};
             d.effect_lists[SPELL] = effects;
             d.effect_lists[POTION] = effects;
             d.effect_lists[SIGHTLESS] = effects;
             d.item_records[EFFECT].short_a = 6;
           },
       .world =
           [](snap::WorldData& w) {
             w.cell_worldspaces[EXT_A] = WORLD;
             w.cell_worldspaces[EXT_B] = WORLD;
             w.cell_worldspaces[EXT_FAR] = OTHER_WORLD;
             for (const Placed& p : PLACED) {
               snap::PlacedRef r;
               r.signature = sig("ACHR");
               r.base = testing::sample::RAIDER;
               r.set_cell(p.cell);
               r.pos = {p.ref == AT_EDGE ? SMALL_RADIUS : p.x, 0, 0};
               w.refs.insert_or_assign(p.ref, r);
               w.cell_refs.append(p.cell, p.ref);
             }
           }});
  for (const Placed& p : PLACED) ziz::ignore(sim::ref_mut(g->sim, p.ref), "reading each reference only makes it live");
  g->sim.live_refs.at(DISABLED).enabled = false;
  g->extra[DEAD].dead = true;
  g->loaded_cells = {CELL, OTHER_CELL, EXT_A, EXT_B, EXT_FAR};
  sim::RefState& player = *sim::ref_mut(g->sim, PLAYER_REF).value();
  player.cell = PLAYER_CELL;
  return g;
}

using Hits = std::map<FormId, std::vector<std::uint64_t>>;
Hits hits_of(const std::vector<AreaTarget>& targets) {
  Hits out;
  for (const AreaTarget& t : targets) out[t.actor] = t.hits;
  return out;
}

TEST(AreaEffects, RadiusCellAndLife) {
  auto g = area_game();
  // Each reached actor gets the effects whose radius reaches it (1: the
  // small area, 2: the large one); the centre, the other cell, the dead, the
  // disabled and the far are left out.
  EXPECT_EQ(hits_of(area_effect_targets(*g, CENTRE, SPELL)),
            (Hits{{NEAR, {1, 2}}, {AT_EDGE, {1, 2}}, {BETWEEN, {2}}}));
  // Exterior cells of one worldspace are one place; another worldspace is not.
  EXPECT_EQ(hits_of(area_effect_targets(*g, OUTSIDE, SPELL)), (Hits{{SAME_WORLD, {1, 2}}}));
  // The player is a candidate although its cell is not loaded.
  g->loaded_cells.clear();
  sim::RefState& player = *sim::ref_mut(g->sim, PLAYER_REF).value();
  player.cell = CELL;
  player.pos = {0, 250, 0};
  EXPECT_EQ(hits_of(area_effect_targets(*g, CENTRE, SPELL)), (Hits{{PLAYER_REF, {2}}}));
  // A centre whose live state has no cell reaches no one.
  g->sim.live_refs.at(CENTRE).cell.reset();
  EXPECT_TRUE(area_effect_targets(*g, CENTRE, SPELL).empty());
}

// The area reaches with the effects as scripts left the item, the clone's
// edits kept under the clone: a removed effect reaches no one, a set area is
// the one that reaches, and an effect added at the end reaches at its place
// after the authored ones.
TEST(AreaEffects, TheEffectsAsScriptsLeftThem) {
  struct Case {
    const char* name;
    FormId cast;
    void (*edit)(Game&, FormId);
    Hits hits;
  };
  const Case cases[] = {
      {"the large area removed", SPELL, [](Game& g, FormId s) { g.removed_effects[s] = {2}; },
       {{NEAR, {1}}, {AT_EDGE, {1}}}},
      {"the small area set to none", SPELL, [](Game& g, FormId s) { g.base_effect_overrides[{s, 1, 1}] = 0; },
       {{NEAR, {2}}, {AT_EDGE, {2}}, {BETWEEN, {2}}}},
      {"the first effect given an area", SPELL, [](Game& g, FormId s) { g.base_effect_overrides[{s, 0, 1}] = 5; },
       {{NEAR, {0, 1, 2}}, {AT_EDGE, {1, 2}}, {BETWEEN, {2}}}},
      {"an added effect with an area", SPELL,
       [](Game& g, FormId s) {
         g.added_effects[s].end.push_back(snap::EffectItem{.effect = EFFECT, .magnitude = 4, .area = 100, .duration = 10});
       },
       {{NEAR, {1, 2, 3}}, {AT_EDGE, {1, 2, 3}}, {BETWEEN, {2, 3}}, {AWAY, {3}}}},
      {"a clone's removal", CLONE, [](Game& g, FormId s) { g.removed_effects[s] = {1, 2}; }, {}},
      {"the source's removal is not the clone's", CLONE, [](Game& g, FormId) { g.removed_effects[SPELL] = {1, 2}; },
       {{NEAR, {1, 2}}, {AT_EDGE, {1, 2}}, {BETWEEN, {2}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = area_game();
    g->instance_parents[CLONE] = SPELL;
    c.edit(*g, c.cast);
    EXPECT_EQ(hits_of(area_effect_targets(*g, CENTRE, c.cast)), c.hits);
  }
  // What reaches is what the cast applies: no target is left with nothing.
  auto g = area_game();
  g->removed_effects[SPELL] = {2};
  for (const AreaResult& r : apply_area_effect(*g, CENTRE, SPELL, PLAYER_REF))
    EXPECT_EQ(r.effect_ids.size(), 1u) << r.actor;
}

TEST(AreaEffects, SightByTheDetectionRecords) {
  struct Case {
    const char* name;
    std::optional<unsigned char> forward;  // what the centre knows of NEAR
    std::optional<unsigned char> back;     // what NEAR knows of the centre
    bool reached;
  };
  const Case cases[] = {
      {"no record either way", std::nullopt, std::nullopt, true},
      {"the centre sees it", 2, std::nullopt, true},
      {"the centre knows it unseen", 1, std::nullopt, false},
      {"it sees the centre", std::nullopt, 2, true},
      {"it knows the centre unseen", std::nullopt, 0, false},
      {"seen one way only", 2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = area_game();
    g->detections[{AWAY, CENTRE}] = DetectionRecord{};  // the records are not empty
    if (c.forward) g->detections[{CENTRE, NEAR}] = DetectionRecord{0, *c.forward, 0};
    if (c.back) g->detections[{NEAR, CENTRE}] = DetectionRecord{0, *c.back, 0};
    EXPECT_EQ(hits_of(area_effect_targets(*g, CENTRE, SPELL)).contains(NEAR), c.reached);
    // A potion is no spell and ignores sight, as does a spell with flag 0x10.
    EXPECT_TRUE(hits_of(area_effect_targets(*g, CENTRE, POTION)).contains(NEAR));
    EXPECT_TRUE(hits_of(area_effect_targets(*g, CENTRE, SIGHTLESS)).contains(NEAR));
  }
}

TEST(AreaEffects, AppliedEffectsAndTheLog) {
  auto g = area_game();
  g->instance_parents[CLONE] = SPELL;
  ziz::testing::CapturingSink sink;
  const std::vector<AreaResult> results = apply_area_effect(*g, CENTRE, CLONE, PLAYER_REF);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].actor, NEAR);
  EXPECT_EQ(results[0].effect_ids.size(), 2u);
  EXPECT_EQ(results[2].actor, BETWEEN);
  ASSERT_EQ(results[2].effect_ids.size(), 1u);
  for (const ActiveEffect& e : g->effects)
    if (e.id == results[2].effect_ids[0]) { EXPECT_EQ(e.source, CLONE); }  // the clone is what was cast
  const auto logged = sink.events("ziz_game::area_effects", log::Level::info);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].message.find(": 3 actor(s) reached (") != std::string::npos) << logged[0].message;
  EXPECT_TRUE(logged[0].message.find(" 0x00009C01, ") != std::string::npos) << logged[0].message;

  // Nothing reached, nothing logged.
  ziz::testing::CapturingSink quiet;
  EXPECT_TRUE(apply_area_effect(*g, ELSEWHERE, SPELL, PLAYER_REF).empty());
  EXPECT_TRUE(quiet.events("ziz_game::area_effects", log::Level::info).empty());
}

TEST(AreaEffects, ActorText) {
  auto g = area_game();
  EXPECT_EQ(actor_text(*g, PLAYER_REF), "the player");
  EXPECT_TRUE(actor_text(*g, NEAR).ends_with(" 0x00009C01")) << actor_text(*g, NEAR);
}

}  // namespace
}  // namespace ziz::game
