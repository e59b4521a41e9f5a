/*
 * Tests the shared state helpers against sample game data, partly by calling them and partly
 * through the code that relies on them: form resolution reads the inventory pairs back, and a
 * script command fills the refresh set. The bounds are tested at their edges, and one test
 * compares look-up times for a short and a very long list. Each fixture test starts from a new
 * game, so nothing carries over between them.
 */
#include "ziz/game/state/small_ops.hpp"

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

class SmallOps : public ::testing::Test {
 protected:
  // Declared before `g`, whose initializer calls it; members are built in declaration order.
  std::unique_ptr<testing::CookedGame> cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
};

TEST_F(SmallOps, TemporaryInventoryReferences) {
  EXPECT_EQ(resolve_form_id(g, 0xFE400000), std::nullopt);
  EXPECT_EQ(temp_inventory_ref(g, 0x50, sample::PISTOL).value(), 0xFE400000u);
  EXPECT_EQ(temp_inventory_ref(g, 0x50, sample::PISTOL).value(), 0xFE400000u);
  EXPECT_EQ(temp_inventory_ref(g, 0x51, sample::PISTOL).value(), 0xFE400001u);
  EXPECT_EQ(resolve_form_id(g, 0xFE400001), sample::PISTOL);
  EXPECT_EQ(resolve_form_id(g, 0xFE400002), std::nullopt);
  // Fills the list to its cap with zero pairs, so the next new pair fails without hundreds of
  // thousands of calls.
  g.temp_inventory_refs.resize(TEMP_INVENTORY_REF_SLOTS);
  auto full = temp_inventory_ref(g, 0x52, sample::HAT);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().message, "temporary inventory references exhausted");
  // A refused pair must not be added.
  EXPECT_EQ(g.temp_inventory_refs.size(), TEMP_INVENTORY_REF_SLOTS);
}

// A listed pair is found at its first slot whatever the list's length: a
// "ShowOff:OnAdd" handler lists one for every item added in a session.
TEST_F(SmallOps, ListedPairsAreFoundWithoutWalkingTheList) {
  // The first and third entries are the same pair, so its id must come from slot 0, not slot 2.
  // The list is assigned directly, so the look-up must also work for pairs that did not come in
  // through the function.
  g.temp_inventory_refs = {{0x50, sample::HAT}, {0x51, sample::HAT}, {0x50, sample::HAT}};
  EXPECT_EQ(temp_inventory_ref(g, 0x50, sample::HAT).value(), TEMP_INVENTORY_REF_FIRST);
  EXPECT_EQ(temp_inventory_ref(g, 0x51, sample::HAT).value(), TEMP_INVENTORY_REF_FIRST + 1);
  EXPECT_EQ(g.temp_inventory_refs.size(), 3u);

  const auto per_call = [&](FormId listed) {
    Game game = cooked->new_game();
    for (FormId i = 0; i < listed; ++i) game.temp_inventory_refs.push_back({0x50, 0x10000 + i});
    // Samples every 997th slot; for a million pairs that is 1004 look-ups spread over the list.
    for (FormId i = 0; i < listed; i += 997)
      EXPECT_EQ(temp_inventory_ref(game, 0x50, 0x10000 + i).value(), TEMP_INVENTORY_REF_FIRST + i);
    // The last pair would cost a walk from the front the most, so it is the one timed.
    const FormId last = 0x10000 + listed - 1;
    EXPECT_EQ(temp_inventory_ref(game, 0x50, last).value(), TEMP_INVENTORY_REF_FIRST + listed - 1);
    EXPECT_EQ(game.temp_inventory_refs.size(), listed);
    return testing::cpu_time_per_call([&] { ziz::ignore(temp_inventory_ref(game, 0x50, last),
                                                        "the test times the look-up, checked above"); });
  };
  const auto few = per_call(1);
  const auto many = per_call(1'000'000);
  // Compares two timings from the same run, so the speed of the machine matters little; a walk
  // over a million entries would go far past a factor of 20.
  EXPECT_LT(many, 20 * few) << "the last of 1,000,000 pairs";
}

