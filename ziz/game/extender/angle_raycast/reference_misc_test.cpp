/*
 * Calls script commands by name and checks both what they answer and what they leave behind in the
 * game: ray casts, angles, event handler registrations, form lists, item moves, quest delays and
 * menu targets. The fixtures hold a DataGame and pass calls to call_function_by_name, while the
 * tests write to the game directly to set up what a command will read. GoogleTest builds a new
 * fixture for every test, so nothing carries over between tests. Inside a test the order matters,
 * because later calls rest on the lists, item counts and remembered cells that earlier ones left.
 * Many cases are tables of rows run from top to bottom.
 */
#include "ziz/game/extender/angle_raycast/reference_misc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "testing/actors_fixture.hpp"
#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;

// The kind of a script value matters as much as its number: n(LIST) and r_(LIST) hold the same id,
// yet getloadedtype fills the list for the second and ignores the first.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r_(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
// Whole answers are compared, so an expectation also states which empty answer is meant: num(0) is
// the number, ref(0) the null reference.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

constexpr FormId TARGET = 0x00D60001;

// A collision world of one wall: every ray is stopped at its start plus
// (1, 2, 3) and strikes TARGET; the rays asked for are kept.
struct Wall final : RayCastProvider {
  // Kept in call order as start, end and filter, so back() is the latest ray, std::get<0> its
  // start and std::get<2> its filter.
  std::vector<std::tuple<std::array<float, 3>, std::array<float, 3>, std::uint8_t>> asked;
  std::optional<RayHit> cast_ray(const std::array<float, 3>& from, const std::array<float, 3>& to,
                                 std::uint8_t filter) override {
    asked.emplace_back(from, to, filter);
    // The hit depends on the start alone, whatever the end or filter, so an answer shows where the
    // ray began: a start at x 110 gives 111.
    return RayHit{TARGET, 1, 2, {from[0] + 1, from[1] + 2, from[2] + 3}};
  }
};

struct MiscGame : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  // Leaving out `on` calls the command without a receiver, passing false and id 0. Giving an id of
  // 0 is a different case, since it still counts as a receiver.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // An answer that is a value but no array gives an empty list, which then fails on size in
  // expect_near. An answer that is no value at all, such as NotMine, makes std::get throw. The
  // elements must be numbers, because as_num() is dereferenced unchecked.
  std::vector<double> numbers(const CommandResult& r) {
    std::vector<double> out;
    const auto* a = std::get<ScriptValue>(r.v).as_array();
    if (a == nullptr) return out;
    for (const auto& [k, v] : script::array_get(g.game.arrays, a->id)->entries) out.push_back(v.as_num()->value);
    return out;
  }
  // ASSERT_EQ leaves only this helper, so the calling test goes on after a size mismatch.
  // Neighbouring floats near 50000 lie about 0.004 apart, so a tolerance of 0.01 allows a few
  // rounding steps.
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
  // Without a receiver both commands answer the number 0, whereas getraycastref on a reference
  // that hits nothing answers the null reference.
  EXPECT_EQ(run("getraycastref"), num(0));
  EXPECT_EQ(run("getraycastpos"), num(0));
  // With nothing to stop it, the ray's own end is answered after a leading 1. The default
  // direction is +y and the default length 50000, so y 20 becomes 50020. A fourth argument of 90
  // degrees turns the ray straight up.
  expect_near(numbers(run("getpointraycastpos", {n(10), n(20), n(30)})), {1, 10, 50020, 30});
  expect_near(numbers(run("getpointraycastpos", {n(0), n(0), n(0), n(90)})), {1, 0, 0, 50000});
  // The seventh argument is the length. With 0 the ray ends where it starts, so the point comes
  // back unchanged.
  expect_near(numbers(run("getpointraycastpos", {n(5), n(6), n(7), n(0), n(0), n(0), n(0)})), {1, 5, 6, 7});
}

