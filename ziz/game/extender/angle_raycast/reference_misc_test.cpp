#include "ziz/game/extender/angle_raycast/reference_misc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/functions/form_lookups.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r_(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

constexpr FormId TARGET = 0x00D60001;

// A collision world of one wall: every ray is stopped at its start plus
// (1, 2, 3) and strikes TARGET; the rays asked for are kept.
struct Wall final : RayCastProvider {
  std::vector<std::tuple<std::array<float, 3>, std::array<float, 3>, std::uint8_t>> asked;
  std::optional<RayHit> cast_ray(const std::array<float, 3>& from, const std::array<float, 3>& to,
                                 std::uint8_t filter) override {
    asked.emplace_back(from, to, filter);
    return RayHit{TARGET, 1, 2, {from[0] + 1, from[1] + 2, from[2] + 3}};
  }
};

struct MiscGame : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  std::vector<double> numbers(const CommandResult& r) {
    std::vector<double> out;
    const auto* a = std::get<ScriptValue>(r.v).as_array();
    if (a == nullptr) return out;
    for (const auto& [k, v] : script::array_get(g.game.arrays, a->id)->entries) out.push_back(v.as_num()->value);
    return out;
  }
  void expect_near(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-2) << i;  // float rays 50000 long
  }
};

TEST_F(MiscGame, RayCastsFindNoHitWithoutAProvider) {
  sim::RefState* rock = sim::ref_mut(g.game.sim, sample::ROCK_REF).value();
  rock->pos = {100, 200, 300};
  rock->rot = {0, 0, 0};
  EXPECT_EQ(run("getraycastref", {}, sample::ROCK_REF), ref(0));
  EXPECT_EQ(run("getraycastpos", {r_(sample::GAME_HOUR)}, sample::ROCK_REF), num(0));
  EXPECT_EQ(run("getraycastref"), num(0));
  EXPECT_EQ(run("getraycastpos"), num(0));
  expect_near(numbers(run("getpointraycastpos", {n(10), n(20), n(30)})), {1, 10, 50020, 30});
  expect_near(numbers(run("getpointraycastpos", {n(0), n(0), n(0), n(90)})), {1, 0, 0, 50000});
  expect_near(numbers(run("getpointraycastpos", {n(5), n(6), n(7), n(0), n(0), n(0), n(0)})), {1, 5, 6, 7});
}

TEST_F(MiscGame, RayCastsAskTheThreadsProvider) {
  auto wall = std::make_shared<Wall>();
  ThreadHooks hooks;
  hooks.ray_cast = wall;
  const ScopedThreadHooks installed(hooks);

  sim::RefState* rock = sim::ref_mut(g.game.sim, sample::ROCK_REF).value();
  rock->pos = {100, 200, 300};
  rock->rot = {0, 0, static_cast<float>(std::numbers::pi / 2)};  // looking along +x
  EXPECT_EQ(run("getraycastref", {}, sample::ROCK_REF), ref(TARGET));
  ASSERT_EQ(wall->asked.size(), 1u);
  const auto& [from, to, filter] = wall->asked[0];
  EXPECT_EQ(from, (std::array<float, 3>{100, 200, 300}));  // a rock has no eyes
  EXPECT_NEAR(to[0], 50100, 1e-2);
  EXPECT_NEAR(to[1], 200, 1e-2);
  EXPECT_EQ(filter, 2);

  EXPECT_EQ(run("getraycastpos", {r_(sample::GAME_HOUR), s("skip"), r_(sample::GAME_DAY), n(10)}, sample::ROCK_REF),
            num(1));
  EXPECT_NEAR(sim::global_value(g.game.sim, sample::GAME_HOUR).value(), 111, 1e-3);  // ten ahead, then the wall
  EXPECT_NEAR(sim::global_value(g.game.sim, sample::GAME_DAY).value(), 303, 1e-3);

  expect_near(numbers(run("getpointraycastpos", {n(1), n(1), n(1), n(0), n(0), n(19)})), {1, 2, 3, 4});
  EXPECT_EQ(std::get<2>(wall->asked.back()), 3);
}

TEST_F(MiscGame, AnglesOfReferencesAndBetweenPoints) {
  sim::ref_mut(g.game.sim, sample::ROCK_REF).value()->rot = {0, 0, static_cast<float>(std::numbers::pi / 2)};
  expect_near(numbers(run("getangleex", {}, sample::ROCK_REF)), {0, 0, 0, 90});
  expect_near(numbers(run("getangleex", {n(1)}, sample::ROCK_REF)), {0, 0, 0, -90});
  expect_near(numbers(run("getangleex")), {0});
  expect_near(numbers(run("getanglesbetweenpoints", {n(0), n(0), n(0), n(0), n(1), n(0)})), {0, 0, 0});
  expect_near(numbers(run("getanglesbetweenpoints", {n(0), n(0), n(0), n(1), n(0), n(0)})), {0, 0, -90});
  expect_near(numbers(run("getanglesbetweenpoints", {n(0), n(0), n(0), n(0), n(0), n(1)})), {0, 90, 0});
}