TEST_F(SmallOps, FormResolver) {
  EXPECT_EQ(resolve_form_id(g, PLAYER_REF), PLAYER_BASE);
  EXPECT_EQ(resolve_form_id(g, sample::ROCK_REF), sample::ROCK);
  EXPECT_EQ(resolve_form_id(g, sample::PISTOL), sample::PISTOL);  // a weapon base gives itself
  EXPECT_EQ(resolve_form_id(g, sample::HAT), std::nullopt);
  g.sim.deleted_created[0xFF000009] = sample::HAT;
  EXPECT_EQ(resolve_form_id(g, 0xFF000009), sample::HAT);
  // One past the last possible inventory id: 0xFE400000 + 0x3E0000 = 0xFE7E0000.
  EXPECT_EQ(resolve_form_id(g, 0xFE7E0000), std::nullopt);
}

TEST_F(SmallOps, InstanceVariables) {
  store_instance_var(g, InstanceOwner::ref(0x50), 0x3100, 2, ScriptVarValue::num(1));
  // Same owner and index but another script: the value becomes 5 while the script stays 0x3100.
  store_instance_var(g, InstanceOwner::ref(0x50), 0x3101, 2, ScriptVarValue::num(5));
  const ScriptInstance& i = g.instances.at(InstanceOwner::ref(0x50));
  EXPECT_EQ(i.script, 0x3100u);
  EXPECT_EQ(i.vars.at(2), ScriptVarValue::num(5));
  EXPECT_FALSE(i.run_last);
}

TEST_F(SmallOps, RecordValuesDecodeOnce) {
  const auto* first = form_record_values(cooked->data, testing::game_sample::WEATHER);
  ASSERT_NE(first, nullptr);
  // Compares addresses, not contents: an equal pointer shows that the stored decode was returned
  // again.
  EXPECT_EQ(form_record_values(cooked->data, testing::game_sample::WEATHER), first);
  EXPECT_EQ(form_record_values(cooked->data, 0x999999), nullptr);
}

// RefreshAnimData notes its reference, the calling script's own without one.
TEST_F(SmallOps, AnimationRefreshSetKeepsItsBound) {
  const std::vector<script::ScriptValue> none;
  const auto refresh = [&](FormId ref) {
    (void)call_function_by_name(g, CommandContext{}, "refreshanimdata", true, ref, none);
  };
  CommandContext own;
  own.self_ref = PLAYER_REF;
  (void)call_function_by_name(g, own, "refreshanimdata", false, 0, none);
  EXPECT_EQ(g.anim_refresh, std::set<FormId>{PLAYER_REF});
  // Adds 0x1001 to 0x1400, which are 1024 ids; with the player's the set holds 1025 and is full.
  for (FormId id = 1; id <= 1024; ++id) refresh(0x1000 + id);
  EXPECT_EQ(g.anim_refresh.size(), 1025u);
  refresh(0x1001);  // already there: nothing goes
  EXPECT_TRUE(g.anim_refresh.contains(0x1001));
  // A new id in a full set pushes out 0x1001, so the size stays the same.
  refresh(0x9000);
  EXPECT_EQ(g.anim_refresh.size(), 1025u);
  EXPECT_FALSE(g.anim_refresh.contains(0x1001));  // the smallest besides the player
  EXPECT_TRUE(g.anim_refresh.contains(PLAYER_REF));
}

TEST(ScriptRunnerKind, ByPrefix) {
  // The misses are a name that is too short, one without the underscore, one with the prefix past
  // its start and one with an unlisted prefix.
  const std::pair<const char*, std::optional<std::uint8_t>> cases[] = {
      {"gr_start.txt", 0}, {"GL_x", 1}, {"gn_", 2}, {"ln_a", 3}, {"Gx_b", 4},
      {"gr", std::nullopt}, {"grx", std::nullopt}, {"a_gr_x", std::nullopt}, {"zz_x", std::nullopt},
  };
  for (auto [name, kind] : cases) EXPECT_EQ(script_runner_kind(name), kind) << name;
}

}  // namespace
}  // namespace ziz::game