TEST_F(MiscGame, RayCastsAskTheThreadsProvider) {
  // The test and the hooks share the wall, so the test can read the rays that the commands cast
  // through the hooks. The guard needs a name: an unnamed temporary would be destroyed at the end
  // of its own statement, before the first command runs.
  auto wall = std::make_shared<Wall>();
  ThreadHooks hooks;
  hooks.ray_cast = wall;
  const ScopedThreadHooks installed(hooks);

  sim::RefState* rock = sim::ref_mut(g.game.sim, sample::ROCK_REF).value();
  rock->pos = {100, 200, 300};
  rock->rot = {0, 0, static_cast<float>(std::numbers::pi / 2)};  // looking along +x
  EXPECT_EQ(run("getraycastref", {}, sample::ROCK_REF), ref(TARGET));
  ASSERT_EQ(wall->asked.size(), 1u);
  // These names refer into wall->asked. They have to be read before the next cast, which may grow
  // the vector and move its elements.
  const auto& [from, to, filter] = wall->asked[0];
  EXPECT_EQ(from, (std::array<float, 3>{100, 200, 300}));  // a rock has no eyes
  EXPECT_NEAR(to[0], 50100, 1e-2);
  EXPECT_NEAR(to[1], 200, 1e-2);
  EXPECT_EQ(filter, 2);

  // The first three arguments name the globals that receive x, y and z. A string in the y place
  // names none, and x and z are still written: x is 100 + 10 + 1 = 111 and z is 300 + 3 = 303.
  EXPECT_EQ(run("getraycastpos", {r_(sample::GAME_HOUR), s("skip"), r_(sample::GAME_DAY), n(10)}, sample::ROCK_REF),
            num(1));
  EXPECT_NEAR(sim::global_value(g.game.sim, sample::GAME_HOUR).value(), 111, 1e-3);  // ten ahead, then the wall
  EXPECT_NEAR(sim::global_value(g.game.sim, sample::GAME_DAY).value(), 303, 1e-3);

  // The sixth argument is the filter, and it is not passed on as it stands: 19 reaches the
  // provider as 3, as the next check shows.
  expect_near(numbers(run("getpointraycastpos", {n(1), n(1), n(1), n(0), n(0), n(19)})), {1, 2, 3, 4});
  EXPECT_EQ(std::get<2>(wall->asked.back()), 3);

  // A reference of a cloned NPC looks from the NPC's eyes.
  rock->base = std::get<ScriptValue>(run("tempcloneform", {r_(sample::RAIDER)}).v).as_ref()->id;
  EXPECT_EQ(run("getraycastref", {}, sample::ROCK_REF), ref(TARGET));
  EXPECT_EQ(std::get<0>(wall->asked.back()), (std::array<float, 3>{100, 200, 364}));
}

TEST_F(MiscGame, AnglesOfReferencesAndBetweenPoints) {
  // The state holds radians while the answers are in degrees, so pi / 2 reads as 90. An argument
  // of 1 flips the sign, and without a receiver the array shrinks to a single 0.
  sim::ref_mut(g.game.sim, sample::ROCK_REF).value()->rot = {0, 0, static_cast<float>(std::numbers::pi / 2)};
  expect_near(numbers(run("getangleex", {}, sample::ROCK_REF)), {0, 0, 0, 90});
  expect_near(numbers(run("getangleex", {n(1)}, sample::ROCK_REF)), {0, 0, 0, -90});
  expect_near(numbers(run("getangleex")), {0});
  // The first point is the origin, so the second one is the direction. One unit along +y is the
  // zero direction, +x gives -90 in the last element, and +z gives 90 in the middle one.
  expect_near(numbers(run("getanglesbetweenpoints", {n(0), n(0), n(0), n(0), n(1), n(0)})), {0, 0, 0});
  expect_near(numbers(run("getanglesbetweenpoints", {n(0), n(0), n(0), n(1), n(0), n(0)})), {0, 0, -90});
  expect_near(numbers(run("getanglesbetweenpoints", {n(0), n(0), n(0), n(0), n(0), n(1)})), {0, 90, 0});
}