TEST_F(MiscGame, JohnnyGuitarRegistrationsNeverRepeat) {
  const auto& list = module_state(g.game).data.jg_event_handlers;
  run("setjohnnyondyingeventhandler", {n(1), r_(0x4901)});
  run("setjohnnyondyingeventhandler", {n(1), r_(0x4901)});
  EXPECT_EQ(list.size(), 1u);
  run("setjohnnyondyingeventhandler", {n(0), r_(0x4901)});
  EXPECT_TRUE(list.empty());
  run("setjohnnyonrendereventhandler", {n(1), s("abc"), n(0), r_(0x3B)});  // 0x3B filters nothing
  run("setjohnnyonrenderupdateeventhandler", {n(1), s("ABC")});
  run("setjohnnyonrenderupdateeventhandler", {n(1), s("abc")});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].callback, s("ABC"));
  EXPECT_EQ(list[1].callback, s("abc"));
  EXPECT_EQ(list[1].filter, std::nullopt);
  run("setjohnnyoncompletequesteventhandler", {n(1), n(std::nan("")), n(0), r_(testing::game_sample::START_QUEST)});
  run("setjohnnyoncompletequesteventhandler", {n(0), n(std::nan("")), n(0), r_(testing::game_sample::START_QUEST)});
  EXPECT_EQ(list.size(), 3u);  // a NaN callback equals nothing
  EXPECT_EQ(list[2].kind, 2);
  EXPECT_EQ(list[2].filter, testing::game_sample::START_QUEST);
  run("setjohnnyonchallengecompleteeventhandler", {n(1)});
  EXPECT_EQ(list.size(), 3u);
}

TEST_F(MiscGame, LoadedTypeFillsAFormList) {
  constexpr FormId LIST = 0x00D6F001;
  const std::vector<FormId> weapons = sorted_form_ids(g.game.data, 40);
  ASSERT_FALSE(weapons.empty());
  form_list_mut(g.game, LIST) = {weapons.front(), sample::ROCK};
  EXPECT_EQ(run("getloadedtype", {r_(LIST), n(40), n(-1), n(1)}), num(0));  // kept, no repeats
  std::vector<FormId> expected{weapons.front(), sample::ROCK};
  expected.insert(expected.end(), weapons.begin() + 1, weapons.end());
  EXPECT_EQ(form_list_mut(g.game, LIST), expected);
  run("getloadedtype", {r_(LIST), n(40), n(0x7F)});  // emptied first, no weapon of that plugin
  EXPECT_TRUE(form_list_mut(g.game, LIST).empty());
  EXPECT_EQ(run("getloadedtype", {n(LIST), n(40)}), num(0));  // the list must be a reference
  EXPECT_TRUE(form_list_mut(g.game, LIST).empty());
}

TEST_F(MiscGame, ActorAndGameStateQueries) {
  g.game.last_exterior_door = sample::DOOR_REF;
  actor_entry_mut(g.game, sample::RAIDER_REF).dead = true;
  actor_entry_mut(g.game, sample::RAIDER_REF).ash_pile_source = sample::ROCK_REF;
  g.game.actors_ai_off = true;
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    CommandResult answer;
  };
  const Step steps[] = {
      {"getisragdolled", {}, sample::RAIDER_REF, num(1)},
      {"getisragdolled", {}, sample::ROCK_REF, num(0)},
      {"getashpilesource", {}, sample::RAIDER_REF, ref(sample::ROCK_REF)},
      {"getashpilesource", {}, {}, ref(0)},
      {"getpclastexteriordoor", {}, {}, ref(sample::DOOR_REF)},
      {"getdebugmodestate", {n(2)}, {}, num(1)},
      {"getdebugmodestate", {n(1)}, {}, num(0)},
      {"getdebugmodestate", {n(0)}, {}, num(0)},
      {"getdebugmodestate", {}, {}, num(0)},
      {"freezetime", {}, {}, num(0)},
      {"freezetime", {n(std::nan(""))}, {}, num(1)},
      {"freezetime", {}, {}, num(1)},
      {"freezetime", {n(0)}, {}, num(0)},
      {"iscompasshostile", {}, sample::RAIDER_REF, num(0)},
      {"ishostilesnearby", {}, {}, num(0)},
      {"getactortemplateflag", {n(0)}, sample::RAIDER_REF, num(0)},
      {"israceinlist", {r_(0x00D6FFFF)}, sample::RAIDER_REF, num(0)},
      {"refreshitemslist", {}, {}, num(0)},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name;
  EXPECT_TRUE(module_state(g.game).data.items_list_refresh);
  EXPECT_EQ(run("glt", {r_(0x1)}), CommandResult{CommandResult::NotMine{}});  // aliases are not this module's
}

}  // namespace
}  // namespace ziz::game