TEST_F(MiscGame, JohnnyGuitarRegistrationsNeverRepeat) {
  // A reference to the live list, so every check below sees the registrations made up to that
  // point.
  const auto& list = g.game.form_event_handlers;
  run("setjohnnyondyingeventhandler", {n(1), r_(0x4901)});
  run("setjohnnyondyingeventhandler", {n(1), r_(0x4901)});
  EXPECT_EQ(list.size(), 1u);
  // A first argument of 0 removes the handler, and one removal is enough after two equal
  // registrations.
  run("setjohnnyondyingeventhandler", {n(0), r_(0x4901)});
  EXPECT_TRUE(list.empty());
  run("setjohnnyonrendereventhandler", {n(1), s("abc"), n(0), r_(0x3B)});  // 0x3B filters nothing
  run("setjohnnyonrenderupdateeventhandler", {n(1), s("ABC")});
  run("setjohnnyonrenderupdateeventhandler", {n(1), s("abc")});
  // Callback names are told apart by case, so "ABC" and "abc" stay as two entries, with the one
  // registered last at the back.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.front().callable, s("ABC"));
  EXPECT_EQ(list.back().callable, s("abc"));
  EXPECT_EQ(list.back().filter, std::nullopt);
  // The second call asks to remove what the first one added. NaN does not compare equal even to
  // itself, so no entry matches and the count goes from 2 to 3 and stays there.
  run("setjohnnyoncompletequesteventhandler", {n(1), n(std::nan("")), n(0), r_(testing::game_sample::START_QUEST)});
  run("setjohnnyoncompletequesteventhandler", {n(0), n(std::nan("")), n(0), r_(testing::game_sample::START_QUEST)});
  EXPECT_EQ(list.size(), 3u);  // a NaN callback equals nothing
  EXPECT_EQ(list.back().kind, 2);
  EXPECT_EQ(list.back().filter, testing::game_sample::START_QUEST);
  // Without a callback argument there is nothing to register, and the list keeps its size.
  run("setjohnnyonchallengecompleteeventhandler", {n(1)});
  EXPECT_EQ(list.size(), 3u);
}

TEST_F(MiscGame, LoadedTypeFillsAFormList) {
  constexpr FormId LIST = 0x00D6F001;
  const std::vector<FormId> weapons = sorted_form_ids(g.game.data, 40);
  ASSERT_FALSE(weapons.empty());
  // One member is of the wanted type and one is not. The fill must therefore skip a form already
  // present and still leave the unrelated one in its place.
  form_list_mut(g.game, LIST) = {weapons.front(), sample::ROCK};
  EXPECT_EQ(run("getloadedtype", {r_(LIST), n(40), n(-1), n(1)}), num(0));  // kept, no repeats
  // The kept members come first in their old order, then the remaining weapons in sorted order.
  // The first weapon is left out of the second part because the list already holds it.
  std::vector<FormId> expected{weapons.front(), sample::ROCK};
  expected.insert(expected.end(), weapons.begin() + 1, weapons.end());
  EXPECT_EQ(form_list_mut(g.game, LIST), expected);
  run("getloadedtype", {r_(LIST), n(40), n(0x7F)});  // emptied first, no weapon of that plugin
  EXPECT_TRUE(form_list_mut(g.game, LIST).empty());
  // The list is empty at this point, so a fill that wrongly accepted the number would show up as
  // weapons in it.
  EXPECT_EQ(run("getloadedtype", {n(LIST), n(40)}), num(0));  // the list must be a reference
  EXPECT_TRUE(form_list_mut(g.game, LIST).empty());
}

// Filling a list with every form of a type takes time in step with the
// forms, however many there are.
TEST(LoadedType, FillingAListWithManyFormsStaysLinear) {
  constexpr FormId LIST = 0x00D6F002;
  constexpr std::uint32_t FEW = 1000, MANY = 32000;
  testing::DataParts parts;
  // The top byte of an id is the plugin that the third argument of getloadedtype selects: plugin 1
  // gets 1000 forms and plugin 2 gets 32000.
  for (std::uint32_t i = 0; i < FEW; ++i) parts.set_type(0x01000000 + i, "MISC");
  for (std::uint32_t i = 0; i < MANY; ++i) parts.set_type(0x02000000 + i, "MISC");
  testing::DataGame g{std::move(parts)};
  const auto fill = [&](double mod) {
    const std::vector<ScriptValue> args{r_(LIST), n(31), n(mod)};
    const auto start = ziz::testing::process_cpu_time();
    EXPECT_EQ(call_function_by_name(g.game, CommandContext{}, "getloadedtype", false, 0, args), num(0));
    return ziz::testing::process_cpu_time() - start;
  };
  // Plugin 3 has no forms, so this call fills nothing and only takes the one-time cost. Left to
  // the first timed fill, that cost would inflate `few` and loosen the bound below.
  fill(3);  // the sorted ids of the type are made once
  const auto few = fill(1);
  EXPECT_EQ(form_list_mut(g.game, LIST).size(), FEW);
  const auto many = fill(2);
  EXPECT_EQ(form_list_mut(g.game, LIST).size(), MANY);
  // 32000 forms are 32 times 1000, so a factor of 64 leaves room for noise of twice the expected
  // time. Quadratic growth would come to about 1024 times and fail.
  EXPECT_LT(many, 64 * ziz::testing::at_least_a_tick(few));
  // Kept members stay first and are not repeated.
  const std::vector<ScriptValue> keep{r_(LIST), n(31), n(1), n(1)};
  // The list still holds plugin 2's forms from the last fill. Plugin 1's are appended behind them,
  // which makes 33000 members with the first new one at index 32000.
  EXPECT_EQ(call_function_by_name(g.game, CommandContext{}, "getloadedtype", false, 0, keep), num(0));
  const std::vector<FormId>& members = form_list_mut(g.game, LIST);
  ASSERT_EQ(members.size(), MANY + FEW);
  EXPECT_EQ(members.front(), 0x02000000u);
  EXPECT_EQ(members[MANY], 0x01000000u);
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
  // The rows run in order and the freezetime rows depend on it. Without an argument the command
  // only reports the state, NaN turns it on and 0 turns it off, which gives 0, 1, 1, 0. Of the
  // modes asked for, only 2 answers 1, after actors_ai_off was set above.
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
  EXPECT_TRUE(data_modules_state(g.game).items_list_refresh);
  EXPECT_EQ(run("glt", {r_(0x1)}), CommandResult{CommandResult::NotMine{}});  // aliases are not this module's
}

// Of these ids, actor_parts gives records to TURRET, TURRET_REF and TIMED_QUEST. The others are
// bare ids, which is enough for effects and shaders and is the very point of NO_QUEST.
constexpr FormId TURRET = 0x00D60010, TURRET_REF = 0x00D60011, SHADER = 0x00D60012, OTHER_SHADER = 0x00D60013,
                 TIMED_QUEST = 0x00D60014, SPELL = 0x00D60015, BURN = 0x00D60016, NO_QUEST = 0x00D60017;

testing::ActorParts actor_parts() {
  testing::ActorParts p;
  p.add_script_library();
  p.declare("Drop", {"form", "Integer"});
  snap::ActorBaseData turret;
  turret.signature = snap::CREA_SIGNATURE;
  turret.immobile = true;
  p.data.actor_bases[TURRET] = turret;
  p.set_type(TURRET, "CREA");
  p.place(TURRET_REF, TURRET, "ACRE", sample::CELL);
  // The same bit on an NPC means something else.
  p.data.actor_bases[sample::RAIDER].signature = snap::NPC_SIGNATURE;
  p.data.actor_bases[sample::RAIDER].auto_calc_services = true;
  p.set_type(sample::RAIDER, "NPC_");
  p.set_type(TIMED_QUEST, "QUST");
  p.data.quests[TIMED_QUEST].form_id = TIMED_QUEST;
  // The delay that QuestFailuresAndDelays counts back from when no script has set another.
  p.data.quests[TIMED_QUEST].delay = 10;
  return p;
}

// One row of a command table: the command, its arguments, the receiver if there is one, and the
// whole answer expected.
struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  std::optional<FormId> on;
  CommandResult answer;
};

struct ItemsAndQuests : ::testing::Test {
  testing::DataGame g{actor_parts()};
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // -1 marks a count that could not be had, so it cannot be mistaken for a holder with none of the
  // item.
  std::int32_t units(FormId holder, FormId item) { return sim::item_count(g.game.sim, holder, item).value_or(-1); }
};

TEST_F(ItemsAndQuests, ActorQueries) {
  ActiveEffect timed{.id = 1, .target = sample::RAIDER_REF, .source = SPELL, .effect = BURN, .magnitude = 7,
                     .duration = 10, .elapsed = 4, .caster = PLAYER_REF};
  ActiveEffect over = timed;  // ran past its duration
  over.id = 2, over.elapsed = 12, over.caster.reset();
  // Every copy differs from `timed` in one field, and that field alone must keep it out of the
  // answer: permanent, inactive, effect 0x14F, another target, or a duration of 0. The expired
  // `over` is no such case and does appear.
  ActiveEffect permanent = timed, switched_off = timed, hidden = timed, other = timed, ability = timed;
  permanent.permanent = true, switched_off.inactive = true, hidden.effect = 0x14F, other.target = TURRET_REF;
  ability.duration = 0;
  g.game.effects = {timed, permanent, switched_off, hidden, other, ability, over};
  // SHADER is on the raider twice because haseffectshader answers how many are active, not merely
  // whether one is.
  g.game.shader_visuals.active = {{.target = sample::RAIDER_REF, .shader = SHADER},
                                  {.target = sample::RAIDER_REF, .shader = SHADER},
                                  {.target = sample::RAIDER_REF, .shader = OTHER_SHADER},
                                  {.target = TURRET_REF, .shader = SHADER}};
  g.game.player.crime_enemies.insert(TURRET_REF);
  g.game.owner_overrides.insert_or_assign(sample::ROCK_REF, sample::RAIDER);
  // A reference given as argument wins over the receiver: asking about the turret while calling on
  // the raider answers 1. A shader id passed as a plain number is not accepted and answers 0.
  const Step steps[] = {
      {"getisimmobile", {}, TURRET_REF, num(1)},
      {"getisimmobile", {r_(TURRET_REF)}, sample::RAIDER_REF, num(1)},
      {"getisimmobile", {}, sample::RAIDER_REF, num(0)},  // an NPC
      {"getisimmobile", {r_(0)}, {}, num(0)},
      {"getisimmobile", {}, sample::ROCK_REF, num(0)},
      {"haseffectshader", {r_(SHADER)}, sample::RAIDER_REF, num(2)},
      {"haseffectshader", {r_(OTHER_SHADER)}, TURRET_REF, num(0)},
      {"haseffectshader", {n(SHADER)}, sample::RAIDER_REF, num(0)},
      {"haseffectshader", {r_(SHADER)}, {}, num(0)},
      {"iscrimeorenemy", {}, TURRET_REF, num(1)},  // the player's crime enemy
      {"iscrimeorenemy", {}, sample::ROCK_REF, num(1)},  // someone else's
      {"iscrimeorenemy", {}, sample::PISTOL_REF, num(0)},  // the player's own
      {"iscrimeorenemy", {}, {}, num(0)},
      {"gettempeffects", {}, sample::ROCK_REF, num(0)},  // no effects: the number, not an empty list
      {"gettempeffects", {}, {}, num(0)},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name;

  const CommandResult effects = run("gettempeffects", {}, sample::RAIDER_REF);
  const auto* outer = std::get<ScriptValue>(effects.v).as_array();
  ASSERT_NE(outer, nullptr);
  std::vector<std::vector<ScriptValue>> got;
  for (const auto& [k, v] : script::array_get(g.game.arrays, outer->id)->entries) {
    got.emplace_back();
    for (const auto& [k2, v2] : script::array_get(g.game.arrays, v.as_array()->id)->entries) got.back().push_back(v2);
  }
  // Each row is source, effect, magnitude, time left, caster and duration. The first has 10 - 4 =
  // 6 left. The second ran to 12 of 10, so its time left stops at 0 instead of going to -2, and
  // its missing caster reads as the null reference.
  EXPECT_EQ(got, (std::vector<std::vector<ScriptValue>>{
                     {r_(SPELL), r_(BURN), n(7), n(6), r_(PLAYER_REF), n(10)},
                     {r_(SPELL), r_(BURN), n(7), n(0), r_(0), n(10)},
                 }));
}

// A clone of an actor base is an actor base of its source's type that keeps
// its own edits: a script that makes a cloned turret mobile, or gives it a
// template flag, changes the clone and not the turret it was made from.
TEST_F(ItemsAndQuests, AClonedActorBaseAnswersWithItsOwnEdits) {
  const FormId clone = std::get<ScriptValue>(run("tempcloneform", {r_(TURRET)}).v).as_ref()->id;
  EXPECT_EQ(run("getisimmobile", {r_(clone)}), num(1));  // the turret's bit, copied
  // Writing 0 clears the copied bit on the clone. The rows below ask clone and turret side by
  // side, so an edit that reached the source would show.
  run("setactorbaseflagshigh", {n(0), r_(clone)});
  set_form_field(g.game.field_edits, clone, "ACBS/template_flags", n(4));
  const Step steps[] = {
      {"getisimmobile", {r_(clone)}, {}, num(0)},
      {"getisimmobile", {r_(TURRET)}, {}, num(1)},
      {"getactortemplateflag", {n(4), r_(clone)}, {}, num(1)},
      {"getactortemplateflag", {n(4), r_(TURRET)}, {}, num(0)},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name;
}

TEST_F(ItemsAndQuests, TemporaryReferencesMoveTheirItems) {
  const std::int32_t carried = units(PLAYER_REF, sample::STIMPAK);
  // Tops the player up to exactly 10, so the table can state plain numbers whatever the fixture
  // gave.
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, sample::STIMPAK, 10 - carried, sim::AddCondition::keep()));
  // The position in this list is the low part of the temporary id: 0xFE400000 is the first entry
  // and 0xFE400002 the third, a hat the player does not carry. 0xFE400003 lies past the end.
  g.game.temp_inventory_refs = {{PLAYER_REF, sample::STIMPAK}, {sample::CHEST_REF, sample::STIMPAK},
                                {PLAYER_REF, sample::HAT}};
  constexpr FormId HELD = 0xFE400000, IN_CHEST = 0xFE400001, NOT_HELD = 0xFE400002, NO_SLOT = 0xFE400003;
  const std::int32_t in_chest = units(sample::CHEST_REF, sample::STIMPAK);
  // Two of the rows each take one stimpak out of the chest.
  ASSERT_GE(in_chest, 2);
  struct Move {
    const char* name;
    std::vector<ScriptValue> args;
    FormId on;
    std::int32_t player_after, chest_after;
  };
  // Every row starts from the counts the one before it left. In the last, 50 are asked for but the
  // player holds 1, so one moves and the chest rises from in_chest - 2 to in_chest - 1.
  const Move moves[] = {
      {"dropmealt", {}, sample::ROCK_REF, 10, in_chest},  // no temporary reference
      {"dropmealt", {}, NO_SLOT, 10, in_chest},
      {"dropmealt", {}, NOT_HELD, 10, in_chest},
      {"dropmealt", {n(3)}, HELD, 7, in_chest},
      {"dropmealt", {n(-2)}, HELD, 0, in_chest},  // below 1: the whole stack
      {"removemeiralt", {n(1), n(0), r_(PLAYER_REF)}, IN_CHEST, 1, in_chest - 1},
      {"removemeiralt", {n(1)}, IN_CHEST, 1, in_chest - 2},  // into no container
      {"removemeiralt", {n(50), n(0), r_(sample::CHEST_REF)}, HELD, 0, in_chest - 1},
  };
  for (const Move& m : moves) {
    const CommandResult answer = run(m.name, m.args, m.on);
    const auto* failed = std::get_if<CommandResult::Failed>(&answer.v);
    // All rows expect the answer 0, even those that do nothing, so the two counts below are what
    // tells a move from a refusal.
    EXPECT_EQ(answer, num(0)) << m.name << (failed != nullptr ? failed->text : "");
    EXPECT_EQ(units(PLAYER_REF, sample::STIMPAK), m.player_after) << m.name;
    EXPECT_EQ(units(sample::CHEST_REF, sample::STIMPAK), m.chest_after) << m.name;
  }
}

TEST_F(ItemsAndQuests, MoveToContainerTakesOnlyLiveReferences) {
  const std::int32_t pistols = units(sample::CHEST_REF, sample::PISTOL);
  EXPECT_EQ(run("movetocontainer", {r_(sample::CHEST_REF)}, sample::PISTOL_REF), num(0));
  EXPECT_EQ(units(sample::CHEST_REF, sample::PISTOL), pistols);  // the world never changed it
  // This call is made for its effect: it gives the pistol live state, after which the same command
  // that did nothing above moves it.
  ASSERT_TRUE(sim::ref_mut(g.game.sim, sample::PISTOL_REF));
  EXPECT_EQ(run("movetocontainer", {}, sample::PISTOL_REF), num(0));
  EXPECT_EQ(run("movetocontainer", {r_(sample::CHEST_REF)}), num(0));
  EXPECT_EQ(units(sample::CHEST_REF, sample::PISTOL), pistols);
  EXPECT_EQ(run("movetocontainer", {r_(sample::CHEST_REF)}, sample::PISTOL_REF), num(0));
  EXPECT_EQ(units(sample::CHEST_REF, sample::PISTOL), pistols + 5);  // the whole stack
  // The reference is still found after the move. It is marked disabled and deleted, not erased
  // from the live state.
  const sim::RefState* pistol = g.game.sim.live_ref(sample::PISTOL_REF);
  ASSERT_NE(pistol, nullptr);
  EXPECT_FALSE(pistol->enabled);
  EXPECT_TRUE(pistol->deleted);
}

TEST_F(ItemsAndQuests, MovedCellIsAskedPerScript) {
  sim::RefState* player = sim::ref_mut(g.game.sim, PLAYER_REF).value();
  const auto moved = [&](CommandContext context) {
    return call_function_by_name(g.game, context, "getpcmovedcell", false, 0, {});
  };
  // The two callers differ only in the context, one naming a reference and the other a quest. The
  // remembered cell is kept for each of them apart, so the rock's call does not use up the move
  // for the quest.
  const CommandContext rock{sample::ROCK_REF, {}, {}, {}}, quest{{}, {}, TIMED_QUEST, {}};
  player->cell = sample::CELL;
  EXPECT_EQ(moved(rock), num(0));  // a first call only notes the cell
  player->cell = sample::INTERIOR;
  EXPECT_EQ(moved(quest), num(0));  // another script's first call
  EXPECT_EQ(moved(rock), num(1));
  EXPECT_EQ(moved(rock), num(0));
  EXPECT_EQ(moved(quest), num(0));
  player->cell.reset();
  EXPECT_EQ(moved(quest), num(1));  // into no cell counts as a move
  EXPECT_EQ(moved(quest), num(0));
}

TEST_F(ItemsAndQuests, QuestFailuresAndDelays) {
  const auto failures = [&] {
    return std::ranges::count_if(g.game.event_log, [](const LoggedEvent& e) {
      return std::holds_alternative<event::QuestFinished>(e.event.v);
    });
  };
  run("failquest", {r_(TIMED_QUEST)});
  run("failquest", {r_(TIMED_QUEST)});
  run("failquest", {n(NO_QUEST)});  // a number is no reference
  EXPECT_EQ(failures(), 1);
  EXPECT_TRUE(g.game.quests[TIMED_QUEST].completed && g.game.quests[TIMED_QUEST].failed);
  // contains is used because operator[] would create the very entry whose absence is checked.
  EXPECT_FALSE(g.game.quests.contains(NO_QUEST));
  run("failquest", {r_(NO_QUEST)});  // any id takes an entry
  EXPECT_TRUE(g.game.quests[NO_QUEST].failed);
  EXPECT_EQ(failures(), 2);

  struct Delay {
    std::vector<ScriptValue> args;
    std::optional<double> run_delay;  // a delay a script set
    double since_run;
  };
  // The time since the last run becomes the delay minus the time asked for, and not less than 0:
  // 10 - 4 = 6, while 20 gives 0. NaN counts as 0 and leaves the full 10. A script's own 3 beats
  // the record's 10. The 4 for a delay of 0 shows a default of 5.
  const Delay delays[] = {
      {{r_(TIMED_QUEST), n(4)}, {}, 6},  // the record's delay
      {{r_(TIMED_QUEST), n(20)}, {}, 0},
      {{r_(TIMED_QUEST), n(std::nan(""))}, {}, 10},
      {{r_(TIMED_QUEST), n(1)}, 3.0, 2},
      {{r_(TIMED_QUEST), n(1)}, 0.0, 4},  // no delay of its own: the default
      {{r_(0x00D6FFFE), n(1)}, {}, 0},    // no delay anywhere
  };
  for (const Delay& d : delays) {
    const FormId quest = d.args[0].as_ref()->id;
    g.game.quests[quest].delay = d.run_delay;
    // No row expects 99, so a command that left the field alone would be noticed.
    g.game.quests[quest].since_run = 99;
    EXPECT_EQ(run("setdelayelapsed", d.args), num(0));
    EXPECT_EQ(g.game.quests[quest].since_run, d.since_run) << d.args[1].as_num()->value;
  }
  // Adding or removing a command name in the module means changing this count too.
  EXPECT_EQ(REFERENCE_MISC_NAMES.size(), 33u);
}

// A menu's target and selected item, each a reference or an inventory entry
// that answers as the same temporary reference every time.
TEST_F(MiscGame, MenuTargetsAndSelectedItems) {
  Game& game = g.game;
  constexpr FormId ITEM = 0x00D60100;
  auto& targets = data_modules_state(game).menu_targets;
  // The first entry is a plain reference. The second also names an item, so its answer has to be a
  // temporary reference.
  targets[1008] = MenuTargetEntry{sample::SAFE_REF, std::nullopt};
  targets[1053] = MenuTargetEntry{sample::SAFE_REF, ITEM};

  // Nothing open: no target, no selection.
  EXPECT_EQ(run("getmenutargetref", {n(1008)}), ref(0));
  EXPECT_EQ(run("getselecteditemref"), ref(0));

  game.menu = 1008;
  // The fraction is dropped, so 1008.9 asks for menu 1008.
  EXPECT_EQ(run("getmenutargetref", {n(1008.9)}), ref(sample::SAFE_REF));
  EXPECT_EQ(run("getmenutargetref", {n(1053)}), ref(0));  // recorded, but not open
  game.menu_under = 1053;
  const CommandResult temp = run("getmenutargetref", {n(1053)});
  const FormId temp_id = std::get<ScriptValue>(temp.v).as_ref()->id;
  // The mask keeps the top ten bits, so the id must lie between 0xFE400000 and 0xFE7FFFFF, the
  // range of temporary references.
  EXPECT_EQ(temp_id & 0xFFC00000u, 0xFE400000u);
  EXPECT_EQ(run("getmenutargetref", {n(1053)}), temp);
  for (const ScriptValue& bad : {n(std::nan("")), s("1008"), n(-5)})
    EXPECT_EQ(run("getmenutargetref", {bad}), ref(0));  // menu code 0

  // The dialogue menu answers the speaker of the conversation.
  EXPECT_EQ(run("getmenutargetref", {n(1009)}), ref(0));
  game.dialogue = DialogueState{.actor = sample::ROCK_REF};
  EXPECT_EQ(run("getmenutargetref", {n(1009)}), ref(sample::ROCK_REF));

  // The selected item is the first open slot's menu's, else the second's.
  game.menu_selections[1008] = MenuSelection{0, sample::ROCK_REF, std::nullopt};
  game.menu_selections[1053] = MenuSelection{2, sample::SAFE_REF, ITEM};
  EXPECT_EQ(run("getselecteditemref"), ref(sample::ROCK_REF));
  game.menu.reset();
  // The same holder and item were asked for as a menu target above, so the selection must give the
  // same temporary id and not a new one.
  EXPECT_EQ(run("getselecteditemref"), temp);
  game.menu_under.reset();
  EXPECT_EQ(run("getselecteditemref"), ref(0));  // the dialogue menu has no selection
  // With both slots empty and a conversation open, the lookup falls through to menu 1009, which
  // answers as soon as it has a selection.
  game.menu_selections[1009] = MenuSelection{1, sample::SAFE_REF, std::nullopt};
  EXPECT_EQ(run("getselecteditemref"), ref(sample::SAFE_REF));
}

}  // namespace
}  // namespace ziz::game
